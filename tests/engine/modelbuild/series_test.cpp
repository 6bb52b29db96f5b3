// Boundary series over a time interval, checked against values computed by
// hand: step and linear series, intervals inside one row, across rows,
// before the first and after the last row, value codes, and series of fewer
// than two rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_fixture.h"
#include "foundation/register/model_time.h"
#include "engine/modelbuild/series_context.h"
#include "engine/modelbuild/subbld.h"

namespace {

constexpr float kDay = 86400.0f;
constexpr float kNone = -1e38f;

class Series : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        MODEL_TIME.tolerance = 864.0f;
    }
    void TearDown() override {
        resetSeriesContext();
        BuildFixture::TearDown();
    }
    // The series arrays (times in days) and the current record of an object
    // whose rows first .. first + n - 1 they are.
    void series(const std::vector<float>& days, const std::vector<float>& values) {
        std::vector<float> seconds;
        for (float t : days) seconds.push_back(t * kDay);
        writeReals("georst", seconds);
        writeReals("georfw", values);
    }
    void record(int32_t kind, int32_t n, int32_t first) {
        RGVSERIES.record.assign(14, 0);
        RGVSERIES.record[2] = kind;
        RGVSERIES.record[3] = n;
        RGVSERIES.record[4] = first;
    }
    // The values at the ends of the interval [a, b] (days).
    std::pair<float, float> at(float a, float b) {
        float va = 0.0f, vb = 0.0f;
        int32_t status = 0;
        RGVRD(1, a * kDay, b * kDay, va, vb, status);
        EXPECT_EQ(status, 0) << output();
        return {va, vb};
    }
};

TEST_F(Series, StepAndLinearAgainstHandValues) {
    // Rows at days 10, 20 and 40 with the values 1, 3 and 11: slopes 0.2 per
    // day on the first segment, 0.4 on the second. Row 1 of the arrays
    // belongs to another object.
    series({0.0f, 10.0f, 20.0f, 40.0f}, {99.0f, 1.0f, 3.0f, 11.0f});
    struct Case {
        const char* what;
        float a, b;
        float step[2];
        float linear[2];
    };
    const Case cases[] = {
        {"inside the first row", 12, 15, {1, 1}, {1.4f, 2.0f}},
        // Both ends from the segment of the start, also beyond its row.
        {"across rows", 15, 25, {1, 1}, {2.0f, 4.0f}},
        {"from a row on", 20, 30, {3, 3}, {3.0f, 7.0f}},
        {"beginning before the first row", 0, 12, {1, 1}, {-1.0f, 1.4f}},
        {"reaching past the last row", 30, 50, {3, 3}, {7.0f, 15.0f}},
        {"before the first row", 0, 5, {kNone, kNone}, {kNone, kNone}},
        {"ending at the first row", 0, 10, {kNone, kNone}, {kNone, kNone}},
        {"ending within the tolerance after the first row", 0, 10.005f, {kNone, kNone}, {kNone, kNone}},
        {"after the last row", 45, 50, {kNone, kNone}, {kNone, kNone}},
        {"beginning within the tolerance before the last row", 39.995f, 50, {kNone, kNone}, {kNone, kNone}},
    };
    for (const Case& c : cases) {
        record(3, 3, 2);
        auto [sa, sb] = at(c.a, c.b);
        EXPECT_FLOAT_EQ(sa, c.step[0]) << c.what;
        EXPECT_FLOAT_EQ(sb, c.step[1]) << c.what;
        record(2, 3, 2);
        auto [la, lb] = at(c.a, c.b);
        EXPECT_NEAR(la, c.linear[0], 1e-5) << c.what;
        EXPECT_NEAR(lb, c.linear[1], 1e-5) << c.what;
    }
}

// The series read whole by the caller give the same values as the arrays.
TEST_F(Series, FromTheCallersCopies) {
    RGVSERIES.times = {10.0f * kDay, 20.0f * kDay};
    RGVSERIES.values = {1.0f, 3.0f};
    record(2, 2, 1);
    auto [a, b] = at(12, 15);
    EXPECT_NEAR(a, 1.4f, 1e-5);
    EXPECT_NEAR(b, 2.0f, 1e-5);
}

TEST_F(Series, ValueCodesTakeTheVolumesValues) {
    RGVSERIES.bottom = 2.0f;
    RGVSERIES.ground = 123.0f;
    RGVSERIES.head = 50.0f;
    struct Case {
        const char* what;
        float code;
        float a, b;
        float expected[2];
    };
    const Case cases[] = {
        {"ground level", -3e35f, 12, 15, {123.0f, 123.0f}},
        {"bottom", -2e35f, 12, 15, {2.0f, 2.0f}},
        // A series of initial heads begins at the interval's start: 50 at day
        // 12, falling to 9 at day 20.
        {"initial head", -4e35f, 12, 15, {50.0f, 50.0f - 41.0f * 3.0f / 8.0f}},
        // An interval that ends before the series begins leaves the codes.
        {"before the series", -4e35f, 0, 5, {kNone, kNone}},
    };
    for (const Case& c : cases) {
        series({10.0f, 20.0f}, {c.code, 9.0f});
        record(c.code == -4e35f ? 2 : 3, 2, 1);
        auto [a, b] = at(c.a, c.b);
        EXPECT_NEAR(a, c.expected[0], 1e-4) << c.what;
        EXPECT_NEAR(b, c.expected[1], 1e-4) << c.what;
    }
}

// Series of fewer than two rows, and two rows at one time, never read
// outside the series nor divide by a zero time span.
TEST_F(Series, ShortSeriesAndRowsAtOneTime) {
    series({10.0f, 10.0f, 30.0f}, {1.0f, 2.0f, 3.0f});
    struct Case {
        const char* what;
        int32_t kind, n;
        float a, b;
        float expected[2];
    };
    const Case cases[] = {
        {"no rows", 2, 0, 5, 15, {kNone, kNone}},
        {"one row inside the interval, linear", 2, 1, 5, 15, {1.0f, 1.0f}},
        {"one row inside the interval, steps", 3, 1, 5, 15, {1.0f, 1.0f}},
        {"one row after the interval", 2, 1, 0, 5, {kNone, kNone}},
        {"one row before the interval", 2, 1, 12, 15, {kNone, kNone}},
        {"two rows at one time", 2, 3, 5, 15, {1.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        record(c.kind, c.n, 1);
        auto [a, b] = at(c.a, c.b);
        EXPECT_FLOAT_EQ(a, c.expected[0]) << c.what;
        EXPECT_FLOAT_EQ(b, c.expected[1]) << c.what;
    }
}

TEST_F(Series, TooManyRowsOrRowsOutsideTheSeries) {
    const int32_t index = define("georbn", kCharacter, 12, 1);
    int32_t status = 0;
    MEMWTC(index, "ABC 12 34 5 ", status);
    series({10.0f, 20.0f}, {1.0f, 2.0f});
    float a = 0.0f, b = 0.0f;
    record(2, 60001, 1);
    RGVRD(1, 0.0f, kDay, a, b, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("The number of time-dependent values for ABC 12 34 5"), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), std::vector<std::string>{"rgvrd"});

    ERRORLOGMOD::reset();
    record(2, 3, 1);
    RGVRD(1, 0.0f, kDay, a, b, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "rgvrd");
}

}  // namespace
