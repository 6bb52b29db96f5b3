// Clipping of one polygon by another after Sutherland and Hodgman: the
// polygon is cut in turn by the line through each edge of a convex,
// counter-clockwise reference polygon, keeping the part on the left of
// every edge (points on the line count as inside). Polygons are closed
// explicitly: the last vertex repeats the first, so a polygon of k corners
// has n = k + 1 vertices. The module uses nothing else of the system; it
// keeps only the last intersection point between calls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace SUTHERLANDHODGMAN_MOD {

using Point = std::array<double, 2>;

struct POLYGON {
    int32_t n = 0;                 // vertex count
    std::vector<Point> vertices;   // n rows of x, y (the room may be larger)
};

// The output receives the polygon clipped by the reference polygon; a
// reference of fewer than 2 vertices leaves it untouched. The output's room
// grows as a non-convex reference needs it, so no edge step writes past it.
void SUTHERLANDHODGMAN(const POLYGON& reference, const POLYGON& polygon, POLYGON& output);
// The part of the polygon on the left of (or on) the directed line y1 -> y2,
// closed when it is not empty; count 0 when nothing is left or the polygon
// has fewer than 2 vertices.
void EDGECLIPPING(const POLYGON& polygon, const Point& y1, const Point& y2, POLYGON& output);
// The crossing of the segment x1 -> x2 with the line y1 -> y2; a segment on
// the line gives x2; a segment that does not reach the line gives the
// point of the previous call (the origin before the first).
Point INTERSECTION(const Point& x1, const Point& x2, const Point& y1, const Point& y2);
// True when p lies on the left of or on the line y1 -> y2.
bool INSIDE(const Point& p, const Point& y1, const Point& y2);
double DOTPRODUCT(const Point& a, const Point& b);
double CROSSPRODUCT(const Point& a, const Point& b);

// Forgets the last intersection point (tests).
void reset();

}  // namespace SUTHERLANDHODGMAN_MOD
