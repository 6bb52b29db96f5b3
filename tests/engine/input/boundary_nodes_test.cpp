// The boundary table: names and counts of the boundary nodes in the global
// grid and a magnifier, the master data of every kind, filter elements of
// wells, river elements, contacts of waters with their balance classes, and
// every message that a bad table gives.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/boundary_coordinates.h"
#include "engine/input/boundary_rows.h"
#include "foundation/register/boundary_counts.h"
#include "tests/support/boundary_fixture.h"
#include "tests/support/flushed_denormals.h"
#include "engine/input/ae_record.h"
#include "engine/input/egmoinp.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_time.h"
#include "engine/input/water_couplings.h"
#include "engine/input/well_geometry.h"

namespace {

using boundarytest::RastRow;

constexpr float kBig = 1e38f;

int32_t packed(int32_t k, int32_t i, int32_t j, int32_t l) {
    int32_t key = 0;
    INDEXPK(1, key, k, i, j, l);
    return key;
}

int32_t realAsBits(float v) {
    int32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The small model of most tests: fixed heads on two sides, a river of two
// elements (one in the magnifier), a well screened in every layer of its
// column, a lake with one contact and a rate boundary in the magnifier.
std::vector<RastRow> model() {
    return {
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1", .steu = "h", .zeit = "k"},
        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .art = "1", .zeit = "k"},
        {.name = "riv", .is = "0", .jz = "0", .mg = "0", .art = "f", .steu = "q", .zeit = "p"},
        {.name = "riv1",
         .is = "2",
         .jz = "7",
         .mg = "1",
         .art = "f",
         .la = "100",
         .kfk = "5",
         .kek = "-4",
         .d_r = "1",
         .fl = "20",
         .sohle = "10"},
        {.name = "riv2",
         .lupe = "1",
         .is = "3",
         .jz = "3",
         .mg = "1",
         .art = "f",
         .la = "50",
         .kfk = "5",
         .kek = "-4",
         .d_r = "1",
         .fl = "10",
         .sohle = "9.5"},
        {.name = "brn",
         .is = "8",
         .jz = "6",
         .mg = "0",
         .art = "b",
         .steu = "q",
         .zeit = "p",
         .kfk = "1",
         .kek = "-4",
         .d_r = "0.1",
         .fl = "2",
         .sohle = "50",
         .x = "100",
         .y = "200",
         .name_ext = "Well one"},
        {.name = "see", .mg = "0", .art = "s", .steu = "h", .zeit = "p"},
        {.name = "see",
         .is = "9",
         .jz = "2",
         .mg = "1",
         .art = "s",
         .kfk = "1",
         .kek = "-5",
         .d_r = "0.5",
         .fl = "100",
         .bilg = "a"},
        {.name = "mgr", .lupe = "1", .is = "1", .jz = "1", .mg = "2", .art = "2", .zeit = "p"},
        {.name = "xxx", .art = "x", .com = "Muster"},
    };
}

class BoundaryNodesTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        addMagnifier(1, 4, 6, 3, 5, 2, 2);
    }
    // A fresh store and model of m x n x l cells, without magnifiers when
    // the grid is not the standard one.
    void restart(int32_t m = 10, int32_t n = 8, int32_t l = 2) {
        TearDown();
        SetUp();
        if (m == 10 && n == 8 && l == 2) return;
        MAGNIFIERS = MagnifierGeometry{};
        setGrid(m, n, l);
    }
};

TEST_F(BoundaryNodesTest, NamesAndCountsOfTheGlobalGridAndAMagnifier) {
    ASSERT_EQ(readRast(model()), 0) << output();
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    EXPECT_EQ(bc.ns, 5);
    EXPECT_EQ(bc.nw, 1);
    EXPECT_EQ(bc.nl, 1);
    EXPECT_EQ(bc.nf, 1);
    EXPECT_EQ(bc.nfe, 2);
    EXPECT_EQ(bc.nce, 1);
    EXPECT_EQ(bc.nh, 0);
    EXPECT_EQ(bc.maxbc, 1);
    // River elements first, then the other single conditions, wells, waters
    // and reaches; a magnifier cell carries the code character of 32 + 1.
    EXPECT_EQ(names("georbn"),
              (std::vector<std::string>{"riv   2  7 1", "riv!  3  3 1", "lft   1  4 1", "rgt  10  4 1",
                                        "mgr!  1  1 2", "brn   8  6  ", "see         ", "riv         "}));
    EXPECT_EQ(inputWarningCount(), 0);
    EXPECT_TRUE(WATER_COUPLINGS.allocated);
    EXPECT_EQ(WATER_COUPLINGS.code.size(), 1u);
}

TEST_F(BoundaryNodesTest, MasterDataOfEveryKindOfRow) {
    MODEL_TIME.flowUnit = 4;
    ASSERT_EQ(readRast(model()), 0) << output();
    // A fixed head: kind 1, constant, no limits.
    EXPECT_EQ(word(3, 1), -1);
    EXPECT_EQ(word(3, 2), 0);
    EXPECT_EQ(word(3, 3), 1);
    EXPECT_FLOAT_EQ(realWord(3, 7), -kBig);
    EXPECT_FLOAT_EQ(realWord(3, 8), kBig);
    EXPECT_FLOAT_EQ(realWord(3, 9), -kBig);
    EXPECT_FLOAT_EQ(realWord(3, 10), kBig);
    EXPECT_FLOAT_EQ(realWord(3, 13), -kBig);
    // A river element: kind 9, leakage kf * fl / d_r, the reach's
    // conductivity (1 without one) and fl in words 9 and 10.
    EXPECT_EQ(word(1, 1), -9);
    EXPECT_FLOAT_EQ(realWord(1, 11), 5e-4f * 20.0f);
    EXPECT_FLOAT_EQ(realWord(1, 9), 1.0f);
    EXPECT_FLOAT_EQ(realWord(1, 10), 20.0f);
    EXPECT_FLOAT_EQ(realWord(1, 12), 10.0f);
    // Its column of geoflu: reach 1, boundary 1, no key curve yet, length
    // and bed.
    const std::vector<float> flu = reals("geoflu");
    ASSERT_EQ(flu.size(), 12u);
    EXPECT_EQ(realAsBits(flu[0]), 1);
    EXPECT_EQ(realAsBits(flu[1]), 1);
    EXPECT_FLOAT_EQ(flu[4], 100.0f);
    EXPECT_FLOAT_EQ(flu[5], 10.0f);
    EXPECT_EQ(realAsBits(flu[7]), 2);
    EXPECT_FLOAT_EQ(flu[11], 9.5f);
    // The well: kind 5 (rate), sub-kind 1, time-dependent.
    EXPECT_EQ(word(6, 1), -5);
    EXPECT_EQ(word(6, 2), 1);
    EXPECT_EQ(word(6, 3), 2);
    // The water: kind 6 (head), sub-kind 5; the reach head: kind 5, sub-kind 4.
    EXPECT_EQ(word(7, 1), -6);
    EXPECT_EQ(word(7, 2), 5);
    EXPECT_EQ(word(8, 1), -5);
    EXPECT_EQ(word(8, 2), 4);
    // The rate boundary in the magnifier: kind 2.
    EXPECT_EQ(word(5, 1), -2);
}

TEST_F(BoundaryNodesTest, WellHeadWithACellIsScreenedInEveryLayer) {
    ASSERT_EQ(readRast(model()), 0) << output();
    const std::vector<float> brb = reals("geobrb"), bkf = reals("geobkf"), bfl = reals("geobfl"),
                             bso = reals("geobso"), pin = reals("geopin");
    ASSERT_EQ(pin.size(), 2u);
    EXPECT_FLOAT_EQ(brb[0], 0.1f);
    EXPECT_FLOAT_EQ(bkf[1], 1e-4f);
    EXPECT_FLOAT_EQ(bfl[0], 2.0f);
    EXPECT_FLOAT_EQ(bso[1], 50.0f);
    EXPECT_EQ(realAsBits(pin[0]), packed(0, 8, 6, 1));
    EXPECT_EQ(realAsBits(pin[1]), packed(0, 8, 6, 2));
}

TEST_F(BoundaryNodesTest, ContactOfAWaterWithItsBalanceClass) {
    ASSERT_EQ(readRast(model()), 0) << output();
    const WaterCouplingList& w = WATER_COUPLINGS;
    ASSERT_EQ(w.count, 1);
    EXPECT_EQ(w.code[0], 1001);
    EXPECT_EQ(w.cell[0], packed(0, 9, 2, 1));
    EXPECT_FLOAT_EQ(w.kf[0], 1e-5f);
    EXPECT_FLOAT_EQ(w.thickness[0], 0.5f);
    EXPECT_FLOAT_EQ(w.length[0], 0.0f);
    EXPECT_FLOAT_EQ(w.area[0], 100.0f);
    EXPECT_EQ(names("geobilgn"), (std::vector<std::string>{"a       "}));
    EXPECT_EQ(BOUNDARY_COUNTS.balanceClasses, 1);
}

TEST_F(BoundaryNodesTest, CoordinatesOfWellsWhenTheTableHasThem) {
    ASSERT_EQ(readRast(model()), 0) << output();
    ASSERT_TRUE(BOUNDARY_COORDINATES.allocated);
    ASSERT_EQ(BOUNDARY_COORDINATES.records.size(), 6u);
    EXPECT_FLOAT_EQ(BOUNDARY_COORDINATES.records[5].x, 100.0f);
    EXPECT_EQ(BOUNDARY_COORDINATES.records[5].name, "Well one        ");
    EXPECT_FLOAT_EQ(BOUNDARY_COORDINATES.records[0].x, -kBig);
    ASSERT_TRUE(WELL_GEOMETRY.allocated);
    ASSERT_EQ(WELL_GEOMETRY.records.size(), 1u);
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[0].y[0], 200.0f);
    EXPECT_EQ(WELL_GEOMETRY.records[0].well, 1);
    EXPECT_EQ(WELL_GEOMETRY.records[0].name, "Well one        ");
}

TEST_F(BoundaryNodesTest, TableWithoutCoordinateFieldsMakesNoCoordinateList) {
    ASSERT_EQ(readRast(model(), false), 0) << output();
    EXPECT_FALSE(BOUNDARY_COORDINATES.allocated);
    EXPECT_FALSE(WELL_GEOMETRY.allocated);
}

TEST_F(BoundaryNodesTest, ExtensionTableContinuesTheRows) {
    boundarytest::writeRast(data("demorexp.dbf"), {{.name = "ext",
                                                    .is = "5",
                                                    .jz = "8",
                                                    .mg = "2",
                                                    .art = "3",
                                                    .zeit = "k",
                                                    .kfk = "1",
                                                    .kek = "-4",
                                                    .d_r = "1",
                                                    .fl = "10"}});
    ASSERT_EQ(readRast(model()), 0) << output();
    EXPECT_EQ(BOUNDARY_COUNTS.ns, 6);
    EXPECT_EQ(boundary("ext   5  8 2"), 6);
    EXPECT_EQ(word(6, 1), -3);
    EXPECT_FLOAT_EQ(realWord(6, 11), 1e-4f * 10.0f);
}

// Head rows alone are counted and named; the horizontal well among them,
// without element rows, has no cell to take water from, which the master
// data say (3483): the reading goes on and returns its warning.
TEST_F(BoundaryNodesTest, OnlyHeadRows) {
    ASSERT_EQ(readRast({{.name = "ww1", .mg = "0", .art = "b", .steu = "q"},
                        {.name = "hh1", .mg = "0", .art = "h", .steu = "h", .kfk = "5", .kek = "-4"},
                        {.name = "lak", .mg = "0", .art = "s", .steu = "h"}}),
              -1)
        << output();
    EXPECT_NE(output().find("The horizontal well hh1          has no element rows"), std::string::npos) << output();
    EXPECT_EQ(BOUNDARY_COUNTS.ns, 0);
    EXPECT_EQ(BOUNDARY_COUNTS.nh, 1);
    EXPECT_EQ(names("georbn"), (std::vector<std::string>{"ww1         ", "hh1         ", "lak         "}));
    // The horizontal well's head: kind 6, sub-kind 3, kf in word 13.
    EXPECT_EQ(word(2, 1), -6);
    EXPECT_EQ(word(2, 2), 3);
    EXPECT_FLOAT_EQ(realWord(2, 13), 5e-4f);
}

TEST_F(BoundaryNodesTest, ReachHeadFollowedByAnotherStemIsDropped) {
    ASSERT_EQ(readRast({{.name = "ra1", .mg = "0", .art = "f", .steu = "q"},
                        {.name = "lft", .is = "1", .jz = "1", .mg = "1", .art = "1"},
                        {.name = "ra2", .mg = "0", .art = "f", .steu = "q"}}),
              0)
        << output();
    EXPECT_EQ(BOUNDARY_COUNTS.nf, 1);
    EXPECT_EQ(names("georbn"), (std::vector<std::string>{"lft   1  1 1", "ra2         "}));
}

TEST_F(BoundaryNodesTest, TwoRowsOfOneWaterCellAreOneCouplingElement) {
    std::vector<RastRow> rows = {
        {.name = "see", .mg = "0", .art = "s", .steu = "h"},
        {.name = "see",
         .is = "2",
         .jz = "2",
         .mg = "1",
         .art = "s",
         .la = "10",
         .kfk = "1",
         .kek = "-5",
         .d_r = "1",
         .fl = "5",
         .sohle = "12.3"},
        {.name = "see",
         .is = "2",
         .jz = "2",
         .mg = "1",
         .art = "s",
         .kfk = "2",
         .kek = "-5",
         .d_r = "2",
         .fl = "8",
         .sohle = "11.7"},
    };
    ASSERT_EQ(readRast(rows), 0) << output();
    EXPECT_EQ(BOUNDARY_COUNTS.nce, 1);
    const WaterCouplingList& w = WATER_COUPLINGS;
    ASSERT_EQ(w.count, 1);
    // The horizontal contact first, the vertical one merged into it: both
    // bed elevations in tenths, the second contact's conductance.
    EXPECT_FLOAT_EQ(w.length[0], 10.0f);
    EXPECT_EQ(realAsBits(w.bed[0]), 123 | (117 << 16));
    EXPECT_NEAR(w.conductance[0], 2e-5f * 8.0f / 2.0f, 1e-12);
}

TEST_F(BoundaryNodesTest, VerticalContactThenHorizontalOneRewritesTheEntry) {
    std::vector<RastRow> rows = {
        {.name = "see", .mg = "0", .art = "s", .steu = "h"},
        {.name = "see",
         .is = "2",
         .jz = "2",
         .mg = "1",
         .art = "s",
         .kfk = "2",
         .kek = "-5",
         .d_r = "2",
         .fl = "8",
         .sohle = "11.7"},
        {.name = "see",
         .is = "2",
         .jz = "2",
         .mg = "1",
         .art = "s",
         .la = "10",
         .kfk = "1",
         .kek = "-5",
         .d_r = "1",
         .fl = "5",
         .sohle = "12.3"},
    };
    ASSERT_EQ(readRast(rows), 0) << output();
    const WaterCouplingList& w = WATER_COUPLINGS;
    ASSERT_EQ(w.count, 1);
    EXPECT_FLOAT_EQ(w.length[0], 10.0f);
    EXPECT_FLOAT_EQ(w.kf[0], 1e-5f);
    EXPECT_EQ(realAsBits(w.bed[0]), 123 | (117 << 16));
    EXPECT_NEAR(w.conductance[0], 2e-5f * 8.0f / 2.0f, 1e-12);
}

// The merged contact's conductance through the bed, kfk x fl / d_r of its
// bed row, is formed in double and rounded once, in either order of the
// two rows, with single numbers below the smallest normal one flushed to
// zero as the engine runs: a bed of 1e-37 m/s over 0.01 m2 under 0.01 m
// has 1e-37 m2/s, where the single product 1e-39 was flushed to 0 and the
// contact sealed; a bed of 3e-4 m/s over 3,333.3 m2 under 3 m has the
// correctly rounded 0.33333 (0x3EAAAA3C), where the single product and its
// quotient, two roundings, gave the number beside it (0x3EAAAA3B); the
// ordinary 2e-5 x 8 / 2 = 8e-5 as before.
TEST_F(BoundaryNodesTest, AMergedContactsBedConductanceIsTheProductRoundedOnce) {
    struct Case {
        const char* name;
        const char *kfk, *kek, *fl, *dr;
    };
    const Case cases[] = {{"tiny_bed_small_area", "1", "-37", "0.01", "0.01"},
                          {"large_area", "3", "-4", "3333.3", "3"},
                          {"ordinary", "2", "-5", "8", "2"}};
    const flushed::Denormals flushed;
    for (const Case& c : cases) {
        const float kf = static_cast<float>(std::stod(c.kfk) * std::pow(10.0, std::stoi(c.kek)));
        const float fl = std::stof(c.fl), dr = std::stof(c.dr);
        const float hand = static_cast<float>(static_cast<double>(kf) * fl / dr);
        ASSERT_GT(hand, 0.0f) << c.name;
        for (const bool sideFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (sideFirst ? ", side row first" : ", bed row first"));
            const RastRow side{.name = "see", .is = "2", .jz = "2", .mg = "1", .art = "s", .la = "10", .kfk = "1",
                               .kek = "-5", .d_r = "1", .fl = "5", .sohle = "12.3"};
            const RastRow bed{.name = "see", .is = "2", .jz = "2", .mg = "1", .art = "s", .kfk = c.kfk,
                              .kek = c.kek, .d_r = c.dr, .fl = c.fl, .sohle = "11.7"};
            std::vector<RastRow> rows = {{.name = "see", .mg = "0", .art = "s", .steu = "h"}};
            rows.push_back(sideFirst ? side : bed);
            rows.push_back(sideFirst ? bed : side);
            restart();
            ASSERT_EQ(readRast(rows), 0) << output();
            const WaterCouplingList& w = WATER_COUPLINGS;
            ASSERT_EQ(w.count, 1);
            EXPECT_EQ(realAsBits(w.conductance[0]), realAsBits(hand))
                << w.conductance[0] << " where " << hand;
        }
    }
    EXPECT_EQ(realAsBits(static_cast<float>(static_cast<double>(3e-4f) * 3333.3f / 3.0f)), 0x3EAAAA3C);
    EXPECT_EQ(realAsBits(3e-4f * 3333.3f / 3.0f), 0x3EAAAA3B);
    EXPECT_NEAR(static_cast<float>(static_cast<double>(1e-37f) * 0.01f / 0.01f), 1e-37f, 1e-43f);
}

TEST_F(BoundaryNodesTest, BalanceClassesAreSortedAndCodesRenumbered) {
    std::vector<RastRow> rows = {{.name = "see", .mg = "0", .art = "s", .steu = "h"}};
    const char* classes[] = {"b", "a", "ab"};
    for (int i = 0; i < 3; ++i)
        rows.push_back({.name = "see",
                        .is = std::to_string(i + 1),
                        .jz = "1",
                        .mg = "1",
                        .art = "s",
                        .kfk = "1",
                        .kek = "-5",
                        .d_r = "1",
                        .fl = "1",
                        .bilg = classes[i]});
    ASSERT_EQ(readRast(rows), 0) << output();
    EXPECT_EQ(names("geobilgn"), (std::vector<std::string>{"a       ", "ab      ", "b       "}));
    EXPECT_EQ(WATER_COUPLINGS.code, (std::vector<int32_t>{1003, 1001, 1002}));
}

TEST_F(BoundaryNodesTest, RateLimitsExponentsAndUnits) {
    MODEL_TIME.timeUnit = 4;
    std::vector<RastRow> rows = {
        {.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "2", .qmin = "-2", .qmine = "40", .qmax = "3"},
        {.name = "b", .is = "2", .jz = "1", .mg = "1", .art = "t"},
        {.name = "c", .is = "3", .jz = "1", .mg = "1", .art = "o", .qmin = "-1", .qmax = "5"},
        {.name = "d", .is = "4", .jz = "1", .mg = "1", .art = "p"},
        {.name = "e", .is = "5", .jz = "1", .mg = "1", .art = "2", .qmin = "-86400", .qmax = "86400"},
    };
    ASSERT_EQ(readRast(rows), 0) << output();
    // The exponent 40 is clamped to 25; limits are given per time unit.
    EXPECT_FLOAT_EQ(realWord(1, 7), -2e25f / 86400.0f);
    EXPECT_FLOAT_EQ(realWord(1, 8), 3.0f / 86400.0f);
    EXPECT_FLOAT_EQ(realWord(2, 8), 0.0f);  // "t" without limits: upper limit 0
    EXPECT_FLOAT_EQ(realWord(3, 8), 0.0f);  // "o": upper limit 0 always
    EXPECT_EQ(word(3, 1), -8);              // "o" waits for its level, as "1" does
    EXPECT_EQ(word(4, 1), 0);               // "p" is kind 0
    EXPECT_FLOAT_EQ(realWord(5, 7), -1.0f);
    EXPECT_FLOAT_EQ(realWord(5, 8), 1.0f);
}

TEST_F(BoundaryNodesTest, TwoHeadRowsOfOneBoundaryTheLaterStands) {
    ASSERT_EQ(
        readRast(
            {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "1"},
             {.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "u", .kfk = "1", .d_r = "2", .fl = "4"}}),
        0)
        << output();
    // Both rows count as boundaries of the cell; the second writes the
    // record of the name's first position.
    EXPECT_EQ(BOUNDARY_COUNTS.maxbc, 2);
    EXPECT_EQ(word(1, 1), -12);
    EXPECT_FLOAT_EQ(realWord(1, 11), 2.0f);
}

TEST_F(BoundaryNodesTest, WellElementsReplaceTheLayersOfTheHead) {
    std::vector<RastRow> rows = {
        {.name = "brn",
         .is = "8",
         .jz = "6",
         .mg = "0",
         .art = "b",
         .steu = "q",
         .kfk = "1",
         .kek = "-4",
         .d_r = "0.1",
         .fl = "2",
         .sohle = "50"},
        {.name = "brn", .is = "8", .jz = "6", .mg = "2", .art = "b", .kfk = "2", .kek = "-4"},
        {.name = "brn", .is = "8", .jz = "6", .mg = "1", .art = "b", .sohle = "40"},
    };
    ASSERT_EQ(readRast(rows), 0) << output();
    const std::vector<float> pin = reals("geopin"), bkf = reals("geobkf"), bso = reals("geobso");
    ASSERT_EQ(pin.size(), 2u);
    EXPECT_EQ(realAsBits(pin[0]), packed(0, 8, 6, 2));
    EXPECT_EQ(realAsBits(pin[1]), packed(0, 8, 6, 1));
    // The head's values stay as defaults of the slots.
    EXPECT_FLOAT_EQ(bkf[0], 2e-4f);
    EXPECT_FLOAT_EQ(bkf[1], 1e-4f);
    EXPECT_FLOAT_EQ(bso[0], 50.0f);
    EXPECT_FLOAT_EQ(bso[1], 40.0f);
}

// A screen's bottom is its row's sohle where the row gives one, 0.00 a
// bottom at 0 m, and the head row's where the field is blank, in every
// order of the rows: three screens in layers 1 to 3 of a well in cell 8, 6
// (head row sohle 30 or blank), their rows in each of the six orders. A
// 0.00 listed after a screen at 20 m took that screen's bottom (it then
// lay at its cell's top and dropped out of the well).
TEST_F(BoundaryNodesTest, AScreensBottomIsItsOwnOrItsHeadRowsInEveryOrderOfTheRows) {
    struct Case {
        const char* what;
        std::string head, middle;      // sohle of the head row and of the screen in layer 2
        std::array<float, 3> bottoms;  // of the screens in layers 1, 2 and 3 (-1e38: none)
    };
    const Case cases[] = {
        {"0.00 under a head row of 30", "30", "0.00", {20.0f, 0.0f, -20.0f}},
        {"0.00 under a blank head row", "", "0.00", {20.0f, 0.0f, -20.0f}},
        {"blank under a head row of 30", "30", "", {20.0f, 30.0f, -20.0f}},
        {"blank under a blank head row", "", "", {20.0f, -1e38f, -20.0f}},
        {"0.01 under a head row of 30", "30", "0.01", {20.0f, 0.01f, -20.0f}},
    };
    for (const Case& c : cases) {
        std::array<int, 3> order = {1, 2, 3};
        do {
            SCOPED_TRACE(std::string(c.what) + ", layers in the order " + std::to_string(order[0]) +
                         std::to_string(order[1]) + std::to_string(order[2]));
            restart(10, 8, 3);
            std::vector<RastRow> rows = {{.name = "brn", .is = "8", .jz = "6", .mg = "0", .art = "b", .steu = "q",
                                          .kfk = "1", .kek = "-4", .d_r = "0.1", .sohle = c.head}};
            const std::array<std::string, 3> own = {"20", c.middle, "-20"};
            for (const int mg : order)
                rows.push_back({.name = "brn", .is = "8", .jz = "6", .mg = std::to_string(mg), .art = "b",
                                .fl = "20", .sohle = own[static_cast<size_t>(mg - 1)]});
            ASSERT_EQ(readRast(rows), 0) << output();
            const std::vector<float> pin = reals("geopin"), bso = reals("geobso"), bfl = reals("geobfl");
            ASSERT_EQ(pin.size(), 3u);
            for (size_t s = 0; s < 3; ++s) {
                const int mg = order[s];
                EXPECT_EQ(realAsBits(pin[s]), packed(0, 8, 6, mg));
                const float bottom = c.bottoms[static_cast<size_t>(mg - 1)];
                if (bottom < -5e37f) {
                    EXPECT_LT(bso[s], -5e37f) << "layer " << mg;
                } else {
                    EXPECT_FLOAT_EQ(bso[s], bottom) << "layer " << mg;
                }
                EXPECT_FLOAT_EQ(bfl[s], 20.0f) << "layer " << mg;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// A head row alone is screened in every layer of its column (cell 8, 6 of
// three layers): down to its sohle where it gives one, 0.00 a bottom at
// 0 m, and with a blank sohle (or a table without the field) without a
// bottom of its own, so that each screen reaches its cell's bottom. The
// well's record keeps a blank sohle as 0, and the reader tells the build
// which head rows gave one (0.00 among them).
TEST_F(BoundaryNodesTest, AHeadRowAlonesScreensEndAtItsSohleOrHaveNoBottom) {
    struct Case {
        const char* sohle;
        bool bottom;   // the screens have one
        float at;      // where they have one
    };
    const Case cases[] = {{"", false, 0.0f}, {"0.00", true, 0.0f}, {"-20", true, -20.0f}, {"15", true, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sohle \"") + c.sohle + "\"");
        restart(10, 8, 3);
        ASSERT_EQ(readRast({{.name = "brn", .is = "8", .jz = "6", .mg = "0", .art = "b", .steu = "q", .kfk = "1",
                             .kek = "-4", .d_r = "0.1", .sohle = c.sohle}}),
                  0)
            << output();
        EXPECT_EQ(headRowGivesBottom(1), c.bottom);
        const std::vector<float> pin = reals("geopin"), bso = reals("geobso");
        ASSERT_EQ(pin.size(), 3u);
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(realAsBits(pin[s]), packed(0, 8, 6, static_cast<int32_t>(s) + 1));
            if (c.bottom) {
                EXPECT_FLOAT_EQ(bso[s], c.at) << "layer " << s + 1;
            } else {
                EXPECT_LT(bso[s], -5e37f) << "layer " << s + 1;
            }
        }
    }
}

// A horizontal well's element: its pipe at its own sohle, 0.00 at 0 m, or
// at its head row's where the field is blank (head row 50 m).
TEST_F(BoundaryNodesTest, AHorizontalWellsPipeLiesAtItsOwnSohleOrItsHeadRows) {
    std::vector<RastRow> rows = {
        {.name = "hz1", .mg = "0", .art = "h", .steu = "q", .kfk = "1", .kek = "-3", .fl = "30", .sohle = "50"},
        {.name = "hz1", .is = "2", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .sohle = "40"},
        {.name = "hz1", .is = "3", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .sohle = "0.00"},
        {.name = "hz1", .is = "4", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4"},
    };
    ASSERT_EQ(readRast(rows), 0) << output();
    const std::vector<float> bso = reals("geobso");
    ASSERT_EQ(bso.size(), 3u);
    EXPECT_FLOAT_EQ(bso[0], 40.0f);
    EXPECT_FLOAT_EQ(bso[1], 0.0f);
    EXPECT_FLOAT_EQ(bso[2], 50.0f);
}

TEST_F(BoundaryNodesTest, HorizontalWellConductivities) {
    std::vector<RastRow> rows = {
        {.name = "hz1", .mg = "0", .art = "h", .steu = "q"},
        {.name = "hz1", .is = "2", .jz = "2", .mg = "1", .art = "h", .fl = "50"},
        {.name = "hz1", .is = "3", .jz = "2", .mg = "1", .art = "h", .kfk = "5", .kek = "-3", .fl = "50"},
        {.name = "hz2", .mg = "0", .art = "h", .steu = "q", .kfk = "2", .kek = "-4"},
    };
    ASSERT_EQ(readRast(rows), -1) << output();
    EXPECT_FLOAT_EQ(realWord(1, 13), 0.001f);   // kf 0: 0.001 (2280), not raised further
    EXPECT_FLOAT_EQ(realWord(2, 13), 3.1e-4f);  // 2e-4: raised to 3.1e-4 (2310)
    const std::vector<float> bkf = reals("geobkf"), pin = reals("geopin");
    // The element without kf gets 1e-5 (2320).
    EXPECT_FLOAT_EQ(bkf[0], 1e-5f);
    EXPECT_FLOAT_EQ(bkf[1], 5e-3f);
    EXPECT_EQ(realAsBits(pin[1]), packed(0, 3, 2, 1));
    for (const char* text : {"KFK/KEK for HDD well not found: the head row of a horizontal",
                             "KFK/KEK for surface roughness of the HDD-well too small",
                             "KFK/KEK of an element row of a horizontal well not found:"})
        EXPECT_NE(output().find(text), std::string::npos) << text;
}

// The screen length of a horizontal well's element: its own fl, else its
// head row's; the shortest lengths the rows can give are taken.
TEST_F(BoundaryNodesTest, HorizontalWellScreenLengths) {
    std::vector<RastRow> rows = {
        {.name = "hz1", .mg = "0", .art = "h", .steu = "q", .kfk = "1", .kek = "-3", .fl = "30"},
        {.name = "hz1", .is = "2", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4"},
        {.name = "hz1", .is = "3", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .fl = "0.001"},
    };
    ASSERT_EQ(readRast(rows), 0) << output();
    const std::vector<float> bfl = reals("geobfl");
    ASSERT_EQ(bfl.size(), 2u);
    EXPECT_FLOAT_EQ(bfl[0], 30.0f);
    EXPECT_FLOAT_EQ(bfl[1], 0.001f);
}

// ---------------------------------------------------------------------------
// Messages.

struct RowCase {
    const char* what;
    std::vector<RastRow> rows;
    const char* text;       // a part of the message expected
    bool fails;             // the reading fails (INPUT 45 or another error)
    const char* also = "";  // a further text expected
    const char* more = "";  // and another
};

class BoundaryMessagesTest : public BoundaryNodesTest {
  protected:
    void run(const RowCase& c) {
        SCOPED_TRACE(c.what);
        restart();
        const int32_t status = readRast(c.rows);
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        EXPECT_NE(output().find(c.also), std::string::npos) << output();
        EXPECT_NE(output().find(c.more), std::string::npos) << output();
        if (c.fails) {
            EXPECT_GT(status, 0);
        } else {
            EXPECT_EQ(status, -1);
        }
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    }
};

TEST_F(BoundaryMessagesTest, NodesOutsideTheGridAndItsMagnifiers) {
    const RowCase cases[] = {
        // A cell outside its grid: the field outside, what it takes, the
        // cell and the grid's extent.
        {"column beyond the grid",
         {{.name = "a", .is = "11", .jz = "1", .mg = "1", .art = "1"}},
         "field IS:",
         true,
         "Cell 11, 1, 1 lies outside the global grid of 10 columns, 8 rows and 2 layers.",
         "Allowed: 1 to 10."},
        {"row beyond the magnifier",
         {{.name = "a", .lupe = "1", .is = "1", .jz = "7", .mg = "1", .art = "1"}},
         "field JZ:",
         true,
         "Cell 1, 7, 1 lies outside magnifier 1 of 6 columns, 6 rows and 2 layers.",
         "Allowed: 1 to 6."},
        {"layer beyond the grid",
         {{.name = "a", .is = "1", .jz = "1", .mg = "3", .art = "1"}},
         "field MG:",
         true,
         "Cell 1, 1, 3 lies outside the global grid of 10 columns, 8 rows and 2 layers.",
         "Allowed: 1 to 2."},
        {"the last cell of the grid is in it",
         {{.name = "a", .is = "10", .jz = "8", .mg = "2", .art = "1"},
          {.name = "b", .is = "11", .jz = "1", .mg = "1", .art = "1"}},
         "Table demorast.dbf, record 2, field IS:",
         true,
         "Cell 11, 1, 1 lies outside"},
        {"negative layer",
         {{.name = "a", .is = "1", .jz = "1", .mg = "-1", .art = "1"}},
         "incorrect: format.",
         true},
        {"single condition without a layer",
         {{.name = "a", .is = "1", .jz = "1", .mg = "0", .art = "1"}},
         "incorrect: format.",
         true},
        {"single condition without a row",
         {{.name = "a", .is = "1", .jz = "0", .mg = "1", .art = "1"}},
         "field JZ:",
         true,
         "Cell 1, 0, 1 lies outside the global grid",
         "Allowed: 1 to 8."},
        {"reach head with a cell",
         {{.name = "a", .is = "1", .jz = "1", .mg = "0", .art = "f"}},
         "incorrect: format.",
         true},
        // A well's head row may name its cell (a well screened in each
        // layer); a horizontal well's takes its cells from its element rows.
        {"horizontal well's head row with a cell",
         {{.name = "a", .is = "1", .jz = "1", .mg = "0", .art = "h", .steu = "q"}},
         "The head row of a horizontal well (mg 0) gives no cell: its is",
         true},
        {"global cell under the magnifier",
         {{.name = "a", .is = "5", .jz = "4", .mg = "1", .art = "1"}},
         "outside the reservoir",
         true},
        {"magnifier not in use",
         {{.name = "a", .lupe = "2", .is = "1", .jz = "1", .mg = "1", .art = "1"}},
         "outside the reservoir",
         true},
        {"unknown magnifier code",
         {{.name = "a", .lupe = "?", .is = "1", .jz = "1", .mg = "1", .art = "1"}},
         "refinement name is unknown",
         true},
        {"forbidden letter in the name",
         {{.name = "\xE4"
                   "b",
           .is = "1",
           .jz = "1",
           .mg = "1",
           .art = "1"}},
         "Forbidden letters",
         true},
        {"two reach heads of one name",
         {{.name = "ra", .mg = "0", .art = "f", .steu = "q"},
          {.name = "ra", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
          {.name = "ra", .mg = "0", .art = "f", .steu = "q"}},
         "name duplication ra",
         true},
        {"two wells of one name",
         {{.name = "brn", .mg = "0", .art = "b", .steu = "q"},
          {.name = "brn", .mg = "0", .art = "r", .steu = "q"}},
         "name duplication brn",
         true},
        {"two wells of one name and cell",
         {{.name = "brn", .is = "2", .jz = "2", .mg = "0", .art = "b", .steu = "q"},
          {.name = "brn", .is = "2", .jz = "2", .mg = "0", .art = "b", .steu = "h"}},
         "name duplication brn",
         true},
        {"two water heads of one name",
         {{.name = "wa", .mg = "0", .art = "s", .steu = "h"},
          {.name = "wa", .is = "1", .jz = "1", .mg = "1", .art = "s", .d_r = "1"},
          {.name = "wa", .mg = "0", .art = "s", .steu = "h"}},
         "name duplication wa",
         true},
    };
    for (const RowCase& c : cases) run(c);
}

TEST_F(BoundaryMessagesTest, InactiveCellsOfEveryGrid) {
    // The first cell of the global grid and the last of the magnifier are
    // inactive.
    thickness("geom", 10 * 8 * 2, {0});
    thickness("lu!m", 6 * 6 * 2, {6 * 6 * 2 - 1});
    int32_t status = readRast({{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "1"}});
    EXPECT_GT(status, 0);
    EXPECT_EQ(occurrences("outside the reservoir"), 1u);
    EXPECT_EQ(traceback(), "READRAN|");
    console_.clear();
    status = readRast({{.name = "a", .lupe = "1", .is = "6", .jz = "6", .mg = "2", .art = "1"}});
    EXPECT_GT(status, 0);
    EXPECT_EQ(occurrences("outside the reservoir"), 1u);
}

TEST_F(BoundaryMessagesTest, TooManyWellsForTheNameLists) {
    // A grid of 2 x 2 cells holds four names per list.
    restart(2, 2, 1);
    std::vector<RastRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({.name = "w" + std::to_string(i), .mg = "0", .art = "b", .steu = "q"});
    EXPECT_GT(readRast(rows), 0);
    EXPECT_NE(output().find("Too many boundary conditions / filter wells / surface"), std::string::npos);
}

TEST_F(BoundaryMessagesTest, MasterDataWarnings) {
    const RastRow reach = {.name = "riv", .mg = "0", .art = "f", .steu = "q"};
    const RastRow lake = {.name = "see", .mg = "0", .art = "s", .steu = "h"};
    const RastRow well = {.name = "brn", .mg = "0", .art = "b", .steu = "q"};
    const RowCase cases[] = {
        {"unknown kind",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "x", .steu = "y", .zeit = "z"}},
         "type: xyz .",
         false},
        {"well without control letter",
         {{.name = "w", .mg = "0", .art = "b", .steu = "x"}},
         "type: bx",
         false},
        {"unknown time letter",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "1", .zeit = "x"}},
         "type: 1 x",
         false},
        {"crossed rate limits",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "2", .qmin = "5", .qmax = "1"}},
         "incorrect: limits.",
         false},
        {"crossed head limits",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "1", .hmin = "5", .hmax = "1"}},
         "incorrect: limits.",
         false},
        {"leakage without thickness",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "3", .kfk = "1"}},
         "kolmation",
         false},
        {"leakage of kind q",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "q", .d_r = "1"}},
         "kolmation",
         false},
        {"kind v without head limits",
         {{.name = "a", .is = "1", .jz = "1", .mg = "1", .art = "v"}},
         "h-limits",
         false},
        {"river element with a negative length",
         {reach, {.name = "riv", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "-1"}},
         "length",
         true},
        {"river bed rising",
         {reach,
          {.name = "riv", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1", .sohle = "5"},
          {.name = "riv", .is = "2", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1", .sohle = "6"}},
         "river bottom",
         false},
        {"river element with a large kf",
         {reach,
          {.name = "riv",
           .is = "1",
           .jz = "1",
           .mg = "1",
           .art = "f",
           .kfk = "2",
           .kek = "-3",
           .d_r = "1",
           .fl = "1"}},
         "Kf-values > 1.E-3",
         false},
        {"element without its head",
         {{.name = "brx", .is = "1", .jz = "1", .mg = "1", .art = "b"}},
         "boundary condition data missing",
         false},
        {"well element with a large kf",
         {well, {.name = "brn", .is = "1", .jz = "1", .mg = "1", .art = "b", .kfk = "2", .kek = "-1"}},
         "kf-value>0.1",
         false},
        {"two elements of a well in one layer",
         {well,
          {.name = "brn", .is = "1", .jz = "1", .mg = "1", .art = "b"},
          {.name = "brn", .is = "2", .jz = "1", .mg = "1", .art = "b"}},
         "At well brn",
         false},
        {"two elements of a horizontal well in one cell",
         {{.name = "hz", .mg = "0", .art = "h", .steu = "q", .kfk = "1", .kek = "-3"},
          {.name = "hz", .is = "1", .jz = "1", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .fl = "50"},
          {.name = "hz", .is = "1", .jz = "1", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .fl = "50"}},
         "same element",
         false},
        // A pipe element whose row and head row give no screen length would
        // take water without bound.
        {"an element of a horizontal well without a screen length",
         {{.name = "hz", .mg = "0", .art = "h", .steu = "q", .kfk = "1", .kek = "-3"},
          {.name = "hz", .is = "1", .jz = "1", .mg = "1", .art = "h", .kfk = "1", .kek = "-4"}},
         "The horizontal well hz           has no screen length in this",
         false,
         "record 2, field FL"},
        {"vertical contact without thickness",
         {lake, {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .kfk = "1", .kek = "-5"}},
         "distance",
         false},
        {"class star",
         {lake, {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .d_r = "1", .bilg = "*"}},
         "class of water",
         false},
        {"two horizontal contacts",
         {lake,
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .la = "1", .d_r = "1"},
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .la = "2", .d_r = "1"}},
         "Two horizontal contacts found",
         true},
        {"two vertical contacts",
         {lake,
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .d_r = "1"},
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .d_r = "1"}},
         "Two vertical contacts found",
         true},
        {"three contacts",
         {lake,
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .d_r = "1"},
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .la = "1", .d_r = "1"},
          {.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .la = "1", .d_r = "1"}},
         "More than two contacts found",
         true},
        {"a contact without its water",
         {{.name = "see", .is = "1", .jz = "1", .mg = "1", .art = "s", .d_r = "1"}},
         "Forbidden path",
         true},
        {"a river element passed over",
         {reach, {.name = "riv", .is = "1", .jz = "1", .mg = "1", .art = "f", .kfk = "1"}},
         "Flusselemente gefunden",
         true},
        {"a condition named like a reach",
         {reach,
          {.name = "riv", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
          {.name = "riv", .is = "2", .jz = "1", .mg = "1", .art = "1"}},
         "riv   2  1 1 is not a reach",
         true},
    };
    for (const RowCase& c : cases) run(c);
}

TEST_F(BoundaryMessagesTest, AWellHoldsAThousandElements) {
    // Ten magnifiers of one column each over a grid of 11 columns and 100
    // layers: 1100 distinct layers of a grid for the elements of one well.
    restart(11, 1, 100);
    for (int32_t k = 1; k <= 10; ++k) addMagnifier(k, k, k, 1, 1, 1, 1);
    std::vector<RastRow> rows = {{.name = "brn", .mg = "0", .art = "b", .steu = "q"}};
    for (int32_t k = 1; k <= 10; ++k)
        for (int32_t layer = 1; layer <= 100; ++layer)
            rows.push_back({.name = "brn",
                            .lupe = std::string(1, "0123456789a"[k]),
                            .is = "1",
                            .jz = "1",
                            .mg = std::to_string(layer),
                            .art = "b"});
    rows.push_back({.name = "brn", .is = "11", .jz = "1", .mg = "1", .art = "b"});
    // The well takes the first thousand and drops the last.
    EXPECT_EQ(readRast(rows), -1) << output();
    EXPECT_EQ(reals("geopin").size(), 1000u);
    EXPECT_EQ(inputWarningCount(), 1);
    EXPECT_NE(output().find("Too many boundary conditions / filter wells"), std::string::npos);
}

TEST_F(BoundaryMessagesTest, MoreThan999BalanceClassesEndTheReading) {
    restart(40, 30, 1);
    std::vector<RastRow> rows = {{.name = "see", .mg = "0", .art = "s", .steu = "h"}};
    for (int i = 0; i < 1000; ++i)
        rows.push_back({.name = "see",
                        .is = std::to_string(i % 40 + 1),
                        .jz = std::to_string(i / 40 + 1),
                        .mg = "1",
                        .art = "s",
                        .d_r = "1",
                        .bilg = "c" + std::to_string(i)});
    EXPECT_GT(readRast(rows), 0);
    EXPECT_EQ(occurrences("Too many balance classes were found."), 1u);
    EXPECT_EQ(traceback(), "READRAS|");
}

// ---------------------------------------------------------------------------
// The inflows of the ArcEGMO coupling.

class ArcegmoInflowsTest : public BoundaryNodesTest {
  protected:
    void SetUp() override {
        BoundaryNodesTest::SetUp();
        resetAeRecord();
        RUN.arcegmoSwitch = 1;
        // The coupling table in the folder of the logical name "arcegmo".
        std::ofstream(project_ / "filname", std::ios::app)
            << "geoout   " << (project_ / "out").string() << "\r\narcegmo  " << (project_ / "egmo").string()
            << "\r\n";
        resetFilename();
    }
    void writeEgmo(const std::vector<std::vector<std::string>>& rows) {
        projecttest::writeTable(project_ / "egmo" / "demoegmo.dbf",
                                {{"GRID_TYPE", 'N', 3},
                                 {"LUPE", 'C', 2},
                                 {"IS", 'N', 4},
                                 {"JZ", 'N', 4},
                                 {"MG", 'N', 3},
                                 {"RAND", 'N', 5},
                                 {"MGRAND", 'N', 3},
                                 {"COM", 'C', 10}},
                                rows);
    }
};

TEST_F(ArcegmoInflowsTest, InflowsTakeTheirBlockAfterTheRiverElements) {
    writeEgmo({{"1", "", "2", "2", "1", "3", "1", ""},
               {"1", "", "3", "2", "1", "0", "1", ""},
               {"2", "", "4", "2", "1", "3", "1", ""},
               {"1", "", "9", "8", "2", "4", "2", "muster"}});
    std::vector<RastRow> rows = model();
    rows.insert(rows.begin(), {.name = "egz", .is = "2", .jz = "2", .mg = "1", .art = "2"});
    ASSERT_EQ(readRast(rows), 0) << output();
    EXPECT_EQ(AE_RECORD.nEgz, 1);
    EXPECT_EQ(BOUNDARY_COUNTS.ns, 6);
    EXPECT_EQ(boundary("egz   2  2 1"), 3);
    EXPECT_EQ(boundary("lft   1  4 1"), 4);
}

TEST_F(ArcegmoInflowsTest, InflowsWithoutTheirRowOrOfAnotherKind) {
    writeEgmo({{"1", "", "2", "2", "1", "3", "1", ""}, {"1", "", "7", "2", "1", "5", "1", ""}});
    std::vector<RastRow> rows = model();
    rows.insert(rows.begin(), {.name = "egz", .is = "2", .jz = "2", .mg = "1", .art = "3", .d_r = "1"});
    EXPECT_GT(readRast(rows), 0);
    EXPECT_NE(output().find("ArcEGMO-inflow at egz   2  2 1 has not kind 2."), std::string::npos);
    EXPECT_NE(output().find("    1 ArcEGMO-inflows (Name: egz...) in boundary"), std::string::npos);
}

TEST_F(ArcegmoInflowsTest, InflowOutsideTheGridIsNotCountedAndHasNoRow) {
    writeEgmo({{"1", "", "22", "2", "1", "3", "1", ""}});
    EXPECT_GT(readRast(model()), 0);
    EXPECT_NE(output().find("ArcEGMO-Randzufluss egz  22  2 1"), std::string::npos);
    EXPECT_NE(output().find("Master data of boundary condition incorrect: format."), std::string::npos);
    EXPECT_NE(output().find("    1 ArcEGMO-inflows (Name: egz...)"), std::string::npos);
    EXPECT_EQ(BOUNDARY_COUNTS.ns, 5);
}

TEST_F(ArcegmoInflowsTest, CouplingRecordWithoutInflowLayerEndsTheReading) {
    writeEgmo({{"1", "", "2", "2", "1", "3", "0", ""}});
    EXPECT_GT(readRast(model()), 0);
    EXPECT_NE(output().find("Missing mgrand"), std::string::npos);
    EXPECT_NE(output().find("I/O-error:"), std::string::npos);
    EXPECT_EQ(traceback(), "EGMORAND|READRAN|");
}

TEST_F(ArcegmoInflowsTest, NoCouplingTableNoInflows) {
    EXPECT_EQ(readRast(model()), 0) << output();
    EXPECT_EQ(AE_RECORD.nEgz, 0);
    EXPECT_NE(AE_RECORD.arcegmoDir.find("demoegmo.dbf"), std::string::npos);
}

}  // namespace
