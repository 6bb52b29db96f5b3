// One element of a windowed copy of a line graphics file: what is written
// whole, what is dropped and what is clipped, each piece as the writer
// receives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/linegraphics/line_window_copy.h"

namespace {

struct Piece {
    int32_t np;
    float value;
    std::vector<double> x, y;
};

struct Case {
    const char* what;
    bool windowed;
    int32_t kind;
    std::vector<double> x, y;
    std::vector<Piece> expected;
};

const ClipWindow kWindow{.xmin = 100.0, .xmax = 200.0, .ymin = 100.0, .ymax = 200.0};

std::vector<Piece> copy(const ClipWindow& window, bool windowed, int32_t kind, std::vector<double> x,
                        std::vector<double> y, std::vector<double>& px, std::vector<double>& py) {
    std::vector<Piece> out;
    const bool ok = LINEWINDOW::copyElement(
        window, windowed, x, y, static_cast<int32_t>(x.size()), 0, kind, 7.5f, "element", px, py,
        [&](int32_t np, float value, std::span<const double> wx, std::span<const double> wy) {
            out.push_back({np, value, {wx.begin(), wx.end()}, {wy.begin(), wy.end()}});
            return true;
        });
    EXPECT_TRUE(ok);
    return out;
}

}  // namespace

TEST(LineWindowCopy, ElementsByKindAndPlace) {
    const std::vector<Case> cases = {
        {"no window: whole, outside points too", false, 0, {0, 500}, {0, 500}, {{2, 7.5f, {0, 500}, {0, 500}}}},
        {"a single point inside", true, 2, {150}, {150}, {{1, 7.5f, {150}, {150}}}},
        {"a single point on the edge", true, 2, {100}, {200}, {{1, 7.5f, {100}, {200}}}},
        {"a single point outside", true, 2, {99.9}, {150}, {}},
        {"a line across: its inside piece", true, 0, {50, 250}, {150, 150}, {{2, 7.5f, {100, 200}, {150, 150}}}},
        {"a line outside: nothing", true, 0, {0, 50}, {0, 50}, {}},
        // The clipping leaves other kinds alone: they go over whole, wherever
        // they lie, and never as the pieces of the element before.
        {"kind 4 across the window", true, 4, {50, 150, 250}, {150, 150, 150},
         {{3, 7.5f, {50, 150, 250}, {150, 150, 150}}}},
        {"a layer element with points", true, -1, {0, 10}, {0, 10}, {{2, 7.5f, {0, 10}, {0, 10}}}},
        {"a circle of kind 10", true, 10, {150, 160}, {150, 150}, {{2, 7.5f, {150, 160}, {150, 150}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The work space still holds the pieces of a line clipped before.
        std::vector<double> px(2 * c.x.size() + 8), py(2 * c.x.size() + 8);
        copy(kWindow, true, 0, {50, 250}, {120, 120}, px, py);
        const std::vector<Piece> got = copy(kWindow, c.windowed, c.kind, c.x, c.y, px, py);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].np, c.expected[k].np);
            EXPECT_EQ(got[k].value, c.expected[k].value);
            EXPECT_EQ(got[k].x, c.expected[k].x);
            EXPECT_EQ(got[k].y, c.expected[k].y);
        }
    }
}

TEST(LineWindowCopy, AFailedWriteStopsTheElement) {
    // A line through the window twice gives two pieces; the first refused
    // write ends the copy.
    std::vector<double> x{50, 250, 250, 50, 50}, y{150, 150, 160, 160, 150}, px(20), py(20);
    int32_t calls = 0;
    const bool ok = LINEWINDOW::copyElement(kWindow, true, x, y, 5, 0, 0, 0.0f, "", px, py,
                                            [&](int32_t, float, std::span<const double>, std::span<const double>) {
                                                ++calls;
                                                return false;
                                            });
    EXPECT_FALSE(ok);
    EXPECT_EQ(calls, 1);
}

TEST(LineWindowCopy, TheFrameTakesTheWindow) {
    std::vector<double> x{0, 1000, 1000, 0, 0, 9}, y{0, 0, 1000, 1000, 0, 9};
    LINEWINDOW::placeFrame(ClipWindow{}, x, y);  // no window: the frame stays
    EXPECT_EQ(x, (std::vector<double>{0, 1000, 1000, 0, 0, 9}));
    LINEWINDOW::placeFrame(kWindow, x, y);
    EXPECT_EQ(x, (std::vector<double>{100, 200, 200, 100, 100, 9}));
    EXPECT_EQ(y, (std::vector<double>{100, 100, 200, 200, 100, 9}));
}
