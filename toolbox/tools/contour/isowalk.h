// The path lines of a contour map (the hook isowalk): the tracked
// particles of the saved run ("walpoint": per particle and step the
// position code 100 x refinement + layer, x, y and the elevation; "waltim":
// per step the model time and the marker time, seconds) as polylines cut at
// their marker times and where they leave the map's layers, a start symbol
// labelled with the particle number and a symbol at every marker time
// labelled with the travel time from the particle's own start or the date,
// into the particle layer "iso.wlk" of the temporary folder. The drawing is
// the one both programs share (particle_paths.h).
#pragma once

#include <cstdint>
#include <span>

#include "isogrid.h"

namespace GEOISOL {

// The arguments of ISOWALK.
struct IsowalkArguments {
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // walpoint (nv x np x nsteps values, nv fastest) and waltim (nsteps x
    // 2, the model times first), as read from the work area.
    std::span<const double> walpoint;
    std::span<const float> waltim;
    int32_t nv = 0, np = 0, nsteps = 0;
    // 0: no path lines; 9 with no label switch: path lines alone.
    int32_t pathColour = 0;
    bool withTime = false;  // markers labelled with the travel time
    bool withDate = false;  // ... with the date (wins over the time)
    // The run counts time in calendar dates, its model time 0 lying at
    // reference (seconds on the day count of GEODAD): column 5 of walpoint
    // holds the day of each particle's start (walk_layout.h), and the
    // date labels are the marks' dates.
    bool calendar = false;
    double reference = 0.0;
};

// The point spacing is 0.5 map units, 0.1 for a map extent ("limits") of at
// most 400 units both ways, without "limits" or with the map in
// centimetres (whose coordinates are scaled by 100). Buffers shorter than
// the counts say (no step times saved) draw nothing. Status 0, else
// positive after the work area's or the writer's message with "isowalk" on
// the traceback.
void ISOWALK(const IsowalkArguments& arguments, int32_t& status);

}  // namespace GEOISOL
