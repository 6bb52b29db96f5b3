// The shore line of one standing water at a water level, built from the
// water's contour table: the table's points triangulated by the measured-
// values tool, the triangulated surface cut at the level and the pieces
// chained into lines (the cut and the chaining shared with the engine's
// lake outlines, pit_outline.h), each line told a lake or an island.
//
// Files of the water <stem> (trailing blanks cut), <geoout> the output
// folder (its case kept):
//   contour table  <geoout>database/<stem>.dbf: fields com (a record whose
//                  com, of any width from 6, begins with "muster" in any
//                  case is a pattern row), punkt (else the records are numbered 1,
//                  2, ... counting every record but pattern rows), x, y, z,
//                  zexp (the height z 10^zexp when not 0), del, or art
//                  without del (first character d, D, f, s, j, J, Y or y:
//                  the record is left out);
//   triangle file  <geoout>result/<stem>.tri: the count in columns 1-10 of
//                  the first line (the further header fields are not read),
//                  then per triangle the corner point numbers in columns
//                  1-30;
//   outer contour  <geoout>isoline/<stem>.con: its vertices matched to the
//                  table's points (ISOHACO); those at or below the level
//                  are raised to level + 0.01 for the cut, so that a basin
//                  open towards the table's edge closes along it;
//   shore line     <geoout>isoline/<stem>.blh, a line graphics file: one
//                  element per chain, longest first; a closed chain (gap
//                  |dx| + |dy| of its ends below the tolerance) an area
//                  with pen -30, first attribute 6 for a lake (fewer dry
//                  table points inside than wet ones) or 0 for an island,
//                  second attribute 0; an open chain a line with pen 1 and
//                  both attributes 1; the first element carries the level
//                  as its value, every other -1e38; the text is the stem.
#pragma once

#include <cstdint>
#include <string_view>

namespace TLV {

// Builds the shore line of the water stem at level. pointCapacity: room
// for the table's points (ORVANTIE 60 beyond it); n: the triangle count the
// caller read, replaced by the file's; listCapacity: entries of the outer-
// contour list (ORVANTIE 10 when full); tol: the end-point tolerance of the
// chains. ok: true when every chain closes within tol, false when one does
// not (the file is written all the same), true too after the information
// that no contour can be constructed (4 pieces or fewer, or no chain of 5
// points; nothing written, status 0). Failures, each with "isohecon" on the
// traceback and nothing written: ORVANTIE 20 for a missing or unreadable
// contour table or triangle file, a field that cannot be decoded, a corner
// number that names no point of the table; 55 for a point number used
// twice; 60 for too many points.
void ISOHECON(std::string_view stem, int32_t pointCapacity, int32_t& n, int32_t listCapacity, float level,
              double tol, bool& ok, int32_t& status);

}  // namespace TLV
