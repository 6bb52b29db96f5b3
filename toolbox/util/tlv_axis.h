// Axis scaling of the tool box: round limits and tick steps for every
// diagram.
//
// The engine's axes serve (geoutil.h); the tool box differs in that an
// upper limit less than 1e-7 (double precision: 1e-9) above a multiple of the
// step stays at that multiple, and in its calendar axes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/utilities/geoutil.h"

namespace TLV {

// The round step for a range: 1, 2 or 5 times a power of ten, near a tenth
// of the range, at least 0.00001.
using ::GEOSTEPSZ;

// Widens [vmin, vmax] (given in either order; vmin receives the lower
// limit) to multiples of the round step of its range; step is the round
// step, or half of it when the axis has 5 intervals or fewer. A range of
// zero width gives an axis around its value at most 0.00001 wide, with the
// step 0.000005. A range of tiny values (none as large as 0.00001, as a
// series of flows of 3e-10 m3/s) takes the round steps of its own values,
// as if written in a power of ten that brings them to 1 to 10 (2.4e-10 to
// 3.6e-10: the step 1e-11, the limits 2.4e-10 and 3.6e-10), so that its
// curve is not drawn on an axis from 0 to 0.00001; GEOSCAD scales each of
// its axes so.
void GEOSCA(float& vmin, float& vmax, float& step);
void GEOSCA8(double& vmin, double& vmax, double& step);
// Two axes of one diagram (a left and a right one) scaled as GEOSCA so that
// their ticks coincide: an axis with at least twice the intervals of the
// other takes a double step (its top moved to a whole number of them), then
// the axis with fewer intervals is widened, a step at a time, alternately at
// the top and at the bottom, until both have as many.
void GEOSCAD(float min1, float max1, float min2, float max2, float& lo1, float& hi1, float& lo2, float& hi2,
             float& step1, float& step2);
// Calendar limits of a time axis from date1 to date2 (dd.mm.yyyy): up to 31
// days the dates themselves (the next day as end when they are equal), up
// to 186 days whole months, up to 732 days quarters, up to 1830 days half
// years, longer the dates themselves; a start on a quarter or half-year
// boundary begins that period. span is end - start in seconds.
void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span);
// The calendar limits (GEOSCAK) of the times t0 .. t1, in seconds after the
// origin (absolute seconds), as the time graph window takes them.
void calendarTimeLimits(double origin, float& t0, float& t1);
// The scale becomes the first of the standard map scales 50, 100, 250, 500,
// 1000, 2000, 5000, 10000, 25000, 50000, 100000 and 200000 that is not
// smaller than it, 500000 above them; also returned.
int32_t GEOSCALI(int32_t& scale);

}  // namespace TLV
