// The shapefile export of a map over the shapefiles of an earlier export,
// with a write error at every step of writing a shapefile (its records, its
// shapes, the last record and the header updates of the close, its syncs
// and renames) and with a kill at every step: a failed write leaves the
// earlier shapefiles byte for byte, a message and nothing beside them; a
// kill leaves every shapefile of the export its earlier set or its new one,
// whole, once the folder is tidied.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/plot_export_fixture.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/plotexport/shpplot.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

void noProjection(int32_t& code, int32_t& status) {
    code = 0;
    status = 0;
}

class ShapeExportFaults : public PlotExportFixture {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        resultAndTmpCatalogue();
        saved_ = SHAPE::shapeExportServices();
        SHAPE::shapeExportServices().projectEpsg = noProjection;
    }
    void TearDown() override {
        SHAPE::shapeExportServices() = saved_;
        PlotExportFixture::TearDown();
    }
    // A map of an area and two lines of the layer "heads"; shift moves the
    // lines.
    void map(double shift) {
        build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
               {0, 0, 0, 0, -1, kNone, "zones", {}, {}},
               {4, 1, 3, 15, 1, kNone, "zone A", {X0 + 100, X0 + 900, X0 + 900, X0 + 100},
                {Y0 + 100, Y0 + 100, Y0 + 900, Y0 + 100}},
               {0, 0, 0, 0, -1, kNone, "heads", {}, {}},
               {2, 1, 4, 1, 0, 97.5f, "", {X0 + 250.0 + shift, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}},
               {3, 1, 2, 1, 0, 98.0f, "", {X0 + 500.0, X0 + 500.0 + shift, X0 + 700.0},
                {Y0 + 200.0, Y0 + 1600.0, Y0 + 1700.0}}});
    }
    int32_t exportIt() {
        ok();
        type(1115, "10000");
        check(1127, false);
        ok();
        return exportMap(TLV::kDeviceArcView, file("plan.shp"));
    }
    // The shapefiles of the folder (every file of a stem "plan" and two
    // digits), by stem: the bytes of their files.
    std::map<std::string, WRITESWEEP::Contents> shapefiles() const {
        std::map<std::string, WRITESWEEP::Contents> sets;
        for (const auto& [name, bytes] : WRITESWEEP::contents(folder()))
            if (name.rfind("plan0", 0) == 0 && name.size() > 8) sets[name.substr(0, 7)][name] = bytes;
        return sets;
    }
    void restore(const WRITESWEEP::Contents& files) {
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.path().filename().string().rfind("plan", 0) == 0 || e.path().filename().string().front() == '.')
                fs::remove_all(e.path());
        for (const auto& [name, bytes] : files) writeContent(folder() / name, bytes);
        WRITESWEEP::clearTraceback();
    }

  private:
    SHAPE::ShapeExportServices saved_;
};

TEST_F(ShapeExportFaults, AWriteErrorAtEveryStepLeavesTheEarlierShapefiles) {
    map(0.0);
    ASSERT_EQ(exportIt(), 0) << ::testing::PrintToString(boxTexts());
    const WRITESWEEP::Contents earlierFiles = WRITESWEEP::contents(folder());
    const auto earlier = shapefiles();
    ASSERT_GE(earlier.size(), 2u);
    map(50.0);
    int32_t status = 0;
    // The shapefiles' own steps and those of their staged files (written
    // by shapelib in a staging folder beside them).
    const std::string text = (folder() / "plan0").string() + "|" + (folder() / ".staged.").string();
    const auto steps = WRITESWEEP::stepsOf(text, [&] { status = exportIt(); });
    ASSERT_EQ(status, 0);
    size_t staged = 0;
    for (const auto& s : steps) staged += s.kind == "write" && s.path.find("/.staged.") != std::string::npos;
    EXPECT_GE(staged, 8u) << "the records, shapes and headers of the staged shapefiles";
    const auto fresh = shapefiles();
    ASSERT_NE(fresh, earlier);
    size_t boxes = 0;
    WRITESWEEP::failEachStep(
        text, steps,
        [&] {
            restore(earlierFiles);
            boxes = boxTexts().size();
        },
        [&] { status = exportIt(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            if (step.kind == "rename" || step.kind == "unlink" || status == 0)
                SAFEFILE::tidyFolder(folder().string());
            // Each shapefile is its earlier set or (written before the
            // fault, or put in place by the tidying) its new one.
            for (const auto& [stem, files] : shapefiles()) {
                const bool old = earlier.count(stem) != 0 && earlier.at(stem) == files;
                const bool made = fresh.count(stem) != 0 && fresh.at(stem) == files;
                EXPECT_TRUE(old || made) << where << ": " << stem << " is no whole set";
            }
            EXPECT_EQ(WRITESWEEP::leftBehind(folder()), std::vector<std::string>{}) << where;
            if (status == 0 || step.kind == "rename" || step.kind == "unlink") return;
            // The set of the step's file is its earlier one, and said.
            const std::string stem = fs::path(step.path).filename().string().substr(0, 7);
            if (stem.rfind("plan0", 0) == 0 && earlier.count(stem) != 0) {
                EXPECT_EQ(shapefiles()[stem], earlier.at(stem)) << where;
            }
            const std::vector<std::string> shown = boxTexts();
            const bool said = std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(std::min(boxes, shown.size())),
                                          shown.end(), [](const std::string& t) {
                                              return t.find("I/O-error during write") != std::string::npos;
                                          });
            EXPECT_TRUE(said) << where << ::testing::PrintToString(shown);
        });
}

TEST_F(ShapeExportFaults, AKillAtEveryStepLeavesEveryShapefileWhole) {
    map(0.0);
    ASSERT_EQ(exportIt(), 0) << ::testing::PrintToString(boxTexts());
    const WRITESWEEP::Contents earlierFiles = WRITESWEEP::contents(folder());
    const auto earlier = shapefiles();
    map(50.0);
    const std::string text = (folder() / "plan0").string() + "|" + (folder() / ".staged.").string();
    const auto steps = WRITESWEEP::stepsOf(text, [&] { exportIt(); });
    const auto fresh = shapefiles();
    WRITESWEEP::killAtEachStep(
        text, steps,
        [&] {
            restore(earlierFiles);
            // The answers of the export's questions, queued before the
            // child takes them over.
            ok();
            type(1115, "10000");
            check(1127, false);
            ok();
        },
        [&] { exportMap(TLV::kDeviceArcView, file("plan.shp")); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            SAFEFILE::tidyFolder(folder().string());
            for (const auto& [stem, files] : shapefiles()) {
                const bool old = earlier.count(stem) != 0 && earlier.at(stem) == files;
                const bool made = fresh.count(stem) != 0 && fresh.at(stem) == files;
                EXPECT_TRUE(old || made) << WRITESWEEP::where(at, step) << ": " << stem << " is no whole set";
            }
            EXPECT_EQ(WRITESWEEP::leftBehind(folder()), std::vector<std::string>{}) << WRITESWEEP::where(at, step);
        });
}

// Shapefiles into a folder that takes no file are said by the message of
// the file that could not be written, with the system's reason, before
// any question: nothing asked (so no scale said written as asked of files
// that will not be written), nothing said saved, nothing written
// (foldersThatTakeNoFile: one not there, one under a regular file), and no
// text file of the layers left in the temporary folder. Into the folder
// that is there, the questions, a scale at which the map is larger than
// its paper said (2500 x 1800 m at 1:5000 on A4: 500 + 12 x 360 + 12 mm),
// and the shapefiles.
TEST_F(ShapeExportFaults, AFolderThatTakesNoFileIsSaidWithTheFileAndTheReason) {
    map(0.0);
    const std::string asAsked = "written as asked";
    for (const auto& [folder, reason] : foldersThatTakeNoFile()) {
        SCOPED_TRACE(folder);
        const size_t before = boxTexts().size();
        window().shownDialogs.clear();
        EXPECT_GT(exportMap(TLV::kDeviceArcView, file(folder + "/plan.shp")), 0);
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        EXPECT_TRUE(window().shownDialogs.empty()) << window().shownDialogs.size();
        expectOnlyTheFileSaid(before, file(folder + "/plan.shp"), reason);  // as given, whole
        for (size_t k = before; k < boxTexts().size(); ++k)
            EXPECT_EQ(boxTexts()[k].find(asAsked), std::string::npos) << boxTexts()[k];
        EXPECT_TRUE(fs::is_empty(this->folder() / "tmp"));
    }
    // The same map into the folder that is there: its shapefiles, and the
    // temporary folder again empty (its text files converted).
    const size_t before = boxTexts().size();
    ok();
    select(1117, 5);  // A4
    type(1115, "5000");
    check(1127, false);
    ok();
    EXPECT_EQ(exportMap(TLV::kDeviceArcView, file("plan.shp")), 0);
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    bool said = false;
    for (size_t k = before; k < boxTexts().size(); ++k)
        said = said || boxTexts()[k].find("At 1:5000 the plot of 512 x 372 mm") != std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::is_regular_file(file("plan01g.shp")));
    EXPECT_TRUE(fs::is_regular_file(file("plan02l.shp")));
    EXPECT_TRUE(fs::is_empty(folder() / "tmp"));
}

}  // namespace
