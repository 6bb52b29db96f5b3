// Settings items and name selection in the tool box.
//
// A settings file (utm.cfg, the settings of the shape export, the grid of
// the contour interpolation, the raster-export extents) holds lines of an
// item name and its value; READCFGITEM reads one item, GEOSELCT lets the
// user pick names by pattern. Both are the engine's routines (geoutil.h,
// geoutil_text.h) with the tool box's ways of asking and telling.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The value of the item (lower case) in the settings file: the first word
// after the first line whose first word is the item (lines cut to 128
// characters, cleaned as GEOLINE cleans them, in lower case and left-
// adjusted). Blank when no line holds the item, and ios 0. Problems are
// shown in an information box titled "Datei " and the file's name: a file
// that cannot be opened (the run time's message; value unchanged, ios its
// error number) or read ("Fehler beim Lesen"; value blank, ios its error
// number), an empty line ("Ungültige Zeile gelesen", and the search goes
// on), an item line without a value (the same, value blank). Nothing goes
// on the traceback: a caller that finds the value blank takes its default.
void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& ios);
// Asks at the console for patterns of 12 characters ("?" any one character,
// a blank included; "*" any rest, also an empty one) until an empty answer,
// confirming each name that matches and is not yet selected with a yes/no
// question (yes the default; after ten refusals in a row the question
// "Continue", and no ends the selection). selected(1..nsel) receives the
// chosen names in the list's order, the rest blank.
void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& nsel);

}  // namespace TLV
