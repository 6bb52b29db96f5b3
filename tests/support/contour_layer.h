// A model layer for the contour job, shared by its tests and its benchmark:
// one layer of square cells with its topology table, the grid outline and
// the named arrays that the job reads.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/grid_outline.h"
#include "foundation/store/memory.h"

namespace contourlayer {

// Defines the named array of 4-byte elements; its index, 0 after a
// failure (status set). Nothing is defined after an earlier failure.
inline int32_t define(std::string_view name, int32_t type, int32_t d1, int32_t d2, int32_t& status) {
    int32_t index = 0;
    if (status == 0) MEMDEF(name, type, 4, d1, d2, 0, 0, index, status);
    return status == 0 ? index : 0;
}

// One layer of m x n cells of the given width from (x0, y0), the head of
// each cell from its centre; the cell at column i and row j is cell
// (j - 1) m + i. Sets the grid outline, fills topology (14 values a cell)
// and defines the named arrays of the job (sovh, divindst, divindex,
// pavindst, pavsto, limits); faults holds the fault factor of the +x and +y
// face of each cell (1 for none; empty: no faults). status: 0, or that of
// the first failure of the work area.
inline void build(int32_t m, int32_t n, double x0, double y0, double width,
                  const std::function<double(double, double)>& head, const std::vector<std::array<float, 2>>& faults,
                  std::vector<float>& topology, int32_t& status) {
    status = 0;
    const size_t N = static_cast<size_t>(m) * static_cast<size_t>(n);
    GRID_OUTLINE.m = m;
    GRID_OUTLINE.n = n;
    GRID_OUTLINE.l = 1;
    GRID_OUTLINE.xCentimetres.clear();
    GRID_OUTLINE.yCentimetres.clear();
    for (int32_t i = 0; i <= m; ++i) GRID_OUTLINE.xCentimetres.push_back(std::llround(100.0 * (x0 + i * width)));
    for (int32_t j = 0; j <= n; ++j) GRID_OUTLINE.yCentimetres.push_back(std::llround(100.0 * (y0 + j * width)));
    topology.assign(14 * N, 0.0f);
    std::vector<float> heads(N);
    std::vector<int32_t> divindst(8 * N, 0), pavindst(N, 1);
    std::vector<float> pavsto;
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i <= m; ++i) {
            const size_t c = static_cast<size_t>(j - 1) * static_cast<size_t>(m) + static_cast<size_t>(i - 1);
            float* t = &topology[14 * c];
            const double x = x0 + (i - 0.5) * width, y = y0 + (j - 0.5) * width;
            t[0] = 0.0f;
            t[1] = static_cast<float>(i);
            t[2] = static_cast<float>(j);
            t[3] = 1.0f;
            t[4] = static_cast<float>(x);
            t[5] = static_cast<float>(y);
            t[6] = -100.0f;
            t[7] = static_cast<float>(width);
            t[8] = static_cast<float>(width);
            t[9] = 200.0f;
            t[10] = 1e-4f;
            heads[c] = static_cast<float>(head(x, y));
            int32_t* d = &divindst[8 * c];
            d[0] = 1;
            pavindst[c] = static_cast<int32_t>(pavsto.size()) + 1;
            if (i < m) {
                d[1] = 1;
                pavsto.push_back(faults.empty() ? 1.0f : faults[c][0]);
            }
            if (j < n) {
                d[2] = 1;
                pavsto.push_back(faults.empty() ? 1.0f : faults[c][1]);
            }
        }
    }
    if (pavsto.empty()) pavsto.push_back(1.0f);
    const auto cells = static_cast<int32_t>(N);
    const int32_t sovh = define(ARR::sovh, MEMORYMOD::kReal, cells, 0, status);
    if (status == 0) MEMWTR(sovh, heads, status);
    const int32_t divindstIndex = define(ARR::divindst, MEMORYMOD::kInteger, 8, cells, status);
    if (status == 0) MEMWTI(divindstIndex, divindst, status);
    const int32_t divindex = define(ARR::divindex, MEMORYMOD::kInteger, 1, 0, status);
    if (status == 0) MEMWTI(divindex, std::vector<int32_t>(1, 0), status);
    const int32_t pavindstIndex = define(ARR::pavindst, MEMORYMOD::kInteger, cells, 0, status);
    if (status == 0) MEMWTI(pavindstIndex, pavindst, status);
    const int32_t pavstoIndex = define(ARR::pavsto, MEMORYMOD::kReal, static_cast<int32_t>(pavsto.size()), 0, status);
    if (status == 0) MEMWTR(pavstoIndex, pavsto, status);
    const std::vector<double> limits = {static_cast<float>(x0), static_cast<float>(x0 + m * width),
                                        static_cast<float>(y0), static_cast<float>(y0 + n * width)};
    int32_t limitsIndex = 0;
    if (status == 0) MEMDEF(ARR::limits, MEMORYMOD::kDouble, 8, 4, 0, 0, 0, limitsIndex, status);
    if (status == 0) MEMWTD(limitsIndex, limits, status);
}

}  // namespace contourlayer
