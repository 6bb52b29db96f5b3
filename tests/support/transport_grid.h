// A block grid of finite volumes as the discretisation leaves it, for the
// kernels of the transport: m x n x l cells of dx x dy x dz numbered column
// fastest from the lowest layer up (the volume above has the higher
// number), the neighbour records "divindst" (position of the first entry,
// the entry counts towards x+, y+, z+, x-, y-, z-, the first coupling) and
// the neighbour entries "divindex", with the widths and elevations of every
// volume. Shared by the transport tests and the transport benchmark.
#pragma once

#include <cstdint>
#include <vector>

namespace transporttest {

struct BlockGrid {
    int32_t m = 1, n = 1, l = 1;
    float dx = 1.0f, dy = 1.0f, dz = 1.0f;
    std::vector<int32_t> divindst, divindex;
    int32_t couplings = 0;
    std::vector<float> widthX, widthY, divz, divdz;

    int32_t volumes() const { return m * n * l; }
    // Volume of cell (i, j, k), 1-based; 0 outside the grid.
    int32_t volume(int32_t i, int32_t j, int32_t k) const {
        if (i < 1 || i > m || j < 1 || j > n || k < 1 || k > l) return 0;
        return i + m * (j - 1) + m * n * (k - 1);
    }
    // The coupling of volume v towards d+ (d = 0, 1, 2), 0 when it has none.
    int32_t coupling(int32_t v, int32_t d) const {
        const int32_t* rec = &divindst[8 * static_cast<size_t>(v - 1)];
        if (rec[1 + d] == 0) return 0;
        int32_t L = rec[7];
        for (int32_t dd = 0; dd < d; ++dd) L += rec[1 + dd];
        return L;
    }
};

inline BlockGrid blockGrid(int32_t m, int32_t n, int32_t l, float dx, float dy, float dz) {
    BlockGrid g;
    g.m = m;
    g.n = n;
    g.l = l;
    g.dx = dx;
    g.dy = dy;
    g.dz = dz;
    const size_t N = static_cast<size_t>(m) * static_cast<size_t>(n) * static_cast<size_t>(l);
    g.divindst.assign(8 * N, 0);
    g.divindex.reserve(6 * N);
    g.widthX.assign(N, dx);
    g.widthY.assign(N, dy);
    g.divdz.assign(N, dz);
    g.divz.assign(N, 0.0f);
    int32_t coupling = 1;
    for (int32_t k = 1; k <= l; ++k)
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= m; ++i) {
                const int32_t v = g.volume(i, j, k);
                int32_t* rec = &g.divindst[8 * static_cast<size_t>(v - 1)];
                rec[0] = static_cast<int32_t>(g.divindex.size()) + 1;
                const int32_t neighbours[6] = {g.volume(i + 1, j, k), g.volume(i, j + 1, k), g.volume(i, j, k + 1),
                                               g.volume(i - 1, j, k), g.volume(i, j - 1, k), g.volume(i, j, k - 1)};
                for (int32_t d = 0; d < 6; ++d) {
                    if (neighbours[d] == 0) continue;
                    g.divindex.push_back(neighbours[d]);
                    ++rec[1 + d];
                }
                rec[7] = coupling;
                coupling += rec[1] + rec[2] + rec[3];
                g.divz[static_cast<size_t>(v - 1)] = dz * static_cast<float>(k - 1);
            }
    g.couplings = coupling - 1;
    return g;
}

}  // namespace transporttest
