// Clipping and point tests of the tool box.
//
// Lines are clipped with the engine's routines (geoutil.h), which work the
// same in both programs: CLIPL cuts a polyline into the pieces that lie in
// the window [xmin, xmax] x [ymin, ymax] (borders included) and returns them
// as a piece list; CLIPG, CLIPP and CLIPPRO clip, split and project one
// segment on the window [0, W] x [0, H]; GEOAREA gives the signed area of a
// ring (positive clockwise).
//
// A piece list is two arrays X and Y indexed from 1: each piece is a header
// slot holding k + 0.5 (k its number of points, the same value in X and in
// Y) followed by its k points; a header of 0 ends the list. The empty list
// is X(1) = Y(1) = 0.
//
// The routines here keep scratch storage of their own between their steps;
// calls must not overlap (the tool box calls them from its one thread).
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

// Clips the area of the polygon x(1..n), y(1..n) to the window: the
// visible part is the polygon's intersection with the window, under the
// even-odd rule, as rings along the window's edges where the polygon is
// cut. count is the capacity of X and Y on entry.
//  - Every vertex in the window (borders included): the polygon is copied,
//    closed (vertex 1 appended when the last vertex differs from it): header
//    k + 0.5 in slot 1, the points in slots 2 to k + 1, the closing 0 after
//    them, count the slot of the closing 0. With a capacity below n + 3
//    nothing is written and count keeps its value.
//  - Bounding box beside the window, n < 1, or a clip with no ring: the
//    empty list, count 1.
//  - Otherwise the polygon clipping library clips it (clipper_wrapper.h):
//    the rings, not closed, back to back, then the closing 0; count is the
//    number of slots before the closing 0. Rings that do not fit whole are
//    left out. Before the clip, vertices 1 to n - 1 of the caller's arrays
//    are rounded to the library's grid of 1e-5 (halves away from zero), and
//    the earlier of two such vertices that fall on one grid point is moved
//    by 2e-5 in x and y, as often as it meets a later twin; vertex n is
//    left as it was. Coordinates beyond the library's range give the empty
//    list and leave the arrays as they were.
// A failure to get the work arrays puts "clipf" on the traceback and
// returns with nothing written.
void CLIPF(double xmin, double xmax, double ymin, double ymax, std::span<double> x, std::span<double> y,
           int32_t n, std::span<double> X, std::span<double> Y, int32_t& count);

// Rounds vertices 1 to n - 1 of a ring to the polygon clipping library's
// grid of 1e-5 (halves away from zero) and moves the earlier of two that
// fall on one grid point by 2e-5 in x and y, as often as it meets a later
// twin; vertex n is left as it was. A ring with a coordinate beyond the
// library's range (|100000 x| of 2^62 or more, or not a number) is left as
// it was. False when the work arrays cannot be had (the ring then
// unchanged).
bool snapToClipGrid(std::span<double> x, std::span<double> y, int32_t n);

// Point-in-polygon tests on the ring x(1..n), y(1..n), which may repeat its
// first vertex at the end. All are the crossing test of geoutil.h
// (rayCrossingTest); they differ in how they treat points on the boundary:
//  - INPOLY (single precision) first moves the point off the vertices: a
//    vertex equal to the working point in x and y answers true; equal in x
//    only, the working x becomes xp + 0.03456; equal in y only, the working
//    y becomes yp + 0.03456 (matches are tested against the working point,
//    which earlier vertices may have moved). Ray factor 1e-5; a crossing
//    counts as on the edge only when exactly 0.
//  - INPOLYD: the same with matches within 1e-5 of the unmoved point, a
//    shift of 3.456e-5, ray factor 1e-20, and a crossing within 1e-5 of the
//    point on the edge.
//  - INPOLYN: true for every point of an edge (INPOLYR), otherwise the
//    crossing test with ray factor 1e-10, a crossing closer than the ray
//    tolerance counting as on the edge.
//  - INPOLYDN: true for every point of an edge, otherwise the crossing test
//    with ray factor 1e-20 and only an exact zero on the edge.
// So a point on the right or top edge of a square, moved off it by the
// shift, is outside for INPOLY and INPOLYD and inside for INPOLYN and
// INPOLYDN.
bool INPOLY(float xp, float yp, std::span<const float> x, std::span<const float> y, int32_t n);
bool INPOLYD(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n);
bool INPOLYN(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n);
bool INPOLYDN(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n);
// True when the point lies exactly on an edge of the ring: within the
// edge's bounding box (bounds included), and on a vertical edge with the
// edge's x, on a horizontal edge with its y, on any other edge with equal
// ratios (xp - xa)/(xb - xa) and (yp - ya)/(yb - ya). False for n < 1.
bool INPOLYR(double xp, double yp, std::span<const double> x, std::span<const double> y, int32_t n);
// INPOLY and INPOLYD for the triangle of the three corners (edges 1-2,
// 2-3 and 3-1, the last left out when corners 3 and 1 are equal).
bool INDREI(float x1, float y1, float x2, float y2, float x3, float y3, float xp, float yp);
bool INDREID(double x1, double y1, double x2, double y2, double x3, double y3, double xp, double yp);

// The orientation of the corner a, b, c: twice the signed area of the
// triangle, positive when c lies left of the line from a to b, negative
// when right, 0 on it. The one side test of the tool box's segment
// crossings.
inline double TURN(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace TLV
