// The growing-radius interpolation of scattered point values onto the nodes
// of a regular grid (the cell centres of a parameter table, the nodes of a
// raster): passes over increasing radii, each node settled at the first
// radius within which enough points lie, so that dense data give local
// values and sparse data still reach far.
//
// Nodes: columns xc(1..nx) and rows yc(1..ny), both increasing; node
// (i, j) is entry (j - 1) nx + i of the node arrays (the column fastest).
// In each pass with radius R a point (x, y, z) counts for every open node
// with |x - xc| <= R, |y - yc| <= R and d^2 = (x - xc)^2 + (y - yc)^2 <= R^2,
// with the weight 1 (weighting 1, the mean of the points within the
// radius), 1 / (1e-10 + d^2) (2) or 1 / (1e-10 + d^3) (3); the sums are
// formed in double precision and kept in single precision. After the pass
// a node with at least 3 points (1 in the last pass) is settled with the
// weighted mean, or with kNoValue when its magnitude exceeds 1e25; every
// other open node starts afresh with the next radius. The passes end early
// when no node stayed open.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace TLV {

// The marker of a node without a value.
inline constexpr float kNoValue = -1.0e38f;

struct ScatteredPoints {
    std::span<const double> x, y;
    std::span<const float> z;
};

// The node arrays: the weighted sum (the value once settled), the weight
// total and the state (the count of the current pass, -1 once settled).
struct NodeSums {
    std::span<float> acc, wsum;
    std::span<int32_t> cnt;
};

// Interpolates the points onto the nx * ny nodes with the radii of the
// passes (increasing). On return a settled node holds cnt -1 and its value
// in acc; a node that no point reached within the last radius holds cnt 0
// and acc 0. progress receives the percentage done (0 to 100). Returns the
// number of nodes settled.
int64_t growingRadius(const ScatteredPoints& points, std::span<const double> xc, std::span<const double> yc,
                      int32_t weighting, std::span<const float> radii, const NodeSums& nodes,
                      const std::function<void(float)>& progress);

}  // namespace TLV
