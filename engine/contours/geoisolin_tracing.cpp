// Contour line tracing: the segments of one level in every contoured cell
// (as four quarters around its centre node, or grid cell by grid cell) and
// their chaining into lines.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "caterror.h"
#include "geoisolin.h"
#include "isolines.h"

namespace {

constexpr float kThinning = 10000.0f;

int32_t millimetres(double d) {
    const double v = std::llround(d * 1000.0);
    return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

bool strictlyBetween(float p, float a, float b) {
    return (a < p && p < b) || (b < p && p < a);
}

// The segments of a level chained into lines: a line starts at the first
// segment (in store order) whose start no remaining segment ends within
// 1 mm of, or at the first segment when every one has such a predecessor;
// it goes on with the remaining segment whose start lies nearest its end
// (|dx| + |dy|, at most 5 mm; the first in store order of equal ones).
// Removing a segment moves the last one of the store into its place. The
// starts and ends are found through buckets of 8 mm.
class Chains {
  public:
    Chains(std::span<const int32_t> sx, std::span<const int32_t> sy, int32_t count) : n_(count) {
        start_.resize(static_cast<size_t>(n_));
        end_.resize(static_cast<size_t>(n_));
        order_.resize(static_cast<size_t>(n_));
        position_.resize(static_cast<size_t>(n_));
        before_.assign(static_cast<size_t>(n_), 0);
        for (int32_t s = 0; s < n_; ++s) {
            start_[static_cast<size_t>(s)] = {sx[2 * static_cast<size_t>(s)], sy[2 * static_cast<size_t>(s)]};
            end_[static_cast<size_t>(s)] = {sx[2 * static_cast<size_t>(s) + 1], sy[2 * static_cast<size_t>(s) + 1]};
            order_[static_cast<size_t>(s)] = s;
            position_[static_cast<size_t>(s)] = s;
            starts_[key(start_[static_cast<size_t>(s)])].push_back(s);
            ends_[key(end_[static_cast<size_t>(s)])].push_back(s);
        }
        for (int32_t s = 0; s < n_; ++s) {
            const Point p = start_[static_cast<size_t>(s)];
            near(ends_, end_, p, 1, [&](int32_t, int32_t) { ++before_[static_cast<size_t>(s)]; });
            if (before_[static_cast<size_t>(s)] == 0) free_.insert(s);
        }
        remaining_ = n_;
    }

    bool empty() const { return remaining_ == 0; }

    // The next line, as millimetre points.
    void line(std::vector<int32_t>& x, std::vector<int32_t>& y) {
        x.clear();
        y.clear();
        const int32_t first = order_[static_cast<size_t>(free_.empty() ? 0 : *free_.begin())];
        x.push_back(start_[static_cast<size_t>(first)].x);
        y.push_back(start_[static_cast<size_t>(first)].y);
        Point at = end_[static_cast<size_t>(first)];
        x.push_back(at.x);
        y.push_back(at.y);
        remove(first);
        while (!empty()) {
            int32_t best = -1, bestDistance = 6, bestPosition = 0;
            near(starts_, start_, at, 5, [&](int32_t s, int32_t) {
                const Point p = start_[static_cast<size_t>(s)];
                const int32_t d = std::abs(p.x - at.x) + std::abs(p.y - at.y);
                const int32_t q = position_[static_cast<size_t>(s)];
                if (d < bestDistance || (d == bestDistance && q < bestPosition)) {
                    best = s;
                    bestDistance = d;
                    bestPosition = q;
                }
            });
            if (best < 0) break;
            at = end_[static_cast<size_t>(best)];
            x.push_back(at.x);
            y.push_back(at.y);
            remove(best);
        }
    }

  private:
    struct Point {
        int32_t x = 0, y = 0;
    };
    using Buckets = std::unordered_map<int64_t, std::vector<int32_t>>;
    static int64_t bucket(int32_t v) { return v >= 0 ? v / 8 : -((-static_cast<int64_t>(v) + 7) / 8); }
    static int64_t key(int64_t bx, int64_t by) { return bx * 2147483659LL + by; }
    static int64_t key(Point p) { return key(bucket(p.x), bucket(p.y)); }

    // Calls take(segment, position) for every remaining segment whose point
    // (of the points table) lies within reach of p in x and in y.
    template <class Take>
    void near(const Buckets& buckets, const std::vector<Point>& points, Point p, int32_t reach, Take take) {
        const int64_t bx0 = bucket(p.x - reach), bx1 = bucket(p.x + reach);
        const int64_t by0 = bucket(p.y - reach), by1 = bucket(p.y + reach);
        for (int64_t bx = bx0; bx <= bx1; ++bx) {
            for (int64_t by = by0; by <= by1; ++by) {
                const auto it = buckets.find(key(bx, by));
                if (it == buckets.end()) continue;
                for (int32_t s : it->second) {
                    if (position_[static_cast<size_t>(s)] < 0) continue;
                    const Point q = points[static_cast<size_t>(s)];
                    if (std::abs(q.x - p.x) <= reach && std::abs(q.y - p.y) <= reach)
                        take(s, position_[static_cast<size_t>(s)]);
                }
            }
        }
    }

    void remove(int32_t s) {
        const int32_t p = position_[static_cast<size_t>(s)];
        const int32_t last = remaining_ - 1;
        const int32_t moved = order_[static_cast<size_t>(last)];
        free_.erase(p);
        free_.erase(last);
        order_[static_cast<size_t>(p)] = moved;
        position_[static_cast<size_t>(moved)] = p;
        position_[static_cast<size_t>(s)] = -1;
        --remaining_;
        if (moved != s && before_[static_cast<size_t>(moved)] == 0) free_.insert(p);
        // The segments that the removed one was a predecessor of.
        near(starts_, start_, end_[static_cast<size_t>(s)], 1, [&](int32_t t, int32_t q) {
            if (--before_[static_cast<size_t>(t)] == 0) free_.insert(q);
        });
    }

    int32_t n_ = 0, remaining_ = 0;
    std::vector<Point> start_, end_;
    std::vector<int32_t> order_, position_, before_;
    std::set<int32_t> free_;  // store positions of segments without predecessor
    Buckets starts_, ends_;
};

}  // namespace

void chainContourSegments(TracingWork& work, double x1, double y1, float value, int32_t colour, int32_t type,
                          int32_t width, int32_t& status) {
    status = 0;
    // Lines longer than the point buffers are written as several elements,
    // each beginning where the one before ended.
    Chains chains(work.segmentX, work.segmentY, work.segments);
    std::vector<int32_t> lx, ly;
    const size_t capacity = std::max<size_t>(std::min(work.pointX.size(), work.pointY.size()), 2);
    while (!chains.empty()) {
        chains.line(lx, ly);
        size_t from = 0;
        while (from + 1 < lx.size()) {
            const size_t np = std::min(capacity, lx.size() - from);
            for (size_t k = 0; k < np; ++k) {
                work.pointX[k] = x1 + lx[from + k] / 1000.0;
                work.pointY[k] = y1 + ly[from + k] / 1000.0;
            }
            ISOBLNWT(" ", static_cast<int32_t>(np), width, value, colour, type, 0, " ", work.pointX.first(np),
                     work.pointY.first(np), status);
            if (status > 0) return;
            from += np - 1;
        }
    }
}

void ISOVIER(float level, float threshold, float ll, float lr, float ul, float ur, double x, double y, double w,
             double h, double x1, double y1, std::array<int32_t, 4>& skip, TracingWork& work, int32_t& status) {
    status = 0;
    for (float v : {ll, lr, ul, ur})
        if (!(v < 1.7e38f)) return;
    // Edges: 0 bottom (ll - lr), 1 left (ll - ul), 2 right (lr - ur), 3 top (ul - ur).
    const std::array<std::array<float, 2>, 4> ends = {{{ll, lr}, {ll, ul}, {lr, ur}, {ul, ur}}};
    std::array<bool, 4> crossed{};
    int32_t count = 0;
    for (size_t e = 0; e < 4; ++e) {
        crossed[e] = skip[e] == 0 && strictlyBetween(level, ends[e][0], ends[e][1]);
        if (!crossed[e]) continue;
        const float d = std::fabs(ends[e][1] - ends[e][0]);
        if (d > threshold) {
            const double m = std::round(static_cast<double>(level));
            auto multiple = [&](double of) { return std::fmod(m, of) == 0.0; };
            const bool keep = (threshold >= d / 2.0f && (multiple(2.0) || multiple(5.0))) ||
                              (threshold >= d / 5.0f && threshold < d / 2.0f && multiple(5.0)) ||
                              (threshold < d / 5.0f && multiple(10.0));
            if (!keep) {
                skip[e] = 1;
                crossed[e] = false;
                continue;
            }
        }
        ++count;
    }
    if (count < 2) return;
    // Crossing points.
    auto along = [&](float a, float b) { return (static_cast<double>(level) - a) / (static_cast<double>(b) - a); };
    std::array<double, 4> px{}, py{};
    px[0] = x + w * along(ll, lr), py[0] = y;
    px[1] = x, py[1] = y + h * along(ll, ul);
    px[2] = x + w, py[2] = y + h * along(lr, ur);
    px[3] = x + w * along(ul, ur), py[3] = y + h;
    const float average = (ll + lr + ul + ur) / 4.0f;
    // Pairs in their order, with the corner that decides the side of the
    // higher values (the corner the two edges share; ll for opposite edges).
    struct Pair {
        size_t a, b;
        bool opposite;
        float value;
        double cx, cy;
    };
    const std::array<Pair, 6> pairs = {{{0, 1, false, ll, x, y},
                                        {0, 2, false, lr, x + w, y},
                                        {0, 3, true, ll, x, y},
                                        {1, 2, true, ll, x, y},
                                        {1, 3, false, ul, x, y + h},
                                        {2, 3, false, ur, x + w, y + h}}};
    for (const Pair& p : pairs) {
        if (!crossed[p.a] || !crossed[p.b]) continue;
        const bool qualifies = p.opposite ? strictlyBetween(level, ll, ur)
                                          : count == 2 || strictlyBetween(level, p.value, average);
        if (!qualifies) continue;
        double ax = px[p.a], ay = py[p.a], bx = px[p.b], by = py[p.b];
        // The higher values on the left of the segment.
        const double cross = (bx - ax) * (p.cy - ay) - (by - ay) * (p.cx - ax);
        const bool cornerLeft = cross > 0.0;
        if (cornerLeft != (p.value > level)) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (static_cast<size_t>(work.segments) + 1 > work.segmentX.size() / 2 ||
            static_cast<size_t>(work.segments) + 1 > work.segmentY.size() / 2) {
            CatValues v;
            v.i(16);
            CATMESS("GEOISOL", 10, v, status);
            if (status <= 0) status = 4;
            CATERR("isovier");
            return;
        }
        const size_t s = 2 * static_cast<size_t>(work.segments);
        work.segmentX[s] = millimetres(ax - x1);
        work.segmentX[s + 1] = millimetres(bx - x1);
        work.segmentY[s] = millimetres(ay - y1);
        work.segmentY[s + 1] = millimetres(by - y1);
        ++work.segments;
    }
}

void ISOLINXY(const ContourJobData& job, int32_t layer, TracingWork& work, float& level, int32_t colour,
              int32_t lineCode, bool& firstLevel, int32_t& status) {
    status = 0;
    static_cast<void>(layer);
    const size_t nx = static_cast<size_t>(job.nx), ny = static_cast<size_t>(job.ny);
    const std::span<const double> gx = job.gridX.first(nx), gy = job.gridY.first(ny);
    const std::span<const float> z = job.nodeValues.first(nx * ny);
    const std::span<const int32_t> codes = job.nodeCodes.first(nx * ny);
    auto at = [&](int32_t i, int32_t j) { return static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1); };
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isolinxy");
    };
    const int32_t type = lineCode >= 10 ? lineCode / 10 : lineCode;
    const int32_t width = lineCode >= 10 ? lineCode % 10 : 2;
    std::fill_n(work.visited.begin(), nx * ny, 1);

    // Moving the level off the node values.
    const float written = level;
    {
        const float V = level;
        std::vector<float> close;
        float r = V == 0.0f ? 1e-7f : V * 1e-7f;
        // A level so small that its tenth-millionth vanishes moves by 1e-7.
        if (r == 0.0f) r = 1e-7f;
        const float step = r;
        for (int32_t k = 0; V + r == V && k < 1000; ++k) r += step;
        const float reach = 1001.0f * std::fabs(r) + 1e-4f;
        bool moved = false;
        for (float v : z) {
            if (std::fabs(v - V) < 1e-4f) moved = true;
            if (std::fabs(v - V) <= reach) close.push_back(v);
        }
        if (moved) {
            auto taken = [&](float candidate) { return std::find(close.begin(), close.end(), candidate) != close.end(); };
            float chosen = V - 1000.0f * r;
            for (int32_t k = 1; k <= 1000; ++k) {
                const float up = V + static_cast<float>(k) * r;
                if (!taken(up)) {
                    chosen = up;
                    break;
                }
                const float down = V - static_cast<float>(k) * r;
                if (!taken(down)) {
                    chosen = down;
                    break;
                }
            }
            level = chosen;
        }
    }
    const float P = level;

    // The free nodes: inside no cell of the map (first level only).
    const size_t cells = std::min(job.cells.size(), job.geometry.size());
    if (firstLevel) {
        std::fill_n(work.freeNodes.begin(), nx * ny, 1);
        for (size_t e = 0; e < cells; ++e) {
            const CellRecord& c = job.cells[e];
            int32_t lv = 0, L = 0;
            cellLevelAndLayer(c, lv, L);
            if (!(c.layer <= 0 || job.selection.selected(lv, L))) continue;
            const CellGeometry& g = job.geometry[e];
            int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
            ISOSUCH(gx, gy, g.x - g.width / 2.0, g.y - g.height / 2.0, i1, j1);
            ISOSUCH(gx, gy, g.x + g.width / 2.0, g.y + g.height / 2.0, i2, j2);
            for (int32_t j = j1; j <= j2; ++j)
                for (int32_t i = i1; i <= i2; ++i) work.freeNodes[at(i, j)] = 0;
        }
        firstLevel = false;
    }

    work.segments = 0;
    const double X1 = gx.front(), Y1 = gy.front();
    // One grid cell (i, j) on its own.
    auto gridCell = [&](int32_t i, int32_t j) {
        std::array<int32_t, 4> skip = {job.faultX[at(i, j)], job.faultY[at(i, j)], job.faultY[at(i + 1, j)],
                                       job.faultX[at(i, j + 1)]};
        const double x = gx[static_cast<size_t>(i - 1)], y = gy[static_cast<size_t>(j - 1)];
        ISOVIER(P, kThinning, z[at(i, j)], z[at(i + 1, j)], z[at(i, j + 1)], z[at(i + 1, j + 1)], x, y,
                gx[static_cast<size_t>(i)] - x, gy[static_cast<size_t>(j)] - y, X1, Y1, skip, work, status);
        return status <= 0;
    };

    // The cell pass, last cell first.
    for (size_t e = cells; e-- > 0;) {
        const CellRecord& c = job.cells[e];
        if (c.layer >= 0) continue;
        if (8 * e + 7 < job.divindst.size()) {
            const int32_t* d = &job.divindst[8 * e];
            int64_t first = 0, count = 0;
            if (job.selection.reverseOrder) {
                first = static_cast<int64_t>(d[0]) + d[1] + d[2];
                count = d[3];
            } else {
                first = static_cast<int64_t>(d[0]) + d[1] + d[2] + d[3] + d[4] + d[5];
                count = d[6];
            }
            bool covered = false;
            for (int64_t p = first; p < first + count && !covered; ++p) {
                if (p < 1 || static_cast<size_t>(p) > job.divindex.size()) continue;
                const int32_t other = job.divindex[static_cast<size_t>(p - 1)];
                if (other > 0 && static_cast<size_t>(other) <= cells && job.cells[static_cast<size_t>(other - 1)].layer < 0)
                    covered = true;
            }
            if (covered) continue;
        }
        const CellGeometry& g = job.geometry[e];
        int32_t ic = 0, jc = 0;
        ISOSUCH(gx, gy, g.x, g.y, ic, jc);
        if (z[at(ic, jc)] > 5e37f || work.visited[at(ic, jc)] == 0) continue;
        work.visited[at(ic, jc)] = 0;
        const double hw = g.width / 2.0, hh = g.height / 2.0;
        int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
        ISOSUCH(gx, gy, g.x - hw, g.y - hh, i1, j1);
        ISOSUCH(gx, gy, g.x + hw, g.y + hh, i2, j2);
        bool uniform = true;
        const int32_t code = codes[at(i1, j1)];
        for (int32_t j = j1; j <= j2 && uniform; ++j)
            for (int32_t i = i1; i <= i2 && uniform; ++i) uniform = codes[at(i, j)] == code;
        if (uniform) {
            // Four quarters: lower left, lower right, upper left, upper right.
            auto anyX = [&](int32_t from, int32_t to, int32_t j) {
                for (int32_t i = from; i <= to; ++i)
                    if (job.faultX[at(i, j)] != 0) return 1;
                return 0;
            };
            auto anyY = [&](int32_t i, int32_t from, int32_t to) {
                for (int32_t j = from; j <= to; ++j)
                    if (job.faultY[at(i, j)] != 0) return 1;
                return 0;
            };
            for (int32_t q = 0; q < 4; ++q) {
                const bool right = q % 2 == 1, upper = q >= 2;
                const int32_t ia = right ? ic : i1, ib = right ? i2 : ic;
                const int32_t ja = upper ? jc : j1, jb = upper ? j2 : jc;
                std::array<int32_t, 4> skip = {anyX(ia, ib - 1, ja), anyY(ia, ja, jb - 1), anyY(ib, ja, jb - 1),
                                               anyX(ia, ib - 1, jb)};
                ISOVIER(P, kThinning, z[at(ia, ja)], z[at(ib, ja)], z[at(ia, jb)], z[at(ib, jb)],
                        right ? g.x : g.x - hw, upper ? g.y : g.y - hh, hw, hh, X1, Y1, skip, work, status);
                if (status > 0) return fail();
            }
        } else {
            for (int32_t j = j1; j < j2; ++j)
                for (int32_t i = i1; i < i2; ++i)
                    if (!gridCell(i, j)) return fail();
        }
    }
    // The remaining pass: grid cells at the water of a pit lake that lie
    // outside the cells of the map.
    for (int32_t j = 1; j < static_cast<int32_t>(ny); ++j) {
        for (int32_t i = 1; i < static_cast<int32_t>(nx); ++i) {
            const std::array<size_t, 4> corners = {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
            bool freeCorner = false, lakeCorner = false;
            for (size_t k : corners) {
                freeCorner = freeCorner || work.freeNodes[k] != 0;
                lakeCorner = lakeCorner || codes[k] >= 100;
            }
            if (freeCorner && lakeCorner && !gridCell(i, j)) return fail();
        }
    }

    chainContourSegments(work, X1, Y1, written, colour, type, width, status);
    if (status > 0) return fail();
    status = 0;
}
