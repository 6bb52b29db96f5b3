// Orvantie's point actions 2 to 7: the map of the measured points, and the
// map modes that delete points, draw the boundary polygon and the
// perturbation lines and mark points, with what they store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvantie.h"

namespace TLV {

// How an action ends: back to the menu, the run to be started again (the
// table and the contour files read anew), or the run left (a command of
// the window's menu).
enum class ActionEnd { Menu, Restart, Leave };

// The layer of a point on the point map: "well_invisible" (symbol 50 or the
// name "dummy"), "well_flow" (a name beginning with ">" or "<"),
// "point_inside", "point_boundary", "point_outside" (kind n, r, a), else
// "observation wells"; German "mess_invisible", "mess_fliess",
// "punkt_innen", "punkt_rand", "punkt_aussen", "messstellen".
std::string pointLayer(const MeasuredRun& run, int32_t k);

// The points flagged deleted written into the table: "y" into del, or "d"
// into art without del; rand cleared in every record when clearRand is
// set. A record belongs to the point of the same punkt when the table has
// the field, else to the point of its position. The saved triangulation
// (<geoout>/result/<data set>.trn, else .tri) is deleted after the table
// was written. False after a message (status 1, "orvantiu").
bool storeDeletions(MeasuredRun& run, const std::vector<uint8_t>& deleted, bool clearRand, int32_t& status);
// The marks written into rand (4 characters), rand cleared in every other
// record.
bool storeMarks(MeasuredRun& run, const std::vector<int16_t>& marks, int32_t& status);
// The contour files of the run's lists: <geoout>/isoline/<data set>.con
// (entries of positive count) and .cin (negative count), each polygon
// completed by the points on its sides, coinciding consecutive points
// written once, closed by its first point; a file without entries is
// deleted. The pit contours that follow the others in the list (from
// run.pitPosition on) are left to their own file. The same for the perturbation list into .sto (open lines).
bool storeContours(MeasuredRun& run, int32_t& status);
bool storePerturbations(MeasuredRun& run, int32_t& status);
// The saved triangulation of the run removed, the run's triangles emptied.
bool dropTriangulation(MeasuredRun& run, int32_t& status);

// Action 2 (the map of the points) and actions 3 to 7 (the map modes and
// what they store).
void pointAction(MeasuredRun& run, int32_t code, ActionEnd& end, int32_t& status);

}  // namespace TLV
