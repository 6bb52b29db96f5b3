// The formula routines and the redistribution of the zone storages to the
// next day's zones. With the groundwater surface where it was, every
// redistribution routine conserves the water of the zones that exist on the
// next day, whatever the roots do; a groundwater surface that moves adds the
// field-capacity water of the ground it opens and drops the water below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/recharge/vermgwr.h"
#include "engine/recharge/vermo_formulas.h"
#include "engine/recharge/vermo_work.h"

namespace {

using namespace VERMFORM;

class Redistribution : public ::testing::Test {
  protected:
    void SetUp() override { resetVermo(); }
    void TearDown() override { resetVermo(); }

    // The working block of a day of the case with the day's root depth zt
    // (the thickness of zone 1 in cases 2 and 3), tomorrow's zt1, the
    // groundwater depths g0 and g1 and the storages after the day's fluxes.
    static void day(int32_t caseNumber, double zt, double zt1, double g0, double g1,
                    std::array<double, 3> x) {
        VermoWork& w = VERMO_WORK;
        w.fk1 = 24.0;
        w.fk2 = 11.0;
        w.zr = 1.1;
        w.zt = zt;
        w.zt1 = zt1;
        w.g0 = g0;
        w.g1 = g1;
        w.zb = std::min(g0, w.zr + 1.0);
        w.zbNext = std::min(g1, w.zr + 1.0);
        w.caseNumber = caseNumber;
        if (caseNumber == 1) {
            w.d = {g0, 0.0, 0.0};
            x[1] = x[2] = 0.0;
        } else if (caseNumber == 2) {
            w.d = {zt, g0 - zt, 0.0};
            x[2] = 0.0;
        } else {
            w.d = {zt, w.zr - zt, w.zb - w.zr};
        }
        w.x = x;
        w.w = x;
    }
    // The water of the zones that exist on the next day (its case follows
    // from g1 and zt1).
    static double nextDayWater() {
        const VermoWork& w = VERMO_WORK;
        if (w.g1 < w.zt1 + 0.01) return w.w[0];
        if (w.g1 < w.zr + 0.01) return w.w[0] + w.w[1];
        return w.w[0] + w.w[1] + w.w[2];
    }
    static double water(const std::array<double, 3>& x, int32_t caseNumber) {
        return x[0] + (caseNumber >= 2 ? x[1] : 0.0) + (caseNumber == 3 ? x[2] : 0.0);
    }
};

struct Shift {
    const char* routine;
    void (*redistribute)();
    int32_t caseNumber;
    double zt, zt1, g;
};

TEST_F(Redistribution, AnUnchangedGroundwaterSurfaceConservesTheWater) {
    const std::array<double, 3> x = {41.0, 137.5, 133.0};
    const Shift shifts[] = {
        {"UI1, roots unchanged", &UI1, 1, 1.0, 1.0, 0.5},
        {"UI1, roots grow", &UI1, 1, 0.3, 0.35, 0.3},
        {"UI2, roots shrink", &UI2, 1, 0.43, 0.41, 0.43},
        {"UII1, roots unchanged", &UII1, 2, 0.05, 0.05, 0.8},
        {"UII2, roots shrink", &UII2, 2, 0.43, 0.41, 0.8},
        {"UII3, roots grow", &UII3, 2, 0.28, 0.3, 0.8},
        {"UII3, roots grow past the groundwater", &UII3, 2, 0.28, 0.6, 0.5},
        {"UIII1, roots unchanged", &UIII1, 3, 0.05, 0.05, 3.0},
        {"UIII2, roots shrink", &UIII2, 3, 0.43, 0.41, 3.0},
        {"UIII3, roots grow", &UIII3, 3, 0.28, 0.3, 3.0},
    };
    for (const Shift& s : shifts) {
        SCOPED_TRACE(s.routine);
        day(s.caseNumber, s.zt, s.zt1, s.g, s.g, x);
        const double before = water(VERMO_WORK.x, s.caseNumber);
        s.redistribute();
        EXPECT_NEAR(nextDayWater(), before, 1e-12 * before);
        for (double v : VERMO_WORK.w) EXPECT_GE(v, 0.0);
    }
    // Growing roots take their share of zone 2 into zone 1.
    day(2, 0.28, 0.3, 0.8, 0.8, x);
    UII3();
    EXPECT_NEAR(VERMO_WORK.w[0], x[0] + 0.02 / 0.52 * x[1], 1e-12);
    // Roots that grow past the groundwater surface absorb zone 2.
    day(2, 0.28, 0.6, 0.5, 0.5, x);
    UII3();
    EXPECT_EQ(VERMO_WORK.w[0], x[0] + x[1]);
    // Shrinking roots hand their share of zone 1 to zone 2.
    day(3, 0.43, 0.41, 3.0, 3.0, x);
    UIII2();
    EXPECT_NEAR(VERMO_WORK.w[1], x[1] + 0.02 / 0.43 * x[0], 1e-12);
}

TEST_F(Redistribution, AMovingGroundwaterSurface) {
    const std::array<double, 3> x = {41.0, 137.5, 133.0};
    // Case 3, the surface falls 0.2 m below a zone 3 that ends 1 m below
    // the root zone: zone 3 takes the field-capacity water of 0.2 m.
    day(3, 0.05, 0.05, 3.0, 3.2, x);
    UIII1();
    EXPECT_NEAR(VERMO_WORK.w[2], x[2] + fc2(0.2), 1e-12);
    // Case 3, the surface rises into zone 3: its share above the new surface.
    day(3, 0.05, 0.05, 2.0, 1.5, x);
    UIII1();
    EXPECT_NEAR(VERMO_WORK.w[2], (1.5 - 1.1) / (2.0 - 1.1) * x[2], 1e-12);
    // Case 2, the surface rises into zone 1: the share g1/zt1 of zone 1.
    day(2, 0.43, 0.43, 0.8, 0.3, x);
    UII1();
    EXPECT_NEAR(VERMO_WORK.w[0], 0.3 / 0.43 * x[0], 1e-12);
    EXPECT_NEAR(nextDayWater(), 0.3 / 0.43 * x[0], 1e-12);
    // Case 2, the surface rises within zone 2.
    day(2, 0.43, 0.43, 0.8, 0.6, x);
    UII1();
    EXPECT_NEAR(VERMO_WORK.w[1], (0.6 - 0.43) / (0.8 - 0.43) * x[1], 1e-12);
    // Case 2, the surface falls within the root zone: field capacity below.
    day(2, 0.43, 0.43, 0.8, 1.0, x);
    UII1();
    EXPECT_NEAR(nextDayWater(), x[0] + x[1] + fc1(0.2), 1e-12);
    // Case 1, the surface falls to its old depth under the roots.
    day(1, 0.5, 0.5, 0.3, 0.45, x);
    UI1();
    EXPECT_NEAR(VERMO_WORK.w[0], x[0] + fc1(0.15), 1e-12);
    // Case 1, the surface falls below the root zone: zone 2 and a zone 3
    // open at field capacity, zone 3 down to the new surface.
    day(1, 0.5, 0.5, 0.3, 1.6, x);
    UI1();
    EXPECT_NEAR(VERMO_WORK.w[0], x[0] + fc1(0.2), 1e-12);
    EXPECT_NEAR(VERMO_WORK.w[1], fc1(0.6), 1e-12);
    EXPECT_NEAR(VERMO_WORK.w[2], fc2(0.5), 1e-12);
    EXPECT_NEAR(nextDayWater(), x[0] + fc1(1.1 - 0.3) + fc2(1.6 - 1.1), 1e-12);
}

TEST_F(Redistribution, ZoneThreeOpensDownToTheNewSurfaceOnly) {
    // From case 2 (the surface 1.0 m deep, above zr = 1.1 m) to a surface
    // 2.0 m deep: the new zone 3 reaches from zr to 2.0 m at field capacity,
    // never a negative storage from the old depth.
    const std::array<double, 3> x = {41.0, 137.5, 0.0};
    for (auto [shrink, routine] : {std::pair{0.0, &UII1}, std::pair{0.02, &UII2}, std::pair{-0.02, &UII3}}) {
        day(2, 0.43, 0.43 - shrink, 1.0, 2.0, x);
        routine();
        EXPECT_NEAR(VERMO_WORK.w[2], fc2(0.9), 1e-12);
    }
    // A surface more than 1 m below zr: zone 3 ends 1 m below it.
    day(2, 0.43, 0.43, 1.0, 3.0, x);
    UII1();
    EXPECT_NEAR(VERMO_WORK.w[2], fc2(1.0), 1e-12);
    EXPECT_NEAR(VERMO_WORK.w[1], x[1] + fc1(0.1), 1e-12);
}

// ---------------------------------------------------------------------------
// Zone and sublayer formulas.

class Formulas : public Redistribution {
  protected:
    void SetUp() override {
        Redistribution::SetUp();
        VERMO_WORK.fk1 = 24.0;
        VERMO_WORK.fk2 = 24.0;
    }
    // Zone 1 of thickness d with field capacity 24 vol%, start storage, net
    // input and drainage coefficient.
    static void zone(double d, double start, double N, double c) {
        VermoWork& w = VERMO_WORK;
        w.fk1 = 24.0;
        w.fk2 = 24.0;
        w.d = {d, d, d};
        w.w0 = {start, start, start};
        w.netInput = {N, N, N};
        w.c = {c, c, c};
        w.kr = 0.0;
        w.dd = 1.0;
        FWSA(1);
    }
};

TEST_F(Formulas, ExcessWithoutInput) {
    // Without drainage the excess stays; a large coefficient empties it.
    zone(0.5, fc1(0.5) + 20.0, 0.0, 0.0);
    FWS3(1);
    EXPECT_EQ(VERMO_WORK.u[0], 20.0);
    EXPECT_EQ(VERMO_WORK.drainage[0], 0.0);
    zone(0.5, fc1(0.5) + 20.0, 0.0, 1e12);
    FWS3(1);
    EXPECT_LT(VERMO_WORK.u[0], 1e-6);
    EXPECT_NEAR(VERMO_WORK.drainage[0], 20.0, 1e-6);
    // FWS3 divides by the square of the thickness, FWST1 multiplies by it.
    zone(0.5, fc1(0.5) + 20.0, 0.0, 1000.0);
    FWS3(1);
    EXPECT_NEAR(VERMO_WORK.u[0], 20.0 / (1000.0 * 20.0 / (0.25 * 1e6) + 1.0), 1e-12);
    VermoWork& w = VERMO_WORK;
    w.n = 1;
    w.d[2] = 0.5;
    w.c[2] = 1000.0;
    w.s[0] = 20.0;
    FWST1(1);
    EXPECT_NEAR(w.sEnd[0], 20.0 / (1000.0 * 20.0 / 1e6 * 0.25 + 1.0), 1e-12);
}

TEST_F(Formulas, EquilibriumExcessUnderALargeExponent) {
    // With 2 sqrt(c N) dd / (1000 d) above 15 the excess is the equilibrium
    // 1000 d sqrt(N / c).
    const double d = 0.2, N = 10.0, c = 1e6;
    ASSERT_GT(2.0 * std::sqrt(c * N) / (1000.0 * d), 15.0);
    zone(d, fc1(d) + 5.0, N, c);
    FWS6(1);
    EXPECT_DOUBLE_EQ(VERMO_WORK.u[0], 1000.0 * d * std::sqrt(N / c));
    zone(d, fc1(d) - 1.0, N, c);
    FDT1(1);
    FWS2(1);
    EXPECT_DOUBLE_EQ(VERMO_WORK.u[0], 1000.0 * d * std::sqrt(N / c));
    // Below the cut the exponential term counts.
    EXPECT_EQ(cutExp(15.0), std::exp(-15.0));
    EXPECT_EQ(cutExp(15.0001), 0.0);
}

TEST_F(Formulas, TimesOfTheZoneBalance) {
    // The time to use up an excess under a net loss is 0 without excess.
    zone(0.5, fc1(0.5), -2.0, 100.0);
    FDT2(1);
    EXPECT_EQ(VERMO_WORK.tau[0], 0.0);
    // Without drainage an excess of 1 mm lasts half a day under a loss of 2 mm/d.
    zone(0.5, fc1(0.5) + 1.0, -2.0, 0.0);
    FDT2(1);
    EXPECT_DOUBLE_EQ(VERMO_WORK.tau[0], 0.5);
    // A deficit of 3 mm under a net input of 1 and a rise of 2 mm/d fills in
    // a day.
    zone(0.5, fc1(0.5) - 3.0, 1.0, 100.0);
    VERMO_WORK.kr = 2.0;
    FDT1(1);
    EXPECT_DOUBLE_EQ(VERMO_WORK.tau[0], 1.0);
}

TEST_F(Formulas, EveryBranchOfTheZoneBalanceConserves) {
    struct Branch {
        const char* what;
        double excess, N, kr;
    };
    const Branch branches[] = {
        {"deficit, no filling", -10.0, -2.0, 0.0},  {"deficit, filled by input", -1.0, 5.0, 0.0},
        {"deficit, input too small", -10.0, 2.0, 0.0}, {"deficit, filled by rise", -1.0, -0.5, 3.0},
        {"excess, no input", 5.0, 0.0, 0.0},        {"excess, input", 5.0, 8.0, 0.0},
        {"excess used up", 0.5, -4.0, 1.0},         {"excess used up, rise beyond", 0.5, -1.0, 3.0},
        {"excess kept under loss", 30.0, -1.0, 0.0}, {"deficit, empties the zone", -10.0, -200.0, 0.0},
    };
    for (const Branch& b : branches) {
        SCOPED_TRACE(b.what);
        VermoWork& w = VERMO_WORK;
        w.fk1 = 24.0;
        w.d = {0.3, 0.0, 0.0};
        w.w0 = {fc1(0.3) + b.excess, 0.0, 0.0};
        w.c = {640.0, 0.0, 0.0};
        w.kr = b.kr;
        w.dd = 1.0;
        w.pn = std::max(b.N, 0.0);
        w.eta = std::max(-b.N, 0.0);
        WEFBER(1);
        const double expected = w.w0[0] + (w.pn - w.eta) + w.rise[0] - w.drainage[0];
        EXPECT_NEAR(w.x[0], expected, 1e-9 * (std::fabs(w.x[0]) + 1.0));
        EXPECT_GE(w.x[0], 0.0);
        EXPECT_GE(w.drainage[0], -1e-12);
        EXPECT_GE(w.rise[0], 0.0);
    }
}

}  // namespace
