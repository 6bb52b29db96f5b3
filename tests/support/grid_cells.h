// The cells of an exported raster grid as GDAL lists them (row by row from
// the north, each row west to east, x, y and value of each cell centre),
// checked against the grid they were sampled from: every centre at its
// place, the cells beyond the sampled extent without a value (-9999), every
// other value the node grid's sample there to 1e-7 relative and the plane
// the nodes were taken from to 1e-6 (their single precision).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "foundation/contours/contour_gridexport.h"

namespace GRIDCELLS {

struct Raster {
    double x0 = 0.0, y0 = 0.0;          // the lower-left corner of the grid
    double width = 0.0, height = 0.0;   // the extent sampled
    double cell = 0.0;
    int columns = 0, rows = 0;
};

inline void expectCellsInPlace(const std::vector<std::array<double, 3>>& cells, const Raster& r,
                               std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes,
                               const std::function<double(double, double)>& plane) {
    ASSERT_EQ(cells.size(), static_cast<size_t>(r.columns) * static_cast<size_t>(r.rows));
    GRIDEXPORT::SearchHints hints;
    for (size_t n = 0; n < cells.size(); ++n) {
        const auto& p = cells[n];
        const size_t column = n % static_cast<size_t>(r.columns), row = n / static_cast<size_t>(r.columns);
        const double x = r.x0 + (static_cast<double>(column) + 0.5) * r.cell;
        const double y = r.y0 + (static_cast<double>(r.rows) - static_cast<double>(row) - 0.5) * r.cell;
        EXPECT_NEAR(p[0], x, 1e-6) << n;
        EXPECT_NEAR(p[1], y, 1e-6) << n;
        if (x > r.x0 + r.width || y > r.y0 + r.height) {
            EXPECT_EQ(p[2], -9999.0) << x << ", " << y;
            continue;
        }
        float sampled = 0.0f;
        ASSERT_TRUE(GRIDEXPORT::sample(gx, gy, nodes, x, y, hints, sampled)) << x << ", " << y;
        EXPECT_NEAR(p[2], sampled, 1e-7 * sampled) << x << ", " << y;
        EXPECT_NEAR(p[2], plane(x, y), 1e-6 * plane(x, y)) << x << ", " << y;
    }
}

}  // namespace GRIDCELLS
