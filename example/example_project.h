// Writing model projects for the engine: the dBase tables of a model through
// the engine's own table writer, the project's file-name table and
// installation configuration (runprogram.h runs a built program on one).
// The example project's generator, the large-model benchmark and the
// whole-run tests share these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace EXAMPLEPROJECT {

namespace fs = std::filesystem;

// A field of a dBase III table: name (at most 10 characters), type ('C',
// 'N', 'D'), width and decimals.
struct Field {
    const char* name;
    char type;
    int width;
    int decimals;
};

using Row = std::vector<std::string>;

// Writes the table file with count records; row(r, fields) fills the field
// texts of record r (0-based; missing trailing fields are blank). Numbers are
// right-aligned, texts and dates left-aligned, every value cut to its width.
// The folder is created. False (with a line on standard error) when the
// table could not be written.
bool writeTable(const fs::path& file, const std::vector<Field>& fields, size_t count,
                const std::function<void(size_t r, Row& row)>& row);
// The same for rows held in memory.
bool writeTable(const fs::path& file, const std::vector<Field>& fields, const std::vector<Row>& rows);

// The fields of a cell parameter table: the cell key, the coordinates of the
// grid lines, bottom, thickness, conductivity, recharge, head, balance class,
// porosities, storage and comment.
const std::vector<Field>& parameterFields();

// The fields of the control data set: keyword, switch, date, unit,
// integer, real, exponent, comment.
const std::vector<Field>& controlFields();
// The fields of the observation-well table: external and internal name,
// position, magnifier and cell, aquifer and screen bounds, aquifer name,
// weight, group, comment.
const std::vector<Field>& observationWellFields();
// The fields of the readings table of the observation wells ("#pebe-d"):
// the well's external name, date, head, evaluation code, weight, comment.
const std::vector<Field>& readingFields();
// The fields of the boundary nodes table ("#rast-d"): the node's name, cell
// and kind, control and time behaviour, limits, leakage data, bed, comment.
const std::vector<Field>& boundaryNodeFields();
// The fields of the boundary values table ("#rabe-d"): the node's name and
// cell, date, value code and value, comment.
const std::vector<Field>& boundaryValueFields();
// The fields of the magnifier table ("#lupe"): the code, the name in
// nameWidth characters, the three factors in factorWidth places each, the
// first and last column and row in four places, layer in three, comment.
std::vector<Field> magnifierFields(int nameWidth = 10, int factorWidth = 3);

// The values of one cell from ZU on: bottom, thickness, conductivity
// mantissa and exponent, recharge (1e-9 m/s), initial head, balance class,
// effective and storage porosity, storage mantissa and exponent, comment.
struct Cell {
    double bottom = 0.0;
    double thickness = 0.0;
    double kf = 0.0;
    int kfExponent = 0;
    double recharge = 0.0;
    double head = 0.0;
    std::string balance;
    double ne = 0.0;
    double ns = 0.0;
    double s0 = 0.0;
    int s0Exponent = 0;
    std::string comment;
};

// Writes the parameter table of a grid of m x n x l cells of the given width:
// one record per grid node, by rows, then columns, then layers, the closing
// column m + 1 and row n + 1 included (they carry only their coordinates).
// code is the magnifier code ("0" for the global grid); cell(is, jz, mg)
// gives the values of a cell.
bool writeParameterTable(const fs::path& file, const std::string& code, int m, int n, int l, double x0,
                         double y0, double width, const std::function<Cell(int is, int jz, int mg)>& cell);

// Copies a project's own files (its file-name table, configuration, model
// folders and, where it has them, its contour-output settings
// isoline/isoline.cfg, which its contour maps are drawn with) from one
// folder into another, not what runs or a generator left beside them: the
// project as a user copies it.
void copyProjectFiles(const fs::path& from, const fs::path& to);

// Writes the project's file-name table "filname" (data folder of the model,
// result, save and scratch folders, the protocol, the work area in MB) and
// the installation configuration "talveron.cfg" (English, unattended
// defaults) into the project folder.
bool writeProjectFiles(const fs::path& project, const std::string& model, int memoryMegabytes);

}  // namespace EXAMPLEPROJECT
