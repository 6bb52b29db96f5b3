// The contour grid that the engine's contour lines and the tool box's
// contour map tool share: the element records and plan geometry the grid is
// built from, its grid lines (the element edges and centres and a
// program's extra points, at least 0.05 apart, sorted), the nearest-line
// lookup with its remembered search starts, the node coverage by elements
// and the test whether a polyline crosses a grid edge.
//
// The grid is rectilinear: nx ascending x lines and ny ascending y lines;
// node (i, j) lies at (x(i), y(j)) and sits at 0-based position
// (j - 1) nx + (i - 1) of a node array (1-based line indices i and j).
//
// Where the two programs differ, the difference is one argument here:
//  - the extra grid-line candidates: the engine's well path points, the
//    tool's observation-well (gauge) positions; each program collects its
//    own and hands them over in order;
//  - how the marks of nodes covered by several elements combine
//    (CoverageRule);
//  - which point a polyline running along a vertical grid edge is said to
//    cross it at (CollinearPoint).
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// One model element (finite volume) as the contour steps read it, built
// from its row of the topology table. The three physical values are kept
// as the bits of their single-precision reals, as the table holds them.
struct CellRecord {
    int32_t refinement = 0;  // 0 global grid, k local refinement k; -1: the position is packed
    int32_t column = 0;      // with refinement -1: the packed cell key (INDEXPK)
    int32_t row = 0;         // with refinement -1: the packed sub-cell key (INDEXPX)
    int32_t layer = 0;       // negated for a cell of the job's selection
    int32_t bottomBits = 0;
    int32_t thicknessBits = 0;
    int32_t kfBits = 0;
    int32_t aquifer = 0;  // the aquifer number, or the global layer (layer mode), or the theme number

    float bottom() const { return std::bit_cast<float>(bottomBits); }
    float thickness() const { return std::bit_cast<float>(thicknessBits); }
    float kf() const { return std::bit_cast<float>(kfBits); }
    bool selected() const { return layer < 0; }
};
static_assert(sizeof(CellRecord) == 32);

// Plan geometry of an element, map coordinates: centre and widths.
struct CellGeometry {
    double x = 0.0, width = 0.0, y = 0.0, height = 0.0;
};
static_assert(sizeof(CellGeometry) == 32);

namespace CONTOURGRID {

// The layer flags of a map (which layers of which grid it shows): one flag
// per layer the cell index numbers (1 to 127) for each refinement level (0
// the main grid), the flag of layer L of level r at 127 r + L - 1. Outside
// the flags a flag reads false and is not set.
constexpr int32_t kLayerFlagsPerLevel = 127;
bool layerFlag(std::span<const uint8_t> flags, int32_t level, int32_t layer);
void setLayerFlag(std::span<uint8_t> flags, int32_t level, int32_t layer, bool on);

// Node values that the coverage sets.
constexpr float kOutside = 1.70141e38f;  // no covering element, or blanked: takes no value
constexpr float kEmpty = -1e38f;         // inside a covering element, its value still to come
// Node marks that the coverage sets.
constexpr int32_t kNoCell = -4;   // no covering element
constexpr int32_t kShared = -3;   // elements of different grids meet at the node
constexpr int32_t kPackedMark = 99;  // an element whose key is packed (layer maps)
// An element value of this or more excludes the element from the coverage.
constexpr float kExcludedValue = 1.1e38f;
// An element thinner than this is absent.
constexpr float kMinThickness = 0.011f;
// Grid lines closer than this to a line taken before are dropped.
constexpr double kLineTolerance = 0.05;
// The window of the grid lines: the extent widened by this on both sides.
constexpr double kWindowWidening = 1e-10;
// A line farther than this from a point is never its nearest line.
constexpr double kFarDistance = 1e38;

// The remembered search starts of the nearest-line lookup, one per axis,
// 1-based; they only shorten the search and never change a result.
struct GridLineHints {
    int32_t x = 1, y = 1;
};

// The index (1-based) of the line equal to c, else of the nearest line
// (the lower one on a tie); 0 when there is no line or none is nearer than
// kFarDistance (the outer lines of an empty window are +-1e38). The lines
// ascend.
int32_t nearestGridLine(std::span<const double> lines, double c);
// The same, searched from line hint (1-based) outwards: fast where c lies
// near that line, as for the cells of a map in their order.
int32_t nearestGridLine(std::span<const double> lines, double c, int32_t hint);

// The nearest x line of px and y line of py (as nearestGridLine); the
// results become the remembered starts.
void nearestGridLines(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix,
                      int32_t& iy, GridLineHints& hints);

// An element's box on the grid: the nearest lines (as nearestGridLine,
// 0 for none) of its lower-left corner (x - width / 2, y - height / 2), its
// centre and its upper-right corner (x + width / 2, y + height / 2).
struct CellBox {
    int32_t i1 = 0, j1 = 0, ic = 0, jc = 0, i2 = 0, j2 = 0;
};
// The boxes of all elements, found once for the steps of a map that each
// look up the same lines (each search starting from the lines found for the
// element before).
std::vector<CellBox> cellBoxes(std::span<const CellGeometry> geometry, std::span<const double> gx,
                               std::span<const double> gy);

// Sorts ascending in place: a quicksort with a pseudo-random pivot and
// straight selection for segments of at most 10 values; the larger part
// of a split waits on a stack, so that at most log2 n parts wait at once.
void ISOSOR(std::span<double> a);

// The grid lines of one axis from the element geometry (centres and
// widths along that axis) and the extent low .. high:
//  1. the window low - 1e-10 .. high + 1e-10;
//  2. the outer lines: the smallest element edge in the closed window
//     (1e38 when there is none) and the largest (-1e38 when none);
//  3. the element edges and centres (left edge, centre, right edge of
//     each element in table order) strictly inside the window, each taken
//     when no line taken before lies within kLineTolerance of it;
//  4. the extra candidates in their order, under the same test;
//  5. the lines sorted into lines; n their count.
// The capacity is the smaller of the sizes of lines and work. A candidate
// that finds the list full shows GEOISOL 10 with the value 10 and ends the
// routine with the status positive (n the count collected so far, lines
// not filled).
void buildGridLines(std::span<const CellGeometry> geometry, bool alongX, double low, double high,
                    std::span<const double> extra, std::span<double> lines, std::span<double> work, int32_t& n,
                    int32_t& status);

// How the marks of the elements covering one node combine.
enum class CoverageRule {
    // The engine: only elements of one layer and different grids make a
    // node shared; of elements of different layers the one met last (the
    // lowest-numbered, elements are visited from the last) gives the mark.
    kSharedWithinLayer,
    // The contour map tool: any two different marks make the node shared.
    kSharedAcrossAll,
};

// The choice of one element of a coverage pass: true when the element
// takes part, with the mark its nodes get (0 to 99) and its layer.
using CoverageChoice = std::function<bool(size_t element, int32_t& mark, int32_t& layer)>;

// Lays the chosen elements over the grid: every node first gets kOutside
// and kNoCell; then, for every element from the last to the first that
// is chosen, at least kMinThickness thick (NaN counts as thin) and whose
// box meets the grid extent (touching counts), the nodes of its box
// clipped to the extent (box edges on their nearest lines, the lower on a
// tie) get kEmpty and a mark combined by the rule. nodeValues and
// nodeMarks hold nx ny nodes; fewer, or no lines, leave them as set first.
// The lookups start from and update hints.
// boxes: the elements' boxes (cellBoxes) or none; an element's box lines
// are taken from them where the box lies inside the grid extent.
void coverNodes(std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
                const CoverageChoice& choose, CoverageRule rule, std::span<const double> gx,
                std::span<const double> gy, std::span<float> nodeValues, std::span<int32_t> nodeMarks,
                GridLineHints& hints, std::span<const CellBox> boxes = {});

// Which point a polyline lying along a grid edge crosses it at.
enum class CollinearPoint {
    kEdgeEnd,         // the end of the grid edge that lies on the polyline segment (the first end first)
    kOverlapMidpoint  // the midpoint of the overlap of the segment and the grid edge
};

// Whether the polyline (pa, pc) crosses the grid edge from (a1, c0) to
// (a2, c0), a the coordinate along the edge and c the other one: each
// segment in order, first unchanged, then shifted by a quarter of the
// edge length (a2 - a1) / 4 along the edge, then by minus that quarter;
// the first segment that crosses gives the crossing's coordinate along the
// edge in at (shift included). A segment across the edge's line crosses
// where it meets that line, inside [min(a1, a2), max(a1, a2)]; a segment
// on the edge's line crosses at the point that collinear chooses. Fewer
// than two points never cross.
bool polylineCrossesEdge(double a1, double a2, double c0, std::span<const double> pa, std::span<const double> pc,
                         CollinearPoint collinear, double& at);

}  // namespace CONTOURGRID
