// Face weights and face values of the transport: the share w of the owning
// volume's concentration in the concentration carried across a coupling's
// face (C_face = w C_own + (1 - w) C_neighbour), upwind or by the ratio of
// the upstream and the downstream gradient (the van Leer limiter, so that
// no new extremum arises), and the interpolation of a per-volume value to
// the six faces of every volume.
#include <algorithm>
#include <cmath>

#include "transport_kernels.h"

namespace TRANSPORT {

namespace {

// The neighbour record of volume v (1-based).
inline const int32_t* recordOf(std::span<const int32_t> divindst, int32_t v) {
    return divindst.data() + 8 * static_cast<size_t>(v - 1);
}

// The first entry of volume v's list towards direction list (0 .. 5 for
// x+, y+, z+, x-, y-, z-); 0 when the list is empty.
inline int32_t firstEntry(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t v,
                          int32_t list) {
    const int32_t* rec = recordOf(divindst, v);
    if (rec[1 + list] <= 0) return 0;
    int32_t position = rec[0];
    for (int32_t d = 0; d < list; ++d) position += rec[1 + d];
    return divindex[static_cast<size_t>(position - 1)];
}

// The coupling of the first entry of volume v's list towards d+ (d = 0, 1,
// 2) when that entry holds a volume; 0 otherwise.
inline int32_t firstCoupling(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t v,
                             int32_t d) {
    const int32_t* rec = recordOf(divindst, v);
    if (rec[1 + d] <= 0) return 0;
    const int32_t* entry = divindex.data() + (rec[0] - 1);
    int32_t L = rec[7];
    for (int32_t dd = 0; dd < d; ++dd)
        for (int32_t c = 0; c < rec[1 + dd]; ++c, ++entry)
            if (*entry > 0) ++L;
    return *entry > 0 ? L : 0;
}

// The gradient ratio r of the two forms: ((c3 - c2) / (x3 - x2)) /
// ((c1 - c2) / (x1 - x2)); false when a distance is 0 (a volume of no
// width), which leaves the weight upwind.
inline bool ratio(float x1, float x2, float x3, double c1, double c2, double c3, double& r) {
    const double d32 = static_cast<double>(x3) - static_cast<double>(x2);
    const double d12 = static_cast<double>(x1) - static_cast<double>(x2);
    if (d32 == 0.0 || d12 == 0.0) return false;
    r = ((c3 - c2) / d32) / ((c1 - c2) / d12);
    return std::isfinite(r);
}

}  // namespace

double TRAFLGP(float x1, float x2, float x3, double c1, double c2, double c3) {
    if (std::fabs(c1 - c2) < 1e-15) return 0.0;
    double r = 0.0;
    if (!ratio(x1, x2, x3, c1, c2, c3, r)) return 1.0;
    return r > 0.0 ? 1.0 / (1.0 + r) : 1.0;
}

double TRAFLGM(float x1, float x2, float x3, double c1, double c2, double c3) {
    if (std::fabs(c1 - c2) < 1e-15) return 1.0;
    double r = 0.0;
    if (!ratio(x1, x2, x3, c1, c2, c3, r)) return 0.0;
    return r > 0.0 ? r / (1.0 + r) : 0.0;
}

void TRAUPKAN(std::span<const Logical> traaus, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
              std::span<const float> flow, std::span<double> weights, int32_t& status) {
    status = 0;
    const int32_t n = static_cast<int32_t>(traaus.size());
    for (int32_t i = 1; i <= n; ++i) {
        if (traaus[static_cast<size_t>(i - 1)] == 0) continue;
        forwardCouplings(divindst, divindex, i, [&](int32_t, int32_t, int32_t L) {
            const size_t l = static_cast<size_t>(L - 1);
            weights[l] = flow[l] >= 0.0f ? 1.0 : 0.0;
        });
    }
}

void TRAFLKAN(std::span<const Logical> traaus, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
              std::span<const float> widthX, std::span<const float> widthY, std::span<const float> divdz,
              std::span<const float> flow, std::span<const double> concentration, std::span<double> weights,
              int32_t& status) {
    status = 0;
    const int32_t n = static_cast<int32_t>(traaus.size());
    const std::array<std::span<const float>, 3> width{widthX, widthY, divdz};
    for (int32_t j = 1; j <= n; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (traaus[jj] == 0) continue;
        forwardCouplings(divindst, divindex, j, [&](int32_t d, int32_t m, int32_t L) {
            const size_t l = static_cast<size_t>(L - 1);
            const size_t mm = static_cast<size_t>(m - 1);
            const std::span<const float> w = width[static_cast<size_t>(d)];
            if (flow[l] >= 0.0f) {
                // Outflow from j: the chain continues upstream of j.
                const int32_t e = firstEntry(divindst, divindex, j, 3 + d);
                const int32_t Le = e > 0 ? firstCoupling(divindst, divindex, e, d) : 0;
                if (e <= 0 || Le == 0 || !(flow[static_cast<size_t>(Le - 1)] > 0.0f)) {
                    weights[l] = 1.0;
                    return;
                }
                const size_t ee = static_cast<size_t>(e - 1);
                const float xn = 0.5f * w[mm], xj = -0.5f * w[jj], xe = -0.5f * w[jj] - 0.5f * (w[jj] + w[ee]);
                weights[l] = TRAFLGP(xn, xj, xe, concentration[mm], concentration[jj], concentration[ee]);
            } else {
                // Inflow into j: the chain continues upstream of m.
                const int32_t e = firstEntry(divindst, divindex, m, d);
                const int32_t Lm = firstCoupling(divindst, divindex, m, d);
                if (e <= 0 || Lm == 0 || !(flow[static_cast<size_t>(Lm - 1)] < 0.0f)) {
                    weights[l] = 0.0;
                    return;
                }
                const size_t ee = static_cast<size_t>(e - 1);
                const float xj = -0.5f * w[jj], xn = 0.5f * w[mm], xe = 0.5f * w[mm] + 0.5f * (w[mm] + w[ee]);
                weights[l] = TRAFLGM(xj, xn, xe, concentration[jj], concentration[mm], concentration[ee]);
            }
        });
    }
}

void prepareFaceWeights(std::span<const Logical> traaus, std::span<const int32_t> divindst,
                        std::span<const int32_t> divindex, std::span<const float> widthX,
                        std::span<const float> widthY, std::span<const float> divdz, std::span<const float> flow,
                        const WeightChain& chain) {
    const int32_t n = static_cast<int32_t>(traaus.size());
    const std::array<std::span<const float>, 3> width{widthX, widthY, divdz};
    for (int32_t j = 1; j <= n; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (traaus[jj] == 0) continue;
        forwardCouplings(divindst, divindex, j, [&](int32_t d, int32_t m, int32_t L) {
            const size_t l = static_cast<size_t>(L - 1), mm = static_cast<size_t>(m - 1);
            const std::span<const float> w = width[static_cast<size_t>(d)];
            chain.beyond[l] = 0;
            chain.distance[l] = 0.0;
            if (flow[l] >= 0.0f) {
                const int32_t e = firstEntry(divindst, divindex, j, 3 + d);
                const int32_t Le = e > 0 ? firstCoupling(divindst, divindex, e, d) : 0;
                if (e <= 0 || Le == 0 || !(flow[static_cast<size_t>(Le - 1)] > 0.0f)) return;
                const size_t ee = static_cast<size_t>(e - 1);
                const float xn = 0.5f * w[mm], xj = -0.5f * w[jj], xe = -0.5f * w[jj] - 0.5f * (w[jj] + w[ee]);
                const double far = static_cast<double>(xe) - xj, near = static_cast<double>(xn) - xj;
                if (far == 0.0 || near == 0.0) return;
                chain.beyond[l] = e;
                chain.distance[l] = near / far;
            } else {
                const int32_t e = firstEntry(divindst, divindex, m, d);
                const int32_t Lm = firstCoupling(divindst, divindex, m, d);
                if (e <= 0 || Lm == 0 || !(flow[static_cast<size_t>(Lm - 1)] < 0.0f)) return;
                const size_t ee = static_cast<size_t>(e - 1);
                const float xj = -0.5f * w[jj], xn = 0.5f * w[mm], xe = 0.5f * w[mm] + 0.5f * (w[mm] + w[ee]);
                const double far = static_cast<double>(xe) - xn, near = static_cast<double>(xj) - xn;
                if (far == 0.0 || near == 0.0) return;
                chain.beyond[l] = e;
                chain.distance[l] = near / far;
            }
        });
    }
}

bool crossDispersion(std::span<const float> tradis, size_t couplings) {
    // A coupling's coefficient along its own direction is not 0 whenever one
    // across it is not (both carry the flow along the coupling): a coupling
    // with two coefficients other than 0 has a cross term.
    for (size_t l = 0; l < couplings; ++l) {
        int32_t nonZero = 0;
        for (size_t c = 0; c < 3; ++c)
            if (tradis[c * couplings + l] != 0.0f) ++nonZero;
        if (nonZero > 1) return true;
    }
    return false;
}

void TRAZEKAN(std::span<const Logical> traaus, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
              std::span<const float> divz, std::span<const float> widthX, std::span<const float> widthY,
              std::span<const float> divdz, std::span<const double> value, std::span<double> faces,
              int32_t& status) {
    status = 0;
    const int32_t n = static_cast<int32_t>(traaus.size());
    const std::array<std::span<const float>, 3> width{widthX, widthY, divdz};
    // The volume above lies more than 0.1 m above the top of the one below.
    auto apart = [&](size_t below, size_t above) { return divz[above] - 0.1f > divz[below] + divdz[below]; };
    // 1.
    std::fill(faces.begin(), faces.begin() + static_cast<std::ptrdiff_t>(6 * static_cast<size_t>(n)), 0.0);
    // 2. Every coupling of an active volume adds its interpolated value to
    // the two faces it joins.
    for (int32_t i = 1; i <= n; ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        if (traaus[ii] == 0) continue;
        forwardCouplings(divindst, divindex, i, [&](int32_t d, int32_t m, int32_t) {
            const size_t mm = static_cast<size_t>(m - 1);
            if (d == 2 && apart(ii, mm)) return;
            const std::span<const float> w = width[static_cast<size_t>(d)];
            const double sum = static_cast<double>(w[ii]) + static_cast<double>(w[mm]);
            const double v = sum > 0.0 ? (w[mm] * value[ii] + w[ii] * value[mm]) / sum : 0.5 * (value[ii] + value[mm]);
            faces[6 * ii + static_cast<size_t>(d)] += v;
            faces[6 * mm + 3 + static_cast<size_t>(d)] += v;
        });
    }
    // 3. Each face of an active volume is the mean of the values that
    // reached it; a face that none reached keeps the volume's own value.
    for (int32_t i = 1; i <= n; ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        if (traaus[ii] == 0) continue;
        const int32_t* rec = recordOf(divindst, i);
        const int32_t* entry = divindex.data() + (rec[0] - 1);
        for (int32_t list = 0; list < 6; ++list) {
            int32_t count = 0;
            for (int32_t c = 0; c < rec[1 + list]; ++c, ++entry) {
                const int32_t m = *entry;
                if (m <= 0) continue;
                const size_t mm = static_cast<size_t>(m - 1);
                if (list < 3) {
                    if (list == 2 && apart(ii, mm)) continue;
                } else {
                    // A value came from the neighbour only when it is active.
                    if (traaus[mm] == 0 || (list == 5 && apart(mm, ii))) continue;
                }
                ++count;
            }
            double& f = faces[6 * ii + static_cast<size_t>(list)];
            f = count > 0 ? f / count : value[ii];
        }
    }
}

}  // namespace TRANSPORT
