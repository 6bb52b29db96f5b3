// The object-file export of diagrams and time graphs, called as the
// save-as routines call it and read back by the tests' own line-file
// reader: the object's frame where the object and letter sizes put it
// (worked out by hand), the diagram box of 45000 x 30000 drawing units
// (40000 beside a legend) mapped into it, and Cancel at each question
// leaving the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "tests/support/plot_export_fixture.h"

namespace {

using namespace PLOTEXPORT;

constexpr float kNone = -1.0e38f;

class ObjectExport : public PlotExportFixture {
  protected:
    void diagram() {
        build({frame(0.0, 100.0, 0.0, 10.0, "", {"*xdim: Distance in m", "*ydim: Head in m"}),
               {2, 3, 4, 1, 0, kNone, "", {10.0, 90.0}, {2.0, 8.0}}});
    }
    // The first five-point element of the object: its page frame.
    static bool pageFrame(const LineFile& f, double& x0, double& x1, double& y0, double& y1) {
        for (const LineElement& e : f.elements)
            if (e.np == 5 && e.x.size() == 5) {
                x0 = *std::min_element(e.x.begin(), e.x.end());
                x1 = *std::max_element(e.x.begin(), e.x.end());
                y0 = *std::min_element(e.y.begin(), e.y.end());
                y1 = *std::max_element(e.y.begin(), e.y.end());
                return true;
            }
        return false;
    }
};

TEST_F(ObjectExport, TheDiagramBoxSitsInTheObjectFrame) {
    struct Case {
        bool legend;
        double lower, upper;  // the frame's lower and upper edge in metres of the object
    };
    // An object of 20 cm at letters of 10 mm: scale 1:200000, letters of
    // 2000 units, margin M 6000; without a Z-axis title the margins are
    // 3M, 0.5M and 2.5M: left 18000 / 200000 = 0.09, right (40000 - 3000)
    // / 200000 = 0.185; a = 30000 / 45000 (or / 40000 beside a legend):
    // lower M a / h, upper (40000 - 15000) a / h.
    const std::vector<Case> cases = {{false, 6000.0 * (2.0 / 3.0) / 200000.0, 25000.0 * (2.0 / 3.0) / 200000.0},
                                     {true, 6000.0 * 0.75 / 200000.0, 25000.0 * 0.75 / 200000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::fill(xs_.begin(), xs_.end(), 0.0);
        std::fill(ys_.begin(), ys_.end(), 0.0);
        diagram();
        if (c.legend) {
            int32_t index = 0, status = 0;
            MEMDEF(ARR::isolab, MEMORYMOD::kCharacter, 72, 2, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
        ok();  // limits
        ok();  // object size 20 cm
        ok();  // letter size 10 mm
        const std::string name = c.legend ? "legend.tlo" : "diagram.tlo";
        ASSERT_EQ(exportDiagram(TLV::kDeviceObject, file(name), false), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxSays(name + " saved"));
        EXPECT_EQ(EXPORT.scale, 200000);
        const LineFile f = readLineFile(file(name));
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ASSERT_TRUE(pageFrame(f, x0, x1, y0, y1));
        // The object file holds its coordinates to five decimals.
        EXPECT_NEAR(x0, 0.09, 1e-5);
        EXPECT_NEAR(x1, 0.185, 1e-5);
        EXPECT_NEAR(y0, c.lower, 1e-5);
        EXPECT_NEAR(y1, c.upper, 1e-5);
        // The diagram's line inside the frame.
        bool inside = false;
        for (const LineElement& e : f.elements)
            if (e.kind == 0 && e.colour == 4 && !e.x.empty())
                inside = e.x.front() > x0 && e.x.back() < x1 && e.y.front() > y0 && e.y.back() < y1;
        EXPECT_TRUE(inside);
        if (c.legend) {
            MEMDL(MEMNR(ARR::isolab));
        }
    }
}

// The object of a time graph on a calendar axis takes the window's axis:
// its frame from 01.01.2019 to 31.12.2020 (730 days) is taken, as the
// window takes it, at its calendar limits of whole quarters, 01.01.2019 to
// 01.01.2021 (731 days). By hand, in the axis box of width W from X0: the
// line over the frame's dates ends at X0 + 730/731 W (the frame's own
// limits put it at X0 + W), and the grid stands at the quarter starts
// inside, days 90, 181, 273, 365, 456, 547 and 639 of the 731.
TEST_F(ObjectExport, ATimeGraphObjectTakesTheWindowsCalendarAxis) {
    const double d0 = 6940.0 * 86400.0;  // 01.01.2019, 6940 days after 01.01.2000
    const double d1 = d0 + 730.0 * 86400.0;
    build({{0, 0, 0, 0, -1, kNone, "y", {}, {}, {"*tdim: k 01.01.2000", "*ydim: h in m NHN"}},
           {5, 1, 0, 0, 0, kNone, "", {d0, d1, d1, d0, d0}, {96.0, 96.0, 100.0, 100.0, 96.0}},
           {2, 3, 4, 1, 0, kNone, "", {d0, d1}, {97.0, 99.0}}});
    ok();  // limits
    ok();  // object size
    ok();  // letter size
    ASSERT_EQ(exportDiagram(TLV::kDeviceObject, file("tg.tlo"), true), 0);
    const LineFile f = readLineFile(file("tg.tlo"));
    double px0 = 0, px1 = 0, py0 = 0, py1 = 0;
    ASSERT_TRUE(pageFrame(f, px0, px1, py0, py1));
    // The axis box: the widest frame of five points inside the page's.
    double x0 = 0.0, x1 = 0.0;
    const LineElement* line = nullptr;
    std::set<double> grid;
    for (const LineElement& e : f.elements) {
        if (e.x.empty()) continue;
        const auto [lo, hi] = std::minmax_element(e.x.begin(), e.x.end());
        if (e.np == 5 && e.kind == 0 && e.colour == 1 && *lo > px0 && *hi < px1 && *hi - *lo > x1 - x0)
            x0 = *lo, x1 = *hi;
        if (e.kind == 0 && e.colour == 4) line = &e;
        if (e.kind == 0 && e.colour == 9 && e.np == 2 && e.x[0] == e.x[1]) grid.insert(e.x[0]);
    }
    ASSERT_GT(x1 - x0, 0.01);
    ASSERT_NE(line, nullptr);
    const double w = x1 - x0;
    // The object file holds its coordinates to five decimals.
    EXPECT_NEAR(line->x.front(), x0, 2e-5);
    EXPECT_NEAR(line->x.back(), x0 + 730.0 / 731.0 * w, 2e-5);
    std::vector<double> expected;
    for (const double day : {90.0, 181.0, 273.0, 365.0, 456.0, 547.0, 639.0}) expected.push_back(x0 + day / 731.0 * w);
    ASSERT_EQ(grid.size(), expected.size()) << ::testing::PrintToString(grid);
    size_t k = 0;
    for (const double x : grid) EXPECT_NEAR(x, expected[k++], 2e-5);
}

TEST_F(ObjectExport, CancelAtEveryQuestionWritesNothing) {
    diagram();
    std::ofstream(file("diagram.tlo"), std::ios::binary) << "an older object";
    const auto before = listing();
    for (int question = 0; question < 3; ++question) {
        SCOPED_TRACE(question);
        for (int k = 0; k < question; ++k) ok();
        cancel();
        EXPECT_EQ(exportDiagram(TLV::kDeviceObject, file("diagram.tlo"), false), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(listing(), before);
        EXPECT_FALSE(boxShown("saved"));
    }
}

}  // namespace
