// Well-rate optimisation: the response matrix of two wells on a protection
// target by trial solves against a direct solution of the same system, the
// wells that cannot be tested, the heads at the observation wells by kind,
// the greedy choice, and the optimisation of two wells against one target
// that meets the target level in the number of steps the matrix foretells.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "engine/flow/bruopt.h"
#include "foundation/register/current_interval.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "tests/support/flow_system_fixture.h"
#include "foundation/register/model_time.h"
#include "tests/support/observation_point.h"
#include "foundation/base/runsettings.h"
#include "engine/flow/subrun_flow.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/messstellen.h"
#include "engine/input/well_targets.h"

namespace {

// A strip of seven volumes between fixed heads of 100 m and 90 m (own terms
// 1e4 times their conductance), conductance 1e-3 m2/s between neighbours;
// wells 1 and 2 (equations 1 and 2) are joined to volumes 2 and 6 by 1e-2
// m2/s and take no water (right-hand side 0). The protection target is
// volume 3; observation well 2 is an ordinary gauge at volume 5.
class Optimisation : public FlowSystemFixture {
  protected:
    static constexpr int32_t kWells = 2, kVolumes = 7;
    void SetUp() override {
        FlowSystemFixture::SetUp();
        RUN.unattended = true;
        RUN.control.epsm = 1e-10f;
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 86400.0f;
        for (int32_t w = 0; w < kWells; ++w) system_.node(1e-2, 0.0, 95.0);
        for (int32_t v = 1; v <= kVolumes; ++v) {
            if (v == 1 || v == kVolumes) {
                system_.node(10.0, 10.0 * (v == 1 ? 100.0 : 90.0), 95.0);
            } else {
                system_.node(0.0, 0.0, 95.0);
            }
        }
        system_.connect(1, kWells + 2, 1e-2);
        system_.connect(2, kWells + 6, 1e-2);
        for (int32_t v = 1; v < kVolumes; ++v) system_.connect(kWells + v, kWells + v + 1, 1e-3);
        // The well's own term holds only its connection: its equation is
        // that of its level.
        system_.d[0] = system_.d[1] = 0.0;
        store(system_);
        DIVIERDATA.nvol = kVolumes;
        DIVIERDATA.activeCouplings = kVolumes - 1;
        BOUNDARY_COUNTS.nw = kWells;
        int32_t status = 0;
        MEMWTI(define("bgvnrb", kInteger, 4, kWells), std::vector<int32_t>{1, 1}, status);
        MEMWTR(define("divzmn", kReal, 4, kVolumes), std::vector<float>(kVolumes, 0.0f), status);
        // Boundary records of the two wells: Qmin -0.01 m3/s, no Hmin.
        std::vector<int32_t> records(12 * kWells, 0);
        for (int32_t w = 0; w < kWells; ++w) {
            records[static_cast<size_t>(12 * w + 2)] = 1;  // a constant rate
            records[static_cast<size_t>(12 * w + 6)] = std::bit_cast<int32_t>(-0.01f);
            records[static_cast<size_t>(12 * w + 8)] = std::bit_cast<int32_t>(-1e38f);
        }
        MEMWTI(define("georbg", kInteger, 4, 12, kWells), records, status);
        ASSERT_EQ(status, 0);
        solveInterval();
        MESSSTELLEN::resetPoints();
        MESSSTELLEN::PEGSTAMM.allocated = true;
        MESSSTELLEN::PEGSTAMM.record = {observationPoint("target", 0, {3}, {1.0f}), observationPoint("gauge", 0, {5}, {1.0f})};
        MEMWTI(define("pivkop", kInteger, 4, 2), std::vector<int32_t>{-1, 0}, status);
    }
    void solveInterval() {
        float tol = RUN.control.epsm;
        int32_t node = 0, code = 0, iterations = 0, status = 0;
        ASSERT_TRUE(solveFlowSystem(system_.n(), system_.m(), false, tol, node, code, iterations, status));
        ASSERT_EQ(code, 0);
    }
    std::vector<double> heads() { return storedHeads(system_.n()); }

    // Drawdowns per m3/s taken from equation j, by Gaussian elimination of
    // the dense matrix: an independent answer.
    std::vector<double> response(int32_t j) {
        const size_t n = static_cast<size_t>(system_.n());
        std::vector<double> a = system_.dense(), b(n, 0.0);
        b[static_cast<size_t>(j - 1)] = 1.0;
        for (size_t p = 0; p < n; ++p) {
            for (size_t r = p + 1; r < n; ++r) {
                const double f = a[p * n + r] / a[p * n + p];
                for (size_t c = p; c < n; ++c) a[c * n + r] -= f * a[c * n + p];
                b[r] -= f * b[p];
            }
        }
        std::vector<double> x(n);
        for (size_t p = n; p-- > 0;) {
            double s = b[p];
            for (size_t c = p + 1; c < n; ++c) s -= a[c * n + p] * x[c];
            x[p] = s / a[p * n + p];
        }
        return x;
    }

    struct Result {
        std::vector<float> matrix, rowViolations, pairs;
        int32_t rows = 0, status = 0;
    };
    Result matrix(const std::vector<float>& rates, float violation = 0.3f) {
        WELL_OPTIMISATION.violations = {violation};
        Result r;
        r.matrix.assign(2 * kWells, 0.0f);
        r.rowViolations.assign(1, 0.0f);
        const std::vector<double> h = heads();
        for (int32_t w = 0; w < kWells; ++w) r.pairs.insert(r.pairs.end(), {static_cast<float>(h[w]), -1e38f});
        BRUWIRK(r.matrix, r.rowViolations, r.pairs, rates, std::vector<int32_t>{1, 2},
                std::vector<float>{99.0f, 99.0f}, r.rows, r.status);
        return r;
    }

    FlowSystem system_;
};

TEST_F(Optimisation, ResponseMatrixAgreesWithTheDirectSolution) {
    const std::vector<double> before = heads();
    Result r = matrix({0.0f, 0.0f});
    ASSERT_EQ(r.status, 0) << output();
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.rowViolations[0], 0.3f);
    for (int32_t k = 1; k <= kWells; ++k) {
        SCOPED_TRACE(k);
        const std::vector<double> dh = response(k);
        const double target = dh[kWells + 3 - 1], self = dh[static_cast<size_t>(k - 1)];
        EXPECT_NEAR(r.matrix[static_cast<size_t>(2 * (k - 1))], target, 1e-4 * target);
        EXPECT_NEAR(r.pairs[static_cast<size_t>(2 * (k - 1) + 1)], self, 1e-4 * self);
        EXPECT_EQ(r.matrix[static_cast<size_t>(2 * (k - 1) + 1)], r.matrix[static_cast<size_t>(2 * (k - 1))]);
    }
    // The nearer well acts more on the target.
    EXPECT_GT(r.matrix[0], r.matrix[2]);
    // The interval's system and solution are as they were.
    EXPECT_EQ(heads(), before);
    int32_t status = 0;
    std::vector<double> rs(static_cast<size_t>(system_.n()));
    MEMRDD(MEMNR("solrs"), rs, status);
    EXPECT_EQ(rs, system_.rs);
}

// Wells that are not tested keep an empty column and the self coefficient
// -1e38: a rate within dq of Qmin, a level within 0.01 m of Hmin, a level of
// exactly 0, or a right-hand side above dq / 2.
TEST_F(Optimisation, WellsThatCannotBeTested) {
    struct Case {
        const char* what;
        float rate, hmin, level;
        double rs;
    } cases[] = {{"rate at Qmin + dq", -0.01f + 8.3e-5f, -1e38f, -1.0f, 0.0},
                 {"level near Hmin", 0.0f, 0.0f, -1.0f, 0.0},
                 {"level 0", 0.0f, -1e38f, 0.0f, 0.0},
                 {"right-hand side", 0.0f, -1e38f, -1.0f, 5e-5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        std::vector<int32_t> records(12 * kWells, 0);
        MEMRI1(MEMNR("georbg"), records, 1, 12 * kWells, status);
        const float level = c.level < 0.0f ? static_cast<float>(heads()[0]) : c.level;
        records[8] = std::bit_cast<int32_t>(c.hmin == 0.0f ? level - 0.005f : c.hmin);
        MEMWTI(MEMNR("georbg"), records, status);
        std::vector<double> rs = system_.rs;
        rs[0] = c.rs;
        MEMWTD(MEMNR("solrs"), rs, status);
        solveInterval();
        WELL_OPTIMISATION.violations = {0.3f};
        std::vector<float> m(2 * kWells, 0.0f), rows(1), pairs = {level, -1e38f, static_cast<float>(heads()[1]), -1e38f};
        int32_t count = 0;
        BRUWIRK(m, rows, pairs, std::vector<float>{c.rate, 0.0f}, std::vector<int32_t>{1, 2},
                std::vector<float>{99.0f, 99.0f}, count, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(pairs[1], -1e38f);
        EXPECT_EQ(m[0], 0.0f);
        EXPECT_EQ(m[1], 0.0f);
        EXPECT_GT(m[2], 0.0f);  // the other well is tested
        records[8] = std::bit_cast<int32_t>(-1e38f);
        MEMWTI(MEMNR("georbg"), records, status);
        MEMWTD(MEMNR("solrs"), system_.rs, status);
        solveInterval();
    }
}

// A target without measured head, or with a rise instead of a drawdown,
// gets coefficient 0.
TEST_F(Optimisation, CoefficientsWithoutMeasurementOrBelowTheLimitAre0) {
    WELL_OPTIMISATION.violations = {0.3f};
    std::vector<float> m(2 * kWells, 0.0f), rows(1);
    const std::vector<double> h = heads();
    std::vector<float> pairs = {static_cast<float>(h[0]), -1e38f, static_cast<float>(h[1]), -1e38f};
    int32_t count = 0, status = 0;
    BRUWIRK(m, rows, pairs, std::vector<float>{0.0f, 0.0f}, std::vector<int32_t>{1, 2},
            std::vector<float>{-1e38f, 99.0f}, count, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m, std::vector<float>(4, 0.0f));
    EXPECT_GT(pairs[1], 0.0f);
}

TEST(ObservationHeads, ByKind) {
    // Solution: NW = 1 level (7 m), then volumes 1..3 with heads 10, 4, 12
    // over bottoms 5, 5, 0.
    const std::vector<double> x = {7.0, 10.0, 4.0, 12.0};
    const std::vector<float> z = {5.0f, 5.0f, 0.0f};
    const std::vector<MESSSTELLEN::T_PEGSTAMM> points = {
        observationPoint("a", 0, {1, 3}, {0.5f, 0.5f}),  // wet: 11
        observationPoint("b", 0, {2, 1}, {0.5f, 0.5f}),  // first dry: 0
        observationPoint("c", 0, {1, 2}, {0.5f, 0.5f}),  // a later one dry: undefined
        observationPoint("d", -2, {2}, {2.0f}),          // no dry test: 8
        observationPoint("e", -1, {2}, {1.0f}),          // 4
        observationPoint("f", -3, {1}, {1.0f}),          // 0
    };
    std::vector<double> values(points.size());
    int32_t status = 0;
    BRUOPTPG(x, z, points, 1, values, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(values, (std::vector<double>{11.0, 0.0, -1e38f, 8.0, 4.0, 0.0}));
}

// The greedy cover: three targets, three wells. Well 2 has the largest sum;
// it reaches targets 1 and 2. Of the targets nobody reaches (3), well 3 has
// the larger coefficient. Well 1 is never chosen.
TEST(WellChoice, GreedyCover) {
    const int32_t leading = 4;
    // Columns: rows 1..3 then the sum.
    std::vector<float> a = {0.5f, 0.0f, 0.2f, 0.7f,   //
                            0.6f, 0.6f, 0.0f, 1.2f,   //
                            0.0f, 0.1f, 0.4f, 0.5f};  //
    const std::vector<float> self = {2.0f, 4.0f, 8.0f};
    std::vector<float> x(3), y(3);
    BRUOPTIMB(a, self, x, y, 3, leading, 3, 0.1f);
    EXPECT_EQ(x, (std::vector<float>{0.0f, 0.1f / 4.0f, 0.1f / 8.0f}));
    EXPECT_FLOAT_EQ(y[0], 0.6f * 0.025f);
    EXPECT_FLOAT_EQ(y[2], 0.4f * 0.0125f);
    // No positive sum: nothing is chosen.
    std::vector<float> none = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> x1(1, 9.0f), y1(3, 9.0f);
    BRUOPTIMB(none, self, x1, y1, 3, leading, 1, 0.1f);
    EXPECT_EQ(x1[0], 0.0f);
}

// Two wells against one protection target: each step of the optimisation
// measures the violation, builds the matrix, chooses the well of the larger
// column sum and lowers its rate by dhopt / s. The target head falls by
// A(1, k) dhopt / s per step (the system is linear), so the target level is
// met after ceil((v - 0.05) / (A dhopt / s)) steps, computed here from the
// first matrix.
TEST_F(Optimisation, TwoWellsMeetTheTargetLevel) {
    const float dhopt = 0.1f;
    const double start = heads()[kWells + 3 - 1];
    const double measured = start - 0.5;  // 0.5 m violation
    std::vector<float> rates = {0.0f, 0.0f};
    int32_t expectedSteps = 0;
    int32_t steps = 0;
    for (; steps < 50; ++steps) {
        const double v = heads()[kWells + 3 - 1] - measured;
        if (!(v > 0.05)) break;
        Result r = matrix(rates, static_cast<float>(v));
        ASSERT_EQ(r.status, 0) << output();
        std::vector<float> self = {r.pairs[1], r.pairs[3]}, x(2), y(1);
        BRUOPTIMB(r.matrix, self, x, y, r.rows, 2, kWells, dhopt);
        ASSERT_GT(x[0], 0.0f);  // the nearer well
        ASSERT_EQ(x[1], 0.0f);
        if (steps == 0) {
            const double drop = static_cast<double>(r.matrix[0]) * x[0];
            EXPECT_NEAR(y[0], drop, 1e-6 * drop);
            expectedSteps = static_cast<int32_t>(std::ceil((0.5 - 0.05) / drop));
        }
        rates[0] -= x[0];
        system_.rs[0] = rates[0];
        int32_t status = 0;
        MEMWTD(MEMNR("solrs"), system_.rs, status);
        solveInterval();
    }
    EXPECT_LE(heads()[kWells + 3 - 1] - measured, 0.05 + 1e-9);
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_GT(expectedSteps, 1);
}

// One optimisation step after each of two intervals, with the arrays that
// the flow step leaves: the computed head at the target 0.3 m above its
// measured head. The first step lowers the rate of the nearer well, holds
// the other at its present rate, writes the matrix file and its protocol;
// the step of the last interval also writes the table of the rates.
class OptimisationStep : public Optimisation {
  protected:
    void SetUp() override {
        Optimisation::SetUp();
        resetFilename();
        std::ofstream(folder_.file("filname"), std::ios::binary)
            << "geoout   " << folder_.path().string() << "/\r\n";
        std::filesystem::create_directories(folder_.path() / "result");
        int32_t status = 0;
        const std::vector<double> h = heads();
        MEMWTR(define("sovhr", kReal, 4, kWells), std::vector<float>{float(h[0]), float(h[1])}, status);
        MEMWTR(define("sovvr", kReal, 4, kWells), std::vector<float>{0.0f, -2e-4f}, status);
        MEMWTR(define("contim", kReal, 4, 3), std::vector<float>{0.0f, 86400.0f, 172800.0f}, status);
        const std::string names = std::string("W1 ") + char(32) + "  2  1 1" + "W2 " + char(33) + "  6  1 1";
        int32_t index = 0;
        MEMDEF("georbn", 3, 12, kWells, 0, 0, 0, index, status);
        MEMWC1(index, names, 1, kWells, status);
        ASSERT_EQ(status, 0);
        target_ = static_cast<float>(h[kWells + 3 - 1]);
        setMeasured(target_ - 0.3f);
        WELL_TARGETS = {{1, "brunnen eins    ", 0, 0, 0, -0.01f}, {2, "brunnen zwei    ", 0, 0, 0, -0.02f}};
        RUN.control.dhOpt = 0.1f;
        MODEL_TIME.flowUnit = 3;
    }
    // The gauge planes of the observation-well module (2 wells, computed
    // and measured, 2 planes): plane 2 of the target.
    void setMeasured(float measured, float computed = 0.0f) {
        int32_t status = 0;
        if (!MESSSTELLEN::GEOPEG96.allocated) MESSSTELLEN::ALLOCGEOPEG96(2, status);
        ASSERT_EQ(status, 0);
        MESSSTELLEN::GEOPEG96.at(1, 1, 2) = computed != 0.0f ? computed : target_;
        MESSSTELLEN::GEOPEG96.at(1, 2, 2) = measured;
    }
    int32_t run(int32_t row) {
        CURRENT_INTERVAL.row = row;
        CURRENT_INTERVAL.t1 = 86400.0f * static_cast<float>(row - 1);
        CURRENT_INTERVAL.t2 = 86400.0f * static_cast<float>(row);
        std::vector<float> pairs(2 * kWells), rates(kWells), matrix(2 * kWells), x(kWells), v(1), y(1);
        int32_t status = 0;
        BRUOPT(pairs, rates, matrix, x, v, y, status);
        return status;
    }
    std::array<int32_t, 12> record(int32_t j) {
        std::vector<int32_t> all(12 * kWells);
        int32_t status = 0;
        MEMRI1(MEMNR("georbg"), all, 1, 12 * kWells, status);
        std::array<int32_t, 12> r{};
        std::copy_n(all.begin() + 12 * (j - 1), 12, r.begin());
        return r;
    }

    TestFolder folder_{"bruopt"};
    float target_ = 0.0f;
};

TEST_F(OptimisationStep, LowersTheNearerWellAndHoldsTheOther) {
    ASSERT_EQ(run(1), 0) << output();
    const std::string out = output();
    EXPECT_NE(out.find("Values in m."), std::string::npos) << out;
    EXPECT_NE(out.find("target") , std::string::npos);
    EXPECT_NE(out.find("Verletzungen       0.30 (Summe:    0.30)"), std::string::npos) << out;
    EXPECT_NE(out.find("Optimierungs-Step   1:"), std::string::npos) << out;
    EXPECT_EQ(WELL_OPTIMISATION.step, 1);
    // Well 1: its rate lowered by dhopt / s; Qmin of the table.
    const auto r1 = record(1);
    EXPECT_LT(std::bit_cast<float>(r1[5]), 0.0f);
    EXPECT_EQ(std::bit_cast<float>(r1[6]), -0.01f);
    // Well 2: held at its present rate (kind 5).
    const auto r2 = record(2);
    EXPECT_EQ(r2[0], 5);
    EXPECT_EQ(std::bit_cast<float>(r2[5]), -2e-4f);
    EXPECT_EQ(std::bit_cast<float>(r2[6]), -0.02f);
    // The protocol line of well 2 in m3/h: -0.720 in both rate columns.
    EXPECT_NE(out.find(" brunnen zwei        -0.720    -0.720   -72.000"), std::string::npos) << out;
    // The matrix file of step 1.
    std::ifstream matrix(folder_.path() / "result" / "schum0001.txt");
    std::string line;
    std::getline(matrix, line);
    EXPECT_EQ(line.rfind("Schutzzielmatrix (dhschutz/deltaq)) in m/(m3/h) am ", 0), 0u) << line;
    std::getline(matrix, line);
    EXPECT_NE(line.find("brunnen eins     brunnen zwei     Verletzung (m)"), std::string::npos) << line;
    std::getline(matrix, line);
    EXPECT_EQ(line.rfind("target           ", 0), 0u) << line;
    std::getline(matrix, line);
    EXPECT_EQ(line.rfind("Summe:", 0), 0u) << line;
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "result" / "bruoptq.dbf"));
}

TEST_F(OptimisationStep, NoViolationPrintsNothingAndTheLastIntervalWritesTheTable) {
    setMeasured(0.0f, 0.05f);  // a violation of exactly 0.05 m counts nothing
    ASSERT_EQ(run(1), 0) << output();
    EXPECT_EQ(WELL_OPTIMISATION.step, 0);
    EXPECT_EQ(output().find("Verletzungen"), std::string::npos);
    ASSERT_EQ(run(2), 0) << output();
    // Two unchanged wells: two records of 0 each.
    int32_t status = 0;
    DBASE::DBOPEN((folder_.path() / "result" / "bruoptq.dbf").string(), status);
    ASSERT_EQ(status, 0) << output();
    std::vector<std::string> keys;
    bool end = false;
    while (!end && status == 0) {
        std::string text;
        DBASE::DBREADL(text, end, status);
        std::string name;
        float value = 1.0f;
        int32_t flag = 0;
        DBASE::DBASCI(text, "NAME", name, flag);
        DBASE::DBREA(text, "RANDWERT", value, flag);
        keys.push_back(name);
        EXPECT_EQ(value, 0.0f);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"W1 ", "W1 ", "W2 ", "W2 "}));
    EXPECT_NE(output().find("bruoptq.dbf"), std::string::npos);
}

// Wells whose rates come from series of their own: the chosen well's new
// rate goes into the given rows of its series and into the kept rates from
// the interval on, the held well's present rate and kind into its given
// rows and its record; rows without a value stay as they were. The new rate
// is the well's present rate less dhopt over its own drawdown per m3/s
// (from the direct solution), no lower than its Qmin.
TEST_F(OptimisationStep, WellsWithSeriesOfTheirOwnTakeTheirRatesInTheirRows) {
    int32_t status = 0;
    std::vector<int32_t> records(12 * kWells, 0);
    MEMRI1(MEMNR("georbg"), records, 1, 12 * kWells, status);
    for (int32_t w = 0; w < kWells; ++w) {
        records[static_cast<size_t>(12 * w + 2)] = 2;          // a series of its own
        records[static_cast<size_t>(12 * w + 3)] = 3;          // of three rows
        records[static_cast<size_t>(12 * w + 4)] = 3 * w + 1;  // from row 1 and row 4
    }
    records[12] = 6;  // the held well's kind before the step
    MEMWTI(MEMNR("georbg"), records, status);
    const float none = -1e38f;
    MEMWTR(define(ARR::georst, kReal, 4, 6), std::vector<float>{0.0f, 86400.0f, 172800.0f, 0.0f, 86400.0f, 172800.0f},
           status);
    MEMWTR(define(ARR::georfw, kReal, 4, 6), std::vector<float>{0.0f, 0.0f, none, -2e-4f, -2e-4f, none}, status);
    MEMWTI(define(ARR::geohq, kInteger, 4, 6), std::vector<int32_t>{5, 5, 5, 6, 6, 6}, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(run(1), 0) << output();
    const double self = response(1)[0];
    const float rate = static_cast<float>(std::max(-0.1 / self, -0.01));
    std::vector<float> values(6);
    std::vector<int32_t> kinds(6);
    std::vector<float> kept(2 * kWells);
    MEMRR1(MEMNR(ARR::georfw), values, 1, 6, status);
    MEMRI1(MEMNR(ARR::geohq), kinds, 1, 6, status);
    MEMRR1(MEMNR(ARR::optvbru), kept, 1, 2 * kWells, status);
    ASSERT_EQ(status, 0);
    // The chosen well: both given rows and both kept intervals.
    EXPECT_NEAR(values[0], rate, 1e-3 * std::fabs(rate));
    EXPECT_EQ(values[1], values[0]);
    EXPECT_EQ(values[2], none);
    EXPECT_EQ(kept[0], values[0]);
    EXPECT_EQ(kept[1], values[0]);
    EXPECT_EQ(kinds[0], 5);
    // The held well: its present rate and kind 5 in its given rows, its
    // record's kind 5; the kept rates of the chosen well only.
    EXPECT_EQ(values[3], -2e-4f);
    EXPECT_EQ(values[4], -2e-4f);
    EXPECT_EQ(values[5], none);
    EXPECT_EQ(kinds[3], 5);
    EXPECT_EQ(kinds[4], 5);
    EXPECT_EQ(kinds[5], 6);
    EXPECT_EQ(record(2)[0], 5);
    EXPECT_EQ(kept[2], 0.0f);
    EXPECT_EQ(kept[3], 0.0f);
    // A series does not change the constant rate of the record.
    EXPECT_EQ(std::bit_cast<float>(record(1)[5]), 0.0f);
    EXPECT_NE(output().find(" brunnen zwei        -0.720    -0.720"), std::string::npos) << output();
}

// Protection targets without the gauge values of the interval, or without
// the records of their observation wells, cannot be measured: the step
// names what is missing. A model without protection targets has nothing to
// optimise.
TEST_F(OptimisationStep, TargetsNeedTheGaugeValues) {
    int32_t status = 0;
    MESSSTELLEN::GEOPEG96 = MESSSTELLEN::GaugePlanes{};
    EXPECT_GT(run(1), 0);
    EXPECT_NE(output().find("SOVPEG"), std::string::npos);
    setMeasured(target_ - 0.3f);
    clearOutput();
    MESSSTELLEN::PEGSTAMM.record.resize(1);
    MEMDEL(MEMNR("pivkop"), status);
    MEMWTI(define("pivkop", kInteger, 4, 2), std::vector<int32_t>{0, -1}, status);
    EXPECT_GT(run(1), 0);
    EXPECT_NE(output().find("SOVPEG"), std::string::npos);
    clearOutput();
    MEMDEL(MEMNR("pivkop"), status);
    EXPECT_EQ(run(1), 0) << output();
    EXPECT_EQ(WELL_OPTIMISATION.step, 0);
}

// The whole optimisation step over the intervals of a run: after each
// interval the gauge head at the target is the interval's solution, the
// step lowers the rate of the nearer well, and the next interval solves
// with the new rate of its boundary record. The target level is met after
// the number of steps that the response matrix of the first step foretells.
TEST_F(OptimisationStep, TwoWellsMeetTheTargetLevelOverTheRun) {
    const float measured = target_ - 0.5f;
    int32_t status = 0;
    std::vector<float> times(30);
    for (size_t k = 0; k < times.size(); ++k) times[k] = 86400.0f * static_cast<float>(k);
    MEMDEL(MEMNR("contim"), status);
    MEMWTR(define("contim", kReal, 4, 30), times, status);
    ASSERT_EQ(status, 0);
    int32_t expectedSteps = 0, row = 1;
    for (; row < 30; ++row) {
        const std::vector<double> h = heads();
        setMeasured(measured, static_cast<float>(h[kWells + 3 - 1]));
        MEMWTR(MEMNR("sovhr"), std::vector<float>{float(h[0]), float(h[1])}, status);
        MEMWTR(MEMNR("sovvr"), std::vector<float>{float(system_.rs[0]), float(system_.rs[1])}, status);
        if (!(h[kWells + 3 - 1] - measured > 0.05)) break;
        ASSERT_EQ(run(row), 0) << output();
        if (row == 1) {
            // By hand from the matrix file of the first step: the target
            // falls by A(1, 1) dhopt / s(1) per step.
            std::ifstream matrix(folder_.path() / "result" / "schum0001.txt");
            std::string line;
            for (int32_t l = 0; l < 3; ++l) std::getline(matrix, line);
            const double a = std::stod(line.substr(17, 10)) * 3600.0;  // m per m3/s
            const std::vector<double> dh = response(1);
            const double drop = a * 0.1 / dh[0];
            expectedSteps = static_cast<int32_t>(std::ceil((0.5 - 0.05) / drop));
        }
        // The next interval pumps the rates of the boundary records.
        system_.rs[0] = std::bit_cast<float>(record(1)[5]);
        MEMWTD(MEMNR("solrs"), system_.rs, status);
        solveInterval();
    }
    EXPECT_LE(heads()[kWells + 3 - 1] - measured, 0.05 + 1e-6);
    EXPECT_EQ(WELL_OPTIMISATION.step, expectedSteps);
    EXPECT_GT(expectedSteps, 1);
    // The other well stays as it was.
    EXPECT_EQ(system_.rs[1], 0.0);
}

}  // namespace
