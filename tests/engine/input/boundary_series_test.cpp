// The boundary time series: constant values in the records, runs of rows of
// the time-dependent boundaries in the global grid and a magnifier, initial
// levels of waters and reaches, factor points of wells, the river inflow
// window, one-row series, stationary runs, concentrations and dates, and
// every message a bad table gives.
#include "tests/support/boundary_fixture.h"
#include "tests/support/cell_place.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/river_inflow.h"
#include "engine/input/well_factors.h"

namespace {

using boundarytest::RabeRow;
using boundarytest::RastRow;

constexpr float kDay = 86400.0f;

// The boundaries of the series tests (boundary numbers in brackets): a river
// element (1), a constant and a time-dependent head (2, 3), a rate in the
// magnifier (4), a kind "v" head with limits (5), a well (6), a lake (7) and
// the reach (8).
std::vector<RastRow> boundaries() {
    return {
        {.name = "riv", .mg = "0", .art = "f", .steu = "q", .zeit = "p"},
        {.name = "riv", .is = "2", .jz = "7", .mg = "1", .art = "f", .zeit = "k", .d_r = "1", .fl = "1"},
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1", .zeit = "k"},
        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .art = "1", .zeit = "p"},
        {.name = "mgr", .lupe = "1", .is = "1", .jz = "1", .mg = "2", .art = "2", .zeit = "p"},
        {.name = "gen", .is = "3", .jz = "1", .mg = "1", .art = "v", .zeit = "p", .hmin = "1", .hmax = "20"},
        {.name = "brn",
         .is = "8",
         .jz = "6",
         .mg = "0",
         .art = "b",
         .steu = "q",
         .zeit = "p",
         .hmin = "10",
         .hmax = "90"},
        {.name = "see", .mg = "0", .art = "s", .steu = "h", .zeit = "p", .hmin = "5", .hmax = "50"},
        {.name = "see", .is = "9", .jz = "2", .mg = "1", .art = "s", .d_r = "1"},
    };
}

class BoundarySeriesTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        addMagnifier(1, 4, 6, 3, 5, 2, 2);
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.flowUnit = 4;  // m3/d
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = 10 * kDay;
        ASSERT_EQ(readRast(boundaries()), 0) << output();
        console_.clear();
    }
};

TEST_F(BoundarySeriesTest, ConstantsSeriesLevelsAndFactors) {
    const int32_t status = readRabe({
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .time = "0", .value = "12.5"},
        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "0", .value = "20"},
        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "5", .value = "21"},
        {.name = "mgr", .lupe = "1", .is = "1", .jz = "1", .mg = "2", .time = "0", .value = "8640"},
        {.name = "mgr", .lupe = "1", .is = "1", .jz = "1", .mg = "2", .time = "10", .value = "17280"},
        {.name = "riv", .time = "0", .hz = "a", .value = "15"},
        {.name = "riv", .time = "0", .hz = "q", .value = "86400"},
        {.name = "riv", .time = "10", .hz = "q", .value = "172800"},
        {.name = "riv", .is = "2", .jz = "7", .mg = "1", .time = "0", .value = "8640"},
        {.name = "brn", .is = "8", .jz = "6", .time = "0", .hz = "a", .value = "1"},
        {.name = "brn", .is = "8", .jz = "6", .time = "5", .hz = "a", .value = "0.5"},
        {.name = "brn", .is = "8", .jz = "6", .time = "0", .nb = "3", .hz = "q", .value = "-864"},
        {.name = "brn", .is = "8", .jz = "6", .time = "10", .nb = "3", .hz = "q", .value = "-1728"},
        {.name = "see", .time = "0", .hz = "a", .value = "30"},
        {.name = "gen", .is = "3", .jz = "1", .mg = "1", .time = "0", .value = "0.5"},
        {.name = "xxx", .com = "muster"},
    });
    // The lake that expects values is warned about (670); the river element
    // finds the initial head of its reach.
    EXPECT_EQ(status, -1) << output();
    EXPECT_EQ(occurrences("The values of the boundary see "), 1u);
    // The lake's head row gives no cell: its numbers are 0.
    expectPlace(output(), R"(The values of the boundary see\s+in)", {0, 0, 0}, false);
    EXPECT_EQ(inputWarningCount(), 1);

    // The constant head: its value in word 6, the kind turned positive.
    EXPECT_EQ(word(2, 1), 1);
    EXPECT_FLOAT_EQ(realWord(2, 6), 12.5f);
    // Runs of rows in table order.
    const std::vector<float> t = reals("georst"), v = reals("georfw"), nb = reals("geornb");
    // The control codes are integer words, as the well, waters and river
    // steps read them.
    const std::vector<int32_t> hq = integers("geohq");
    const std::vector<float> times = {0, 5 * kDay,  0, 10 * kDay, 0, 10 * kDay,
                                      0, 10 * kDay, 0, 10 * kDay, 0, 10 * kDay};
    EXPECT_EQ(t, times);
    ASSERT_EQ(v.size(), 12u);
    // rgt: heads.
    EXPECT_EQ(word(3, 4), 2);
    EXPECT_EQ(word(3, 5), 1);
    EXPECT_FLOAT_EQ(v[1], 21.0f);
    // mgr (magnifier): rates in m3/s.
    EXPECT_EQ(word(4, 5), 3);
    EXPECT_FLOAT_EQ(v[2], 0.1f);
    EXPECT_FLOAT_EQ(v[3], 0.2f);
    // The reach: initial head, inflow rates with control code 5.
    EXPECT_FLOAT_EQ(realWord(8, 6), 15.0f);
    EXPECT_EQ(word(8, 5), 5);
    EXPECT_FLOAT_EQ(v[5], 2.0f);
    EXPECT_EQ(hq[4], 5);
    EXPECT_FLOAT_EQ(RIVER_INFLOW_WINDOW.t2, 10 * kDay);
    // The river element's constant inflow: two rows over the inflow window.
    EXPECT_EQ(word(1, 3), 3);
    EXPECT_EQ(word(1, 5), 7);
    EXPECT_FLOAT_EQ(v[7], 0.1f);
    EXPECT_EQ(hq[6], 9);
    // The well: factor points and rows with their attribute nb.
    ASSERT_EQ(WELL_FACTORS.size(), 1u);
    EXPECT_FLOAT_EQ(WELL_FACTORS[0].time[1], 5 * kDay);
    EXPECT_FLOAT_EQ(WELL_FACTORS[0].factor[1], 0.5f);
    EXPECT_FLOAT_EQ(WELL_FACTORS[0].factor[2], 0.5f);
    EXPECT_FLOAT_EQ(WELL_FACTORS[0].time[2], 0.0f);
    EXPECT_EQ(word(6, 5), 9);
    EXPECT_FLOAT_EQ(v[8], -0.01f);
    EXPECT_FLOAT_EQ(nb[9], 3.0f);
    // The lake's initial level.
    const std::vector<float> levels = reals("geobgh");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FLOAT_EQ(levels[0], -1e38f);
    EXPECT_FLOAT_EQ(levels[1], 30.0f);
    // One row of a kind "v" boundary holds until the end of the run.
    EXPECT_EQ(word(5, 4), 2);
    EXPECT_FLOAT_EQ(v[11], 0.5f);
    EXPECT_EQ(occurrences("Only one time-dependent value"), 0u);
}

// The rows of a reach may stand after those of its elements: the element
// is read as if they stood before it, its constant inflow over the reach's
// inflow window (days 2 to 8 here, not the run), without warning 601.
TEST_F(BoundarySeriesTest, ReachRowsMayFollowThoseOfItsElements) {
    readRabe({
        {.name = "riv", .is = "2", .jz = "7", .mg = "1", .time = "0", .value = "8640"},
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .time = "0", .value = "12.5"},
        {.name = "riv", .time = "0", .hz = "a", .value = "15"},
        {.name = "riv", .time = "2", .hz = "q", .value = "86400"},
        {.name = "riv", .time = "8", .hz = "q", .value = "172800"},
    });
    EXPECT_EQ(occurrences("Initial river heads not found."), 0u) << output();
    EXPECT_EQ(occurrences("Double definitions"), 0u) << output();
    const std::vector<float> t = reals("georst"), v = reals("georfw");
    const std::vector<int32_t> hq = integers("geohq");
    ASSERT_EQ(t.size(), 4u);
    // The reach: its initial head, its inflow in rows 1 and 2.
    EXPECT_FLOAT_EQ(realWord(8, 6), 15.0f);
    EXPECT_EQ(word(8, 5), 1);
    EXPECT_EQ(t, (std::vector<float>{2 * kDay, 8 * kDay, 2 * kDay, 8 * kDay}));
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_EQ(hq[0], 5);
    // The element: its constant inflow over the reach's window, rows 3
    // and 4.
    EXPECT_EQ(word(1, 1), 9);
    EXPECT_EQ(word(1, 3), 3);
    EXPECT_EQ(word(1, 4), 2);
    EXPECT_EQ(word(1, 5), 3);
    EXPECT_FLOAT_EQ(v[2], 0.1f);
    EXPECT_FLOAT_EQ(v[3], 0.1f);
    EXPECT_EQ(hq[2], 9);
    // The constant head between them is read in its place.
    EXPECT_FLOAT_EQ(realWord(2, 6), 12.5f);
}

// A series of one row is refused, named with its table, the record of its
// row and its time field, and what a series and a constant value take; two
// rows are a series.
TEST_F(BoundarySeriesTest, OneRowSeriesIsConstantOverTheRun) {
    EXPECT_EQ(readRabe({{.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "12", .value = "20"}}), -1);
    EXPECT_NE(output().find("The boundary rgt  10  4 1     has one row of values: a series"), std::string::npos)
        << output();
    EXPECT_NE(output().find("(zeit s, p or t) takes two rows at least, a constant value"), std::string::npos)
        << output();
    EXPECT_NE(output().find("Table demorabe.dbf, record 1, field ZEIT."), std::string::npos) << output();
    EXPECT_EQ(occurrences("Only one time-dependent value"), 0u);
    // A row after the end of the run: the second row one day later.
    EXPECT_EQ(reals("georst"), (std::vector<float>{12 * kDay, 13 * kDay}));
    EXPECT_EQ(reals("georfw"), (std::vector<float>{20.0f, 20.0f}));
}

// A rate below what the field's decimals show is given in exponent form
// (the other boundaries have no rows here): 4.32e-15 m3/d is 5e-20 m3/s,
// 8.64E-15 m3/d 1e-19 m3/s.
TEST_F(BoundarySeriesTest, TinyValuesInExponentForm) {
    RabeRow first{.name = "mgr", .lupe = "1", .is = "1", .jz = "1", .mg = "2", .time = "0", .value = "4.32e-15"};
    RabeRow second = first;
    second.time = "10";
    second.value = "8.64E-15";
    EXPECT_EQ(readRabe({first, second}), -1) << output();
    // Only the boundaries without rows are warned about (670), not the rate.
    EXPECT_EQ(occurrences("Message 3040 in INPUT"), 0u) << output();
    EXPECT_EQ(occurrences("boundary mgr"), 0u) << output();
    const std::vector<float> v = reals("georfw");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0], 5e-20f);
    EXPECT_FLOAT_EQ(v[1], 1e-19f);
}

TEST_F(BoundarySeriesTest, RowsWithoutAValueStoreNone) {
    // A reach with a head code stores no value (622): its row holds 0, not
    // the value of the row before.
    EXPECT_EQ(readRabe({{.name = "riv", .time = "0", .hz = "q", .value = "86400"},
                        {.name = "riv", .time = "1", .hz = "h", .value = "55"}}),
              -1);
    EXPECT_EQ(reals("georfw"), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(integers("geohq"), (std::vector<int32_t>{5, 0}));
}

TEST_F(BoundarySeriesTest, TableOfTemplatesOnly) {
    EXPECT_EQ(readRabe({{.name = "lft", .is = "1", .jz = "4", .mg = "1", .com = "MUSTER"}}), -1);
    EXPECT_EQ(MEMNR("georst"), 0);
    EXPECT_EQ(MEMNR("georfw"), 0);
    // Every boundary is missing its values (670), the lake its initial
    // level (681); the console shows the first of a run of equal messages.
    EXPECT_EQ(inputWarningCount(), 9);
    EXPECT_EQ(occurrences("The initial head value of see "), 1u);
    // The first boundary without values is named with its row's cell.
    expectPlace(output(), R"(The values of the boundary lft\s+in)", {1, 4, 1}, false);
}

TEST_F(BoundarySeriesTest, StationaryRunTakesTheValueAtTheEnd) {
    RUN.control.flowRegime = 1;
    MODEL_TIME.runLength = kDay;
    ASSERT_LE(readRabe({{.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "0", .value = "1"},
                        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "1", .value = "2"},
                        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "2", .value = "3"}}),
              0);
    EXPECT_EQ(reals("georst"), (std::vector<float>{0.0f, kDay}));
    EXPECT_EQ(reals("georfw"), (std::vector<float>{2.0f, 2.0f}));
}

// The last component a pH in the file exchange and the table coupling alike.
TEST_F(BoundarySeriesTest, ConcentrationsInTheUnitOfTheModel) {
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "table coupling" : "file exchange");
        TearDown();
        InputFixture::SetUp();
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        MODEL_SPOOL.codeForm = 1;
        setGrid(10, 8, 2);
        RUN.control.transport.nrho = 2;
        RUN.control.transport.phreeqc = !table;
        RUN.control.transport.phreeqcTable = table;
        MODEL_TIME.densityUnit = 3;  // mg/l
        MODEL_TIME.runLength = 10 * kDay;
        ASSERT_EQ(readRast({{.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1", .zeit = "k"},
                            {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .art = "1", .zeit = "p"}}),
                  0);
        EXPECT_EQ(
            readRabe(
                {{.name = "lft", .is = "1", .jz = "4", .mg = "1", .value = "5", .components = {"2.5", "-3", "7"}},
                 {.name = "rgt",
                  .is = "10",
                  .jz = "4",
                  .mg = "1",
                  .time = "0",
                  .value = "5",
                  .components = {"1", "", "0"}},
                 {.name = "rgt",
                  .is = "10",
                  .jz = "4",
                  .mg = "1",
                  .time = "1",
                  .value = "6",
                  .components = {"3", "", "7"}}},
                2),
            0)
            << output();
        // The constant boundary keeps its concentrations in words 15 and 16;
        // the last component is a pH.
        EXPECT_FLOAT_EQ(realWord(1, 15), 2.5e-6f);
        EXPECT_FLOAT_EQ(realWord(1, 16), 1e-7f);
        const std::vector<float> c = reals("georfe");
        ASSERT_EQ(c.size(), 4u);
        EXPECT_FLOAT_EQ(c[0], 0.001f);
        EXPECT_FLOAT_EQ(c[1], 0.003f);
        EXPECT_FLOAT_EQ(c[2], 1e-7f);
        EXPECT_FLOAT_EQ(c[3], 1e-7f);
    }
}

TEST_F(BoundarySeriesTest, CalendarDates) {
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.01.2020";
    double reference = 0.0;
    GEODAD(date, reference, 1);
    MODEL_REFERENCE_DATE = reference;
    EXPECT_EQ(readRabe({{.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "20200101", .value = "1"},
                        {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "20200103", .value = "2"}}),
              -1);
    EXPECT_EQ(reals("georst"), (std::vector<float>{0.0f, 2 * kDay}));
}

TEST_F(BoundarySeriesTest, WellFactorTableHoldsFiftyPoints) {
    std::vector<RabeRow> rows;
    for (int i = 0; i < 51; ++i)
        rows.push_back(
            {.name = "brn", .is = "8", .jz = "6", .time = std::to_string(i), .hz = "a", .value = "1"});
    readRabe(rows);
    EXPECT_EQ(occurrences("Too many time-dependent values were found."), 1u);
    EXPECT_FLOAT_EQ(WELL_FACTORS[0].time[49], 49 * kDay);
}

TEST_F(BoundarySeriesTest, ABlockHoldsSixtyThousandRows) {
    std::vector<RabeRow> rows;
    for (int i = 0; i < 60001; ++i)
        rows.push_back(
            {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = std::to_string(i), .value = "1"});
    readRabe(rows);
    EXPECT_EQ(occurrences("Too many time-dependent values were found."), 1u);
    EXPECT_EQ(reals("georst").size(), 60000u);
    EXPECT_EQ(word(3, 4), 60000);
}

// ---------------------------------------------------------------------------
// Messages.

struct SeriesCase {
    const char* what;
    std::vector<RabeRow> rows;
    const char* text;  // a part of the message expected
};

TEST_F(BoundarySeriesTest, Messages) {
    const RabeRow rgt0 = {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "0", .value = "1"};
    const RabeRow rgt1 = {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "1", .value = "2"};
    const RabeRow lft = {.name = "lft", .is = "1", .jz = "4", .mg = "1", .value = "2"};
    const SeriesCase cases[] = {
        {"river element of a reach without its initial head",
         {{.name = "riv", .is = "2", .jz = "7", .mg = "1", .time = "0", .value = "8640"}},
         "Initial river heads not found."},
        {"unknown boundary",
         {{.name = "zzz", .is = "1", .jz = "1", .mg = "1", .value = "1"}},
         "Global boundary condition data missing."},
        {"series out of time order",
         {rgt0, rgt1, {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "1", .value = "3"}},
         "Time sequence is not increased monotonously:"},
        {"the same time twice names its time", {rgt0, rgt0}, "rgt  10  4 1     at date: 0"},
        {"well factors out of time order",
         {{.name = "brn", .is = "8", .jz = "6", .time = "2", .hz = "a", .value = "1"},
          {.name = "brn", .is = "8", .jz = "6", .time = "1", .hz = "a", .value = "1"}},
         "Time sequence is not increased monotonously:"},
        {"a boundary in two places", {rgt0, lft, rgt1}, "Double definitions of boundary condition data"},
        {"a constant boundary given twice", {lft, lft}, "Double definitions of boundary condition data"},
        {"negative nb",
         {{.name = "lft", .is = "1", .jz = "4", .mg = "1", .nb = "-1", .value = "2"}},
         "Well or permanent boundary condition data are incorrect."},
        {"head taken from the start in a later row",
         {rgt0, {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "1", .hz = "h"}},
         "\"h\"-coding is incorrect at this place."},
        {"head code in a constant head",
         {{.name = "lft", .is = "1", .jz = "4", .mg = "1", .hz = "h"}},
         "\"h\"-coding is incorrect at this place."},
        {"head of value zero",
         {rgt0, {.name = "rgt", .is = "10", .jz = "4", .mg = "1", .time = "1"}},
         "\"h\"-boundary with value zero is incorrect."},
        {"head code at a reach",
         {{.name = "riv", .time = "0", .hz = "h", .value = "1"}},
         "Contradiction: \"h\"- or \"q\"-coding and the permanent"},
        {"initial value of a single condition",
         {{.name = "lft", .is = "1", .jz = "4", .mg = "1", .hz = "a"}},
         "1550 in INPUT"},
        {"import at a constant boundary",
         {{.name = "lft", .is = "1", .jz = "4", .mg = "1", .hz = "i"}},
         "Contradiction: Import and time-independent boundaries are"},
        {"import line without its import",
         {{.name = "rgt", .is = "10", .jz = "4", .mg = "1", .hz = "r"}},
         "The import of hydrographs is impossible because import"},
        {"well factor out of range",
         {{.name = "brn", .is = "8", .jz = "6", .time = "0", .hz = "a", .value = "101"}},
         "Time-dependent boundary conditions incorrect."},
        {"a row of the series in another grid",
         {rgt0, {.name = "rgt", .lupe = "1", .is = "10", .jz = "4", .mg = "1", .time = "1", .value = "1"}},
         "Global boundary condition data missing."},
        {"initial level beyond the limits",
         {{.name = "see", .hz = "a", .value = "60"}},
         "Discrepancy between defined limits and boundary value at"},
        {"magnifier above the count",
         {{.name = "lft", .lupe = "5", .is = "1", .jz = "4", .mg = "1", .value = "1"}},
         "The boundary condition is outside the reservoir"},
        {"water without an initial level", {rgt0}, "The initial head value of see "},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EXPECT_EQ(readRabe(c.rows), -1);
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    }
    // A constant boundary given twice is said at its second row, which the
    // boundary does not take: it keeps its first row and expects no values.
    TearDown();
    SetUp();
    EXPECT_EQ(readRabe({lft, {.name = "lft", .is = "1", .jz = "4", .mg = "1", .value = "3"}}), -1);
    EXPECT_NE(output().find("Message  610 in INPUT"), std::string::npos) << output();
    EXPECT_NE(output().find("rabe.dbf, record 2"), std::string::npos) << output();
    EXPECT_NE(output().find("The boundary is constant (zeit k) and takes one row of values"), std::string::npos)
        << output();
    EXPECT_EQ(output().find("The values of the boundary lft"), std::string::npos) << output();
    // An import without the folder of the other run is refused.
    TearDown();
    SetUp();
    EXPECT_GT(readRabe({{.name = "rgt", .is = "10", .jz = "4", .mg = "1", .hz = "i"}}), 0);
    EXPECT_NE(output().find("1600 in INPUT"), std::string::npos) << output();
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

}  // namespace
