// The object file device, read back by the tests' own line file reader:
// its name and title line, the placement transformation and the three
// opening elements, the elements of every primitive, dashes, the limits of
// its buffers, the text and binary forms, a failed write; and a drawing
// written to an object file and replayed onto the screen gives the same
// pixels as the drawing drawn directly.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/picture_check.h"
#include "tests/support/failed_write.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"

namespace {

using namespace TLV;

class ObjectFile : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("object");
        setGraphicFileName(folder_->file("plan.tlv"));
        DRAW.page = WorldWindow{0.0, 100.0, 0.0, 50.0};
        DRAW.plan = DRAW.page;
        DRAW.object.x0 = 0.0;
        DRAW.object.x1 = 2.0;
        DRAW.object.y0 = 0.0;
        DRAW.object.y1 = 1.0;
        DRAW.charHeight = 2.0f;
        DRAW.charWidth = 0.8571428f * 2.0f;
        DRAW.labelLetterSize = 4.0f;
        // German object files keep eight digits of their coordinates.
        INSTALL.language = 2;
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // Opens the device; status 0 expected.
    void open() {
        DRAW.device = kDeviceObject;
        int32_t status = -1;
        GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }
    // Closes it and reads the file back: the elements after the three of the
    // opening.
    std::vector<LineElement> drawn() {
        GRASTP();
        file_ = readLineFile(folder_->file("plan.tlo"));
        EXPECT_GE(file_.elements.size(), 3u);
        return std::vector<LineElement>(file_.elements.begin() + std::min<size_t>(3, file_.elements.size()),
                                        file_.elements.end());
    }
    std::unique_ptr<TestFolder> folder_;
    LineFile file_;
};

TEST_F(ObjectFile, TheOpeningWritesTitleLayerFrameAndBackground) {
    INSTALL.language = 2;
    open();
    EXPECT_EQ(DRAW.colourLimit, 255);
    EXPECT_EQ(DRAW.background, 0);
    EXPECT_FLOAT_EQ(DRAW.frameMargin, 12.0f);
    EXPECT_DOUBLE_EQ(DRAW.object.sx, 0.02);
    EXPECT_DOUBLE_EQ(DRAW.object.sy, 0.02);
    EXPECT_DOUBLE_EQ(DRAW.object.ox, 0.0);
    // Nothing replaces an earlier file before the end.
    EXPECT_FALSE(std::filesystem::exists(folder_->file("plan.tlo")));
    EXPECT_TRUE(drawn().empty());
    ASSERT_EQ(file_.comments.size(), 1u);
    EXPECT_EQ(file_.comments[0], "*objekt: " + folder_->file("plan.tlv"));
    const auto& e = file_.elements;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, -1);
    EXPECT_EQ(e[0].np, 0);
    EXPECT_EQ(e[0].text, "TLV-Objekt");
    EXPECT_FLOAT_EQ(e[0].value, 0.0f);
    EXPECT_EQ(e[1].kind, 0);
    EXPECT_EQ(e[1].colour, 1);
    EXPECT_EQ(e[1].style, 0);
    EXPECT_EQ(e[1].pen, 1);
    EXPECT_FLOAT_EQ(e[1].value, -1.0e38f);
    EXPECT_EQ(e[1].x, (std::vector<double>{0, 2, 2, 0, 0}));
    EXPECT_EQ(e[1].y, (std::vector<double>{0, 0, 1, 1, 0}));
    EXPECT_EQ(e[2].kind, 1);
    EXPECT_EQ(e[2].colour, 0);
    EXPECT_EQ(e[2].x, e[1].x);
    // German object files write their points in exponent form.
    EXPECT_EQ(file_.lines[3], " 0.00000000E+00  0.00000000E+00");
    // English ones as ordinary line files.
    INSTALL.language = 1;
    open();
    drawn();
    EXPECT_EQ(file_.elements[0].text, "TLV-Object");
    EXPECT_EQ(file_.lines[3], "      0.00000       0.00000");
    // A name shorter than its extension gets one; without a graphic there
    // is no object file.
    setGraphicFileName("ab");
    open();
    GRASTP();
    EXPECT_TRUE(std::filesystem::exists("ab.tlo"));
    std::filesystem::remove("ab.tlo");
    setGraphicFileName(" ");
    int32_t status = 0;
    GRAOPIWS(0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"grtopiws"});
}

TEST_F(ObjectFile, PrimitivesBecomeElements) {
    open();
    GRALPW(3.0f);
    GRACOL(7);
    const double lx[3] = {0, 50, 100}, ly[3] = {0, 25, 0};
    GRAPL(3, lx, ly);
    GRAPL(1, lx, ly);  // one point: nothing
    // A solid polygon: an area element of the colour; two points: nothing.
    const double px[4] = {10, 20, 20, 10}, py[4] = {10, 10, 20, 10};
    GRAPFL(px, py, 4, 5, 0, 0);
    GRAPFL(px, py, 2, 5, 0, 0);
    // A rectangle: an area element with width code -1 and its pattern.
    const double rx[2] = {30, 40}, ry[2] = {45, 35};
    GRAFILI(rx, ry, 24, 3);
    // Raster points strictly inside the plan window, as one pixel element.
    const double xs[4] = {0, 50, 60, 100}, ys[4] = {10, 10, 20, 10};
    GRAPIXEL(4, xs, ys, 6);
    const auto e = drawn();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, 0);
    EXPECT_EQ(e[0].pen, 3);
    EXPECT_EQ(e[0].colour, 7);
    EXPECT_EQ(e[0].style, 1);
    EXPECT_EQ(e[0].x, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(e[0].y, (std::vector<double>{0, 0.5, 0}));
    EXPECT_EQ(e[1].kind, 1);
    EXPECT_EQ(e[1].pen, 1);
    EXPECT_EQ(e[1].style, 0);
    EXPECT_EQ(e[1].colour, 5);
    EXPECT_EQ(e[1].np, 4);
    EXPECT_EQ(e[2].kind, 1);
    EXPECT_EQ(e[2].pen, -1);
    EXPECT_EQ(e[2].style, 3);
    EXPECT_EQ(e[2].colour, 24);
    EXPECT_EQ(e[2].x, (std::vector<double>{0.6, 0.8, 0.8, 0.6, 0.6}));
    EXPECT_EQ(e[2].y, (std::vector<double>{0.7, 0.7, 0.9, 0.9, 0.7}));
    EXPECT_EQ(e[3].kind, 2);
    EXPECT_EQ(e[3].pen, 0);
    EXPECT_EQ(e[3].style, -1);
    EXPECT_EQ(e[3].colour, 6);
    EXPECT_EQ(e[3].x, (std::vector<double>{1.0, 1.2}));
    EXPECT_EQ(DRAW.currentColour, 5);  // the solid fill's colour
}

TEST_F(ObjectFile, HatchedPolygonsMarkersAndSymbols) {
    open();
    // Pattern 5: vertical and horizontal hatch lines, the outline and, for
    // an open outline, a closing element from the first to the last point.
    const double px[3] = {10, 30, 30}, py[3] = {10, 10, 30};
    GRAPFL(px, py, 3, 4, 0, 5);  // clipping off: closed to 4 points first
    auto e = drawn();
    ASSERT_GT(e.size(), 2u);
    const LineElement& outline = e.back();
    EXPECT_EQ(outline.np, 4);
    EXPECT_EQ(outline.colour, 4);
    int32_t vertical = 0, horizontal = 0;
    for (size_t k = 0; k + 1 < e.size(); ++k) {
        ASSERT_EQ(e[k].np, 2);
        if (e[k].x[0] == e[k].x[1]) ++vertical;
        if (e[k].y[0] == e[k].y[1]) ++horizontal;
    }
    EXPECT_GT(vertical, 0);
    EXPECT_GT(horizontal, 0);
    EXPECT_EQ(vertical + horizontal + 1, static_cast<int32_t>(e.size()));
    // Through GRAPFU the polygon stays open: the closing element follows.
    open();
    int32_t shade = 0;
    GRAPFU(px, py, 3, 4, shade, 2);
    e = drawn();
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[e.size() - 2].np, 3);
    EXPECT_EQ(e.back().np, 2);
    EXPECT_EQ(e.back().x, (std::vector<double>{0.2, 0.6}));

    // Markers: strictly inside the plan window only; above 8 as 3 (three
    // strokes), below 1 nothing; strokes of width 1 in the marker's colour.
    open();
    GRAMAR(0.0, 25.0, 2, 3);    // on the border
    GRAMAR(50.0, 25.0, 12, 3);  // as 3
    GRAMAR(50.0, 25.0, 0, 3);
    GRAMAR(50.0, 25.0, 4, 3);   // one closed 13-point line
    e = drawn();
    ASSERT_EQ(e.size(), 4u);
    for (const auto& m : e) {
        EXPECT_EQ(m.pen, 1);
        EXPECT_EQ(m.colour, 3);
    }
    const double s = 0.5 * std::sqrt(4.0 + 0.8571428 * 0.8571428 * 4.0);
    EXPECT_NEAR(e[0].x[0], (50.0 - s) * 0.02, 1e-6);
    EXPECT_EQ(e[3].np, 13);
    EXPECT_EQ(e[3].x.front(), e[3].x.back());

    // Symbols: on the border drawn (with clipping), outside not; filled ones
    // as areas; the arc is the whole circle.
    open();
    DRAW.clipping = true;
    GRASYMB(0.0, 25.0, 1, 2.0f, 2);
    GRASYMB(-1.0, 25.0, 1, 2.0f, 2);
    GRASYMB(50.0, 25.0, 22, 2.0f, 2);
    GRASYMB(50.0, 25.0, 29, 2.0f, 2);
    e = drawn();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, 0);
    EXPECT_EQ(e[0].np, 13);
    EXPECT_EQ(e[1].kind, 1);
    EXPECT_EQ(e[1].np, 4);
    EXPECT_EQ(e[2].np, 13);
}

TEST_F(ObjectFile, DashesAreLaidOutHere) {
    // The dash unit is 0.333 x the character box diagonal.
    const double unit = 0.333 * std::sqrt(4.0 + 0.8571428 * 0.8571428 * 4.0);
    struct Case {
        double length;
        bool closed;
        size_t elements;
    };
    const Case cases[] = {
        {12.4, false, 7},  // 13 dashes and gaps in all
        {12.4, true, 6},   // 12
        {11.9, false, 1},  // below 12 units: solid
    };
    for (const auto& c : cases) {
        open();
        const double L = c.length * unit;
        std::vector<double> x, y;
        if (c.closed) {
            x = {20, 20 + L / 4, 20 + L / 4, 20, 20};
            y = {10, 10, 10 + L / 4, 10 + L / 4, 10};
        } else {
            x = {20, 20 + L / 2, 20 + L / 2};
            y = {10, 10, 10 + L / 2};
        }
        GRAPLU(static_cast<int32_t>(x.size()), x, y);
        auto e = drawn();
        // A dash over a corner is two pieces: count the dashes by their ends.
        double drawnLength = 0.0;
        for (const auto& d : e)
            for (size_t k = 1; k < d.x.size(); ++k) drawnLength += std::hypot(d.x[k] - d.x[k - 1], d.y[k] - d.y[k - 1]);
        drawnLength /= 0.02;
        if (c.elements == 1) {
            ASSERT_EQ(e.size(), 1u);
            EXPECT_EQ(e[0].x.size(), x.size());
            continue;
        }
        const double m = c.closed ? 12.0 : 13.0;
        EXPECT_NEAR(drawnLength, std::ceil(m / 2) * L / m, 1e-6) << c.length << " " << c.closed;
        size_t dashes = 0;
        for (size_t k = 0; k < e.size(); ++k)
            if (k == 0 || e[k].x[0] != e[k - 1].x[1] || e[k].y[0] != e[k - 1].y[1]) ++dashes;
        EXPECT_EQ(dashes, c.elements) << c.length << " " << c.closed;
        EXPECT_DOUBLE_EQ(e.front().x[0], 0.4);
        if (!c.closed) {
            EXPECT_NEAR(e.back().y.back() / 0.02, y.back(), 1e-6);  // ends with a dash
        }
    }
}

TEST_F(ObjectFile, LongLinesAreSplitAndHugeAreasRefused) {
    open();
    // A line of more points than the buffers hold goes on in a second
    // element from the last point of the first.
    const int32_t n = ObjectFileState::kBuffer + 100;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        x[static_cast<size_t>(k)] = 50.0 + 40.0 * std::cos(k * 0.001);
        y[static_cast<size_t>(k)] = 25.0 + 20.0 * std::sin(k * 0.001);
    }
    GRAPL(n, x, y);
    // An area of as many points is refused with its message.
    GRAPFL(x, y, n, 3, 0, 0);
    EXPECT_EQ(lastBox().front(), " Error: Grafik ist zu komplex, um sie vollst\xE4ndig aufzubauen");
    EXPECT_EQ(traceback(), std::vector<std::string>{"grtpsh"});
    EXPECT_EQ(DRAW.object.errorSwitch, 0);
    // Raster points beyond the buffers: two pixel elements.
    std::vector<double> px(static_cast<size_t>(n), 50.0), py(static_cast<size_t>(n), 25.0);
    GRAPIXEL(n, px, py, 2);
    const auto e = drawn();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].np, ObjectFileState::kBuffer);
    EXPECT_EQ(e[1].np, 101);
    EXPECT_EQ(e[1].x[0], e[0].x.back());
    EXPECT_EQ(e[2].kind, 2);
    EXPECT_EQ(e[2].np + e[3].np, n);
}

TEST_F(ObjectFile, TheBinaryForm) {
    LINEFILES.binary = true;
    INSTALL.language = 2;
    open();
    GRACOL(3);
    const double lx[2] = {0, 100}, ly[2] = {0, 50};
    GRAPL(2, lx, ly);
    const auto e = drawn();
    EXPECT_TRUE(file_.binary);
    EXPECT_TRUE(file_.endRecord);
    EXPECT_EQ(file_.lastRecord, file_.records);
    EXPECT_EQ(file_.comments[0], FIXEDTEXT::fit("*objekt: " + folder_->file("plan.tlv"), 72));
    EXPECT_EQ(file_.elements[0].text, "TLV-Objekt");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].x, (std::vector<double>{0, 2}));
    EXPECT_EQ(e[0].colour, 3);
}

TEST_F(ObjectFile, AFailedWriteEndsTheObjectFile) {
    const std::filesystem::path target = folder_->path() / "plan.tlo";
    writeContent(target, "an older object file");
    std::vector<double> x(4000), y(4000);
    for (size_t k = 0; k < x.size(); ++k) {
        x[k] = 0.01 * static_cast<double>(k);
        y[k] = 10.0;
    }
    expectFailedWriteKeepsFile("object file", target, 3000, [&] {
        open();
        GRAPL(4000, x, y);  // fails
        const int32_t afterFailure = DRAW.object.errorSwitch;
        const size_t boxes = screen().boxes.size();
        GRAPL(4000, x, y);  // nothing more, no second message
        GRASTP();
        EXPECT_EQ(screen().boxes.size(), boxes);
        return afterFailure;
    });
    EXPECT_EQ(traceback(), (std::vector<std::string>{"isoblnwt", "grtpl"}));
    EXPECT_FALSE(lineFileOpen());
    // The next object file starts afresh.
    open();
    GRAPL(2, x, y);
    EXPECT_EQ(drawn().size(), 1u);
}

// ---------------------------------------------------------------------------
// The replay

// A drawing of every primitive that the screen and the object file draw
// alike (markers have their own sizes in each: types 1 to 6, at a character
// size that gives both the same).
void drawing() {
    DRAW.clipping = true;
    GRALPW(1.0f);
    GRACOL(3);
    const double lx[4] = {120.5, 400.25, 380.75, 700.5}, ly[4] = {120.5, 300.5, 450.25, 420.5};
    GRAPL(4, lx, ly);
    GRALPW(3.0f);
    GRACOL(4);
    const double tx[3] = {100.5, 300.5, 500.5}, ty[3] = {600.5, 650.5, 600.5};
    GRAPL(3, tx, ty);
    GRALPW(1.0f);
    GRACOL(6);
    const double dx[3] = {80.5, 600.5, 650.5}, dy[3] = {80.5, 90.5, 300.5};
    GRAPLU(3, dx, dy);
    const double fx[5] = {600.5, 750.5, 800.5, 700.5, 620.5}, fy[5] = {500.5, 520.5, 650.5, 700.5, 620.5};
    GRAPFL(fx, fy, 5, 5, 0, 0);
    const double hx[4] = {820.5, 990.5, 990.5, 900.5}, hy[4] = {100.5, 100.5, 300.5, 250.5};
    GRAPFL(hx, hy, 4, 7, 0, 6);
    // A polygon that leaves the plan window: clipped pieces.
    const double cx[4] = {950.5, 1100.5, 1100.5, 950.5}, cy[4] = {600.5, 600.5, 700.5, 700.5};
    GRAPFL(cx, cy, 4, 24, 0, 0);
    const double rx[2] = {150.5, 250.5}, ry[2] = {200.5, 260.5};
    GRAFILI(rx, ry, 26, 0);
    const double r2x[2] = {300.5, 360.5}, r2y[2] = {200.5, 260.5};
    GRAFILI(r2x, r2y, 2, 4);
    for (int32_t k = 0; k < 8; ++k) {
        GRASYMB(450.5 + 40 * k, 150.5, k + 1, 12.0f, 2 + k % 6);
        GRASYMB(450.5 + 40 * k, 200.5, 21 + k, 12.0f, 2 + k % 6);
    }
    for (int32_t type = 1; type <= 6; ++type) GRAMAR(100.5 + 30 * type, 500.5, type, 1);
    GRATXTP(500.5, 350.5, 0.0f, 1, "Object replay 1:25000", 1);
    GRATXTP(200.5, 380.5, 30.0f, 8, "\xE4 \\ quoted", 2);
    GRATXT(800.5, 380.5, 20.0f, 15.0f, 0.5f, 'Q', 4);
    const double px[2] = {100.5, 500.5}, py[2] = {40.5, 40.5};
    GRAPIXEP(200, px, py, 7);
    const double qx[3] = {10.5, 20.5, 900.5}, qy[3] = {10.5, 30.5, 40.5};
    GRAPIXEL(3, qx, qy, 8);
}

// Draws the elements of an object file whose placement rectangle was its
// page window.
void replay(const LineFile& f) {
    for (size_t k = 3; k < f.elements.size(); ++k) {
        const LineElement& e = f.elements[k];
        switch (e.kind) {
            case 0:
                GRALPW(static_cast<float>(e.pen));
                GRACOL(e.colour);
                GRAPL(e.np, e.x, e.y);
                break;
            case 1:
                if (e.pen == -1) {
                    const double x[2] = {e.x[0], e.x[2]}, y[2] = {e.y[0], e.y[2]};
                    GRAFILI(x, y, e.colour, e.style);
                } else {
                    GRAPFL(e.x, e.y, e.np, e.colour, 0, e.style);
                }
                break;
            case 2:
                GRAPIXEL(e.np, e.x, e.y, e.colour);
                break;
            default:
                break;
        }
    }
}

TEST_F(ObjectFile, AReplayedObjectFileGivesTheSamePixelsAsTheDrawing) {
    for (const bool binary : {false, true}) {
        const WorldWindow page{0.0, 1000.0, 0.0, 750.0};
        const WorldWindow plan{10.0, 990.0, 20.0, 730.0};
        // Markers of the same size on both devices.
        auto setUpPage = [&] {
            DRAW.device = kDeviceScreen;
            DRAW.page = page;
            int32_t status = -1;
            GRAOPIWS(0, status);
            ASSERT_EQ(status, 0);
            DRAW.plan = plan;
            PRIMITIVES.stale = true;
            const double s = std::hypot(plan.xmax - plan.xmin, plan.ymax - plan.ymin) / 250.0;
            GRATXTH(static_cast<float>(2.0 * s / std::sqrt(1.0 + 0.8571428 * 0.8571428)));
            DRAW.labelLetterSize = 16.0f;
        };
        GRWINDOW();
        setUpPage();
        drawing();
        const PLATFORM::Raster direct = raster();
        // The plan drawn: its yellow area, the red and blue lines, the
        // magenta and green ones and the black texts, where the drawing put
        // them.
        EXPECT_TRUE(xtest::pictureHolds(direct, xtest::Picture()
                                                    .background(colour(90), 500000)
                                                    .colourIn(PLATFORM::rgb(255, 255, 0), {560, 45, 825, 630}, 20000)
                                                    .colourIn(xtest::kMarkRed, {195, 335, 725, 630}, 1000)
                                                    .colourIn(xtest::kLineBlue, {95, 95, 835, 630}, 800)
                                                    .colourIn(PLATFORM::rgb(255, 0, 255), {95, 455, 1015, 730}, 2000)
                                                    .colourIn(xtest::kInkBlack, {125, 245, 585, 420}, 200)
                                                    .drawnIn({15, 40, 1020, 740}, 30000)));

        // The same drawing into an object file placed on the page itself.
        const WorldWindow fitted = DRAW.page;
        DRAW.object.x0 = fitted.xmin;
        DRAW.object.x1 = fitted.xmax;
        DRAW.object.y0 = fitted.ymin;
        DRAW.object.y1 = fitted.ymax;
        LINEFILES.binary = binary;
        DRAW.device = kDeviceObject;
        int32_t status = -1;
        GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
        DRAW.plan = plan;
        drawing();
        GRASTP();
        const LineFile f = readLineFile(folder_->file("plan.tlo"));
        EXPECT_EQ(f.binary, binary);
        EXPECT_GT(f.elements.size(), 100u);

        setUpPage();
        EXPECT_EQ(DRAW.page.xmin, fitted.xmin);
        replay(f);
        const PLATFORM::Raster replayed = raster();
        int64_t differing = 0;
        for (size_t k = 0; k < direct.pixels().size(); ++k)
            if (direct.pixels()[k] != replayed.pixels()[k]) ++differing;
        EXPECT_EQ(differing, 0) << (binary ? "binary" : "text");
        EXPECT_EQ(replayed, direct);
    }
}

}  // namespace
