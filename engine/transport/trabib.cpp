// The solute carried between balance areas: for every keyed pair of areas
// (the first area the mass leaves, the second it enters) and every
// component, the mass that the flow of the current step carries per second
// from the first into the second, each flow with the concentration of the
// volume it leaves. Row k + 1 of "geobib96" holds component k (row 1 is the
// water of the flow balance), from which the hydrograph writer fills
// "gangline.bib".
#include <algorithm>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_balances.h"
#include "engine/flow/subrun_step.h"
#include "transport_kernels.h"

namespace TRANSPORT {

void TRABIB(std::span<const double> concentrations, std::span<const int32_t> divindst,
            std::span<const int32_t> divindex, std::span<const float> sovrat, std::span<const int32_t> pavbin,
            std::span<const int32_t> geoblki, std::span<double> work, int32_t K, int32_t& status) {
    status = 0;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const int32_t nv = DIVIERDATA.nvol;
    const size_t n = static_cast<size_t>(std::max(nv, 0));
    if (K < 1 || C < 1) return;
    const int32_t index = MEMORYMOD::required(ARR::geobib96, status);
    if (status != 0) return CATERR("trabib");
    const bool startValues = CURRENT_INTERVAL.row == 1 && FLOW_STEP.hydrographContinuation == 0;
    for (int32_t k = 1; k <= C; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        if (concentrations.size() < (kk + 1) * n) break;
        balancePairFlows(divindst, divindex, sovrat, pavbin, geoblki, work, nv, K, concentrations.subspan(kk * n, n));
        const std::span<const double> rates = work.first(static_cast<size_t>(K));
        MEMWD3(index, rates, k + 1, k + 1, 1, K, 2, 2, status);
        if (status == 0 && startValues) MEMWD3(index, rates, k + 1, k + 1, 1, K, 1, 1, status);
        if (status != 0) return CATERR("trabib");
    }
}

void TRABIB(std::string_view concentrationArray, int32_t& status) {
    status = 0;
    const int32_t K = std::max(SUBBLDWORK::dimension(ARR::geoblki, 2), 0);
    auto work = SUBBLDWORK::chunk<double>(std::max(K, 1));
    if (!SUBBLDWORK::enoughSpace("TRANS", status)) return CATERR("trabib");
    MEMORYMOD::Binding bind(status);
    auto concentrations = bind.view<const double>(concentrationArray);
    auto divindst = bind.view<const int32_t>(ARR::divindst);
    auto divindex = bind.view<const int32_t>(ARR::divindex);
    auto sovrat = bind.view<const float>(ARR::sovrat);
    auto pavbin = bind.optional<const int32_t>(ARR::pavbin);
    auto geoblki = bind.view<const int32_t>(ARR::geoblki);
    const int32_t n = DIVIERDATA.nvol;
    if (bind.ok() && (!neighbourStructureFits(divindst, divindex, n, static_cast<int32_t>(sovrat.size())) ||
                      geoblki.size() < 2 * static_cast<size_t>(K))) {
        CATMESS("TRANS", 110, CatValues{}, status);
        if (status == 0) status = 4;
    }
    if (!bind.ok()) return CATERR("trabib");
    TRABIB(concentrations, divindst, divindex, sovrat, pavbin, geoblki, work, K, status);
}

}  // namespace TRANSPORT
