// The small value dialogs driven headless: raster spacings with their
// counts and remembered spacings, the section line, the flow-arrow
// proposal and caption, and the period of measured values.
#include <gtest/gtest.h>

#include "tests/support/optdlg_fixture.h"
#include "toolbox/dialog/smalldialogs.h"

namespace {

using namespace OPTDLG;

class Small : public OptionDialogFixture {};

TEST_F(Small, GridSpacings) {
    INSTALL.language = 1;
    // The first use: an unchanged OK brings the dialog back once.
    ok();
    ok();
    int32_t nx = 0, ny = 0;
    GETGRID(0, 1000, 0, 900, nx, ny);
    EXPECT_EQ(nx, 41);
    EXPECT_EQ(ny, 37);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[0].text(1134), "dx and dy for iso areas (41x37)");
    EXPECT_EQ(window().shownDialogs[0].templateId, 223);
    // The next call with the same range: one OK.
    window().shownDialogs.clear();
    ok();
    GETGRID(0, 1000, 0, 900, nx, ny);
    EXPECT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_EQ(nx, 41);
    // dx 200 gives 6 lines: refused, 1000/9 and 10 lines.
    window().shownDialogs.clear();
    type(1132, "200");
    ok();
    look([&] {
        EXPECT_EQ(window().openNow->text(1132), "111.111");
        EXPECT_EQ(window().openNow->text(1134), "dx and dy for iso areas (10x37)");
    });
    ok();
    GETGRID(0, 1000, 0, 900, nx, ny);
    EXPECT_EQ(nx, 10);
    EXPECT_EQ(ny, 37);
    // A spacing of 0 or below is refused the same way; the raster keeps
    // its own spacing of 10.
    type(1133, "-1");
    ok();
    ok();
    GETGRID(0, 1000, 0, 900, nx, ny);
    EXPECT_EQ(ny, 10);
    INSTALL.language = 2;
    ok();
    ok();
    GETRASTER(0, 100, 0, 50, nx, ny);
    const auto& first = window().shownDialogs[window().shownDialogs.size() - 2];
    EXPECT_EQ(first.text(1134), "dx und dy f\xFCr Rasterung (11x6)");
    EXPECT_EQ(first.text(1132), "10");
    // 6 lines in y: refused.
    EXPECT_EQ(ny, 10);
    EXPECT_EQ(nx, 11);
    cancel();
    GETRASTER(0, 100, 0, 50, nx, ny);
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(OPTMEM.rasterCounts[0], 0);
}

TEST_F(Small, SectionLine) {
    double x1 = 5.25, y1 = 12.5, x2 = 0, y2 = 100;
    ok();
    GETP1P2(x1, y1, x2, y2);
    EXPECT_EQ(lastShown().text(1090), "      5.2");  // 5.25 holds 5.2499...
    EXPECT_EQ(lastShown().text(1091), "13");
    EXPECT_EQ(lastShown().text(1092), "0");
    EXPECT_DOUBLE_EQ(x1, 5.2);
    // Later calls propose the line accepted last; two equal points are
    // refused; an unreadable y1 keeps its value.
    double a = 1, b = 2, c = 3, d = 4;
    type(1090, "0.5");
    type(1091, "2");
    type(1092, "0.5");
    type(1093, "2");
    ok();
    type(1090, "0,5");
    type(1091, "x");
    type(1092, "0.5");
    type(1093, "3");
    ok();
    GETP1P2(a, b, c, d);
    EXPECT_EQ(window().shownDialogs[1].text(1090), "      5.2");
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 13.0);
    EXPECT_EQ(d, 3.0);
    cancel();
    GETP1P2(a, b, c, d);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(d, 0.0);
}

TEST_F(Small, FlowArrows) {
    INSTALL.language = 1;
    ok();
    float spacing = 0, length = 0;
    GETPFEIL(1, 10000, spacing, length);
    EXPECT_FLOAT_EQ(spacing, 200.0f);
    EXPECT_FLOAT_EQ(length, 100.0f);
    EXPECT_EQ(lastShown().text(1087), "Distance of flow arrows: 200  m, length: 100 m for v=1 m/d");
    ok();
    GETPFEIL(2, 10000, spacing, length);
    EXPECT_FLOAT_EQ(spacing, 500.0f);
    EXPECT_FLOAT_EQ(length, 200.0f);
    // The spacing from character position 46.
    EXPECT_EQ(lastShown().text(1087), "For |dh/ds| = 1:250 arrow distance:" + std::string(10, ' ') +
                                          "500 m, arrow length 200 m");
    // An unreadable spacing keeps the proposal; an unreadable length shows
    // the dialog again; no range check.
    type(10881, "x");
    type(10891, "y");
    ok();
    type(10891, "-5");
    ok();
    GETPFEIL(1, 10000, spacing, length);
    EXPECT_FLOAT_EQ(spacing, 200.0f);
    EXPECT_FLOAT_EQ(length, -5.0f);
    cancel();
    GETPFEIL(1, 10000, spacing, length);
    EXPECT_EQ(spacing, 0.0f);
    EXPECT_EQ(length, 0.0f);
}

TEST_F(Small, PeriodOfMeasuredValues) {
    std::string from = "01.01.2000", to = "31.12.2000";
    type(1113, "30.02.2001");
    ok();
    // Reversed dates are refused too.
    type(1113, "01.06.2001");
    type(1114, "01.01.2001");
    ok();
    type(1113, "01.01.2001");
    type(1114, " 1.06.2001");
    ok();
    GETMSDAT(from, to);
    EXPECT_EQ(window().shownDialogs.size(), 3u);
    EXPECT_EQ(window().shownDialogs[0].templateId, 121);
    EXPECT_EQ(from, "01.01.2001");
    EXPECT_EQ(to, "01.06.2001");
    cancel();
    GETMSDAT(from, to);
    EXPECT_EQ(from, std::string(10, ' '));
}

}  // namespace
