// The contour map tool on the bundled example's whole run: the engine's
// saved run (written by the engine, read by the tool) laid into an
// installation folder, and a session of the tool scripted on the headless
// window: piezometric heads, the saved heads of 1 July 2020.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "arrays.h"
#include "contour_install.h"
#include "example_run.h"
#include "fixedtext.h"
#include "geoisol.h"
#include "isomax.h"
#include "launcher_fixture.h"
#include "memory.h"
#include "modstruct.h"
#include "optdlg_install.h"
#include "routine.h"
#include "tlv_arrays.h"
#include "tlv_settings.h"
#include "traceback_names.h"

namespace {

namespace fs = std::filesystem;
using namespace GEOISOL;

// What the tool handed to the contour pipeline.
struct Handed {
    std::string first, second, tag, bare;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0, layerMax = 0, layers = 0;
    size_t values = 0;
    int32_t topologyRows = 0, topologyColumns = 0, fieldLength = 0;
    bool pasci = false, walpoint = false, gauges = false, vx = false;
    int32_t pathTimes = 0;
};
std::vector<Handed> g_handed;

void recorder(std::string_view fieldName, std::string_view secondName, std::string_view tag, double xmin,
              double xmax, double ymin, double ymax, std::span<float>, std::span<float> values,
              std::span<float>, std::span<double>, int32_t, std::span<double>, int32_t, std::span<float>,
              int32_t refinementMax, int32_t columnMax, int32_t rowMax, int32_t layerMax, int32_t mainLayers,
              std::span<double>, std::span<double>, int32_t, int32_t&, std::string_view bareName,
              int32_t& status) {
    Handed h;
    h.first = FIXEDTEXT::trimRight(fieldName);
    h.second = FIXEDTEXT::trimRight(secondName);
    h.tag = std::string(tag);
    h.bare = FIXEDTEXT::trimRight(bareName);
    h.xmin = xmin;
    h.xmax = xmax;
    h.ymin = ymin;
    h.ymax = ymax;
    h.refinementMax = refinementMax;
    h.columnMax = columnMax;
    h.rowMax = rowMax;
    h.layerMax = layerMax;
    h.layers = mainLayers;
    h.values = values.size();
    int32_t length = 0, d3 = 0, d4 = 0, unused = 0;
    MEMDIM(MEMNR(ARR::topology), length, h.topologyColumns, h.topologyRows, d3, d4, status);
    MEMDIM(MEMNR("h_202007"), length, h.fieldLength, unused, d3, d4, status);
    h.pasci = MEMNR(TLVARR::pasci) != 0;
    h.walpoint = MEMNR(ARR::walpoint) != 0;
    h.gauges = MEMNR("is202007") != 0;
    h.vx = MEMNR("vx202007") != 0 && MEMNR("vy202007") != 0;
    h.pathTimes = TOOLSTATE.pathTimeCount;
    g_handed.push_back(h);
    status = 0;
}

class ExampleSession : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        CONTOUR::install();
        std::string error;
        const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(run.empty()) << error;
        // The run's folder as a project of an installation (the tool
        // requires the installation folder "talveron" in the path).
        installation();
        project_ = root_ / "example";
        fs::copy(run, project_, fs::copy_options::recursive);
        enter(project_);
        INSTALL.projectCode = "example";
        openStore(64);
        g_handed.clear();
    }
    void TearDown() override {
        g_handed.clear();
        LauncherFixture::TearDown();
    }

    // The position of the file among the saved files of the prefix.
    int32_t position(const std::string& prefix, const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(project_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n.starts_with(prefix)) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? 0 : static_cast<int32_t>(at - names.begin()) + 1;
    }

    fs::path project_;
};

TEST_F(ExampleSession, TheToolLoadsTheHeadsOfFirstJuly2020) {
    TOOLSTATE.pipeline = recorder;
    select(1082, kHeads);
    ok();
    const int32_t file = position("h", "h_202007.01");
    ASSERT_GT(file, 0);
    select(1053, file);
    ok();
    ok();  // the limits dialog: the model's extent
    select(1106, 1);
    ok();
    cancel();
    cancel();
    std::vector<double> w1(1000), w2(1000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(g_handed.size(), 1u);
    const Handed& h = g_handed[0];
    EXPECT_EQ(h.first, "h_202007.01");
    EXPECT_TRUE(h.second.empty());
    EXPECT_EQ(h.tag, "01");
    EXPECT_EQ(h.bare, "h_202007.01");
    // 60 x 60 cells of 100 m; the magnifier's own grid of 30 x 30 cells.
    EXPECT_DOUBLE_EQ(h.xmax - h.xmin, 6000.0);
    EXPECT_DOUBLE_EQ(h.ymax - h.ymin, 6000.0);
    EXPECT_EQ(h.refinementMax, 1);
    EXPECT_EQ(h.layers, 3);
    // The engine saved 14 reals per element: converted to 12; the field
    // holds one head per element.
    EXPECT_EQ(h.topologyColumns, 12);
    EXPECT_EQ(h.topologyRows, 3 * 60 * 60 - 3 * 10 * 10 + 3 * 30 * 30);
    EXPECT_EQ(h.fieldLength, h.topologyRows);
    EXPECT_EQ(h.values, static_cast<size_t>(h.topologyRows));
    // Bottom and terrain came with the topology: the seven fields.
    const auto& fields = window().shownDialogs[3];
    EXPECT_EQ(fields.items(1106).size(), 7u);
    // The companions of the time: gauges, velocities, saved well heads as
    // the gauge layers' texts, the path lines with their times.
    EXPECT_TRUE(h.gauges);
    EXPECT_TRUE(h.vx);
    EXPECT_TRUE(h.pasci);
    EXPECT_TRUE(h.walpoint);
    EXPECT_GT(h.pathTimes, 0);
    EXPECT_TRUE(TOOLSTATE.wellMaster);
    EXPECT_TRUE(tracebackNames().empty());
}

}  // namespace
