// The fault factor table that the tool box draws as fault lines.
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/store/memory.h"
#include "output.h"
#include "output_internal.h"
#include "foundation/base/storage.h"

namespace {

// The last factor other than 1.0 of count factors from position first
// (1-based) on, 1.0 when there is none; any tells whether one was found.
// Positions outside the factors are not read.
float lastFault(std::span<const float> pavsto, int64_t first, int32_t count, bool& any) {
    float factor = 1.0f;
    for (int64_t p = first; p < first + count; ++p) {
        if (p < 1 || static_cast<size_t>(p) > pavsto.size()) continue;
        const float v = pavsto[static_cast<size_t>(p - 1)];
        // An unordered value (NaN) counts as other than 1.0 as well.
        if (!(v == 1.0f)) {
            factor = v;
            any = true;
        }
    }
    return factor;
}

}  // namespace

void OUTSTOXY(std::span<const float> pavsto, std::span<const int32_t> divindst, std::span<const int32_t> pavindst,
              std::string_view file, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("outstoxy"); };
    const size_t n = std::min(pavindst.size(), divindst.size() / 8);
    // 1. The work list: rows of the element's bits, x and y factor.
    std::vector<float> rows;
    if (!storageGranted("outstoxy", status, [&] { rows.reserve(3 * n); })) return;
    // 2. The elements that border a fault towards +x or +y.
    for (size_t i = 0; i < n; ++i) {
        const int64_t p = pavindst[i];
        const int32_t nx = std::max(divindst[8 * i + 1], 0), ny = std::max(divindst[8 * i + 2], 0);
        bool any = false;
        const float x = lastFault(pavsto, p, nx, any);
        const float y = lastFault(pavsto, p + nx, ny, any);
        if (!any) continue;
        rows.push_back(std::bit_cast<float>(static_cast<int32_t>(i + 1)));
        rows.push_back(x);
        rows.push_back(y);
    }
    // 3. No fault: no file.
    const int32_t count = static_cast<int32_t>(rows.size() / 3);
    if (count == 0) return;
    // 4. "perturb" (count, 3), column after column.
    std::vector<float> columns(rows.size());
    for (int32_t j = 0; j < count; ++j)
        for (int32_t c = 0; c < 3; ++c)
            columns[static_cast<size_t>(j + count * c)] = rows[static_cast<size_t>(3 * j + c)];
    int32_t index = 0;
    MEMDEF(ARR::perturb, MEMORYMOD::kReal, 4, count, 3, 0, 0, index, status);
    if (status != 0) return fail();
    MEMWTR(index, columns, status);
    // 5. - 7. The file, its message, and the array gone again.
    if (status == 0) MEMOUT(ARR::perturb, file, status);
    if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, file, status);
    int32_t deleted = 0;
    MEMDEL(MEMORYMOD::required(ARR::perturb, deleted), deleted);
    if (status == 0) status = deleted;
    if (status != 0) fail();
}
