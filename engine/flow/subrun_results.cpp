// Step result routines: boundary hydrograph rows, the volume counters of
// kind-10 boundary nodes, head statistics, net flows per volume and the
// effective porosity of layered volumes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/edge_cells.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_balances.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

using SUBRUNWORK::kNone;
using SUBRUNWORK::realWord;
using SUBRUNWORK::wordOf;

// Reads a real named array into buffer when it exists; true unless the read
// failed.
bool readIfPresent(std::string_view name, std::span<float> buffer, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0 || buffer.empty()) return true;
    MEMRDR(index, buffer, status);
    return status == 0;
}

}  // namespace

namespace {

// At the start no transport step has given the boundary nodes whose water
// leaves the aquifer the concentrations of their volumes, as every step
// does: such a node (a flow below 0) carries the start
// concentrations of its volume, the transport state when there is one,
// else the initial values of the parameters; a node taking water in (or
// none yet) keeps the concentration it is given.
bool outflowAtStart(std::span<const float> heads, std::span<const float> flows, std::span<float> raveig, int32_t nn,
                    int32_t nt, int32_t& status) {
    if (nn < 1 || nt < 1 || !exists(ARR::ravinr)) return true;
    std::vector<int32_t> volumes(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::ravinr), 1)));
    MEMRDI(MEMORYMOD::required(ARR::ravinr, status), volumes, status);
    if (status != 0) return false;
    const bool state = exists(ARR::traeig);
    const size_t n = static_cast<size_t>(state ? dimension(ARR::traeig, 1) : elementCount(ARR::divizu));
    std::vector<double> start;
    if (state) {
        start.resize(static_cast<size_t>(elementCount(ARR::traeig)));
        MEMRDD(MEMORYMOD::required(ARR::traeig, status), start, status);
        if (status != 0) return false;
    } else {
        std::vector<float> column(n);
        for (int32_t k = 1; k <= nt; ++k) {
            const std::string name = ARR::componentName(ARR::FAMILY::pavrh, k);
            if (!exists(name)) return true;
            MEMRDR(MEMORYMOD::required(name, status), column, status);
            if (status != 0) return false;
            start.insert(start.end(), column.begin(), column.end());
        }
    }
    const size_t rows = static_cast<size_t>(nn), count = std::min({rows, heads.size(), flows.size(), volumes.size()});
    for (size_t i = 0; i < count; ++i) {
        if (!(flows[i] < 0.0f)) continue;
        const int32_t v = volumes[i];
        if (v < 1 || static_cast<size_t>(v) > n) continue;
        for (size_t k = 0; k < static_cast<size_t>(nt); ++k)
            if (i + rows * k < raveig.size() && static_cast<size_t>(v - 1) + n * k < start.size())
                raveig[i + rows * k] = static_cast<float>(start[static_cast<size_t>(v - 1) + n * k]);
    }
    return true;
}

// The rows of series 1 .. count (count <= nb) from their heads and flows
// into plane of "geoh96", "geoq96" and "geoeig96"; false after a failure.
// Plane 1, the start, takes the start concentrations of the outflowing
// nodes.
bool writeBoundaryRows(std::span<const float> heads, std::span<const float> flows, std::span<float> raveig,
                       std::span<float> brveig, std::span<float> headRow, std::span<float> flowRow,
                       std::span<float> speciesRows, int32_t nb, int32_t count, int32_t plane, int32_t& status) {
    const StepCounts c = stepCounts(status);
    if (status != 0) return false;
    const int32_t nt = c.nt;
    if (nt > 0) {
        if (!readIfPresent(ARR::raveig, raveig, status) || !readIfPresent(ARR::brveig, brveig, status)) return false;
        if (plane == 1 && exists(ARR::raveig) && !outflowAtStart(heads, flows, raveig, c.nn, nt, status)) return false;
    }
    const bool nodeSpecies = nt > 0 && exists(ARR::raveig), otherSpecies = nt > 0 && exists(ARR::brveig);
    std::vector<int32_t> records;
    int32_t words = 0;
    if (c.nn > 0) {
        words = dimension(ARR::georbg, 1);
        records.assign(static_cast<size_t>(elementCount(ARR::georbg)), 0);
        MEMRDI(MEMORYMOD::required(ARR::georbg, status), records, status);
        if (status != 0) return false;
    }
    std::vector<float> levels(static_cast<size_t>(c.nw()), 0.0f);
    if (c.ns > 0) {
        MEMRDR(MEMORYMOD::required(ARR::brvhba, status), levels, status);
        if (status != 0) return false;
    }
    const size_t B = static_cast<size_t>(count);
    for (int32_t m = 1; m <= count; ++m) {
        const size_t i = static_cast<size_t>(m - 1);
        auto species = [&](int32_t k) -> float& { return speciesRows[i + B * static_cast<size_t>(k - 1)]; };
        if (heads[i] == 0.0f && flows[i] == 0.0f) {
            headRow[i] = kNone;
            flowRow[i] = kNone;
            for (int32_t k = 1; k <= nt; ++k) species(k) = kNone;
            continue;
        }
        headRow[i] = heads[i];
        flowRow[i] = flows[i];
        if (m <= c.nn) {
            const size_t at = i * static_cast<size_t>(words);
            if (words >= 12 && at + 11 < records.size() && records[at] == 12) {
                headRow[i] = realWord(records[at + 11]);
                flowRow[i] = 0.0f;
            }
        } else if (m > c.nn + c.nwb && m <= c.nn + c.nw()) {
            headRow[i] = levels[static_cast<size_t>(m - c.nn - 1)];
        }
        for (int32_t k = 1; k <= nt; ++k) {
            float value = 0.0f;
            if (m <= c.nn) {
                if (nodeSpecies) value = raveig[i + static_cast<size_t>(c.nn) * static_cast<size_t>(k - 1)];
            } else if (otherSpecies) {
                const size_t rows = static_cast<size_t>(nb - c.nn);
                value = brveig[static_cast<size_t>(m - c.nn - 1) + rows * static_cast<size_t>(k - 1)];
            }
            species(k) = value;
        }
    }
    MEMWR2(MEMORYMOD::required(ARR::geoh96, status), headRow.first(B), 1, count, plane, plane, status);
    if (status == 0) MEMWR2(MEMORYMOD::required(ARR::geoq96, status), flowRow.first(B), 1, count, plane, plane, status);
    if (status == 0 && nt > 0) {
        MEMWR3(MEMORYMOD::required(ARR::geoeig96, status), speciesRows.first(B * static_cast<size_t>(nt)), 1, count,
               1, nt, plane, plane, status);
    }
    return status == 0;
}

}  // namespace

void SOVRST(std::span<float> heads, std::span<float> flows, std::span<float> raveig, std::span<float> brveig,
            std::span<float> headRow, std::span<float> flowRow, std::span<float> speciesRows, int32_t nb,
            int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovrst"); };
    // Without the hydrograph arrays the run keeps no boundary hydrographs.
    if (!exists(ARR::geoh96) || !exists(ARR::geoq96)) return;
    MEMRDR(MEMORYMOD::required(ARR::sovhr, status), heads.first(static_cast<size_t>(nb)), status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::sovvr, status), flows.first(static_cast<size_t>(nb)), status);
    if (status != 0) return fail();
    if (!writeBoundaryRows(heads, flows, raveig, brveig, headRow, flowRow, speciesRows, nb, nb, 2, status))
        return fail();
}

void SOVRST0(std::span<const float> heads, std::span<const float> flows, int32_t& status) {
    status = 0;
    if (!exists(ARR::geoh96) || !exists(ARR::geoq96)) return;
    const StepCounts c = stepCounts(status);
    if (status != 0) return CATERR("sovrst0");
    const int32_t nb = c.nb(),
                  rows = std::min(c.nn + c.nwb, static_cast<int32_t>(std::min(heads.size(), flows.size())));
    if (rows < 1) return;
    const size_t n = static_cast<size_t>(rows), nt = static_cast<size_t>(std::max(c.nt, 1));
    std::vector<float> raveig(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::raveig), 1)));
    std::vector<float> brveig(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::brveig), 1)));
    std::vector<float> headRow(n), flowRow(n), species(n * nt);
    if (!writeBoundaryRows(heads, flows, raveig, brveig, headRow, flowRow, species, nb, rows, 1, status))
        CATERR("sovrst0");
}

namespace {

// The pores a filling head filled in volume M: its area A and thickness m,
// its own porosities (one, or those of its three sub-layers from the
// bottom, d their thicknesses) before and after the fall.
struct PoreFill {
    int32_t M = 0;
    float A = 0.0f, m = 0.0f;
    size_t layers = 1;
    std::array<float, 3> d{}, before{}, after{};
    std::array<double, 3> fall{};  // of each porosity: the fall asked for, or all it had

    // The water the fall of porosity took in over the saturated thickness
    // of head h above the bottom zb, and in all.
    double below(double h, double zb) const {
        double sum = 0.0, bottom = zb;
        for (size_t k = 0; k < layers; ++k) {
            sum += fall[k] * std::clamp(h - bottom, 0.0, double{d[k]});
            bottom += d[k];
        }
        return static_cast<double>(A) * sum;
    }
    double filled() const { return below(1e30, 0.0); }
    // The drainable water the volume holds at head h above the bottom zb,
    // at its porosities before the fall.
    double held(double h, double zb) const {
        double sum = 0.0, bottom = zb;
        for (size_t k = 0; k < layers; ++k) {
            sum += static_cast<double>(before[k]) * std::clamp(h - bottom, 0.0, double{d[k]});
            bottom += d[k];
        }
        return static_cast<double>(A) * sum;
    }
    // The water the pores can still take.
    double room() const {
        double sum = 0.0;
        for (size_t k = 0; k < layers; ++k) sum += static_cast<double>(d[k]) * after[k];
        return static_cast<double>(A) * sum;
    }
};

// The water V that filled the pores of the volume (p): the fall of porosity
// takes in the water of the pores below the water table (of the drainable
// water); the rest of V, the pores filled above it, is water the step also
// counted there, and the head falls by it, so that the volume holds what
// came in and what filled its pores once. A saturated volume keeps its
// head. The filled water is booked for the balances.
bool poresFilled(const PoreFill& p, double V, int32_t& status) {
    const auto v = static_cast<size_t>(p.M - 1);
    const size_t nv = static_cast<size_t>(DIVIERDATA.nvol);
    FilledPores& filled = FILLED_PORES;
    if (v >= nv) return true;
    filled.size(nv);
    filled.step[v] += V;
    filled.total[v] += V;
    // The heads of the step (none outside a step: only the porosity falls).
    MEMORYMOD::Binding bind(status);
    auto solh = bind.optional<double>(ARR::solh);
    auto sovh = bind.optional<float>(ARR::sovh);
    auto solha = bind.optional<const double>(ARR::solha);
    auto divz = bind.view<const float>(ARR::divz);
    auto pavs0 = bind.optional<const float>(ARR::pavs0);
    if (!bind.ok()) return false;
    if (v >= std::min({solh.size(), sovh.size(), solha.size(), divz.size(), pavs0.size()})) return true;
    const double zb = divz[v], T = p.m, top = zb + T;
    const double h = solh[v];
    // The porosity at the water table: of the sub-layer that holds it.
    float ne = p.after[0];
    double bottom = zb;
    for (size_t k = 0; k < p.layers; ++k) {
        ne = p.after[k];
        bottom += p.d[k];
        if (h < bottom) break;
    }
    const double above = std::max(0.0, V - p.below(h, zb));
    const double dh = volumeHeadChange(-above, h, zb, top, T, static_cast<double>(p.A) * ne,
                                       static_cast<double>(p.A) * pavs0[v] * T, 1.0);
    solh[v] = h + dh;
    sovh[v] = static_cast<float>(solh[v]);
    filled.atStart[v] += p.below(solha[v], zb);
    return true;
}

// Lowers the porosity of the volume (p) by f, never below 0: its own (of
// its three sub-layers, "pavnes", when it has them, else "pavne") and the
// step's copy "sovne" when there is one, so that the flow step, its balance
// and the results take the one porosity. (The volume's "pavne" beside its
// sub-layers is the start of the step's copy, which every run of an
// identification takes anew.) p receives its own porosities before and
// after the fall.
bool lowerPorosity(PoreFill& p, double f, int32_t& status) {
    const bool sublayers = exists(ARR::pavnes);
    for (const char* name : {sublayers ? ARR::pavnes : ARR::pavne, ARR::sovne}) {
        if (!exists(name)) continue;
        const int32_t layers = name == ARR::pavnes ? 3 : 1;
        std::array<float, 3> held{};
        auto values = std::span<float>(held).first(static_cast<size_t>(layers));
        const int32_t first = layers * (p.M - 1) + 1, last = layers * p.M;
        MEMRR1(MEMORYMOD::required(name, status), values, first, last, status);
        const std::array<float, 3> before = held;
        for (float& n : values) n = static_cast<float>(std::max(0.0, n - f));
        if (status == 0) MEMWR1(MEMORYMOD::required(name, status), values, first, last, status);
        if (status != 0) return false;
        if (name != ARR::sovne && values.size() == p.layers) {
            p.before = before;
            p.after = held;
            for (size_t k = 0; k < p.layers; ++k) p.fall[k] = std::min(f, double{before[k]});
        }
    }
    return true;
}

// The volume M's area, thickness and sub-layers for a filling of its pores.
bool poreFillOf(int32_t M, const char* thicknessName, PoreFill& p, int32_t& status) {
    p.M = M;
    p.layers = exists(ARR::pavnes) ? 3 : 1;
    MEMRR1(MEMORYMOD::required(ARR::divdf, status), std::span<float>(&p.A, 1), M, M, status);
    if (status == 0)
        MEMRR1(MEMORYMOD::required(thicknessName, status), std::span<float>(&p.m, 1), M, M, status);
    if (status != 0) return false;
    p.d = {p.m, 0.0f, 0.0f};
    // Its own porosities.
    const char* own = p.layers == 3 ? ARR::pavnes : ARR::pavne;
    const int32_t n = static_cast<int32_t>(p.layers);
    MEMRR1(MEMORYMOD::required(own, status), std::span<float>(p.before).first(p.layers), n * (M - 1) + 1,
           n * M, status);
    if (status != 0) return false;
    p.after = p.before;
    if (p.layers == 3) {
        auto d = std::span<float>(p.d);
        if (exists(ARR::divdzm)) {
            MEMRR1(MEMORYMOD::required(ARR::divdzm, status), d, 3 * M - 2, 3 * M, status);
            if (status != 0) return false;
        }
        // Sub-layers that do not make up the volume's thickness share it.
        if (const float sum = p.d[0] + p.d[1] + p.d[2]; !(sum > 0.0f) || std::fabs(sum - p.m) > 1e-3f * p.m)
            p.d.fill(p.m / 3.0f);
    }
    return true;
}

}  // namespace

void SOVVKUM(std::span<const int32_t> ravinr, std::span<const float> flows, double dt, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovvkum"); };
    const int32_t georbg = MEMNR(ARR::georbg);
    if (georbg == 0) return;
    const int32_t words = dimension(ARR::georbg, 1);
    const int32_t nn = static_cast<int32_t>(std::min(ravinr.size(), flows.size()));
    if (words < 8) return;
    const int32_t limits = MEMNR(ARR::ravvri);
    std::vector<int32_t> record(static_cast<size_t>(words));
    const char* thicknessName = exists(ARR::pavdzs) ? ARR::pavdzs : ARR::divdz;
    for (int32_t b = 1; b <= nn; ++b) {
        MEMRI2(georbg, record, 1, words, b, b, status);
        if (status != 0) return fail();
        if (record[0] != 10) continue;
        const double q = flows[static_cast<size_t>(b - 1)];
        if (q < 0.0) {
            float w7 = static_cast<float>(realWord(record[6]) - q * dt);
            if (w7 > 0.0f || std::fabs(w7) < 1e-5f) w7 = 0.0f;
            record[6] = wordOf(w7);
        } else if (q > 0.0) {
            const float s = realWord(record[7]);
            float taken = static_cast<float>(std::max(0.0, s - q * dt));
            if (taken < 1e-5f) taken = 0.0f;
            // What the stock gave: all of it when it is spent, else the
            // step's inflow (a stock far above it, such as a limit of 1e25
            // m3, keeps its value in a real, and their difference would be
            // nothing).
            const float V = taken == 0.0f ? s : static_cast<float>(q * dt);
            const int32_t M = ravinr[static_cast<size_t>(b - 1)];
            if (V > 0.0f && M >= 1) {
                PoreFill p;
                if (!poreFillOf(M, thicknessName, p, status)) return fail();
                // The fall takes the pores' water from what the volume
                // holds at its head (the pores above its water table are
                // filled from the water below it): at most all of it, so
                // that its head stays within it.
                double water = V;
                if (const int32_t solh = MEMNR(ARR::solh); solh != 0) {
                    double h = 0.0;
                    float zb = 0.0f;
                    MEMRD1(solh, std::span<double>(&h, 1), M, M, status);
                    if (status == 0)
                        MEMRR1(MEMORYMOD::required(ARR::divz, status), std::span<float>(&zb, 1), M, M,
                               status);
                    if (status != 0) return fail();
                    water = std::min(water, p.held(h, zb));
                }
                const double f = p.A * p.m > 0.0f ? water / (static_cast<double>(p.A) * p.m) : 0.0;
                if (!lowerPorosity(p, f, status)) return fail();
                // The pores take the inflow, or where the volume's water or
                // its porosity above 0 held less, what they held; the rest of
                // the inflow stays water of the aquifer.
                bool full = water < V;
                for (size_t k = 0; k < p.layers; ++k) full = full || p.before[k] < f;
                const double into = full ? p.filled() : static_cast<double>(V);
                if (CURRENT_INTERVAL.row == 1) WATER_BALANCE.porosityReduction += into;
                WATER_BALANCE.poresFilled += into;
                if (into > 0.0 && !poresFilled(p, into, status)) return fail();
                // The stock gave what filled the pores (the rest of the
                // inflow, where the volume could not hold the water for
                // them, stays water of the aquifer), and it brings no more
                // than the pores can still take: full pores take nothing.
                const double left = static_cast<double>(taken) + (static_cast<double>(V) - into);
                taken = static_cast<float>(std::min(left, p.room()));
                if (taken < 1e-5f) taken = 0.0f;
            }
            record[7] = wordOf(taken);
        }
        MEMWI2(georbg, record, 1, words, b, b, status);
        if (status != 0) return fail();
        // What is left of the volumes limits the next sub-steps of the step.
        if (limits != 0) {
            const std::array<float, 2> left = {realWord(record[6]), realWord(record[7])};
            MEMWR2(limits, left, 1, 2, b, b, status);
            if (status != 0) return fail();
        }
    }
}

void SOVHGW(std::span<float> lowest, std::span<float> highest, std::span<float> mean,
            std::span<const float> head, std::span<float> rechargeMean, std::span<const float> recharge,
            std::span<const float> area, bool rechargePresent, int32_t nv) {
    const size_t n = static_cast<size_t>(nv);
    const float c = mean[n];
    for (size_t i = 0; i < n; ++i) {
        const float h = head[i];
        if (h > -5e37f) {
            lowest[i] = std::min(lowest[i], h);
            mean[i] = (c * mean[i] + h) / (c + 1.0f);
        }
        highest[i] = std::max(highest[i], h);
    }
    mean[n] = c + 1.0f;
    if (!rechargePresent) return;
    const float c2 = rechargeMean[n];
    for (size_t i = 0; i < n; ++i) {
        const float q = recharge[i] * area[i];
        rechargeMean[i] = c2 == 0.0f ? q : (c2 * rechargeMean[i] + q) / (c2 + 1.0f);
    }
    rechargeMean[n] = c2 + 1.0f;
}

void SOVQ(std::span<float> sovq, std::span<const int32_t> ravinr, std::span<const int32_t> bgvinl,
          std::span<const float> nodeFlows, std::span<const float> sovvrl, int32_t nn, int32_t nl,
          int32_t& status) {
    status = 0;
    const int32_t index = MEMORYMOD::required(ARR::sovq, status);
    MEMRDR(index, sovq, status);
    if (status != 0) return CATERR("sovq");
    const auto nv = static_cast<int32_t>(sovq.size());
    auto add = [&](int32_t volume, float flow) {
        if (volume >= 1 && volume <= nv) sovq[static_cast<size_t>(volume - 1)] += flow;
    };
    if (!ravinr.empty())
        for (int32_t i = 0; i < nn; ++i)
            EDGE_CELLS.spread(static_cast<size_t>(i), ravinr[static_cast<size_t>(i)], [&](int32_t v, double share) {
                add(v, static_cast<float>(share * nodeFlows[static_cast<size_t>(i)]));
            });
    if (!bgvinl.empty())
        for (int32_t i = 0; i < nl; ++i) add(bgvinl[static_cast<size_t>(i)], sovvrl[static_cast<size_t>(i)]);
    MEMWTR(index, sovq, status);
    if (status != 0) CATERR("sovq");
}

void SOVNEFF(std::span<const float> head, std::span<const float> z, std::span<const float> p,
             std::span<const float> d, std::span<float> result, int32_t& status) {
    status = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        const float p1 = p[3 * i], p2 = p[3 * i + 1], p3 = p[3 * i + 2];
        const float d1 = d[3 * i], d2 = d[3 * i + 1], d3 = d[3 * i + 2];
        if (!(z[i] < head[i])) {
            result[i] = p1;
            continue;
        }
        const float s = head[i] - z[i];
        const float wet = std::min(s, d1 + d2 + d3);
        result[i] = wet > 0.0f ? (std::min(s, d1) * p1 + std::max(0.0f, std::min(s - d1, d2)) * p2 +
                                  std::max(0.0f, std::min(s - d1 - d2, d3)) * p3) /
                                     wet
                               : p1;
    }
}

void SOVVERD(const CompactionArrays& arrays, int32_t& status) {
    const auto& [scratch, sovh, kf, ne, ns, s0, area, dz, z, ground, divindst, divindex, dkf, dnw] = arrays;
    (void)s0;
    (void)area;
    status = 0;
    auto fail = [&]() { CATERR("sovverd"); };
    const double t0 = intervalStart(), t1 = intervalEnd();
    const auto& point = FLOW_STATE.changePosition;
    if (point[0] < -5e37 || t1 > 1800.0) return;
    const size_t nv = sovh.size();
    FlowStepState& s = FLOW_STEP;
    if (!s.compactionStarted) {
        std::fill(dkf.begin(), dkf.end(), 0.0f);
        std::fill(dnw.begin(), dnw.end(), 0.0f);
        MEMRDR(MEMORYMOD::required(ARR::sovha, status), scratch.first(nv), status);
        if (status == 0) defineReals(ARR::sovhvsp, scratch.first(nv), static_cast<int32_t>(nv), 0, status);
        if (status != 0) return fail();
        s.compactionStarted = true;
    } else {
        MEMRDR(MEMORYMOD::required(ARR::sovhvsp, status), scratch.first(nv), status);
        if (status != 0) return fail();
    }
    const double w = (t1 - t0) / 1800.0;
    const auto& x = DIVIERDATA.xfv;
    const auto& y = DIVIERDATA.yfv;
    // Volumes near the point whose head rose by more than 1 m begin to
    // settle.
    for (size_t i = 0; i < nv; ++i) {
        if (dkf[i] != 0.0f || kf[i] > 0.005f || i >= x.size()) continue;
        const double D = std::hypot(x[i] - point[0], y[i] - point[1]);
        if (D < 20.0 && sovh[i] - scratch[i] > 1.0f) {
            dkf[i] = static_cast<float>(-0.9 * kf[i] * (1.0 - D / 20.0));
            dnw[i] = static_cast<float>(0.03 * (ne[i] + ns[i]) * (1.0 - D / 20.0));
        }
    }
    // A value that would fall below 0 ends the run after its report.
    auto impossible = [&](size_t j, float value, float old, float rate) {
        std::string name;
        int32_t nameStatus = 0;
        GEONAG(static_cast<int32_t>(j + 1), name, nameStatus);
        CONSOLE::writeFree(FIXEDTEXT::fit(name, 15) + " " + exponentText(value, 12, 4) + " " +
                           exponentText(old, 12, 4) + " " + exponentText(rate, 12, 4));
        REPORTPAUSE("Error in subroutine sovverd");
        status = 4;
        fail();
    };
    for (size_t j = 0; j < nv; ++j) {
        if (dkf[j] == 0.0f) continue;
        const float k = static_cast<float>(kf[j] + dkf[j] * w);
        if (k < 0.0f) return impossible(j, k, kf[j], dkf[j]);
        // A volume without pore space has no porosity to lose.
        const float n = ne[j] + ns[j];
        const float ne2 = n > 0.0f ? static_cast<float>(ne[j] - (ne[j] / n) * dnw[j] * w) : ne[j];
        const float ns2 = n > 0.0f ? static_cast<float>(ns[j] - (ns[j] / n) * dnw[j] * w) : ns[j];
        const float n2 = ne2 + ns2;
        if (n2 < 0.0f) return impossible(j, n2, n, dnw[j]);
        const float m = dz[j];
        const float m2 = n2 > 0.0f && n / n2 > 1.0f ? m * n2 / n : m;
        const float h = sovh[j];
        kf[j] = k;
        sovh[j] = z[j] + m2 + m * (h - z[j] - m) / m2;
        ne[j] = ne2;
        ns[j] = ns2;
        dz[j] = m2;
    }
    // The volumes on top rest on the new tops.
    for (size_t k = 0; k < nv; ++k) {
        const int32_t* rec = &divindst[k * 8];
        const int32_t start = rec[0] + rec[1] + rec[2];
        for (int32_t p = start; p < start + rec[3]; ++p) {
            const int32_t e = divindex[static_cast<size_t>(p - 1)];
            if (e > 0) z[static_cast<size_t>(e - 1)] = z[k] + dz[k];
        }
    }
    // The terrain lies on the top of every volume and reaches down over the
    // volumes below it.
    for (size_t i = 0; i < nv; ++i) ground[i] = z[i] + dz[i];
    for (size_t k = nv; k-- > 0;) {
        const int32_t* rec = &divindst[k * 8];
        const int32_t start = rec[0] + rec[1] + rec[2] + rec[3] + rec[4] + rec[5];
        for (int32_t p = start; p < start + rec[6]; ++p) {
            const int32_t e = std::abs(divindex[static_cast<size_t>(p - 1)]);
            if (e > 0) ground[static_cast<size_t>(e - 1)] = std::max(ground[static_cast<size_t>(e - 1)], ground[k]);
        }
    }
}
