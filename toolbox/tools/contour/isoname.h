// The result name stem of a saved result array: a kind letter and the time
// label, or a difference map's stem, with the layer as two digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/util/tlv_timelabels.h"

namespace GEOISOL {

// arrayName: at least 6 characters (c1 c2 c3 ...); difference: blank for an
// ordinary map. The time label L of a saved array is its name from the 3rd
// character on (savedLabel: the whole label, h_202007.01 gives 20200701, so
// that maps of two output times get two names). Blank difference: "x_"
// names give c1 + L; "r1".."r5" give "r".."v" + L, "ho"/"he" c1 c2 + L,
// "a1".."a5" "a".."e" + L, "pav" characters 4 to 6; else the name itself. A
// difference: "d" + characters 4 to 6 of a "pav" name, else "d" + L. Then
// the layer in two digits ("07"; from 100 on as the cell keys write it,
// "A0" to "C7"), or two blanks for layer 0, behind the stem without
// trailing blanks. status always 0.
void ISONAME(std::string_view arrayName, std::string_view difference, int32_t layer, std::string& stem,
             int32_t& status);

// The time label of a saved array's name from its character from (1-based)
// on: the rest of the name without trailing blanks and without the point
// that the short form of the array file's name puts into the label
// (h_202007.01 from 3: 20200701; ve123456.7: 1234567).
std::string savedLabel(std::string_view arrayName, size_t from);

// Whether a saved file's name is that of a run in time units
// (toolbox/util/tlv_timelabels.h: h_31536000, ds-7, not h_202007.01).
using TLV::unitTimeName;

// The name under which the tool box keeps a saved array of the name (its
// kind in two characters, then its time label) in the memory store, whose
// names hold 8 characters: the name itself when it has no more (h_202007,
// h_172800, topology). A longer name, which the store would cut to that
// of another time (h_31536000, s1147260800, the days h_202007.01 and
// h_202007.15, the periods hmax_20200610_20200630 and
// hmax_20200701_20200731), takes the kind and "~" followed by five
// characters that the session gives its label once, the same for every
// kind of that label and for a date with or without its point
// (h_31536000 "h_~00000", r_31536000 "r_~00000", h_31536050 "h_~00001",
// h_202007.01 and h_20200701 alike): no label holds a "~", so that every
// saved time keeps its own name, which no other name equals. A name so
// made gives itself.
std::string storeName(std::string_view name);
// The store name of the array of the kind prefix (two characters) at the
// time of name (a saved array's name or its store name): the prefix and
// the name from its third character on, as above.
std::string storeName(std::string_view prefix, std::string_view name);

}  // namespace GEOISOL
