// Recharge per finite volume: explicit rates, depth tables per cell and per
// class, recharge functions by class, the soil-water balance, and the column
// passes that keep recharge in one volume per grid column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "engine/modelbuild/build_services.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"

namespace {

// A depth table: depths 0 to 6 m, rates 7e-9 down to 1e-9 m/s.
std::vector<float> depthTable() {
    // The seven depths come first and their seven rates after them, so one table has 14 values.
    return {0, 1, 2, 3, 4, 5, 6, 7e-9f, 6e-9f, 5e-9f, 4e-9f, 3e-9f, 2e-9f, 1e-9f};
}

// Each test writes ground levels, heads and one or more sources of recharge, assembles, and
// compares pavgwnf, the rate per volume. The depth that enters a table is ground minus head.
class Recharge : public BuildFixture {
  protected:
    // Heads and tables are read per volume, so the discretisation precedes the assembly.
    int32_t assemble() {
        discretise();
        return pavier();
    }
    // Columns of two layers (tops 10 and 20 m).
    void columns(int32_t m) { grid(m, 1, 2); }
    // The rates are around 1e-9, so the tolerance is about a millionth of them. Unequal sizes end
    // this helper before an index can run past the end.
    static void expectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], 1e-15f) << k;
    }
};

TEST_F(Recharge, DepthTablesPerCell) {
    // Six columns of one layer (top 10 m, ground 12 m), each with the table.
    grid(6, 1, 1);
    writeReals("geogel", std::vector<float>(6, 12.0f));
    std::vector<float> tables;
    for (int32_t c = 0; c < 6; ++c) {
        auto t = depthTable();
        tables.insert(tables.end(), t.begin(), t.end());
    }
    // 14 values for each of the 6 cells.
    writeReals("geogwf", tables, 14, 6, 1, 1);
    writeReals("geordf", {50, 50, 50, 50, 50, 100});
    // Depths 3 (a table point), 1.5 (between points), 8 (beyond the last),
    // -1 (water above ground), 3 with an explicit rate, which wins, and 3
    // with a full reduction.
    writeReals("geoh", {9.0f, 10.5f, 4.0f, 13.0f, 9.0f, 9.0f});
    writeReals("geogwn", {0, 0, 0, 0, 3e-8f, 0});
    ASSERT_EQ(assemble(), 0) << output();
    // The table gives 4e-9 at depth 3, 5.5e-9 at 1.5, the last rate 1e-9 at 8 and the first rate
    // 7e-9 at -1, and 50 percent halves each. The explicit 3e-8 stays whole despite its 50, and
    // 100 percent leaves 0.
    expectNear(reals("pavgwnf"), {2e-9f, 2.75e-9f, 0.5e-9f, 3.5e-9f, 3e-8f, 0.0f});
    EXPECT_EQ(reals("pavgel"), std::vector<float>(6, 12.0f));
    EXPECT_EQ(reals("pavrdf"), (std::vector<float>{50, 50, 50, 50, 50, 100}));
    // Six volumes with 14 table values each.
    EXPECT_EQ(reals("pavgwf").size(), 84u);
}

TEST_F(Recharge, NegativeRatesAreNotReducedAndGroundIsRaisedToTheTop) {
    grid(2, 1, 1);
    // Ground 0.2 m below the top of column 1: raised to 10; column 2 within
    // 0.1 m: kept at 9.95.
    writeReals("geogel", {9.8f, 9.95f});
    // Negative rates at small depths; both columns end in that part of the table.
    std::vector<float> t = {0, 1, 2, 3, 4, 5, 6, -2e-9f, -2e-9f, -1e-9f, 0, 1e-9f, 2e-9f, 3e-9f};
    std::vector<float> tables(t);
    tables.insert(tables.end(), t.begin(), t.end());
    writeReals("geogwf", tables, 14, 2, 1, 1);
    // A full reduction would turn the rates into 0, so the -2e-9 expected below shows it was not
    // applied.
    writeReals("geordf", {100.0f, 100.0f});
    // Depths 10 - 9 = 1 and 9.95 - 9.95 = 0, where the table gives -2e-9 both times.
    writeReals("geoh", {9.0f, 9.95f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavgel"), (std::vector<float>{10.0f, 9.95f}));
    expectNear(reals("pavgwnf"), {-2e-9f, -2e-9f});
}

TEST_F(Recharge, EqualDepthPointsDoNotDivideByZero) {
    grid(1, 1, 1);
    writeReals("geogel", {10.0f});
    // The first two depths are both 2, so interpolating between them would divide 0 by 0.
    writeReals("geogwf", {2, 2, 3, 4, 5, 6, 7, 7e-9f, 6e-9f, 5e-9f, 4e-9f, 3e-9f, 2e-9f, 1e-9f}, 14, 1, 1, 1);
    // No reduction, so the result is the rate of the table itself.
    writeReals("geordf", {0.0f});
    writeReals("geoh", {8.0f});  // depth 2: on the repeated first point
    ASSERT_EQ(assemble(), 0) << output();
    const float rate = reals("pavgwnf")[0];
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_NEAR(rate, 7e-9f, 1e-15f);
}

TEST_F(Recharge, TableOfACellOutsideTheModel) {
    grid(2, 1, 1);
    // A thickness of 0 takes cell 2 out of the model, while a table is still written for it below.
    setThickness(0, 2, 1, 1, 0.0f);
    auto t = depthTable();
    std::vector<float> tables(t);
    tables.insert(tables.end(), t.begin(), t.end());
    writeReals("geogwf", tables, 14, 2, 1, 1);
    EXPECT_GT(assemble(), 0);
    // The four numbers are grid, column, row and layer; grid 0 is the global one.
    EXPECT_NE(output().find("Error: Grid cell (   0,   2,   1,   1) defined in gwf.dbf is not within"),
              std::string::npos)
        << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavrdg", "pavgwf", "pavier"}));
}

TEST_F(Recharge, OnlyTheHighestVolumeOfAColumnTakesRecharge) {
    columns(1);
    // Ground 10 belongs to the lower layer and 22 to the upper, as layer 1 comes first.
    writeReals("geogel", {10.0f, 22.0f}, 1, 1, 2);
    auto t = depthTable();
    std::vector<float> tables(t);
    tables.insert(tables.end(), t.begin(), t.end());
    writeReals("geogwf", tables, 14, 1, 1, 2);
    writeReals("geoh", {19.0f, 19.0f}, 1, 1, 2);
    ASSERT_EQ(assemble(), 0) << output();
    // The upper volume has depth 22 - 19 = 3 and takes 4e-9. The lower one has a table too but
    // gets 0, or the column would be recharged twice.
    EXPECT_EQ(reals("pavgwnf"), (std::vector<float>{0.0f, 4e-9f}));
}

TEST_F(Recharge, DepthTablesPerClass) {
    // Column 1 has class 1 in both layers: the top volume keeps it.
    columns(2);
    writeReals("geogel", {-1e38f, -1e38f, 22.0f, 22.0f}, 2, 1, 2);
    // Two columns of the lower layer, then two of the upper.
    writeInts("geogwi", {1, 0, 1, 0}, 2, 1, 2);
    auto t = depthTable();
    std::vector<float> tables(t);
    // Two classes of 14 values; the table of class 2 is all zeros.
    tables.resize(28, 0.0f);
    writeReals("geogwfi", tables, 7, 2, 2);
    // With classes the reduction is given per class, not per cell: 50 percent for class 1.
    writeReals("geordf", {50.0f, 0.0f});
    writeReals("geoh", {19.0f, 19.0f, 19.0f, 19.0f}, 2, 1, 2);
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(ints("pavgwi"), (std::vector<int32_t>{0, 0, 1, 0}));
    // Depth 3: 4e-9, halved.
    expectNear(reals("pavgwnf"), {0.0f, 0.0f, 2e-9f, 0.0f});
    // The class tables and reductions are gone from the input after the assembly; pavrdf keeps the
    // reductions, still one per class.
    EXPECT_FALSE(exists("geogwfi"));
    EXPECT_FALSE(exists("geordf"));
    EXPECT_EQ(reals("pavrdf"), (std::vector<float>{50.0f, 0.0f}));
}

TEST_F(Recharge, ClassesWithoutTablesAreListedOnce) {
    columns(3);
    // The list of classes is looked for in the protocol, which is read back below.
    projectFolder();
    // Class 2 occurs in two columns and class 3 in one; each must appear once in the list.
    writeInts("geogwi", {0, 0, 0, 2, 2, 3}, 3, 1, 2);
    auto t = depthTable();
    std::vector<float> tables(t);
    // Room for three classes, but only class 1 has a table that is not zero.
    tables.resize(42, 0.0f);
    writeReals("geogwfi", tables, 7, 2, 3);
    writeReals("geordf", {0.0f, 0.0f, 0.0f});
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("Error: IGWF classes found but missing their definitions:"), std::string::npos);
    // Every class number is written 7 characters wide.
    EXPECT_NE(protocolText().find("      2      3\n"), std::string::npos) << protocolText();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavgwbi", "pavgwfi", "pavier"}));
    EXPECT_FALSE(exists("pavgwnf"));
}

TEST_F(Recharge, RechargeFunctionsByClass) {
    columns(4);
    writeReals("geogel", {-1e38f, -1e38f, -1e38f, -1e38f, 22.0f, 22.0f, 22.0f, 20.5f}, 4, 1, 2);
    writeReals("geoh", std::vector<float>(8, 19.0f), 4, 1, 2);
    // Classes 1, 1, 2 and 1 on the top layer; class 2 has no rows.
    writeInts("geogwi", {0, 0, 0, 0, 1, 1, 2, 1}, 4, 1, 2);
    writeReals("geogwn", {0, 0, 0, 0, 0, 5e-9f, 0, 0}, 4, 1, 2);
    // The functions are put directly into the global record instead of being read; class k stands
    // at index k - 1.
    RechargeFunctions& f = RECHARGE_FUNCTIONS;
    f.allocated = true;
    f.records.resize(2);
    // The reference is taken after the resize, which would otherwise leave it pointing to released
    // memory.
    T_GWFU& r = f.records[0];
    r.defined = true;
    r.points = 3;
    r.depths = {1.0f, 2.0f, 4.0f};
    r.rows = 2;
    r.times = {0.0f, 864000.0f};
    // Three rates per row. The first row gives 1.5e-9 at depth 3, halfway between 2 and 4, and
    // 2.5e-9 at depth 1.5. The 9e-9 of the second row starts at 864000 s and would show up if the
    // wrong row were taken.
    r.rates = {3e-9f, 2e-9f, 1e-9f, 9e-9f, 9e-9f, 9e-9f};
    f.records[1].defined = true;
    discretise();
    // Class 2 causes the failure, yet the rates of the other volumes are still worked out and
    // checked below.
    EXPECT_EQ(pavier(), 1);
    EXPECT_NE(output().find("Error: IGWF class     2 defined but values in lysi/gwfu are missing."),
              std::string::npos)
        << output();
    // Depth 3 between the points 2 and 4; an explicit rate; depth 1.5 with
    // ground 20.5; the first row at the start of the run.
    expectNear(reals("pavgwnf"), {0, 0, 0, 0, 1.5e-9f, 5e-9f, 0, 2.5e-9f});
}

TEST_F(Recharge, RechargeFunctionsOfTheOldLayoutNeedClimateData) {
    columns(1);
    writeInts("geogwi", {0, 1}, 1, 1, 2);
    RechargeFunctions& f = RECHARGE_FUNCTIONS;
    f.allocated = true;
    f.records.resize(1);
    // The class has an empty record; with this flag the build ends with the message about climate
    // data.
    f.withoutFactorFields = true;
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("Error: Use of climatic data is necessary (klim.dbf)!"), std::string::npos);
}

// Puts a small test model in place of the soil-water balance and records each call, so tests see
// what the build passes to it and what it does with the returned rate.
class SoilWaterBalance : public Recharge {
  protected:
    // A copy of the arguments of one call, with the two codes as strings of their own, so it stays
    // valid after the call.
    struct Call {
        double time;
        float period, climateA, climateB, parameter;
        std::string codeA, codeB;
        int32_t code;
        float depth;
        int32_t element, elements, mode;
    };
    // Static because the model is installed as a plain function pointer and has no fixture object
    // to write to.
    static std::vector<Call> calls;
    static float model(const RechargeElementStep& step, int32_t element, std::span<int32_t>, int32_t elements,
                       float&, float&, int32_t& mode) {
        // The mode is recorded before it is cleared below, so the list shows what the build passed
        // in.
        calls.push_back({step.time, step.length, step.precipitation, step.potentialEvapotranspiration,
                         step.annualRecharge, std::string(step.upper), std::string(step.lower), step.landUse,
                         step.depth, element, elements, mode});
        const float depth = step.depth;
        // Tells the build that the new state has been set up; the next element is then called with
        // mode 0.
        mode = 0;
        // The rate depends on the depth alone, so the depth can be read off the result.
        return 1e-9f * depth;
    }
    void SetUp() override {
        Recharge::SetUp();
        // The list is static and would still hold the calls of the test before.
        calls.clear();
        BUILD_SERVICES.vermgwr = &model;
    }
    // Two classes; class 2 has a second record that applies from 10 days on.
    void tables() {
        writeInts("gwvert", {1, 1, 2, 2}, 2, 2);
        // Eight characters fill two words, sand in the first and lehm in the second.
        std::array<int32_t, 2> codes{};
        MOVCTI("sandlehm", codes, 8);
        auto record = [&](float time, float parameter) {
            std::vector<float> r(6);
            r[0] = time;
            // Text and integer words keep their bits inside the array of reals; assigning them as
            // numbers would change the bits.
            std::memcpy(&r[1], &codes[0], 4);
            std::memcpy(&r[2], &codes[1], 4);
            const int32_t code = 7;
            std::memcpy(&r[3], &code, 4);
            r[4] = 0.0f;
            r[5] = parameter;
            return r;
        };
        std::vector<float> records;
        // The third value is a different parameter per record, 11, 22 or 33, so a test can tell
        // which record was applied.
        for (auto r : {record(0, 11), record(0, 22), record(864000, 33)})
            records.insert(records.end(), r.begin(), r.end());
        writeReals("gwverm", records, 6, 3);
        // Five functions; the one in column 2 (5 - 3) has two rows.
        writeInts("gwfuc", {1, 1, 2, 2, 1, 1, 1, 1, 1, 1}, 2, 5);
        // Each row has a time and two rates in m/s. Row 1 gives the climate values at the start,
        // row 3 those from 864000 s on.
        writeReals("gwfun", {0.0f, 1e-8f, 2e-8f, 0.0f, 1e-8f, 2e-8f, 864000.0f, 3e-8f, 4e-8f}, 3, 3);
    }
};
std::vector<SoilWaterBalance::Call> SoilWaterBalance::calls;

TEST_F(SoilWaterBalance, EveryClassedVolumeIsARechargeElement) {
    columns(3);
    writeReals("geogel", {-1e38f, -1e38f, -1e38f, 23.0f, 22.0f, 21.0f}, 3, 1, 2);
    writeReals("geoh", std::vector<float>(6, 19.0f), 3, 1, 2);
    // On the upper layer columns 1 and 3 have a class and column 2 has none, so there are two
    // elements.
    writeInts("geogwi", {0, 0, 0, 1, 0, 2}, 3, 1, 2);
    tables();
    ASSERT_EQ(assemble(), 0) << output();
    const int32_t first = volumeOf(0, 1, 1, 2), third = volumeOf(0, 3, 1, 2);
    auto elements = ints("pavvsp");
    EXPECT_EQ(elements[static_cast<size_t>(first - 1)], 1);
    EXPECT_EQ(elements[static_cast<size_t>(third - 1)], 2);
    // Six volumes less the two elements.
    EXPECT_EQ(std::count(elements.begin(), elements.end(), 0), 4);
    ASSERT_EQ(calls.size(), 2u);
    // The first call starts a new state; the climate values in mm/d.
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_EQ(calls[1].mode, 0);
    EXPECT_EQ(calls[0].period, 86400.0f);
    // From m/s to mm/d the factor is 86400 * 1000 = 8.64e7, so 1e-8 becomes 0.864 and 2e-8 becomes
    // 1.728.
    EXPECT_NEAR(calls[0].climateA, 0.864f, 1e-6f);
    EXPECT_NEAR(calls[0].climateB, 1.728f, 1e-6f);
    EXPECT_EQ(calls[0].codeA, "sand");
    EXPECT_EQ(calls[0].codeB, "lehm");
    EXPECT_EQ(calls[0].code, 7);
    EXPECT_EQ(calls[0].parameter, 11.0f);
    EXPECT_EQ(calls[1].parameter, 22.0f);  // class 2's first record at the start
    // Ground 23 less head 19; the third column has 21 - 19 = 2.
    EXPECT_EQ(calls[0].depth, 4.0f);
    EXPECT_EQ(calls[1].element, 2);
    EXPECT_EQ(calls[1].elements, 2);
    const auto rates = reals("pavgwnf");
    // The test model returns 1e-9 times the depth: 4e-9 here and 2e-9 for the third column.
    EXPECT_NEAR(rates[static_cast<size_t>(first - 1)], 4e-9f, 1e-15f);
    EXPECT_NEAR(rates[static_cast<size_t>(third - 1)], 2e-9f, 1e-15f);
    // The new state starts with the missing value in its first word.
    std::vector<int32_t> state = ints("vermosp");
    // 13 words for each of the two elements.
    ASSERT_EQ(state.size(), 26u);
    float firstWord = 0.0f;
    std::memcpy(&firstWord, &state[0], 4);
    EXPECT_EQ(firstWord, -1e38f);
}

TEST_F(SoilWaterBalance, LaterRecordsAndRowsApplyFromTheirTime) {
    columns(1);
    // Later than 864000 s, so both the second record of class 2 and the second climate row apply.
    MODEL_TIME.startTime = 900000.0;
    writeReals("geogel", {-1e38f, 23.0f}, 1, 1, 2);
    writeInts("geogwi", {0, 2}, 1, 1, 2);
    tables();
    ASSERT_EQ(assemble(), 0) << output();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].parameter, 33.0f);
    // The second climate row: 3e-8 m/s is 2.592 mm/d.
    EXPECT_NEAR(calls[0].climateA, 3e-8f * 8.64e7f, 1e-5f);
    EXPECT_EQ(calls[0].time, 900000.0);
}

TEST_F(SoilWaterBalance, AContinuedRunNeedsTheSameElements) {
    columns(1);
    writeInts("geogwi", {0, 1}, 1, 1, 2);
    tables();
    // A saved state of two elements, while the grid has a single volume with a class.
    writeInts("vermosp", std::vector<int32_t>(26, 0), 13, 2);
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("Error: A Vermo-restart cannot be conducted if the number of"),
              std::string::npos);
    // The numbers are compared before the first element is computed.
    EXPECT_TRUE(calls.empty());
}

TEST_F(SoilWaterBalance, ClassesOfAColumnAndOfSubVolumes) {
    grid(2, 1, 2);
    RUN.control.magnifierKind = 3;
    // The upper cell of column 2 is subdivided, so its class has to reach nine sub-volumes.
    subdivide(0, 2, 1, 2);
    // Without a model the build ends with a message, after the classes have been settled.
    BUILD_SERVICES.vermgwr = nullptr;
    writeInts("geogwi", {1, 1, 1, 1}, 2, 1, 2);
    writeReals("geogwn", {0, 0, 0, 0}, 2, 1, 2);
    writeInts("gwvert", {1, 1}, 2, 1);
    writeReals("gwverm", {0, 0, 0, 0, 0, 0}, 6, 1);
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("The soil-water balance recharge model is not part of this program."),
              std::string::npos);
    // The column pass ran before: the top volumes keep class 1, and every
    // sub-volume follows its centre.
    const auto classes = ints("pavgwi");
    // Both layers had class 1; the lower volume loses it and the upper one keeps it.
    EXPECT_EQ(classes[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)], 0);
    EXPECT_EQ(classes[static_cast<size_t>(volumeOf(0, 1, 1, 2) - 1)], 1);
    for (int32_t w = 1; w <= 3; ++w)
        for (int32_t u = 1; u <= 3; ++u) EXPECT_EQ(classes[static_cast<size_t>(subVolumeOf(1, u, w) - 1)], 1);
}

}  // namespace
