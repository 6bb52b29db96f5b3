// The balance of residual pit lakes over an interval: the start row and the
// row of the interval in the lake balance array, the lake side against the
// aquifer side, the scaling of the element flows, their balance groups, the
// diagnostic line and message 220 of a lake far out of balance, and a lake
// that starts later.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/modelbuild/subbld.h"
#include "engine/flow/subrun_step.h"
#include "waters_fixture.h"

namespace {

class LakeBalance : public WatersFixture {
  protected:
    static constexpr int32_t K = 7, NBG = 2;
    static constexpr double kDt = 1000.0;

    void SetUp() override {
        WatersFixture::SetUp();
        resetLakeBalance();
        grid(2, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 50.0f);
        discretise();
        CURRENT_INTERVAL.row = 1;
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = static_cast<float>(kDt);
        RUN.unattended = true;
    }
    void TearDown() override {
        resetLakeBalance();
        BGVIERDATA.lakeElementCodes.clear();
        WatersFixture::TearDown();
    }
    // The lake of the table levels 10, 11, 13 m with areas 100, 200, 400 m2
    // and rates 0, -1e-8, -2e-8 m/s over a catchment of 5000 m2 with a
    // runoff of 1e-8 m/s: at 11 m it holds 150 m3 over 200 m2 with an
    // inflow of 4.8e-5 and an exchange of -4e-6 m3/s, at 12 m 400 m3 over
    // 300 m2 with 4.7e-5 and -6e-6 m3/s.
    Lake lake(const std::string& name) {
        Lake l;
        l.name = name;
        l.table = {{10.0f, 100.0f, 0.0f}, {11.0f, 200.0f, -1e-8f}, {13.0f, 400.0f, -2e-8f}};
        l.catchment = 5000.0f;
        l.runoff = 1e-8f;
        l.level = 12.0f;
        l.elements = {{.volume = 1}, {.volume = 2}};
        return l;
    }
    // NS lakes of two elements each, element 1 of every lake in balance
    // group 1, element 2 in group 2; the lake balance array and the start
    // levels and discharges of the interval.
    void model(size_t lakes, std::vector<float> startLevels, std::vector<float> startFlows) {
        lakes_.clear();
        for (size_t j = 0; j < lakes; ++j) lakes_.push_back(lake("see" + std::to_string(j + 1)));
        buildWaters();
        BGVIERDATA.lakeElementCodes.clear();
        for (size_t j = 1; j <= lakes; ++j)
            for (int32_t g = 1; g <= 2; ++g)
                BGVIERDATA.lakeElementCodes.push_back(static_cast<int32_t>(j) * 1000 + g);
        const int32_t NS = static_cast<int32_t>(lakes);
        int32_t index = 0, status = 0;
        MEMDEF("geobilgn", MEMORYMOD::kCharacter, 8, NBG, 0, 0, 0, index, status);
        MEMWTC(index, "gruppe1 gruppe2 ", status);
        MEMDEF("geobig03", MEMORYMOD::kDouble, 8, K + NS + 2 * NBG, NS, 2, 0, index, status);
        ASSERT_EQ(status, 0);
        std::vector<float> plane(2 * lakes, -1e38f);
        for (size_t j = 0; j < lakes; ++j) plane[lakes + j] = startLevels[j];
        writeReals("geoh96", plane, NS, 2);
        for (size_t j = 0; j < lakes; ++j) plane[lakes + j] = startFlows[j];
        writeReals("geoq96", plane, NS, 2);
    }
    // The lakes' levels and flows at the interval end and their element
    // flows.
    void interval(std::vector<float> levels, std::vector<float> flows, std::vector<float> elementFlows) {
        writeReals("sovhr", levels);
        writeReals("sovvr", flows);
        writeReals("sovvrl", elementFlows);
    }
    // Column col of lake j in plane p.
    double big(int32_t col, int32_t j, int32_t p) {
        const int32_t index = MEMNR("geobig03");
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        std::vector<double> v(static_cast<size_t>(d1 * d2 * d3));
        MEMRDD(index, v, status);
        return v[static_cast<size_t>((col - 1) + d1 * (j - 1) + d1 * d2 * (p - 1))];
    }
    int32_t run() {
        int32_t status = -1;
        SOVBIG(K, status);
        return status;
    }
};

// A fresh run: the start row from the start level and discharge, the row of
// the interval from the end level and the lake's flow; the lake side
// 150 - 400 + 1000 (4.7e-5 - 6e-6) + 1000 x 0.002 = -247.959 m3 against
// the aquifer side 1000 x (-0.25) = -250 m3 (0.8 %: no line), the element
// flows scaled by their ratio into the balance groups.
TEST_F(LakeBalance, AFreshRunWritesTheStartRowAndTheInterval) {
    model(1, {11.0f}, {0.001f});
    interval({12.0f}, {0.002f}, {-0.1f, -0.15f});
    ASSERT_EQ(run(), 0) << output();
    const double bilo = 150.0 - 400.0 + kDt * (4.7e-5 - 6e-6) + kDt * 0.002;
    const double ratio = bilo / (kDt * -0.25);
    // The interval: area, volume, level, inflow, 0, evaporation negated,
    // flow; no exchange; the groups' extraction and infiltration.
    const std::vector<double> interval = {300.0, 400.0, 12.0, 4.7e-5, 0.0, 6e-6, 0.002, 0.0,
                                          0.1 * ratio, 0.0, 0.15 * ratio, 0.0};
    const std::vector<double> start = {200.0, 150.0, 11.0, 4.8e-5, 0.0, 4e-6, 0.001, 0.0,
                                       0.1 * ratio, 0.0, 0.15 * ratio, 0.0};
    for (int32_t col = 1; col <= 12; ++col) {
        SCOPED_TRACE(col);
        const double tolerance = 1e-6 * std::max(1.0, std::fabs(interval[static_cast<size_t>(col - 1)]));
        EXPECT_NEAR(big(col, 1, 2), interval[static_cast<size_t>(col - 1)], tolerance);
        EXPECT_NEAR(big(col, 1, 1), start[static_cast<size_t>(col - 1)], tolerance);
    }
    EXPECT_NEAR(LAKE_BALANCE.upper[0], bilo, 1e-6);
    EXPECT_NEAR(LAKE_BALANCE.lower[0], bilo, 1e-6 * std::fabs(bilo));  // after scaling both sides agree
    EXPECT_NEAR(LAKE_BALANCE.volume[0], 400.0, 1e-9);
    EXPECT_EQ(output().find("bilo"), std::string::npos);
}

// A lake far out of balance (ratio above 4) is named by SOVIER 220 and a
// line of the diagnostic table, and its element flows stay as they are; a
// lake whose level and flow are both 0 keeps a zero row with 0 in its own
// groups' columns.
TEST_F(LakeBalance, ALakeFarOutOfBalanceAndALakeAtRest) {
    model(2, {11.0f, 11.0f}, {0.0f, 0.0f});
    interval({12.0f, 0.0f}, {0.0f, 0.0f}, {-0.01f, 0.02f, -0.5f, 0.5f});
    ASSERT_EQ(run(), 0) << output();
    // Lake 1: -250 + 0.041 m3 against 10 m3.
    EXPECT_NE(output().find("Large balance error found at see1"), std::string::npos) << output();
    EXPECT_NE(output().find("bilo(Name)"), std::string::npos);
    EXPECT_NE(output().find("see1"), std::string::npos);
    const int32_t groups = K + 2;
    EXPECT_NEAR(big(groups + 1, 1, 2), 0.01, 1e-9);  // unscaled
    EXPECT_NEAR(big(groups + 4, 1, 2), 0.02, 1e-9);
    EXPECT_EQ(big(groups + 2, 1, 2), 0.0);
    // Lake 2 at rest: zeros, its groups 0 (not -1e38), its flows left out.
    for (int32_t col = 1; col <= K + 2; ++col) EXPECT_EQ(big(col, 2, 2), 0.0) << col;
    for (int32_t col = groups + 1; col <= groups + 4; ++col) EXPECT_EQ(big(col, 2, 2), 0.0) << col;
    EXPECT_EQ(LAKE_BALANCE.upper[1], 0.0);
}

// A lake that stays far out of balance is named by SOVIER 220 when it comes
// out of balance, not again at every interval while it stays so; back in
// balance and out again, it is named anew. After the first interval (11 to
// 12 m: -247.959 m3 against the 10 m3 of its elements) its level stays at
// 12 m, and its lake side is its inflow less its exchange, 1000 x 4.1e-5 =
// 0.041 m3: against 10 m3 of its elements out of balance, against 0.041 m3
// in balance (ratio 1).
TEST_F(LakeBalance, ALakeOutOfBalanceIsNamedWhenItComesOutOfBalance) {
    model(1, {11.0f}, {0.0f});
    const std::string named = "Large balance error found at see1";
    auto times = [&]() {
        size_t n = 0;
        const std::string text = output();
        for (size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1)) ++n;
        return n;
    };
    struct Interval {
        std::vector<float> elementFlows;  // m3/s
        size_t named;                     // the times the lake has been named after it
    };
    const Interval intervals[] = {{{-0.01f, 0.02f}, 1},
                                  {{-0.01f, 0.02f}, 1},
                                  {{2.05e-5f, 2.05e-5f}, 1},
                                  {{-0.01f, 0.02f}, 2},
                                  {{-0.01f, 0.02f}, 2}};
    int32_t row = 1;
    for (const Interval& i : intervals) {
        SCOPED_TRACE(row);
        CURRENT_INTERVAL.row = row;
        CURRENT_INTERVAL.t1 = static_cast<float>(kDt * (row - 1));
        CURRENT_INTERVAL.t2 = static_cast<float>(kDt * row);
        if (row > 1) writeReals("geoh96", {-1e38f, 12.0f}, 1, 2);  // the level the interval starts at
        interval({12.0f}, {0.0f}, i.elementFlows);
        ASSERT_EQ(run(), 0) << output();
        EXPECT_EQ(times(), i.named) << output();
        if (row == 3) {
            EXPECT_NEAR(LAKE_BALANCE.upper[0], kDt * 4.1e-5, 1e-6);
        }
        ++row;
    }
}

// A lake without a start level in the first interval gets a zero row in
// plane 1 and starts at the first later interval that has one; a lake
// started before keeps its start row and carries its end volume into the
// next balance.
TEST_F(LakeBalance, ALakeStartsAtItsFirstStartLevel) {
    model(2, {11.0f, -1e38f}, {0.0f, -1e38f});
    interval({12.0f, 12.0f}, {0.0f, 0.0f}, {-0.1f, -0.15f, -0.1f, -0.15f});
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(big(1, 2, 1), 0.0);
    EXPECT_EQ(big(K + 2 + 1, 2, 1), -1e38);
    EXPECT_EQ(big(1, 1, 1), 200.0);
    // The second interval: lake 2's start level is there now.
    CURRENT_INTERVAL.row = 2;
    CURRENT_INTERVAL.t1 = static_cast<float>(kDt);
    CURRENT_INTERVAL.t2 = static_cast<float>(2.0 * kDt);
    writeReals("geoh96", {-1e38f, -1e38f, 12.0f, 11.0f}, 2, 2);
    writeReals("geoq96", {-1e38f, -1e38f, 0.0f, 0.003f}, 2, 2);
    interval({12.0f, 12.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, -0.1f, -0.15f});
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(big(1, 1, 1), 200.0);  // lake 1 keeps its start row
    EXPECT_EQ(big(2, 2, 1), 150.0);  // lake 2 starts at 11 m
    EXPECT_EQ(big(7, 2, 1), 0.003f);
    // Lake 1 at 12 m again: no volume lost; bilo = 1000 (4.7e-5 - 6e-6).
    EXPECT_NEAR(LAKE_BALANCE.upper[0], kDt * (4.7e-5 - 6e-6), 1e-7);
    // Lake 2 from 150 m3 at its start to 400 m3.
    EXPECT_NEAR(LAKE_BALANCE.upper[1], 150.0 - 400.0 + kDt * (4.7e-5 - 6e-6), 1e-6);
}

}  // namespace
