// The older error listings of the observation wells, written at the end of
// a normal run when the control data set asks for them ("#oldsta") in
// place of the observation statistics (statistics.h). For the whole span
// of the run and every statistics period:
//   GEOERROR  rewrites the span's listing "error.txt" (or
//             "error_<from>_<to>.txt") with the head deviations per model
//             layer and in total (standard deviation of the differences)
//             and the discharge deviations of all wells, and reports the
//             protection targets on the console and in the protocol;
//   GEOERR    appends the rows of every well (mean measured and computed
//             head, standard deviation, share of the sum of squares), the
//             discharge gauges and the partial densities of every
//             component, and writes the point table "error.dbf" with the
//             deviation classes of "error.cfg".
// The standard deviation of n differences divides their sum of squares
// by n - 1 from 10 differences on and by n below.
#pragma once

#include <cstdint>
#include <span>

namespace GEOERRMOD {

// What GEOERROR takes over from the header of the saved hydrographs: the
// number of hydrograph output times and of observation wells.
struct State {
    int32_t nh = 0;
    int32_t ng = 0;
};
extern State STATE;
void reset();

// The largest number of hydrograph output times for which GEOERR runs.
inline constexpr int32_t kTimeLimit = 30000;

}  // namespace GEOERRMOD

// times: the n hydrograph output times ("geotg"). Nothing is written when
// the saved hydrographs hold more than 30000 output times.
void GEOERROR(std::span<const float> times, int32_t n, int32_t& status);
// periodsOnly: the whole span is left out.
void GEOERR(std::span<const float> times, int32_t n, bool periodsOnly, int32_t& status);
