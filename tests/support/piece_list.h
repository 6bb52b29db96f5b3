// Piece lists of the clippers read back as lists of points, and polylines
// clipped into them: each piece a
// header slot holding its number of points plus 0.5 (the same in X and Y),
// then its points; a header of 0 ends the list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/utilities/geoutil.h"

struct Point {
    double x, y;
    bool operator==(const Point&) const = default;
};
using Pieces = std::vector<std::vector<Point>>;

// The pieces of the list; checks the headers and that the list ends with
// its 0 within the arrays.
template <class T>
Pieces pieces(const std::vector<T>& xo, const std::vector<T>& yo) {
    Pieces out;
    size_t j = 0;
    while (j < xo.size() && xo[j] != 0) {
        EXPECT_EQ(xo[j], yo[j]);
        const int n = static_cast<int>(xo[j]);
        EXPECT_EQ(xo[j] - n, 0.5);
        std::vector<Point> p;
        for (int i = 1; i <= n; ++i)
            p.push_back({static_cast<double>(xo[j + i]), static_cast<double>(yo[j + i])});
        out.push_back(p);
        j += n + 1;
    }
    EXPECT_LT(j, xo.size()) << "the list ends with its 0";
    return out;
}

// Appends the points' coordinates to x and y.
inline void coordinates(const std::vector<Point>& points, std::vector<double>& x, std::vector<double>& y) {
    for (const Point& p : points) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
}

// The pieces of the polyline clipped to the window by CLIPL with capacity m.
inline Pieces clipLine(double xmin, double xmax, double ymin, double ymax, const std::vector<Point>& line,
                       int32_t m) {
    std::vector<double> x, y;
    coordinates(line, x, y);
    std::vector<double> xo(m, -7), yo(m, -7);
    CLIPL(xmin, xmax, ymin, ymax, x, y, static_cast<int32_t>(x.size()), xo, yo, m);
    return pieces(xo, yo);
}

// Distance of the point from the segment a-b.
inline double segmentDistance(Point p, Point a, Point b) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
}
