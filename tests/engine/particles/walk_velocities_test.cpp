// The face velocities of the path lines from heads, conductivities,
// porosities, fault factors and the vertical flows of a flow solution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/particle_grid.h"
#include "engine/particles/walk.h"

namespace {

using particletest::Grid;

// The inputs of WALKV for a grid, uniform unless a test changes them.
struct Inputs {
    explicit Inputs(Grid& g) : grid(g) {
        const size_t n = g.zb.size();
        kf.assign(n, 1e-4f);
        ne.assign(n, 0.2f);
        fault.assign(3 * n, 1.0f);
        flow.assign(3 * n, 0.0f);
        cx.assign(2 * n, 0);
        cy.assign(2 * n, 0);
        cz.assign(2 * n, 0);
    }
    void run(float sigma = 1.0f, PARTICLES::FacePorosity sides = PARTICLES::FacePorosity::kMeanAtFace) {
        int32_t status = -1;
        PARTICLES::WALKV(kf, ne, grid.head, {grid.geometry(), grid.zb, grid.m, grid.divindst, grid.divindex},
                         fault, flow, rho, grid.faces(), {cx, cy, cz}, sigma, status, sides, water);
        EXPECT_EQ(status, 0);
    }
    // Face velocity of volume v (1-based): axis 0 x, 1 y, 2 z; side 0 low,
    // 1 high.
    float face(int32_t v, int axis, int side) const {
        const std::vector<float>& f = axis == 0 ? grid.fx : axis == 1 ? grid.fy : grid.fz;
        return f[2 * static_cast<size_t>(v - 1) + static_cast<size_t>(side)];
    }
    Grid& grid;
    std::vector<float> kf, ne, fault, flow, rho;
    std::vector<double> water;  // the walk's water of each volume; empty: none
    std::vector<int32_t> cx, cy, cz;
};

// Two volumes of 10 m side by side in x, kf 1e-4 m/s, ne 0.2, heads 10.0 and
// 9.9 m: C = 2 (5e-4)^2 / (5e-3 + 5e-3) = 5e-5 1/s, v = 5e-6 m/s, and every
// x face of both gets 5e-7 1/s (the outer faces from the opposite face);
// backward tracking turns every sign. (The head of 9.9 m in single
// precision makes the difference 0.1000004 m.)
TEST(WalkVelocities, TwoVolumesSideBySide) {
    for (const float sigma : {1.0f, -1.0f}) {
        SCOPED_TRACE(sigma);
        Grid g;
        g.build(2, 1, 1);
        g.head = {10.0f, 9.9f};
        Inputs in(g);
        in.run(sigma);
        for (int32_t v = 1; v <= 2; ++v)
            for (int side = 0; side < 2; ++side) {
                EXPECT_NEAR(in.face(v, 0, side), sigma * 5e-7f, 5e-12f) << v << side;
                EXPECT_EQ(in.face(v, 1, side), 0.0f);
                EXPECT_EQ(in.face(v, 2, side), 0.0f);
            }
    }
}

// A divide between two volumes of equal heads (a strip draining or filled
// from both ends, heads 9.0, 9.5, 9.5, 9.0 m): the linked face between them
// passes no water and keeps a velocity of 0 on both sides, so that each
// drains through its other face only, the velocity rising linearly towards
// it; the outer faces of the strip, without a link, take their opposite
// face's. Copying the other face's velocity to the divide's (as for a face
// without a link) carried the particles of both volumes away at the full
// speed of their other face: a strip of 20 cells draining from 9 to 3 m to
// both ends read 0.33 in the two cells beside the divide and 0.68 in the
// next where 0.5 is right. C = 5e-5 1/s (as above), v = 0.5 x C = 2.5e-5
// m/s, 2.5e-6 1/s over the width of 10 m.
TEST(WalkVelocities, ADivideKeepsNoVelocity) {
    for (const auto sides : {PARTICLES::FacePorosity::kMeanAtFace, PARTICLES::FacePorosity::kEachSide}) {
        Grid g;
        g.build(4, 1, 1);
        g.head = {9.0f, 9.5f, 9.5f, 9.0f};
        Inputs in(g);
        in.run(1.0f, sides);
        const float v = 2.5e-6f;
        EXPECT_EQ(in.face(2, 0, 1), 0.0f);
        EXPECT_EQ(in.face(3, 0, 0), 0.0f);
        EXPECT_NEAR(in.face(2, 0, 0), -v, 1e-11f);
        EXPECT_NEAR(in.face(3, 0, 1), v, 1e-11f);
        EXPECT_NEAR(in.face(1, 0, 1), -v, 1e-11f);
        EXPECT_NEAR(in.face(1, 0, 0), -v, 1e-11f);
        EXPECT_NEAR(in.face(4, 0, 0), v, 1e-11f);
        EXPECT_NEAR(in.face(4, 0, 1), v, 1e-11f);
    }
}

// A dry volume (head at or below its bottom) has no velocity; the links it
// owns (towards +x) are skipped, and so is a link of a wet volume into it:
// its head is its bottom, no level of water, and the difference to it is no
// flow (it once gave volume 1 a velocity of (10 - (-1)) x 5e-5 / 10 into
// the dry volume). Volume 1, whose only link is that one, has none.
TEST(WalkVelocities, DryVolumeHasNoVelocityAndOwnsNoLink) {
    Grid g;
    g.build(3, 1, 1);
    g.head = {10.0f, -1.0f, 9.0f};  // the middle volume below its bottom (0 m)
    Inputs in(g);
    in.run();
    EXPECT_EQ(in.face(1, 0, 1), 0.0f);
    EXPECT_EQ(in.face(1, 0, 0), 0.0f);
    for (int side = 0; side < 2; ++side) EXPECT_EQ(in.face(2, 0, side), 0.0f);
    // 2 -> 3 is the dry volume's link: volume 3 has none on either face.
    EXPECT_EQ(in.face(3, 0, 0), 0.0f);
    EXPECT_EQ(in.face(3, 0, 1), 0.0f);
}

// The face of a wet volume towards a dry one passes no water and keeps a
// velocity of 0, in x and in y, whichever of the two owns the link: heads
// 10.0, 9.9, dry, 9.0 m along x (and the same along y). Volume 2 takes
// 5e-7 1/s at its face from volume 1 (as above) and 0 at its face towards
// the dry volume 3, so that its velocity falls linearly to 0 there; the
// copy of the opposite face's 5e-7 carried a point into the dry volume.
// Volume 1's outer face, at the edge of the model, takes its opposite
// face's; volume 4, beside the dry volume on its other side, has 0 on both.
TEST(WalkVelocities, AFaceTowardsADryVolumeKeepsNoVelocity) {
    for (const int axis : {0, 1}) {
        SCOPED_TRACE(axis);
        Grid g;
        if (axis == 0)
            g.build(4, 1, 1);
        else
            g.build(1, 4, 1);
        g.head = {10.0f, 9.9f, -1.0f, 9.0f};
        Inputs in(g);
        in.run();
        EXPECT_NEAR(in.face(1, axis, 0), 5e-7f, 5e-12f);
        EXPECT_NEAR(in.face(1, axis, 1), 5e-7f, 5e-12f);
        EXPECT_NEAR(in.face(2, axis, 0), 5e-7f, 5e-12f);
        EXPECT_EQ(in.face(2, axis, 1), 0.0f);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(in.face(3, axis, side), 0.0f);
            EXPECT_EQ(in.face(4, axis, side), 0.0f);
            EXPECT_EQ(in.face(2, 1 - axis, side), 0.0f);
        }
    }
}

// Two +x neighbours behind one face (a refined neighbour of half the width
// in y): the face takes the mean of the two link velocities divided by the
// volume's width.
TEST(WalkVelocities, FaceWithTwoNeighboursTakesTheMean) {
    Grid g;
    g.build(1, 1, 1);
    // Volume 1 of 10 m, volumes 2 and 3 of 5 m beside its +x face.
    g.divindst = {1, 2, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0, 3, 4, 0, 0, 0, 1, 0, 0, 3};
    g.divindex = {2, 3, 1, 1};
    g.divizu = {g.divizu[0], g.divizu[0], g.divizu[0]};
    g.zb = {0.0f, 0.0f, 0.0f};
    g.m = {10.0f, 10.0f, 10.0f};
    g.head = {10.0f, 9.9f, 9.8f};
    g.xc = {5.0, 12.5, 12.5};
    g.yc = {5.0, 2.5, 7.5};
    g.dxv = {10.0f, 5.0f, 5.0f};
    g.dyv = {10.0f, 5.0f, 5.0f};
    g.fx.assign(6, 0.0f);
    g.fy.assign(6, 0.0f);
    g.fz.assign(6, 0.0f);
    Inputs in(g);
    in.run();
    // r = 5e-4 everywhere: C = 2 r r / (r 5 + r 10) = r / 7.5.
    const double C = 5e-4 / 7.5;
    const double v2 = (10.0 - static_cast<double>(9.9f)) * C, v3 = (10.0 - static_cast<double>(9.8f)) * C;
    EXPECT_NEAR(in.face(1, 0, 1), (v2 + v3) / 2.0 / 10.0, 1e-6 * v2);
    EXPECT_NEAR(in.face(2, 0, 0), v2 / 5.0, 1e-6 * v2);
    EXPECT_NEAR(in.face(3, 0, 0), v3 / 5.0, 1e-6 * v2);
}

// Vertical links: a fully saturated lower volume passes the link's flow as
// Q / (0.5 (ne_i + ne_n) min(area)) divided by the thickness; a partly
// saturated lower volume gives no vertical velocity to either volume. The
// flow positions count only the entries that name volumes.
TEST(WalkVelocities, VerticalLinksOfSaturatedVolumes) {
    for (const bool saturated : {true, false}) {
        SCOPED_TRACE(saturated);
        Grid g;
        g.build(2, 1, 2);
        // The lower layer's volumes are 1 and 2; volume 1 links +x (to 2)
        // and up (to 3): flows 1 and 2.
        const int32_t low = g.volume(1, 1, 2), high = g.volume(1, 1, 1);
        ASSERT_EQ(low, 1);
        for (float& h : g.head) h = 25.0f;
        if (!saturated) g.head[static_cast<size_t>(low - 1)] = 5.0f;  // within the lower volume (0..10 m)
        Inputs in(g);
        in.ne = {0.2f, 0.2f, 0.3f, 0.3f};
        in.flow = {0.0f, 1e-3f, 0.0f, 0.0f, 0.0f, 0.0f};
        in.run();
        const float expected = saturated ? static_cast<float>(1e-3 / (0.25 * 100.0) / 10.0) : 0.0f;
        EXPECT_NEAR(in.face(low, 2, 1), expected, 1e-12f);
        EXPECT_NEAR(in.face(high, 2, 0), expected, 1e-12f);
        // No copy to the opposite face in z.
        EXPECT_EQ(in.face(low, 2, 0), 0.0f);
        EXPECT_EQ(in.face(high, 2, 1), 0.0f);
    }
}

// The random walk's faces: a link's Darcy flux over each side's own
// porosity. Two volumes of 10 m side by side in x of kf 1e-4 and 4e-4 m/s,
// ne 0.2 and 0.05, heads 10.0 and 9.9 m: the flux 2 kf1 kf2 / (kf1 dx +
// kf2 dx) dh = 1.6e-6 m/s, 8e-6 m/s in the first volume and 3.2e-5 m/s in
// the second (the path lines' mean of kf / ne gives both the same); the
// vertical flow 1e-3 m3/s through 100 m2 between porosities 0.2 and 0.3 is
// 5e-5 m/s in the lower volume and 3.33e-5 m/s in the upper one.
TEST(WalkVelocities, EachSideItsOwnPorosity) {
    Grid g;
    g.build(2, 1, 1);
    g.head = {10.0f, 9.9f};
    Inputs in(g);
    in.kf = {1e-4f, 4e-4f};
    in.ne = {0.2f, 0.05f};
    in.run(1.0f, PARTICLES::FacePorosity::kEachSide);
    const double flux = 2.0 * 1e-4 * 4e-4 / (1e-4 * 10.0 + 4e-4 * 10.0) * (10.0 - static_cast<double>(9.9f));
    EXPECT_NEAR(in.face(1, 0, 1), flux / 0.2 / 10.0, 1e-12);
    EXPECT_NEAR(in.face(2, 0, 0), flux / 0.05 / 10.0, 1e-12);
    in.run();
    EXPECT_FLOAT_EQ(in.face(1, 0, 1), in.face(2, 0, 0)) << "the path lines' mean";

    Grid column;
    column.build(2, 1, 2);
    const int32_t low = column.volume(1, 1, 2), high = column.volume(1, 1, 1);
    for (float& h : column.head) h = 25.0f;
    Inputs vertical(column);
    vertical.ne = {0.2f, 0.2f, 0.3f, 0.3f};
    vertical.flow = {0.0f, 1e-3f, 0.0f, 0.0f, 0.0f, 0.0f};
    vertical.run(1.0f, PARTICLES::FacePorosity::kEachSide);
    EXPECT_NEAR(vertical.face(low, 2, 1), 1e-3 / 100.0 / 0.2 / 10.0, 1e-12);
    EXPECT_NEAR(vertical.face(high, 2, 0), 1e-3 / 100.0 / 0.3 / 10.0, 1e-12);
}

// Given the walk's water of the volumes, each side of a link moves at the
// link's flow over its own water, whatever the heads say: two volumes of
// 10 m in x, 4 m and 2 m wide in y (the second like a magnifier's half),
// heads 8.0 and 7.0 m (Darcy's 1.6e-5 m/s over ne 0.2 would give 8e-7
// 1/s), the flow 2e-4 m3/s, waters 60 and 25 m3: the link's width is the
// narrower 2 m, so the first volume's face takes Q dy / (W w) = 2e-4 x 4
// / (60 x 2) = 6.67e-6 1/s and the second's 2e-4 / 25 = 8e-6 1/s; their
// outer faces, without links, the same. A vertical link of 1e-3 m3/s
// between two saturated volumes of 100 m2 and waters 250 and 300 m3 gives
// Q / W over the share of the area, 4e-6 and 3.33e-6 1/s. A volume
// without water keeps the velocity of its heads.
TEST(WalkVelocities, TheWalkMovesAtTheFlowOverItsWater) {
    Grid g;
    g.build(2, 1, 1);
    g.head = {8.0f, 7.0f};
    g.dyv = {4.0f, 2.0f};
    Inputs in(g);
    in.flow[0] = 2e-4f;
    in.water = {60.0, 25.0};
    in.run(1.0f, PARTICLES::FacePorosity::kEachSide);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(in.face(1, 0, side), 2e-4 * 4.0 / (60.0 * 2.0), 1e-11) << side;
        EXPECT_NEAR(in.face(2, 0, side), 2e-4 / 25.0, 1e-11) << side;
    }
    in.water = {0.0, 25.0};
    in.run(1.0f, PARTICLES::FacePorosity::kEachSide);
    const double darcy = 2.0 * 1e-4 * 1e-4 / (1e-4 * 10.0 + 1e-4 * 10.0) * 1.0;
    EXPECT_NEAR(in.face(1, 0, 1), darcy / 0.2 / 10.0, 1e-12) << "the heads' velocity";

    Grid column;
    column.build(2, 1, 2);
    const int32_t low = column.volume(1, 1, 2), high = column.volume(1, 1, 1);
    for (float& h : column.head) h = 25.0f;
    Inputs vertical(column);
    vertical.flow = {0.0f, 1e-3f, 0.0f, 0.0f, 0.0f, 0.0f};
    vertical.water.assign(4, 200.0);
    vertical.water[static_cast<size_t>(low - 1)] = 250.0;
    vertical.water[static_cast<size_t>(high - 1)] = 300.0;
    vertical.run(1.0f, PARTICLES::FacePorosity::kEachSide);
    EXPECT_NEAR(vertical.face(low, 2, 1), 1e-3 / 250.0, 1e-12);
    EXPECT_NEAR(vertical.face(high, 2, 0), 1e-3 / 300.0, 1e-12);
}

// A volume with inflow from both x faces (a sink) keeps face values of
// opposite sign; a fault factor of 0 blocks a link.
TEST(WalkVelocities, SinkAndBlockedLink) {
    Grid g;
    g.build(3, 1, 1);
    g.head = {10.0f, 9.0f, 10.0f};
    Inputs in(g);
    in.run();
    EXPECT_GT(in.face(2, 0, 0), 0.0f);
    EXPECT_LT(in.face(2, 0, 1), 0.0f);
    EXPECT_NEAR(in.face(2, 0, 0), -in.face(2, 0, 1), 1e-12f);
    // Fault factors: one per forward entry; volume 1's +x entry is the
    // first.
    in.fault[0] = 0.0f;
    in.run();
    EXPECT_EQ(in.face(1, 0, 1), 0.0f);
    EXPECT_EQ(in.face(1, 0, 0), 0.0f);
    EXPECT_EQ(in.face(2, 0, 0), in.face(2, 0, 1));  // the blocked face takes the other one's value
}

// A porosity, width or thickness of 0 and a head without a value give no
// velocity, never an infinity or NaN.
TEST(WalkVelocities, ZeroesAndMissingValuesGiveNoInfinityOrNaN) {
    struct Case {
        const char* name;
        void (*change)(Grid&, Inputs&);
    };
    const Case cases[] = {
        {"porosity 0", [](Grid&, Inputs& in) { in.ne.assign(in.ne.size(), 0.0f); }},
        {"one porosity 0", [](Grid&, Inputs& in) { in.ne[1] = 0.0f; }},
        {"width 0", [](Grid& g, Inputs&) { g.dxv.assign(g.dxv.size(), 0.0f); }},
        {"thickness 0", [](Grid& g, Inputs&) { g.m.assign(g.m.size(), 0.0f); }},
        {"head NaN", [](Grid& g, Inputs&) { g.head[0] = std::numeric_limits<float>::quiet_NaN(); }},
        {"head infinite", [](Grid& g, Inputs&) { g.head[1] = std::numeric_limits<float>::infinity(); }},
        {"conductivity infinite", [](Grid&, Inputs& in) { in.kf[0] = std::numeric_limits<float>::infinity(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        g.build(2, 2, 2);
        for (size_t v = 0; v < g.head.size(); ++v) g.head[v] = 30.0f - static_cast<float>(v);
        Inputs in(g);
        for (float& q : in.flow) q = 1e-3f;
        c.change(g, in);
        in.run();
        for (const auto* f : {&g.fx, &g.fy, &g.fz})
            for (float value : *f) EXPECT_TRUE(std::isfinite(value));
    }
}

}  // namespace
