// The routines of the parameter identification on small models held in the
// store: the zone factors applied to the element parameters, the initial
// steps, the deviations at the observation points, the objective function,
// the interpolation of a step, the run listing, the state files and the
// Gauss-Newton step. Expected values are worked out by hand from the
// definitions (stated at each case); whole identification runs are in
// tests/regression/identification_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/input/identification_state.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "engine/modelbuild/pavier_data.h"
#include "engine/identification/pident.h"
#include "engine/identification/pident_data.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "engine/input/zones.h"

namespace {

namespace fs = std::filesystem;

class Identification : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        RUN.control.calculationKind = 2;
    }

    // The zones: names per kind (kinds 1 to 9), the counts, the increment
    // vector and "geofakto" with every factor and bound 1.
    void zones(const std::array<std::vector<std::string>, 9>& names) {
        ZONES = ZoneTable{};
        ZONES.read = true;
        for (size_t k = 0; k < 9; ++k) {
            for (const std::string& n : names[k]) ZONES.names[k].push_back(FIXEDTEXT::fit(n, 9));
            ZONES.count[k] = static_cast<int32_t>(names[k].size());
            ZONES.largest = std::max(ZONES.largest, ZONES.count[k]);
            ZONES.total += ZONES.count[k];
        }
        ZONES.values.assign(static_cast<size_t>(ZONES.total) + 1, 0.0f);
        nz_ = std::max(ZONES.largest, 1);
        const int32_t index = define(ARR::geofakto, kReal, 4, nz_, 9, 3);
        int32_t status = 0;
        MEMWTR(index, std::vector<float>(static_cast<size_t>(nz_) * 27, 1.0f), status);
    }
    // Factor, lower and upper bound of zone z of kind k.
    void factor(int32_t k, int32_t z, float f, float lo = 0.1f, float hi = 10.0f) {
        int32_t status = 0;
        const int32_t index = MEMNR(ARR::geofakto);
        for (auto [plane, v] : {std::pair{1, f}, {2, lo}, {3, hi}})
            MEMWR3(index, std::span<const float>(&v, 1), z, z, k, k, plane, plane, status);
        ASSERT_EQ(status, 0);
    }
    float fakto(int32_t k, int32_t z, int32_t plane = 1) {
        float v = 0.0f;
        int32_t status = 0;
        MEMRR3(MEMNR(ARR::geofakto), std::span<float>(&v, 1), z, z, k, k, plane, plane, status);
        return v;
    }
    void reals(std::string_view name, const std::vector<float>& v, int32_t d1, int32_t d2 = 0, int32_t d3 = 0) {
        int32_t status = 0;
        MEMWTR(define(name, kReal, 4, d1, d2, d3), v, status);
        ASSERT_EQ(status, 0) << name;
    }
    std::vector<float> reals(std::string_view name) {
        std::vector<float> v(static_cast<size_t>(entry(MEMNR(name)).elementCount()));
        int32_t status = 0;
        MEMRDR(MEMNR(name), v, status);
        return v;
    }
    void integers(std::string_view name, const std::vector<int32_t>& v, int32_t d1, int32_t d2 = 0) {
        int32_t status = 0;
        MEMWTI(define(name, kInteger, 4, d1, d2), v, status);
        ASSERT_EQ(status, 0) << name;
    }
    // Observation points with their measured heads at row 2 of a time list
    // of two rows, which is an observation time.
    void points(const std::vector<float>& measured, const std::vector<int32_t>& partners = {}) {
        const int32_t ng = static_cast<int32_t>(measured.size());
        MESSSTELLEN::nmess = ng;
        MESSSTELLEN::flaggedTimes = 1;
        int32_t status = 0;
        MESSSTELLEN::ALLOCPEGBEWG(ng, 2, false, status);
        for (int32_t i = 1; i <= ng; ++i) MESSSTELLEN::PEGBEWG.head(2, i) = measured[static_cast<size_t>(i - 1)];
        reals(ARR::contim, {0.0f, 86400.0f}, 2);
        const int32_t flags = define(ARR::pivltim, kLogical, 1, 2);
        std::vector<std::byte> bytes = {std::byte{0}, std::byte{1}};
        MEMRW(MEMORYMOD::pool(), bytes, flags, 2, kLogical, status);
        std::vector<int32_t> p = partners;
        p.resize(static_cast<size_t>(ng), 0);
        integers(ARR::pivkop, p, ng);
        piddh();
        CURRENT_INTERVAL.row = 1;
        ASSERT_EQ(status, 0);
    }
    void piddh() {
        const int32_t ng = std::max(MESSSTELLEN::nmess, 1), nt = std::max(MESSSTELLEN::flaggedTimes, 1);
        reals(ARR::piddh, std::vector<float>(static_cast<size_t>(ng) * nt * (ZONES.total + 1), 0.0f), ng, nt,
              ZONES.total + 1);
    }
    // The deviations of run r at observation time 1.
    void deviations(int32_t r, const std::vector<float>& d) {
        int32_t status = 0;
        MEMWR3(MEMNR(ARR::piddh), d, 1, static_cast<int32_t>(d.size()), 1, 1, r, r, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<float> slab(int32_t t, int32_t r) {
        std::vector<float> v(static_cast<size_t>(MESSSTELLEN::nmess));
        int32_t status = 0;
        MEMRR3(MEMNR(ARR::piddh), v, 1, MESSSTELLEN::nmess, t, t, r, r, status);
        return v;
    }
    // The project's file-name table in a folder of the test, made the
    // current folder.
    fs::path project() {
        const fs::path folder = tempDir();
        std::ofstream(folder / "filname") << "geoout   ./result\ngeosav   ./run\ncatpro   ./protokol.txt\n";
        return folder;
    }

    int32_t nz_ = 1;
};

// ---------------------------------------------------------------------------
// The zone factors applied to the element parameters.

class ZoneFactors : public Identification {
  protected:
    // Four volumes of one sub-layer: kf 1e-4, 2e-4, 3e-4, 4e-4, leakage 1e-8,
    // porosity 0.2 (0.6 in volume 4), storage 1e-3, dispersivity 10,
    // retardation 2; two boundary conditions.
    void SetUp() override {
        Identification::SetUp();
        DIVIERDATA.nvol = 4;
        zones({{{"sand", "clay"}, {"leak"}, {"rain"}, {"pore"}, {"store"}, {"edge"}, {"disp"}, {"sorb"}, {"conc"}}});
        reals(ARR::pidpar,
              {1e-4f, 2e-4f, 3e-4f, 4e-4f, 1e-8f, 1e-8f, 1e-8f, 1e-8f, 0.2f, 0.2f, 0.2f, 0.6f,
               1e-3f, 1e-3f, 1e-3f, 1e-3f, 10.0f, 10.0f, 10.0f, 10.0f, 2.0f, 2.0f, 2.0f, 2.0f},
              4, 6);
        for (std::string_view name : {ARR::pavkf, ARR::pavne, ARR::pavs0, ARR::pavleak, ARR::pavldis, ARR::pavreta})
            reals(name, std::vector<float>(4, -1.0f), 4);
        define(ARR::georbn, kCharacter, 16, 2);
        for (bool& read : IDENTIFICATION.factorTable) read = true;
    }
    // Zone records: volume, zone of each kind, the boundary conditions of
    // kinds ra and rm.
    void records(const std::vector<std::array<int32_t, 12>>& rows) {
        std::vector<int32_t> words;
        for (const auto& r : rows) words.insert(words.end(), r.begin(), r.end());
        integers(ARR::pivzone, words, 12, static_cast<int32_t>(rows.size()));
    }
    int32_t pidset(int32_t ns = 1) {
        int32_t status = 0;
        AREABOPN("pidset", status);
        PIDSET(ns, status);
        int32_t closed = 0;
        AREABCLS("pidset", closed);
        return status;
    }
};

TEST_F(ZoneFactors, FactorsOfOneGiveTheUnfactoredParameters) {
    records({{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, {{3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    IDENTIFICATION_RUN.observationTime = 5;
    ASSERT_EQ(pidset(), 0) << output();
    EXPECT_EQ(reals(ARR::pavkf), (std::vector<float>{1e-4f, 2e-4f, 3e-4f, 4e-4f}));
    EXPECT_EQ(reals(ARR::pavleak), std::vector<float>(4, 1e-8f));
    EXPECT_EQ(reals(ARR::pavreta), std::vector<float>(4, 2.0f));
    EXPECT_EQ(reals(ARR::pidgwn), std::vector<float>(4, 1.0f));
    EXPECT_EQ(reals(ARR::pidrafak), std::vector<float>(2, 1.0f));
    // Kind 2 writes no factors of the migration boundary conditions.
    EXPECT_EQ(MEMNR(ARR::pidrmfak), 0);
    EXPECT_EQ(IDENTIFICATION_RUN.observationTime, 0);
}

// Every kind on volume 1 (zone 1 of each), with factor f = factor +
// increment: kf, leakage, storage and dispersivity multiplied, porosity
// multiplied and capped at 1, retardation multiplied and floored at 1, the
// recharge factor and the boundary factors set.
TEST_F(ZoneFactors, EachKindActsOnItsParameter) {
    RUN.control.calculationKind = 4;
    records({{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1}}, {{4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}});
    factor(1, 1, 2.0f);
    ZONES.values[0] = 0.5f;  // increment of parameter 1 (kf-sand)
    factor(2, 1, 3.0f);
    factor(3, 1, 0.7f);
    factor(4, 1, 2.0f);
    factor(5, 1, 4.0f);
    factor(6, 1, 1.5f);
    factor(7, 1, 0.5f);
    factor(8, 1, 0.25f, 0.1f, 0.2f);
    factor(9, 1, 0.9f);
    ASSERT_EQ(pidset(), 0) << output();
    EXPECT_FLOAT_EQ(reals(ARR::pavkf)[0], 2.5e-4f);
    EXPECT_FLOAT_EQ(reals(ARR::pavleak)[0], 3e-8f);
    EXPECT_FLOAT_EQ(reals(ARR::pidgwn)[0], 0.7f);
    EXPECT_FLOAT_EQ(reals(ARR::pavne)[0], 0.4f);
    // 2 x 0.6 capped.
    EXPECT_EQ(reals(ARR::pavne)[3], 1.0f);
    EXPECT_FLOAT_EQ(reals(ARR::pavs0)[0], 4e-3f);
    EXPECT_EQ(reals(ARR::pidrafak), (std::vector<float>{1.0f, 1.5f}));
    EXPECT_FLOAT_EQ(reals(ARR::pavldis)[0], 5.0f);
    // 0.25 x 2 = 0.5, floored at 1; the bounds rise to 1 / 2.
    EXPECT_EQ(reals(ARR::pavreta)[0], 1.0f);
    EXPECT_EQ(fakto(8, 1, 2), 0.5f);
    EXPECT_EQ(fakto(8, 1, 3), 0.5f);
    EXPECT_FLOAT_EQ(reals(ARR::pidrmfak)[0], 0.9f);
    // Volumes without a record keep their parameters.
    EXPECT_EQ(reals(ARR::pavkf)[1], 2e-4f);
    // Calling again recomputes from the unfactored parameters.
    ASSERT_EQ(pidset(), 0);
    EXPECT_FLOAT_EQ(reals(ARR::pavkf)[0], 2.5e-4f);
}

TEST_F(ZoneFactors, AKindWithoutItsFactorTableIsNotApplied) {
    records({{{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    factor(1, 1, 3.0f);
    IDENTIFICATION.factorTable[0] = false;
    ASSERT_EQ(pidset(), 0);
    EXPECT_EQ(reals(ARR::pavkf), (std::vector<float>{1e-4f, 2e-4f, 3e-4f, 4e-4f}));
    // Two records of one volume: the multiplying kinds apply both.
    IDENTIFICATION.factorTable[0] = true;
    records({{{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    factor(1, 2, 2.0f);
    ASSERT_EQ(pidset(), 0);
    EXPECT_FLOAT_EQ(reals(ARR::pavkf)[0], 6e-4f);
}

// A porosity derived from kf follows the factored kf when the volume has a
// kf zone and no porosity zone: 0.4 + 0.05 log10(8e-4) = 0.24485.
TEST_F(ZoneFactors, ADerivedPorosityFollowsTheFactoredKf) {
    PAVIERDATA.porosityFromKf = {1, 0, 0, 0, 0, 0, 0, 0};
    records({{{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    factor(1, 1, 8.0f);
    ASSERT_EQ(pidset(), 0);
    EXPECT_NEAR(reals(ARR::pavne)[0], 0.4 + 0.05 * std::log10(8e-4), 1e-5);
    // The porosity of volume 2 came from the input.
    EXPECT_EQ(reals(ARR::pavne)[1], 0.2f);
}

TEST_F(ZoneFactors, ThreeSubLayersGoToTheirOwnArrays) {
    reals(ARR::pidpar,
          {1e-4f, 1e-4f, 1e-4f, 1e-4f, 2e-4f, 2e-4f, 2e-4f, 2e-4f, 3e-4f, 3e-4f, 3e-4f, 3e-4f,
           1e-8f, 1e-8f, 1e-8f, 1e-8f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f,
           0.3f, 0.3f, 0.3f, 0.3f, 1e-3f, 1e-3f, 1e-3f, 1e-3f, 10.0f, 10.0f, 10.0f, 10.0f,
           1.0f, 1.0f, 1.0f, 1.0f},
          4, 10);
    reals(ARR::pavkfs, std::vector<float>(12, 0.0f), 3, 4);
    reals(ARR::pavnes, std::vector<float>(12, 0.0f), 3, 4);
    records({{{2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}});
    factor(1, 1, 2.0f);
    factor(4, 1, 4.0f);
    ASSERT_EQ(pidset(3), 0) << output();
    const std::vector<float> kfs = reals(ARR::pavkfs), nes = reals(ARR::pavnes);
    EXPECT_FLOAT_EQ(kfs[3], 2e-4f);
    EXPECT_FLOAT_EQ(kfs[4], 4e-4f);
    EXPECT_FLOAT_EQ(kfs[5], 6e-4f);
    EXPECT_FLOAT_EQ(nes[3], 0.4f);
    EXPECT_FLOAT_EQ(nes[4], 0.8f);
    EXPECT_EQ(nes[5], 1.0f);
    EXPECT_FLOAT_EQ(kfs[0], 1e-4f);
    EXPECT_EQ(reals(ARR::pavkf), std::vector<float>(4, -1.0f));
}

TEST_F(ZoneFactors, ParametersOfTheWrongSizeAreAnErrorNotARead) {
    records({{{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    reals(ARR::pidpar, std::vector<float>(6, 1.0f), 1, 6);
    EXPECT_GT(pidset(), 0);
    EXPECT_NE(output().find("Type length or dimension is incorrect"), std::string::npos) << output();
    EXPECT_EQ(traceback().front(), "pidset");
}

// ---------------------------------------------------------------------------
// The initial steps.

// Factor and bounds of each parameter, the step expected: 5 % towards the
// farther bound, less when it is nearer, downwards on a tie.
TEST_F(Identification, InitialStepsMoveTowardsTheFartherBound) {
    struct Case {
        float f, lo, hi, step;
    };
    const std::vector<Case> cases = {
        {1.0f, 0.1f, 10.0f, 0.05f},   // the upper bound is farther
        {1.0f, 0.9f, 1.02f, -0.05f},  // the lower bound is farther
        {1.0f, 0.5f, 1.5f, -0.05f},   // midway: down
        {1.0f, 0.99f, 1.0f, -0.01f},  // at the upper bound, the lower 1 % away
        {1.0f, 1.0f, 1.01f, 0.01f},   // at the lower bound
        {1.0f, 1.0f, 1.0f, 0.0f},     // factor and bounds equal
        {0.0f, -1.0f, 1.0f, 0.0f},    // a factor of 0
    };
    std::vector<std::string> names;
    for (size_t k = 0; k < cases.size(); ++k) names.push_back("z" + std::to_string(k));
    zones({{names, {}, {}, {}, {}, {}, {}, {}, {}}});
    for (size_t k = 0; k < cases.size(); ++k)
        factor(1, static_cast<int32_t>(k + 1), cases[k].f, cases[k].lo, cases[k].hi);
    ZONES.values.assign(ZONES.values.size(), 7.0f);
    int32_t status = 0;
    PIDINIT(status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> steps = reals(ARR::piddf);
    const size_t n = cases.size();
    ASSERT_EQ(steps.size(), n * n);
    for (size_t p = 0; p < n; ++p)
        for (size_t q = 0; q < n; ++q)
            EXPECT_NEAR(steps[q * n + p], p == q ? cases[p].step : 0.0f, 1e-6f) << p << " " << q;
    EXPECT_EQ(ZONES.values, std::vector<float>(n + 1, 0.0f));
}

// ---------------------------------------------------------------------------
// The deviations at the observation points.

TEST_F(Identification, HeadDeviationsAreStoredAtObservationTimes) {
    zones({{{"a", "b"}, {}, {}, {}, {}, {}, {}, {}, {}}});
    points({12.5f, 0.0f, -1e38f, 20.0f, 7.0f});
    reals(ARR::sovpeg, {12.5f, 11.0f, 11.0f, 19.25f, 0.0f}, 5);
    IDENTIFICATION_RUN.runIndex = 3;
    IDENTIFICATION_RUN.observationTime = 0;
    int32_t status = 0;
    PIDENT(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(IDENTIFICATION_RUN.observationTime, 1);
    // An exact match is a measured value; a measured or computed head of 0
    // or below -5e37 is none.
    EXPECT_EQ(slab(1, 3), (std::vector<float>{1e-20f, 0.0f, 0.0f, 0.75f, 0.0f}));
    EXPECT_EQ(slab(1, 1), std::vector<float>(5, 0.0f));
    // A row whose end is no observation time stores nothing.
    CURRENT_INTERVAL.row = 0;
    PIDENT(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(IDENTIFICATION_RUN.observationTime, 1);
    // An observation time beyond those of "piddh" is an error, not a write
    // beyond it.
    CURRENT_INTERVAL.row = 1;
    PIDENT(status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"piddh", "pident"}));
}

// Concentration deviations (calculation kind 4, two components): per point
// the relative deviations e = (measured - computed) / measured of the
// components measured above 0, root of their squares over their number,
// with the sign of the largest.
TEST_F(Identification, ConcentrationDeviationsAreRelativeAndSigned) {
    RUN.control.calculationKind = 4;
    RUN.control.transport.nrho = 2;
    RUN.control.transport.nrhm = 0;
    zones({{{"a"}, {}, {}, {}, {}, {}, {}, {}, {}}});
    points({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    // Measured values of row 2 (row 1: none) and computed values per point
    // and component.
    const std::vector<float> u1 = {2.0f, 2.0f, 2.0f, 2.0f, 0.0f}, u2 = {0.0f, 4.0f, 4.0f, 0.0f, -1.0f};
    const std::vector<float> v1 = {1.0f, 1.0f, 3.0f, 2.0f, 1.0f}, v2 = {5.0f, 6.0f, 4.0f, 9.0f, 1.0f};
    std::vector<float> measured(5 * 2 * 2, -1e38f);
    for (size_t i = 0; i < 5; ++i) {
        measured[i + 5 * (1 + 2 * 0)] = u1[i];
        measured[i + 5 * (1 + 2 * 1)] = u2[i];
    }
    reals(ARR::pembeweg, measured, 5, 2, 2);
    std::vector<float> computed = v1;
    computed.insert(computed.end(), v2.begin(), v2.end());
    reals(ARR::trapeg, computed, 5, 2);
    IDENTIFICATION_RUN.runIndex = 2;
    IDENTIFICATION_RUN.observationTime = 0;
    int32_t status = 0;
    PIDENT(status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> d = slab(1, 2);
    // 1: only the first component measured, e = 0.5.
    EXPECT_NEAR(d[0], 0.5f, 1e-6f);
    // 2: e = 0.5 and -0.5, the first the largest: +sqrt(0.5) / 2.
    EXPECT_NEAR(d[1], std::sqrt(0.5f) / 2.0f, 1e-6f);
    // 3: e = -0.5 and 0: -0.5 / 2.
    EXPECT_NEAR(d[2], -0.25f, 1e-6f);
    // 4: an exact match is still a measured value.
    EXPECT_EQ(d[3], 1e-20f);
    // 5: nothing measured above 0.
    EXPECT_EQ(d[4], 0.0f);

    // Measured values of the first component only: the second does not
    // count, and no value beyond the measured table is read.
    MEMDEL(MEMNR(ARR::pembeweg), status);
    reals(ARR::pembeweg, std::vector<float>(measured.begin(), measured.begin() + 10), 5, 2, 1);
    IDENTIFICATION_RUN.observationTime = 0;
    PIDENT(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NEAR(slab(1, 2)[1], 0.5f, 1e-6f);
    // Without computed concentrations the step fails with its traceback.
    MEMDEL(MEMNR(ARR::trapeg), status);
    IDENTIFICATION_RUN.observationTime = 0;
    PIDENT(status);
    EXPECT_GT(status, 0);
    const std::vector<std::string> names = traceback();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"piddr", "pident"}));
}

// ---------------------------------------------------------------------------
// The objective function.

TEST_F(Identification, TheObjectiveIsTheStandardDeviationOfTheMeasuredValues) {
    zones({{{"a"}, {}, {}, {}, {}, {}, {}, {}, {}}});
    // Points 1 and 2 a gradient pair.
    points({1.0f, 1.0f, 1.0f, 1.0f}, {2, 0, 0, 0});
    struct Case {
        std::vector<float> d;
        int32_t n;
        double objective;
    };
    const std::vector<Case> cases = {
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0, 0.0},  // nothing measured
        // One measured value: its magnitude (no division by 0).
        {{0.0f, 0.0f, -0.3f, 0.0f}, 1, 0.3},
        // 0.3, 0.1, 0.2, 0.2 and the pair 0.3 - 0.1: S = 0.18 + 0.04 over 3.
        {{0.3f, 0.1f, 0.2f, 0.2f}, 4, std::sqrt(0.22 / 3.0)},
        // The pair needs both of its points measured.
        {{0.3f, 0.0f, 0.2f, 0.2f}, 3, std::sqrt(0.17 / 2.0)},
    };
    for (const Case& c : cases) {
        deviations(2, c.d);
        float objective = -1.0f;
        int32_t status = 0;
        PIDGUETE(2, objective, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(IDENTIFICATION_RUN.measuredValues, c.n);
        EXPECT_NEAR(objective, c.objective, 1e-6) << c.n;
        EXPECT_TRUE(std::isfinite(objective));
    }
    // Without pairs in calculation kind 4.
    RUN.control.calculationKind = 4;
    deviations(2, {0.3f, 0.1f, 0.2f, 0.2f});
    float objective = 0.0f;
    int32_t status = 0;
    PIDGUETE(2, objective, status);
    EXPECT_NEAR(objective, std::sqrt(0.18 / 3.0), 1e-6);
}

// ---------------------------------------------------------------------------
// The run listing and the interpolation of a step.

TEST_F(Identification, TheRunListingShowsFactorsAndIncrements) {
    zones({{{"sand", "clay"}, {"leak"}, {}, {}, {}, {}, {}, {}, {}}});
    factor(1, 1, 1.5f);
    factor(1, 2, 12345.0f);
    factor(2, 1, 0.25f);
    ZONES.values = {0.0f, 0.075f, -0.0125f, 0.0f};
    int32_t status = 0;
    PIDPFALL(status);
    ASSERT_EQ(status, 0);
    const std::string out = output();
    EXPECT_NE(out.find("The objective function is calculated for zone factors:"), std::string::npos);
    // (9X, A13, F10.5, A, F8.5) after one blank.
    const std::string lead(10, ' ');
    EXPECT_NE(out.find(lead + "kf-sand" + std::string(9, ' ') + "1.50000\n"), std::string::npos) << out;
    // A factor too wide for F10.5 with one decimal less.
    EXPECT_NE(out.find(lead + "kf-clay" + std::string(6, ' ') + "12345.0000 + 0.07500\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find(lead + "lk-leak" + std::string(9, ' ') + "0.25000 - 0.01250\n"), std::string::npos) << out;
}

// The step took kf-sand from 1 to 2 (predicted change -0.5 of the summed
// squares); the objective rose from 0.5 to 0.6 over 5 measured values, an
// actual change of (0.36 - 0.25) 4 = 0.44. Fraction back: 1 + 0.25 (-0.5) /
// (0.44 + 0.5) = 0.86702; the factor becomes 2 - 0.86702 = 1.13298. The
// history of iteration 1 carries it where iteration 0 lists kf-sand.
TEST_F(Identification, AStepThatWorsenedTheObjectiveIsTakenBack) {
    zones({{{"sand", "clay"}, {}, {}, {}, {}, {}, {}, {}, {}}});
    factor(1, 1, 2.0f);
    factor(1, 2, 3.0f);
    int32_t index = define(ARR::pidrgn, kDouble, 8, 2);
    int32_t status = 0;
    MEMWTD(index, std::vector<double>{1.0, 0.0}, status);
    IDENTIFICATION.iterations = 1;
    IDENTIFICATION.history[0][0] = 0.5f;
    IDENTIFICATION.history[1][0] = 0.6f;
    std::array<int32_t, 3> label{};
    MOVCTI("kf-sand     ", label, 12);
    for (size_t w = 0; w < 3; ++w) IDENTIFICATION.history[0][6 + w] = std::bit_cast<float>(label[w]);
    IDENTIFICATION_RUN.predictedChange = -0.5f;
    IDENTIFICATION_RUN.measuredValues = 5;
    PIDINTER(status);
    ASSERT_EQ(status, 0) << output();
    const float expected = 2.0f - (1.0f + 0.25f * -0.5f / (0.44f + 0.5f));
    EXPECT_NEAR(fakto(1, 1), expected, 1e-5f);
    EXPECT_EQ(fakto(1, 2), 3.0f);
    EXPECT_NEAR(IDENTIFICATION.history[1][9], expected, 1e-5f);
    EXPECT_EQ(IDENTIFICATION.history[1][4], 0.0f);
    EXPECT_NE(output().find("kf-sand" + std::string(10, ' ') + "2.000 -->      1.133"), std::string::npos) << output();
}

// ---------------------------------------------------------------------------
// The state files.

TEST_F(Identification, TheStateFilesHoldFactorsAndHistory) {
    project();
    zones({{{"sand", "clay"}, {}, {"rainfield"}, {}, {}, {}, {}, {}, {}}});
    factor(1, 2, 1.75f);
    factor(3, 1, 0.5f);
    IDENTIFICATION.iterations = 2;
    IDENTIFICATION.history[0][0] = 3.0f;
    IDENTIFICATION.history[1][0] = 2.0f;
    IDENTIFICATION.history[2][0] = 1.0f;
    int32_t status = 0;
    PIDSAVE(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(MEMNR(ARR::pident), 0);
    EXPECT_EQ(MEMNR(ARR::pidguete), 0);
    // Read back by the store's array-file reader.
    std::string name;
    MEMIN(name, "./run/save/pident.geo", status);
    ASSERT_EQ(status, 0);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(MEMNR(ARR::pident), length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, 5);
    EXPECT_EQ(d2, 3);
    const std::vector<float> words = reals(ARR::pident);
    auto word = [&](size_t p, size_t w) { return std::bit_cast<int32_t>(words[5 * p + w]); };
    EXPECT_EQ(word(0, 0), 1);
    EXPECT_EQ(word(1, 0), 1);
    EXPECT_EQ(word(2, 0), 3);
    // "rainfield": "rain", "fiel", "d" and three zero bytes.
    EXPECT_EQ(word(2, 1), ('r' << 24) | ('a' << 16) | ('i' << 8) | 'n');
    EXPECT_EQ(word(2, 3), 'd' << 24);
    EXPECT_EQ(words[5 * 1 + 4], 1.75f);
    EXPECT_EQ(words[5 * 2 + 4], 0.5f);
    MEMIN(name, "./run/save/pidguete.geo", status);
    ASSERT_EQ(status, 0);
    MEMDIM(MEMNR(ARR::pidguete), length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, 26);
    EXPECT_EQ(d2, 2);
    const std::vector<float> history = reals(ARR::pidguete);
    EXPECT_EQ(history[0], 3.0f);
    EXPECT_EQ(history[26], 2.0f);
    // Nothing but the two files is left in the folder.
    size_t files = 0;
    for (const auto& f : fs::directory_iterator("run/save")) files += f.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

// A state file that cannot take the place of its target (here a folder of
// that name) is an error; the target stays as it was and no temporary file
// is left beside it. The factor file before it was written complete.
TEST_F(Identification, AStateFileThatCannotBeWrittenStaysAsItWas) {
    project();
    zones({{{"sand"}, {}, {}, {}, {}, {}, {}, {}, {}}});
    fs::create_directories("run/save/pidguete.geo");
    std::ofstream("run/save/pidguete.geo/older") << "older state";
    int32_t status = 0;
    PIDSAVE(status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "pidsave") << output();
    std::ifstream in("run/save/pidguete.geo/older");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "older state");
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator("run/save")) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pident.geo", "pidguete.geo"}));
    std::string name;
    MEMIN(name, "./run/save/pident.geo", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name, "pident  ");
}

// ---------------------------------------------------------------------------
// The Gauss-Newton step.

class GaussNewton : public Identification {
  protected:
    // Two kf zones and three points; the deviations of the base run and
    // of the two sensitivity runs (increments 0.1 and 0.2) make the
    // deviations linear in the factors: d = d_B - u1 x1 - u2 x2.
    void SetUp() override {
        Identification::SetUp();
        project();
        zones({{{"west", "east"}, {}, {}, {}, {}, {}, {}, {}, {}}});
        points({100.0f, 100.0f, 100.0f});
        factor(1, 1, 1.0f);
        factor(1, 2, 1.0f);
        int32_t status = 0;
        PIDINIT(status);
        const int32_t steps = MEMNR(ARR::piddf);
        MEMWR2(steps, std::vector<float>{0.1f}, 1, 1, 1, 1, status);
        MEMWR2(steps, std::vector<float>{0.2f}, 2, 2, 2, 2, status);
        ASSERT_EQ(status, 0);
        RUN.control.epsg = 1e-6f;
        RUN.control.epsp = 1e-6f;
        IDENTIFICATION_RUN.measuredValues = 3;
    }
    // Deviations of the base run and the sensitivities u (per unit factor).
    void linear(const std::vector<float>& base, const std::vector<float>& u1, const std::vector<float>& u2) {
        std::vector<float> d1(3), d2(3);
        for (size_t i = 0; i < 3; ++i) {
            d1[i] = base[i] - u1[i] * 0.1f;
            d2[i] = base[i] - u2[i] * 0.2f;
        }
        deviations(3, base);
        deviations(1, d1);
        deviations(2, d2);
    }
    int32_t step() {
        int32_t status = 0;
        PIDGNW(true, status);
        return status;
    }
};

// A linear problem is solved in one step: the base deviations are those of
// factors 0.3 and 0.1 away from 1 (both right-hand sides, 1.925 and 1.575,
// are far from 0, so both parameters take part).
TEST_F(GaussNewton, ALinearProblemIsSolvedInOneStep) {
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.5f, 1.0f, 2.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 0.3f * u1[i] + 0.1f * u2[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_NEAR(fakto(1, 1), 1.3f, 1e-5f);
    EXPECT_NEAR(fakto(1, 2), 1.1f, 1e-5f);
    EXPECT_NE(output().find("Gauss-Newton algorithm yields zone factors:"), std::string::npos) << output();
    EXPECT_EQ(IDENTIFICATION_RUN.stop, 0);
    EXPECT_LT(IDENTIFICATION_RUN.predictedChange, 0.0f);
    EXPECT_TRUE(fs::exists("result/pident00.geo"));
    // The step is kept, and both records of the history name the
    // parameters by falling sensitivity.
    std::vector<double> rgn(2);
    int32_t status = 0;
    MEMRDD(MEMNR(ARR::pidrgn), rgn, status);
    EXPECT_NEAR(rgn[0], 0.3, 1e-5);
    EXPECT_NEAR(rgn[1], 0.1, 1e-5);
    EXPECT_NEAR(IDENTIFICATION.history[1][4], 1.3f, 1e-5f);
}

// A change is limited to half the factor: 1 + 3 becomes 1.5.
TEST_F(GaussNewton, AChangeIsLimitedToHalfTheFactor) {
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.5f, 1.0f, 2.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 3.0f * u1[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_NEAR(fakto(1, 1), 1.5f, 1e-5f);
    EXPECT_NE(output().find("kf-west" + std::string(10, ' ') + "1.000 -->     1.500"), std::string::npos) << output();
}

// A parameter whose sensitivity run did not change the deviations has no
// right-hand side: it is fixed, keeps its factor and has sensitivity 0.
TEST_F(GaussNewton, AParameterThatDoesNotChangeTheObjectiveIsKept) {
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.0f, 0.0f, 0.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 0.3f * u1[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(fakto(1, 2), 1.0f);
    EXPECT_NEAR(fakto(1, 1), 1.3f, 1e-5f);
    std::ifstream in("result/pident00.geo");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("0.000E+00  \n"), std::string::npos) << text;
}

// When no run reacts the iteration stops (message 70) without a step.
TEST_F(GaussNewton, WithoutAReactionTheIterationStops) {
    linear({0.1f, 0.1f, 0.1f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(IDENTIFICATION_RUN.stop, -1);
    EXPECT_NE(output().find("for all the zones, and the iteration is thus"), std::string::npos) << output();
    EXPECT_EQ(fakto(1, 1), 1.0f);
    EXPECT_EQ(MEMNR(ARR::pidrgn), 0);
}

// The reaction is the change of the objective function (as epsg, 0.05
// here, and message 70 give it), and a sensitivity run that lowered it
// lets the step go on however small the change. Three values, N - 1 = 2;
// the second zone's run changes nothing.
// - base 0.02 at every point, the first run 0.006 (a sensitivity 0.14 per
//   unit factor, increment 0.1): objectives sqrt(3 0.02^2 / 2) = 0.024495
//   and 0.0073485, a change of 0.01715 above epsg / 10 = 0.005, while the
//   summed squares change by only 0.0012 - 0.000108 = 0.001092; the step
//   is 0.02 / 0.14 = 0.142857;
// - base 0.002, the first run 0.0015: a change of 0.000612, below 0.005,
//   but lower: the step 0.002 / 0.005 = 0.4 is taken;
// - base 0.002, the first run 0.0025: the same change, higher: no factor
//   lowers the objective, message 70 with the change, 0.001 in its f6.3.
TEST_F(GaussNewton, TheReactionIsTheChangeOfTheObjectiveAndALowerRunGoesOn) {
    struct Case {
        float base, u;  // base deviation at every point, sensitivity of the first zone
        bool stops;
        float factor;  // of the first zone after the step
    };
    for (const Case& c : {Case{0.02f, 0.14f, false, 1.142857f}, Case{0.002f, 0.005f, false, 1.4f},
                          Case{0.002f, -0.005f, true, 1.0f}}) {
        SCOPED_TRACE(c.base);
        SCOPED_TRACE(c.u);
        const size_t from = output().size();
        factor(1, 1, 1.0f);
        factor(1, 2, 1.0f);
        RUN.control.epsg = 0.05f;
        RUN.control.epsp = 0.005f;
        linear({c.base, c.base, c.base}, {c.u, c.u, c.u}, {0.0f, 0.0f, 0.0f});
        ASSERT_EQ(step(), 0) << output();
        const std::string said = std::regex_replace(output().substr(from), std::regex(R"(\s+)"), " ");
        EXPECT_EQ(IDENTIFICATION_RUN.stop, c.stops ? -1 : 0) << said;
        EXPECT_NEAR(fakto(1, 1), c.factor, 1e-4f) << said;
        EXPECT_EQ(fakto(1, 2), 1.0f);
        EXPECT_EQ(said.find("The change of the objective function is smaller than") != std::string::npos, c.stops)
            << said;
        if (c.stops) {
            EXPECT_NE(said.find("smaller than 0.001 m for all the zones"), std::string::npos) << said;
        }
    }
}

// Both parameters at the bound towards which the objective would fall:
// message 80.
TEST_F(GaussNewton, ParametersAtTheirBoundsStopTheIteration) {
    factor(1, 1, 1.0f, 0.5f, 1.0f);
    factor(1, 2, 1.0f, 0.5f, 1.0f);
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.5f, 1.0f, 2.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 0.3f * u1[i] + 0.2f * u2[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(IDENTIFICATION_RUN.stop, -1);
    EXPECT_NE(output().find("parameters have the lower or the upper limit."), std::string::npos) << output();
    EXPECT_EQ(fakto(1, 1), 1.0f);
}

// A parameter whose sensitivity is small beside the other's stays in the
// system: the base deviations are those of factors 0.3 and 0.4 away from 1,
// the second parameter's sensitivities (0.2, 0.4, 0) lie along the first's
// (1, 2, 0.5), and its right-hand side 0.38 is below a quarter of the
// first's 1.975; the step finds both changes. Left out, as by the rule of a
// quarter of the largest sensitivity, the second keeps its factor and the
// first takes the change 1.975 / 5.25 = 0.37619 that makes up for both.
TEST_F(GaussNewton, AWeakParameterStaysInTheSystem) {
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.2f, 0.4f, 0.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 0.3f * u1[i] + 0.4f * u2[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_NEAR(fakto(1, 1), 1.3f, 1e-3f);
    EXPECT_NEAR(fakto(1, 2), 1.4f, 1e-3f);

    linear(base, u1, u2);
    factor(1, 1, 1.0f);
    factor(1, 2, 1.0f);
    IDENTIFICATION_RUN.leaveOutWeak = true;
    ASSERT_EQ(step(), 0) << output();
    IDENTIFICATION_RUN.leaveOutWeak = false;
    EXPECT_EQ(fakto(1, 2), 1.0f);
    double bu = 0.0, uu = 0.0;
    for (size_t i = 0; i < 3; ++i) {
        bu += static_cast<double>(base[i]) * u1[i];
        uu += static_cast<double>(u1[i]) * u1[i];
    }
    EXPECT_NEAR(bu / uu, 0.37619, 1e-4);
    EXPECT_NEAR(fakto(1, 1), 1.37619f, 1e-4f);
}

// A step cut at one factor's limit keeps its direction: the solved changes
// 3 and 0.3 (base deviations of factors 3 and 0.3 away from 1) are both
// shortened to a sixth, so that the first ends on half its factor, 1.5,
// and the second takes 0.05, not its whole 0.3 beside a first cut alone.
TEST_F(GaussNewton, AShortenedStepKeepsItsDirection) {
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.5f, 1.0f, 2.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 3.0f * u1[i] + 0.3f * u2[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_NEAR(fakto(1, 1), 1.5f, 1e-5f);
    EXPECT_NEAR(fakto(1, 2), 1.05f, 1e-4f);
    EXPECT_NE(output().find("Gauss-Newton algorithm yields zone factors:"), std::string::npos) << output();
    EXPECT_LT(IDENTIFICATION_RUN.predictedChange, 0.0f);
}

// A factor on its upper bound whose solved change points outward is held
// there, and the other takes the change that is best with it held: the
// base deviations are those of changes 0.2 and -0.6 (-0.1, -0.2 and -1.1
// m: none 0, which would stand for no reading; the first factor at 1, its
// upper bound; its right-hand side 5.25 * 0.2 - 3.5 * 0.6 = -1.05 lets
// the summed squares fall inward, so it is free), and with the first held
// the second's change is b2 / A22 = (3.5 * 0.2 - 5.25 * 0.6) / 5.25 =
// -0.46667, to 0.53333.
TEST_F(GaussNewton, AFactorOnItsBoundThatWouldMoveOutIsHeldAndTheOthersSolvedAgain) {
    factor(1, 1, 1.0f, 0.5f, 1.0f);
    const std::vector<float> u1 = {1.0f, 2.0f, 0.5f}, u2 = {0.5f, 1.0f, 2.0f};
    std::vector<float> base(3);
    for (size_t i = 0; i < 3; ++i) base[i] = 0.2f * u1[i] - 0.6f * u2[i];
    linear(base, u1, u2);
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(fakto(1, 1), 1.0f);
    EXPECT_NEAR(fakto(1, 2), 1.0f - 2.45f / 5.25f, 1e-4f);
    EXPECT_EQ(IDENTIFICATION_RUN.stop, 0);
}

}  // namespace
