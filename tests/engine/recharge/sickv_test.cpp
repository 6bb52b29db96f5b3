// Seepage delay through the unsaturated zone: the soil accessors, the
// sub-layers above a head, the column below an entry volume, the sub-step
// rule, the stores below field capacity and at their ceilings, the river
// seepage with its two couplings, and a recharge pulse that the column
// shifts and spreads while it keeps its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>
#include <sstream>
#include <vector>

#include "foundation/base/console.h"
#include "engine/recharge/sickv.h"
#include "engine/flow/subrun_step.h"

namespace {

// A vertical column of n volumes of 1 m, volume 1 on top with its top at
// 0 m, the volume below each the next one; all of one soil class.
struct Column {
    int32_t n;
    std::vector<float> z, dz, kf, area, heads;
    std::vector<int32_t> indst, index, soil;
    std::vector<float> store;
    Column(int32_t volumes, int32_t soilClass, float conductivity, float head) : n(volumes) {
        for (int32_t v = 1; v <= n; ++v) {
            z.push_back(-static_cast<float>(v));
            dz.push_back(1.0f);
            kf.push_back(conductivity);
            area.push_back(100.0f);
            heads.push_back(head);
            soil.push_back(soilClass);
            std::array<int32_t, 8> rec{};
            rec[0] = static_cast<int32_t>(index.size()) + 1;
            if (v > 1) {
                rec[3] = 1;  // upward
                index.push_back(v - 1);
            }
            if (v < n) {
                rec[6] = 1;  // downward
                index.push_back(v + 1);
            }
            indst.insert(indst.end(), rec.begin(), rec.end());
        }
        store.assign(static_cast<size_t>(n) * kSeepageSublayers, 0.0f);
    }
    float& at(int32_t v, int32_t j) { return store[static_cast<size_t>(v - 1 + n * (j - 1))]; }
    double total() const { return std::accumulate(store.begin(), store.end(), 0.0); }
    // One step of dt seconds below volume 1 with the inflow (mm/d).
    void seep(double inflow, float dt, double& accepted, double& outflow, double& change, int32_t& receiver) {
        int32_t status = 0;
        VERSICK(1, inflow, {heads, z, dz, kf, indst, index, soil, store}, dt, accepted, outflow, change,
                receiver, status);
        ASSERT_EQ(status, 0);
    }
};

TEST(SeepageSoil, AccessorsAndTheirCopies) {
    EXPECT_EQ(GIBPHI(90), 94.0f);  // LK 25 + FK 69
    EXPECT_EQ(GIBLK(90), 25.0f);
    EXPECT_EQ(GIBLK(93), 15.0f);
    EXPECT_EQ(GIBLK(1), 19.5f);
    EXPECT_FLOAT_EQ(GIBRW(1), 6.0f);
    EXPECT_EQ(GIBFK(11), 29.0f);
    EXPECT_FLOAT_EQ(GIBKF(1), 2760.0f);
    // The relative conductivity: 1e-6 at the residual water content, 1 from
    // saturation on; class 90 keeps its LK of 69 there.
    EXPECT_EQ(GIBKFR(1, 6.0f), 1e-6f);
    EXPECT_EQ(GIBKFR(1, 36.0f), 1.0f);
    EXPECT_GT(GIBKFR(1, 20.0f), 1e-6f);
    EXPECT_LT(GIBKFR(1, 20.0f), 1.0f);
    EXPECT_LT(GIBKFR(90, 94.0f), 1.0f);
}

TEST(SeepageSoil, SublayersAboveTheHead) {
    // Bottom 0 m, 1 m thick: sub-layer j has its bottom at (5 - j) x 0.2 m.
    EXPECT_EQ(activeSublayers(0.0f, 1.0f, -1.0), 5);
    EXPECT_EQ(activeSublayers(0.0f, 1.0f, 0.0), 5);
    EXPECT_EQ(activeSublayers(0.0f, 1.0f, 0.1), 4);
    EXPECT_EQ(activeSublayers(0.0f, 1.0f, 0.5), 2);
    EXPECT_EQ(activeSublayers(0.0f, 1.0f, 0.8), 1);  // at the bottom of the top sub-layer
    EXPECT_EQ(activeSublayers(0.0f, 1.0f, 0.81), 0);
}

TEST(Seepage, AHeadAboveTheTopLeavesTheStoresAlone) {
    Column c(3, 11, 1e-5f, 0.5f);
    c.at(1, 1) = 3.0f;
    double accepted = 1, outflow = 1, change = 1;
    int32_t receiver = 0;
    c.seep(10.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_EQ(accepted, 0.0);
    EXPECT_EQ(outflow, 0.0);
    EXPECT_EQ(change, 0.0);
    EXPECT_EQ(receiver, 1);
    EXPECT_EQ(c.at(1, 1), 3.0f);
}

TEST(Seepage, NoActiveSublayerPassesTheInflow) {
    Column c(3, 11, 1e-5f, -0.1f);  // the head in the top sub-layer of volume 1
    double accepted = 0, outflow = 0, change = 1;
    int32_t receiver = 0;
    c.seep(10.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_EQ(accepted, 10.0);
    EXPECT_EQ(outflow, 10.0);
    EXPECT_EQ(change, 0.0);
    EXPECT_EQ(receiver, 1);
}

TEST(Seepage, TheColumnReachesDownToTheWaterTable) {
    // The head 3.5 m deep: volumes 1 to 3 with all sub-layers, volume 4 with
    // the two above the head; its other sub-layers take no part.
    Column c(6, 11, 1e-5f, -3.5f);
    double accepted = 0, outflow = 0, change = 0;
    int32_t receiver = 0;
    c.seep(5.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_EQ(receiver, 4);
    EXPECT_EQ(c.at(4, 3), 0.0f);
    EXPECT_EQ(c.at(5, 1), 0.0f);
    EXPECT_NEAR(accepted - outflow, change, 1e-5 * accepted);
    // The head in the top sub-layer of volume 4: the column ends with volume 3.
    Column d(6, 11, 1e-5f, -3.1f);
    d.seep(5.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_EQ(receiver, 3);
    // No volume below: the column ends with the last.
    Column e(2, 11, 1e-5f, -9.0f);
    e.seep(5.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_EQ(receiver, 2);
}

TEST(Seepage, ADrySublayerTakesTheInflow) {
    // Class 11 (RW 8.5 vol%): the floor of a 0.2 m sub-layer is -17 mm.
    Column c(2, 11, 1e-5f, -9.0f);
    for (int32_t v = 1; v <= 2; ++v)
        for (int32_t j = 1; j <= 5; ++j) c.at(v, j) = -15.0f;
    double accepted = 0, outflow = 0, change = 0;
    int32_t receiver = 0;
    c.seep(10.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_EQ(accepted, 10.0);
    EXPECT_EQ(outflow, 0.0);
    EXPECT_NEAR(change, 10.0, 1e-5);
    EXPECT_NEAR(c.at(1, 1), -5.0f, 1e-5);
    EXPECT_EQ(c.at(1, 2), -15.0f);
}

TEST(Seepage, AFullColumnRejectsWhatDoesNotFit) {
    // Class 11 (LK 9 vol%): the ceiling of a 0.2 m sub-layer is 18 mm.
    Column c(2, 11, 1e-9f, -9.0f);
    for (int32_t v = 1; v <= 2; ++v)
        for (int32_t j = 1; j <= 5; ++j) c.at(v, j) = 18.0f;
    double accepted = 0, outflow = 0, change = 0;
    int32_t receiver = 0;
    c.seep(100.0, 86400.0f, accepted, outflow, change, receiver);
    EXPECT_LT(accepted, 100.0);
    EXPECT_NEAR(accepted - outflow, change, 1e-5 * 100.0);
    for (float s : c.store) EXPECT_LE(s, 18.0f + 1e-4f);
}

TEST(Seepage, ExcessMovesUpIntoTheElementAbove) {
    // The lower element holds water (kf 0) in its one active sub-layer, at
    // its ceiling; the upper one drains at once. The water that reaches the
    // bottom fills the upper element from its lowest sub-layer upward.
    std::vector<SeepageElement> column(2);
    column[0].soil = 11;
    column[0].dz = 1.0;
    column[0].kf = 1e9;
    column[1].soil = 11;
    column[1].dz = 1.0;
    column[1].kf = 0.0;
    column[1].active = 1;
    column[1].store[0] = 18.0;
    double inflow = 30.0, outflow = 0.0;
    SICKERUP(inflow, column, outflow, 1.0);
    EXPECT_NEAR(inflow, 30.0, 1e-9);  // all accepted
    EXPECT_NEAR(outflow, 0.0, 1e-9);
    EXPECT_EQ(column[1].store[0], 18.0);
    EXPECT_NEAR(column[0].store[4], 18.0, 1e-6);  // the lowest sub-layer first, to its ceiling
    const double stored = column[0].store[0] + column[0].store[1] + column[0].store[2] + column[0].store[3] +
                          column[0].store[4];
    EXPECT_NEAR(stored, 30.0, 1e-6);
}

TEST(Seepage, TheSubStepKeepsDrainageNearATenthOfTheContent) {
    // One element with ce = 1 per day: a step of 0.25 d is 2.5 limits of
    // 0.1 d, so two sub-steps of 0.125 d.
    std::vector<SeepageElement> column(1);
    column[0].soil = 11;
    column[0].dz = 1.0;
    column[0].kf = 40000.0 / 18.0;
    column[0].store = {5.0, 4.0, 3.0, 2.0, 1.0};
    std::vector<SeepageElement> by = column;
    double inflow = 20.0, outflow = 0.0;
    SICKER(inflow, column, outflow, 0.25);
    double in = 0.0, out = 0.0;
    for (int32_t i = 0; i < 2; ++i) {
        double a = 20.0, o = 0.0;
        SICKERUP(a, by, o, 0.125);
        in += a * 0.125;
        out += o * 0.125;
    }
    EXPECT_DOUBLE_EQ(inflow, in / 0.25);
    EXPECT_DOUBLE_EQ(outflow, out / 0.25);
    for (size_t j = 0; j < 5; ++j) EXPECT_DOUBLE_EQ(column[0].store[j], by[0].store[j]);
}

TEST(Seepage, SoilClassZeroSeepsAsClassEleven) {
    Column a(2, 0, 1e-6f, -9.0f), b(2, 11, 1e-6f, -9.0f);
    double a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
    int32_t r = 0;
    a.seep(20.0, 86400.0f, a1, a2, a3, r);
    b.seep(20.0, 86400.0f, b1, b2, b3, r);
    EXPECT_EQ(a.store, b.store);
    EXPECT_EQ(a2, b2);
}

TEST(Seepage, ARechargePulseIsShiftedAndSpreadAndKeepsItsVolume) {
    // A metre of coarse sand over the water table; 20 mm/d for two days,
    // then nothing for a year, in daily steps.
    Column c(2, 8, 1e-3f, -1.0f);
    std::vector<double> out;
    double in = 0.0, left = 0.0, changes = 0.0;
    for (int32_t day = 0; day < 365; ++day) {
        double accepted = 0, outflow = 0, change = 0;
        int32_t receiver = 0;
        c.seep(day < 2 ? 20.0 : 0.0, 86400.0f, accepted, outflow, change, receiver);
        ASSERT_EQ(receiver, 1);
        in += accepted;
        left += outflow;
        changes += change;
        out.push_back(outflow);
    }
    EXPECT_NEAR(in, 40.0, 1e-9);
    // The volume: what entered left the column or is still stored in it.
    EXPECT_NEAR(in, left + changes, 1e-5 * in);
    EXPECT_NEAR(changes, c.total(), 1e-5 * in);
    // Shifted: the mean time of the outflow lies well after the pulse, which
    // ends after two days; spread: the outflow lasts far longer than the
    // pulse, at a lower rate.
    double mass = 0.0, moment = 0.0, second = 0.0, peak = 0.0;
    for (size_t d = 0; d < out.size(); ++d) {
        mass += out[d];
        moment += out[d] * (static_cast<double>(d) + 0.5);
        peak = std::max(peak, out[d]);
    }
    ASSERT_GT(mass, 0.0);
    const double mean = moment / mass;
    for (size_t d = 0; d < out.size(); ++d) second += out[d] * std::pow(static_cast<double>(d) + 0.5 - mean, 2.0);
    const double spread = std::sqrt(second / mass);
    std::printf("pulse of 40 mm in 2 days: %.2f mm out within a year, mean time %.1f d (pulse 1.0 d), spread "
                "%.1f d (pulse 0.6 d), peak %.2f mm/d\n",
                mass, mean, spread, peak);
    EXPECT_GT(mass, 0.5 * in);
    EXPECT_LT(out[0], 0.05 * 20.0);
    EXPECT_GT(mean, 3.0);
    EXPECT_GT(spread, 3.0);
    EXPECT_LT(peak, 0.5 * 20.0);
}

TEST(Seepage, RiverSeepageAndItsCouplings) {
    float hb = 0.0f, infiltration = 0.0f, seepage = 0.0f;
    int32_t code = 0, receiver = 0, status = 0;
    auto ravsick = [&](Column& c, float level, float conductance) {
        hb = level;
        RAVSICK(1, hb, conductance, {c.heads, c.z, c.dz, c.kf, c.indst, c.index, c.soil, c.store}, c.area,
                86400.0f, code, infiltration, seepage, receiver, status);
        ASSERT_EQ(status, 0);
    };
    // The river above the top of a saturated volume: connected.
    Column full(3, 11, 1e-5f, 0.5f);
    ravsick(full, 1.0f, 0.01f);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(hb, 1.0f);
    EXPECT_EQ(infiltration, 0.0f);
    // The river at or below the top of a saturated volume: its level becomes the top.
    ravsick(full, -0.5f, 0.01f);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(hb, 0.0f);
    EXPECT_EQ(receiver, 1);
    // The river above an unsaturated zone (the water table in volume 1): the
    // infiltration (W - top) C / A enters the column; its store change
    // counts in the water balance.
    Column dry(3, 8, 1e-4f, -0.9f);
    for (int32_t j = 1; j <= 5; ++j) dry.at(1, j) = 10.0f;
    const double before = dry.total();
    WATER_BALANCE.seepage = 0.0;
    ravsick(dry, 0.5f, 1e-5f);
    EXPECT_EQ(code, 2);
    const double rate = 0.5 * 1e-5 / 100.0;  // m/s
    EXPECT_NEAR(infiltration, rate * 100.0, 1e-6 * rate * 100.0);
    EXPECT_GT(seepage, 0.0f);
    EXPECT_EQ(receiver, 1);
    EXPECT_NEAR(WATER_BALANCE.seepage, (dry.total() - before) * 100.0 / 1000.0, 1e-6);
    EXPECT_NEAR((infiltration - seepage) * 86400.0, WATER_BALANCE.seepage, 1e-5);
    // The river at or below the top of an unsaturated volume: the column drains.
    ravsick(dry, -0.5f, 1e-5f);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(hb, -0.5f);
    EXPECT_EQ(infiltration, 0.0f);
    EXPECT_GT(seepage, 0.0f);
    WATER_BALANCE.seepage = 0.0;
}

#define EXPECT_ENDS_WITH(call, text)                            \
    EXPECT_EXIT(                                                \
        {                                                       \
            std::istringstream in("");                          \
            std::ostream err(std::cerr.rdbuf());                \
            CONSOLE::redirect(&in, &err);                       \
            call;                                               \
        },                                                      \
        ::testing::ExitedWithCode(1), text)

// One day of seepage through a column of the soil class.
void seepClass(int32_t soilClass) {
    Column c(2, soilClass, 1e-5f, -9.0f);
    double a = 0, o = 0, s = 0;
    int32_t r = 0;
    c.seep(1.0, 86400.0f, a, o, s, r);
}

TEST(SeepageDeathTest, ClassesWithoutDataEndTheProgram) {
    EXPECT_ENDS_WITH(GIBFK(81), "Error in GETFK: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GIBLK(25), "Error in GETLK: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GIBRW(100), "Error in GETRW: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GIBPHI(0), "Error in GETPHI: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GIBKF(85), "Error in GETKF: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GIBKFR(30, 10.0f), "Error in GETKFR: Parameter inkorrekt");
    // A column of class 81 stops at its first field capacity, one of class
    // 25 at its first air capacity.
    EXPECT_ENDS_WITH(seepClass(81), "Error in GETFK: Parameter inkorrekt");
    EXPECT_ENDS_WITH(seepClass(25), "Error in GETLK: Parameter inkorrekt");
}

}  // namespace
