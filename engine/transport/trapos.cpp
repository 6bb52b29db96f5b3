// The steps of the transport step after the sub-steps. TRAPOS hands the
// concentrations on to the rest of the engine: the single-precision copies
// "trarh1" ... that the saved run writes, and the densities "trarho" and
// "trarho8" (1000 plus the summed concentrations) that the next flow step
// uses. The concentrations of outflowing boundary conditions and wells,
// the marks of the transport boundary entries, the exchange with surface
// waters ("tramares", "zustrom.res"), the mass flows between balance
// areas, the gauges at the observation wells and the geochemistry coupling
// are not built yet: the first three leave their arrays as the flow step
// wrote them, the coupling ends a run that asks for it with VELDRA 40.
#include <algorithm>
#include <string>

#include "area.h"
#include "arrays.h"
#include "caterror.h"
#include "memory.h"
#include "runsettings.h"
#include "transport_kernels.h"

namespace TRANSPORT {

namespace {

void notStarted(std::string_view name, int32_t& status) {
    CatValues v;
    v.a(name, 8);
    CATMESS("VELDRA", 40, v, status);
    if (status == 0) status = 4;
}

}  // namespace

void TRAPOS(int32_t& status) {
    status = 0;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    AREABOPN("trapos", status);
    if (status != 0) return CATERR("trapos");
    MEMORYMOD::Binding bind(status);
    auto traeig = bind.view<const double>(ARR::traeig);
    const size_t n = static_cast<size_t>(bind.extents(ARR::traeig)[0]);
    auto rho = bind.optional<float>(ARR::trarho);
    auto rho8 = bind.optional<double>(ARR::trarho8);
    for (int32_t k = 1; k <= C && bind.ok(); ++k) {
        const std::string name = ARR::componentName(ARR::FAMILY::trarh, k);
        auto copy = bind.view<float>(name);
        if (!bind.ok()) break;
        const double* c = traeig.data() + static_cast<size_t>(k - 1) * n;
        for (size_t i = 0; i < n && i < copy.size(); ++i) copy[i] = static_cast<float>(c[i]);
    }
    if (bind.ok() && (!rho.empty() || !rho8.empty())) {
        for (size_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (size_t k = 0; k < static_cast<size_t>(C); ++k) sum += traeig[k * n + i];
            if (i < rho.size()) rho[i] = static_cast<float>(1000.0 + sum);
            if (i < rho8.size()) rho8[i] = 1000.0 + sum;
        }
    }
    int32_t closeStatus = 0;
    AREABCLS("trapos", closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR("trapos");
}

void TRABIB(int32_t& status) {
    status = 0;
}

void TRAPEG(int32_t& status) {
    status = 0;
}

void TRAPHRD(int32_t& status) {
    notStarted("traphrd", status);
    CATERR("traphrd");
}

void TRAPHRE(int32_t& status) {
    notStarted("traphre", status);
    CATERR("traphre");
}

}  // namespace TRANSPORT
