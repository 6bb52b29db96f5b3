// Concentrations of the boundary conditions when one component is
// transported: the concentration of each active condition, the migration
// records of kind-m conditions, two of them on one volume, and a river
// element handing its concentration to its river.
#include <gtest/gtest.h>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "engine/flow/flow_state.h"
#include "engine/flow/subrun_flow.h"
#include "tests/support/cell_place.h"
#include "waters_fixture.h"

namespace {

class Concentrations : public WatersFixture {
  protected:
    void SetUp() override {
        WatersFixture::SetUp();
        grid(3, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 15.0f);
        discretise();
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 100.0f;
        RUN.control.transport.nrho = 1;
    }
    int32_t at(int32_t column) { return volumeOf(0, column, 1, 1); }
    // The records again with a 15th word: the constant concentration.
    void concentrations(const std::vector<float>& values) {
        const std::vector<int32_t> old = ints("georbg");
        const size_t rows = old.size() / 14;
        std::vector<int32_t> records;
        for (size_t r = 0; r < rows; ++r) {
            records.insert(records.end(), old.begin() + 14 * static_cast<std::ptrdiff_t>(r),
                           old.begin() + 14 * static_cast<std::ptrdiff_t>(r + 1));
            records.push_back(bits(r < values.size() ? values[r] : 0.0f));
        }
        int32_t status = 0;
        MEMDEL(MEMNR("georbg"), status);
        BuildFixture::writeInts("georbg", records, 15, static_cast<int32_t>(rows));
    }
    int32_t ravier() {
        int32_t status = 0;
        RAVIER(nullptr, status);
        return status;
    }
};

TEST_F(Concentrations, MigrationConditionsGetTheirRecords) {
    Condition m1 = condition(7, at(1), 1e-3f), m2 = condition(7, at(2), 2e-3f);
    build({m1, m2, condition(1, at(3), 15.0f)});
    concentrations({5.0f, 0.0f, 3.0f});
    ASSERT_EQ(ravier(), 0) << output();
    const std::vector<float> c = reals("raveig");
    EXPECT_EQ(c, (std::vector<float>{5.0f, 0.0f, 3.0f}));
    const std::vector<MigrationRecord>& records = WATERS_STATE.migration;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].condition, 1);
    EXPECT_EQ(records[0].volume, at(1));
    EXPECT_DOUBLE_EQ(records[0].value, 1e-3f);
    EXPECT_DOUBLE_EQ(records[0].concentration[0], 5.0);
    EXPECT_EQ(records[1].condition, 0) << "no concentration: the record stays empty";
}

TEST_F(Concentrations, TwoMigrationConditionsOnOneVolumeFail) {
    build({condition(7, at(2), 1e-3f), condition(7, at(2), 2e-3f)});
    concentrations({5.0f, 4.0f});
    EXPECT_GT(ravier(), 0);
    // The second names the volume in words: column 2, row 1, layer 1.
    expectPlace(output(), R"(kind for migration\s+at the cell of)", {2, 1, 1});
}

TEST_F(Concentrations, ARiverElementHandsItsConcentrationToItsRiver) {
    Condition element = condition(9, at(1), 12.0f);
    element.name = "fl";  // "fl1": the river's first three characters
    ObjectRow river;
    river.words = {5, 0, 1, 0, 0, bits(1.0f), 0, 0, 0, 0, 0, 0, 0, 0};
    river.name = "fl1";
    objects_ = {river};
    BOUNDARY_COUNTS.nf = 1;
    build({element});
    concentrations({0.0f, 7.0f});  // the river's own concentration
    ASSERT_EQ(ravier(), 0) << output();
    EXPECT_EQ(reals("raveig")[0], 7.0f);
    EXPECT_EQ(reals("brveig")[0], 7.0f);
}

}  // namespace

namespace {

TEST_F(Concentrations, AWellLinkedToAnotherObjectTakesItsPropertyTimesItsFactor) {
    // Well 1 carries 4 as its constant property; well 2 is linked to
    // object 1, whose property in the hydrograph arrays is 10, with the
    // factor 0.5 and no limit.
    Well w;
    w.kind = 5;
    w.value = -0.001f;
    w.elements = {{at(2), 5.0f, 10.0f, 0.0f, 0.0f, 10.0f}};
    wells_ = {w, w};
    buildWaters({condition(1, at(1), 15.0f)});
    concentrations({0.0f, 4.0f, 0.0f});
    BuildFixture::writeReals("geoinfi", {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f}, 2, 4);
    BuildFixture::writeReals("geoeig96", {0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 3, 1, 2);
    int32_t status = 0;
    BRVIER(status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> eig = reals("brveig");
    EXPECT_EQ(eig[0], 4.0f);
    EXPECT_EQ(eig[1], 5.0f);
}

}  // namespace
