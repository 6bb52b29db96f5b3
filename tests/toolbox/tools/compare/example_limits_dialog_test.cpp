// The limits dialog of the maps on the example's run, as Tlcompar's
// "Isolines", Geosaver and Geoisol show it, each with and without a cut-out
// kept in save/clipsave.dat: every tool shows it once for the file chosen,
// the whole model (60 x 60 cells of 100 m from 4590000, 5710000) in its
// header and, in its fields, the kept cut-out, or the whole model when none
// is kept. Tlcompar loads two runs (two topologies) and still asks once.
// What the user accepts is the cut-out kept afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/example_run.h"
#include "tests/support/example_tool_fixture.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvtools.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/tools/compare/compare_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace {

namespace fs = std::filesystem;

enum class Tool { Tlcompar, Geosaver, Geoisol };

struct Case {
    const char* name;
    Tool tool;
    bool kept;  // a cut-out kept in save/clipsave.dat before the tool starts
};

// The whole model, and the cut-out a former map kept, as the dialog shows
// them (whole numbers).
constexpr const char* kModelX = "xmin: 4590000, xmax: 4596000";
constexpr const char* kModelY = "ymin: 5710000, ymax: 5716000";
const std::vector<std::string> kModelFields = {"4590000", "4596000", "5710000", "5716000"};
const std::vector<std::string> kKeptFields = {"4591000", "4595000", "5711000", "5715000"};
constexpr const char* kKeptFile = "*   xmin    xmax\n 4591000 4595000\n*   ymin    ymax\n 5711000 5715000\n";

class LimitsFixture : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        PLOTDEV::install();
        PLOTEXPORT::install();
        CONTOUR::install();
        COMPARE::install();
        std::string error;
        const fs::path idle = EXAMPLERUN::idleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(idle.empty()) << error;
        fs::copy(idle, root_ / "idle", fs::copy_options::recursive);
    }
    fs::path cutout() const { return project_ / "save" / "clipsave.dat"; }

    // The tool started on the heads of 1 July 2020 up to its limits dialog,
    // which is accepted as proposed; whatever the tool asks afterwards is
    // cancelled (the script used up), which ends it.
    void runUpToTheLimits(Tool tool, int32_t& status) {
        const int32_t file = position("h", "h_202007.01");
        ASSERT_GT(file, 0);
        std::vector<double> w1(1500000), w2(1500000);
        switch (tool) {
            case Tool::Tlcompar: {
                type(1003, "idle");  // the comparison project
                ok();
                select(1082, 6);  // Isolines
                ok();
                select(1053, file);
                ok();
                ok();  // the limits
                TLV::LAUNCH.normalBlockSize = 400000;
                std::vector<int64_t> a(1500000), b(1500000);
                TLV::TLVTOOLS("Tlcompar", "", "", a, b, status);
                break;
            }
            case Tool::Geosaver:
                ok();  // What do you want to see? Piezometric heads
                select(1053, file);
                ok();
                ok();  // the limits
                SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
                break;
            case Tool::Geoisol:
                select(1082, 1);  // Piezometric heads
                ok();
                select(1053, file);
                ok();
                ok();  // the limits
                GEOISOL::GEOISOL(w1, w2, 1500000, status);
                break;
        }
    }
};

class LimitsDialog : public LimitsFixture, public ::testing::WithParamInterface<Case> {};

// The limits dialogs shown so far.
std::vector<PLATFORM::HeadlessWindow::ShownDialog> limitsDialogs(const PLATFORM::HeadlessWindow& w) {
    std::vector<PLATFORM::HeadlessWindow::ShownDialog> limits;
    for (const auto& d : w.shownDialogs)
        if (d.templateId == 220) limits.push_back(d);
    return limits;
}
std::vector<std::string> fieldsOf(const PLATFORM::HeadlessWindow::ShownDialog& d) {
    return {d.text(1108), d.text(1109), d.text(1111), d.text(1112)};
}

TEST_P(LimitsDialog, ShowsTheWholeModelAboveTheCutOutItProposesOnce) {
    const Case c = GetParam();
    if (c.kept) writeContent(cutout(), kKeptFile);
    int32_t status = -1;
    runUpToTheLimits(c.tool, status);
    if (HasFatalFailure()) return;
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());

    const auto limits = limitsDialogs(window());
    ASSERT_EQ(limits.size(), 1u) << "the limits dialog once for the file chosen";
    EXPECT_EQ(limits[0].text(1107), kModelX);
    EXPECT_EQ(limits[0].text(1110), kModelY);
    EXPECT_EQ(fieldsOf(limits[0]), c.kept ? kKeptFields : kModelFields);
    // What was accepted is the cut-out kept for the next map.
    ASSERT_TRUE(fs::exists(cutout()));
    const std::string kept = fileContent(cutout());
    for (const std::string& f : c.kept ? kKeptFields : kModelFields)
        EXPECT_NE(kept.find(f), std::string::npos) << kept;
}

INSTANTIATE_TEST_SUITE_P(Tools, LimitsDialog,
                         ::testing::Values(Case{"TlcomparIsolines", Tool::Tlcompar, false},
                                           Case{"TlcomparIsolinesAfterAKeptCutOut", Tool::Tlcompar, true},
                                           Case{"Geosaver", Tool::Geosaver, false},
                                           Case{"GeosaverAfterAKeptCutOut", Tool::Geosaver, true},
                                           Case{"Geoisol", Tool::Geoisol, false},
                                           Case{"GeoisolAfterAKeptCutOut", Tool::Geoisol, true}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// In one program run, Geosaver keeps the cut-out the user types, then
// Tlcompar's "Isolines" asks the limits once, the whole model in the
// header and Geosaver's cut-out in the fields.
TEST_F(LimitsFixture, AfterGeosaverKeptItsCutOutTlcomparProposesItOnce) {
    const int32_t file = position("h", "h_202007.01");
    ASSERT_GT(file, 0);
    ok();  // What do you want to see? Piezometric heads
    select(1053, file);
    ok();
    for (const auto& [id, text] : {std::pair{1108, "4591000"}, {1109, "4595000"}, {1111, "5711000"}, {1112, "5715000"}})
        type(id, text);
    ok();  // the cut-out; what follows is cancelled, which ends the tool
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(cutout()));
    ASSERT_EQ(limitsDialogs(window()).size(), 1u);
    EXPECT_EQ(fieldsOf(limitsDialogs(window())[0]), kModelFields) << "Geosaver without a kept cut-out";

    runUpToTheLimits(Tool::Tlcompar, status);
    if (HasFatalFailure()) return;
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto limits = limitsDialogs(window());
    ASSERT_EQ(limits.size(), 2u) << "Tlcompar asks once for both runs";
    EXPECT_EQ(limits[1].text(1107), kModelX);
    EXPECT_EQ(limits[1].text(1110), kModelY);
    EXPECT_EQ(fieldsOf(limits[1]), kKeptFields);
}

}  // namespace
