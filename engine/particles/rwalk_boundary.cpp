// Random walk: the exchange of the interval with everything through which
// water and solute enter or leave the model (boundary conditions, wells,
// surface waters, mass boundary records), as per-volume rates for the
// movement, and the sub-steps chosen by the shortest residence time of water
// in a boundary volume.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/modelbuild/edge_cells.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_state.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "random_walk.h"
#include "rwalk.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_flow.h"
#include "engine/transport/transport_kernels.h"

namespace PARTICLES {

namespace {
using SUBBLDWORK::exists;
}  // namespace

void substepPartition(double dt, double T, int32_t& substeps, float& length) {
    const double L = std::max(0.2 * T, 86400.0);
    substeps = 1;
    length = static_cast<float>(dt);
    if (dt > L) {
        substeps = static_cast<int32_t>(std::clamp<int64_t>(nearest(dt / L), 1, 1000000));
        length = static_cast<float>(dt / substeps);
    }
}

void heldSubsteps(const MoveInputs& in, int32_t& substeps, float& length) {
    if (in.prescribed.empty() || substeps < 1 || !(length > 0.0f)) return;
    const size_t n = std::min({in.prescribed.size(), in.water.size(), in.retardation.size(),
                               in.outflow.size(), in.faces.x.size() / 2, in.faces.y.size() / 2,
                               in.faces.z.size() / 2});
    // The share of its water that leaves a held volume per second: through
    // its faces (a face velocity is a share of the volume per second) and
    // with the water of its boundaries.
    double fastest = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (in.prescribed[i] == 0.0f) continue;
        double rate = 0.0;
        for (const std::span<float>& f : {in.faces.x, in.faces.y, in.faces.z})
            rate += std::max(0.0f, f[2 * i + 1]) + std::max(0.0f, -f[2 * i]);
        const double V = in.water[i];
        if (V > 1e-7 && in.outflow[i] < 0.0f) rate -= in.outflow[i] / V;
        const double R = in.retardation[i] >= 1.0f ? in.retardation[i] : 1.0;
        fastest = std::max(fastest, rate / R);
    }
    if (!(fastest > 0.0)) return;
    const double total = static_cast<double>(length) * substeps, L = 0.25 / fastest;
    if (!(length > L)) return;
    substeps = static_cast<int32_t>(std::clamp<double>(std::ceil(total / L), 1.0, 1000000.0));
    length = static_cast<float>(total / substeps);
}

void RWARND(double dt, bool constant, int32_t& substeps, float& length, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwarnd");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    const FlowCounts counts = flowCounts(status);
    if (status != 0) return fail();
    const int32_t nb = counts.nB, objects = counts.nW + counts.nL;
    const std::string copy = ARR::componentName(ARR::FAMILY::trarh, 1);
    MEMORYMOD::Binding bind(status);
    auto sovvol = bind.view<const double>(ARR::sovvol);
    auto R = bind.view<float>(ARR::rwaret);
    auto c = bind.view<const float>(copy);
    auto inflow = bind.view<float>(ARR::rwadmas);
    auto outflow = bind.view<float>(ARR::rwadmena);
    if (!bind.ok() || !bind.eachHolds(n, {ARR::rwaret, copy, ARR::rwadmas, ARR::rwadmena}) ||
        !bind.holds(ARR::sovvol, sovvol, 2 * int64_t{n}))
        return fail();
    // 1.
    std::fill(inflow.begin(), inflow.begin() + static_cast<std::ptrdiff_t>(nn), 0.0f);
    std::fill(outflow.begin(), outflow.begin() + static_cast<std::ptrdiff_t>(nn), 0.0f);
    std::vector<float> prescribed;
    const std::span<const double> V2 = sovvol.subspan(nn, nn);
    double T = 1e38;
    auto volume = [&](int32_t v) { return v >= 1 && v <= n ? static_cast<size_t>(v - 1) : nn; };
    std::vector<float>& water = RANDOM_WALK.boundaryWater;
    water.assign(nn, 0.0f);
    auto exchange = [&](size_t i, double q, double concentration) {
        water[i] = static_cast<float>(water[i] + q);
        if (q > 0.0) {
            inflow[i] = static_cast<float>(inflow[i] + q * concentration);
            T = std::min(T, V2[i] / q);
        } else if (q < 0.0) {
            outflow[i] = static_cast<float>(outflow[i] + q);
            T = std::min(T, -V2[i] / q);
        }
    };
    if (nb + objects > 0) {
        const int64_t series = int64_t{nb} + objects;
        auto sovhr = bind.view<const float>(ARR::sovhr);
        auto sovvr = bind.view<const float>(ARR::sovvr);
        if (!bind.ok() || !bind.holds(ARR::sovhr, sovhr, series) || !bind.holds(ARR::sovvr, sovvr, series)) return fail();
        // 2. Boundary conditions.
        if (nb >= 1) {
            auto ravinr = bind.view<const int32_t>(ARR::ravinr);
            auto raveig = bind.view<const float>(ARR::raveig);
            if (!bind.ok() || !bind.holds(ARR::ravinr, ravinr, nb) || !bind.holds(ARR::raveig, raveig, nb)) return fail();
            for (size_t k = 0; k < static_cast<size_t>(nb); ++k) {
                if (sovhr[k] == 0.0f && sovvr[k] == 0.0f) continue;
                EDGE_CELLS.spread(k, ravinr[k], [&](int32_t v, double share) {
                    if (const size_t i = volume(v); i != nn) exchange(i, sovvr[k] * share, raveig[k]);
                });
            }
        }
        // 3. Wells and surface waters.
        if (objects >= 1) {
            auto bgvnrb = bind.view<const int32_t>(ARR::bgvnrb);
            auto bgvinl = bind.view<const int32_t>(ARR::bgvinl);
            auto sovvrl = bind.view<const float>(ARR::sovvrl);
            auto brveig = bind.view<const float>(ARR::brveig);
            if (!bind.ok() || !bind.holds(ARR::bgvnrb, bgvnrb, objects)) return fail();
            size_t e = 0;
            for (size_t m = 0; m < static_cast<size_t>(objects); ++m) {
                const size_t first = e;
                e += static_cast<size_t>(std::max(bgvnrb[m], 0));
                const size_t s = static_cast<size_t>(nb) + m;
                if (sovhr[s] == 0.0f && sovvr[s] == 0.0f) continue;
                const double given = m < brveig.size() ? brveig[m] : 0.0;
                for (size_t el = first; el < e && el < bgvinl.size() && el < sovvrl.size(); ++el) {
                    const size_t i = volume(bgvinl[el]);
                    if (i < nn) exchange(i, sovvrl[el], given);
                }
            }
        }
    }
    // 4. The sub-steps.
    substepPartition(dt, T, substeps, length);
    const double booked = static_cast<double>(length) * substeps;
    // 5. Mass boundary records.
    std::vector<MigrationRecord>& records = WATERS_STATE.migration;
    if (!records.empty()) {
        prescribed.assign(nn, 0.0f);
        std::span<const int32_t> paviso;
        std::span<const float> sets, ne, ns;
        if (exists(ARR::geoisoth)) {
            paviso = bind.view<const int32_t>(ARR::paviso);
            sets = bind.view<const float>(ARR::geoisoth);
        }
        ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
        ns = bind.optional<const float>(ARR::pavns);
        if (!bind.ok() || !bind.holds(exists(ARR::sovne) ? ARR::sovne : ARR::pavne, ne, n) ||
            !bind.holdsIfBound(ARR::pavns, ns, n) || !bind.holdsIfBound(ARR::paviso, paviso, n))
            return fail();
        for (MigrationRecord& r : records) {
            const size_t i = volume(r.volume);
            if (i == nn) continue;
            const double cv = c[i], cb = r.concentration[0];
            if (r.value == 0.0) {
                // Fixed concentration: the volume must hold cb (dissolved
                // and sorbed).
                const double Rold = R[i];
                double Rnew = Rold;
                const int32_t s = paviso.empty() ? 0 : paviso[i];
                if (cb != cv && !constant && s >= 1 && static_cast<size_t>(s) * TRANSPORT::kIsothermWords <= sets.size()) {
                    const float* rec = sets.data() + static_cast<size_t>(s - 1) * TRANSPORT::kIsothermWords;
                    const double K = rec[TRANSPORT::kSorption], nF = rec[TRANSPORT::kExponent], b = rec[TRANSPORT::kLangmuir];
                    double Kp = 0.0;
                    if (std::fabs(nF - 1.0) < 1e-5) {
                        Kp = K / (1.0 + b * cb);
                    } else {
                        const double x = nF <= 1.0 ? std::max(cb, 1e-10) : cb;
                        Kp = K * std::pow(x, nF - 1.0) / (1.0 + b * cb);
                    }
                    const double porosity = static_cast<double>(ne[i]) + (ns.empty() ? 0.0 : ns[i]);
                    if (porosity > 0.0) Rnew = 1.0 + (1.0 - porosity) * Kp / porosity;
                    if (!std::isfinite(Rnew) || Rnew < 1.0) Rnew = Rold;
                }
                // The movement tops the volume up to this mass before its
                // first sub-step and after each one, and books what that
                // takes to the record: a rate of the interval's change on
                // top of it put the change into the volume once more in
                // every sub-step, which its outflow then carried on.
                prescribed[i] = static_cast<float>(cb * V2[i] * Rnew);
                R[i] = static_cast<float>(Rnew);
            } else {
                // A solute flux while the concentration lies in its window
                // (an upper bound of 0 is none).
                if (cv < r.lowerFlow || (r.upperFlow != 0.0 && cv > r.upperFlow)) continue;
                const double E = r.value * cb;
                inflow[i] = static_cast<float>(inflow[i] + E);
                r.second[0] = E;
            }
        }
        // A held volume holds its concentration whatever flows in: what
        // the water of its boundaries brings is no mass of its own (its
        // records book what holding it takes), where it entered besides
        // and the water leaving carried it on (a cell held at 1 fed with
        // water of 1 passed 1.2 on).
        for (size_t i = 0; i < nn; ++i)
            if (prescribed[i] != 0.0f) inflow[i] = 0.0f;
        int32_t index = 0;
        MEMDEF(ARR::rwamas1, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        if (status == 0) MEMWTR(index, prescribed, status);
        if (status != 0) return fail();
    }
    // 6. The interval's inflow mass in the balance.
    TRANSPORT::Accumulators& acc = TRANSPORT::TRANSPORT_STATE.balance;
    for (size_t i = 0; i < nn; ++i) {
        const double m = booked * static_cast<double>(inflow[i]);
        if (m > 0.0) acc.sources[0] += m;
        else acc.sinks[0] += m;
    }
}

}  // namespace PARTICLES
