// The redraw of a vertical section: a block with an exaggeration of 10
// drawn on the headless screen (the stretched heights at their pixels,
// invisible lines left out, a value label boxed), on the object file (the
// coordinates of the block unchanged), into an EPS plot rendered by
// Ghostscript (two lines 60 m of true height apart stand 60 mm apart at
// 1:10000 with exaggeration 10) and into a DXF read by GDAL
// (the value labels "+12.0" and "-3.5", the number of an area's ESC text;
// a section drawn at its true heights thinned at the window's exaggeration).
// A set menu event flag, a failing page and an empty block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/display/display_state.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/plotdev/plot_layers.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoshuc.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/utilit90.h"
#include "tests/support/dgn_seed.h"
#include "tests/support/line_pieces.h"
#include "tests/support/plot_readers.h"
#include "tests/support/value_labels.h"

namespace {

using namespace TLV;

struct Element {
    int32_t pen, colour, type, kind;
    float value;
    std::string text;
    std::vector<double> x, y;
};

constexpr int32_t kCapacity = 4000;

class SectionRedraw : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        GRWINDOW();
        setGraphicFileName(file("cut.tlv"));
        COMPOSE::setGraphicTitle("Section A-B");
        BLOCK.section = true;
        DISPLAY::resetSectionRedraw();
        xs_.assign(kCapacity, 0.0);
        ys_.assign(kCapacity, 0.0);
        labelX_.assign(1000, 0.0);
        labelY_.assign(1000, 0.0);
        x_.assign(1000, 0.0);
        y_.assign(1000, 0.0);
    }
    // A block of the section 0..2500 m, heights 50..150 m stretched by 10
    // (each height given at that stretch, times factor / 10 for another),
    // beginning with its frame element.
    void build(const std::vector<Element>& elements, double factor = 10.0) {
        int32_t position = 0, status = 0;
        std::vector<Element> all{{1, 1, 0, 0, -1.0e38f, "", {0, 2500, 2500, 0, 0}, {500, 500, 1500, 1500, 500}}};
        all.insert(all.end(), elements.begin(), elements.end());
        for (Element& e : all) {
            for (double& y : e.y) y *= factor / 10.0;
            ISOBLKWT(xs_, ys_, position,
                     {static_cast<int32_t>(e.x.size()), e.pen, e.value, e.colour, e.type, e.kind, e.text},
                     e.x, e.y, kCapacity, status);
            ASSERT_EQ(status, 0);
        }
    }
    int32_t redraw(int32_t device, float exaggeration = 10.0f) {
        DRAW.device = device;
        DISPLAY::Window view{0.0, 2500.0, 50.0 * exaggeration, 150.0 * exaggeration};
        int32_t status = -1;
        const std::string name = file("cut.tlv");
        DISPLAY::ISOSHUC(DISPLAY::GraphicArrays{name, xs_, ys_, kCapacity, labelX_, labelY_, 1000, x_, y_, 1000, {}, {},
                                                0},
                         view, exaggeration, status);
        return status;
    }
    // The block drawn on the screen, then exported to the layered DXF
    // files cut*.dxf beside cut.tlv (or, for kDeviceDgn, to the design
    // file cut.dgn on a seed of one unit of resolution per metre).
    void exportLayered(int32_t device = kDeviceDxf) {
        ASSERT_EQ(redraw(kDeviceScreen), 0);
        DRAW.device = device;
        DRAW.page = DRAW.plan;
        int32_t status = -1;
        auto position = std::make_shared<int32_t>(0);
        PLOTDEV::BlockWalk walk = [this, position](PLOTDEV::BlockElement& e, int32_t& walkStatus) {
            TLV::BlockElement element{.text = std::string(32, ' ')};
            ISOBLKRD(xs_, ys_, *position, element, x_, y_, 1000, walkStatus);
            if (walkStatus > 0 || element.np < 1) return false;
            e.layer = BLOCK.layer;
            e.text = element.text;
            return true;
        };
        if (device == kDeviceDgn) {
            const std::string folder = std::filesystem::path(file("cut.tlv")).parent_path().string();
            std::ofstream(file("filname")) << "geoout   " << folder << "\n";
            resetFilename();
            writeMetreSeed(file("seed_v7.dgn"));
            PLOTDEV::DGNSET.outputName = file("cut.dgn");
            PLOTDEV::GRNLAYER(false, walk, status);
        } else {
            PLOTDEV::GRDLAYER(false, walk, status);
        }
        ASSERT_EQ(status, 0);
        ASSERT_EQ(redraw(device), 0);
        if (device == kDeviceDgn) {
            EXPECT_EQ(PLOTDEV::DGNDEV.status, 0);
        }
        GRASTP();
        DRAW.device = kDeviceScreen;
    }
    // The block drawn to the DXF file cut01.dxf (one file, no layers), its
    // texts and their insertion points as GDAL (ogrinfo -al) lists them.
    std::multimap<std::string, std::pair<double, double>> dxfTexts(float exaggeration = 10.0f) {
        DRAW.device = kDeviceDxf;
        DRAW.page = DRAW.plan;
        int32_t status = -1;
        PLOTDEV::GRDLAYER(false, {}, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(redraw(kDeviceDxf, exaggeration), 0);
        GRASTP();
        DRAW.device = kDeviceScreen;
        const std::string listing = file("cut.ogr.txt");
        EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file("cut01.dxf")}, listing), 0) << readText(listing);
        return ogrTextPoints(readText(listing));
    }
    // GDAL's listing (ogrinfo -al) of every file cut*.dxf the export wrote.
    std::vector<std::string> dxfListings() {
        std::vector<std::string> listings;
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(file("cut.tlv")).parent_path())) {
            const std::string name = f.path().filename().string();
            if (name.rfind("cut", 0) != 0 || f.path().extension() != ".dxf") continue;
            const std::string listing = f.path().string() + ".txt";
            EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", f.path().string()}, listing), 0) << readText(listing);
            listings.push_back(readText(listing));
        }
        return listings;
    }
    // Pixels of the colour within the box of world coordinates.
    int64_t count(const PLATFORM::Raster& r, int32_t number, double x0, double x1, double y0, double y1) {
        int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        pixelOf(x0, y1, c0, r0);
        pixelOf(x1, y0, c1, r1);
        int64_t n = 0;
        for (int32_t py = r0; py <= r1; ++py)
            for (int32_t px = c0; px <= c1; ++px)
                if (r.at(px, py) == colour(number)) ++n;
        return n;
    }
    std::vector<double> xs_, ys_, labelX_, labelY_, x_, y_;
};

// On the screen the block's coordinates are drawn as they stand: a line of
// colour 3 at the stretched height 1000 (100 m) lies on the pixel row of
// world y 1000; an invisible line (colour 0, type 0) leaves no pixel; a
// line of colour 0 and type 2 is drawn dashed in colour 1; the page
// labels the heights, so that the exaggeration reached the page.
TEST_F(SectionRedraw, ScreenShowsTheStretchedHeights) {
    build({{2, 3, 1, 0, -1.0e38f, "", {500, 2000}, {1000, 1000}},
           {1, 0, 0, 0, -1.0e38f, "", {1010, 1090}, {650, 650}},
           {1, 0, 2, 0, -1.0e38f, "", {1210, 1290}, {650, 650}},
           {1, 4, 10, 0, -1.0e38f, "", {1410, 1490}, {650, 650}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    EXPECT_FLOAT_EQ(DRAW.verticalExaggeration, 10.0f);
    const auto r = raster();
    EXPECT_GT(count(r, 3, 600.0, 1900.0, 990.0, 1010.0), 100);
    EXPECT_EQ(count(r, 3, 600.0, 1900.0, 1020.0, 1490.0), 0);
    // Between the grid lines at 1000 and 1100 nothing else stands.
    int32_t px0 = 0, py = 0, px1 = 0;
    pixelOf(1015.0, 650.0, px0, py);
    pixelOf(1085.0, 650.0, px1, py);
    int64_t drawn = 0;
    for (int32_t px = px0; px <= px1; ++px)
        for (int32_t dy = -2; dy <= 2; ++dy)
            if (r.at(px, py + dy) != colour(90)) ++drawn;
    EXPECT_EQ(drawn, 0);
    // The line of colour 0 and type 2 is drawn in colour 1.
    pixelOf(1215.0, 650.0, px0, py);
    pixelOf(1285.0, 650.0, px1, py);
    int64_t on = 0, off = 0;
    for (int32_t px = px0; px <= px1; ++px) (r.at(px, py) == colour(1) ? on : off)++;
    EXPECT_GT(on, 3);
    // Line type 10 draws nothing.
    EXPECT_EQ(count(r, 4, 1400.0, 1500.0, 640.0, 660.0), 0);
    // The frame of the plan window in colour 1.
    EXPECT_GT(count(r, 1, 1000.0, 1500.0, 495.0, 505.0), 50);
    EXPECT_EQ(DISPLAY::SECTIONREDRAW.frameMode, 0);
    savePicture("display", "section_redraw.png");
}

// An arrow (line type 9) that carries a value keeps its shaft and head on
// the screen beside its value text: the arrow from (320, 1230) to
// (920, 1230) in colour 2 leaves colour 2 a tenth of the way along, at
// (380, 1230), and on the head's barb half-way between its base and the
// tip, (920 - a, 1230 + a / 2) with a = min(sqrt(w^2 + h^2) / 2, 0.15 L);
// none past the tip or above the shaft.
TEST_F(SectionRedraw, AnArrowWithItsValueKeepsShaftAndHead) {
    build({{1, 2, 9, 0, 0.0523f, "", {320, 920}, {1230, 1230}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const auto r = raster();
    EXPECT_GT(count(r, 2, 377.0, 383.0, 1225.0, 1235.0), 0) << "the shaft";
    const double w = DRAW.charWidth, h = DRAW.charHeight;
    const double a = std::min(std::sqrt(w * w + h * h) / 2.0, 0.15 * 600.0);
    EXPECT_GT(count(r, 2, 917.0 - a, 923.0 - a, 1225.0 + 0.5 * a, 1235.0 + 0.5 * a), 0) << "the head";
    EXPECT_EQ(count(r, 2, 960.0, 1200.0, 1200.0, 1260.0), 0) << "past the tip";
    EXPECT_EQ(count(r, 2, 320.0, 920.0, 1330.0, 1450.0), 0) << "above the shaft";
}

// The object file holds the block's coordinates unchanged: the line at
// the stretched height 1000 and the area between 700 and 900.
TEST_F(SectionRedraw, ObjectFileKeepsTheBlockCoordinates) {
    build({{2, 3, 1, 0, -1.0e38f, "", {500, 2000}, {1000, 1000}},
           {1, 5, 0, 1, -1.0e38f, "", {100, 400, 400, 100, 100}, {700, 700, 900, 900, 700}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    DRAW.page = WorldWindow{COMPOSE::PAGE.pageX0, COMPOSE::PAGE.pageX1, COMPOSE::PAGE.pageY0, COMPOSE::PAGE.pageY1};
    identityPlacement();
    ASSERT_EQ(redraw(kDeviceObject), 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const auto elements = objectElements(file("cut.tlo"));
    bool line = false, area = false;
    for (const auto& e : elements) {
        if (e.colour == 3 && e.kind == 0 && e.x.size() == 2 && std::fabs(e.y[0] - 1000.0) < 1e-6 &&
            std::fabs(e.y[1] - 1000.0) < 1e-6 && std::fabs(e.x[0] - 500.0) < 1e-6 && std::fabs(e.x[1] - 2000.0) < 1e-6)
            line = true;
        if (e.colour == 5 && e.kind == 1) {
            double lo = 1e9, hi = -1e9;
            for (double v : e.y) lo = std::min(lo, v), hi = std::max(hi, v);
            if (std::fabs(lo - 700.0) < 1e-6 && std::fabs(hi - 900.0) < 1e-6) area = true;
        }
    }
    EXPECT_TRUE(line);
    EXPECT_TRUE(area);
}

// The note of a head line above the window, two texts of the group h, is
// placed by the redraw at the window's upper left; a text the user put
// into that group stays at its points, in front of the note, after it,
// and one that begins as the note's second line does but does not follow
// its first.
TEST_F(SectionRedraw, TheUsersOwnTextsOfTheHeadLinesStayWhereTheyWerePut) {
    const float fitted = 1.0e38f;
    struct Own {
        const char* text;
        double x0, x1, y;
    };
    const Own own[] = {{"my own note", 1500.0, 2300.0, 1300.0},
                       {"heads up to the well", 1400.0, 2400.0, 700.0},
                       {"after the note", 1200.0, 2200.0, 600.0}};
    build({{0, 0, 0, -1, -1.0e38f, "h", {}, {}},
           {-1, 2, 1, 3, fitted, own[0].text, {own[0].x0, own[0].x1}, {own[0].y, own[0].y}},
           {-1, 2, 1, 3, fitted, own[1].text, {own[1].x0, own[1].x1}, {own[1].y, own[1].y}},
           {-1, 1, 1, 3, fitted, "Head line above the window:", {1000, 1800}, {900, 900}},
           {-1, 1, 1, 3, fitted, "heads up to 99.38 m", {1000, 1600}, {800, 800}},
           {-1, 2, 1, 3, fitted, own[2].text, {own[2].x0, own[2].x1}, {own[2].y, own[2].y}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const auto r = raster();
    // Each of the user's texts (colour 2) is drawn between its points.
    for (const Own& o : own)
        EXPECT_GT(count(r, 2, o.x0, o.x1, o.y - 40.0, o.y + 40.0), 20) << o.text;
    // The note (colour 1) stands in the window's upper left (its letters
    // between the grid lines at 100 and 200 m), none of the user's texts
    // (colour 2) there.
    EXPECT_GT(count(r, 1, 110.0, 190.0, 1400.0, 1495.0), 5);
    EXPECT_EQ(count(r, 2, 5.0, 1200.0, 1250.0, 1495.0), 0);
    savePicture("display", "section_note_and_own_texts.png");
}

// Ghostscript renders the EPS plot of the section: two lines of colour 3
// at true heights 80 m and 140 m (world y 800 and 1400) stand 600 world
// units apart, which at the page's 1:10000 are 60 mm: 600 dots at 254 dpi.
// Without the exaggeration they would stand 6 mm apart.
TEST_F(SectionRedraw, EpsPlotShowsTheExaggeration) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    build({{1, 3, 1, 0, -1.0e38f, "", {300, 2200}, {800, 800}},
           {1, 3, 1, 0, -1.0e38f, "", {300, 2200}, {1400, 1400}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    ASSERT_EQ(COMPOSE::PAGE.screenPageScale, 10000);
    DRAW.page = DRAW.plan;
    ASSERT_EQ(redraw(kDeviceEps), 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const std::string picture = file("cut.ppm");
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop", "-r254",
                                "-sOutputFile=" + picture, file("cut.eps")},
                               file("gs.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    // Rows with a long run of coloured (not grey) pixels.
    std::vector<int> rows;
    for (int row = 0; row < p.height; ++row) {
        int coloured = 0;
        for (int c = 0; c < p.width; ++c) {
            int r = 0, g = 0, b = 0;
            p.at(c, row, r, g, b);
            if (std::abs(r - g) > 40 || std::abs(g - b) > 40 || std::abs(r - b) > 40) ++coloured;
        }
        if (coloured > 500 && (rows.empty() || row - rows.back() > 3)) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);
    EXPECT_NEAR(rows[1] - rows[0], 600, 4);
}

// On DXF, read back by GDAL: value labels of single points (symbol -1)
// show "+12.0" for 12 and "-3.5" for -3.5 below their names; a second
// value label closer than 3 character widths and 2 heights is dropped.
TEST_F(SectionRedraw, DxfCarriesTheValueLabels) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL (ogrinfo) is not installed";
    build({{1, 2, -1, 2, 12.0f, "P1", {600}, {800}},
           {1, 2, -1, 2, -3.5f, "P2", {1800}, {1200}},
           {1, 2, -1, 2, 7.0f, "P3", {1801}, {1201}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const std::multimap<std::string, std::pair<double, double>> texts = dxfTexts();
    // The texts stand centred over the point (the insertion point lies
    // within the text's own length to the left), the name above it and
    // the value below.
    const double h = DRAW.charHeight;
    const auto at = [&](const std::string& s, double x, double y, bool above) {
        const auto range = texts.equal_range(s);
        for (auto it = range.first; it != range.second; ++it) {
            const double dx = x - it->second.first, dy = it->second.second - y;
            if (dx >= 0.0 && dx < static_cast<double>(s.size()) * h && (above ? dy > 0.0 : dy < 0.0) &&
                std::fabs(dy) < 2.0 * h)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(at("P1", 600.0, 800.0, true));
    EXPECT_TRUE(at("+12.0", 600.0, 800.0, false));
    EXPECT_TRUE(at("P2", 1800.0, 1200.0, true));
    EXPECT_TRUE(at("-3.5", 1800.0, 1200.0, false));
    EXPECT_EQ(texts.count("P3"), 0u);
    EXPECT_EQ(texts.count("+7.0"), 0u);
}

// The EPS of a section keeps the value labels the window keeps, though its
// letters stand 1.4 times the height asked of it: a label 3 window letters
// plus 1 m beside its pair or 2 letters plus 1 m above it is kept, 1 m less
// is dropped, as in the window. The EPS's texts read back by Ghostscript,
// the DXF's by GDAL: the same labels in both.
TEST_F(SectionRedraw, TheEpsKeepsTheValueLabelsTheWindowKeepsAtTheLimit) {
    if (!onPath("gs") || !onPath("ogrinfo")) GTEST_FAIL() << "Ghostscript (gs) and GDAL (ogrinfo) are needed";
    build({});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const double w = DRAW.fitLetterWidth, h = DRAW.fitLetterHeight;
    // By hand: 12 pixels of 0.75 x 2500 / 1024 = 1.83105 m each (the
    // width rules the window of 1024 x 768), 6/7 of that wide.
    EXPECT_NEAR(h, 12.0 * 0.75 * 2500.0 / 1024.0, 1e-4);
    EXPECT_NEAR(w, 6.0 / 7.0 * 21.97265625, 1e-4);
    resetGraphicBlock();
    build({{1, 2, -1, 2, 12.0f, "H1", {600}, {700}},
           {1, 2, -1, 2, -3.5f, "H2", {600 + 3.0 * w + 1.0}, {700}},
           {1, 2, -1, 2, 5.0f, "V1", {1600}, {700}},
           {1, 2, -1, 2, -0.5f, "V2", {1600}, {700 + 2.0 * h + 1.0}},
           {1, 2, -1, 2, 7.0f, "N1", {600}, {1200}},
           {1, 2, -1, 2, 8.0f, "N2", {600 + 3.0 * w - 1.0}, {1200}},
           {1, 2, -1, 2, 9.0f, "M1", {1600}, {1100}},
           {1, 2, -1, 2, 6.0f, "M2", {1600}, {1100 + 2.0 * h - 1.0}}});
    const std::multiset<std::string>& kept = valuelabels::kKept;
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    valuelabels::expectNearAtTheLetters(w, h);
    DRAW.page = DRAW.plan;
    ASSERT_EQ(redraw(kDeviceEps), 0);
    EXPECT_NEAR(DRAW.charHeight, 1.4f * DRAW.askedTextHeight, 1e-3 * DRAW.charHeight);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const auto label = [](const std::string& s) {
        const bool name = s.size() == 2 && std::isupper(static_cast<unsigned char>(s[0]));
        return name || (!s.empty() && (s[0] == '+' || s[0] == '-'));
    };
    std::vector<std::string> missing;
    const std::multiset<std::string> eps = epsTextsRead(file("cut.eps"), file("cut.txt"), label, missing);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_EQ(eps, kept);

    std::multiset<std::string> dxf;
    for (const auto& [text, at] : dxfTexts())
        if (label(text)) dxf.insert(text);
    EXPECT_EQ(dxf, kept);
}

// A text of the section fitted to its line (size value 1e38) is asked of
// the EPS at the height the window asks, by the window's letter shape (6/7
// as wide as high). By hand: the window's letters 21.97 m high and 18.83 m
// wide; "Fitted" (6 letters) on a line of 3 letters, 56.50 m, at 56.50 /
// (7/6 x 6) = 8.07 m, its EPS font 1.4 times that, 11.30 m; "Wide" on 2000
// m stays at the standard 21.97 m (font 30.76 m). Before, the EPS's own
// letters (0.6 as wide as high) gave 56.50 x 0.6 / 6 = 5.65 m, 0.7 times
// the window's.
TEST_F(SectionRedraw, TheEpsAsksAFittedTextAtTheWindowsHeight) {
    build({});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const double w = DRAW.fitLetterWidth, h = DRAW.fitLetterHeight;
    EXPECT_NEAR(h, 21.97, 1e-2);
    EXPECT_NEAR(w, 18.83, 1e-2);
    resetGraphicBlock();
    build({{0, 1, 0, 3, 1.0e38f, "Fitted", {600, 600 + 3.0 * w}, {800, 800}},
           {0, 1, 0, 3, 1.0e38f, "Wide", {300, 2300}, {1200, 1200}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    DRAW.page = DRAW.plan;
    ASSERT_EQ(redraw(kDeviceEps), 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
    const auto fontBefore = [&](const std::string& text) { return epsFontBefore(file("cut.eps"), text); };
    EXPECT_NEAR(fontBefore("Fitted"), 1.4 * 3.0 * w / (7.0 / 6.0 * 6.0), 0.01);
    EXPECT_NEAR(fontBefore("Fitted"), 11.30, 0.01);
    EXPECT_NEAR(fontBefore("Wide"), 1.4 * h, 0.01);
}

// A section exported at its true heights (exaggeration 1, as the shapefile
// export proposes) keeps the value labels the window keeps at 10: the pair
// 2 window letters plus 1 m of stretched height apart (0.1 m of true
// height more than 2 letters / 10) stays, the pair 1 m less is thinned, as
// in the window. Read back by GDAL from the DXF drawn at exaggeration 1.
TEST_F(SectionRedraw, ValueLabelsAtTrueHeightsAreThinnedAtTheWindowsExaggeration) {
    if (!onPath("ogrinfo")) GTEST_FAIL() << "GDAL (ogrinfo) is needed";
    build({});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const double h = DRAW.fitLetterHeight;
    EXPECT_NEAR(h, 12.0 * 0.75 * 2500.0 / 1024.0, 1e-4);
    const std::vector<Element> labels{{1, 2, -1, 2, 5.0f, "V1", {600}, {1000}},
                                      {1, 2, -1, 2, -0.5f, "V2", {600}, {1000 + 2.0 * h + 1.0}},
                                      {1, 2, -1, 2, 9.0f, "M1", {1600}, {1000}},
                                      {1, 2, -1, 2, 6.0f, "M2", {1600}, {1000 + 2.0 * h - 1.0}}};
    const std::multiset<std::string> kept = {"V1", "+5.0", "V2", "-0.5", "M1", "+9.0"};
    resetGraphicBlock();
    BLOCK.section = true;
    build(labels);
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const auto label = [](const std::string& s) {
        return (s.size() == 2 && std::isupper(static_cast<unsigned char>(s[0]))) ||
               (!s.empty() && (s[0] == '+' || s[0] == '-'));
    };
    // The block rebuilt at the true heights, drawn at exaggeration 1.
    resetGraphicBlock();
    BLOCK.section = true;
    build(labels, 1.0);
    std::multiset<std::string> dxf;
    std::map<std::string, double> height;
    for (const auto& [text, at] : dxfTexts(1.0f))
        if (label(text)) dxf.insert(text), height[text] = at.second;
    EXPECT_EQ(dxf, kept);
    // V2's name stands (2 h + 1) / 10 = 4.49 m of true height above V1's.
    EXPECT_NEAR(height["V2"] - height["V1"], (2.0 * h + 1.0) / 10.0, 1e-2);
}

// A value label whose point lies half a letter w inside the frame has its
// box (half as wide as its longest text "+12.0" and a letter, 3 w) reach
// 2.5 w over the frame's edge: the DXF moves it inside whole by its own
// letters, name and value centred at 3 w, as the window moves it by its
// own; the name "P1" then starts at 3 w - trunc(2 w) / 2 + 0.05 w (the
// device's text start), the value right of the frame. One on the frame
// itself is not drawn, in the window as in the DXF.
TEST_F(SectionRedraw, TheDxfMovesAValueLabelOverTheFrameInside) {
    if (!onPath("ogrinfo")) GTEST_FAIL() << "GDAL (ogrinfo) is needed";
    build({{1, 2, -1, 2, 12.0f, "P1", {1200}, {1000}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    ASSERT_EQ(dxfTexts().count("P1"), 1u);
    const double w = DRAW.charWidth;  // the DXF's letter
    ASSERT_GT(w, 0.0);
    resetGraphicBlock();
    BLOCK.section = true;
    build({{1, 2, -1, 2, 12.0f, "P1", {0.5 * w}, {1000}}, {1, 2, -1, 2, 7.0f, "P2", {0.0}, {700}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    const std::multimap<std::string, std::pair<double, double>> texts = dxfTexts();
    ASSERT_EQ(texts.count("P1"), 1u);
    EXPECT_NEAR(texts.find("P1")->second.first, 3.0 * w - 0.5 * std::trunc(2.0 * w) + 0.05 * w, 1e-2);
    ASSERT_EQ(texts.count("+12.0"), 1u);
    EXPECT_NEAR(texts.find("+12.0")->second.first, 3.0 * w - 0.5 * std::trunc(5.0 * w) + 0.05 * w, 1e-2);
    EXPECT_GE(texts.find("+12.0")->second.first, 0.0);
    EXPECT_EQ(texts.count("P2"), 0u);
    EXPECT_EQ(texts.count("+7.0"), 0u);
}

// The layered DXF export puts each element of a section on its own layer,
// as the block names it: the layer's fill and its kf label on "MGWL", the
// head line and an arrow on "h", a well's labelled point and its label on
// "wells"; the frame on the coordinates' layer. Read back by GDAL, every
// file of the export, entity by entity.
TEST_F(SectionRedraw, EachElementOfTheDxfOnItsLayer) {
    ASSERT_TRUE(onPath("ogrinfo"));
    const float none = -1.0e38f;
    build({{0, 0, 0, -1, none, "MGWL", {}, {}},
           {1, 5, 1, 1, none, "", {400, 1400, 1400, 400, 400}, {600, 600, 900, 900, 600}},
           {1, 1, 0, 3, 1.0f, "5-4", {600, 1200}, {750, 750}},
           {0, 0, 0, -1, none, "h", {}, {}},
           {2, 4, 1, 0, none, "", {100, 1200, 2400}, {1100, 1050, 1000}},
           {1, 2, 9, 0, none, "", {800, 1100}, {1300, 1300}},
           {0, 0, 0, -1, none, "wells", {}, {}},
           {1, 2, 3, 2, none, "B1", {2000}, {700}}});
    exportLayered();
    // Every entity of every layer file: its layer, its geometry's kind and
    // its text.
    struct Entity {
        std::string layer, geometry, text;
    };
    std::vector<Entity> entities;
    for (const std::string& listing : dxfListings()) {
        std::istringstream in(listing);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("OGRFeature(", 0) == 0) entities.emplace_back();
            if (entities.empty()) continue;
            if (const size_t t = line.find("Layer (String) = "); t != std::string::npos) entities.back().layer = line.substr(t + 17);
            if (const size_t t = line.find("Text (String) = "); t != std::string::npos) entities.back().text = line.substr(t + 16);
            for (const char* g : {"POINT", "LINESTRING", "POLYGON", "MULTILINESTRING"})
                if (line.rfind(std::string("  ") + g + " ", 0) == 0 && entities.back().geometry.empty()) entities.back().geometry = g;
        }
    }
    const auto on = [&](const std::string& layer, const std::string& geometry, const std::string& text = "") {
        return std::count_if(entities.begin(), entities.end(), [&](const Entity& e) {
            // (a layer's entities of each colour on a layer of their own:
            // "h_1", "h_4")
            return (e.layer == layer || e.layer.rfind(layer + "_", 0) == 0) && e.geometry.rfind(geometry, 0) == 0 && (text.empty() || e.text == text);
        });
    };
    EXPECT_GE(on("MGWL", "POLYGON") + on("MGWL", "LINESTRING"), 1) << "the layer's fill";
    EXPECT_EQ(on("MGWL", "POINT", "5-4"), 1) << "its kf label";
    EXPECT_GE(on("h", "LINESTRING"), 2) << "the head line and the arrow";
    EXPECT_GE(on("wells", ""), 1) << "the well";
    EXPECT_EQ(on("coordinates", "POINT", "5-4"), 0);
    EXPECT_EQ(on("coordinates", "POINT", "B1"), 0);
    EXPECT_GE(on("coordinates", "LINESTRING"), 1) << "the frame";
    for (const Entity& e : entities)
        EXPECT_TRUE(e.layer.rfind("MGWL", 0) == 0 || e.layer.rfind("h", 0) == 0 || e.layer.rfind("wells", 0) == 0 ||
                    e.layer.rfind("coordinates", 0) == 0)
            << e.layer << " " << e.geometry << " " << e.text;
}

// A set menu event flag ends the walk with status 0: neither the elements
// after it nor the frame are drawn.
TEST_F(SectionRedraw, MenuEventEndsTheWalkWithoutFrame) {
    build({{2, 3, 1, 0, -1.0e38f, "", {500, 2000}, {1000, 1000}}});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    DRAW.page = WorldWindow{COMPOSE::PAGE.pageX0, COMPOSE::PAGE.pageX1, COMPOSE::PAGE.pageY0, COMPOSE::PAGE.pageY1};
    identityPlacement();
    REQUESTS.menuEvent = true;
    const int32_t status = redraw(kDeviceObject);
    GRASTP();
    DRAW.device = kDeviceScreen;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(REQUESTS.menuEvent.load());
    REQUESTS.menuEvent = false;
    for (const auto& e : objectElements(file("cut.tlo"))) EXPECT_NE(e.colour, 3);
}

// An empty block (its frame alone) gives the page and the frame; an
// exaggeration of 0 is refused by the page with the redraw on the
// traceback.
TEST_F(SectionRedraw, EmptyBlockAndRefusedPage) {
    build({});
    ASSERT_EQ(redraw(kDeviceScreen), 0);
    EXPECT_GT(count(raster(), 1, 1000.0, 1500.0, 495.0, 505.0), 50);
    CATCLS();
    EXPECT_EQ(redraw(kDeviceScreen, 0.0f), 1);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"graopis", "isoshuc"}));
}

// The section's frame and grid lines in the DXF and in the DGN file, read
// by GDAL: along each side of the plan window (x 0 to 2500, the stretched
// heights 500 to 1500) and each grid line inside it, the pieces of the
// coordinates' layer (of every element of the DGN file, whose line lies
// elsewhere) cover the line once from end to end: the page's frame, the
// coordinate frame and the redraw over the section do not write one over
// another.
TEST_F(SectionRedraw, EachFrameAndGridLineOfTheDxfAndDgnIsOneEntity) {
    ASSERT_TRUE(onPath("ogrinfo"));
    build({{2, 3, 1, 0, -1.0e38f, "", {500, 2000}, {1000, 1000}}});
    for (const int32_t device : {kDeviceDxf, kDeviceDgn}) {
        SCOPED_TRACE(device == kDeviceDxf ? "DXF" : "DGN");
        exportLayered(device);
        std::vector<std::string> listings;
        if (device == kDeviceDxf) {
            listings = dxfListings();
        } else {
            EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file("cut.dgn")}, file("cut.dgn.txt")), 0)
                << readText(file("cut.dgn.txt"));
            listings.push_back(readText(file("cut.dgn.txt")));
        }
        std::vector<LINEPIECES::Piece> pieces;
        for (const std::string& listing : listings)
            for (const auto& p : LINEPIECES::inWindow(
                     LINEPIECES::axisPieces(listing, device == kDeviceDxf ? "coordinates" : ""), 0.0, 2500.0, 500.0,
                     1500.0, 1e-6))
                pieces.push_back(p);
        for (const std::string& twice : LINEPIECES::overlaps(pieces, 1e-6)) ADD_FAILURE() << "drawn twice: " << twice;
        // The sides, the vertical grid every 100 m, the horizontal grid
        // every 20 m of true height (200 stretched) inside the window.
        std::vector<std::pair<bool, double>> whole{{true, 0.0}, {true, 2500.0}, {false, 500.0}, {false, 1500.0}};
        for (int x = 100; x < 2500; x += 100) whole.emplace_back(true, x);
        for (int y = 700; y < 1500; y += 200) whole.emplace_back(false, y);
        for (const auto& [vertical, at] : whole)
            EXPECT_NEAR(
                LINEPIECES::covered(pieces, vertical, at, vertical ? 500.0 : 0.0, vertical ? 1500.0 : 2500.0, 1e-6),
                vertical ? 1000.0 : 2500.0, 1e-6)
                << (vertical ? "x " : "y ") << at;
    }
}

}  // namespace
