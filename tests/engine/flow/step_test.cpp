// The flow step of an interval: sub-step length control, the non-linear
// iteration with its protocol, the results of the interval and the
// parameter steps, on small models built through the discretisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "foundation/base/fixedtext.h"
#include "foundation/register/model_time.h"
#include "step_fixture.h"

namespace {

class Step : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        RUN.unattended = false;
        INSTALL.language = 1;
        MODEL_TIME.timeUnit = 1;
        MODEL_TIME.tolerance = 0.005f;
    }

    // 20 columns of 10 m in one row, 10 m thick, 1e-4 m/s in the first ten
    // and 1e-3 m/s in the last ten; heads 100 m and 90 m at the outer faces.
    void twoZones() {
        grid(20, 1, 1);
        cellReals("geokf", 0, [](int32_t i, int32_t, int32_t, int32_t) { return i <= 10 ? 1e-4f : 1e-3f; });
        cellValue("geoh", 0, 95.0f);
        build({condition(1, 1, 100.0f), condition(1, 20, 90.0f)});
    }

    // One flow step over [t1, t2] at the row.
    int32_t step(float t1, float t2, int32_t row) { return flowStep(t1, t2, row); }

    // Start and length of every sub-step accepted, from the iteration lines
    // (time unit seconds) that ended with code 0 in the fine pass: the last
    // line of each sub-step start.
    std::vector<std::pair<double, double>> subSteps() {
        std::vector<std::pair<double, double>> steps;
        std::istringstream lines(output());
        std::string line;
        while (std::getline(lines, line)) {
            int n = 0, code = 0;
            double start = 0, length = 0, change = 0;
            char at[8] = {};
            if (std::sscanf(line.c_str(), "%d %lf %lf %lf %7s %*s %d", &n, &start, &length, &change, at, &code) !=
                    6 ||
                std::string(at) != "at")
                continue;
            if (!steps.empty() && steps.back().first == start)
                steps.back().second = length;
            else
                steps.emplace_back(start, length);
        }
        return steps;
    }
};

TEST_F(Step, TheFirstIntervalGrowsItsSubStepsFromAShortFirstOne) {
    twoZones();
    MODEL_TIME.dtInitialMax = 5.0f * 86400.0f;
    ASSERT_EQ(step(0.0f, 86400.0f, 1), 0) << output();
    const auto steps = subSteps();
    const std::vector<double> lengths{8640.0, 12960.0, 19440.0, 29160.0, 16200.0};
    ASSERT_EQ(steps.size(), lengths.size()) << output();
    double t = 0.0;
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_DOUBLE_EQ(steps[k].first, t);
        EXPECT_DOUBLE_EQ(steps[k].second, lengths[k]);
        t += lengths[k];
    }
    EXPECT_FALSE(FLOW_STEP.firstStep);
}

TEST_F(Step, LaterIntervalsAreCutIntoEqualSubStepsOfAtMostTheLargestLength) {
    twoZones();
    ASSERT_EQ(step(0.0f, 60.0f, 1), 0) << output();
    clearOutput();
    MODEL_TIME.dtInitialMax = 3.0f * 86400.0f;
    ASSERT_EQ(step(60.0f, 60.0f + 10.0f * 86400.0f, 2), 0) << output();
    const auto steps = subSteps();
    ASSERT_EQ(steps.size(), 3u) << output();
    for (const auto& s : steps) EXPECT_NEAR(s.second, 10.0 * 86400.0 / 3.0, 0.01);
}

TEST_F(Step, AnIntervalEndsAtItsEndAlsoWithinTheTimeTolerance) {
    // Sub-steps of 300 s in an interval of 1800 s with a time tolerance of
    // 864 s: all six are taken, and the interval mean of a given flow is
    // that flow.
    grid(3, 1, 1);
    cellValue("geokf", 0, 1e-4f);
    cellValue("geoh", 0, 95.0f);
    build({condition(1, 1, 95.0f), condition(2, 3, -0.001f)});
    MODEL_TIME.tolerance = 864.0f;
    MODEL_TIME.dtInitialMax = 300.0f;
    ASSERT_EQ(step(0.0f, 1800.0f, 1), 0) << output();
    EXPECT_EQ(subSteps().size(), 6u);
    EXPECT_NEAR(reals("sovvr")[1], -0.001f, 1e-9f);
}

TEST_F(Step, ProposalTable) {
    struct Case {
        const char* what;
        double d;
        int32_t row;
        bool first;
        double dtMax;
        float dhMax, rate;
        double proposal, cap;
        float growth;
    };
    const Case cases[] = {
        {"first interval of a fresh run", 86400.0, 1, true, 432000.0, 1e38f, 0.0f, 5760.0, 5760.0, 1.5f},
        {"short first interval", 3600.0, 1, true, 432000.0, 1e38f, 0.0f, 2400.0, 2400.0, 1.5f},
        {"ten days in three", 864000.0, 2, false, 259200.0, 1e38f, 0.0f, 288000.0, 288000.0, 1.0f},
        {"nearest count of steps", 864000.0, 2, false, 345600.0, 1e38f, 0.0f, 288000.0, 288000.0, 1.0f},
        {"up to half a step longer", 864000.0, 2, false, 400000.0, 1e38f, 0.0f, 432000.0, 432000.0, 1.0f},
        {"head-change rate cuts a later row", 864000.0, 2, false, 864000.0, 1.0f, 1e-4f, 8640.0, 864000.0, 1.0f},
        {"cut to three quarters", 864000.0, 2, false, 864000.0, 10.0f, 2e-5f, 375000.0, 864000.0, 1.0f},
        {"row 1 is never cut", 864000.0, 1, false, 864000.0, 1.0f, 1e-4f, 864000.0, 864000.0, 1.0f},
        {"a rate of 0 never limits", 864000.0, 2, false, 864000.0, 1.0f, 0.0f, 864000.0, 864000.0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SubStepProposal p = firstProposal(c.d, c.row, c.first, c.dtMax, c.dhMax, c.rate);
        EXPECT_NEAR(p.proposal, c.proposal, 1e-6 * c.proposal);
        EXPECT_NEAR(p.cap, c.cap, 1e-6 * c.cap);
        EXPECT_EQ(p.growth, c.growth);
    }
}

TEST_F(Step, IterationLinesInEveryTimeUnit) {
    MODEL_TIME.timeUnit = 4;
    std::string line = iterationLine(12, 10.0 * 86400.0, 0.5 * 86400.0, 0.04f, "abc", 0, 1234);
    EXPECT_EQ(FIXEDTEXT::trimRight(line),
              "     12       10.00       0.50      0.0 at abc" + std::string(19, ' ') + "0 (1234)");
    EXPECT_EQ(iterationHeader()[1].substr(15, 3), "(d)");
    line = iterationLine(3, 0.0, 60.0, 12.345f, "v", 4, 7);
    EXPECT_EQ(FIXEDTEXT::trimRight(line),
              "      3        0.00       0.00     12.3 at v" + std::string(21, ' ') + "4 ( 7)");
    // A time and a change too wide for their fields at their decimals take
    // fewer, and then the whole number: the line grows.
    line = iterationLine(4, 1234567890.0 * 86400.0, 0.5 * 86400.0, -1.0e7f, "v", 4, 7);
    EXPECT_EQ(FIXEDTEXT::trimRight(line),
              "      41234567890.0       0.50-10000000 at v" + std::string(21, ' ') + "4 ( 7)");
    MODEL_TIME.timeUnit = 6;
    EXPECT_EQ(iterationHeader()[1].substr(15, 3), "   ");
    MODEL_REFERENCE_DATE = 86400.0;  // 1 January 1900
    line = iterationLine(1, 86400.0, 43200.0, 1.0f, "v", 0, 100);
    EXPECT_EQ(line.substr(0, 30), "      1     02.01.1900    0.50");
    EXPECT_NE(line.find("(100)"), std::string::npos);
    INSTALL.language = 2;
    EXPECT_EQ(iterationHeader()[0], " Iteration    Zeit      Teilzeit-  dhmax pro Iteration     Returncode");
}

TEST_F(Step, ConfinedFlowThroughTwoZonesReachesItsSteadyStateInTheStep) {
    twoZones();
    MODEL_TIME.dtInitialMax = 1e10f;
    ASSERT_EQ(step(0.0f, 1e10f, 1), 0) << output();
    const double Q = kTwoZoneFlow;
    const std::vector<float> h = reals("sovh");
    for (int32_t i = 1; i <= 20; ++i) {
        EXPECT_NEAR(h[static_cast<size_t>(volumeOf(0, i, 1, 1) - 1)], twoZoneHead(10.0 * (i - 0.5)), 1e-3) << i;
    }
    // The flows of the interval are the time means of its sub-steps; at the
    // end they are those of the steady state, and the net flows of the
    // boundary volumes carry them.
    const std::vector<float> flows = reals("sovvr");
    EXPECT_NEAR(flows[0], Q, 1e-5);
    EXPECT_NEAR(flows[1], -Q, 1e-5);
    // Pore velocity of the last column: Q / (10 x 10 m2) / n.
    const float n = reals("pavne")[19] + reals("pavns")[19];
    EXPECT_NEAR(reals("sovvx")[static_cast<size_t>(volumeOf(0, 20, 1, 1) - 1)], Q / 100.0 / n, 1e-4 * Q / 100.0 / n);
}

// The iteration limit counts the solves of one sub-step, its repeated and
// halved attempts included, not those of the interval: the sub-steps of ten
// days (from 8640 s up to a day) take two solves each, a coarse and a fine
// one, under a limit of 3; once the interval's solves together counted, and
// an interval of sub-steps that each converged ended the run. A limit of 1
// ends the first sub-step.
TEST_F(Step, TheIterationLimitBoundsTheSolvesOfOneSubStep) {
    twoZones();
    RUN.control.iterationLimit = 3;
    MODEL_TIME.dtInitialMax = 86400.0f;
    ASSERT_EQ(step(0.0f, 864000.0f, 1), 0) << output();
    const auto steps = subSteps();
    ASSERT_GT(steps.size(), 5u) << output();
    EXPECT_DOUBLE_EQ(steps.back().first + steps.back().second, 864000.0);
    // The iteration lines count the solves of the interval: two and more a
    // sub-step, far above the limit.
    int32_t solves = 0;
    std::istringstream lines(output());
    for (std::string line; std::getline(lines, line);) {
        int n = 0;
        char at[4] = {};
        if (std::sscanf(line.c_str(), "%d %*f %*f %*f %3s", &n, at) == 2 && std::string(at) == "at")
            solves = std::max(solves, n);
    }
    EXPECT_GE(solves, 2 * static_cast<int32_t>(steps.size()));
    TearDown();
    SetUp();
    twoZones();
    RUN.control.iterationLimit = 1;
    EXPECT_GT(step(0.0f, 864000.0f, 1), 0);
    EXPECT_NE(output().find("Error: No convergence."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"sovtzt", "sovier", "geofil"}));
}

// The most sub-steps of an interval: those its length asks for at the
// shortest of the first proposal's cap, the largest sub-step and the
// shortest proposal after a head-change cut (8640 s), and 32,767 more.
// Once they were 32,767 whatever the interval: a month in sub-steps of 60 s
// (44,640 of them) ended with "No convergence".
TEST_F(Step, AnIntervalTakesEverySubStepItsLengthAsksFor) {
    struct Case {
        const char* what;
        double d, dtMax;
        int32_t row;
        bool first;
        int64_t most;
    };
    const Case cases[] = {
        {"a month in sub-steps of 60 s", 2678400.0, 60.0, 2, false, 32767 + 44640},
        {"the first interval in sub-steps of 0.01 s", 400.0, 0.01, 1, true, 32767 + 40000},
        {"a day in the first interval, grown from 8640 s", 86400.0, 432000.0, 1, true, 32767 + 15},
        {"ten days in sub-steps of a day, cut to 8640 s", 864000.0, 86400.0, 2, false, 32767 + 100},
        {"no interval", 0.0, 86400.0, 2, false, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SubStepProposal p = firstProposal(c.d, c.row, c.first, c.dtMax, 1e38f, 0.0f);
        EXPECT_EQ(mostSubSteps(c.d, p, c.dtMax), c.most);
    }
}

TEST_F(Step, TheProtocolFileTakesEveryLineOfTheFirstSubStepOnlyThenTheSettledOnes) {
    // An unconfined aquifer drained from above its top: its volumes change
    // their state in the first iterations (code 4).
    projectFolder();
    grid(20, 1, 1);
    for (int32_t i = 1; i <= 20; ++i) setThickness(0, i, 1, 1, 30.0f);
    cellValue("geokf", 0, 1e-4f);
    cellValue("geone", 0, 0.2f);
    cellValue("geoh", 0, 35.0f);
    build({condition(1, 1, 20.0f), condition(1, 20, 10.0f)});
    MODEL_TIME.dtInitialMax = 86400.0f;
    ASSERT_EQ(step(0.0f, 2.0f * 86400.0f, 1), 0) << output();
    const std::string protocol = protocolText();
    auto count = [](const std::string& text) {
        int32_t n = 0;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
            if (line.find(" at ") != std::string::npos) ++n;
        return n;
    };
    const int32_t console = count(output()), logged = count(protocol);
    EXPECT_GT(console, logged);
    EXPECT_GT(logged, 0);
    EXPECT_FALSE(FLOW_STEP.fullProtocol);
}

TEST_F(Step, UnattendedStepsShowTheProgressInsteadOfTheProtocol) {
    twoZones();
    RUN.unattended = true;
    ASSERT_EQ(step(0.0f, 86400.0f, 1), 0) << output();
    EXPECT_EQ(output().find(" Iteration "), std::string::npos);
    EXPECT_NE(output().find("Geofiltration"), std::string::npos);
}

TEST_F(Step, TheStopTimeEndsUnattendedMode) {
    twoZones();
    RUN.unattended = true;
    MODEL_TIME.stopTime = 2.0 * 86400.0;
    ASSERT_EQ(step(0.0f, 86400.0f, 1), 0);
    EXPECT_TRUE(RUN.unattended);
    ASSERT_EQ(step(86400.0f, 2.0f * 86400.0f, 2), 0);
    EXPECT_FALSE(RUN.unattended);
}

// The means of the sub-steps, summed in double beside the singles, or
// from the singles where the sums hold another count (a sum kept from
// another model).
TEST_F(Step, IntervalMeansOfTheSubSteps) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "sums kept" : "sums from the singles");
        std::vector<float> source{2.0f, -4.0f}, mean{9.0f, 9.0f};
        std::vector<double> sums{7.0, 7.0, 7.0};
        int32_t status = 0;
        SOVVRS(source, mean, 2, 30.0, 120.0, true, sums, status);
        EXPECT_EQ(mean, (std::vector<float>{0.5f, -1.0f}));
        if (!kept) sums.clear();
        source = {6.0f, 0.0f};
        SOVVRS(source, mean, 2, 90.0, 120.0, false, sums, status);
        EXPECT_EQ(mean, (std::vector<float>{5.0f, -1.0f}));
        EXPECT_EQ(sums, (std::vector<double>{5.0, -1.0}));
    }
}

}  // namespace
