// Balances of the balance areas: the areas of a model add up to its global
// balance, the exchange between two areas cancels, the pair flows follow
// the connection flows across the border, and the start plane is written
// only at the first row of a run that does not continue its hydrographs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "foundation/register/gangdata.h"
#include "foundation/register/model_time.h"
#include "tests/support/one_cpu.h"
#include "step_fixture.h"
#include "engine/flow/subrun_balances.h"

namespace {

// A confined strip of 20 volumes between heads 100 m and 90 m, areas 1
// (volumes 1 .. 10) and 2 (volumes 11 .. 20), and a third area that holds
// volumes 5 and 15 beside their first.
class BalanceAreas : public StepFixture {
  protected:
    static constexpr int32_t kAreas = 3;
    void SetUp() override {
        StepFixture::SetUp();
        RUN.unattended = true;
        grid(20, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geos0", 0, 1e-4f);
        cellValue("geoh", 0, 95.0f);
        discretise();
        build({condition(1, volumeOf(0, 1, 1, 1), 100.0f), condition(1, volumeOf(0, 20, 1, 1), 90.0f)});
        MODEL_TIME.dtInitialMax = 3600.0f;
        nv_ = DIVIERDATA.nvol;
        std::vector<int32_t> bins(3 * static_cast<size_t>(nv_), 0);
        for (int32_t i = 1; i <= 20; ++i) {
            const auto v = static_cast<size_t>(volumeOf(0, i, 1, 1) - 1);
            bins[3 * v] = i <= 10 ? 1 : 2;
            if (i == 5 || i == 15) bins[3 * v + 1] = 3;
        }
        writeIntegers("pavbin", bins, 3, nv_);
        int32_t index = 0, status = 0;
        MEMDEF("geobln", 3, 4, kAreas, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        defineArray("geobil96", MEMORYMOD::kDouble, 8, 6, kAreas + 1);
        // Pairs: 1 -> 2, 2 -> 1, 1 -> 3.
        writeIntegers("geoblki", {1, 2, 2, 1, 1, 3}, 2, 3);
        defineArray("geobib96", MEMORYMOD::kDouble, 8, 1, 3);
    }
    void defineArray(const std::string& name, int32_t type, int32_t length, int32_t d1, int32_t d2) {
        int32_t index = 0, status = 0;
        MEMDEF(name, type, length, d1, d2, 2, 0, index, status);
        ASSERT_EQ(status, 0) << name;
    }
    void step(int32_t row, float t1, float t2) {
        ASSERT_EQ(flowStep(t1, t2, row), 0) << output();
        int32_t status = 0;
        MEMCOP(MEMNR("sovh"), MEMNR("sovha"), status);
        ASSERT_EQ(status, 0);
    }
    // Value (column, row, plane) of "geobil96".
    double bil(int32_t column, int32_t row, int32_t plane) {
        const std::vector<double> v = doubles("geobil96");
        return v[static_cast<size_t>((plane - 1) * 6 * (kAreas + 1) + (row - 1) * 6 + column - 1)];
    }
    double bib(int32_t pair, int32_t plane) { return doubles("geobib96")[static_cast<size_t>((plane - 1) * 3 + pair - 1)]; }
    // The flow from volume i + 1 to volume i + 2 of the strip, from "sovrat".
    double borderFlow() {
        const std::vector<int32_t> indst = ints("divindst");
        const std::vector<int32_t> index = ints("divindex");
        const std::vector<float> rat = floats("sovrat");
        const int32_t a = volumeOf(0, 10, 1, 1), b = volumeOf(0, 11, 1, 1);
        const int32_t* w = &indst[8 * static_cast<size_t>(a - 1)];
        int32_t k = w[7];
        for (int32_t p = w[0]; p < w[0] + w[1] + w[2] + w[3]; ++p) {
            const int32_t j = index[static_cast<size_t>(p - 1)];
            if (j <= 0) continue;
            if (j == b) return rat[static_cast<size_t>(k - 1)];
            ++k;
        }
        ADD_FAILURE() << "no connection between the two areas";
        return 0.0;
    }
    int32_t nv_ = 0;
};

TEST_F(BalanceAreas, TwoAreasAddUpToTheGlobalBalance) {
    step(1, 0.0f, 3600.0f);
    step(2, 3600.0f, 86400.0f);
    const int32_t total = kAreas + 1;
    // Stored volume and components: areas 1 and 2 partition the model.
    for (int32_t column : {1, 3, 4, 5, 6}) {
        SCOPED_TRACE("column " + std::to_string(column));
        const double sum = bil(column, 1, 2) + bil(column, 2, 2);
        EXPECT_NEAR(sum, bil(column, total, 2), 1e-6 * std::fabs(bil(column, total, 2)) + 1e-12);
    }
    EXPECT_NEAR(bil(1, total, 2), BALANCES.last.end, 1e-6 * BALANCES.last.end);
    // The exchange leaves area 1 and enters area 2; the model has none.
    const double q = borderFlow();
    EXPECT_GT(std::fabs(q), 1e-12);
    EXPECT_NEAR(bil(2, 1, 2), -q, 1e-9 * std::fabs(q));
    EXPECT_NEAR(bil(2, 2, 2), q, 1e-9 * std::fabs(q));
    EXPECT_EQ(bil(2, total, 2), 0.0);
    // Area 3 (volumes 5 and 15) exchanges with its neighbours in the others.
    EXPECT_NE(bil(2, 3, 2), 0.0);
    // Pairs: the flow runs from area 1 (100 m) into area 2 (90 m).
    EXPECT_NEAR(bib(1, 2), q, 1e-9 * std::fabs(q));
    EXPECT_EQ(bib(2, 2), 0.0);
    EXPECT_GT(bib(3, 2), 0.0);
    // Row 1 of a fresh run kept its start plane: the start volumes.
    EXPECT_GT(bil(1, total, 1), 0.0);
}

// The water that filling heads put into the pores is stored water of the
// volume's areas and of the model: 500 m3 filled in volume 3 (area 1) and
// 200 m3 in volume 15 (areas 2 and 3) over the run are in their areas'
// stored volumes, beside what can drain at the heads.
TEST_F(BalanceAreas, WaterInFilledPoresIsStoredInItsAreas) {
    step(1, 0.0f, 3600.0f);
    auto balance = [&]() {
        int32_t status = -1, closed = -1;
        AREABOPN("sovbik", status);
        if (status == 0) SOVBIK(status);
        AREABCLS("sovbik", closed);
        EXPECT_EQ(status, 0) << output();
        std::vector<double> stored;
        for (int32_t row = 1; row <= kAreas + 1; ++row) stored.push_back(bil(1, row, 2));
        return stored;
    };
    const std::vector<double> drainable = balance();
    FILLED_PORES.size(static_cast<size_t>(nv_));
    FILLED_PORES.total[static_cast<size_t>(volumeOf(0, 3, 1, 1) - 1)] = 500.0;
    FILLED_PORES.total[static_cast<size_t>(volumeOf(0, 15, 1, 1) - 1)] = 200.0;
    const std::vector<double> stored = balance();
    const double added[] = {500.0, 200.0, 200.0, 700.0};
    for (size_t row = 0; row < stored.size(); ++row)
        EXPECT_NEAR(stored[row] - drainable[row], added[row], 1e-6 * stored[row]) << "row " << row + 1;
    FILLED_PORES = FilledPores{};
}

// The stored volumes, the exchange and the flow components are formed side
// by side on the cores: the rows are those of one CPU to the last bit.
TEST_F(BalanceAreas, OnTheCoresTheRowsAreThoseOfOneCpu) {
    step(1, 0.0f, 3600.0f);
    auto rowsOn = [&](int cpus) {
        int32_t status = -1, closed = -1;
        const auto balance = [&] {
            AREABOPN("sovbik", status);
            if (status == 0) SOVBIK(status);
            AREABCLS("sovbik", closed);
        };
        EXPECT_TRUE(cpus == 1 ? ONECPU::pinned(balance) : ONECPU::onCpus(cpus, balance));
        EXPECT_EQ(status, 0) << output();
        EXPECT_EQ(closed, 0);
        return doubles("geobil96");
    };
    const std::vector<double> one = rowsOn(1);
    for (const int cpus : {3, 8}) {
        const std::vector<double> shared = rowsOn(cpus);
        ASSERT_EQ(shared.size(), one.size());
        EXPECT_EQ(std::memcmp(shared.data(), one.data(), one.size() * sizeof(double)), 0) << cpus;
    }
    // Area 1 exchanges with area 2 and takes the inflow of its given head.
    EXPECT_NE(bil(2, 1, 2), 0.0);
    EXPECT_NE(bil(4, 1, 2), 0.0);
}

TEST_F(BalanceAreas, AContinuedRunNeverWritesTheStartPlane) {
    // The run continues hydrograph files that hold one output time.
    GANGDATA::STATE.storedTimes = 1;
    step(1, 0.0f, 3600.0f);
    GANGDATA::STATE.storedTimes = 0;
    for (int32_t row = 1; row <= kAreas + 1; ++row) EXPECT_EQ(bil(1, row, 1), 0.0);
    EXPECT_EQ(bib(1, 1), 0.0);
    EXPECT_GT(bil(1, kAreas + 1, 2), 0.0);
    EXPECT_GT(bib(1, 2), 0.0);
}

TEST_F(BalanceAreas, WithoutAreasOnlyTheModelRowIsFilled) {
    int32_t status = 0;
    MEMDEL(MEMNR("pavbin"), status);
    ASSERT_EQ(status, 0);
    step(1, 0.0f, 3600.0f);
    for (int32_t row = 1; row <= kAreas; ++row)
        for (int32_t column = 1; column <= 6; ++column) EXPECT_EQ(bil(column, row, 2), 0.0);
    EXPECT_GT(bil(1, kAreas + 1, 2), 0.0);
    EXPECT_EQ(bil(2, kAreas + 1, 2), 0.0);
    for (int32_t pair = 1; pair <= 3; ++pair) EXPECT_EQ(bib(pair, 2), 0.0);
}

// SOVBIB on two volumes of areas 1 and 2 joined by one connection: a flow
// of exactly 1e-10 counts for no pair, a larger one for the pair it
// crosses, and a volume in two areas books it once for each matching pair.
TEST(BalancePairs, SmallFlowsCountNothing) {
    const std::vector<int32_t> indst = {1, 1, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 2};
    const std::vector<int32_t> index = {2};
    const std::vector<int32_t> bins = {1, 3, 0, 2, 0, 0};
    const std::vector<int32_t> pairs = {1, 2, 3, 2, 2, 1};
    struct Case {
        float q;
        std::array<double, 3> expected;
    } cases[] = {{1e-10f, {0, 0, 0}}, {-1e-10f, {0, 0, 0}}, {2e-3f, {2e-3f, 2e-3f, 0}}, {-2e-3f, {0, 0, 2e-3f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        std::vector<double> out(3, -1.0);
        const std::vector<float> rat = {c.q};
        balancePairFlows(indst, index, rat, bins, pairs, out, 2, 3);
        for (size_t p = 0; p < 3; ++p) EXPECT_DOUBLE_EQ(out[p], c.expected[p]);
    }
}

}  // namespace
