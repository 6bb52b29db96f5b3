// The result name stem of a saved result array: a kind letter and the time
// label, or a difference map's stem, with the layer as two digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace GEOISOL {

// arrayName: at least 6 characters (c1 c2 c3 ...); difference: blank for an
// ordinary map. Blank difference: "x_" names give c1 + characters 3 to 6;
// "r1".."r5" give "r".."v" + 3 to 6, "ho"/"he" characters 1 to 6, "a1".."a5"
// "a".."e" + 3 to 6, "pav" characters 4 to 6; else the name itself. A
// difference: "d" + characters 4 to 6 of a "pav" name, else "d" + 3 to 6.
// Then the layer in two digits ("07"), or two blanks for layer 0, behind
// the stem without trailing blanks. status always 0.
void ISONAME(std::string_view arrayName, std::string_view difference, int32_t layer, std::string& stem,
             int32_t& status);

}  // namespace GEOISOL
