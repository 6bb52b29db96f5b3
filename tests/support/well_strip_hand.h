// The heads of the well strip of the tight-well tests, solved by hand: 10
// columns and 3 rows of equal cells between given heads of 100 m on the
// west face of column 1 and 99 m on the east face of column 10 in every row
// (through half a cell: twice the conductance T between two cells), a well
// in column 5, row 2 drawing Q, and Q / T in metres the one number the
// heads depend on. Every cell's balance, sum of T (h_n - h) = Q in the
// well's cell and 0 elsewhere, is solved by Gauss-Seidel sweeps to 1e-13 m.
// Without the well the heads lie on the line 100 - 0.1 (i - 0.5); a well of
// Q / T = 1/9 m lowers its cell from 99.55 m to 99.442 m.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace wellstrip {

constexpr int kColumns = 10, kRows = 3, kWellColumn = 5, kWellRow = 2;
constexpr double kWest = 100.0, kEast = 99.0, kStart = 99.5;

using Heads = std::array<std::array<double, kColumns>, kRows>;

inline Heads handHeads(double rateOverT = 1.0 / 9.0) {
    Heads h{};
    for (auto& row : h) row.fill(kStart);
    for (int sweep = 0; sweep < 100000; ++sweep) {
        double change = 0.0;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                double sum = 0.0, weight = 0.0;
                const auto add = [&](double c, double head) {
                    sum += c * head;
                    weight += c;
                };
                if (i == 0) add(2.0, kWest);
                if (i == kColumns - 1) add(2.0, kEast);
                if (i > 0) add(1.0, h[j][i - 1]);
                if (i < kColumns - 1) add(1.0, h[j][i + 1]);
                if (j > 0) add(1.0, h[j - 1][i]);
                if (j < kRows - 1) add(1.0, h[j + 1][i]);
                const double well = i == kWellColumn - 1 && j == kWellRow - 1 ? rateOverT : 0.0;
                const double next = (sum - well) / weight;
                change = std::max(change, std::fabs(next - h[j][i]));
                h[j][i] = next;
            }
        if (change < 1e-13) break;
    }
    return h;
}

}  // namespace wellstrip
