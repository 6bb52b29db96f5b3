// Fault factors between finite volumes: one factor per forward coupling
// entry (x+, y+ and z+ neighbours), by which the flow equations multiply the
// conductance. Horizontal entries start at 1, vertical ones at the vertical
// anisotropy factor; the faults given per grid cell replace them.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "engine/input/input_walk.h"
#include "foundation/register/no_value.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/register/subdivided_cells.h"

using namespace SUBBLDWORK;

namespace {

// Positions (0-based) of the factors of one direction (0 x, 1 y, 2 z) of a
// volume (0-based).
struct Positions {
    size_t first = 0, count = 0;
};
Positions positions(std::span<const int32_t> divindst, std::span<const int32_t> pavindst, size_t v,
                    int32_t d) {
    const int32_t* rec = &divindst[v * 8];
    size_t first = static_cast<size_t>(std::max(pavindst[v], 1) - 1);
    for (int32_t k = 0; k < d; ++k) first += static_cast<size_t>(std::max(rec[1 + k], 0));
    return {first, static_cast<size_t>(std::max(rec[1 + d], 0))};
}

class Factors {
  public:
    Factors(std::span<float> factors, std::span<const int32_t> divindst, std::span<const int32_t> pavindst)
        : factors_(factors), divindst_(divindst), pavindst_(pavindst) {
        const int32_t R = RUN.control.magnifierKind;
        for (size_t e = 0; e < DIVIERDATA.centreVolumes.size(); ++e)
            centres_.emplace(DIVIERDATA.centreVolumes[e], static_cast<int32_t>(e + 1));
        R_ = std::max(R, 1);
    }
    // Stores the value in every position of a direction of a volume.
    void store(size_t v, int32_t d, float value) {
        const Positions p = positions(divindst_, pavindst_, v, d);
        for (size_t k = p.first; k < p.first + p.count && k < factors_.size(); ++k) factors_[k] = value;
    }
    // The entry of the subdivided cell whose centre volume v is, 0 for none.
    int32_t entry(size_t v) const {
        const auto found = centres_.find(static_cast<int32_t>(v + 1));
        return found == centres_.end() ? 0 : found->second;
    }
    // Distributes a value of direction d over the sub-volumes of entry e: x
    // to the last sub-column, y to the last sub-row, z to all of them.
    void distribute(int32_t e, int32_t d, float value) {
        for (int32_t a = 1; a <= R_; ++a) {
            if (d == 2) {
                for (int32_t b = 1; b <= R_; ++b) storeVolume(subVolume(a, b, e), d, value);
            } else {
                storeVolume(d == 0 ? subVolume(R_, a, e) : subVolume(a, R_, e), d, value);
            }
        }
    }

  private:
    void storeVolume(int32_t volume, int32_t d, float value) {
        if (volume >= 1 && static_cast<size_t>(volume) * 8 <= divindst_.size())
            store(static_cast<size_t>(volume - 1), d, value);
    }
    std::span<float> factors_;
    std::span<const int32_t> divindst_, pavindst_;
    std::unordered_map<int32_t, int32_t> centres_;
    int32_t R_ = 1;
};

bool given(float f) {
    return f > kNoValueLimit && f != 1.0f;
}

}  // namespace

void PAVRDS(std::span<float> cells3, std::span<float> cells1, std::span<const int32_t> divizu,
            std::span<const int32_t> divindst, std::span<float> factors, std::span<const int32_t> divindex,
            std::span<const int32_t> pavindst, int32_t& status) {
    status = 0;
    const size_t N = divizu.size();
    auto fail = [&]() { CATERR("pavrds"); };
    Factors f(factors, divindst, pavindst);

    // 1. Starting values.
    for (size_t v = 0; v < N; ++v) {
        f.store(v, 0, 1.0f);
        f.store(v, 1, 1.0f);
        f.store(v, 2, RUN.control.anisotropy);
    }
    if (exists(ARR::geosto)) {
        // 3. The fault table: the factors of the x, y and z faces of a cell;
        // a z factor of 1 keeps the anisotropy factor.
        for (int32_t b = 0; b <= magnifierCount(); ++b) {
            bool found = false;
            const bool ok = gridCells(ARR::geosto, b, 3, cells3, divizu, found, status, [&](size_t v, size_t p) {
                const int32_t e = f.entry(v);
                for (int32_t d = 0; d < 3; ++d) {
                    const float value = cells3[p + static_cast<size_t>(d)];
                    if (d == 2 && value == 1.0f) continue;
                    if (e != 0) {
                        f.distribute(e, d, value);
                    } else {
                        f.store(v, d, value);
                    }
                }
            });
            if (!ok) return fail();
        }
    } else {
        // 4. The parameter table: one array per direction; values that are
        // missing or 1 leave the factor.
        static constexpr std::array<std::string_view, 3> kNames = {ARR::geostx, ARR::geosty, ARR::geostz};
        for (int32_t d = 0; d < 3; ++d) {
            const std::string_view name = kNames[static_cast<size_t>(d)];
            for (int32_t b = 0; b <= magnifierCount(); ++b) {
                bool found = false;
                const bool ok = gridCells(name, b, 1, cells1, divizu, found, status, [&](size_t v, size_t p) {
                    const float value = cells1[p];
                    if (given(value) && f.entry(v) == 0) f.store(v, d, value);
                });
                if (!ok) return fail();
            }
            // Subdivided cells, through the array of their cell's grid.
            int32_t lastRead = -1;
            for (int32_t e = 1; e <= subdividedCount(); ++e) {
                int32_t key = SUBDIVIDED_CELLS[static_cast<size_t>(e)], b = 0, c = 0, r = 0, s = 0;
                INDEXPK(2, key, b, c, r, s);
                if (b > 0 && (b > magnifierCount() || !magnifier(b).coded)) continue;
                const std::string array = b == 0 ? std::string(name) : variantName(name, b);
                if (!exists(array)) continue;
                if (b != lastRead) {
                    if (!readReals(array, cells1, status)) return fail();
                    lastRead = b;
                }
                const int64_t p = (b == 0 ? gridPosition(c, r, s) : magnifier(b).position(c, r, s)) - 1;
                if (p < 0 || p >= elementCount(array)) continue;
                const float value = cells1[static_cast<size_t>(p)];
                if (given(value)) f.distribute(e, d, value);
            }
        }
    }
    // 6.
    PAVSTOWT(divizu, divindst, factors, divindex, pavindst, status);
    if (status != 0) fail();
}
