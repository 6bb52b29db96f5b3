/*
 * Finds the lines where a triangulated surface meets a given level and sorts the closed ones into
 * an outline and the pieces belonging to it. Each triangle that the level crosses gives one
 * segment, and the segments are then chained end to end into lines. renumber and lift can prepare
 * the corner numbers and heights beforehand, while arrange works on finished lines. Point numbers
 * are 1-based throughout, and a negative corner number stands for a point taken to lie exactly at
 * the level.
 */
#include "pit_outline.h"

#include <algorithm>
#include <cmath>

namespace PITOUTLINE {

void coordinates(const std::vector<Point>& line, std::vector<double>& x, std::vector<double>& y) {
    x.resize(line.size());
    y.resize(line.size());
    for (size_t k = 0; k < line.size(); ++k) {
        x[k] = line[k].x;
        y[k] = line[k].y;
    }
}

// The distance is the sum of the differences along both axes: (0, 0) and (3, 4) are 7 apart, not
// 5. The tolerances for linking and closing are in this measure.
double apart(const Point& p, const Point& q) {
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y);
}

// Replaces record numbers by places in the list: with records 2, 5, 9 a corner 5 becomes 2, while
// a corner 7 stays as it is and is counted as missing.
int64_t renumber(std::span<std::array<int32_t, 3>> triangles, std::span<const int32_t> records) {
    // The last record sizes the table, so no earlier record may be larger; an ascending list meets
    // this.
    const int32_t top = records.empty() ? 0 : std::max(records.back(), 0);
    std::vector<int32_t> position(static_cast<size_t>(top) + 1, 0);
    for (size_t k = 0; k < records.size(); ++k)
        if (records[k] >= 1) position[static_cast<size_t>(records[k])] = static_cast<int32_t>(k + 1);
    int64_t missing = 0;
    for (auto& t : triangles)
        for (int32_t& corner : t) {
            // Corners of 0 or less are not record numbers; they stay unchanged and do not count as
            // missing.
            if (corner < 1) continue;
            if (static_cast<size_t>(corner) < position.size() && position[static_cast<size_t>(corner)] > 0)
                corner = position[static_cast<size_t>(corner)];
            else
                ++missing;
        }
    return missing;
}

// The barrier list is a chain of groups, each a count followed by that many point numbers, and a
// count of 0 or less ends it. In 2, 5, 6, 0 the points 5 and 6 are raised. The limit covers the
// members of the groups together, including numbers that match no point.
void lift(std::span<float> z, std::span<const int32_t> barriers, size_t limit, float level) {
    const auto np = static_cast<int64_t>(z.size());
    for (size_t p = 0, seen = 0; p < barriers.size() && barriers[p] > 0 && seen < limit;) {
        const auto m = static_cast<size_t>(barriers[p]);
        for (size_t k = 1; k <= m && p + k < barriers.size() && seen < limit; ++k, ++seen) {
            const int32_t i = barriers[p + k];
            // The small addition puts the point strictly above the level; points already higher
            // keep their height.
            if (i >= 1 && i <= np && z[static_cast<size_t>(i - 1)] <= level) z[static_cast<size_t>(i - 1)] = level + 0.01f;
        }
        p += m + 1;
    }
}

std::vector<Segment> cut(std::span<const Point> points, std::span<const float> z,
                         std::span<const std::array<int32_t, 3>> triangles, float level, size_t cap,
                         const Rules& rules) {
    std::vector<Segment> segments;
    const auto np = static_cast<int64_t>(std::min(points.size(), z.size()));
    for (const auto& t : triangles) {
        std::array<Point, 3> p;
        std::array<float, 3> pz{};
        bool usable = true;
        for (size_t k = 0; k < 3; ++k) {
            const int32_t n = t[k];
            // Widening before the sign change keeps the smallest 32-bit number from overflowing. A
            // corner of 0 gives 0 and fails the range test.
            const int64_t at = n >= 1 ? n : -static_cast<int64_t>(n);
            if (at < 1 || at > np) {
                usable = false;  // a corner without a point
                break;
            }
            p[k] = points[static_cast<size_t>(at - 1)];
            pz[k] = n >= 1 ? z[static_cast<size_t>(at - 1)] : level;
        }
        if (!usable) continue;
        int32_t below = 0;
        // A height equal to the level counts as not below. Heights 1, 2, 2 at level 2 thus give
        // one corner below and a segment along the opposite edge.
        for (const float v : pz) below += v < level ? 1 : 0;
        if (below != 1 && below != 2) continue;
        // L: the corner alone on its side.
        size_t L = 0;
        for (size_t k = 0; k < 3; ++k) {
            const bool b = pz[k] < level;
            // Heights 1, 5, 6 at level 3 single out the first corner, the only one below; heights
            // 1, 2, 6 single out the last, the only one not below.
            if ((below == 1) == b) L = k;
        }
        const size_t A = L == 0 ? 1 : 0, B = L == 2 ? 1 : 2;
        auto at = [&](size_t o) {
            // The two corners lie on different sides of the level, so the divisor is not 0. From
            // height 1 to 5 at level 3 the factor is 0.5.
            const float f = (level - pz[L]) / (pz[o] - pz[L]);
            return Point{p[L].x + static_cast<double>(f) * (p[o].x - p[L].x),
                         p[L].y + static_cast<double>(f) * (p[o].y - p[L].y)};
        };
        const Segment s{at(A), at(B)};
        // The two rules differ for slanted segments: 0.6 by 0.6 at a threshold of 1 is kept by the
        // sum, 1.2, but dropped by the test of each axis.
        const bool kept = rules.manhattanDrop ? apart(s.a, s.b) > rules.dropThreshold
                                              : std::fabs(s.a.x - s.b.x) > rules.dropThreshold ||
                                                    std::fabs(s.a.y - s.b.y) > rules.dropThreshold;
        // Once the cap is reached, further segments are left out without notice, so the order of
        // the triangles decides which ones remain.
        if (kept && segments.size() < cap) segments.push_back(s);
    }
    return segments;
}

namespace {

// Removes segment k: the last takes its place.
void removeSegment(std::vector<Segment>& s, size_t k) {
    s[k] = s.back();
    s.pop_back();
}

}  // namespace

std::vector<std::vector<Point>> link(std::vector<Segment> segments, double tol, size_t maxLines, double grow) {
    // A negative grow stands for the same tolerance as tol.
    if (grow < 0.0) grow = tol;
    std::vector<std::vector<Point>> lines;
    while (!segments.empty() && lines.size() < maxLines) {
        // The start: the first segment whose upper end no later segment
        // continues.
        size_t start = segments.size() - 1;
        // If every segment but the last is continued by a later one, as can happen in a ring, the
        // last segment serves as the start.
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            const Segment& si = segments[i];
            const Point u = si.upperIsA() ? si.a : si.b;
            bool continued = false;
            for (size_t j = i + 1; j < segments.size() && !continued; ++j)
                continued = apart(u, segments[j].a) < tol || apart(u, segments[j].b) < tol;
            if (!continued) {
                start = i;
                break;
            }
        }
        const Segment& s0 = segments[start];
        // The upper end goes last because the line grows only at its back. The points are copied
        // before removeSegment puts another segment into this slot.
        std::vector<Point> line = s0.upperIsA() ? std::vector<Point>{s0.b, s0.a} : std::vector<Point>{s0.a, s0.b};
        removeSegment(segments, start);
        // Growing at the end.
        while (!segments.empty()) {
            const Point& last = line.back();
            double best = 0.0;
            size_t which = 0;
            bool second = false, found = false;
            for (size_t j = 0; j < segments.size(); ++j) {
                const double da = apart(last, segments[j].a);
                if (!found || da < best) {
                    best = da;
                    which = j;
                    second = false;
                    found = true;
                }
                // An end this close is taken at once, without looking for a nearer one among the
                // remaining segments.
                if (best <= 2.0e-5) break;
                const double db = apart(last, segments[j].b);
                if (db < best) {
                    best = db;
                    which = j;
                    second = true;
                }
                if (best <= 2.0e-5) break;
            }
            // Written as a negation, the test also stops the growth when the distance is not a
            // number.
            if (!(best <= grow)) break;
            // Only the far end is added; the near end is taken as equal to the last point, which
            // bridges a gap of up to grow.
            line.push_back(second ? segments[which].a : segments[which].b);
            removeSegment(segments, which);
        }
        // The segments of a line that is too short are used up all the same, and the line does not
        // count towards maxLines.
        if (line.size() >= kMinPoints) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::vector<Point>> levelLines(std::span<const Point> points, std::span<const float> z,
                                           std::span<const std::array<int32_t, 3>> triangles, float level,
                                           size_t cap, const Rules& rules, const Chaining& chaining) {
    std::vector<Segment> segments = cut(points, z, triangles, level, cap, rules);
    if (segments.size() < kMinPoints) return {};
    return link(std::move(segments), chaining.tol, chaining.maxLines, chaining.grow);
}

std::vector<Piece> arrange(const std::vector<std::vector<Point>>& lines, double tol, const InsideTest& inside,
                           bool& closed) {
    closed = true;
    std::vector<Piece> pieces;
    std::vector<double> ox, oy;
    std::vector<bool> taken(lines.size(), false);
    for (size_t round = 0; round < lines.size(); ++round) {
        size_t best = 0;
        bool any = false;
        // Lines are taken by falling number of points; of two equally long ones the earlier comes
        // first.
        for (size_t k = 0; k < lines.size(); ++k)
            if (!taken[k] && (!any || lines[k].size() > lines[best].size())) {
                best = k;
                any = true;
            }
        taken[best] = true;
        const std::vector<Point>& line = lines[best];
        // An open line gets no piece, but one such line is enough to clear closed for the whole
        // call.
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
        // A line is an island only if each of its points lies inside the outline; a single point
        // outside makes it a part.
        bool within = true;
        for (size_t k = 0; k < line.size() && within; ++k) within = inside(line[k].x, line[k].y, ox, oy);
        pieces.push_back({best, within ? Role::Island : Role::Part});
    }
    return pieces;
}

}  // namespace PITOUTLINE
