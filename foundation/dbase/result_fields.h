// The fields of the engine's result tables that carry what a model's input
// gives: the place of a cell (column, row, layer), its build (bottom,
// thickness, top, ground level), its isotherm class and the coordinates of
// its centre. The writers of the element, boundary, well, river and waters
// tables, of the hydrograph tables and of the statistics of the readings
// take these definitions from here. The input refuses, from the same
// definitions, a model whose class ISOTH a table that the run is asked for
// cannot hold (engine/input/result_fit.h); the keys of a cell are widened
// for the model's grid, and the build of a cell and its coordinates are no
// limit of the model.
//
// A field holds the numbers whose text, as the table writers form it
// (DBFIELDS::putNumber: right-aligned, rounded to the field's decimals, a
// minus sign taking one place), has at most the field's width.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/base/cellkey.h"

namespace RESULTFIELDS {

// One numeric column of a result table: its name (upper case, as the table
// holds it), shapelib's type, its width and decimals.
struct Field {
    const char* name;
    DBFFieldType type;
    int width;
    int decimals;
};

// The place of a cell in its grid: column, row and layer, each counted from
// 1, in the widths of a model within 999 columns and rows and 99 layers.
// The cell key of the tables (magnifier x 10^8 + column x 10^5 + row x
// 10^2 + layer) holds what these fields hold.
inline constexpr Field kColumn{"IS", FTInteger, 3, 0};
inline constexpr Field kRow{"JZ", FTInteger, 3, 0};
inline constexpr Field kLayer{"MG", FTInteger, 2, 0};
// The widths of the cell key in every table of the model that the model
// spool read: those of the fields above, each wider only where a grid of
// the model (the global one or a magnifier in use) has more columns, rows
// or layers than it holds, so that the tables of a model within them keep
// their layout byte for byte. The cell index IDX then takes the digits of
// these widths (CELLKEY::cellIndex) in a field as many places wider.
CELLKEY::KeyWidths modelKeyWidths();
// The fields IS, JZ and MG in those widths.
Field column(const CELLKEY::KeyWidths& widths);
Field row(const CELLKEY::KeyWidths& widths);
Field layer(const CELLKEY::KeyWidths& widths);
// A table's cell index field IDX of the given width (that of a model within
// the usual widths), as many places wider as the widths are.
Field cellIndex(int width, const CELLKEY::KeyWidths& widths);
// The build of a cell in the element tables, m.
inline constexpr Field kBottom{"ZU", FTDouble, 7, 2};
inline constexpr Field kThickness{"M1", FTDouble, 6, 2};
inline constexpr Field kTop{"ZO", FTDouble, 7, 2};
inline constexpr Field kGround{"GEL", FTDouble, 7, 2};
// The isotherm class of a cell (element tables) and the class of an
// observation well (hydrograph tables).
inline constexpr Field kIsotherm{"ISOTH", FTInteger, 2, 0};
// The centre of a cell, or of the element of a boundary, well or river, m.
inline constexpr Field kCentreX{"XM", FTDouble, 11, 3};
inline constexpr Field kCentreY{"YM", FTDouble, 11, 3};

// The file name of the hydrograph table of the observation wells after the
// model's prefix.
inline constexpr std::string_view kObservationTable = "mess.dbf";

// The largest and the smallest number the field holds: all its places
// nines, one place taken by the sign of a negative number (0 when a
// negative number has no room).
double largest(const Field& f);
double smallest(const Field& f);
// True when the number fits the field at its decimals, as the table writers
// write it there (the writers take any other finite number too: with fewer
// decimals, or in the field widened for it).
bool holds(const Field& f, double value);
// The number with the field's decimals, as a message shows it.
std::string shown(const Field& f, double value);

}  // namespace RESULTFIELDS

// The name of the element result table of grid k (0 the global grid, else
// a magnifier) for the model prefix and the table name of the global grid
// (base): "res0.dbf" takes the magnifier's character in place of its "0",
// "re00.dbf" its number in two digits in place of "00", "resu.dbf" the
// number in place of its last two characters.
std::string elementTableName(std::string_view prefix, std::string_view base, int32_t k);
// The table name of the global grid of the model that the model spool found:
// "re00.dbf" for a pa00 model, "resu.dbf" for magnifiers named by numbers,
// else "res0.dbf".
std::string_view elementTableBase();
