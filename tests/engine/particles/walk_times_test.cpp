// The time list of the path lines: the start, the isochrones, the times of
// a restarted run and the output times, the division of long intervals in
// steady runs, the isochrone marks and the current time index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "tests/support/store_fixture.h"
#include "engine/particles/walk.h"

namespace {

constexpr float kDay = 86400.0f;
constexpr float kNone = -1e38f;

class WalkTimes : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.dtPath = 31.0f * kDay;
        RUN.control.flowRegime = 1;
    }
    void reals(const std::string& name, const std::vector<float>& values, int32_t d1, int32_t d2 = 0) {
        const int32_t index = define(name, kReal, 4, d1, d2);
        int32_t status = 0;
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<float> read(const std::string& name) {
        std::vector<float> v(static_cast<size_t>(count(name)));
        int32_t status = 0;
        if (!v.empty()) MEMRDR(MEMNR(name), v, status);
        return v;
    }
    static int64_t count(const std::string& name) {
        const int32_t index = MEMNR(name);
        if (index == 0) return 0;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        return int64_t{d1} * std::max(d2, 1);
    }
    int32_t run() {
        int32_t status = -1;
        ntimes = current = -1;
        PARTICLES::WALTIM(ntimes, current, status);
        return status;
    }
    // Column 1 and column 2 of waltim.
    std::vector<float> times() {
        const std::vector<float> w = read("waltim");
        return {w.begin(), w.begin() + static_cast<std::ptrdiff_t>(w.size() / 2)};
    }
    std::vector<float> marks() {
        const std::vector<float> w = read("waltim");
        return {w.begin() + static_cast<std::ptrdiff_t>(w.size() / 2), w.end()};
    }
    int32_t ntimes = 0, current = 0;
};

// Without isochrones they are the start and the end of the run; the start
// enters the list both as the start and as the first isochrone.
TEST_F(WalkTimes, WithoutIsochronesTheStartAndTheEnd) {
    MODEL_TIME.runLength = 10.0 * kDay;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(read("geoisoc"), (std::vector<float>{0.0f, 10.0f * kDay}));
    EXPECT_EQ(times(), (std::vector<float>{0.0f, 0.0f, 10.0f * kDay}));
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.0f, 10.0f * kDay}));
    EXPECT_EQ(ntimes, 3);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(PARTICLE_COUNTS.timeMark, 1);
}

// A steady run divides every interval longer than the limit into the
// nearest whole number of parts, at least two: 50 days over a limit of 31
// into 2; exactly 1.2 limits into 2; exactly the limit not at all.
TEST_F(WalkTimes, SteadyRunsDivideLongIntervals) {
    struct Case {
        std::vector<float> isochrones;
        std::vector<float> times, marks;
    };
    const float L = 31.0f * kDay;
    const Case cases[] = {
        {{50.0f * kDay, 100.0f * kDay},
         {0.0f, 25.0f * kDay, 50.0f * kDay, 75.0f * kDay, 100.0f * kDay},
         {0.0f, kNone, 50.0f * kDay, kNone, 100.0f * kDay}},
        {{1.2f * L}, {0.0f, 0.6f * L, 1.2f * L}, {0.0f, kNone, 1.2f * L}},
        {{L}, {0.0f, L}, {0.0f, L}},
        {{3.0f * L}, {0.0f, L, 2.0f * L, 3.0f * L}, {0.0f, kNone, kNone, 3.0f * L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isochrones[0]);
        int32_t status = 0;
        if (MEMNR("geoisoc") != 0) MEMDEL(MEMNR("geoisoc"), status);
        reals("geoisoc", c.isochrones, static_cast<int32_t>(c.isochrones.size()));
        ASSERT_EQ(run(), 0) << output();
        const std::vector<float> t = times();
        ASSERT_EQ(t.size(), c.times.size());
        for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], c.times[k], 1.0f) << k;
        const std::vector<float> m = marks();
        for (size_t k = 0; k < m.size(); ++k) EXPECT_NEAR(m[k], c.marks[k], 1.0f) << k;
        EXPECT_EQ(current, 1);
    }
}

// A transient run lists the start, the isochrones and the output times,
// each time once (the isochrones are output times as well): the slice after
// each row of the run is the row's end. No interval is divided.
TEST_F(WalkTimes, TransientRunsListEveryOutputTimeOnce) {
    RUN.control.flowRegime = 2;
    MODEL_TIME.dtPath = 0.5f * kDay;
    reals("geoisoc", {2.0f * kDay, 0.0f}, 2);
    reals("contim", {0.0f, kDay, 2.0f * kDay, 3.0f * kDay + 100.0f}, 4);
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(times(), (std::vector<float>{0.0f, kDay, 2.0f * kDay, 3.0f * kDay + 100.0f}));
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, kNone, 2.0f * kDay, kNone}));
    EXPECT_EQ(current, 1);
}

// The times of a restarted run end at 0 and come before the start.
TEST_F(WalkTimes, RestartTimesComeBeforeTheStart) {
    reals("geoisoc", {kDay}, 1);
    reals("waltimer", {-2.0f * kDay, -kDay, 0.0f, -2.0f * kDay, kNone, 0.0f}, 3, 2);
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(times(), (std::vector<float>{-2.0f * kDay, -kDay, 0.0f, 0.0f, kDay}));
    EXPECT_EQ(marks(), (std::vector<float>{-2.0f * kDay, kNone, kNone, kNone, kDay}));
    EXPECT_EQ(current, 3);
    EXPECT_EQ(MEMNR("waltimer"), 0);  // merged and deleted
}

// The list holds as many times as the run has: a transient run of 12,000
// steps of 0.02 days keeps every step's end, a steady run whose 250 days are
// divided by a limit of 0.02 days keeps all 12,500 parts, and 10,000
// isochrones and a restart of 1,000 times are all listed.
TEST_F(WalkTimes, EveryTimeOfALongRunIsKept) {
    const float step = 0.02f * kDay;
    {
        SCOPED_TRACE("transient");
        RUN.control.flowRegime = 2;
        reals("geoisoc", {0.0f, 240.0f * kDay}, 2);
        std::vector<float> outputs(12000);
        for (size_t k = 0; k < outputs.size(); ++k) outputs[k] = static_cast<float>(k + 1) * step;
        reals("contim", outputs, 12000);
        ASSERT_EQ(run(), 0) << output();
        const std::vector<float> t = times();
        ASSERT_EQ(t.size(), 12001u);
        EXPECT_EQ(ntimes, 12001);
        for (size_t k = 0; k < t.size(); ++k) ASSERT_NEAR(t[k], static_cast<double>(k) * step, 4.0) << k;
        const std::vector<float> m = marks();
        EXPECT_EQ(m.front(), 0.0f);
        EXPECT_NEAR(m.back(), 240.0 * kDay, 4.0);
        EXPECT_EQ(std::count_if(m.begin(), m.end(), [](float v) { return v > -5e37f; }), 2);
        EXPECT_EQ(current, 1);
    }
    {
        SCOPED_TRACE("steady");
        TearDown();
        SetUp();
        MODEL_TIME.dtPath = step;
        reals("geoisoc", {250.0f * kDay}, 1);
        ASSERT_EQ(run(), 0) << output();
        const std::vector<float> t = times();
        ASSERT_EQ(t.size(), 12501u);
        for (size_t k = 0; k < t.size(); k += 500) EXPECT_NEAR(t[k], static_cast<double>(k) * step, 4.0) << k;
        EXPECT_NEAR(t.back(), 250.0 * kDay, 4.0);
    }
    {
        SCOPED_TRACE("isochrones and restart");
        TearDown();
        SetUp();
        std::vector<float> iso(10000);
        for (size_t k = 0; k < iso.size(); ++k) iso[k] = static_cast<float>(k + 1) * 600.0f;
        reals("geoisoc", iso, 10000);
        std::vector<float> restart(2000, kNone);
        for (size_t k = 0; k < 1000; ++k) restart[k] = -static_cast<float>(999 - k) * 600.0f;
        reals("waltimer", restart, 1000, 2);
        MODEL_TIME.tolerance = 1.0f;
        ASSERT_EQ(run(), 0) << output();
        const std::vector<float> t = times();
        // The restart's 0 and the start both at 0.
        ASSERT_EQ(t.size(), 11001u);
        EXPECT_EQ(current, 1000);
        EXPECT_NEAR(t.front(), -999.0 * 600.0, 1.0);
        EXPECT_NEAR(t.back(), 10000.0 * 600.0, 1.0);
        const std::vector<float> m = marks();
        // Every isochrone marked (and the first row).
        EXPECT_EQ(std::count_if(m.begin(), m.end(), [](float v) { return v > -5e37f; }), 10001);
    }
}

// A steady list that the work area cannot hold a record of the points at
// each time for: a limit of 1 s over 10^9 s would be 10^9 times; WALK 10
// names the kilobytes missing, and no list is made.
TEST_F(WalkTimes, AListTheWorkAreaCannotHoldIsRefused) {
    MODEL_TIME.dtPath = 1.0f;
    reals("geoisoc", {1e9f}, 1);
    EXPECT_GT(run(), 0);
    EXPECT_NE(output().find("Insufficient memory"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"waltim"}));
    EXPECT_EQ(MEMNR("waltim"), 0);
}

}  // namespace
