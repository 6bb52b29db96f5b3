// The day model of the soil-water-balance recharge method. Every day of a
// table of days (dry, wet, summer, capillary rise, leafless, two storeys,
// and a root depth change in each case that picks each redistribution
// routine) closes its water balance to 1e-9 relative:
//   P = interception loss + ETa + recharge + change of the zone storages,
// where the interception loss is P - PN, the recharge the drainage to the
// groundwater minus the capillary rise, and the storages those the day's
// zones start from and hold after its fluxes (zone 3 from the storage its
// sublayer chain starts from). The interception storages close their own
// balance, and every zone its balance of input, rise and drainage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/console.h"
#include "engine/recharge/vermgwr.h"
#include "engine/recharge/vermo_formulas.h"
#include "engine/recharge/vermo_work.h"
#include "engine/recharge/vget.h"
#include "foundation/register/vermdata.h"

namespace {

class DayModel : public ::testing::Test {
  protected:
    void SetUp() override { resetVermo(); }
    void TearDown() override { resetVermo(); }

    // A new element whose first day is still to come.
    static void element(const std::string& upper, const std::string& lower, int32_t landUse, double annual) {
        VermoWork& w = VERMO_WORK;
        w.upperCode = upper;
        w.lowerCode = lower;
        w.landUse = landUse;
        w.annualRecharge = annual;
        w.record = VermoRecord{};
        w.record.depth = -1.0f;
    }

    // The change of the storages of the zones computed on the day.
    static double storageChange() {
        const VermoWork& w = VERMO_WORK;
        double change = 0.0;
        for (int32_t k = 1; k <= w.zonesComputed; ++k) change += w.x[k - 1] - w.w0[k - 1];
        if (w.chain) change += w.x[2] - w.chainStart;
        return change;
    }

    // Checks every balance of the day just computed.
    static void expectBalances(const std::string& what) {
        SCOPED_TRACE(what);
        const VermoWork& w = VERMO_WORK;
        const double loss = w.p - w.pn;
        const double change = storageChange();
        const double scale = std::fabs(w.p) + std::fabs(loss) + std::fabs(w.eta) + std::fabs(w.toGroundwater) +
                             std::fabs(w.rise[0]) + std::fabs(w.rise[1]) + std::fabs(change) + 1e-6;
        EXPECT_NEAR(w.p, loss + w.eta + w.recharge + change, 1e-9 * scale);
        EXPECT_EQ(w.recharge, w.toGroundwater - w.rise[0] - w.rise[1]);
        // Interception: what fell and what the leaves held is evaporated,
        // held or falls through, with leaves or without.
        {
            const double in = w.p + w.siStart + w.si2Start;
            const double out = w.ei + w.si + w.si2 + w.pn;
            EXPECT_NEAR(in, out, 1e-9 * (in + 1e-6));
        }
        EXPECT_GE(w.pn, 0.0);
        EXPECT_LE(w.ei, w.etp + 1e-12);
        // Zone by zone: storage = start + input + rise - drainage.
        for (int32_t k = 1; k <= w.zonesComputed; ++k) {
            const size_t z = static_cast<size_t>(k - 1);
            const double rise = k < 3 ? w.rise[z] : 0.0;
            const double expected = w.w0[z] + w.netInput[z] * w.dd + w.kept[z] + rise - w.drainage[z] * w.dd;
            EXPECT_NEAR(w.x[z], expected, 1e-9 * (std::fabs(w.x[z]) + std::fabs(expected) + 1e-6)) << k;
            EXPECT_GE(w.x[z], 0.0) << k;
        }
        if (w.chain) {
            double in = w.drainage[1];
            EXPECT_NEAR(w.x[2] - w.chainStart, in - w.toGroundwater, 1e-9 * (w.x[2] + 1.0));
        }
    }
};

// One row of the table of days: an element, its forcing and groundwater
// depth, the days it runs (the first is its first day), and the case and
// the change of the root depth of its last day.
struct Days {
    const char* what;
    const char* upper;
    int32_t landUse;
    double annual;
    std::vector<std::string> dates;
    double P, ETp, depth;
    int32_t caseNumber;  // of the last day
    int32_t roots;       // of the last day: -1 shrinking, 0 unchanged, 1 growing
};

TEST_F(DayModel, EveryDayClosesItsWaterBalance) {
    const std::vector<std::string> april = {"08.04.2021", "09.04.2021", "10.04.2021"};      // roots grow
    const std::vector<std::string> september = {"05.09.2021", "06.09.2021", "07.09.2021"};  // roots shrink
    const std::vector<std::string> january = {"18.01.2021", "19.01.2021", "20.01.2021"};    // roots unchanged
    const std::vector<std::string> july = {"17.07.2021", "18.07.2021", "19.07.2021"};       // roots unchanged
    const std::vector<std::string> october = {"25.10.2021", "26.10.2021", "27.10.2021"};
    const Days table[] = {
        {"dry summer day", "mS  ", 2, 150.0, july, 0.0, 4.0, 3.0, 3, 0},
        {"wet spring day", "mS  ", 2, 150.0, april, 45.0, 0.5, 3.0, 3, 1},
        {"frost-free summer day", "Sl2 ", 2, 150.0, july, 5.0, 5.0, 3.0, 3, 0},
        {"leafless autumn day", "Sl2 ", 3, 0.0, october, 8.0, 0.4, 3.0, 3, -1},
        {"two storeys", "Su  ", 1, 120.0, july, 12.0, 3.0, 3.0, 3, 0},
        {"two storeys, upper only", "Su  ", 0, 120.0, july, 12.0, 3.0, 3.0, 3, 0},
        {"case 1, roots unchanged (UI1)", "Sl2 ", 2, 150.0, july, 3.0, 2.0, 0.5, 1, 0},
        {"case 1, roots shrink (UI2)", "Sl2 ", 2, 150.0, september, 3.0, 2.0, 0.42, 1, -1},
        {"case 1, roots grow (UI1)", "Sl2 ", 2, 150.0, april, 3.0, 2.0, 0.2, 1, 1},
        {"case 2, roots unchanged (UII1)", "Sl2 ", 2, 150.0, january, 3.0, 0.5, 0.8, 2, 0},
        {"case 2, roots shrink (UII2)", "Sl2 ", 2, 150.0, september, 3.0, 2.0, 0.8, 2, -1},
        {"case 2, roots grow (UII3)", "Sl2 ", 2, 150.0, april, 3.0, 2.0, 0.8, 2, 1},
        {"case 3, roots unchanged (UIII1)", "Sl2 ", 2, 150.0, january, 3.0, 0.5, 3.0, 3, 0},
        {"case 3, roots shrink (UIII2)", "Sl2 ", 2, 150.0, september, 3.0, 2.0, 3.0, 3, -1},
        {"case 3, roots grow (UIII3)", "Sl2 ", 2, 150.0, april, 3.0, 2.0, 3.0, 3, 1},
        {"peat, raised bog", "Hhz1", 4, 80.0, july, 6.0, 3.0, 1.5, 3, -1},
        {"clay", "Tu3 ", 5, 80.0, april, 20.0, 1.0, 2.0, 3, 1},
    };
    for (const Days& d : table) {
        SCOPED_TRACE(d.what);
        element(d.upper, d.upper, d.landUse, d.annual);
        for (const std::string& date : d.dates) {
            VERMO23(date, d.P, d.ETp, d.depth);
            expectBalances(date);
        }
        const VermoWork& w = VERMO_WORK;
        EXPECT_EQ(w.caseNumber, d.caseNumber);
        const int32_t roots = w.zt1 == w.d[0] ? 0 : (w.zt1 < w.d[0] ? -1 : 1);
        if (d.caseNumber == 1) {
            // Case 1 tells shrinking roots (above the groundwater surface)
            // from the others.
            EXPECT_EQ(w.zt1 < w.d[0], d.roots < 0);
        } else {
            EXPECT_EQ(roots, d.roots);
        }
        EXPECT_TRUE(std::isfinite(w.recharge));
    }
}

TEST_F(DayModel, AWetDayDrainsAndADryDayEvaporates) {
    element("mS  ", "mS  ", 2, 150.0);
    VERMO23("09.04.2021", 45.0, 0.5, 3.0);
    VERMO23("10.04.2021", 45.0, 0.5, 3.0);
    const double wet = VERMO_WORK.recharge;
    EXPECT_GT(wet, 0.0);
    EXPECT_GT(VERMO_WORK.drainage[0], 0.0);
    element("mS  ", "mS  ", 2, 150.0);
    VERMO23("18.07.2021", 0.0, 4.0, 3.0);
    VERMO23("19.07.2021", 0.0, 4.0, 3.0);
    EXPECT_EQ(VERMO_WORK.pn, 0.0);
    EXPECT_GT(VERMO_WORK.eta, 0.0);
    EXPECT_LT(VERMO_WORK.recharge, wet);
}

// A zone holds what its pores hold: the total porosity of its soil (42.1 %
// for Sl2), at least its field capacity (24 %). A storm of
// 200 mm on the 5 cm root zone of grassland in January (its pores hold
// 10 x 42.1 x 0.05 = 21.05 mm) fills the root zone and lets the rest
// percolate to the zone below, which holds it (1.05 m of the same soil:
// 442.05 mm), and the day closes its balance.
TEST_F(DayModel, AStormBeyondThePoresPercolates) {
    const int32_t sl2 = soilClassOf("Sl2 ");
    ASSERT_GT(sl2, 0);
    ASSERT_FLOAT_EQ(GETPHI(sl2), 42.1f);
    ASSERT_GT(GETPHI(sl2), GETFK(sl2));
    element("Sl2 ", "Sl2 ", 2, 150.0);
    VERMO23("14.01.2021", 0.0, 0.0, 3.0);
    VERMO23("15.01.2021", 200.0, 0.0, 3.0);
    expectBalances("the storm");
    const VermoWork& w = VERMO_WORK;
    ASSERT_EQ(w.caseNumber, 3);
    ASSERT_NEAR(w.d[0], 0.05, 1e-8);
    const double pores = 10.0 * static_cast<double>(GETPHI(sl2)) * w.d[0];
    EXPECT_NEAR(w.x[0], pores, 1e-9);
    // What fell through and did not stay percolated to zone 2.
    EXPECT_NEAR(w.drainage[0], w.w0[0] + w.pn - w.eta - pores, 1e-9);
    EXPECT_GT(w.drainage[0], 150.0);
    EXPECT_LE(w.x[1], 10.0 * static_cast<double>(GETPHI(sl2)) * w.d[1] + 1e-9);
    EXPECT_NEAR(w.x[1], w.w0[1] + w.drainage[0] - w.drainage[1], 1e-9);
    // A storm on a column whose zones are all full passes to the groundwater.
    element("Sl2 ", "Sl2 ", 2, 150.0);
    VERMO23("14.01.2021", 0.0, 0.0, 0.5);
    double before = 0.0;
    for (const char* date : {"15.01.2021", "16.01.2021", "17.01.2021"}) {
        before = static_cast<double>(VERMO_WORK.record.storage[0]) + VERMO_WORK.record.storage[1];
        VERMO23(date, 500.0, 0.0, 0.5);
        expectBalances(date);
    }
    EXPECT_NEAR(w.x[0] + w.x[1], 10.0 * static_cast<double>(GETPHI(sl2)) * 0.5, 1e-4);
    EXPECT_NEAR(w.recharge, w.pn - w.eta - (w.x[0] + w.x[1] - before), 1e-6);
}

TEST_F(DayModel, CapillaryRiseCanMakeTheRechargeNegative) {
    // A loam with the groundwater 0.45 m below short roots in a dry spell.
    element("Lu  ", "Lu  ", 4, 50.0);
    bool negative = false;
    for (int32_t d = 1; d <= 20; ++d) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d.03.2021", d);
        VERMO23(date, 0.0, 3.0, 0.5);
        expectBalances(date);
        EXPECT_GT(VERMO_WORK.kr, 0.0);
        if (VERMO_WORK.recharge < 0.0) negative = true;
    }
    EXPECT_TRUE(negative);
    EXPECT_GT(VERMO_WORK.rise[0] + VERMO_WORK.rise[1], 0.0);
}

TEST_F(DayModel, ShallowGroundwaterRunsInCaseOneEveryDay) {
    element("Sl2 ", "Sl2 ", 2, 150.0);
    for (const char* date : {"17.07.2021", "18.07.2021", "19.07.2021", "20.07.2021"}) {
        VERMO23(date, 2.0, 3.0, 0.3);
        EXPECT_EQ(VERMO_WORK.caseNumber, 1);
        EXPECT_EQ(VERMO_WORK.recharge, VERMO_WORK.drainage[0] - VERMO_WORK.rise[0]);
        EXPECT_EQ(VERMO_WORK.rise[1], 0.0);
    }
}

TEST_F(DayModel, WithoutLeavesNothingIsIntercepted) {
    // Land use 3 has no leaves from day 266 on: the day's rain falls through,
    // and so does what the column's leaves still held (1.5 mm here); what
    // the working block holds from another element does not matter.
    element("Sl2 ", "Sl2 ", 3, 150.0);
    VERMO23("26.10.2021", 5.0, 1.0, 3.0);
    VERMO_WORK.record.leaves = {1.5f, 0.0f};
    VERMO_WORK.si = 0.25;
    VERMO23("27.10.2021", 5.0, 1.0, 3.0);
    EXPECT_EQ(VERMO_WORK.lai, 0.0);
    EXPECT_EQ(VERMO_WORK.pn, 6.5);
    EXPECT_EQ(VERMO_WORK.etr, 1.0);
    EXPECT_EQ(VERMO_WORK.ei, 0.0);
    EXPECT_EQ(VERMO_WORK.si, 0.0);
    EXPECT_EQ(VERMO_WORK.record.leaves[0], 0.0f);
    // A lower storey that a land use of one storey does not have lets its
    // water fall too (a class whose land use changed from 1 to 2).
    element("Sl2 ", "Sl2 ", 2, 150.0);
    VERMO23("18.07.2021", 0.0, 0.0, 3.0);
    VERMO_WORK.record.leaves = {0.0f, 0.75f};
    VERMO23("19.07.2021", 0.0, 0.0, 3.0);
    EXPECT_EQ(VERMO_WORK.pn, 0.75);
    EXPECT_EQ(VERMO_WORK.record.leaves[1], 0.0f);
}

TEST_F(DayModel, TheFirstDayFillsTheRecord) {
    element("Sl2 ", "mS  ", 2, 150.0);
    VERMO23("19.07.2021", 2.0, 3.0, 3.0);
    const VermoRecord& r = VERMO_WORK.record;
    EXPECT_EQ(r.sublayers, 1);
    EXPECT_FLOAT_EQ(r.depth, 3.0f);
    EXPECT_FLOAT_EQ(r.rootZone, 1.1f);
    EXPECT_EQ(r.recharge, static_cast<float>(VERMO_WORK.recharge));
    EXPECT_EQ(r.storage[2], static_cast<float>(VERMO_WORK.w[2]));
    EXPECT_EQ(r.sublayer[0], static_cast<float>(VERMO_WORK.sEnd[0]));
    EXPECT_EQ(r.leaves[0], static_cast<float>(VERMO_WORK.si));
    EXPECT_EQ(r.throughfall, static_cast<float>(VERMO_WORK.pn));
    EXPECT_EQ(r.evapotranspiration, static_cast<float>(VERMO_WORK.eta));
    EXPECT_EQ(VERMO_WORK.upperIndex, 17);
    EXPECT_EQ(VERMO_WORK.lowerIndex, 5);
    // A depth of 0 or less counts as 0.1 m.
    element("Sl2 ", "Sl2 ", 2, 150.0);
    VERMO23("19.07.2021", 2.0, 3.0, -1.0);
    EXPECT_FLOAT_EQ(VERMO_WORK.record.depth, 0.1f);
}

TEST_F(DayModel, ZoneThreeIsBroughtToTheAnnualRechargeOnTheFirstDay) {
    // The steady state of the sublayer chain under a constant inflow of the
    // annual recharge: its outflow equals the inflow.
    element("mS  ", "mS  ", 2, 200.0);
    VERMO23("19.01.2021", 0.0, 0.0, 3.0);
    VermoWork& w = VERMO_WORK;
    ASSERT_EQ(w.caseNumber, 3);
    TIEVSQ();
    EXPECT_NEAR(w.toGroundwater, 200.0 / 365.0, 0.001);
    EXPECT_GT(w.s[0], 0.0);
    // Below 1 mm/a no steady state is sought: the sublayer starts at field
    // capacity and a dry day leaves it there.
    element("mS  ", "mS  ", 2, 0.5);
    VERMO23("19.01.2021", 0.0, 0.0, 3.0);
    EXPECT_EQ(VERMO_WORK.sEnd[0], 0.0);
    EXPECT_EQ(VERMO_WORK.toGroundwater, 0.0);
}

TEST_F(DayModel, TheDayOfTheYearFollowsTheDate) {
    element("Sl2 ", "Sl2 ", 2, 150.0);
    VERMO23("01.01.2021", 0.0, 0.0, 3.0);
    EXPECT_EQ(VERMO_WORK.dayOfYear, 1);
    VERMO23("31.12.2020", 0.0, 0.0, 3.0);
    EXPECT_EQ(VERMO_WORK.dayOfYear, 366);
    VERMO23("01.03.2021", 0.0, 0.0, 3.0);
    EXPECT_EQ(VERMO_WORK.dayOfYear, 60);
    // Tomorrow's root depth of the last day of the year is that of day 1.
    VERMO23("31.12.2021", 0.0, 0.0, 3.0);
    EXPECT_EQ(VERMO_WORK.zt1, GETL1(1, 0, 2, kCurveInterpolated));
}

TEST_F(DayModel, SmallDrainageStaysInTheZoneBelow) {
    // A zone 2 that receives less than 0.01 mm/d drains as without input
    // and keeps what it received.
    element("Sl2 ", "Sl2 ", 2, 150.0);
    VERMO23("18.01.2021", 0.0, 0.5, 0.8);
    VERMO23("19.01.2021", 0.0, 0.5, 0.8);
    VermoWork& w = VERMO_WORK;
    w.fk1 = 24.0;
    w.d = {0.05, 0.75, 0.0};
    w.w0 = {10.0 * 24.0 * 0.05 + 0.005, 10.0 * 24.0 * 0.75, 0.0};
    w.c = {10000.0 * 0.064, 10000.0 * 0.064, 0.0};
    w.pn = 0.0;
    w.eta = 0.0;
    w.kr = 0.0;
    WEFBER(1);
    ASSERT_GT(w.drainage[0], 0.0);
    ASSERT_LT(w.drainage[0], 0.01);
    WEFBER(2);
    EXPECT_EQ(w.netInput[1], 0.0);
    EXPECT_EQ(w.kept[1], w.drainage[0]);
    EXPECT_NEAR(w.x[0] + w.x[1], w.w0[0] + w.w0[1], 1e-12);
}

TEST(DayModelDeathTest, AnUnknownSoilCodeEndsTheProgram) {
    EXPECT_EXIT(
        {
            std::istringstream in("");
            std::ostream err(std::cerr.rdbuf());
            CONSOLE::redirect(&in, &err);
            resetVermo();
            VERMO_WORK.upperCode = "Xy  ";
            VERMO_WORK.lowerCode = "Xy  ";
            VERMO_WORK.landUse = 2;
            VERMO_WORK.record.depth = -1.0f;
            VERMO23("01.07.2021", 1.0, 1.0, 2.0);
        },
        ::testing::ExitedWithCode(1), "Bodenart Xy   unbekannt");
    EXPECT_EXIT(
        {
            std::istringstream in("");
            std::ostream err(std::cerr.rdbuf());
            CONSOLE::redirect(&in, &err);
            resetVermo();
            VERMO_WORK.upperCode = "Ss  ";
            VERMO_WORK.lowerCode = "zz  ";
            VERMO_WORK.landUse = 2;
            VERMO_WORK.record.depth = -1.0f;
            VERMO23("01.07.2021", 1.0, 1.0, 2.0);
        },
        ::testing::ExitedWithCode(1), "Bodenart zz   unbekannt");
}

}  // namespace
