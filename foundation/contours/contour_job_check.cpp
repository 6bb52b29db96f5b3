/*
 * Tests a job row field by field and stops at the first one out of range. Every test goes through
 * within, which fills the fault only on failure, so an accepted row leaves the caller's fault
 * unchanged.
 */
#include "contour_job_check.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace CONTOURJOB {

namespace {

bool within(const char* field, double value, ValueRange range, Fault& fault) {
    if (INRANGE(value, range)) return true;
    fault = Fault{field, value, range};
    return false;
}

}  // namespace

bool rowInRange(const Row& row, int32_t layers, Fault& fault) {
    const double most = layers > 0 ? layers : 999.0;
    if (!within("mgwl", row.layer, {0.0, most}, fault)) return false;
    if (!within("isothema", row.theme, {row.layer == 0 ? 1.0 : 0.0, 1.0e6}, fault)) return false;
    for (const auto& [field, value] :
         {std::pair{"xmin", row.xMin}, {"xmax", row.xMax}, {"ymin", row.yMin}, {"ymax", row.yMax}})
        if (!within(field, value, kCoordinateRange, fault)) return false;
    // With xMin 5 the maximum must be at least 6; the fault then names xmax, with a range derived
    // from the minimum.
    if (row.xMin != 0.0 && row.xMax != 0.0 && !within("xmax", row.xMax, {row.xMin + kLeastWindow, 1.0e9}, fault))
        return false;
    if (row.yMin != 0.0 && row.yMax != 0.0 && !within("ymax", row.yMax, {row.yMin + kLeastWindow, 1.0e9}, fault))
        return false;
    for (const auto& [field, value] : {std::pair{"hmin", row.lowest}, {"hmax", row.highest}})
        if (!within(field, value, kFlowRange, fault)) return false;
    if (row.lowest != 0.0 && row.highest != 0.0 &&
        !within("hmax", row.highest, {row.lowest, kFlowRange.high}, fault))
        return false;
    // Levels from 10 to 60 need a step of at least 50 / 10000 = 0.005. Without a rising pair the
    // bound falls to 1e-9, which still rules out negative steps.
    const double fewest = row.highest > row.lowest ? (row.highest - row.lowest) / kMostLevels : 0.0;
    if (row.step != 0.0 && !within("dh", row.step, {std::max(fewest, 1.0e-9), kFlowRange.high}, fault))
        return false;
    return true;
}

}  // namespace CONTOURJOB
