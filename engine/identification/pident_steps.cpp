// The initial steps of the parameters at the start of an iteration.
#include <algorithm>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/store/memory.h"
#include "pident.h"
#include "pident_data.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/input/zones.h"

using namespace SUBBLDWORK;

// Builds a square matrix in which element (p, p) holds the first step of parameter p and all other
// elements stay 0. Without parameters np is 1, so the array still exists and holds a single 0.
void PIDINIT(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidinit"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const int32_t np = std::max(c.np, 1);
    int32_t index = 0;
    MEMDEF(ARR::piddf, MEMORYMOD::kReal, 4, np, np, 0, 0, index, status);
    if (status != 0) return fail();
    std::fill(ZONES.values.begin(), ZONES.values.end(), 0.0f);

    std::vector<float> steps(static_cast<size_t>(np) * static_cast<size_t>(np), 0.0f);
    std::vector<float> fakto;
    if (!allocate(fakto, static_cast<size_t>(std::max<int64_t>(elementCount(ARR::geofakto), 1)), 0.0f,
                  "the zone factors", status))
        return fail();
    MEMRDR(MEMNR(ARR::geofakto), fakto, status);
    if (status != 0) return fail();
    // The loop below indexes without a check of its own, so the size is tested first: 27 values
    // per zone, nine kinds times three planes (factor, lower bound, upper bound).
    if (fakto.size() < static_cast<size_t>(std::max(c.nz, 1)) * 27) {
        PIDENTDATA::wrongShape(status);
        return fail();
    }
    // A parameter moves by 5 % of its factor towards the farther bound,
    // and by less when that bound is nearer; midway it moves down.
    for (int32_t p = 1; p <= c.np; ++p) {
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        const float f = fakto[PIDENTDATA::factorAt(c.nz, z, k, 1)];
        const float lo = fakto[PIDENTDATA::factorAt(c.nz, z, k, 2)];
        const float hi = fakto[PIDENTDATA::factorAt(c.nz, z, k, 3)];
        const float up = hi - f, down = f - lo;
        // Factor 1 with bounds 0.5 and 3 gives min(0.05, 2) = 0.05; with bounds 0.98 and 1.01 it
        // gives max(-0.05, -0.02) = -0.02. Bounds equal to the factor give a step of 0.
        const float step = up > down ? std::min(0.05f * f, up) : std::max(-0.05f * f, -down);
        steps[static_cast<size_t>(p - 1) * static_cast<size_t>(np) + static_cast<size_t>(p - 1)] = step;
    }
    MEMWTR(index, steps, status);
    if (status != 0) return fail();
}
