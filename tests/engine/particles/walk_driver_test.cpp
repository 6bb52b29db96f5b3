// The path-line step of the run loop on a model held in the work area: the
// start state on the first row, the rows of a transient run, the steady
// run's tracking over the whole time list, and the restart from the files
// that the result output saves (written by its OUTWALK, read back here).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/modelbuild/initial_output.h"
#include "tests/support/input_fixture.h"
#include "foundation/store/memalloc.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "tests/support/particle_grid.h"
#include "engine/particles/path_lines.h"
#include "foundation/base/placecode.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "tests/support/traceback_names.h"
#include "engine/particles/walk.h"

namespace {

constexpr float kDay = 86400.0f;
constexpr double kVelocity = 4e-6;  // m/s: K 1e-4 m/s, porosity 0.25, gradient 0.01

// One row of ten volumes of 10 m, 10 m thick, heads falling by 0.1 m from
// volume to volume (uniform flow along x at 4e-6 m/s), in the named arrays
// and the discretisation's records, and the start points.
class WalkDriver : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.tolerance = 864.0f;
        RUN.unattended = true;
        RUN.control.pathMode = 1;
        grid.build(10, 1, 1);
        for (size_t v = 0; v < grid.head.size(); ++v) grid.head[v] = 100.0f - 0.1f * static_cast<float>(v);
        defineModel();
    }
    void defineModel() {
        define("divindst", grid.divindst);
        define("divindex", grid.divindex);
        define("divizu", grid.divizu);
        define("divz", grid.zb);
        define("divdz", grid.m);
        define("sovh", grid.head);
        define("pavkf", std::vector<float>(grid.zb.size(), 1e-4f));
        define("pavne", std::vector<float>(grid.zb.size(), 0.25f));
        define("pavsto", std::vector<float>(grid.zb.size(), 1.0f));
        define("sovrat", std::vector<float>(grid.zb.size(), 0.0f));
        DIVIERDATA.nvol = static_cast<int32_t>(grid.zb.size());
        DIVIERDATA.xfv = grid.xc;
        DIVIERDATA.yfv = grid.yc;
        DIVIERDATA.dxfv = grid.dxv;
        DIVIERDATA.dyfv = grid.dyv;
    }
    template <class T>
    void define(const std::string& name, const std::vector<T>& values, int32_t d1 = 0, int32_t d2 = 0) {
        int32_t index = 0, status = 0;
        const int32_t type = std::is_same_v<T, float> ? MEMORYMOD::kReal : MEMORYMOD::kInteger;
        MEMDEF(name, type, 4, d1 > 0 ? d1 : static_cast<int32_t>(values.size()), d2, 0, 0, index, status);
        if constexpr (std::is_same_v<T, float>)
            MEMWTR(index, values, status);
        else
            MEMWTI(index, values, status);
        ASSERT_EQ(status, 0) << name;
    }
    // Start points at x (m) in the middle of the row, 5 m above the bottom.
    void starts(const std::vector<float>& xs) {
        int32_t status = 0;
        if (MEMNR("geoxyz") != 0) MEMDEL(MEMNR("geoxyz"), status);
        std::vector<float> points;
        for (float x : xs) points.insert(points.end(), {0.0f, x, 5.0f, 5.0f});
        define("geoxyz", points, 4, static_cast<int32_t>(xs.size()));
    }
    void times(const std::vector<float>& contim) {
        int32_t status = 0;
        if (MEMNR("contim") != 0) MEMDEL(MEMNR("contim"), status);
        define("contim", contim);
        MODEL_TIME.startTime = contim.front();
        MODEL_TIME.runLength = contim.back();
    }
    // The run loop's call for row r of the time list.
    int32_t row(int32_t r) {
        const std::vector<float> t = reals("contim");
        CURRENT_INTERVAL.t1 = t[static_cast<size_t>(r - 1)];
        CURRENT_INTERVAL.t2 = t[static_cast<size_t>(r)];
        CURRENT_INTERVAL.row = r;
        int32_t status = -1;
        PARTICLES::WALK(status);
        return status;
    }
    // The record value (column, point, slice) of walpoint.
    double at(int32_t column, int32_t point, int32_t slice) {
        int32_t status = 0, length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(MEMNR("walpoint"), length, d1, d2, d3, d4, status);
        if (column > d1 || point > d2 || slice > d3) {
            ADD_FAILURE() << "no element (" << column << ", " << point << ", " << slice << ")";
            return 0.0;
        }
        std::vector<double> v(static_cast<size_t>(d1) * d2 * d3);
        MEMRDD(MEMNR("walpoint"), v, status);
        return v[static_cast<size_t>(column - 1) + static_cast<size_t>(d1) * (static_cast<size_t>(point - 1) +
                                                                            static_cast<size_t>(d2) * (slice - 1))];
    }
    // The start of a new run on the same store: the path-line arrays and
    // the isochrones of the last one gone.
    void newRun() {
        int32_t status = 0;
        for (const char* name : {"walpoint", "waltim", "walind", "geoisoc"})
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), status);
        PARTICLE_COUNTS = ParticleCounts{};
    }
    // The path lines saved at the current output time (the end of the row).
    void save() {
        std::filesystem::create_directories(saved(""));
        INITIAL_OUTPUT = false;
        int32_t status = -1;
        OUTWALK(status);
        ASSERT_EQ(status, 0) << output();
    }
    particletest::Grid grid;
};

TEST_F(WalkDriver, WithoutStartPointsNothingIsDefined) {
    times({0.0f, kDay});
    EXPECT_EQ(row(1), 0);
    for (const char* name : {"walpoint", "waltim", "walind", "geoisoc"}) EXPECT_EQ(MEMNR(name), 0) << name;
}

// A transient run of three rows: after each row the next slice holds the
// positions at the row's end, whose time waltim lists for it; the current
// time index advances by one per row.
TEST_F(WalkDriver, TransientRowsFillTheSlicesOfTheirEnds) {
    RUN.control.flowRegime = 2;
    times({0.0f, kDay, 2.0f * kDay, 5.0f * kDay});
    starts({12.0f, 47.5f});
    for (int32_t r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(row(r), 0) << output();
        EXPECT_EQ(PARTICLE_COUNTS.timeMark, r + 1);
    }
    const std::vector<float> list = reals("waltim");
    ASSERT_EQ(list.size(), 8u);
    for (int32_t k = 1; k <= 4; ++k) {
        const double t = list[static_cast<size_t>(k - 1)];
        EXPECT_EQ(t, reals("contim")[static_cast<size_t>(k - 1)]);
        EXPECT_NEAR(at(2, 1, k), 12.0 + kVelocity * t, 2e-4 * kVelocity * t + 1e-9) << k;
        EXPECT_NEAR(at(2, 2, k), 47.5 + kVelocity * t, 2e-4 * kVelocity * t + 1e-9) << k;
        EXPECT_EQ(at(1, 1, k), 1.0);
    }
    EXPECT_NE(output().find("Information: Particle tracking from     0.00 to     1.00  d  ."), std::string::npos)
        << output();
}

// A steady run tracks over the whole list at once (isochrones at 10 and 40
// days, intervals of more than 31 days divided) and leaves the row
// variables at the last interval.
TEST_F(WalkDriver, SteadyRunsTrackOverTheWholeList) {
    RUN.control.flowRegime = 1;
    times({0.0f, kDay});
    define("geoisoc", std::vector<float>{10.0f * kDay, 40.0f * kDay});
    starts({5.0f});
    ASSERT_EQ(row(1), 0) << output();
    const std::vector<float> list = reals("waltim");
    EXPECT_EQ(list, (std::vector<float>{0.0f, 10.0f * kDay, 40.0f * kDay, 0.0f, 10.0f * kDay, 40.0f * kDay}));
    EXPECT_EQ(PARTICLE_COUNTS.timeMark, 3);
    EXPECT_EQ(CURRENT_INTERVAL.row, 3);
    EXPECT_EQ(CURRENT_INTERVAL.t1, 10.0f * kDay);
    EXPECT_EQ(CURRENT_INTERVAL.t2, 40.0f * kDay);
    EXPECT_NEAR(at(2, 1, 3), 5.0 + kVelocity * 40.0 * kDay, 1e-3);
}

// Start points given by their layer in a model of 101 layers of 1 m, each in uniform
// flow along x: a layer from 100 on is carried in the negative position code,
// and every point moves x0 + v t in its own layer (the code of layer 101 once
// read as layer 1 of magnifier 1, that of layer 100 as no layer).
TEST_F(WalkDriver, StartsInDeepLayersMoveInTheirOwnLayer) {
    RUN.control.flowRegime = 1;
    // Layers of 1 m from 0 to 101 m, heads 120 m to 119.1 m above them all.
    grid.layerBottom.clear();
    for (int32_t k = 1; k <= 101; ++k) grid.layerBottom.push_back(101.0 - k);
    grid.layerThickness.assign(101, 1.0);
    grid.build(10, 1, 101);
    for (int32_t k = 1; k <= 101; ++k)
        for (int32_t i = 1; i <= 10; ++i)
            grid.head[static_cast<size_t>(grid.volume(i, 1, k) - 1)] = 120.0f - 0.1f * static_cast<float>(i - 1);
    defineModel();
    times({0.0f, kDay});
    define("geoisoc", std::vector<float>{10.0f * kDay, 40.0f * kDay});
    const std::vector<int32_t> layers{1, 99, 100, 101};
    std::vector<float> points;
    for (int32_t k : layers) points.insert(points.end(), {static_cast<float>(k), 5.0f, 5.0f, -1.0e38f});
    define("geoxyz", points, 4, static_cast<int32_t>(layers.size()));
    ASSERT_EQ(row(1), 0) << output();
    for (size_t p = 0; p < layers.size(); ++p) {
        const int32_t point = static_cast<int32_t>(p) + 1, k = layers[p];
        const int32_t expected = k <= 99 ? k : -k;  // main grid: layer, or -(layer) from 100 on
        for (int32_t slice = 1; slice <= 3; ++slice) {
            const int32_t code = static_cast<int32_t>(std::lround(at(1, point, slice)));
            EXPECT_EQ(code, expected) << "layer " << k << ", mark " << slice;
            int32_t layer = 0, magnifier = -1;
            EXPECT_TRUE(PLACECODE::particlePlace(code, layer, magnifier)) << "layer " << k;
            EXPECT_EQ(layer, k);
            EXPECT_EQ(magnifier, 0);
        }
        EXPECT_NEAR(at(2, point, 2), 5.0 + kVelocity * 10.0 * kDay, 1e-3) << "layer " << k;
        EXPECT_NEAR(at(2, point, 3), 5.0 + kVelocity * 40.0 * kDay, 1e-3) << "layer " << k;
    }
    EXPECT_EQ(output().find("outside the reservoir"), std::string::npos) << output();
}

// Backward tracking (protection zones) reverses the velocities.
TEST_F(WalkDriver, ProtectionZonesRunBackward) {
    RUN.control.flowRegime = 1;
    RUN.control.pathMode = 2;
    times({0.0f, kDay});
    define("geoisoc", std::vector<float>{20.0f * kDay});
    starts({95.0f});
    ASSERT_EQ(row(1), 0) << output();
    EXPECT_NEAR(at(2, 1, 2), 95.0 - kVelocity * 20.0 * kDay, 1e-3);
}

// A run saves its path lines at the end of its second row; a restart from
// there finds them under the label of its start ("wa2", "wt2"), whatever
// the time origin, puts the saved times before its start (they end there),
// continues the saved positions and moves them on. With another number of
// points the restart stops with WALK 90, and a fresh start keeps the times
// but starts the points afresh.
TEST_F(WalkDriver, ARestartContinuesTheSavedPathLines) {
    RUN.control.flowRegime = 2;
    times({0.0f, kDay, 2.0f * kDay});
    starts({12.0f, 47.5f});
    ASSERT_EQ(row(1), 0) << output();
    ASSERT_EQ(row(2), 0) << output();
    const double x1 = at(2, 1, 3), x2 = at(2, 2, 3);
    save();
    EXPECT_TRUE(std::filesystem::exists(saved("wa2")));
    EXPECT_TRUE(std::filesystem::exists(saved("wt2")));

    struct Case {
        const char* name;
        bool fresh;
        int32_t points;
    };
    for (const Case c : {Case{"continued", false, 2}, Case{"fresh", true, 2}, Case{"changed", false, 3}}) {
        SCOPED_TRACE(c.name);
        newRun();
        ERRORLOGMOD::reset();
        console_.clear();
        RUN.control.freshStart = c.fresh;
        // The restart at two days: the run starts there, and the time
        // origin goes back by the restart time (no part of the label).
        TIME_ORIGIN = -2.0 * kDay;
        times({2.0f * kDay, 3.0f * kDay});
        starts(c.points == 2 ? std::vector<float>{12.0f, 47.5f} : std::vector<float>{12.0f, 47.5f, 60.0f});
        const int32_t status = row(1);
        if (c.points != 2) {
            EXPECT_GT(status, 0);
            EXPECT_NE(output().find("Error: The number of particles has been changed."), std::string::npos);
            EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"walk"}));
            continue;
        }
        ASSERT_EQ(status, 0) << output();
        // The saved times up to the start, then the end; the start and the
        // end are the isochrones (and the first time).
        EXPECT_EQ(reals("waltim"),
                  (std::vector<float>{0.0f, kDay, 2.0f * kDay, 3.0f * kDay, 0.0f, -1e38f, 2.0f * kDay, 3.0f * kDay}));
        EXPECT_EQ(PARTICLE_COUNTS.timeMark, 4);
        if (c.fresh) {
            EXPECT_EQ(at(2, 1, 1), 0.0);
            EXPECT_EQ(at(2, 1, 3), 12.0);
            EXPECT_NEAR(at(2, 1, 4), 12.0 + kVelocity * kDay, 1e-4);
        } else {
            EXPECT_NEAR(at(2, 1, 1), 12.0, 1e-4);
            EXPECT_NEAR(at(2, 1, 3), x1, 1e-4);  // single precision in the file
            EXPECT_NEAR(at(2, 2, 3), x2, 1e-4);
            EXPECT_NEAR(at(2, 1, 4), x1 + kVelocity * kDay, 1e-3);
            EXPECT_NEAR(at(2, 1, 4), 12.0 + kVelocity * 3.0 * kDay, 1e-3);
        }
        EXPECT_EQ(MEMNR("walpoin"), 0);
    }
}

// A work area without room for the records of the points at every time of
// the list: WALK 10 with the missing kilobytes, and the run ends. A work
// area of 8 MB (a million words) against a steady day divided into parts of
// 0.05 s, 1,728,000 times of a record of four words for the one point:
// 6,912,000 words, about 46,000 kbytes missing.
TEST_F(WalkDriver, TooLittleRoomInTheWorkArea) {
    int32_t status = 0, words = 0;
    MEMCLS(status);
    AREAREL(status);
    AREAOD(8, words, status);
    MEMOPN(3000, status);
    ASSERT_EQ(status, 0);
    defineModel();
    RUN.control.flowRegime = 1;
    MODEL_TIME.dtPath = 0.05f;
    times({0.0f, kDay});
    starts({12.0f});
    EXPECT_GT(row(1), 0);
    const size_t at = output().find("Error: Insufficient memory - ");
    ASSERT_NE(at, std::string::npos) << output();
    const int missing = std::stoi(output().substr(at + 29, 8));
    EXPECT_GT(missing, 45000) << output();
    EXPECT_LT(missing, 54000) << output();
    ASSERT_FALSE(tracebackNames().empty());
    EXPECT_EQ(tracebackNames().back(), "walk");
    EXPECT_EQ(MEMNR("waltim"), 0);
}

// In a run with dates the saved start times (column 5) are days as seconds
// with 1 January 1900 = 86400 (the nearest day: noon of 2 January is
// saved as 3 January); a restart turns them back into model time.
TEST_F(WalkDriver, ARestartWithDatesTurnsTheStartTimesBackIntoModelTime) {
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.01.2020";
    double reference = 0.0;
    GEODAD(date, reference, 1);
    MODEL_REFERENCE_DATE = reference;
    TIME_ORIGIN = 0.0;  // with dates, model time counts from the reference date
    RUN.control.flowRegime = 2;
    times({0.0f, kDay, 2.0f * kDay});
    // Two points with five columns: one starts at once, one on the second
    // day at noon.
    int32_t status = 0;
    define("geoxyz", std::vector<float>{0.0f, 12.0f, 5.0f, 5.0f, 0.0f, 0.0f, 47.5f, 5.0f, 5.0f, 1.5f * kDay}, 5,
           2);
    ASSERT_EQ(row(1), 0) << output();
    ASSERT_EQ(row(2), 0) << output();
    save();
    EXPECT_TRUE(std::filesystem::exists(saved("wa202001.03"))) << output();
    // The file holds the days as seconds since 1900 (in single precision).
    std::string name;
    MEMIN(name, saved("wa202001.03").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(reals("walpoin")[4], reference, 256.0);
    EXPECT_NEAR(reals("walpoin")[9], reference + 2.0 * kDay, 256.0);
    MEMDEL(MEMNR("walpoin"), status);

    newRun();
    RUN.control.freshStart = false;
    MODEL_REFERENCE_DATE = reference + 2.0 * kDay;  // the restart date
    times({0.0f, kDay});
    ASSERT_EQ(row(1), 0) << output();
    // 1 January is two days before the restart date, 3 January the restart
    // date itself.
    EXPECT_EQ(at(5, 1, 1), -2.0 * kDay);
    EXPECT_EQ(at(5, 2, 1), 0.0) << output();
    EXPECT_EQ(at(5, 2, 3), 0.0);
}

}  // namespace
