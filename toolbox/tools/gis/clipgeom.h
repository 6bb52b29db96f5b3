// The plane geometry with which line graphics are cut at a clip polygon:
// the intersection of two segments, the outside and inside runs of a
// polyline, the tracing of the outside and inside pieces of a polygon, a
// test whether a segment runs into a polygon at its start, and a
// point-in-polygon test with the boundary counted inside. Coordinates are
// doubles in map units; arrays are indexed from 1 in the text below
// (element 1 is x[0]), a position or count crossing the interface is 1-based.
#pragma once

#include <cstdint>
#include <span>

namespace GIS {

// True when the segment (x1, y1)-(x2, y2) meets (x3, y3)-(x4, y4), with the
// point in xs, ys (left untouched otherwise): the boxes overlap (exact
// comparisons, touching boxes overlap); the determinant of the two
// directions exceeds 1e-11 in magnitude (parallel, collinear and
// overlapping segments never meet; the tolerance is absolute); the
// parameter t on the first segment and s on the second, s taken along the
// larger component of the second's direction (y on a tie), both lie in
// [-1e-11, 1 + 1e-11]. The point is computed on the first segment.
bool SCHNITTP(double x1, double x2, double y1, double y2, double x3, double x4, double y3, double y4, double& xs,
              double& ys);

// The next run of the polyline x, y (n points) from the 1-based start
// position on that lies outside (LINAUSSN) or inside (LININNEN) the polygon
// px, py (m vertices), each segment judged by its point 0.1 % from its
// start (INPOLYN: the boundary counts inside). The run goes to qx, qy with
// nq points (at least 2), and start moves to the point after the segment
// that ended it; nq 0 when no further run exists, start then n. The
// polyline is expected to carry its crossings with the polygon as
// vertices, so that every segment lies on one side. A run longer than qx
// and qy hold ends where they end.
void LINAUSSN(int32_t& start, std::span<const double> x, std::span<const double> y, int32_t n,
              std::span<const double> px, std::span<const double> py, int32_t m, std::span<double> qx,
              std::span<double> qy, int32_t& nq);
void LININNEN(int32_t& start, std::span<const double> x, std::span<const double> y, int32_t n,
              std::span<const double> px, std::span<const double> py, int32_t m, std::span<double> qx,
              std::span<double> qy, int32_t& nq);

// A subject polygon sx, sy (ns vertices, closed), a clip polygon cx, cy (nc
// vertices, closed) and their crossing points ix, iy (ni points, each also
// a vertex of both rings with exactly its coordinates).
struct RingCrossings {
    std::span<const double> sx, sy;
    int32_t ns = 0;
    std::span<const double> cx, cy;
    int32_t nc = 0;
    std::span<const double> ix, iy;
    int32_t ni = 0;
};

// One closed piece of the subject polygon outside (FLAAUSSN) or inside
// (FLAINNEN) the clip polygon, traced along both rings between their
// crossing points. used holds one flag per crossing point and is kept from
// call to call; first is set by the caller before the first call and
// cleared by it. nq: the piece's point count (its first point repeated at
// its end), 0 when none is left, -1 when a crossing point is no vertex of
// a ring or the piece would exceed ns + nc / 2 points or the room of qx, qy.
// Without crossing points the whole subject is the one piece when its
// first edge's point at 1 % lies on the wanted side.
void FLAAUSSN(bool& first, const RingCrossings& rings, std::span<uint8_t> used, std::span<double> qx,
              std::span<double> qy, int32_t& nq);
void FLAINNEN(bool& first, const RingCrossings& rings, std::span<uint8_t> used, std::span<double> qx,
              std::span<double> qy, int32_t& nq);

// True when the segment (x1, y1)-(x2, y2) runs into the polygon at its
// start: the point 1.0 along it decides, checked by the point 0.01 along
// it (inside) or 0.03 along it (outside), and when they disagree the point
// 2 % (or 3 %) along the segment decides. Distances in map units.
bool INPOLYL(double x1, double x2, double y1, double y2, std::span<const double> px, std::span<const double> py,
             int32_t m);

// True when the point lies inside the polygon (open or closed) or on its
// boundary: the crossing test with the ray moved off a vertex at the
// point's height by 1e-20 times the largest height difference.
bool INPOLYP(double x, double y, std::span<const double> px, std::span<const double> py, int32_t m);

}  // namespace GIS
