/*
 * Passes one element to the caller's writer, whole or clipped to a window, and sets a frame
 * element to the window's outline. Clipped pieces travel through px and py, which ISOCLIP fills
 * and the loop behind it unpacks. Nothing is kept between calls.
 */
#include "line_window_copy.h"

#include <algorithm>

namespace LINEWINDOW {

bool copyElement(const ClipWindow& window, bool windowed, std::span<double> x, std::span<double> y, int32_t np,
                 int32_t lineType, int32_t kind, float value, std::string_view text, std::span<double> px,
                 std::span<double> py, const PieceWriter& write) {
    np = std::clamp<int32_t>(np, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    const auto n = static_cast<size_t>(np);
    if (!windowed) return write(np, value, x.first(n), y.first(n));
    if (np == 1) {
        const bool inside = x[0] >= window.xmin && x[0] <= window.xmax && y[0] >= window.ymin && y[0] <= window.ymax;
        // A point outside counts as done, not as a failed write, so the result is true.
        return !inside || write(1, value, x.first(1), y.first(1));
    }
    // Kinds other than lines, areas, points and texts are copied whole.
    if (kind < 0 || kind > 3) return write(np, value, x.first(n), y.first(n));
    float clipped = value;
    ISOCLIP(window, x, y, np, px, py, static_cast<int32_t>(std::min(px.size(), py.size())), lineType, kind, clipped,
            text);
    // Each piece is a count in px[at] followed by that many points in px and py; a count of 0 ends
    // the list. A piece of 3 points at 0 puts the next count at 4.
    for (size_t at = 0; at < px.size() && px[at] > 0.0;) {
        const auto m = static_cast<size_t>(px[at]);
        if (m > 0 && !write(static_cast<int32_t>(m), clipped, std::span<const double>(px).subspan(at + 1, m),
                            std::span<const double>(py).subspan(at + 1, m)))
            return false;
        at += m + 1;
    }
    return true;
}

void placeFrame(const ClipWindow& window, std::span<double> x, std::span<double> y) {
    const auto& [xmin, xmax, ymin, ymax] = window;
    if (xmin == 0.0 && xmax == 0.0 && ymin == 0.0 && ymax == 0.0) return;
    if (x.size() < 5 || y.size() < 5) return;
    const double fx[5] = {xmin, xmax, xmax, xmin, xmin}, fy[5] = {ymin, ymin, ymax, ymax, ymin};
    std::copy(fx, fx + 5, x.begin());
    std::copy(fy, fy + 5, y.begin());
}

}  // namespace LINEWINDOW
