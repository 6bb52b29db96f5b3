// The contour pipeline on small saved topologies worked out by hand: the
// element values of every subject (limits, blanks, dry elements, units,
// reference height), the differences of two fields (also across a
// per-time topology), the refusal of a saved field of other dimensions,
// the selection of layers and themes, one whole pass over a plane whose
// node values and contour crossings are known in closed form, and the
// unattended mode driven by a map series row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/contour/isoipr.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/dialog/isolinecfg.h"
#include "toolbox/tools/contour/isomax.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace GEOISOL;
namespace fs = std::filesystem;

constexpr float B = -1e38f;            // blank
constexpr float DD = -1.70141e38f;     // density dry value
constexpr float DRY = 1e38f;           // dry head marker

// One topology row: refinement, column, row, layer, centre, bottom,
// widths, thickness, theme.
std::vector<float> element(float r, float c, float w, float l, float x, float y, float bottom, float dx, float dy,
                           float thickness, float theme = 0.0f) {
    return {r, c, w, l, x, y, bottom, dx, dy, thickness, 0.0f, theme};
}

// What the contour construction was handed, kept by the recorder.
struct Seen {
    int32_t calls = 0, saves = 0;
    int32_t nx = 0, ny = 0, layerSelector = -9, chosenLayer = -9, firstLayer = -9, lastLayer = -9;
    bool descending = false, headMap = false, database = false, extrapolate = false;
    std::vector<float> nodes;
    std::vector<double> gx, gy;
    std::vector<CellRecord> keys;
    std::vector<std::array<bool, 8>> table;  // rows 0 and 1, layers 1 to 8
    std::string layerPath, unit;
    int32_t gaugeSum = -1;
};
Seen seen;

void construction(PassState& p, int32_t& status) {
    ++seen.calls;
    seen.nx = p.nx;
    seen.ny = p.ny;
    seen.layerSelector = p.layerSelector;
    seen.chosenLayer = p.chosenLayer;
    seen.firstLayer = p.firstLayer;
    seen.lastLayer = p.lastLayer;
    seen.descending = p.descending;
    seen.headMap = p.headMap;
    seen.database = p.options->database;
    seen.nodes.assign(p.nodeValues.begin(), p.nodeValues.end());
    seen.gx.assign(p.xlines.begin(), p.xlines.end());
    seen.gy.assign(p.ylines.begin(), p.ylines.end());
    seen.keys.assign(p.keys.begin(), p.keys.end());
    seen.table.clear();
    for (int32_t r = 0; r <= 1; ++r) {
        std::array<bool, 8> row{};
        for (int32_t L = 1; L <= 8; ++L) row[static_cast<size_t>(L - 1)] = p.layers->selected(L, r);
        seen.table.push_back(row);
    }
    seen.layerPath = p.layerPath;
    seen.unit = p.unit;
    seen.gaugeSum = p.gaugeSum;
    status = 0;
}
void saving(PassState&, int32_t& status) {
    ++seen.saves;
    status = 0;
}

class ContourPipeline : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        OPTDLG::resetOptionDialogs();
        openStore(32);
        seen = Seen{};
        toolServices().contourConstruction = construction;
        toolServices().saveAndExport = saving;
        fs::create_directories(isoline());
        ISOLINE_STATE.seriesRunning = true;
        EXTENT.cmOutput = 1;
    }
    // The folder isoline of the output folder (the output folder's value
    // "result" is cut to the project folder).
    fs::path isoline() const { return folder_ / "isoline"; }
    fs::path tmp() const { return folder_ / "tmp"; }

    // Defines a named array of reals (d1 x d2).
    void define(const std::string& name, const std::vector<float>& v, int32_t d1, int32_t d2 = 0) {
        int32_t index = MEMNR(name), status = 0;
        if (index != 0) MEMDEL(index, status);
        MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, v, status);
        ASSERT_EQ(status, 0);
    }
    void define(const std::string& name, const std::vector<float>& v) {
        define(name, v, static_cast<int32_t>(v.size()));
    }
    // The topology, the model dimensions and the extent (the run's lines).
    void topology(const std::vector<float>& t) {
        define(ARR::topology, t, 12, static_cast<int32_t>(t.size() / 12));
        n_ = t.size() / 12;
        std::vector<float> work(t.size());
        int32_t status = 0, main = 0;
        // Unattended as the series runs it: no limits dialog.
        TLV::LAUNCH.titleSkipRequest = true;
        ISOMAX(work, r_, c_, w_, l_, main, x_[0], x_[1], x_[2], x_[3], status);
        TLV::LAUNCH.titleSkipRequest = false;
        ASSERT_EQ(status, 0);
        layers_ = std::max(main, 1);
    }
    // The contour output options of the map (English file).
    void options(const std::string& unit, float hn = 0.0f, int32_t dryKind = 0, bool extrapolate = false,
                 int32_t pathColour = 0, int32_t particleColour = 0) {
        OPTDLG::IsolineSettings s = OPTDLG::isolineDefaults(unit, 10.0f, 20.0f);
        s.pathColour = pathColour;
        s.particleColour = particleColour;
        s.dimension = unit;
        s.hnOffset = hn;
        s.dryAreaKind = dryKind;
        s.dryAreas = dryKind != 0;
        s.extrapolate = extrapolate;
        s.scale = false;
        ASSERT_TRUE(OPTDLG::writeIsolineCfg((isoline() / "isoline.cfg").string(), true, s));
    }
    // One call of the pipeline; the element values in values_.
    int32_t run(const std::string& field, const std::string& second = "", int32_t mode = 0) {
        topo_.assign(12 * n_ + 12, 0.0f);
        values_.assign(n_ + 1, 0.0f);
        companion_.assign(n_ + 1, 0.0f);
        xl_.assign(6000, 0.0);
        yl_.assign(6000, 0.0);
        grid_.assign(gridCells_ >= 0 ? static_cast<size_t>(gridCells_)
                                     : static_cast<size_t>((r_ + 1) * std::max(c_, 1) * std::max(w_, 1)) + 8,
                     0.0f);
        work1_.assign(100, 0.0);
        work2_.assign(100, 0.0);
        mode_ = mode;
        int32_t status = -7;
        ISOIPR(PipelineArguments{field, second, "xy", x_[0], x_[1], x_[2], x_[3], topo_, values_, companion_, xl_,
                                 6000, yl_, 6000, grid_, r_, c_, w_, l_, layers_, work1_, work2_, 100, "h_201001xy"},
               mode_, status);
        return status;
    }
    std::vector<float> values() const { return {values_.begin(), values_.begin() + static_cast<long>(n_)}; }
    // The map of the series row's themes in the plan limits that end on
    // the centre of the first column (x 0 to 50, y 0 to 100) drawn from
    // h_201001 once; the elements marked (numbered from 1).
    void themeMap(std::vector<int32_t>& marked) {
        int32_t status = 0;
        MEMWTD(MEMNR(ARR::limits), std::vector<double>{0.0, 50.0, 0.0, 100.0}, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(run("h_201001", "", 1), 0);
        EXPECT_EQ(mode_, 2);
        ASSERT_EQ(seen.calls, 1);
        for (size_t e = 0; e < seen.keys.size(); ++e)
            if (seen.keys[e].layer < 0) marked.push_back(static_cast<int32_t>(e + 1));
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }

    size_t n_ = 0;
    int32_t r_ = 0, c_ = 0, w_ = 0, l_ = 0, layers_ = 1, mode_ = 0;
    int32_t gridCells_ = -1;  // the difference key grid's size; -1: the model's cells
    std::array<double, 4> x_{};
    std::vector<float> topo_, values_, companion_, grid_;
    std::vector<double> xl_, yl_, work1_, work2_;
};

// Three columns of 100 m by two rows of 50 m, bottom 10; element 2 exactly
// 0.011 thick, element 3 thinner (absent), the others 20 (top 30).
std::vector<float> sixElements() {
    const std::array<float, 6> thick = {20.0f, 0.011f, 0.005f, 20.0f, 20.0f, 20.0f};
    std::vector<float> t;
    for (int32_t e = 0; e < 6; ++e) {
        const int32_t i = e % 3 + 1, j = e / 3 + 1;
        const auto row = element(0, static_cast<float>(i), static_cast<float>(j), 1, 100.0f * i - 50.0f,
                                 50.0f * j - 25.0f, 10.0f, 100.0f, 50.0f, thick[static_cast<size_t>(e)]);
        t.insert(t.end(), row.begin(), row.end());
    }
    return t;
}

void expectValues(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t e = 0; e < want.size(); ++e) {
        if (std::fabs(want[e]) > 1e37f) {
            EXPECT_EQ(got[e], want[e]) << what << ", element " << e + 1;
        } else {
            EXPECT_NEAR(got[e], want[e], 1e-4 * std::max(1.0f, std::fabs(want[e]))) << what << ", element " << e + 1;
        }
    }
}

// Every subject against element values worked out by hand from the six
// elements: heads 25, 12, 14, 10.005, 40 and blank, "hmax" 50 and 5s,
// ground level 20, "divzmn" 1 to 6, densities 0.001 to 0.006 kg/m3,
// flows 0.001, 0.002, -0.001, 0, 1 m3/s and blank.
TEST_F(ContourPipeline, EverySubjectGivesTheElementValuesWorkedOutByHand) {
    topology(sixElements());
    define("h_201001", {25.0f, 12.0f, 14.0f, 10.005f, 40.0f, B});
    define("hm201001", {25.0f, 12.0f, 14.0f, 10.005f, 40.0f, B});
    define("hmax", {50.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f});
    define(ARR::pavgel, {20.0f, 20.0f, 20.0f, 20.0f, 20.0f, 20.0f});
    define("r_201001", {0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f});
    define("rp201001", {0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f});
    define("q_201001", {0.001f, 0.002f, -0.001f, 0.0f, 1.0f, B});
    define(ARR::divzmn, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    struct Case {
        const char* field;
        const char* unit;
        float hn;
        std::vector<float> want;
        const char* gauges;
        bool headMap;
        float factor;
    };
    const float l3 = -std::log10(0.003f), l5 = -std::log10(0.005f), l2 = -std::log10(0.002f);
    const Case cases[] = {
        // Absent element 3 blank; 0.011 is not absent for heads.
        {"h_201001", "m NHN", 0, {25, 12, B, 10.005f, 40, B}, "is201001", true, 1},
        // A single head in "m HN" above 100.
        {"h_201001", "m HN", 100, {-75, -88, B, -89.995f, -60, B}, "is201001", true, 1},
        {"hm201001", "m NHN", 0, {25, 12, B, 10.005f, 40, B}, "isosaver", false, 1},
        // Limited to the element top 30 (10.011 for element 2).
        {"ho201001", "m NHN", 0, {25, 10.011f, B, 10.005f, 30, B}, "is201001", true, 1},
        // "hoax": the extreme heads "hmax", limited to the top.
        {"hoax", "m NHN", 0, {30, 5, B, 5, 5, 5}, "isax", true, 1},
        // Limited to the ground level 20.
        {"he201001", "m NHN", 0, {20, 12, B, 10.005f, 20, B}, "is201001", true, 1},
        // Bottom and top: thickness 0.011 counts as absent here.
        {"zu", "m NHN", 0, {10, B, B, 10, 10, 10}, "isosaver", false, 1},
        {"zo", "m NHN", 0, {30, B, B, 30, 30, 30}, "isosaver", false, 1},
        {"zs", "m NHN", 0, {1, 2, B, 4, 5, 6}, "isosaver", false, 1},
        {"pavgel", "m NHN", 0, {20, 20, B, 20, 20, 20}, "isosaver", false, 1},
        // Densities: heads below the bottom + 0.01 are dry (element 4 at
        // 0.005 above, element 6 blank).
        {"r_201001", "mg/l", 0, {1, 2, 3, DD, 5, DD}, "is201001", false, 1000},
        {"r_201001", "\xB5g/l", 0, {1000, 2000, 3000, DD, 5000, DD}, "is201001", false, 1e6f},
        {"r_201001", "mmol/l", 0, {0.001f, 0.002f, 0.003f, DD, 0.005f, DD}, "is201001", false, 1},
        {"r_201001", "ppm", 0, {1, 2, 3, DD, 5, DD}, "is201001", false, 1000},
        {"rp201001", "", 0, {3, l2, l3, B, l5, B}, "is201001", false, 1},
        // Flows: per area of 100 m x 50 m in mm/a, or by the factor.
        {"q_201001", "mm/a", 0, {6311.52f, 12623.04f, -6311.52f, 0, 6311520, B}, "is201001", false, 0},
        {"q_201001", "m3/d", 0, {86.4f, 172.8f, -86.4f, 0, 86400, B}, "is201001", false, 86400},
        {"q_201001", "cfs", 0, {0.06f, 0.12f, -0.06f, 0, 60, B}, "is201001", false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in " + c.unit);
        options(c.unit, c.hn);
        ASSERT_EQ(run(c.field), 0);
        expectValues(values(), c.want, c.field);
        EXPECT_EQ(FIXEDTEXT::trimRight(PIPELINE.gaugeArray), c.gauges);
        EXPECT_EQ(PIPELINE.headMap, c.headMap);
        EXPECT_FLOAT_EQ(PIPELINE.valueFactor, c.factor);
        EXPECT_EQ(PIPELINE.bottomMarker, std::string(c.field) == "zu" ? 3 : 0);
        EXPECT_EQ(seen.calls, 0);  // selection mode 0: no map
    }
    EXPECT_EQ(PIPELINE.densityComponent, 0);
    options("mg/l");
    EXPECT_GT(run("r7201001"), 0);  // no such array: the store's message
    define("rc201001", {0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f});
    ASSERT_EQ(run("rc201001"), 0);
    EXPECT_EQ(PIPELINE.densityComponent, 12);
    EXPECT_TRUE(PIPELINE.additiveField == false);
}

// Elements without groundwater in a head map: with the dry areas shown
// they get the dry marker (their reference the run's "divzmn" when it
// exists, else their bottom); a head 0.005 above it is dry.
TEST_F(ContourPipeline, DryElementsOfAHeadMapAreMarked) {
    topology(sixElements());
    define("h_201001", {25.0f, 12.0f, 14.0f, 10.005f, 40.0f, B});
    options("m NHN", 0, 1);
    ASSERT_EQ(run("h_201001"), 0);
    expectValues(values(), {25, 12, B, DRY, 40, B}, "bottom as reference");
    EXPECT_TRUE(PIPELINE.dryAreaSwitch);
    define(ARR::divzmn, {30.0f, 11.98f, 0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_EQ(run("h_201001"), 0);
    expectValues(values(), {DRY, 12, B, 10.005f, 40, B}, "divzmn as reference");
    // Not in a difference map.
    define("h_201002", {5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f});
    ASSERT_EQ(run("h_201001", "h_201002"), 0);
    expectValues(values(), {20, 7, B, 5.005f, 35, B}, "difference");
}

// Differences of two fields on the same elements: blanks on either side
// stay blank, the reference height is not applied, a top minus a bottom
// is an additive field (a bottom minus a top is not), an unknown prefix
// after a head is a head, "he" forms no difference.
TEST_F(ContourPipeline, DifferencesOfTwoFieldsOnTheSameElements) {
    topology(sixElements());
    define("h_201001", {25.0f, 12.0f, 14.0f, 10.005f, 40.0f, B});
    define("h_201002", {20.0f, 10.0f, 10.0f, B, 30.0f, 5.0f});
    define("hw201002", {20.0f, 10.0f, 10.0f, B, 30.0f, 5.0f});
    define(ARR::pavgel, {20.0f, 21.0f, 22.0f, 23.0f, 24.0f, 25.0f});
    define(ARR::divzmn, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    options("m HN", 100);
    struct Case {
        const char* first;
        const char* second;
        std::vector<float> want;
        bool additive, headDifference;
    };
    const Case cases[] = {
        {"h_201001", "h_201002", {5, 2, B, B, 10, B}, false, true},
        {"h_201001", "hw201002", {5, 2, B, B, 10, B}, false, true},
        {"h_201001", "he201002", {25, 12, B, 10.005f, 40, B}, false, false},
        {"h_201001", "zu", {15, B, B, 0.005f, 30, B}, false, false},
        {"h_201001", "zo", {-5, B, B, -19.995f, 10, B}, false, false},
        {"h_201001", "zs", {24, 10, B, 6.005f, 35, B}, false, false},
        {"h_201001", "pavgel", {5, -9, B, -12.995f, 16, B}, false, false},
        {"zo", "zu", {20, B, B, 20, 20, 20}, true, false},
        {"zu", "zo", {-20, B, B, -20, -20, -20}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.second);
        ASSERT_EQ(run(c.first, c.second), 0);
        expectValues(values(), c.want, "difference");
        EXPECT_EQ(PIPELINE.additiveField, c.additive);
        EXPECT_EQ(PIPELINE.headDifference, c.headDifference);
        EXPECT_FALSE(PIPELINE.headMap);
        EXPECT_EQ(FIXEDTEXT::trimRight(PIPELINE.gaugeArray), ARR::isosaver);
    }
}

// The second head of an output time with its own element table: matched
// by refinement, column, row and layer whatever its order; a counterpart
// of 0.011 or less is blank. Another length or a packed element refuses
// the difference with its message (status 0, no map).
TEST_F(ContourPipeline, ADifferenceAcrossAPerTimeTopologyMatchesTheElementsByKey) {
    const std::vector<float> current = sixElements();
    topology(current);
    define("h_201001", {25.0f, 12.0f, 14.0f, 10.005f, 40.0f, B});
    options("m NHN");
    // The same elements in reverse order; element 5's counterpart is thin
    // (and element 2's is 0.011 thick, as it is now).
    std::vector<float> perTime;
    std::vector<float> second;
    const std::array<float, 6> h2 = {20.0f, 10.0f, 10.0f, 9.0f, 30.0f, 5.0f};
    for (int32_t e = 5; e >= 0; --e) {
        std::vector<float> row(current.begin() + 12 * e, current.begin() + 12 * e + 12);
        if (e == 4) row[9] = 0.011f;
        perTime.insert(perTime.end(), row.begin(), row.end());
        second.push_back(h2[static_cast<size_t>(e)]);
    }
    define("to201002", perTime, 12, 6);
    define("h_201002", second);
    ASSERT_EQ(run("h_201001", "h_201002"), 0);
    expectValues(values(), {5, B, B, 1.005f, B, B}, "per-time");
    // The topology work array holds the current topology again.
    for (size_t k = 0; k < current.size(); ++k) ASSERT_EQ(topo_[k], current[k]) << k;

    // Another length: the message, no map.
    perTime.resize(12 * 5);
    define("to201002", perTime, 12, 5);
    define("h_201002", {1, 2, 3, 4, 5});
    options("m NHN");
    ISOLINE_STATE.seriesRow.layers = {1};
    ASSERT_EQ(run("h_201001", "h_201002"), 0);
    EXPECT_TRUE(boxShown("The topologies to be compared have a different length!"));
    EXPECT_EQ(seen.calls, 0);

    // A packed element in the per-time topology.
    perTime.resize(12 * 6);
    perTime[0] = -1.0f;
    define("to201002", perTime, 12, 6);
    define("h_201002", second);
    ASSERT_EQ(run("h_201001", "h_201002"), 0);
    EXPECT_TRUE(boxShown("Zeitabh\xE4ngige Topologie mit lokaler Netzverfeinerung"));
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(tracebackNames().empty());
}

// A saved field, a head or a ground level that does not belong to the
// loaded topology (another element count) is refused with GEOISOL 90 and
// its name: error status, "isoipr" traced, no options dialog, and no file
// of the project touched (options file, work layers).
TEST_F(ContourPipeline, AFieldOfOtherDimensionsIsRefused) {
    topology(sixElements());
    options("m NHN");
    const fs::path cfg = isoline() / "isoline.cfg", lin = tmp() / "iso.lin";
    write(lin, "previous map");
    const std::string cfgBefore = read(cfg);
    ISOLINE_STATE.seriesRow.layers = {1};
    struct Case {
        const char* field;
        const char* bad;  // the array of other dimensions
        std::vector<float> values;
    };
    const Case cases[] = {
        {"h_201001", "h_201001", std::vector<float>(7, 1.0f)},
        {"h_201003", "h_201003", std::vector<float>(5, 1.0f)},
        {"he201001", "pavgel", std::vector<float>(12, 1.0f)},
        {"r_201001", "h_201001", std::vector<float>(3, 1.0f)},
    };
    define("r_201001", std::vector<float>(6, 0.001f));
    define(ARR::pavgel, std::vector<float>(6, 20.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        define("h_201001", std::vector<float>(6, 20.0f));
        define(c.bad, c.values);
        ERRORLOGMOD::state().traceback = {};
        screen_->boxes.clear();
        const int32_t status = run(c.field);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("Topology does not match with saved piezometric head:"));
        EXPECT_TRUE(boxShown(c.bad));
        ASSERT_FALSE(tracebackNames().empty());
        EXPECT_EQ(tracebackNames().back(), "isoipr");
        EXPECT_EQ(seen.calls, 0);
        EXPECT_EQ(read(lin), "previous map");
        EXPECT_EQ(read(cfg), cfgBefore);
    }
    // A topology that does not fit the caller's element arrays.
    define(ARR::topology, std::vector<float>(12 * 6, 1.0f), 12, 6);
    n_ = 3;  // arrays for three elements only
    define("h_201001", std::vector<float>(6, 20.0f));
    EXPECT_GT(run("h_201001"), 0);
    EXPECT_EQ(read(lin), "previous map");
}

// Two main-grid columns of 100 m, one row, four layers; every element
// carries a theme (layer + 1 in the first column, 7 in the second).
std::vector<float> layered(int32_t layers) {
    std::vector<float> t;
    for (int32_t L = 1; L <= layers; ++L) {
        for (int32_t i = 1; i <= 2; ++i) {
            const auto row = element(0, static_cast<float>(i), 1, static_cast<float>(L), 100.0f * i - 50.0f, 50.0f,
                                     -10.0f * L, 100.0f, 100.0f, 10.0f, i == 1 ? static_cast<float>(L + 1) : 7.0f);
            t.insert(t.end(), row.begin(), row.end());
        }
    }
    return t;
}

// The layer selection of the map series row: one layer is the pass's
// layer; a range marks the elements of its layers, descending when the
// first choice is the smaller; a model of one layer maps layer 1.
TEST_F(ContourPipeline, TheSeriesRowChoosesTheLayersOfTheMap) {
    topology(layered(4));
    std::vector<float> heads(8);
    for (size_t e = 0; e < 8; ++e) heads[e] = 100.0f + static_cast<float>(e);
    define("h_201001", heads);
    options("m NHN");
    struct Case {
        std::vector<int32_t> layers;
        int32_t selector, chosen, first, last;
        bool descending;
        std::vector<int32_t> marked;  // elements (1-based) marked for the map
        std::array<bool, 8> row0;
    };
    const Case cases[] = {
        {{3}, 3, 3, 3, 3, false, {}, {false, false, true, false, false, false, false, false}},
        {{2, 4}, 0, 0, 2, 4, true, {3, 4, 5, 6, 7, 8}, {false, true, true, true, false, false, false, false}},
        {{4, 3, 2}, 0, 0, 4, 2, false, {3, 4, 5, 6, 7, 8}, {false, true, true, true, false, false, false, false}},
        // A second choice of 0 means the first one.
        {{1, 0}, 1, 1, 1, 1, false, {}, {true, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.layers));
        ISOLINE_STATE.seriesRow.layers = c.layers;
        seen = Seen{};
        ASSERT_EQ(run("h_201001", "", 2), 0);
        EXPECT_EQ(mode_, 1);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.layerSelector, c.selector);
        EXPECT_EQ(seen.chosenLayer, c.chosen);
        EXPECT_EQ(seen.firstLayer, c.first);
        EXPECT_EQ(seen.lastLayer, c.last);
        if (c.selector == 0) {
            EXPECT_EQ(seen.descending, c.descending);
        }
        std::vector<int32_t> marked;
        for (size_t e = 0; e < seen.keys.size(); ++e)
            if (seen.keys[e].layer < 0) marked.push_back(static_cast<int32_t>(e + 1));
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(seen.table[0], c.row0);
    }
}

// A model of one layer takes layer 1 whatever the row says.
TEST_F(ContourPipeline, AModelOfOneLayerMapsLayerOne) {
    topology(layered(1));
    define("h_201001", {100.0f, 101.0f});
    options("m NHN");
    ISOLINE_STATE.seriesRow.layers = {3};
    ASSERT_EQ(run("h_201001", "", 1), 0);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.layerSelector, 1);
    EXPECT_EQ(seen.chosenLayer, 1);
}

// A refinement with three layers under each main layer (it covers main
// layers 1 and 2): main layer 2 alone takes its layers 4 to 6, as marked
// elements; a refinement over all layers with factor 1 takes the same
// layer numbers.
TEST_F(ContourPipeline, TheLayersOfARefinementFollowTheMainLayer) {
    topology(layered(3));
    r_ = 2;  // refinements 1 and 2
    auto& m = TLV::STRUCTURE.magnify;
    auto word = [&](int32_t w) -> int32_t& { return m[static_cast<size_t>(w - 1)]; };
    word(1) = 2;
    // Refinement 1: main layers 1 to 2, 3 layers each (6 in all).
    word(200) = 1;
    word(298 + 3) = 3;
    word(594 + 6) = 1;
    word(595 + 6) = 2;
    word(1189 + 3) = 6;
    // Refinement 2: all three main layers, factor 1.
    word(201) = 1;
    word(298 + 6) = 1;
    word(594 + 12) = 1;
    word(595 + 12) = 3;
    word(1189 + 6) = 3;
    std::vector<float> heads(6, 100.0f);
    define("h_201001", heads);
    options("m NHN");
    ISOLINE_STATE.seriesRow.layers = {2};
    ASSERT_EQ(run("h_201001", "", 1), 0);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.table[1], (std::array<bool, 8>{false, false, false, true, true, true, false, false}));
    EXPECT_EQ(seen.chosenLayer, 2);
    EXPECT_TRUE(seen.descending);
    EXPECT_EQ(PIPELINE.layers.selected(2, 2), true);
    EXPECT_EQ(PIPELINE.layers.selected(1, 2), false);
    EXPECT_EQ(PIPELINE.singleLayer, 0);
    // The main-grid elements of layer 2 are marked.
    EXPECT_EQ(seen.layerSelector, 0);
    EXPECT_LT(seen.keys[2].layer, 0);
    EXPECT_LT(seen.keys[3].layer, 0);
    EXPECT_GT(seen.keys[0].layer, 0);
}

// The theme selection of the series row: the elements of the chosen
// themes whose centre lies in the plan limits (the border included) are
// marked; without themes and without "isothema.mgwl" there is no map.
TEST_F(ContourPipeline, TheSeriesRowChoosesTheThemesOfTheMap) {
    topology(layered(4));
    define("h_201001", std::vector<float>(8, 100.0f));
    options("m NHN");
    ISOLINE_STATE.seriesRow.themes = {3, 7};
    // The window ends on the centre of the first column.
    std::vector<int32_t> marked;
    ASSERT_NO_FATAL_FAILURE(themeMap(marked));
    // Theme 3 is layer 2 of the first column; theme 7 lies outside.
    EXPECT_EQ(marked, std::vector<int32_t>({3}));
    EXPECT_EQ(seen.firstLayer, 2);
    EXPECT_EQ(seen.lastLayer, 2);
    EXPECT_TRUE(seen.descending);
    EXPECT_EQ(GEOISOL_LAKES.themeCount, 2);

    // A theme that no element carries: no element, layers 100 and -1.
    ISOLINE_STATE.seriesRow.themes = {9};
    seen = Seen{};
    ASSERT_EQ(run("zu", "", 1), 0);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.firstLayer, 100);
    EXPECT_EQ(seen.lastLayer, -1);
    EXPECT_FALSE(seen.descending);  // a map of bottoms

    // No themes in the model: no map.
    std::vector<float> t = layered(4);
    for (size_t e = 0; e < 8; ++e) t[12 * e + 11] = 0.0f;
    topology(t);
    seen = Seen{};
    ASSERT_EQ(run("h_201001", "", 2), 0);
    EXPECT_EQ(seen.calls, 0);
}

// The theme selection of a model of 127 layers, the most the cell index
// numbers: a theme only in layers 101 to 103 of the first column marks
// those elements, the map's layers are 101 to 103 (the first of them once
// left at 100, the value of a selection without elements) and the layer
// table holds them.
TEST_F(ContourPipeline, TheThemesOfDeepLayersAreTheMapsLayers) {
    std::vector<float> t = layered(127);
    for (int32_t L = 1; L <= 127; ++L) t[12 * static_cast<size_t>(2 * (L - 1)) + 11] = L >= 101 && L <= 103 ? 5.0f : 6.0f;
    topology(t);
    define("h_201001", std::vector<float>(254, 100.0f));
    options("m NHN");
    ISOLINE_STATE.seriesRow.themes = {5};
    std::vector<int32_t> marked;
    ASSERT_NO_FATAL_FAILURE(themeMap(marked));
    // The first column's elements of layers 101 to 103: records 201, 203
    // and 205.
    EXPECT_EQ(marked, std::vector<int32_t>({201, 203, 205}));
    EXPECT_EQ(seen.firstLayer, 101);
    EXPECT_EQ(seen.lastLayer, 103);
    for (int32_t L = 99; L <= 105; ++L) EXPECT_EQ(PIPELINE.layers.selected(L, 0), L >= 101 && L <= 103) << L;
}

// Unattended: the series row decides the mode and the database switch;
// the work layers of the previous map go (the pit lakes of a head map
// without a question), the grid export runs for a row with the grid switch
// that is no difference map; the second run of an overlay keeps the
// layers; a row without layers and themes makes no map and deletes nothing.
TEST_F(ContourPipeline, TheUnattendedModeFollowsTheSeriesRow) {
    topology(layered(2));
    define("h_201001", std::vector<float>(4, 100.0f));
    options("m NHN");
    const std::vector<std::string> layers = {"iso.lin", "iso.bln", "iso.peg", "iso.arr", "iso.wlk", "iso.res",
                                             "iso.top", "iso.bls", "iso.pof", "iso.lab", "iso.leg", "iso.edt",
                                             "iso.edm"};
    auto lay = [&] {
        for (const auto& l : layers) write(tmp() / l, "old");
    };
    auto present = [&] {
        int32_t k = 0;
        for (const auto& l : layers) k += fs::exists(tmp() / l) ? 1 : 0;
        return k;
    };
    auto& row = ISOLINE_STATE.seriesRow;

    lay();
    ASSERT_EQ(run("h_201001", "", 1), 0);  // no layers, no themes
    EXPECT_EQ(mode_, 0);
    EXPECT_EQ(present(), 13);
    EXPECT_EQ(seen.calls, 0);

    row.layers = {1};
    row.grid = true;
    row.databaseSwitch = 1;
    ASSERT_EQ(run("h_201001"), 0);
    EXPECT_EQ(present(), 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_TRUE(seen.database);
    EXPECT_TRUE(seen.headMap);
    EXPECT_EQ(seen.layerPath, (tmp() / "iso.bln").string());
    EXPECT_EQ(window().shownDialogs.size(), 0u);

    row.differenceMap = true;
    row.databaseSwitch = 0;
    lay();
    ASSERT_EQ(run("h_201001"), 0);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_FALSE(seen.database);

    ISOLINE_STATE.comparisonPass = 3;
    lay();
    ASSERT_EQ(run("h_201001"), 0);
    EXPECT_EQ(present(), 13);
    EXPECT_EQ(seen.layerPath, (tmp() / "iso.res").string());
}

// The layer dialog of a dialog run: its title in both languages (German
// with the field's name for a two-run overlay), and 5 then 2 chosen maps
// layers 2 to 5 as marked elements, not descending; 2 then 5 the same
// elements descending.
TEST_F(ContourPipeline, TheLayerDialogChoosesARangeInEitherOrder) {
    topology(layered(4));
    define("h_201001", std::vector<float>(8, 100.0f));
    options("m NHN");
    ISOLINE_STATE.seriesRunning = false;
    struct Case {
        int32_t language, pass, first, second;
        const char* title;
        bool descending;
    };
    const Case cases[] = {
        {1, 1, 4, 2, "Select MGWL", false},
        {1, 2, 2, 4, "Select MGWL", true},
        {2, 1, 4, 2, "W\xE4hlen Sie die MGWL aus", false},
        {2, 2, 2, 3, "W\xE4hlen Sie die MGWL f\xFCr h_201001 aus", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        INSTALL.language = c.language;
        ISOLINE_STATE.comparisonPass = c.pass;
        window().shownDialogs.clear();
        seen = Seen{};
        ok();  // the options
        select(1106, c.first);
        select(1106, c.second);
        ok();
        ASSERT_EQ(run("h_201001", "", 1), 0);
        ASSERT_EQ(seen.calls, 1);
        ASSERT_EQ(window().shownDialogs.size(), 2u);
        const auto& layerDialog = window().shownDialogs[1];
        EXPECT_EQ(layerDialog.text(1104), c.language == 1 ? "to" : "bis");
        EXPECT_EQ(layerDialog.text(1102), c.title);
        EXPECT_EQ(layerDialog.text(1103), "MGWL  1");  // the first entry preset
        EXPECT_EQ(seen.layerSelector, 0);
        EXPECT_EQ(seen.descending, c.descending);
        const int32_t lo = std::min(c.first, c.second), hi = std::max(c.first, c.second);
        std::vector<int32_t> marked, want;
        for (size_t e = 0; e < seen.keys.size(); ++e)
            if (seen.keys[e].layer < 0) marked.push_back(static_cast<int32_t>(e + 1));
        for (int32_t L = lo; L <= hi; ++L) want.insert(want.end(), {2 * L - 1, 2 * L});
        EXPECT_EQ(marked, want);
    }
}

// The theme dialog of a dialog run offers the themes present in ascending
// order and "MGWL" when "isothema.mgwl" exists. Themes chosen mark their
// elements inside the plan limits; "MGWL" among the choices marks instead
// the elements of the layers the file lists, without the limits.
TEST_F(ContourPipeline, TheThemeDialogChoosesThemesOrTheListedLayers) {
    topology(layered(4));
    define("h_201001", std::vector<float>(8, 100.0f));
    options("m NHN");
    write(isoline() / "isothema.mgwl", "2\t4\n");
    ISOLINE_STATE.seriesRunning = false;
    struct Case {
        std::vector<int32_t> picks;  // items of the available list, in turn
        std::vector<int32_t> marked;
        int32_t first, last;
    };
    const Case cases[] = {
        // Thema 3 (layer 2, first column) and Thema 7 (the second column).
        {{2, 4}, {3, 2, 4, 6, 8}, 1, 4},
        // Thema 2, then MGWL: the listed layers 2 and 4.
        {{1, 5}, {3, 4, 7, 8}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.picks));
        window().shownDialogs.clear();
        seen = Seen{};
        ok();  // the options
        cancel();  // the layer dialog: the themes follow
        for (int32_t k : c.picks) select(1169, k);
        ok();
        ASSERT_EQ(run("h_201001", "", 1), 0);
        ASSERT_EQ(seen.calls, 1);
        ASSERT_EQ(window().shownDialogs.size(), 3u);
        EXPECT_EQ(window().shownDialogs[2].items(1169),
                  (std::vector<std::string>{"Thema  2", "Thema  3", "Thema  4", "Thema  5", "Thema  7", "MGWL"}));
        EXPECT_EQ(GEOISOL_LAKES.themeCount, 6);
        std::vector<int32_t> marked;
        for (size_t e = 0; e < seen.keys.size(); ++e)
            if (seen.keys[e].layer < 0) marked.push_back(static_cast<int32_t>(e + 1));
        std::sort(marked.begin(), marked.end());
        std::vector<int32_t> want = c.marked;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(marked, want);
        EXPECT_EQ(seen.firstLayer, c.first);
        EXPECT_EQ(seen.lastLayer, c.last);
    }
}

// A difference key grid smaller than the model's cells is not written
// past: GEOISOL 10, error status, "isoipr" traced, no map.
TEST_F(ContourPipeline, AShortDifferenceKeyGridIsRefused) {
    const std::vector<float> current = sixElements();
    topology(current);
    define("h_201001", std::vector<float>(6, 20.0f));
    define("h_201002", std::vector<float>(6, 10.0f));
    define("to201002", current, 12, 6);
    options("m NHN");
    ISOLINE_STATE.seriesRow.layers = {1};
    gridCells_ = 5;  // the model has 3 x 2 cells
    EXPECT_GT(run("h_201001", "h_201002"), 0);
    EXPECT_TRUE(boxShown("Insufficient memory"));
    ASSERT_FALSE(tracebackNames().empty());
    EXPECT_EQ(tracebackNames().back(), "isoipr");
    EXPECT_EQ(seen.calls, 0);
    gridCells_ = -1;
    EXPECT_EQ(run("h_201001", "h_201002"), 0);
    expectValues(values(), {10, B, B, 10, 10, 10}, "per-time");
    EXPECT_EQ(seen.calls, 1);
}

// What the overlay steps saw.
struct Overlays {
    std::vector<std::string> calls;
    bool goOn = true;
    std::string blnPath, resPath, bareName;
    std::vector<float> walk;
    int32_t records = 0, times = 0;
};
Overlays overlays;

// The overlay steps in their order around the node values: the blanking
// set-up may stop the map without error; the gauges' filter wells and
// boundary points make the gauge sum of the construction; the layer
// blanking gets "iso.bln", the gauges "iso.res"; the particles of a
// random-walk run reach their step as single-precision values, path lines
// (with stored times) theirs, neither for a difference map.
TEST_F(ContourPipeline, TheOverlayStepsRunInTheirOrder) {
    topology(layered(1));
    define("h_201001", {100.0f, 101.0f});
    define("h_201002", {90.0f, 91.0f});
    ISOLINE_STATE.seriesRow.layers = {1};
    int32_t index = 0, status = 0;
    MEMDEF(ARR::walpoint, MEMORYMOD::kDouble, 8, 3, 2, 0, 0, index, status);
    MEMWTD(index, std::vector<double>{101.0, 50.5, 60.25, 101.0, 150.0, 40.0}, status);
    ASSERT_EQ(status, 0);
    overlays = Overlays{};
    auto& o = overlayServices();
    o.isorebrd = [](std::string_view, int32_t, std::span<double>, std::span<double>, const LayerTable&,
                    std::string_view bare, bool, std::span<const int32_t>, bool& goOn, int32_t& st) {
        overlays.calls.push_back("isorebrd");
        overlays.bareName = bare;
        goOn = overlays.goOn;
        st = 0;
    };
    o.isoreb = [](const IsorebArguments& a, bool& written, int32_t& st) {
        overlays.calls.push_back("isoreb");
        overlays.resPath = a.lakeLayerFile;
        written = true;
        GEOISOL_LAKES.filterWells = 2;
        GEOISOL_LAKES.boundaryPoints = 3;
        st = 0;
    };
    o.isobln = [](const IsoblnArguments& a, int32_t& st) {
        overlays.calls.push_back("isobln");
        overlays.blnPath = a.blankingLayer;
        st = 0;
    };
    o.isorwalk = [](const IsorwalkArguments& a, int32_t& st) {
        overlays.calls.push_back("isorwalk");
        overlays.walk.assign(a.walpoint.begin(), a.walpoint.end());
        overlays.records = a.np;
        st = 0;
    };
    o.isowalk = [](const IsowalkArguments& a, int32_t& st) {
        overlays.calls.push_back("isowalk");
        overlays.records = a.np;
        overlays.times = a.nsteps;
        st = 0;
    };

    options("m NHN", 0, 0, false, 0, 5);
    ASSERT_EQ(run("h_201001"), 0);
    EXPECT_EQ(overlays.calls, (std::vector<std::string>{"isorebrd", "isoreb", "isobln", "isorwalk"}));
    EXPECT_EQ(overlays.bareName, "h_201001xy");
    EXPECT_EQ(overlays.resPath, (tmp() / "iso.res").string());
    EXPECT_EQ(overlays.blnPath, (tmp() / "iso.bln").string());
    EXPECT_EQ(overlays.walk, (std::vector<float>{101.0f, 50.5f, 60.25f, 101.0f, 150.0f, 40.0f}));
    EXPECT_EQ(overlays.records, 2);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.gaugeSum, 5);

    // Path lines with three stored times.
    overlays.calls.clear();
    ISOLINE_STATE.pathTimeCount = 3;
    options("m NHN", 0, 0, false, 4, 5);
    ASSERT_EQ(run("h_201001"), 0);
    EXPECT_EQ(overlays.calls, (std::vector<std::string>{"isorebrd", "isoreb", "isobln", "isowalk"}));
    EXPECT_EQ(overlays.times, 3);

    // No particles in a difference map.
    overlays.calls.clear();
    ASSERT_EQ(run("h_201001", "h_201002"), 0);
    EXPECT_EQ(overlays.calls, (std::vector<std::string>{"isorebrd", "isoreb", "isobln"}));

    // The blanking set-up stops the map.
    overlays.calls.clear();
    overlays.goOn = false;
    seen = Seen{};
    ASSERT_EQ(run("h_201001"), 0);
    EXPECT_EQ(overlays.calls, (std::vector<std::string>{"isorebrd"}));
    EXPECT_EQ(seen.calls, 0);
}

// The pit-lake contours of the previous map: kept after "yes" to the
// question, deleted after "no"; a head map deletes them without asking.
TEST_F(ContourPipeline, ThePitLakeLayerIsKeptOnRequest) {
    topology(layered(1));
    define("h_201001", {100.0f, 101.0f});
    options("m NHN");
    ISOLINE_STATE.seriesRunning = false;
    const fs::path res = tmp() / "iso.res";
    struct Case {
        const char* field;
        int32_t answer;  // the question's button: 1 yes, 2 no; 0 no question
        bool kept;
    };
    const Case cases[] = {{"zu", 1, true}, {"zu", 2, false}, {"h_201001", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.answer));
        write(res, "pit lakes");
        window().shownDialogs.clear();
        ok();  // the options
        if (c.answer != 0) press(c.answer);
        ASSERT_EQ(run(c.field, "", 1), 0);
        int32_t questions = 0;
        for (const auto& d : window().shownDialogs) {
            if (d.templateId != 211) continue;
            ++questions;
            EXPECT_EQ(d.text(10751), "Do you want to plot the pit lake contours from the previous run?");
        }
        EXPECT_EQ(questions, c.answer != 0 ? 1 : 0);
        EXPECT_EQ(fs::exists(res), c.kept);
    }
}

// In a dialog run a cancelled options dialog ends the call without a map;
// a cancelled layer dialog hands over to the theme dialog, whose cancel
// ends the call (the selection mode then 2).
TEST_F(ContourPipeline, CancelledDialogsEndTheMapWithoutError) {
    topology(layered(2));
    define("h_201001", std::vector<float>(4, 100.0f));
    options("m NHN");
    ISOLINE_STATE.seriesRunning = false;
    cancel();  // the options dialog
    ASSERT_EQ(run("h_201001", "", 1), 0);
    EXPECT_EQ(seen.calls, 0);
    ok();      // the options dialog
    cancel();  // the layer dialog
    cancel();  // the theme dialog
    ASSERT_EQ(run("h_201001", "", 1), 0);
    EXPECT_EQ(mode_, 2);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(GEOISOL_LAKES.themeCount, 0);
}

// One whole pass over a plane h = 50 + 0.01 x - 0.02 y on five columns
// and four rows of unequal widths: the node values the construction gets
// hold the plane at every node, the model's edge and corners too
// (boundary values extrapolated: 50 at the corner x = 0, y = 0, 55 at
// x = 500, 42 at y = 400), and a contour level crosses every inner grid
// row where the plane says: x = (level - 50 + 0.02 y) / 0.01.
TEST_F(ContourPipeline, APlaneGivesStraightContoursAtTheirKnownPlaces) {
    const std::vector<float> widths = {100, 60, 140, 100, 100}, heights = {80, 120, 100, 100};
    auto plane = [](double x, double y) { return 50.0 + 0.01 * x - 0.02 * y; };
    std::vector<float> t, h;
    float y0 = 0;
    for (size_t j = 0; j < heights.size(); ++j) {
        float x0 = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            const float xc = x0 + widths[i] / 2, yc = y0 + heights[j] / 2;
            const auto row = element(0, static_cast<float>(i + 1), static_cast<float>(j + 1), 1, xc, yc, 0.0f,
                                     widths[i], heights[j], 10.0f);
            t.insert(t.end(), row.begin(), row.end());
            h.push_back(static_cast<float>(plane(xc, yc)));
            x0 += widths[i];
        }
        y0 += heights[j];
    }
    topology(t);
    EXPECT_EQ(x_, (std::array<double, 4>{0.0, 500.0, 0.0, 400.0}));
    define("h_201001", h);
    options("m NHN", 0, 0, true);
    ISOLINE_STATE.seriesRow.layers = {1};
    ASSERT_EQ(run("h_201001"), 0);
    ASSERT_EQ(seen.calls, 1);
    const int32_t nx = seen.nx, ny = seen.ny;
    // Element edges and centres: 11 x 9 lines.
    ASSERT_EQ(nx, 11);
    ASSERT_EQ(ny, 9);
    EXPECT_DOUBLE_EQ(seen.gx[3], 130.0);
    EXPECT_DOUBLE_EQ(seen.gy[2], 80.0);
    auto node = [&](int32_t i, int32_t j) { return seen.nodes[static_cast<size_t>((j - 1) * nx + (i - 1))]; };
    for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i)
            EXPECT_NEAR(node(i, j), plane(seen.gx[static_cast<size_t>(i - 1)], seen.gy[static_cast<size_t>(j - 1)]),
                        2e-4)
                << i << ", " << j;
    EXPECT_NEAR(node(1, 1), 50.0, 2e-4);
    EXPECT_NEAR(node(nx, 1), 55.0, 2e-4);
    EXPECT_NEAR(node(1, ny), 42.0, 2e-4);
    EXPECT_NEAR(node(nx, ny), 47.0, 2e-4);
    // The crossings of level 52 along the inner grid rows.
    const double level = 52.0;
    for (int32_t j = 2; j < ny; ++j) {
        const double y = seen.gy[static_cast<size_t>(j - 1)];
        const double want = (level - 50.0 + 0.02 * y) / 0.01;
        int32_t crossings = 0;
        for (int32_t i = 1; i < nx; ++i) {
            const double a = node(i, j), b = node(i + 1, j);
            if ((a - level) * (b - level) > 0 || a == b) continue;
            const double xa = seen.gx[static_cast<size_t>(i - 1)], xb = seen.gx[static_cast<size_t>(i)];
            const double x = xa + (level - a) / (b - a) * (xb - xa);
            EXPECT_NEAR(x, want, 0.05) << "row " << j;
            ++crossings;
        }
        EXPECT_EQ(crossings, want >= 0.0 && want <= 500.0 ? 1 : 0) << "row " << j;
    }
    // "Extrapolation of boundary values" off: the inner nodes as before; an
    // outer node on a row of centres is left to the smooth filling, which
    // does not carry the plane's slope out to the edge: it stays off the
    // plane's value there, and away from the corners nearer the first
    // centre's value than the plane's (west: 50 m, 0.5 m of head apart;
    // east: 0.5 m; north and south: 40 m and 50 m, 0.8 m and 1 m apart).
    const std::vector<float> extrapolated = seen.nodes;
    seen = Seen{};
    options("m NHN", 0, 0, false);
    ASSERT_EQ(run("h_201001"), 0);
    ASSERT_EQ(seen.calls, 1);
    ASSERT_EQ(seen.nodes.size(), extrapolated.size());
    for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) {
            const size_t at = static_cast<size_t>((j - 1) * nx + (i - 1));
            const bool westEast = (i == 1 || i == nx) && j % 2 == 0 && j > 1 && j < ny;
            const bool northSouth = (j == 1 || j == ny) && i % 2 == 0 && i > 1 && i < nx;
            if (!westEast && !northSouth) {
                if (i > 1 && i < nx && j > 1 && j < ny) {
                    EXPECT_FLOAT_EQ(node(i, j), extrapolated[at]) << i << ", " << j;
                }
                continue;
            }
            const int32_t ni = westEast ? (i == 1 ? 2 : nx - 1) : i, nj = northSouth ? (j == 1 ? 2 : ny - 1) : j;
            const double edge = plane(seen.gx[static_cast<size_t>(i - 1)], seen.gy[static_cast<size_t>(j - 1)]);
            EXPECT_GT(std::fabs(node(i, j) - edge), 0.05) << i << ", " << j;
            const bool besideCorner = westEast ? (j == 2 || j == ny - 1) : (i == 2 || i == nx - 1);
            if (!besideCorner) {
                EXPECT_LT(std::fabs(node(i, j) - node(ni, nj)), std::fabs(node(i, j) - edge)) << i << ", " << j;
            }
        }
}

// The edge filling on a plane h = 50 + 0.01 x - 0.02 y of 8 x 6 cells of
// 100 m (17 x 13 node lines 50 m apart, every centre exact). With
// "Extrapolation of boundary values" every node holds the plane, the
// corners 50, 58, 38 and 46 m. Without it the outer ring of nodes is left
// to the Laplace filling: each of its nodes is the mean of its linked
// neighbours (equal spacing, equal weights), the ring tied to the nodes of
// the outermost centre lines, which hold the plane. That system, solved
// here on its own by Gauss-Seidel, gives the corners 49.3455 (0, 0),
// 56.0365 (800, 0), 39.9635 (0, 600) and 46.6545 (800, 600): 0.65, 1.96,
// 1.96 and 0.65 m off the plane, the two largest offsets of the map. Away
// from the corners an edge node takes about the value half a cell inside:
// (0, 300) 44.501 (plane 44.0, the node beside it 44.5), (400, 0)
// 52.9997 (plane 54.0, the node beside it 53.0). The corner (800, 0) lies
// below its own cell's centre (56.5): the filling does not keep an edge
// node within the values of the centres beside it.
TEST_F(ContourPipeline, TheEdgesOfAPlaneWithAndWithoutExtrapolation) {
    auto plane = [](double x, double y) { return 50.0 + 0.01 * x - 0.02 * y; };
    std::vector<float> t, h;
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 8; ++i) {
            const float xc = 100.0f * static_cast<float>(i) - 50.0f, yc = 100.0f * static_cast<float>(j) - 50.0f;
            const auto row = element(0, static_cast<float>(i), static_cast<float>(j), 1, xc, yc, 0.0f, 100.0f,
                                     100.0f, 10.0f);
            t.insert(t.end(), row.begin(), row.end());
            h.push_back(static_cast<float>(plane(xc, yc)));
        }
    topology(t);
    define("h_201001", h);
    ISOLINE_STATE.seriesRow.layers = {1};
    for (const bool extrapolate : {true, false}) {
        SCOPED_TRACE(extrapolate);
        seen = Seen{};
        options("m NHN", 0, 0, extrapolate);
        ASSERT_EQ(run("h_201001"), 0);
        ASSERT_EQ(seen.calls, 1);
        const int32_t nx = seen.nx, ny = seen.ny;
        ASSERT_EQ(nx, 17);
        ASSERT_EQ(ny, 13);
        auto at = [&](int32_t i, int32_t j) { return static_cast<size_t>((j - 1) * nx + (i - 1)); };
        auto onPlane = [&](int32_t i, int32_t j) {
            return plane(seen.gx[static_cast<size_t>(i - 1)], seen.gy[static_cast<size_t>(j - 1)]);
        };
        auto outer = [&](int32_t i, int32_t j) { return i == 1 || i == nx || j == 1 || j == ny; };
        // The reference: the inner nodes on the plane, the outer ring the
        // mean of its neighbours in the grid.
        std::vector<double> ref(static_cast<size_t>(nx * ny));
        for (int32_t j = 1; j <= ny; ++j)
            for (int32_t i = 1; i <= nx; ++i) ref[at(i, j)] = extrapolate || !outer(i, j) ? onPlane(i, j) : 48.0;
        for (int sweep = 0; sweep < 20000 && !extrapolate; ++sweep)
            for (int32_t j = 1; j <= ny; ++j)
                for (int32_t i = 1; i <= nx; ++i) {
                    if (!outer(i, j)) continue;
                    double sum = 0.0;
                    int links = 0;
                    for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                        if (i + di < 1 || i + di > nx || j + dj < 1 || j + dj > ny) continue;
                        sum += ref[at(i + di, j + dj)];
                        ++links;
                    }
                    ref[at(i, j)] = sum / links;
                }
        for (int32_t j = 1; j <= ny; ++j)
            for (int32_t i = 1; i <= nx; ++i) EXPECT_NEAR(seen.nodes[at(i, j)], ref[at(i, j)], 2e-3) << i << ", " << j;
        const double corners[4] = {seen.nodes[at(1, 1)], seen.nodes[at(nx, 1)], seen.nodes[at(1, ny)],
                                   seen.nodes[at(nx, ny)]};
        if (extrapolate) {
            EXPECT_NEAR(corners[0], 50.0, 2e-4);
            EXPECT_NEAR(corners[1], 58.0, 2e-4);
            EXPECT_NEAR(corners[2], 38.0, 2e-4);
            EXPECT_NEAR(corners[3], 46.0, 2e-4);
            continue;
        }
        EXPECT_NEAR(corners[0], 49.3455, 2e-3);
        EXPECT_NEAR(corners[1], 56.0365, 2e-3);
        EXPECT_NEAR(corners[2], 39.9635, 2e-3);
        EXPECT_NEAR(corners[3], 46.6545, 2e-3);
        EXPECT_NEAR(seen.nodes[at(1, 7)], 44.501, 2e-3);
        EXPECT_NEAR(seen.nodes[at(9, 1)], 52.9997, 2e-3);
        EXPECT_LT(corners[1], plane(750.0, 50.0));  // below its own centre, 56.5
        double worst = 0.0;
        for (int32_t j = 1; j <= ny; ++j)
            for (int32_t i = 1; i <= nx; ++i) worst = std::max(worst, std::fabs(seen.nodes[at(i, j)] - onPlane(i, j)));
        EXPECT_NEAR(worst, 1.9635, 2e-3);
    }
}

// The same plane through the whole pipeline and the built construction
// (the first run of an overlay: written, not shown), the layer file read
// back: every level's contour line is straight where the plane says,
// 0.01 x - 0.02 y = level - 50, wherever it runs through the cells between
// element centres (whose nodes all hold the plane). Unattended, the levels
// are the whole metres of the value range.
TEST_F(ContourPipeline, TheWholePassWritesStraightContourLinesOfAPlane) {
    const std::vector<float> widths = {100, 60, 140, 100, 100}, heights = {80, 120, 100, 100};
    auto plane = [](double x, double y) { return 50.0 + 0.01 * x - 0.02 * y; };
    std::vector<float> t, h;
    float y0 = 0;
    for (size_t j = 0; j < heights.size(); ++j) {
        float x0 = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            const float xc = x0 + widths[i] / 2, yc = y0 + heights[j] / 2;
            const auto row = element(0, static_cast<float>(i + 1), static_cast<float>(j + 1), 1, xc, yc, 0.0f,
                                     widths[i], heights[j], 10.0f);
            t.insert(t.end(), row.begin(), row.end());
            h.push_back(static_cast<float>(plane(xc, yc)));
            x0 += widths[i];
        }
        y0 += heights[j];
    }
    topology(t);
    define("h_201001", h);
    options("m NHN", 0, 0, true);
    resetGeoisolServices();  // the built construction and save stage
    ISOLINE_STATE.seriesRow.layers = {1};
    ISOLINE_STATE.comparisonPass = 2;
    TLV::LAUNCH.titleSkipRequest = true;
    const int32_t status = run("h_201001");
    TLV::LAUNCH.titleSkipRequest = false;
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile((tmp() / "iso.lin").string());
    std::map<float, int32_t> inside;
    bool inLines = false;
    for (const LineElement& e : f.elements) {
        if (e.kind == -1) {
            inLines = FIXEDTEXT::trimRight(e.text) == "Contour lines";
            continue;
        }
        if (!inLines) continue;
        for (size_t k = 0; k < e.x.size(); ++k) {
            if (e.x[k] < 50.0 || e.x[k] > 450.0 || e.y[k] < 40.0 || e.y[k] > 350.0) continue;
            EXPECT_NEAR(plane(e.x[k], e.y[k]), e.value, 1e-3) << e.x[k] << ", " << e.y[k];
            ++inside[e.value];
        }
    }
    // The unattended levels: the whole metres of the value range; those
    // of 46 to 52 cross the inner cells.
    for (int32_t level = 46; level <= 52; ++level) EXPECT_GT(inside[static_cast<float>(level)], 1) << level;
}

// A map that shows no contour line says so, naming its field and why, and
// the pass ends as a drawn map does (status 0). The model: 5 x 4 cells of
// 100 m from (0, 0), x 0 to 500, y 0 to 400. By hand: a field of 42 m in
// every cell is 42 m at every node ("the field is 4.20000E+01
// everywhere"); a window at x 1000 to 2000, y 1000 to 2000 lies beside the
// model; a plane 50 + 0.01 x - 0.02 y over the model draws its lines and
// says nothing. A row of a series draws no map of the first two and shows
// no box (its closing box names the row) but keeps the reason, 672 with 42
// as lowest and highest value, or 670; the plane it draws.
TEST_F(ContourPipeline, AMapWithoutAContourLineSaysWhy) {
    struct Case {
        const char* what;
        bool constant;
        std::vector<double> window;  // empty: the model's extent
        const char* said;            // nullptr: nothing said
        int32_t reason;              // the series' reason; 0: a map
    };
    const Case cases[] = {
        {"one value everywhere", true, {}, "no contour line: the field is 4.20000E+01 everywhere.", 672},
        {"the window beside the model", false, {1000.0, 2000.0, 1000.0, 2000.0},
         "no contour line: its window lies outside the model.", 670},
        {"a plane in the model", false, {}, nullptr, 0},
    };
    for (const auto& [c, series] : {std::pair{cases[0], false}, std::pair{cases[1], false}, std::pair{cases[2], false},
                                    std::pair{cases[0], true}, std::pair{cases[1], true}, std::pair{cases[2], true}}) {
        SCOPED_TRACE(std::string(c.what) + (series ? ", a row of a series" : ", a single map"));
        screen_->boxes.clear();
        std::vector<float> t, h;
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t i = 1; i <= 5; ++i) {
                const float xc = 100.0f * static_cast<float>(i) - 50.0f, yc = 100.0f * static_cast<float>(j) - 50.0f;
                const auto row = element(0, static_cast<float>(i), static_cast<float>(j), 1, xc, yc, 0.0f, 100.0f,
                                         100.0f, 10.0f);
                t.insert(t.end(), row.begin(), row.end());
                h.push_back(c.constant ? 42.0f : 50.0f + 0.01f * xc - 0.02f * yc);
            }
        int32_t status = 0;
        if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
        topology(t);
        if (!c.window.empty()) {
            MEMWTD(MEMNR(ARR::limits), c.window, status);
            ASSERT_EQ(status, 0);
        }
        define("h_201001", h);
        options("m NHN", 0, 0, true);
        resetGeoisolServices();
        ISOLINE_STATE.seriesRow.layers = {1};
        ISOLINE_STATE.comparisonPass = 2;
        // One map from the command line, or a row of a series (whose
        // closing box says why instead).
        ISOLINE_STATE.seriesRunning = series;
        ISOLINE_STATE.emptyMap = EmptyMap{};
        fs::remove(tmp() / "iso.lin");
        TLV::LAUNCH.titleSkipRequest = true;
        status = run("h_201001");
        TLV::LAUNCH.titleSkipRequest = false;
        ISOLINE_STATE.seriesRunning = true;
        EXPECT_EQ(status, 0);
        if (series) {
            EXPECT_EQ(fs::exists(tmp() / "iso.lin"), c.reason == 0);
            EXPECT_EQ(ISOLINE_STATE.emptyMap.number, c.reason);
            if (c.constant) {
                EXPECT_EQ(ISOLINE_STATE.emptyMap.lowest, 42.0f);
                EXPECT_EQ(ISOLINE_STATE.emptyMap.highest, 42.0f);
            }
            EXPECT_FALSE(boxSaid("no contour line")) << ::testing::PrintToString(boxTexts());
            continue;
        }
        if (c.said != nullptr) {
            EXPECT_TRUE(boxSaid("Information: The map of h_201001")) << ::testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxSaid(c.said)) << ::testing::PrintToString(boxTexts());
        } else {
            EXPECT_FALSE(boxSaid("no contour line")) << ::testing::PrintToString(boxTexts());
        }
    }
}

}  // namespace
