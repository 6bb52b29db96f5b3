// Map and section pages composed headless: a map of known extent on the
// screen and again on the object file, its coordinate labels at the world
// coordinates they name (on the raster, and stroke for stroke on the object
// file against the same texts written at the places worked out by hand),
// its grid lines, file line and title; the scale of an EPS export checked
// by Ghostscript's rendering against the stated scale; a section page with
// its distance and elevation labels; the refusals of a scale or an
// exaggeration that is not positive. The screen pages are saved as PNG in
// build/test/test-output/compose/.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <set>

#include "foundation/base/caterror.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/mapframe.h"
#include "toolbox/compose/mappage.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagefurniture.h"
#include "tests/support/plot_readers.h"
#include "foundation/base/routine.h"
#include "toolbox/compose/sectionframe.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;

// A label expected on the page: its text, anchor point, anchor code and
// angle.
struct Label {
    std::string text;
    double x, y;
    int32_t anchor;
    int32_t angle;
};

class MapPage : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        GRWINDOW();
        setGraphicFileName(file("heads.tlv"));
        COMPOSE::setGraphicTitle("Heads 2020");
    }
    // Opens the screen page of the map or section.
    void screenPage(double x0, double x1, double y0, double y1, float e = 1.0f) {
        DRAW.device = kDeviceScreen;
        int32_t status = -1;
        COMPOSE::GRAOPIS(x0, x1, y0, y1, e, status);
        ASSERT_EQ(status, 0);
    }
    // Opens the same page on the object file (its points world coordinates)
    // and returns the elements written.
    std::vector<LineElement> objectPage(double x0, double x1, double y0, double y1, float e = 1.0f) {
        DRAW.device = kDeviceObject;
        DRAW.page = WorldWindow{PAGE.pageX0, PAGE.pageX1, PAGE.pageY0, PAGE.pageY1};
        identityPlacement();
        int32_t status = -1;
        COMPOSE::GRAOPIS(x0, x1, y0, y1, e, status);
        EXPECT_EQ(status, 0);
        objectH_ = DRAW.charHeight;
        GRASTP();
        DRAW.device = kDeviceScreen;
        return objectElements(file("heads.tlo"));
    }
    // The strokes of texts written at their places with the current text
    // height on an object file of their own.
    std::vector<LineElement> reference(const std::vector<Label>& labels, float height) {
        setGraphicFileName(file("reference.tlv"));
        DRAW.device = kDeviceObject;
        int32_t status = -1;
        GRAOPIWS(0, status);
        EXPECT_EQ(status, 0);
        GRATXTH(height);
        for (const Label& l : labels) GRATXTP(l.x, l.y, static_cast<float>(l.angle), l.anchor, l.text, 1);
        GRASTP();
        DRAW.device = kDeviceScreen;
        setGraphicFileName(file("heads.tlv"));
        return objectElements(file("reference.tlo"));
    }
    // Every stroke of the reference texts is among the page's strokes (to
    // within the rounding of single-precision glyph offsets).
    static void expectAllDrawn(const std::vector<LineElement>& page, const std::vector<LineElement>& ref) {
        std::multimap<long long, const LineElement*> have;
        for (const auto& e : page)
            if (e.kind == 0 && !e.x.empty()) have.insert({std::llround(e.x[0]), &e});
        ASSERT_FALSE(ref.empty());
        const auto same = [](const LineElement& a, const LineElement& b) {
            if (a.x.size() != b.x.size()) return false;
            for (size_t k = 0; k < a.x.size(); ++k)
                if (std::fabs(a.x[k] - b.x[k]) > 1e-3 || std::fabs(a.y[k] - b.y[k]) > 1e-3) return false;
            return true;
        };
        int missing = 0;
        for (const auto& e : ref) {
            bool found = false;
            const long long k = std::llround(e.x[0]);
            for (long long j = k - 1; j <= k + 1 && !found; ++j) {
                const auto range = have.equal_range(j);
                for (auto it = range.first; it != range.second && !found; ++it) found = same(*it->second, e);
            }
            if (!found) ++missing;
        }
        EXPECT_EQ(missing, 0) << "of " << ref.size() << " strokes";
    }
    float objectH_ = 0.0f;
};

// A map of 2 x 1.5 km in Gauss-Krueger strip 5: on the screen the scale is
// 1:10000 (3.5 x 2000 = 7000, next standard scale), the corners are
// multiples of 250 and stay, and the kilometre frame puts a line every
// 500 m from the start kilometre 50 (easting) and 40 (northing) of the
// 100-km square.
TEST_F(MapPage, MapOfKnownExtentCarriesItsCoordinates) {
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    screenPage(x0, x1, y0, y1);
    EXPECT_EQ(PAGE.screenPageScale, 10000);
    EXPECT_EQ(DRAW.plotScale, 10000);
    EXPECT_DOUBLE_EQ(DRAW.plan.xmin, x0);
    EXPECT_DOUBLE_EQ(DRAW.plan.xmax, x1);
    EXPECT_DOUBLE_EQ(DRAW.plan.ymin, y0);
    EXPECT_DOUBLE_EQ(DRAW.plan.ymax, y1);
    EXPECT_TRUE(PAGE.screenPageOpen);
    EXPECT_TRUE(DRAW.clipping);
    // The frame unit from the window: u = 12 x max(0.75 x 2000 / W, 1500 / H).
    const double u = 12.0 * std::max(0.75 * 2000.0 / SCREENWIN.width, 1500.0 / SCREENWIN.height);
    EXPECT_NEAR(DRAW.frameMargin, 3.0 * u, 1e-3 * u);
    EXPECT_NEAR(PAGE.pageX0, x0 - 4.5 * u, 1e-2);
    EXPECT_NEAR(PAGE.pageY0, y0 - 10.5 * u, 1e-2);
    EXPECT_NEAR(DRAW.labelLetterSize, u, 1e-3 * u);

    // The grid-line store: lines every 500 m, from edge to edge.
    const auto& g = PAGE.gridLines;
    ASSERT_EQ(g.verticalCount, 5);
    ASSERT_EQ(g.horizontalCount, 4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(g.vertical[static_cast<size_t>(i)].x0, x0 + 500.0 * i);
        EXPECT_DOUBLE_EQ(g.vertical[static_cast<size_t>(i)].y0, y0);
        EXPECT_DOUBLE_EQ(g.vertical[static_cast<size_t>(i)].y1, y1);
    }
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(g.horizontal[static_cast<size_t>(i)].y0, y0 + 500.0 * i);

    // The labels worked out by hand: below and above every vertical line,
    // left and right of every horizontal one, the outer ones aligned to the
    // corners.
    const auto labelsAt = [&](double h, double w) {
        std::vector<Label> l;
        for (int i = 0; i < 5; ++i) {
            const double x = x0 + 500.0 * i;
            const std::string t = std::to_string(static_cast<long long>(x));
            const int32_t below = i == 0 ? 2 : i == 4 ? 4 : 3, above = i == 0 ? 8 : i == 4 ? 6 : 7;
            l.push_back({t, x, y0 - 0.25 * h, below, 0});
            l.push_back({t, x, y1 + 0.25 * h, above, 0});
        }
        for (int i = 0; i < 4; ++i) {
            const double y = y0 + 500.0 * i;
            const std::string t = std::to_string(static_cast<long long>(y));
            const int32_t left = i == 0 ? 8 : i == 3 ? 6 : 7, right = i == 0 ? 6 : i == 3 ? 8 : 7;
            l.push_back({t, x0 - 0.25 * w, y, left, 90});
            l.push_back({t, x1 + 0.25 * w, y, right, 270});
        }
        return l;
    };
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    ASSERT_LT(9.0 * w, 250.0) << "the labels of 500 m apart fit";
    const auto r = raster();
    for (const Label& l : labelsAt(h, w)) {
        const Box b = textBox(l.x, l.y, l.anchor, static_cast<int32_t>(l.text.size()), h, w, l.angle);
        EXPECT_GT(drawnIn(r, b), 20) << l.text << " at " << l.x << "," << l.y;
    }
    // The grid lines are drawn, the cells between them stay empty.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(drawnIn(r, Box{x0 + 500.0 * i - 1.0, x0 + 500.0 * i + 1.0, y0 + 100.0, y1 - 100.0}), 50);
    EXPECT_EQ(drawnIn(r, Box{x0 + 100.0, x0 + 400.0, y0 + 100.0, y0 + 400.0}), 0);
    savePicture("compose", "map_page.png");

    // The object file: the same page at the scale of the screen page, its
    // labels 1.75 mm high on paper (17.5 m at 1:10000); the file line with
    // the plot date and the scale, and the title above the page.
    const auto page = objectPage(x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(objectH_, DRAW.labelLetterSize);
    const float labelHeight = 17.5f;
    const double ow = 0.8571428 * 17.5;
    expectAllDrawn(page, reference(labelsAt(17.5, ow), labelHeight));
    const float base = DRAW.labelLetterSize;
    const double t = 3.0 * base;
    const std::string line = COMPOSE::fileLineFront() + " (16.12.2026) 1: 10000";
    expectAllDrawn(page, reference({{line, x0 + 0.1 * t, y1 + 0.9 * t, 2, 0}}, 0.66f * base));
    expectAllDrawn(page, reference({{"Heads 2020", x0 - t + 0.8571428 * base, y1 + 4.8 * base, 8, 0}}, base));
}

// The scale stated in the file line holds on paper: Ghostscript renders the
// EPS export of the map, and the grid lines 500 m apart stand 50 mm apart
// at 1:10000.
TEST_F(MapPage, GridOfTheEpsExportStandsAtTheStatedScale) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    screenPage(x0, x1, y0, y1);
    DRAW.device = kDeviceEps;
    DRAW.page = DRAW.plan;
    int32_t status = -1;
    COMPOSE::GRAOPIS(x0, x1, y0, y1, 1.0f, status);
    ASSERT_EQ(status, 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const std::string picture = file("heads.ppm");
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop", "-r254",
                                "-sOutputFile=" + picture, file("heads.eps")},
                               file("gs.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    // At 254 dots an inch one dot is 0.1 mm: 50 mm are 500 dots. Along a
    // row through the middle of the map the dark columns are the plan
    // window's edges and the grid lines.
    const int row = p.height / 2;
    std::vector<int> columns;
    for (int c = 0; c < p.width; ++c) {
        int r = 0, g = 0, b = 0;
        p.at(c, row, r, g, b);
        const bool dark = r < 128 && g < 128 && b < 128;
        if (dark && (columns.empty() || c - columns.back() > 3)) columns.push_back(c);
    }
    // The outer frame, then the plan window's left edge and the lines.
    std::vector<int> steps;
    for (size_t k = 1; k < columns.size(); ++k) steps.push_back(columns[k] - columns[k - 1]);
    int gridSteps = 0;
    for (int s : steps)
        if (std::abs(s - 500) <= 3) ++gridSteps;
    EXPECT_EQ(gridSteps, 4) << "columns " << ::testing::PrintToString(columns);
}

// A section 2500 m long from 50 m to 150 m with exaggeration 10: world y
// from 500 to 1500. On the screen 1:10000; the distance lines every 100 m
// (a short section), the elevations every 20 m, labelled with the
// elevation, not the world y.
TEST_F(MapPage, SectionPageCarriesDistancesAndElevations) {
    BLOCK.section = true;
    COMPOSE::setGraphicTitle("Section A-B");
    screenPage(0.0, 2500.0, 500.0, 1500.0, 10.0f);
    EXPECT_EQ(PAGE.screenPageScale, 10000);
    EXPECT_FLOAT_EQ(DRAW.verticalExaggeration, 10.0f);
    EXPECT_DOUBLE_EQ(DRAW.plan.ymin, 500.0);
    EXPECT_DOUBLE_EQ(DRAW.plan.ymax, 1500.0);
    const auto& g = PAGE.gridLines;
    ASSERT_EQ(g.verticalCount, 26);
    for (int i = 0; i < 26; ++i) EXPECT_DOUBLE_EQ(g.vertical[static_cast<size_t>(i)].x0, 100.0 * i);
    ASSERT_EQ(g.horizontalCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(g.horizontal[static_cast<size_t>(i)].y0, 500.0 + 200.0 * i);
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const auto r = raster();
    // The first distance at the lower left corner, the elevations on both
    // sides (50 at the bottom, 150 at the top, 90 halfway).
    const std::vector<Label> labels = {
        {"0", 0.0, 500.0 - 0.25 * h, 2, 0},      {"0", 0.0, 1500.0 + 0.25 * h, 8, 0},
        {"50", -0.25 * w, 500.0, 8, 90},          {"50", 2500.0 + 0.25 * w, 500.0, 6, 270},
        {"90", -0.25 * w, 900.0, 7, 90},          {"90", 2500.0 + 0.25 * w, 900.0, 7, 270},
        {"150", -0.25 * w, 1500.0, 6, 90},        {"150", 2500.0 + 0.25 * w, 1500.0, 8, 270},
    };
    for (const Label& l : labels) {
        const Box b = textBox(l.x, l.y, l.anchor, static_cast<int32_t>(l.text.size()), h, w, l.angle);
        EXPECT_GT(drawnIn(r, b), 5) << l.text << " at " << l.x << "," << l.y;
    }
    // Inner lines are dashed: along a line inside the section some pixels
    // are left out.
    int32_t px = 0, pyTop = 0, pyBottom = 0;
    pixelOf(1200.0, 600.0, px, pyBottom);
    pixelOf(1200.0, 1400.0, px, pyTop);
    int drawn = 0, blank = 0;
    for (int32_t py = pyTop; py <= pyBottom; ++py) (r.at(px, py) == colour(90) ? blank : drawn)++;
    EXPECT_GT(drawn, 10);
    EXPECT_GT(blank, 10);
    savePicture("compose", "section_page.png");

    // On the object file: the distance labels from the hand-worked list,
    // stroke for stroke, at the page's base text height.
    const auto page = objectPage(0.0, 2500.0, 500.0, 1500.0, 10.0f);
    const double oh = DRAW.labelLetterSize, ow = 0.8571428 * oh;
    expectAllDrawn(page, reference({{"0", 0.0, 500.0 - 0.25 * oh, 2, 0},
                                    {"50", -0.25 * ow, 500.0, 8, 90},
                                    {"150", 2500.0 + 0.25 * ow, 1500.0, 8, 270}},
                                   static_cast<float>(oh)));
    const std::string line = COMPOSE::fileLineFront() + " (16.12.2026) L 1: 10000, H 1:  1000";
    const double t = 3.0 * oh;
    expectAllDrawn(page, reference({{line, 0.1 * t, 1500.0 + 0.9 * t, 2, 0}}, static_cast<float>(0.66 * oh)));
}

// A scale or an exaggeration that is not positive is refused with its
// message before anything is drawn; nothing divides by zero.
TEST_F(MapPage, ZeroScaleOrExaggerationIsRefused) {
    int32_t status = 0;
    // A plot file before any screen page has no scale to reproduce.
    DRAW.device = kDeviceEps;
    COMPOSE::GRAOPIS(0.0, 100.0, 0.0, 100.0, 1.0f, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"graopis"});
    EXPECT_FALSE(std::filesystem::exists(file("heads.eps")));
    // An exaggeration of 0, on the page and on the section frame.
    CATCLS();
    DRAW.device = kDeviceScreen;
    BLOCK.section = true;
    COMPOSE::GRAOPIS(0.0, 100.0, 0.0, 100.0, 0.0f, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(PAGE.screenPageOpen);
    CATCLS();
    COMPOSE::GRAFRAMC(0.0, 100.0, 0.0, 100.0, 0.0f, 1000, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"graframc"});
    CATCLS();
    COMPOSE::GRAFRAMC(0.0, 100.0, 0.0, 100.0, 1.0f, 0, status);
    EXPECT_EQ(status, 1);
    CATCLS();
    COMPOSE::GRAFRAMS(0.0, 100.0, 0.0, 100.0, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"graframs"});
    const auto boxes = screen().boxes;
    int refusals = 0;
    for (const auto& b : boxes)
        if (b.text.find("the scale 1:0.") != std::string::npos || b.text.find("not positive") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 5);
}

// A plot-file page after a screen page reuses the screen page's scale,
// whatever extent its own arguments have; the object file's page then
// stands exactly on the arguments.
TEST_F(MapPage, PlotFilePageReusesTheScreenScale) {
    screenPage(5450000.0, 5452000.0, 5740000.0, 5741500.0);
    DRAW.device = kDeviceObject;
    DRAW.page = WorldWindow{5449000.0, 5449000.0 + 20000.0, 5739000.0, 5739000.0 + 20000.0};
    identityPlacement();
    int32_t status = -1;
    COMPOSE::GRAOPIS(5450000.0, 5460000.0, 5740000.0, 5750000.0, 1.0f, status);
    ASSERT_EQ(status, 0);
    GRASTP();
    EXPECT_EQ(DRAW.plotScale, 10000);
    EXPECT_DOUBLE_EQ(DRAW.plan.xmax, 5460000.0);
    // Lines every 500 m over 10 km: 21 a direction.
    EXPECT_EQ(PAGE.gridLines.verticalCount, 21);
    EXPECT_EQ(PAGE.gridLines.horizontalCount, 21);
}

// The plan window of a screen page: above 1:500 corners near a multiple of
// 250 or 100 stay, others go out to the kilometre (above 1:5000) or the
// hundred metres; up to 1:500 the limits go out to the round step, an odd
// number of more than ten steps to the next double step.
TEST_F(MapPage, ScreenPageRoundsItsPlanWindow) {
    struct Case {
        double x0, x1, y0, y1;
        int32_t scale;
        double rx0, rx1, ry0, ry1;
    };
    const Case cases[] = {
        // 3.5 x 2650 = 9275: 1:10000. 345 past a kilometre: cut to it; 5
        // below a multiple of 100: stays.
        {4512345.0, 4514995.0, 5700000.0, 5701000.0, 10000, 4512000.0, 4514995.0, 5700000.0, 5701000.0},
        // Below zero (local coordinates) the same way out: -1430 to -2000
        // and -1650 to -1000, where the window was cut at -1000 and went
        // up to 0.
        {-1430.0, 1220.0, -2345.0, -1650.0, 10000, -2000.0, 2000.0, -3000.0, -1000.0},
        // 1:5000 (3.5 x 1200): hundreds; 5700005 lies within 9.9 of 5700000.
        {4512345.0, 4513545.0, 5700005.0, 5700555.0, 5000, 4512300.0, 4513600.0, 5700005.0, 5700600.0},
        // 1:500: round steps of 10 (0.3 to 99.7 becomes 0 to 100).
        {0.3, 99.7, 0.2, 60.0, 500, 0.0, 100.0, 0.0, 60.0},
        // Thirteen steps of 10: the double step of 20, up to 140.
        {0.0, 130.0, 0.0, 50.0, 500, 0.0, 140.0, 0.0, 50.0},
    };
    for (const Case& c : cases) {
        PAGE.screenPageOpen = false;
        screenPage(c.x0, c.x1, c.y0, c.y1);
        EXPECT_EQ(PAGE.screenPageScale, c.scale) << c.x0;
        EXPECT_DOUBLE_EQ(DRAW.plan.xmin, c.rx0) << c.x0;
        EXPECT_DOUBLE_EQ(DRAW.plan.xmax, c.rx1) << c.x0;
        EXPECT_DOUBLE_EQ(DRAW.plan.ymin, c.ry0) << c.x0;
        EXPECT_DOUBLE_EQ(DRAW.plan.ymax, c.ry1) << c.x0;
    }
    // The viewer's request to keep the window: taken as given, once.
    PAGE.keepWindow = true;
    screenPage(4512345.0, 4514995.0, 5700000.0, 5701000.0);
    EXPECT_DOUBLE_EQ(DRAW.plan.xmin, 4512345.0);
    EXPECT_FALSE(PAGE.keepWindow);
    screenPage(4512345.0, 4514995.0, 5700000.0, 5701000.0);
    EXPECT_DOUBLE_EQ(DRAW.plan.xmin, 4512000.0);
}

// A plot file that cannot be opened: the device's message, then the page's
// with the graphic file name; the screen page state untouched.
TEST_F(MapPage, FailedDeviceOpenEndsThePage) {
    screenPage(5450000.0, 5452000.0, 5740000.0, 5741500.0);
    PLOTDEV::resetPlotDevices();
    graphicsServices().devices = {};
    DRAW.device = kDeviceHpgl;
    int32_t status = 0;
    COMPOSE::GRAOPIS(5450000.0, 5452000.0, 5740000.0, 5741500.0, 1.0f, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"graopiws", "graopis"}));
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("heads.tlv"), std::string::npos);
    EXPECT_TRUE(PAGE.screenPageOpen);
}

// The DXF export of the map page, read by GDAL: its coordinate labels are
// texts of the coordinates layer that name the coordinate of the line they
// stand at, below and above the plan window.
TEST_F(MapPage, DxfExportCarriesTheLabelsAsTexts) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    screenPage(x0, x1, y0, y1);
    DRAW.device = kDeviceDxf;
    DRAW.page = DRAW.plan;
    int32_t status = -1;
    PLOTDEV::GRDLAYER(false, {}, status);
    ASSERT_EQ(status, 0);
    COMPOSE::GRAOPIS(x0, x1, y0, y1, 1.0f, status);
    ASSERT_EQ(status, 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const std::string listing = file("heads01.ogr.txt");
    ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file("heads01.dxf")}, listing), 0) << readText(listing);
    // The texts and their insertion points.
    const std::multimap<std::string, std::pair<double, double>> texts = ogrTextPoints(readText(listing));
    const double h = 17.5;
    for (int i = 0; i < 5; ++i) {
        const double x = x0 + 500.0 * i;
        const std::string name = std::to_string(static_cast<long long>(x));
        int below = 0, above = 0;
        const auto range = texts.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) {
            // Within the label's own length of its line.
            if (std::fabs(it->second.first - x) > 8.0 * h) continue;
            if (it->second.second < y0 && it->second.second > y0 - 3.0 * h) ++below;
            if (it->second.second > y1 && it->second.second < y1 + 3.0 * h) ++above;
        }
        EXPECT_EQ(below, 1) << name;
        EXPECT_EQ(above, 1) << name;
    }
    // The northings, turned, left and right of the plan window.
    const auto range = texts.equal_range("5741000");
    int sides = 0;
    for (auto it = range.first; it != range.second; ++it)
        if (std::fabs(it->second.second - 5741000.0) < 8.0 * h &&
            (std::fabs(it->second.first - x0) < 3.0 * h || std::fabs(it->second.first - x1) < 3.0 * h))
            ++sides;
    EXPECT_EQ(sides, 2);
}

}  // namespace
