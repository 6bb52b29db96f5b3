// Hydrograph times: the times at which the run records hydrograph values of
// its boundary objects, appended to those of the run it continues.
#include <algorithm>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/gangdata.h"
#include "foundation/base/caterror.h"
#include "engine/input/continued_hydrographs.h"
#include "foundation/register/model_time.h"
#include "run_control_data.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

void CONGANG(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("congang"); };
    RUNCONTROL.hydrographCursor = 1;
    // A model of no boundary object records hydrographs only where it has
    // observation wells: their hydrographs and statistics take these times.
    if (!GANGDATA::recordsHydrographs()) return;

    // The raster of the hydrograph interval when there is one (the time list
    // made it), else the output times.
    const int32_t interval = MODEL_TIME.hydrographInterval;
    const int32_t source = MEMORYMOD::required(interval >= 1 && interval <= 6 ? ARR::contgang : ARR::contim, status);
    if (source == 0) return fail();
    int32_t length = 0, n = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(source, length, n, d2, d3, d4, status);
    if (status != 0) return fail();
    std::vector<float> times(static_cast<size_t>(std::max(n, 1)));
    MEMRDR(source, times, status);
    if (status != 0) return fail();

    const int32_t m = CONTINUED_HYDROGRAPHS.count;
    int32_t index = 0;
    if (m <= 0) {
        MEMDEF(ARR::geotg, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        if (status == 0) MEMWTR(index, std::span<const float>(times).first(static_cast<size_t>(n)), status);
        if (status != 0) return fail();
        return;
    }
    // A continued run: the earlier times first, then this run's from its
    // second on (its first, the start, is the last of the earlier run).
    std::vector<float> all(static_cast<size_t>(m + std::max(n - 1, 0)));
    MEMRR1(MEMORYMOD::required(ARR::geotg, status), std::span<float>(all).first(static_cast<size_t>(m)), 1, m, status);
    if (status != 0) return fail();
    for (int32_t i = 2; i <= n; ++i) all[static_cast<size_t>(m + i - 2)] = times[static_cast<size_t>(i - 1)];
    MEMDEF(ARR::geotg, MEMORYMOD::kReal, 4, static_cast<int32_t>(all.size()), 0, 0, 0, index, status);
    if (status == 0) MEMWTR(index, all, status);
    if (status != 0) return fail();
}
