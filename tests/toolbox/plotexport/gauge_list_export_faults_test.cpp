// The gauge label list (.pof) of a map export is one of the export's set of
// files: a DXF or shapefile export over an earlier one replaces the drawing
// and the list together; a write error at any step of writing or placing
// the files (the drawing's, the list's, their syncs and renames) leaves the
// earlier drawing and the earlier list byte for byte, or, where the error
// came while the set was being renamed, the folder once tidied holds the
// new set whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/plotexport/shpplot.h"
#include "toolbox/tools/contour/isoblnpu.h"

namespace {

namespace fs = std::filesystem;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;
constexpr int32_t kGauges = 12;

void noProjection(int32_t& code, int32_t& status) {
    code = 0;
    status = 0;
}

// The device and the name of its export.
struct Device {
    int32_t device;
    const char* output;
    const char* name;
};

class GaugeListExport : public PlotExportFixture, public ::testing::WithParamInterface<Device> {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        resultAndTmpCatalogue();
        savedShape_ = SHAPE::shapeExportServices();
        SHAPE::shapeExportServices().projectEpsg = noProjection;
        savedPlacement_ = DISPLAY::mapRedrawServices().labelPlacement;
        DISPLAY::mapRedrawServices().labelPlacement = GEOISOL::ISOBLNPU;
        // No numbers for the gauges the map leaves unlabelled.
        TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
            if (text.find("pof-list-number") != std::string_view::npos) return false;
            return TLV::affirmDialog(text, mode);
        };
    }
    void TearDown() override {
        TLV::dialogHooks().affirm = TLV::affirmDialog;
        DISPLAY::mapRedrawServices().labelPlacement = savedPlacement_;
        SHAPE::shapeExportServices() = savedShape_;
        PlotExportFixture::TearDown();
    }

    // A line of "heads" and twelve gauges a metre apart in a row, too
    // close for all of their labels: gauge G k at x0 + 1000 + shift + k,
    // y0 + 900. shift moves the line and the gauges.
    void map(double shift) {
        std::vector<Element> e = {frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
                                  {0, 0, 0, 0, -1, kNone, "heads", {}, {}},
                                  {2, 1, 4, 1, 0, 97.5f, "", {X0 + 250.0 + shift, X0 + 2250.0}, {Y0 + 300.0, Y0 + 300.0}},
                                  {0, 0, 0, 0, -1, kNone, "wells", {}, {}}};
        for (int32_t k = 1; k <= kGauges; ++k)
            e.push_back({1, 1, 4, 3, 2, kNone, "G " + std::to_string(k), {X0 + 1000.0 + shift + k}, {Y0 + 900.0}});
        build(e);
    }
    int32_t exportIt() {
        ok();  // limits
        type(1115, "10000");
        if (GetParam().device == TLV::kDeviceArcView) {
            check(1127, false);
            ok();
        } else {
            ok();
            ok();  // the format's next box
        }
        return exportMap(GetParam().device, file(GetParam().output));
    }
    // The files of the export: every file of the folder whose name starts
    // with "plan", with its bytes.
    WRITESWEEP::Contents planFiles() const {
        WRITESWEEP::Contents files;
        for (const auto& [name, bytes] : WRITESWEEP::contents(folder()))
            if (name.rfind("plan", 0) == 0) files[name] = bytes;
        return files;
    }
    void restore(const WRITESWEEP::Contents& files) {
        for (const auto& e : fs::directory_iterator(folder())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("plan", 0) == 0 || name.front() == '.') fs::remove_all(e.path());
        }
        for (const auto& [name, bytes] : files) writeContent(folder() / name, bytes);
        WRITESWEEP::clearTraceback();
    }
    // The list's lines, each checked against the gauges of the map at
    // shift: the number columns blank (no numbers asked for), x and y the
    // gauge's place in whole metres, the name one of the gauges. The
    // names listed.
    std::vector<std::string> listed(const std::string& list, double shift) {
        std::vector<std::string> names;
        std::istringstream in(list);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            EXPECT_GE(line.size(), 25u) << line;
            if (line.size() < 25) continue;
            EXPECT_TRUE(FIXEDTEXT::isBlank(line.substr(0, 4))) << line;
            const std::string name = FIXEDTEXT::trimRight(line.substr(24));
            const int32_t k = name.rfind("G ", 0) == 0 ? std::stoi(name.substr(2)) : 0;
            EXPECT_TRUE(k >= 1 && k <= kGauges) << line;
            EXPECT_EQ(std::stoll(line.substr(4, 9)), std::llround(X0 + 1000.0 + shift + k)) << line;
            EXPECT_EQ(std::stoll(line.substr(13, 9)), std::llround(Y0 + 900.0)) << line;
            names.push_back(name);
        }
        return names;
    }

    // The names of the files that differ between two listings (missing
    // from either or of other bytes), for a message.
    static std::vector<std::string> differing(const WRITESWEEP::Contents& a, const WRITESWEEP::Contents& b) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : a)
            if (b.count(name) == 0 || b.at(name) != bytes) names.push_back(name);
        for (const auto& [name, bytes] : b)
            if (a.count(name) == 0) names.push_back(name);
        return names;
    }

  private:
    SHAPE::ShapeExportServices savedShape_;
    DISPLAY::LabelPlacementHook savedPlacement_ = nullptr;
};

// An export over an earlier one: the drawing and the list both new, the
// list that of the moved gauges, and the saved box names it.
TEST_P(GaugeListExport, ASoundExportReplacesTheDrawingAndTheList) {
    map(0.0);
    ASSERT_EQ(exportIt(), 0) << ::testing::PrintToString(boxTexts());
    const WRITESWEEP::Contents earlier = planFiles();
    ASSERT_EQ(earlier.count("plan.pof"), 1u);
    const std::vector<std::string> first = listed(earlier.at("plan.pof"), 0.0);
    EXPECT_FALSE(first.empty()) << "gauges a metre apart cannot all be labelled";

    map(50.0);
    ASSERT_EQ(exportIt(), 0) << ::testing::PrintToString(boxTexts());
    const WRITESWEEP::Contents now = planFiles();
    ASSERT_EQ(now.count("plan.pof"), 1u);
    EXPECT_EQ(listed(now.at("plan.pof"), 50.0), first) << "the same gauges, moved by 50 m";
    EXPECT_NE(now.at("plan.pof"), earlier.at("plan.pof"));
    for (const auto& [name, bytes] : earlier) {
        ASSERT_EQ(now.count(name), 1u) << name;
        if (name.ends_with(".dxf") || name.ends_with(".shp")) {
            EXPECT_NE(now.at(name), bytes) << name << " is the earlier drawing";
        }
    }
    EXPECT_EQ(WRITESWEEP::leftBehind(folder()), std::vector<std::string>{});
    EXPECT_TRUE(boxShown(", with the gauge list plan.pof")) << ::testing::PrintToString(boxTexts());
}

// A write error at every step of the export after the earlier one: the
// export fails and leaves the earlier files byte for byte, the list among
// them; an error while the set is renamed leaves the rest of the set to the
// next tidying of the folder, which puts the new set in place whole.
TEST_P(GaugeListExport, AFailureAtAnyStepLeavesTheEarlierDrawingAndList) {
    map(0.0);
    ASSERT_EQ(exportIt(), 0) << ::testing::PrintToString(boxTexts());
    const WRITESWEEP::Contents earlier = planFiles();
    ASSERT_EQ(earlier.count("plan.pof"), 1u);
    map(50.0);
    const std::string text = (folder() / "plan").string() + "|" + (folder() / ".staged.").string() + "|" +
                             (folder() / ".fileset.").string();
    int32_t status = -1;
    const auto steps = WRITESWEEP::stepsOf(text, [&] { status = exportIt(); });
    ASSERT_EQ(status, 0);
    const WRITESWEEP::Contents fresh = planFiles();
    ASSERT_NE(fresh.at("plan.pof"), earlier.at("plan.pof"));
    const bool listWritten = std::any_of(steps.begin(), steps.end(), [](const WRITESWEEP::Step& s) {
        return s.kind == "write" && s.path.find("plan.pof") != std::string::npos;
    });
    EXPECT_TRUE(listWritten);
    size_t boxes = 0;
    WRITESWEEP::failEachStep(
        text, steps,
        [&] {
            restore(earlier);
            boxes = boxTexts().size();
        },
        [&] { status = exportIt(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            const bool renaming = step.kind == "rename" || step.kind == "unlink";
            if (status != 0 && !renaming) {
                EXPECT_EQ(differing(planFiles(), earlier), std::vector<std::string>{})
                    << where << ": the earlier drawing and list";
                const std::vector<std::string> shown = boxTexts();
                EXPECT_TRUE(std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(std::min(boxes, shown.size())),
                                        shown.end(),
                                        [](const std::string& t) {
                                            return t.find("I/O-error during write") != std::string::npos;
                                        }))
                    << where << ::testing::PrintToString(shown);
            }
            SAFEFILE::tidyFolder(folder().string());
            const WRITESWEEP::Contents now = planFiles();
            EXPECT_TRUE(now == earlier || now == fresh)
                << where << ": no whole set of files; from the earlier "
                << ::testing::PrintToString(differing(now, earlier)) << ", from the new "
                << ::testing::PrintToString(differing(now, fresh));
            EXPECT_EQ(WRITESWEEP::leftBehind(folder()), std::vector<std::string>{}) << where;
        });
}

INSTANTIATE_TEST_SUITE_P(Devices, GaugeListExport,
                         ::testing::Values(Device{TLV::kDeviceDxf, "plan.dxf", "Dxf"},
                                           Device{TLV::kDeviceArcView, "plan.shp", "Shapefiles"}),
                         [](const ::testing::TestParamInfo<Device>& p) { return p.param.name; });

}  // namespace
