// The stored mass of the transport section and the run totals of its mass
// balance: the initial balance at the first interval and the balance of
// every interval compare the stored mass with what the sub-steps booked
// (sources, sinks, decay, the stagnant store, the mass leaving the
// section), keep the run totals that the end of the run reports, and clear
// the accumulators for the next interval. The balance message of each
// interval, its history, the per-layer mass table and the file
// "balance.txt" are not written yet.
#include <algorithm>

#include "area.h"
#include "arrays.h"
#include "caterror.h"
#include "memory.h"
#include "runsettings.h"
#include "subrun_step.h"
#include "transport_kernels.h"

namespace TRANSPORT {

void TRABILA(std::span<const double> concentration, std::span<const Logical> active,
             std::span<const double> volume, std::span<const float> retardation, double& mass, int32_t& status) {
    status = 0;
    mass = 0.0;
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i] != 0 && volume[i] > 0.0) mass += retardation[i] * concentration[i] * volume[i];
}

void TRABIL(int32_t marker, double parameterChange, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("trabil"); };
    State& state = TRANSPORT_STATE;
    TransportMassTotals& totals = TRANSPORT_MASS;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    if (marker == -1) {
        totals = TransportMassTotals{};
        state.balancedComponents = RUN.control.transport.phreeqcTable ? std::max(C - 1, 0) : C;
    }
    const int32_t Cb = state.balancedComponents;
    // The stored mass of every balanced component: at the start of the flow
    // step for the initial balance, at its end otherwise.
    std::array<double, kComponentTable> masses{};
    const bool ok = [&]() {
        AREABOPN("trabil", status);
        if (status != 0) return false;
        MEMORYMOD::Binding bind(status);
        auto traeig = bind.view<const double>(ARR::traeig);
        auto traaus = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
        auto sovvol = bind.view<const double>(ARR::sovvol);
        auto traret = bind.view<const float>(ARR::traret);
        const size_t n = static_cast<size_t>(bind.extents(ARR::traaus)[0]);
        if (bind.ok() && (traeig.size() < n * static_cast<size_t>(Cb) || sovvol.size() < 2 * n ||
                          traret.size() < n * static_cast<size_t>(Cb))) {
            CATMESS("TRANS", 110, CatValues{}, status);
            if (status == 0) status = 4;
        }
        if (bind.ok()) {
            const size_t column = marker == -1 ? 0 : 1;
            for (size_t k = 0; k < static_cast<size_t>(Cb); ++k)
                TRABILA(traeig.subspan(k * n, n), traaus.first(n), sovvol.subspan(column * n, n),
                        traret.subspan(k * n, n), masses[k], status);
        }
        int32_t closeStatus = 0;
        AREABCLS("trabil", closeStatus);
        if (status == 0) status = closeStatus;
        return status == 0;
    }();
    if (!ok) return fail();

    Accumulators& acc = state.balance;
    double stored = 0.0;
    for (size_t k = 0; k < static_cast<size_t>(Cb); ++k) stored += masses[k];
    if (marker == -1) {
        state.previousMass = masses;
        totals.initialMass = totals.mass = stored;
        acc.clear();
        return;
    }
    acc.sources[0] += parameterChange;
    for (size_t k = 0; k < static_cast<size_t>(Cb); ++k) {
        totals.sources += acc.sources[k];
        totals.sinks += acc.sinks[k];
        totals.decay += acc.decay[k];
        totals.sorption += acc.stagnant[k];
        totals.leaving += acc.leaving[k];
    }
    totals.mass = stored;
    state.previousMass = masses;
    acc.clear();
}

}  // namespace TRANSPORT
