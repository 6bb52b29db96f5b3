// Packed cell indices, cell names and small text conversions of the tool
// box.
//
// A model cell is named by its refinement (magnifier) number lupe (0 for the
// base grid), column is, row jz and layer mg, packed into one 32-bit integer
// by the engine's packing (geoutil.h) in the layout that TLVDATA.lupewidth
// chooses:
//
//   field          lupewidth 2         other values
//   column is      bits 0-8 (0-511)    bits 0-9 (0-1023)
//   row jz         bits 9-17           bits 10-19
//   layer mg       bits 18-24 (0-127)  bits 20-26 (0-127)
//   lupe           bits 25-31 (0-127)  bits 27-31 (0-31)
//
// The packed sub-cell key holds two 4-bit parts (bits 0-3 and 4-7), the
// number of an entry of a cell list (bits 8-24, or 8-26) and lupe on top.
// Packing cuts every field to its width (lupe loses its higher bits; its
// top bit is the key's sign); unpacking never gives a negative field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// Mode 1 packs lupe, is, jz and mg into key; any other mode unpacks key.
void INDEXPK(int32_t mode, int32_t& key, int32_t& lupe, int32_t& is, int32_t& jz, int32_t& mg);
// Mode 1 packs lupe, the entry number and the two parts into key; any other
// mode unpacks key.
void INDEXPX(int32_t mode, int32_t& key, int32_t& lupe, int32_t& number, int32_t& part1, int32_t& part2);

// The part of a divided cell that a topology row with a negative first
// column describes: its second column holds the divided cell's packed key,
// its third the part's packed position (entry number, part column, part
// row), each a 32-bit integer in the real's slot. The key is noted in the
// table at the entry number (the table grows as needed), largest keeps the
// largest entry number and parts the largest part column or row (a divided
// cell is split into parts x parts).
void noteDividedPart(float column2, float column3, std::vector<int32_t>& table, int32_t& largest, int32_t& parts);

// The compact name of a cell (10 characters): with lupewidth 1 the
// magnifier character of lupe ("0" to "9", "a" to "v"), is in columns 2-4,
// jz in 5-7 and mg in 8-9; with lupewidth 2 lupe as a number in columns 1-2,
// is in 3-5, jz in 6-8, mg in 9-10. A refinement number above the model's
// magnifiers shows as "x" (" x"), a layer 0 as blanks; column, row and
// layer are written as the cell keys write them (foundation/base/cellkey.h:
// column 1000 "A00", layer 100 "A0"). Any other lupewidth gives a blank
// name.
std::string GEOVFNAME(int32_t index);
// The labelled name of a cell (18 characters): "LU ", lupe (its magnifier
// character, or with lupewidth 2 its number), " IS ", is, " MG ", mg, the
// numbers without blanks ("LU 3 IS 45 MG 2"); the name ends before the
// first of these items that does not fit whole into 18 characters. Blank for
// a refinement number above the model's magnifiers.
std::string GEOFVNAME_C(int32_t index);
// The magnifier number of a code as the model's tables write it: with
// lupewidth 2 a decimal number of two characters (blank, "0" and two blanks
// 0; "5 " counts its blank as a digit -1, giving 49), otherwise one
// character of "123456789abcdefghijklmnopqrstuv" (a blank, "0" and every
// other character 0).
int32_t GEOLUPE(std::string_view code);

// Cleans a line read from a file: the first CR and the first Ctrl-Z in line
// become blanks; out receives the line up to its last non-blank character
// with every tab expanded to the column after the next multiple of 8, blank
// padded (cut to out's length; an empty out takes the longer of the line's
// and the expanded line's length).
void GEOLINE(std::string& line, std::string& out);

namespace GEOUTILS {
// True when the texts are equal without regard to the case of the letters
// A-Z, the shorter padded with blanks; other letters compare as they are.
bool GEOEQUAL(std::string_view a, std::string_view b);
}  // namespace GEOUTILS

}  // namespace TLV
