// The balance graph of the tool box: its curves against closed forms (the
// volume curve |V| / 10^6, the recharge's steps), the units of the one
// table of both programs against their definitions, the graph drawn from
// copies of the loaded series, the graph file names, and the whole graph
// shown and saved through the time-graph display, read back by the
// independent line file reader.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/formats/hydrograph_units.h"
#include "toolbox/compose/isograph.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "tests/support/time_graph_services.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "tests/support/hydrograph_graph_fixture.h"

namespace {

namespace fs = std::filesystem;

// A flow value with the step flag in bit 0 of its single-precision pattern.
double flagged(float value) {
    return static_cast<double>(std::bit_cast<float>(std::bit_cast<uint32_t>(value) | 1u));
}

// The names the save box offered.
std::vector<std::string> g_offered;

void offeringFileBox(std::string& folder, std::string& name, std::span<const std::string> types, std::string& full,
                     int32_t& result) {
    g_offered.push_back(FIXEDTEXT::trimRight(timegraphs::asFile(folder, name).name));
    timegraphs::answerFileBox(folder, name, types, full, result);
}

class BalanceGraph : public HydrographGraphFixture {
  protected:
    void SetUp() override {
        HydrographGraphFixture::SetUp();
        TLV::graphicsServices().saveFile = offeringFileBox;
        g_offered.clear();
    }
    static HYDROGRAPH::TimeAxis days() { return HYDROGRAPH::timeAxis(86400.0f, 3.0f * 86400.0f, 4); }
};

// The recharge values 5, 5, 8 with the step flag on the third draw a step
// at t2; without the flag a ramp; a flagged value equal to its predecessor
// adds no point.
TEST_F(BalanceGraph, TheStepFlagDrawsTheRechargeAsAStep) {
    const std::vector<float> times = {86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    struct Case {
        const char* what;
        std::vector<double> recharge;
        std::vector<double> x, y;
    };
    const Case cases[] = {
        {"step", {5, 5, flagged(8)}, {1, 2, 2, 3}, {5, 5, 8, 8}},
        {"ramp", {5, 5, 8}, {1, 2, 3}, {5, 5, 8}},
        {"flag on an equal value", {flagged(5), flagged(5), 8}, {1, 2, 3}, {5, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> flows(15, 0.0);
        for (size_t i = 0; i < 3; ++i) flows[i * 5 + 1] = c.recharge[i];
        int32_t status = 0;
        const HYDROGRAPH::Curve curve = HYDROGRAPH::flowCurve(days(), times, flows, 3, 2, 1.0, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(curve.x.size(), c.x.size());
        for (size_t k = 0; k < c.x.size(); ++k) {
            EXPECT_DOUBLE_EQ(curve.x[k], c.x[k]) << k;
            EXPECT_NEAR(curve.y[k], c.y[k], 1e-6) << k;
        }
    }
    // A term that is 0 or below 1e-9 everywhere draws no curve.
    int32_t status = 0;
    const std::vector<double> small = {0, 1e-10, 0, 0, 0, 0, -5e-10, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(HYDROGRAPH::flowCurve(days(), times, small, 3, 2, 1.0, status).x.empty());
}

// The volume curve is |V| / 10^6; a first volume of 0 takes the second's
// height; one output time draws no curve.
TEST_F(BalanceGraph, TheVolumeCurveIsTheMagnitudeInMillionCubicMetres) {
    const std::vector<float> times = {86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    const std::vector<double> volumes = {0.0, -2.5e6, 4.0e6};
    const HYDROGRAPH::Curve c = HYDROGRAPH::volumeCurve(days(), times, volumes, 3);
    EXPECT_EQ(c.y, (std::vector<double>{2.5, 2.5, 4.0}));
    EXPECT_EQ(c.x, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(HYDROGRAPH::volumeCurve(days(), times, volumes, 1).x.empty());
}

// One table of units for the builders of both programs: a density of
// 0.0025 kg/m3 in each of the six units, flows of 1 m3/s in each of the six
// flow units, the year of 365.25 days.
TEST(HydrographUnits, OneTableByCode) {
    const double rho = 0.0025;  // kg/m3, or mmol/l for the molar codes
    const double expected[] = {0.0025, 0.0025, 2.5, 2500.0, 0.0025, 0.0000025};
    const char* texts[] = {"kg/m{3} ", "g/l     ", "mg/l    ", "\xC1g/l    ", "mmol/l  ", "mol/l   "};
    for (int32_t code = 1; code <= 6; ++code) {
        EXPECT_NEAR(rho * HYDROUNITS::density(code).factor, expected[code - 1], 1e-15) << code;
        EXPECT_EQ(HYDROUNITS::density(code).text, texts[code - 1]) << code;
        EXPECT_EQ(HYDROUNITS::molar(code), code >= 5) << code;
    }
    const double perSecond[] = {1.0, 60.0, 3600.0, 86400.0, 365.25 * 86400.0, 1000.0};
    const char* flows[] = {"m{3}/s  ", "m{3}/min", "m{3}/h  ", "m{3}/d  ", "m{3}/a  ", "l/s     "};
    for (int32_t code = 1; code <= 6; ++code) {
        EXPECT_EQ(HYDROUNITS::flow(code).factor, perSecond[code - 1]) << code;
        EXPECT_EQ(HYDROUNITS::flow(code).text, flows[code - 1]) << code;
    }
    EXPECT_EQ(HYDROUNITS::time(5).factor, 31557600.0);
    EXPECT_EQ(HYDROUNITS::time(9).text, "a   ");  // beyond the table: the nearest code
}

// Graph file names: one sanitiser for the whole name, a counter when
// another object would take the same file.
TEST(GraphFileNames, SanitisedWholeWithACounterOnAClash) {
    HYDROGRAPH::forgetGraphNames();
    EXPECT_EQ(HYDROGRAPH::graphBaseName("wst  1 46 3  ", 13), "wst__1_46_3");
    EXPECT_EQ(HYDROGRAPH::graphBaseName("a/b\\c:d*e?f  ", 13), "a_b_c_d_e_f");
    EXPECT_EQ(HYDROGRAPH::graphBaseName("..", 13), "_..");
    EXPECT_EQ(HYDROGRAPH::graphBaseName("   ", 13), "_");
    EXPECT_EQ(HYDROGRAPH::graphBaseName("over_all_the_rest", 13), "over_all_the_");
    EXPECT_EQ(HYDROGRAPH::uniqueBaseName("a_b", "a b"), "a_b");
    EXPECT_EQ(HYDROGRAPH::uniqueBaseName("a_b", "a/b"), "a_b_2");
    EXPECT_EQ(HYDROGRAPH::uniqueBaseName("a_b", "a:b"), "a_b_3");
    EXPECT_EQ(HYDROGRAPH::uniqueBaseName("a_b", "a b"), "a_b");
}

// The whole graph: shown as a time graph under its file in "ganglinb",
// saved, and read back. Its frames hold the ranges, its volume curve |V| /
// 10^6, its flows scaled to l/s; the small flows the builder cuts stay in
// the caller's series.
TEST_F(BalanceGraph, ShownAndSavedTheGraphReadsBack) {
    const std::vector<float> times = {86400.0f, 2 * 86400.0f, 3 * 86400.0f, 4 * 86400.0f};
    const std::vector<double> volumes = {1.0e6, 2.0e6, -3.0e6, 4.0e6};
    std::vector<double> flows(20, 0.0);
    for (size_t i = 0; i < 4; ++i) {
        flows[i * 5 + 0] = 0.001 * static_cast<double>(i + 1);  // across the border
        flows[i * 5 + 2] = -0.002;                              // boundary conditions
        flows[i * 5 + 4] = 5.0e-10;                             // below the cut
    }
    const std::vector<double> before = flows;
    const std::string file = (folder_ / "result" / "ganglinb" / "over_all.lin").string();
    timegraphs::answers() = {file};
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFB("over_all        ", times, volumes, flows, 4, 4, 6, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(flows, before);
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_FALSE(g_offered.empty());
    EXPECT_EQ(g_offered.front(), "over_all") << "the graph's own name offered";
    ASSERT_TRUE(fs::exists(file));
    const LineFile lf = readLineFile(file);
    bool ydim = false, zdim = false;
    for (const auto& c : lf.comments) {
        ydim = ydim || c.find("*ydim: V in 10{6} m{3}") != std::string::npos;
        zdim = zdim || c.find("*zdim: Q in l/s") != std::string::npos;
    }
    EXPECT_TRUE(ydim && zdim) << testing::PrintToString(lf.comments);
    std::vector<const LineElement*> curves, labels;
    for (const auto& e : lf.elements) {
        if (e.kind == 0 && e.pen == 4) curves.push_back(&e);
        if (e.kind == 2) labels.push_back(&e);
    }
    // The labels at their points: V at point max(2, 2n/8) = 2, each flow
    // term j at min(max((j + 2) n / 8, 2), n - 1) = 2.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(FIXEDTEXT::trimRight(labels[0]->text), "V");
    EXPECT_EQ(labels[0]->y, (std::vector<double>{2.0}));
    EXPECT_EQ(FIXEDTEXT::trimRight(labels[1]->text), "qlimes");
    EXPECT_NEAR(labels[1]->y[0], 2.0, 1e-9);
    EXPECT_EQ(FIXEDTEXT::trimRight(labels[2]->text), "qBound");
    ASSERT_EQ(curves.size(), 3u);  // the volume, the border and the boundary terms
    EXPECT_EQ(curves[0]->y, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(curves[0]->colour, 4);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(curves[1]->y[i], 1.0 * static_cast<double>(i + 1), 1e-9);
    EXPECT_EQ(curves[1]->colour, 1);
    EXPECT_EQ(curves[2]->colour, 2);
}

// A balance of constant values (a volume of 0.396 million m3 that does not
// change, no flow at all) is saved: each axis gets a range around its
// value, a tenth of it (0.3564 to 0.4356), by 1 around 0 (-1 to 1), and
// the curve lies inside its frame.
TEST_F(BalanceGraph, AConstantBalanceIsSavedWithARangeAroundItsValues) {
    static std::array<float, 9> proposed;
    proposed.fill(0.0f);
    TLV::graphicsServices().diagramLimits = [](bool, bool, double&, std::array<float, 9>& l,
                                               const std::array<std::string, 3>&) {
        proposed = l;
        l[2] = l[5] = l[8] = 1.0f;
    };
    const std::vector<float> times = {86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    const std::vector<double> volumes(3, 0.396e6);
    const std::vector<double> flows(15, 0.0);
    const std::string file = (folder_ / "result" / "ganglinb" / "constant.lin").string();
    timegraphs::answers() = {file};
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFB("constant", times, volumes, flows, 3, 4, 6, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(file)) << testing::PrintToString(boxTexts());
    // The limits the save proposes: the volume axis, then the flow axis.
    EXPECT_NEAR(proposed[3], 0.3564f, 1e-5f);
    EXPECT_NEAR(proposed[4], 0.4356f, 1e-5f);
    EXPECT_NEAR(proposed[6], -1.0f, 1e-6f);
    EXPECT_NEAR(proposed[7], 1.0f, 1e-6f);
    // The curve at 0.396 lies inside.
    const LineFile lf = readLineFile(file);
    bool curve = false;
    for (const auto& e : lf.elements)
        if (e.kind == 0 && e.x.size() == 3) {
            curve = true;
            for (const double y : e.y) EXPECT_NEAR(y, 0.396, 1e-9);
        }
    EXPECT_TRUE(curve);
}

// Without output times the graph is not drawn: the message box, status 0.
TEST_F(BalanceGraph, NoOutputTimesShowsNoValues) {
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFB("over_all", {}, {}, {}, 0, 4, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No values found"));
    EXPECT_EQ(timegraphs::shown(), 0);
}

}  // namespace

namespace {

// Dedadur's unit index from the unit text the saved-run branch set.
TEST(DedadurUnits, TheIndexFollowsTheText) {
    const std::pair<const char*, int32_t> cases[] = {{"kg/m3     ", 1}, {"kg/m{3}", 1}, {"g/l", 2},  {"mg/l      ", 3},
                                                     {"\xB5g/l", 4},    {"mmol/l", 5},  {"mol/l", 6}, {"ppm", 0}};
    for (const auto& [text, index] : cases) EXPECT_EQ(HYDROGRAPH::densityIndexOf(text), index) << text;
}

// With a gauge readings table the tool asks for measured values or results;
// the measured values of a table that is no dBase table end with the
// table's message and a positive status, and no run is loaded.
TEST_F(BalanceGraph, TheMeasuredBranchOfADamagedTable) {
    std::ofstream(folder_ / "database" / "projpebe.dbf") << "x";
    select(1082, 1);
    ok();
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("projpebe.dbf")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(HYDROGRAPH::GNG.loaded);
}

}  // namespace

namespace {

// The mass-flow unit follows the density unit and the flow unit's time.
TEST(MassFlowUnit, ByDensityAndFlowUnit) {
    EXPECT_EQ(HYDROGRAPH::massFlowUnit(HYDROGRAPH::densityCodeOf("mmol/l"), 3), "mol/h   ");
    EXPECT_EQ(HYDROGRAPH::massFlowUnit(HYDROGRAPH::densityCodeOf("g/l"), 4), "kg/d    ");
    EXPECT_EQ(HYDROGRAPH::massFlowUnit(HYDROGRAPH::densityCodeOf("kg/m3"), 6), "kg/s    ");  // l/s: per second
    EXPECT_EQ(HYDROGRAPH::densityCodeOf("ppm"), 1);
}

// The mass flows of a balance class: a species whose mass flows are all
// below 1e-9 draws nothing, the others keep the colour of their species
// number; two classes whose first 8 characters agree get two files; more
// than 15 species are refused with a message.
TEST_F(BalanceGraph, MassFlowsOfABalanceClass) {
    const std::vector<float> times = {86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    // Per time: the volume flow, species 1 (below the cut), species 2.
    const std::vector<double> values = {0.5, 1e-10, 0.001, 0.5, 0.0, 0.002, 0.25, 5e-10, 0.003};
    fs::create_directories(folder_ / "result" / "ganglinb");
    const std::string first = (folder_ / "result" / "ganglinb" / "klasse_a.lin").string();
    const std::string second = (folder_ / "result" / "ganglinb" / "klasse_b.lin").string();
    timegraphs::answers() = {first, "", second, ""};
    std::string unit = "mg/l";
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFK("klassenkey_1    ", times, values, 3, 4, 1, 2, unit, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    HYDROGRAPH::GEOGRAFK("klassenkey_2    ", times, values, 3, 4, 1, 2, unit, status);
    ASSERT_EQ(status, 0);
    // The first offer of each graph is its own file (the second, after the
    // save, the file saved).
    ASSERT_EQ(g_offered.size(), 4u);
    EXPECT_EQ(g_offered[0], "klassenk");
    EXPECT_EQ(g_offered[2], "klassenk_2");
    const LineFile lf = readLineFile(first);
    bool zdim = false;
    for (const auto& c : lf.comments) zdim = zdim || c.find("*zdim: Massenstrom in kg/s") != std::string::npos;
    EXPECT_TRUE(zdim) << testing::PrintToString(lf.comments);
    std::vector<const LineElement*> curves;
    for (const auto& e : lf.elements)
        if (e.kind == 0 && e.pen == 4) curves.push_back(&e);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->colour, 4);
    EXPECT_EQ(curves[0]->y, (std::vector<double>{0.5, 0.5, 0.25}));
    EXPECT_EQ(curves[1]->colour, 1);  // species 2's colour
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(curves[1]->y[k], 0.001 * static_cast<double>(k + 1), 1e-9);

    const std::vector<double> many(17 * 3, 1.0);
    HYDROGRAPH::GEOGRAFK("viele", times, many, 3, 4, 1, 16, unit, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("species are more than one graph can draw")) << testing::PrintToString(boxTexts());
}

}  // namespace
