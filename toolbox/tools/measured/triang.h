// The constrained triangulation of measured points and its outer contour.
//
// TRIANG grows a triangulation outward from one start edge: for every open
// edge it searches, in a bucket grid over the points' box (about ten
// points to a cell), the point that sees the edge under the largest angle (the
// empty-circle choice, ties broken by a fixed shear), and refuses a point
// whose link to the edge crosses a constraint segment. Triangles come back
// clockwise in (x, y); neighbour k lies across the edge from corner k to
// corner k mod 3 + 1, 0 where no triangle lies beyond. Open edges are
// linked and repeated triangles found through edge and corner tables that
// give the same first match as a scan of the triangle list.
//
// CONTOURAUSSEN then, when the points table has no outer contour file yet,
// asks for a maximum point distance, cuts away the boundary triangles whose
// one open edge is longer (longest first; their corners are negated) and
// writes the remaining boundary, clockwise and closed, as
// <geoout>/isoline/<name>.con.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// Switches of the triangulation that are no part of a user's run.
struct TriangulationSettings {
    // Draws the segments, triangles and cuts on the screen window while
    // the triangulation runs (a plot page must be open); otherwise only
    // the progress display is shown.
    bool draw = false;
    // Links open edges and finds repeated triangles by scanning the
    // triangle list, as the first form of the search did (quadratic in the
    // points; kept to show that the edge tables give the same result).
    bool scan = false;
    // The outer contour step after a successful triangulation (off only
    // where no project is open, as in the benchmark).
    bool outerContour = true;
    // The largest number of bucket cells on a side, 0 for none: the grid
    // then has about ten points to a cell however many points there are,
    // so that a search stays local on large point sets (a grid held to 50
    // x 50 cells put n / 2500 points into a cell, and the cost grew with
    // the square of the points). The choice of a point does not depend on
    // the grid: a window is searched until the chosen circle lies inside.
    int32_t cellLimit = 0;
};
extern TriangulationSettings TRIANGULATION;

// A segment: x1, y1, x2, y2.
using Segment = std::array<double, 4>;

// The signed doubled area of the triangle a, b, c (positive when c lies to
// the left of a -> b), 0 when c lies within the collinearity tolerance of
// the line through a and b: |area| <= 1e-10 * |b - a| * |c - a|. The
// signed area is TURN, the side test that the polygon triangulation's
// crossing test (TRIANGULATE::SP_S_S) uses as well.
double orientation(double ax, double ay, double bx, double by, double cx, double cy);

// True when the two segments cross properly: their boxes overlap and the
// ends of each lie strictly on both sides of the other (orientation above);
// segments that touch at an end or are nearly collinear do not cross.
// The contour grid's crossing tests (SCHNITTX, SCHNITTY) stay apart from
// this one: they count a polyline that touches a grid edge at one of its
// ends, or runs along it, as crossing (with the crossing point they
// return), which decides the contour files; an orientation test shared
// with them would change those files.
bool SP_S_S(const Segment& a, const Segment& b);

// True when (px, py) lies on the segment (x1, y1)-(x2, y2): on a sloped
// segment when both coordinates give the same parameter within 1e-5, on a
// horizontal or vertical one within 0.1 of its line; the parameter from 0
// to 1.
bool SCHNITTPKT(double x1, double y1, double x2, double y2, double px, double py);

// A refused point costs one test of its link against the segments near
// it, so the refusals of one edge are bounded by the capacity of the
// refusal list alone: a point set with n points never needs more than n.
// (A fixed limit of 2500 refusals made a correct triangulation fail beside
// a long constraint, where a thin triangle's circle holds thousands of
// points behind it.)

// The arguments of TRIANG in their order (the status apart). The n points
// (number, x, y; numbers only for the diagnostic table) are triangulated
// with nseg constraint segments (pairs of point indices 1..n in segments).
// triangles and neighbours receive three entries per triangle from their
// first element; triangleCapacity is the number of triangles they hold (at
// most 3n are ever built). triangleCount returns the triangles built,
// rejectedCount the refusals of the last edge on which a refused point had
// to be taken after all (0 for a triangulation that honours every
// constraint), their points in rejected (rejectedCapacity entries).
// newOuterContour is set when CONTOURAUSSEN wrote a new outer contour file.
struct TriangArguments {
    bool newOuterContour = false;  // out
    std::string_view name;         // the points table
    std::span<const int32_t> pointNumbers;
    std::span<const double> x, y;
    int32_t n = 0;
    std::span<const int32_t> segments;
    int32_t nseg = 0;
    std::span<int32_t> rejected;   // work, out: the refused candidates of the last edge
    int32_t rejectedCapacity = 0;
    std::span<int32_t> triangles, neighbours;  // out
    int32_t triangleCapacity = 0;
    int32_t triangleCount = 0;     // out
    int32_t rejectedCount = 0;     // out
};

// The triangulation. Failures (status 1, "triang"): ORVANTIE 220 with the
// diagnostic table (no extent, no start edge, more than 3n triangles),
// ORVANTIE 210 for two points closer than sqrt(1e-5), ORVANTIE 10 when the
// triangle lists are full. The refusals of one edge are honoured up to
// rejectedCapacity; at that count the first choice of the edge is taken
// although it crosses a constraint.
void TRIANG(TriangArguments& a, int32_t& status);

// The arguments of CONTOURAUSSEN in their order (the status apart): a
// finished triangulation (corners 1..n, x and y as given, xShifted and
// yShifted moved by the box minimum); the rejection limit and the listing
// switch are not used on this road.
struct ContourAussenArguments {
    std::string_view name;  // the points table
    std::span<int32_t> triangles, neighbours;
    int32_t triangleCount = 0;
    std::span<const double> x, y, xShifted, yShifted;
    int32_t n = 0;
    int32_t rejectionLimit = 0;
    int32_t listing = 0;
    bool newOuterContour = false;  // out: a new outer contour file was written
};

// The outer contour step. Cut triangles keep their slots with negated
// corners. status 0 also when the user gives no distance, stops the
// cutting at a break, or the boundary cannot be walked (its notice shown).
void CONTOURAUSSEN(ContourAussenArguments& a, int32_t& status);

}  // namespace TLV
