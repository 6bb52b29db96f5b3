// What the window shows of a head section whose head line lies above the
// window: the window's plan, the letter's size and the kf labels in pixels,
// taken while the section is shown, and the check that the note's letters
// lie inside the window clear of every label.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/block_walk.h"
#include "tests/support/picture_check.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/platform/plt_raster.h"

namespace sectionnote {

// A box of window pixels.
struct PixelBox {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    void add(double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool overlaps(const PixelBox& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
};

// What the window shows of the section, taken while it is shown: the
// window's plan in pixels, the letter's size in pixels at the window's
// standard text height, the kf labels' anchors and texts and the note's
// lines.
struct ShownSection {
    PixelBox plan;
    double letterHeight = 0.0, letterWidth = 0.0;
    std::vector<std::pair<std::pair<double, double>, std::string>> labels;
    std::vector<std::string> notes;

    void take() {
        const TLV::WorldWindow p = TLV::DRAW.plan;
        double px = 0.0, py = 0.0;
        for (const auto& [x, y] : {std::pair{p.xmin, p.ymin}, std::pair{p.xmax, p.ymax}}) {
            TLV::GRWCTOV(x, y, px, py);
            plan.add(px, py);
        }
        const double perUnit = (plan.x1 - plan.x0) / (p.xmax - p.xmin);
        letterHeight = TLV::DRAW.labelLetterSize * perUnit;
        letterWidth = letterHeight * 0.8571428;
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 40000, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                      std::span<const double> y) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (e.kind != 3 || e.np < 2) return;
            const std::string text = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(e.text));
            if (layer == "h") notes.push_back(text);
            if (layer != "MGWL") return;
            double ax = 0.0, ay = 0.0;
            TLV::GRWCTOV(0.5 * (x[0] + x[1]), 0.5 * (y[0] + y[1]), ax, ay);
            labels.push_back({{ax, ay}, text});
        });
    }
};

// The note's letters in the raster inside the window's plan and clear of
// every kf label, each label still drawn.
inline void theNoteIsInsideAndClear(const PLATFORM::Raster& shown, const ShownSection& s) {
    ASSERT_EQ(s.notes.size(), 2u) << ::testing::PrintToString(s.notes);
    ASSERT_FALSE(s.labels.empty());
    // A drawn section, not a blank or one-coloured raster: the background,
    // the black of the frame and labels, the layers' fills.
    std::map<PLATFORM::Pixel, int64_t> colours;
    for (PLATFORM::Pixel q : shown.pixels()) ++colours[q];
    ASSERT_GE(colours.size(), 4u);
    ASSERT_GT(colours[xtest::kInkBlack], 1000);
    // The window is flat: less than 30 letters high, so that a note set
    // by the window's height alone (its second line 0.13 of the height
    // below the top) would reach into the labels of the top layer (at a
    // sixth of the height).
    ASSERT_GT(s.letterHeight, 4.0);
    EXPECT_LT(s.plan.y1 - s.plan.y0, 30.0 * s.letterHeight) << s.plan.y1 - s.plan.y0 << " " << s.letterHeight;
    // The note's letters (the head lines' blue; the head line itself lies
    // above the window) inside the window's plan, clear of its frame; its
    // lines lie in the bands of rows with blue pixels (apart by more than 3
    // rows: the two lines may stand on either side of a row of labels, or
    // one below the other in one band).
    std::vector<PixelBox> lines;
    PixelBox note;
    int64_t blue = 0;
    int32_t lastRow = -100;
    for (int32_t y = 0; y < shown.height(); ++y)
        for (int32_t x = 0; x < shown.width(); ++x)
            if (shown.at(x, y) == xtest::kLineBlue) {
                ++blue;
                note.add(x, y);
                if (y > lastRow + 3) lines.push_back(PixelBox{});
                lines.back().add(x, y);
                lastRow = y;
            }
    ASSERT_GT(blue, 200) << "the note's letters";
    EXPECT_GT(note.x0, s.plan.x0 + 1);
    EXPECT_LT(note.x1, s.plan.x1 - 1);
    EXPECT_GT(note.y0, s.plan.y0 + 1) << "the note reaches the window's top";
    EXPECT_LT(note.y1, s.plan.y1 - 1);
    // Each label's box at the standard text size (a fitted label is no
    // larger) clear of the note's lines, and each label still drawn:
    // black letters inside its box.
    int32_t clear = 0;
    for (const auto& [at, text] : s.labels) {
        const double half = 0.5 * static_cast<double>(text.size()) * s.letterWidth;
        PixelBox box;
        box.add(at.first - half, at.second - 0.5 * s.letterHeight);
        box.add(at.first + half, at.second + 0.5 * s.letterHeight);
        for (const PixelBox& line : lines)
            EXPECT_FALSE(box.overlaps(line)) << text << " at " << at.first << ", " << at.second << "; a line "
                                             << line.x0 << "-" << line.x1 << ", " << line.y0 << "-" << line.y1;
        if (box.x0 < s.plan.x0 || box.x1 > s.plan.x1) continue;
        int64_t ink = 0;
        for (auto y = static_cast<int32_t>(box.y0); y <= static_cast<int32_t>(box.y1); ++y)
            for (auto x = static_cast<int32_t>(box.x0); x <= static_cast<int32_t>(box.x1); ++x)
                if (shown.inside(x, y) && shown.at(x, y) == xtest::kInkBlack) ++ink;
        EXPECT_GT(ink, 3) << text << " at " << at.first << ", " << at.second;
        ++clear;
    }
    EXPECT_GT(clear, 0);
}

}  // namespace sectionnote
