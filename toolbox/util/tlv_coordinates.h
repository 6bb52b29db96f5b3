// The coordinates that the tool box's readers take from outside files
// (shapefiles, DXF and DGN drawings, world files, control points, point
// lists, progress tables): finite and within the range of grid and map
// coordinates that the engine's input takes too (value_ranges.h). A value
// beyond it (1e308, an infinity, no number at all) would give frames,
// scales and transformed points that no tool can draw or write back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/base/value_ranges.h"

namespace TLV {

inline bool coordinateUsable(double value) {
    return COORDINATEINRANGE(value);
}

// A value as a real of a message shows it: no number stays one, a value
// beyond the 4-byte reals is held at +-3.4e38, their largest round value
// (a range that ends there is shown as it is).
float shownValue(double value);
// A value as the 13 columns of a message's number show it, whatever its
// size: " 1.00000E+308", " Infinity", "-Infinity", " NaN" (a blank in the
// place of a sign it has not, as the catalog's reals).
std::string shownNumber(double value);

// TLVTOOLS 610: the record of the file (0: its header) holds the
// coordinate, which is no number or lies outside the range; status
// positive.
void coordinateRefused(int64_t record, double value, std::string_view file, int32_t& status);
// TLVTOOLS 660: the field of the record holds a value that is no number or
// lies outside the range; status positive. The value as shownNumber gives
// it, or as the field's text that decodes to no number ("nan", "abc").
void valueRefused(int64_t record, std::string_view field, double value, ValueRange range, std::string_view file,
                  int32_t& status);
void valueRefused(int64_t record, std::string_view field, std::string_view shown, ValueRange range,
                  std::string_view file, int32_t& status);

}  // namespace TLV
