// The channel exchange with a GRIMEX host (the action word "kanal"): the
// engine describes its finite volumes as boxes, publishes the heads in
// GRIMEX_DATA (grimex_data.h), raises the callback and adds the host's
// channel discharges to the flow equations.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/base/runsettings.h"  // CallbackFn

// One channel exchange of a sub-step: z and dz the bottoms and thicknesses
// of the finite volumes, heads their heads, channel ("sovqk") receives the
// discharge of each volume, sovrs is the right-hand side of the flow
// equations (each volume's discharge goes to element g + offset + j, g the
// size of the flow equation system, 1-based), tNow and dt the sub-step's
// time and length, s. The first call of the run builds the corners of the
// volumes (they are never rebuilt). A discharge above 1e10 in magnitude or
// one that is no number is undefined: each is listed on the console, and
// after all of them the run ends ("Error in grimexk: NaN gefunden", status
// positive, "grimexk" on the traceback). A callback that does not serve
// the exchange (non-zero result) leaves the discharges out: status 0.
void GRIMEXK(std::span<const float> z, std::span<const float> dz, std::span<const float> heads,
             std::span<float> channel, std::span<double> sovrs, double tNow, double dt, int32_t offset,
             CallbackFn callback, int32_t& status);
