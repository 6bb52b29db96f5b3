// Polyline resampling and colours in the tool box.
#include <gtest/gtest.h>

#include <vector>

#include "toolbox/util/colors.h"
#include "toolbox/util/isospool.h"
#include "tests/support/toolbox_fixture.h"

namespace {

class Resampling : public ToolboxFixture {
  protected:
    // A straight line of n vertices at x = 0, 1, ..., n - 1.
    static void line(int32_t n, std::vector<double>& x, std::vector<double>& y) {
        x.clear();
        for (int32_t i = 0; i < n; ++i) x.push_back(i);
        y.assign(n, 0.0);
    }
};

std::vector<double> expectedXs(double last) {
    std::vector<double> xs{0};
    for (double v = 2.5; v <= 28.5; v += 2) xs.push_back(v);
    xs.push_back(last);
    return xs;
}

}  // namespace

TEST_F(Resampling, WalksTheLineInSteps) {
    openStore(8);  // a work area of 8 MB with the store open on it
    struct Case {
        const char* what;
        int32_t n;
        double step;
        std::vector<double> xs;  // empty: unchanged
    };
    const Case cases[] = {
        // The end vertex lies 1.5 beyond 28.5 and is added.
        {"31 vertices", 31, 2.5, expectedXs(30)},
        // 30.5 lies within 1.25 of the end vertex, which replaces it.
        {"32 vertices", 32, 2.5, expectedXs(31)},
        {"shorter than ten steps", 31, 3.1, {}},
        {"ten vertices", 10, 0.1, {}},
        {"segments longer than the step", 40, 0.9, {}},
        {"no step", 40, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> x, y;
        line(c.n, x, y);
        int32_t nout = -1, ierr = -1;
        TLV::ISOSPOOL(x, y, c.n, nout, c.step, ierr);
        EXPECT_EQ(ierr, 0) << c.what;
        if (c.xs.empty()) {
            EXPECT_EQ(nout, c.n) << c.what;
            std::vector<double> unchanged, zeros;
            line(c.n, unchanged, zeros);
            EXPECT_EQ(x, unchanged) << c.what;
        } else {
            ASSERT_EQ(nout, static_cast<int32_t>(c.xs.size())) << c.what;
            for (int32_t i = 0; i < nout; ++i) EXPECT_NEAR(x[i], c.xs[i], 1e-12) << c.what << " point " << i;
        }

        // ISOSPUL walks the same into the caller's arrays.
        std::vector<double> xs(80, -7), ys(80, -7);
        std::vector<double> x0, y0;
        line(c.n, x0, y0);
        int32_t m = 80;
        TLV::ISOSPUL(x0, y0, c.n, xs, ys, m, c.step, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(m, nout) << c.what;
        for (int32_t i = 0; i < m; ++i) EXPECT_EQ(xs[i], x[i]) << c.what << " point " << i;
    }
    // The scratch block is closed again.
    EXPECT_EQ(AREA::state().depth, 1);
}

TEST_F(Resampling, AShortWorkAreaIsReported) {
    // Every chunk of scratch space but one is taken: the second array of
    // the walk finds none.
    openStore(8);  // a work area of 8 MB with the store open on it
    int32_t status = 0;
    AREABOPN("fill", status);
    for (int32_t k = 0; k < AREA::kMaxChunks - 1; ++k) ASSERT_NE(IAREA(1), 0);
    std::vector<double> x, y;
    line(31, x, y);
    int32_t nout = -1, ierr = 0;
    TLV::ISOSPOOL(x, y, 31, nout, 2.5, ierr);
    EXPECT_GT(ierr, 0);
    EXPECT_EQ(nout, 31);
    EXPECT_NE(lastBox()[0].find("Insufficient memory"), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isospool"});
    EXPECT_EQ(AREA::state().depth, 2);
    AREABCLS("fill", status);
}

TEST(Colours, ConversionsBetweenRgbAndHsv) {
    COLORS::Hsv hsv{};
    COLORS::RGBTOHSV(255, 0, 0, hsv);
    EXPECT_EQ(hsv, (COLORS::Hsv{0, 100, 100}));
    COLORS::RGBTOHSV(255, 0, 128, hsv);
    EXPECT_EQ(hsv[0], 329);
    COLORS::RGBTOHSV(0, 0, 0, hsv);
    EXPECT_EQ(hsv, (COLORS::Hsv{0, 0, 0}));
    int32_t r = -1, g = -1, b = -1;
    COLORS::HSVTORGB({120, 100, 100}, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{0, 255, 0}));
    COLORS::HSVTORGB({0, 0, 50}, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{127, 127, 127}));
    COLORS::HSVTORGB({360, 100, 100}, r, g, b);  // the hue of 360 is the hue of 0
    EXPECT_EQ((std::array{r, g, b}), (std::array{255, 0, 0}));
    COLORS::HSVTORGB({240, 150, -5}, r, g, b);  // held to 0..100
    EXPECT_EQ((std::array{r, g, b}), (std::array{0, 0, 0}));
    // Each of the six sectors of the hue.
    for (int32_t hue = 0; hue < 360; hue += 60) {
        COLORS::HSVTORGB({hue, 100, 100}, r, g, b);
        COLORS::RGBTOHSV(r, g, b, hsv);
        EXPECT_EQ(hsv, (COLORS::Hsv{hue, 100, 100})) << hue;
    }
}

TEST(Colours, NearestColoursOfAPalette) {
    // A palette indexed from 0: white, black, then red, green, blue, a
    // darker red and two dark greys.
    const std::vector<COLORS::Hsv> pens{{0, 0, 100},     {0, 0, 0},    {0, 100, 100}, {120, 100, 100},
                                        {240, 100, 100}, {0, 100, 60}, {0, 0, 10},    {0, 0, 5}};
    const COLORS::Palette palette{pens, 0};
    const std::vector<COLORS::Hsv> colours{{200, 50, 10}, {0, 2, 100},  {10, 90, 95}, {130, 80, 90},
                                           {0, 100, 55},  {50, 50, 50}, {0, 0, 8},    {0, 1, 98}};
    std::vector<int32_t> index{-1, -1, -1, -1, -1, 5, -1, -1};
    COLORS::NEARCOL(colours, palette, index);
    EXPECT_EQ(index, (std::vector<int32_t>{1, 0, 2, 3, 5, 5, 1, 0}));

    // The second form overwrites what is assigned; the dark and the white
    // match are found once, for the first such colour.
    std::vector<int32_t> again{0, 0, 0, 0, 0, -1, 0, 0};
    COLORS::NEARCOL2(colours, palette, again);
    EXPECT_EQ(again, (std::vector<int32_t>{6, 0, 2, 3, 5, -1, 6, 0}));
    // The palette's own index range is written.
    const COLORS::Palette shifted{pens, 16};
    std::vector<int32_t> third{-1, -1, -1};
    COLORS::NEARCOL(std::span(colours).first(3), shifted, third);
    EXPECT_EQ(third, (std::vector<int32_t>{1, 0, 18}));
    // Without any dark or white pen the second form gives -1 for them.
    const COLORS::Palette bright{std::span(pens).subspan(2, 3), 0};
    std::vector<int32_t> fourth{0, 0};
    COLORS::NEARCOL2(std::span(colours).first(2), bright, fourth);
    EXPECT_EQ(fourth, (std::vector<int32_t>{-1, -1}));
}
