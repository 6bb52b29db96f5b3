/*
 * Marks, for each position of a regular grid, which triangle covers it. Both public routines hand
 * their arguments to one worker and differ in the offset that turns an index into a coordinate.
 * The worker clears the table, then goes through the triangles in list order, narrows each to a
 * block of rows and columns and tests the positions in that block, so a later triangle overwrites
 * an earlier one.
 */
#include "flagri.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/base/fixedtext.h"
#include "ipolgri.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_progress.h"

namespace TLV {

namespace {

// Casting a double outside the int64 range is undefined, so huge values become half the limit,
// which leaves room for the loops to count on; NaN takes the negative side and gives an empty
// range.
int64_t truncated(double v) {
    if (!(std::fabs(v) < 9.0e18)) return v > 0.0 ? INT64_MAX / 2 : INT64_MIN / 2;
    return static_cast<int64_t>(v);
}

void build(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
           std::span<int32_t> table, int32_t nx, int32_t ny, double dx, double dy, double offset, int32_t& status) {
    status = 0;
    const int64_t cols = std::max(nx, 0), rows = std::max(ny, 0);
    const size_t cells = std::min(static_cast<size_t>(cols * rows), table.size());
    std::fill_n(table.begin(), cells, 0);
    const std::string caption = FIXEDTEXT::fit(english() ? "Sorting" : "Sortieren", 20);
    GEOWORK(caption, 0.0f);
    const size_t points = std::min(x.size(), y.size());
    // The candidates of a box on one axis; an axis without spacing has its
    // first position only.
    auto range = [](double lo, double hi, double step, int64_t count, int64_t& first, int64_t& last) {
        if (!(step > 0.0) || !std::isfinite(step)) {
            first = 1;
            last = std::min<int64_t>(count, 1);
            return;
        }
        // The range must suit both offsets and may be too wide, since holds() decides. With step
        // 10 and a triangle from 23 to 47, lo is 22 and hi 48: first = int(3.2) = 3 and last =
        // int(6.3) = 6, which includes the nodes 30 and 40 (i = 4, 5) and the centres 25, 35 and
        // 45 (i = 3 to 5).
        first = truncated(std::max(1.0, 1.0 + lo / step));
        last = truncated(std::min(hi / step + 1.5, static_cast<double>(count)));
    };
    const double xEnd = dx > 0.0 ? static_cast<double>(cols) * dx : 0.0;
    const double yEnd = dy > 0.0 ? static_cast<double>(rows) * dy : 0.0;
    for (int32_t t = 1; t <= ntri; ++t) {
        GEOWORK(caption, 0.1f + static_cast<float>(static_cast<int64_t>(t) * 100 / ntri));
        const size_t at = 3 * static_cast<size_t>(t - 1);
        if (at + 3 > triangles.size()) break;
        std::array<size_t, 3> k{};
        bool named = true;
        for (size_t j = 0; j < 3; ++j) {
            const int32_t v = triangles[at + j];
            named = named && v >= 1 && static_cast<size_t>(v) <= points;
            k[j] = named ? static_cast<size_t>(v - 1) : 0;
        }
        if (!named) continue;
        const std::array<double, 3> tx{x[k[0]], x[k[1]], x[k[2]]}, ty{y[k[0]], y[k[1]], y[k[2]]};
        const double area = (tx[1] - tx[0]) * (ty[2] - ty[0]) - (tx[2] - tx[0]) * (ty[1] - ty[0]);
        // The area test also drops triangles with a NaN or infinite corner, which would spoil the
        // box below.
        if (area == 0.0 || !std::isfinite(area)) continue;
        const double xlo = std::min({tx[0], tx[1], tx[2]}) - 1.0, xhi = std::max({tx[0], tx[1], tx[2]}) + 1.0;
        const double ylo = std::min({ty[0], ty[1], ty[2]}) - 1.0, yhi = std::max({ty[0], ty[1], ty[2]}) + 1.0;
        if (xhi < 0.0 || xlo > xEnd || yhi < 0.0 || ylo > yEnd) continue;
        int64_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
        range(xlo, xhi, dx, cols, i1, i2);
        range(ylo, yhi, dy, rows, j1, j2);
        for (int64_t j = j1; j <= j2; ++j) {
            const double py = dy > 0.0 ? dy * (static_cast<double>(j) - offset) : 0.0;
            for (int64_t i = i1; i <= i2; ++i) {
                const double px = dx > 0.0 ? dx * (static_cast<double>(i) - offset) : 0.0;
                const size_t e = static_cast<size_t>((j - 1) * cols + (i - 1));
                if (e >= cells) continue;
                // No test for an earlier entry: a position on the side shared by triangles 4 and 9
                // ends with 9.
                if (holds(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], px, py)) table[e] = t;
            }
        }
    }
    GEOWORK(caption, 100.0f);
}

}  // namespace

void FLAGRIS(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
             std::span<int32_t> table, int32_t nx, int32_t ny, double dx, double dy, int32_t& status) {
    build(triangles, ntri, x, y, table, nx, ny, dx, dy, 1.0, status);
}

void FLAGRIA(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
             std::span<int32_t> table, int32_t nx, int32_t ny, double dx, double dy, int32_t& status) {
    build(triangles, ntri, x, y, table, nx, ny, dx, dy, 0.5, status);
}

}  // namespace TLV
