// Linear interpolation on the triangulation of the measured points: the
// triangle searches for the nodes of a rectangular raster (IPOLGRI) and
// for a list of scattered points (IPOLGRI3), the value of a point inside
// its triangle (triangleValue, in the variant of its caller) and the
// filling of missing point values from their neighbours (ISOINTR).
//
// Points: x, y (doubles) and a single-precision value; a value above 5e37
// has none, one of -5e37 or below marks a result that could not be formed
// (the points-table interpolation writes -1e38). Triangles: three 1-based
// point indices each, numbered 1 to ntri in list order. A triangle without
// area (its corners on one line) or with a corner that names no point is
// left out of the searches, so no position is given to it.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

constexpr float kValueBound = 5.0e37f;  // |value| >= this: no value / no result

// A triangulated surface as the interpolating routines take it: triangles
// of three 1-based point indices, the points' coordinates and values.
struct TriangulatedSurface {
    std::span<const int32_t> triangles;
    int32_t ntri = 0;
    std::span<const double> x, y;
    std::span<const float> z;
    int32_t np = 0;
};

// Whether the triangle of the corners holds P: inside, or within 1e-5 of
// a corner or a side, the east and north sides included.
bool holds(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py);

// The raster search: table (nx * ny, column fastest: entry (j - 1) + (i -
// 1) nx for column j, row i) gets for every node (columnX(j), rowY(i)) the
// first triangle in list order that holds it (on a side or corner within
// 1e-5 counts), 0 for none. The columns and rows need not be sorted or
// evenly spaced. Progress "Sorting". status 0.
void IPOLGRI(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
             int32_t np, std::span<int32_t> table, int32_t nx, int32_t ny, std::span<const double> columnX,
             std::span<const double> rowY, int32_t& status);

// The list search: table(k) the first triangle that holds target k, or
// whose side holds it (within 0.1 of a side parallel to an axis, or on an
// oblique side's line within 1e-5 of its parameter), 0 for none. status 0.
void IPOLGRI3(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
              std::span<const double> targetX, std::span<const double> targetY, int32_t n, std::span<int32_t> table,
              int32_t& status);

// How a caller forms a value: whether a target within 0.1 (|dx| + |dy|)
// of a corner takes that corner's value, whether corners without value are
// replaced by the inverse-square-distance average of the others, and the
// markers where no result can be formed.
struct ValueRule {
    bool snap = false;
    bool fallback = false;
    double outside = 0.0;         // no triangle
    double noWeight = 0.0;        // fallback without a corner of value
    double negativeCorner = 0.0;  // a corner holding a marker of -5e37 or below
};
inline constexpr ValueRule kPointsTableRule{true, true, -1.0e38, -1.0e38, 0.0};
inline constexpr ValueRule kModelGridRule{false, true, 1.70141e38, 1.70141e38, 1.70141e38};
inline constexpr ValueRule kRasterRule{false, false, -9999.0, -9999.0, -9999.0};

// The value at (xt, yt) in triangle t (0: none): the plane through the
// three corners when all have a value, else as the rule says. A triangle
// without area gives the outside marker.
double triangleValue(const ValueRule& rule, std::span<const int32_t> triangles, std::span<const double> x,
                     std::span<const double> y, std::span<const float> z, int32_t t, double xt, double yt);

// Fills the values above 5e37 in place, pass after pass until a pass fills
// none: the inverse-square-distance average of the valued other corners
// of the triangles the point is a corner of (a neighbour of two triangles
// counts twice; a neighbour at the point's own place gives its value); a
// value filled is used at once by the points after it. Nothing happens
// when every point lacks a value. Progress "Interpolation". status 0;
// filled the number of points that got a value.
void ISOINTR(std::span<const double> x, std::span<const double> y, std::span<float> z, int32_t np,
             std::span<const int32_t> triangles, int32_t ntri, int32_t& status, int32_t* filled = nullptr);

}  // namespace TLV
