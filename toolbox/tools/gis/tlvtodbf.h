// The tool Tlvtodbf: the vertices of a line graphics file within a window
// the user chooses become the records of a points table of the
// measured-values tool, named after the source ("map.lin" gives
// "map.dbf" beside it). Every vertex of a line or area element and every
// point of a point element is one record with the element's value (Z and
// ZEXP), text, symbol and colour; a point element also passes its label
// lines (ASCI1 to ASCI10). X and Y are 13 characters wide with 3 decimals,
// so that eight-digit eastings with a zone prefix keep their full value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace GIS {

// The header of the points table: 705 bytes and the end mark.
std::vector<unsigned char> pointsTableImage();
// Z and ZEXP of a value: 10 characters.
std::string valueFields(float value);

// source: blank (the user picks it) or the line graphics file. x, y: the
// points of one element. Status 0 also after a cancel; positive after a
// message ("tlvtodbf" on the traceback).
void TLVTODBF(std::string& source, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
