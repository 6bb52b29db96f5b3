// Pipe hydraulics of horizontal wells: the depth and pressure formulas, the
// pipe solution against hand computations, the single march and the level
// search.
#include "engine/modelbuild/horibrun.h"
#include "tests/support/pipe_friction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>


namespace {

using namespace HORIBRUNNEN;

TEST(PipeFormulas, CapacityIsTheManningStricklerFullFlow) {
    // 51.454 r^(8/3) / k^(1/6) sqrt(J) with r = 0.1, k = 0.001, J = 0.002.
    EXPECT_NEAR(fullCapacity(0.2f, 0.001f, 0.002f), 0.0156772f, 1e-6f);
    EXPECT_EQ(fullCapacity(0.2f, 0.001f, 0.0f), 0.0f);
}

TEST(PipeFormulas, DepthPiecesMeetAtTheirBorders) {
    const float d = 0.3f, k = 0.0005f, j = 0.001f;
    const float qf = fullCapacity(d, k, j);
    struct Case {
        float share, depth;
        int32_t flag;
    };
    const Case cases[] = {{0.198f, 0.3f * d, 1}, {0.928f, 0.8f * d, 1}, {1.0f, d, 1}, {1.2f, d, 2}};
    for (const Case& c : cases) {
        int32_t flag = 0;
        // Just below and at the border: both neighbouring formulas give the
        // border's depth.
        EXPECT_NEAR(WAGE(d, k, j, c.share * qf * 0.99999f, flag), c.depth, 2e-4f) << c.share;
        EXPECT_NEAR(WAGE(d, k, j, c.share * qf, flag), c.depth, 2e-4f) << c.share;
        EXPECT_EQ(flag, c.flag) << c.share;
    }
    int32_t flag = 0;
    EXPECT_EQ(WAGE(d, k, j, 9e-6f, flag), 0.0f);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(WAST(d, 10.0f, k, j, 0.0f, flag), 0.0f);
}

TEST(PipeFormulas, PressureLevelBlendsFromTheFullPipeUpward) {
    const float d = 0.2f, l = 40.0f, k = 0.001f, j = 0.002f;
    const float qf = fullCapacity(d, k, j);
    int32_t flag = 0;
    EXPECT_NEAR(WARO(d, l, k, j, qf, flag), d, 1e-6f);
    EXPECT_EQ(flag, 2);
    // The blend and the direct solution meet at 1.1 Qf.
    const float below = WARO(d, l, k, j, 1.1f * qf * 0.99999f, flag);
    const float above = WARO(d, l, k, j, 1.1f * qf, flag);
    EXPECT_NEAR(below, above, 1e-4f);
    EXPECT_GT(above, d);
    // More discharge needs more pressure.
    EXPECT_GT(WARO(d, l, k, j, 2.0f * qf, flag), above);
    EXPECT_GT(WAST(d, l, k, j, 2.0f * qf, flag), d);
    EXPECT_EQ(flag, 2);
}

TEST(PipeFormulas, FullPipeDischargeAndFrictionLossAgree) {
    // The head that QROHR's discharge needs is what WAROHR gives back, up to
    // the velocity head that QROHR takes in addition.
    const float d = 0.25f, l = 100.0f, k = 0.0005f;
    const float q = QROHR(k, d, 2.0f, l);
    EXPECT_GT(q, 0.0f);
    const float loss = WAROHR(d, l, k, 0.01f, q);
    EXPECT_GT(loss, 1.5f);
    EXPECT_LT(loss, 2.0f);
    EXPECT_EQ(QROHR(k, d, 0.0f, l), 0.0f);
    EXPECT_NEAR(REYNOLDS(1.0f, 0.2f, 1.31e-6f), 152671.76f, 0.1f);
}

TEST(PipeFormulas, HydraulicRadiusOfHalfAndFullPipes) {
    const float d = 0.4f;
    float y = 0.2f, area = 0.0f;
    EXPECT_NEAR(RHY(d, y, area), d / 4, 1e-6f);
    EXPECT_NEAR(area, 3.14159265f * d * d / 8, 1e-6f);
    y = 0.5f;  // beyond the pipe: full
    EXPECT_NEAR(RHY(d, y, area), d / 4, 1e-6f);
    EXPECT_EQ(y, d);
    EXPECT_NEAR(area, 3.14159265f * d * d / 4, 1e-6f);
    y = 0.1f;  // a quarter: the segment of 120 degrees
    const float r = RHY(d, y, area);
    const double alpha = std::asin(2 * std::sqrt(0.3 * 0.1) / 0.4);
    const double a = alpha * 0.04 - 0.1 * std::sqrt(0.3 * 0.1);
    EXPECT_NEAR(area, a, 1e-6);
    EXPECT_NEAR(r, a / (alpha * 0.4), 1e-6);
}

// One pipe: segment volumes 1..n, heads per volume.
struct Pipe {
    Pipe(std::vector<int32_t> f_, std::vector<float> c_, std::vector<float> r_, std::vector<float> z_,
         std::vector<float> l_, std::vector<float> h_)
        : f(std::move(f_)),
          c(std::move(c_)),
          r(std::move(r_)),
          z(std::move(z_)),
          l(std::move(l_)),
          h(std::move(h_)) {}
    std::vector<int32_t> f;
    std::vector<float> c, r, z, l, h;
    float k = 0.001f;
    std::vector<float> hm, q;
    float solve(float hb) {
        hm.assign(f.size(), 0.0f);
        q.assign(f.size(), 0.0f);
        float total = 0.0f;
        HORIBRUN(static_cast<int32_t>(f.size()), f, c, r, z, l, k, h, hm, q, hb, total);
        return total;
    }
};

TEST(HorizontalWellPipe, OneSegmentWithThePumpLevelAboveThePipe) {
    // Nodes 0 and 1 at 10 m; the pump level 11 m fills both; the pass finds
    // no inner node to change, so the level stays 11 m and the segment takes
    // C (11 - 12) from the aquifer.
    Pipe p{{1}, {1e-3f}, {0.1f}, {10.0f}, {50.0f}, {12.0f}};
    EXPECT_NEAR(p.solve(11.0f), -1e-3f, 1e-9f);
    EXPECT_NEAR(p.hm[0], 11.0f, 1e-6f);
    EXPECT_NEAR(p.q[0], -1e-3f, 1e-9f);
}

TEST(HorizontalWellPipe, TwoSegmentsWithThePumpLevelBelowThePipe) {
    // Hand computation: level pipe at 10 m, r = 0.1 m, L = 50 m, k = 1 mm;
    // segment 2 takes no water (C = 0), its aquifer head 10.3 m fixes the
    // depth at the inner node; segment 1 draws from a head of 12 m.
    //   capacity S1 = 51.454 0.1^(8/3) / 0.001^(1/6) sqrt(0.1 / 50) = 0.0156772
    //   start: y0 = (0.2 S1^2 / g)^(1/4) = 0.0473163, H = (10.0473163, 10.2, 10.2)
    //   pass 1: S1 = 1e-3 (12 - 10.1236582) = 0.00187634, y0 = 0.0163692,
    //           inner depth 0.3 (change 0.1), H = (10.0163692, 10.3, 10.3),
    //           damped (10.0318429, 10.25, 10.25)
    //   pass 2: S1 = 0.00185908, y0 = 0.0162939, inner depth 0.3 (no change:
    //           the last pass), damped H = (10.0240684, 10.275, 10.275)
    //   segment 1: level (10.0240684 + 10.275) / 2 = 10.1495342,
    //              exchange 1e-3 (10.1495342 - 12) = -0.00185047
    Pipe p{{1, 2}, {1e-3f, 0.0f}, {0.1f, 0.1f}, {10.0f, 10.0f}, {50.0f, 50.0f}, {12.0f, 10.3f}};
    EXPECT_NEAR(p.solve(9.0f), -0.0018504658f, 2e-9f);
    EXPECT_NEAR(p.hm[0], 10.1495342f, 2e-6f);
    EXPECT_NEAR(p.hm[1], 10.275f, 2e-6f);
    EXPECT_NEAR(p.q[0], -0.0018504658f, 2e-9f);
    EXPECT_EQ(p.q[1], 0.0f);
    EXPECT_EQ(p.c[1], 0.0f);
}

TEST(HorizontalWellPipe, ThreeSegmentsOnARisingPipeWithFreeSurfacesInside) {
    // A pipe rising from 10 m to 10.5 m with segments of 40, 50 and 60 m,
    // all three drawing water, the pump level below the pipe: the inner
    // nodes carry flows below the full capacity, so their depths come from
    // the free-surface pieces in every pass. The values are those of the
    // formulas carried out step by step in double precision (seven passes).
    Pipe p{{1, 2, 3},
           {1e-3f, 2e-3f, 1.5e-3f},
           {0.1f, 0.1f, 0.12f},
           {10.0f, 10.3f, 10.5f},
           {40.0f, 50.0f, 60.0f},
           {12.0f, 11.0f, 13.0f}};
    EXPECT_NEAR(p.solve(9.5f), -0.0069588968f, 2e-9f);
    const float levels[] = {10.1217944f, 10.3435560f, 10.4881313f};
    const float exchanges[] = {-0.0018782056f, -0.0013128881f, -0.0037678031f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.hm[i], levels[i], 2e-6f) << i;
        EXPECT_NEAR(p.q[i], exchanges[i], 2e-9f) << i;
    }
}

TEST(HorizontalWellPipe, ASegmentThatStaysAtItsPipeAboveTheAquiferGoesDry) {
    // Segment 2 lies 2 m above its aquifer head; the pipe carries nothing
    // there, so its level stays on the pipe and its conductance is dropped.
    Pipe p{{1, 2}, {1e-3f, 5e-4f}, {0.1f, 0.1f}, {10.0f, 12.0f}, {50.0f, 50.0f}, {12.0f, 10.0f}};
    const float total = p.solve(9.0f);
    EXPECT_EQ(p.c[1], 0.0f);
    EXPECT_EQ(p.q[1], 0.0f);
    EXPECT_LT(total, 0.0f);
    EXPECT_TRUE(std::isfinite(total));
    for (float v : p.hm) EXPECT_TRUE(std::isfinite(v));
}

TEST(HorizontalWellPipe, ANonPositiveRadiusMakesNoPass) {
    Pipe p{{1}, {1e-3f}, {0.0f}, {10.0f}, {50.0f}, {12.0f}};
    const float total = p.solve(11.0f);
    EXPECT_NEAR(total, -1e-3f, 1e-9f);
    EXPECT_TRUE(std::isfinite(p.hm[0]));
}

// The single march and the level search on one pipe.
struct March {
    March(std::vector<int32_t> f_, std::vector<float> r_, std::vector<float> l_, std::vector<float> c_,
          std::vector<float> z_, std::vector<double> h_)
        : f(std::move(f_)),
          r(std::move(r_)),
          l(std::move(l_)),
          c(std::move(c_)),
          z(std::move(z_)),
          h(std::move(h_)) {}
    std::vector<int32_t> f;
    std::vector<float> r, l, c, z;
    std::vector<double> h;
    float k = 0.001f;
    std::vector<float> y, w, e, s;
    // The pipe over the march's own vectors.
    WellPipe pipe() { return WellPipe{static_cast<int32_t>(f.size()), f, r, l, c, h, z, k, y, w, e, s}; }
    double run(double hb) {
        size_t n = f.size();
        y.assign(n, -1.0f);
        w.assign(n, 0.0f);
        e.assign(n, 0.0f);
        s.assign(n, 0.0f);
        double total = 0.0;
        SOVHBR(pipe(), hb, total);
        return total;
    }
};

TEST(HorizontalWellMarch, ASingleSegmentAboveItsAquiferExchangesNothing) {
    March m({1}, {0.1f}, {20.0f}, {1e-3f}, {10.0f}, {9.0});
    EXPECT_EQ(m.run(10.5), 0.0);
    EXPECT_EQ(m.c[0], 0.0f);
    EXPECT_NEAR(m.s[0], 0.01f, 1e-7f);  // 2 r / L
    EXPECT_NEAR(m.w[0], 10.5f, 1e-6f);
    EXPECT_EQ(m.e[0], 0.0f);
}

TEST(HorizontalWellMarch, ASegmentBelowItsPipeLevelTakesTheAquiferHead) {
    // A pipe rising away from the pump; the far segment draws 2e-3 x 1.6 m,
    // whose flow would fill the middle segment 5 cm deep, but the middle
    // segment's aquifer head lies only 1 cm above its pipe: its level is
    // that head and it exchanges nothing.
    March m({1, 2, 3}, {0.1f, 0.1f, 0.1f}, {30.0f, 30.0f, 30.0f}, {2e-3f, 2e-3f, 2e-3f},
            {10.0f, 10.2f, 10.4f}, {12.0, 10.21, 12.0});
    const double total = m.run(9.5);
    EXPECT_NEAR(m.w[1], 10.21f, 1e-6f);
    EXPECT_NEAR(m.e[1], 0.0f, 1e-9f);
    EXPECT_NEAR(m.w[2], 10.4f, 1e-6f);
    EXPECT_NEAR(m.e[2], -3.2e-3f, 1e-7f);
    // Slopes: half the rise to the neighbours over the segment length.
    EXPECT_NEAR(m.s[0], 0.1f / 30, 1e-7f);
    EXPECT_NEAR(m.s[1], 0.2f / 30, 1e-7f);
    EXPECT_NEAR(m.s[2], 0.1f / 30, 1e-7f);
    // The pump segment carries both inflows partly filled above its pipe.
    EXPECT_GT(m.w[0], 10.0f);
    EXPECT_LT(m.w[0], 10.1f);
    EXPECT_NEAR(total, m.e[0] + m.e[2], 1e-7);
}

TEST(HorizontalWellMarch, AFullPipeRisesFromItsPumpLevelByItsFrictionLoss) {
    // Three segments of 100, 80 and 60 m rising from 10 m to 12 m, their
    // aquifer heads 2 m to 3 m above a pump level of 98 m: the pipe runs
    // full. From the pump, each level is the one before raised by the loss
    // of the discharge through the face between them (the segments beyond
    // it) over the distance between their centres (half the first segment
    // from the pump); each segment takes C (level - head); the well the sum.
    // A rougher pipe loses more and so draws less at the same pump level.
    // Screens 50 times as conductive make losses that change by more than
    // their levels do (the loss of the first face over the conductances
    // beyond it: passes from level to level would swing ever wider): the
    // levels still carry the losses of their flows.
    double previous = 0.0;
    for (const auto& [k, scale] : {std::pair{0.01f, 1.0f}, std::pair{0.03f, 1.0f}, std::pair{0.03f, 50.0f}}) {
        SCOPED_TRACE(k);
        SCOPED_TRACE(scale);
        March m({1, 2, 3}, {0.1f, 0.1f, 0.1f}, {100.0f, 80.0f, 60.0f},
                {2e-3f * scale, 1.6e-3f * scale, 1.2e-3f * scale}, {10.0f, 11.0f, 12.0f},
                {100.0, 100.5, 101.0});
        m.k = k;
        const double hb = 98.0;
        const double total = m.run(hb);
        double before = hb, beyond = std::fabs(total), sum = 0.0;
        for (size_t i = 0; i < 3; ++i) {
            const double span = i == 0 ? m.l[0] / 2.0 : (m.l[i - 1] + m.l[i]) / 2.0;
            if (i > 0) beyond -= std::fabs(m.e[i - 1]);
            const double loss = span * pipetest::frictionSlope(beyond, 0.2, k);
            // The march's friction slope stops 1 % short of its own answer.
            EXPECT_NEAR(m.w[i] - before, loss, 0.012 * loss + 1e-5) << i;
            EXPECT_GT(loss, 0.01) << i;
            EXPECT_NEAR(m.e[i], m.c[i] * (m.w[i] - m.h[i]), 1e-6) << i;
            EXPECT_LT(m.e[i], 0.0f) << i;
            EXPECT_NEAR(m.y[i], m.w[i] - m.z[i], 1e-4) << i;
            sum += m.e[i];
            before = m.w[i];
        }
        EXPECT_NEAR(total, sum, 1e-6 * scale);
        if (scale != 1.0f) continue;
        if (previous != 0.0) {
            EXPECT_GT(total, previous);  // less drawn
        }
        previous = total;
    }
}

TEST(HorizontalWellMarch, TheLevelSearchDeliversTheTargetDischarge) {
    March m({1, 2}, {0.1f, 0.1f}, {30.0f, 30.0f}, {2e-3f, 2e-3f}, {10.0f, 10.0f}, {12.0, 12.0});
    m.run(11.5);
    double level = 11.5, target = -3e-3;
    int32_t status = 0;
    SOVHBV(m.pipe(), level, target, 9.0f, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(target, -3e-3, 5e-8);
    // The pump level whose march gives the target.
    EXPECT_NEAR(m.run(level), -3e-3, 5e-8);
    EXPECT_LT(level, 11.5);
    EXPECT_GT(level, 10.0);
}

// The level search from a level far off the one it finds, above and below,
// for a withdrawal and an injection: each start ends at the one level whose
// march delivers the target within 5e-8 m3/s, the withdrawal's below the
// aquifer's 12 m and the injection's above it.
TEST(HorizontalWellMarch, TheLevelSearchFindsTheSameLevelFromFarOff) {
    struct Case {
        double target;
        std::vector<double> starts;
    };
    for (const Case& c : {Case{-3e-3, {11.5, 10.3, 40.0, 300.0}}, Case{3e-3, {9.05, 12.5, 60.0}}}) {
        SCOPED_TRACE(c.target);
        double found = 0.0;
        for (const double start : c.starts) {
            SCOPED_TRACE(start);
            March m({1, 2}, {0.1f, 0.1f}, {30.0f, 30.0f}, {2e-3f, 2e-3f}, {10.0f, 10.0f}, {12.0, 12.0});
            m.run(start);
            double level = start, target = c.target;
            int32_t status = 0;
            SOVHBV(m.pipe(), level, target, 9.0f, status);
            ASSERT_EQ(status, 0);
            EXPECT_NEAR(target, c.target, 5e-8);
            EXPECT_NEAR(m.run(level), c.target, 5e-8);
            if (c.target < 0.0) {
                EXPECT_LT(level, 12.0);
            } else {
                EXPECT_GT(level, 12.0);
            }
            if (found != 0.0) {
                EXPECT_NEAR(level, found, 1e-5);
            }
            found = level;
        }
    }
}

TEST(HorizontalWellMarch, ATargetBeyondReachLeavesTheWellAtItsLowestLevel) {
    March m({1}, {0.1f}, {30.0f}, {1e-3f}, {10.0f}, {11.0});
    m.run(10.0);
    double level = 10.5, target = -1.0;  // far more than the aquifer gives
    int32_t status = 0;
    SOVHBV(m.pipe(), level, target, 10.2f, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(level, 10.2, 1e-6);
    EXPECT_NEAR(target, 1e-3 * (10.2 - 11.0), 1e-7);
}

// The friction loss by hand over span of the flow q (m3/s) through a pipe
// of 0.2 m and roughness k filled to depth y: a full pipe's slope where y
// reaches the crown; below it a full pipe's on the water's section (its
// hydraulic diameter 4 A / P carrying the flow at the velocity q / A),
// never less than the full pipe's.
double partFullLossByHand(double q, double y, double span, double k) {
    const double D = 0.2, full = span * pipetest::frictionSlope(q, D, k);
    if (y >= D) return full;
    const double theta = 2.0 * std::acos(1.0 - 2.0 * y / D);
    const double area = D * D / 8.0 * (theta - std::sin(theta)), perimeter = theta * D / 2.0;
    const double dh = 4.0 * area / perimeter;
    return std::max(full, span * pipetest::frictionSlope(q * 3.14159265 / 4.0 * dh * dh / area, dh, k));
}

// A pipe of two segments of 100 m at 10 m (radius 0.1 m, roughness 3 mm)
// under cells at 30 m and 35 m, its pump level below its crown (10.2 m):
// - Screens that give far more than the pipe carries (0.02 m2/s): at its
//   bottom, 10 m, and below it the pipe still draws water, every level between the
//   pump's and its cell's head, each exchange C (level - head) (the march
//   from the far end had put both segments at 292 m for the flow of cells
//   drawn down to the pipe's bottom, and the well gave 10.4 m3/s to them).
// - Whatever the screens, the levels and the discharge go over into the
//   full pipe's at the crown: just below it and at it the well draws the
//   same (the march from the far end, without a part-full pipe's loss,
//   jumped there by 0.6 % at 3e-4 m2/s).
// - Each face rises by its loss by hand: the first, part full at the
//   mean of its levels (0.25e-3 m2/s, pump at 10.05 m), through its
//   water's section, the second full.
TEST(HorizontalWellMarch, APipeDrawnBelowItsCrownLosesThroughItsWatersSection) {
    const double crown = 10.2;
    for (const float c : {0.02f, 1e-3f, 3e-4f, 2.5e-4f}) {
        SCOPED_TRACE(c);
        March m({1, 2}, {0.1f, 0.1f}, {100.0f, 100.0f}, {c, c}, {10.0f, 10.0f}, {30.0, 35.0});
        m.k = 3e-3f;
        for (const double hb : {9.9, 10.0, 10.05, crown - 1e-7, crown}) {
            SCOPED_TRACE(hb);
            const double total = m.run(hb);
            EXPECT_LT(total, 0.0);
            EXPECT_NEAR(total, m.e[0] + m.e[1], 1e-6 * std::fabs(total));
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_GE(m.w[i], hb - 1e-6) << i;
                EXPECT_LE(m.w[i], m.h[i]) << i;
                EXPECT_NEAR(m.e[i], c * (m.w[i] - m.h[i]), 1e-6 * std::fabs(m.e[i]) + 1e-9) << i;
            }
        }
        const double below = m.run(crown - 1e-7), at = m.run(crown);
        EXPECT_NEAR(below, at, 1e-5 * std::fabs(at));
    }
    March m({1, 2}, {0.1f, 0.1f}, {100.0f, 100.0f}, {2.5e-4f, 2.5e-4f}, {10.0f, 10.0f}, {30.0, 35.0});
    m.k = 3e-3f;
    const double hb = 10.05, total = m.run(hb);
    const double first = (hb + m.w[0]) / 2.0 - 10.0, second = (static_cast<double>(m.w[0]) + m.w[1]) / 2.0 - 10.0;
    EXPECT_LT(first, 0.2);  // part full
    EXPECT_GT(second, 0.2);
    const double loss1 = partFullLossByHand(std::fabs(total), first, 50.0, 3e-3);
    const double loss2 = partFullLossByHand(std::fabs(m.e[1]), second, 100.0, 3e-3);
    // The march's friction slope stops 1 % short of its own answer.
    EXPECT_NEAR(m.w[0] - hb, loss1, 0.012 * loss1 + 1e-5);
    EXPECT_NEAR(m.w[1] - m.w[0], loss2, 0.012 * loss2 + 1e-5);
    EXPECT_GT(loss1, 0.1);
}

}  // namespace
