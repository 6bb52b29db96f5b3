/*
 * Intersects a straight segment with an axis-parallel rectangle by linear interpolation along the
 * lines of its edges, and orders flat record tables in place. The two routines share no state;
 * results go into the caller's spans. For the sort, selectionOrder decides which places to
 * exchange, and the code here supplies only the comparison and the swap.
 */
#include "cutcross.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace SECTIONS {

void FINDISECT(int32_t& count, double x1, double x2, double y1, double y2, double xmin, double xmax,
               double ymin, double ymax, const ElementBox& box, std::span<double, 4> px,
               std::span<double, 4> py) {
    if (count != 0) return;
    const double dx = x2 - x1, dy = y2 - y1;
    const double hw = box[1] / 2.0, hh = box[3] / 2.0;
    const double left = box[0] - hw, right = box[0] + hw;
    const double bottom = box[2] - hh, top = box[2] + hh;
    const auto inRange = [&](double x, double y) { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; };
    const auto take = [&](double x, double y) {
        if (count >= 4) return;
        // A corner lies on two edges: it is one crossing point.
        for (int32_t k = 0; k < count; ++k)
            if (px[static_cast<size_t>(k)] == x && py[static_cast<size_t>(k)] == y) return;
        px[static_cast<size_t>(count)] = x;
        py[static_cast<size_t>(count)] = y;
        ++count;
    };
    // The tolerance keeps a near-zero dx out of the division; a vertical segment still gets its
    // crossings from the top and bottom edges below.
    if (std::abs(dx) > kSegmentTolerance) {
        for (const double x : {right, left}) {
            const double y = (x - x1) / dx * dy + y1;
            if (y >= bottom && y <= top && inRange(x, y)) take(x, y);
        }
    }
    if (std::abs(dy) > kSegmentTolerance) {
        for (const double y : {top, bottom}) {
            const double x = (y - y1) / dy * dx + x1;
            if (x >= left && x <= right && inRange(x, y)) take(x, y);
        }
    }
    // With x from 2 to 6 and y from 1 to 3, the segment (0,2)-(4,2) crosses only the left edge at
    // (2,2), and its end (4,2) becomes point 2. A segment wholly inside crosses no edge and leaves
    // count at 0.
    if (count == 1) {
        const auto inside = [&](double x, double y) {
            return x >= left && x <= right && y >= bottom && y <= top;
        };
        if (inside(x1, y1)) {
            px[1] = x1;
            py[1] = y1;
            count = 2;
        }
        if (inside(x2, y2)) {
            px[1] = x2;
            py[1] = y2;
            count = 2;
        }
    }
}

void SORTCUTR(int32_t n, int32_t m, std::span<double> table) {
    if (n < 1 || m < 1) return;
    const auto records = static_cast<size_t>(n), width = static_cast<size_t>(m);
    // A table too short for n records of m values is left unsorted, without a message.
    if (table.size() < records * width) return;
    // The selection on the first value: not stable, an exchange carries a
    // record past others of its key, and the section passes take the
    // records in this order.
    selectionOrder(
        records, [&](size_t p, size_t q) { return table[p * width] < table[q * width]; },
        [&](size_t p, size_t q) {
            // The whole record moves with its key. selectionOrder exchanges different places only,
            // so the two ranges do not overlap.
            std::swap_ranges(table.begin() + static_cast<std::ptrdiff_t>(p * width),
                             table.begin() + static_cast<std::ptrdiff_t>((p + 1) * width),
                             table.begin() + static_cast<std::ptrdiff_t>(q * width));
        });
}

}  // namespace SECTIONS
