// Time-dependent parameter steps applied by the flow step of their row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "tests/support/cell_place.h"
#include "tests/support/placed_volumes.h"
#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_time.h"
#include "step_fixture.h"

namespace {

class ParameterSteps : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        RUN.unattended = true;
        MODEL_TIME.tolerance = 0.005f;
        BUILD_INPUT.timeDependentParameters = true;
    }
    // Three columns of 10 m, 10 m thick, heads 5 m, fixed heads 5 m at both
    // ends; the time list 0, 1 d, 2 d; the records given.
    void model(const std::vector<ChangeRecord>& records) {
        grid(3, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geos0", 0, 1e-4f);
        cellValue("geone", 0, 0.2f);
        cellValue("geoh", 0, 5.0f);
        writeReals("contim", {0.0f, 86400.0f, 172800.0f});
        CHANGE_LIST.records = records;
        build({condition(1, 1, 5.0f), condition(1, 3, 5.0f)});
    }
    ChangeRecord change(float time, int32_t column) {
        ChangeRecord r;
        r.time = time;
        r.key = pack(0, column, 1, 1);
        r.gwn = -200.0f;   // recharge unchanged
        r.h = -1e38f;      // head kept
        return r;
    }
    int32_t step(int32_t row) {
        int32_t status = 0;
        const std::vector<float> contim = reals("contim");
        CURRENT_INTERVAL.t1 = contim[static_cast<size_t>(row - 1)];
        CURRENT_INTERVAL.t2 = contim[static_cast<size_t>(row)];
        CURRENT_INTERVAL.row = row;
        GEOFIL(nullptr, status);
        return status;
    }
};

TEST_F(ParameterSteps, TheFirstRowChangesParametersAndFaultFactorsOnly) {
    ChangeRecord p = change(0.0f, 2);
    p.kf = 5e-4f;
    p.p0 = 0.002f;
    p.zu = 3.0f;  // geometry is not changed in the first row
    p.thickness = 4.0f;
    ChangeRecord f = change(0.0f, 1);
    f.stx = 0.5f;
    f.kf = 9e-3f;  // a fault record changes nothing else
    model({p, f});
    const int32_t v = volumeOf(0, 2, 1, 1), u = volumeOf(0, 1, 1, 1);
    ASSERT_EQ(step(1), 0) << output();
    EXPECT_FLOAT_EQ(reals("pavkf")[static_cast<size_t>(v - 1)], 5e-4f);
    EXPECT_FLOAT_EQ(reals("pavs0")[static_cast<size_t>(v - 1)], 0.002f);
    EXPECT_FLOAT_EQ(reals("divdz")[static_cast<size_t>(v - 1)], 10.0f);
    EXPECT_FLOAT_EQ(reals("pavkf")[static_cast<size_t>(u - 1)], 1e-4f);
    EXPECT_FLOAT_EQ(reals("pavsto")[0], 0.5f);  // the x coupling of column 1
    expectPlace(output(), "kf-anomalies have been changed in the cell of", {1, 1, 1});
    EXPECT_NE(output().find("x-direction from  1.00000E+00 to  5.00000E-01,"), std::string::npos) << output();
    EXPECT_FALSE(PARAMETERS_CHANGED);
}

TEST_F(ParameterSteps, ALaterRowChangesGeometryAndHeadWithItsStorageBookkeeping) {
    // At 1 d column 2 gets bottom 6 m and thickness 2 m: its head 5 m lies
    // below the new bottom and is raised to it; kf 0.5 is cut to the limit.
    ChangeRecord r = change(86400.0f, 2);
    r.zu = 6.0f;
    r.thickness = 2.0f;
    r.kf = 0.5f;
    r.pe = 0.3f;
    r.ps = 0.05f;
    model({r});
    const auto v = static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1);
    // The balance of the whole model takes the storage change of the step.
    int32_t index = 0, defined = 0;
    MEMDEF("geobil96", MEMORYMOD::kDouble, 8, 6, 1, 2, 0, index, defined);
    ASSERT_EQ(defined, 0);
    ASSERT_EQ(step(1), 0) << output();
    clearOutput();
    ASSERT_EQ(step(2), 0) << output();
    EXPECT_FLOAT_EQ(reals("divz")[v], 6.0f);
    EXPECT_FLOAT_EQ(reals("divdz")[v], 2.0f);
    EXPECT_FLOAT_EQ(reals("pavkf")[v], 0.1f);
    EXPECT_FLOAT_EQ(reals("pavne")[v], 0.3f);
    EXPECT_NE(output().find("elements found with kf value >"), std::string::npos) << output();
    EXPECT_NE(output().find("Element: column 2, row 1, layer 1, magnifier 0, sub-cell 0, 0  kf:  0.5000E+00"),
              std::string::npos)
        << output();
    // Stored volume before: ne (h - z) A = 0.2 x 5 x 100; after: none, the
    // head stands at the new bottom.
    expectPlace(output(), "Parameters have been changed in the cell of", {2, 1, 1});
    EXPECT_NE(output().find("The storage changes from  1.00000E+02 to  0.00000E+00 m3"), std::string::npos)
        << output();
    EXPECT_NEAR(WATER_BALANCE.releasedStorage, 100.0, 1e-3);
    // The rate of that change (its volume over the interval) is component
    // 2 of the model's balance row beside the flows, and taken from
    // "sovqzp" as it is booked.
    double flows = 0.0;
    const std::vector<float> components = reals("sovratq");
    for (size_t i = 1; i < components.size(); i += 4) flows += components[i];
    EXPECT_NEAR(doubles("geobil96")[6 + 3] - flows, -100.0 / 86400.0, 1e-9);
    EXPECT_EQ(doubles("sovqzp")[v], 0.0);
    EXPECT_TRUE(PARAMETERS_CHANGED);
    EXPECT_TRUE(std::regex_search(output(), std::regex(R"(The water stored in that cell, the only one whose\s+)"
                                                       R"(storage has been noted above for this time:)"
                                                       R"(\s+The storage changes from  1\.00000E\+02 to  0\.00000E\+00 m3)")))
        << output();
}

// The total of the stored water of the cells a later time's rows changed
// is said once after their notes, after every later row, where it changes
// and where it stays as it was, and says how many cells it holds: PTVIER
// 36 for the one cell noted just before it, 35 with their count otherwise.
// The cells hold 0.2 x 5 m x 100 m2 = 100 m3 each (heads 5 m over bottoms
// 0): a new bottom of 6 m under column 2 leaves it none (100 -> 0); a row
// that gives a column its own values again (bottom 0, 10 m, kf 1e-4, ne
// 0.2) keeps its 100 m3 (its head, written back through a single, moves
// the sum in its last bits only), the whole row of three columns so 300
// m3; a terrain row (kf -1) and a fault row change no water and note no
// cell (0 cells, 0 -> 0).
TEST_F(ParameterSteps, TheTotalOfTheCellsNotedIsSaidOnceAfterEveryLaterRow) {
    struct Case {
        const char* name;
        bool dryColumn2, terrain, fault;
        std::vector<int32_t> kept;  // columns given their own values again
        int cells;                  // the cells the total holds
        const char* total;          // the total's text
    };
    const Case cases[] = {
        {"a cell left dry", true, false, false, {}, 1, "from  1.00000E+02 to  0.00000E+00 m3"},
        {"a cell left dry beside one kept", true, false, false, {3}, 2, "from  2.00000E+02 to  1.00000E+02 m3"},
        {"a cell that keeps its water", false, false, false, {3}, 1, "from  1.00000E+02 to  1.00000E+02 m3"},
        {"the whole row kept", false, false, false, {1, 2, 3}, 3, "from  3.00000E+02 to  3.00000E+02 m3"},
        {"a terrain row", false, true, false, {}, 0, "from  0.00000E+00 to  0.00000E+00 m3"},
        {"a fault row", false, false, true, {}, 0, "from  0.00000E+00 to  0.00000E+00 m3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<ChangeRecord> records;
        if (c.dryColumn2) {
            ChangeRecord r = change(86400.0f, 2);
            r.zu = 6.0f;
            r.thickness = 2.0f;
            r.kf = 1e-4f;
            records.push_back(r);
        }
        for (const int32_t column : c.kept) {
            ChangeRecord r = change(86400.0f, column);
            r.zu = 0.0f;
            r.thickness = 10.0f;
            r.kf = 1e-4f;
            r.pe = 0.2f;
            records.push_back(r);
        }
        if (c.terrain) {
            ChangeRecord r = change(86400.0f, 2);
            r.kf = -1.0f;
            r.gel = 30.0f;
            records.push_back(r);
        }
        if (c.fault) {
            ChangeRecord r = change(86400.0f, 1);
            r.stx = 0.5f;
            records.push_back(r);
        }
        model(records);
        ASSERT_EQ(step(1), 0) << output();
        clearOutput();
        ASSERT_EQ(step(2), 0) << output();
        if (!c.kept.empty()) {
            const size_t last = output().rfind("Message   30 in PTVIER");
            ASSERT_NE(last, std::string::npos) << output();
            expectPlace(output().substr(last), "Parameters have been changed in the cell of",
                        {c.kept.back(), 1, 1});
            EXPECT_NE(output().find("The storage changes from  1.00000E+02 to  1.00000E+02 m3"), std::string::npos)
                << output();
        }
        const std::regex total(c.cells == 1 ? std::string(R"(The water stored in that cell, the only one whose\s+)"
                                                          R"(storage has been noted above for this time:)")
                                            : R"(The water stored in the\s+)" + std::to_string(c.cells) +
                                                  R"( cells whose storage has\s+been noted above for this time, )"
                                                  R"(together:)");
        std::smatch found;
        const std::string text = output();
        ASSERT_TRUE(std::regex_search(text, found, total)) << text;
        const size_t at = static_cast<size_t>(found.position(0));
        EXPECT_NE(text.find(std::string("The storage changes ") + c.total, at), std::string::npos) << text;
        EXPECT_EQ(text.find(c.cells == 1 ? "Message   36 in PTVIER" : "Message   35 in PTVIER"),
                  text.rfind(c.cells == 1 ? "Message   36 in PTVIER" : "Message   35 in PTVIER"))
            << "said once\n" << text;
        EXPECT_EQ(text.find(c.cells == 1 ? "Message   35 in PTVIER" : "Message   36 in PTVIER"), std::string::npos)
            << text;
    }
}

// The notes of a row's changes name the cell of its volume in words, at
// every place of the messages' table (the strip's keys of column 2 put
// there): the fault factors of the first row (x from 1 to 0.5) and the
// storage of a later one, 0.2 x 5 m x 100 m2 = 100 m3 before, none after
// (the head at the new bottom of 6 m).
class ParameterStepPlaces : public ParameterSteps, public ::testing::WithParamInterface<Place> {};

TEST_P(ParameterStepPlaces, TheNotesOfARowNameItsCellInWords) {
    const Place place = GetParam();
    ChangeRecord f = change(0.0f, 2);
    f.stx = 0.5f;
    ChangeRecord r = change(86400.0f, 2);
    r.zu = 6.0f;
    r.thickness = 2.0f;
    model({f, r});
    const int32_t v = volumeOf(0, 2, 1, 1);
    PlacedVolumes placed;
    int32_t status = 0;
    MEMWTI(MEMNR("divizu"), placed.box(3, 3, static_cast<size_t>(v - 1), place), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(step(1), 0) << output();
    expectPlace(output(), "kf-anomalies have been changed in the cell of", place);
    EXPECT_NE(output().find("x-direction from  1.00000E+00 to  5.00000E-01,"), std::string::npos) << output();
    clearOutput();
    ASSERT_EQ(step(2), 0) << output();
    expectPlace(output(), "Parameters have been changed in the cell of", place);
    EXPECT_NE(output().find("The storage changes from  1.00000E+02 to  0.00000E+00 m3"), std::string::npos)
        << output();
}

// A terrain record below the top of its cell (5 m, the top at 0 + 10 m)
// raises the terrain to the top and names the cell in words.
TEST_P(ParameterStepPlaces, ATerrainBelowTheTopIsRaisedAndNamed) {
    ChangeRecord r = change(86400.0f, 2);
    r.kf = -1.0f;  // a terrain record
    r.gel = 5.0f;
    model({r});
    const int32_t v = volumeOf(0, 2, 1, 1);
    PlacedVolumes placed;
    int32_t status = 0;
    MEMWTI(MEMNR("divizu"), placed.box(3, 3, static_cast<size_t>(v - 1), GetParam()), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(step(1), 0) << output();
    ASSERT_EQ(step(2), 0) << output();
    EXPECT_FLOAT_EQ(reals("pavgela")[static_cast<size_t>(v - 1)], 10.0f);
    expectPlace(output(), "Terrain of the cell of", GetParam());
    EXPECT_TRUE(std::regex_search(output(), std::regex(R"(too low and must be changed to\s+10\.0+ m)"))) << output();
}

INSTANTIATE_TEST_SUITE_P(Places, ParameterStepPlaces, ::testing::ValuesIn(PlacedVolumes::cases()));

// A row holds its cell's storage and kf as the model build holds the
// parameter table's: a specific storage of 0.05 1/m (a soft clay) as given,
// in the first row as in a later one (which once kept the old value above
// 0.01 without a word), a kf below #kfmin raised to it and a leakage above
// the most of a gap cut to it, each with the note that names the cell and
// the value given.
TEST_F(ParameterSteps, ARowHoldsStorageAndKfAsTheBuildDoes) {
    const float kfMin = RUN.control.kfMin;
    RUN.control.kfMin = 1e-10f;
    ChangeRecord first = change(0.0f, 2);
    first.kf = 1e-20f;
    first.p0 = 0.05f;
    first.leak = 1e-6f;
    ChangeRecord later = change(86400.0f, 3);
    later.zu = 0.0f;
    later.thickness = 10.0f;
    later.kf = 1e-4f;
    later.p0 = 0.08f;
    model({first, later});
    const auto v = static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1), u = static_cast<size_t>(volumeOf(0, 3, 1, 1) - 1);
    ASSERT_EQ(step(1), 0) << output();
    EXPECT_FLOAT_EQ(reals("pavs0")[v], 0.05f);
    EXPECT_FLOAT_EQ(reals("pavkf")[v], 1e-10f);
    EXPECT_NE(output().find("elements have a kf value below #kfmin"), std::string::npos) << output();
    EXPECT_NE(output().find("with  1.00000E-20 m/s."), std::string::npos) << output();
    // Both name the cell of the row: column 2, row 1, layer 1.
    expectPlace(output(), R"(below #kfmin[\s\S]*?the first is the cell of)", {2, 1, 1});
    expectPlace(output(), R"(1e-8 for them[\s\S]*?the first is the cell of)", {2, 1, 1});
    // A leakage across a gap takes at most 1e-8 in layers in contact (the
    // contacts of the step then clear it: one layer has no gap).
    EXPECT_NE(output().find("with  1.00000E-06 m/s."), std::string::npos) << output();
    ASSERT_EQ(step(2), 0) << output();
    EXPECT_FLOAT_EQ(reals("pavs0")[u], 0.08f);
    RUN.control.kfMin = kfMin;
}

// A row's kf at #kfmin as written (the single-precision kf x 10^ke one unit
// below the limit's value, as 1.00 x 10^-25 lands beside 1e-25) is no kf
// below it, nor is an ordinary 1e-4 m/s: no note; one step below (0.99 x
// the limit) is noted and raised. At #kfmin 1e-25 and 1e-20.
struct KfMinRow {
    const char* name;
    float limit, kf;
    bool noted;
};

class ParameterStepKfMin : public ParameterSteps, public ::testing::WithParamInterface<KfMinRow> {};

TEST_P(ParameterStepKfMin, ARowNotesAKfOnlyBelowTheLimitAsWritten) {
    const KfMinRow& c = GetParam();
    const float kfMin = RUN.control.kfMin;
    RUN.control.kfMin = c.limit;
    ChangeRecord first = change(0.0f, 2);
    first.kf = c.kf;
    model({first});
    const auto v = static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1);
    ASSERT_EQ(step(1), 0) << output();
    EXPECT_EQ(output().find("elements have a kf value below #kfmin") != std::string::npos, c.noted) << output();
    EXPECT_FLOAT_EQ(reals("pavkf")[v], std::max(c.kf, c.limit));
    RUN.control.kfMin = kfMin;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ParameterStepKfMin,
    ::testing::Values(KfMinRow{"At1em25", 1e-25f, 1e-25f, false},
                      KfMinRow{"UnitBelow1em25", 1e-25f, std::nextafter(1e-25f, 0.0f), false},
                      KfMinRow{"StepBelow1em25", 1e-25f, 0.99e-25f, true},
                      KfMinRow{"Ordinary1em25", 1e-25f, 1e-4f, false}, KfMinRow{"At1em20", 1e-20f, 1e-20f, false},
                      KfMinRow{"UnitBelow1em20", 1e-20f, std::nextafter(1e-20f, 0.0f), false},
                      KfMinRow{"StepBelow1em20", 1e-20f, 0.99e-20f, true},
                      KfMinRow{"Ordinary1em20", 1e-20f, 1e-4f, false}),
    [](const ::testing::TestParamInfo<KfMinRow>& info) { return std::string(info.param.name); });

// A record with a concentration sets the first component of its volume in
// the transport state and its stagnant store (volumes x components, double
// precision), read here through the view the transport step binds.
TEST_F(ParameterSteps, AConcentrationGoesToTheFirstComponentOfItsVolume) {
    ChangeRecord r = change(86400.0f, 2);
    r.mig = 0.7f;
    model({r});
    const int32_t N = static_cast<int32_t>(reals("divz").size());
    for (const char* name : {"traeig", "traeigs"}) {
        int32_t index = 0, status = 0;
        MEMORYMOD::store().zeroFill = true;
        MEMDEF(name, MEMORYMOD::kDouble, 8, N, 2, 0, 0, index, status);
        MEMORYMOD::store().zeroFill = false;
        ASSERT_EQ(status, 0);
    }
    ASSERT_EQ(step(1), 0) << output();
    ASSERT_EQ(step(2), 0) << output();
    const auto v = static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1);
    int32_t status = 0;
    MEMORYMOD::Binding bind(status);
    const std::span<const double> views[2] = {bind.view<const double>("traeig"),
                                              bind.view<const double>("traeigs")};
    ASSERT_TRUE(bind.ok()) << output();
    for (const std::span<const double> c : views) {
        ASSERT_EQ(c.size(), 2 * static_cast<size_t>(N));
        for (size_t k = 0; k < c.size(); ++k) EXPECT_EQ(c[k], k == v ? static_cast<double>(0.7f) : 0.0) << k;
    }
}

TEST_F(ParameterSteps, AnUndefinedRechargeClassStopsTheStepBeforeTheBoundaries) {
    ChangeRecord r = change(86400.0f, 2);
    r.kf = -1.0f;  // a terrain record
    r.gwn = 3.0f;
    r.gel = 30.0f;
    model({r});
    ASSERT_EQ(step(1), 0) << output();
    EXPECT_GT(step(2), 0);
    EXPECT_NE(output().find("GWR class     3 is undefined."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"ptread", "ptvier", "geofil"}));
}

TEST_F(ParameterSteps, ARecordOutsideTheTimeListIsNeverApplied) {
    ChangeRecord r = change(50000.0f, 2);
    r.kf = 5e-4f;
    model({r});
    ASSERT_EQ(step(1), 0) << output();
    ASSERT_EQ(step(2), 0) << output();
    EXPECT_EQ(CHANGE_LIST.records[0].outputTime, 0);
    EXPECT_FLOAT_EQ(reals("pavkf")[1], 1e-4f);
}

}  // namespace
