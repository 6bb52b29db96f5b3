// The element topology table and the extreme-geometry tables.
#include "output_topology.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/parallel.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/register/subdivided_cells.h"

namespace {

constexpr size_t kColumns = 14;
constexpr float kDry = 0.011f;

// Calls row(i) for the elements i = 0 .. n - 1 in ranges on the cores: each
// element fills its own row.
template <class Row>
void eachElement(size_t n, Row row) {
    PARALLEL::forRangesOrHere(n, SUBBLDWORK::kVolumesPerPart, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) row(i);
    });
}

// The columns that both routines take from the current state: the cell
// (1 to 4), the centre (5, 6) and the widths (8, 9).
void geometryColumns(std::span<float> table, std::span<const int32_t> divizu, size_t n) {
    const DivierData& d = DIVIERDATA;
    auto at = [](const auto& v, size_t i) { return i < v.size() ? static_cast<float>(v[i]) : 0.0f; };
    eachElement(n, [&](size_t i) {
        float* row = &table[kColumns * i];
        int32_t key = divizu[i];
        int32_t L = 0, is = 0, jz = 0, mg = 0;
        INDEXPK(2, key, L, is, jz, mg);
        if (L > MAGNIFIERS.count) {
            int32_t top = 0, sub = 0, first = 0, second = 0;
            INDEXPX(2, key, top, sub, first, second);
            int32_t parent = sub >= 1 && static_cast<size_t>(sub) < SUBDIVIDED_CELLS.size()
                                 ? SUBDIVIDED_CELLS[static_cast<size_t>(sub)]
                                 : 0;
            int32_t pL = 0, pis = 0, pjz = 0, pmg = 0;
            INDEXPK(2, parent, pL, pis, pjz, pmg);
            row[0] = -1.0f;
            row[1] = std::bit_cast<float>(parent);
            row[2] = std::bit_cast<float>(divizu[i]);
            row[3] = static_cast<float>(pmg);
        } else {
            row[0] = static_cast<float>(L);
            row[1] = static_cast<float>(is);
            row[2] = static_cast<float>(jz);
            row[3] = static_cast<float>(mg);
        }
        row[4] = at(d.xfv, i);
        row[5] = at(d.yfv, i);
        row[7] = at(d.dxfv, i);
        row[8] = at(d.dyfv, i);
    });
}

// The conductivity (11) and the isotm class (12).
bool parameterColumns(std::span<float> table, std::span<float> buffer, size_t n, int32_t& status) {
    if (!SUBBLDWORK::readReals(MEMNR(ARR::sovkf) != 0 ? ARR::sovkf : ARR::pavkf, buffer, status)) return false;
    eachElement(n, [&](size_t i) { table[kColumns * i + 10] = buffer[i]; });
    if (MEMNR(ARR::pavisotm) != 0) {
        const std::span<int32_t> classes = AREA::viewAs<int32_t>(buffer);
        MEMRDI(MEMORYMOD::required(ARR::pavisotm, status), classes, status);
        if (status != 0) return false;
        eachElement(n, [&](size_t i) { table[kColumns * i + 11] = static_cast<float>(classes[i]); });
    } else {
        eachElement(n, [&](size_t i) { table[kColumns * i + 11] = 0.0f; });
    }
    return true;
}

// The number of elements, when the table and the buffer hold them.
size_t elements(std::span<float> table, std::span<const int32_t> divizu, std::span<float> buffer) {
    return std::min({divizu.size(), table.size() / kColumns, buffer.size()});
}

}  // namespace

void OUTTOPO(std::span<float> table, std::span<const int32_t> divizu, std::span<float> buffer, int32_t& status) {
    status = 0;
    const size_t n = elements(table, divizu, buffer);
    auto fill = [&](std::string_view name, size_t column) {
        if (!SUBBLDWORK::readReals(name, buffer, status)) return false;
        eachElement(n, [&](size_t i) { table[kColumns * i + column] = buffer[i]; });
        return true;
    };
    geometryColumns(table, divizu, n);
    if (!fill(ARR::divz, 6) || !fill(ARR::divdz, 9) || !parameterColumns(table, buffer, n, status) ||
        !fill(ARR::divzmn, 12) || !fill(ARR::pavgela, 13))
        CATERR("outtopo");
}

void OUTTOPO_HEXTR(std::span<float> table, std::span<const int32_t> divizu, std::span<float> buffer, bool minimum,
                   int32_t& status) {
    status = 0;
    const size_t n = elements(table, divizu, buffer);
    auto fold = [&](std::string_view name, size_t column) {
        if (!SUBBLDWORK::readReals(name, buffer, status)) return false;
        eachElement(n, [&](size_t i) {
            float& c = table[kColumns * i + column];
            c = minimum ? std::min(buffer[i], c) : std::max(buffer[i], c);
        });
        return true;
    };
    // The thickness: in minimum mode the lowest water-bearing thickness.
    auto foldThickness = [&]() {
        if (!SUBBLDWORK::readReals(ARR::divdz, buffer, status)) return false;
        eachElement(n, [&](size_t i) {
            float& c = table[kColumns * i + 9];
            const float v = buffer[i];
            if (!minimum) {
                c = std::max(v, c);
            } else if (v > kDry && v < 1.0e37f) {
                c = c > kDry ? std::min(v, c) : v;
            } else {
                c = kDry;
            }
        });
        return true;
    };
    geometryColumns(table, divizu, n);
    if (!fold(ARR::divz, 6) || !foldThickness() || !parameterColumns(table, buffer, n, status) ||
        !fold(ARR::divzmn, 12) || !fold(ARR::pavgela, 13))
        CATERR("outtopo");
}

void updateExtremeGeometry(std::string_view records, bool first, int32_t& status) {
    status = 0;
    MEMORYMOD::Binding bind(status);
    auto table = bind.view<float>(records);
    auto divizu = bind.view<const int32_t>(ARR::divizu);
    if (!SUBBLDWORK::holdsVolumeCounts(bind)) return CATERR("outtopo");
    std::vector<float> buffer(divizu.size());
    OUTTOPO_HEXTR(table, divizu, buffer, first, status);
}
