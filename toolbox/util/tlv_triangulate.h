// Triangulation of a filled polygon and the segment crossing test it uses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace TRIANGULATE {

// A segment: x and y of its first end, then of its second end.
using Segment = std::array<double, 4>;

// True when the segments cross. The boxes must overlap; neither segment may
// have both ends strictly on one side of the other's line; and the two
// directions must differ: when |(P1 - P2) x (P3 - P4)| < 0.1 (coordinate
// units squared) the segments count as parallel and do not cross. An end
// lying on the other segment therefore crosses, collinear overlapping
// segments do not.
bool SP_S_S(const Segment& a, const Segment& b);

// The scratch arrays of the triangulation (taken by FLATOTRI from the work
// area block "triang"), each at least n + 1 entries unless said.
struct Scratch {
    std::span<int32_t> sorted, excluded, candidates, column, row;
    std::span<int64_t> edges;                  // the constraint edges, a pair of corner numbers each
    std::span<double> px, py, polyX, polyY;    // shifted points (with the centroid), shifted polygon
    std::span<int32_t> neighbours;             // three slots per triangle, 3 x maximum
    int32_t corners = 0;                       // out: the number k of cleaned corners
};

// The triangulation proper (see FLATOTRI); count 0 on every failure, count
// and n 0 when the cleaned corners have no extent. Status always 0.
void TRIANGFL(std::span<const double> x, std::span<const double> y, int32_t& n, std::span<int32_t> triangles,
              int32_t maximum, int32_t& count, Scratch& s, int32_t& status);

}  // namespace TRIANGULATE

namespace TLV {

// Cuts the filled polygon of the n corners x, y (the closing corner not
// repeated) into triangles: corners closer than 0.1 are merged (the later
// one stays), the remaining k corners and their centroid (point k + 1) are
// triangulated edge by edge from the point nearest the middle, the polygon's
// edges acting as barriers, and only the triangles inside the polygon are
// kept. Each triangle is three point numbers counted from 1 and runs
// clockwise (x east, y north); at most maximum triangles (and as many as
// triangles holds). points receives the k corners the numbers refer to and
// then the centroid, in the caller's coordinates, so that triangles using
// the centroid can be drawn. count 0 when the polygon cannot be cut (fewer
// than five cleaned corners, a degenerate front, too little room); count and
// n 0 when the corners have no extent in x or in y. A work area too small
// for the scratch arrays shows "Insufficient memory" and gives status 1.
void FLATOTRI(std::span<const double> x, std::span<const double> y, int32_t& n, std::span<int32_t> triangles,
              int32_t maximum, int32_t& count, std::vector<std::array<double, 2>>& points, int32_t& status);

}  // namespace TLV
