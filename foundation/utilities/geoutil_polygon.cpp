#include "geoutil.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/face.h"
#include "foundation/numerics/liangbarsky_mod.h"
#include "foundation/base/mcpu.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Polygon geometry and clipping
// ===========================================================================

namespace {

// Number of vertices that both arrays hold, at most n.
template <class T>
int32_t vertexCount(int32_t n, std::span<const T> x, std::span<const T> y) {
    const size_t held = std::min(x.size(), y.size());
    return n < 1 ? 0 : static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(n), held));
}

// The crossing test of RayRule in the working precision T.
template <class T>
bool inPolygonRay(T px, T py, std::span<const T> x, std::span<const T> y, int32_t n, const RayRule& rule) {
    n = vertexCount(n, x, y);
    if (n < 1) return false;
    const T step = static_cast<T>(rule.shift);
    T xw = px;
    T yw = py;
    if (rule.moveOffVertices != RayRule::Vertices::kept) {
        const bool working = rule.moveOffVertices == RayRule::Vertices::matchWorkingPoint;
        const T near = static_cast<T>(rule.vertexMatch);
        for (int32_t k = 0; k < n; ++k) {
            const bool sameX = working ? xw == x[k] : std::fabs(px - x[k]) < near;
            const bool sameY = working ? yw == y[k] : std::fabs(py - y[k]) < near;
            if (sameX) {
                if (sameY) return true;  // the point is a corner
                xw = px + step;
            } else if (sameY) {
                yw = py + step;
            }
        }
    }
    T e = 0;
    for (int32_t k = 0; k < n; ++k) e = std::max(e, static_cast<T>(std::fabs(y[k] - yw)));
    const T delta = e * static_cast<T>(rule.rayFactor);
    const T onEdge = static_cast<T>(rule.onEdgeWithin);
    auto countsAsZero = [&](T c) {
        switch (rule.onEdge) {
            case RayRule::Crossing::within:
                return std::fabs(c) <= onEdge;
            case RayRule::Crossing::belowRayTolerance:
                return std::fabs(c) < delta;
            default:
                return c == 0;
        }
    };
    int32_t left = 0;
    int32_t right = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t next = k + 1;
        if (k == n - 1) {
            // The closing edge, unless the caller closed the polygon already.
            if (x[0] == x[n - 1] && y[0] == y[n - 1]) continue;
            next = 0;
        }
        const T ax = x[k] - xw;
        const T ay = y[k] - yw;
        const T bx = x[next] - xw;
        const T by = y[next] - yw;
        if (ay == by) {
            if (ay == 0 && std::min(ax, bx) <= 0 && 0 <= std::max(ax, bx)) return true;
            continue;
        }
        T t = 0;
        if (ay == 0 || by == 0) t = (delta == ay || delta == by) ? -delta : delta;
        if (std::min(ay, by) <= t && t <= std::max(ay, by)) {
            const T c = ax + (bx - ax) / (by - ay) * (t - ay);
            if (countsAsZero(c)) return true;
            if (c < 0) {
                ++left;
            } else {
                ++right;
            }
        }
    }
    return left % 2 == 1 && right % 2 == 1;
}

}  // namespace

double GEOAREA(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = vertexCount(n, x, y);
    if (n < 1) return 0.0;
    double s = (x[0] - x[n - 1]) * (y[n - 1] + y[0]);
    for (int32_t k = 0; k + 1 < n; ++k) s += (x[k + 1] - x[k]) * (y[k] + y[k + 1]);
    return s * 0.5;
}

bool rayCrossingTest(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n,
                     const RayRule& rule) {
    return inPolygonRay<double>(px, py, x, y, n, rule);
}

bool rayCrossingTest(float px, float py, std::span<const float> x, std::span<const float> y, int32_t n,
                     const RayRule& rule) {
    return inPolygonRay<float>(px, py, x, y, n, rule);
}

bool INPOLYD(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n) {
    return rayCrossingTest(px, py, x, y, n, RayRule{.rayFactor = 1e-12});
}

bool INPOLY(float px, float py, std::span<const float> x, std::span<const float> y, int32_t n) {
    return rayCrossingTest(px, py, x, y, n, RayRule{.rayFactor = 1e-5});
}

bool INDREI(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py) {
    const std::array<float, 3> x{x1, x2, x3};
    const std::array<float, 3> y{y1, y2, y3};
    return INPOLY(px, py, x, y, 3);
}

bool POINTINPOLYGON(double px, double py, std::span<const double> x, std::span<const double> y, int32_t n) {
    n = vertexCount(n, x, y);
    if (n <= 1) return false;
    int32_t c = 0;  // 0 outside; -1 once the point was found on the boundary
    for (int32_t k = 0; k + 1 < n; ++k) {
        const double xk = x[k], yk = y[k], xn = x[k + 1], yn = y[k + 1];
        if (yn == py) {
            if (xn == px || (yk == py && (xn > px) == (xk < px))) c = -1;
        }
        if ((yk < py) == (yn < py)) continue;
        if (xk >= px) {
            if (xn > px) {
                c = 1 - c;
                continue;
            }
        } else if (xn <= px) {
            continue;
        }
        const double d = (xk - px) * (yn - py) - (xn - px) * (yk - py);
        if (d == 0.0) return true;
        if ((d > 0.0) == (yn > yk)) c = 1 - c;
    }
    return c != 0;
}

// ---------------------------------------------------------------------------
// Clipping. Every routine works relative to the window's lower left corner,
// in [0, W] x [0, H].

namespace {

bool insideWindow(double w, double h, double x, double y) {
    return x >= 0 && x <= w && y >= 0 && y <= h;
}

double clampTo(double v, double s) {
    return v < 0 ? 0 : (v > s ? s : v);
}

// Clips the polyline x, y to the window into a piece list; T is the
// coordinate type of input and output, segments are clipped in double.
template <class T>
void clipPolyline(double xmin, double xmax, double ymin, double ymax, std::span<const T> x,
                  std::span<const T> y, int32_t n, std::span<T> xo, std::span<T> yo, int32_t m) {
    const int32_t cap =
        static_cast<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(std::min(xo.size(), yo.size()))));
    if (cap < 1) return;
    // Positions are 1-based as in the piece list; points are stored with the
    // window corner already added back.
    auto put = [&](int32_t pos, double vx, double vy) {
        xo[pos - 1] = static_cast<T>(vx);
        yo[pos - 1] = static_cast<T>(vy);
    };
    auto putPoint = [&](int32_t pos, double rx, double ry) { put(pos, rx + xmin, ry + ymin); };
    put(1, 0, 0);
    n = vertexCount(n, x, y);
    if (n < 2) return;
    const double w = xmax - xmin;
    const double h = ymax - ymin;
    double ax = 0, ay = 0, bx = 0, by = 0;
    // Clips segment c (0-based) into (ax, ay)-(bx, by) and returns its code.
    auto segment = [&](int32_t c) {
        int32_t code = 0;
        CLIPG(w, h, static_cast<double>(x[c]) - xmin, static_cast<double>(y[c]) - ymin,
              static_cast<double>(x[c + 1]) - xmin, static_cast<double>(y[c + 1]) - ymin, ax, ay, bx, by,
              code);
        return code;
    };
    int32_t j = 1;  // header position of the next piece
    int32_t c = 0;
    while (c + 1 < n) {
        int32_t code = segment(c);
        if (code == 3 || (ax == bx && ay == by)) {
            ++c;
            continue;
        }
        if (j + 2 >= cap) {
            put(j, 0, 0);
            return;
        }
        putPoint(j + 1, ax, ay);
        putPoint(j + 2, bx, by);
        int32_t points = 2;
        double lastX = bx, lastY = by;
        bool full = false;
        ++c;
        if (code == 1) {
            // The piece goes on while the line stays inside; a segment that
            // leaves ends it with its border point.
            while (c + 1 < n) {
                code = segment(c);
                if (code == 3) break;
                if (bx != lastX || by != lastY) {
                    if (points + j + 1 >= cap) {
                        full = true;
                        break;
                    }
                    putPoint(j + points + 1, bx, by);
                    ++points;
                    lastX = bx;
                    lastY = by;
                }
                ++c;
                if (code == 2) break;
            }
        }
        put(j, points + 0.5, points + 0.5);
        put(j + points + 1, 0, 0);
        j += points + 1;
        if (full) return;
    }
}

}  // namespace

void CLIPG(double w, double h, double x1, double y1, double x2, double y2, double& x1o, double& y1o,
           double& x2o, double& y2o, int32_t& code) {
    x1o = x1;
    y1o = y1;
    x2o = x2;
    y2o = y2;
    if (insideWindow(w, h, x1, y1) && insideWindow(w, h, x2, y2)) {
        code = 1;
        return;
    }
    if (std::max(x1, x2) < 0 || std::min(x1, x2) > w || std::max(y1, y2) < 0 || std::min(y1, y2) > h) {
        code = 3;
        return;
    }
    LIANGBARSKY_MOD::LIANGBARSKYCLIPPER(0.0, 0.0, w, h, x1o, y1o, x2o, y2o, code);
}

void CLIPG4(float w, float h, float x1, float y1, float x2, float y2, float& x1o, float& y1o, float& x2o,
            float& y2o, int32_t& code) {
    double a = 0, b = 0, c = 0, d = 0;
    CLIPG(w, h, x1, y1, x2, y2, a, b, c, d, code);
    x1o = static_cast<float>(a);
    y1o = static_cast<float>(b);
    x2o = static_cast<float>(c);
    y2o = static_cast<float>(d);
}

void CLIPL(double xmin, double xmax, double ymin, double ymax, std::span<const double> x,
           std::span<const double> y, int32_t n, std::span<double> xo, std::span<double> yo, int32_t m) {
    clipPolyline<double>(xmin, xmax, ymin, ymax, x, y, n, xo, yo, m);
}

void CLIPL4(double xmin, double xmax, double ymin, double ymax, std::span<const float> x,
            std::span<const float> y, int32_t n, std::span<float> xo, std::span<float> yo, int32_t m) {
    clipPolyline<float>(xmin, xmax, ymin, ymax, x, y, n, xo, yo, m);
}

void CLIPP(double w, double h, double x1, double y1, double x2, double y2, std::span<double, 3> xa,
           std::span<double, 3> ya, std::span<double, 3> xb, std::span<double, 3> yb) {
    struct Point {
        double x, y;
    };
    for (int i = 0; i < 3; ++i) xa[i] = ya[i] = xb[i] = yb[i] = kClipNoPiece;
    auto piece = [&](int i, Point a, Point b) {
        xa[i] = a.x;
        ya[i] = a.y;
        xb[i] = b.x;
        yb[i] = b.y;
    };
    const Point a{x1, y1};
    const Point b{x2, y2};
    const bool inA = insideWindow(w, h, x1, y1);
    const bool inB = insideWindow(w, h, x2, y2);
    if (inA && inB) {
        piece(1, a, b);
        return;
    }
    if (std::max(x1, x2) < 0 || std::min(x1, x2) > w || std::max(y1, y2) < 0 || std::min(y1, y2) > h) {
        piece(0, a, b);
        return;
    }
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Valid border crossings of the segment's line in the order x = 0,
    // x = W, y = 0, y = H; with onSegment only those between A and B.
    auto crossings = [&](bool onSegment) {
        std::array<Point, 4> found{};
        int count = 0;
        auto take = [&](Point p) {
            if (onSegment && (p.x < std::min(x1, x2) || p.x > std::max(x1, x2) || p.y < std::min(y1, y2) ||
                              p.y > std::max(y1, y2)))
                return;
            found[count++] = p;
        };
        if (dx != 0) {
            const double y0 = y1 - x1 * dy / dx;
            const double yw = y1 + (w - x1) * dy / dx;
            if (y0 >= 0 && y0 <= h) take({0, y0});
            if (yw >= 0 && yw <= h) take({w, yw});
        }
        if (dy != 0) {
            const double x0 = x1 - y1 * dx / dy;
            const double xh = x1 + (h - y1) * dx / dy;
            if (x0 >= 0 && x0 <= w) take({x0, 0});
            if (xh >= 0 && xh <= w) take({xh, h});
        }
        return std::pair{found, count};
    };
    // The first of the crossings found that is not the given point; the
    // fallback when every one is that point.
    auto otherThan = [](const std::array<Point, 4>& found, int count, Point point, Point fallback) {
        for (int i = 0; i < count; ++i) {
            if (found[i].x != point.x || found[i].y != point.y) return found[i];
        }
        return fallback;
    };
    if (inA || inB) {
        // The border point where the segment leaves (A inside) or enters
        // (B inside) the window.
        const Point outer = inA ? b : a;
        Point p;
        if (dx == 0) {
            p = outer.y < 0 ? Point{x1, 0} : Point{x1, h};
        } else if (dy == 0) {
            p = outer.x < 0 ? Point{0, y1} : Point{w, y1};
        } else {
            const auto [found, count] = crossings(true);
            // Rounding may push every crossing just off the segment near a
            // corner; the inside end then stands for the border point.
            // An inside end on the border is a crossing itself; the border
            // point sought is the other one, where the segment runs through
            // the window to its outside end.
            const Point inner = inA ? a : b;
            p = otherThan(found, count, inner, count > 0 ? found[0] : inner);
        }
        if (inA) {
            piece(1, a, p);
            piece(2, p, b);
        } else {
            piece(0, a, p);
            piece(1, p, b);
        }
        return;
    }
    Point p, q;
    if (dx == 0) {
        p = y1 < 0 ? Point{x1, 0} : Point{x1, h};
        q = y1 < 0 ? Point{x1, h} : Point{x1, 0};
    } else if (dy == 0) {
        p = x1 < 0 ? Point{0, y1} : Point{w, y1};
        q = x1 < 0 ? Point{w, y1} : Point{0, y1};
    } else {
        const auto [found, count] = crossings(false);
        if (count < 2) {
            piece(0, a, b);
            return;
        }
        // A line through a corner meets two borders in that one point: the
        // other end of the part inside is the next crossing elsewhere. Only a
        // line that touches the corner alone keeps the single point.
        p = found[0];
        q = otherThan(found, count, p, found[1]);
        if ((x1 < x2) ? (p.x > q.x) : (p.x < q.x)) std::swap(p, q);
    }
    piece(0, a, p);
    piece(1, p, q);
    piece(2, q, b);
}

void CLIPPRO(double w, double h, double x1, double y1, double x2, double y2, std::span<double, 2> xa,
             std::span<double, 2> ya, std::span<double, 2> xb, std::span<double, 2> yb) {
    const double loX = std::min(x1, x2), hiX = std::max(x1, x2);
    const double loY = std::min(y1, y2), hiY = std::max(y1, y2);
    int count = 0;
    auto piece = [&](double ax, double ay, double bx, double by) {
        xa[count] = ax;
        ya[count] = ay;
        xb[count] = bx;
        yb[count] = by;
        ++count;
    };
    const bool bottom = loY <= 0 && hiX >= 0 && loX <= w;
    if (bottom) piece(clampTo(x1, w), 0, clampTo(x2, w), 0);
    const bool right = hiX >= w && hiY >= 0 && loY <= h;
    if (right) piece(w, clampTo(y1, h), w, clampTo(y2, h));
    if (!(bottom && right)) {
        if (hiY >= h && hiX >= 0 && loX <= w) piece(clampTo(x1, w), h, clampTo(x2, w), h);
        if (count < 2 && loX <= 0 && hiY >= 0 && loY <= h) piece(0, clampTo(y1, h), 0, clampTo(y2, h));
    }
    if (count == 0) xa[0] = kClipNoPiece;
    if (count <= 1) xa[1] = kClipNoPiece;
    if (count == 2 && xa[0] == xb[1] && ya[0] == yb[1]) {
        std::swap(xa[0], xa[1]);
        std::swap(ya[0], ya[1]);
        std::swap(xb[0], xb[1]);
        std::swap(yb[0], yb[1]);
    }
}

bool copyClosedRing(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> xo,
                    std::span<double> yo, int32_t capacity, int32_t& count) {
    n = vertexCount(n, x, y);
    const int64_t held = std::min<int64_t>(capacity, static_cast<int64_t>(std::min(xo.size(), yo.size())));
    if (n < 1 || held < n + 3) return false;
    std::copy_n(x.begin(), n, xo.begin() + 1);
    std::copy_n(y.begin(), n, yo.begin() + 1);
    int32_t k = n;
    if (x[n - 1] != x[0] || y[n - 1] != y[0]) {
        xo[n + 1] = x[0];
        yo[n + 1] = y[0];
        k = n + 1;
    }
    xo[0] = yo[0] = k + 0.5;
    xo[k + 1] = yo[k + 1] = 0;
    count = k + 2;
    return true;
}

void CLIPF(double xmin, double xmax, double ymin, double ymax, std::span<const double> x,
           std::span<const double> y, int32_t n, std::span<double> xo, std::span<double> yo, int32_t& m) {
    const int32_t cap =
        static_cast<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(std::min(xo.size(), yo.size()))));
    // An empty result: header 0 and a count of 1 (the header alone), so
    // that no caller reads the capacity as a count of points.
    auto empty = [&] {
        if (cap >= 1) xo[0] = yo[0] = 0;
        m = 1;
    };
    n = vertexCount(n, x, y);
    if (n < 1 || cap < 1) {
        empty();
        return;
    }
    const double w = xmax - xmin;
    const double h = ymax - ymin;
    bool allInside = true;
    for (int32_t i = 0; i < n && allInside; ++i) allInside = insideWindow(w, h, x[i] - xmin, y[i] - ymin);
    const bool closed = x[n - 1] == x[0] && y[n - 1] == y[0];
    if (allInside) {
        if (!copyClosedRing(x, y, n, xo, yo, cap, m)) empty();
        return;
    }
    xo[0] = yo[0] = 0;
    const auto [loX, hiX] = std::minmax_element(x.begin(), x.begin() + n);
    const auto [loY, hiY] = std::minmax_element(y.begin(), y.begin() + n);
    if (*hiX - xmin < 0 || *loX - xmin > w || *hiY - ymin < 0 || *loY - ymin > h) {
        m = 1;
        return;
    }
    const int32_t corners = closed ? n - 1 : n;
    const double tau = 1e-5 * std::max(w, h);
    std::vector<double> px, py;
    // Adds a piece: its start when nothing is stored yet, then its end unless
    // it lies within tau of the last point. False when the capacity is full
    // (k points need k + 1 elements).
    auto add = [&](double sx, double sy, double ex, double ey) {
        if (px.empty()) {
            if (2 > cap) return false;
            px.push_back(sx);
            py.push_back(sy);
        }
        if (std::fabs(ex - px.back()) + std::fabs(ey - py.back()) > tau) {
            if (static_cast<int64_t>(px.size()) + 2 > cap) return false;
            px.push_back(ex);
            py.push_back(ey);
        }
        return true;
    };
    for (int32_t i = 0; i < corners; ++i) {
        const int32_t next = (i + 1) % corners;
        std::array<double, 3> xa{}, ya{}, xb{}, yb{};
        CLIPP(w, h, x[i] - xmin, y[i] - ymin, x[next] - xmin, y[next] - ymin, xa, ya, xb, yb);
        for (int p = 0; p < 3; ++p) {
            if (xa[p] < kClipNoPieceLimit) continue;
            bool fits = true;
            if (p == 1) {
                fits = add(xa[p], ya[p], xb[p], yb[p]);
            } else {
                // Outside pieces run along the border instead.
                std::array<double, 2> ra{}, rya{}, rb{}, ryb{};
                CLIPPRO(w, h, xa[p], ya[p], xb[p], yb[p], ra, rya, rb, ryb);
                for (int q = 0; q < 2 && fits; ++q) {
                    if (ra[q] >= kClipNoPieceLimit) fits = add(ra[q], rya[q], rb[q], ryb[q]);
                }
            }
            if (!fits) {
                empty();
                return;
            }
        }
    }
    int32_t k = static_cast<int32_t>(px.size());
    if (k < 2 || k + 2 > cap) {
        empty();
        return;
    }
    // Drop inner points where the outline runs straight on; the directions
    // come from the points as stored, before any is dropped.
    auto direction = [&](int32_t from, int32_t to) {
        const double dx = px[to] - px[from];
        const double dy = py[to] - py[from];
        const double len = std::hypot(dx, dy);
        return len > 0 ? std::pair{dx / len, dy / len} : std::pair{0.0, 0.0};
    };
    std::vector<char> drop(k, 0);
    for (int32_t j = 1; j + 1 < k; ++j) {
        const auto [ux, uy] = direction(j - 1, j);
        const auto [vx, vy] = direction(j, j + 1);
        drop[j] = std::fabs(ux - vx) + std::fabs(uy - vy) < 1e-5;
    }
    int32_t kept = 0;
    for (int32_t j = 0; j < k; ++j) {
        if (drop[j]) continue;
        xo[kept + 1] = px[j] + xmin;
        yo[kept + 1] = py[j] + ymin;
        ++kept;
    }
    k = kept;
    xo[0] = yo[0] = k + 0.5;
    xo[k + 1] = yo[k + 1] = 0;
    m = k + 2;
}
