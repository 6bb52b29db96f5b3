// The soil-water-balance recharge method over a whole year of daily flow
// steps, as the flow step drives it (VERMGWR once a day on the element's
// record). For every soil column of a table (sand with a deep water table,
// loam under two storeys, a shallow water table with capillary rise, and
// the land uses 0 and 4 to 99 on a loamy sand) the
// water balance of the year closes:
//   P - interception loss - ETa - recharge - change of the storages = 0
// to 1e-6 of P, where the storages are the zones of the record (zone 3 with
// the water above field capacity of its sublayers) and the two interception
// storages, and the recharge is the drainage to the groundwater minus the
// capillary rise. Drainage below 0.01 mm/d out of a zone drives no drainage
// of the zone below, but it stays in that zone: without it the year would
// lose it (the sand columns drain that little on some days). A day after
// which the water table lies less than 0.01 m below the roots (the shallow
// column in spring and autumn) hands all the water above it to zone 1, the
// only zone the next day computes; the share the redistribution gave zone 2
// would drop out of the balance (2.5 mm of that year).
//
// A dry soil by hand: bare sand (land use 3 from 31 October on: no leaves,
// roots 0.05 m), no rain, 0.5 mm/d potential evaporation, the water table
// 5 m down, no annual recharge. Zone 1 (0.05 m) starts at field capacity
// s = 10 FK 0.05 mm and loses ETa = w ETp / s a day, so it holds
// s (1 - ETp / s)^k after k computed days (the first day computes six: five
// passes of the start and the day itself); zones 2 and 3 stay at field
// capacity and nothing drains.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "engine/recharge/vermgwr.h"
#include "engine/recharge/vermo_work.h"
#include "foundation/register/vermdata.h"
#include "engine/recharge/vget.h"

namespace {

constexpr double kDay = 86400.0;

class RechargeYear : public ::testing::Test {
  protected:
    void SetUp() override { resetVermo(); }
    void TearDown() override {
        MODEL_REFERENCE_DATE = 0.0;
        resetVermo();
    }
    static void startOn(std::string date) { GEODAD(date, MODEL_REFERENCE_DATE, 1); }
    static double storages(const VermoRecord& r) {
        return static_cast<double>(r.storage[0]) + r.storage[1] + r.storage[2] + r.leaves[0] + r.leaves[1];
    }
    // Day d of the bare sand (land use 3 from 31 October: no leaves), the
    // water table 5 m down, no annual recharge: its recharge in m/s.
    static float bareSand(int32_t d, double p, double etp, std::vector<int32_t>& state, int32_t& mode, float& pn,
                          float& eta) {
        return VERMGWR({.time = d * kDay,
                        .length = static_cast<float>(kDay),
                        .precipitation = static_cast<float>(p),
                        .potentialEvapotranspiration = static_cast<float>(etp),
                        .annualRecharge = 0.0f,
                        .upper = "mS",
                        .lower = "mS",
                        .landUse = 3,
                        .depth = 5.0f},
                       1, state, 1, pn, eta, mode);
    }
};

struct Column {
    const char* name;
    const char* upper;
    const char* lower;
    int32_t landUse;
    float annual;  // mm/a
    float depth;   // m
};

TEST_F(RechargeYear, TheBalanceOfEverySoilColumnClosesOverTheYear) {
    const std::vector<Column> columns = {
        {"sand, deep water table", "mS", "mS", 2, 150.0f, 5.0f},
        {"loam under two storeys", "Sl2", "mS", 1, 100.0f, 1.6f},
        {"shallow water table", "Sl2", "Sl2", 2, 50.0f, 0.6f},
        {"sand, field", "mS", "Ss", 3, 200.0f, 3.0f},
        // The other land uses on a loamy sand over sand.
        {"land use 0", "Sl2", "mS", 0, 100.0f, 3.0f},
        {"land use 4", "Sl2", "mS", 4, 100.0f, 3.0f},
        {"land use 5", "Sl2", "mS", 5, 100.0f, 3.0f},
        {"land use 6", "Sl2", "mS", 6, 100.0f, 3.0f},
        {"land use 98", "Sl2", "mS", 98, 100.0f, 3.0f},
        {"land use 99", "Sl2", "mS", 99, 100.0f, 3.0f},
    };
    double mostKept = 0.0, itsRain = 1.0;
    for (const Column& c : columns) {
        SCOPED_TRACE(c.name);
        resetVermo();
        startOn("01.01.2020");
        std::vector<int32_t> state(kVermoWords, 0);
        int32_t mode = 1;
        double P = 0.0, EI = 0.0, ETa = 0.0, R = 0.0, kept = 0.0, before = 0.0;
        for (int32_t d = 0; d < 366; ++d) {
            // Rain of 6 mm every third day and 14 mm every eleventh, the
            // potential evaporation 0.3 to 3.3 mm/d over the year.
            const double p = (d % 3 == 0 ? 6.0 : 0.0) + (d % 11 == 5 ? 14.0 : 0.0);
            const double s = std::sin(std::numbers::pi * d / 366.0);
            const double etp = 0.3 + 3.0 * s * s;
            float pn = 0.0f, eta = 0.0f;
            const float r = VERMGWR({.time = d * kDay,
                                     .length = static_cast<float>(kDay),
                                     .precipitation = static_cast<float>(p),
                                     .potentialEvapotranspiration = static_cast<float>(etp),
                                     .annualRecharge = c.annual,
                                     .upper = c.upper,
                                     .lower = c.lower,
                                     .landUse = c.landUse,
                                     .depth = c.depth},
                                    1, state, 1, pn, eta, mode);
            const VermoRecord now = loadVermoRecord(state);
            if (d == 0) {
                before = storages(now);  // the first day starts the record
                continue;
            }
            P += static_cast<float>(p);
            EI += VERMO_WORK.ei;
            ETa += eta;
            R += static_cast<double>(r) * 86400000.0;
            kept += VERMO_WORK.kept[1] + VERMO_WORK.kept[2];
        }
        const double change = storages(loadVermoRecord(state)) - before;
        const double rest = P - EI - ETa - R - change;
        std::printf("%-24s P %.1f  EI %.2f  ETa %.2f  recharge %.3f  storage %+.3f  rest %.2e  below 0.01 %.2e mm\n",
                    c.name, P, EI, ETa, R, change, rest, kept);
        EXPECT_GT(P, 900.0);
        EXPECT_GT(ETa, 0.0);
        EXPECT_NEAR(rest, 0.0, 1e-6 * P);
        if (kept / P > mostKept / itsRain) {
            mostKept = kept;
            itsRain = P;
        }
    }
    // The drainage that stayed in the zone below because it was below the
    // threshold: more than the balance allows to lose.
    EXPECT_GT(mostKept, 1e-6 * itsRain);
}

TEST_F(RechargeYear, ADrySoilDriesAsComputedByHand) {
    startOn("31.10.2021");
    std::vector<int32_t> state(kVermoWords, 0);
    int32_t mode = 1;
    constexpr double etp = 0.5;
    // The sand's field capacity, and no capillary rise from 5 m.
    const int32_t sand = soilClassOf("mS  ");
    ASSERT_GT(sand, 0);
    const double fk = GETFK(sand);
    const double s = 10.0 * fk * 0.05;
    const double zr = GETL1(1, 0, 3, kCurveMaximum) + 0.1, zb = std::min(5.0, zr + 1.0);
    ASSERT_LT(GETKR(0, GETNFK(sand), static_cast<float>(5.0 - 0.05), 1), 0.001f);
    for (int32_t d = 0; d < 60; ++d) {
        SCOPED_TRACE(d);
        float pn = 0.0f, eta = 0.0f;
        const float r = bareSand(d, 0.0, etp, state, mode, pn, eta);
        const VermoRecord now = loadVermoRecord(state);
        const double w1 = s * std::pow(1.0 - etp / s, d + 6);
        EXPECT_EQ(r, 0.0f);
        EXPECT_EQ(pn, 0.0f);
        EXPECT_NEAR(now.storage[0], w1, 1e-5 * s);
        EXPECT_NEAR(eta, w1 / (1.0 - etp / s) * etp / s, 1e-5 * etp);
        EXPECT_NEAR(now.storage[1], 10.0 * fk * (zr - 0.05), 1e-4);
        EXPECT_NEAR(now.storage[2], 10.0 * fk * (zb - zr), 1e-4);
    }
}

// The same bare sand with a storm of 600 mm on its third day: the soil
// evaporates from the water the root zone held before the storm (the day
// before left s (1 - ETp / s)^7), the zones end the day at their pores
// (10 PHI per m of each zone) and the rest of the storm is the day's
// recharge; the day after evaporates its whole ETp from the full zone.
TEST_F(RechargeYear, AStormDayEvaporatesFromTheWaterBeforeIt) {
    startOn("31.10.2021");
    std::vector<int32_t> state(kVermoWords, 0);
    int32_t mode = 1;
    constexpr double etp = 0.5, storm = 600.0;
    const int32_t sand = soilClassOf("mS  ");
    ASSERT_GT(sand, 0);
    const double s = 10.0 * GETFK(sand) * 0.05, phi = GETPHI(sand);
    const double zr = GETL1(1, 0, 3, kCurveMaximum) + 0.1, zb = std::min(5.0, zr + 1.0);
    const double before = s * std::pow(1.0 - etp / s, 7);
    double held = 0.0;
    for (int32_t d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        float pn = 0.0f, eta = 0.0f;
        const float r = bareSand(d, d == 2 ? storm : 0.0, etp, state, mode, pn, eta);
        const VermoRecord now = loadVermoRecord(state);
        if (d == 1) {
            EXPECT_NEAR(now.storage[0], before, 1e-5 * s);
            held = static_cast<double>(now.storage[0]) + now.storage[1] + now.storage[2];
        }
        if (d == 2) {
            EXPECT_FLOAT_EQ(pn, static_cast<float>(storm));
            EXPECT_NEAR(eta, before * etp / s, 1e-5);  // 0.25658 mm
            EXPECT_NEAR(now.storage[0], 10.0 * phi * 0.05, 1e-4);
            EXPECT_NEAR(now.storage[1], 10.0 * phi * (zr - 0.05), 1e-3);
            EXPECT_NEAR(now.storage[2], 10.0 * phi * (zb - zr), 1e-3);
            const double end = static_cast<double>(now.storage[0]) + now.storage[1] + now.storage[2];
            EXPECT_NEAR(static_cast<double>(r) * 86400000.0, held + storm - eta - end, 1e-3);
        }
        if (d == 3) {
            EXPECT_NEAR(eta, etp, 1e-6);
        }
    }
}

}  // namespace
