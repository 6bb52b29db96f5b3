// Node values of a contour grid as both programs complete them: the engine's
// contour lines at the output times and the tool box's contour map tool lay
// a rectilinear grid over the model elements, put the element values on the
// nodes at the element centres and complete the grid the same way. This
// unit holds what the two share:
//  - the gap filling (fillGaps): straight runs along the grid lines between
//    nodes of one local grid, then a discrete Laplace equation for the nodes
//    still empty, whose links perturbation lines cut;
//  - the interpolation along the edges of element boxes (interpolateEdges);
//  - the perturbation lines: the crossing test of a grid link and a
//    polyline, the flags of every link a polyline cuts, the name of a map's
//    perturbation file, the face lines of perturbed elements, their store
//    and their layer in a line graphics file;
//  - pieces of the node-value step: the stacked-neighbour test, the reset of
//    density-dry nodes, the global layer of a magnifier layer.
// Where the two programs differ, the difference is a field of a rules record
// (GapFillRules), and the two programs' records are filled side by side in
// one place (engineGapFillRules, toolGapFillRules).
//
// The grid: nx x-lines gx and ny y-lines gy, ascending; node (i, j), 1-based,
// at the 0-based position (j - 1) nx + (i - 1) of every node array. Node
// values are single-precision reals with the codes below; the arithmetic is
// done in double precision.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contour_grid.h"

namespace CONTOUR_NODES {

// Node value codes.
constexpr float kBlanked = 1.70141e38f;      // outside the map's domain, or blanked: takes no value
constexpr float kEmpty = -1e38f;             // in the domain, its value still to come
constexpr float kDry = 1e38f;                // node of a dry element (head maps)
constexpr float kDensityDry = -1.70141e38f;  // density dry value (bits FEFFFFEE) of an element
constexpr float kUsableBound = 5e37f;        // later steps use a value of smaller magnitude

// Node marks 0 to 99 name the local grid (magnifier) that covers a node;
// every other mark keeps the node out of the straight runs of the filling.
constexpr int32_t kLastGridMark = 99;

// The multigrid solve of the gap filling's system (as
// AMGCLSOLV::AMGCL_SOLVER_ISOL): d, link values, node pairs, right-hand
// side, start values and solution, tolerance (in and out), node count, link
// count, iteration limit (in and out), result code (5: no convergence).
using MultigridSolve = void (*)(std::span<double> d, std::span<double> g, std::span<const int32_t> pairs,
                                std::span<double> b, std::span<double> u, float& tolerance, int32_t n,
                                int32_t l, int32_t& iterations, int32_t& result);

// What the engine's and the tool box's gap filling do differently.
struct GapFillRules {
    // The longest straight run, in index steps between its two end nodes;
    // longer gaps are left to the solve. 0: no limit.
    int32_t longestRun = 0;
    // The runs along y write only the nodes that the runs along x left
    // empty (else they replace what the runs along x wrote).
    bool yRunsFillOnlyEmpty = false;
    // A cut link sends the system to the conjugate gradients whatever its
    // size.
    bool cutLinkForcesConjugateGradients = false;
    // Tolerance of the solve (single precision), iteration limit.
    float tolerance = 1e-5f;
    int32_t iterationLimit = 4000;
    // Results of magnitude below 1e-4 become 0 (head differences).
    bool snapNearZero = false;
    // A vanishing pivot: SOLVER 40 with the node number, or SOLVER 60.
    bool pivotMessageNamesNode = true;
    // A vanishing pivot ends the filling with its status (the engine), or
    // the map goes on from the values as the solve left them (the tool
    // box), labelled as not converged.
    bool pivotEndsFilling = true;
    // Storage refused: GEOISOL 10 names the missing kilobytes (else 0).
    bool nameMissingKilobytes = false;
    // Grids of more nodes than this go to the multigrid solve, when there is
    // one (an empty solve leaves every grid to the conjugate gradients).
    int64_t multigridNodes = 100000000;
    MultigridSolve multigrid = nullptr;
    // The conjugate gradients with the incomplete Cholesky preconditioner
    // of the diagonal and edge list (LINUCG; the tool box), else those of
    // the flow equations (LINUCGD; the engine).
    bool incompleteCholesky = false;
};

// The engine's contour lines: no run limit, the runs along y replace, the
// tolerance 1e-5, the pivot message with its node, GEOISOL 10 with 0.
GapFillRules engineGapFillRules(int64_t multigridNodes, MultigridSolve multigrid);
// The contour map tool: runs of at most 80 steps, the runs along y fill only
// what is still empty, a cut link keeps the conjugate gradients, the
// tolerance 1e-6 for additive fields (fine) and 1e-5 otherwise, results
// near 0 snapped to 0 for head differences, SOLVER 60 for a pivot, GEOISOL
// 10 with the missing kilobytes, a vanishing pivot said and the map going on
// from the start values. The tool box has no multigrid solve (its
// grids of at most 6000 x 6000 lines stay below the multigrid size anyway).
GapFillRules toolGapFillRules(bool fineTolerance, bool snapNearZero);

// Which solve a system takes: true for the multigrid solve.
bool takesMultigrid(int64_t nodes, bool cutLink, const GapFillRules& rules);

// Fills the empty nodes (below -1e35) of the grid:
//  1. straight runs along every y line (then every x line) between two nodes
//     with values (|w| < 1e35) of the same mark 0..99, stopped by a node of
//     another mark or a node above 1e35; with extrapolate, an empty first or
//     last node of a line of at least 4 nodes from nodes 2 and 4 (nx-1 and
//     nx-3); every test reads the values as they came in; then, with
//     extrapolate, a first or last node still empty (an edge node between
//     two centres, then a corner) from nodes 2 and 4 as the runs and the
//     extrapolation along x, then along y, left them;
//  2. the nodes still empty solve a Laplace equation: each is tied to its
//     four neighbours by links of weight 1 / (line spacing), except links
//     to nodes above 1e37 and links whose perturbation flag is set (px(i, j)
//     cuts (i, j)-(i+1, j), py(i, j) cuts (i, j)-(i, j+1); true when the
//     lowest bit is set); the start value of every empty node is the mean of
//     the known values;
//  3. the solution back: values below 1e37 as they are (negative results 0
//     when no input value was negative), above 1.2e38 kBlanked, else kDry.
// A node with no link keeps the mean (0 when there was no value). Coinciding
// grid lines are linked as if a millimetre apart.
// Failures: storage refused, GEOISOL 10; the blocks "isoucg" of the work
// area; a vanishing pivot (SOLVER 40 or 60) under rules whose pivot ends the
// filling: the values hold the runs of step 1. The caller adds its name. A
// solve that does not converge within the iteration limit shows SOLVER 50,
// and a vanishing pivot under the tool box's rules SOLVER 60; both go on
// (status 0), from the last iterate or from the start values (the runs and
// the mean), and lastFillConverged() says so until the next filling.
void fillGaps(std::span<float> w, int32_t nx, int32_t ny, std::span<const double> gx,
              std::span<const double> gy, std::span<const uint8_t> px, std::span<const uint8_t> py,
              std::span<const int32_t> marks, bool extrapolate, const GapFillRules& rules, int32_t& status);
// Whether the solve of the last gap filling converged (true when it needed
// none).
bool lastFillConverged();
// Back to "converged" (the registry's reset).
void resetFillOutcome();
// The label of a map whose gap filling did not converge, as both programs
// write it into the map's line layer after its frame: a text element
// (kind 3, colour 2) "not converged" (German "nicht konvergiert") along the
// top of the map window (xmin, xmax, ymin, ymax), its two points in x, y.
struct NotConvergedLabel {
    std::string text;
    double x[2] = {0.0, 0.0}, y[2] = {0.0, 0.0};
};
NotConvergedLabel notConvergedLabel(double xmin, double xmax, double ymin, double ymax, bool english);

// The grid lines of a point: the line through each coordinate, else the
// nearest (the lower on a tie), 1-based (ISOSUCH of either program).
using GridLookup = void (*)(std::span<const double> gx, std::span<const double> gy, double px, double py,
                            int32_t& ix, int32_t& iy);

// Whether an element takes part in the edge interpolation: layer selector 0
// takes the marked elements (negative layer word), another selector the
// elements of that layer word; thinner than minThickness never.
bool edgeElementChosen(int32_t layerWord, float thickness, int32_t selector, float minThickness);

// Makes the node values along the four edges of every chosen element (in
// table order: a later element writes the nodes it shares last) piecewise
// linear: on each edge the nodes strictly between a corner and the edge's
// middle node, and between the middle node and the other corner, get
// values interpolated in the coordinate between those nodes, with the
// element's own half widths. An edge is left alone when a node of it
// (corners included) has a negative mark, when a corner value is not below
// 5e37, when its middle value is not usable (a dry or blanked middle would
// pull the edge towards its code) or when the element has no extent along
// it. boxes: the elements' boxes as the lookup finds them
// (CONTOURGRID::cellBoxes, for a lookup of the nearest lines), or none.
void interpolateEdges(std::span<const double> gx, std::span<const double> gy,
                      std::span<const CellGeometry> geometry,
                      const std::function<bool(size_t element)>& chosen, std::span<float> w,
                      std::span<const int32_t> marks, GridLookup lookup,
                      std::span<const CONTOURGRID::CellBox> boxes = {});

// Sets to flag the perturbation flags of every link the polyline (lx, ly)
// crosses: px(i, j) for the link (i, j)-(i+1, j), py(i, j) for (i, j)-(i,
// j+1). The test is that of the grid-edge crossing: a segment across the
// link's line crosses within the link (ends included), a segment on the
// link's line when it covers an end of the link, and the polyline is also
// tried shifted by a quarter link both ways along the link, so that a line
// passing within that reach beyond an end, or through a node, cuts the link
// too. Flags already set stay set; a polyline of fewer than 2 points cuts
// nothing. Only the links near a segment are tested.
void cutCrossedLinks(std::span<uint8_t> px, std::span<uint8_t> py, std::span<const double> gx,
                     std::span<const double> gy, std::span<const double> lx, std::span<const double> ly,
                     uint8_t flag);

// The perturbation file of a map: folder (a trailing separator dropped),
// "isoline", the whole project code in lower case (two projects that begin
// alike never share a file), the layer in two digits ("07"; "**" for a
// number that needs more) and ".sto".
std::string perturbationFileName(std::string_view projectCode, int32_t layer, std::string_view folder,
                                 char separator);

// The face line of a perturbed element: its east face when eastFactor is at
// most threshold, its north face when northFactor is; both give one line of
// 3 points (east face upwards, then the north face westwards). Returns the
// point count (0, 2 or 3).
int32_t perturbationFaceLine(const CellGeometry& box, float eastFactor, float northFactor, float threshold,
                             std::array<double, 3>& lx, std::array<double, 3>& ly);

// The store of face lines, two arrays x and y: in both a count slot, then
// the count's coordinates; a count of 0 (or the end) ends the store.
// rebuildFaceLines empties it with room for records lines of at most 3
// points (4 records + 1 slots, all 0); appendFaceLine appends a line at the
// count slot fill and moves fill on, false (nothing stored) when it does not
// fit.
// rebuildFaceLines is false (the store empty) when the storage is refused.
bool rebuildFaceLines(std::vector<double>& x, std::vector<double>& y, size_t records);
bool appendFaceLine(std::vector<double>& x, std::vector<double>& y, size_t& fill, std::span<const double> lx,
                    std::span<const double> ly);

// Appends one element to an existing line graphics file (ISOBLNAP of either
// program): np 0 with kind -1 a layer element titled text; np 0 with a
// blank file name closes the file.
using LineAppend = void (*)(std::string_view file, int32_t np, int32_t pen, float value, int32_t colour,
                            int32_t type, int32_t kind, std::string_view text, std::span<const double> x,
                            std::span<const double> y, int32_t& status);

// The layer file layerName in the folder of file: file itself when it ends
// with layerName, else its part after the last separator replaced.
std::string layerFileBeside(std::string_view file, std::string_view layerName, char separator);

// Appends the face lines to the line graphics file: a layer element titled
// title, one line element per stored line (pen 2, value -1e38, colour, line
// type 1, text " "), then the closing call. Nothing without lines. A failed
// append: its status (the caller adds its name).
void writeFaceLines(std::string_view file, std::span<const double> x, std::span<const double> y,
                    int32_t colour, std::string_view title, LineAppend append, int32_t& status);

// Whether an element stacked on the side of the map's chosen layer range
// hides this one: the neighbours of the element (0-based) in its group z+
// (descending) or z- (else) of the neighbour records divindst (rowWidth
// words per element: word 1 the position of its first neighbour in
// divindex, words 2 to 7 the group sizes x+, y+, z+, x-, y-, z-), and
// whether one of them (a number above 0, 1-based) is shown. Missing records
// hide nothing.
template <class Shown>
bool stackNeighbourShown(std::span<const int32_t> divindst, int32_t rowWidth,
                         std::span<const int32_t> divindex, size_t element, bool descending, Shown shown) {
    if (rowWidth < 7) return false;
    const size_t base = static_cast<size_t>(rowWidth) * element;
    if (base + 7 > divindst.size()) return false;
    const int32_t* d = &divindst[base];
    int64_t first = 0, count = 0;
    if (descending) {
        first = static_cast<int64_t>(d[0]) + d[1] + d[2];
        count = d[3];
    } else {
        first = static_cast<int64_t>(d[0]) + d[1] + d[2] + d[3] + d[4] + d[5];
        count = d[6];
    }
    for (int64_t p = first; p < first + count; ++p) {
        if (p < 1 || static_cast<size_t>(p) > divindex.size()) continue;
        const int32_t other = divindex[static_cast<size_t>(p - 1)];
        if (other > 0 && shown(static_cast<size_t>(other - 1))) return true;
    }
    return false;
}

// The model layer of layer L of a magnifier with perLayer magnifier layers
// per model layer, beginning at model layer first.
int32_t magnifierModelLayer(int32_t layer, int32_t perLayer, int32_t first);

// Every node that holds exactly the density dry value becomes 0.
void densityDryToZero(std::span<float> w);

// The elements without groundwater of a head map: every value that is
// usable (magnitude below 5e37) and lies less than 0.01 above its
// element's reference elevation becomes the dry marker kDry (Mark), or
// the reference elevation minus the datum shift (Clamp); Keep changes
// nothing. The engine's contour jobs always mark or clamp; the contour map
// tool keeps the values when neither dry areas nor a dry-area kind is set.
enum class DryRule { Keep, Mark, Clamp };
void dryElements(std::span<float> values, std::span<const float> reference, float shift, DryRule rule);

}  // namespace CONTOUR_NODES
