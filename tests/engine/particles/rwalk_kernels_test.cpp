// The kernels of the random walk on small blocks of volumes: the particle
// record's layout, the placement of the start particles and the search of
// saved ones, the deletion in emptied volumes, the creation and removal of
// particles for pending mass and the thinning of the store, the sub-step
// partition, the sorption equilibrium, the decay rates and the movement of
// particles through the volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "tests/support/particle_grid.h"
#include "tests/support/placed_volumes.h"
#include "engine/particles/random_walk.h"
#include "engine/particles/rwalk.h"
#include "tests/support/store_fixture.h"

namespace {

using namespace PARTICLES;
using particletest::Grid;

class RandomWalkKernels : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        resetRandom();
    }
    // A row of nx volumes of 10 m, one layer 10 m thick.
    void row(int32_t nx) { grid.build(nx, 1, 1); }
    VolumeGrid rw() const { return {grid.geometry(), grid.zb, grid.m, grid.divindst, grid.divindex}; }
    // A particle store of the capacity.
    void store(size_t capacity) { words.assign(kParticleWords * capacity, 0.0f); }
    ParticleList list() { return ParticleList{words}; }
    void put(size_t k, int32_t v, double x, double y, double z) {
        list().setVolume(k, v);
        list().setOrigin(k, v);
        list().setX(k, x);
        list().setY(k, y);
        list().setZ(k, z);
        list().setPath(k, 0.0f);
        list().setAge(k, 0.0f);
    }
    // Particles per volume, counted from the records.
    std::vector<int32_t> recount(int32_t count) {
        std::vector<int32_t> c(grid.zb.size(), 0);
        for (int32_t k = 0; k < count; ++k) ++c[static_cast<size_t>(list().volume(static_cast<size_t>(k)) - 1)];
        return c;
    }
    Grid grid;
    std::vector<float> words;
};

// The record is ten 4-byte words at fixed offsets: volume and origin as
// integers in words 1 and 2, x, y, z as doubles in words 3 to 8, path and
// age as reals in words 9 and 10.
TEST_F(RandomWalkKernels, ParticleRecordLayout) {
    store(2);
    put(1, 7, 1.5, -2.25, 100.125);
    list().setOrigin(1, 3);
    list().setPath(1, 4.5f);
    list().setAge(1, 86400.0f);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(words.data()) + 40;
    int32_t i = 0;
    double d = 0.0;
    float f = 0.0f;
    std::memcpy(&i, b, 4);
    EXPECT_EQ(i, 7);
    std::memcpy(&i, b + 4, 4);
    EXPECT_EQ(i, 3);
    std::memcpy(&d, b + 8, 8);
    EXPECT_EQ(d, 1.5);
    std::memcpy(&d, b + 16, 8);
    EXPECT_EQ(d, -2.25);
    std::memcpy(&d, b + 24, 8);
    EXPECT_EQ(d, 100.125);
    std::memcpy(&f, b + 32, 4);
    EXPECT_EQ(f, 4.5f);
    std::memcpy(&f, b + 36, 4);
    EXPECT_EQ(f, 86400.0f);
    // Record 1 is untouched.
    EXPECT_EQ(list().volume(0), 0);
}

// The nearest whole number of particles per volume; a volume of less than
// half a particle's mass gets none, one of 1.5 gets 2; every particle lies
// in its volume.
TEST_F(RandomWalkKernels, StartParticlesFromInitialMasses) {
    row(3);
    store(100);
    std::vector<int32_t> counts(3);
    const std::vector<float> masses = {0.49f, 1.5f, 3.0f};
    const int32_t w = RWAFSET(masses, rw(), list(), counts, 1.0);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(recount(w), counts);
    for (int32_t k = 0; k < w; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const int32_t v = list().volume(kk);
        EXPECT_EQ(list().origin(kk), v);
        EXPECT_GE(list().x(kk), 10.0 * (v - 1));
        EXPECT_LE(list().x(kk), 10.0 * v);
        EXPECT_GE(list().z(kk), 0.0);
        EXPECT_LE(list().z(kk), 10.0);
    }
}

// A store too small: the surplus overwrites randomly chosen particles, the
// counts stay those of the list.
TEST_F(RandomWalkKernels, StartParticlesOverflowTheStore) {
    row(2);
    store(4);
    std::vector<int32_t> counts(2);
    const std::vector<float> masses = {3.0f, 3.0f};
    const int32_t w = RWAFSET(masses, rw(), list(), counts, 1.0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(recount(w), counts);
    EXPECT_EQ(counts[0] + counts[1], 4);
    EXPECT_GE(counts[1], 1);
}

// Saved particles: each finds its volume (one on the face between two
// volumes the first of the search), one outside the model is removed with
// warning 50.
TEST_F(RandomWalkKernels, SavedParticlesFindTheirVolumes) {
    row(3);
    store(4);
    put(0, 3, 5.0, 5.0, 5.0);    // in volume 1, stored as 3
    put(1, 1, 20.0, 5.0, 5.0);   // on the face of volumes 2 and 3, stored as 1
    put(2, 2, 45.0, 5.0, 5.0);   // outside
    put(3, 2, 25.0, 5.0, 5.0);   // in volume 3
    int32_t count = 4, status = -1;
    RWAINDEX(list(), rw(), count, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list().volume(0), 1);
    EXPECT_EQ(list().volume(1), 2);
    EXPECT_EQ(list().volume(2), 3);  // the last record took the place of the removed one
    EXPECT_EQ(list().x(2), 25.0);
    EXPECT_NE(output().find("1 particles are outside of the reservoir"), std::string::npos) << output();
}

// Volumes thinner than 0.011 m lose their particles; the others keep their
// order.
TEST_F(RandomWalkKernels, EmptiedVolumesLoseTheirParticles) {
    row(3);
    store(5);
    for (size_t k = 0; k < 5; ++k) put(k, static_cast<int32_t>(k % 3) + 1, 0.0, 0.0, 0.0);
    std::vector<int32_t> counts = {2, 2, 1};
    std::vector<float> thickness = {10.0f, 0.01f, 10.0f};
    int32_t count = 5;
    EXPECT_EQ(deleteInThinVolumes(list(), count, counts, thickness), 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(list().volume(0), 1);
    EXPECT_EQ(list().volume(1), 3);
    EXPECT_EQ(list().volume(2), 1);
    thickness[1] = 10.0f;
    EXPECT_EQ(deleteInThinVolumes(list(), count, counts, thickness), 0);
}

// The point search: boxes with inclusive bounds, the last candidate in plan
// when none holds the elevation, entries of 0 skipped, none found 0.
TEST_F(RandomWalkKernels, PointSearchOverCandidates) {
    grid.build(2, 1, 2);
    const VolumeGrid g = rw();
    const int32_t top = grid.volume(1, 1, 1), bottom = grid.volume(1, 1, 2), other = grid.volume(2, 1, 1);
    EXPECT_EQ(RWALKXYZ(5.0, 5.0, 10.0, std::vector<int32_t>{top, bottom}, g), top);
    EXPECT_EQ(RWALKXYZ(5.0, 5.0, 5.0, std::vector<int32_t>{0, top, bottom}, g), bottom);
    EXPECT_EQ(RWALKXYZ(5.0, 5.0, 50.0, std::vector<int32_t>{top, bottom}, g), bottom);
    EXPECT_EQ(RWALKXYZ(10.0, 5.0, 15.0, std::vector<int32_t>{other}, g), other);
    EXPECT_EQ(RWALKXYZ(25.0, 5.0, 15.0, std::vector<int32_t>{top, other}, g), 0);
    EXPECT_EQ(RWALKXYZ(5.0, 5.0, 15.0, std::vector<int32_t>{}, g), 0);
}

// Pending mass becomes particles: less than half a particle stays pending;
// new particles lie where the inflow enters (the lowest 30 % with a mean
// relative velocity of 0.3 per sub-step, the highest 30 % with -0.3, the
// whole width when the inflow covers less than 0.005), never on a face.
TEST_F(RandomWalkKernels, PendingMassBecomesParticlesWhereTheInflowEnters) {
    row(3);
    store(1000);
    std::vector<int32_t> counts(3, 0), work(1000 + 3 + 1);
    std::vector<double> pending = {0.4, 100.0, 100.0};
    grid.fx[2] = grid.fx[3] = 0.3f / 86400.0f;
    grid.fx[4] = grid.fx[5] = -0.3f / 86400.0f;
    int32_t count = 0, status = -1;
    double mass = 1.0;
    RWASET(pending, list(), count, counts, work, mass, 1000, rw(), grid.faces(), 86400.0f,
           Placement::kWhereReached, {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 100, 100}));
    EXPECT_DOUBLE_EQ(pending[0], 0.4);
    EXPECT_NEAR(pending[1], 0.0, 1e-12);
    for (int32_t k = 0; k < count; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const double xi = (list().x(kk) - 10.0 * (list().volume(kk) - 1)) / 10.0;
        if (list().volume(kk) == 2) {
            EXPECT_GT(xi, 0.0);
            EXPECT_LE(xi, 0.3 + 1e-9);
        } else {
            EXPECT_GE(xi, 0.7 - 1e-9);
            EXPECT_LT(xi, 1.0);
        }
        const double eta = list().y(kk) / 10.0;
        EXPECT_GT(eta, 0.0);
        EXPECT_LT(eta, 1.0);
    }
}

// The mass that enters in a sub-step becomes particles on the edge face of
// the model its inflow comes through (the lower x face of the first volume
// of the row, whose water moves towards +x however slowly, the upper of the
// last, whose water moves towards -x), anywhere across it, and anywhere in a
// volume inside the row (a source inside the model: its water enters over
// the whole volume, however fast the water passes it), each with minus a
// random time of the sub-step as its age: spread evenly over the sub-step
// (the mean of 100 uniform times lies within 4 x sqrt(1 / 1200) of the
// middle).
TEST_F(RandomWalkKernels, MassEnteringInTheSubstepStartsOnItsInflowFace) {
    row(3);
    store(1000);
    std::vector<int32_t> counts(3, 0), work(1000 + 3 + 1);
    std::vector<double> pending = {100.0, 100.0, 100.0};
    grid.fx[0] = grid.fx[1] = 0.001f / 86400.0f;
    grid.fx[2] = grid.fx[3] = 0.3f / 86400.0f;
    grid.fx[4] = grid.fx[5] = -0.3f / 86400.0f;
    int32_t count = 0, status = -1;
    double mass = 1.0;
    const float dt = 86400.0f;
    RWASET(pending, list(), count, counts, work, mass, 1000, rw(), grid.faces(), dt, Placement::kAtEntry, {},
           status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(count, 300);
    EXPECT_EQ(counts, (std::vector<int32_t>{100, 100, 100}));
    std::vector<double> mean(3, 0.0), spread(3, 0.0), lowest(3, 1.0), highest(3, 0.0);
    for (int32_t k = 0; k < count; ++k) {
        const size_t kk = static_cast<size_t>(k), v = static_cast<size_t>(list().volume(kk) - 1);
        const double xi = (list().x(kk) - 10.0 * static_cast<double>(v)) / 10.0;
        if (v == 0) {
            EXPECT_NEAR(xi, 0.0, 1e-4);
        }
        if (v == 2) {
            EXPECT_NEAR(xi, 1.0, 1e-4);
        }
        spread[v] += xi / 100.0;
        const double eta = list().y(kk) / 10.0;
        EXPECT_GT(eta, 0.0);
        EXPECT_LT(eta, 1.0);
        const double wait = -list().age(kk) / dt;
        EXPECT_GE(wait, 0.0);
        EXPECT_LE(wait, 1.0);
        mean[v] += wait / 100.0;
        lowest[v] = std::min(lowest[v], xi);
        highest[v] = std::max(highest[v], xi);
    }
    // Volume 2 (inside the row) takes them anywhere.
    EXPECT_NEAR(spread[1], 0.5, 4.0 * std::sqrt(1.0 / 1200.0));
    EXPECT_LT(lowest[1], 0.1);
    EXPECT_GT(highest[1], 0.9);
    for (double m : mean) EXPECT_NEAR(m, 0.5, 4.0 * std::sqrt(1.0 / 1200.0));
}

// Negative pending mass removes particles at random, at most those the
// volume holds; the rest stays pending.
TEST_F(RandomWalkKernels, NegativePendingMassRemovesParticles) {
    row(2);
    store(100);
    std::vector<int32_t> counts(2, 0), work(100 + 2 + 1);
    std::vector<double> pending = {10.0, 4.0};
    int32_t count = 0, status = 0;
    double mass = 1.0;
    RWASET(pending, list(), count, counts, work, mass, 100, rw(), grid.faces(), 0.0f,
           Placement::kWhereReached, {}, status);
    ASSERT_EQ(count, 14);
    pending = {-3.2, -9.0};
    RWASET(pending, list(), count, counts, work, mass, 100, rw(), grid.faces(), 0.0f,
           Placement::kWhereReached, {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(counts, (std::vector<int32_t>{7, 0}));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(recount(count), counts);
    EXPECT_NEAR(pending[0], -0.2, 1e-12);
    EXPECT_NEAR(pending[1], -5.0, 1e-12);
}

// With no particles and no mass per particle, the pending mass E fixes the
// mass per particle at E / (0.75 x capacity): the first placement fills
// about three quarters of the store.
TEST_F(RandomWalkKernels, FirstPlacementChoosesTheMassPerParticle) {
    row(2);
    store(400);
    std::vector<int32_t> counts(2, 0), work(400 + 2 + 1);
    std::vector<double> pending = {30.0, 90.0};
    int32_t count = 0, status = 0;
    double mass = 0.0;
    RWASET(pending, list(), count, counts, work, mass, 400, rw(), grid.faces(), 0.0f,
           Placement::kWhereReached, {}, status);
    EXPECT_DOUBLE_EQ(mass, 120.0 / 300.0);
    EXPECT_EQ(count, 300);
}

// Thinning removes the nearest whole number to a third of each volume's
// particles (1 of 1 keeps it, 2 loses 1, 3 loses 1, 5 loses 2) and keeps
// the total mass.
TEST_F(RandomWalkKernels, ThinningKeepsTheTotalMass) {
    row(4);
    store(20);
    const std::vector<int32_t> per = {1, 2, 3, 5};
    int32_t count = 0;
    for (size_t v = 0; v < per.size(); ++v)
        for (int32_t j = 0; j < per[v]; ++j) put(static_cast<size_t>(count++), static_cast<int32_t>(v + 1), 0, 0, 0);
    std::vector<int32_t> counts = per, work(20 + 4 + 1);
    double mass = 2.0;
    int32_t status = -1;
    RWAREORG(list(), count, counts, work, mass, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 2, 3}));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(recount(count), counts);
    EXPECT_NEAR(count * mass, 11 * 2.0, 1e-12);
    EXPECT_NE(output().find("Particle mass has been changed"), std::string::npos);
}

// A store that overflows is thinned until the new particles fit.
TEST_F(RandomWalkKernels, OverflowThinsTheStore) {
    row(1);
    store(100);
    std::vector<int32_t> counts(1, 0), work(100 + 1 + 1);
    std::vector<double> pending = {90.0};
    int32_t count = 0, status = 0;
    double mass = 1.0;
    RWASET(pending, list(), count, counts, work, mass, 100, rw(), grid.faces(), 0.0f,
           Placement::kWhereReached, {}, status);
    ASSERT_EQ(count, 90);
    pending = {60.0};
    RWASET(pending, list(), count, counts, work, mass, 100, rw(), grid.faces(), 0.0f,
           Placement::kWhereReached, {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_LE(count, 100);
    EXPECT_GT(mass, 1.0);
    EXPECT_NEAR(count * mass + pending[0], 150.0, 1e-9);
}

// The sub-steps: one for the whole interval without boundary flows; a
// residence time of 1e6 s allows 2e5 s; less than 5 days still a day.
TEST_F(RandomWalkKernels, SubstepPartition) {
    struct Case {
        float dt;
        double T;
        int32_t substeps;
        float length;
    };
    for (const Case& c : {Case{1e6f, 1e38, 1, 1e6f}, Case{1e6f, 1e6, 5, 2e5f}, Case{864000.0f, 1000.0, 10, 86400.0f},
                          Case{3600.0f, 10.0, 1, 3600.0f}}) {
        int32_t n = 0;
        float length = 0.0f;
        substepPartition(c.dt, c.T, n, length);
        EXPECT_EQ(n, c.substeps) << c.T;
        EXPECT_FLOAT_EQ(length, c.length) << c.T;
    }
}

// The sorption equilibrium: linear sorption without iteration, Langmuir
// and Freundlich isotherms satisfying c R(c) = h, a Freundlich exponent
// below 1 at zero mass with the retardation at 1e-10, a parameter that is
// not a number reported as not converged.
TEST_F(RandomWalkKernels, SorptionEquilibrium) {
    double R = 0.0;
    bool ok = false;
    // n = 0.25, K = 1: t = 3.
    double c = RWAZERO(0.25f, 1.0f, 1.0f, 0.0f, 8.0, 2.0, R, ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(c, 2.0, 1e-12);
    EXPECT_NEAR(R, 4.0, 1e-12);
    c = RWAZERO(0.25f, 1.0f, 1.0f, 0.5f, 8.0, 2.0, R, ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(c * R, 8.0, 1e-4 * 8.0);
    EXPECT_NEAR(c * (1.0 + 3.0 / (1.0 + 0.5 * c)), 8.0, 1e-4);
    for (float nF : {0.7f, 1.5f}) {
        c = RWAZERO(0.25f, 1.0f, nF, 0.0f, 8.0, 2.0, R, ok);
        EXPECT_TRUE(ok) << nF;
        EXPECT_NEAR(c + 3.0 * std::pow(c, nF), 8.0, 1e-3) << nF;
        EXPECT_NEAR(R, 1.0 + 3.0 * std::pow(c, nF - 1.0), 1e-6) << nF;
    }
    c = RWAZERO(0.25f, 1.0f, 0.7f, 0.0f, 0.0, 0.0, R, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c, 0.0);
    EXPECT_NEAR(R, 1.0 + 3.0 * std::pow(1e-10, -0.3), 1e-6 * R);
    c = RWAZERO(0.25f, std::nanf(""), 1.5f, 0.0f, 8.0, 2.0, R, ok);
    EXPECT_FALSE(ok);
    // A start value of 1e5 or more is taken without iteration.
    c = RWAZERO(0.25f, 1.0f, 1.5f, 0.0f, 4e5, 1e5, R, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c, 1e5);
}

// The concentration step of a volume whose equilibrium has no solution
// that Newton's method can reach: a negative Langmuir coefficient b = -2
// puts the pole of the isotherm 1 + b c = 0 on the start value c = h / R =
// 0.5 (one particle of 1 kg in 1 m3 of water, retardation 2). The step
// stops with the message that names the volume's cell, wherever it lies,
// and a positive status; it leaves no value that is not a number behind.
TEST_F(RandomWalkKernels, AnEquilibriumThatDoesNotConvergeEndsTheConcentrations) {
    double R = 0.0;
    bool ok = true;
    RWAZERO(0.25f, 1.0f, 1.0f, -2.0f, 1.0, 0.5, R, ok);
    EXPECT_FALSE(ok);
    DIVIERDATA.nvol = 1;
    RANDOM_WALK.mass = 1.0;
    int32_t status = 0;
    MEMWTR(define("rwaret", MEMORYMOD::kReal, 4, 1), std::vector<float>{2.0f}, status);
    MEMWTI(define("rwanzrwa", MEMORYMOD::kInteger, 4, 1), std::vector<int32_t>{1}, status);
    MEMWTD(define("sovvol", MEMORYMOD::kDouble, 8, 1, 2), std::vector<double>{1.0, 1.0}, status);
    MEMWTD(define("rwaeig", MEMORYMOD::kDouble, 8, 1, 1), std::vector<double>{0.0}, status);
    // The volume is wet: its head 2 m above its bottom.
    MEMWTR(define("sovh", MEMORYMOD::kReal, 4, 1), std::vector<float>{2.0f}, status);
    MEMWTR(define("divz", MEMORYMOD::kReal, 4, 1), std::vector<float>{0.0f}, status);
    MEMWTR(define("geoisoth", MEMORYMOD::kReal, 4, 8, 1), std::vector<float>{1.0f, 1.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, status);
    MEMWTI(define("paviso", MEMORYMOD::kInteger, 4, 1), std::vector<int32_t>{1}, status);
    MEMWTR(define("pavne", MEMORYMOD::kReal, 4, 1), std::vector<float>{0.25f}, status);
    const int32_t divizu = define("divizu", MEMORYMOD::kInteger, 4, 1);
    ASSERT_EQ(status, 0);
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", layer " << place.layer);
        PlacedVolumes placed;
        MEMWTI(divizu, std::vector<int32_t>{placed.key(place)}, status);
        ERRORLOGMOD::reset();
        clearOutput();
        RWARHO(false, status);
        EXPECT_GT(status, 0);
        status = 0;
        expectPlace(output(), "Error: The sorption equilibrium in the cell of", place);
        EXPECT_NE(output().find("does not converge (no"), std::string::npos) << output();
        EXPECT_EQ(traceback(), (std::vector<std::string>{"rwarho"}));
        std::vector<double> c(1, -1.0);
        int32_t read = 0;
        MEMRDD(MEMNR("rwaeig"), c, read);
        EXPECT_TRUE(std::isfinite(c[0]));
    }
}

// The isotherm records the walk takes: a volume whose set no record holds
// (set 0 where the table holds set 1) is named by its cell, wherever it
// lies, and the walk ends (RWALK 60, then 70); where every volume has its
// record, nothing is said and the preparation passes.
TEST_F(RandomWalkKernels, AVolumeWithoutItsIsothermIsNamedAndEndsTheWalk) {
    row(3);
    const int32_t n = 3;
    DIVIERDATA.nvol = n;
    DIVIERDATA.dxfv = grid.dxv;
    DIVIERDATA.dyfv = grid.dyv;
    int32_t status = 0;
    MEMWTR(define("divz", MEMORYMOD::kReal, 4, n), grid.zb, status);
    MEMWTR(define("divdz", MEMORYMOD::kReal, 4, n), grid.m, status);
    MEMWTI(define("divindst", MEMORYMOD::kInteger, 4, 8, n), grid.divindst, status);
    MEMWTI(define("divindex", MEMORYMOD::kInteger, 4, static_cast<int32_t>(grid.divindex.size())), grid.divindex,
           status);
    MEMWTR(define("geoisoth", MEMORYMOD::kReal, 4, 8, 1), std::vector<float>{1.0f, 1.0f, 0, 0, 0, 0, 0, 0}, status);
    const int32_t paviso = define("paviso", MEMORYMOD::kInteger, 4, n);
    const int32_t divizu = define("divizu", MEMORYMOD::kInteger, 4, n);
    ASSERT_EQ(status, 0);
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", layer " << place.layer);
        PlacedVolumes placed;
        MEMWTI(divizu, placed.box(3, 3, 1, place), status);
        MEMWTI(paviso, std::vector<int32_t>{1, 0, 1}, status);
        ERRORLOGMOD::reset();
        clearOutput();
        RWAPRE(status);
        EXPECT_GT(status, 0);
        status = 0;
        expectNamedOnceBeforeTheEnd(output(), "Warning: The isotherm is missing in the cell of", place);
        EXPECT_EQ(traceback(), (std::vector<std::string>{"rwapre"}));
        MEMDEL(MEMNR("rwasmin"), status);
        status = 0;
    }
    MEMWTI(paviso, std::vector<int32_t>{1, 1, 1}, status);
    ERRORLOGMOD::reset();
    clearOutput();
    RWAPRE(status);
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(output().find("isotherm"), std::string::npos) << output();
}

// Decay rates: a limiting concentration c1 = 10 lets the rate fall linearly
// to 0 at 10; a decay table with one point gives its rate everywhere, values
// outside the table the nearer end's.
TEST_F(RandomWalkKernels, DecayRates) {
    const float record[8] = {0.0f, 1.0f, 0.0f, 2e-6f, 0.0f, 10.0f, 0.0f, 0.0f};
    const std::span<const float, 8> r(record, 8);
    EXPECT_FLOAT_EQ(isothermDecay(r, 0.0f), 2e-6f);
    EXPECT_FLOAT_EQ(isothermDecay(r, 5.0f), 1e-6f);
    EXPECT_FLOAT_EQ(isothermDecay(r, 20.0f), 0.0f);
    const std::vector<float> one = {1.0f}, rate = {3e-7f};
    EXPECT_FLOAT_EQ(tableDecay(one, rate, 50.0f), 3e-7f);
    const std::vector<float> x = {1.0f, 2.0f, 4.0f}, y = {1.0f, 3.0f, 7.0f};
    EXPECT_FLOAT_EQ(tableDecay(x, y, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(tableDecay(x, y, 3.0f), 5.0f);
    EXPECT_FLOAT_EQ(tableDecay(x, y, 9.0f), 7.0f);
}

// The largest jump: the smallest width of the volume and its first
// neighbours on both sides of each axis.
TEST_F(RandomWalkKernels, JumpLimits) {
    row(3);
    grid.dxv[0] = 4.0f;
    std::vector<float> smin(9);
    jumpLimits(rw(), smin);
    EXPECT_FLOAT_EQ(smin[0], 4.0f);
    EXPECT_FLOAT_EQ(smin[3], 4.0f);
    EXPECT_FLOAT_EQ(smin[6], 10.0f);
    EXPECT_FLOAT_EQ(smin[1], 10.0f);
    EXPECT_FLOAT_EQ(smin[2], 10.0f);
}

// Beside a magnifier's corner: coarse cells of 10 m at (1, 1), (1, 2) and
// (2, 2), the cell (2, 1) divided into 2 x 2 sub-cells of 5 m. The cell at
// (1, 2) meets no sub-cell, but its neighbours along x and y do along the
// other axis: its jumps reach the sub-cells through either, so that its
// largest jump is 5 m along both axes (the first neighbours alone: 10 m).
// The cell at (1, 1) faces the sub-cells along x (5 m) and the coarse cell
// along y (10 m); the one at (2, 2) faces them along y.
TEST_F(RandomWalkKernels, JumpLimitsBesideAMagnifiersCorner) {
    // Volumes: 1 the cell (1, 1); 2 to 5 the sub-cells, by rows from the
    // south-west one; 6 the cell (1, 2); 7 the cell (2, 2). Neighbours in
    // the order +x, +y, upward, -x, -y, downward.
    const std::vector<std::vector<std::vector<int32_t>>> links = {
        {{2, 4}, {6}, {}, {}, {}, {}}, {{3}, {4}, {}, {1}, {}, {}}, {{}, {5}, {}, {2}, {}, {}},
        {{5}, {7}, {}, {1}, {2}, {}},  {{}, {7}, {}, {4}, {3}, {}}, {{7}, {}, {}, {}, {1}, {}},
        {{}, {}, {}, {6}, {4, 5}, {}}};
    const size_t n = links.size();
    grid.divindst.assign(8 * n, 0);
    grid.divindex.clear();
    for (size_t v = 0; v < n; ++v) {
        grid.divindst[8 * v] = static_cast<int32_t>(grid.divindex.size()) + 1;
        for (size_t d = 0; d < 6; ++d) {
            grid.divindst[8 * v + 1 + d] = static_cast<int32_t>(links[v][d].size());
            grid.divindex.insert(grid.divindex.end(), links[v][d].begin(), links[v][d].end());
        }
    }
    grid.xc = {5.0, 12.5, 17.5, 12.5, 17.5, 5.0, 15.0};
    grid.yc = {5.0, 2.5, 2.5, 7.5, 7.5, 15.0, 15.0};
    grid.dxv = {10.0f, 5.0f, 5.0f, 5.0f, 5.0f, 10.0f, 10.0f};
    grid.dyv = grid.dxv;
    grid.zb.assign(n, 0.0f);
    grid.m.assign(n, 10.0f);
    std::vector<float> smin(3 * n);
    jumpLimits(rw(), smin);
    const float expected[7][3] = {{5, 10, 10}, {5, 5, 10}, {5, 5, 10}, {5, 5, 10}, {5, 5, 10}, {5, 5, 10}, {10, 5, 10}};
    for (size_t v = 0; v < n; ++v)
        for (size_t a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(smin[3 * v + a], expected[v][a]) << "volume " << v + 1 << ", axis " << a;
}

// The movement of a row of volumes with a uniform relative velocity.
class RandomWalkMovement : public RandomWalkKernels {
  protected:
    void SetUp() override {
        RandomWalkKernels::SetUp();
        row(10);
        volumes(10);
        counts.assign(10, 0);
        store(1000);
    }
    // The fields of n volumes of 250 m3 of water each, without dispersion,
    // inflow or outflow.
    void volumes(size_t n) {
        retardation.assign(n, 1.0f);
        dispersivity.assign(n, 0.0f);
        smin.assign(3 * n, 10.0f);
        water.assign(n, 250.0);
        inflow.assign(n, 0.0f);
        outflow.assign(n, 0.0f);
        pending.assign(n, 0.0);
        outMass.assign(n, 0.0);
        concentration.assign(n, 0.0);
        work.assign(1000 + n + 1, 0);
    }
    // One particle at x in volume v.
    void one(double x, int32_t v) {
        put(0, v, x, 5.0, 5.0);
        count = 1;
        counts.assign(10, 0);
        counts[static_cast<size_t>(v - 1)] = 1;
    }
    int32_t move(int32_t substeps, float length) {
        MoveInputs in;
        in.retardation = retardation;
        in.dispersivity = dispersivity;
        in.decay = decay;
        in.smin = smin;
        in.head = grid.head;
        in.water = water;
        in.faces = grid.faces();
        in.inflow = inflow;
        in.outflow = outflow;
        MoveWork w{counts, work, pending, outMass, concentration};
        MoveSettings s;
        s.substeps = substeps;
        s.length = length;
        s.capacity = 1000;
        int32_t status = -1;
        RWALKING(rw(), in, list(), count, mass, w, {}, s, balance, status);
        return status;
    }
    std::vector<float> retardation, dispersivity, decay, smin, inflow, outflow;
    std::vector<double> water, pending, outMass, concentration;
    std::vector<int32_t> counts, work;
    int32_t count = 0;
    double mass = 1.0;
    TRANSPORT::Accumulators balance;
};

// Pure advection: 1 m/d for 25 days carries a particle 25 m into the
// third volume after it; retardation 2 halves it; the age grows by the
// interval and the path by the distance.
TEST_F(RandomWalkMovement, AdvectionAtTheVelocityOverRetardation) {
    grid.uniform(0.1f / 86400.0f, 0.0f, 0.0f);
    one(2.0, 1);
    ASSERT_EQ(move(25, 86400.0f), 0);
    EXPECT_NEAR(list().x(0), 27.0, 1e-3);
    EXPECT_EQ(list().volume(0), 3);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[0], 0);
    EXPECT_NEAR(list().age(0), 25.0 * 86400.0, 1.0);
    EXPECT_NEAR(list().path(0), 25.0, 1e-3);
    EXPECT_NEAR(concentration[2], 1.0 / 250.0, 1e-12);
    retardation.assign(10, 2.0f);
    one(2.0, 1);
    ASSERT_EQ(move(25, 86400.0f), 0);
    EXPECT_NEAR(list().x(0), 14.5, 1e-3);
}

// A particle drifting to the model's edge stops on its face, at both ends;
// a sub-step of length 0 moves nothing.
TEST_F(RandomWalkMovement, ParticlesStopAtTheEdges) {
    grid.uniform(1.0f / 86400.0f, 0.0f, 0.0f);
    one(95.0, 10);
    ASSERT_EQ(move(2, 86400.0f), 0);
    EXPECT_DOUBLE_EQ(list().x(0), 100.0);
    grid.uniform(-1.0f / 86400.0f, 0.0f, 0.0f);
    one(5.0, 1);
    ASSERT_EQ(move(2, 86400.0f), 0);
    EXPECT_DOUBLE_EQ(list().x(0), 0.0);
    one(5.0, 1);
    ASSERT_EQ(move(1, 0.0f), 0);
    EXPECT_DOUBLE_EQ(list().x(0), 5.0);
}

// A move that passes the corner of a dry volume is reflected on its face.
// Four volumes of 10 m, 2 x 2, volume 4 (the north-east one) dry (its head
// at its bottom); the water moves at 0.05 of a width a day along x and y,
// slowing down to 0 at the faces towards the dry volume (the north face of
// volume 2, the east face of volume 3). A particle at (9.9, 9.9) m in
// volume 1 heads for the corner: its first move runs until it reaches
// 1.001 of the widths in x and in y at once (0.22 days), which is beyond
// both faces, and ends 0.01 m into the dry volume; it enters volume 2
// (x first) and is reflected on the dry volume's face, at y = 9.99 m. The
// rest of the day the water carries it towards that face by 0.05 (1 -
// eta) a day, so that it ends 0.01 x exp(-0.05 x 0.78) = 0.0096 m before
// it, and 0.05 x 10 m x 0.78 d = 0.39 m further east, x = 10.40 m. Stopped
// on the face, it stayed at y = 10 m, where the velocity towards the dry
// volume is 0, for good.
TEST_F(RandomWalkMovement, AMoveIntoADryCornerIsReflectedOnTheDryVolumesFace) {
    grid.build(2, 2, 1);
    const size_t n = 4;
    volumes(n);
    const float u = 0.05f / 86400.0f;
    grid.uniform(u, u, 0.0f);
    const int32_t dry = grid.volume(2, 2, 1), east = grid.volume(2, 1, 1), north = grid.volume(1, 2, 1);
    grid.head[static_cast<size_t>(dry - 1)] = grid.zb[static_cast<size_t>(dry - 1)];
    grid.fx[2 * static_cast<size_t>(dry - 1)] = grid.fx[2 * static_cast<size_t>(dry - 1) + 1] = 0.0f;
    grid.fy[2 * static_cast<size_t>(dry - 1)] = grid.fy[2 * static_cast<size_t>(dry - 1) + 1] = 0.0f;
    grid.fy[2 * static_cast<size_t>(east - 1) + 1] = 0.0f;
    grid.fx[2 * static_cast<size_t>(north - 1) + 1] = 0.0f;
    put(0, grid.volume(1, 1, 1), 9.9, 9.9, 5.0);
    count = 1;
    counts.assign(n, 0);
    counts[static_cast<size_t>(grid.volume(1, 1, 1) - 1)] = 1;
    ASSERT_EQ(move(1, 86400.0f), 0);
    EXPECT_EQ(list().volume(0), east);
    EXPECT_EQ(counts[static_cast<size_t>(east - 1)], 1);
    EXPECT_EQ(counts[static_cast<size_t>(dry - 1)], 0);
    const double moved = 0.22 * 86400.0, left = 86400.0 - moved;
    EXPECT_NEAR(list().y(0), 10.0 - 0.01 * std::exp(-0.05 * left / 86400.0), 2e-4);
    EXPECT_NEAR(list().x(0), 10.01 + 0.5 * left / 86400.0, 2e-3);
}

// The rise along a sloping bottom is that of the water's layer, towards
// the neighbour of the half the particle is in: a row of three volumes of
// 10 m, 10 m thick, the third one's bottom 2 m above the others' (the
// slope 2 x 2 m / (10 m + 10 m) = 0.2 towards it, 2 m between centres 10 m
// apart). The water moves west at 0.01 of
// a width a day; a particle at x = 17 m, z = 5 m in the middle volume
// (the eastern half, so the slope towards the third volume) moves 0.1 m
// west in a day, and along the slope 0.1 m x 0.2 = 0.02 m down when the
// third volume is wet (z = 4.98 m). When it is dry (its head at its
// bottom), it holds no water and the slope towards it is none of the
// water's layer: the particle keeps z = 5 m (it fell to 4.98 m before).
TEST_F(RandomWalkMovement, TheSlopeTowardsADryNeighbourIsNoSlopeOfTheLayer) {
    struct Case {
        bool dry;
        double z;  // m, by hand
    };
    for (const Case& c : {Case{false, 4.98}, Case{true, 5.0}}) {
        SCOPED_TRACE(c.dry ? "the neighbour is dry" : "the neighbour is wet");
        row(3);
        volumes(3);
        grid.zb[2] = 2.0f;
        grid.head[2] = c.dry ? 2.0f : 1000.0f;
        grid.uniform(-0.01f / 86400.0f, 0.0f, 0.0f);
        put(0, 2, 17.0, 5.0, 5.0);
        count = 1;
        counts.assign(3, 0);
        counts[1] = 1;
        ASSERT_EQ(move(1, 86400.0f), 0);
        EXPECT_EQ(list().volume(0), 2);
        EXPECT_NEAR(list().x(0), 16.9, 1e-4);
        EXPECT_NEAR(list().z(0), c.z, 1e-4);
    }
}

// Decay: mass per particle x (1 - exp(-lambda dt)) per particle is taken;
// the booked decay equals the particles removed plus what stays pending,
// and the balance terms close the change of the particle mass.
TEST_F(RandomWalkMovement, DecayRemovesParticlesAndBooksTheMass) {
    decay.assign(10, static_cast<float>(std::log(2.0) / 86400.0));
    std::vector<double> start(10, 0.0);
    start[4] = 400.0;
    int32_t status = 0;
    RWASET(start, list(), count, counts, work, mass, 1000, rw(), grid.faces(), 0.0f,
           Placement::kWhereReached, {}, status);
    ASSERT_EQ(count, 400);
    ASSERT_EQ(move(1, 86400.0f), 0);
    EXPECT_NEAR(balance.decay[0], 200.0, 1e-4);  // the rate is a real
    EXPECT_EQ(count, 200);
    EXPECT_NEAR(400.0 + balance.sources[0] + balance.sinks[0] - balance.decay[0], count * mass, 1e-9);
}

// Dispersion alone: the jumps of many particles spread them with the
// variance 2 alpha v t along the flow (here 2 x 1 m x 1 m/d x 4 d = 8 m2);
// with 1000 particles the sample variance lies within 4 x 8 x sqrt(2 /
// 1000) = 1.4 m2.
TEST_F(RandomWalkMovement, DispersionSpreadsAsTwoAlphaVT) {
    grid.uniform(0.1f / 86400.0f, 0.0f, 0.0f);
    dispersivity.assign(10, 1.0f);
    for (size_t k = 0; k < 1000; ++k) put(k, 3, 25.0, 5.0, 5.0);
    count = 1000;
    counts.assign(10, 0);
    counts[2] = 1000;
    ASSERT_EQ(move(4, 86400.0f), 0);
    double mean = 0.0, var = 0.0;
    for (size_t k = 0; k < 1000; ++k) mean += list().x(k);
    mean /= 1000.0;
    for (size_t k = 0; k < 1000; ++k) var += (list().x(k) - mean) * (list().x(k) - mean);
    var /= 999.0;
    EXPECT_NEAR(mean, 29.0, 4.0 * std::sqrt(8.0 / 1000.0));
    EXPECT_NEAR(var, 8.0, 1.4);
    EXPECT_EQ(recount(count), counts);
}

// Divisions that the data can make zero are guarded: a volume of no width
// on the particle's way, a volume without water, and a thinning of a store
// that holds no particle (the first placement overflowing it) leave finite
// positions, concentrations and masses.
TEST_F(RandomWalkMovement, ZeroWidthsWaterAndParticleCountsAreGuarded) {
    grid.uniform(0.1f / 86400.0f, 0.0f, 0.0f);
    dispersivity.assign(10, 1.0f);
    grid.dxv[2] = 0.0f;  // volume 3 has no width
    water[3] = 0.0;      // volume 4 holds no water
    for (size_t k = 0; k < 50; ++k) put(k, 2, 15.0, 5.0, 5.0);
    for (size_t k = 50; k < 100; ++k) put(k, 4, 35.0, 5.0, 5.0);
    count = 100;
    counts.assign(10, 0);
    counts[1] = 50;
    counts[3] = 50;
    ASSERT_EQ(move(5, 86400.0f), 0);
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        EXPECT_TRUE(std::isfinite(list().x(k)) && std::isfinite(list().y(k)) && std::isfinite(list().z(k))) << k;
        EXPECT_GE(list().volume(k), 1);
    }
    for (double c : concentration) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(concentration[3], 0.0);
    EXPECT_EQ(recount(count), counts);
    // Thinning an empty store: the mass per particle grows as a thinning by
    // a third would make it and stays finite.
    int32_t none = 0, status = -1;
    std::vector<int32_t> zero(10, 0);
    double m = 2.0;
    RWAREORG(list(), none, zero, work, m, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(none, 0);
    EXPECT_DOUBLE_EQ(m, 3.0);
}

}  // namespace
