// Node values of the contour map tool: the element values of one map
// carried onto the nodes of its contour grid (ISOWRT), the gap filling
// (ISOINT), the interpolation along element box edges (ISOINTER) and the
// perturbation lines that cut grid links (ISOSTOER, ISOSTOXY) and are drawn
// as a layer (ISOSTOXYD). The filling, the edge interpolation and the link
// cutting are those of the engine's contour lines (foundation/contours/contour_nodes.h),
// with the tool's rules.
//
// Tables as the contour pipeline hands them over, all 1-based in their
// meaning:
//  - element key table (CellRecord, ISOTOPO): the magnifier number (0 the
//    main grid; negative when the cell key is packed into the second word),
//    the packed cell key, the layer number (negated for the elements of the
//    map's range of layers), the thickness;
//  - element geometry table (CellGeometry): centre and widths;
//  - layer table (isogrid.h): entry (layer 1..127, magnifier 0..), true
//    when that layer of that grid is shown;
//  - node arrays: nx ny entries, x index fastest, node (i, j) at (j - 1) nx
//    + (i - 1); node values single precision with the codes of
//    contour_nodes.h, node marks 0 to 99 the magnifier covering the node,
//    -1 excluded, -2 fixed from a lake level, -3 shared, -4 uncovered;
//  - perturbation flags in x and in y: one byte per node, 255 when set;
//    px(i, j) cuts the link (i, j)-(i+1, j), py(i, j) the link (i, j)-(i,
//    j+1).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/contours/contour_nodes.h"
#include "isogrid.h"

namespace GEOISOL {

// A node mark set from a lake level.
constexpr int32_t kLakeLevelMark = -2;
// A node excluded from element values.
constexpr int32_t kExcludedMark = -1;
// A set perturbation flag.
constexpr uint8_t kCutFlag = 255;

// The module data of the node values: the lake level points that the
// blanking of lakes and pits leaves for the node-value step (records of
// eight 4-byte words: word 1 x, word 2 y, word 3 the level, word 5 the line
// number, all single-precision reals; word 4 an integer; a line number that
// rounds to 0 marks a single point), and the face lines of the model's
// perturbations kept for drawing until they are built again.
struct NodeValueState {
    std::vector<std::array<int32_t, 8>> lakeLevelPoints;
    std::vector<double> faceX, faceY;
};
extern NodeValueState NODE_VALUES;
void resetNodeValues();

// Puts the element values of one map on the nodes of its contour grid and
// completes the grid:
//  1. elements to nodes: with layer selector 0 (the range form) the
//     elements of a negative layer word, walked from the last when
//     descending, else from the first, with a thickness of at least 0.011
//     for additive fields (no vertical-neighbour test) and without a
//     thickness test otherwise (with the test); with a selector of 1 or
//     more (the single form) the elements whose layer table entry is true
//     and that are thicker than 0.011, from the first, with the test. An
//     element counts when its value is above -1e37 or the density dry
//     value. Its value goes on the node of its centre unless that node's
//     mark is -1 or above 99: added for additive fields, else only onto a
//     node still without value; the vertical-neighbour test passes an
//     element outside the reference layer over where a shown element lies
//     next to it on the side of the range (z+ when descending, z-
//     otherwise). With the point list, the centres are collected (entries
//     within 0.05 of each other, |dx| + |dy|, are one);
//  2. the first lakeLevels lake level points: a single point fixes its
//     node, a line the nodes met by 11 samples of each segment, with the
//     level and the mark -2;
//  3. density dry nodes become 0;
//  4. the gap filling (ISOINT) in the work-area block "isoint";
//  5. the edge interpolation (ISOINTER) of the shown elements;
//  6. plane count below 2: the point list as the named array "isodat"
//     (doubles 4 x count: x, y, value, x width); 2 or more: the node values,
//     both perturbation flag arrays and the node marks as plane "layer
//     selector" of "isow", "isolstox", "isolstoy" and "isollupe".
// The magnifier record and the neighbour tables of the saved run are
// TLV::STRUCTURE's. Tables shorter than nx ny nodes (or the element count),
// a point list that cannot be had: GEOISOL 10. Every failure adds "isowrt".
// The contour grid of a map as the node-value step fills it: the x and y
// grid lines, the node values (nx by ny), the perturbation flags of the x
// and y links and the node marks.
struct NodeGrid {
    std::span<const double> gx, gy;
    std::span<float> nodeValues;
    int32_t nx = 0, ny = 0;
    std::span<uint8_t> px, py;
    std::span<int32_t> marks;
};
// How the node-value step puts the element values on the nodes: the layer
// selector (0 the range form, 1 or more the single form), the count of
// lake level points to use, the plane count, the walk from the last
// element (descending), an additive field, the extrapolation of the gap
// filling, the reference layer of a head difference, whether the map is a
// head difference, whether the point list is written.
struct NodeValueOptions {
    int32_t selector = 0;
    int32_t lakeLevels = 0;
    int32_t planes = 0;
    bool descending = false, additive = false, extrapolate = false;
    int32_t referenceLayer = 1;
    bool headDifference = false, pointList = false;
};
void ISOWRT(std::span<const float> values, std::span<const CellRecord> keys,
            std::span<const CellGeometry> geometry, const NodeGrid& grid, const LayerTable& layerTable,
            const NodeValueOptions& options, int32_t& status);

// The tool's rules of the gap filling: those of the shared filling for the
// tool box, with the multigrid solve for grids of more than 100,000,000
// nodes without a cut link (the engine's own multigrid solve, compiled from
// the one source for both programs).
CONTOUR_NODES::GapFillRules toolFillRules(bool fineTolerance, bool snapNearZero);

// Fills the nodes without value (the shared filling with the tool's rules:
// runs of at most 80 steps, tolerance 1e-6 with fineTolerance else 1e-5,
// results below 1e-4 in magnitude become 0 with snapNearZero). A grid whose
// arrays hold fewer than nx ny nodes or lines: GEOISOL 10. "isoint" on the
// traceback after any failure.
void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> px, std::span<const uint8_t> py,
            std::span<const int32_t> marks, bool extrapolate, bool fineTolerance, bool snapNearZero,
            int32_t& status);

// Makes the nodes along the edges of every chosen element piecewise linear
// between its corners and edge middles (selector 0: negative layer words,
// else the layer word equal to it; at least 0.011 thick). Status 0.
void ISOINTER(int32_t selector, std::span<const double> gx, std::span<const double> gy,
              std::span<const CellRecord> keys, std::span<const CellGeometry> geometry, int32_t n,
              std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const int32_t> marks,
              int32_t& status);

// Clears the perturbation flags and cuts the links that the lines (elements
// of at least two points) of the map's perturbation file cross:
// "<geoout>/isoline/<code><nn>.sto" (the whole project code in lower case,
// so that two projects that begin alike never share a file; the layer
// selector in two digits). No file, no cut. The
// progress display "Perturbations" runs while the lines are read. A failed
// inquiry: GEOISOL 20 with the name, status 1; a failed read: the reader's
// status. "isostoer" on the traceback.
void ISOSTOER(std::span<uint8_t> px, std::span<uint8_t> py, int32_t nx, int32_t ny,
              std::span<const double> gx, std::span<const double> gy, int32_t selector,
              std::span<double> pointX, std::span<double> pointY, int32_t capacity, int32_t& status);

// The model's perturbations (TLV::STRUCTURE.perturbation: element number,
// east-face factor, north-face factor) of the shown layers whose factor is
// at or below threshold: with draw their face lines are kept for ISOSTOXYD
// (the store built anew), with cut they cut the links they cross. Without a
// perturbation table nothing happens. Flags set before stay set.
// Of the grid, the lines and the link flags px, py are used.
void ISOSTOXY(const NodeGrid& grid, const LayerTable& layerTable, std::span<const CellRecord> keys,
              std::span<const CellGeometry> geometry, float threshold, bool draw, bool cut, int32_t& status);

// Appends the kept face lines as the layer "Perturbations" ("Störungen")
// to the contour line file "iso.lin" in the folder of file. Nothing unless
// draw and lines are kept. A failed append: "isostoxyd" on the traceback.
void ISOSTOXYD(std::string_view file, bool draw, int32_t colour, int32_t& status);

}  // namespace GEOISOL
