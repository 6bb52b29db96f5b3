/*
 * Turns a triangulated surface and a level into ordered lines. The corners are first brought to
 * point positions by renumber and the barrier heights raised by lift; levelLines then runs cut,
 * which gives loose segments, and link, which joins them end to end, and arrange sorts the joined
 * lines into outline, islands and parts. No state is kept between calls. The result of the joining
 * depends on the order of the segments, so link follows the same order of places as the plain scan
 * in linkPairwise.
 */
#include "pit_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PITOUTLINE {

void coordinates(const std::vector<Point>& line, std::vector<double>& x, std::vector<double>& y) {
    x.resize(line.size());
    y.resize(line.size());
    for (size_t k = 0; k < line.size(); ++k) {
        x[k] = line[k].x;
        y[k] = line[k].y;
    }
}

double apart(const Point& p, const Point& q) {
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y);
}

// Builds a table from record number to position and looks each corner up in it. With records 3, 7,
// 9 a corner 7 becomes 2, while a corner 8 stays 8 and is counted as missing.
int64_t renumber(std::span<std::array<int32_t, 3>> triangles, std::span<const int32_t> records) {
    // The last record sizes the table, so the records must be ascending: a larger number before it
    // would be written past the end.
    const int32_t top = records.empty() ? 0 : std::max(records.back(), 0);
    std::vector<int32_t> position(static_cast<size_t>(top) + 1, 0);
    for (size_t k = 0; k < records.size(); ++k)
        if (records[k] >= 1) position[static_cast<size_t>(records[k])] = static_cast<int32_t>(k + 1);
    int64_t missing = 0;
    for (auto& t : triangles)
        for (int32_t& corner : t) {
            // Corners below 1 carry their own meaning in cut and are neither changed nor counted.
            if (corner < 1) continue;
            if (static_cast<size_t>(corner) < position.size() && position[static_cast<size_t>(corner)] > 0)
                corner = position[static_cast<size_t>(corner)];
            else
                ++missing;
        }
    return missing;
}

void lift(std::span<float> z, std::span<const int32_t> barriers, size_t limit, float level) {
    const auto np = static_cast<int64_t>(z.size());
    // p stands on the count of a group. In the list 2, 5, 8, 1, 4, 0 it goes from 0 to 3 to 5,
    // lifting points 5, 8 and 4, and stops at the 0. Only positions count towards limit, not the
    // group counts.
    for (size_t p = 0, seen = 0; p < barriers.size() && barriers[p] > 0 && seen < limit;) {
        const auto m = static_cast<size_t>(barriers[p]);
        for (size_t k = 1; k <= m && p + k < barriers.size() && seen < limit; ++k, ++seen) {
            const int32_t i = barriers[p + k];
            // A position outside the table is passed over but still uses up one of the limit
            // entries.
            if (i >= 1 && i <= np && z[static_cast<size_t>(i - 1)] <= level)
                z[static_cast<size_t>(i - 1)] = level + 0.01f;
        }
        p += m + 1;
    }
}

std::vector<Segment> cut(std::span<const Point> points, std::span<const float> z,
                         std::span<const std::array<int32_t, 3>> triangles, float level, size_t cap,
                         const Rules& rules) {
    std::vector<Segment> segments;
    // The shorter of the two tables bounds the positions, so both can be read for any accepted
    // corner.
    const auto np = static_cast<int64_t>(std::min(points.size(), z.size()));
    for (const auto& t : triangles) {
        std::array<Point, 3> p;
        std::array<float, 3> pz{};
        bool usable = true;
        for (size_t k = 0; k < 3; ++k) {
            const int32_t n = t[k];
            // Widened before the sign is turned, since the smallest 32-bit value has no positive
            // counterpart in 32 bits.
            const int64_t at = n >= 1 ? n : -static_cast<int64_t>(n);
            if (at < 1 || at > np) {
                usable = false;  // a corner without a point
                break;
            }
            p[k] = points[static_cast<size_t>(at - 1)];
            // A corner numbered below 1 gets exactly the level, which the strict test for under
            // water below never accepts.
            pz[k] = n >= 1 ? z[static_cast<size_t>(at - 1)] : level;
        }
        if (!usable) continue;
        int32_t below = 0;
        for (const float v : pz) below += v < level ? 1 : 0;
        // With 0 or 3 corners under water the plane does not pass through the triangle. An edge
        // lying exactly at the level therefore comes from a triangle whose third corner is under
        // water, and not from one whose third corner is above.
        if (below != 1 && below != 2) continue;
        // L: the corner alone on its side.
        size_t L = 0;
        for (size_t k = 0; k < 3; ++k) {
            const bool b = pz[k] < level;
            // With one corner under water L is that corner; with two it is the one that is not.
            if ((below == 1) == b) L = k;
        }
        const size_t A = L == 0 ? 1 : 0, B = L == 2 ? 1 : 2;
        auto at = [&](size_t o) {
            // The divisor cannot be zero, because L and o lie on different sides of the strict
            // test. For level 10 and heights 8 at L and 12 at o, f is 0.5, the middle of the edge.
            // If L itself is at the level, f is 0 for both edges and the segment shrinks to a
            // point, which the drop rule removes.
            const float f = (level - pz[L]) / (pz[o] - pz[L]);
            return Point{p[L].x + static_cast<double>(f) * (p[o].x - p[L].x),
                         p[L].y + static_cast<double>(f) * (p[o].y - p[L].y)};
        };
        const Segment s{at(A), at(B)};
        // The straight distance takes precedence over the other two measures. For ends 0.0015
        // apart in both x and y and a threshold of 0.002, the sum 0.003 and the straight distance
        // of about 0.0021 keep the segment, while the test by axis drops it.
        const bool kept = rules.euclideanDrop ? std::hypot(s.a.x - s.b.x, s.a.y - s.b.y) > rules.dropThreshold
                          : rules.manhattanDrop ? apart(s.a, s.b) > rules.dropThreshold
                                                : std::fabs(s.a.x - s.b.x) > rules.dropThreshold ||
                                                      std::fabs(s.a.y - s.b.y) > rules.dropThreshold;
        // Once cap is reached, further segments are left out without notice to the caller.
        if (kept && segments.size() < cap) segments.push_back(s);
    }
    return segments;
}

namespace {

// Removes segment k: the last takes its place.
void removeSegment(std::vector<Segment>& s, size_t k) {
    // This changes the order of the remaining segments, which decides later starts and ties; take
    // in link must make the same move.
    s[k] = s.back();
    s.pop_back();
}

double distance(const Point& p, const Point& q, bool euclidean) {
    if (!euclidean) return apart(p, q);
    const double dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

Point upperEnd(const Segment& s) {
    return s.upperIsA() ? s.a : s.b;
}

// The segment ends in square cells at least as wide as the farthest
// distance the joining looks, so that every end within it lies in the 3 x
// 3 cells around a point. Ends are numbered 2 * segment + (0 first, 1
// second) by the segment's place in the input.
class EndTable {
  public:
    // Sorts the ends by cell in two passes: the first counts the ends of each cell, the second
    // puts them into one array, where start_ marks the beginning of each cell. Ends with a
    // coordinate that is not finite get no cell and are never found.
    EndTable(const std::vector<Segment>& segments, double reach) {
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
        bool any = false;
        for (const Segment& s : segments)
            for (const Point& p : {s.a, s.b}) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                if (!any) {
                    x0 = x1 = p.x;
                    y0 = y1 = p.y;
                    any = true;
                }
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        const double n = static_cast<double>(std::max<size_t>(2 * segments.size(), 1));
        const double w = x1 - x0, h = y1 - y0;
        // About one end a cell, never narrower than the reach (slightly
        // wider, against rounding at the cell walls).
        cell_ = std::max({reach * (1.0 + 1e-9) + 1e-12, std::sqrt(w * h / n), std::max(w, h) / n, 1e-9});
        x0_ = x0;
        y0_ = y0;
        nx_ = static_cast<int64_t>(w / cell_) + 1;
        ny_ = static_cast<int64_t>(h / cell_) + 1;
        start_.assign(static_cast<size_t>(nx_ * ny_ + 1), 0);
        std::vector<int64_t> of(2 * segments.size(), -1);
        for (size_t i = 0; i < segments.size(); ++i)
            for (int e = 0; e < 2; ++e) {
                const Point& p = e == 0 ? segments[i].a : segments[i].b;
                const int64_t c = cellOf(p);
                of[2 * i + static_cast<size_t>(e)] = c;
                // Counted one place higher, so that the running sum leaves in start_[c] the number
                // of ends in the cells before c.
                if (c >= 0) ++start_[static_cast<size_t>(c) + 1];
            }
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        ends_.resize(start_.back());
        // A moving copy of the starts, since start_ itself must stay as it is for the lookups.
        std::vector<size_t> fill(start_.begin(), start_.end() - 1);
        for (size_t e = 0; e < of.size(); ++e)
            if (of[e] >= 0) ends_[fill[static_cast<size_t>(of[e])]++] = static_cast<uint32_t>(e);
    }
    // Calls f(end) for every end in the cells around p.
    template <class F>
    void around(const Point& p, F&& f) const {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        const auto cx = static_cast<int64_t>(std::floor((p.x - x0_) / cell_));
        const auto cy = static_cast<int64_t>(std::floor((p.y - y0_) / cell_));
        // The cells are visited row by row, not in the order of the segments, and ends beyond the
        // reach may turn up too. The caller has to check the distance and settle the order itself.
        for (int64_t j = std::max<int64_t>(cy - 1, 0); j <= std::min(cy + 1, ny_ - 1); ++j)
            for (int64_t i = std::max<int64_t>(cx - 1, 0); i <= std::min(cx + 1, nx_ - 1); ++i) {
                const auto c = static_cast<size_t>(j * nx_ + i);
                for (size_t k = start_[c]; k < start_[c + 1]; ++k) f(ends_[k]);
            }
    }

  private:
    int64_t cellOf(const Point& p) const {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
        // Held to the table, so that rounding at the outer wall cannot give a cell that does not
        // exist.
        const auto i = std::clamp<int64_t>(static_cast<int64_t>(std::floor((p.x - x0_) / cell_)), 0, nx_ - 1);
        const auto j = std::clamp<int64_t>(static_cast<int64_t>(std::floor((p.y - y0_) / cell_)), 0, ny_ - 1);
        return j * nx_ + i;
    }
    double cell_ = 1.0, x0_ = 0.0, y0_ = 0.0;
    int64_t nx_ = 1, ny_ = 1;
    std::vector<size_t> start_;
    std::vector<uint32_t> ends_;
};

}  // namespace

// Takes one start segment at a time and lets the line grow until no end is near enough, removing
// each used segment from the list. The segments of a line that turns out too short are used up as
// well.
std::vector<std::vector<Point>> linkPairwise(std::vector<Segment> segments, const Chaining& chaining,
                                             size_t* left) {
    const double tol = chaining.tol, grow = chaining.grow < 0.0 ? chaining.tol : chaining.grow;
    const bool euclid = chaining.euclidean;
    std::vector<std::vector<Point>> lines;
    while (!segments.empty() && lines.size() < chaining.maxLines) {
        // The start: the first segment whose upper end no later segment
        // continues.
        size_t start = segments.size() - 1;
        // Only later segments are looked at, so the last one counts as free without a test and is
        // the start when all others are continued.
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            const Point u = upperEnd(segments[i]);
            bool continued = false;
            for (size_t j = i + 1; j < segments.size() && !continued; ++j)
                continued =
                    distance(u, segments[j].a, euclid) < tol || distance(u, segments[j].b, euclid) < tol;
            if (!continued) {
                start = i;
                break;
            }
        }
        const Segment& s0 = segments[start];
        // Laid from the lower to the upper end, so growth begins at the upper end. The copy must
        // be made before the removal, which overwrites the place s0 refers to.
        std::vector<Point> line =
            s0.upperIsA() ? std::vector<Point>{s0.b, s0.a} : std::vector<Point>{s0.a, s0.b};
        removeSegment(segments, start);
        // Growing at the end (and then at the beginning).
        for (int round = 0; round < (chaining.bothEnds ? 2 : 1); ++round) {
            // Growth works on the back of the line only, so the line is turned round for the
            // second round and turned back after it.
            if (round == 1) std::reverse(line.begin(), line.end());
            while (!segments.empty()) {
                const Point& last = line.back();
                double best = 0.0;
                size_t which = 0;
                bool second = false, found = false;
                for (size_t j = 0; j < segments.size(); ++j) {
                    const double da = distance(last, segments[j].a, euclid);
                    if (!found || da < best) {
                        best = da;
                        which = j;
                        second = false;
                        found = true;
                    }
                    // An end within stop is taken at once, even if a later one would be nearer.
                    if (best <= chaining.stop) break;
                    const double db = distance(last, segments[j].b, euclid);
                    if (db < best) {
                        best = db;
                        which = j;
                        second = true;
                    }
                    if (best <= chaining.stop) break;
                }
                // Growth accepts a distance equal to grow, unlike the strict test for the start;
                // the negated form also stops on a distance that is not a number.
                if (!(best <= grow)) break;
                // Only the far end of the segment is added; its matched end is taken to be the
                // point already there. A line of 5 points thus uses 4 segments.
                line.push_back(second ? segments[which].a : segments[which].b);
                removeSegment(segments, which);
            }
            if (round == 1) std::reverse(line.begin(), line.end());
        }
        if (line.size() >= kMinPoints) lines.push_back(std::move(line));
    }
    if (left != nullptr) *left = segments.size();
    return lines;
}

// Repeats the choices of linkPairwise without moving segments: order and place record where each
// would stand in the shrinking list, and the end table names the candidates near a point.
std::vector<std::vector<Point>> link(std::vector<Segment> segments, const Chaining& chaining, size_t* left) {
    const double tol = chaining.tol, grow = chaining.grow < 0.0 ? chaining.tol : chaining.grow;
    const bool euclid = chaining.euclidean;
    // The reach must cover every distance compared below. Were one left out, an end the full scan
    // accepts could lie outside the cells searched.
    const EndTable table(segments, std::max({tol, grow, chaining.stop, 0.0}));
    // The order of the scan: order[k] the input segment at place k, place[s]
    // the place of input segment s (taking a segment moves the last one into
    // its place, as the scan's removal does).
    std::vector<uint32_t> order(segments.size()), place(segments.size());
    for (size_t k = 0; k < segments.size(); ++k) order[k] = place[k] = static_cast<uint32_t>(k);
    std::vector<uint8_t> taken(segments.size(), 0);
    size_t remaining = segments.size();
    // Of four segments, taking place 1 leaves the order 0, 3, 2 and sets place[3] to 1. The place
    // of a taken segment is no longer valid, so taken must be checked before place is used.
    auto take = [&](size_t k) {
        const uint32_t s = order[k];
        taken[s] = 1;
        const uint32_t last = order[remaining - 1];
        order[k] = last;
        place[last] = static_cast<uint32_t>(k);
        --remaining;
    };
    auto endPoint = [&](uint32_t e) -> const Point& {
        return (e & 1u) == 0 ? segments[e >> 1].a : segments[e >> 1].b;
    };
    std::vector<std::vector<Point>> lines;
    while (remaining > 0 && lines.size() < chaining.maxLines) {
        size_t start = remaining - 1;
        for (size_t i = 0; i + 1 < remaining; ++i) {
            const Point u = upperEnd(segments[order[i]]);
            bool continued = false;
            table.around(u, [&](uint32_t e) {
                if (continued) return;
                const uint32_t s = e >> 1;
                // Leaves out the segment itself and those before it, as the scan does by starting
                // at i + 1.
                if (taken[s] != 0 || place[s] <= i) return;
                continued = distance(u, endPoint(e), euclid) < tol;
            });
            if (!continued) {
                start = i;
                break;
            }
        }
        const Segment& s0 = segments[order[start]];
        std::vector<Point> line =
            s0.upperIsA() ? std::vector<Point>{s0.b, s0.a} : std::vector<Point>{s0.a, s0.b};
        take(start);
        for (int round = 0; round < (chaining.bothEnds ? 2 : 1); ++round) {
            if (round == 1) std::reverse(line.begin(), line.end());
            while (remaining > 0) {
                const Point last = line.back();
                // The scan's choice: the first end in scan order within stop,
                // else the nearest (the first in scan order among equals).
                bool early = false, found = false;
                double best = 0.0;
                uint64_t bestKey = 0;  // 2 * place + end: the scan order
                table.around(last, [&](uint32_t e) {
                    const uint32_t s = e >> 1;
                    if (taken[s] != 0) return;
                    const double d = distance(last, endPoint(e), euclid);
                    // The second end of the segment at place 3 has key 7, just after its first end
                    // with key 6, which is the order in which the full scan meets them.
                    const uint64_t key = 2 * static_cast<uint64_t>(place[s]) + (e & 1u);
                    // Among ends within stop the lowest key wins, not the shortest distance,
                    // because the full scan would have ended there.
                    if (d <= chaining.stop) {
                        if (!early || key < bestKey) {
                            early = true;
                            best = d;
                            bestKey = key;
                        }
                        return;
                    }
                    if (early) return;
                    // Equal distances go to the lower key, since the cells do not deliver the ends
                    // in scan order.
                    if (!found || d < best || (d == best && key < bestKey)) {
                        found = true;
                        best = d;
                        bestKey = key;
                    }
                });
                if (!(early || found) || !(best <= grow)) break;
                const size_t k = static_cast<size_t>(bestKey >> 1);
                const Segment& s = segments[order[k]];
                // An odd key means the second end matched, so the line goes on to the first.
                line.push_back((bestKey & 1u) != 0 ? s.a : s.b);
                take(k);
            }
            if (round == 1) std::reverse(line.begin(), line.end());
        }
        if (line.size() >= kMinPoints) lines.push_back(std::move(line));
    }
    if (left != nullptr) *left = remaining;
    return lines;
}

std::vector<std::vector<Point>> link(std::vector<Segment> segments, double tol, size_t maxLines,
                                     double grow) {
    Chaining c;
    c.tol = tol;
    c.grow = grow;
    c.maxLines = maxLines;
    return link(std::move(segments), c);
}

std::vector<std::vector<Point>> levelLines(std::span<const Point> points, std::span<const float> z,
                                           std::span<const std::array<int32_t, 3>> triangles, float level,
                                           size_t cap, const Rules& rules, const Chaining& chaining) {
    std::vector<Segment> segments = cut(points, z, triangles, level, cap, rules);
    // Returns before the end table is built.
    if (segments.size() < kMinPoints) return {};
    return link(std::move(segments), chaining);
}

// Picks the longest line not yet taken in each round and tests it against the outline. Every line
// must have at least one point, which the lines from link do. Without lines the result is empty
// and closed stays true.
std::vector<Piece> arrange(const std::vector<std::vector<Point>>& lines, double tol, const InsideTest& inside,
                           bool& closed) {
    closed = true;
    std::vector<Piece> pieces;
    std::vector<double> ox, oy;
    std::vector<bool> taken(lines.size(), false);
    for (size_t round = 0; round < lines.size(); ++round) {
        size_t best = 0;
        bool any = false;
        for (size_t k = 0; k < lines.size(); ++k)
            if (!taken[k] && (!any || lines[k].size() > lines[best].size())) {
                best = k;
                any = true;
            }
        taken[best] = true;
        const std::vector<Point>& line = lines[best];
        // An open line is skipped but stays taken. With an open line of 40 points and closed ones
        // of 30 and 12, closed becomes false, the one of 30 is the outline and the one of 12 is
        // tested against it.
        if (!(apart(line.front(), line.back()) < tol)) {
            closed = false;
            continue;
        }
        if (pieces.empty()) {
            for (const Point& p : line) {
                ox.push_back(p.x);
                oy.push_back(p.y);
            }
            pieces.push_back({best, Role::Outline});
            continue;
        }
        bool within = true;
        // One point outside is enough to make the line a part. Only the outline is compared, so a
        // ring inside a further part but outside the outline is a part too.
        for (size_t k = 0; k < line.size() && within; ++k) within = inside(line[k].x, line[k].y, ox, oy);
        pieces.push_back({best, within ? Role::Island : Role::Part});
    }
    return pieces;
}

}  // namespace PITOUTLINE
