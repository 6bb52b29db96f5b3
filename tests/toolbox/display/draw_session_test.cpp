// Draw chosen in the display loops, as the program installs them: the
// graphics viewer tool opens a graphic file (a map, a section, a time
// plot, a diagram), its display loop shows it with the real redraw, the user chooses
// Edit > Draw, puts the drawing into a layer of its own, draws a line in
// the draw dialog, digitises three points with clicks, saves the line from
// the draw mode menu, finishes drawing and keeps the offered ".drw" name.
// The loop shows the graphic again with the line; the user leaves and saves
// the changed graphic. Checked: the drawing file read back by the line
// graphics reader, the graphic block (the drawing appended under
// "*file: iso.edt"), the line's colour on the screen after the redraw and
// the saved graphic file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/compose/isograph.h"
#include "foundation/store/memory.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/display/redraw_hooks.h"
#include "foundation/register/arrays.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/display/tlvviewu.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSlots = 6000;
constexpr int32_t kSaveName = 1052;  // the name field of the save box
constexpr int32_t kDrawColour = 3;   // the draw dialog's colour list, item 4

// One element read back from a block or a line graphics file.
struct Element {
    int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0;
    std::string text, layer;
    std::vector<double> x, y;
};

// A graphic of each plot kind and the points the user aims at, in the
// graphic's own values.
struct Case {
    const char* name;
    std::vector<std::string> comments;
    std::array<double, 4> frame;  // x min, x max, y min, y max
    std::vector<std::array<double, 2>> points;
    bool axisLayer;  // the drawing refers to the y axis (time graphs, diagrams)
};

class DrawSession : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        openStore(64);
        COMPOSE::install();
        DISPLAY::install();
        installation();
        folder_ = project("p1");
        enter(folder_);
        INSTALL.projectCode = "p1";
        int32_t index = 0, status = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
    }
    void TearDown() override {
        COMPOSE::resetViewerServices();
        DISPLAY::redrawStandIns() = DISPLAY::RedrawStandIns{};
        OptionDialogFixture::TearDown();
    }

    // A graphic file: its comment lines, the frame and a line of colour 1.
    void writeGraphic(const fs::path& file, const Case& c) {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        TLV::LINEFILES.comments = static_cast<int32_t>(c.comments.size());
        for (size_t k = 0; k < c.comments.size(); ++k) TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(c.comments[k], 72);
        const auto& f = c.frame;
        int32_t position = 0, status = 0;
        const std::vector<double> fx{f[0], f[1], f[1], f[0], f[0]}, fy{f[2], f[2], f[3], f[3], f[2]};
        TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
        ASSERT_EQ(status, 0);
        const std::vector<double> lx{f[0] + 0.05 * (f[1] - f[0]), f[0] + 0.1 * (f[1] - f[0])};
        const std::vector<double> ly{f[2] + 0.1 * (f[3] - f[2]), f[2] + 0.1 * (f[3] - f[2])};
        TLV::ISOBLKWT(xs, ys, position, {2, 1, 7.5f, 1, 1, 0, "given"}, lx, ly, kSlots, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLPWT(file.string(), xs, ys, position + 4, status);
        ASSERT_EQ(status, 0);
        TLV::LINEFILES.comments = 0;
    }

    // The page point of a graphic's value as the last redraw placed it:
    // maps and sections are drawn in their own values, time graphs through
    // the page opener's axis mapping.
    static std::array<double, 2> page(const Case& c, const std::array<double, 2>& p) {
        if (!c.axisLayer) return p;
        const auto& a = COMPOSE::PAGE;
        return {a.xAxis.offset + a.xAxis.factor * p[0], a.yAxis.offset + a.yAxis.factor * p[1]};
    }
    // The graphic's value under a page point (inverse of page()).
    static std::array<double, 2> value(const Case& c, const std::array<double, 2>& q) {
        if (!c.axisLayer) return q;
        const auto& a = COMPOSE::PAGE;
        return {(q[0] - a.xAxis.offset) / a.xAxis.factor, (q[1] - a.yAxis.offset) / a.yAxis.factor};
    }
    // Half the value range that one pixel covers in x and y, twice over.
    static std::array<double, 2> tolerance(const Case& c) {
        const auto o = value(c, {TLV::DRAW.page.xmin, TLV::DRAW.page.ymin});
        const auto e = value(c, {TLV::DRAW.page.xmax, TLV::DRAW.page.ymax});
        return {1.5 * std::abs(e[0] - o[0]) / TLV::SCREENWIN.width, 1.5 * std::abs(e[1] - o[1]) / TLV::SCREENWIN.height};
    }
    void clickAt(const Case& c, const std::array<double, 2>& p, bool right = false) {
        const auto q = page(c, p);
        int32_t px = 0, py = 0;
        pixelOf(q[0], q[1], px, py);
        if (right)
            window().rightClick(px, py);
        else
            window().click(px, py);
    }

    static std::vector<Element> fileElements(const std::string& file) {
        std::vector<Element> out;
        std::string name = file;
        std::vector<double> x(500), y(500);
        for (;;) {
            Element e;
            float value = 0.0f;
            int32_t status = 0;
            TLV::ISOBLNRD(name, e.np, e.pen, value, e.colour, e.type, e.kind, e.text, x, y, status);
            EXPECT_EQ(status, 0);
            if (e.np <= 0) break;
            e.layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            e.text = FIXEDTEXT::trimRight(e.text);
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            out.push_back(e);
        }
        return out;
    }
    static std::vector<Element> blockElements(std::span<const double> xs, std::span<const double> ys) {
        std::vector<Element> out;
        int32_t position = 0, status = 0;
        std::vector<double> x(500), y(500);
        for (;;) {
            TLV::BlockElement read;
            TLV::ISOBLKRD(xs, ys, position, read, x, y, 500, status);
            EXPECT_EQ(status, 0);
            Element e{read.np, read.pen, read.colour, read.type, read.kind, read.text, {}, {}, {}};
            if (e.np <= 0) break;
            e.layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            e.text = FIXEDTEXT::trimRight(e.text);
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            out.push_back(e);
        }
        return out;
    }
    // The comment lines of a block, in order.
    static std::vector<std::string> comments(std::span<const double> xs, std::span<const double> ys) {
        std::vector<std::string> lines;
        for (size_t at = 0; at + 9 < xs.size();) {
            const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, at);
            if (GRAFBLOCK::isEndHeader(h)) break;
            if (h.kind == GRAFBLOCK::kCommentKind) {
                lines.push_back(FIXEDTEXT::trimRight(GRAFBLOCK::readComment(xs, ys, at)));
                at += GRAFBLOCK::kCommentSlots;
                continue;
            }
            at += GRAFBLOCK::kHeaderSlots + 4 * static_cast<size_t>(GRAFBLOCK::textBlocks(h.kind, h.pen)) +
                  (h.kind == GRAFBLOCK::kControlKind ? 0 : static_cast<size_t>(std::max(h.np, 0)));
        }
        return lines;
    }
    // Whether a pixel of the colour lies within two pixels of the point.
    static bool colourNear(const PLATFORM::Raster& r, int32_t px, int32_t py, PLATFORM::Pixel c) {
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                const int32_t x = px + dx, y = py + dy;
                if (x >= 0 && y >= 0 && x < r.width() && y < r.height() && r.at(x, y) == c) return true;
            }
        return false;
    }

    fs::path folder_;
};

TEST_F(DrawSession, DrawnLineIsSavedAppendedShownAndKept) {
    const std::vector<Case> cases = {
        {"map", {"*title: plan"}, {0.0, 1000.0, 0.0, 800.0}, {{200.0, 300.0}, {500.0, 600.0}, {800.0, 300.0}}, false},
        {"section",
         {"*cut: 1.0", "*Cross section from A to B"},
         {0.0, 1000.0, 0.0, 500.0},
         {{200.0, 150.0}, {500.0, 400.0}, {800.0, 150.0}},
         false},
        {"time plot", {"*tdim: d", "*ydim: h in m"}, {0.0, 100.0, 0.0, 50.0}, {{20.0, 15.0}, {50.0, 40.0}, {80.0, 15.0}},
         true},
        {"diagram", {"*xdim: distance in m", "*ydim: h in m"}, {0.0, 100.0, 0.0, 50.0},
         {{20.0, 15.0}, {50.0, 40.0}, {80.0, 15.0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = std::string("g") + std::to_string(&c - cases.data());
        const fs::path file = folder_ / (stem + ".tlv");
        writeGraphic(file, c);
        PLATFORM::Raster shownAfter;
        std::array<int32_t, 2> middle{};
        std::array<double, 2> tol{};

        // Edit > Draw; yes to a layer of its own, named "drawn".
        window().menu(TLV::kMenuEdit, 2);
        ok();
        type(1002, "drawn");
        ok();
        // The draw dialog: a line of colour 3, id 2, with a text.
        select(1036, 4);
        type(1038, "2");
        type(1019, "ditch");
        ok();
        // The clicks land where the redraw put the graphic: scripted once
        // the digitiser waits, when the page is known.
        window().action([&, this] {
            tol = tolerance(c);
            for (const auto& p : c.points) clickAt(c, p);
            // The draw mode menu: Save.
            clickAt(c, c.points[1], true);
            check(1048, true);
            ok();
            press(2);  // Finish drawing
            ok();      // "Save as": the name offered
            // The graphic shown again, then the user leaves.
            window().action([&, this] {
                shownAfter = raster();
                const auto mid = page(c, {0.5 * (c.points[0][0] + c.points[1][0]),
                                          0.5 * (c.points[0][1] + c.points[1][1])});
                pixelOf(mid[0], mid[1], middle[0], middle[1]);
            });
            window().menu(TLV::kMenuFile, 4);
            screen().answer(true);  // "Do you want to save this graphic?"
            type(kSaveName, stem + "copy.tlv");
            ok();
            cancel();  // the file selector ends the tool
        });
        std::string name = FIXEDTEXT::fit(file.string(), 256);
        std::vector<double> a(100), b(100);
        int32_t status = -1;
        DISPLAY::TLVVIEWU(name, a, b, 100, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());

        // The drawing file: the layer and the line, at the points clicked.
        const auto drawn = fileElements((folder_ / (stem + ".drw")).string());
        ASSERT_EQ(drawn.size(), 1u);
        const Element& line = drawn[0];
        EXPECT_EQ(line.layer, c.axisLayer ? "\x1by" : "drawn");
        EXPECT_EQ(line.kind, 0);
        EXPECT_EQ(line.pen, 2);
        EXPECT_EQ(line.colour, kDrawColour);
        EXPECT_EQ(line.text, "ditch");
        ASSERT_EQ(line.np, 3);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(line.x[k], c.points[k][0], tol[0]) << k;
            EXPECT_NEAR(line.y[k], c.points[k][1], tol[1]) << k;
        }

        // The saved graphic: the given line, then the drawing under the
        // edit layer's comment line.
        std::vector<double> xs(kSlots), ys(kSlots), xp(5), yp(5);
        int32_t count = kSlots;
        TLV::ISOBLPRD((folder_ / (stem + "copy.tlv")).string(), xs, ys, count, xp, yp, 5, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        const auto kept = blockElements(xs, ys);
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[1].text, "given");
        EXPECT_EQ(kept[2].text, "ditch");
        EXPECT_EQ(kept[2].colour, kDrawColour);
        ASSERT_EQ(kept[2].np, 3);
        for (size_t k = 0; k < 3; ++k) {
            // The drawing file holds single-precision values.
            EXPECT_NEAR(kept[2].x[k], line.x[k], 1e-4 * std::abs(line.x[k]) + 1e-6);
            EXPECT_NEAR(kept[2].y[k], line.y[k], 1e-4 * std::abs(line.y[k]) + 1e-6);
        }
        const auto lines = comments(xs, ys);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "*file: iso.edt"), lines.end());

        // After the drawing the loop showed the graphic with the line.
        ASSERT_GT(shownAfter.width(), 0);
        EXPECT_TRUE(colourNear(shownAfter, middle[0], middle[1], colour(kDrawColour)));
        // The drawing is part of the shown graphic: the graphic block holds it.
        auto bx = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
        auto by = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
        ASSERT_EQ(status, 0);
        const auto shown = blockElements(bx, by);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, "ditch");
    }
}

}  // namespace
