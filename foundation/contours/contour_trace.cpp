#include "contour_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"

namespace CONTOURTRACE {

namespace {

bool strictlyBetween(float p, float a, float b) {
    return (a < p && p < b) || (b < p && p < a);
}

// The segments of a level chained into lines. The starts and ends are
// found through buckets of 8 units (a sorted list of the buckets' keys and
// their segments: no allocation per bucket).
class Chains {
  public:
    Chains(const Rules& rules, std::span<const int32_t> sx, std::span<const int32_t> sy, int32_t count)
        : rules_(rules), n_(count) {
        start_.resize(static_cast<size_t>(n_));
        end_.resize(static_cast<size_t>(n_));
        order_.resize(static_cast<size_t>(n_));
        position_.resize(static_cast<size_t>(n_));
        before_.assign(static_cast<size_t>(n_), 0);
        free_.reset(static_cast<size_t>(n_));
        starts_.reserve(static_cast<size_t>(n_));
        ends_.reserve(static_cast<size_t>(n_));
        // A segment whose ends fall on the same unit (the crossings next to
        // a node that carries nearly the level) adds no point: it is left
        // out, the segments before and after it meet within the reach.
        int32_t kept = 0;
        for (int32_t s = 0; s < count; ++s) {
            const size_t k = static_cast<size_t>(s);
            const Point a{sx[2 * k], sy[2 * k]}, b{sx[2 * k + 1], sy[2 * k + 1]};
            if (a.x == b.x && a.y == b.y) continue;
            const size_t t = static_cast<size_t>(kept);
            start_[t] = a;
            end_[t] = b;
            order_[t] = kept;
            position_[t] = kept;
            starts_.add(key(a), kept);
            ends_.add(key(b), kept);
            ++kept;
        }
        starts_.build();
        ends_.build();
        n_ = kept;
        start_.resize(static_cast<size_t>(n_));
        end_.resize(static_cast<size_t>(n_));
        order_.resize(static_cast<size_t>(n_));
        position_.resize(static_cast<size_t>(n_));
        before_.resize(static_cast<size_t>(n_));
        // A short segment's own end may lie within the reach of its start:
        // it is no predecessor of itself.
        for (int32_t s = 0; s < n_; ++s) {
            const Point p = start_[static_cast<size_t>(s)];
            near(ends_, end_, p, rules_.startReachX, rules_.startReachY, [&](int32_t t, int32_t) {
                if (t != s) ++before_[static_cast<size_t>(s)];
            });
            if (before_[static_cast<size_t>(s)] == 0) free_.insert(s);
        }
        remaining_ = n_;
    }

    bool empty() const { return remaining_ == 0; }

    // The next line, as integer points.
    void line(std::vector<int32_t>& x, std::vector<int32_t>& y) {
        x.clear();
        y.clear();
        const int32_t first = order_[static_cast<size_t>(std::max(free_.first(), 0))];
        x.push_back(start_[static_cast<size_t>(first)].x);
        y.push_back(start_[static_cast<size_t>(first)].y);
        Point at = end_[static_cast<size_t>(first)];
        x.push_back(at.x);
        y.push_back(at.y);
        remove(first);
        const int32_t reach = rules_.joinReach;
        while (!empty()) {
            int32_t best = -1, bestDistance = reach + 1, bestPosition = 0;
            near(starts_, start_, at, reach, reach, [&](int32_t s, int32_t) {
                const Point p = start_[static_cast<size_t>(s)];
                const int64_t d = std::llabs(static_cast<int64_t>(p.x) - at.x) + std::llabs(static_cast<int64_t>(p.y) - at.y);
                const int32_t q = position_[static_cast<size_t>(s)];
                if (d < bestDistance || (d == bestDistance && q < bestPosition)) {
                    best = s;
                    bestDistance = static_cast<int32_t>(d);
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
    // The segments by the bucket of a point: (key, segment) sorted, and an
    // open-addressing table of the keys with the range of their segments.
    class Buckets {
      public:
        void add(int64_t key, int32_t segment) { items_.push_back({key, segment}); }
        void reserve(size_t n) { items_.reserve(n); }
        void build() {
            std::sort(items_.begin(), items_.end());
            size_t size = 16;
            while (size < 2 * items_.size()) size *= 2;
            slots_.assign(size, Slot{});
            for (size_t b = 0; b < items_.size();) {
                size_t e = b + 1;
                while (e < items_.size() && items_[e].first == items_[b].first) ++e;
                size_t at = spread(items_[b].first) & (size - 1);
                while (slots_[at].end != 0) at = (at + 1) & (size - 1);
                slots_[at] = Slot{items_[b].first, static_cast<int32_t>(b), static_cast<int32_t>(e)};
                b = e;
            }
        }
        // Calls each(segment) for the segments of the key, in their order.
        template <class Each>
        void visit(int64_t key, Each each) const {
            if (slots_.empty()) return;
            const size_t mask = slots_.size() - 1;
            for (size_t at = spread(key) & mask; slots_[at].end != 0; at = (at + 1) & mask) {
                if (slots_[at].key != key) continue;
                for (int32_t k = slots_[at].begin; k < slots_[at].end; ++k) each(items_[static_cast<size_t>(k)].second);
                return;
            }
        }

      private:
        struct Slot {
            int64_t key = 0;
            int32_t begin = 0, end = 0;  // end 0: the slot is free
        };
        static size_t spread(int64_t k) {
            const uint64_t h = static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(h ^ (h >> 31));
        }
        std::vector<std::pair<int64_t, int32_t>> items_;
        std::vector<Slot> slots_;
    };
    // Store positions: a bit each, the first found by a scan of the words.
    class Positions {
      public:
        void reset(size_t n) { words_.assign((n + 63) / 64, 0); }
        void insert(int32_t p) {
            if (p >= 0 && static_cast<size_t>(p) / 64 < words_.size()) words_[static_cast<size_t>(p) / 64] |= bit(p);
        }
        void erase(int32_t p) {
            if (p >= 0 && static_cast<size_t>(p) / 64 < words_.size()) words_[static_cast<size_t>(p) / 64] &= ~bit(p);
        }
        // The first position held, -1 when none is.
        int32_t first() const {
            for (size_t k = 0; k < words_.size(); ++k)
                if (words_[k] != 0) return static_cast<int32_t>(64 * k + static_cast<size_t>(std::countr_zero(words_[k])));
            return -1;
        }

      private:
        static uint64_t bit(int32_t p) { return uint64_t{1} << (static_cast<uint32_t>(p) % 64); }
        std::vector<uint64_t> words_;
    };
    static int64_t bucket(int64_t v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }
    static int64_t key(int64_t bx, int64_t by) { return bx * 2147483659LL + by; }
    static int64_t key(Point p) { return key(bucket(p.x), bucket(p.y)); }

    // Calls take(segment, position) for every remaining segment whose point
    // (of the points table) lies within reach of p in x and in y.
    template <class Take>
    void near(const Buckets& buckets, const std::vector<Point>& points, Point p, int32_t reachX, int32_t reachY,
              Take take) {
        const int64_t bx0 = bucket(static_cast<int64_t>(p.x) - reachX), bx1 = bucket(static_cast<int64_t>(p.x) + reachX);
        const int64_t by0 = bucket(static_cast<int64_t>(p.y) - reachY), by1 = bucket(static_cast<int64_t>(p.y) + reachY);
        for (int64_t bx = bx0; bx <= bx1; ++bx) {
            for (int64_t by = by0; by <= by1; ++by) {
                buckets.visit(key(bx, by), [&](int32_t s) {
                    if (position_[static_cast<size_t>(s)] < 0) return;
                    const Point q = points[static_cast<size_t>(s)];
                    if (std::llabs(static_cast<int64_t>(q.x) - p.x) <= reachX &&
                        std::llabs(static_cast<int64_t>(q.y) - p.y) <= reachY)
                        take(s, position_[static_cast<size_t>(s)]);
                });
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
        near(starts_, start_, end_[static_cast<size_t>(s)], rules_.startReachX, rules_.startReachY,
             [&](int32_t t, int32_t q) {
                 if (--before_[static_cast<size_t>(t)] == 0) free_.insert(q);
             });
    }

    Rules rules_;
    int32_t n_ = 0, remaining_ = 0;
    std::vector<Point> start_, end_;
    std::vector<int32_t> order_, position_, before_;
    Positions free_;  // store positions of segments without predecessor
    Buckets starts_, ends_;
};

}  // namespace

int32_t toUnits(double c, double origin) {
    const double v = std::round((c - origin) * 1000.0);
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

namespace {

// The level moved off the nodes (shiftLevel); blocks, when given, the
// ranges of the nodes' blocks. A block is passed over when its highest
// value minus the level is below -reach or its lowest minus the level is
// above reach: the difference of single-precision values grows with the
// value, so then every node of the block lies out of reach, as the test
// node by node would find.
float shiftedLevel(float level, std::span<const float> nodes, const NodeBlocks* blocks) {
    const float V = level;
    float r = V == 0.0f ? 1e-7f : V * 1e-7f;
    // A level so small that its ten-millionth vanishes moves by 1e-7.
    if (r == 0.0f) r = 1e-7f;
    const float step = r;
    for (int32_t k = 0; V + r == V && k < 1000; ++k) r += step;
    const float reach = 1001.0f * std::fabs(r) + 1e-4f;
    // The nodes within reach (which includes the nearness of 1e-4) are few:
    // each block of nodes is first tested as a whole in a loop without
    // branches, and only a block that holds one is looked at node by node.
    constexpr size_t kBlock = kLevelBlock;
    bool near = false;
    std::vector<float> close;
    for (size_t b = 0; b < nodes.size(); b += kBlock) {
        const size_t e = std::min(nodes.size(), b + kBlock);
        if (blocks != nullptr) {
            const size_t k = b / kBlock;
            if (blocks->high[k] - V < -reach || blocks->low[k] - V > reach) continue;
        }
        bool any = false;
        for (size_t k = b; k < e; ++k) any |= std::fabs(nodes[k] - V) <= reach;
        if (!any) continue;
        for (size_t k = b; k < e; ++k) {
            const float d = std::fabs(nodes[k] - V);
            if (d < 1e-4f) near = true;
            if (d <= reach) close.push_back(nodes[k]);
        }
    }
    if (!near) return level;
    std::sort(close.begin(), close.end());
    auto taken = [&](float candidate) { return std::binary_search(close.begin(), close.end(), candidate); };
    for (int32_t k = 1; k <= 1000; ++k) {
        const float up = V + static_cast<float>(k) * r;
        if (!taken(up)) return up;
        const float down = V - static_cast<float>(k) * r;
        if (!taken(down)) return down;
    }
    return V - 1000.0f * r;
}

}  // namespace

float shiftLevel(float level, std::span<const float> nodes) {
    return shiftedLevel(level, nodes, nullptr);
}

NodeBlocks nodeBlocks(std::span<const float> nodes) {
    NodeBlocks blocks;
    blocks.nodes = nodes.size();
    const size_t count = (nodes.size() + kLevelBlock - 1) / kLevelBlock;
    blocks.low.assign(count, std::numeric_limits<float>::infinity());
    blocks.high.assign(count, -std::numeric_limits<float>::infinity());
    for (size_t k = 0; k < nodes.size(); ++k) {
        const float v = nodes[k];
        float& low = blocks.low[k / kLevelBlock];
        float& high = blocks.high[k / kLevelBlock];
        if (v < low) low = v;
        if (v > high) high = v;
    }
    return blocks;
}

float shiftLevel(float level, std::span<const float> nodes, const NodeBlocks& blocks) {
    return shiftedLevel(level, nodes, blocks.nodes == nodes.size() ? &blocks : nullptr);
}

void cellSegments(const Rules& rules, float level, float thinning, const Cell& cell, double originX,
                  double originY, std::array<int32_t, 4>& edges, SegmentStore& store, int32_t& status) {
    const auto [m, o, t, u, x0, y0, dx, dy] = cell;
    status = 0;
    for (float v : {m, o, t, u})
        if (!(v < kCellBlank)) return;
    // An edge is crossed only where the level lies strictly between its
    // corners: a level at or beyond all four corners crosses none.
    if (!(std::min(std::min(m, o), std::min(t, u)) < level && level < std::max(std::max(m, o), std::max(t, u))))
        return;
    // Edges: 0 bottom (m - o), 1 left (m - t), 2 right (o - u), 3 top (t - u).
    const std::array<std::array<float, 2>, 4> ends = {{{m, o}, {m, t}, {o, u}, {t, u}}};
    std::array<bool, 4> crossed{};
    int32_t count = 0;
    auto multiple = [&](double of) { return std::fmod(std::round(static_cast<double>(level)), of) == 0.0; };
    for (size_t e = 0; e < 4; ++e) {
        crossed[e] = edges[e] == 0 && strictlyBetween(level, ends[e][0], ends[e][1]);
        if (!crossed[e]) continue;
        const float d = std::fabs(ends[e][1] - ends[e][0]);
        if (d > thinning) {
            const bool keep = (thinning >= d / 2.0f && (multiple(2.0) || multiple(5.0))) ||
                              (thinning >= d / 5.0f && thinning < d / 2.0f && multiple(5.0)) ||
                              (thinning < d / 5.0f && multiple(10.0));
            if (!keep) {
                edges[e] = 1;
                crossed[e] = false;
                continue;
            }
        }
        ++count;
    }
    if (count < 2) return;
    // Crossing points.
    auto along = [&](float a, float b) -> double {
        if (rules.singleRatio) return static_cast<double>((level - a) / (b - a));
        return (static_cast<double>(level) - a) / (static_cast<double>(b) - a);
    };
    std::array<double, 4> px{}, py{};
    px[0] = x0 + dx * along(m, o), py[0] = y0;
    px[1] = x0, py[1] = y0 + dy * along(m, t);
    px[2] = x0 + dx, py[2] = y0 + dy * along(o, u);
    px[3] = x0 + dx * along(t, u), py[3] = y0 + dy;
    const float mean = (m + o + t + u) * 0.25f;
    // Pairs in their order, with the corner that decides the side of the
    // higher values (the corner the two edges share; m for opposite edges).
    struct Pair {
        size_t a, b;
        bool opposite;
        float value;
        double cx, cy;
    };
    const std::array<Pair, 6> pairs = {{{0, 1, false, m, x0, y0},
                                        {0, 2, false, o, x0 + dx, y0},
                                        {0, 3, true, m, x0, y0},
                                        {1, 2, true, m, x0, y0},
                                        {1, 3, false, t, x0, y0 + dy},
                                        {2, 3, false, u, x0 + dx, y0 + dy}}};
    for (const Pair& p : pairs) {
        if (!crossed[p.a] || !crossed[p.b]) continue;
        const bool qualifies = p.opposite ? strictlyBetween(level, m, u)
                                          : count == 2 || strictlyBetween(level, p.value, mean);
        if (!qualifies) continue;
        double ax = px[p.a], ay = py[p.a], bx = px[p.b], by = py[p.b];
        // The higher values on the left of the segment.
        const double cross = (bx - ax) * (p.cy - ay) - (by - ay) * (p.cx - ax);
        const bool cornerLeft = cross > 0.0;
        if (cornerLeft != (p.value > level)) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (static_cast<int64_t>(store.count) + 1 > store.capacity()) {
            CatValues v;
            v.i(16);
            CATMESS("GEOISOL", 10, v, status);
            if (status <= 0) status = 4;
            CATERR("isovier");
            return;
        }
        const size_t s = 2 * static_cast<size_t>(store.count);
        store.x[s] = toUnits(ax, originX);
        store.x[s + 1] = toUnits(bx, originX);
        store.y[s] = toUnits(ay, originY);
        store.y[s + 1] = toUnits(by, originY);
        ++store.count;
    }
}

namespace {

// One grid cell (i, j) with the cut flags of its edges.
void gridCell(const Rules& rules, const Grid& g, int32_t i, int32_t j, float level, float thinning,
              SegmentStore& store, int32_t& status) {
    std::array<int32_t, 4> edges = {g.cutX[g.at(i, j)], g.cutY[g.at(i, j)], g.cutY[g.at(i + 1, j)],
                                    g.cutX[g.at(i, j + 1)]};
    const double x = g.gx[static_cast<size_t>(i - 1)], y = g.gy[static_cast<size_t>(j - 1)];
    const Cell cell{g.nodes[g.at(i, j)],
                    g.nodes[g.at(i + 1, j)],
                    g.nodes[g.at(i, j + 1)],
                    g.nodes[g.at(i + 1, j + 1)],
                    x,
                    y,
                    g.gx[static_cast<size_t>(i)] - x,
                    g.gy[static_cast<size_t>(j)] - y};
    cellSegments(rules, level, thinning, cell, g.gx.front(), g.gy.front(), edges, store, status);
}

bool inside(const Grid& g, int32_t i, int32_t j) {
    return i >= 1 && j >= 1 && static_cast<size_t>(i) <= g.nx() && static_cast<size_t>(j) <= g.ny();
}

}  // namespace

bool traceBox(const Rules& rules, const Grid& g, const Box& b, float level, float thinning,
              std::span<uint8_t> centreUsed, SegmentStore& store, int32_t& status) {
    status = 0;
    if (!inside(g, b.ic, b.jc) || !inside(g, b.i1, b.j1) || !inside(g, b.i2, b.j2)) return false;
    const size_t centre = g.at(b.ic, b.jc);
    if (g.nodes[centre] > kCentreBlank || centreUsed[centre] == 0) return false;
    centreUsed[centre] = 0;
    bool uniform = true;
    const int32_t mark = g.marks[g.at(b.i1, b.j1)];
    for (int32_t j = b.j1; j <= b.j2 && uniform; ++j)
        for (int32_t i = b.i1; i <= b.i2 && uniform; ++i) uniform = g.marks[g.at(i, j)] == mark;
    if (uniform) {
        // Four quarters: lower left, lower right, upper left, upper right.
        auto anyX = [&](int32_t from, int32_t to, int32_t j) {
            for (int32_t i = from; i <= to; ++i)
                if (g.cutX[g.at(i, j)] != 0) return 1;
            return 0;
        };
        auto anyY = [&](int32_t i, int32_t from, int32_t to) {
            for (int32_t j = from; j <= to; ++j)
                if (g.cutY[g.at(i, j)] != 0) return 1;
            return 0;
        };
        for (int32_t q = 0; q < 4; ++q) {
            const bool right = q % 2 == 1, upper = q >= 2;
            const int32_t ia = right ? b.ic : b.i1, ib = right ? b.i2 : b.ic;
            const int32_t ja = upper ? b.jc : b.j1, jb = upper ? b.j2 : b.jc;
            std::array<int32_t, 4> edges = {anyX(ia, ib - 1, ja), anyY(ia, ja, jb - 1), anyY(ib, ja, jb - 1),
                                            anyX(ia, ib - 1, jb)};
            const Cell cell{g.nodes[g.at(ia, ja)],
                            g.nodes[g.at(ib, ja)],
                            g.nodes[g.at(ia, jb)],
                            g.nodes[g.at(ib, jb)],
                            right ? b.xc : b.xc - b.hw,
                            upper ? b.yc : b.yc - b.hh,
                            b.hw,
                            b.hh};
            cellSegments(rules, level, thinning, cell, g.gx.front(), g.gy.front(), edges, store, status);
            if (status > 0) return true;
        }
    } else {
        for (int32_t j = b.j1; j < b.j2; ++j)
            for (int32_t i = b.i1; i < b.i2; ++i) {
                gridCell(rules, g, i, j, level, thinning, store, status);
                if (status > 0) return true;
            }
    }
    return true;
}

std::vector<GridCell> leftoverCells(const Grid& g, std::span<const uint8_t> freeNodes) {
    std::vector<GridCell> cells;
    const int32_t nx = static_cast<int32_t>(g.nx()), ny = static_cast<int32_t>(g.ny());
    for (int32_t j = 1; j < ny; ++j) {
        for (int32_t i = 1; i < nx; ++i) {
            const std::array<size_t, 4> corners = {g.at(i, j), g.at(i + 1, j), g.at(i, j + 1), g.at(i + 1, j + 1)};
            bool freeCorner = false, markCorner = false;
            for (size_t k : corners) {
                freeCorner = freeCorner || freeNodes[k] != 0;
                markCorner = markCorner || g.marks[k] > 99;
            }
            if (freeCorner && markCorner) cells.push_back(GridCell{i, j});
        }
    }
    return cells;
}

void traceCells(const Rules& rules, const Grid& g, std::span<const GridCell> cells, float level, float thinning,
                SegmentStore& store, int32_t& status) {
    status = 0;
    for (const GridCell& c : cells) {
        gridCell(rules, g, c.i, c.j, level, thinning, store, status);
        if (status > 0) return;
    }
}

void traceLeftovers(const Rules& rules, const Grid& g, std::span<const uint8_t> freeNodes, float level,
                    float thinning, SegmentStore& store, int32_t& status) {
    traceCells(rules, g, leftoverCells(g, freeNodes), level, thinning, store, status);
}

void chainSegments(const Rules& rules, SegmentStore& store, double originX, double originY,
                   std::span<double> pointX, std::span<double> pointY, const LineWriter& write, int32_t& status) {
    status = 0;
    Chains chains(rules, store.x, store.y, store.count);
    store.count = 0;
    std::vector<int32_t> lx, ly;
    const size_t capacity = std::min(pointX.size(), pointY.size());
    if (capacity < 2) return;
    while (!chains.empty()) {
        chains.line(lx, ly);
        size_t from = 0;
        while (from + 1 < lx.size()) {
            const size_t np = std::min(capacity, lx.size() - from);
            for (size_t k = 0; k < np; ++k) {
                pointX[k] = originX + lx[from + k] / 1000.0;
                pointY[k] = originY + ly[from + k] / 1000.0;
            }
            write(pointX.first(np), pointY.first(np), status);
            if (status > 0) return;
            from += np - 1;
        }
    }
}

}  // namespace CONTOURTRACE
