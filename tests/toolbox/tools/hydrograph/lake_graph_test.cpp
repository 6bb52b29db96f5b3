// The lakes' development graphs through the hydrograph menu, on lake
// tables of records of 5, 6 and 7 values: the flows drawn for a lake add up
// to its volume change between two output times (the fixture's volumes
// follow the balance of its terms), its water level is drawn less the head
// offset, and its balance classes are offered and drawn. The rivers' and
// groups' graphs of the same menu hold their tables' columns, the rivers'
// step flags cleared.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/graphics/isoblk.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "foundation/base/utilit90.h"
#include "tests/support/hydrograph_graph_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace GANGLINE;

constexpr int32_t kTimes = 3;
constexpr float kDay = 86400.0f;

// The run: one boundary condition, two lakes "sa" and "sb", one further
// water "fls", one balance class.
class LakeGraph : public HydrographGraphFixture {
  protected:
    void SetUp() override {
        HydrographGraphFixture::SetUp();
        HYDROGRAPH::reset();
        int32_t index = 0, status = 0;
        MEMDEF(ARR::georbn, MEMORYMOD::kCharacter, 12, 4, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWC1(index, "rnd 1    1 1sa          sb          fls         ", 1, 4, status);
        ASSERT_EQ(status, 0);
        MEMDEF(ARR::geotg, MEMORYMOD::kReal, 4, kTimes, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        const std::vector<float> times = {kDay, 2 * kDay, 3 * kDay};
        MEMWTR(index, times, status);
        ASSERT_EQ(status, 0);
        Header& h = HYDROGRAPH::GNG.ganghead;
        h.fill(0);
        h[kSeries] = 4;
        h[kTimesWritten] = kTimes;
        h[kTimeUnit] = 4;
        h[kFlowUnit] = 1;
        h[kAreas] = 1;
        h[kNodesAndWells] = 1;
        h[kWaters] = 2;
        h[kBalanceGroups] = 1;
        HYDROGRAPH::GNG.loaded = true;
    }
    void TearDown() override {
        HYDROGRAPH::reset();
        HydrographGraphFixture::TearDown();
    }
    // Per output time t (1-based) the flows of lake 1 in m3/s.
    struct Flows {
        double surface, precipitation, evaporation, inflow, lake2, other, classIn, classOut;
        double sum() const { return surface + precipitation + evaporation + inflow + lake2 + other + classIn + classOut; }
    };
    static Flows flows(int32_t t) {
        return {0.1 * t, 0.02, -0.01, 0.05, -0.03 * t, 0.0, 0.04, -0.02};
    }
    // The lake table of records of `values` values: lake 1 as flows()
    // gives, its volume following their balance; lake 2 quiet.
    void lakeTable(int32_t values) {
        HYDROGRAPH::GNG.ganghead[kGroupVariant] = values;
        const int32_t rows = values + 2 + 1 + 2;
        auto& lake = HYDROGRAPH::GNG.gnglake;
        lake.extent = {rows, 2, kTimes, 0};
        lake.values.assign(static_cast<size_t>(rows) * 2 * kTimes, 0.0);
        lake.allocated = true;
        double volume = 1.0e6;
        for (int32_t t = 1; t <= kTimes; ++t) {
            const Flows f = flows(t);
            if (t > 1) volume += f.sum() * kDay;
            std::vector<double> record;
            if (values == 7) record.push_back(5.0e5);  // the area
            record.push_back(volume);
            record.push_back(100.0 + t);  // the level
            record.push_back(f.surface);
            if (values == 5) {
                record.push_back(f.precipitation + f.evaporation);  // Zehrung
            } else {
                record.push_back(f.precipitation);
                record.push_back(f.evaporation);
            }
            record.push_back(f.inflow);
            record.push_back(0.0);  // with itself
            record.push_back(f.lake2);
            record.push_back(f.other);
            record.push_back(f.classIn);
            record.push_back(f.classOut);
            for (int32_t r = 1; r <= rows; ++r) lake.at(r, 1, t) = record[static_cast<size_t>(r - 1)];
            lake.at(2 + (values == 7 ? 1 : 0), 2, t) = 90.0;  // lake 2's level
        }
    }
    static std::vector<LineElement> curvesOf(const fs::path& file) {
        std::vector<LineElement> c;
        for (const auto& e : readLineFile(file.string()).elements)
            if (e.kind == 0 && e.pen == 4 && e.np >= 2 && FIXEDTEXT::isBlank(e.text)) c.push_back(e);
        return c;
    }
    void runMenu(int32_t& status) {
        HYDROGRAPH::TLVGSHUP(4, 1, kTimes, 0, 0, 1, "mg/l", status);
    }
};

// The kinds: boundary conditions, surface waters, balances, limnology (h
// and Q), limnology (Q only). For each record size, the flows-only graph
// of lake 1: its curves at every output time add up to the volume change
// over the interval that ends there; then its balance class, offered as
// "sa1", drawn with its inflow and outflow; then the graph with heads,
// whose level curve is the level less the head offset of 0.5.
TEST_F(LakeGraph, TheFlowsOfALakeBalanceItsVolume) {
    for (const int32_t values : {5, 6, 7}) {
        SCOPED_TRACE(values);
        lakeTable(values);
        HYDROGRAPH::GNG.units.hnoffset = 0.5f;
        HYDROGRAPH::forgetGraphNames();
        const fs::path flowsOnly = folder_ / "result" / "ganglinb" / ("q" + std::to_string(values) + ".lin");
        const fs::path classes = flowsOnly.parent_path() / ("c" + std::to_string(values) + ".lin");
        const fs::path heads = flowsOnly.parent_path() / ("h" + std::to_string(values) + ".lin");
        timegraphs::answers() = {flowsOnly.string(), "", classes.string(), "", heads.string(), ""};
        timegraphs::shown() = 0;
        select(1082, 5);  // limnology (Q only)
        ok();
        select(1165, 1);  // lake sa
        ok();
        select(1169, 1);  // its balance class
        ok();
        cancel();  // no further classes
        cancel();  // no further lakes
        select(1082, 4);  // limnology (h and Q)
        ok();
        select(1165, 1);
        ok();
        cancel();  // no classes
        cancel();  // no further lakes
        cancel();  // leave the kinds
        int32_t status = 0;
        runMenu(status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_EQ(timegraphs::shown(), 3);
        EXPECT_TRUE(window().scriptDone());

        // The flows only.
        ASSERT_TRUE(fs::exists(flowsOnly));
        const auto q = curvesOf(flowsOnly);
        ASSERT_FALSE(q.empty());
        std::vector<double> sum(kTimes, 0.0);
        for (const auto& c : q) {
            ASSERT_EQ(c.y.size(), static_cast<size_t>(kTimes));
            for (int32_t t = 0; t < kTimes; ++t) sum[static_cast<size_t>(t)] += c.y[static_cast<size_t>(t)];
        }
        const auto& lake = HYDROGRAPH::GNG.gnglake;
        const int32_t v = values == 7 ? 2 : 1;
        for (int32_t t = 2; t <= kTimes; ++t) {
            const double change = lake.at(v, 1, t) - lake.at(v, 1, t - 1);
            EXPECT_NEAR(sum[static_cast<size_t>(t - 1)] * kDay, change, 1e-6 * std::fabs(change)) << t;
        }
        // The class: its inflow and outflow.
        ASSERT_TRUE(fs::exists(classes));
        const auto c = curvesOf(classes);
        ASSERT_EQ(c.size(), 2u);
        for (int32_t t = 0; t < kTimes; ++t) {
            EXPECT_NEAR(c[0].y[static_cast<size_t>(t)], 0.04, 1e-7);
            EXPECT_NEAR(c[1].y[static_cast<size_t>(t)], -0.02, 1e-7);
        }
        // The level.
        ASSERT_TRUE(fs::exists(heads));
        const LineFile hf = readLineFile(heads.string());
        const LineElement* level = nullptr;
        for (const auto& e : hf.elements)
            if (e.kind == 0 && e.pen == 4 && e.colour == 4 && e.style == 2 && e.np >= 2 && level == nullptr) level = &e;
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->y.size(), static_cast<size_t>(kTimes));
        for (int32_t t = 1; t <= kTimes; ++t) EXPECT_NEAR(level->y[static_cast<size_t>(t - 1)], 100.0 + t - 0.5, 1e-6);
        bool hn = false;
        for (const auto& line : hf.comments) hn = hn || line.find("*ydim: h in m HN") != std::string::npos;
        EXPECT_TRUE(hn) << testing::PrintToString(hf.comments);
    }
}

// A lake of one output time: "No values found", nothing shown, status 0,
// for both graphs and whatever the record size; nothing is read beyond the
// slices handed over.
TEST_F(LakeGraph, OneOutputTimeGivesAMessage) {
    const std::vector<float> times = {kDay};
    for (const int32_t values : {5, 6}) {
        SCOPED_TRACE(values);
        const std::vector<double> own(static_cast<size_t>(values), 1.0);
        const std::vector<double> exchange(2 + 1 + 2, 0.5);
        const HYDROGRAPH::LakeRun run{2, 1, 1, 1, 1, 4, 1, values};
        for (const bool heads : {true, false}) {
            screen_->boxes.clear();
            timegraphs::shown() = 0;
            int32_t status = 0;
            if (heads) {
                HYDROGRAPH::GEOLIMBO("sa", times, own, exchange, run, 0.0f, status);
            } else {
                HYDROGRAPH::GEOLIMBQ("sa", times, own, exchange, run, status);
            }
            EXPECT_EQ(status, 0);
            EXPECT_EQ(timegraphs::shown(), 0);
            EXPECT_TRUE(boxShown("No values found")) << testing::PrintToString(boxTexts());
        }
    }
}

// Rivers and groups: each chosen one's flows are its table's column,
// drawn without steps (a river's step flags are cleared; a group's flow is
// a plain sum whose lowest bit is no flag: -0.2 has it set).
TEST_F(LakeGraph, RiversAndGroupsHoldTheirColumns) {
    Header& h = HYDROGRAPH::GNG.ganghead;
    h[kRiverNodes] = 2;
    h[kGroups] = 1;
    auto& rivers = HYDROGRAPH::GNG.gngqfl;
    rivers.extent = {2, kTimes, 0, 0};
    rivers.values.assign(2 * kTimes, 0.0f);
    rivers.allocated = true;
    for (int32_t t = 1; t <= kTimes; ++t) {
        rivers.at(1, t) = std::bit_cast<float>(std::bit_cast<uint32_t>(0.5f * static_cast<float>(t)) | 1u);
        rivers.at(2, t) = 2.0f;
    }
    int32_t index = 0, status = 0;
    MEMDEF(ARR::geogroun, MEMORYMOD::kCharacter, 8, 1, 0, 0, 0, index, status);
    MEMWC1(index, "wells   ", 1, 1, status);
    MEMDEF(ARR::geoqgr, MEMORYMOD::kReal, 4, 1, kTimes, 0, 0, index, status);
    const std::vector<float> groups = {-0.1f, -0.2f, -0.3f};
    MEMWTR(index, groups, status);
    ASSERT_EQ(status, 0);
    const fs::path river = folder_ / "result" / "gangline" / "river.lin", group = river.parent_path() / "group.lin";
    timegraphs::answers() = {river.string(), "", group.string(), ""};
    // The kinds: boundary conditions, groups, surface waters, rivers,
    // balances (no lake table).
    select(1082, 4);  // rivers
    ok();
    select(1169, 1);
    ok();
    cancel();
    select(1082, 2);  // groups
    ok();
    select(1169, 1);
    ok();
    cancel();
    cancel();
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(fs::exists(river));
    const auto r = curvesOf(river);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].y.size(), static_cast<size_t>(kTimes));
    for (int32_t t = 1; t <= kTimes; ++t) EXPECT_NEAR(r[0].y[static_cast<size_t>(t - 1)], 0.5 * t, 1e-6);
    ASSERT_TRUE(fs::exists(group));
    const auto g = curvesOf(group);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].y.size(), static_cast<size_t>(kTimes));
    for (int32_t t = 1; t <= kTimes; ++t) EXPECT_NEAR(g[0].y[static_cast<size_t>(t - 1)], groups[static_cast<size_t>(t - 1)], 1e-7);
    EXPECT_NE(std::bit_cast<uint32_t>(groups[1]) & 1u, 0u);
}

// The partial densities of a run of three components through the menu:
// "geoeigt" (series, component, time) as the loader defines it, the
// boundary condition chosen, then its components 1 to 3 in mg/l. Element
// (i, c, t) holds 0.001 x (100 c + 10 i + t) kg/m3, so that component c of
// entry 1 is drawn at 100 c + 10 + t mg/l: the builder got the entry's
// block and no other entry's values.
TEST_F(LakeGraph, ThePartialDensitiesOfAnEntryOfThreeComponents) {
    constexpr int32_t kSeriesCount = 4, kComponentCount = 3;
    int32_t index = 0, status = 0;
    MEMDEF(ARR::geoeigt, MEMORYMOD::kReal, 4, kSeriesCount, kComponentCount, kTimes, 0, index, status);
    ASSERT_EQ(status, 0);
    std::vector<float> eig;
    for (int32_t t = 1; t <= kTimes; ++t)
        for (int32_t c = 1; c <= kComponentCount; ++c)
            for (int32_t i = 1; i <= kSeriesCount; ++i) eig.push_back(0.001f * static_cast<float>(100 * c + 10 * i + t));
    MEMWTR(index, eig, status);
    ASSERT_EQ(status, 0);
    HYDROGRAPH::GNG.ganghead[kComponents] = kComponentCount;
    HYDROGRAPH::GNG.units.rhounit = 3;  // mg/l
    const fs::path file = folder_ / "result" / "ganglinr" / "densities.lin";
    timegraphs::answers() = {file.string(), ""};
    select(1082, 1);  // boundary conditions
    select(1082, 4);  // partial density
    ok();
    select(1169, 1);  // rnd 1
    ok();
    select(1106, 1);  // components rh1 to rh3
    select(1106, 3);
    ok();
    cancel();  // no further components
    cancel();  // no further entries
    cancel();  // leave the kinds
    HYDROGRAPH::TLVGSHUP(4, 1, kTimes, kComponentCount, 0, 1, "mg/l", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_TRUE(fs::exists(file));
    const auto curves = curvesOf(file);
    ASSERT_EQ(curves.size(), 3u);
    for (int32_t c = 1; c <= kComponentCount; ++c) {
        const auto& e = curves[static_cast<size_t>(c - 1)];
        ASSERT_EQ(e.y.size(), static_cast<size_t>(kTimes)) << c;
        for (int32_t t = 1; t <= kTimes; ++t) {
            EXPECT_NEAR(e.x[static_cast<size_t>(t - 1)], static_cast<double>(t), 1e-9) << c << " " << t;
            EXPECT_NEAR(e.y[static_cast<size_t>(t - 1)], 100.0 * c + 10.0 + t, 1e-3) << c << " " << t;
        }
    }
}

}  // namespace

namespace {

// A run of one further value per series and no component: the output
// menu offers "Partial density", and choosing it for the boundary
// condition draws its head-and-flow graph (as a run without species has
// no partial densities to draw): heads on the first axis, flows on the
// second, under its name in "gangline", with the label lines beside that
// name (its title then blank). The generic graph of the same entry's heads
// follows.
class FurtherValuesOnly : public LakeGraph {
  protected:
    void SetUp() override {
        LakeGraph::SetUp();
        auto& g = HYDROGRAPH::GNG;
        for (auto* s : {&g.gnghra, &g.gngqra}) {
            s->extent = {4, kTimes, 0, 0};
            s->values.assign(4 * kTimes, -1.0e38f);
            s->allocated = true;
        }
        for (int32_t t = 1; t <= kTimes; ++t) {
            g.gnghra.at(1, t) = 50.0f + 0.5f * static_cast<float>(t);
            g.gngqra.at(1, t) = 0.25f * static_cast<float>(t);  // bit 0 clear: no step
        }
        int32_t index = 0, status = 0;
        MEMDEF(ARR::geoeigt, MEMORYMOD::kReal, 4, 4, 1, kTimes, 0, index, status);
        ASSERT_EQ(status, 0);
        HYDROGRAPH::GNG.ganghead[kComponents] = 0;
        HYDROGRAPH::GNG.ganghead[kExtraValues] = 1;
    }
};

std::vector<std::string> labelLines() {
    std::vector<std::string> l(21, "n                                      |");
    for (const int32_t k : {1, 5, 14, 17, 19, 21}) l[static_cast<size_t>(k - 1)] = "+--------------------------------------+";
    l[7] = "n ?                                    |";  // line 8 takes the legend
    return l;
}

TEST_F(FurtherValuesOnly, PartialDensityDrawsTheHeadAndFlowGraph) {
    INSTALL.language = 1;
    const fs::path own = folder_ / "result" / "gangline" / "rnd_1.lin";
    const fs::path generic = folder_ / "result" / "gangline" / "generic.lin";
    {
        // The label file beside the graph file of the output folder.
        fs::create_directories(projectFolder("geoout") / "gangline");
        std::ofstream lab(projectFolder("geoout") / "gangline" / "rnd_1____1_1.lab");  // the display name, blanks as "_"
        for (const auto& line : labelLines()) lab << line << "\r\n";
    }
    timegraphs::answers() = {own.string(), "", generic.string(), ""};
    std::vector<std::string> outputs;
    select(1082, 1);  // boundary conditions
    look([&] { outputs = window().openNow->items(1082); });
    select(1082, 4);  // partial density
    ok();
    std::string firstTitle;
    select(1169, 1);  // rnd 1
    ok();
    look([&] { firstTitle = TLV::BLOCK.title; });
    cancel();  // no further entries
    select(1082, 1);  // boundary conditions
    select(1082, 1);  // heads
    select(1169, 1);  // rnd 1
    ok();
    cancel();
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::TLVGSHUP(4, 1, kTimes, 0, 1, 1, "mg/l", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(FIXEDTEXT::trimRight(outputs[3]), "Partial density");
    EXPECT_EQ(timegraphs::shown(), 2);
    ASSERT_TRUE(fs::exists(own));
    const LineFile lf = readLineFile(own.string());
    bool zdim = false;
    for (const auto& c : lf.comments) zdim = zdim || c.find("*zdim: Q in m{3}/s") != std::string::npos;
    EXPECT_TRUE(zdim) << testing::PrintToString(lf.comments);
    EXPECT_TRUE(FIXEDTEXT::isBlank(firstTitle)) << "the label lines beside the file are on: the title is blank: " << firstTitle;
    const auto curves = curvesOf(own);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].colour, 4);  // the heads
    EXPECT_EQ(curves[1].colour, 2);  // the flows
    for (int32_t t = 1; t <= kTimes; ++t) {
        EXPECT_NEAR(curves[0].x[static_cast<size_t>(t - 1)], t, 1e-9);
        EXPECT_NEAR(curves[0].y[static_cast<size_t>(t - 1)], 50.0 + 0.5 * t, 1e-5);
        EXPECT_NEAR(curves[1].y[static_cast<size_t>(t - 1)], 0.25 * t, 1e-7);
    }
    // The generic graph: no label lines (the earlier graph's are gone).
    ASSERT_TRUE(fs::exists(generic));
}

}  // namespace

namespace {

// The observation wells of a run of two components and one further value
// through the menu: "geopemt" (well, series, component, time) as the
// loader defines it, both wells picked under "Partial density", one graph
// each, in which the two components are chosen. Element (w, s, c, t) holds
// 0.001 x (100 c + 10 w + t) kg/m3 for series 1 (series 2 a tenth of it),
// so that component c of well w is drawn at 100 c + 10 w + t mg/l: each
// graph got its well's block and no other well's values.
TEST_F(LakeGraph, TheComponentsOfEachPickedObservationWell) {
    constexpr int32_t kWellCount = 2, kComponentCount = 2, kExtra = 1;
    auto& g = HYDROGRAPH::GNG;
    g.ganghead[kWells] = kWellCount;
    g.ganghead[kComponents] = kComponentCount;
    g.ganghead[kExtraValues] = kExtra;
    g.units.rhounit = 3;
    g.gngpnam = {FIXEDTEXT::fit("P1", 16), FIXEDTEXT::fit("P2", 16)};
    g.gngpeg.extent = {kWellCount, 2, kTimes, 0};
    g.gngpeg.values.assign(static_cast<size_t>(kWellCount) * 2 * kTimes, 10.0f);
    g.gngpeg.allocated = true;
    int32_t index = 0, status = 0;
    MEMDEF(ARR::geopemt, MEMORYMOD::kReal, 4, kWellCount, 2, kComponentCount + kExtra, kTimes, index, status);
    ASSERT_EQ(status, 0);
    std::vector<float> pem;
    for (int32_t t = 1; t <= kTimes; ++t)
        for (int32_t c = 1; c <= kComponentCount + kExtra; ++c)
            for (int32_t s = 1; s <= 2; ++s)
                for (int32_t w = 1; w <= kWellCount; ++w)
                    pem.push_back(0.001f * static_cast<float>(100 * c + 10 * w + t) / (s == 1 ? 1.0f : 10.0f));
    MEMWTR(index, pem, status);
    ASSERT_EQ(status, 0);
    const fs::path p1 = folder_ / "result" / "ganglinr" / "p1.lin", p2 = folder_ / "result" / "ganglinr" / "p2.lin";
    timegraphs::answers() = {p1.string(), "", p2.string(), ""};
    select(1082, 4);  // measured values
    ok();
    select(1082, 2);  // partial density
    ok();
    select(1169, 1);  // P1
    select(1169, 1);  // P2
    ok();
    for (int32_t w = 1; w <= kWellCount; ++w) {
        select(1106, 1);  // rh1 to rh2
        select(1106, 2);
        ok();
        cancel();  // no further series of this well
    }
    cancel();  // no further wells
    cancel();  // leave the kinds
    HYDROGRAPH::TLVGSHUP(4, 1, kTimes, kComponentCount, kExtra, 1, "mg/l", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(timegraphs::shown(), 2);
    for (int32_t w = 1; w <= kWellCount; ++w) {
        SCOPED_TRACE(w);
        const fs::path& file = w == 1 ? p1 : p2;
        ASSERT_TRUE(fs::exists(file));
        std::vector<LineElement> curves;
        for (const auto& e : readLineFile(file.string()).elements)
            if (e.kind == 0 && e.pen == 4 && e.np >= 2) curves.push_back(e);
        ASSERT_EQ(curves.size(), static_cast<size_t>(kComponentCount));
        for (int32_t c = 1; c <= kComponentCount; ++c) {
            const auto& e = curves[static_cast<size_t>(c - 1)];
            EXPECT_EQ(e.colour, c);  // the pen of its list position
            ASSERT_EQ(e.y.size(), static_cast<size_t>(kTimes)) << c;
            for (int32_t t = 1; t <= kTimes; ++t)
                EXPECT_NEAR(e.y[static_cast<size_t>(t - 1)], 100.0 * c + 10.0 * w + t, 1e-3) << c << " " << t;
        }
    }
}

}  // namespace

namespace {

// The development of a lake in the two-run menu, on records of 5 values:
// "Limnology (h and Q)" (the flows-only kind is not offered with two runs)
// draws the current run's lake, whose net loss (Zehrung) is the record's
// own field 4, precipitation and evaporation together (0.02 - 0.01 m3/s
// here), not the feed-in of field 5 (0.05 m3/s).
TEST_F(LakeGraph, TheNetLossOfARecordOfFiveValuesInTheTwoRunMenu) {
    INSTALL.language = 1;
    lakeTable(5);
    const fs::path file = folder_ / "result" / "ganglinb" / "two_runs_lake.lin";
    timegraphs::answers() = {file.string(), ""};
    std::vector<std::string> kinds;
    look([&] { kinds = window().openNow->items(1082); });
    select(1082, 4);  // limnology (h and Q)
    ok();
    select(1165, 1);  // lake sa
    ok();
    cancel();  // no classes
    cancel();  // no further lakes
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::TLCGSHUP((folder_ / "other" / "gangline.inf").string(), "base", 4, 1, kTimes, 0, 0, 1, "mg/l",
                         status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    std::vector<std::string> shown;
    for (const auto& k : kinds) shown.push_back(FIXEDTEXT::trimRight(k));
    EXPECT_EQ(shown, (std::vector<std::string>{"Boundary conditions", "Surface waters", "Balances",
                                               "Limnology (h and Q)"}));
    ASSERT_TRUE(fs::exists(file));
    bool netLoss = false;
    int32_t feedIn = 0;
    for (const auto& c : curvesOf(file)) {
        bool loss = c.y.size() == static_cast<size_t>(kTimes), feed = loss;
        for (const double y : c.y) {
            loss = loss && std::fabs(y - 0.01) < 1e-9;
            feed = feed && std::fabs(y - 0.05) < 1e-9;
        }
        netLoss = netLoss || loss;
        feedIn += feed ? 1 : 0;
    }
    EXPECT_TRUE(netLoss);
    EXPECT_EQ(feedIn, 1);
}

}  // namespace

namespace {

// A run whose observation wells have heads only (no discharges, no
// components): the measured values' kind goes straight to the choice of
// wells, without the output choice, and draws their heads.
TEST_F(LakeGraph, ObservationWellsOfHeadsAloneNeedNoOutputChoice) {
    auto& g = HYDROGRAPH::GNG;
    g.ganghead[kWells] = 2;
    g.gngpnam = {FIXEDTEXT::fit("P1", 16), FIXEDTEXT::fit("P2", 16)};
    g.gngpeg.extent = {2, 2, kTimes, 0};
    g.gngpeg.values.assign(2 * 2 * kTimes, 0.0f);
    g.gngpeg.allocated = true;
    for (int32_t t = 1; t <= kTimes; ++t) g.gngpeg.at(2, 1, t) = 40.0f + static_cast<float>(t);
    const fs::path file = folder_ / "result" / "gangline" / "p2.lin";
    timegraphs::answers() = {file.string(), ""};
    select(1082, 4);  // measured values
    ok();
    select(1169, 2);  // P2
    ok();
    cancel();  // no further wells
    cancel();  // leave the kinds
    int32_t status = 0;
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_TRUE(fs::exists(file));
    bool drawn = false;
    for (const auto& e : readLineFile(file.string()).elements) {
        if (e.kind != 0 || e.np != kTimes || !FIXEDTEXT::isBlank(e.text)) continue;
        drawn = true;
        for (int32_t t = 1; t <= kTimes; ++t) EXPECT_NEAR(e.y[static_cast<size_t>(t - 1)], 40.0 + t, 1e-5);
    }
    EXPECT_TRUE(drawn);
}

}  // namespace

namespace {

// The balances of the menu by their names: two areas named "top " and
// "clay" (4 characters packed in a word each, as the engine keeps them),
// "over all" and no class. When the work area holds "sovbil" beside the
// saved run's "geobir", the graph of an area shows sovbil's volumes, not
// geobir's; the graph is proposed under the area's name.
TEST_F(LakeGraph, BalanceAreasByNameFromSovbilBeforeGeobir) {
    INSTALL.language = 1;
    int32_t index = 0, status = 0;
    MEMDEF(ARR::geobln, MEMORYMOD::kInteger, 4, 2, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    std::vector<int32_t> words(2);
    MOVCTI("top clay", words, 8);
    MEMWTI(index, words, status);
    ASSERT_EQ(status, 0);
    HYDROGRAPH::GNG.ganghead[kAreas] = 3;
    // Term 1 (the volume) of area a at time t: 1000 t + a in geobir, 2000 t
    // + a in sovbil.
    for (const auto& [name, scale] : {std::pair{ARR::geobir, 1000.0}, std::pair{ARR::sovbil, 2000.0}}) {
        MEMDEF(name, MEMORYMOD::kDouble, 8, 6, 3, kTimes, 0, index, status);
        ASSERT_EQ(status, 0);
        std::vector<double> v(6 * 3 * kTimes, 0.0);
        for (int32_t t = 1; t <= kTimes; ++t)
            for (int32_t a = 1; a <= 3; ++a) v[6 * (static_cast<size_t>(a - 1) + 3 * static_cast<size_t>(t - 1))] = 1.0e6 * (scale * t + a);
        MEMWTD(index, v, status);
        ASSERT_EQ(status, 0);
    }
    const fs::path file = folder_ / "result" / "ganglinb" / "clay.lin";
    timegraphs::answers() = {file.string(), ""};
    std::vector<std::string> offered;
    select(1082, 3);  // balances
    ok();
    look([&] { offered = window().openNow->items(1165); });
    select(1165, 2);  // clay
    ok();
    cancel();  // no further balances
    cancel();  // leave the kinds
    runMenu(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    std::vector<std::string> names;
    for (const auto& o : offered) names.push_back(FIXEDTEXT::trimRight(o));
    EXPECT_EQ(names, (std::vector<std::string>{"top", "clay", "over all"}));
    ASSERT_EQ(timegraphs::proposed().size(), 2u);
    EXPECT_EQ(timegraphs::proposed()[0].name.substr(0, 4), "clay");
    ASSERT_TRUE(fs::exists(file));
    bool volumes = false;
    for (const auto& c : curvesOf(file)) {
        if (c.y.size() != static_cast<size_t>(kTimes)) continue;
        bool all = true;
        for (int32_t t = 1; t <= kTimes; ++t) all = all && std::fabs(c.y[static_cast<size_t>(t - 1)] - (2000.0 * t + 2)) < 1e-3;
        volumes = volumes || all;
    }
    EXPECT_TRUE(volumes) << "the volumes of sovbil (|V| / 10^6)";
}

// The observation wells in the menu of two runs: wells without heads (their
// ranges empty) but with discharges offer no "Piezometric head"; the
// discharges are then the one output, taken without the list (the dialog
// after the kinds is the pick of the wells), and a pick takes at most four
// wells: the fifth is refused with its message.
TEST_F(LakeGraph, TwoRunsOfferTheHeadsOnlyWhereAWellHasThem) {
    INSTALL.language = 1;
    auto& g = HYDROGRAPH::GNG;
    constexpr int32_t kWellCount = 5;
    g.ganghead[kWells] = kWellCount;
    g.gngpnam.clear();
    for (int32_t w = 1; w <= kWellCount; ++w) g.gngpnam.push_back(FIXEDTEXT::fit("P" + std::to_string(w), 16));
    for (auto* s : {&g.gngpeg, &g.gngpeq}) {
        s->extent = {kWellCount, 2, kTimes, 0};
        s->values.assign(2 * kWellCount * kTimes, -1.0e38f);
        s->allocated = true;
    }
    for (auto* m : {&g.gngpegmm, &g.gngpeqmm}) {
        m->extent = {2, kWellCount, 0, 0};
        m->values.assign(2 * kWellCount, 1.0e38f);
        m->allocated = true;
    }
    for (int32_t w = 1; w <= kWellCount; ++w) {
        for (int32_t t = 1; t <= kTimes; ++t) g.gngpeq.at(w, 1, t) = 0.01f * static_cast<float>(w * t);
        g.gngpeqmm.at(1, w) = 0.01f * static_cast<float>(w);
        g.gngpeqmm.at(2, w) = 0.01f * static_cast<float>(w * kTimes);
    }
    type(1081, "Measured values");
    ok();
    std::vector<std::string> wells;
    look([&] { wells = window().openNow->items(1169); });
    for (int32_t w = 1; w <= kWellCount; ++w) select(1169, 1);
    cancel();  // no well after all: the kinds
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::TLCGSHUP((folder_ / "other" / "gangline.inf").string(), "base", 4, 1, kTimes, 0, 0, 1, "mg/l",
                         status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << testing::PrintToString(window().dialogsShown);
    EXPECT_EQ(wells.size(), static_cast<size_t>(kWellCount)) << "the pick right after the kinds";
    EXPECT_TRUE(boxShown("Only 4 names are possible")) << testing::PrintToString(boxTexts());
}

}  // namespace
