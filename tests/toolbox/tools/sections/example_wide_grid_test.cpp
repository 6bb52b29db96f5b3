// "Sections h" of the contour map tool on the whole run of a model of 1,010
// columns, more than the 1,000 lines of the magnifier record's tables: one
// row of cells of 10 m from x = 0 with given heads of 100 m on column 995
// and 90 m on column 1,010, the second on the model's east face, and a
// magnifier dividing the columns 999 to 1,002 2 x 2. The heads fall
// linearly from the centre of column 995 (9,945 m) to the east face
// (10,100 m): h(x) = 100 m - 10 m x (x - 9,945 m) / 155 m, in the main
// cells and in the magnifier's. The section along the magnifier's first row
// of cells (y = 2.5 m) from column 996 to the east face passes through the
// saved head of every crossed cell at the middle of the cell's piece: the
// three main cells west of the magnifier, its eight cells of 5 m and the
// eight main cells east of it, each at the head of the closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/block_walk.h"
#include "tests/support/section_trace.h"
#include "tests/support/wide_grid_tool_fixture.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/sections/geocut.h"
#include "toolbox/tools/sections/sections_install.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrom = 9952.0, kTo = 10098.0, kRow = 2.5;

double closedForm(double x) {
    return 100.0 - 10.0 * (x - 9945.0) / 155.0;
}

class WideGridSection : public WideGridToolFixture {
  protected:
    widegrid::GridCase gridCase() const override {
        widegrid::GridCase c{"ThousandTenColumnsMagnifiedSection", 1010, 1, 1, false, 995, 1010, false, 4, 3, 2};
        c.saved = true;
        c.magnifier = true;
        return c;
    }
    void SetUp() override {
        WideGridToolFixture::SetUp();
        std::error_code ec;
        fs::create_directories(project_ / "isoline", ec);  // the section's encodings
        CONTOUR::install();
        SECTIONS::install();
        GEOISOL::toolServices().isopcut = sectiontrace::alongRow<kFrom, kTo, kRow>;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        WideGridToolFixture::TearDown();
    }
};

TEST_F(WideGridSection, TheSectionAcrossColumn1000FollowsTheClosedForm) {
    const int32_t file = position("h", "h_202001.11");
    ASSERT_GT(file, 0);
    select(1082, GEOISOL::kHeadSections);
    ok();
    select(1053, file);
    ok();
    ok();      // the whole model
    cancel();  // no labels
    type(1002, "1");
    ok();  // one layer: the groundwater surface without a question
    // The section as drawn (the heads above the model's top at 0 m lie
    // above the window that a saved file is cut to): the line of the
    // heads and the bottom at -10 m, exaggerated alike.
    std::vector<double> hx, hy, bottom;
    look([&] {
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 2000, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                     std::span<const double> y) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (element.kind != 0 || element.np < 2) return;
            const auto n = static_cast<size_t>(element.np);
            if (layer == "h") {
                hx.insert(hx.end(), x.begin(), x.begin() + n);
                hy.insert(hy.end(), y.begin(), y.begin() + n);
            }
            if (layer == "Bottom") bottom.insert(bottom.end(), y.begin(), y.begin() + n);
        });
    });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "wide.lin");
    ok();
    ok();      // the window and exaggeration as they are
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();

    ASSERT_FALSE(bottom.empty());
    const double exaggeration = -bottom.front() / 10.0;
    ASSERT_GT(exaggeration, 0.0);
    for (const double b : bottom) EXPECT_NEAR(b, -10.0 * exaggeration, 1e-6);
    // The line's stations from the trace's start, along x.
    ASSERT_FALSE(hx.empty());
    const double shift = kFrom - hx.front();
    for (double& x : hx) x += shift;
    // The line runs along the whole trace, sampled from the plan grid of
    // the cells' heads: at the centre of each crossed cell away from the
    // ends of the trace and of the model, where the grid's edge nodes bend
    // it (columns 997 and 998, the magnifier's eight cells of 5 m from
    // 9,980 m, columns 1,003 to 1,008), it passes through the cell's head,
    // that of the closed form.
    ASSERT_GE(hx.size(), 100u);
    EXPECT_NEAR(hx.back(), kTo, 0.5);
    std::vector<double> centres;
    for (int k = 1; k < 3; ++k) centres.push_back(9955.0 + 10.0 * k);
    for (int k = 0; k < 8; ++k) centres.push_back(9982.5 + 5.0 * k);
    for (int k = 0; k < 6; ++k) centres.push_back(10025.0 + 10.0 * k);
    for (const double c : centres) {
        const auto above = std::lower_bound(hx.begin(), hx.end(), c);
        ASSERT_TRUE(above != hx.begin() && above != hx.end()) << c;
        const size_t k = static_cast<size_t>(above - hx.begin());
        const double t = (c - hx[k - 1]) / (hx[k] - hx[k - 1]);
        const double h = ((1.0 - t) * hy[k - 1] + t * hy[k]) / exaggeration;
        EXPECT_NEAR(h, closedForm(c), 1e-2) << "at " << c;
    }
}

}  // namespace
