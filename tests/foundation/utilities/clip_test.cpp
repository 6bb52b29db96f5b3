#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/numerics/liangbarsky_mod.h"
#include "tests/support/piece_list.h"

namespace {

struct Outline {
    std::vector<Point> points;
    int32_t count;
    double header;
};

Outline clipArea(double xmin, double xmax, double ymin, double ymax, const std::vector<Point>& area,
                 int32_t m) {
    std::vector<double> x, y;
    coordinates(area, x, y);
    std::vector<double> xo(m, -7), yo(m, -7);
    int32_t count = m;
    CLIPF(xmin, xmax, ymin, ymax, x, y, static_cast<int32_t>(x.size()), xo, yo, count);
    Outline out{{}, count, xo[0]};
    if (xo[0] != 0) {
        const int k = static_cast<int>(xo[0]);
        EXPECT_EQ(count, k + 2);
        EXPECT_EQ(xo[k + 1], 0.0);
        for (int i = 1; i <= k; ++i) out.points.push_back({xo[i], yo[i]});
    }
    return out;
}

}  // namespace

TEST(Clipl, LineThroughTheWindow) {
    std::vector<double> x{-1, 2}, y{0.5, 0.5}, xo(8, -7), yo(8, -7);
    CLIPL(0, 1, 0, 1, x, y, 2, xo, yo, 8);
    EXPECT_EQ(xo[0], 2.5);
    EXPECT_EQ(xo[1], 0.0);
    EXPECT_EQ(xo[2], 1.0);
    EXPECT_EQ(xo[3], 0.0);
    EXPECT_EQ(yo[0], 2.5);
    EXPECT_EQ(yo[1], 0.5);
    EXPECT_EQ(yo[2], 0.5);
}

TEST(Clipl, PiecesOfAPolyline) {
    struct Case {
        const char* what;
        std::vector<Point> line;
        Pieces expected;
    };
    const Case cases[] = {
        {"wholly inside", {{1, 1}, {2, 1}, {2, 2}}, {{{1, 1}, {2, 1}, {2, 2}}}},
        {"wholly outside", {{-1, -1}, {-2, 5}, {-3, 20}, {20, 30}}, {}},
        {"leaves and comes back",
         {{1, 1}, {5, 1}, {15, 1}, {15, 3}, {5, 3}, {4, 4}},
         {{{1, 1}, {5, 1}, {10, 1}}, {{10, 3}, {5, 3}}, {{5, 3}, {4, 4}}}},
        {"repeated points are left out",
         {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 2}},
         {{{1, 1}, {2, 2}, {3, 2}}}},
        {"a single point", {{1, 1}}, {}},
        {"touches a corner only", {{-1, 1}, {1, -1}}, {}},
        {"shifted window", {{100, 205}, {120, 205}}, {{{100, 205}, {110, 205}}}},
        // The entering segment is cut, so it is a piece of its own; the line
        // goes on in a new piece from its end point.
        {"enters and stays", {{-5, 5}, {5, 5}, {5, 8}, {2, 8}}, {{{0, 5}, {5, 5}}, {{5, 5}, {5, 8}, {2, 8}}}},
        {"one segment across", {{-5, 5}, {15, 5}}, {{{0, 5}, {10, 5}}}},
        {"in and out three times",
         {{-2, 1}, {12, 1}, {12, 3}, {-2, 3}, {-2, 5}, {5, 5}, {5, 12}},
         {{{0, 1}, {10, 1}}, {{10, 3}, {0, 3}}, {{0, 5}, {5, 5}}, {{5, 5}, {5, 10}}}},
        {"runs along the border",
         {{-2, 0}, {4, 0}, {10, 0}, {10, 10}, {12, 12}},
         {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}, {10, 10}}}},
        {"through a corner", {{-1, 11}, {1, 9}, {3, 7}}, {{{0, 10}, {1, 9}}, {{1, 9}, {3, 7}}}},
        {"touches corners only", {{-1, 1}, {1, -1}, {12, -1}, {12, 8}, {9, 11}}, {}},
    };
    for (const Case& c : cases) {
        const bool shifted = c.line[0].x >= 100;
        const Pieces got =
            shifted ? clipLine(100, 110, 200, 210, c.line, 40) : clipLine(0, 10, 0, 10, c.line, 40);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(Clipl, FullOutputEndsWithThePiecesSoFar) {
    // Six points inside: capacity n + 2 holds them all with the closing 0 in
    // slot n + 2; capacity 6 (header, 4 points and the closing 0) drops the
    // rest; capacity 3 or less has no room for a piece at all.
    const std::vector<Point> line{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    std::vector<double> x, y;
    coordinates(line, x, y);
    std::vector<double> xo(8, -7), yo(8, -7);
    CLIPL(0, 10, 0, 10, x, y, 6, xo, yo, 8);
    EXPECT_EQ(xo[0], 6.5);
    EXPECT_EQ(xo[7], 0.0);
    EXPECT_EQ(clipLine(0, 10, 0, 10, line, 7), (Pieces{{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}}));
    EXPECT_EQ(clipLine(0, 10, 0, 10, line, 6), (Pieces{{{1, 1}, {2, 1}, {3, 1}, {4, 1}}}));
    EXPECT_EQ(clipLine(0, 10, 0, 10, line, 3), Pieces{});
    EXPECT_EQ(clipLine(0, 10, 0, 10, line, 1), Pieces{});
    // A second piece that does not fit ends the list after the first.
    EXPECT_EQ(clipLine(0, 10, 0, 10, {{1, 1}, {2, 1}, {15, 1}, {15, 3}, {2, 3}}, 6),
              (Pieces{{{1, 1}, {2, 1}, {10, 1}}}));
}

TEST(Clipl4, SinglePrecisionLikeDouble) {
    std::vector<float> x{-1, 2, 2}, y{0.5f, 0.5f, -3}, xo(10, -7), yo(10, -7);
    CLIPL4(0, 1, 0, 1, x, y, 3, xo, yo, 10);
    EXPECT_EQ(pieces(xo, yo), (Pieces{{{0, 0.5}, {1, 0.5}}}));
}

TEST(Clipp, PieceTriples) {
    struct Case {
        double x1, y1, x2, y2;
        // Expected pieces; a start x of kClipNoPiece marks a missing piece.
        double p[3][4];
    };
    const double no = kClipNoPiece;
    const Case cases[] = {
        {-1, 0.5, 2, 0.5, {{-1, 0.5, 0, 0.5}, {0, 0.5, 1, 0.5}, {1, 0.5, 2, 0.5}}},
        {2, 0.5, -1, 0.5, {{2, 0.5, 1, 0.5}, {1, 0.5, 0, 0.5}, {0, 0.5, -1, 0.5}}},
        {0.2, 0.2, 0.8, 0.6, {{no}, {0.2, 0.2, 0.8, 0.6}, {no}}},
        {2, 2, 3, 3, {{2, 2, 3, 3}, {no}, {no}}},
        {0.5, 0.5, 0.5, -1, {{no}, {0.5, 0.5, 0.5, 0}, {0.5, 0, 0.5, -1}}},
        {0.5, 2, 0.5, 0.5, {{0.5, 2, 0.5, 1}, {0.5, 1, 0.5, 0.5}, {no}}},
        {0.5, 0.5, 1.5, 1.0, {{no}, {0.5, 0.5, 1, 0.75}, {1, 0.75, 1.5, 1.0}}},
        {-0.5, 0.5, 0.5, -0.5, {{-0.5, 0.5, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5, -0.5}}},  // through a corner
        {-0.5, 1.0, 1.0, -0.5, {{-0.5, 1.0, 0, 0.5}, {0, 0.5, 0.5, 0}, {0.5, 0, 1.0, -0.5}}},
        // In at the corner (1, 0), out through the top: the corner is one
        // crossing, not the whole part inside.
        {1.25, -0.5, 0.25, 1.5, {{1.25, -0.5, 1, 0}, {1, 0, 0.5, 1}, {0.5, 1, 0.25, 1.5}}},
        {0.25, 1.5, 1.25, -0.5, {{0.25, 1.5, 0.5, 1}, {0.5, 1, 1, 0}, {1, 0, 1.25, -0.5}}},
        // One end on the border: the border point is where the segment
        // leaves (or enters) on its way through the window.
        {0, 0.5, 2, 0.9, {{no}, {0, 0.5, 1, 0.7}, {1, 0.7, 2, 0.9}}},
        {2, 0.9, 0, 0.5, {{2, 0.9, 1, 0.7}, {1, 0.7, 0, 0.5}, {no}}},
        {0, 0.5, -1, 0.7, {{no}, {0, 0.5, 0, 0.5}, {0, 0.5, -1, 0.7}}},  // straight out
        // Through two corners.
        {-1, -1, 2, 2, {{-1, -1, 0, 0}, {0, 0, 1, 1}, {1, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        std::array<double, 3> xa{}, ya{}, xb{}, yb{};
        CLIPP(1, 1, c.x1, c.y1, c.x2, c.y2, xa, ya, xb, yb);
        for (int i = 0; i < 3; ++i) {
            if (c.p[i][0] == no) {
                EXPECT_LT(xa[i], kClipNoPieceLimit) << c.x1 << "," << c.y1 << " piece " << i + 1;
                continue;
            }
            EXPECT_DOUBLE_EQ(xa[i], c.p[i][0]) << c.x1 << "," << c.y1 << " piece " << i + 1;
            EXPECT_DOUBLE_EQ(ya[i], c.p[i][1]) << c.x1 << "," << c.y1 << " piece " << i + 1;
            EXPECT_DOUBLE_EQ(xb[i], c.p[i][2]) << c.x1 << "," << c.y1 << " piece " << i + 1;
            EXPECT_DOUBLE_EQ(yb[i], c.p[i][3]) << c.x1 << "," << c.y1 << " piece " << i + 1;
        }
    }
}

TEST(Clippro, BorderProjections) {
    std::array<double, 2> xa{}, ya{}, xb{}, yb{};
    // Left of the window: one piece on the left border.
    CLIPPRO(1, 1, -1, 0.2, -2, 0.7, xa, ya, xb, yb);
    EXPECT_EQ(xa[0], 0.0);
    EXPECT_EQ(ya[0], 0.2);
    EXPECT_EQ(yb[0], 0.7);
    EXPECT_LT(xa[1], kClipNoPieceLimit);
    // From the left round the corner to the bottom: left then bottom, joined.
    CLIPPRO(1, 1, -1, 0.5, 0.5, -1, xa, ya, xb, yb);
    EXPECT_EQ((std::array<double, 4>{xa[0], ya[0], xb[0], yb[0]}), (std::array<double, 4>{0, 0.5, 0, 0}));
    EXPECT_EQ((std::array<double, 4>{xa[1], ya[1], xb[1], yb[1]}), (std::array<double, 4>{0, 0, 0.5, 0}));
    // Beyond a corner: no piece.
    CLIPPRO(1, 1, -1, -1, -2, -3, xa, ya, xb, yb);
    EXPECT_LT(xa[0], kClipNoPieceLimit);
    EXPECT_LT(xa[1], kClipNoPieceLimit);
}

TEST(Clipg, OneSegment) {
    double a, b, c, d;
    int32_t code = 0;
    CLIPG(1, 1, 0.2, 0.2, 0.4, 0.9, a, b, c, d, code);
    EXPECT_EQ(code, 1);
    CLIPG(1, 1, -1, 1, 1, -1, a, b, c, d, code);  // touches the corner (0, 0) only
    EXPECT_EQ(code, 3);
    CLIPG(1, 1, 5, 5, 6, 6, a, b, c, d, code);
    EXPECT_EQ(code, 3);
    CLIPG(1, 1, -1, 0.5, 0.5, 0.5, a, b, c, d, code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ((std::array<double, 4>{a, b, c, d}), (std::array<double, 4>{0, 0.5, 0.5, 0.5}));
    float fa, fb, fc, fd;
    CLIPG4(1, 1, 0.5f, 0.5f, 0.5f, 3.0f, fa, fb, fc, fd, code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(fd, 1.0f);
}

TEST(Clipf, OutlineInsideIsClosed) {
    const std::vector<Point> square{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    Outline r = clipArea(0, 10, 0, 10, square, 20);
    EXPECT_EQ(r.header, 5.5);
    EXPECT_EQ(r.points, (std::vector<Point>{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}));
    // Already closed: taken as it is.
    std::vector<Point> closed = square;
    closed.push_back({1, 1});
    r = clipArea(0, 10, 0, 10, closed, 20);
    EXPECT_EQ(r.header, 5.5);
    EXPECT_EQ(r.points.size(), 5u);
    // Too small an output: empty, also for the closed outline.
    r = clipArea(0, 10, 0, 10, closed, 7);
    EXPECT_EQ(r.header, 0.0);
    EXPECT_EQ(r.count, 1);
    r = clipArea(0, 10, 0, 10, square, 8);
    EXPECT_EQ(r.header, 5.5);
}

TEST(Clipf, OutlineAroundTheWindowGivesTheWindow) {
    const Outline r = clipArea(0, 1, 0, 1, {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}, 20);
    EXPECT_EQ(r.points, (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    // The same in a shifted window.
    const Outline s = clipArea(10, 11, 20, 21, {{9, 19}, {12, 19}, {12, 22}, {9, 22}}, 20);
    EXPECT_EQ(s.points, (std::vector<Point>{{10, 20}, {11, 20}, {11, 21}, {10, 21}, {10, 20}}));
}

TEST(Clipf, OutlineCrossingTheWindowFollowsTheBorder) {
    // A square over the right half of the window: the part outside runs
    // along the right border, without points in the middle of straight runs.
    const Outline r = clipArea(0, 10, 0, 10, {{5, 2}, {15, 2}, {15, 8}, {5, 8}}, 40);
    EXPECT_EQ(r.points, (std::vector<Point>{{5, 2}, {10, 2}, {10, 8}, {5, 8}, {5, 2}}));
    // A triangle with one corner far outside.
    const Outline t = clipArea(0, 10, 0, 10, {{2, 2}, {8, 2}, {8, 30}}, 40);
    ASSERT_GE(t.points.size(), 4u);
    EXPECT_EQ(t.points.front(), t.points.back());
    for (const Point& p : t.points) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 10);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 10);
    }
    std::vector<double> tx, ty;
    coordinates(t.points, tx, ty);
    // The clipped triangle is the trapezoid (2,2) (8,2) (8,10) (~3.71,10).
    EXPECT_NEAR(std::abs(GEOAREA(static_cast<int32_t>(tx.size()), tx, ty)), 6 * 8 - 0.5 * 8 * (8.0 * 6 / 28),
                1e-9);
}

TEST(Clipf, OutlineOutsideOrTouchingOnly) {
    Outline r = clipArea(0, 1, 0, 1, {{5, 5}, {6, 5}, {6, 6}}, 20);
    EXPECT_EQ(r.header, 0.0);
    EXPECT_EQ(r.count, 1);
    // Touching the window from the right: a degenerate outline on the border.
    r = clipArea(0, 1, 0, 1, {{1, 0.2}, {2, 0.2}, {2, 0.8}, {1, 0.8}}, 20);
    ASSERT_NE(r.header, 0.0);
    for (const Point& p : r.points) EXPECT_EQ(p.x, 1.0);
    // A zero-area outline (all points on one line) across the window.
    r = clipArea(0, 1, 0, 1, {{-1, 0.5}, {2, 0.5}}, 20);
    for (const Point& p : r.points) EXPECT_EQ(p.y, 0.5);
    // Not enough room for the clipped outline.
    r = clipArea(0, 1, 0, 1, {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}, 5);
    EXPECT_EQ(r.header, 0.0);
    EXPECT_EQ(r.count, 1);
}

TEST(Clipf, EdgeThroughAWindowCornerKeepsThePartInside) {
    // The first edge enters the window at its corner (1, 0) and leaves it
    // at (0.5, 1); the last edge cuts off the lower left corner.
    const Outline r = clipArea(0, 1, 0, 1, {{1.25, -0.5}, {0.25, 1.5}, {-1, 1.5}}, 20);
    const std::vector<Point> expected{{1, 0}, {0.5, 1}, {0, 1}, {0, 11.0 / 18}, {0.6875, 0}, {1, 0}};
    ASSERT_EQ(r.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(r.points[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(r.points[i].y, expected[i].y, 1e-12) << i;
    }
}

TEST(Clipf, VertexOnTheBorderKeepsTheAreaInside) {
    // A triangle with a corner on the left border of the window, in both
    // orientations: the clipped outline keeps the area 13/30 inside.
    for (const std::vector<Point>& area :
         {std::vector<Point>{{0, 0.5}, {2, 0.9}, {2, -1}}, std::vector<Point>{{2, 0.9}, {0, 0.5}, {2, -1}}}) {
        const Outline r = clipArea(0, 1, 0, 1, area, 20);
        ASSERT_GE(r.points.size(), 4u);
        EXPECT_EQ(r.points.front(), r.points.back());
        std::vector<double> x, y;
        coordinates(r.points, x, y);
        EXPECT_NEAR(std::abs(GEOAREA(static_cast<int32_t>(x.size()), x, y)), 13.0 / 30, 1e-12);
    }
}

TEST(Clipg, CodesAtCornersAndBorders) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int32_t code;
        double o[4];
    };
    const Case cases[] = {
        {"inside", 1, 1, 4, 3, 1, {1, 1, 4, 3}},
        {"along the bottom border", 2, 0, 8, 0, 1, {2, 0, 8, 0}},
        {"on the left border, through both corners", 0, -5, 0, 15, 2, {0, 0, 0, 10}},
        {"through two opposite corners", -1, -1, 11, 11, 2, {0, 0, 10, 10}},
        {"touches a corner only", -1, 1, 1, -1, 3, {}},
        {"touches the top border in one point", 4, 12, 5, 10, 3, {}},
        {"parallel above", -5, 11, 15, 11, 3, {}},
        {"zero length inside", 3, 3, 3, 3, 1, {3, 3, 3, 3}},
        {"zero length on the border", 10, 4, 10, 4, 1, {10, 4, 10, 4}},
        {"zero length outside", 12, 4, 12, 4, 3, {}},
    };
    for (const Case& c : cases) {
        double o[4] = {-7, -7, -7, -7};
        int32_t code = 0;
        CLIPG(10, 10, c.x1, c.y1, c.x2, c.y2, o[0], o[1], o[2], o[3], code);
        EXPECT_EQ(code, c.code) << c.what;
        if (code != 3) {
            for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(o[i], c.o[i]) << c.what << " " << i;
        }
        // The segment clipper itself leaves an invisible segment as it was.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        LIANGBARSKY_MOD::LIANGBARSKYCLIPPER(0, 0, 10, 10, x1, y1, x2, y2, code);
        EXPECT_EQ(code, c.code) << c.what;
        if (code == 3) {
            EXPECT_TRUE(x1 == c.x1 && y1 == c.y1 && x2 == c.x2 && y2 == c.y2) << c.what;
        }
    }
}

TEST(Clipl, AgreesWithABruteForceTestOnRandomLines) {
    // Random polylines around the window: every piece point lies in the
    // window, every piece segment on the line, and every point of the line
    // well inside the window on a piece.
    std::mt19937 random(134);
    std::uniform_real_distribution<double> coordinate(-5, 15), unit(0, 1);
    std::uniform_int_distribution<int> size(2, 20);
    for (int line = 0; line < 300; ++line) {
        std::vector<Point> points;
        const int n = size(random);
        for (int i = 0; i < n; ++i) points.push_back({coordinate(random), coordinate(random)});
        const Pieces got = clipLine(0, 10, 0, 10, points, 1000);
        auto onLine = [&](Point p) {
            double d = INFINITY;
            for (int i = 0; i + 1 < n; ++i) d = std::min(d, segmentDistance(p, points[i], points[i + 1]));
            return d < 1e-9;
        };
        for (const auto& piece : got) {
            ASSERT_GE(piece.size(), 2u);
            for (size_t k = 0; k < piece.size(); ++k) {
                const Point p = piece[k];
                ASSERT_TRUE(p.x >= -1e-12 && p.x <= 10 + 1e-12 && p.y >= -1e-12 && p.y <= 10 + 1e-12);
                if (k > 0) {
                    ASSERT_TRUE(onLine({(p.x + piece[k - 1].x) / 2, (p.y + piece[k - 1].y) / 2}));
                }
            }
        }
        for (int i = 0; i + 1 < n; ++i) {
            for (int s = 0; s < 20; ++s) {
                const double t = unit(random);
                const Point p{points[i].x + t * (points[i + 1].x - points[i].x),
                              points[i].y + t * (points[i + 1].y - points[i].y)};
                if (p.x < 1e-6 || p.x > 10 - 1e-6 || p.y < 1e-6 || p.y > 10 - 1e-6) continue;
                double d = INFINITY;
                for (const auto& piece : got) {
                    for (size_t k = 1; k < piece.size(); ++k)
                        d = std::min(d, segmentDistance(p, piece[k - 1], piece[k]));
                }
                ASSERT_LT(d, 1e-9) << "line " << line << " segment " << i;
            }
        }
    }
}
