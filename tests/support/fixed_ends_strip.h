// The system of a contour grid's gap filling on a strip of nodes whose
// first and last columns hold 10 and 40 and whose nodes between have no
// value, x lines of unequal spacing, y lines 10 apart, in the storage of
// the gap-filling solves: a diagonal, couplings of node pairs (1-based, the
// smaller node first) and the right-hand side, the fixed nodes folded into
// the rows of their neighbours. Each open node's equation is the weighted
// average of its neighbours (weights 1 / spacing), so the exact solution is
// the straight line between the ends in the x coordinate.
#pragma once

#include <cstdint>
#include <vector>

struct FixedEndsStrip {
    std::vector<double> d, c, b, x, s;
    std::vector<int32_t> pairs;
    int32_t nx = 0, ny = 0, n = 0, m = 0;
    FixedEndsStrip(int32_t columns, int32_t rows) : nx(columns), ny(rows), n(columns * rows) {
        for (int32_t i = 0; i < nx; ++i) s.push_back(i * 10.0 + (i % 3) * 2.5);
        d.assign(static_cast<size_t>(n), 0.0);
        b.assign(static_cast<size_t>(n), 0.0);
        x.assign(static_cast<size_t>(n), 25.0);
        auto node = [&](int32_t i, int32_t j) { return static_cast<size_t>(j * nx + i); };
        auto fixedAt = [&](int32_t i) { return i == 0 || i == nx - 1; };
        auto value = [&](int32_t i) { return i == 0 ? 10.0 : 40.0; };
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i)
                if (fixedAt(i)) {
                    d[node(i, j)] = 1.0;
                    b[node(i, j)] = x[node(i, j)] = value(i);
                }
        // Links node by node, the row neighbour first.
        auto link = [&](int32_t i1, int32_t j1, int32_t i2, int32_t j2, double w) {
            const bool f1 = fixedAt(i1), f2 = fixedAt(i2);
            if (f1 && f2) return;
            if (f1 || f2) {
                const size_t open = f1 ? node(i2, j2) : node(i1, j1);
                d[open] += w;
                b[open] += w * value(f1 ? i1 : i2);
                return;
            }
            pairs.push_back(static_cast<int32_t>(node(i1, j1)) + 1);
            pairs.push_back(static_cast<int32_t>(node(i2, j2)) + 1);
            c.push_back(w);
        };
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (i + 1 < nx) link(i, j, i + 1, j, 1.0 / (s[static_cast<size_t>(i + 1)] - s[static_cast<size_t>(i)]));
                if (j + 1 < ny) link(i, j, i, j + 1, 1.0 / 10.0);
            }
        m = static_cast<int32_t>(c.size());
    }
    // The straight line between the ends at node k.
    double line(size_t k) const {
        const double at = s[k % static_cast<size_t>(nx)];
        return 10.0 + 30.0 * (at - s.front()) / (s.back() - s.front());
    }
};
