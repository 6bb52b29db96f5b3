// Contour tracing on a contour grid, as both programs do it: the level moved
// off the node values, the segments of one level in a grid cell or in the
// four quarters of an element's box (marching squares with a saddle rule and
// a thinning rule for steep edges), and the chaining of the segments into
// lines.
//
// The contour grid: nx ascending x lines gx, ny ascending y lines gy, and
// per node (i, j) (1-based, at (j - 1) nx + i - 1) a value, a mark and two
// cut flags: cutX(i, j) true when the edge (i, j) - (i + 1, j) may not be
// crossed, cutY(i, j) the same for (i, j) - (i, j + 1) (perturbations, faults).
//
// Segment ends are held as integers: the nearest integer (halves away from
// zero) of 1000 (coordinate - origin), the origin being (gx(1), gy(1)) of
// the level; the chaining compares them with small integer tolerances.
//
// What the engine and the tool box do differently stays in Rules: the
// tolerances of the chaining and the precision of the crossing ratio. The
// choice of the elements, the thinning step and the writing of the lines
// belong to each program's own tracing routine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace CONTOURTRACE {

struct Rules {
    // A segment's start has a predecessor when some segment's end lies
    // within these distances in x and in y (integer units).
    int32_t startReachX = 1, startReachY = 1;
    // A line goes on with the segment whose start lies nearest its end, when
    // that Manhattan distance is at most this.
    int32_t joinReach = 5;
    // The crossing ratio along an edge in single precision (else double).
    bool singleRatio = false;
};
// The engine: 1 unit (1 mm) for a predecessor, 5 for a join.
inline constexpr Rules kEngineRules{1, 1, 5, false};
// The tool box: 1 unit in x and 15 in y for a predecessor, 15 for a join.
inline constexpr Rules kToolRules{1, 15, 15, true};

constexpr float kCellBlank = 1.7e38f;     // a corner at or above it: the cell yields nothing
constexpr float kCentreBlank = 5e37f;     // a centre value above it: the element is not traced
constexpr float kNoThinning = 10000.0f;   // a thinning step that thins nothing in practice

// The segment store: segment k (0-based) from (x[2k], y[2k]) to
// (x[2k + 1], y[2k + 1]); its capacity is the smaller half size.
struct SegmentStore {
    std::span<int32_t> x, y;
    int32_t count = 0;
    int64_t capacity() const { return static_cast<int64_t>(std::min(x.size(), y.size()) / 2); }
};

// The contour grid of one level.
struct Grid {
    std::span<const double> gx, gy;
    std::span<const float> nodes;
    std::span<const int32_t> marks;
    std::span<const uint8_t> cutX, cutY;
    size_t nx() const { return gx.size(); }
    size_t ny() const { return gy.size(); }
    size_t at(int32_t i, int32_t j) const {
        return static_cast<size_t>(j - 1) * gx.size() + static_cast<size_t>(i - 1);
    }
};

// An element's box on the grid: the nearest lines to its lower-left corner
// (i1, j1), its centre (ic, jc) and its upper-right corner (i2, j2); its
// centre and half sizes from the element geometry.
struct Box {
    int32_t i1 = 0, j1 = 0, ic = 0, jc = 0, i2 = 0, j2 = 0;
    double xc = 0.0, yc = 0.0, hw = 0.0, hh = 0.0;
};

// The level moved off the node values: when some node value lies within
// 1e-4 of the level (single precision), the first of level + q, level - q,
// level + 2q, ... (k up to 1000) that equals no node value, else
// level - 1000 q, with q = 1e-7 level (1e-7 for a level of 0), grown by that
// step while level + q equals the level in single precision.
float shiftLevel(float level, std::span<const float> nodes);
// The lowest and highest node value (values that are no number left out)
// of each block of kLevelBlock consecutive nodes: made once for the levels
// of a map, it lets shiftLevel pass over the blocks that no level near
// their range can come within reach of.
constexpr size_t kLevelBlock = 64;
struct NodeBlocks {
    std::vector<float> low, high;
    size_t nodes = 0;
};
NodeBlocks nodeBlocks(std::span<const float> nodes);
// shiftLevel over the nodes the blocks were made of (the same level).
float shiftLevel(float level, std::span<const float> nodes, const NodeBlocks& blocks);

// Integer segment coordinate of c relative to origin.
int32_t toUnits(double c, double origin);

// One grid cell or cell quarter: corner values m (lower left), o (lower
// right), t (upper left), u (upper right), lower-left corner (x0, y0), size
// dx by dy.
struct Cell {
    float m = 0.0f, o = 0.0f, t = 0.0f, u = 0.0f;
    double x0 = 0.0, y0 = 0.0, dx = 0.0, dy = 0.0;
};

// The segments of one cell (ISOVIER), relative to the origin; edges:
// bottom, left, right, top flags (true: not crossed); a crossing dropped by
// the thinning sets its flag. Appends its segments to the store, the higher
// values on the left of each. A full store shows GEOISOL 10 with the value
// 16 and returns a positive status ("isovier").
void cellSegments(const Rules& rules, float level, float thinning, const Cell& cell, double originX,
                  double originY, std::array<int32_t, 4>& edges, SegmentStore& store, int32_t& status);

// The element pass for one chosen element's box: skipped (false) when the
// centre value is above 5e37 or the centre node has been used at this
// level; else the centre is marked used and the box is traced: as four
// quarter cells of the element's half sizes when all marks of the box equal
// the mark of (i1, j1), else grid cell by grid cell.
bool traceBox(const Rules& rules, const Grid& grid, const Box& box, float level, float thinning,
              std::span<uint8_t> centreUsed, SegmentStore& store, int32_t& status);

// The leftover pass: every grid cell with a free corner node and a corner
// whose mark is above 99.
void traceLeftovers(const Rules& rules, const Grid& grid, std::span<const uint8_t> freeNodes, float level,
                    float thinning, SegmentStore& store, int32_t& status);
// The grid cells (column, row; 1-based) of the leftover pass, in its order:
// the same for every level of a map.
struct GridCell {
    int32_t i = 0, j = 0;
};
std::vector<GridCell> leftoverCells(const Grid& grid, std::span<const uint8_t> freeNodes);
// The leftover pass over its cells found before.
void traceCells(const Rules& rules, const Grid& grid, std::span<const GridCell> cells, float level,
                float thinning, SegmentStore& store, int32_t& status);

// Writes one line (points as coordinates) and sets a positive status on a
// failure.
using LineWriter = std::function<void(std::span<const double> x, std::span<const double> y, int32_t& status)>;

// Chains the segments of the store into lines and writes them; the store is
// empty afterwards. A line starts at the first segment (store order) whose
// start has no predecessor, else at the first segment; it grows at its end.
// A line of more points than the buffers hold is written as several lines,
// each beginning where the one before ended.
void chainSegments(const Rules& rules, SegmentStore& store, double originX, double originY,
                   std::span<double> pointX, std::span<double> pointY, const LineWriter& write, int32_t& status);

}  // namespace CONTOURTRACE
