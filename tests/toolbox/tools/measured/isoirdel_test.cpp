// The module routines no menu action calls: the deletion of the points
// inside clearing polygons on a hand-made case (nested polygon dropped,
// vertices kept, both lists and the extra texts renumbered), the plan
// limits rounded to hundreds, kept in their dump and reused, the chain
// step test, the integer sort, the point labels, and the points display's
// question when there is nothing to draw.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/flapkt.h"
#include "toolbox/tools/measured/isoirdel.h"
#include "foundation/store/memory.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class ModuleRoutines : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        TLV::dialogHooks().affirm = nullptr;
        openStore(16);
        resetPlanLimits();
    }
    void TearDown() override {
        resetPlanLimits();
        ToolProjectFixture::TearDown();
    }
};

TEST_F(ModuleRoutines, PointsInsideClearingPolygonsGoAndTheListsFollow) {
    // 1-4 the square 0..10 (a clearing polygon), 5, 6, 9 inside it (a
    // clearing polygon of their own, which lies inside the square and is
    // dropped), 7 outside, 8 inside but a point of the line 8-7.
    std::vector<double> x{0, 10, 10, 0, 5, 2, 20, 5, 3}, y{0, 0, 10, 10, 5, 2, 20, 8, 7};
    std::vector<float> v{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back(FIXEDTEXT::fit("p" + std::to_string(i), 16));
    std::vector<char> a(9, 'a'), b(9, 'b');
    std::vector<int32_t> mark(9, 0);
    mark[6] = -1;  // point 7 carries a mark of its own
    int32_t status = 0, made = 0;
    MEMDEF(ARR::pasci, MEMORYMOD::kCharacter, 32, 2, 9, 0, 0, made, status);
    ASSERT_EQ(status, 0);
    const int32_t pasci = MEMNR(ARR::pasci);
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t l = 1; l <= 2; ++l) MEMWC2(pasci, "t" + std::to_string(l) + "p" + std::to_string(i), l, l, i, i, status);
    ClearedPoints p{x, y, v, names, a, b, mark};
    int32_t np = 9, marked = -1;
    std::vector<int32_t> polygons{-4, 1, 2, 3, 4, 2, 8, 7, -3, 5, 6, 9, 0};
    std::vector<int32_t> chain{3, 7, 5, 8, 2, 9, 1, 0};
    ISOIRDEL(p, np, marked, polygons, chain, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(np, 6);
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 6), (std::vector<double>{0, 10, 10, 0, 20, 5}));
    EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + 6), (std::vector<double>{0, 0, 10, 10, 20, 8}));
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 6), (std::vector<float>{1, 2, 3, 4, 7, 8}));
    EXPECT_EQ(FIXEDTEXT::trimRight(names[5]), "p8");
    EXPECT_EQ((std::vector<int32_t>(polygons.begin(), polygons.begin() + 9)),
              (std::vector<int32_t>{-4, 1, 2, 3, 4, 2, 6, 5, 0}));
    EXPECT_EQ(chain, (std::vector<int32_t>{3, 5, 0, 6, 2, 0, 1, 0}));
    // The extra texts moved with their points, pasci cut to them.
    const int32_t again = MEMNR(ARR::pasci);
    int32_t length = 0, rows = 0, columns = 0, d3 = 0, d4 = 0;
    MEMDIM(again, length, rows, columns, d3, d4, status);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 6);
    std::string text(32, ' ');
    MEMRC2(again, text, 2, 2, 5, 5, status);
    EXPECT_EQ(FIXEDTEXT::trimRight(text), "t2p7");
    MEMRC2(again, text, 1, 1, 6, 6, status);
    EXPECT_EQ(FIXEDTEXT::trimRight(text), "t1p8");
}

TEST_F(ModuleRoutines, OnlyLinesDeleteNothing) {
    std::vector<double> x{0, 10, 5}, y{0, 0, 5};
    std::vector<float> v(3);
    std::vector<std::string> n(3);
    std::vector<char> a(3), b(3);
    std::vector<int32_t> mark(3, 0);
    ClearedPoints p{x, y, v, n, a, b, mark};
    int32_t np = 3, marked = 0, status = 0;
    std::vector<int32_t> polygons{3, 1, 2, 3, 0}, chain{2, 3, 1, 0};
    ISOIRDEL(p, np, marked, polygons, chain, status);
    EXPECT_EQ(np, 3);
    EXPECT_EQ(polygons, (std::vector<int32_t>{3, 1, 2, 3, 0}));
    EXPECT_EQ(chain, (std::vector<int32_t>{2, 3, 1, 0}));
}

TEST_F(ModuleRoutines, PlanLimitsRoundToHundredsAndAreKept) {
    struct Case {
        double in[4], out[4];
    };
    const Case cases[] = {{{120.5, 880, -50, 301}, {100, 900, -100, 400}},
                          {{0, 0, 0, 0}, {0, 0, 0, 0}},
                          {{-150, -150, -250, -250}, {-200, 0, -300, -100}},
                          {{100, 200, 300, 400}, {100, 200, 300, 400}}};
    for (const auto& c : cases) {
        double a = c.in[0], b = c.in[1], d = c.in[2], e = c.in[3];
        roundPlanLimits(a, b, d, e);
        EXPECT_EQ(a, c.out[0]);
        EXPECT_EQ(b, c.out[1]);
        EXPECT_EQ(d, c.out[2]);
        EXPECT_EQ(e, c.out[3]);
    }
    // The first call rounds, shows the limits dialog (left as it is) and
    // writes the dump.
    fs::create_directories(projectFolder("geoout") / "save");
    ok();
    double x0 = 120.5, x1 = 880, y0 = -50, y1 = 301;
    int32_t status = -1;
    ISODMAX(x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(x0, 100.0);
    EXPECT_EQ(x1, 900.0);
    EXPECT_EQ(y0, -100.0);
    EXPECT_EQ(y1, 400.0);
    EXPECT_TRUE(fs::exists(projectFolder("geoout") / "save" / "clipsave"));
    const size_t dialogs = window().shownDialogs.size();
    EXPECT_GE(dialogs, 1u);
    // Overlapping data: the stored limits, no dialog.
    x0 = 150, x1 = 250, y0 = 0, y1 = 50;
    ISODMAX(x0, x1, y0, y1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(x0, 100.0);
    EXPECT_EQ(y1, 400.0);
    // Data beside them: unchanged and unrounded.
    x0 = 5000.5, x1 = 6000.5, y0 = 5000.5, y1 = 6000.5;
    ISODMAX(x0, x1, y0, y1, status);
    EXPECT_EQ(x0, 5000.5);
    EXPECT_EQ(y1, 6000.5);
    EXPECT_EQ(window().shownDialogs.size(), dialogs);
}

TEST(ModuleRoutineParts, ChainSteps) {
    const std::vector<int32_t> chain{4, 7, 9, 4};
    EXPECT_FALSE(STFOUND(7, chain, 1));
    EXPECT_TRUE(STFOUND(7, chain, 4));
    EXPECT_FALSE(STFOUND(9, chain, 4));
    EXPECT_FALSE(STFOUND(4, std::vector<int32_t>{4}, 1));
}

TEST(ModuleRoutineParts, IntegerSort) {
    struct Case {
        std::vector<int32_t> in, out;
        int32_t n;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{5}, {5}, 1},
        {{3, 1, 2}, {3, 1, 2}, 0},
        {{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11},
        {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 12},
        {{5, -3, 2, 9, -3}, {-3, -3, 2, 5, 9}, 5},
        {{4, 3, 2, 1}, {3, 4, 2, 1}, 2},
    };
    for (auto c : cases) {
        FLASOR(c.in, c.n);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(ModuleRoutineParts, PointNumberLabels) {
    EXPECT_EQ(pointNumberLabel(7), "7");
    EXPECT_EQ(pointNumberLabel(-9999), "-9999");
    EXPECT_EQ(pointNumberLabel(99999), "99999");
    // A label grows for a number wider than five columns.
    EXPECT_EQ(pointNumberLabel(123456), "123456");
    EXPECT_EQ(pointNumberLabel(-10000), "-10000");
}

TEST_F(ModuleRoutines, NoPointsAskOnlyWhetherToShowAll) {
    screen().answer(true);
    screen().answer(false);
    int32_t status = -1;
    FLAPKT("points", {}, {}, {}, 0, {}, 0, "none.lin", status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(screen().dialogs.size(), 2u);
    EXPECT_EQ(screen().dialogs[0].question, "Do you want to see all points");
}

}  // namespace
