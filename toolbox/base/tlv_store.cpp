/*
 * Adapts the foundation's store to the tool box: it selects the tool box's sizes for the work
 * area, array slots and memory store, and wraps record reading and array lookup.
 */
#include "tlv_store.h"

#include <algorithm>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/store/memalloc.h"
#include "foundation/store/memory.h"
#include "foundation/base/storage.h"
#include "tlv_text.h"

namespace TLV {

void useToolboxStore() {
    AREA::configure(AREA::kToolboxProfile);
    MEMALLOCMOD::configure(MEMALLOCMOD::kToolboxProfile);
    MEMORYMOD::configure(MEMORYMOD::kToolboxCapacities);
}

void AREAOD_FREE(int32_t& status) {
    AREAREL(status);
}

void MEMRECR48(std::string_view file, std::span<double> values, int32_t n, int32_t record, int32_t& status) {
    // The single-precision values are read as the engine reads them and then
    // widened; a values array shorter than n makes the read fail.
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), values.size());
    std::vector<float> reals = withStorage([&] { return std::vector<float>(count); });
    MEMRECRD(file, reals, n, record, status);
    if (status != 0) {
        CATERR("memrecr48");
        return;
    }
    MOVATB4T8(reals, values, n);
    status = 0;
}

bool arrayExtents(std::string_view name, int32_t& d1, int32_t& d2, int32_t& status) {
    int32_t length = 0, d3 = 0, d4 = 0;
    d1 = d2 = 0;
    const int32_t index = MEMNR(name);
    // An unknown name leaves status as the caller set it; a negative status from MEMDIM still
    // counts as success.
    if (index == 0) return false;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    return status <= 0;
}

}  // namespace TLV
