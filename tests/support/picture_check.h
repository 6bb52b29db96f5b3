// What a picture test expects of a raster, and the check of it that can
// fail: the picture's size, its background, the colours that must be drawn
// (each at least so many pixels, where given inside a box of pixels) and the
// drawn area (pixels other than the background) in the place where the
// drawing belongs. A blank raster, one of a single colour, and a page that
// holds its frame and nothing else fail every such expectation:
// pictureHolds proves that on every call, by trying the expectation on
// one-colour rasters of the same size (the background, black, white and
// each expected colour) and on a frame page (the background with black
// lines, two pixels wide, along the raster's edge, around the drawing's
// place and around each colour's box: the frames and boxes a page draws
// in black, and nothing else), and reports an expectation that would pass
// one of them as a fault of the test itself.
//
//     xtest::Picture p;
//     p.size(1024, 768).background(white).colour(black, 500).drawnIn({40, 40, 980, 720}, 20000);
//     EXPECT_TRUE(xtest::pictureHolds(raster, p));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "toolbox/graphics/graprim.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"

namespace xtest {

// A box of pixels, both corners included.
struct PixelBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool holds(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The colour the screen shows for a colour number of the tool box (1..91).
inline PLATFORM::Pixel screenColour(int32_t number) {
    return PLATFORM::paletteColour(TLV::screenSlot(number));
}

// The colours of the tool box's screen pictures: the page's background,
// frames and texts, contour lines (colour 3), the coordinate grid's crosses
// and the grid lines of graphs, red (colour 2), the logo's tint.
inline constexpr PLATFORM::Pixel kPageWhite = PLATFORM::rgb(255, 255, 255);
inline constexpr PLATFORM::Pixel kInkBlack = PLATFORM::rgb(0, 0, 0);
inline constexpr PLATFORM::Pixel kLineBlue = PLATFORM::rgb(0, 0, 255);
inline constexpr PLATFORM::Pixel kGridGrey = PLATFORM::rgb(190, 190, 190);
inline constexpr PLATFORM::Pixel kMarkRed = PLATFORM::rgb(255, 0, 0);
inline constexpr PLATFORM::Pixel kCurveGreen = PLATFORM::rgb(0, 255, 0);
inline constexpr PLATFORM::Pixel kLogoTint = PLATFORM::rgb(0, 255, 198);

class Picture {
  public:
    struct Colour {
        PLATFORM::Pixel pixel = 0;
        int64_t atLeast = 1;
        bool boxed = false;
        PixelBox box;  // where that many of them lie, when boxed
    };

    // The raster's size (0 and 0: any).
    Picture& size(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        return *this;
    }
    // The background and how many pixels of it at least (by default a
    // tenth of the raster).
    Picture& background(PLATFORM::Pixel pixel, int64_t atLeast = -1) {
        background_ = pixel;
        backgroundAtLeast_ = atLeast;
        return *this;
    }
    // A colour drawn: at least that many pixels of it.
    Picture& colour(PLATFORM::Pixel pixel, int64_t atLeast) {
        colours_.push_back({pixel, atLeast, false, {}});
        return *this;
    }
    // A colour drawn with at least that many of its pixels in the box.
    Picture& colourIn(PLATFORM::Pixel pixel, const PixelBox& box, int64_t atLeast) {
        colours_.push_back({pixel, atLeast, true, box});
        return *this;
    }
    // The drawing: at least that many pixels other than the background in
    // the box.
    Picture& drawnIn(const PixelBox& box, int64_t atLeast) {
        drawnBox_ = box;
        drawnAtLeast_ = atLeast;
        return *this;
    }
    // At most that many pixels other than the background outside the box of
    // drawnIn (a picture that must stay inside its place).
    Picture& nothingOutside(int64_t atMost = 0) {
        outsideAtMost_ = atMost;
        return *this;
    }

    // The reasons why the raster is not the picture (empty: it is).
    std::vector<std::string> faults(const PLATFORM::Raster& r) const {
        std::vector<std::string> why;
        char text[200];
        if ((width_ != 0 || height_ != 0) && (r.width() != width_ || r.height() != height_)) {
            std::snprintf(text, sizeof text, "size %dx%d, not %dx%d", r.width(), r.height(), width_, height_);
            why.emplace_back(text);
            return why;
        }
        if (r.width() <= 0 || r.height() <= 0) {
            why.emplace_back("no raster");
            return why;
        }
        const int64_t all = static_cast<int64_t>(r.pixels().size());
        std::vector<int64_t> counts(colours_.size(), 0);
        int64_t back = 0, drawnInside = 0, drawnOutside = 0;
        for (int32_t y = 0; y < r.height(); ++y)
            for (int32_t x = 0; x < r.width(); ++x) {
                const PLATFORM::Pixel p = r.pixels()[static_cast<size_t>(y) * static_cast<size_t>(r.width()) +
                                                     static_cast<size_t>(x)];
                if (p == background_) {
                    ++back;
                } else if (drawnBox_.holds(x, y)) {
                    ++drawnInside;
                } else {
                    ++drawnOutside;
                }
                for (size_t k = 0; k < colours_.size(); ++k)
                    if (p == colours_[k].pixel && (!colours_[k].boxed || colours_[k].box.holds(x, y))) ++counts[k];
            }
        const int64_t backNeeded = backgroundAtLeast_ >= 0 ? backgroundAtLeast_ : all / 10;
        if (back < std::max<int64_t>(backNeeded, 1)) {
            std::snprintf(text, sizeof text, "%lld pixels of the background %06X, fewer than %lld",
                          static_cast<long long>(back), background_, static_cast<long long>(backNeeded));
            why.emplace_back(text);
        }
        for (size_t k = 0; k < colours_.size(); ++k)
            if (counts[k] < std::max<int64_t>(colours_[k].atLeast, 1)) {
                std::snprintf(text, sizeof text, "%lld pixels of the colour %06X%s, fewer than %lld",
                              static_cast<long long>(counts[k]), colours_[k].pixel,
                              colours_[k].boxed ? " in its box" : "", static_cast<long long>(colours_[k].atLeast));
                why.emplace_back(text);
            }
        if (drawnInside < std::max<int64_t>(drawnAtLeast_, 1)) {
            std::snprintf(text, sizeof text, "%lld pixels drawn in the box (%d,%d)-(%d,%d), fewer than %lld",
                          static_cast<long long>(drawnInside), drawnBox_.x0, drawnBox_.y0, drawnBox_.x1, drawnBox_.y1,
                          static_cast<long long>(drawnAtLeast_));
            why.emplace_back(text);
        }
        if (outsideAtMost_ >= 0 && drawnOutside > outsideAtMost_) {
            std::snprintf(text, sizeof text, "%lld pixels drawn outside the box, more than %lld",
                          static_cast<long long>(drawnOutside), static_cast<long long>(outsideAtMost_));
            why.emplace_back(text);
        }
        return why;
    }

    // The one-colour rasters of the raster's size that the expectation
    // still takes (it must take none).
    std::vector<PLATFORM::Pixel> oneColourPasses(int32_t width, int32_t height) const {
        std::vector<PLATFORM::Pixel> tried = {background_, PLATFORM::rgb(0, 0, 0), PLATFORM::rgb(255, 255, 255)};
        for (const Colour& c : colours_) tried.push_back(c.pixel);
        std::sort(tried.begin(), tried.end());
        tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
        std::vector<PLATFORM::Pixel> passed;
        for (const PLATFORM::Pixel p : tried)
            if (faults(PLATFORM::Raster(width, height, p)).empty()) passed.push_back(p);
        return passed;
    }

    // The frame pages of the raster's size that the expectation still
    // takes, by the colour of their lines (it must take none).
    std::vector<PLATFORM::Pixel> framePasses(int32_t width, int32_t height) const {
        const std::vector<PLATFORM::Pixel> tried = {PLATFORM::rgb(0, 0, 0)};
        std::vector<PixelBox> boxes = {{0, 0, width - 1, height - 1}, drawnBox_};
        for (const Colour& c : colours_)
            if (c.boxed) boxes.push_back(c.box);
        std::vector<PLATFORM::Pixel> passed;
        for (const PLATFORM::Pixel p : tried) {
            if (p == background_) continue;
            PLATFORM::Raster page(width, height, background_);
            for (const PixelBox& b : boxes) {
                const int32_t x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0);
                const int32_t x1 = std::min(b.x1, width - 1), y1 = std::min(b.y1, height - 1);
                if (x1 < x0 || y1 < y0) continue;
                page.fillRect(x0, y0, x1, std::min(y0 + 1, y1), p);
                page.fillRect(x0, std::max(y1 - 1, y0), x1, y1, p);
                page.fillRect(x0, y0, std::min(x0 + 1, x1), y1, p);
                page.fillRect(std::max(x1 - 1, x0), y0, x1, y1, p);
            }
            if (faults(page).empty()) passed.push_back(p);
        }
        return passed;
    }

  private:
    int32_t width_ = 0, height_ = 0;
    PLATFORM::Pixel background_ = PLATFORM::rgb(255, 255, 255);
    int64_t backgroundAtLeast_ = -1;
    std::vector<Colour> colours_;
    PixelBox drawnBox_;
    int64_t drawnAtLeast_ = 1;
    int64_t outsideAtMost_ = -1;
};

// A page of the tool box on the screen, 1024 x 768 pixels: mostly white,
// its black frame, coordinates and texts, the logo's tint, and at least
// drawn pixels other than white inside the page's frame; the colours of
// the drawing itself the caller adds (colourIn).
inline Picture screenPage(const PixelBox& frame, int64_t drawn) {
    Picture p;
    p.size(1024, 768)
        .background(kPageWhite, 1024 * 768 / 3)
        .colourIn(kInkBlack, frame, 3000)
        .colourIn(kLogoTint, frame, 50)
        .drawnIn(frame, drawn);
    return p;
}
// The frames of the pages: a contour map drawn by Geoisol's session (the
// map's frame 172..851 across), and a map shown through the main loop and
// in the real window (193..830).
inline constexpr PixelBox kToolMapFrame{165, 5, 860, 705};
inline constexpr PixelBox kToolMapInside{195, 38, 830, 670};
inline constexpr PixelBox kWindowMapFrame{185, 12, 840, 670};
inline constexpr PixelBox kWindowMapInside{230, 58, 795, 625};

// The tool box's title graphic on the screen: the coloured bands of its
// picture, its black frame and texts, a blue line, on white.
inline Picture titleGraphic() {
    return Picture()
        .size(1024, 768)
        .background(kPageWhite, 300000)
        .colourIn(PLATFORM::rgb(0xCA, 0x65, 0x00), {100, 160, 900, 560}, 50000)
        .colourIn(PLATFORM::rgb(0xFF, 0xC6, 0x00), {100, 160, 900, 560}, 20000)
        .colourIn(kInkBlack, {5, 60, 1018, 740}, 10000)
        .colourIn(kLineBlue, {100, 140, 900, 440}, 2000)
        .drawnIn({5, 60, 1018, 740}, 200000);
}

// A raster of a picture read from elsewhere (the pixels of a rendered page,
// three bytes a pixel, red, green, blue, row by row from the top).
inline PLATFORM::Raster rasterOfRgb(int32_t width, int32_t height, const std::vector<unsigned char>& rgb) {
    PLATFORM::Raster r(std::max(width, 0), std::max(height, 0), 0);
    if (rgb.size() < static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()) * 3) return PLATFORM::Raster();
    for (int32_t y = 0; y < r.height(); ++y)
        for (int32_t x = 0; x < r.width(); ++x) {
            const size_t k = 3 * (static_cast<size_t>(y) * static_cast<size_t>(r.width()) + static_cast<size_t>(x));
            r.set(x, y, PLATFORM::rgb(rgb[k], rgb[k + 1], rgb[k + 2]));
        }
    return r;
}

// The colours and the place of the drawing of a raster, for choosing an
// expectation: the count of each colour and the box of its pixels.
struct ColourSpread {
    int64_t count = 0;
    PixelBox box{1 << 30, 1 << 30, -1, -1};
};
inline std::map<PLATFORM::Pixel, ColourSpread> colourSpread(const PLATFORM::Raster& r) {
    std::map<PLATFORM::Pixel, ColourSpread> spread;
    for (int32_t y = 0; y < r.height(); ++y)
        for (int32_t x = 0; x < r.width(); ++x) {
            ColourSpread& s = spread[r.at(x, y)];
            ++s.count;
            s.box.x0 = std::min(s.box.x0, x);
            s.box.y0 = std::min(s.box.y0, y);
            s.box.x1 = std::max(s.box.x1, x);
            s.box.y1 = std::max(s.box.y1, y);
        }
    return spread;
}

// The check: the raster is the picture, and the picture is one that a
// blank or one-colour raster of the raster's size cannot be.
//
// Two switches of the environment serve whoever writes or doubts a picture
// test: VELDRA_PICTURE_SPREAD=1 prints the colours of every raster checked
// with their counts and boxes; VELDRA_PICTURE_PROBE=RRGGBB checks a raster
// of that one colour in place of the real one, so that a run of the picture
// tests with it shows each of them fail.
inline testing::AssertionResult pictureHolds(const PLATFORM::Raster& shown, const Picture& expected) {
    PLATFORM::Raster probe;
    const char* probeColour = std::getenv("VELDRA_PICTURE_PROBE");
    if (probeColour != nullptr && *probeColour != '\0')
        probe = PLATFORM::Raster(shown.width(), shown.height(),
                                 static_cast<PLATFORM::Pixel>(std::strtoul(probeColour, nullptr, 16)));
    const PLATFORM::Raster& r = probe.width() > 0 ? probe : shown;
    if (const char* spread = std::getenv("VELDRA_PICTURE_SPREAD"); spread != nullptr && *spread == '1') {
        std::vector<std::pair<int64_t, PLATFORM::Pixel>> top;
        const auto all = colourSpread(r);
        for (const auto& [p, s] : all) top.emplace_back(s.count, p);
        std::sort(top.rbegin(), top.rend());
        std::fprintf(stderr, "picture %dx%d, %zu colours:\n", r.width(), r.height(), all.size());
        for (size_t k = 0; k < std::min<size_t>(top.size(), 16); ++k) {
            const auto& s = all.at(top[k].second);
            std::fprintf(stderr, "  %06X x %lld in (%d,%d)-(%d,%d)\n", top[k].second, static_cast<long long>(s.count),
                         s.box.x0, s.box.y0, s.box.x1, s.box.y1);
        }
    }
    const int32_t w = std::max(r.width(), 1), h = std::max(r.height(), 1);
    const std::vector<PLATFORM::Pixel> passing = expected.oneColourPasses(w, h);
    if (!passing.empty()) {
        char text[120];
        std::snprintf(text, sizeof text, "the picture check takes a raster of the one colour %06X", passing.front());
        return testing::AssertionFailure() << text << ": it cannot fail on a blank picture";
    }
    const std::vector<PLATFORM::Pixel> frames = expected.framePasses(w, h);
    if (!frames.empty()) {
        char text[120];
        std::snprintf(text, sizeof text, "the picture check takes a page of frame lines alone, drawn in %06X",
                      frames.front());
        return testing::AssertionFailure() << text << ": it cannot fail on a page without its drawing";
    }
    const std::vector<std::string> why = expected.faults(r);
    if (why.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the raster is not the picture:";
    for (const std::string& s : why) failure << "\n  " << s;
    // What the raster holds, for the report: its five most frequent colours.
    std::map<PLATFORM::Pixel, int64_t> histogram;
    for (const PLATFORM::Pixel p : r.pixels()) ++histogram[p];
    std::vector<std::pair<int64_t, PLATFORM::Pixel>> top;
    for (const auto& [p, n] : histogram) top.emplace_back(n, p);
    std::sort(top.rbegin(), top.rend());
    failure << "\n  colours:";
    for (size_t k = 0; k < std::min<size_t>(top.size(), 5); ++k) {
        char text[64];
        std::snprintf(text, sizeof text, " %06X x %lld", top[k].second, static_cast<long long>(top[k].first));
        failure << text;
    }
    return failure;
}

}  // namespace xtest
