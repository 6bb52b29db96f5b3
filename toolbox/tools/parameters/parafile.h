// The project's parameter tables: their names, the list of those that exist
// and the dimensions of one.
//
// A parameter table holds one record per cell of its grid (one magnifier,
// the local refinement, per table), keyed by lupe, is, jz and mg and
// ordered by jz, then is, then mg (mg fastest), with no gaps: the record of
// (is, jz, mg) is mg + ((jz - 1) I + is - 1) L for I columns and L layers
// of the table (its last record holds is = I, jz = J, mg = L). The names
// begin with the table prefix, the first (up to) four characters of the
// project code, and follow one of three namings:
//   para naming   para.dbf (magnifier 0), para.d01 .. para.d99
//   pa naming     pa00.dbf .. pa99.dbf
//   one character par0.dbf .. parv.dbf ("0123456789abcdefghijklmnopqrstuv"),
//                 the global grid's also para.dbf when par0.dbf is missing;
//                 a prefix of fewer than four letters keeps "para" whole:
//                 hrspara0.dbf, else hrspara.dbf, then hrspara1.dbf ..
// The magnifier code width of the tool box (TLVDATA.lupewidth) is 2 for the
// first two namings, 1 for the third.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/value_ranges.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/util/paranames.h"

namespace PARAFILE {

// One listed table: the folder it was found in (with its separator) and its
// file name.
struct ParameterTable {
    std::string folder;
    std::string name;
};

// The naming that GETPARAS found last.
struct Naming {
    bool paNaming = false;  // the pa00 .. pa99 tables
};
extern Naming NAMING;
void resetNaming();

// The magnifier characters of the one-character naming.
inline constexpr std::string_view kMagnifierCharacters = "0123456789abcdefghijklmnopqrstuv";

// oneCharacterNames (paranames.h): the names of a magnifier code's table.
// The one-character tables of the table prefix that there finds, in the
// order of characters (the magnifier codes, "0" the global grid), named as
// the engine reads them: the prefix, "par" and the code, the global grid's
// "para.dbf" being also the code "a"; a prefix of fewer than four letters
// keeps "para" whole, its global grid's table the prefix and "para0.dbf",
// else "para.dbf" (hrspara0.dbf, hrspara.dbf; hrspara1.dbf for code 1).
std::vector<std::string> oneCharacterTables(std::string_view prefix, std::string_view characters,
                                            const std::function<bool(const std::string&)>& there);

// Lists the project's parameter tables (at most list.size(), 100 in every
// caller) in the project's data folder (geodbs) and, with shared, also in
// the further data folder of the geodbs line's path(...) item: the para
// tables (kept only when more than the magnifier-0 table alone is found),
// else the one-character tables, else the pa tables. A name is listed once,
// from the data folder when it is there. count the number listed (0 when
// none). status the failure of resolving geodbs ("getparas").
void GETPARAS(std::span<ParameterTable> list, bool shared, int32_t& count, int32_t& status);
// Says that GETPARAS found no table (TLVTOOLS 670): the project code, the
// global grid's names of the three namings (para.dbf, the one-character
// par0.dbf or, for a prefix of fewer than four letters, para0.dbf, and
// pa00.dbf, each after the prefix) and the data folder; status 1
// ("notables").
void NOTABLES(int32_t& status);
// The dimensions of a table from its last record: ni = its is - 1, nj = its
// jz - 1, nl = its mg, magnifier its lupe (a 2-wide field read as a number,
// a 1-wide one as its position in the magnifier characters, blank 0, -1
// for another character); with coordinates also the grid lines, x(is) from
// the records of jz = 1 and y(jz) from those of is = 1 (both of mg = 1),
// read until both are complete. A table that does not exist gives 0, 0, 0
// with status 0 and leaves the rest alone. A table that cannot be read
// (TLVTOOLS 20 with its path), a key or coordinate field it has not (DBOPEN
// 60) or one that does not read in a record (TLVTOOLS 660, recordField
// below), or more grid lines than x or y hold (TALVERON 240) give a
// positive status ("readdbfile" on
// the traceback; the entry points add their own name), which the entry
// points pass on: a caller never takes a failed read for dimensions.
void READDBFILE(std::string_view table, std::span<double> x, std::span<double> y, int32_t& ni, int32_t& nj,
                int32_t& nl, bool coordinates, int32_t& magnifier, int32_t& status);
// With coordinates into single-precision tables of GRID::kLines lines each.
void PARDIM4(std::string_view table, std::span<float, GRID::kLines> x, std::span<float, GRID::kLines> y, int32_t& ni, int32_t& nj,
             int32_t& nl, int32_t& magnifier, int32_t& status);
// With coordinates into the caller's tables (ni + 1 and nj + 1 values).
void PARDIM8(std::string_view table, std::span<double> x, std::span<double> y, int32_t& ni, int32_t& nj,
             int32_t& nl, int32_t& magnifier, int32_t& status);
// The ranges of a parameter table's fields as its readers refuse them:
// the keys as the integers they read into, coordinates and elevations as
// the engine's input takes them.
inline constexpr ValueRange kKeyRange{-2147483648.0, 2147483647.0, true};
// The range of a key field (is, jz, mg) of a grid of the columns, rows and
// layers (its closing column and row included); the grid's last record
// names one of 2 to 1,000,000 columns and rows and 1 to 999 layers.
inline ValueRange keyRange(std::string_view field, int32_t columns, int32_t rows, int32_t layers) {
    if (field == "is") return {1.0, static_cast<double>(columns), true};
    if (field == "jz") return {1.0, static_cast<double>(rows), true};
    return {1.0, static_cast<double>(layers), true};
}
inline ValueRange lastKeyRange(std::string_view field) {
    return field == "mg" ? ValueRange{1.0, 999.0, true} : ValueRange{2.0, 1000000.0, true};
}
// A field of the record of the open table that did not read: DBOPEN 60
// "Field ... is missing" when the table has no such field, else TLVTOOLS
// 660 naming the record, the field, its text and the range; status
// positive.
void fieldRefused(std::string_view text, std::string_view field, int32_t record, ValueRange range,
                  std::string_view table, int32_t& status);
// Dimensions and magnifier only.
void PARDIMEN(std::string_view table, int32_t& ni, int32_t& nj, int32_t& nl, int32_t& magnifier,
              int32_t& status);

// The magnifier code of a listed table (2 characters, as the cell keys of
// source tables carry it): one-character naming " " and the character in
// front of ".dbf" (" a" becomes " 0" when the list holds this table
// alone; the prefix's para.dbf is " 0" for a prefix of fewer than four
// letters, and for one of four where the prefix's par0.dbf lies in neither
// folder, as the engine then reads it for the global grid);
// pa naming the two digits in front of ".dbf"; para naming the two
// digits of the extension (" 0" for para.dbf); a leading "0" becomes a
// blank.
std::string refinementCode(std::string_view path, int32_t listed);

}  // namespace PARAFILE
