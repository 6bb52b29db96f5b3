// Boundary condition control: the levels and flows of every kind of node
// over the time list, the checks of the nodes of one volume, flooding nodes,
// river elements, time-dependent bottoms and the mine flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/cell_place.h"
#include "engine/modelbuild/boundary_control.h"
#include "boundary_build_fixture.h"
#include "engine/input/change_list.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/model_time.h"
#include "foundation/base/subsystem.h"

namespace {

using boundarytest::constant;
using boundarytest::kNone;
using boundarytest::nodeName;
using boundarytest::Object;
using boundarytest::series;
using boundarytest::with;

class Control : public boundarytest::BoundaryFixture {
  protected:
    // A grid of 2 x 2 cells of one layer (bottom 0, top 10), the time list
    // 0, 10, 20, 30, 40 days.
    void SetUp() override {
        BoundaryFixture::SetUp();
        model(2, 2, 1);
        times({0, 10, 20, 30, 40});
    }
    // Another model in place of the one of the set-up.
    void remodel(int32_t m, int32_t n, int32_t l, const std::vector<float>& days) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
        model(m, n, l);
        times(days);
    }
    std::string cell(const std::string& code) { return nodeName(code, 1, 1, 1); }
};

TEST_F(Control, LevelsAndFlowsOfEveryKind) {
    struct Case {
        const char* what;
        Object node;
        std::vector<float> levels, flows;
    };
    const std::string at = nodeName("AAA", 1, 1, 1);
    const Case cases[] = {
        {"a constant level", constant(at, 1, 5.0f), {5, 5, 5, 5, 5}, {0, 0, 0, 0, 0}},
        {"a level below the lowest admissible", constant(at, 1, -3.0f), {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        // Both ends from the segment of the start; no value outside the series.
        {"a linear series",
         series(at, 1, 2, {{10, 5}, {30, 7}}),
         {kNone, 5, 6, 7, kNone},
         {kNone, 0, 0, 0, kNone}},
        {"a step series that begins after an interval",
         series(at, 1, 3, {{25, 3}, {35, 4}}),
         {kNone, kNone, 3, 3, 3},
         {kNone, kNone, 0, 0, 0}},
        {"a constant of type 10: its value at the first row only",
         with(constant(at, 10, 8.0f), 0, kNone, 3.0f, kNone),
         {3, kNone, kNone, kNone, kNone},
         {0, kNone, kNone, kNone, kNone}},
        {"a series of type 11: word 10 at the first row where it holds",
         with(series(at, 11, 3, {{15, 1}, {35, 1}}), 0, kNone, 4.0f, kNone),
         {kNone, 4, kNone, kNone, kNone},
         {kNone, 0, kNone, kNone, kNone}},
        {"a prescribed flow", constant(at, 2, 0.25f), {0, 0, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
        {"a flow series: no level where no flow",
         series(at, 2, 3, {{10, 0.5f}, {30, 0.5f}}),
         {kNone, 0, 0, 0, kNone},
         {kNone, 0.5f, 0.5f, 0.5f, kNone}},
        {"a level with a bottom",
         with(constant(at, 3, 2.0f), 0, kNone, 1e38f, 4.0f),
         {4, 4, 4, 4, 4},
         {0, 0, 0, 0, 0}},
        {"a type q level", constant(at, 13, 6.0f), {6, 6, 6, 6, 6}, {0, 0, 0, 0, 0}},
        {"no values", constant(at, 7, 6.0f), {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        objects({c.node});
        ASSERT_EQ(rgvier(), 0) << c.what << output();
        EXPECT_EQ(levels(1), c.levels) << c.what;
        EXPECT_EQ(flows(1), c.flows) << c.what;
    }
}

TEST_F(Control, ValueCodesAndTheLevelOfType8AreKept) {
    // Ground levels 12 m: above the volumes' tops of 10 m.
    writeReals("pavgela", std::vector<float>(4, 12.0f));
    objects({constant(nodeName("AAA", 1, 1, 1), 1, -3e35f), constant(nodeName("BBB", 2, 1, 1), 1, -2e35f),
             constant(nodeName("CCC", 1, 2, 1), 8, 3.0f)});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(1), std::vector<float>(5, 12.0f));
    EXPECT_EQ(realWord(1, 6), 12.0f);
    EXPECT_EQ(levels(2), std::vector<float>(5, 0.0f));
    EXPECT_EQ(realWord(2, 6), 0.0f);
    // The outflow head holds the level its values give, not the ground.
    EXPECT_EQ(levels(3), std::vector<float>(5, 3.0f));
    EXPECT_EQ(realWord(3, 6), 3.0f);
}

// Two values of one kind in a volume at one time: one message for the
// volume however often the conflict recurs, status 4 after the walk.
TEST_F(Control, ConflictsInOneVolume) {
    struct Case {
        const char* what;
        std::vector<Object> nodes;
        int32_t message;  // 0: none
    };
    const std::string a = nodeName("AAA", 1, 1, 1), b = nodeName("BBB", 1, 1, 1);
    const Case cases[] = {
        {"two levels of the first kind", {constant(a, 1, 5.0f), constant(b, 1, 6.0f)}, 40},
        {"a level and a type 11 value",
         {constant(a, 1, 5.0f), with(constant(b, 11, 0), 0, kNone, 3.0f, kNone)},
         0},
        {"a level and a flow with a lowest level",
         {constant(a, 1, 5.0f), with(constant(b, 2, 0.1f), 0, 5.0f, 1e38f, kNone)},
         40},
        {"a level and a plain flow", {constant(a, 1, 5.0f), constant(b, 2, 0.1f)}, 0},
        {"two type q levels", {constant(a, 13, 5.0f), constant(b, 13, 6.0f)}, 110},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        objects(c.nodes);
        const int32_t status = rgvier();
        const std::string out = output();
        if (c.message == 0) {
            EXPECT_EQ(status, 0) << c.what << out;
            continue;
        }
        EXPECT_EQ(status, 4) << c.what;
        char message[32];
        std::snprintf(message, sizeof message, "Message %4d in RAVIER", c.message);
        EXPECT_EQ(occurrences(out, message), 1) << c.what << out;
        // The volume by its cell in words: column 1, row 1, layer 1.
        expectPlace(out, R"((?:kind at the|same time at the)\s+cell of)", {1, 1, 1});
        EXPECT_EQ(traceback(), (std::vector<std::string>{"rgvcon", "rgvier"})) << c.what;
    }
}

TEST_F(Control, FloodingNodes) {
    // The volumes' soil classes, which the model of the unsaturated zone
    // below a flooding node takes.
    writeInts("pavboden", std::vector<int32_t>(4, 17));
    // Bed at the volume's top (10 m): levels not below the ground level.
    objects({with(constant(nodeName("FFF", 1, 1, 1), 12, 9.0f), 0, kNone, 1e38f, 10.0f),
             with(constant(nodeName("FFF", 2, 2, 1), 12, 11.0f), 0, kNone, 1e38f, 10.0f),
             with(constant(nodeName("FFF", 2, 1, 1), 12, 12.0f), 0, kNone, 1e38f, 10.0f)});
    RUN.control.grimexSecond = true;
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(1), std::vector<float>(5, 10.0f));
    EXPECT_EQ(levels(2), std::vector<float>(5, 11.0f));
    EXPECT_EQ(GRIMEX_FLOODING.count, 3);
    // Serial numbers in the order of volumes and slots.
    const int32_t v1 = volumeOf(0, 1, 1, 1), v2 = volumeOf(0, 2, 2, 1), v3 = volumeOf(0, 2, 1, 1);
    std::vector<std::pair<int32_t, int32_t>> order = {{v1, 1}, {v2, 2}, {v3, 3}};
    std::sort(order.begin(), order.end());
    for (size_t j = 0; j < order.size(); ++j)
        EXPECT_EQ(word(order[j].second, 2), static_cast<int32_t>(j + 1));
    // The corners of the first one's volume at its top.
    const size_t i = static_cast<size_t>(order[0].first - 1);
    EXPECT_EQ(GRIMEX_FLOODING.corner(1, 1, 1), DIVIERDATA.xfv[i] - 5.0);
    EXPECT_EQ(GRIMEX_FLOODING.corner(1, 3, 2), DIVIERDATA.yfv[i] + 5.0);
    EXPECT_EQ(GRIMEX_FLOODING.corner(1, 4, 3), 10.0);
    EXPECT_EQ(GRIMEX_FLOODING.tops, std::vector<double>(3, 10.0));

    // A bed away from the top ends the control at once.
    ERRORLOGMOD::reset();
    objects({with(constant(nodeName("FFF", 1, 1, 1), 12, 9.0f), 0, kNone, 1e38f, 9.0f)});
    EXPECT_GT(rgvier(), 0);
    EXPECT_NE(output().find("Boundary condition FFF   1  1 1: Terrain is not equal z+dz"), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"rgvcon", "rgvier"}));

    // So does a volume without a soil class.
    ERRORLOGMOD::reset();
    std::vector<int32_t> classes(4, 17);
    classes[static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1)] = 0;
    writeInts("pavboden", classes);
    objects({with(constant(nodeName("FFF", 2, 1, 1), 12, 12.0f), 0, kNone, 1e38f, 10.0f)});
    EXPECT_GT(rgvier(), 0);
    EXPECT_NE(output().find("Boundary condition FFF   2  1 1 of kind u has no soil class"), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"rgvcon", "rgvier"}));
}

// A river element's flows follow its river's series; its level is the
// highest of the lowest admissible level, its bed and its constant.
TEST_F(Control, RiverElements) {
    Object element = with(constant(nodeName("RIV", 1, 1, 1), 9, 3.0f), 0, kNone, 1e38f, 2.0f);
    element.kind = 2;
    objects({element}, {series("RIV         ", 0, 2, {{0, 1.5f}, {40, 2.5f}})});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(1), std::vector<float>(5, 3.0f));
    EXPECT_EQ(flows(1), (std::vector<float>{1.5f, 1.75f, 2.0f, 2.25f, 2.5f}));

    // An element without its river is an error of the engine's own input.
    ERRORLOGMOD::reset();
    objects({element}, {series("XYZ         ", 0, 2, {{0, 1.5f}, {40, 2.5f}})});
    EXPECT_GT(rgvier(), 0);
    EXPECT_NE(output().find("Program error River: Send an e-mail to UVTZ"), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"rgvcon", "rgvier"}));
}

// In a model of one column the lowest admissible level is the volume's
// bottom, which a time-dependent parameter record raises from its row on.
TEST_F(Control, TimeDependentBottoms) {
    remodel(1, 1, 1, {0, 10, 20, 30, 40});
    objects({constant(nodeName("AAA", 1, 1, 1), 1, 0.0f)});
    ChangeRecord none, raise;
    none.key = 1;
    none.outputTime = 2;
    raise.key = 1;
    raise.outputTime = 3;
    raise.zu = 5.0f;
    raise.thickness = 5.0f;
    CHANGE_LIST.records = {none, raise};
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(1), (std::vector<float>{0, 5, 5, 5, 5}));
}

// A mine node is in force from row j to row j + 1 where its flags at both
// rows are -1.
TEST_F(Control, MineFlags) {
    objects({series(nodeName("MMM", 1, 1, 1), 4, 2, {{10, 5}, {30, 7}}),
             constant(nodeName("AAA", 2, 1, 1), 1, 4.0f)});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(1), (std::vector<float>{kNone, 5, 6, 7, kNone}));
    EXPECT_EQ(mineFlags(1), (std::vector<int32_t>{0, -1, -1, -1, 0}));
    EXPECT_EQ(mineFlags(2), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

}  // namespace

namespace {

// A top volume drains to the river element in its own volume or, without
// one, in the volumes below it: its mark is the element's node, negated.
TEST_F(Control, DrainageMarksOfRiverElements) {
    remodel(1, 1, 2, {0, 10});
    Object element = with(constant(nodeName("RIV", 1, 1, 1), 9, 3.0f), 0, kNone, 1e38f, 2.0f);
    objects({constant(nodeName("AAA", 1, 1, 2), 2, 0.1f), element},
            {series("RIV         ", 0, 2, {{0, 1}, {10, 1}})});
    const int32_t top = volumeOf(0, 1, 1, 2);
    // Rows: the top volume, and a row without a target.
    writeInts("pavindgl", {top, top, top, 0}, 2, 2);
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(CONTROL_TABLES.drainageMarks, (std::vector<int32_t>{-2, 0}));
}

}  // namespace
