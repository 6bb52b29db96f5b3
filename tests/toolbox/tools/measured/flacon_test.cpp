// Contour polygons of the measured values: the water-surface outline of a
// cone z = r cut at a level c is a ring of radius c (its area between the
// closed forms the interpolation's error allows), an annulus gives two
// rings (the inner one inside the first, colour 0), a plane cut across
// gives an open line (left out or kept as the user answers) unless the
// outer contour is raised above the level, and the values are restored on
// every return; the devastation outline carries the outer contours with
// the connection value and the label at their mean. The files are read
// back by an independent reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/tools/measured/flacon.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// Points of a square grid, (n + 1)^2 of spacing h from (x0, y0), two
// triangles a cell; the value of each point from f.
struct Surface {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> triangles;
    int32_t count = 0;
    std::vector<int32_t> rim;  // the contour list of the square's rim
    Surface(int n, double h, double x0, double y0, const std::function<double(double, double)>& f) {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                x.push_back(x0 + i * h);
                y.push_back(y0 + j * h);
                z.push_back(static_cast<float>(f(x.back(), y.back())));
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int32_t a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, b, d, a, d, c});
                count += 2;
            }
        std::vector<int32_t> ring;
        for (int i = 0; i < n; ++i) ring.push_back(i + 1);
        for (int j = 0; j < n; ++j) ring.push_back(j * (n + 1) + n + 1);
        for (int i = n; i > 0; --i) ring.push_back(n * (n + 1) + i + 1);
        for (int j = n; j > 0; --j) ring.push_back(j * (n + 1) + 1);
        rim.push_back(static_cast<int32_t>(ring.size()));
        rim.insert(rim.end(), ring.begin(), ring.end());
        rim.push_back(0);
    }
};

double area(const LineElement& e) {
    double a = 0.0;
    for (size_t k = 0; k + 1 < e.x.size(); ++k) a += e.x[k] * e.y[k + 1] - e.x[k + 1] * e.y[k];
    const size_t m = e.x.size() - 1;
    a += e.x[m] * e.y[0] - e.x[0] * e.y[m];
    return std::fabs(a) / 2.0;
}

class ContourPolygons : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        TLV::dialogHooks().affirm = nullptr;
        openStore(64);
        out_ = projectFolder("geoout");
        fs::create_directories(out_ / "isoline");
        sx_.assign(40000, 0.0);
        sy_.assign(40000, 0.0);
    }
    int32_t cut(Surface& s, float level, std::vector<int32_t> contour = {0}, int32_t bound = 0) {
        contour_ = std::move(contour);
        ContourCut c;
        c.name = "cone";
        c.x = s.x;
        c.y = s.y;
        c.value = s.z;
        c.triangles = s.triangles;
        c.triangleCount = s.count;
        c.contour = contour_;
        c.bound = bound;
        c.level = level;
        c.tolerance = 0.05;
        c.scratchX = sx_;
        c.scratchY = sy_;
        int32_t status = -1;
        FLACON(c, status);
        return status;
    }
    LineFile blh() const { return readLineFile((out_ / "isoline" / "cone.blh").string()); }
    fs::path out_;
    std::vector<double> sx_, sy_;
    std::vector<int32_t> contour_;
};

TEST_F(ContourPolygons, TheConeGivesACircleOfTheLevel) {
    // z = r on a grid of 20 m: the cut at c = 200 lies where the linear
    // interpolant of r is c. The interpolant is at least r (r is convex) and
    // exceeds it by at most h^2 / (4 rho) on a right triangle of legs h
    // (second derivative 1/rho at distance rho >= c - h sqrt 2, circumradius
    // h / sqrt 2): the ring lies between the radii c - delta and c.
    const double h = 20.0, c = 200.0;
    Surface s(30, h, -300.0, -300.0, [](double x, double y) { return std::hypot(x, y); });
    const std::vector<float> before = s.z;
    screen().answer(true);  // save
    ASSERT_EQ(cut(s, static_cast<float>(c)), 0);
    EXPECT_EQ(s.z, before);
    const LineFile f = blh();
    ASSERT_EQ(f.elements.size(), 1u);
    const LineElement& ring = f.elements[0];
    EXPECT_EQ(ring.pen, -30);
    EXPECT_EQ(ring.colour, 6);
    EXPECT_EQ(ring.style, 0);
    EXPECT_EQ(ring.kind, 1);
    EXPECT_FLOAT_EQ(ring.value, 200.0f);
    EXPECT_EQ(FIXEDTEXT::trimRight(ring.text), "cone");
    const double delta = h * h / (4.0 * (c - h * std::numbers::sqrt2));
    for (size_t k = 0; k < ring.x.size(); ++k) {
        const double r = std::hypot(ring.x[k], ring.y[k]);
        EXPECT_LE(r, c + 1e-3) << k;
        EXPECT_GE(r, c - delta) << k;
    }
    const double a = area(ring);
    EXPECT_LE(a, std::numbers::pi * c * c);
    EXPECT_GE(a, std::numbers::pi * (c - delta) * (c - delta));
    // Closed within the tolerance.
    EXPECT_LT(std::fabs(ring.x.back() - ring.x.front()) + std::fabs(ring.y.back() - ring.y.front()), 0.05);
    EXPECT_TRUE(boxShown("cone.blh saved"));
}

TEST_F(ContourPolygons, AnAnnulusGivesTwoRingsTheInnerOneInside) {
    // z = |r - 150| cut at 50: rings of radii 100 and 200, the outer one
    // (more vertices) first.
    Surface s(30, 20.0, -300.0, -300.0, [](double x, double y) { return std::fabs(std::hypot(x, y) - 150.0); });
    screen().answer(true);
    ASSERT_EQ(cut(s, 50.0f), 0);
    const LineFile f = blh();
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_GT(area(f.elements[0]), area(f.elements[1]));
    EXPECT_NEAR(std::sqrt(area(f.elements[0]) / std::numbers::pi), 200.0, 2.0);
    EXPECT_NEAR(std::sqrt(area(f.elements[1]) / std::numbers::pi), 100.0, 2.0);
    EXPECT_EQ(f.elements[0].colour, 6);
    EXPECT_EQ(f.elements[1].colour, 0);
    EXPECT_FLOAT_EQ(f.elements[1].value, -1.0e38f);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].text), "");
}

TEST_F(ContourPolygons, ARingBesideTheFirstIsColouredAsAnArea) {
    // Two cones 200 m apart cut at 60: two rings of radius 60, the second
    // outside the first.
    Surface s(40, 10.0, -200.0, -200.0, [](double x, double y) {
        return std::min(std::hypot(x + 100.0, y), std::hypot(x - 100.0, y));
    });
    screen().answer(true);
    ASSERT_EQ(cut(s, 60.0f), 0);
    const LineFile f = blh();
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].colour, 6);
    EXPECT_EQ(f.elements[1].colour, 6);
    EXPECT_EQ(f.elements[1].kind, 1);
    for (const auto& e : f.elements) EXPECT_NEAR(std::sqrt(area(e) / std::numbers::pi), 60.0, 1.5);
}

TEST_F(ContourPolygons, AFullPolylineTableIsSaid) {
    // 35 x 35 hills on a grid of 140 cells: more than 1000 rings at the
    // level; the first 1000 are kept.
    Surface s(140, 1.0, 0.0, 0.0, [](double x, double y) {
        return std::sin(x * std::numbers::pi / 2.0) * std::sin(y * std::numbers::pi / 2.0);
    });
    ContourCut c;
    c.x = s.x;
    c.y = s.y;
    c.value = s.z;
    c.triangles = s.triangles;
    c.triangleCount = s.count;
    const std::vector<int32_t> none{0};
    c.contour = none;
    c.level = 0.5f;
    c.tolerance = 0.05;
    size_t segments = 0;
    bool full = false;
    int32_t status = -1;
    const auto lines = cutPolylines(c, segments, full, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(full);
    EXPECT_EQ(lines.size(), kContourPolylines);
    // The message says so when the cut is shown.
    screen().answer(false);  // no save
    c.scratchX = sx_;
    c.scratchY = sy_;
    c.name = "hills";
    FLACON(c, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("More than 1000 contour lines"));
}

TEST_F(ContourPolygons, APlaneCutAcrossAndTheRaisedRim) {
    struct Case {
        const char* what;
        bool rim;
        bool onlyAreas;
        size_t elements;
        int32_t kind;  // of the first element
    };
    const Case cases[] = {
        {"only areas: the open line is left out, nothing to save", false, true, 0, 0},
        {"lines too: the open line is saved as a line", false, false, 1, 0},
        {"the rim raised: the cut closes along it", true, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(out_ / "isoline" / "cone.blh");
        Surface s(10, 10.0, 0.0, 0.0, [](double x, double) { return x; });
        const std::vector<float> before = s.z;
        if (!c.rim) screen().answer(c.onlyAreas);
        screen().answer(true);  // save
        ASSERT_EQ(c.rim ? cut(s, 50.0f, s.rim, 1) : cut(s, 50.0f), 0);
        EXPECT_EQ(s.z, before);  // the rim's values back
        if (c.elements == 0) {
            EXPECT_FALSE(fs::exists(out_ / "isoline" / "cone.blh"));
            continue;
        }
        const LineFile f = blh();
        std::string asked;
        for (const auto& d : screen().dialogs) asked += d.question + " | ";
        ASSERT_EQ(f.elements.size(), c.elements) << asked;
        const LineElement& e = f.elements[0];
        EXPECT_EQ(e.kind, c.kind);
        if (c.kind == 0) {
            // The line x = 50 across the square, colour 1, width 1.
            EXPECT_EQ(e.pen, 1);
            EXPECT_EQ(e.colour, 1);
            EXPECT_EQ(e.style, 1);
            for (double x : e.x) EXPECT_NEAR(x, 50.0, 1e-9);
        } else {
            // The part x < 50 inside the rim: 50 x 100 less the strip the
            // raised rim points take off (less than a cell on each side).
            EXPECT_LE(area(e), 5000.0);
            EXPECT_GE(area(e), 40.0 * 80.0);
        }
    }
}

TEST_F(ContourPolygons, TooFewSegmentsGiveNoContour) {
    struct Case {
        const char* what;
        float level;
    };
    const Case cases[] = {{"a level below all values", -1.0f}, {"a level cutting two triangles", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        Surface s(10, 10.0, 0.0, 0.0, [](double x, double y) { return x + y < 15.0 ? 0.0 : 10.0; });
        const std::vector<float> before = s.z;
        ASSERT_EQ(cut(s, c.level, s.rim, 1), 0);
        EXPECT_TRUE(boxShown("Impossible to construct a contour for cone"));
        EXPECT_EQ(s.z, before);
        EXPECT_FALSE(fs::exists(out_ / "isoline" / "cone.blh"));
    }
}

TEST_F(ContourPolygons, TheDevastationOutlineCarriesTheConnectionValue) {
    // N.con with two polygons, written by the line file writer.
    const std::string con = (out_ / "isoline" / "pit.con").string();
    const std::vector<double> ax{0, 100, 100, 0, 0}, ay{0, 0, 100, 100, 0};
    const std::vector<double> bx{200, 300, 250, 200}, by{0, 0, 80, 0};
    int32_t pen = 1, status = 0;
    ISOBLNWT(con, 5, pen, 1e38f, 1, 1, 0, " ", ax, ay, status);
    ISOBLNWT(con, 4, pen, 1e38f, 1, 1, 0, " ", bx, by, status);
    ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
    struct Case {
        const char* what;
        bool cancel;
        float value;
    };
    const Case cases[] = {{"a value given", false, 95.5f}, {"Cancel: the lowest value", true, 90.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().answer(true);  // save
        window().menu(kMenuFile, 4);  // the viewer left
        if (c.cancel) {
            cancel();
        } else {
            type(1002, "95.5");
            ok();
        }
        FLACONMX("pit", 90.0f, 110.0f, sx_, sy_, status);
        REQUESTS.exit = false;
        ASSERT_EQ(status, 0);
        const LineFile f = readLineFile((out_ / "isoline" / "pit.bln").string());
        ASSERT_EQ(f.elements.size(), 3u);
        // The label at the mean of the 9 vertices.
        const LineElement& label = f.elements[0];
        EXPECT_EQ(label.np, 1);
        EXPECT_NEAR(label.x[0], (0 + 100 + 100 + 0 + 0 + 200 + 300 + 250 + 200) / 9.0, 1e-4);  // as the file holds it
        EXPECT_NEAR(label.y[0], (0 + 0 + 100 + 100 + 0 + 0 + 0 + 80 + 0) / 9.0, 1e-4);  // as the file holds it
        EXPECT_EQ(label.kind, 2);
        EXPECT_EQ(label.style, -1);
        EXPECT_EQ(FIXEDTEXT::trimRight(label.text), "pit");
        for (size_t k = 1; k < 3; ++k) {
            EXPECT_FLOAT_EQ(f.elements[k].value, c.value);
            EXPECT_EQ(f.elements[k].pen, 1);
            EXPECT_EQ(f.elements[k].colour, 1);
            EXPECT_EQ(f.elements[k].kind, 0);
        }
        EXPECT_EQ(f.elements[1].x, ax);
        EXPECT_EQ(f.elements[2].y, by);
        // The proposal: lowest + a tenth of the range.
        ASSERT_FALSE(window().shownDialogs.empty());
        EXPECT_FLOAT_EQ(std::stof(window().shownDialogs.back().text(1002)), 92.0f);
    }
    // Without N.con: message 20 with its path.
    TLV::CATCLS();
    FLACONMX("none", 0.0f, 1.0f, sx_, sy_, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_EQ(traceback(), std::vector<std::string>{"flaconmx"});
}

}  // namespace
