// The heads of the well strip of the tight-well and well-screen tests,
// solved by hand: 10 columns and 3 rows of equal cells between given heads
// of 100 m on the west face of column 1 and 99 m on the east face of column
// 10 in every row and layer (through half a cell: twice the conductance T
// between two cells of a layer), layers one above the other exchanging
// through V between two cells, and a well in column 5, row 2 drawing Q
// through a screen in each layer, C_k (h_k - HB) from the cell of layer k,
// HB the well's level. Every cell's balance, sum of T (h_n - h) + V (h_n -
// h) = C_k (h - HB) in the well's cells and 0 elsewhere, and the well's,
// sum of C_k (h_k - HB) = Q, are solved together.
// In one layer the cells' heads depend on Q / T alone, whatever the screen:
// without the well they lie on the line 100 - 0.1 (i - 0.5); a well of
// Q / T = 1/9 m lowers its cell from 99.55 m to 99.442 m.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "tests/support/direct_solve.h"

namespace wellstrip {

constexpr int kColumns = 10, kRows = 3, kWellColumn = 5, kWellRow = 2;
constexpr double kWest = 100.0, kEast = 99.0, kStart = 99.5;

using Heads = std::array<std::array<double, kColumns>, kRows>;

// The heads of every layer (the first on top) and the well's level.
struct LayeredHeads {
    std::vector<Heads> layers;
    double level = 0.0;
    std::vector<double> flows;  // each layer's screen's, into the well
};

// A well of the strip: its cell (column and row from 1), the conductance
// of its screen in each layer (0: none) and its rate.
struct StripWell {
    int column = kWellColumn, row = kWellRow;
    std::vector<double> screens;
    double Q = 0.0;
};
// The heads of every layer and each well's level and screens' flows.
struct WellsHeads {
    std::vector<Heads> layers;
    std::vector<double> levels;
    std::vector<std::vector<double>> flows;  // per well each layer's screen's, into the well
};

// The strip of the given layers with its wells, T and V in any one unit,
// Q in that unit times metres; a layer of screen 0 is not screened. Solved
// directly (direct_solve.h), in the screens' flows as well as the heads:
// each screen's equation h_k - HB - q_k / C_k = 0 stays well posed however
// far C_k outweighs T and V (a screen of 1e-4 m/s in cells of 1e-20 m/s),
// where sweeps over the heads alone would stall.
inline WellsHeads wellsHeads(double T, double V, int layers, const std::vector<StripWell>& wells) {
    const int cells = layers * kRows * kColumns, count = static_cast<int>(wells.size());
    const int n = cells + count * (1 + layers);
    const auto cell = [](int l, int j, int i) { return (l * kRows + j) * kColumns + i; };
    const auto at = [n](int r, int c) {
        return static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c);
    };
    std::vector<long double> a(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0L),
        b(static_cast<size_t>(n), 0.0L);
    const auto link = [&](int p, int q, double c) {
        a[at(p, p)] += c;
        a[at(q, q)] += c;
        a[at(p, q)] -= c;
        a[at(q, p)] -= c;
    };
    for (int l = 0; l < layers; ++l)
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                const int p = cell(l, j, i);
                if (i == 0) a[at(p, p)] += 2.0 * T, b[static_cast<size_t>(p)] += 2.0 * T * kWest;
                if (i == kColumns - 1) a[at(p, p)] += 2.0 * T, b[static_cast<size_t>(p)] += 2.0 * T * kEast;
                if (i < kColumns - 1) link(p, cell(l, j, i + 1), T);
                if (j < kRows - 1) link(p, cell(l, j + 1, i), T);
                if (l + 1 < layers) link(p, cell(l + 1, j, i), V);
            }
    for (int w = 0; w < count; ++w) {
        const StripWell& well = wells[static_cast<size_t>(w)];
        const int level = cells + w * (1 + layers);
        for (int l = 0; l < layers; ++l) {
            const int q = level + 1 + l, p = cell(l, well.row - 1, well.column - 1);
            const double C = static_cast<size_t>(l) < well.screens.size() ? well.screens[static_cast<size_t>(l)] : 0.0;
            a[at(p, q)] = 1.0L;      // the cell gives q_k to the well
            a[at(level, q)] = 1.0L;  // the well's balance: the sum of q_k is Q
            if (C > 0.0) {
                a[at(q, p)] = 1.0L;
                a[at(q, level)] = -1.0L;
                a[at(q, q)] = -1.0L / C;
            } else {
                a[at(q, q)] = 1.0L;
            }
        }
        b[static_cast<size_t>(level)] = well.Q;
    }
    const std::vector<long double> x = directsolve::solve(std::move(a), std::move(b));
    WellsHeads s;
    s.layers.resize(static_cast<size_t>(layers));
    for (int l = 0; l < layers; ++l)
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i)
                s.layers[static_cast<size_t>(l)][static_cast<size_t>(j)][static_cast<size_t>(i)] =
                    static_cast<double>(x[static_cast<size_t>(cell(l, j, i))]);
    for (int w = 0; w < count; ++w) {
        const int level = cells + w * (1 + layers);
        s.levels.push_back(static_cast<double>(x[static_cast<size_t>(level)]));
        s.flows.emplace_back();
        for (int l = 0; l < layers; ++l) s.flows.back().push_back(static_cast<double>(x[static_cast<size_t>(level + 1 + l)]));
    }
    return s;
}

// The strip with the one well in column 5, row 2, screened as given.
inline LayeredHeads layeredHeads(double T, double V, const std::vector<double>& screens, double Q) {
    WellsHeads w = wellsHeads(T, V, static_cast<int>(screens.size()), {{kWellColumn, kWellRow, screens, Q}});
    return {std::move(w.layers), w.levels.front(), std::move(w.flows.front())};
}

// The strip of one layer, its heads in units of Q / T (m).
inline Heads handHeads(double rateOverT = 1.0 / 9.0) {
    return layeredHeads(1.0, 0.0, {1.0}, rateOverT).layers[0];
}

}  // namespace wellstrip
