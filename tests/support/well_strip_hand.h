// The heads of the well strip of the tight-well and well-screen tests,
// solved by hand: 10 columns and 3 rows of equal cells between given heads
// of 100 m on the west face of column 1 and 99 m on the east face of column
// 10 in every row and layer (through half a cell: twice the conductance T
// between two cells of a layer), layers one above the other exchanging
// through V between two cells, and a well in column 5, row 2 drawing Q
// through a screen in each layer, C_k (h_k - HB) from the cell of layer k,
// HB the well's level. Every cell's balance, sum of T (h_n - h) + V (h_n -
// h) = C_k (h - HB) in the well's cells and 0 elsewhere, and the well's,
// sum of C_k (h_k - HB) = Q, are solved by Gauss-Seidel sweeps to 1e-13 m.
// In one layer the cells' heads depend on Q / T alone, whatever the screen:
// without the well they lie on the line 100 - 0.1 (i - 0.5); a well of
// Q / T = 1/9 m lowers its cell from 99.55 m to 99.442 m.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace wellstrip {

constexpr int kColumns = 10, kRows = 3, kWellColumn = 5, kWellRow = 2;
constexpr double kWest = 100.0, kEast = 99.0, kStart = 99.5;

using Heads = std::array<std::array<double, kColumns>, kRows>;

// The heads of every layer (the first on top) and the well's level.
struct LayeredHeads {
    std::vector<Heads> layers;
    double level = 0.0;
};

// The strip of screens.size() layers, T and V in any one unit, Q in that
// unit times metres.
inline LayeredHeads layeredHeads(double T, double V, const std::vector<double>& screens, double Q) {
    const size_t layers = screens.size();
    LayeredHeads s;
    s.layers.resize(layers);
    for (Heads& layer : s.layers)
        for (auto& row : layer) row.fill(kStart);
    s.level = kStart;
    double screenSum = 0.0;
    for (const double c : screens) screenSum += c;
    for (int sweep = 0; sweep < 200000; ++sweep) {
        double change = 0.0;
        for (size_t l = 0; l < layers; ++l)
            for (int j = 0; j < kRows; ++j)
                for (int i = 0; i < kColumns; ++i) {
                    Heads& h = s.layers[l];
                    double sum = 0.0, weight = 0.0;
                    const auto add = [&](double c, double head) {
                        sum += c * head;
                        weight += c;
                    };
                    if (i == 0) add(2.0 * T, kWest);
                    if (i == kColumns - 1) add(2.0 * T, kEast);
                    if (i > 0) add(T, h[j][i - 1]);
                    if (i < kColumns - 1) add(T, h[j][i + 1]);
                    if (j > 0) add(T, h[j - 1][i]);
                    if (j < kRows - 1) add(T, h[j + 1][i]);
                    if (l > 0) add(V, s.layers[l - 1][j][i]);
                    if (l + 1 < layers) add(V, s.layers[l + 1][j][i]);
                    if (i == kWellColumn - 1 && j == kWellRow - 1) add(screens[l], s.level);
                    const double next = sum / weight;
                    change = std::max(change, std::fabs(next - h[j][i]));
                    h[j][i] = next;
                }
        double drawn = -Q;
        for (size_t l = 0; l < layers; ++l) drawn += screens[l] * s.layers[l][kWellRow - 1][kWellColumn - 1];
        const double level = drawn / screenSum;
        change = std::max(change, std::fabs(level - s.level));
        s.level = level;
        if (change < 1e-13) break;
    }
    return s;
}

// The strip of one layer, its heads in units of Q / T (m).
inline Heads handHeads(double rateOverT = 1.0 / 9.0) {
    return layeredHeads(1.0, 0.0, {1.0}, rateOverT).layers[0];
}

}  // namespace wellstrip
