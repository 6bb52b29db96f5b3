/*
 * Sizes grids, reads named real arrays and sorts reader statuses for the input phase. Grid 0 takes
 * its size from the spool, higher numbers from the magnifier records. Failures stay in the
 * caller's status; warnings collect in WALK.
 */
#include "input_walk.h"

#include <algorithm>

#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/subsystem.h"

InputWalk WALK;

void resetInputWalk() {
    WALK = InputWalk{};
}

VELDRA_SUBSYSTEM(input_walk, resetInputWalk)

int64_t gridCells(int32_t k) {
    int32_t m = 0;
    int32_t n = 0;
    int32_t l = 0;
    gridSize(k, m, n, l);
    // The cast comes first so that the product runs in 64 bits: 2000 * 2000 * 1000 would overflow
    // 32.
    return static_cast<int64_t>(std::max(m, 0)) * std::max(n, 0) * std::max(l, 0);
}

void gridSize(int32_t k, int32_t& m, int32_t& n, int32_t& l) {
    if (k == 0) {
        m = MODEL_SPOOL.m;
        n = MODEL_SPOOL.n;
        l = MODEL_SPOOL.l;
        return;
    }
    m = n = l = 0;
    if (k < 1 || k > kMagnifierRecords) return;
    const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
    if (r.lucode == 0) return;
    m = r.nxlu;
    n = r.nylu;
    l = r.nzlu;
}

bool readerFailed(int32_t& status) {
    if (status > 0) return true;
    if (status < 0) WALK.warning = true;
    status = 0;
    return false;
}

std::vector<float> namedReals(std::string_view name, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0) return {};
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status > 0 || length != 4) return {};
    size_t count = static_cast<size_t>(std::max(d[0], 0));
    for (int32_t k = 1; k < 4; ++k) {
        // A later dimension below 1 counts as 1, so 5, 0, 3, 0 gives 15; a first one below 1 gives
        // 0.
        if (d[k] >= 1) count *= static_cast<size_t>(d[k]);
    }
    std::vector<float> values(count, 0.0f);
    MEMRDR(index, values, status);
    if (status > 0) return {};
    return values;
}
