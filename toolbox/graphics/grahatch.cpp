// The hatching of GRAPFLU (grahatch.h) over the operations of a device
// (gradraw.h).
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/utilities/geoutil.h"
#include "gradraw.h"
#include "grastate.h"

namespace TLV {

namespace {

constexpr int32_t kCrossings = 50;
// The clip buffers hold one entry more than the capacity told to CLIPL.
constexpr int32_t kClip = 32767;

struct Work {
    std::array<double, kCrossings> crossings{};
    std::array<double, kClip + 1> clipX{}, clipY{};
};
// The work area is shared by every call, so two hatchings must not run at the same time.
Work g_work;

// Points on the window's edge count as inside.
bool insidePlan(double x, double y) {
    return x >= DRAW.plan.xmin && x <= DRAW.plan.xmax && y >= DRAW.plan.ymin && y <= DRAW.plan.ymax;
}

// Draws one segment, clipped to the plan window when the switch is on and
// an end lies outside.
void segment(const DrawTarget& target, double ax, double ay, double bx, double by, int32_t colour) {
    target.colour(colour);
    const double x[2] = {ax, bx}, y[2] = {ay, by};
    if (DRAW.clipping && (!insidePlan(ax, ay) || !insidePlan(bx, by))) {
        CLIPL(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, x, y, 2, g_work.clipX, g_work.clipY,
              kClip);
        // CLIPL leaves a chain of pieces: a point count in clipX, that many points in both arrays,
        // then the next count. A count of 0 ends it. A piece of 2 points at entry 0 fills entries
        // 1 and 2, and the next count is at 3.
        size_t at = 0;
        while (at < g_work.clipX.size()) {
            const auto count = static_cast<int32_t>(g_work.clipX[at]);
            if (count <= 0) break;
            if (count >= 2 && at + 1 + static_cast<size_t>(count) <= g_work.clipX.size())
                target.polyline(count,
                                std::span<const double>(g_work.clipX).subspan(at + 1, static_cast<size_t>(count)),
                                std::span<const double>(g_work.clipY).subspan(at + 1, static_cast<size_t>(count)));
            at += 1 + static_cast<size_t>(count);
        }
        return;
    }
    target.polyline(2, std::span<const double>(x), std::span<const double>(y));
}

}  // namespace

void hatchPolygon(const DrawTarget& target, std::span<double> x, std::span<double> y, int32_t n, int32_t colour,
                  int32_t pattern) {
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    target.lineWidth(0.0f);
    // Every return below goes through this, so the line width is set back for degenerate polygons
    // too.
    auto done = [&target] { target.lineWidth(1.0f); };
    if (n < 1) return done();
    double xlo = 1e38, xhi = -1e38, ylo = 1e38, yhi = -1e38;
    for (int32_t k = 0; k < n; ++k) {
        double& xk = x[static_cast<size_t>(k)];
        // Done before the extents are taken, so that the box and the edges use the same value.
        if (xk == 0.0) xk = 0.001;
        xlo = std::min(xlo, xk);
        xhi = std::max(xhi, xk);
        ylo = std::min(ylo, y[static_cast<size_t>(k)]);
        yhi = std::max(yhi, y[static_cast<size_t>(k)]);
    }
    // The edge loop returns from the last vertex to the first by itself, so a repeated closing
    // point is left out.
    int32_t m = n;
    if (n > 1 && x[0] == x[static_cast<size_t>(n - 1)] && y[0] == y[static_cast<size_t>(n - 1)]) m = n - 1;

    pattern = std::clamp(pattern, 0, 4);
    const float base = DRAW.labelLetterSize;
    // s is the line spacing and h the extent of the box that the lines have to cover: its width
    // for vertical lines, its height for horizontal ones, its diagonal for the slanted ones.
    double s = 0.0, h = 0.0;
    switch (pattern) {
        case 1: h = xhi - xlo; break;
        case 3:
        case 4: h = std::sqrt((xhi - xlo) * (xhi - xlo) + (yhi - ylo) * (yhi - ylo)); break;
        default: h = yhi - ylo; break;
    }
    if (h == 0.0) return done();
    // With a base of 3 and a height of 1 the spacing starts at 0.3; five of them make 1.5, so it
    // is halved once to 0.15, and five then fit.
    if (pattern == 0) {
        s = static_cast<double>(0.1f * base);
        while (s > 0.0 && 5.0 * s > h) s *= 0.5;
    } else {
        s = static_cast<double>(0.5f * base);
    }
    if (!(s > 0.0)) return done();
    // Bounds the passes, of which a grid line may use three: h = 10 and s = 2 allow 25. An extent
    // below a fifth of the spacing gives 0 and draws nothing, as does a bound above ten million.
    const double limit = std::trunc(5.0 * h / s);
    if (!(limit > 0.0) || limit > 1e7) return done();
    const auto iterations = static_cast<int64_t>(limit);

    // The step of a main line, in X (u) and Y (t).
    double du = 0.0, dt = 0.0;
    switch (pattern) {
        case 1: du = s; break;
        case 3: du = -s; dt = s; break;
        case 4: du = s; dt = s; break;
        default: dt = s; break;
    }
    // The grid lines below and left of the box (whole spacings from the
    // plan window's corner, also for a box that reaches beyond the corner).
    const double wx0 = DRAW.plan.xmin, wy0 = DRAW.plan.ymin;
    // Pattern 3 moves left while it rises, so it starts from the right side of the box.
    const double columns = std::floor(((pattern == 3 ? xhi : xlo) - wx0) / s);
    double rows = std::floor((ylo - wy0) / s);
    // A diagonal line steps two grid spacings along its constant (y - x or
    // y + x): start on an even one, so that the diagonals of neighbouring
    // polygons continue into each other.
    if ((pattern == 3 || pattern == 4) && std::fmod(std::fabs(pattern == 3 ? rows - columns : rows + columns), 2.0) == 1.0)
        rows -= 1.0;
    // From here on positions are relative to the box corner (xlo, ylo). With the plan corner at 0,
    // xlo = 7 and s = 2, columns is 3 and mainU is -1; the first vertical line then falls at 1,
    // which is x = 8 on the grid.
    double mainU = (wx0 - xlo) + s * columns;
    double mainT = (wy0 - ylo) + s * rows;

    double u = mainU, t = mainT;
    int32_t retry = 0;
    const double width = xhi - xlo, height = yhi - ylo;
    for (int64_t k = 1; k <= iterations; ++k) {
        double q = s;
        // retry 0 takes the next grid line, 1 and 2 shift the current one by 0.05 and then a
        // further 0.1 of a step. The shifts touch only u and t; mainU and mainT stay on the grid,
        // so the next line is not displaced by them.
        if (retry == 0) {
            mainU += du;
            mainT += dt;
            u = mainU;
            t = mainT;
            q = s;
            retry = 1;
        } else if (retry == 1) {
            u += 0.05 * du;
            t += 0.05 * dt;
            q = 0.05 * s;
            retry = 2;
        } else {
            u += 0.1 * du;
            t += 0.1 * dt;
            q = 0.1 * s;
            retry = 0;
        }
        // Off the vertices: a line through a vertex would count it twice
        // or not at all. A diagonal through a vertex is moved too, so that
        // the diagonal of a square is hatched like the lines beside it.
        const double eps = q * 1e-5;
        // Compares exactly: a vertex counts as hit when it satisfies the equation of the line, or
        // when its height equals t whatever the pattern.
        auto through = [&](int32_t v) {
            const double yv = y[static_cast<size_t>(v)] - ylo;
            if (yv == t) return true;
            const double xv = x[static_cast<size_t>(v)] - xlo;
            if (pattern == 3) return yv - t == xv - u;
            if (pattern == 4) return yv - t == u - xv;
            return false;
        };
        for (;;) {
            bool hit = false;
            for (int32_t v = 0; v < m && !hit; ++v) hit = through(v);
            t += eps;
            if (!hit) break;
        }
        for (;;) {
            bool hit = false;
            for (int32_t v = 0; v < m && !hit; ++v) hit = x[static_cast<size_t>(v)] - xlo == u;
            u += eps;
            if (!hit) break;
        }
        // Crossings with the edges of the closed polygon.
        int32_t found = 0;
        // The search ends at 50 crossings, the size of the array.
        for (int32_t v = 0; v < m && found < kCrossings; ++v) {
            const size_t w = v + 1 == m ? 0 : static_cast<size_t>(v + 1);
            const double xp = x[static_cast<size_t>(v)] - xlo, yp = y[static_cast<size_t>(v)] - ylo;
            const double xq = x[w] - xlo, yq = y[w] - ylo;
            double num = 0.0, den = 0.0;
            // Each case solves the line's equation for the fraction of the way from p to q. For
            // pattern 1, u = 3 on an edge from x 1 to 5 gives 2 / 4 = 0.5.
            switch (pattern) {
                case 1: num = u - xp; den = xq - xp; break;
                case 3: num = xp - yp + t - u; den = (yq - yp) - (xq - xp); break;
                case 4: num = xp + yp - t - u; den = -((xq - xp) + (yq - yp)); break;
                default: num = t - yp; den = yq - yp; break;
            }
            // An edge parallel to the line has no single crossing, and the division would fail.
            if (std::fabs(den) <= 1e-20) continue;
            const double mm = num / den;
            if (mm < 0.0 || mm > 1.0) continue;
            const double cx = xp + mm * (xq - xp), cy = yp + mm * (yq - yp);
            // Stored as a signed distance from (u, t): in x for horizontal lines, in y for the
            // others. The point function below reverses this.
            g_work.crossings[static_cast<size_t>(found++)] = (pattern == 0 || pattern == 2) ? cx - u : cy - t;
        }
        // An even count pairs entries with exits. Any other count, 0 included, leaves retry as it
        // is and so leads to the shifted attempts.
        if (found > 0 && found % 2 == 0) {
            auto& c = g_work.crossings;
            for (int32_t i = 0; i < found; ++i) {
                int32_t smallest = i;
                for (int32_t j = i + 1; j < found; ++j)
                    if (c[static_cast<size_t>(j)] < c[static_cast<size_t>(smallest)]) smallest = j;
                std::swap(c[static_cast<size_t>(i)], c[static_cast<size_t>(smallest)]);
            }
            // On even passes a line with a single segment is drawn from its far end. With more
            // crossings the order stays, since the pairs depend on it.
            if (k % 2 == 0 && found == 2) std::swap(c[0], c[1]);
            retry = 0;
            // For pattern 4, u = 4, t = 1 and a value of 2 give (2, 3): x + y stays 5.
            auto point = [&](double value, double& px, double& py) {
                switch (pattern) {
                    case 1: px = u; py = t + value; break;
                    case 3: px = u + value; py = t + value; break;
                    case 4: px = u - value; py = t + value; break;
                    default: px = u + value; py = t; break;
                }
                px += xlo;
                py += ylo;
            };
            // Sorted offsets 1, 3, 6, 9 give the segments 1 to 3 and 6 to 9; the gap between them
            // lies outside the polygon.
            for (int32_t i = 0; i + 1 < found; i += 2) {
                double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
                point(c[static_cast<size_t>(i)], ax, ay);
                point(c[static_cast<size_t>(i + 1)], bx, by);
                segment(target, ax, ay, bx, by, colour);
            }
        }
        // A diagonal is past the box only when both coordinates are beyond the corner it moves
        // towards, the upper left for pattern 3 and the upper right for pattern 4.
        const bool passed = pattern == 3   ? (u < 0.0 && t > height)
                            : pattern == 4 ? (u > width && t > height)
                                           : (u > width || t > height);
        if (passed) break;
    }
    done();
}

}  // namespace TLV
