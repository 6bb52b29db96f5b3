// The logo of a plot page as an exported file holds it, checked against
// the page's rule by hand: centre (xmin - 0.48 t, ymax + 0.48 t) and radius
// 0.48 t for the frame unit t, the 16-point outline from -165 degrees over
// 180, 90 and 0 degrees to -15 and back, the filled segment's 11 points
// from -15 to -165 degrees, the place line's strokes 0.11 t high centred
// half a radius below the centre and those of "UVTZ" 0.22 t high centred
// at sin 15 degrees of a radius above it, each within half its text's
// length (6/7 of the height a letter) of the centre across.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

struct PageLogo {
    using Point = std::pair<double, double>;
    double t, r, cx, cy;
    PageLogo(double xmin, double ymax, double frameUnit)
        : t(frameUnit), r(0.48 * frameUnit), cx(xmin - 0.48 * frameUnit), cy(ymax + 0.48 * frameUnit) {}
    Point at(double degrees) const {
        const double a = degrees * M_PI / 180.0;
        return {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    static bool near(Point a, Point b, double tolerance) {
        return std::fabs(a.first - b.first) < tolerance && std::fabs(a.second - b.second) < tolerance;
    }
    // The outline's points in order.
    std::vector<Point> outline() const {
        std::vector<Point> points;
        for (double a : {-165, 180, 165, 150, 135, 120, 105, 90, 75, 60, 45, 30, 15, 0, -15, -165}) points.push_back(at(a));
        return points;
    }
    // The filled segment's points in order.
    std::vector<Point> segment() const {
        std::vector<Point> points;
        for (int k = 1; k <= 11; ++k) points.push_back(at(-15.0 * k));
        return points;
    }
    // The strokes of the two texts among the lines (the outline left out
    // by the caller): the lines wholly inside the circle, those beginning
    // below the centre the place line's, the others the name's.
    void expectTexts(const std::vector<std::vector<Point>>& strokes, double tolerance) const {
        struct Box {
            double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
            int strokes = 0;
        } place, name;
        for (const auto& line : strokes) {
            bool inside = !line.empty();
            for (const Point& p : line) inside = inside && std::hypot(p.first - cx, p.second - cy) < r;
            if (!inside) continue;
            Box& b = line.front().second < cy ? place : name;
            ++b.strokes;
            for (const Point& p : line) {
                b.x0 = std::min(b.x0, p.first), b.x1 = std::max(b.x1, p.first);
                b.y0 = std::min(b.y0, p.second), b.y1 = std::max(b.y1, p.second);
            }
        }
        const double placeHeight = 0.11 * t, nameHeight = 0.22 * t, widthRatio = 6.0 / 7.0;
        ASSERT_GT(place.strokes, 0) << "no stroke of the place line";
        ASSERT_GT(name.strokes, 0) << "no stroke of UVTZ";
        EXPECT_NEAR(0.5 * (place.y0 + place.y1), cy - 0.5 * r, tolerance);
        EXPECT_NEAR(place.y1 - place.y0, placeHeight, tolerance);
        EXPECT_NEAR(0.5 * (name.y0 + name.y1), cy + std::sin(15.0 * M_PI / 180.0) * r, tolerance);
        EXPECT_NEAR(name.y1 - name.y0, nameHeight, tolerance);
        const double placeHalf = 0.5 * 7 * widthRatio * placeHeight, nameHalf = 0.5 * 4 * widthRatio * nameHeight;
        EXPECT_GE(place.x0, cx - placeHalf - tolerance);
        EXPECT_LE(place.x1, cx + placeHalf + tolerance);
        EXPECT_GE(name.x0, cx - nameHalf - tolerance);
        EXPECT_LE(name.x1, cx + nameHalf + tolerance);
        EXPECT_GT(name.x1 - name.x0, nameHalf);  // the letters fill most of their line
    }
};
