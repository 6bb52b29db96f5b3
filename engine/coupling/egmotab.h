// The coupling table through which ArcEGMO learns the engine's model, and
// the area test that decides which model cells take part in the coupling.
//
// EGMOTAB writes, once at the end of the model build, in the folder "input"
// of the output folder ("geoout", lower-cased), PREFegmo.dbf (PREF: the
// first four characters of the project code without trailing blanks): one
// record per finite volume whose ground level is defined, with its cell,
// centre, ground level, initial head, grid type and coupled river elements
// or water, and beside it PREFegmo.shp/.shx with one square polygon per
// record (SHAPEFILE::ARCWRIT). It then matches the model's rivers with
// ArcEGMO's river segment table PREFfgw.dbf of the same folder and writes
// the river-network ids (FGWID) into the table.
//
// Grid types: 0 outside the coupling area or below the coupled layers, 1
// area only, 2 and 5 river (by the fourth integer of the river element's
// boundary record: 0 gives 2), 3 water.
#pragma once

#include <cstdint>
#include <span>

// Whether the cell of centre (x, y) and extents (dx, dy) lies in the
// coupling polygon arcegmo.bln of the folder "input" of the output folder:
// 1 yes, 0 no, -1 the polygon file is not readable (the first call reads
// it, once per run; the caller reports INPUT 20 and stops). The cell's
// rectangle must lie within the polygon's box; then its centre, or one of
// four points at 0.49 of the extents from the centre, must lie in the
// polygon (its boundary included).
int32_t EGMOINNEN(double x, double y, float dx, float dy);

// Whether (px, py) lies in the polygon xs(1..n), ys(1..n) or on its
// boundary: a horizontal ray in both directions, the crossings counted on
// each side (both odd: inside); a ray through a vertex is moved off it by
// 1e-20 of the polygon's height about the point. A closing vertex equal to
// the first one is the same polygon as the open one.
bool INPOLYP(double px, double py, std::span<const double> xs, std::span<const double> ys, int32_t n);

// Writes the coupling table, its polygon shapefile and the FGW ids (see
// above). The arrays are bound from the work area (divizu, divindst,
// divindex, pavgelo, pavha, and rgvrkl, georbn, georbg, geoflu, bgvnrb when
// the model has boundary conditions). Sets the ArcEGMO table flag
// (AE_DATA.tableCompleted) when the FGW ids were filled. status positive
// after a message with "egmotab" on the traceback.
void EGMOTAB(int32_t& status);
