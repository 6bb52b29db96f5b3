// The shoreline of a residual pit lake at a water level, rebuilt from the
// lake's surveyed bed (the construction shared with the engine,
// pit_outline.h), as the contour map tool keeps its lake outline files.
//
// Files of lake <name> (its name without trailing blanks), <geoout> being
// the output folder as the project's filname gives it (its case kept) and
// <alternative> the folder of ISOFALTER:
//   measured points  <geoout>/database/<name>.dbf, else
//                    <alternative>database/<name>.dbf; the folder where it
//                    was found is the root of the two files below;
//   triangulation    <root>result/<name>.tr<variant>;
//   pit contour      <root>isoline/<name>.bln for the variant "i", else the
//                    variant's own file <root>isoline/<name>.bl<variant>
//                    (read in place; the standard contour stays);
//   lake outline     <geoout>/isoline/<name>.blh, written under a
//                    temporary name and put in place when complete, so that
//                    an old outline stays until its replacement is whole.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace GEOISOL {

// Builds the outline of lake name for the level. capacity: the largest
// number of kept bed points (GEOISOL 60 beyond it); triangles: the count of
// the triangulation's first line; listCapacity: entries of the barrier
// list; tol: the end-matching distance (|dx| + |dy|). closed false when a
// joined line does not close within tol (it is left out of the file); true
// also when no outline can be built (the "impossible" box, no file
// written, status 0). Errors, each with its GEOISOL message and "isorecon"
// on the traceback: a missing or unreadable point table, triangulation or
// contour file (20), too many points (60), a triangulation that does not
// match the table, a corner number the table does not hold (150), a full
// barrier list (10).
void ISORECON(std::string_view name, char variant, int32_t capacity, int32_t triangles, int32_t listCapacity,
              float level, double tol, bool& closed, int32_t& status);

// The barrier list of a pit contour file: for each of its lines and areas
// of more than 2 points (a last point equal to the first counted once) a
// group of the count and the positions (1-based) of the bed points nearest
// to its vertices, each once; a 0 closes the list. A missing file gives an
// empty list. GEOISOL 10 (the value 5) when the list is full, GEOISOL 20
// when the file cannot be asked for ("isoraco").
void ISORACO(std::string_view file, std::span<const double> px, std::span<const double> py, std::span<int32_t> list,
             int32_t& status);

}  // namespace GEOISOL
