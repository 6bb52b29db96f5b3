// The places of a cell in a key: the one routine by which both programs
// write the column, row and layer of a cell into the fixed places of a key
// or a name (boundary names, masks, well and group keys, the cell keys of
// the tool box, the names of finite volumes), and read them back.
//
// A number of the field's places is written right-aligned in decimal, as
// the edit Iw writes it: a key of a model within 999 columns and rows and
// 99 layers keeps the text it always had. A number of one digit more than
// the places hold takes a letter for its leading two digits, "A" for 10,
// "B" for 11 and on to "Z" for 35, followed by its other digits: in three
// places column 1000 is "A00", 1023 "A23"; in two places layer 100 is
// "A0", 127 "C7". A decimal field never holds a letter, so such a key
// equals no other key, and each field keeps its places, so that the key of
// every cell the engine takes (1,023 columns and rows, 127 layers) is its
// own. Only a number that even the letter form cannot hold (in three
// places from 3600 on, in two from 360 on, and a negative number too wide
// for its places), which is the place of no cell, fills its places with
// asterisks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace CELLKEY {

// The places of the column, the row and the layer in a key.
inline constexpr int kColumnPlaces = 3;
inline constexpr int kRowPlaces = 3;
inline constexpr int kLayerPlaces = 2;

// The number in width places (1 to 18), as above; blanks for a 0 when
// blankZero is set.
std::string field(int64_t value, int width, bool blankZero = false);
// The same written into text from position pos (0-based); nothing when the
// places run past the end of text.
void put(std::string& text, size_t pos, int64_t value, int width, bool blankZero = false);
// The number as field() writes it, its leading blanks as zeros when it is
// not negative: the layer of a contour map's name in two places (m01, m99,
// mA0 for layer 100, mC7 for 127).
std::string zeroFilled(int64_t value, int width);
// Column, row and layer in the 3, 3 and 2 places of a key (8 characters).
std::string cell(int64_t column, int64_t row, int64_t layer, bool blankZero = false);

// Reads a field back: a decimal number as the integer format reads it
// (readIntegerField: blanks ignored, a sign) or the letter form, blank
// places as 0. False (value 0) for anything else: asterisks, a letter
// that does not stand in the first place before digits only.
bool read(std::string_view places, int32_t& value);
// Column, row and layer from the 8 places of a key; false when one of them
// is not read (the values then are 0).
bool readCell(std::string_view places, int32_t& column, int32_t& row, int32_t& layer);

// The widths of the cell key of a model's tables, whose fields hold the
// numbers in decimal (the table's header carries each field's width): the
// column, the row and the layer (IS, JZ and MG) in 3, 3 and 2 places, each
// wider only where a grid of the model has more of them than these hold.
struct KeyWidths {
    int column = kColumnPlaces, row = kRowPlaces, layer = kLayerPlaces;
    // The places beyond the 3, 3 and 2: the widening of the cell index.
    int extra() const { return column - kColumnPlaces + row - kRowPlaces + layer - kLayerPlaces; }
    bool operator==(const KeyWidths&) const = default;
};
// The widths that hold grids of up to so many columns, rows and layers.
KeyWidths keyWidths(int64_t columns, int64_t rows, int64_t layers);
// The cell index of the tables (IDX): the magnifier, then the column, the
// row and the layer in the digits of their widths; in the widths 3, 3 and 2
// magnifier x 10^8 + column x 10^5 + row x 10^2 + layer.
double cellIndex(const KeyWidths& widths, int64_t magnifier, int64_t column, int64_t row, int64_t layer);
}  // namespace CELLKEY
