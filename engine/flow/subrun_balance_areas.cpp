// Balances of the balance areas: per area and for the whole model the
// stored volume, the net exchange with the other areas and four flow
// components ("geobil96"), and the flows between pairs of areas
// ("geobib96").
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/base/parallel.h"
#include "subrun_balances.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;
using SUBBLDWORK::dimension;

namespace {

constexpr int32_t kColumns = 6;  // values per row of "geobil96"
constexpr float kSmallFlow = 1e-10f;  // compared in single precision, as the flows are kept

// The three areas of volume i (1-based; 0 for none).
const int32_t* areasOf(std::span<const int32_t> pavbin, int32_t i) {
    return &pavbin[3 * static_cast<size_t>(i - 1)];
}
bool among(int32_t a, const int32_t* areas) {
    return a == areas[0] || a == areas[1] || a == areas[2];
}

// Calls visit(i, j, q) for every forward connection of every volume with
// its flow q from "sovrat", in the order of the neighbour lists.
template <class Visit>
void connections(int32_t nv, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                 std::span<const float> sovrat, Visit visit) {
    for (int32_t i = 1; i <= nv; ++i) {
        const int32_t* w = &divindst[8 * static_cast<size_t>(i - 1)];
        int32_t k = w[7];
        for (int32_t p = w[0]; p < w[0] + w[1] + w[2] + w[3]; ++p) {
            const int32_t j = divindex[static_cast<size_t>(p - 1)];
            if (j <= 0) continue;
            visit(i, j, sovrat[static_cast<size_t>(k - 1)]);
            ++k;
        }
    }
}

// Writes rows 1 .. count of values into plane p of a hydrograph array of
// (width, count, 2) doubles, when the hydrograph set-up defined it.
void writePlane(std::string_view name, std::span<const double> rows, int32_t width, int32_t count, int32_t plane,
                int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0 || count < 1) return;
    MEMWD3(index, rows.first(static_cast<size_t>(width) * static_cast<size_t>(count)), 1, width, 1, count, plane,
           plane, status);
}

bool startPlane() {
    return CURRENT_INTERVAL.row == 1 && FLOW_STEP.hydrographContinuation == 0;
}

}  // namespace

void SOVBIK(const AreaBalanceArrays& arrays, int32_t nba, int32_t& status) {
    const auto& [divindst, divindex, sovrat, sovratq, pavbin, heads, divz, thickness, divdf, porosity, pavs0,
                 trarho8, rows] = arrays;
    status = 0;
    auto fail = [&]() { CATERR("sovbik"); };
    const int32_t nv = static_cast<int32_t>(heads.size());
    const bool areas = exists(ARR::pavbin) && pavbin.size() >= 3 * heads.size();
    const bool densities = exists(ARR::trarho8) && trarho8.size() >= heads.size();
    const int32_t total = nba + 1;  // the row of the whole model
    const auto width = static_cast<size_t>(kColumns);
    auto cell = [&, &rows = rows](int32_t row, int32_t column) -> double& {
        return rows[static_cast<size_t>(row - 1) * width + static_cast<size_t>(column - 1)];
    };
    std::fill(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(width * static_cast<size_t>(total)), 0.0);
    // Adds value to column c of every area of volume i and of the model, in
    // the rows into.
    auto addTo = [&, &pavbin = pavbin](std::span<double> into, int32_t i, int32_t column, double value) {
        if (areas) {
            const int32_t* a = areasOf(pavbin, i);
            for (int32_t s = 0; s < 3; ++s)
                if (a[s] >= 1 && a[s] <= nba)
                    into[static_cast<size_t>(a[s] - 1) * width + static_cast<size_t>(column - 1)] += value;
        }
        into[static_cast<size_t>(total - 1) * width + static_cast<size_t>(column - 1)] += value;
    };
    auto add = [&, &rows = rows](int32_t i, int32_t column, double value) { addTo(rows, i, column, value); };
    // The water of the volumes: what can drain at the heads, and what
    // filling heads put into the pores (at the start of the run the part of
    // the first step's start water that its fillings took from the
    // drainable storage, at the end of a step all they filled so far).
    const FilledPores& filledPores = FILLED_PORES;
    auto storedVolumes = [&, &divdf = divdf, &divz = divz, &heads = heads, &pavs0 = pavs0,
                          &porosity = porosity, &thickness = thickness, &trarho8 = trarho8](bool start) {
        const std::vector<double>& filled = start ? filledPores.atStart : filledPores.total;
        for (int32_t i = 1; i <= nv; ++i) {
            const size_t v = static_cast<size_t>(i - 1);
            double V = storedVolume(heads[v], divz[v], thickness[v], divdf[v], porosity[v], pavs0[v]);
            if (v < filled.size()) V += filled[v];
            if (densities) V *= trarho8[v] / 1000.0;
            add(i, 1, V);
        }
    };
    // 1. and 2. The start plane at the first row of a fresh run.
    MEMRDD(MEMORYMOD::required(ARR::solha, status), heads, status);
    if (status != 0) return fail();
    if (startPlane()) {
        MEMRDR(MEMORYMOD::required(ARR::pavne, status), porosity, status);
        if (status != 0) return fail();
        storedVolumes(true);
        writePlane(ARR::geobil96, rows, kColumns, total, 1, status);
        if (status != 0) return fail();
        std::fill(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(width * static_cast<size_t>(total)), 0.0);
    }
    // 3. and 4. Stored volumes at the end of the interval.
    MEMRDD(MEMORYMOD::required(ARR::solh, status), heads, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(porosityArray(), status), porosity, status);
    if (status != 0) return fail();
    std::span<double> sovqzp;
    MEMORYMOD::Binding bind(status);
    if (exists(ARR::sovqzp)) sovqzp = bind.view<double>(ARR::sovqzp);
    if (status != 0) return fail();
    // The stored volumes (column 1), the exchange with the other areas
    // (column 2) and the flow components (columns 3 to 6) go side by side,
    // the last two into rows of their own: every sum takes its terms in the
    // order of the volumes, as in one pass. Without the memory for those
    // rows, or for the loop, the three go one after the other into the rows.
    // 5. Exchange with the other areas.
    auto exchangeInto = [&, &divindex = divindex, &divindst = divindst, &sovrat = sovrat,
                         &pavbin = pavbin](std::span<double> into) {
        if (!areas) return;
        connections(nv, divindst, divindex, sovrat, [&, &pavbin = pavbin](int32_t i, int32_t j, float q) {
            const int32_t* ai = areasOf(pavbin, i);
            const int32_t* aj = areasOf(pavbin, j);
            for (int32_t s = 0; s < 3; ++s) {
                if (ai[s] >= 1 && ai[s] <= nba && !among(ai[s], aj))
                    into[static_cast<size_t>(ai[s] - 1) * width + 1] -= q;
                if (aj[s] >= 1 && aj[s] <= nba && !among(aj[s], ai))
                    into[static_cast<size_t>(aj[s] - 1) * width + 1] += q;
            }
        });
    };
    // 6. Flow components, with the storage change of a parameter step.
    auto componentsInto = [&, &sovratq = sovratq](std::span<double> into) {
        for (int32_t i = 1; i <= nv; ++i) {
            const size_t v = static_cast<size_t>(i - 1);
            double z = 0.0;
            if (v < sovqzp.size() && sovqzp[v] != 0.0) {
                z = sovqzp[v];
                sovqzp[v] = 0.0;
            }
            const float* c = &sovratq[4 * v];
            addTo(into, i, 3, c[0]);
            addTo(into, i, 4, static_cast<double>(c[1]) + z);
            addTo(into, i, 5, c[2]);
            addTo(into, i, 6, c[3]);
        }
    };
    const size_t cells = width * static_cast<size_t>(total);
    bool shared = false;
    try {
        std::vector<double> exchange(cells, 0.0), components(cells, 0.0);
        PARALLEL::forParts(3, 3, [&](int32_t group, size_t, size_t) {
            if (group == 0) storedVolumes(false);
            if (group == 1) exchangeInto(exchange);
            if (group == 2) componentsInto(components);
        });
        for (size_t row = 0; row < static_cast<size_t>(total); ++row) {
            double* to = rows.data() + row * width;
            to[1] = exchange[row * width + 1];
            std::copy_n(components.data() + row * width + 2, width - 2, to + 2);
        }
        shared = true;
    } catch (const std::bad_alloc&) {
        // nothing of the three was formed
    }
    if (!shared) {
        storedVolumes(false);
        exchangeInto(rows);
        componentsInto(rows);
    }
    // 7. The lowest bit of a component sum that is not 0 marks it.
    auto flag = [&](int32_t row) {
        double& value = cell(row, 3);
        if (value != 0.0) GEOWFLAG8(value, true, value);
    };
    if (areas) {
        for (int32_t i = 1; i <= nv; ++i) {
            const int32_t* a = areasOf(pavbin, i);
            for (int32_t s = 0; s < 3; ++s)
                if (a[s] >= 1 && a[s] <= nba) flag(a[s]);
        }
    }
    flag(total);
    // 8. The rows of the step.
    writePlane(ARR::geobil96, rows, kColumns, total, 2, status);
    if (status != 0) return fail();
}

void balancePairFlows(std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                      std::span<const float> sovrat, std::span<const int32_t> pavbin,
                      std::span<const int32_t> geoblki, std::span<double> pairs, int32_t nv, int32_t kb,
                      std::span<const double> concentration) {
    const auto count = static_cast<size_t>(std::max(kb, 0));
    std::fill(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
    if (pavbin.size() < 3 * static_cast<size_t>(std::max(nv, 0))) return;
    // Adds f to every pair that leads from an area of `from` to an area of
    // `to`, once for every area of `to` that is the pair's second.
    auto book = [&](const int32_t* from, const int32_t* to, double f) {
        for (int32_t s = 0; s < 3; ++s) {
            if (from[s] == 0) continue;
            for (size_t p = 0; p < count; ++p) {
                if (geoblki[2 * p] != from[s]) continue;
                for (int32_t t = 0; t < 3; ++t)
                    if (to[t] == geoblki[2 * p + 1]) pairs[p] += f;
            }
        }
    };
    const bool mass = concentration.size() >= static_cast<size_t>(std::max(nv, 0));
    // The water leaving volume v, or the solute it carries.
    auto carried = [&](int32_t v, double q) { return mass ? concentration[static_cast<size_t>(v - 1)] * q : q; };
    connections(nv, divindst, divindex, sovrat, [&](int32_t i, int32_t j, float q) {
        if (q > kSmallFlow)
            book(areasOf(pavbin, i), areasOf(pavbin, j), carried(i, q));
        else if (q < -kSmallFlow)
            book(areasOf(pavbin, j), areasOf(pavbin, i), carried(j, -static_cast<double>(q)));
    });
}

void SOVBIB(std::span<const int32_t> divindst, std::span<const int32_t> divindex, std::span<const float> sovrat,
            std::span<const int32_t> pavbin, std::span<const int32_t> geoblki, std::span<double> pairs, int32_t kb,
            int32_t& status) {
    status = 0;
    balancePairFlows(divindst, divindex, sovrat, exists(ARR::pavbin) ? pavbin : std::span<const int32_t>{}, geoblki,
                     pairs, DIVIERDATA.nvol, kb);
    writePlane(ARR::geobib96, pairs, 1, kb, 2, status);
    if (status == 0 && startPlane()) writePlane(ARR::geobib96, pairs, 1, kb, 1, status);
    if (status != 0) CATERR("sovbib");
}

// The balances of the areas with the arrays of the flow step, inside the
// block "sovbik" that SOVIER holds.
void SOVBIK(int32_t& status) {
    status = 0;
    const int32_t nv = DIVIERDATA.nvol;
    const int32_t nba = std::max(dimension(ARR::geobln, 1), 0);
    const int32_t kb = std::max(dimension(ARR::geoblki, 2), 0);
    auto heads = chunk<double>(nv);
    auto porosity = chunk<float>(nv);
    auto rows = chunk<double>(std::max<int64_t>(kb, int64_t{kColumns} * (nba + 1)));
    if (!enoughSpace("SOVIER", status)) return CATERR("sovbik");
    MEMORYMOD::Binding bind(status);
    auto divindst = bind.view<const int32_t>(ARR::divindst);
    auto divindex = bind.view<const int32_t>(ARR::divindex);
    auto sovrat = bind.view<const float>(ARR::sovrat);
    auto sovratq = bind.view<const float>(ARR::sovratq);
    auto pavbin = bind.optional<const int32_t>(ARR::pavbin);
    auto divz = bind.view<const float>(ARR::divz);
    auto thickness = bind.view<const float>(exists(ARR::pavdzs) ? ARR::pavdzs : ARR::divdz);
    auto divdf = bind.view<const float>(ARR::divdf);
    auto pavs0 = bind.view<const float>(ARR::pavs0);
    auto trarho8 = bind.optional<const double>(ARR::trarho8);
    if (status != 0) return CATERR("sovbik");
    SOVBIK({.divindst = divindst,
            .divindex = divindex,
            .sovrat = sovrat,
            .sovratq = sovratq,
            .pavbin = pavbin,
            .heads = heads,
            .divz = divz,
            .thickness = thickness,
            .divdf = divdf,
            .porosity = porosity,
            .pavs0 = pavs0,
            .trarho8 = trarho8,
            .rows = rows},
           nba, status);
}

void SOVBIB(int32_t& status) {
    status = 0;
    const int32_t kb = std::max(dimension(ARR::geoblki, 2), 0);
    auto pairs = chunk<double>(kb);
    if (!enoughSpace("SOVIER", status)) return CATERR("sovbib");
    MEMORYMOD::Binding bind(status);
    auto divindst = bind.view<const int32_t>(ARR::divindst);
    auto divindex = bind.view<const int32_t>(ARR::divindex);
    auto sovrat = bind.view<const float>(ARR::sovrat);
    auto pavbin = bind.optional<const int32_t>(ARR::pavbin);
    auto geoblki = bind.view<const int32_t>(ARR::geoblki);
    if (status != 0) return CATERR("sovbib");
    SOVBIB(divindst, divindex, sovrat, pavbin, geoblki, pairs, kb, status);
}
