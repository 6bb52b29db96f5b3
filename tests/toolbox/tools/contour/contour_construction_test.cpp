// The contour construction of one map: a plane and a Thiem cone on the
// nodes of a contour grid, constructed unattended (level files of the
// project, the fill raster of command-line mode) into iso.lin, which an
// independent reader takes apart: the frame, the layers in their order, the
// contour lines at the places the closed forms give, the filled cells by
// zone, the colours and line types of the level tables. Then the rules of
// the construction on their own: blanking and the value range, the
// fill-zone file's name and the selector's cancel, the comparison passes,
// the overlays handed their arguments, the protection-target table, the
// verification overlay's inputs and the hand-over to the display.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/contours/contour_levels.h"
#include "contour_model.h"
#include "foundation/contours/contour_nodes.h"
#include "tests/support/failed_write.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/tools/contour/isoipr.h"
#include "toolbox/tools/contour/isoline.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/launcher/tlvdata.h"

namespace {

using namespace GEOISOL;
namespace fs = std::filesystem;

int32_t g_views = 0;
std::vector<std::array<float, 4>> g_demo;  // k, s, elapsed, level count
std::string g_arrowFile;
std::set<float> g_blockLevels;

class ContourConstruction : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        installation();
        folder_ = project("iso");
        enter(folder_);
        INSTALL.projectCode = "iso";
        openStore(96);
        TLV::LAUNCH.titleSkipRequest = true;  // unattended: no level dialog
        g_views = 0;
        g_demo.clear();
        g_arrowFile.clear();
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        OptionDialogFixture::TearDown();
    }
    std::string isoline(const std::string& name) const { return (folder_ / "isoline" / name).string(); }
    std::string linFile() const { return (folder_ / "tmp" / "iso.lin").string(); }
    static void write(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    void limits(const ContourModel& m) {
        int32_t index = 0, status = 0;
        MEMDEF(ARR::limits, MEMORYMOD::kDouble, 8, 4, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        std::array<double, 4> l = {m.gx.front(), m.gx.back(), m.gy.front(), m.gy.back()};
        MEMWTD(index, l, status);
        ASSERT_EQ(status, 0);
    }
    // The field on every node of the model's grid.
    static void field(ContourModel& m, const std::function<double(double, double)>& f) {
        for (int32_t j = 1; j <= m.ny(); ++j)
            for (int32_t i = 1; i <= m.nx(); ++i) m.nodes[m.at(i, j)] = static_cast<float>(f(m.gx[i - 1], m.gy[j - 1]));
    }
    struct Options {
        bool lines = true, areas = false, headMap = false, themes = false;
        int32_t arrowColour = 0, velocity = 0, selector = 0, lineColour = 4, width = 2;
        std::string field = "h_2010xy";
    };
    int32_t construct(ContourModel& m) { return construct(m, Options()); }
    int32_t construct(ContourModel& m, Options o) {
        std::vector<double> d1(1000), d2(1000);
        OPTDLG::IsolineSettings settings;
        settings.arrowColour = o.arrowColour;
        settings.lineWidth = o.width;
        settings.measuredValues = settings.database = settings.selectedRivers = settings.allRivers = false;
        settings.wellInterval = 1.0f;
        settings.wellTolerance = 0.5f;
        settings.arrowLength = 250.0f;
        settings.arrowSpacing = 500.0f;
        settings.topography = settings.labelLegend = true;
        settings.contourLines = o.lines;
        settings.velocityKind = o.velocity;
        settings.perturbationColour = 0;
        settings.wellsWithoutValues = false;
        PassState pass;
        pass.unit = "m NHN";
        pass.keys = m.keys;
        pass.geometry = m.geometry;
        pass.nodeValues = m.nodes;
        pass.nx = m.nx();
        pass.ny = m.ny();
        pass.nodeMarks = m.marks;
        pass.xlines = m.gx;
        pass.ylines = m.gy;
        pass.layerSelector = o.selector;
        pass.perturbX = m.px;
        pass.perturbY = m.py;
        pass.values = m.values;
        pass.headMap = o.headMap;
        pass.gaugeSum = 0;
        pass.fieldName = o.field;
        pass.tag = "01";
        pass.densityComponent = 0;
        pass.layers = &m.layerTable;
        pass.valueFactor = 1.0f;
        pass.work1 = d1;
        pass.work2 = d2;
        pass.workLength = 1000;
        pass.options = &settings;
        pass.dryAreaSwitch = false;
        pass.chosenLayer = 0;
        pass.themesPresent = o.themes;
        pass.descending = false;
        pass.firstLayer = pass.lastLayer = 1;
        pass.perturbationsDrawn = false;
        int32_t status = -9;
        bool areas = o.areas;
        ISOLINE(pass, o.lineColour, areas, status);
        areasAfter = areas;
        lineColourAfter = o.lineColour;
        return status;
    }
    // The elements after the layer element of the name, up to the next
    // layer element.
    static std::vector<LineElement> layer(const LineFile& f, const std::string& name) {
        return lineFileLayer(f, name);
    }
    static std::vector<std::string> layerNames(const LineFile& f) {
        std::vector<std::string> names;
        for (const LineElement& e : f.elements)
            if (e.kind == -1) names.push_back(FIXEDTEXT::trimRight(e.text));
        return names;
    }
    bool areasAfter = false;
    int32_t lineColourAfter = 0;
    fs::path folder_;
};

// 50 x 25 elements of 20 m: grid lines every 10 m over 1000 x 500 m.
ContourModel plane() {
    return ContourModel(std::vector<double>(50, 20.0), std::vector<double>(25, 20.0),
                        [](double x, double) { return 100.0 + x / 100.0; });
}

TEST_F(ContourConstruction, PlaneLinesLieWhereThePlaneTakesTheirLevel) {
    ContourModel m = plane();
    field(m, [](double x, double y) { return 100.0 + x / 100.0 + 0.0 * y; });
    limits(m);
    write(isoline("iso.lvl"), "101.5 103.25 105.5 108.75\n");
    ISOLINE_STATE.comparisonPass = 2;  // written, not shown
    ASSERT_EQ(construct(m), 0);
    const LineFile f = readLineFile(linFile());
    ASSERT_FALSE(f.elements.empty());
    // The frame first: 5 points over the limits, text "i".
    const LineElement& frame = f.elements.front();
    EXPECT_EQ(frame.np, 5);
    EXPECT_EQ(FIXEDTEXT::trimRight(frame.text), "i");
    EXPECT_DOUBLE_EQ(frame.x[1], 1000.0);
    EXPECT_DOUBLE_EQ(frame.y[2], 500.0);
    EXPECT_EQ(layerNames(f), std::vector<std::string>{"Contour lines"});
    // Every level is traced across the map (y from 0 to 500) at x = 100 (h - 100).
    for (const float level : {101.5f, 103.25f, 105.5f, 108.75f}) {
        double low = 1e9, high = -1e9;
        int32_t points = 0;
        for (const LineElement& e : layer(f, "Contour lines")) {
            if (std::fabs(e.value - level) > 1e-4f) continue;
            for (size_t k = 0; k < e.x.size(); ++k) {
                EXPECT_NEAR(e.x[k], 100.0 * (level - 100.0), 2e-3) << level;
                low = std::min(low, e.y[k]);
                high = std::max(high, e.y[k]);
                ++points;
            }
        }
        EXPECT_GT(points, 1) << level;
        EXPECT_NEAR(low, 0.0, 1e-6) << level;
        EXPECT_NEAR(high, 500.0, 1e-6) << level;
    }
}

TEST_F(ContourConstruction, ThiemConeLinesAreCirclesOfTheThiemRadius) {
    // h(r) = H + Q / (2 pi T) ln(r / R): H 50, R 2000, Q / (2 pi T) = 2;
    // the well between nodes at (503, 497).
    ContourModel m(std::vector<double>(50, 20.0), std::vector<double>(50, 20.0), [](double, double) { return 0.0; });
    const double cx = 503.0, cy = 497.0, a = 2.0, H = 50.0, R = 2000.0;
    auto h = [&](double x, double y) { return H + a * std::log(std::hypot(x - cx, y - cy) / R); };
    field(m, h);
    limits(m);
    const std::vector<float> levels = {static_cast<float>(H + a * std::log(100.0 / R)),
                                       static_cast<float>(H + a * std::log(200.0 / R)),
                                       static_cast<float>(H + a * std::log(350.0 / R))};
    write(isoline("iso.lvl"), std::to_string(levels[0]) + " " + std::to_string(levels[1]) + " " +
                                  std::to_string(levels[2]) + "\n");
    ISOLINE_STATE.comparisonPass = 2;
    ASSERT_EQ(construct(m), 0);
    const LineFile f = readLineFile(linFile());
    for (const LineElement& e : layer(f, "Contour lines")) {
        // The level as written (to 6 digits), its radius from the closed form.
        const double r = R * std::exp((e.value - H) / a);
        for (size_t k = 0; k < e.x.size(); ++k)
            EXPECT_NEAR(std::hypot(e.x[k] - cx, e.y[k] - cy), r, 0.01 * r + 0.5) << e.value;
    }
    // All three circles are there, closed around the well.
    for (const float level : levels) {
        double turn = 0.0;
        for (const LineElement& e : layer(f, "Contour lines")) {
            if (std::fabs(e.value - level) > 1e-3f) continue;
            for (size_t k = 1; k < e.x.size(); ++k) {
                double d = std::atan2(e.y[k] - cy, e.x[k] - cx) - std::atan2(e.y[k - 1] - cy, e.x[k - 1] - cx);
                if (d > std::numbers::pi) d -= 2 * std::numbers::pi;
                if (d < -std::numbers::pi) d += 2 * std::numbers::pi;
                turn += d;
            }
        }
        EXPECT_NEAR(std::fabs(turn), 2 * std::numbers::pi, 0.05) << level;
    }
}

TEST_F(ContourConstruction, FilledAreasFollowTheZonesOfTheFillZoneFile) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    // Zones: 100 to 104 colour 2, 104 to 107 colour 3, up to 110 colour 5.
    write(isoline("iso.czs"), "100 2 1 1\n104 3 1 1\n107 5 1 1\n110 6 1 1\n");
    ISOLINE_STATE.comparisonPass = 2;
    Options o;
    o.lines = false;
    o.areas = true;
    ASSERT_EQ(construct(m, o), 0);
    const LineFile f = readLineFile(linFile());
    EXPECT_EQ(layerNames(f), std::vector<std::string>{"isoareas"});
    const std::vector<LineElement> cells = layer(f, "isoareas");
    // The fill raster of command-line mode: spacing 25, 41 x 21 points, 40 x 20 cells.
    ASSERT_EQ(cells.size(), 800u);
    for (const LineElement& c : cells) {
        ASSERT_EQ(c.np, 5);
        EXPECT_EQ(c.kind, 1);
        const double xc = (c.x[0] + c.x[2]) / 2.0, v = 100.0 + xc / 100.0;
        const int32_t expected = v < 104.0 ? 2 : v < 107.0 ? 3 : 5;
        EXPECT_EQ(c.colour, expected) << xc;
    }
}

TEST_F(ContourConstruction, AFailureHalfWayLeavesThePreviousLayerFile) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "105\n");
    ISOLINE_STATE.comparisonPass = 2;
    ASSERT_EQ(construct(m), 0);
    const std::string before = lineFileBytes(linFile());
    // Two equal bounds: the filled areas are refused after the frame and
    // the layer element were written.
    write(isoline("iso.czs"), "100 2 1 1\n100 3 1 1\n110 4 1 1\n");
    Options o;
    o.areas = true;
    EXPECT_GT(construct(m, o), 0);
    EXPECT_TRUE(boxShown("fill-zone table"));
    EXPECT_EQ(lineFileBytes(linFile()), before);
    // The next map is written whole.
    write(isoline("iso.czs"), "100 2 1 1\n110 4 1 1\n");
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_EQ(layerNames(readLineFile(linFile())), (std::vector<std::string>{"isoareas", "Contour lines"}));
}

TEST_F(ContourConstruction, LinesOverAreasNameTheLayersInTheirOrder) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.czs"), "100 2 1 1\n110 3 1 1\n");
    write(isoline("iso.lvl"), "105\n");
    ISOLINE_STATE.comparisonPass = 2;
    INSTALL.language = 2;
    Options o;
    o.areas = true;
    ASSERT_EQ(construct(m, o), 0);
    const LineFile german = readLineFile(linFile());
    EXPECT_EQ(layerNames(german), (std::vector<std::string>{"Isoflaechen", "Isolinien"}));
    // Areas alone: the German name in lower case.
    o.lines = false;
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_EQ(layerNames(readLineFile(linFile())), std::vector<std::string>{"isoflaechen"});
}

TEST_F(ContourConstruction, LevelTablesGiveColoursAndLineTypes) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "101 103 105 107\n");
    // Zones unsorted: the row nearest the end whose bound does not exceed the level.
    write(isoline("iso.czn"), "100 2\n106 7\n102 3\n");
    // Line values below 11: code width + 11 v (width 2: 105 -> 35, type 3).
    write(isoline("iso.ltp"), "105 3\n");
    // The display receives the map in the graphic block: its four levels.
    COMPOSE::viewerServices().map = [](COMPOSE::GraphicView& view, int32_t& status) {
        ++g_views;
        int32_t position = 0;
        TLV::BlockElement blockElement;
        auto& [np, pen, value, first, second, kind, text] = blockElement;
        std::vector<double> x(5000), y(5000);
        for (;;) {
            TLV::ISOBLKRD(view.blockX, view.blockY, position, blockElement, x, y, 5000, status);
            if (status != 0 || np == 0) break;
            if (kind == 0 && np > 1 && value > 100.0f) g_blockLevels.insert(value);
        }
        status = 0;
    };
    ASSERT_EQ(construct(m), 0);
    EXPECT_EQ(g_views, 1);
    EXPECT_EQ(g_blockLevels, (std::set<float>{101.0f, 103.0f, 105.0f, 107.0f}));
    std::map<float, std::pair<int32_t, int32_t>> seen;
    for (const LineElement& e : layer(readLineFile(linFile()), "Contour lines")) seen[e.value] = {e.colour, e.style};
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[101.0f].first, 2);
    EXPECT_EQ(seen[103.0f].first, 3);
    EXPECT_EQ(seen[105.0f].first, 3);
    EXPECT_EQ(seen[107.0f].first, 3);
    // Line type 3 from the table, 1 for the levels without a row.
    EXPECT_EQ(seen[105.0f].second, 3);
    EXPECT_EQ(seen[101.0f].second, 1);
    EXPECT_EQ(seen[107.0f].second, 1);
    // The line colour argument holds the colour of the last level.
    EXPECT_EQ(lineColourAfter, 3);
}

TEST_F(ContourConstruction, BlankedNodesAndTheValueRange) {
    // Node marks -1 become blank and take no part in the range: the range
    // of the remaining nodes proposes the levels (GEOSCA of 100..102 -> 0.2
    // steps or similar), and nothing is traced through the blank column.
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    for (int32_t j = 1; j <= m.ny(); ++j)
        for (int32_t i = 1; i <= m.nx(); ++i)
            if (m.gx[i - 1] > 200.0) m.marks[m.at(i, j)] = -1;
    ISOLINE_STATE.comparisonPass = 2;
    ISOLINE_STATE.presetStep = 0.5f;
    ASSERT_EQ(construct(m), 0);
    EXPECT_EQ(m.nodes[m.at(m.nx(), 1)], 1.70141e38f);
    float top = -1e38f;
    for (const LineElement& e : layer(readLineFile(linFile()), "Contour lines")) {
        top = std::max(top, e.value);
        for (double x : e.x) EXPECT_LE(x, 200.0 + 1e-6);
    }
    EXPECT_LE(top, 102.0f);
    EXPECT_GE(top, 101.5f);
}

TEST_F(ContourConstruction, NoLevelNothingDrawnAndPresets) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "\n");  // a level file without levels
    ISOLINE_STATE.comparisonPass = 2;
    EXPECT_EQ(construct(m), -1);
    EXPECT_FALSE(fs::exists(linFile()));
    // Neither lines nor areas: status 0, nothing written.
    Options none;
    none.lines = false;
    EXPECT_EQ(construct(m, none), 0);
    EXPECT_FALSE(fs::exists(linFile()));
    // Presets of command-line mode replace the range: 100 to 101 by 0.5.
    fs::remove(isoline("iso.lvl"));
    field(m, [](double x, double) { return 99.5 + x / 500.0; });
    ISOLINE_STATE.presetLowest = 100.0f;
    ISOLINE_STATE.presetHighest = 101.0f;
    ISOLINE_STATE.presetStep = 0.5f;
    ASSERT_EQ(construct(m), 0);
    std::set<float> values;
    for (const LineElement& e : layer(readLineFile(linFile()), "Contour lines")) values.insert(e.value);
    EXPECT_EQ(values, (std::set<float>{100.0f, 100.5f, 101.0f}));
}

TEST_F(ContourConstruction, AMissingFillZoneFileAsksAndACancelDropsTheAreas) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "105\n");
    ISOLINE_STATE.comparisonPass = 2;
    Options o;
    o.areas = true;
    // The selector opens, nothing is scripted: cancelled.
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_FALSE(areasAfter);
    ASSERT_FALSE(window().shownDialogs.empty());
    EXPECT_EQ(layerNames(readLineFile(linFile())), std::vector<std::string>{"Contour lines"});
}

TEST_F(ContourConstruction, TheComparisonPassesShareOneLayerFile) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "103\n");
    write(isoline("iso.czs"), "100 2 1 1\n110 3 1 1\n");
    write(isoline("iso01.czs"), "100 2 1 1\n110 3 1 1\n");
    // Elements of layer 1, the pass of layer 1.
    for (CellRecord& c : m.keys) c.layer = 1;
    Options o;
    o.areas = true;
    o.headMap = true;
    o.arrowColour = 2;
    o.velocity = 1;
    o.selector = 1;
    overlayServices().isoarrow = [](const IsoarrowArguments& a, int32_t& status) {
        g_arrowFile = std::string(a.layerFile);
        EXPECT_GE(a.vxBuffer.size(), 32767u);
        EXPECT_GE(a.vyBuffer.size(), 32767u);
        status = 0;
    };
    // Pass 2: the first run written, not shown.
    ISOLINE_STATE.comparisonPass = 2;
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_EQ(g_views, 0);
    EXPECT_EQ(g_arrowFile, linFile());
    g_arrowFile.clear();
    // Pass 3: the second run's lines appended as compare lines; no frame,
    // no areas, no arrows.
    ISOLINE_STATE.comparisonPass = 3;
    field(m, [](double x, double) { return 100.5 + x / 100.0; });
    COMPOSE::viewerServices().map = [](COMPOSE::GraphicView&, int32_t& status) {
        ++g_views;
        status = 0;
    };
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_EQ(g_views, 1);
    EXPECT_TRUE(g_arrowFile.empty());
    const LineFile f = readLineFile(linFile());
    EXPECT_EQ(layerNames(f), (std::vector<std::string>{"isoareas", "Contour lines", "Compare contour lines"}));
    int32_t frames = 0;
    for (const LineElement& e : f.elements) frames += FIXEDTEXT::trimRight(e.text) == "i" ? 1 : 0;
    EXPECT_EQ(frames, 1);
    // The first run's line at x 300, the second's at x 250.
    for (const LineElement& e : layer(f, "Compare contour lines"))
        for (double x : e.x) EXPECT_NEAR(x, 250.0, 2e-3);
    for (const LineElement& e : layer(f, "Contour lines"))
        for (double x : e.x) EXPECT_NEAR(x, 300.0, 2e-3);
}

TEST_F(ContourConstruction, FlowArrowsWithMarkedElementsShowTheVelocityMessage) {
    ContourModel m = plane();  // every element marked (layer word -1)
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "103\n");
    overlayServices().isoarrow = [](const IsoarrowArguments& a, int32_t&) { g_arrowFile = std::string(a.layerFile); };
    ISOLINE_STATE.comparisonPass = 2;
    Options o;
    o.headMap = true;
    o.arrowColour = 2;
    o.velocity = 1;
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_TRUE(g_arrowFile.empty());
    EXPECT_TRUE(boxShown("Velocity output is only available for one MGWL"));
}

TEST_F(ContourConstruction, ObservationWellsBeyondTheTopologyEndTheMap) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "103\n");
    ISOLINE_STATE.comparisonPass = 2;
    MESSSTELLEN::PEGSTAMM.allocated = true;
    MESSSTELLEN::PEGSTAMM.record.resize(1);
    MESSSTELLEN::PEGSTAMM.record[0].kind = 0;
    MESSSTELLEN::PEGSTAMM.record[0].count = 1;
    MESSSTELLEN::PEGSTAMM.record[0].volumes[0] = static_cast<int32_t>(m.keys.size());
    ASSERT_EQ(construct(m), 0);  // the last element is in the topology
    MESSSTELLEN::PEGSTAMM.record[0].volumes[0] = static_cast<int32_t>(m.keys.size()) + 1;
    EXPECT_EQ(construct(m), 1);
    EXPECT_TRUE(boxShown("File Pegstamm and topology do not match!"));
    const std::vector<std::string> names = traceback();
    EXPECT_NE(std::find(names.begin(), names.end(), "isoline"), names.end());
}

TEST_F(ContourConstruction, GaugeTargetsBecomeTheProtectionTargetTable) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "103\n");
    ISOLINE_STATE.comparisonPass = 2;
    TLV::LAUNCH.titleSkipRequest = false;  // the table is written outside command-line mode
    write(isoline("iso.lvl"), "103\n");
    overlayServices().isopew = [](const IsopewArguments& a, int32_t&, std::vector<ProtectionTarget>& targets,
                                  int32_t& status) {
        EXPECT_LT(a.lowestLevel, 1e38f);  // the first level
        targets.push_back({"Brunnen 1", 101.234f, 100.5f});
        targets.push_back({"Wiese", 99.0f, 123456789.0f});
        status = 0;
    };
    // The level dialog taken as proposed, its level file taken in the file
    // selector, then the decimal question: the left button (decimal comma).
    ok();
    ok();
    ok();
    Options o;
    o.field = "hx960715";
    const int32_t status = construct(m, o);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(window().shownDialogs.back().templateId, 211);
    const std::string table = (folder_ / "result" / "sz960715.txt").string();
    ASSERT_TRUE(fs::exists(table));
    std::ifstream in(table, std::ios::binary);
    std::string heading, first, second;
    std::getline(in, heading);
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(heading, std::string("  Schutzziel  Spiegelh\xF6he h_Maximum Abweichung"));
    // The left button: decimal comma.
    EXPECT_EQ(first, " Brunnen 1         101,23      100,50     0,73");
    EXPECT_TRUE(ISOLINE_STATE.decimalAsked);
}

// A map whose gap filling did not converge says so: the text "not
// converged" at the top of the contour line layer, inside the frame.
TEST_F(ContourConstruction, AMapWhoseFillingDidNotConvergeIsLabelled) {
    ContourModel m = plane();
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    write(isoline("iso.lvl"), "103\n");
    {
        // A filling capped at one pass.
        const std::vector<double> g = {0, 100, 200, 300, 400, 500, 600, 700};
        std::vector<float> w(64, CONTOUR_NODES::kEmpty);
        for (int k = 0; k < 8; ++k) w[static_cast<size_t>(k)] = w[static_cast<size_t>(56 + k)] = 100.0f + k;
        const std::vector<int32_t> marks(64, 200);
        const std::vector<uint8_t> none(64, 0);
        CONTOUR_NODES::GapFillRules rules = CONTOUR_NODES::toolGapFillRules(true, false);
        rules.iterationLimit = 0;
        int32_t status = -1;
        CONTOUR_NODES::fillGaps(w, 8, 8, g, g, none, none, marks, false, rules, status);
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(CONTOUR_NODES::lastFillConverged());
    }
    ISOLINE_STATE.comparisonPass = 2;
    ASSERT_EQ(construct(m), 0);
    const LineFile f = readLineFile(linFile());
    bool labelled = false;
    for (const LineElement& e : f.elements)
        if (e.kind == 3 && FIXEDTEXT::trimRight(e.text) == "not converged") {
            labelled = true;
            EXPECT_EQ(e.np, 2);
            EXPECT_GT(e.y[0], f.elements.front().y[0]);
        }
    EXPECT_TRUE(labelled);
}

TEST_F(ContourConstruction, AVerificationProjectGetsItsAnalyticalSolution) {
    // 51 x 50 = 2550 elements: the first of the two verification models.
    ContourModel m(std::vector<double>(51, 20.0), std::vector<double>(50, 20.0), [](double, double) { return 0.0; });
    field(m, [](double x, double) { return 100.0 + x / 100.0; });
    limits(m);
    INSTALL.projectCode = "verify1";
    write(isoline("verify1.lvl"), "103 105\n");
    fs::create_directories(folder_ / "database");
    write((folder_ / "database" / "dlong.txt").string(), "      12.5       1.0      0.25\n");
    ISOLINE_STATE.comparisonPass = 2;
    overlayServices().isodemo = [](const IsodemoArguments& a, int32_t& status) {
        EXPECT_NE(a.layerFile.find("iso.lin"), std::string_view::npos);
        EXPECT_EQ(a.x0, 950.0);
        EXPECT_EQ(a.y0, 2550.0);
        EXPECT_EQ(a.thickness, 10.0f);
        EXPECT_EQ(a.mass, 50000.0f);
        EXPECT_EQ(a.vx, 1.1574074e-5f);
        EXPECT_EQ(a.vy, 0.0f);
        EXPECT_EQ(a.porosity, 0.1728f);
        g_demo.push_back({a.alphaL, a.ratio, a.t, static_cast<float>(a.levels.size())});
        status = 0;
    };
    Options o;
    o.field = "r_201007";
    ASSERT_EQ(construct(m, o), 0);
    ASSERT_EQ(g_demo.size(), 1u);
    EXPECT_FLOAT_EQ(g_demo[0][0], 12.5f);
    EXPECT_FLOAT_EQ(g_demo[0][1], 0.25f);
    // 1 July 2010 less 1 January 2010: 181 days.
    EXPECT_FLOAT_EQ(g_demo[0][2], 181.0f * 86400.0f);
    EXPECT_FLOAT_EQ(g_demo[0][3], 2.0f);
    // Not for a field that is no density, nor with filled areas, nor for
    // another model size.
    o.field = "h_201007";
    ASSERT_EQ(construct(m, o), 0);
    EXPECT_EQ(g_demo.size(), 1u);
}

TEST_F(ContourConstruction, AProtectionTableThatCannotBeWrittenKeepsTheOldOne) {
    ISOLINE_STATE.decimalAsked = true;  // asked before in this run: no question now
    const std::vector<ProtectionTarget> targets = {{"Brunnen 1", 101.0f, 100.0f}, {"Brunnen 2", 99.0f, 100.0f}};
    const fs::path table = folder_ / "result" / "sz960715.txt";
    int32_t status = -1;
    ISOSCHU("hx960715", targets, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().shownDialogs.empty());
    expectFailedWriteKeepsFile("protection targets", table, 60, [&] {
        int32_t st = 0;
        ISOSCHU("hx960715", targets, st);
        return st;
    });
    EXPECT_TRUE(boxShown("sz960715.txt"));
    const std::vector<std::string> names = traceback();
    EXPECT_NE(std::find(names.begin(), names.end(), "isoschu"), names.end());
}

TEST(ContourConstructionRules, FillZoneAndProtectionNames) {
    using namespace ISOLINE_DETAIL;
    struct Case {
        std::string code;
        int32_t selector;
        std::string name;
    };
    for (const Case& c : {Case{"abcdefgh", 7, "abcdefgh07.czs"}, Case{"abcdxyz ", 7, "abcdxyz07.czs"},
                          Case{"abcdefgh", 0, "abcdefgh.czs"}, Case{"ABC", 12, "abc12.czs"},
                          Case{"abcdefgh", 100, "abcdefgh100.czs"}})
        EXPECT_EQ(fillZoneName(c.code, c.selector), c.name) << c.code << " " << c.selector;
    EXPECT_EQ(protectionTableName("hx960715"), "sz960715.txt");
    EXPECT_EQ(protectionTableName("h_2010xy_01_lang_name"), "sz2010xy_01_lang.txt");
}

TEST(ContourConstructionRules, ProtectionLinesInTheirColumns) {
    using namespace ISOLINE_DETAIL;
    struct Case {
        ProtectionTarget t;
        bool comma;
        std::string line;
    };
    const Case cases[] = {
        {{"Brunnen 1", 101.234f, 100.5f}, false, " Brunnen 1         101.23      100.50     0.73"},
        {{"Brunnen 1", 101.234f, 100.5f}, true, " Brunnen 1         101,23      100,50     0,73"},
        // Too wide for its field at two decimals: fewer, then whole, each
        // number after at least one blank.
        {{"W", 123456.0f, 1.0f}, false, " W                 123456        1.00 123455.0"},
        {{"V", -99999.0f, 99999.0f}, false, " V                 -99999    99999.00  -199998"},
        {{"V", -99999.0f, 99999.0f}, true, " V                 -99999    99999,00  -199998"},
        {{"U", 1234.5f, 0.5f}, true, " U                1234,50        0,50  1234,00"},
        {{"N", -5.0f, 5.0f}, false, " N                  -5.00        5.00   -10.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(protectionLine(c.t, c.comma), c.line) << c.t.name;
}

TEST(ContourConstructionRules, VerificationDateAndDlong) {
    using namespace ISOLINE_DETAIL;
    EXPECT_EQ(verificationDate("r_201007"), "01.07.2010");
    EXPECT_EQ(verificationDate("r_960715"), "15.07.1996");
    TestFolder folder("dlong");
    const std::string file = folder.file("dlong.txt");
    struct Case {
        std::string text;
        float k, s;
    };
    const Case cases[] = {
        {"      25.5       1.0      0.15\n", 25.5f, 0.15f},
        {"       255        10         2\n", 25.5f, 0.2f},  // no point: tenths
        {"  abc\n", 25.0f, 0.2f},                          // unreadable: defaults
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary) << c.text;
        float k = 0, s = 0;
        readDlong(file, k, s);
        EXPECT_FLOAT_EQ(k, c.k) << c.text;
        EXPECT_FLOAT_EQ(s, c.s) << c.text;
    }
    float k = 0, s = 0;
    readDlong(folder.file("missing.txt"), k, s);
    EXPECT_FLOAT_EQ(k, 25.0f);
    EXPECT_FLOAT_EQ(s, 0.2f);
}

}  // namespace
