// Series lookup of boundary conditions: the row that covers the start of a
// step, linear and step series, series that start or end inside the step,
// the marker values, a series of one row, and the concentration series.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow_fixture.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/model_time.h"
#include "engine/flow/subrun_flow.h"

namespace {

class Series : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        MODEL_TIME.tolerance = 1.0f;
        FLOW_STATE.markerSubstitutes = {3.0f, 13.0f, 7.5f};  // bottom, top, head
    }
    // A series of (time, value) rows; mode 2 linear, 3 steps.
    void rows(const std::vector<std::pair<float, float>>& series, int32_t mode) {
        std::vector<float> t, w;
        for (const auto& [time, value] : series) {
            t.push_back(time);
            w.push_back(value);
        }
        int32_t status = 0;
        for (const char* name : {"georst", "georfw"}) {
            if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
        }
        writeReals("georst", t);
        writeReals("georfw", w);
        record = std::vector<int32_t>(14, 0);
        record[2] = mode;
        record[3] = static_cast<int32_t>(series.size());
        record[4] = 1;
    }
    std::pair<float, float> lookup(float t1, float t2) {
        float v1 = 0.0f, v2 = 0.0f;
        int32_t status = 0;
        RAVRD("bnd         ", record, t1, t2, v1, v2, status);
        EXPECT_EQ(status, 0);
        return {v1, v2};
    }
    std::vector<int32_t> record;
};

TEST_F(Series, ValuesAtTheStartAndEndOfAStep) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> series;
        int32_t mode;
        float t1, t2;
        float v1, v2;
    };
    const Case cases[] = {
        {"linear within the first segment", {{0, 10}, {100, 20}, {200, 40}}, 2, 20, 80, 12, 18},
        {"linear: the end beyond the row, along the same segment", {{0, 10}, {100, 20}, {200, 40}}, 2, 50, 150, 15, 25},
        {"linear in the second segment", {{0, 10}, {100, 20}, {200, 40}}, 2, 120, 180, 24, 36},
        {"steps: the value of the row in force", {{0, 10}, {100, 20}, {200, 40}}, 3, 120, 180, 20, 20},
        {"the first row inside the step: extrapolated back", {{100, 10}, {200, 20}}, 2, 50, 150, 5, 15},
        {"the first row inside the step, steps", {{100, 10}, {200, 20}}, 3, 50, 150, 10, 10},
        {"the last row inside the step: extrapolated on", {{0, 10}, {100, 20}}, 2, 50, 150, 15, 25},
        {"ended at t1 + tolerance: none", {{0, 10}, {100, 20}}, 2, 99, 150, -1e38f, -1e38f},
        {"starting at t2 - tolerance: none", {{100, 10}, {200, 20}}, 2, 0, 101, -1e38f, -1e38f},
        {"a series of one row holds its value before and after it", {{100, 10}}, 2, 0, 50, 10, 10},
        {"a series of one row after its row", {{100, 10}}, 3, 500, 600, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows(c.series, c.mode);
        const auto [v1, v2] = lookup(c.t1, c.t2);
        EXPECT_FLOAT_EQ(v1, c.v1);
        EXPECT_FLOAT_EQ(v2, c.v2);
    }
}

// A step that begins at a row's time takes that row's value whatever the
// tolerance of the time unit: 0.005 s (seconds, minutes) and 0.1 s (hours)
// against single reals of 864,000 s (spacing 0.0625 s) and 3.4e7 s
// (spacing 4 s), where the tolerance added to the step's start in single
// precision left it unchanged and the row before held a step longer; and
// the row's time one spacing off the step's start is still that time.
TEST_F(Series, AStepAtARowsTimeTakesThatRowInEveryUnit) {
    struct Case {
        float tolerance;
        float row;  // the time of the second row and of the step's start
        float start;
    };
    const float far = 34214400.0f;  // 396 days
    const Case cases[] = {{0.005f, 864000.0f, 864000.0f},
                          {0.1f, 864000.0f, 864000.0f},
                          {0.005f, far, far},
                          {0.1f, far, far},
                          {864.0f, far, far},
                          {0.005f, far, std::nextafter(far, 0.0f)},
                          {0.005f, far, std::nextafter(far, 1e38f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tolerance) + " s at " + std::to_string(c.start));
        MODEL_TIME.tolerance = c.tolerance;
        rows({{0, 5000}, {c.row, 50000}, {2.0f * far, 5000}}, 3);
        EXPECT_EQ(lookup(c.start, c.start + 432000.0f), (std::pair<float, float>{50000, 50000}));
        // The step before it still takes the first row.
        EXPECT_EQ(lookup(c.row - 432000.0f, c.row), (std::pair<float, float>{5000, 5000}));
    }
}

TEST_F(Series, MarkersStandForTheVolumesValues) {
    rows({{0, -2e35f}, {100, -3e35f}}, 2);
    auto [v1, v2] = lookup(0, 100);
    EXPECT_FLOAT_EQ(v1, 3.0f);
    EXPECT_FLOAT_EQ(v2, 13.0f);
    // The current head at the first row: the series runs from it at t1.
    rows({{0, -4e35f}, {100, 17.5f}}, 2);
    std::tie(v1, v2) = lookup(50, 100);
    EXPECT_FLOAT_EQ(v1, 7.5f);
    EXPECT_FLOAT_EQ(v2, 17.5f);
    // The stored series keeps its markers.
    EXPECT_EQ(reals("georfw")[0], -4e35f);
}

TEST_F(Series, TooManyRowsAreRefused) {
    rows({{0, 1}, {1, 2}}, 2);
    record[3] = 60001;
    float v1 = 0.0f, v2 = 0.0f;
    int32_t status = 0;
    RAVRD("bnd  a  3  1", record, 0, 1, v1, v2, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: The number of time-dependent values for bnd  a  3  1"), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"ravrd"}));
}

TEST_F(Series, ConcentrationsOutsideTheSeriesAreZero) {
    rows({{100, 0}, {200, 0}}, 2);
    writeReals("georfe", {1.0f, 3.0f, 10.0f, 30.0f}, 2, 2);
    std::vector<float> c1(2), c2(2);
    int32_t status = 0;
    RAVRDE("bnd", record, 120, 180, c1, c2, status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(c1[0], 1.4f);
    EXPECT_FLOAT_EQ(c2[0], 2.6f);
    EXPECT_FLOAT_EQ(c1[1], 14.0f);
    RAVRDE("bnd", record, 300, 400, c1, c2, status);
    EXPECT_EQ(c1, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(c2, (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace
