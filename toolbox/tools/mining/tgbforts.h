// Tool Tgb_fort: the progress of open-pit mines and their dumps, given as
// dated outlines in the progress table {proj}tgbf.dbf, turned into model
// input: the time-dependent parameter table tgbfparz.dbf (layers lowered,
// cut or removed by the mine, refilled by a dump with its permeability),
// the boundary nodes tgbfrast.dbf and boundary time series tgbfrabe.dbf of
// the excavated cells, and the excavation date in the field datum_tgb of
// the project's boundary table {proj}rabe.dbf; then the plan with the
// outlines, the cells they touch, the topography and the model grid is
// shown.
//
// {proj} is the first (up to) four characters of the project code. Tables
// are looked for in the project's data folder (geodbs), then in the shared
// database folder of its path( item. The outputs are made complete first
// and put in place together at the end of the run; the boundary table keeps
// its previous content as {proj}rabe.dbf.bak. A run that fails or is
// refused leaves every earlier output as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tgbf_data.h"

namespace SAVEDMAPS {
struct LayerFlags;
}

namespace MINING {

// The magnifier code text of magnifier m for the code width: width 1 the
// character at m of " 123456789abcdefghijklmnopqrstuv", else m in two
// digits right-aligned (blanks for the main grid, m = 0).
std::string codeText(int32_t codeWidth, int32_t magnifier);

// ---- The model grid (over the one grid-description loader, griddesc.h).

// The global parameter table of the project and the grid's size: the first
// of the engine's names (GRID::GEOPDIM: the one-character code 0's,
// exampar0.dbf or hrspara0.dbf for a prefix of fewer than four letters,
// then prefix + "para.dbf", then prefix + "pa00.dbf"; each in folder1, then
// folder2), its last record giving columns is - 1, rows jz - 1 and layers
// mg; the code width 1 for the code 0's table, else the width of its field
// lupe (at most 2; 0 without one), the new-layout flag for pa00. Without a table the
// aquifer dialog of GEOINIT makes one (partable names it; nx stays 0).
// "tgbfdim" on the traceback.
void TGBFDIM(std::string_view folder1, std::string_view folder2, std::string_view model, std::string& partable,
             int32_t& nx, int32_t& ny, int32_t& nz, int32_t& status);
// TGBFDIM, the magnifiers of prefix + "lupe.dbf" and the grid lines of the
// global table's first layer into the grid description. No grid: GRAPHIK
// 50. "tgbflup" on the traceback.
void TGBFLUP(std::string_view folder1, std::string_view folder2, std::string_view model, std::string& partable,
             int32_t& status);
// Every layer of every grid shown: the parameter maps' coverage test and
// grid drawing then take all of a grid's layers.
const SAVEDMAPS::LayerFlags& allLayers();
// Whether the point of grid g lies inside (edges included) a magnifier
// numbered above g whose layers contain all of g's layers.
bool TGBFOTHR(int32_t g, double x, double y);

// ---- The progress table.

// Reads the progress table into the run's rows (template rows, com
// "muster" in any case, stay empty) and returns the box of all present
// points widened by 10 on each side (1e38 / -1e38 without a point). A
// point (0, 0) is absent. A row without a valid date: TLVTOOLS 70. A field
// that does not read: status 1. "readtgbf" on the traceback.
void READTGBF(std::string_view path, double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);

// ---- The cell change list.

// Appends an entry; beyond kMaxChanges TALVERON 280 (the limit named) and
// a positive status, the list as it was.
bool appendChange(const CellChange& entry, int32_t& status);
// Sorts the list by date (yyyymmdd), the first 10 characters of the name,
// magnifier, column, row and layer; entries of equal keys keep their order.
void TGBFSORT();

// ---- The parameter table scan.

// The reference thickness of every layer of grid g from its table (first
// path, else second): the mean of m1 + m2 + m3 over the layer's rows with a
// positive sum, 0 for a layer with fewer such rows than 5 % of the best
// filled layer. No table: nothing changes, status 0. "readparb".
void READPARB(int32_t g, std::string_view first, std::string_view second, int32_t& status);

// The name of the parameter table of the magnifier of the code as the
// engine names it in the grid description's layout: in the one-character
// layout the code's (PARAFILE::oneCharacterNames: exampar1.dbf,
// hrspara1.dbf), in the new one the prefix, "pa" and the code (exampa01.dbf),
// in the old one the prefix, "para.d" and the code (exampara.d01).
std::string magnifierTableName(const std::string& prefix, const std::string& code);

// What READPARA scans: grid g with its columns, rows and layers, its table
// (first path, else second), the box of the progress table.
struct GridScan {
    int32_t grid = 0;
    std::string first, second;
    int32_t columns = 0, rows = 0, layers = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
};
// Every cell of the grid whose centre lies inside the band between two
// successive outlines of one name gets an entry of the later outline in the
// cell change list, and is drawn into the graphic block (kind 1, coloured
// by the pair). "readpara" on the traceback.
void READPARA(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, const GridScan& scan,
              int32_t& status);

// The permeability k as the tables write it: mantissa (1.0 .. 9.9, one
// decimal) and decimal exponent; false for k below 1e-15.
bool splitPermeability(float k, float& mantissa, int32_t& exponent);

// ---- The writers (each writes the path given: the run's staging place).

// The time-dependent parameter table of the list, in the project's layout
// (new: the engine's one layout of the table, outpa00.h; old: the parz
// layout). A permeability below 1e-15 is refused (TALVERON 300).
// "tgbfparz" on the traceback.
void TGBFPARZ(std::string_view path, int32_t& status);
// The boundary nodes: one record per distinct pair (first 3 characters of
// the name, cell) of an excavation, in the order of its first excavation;
// pairs the count. "tgbfrast".
void TGBFRAST(std::string_view path, int32_t& pairs, int32_t& status);
// The boundary time series of the excavations: per pair an "h" record half
// a year before the first excavation and the records of each excavation at
// its date and a year later ("z" for a fully excavated cell, else the value
// level - 1). More than six records of a pair: TALVERON 290. count in the
// pairs, out the records. "tgbfrabe".
void TGBFRABE(std::string_view path, int32_t& count, int32_t& status);
// Stamps datum_tgb of the boundary table at path (changed in place there):
// the earliest excavation of the record's cell (and layer, unless the
// record's layer is 0) not later than the record's own date; a record this
// run does not stamp is cleared. Without datum_tgb the notice "Field
// datum_tgb not found," and status 0, the table unchanged. Code width 0:
// TALVERON 310. "tgbfrabu". True when the table was updated; false after
// the notice (the table is then not to be put in place) and after a
// failure.
bool TGBFRABU(std::string_view path, std::string_view prefix, int32_t& status);

// The three tables of the sorted list and the stamps of the boundary table
// ({proj}rabe.dbf in the data folder, else in the shared one; none: no
// stamps), each made complete in a staging folder beside its place; only
// then are they put in place together, the boundary table keeping its
// previous content as {proj}rabe.dbf.bak; a boundary table without the
// field datum_tgb (the notice) is left as it is, and so is its .bak. A
// failure leaves every table as it was. data and shared end in the
// separator. "tgbfwrite".
void TGBFWRITE(const std::string& data, const std::string& shared, const std::string& prefix, int32_t& status);

// ---- The plan.

// The outlines of the progress rows (a layer element at each change of
// name, then the polyline of the points from the first while present).
// "tgbfcurv".
void TGBFCURV(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, int32_t& status);
// The lines and numbers of the main grid and of every magnifier inside the
// window (the parameter maps' grid drawing for all layers). "tgbfgit".
void TGBFGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, int32_t& status);

// The tool on the progress table given (the command line's file), else on
// the project's {proj}tgbf.dbf. status 0 on success; positive after a
// failure and when the user declined to replace a table (TALVERON 100,
// nothing written then), "tgbforts" on the traceback. A question to
// replace a table that had no answer (Cancel, or the end of the input at
// the console) ends the tool as cancelled: status 0, nothing written, no
// message.
void TGBFORTS(int32_t& status, std::string_view table = {});

}  // namespace MINING
