// The section frame on its own, on the object file: the distance grid of
// kilometre scales (short and long sections), the tick frame of large
// scales, the elevations at exaggerated positions, line styles (edges
// solid in colour 1, inner lines dashed in colour 9) and the graphic type
// code.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/page_fixture.h"
#include "tests/support/plot_readers.h"
#include "tests/support/section_exports.h"
#include "toolbox/compose/sectionframe.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;

class SectionFrame : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        setGraphicFileName(file("section.tlv"));
    }
    std::vector<LineElement> frame(double x0, double x1, double y0, double y1, float e, int32_t scale) {
        DRAW.device = kDeviceObject;
        DRAW.page = WorldWindow{x0 - 1000.0, x1 + 1000.0, y0 - 1000.0, y1 + 1000.0};
        DRAW.plan = WorldWindow{x0, x1, y0, y1};
        identityPlacement();
        DRAW.labelLetterSize = 20.0f;
        int32_t status = -1;
        GRAOPIWS(0, status);
        EXPECT_EQ(status, 0);
        GRATXTH(20.0f);
        COMPOSE::GRAFRAMC(x0, x1, y0, y1, e, scale, status);
        EXPECT_EQ(status, 0);
        GRASTP();
        return objectElements(file("section.tlo"));
    }
    static std::vector<double> verticals() {
        std::vector<double> v;
        for (int i = 0; i < PAGE.gridLines.verticalCount; ++i) v.push_back(PAGE.gridLines.vertical[static_cast<size_t>(i)].x0);
        return v;
    }
    static std::vector<double> horizontals() {
        std::vector<double> v;
        for (int i = 0; i < PAGE.gridLines.horizontalCount; ++i)
            v.push_back(PAGE.gridLines.horizontal[static_cast<size_t>(i)].y0);
        return v;
    }
};

TEST_F(SectionFrame, DistanceGridOfKilometreScales) {
    // 1:10000, 0 to 2500: a short section, lines every 100 m.
    auto elements = frame(0.0, 2500.0, 500.0, 1500.0, 10.0f, 10000);
    std::vector<double> expected;
    for (int i = 0; i <= 25; ++i) expected.push_back(100.0 * i);
    EXPECT_EQ(verticals(), expected);
    // The lines at 0 and 2500 are solid in colour 1, the others dashed in
    // colour 9 (several pieces each).
    int solidEdges = 0, dashed = 0;
    for (const auto& e : elements) {
        if (e.kind != 0 || e.x.size() != 2 || e.x[0] != e.x[1]) continue;
        if ((e.x[0] == 0.0 || e.x[0] == 2500.0) && e.y[0] == 500.0 && e.y[1] == 1500.0 && e.colour == 1) ++solidEdges;
        if (e.x[0] == 1200.0 && e.colour == 9) ++dashed;
    }
    EXPECT_EQ(solidEdges, 2);
    EXPECT_GT(dashed, 2);
    // 0 to 12000: a long one, every kilometre.
    frame(0.0, 12000.0, 500.0, 1500.0, 10.0f, 10000);
    expected.clear();
    for (int i = 0; i <= 12; ++i) expected.push_back(1000.0 * i);
    EXPECT_EQ(verticals(), expected);
    // 1:60000 from 12.345 km: every 2 km from kilometre 14.
    frame(12345.0, 60000.0, 500.0, 1500.0, 10.0f, 60000);
    ASSERT_FALSE(verticals().empty());
    EXPECT_EQ(verticals()[0], 14000.0);
    EXPECT_EQ(verticals()[1], 16000.0);
}

// A file's distance grid takes the step of the window that shows the
// section (DRAW.fit...): a section from 50 to 2050 at 1:10000 is short on
// its own (lines every 100 m from 100 to 2000), but its window, rounded
// to 0 to 3000, is not: the file's lines stand at 1000 and 2000, as the
// window's. A window of 0 to 2500 (its edge kept on a multiple of 250)
// stays short, every 100 m.
TEST_F(SectionFrame, AFilesDistanceGridTakesTheStepOfTheWindowShowingIt) {
    frame(50.0, 2050.0, 500.0, 1500.0, 10.0f, 10000);
    std::vector<double> expected;
    for (int i = 1; i <= 20; ++i) expected.push_back(100.0 * i);
    EXPECT_EQ(verticals(), expected);
    for (const auto& [width, lines] : {std::pair{3000.0, std::vector<double>{1000.0, 2000.0}}, std::pair{2500.0, expected}}) {
        SCOPED_TRACE(width);
        DRAW.fitLetterWidth = DRAW.fitLetterHeight = 20.0f;
        DRAW.fitPlanLeft = 0.0;
        DRAW.fitPlanWidth = width;
        DRAW.fitExaggeration = 10.0f;
        frame(50.0, 2050.0, 500.0, 1500.0, 10.0f, 10000);
        EXPECT_EQ(verticals(), lines);
    }
}

// A plot file numbers a section's distances spaced by the window's
// letters at the height asked of it, whatever its own letters: the EPS,
// whose font stands 1.4 times that height, numbers those the window and the
// DXF number. By hand, at 1:10000 from 0 to 2500 (a line every 100 m) and
// window letters 15 wide (letters of 20 asked, 28 on the EPS): a number
// takes its length plus 2 letters, centred, and keeps a letter clear of
// the one before; "100" (62.5 to 137.5) stands clear of "0" (to 45) by
// 17.5, so 0 to 900 are each numbered, and of the numbers of four digits
// every second, 1000 to 2400 (2500, ending at the edge, would start 5 m
// short of a letter after 2400's end). By the EPS's own letters (21 wide)
// only every second hundred was numbered. The EPS read back by
// Ghostscript, the DXF by ezdxf.
TEST_F(SectionFrame, APlotFilesDistancesAreSpacedByTheWindowsLetters) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    std::set<std::string> expected;
    for (int k = 0; k <= 9; ++k) expected.insert(std::to_string(100 * k));
    for (int k = 1000; k <= 2400; k += 200) expected.insert(std::to_string(k));
    const auto distance = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && std::stoi(s) % 100 == 0;
    };
    for (const int32_t device : {kDeviceEps, kDeviceDxf}) {
        SCOPED_TRACE(device);
        const std::string name = device == kDeviceEps ? "eps" : "dxf";
        setGraphicFileName(file(name + ".tlv"));
        DRAW.plotScale = 10000;
        DRAW.page = WorldWindow{-200.0, 2700.0, 300.0, 1700.0};
        DRAW.plan = WorldWindow{0.0, 2500.0, 500.0, 1500.0};
        DRAW.labelLetterSize = 20.0f;
        DRAW.fitLetterWidth = 15.0f, DRAW.fitLetterHeight = 17.5f;
        DRAW.fitPlanLeft = 0.0, DRAW.fitPlanWidth = 2500.0;
        DRAW.fitExaggeration = 10.0f;
        ASSERT_EQ(openDevice(device), 0);
        GRATXTH(20.0f);
        EXPECT_NEAR(fitWidth(), 15.0, 1e-5);
        int32_t status = -1;
        COMPOSE::GRAFRAMC(0.0, 2500.0, 500.0, 1500.0, 10.0f, 10000, status);
        ASSERT_EQ(status, 0);
        GRASTP();
        DRAW.device = kDeviceScreen;
        std::set<std::string> numbered;
        if (device == kDeviceEps) {
            const std::string read = epsPageText(file("eps.eps"), file("eps.txt"));
            ASSERT_FALSE(read.empty()) << readText(file("eps.txt.log"));
            for (const std::string& s : epsStrings(file("eps.eps")))
                if (distance(s)) {
                    numbered.insert(s);
                    EXPECT_NE(read.find(s), std::string::npos) << s << " not on Ghostscript's page";
                }
        } else {
            const std::filesystem::path folder = std::filesystem::path(file("dxf.tlv")).parent_path();
            const std::multiset<std::string> texts = SECTIONEXPORTS::dxfTextsOfStem(folder, "dxf");
            ASSERT_FALSE(texts.empty());
            for (const std::string& s : texts)
                if (distance(s)) numbered.insert(s);
        }
        EXPECT_EQ(numbered, expected);
    }
}

TEST_F(SectionFrame, ElevationsShowValuesAtExaggeratedPositions) {
    // Exaggeration 10, world y 500 to 1500: elevations 50 to 150 every 20.
    const auto elements = frame(0.0, 2500.0, 500.0, 1500.0, 10.0f, 10000);
    EXPECT_EQ(horizontals(), (std::vector<double>{500.0, 700.0, 900.0, 1100.0, 1300.0, 1500.0}));
    // The label "50" stands at the lower left corner turned by 90 degrees,
    // "150" at the top.
    const double h = 20.0, w = 0.8571428 * 20.0;
    EXPECT_FALSE(strokesIn(elements, textBox(-0.25 * w, 500.0, 8, 2, h, w, 90), 0.05).empty());
    EXPECT_FALSE(strokesIn(elements, textBox(-0.25 * w, 1500.0, 6, 3, h, w, 90), 0.05).empty());
    // Lines on the plan window's edges are not drawn as inner lines: no
    // dashed line at 500 or 1500.
    for (const auto& e : elements) {
        if (e.kind == 0 && e.x.size() == 2 && e.y[0] == e.y[1] && (e.y[0] == 500.0 || e.y[0] == 1500.0)) {
            EXPECT_NE(e.colour, 9) << e.y[0];
        }
    }
    EXPECT_FALSE(PAGE.bottomTitle);
}

TEST_F(SectionFrame, TickFrameOfLargeScales) {
    // 1:2000, 0 to 400: GEOSCA8 gives 50, eight steps.
    frame(0.0, 400.0, 0.0, 100.0, 1.0f, 2000);
    EXPECT_EQ(verticals(), (std::vector<double>{0, 50, 100, 150, 200, 250, 300, 350, 400}));
}

TEST_F(SectionFrame, TypeCodeThreeDrawsNothing) {
    LAYERS.gridState = 3;
    const auto elements = frame(0.0, 2500.0, 500.0, 1500.0, 10.0f, 10000);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(PAGE.gridLines.verticalCount, 0);
    EXPECT_EQ(PAGE.gridLines.horizontalCount, 0);
    // Code 2: labels and the store without lines.
    LAYERS.gridState = 2;
    const auto labelled = frame(0.0, 2500.0, 500.0, 1500.0, 10.0f, 10000);
    EXPECT_EQ(PAGE.gridLines.verticalCount, 26);
    for (const auto& e : labelled) EXPECT_NE(e.colour, 9);
}

}  // namespace
