// The small tables of the recharge input: the elementary areas of the
// ArcEGMO coupling, the recharge depth tables per recharge class, the
// concentrations of the recharge water and the head-extreme time spans, each
// with its messages and the reader's status.
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/build_input.h"
#include "engine/input/elementary_areas.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/head_extreme_periods.h"
#include "engine/input/input_walk.h"
#include "foundation/store/memory.h"
#include "engine/input/recharge_input.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_time.h"
#include "engine/input/subinp_grid.h"
#include "foundation/register/stepresults.h"
#include "transport_fixture.h"

namespace {

using projecttest::writeTable;
using Rows = std::vector<std::vector<std::string>>;

constexpr double kDay = 86400.0;

class RechargeTables : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = 100.0 * kDay;
        MODEL_TIME.tolerance = 864.0f;
    }
    // The status of a reader of the common four arguments on a table of rows.
    int32_t table(void (*reader)(Folder, Folder, int32_t&, int32_t&), const char* keyword, const char* file,
                  const std::vector<dbtest::Field>& fields, const Rows& rows, int32_t components = 0) {
        writeTable(data(file), fields, rows);
        return read(reader, keyword, file, components);
    }
    static int32_t dimensionOf(const std::string& name, int32_t which) {
        int32_t status = 0, length = 0;
        std::array<int32_t, 4> d{};
        MEMDIM(MEMNR(name), length, d[0], d[1], d[2], d[3], status);
        return d[static_cast<size_t>(which - 1)];
    }
};

// ---------------------------------------------------------------------------
// Elementary areas.

const std::vector<dbtest::Field> kAreaFields = {
    {"LUPE", 'C', 4}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"EFL_ID", 'N', 6}, {"COM", 'C', 10}};

class ElementaryAreaTable : public RechargeTables {
  protected:
    void SetUp() override {
        RechargeTables::SetUp();
        // A 4 x 3 grid of two layers; magnifier 1 splits cell (2, 2, 1) into
        // 2 x 2 cells.
        gridWithMagnifier(4, 3, 2, 1, 1, {2, 2, 1}, 2, 2, 1);
    }
    int32_t areas(const Rows& rows) { return table(READEFL, "#efl", "demoefl.dbf", kAreaFields, rows); }
    using Entry = std::array<int32_t, 4>;
};

TEST_F(ElementaryAreaTable, EveryDataRecordBecomesAnEntryInTableOrder) {
    ASSERT_EQ(areas({{"", "1", "1", "2", "Muster"},
                     {"", "1", "1", "3", ""},
                     {"0", "4", "3", "1", ""},
                     {"1", "2", "2", "2", ""},
                     {"", "1", "1", "1", "the same"}}),
              0)
        << output();
    EXPECT_TRUE(ELEMENTARY_AREAS.present);
    // The template row does not count; a blank code and 0 are the global
    // grid; a cell given twice is entered twice (the later one wins in the
    // coupling).
    EXPECT_EQ(ELEMENTARY_AREAS.entries,
              (std::vector<Entry>{{0, 1, 1, 3}, {0, 4, 3, 1}, {1, 2, 2, 2}, {0, 1, 1, 1}}));
    EXPECT_EQ(inputWarningCount(), 0);
}

TEST_F(ElementaryAreaTable, AnUnreadableCodeIsTheGlobalGridWithAConsoleLine) {
    ASSERT_EQ(areas({{"", "1", "1", "1", "muster"}, {"", "2", "1", "2", ""}, {"x*", "3", "1", "1", ""}}), -1);
    // The record number counts the template row too.
    EXPECT_NE(output().find("Datensatz: 3 Lupe inkorrekt:x*"), std::string::npos) << output();
    EXPECT_EQ(ELEMENTARY_AREAS.entries, (std::vector<Entry>{{0, 2, 1, 2}, {0, 3, 1, 1}}));
}

// This table's code is read from its first character that is not blank:
// a key written left- or right-justified in its field names the same
// magnifier.
TEST_F(ElementaryAreaTable, ACodeIsReadLeftAdjusted) {
    ASSERT_EQ(areas({{"1   ", "2", "2", "2", ""}, {"   1", "2", "2", "3", ""}, {" 0  ", "1", "1", "1", ""}}), 0)
        << output();
    EXPECT_EQ(ELEMENTARY_AREAS.entries, (std::vector<Entry>{{1, 2, 2, 2}, {1, 2, 2, 3}, {0, 1, 1, 1}}));
    EXPECT_EQ(inputWarningCount(), 0);
}

TEST_F(ElementaryAreaTable, CellsOutsideTheirGridAndUnknownIdsAreRefusedByName) {
    struct Case {
        const char* what;
        Rows rows;
        const char* message;
    };
    const Case cases[] = {
        {"column beyond the grid", {{"", "5", "1", "1", ""}, {"", "1", "1", "2", ""}},
         "Elementary area        1: the cell (     5,     1) of grid    0"},
        {"row 0", {{"", "1", "0", "2", ""}, {"", "1", "1", "1", ""}},
         "Elementary area        2: the cell (     1,     0) of grid    0"},
        {"beyond the magnifier's own grid", {{"1", "3", "1", "1", ""}, {"", "1", "1", "2", ""}},
         "Elementary area        1: the cell (     3,     1) of grid    1"},
        {"magnifier that is not defined", {{"2", "1", "1", "1", ""}, {"", "1", "1", "2", ""}},
         "Elementary area        1: the cell (     1,     1) of grid    2"},
        {"id above the number of records", {{"", "1", "1", "3", ""}, {"", "2", "1", "1", ""}},
         "Elementary area id        3 of record      1 lies outside"},
        {"id 0", {{"", "1", "1", "1", ""}, {"", "2", "1", "0", "x"}},
         "Elementary area id        0 of record      2 lies outside"},
    };
    for (const Case& c : cases) {
        resetInputWarnings();
        EXPECT_EQ(areas(c.rows), -1) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(inputWarningCount(), 1) << c.what;
        // Only the other record is entered.
        EXPECT_EQ(ELEMENTARY_AREAS.entries.size(), 1u) << c.what;
        EXPECT_TRUE(ELEMENTARY_AREAS.present) << c.what;
    }
}

TEST_F(ElementaryAreaTable, ATableOfTheSharedFolderIsPassedOver) {
    writeTable(shared("demoefl.dbf"), kAreaFields, {{"", "1", "1", "1", ""}});
    entry("#efl", "p ", "demoefl.dbf");
    EXPECT_EQ(handle(), 0);
    EXPECT_FALSE(ELEMENTARY_AREAS.present);
    // The table of the data folder is read through the keyword.
    writeTable(data("demoefl.dbf"), kAreaFields, {{"", "1", "1", "1", ""}});
    entry("#efl", "r ", "demoefl.dbf");
    EXPECT_EQ(handle(), 0) << output();
    EXPECT_TRUE(ELEMENTARY_AREAS.present);
}

TEST_F(ElementaryAreaTable, AMissingFieldFailsAndLeavesNoList) {
    ELEMENTARY_AREAS.present = true;
    EXPECT_GT(table(READEFL, "#efl", "demoefl.dbf", {{"LUPE", 'C', 4}, {"IS", 'N', 4}, {"JZ", 'N', 4}},
                    {{"", "1", "1"}}),
              0);
    EXPECT_NE(traceback().find("READEFL"), std::string::npos) << traceback();
    EXPECT_FALSE(ELEMENTARY_AREAS.present);
}

// ---------------------------------------------------------------------------
// Recharge depth tables per class.

std::vector<dbtest::Field> classFields() {
    std::vector<dbtest::Field> f = {{"IGWF", 'N', 6}};
    for (int k = 1; k <= 7; ++k) {
        f.push_back({"F" + std::to_string(k), 'N', 8, 2});
        f.push_back({"G" + std::to_string(k), 'N', 8, 2});
    }
    f.push_back({"RDF", 'N', 6, 1});
    f.push_back({"COM", 'C', 10});
    return f;
}

// A class row: number, f1 .. f7, g1 .. g7, rdf, comment.
std::vector<std::string> classRow(const std::string& igwf, std::array<const char*, 7> f,
                                  std::array<const char*, 7> g, const char* rdf = "0", const char* com = "") {
    std::vector<std::string> r = {igwf};
    for (size_t k = 0; k < 7; ++k) {
        r.push_back(f[k]);
        r.push_back(g[k]);
    }
    r.push_back(rdf);
    r.push_back(com);
    return r;
}

class ClassTable : public RechargeTables {
  protected:
    int32_t classes(const Rows& rows) {
        writeTable(data("demogwfi.dbf"), classFields(), rows);
        entry("#gwfi", "r ", "demogwfi.dbf");
        return handle();
    }
    // Words 1 - 14 of class c of "geogwfi".
    static std::vector<float> function(int32_t c) {
        const std::vector<float> all = reals("geogwfi");
        return {all.begin() + 14 * (c - 1), all.begin() + 14 * c};
    }
};

TEST_F(ClassTable, ClassesInAnyOrderWithGapsAndFilledBreakpoints) {
    ASSERT_EQ(classes({classRow("3", {"1", "2", "3", "4", "5", "6", "7"}, {"9", "9", "9", "9", "9", "9", "9"}),
                       classRow("1", {"0.5", "0", "0", "0", "0", "0", "0"}, {"12", "0", "0", "0", "0", "0", "0"}, "25"),
                       classRow("3", {"1", "3", "0", "0", "0", "0", "0"}, {"10", "20", "0", "0", "0", "0", "0"}, "50"),
                       classRow("9", {"1", "2", "3", "4", "5", "6", "7"}, {"1", "1", "1", "1", "1", "1", "1"}, "0",
                                "MUSTER")}),
              0)
        << output();
    EXPECT_EQ(RUN.control.groundwaterFunctions, 3);
    EXPECT_EQ(dimensionOf("geogwfi", 1), 7);
    EXPECT_EQ(dimensionOf("geogwfi", 2), 2);
    EXPECT_EQ(dimensionOf("geogwfi", 3), 3);
    // Class 1: (0.5, 0, ...) filled upwards with g1 = 12e-9 m/s throughout.
    const std::vector<float> c1 = function(1);
    const float f1[7] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(c1[k], f1[k], 1e-6f) << k;
        EXPECT_FLOAT_EQ(c1[7 + k], 1.2e-8f) << k;
    }
    // Class 2 has no record: all zeros, which the build takes as undefined.
    EXPECT_EQ(function(2), std::vector<float>(14, 0.0f));
    // Class 3 keeps its last record: (1, 3, 3.1 .. 3.5), g = (10, 20, 20 ..).
    const std::vector<float> c3 = function(3);
    const float f3[7] = {1.0f, 3.0f, 3.1f, 3.2f, 3.3f, 3.4f, 3.5f};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(c3[k], f3[k], 1e-6f) << k;
        EXPECT_FLOAT_EQ(c3[7 + k], k == 0 ? 1e-8f : 2e-8f) << k;
    }
    EXPECT_EQ(reals("geordf"), (std::vector<float>{25.0f, 0.0f, 50.0f}));
}

TEST_F(ClassTable, WarnedRecordsAndTables) {
    struct Case {
        const char* what;
        Rows rows;
        size_t m554, m880;
        int32_t count;
    };
    const Case cases[] = {
        {"a single zero inside the breakpoints: one 554, stored",
         {classRow("1", {"1", "0", "4", "5", "6", "7", "8"}, {"1", "1", "1", "1", "1", "1", "1"})}, 1, 0, 1},
        {"breakpoints falling twice",
         {classRow("1", {"3", "2", "1", "5", "6", "7", "8"}, {"1", "1", "1", "1", "1", "1", "1"})}, 2, 0, 1},
        {"class 0 counts for no class and is warned",
         {classRow("0", {"1", "2", "3", "4", "5", "6", "7"}, {"1", "1", "1", "1", "1", "1", "1"}),
          classRow("2", {"1", "2", "3", "4", "5", "6", "7"}, {"1", "1", "1", "1", "1", "1", "1"})},
         1, 0, 2},
        {"template rows only",
         {classRow("4", {"1", "2", "3", "4", "5", "6", "7"}, {"1", "1", "1", "1", "1", "1", "1"}, "0", "muster")},
         0, 1, 1},
    };
    for (const Case& c : cases) {
        resetInputWarnings();
        RUN.control.groundwaterFunctions = 0;
        EXPECT_EQ(classes(c.rows), 0) << c.what;  // the handler notes the warning state
        EXPECT_EQ(shown(554), c.m554) << c.what << output();
        EXPECT_EQ(shown(880), c.m880) << c.what << output();
        EXPECT_EQ(RUN.control.groundwaterFunctions, c.count) << c.what;
        EXPECT_EQ(dimensionOf("geogwfi", 3), c.count) << c.what;
        EXPECT_TRUE(WALK.warning) << c.what;
    }
    // The readers' own status.
    writeTable(data("demogwfi.dbf"), classFields(),
               {classRow("1", {"3", "2", "4", "5", "6", "7", "8"}, {"1", "1", "1", "1", "1", "1", "1"})});
    int32_t e = entry("#gwfi", "r ", "demogwfi.dbf"), count = 0, status = 0;
    READGWFK(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 1);
    std::vector<float> a(14), b(1);
    READGWFI(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, std::as_writable_bytes(std::span<float>(a)),
             std::as_writable_bytes(std::span<float>(b)), count, status);
    EXPECT_EQ(status, -1);
}

TEST_F(ClassTable, AMissingFieldIsAnErrorOfTheTable) {
    writeTable(data("demogwfi.dbf"), {{"IGWF", 'N', 6}, {"F1", 'N', 8, 2}}, {{"1", "1"}});
    int32_t e = entry("#gwfi", "r ", "demogwfi.dbf"), status = 0;
    std::vector<float> a(14), b(1);
    READGWFI(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, std::as_writable_bytes(std::span<float>(a)),
             std::as_writable_bytes(std::span<float>(b)), 1, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(traceback().find("READGWFI"), std::string::npos) << traceback();
    EXPECT_FALSE(MEMNR("geogwfi") != 0);
}

// ---------------------------------------------------------------------------
// Concentrations of the recharge water.

std::vector<dbtest::Field> migrantFields(int n) {
    std::vector<dbtest::Field> f;
    for (int k = 1; k <= n; ++k) {
        f.push_back({"MIG" + std::to_string(k), 'N', 10, 4});
        f.push_back({"MIG" + std::to_string(k) + "E", 'N', 4});
    }
    f.push_back({"COM", 'C', 10});
    return f;
}

class RechargeWater : public RechargeTables {
  protected:
    void TearDown() override {
        MODEL_TIME.densityUnit = 1;
        RechargeTables::TearDown();
    }
    int32_t water(const Rows& rows, int32_t n, int32_t fields) {
        return table(READGWFE, "#gwfeig", "demogwfe.dbf", migrantFields(fields), rows, n);
    }
    std::array<float, 15>& values() { return RUN.control.transport.rechargeConcentrations; }
};

TEST_F(RechargeWater, MantissaExponentAndUnit) {
    MODEL_TIME.densityUnit = 3;  // mg/l
    ASSERT_EQ(water({{"2.5", "-3", "4", "", ""}}, 2, 2), 0) << output();
    EXPECT_FLOAT_EQ(values()[0], 2.5e-6f);
    EXPECT_FLOAT_EQ(values()[1], 4e-3f);  // an empty exponent is none
    EXPECT_EQ(values()[2], 0.0f);
}

TEST_F(RechargeWater, TheLastUsableRecordGivesTheValues) {
    ASSERT_EQ(water({{"1", "", "2", "", ""}, {"3", "", "4", "", ""}, {"7", "", "7", "", "muster"}}, 2, 2), 0);
    EXPECT_EQ(values()[0], 3.0f);
    EXPECT_EQ(values()[1], 4.0f);
    // A table of template rows only sets the migrants' values to 0; a third
    // field that the run has no migrant for stays as it was.
    values()[2] = 9.0f;
    ASSERT_EQ(water({{"1", "", "2", "", "Muster"}}, 2, 2), 0);
    EXPECT_EQ(values()[0], 0.0f);
    EXPECT_EQ(values()[1], 0.0f);
    EXPECT_EQ(values()[2], 9.0f);
}

TEST_F(RechargeWater, ThePhOfTheLastMigrantUnderTheGeochemistryCoupling) {
    RUN.control.transport.phreeqc = true;
    MODEL_TIME.densityUnit = 3;
    struct Case {
        const char* pH;
        float expected;
    };
    for (const Case& c : {Case{"7", 1e-7f}, Case{"0", 1e-7f}, Case{"-2", 1e-7f}, Case{"8.5", 3.1622777e-9f}}) {
        ASSERT_EQ(water({{"1000", "", "5", "", c.pH, "", ""}}, 3, 3), 0) << c.pH;
        EXPECT_FLOAT_EQ(values()[0], 1.0f) << c.pH;  // mg/l to kg/m3
        EXPECT_FLOAT_EQ(values()[2], c.expected) << c.pH;
    }
    RUN.control.transport.phreeqc = false;
}

TEST_F(RechargeWater, NoMigrantsAndTablesThatFail) {
    values()[0] = 5.0f;
    // Without migrants only the comment is asked for: the values stay.
    ASSERT_EQ(water({{"1", "", ""}}, 0, 1), 0);
    EXPECT_EQ(values()[0], 5.0f);
    // The first concentration field is required; the others are not.
    EXPECT_GT(table(READGWFE, "#gwfeig", "demogwfe.dbf", {{"COM", 'C', 10}}, {{"x"}}, 1), 0);
    EXPECT_NE(traceback().find("READGWFE"), std::string::npos) << traceback();
    EXPECT_EQ(values()[0], 5.0f);
    EXPECT_EQ(table(READGWFE, "#gwfeig", "demogwfe.dbf", {{"MIG1", 'N', 8, 2}}, {{"2"}}, 2), 0);
    EXPECT_EQ(values()[0], 2.0f);
    EXPECT_EQ(values()[1], 0.0f);
}

// ---------------------------------------------------------------------------
// Head-extreme time spans.

const std::vector<dbtest::Field> kSpanFields = {{"STARTZEIT", 'N', 10, 2}, {"ENDZEIT", 'N', 10, 2}, {"COM", 'C', 10}};
const std::vector<dbtest::Field> kSpanDates = {{"STARTDATUM", 'D', 8}, {"ENDDATUM", 'D', 8}, {"COM", 'C', 10}};

class SpanTable : public RechargeTables {
  protected:
    int32_t spans(const Rows& rows, const std::vector<dbtest::Field>& fields = kSpanFields) {
        writeTable(data("demohext.dbf"), fields, rows);
        entry("#hextr", "r ", "demohext.dbf");
        return handle();
    }
};

TEST_F(SpanTable, SpansInTheRunsTimeUnitWithTheirLabels) {
    ASSERT_EQ(spans({{"10", "20", ""}, {"1", "2", "muster"}, {"50", "80.4", ""}}), 0) << output();
    ASSERT_TRUE(BUILD_INPUT.headExtremePeriods);
    EXPECT_EQ(BUILD_INPUT.headExtremeRows, 2);
    ASSERT_EQ(HEAD_EXTREME_PERIODS.size(), 2u);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].start, 864000.0f);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].end, 1728000.0f);
    // The labels are the run's days, as its result folders name them.
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].startLabel, "10        ");
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].endLabel, "20        ");
    // 80.4 days are 6946560 s, labelled by the nearest day.
    EXPECT_EQ(HEAD_EXTREME_PERIODS[1].end, 6946560.0f);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[1].endLabel, "80        ");
    // The accumulators: 250 lakes per span, in their start state.
    ASSERT_TRUE(HEAD_EXTREMES.allocated);
    ASSERT_EQ(HEAD_EXTREMES.windows.size(), 2u);
    EXPECT_EQ(HEAD_EXTREMES.records.size(), 500u);
    EXPECT_EQ(HEAD_EXTREMES.at(250, 2).minimum, 1e38f);
    EXPECT_EQ(HEAD_EXTREMES.at(1, 1).maximum, -1e38f);
    EXPECT_EQ(HEAD_EXTREMES.windows[1].startLabel, "50        ");
}

TEST_F(SpanTable, SpansOutsideTheRunAndReversedSpans) {
    MODEL_TIME.startTime = 10 * kDay;
    MODEL_TIME.runLength = 30 * kDay;
    // Before the run, after the run, reversed (warned, kept), touching the
    // begin.
    ASSERT_EQ(spans({{"1", "9", ""}, {"31", "40", ""}, {"25", "15", ""}, {"5", "10", ""}}), 0) << output();
    EXPECT_EQ(shown(607), 1u) << output();
    EXPECT_NE(output().find("demohext.dbf"), std::string::npos);
    EXPECT_EQ(inputWarningCount(), 1);
    ASSERT_EQ(HEAD_EXTREME_PERIODS.size(), 2u);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].start, static_cast<float>(25 * kDay));
    EXPECT_EQ(HEAD_EXTREME_PERIODS[1].end, static_cast<float>(10 * kDay));
    // Reading again replaces the spans; when none is in the run there is no
    // span at all.
    ASSERT_EQ(spans({{"1", "9", ""}, {"31", "40", ""}}), 0);
    EXPECT_FALSE(BUILD_INPUT.headExtremePeriods);
    EXPECT_EQ(BUILD_INPUT.headExtremeRows, 0);
    EXPECT_TRUE(HEAD_EXTREME_PERIODS.empty());
    EXPECT_TRUE(HEAD_EXTREMES.windows.empty());
}

TEST_F(SpanTable, CalendarSpansAreLabelledByTheirDates) {
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.01.2021";
    double reference = 0.0;
    GEODAD(date, reference, 1);
    MODEL_REFERENCE_DATE = reference;
    MODEL_TIME.runLength = 365 * kDay;
    ASSERT_EQ(spans({{"20210301", "20210331", ""}, {"20210601", "20210501", ""}}, kSpanDates), 0) << output();
    EXPECT_EQ(shown(607), 1u);
    ASSERT_EQ(HEAD_EXTREME_PERIODS.size(), 2u);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].startLabel, "20210301  ");
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].endLabel, "20210331  ");
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].start, static_cast<float>(59 * kDay));
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].end, static_cast<float>(89 * kDay));
}

// The labels are in the run's time unit in every unit, and a label longer
// than 10 characters stays whole: a span of a run in hours and one of a run
// in seconds up to 2e10 s (634 years).
TEST_F(SpanTable, LabelsInEveryTimeUnitAndWhole) {
    struct Case {
        int32_t unit;
        const char *start, *end, *startLabel, *endLabel;
    };
    const Case cases[] = {{3, "24", "48.6", "24        ", "49        "},
                          {1, "0", "20000000000", "0         ", "20000000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        MODEL_TIME.timeUnit = c.unit;
        MODEL_TIME.runLength = 1e15;
        ASSERT_EQ(spans({{c.start, c.end, ""}}, {{"STARTZEIT", 'N', 14, 2}, {"ENDZEIT", 'N', 14, 2}, {"COM", 'C', 10}}),
                  0)
            << output();
        ASSERT_EQ(HEAD_EXTREME_PERIODS.size(), 1u);
        EXPECT_EQ(HEAD_EXTREME_PERIODS[0].startLabel, c.startLabel);
        EXPECT_EQ(HEAD_EXTREME_PERIODS[0].endLabel, c.endLabel);
    }
}

// ---------------------------------------------------------------------------
// Recharge depth tables per grid cell.

std::vector<dbtest::Field> cellFields() {
    std::vector<dbtest::Field> f = {{"LUPE", 'C', 4}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 4}, {"GEL", 'N', 8, 2}};
    for (int k = 1; k <= 7; ++k) {
        f.push_back({"F" + std::to_string(k), 'N', 8, 2});
        f.push_back({"G" + std::to_string(k), 'N', 8, 2});
    }
    f.push_back({"RDF", 'N', 6, 1});
    f.push_back({"COM", 'C', 10});
    return f;
}

// A cell row: refinement, column, row, layer, ground, f1 .. f7 with g1 .. g7
// and rdf; f = (1, 2, ... 7) and g = (g, g, ...) unless given.
std::vector<std::string> cellRow(const char* lupe, int is, int jz, int mg, const char* gel, const char* g = "10",
                                 const char* rdf = "0", const char* com = "",
                                 std::array<const char*, 7> f = {"1", "2", "3", "4", "5", "6", "7"}) {
    std::vector<std::string> r = {lupe, std::to_string(is), std::to_string(jz), std::to_string(mg), gel};
    for (size_t k = 0; k < 7; ++k) {
        r.push_back(f[k]);
        r.push_back(g);
    }
    r.push_back(rdf);
    r.push_back(com);
    return r;
}

class CellTable : public RechargeTables {
  protected:
    void SetUp() override {
        RechargeTables::SetUp();
        // A 3 x 2 grid of one layer; magnifier 1 splits cell (1, 1, 1) into
        // 2 x 1 cells, magnifier 2 cell (3, 2, 1) into 1 x 2 cells.
        gridWithMagnifier(3, 2, 1, 2, 1, {1, 1, 1}, 2, 1, 1);
        MagnifierRecord& r = MAGNIFIERS.record[2];
        r.lucode = magnifierCode(2);
        r.i1 = r.i2 = 3;
        r.j1 = r.j2 = 2;
        r.k1 = r.k2 = 1;
        r.iteil = r.nxlu = 1;
        r.jteil = r.nylu = 2;
        r.kteil = r.nzlu = 1;
    }
    int32_t cellTables(const Rows& rows) {
        writeTable(data("demogwf.dbf"), cellFields(), rows);
        entry("#gwf", "r ", "demogwf.dbf");
        WALK.warning = false;
        const int32_t status = handle();
        return status > 0 ? status : WALK.warning ? -1 : 0;
    }
    // Words 1 - 14 of cell c (0-based) of a table array.
    static std::vector<float> cell(const std::string& name, size_t c) {
        const std::vector<float> all = reals(name);
        if (all.size() < 14 * (c + 1)) return {};
        return {all.begin() + static_cast<long>(14 * c), all.begin() + static_cast<long>(14 * (c + 1))};
    }
    static std::vector<float> table(float f0, float g) {
        std::vector<float> t;
        for (int k = 1; k <= 7; ++k) t.push_back(f0 + static_cast<float>(k - 1));
        for (int k = 1; k <= 7; ++k) t.push_back(g);
        return t;
    }
};

TEST_F(CellTable, GlobalAndRefinementCellsWithInheritedValues) {
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50", "10", "20"),
                          cellRow("0", 3, 2, 1, "52", "30", "0", "", {"1", "3", "0", "0", "0", "0", "0"}),
                          cellRow("", 2, 2, 1, "99", "5", "0", "muster"),
                          cellRow("1", 2, 1, 1, "51", "20"),
                          cellRow("2", 1, 1, 1, "53", "40")}),
              0)
        << output();
    EXPECT_EQ(reals("geogel"), (std::vector<float>{50, kMissing, kMissing, kMissing, kMissing, 52}));
    EXPECT_EQ(reals("geordf"), (std::vector<float>{20, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cell("geogwf", 0), table(1, 1e-8f));
    EXPECT_EQ(cell("geogwf", 1), std::vector<float>(14, 0.0f));  // no record
    // (1, 3, 0, ...) is filled: 3.1 .. 3.5 with the rate of the second point.
    const std::vector<float> c = cell("geogwf", 5);
    const float f[7] = {1.0f, 3.0f, 3.1f, 3.2f, 3.3f, 3.4f, 3.5f};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(c[k], f[k], 1e-6f) << k;
        EXPECT_FLOAT_EQ(c[7 + k], 3e-8f) << k;
    }
    // Magnifier 1: cell 1 inherits from the global cell (1, 1), cell 2 has
    // its own record.
    EXPECT_EQ(reals(gridArrayName("geogel", 1)), (std::vector<float>{50, 51}));
    EXPECT_EQ(reals(gridArrayName("geordf", 1)), (std::vector<float>{20, 0}));
    EXPECT_EQ(cell(gridArrayName("geogwf", 1), 0), table(1, 1e-8f));
    EXPECT_EQ(cell(gridArrayName("geogwf", 1), 1), table(1, 2e-8f));
    // Magnifier 2: its first cell has a record, the second inherits (3, 2).
    EXPECT_EQ(reals(gridArrayName("geogel", 2)), (std::vector<float>{53, 52}));
    EXPECT_EQ(cell(gridArrayName("geogwf", 2), 1), cell("geogwf", 5));
    EXPECT_EQ(inputWarningCount(), 0);
}

TEST_F(CellTable, ATableOfTemplateRowsOnlyLeavesEveryCellEmpty) {
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50", "10", "0", "Muster")}), 0) << output();
    EXPECT_EQ(reals("geogel"), std::vector<float>(6, kMissing));
    EXPECT_EQ(reals("geogwf"), std::vector<float>(84, 0.0f));
    EXPECT_EQ(reals(gridArrayName("geogel", 2)), std::vector<float>(2, kMissing));
    EXPECT_EQ(reals(gridArrayName("geogwf", 1)), std::vector<float>(28, 0.0f));
}

TEST_F(CellTable, BadBreakpointsAndCellsOutsideTheGrid) {
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50", "10", "0", "", {"1", "0", "4", "5", "6", "7", "8"}),
                          cellRow("", 0, 1, 1, "51"), cellRow("", 1, 3, 1, "51"), cellRow("", 1, 1, 2, "51"),
                          cellRow("1", 3, 1, 1, "51")}),
              -1);
    // One 554 for the pair (1, 0), stored unchanged; four cells outside
    // their grid, not stored (the catalog shows a message repeated so
    // often in the message file only).
    EXPECT_GE(shown(554), 4u) << output();
    EXPECT_EQ(inputWarningCount(), 5);
    EXPECT_EQ(cell("geogwf", 0)[1], 0.0f);
    EXPECT_EQ(reals("geogel"), (std::vector<float>{50, kMissing, kMissing, kMissing, kMissing, kMissing}));
    EXPECT_EQ(reals(gridArrayName("geogel", 1)), (std::vector<float>{50, 50}));
    // All seven breakpoints 0: 0 .. 0.6 with the first rate.
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50", "7", "0", "", {"0", "0", "0", "0", "0", "0", "0"})}), 0);
    const std::vector<float> c = cell("geogwf", 0);
    for (size_t k = 0; k < 7; ++k) EXPECT_NEAR(c[k], 0.1f * static_cast<float>(k), 1e-6f) << k;
}

TEST_F(CellTable, RefinementsOutOfOrder) {
    // 0, 0, 2, 1: one 180; the record of magnifier 1 comes after those of
    // magnifier 2 and is not stored.
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50"), cellRow("", 2, 1, 1, "50"), cellRow("2", 1, 2, 1, "60"),
                          cellRow("1", 1, 1, 1, "70")}),
              -1);
    EXPECT_EQ(shown(180), 1u) << output();
    EXPECT_NE(output().find("demogwf.dbf"), std::string::npos);
    EXPECT_EQ(reals(gridArrayName("geogel", 1)), (std::vector<float>{50, 50}));
    EXPECT_EQ(reals(gridArrayName("geogel", 2)), (std::vector<float>{kMissing, 60}));
    // A global record after a refinement's records is not stored either.
    resetInputWarnings();
    ASSERT_EQ(cellTables({cellRow("1", 1, 1, 1, "70"), cellRow("", 2, 1, 1, "50")}), -1);
    EXPECT_EQ(shown(180), 1u);
    EXPECT_EQ(reals("geogel")[1], kMissing);
    EXPECT_EQ(reals(gridArrayName("geogel", 1)), (std::vector<float>{70, kMissing}));
}

TEST_F(CellTable, RefinementsThatAreNotDefined) {
    MAGNIFIERS.record[1].lucode = 0;  // magnifier 1 is not defined
    const Rows rows = {cellRow("", 1, 1, 1, "50"), cellRow("1", 1, 1, 1, "70"), cellRow("2", 1, 1, 1, "60"),
                       cellRow("3", 1, 1, 1, "80"), cellRow("x*", 1, 1, 1, "80")};
    // 570 for the undefined 1, for 3 (beyond the count) and for the
    // unreadable code while magnifier 2 reads, and for the unreadable code
    // in the order check (the global pass ends at the first refinement).
    ASSERT_EQ(cellTables(rows), -1);
    EXPECT_EQ(inputWarningCount(), 4) << output();
    EXPECT_EQ(reals(gridArrayName("geogel", 2)), (std::vector<float>{60, kMissing}));
    // In a partial model the undefined magnifier is passed over silently.
    resetInputWarnings();
    subModel(true, 3, 2, 1);
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50"), cellRow("1", 1, 1, 1, "70"), cellRow("2", 1, 1, 1, "60")}), 0)
        << output();
    EXPECT_EQ(inputWarningCount(), 0);
    subModel(false, 0, 0, 0);
}

TEST_F(CellTable, AModelWithoutRefinementsIgnoresTheirRecords) {
    MAGNIFIERS = MagnifierGeometry{};
    ASSERT_EQ(cellTables({cellRow("", 1, 1, 1, "50"), cellRow("", 2, 1, 1, "55"), cellRow("1", 1, 1, 1, "70"),
                          cellRow("2", 1, 1, 1, "70")}),
              0)
        << output();
    EXPECT_EQ(reals("geogel"), (std::vector<float>{50, 55, kMissing, kMissing, kMissing, kMissing}));
    EXPECT_EQ(MEMNR(gridArrayName("geogel", 1)), 0);
    EXPECT_EQ(inputWarningCount(), 0);
}

TEST_F(CellTable, ATableThatCannotBeReadFails) {
    writeTable(data("demogwf.dbf"), {{"LUPE", 'C', 4}, {"IS", 'N', 4}}, {{"", "1"}});
    entry("#gwf", "r ", "demogwf.dbf");
    EXPECT_GT(handle(), 0);
    EXPECT_NE(traceback().find("READGWF"), std::string::npos) << traceback();
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

// ---------------------------------------------------------------------------
// Recharge functions and time factors.

const std::vector<dbtest::Field> kTwoValueFields = {
    {"IGWF", 'N', 6}, {"ZEIT", 'N', 10, 3}, {"GWFN", 'N', 10, 3}, {"GWFF", 'N', 10, 3}, {"COM", 'C', 10}};

std::vector<dbtest::Field> numberedFields(int n) {
    std::vector<dbtest::Field> f = {{"IGWF", 'N', 6}, {"ZEIT", 'N', 10, 3}};
    for (int k = 1; k <= n; ++k) f.push_back({"GWN" + std::to_string(k), 'N', 10, 3});
    f.push_back({"COM", 'C', 10});
    return f;
}

class RechargeFunctionTable : public RechargeTables {
  protected:
    void SetUp() override {
        RechargeTables::SetUp();
        RUN.control.groundwaterFunctions = 2;
    }
    int32_t functions(const Rows& rows, const std::vector<dbtest::Field>& fields = kTwoValueFields) {
        return table(READGWFU, "#gwfunc", "demogwfu.dbf", fields, rows);
    }
    static const T_GWFU& record(int32_t k) { return RECHARGE_FUNCTIONS.records.at(static_cast<size_t>(k - 1)); }
};

TEST_F(RechargeFunctionTable, TwoRatesPerRowWithTheirDefaultDepths) {
    ASSERT_EQ(functions({{"1", "0", "9", "9", "muster"},
                         {"1", "1", "3.17", "2", ""},
                         {"1", "10", "4", "5", ""},
                         {"2", "5", "1", "1", ""},
                         {"2", "6", "2", "2", ""}}),
              0)
        << output();
    ASSERT_TRUE(RECHARGE_FUNCTIONS.allocated);
    EXPECT_FALSE(RECHARGE_FUNCTIONS.withoutFactorFields);
    EXPECT_TRUE(RECHARGE_FUNCTIONS.dated);
    ASSERT_EQ(RECHARGE_FUNCTIONS.records.size(), 2u);
    const T_GWFU& r = record(1);
    EXPECT_TRUE(r.defined);
    EXPECT_EQ(r.points, 3);
    ASSERT_EQ(r.depths.size(), 3u);
    EXPECT_FLOAT_EQ(r.depths[0], 0.5f);
    EXPECT_FLOAT_EQ(r.depths[1], 2.5f);
    EXPECT_FLOAT_EQ(r.depths[2], 2.6f);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.times, (std::vector<float>{static_cast<float>(kDay), static_cast<float>(10 * kDay)}));
    ASSERT_EQ(r.rates.size(), 6u);
    EXPECT_FLOAT_EQ(r.rates[0], 3.17e-9f);
    EXPECT_FLOAT_EQ(r.rates[1], 2e-9f);
    EXPECT_FLOAT_EQ(r.rates[2], 2e-9f);  // the third class takes the second rate
    EXPECT_FLOAT_EQ(r.rates[5], 5e-9f);
    // A second record without time right after the depth record (a zeit of
    // 0, rates that could be depths) is passed over: the depths stay those
    // of the first, and the dated records follow.
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    ASSERT_EQ(functions({{"1", "", "0", "10", ""}, {"1", "0", "5", "5", ""}, {"1", "1", "3", "4", ""}}), 0)
        << output();
    const T_GWFU& second = record(1);
    ASSERT_EQ(second.depths.size(), 3u);
    EXPECT_FLOAT_EQ(second.depths[0], 0.0f);
    EXPECT_FLOAT_EQ(second.depths[1], 10.0f);
    EXPECT_EQ(second.rows, 1);
    EXPECT_EQ(second.times, (std::vector<float>{static_cast<float>(kDay)}));
    EXPECT_FLOAT_EQ(second.rates[0], 3e-9f);
}

TEST_F(RechargeFunctionTable, NumberedColumnsAndDepthRecords) {
    ASSERT_EQ(functions({{"1", "1", "1", "2", "3", "4", "5", ""}, {"2", "1", "1", "2", "3", "4", "5", ""}},
                        numberedFields(5)),
              0)
        << output();
    EXPECT_TRUE(RECHARGE_FUNCTIONS.withoutFactorFields);
    const float depths[5] = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f};
    ASSERT_EQ(record(1).depths.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(record(1).depths[k], depths[k]) << k;
    EXPECT_FLOAT_EQ(record(1).rates[4], 5e-9f);
    // A depth record (no time) first in its block: a 0 after the first
    // depth lies 0.1 below the one before; later in the block it is ignored.
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    ASSERT_EQ(functions({{"1", "0", "0.3", "0", "2", ""},
                         {"1", "1", "1", "2", "3", ""},
                         {"1", "0", "5", "6", "7", ""},
                         {"2", "1", "1", "1", "1", ""}},
                        numberedFields(3)),
              0)
        << output();
    ASSERT_EQ(record(1).depths.size(), 3u);
    EXPECT_FLOAT_EQ(record(1).depths[0], 0.3f);
    EXPECT_FLOAT_EQ(record(1).depths[1], 0.4f);
    EXPECT_FLOAT_EQ(record(1).depths[2], 2.0f);
    EXPECT_EQ(record(1).rows, 1);
    // Depths that fall are warned.
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    EXPECT_EQ(functions({{"1", "0", "3", "1", "2", ""}, {"1", "1", "1", "2", "3", ""}, {"2", "1", "1", "1", "1", ""}},
                        numberedFields(3)),
              -1);
    EXPECT_EQ(shown(885), 1u) << output();
    // Named by the first depth that falls, GWN2 (1 after 3), and what the
    // depths allow.
    EXPECT_NE(output().find("Table demogwfu.dbf, record 1, field GWN2:"), std::string::npos) << output();
    EXPECT_NE(output().find("Allowed: depths that do not fall from GWN1 on"), std::string::npos) << output();
}

// In a run of calendar dates the depth record is the one without a date:
// blank, or zeros as GDAL writes an empty date ("00000000", the CSV recipe
// of the tables' pages). Either gives the depths of its block.
TEST_F(RechargeFunctionTable, AnEmptyDateOfZerosIsADepthRecord) {
    MODEL_TIME.timeUnit = 6;
    std::string start = "01.03.2021";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    MODEL_TIME.runLength = 10.0 * kDay;
    const std::vector<dbtest::Field> fields = {{"IGWF", 'N', 6},      {"DATUM", 'D', 8},    {"GWN1", 'N', 10, 3},
                                               {"GWN2", 'N', 10, 3},  {"GWN3", 'N', 10, 3}, {"COM", 'C', 10}};
    for (const char* empty : {"", "00000000"}) {
        SCOPED_TRACE(std::string("date '") + empty + "'");
        RECHARGE_FUNCTIONS = RechargeFunctions{};
        ASSERT_EQ(functions({{"1", empty, "0.3", "0.9", "2", ""},
                             {"1", "20210301", "1", "2", "3", ""},
                             {"2", "20210301", "1", "1", "1", ""}},
                            fields),
                  0)
            << output();
        ASSERT_EQ(record(1).depths.size(), 3u);
        EXPECT_FLOAT_EQ(record(1).depths[0], 0.3f);
        EXPECT_FLOAT_EQ(record(1).depths[1], 0.9f);
        EXPECT_FLOAT_EQ(record(1).depths[2], 2.0f);
        EXPECT_EQ(record(1).rows, 1);
        EXPECT_FLOAT_EQ(record(1).rates[0], 1e-9f);
    }
    MODEL_REFERENCE_DATE = 0.0;
}

// A function without a dated record after its depth record is refused at
// its own block's last record, whichever block it is, with that record's
// line: the first of two functions (record 2), the last (record 4), and in
// calendar time a block whose dates are empty, written as zeros, whose
// record line shows the empty date blank and not run into the function's
// number.
TEST_F(RechargeFunctionTable, AFunctionWithoutADatedRecordIsNamedAtItsLastRecord) {
    const std::vector<dbtest::Field> calendarFields = {{"IGWF", 'N', 6},     {"DATUM", 'D', 8},
                                                       {"GWFN", 'N', 10, 3}, {"GWFF", 'N', 10, 3},
                                                       {"COM", 'C', 10}};
    struct Case {
        const char* what;
        bool calendar;
        Rows rows;
        const char* place;   // the place line by hand
        const char* record;  // the record line: the fields as the table holds them
    };
    const Case cases[] = {
        {"the first of two functions",
         false,
         {{"1", "0", "0.5", "3", "d"}, {"1", "0", "5", "8", "zero"}, {"2", "0", "0.5", "3", "d2"},
          {"2", "0.001", "10", "40", "r"}},
         "Table demogwfu.dbf, record 2, field ZEIT:",
         "Record:      1         0         5         8zero"},
        {"the last function",
         false,
         {{"1", "0", "0.5", "3", "d"}, {"1", "0.001", "20", "30", "r"}, {"2", "0", "0.5", "3", "d2"},
          {"2", "0", "2", "4", "zero"}},
         "Table demogwfu.dbf, record 4, field ZEIT:",
         "Record:      2         0         2         4zero"},
        {"empty dates of zeros",
         true,
         {{"1", "00000000", "0.5", "3", "d"}, {"1", "00000000", "5", "8", "blank"}, {"2", "20210301", "1", "1", "r"}},
         "Table demogwfu.dbf, record 2, field DATUM:",
         "Record:      1                 5         8blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECHARGE_FUNCTIONS = RechargeFunctions{};
        MODEL_TIME.timeUnit = c.calendar ? 6 : 4;
        if (c.calendar) {
            std::string start = "01.03.2021";
            GEODAD(start, MODEL_REFERENCE_DATE, 1);
        }
        MODEL_TIME.runLength = 10.0 * kDay;
        EXPECT_EQ(functions(c.rows, c.calendar ? calendarFields : kTwoValueFields), -1) << output();
        EXPECT_EQ(shown(885), 1u) << output();
        EXPECT_NE(output().find(c.place), std::string::npos) << output();
        EXPECT_NE(output().find(c.record), std::string::npos) << output();
        EXPECT_NE(output().find("Allowed: a function with at least one dated record after its depth record"),
                  std::string::npos)
            << output();
        MODEL_REFERENCE_DATE = 0.0;
    }
}

TEST_F(RechargeFunctionTable, TimesWithinTheToleranceAndOutsideTheRun) {
    MODEL_TIME.startTime = 2 * kDay;
    MODEL_TIME.runLength = 20 * kDay;
    ASSERT_EQ(functions({{"1", "1", "1", "1", ""},
                         {"1", "5", "2", "2", ""},
                         {"1", "5.001", "3", "3", ""},
                         {"1", "30", "4", "4", ""},
                         {"2", "3", "1", "1", ""},
                         {"2", "4", "1", "1", ""}}),
              0)
        << output();
    // Day 1 is raised to the start; the second record of day 5 replaces the
    // first; day 30 is lowered to the end.
    EXPECT_EQ(record(1).times,
              (std::vector<float>{static_cast<float>(2 * kDay), static_cast<float>(5.001 * kDay),
                                  static_cast<float>(20 * kDay)}));
    EXPECT_FLOAT_EQ(record(1).rates[3], 3e-9f);
}

TEST_F(RechargeFunctionTable, FunctionsOutOfOrder) {
    // Blocks 1, 2, 1: the second block of function 1 ends the reading.
    EXPECT_GT(functions({{"1", "1", "1", "1", ""}, {"2", "1", "1", "1", ""}, {"1", "2", "1", "1", ""}}), 0);
    EXPECT_EQ(shown(881), 1u) << output();
    EXPECT_NE(traceback().find("READGWFU"), std::string::npos) << traceback();
    EXPECT_FALSE(RECHARGE_FUNCTIONS.allocated);
    // Blocks 1, 3, 2: the last block is not the highest function.
    RUN.control.groundwaterFunctions = 3;
    EXPECT_EQ(functions({{"1", "1", "1", "1", ""}, {"3", "1", "1", "1", ""}, {"2", "1", "1", "1", ""}}), -1);
    EXPECT_EQ(shown(881), 1u) << output();
    EXPECT_EQ(RECHARGE_FUNCTIONS.records.size(), 3u);
    EXPECT_TRUE(record(2).defined);
}

TEST_F(RechargeFunctionTable, PreconditionsAndALastBlockWithoutRows) {
    RUN.control.groundwaterFunctions = 0;
    BUILD_INPUT.highestRechargeFunction = 0;
    EXPECT_EQ(functions({{"1", "1", "1", "1", ""}}), -1);
    EXPECT_EQ(shown(880), 1u);
    EXPECT_FALSE(RECHARGE_FUNCTIONS.allocated);
    // The table as a whole, by its field IGWF and where classes come from.
    EXPECT_NE(output().find("Table demogwfu.dbf, field IGWF:"), std::string::npos) << output();
    EXPECT_NE(output().find("Allowed: the recharge classes of the cells, which the model has none of"),
              std::string::npos)
        << output();
    RUN.control.groundwaterFunctions = 2;
    EXPECT_EQ(functions({{"1", "1", "1", "1", ""}, {"2", "0", "0.5", "1", ""}}), -1);
    EXPECT_EQ(shown(885), 1u) << output();
    EXPECT_EQ(record(2).rows, 0);
    EXPECT_NE(output().find(", field ZEIT:"), std::string::npos) << output();
    EXPECT_NE(output().find("Allowed: a function with at least one dated record"), std::string::npos) << output();
    // A second table meets the series of the first: an error message.
    EXPECT_GT(functions({{"1", "1", "1", "1", ""}, {"2", "1", "1", "1", ""}}), 0);
    EXPECT_EQ(shown(907), 1u);
}

TEST_F(RechargeFunctionTable, ClimateDataGiveTheRateAboveTheFirstDepth) {
    ASSERT_EQ(functions({{"1", "1", "1", "1", "1", ""}, {"1", "3", "1", "1", "1", ""}, {"2", "1", "1", "1", "1", ""},
                         {"2", "2", "1", "1", "1", ""}},
                        numberedFields(3)),
              0);
    // Daily precipitation 5 mm and evapotranspiration 2 mm: 3 mm a day.
    Rows climate;
    for (int d = 0; d <= 10; ++d) climate.push_back({"1", std::to_string(d), "5", "2", ""});
    // Day 0 is a record without time: the series starts with day 1.
    ASSERT_EQ(table(READKLIM, "#klima", "democlim.dbf",
                    {{"IKLIM", 'N', 4}, {"ZEIT", 'N', 10, 3}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}, {"COM", 'C', 10}},
                    climate),
              0)
        << output();
    const float balance = static_cast<float>(0.003 / kDay);
    ASSERT_EQ(record(1).above.size(), 2u);
    EXPECT_FLOAT_EQ(record(1).above[0], balance);
    EXPECT_FLOAT_EQ(record(1).above[1], balance);
    EXPECT_EQ(record(1).climaticBalance, record(1).above);
}

class TimeFactorTable : public RechargeTables {
  protected:
    int32_t factors(const Rows& rows) {
        return table(READGWFZ, "#gwfzei", "demogwfz.dbf", {{"ZEIT", 'N', 10, 3}, {"FAKTOR", 'N', 10, 3}, {"COM", 'C', 10}},
                     rows);
    }
};

TEST_F(TimeFactorTable, TimesBeforeTheStartCollapseIntoTheStart) {
    MODEL_TIME.startTime = 10 * kDay;
    ASSERT_EQ(factors({{"2", "0.5", ""}, {"5", "0.7", ""}, {"1", "9", "muster"}, {"20", "1.2", ""}, {"15", "0.9", ""}}), 0)
        << output();
    // Not sorted: the times stay in table order.
    EXPECT_EQ(RECHARGE_FACTOR_SERIES.times,
              (std::vector<float>{static_cast<float>(10 * kDay), static_cast<float>(20 * kDay), static_cast<float>(15 * kDay)}));
    EXPECT_EQ(RECHARGE_FACTOR_SERIES.factors, (std::vector<float>{0.7f, 1.2f, 0.9f}));
    EXPECT_EQ(RECHARGE_TIMES.mode, 1);
    EXPECT_EQ(RECHARGE_TIMES.count, 3);
}

TEST_F(TimeFactorTable, AFactorOutOfRangeDiscardsTheList) {
    EXPECT_EQ(factors({{"2", "0.5", ""}, {"5", "1500", ""}}), -1);
    EXPECT_EQ(shown(905), 1u) << output();
    EXPECT_NE(output().find("Table demogwfz.dbf, record 2, field FAKTOR:"), std::string::npos) << output();
    EXPECT_NE(output().find("Allowed: 0 to 1000."), std::string::npos) << output();
    EXPECT_TRUE(RECHARGE_FACTOR_SERIES.times.empty());
    EXPECT_EQ(RECHARGE_TIMES.count, 0);
    // An entry that names no table.
    resetInputWarnings();
    int32_t e = entry("#gwfzei", "  ", "");
    int32_t status = 0;
    READGWFZ(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(inputWarningCount(), 1);
}

}  // namespace
