// A small model written as a project and run whole by the built engine: the
// cases of the whole-run tables (every boundary kind, every keyword that
// changes a run) are each such a model, a strip or a box of a few cells.
//
// A case fills a Model: the grid (columns, rows, layers and their widths),
// the values of each cell of the global parameter table by field name, the
// rows of the control data set and any further table by the name it has
// after the model's table prefix ("rast", "rabe", "lupe", "brun", "rmas",
// "par1", ...), each with its fields as the pages of docs/input/ give them
// (WHOLERUNFIELDS below holds the usual ones) and its rows by field name:
// a field a row leaves out is blank; further files of the project folder
// (a template, a coupling partner's command file) and the environment of
// the run may be given too. runModel writes the project into a
// folder of its own below the temporary folder (the catalogue "filname",
// "talveron.cfg", the control data set "<name>.dbf", the parameter table
// "<prefix>par0.dbf" (or the name Model::parameterTable gives it) and the
// other tables, each byte by byte through the
// tests' own dBase writer, not the engine's), runs the built `veldra run`
// there with its input from /dev/null, and returns the ModelRun: the exit
// status, the console and the protocol, and readers of what the run wrote
// (the result tables by shapelib, the saved arrays by the store); runAgain
// runs a changed model in the same folder (a restart). The folder is
// removed when the ModelRun goes, unless the test has failed: it
// stays for a look, and its path is in the test's messages.
//
//     wholerun::Model m;                          // 5 x 1 x 1 cells of 100 m
//     m.cell = [](int, int, int) { return wholerun::aquifer(0, 20, "1", -4, 100); };
//     m.control = wholerun::calendarRun("20200101", "20200201");
//     m.control.push_back({"#rast-d", "r"});
//     m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {{{"NAME", "spl"}, {"IS", "1"}, ...}}};
//     const wholerun::ModelRun run = wholerun::runModel(m, "given_head");
//     ASSERT_EQ(run.status, 0) << run.console;
//     const double h = wholerun::ModelRun::number(run.cell("202002.01", 3, 1, 1), "H");
//
// The usual strip is ready made: steadyStrip gives a steady strip of 100 m
// cells with its result and boundary tables, faceHeads the heads on the
// outer faces of its end cells, addBoundary a further boundary with its
// value row (cellBoundary one of a cell, its value constant from the
// start):
//
//     wholerun::Model m = wholerun::steadyStrip(5);
//     wholerun::faceHeads(m, 100.0, 90.0);        // heads on the line 99 ... 91
//     wholerun::addBoundary(m, {{"NAME", "w"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}},
//                           "-86.4", "20200101");      // 86.4 m3/d taken out of cell 3
//
// A test program whose name ends in "_whole_run_test" is built with the
// path of the engine (VELDRA_PROGRAM) and shapelib; one that reads saved
// arrays (ModelRun::saved) derives its fixture from StoreFixture and opens
// the store they are read into (StoreFixture::openStore in its SetUp).
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "dbase_fixture.h"
#include "example/example_project.h"
#include "example/runprogram.h"
#include "project_fixture.h"
#include "saved_array.h"
#include "whole_run_project.h"

// The fields of the tables of a small model, as the field tables of
// docs/input/ give them (names upper case, as the tables hold them).
namespace WHOLERUNFIELDS {

using Fields = std::vector<dbtest::Field>;

// The parameter table (grid.md): the cell key, the grid-line coordinates,
// bottom, thickness, conductivity, recharge, initial head, balance class,
// porosities, storage and comment. Further fields of the page are added
// with `with`.
inline Fields parameterTable() {
    return {{"LUPE", 'C', 1},   {"IS", 'N', 4},     {"JZ", 'N', 4},    {"MG", 'N', 3},     {"X", 'N', 12, 2},
            {"Y", 'N', 12, 2},  {"ZU", 'N', 8, 2},  {"M1", 'N', 8, 2}, {"KF1", 'N', 6, 2}, {"KE1", 'N', 3},
            {"GWR", 'N', 6, 1}, {"HAN", 'N', 8, 2}, {"BIL1", 'C', 4},  {"NE", 'N', 5, 2},  {"NS", 'N', 5, 2},
            {"S0", 'N', 5, 1},  {"S0EXP", 'N', 3},  {"COM", 'C', 20}};
}

// The boundary nodes table (boundaries.md), without the optional fields
// `bilg`, `x`, `y` and `name_ext`.
inline Fields boundaryNodes() {
    return {{"NAME", 'C', 12},    {"LUPE", 'C', 1},    {"IS", 'N', 4},       {"JZ", 'N', 4},
            {"MG", 'N', 3},       {"ART", 'C', 1},     {"STEU", 'C', 1},     {"ZEIT", 'C', 1},
            {"QMIN", 'N', 10, 3}, {"QMINE", 'N', 3},   {"QMAX", 'N', 10, 3}, {"QMAXE", 'N', 3},
            {"HMIN", 'N', 8, 2},  {"HMAX", 'N', 8, 2}, {"LA", 'N', 8, 2},    {"KFK", 'N', 6, 2},
            {"KEK", 'N', 3},      {"D_R", 'N', 6, 2},  {"FL", 'N', 8, 2},    {"SOHLE", 'N', 8, 2},
            {"COM", 'C', 24}};
}

// The time field of a table: `DATUM` in a run of calendar times, `ZEIT`
// otherwise.
inline dbtest::Field timeField(bool calendar) {
    return calendar ? dbtest::Field{"DATUM", 'D', 8} : dbtest::Field{"ZEIT", 'N', 12, 2};
}

// The boundary values table (boundaries.md); its time field is `DATUM` in a
// run of calendar times, `ZEIT` otherwise.
inline Fields boundaryValues(bool calendar = true) {
    return {{"NAME", 'C', 12},
            {"LUPE", 'C', 1},
            {"IS", 'N', 4},
            {"JZ", 'N', 4},
            {"MG", 'N', 3},
            timeField(calendar),
            {"NB", 'N', 3},
            {"HZ", 'C', 1},
            {"RANDWERT", 'N', 12, 3},
            {"COM", 'C', 30}};
}

// The wells table (boundaries.md), without the path points.
inline Fields wells() {
    return {{"NAME", 'C', 12}, {"LUPE", 'C', 1},  {"IS", 'N', 4},        {"JZ", 'N', 4},  {"MG", 'N', 3},
            {"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}, {"COM", 'C', 20}};
}

// The terrain table (grid.md): the cell, its ground level and recharge
// function, with the time field of a time-dependent one where it is given
// (`DATUM` or `ZEIT`), and com.
inline Fields terrainTable(std::optional<dbtest::Field> time = std::nullopt) {
    Fields f;
    if (time) f.push_back(*time);
    for (const dbtest::Field& field : Fields{{"LUPE", 'C', 1},
                                             {"IS", 'N', 4},
                                             {"JZ", 'N', 4},
                                             {"MG", 'N', 3},
                                             {"GEL", 'N', 8, 2},
                                             {"IGWF", 'N', 6},
                                             {"COM", 'C', 20}})
        f.push_back(field);
    return f;
}

// The magnifier table (grid.md) of one-character codes.
inline Fields magnifiers() {
    return {{"KZ", 'C', 1},    {"NAME", 'C', 8}, {"ITEIL", 'N', 3}, {"JTEIL", 'N', 3},
            {"KTEIL", 'N', 3}, {"I1", 'N', 4},   {"I2", 'N', 4},    {"J1", 'N', 4},
            {"J2", 'N', 4},    {"K1", 'N', 3},   {"K2", 'N', 3},    {"COM", 'C', 20}};
}

// The result mask (output.md); its time field as the values table's.
inline Fields resultMask(bool calendar = true) {
    return {timeField(calendar),
            {"RESULT", 'N', 2},
            {"RAND", 'N', 2},
            {"COM", 'C', 20}};
}

// The save mask (output.md).
inline Fields saveMask(bool calendar = true) {
    return {timeField(calendar),
            {"QS", 'N', 1},
            {"QG", 'N', 1},
            {"QR", 'N', 1},
            {"QF", 'N', 1},
            {"QW", 'N', 1},
            {"COM", 'C', 20}};
}

// A value or date list (output.md): five dates, or five numbers with their
// powers.
inline Fields dateList() {
    return {{"DATUM1", 'D', 8}, {"DATUM2", 'D', 8}, {"DATUM3", 'D', 8},
            {"DATUM4", 'D', 8}, {"DATUM5", 'D', 8}, {"COM", 'C', 20}};
}
inline Fields valueList() {
    Fields f;
    for (int k = 1; k <= 5; ++k) {
        f.push_back({"REAL" + std::to_string(k), 'N', 12, 4});
        f.push_back({"EXP" + std::to_string(k), 'N', 3});
    }
    f.push_back({"COM", 'C', 20});
    return f;
}

// The observation well table and the readings table (observations.md), as
// the example project holds them.
inline Fields observationWells() {
    Fields f;
    for (const auto& e : EXAMPLEPROJECT::observationWellFields())
        f.push_back({e.name, e.type, e.width, e.decimals});
    return f;
}
inline Fields readings() {
    Fields f;
    for (const auto& e : EXAMPLEPROJECT::readingFields()) f.push_back({e.name, e.type, e.width, e.decimals});
    return f;
}

// A per-cell value table of boxes of cells (grid.md).
inline Fields valueBoxes() {
    return {{"I1", 'N', 4}, {"I2", 'N', 4},    {"J1", 'N', 4},   {"J2", 'N', 4},  {"K1", 'N', 3},
            {"K2", 'N', 3}, {"W", 'N', 12, 4}, {"WEXP", 'N', 3}, {"COM", 'C', 20}};
}

// The terrain table (recharge.md): the cell key, the ground level and the
// recharge function or class of the cell.
inline Fields terrain() {
    return {{"LUPE", 'C', 1}, {"IS", 'N', 4},     {"JZ", 'N', 4},
            {"MG", 'N', 3},   {"GEL", 'N', 8, 2}, {"IGWF", 'N', 8}};
}

// The spans of the time statistics and of the head extremes (output.md).
inline Fields spans() {
    return {{"STARTDATUM", 'D', 8}, {"ENDDATUM", 'D', 8}, {"COM", 'C', 20}};
}

// The output mask, the graph mask, the contour jobs and the observation
// hydrograph mask (output.md).
inline Fields outputMask() {
    return {{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4},
            {"JZ", 'N', 4},    {"MG", 'N', 3},   {"COM", 'C', 20}};
}
inline Fields graphMask() {
    return {{"NAME", 'C', 12}, {"LUPE", 'C', 1},       {"IS", 'N', 4},  {"JZ", 'N', 4},
            {"MG", 'N', 3},    {"DATEINAME", 'C', 16}, {"TYP", 'N', 2}, {"COM", 'C', 20}};
}
inline Fields contourJobs() {
    return {{"DATUM", 'D', 8},    {"MGWL", 'N', 3},     {"ISOTHEMA", 'N', 3}, {"XMIN", 'N', 12, 2},
            {"XMAX", 'N', 12, 2}, {"YMIN", 'N', 12, 2}, {"YMAX", 'N', 12, 2}, {"HMIN", 'N', 8, 2},
            {"HMAX", 'N', 8, 2},  {"DH", 'N', 8, 2},    {"GRD", 'N', 1},      {"LIN", 'N', 1},
            {"TLV", 'N', 1},      {"SHP", 'N', 1},      {"CAPTION", 'N', 1},  {"RESULT", 'N', 1},
            {"FNAME", 'C', 32},   {"COM", 'C', 20}};
}
inline Fields observationMask() {
    return {{"NAME", 'C', 16}, {"DATEINAME", 'C', 32}, {"TYP", 'N', 2}, {"HQ", 'N', 1}, {"COM", 'C', 20}};
}

// The zone table and an identification table (identification.md).
inline Fields zoneTable() {
    return {{"LUPE", 'C', 2},   {"IS", 'N', 4},     {"JZ", 'N', 4},     {"MG", 'N', 3},     {"NAMKF", 'C', 12},
            {"NAMLK", 'C', 12}, {"NAMGW", 'C', 12}, {"NAMNE", 'C', 12}, {"NAMS0", 'C', 12}, {"NAMRA", 'C', 12},
            {"NAMDI", 'C', 12}, {"NAMRE", 'C', 12}, {"NAMRM", 'C', 12}, {"COM", 'C', 10}};
}
inline Fields identificationFactors() {
    return {{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4}, {"COM", 'C', 20}};
}

// The time-dependent parameter table (grid.md): its time field (`DATUM` in
// a run of calendar times, `ZEIT` otherwise), the cell key, bottom,
// thickness and conductivity. Further fields of the page (storage, ground
// level, ...) are added with `with`.
inline Fields timeDependentParameters(bool calendar = true) {
    return {timeField(calendar), {"LUPE", 'C', 1},  {"IS", 'N', 4},      {"JZ", 'N', 4},  {"MG", 'N', 3},
            {"ZU", 'N', 8, 2},   {"M1", 'N', 8, 2}, {"KF1", 'N', 6, 2}, {"KE1", 'N', 3}};
}

// The fields with further ones appended (before none of them: a reader
// finds its fields by name).
inline Fields with(Fields fields, const Fields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

}  // namespace WHOLERUNFIELDS

namespace wholerun {

namespace fs = std::filesystem;
using projecttest::ControlRow;
using projecttest::NamedRow;

// A table of the model: its fields and its rows by field name.
struct Table {
    WHOLERUNFIELDS::Fields fields;
    std::vector<NamedRow> rows;
};

// The grid-line coordinates of count cells of the widths (the first at the
// origin): count + 1 lines.
inline std::vector<double> gridLines(double origin, const std::vector<double>& widths) {
    std::vector<double> lines{origin};
    for (double w : widths) lines.push_back(lines.back() + w);
    return lines;
}

// The widths of a grid graded from a centre cell outward: count cells on
// each side, each factor times the one nearer the centre.
inline std::vector<double> gradedWidths(double centre, double factor, int count) {
    std::vector<double> side;
    double w = centre;
    for (int k = 0; k < count; ++k) side.push_back(w *= factor);
    std::vector<double> widths(side.rbegin(), side.rend());
    widths.push_back(centre);
    widths.insert(widths.end(), side.begin(), side.end());
    return widths;
}

// The rows of a parameter table of a grid of the given grid lines in x and y
// and the given layers, by rows, then columns, then layers, the closing
// column and row included (they carry only their coordinates): cell(is,
// jz, mg) gives the values of a cell by field name; the helper writes its
// code (`LUPE`), its key and its grid-line coordinates.
inline std::vector<NamedRow> gridRows(const std::string& code, const std::vector<double>& x,
                                      const std::vector<double>& y, int layers,
                                      const std::function<NamedRow(int is, int jz, int mg)>& cell) {
    std::vector<NamedRow> rows;
    const int columns = static_cast<int>(x.size()) - 1, lines = static_cast<int>(y.size()) - 1;
    for (int jz = 1; jz <= lines + 1; ++jz)
        for (int is = 1; is <= columns + 1; ++is)
            for (int mg = 1; mg <= layers; ++mg) {
                NamedRow r;
                if (is <= columns && jz <= lines) r = cell(is, jz, mg);
                r["LUPE"] = code;
                r["IS"] = std::to_string(is);
                r["JZ"] = std::to_string(jz);
                r["MG"] = std::to_string(mg);
                r["X"] = fixed(x[static_cast<size_t>(is - 1)], 2);
                r["Y"] = fixed(y[static_cast<size_t>(jz - 1)], 2);
                rows.push_back(std::move(r));
            }
    return rows;
}

// The values of an ordinary aquifer cell: bottom, thickness, conductivity
// kf x 10^ke, initial head, porosities 0.2 and specific storage 1e-4 1/m.
inline NamedRow aquifer(double bottom, double thickness, const std::string& kf, int ke, double head) {
    return {{"ZU", fixed(bottom, 2)},
            {"M1", fixed(thickness, 2)},
            {"KF1", kf},
            {"KE1", std::to_string(ke)},
            {"HAN", fixed(head, 2)},
            {"NE", "0.20"},
            {"NS", "0.20"},
            {"S0", "1.0"},
            {"S0EXP", "-4"}};
}

// A small model.
struct Model {
    // The model's name: the control data set "<name>.dbf"; its first four
    // letters are the prefix of its tables.
    std::string name = "wrun";
    // The global grid: columns x rows x layers cells of width m, or of the
    // widths of dx and dy where given, from the origin (x0, y0).
    int columns = 5, rows = 1, layers = 1;
    double width = 100.0, x0 = 4500000.0, y0 = 5700000.0;
    std::vector<double> dx, dy;
    // The values of each cell of the global parameter table by field name,
    // its fields; the table is left out where cell is empty.
    std::function<NamedRow(int is, int jz, int mg)> cell;
    WHOLERUNFIELDS::Fields parameterFields = WHOLERUNFIELDS::parameterTable();
    // The name of the global parameter table after the prefix ("par0" is
    // "<prefix>par0.dbf").
    std::string parameterTable = "par0";
    // The rows of the control data set.
    std::vector<ControlRow> control;
    // Further tables of the data folder by their name after the prefix
    // ("rast" is "<prefix>rast.dbf"), and tables of the shared database
    // folder by their whole file name.
    std::map<std::string, Table> tables;
    std::map<std::string, Table> shared;
    // Further files of the project folder by their path in it: texts, and
    // programs (a coupling partner's command file, say) copied from the
    // file named and made executable.
    std::map<std::string, std::string> files;
    std::map<std::string, fs::path> programs;
    // "NAME=value" entries of the run's environment, each in place of the
    // entry of its name.
    std::vector<std::string> environment;
    // The work area, MB.
    int memory = 64;
    // The arguments of the program.
    std::vector<std::string> arguments{"run"};
    // A comment that every row of every table of the project carries in its
    // field COM (the control data set's and the parameter table's among
    // them), the field made as wide as the text; none where empty.
    std::string comment;

    std::string prefix() const { return name.substr(0, 4); }
    std::vector<double> columnWidths() const { return dx.empty() ? std::vector<double>(columns, width) : dx; }
    std::vector<double> rowHeights() const { return dy.empty() ? std::vector<double>(rows, width) : dy; }
    // The centre of a cell of the global grid.
    double centreX(int is) const {
        const std::vector<double> x = gridLines(x0, columnWidths());
        return 0.5 * (x[static_cast<size_t>(is - 1)] + x[static_cast<size_t>(is)]);
    }
    double centreY(int jz) const {
        const std::vector<double> y = gridLines(y0, rowHeights());
        return 0.5 * (y[static_cast<size_t>(jz - 1)] + y[static_cast<size_t>(jz)]);
    }
};

// The rows that the control data set of a model in calendar time starts
// with: unattended, from begin to end (yyyymmdd), time steps of at most 10
// days, flows in m3/d, at most 1000 iterations, the parameter table with its
// grid lines.
inline std::vector<ControlRow> calendarRun(const std::string& begin, const std::string& end) {
    return {{"#run"},
            {"#time-unit", "", "", "calendar"},
            {"#beginn", "j", begin},
            {"#end", "", end},
            {"#dtmax", "", "", "", "", "10"},
            {"#q-unit", "", "", "m3/d"},
            {"#iterat", "", "", "", "1000"},
            {"#parame", "r"},
            {"#dimens"}};
}

// The same for a run in another time unit (a word of `#zeitei`), from begin
// to end in that unit, steps of at most dtmax.
inline std::vector<ControlRow> unitRun(const std::string& unit, double begin, double end, double dtmax) {
    return {{"#run"},
            {"#time-unit", "", "", unit},
            {"#beginn", "j", "", "", "", fixed(begin, 4)},
            {"#end", "", "", "", "", fixed(end, 4)},
            {"#dtmax", "", "", "", "", fixed(dtmax, 4)},
            {"#q-unit", "", "", "m3/d"},
            {"#iterat", "", "", "", "1000"},
            {"#parame", "r"},
            {"#dimens"}};
}

// Adds a boundary to the boundary nodes table ("rast") and, when value is
// not empty, its row to the values table ("rabe") at the time (a date or a
// time in the run's unit, as the values table's time field holds it): its
// node row gives its name, cell and kind and any further fields; the cell
// of its value row is the node row's.
inline void addBoundary(Model& m, const NamedRow& node, const std::string& value, const std::string& time) {
    m.tables["rast"].rows.push_back(node);
    if (value.empty()) return;
    Table& values = m.tables["rabe"];
    NamedRow v;
    for (const char* key : {"NAME", "LUPE", "IS", "JZ", "MG"})
        if (const auto at = node.find(key); at != node.end()) v[key] = at->second;
    v[values.fields.at(5).name] = time;
    v["RANDWERT"] = value;
    values.rows.push_back(v);
}

// A magnifier (code 1) dividing columns i1 to i2 of the first row and the
// first layer by iteil, jteil and kteil, its table and keyword; in a model
// of numbered magnifiers (the extended table) its code is a number of two
// digits.
inline void magnifier(Model& m, const std::string& name, int iteil, int jteil, int kteil, int i1, int i2,
                      bool numbered = false) {
    WHOLERUNFIELDS::Fields fields = WHOLERUNFIELDS::magnifiers();
    if (numbered) fields.front() = {"KZ", 'N', 2};
    m.control.push_back({"#lupe", "r"});
    m.tables["lupe"] = {fields,
                        {{{"KZ", "1"},
                          {"NAME", name},
                          {"ITEIL", std::to_string(iteil)},
                          {"JTEIL", std::to_string(jteil)},
                          {"KTEIL", std::to_string(kteil)},
                          {"I1", std::to_string(i1)},
                          {"I2", std::to_string(i2)},
                          {"J1", "1"},
                          {"J2", "1"},
                          {"K1", "1"},
                          {"K2", "1"}}}};
}

// A boundary of the kind (`art`) in a cell of the global grid, its value
// constant from the start of a run from 1 January 2020.
inline void cellBoundary(Model& m, const std::string& name, int is, int jz, int mg, const std::string& art,
                         double value) {
    addBoundary(m,
                {{"NAME", name},
                 {"IS", std::to_string(is)},
                 {"JZ", std::to_string(jz)},
                 {"MG", std::to_string(mg)},
                 {"ART", art}},
                fixed(value, 3), "20200101");
}

// The values of a cell of the strip below: 20 m thick with its bottom at 0
// m (confined below heads near 100 m), kf 1e-4 m/s, initial head 98 m,
// porosities 0.2, specific storage 1e-9 1/m, so that the one step of a
// steady run from the initial heads leaves no storage term worth a
// millimetre.
inline NamedRow stripCell() {
    NamedRow c = aquifer(0.0, 20.0, "1.00", -4, 98.0);
    c["S0EXP"] = "-9";
    return c;
}

// A steady strip of the columns: cells of 100 m in one row and one layer of
// stripCell (T = 2e-3 m2/s, a conductance of 2e-3 m2/s between cells and,
// through half a cell, 4e-3 m2/s to the outer face of an end cell, where a
// head given in it acts), a steady run from 1 January to 1 February 2020
// with its result tables (and the boundary results) at its end, and the
// boundary tables; with faces, the heads west and east given on the outer
// faces of its end cells ("spl", "spr"): its heads lie on the line between
// the faces.
inline Model steadyStrip(int columns = 5) {
    Model m;
    m.columns = columns;
    m.cell = [](int, int, int) { return stripCell(); };
    m.control = calendarRun("20200101", "20200201");
    m.control.push_back({"#statio"});
    m.control.push_back({"#rmaske", "r"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(),
                        {{{"DATUM", "20200201"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    return m;
}
// A steady strip of a model of a three-letter name, "hrs", whose one global
// table hrspara.dbf gives the grid and the parameters both: columns cells
// of 100 m in one row and the layers given by cell, steady (the flow step
// repeated until its balance closes) over one day from 1 January 2020 with
// its result tables at the end, and heads of 100 m and 90 m given in every
// layer of its end columns, acting at the model's outer faces.
inline Model shortNameStrip(int columns, int layers, const std::function<NamedRow(int is, int jz, int mg)>& cell) {
    Model m;
    m.name = "hrs";
    m.columns = columns;
    m.rows = 1;
    m.layers = layers;
    m.width = 100.0;
    m.parameterTable = "para";
    m.cell = cell;
    m.control = calendarRun("20200101", "20200102");
    for (ControlRow& r : m.control)
        if (r.keyword == "#dtmax") r.real = "1";
    m.control.push_back({"#statio"});
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
    for (const char* keyword : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", "20200102"}, {"RESULT", "1"}, {"RAND", "0"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    for (int mg = 1; mg <= layers; ++mg)
        for (const auto& [is, head] : {std::pair{1, "100.000"}, std::pair{columns, "90.000"}})
            addBoundary(m,
                        {{"NAME", "h" + std::to_string(is) + "_" + std::to_string(mg)},
                         {"IS", std::to_string(is)},
                         {"JZ", "1"},
                         {"MG", std::to_string(mg)},
                         {"ART", "1"}},
                        head, "20200101");
    return m;
}

// The observation wells table and the readings table of a run in a time
// unit (the readings' times in ZEIT, their heads to the millimetre), both
// without rows.
inline void unitReadingTables(Model& m) {
    m.tables["pest"].fields = WHOLERUNFIELDS::observationWells();
    Table& readings = m.tables["pebe"];
    readings.fields = WHOLERUNFIELDS::readings();
    for (auto& field : readings.fields) {
        if (field.name == "DATUM") field = {"ZEIT", 'N', 12, 2};
        if (field.name == "H") field = {"H", 'N', 10, 3};
    }
}
// An observation well of weight 1 at the centre of a cell of the global
// grid.
inline void observationWell(Model& m, const std::string& name, int is, int jz, int mg = 1) {
    m.tables["pest"].rows.push_back({{"NAME_EXT", name},
                                     {"X", fixed(m.centreX(is), 2)},
                                     {"Y", fixed(m.centreY(jz), 2)},
                                     {"LUPE", "0"},
                                     {"IS", std::to_string(is)},
                                     {"JZ", std::to_string(jz)},
                                     {"MG", std::to_string(mg)},
                                     {"WEIGHT", "1"}});
}
// Every cell of the global grid in the one conductivity zone of the name,
// whose factor starts at f within 0.1 to 10.
inline void oneConductivityZone(Model& m, const std::string& zone, double f) {
    Table& zones = m.tables["zone"];
    zones.fields = {{"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"NAMKF", 'C', 12}};
    for (int mg = 1; mg <= m.layers; ++mg)
        for (int jz = 1; jz <= m.rows; ++jz)
            for (int is = 1; is <= m.columns; ++is)
                zones.rows.push_back({{"LUPE", "0"},
                                      {"IS", std::to_string(is)},
                                      {"JZ", std::to_string(jz)},
                                      {"MG", std::to_string(mg)},
                                      {"NAMKF", zone}});
    m.tables["kf-i"] = {{{"NAME", 'C', 10}, {"F", 'N', 10, 5}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4}},
                        {{{"NAME", zone}, {"F", fixed(f, 5)}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}}}};
}
inline void faceHeads(Model& m, double west, double east) {
    for (auto [name, is, h] : {std::tuple{"spl", 1, west}, std::tuple{"spr", m.columns, east}})
        addBoundary(m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
                    fixed(h, 3), "20200101");
}

// Writes a table; the field names of its rows may be given in either case.
// A row that names a field the table does not have is a fault of the case.
inline void writeTable(const fs::path& file, const Table& t) {
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::vector<NamedRow> rows;
    for (const NamedRow& r : t.rows) {
        NamedRow& u = rows.emplace_back();
        for (const auto& [field, value] : r) {
            const std::string name = upper(field);
            bool known = false;
            for (const auto& f : t.fields) known = known || f.name == name;
            if (!known) throw std::runtime_error(file.filename().string() + " has no field " + name);
            u[name] = value;
        }
    }
    projecttest::writeNamedTable(file, t.fields, rows);
}

// The global parameter table of the model: its grid's rows, the closing
// column and row included, with the values of cell.
inline Table globalTable(const Model& m) {
    return {m.parameterFields,
            gridRows("0", gridLines(m.x0, m.columnWidths()), gridLines(m.y0, m.rowHeights()), m.layers, m.cell)};
}

using projecttest::mistakableComment;

// The table with the comment in its field COM on every row that has none of
// its own (a template row stays one): the field added where the table has
// none and widened where it is narrower than the text.
inline Table commented(Table t, const std::string& comment) {
    if (comment.empty()) return t;
    const int width = static_cast<int>(comment.size());
    bool found = false;
    for (auto& f : t.fields)
        if (f.name == "COM") {
            f.width = std::max(f.width, width);
            found = true;
        }
    if (!found) t.fields.push_back({"COM", 'C', width});
    for (NamedRow& r : t.rows)
        if (r.count("COM") == 0 || r.at("COM").empty()) r["COM"] = comment;
    return t;
}

// Writes the project of the model into the folder. False, with the reason
// in error, when it could not be written.
inline bool writeModel(const Model& m, const fs::path& folder, std::string& error) {
    try {
        if (!EXAMPLEPROJECT::writeProjectFiles(folder, m.name, m.memory)) {
            error = "the catalogue of the project was not written";
            return false;
        }
        const fs::path data = folder / "talveron" / m.name / "data";
        const fs::path shared = folder / "talveron" / "database";
        fs::create_directories(data);
        fs::create_directories(shared);
        fs::create_directories(folder / "result");
        std::vector<ControlRow> control = m.control;
        if (!m.comment.empty())
            for (ControlRow& r : control)
                if (r.com.empty()) r.com = m.comment;
        projecttest::writeControl(data / (m.name + ".dbf"), control, static_cast<int>(m.comment.size()));
        if (m.cell)
            writeTable(data / (m.prefix() + m.parameterTable + ".dbf"), commented(globalTable(m), m.comment));
        for (const auto& [suffix, t] : m.tables)
            writeTable(data / (m.prefix() + suffix + ".dbf"), commented(t, m.comment));
        for (const auto& [file, t] : m.shared) writeTable(shared / file, commented(t, m.comment));
        for (const auto& [file, text] : m.files) {
            fs::create_directories((folder / file).parent_path());
            std::ofstream out(folder / file, std::ios::binary);
            out << text;
            if (!out.flush()) throw std::runtime_error(file + " was not written");
        }
        for (const auto& [file, source] : m.programs) {
            fs::create_directories((folder / file).parent_path());
            fs::copy_file(source, folder / file, fs::copy_options::overwrite_existing);
            fs::permissions(folder / file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// A record of a table the run wrote: field name (as the table holds it) to
// the value without surrounding blanks.
using Record = std::map<std::string, std::string>;

// The records of a dBase table read by shapelib; a table it cannot open
// fails the test.
inline std::vector<Record> readTable(const fs::path& file) {
    std::vector<Record> records;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return records;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        Record row;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12] = {};
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            std::string v = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            const size_t first = v.find_first_not_of(' ');
            v = first == std::string::npos ? "" : v.substr(first, v.find_last_not_of(' ') - first + 1);
            row[name] = v;
        }
        records.push_back(std::move(row));
    }
    DBFClose(dbf);
    return records;
}

// One run of the engine on a model: where it ran, its exit status (-1 with
// the reason in error when it did not run), the console.
class ModelRun {
  public:
    ModelRun() = default;
    ModelRun(const ModelRun&) = delete;
    ModelRun& operator=(const ModelRun&) = delete;
    ModelRun(ModelRun&& other) noexcept { *this = std::move(other); }
    ModelRun& operator=(ModelRun&& other) noexcept {
        folder = std::move(other.folder);
        prefix = std::move(other.prefix);
        status = other.status;
        error = std::move(other.error);
        console = std::move(other.console);
        other.folder.clear();
        return *this;
    }
    // The folder stays when the test has failed.
    ~ModelRun() {
        std::error_code ec;
        if (!folder.empty() && !::testing::Test::HasFailure()) fs::remove_all(folder, ec);
    }

    fs::path folder;     // the project folder
    std::string prefix;  // the table prefix of the model
    int status = -1;
    std::string error, console;

    std::string protocol() const { return readFile(folder / "protokol.txt"); }
    // A result table of an output time (its folder's label after "db":
    // "202002.01" for 1 February 2020, "547" in a run of days) by its name
    // after the prefix ("res0", "res1", "rand", ...).
    fs::path resultFile(const std::string& label, const std::string& table) const {
        return folder / "result" / ("db" + label) / (prefix + table + ".dbf");
    }
    std::vector<Record> results(const std::string& label, const std::string& table = "res0") const {
        return readTable(resultFile(label, table));
    }
    // The record of a cell in a cell table of an output time; an empty one
    // (and a failed test) when the table has none.
    Record cell(const std::string& label, int is, int jz, int mg, const std::string& table = "res0") const {
        for (Record& r : results(label, table))
            if (whole(r, "IS") == is && whole(r, "JZ") == jz && whole(r, "MG") == mg) return r;
        ADD_FAILURE() << "no cell " << is << " " << jz << " " << mg << " in " << resultFile(label, table);
        return {};
    }
    // The records of a table whose field holds the text.
    std::vector<Record> where(const std::string& label, const std::string& table, const std::string& field,
                              const std::string& text) const {
        std::vector<Record> found;
        for (Record& r : results(label, table))
            if (r.count(field) != 0 && r.at(field) == text) found.push_back(std::move(r));
        return found;
    }
    // The values of a saved array of the save folder ("h_202002.01"); needs
    // an open store.
    std::vector<double> saved(const std::string& name) const {
        return SAVEDARRAY::values(folder / "save" / name);
    }

    // A field as a number; a field that is missing or blank fails the test
    // and gives NaN.
    static double number(const Record& r, const std::string& field) {
        const auto at = r.find(field);
        if (at == r.end() || at->second.empty()) {
            ADD_FAILURE() << "no value in field " << field;
            return std::nan("");
        }
        return std::stod(at->second);
    }
    static int whole(const Record& r, const std::string& field) {
        const auto at = r.find(field);
        return at == r.end() || at->second.empty() ? 0 : std::stoi(at->second);
    }
    // The numbers after the colon of the console's lines that hold key, in
    // their order (the listing's balance lines, "sources rate per time
    // step", ...), each with its exponent.
    std::vector<double> listed(const std::string& key) const {
        std::vector<double> found;
        for (size_t at = console.find(key); at != std::string::npos; at = console.find(key, at + 1)) {
            const size_t colon = console.find(':', at);
            if (colon != std::string::npos) found.push_back(std::strtod(console.c_str() + colon + 1, nullptr));
        }
        return found;
    }
    // Where the run was and its console, for a test's messages.
    std::string report() const { return "in " + folder.string() + ":\n" + error + console; }
};

// Runs the engine in the folder of a run, on the model written there anew:
// what an earlier run wrote there (its saved run, its results) stays, so
// that a changed model continues it (a restart) or a variant runs beside it.
inline void runAgain(const Model& m, ModelRun& r) {
    r.prefix = m.prefix();
    r.status = -1;
    r.error.clear();
    r.console.clear();
    if (!writeModel(m, r.folder, r.error)) return;
    std::vector<std::string> argv{VELDRA_PROGRAM};
    argv.insert(argv.end(), m.arguments.begin(), m.arguments.end());
    r.status = regression::runProgram(argv, r.folder, r.folder / "console.txt", r.error, m.environment);
    r.console = readFile(r.folder / "console.txt");
    // A comment is no field that a reader could not place.
    if (!m.comment.empty()) {
        EXPECT_EQ(r.console.find("Message 3452"), std::string::npos) << "a comment taken for a field\n"
                                                                     << r.report();
    }
}

// Writes the model into a fresh folder named after the case and runs the
// built engine on it.
inline ModelRun runModel(const Model& m, const std::string& caseName) {
    ModelRun r;
    r.folder = fs::temp_directory_path() / ("veldra_" + caseName + "_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(r.folder, ec);
    runAgain(m, r);
    return r;
}

// The last time-independent balance error of a steady run (%, VELDRA 70),
// as its console gives it; NaN where it has none.
inline double lastSteadyError(const std::string& console) {
    constexpr std::string_view key = "Time-independent balance:  error";
    const size_t at = console.rfind(key);
    return at == std::string::npos ? std::nan("") : std::stod(console.substr(at + key.size()));
}

}  // namespace wholerun
