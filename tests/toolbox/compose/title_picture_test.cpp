// The built-in title picture: its table of 1313 lines and 249 elements in
// both languages, the reader's steps past the comment line and after the
// last element, its failures (too few points, a block too small), the
// picture written into the graphic block and drawn from there onto the
// screen in both languages.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/compose_fixture.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/tlvtitle.h"

namespace {

using namespace COMPOSE;

struct Element {
    int32_t np = 0, pen = 0, colour = 0, lineType = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    std::vector<double> x, y;
};

class TitlePicture : public ComposeFixture {
  protected:
    // Every element of the picture through the reader; status of the last
    // call.
    static std::vector<Element> readAll(int32_t maxPoints, int32_t& status) {
        std::vector<Element> out;
        std::vector<double> x(64), y(64);
        bool fill = true;
        for (;;) {
            Element e;
            TLVTITRD(fill, e.np, e.pen, e.value, e.colour, e.lineType, e.kind, e.text, x, y, maxPoints, status);
            if (status != 0 || e.np <= 0) break;
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            out.push_back(e);
        }
        return out;
    }
    static std::vector<std::string> texts(const std::vector<Element>& elements) {
        std::vector<std::string> out;
        for (const auto& e : elements)
            if (e.kind == 3) out.push_back(e.text);
        return out;
    }
};

TEST_F(TitlePicture, TheTableInBothLanguages) {
    for (const int32_t language : {1, 2, 7}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        int32_t status = -1;
        const auto e = readAll(32767, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(e.size(), 249u);
        // Exactly 1313 lines, the last the last point of the heading.
        const auto table = titleTable();
        ASSERT_EQ(table.size(), 1313u);
        for (const auto& line : table) EXPECT_FALSE(FIXEDTEXT::isBlank(line));
        EXPECT_EQ(FIXEDTEXT::trimRight(table[1312]), " 720      20");
        EXPECT_EQ(FIXEDTEXT::trimRight(table[0]), " 5   1 -1.00000E+38   0   0   0   ohne");
        // The frame.
        EXPECT_EQ(e[0].text, "ohne");
        EXPECT_EQ(e[0].x, (std::vector<double>{0, 800, 800, 0, 0}));
        EXPECT_EQ(e[0].y, (std::vector<double>{0, 0, 400, 400, 0}));
        EXPECT_EQ(e[0].value, -1.0e38f);
        const bool english = language == 1;
        const std::vector<std::string> expected = {
            english ? "hydraulic" : "hydraulische",
            english ? "window" : "Verbindung",
            "GWL 1",
            "GWL 2",
            english ? "Groundwater surface" : "Grundwasseroberfl\xE4"
                                              "che",
            english ? "Groundwater recharge" : "GW-Neubildung bzw. GW-Zehrung",
            english ? "Discretisation of the aquifer" : "Diskretisierung des Aquifers",
            english ? "\" into finite volumes\"" : "\" in finite Volumina\"",
        };
        EXPECT_EQ(texts(e), expected);
        // The heading's size factor and pens.
        EXPECT_FLOAT_EQ(e[247].value, 1.25f);
        EXPECT_EQ(e[247].pen, 5);
        EXPECT_EQ(e[248].pen, 9);
    }
}

TEST_F(TitlePicture, CellsOutlinesAndTheElementAfterTheComment) {
    INSTALL.language = 1;
    int32_t status = -1;
    const auto e = readAll(32767, status);
    ASSERT_EQ(e.size(), 249u);
    // 1 frame, 15 lines of the top face, 91 cells, 91 outlines.
    const Element& first = e[16];
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.text, "MGWL 1");
    EXPECT_EQ(first.pen, 90);
    EXPECT_EQ(first.colour, 8);
    EXPECT_EQ(first.x, (std::vector<double>{60, 120, 120, 60, 60}));
    EXPECT_EQ(first.y, (std::vector<double>{300, 300, 240, 240, 300}));
    EXPECT_EQ(e[22].text, "MGWL 7");
    EXPECT_EQ(e[23].text, " ");
    // A slanted side cell: 15 higher at its right edge (column 690, layer 7).
    const Element& side = e[16 + 90];
    EXPECT_EQ(side.x, (std::vector<double>{690, 720, 720, 690, 690}));
    EXPECT_EQ(side.y, (std::vector<double>{120, 135, 110, 95, 120}));
    // The outline of the cell of no thickness (column 420, layer 4) is a
    // line there and back.
    const Element& thin = e[107 + 6 * 7 + 3];
    EXPECT_EQ(thin.kind, 0);
    EXPECT_EQ(thin.x, (std::vector<double>{420, 480, 420}));
    EXPECT_EQ(thin.y, (std::vector<double>{147, 147, 147}));
    // The groundwater surface of 16 points, then (past the comment line)
    // the six symbols.
    size_t surface = 0;
    while (surface < e.size() && e[surface].np != 16) ++surface;
    ASSERT_LT(surface + 1, e.size());
    EXPECT_EQ(e[surface].colour, 4);
    EXPECT_EQ(e[surface + 1].np, 6);
    EXPECT_EQ(e[surface + 1].kind, 2);
    EXPECT_EQ(e[surface + 1].lineType, 18);
    // Three of the 36 recharge arrows point upwards.
    int32_t up = 0, arrows = 0;
    for (size_t k = surface + 3; k < surface + 3 + 36; ++k) {
        ASSERT_EQ(e[k].lineType, 9);
        ++arrows;
        if (e[k].y[1] > e[k].y[0]) ++up;
    }
    EXPECT_EQ(arrows, 36);
    EXPECT_EQ(up, 3);

    // After the last element: point count 0, status 0, as often as asked.
    bool fill = false;
    std::vector<double> x(16), y(16);
    for (int k = 0; k < 2; ++k) {
        Element z;
        z.np = 5;
        TLVTITRD(fill, z.np, z.pen, z.value, z.colour, z.lineType, z.kind, z.text, x, y, 16, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(z.np, 0);
    }
}

TEST_F(TitlePicture, TooFewPointsFailAtTheSurfaceLine) {
    INSTALL.language = 1;
    std::vector<double> xs(20000), ys(20000), x(16), y(16);
    int32_t slots = 20000, status = 0;
    ISOTITRP(xs, ys, slots, x, y, 15, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(slots, 20000);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"tlvtitrd", "isotitrp"}));
    const auto box = lastBox();
    std::string all;
    for (const auto& l : box) all += l + "\n";
    EXPECT_NE(all.find("I/O-error during read"), std::string::npos) << all;
    EXPECT_NE(all.find("tlvtitle"), std::string::npos) << all;
    // The elements before it are in the block: 116 of them (frame, face,
    // cells, outlines and the block's labels and arrows).
    int32_t position = 0, count = 0;
    for (;;) {
        TLV::BlockElement blockElement;
        auto& [np, pen, value, first, second, kind, text] = blockElement;
        std::vector<double> px(32), py(32);
        TLV::ISOBLKRD(xs, ys, position, blockElement, px, py, 32, status);
        if (np == 0) break;
        ++count;
    }
    EXPECT_EQ(count, 1 + 15 + 91 + 91 + 9);
}

TEST_F(TitlePicture, ABlockTooSmall) {
    std::vector<double> xs(500), ys(500), x(32767), y(32767);
    int32_t slots = 500, status = 0;
    ISOTITRP(xs, ys, slots, x, y, 32767, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(slots, 500);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"isoblkwt", "isotitrp"}));
}

TEST_F(TitlePicture, WrittenIntoTheBlockAndDrawnInBothLanguages) {
    window();
    TLV::GRWINDOW();
    std::vector<uint32_t> headingInk;
    for (const int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        std::vector<double> xs(20000), ys(20000), x(32767), y(32767);
        int32_t slots = 20000, status = -1;
        TLV::LINEFILES.comments = 3;  // left over from an earlier graphic
        ISOTITRP(xs, ys, slots, x, y, 32767, status);
        ASSERT_EQ(status, 0);
        // 249 elements of 4 header slots and their 1063 points (the table's
        // 1313 lines less the headers and the comment line), the title
        // comment line in front and the end header behind them.
        EXPECT_GE(slots, 249 * 4 + 1063 + 4);
        EXPECT_LE(slots, 249 * 4 + 1063 + 16);

        // Draw the block on the screen, as a map drawer does with its
        // elements.
        TLV::DRAW.device = TLV::kDeviceScreen;
        TLV::DRAW.page = TLV::WorldWindow{-20.0, 820.0, -20.0, 420.0};
        TLV::DRAW.plan = TLV::DRAW.page;
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
        TLV::DRAW.clipping = false;
        TLV::GRATXTH(12.0f);
        int32_t position = 0, elements = 0;
        std::string frameText;
        for (;;) {
            TLV::BlockElement blockElement;
            auto& [np, pen, value, colour, lineType, kind, text] = blockElement;
            std::vector<double> px(32), py(32);
            TLV::ISOBLKRD(xs, ys, position, blockElement, px, py, 32, status);
            ASSERT_EQ(status, 0);
            if (np == 0) break;
            if (++elements == 1) frameText = FIXEDTEXT::trimRight(text);
            if (kind == 0) {
                TLV::GRACOL(colour == 0 ? 1 : colour);
                TLV::GRAPL(np, px, py);
            } else if (kind == 1) {
                TLV::GRAPFL(px, py, np, colour, pen, 0);
            } else if (kind == 2) {
                for (int32_t k = 0; k < np; ++k) TLV::GRASYMB(px[k], py[k], lineType, 6.0f, colour);
            } else if (kind == 3) {
                TLV::GRATXTH(12.0f * value);
                TLV::GRATXTP(0.5 * (px[0] + px[1]), py[0], 0.0f, 1, FIXEDTEXT::trimRight(text), colour);
            }
        }
        EXPECT_EQ(elements, 249);
        EXPECT_EQ(frameText, "ohne");
        const auto r = raster();
        // The cells are filled: the middle of the first column's second
        // layer and of a side cell are not background.
        int32_t px = 0, py = 0;
        pixelOf(90.0, 220.0, px, py);
        EXPECT_NE(r.at(px, py), colour(90));
        pixelOf(705.0, 260.0, px, py);
        EXPECT_NE(r.at(px, py), colour(90));
        // The heading's ink differs between the languages.
        uint32_t ink = 0;
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixelOf(80.0, 10.0, ax, ay);
        pixelOf(720.0, 30.0, bx, by);
        for (int32_t yy = std::min(ay, by); yy <= std::max(ay, by); ++yy)
            for (int32_t xx = std::min(ax, bx); xx <= std::max(ax, bx); ++xx)
                if (r.at(xx, yy) != colour(90)) ink = ink * 31u + static_cast<uint32_t>(xx * 7 + yy);
        headingInk.push_back(ink);
        EXPECT_TRUE(PLATFORM::writePng(testOutputFolder() + (language == 1 ? "/title_picture_en.png"
                                                                           : "/title_picture_de.png")));
    }
    ASSERT_EQ(headingInk.size(), 2u);
    EXPECT_NE(headingInk[0], headingInk[1]);
}

}  // namespace
