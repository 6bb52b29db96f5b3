// The outline of a residual pit lake at a water level, as both programs
// build it from the lake's surveyed bed: the bed points (x, y, height) and
// their triangulation cut by the plane of the level into segments, the
// segments joined into lines, and the closed lines ordered into the lake's
// outline, its islands and its further parts. The reading of the bed files
// and the writing of the outline file belong to each program's ISORECON;
// what the two programs do differently stays in Rules.
//
// Corners of a triangle are 1-based positions in the point table. A corner
// numbered below 1 lies at the level (never under water) at the point of
// its absolute value; a corner is under water when the level is strictly
// above its height.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace PITOUTLINE {

struct Point {
    double x = 0.0, y = 0.0;
};

struct Segment {
    Point a, b;
    // The upper end: the larger y, on equal y the larger x (else b).
    bool upperIsA() const { return a.y > b.y || (a.y == b.y && a.x > b.x); }
};

// The x and y of a line's points, for the writers of line graphics files.
void coordinates(const std::vector<Point>& line, std::vector<double>& x, std::vector<double>& y);

// |dx| + |dy|, the distance by which ends are matched.
double apart(const Point& p, const Point& q);

struct Rules {
    // A cut segment is kept when its ends lie farther apart than the
    // threshold: by |dx| + |dy| (the engine), or in x or in y (the tool
    // box: dropped only when within it in both), or by their straight
    // distance when euclideanDrop is set (the contour polygons of the
    // measured values).
    bool manhattanDrop = true;
    double dropThreshold = 0.002;
    bool euclideanDrop = false;
};
inline constexpr Rules kEngineRules{true, 0.002};
inline constexpr Rules kToolRules{false, 0.002};

constexpr size_t kMaxLines = 500;   // lines kept by the joining
constexpr size_t kMinPoints = 5;    // points of a kept line

// Corner record numbers (rows of the point table, records[k] the row of
// point k + 1, ascending) become point positions. A number not found
// keeps its value; the count of corners numbered 1 or more that were not
// found is returned.
int64_t renumber(std::span<std::array<int32_t, 3>> triangles, std::span<const int32_t> records);

// The bed points named in a barrier list (groups of a count and that many
// positions, a 0 closing the list; at most limit entries taken) that lie
// at or below the level are lifted to level + 0.01.
void lift(std::span<float> z, std::span<const int32_t> barriers, size_t limit, float level);

// The segments of the level: one per triangle with one or two corners under
// water, from the edges of the corner alone on its side; at most cap
// segments. A triangle with a corner that names no point is passed over.
std::vector<Segment> cut(std::span<const Point> points, std::span<const float> z,
                         std::span<const std::array<int32_t, 3>> triangles, float level, size_t cap,
                         const Rules& rules);

// How the cut pieces are joined: the start and growth distances, the most
// lines kept, the measure of distance between ends (|dx| + |dy|, or the
// straight distance) and the distance at which the search for the nearest
// end stops early.
struct Chaining {
    double tol = 0.05;
    double grow = -1.0;
    size_t maxLines = kMaxLines;
    bool euclidean = false;
    double stop = 2.0e-5;
    // A line grown at its end grows at its beginning as well, so that an
    // open line is joined whole whichever of its pieces it starts from (a
    // line grown only at its end from the piece whose upper end is free
    // stops at once there).
    bool bothEnds = false;
};

// The segments joined into lines of at least kMinPoints points (at most
// maxLines lines; the segments left then are ignored, their number in left
// when asked): a line starts at the first segment, in the current order,
// whose upper end no later segment continues within tol (strictly), and
// grows at its end by the nearest segment end within grow (a negative grow:
// within tol), the ends scanned in order, the first end of a segment
// before its second; the scan stops at the first end within stop; with
// bothEnds it then grows at its beginning in the same way. A
// segment taken is replaced by the last one. The ends are found through a
// table of cells, so the work grows with the number of segments, not its
// square; the lines are those of the scan over all segments (linkPairwise).
std::vector<std::vector<Point>> link(std::vector<Segment> segments, const Chaining& chaining,
                                     size_t* left = nullptr);
std::vector<std::vector<Point>> link(std::vector<Segment> segments, double tol, size_t maxLines = kMaxLines,
                                     double grow = -1.0);
// The same joining by the scan of every remaining segment for every end:
// the reference the end table is held to.
std::vector<std::vector<Point>> linkPairwise(std::vector<Segment> segments, const Chaining& chaining,
                                             size_t* left = nullptr);

// The lines of a triangulated surface at a level: the cut (at most cap
// segments) joined into lines. Fewer than kMinPoints segments give no line:
// no outline can be built from them.
std::vector<std::vector<Point>> levelLines(std::span<const Point> points, std::span<const float> z,
                                           std::span<const std::array<int32_t, 3>> triangles, float level,
                                           size_t cap, const Rules& rules, const Chaining& chaining);

// How a line enters the outline file.
enum class Role { Outline, Island, Part };
struct Piece {
    size_t line = 0;  // index into the lines
    Role role = Role::Outline;
};
// The lines in the order of writing, the longest first (the earliest on a
// tie): the first closed line is the outline, a later closed line wholly
// inside it (inside(x, y, outline x, outline y)) an island, any other a
// further part. closed is false when some line does not close within tol
// (it is left out).
using InsideTest = std::function<bool(double, double, std::span<const double>, std::span<const double>)>;
std::vector<Piece> arrange(const std::vector<std::vector<Point>>& lines, double tol, const InsideTest& inside,
                           bool& closed);

}  // namespace PITOUTLINE
