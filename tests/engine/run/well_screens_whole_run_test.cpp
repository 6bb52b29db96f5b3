// Whole runs of a well of three screens in a strip of three layers, its
// screen rows in every order, against the strip's equations solved by hand:
// a screen's bottom is its row's sohle (0.00 a bottom at 0 m) or, where the
// field is blank, its head row's, whatever the rows before it give.
//
// The strip: 10 columns and 3 rows of 100 m cells, layers 1 (20 to 40 m), 2
// (0 to 20 m) and 3 (-20 to 0 m), kf 1e-4 m/s, steady, heads of 100 m on
// the west face of column 1 and 99 m on the east face of column 10 in every
// row and layer (a given head in an end cell acts on its outer face; the
// heads near 100 m keep every layer confined). Conductances: T = kf x 20 m x
// 100 m / 100 m = 2e-3 m2/s between cells of a layer, 2 T to an outer face,
// V = 1e4 m2 x kf / 20 m = 0.05 m2/s between the layers (the halves of two
// cells of 20 m in series). The well in column 5, row 2 draws 864 m3/d
// (0.01 m3/s) through screens of radius 0.1 m in its three cells: the screen
// of layer k takes C_k (h_k - HB), C_k = 2 pi k_k L_k / F its conductance
// (k_k its own kfk, L_k its wetted length, F = ln(0.1404 sqrt(100^2 +
// 100^2) / 0.1) = 5.2912), HB the well's level, and the three add up to the
// rate. The screens: layer 1 from 20 m (1e-4 m/s), layer 2 from 0.00 m
// (2e-4 m/s) and layer 3 from -20 m (4e-4 m/s), each 20 m long, each
// filling its cell: C = 2.375e-3, 4.750e-3 and 9.500e-3 m2/s. The head row
// gives sohle 10: a screen row of layer 2 that leaves it blank is a screen
// from 10 m, its 10 m below its cell's top wetted, half the conductance.
// Every cell's balance and the well's are solved together (well_strip_hand.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/cell_place.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/well_strip_hand.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;

using wellstrip::kColumns;
using wellstrip::kEast;
using wellstrip::kRows;
using wellstrip::kWellColumn;
using wellstrip::kWellRow;
using wellstrip::kWest;

constexpr int kLayers = 3;
constexpr double kKf = 1e-4, kRate = 0.01;  // m3/s
constexpr double kT = kKf * 20.0 * 100.0 / 100.0, kV = 1e4 * kKf / 20.0;

// The screens' conductances by hand, m2/s, of layers 1 to 3.
using Screens = std::array<double, kLayers>;

double screen(double kf, double wetted) {
    const double F = std::log(0.1404 * std::sqrt(2.0) * 100.0 / 0.1);
    return 2.0 * std::numbers::pi * kf * wetted / F;
}

// The flows of the screens (m3/s, positive into the well) of the strip's
// equations.
Screens handFlows(const Screens& C) {
    const wellstrip::LayeredHeads s = wellstrip::layeredHeads(kT, kV, {C.begin(), C.end()}, kRate);
    Screens q{};
    for (size_t l = 0; l < kLayers; ++l)
        q[l] = C[l] * (s.layers[l][wellstrip::kWellRow - 1][wellstrip::kWellColumn - 1] - s.level);
    return q;
}

// The strip with its well: the head row (sohle headBed, 10 m unless given)
// and the screen rows of the layers in order, the sohle of layer 2's row as
// middle ("": blank); without layers the head row alone (its sohle alone,
// kfk 1e-4 m/s). The layers of 20 m each lie below top (m).
Model wellStrip(const std::vector<int>& layers, const std::string& middle, const std::string& alone = "-20.00",
                double top = 40.0, const std::string& headBed = "10.00", const std::string& aloneLength = "",
                const std::string& screenPower = "-4") {
    Model m = wholerun::steadyStrip(kColumns);
    m.rows = kRows;
    m.layers = kLayers;
    m.cell = [top](int, int, int mg) { return wholerun::aquifer(top - 20.0 * mg, 20.0, "1.00", -4, 99.5); };
    m.control.push_back({"#epsst", "", "", "", "", "0.0001"});
    for (int mg = 1; mg <= kLayers; ++mg)
        for (int jz = 1; jz <= kRows; ++jz) {
            wholerun::cellBoundary(m, "spl", 1, jz, mg, "1", kWest);
            wholerun::cellBoundary(m, "spr", kColumns, jz, mg, "1", kEast);
        }
    const std::string is = std::to_string(kWellColumn), jz = std::to_string(kWellRow);
    const bool headAlone = layers.empty();
    wholerun::addBoundary(m,
                          {{"NAME", "bwl"}, {"IS", is}, {"JZ", jz}, {"MG", "0"}, {"ART", "b"}, {"STEU", "q"},
                           {"KFK", headAlone ? "1.00" : ""}, {"KEK", headAlone ? "-4" : ""}, {"D_R", "0.10"},
                           {"SOHLE", layers.empty() ? alone : headBed}, {"FL", aloneLength}},
                          "-864.000", "20200101");
    m.tables["rabe"].rows.back()["NB"] = "1";
    m.tables["rabe"].rows.back()["HZ"] = "q";
    const std::array<const char*, kLayers> kfk = {"1.00", "2.00", "4.00"};
    const std::array<std::string, kLayers> sohle = {"20.00", middle, "-20.00"};
    for (const int mg : layers)
        m.tables["rast"].rows.push_back({{"NAME", "bwl"}, {"IS", is}, {"JZ", jz}, {"MG", std::to_string(mg)},
                                         {"ART", "b"}, {"KFK", kfk[static_cast<size_t>(mg - 1)]}, {"KEK", screenPower},
                                         {"D_R", "0.10"}, {"FL", "20.00"},
                                         {"SOHLE", sohle[static_cast<size_t>(mg - 1)]}});
    return m;
}

// The run's flows of the well's screens by layer (m3/d, positive into the
// well), each within 1e-3 m3/d of the hand flows (the runs meet them to
// some 5e-5 m3/d, the single precision of the flows; a layer that the hand
// gives no flow has no screen and no row), and the well's own record at its
// rate, with its lowest screen bottom where lowest is given (m).
void expectFlows(const ModelRun& run, const Screens& hand, double lowest = std::nan("")) {
    const std::vector<wholerun::Record> rows = run.where("202002.01", "rbru", "NAME", "bwl");
    Screens seen{};
    std::array<int, kLayers> found{};
    double rate = std::nan("");
    for (const wholerun::Record& r : rows) {
        if (r.at("MG").empty()) {
            rate = -ModelRun::number(r, "Q");
            if (!std::isnan(lowest)) {
                EXPECT_NEAR(ModelRun::number(r, "SOHLE"), lowest, 0.005) << "the well's lowest screen bottom";
            }
            continue;
        }
        const int mg = std::stoi(r.at("MG"));
        ASSERT_TRUE(mg >= 1 && mg <= kLayers) << r.at("MG");
        seen[static_cast<size_t>(mg - 1)] = -ModelRun::number(r, "Q");
        ++found[static_cast<size_t>(mg - 1)];
    }
    EXPECT_NEAR(rate, 864.0, 0.01) << run.report();
    for (int l = 0; l < kLayers; ++l) {
        EXPECT_EQ(found[static_cast<size_t>(l)], hand[static_cast<size_t>(l)] == 0.0 ? 0 : 1)
            << "layer " << l + 1 << "\n" << run.report();
        EXPECT_NEAR(seen[static_cast<size_t>(l)], hand[static_cast<size_t>(l)] * 86400.0, 1e-3)
            << "layer " << l + 1;
    }
}

// The screen from 0.00 m in every order of the three rows: the same flows,
// those of the hand (the shares of the conductances 1 : 2 : 4, 123.43,
// 246.86 and 493.71 m3/d, but for the layers' exchange: 133.30, 254.01 and
// 476.69 m3/d, the well at 97.316 m). Where the row of 0.00 took the bottom
// of the row before it (20 m, its cell's top), the well drew 188.81 and
// 675.19 m3/d from two screens.
TEST(WellScreens, AScreenAtZeroMetresDrawsInEveryOrderOfTheRows) {
    const Screens hand = handFlows({screen(1e-4, 20.0), screen(2e-4, 20.0), screen(4e-4, 20.0)});
    EXPECT_NEAR((hand[0] + hand[1] + hand[2]) * 86400.0, 864.0, 1e-9);
    EXPECT_NEAR(hand[0] * 86400.0, 133.30, 0.005);
    EXPECT_NEAR(hand[1] * 86400.0, 254.01, 0.005);
    EXPECT_NEAR(hand[2] * 86400.0, 476.69, 0.005);
    std::vector<int> order = {1, 2, 3};
    do {
        const std::string name = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        SCOPED_TRACE("layers in the order " + name);
        const ModelRun run = wholerun::runModel(wellStrip(order, "0.00"), "well_screens_" + name);
        ASSERT_EQ(run.status, 0) << run.report();
        expectFlows(run, hand);
    } while (std::next_permutation(order.begin(), order.end()));
}

// A screen above the well's level draws through its whole wetted length
// down to that level, not to its own bottom: screens of 1e-6 m/s in layer 1
// (from 20 m) and 4e-6 m/s in layer 3 (from -20 m), none in layer 2, C =
// 2.3750e-5 and 9.5001e-5 m2/s, draw the well's 864 m3/d down to 13.681 m,
// below layer 1's screen (its cells at 97.974 and 97.870 m, each screen
// wetted over its whole 20 m by its cell's head): layer 1 gives C (h - HB)
// = 2.3750e-5 x (97.974 - 13.681) m3/s = 172.97 m3/d, layer 3 691.03 m3/d,
// together the rate. Drawn only to its bottom, C (h - 20 m), layer 1 would
// give 160.0 m3/d.
TEST(WellScreens, AScreenAboveTheWellsLevelDrawsDownToTheLevel) {
    const Screens C = {screen(1e-6, 20.0), 0.0, screen(4e-6, 20.0)};
    const wellstrip::LayeredHeads s = wellstrip::layeredHeads(kT, kV, {C.begin(), C.end()}, kRate);
    const auto cellHead = [&s](int mg) {
        return s.layers[static_cast<size_t>(mg - 1)][wellstrip::kWellRow - 1][wellstrip::kWellColumn - 1];
    };
    EXPECT_NEAR(s.level, 13.681, 5e-4);
    EXPECT_NEAR(cellHead(1), 97.974, 5e-4);
    EXPECT_NEAR(cellHead(3), 97.870, 5e-4);
    const Screens hand = handFlows(C);
    EXPECT_NEAR(hand[0] * 86400.0, 172.97, 0.005);
    EXPECT_NEAR(hand[2] * 86400.0, 691.03, 0.005);
    EXPECT_NEAR(C[0] * (cellHead(1) - 20.0) * 86400.0, 160.0, 0.05);
    const ModelRun run = wholerun::runModel(wellStrip({1, 3}, "0.00", "-20.00", 40.0, "10.00", "", "-6"),
                                            "well_screens_above_level");
    ASSERT_EQ(run.status, 0) << run.report();
    expectFlows(run, hand);
    // Each screen's row: its cell's head, the well's level and its flow
    // C (H - HB) by its own H and HB.
    for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl")) {
        if (r.at("MG").empty()) {
            EXPECT_NEAR(ModelRun::number(r, "HB"), s.level, 0.01);
            continue;
        }
        const int mg = std::stoi(r.at("MG"));
        const double H = ModelRun::number(r, "H"), HB = ModelRun::number(r, "HB");
        EXPECT_NEAR(H, cellHead(mg), 0.002) << mg;
        EXPECT_NEAR(HB, s.level, 0.01) << mg;
        EXPECT_NEAR(-ModelRun::number(r, "Q"), C[static_cast<size_t>(mg - 1)] * (H - HB) * 86400.0, 0.05) << mg;
    }
}

// A well asked for more than its screens give above its lowest level is
// held there: its bottom, the higher of its head row's sohle and its lowest
// screen's bottom. Screens of 1e-6 m/s in layer 1 (from 20 m) and 4e-6 m/s
// in layer 3 (from -20 m), C = 2.3750e-5 and 9.5001e-5 m2/s as above, asked
// for 2,000 m3/d: the strip's equations are linear in the rate, the level
// falling from 99.55 m at no rate (the cell's on the line of the given
// heads) to 13.681 m at 864 m3/d, so that the level b is reached at the
// rate 864 (99.55 - b) / (99.55 - 13.681) m3/d. Under a head row's sohle of
// 0.00 the well is held at 0 m and takes 1,001.65 m3/d (200.53 from layer 1,
// 801.13 from layer 3), where it was held at -20 m as under a blank one;
// blank, at the lowest screen's bottom, -20 m, 1,202.89 m3/d (240.82 and
// 962.07); at -5.00, 1,051.96 m3/d; at 0.01 m, 1,001.55 m3/d. The wells
// table's SOHLE and HB of the well are that bottom, and BRVIER 111 names it.
TEST(WellScreens, AWellIsHeldAtItsHeadRowsSohleZeroIncluded) {
    const Screens C = {screen(1e-6, 20.0), 0.0, screen(4e-6, 20.0)};
    const std::vector<double> screens(C.begin(), C.end());
    const double idle = wellstrip::layeredHeads(kT, kV, screens, 0.0).level,
                 drawn = wellstrip::layeredHeads(kT, kV, screens, kRate).level;
    EXPECT_NEAR(idle, 99.55, 1e-9);
    EXPECT_NEAR(drawn, 13.681, 5e-4);
    struct Case {
        const char* name;
        std::string headBed;
        double bottom, take;  // m, m3/d
    };
    const Case cases[] = {{"head_row_at_0", "0.00", 0.0, 1001.65},
                          {"head_row_blank", "", -20.0, 1202.89},
                          {"head_row_at_-5", "-5.00", -5.0, 1051.96},
                          {"head_row_at_0.01", "0.01", 0.01, 1001.55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double rate = kRate * (idle - c.bottom) / (idle - drawn);
        const wellstrip::LayeredHeads s = wellstrip::layeredHeads(kT, kV, screens, rate);
        ASSERT_NEAR(s.level, c.bottom, 1e-9);
        const Screens hand = {C[0] * (s.layers[0][kWellRow - 1][kWellColumn - 1] - c.bottom), 0.0,
                              C[2] * (s.layers[2][kWellRow - 1][kWellColumn - 1] - c.bottom)};
        EXPECT_NEAR((hand[0] + hand[2]) * 86400.0, c.take, 0.005);
        EXPECT_NEAR(rate * 86400.0, c.take, 0.005);
        wholerun::Model m = wellStrip({1, 3}, "", "-20.00", 40.0, c.headBed, "", "-6");
        m.tables["rabe"].rows.back()["RANDWERT"] = "-2000.000";
        const ModelRun run = wholerun::runModel(m, std::string("well_screens_held_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.report().find("Message  111 in BRVIER"), std::string::npos) << run.report();
        for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl")) {
            EXPECT_NEAR(ModelRun::number(r, "HB"), c.bottom, 0.005);
            if (r.at("MG").empty()) {
                EXPECT_NEAR(ModelRun::number(r, "SOHLE"), c.bottom, 0.005) << "the well's bottom";
                EXPECT_NEAR(-ModelRun::number(r, "Q"), rate * 86400.0, 0.05) << "what it takes there";
                continue;
            }
            const int mg = std::stoi(r.at("MG"));
            ASSERT_TRUE(mg == 1 || mg == 3) << r.at("MG");
            EXPECT_NEAR(-ModelRun::number(r, "Q"), hand[static_cast<size_t>(mg - 1)] * 86400.0, 0.05) << mg;
        }
    }
}

// A blank sohle of layer 2's row is the head row's 10 m, before and after
// the other rows: its screen from 10 m to its cell's top, half of it wetted
// and half through its cell, P = 1 + 0.35 sqrt(1 - 10 / 20) = 1.2475
// (149.54, 179.71 and 534.75 m3/d); a sohle of 0.01 m, a screen from 0.01 m
// to the cell's top, 19.99 m wetted, P = 1 at 0.99 of the cell and more
// (133.32, 253.92 and 476.76 m3/d); blank
// under a head row whose sohle is blank too, no bottom: the screen reaches
// its cell's bottom, 0 m, as one written 0.00 (133.30, 254.01, 476.69).
TEST(WellScreens, ABlankSohleIsTheHeadRowsWhereverItsRowStands) {
    const double P = 1.0 + 0.35 * std::sqrt(1.0 - 10.0 / 20.0);
    const Screens half = handFlows({screen(1e-4, 20.0), P * screen(2e-4, 10.0), screen(4e-4, 20.0)});
    const Screens near = handFlows({screen(1e-4, 20.0), screen(2e-4, 19.99), screen(4e-4, 20.0)});
    EXPECT_NEAR(half[1] * 86400.0, 179.71, 0.005);
    EXPECT_NEAR(half[0] * 86400.0, 149.54, 0.005);
    EXPECT_NEAR(half[2] * 86400.0, 534.75, 0.005);
    EXPECT_NEAR(near[1] * 86400.0, 253.92, 0.005);
    const Screens whole = handFlows({screen(1e-4, 20.0), screen(2e-4, 20.0), screen(4e-4, 20.0)});
    struct Case {
        const char* name;
        std::vector<int> order;
        std::string middle, headBed;
        const Screens& hand;
    };
    const Case cases[] = {
        {"blank_last", {1, 3, 2}, "", "10.00", half},
        {"blank_first", {2, 1, 3}, "", "10.00", half},
        {"at_0.01_last", {1, 3, 2}, "0.01", "10.00", near},
        {"blank_under_blank", {1, 3, 2}, "", "", whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(wellStrip(c.order, c.middle, "-20.00", 40.0, c.headBed),
                                                std::string("well_screens_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        expectFlows(run, c.hand);
    }
}

// The head row alone, kfk 1e-4 m/s. Its sohle written, 0.00 included, is
// the bottom of its screens; left blank it is none: the well is screened in
// every layer over the cells' whole thickness, 2.375e-3 m2/s each, and by
// the column's symmetry draws 288 m3/d a layer, its lowest screen bottom
// (the lowest level its control holds it at) that of the lowest cell, -20 m;
// the same below 0 m (layers -60 to -40, -80 to -60 and -100 to -80 m, its
// bottom -100 m), where a bottom read as 0 m left it without screens
// (BGVIER 40). Sohle -20 m: the same as blank; 0.00: the layers above 0 m
// alone, 429.24 and 434.76 m3/d (layer 2 nearer the unscreened layer 3).
// Sohle 10 m with fl 20 m: each layer's screen starts at the higher of the
// sohle and its cell's bottom and reaches fl up from there, to the cell's
// top at most: layer 1 from 20 m to 40 m (20 m, the whole cell), layer 2
// from 10 m to 20 m (10 m, P = 1 + 0.35 sqrt(1 - 10 / 20) = 1.2475), 30 m
// in all, not one screen from 10 m to 30 m (10 m in each of the two).
// The strip raised by 10 m, its layer 2 from -10 m to 10 m spanning 0 m:
// sohle 0.00 screens layer 1 whole and layer 2 from 0 m to its top, 10 m
// of its 20 under pressure (P = 1.2475, the flows of sohle 10 with fl 20
// above), and layer 3 not at all, its lowest screen bottom 0 m; blank, the
// three layers whole, 288 m3/d each, down to -30 m.
TEST(WellScreens, TheHeadRowAloneIsScreenedDownToItsSohleOrEveryCellsBottom) {
    const double C = screen(1e-4, 20.0);
    const Screens all = handFlows({C, C, C}), above = handFlows({C, C, 0.0});
    const double P = 1.0 + 0.35 * std::sqrt(1.0 - 10.0 / 20.0);
    const Screens thirty = handFlows({C, P * screen(1e-4, 10.0), 0.0});
    for (const double q : all) EXPECT_NEAR(q * 86400.0, 288.0, 1e-6);
    EXPECT_NEAR(above[0] * 86400.0, 429.24, 0.005);
    EXPECT_NEAR(above[1] * 86400.0, 434.76, 0.005);
    EXPECT_NEAR((above[0] + above[1]) * 86400.0, 864.0, 1e-9);
    struct Case {
        const char* name;
        std::string sohle;
        double top, lowest;
        const Screens& hand;
        std::string length = "";
    };
    const Case cases[] = {
        {"blank", "", 40.0, -20.0, all},
        {"at_-20", "-20.00", 40.0, -20.0, all},
        {"at_0.00", "0.00", 40.0, 0.0, above},
        {"blank_below_0", "", -40.0, -100.0, all},
        {"at_10_fl_20", "10.00", 40.0, 10.0, thirty, "20.00"},
        {"at_0.00_spanning", "0.00", 30.0, 0.0, thirty},
        {"blank_spanning", "", 30.0, -30.0, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(wellStrip({}, "", c.sohle, c.top, "10.00", c.length),
                                                std::string("well_screens_head_alone_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.report().find("Message   40 in BGVIER"), std::string::npos) << run.report();
        expectFlows(run, c.hand, c.lowest);
    }
}

// A well whose screens all lie outside the aquifer pumps from nothing and
// is refused before the run (BGVIER 40), the row and field that took its
// first screen named as the input names a refused value: the boundary
// table, the record of the row that gave the field, the field, its value
// and its limit (BGVIER 41 for the bottom, 42 for the length or radius).
// The strip's boundary table holds its 18 rows of given heads, then the
// well's head row (record 19) and its screen rows. The head row alone with
// sohle 40.00, the strip's top: every screen's bottom lies at or above its
// cell's top, the first that of layer 1 (column 5, row 2, its top 40 m); a
// screen row of layer 1 alone whose sohle is 40.00, whose d_r is 0.01 m or
// whose fl is 0.03 m (record 20: a screen of less than 0.05 m or of a
// radius not above 0.01 m has no part). Beside them, a bottom 0.06 m below
// the top (39.94) gives the head row's well a screen in layer 1 alone, and
// the well runs.
TEST(WellScreens, AWellWithoutScreensIsRefusedNamingTheRowAndFieldThatTookThem) {
    struct Case {
        const char* name;
        std::vector<int> layers;
        const char* field;  // the screen row's field changed (layer 1), or the head row's sohle
        const char* value;
        int record, message;
        const char* text;  // the message's words after the cell
    };
    const Case cases[] = {
        {"head_sohle_at_top", {}, "SOHLE", "40.00", 19, 41,
         R"(its\s+bottom\s+sohle\s+40\.000\s+m\s+lies\s+less\s+than\s+0\.05\s+m\s+below\s+the\s+top\s+of\s+its\s+cell,\s+40\.000\s+m\.)"},
        {"screen_sohle_at_top", {1}, "SOHLE", "40.00", 20, 41,
         R"(its\s+bottom\s+sohle\s+40\.000\s+m\s+lies\s+less\s+than\s+0\.05\s+m\s+below\s+the\s+top\s+of\s+its\s+cell,\s+40\.000\s+m\.)"},
        {"screen_radius", {1}, "D_R", "0.01", 20, 42, R"(its\s+d_r\s+of\s+0\.010\s+m\s+is\s+not\s+above\s+0\.010\s+m\.)"},
        {"screen_length", {1}, "FL", "0.03", 20, 42, R"(its\s+fl\s+of\s+0\.030\s+m\s+is\s+not\s+above\s+0\.050\s+m\.)"},
        {"head_sohle_below_top", {}, "SOHLE", "39.94", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = wellStrip(c.layers, "", c.layers.empty() ? c.value : "-20.00");
        if (!c.layers.empty()) m.tables["rast"].rows.back()[c.field] = c.value;
        const ModelRun run = wholerun::runModel(m, std::string("well_screens_none_") + c.name);
        const std::string report = run.report();
        if (c.message == 0) {
            ASSERT_EQ(run.status, 0) << report;
            EXPECT_EQ(report.find("Message   40 in BGVIER"), std::string::npos) << report;
            const std::vector<wholerun::Record> rows = run.where("202002.01", "rbru", "NAME", "bwl");
            int screens = 0;
            for (const wholerun::Record& r : rows) {
                if (r.at("MG").empty()) continue;
                EXPECT_EQ(r.at("MG"), "1") << "the one screen lies in layer 1";
                ++screens;
            }
            EXPECT_EQ(screens, 1) << report;
            continue;
        }
        EXPECT_NE(run.status, 0) << report;
        const size_t refused = report.find("Message   40 in BGVIER");
        ASSERT_NE(refused, std::string::npos) << report;
        EXPECT_NE(report.find("filter well bwl", refused), std::string::npos) << report;
        const std::string place = "Table wrunrast.dbf, record " + std::to_string(c.record) + ", field " + c.field + ":";
        const size_t at = report.find(place, refused);
        ASSERT_NE(at, std::string::npos) << place << "\n" << report;
        const std::string header = "Message   " + std::to_string(c.message) + " in BGVIER";
        const size_t note = report.find(header, at);
        ASSERT_NE(note, std::string::npos) << report;
        const std::string words = report.substr(note, 700);
        expectPlace(words, "Its first screen, in the cell of", {kWellColumn, kWellRow, 1});
        EXPECT_TRUE(std::regex_search(words, std::regex(c.text))) << words;
        EXPECT_EQ(report.find("Geofiltration:"), std::string::npos) << report;
    }
}

// The factor of a well that stands for several (its operating count nb)
// and of a row of wells, from the drop of each screen by hand: the head
// row alone screens the three layers over their whole 20 m (confined, P =
// 1), each screen takes a third of each well's 864 m3/d (the column's
// symmetry: 288 m3/d, q = 3.333e-3 m3/s), and its drop from its cell's head
// to the well's level is q F / (2 pi k Lw) with 2 pi k Lw = 2 pi x 1e-4 x
// 20 = 0.012566 m2/s. Kind b alone: F = ln(0.1404 sqrt(2) 100 / 0.1) =
// 5.2911, 1.4035 m; b with nb 2 and la 10 m: F + (nb - 1) ln(rA / la), rA =
// sqrt(10,000 m2 / pi) = 56.419 m, I = 1.7302, 1.8625 m; r with la 100 m:
// F = ln(100 / (2 pi 0.1)) = 5.0699, 1.3448 m at nb 1 and, less ln(nb - 1)
// = ln 2, 4.3767 and 1.1610 m at nb 3. Each screen's row carries nb times
// its well's share, the well's row nb times its rate.
TEST(WellScreens, SeveralWellsAndARowOfWellsDrawDownAsTheirFactorsGive) {
    const double q = 288.0 / 86400.0, conductance = 2.0 * std::numbers::pi * 1e-4 * 20.0;
    const double F = std::log(0.1404 * std::sqrt(2.0) * 100.0 / 0.1), Fr = std::log(100.0 / (0.2 * std::numbers::pi));
    const double I = std::log(std::sqrt(1e4 / 3.14159) / 10.0);
    EXPECT_NEAR(F, 5.2911, 1e-4);
    EXPECT_NEAR(I, 1.7302, 1e-4);
    EXPECT_NEAR(Fr, 5.0699, 1e-4);
    struct Case {
        const char* art;
        int nb;
        const char* la;
        double factor, drop;  // the factor and the drop by hand (m)
    };
    const Case cases[] = {
        {"b", 1, "", F, 1.4035},
        {"b", 2, "10.00", F + I, 1.8625},
        {"r", 1, "100.00", Fr, 1.3448},
        {"r", 3, "100.00", Fr - std::log(2.0), 1.1610},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.art) + "_nb" + std::to_string(c.nb);
        SCOPED_TRACE(name);
        EXPECT_NEAR(q * c.factor / conductance, c.drop, 1e-4);
        Model m = wellStrip({}, "", "");
        for (auto& r : m.tables["rast"].rows)
            if (r["NAME"] == "bwl") {
                r["ART"] = c.art;
                r["LA"] = c.la;
            }
        m.tables["rabe"].rows.back()["NB"] = std::to_string(c.nb);
        const ModelRun run = wholerun::runModel(m, "well_screens_factor_" + name);
        ASSERT_EQ(run.status, 0) << run.report();
        int screens = 0;
        for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl")) {
            if (r.at("MG").empty()) {
                EXPECT_NEAR(-ModelRun::number(r, "Q"), 864.0 * c.nb, 0.01);
                continue;
            }
            ++screens;
            EXPECT_NEAR(-ModelRun::number(r, "Q"), 288.0 * c.nb, 0.01) << "layer " << r.at("MG");
            EXPECT_NEAR(ModelRun::number(r, "H") - ModelRun::number(r, "HB"), c.drop, 2e-4) << "layer " << r.at("MG");
        }
        EXPECT_EQ(screens, kLayers) << run.report();
    }
}

// The factor P of a screen that does not reach through its confined cell,
// P = 1 + 0.35 sqrt(1 - L / d), takes the length L the screen has in its
// cell, the length of the rows' FL and of the conductance, whatever its fl
// reaches beyond the cell's top. A screen row of layer 1 alone (20 to 40 m,
// d = 20 m) from 30 m pumping 100 m3/d (Q = 1.1574e-3 m3/s): 10 m in its
// cell with fl 10, 15, 20 or blank (the cell's whole thickness), P = 1 +
// 0.35 sqrt(1/2) = 1.2475, its drop Q F / (2 pi P k L) = 1.1574e-3 x
// 5.2911 / (2 pi x 1.2475 x 1e-4 x 10) = 0.7813 m (P taken from fl 15:
// 0.8294 m, from fl 20: P = 1, 0.9746 m). A screen of 0.06 m under the top
// (sohle 39.94) asked for 864 m3/d is held at its bottom and takes its
// conductance C = 2 pi P k 0.06 / F, P = 1 + 0.35 sqrt(1 - 0.003) = 1.3495,
// C = 9.615e-6 m2/s, times its cell's head above 39.94 m: the strip's head
// in the well's cell falls linearly with the well's flow (well_strip_hand.h),
// so its flow q = C (h(q) - 39.94) is found from two solves, 49.44 m3/d,
// with fl 0.06, 10 or blank alike (P from fl 10: 45.71, blank: 36.65).
TEST(WellScreens, APartialScreensFactorTakesItsLengthInItsCell) {
    const double F = std::log(0.1404 * std::sqrt(2.0) * 100.0 / 0.1), Q = 100.0 / 86400.0;
    const double P = 1.0 + 0.35 * std::sqrt(0.5);
    EXPECT_NEAR(P, 1.2475, 1e-4);
    const double drop = Q * F / (2.0 * std::numbers::pi * P * kKf * 10.0);
    EXPECT_NEAR(drop, 0.7813, 1e-4);
    for (const char* fl : {"10.00", "15.00", "20.00", ""}) {
        SCOPED_TRACE(std::string("fl ") + fl);
        Model m = wellStrip({1}, "");
        m.tables["rast"].rows.back()["SOHLE"] = "30.00";
        m.tables["rast"].rows.back()["FL"] = fl;
        m.tables["rabe"].rows.back()["RANDWERT"] = "-100.000";
        const ModelRun run = wholerun::runModel(m, std::string("well_screens_factor_fl_") + (*fl ? fl : "blank"));
        ASSERT_EQ(run.status, 0) << run.report();
        int screens = 0;
        for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl")) {
            if (r.at("MG").empty()) continue;
            ++screens;
            EXPECT_NEAR(ModelRun::number(r, "FL"), 10.0, 0.005);
            EXPECT_NEAR(-ModelRun::number(r, "Q"), 100.0, 0.01);
            EXPECT_NEAR(ModelRun::number(r, "H") - ModelRun::number(r, "HB"), drop, 2e-4);
        }
        EXPECT_EQ(screens, 1) << run.report();
    }
    // The screen of 0.06 m held at its bottom.
    const double Pt = 1.0 + 0.35 * std::sqrt(1.0 - 0.06 / 20.0);
    EXPECT_NEAR(Pt, 1.3495, 1e-4);
    const double C = 2.0 * std::numbers::pi * Pt * kKf * 0.06 / F;
    const auto cellHead = [](double q) {
        const wellstrip::LayeredHeads s = wellstrip::layeredHeads(kT, kV, {1.0, 0.0, 0.0}, q);
        return s.layers[0][kWellRow - 1][kWellColumn - 1];
    };
    const double h0 = cellHead(0.0), slope = (cellHead(0.01) - h0) / 0.01;
    const double held = C * (h0 - 39.94) / (1.0 - C * slope);
    EXPECT_NEAR(held * 86400.0, 49.44, 0.005);
    for (const char* fl : {"0.06", "10.00", ""}) {
        SCOPED_TRACE(std::string("held, fl ") + fl);
        Model m = wellStrip({1}, "");
        m.tables["rast"].rows.back()["SOHLE"] = "39.94";
        m.tables["rast"].rows.back()["FL"] = fl;
        const ModelRun run = wholerun::runModel(m, std::string("well_screens_factor_held_") + (*fl ? fl : "blank"));
        ASSERT_EQ(run.status, 0) << run.report();
        int screens = 0;
        for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl")) {
            if (r.at("MG").empty()) continue;
            ++screens;
            EXPECT_NEAR(ModelRun::number(r, "FL"), 0.06, 0.005);
            EXPECT_NEAR(-ModelRun::number(r, "Q"), held * 86400.0, 0.02);
        }
        EXPECT_EQ(screens, 1) << run.report();
    }
}

// Each screen's factor P by its own bottom and cell, alone in the well or
// beside a screen in another layer: layer 1 from 20 m to 120 m (the heads
// near 99 m stand below its top) or, confined, to 40 m; a screen of 1e-6
// m/s from 30 m with fl 20 there, and in the wells of two screens one of
// 4e-6 m/s over layer 3 (-20 m to 0 m, confined and whole, P = 1). In the
// cell whose head H stands below its top, P = 1 + 0.35 sqrt(1 - (H - zs) /
// (H - z)) with zs = 30 m the screen's bottom and z = 20 m the cell's (with
// H near 98.8 m, 1.1247), not that of the well's lowest screen (-20 m,
// where the factor of a screen that reaches its cell's bottom, 1, was
// taken); under pressure P = 1 + 0.35 sqrt(1 - 10 / 20) = 1.2475, the screen
// 10 m long in its cell. Each screen's flow is C (H - HB), C = 2 pi P k Lw /
// F, Lw its wetted length (its 20 m, or 10 m in the confined cell, whether
// the well stands above the screen at 40 and 200 m3/d or below its bottom
// at 864 m3/d: a seepage face), F = 5.2911; with the run's heads of the
// screens' cells the well's level by hand is the one at which the flows
// add up to the rate, HB = (sum C H - Q) / sum C, and each flow follows
// from it. At 864 m3/d with the upper cell free: H = 98.804 and 98.555 m,
// P = 1.12468, C = 2.6711e-5 and 9.5001e-5 m2/s, HB = 16.45 m, 190.07 and
// 673.93 m3/d (with P = 1: 173.2 and 690.8 m3/d). A later row of the
// time-dependent parameters, which has the screens placed anew in their
// cells, leaves each its own bottom (not the well's lowest, -20 m, which
// moved layer 1's screen to 20 m to 40 m and its P to 1): the same heads,
// P and flows at the end of a transient month.
TEST(WellScreens, EveryScreenTakesTheFactorOfItsOwnBottomAndCell) {
    const double F = std::log(0.1404 * std::sqrt(2.0) * 100.0 / 0.1);
    EXPECT_NEAR(1.0 + 0.35 * std::sqrt(1.0 - (98.804 - 30.0) / (98.804 - 20.0)), 1.12468, 5e-5);
    struct Case {
        const char* name;
        bool free;  // layer 1 from 20 m to 120 m, else to 40 m
        std::vector<int> layers;
        double rate;            // m3/d
        bool belowScreen;       // the well's level below layer 1's screen
        bool laterRow = false;  // a row of the time-dependent parameters on 15 January
    };
    const Case cases[] = {
        {"alone_free", true, {1}, 40.0, false},
        {"alone_confined", false, {1}, 40.0, false},
        {"two_free", true, {1, 3}, 200.0, false},
        {"two_free_below", true, {1, 3}, 864.0, true},
        {"two_confined_below", false, {1, 3}, 864.0, true},
        {"two_free_below_after_a_parameter_row", true, {1, 3}, 864.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = wellStrip(c.layers, "", "-20.00", 40.0, "", "", "-6");
        if (c.free)
            m.cell = [](int, int, int mg) {
                return mg == 1 ? wholerun::aquifer(20.0, 100.0, "1.00", -4, 99.5)
                               : wholerun::aquifer(20.0 - 20.0 * (mg - 1), 20.0, "1.00", -4, 99.5);
            };
        for (auto& r : m.tables["rast"].rows) {
            if (r["NAME"] == "bwl" && r["MG"] == "1") r["SOHLE"] = "30.00";
        }
        if (c.laterRow) {
            // A cell far from the well takes its own values again: the
            // wells' screens are placed anew in the changed geometry. The
            // run is transient (a steady one takes no such rows), in steps
            // of a day, its cells of porosity 0.001 settled to the steady
            // heads within days.
            std::erase_if(m.control,
                          [](const auto& r) { return r.keyword == "#statio" || r.keyword == "#epsst"; });
            for (auto& r : m.control) {
                if (r.keyword == "#dtmax") r.real = "1";
            }
            const auto cell = m.cell;
            m.cell = [cell](int is, int jz, int mg) {
                wholerun::NamedRow r = cell(is, jz, mg);
                r["NE"] = r["NS"] = "0.001";
                r["S0EXP"] = "-9";
                return r;
            };
            wholerun::Table parz{
                WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(), {{"NE", 'N', 5, 2}}),
                {{{"DATUM", "20200115"},
                  {"IS", "1"},
                  {"JZ", "1"},
                  {"MG", "3"},
                  {"ZU", "-20.00"},
                  {"M1", "20.00"},
                  {"KF1", "1.00"},
                  {"KE1", "-4"},
                  {"NE", "0.001"}}}};
            m.tables["parz"] = parz;
        }
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.3f", -c.rate);
        m.tables["rabe"].rows.back()["RANDWERT"] = rate;
        const ModelRun run = wholerun::runModel(m, std::string("well_screens_own_factor_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        struct Seen {
            int mg;
            double H, HB, q, C;
        };
        std::vector<Seen> seen;
        double wellRate = std::nan(""), wellLevel = std::nan("");
        for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl")) {
            if (r.at("MG").empty()) {
                wellRate = -ModelRun::number(r, "Q");
                wellLevel = ModelRun::number(r, "HB");
                continue;
            }
            const int mg = std::stoi(r.at("MG"));
            const double H = ModelRun::number(r, "H"), HB = ModelRun::number(r, "HB");
            // The screen in its cell: its bottom zs, its top, the cell's
            // bottom z and top.
            const double z = mg == 1 ? 20.0 : -20.0, top = mg == 1 ? (c.free ? 120.0 : 40.0) : 0.0;
            const double zs = mg == 1 ? 30.0 : -20.0, upper = std::min(zs + 20.0, top);
            const double kf = mg == 1 ? 1e-6 : 4e-6;
            const double L = upper - zs, d = top - z;
            const double P = H >= top ? (L < 0.99 * d ? 1.0 + 0.35 * std::sqrt(1.0 - L / d) : 1.0)
                                      : 1.0 + 0.35 * std::sqrt(1.0 - (H - zs) / (H - z));
            if (mg == 1) {
                EXPECT_NEAR(P, c.free ? 1.1245 : 1.2475, c.free ? 5e-4 : 1e-4) << "layer 1's factor";
            }
            EXPECT_NEAR(ModelRun::number(r, "SOHLE"), zs, 0.005) << "layer " << mg;
            EXPECT_NEAR(ModelRun::number(r, "FL"), upper - zs, 0.005) << "layer " << mg;
            const double Lw = std::min(std::max(H, HB), upper) - zs;
            EXPECT_NEAR(Lw, upper - zs, 1e-9) << "wetted over its length in the cell, layer " << mg;
            EXPECT_EQ(HB < zs, c.belowScreen && mg == 1) << "layer " << mg;
            seen.push_back({mg, H, HB, -ModelRun::number(r, "Q"), 2.0 * std::numbers::pi * P * kf * Lw / F});
        }
        ASSERT_EQ(seen.size(), c.layers.size()) << run.report();
        if (c.laterRow) {
            EXPECT_NE(run.console.find("Message   30 in PTVIER"), std::string::npos) << run.report();
        }
        // The well's balance: its screens give its rate.
        double sum = 0.0, sumC = 0.0, sumCH = 0.0;
        for (const Seen& s : seen) {
            sum += s.q;
            sumC += s.C;
            sumCH += s.C * s.H;
        }
        EXPECT_NEAR(wellRate, c.rate, 0.01);
        EXPECT_NEAR(sum, c.rate, 0.01);
        const double level = (sumCH - c.rate / 86400.0) / sumC;
        EXPECT_NEAR(wellLevel, level, 0.01);
        for (const Seen& s : seen) {
            EXPECT_NEAR(s.HB, level, 0.01) << "layer " << s.mg;
            EXPECT_NEAR(s.q, s.C * (s.H - level) * 86400.0, 0.05) << "layer " << s.mg;
        }
        if (std::string(c.name) == "two_free_below") {
            EXPECT_NEAR(level, 16.45, 0.05);
            EXPECT_NEAR(seen[0].q, 190.07, 0.2);
            EXPECT_NEAR(seen[1].q, 673.93, 0.2);
        }
    }
}

// A row of wells (r, la 100 m, d_r 0.1 m) stands for nb wells while its
// factor D = F - ln(nb - 1) stays above 0, F = ln(100 / (2 pi 0.1)) =
// 5.0699: nb - 1 below e^F = 159.15, at most 160 wells. At 160 (1 m3/d a
// well) it runs, its row 160 m3/d; at 161 the step refuses it (BRVIER 40)
// naming the row of the values table that gave the count (record 19, after
// the 18 rows of the given heads) and its field NB, and the counts taken.
TEST(WellScreens, ARowOfWellsTakesTheCountsItsFactorAllows) {
    EXPECT_NEAR(100.0 / (0.2 * std::numbers::pi), 159.15, 0.005);
    for (const int nb : {160, 161}) {
        SCOPED_TRACE("nb " + std::to_string(nb));
        Model m = wellStrip({}, "", "");
        for (auto& r : m.tables["rast"].rows)
            if (r["NAME"] == "bwl") {
                r["ART"] = "r";
                r["LA"] = "100.00";
            }
        m.tables["rabe"].rows.back()["NB"] = std::to_string(nb);
        m.tables["rabe"].rows.back()["RANDWERT"] = "-1.000";
        const ModelRun run = wholerun::runModel(m, "well_screens_row_count_" + std::to_string(nb));
        const std::string report = run.report();
        if (nb == 160) {
            ASSERT_EQ(run.status, 0) << report;
            bool well = false;
            for (const wholerun::Record& r : run.where("202002.01", "rbru", "NAME", "bwl"))
                if (r.at("MG").empty()) {
                    well = true;
                    EXPECT_NEAR(-ModelRun::number(r, "Q"), 160.0, 0.01);
                }
            EXPECT_TRUE(well) << report;
            continue;
        }
        EXPECT_NE(run.status, 0) << report;
        const size_t refused = report.find("Message   40 in BRVIER");
        ASSERT_NE(refused, std::string::npos) << report;
        EXPECT_NE(report.find("The number of wells is too large for bwl", refused), std::string::npos) << report;
        const size_t place = report.find("Table wrunrabe.dbf, record 19, field NB:", refused);
        ASSERT_NE(place, std::string::npos) << report;
        const std::string allowed = report.substr(place, 400);
        EXPECT_TRUE(std::regex_search(
            allowed, std::regex(R"(Allowed:\s+1\s+to\s+160\s+\(nb\s+161\s+is\s+more;.*la\s+100\s+m\s+and\s+d_r\s+0\.1\s+m)"
                                R"([\s\S]*F\s+=\s+ln\(la\s+/\s+\(2\s+pi\s+d_r\)\)\s+=\s+5\.0699)")))
            << allowed;
    }
}

}  // namespace

// The wells table of a well of two screens, read back by GDAL: screens of
// layer 1 from 20 m (1e-4 m/s) and of layer 3 from -20 m (4e-4 m/s), each
// 20 m filling its cell, layer 2 unscreened. Each screen's record stands at
// the well's cell centre (column 5, row 2: 450 m, 150 m; the strip has no
// wells table), FL its 20 m and SOHLE its bottom, H its cell's head, HB the
// well's level and Q its flow, all of the strip's equations by hand (the
// well at 97.051 m, 188.81 and 675.19 m3/d). The well's own record: the
// place, IS and JZ of its last screen without MG, FL the first screen's 20 m,
// SOHLE the higher of its head row's sohle and its lowest screen's bottom
// (the lowest level its control holds it at: 10 m, -5 m and 0.00 m given,
// -20 m blank), HB
// its level, Q and Q_RABE its rate, and no H, KFK, KEK, D_R or IDX. The
// flows are those of the screens' own bottoms whatever the head row gives.
TEST(WellScreens, TheWellsTableGivesEachScreenAndTheWellAsGdalReadsIt) {
    const Screens C = {screen(1e-4, 20.0), 0.0, screen(4e-4, 20.0)};
    const wellstrip::LayeredHeads s = wellstrip::layeredHeads(kT, kV, {C.begin(), C.end()}, kRate);
    const Screens hand = handFlows(C);
    EXPECT_NEAR(hand[0] * 86400.0, 188.81, 0.005);
    EXPECT_NEAR(hand[2] * 86400.0, 675.19, 0.005);
    EXPECT_NEAR(s.level, 97.051, 0.0005);
    const size_t row = wellstrip::kWellRow - 1, column = wellstrip::kWellColumn - 1;
    struct Case {
        const char* name;
        std::string headBed;
        const char* sohle;  // of the well's record
    };
    const Case cases[] = {{"head_row_at_10", "10.00", "10.00"},
                          {"head_row_at_-5", "-5.00", "-5.00"},
                          {"head_row_blank", "", "-20.00"},
                          {"head_row_at_0", "0.00", "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wholerun::Model m = wellStrip({1, 3}, "", "-20.00", 40.0, c.headBed);
        const ModelRun run = wholerun::runModel(m, std::string("well_screens_table_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::filesystem::path table = run.resultFile("202002.01", "rbru");
        const std::string listing = OGRINFO::read(table, run.folder / "ogrinfo_rbru.txt");
        ASSERT_NE(listing.find("Feature Count: 3"), std::string::npos) << table << "\n" << listing;
        const auto field = [&](const char* name) { return OGRINFO::fieldTexts(listing, name); };
        // GDAL prints a number as its field's header's decimals give it.
        const auto near = [&](const char* name, size_t i, double value, double within) {
            const std::vector<std::string> texts = field(name);
            ASSERT_EQ(texts.size(), 3u) << name << "\n" << listing;
            ASSERT_NE(texts[i].find_first_of("0123456789"), std::string::npos) << name << " " << i;
            EXPECT_NEAR(std::stod(texts[i]), value, within) << name << " of record " << i + 1;
        };
        const auto empty = [&](const char* name, size_t i) {
            const std::vector<std::string> texts = field(name);
            ASSERT_EQ(texts.size(), 3u) << name << "\n" << listing;
            EXPECT_EQ(texts[i], "(null)") << name << " of record " << i + 1;
        };
        const double level = 0.005 + 1e-4, flow = 1e-3;
        for (size_t i = 0; i < 3; ++i) {
            near("XM", i, m.centreX(wellstrip::kWellColumn), 1e-3);
            near("YM", i, m.centreY(wellstrip::kWellRow), 1e-3);
            near("IS", i, wellstrip::kWellColumn, 0.0);
            near("JZ", i, wellstrip::kWellRow, 0.0);
            near("FL", i, 20.0, 1e-6);
            near("HB", i, s.level, level);
        }
        const std::array<size_t, 2> layers = {0, 2};
        const std::array<double, 2> bottoms = {20.0, -20.0};
        for (size_t i = 0; i < 2; ++i) {
            near("MG", i, static_cast<double>(layers[i] + 1), 0.0);
            near("SOHLE", i, bottoms[i], 1e-6);
            near("H", i, s.layers[layers[i]][row][column], level);
            near("Q", i, -hand[layers[i]] * 86400.0, flow);
            near("KFK", i, layers[i] == 0 ? 1.0 : 4.0, 1e-6);
            near("KEK", i, -4.0, 0.0);
            near("D_R", i, 0.1, 1e-6);
            empty("Q_RABE", i);
        }
        near("SOHLE", 2, std::stod(c.sohle), 1e-6);
        near("Q", 2, -864.0, flow);
        near("Q_RABE", 2, -864.0, 1e-6);
        for (const char* name : {"MG", "H", "KFK", "KEK", "D_R", "IDX"}) empty(name, 2);
    }
}
