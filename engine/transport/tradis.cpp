// Dispersion coefficients of the couplings: the row of the mechanical
// dispersion tensor in the direction of every coupling, from the flow of
// the step. Molecular diffusion is added by the solution step.
#include <algorithm>
#include <cmath>

#include "foundation/base/runsettings.h"
#include "transport_kernels.h"

namespace TRANSPORT {

// Builds, for every coupling between two active volumes, the three x, y and z components of the
// dispersion tensor's row along that coupling. A first pass fills workX, workY and workZ, which
// must hold n values each; the second walks the forward couplings and averages those arrays over
// both volumes, so it cannot start before the first is complete. tradis needs room for 3*K values,
// one block of K per component, the layout dispersionConductance reads. Skipped couplings keep the
// zeros of the initial fill.
void TRADIS(const DispersionInputs& inputs, std::span<float> workX, std::span<float> workY,
            std::span<float> workZ, std::span<float> tradis, int32_t& status) {
    const auto& [traaus, divindst, divindex, sovrat, vx, vy, vz, effectivePorosity, stagnantPorosity,
                 transportPorosity, pavldis, widthX, widthY, trahmz] = inputs;
    status = 0;
    const size_t n = traaus.size();
    const size_t K = trahmz.size();
    // 1. - 2. The velocities weighted by the porosity.
    for (size_t v = 0; v < n; ++v) {
        // Multiplying by porosity turns the velocity into a flow per full cross-section, the same
        // measure as sovrat divided by a face area, so the two can be mixed in one tensor below.
        const float p = !transportPorosity.empty() ? transportPorosity[v] : effectivePorosity[v] + stagnantPorosity[v];
        workX[v] = vx[v] * p;
        workY[v] = vy[v] * p;
        workZ[v] = (vz.empty() ? 0.0f : vz[v]) * p;
    }
    // 3.
    std::fill(tradis.begin(), tradis.begin() + static_cast<std::ptrdiff_t>(3 * K), 0.0f);
    const float rT = RUN.control.transport.transversalFactor;
    const float rV = RUN.control.transport.verticalFactor;
    auto put = [&](int32_t L, float a, float b, float c) {
        // L counts from 1. With K = 100, coupling 7 fills elements 6, 106 and 206.
        const size_t l = static_cast<size_t>(L - 1);
        tradis[l] = a;
        tradis[K + l] = b;
        tradis[2 * K + l] = c;
    };
    // 4.
    for (int32_t j = 1; j <= static_cast<int32_t>(n); ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (traaus[jj] == 0) continue;
        const int32_t* rec = divindst.data() + 8 * jj;
        // The vertical components count for the horizontal couplings only
        // when the volume is in contact with a volume above it.
        bool vertical = false;
        // rec[3] counts the neighbours above; only the first of them is tested, and the answer for
        // volume j serves all its horizontal couplings.
        if (rec[3] > 0) {
            int32_t firstZ = 0;
            forwardCouplings(divindst, divindex, j, [&](int32_t d, int32_t, int32_t L) {
                if (d == 2 && firstZ == 0) firstZ = L;
            });
            vertical = firstZ != 0 && trahmz[static_cast<size_t>(firstZ - 1)] > 0.0f;
        }
        const float alpha = pavldis[jj];
        forwardCouplings(divindst, divindex, j,
                         [&, &sovrat = sovrat, &traaus = traaus, &trahmz = trahmz, &widthX = widthX,
                          &widthY = widthY](int32_t d, int32_t m, int32_t L) {
                             const size_t mm = static_cast<size_t>(m - 1);
                             const float h = trahmz[static_cast<size_t>(L - 1)];
                             // The return leaves this coupling alone, not the loop. The negated
                             // comparison also rejects a NaN thickness.
                             if (traaus[mm] == 0 || !(h > 0.0f)) return;
                             const float q = sovrat[static_cast<size_t>(L - 1)];
                             // The velocities' squares and products in double:
                             // those of a tight aquifer's slow flow (5e-20 m/s)
                             // lie below the smallest normal single number,
                             // which the engine flushes to zero.
                             if (d == 0 || d == 1) {
                                 // The face is only as wide as the narrower volume, measured
                                 // across the direction of the coupling.
                                 const float width = d == 0 ? std::min(widthY[jj], widthY[mm])
                                                            : std::min(widthX[jj], widthX[mm]);
                                 if (!(width > 0.0f)) return;
                                 // U, normal to the face, comes from the coupling's own flow; the
                                 // components along the face have no such flow and are means of
                                 // the two volumes.
                                 const double U = static_cast<double>(q) / (static_cast<double>(h) * width);
                                 const double S = d == 0 ? 0.5 * (static_cast<double>(workY[jj]) + workY[mm])
                                                         : 0.5 * (static_cast<double>(workX[jj]) + workX[mm]);
                                 const double V = vertical ? 0.5 * (static_cast<double>(workZ[jj]) + workZ[mm]) : 0.0;
                                 const double W = std::sqrt(U * U + S * S + V * V);
                                 // Without flow the divisions by W would give NaN.
                                 if (!(W > 1e-20)) return;
                                 // With alpha = 10, rT = 0.1, U = 3, S = 4 and V = 0, W is 5, main
                                 // is 10 * (9 + 1.6) / 5 = 21.2 and cross is 10 * 0.9 * 12 / 5 =
                                 // 21.6.
                                 const auto main = static_cast<float>(alpha * (U * U + rT * (S * S + V * V)) / W);
                                 const auto cross = static_cast<float>(alpha * (1.0 - rT) * S * U / W);
                                 const auto upward = static_cast<float>(alpha * (1.0 - rT) * V * U / W);
                                 if (d == 0) {
                                     // The slots are fixed as x, y, z, so main moves to the second
                                     // one for a y coupling.
                                     put(L, main, cross, upward);
                                 } else {
                                     put(L, cross, main, upward);
                                 }
                                 return;
                             }
                             // For a vertical coupling h only decides whether there is contact;
                             // the flow passes through the smaller of the two plan areas.
                             const float area = std::min(widthX[jj] * widthY[jj], widthX[mm] * widthY[mm]);
                             if (!(area > 0.0f)) return;
                             const double S = 0.5 * (static_cast<double>(workX[jj]) + workX[mm]);
                             const double T = 0.5 * (static_cast<double>(workY[jj]) + workY[mm]);
                             const double V = static_cast<double>(q) / area;
                             const double W = std::sqrt(S * S + T * T + V * V);
                             if (!(W > 1e-20)) return;
                             // rV scales the whole row, the mixed components included, whereas rT
                             // weights only the flow across the coupling.
                             const double a = static_cast<double>(rV) * alpha;
                             put(L, static_cast<float>(a * (1.0 - rT) * S * V / W),
                                 static_cast<float>(a * (1.0 - rT) * T * V / W),
                                 static_cast<float>(a * (V * V + rT * (S * S + T * T)) / W));
                         });
    }
}

}  // namespace TRANSPORT
