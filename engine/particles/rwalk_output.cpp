// Random walk: what the rest of the engine reads after an interval (the
// concentrations of outflowing boundaries, mass boundary records and
// extracting wells, the particle points for the saved run) and the mass
// balance of the interval.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/modelbuild/edge_cells.h"
#include "foundation/base/numberfit.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "random_walk.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "rwalk.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_flow.h"
#include "engine/flow/subrun_step.h"
#include "engine/transport/transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace PARTICLES {

namespace {

// Boundary flows whose absolute value lies below this count as zero when RWAPOS decides which
// conditions take the concentration of their volume.
constexpr float kSmallFlow = 1.0e-10f;

void line(const std::string& text) {
    ERRORLOGMOD::OUTMESS(text);
}

// The mass per model layer after the last interval (at most 72 characters
// a line).
void layerListing(std::span<const double> masses, std::span<const int32_t> divizu) {
    // At least one layer row is listed even when the model's layer count reads 0, and at most 999.
    const int32_t L = std::clamp(MODEL_SPOOL.l, 1, 999);
    // One slot more than there are layers: index L collects the total, indices 0 to L-1 hold
    // layers 1 to L.
    std::vector<double> layers(static_cast<size_t>(L) + 1, 0.0);
    for (size_t i = 0; i < masses.size(); ++i) {
        const double mass = masses[i];
        // A volume without an entry in divizu gets layer 0, so its mass is missing from the layer
        // rows but still enters the total.
        const int32_t k = i < divizu.size() ? TRANSPORT::volumeLayer(divizu[i]) : 0;
        if (k >= 1 && k <= L) layers[static_cast<size_t>(k - 1)] += mass;
        layers[static_cast<size_t>(L)] += mass;
    }
    const TRANSPORT::LayerMassWords words = TRANSPORT::layerMassWords("Massebilanz", MODEL_TIME.densityUnit > 4);
    line(" ");
    line(words.title);
    line(words.columns);
    line(" ");
    for (int32_t k = 1; k <= L; ++k) {
        // A layer number of more digits than its three columns whole.
        line(NUMBERFIT::integer(k, 3).text + "  " + exponentText(layers[static_cast<size_t>(k - 1)], 12, 5));
    }
    // With a single layer the total would only repeat the row above it.
    if (L > 1) {
        line(" ");
        line(std::string(5, ' ') + exponentText(layers[static_cast<size_t>(L)], 12, 5));
    }
}

// The particles that lie in dry volumes, which no wet volume below them
// took (a volume of the lowest layer that fell dry keeps them on its
// bottom): their cells read 0, since no water holds them, and their mass is
// the volume's mass in the balance, so that the aquifer's mass stays that
// of all particles. The message names how many lie there and their mass.
bool heldInDryVolumes(std::span<double> masses, int32_t& status) {
    const int32_t n = static_cast<int32_t>(masses.size());
    MEMORYMOD::Binding bind(status);
    auto counts = bind.view<const int32_t>(ARR::rwanzrwa);
    auto head = bind.view<const float>(ARR::sovh);
    auto bottom = bind.view<const float>(ARR::divz);
    if (!bind.ok() || !bind.eachHolds(n, {ARR::rwanzrwa, ARR::sovh, ARR::divz})) return false;
    int64_t particles = 0;
    int32_t volumes = 0;
    for (size_t i = 0; i < masses.size(); ++i) {
        // Volumes that hold water, or have no particle, keep the mass the caller worked out from
        // their concentration.
        if (holdsWater(head[i], bottom[i]) || counts[i] < 1) continue;
        // Replaces the caller's value in place, so the sum over masses taken afterwards includes
        // these particles. With 4 particles of mass 0.5 the volume's entry becomes 2.
        masses[i] = static_cast<double>(counts[i]) * RANDOM_WALK.mass;
        particles += counts[i];
        ++volumes;
    }
    if (particles == 0) return true;
    CatValues v;
    // The particle sum is 64 bits wide but the message field takes 32, so the number is capped;
    // the mass beside it comes from the uncapped sum.
    v.i(static_cast<int32_t>(std::min<int64_t>(particles, INT32_MAX)))
        .r(static_cast<float>(static_cast<double>(particles) * RANDOM_WALK.mass))
        .i(volumes);
    CATMESS("RWALK", 130, v, status);
    return status == 0;
}

}  // namespace

// Fills one row of five doubles per particle: location code, x, y, z and the volume the particle
// came from. The loop stops at the last row that fits completely, so a walpoint of 12 values takes
// two rows even if count is 3.
void RWAITOB(ParticleList particles, int32_t count, std::span<double> walpoint, std::span<const int32_t> divizu) {
    for (size_t k = 0; k < static_cast<size_t>(std::max(count, 0)) && 5 * k + 4 < walpoint.size(); ++k) {
        const int32_t v = particles.volume(k);
        double* p = &walpoint[5 * k];
        // Volume numbers start at 1, hence the shift by one; a particle whose number lies outside
        // divizu gets code 0 instead of an out-of-range read.
        p[0] = v >= 1 && static_cast<size_t>(v) <= divizu.size() ? locationCode(divizu[static_cast<size_t>(v - 1)]) : 0;
        // The coordinates pass through single precision before they are stored as doubles, so the
        // saved points carry no more than float accuracy.
        p[1] = static_cast<float>(particles.x(k));
        p[2] = static_cast<float>(particles.y(k));
        p[3] = static_cast<float>(particles.z(k));
        p[4] = particles.origin(k);
    }
}

// Must run before RWABIL for the same interval: it books the collected outflow into the
// accumulators that RWABIL balances and then clears. The boundary and well steps run only if there
// are such conditions, while the particle points are renewed in either case.
void RWAPOS(int32_t& status) {
    status = 0;
    auto fail = [&]() {
        // A failure must leave a positive status, so an unset or negative one becomes 4; a
        // positive code from a called routine is kept.
        if (status <= 0) status = 4;
        CATERR("rwapos");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    TRANSPORT::Accumulators& acc = TRANSPORT::TRANSPORT_STATE.balance;
    // 1. The mass that left with the outflow.
    const double out = RANDOM_WALK.outflow;
    // The sign selects the account: a negative sum goes to the sinks, which stay negative, and a
    // positive one to the sources.
    if (out < 0.0) acc.sinks[0] += out;
    else if (out > 0.0) acc.sources[0] += out;
    // Reset once booked, so that the next interval does not count the same mass again.
    RANDOM_WALK.outflow = 0.0;
    const FlowCounts counts = flowCounts(status);
    if (status != 0) return fail();
    const int32_t nb = counts.nB, nw = counts.nW, ng = counts.nL;
    const double dt = intervalEnd() - intervalStart();
    {
        MEMORYMOD::Binding bind(status);
        auto c = bind.view<const double>(ARR::rwaeig);
        if (!bind.ok() || !bind.holds(ARR::rwaeig, c, n)) return fail();
        if (nb + nw + ng > 0) {
            // 2. Boundary conditions with outflow or none take the
            // concentration of their volume; tiny flows are none.
            auto sovhr = bind.view<const float>(ARR::sovhr);
            auto sovvr = bind.view<float>(ARR::sovvr);
            const int64_t series = int64_t{nb} + nw + ng;
            if (!bind.ok() || !bind.holds(ARR::sovhr, sovhr, series) || !bind.holds(ARR::sovvr, sovvr, series))
                return fail();
            // Step 3 changes this copy, not sovvr itself. It is written back only when there are
            // mass boundary records; otherwise the zeroing of tiny flows affects just the
            // selection in step 2.
            std::vector<float> flow(sovvr.begin(), sovvr.begin() + series);
            for (int32_t b = 0; b < nb; ++b)
                if (std::fabs(flow[static_cast<size_t>(b)]) < kSmallFlow) flow[static_cast<size_t>(b)] = 0.0f;
            std::span<float> raveig;
            if (nb > 0) {
                auto ravinr = bind.view<const int32_t>(ARR::ravinr);
                raveig = bind.view<float>(ARR::raveig);
                if (!bind.ok() || !bind.holds(ARR::ravinr, ravinr, nb) || !bind.holds(ARR::raveig, raveig, nb))
                    return fail();
                for (size_t b = 0; b < static_cast<size_t>(nb); ++b) {
                    // A condition whose sovhr is 0 is passed over, and one with a positive flow
                    // keeps the concentration it already has.
                    if (sovhr[b] == 0.0f || flow[b] > 0.0f) continue;
                    double mean = 0.0;
                    bool inside = false;
                    // A condition may be spread over several volumes; their concentrations are
                    // weighted by share. Shares of 0.25 and 0.75 with concentrations 8 and 4 give
                    // 2 + 3 = 5.
                    EDGE_CELLS.spread(b, ravinr[b], [&](int32_t v, double share) {
                        if (v < 1 || v > n) return;
                        mean += share * c[static_cast<size_t>(v - 1)];
                        inside = true;
                    });
                    // If none of the volumes lies in the grid, the stored concentration stays
                    // instead of being overwritten with 0.
                    if (inside) raveig[b] = static_cast<float>(mean);
                }
            }
            // 3. Mass boundary records: their water rate from the mass of
            // the step, as a tiny mark on the boundary flow.
            const auto& records = WATERS_STATE.migration;
            if (!records.empty()) {
                for (const MigrationRecord& r : records) {
                    const int32_t b = r.condition;
                    // Condition numbers start at 1. This check also protects raveig, which remains
                    // an empty span when nb is 0.
                    if (b < 1 || b > nb) continue;
                    const size_t bb = static_cast<size_t>(b - 1);
                    const double cb = r.concentration[0], A = r.second[0];
                    double q = 0.0;
                    // With a nonzero value, A is divided by the concentration alone; in the two
                    // branches below A is also divided by the interval length. A zero
                    // concentration gives a rate of 0 rather than a division by zero.
                    if (r.value != 0.0) {
                        q = cb != 0.0 ? A / cb : 0.0;
                        raveig[bb] = static_cast<float>(cb);
                    } else if (A > 0.0) {
                        // For example A = 10 over dt = 5 at concentration 2 gives a rate of 1.
                        q = cb != 0.0 && dt > 0.0 ? A / (dt * cb) : 0.0;
                        raveig[bb] = static_cast<float>(cb);
                    } else {
                        // A mass that is zero or negative uses the present concentration of the
                        // record's volume, not that of the record. With A = -6, dt = 2 and cv = 3
                        // the rate is -1, so the sign of A survives in the mark.
                        const double cv = r.volume >= 1 && r.volume <= n ? c[static_cast<size_t>(r.volume - 1)] : 0.0;
                        q = cv > 0.0 && dt > 0.0 ? A / (dt * cv) : 0.0;
                        raveig[bb] = static_cast<float>(cv);
                    }
                    // The mark lies far below kSmallFlow, so it has to be set after the tiny flows
                    // are zeroed. If several records name the same condition, the last one
                    // determines both flow and concentration.
                    flow[bb] = 1.0e-20f * static_cast<float>(q);
                }
                // Comes before the well step, because sovvr is handed over there and must already
                // hold the marked flows.
                std::copy(flow.begin(), flow.end(), sovvr.begin());
            }
            // 4. Extracting wells take the mean concentration of the water
            // they draw.
            if (nw > 0) {
                TRANSPORT::BoundaryHandOver h;
                h.nB = nb;
                h.nW = nw;
                h.nL = ng;
                h.sovhr = sovhr;
                h.sovvr = sovvr;
                h.bgvnrb = bind.view<const int32_t>(ARR::bgvnrb);
                h.bgvinl = bind.view<const int32_t>(ARR::bgvinl);
                h.sovvrl = bind.view<const float>(ARR::sovvrl);
                h.brveig = bind.view<float>(ARR::brveig);
                // One check covers the four views bound just above; none of them may be used
                // before it.
                if (!bind.ok()) return fail();
                h.brvRows = bind.extents(ARR::brveig)[0];
                TRANSPORT::wellConcentrations(h, c.first(nn), nn, 1);
            }
        }
    }
    // 5. The particle points.
    if (!SUBBLDWORK::deleteIfThere(ARR::walpoint, status)) return fail();
    const int32_t count = PARTICLE_COUNTS.randomWalkParticles;
    if (count < 1) return;
    int32_t index = 0;
    MEMDEF(ARR::walpoint, MEMORYMOD::kDouble, 8, 5, count, 0, 0, index, status);
    if (status != 0) return fail();
    // The views are bound inside the block, after walpoint has been defined, so that they refer to
    // the new array.
    const bool filled = SUBBLDWORK::inBlock("rwaitob", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto points = bind.view<float>(ARR::rwapoint);
        auto walpoint = bind.view<double>(ARR::walpoint);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (!bind.ok() || !bind.holds(ARR::rwapoint, points, int64_t{kParticleWords} * count)) return false;
        RWAITOB(ParticleList{points}, count, walpoint, divizu);
        return true;
    });
    if (!filled) return fail();
}

// Called with initial set, it records the starting mass, clears the accounts and returns without a
// message. Later calls compare the mass with that of the previous call, report the balance and
// make the new mass the reference for the next one. An initial call must therefore come first.
void RWABIL(bool initial, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwabil");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    TRANSPORT::State& state = TRANSPORT::TRANSPORT_STATE;
    TRANSPORT::Accumulators& acc = state.balance;
    TransportMassTotals& totals = TRANSPORT_MASS;
    const std::string copy = ARR::componentName(ARR::FAMILY::trarh, 1);
    MEMORYMOD::Binding bind(status);
    auto c = bind.view<const double>(ARR::rwaeig);
    auto R = bind.view<const float>(ARR::rwaret);
    auto sovvol = bind.view<const double>(ARR::sovvol);
    if (!bind.ok() || !bind.eachHolds(n, {ARR::rwaeig, ARR::rwaret}) || !bind.holds(ARR::sovvol, sovvol, 2 * int64_t{n}))
        return fail();
    // 2. The initial mass.
    const std::span<const double> V = sovvol.subspan(initial ? 0 : nn, nn);
    std::vector<double> masses(nn, 0.0);
    for (size_t i = 0; i < nn; ++i) masses[i] = static_cast<double>(R[i]) * c[i] * V[i];
    // Has to precede the summation, since it puts particle masses in place of the entries of dry
    // volumes.
    if (!initial && !heldInDryVolumes(masses, status)) return fail();
    double M = 0.0;
    for (double m : masses) M += m;
    if (initial) {
        acc.clear();
        state.previousMass[0] = M;
        totals = TransportMassTotals{};
        totals.initialMass = totals.mass = M;
        return;
    }
    // 4. The mass per layer after the last interval.
    const int64_t T = SUBBLDWORK::elementCount(ARR::contim);
    // The last interval is the one whose row is one less than the number of elements in contim:
    // with 11 elements, row 10.
    if (CURRENT_INTERVAL.row == T - 1) {
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (!bind.ok()) return fail();
        layerListing(masses, divizu);
    }
    // 5. - 6. The balance of the interval.
    const double change = M - state.previousMass[0];
    const double S = acc.sources[0] + acc.sinks[0], D = acc.decay[0];
    // Sinks are already negative and decay is subtracted. If the mass falls from 100 to 92 with
    // sources 5, sinks -10 and decay 4, the change is -8, S - D is -9 and the balance error is 1.
    const double E = std::fabs(change - (S - D));
    CatValues v;
    const int32_t unit = MODEL_TIME.timeUnit;
    int32_t number = 1;
    // Units 1 to 5 give a time with its unit in message 1; any other unit gives the date of the
    // interval's end in message 3.
    if (unit >= 1 && unit <= 5) {
        // The interval's end as the other messages name a time.
        v.a(modelTimeInField(intervalEnd(), 11), 11).a(timeUnitText(unit), 4);
    } else {
        std::string date(10, ' ');
        GEODAT(date, CURRENT_INTERVAL.t2, 2);
        v.a(date, 10);
        number = 3;
    }
    v.i(PARTICLE_COUNTS.randomWalkParticles);
    // The order must match the fields of the message: mass per particle, total mass, change,
    // sources with sinks, decay, error.
    for (double x : {RANDOM_WALK.mass, M, change, S, D, E}) v.r(static_cast<float>(x));
    CATMESS("RWALK", number, v, status);
    if (status != 0) return fail();
    // 7. - 8. The run totals; the next interval starts afresh.
    totals.sources += acc.sources[0];
    totals.sinks += acc.sinks[0];
    totals.decay += D;
    totals.mass = M;
    state.previousMass[0] = M;
    // Cleared only after the totals have taken the values over; an early failure return leaves the
    // accounts as they are.
    acc.clear();
    // 9. The single-precision concentrations for the output.
    auto single = bind.view<float>(copy);
    if (!bind.ok() || !bind.holds(copy, single, n)) return fail();
    for (size_t i = 0; i < nn; ++i) single[i] = static_cast<float>(c[i]);
}

}  // namespace PARTICLES
