// The time loop of the run phase: the transient loop over the rows of the
// time list, the steady iteration with its balance criterion, and the
// failures that end the run phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/engine/flow/step_fixture.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/initial_output.h"
#include "engine/modelbuild/run_control_data.h"
#include "foundation/register/model_time.h"
#include "foundation/register/stepresults.h"
#include "engine/run/subrun.h"

namespace {

class TimeLoop : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        RUN.unattended = true;
        MODEL_TIME.tolerance = 0.005f;
        INITIAL_OUTPUT = true;
    }
    // 20 columns of 10 m in one row between fixed heads of 100 m and 90 m,
    // starting at 99 m everywhere (more water flows out than in while the
    // heads fall); the storage coefficient of 0.01 makes the time scale
    // L^2 S / T of the model 4e6 s, one of 1e-5 4e3 s, so that a step of
    // ten days ends steady.
    void model(const std::vector<float>& times, float s0 = 0.01f) {
        model(times, s0, 99.0f, {condition(1, 1, 100.0f), condition(1, 20, 90.0f)});
    }
    // The strip from the start head h0 with the conditions given.
    void model(const std::vector<float>& times, float s0, float h0, const std::vector<Condition>& conditions) {
        grid(20, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geos0", 0, s0);
        cellValue("geoh", 0, h0);
        writeReals("contim", times);
        build(conditions);
        // The run ends after its begin (at least a day after it).
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = std::max(static_cast<double>(times.back()), 86400.0);
    }
    int32_t run() {
        int32_t status = 0;
        SUBRUN(nullptr, status);
        return status;
    }
    int32_t flowSteps() { return occurrences(output(), ": GEOFIL "); }
    // The balance errors shown by the steady iteration, in order.
    std::vector<float> balanceErrors() {
        std::vector<float> errors;
        std::istringstream lines(output());
        std::string line;
        while (std::getline(lines, line)) {
            const size_t at = line.find("Time-independent balance:  error");
            if (at != std::string::npos) errors.push_back(std::stof(line.substr(at + 32, 7)));
        }
        return errors;
    }
    // The inflow and outflow (m3/s) that the steady iteration shows with
    // each error, in order.
    std::vector<std::pair<double, double>> balanceFlows() {
        std::vector<std::pair<double, double>> flows;
        std::istringstream lines(output());
        std::string line;
        while (std::getline(lines, line)) {
            const size_t in = line.find("input: "), out = line.find("output: ");
            if (in != std::string::npos && out != std::string::npos)
                flows.emplace_back(std::stod(line.substr(in + 7, 12)), std::stod(line.substr(out + 8, 12)));
        }
        return flows;
    }
};

TEST_F(TimeLoop, TheTransientLoopStepsOverEveryRowAndCarriesTheHeads) {
    model({0.0f, 86400.0f, 172800.0f, 259200.0f});
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 3);
    EXPECT_EQ(CURRENT_INTERVAL.row, 3);
    EXPECT_FLOAT_EQ(CURRENT_INTERVAL.t2, 259200.0f);
    EXPECT_EQ(reals("sovha"), reals("sovh"));  // the new heads are the old heads of the next step
    EXPECT_FALSE(INITIAL_OUTPUT);
}

TEST_F(TimeLoop, ATimeListOfOneRowTakesNoStep) {
    model({0.0f});
    EXPECT_EQ(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 0);
}

TEST_F(TimeLoop, TheSteadyIterationStopsWhenItsBalanceErrorFallsBelowTheCriterion) {
    model({0.0f, 432000.0f});
    RUN.control.flowRegime = 1;
    RUN.control.epsst = 0.1f;
    ASSERT_EQ(run(), 0) << output();
    // Every repetition shows its balance error (repeated messages go to
    // the message file after the first few); the errors fall, and the last
    // one, of the heads the run ends with, is below the criterion.
    const std::vector<float> errors = balanceErrors();
    ASSERT_GE(errors.size(), 2u) << output();
    for (size_t k = 0; k + 1 < errors.size(); ++k) EXPECT_LT(errors[k + 1], errors[k]) << k;
    EXPECT_GT(flowSteps(), 2);
    EXPECT_LT(flowSteps(), RUN.control.iterationLimit);
    float error = 1.0f;
    int32_t status = 0;
    GEOBIL(error, status);
    EXPECT_LT(error, 0.1f);
    // The steady heads: linear between the fixed heads.
    const std::vector<float> h = reals("sovh");
    for (int32_t i = 1; i <= 20; ++i) {
        const double exact = 100.0 - 10.0 * (10.0 * (i - 0.5)) / 200.0;
        EXPECT_NEAR(h[static_cast<size_t>(volumeOf(0, i, 1, 1) - 1)], exact, 0.05) << i;
    }
}

TEST_F(TimeLoop, TheDefaultCriterionTakesOneSteadyStep) {
    model({0.0f, 864000.0f}, 1e-5f);
    RUN.control.flowRegime = 1;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 1);
    ASSERT_EQ(balanceErrors().size(), 1u);
    EXPECT_LT(balanceErrors()[0], 1.0f);
}

// The one flow step of the default criterion over ten days of a model whose
// heads take 4e6 s to settle leaves more than a third of the flows in
// storage: its balance error lies far above 1 %, yet the step is what a
// steady run without #epsst computes. The run goes on to its output with
// that step's heads and VELDRA 78 warns that they are not steady, naming
// the error and #epsst; it is no error (VELDRA 75).
TEST_F(TimeLoop, TheDefaultCriterionWritesAStepThatDidNotSettleWithAWarning) {
    model({0.0f, 864000.0f});
    RUN.control.flowRegime = 1;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 1);
    ASSERT_EQ(balanceErrors().size(), 1u);
    EXPECT_GT(balanceErrors()[0], 1.0f);
    EXPECT_NE(output().find("Message   78 in VELDRA"), std::string::npos) << output();
    EXPECT_NE(output().find("The one flow step of the steady run ends with a"), std::string::npos) << output();
    EXPECT_NE(output().find("where the cells had settled. #epsst repeats the step until"), std::string::npos)
        << output();
    EXPECT_EQ(output().find("Message   75 in VELDRA"), std::string::npos) << output();
    // The step's heads fell from the start's 99 m towards the line between
    // the fixed heads and are the heads the run ends with.
    const std::vector<float> h = reals("sovh");
    const float middle = h[static_cast<size_t>(volumeOf(0, 10, 1, 1) - 1)];
    EXPECT_LT(middle, 99.0f);
    EXPECT_GT(middle, 100.0f - 10.0f * 95.0f / 200.0f);
    EXPECT_FALSE(INITIAL_OUTPUT);
}

// Under #epsst a steady run must reach its accuracy: where the repetitions
// that #iterat allows run out while the error still falls (two of them
// here, 0.1 % asked of a model that needs more), the run ends with
// VELDRA 77 naming the error, the tolerance, the two repetitions and
// #iterat, not with VELDRA 75's "no longer fell".
TEST_F(TimeLoop, RepetitionsThatRunOutWhileTheErrorFallsNameTheirCountAndIterat) {
    model({0.0f, 432000.0f});
    RUN.control.flowRegime = 1;
    RUN.control.epsst = 0.1f;
    RUN.control.iterationLimit = 2;
    EXPECT_GT(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 2);
    const std::vector<float> errors = balanceErrors();
    ASSERT_EQ(errors.size(), 2u) << output();
    EXPECT_LT(errors[1], errors[0]);
    EXPECT_GT(errors[1], 0.1f);
    EXPECT_NE(output().find("Message   77 in VELDRA"), std::string::npos) << output();
    EXPECT_NE(output().find("its      2 repetitions ran out while the error"), std::string::npos) << output();
    EXPECT_NE(output().find("A larger #iterat lets them go on."), std::string::npos) << output();
    EXPECT_EQ(output().find("Message   75 in VELDRA"), std::string::npos) << output();
    EXPECT_EQ(traceback().back(), "subrun");
}

// The slowest decay rate (1/s) of the strip of 20 cells of 10 m held at a
// head on the outer face of its first cell, T = 1e-3 m2/s, S = 0.1: the
// least eigenvalue of the cells' exchange, T / (S dx^2) times the
// tridiagonal matrix of -1 beside 2 (3 in the first cell, whose half cell
// to the face conducts twice, 1 in the closed last one), by inverse
// iteration (the matrix solved by Thomas' elimination).
double slowestDecay() {
    const int n = 20;
    std::vector<double> x(n, 1.0), y(n);
    double lambda = 0.0;
    for (int sweep = 0; sweep < 200; ++sweep) {
        std::vector<double> c(n), d(n);
        for (int i = 0; i < n; ++i) {
            const double diag = i == 0 ? 3.0 : i == n - 1 ? 1.0 : 2.0;
            const double m = diag - (i > 0 ? -1.0 * c[i - 1] : 0.0);
            c[i] = -1.0 / m;
            d[i] = (x[i] + (i > 0 ? d[i - 1] : 0.0)) / m;
        }
        for (int i = n - 1; i >= 0; --i) y[i] = d[i] - c[i] * (i + 1 < n ? y[i + 1] : 0.0);
        double norm = 0.0, dot = 0.0;
        for (int i = 0; i < n; ++i) {
            norm += y[i] * y[i];
            dot += x[i] * y[i];
        }
        double xx = 0.0;
        for (int i = 0; i < n; ++i) xx += x[i] * x[i];
        lambda = xx / dot;
        for (int i = 0; i < n; ++i) x[i] = y[i] / std::sqrt(norm);
    }
    return lambda * 1e-3 / (0.1 * 10.0 * 10.0);
}

// Under #epsst a strip that one given head holds, started away from it,
// comes to rest at that head: its cells release (or take up) their water
// through the head alone, so that the time-independent balance has no
// inflow (or no outflow) and its error is 200 % at every repetition while
// the flow through the head falls from one to the next. The repetitions go
// on while it falls (they ended after three, the heads 6 to 98 m from the
// head): each is a step of the span from the heads before, so that the
// flow falls at last by the factor 1 / (1 + lambda span) of the strip's
// slowest decay, and they end where the water still to pass, last r / (1 -
// r) spans of the last flow, is below the tolerance's share of the way. The
// run writes those heads with VELDRA 73: the water left in the cells, S A
// (h - 100) summed, is within the tolerance's share of the start's, S A
// (h0 - 100) x 20 cells, and what they gave up is what passed the head,
// the flows shown times the span, with S = 0.01 1/m x 10 m and A = 100 m2.
// Repetitions that run out on the way end with VELDRA 75, whose advice is
// a longer span, also after 50 repetitions (it ended with VELDRA 77, as if
// the error had fallen, where a guard of 1e-10 m3/s against no flow in the
// error's divisor moved its last digits); a strip from which a given flow
// draws 1e-4 m3/s has no steady state: its imbalance holds at the flow,
// and it ends with VELDRA 75 as before.
TEST_F(TimeLoop, ASteadyRunThatComesToRestAtItsErrorOf200PercentRepeatsUntilItsHeadsRest) {
    struct Case {
        const char* what;
        float h0;
        bool held;  // a given head in column 1, else a given flow from column 10
        float span, epsst;
        int32_t limit = 1000;
    };
    const Case cases[] = {
        {"draining from 200 m over a day to 0.1 %", 200.0f, true, 86400.0f, 0.1f},
        {"draining from 200 m over a day to 0.01 %", 200.0f, true, 86400.0f, 0.01f},
        {"draining from 200 m over five days to 0.1 %", 200.0f, true, 432000.0f, 0.1f},
        {"filling from 50 m over a day to 0.1 %", 50.0f, true, 86400.0f, 0.1f},
        {"filling from 50 m over five days to 0.01 %", 50.0f, true, 432000.0f, 0.01f},
        {"draining from 200 m, the repetitions running out", 200.0f, true, 86400.0f, 0.1f, 20},
        {"draining from 200 m, the repetitions running out later", 200.0f, true, 86400.0f, 0.1f, 50},
        {"drawn by a given flow from storage", 100.0f, false, 432000.0f, 0.1f},
    };
    const double lambda = slowestDecay();
    // The continuous strip's pi^2 T / (4 L^2 S), near the discrete one.
    EXPECT_NEAR(lambda, 3.14159265 * 3.14159265 * 1e-3 / (4.0 * 200.0 * 200.0 * 0.1), 0.01 * lambda);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        clearOutput();
        model({0.0f, c.span}, 0.01f, c.h0, {c.held ? condition(1, 1, 100.0f) : condition(2, 10, -1e-4f)});
        RUN.control.flowRegime = 1;
        RUN.control.epsst = c.epsst;
        RUN.control.iterationLimit = c.limit;
        const int32_t status = run();
        const std::vector<float> errors = balanceErrors();
        const std::vector<std::pair<double, double>> flows = balanceFlows();
        ASSERT_GE(errors.size(), 3u) << output();
        ASSERT_EQ(flows.size(), errors.size()) << output();
        // 200 % to the digits shown, also where the last flows are some
        // 1e-6 m3/s: the error is the imbalance's share of the flows alone.
        for (float e : errors) EXPECT_NEAR(e, 200.0f, 0.005f) << output();
        EXPECT_EQ(output().find("Message   77 in VELDRA"), std::string::npos) << output();
        if (!c.held || c.limit < 1000) {
            EXPECT_GT(status, 0) << output();
            EXPECT_NE(output().find("Message   75 in VELDRA"), std::string::npos) << output();
            EXPECT_NE(output().find("a longer span from #beginn to #end"), std::string::npos) << output();
            EXPECT_EQ(output().find("Message   73 in VELDRA"), std::string::npos) << output();
            if (!c.held)
                for (const auto& [in, out] : flows) EXPECT_NEAR(out, 1e-4, 1e-9) << in;
            else
                EXPECT_EQ(flowSteps(), c.limit);
            continue;
        }
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(output().find("Message   75 in VELDRA"), std::string::npos) << output();
        const size_t at = output().find("Message   73 in VELDRA");
        ASSERT_NE(at, std::string::npos) << output();
        const std::string text = output().substr(at, 1200);
        EXPECT_NE(text.find("it comes to rest without flow"), std::string::npos) << text;
        const std::string count = std::to_string(errors.size());
        EXPECT_NE(text.find("over its " + std::string(6 - count.size(), ' ') + count + " repetitions"),
                  std::string::npos)
            << text;
        // The flow through the head falls from repetition to repetition,
        // at last by the slowest decay's factor.
        const bool draining = c.h0 > 100.0f;
        std::vector<double> through;
        for (const auto& [in, out] : flows) {
            EXPECT_EQ(draining ? in : out, 0.0);
            through.push_back(draining ? out : in);
        }
        for (size_t k = 1; k < through.size(); ++k) EXPECT_LT(through[k], through[k - 1]) << k;
        const double r = 1.0 / (1.0 + lambda * c.span);
        EXPECT_NEAR(through.back() / through[through.size() - 2], r, 2e-3) << output();
        // The water left in the cells within the tolerance's share of the
        // start's, every head within pi / 2 of that share's mean excess
        // (the slowest mode's crest over its mean); what they gave up is
        // what passed the head.
        const std::vector<float> h = reals("sovh");
        const double storage = 0.01 * 10.0 * 100.0;
        const double start = storage * 20.0 * std::fabs(c.h0 - 100.0);
        double released = 0.0, left = 0.0;
        for (int32_t i = 1; i <= 20; ++i) {
            const float hi = h[static_cast<size_t>(volumeOf(0, i, 1, 1) - 1)];
            released += storage * (c.h0 - hi);
            left += storage * std::fabs(hi - 100.0);
            EXPECT_LE(std::fabs(hi - 100.0), 1.5708 * 1e-2 * c.epsst * std::fabs(c.h0 - 100.0)) << i;
        }
        EXPECT_LE(left, 1e-2 * c.epsst * start) << output();
        double passed = 0.0;
        for (double q : through) passed += q * c.span;
        EXPECT_NEAR(std::fabs(released), passed, 1e-3 * passed);
        // The share the message names is the water left of the start's.
        const size_t share = text.find(" % of its way");
        ASSERT_NE(share, std::string::npos) << text;
        EXPECT_NEAR(std::stod(text.substr(share - 12, 12)), 100.0 * left / start, 0.05 * 100.0 * left / start) << text;
    }
}

// A strip whose flows nearly all pass one way: the head of 100 m on the
// west face and 1e-9 m3/s given into its closed last cell, started from
// 200 m. Its outflow of some 1e-2 m3/s moves the error, 200 (O - I) / (O +
// I), only in its last digit from one repetition to the next (the float
// 200 holds 1.5e-5), so that the stop rule saw it fail to fall twice after
// six repetitions, the heads still tens of metres above the head. While
// the outflow still falls the repetitions go on (it is no model whose
// flows all pass one way), some 300 of them, until its heads no longer
// move and its net flow is below what the solver's head tolerance of 5e-5
// m leaves of its exchange with the head (5e-5 m x its conductance of
// 2e-3 m2/s, 1e-7 m3/s): every head then lies within 2 mm of the steady
// line, 100 m + I x / (T w), which the inflow lifts by 2e-5 m at most.
TEST_F(TimeLoop, ASteadyRunWhoseErrorMovesInItsLastDigitRepeatsWhileItsFlowFalls) {
    model({0.0f, 86400.0f}, 0.01f, 200.0f, {condition(1, 1, 100.0f), condition(2, 20, 1e-9f)});
    RUN.control.flowRegime = 1;
    RUN.control.epsst = 0.1f;
    const int32_t status = run();
    EXPECT_GT(balanceErrors().size(), 100u) << output();
    EXPECT_EQ(output().find("Message   73 in VELDRA"), std::string::npos) << output();
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> h = reals("sovh");
    for (int32_t i = 1; i <= 20; ++i) {
        const double x = 10.0 * (i - 0.5);
        EXPECT_NEAR(h[static_cast<size_t>(volumeOf(0, i, 1, 1) - 1)], 100.0 + 1e-9 * x / (1e-3 * 10.0), 2e-3)
            << i;
    }
}

// The tolerance of a steady run: its #epsst, no finer than the 0.01 % that
// the balance shows; 1 % without it.
TEST(SteadyTolerance, TheAccuracyGivenNoFinerThanTheBalanceShowsElseOnePercent) {
    EXPECT_FLOAT_EQ(steadyTolerance(1e38f), 1.0f);
    EXPECT_FLOAT_EQ(steadyTolerance(5.0f), 5.0f);
    EXPECT_FLOAT_EQ(steadyTolerance(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(steadyTolerance(0.01f), 0.01f);
    EXPECT_FLOAT_EQ(steadyTolerance(1e-7f), 0.01f);
}

TEST_F(TimeLoop, AnIterationLimitBelowOneStillTakesTheSteadyStep) {
    // The flow step's default of 100 holds for the repetitions too; without
    // it the run would end successfully without any result.
    model({0.0f, 864000.0f}, 1e-5f);
    RUN.control.flowRegime = 1;
    RUN.control.iterationLimit = 0;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 1);
    EXPECT_EQ(RUN.control.iterationLimit, 100);
}

// After the steady state the path lines run through their own time list
// (to 40 days here) with the interval's variables; the output of the
// steady state then has the steady interval back, its start as well.
TEST_F(TimeLoop, SteadyPathLinesLeaveTheSteadyIntervalToTheOutput) {
    model({0.0f, 864000.0f}, 1e-5f);
    RUN.control.flowRegime = 1;
    RUN.control.pathMode = 1;
    writeReals("geoisoc", {864000.0f, 3456000.0f});
    writeReals("geoxyz", {0.0f, 15.0f, 5.0f, 5.0f}, 4, 1);
    // The save folder, where a restart's path lines would be.
    const std::filesystem::path dir = tempDir();
    writeContent(dir / "filname", "geosav   " + (dir / "save").string() + "\n");
    resetFilename();
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(CURRENT_INTERVAL.t1, 0.0f);
    EXPECT_EQ(CURRENT_INTERVAL.t2, 864000.0f);
    EXPECT_EQ(CURRENT_INTERVAL.row, 1);
    const std::vector<float> marks = reals("waltim");
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[marks.size() / 2 - 1], 3456000.0f);
    EXPECT_EQ(PARTICLE_COUNTS.timeMark, static_cast<int32_t>(marks.size() / 2));
}

// A steady run whose time list holds output times only (no input gives a
// time of its own) iterates once over the whole list and leaves each row
// to the output: the interval ends at the last row.
TEST_F(TimeLoop, ASteadyRunOfOutputTimesTakesOneStateForEveryRow) {
    model({0.0f, 432000.0f, 864000.0f}, 1e-5f);
    RUN.control.flowRegime = 1;
    RUNCONTROL.inputTimes = false;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(output().find("Steady state solution is impossible"), std::string::npos);
    EXPECT_EQ(flowSteps(), 1);
    EXPECT_EQ(CURRENT_INTERVAL.row, 2);
    EXPECT_EQ(CURRENT_INTERVAL.t1, 432000.0f);
    EXPECT_EQ(CURRENT_INTERVAL.t2, 864000.0f);
}

TEST_F(TimeLoop, FailuresEndTheRunPhase) {
    struct Case {
        const char* what;
        std::vector<float> times;
        int32_t regime, kind;
        const char* message;
    };
    const Case cases[] = {
        {"a steady run of a time-dependent model", {0.0f, 1.0f, 2.0f}, 1, 1,
         "Steady state solution is impossible -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        model(c.times);
        RUN.control.flowRegime = c.regime;
        RUN.control.calculationKind = c.kind;
        // The times come from inputs whose values change within the run.
        RUNCONTROL.inputTimes = true;
        EXPECT_GT(run(), 0);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(traceback().back(), "subrun");
    }
}

TEST_F(TimeLoop, ATransportRunTakesTheTransportStepAfterEveryFlowStep) {
    // A model without components: the step has nothing to carry.
    model({0.0f, 86400.0f, 172800.0f});
    RUN.control.calculationKind = 3;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(flowSteps(), 2);
    EXPECT_EQ(occurrences(output(), ": ZURIZIVE "), 2u) << output();
}

// A transient run whose end lies on or before its begin (or that has no
// end) would take no step or run backwards: the run phase refuses it before
// its first step.
TEST_F(TimeLoop, AnEndOnOrBeforeTheBeginIsRefused) {
    for (const double end : {0.0, -86400.0}) {
        TearDown();
        SetUp();
        model({0.0f, 86400.0f});
        MODEL_TIME.runLength = end;
        EXPECT_GT(run(), 0) << end;
        EXPECT_NE(output().find("Error: The end of the run does not lie after its begin."), std::string::npos)
            << output();
        EXPECT_EQ(flowSteps(), 0);
        EXPECT_EQ(traceback().back(), "subrun");
    }
}

TEST_F(TimeLoop, WithoutATimeListTheBuildDidNotFinish) {
    model({0.0f, 86400.0f});
    int32_t status = 0;
    MEMDEL(MEMNR("contim"), status);
    EXPECT_GT(run(), 0);
    EXPECT_NE(output().find("The subprocessor geobld   did not start."), std::string::npos) << output();
}

}  // namespace

namespace {

// The stop rule of the steady iteration over given balance errors (%): the
// repetition after which it ends, 0 when it goes on after the last; a
// repetition of a model still coming to rest never counts as failing.
TEST(SteadyStop, EndsBelowTheAccuracyOrTheSecondTimeTheErrorFailsToFall) {
    struct Case {
        const char* what;
        float epsst;
        std::vector<float> errors;
        size_t endsAfter;
        bool settling = false;  // every repetition of a model still coming to rest
    };
    const Case cases[] = {
        {"falling errors go on", 0.01f, {5.0f, 3.0f, 2.0f, 1.0f}, 0},
        {"below the accuracy", 0.01f, {5.0f, 3.0f, 0.005f, 1.0f}, 3},
        {"two rises apart", 0.01f, {5.0f, 3.0f, 4.0f, 2.0f, 2.5f, 1.0f}, 5},
        {"two rises in a row", 0.01f, {5.0f, 6.0f, 7.0f, 1.0f}, 3},
        {"an equal error fails to fall", 0.01f, {5.0f, 5.0f, 4.0f, 4.0f}, 4},
        {"the sign does not count", 0.01f, {-5.0f, 3.0f, -4.0f, -1.0f}, 0},
        {"the first error below the accuracy", 1.0f, {0.5f}, 1},
        {"an accuracy of 0 never converges", 0.0f, {0.0f, 0.0f, 0.0f}, 3},
        {"equal errors of a model still settling go on", 0.01f, {200.0f, 200.0f, 200.0f, 200.0f}, 0, true},
        {"a settling model below the accuracy ends", 0.01f, {5.0f, 6.0f, 0.005f}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteadyStop stop;
        size_t ended = 0;
        for (size_t k = 0; k < c.errors.size() && ended == 0; ++k)
            if (stop.after(c.errors[k], c.epsst, c.settling)) ended = k + 1;
        EXPECT_EQ(ended, c.endsAfter);
    }
}

// The listing names the solver of the flow equations at its first solve,
// once in the run: the strip's 20 unknowns by the conjugate gradients; a
// system that the multigrid takes in its final pass says that too, once.
TEST_F(TimeLoop, TheListingNamesTheSolverOnceAtItsFirstSolve) {
    model({0.0f, 864000.0f, 1728000.0f});
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(occurrences(output(), "The flow equations (          20 unknowns) are solved by"), 1) << output();
    EXPECT_EQ(occurrences(output(), "conjugate gradients, preconditioned by an incomplete"), 1) << output();
    EXPECT_EQ(occurrences(output(), "algebraic multigrid"), 0) << output();
    nameSolver(true, 800000);
    nameSolver(true, 800000);
    nameSolver(false, 20);
    EXPECT_EQ(occurrences(output(), "The last solve of each step (      800000 unknowns) is made"), 1) << output();
    EXPECT_EQ(occurrences(output(), "by algebraic multigrid (AMGCL, #amgcl)."), 1) << output();
    EXPECT_EQ(occurrences(output(), "conjugate gradients, preconditioned by an incomplete"), 1) << output();
}

// The solver of a system: multigrid only in the final pass, with the
// switch on and more than 700000 nodes; exactly 700000 never.
TEST(MultigridThreshold, OnlyTheFinalPassOfALargeSystemWithTheSwitchOn) {
    struct Case {
        int32_t n;
        bool finalPass, switchedOn, multigrid;
    };
    for (const Case c : {Case{700001, true, true, true}, Case{700000, true, true, false},
                         Case{3000000, false, true, false}, Case{3000000, true, false, false},
                         Case{1, true, true, false}, Case{700001, false, false, false}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(multigridChosen(c.n, c.finalPass, c.switchedOn), c.multigrid);
    }
}

}  // namespace
