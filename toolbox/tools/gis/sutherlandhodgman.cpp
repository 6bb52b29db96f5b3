/*
 * Cuts a polygon by the lines through a reference polygon's edges in turn, so that a pass works on
 * what the pass before left. SUTHERLANDHODGMAN runs the passes through a work copy, EDGECLIPPING
 * makes one pass, and INSIDE and INTERSECTION settle what a segment contributes. The last crossing
 * point is shared state that outlives a call until reset clears it.
 */
#include "sutherlandhodgman.h"

#include <algorithm>

#include "foundation/base/subsystem.h"

namespace SUTHERLANDHODGMAN_MOD {

namespace {

Point g_last{0.0, 0.0};

Point minus(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1]};
}

void put(POLYGON& p, int32_t& count, const Point& v) {
    if (static_cast<size_t>(count) >= p.vertices.size()) p.vertices.resize(static_cast<size_t>(count) + 1);
    p.vertices[static_cast<size_t>(count++)] = v;
}

}  // namespace

double DOTPRODUCT(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1];
}

double CROSSPRODUCT(const Point& a, const Point& b) {
    return a[0] * b[1] - a[1] * b[0];
}

bool INSIDE(const Point& p, const Point& y1, const Point& y2) {
    return CROSSPRODUCT(minus(y2, y1), minus(p, y1)) >= 0.0;
}

Point INTERSECTION(const Point& x1, const Point& x2, const Point& y1, const Point& y2) {
    const Point vx = minus(x2, x1), vy = minus(y2, y1);
    const double d = CROSSPRODUCT(vx, vy);
    if (d != 0.0) {
        // a is the crossing's place along the segment, 0 at x1 and 1 at x2. For the segment (0,0)
        // to (4,0) and the line (1,-1) to (1,1), d is 8 and a is 2 / 8 = 0.25, which gives (1,0).
        const double a = CROSSPRODUCT(minus(y1, x1), vy) / d;
        if (a >= 0.0 && a <= 1.0) g_last = {x1[0] + a * vx[0], x1[1] + a * vx[1]};
    } else if (CROSSPRODUCT(minus(y1, x1), vx) == 0.0) {
        g_last = x2;
    }
    return g_last;
}

// polygon and output must be different objects: output is filled while polygon's vertices are
// still being read by reference.
void EDGECLIPPING(const POLYGON& polygon, const Point& y1, const Point& y2, POLYGON& output) {
    int32_t c = 0;
    const int32_t n = std::min<int32_t>(polygon.n, static_cast<int32_t>(polygon.vertices.size()));
    for (int32_t i = 0; i + 1 < n; ++i) {
        const Point& x1 = polygon.vertices[static_cast<size_t>(i)];
        const Point& x2 = polygon.vertices[static_cast<size_t>(i + 1)];
        const bool in1 = INSIDE(x1, y1, y2), in2 = INSIDE(x2, y1, y2);
        if (in1 && in2) {
            put(output, c, x2);
        } else if (in1) {
            put(output, c, INTERSECTION(x1, x2, y1, y2));
        } else if (in2) {
            put(output, c, INTERSECTION(x1, x2, y1, y2));
            put(output, c, x2);
        }
    }
    // A segment adds its end, not its start: the square A B C D A, wholly inside, gives B C D A.
    // Without B repeated here the next pass would miss the edge from A to B.
    if (c > 0) {
        const Point first = output.vertices[0], last = output.vertices[static_cast<size_t>(c - 1)];
        if (last[0] != first[0] || last[1] != first[1]) put(output, c, first);
    }
    output.n = c;
}

void SUTHERLANDHODGMAN(const POLYGON& reference, const POLYGON& polygon, POLYGON& output) {
    const int32_t n = std::min<int32_t>(reference.n, static_cast<int32_t>(reference.vertices.size()));
    if (n < 2) return;
    POLYGON work;
    work.vertices.resize(static_cast<size_t>(std::max(reference.n + polygon.n, polygon.n)));
    work.n = std::min<int32_t>(polygon.n, static_cast<int32_t>(polygon.vertices.size()));
    std::copy_n(polygon.vertices.begin(), work.n, work.vertices.begin());
    if (output.vertices.size() < work.vertices.size()) output.vertices.resize(work.vertices.size());
    for (int32_t i = 0; i + 1 < n; ++i) {
        EDGECLIPPING(work, reference.vertices[static_cast<size_t>(i)], reference.vertices[static_cast<size_t>(i + 1)],
                     output);
        // A pass can leave more vertices than it read, so the work room follows the count.
        if (work.vertices.size() < static_cast<size_t>(output.n)) work.vertices.resize(static_cast<size_t>(output.n));
        std::copy_n(output.vertices.begin(), output.n, work.vertices.begin());
        work.n = output.n;
    }
}

void reset() {
    g_last = {0.0, 0.0};
}

}  // namespace SUTHERLANDHODGMAN_MOD

VELDRA_SUBSYSTEM(sutherland_hodgman, SUTHERLANDHODGMAN_MOD::reset)
