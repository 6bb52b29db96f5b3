// The coupling table of an interval: the couplings of the grid as one list
// with their volumes, directions and dispersive conductances, so that the
// passes of a sub-step run over the couplings in their numbering without
// walking the neighbour lists and without forming again what holds for the
// interval.
#include <algorithm>

#include "transport_kernels.h"

namespace TRANSPORT {

void prepareCouplings(std::span<const Logical> traaus, std::span<const int32_t> divindst,
                      std::span<const int32_t> divindex, std::span<const float> trahmz, std::span<const float> tradis,
                      std::span<const float> widthX, std::span<const float> widthY, std::span<const float> divdz,
                      std::span<const float> totalPorosity, bool chemistry, const CouplingTable& table) {
    const size_t K = trahmz.size();
    const int32_t n = static_cast<int32_t>(traaus.size());
    for (int32_t i = 1; i <= n; ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        forwardCouplings(divindst, divindex, i, [&](int32_t d, int32_t j, int32_t L) {
            const size_t jj = static_cast<size_t>(j - 1), l = static_cast<size_t>(L - 1);
            table.owner[l] = i;
            table.neighbour[l] = j;
            table.direction[l] = static_cast<uint8_t>(d);
            table.dispersion[l] = 0.0;
            table.diffusion[l] = 0.0;
            if (traaus[ii] == 0 || traaus[jj] == 0) return;
            const float contact = trahmz[l];
            if (chemistry && d == 2 && !(contact > 0.0f)) return;
            double distance = 0.0, area = 0.0;
            if (d == 0) {
                distance = static_cast<double>((widthX[ii] + widthX[jj]) / 2.0f);
                area = static_cast<double>(contact) * std::min(widthY[ii], widthY[jj]);
            } else if (d == 1) {
                distance = static_cast<double>((widthY[ii] + widthY[jj]) / 2.0f);
                area = static_cast<double>(contact) * std::min(widthX[ii], widthX[jj]);
            } else {
                distance = static_cast<double>((divdz[ii] + divdz[jj]) / 2.0f);
                area = std::min(static_cast<double>(widthX[ii]) * widthY[ii],
                                static_cast<double>(widthX[jj]) * widthY[jj]);
            }
            if (!(distance > 0.0) || area == 0.0) return;
            const double factor = area / distance;
            table.dispersion[l] = static_cast<double>(tradis[static_cast<size_t>(d) * K + l]) * factor;
            table.diffusion[l] = static_cast<double>((totalPorosity[ii] + totalPorosity[jj]) / 2.0f) * factor;
        });
    }
}

}  // namespace TRANSPORT
