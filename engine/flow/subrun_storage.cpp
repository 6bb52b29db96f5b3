// The coefficient pass of a sub-step with its storage terms, and the
// time-weighted flows after a sub-step.
#include <algorithm>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "flow_services.h"
#include "flow_state.h"
#include "foundation/base/parallel.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

// Prepares the terms sovd and sovrs of one sub-step and, once it is done, folds its flows into
// interval means. SOVTK drives the pass in a fixed order: clearing, recharge, bottom holds,
// channel exchange, storage, boundary conductances, then the boundary, well and lake terms. Steps
// pass data on through registered arrays that each binds by name, so a later step depends on what
// an earlier one wrote there. A nonzero status ends the pass. The leakage factors of lakes and the
// time weighting are separate entry points that SOVTK doesn't call.
int32_t horizontalWellCount(const FlowCounts& c, int32_t& status) {
    if (c.nW == 0) return 0;
    const int32_t index = MEMORYMOD::required(ARR::georbg, status);
    if (index == 0) return 0;
    int32_t length = 0, words = 0, rows = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, words, rows, d3, d4, status);
    if (status != 0) return 0;
    int32_t count = 0;
    // The rows of the wells follow those of the nB boundaries: with nB = 3 and nW = 2, rows 4 and
    // 5 are read. A table with fewer rows ends the count early instead of being read past its end.
    for (int32_t w = 1; w <= c.nW && c.nB + w <= rows; ++w) {
        std::array<int32_t, 1> kind{};
        MEMRI2(index, kind, 2, 2, c.nB + w, c.nB + w, status);
        if (status != 0) return 0;
        if (kind[0] > 2) ++count;
    }
    return count;
}

// Hands the pipe data of the wells to SOVDRV, with the conductances, depths and levels writable.
// The array sovdrv must exist before the call, because it is bound as a required view;
// boundaryTerms creates it when elevations are given.
bool horizontalWellPipes(const FlowCounts& c, std::span<const float> elevations, std::span<float> levels,
                         int32_t& status) {
    MEMORYMOD::Binding bind(status);
    auto segments = bind.view<const int32_t>(ARR::bgvnrb);
    auto volumes = bind.view<const int32_t>(ARR::bgvinl);
    auto radii = bind.view<const float>(ARR::bgvbrb);
    auto lengths = bind.view<const float>(ARR::bgvbfl);
    auto conductances = bind.view<float>(ARR::brvlrg);
    auto solx = bind.view<const double>(ARR::solx);
    auto depths = bind.view<float>(ARR::sovdrv);
    auto exchanges = bind.optional<float>(ARR::sovvbl);
    if (!holdsFlowCounts(bind)) return false;
    // Without a registered array the exchanges go to scratch space of the same length, so SOVDRV
    // gets a full span either way. The space check below comes after both scratch requests and
    // covers them together.
    if (exchanges.empty()) exchanges = chunk<float>(c.mW);
    auto slopes = chunk<float>(c.mW);
    if (!enoughSpace("SOVIER", status)) return false;
    const size_t wells = std::min(segments.size(), static_cast<size_t>(c.nW));
    // In solx the nW + nL well and lake nodes come before the volumes, so h starts behind them:
    // with nW = 2 and nL = 1, h[0] is solx[3]. The minimum keeps the subspan inside the array.
    const size_t nodes = std::min(solx.size(), static_cast<size_t>(c.nW + c.nL));
    SOVDRV({.segments = segments.first(wells),
            .total = c.mW,
            .volumes = volumes,
            .radii = radii,
            .lengths = lengths,
            .conductances = conductances,
            .slopes = slopes,
            .h = solx.subspan(nodes),
            .elevations = elevations,
            .depths = depths,
            .levels = levels,
            .exchanges = exchanges},
           status);
    return status == 0;
}

namespace {

// The terms of the boundary conditions, wells and lakes in the block
// "sovtkr".
bool boundaryTerms(std::span<double> sovd, std::span<double> sovrs, std::span<double> solad, const FlowCounts& c,
                   double tStart, double tEnd, double tNow, double dt, CallbackFn callback, int32_t& status) {
    return inBlock("sovtkr", status, [&]() {
        SovtkrArguments a;
        a.sovd = sovd;
        a.sovrs = sovrs;
        a.solad = solad;
        a.counts = c;
        a.tStart = tStart;
        a.tEnd = tEnd;
        a.tNow = tNow;
        a.dt = dt;
        a.channelExchange = RUN.control.grimexFirst;
        a.overflowExchange = RUN.control.grimexSecond;
        a.callback = callback;
        a.slices = FLOW_SERVICES.seepageSlices;
        MEMORYMOD::Binding bind(status);
        a.sovhr1 = bind.view<float>(ARR::sovhr1);
        a.sovh = bind.view<const float>(ARR::sovh);
        a.divz = bind.view<const float>(ARR::divz);
        a.sovhrm = bind.view<float>(ARR::sovhrm);
        a.sovvrm = bind.view<float>(ARR::sovvrm);
        // The arrays of the boundaries are required views, so they are bound only when there are
        // boundaries; otherwise an array that was never made would fail the block. Their spans
        // then stay empty in the arguments.
        if (c.nB >= 1) {
            a.ravhri = bind.view<float>(ARR::ravhri);
            a.ravvri = bind.view<float>(ARR::ravvri);
            a.ravlri = bind.view<float>(ARR::ravlri);
            a.ravinr = bind.view<const int32_t>(ARR::ravinr);
            a.ravhql = bind.view<const int32_t>(ARR::ravhql);
            a.sovlr = bind.view<float>(ARR::sovlr);
        }
        // These arrays are optional even when wells or lakes exist. One that is absent leaves an
        // empty span, which SOVTKR has to expect.
        if (c.nW + c.nL >= 1) {
            a.bgvefuo = bind.optional<const float>(ARR::bgvefuo);
            a.bgvnrb = bind.optional<const int32_t>(ARR::bgvnrb);
            a.brvhrg = bind.optional<const float>(ARR::brvhrg);
            a.brvvrg = bind.optional<const float>(ARR::brvvrg);
            a.brvlrg = bind.optional<const float>(ARR::brvlrg);
            a.bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
        }
        a.bgvbso = bind.optional<const float>(ARR::bgvbso);
        if (!holdsFlowCounts(bind)) return false;
        if (c.nB >= 1) {
            a.kinds = chunk<int32_t>(c.nB);
            a.givenHead = chunk<int32_t>(c.nB);
        }
        std::span<float> levels;
        if (!a.bgvbso.empty()) {
            levels = chunk<float>(c.mW);
            // Made on first need and kept for later passes, with at least one entry, so that the
            // pipe step can bind it as a required view.
            if (!exists(ARR::sovdrv)) {
                int32_t index = 0;
                MEMDEF(ARR::sovdrv, MEMORYMOD::kReal, 4, std::max(c.mW, 1), 0, 0, 0, index, status);
                if (status != 0) return false;
            }
        }
        if (!enoughSpace("SOVIER", status)) return false;
        a.horizontalWells = horizontalWellCount(c, status);
        if (status != 0) return false;
        // The pipes come before SOVTKR because both use brvlrg: SOVDRV gets it writable as its
        // conductances, and SOVTKR reads it afterwards.
        if (a.horizontalWells >= 1 && !horizontalWellPipes(c, a.bgvbso, levels, status)) return false;
        SOVTKR(a, status);
        return status == 0;
    });
}

}  // namespace

void SOVTK(std::span<double> sovd, std::span<double> sovrs, std::span<double> solad, double tStart, double tEnd,
           double tNow, double dt, int32_t nsub, int32_t offset, int32_t mWL, CallbackFn callback,
           int32_t& status) {
    (void)mWL;
    status = 0;
    GEOTIME(1, "sovtk");
    // Every failing exit goes through here, so that the timer started above is stopped and the
    // routine's name is reported. A new early return on error must use it too.
    auto fail = [&]() {
        GEOTIME(2, "sovtk");
        CATERR("sovtk");
    };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    // 2.
    PARALLEL::forRanges(2 * static_cast<size_t>(c.n), 2 * kVolumesPerPart,
                        [&](size_t begin, size_t end) { std::fill(sovd.begin() + begin, sovd.begin() + end, 0.0); });
    PARALLEL::forRanges(3 * static_cast<size_t>(c.n), 2 * kVolumesPerPart,
                        [&](size_t begin, size_t end) { std::fill(sovrs.begin() + begin, sovrs.begin() + end, 0.0); });
    // 3.
    runRecharge(sovrs, tNow, dt, offset, status);
    if (status != 0) return fail();
    // A steady run's recharge withdrawals in cells dry at the sub-step's
    // start start held at their bottom.
    if (!holdsAtBottom()) {
        clearBottomCells(0);
    } else if (!inBlock("sovbot", status, [&]() {
                   MEMORYMOD::Binding bind(status);
                   auto sovq = bind.view<const float>(ARR::sovq);
                   auto bottom = bind.view<const float>(ARR::divz);
                   if (!holdsFlowCounts(bind)) return false;
                   startBottomHolds(sovd, sovrs, sovq, FLOW_STATE.bottomDry, bottom, offset, c.n);
                   return true;
               })) {
        return fail();
    }
    // 4. Channel exchange with a coupled surface-water model.
    if (RUN.control.grimexFirst) {
        inBlock("grimex", status, [&]() {
            // Both channel arrays are made in the first coupled pass, one value per ngrid. Only
            // sovqk is tested, so the two must be created and removed together.
            if (!exists(ARR::sovqk)) {
                int32_t index = 0;
                MEMDEF(ARR::sovqk, MEMORYMOD::kReal, 4, c.ngrid, 0, 0, 0, index, status);
                if (status == 0) MEMDEF(ARR::sovqkt, MEMORYMOD::kReal, 4, c.ngrid, 0, 0, 0, index, status);
                if (status != 0) return false;
            }
            // The channel exchange is a service that may not be installed. Testing the pointer
            // turns that case into an error status instead of a call through null.
            if (FLOW_SERVICES.grimexk == nullptr) {
                flowStepMissing("GRIMEXK", status);
                return false;
            }
            MEMORYMOD::Binding bind(status);
            auto z = bind.view<const float>(ARR::divz);
            auto dz = bind.view<const float>(ARR::divdz);
            auto heads = bind.view<const float>(ARR::sovh);
            auto channel = bind.view<float>(ARR::sovqk);
            if (!holdsFlowCounts(bind)) return false;
            FLOW_SERVICES.grimexk(z, dz, heads, channel, sovrs, tNow, dt, offset, callback, status);
            return status == 0;
        });
        if (status != 0) return fail();
    }
    // 5.
    inBlock("sovtks", status, [&]() {
        SOVTKS(sovd, sovrs, nsub, offset, status);
        return status == 0;
    });
    if (status != 0) return fail();
    // 6.
    if (c.nB >= 1) {
        // SOVLR gets sovlr writable as its conductance, and boundaryTerms passes the same array on
        // to SOVTKR, so this block has to run first.
        inBlock("sovlr", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto kinds = bind.view<const int32_t>(ARR::ravhql);
            auto volumes = bind.view<const int32_t>(ARR::ravinr);
            auto heads = bind.view<const float>(ARR::ravhri);
            auto flows = bind.view<const float>(ARR::ravvri);
            auto sovh = bind.view<const float>(ARR::sovh);
            auto bottom = bind.view<const float>(ARR::divz);
            auto thickness = bind.view<const float>(ARR::divdz);
            auto kf = bind.view<const float>(conductivityArray());
            auto face = bind.view<const float>(ARR::divlrf);
            auto conductance = bind.view<float>(ARR::sovlr);
            if (!holdsFlowCounts(bind)) return false;
            SOVLR({.kinds = kinds,
                   .volumes = volumes,
                   .heads = heads,
                   .flows = flows,
                   .sovh = sovh,
                   .bottom = bottom,
                   .thickness = thickness,
                   .kf = kf,
                   .face = face,
                   .conductance = conductance},
                  tStart, tEnd, tNow, dt, status);
            return status == 0;
        });
        if (status != 0) return fail();
    }
    // 7.
    if (c.nB + c.nW + c.nL == 0) {
        // A model without boundaries, wells and lakes is finished here, with the timer stopped as
        // on the other exits.
        GEOTIME(2, "sovtk");
        return;
    }
    // 8.
    if (!boundaryTerms(sovd, sovrs, solad, c, tStart, tEnd, tNow, dt, callback, status)) return fail();
    GEOTIME(2, "sovtk");
}

// Finds for each volume a storage coefficient c and a head H, and stores c in sovd and c * H in
// sovrs. Inputs are indexed by volume, the two results by offset + volume: with offset 3, volume 0
// goes to entry 3. The old heads in h0 can be changed on the way.
void SOVTKS(std::span<double> sovd, std::span<double> sovrs, int32_t nsub, int32_t offset, int32_t& status) {
    status = 0;
    const bool three = nsub == 3;
    MEMORYMOD::Binding bind(status);
    // With nsub = 3 thickness and porosity hold three values per volume, so volume 2 reads entries
    // 6, 7 and 8. Otherwise there is one per volume, and pavdzs takes precedence over divdz where
    // it exists.
    auto thickness = bind.view<const float>(three              ? ARR::divdzm
                                                      : exists(ARR::pavdzs) ? ARR::pavdzs
                                                                         : ARR::divdz);
    auto porosity = bind.view<const float>(three ? ARR::pavnes : ARR::pavne);
    auto s0 = bind.view<const float>(ARR::pavs0);
    auto bottom = bind.view<const float>(ARR::divz);
    auto floor = bind.view<const float>(ARR::divzmn);
    auto area = bind.view<const float>(ARR::divdf);
    auto kfd = bind.view<const float>(ARR::sovkfd);
    auto h0 = bind.view<double>(ARR::solh0);
    auto states = bind.view<int32_t>(ARR::sovzus);
    auto rho = bind.optional<const double>(ARR::trarho8);
    if (status != 0) return CATERR("sovtks");
    // The length of divzmn sets the number of volumes. The other arrays are indexed without a
    // check and must match it, with two entries per volume in sovzus.
    const size_t N = floor.size();
    const size_t layers = three ? 3 : 1;
    // A volume drains through the contact below it where that passes water.
    const float smallest = static_cast<float>(RUN.control.smallestConductivity());
    // Each volume's terms are its own: the volumes in parts on the cores.
    PARALLEL::forRanges(N, kVolumesPerPart, [&](size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            const float t1 = thickness[layers * v];
            const float t2 = three ? thickness[3 * v + 1] : 0.0f, t3 = three ? thickness[3 * v + 2] : 0.0f;
            const double T = static_cast<double>(t1) + t2 + t3;
            const double z = bottom[v], A = area[v];
            const double h = h0[v];
            const double ne1 = porosity[layers * v];
            // State 1 is the starting case: the head stands in the lowest layer and the pore space
            // fills or drains. With ne1 = 0.2, A = 100, z = 10, t1 = 5 and h = 12, c is 20 and
            // sovrs gets 240.
            int32_t s = 1;
            double c = ne1 * A, H = h;
            if (T < kThin) {
                H = z;
            } else if (h < z) {
                // A head below the bottom has two outcomes. If the volume lies above its floor and
                // its lower contact conducts enough, it gets state 0 and stores nothing. Otherwise
                // it stays in state 1 and its old head is lifted to the bottom, in h0 as well, so
                // later readers of h0 see the same head as this term. With z = 10 and h = 9.5, a
                // floor of 10 gives h0 = 10.
                if (bottom[v] > floor[v] && kfd[v] > 0.0f && !belowConductivity(kfd[v], smallest)) {
                    s = 0;
                    c = 0.0;
                    H = 0.0;
                } else {
                    h0[v] = z;
                    H = z;
                }
            } else if (h < z + t1) {
                // state 1
            } else if (!three) {
                // A head at or above the top of a single layer fills the volume, so storage comes
                // from s0 over the whole thickness instead of from porosity. With s0 = 0.0001, A =
                // 100 and T = 5, c falls to 0.05.
                s = 4;
                c = static_cast<double>(s0[v]) * A * T;
            } else if (h < z + t1 + t2) {
                // The layer that holds the head supplies the porosity. With z = 10 and layers of
                // 2, 3 and 5, a head of 13 lies below 15 and takes the second; a head of exactly
                // 15 takes the third.
                s = 2;
                c = static_cast<double>(porosity[3 * v + 1]) * A;
            } else if (h < z + t1 + t2 + t3) {
                s = 3;
                c = static_cast<double>(porosity[3 * v + 2]) * A;
            } else {
                s = 4;
                c = static_cast<double>(s0[v]) * A * T;
            }
            const size_t g = static_cast<size_t>(offset) + v;
            sovd[g] = c;
            sovrs[g] = c * H;
            states[2 * v] = s;
            states[2 * v + 1] = s;
            if (!rho.empty()) {
                // Density relative to 1000 scales both terms alike: 1025 gives a factor of 1.025.
                // The head they stand for, sovrs / sovd, is unchanged.
                sovd[g] *= rho[v] / 1000.0;
                sovrs[g] *= rho[v] / 1000.0;
            }
        }
    });
    // Set after the parallel loop, when the state pairs of all volumes are written.
    FLOW_STATE.volumeStatesEvaluated = true;
}

// Goes through the lakes in order and lets BRVLG8 work on each one's own slice of the element and
// factor arrays. Without lakes it returns with status 0 before binding anything.
void lakeLeakageFactors(int32_t& status) {
    status = 0;
    const FlowCounts c = flowCounts(status);
    if (status != 0 || c.nL < 1) return;
    inBlock("sovlrg", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto levels = bind.view<const float>(ARR::geobgh);
        auto counts = bind.view<const int32_t>(ARR::bgvnrb);
        auto elements = bind.view<const int32_t>(ARR::bgvinl);
        auto heads = bind.view<const double>(ARR::solh);
        auto bottom = bind.view<const float>(ARR::divz);
        auto thickness = bind.view<const float>(ARR::divdz);
        auto kf = bind.view<const float>(conductivityArray());
        auto factors = bind.view<float>(ARR::brvlrg);
        if (status != 0 || !enoughSpace("SOVIER", status)) return false;
        // Counts the lake elements from 1, without those of the wells, which fill the first mW
        // places. With mW = 10 and lakes of 3 and 2 elements, start is 1 and then 4, and first is
        // 10 and then 13.
        int32_t start = 1;
        for (int32_t N = 1; N <= c.nL; ++N) {
            const size_t node = static_cast<size_t>(c.nW + N - 1);
            const int32_t count = counts[node];
            const size_t first = static_cast<size_t>(c.mW + start - 1);
            // Tested before the slices are cut, since a span can't check its own bounds. The
            // negative case comes first because the cast would turn it into a huge length.
            if (count < 0 || first + static_cast<size_t>(count) > elements.size() ||
                first + static_cast<size_t>(count) > factors.size()) {
                tooManyElements(status);
                return false;
            }
            BRVLG8(levels[node], elements.subspan(first, static_cast<size_t>(count)), heads, bottom, thickness, kf,
                   start, count, factors.subspan(first, static_cast<size_t>(count)), status);
            if (status != 0) return false;
            start += count;
        }
        return true;
    });
    if (status != 0) CATERR("sovlrg");
}

// Adds one sub-step's values to a mean over the interval T, each weighted by dt / T. With T = 10,
// flows of 5 over 4 and 10 over 6 give 2 + 6 = 8. The accumulator holds the full mean only once
// the sub-steps have filled T. T must not be zero.
void SOVVRS(std::span<const float> source, std::span<float> accumulator, int32_t count, double dt, double T,
            bool first, std::vector<double>& sums, int32_t& status) {
    status = 0;
    const double w = dt / T;
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // The running sums are kept in double, so rounding to float doesn't build up over many
    // sub-steps. If their number doesn't fit the count, they resume from the float accumulator
    // rather than from zero.
    if (!first && sums.size() != n) sums.assign(accumulator.begin(), accumulator.begin() + static_cast<std::ptrdiff_t>(n));
    sums.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // The first sub-step ignores what an earlier interval left in sums, so no separate
        // clearing is needed.
        sums[k] = (first ? 0.0 : sums[k]) + w * source[k];
        accumulator[k] = static_cast<float>(sums[k]);
    }
}

// Meant for one call per sub-step, as a repeated call would weight the same flows twice. The
// double sums persist in FLOW_STATE under the array's key, and firstSubStep decides whether they
// start anew.
void timeWeightedFlows(double dt, double tStart, double tEnd, int32_t& status) {
    status = 0;
    inBlock("sovvrs", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto flows = bind.view<const float>(ARR::sovvr);
        auto means = bind.view<float>(ARR::sovvrt);
        if (!holdsFlowCounts(bind)) return false;
        // The shorter of the two arrays sets the count, so neither is read or written past its
        // end.
        const auto count = static_cast<int32_t>(std::min(flows.size(), means.size()));
        SOVVRS(flows, means, count, dt, tEnd - tStart, FLOW_STATE.firstSubStep, FLOW_STATE.intervalSums[ARR::sovvrt],
               status);
        return status == 0;
    });
}
