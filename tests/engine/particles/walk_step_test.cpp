// The particle step of the path lines: the location of the start points,
// the steps through a volume, the crossings of faces, the water table, the
// edges of the model, and the neighbour search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/register/model_time.h"
#include "tests/support/particle_grid.h"
#include "engine/particles/path_lines.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "tests/support/store_fixture.h"
#include "engine/particles/walk.h"

namespace {

using particletest::Grid;
constexpr double kNoElevation = -1e38;

// The path-line arrays of npts points of ncol columns over the times, and
// the particle step run on a grid.
class WalkStep : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
    // Starts the tracking: the records of slice 1, the times of waltim
    // (column 2 the first only).
    void start(int32_t columns, const std::vector<std::vector<double>>& records, const std::vector<float>& times) {
        ncol = columns;
        npts = static_cast<int32_t>(records.size());
        ntimes = static_cast<int32_t>(times.size());
        walpoint.assign(static_cast<size_t>(ncol * npts * ntimes), 0.0);
        for (size_t i = 0; i < records.size(); ++i)
            for (size_t c = 0; c < records[i].size(); ++c) walpoint[static_cast<size_t>(ncol) * i + c] = records[i][c];
        waltim.assign(2 * times.size(), -1e38f);
        for (size_t k = 0; k < times.size(); ++k) waltim[k] = times[k];
        waltim[times.size()] = times[0];
        walind.assign(records.size(), 0);
        scratch.assign(walpoint.size(), 0.0);
        points.assign(records.size(), PARTICLES::PointState{});
        PARTICLE_COUNTS.timeMark = 1;
        PATH_LINES.locatePending = true;
    }
    // Moves the points from slice k to k + 1 over the time between them.
    int32_t step(int32_t k) {
        int32_t status = -1;
        PARTICLES::WALKING(grid.model(), grid.faces(), {walpoint, waltim, walind, {}}, scratch, points, ncol,
                           npts, waltim[static_cast<size_t>(k)] - waltim[static_cast<size_t>(k - 1)], k,
                           ntimes, status);
        return status;
    }
    double value(int32_t column, int32_t point, int32_t slice) const {
        return walpoint[static_cast<size_t>(column - 1) +
                        static_cast<size_t>(ncol) * (static_cast<size_t>(point - 1) + static_cast<size_t>(npts) * (slice - 1))];
    }
    double x(int32_t point, int32_t slice) const { return value(2, point, slice); }
    double y(int32_t point, int32_t slice) const { return value(3, point, slice); }
    double z(int32_t point, int32_t slice) const { return value(4, point, slice); }

    Grid grid;
    int32_t ncol = 4, npts = 0, ntimes = 0;
    std::vector<double> walpoint, scratch;
    std::vector<float> waltim;
    std::vector<int32_t> walind;
    std::vector<PARTICLES::PointState> points;
};

// ---------------------------------------------------------------------------
// Location of the start points.

// Two columns of two layers (lower layer 0 to 10 m, upper 10 to 20 m;
// volumes 1, 2 below, 3, 4 above). A point on the face shared by two
// volumes goes to the higher number; a point given by its layer and no
// elevation to that layer's volume, with the code magnifier x 100 + layer;
// a point outside every volume keeps code 0 with the warning WALK 20; an
// empty record stays empty without a warning.
TEST_F(WalkStep, StartPointsFindTheirVolumes) {
    grid.build(2, 1, 2);
    start(4,
          {{0.0, 10.0, 5.0, 15.0},
           {1.0, 15.0, 5.0, kNoElevation},
           {2.0, 15.0, 5.0, kNoElevation},
           {0.0, 100.0, 5.0, 5.0},
           {0.0, 0.0, 0.0, 0.0},
           {0.0, 1.0e38, -1.0e6, 5.0}},
          {0.0f, 0.0f});
    ASSERT_EQ(step(1), 0) << output();
    EXPECT_EQ(walind, (std::vector<int32_t>{4, 4, 2, 0, 0, 0}));
    for (int32_t slice : {1, 2}) {
        SCOPED_TRACE(slice);
        EXPECT_EQ(value(1, 1, slice), 1.0);  // global grid, layer 1
        EXPECT_EQ(value(1, 2, slice), 1.0);
        EXPECT_EQ(value(1, 3, slice), 2.0);
        EXPECT_EQ(value(1, 4, slice), 0.0);
        EXPECT_EQ(value(1, 5, slice), 0.0);
        EXPECT_EQ(z(2, slice), kNoElevation);
    }
    EXPECT_NE(output().find("Warning: The particle    4 at     100.00,      5.00,   5.00 is outside"),
              std::string::npos)
        << output();
    EXPECT_EQ(output().find("particle    5"), std::string::npos);
    // A place no field of the message holds: the numbers whole.
    EXPECT_NE(output().find("Warning: The particle    6 at      1E+38,-1000000.0,   5.00 is outside"),
              std::string::npos)
        << output();
}

// One column of two layers (volume 1 from 0 to 10 m, volume 2 from 10 to
// 20 m). A start at z = 0 starts at the water table: a volume whose head lies
// 0.05 m above its bottom does not take it, one with 0.2 m does, and the
// point's elevation becomes the head; in a confined volume it becomes the
// top.
TEST_F(WalkStep, StartAtTheWaterTable) {
    struct Case {
        float head;
        int32_t volume;
        double z;
    };
    for (const Case c : {Case{10.05f, 1, 10.0}, Case{10.2f, 2, 10.2f}, Case{25.0f, 2, 20.0}}) {
        SCOPED_TRACE(c.head);
        grid.build(1, 1, 2);
        grid.head.assign(grid.head.size(), c.head);
        start(4, {{0.0, 5.0, 5.0, 0.0}}, {0.0f, 0.0f});
        ASSERT_EQ(step(1), 0) << output();
        EXPECT_EQ(walind[0], c.volume);
        EXPECT_DOUBLE_EQ(z(1, 1), c.z);
    }
}

// ---------------------------------------------------------------------------
// Steps.

struct StepCase {
    const char* name;
    int32_t columns;
    std::vector<double> record;  // code, x, y, z
    float vx, vy, vz;            // the same at both faces of every volume
    float dt;
    double x, y, z;  // the record after the step
    int32_t volume;  // walind after the step
    int64_t steps;
};

class Steps : public WalkStep, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steps, MoveAsTheVelocitiesGive) {
    const StepCase& c = GetParam();
    grid.build(c.columns, 2, 1);
    grid.uniform(c.vx, c.vy, c.vz);
    start(4, {c.record}, {0.0f, c.dt});
    const int64_t before = PATH_LINES.steps;
    ASSERT_EQ(step(1), 0) << output();
    EXPECT_NEAR(x(1, 2), c.x, 1e-9);
    EXPECT_NEAR(y(1, 2), c.y, 1e-9);
    EXPECT_NEAR(z(1, 2), c.z, 1e-9);
    EXPECT_EQ(walind[0], c.volume);
    if (c.steps >= 0) {
        EXPECT_EQ(PATH_LINES.steps - before, c.steps);
    }
    // The record of the start stays.
    for (int32_t col = 2; col <= 4; ++col) EXPECT_EQ(value(col, 1, 1), c.record[static_cast<size_t>(col - 1)]);
}

INSTANTIATE_TEST_SUITE_P(
    WalkStep, Steps,
    ::testing::Values(
        // 0.5e-7 1/s, a day: min(0.01 / 0.5e-7 s, 86400 s) is one step; U
        // grows by 0.00432 (0.0432 m of 10 m).
        StepCase{"one step of a day", 2, {0, 2.0, 5.0, 5.0}, 0.5e-7f, 0.0f, 0.0f, 86400.0f, 2.0432, 5.0, 5.0, 1, 1},
        // U = 0.995 at 1e-6 1/s: the step of 10000 s is shortened to 6000 s
        // to reach U = 1.001 in the neighbour, which takes the rest: 0.1 of
        // a width in all, U = 0.005 there.
        StepCase{"into the neighbour", 2, {0, 9.95, 5.0, 5.0}, 1e-6f, 0.0f, 0.0f, 10000.0f, 10.05, 5.0, 5.0, 2, 2},
        // Backwards across the -x face.
        StepCase{"into the -x neighbour", 2, {0, 10.05, 5.0, 5.0}, -1e-6f, 0.0f, 0.0f, 10000.0f, 9.95, 5.0, 5.0, 1, 2},
        // Across a y face.
        StepCase{"into the +y neighbour", 1, {0, 5.0, 9.95, 5.0}, 0.0f, 1e-6f, 0.0f, 10000.0f, 5.0, 10.05, 5.0, 2, 2},
        // Towards an edge of the model with no flow along it: the point
        // stays on the face, its volume still holds it.
        StepCase{"onto the +x edge", 1, {0, 9.0, 5.0, 5.0}, 1e-6f, 0.0f, 0.0f, 864000.0f, 10.0, 5.0, 5.0, 1, -1},
        StepCase{"onto the -y edge", 1, {0, 5.0, 1.0, 5.0}, 0.0f, -1e-6f, 0.0f, 864000.0f, 5.0, 0.0, 5.0, 1, -1},
        // On the edge with the flow along it: it slides along the edge.
        StepCase{"along the edge", 1, {0, 10.0, 2.0, 5.0}, 1e-6f, 1e-7f, 0.0f, 36000.0f, 10.0, 2.036, 5.0, 1, -1},
        // Onto the edge after 1e5 s, then along it for the rest of the 10
        // days: y moves 1e-6 m/s over all 864000 s, 0.864 m (the velocity
        // as single precision holds it).
        StepCase{"onto the edge and along it", 1, {0, 9.0, 2.0, 5.0}, 1e-6f, 1e-7f, 0.0f, 864000.0f, 10.0,
                 2.0 + 10.0 * static_cast<double>(1e-7f) * 864000.0, 5.0, 1, -1},
        // Held against the edge, a point steps with the velocities it can
        // follow: at rest, once for the interval (a hundredth of the volume
        // a step at the velocity into the edge made it 87 steps); sliding
        // along the edge at 1e-7 1/s, in steps of 0.01 / 1e-7 = 1e5 s.
        StepCase{"held at the +x edge", 1, {0, 10.0, 5.0, 5.0}, 1e-6f, 0.0f, 0.0f, 864000.0f, 10.0, 5.0, 5.0, 1, 1},
        StepCase{"held at the edge and along it", 1, {0, 10.0, 2.0, 5.0}, 1e-6f, 1e-7f, 0.0f, 864000.0f, 10.0,
                 2.0 + 10.0 * static_cast<double>(1e-7f) * 864000.0, 5.0, 1, 9},
        // At the bottom of the lowest layer with a downward velocity: it
        // stays on the bottom and moves on with the horizontal velocity.
        StepCase{"on the bottom", 2, {0, 2.0, 5.0, 0.001}, 1e-7f, 0.0f, -1e-6f, 36000.0f, 2.036, 5.0, 0.0, 1, -1},
        // No time, no movement.
        StepCase{"no time", 2, {0, 2.0, 5.0, 5.0}, 1e-6f, 0.0f, 0.0f, 0.0f, 2.0, 5.0, 5.0, 1, 0},
        // A velocity that is no number moves nothing.
        StepCase{"no number", 2, {0, 2.0, 5.0, 5.0}, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 36000.0f,
                 2.0, 5.0, 5.0, 1, -1},
        StepCase{"no velocity", 2, {0, 2.0, 5.0, 5.0}, 0.0f, 0.0f, 0.0f, 86400.0f, 2.0, 5.0, 5.0, 1, 1}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A point that the flow holds against an edge of the model stays there in
// the later intervals, held by its volume, with its code.
TEST_F(WalkStep, APointHeldAgainstAnEdgeStaysThere) {
    grid.build(1, 1, 1);
    grid.uniform(1e-6f, 0.0f, 0.0f);
    start(4, {{0.0, 9.0, 5.0, 5.0}}, {0.0f, 864000.0f, 1728000.0f});
    ASSERT_EQ(step(1), 0);
    EXPECT_EQ(walind[0], 1);
    EXPECT_EQ(x(1, 2), 10.0);
    ASSERT_EQ(step(2), 0);
    EXPECT_EQ(x(1, 3), 10.0);
    EXPECT_EQ(walind[0], 1);
    EXPECT_EQ(value(1, 1, 3), 1.0);  // its code stays
}

// A partly saturated volume (water table at 0.4 of its thickness): an
// upward step that would end above the water table keeps the point's
// elevation, which is then set 0.1 m below the head; a point above the water
// table rests for the interval.
TEST_F(WalkStep, WaterTableOfAPartlySaturatedVolume) {
    grid.build(2, 1, 1);
    grid.head.assign(grid.head.size(), 4.0f);
    grid.uniform(0.0f, 0.0f, 1e-5f);
    start(4, {{0.0, 5.0, 5.0, 3.95}}, {0.0f, 3600.0f});
    ASSERT_EQ(step(1), 0);
    EXPECT_NEAR(z(1, 2), 3.9, 1e-12);

    grid.uniform(1e-6f, 0.0f, 0.0f);
    start(4, {{0.0, 5.0, 5.0, 6.0}}, {0.0f, 36000.0f});
    ASSERT_EQ(step(1), 0);
    EXPECT_EQ(x(1, 2), 5.0);
    EXPECT_EQ(z(1, 2), 6.0);
}

// A point follows the slope of its layer: the bottoms of two volumes of 100
// m differ by 1 m, and a point at mid-thickness that moves from the middle
// of the first to the middle of the second rises by 1 m with its layer (the
// rise over the run of each step, as a part of the thickness), keeping its
// relative height.
TEST_F(WalkStep, APointFollowsTheSlopeOfItsLayer) {
    grid.build(2, 1, 1, 100.0);
    grid.zb[1] = 1.0f;
    grid.uniform(1e-5f, 0.0f, 0.0f);
    start(4, {{0.0, 50.5, 50.0, 5.0}}, {0.0f, 100000.0f});
    ASSERT_EQ(step(1), 0);
    EXPECT_NEAR(x(1, 2), 150.5, 1e-5);  // 1e-5f is not exact in single precision
    EXPECT_NEAR(z(1, 2), 6.0, 0.01);
    EXPECT_EQ(walind[0], 2);
}

// A point follows the slope towards the neighbour of the half it is in, and
// only towards a wet one: three volumes of 100 m, the first one's bottom 2 m
// above the others' (a slope of 2 m over the 100 m between the centres). A
// point at 5 m in the first half of the second volume carried 30 m along x
// away from the first (x 110 to 140 m, still in that half) falls 0.02 x 30
// = 0.6 m beside a wet first volume; beside a dry one (head 1 m, below its
// bottom) it holds none of the water's layer and the point keeps z = 5 m.
TEST_F(WalkStep, APointFollowsTheSlopeOnlyTowardsAWetNeighbour) {
    struct Case {
        float head;  // of the first volume
        double z;    // m, after the move
    };
    for (const Case c : {Case{1000.0f, 4.4}, Case{1.0f, 5.0}}) {
        SCOPED_TRACE(c.head);
        grid.build(3, 1, 1, 100.0);
        grid.zb[0] = 2.0f;
        grid.head[0] = c.head;
        grid.uniform(1e-5f, 0.0f, 0.0f);
        start(4, {{0.0, 110.0, 50.0, 5.0}}, {0.0f, 30000.0f});
        ASSERT_EQ(step(1), 0);
        EXPECT_NEAR(x(1, 2), 140.0, 1e-4);  // 1e-5f is not exact in single precision
        EXPECT_NEAR(z(1, 2), c.z, 1e-5);
        EXPECT_EQ(walind[0], 2);
    }
}

// A point with a later start time keeps its record until the interval that
// holds its start, and moves from its start over the rest of that interval:
// a point from 5000 s moves 1000 s of the interval from 3000 s to 6000 s,
// a third of what the point from 0 moved in the first 3000 s of the same
// uniform flow.
TEST_F(WalkStep, APointWaitsForItsStartTime) {
    grid.build(2, 1, 1);
    grid.uniform(1e-7f, 0.0f, 0.0f);
    start(5, {{0.0, 2.0, 5.0, 5.0, 5000.0}, {0.0, 2.0, 5.0, 5.0, 0.0}}, {0.0f, 3000.0f, 6000.0f});
    ASSERT_EQ(step(1), 0);
    EXPECT_EQ(x(1, 2), 2.0);
    EXPECT_EQ(value(5, 1, 2), 5000.0);
    EXPECT_GT(x(2, 2), 2.0);
    EXPECT_EQ(walind[0], 1);  // located, waiting
    PARTICLE_COUNTS.timeMark = 2;  // its start lies inside the interval 3000 s to 6000 s
    ASSERT_EQ(step(2), 0);
    EXPECT_NEAR(x(1, 3) - 2.0, (x(2, 2) - 2.0) / 3.0, 1e-6);
    // From a current time of 6000 s on it moves.
    ntimes = 4;
    walpoint.resize(static_cast<size_t>(ncol * npts * ntimes), 0.0);
    waltim = {0.0f, 3000.0f, 6000.0f, 9000.0f, 0.0f, -1e38f, -1e38f, -1e38f};
    PARTICLE_COUNTS.timeMark = 3;
    ASSERT_EQ(step(3), 0);
    EXPECT_GT(x(1, 4), 2.0);
}

// A step with a slice outside the time list is refused.
TEST_F(WalkStep, ASliceOutsideTheListIsRefused) {
    grid.build(1, 1, 1);
    start(4, {{0.0, 5.0, 5.0, 5.0}}, {0.0f, 10.0f});
    EXPECT_GT(step(2), 0);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"walking"}));
}

// ---------------------------------------------------------------------------
// The neighbour search.

TEST(WalkSearch, FirstVolumeThatHoldsThePoint) {
    // Three volumes of 10 m side by side in y at x 0 to 10; the middle one
    // from 0 to 5 m, the others from 5 to 10 m above datum.
    const std::vector<double> xc = {5.0, 5.0, 5.0}, yc = {5.0, 15.0, 25.0};
    const std::vector<float> dx = {10.0f, 10.0f, 10.0f}, dy = {10.0f, 10.0f, 10.0f};
    const std::vector<float> zb = {5.0f, 0.0f, 5.0f}, m = {5.0f, 5.0f, 5.0f};
    const PARTICLES::VolumeGeometry g{xc, yc, dx, dy};
    struct Case {
        double x, y, z;
        std::vector<int32_t> entries;
        int32_t found;
    };
    const Case cases[] = {
        {5.0, 15.0, 2.0, {1, 2, 3}, 2},               // in plan and height
        {5.0, 15.0, 7.0, {1, 2, 3}, 2},               // in plan only: the last in plan
        {5.0, 10.0, 7.0, {1, 2, 3}, 1},               // on the shared face: the first in height
        {10.4, 15.0, 2.0, {1, 2, 3}, 2},              // within 0.5 m beside it
        {10.6, 15.0, 2.0, {1, 2, 3}, 0},              // beyond 0.5 m
        {5.0, 15.0, kNoElevation, {3, 2, 1}, 2},      // no elevation: the first in plan
        {5.0, 15.0, 2.0, {0, -2, 2}, 2},              // entries of 0 or less are no volumes
        {5.0, 15.0, 2.0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        EXPECT_EQ(PARTICLES::WALKXYZ(c.x, c.y, c.z, c.entries, g, zb, m), c.found);
    }
}

}  // namespace
