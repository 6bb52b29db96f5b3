// The groundwater surface of a one-row model run by the engine against the
// closed form: an unconfined strip of 20 cells of 10 m in one row (bottom
// 0 m, top 40 m), kf 5e-4 m/s, between fixed heads of 30 m given to its
// first and 20 m to its last cell, which hold them at the strip's outer
// faces, run from 1 January to 1 March 2020 (far longer than the strip
// needs to settle) and its heads saved on 1 March. Steady unconfined flow
// between two fixed heads follows the Dupuit parabola, h(x)^2 = 30^2 -
// (30^2 - 20^2) (x - 1000) / 200 between the faces at 1000 and 1200. The
// section of "Sections h" along the row, drawn by the contour map tool
// through its dialogs, passes through the saved head of every crossed cell
// (the saved array read here from its file) at the middle of the cell's
// piece, those heads lie on the parabola at the cell centres within 5 mm
// (the cell scheme's error on cells of 10 m, 2 mm at the low end where
// the parabola bends most),
// and its entry edge is 1.5 h1 - 0.5 h2, the line of the first two heads
// carried on by half a cell, which meets the parabola's 30 m at the face
// within the parabola's bend over that reach (its second difference is 6
// mm a cell).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/sections/geocut.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/strip_tool_fixture.h"
#include "toolbox/tools/sections/sections_install.h"
#include "tests/support/whole_run_project.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

using STRIPTOOL::kCells, STRIPTOOL::kX0, STRIPTOOL::kWidth;

double closedForm(double x) { return STRIPTOOL::parabola(x, 20.0); }

// The strip (strip_tool_fixture.h) in place of the example's model, its
// heads saved on 1 March.
bool strip(const fs::path& folder, std::string& error) {
    STRIPTOOL::Tables t;
    t.times = {{"#time-unit", "", "", "calendar", "", "", "", ""},
               {"#beginn", "j", "20200101", "", "", "", "", ""},
               {"#end", "", "20200301", "", "", "", "", ""},
               {"#dtmax", "", "", "", "", "30", "", ""}};
    t.savedTime = {"DATUM", 'D', 8, 0};
    t.savedTimes = {{"20200301", "1", "1", "1", "1", "1", ""}};
    for (const auto& [is, h] : std::vector<std::pair<int, const char*>>{{1, "30.0"}, {kCells, "20.0"}}) {
        t.nodes.push_back({"rnd", "", std::to_string(is), "1", "1", "1", "h", "k"});
        t.values.push_back({"rnd", "", std::to_string(is), "1", "1", "20200101", "", "", h});
    }
    return STRIPTOOL::write(folder, t, error);
}

class StripSection : public StripToolFixture {
  protected:
    fs::path theRun(std::string& error) override {
        return EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "strip_run", strip, error);
    }
    void SetUp() override {
        ExampleToolFixture::SetUp();
        CONTOUR::install();
        SECTIONS::install();
        GEOISOL::toolServices().isopcut = STRIPTOOL::alongTheRow;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        ExampleToolFixture::TearDown();
    }
};

TEST_F(StripSection, TheGroundwaterSurfaceOfTheEngineRunFollowsTheClosedForm) {
    const int32_t file = position("h", "h_202003.01");
    ASSERT_GT(file, 0) << "the run saved no heads on 1 March";
    select(1082, GEOISOL::kHeadSections);
    ok();
    select(1053, file);
    ok();
    pressLabelled("No");  // a model of 200 m: not in centimetres
    ok();                 // the whole model
    cancel();  // no labels
    type(1002, "1");
    ok();  // one layer: the groundwater surface without a question
    window().menu(TLV::kMenuFile, 2);
    type(1052, "strip.lin");
    ok();
    ok();      // the window and exaggeration as they are
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    ASSERT_NO_FATAL_FAILURE(runContourTool());

    // The saved heads, read from the array file: little-endian reals after
    // the header record of 1024 bytes, one per cell (placed by the run's
    // topology).
    const std::vector<float> saved = StripToolFixture::saved("h_202003.01");
    ASSERT_EQ(saved.size(), static_cast<size_t>(kCells));
    for (int i = 0; i < kCells; ++i)
        EXPECT_NEAR(saved[static_cast<size_t>(i)], closedForm(kX0 + kWidth * (i + 0.5)), 5e-3) << "cell " << i + 1;

    const fs::path lin = found("strip.lin");
    ASSERT_FALSE(lin.empty());
    const std::vector<LineElement> h = lineFileLayer(readLineFile(lin.string()), "h");
    ASSERT_EQ(h.size(), 1u) << "one line: the heads change by at most 0.6 m a cell, below the jump of 2 m";
    const LineElement& line = h[0];
    // Points: the entry edge, the middle of each piece, the exit edge.
    ASSERT_EQ(line.x.size(), static_cast<size_t>(kCells) + 2);
    const double first = kX0 + 2.0, last = kX0 + kCells * kWidth - 2.0;
    EXPECT_NEAR(line.x.front(), first, 2e-3);
    EXPECT_NEAR(line.y.front(), 1.5 * saved[0] - 0.5 * saved[1], 2e-3);
    EXPECT_NEAR(line.y.front(), closedForm(kX0), 1e-2);  // the line carried on to the strip's end
    for (int i = 0; i < kCells; ++i) {
        const double from = std::max(first, kX0 + kWidth * i), to = std::min(last, kX0 + kWidth * (i + 1));
        EXPECT_NEAR(line.x[static_cast<size_t>(i) + 1], (from + to) / 2.0, 2e-3) << i;
        EXPECT_NEAR(line.y[static_cast<size_t>(i) + 1], saved[static_cast<size_t>(i)], 1e-3) << i;
    }
    EXPECT_NEAR(line.x.back(), last, 2e-3);
    EXPECT_NEAR(line.y.back(), saved[kCells - 1], 1e-3);
    // At the cell centres the line holds the closed form.
    for (int i = 1; i + 1 < kCells; ++i)
        EXPECT_NEAR(line.y[static_cast<size_t>(i) + 1], closedForm(kX0 + kWidth * (i + 0.5)), 5e-3) << i;
}

}  // namespace
