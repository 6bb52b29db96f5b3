// ArcEGMO's results of a step onto the engine's arrays.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "ae_data.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/modelbuild/divier_data.h"
#include "egmo_common.h"
#include "egmo_setup.h"
#include "engine/flow/flow_state.h"
#include "foundation/store/memory.h"
#include "engine/flow/subrun_step.h"

namespace {

constexpr std::string_view kRoutine = "egmoout";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// Takes the percolation, interflow and inflows that ARCEGMOEXCHANGE left in AE_DATA and spreads
// them over the engine's arrays. Recharge is first cleared and then set, so the order of sections
// 2 and 3 matters. The arrays are bound and their sizes checked before anything is written.
void EGMOOUT(double, double dt, int32_t& status) {
    status = 0;
    AeData& d = AE_DATA;
    const AeRecord& r = AE_RECORD;
    const int32_t n = DIVIERDATA.nvol;
    MEMORYMOD::Binding bind(status);
    auto egmogr = bind.view<const int32_t>(ARR::egmogr);
    EGMO::Neighbours nb{bind.view<const int32_t>(ARR::divindst), bind.view<const int32_t>(ARR::divindex)};
    auto pavne = bind.view<float>(ARR::pavne);
    auto pavs0 = bind.view<const float>(ARR::pavs0);
    auto pavgwnf = bind.view<float>(ARR::pavgwnf);
    auto sovqabfl = bind.view<float>(ARR::sovqabfl);
    auto brvqfab = bind.optional<float>(ARR::brvqfab);
    auto sovqabrs = bind.optional<float>(ARR::sovqabrs);
    auto solh0 = bind.view<const double>(ARR::solh0);
    auto divz = bind.view<const float>(ARR::divz);
    auto divdz = bind.view<const float>(ARR::divdz);
    auto georbg = bind.optional<int32_t>(ARR::georbg);
    // Checked once here, so that the loops below can index these arrays up to n without tests;
    // divindst has eight words per volume.
    if (!bind.eachHolds(n, {ARR::egmogr, ARR::pavne, ARR::pavs0, ARR::pavgwnf, ARR::solh0, ARR::divz, ARR::divdz}) ||
        !bind.holds(ARR::divindst, nb.divindst, int64_t{8} * n))
        return CATERR(kRoutine);
    const int32_t words = georbg.empty() ? 0 : bind.extents(ARR::georbg)[0];
    // The records of the inflow cells stand behind the river elements.
    if (r.nRand > 0 && !bind.holds(ARR::georbg, georbg, int64_t{words} * (BOUNDARY_COUNTS.nfe + r.nEgz)))
        return CATERR(kRoutine);
    if (!bind.ok()) return CATERR(kRoutine);
    auto at = [](int32_t v) { return static_cast<size_t>(v - 1); };

    // 1. The first call: the effective porosity of the coupled volumes is
    // ArcEGMO's porosity less its field capacity.
    if (d.outputFirst) {
        d.outputFirst = false;
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t code = egmogr[at(i)];
            if (code < 1000) continue;
            // The code packs two numbers: 12003 means grid element 12 and index 3 within it. Codes
            // below 1000 mark volumes that are not coupled.
            const int32_t g = code / 1000, j = code % 1000;
            if (g > r.ngrid || j < 1 || j > r.nsch) continue;
            const float free = static_cast<float>(d.soil[d.soilIndex(3, j, g)]) -
                               static_cast<float>(d.soil[d.soilIndex(2, j, g)]);
            // The soil values are percentages: 45 less 30 gives 15, hence 0.15. With no usable
            // difference the volume keeps the porosity it had.
            if (free > 1e-4f) pavne[at(i)] = free / 100.0f;
        }
    }
    // 2. The recharge of every coupled column is cleared, up and down.
    for (int32_t i = 1; i <= n; ++i) {
        if (egmogr[at(i)] < 1000) continue;
        // Section 3 writes only to the volumes it reaches, so without this clearing the recharge
        // of an earlier step would stay in the rest of the column.
        pavgwnf[at(i)] = 0.0f;
        for (int32_t group : {3, 6}) {
            int32_t v = i;
            // The walk follows the last entry of each group; the limit of n steps ends it even if
            // the neighbour lists form a ring.
            for (int32_t steps = 0; steps < n; ++steps) {
                const auto next = nb.group(v, group);
                if (next.empty() || next.back() == 0) break;
                for (int32_t w : next)
                    if (w != 0 && std::abs(w) <= n) pavgwnf[at(std::abs(w))] = 0.0f;
                v = std::abs(next.back());
                if (v > n) break;
            }
        }
    }
    // 3. Percolation into recharge; a negative one is taken from the water
    // table downwards.
    for (int32_t k = 1; k <= r.ngrid && static_cast<size_t>(k) <= d.percolation.size(); ++k) {
        const double p = d.percolation[static_cast<size_t>(k - 1)];
        if (p >= 0.0) {
            const int32_t v = d.baseVolume[static_cast<size_t>(k - 1)];
            if (v < 1 || v > n) continue;
            // From mm per step to m/s: 2 mm in 86400 s give about 2.3e-8.
            const double rate = p / dt / 1000.0;
            pavgwnf[at(v)] = static_cast<float>(rate);
            if (std::fabs(rate) > 100000.0) CONSOLE::writeFree("gwn: " + std::to_string(v) + " " + number(rate));
            continue;
        }
        // The demand in metres of water goes down the column until it is met. For -50 mm w is
        // 0.05: a volume that can give 0.02 gets -0.02 / dt, and if the next one holds 0.1, it
        // gets the remaining -0.03 / dt and the search ends.
        double w = -p / 1000.0;
        int32_t v = d.levelVolume[static_cast<size_t>(k - 1)];
        bool taken = false;
        for (int32_t steps = 0; steps <= n && v >= 1 && v <= n; ++steps) {
            const double h = solh0[at(v)], b = divz[at(v)];
            // A head at or below divz leaves nothing to take, and the search ends there with the
            // demand unmet.
            if (h <= b) break;
            // Drainable water is the filled height, at most the thickness of the volume, times the
            // effective porosity: 0.1 m at 0.2 gives 0.02 m.
            double available = std::min(h - b, static_cast<double>(divdz[at(v)])) * pavne[at(v)];
            // Where thickness times pavs0 is 1, a metre of head stands for a metre of water, so
            // the head above the top of the volume counts in full.
            if (std::fabs(divdz[at(v)] * pavs0[at(v)] - 1.0f) < 0.001f)
                available += std::max(0.0, h - b - divdz[at(v)]);
            if (available > w) {
                pavgwnf[at(v)] = static_cast<float>(-w / dt);
                taken = true;
                break;
            }
            pavgwnf[at(v)] = static_cast<float>(-available / dt);
            w -= available;
            int32_t below = 0;
            // The first entry that is not 0 is the volume below. Without one v becomes 0, which
            // ends the loop.
            for (int32_t e : nb.group(v, 6))
                if (e != 0) {
                    below = std::abs(e);
                    break;
                }
            v = below;
        }
        // The volumes already drawn on keep their negative recharge; the message names the grid
        // element, and only a positive status from it ends the routine.
        if (!taken) {
            CatValues values;
            values.i(k);
            CATMESS("SOVIER", 200, values, status);
            if (status > 0) return CATERR(kRoutine);
        }
    }
    // 4. - 6. Interflow into the river elements and the lakes.
    std::fill(sovqabfl.begin(), sovqabfl.end(), 0.0f);
    std::fill(sovqabrs.begin(), sovqabrs.end(), 0.0f);
    const auto& entries = FLOW_STATE.arcegmoEntries;
    // The river and lake inflows of the step: a volume of the step's surface
    // runoff and interflow (the balance table's line and its run total) and
    // of the run's total of coupled river inflows.
    double total = 0.0;
    for (int32_t i = 1; i <= r.ngridFgw && static_cast<size_t>(i) <= d.interflow.size(); ++i) {
        const double q = d.interflow[static_cast<size_t>(i - 1)];
        if (std::fabs(q) > 1e20) CONSOLE::writeFree("qfl:  " + std::to_string(i) + " " + number(q));
        if (static_cast<size_t>(i) > entries.size()) continue;
        bool linked = false;
        // The sign of a link selects its target: this pass takes the positive ones into sovqabfl,
        // the next pass the negative ones into sovqabrs.
        for (int32_t link : entries[static_cast<size_t>(i - 1)])
            if (link > 0 && static_cast<size_t>(link) <= sovqabfl.size()) {
                sovqabfl[at(link)] += static_cast<float>(q);
                linked = true;
            }
        // An element without a link in range reaches no array and must not enter the balance. A q
        // of 0.5 over 86400 s adds 43200.
        if (linked) total += dt * q;
    }
    for (int32_t i = 1; i <= r.ngridFgw && static_cast<size_t>(i) <= d.interflow.size(); ++i) {
        const double q = d.interflow[static_cast<size_t>(i - 1)];
        if (static_cast<size_t>(i) > entries.size()) continue;
        bool linked = false;
        for (int32_t link : entries[static_cast<size_t>(i - 1)])
            if (link < 0 && static_cast<size_t>(-link) <= sovqabrs.size()) {
                sovqabrs[at(-link)] += static_cast<float>(q);
                linked = true;
            }
        if (linked) total += dt * q;
    }
    WATER_BALANCE.coupledRiverInflow += total;
    WATER_BALANCE.runoffInterflowVolume += total;
    // 7. ArcEGMO's river inflows.
    for (size_t i = 0; i < d.riverInflow.size() && i < d.riverInflowLinks.size(); ++i)
        for (int32_t link : d.riverInflowLinks[i])
            if (link > 0 && 2 * static_cast<size_t>(link) <= brvqfab.size()) {
                // Each link owns two neighbouring floats and both get the inflow; the size test on
                // 2 x link covers the second. Nothing is cleared here, so the values add to what
                // the array holds.
                brvqfab[2 * at(link)] += static_cast<float>(d.riverInflow[i]);
                brvqfab[2 * at(link) + 1] += static_cast<float>(d.riverInflow[i]);
            }
    // 8. The boundary inflows, shared among the cells of each inflow.
    if (r.nRand > 0) {
        for (const auto& [inflow, condition] : d.inflowCells) {
            if (inflow < 1 || static_cast<size_t>(inflow) > d.boundaryInflow.size()) continue;
            // The inflow is split evenly: 0.6 over 3 cells gives 0.2 each. The lower bound of 1
            // prevents a division by zero.
            const int32_t cells = std::max(d.cellsPerInflow[at(inflow)], 1);
            const auto value = static_cast<float>(d.boundaryInflow[at(inflow)] / cells);
            if (std::fabs(value) > 1e20f)
                CONSOLE::writeFree("qrand:  " + std::to_string(inflow) + " " + number(value));
            // The value goes into the sixth word of the record: with 8 words, condition 3 gives 8
            // x 2 + 5 = 21. The array is an integer one, so the bits of the float are stored, not
            // a rounded number; words >= 6 keeps the write inside the record.
            const size_t word = static_cast<size_t>(words) * at(condition) + 5;
            if (condition >= 1 && words >= 6 && word < georbg.size()) georbg[word] = std::bit_cast<int32_t>(value);
        }
    }
}
