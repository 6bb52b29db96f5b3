// Gap filling of the contour grid: straight lines along rows and columns,
// then a discrete Laplace equation for the nodes still empty.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "amgclsolv.h"
#include "area.h"
#include "caterror.h"
#include "isolines.h"
#include "linucgd.h"
#include "utilit90.h"

namespace {

constexpr int64_t kMultigridNodes = 100000000;

// Node states of the interpolation stage (bound 1e35) and of the system
// (bound 1e37).
bool runValue(float z) {
    return std::fabs(z) < 1e35f;
}
bool runBlocked(float z) {
    return z > 1e35f;
}
bool runEmpty(float z) {
    return z <= -1e35f;
}
bool blocked(double z) {
    return z > 1e37;
}
bool empty(double z) {
    return z < -1e37;
}

// The spacing of two grid lines as the weight of their link; two lines that
// coincide are joined as if a millimetre apart.
double weight(double a, double b) {
    return 1.0 / std::max(b - a, 1e-3);
}

// Straight lines along one line of nodes (a row or a column): nodes
// z(0 .. n - 1) at step stride, coordinates c, codes; results into W.
void runs(std::span<const float> z, std::span<double> W, std::span<const int32_t> codes, size_t first,
          size_t stride, size_t n, std::span<const double> c, bool extrapolate) {
    auto Z = [&](size_t k) { return z[first + k * stride]; };
    auto out = [&](size_t k) -> double& { return W[first + k * stride]; };
    auto code = [&](size_t k) { return codes[first + k * stride]; };
    if (extrapolate && n >= 4) {
        if (runEmpty(Z(0)) && runValue(Z(1)) && runValue(Z(3)) && c[3] != c[1])
            out(0) = Z(1) + (static_cast<double>(Z(3)) - Z(1)) * (c[0] - c[1]) / (c[3] - c[1]);
        const size_t e = n - 1;
        if (runEmpty(Z(e)) && runValue(Z(e - 1)) && runValue(Z(e - 3)) && c[e - 3] != c[e - 1])
            out(e) = Z(e - 1) + (c[e] - c[e - 1]) * (static_cast<double>(Z(e - 3)) - Z(e - 1)) / (c[e - 3] - c[e - 1]);
    }
    size_t i = 0;
    while (i + 1 < n) {
        const int32_t ci = code(i);
        if (!(runValue(Z(i)) && ci >= 0 && ci <= 99)) {
            ++i;
            continue;
        }
        size_t k = i + 1;
        bool ended = false;
        while (k < n) {
            if (code(k) != ci || runBlocked(Z(k))) break;
            if (runValue(Z(k))) {
                ended = true;
                break;
            }
            ++k;
        }
        if (ended) {
            const double span = c[k] - c[i];
            for (size_t m = i + 1; m < k; ++m)
                out(m) = span != 0.0 ? Z(i) + (static_cast<double>(Z(k)) - Z(i)) * (c[m] - c[i]) / span : Z(i);
        }
        i = k;
    }
}

}  // namespace

void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> faultX, std::span<const uint8_t> faultY,
            std::span<const int32_t> nodeCodes, bool extrapolate, int32_t& status) {
    ISOINT(nodeValues, nx, ny, gx, gy, faultX, faultY, nodeCodes, extrapolate, kMultigridNodes, status);
}

void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> faultX, std::span<const uint8_t> faultY,
            std::span<const int32_t> nodeCodes, bool extrapolate, int64_t multigridNodes, int32_t& status) {
    status = 0;
    const size_t NX = static_cast<size_t>(std::max(nx, 0)), NY = static_cast<size_t>(std::max(ny, 0));
    const size_t nodes = NX * NY;
    if (nodes == 0 || nodeValues.size() < nodes || nodeCodes.size() < nodes || gx.size() < NX || gy.size() < NY ||
        faultX.size() < nodes || faultY.size() < nodes)
        return;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoint");
    };
    // The storage of the system, from the general memory.
    std::vector<double> W, b, d, w, work[6], c;
    std::vector<int32_t> pairs;
    try {
        W.assign(nodeValues.begin(), nodeValues.begin() + static_cast<std::ptrdiff_t>(nodes));
        b.assign(nodes, 0.0);
        d.assign(nodes, 0.0);
        w.reserve(2 * nodes);
        pairs.reserve(4 * nodes);
    } catch (const std::exception&) {
        CatValues v;
        v.i(0);
        CATMESS("GEOISOL", 10, v, status);
        return fail();
    }

    // Stage 1: straight lines along the rows, then the columns; every end
    // point is an incoming value.
    bool nonNegative = true;
    for (size_t k = 0; k < nodes; ++k)
        if (runValue(nodeValues[k]) && nodeValues[k] < 0.0f) nonNegative = false;
    const std::span<const float> z(nodeValues.data(), nodes);
    for (size_t j = 0; j < NY; ++j) runs(z, W, nodeCodes, j * NX, 1, NX, gx, extrapolate);
    for (size_t i = 0; i < NX; ++i) runs(z, W, nodeCodes, i, NX, NY, gy, extrapolate);
    for (size_t k = 0; k < nodes; ++k) nodeValues[k] = static_cast<float>(W[k]);

    // Stage 2: the Laplace system of the empty nodes.
    for (size_t k = 0; k < nodes; ++k) {
        const double v = nodeValues[k];
        if (v > -1e35) {
            d[k] = 1.0;
            b[k] = v;
        }
    }
    auto link = [&](size_t p, size_t q, double wt, bool cut) {
        const double zp = nodeValues[p], zq = nodeValues[q];
        if (cut || blocked(zp) || blocked(zq)) return;
        const bool ep = empty(zp), eq = empty(zq);
        if (!ep && !eq) return;
        if (!ep) {
            d[q] += wt;
            b[q] += wt * zp;
        } else if (!eq) {
            d[p] += wt;
            b[p] += wt * zq;
        } else {
            pairs.push_back(static_cast<int32_t>(p + 1));
            pairs.push_back(static_cast<int32_t>(q + 1));
            w.push_back(wt);
        }
    };
    for (size_t j = 0; j < NY; ++j) {
        for (size_t i = 0; i < NX; ++i) {
            const size_t p = j * NX + i;
            if (i + 1 < NX) link(p, p + 1, weight(gx[i], gx[i + 1]), faultX[p] != 0);
            if (j + 1 < NY) link(p, p + NX, weight(gy[j], gy[j + 1]), faultY[p] != 0);
        }
    }
    // The start vector: the values, and their mean for the empty nodes.
    double sum = 0.0;
    int64_t count = 0;
    for (size_t k = 0; k < nodes; ++k) {
        if (std::fabs(nodeValues[k]) < 1e37f) {
            sum += nodeValues[k];
            ++count;
        }
    }
    for (size_t k = 0; k < nodes; ++k) W[k] = nodeValues[k];
    if (count > 0)
        for (double& v : W)
            if (v < -1e37) v = sum / static_cast<double>(count);

    const int32_t m = static_cast<int32_t>(w.size());
    AREABOPN("isoucg", status);
    if (status > 0) return fail();
    try {
        for (auto& v : work) v.assign(nodes, 0.0);
        c.assign(std::max<size_t>(w.size(), 1), 0.0);
    } catch (const std::exception&) {
        int32_t closing = 0;
        AREABCLS("isoucg", closing);
        CatValues v;
        v.i(0);
        CATMESS("GEOISOL", 10, v, status);
        return fail();
    }
    float tolerance = 1e-5f;
    int32_t iterations = 4000, node = 0, report = 0;
    if (static_cast<int64_t>(nodes) <= multigridNodes) {
        LINUCGD(d, w, pairs, b, W, work[0], work[1], work[2], work[3], work[4], work[5], c,
                static_cast<int32_t>(nodes), m, tolerance, 0.0f, iterations, node, report);
    } else {
        AMGCLSOLV::AMGCL_SOLVER_ISOL(d, w, pairs, b, W, tolerance, static_cast<int32_t>(nodes), m, iterations,
                                     report);
    }
    AREABCLS("isoucg", status);
    if (status > 0) return fail();
    if (report == 4) {
        CatValues v;
        v.a(std::to_string(node), 13);
        CATMESS("SOLVER", 40, v, status);
        return fail();
    }
    if (report == 5) {
        CATMESS("SOLVER", 50, CatValues(), status);
        return fail();
    }

    // Stage 3: the solution back, with the codes of blanked and dry nodes.
    for (size_t k = 0; k < nodes; ++k) {
        const double v = W[k];
        if (v < 1e37) {
            nodeValues[k] = nonNegative && v < 0.0 ? 0.0f : static_cast<float>(v);
        } else if (v > 1.2e38) {
            nodeValues[k] = CONTOUR::kOutside;
        } else {
            nodeValues[k] = CONTOUR::kDry;
        }
    }
    status = 0;
}
