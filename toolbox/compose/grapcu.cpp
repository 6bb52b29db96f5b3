/*
 * Finds room for small boxes near given points by marking a coarse byte raster and searching it
 * outward from each point. A call resets its outputs, takes the cells around the points that lie
 * in the raster, places the boxes one by one, and last picks the leader end on each placed box.
 * The passes share the raster, so marking must be complete before the first search: a box can then
 * cover neither its own point nor that of a later object.
 */
#include "grapcu.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace COMPOSE {

namespace {

constexpr uint8_t kTaken = 255;

// The raster of (cap + 1) bytes a row.
class Raster {
  public:
    // The row length follows cap, not the columns in use, so cap must already be held to the bytes
    // given.
    Raster(std::span<uint8_t> bytes, int32_t cap) : bytes_(bytes), row_(static_cast<size_t>(cap) + 1) {}
    uint8_t& at(int32_t i, int32_t j) { return bytes_[static_cast<size_t>(j) * row_ + static_cast<size_t>(i)]; }
    bool taken(int32_t i, int32_t j) { return (at(i, j) & 1u) != 0; }
    void take(int32_t i, int32_t j) { at(i, j) = kTaken; }
    // Whether every cell of columns i0..i1 and rows j0..j1 is free.
    bool free(int32_t i0, int32_t i1, int32_t j0, int32_t j1) {
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i)
                if (taken(i, j)) return false;
        return true;
    }
    void takeBox(int32_t i0, int32_t i1, int32_t j0, int32_t j1) {
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i) take(i, j);
    }

  private:
    std::span<uint8_t> bytes_;
    size_t row_;
};

// A truncated integer of a value that may lie far outside the int range:
// held to a range wide enough for every comparison made with it.
int32_t truncated(double v) {
    // The negated test also sends NaN to the low limit, which the marking pass rejects as a
    // negative index. The cast drops the fraction toward zero, so -0.4 becomes 0 and a point less
    // than one cell outside the left or lower edge still counts as column or row 0.
    if (!(v > -1.0e9)) return -1000000000;
    if (v > 1.0e9) return 1000000000;
    return static_cast<int32_t>(v);
}

}  // namespace

void GRAPCU(const PlacedObjects& objects, float textHeight, float charWidth, double xmin, double ymin, double xmax,
            double ymax, std::span<uint8_t> inside, std::span<uint8_t> raster, int32_t cap, int32_t& status) {
    const std::span<const double> x = objects.x, y = objects.y;
    const std::span<const float> roomWidth = objects.roomWidth, roomHeight = objects.roomHeight;
    const int32_t n = objects.n;
    const std::span<double> placedX = objects.placedX, placedY = objects.placedY;
    const std::span<double> anchorX = objects.anchorX, anchorY = objects.anchorY;
    status = 0;
    // Hold the count to the arrays and the cap to the raster.
    size_t count = static_cast<size_t>(std::max(n, 0));
    for (size_t len : {x.size(), y.size(), roomWidth.size(), roomHeight.size(), placedX.size(), placedY.size(),
                       anchorX.size(), anchorY.size(), inside.size()})
        count = std::min(count, len);
    // The root is taken in double and may be rounded, so the two loops settle the exact whole
    // side. 1002001 bytes give side 1001 and a cap of at most 1000; an empty raster gives cap -1,
    // which returns below.
    const auto rasterSide = static_cast<int64_t>(std::sqrt(static_cast<double>(raster.size())));
    int64_t side = rasterSide;
    while (side * side > static_cast<int64_t>(raster.size())) --side;
    while ((side + 1) * (side + 1) <= static_cast<int64_t>(raster.size())) ++side;
    cap = static_cast<int32_t>(std::min<int64_t>(std::max(cap, 0), side - 1));

    // Set before the early returns, so each of them leaves the objects unplaced and flagged as
    // outside.
    const float unplaced = -1.0e38f;
    for (size_t k = 0; k < count; ++k) {
        placedX[k] = unplaced;
        placedY[k] = unplaced;
        inside[k] = 0;
    }

    // Raster.
    const float c = 0.33f * std::sqrt(textHeight * textHeight + charWidth * charWidth);
    const double width = xmax - xmin, height = ymax - ymin;
    if (!(c > 0.0f) || !std::isfinite(c) || !std::isfinite(width) || !std::isfinite(height) || !(width > 0.0) ||
        !(height > 0.0) || cap < 1)
        return;
    // Rounds to the nearest count: 12.4 cells become 12, 12.6 become 13. The cell size is then
    // derived back from the count so that the columns span the window; when cap cuts the count,
    // cells grow larger than c.
    const int32_t nx = std::min(truncated(0.5 + width / c), cap);
    const int32_t ny = std::min(truncated(0.5 + height / c), cap);
    if (nx < 1 || ny < 1) return;
    const float dx = static_cast<float>(width / nx);
    const float dy = static_cast<float>(height / ny);
    Raster cells(raster, cap);
    for (int32_t j = 0; j <= ny; ++j)
        for (int32_t i = 0; i <= nx; ++i) cells.at(i, j) = 0;

    // Marking the points and their margins.
    const float r = 4.0f * c;
    const float rd = 0.7f * r;
    for (size_t k = 0; k < count; ++k) {
        const auto ex = static_cast<float>(x[k] - xmin);
        const auto ey = static_cast<float>(y[k] - ymin);
        const int32_t i = truncated(ex / dx);
        const int32_t j = truncated(ey / dy);
        // A point on the right or upper edge gives index nx or ny, which is still accepted; the
        // raster has one extra column and row for it.
        if (!std::isfinite(ex) || !std::isfinite(ey) || i < 0 || i > nx || j < 0 || j > ny) continue;
        inside[k] = kTaken;
        cells.take(i, j);
        // These four are the middles of the neighbouring cells; a neighbour is taken when the
        // margin reaches past its middle. With cells widened to 5 c the margin is 0.8 cells: a
        // point at 2.2 cells takes column 1, one at 2.5 takes neither side.
        const float left = dx * (static_cast<float>(i) - 0.5f);
        const float right = dx * (static_cast<float>(i) + 1.5f);
        const float below = dy * (static_cast<float>(j) - 0.5f);
        const float above = dy * (static_cast<float>(j) + 1.5f);
        if (i > 0 && left > ex - r) cells.take(i - 1, j);
        if (i < nx && ex + r > right) cells.take(i + 1, j);
        if (j > 0 && below > ey - r) cells.take(i, j - 1);
        if (j < ny && ey + r > above) cells.take(i, j + 1);
        if (i > 0 && j > 0 && left > ex - rd && below > ey - rd) cells.take(i - 1, j - 1);
        if (i > 0 && j < ny && left > ex - rd && ey + rd > above) cells.take(i - 1, j + 1);
        if (i < nx && j > 0 && ex + rd > right && below > ey - rd) cells.take(i + 1, j - 1);
        if (i < nx && j < ny && ex + rd > right && ey + rd > above) cells.take(i + 1, j + 1);
    }

    // Placing, in list order.
    for (size_t k = 0; k < count; ++k) {
        if (inside[k] == 0) continue;
        // A room of no size (negative or not a number) has no box.
        if (!(roomWidth[k] >= 0.0f) || !(roomHeight[k] >= 0.0f)) continue;
        const auto ex = static_cast<float>(x[k] - xmin);
        const auto ey = static_cast<float>(y[k] - ymin);
        // The room is in coordinate units and becomes a rounded cell count. A count of 4 or 5
        // halves to 2 and gives a box of 7 columns, so some space stays free beside the drawing.
        const int32_t p = truncated(0.5f + roomWidth[k] / dx);
        const int32_t q = truncated(0.5f + roomHeight[k] / dy);
        const int32_t hp = p / 2, hq = q / 2;
        // A box wider or higher than the raster never fits.
        if (2 * static_cast<int64_t>(hp) + 3 > nx || 2 * static_cast<int64_t>(hq) + 3 > ny) continue;
        // An object that finds nothing within this limit keeps the unplaced mark, while the cells
        // of its point stay taken.
        const int32_t rings = std::max({p, q, 10});
        const int32_t s0 = truncated(1.0f + ex / dx);
        const int32_t u0 = truncated(1.0f + ey / dy);
        bool placed = false;
        // Every ring scans its whole square, but the raster does not change
        // during one object's search: a cell of the square of the ring
        // before failed there and fails again, so only the cells new to a
        // ring are tried, in the same order.
        int32_t prevTop = 0, prevBottom = 1, prevRight = 0, prevLeft = 1;  // an empty square
        // Ring 1 covers the centre cell and its eight neighbours; each later ring adds one cell on
        // every side until the raster edge cuts it.
        for (int32_t m = 1; m <= rings && !placed; ++m) {
            const int32_t top = std::min(u0 + m, ny), bottom = std::max(u0 - m, 1);
            const int32_t rightCol = std::min(s0 + m, nx), leftCol = std::max(s0 - m, 1);
            for (int32_t row = top; row >= bottom && !placed; --row) {
                const bool oldRow = row <= prevTop && row >= prevBottom;
                for (int32_t col = rightCol; col >= leftCol; --col) {
                    if (oldRow && col <= prevRight && col >= prevLeft) continue;
                    const int32_t i0 = col - hp - 1, i1 = col + hp + 1;
                    const int32_t j0 = row - hq - 1, j1 = row + hq + 1;
                    if (i0 < 1 || j0 < 1 || i1 > nx || j1 > ny) continue;
                    if (!cells.free(i0, i1, j0, j1)) continue;
                    cells.takeBox(i0, i1, j0, j1);
                    // The drawing starts at the lower-left corner of the box, so the spare cells
                    // lie to its right and above it.
                    placedX[k] = xmin + static_cast<double>(dx * static_cast<float>(i0));
                    placedY[k] = ymin + static_cast<double>(dy * static_cast<float>(j0));
                    placed = true;
                    break;
                }
            }
            prevTop = top;
            prevBottom = bottom;
            prevRight = rightCol;
            prevLeft = leftCol;
        }
    }

    // Anchor points of the placed objects.
    for (size_t k = 0; k < count; ++k) {
        // The threshold lies well above the unplaced mark, so no exact comparison with a widened
        // float is needed.
        if (!(placedX[k] > -5.0e37)) continue;
        const double cx = placedX[k], cy = placedY[k];
        // The candidates use the real room, not the larger cell box, so the leader ends on the
        // outline of the room itself.
        const float w = roomWidth[k], h = roomHeight[k];
        const double hw = static_cast<double>(w / 2.0f), hh = static_cast<double>(h / 2.0f);
        const double candX[8] = {cx, cx + hw, cx + w, cx + w, cx + w, cx + hw, cx, cx};
        const double candY[8] = {cy, cy, cy, cy + hh, cy + h, cy + h, cy + h, cy + hh};
        size_t best = 0;
        float bestDistance = 0.0f;
        for (size_t t = 0; t < 8; ++t) {
            const double ddx = candX[t] - x[k], ddy = candY[t] - y[k];
            const auto d = static_cast<float>(ddx * ddx + ddy * ddy);
            if (t == 0 || d < bestDistance) {
                best = t;
                bestDistance = d;
            }
        }
        anchorX[k] = candX[best];
        anchorY[k] = candY[best];
    }
}

}  // namespace COMPOSE
