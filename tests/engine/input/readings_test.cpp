// The readings of the observation wells ("#pebe-d"): times in every time
// unit, the window around the run, readings without time, the values of a
// reading, rows out of order and duplicates, unknown and ignored wells, and
// the arrays of the reading times.
#include <cmath>
#include <regex>

#include "engine/input/dummy_wells.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "engine/input/subinp_readers.h"

namespace {

using MESSSTELLEN::kNoValue;
using MESSSTELLEN::MESSORT;
using MESSSTELLEN::PEGBEW;
using projecttest::writeTable;

using Row = projecttest::NamedRow;

constexpr double kDay = 86400.0;
constexpr double kYear = 31557600.0;

std::vector<dbtest::Field> readingFields(bool calendar, int components = 0, const char* key = "NAME") {
    std::vector<dbtest::Field> f = {{key, 'C', 16}};
    f.push_back(calendar ? dbtest::Field{"DATUM", 'D', 8} : dbtest::Field{"ZEIT", 'N', 14, 4});
    for (const dbtest::Field& g : std::vector<dbtest::Field>{
             {"H", 'N', 10, 3}, {"BEW", 'C', 1}, {"Q", 'N', 12, 4}, {"BQ", 'C', 1}, {"WICHTUNG", 'N', 6, 2}})
        f.push_back(g);
    for (int k = 1; k <= components; ++k) {
        const std::string n = std::to_string(k);
        f.push_back({"MIG" + n, 'N', 10, 4});
        f.push_back({"MIG" + n + "E", 'N', 3});
        f.push_back({"BM" + n, 'C', 1});
    }
    f.push_back({"COM", 'C', 10});
    return f;
}

class ReadingsTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.runLength = 100 * kDay;
        wells({"a", "b", "c"});
    }
    // Location records of the named wells (internal names after a "/").
    static void wells(std::initializer_list<std::string> names) {
        int32_t status = 0;
        MESSSTELLEN::ALLOCMESSORT(static_cast<int32_t>(names.size()), status);
        MESSSTELLEN::nmess = static_cast<int32_t>(names.size());
        size_t j = 0;
        for (const std::string& n : names) {
            const size_t slash = n.find('/');
            MESSORT.record[j].name = FIXEDTEXT::fit(n.substr(0, slash), 16);
            MESSORT.record[j].namkop =
                FIXEDTEXT::fit(slash == std::string::npos ? "irrelevant" : n.substr(slash + 1), 12);
            ++j;
        }
    }
    int32_t read(const std::vector<dbtest::Field>& fields, const std::vector<Row>& rows, bool pest = false) {
        projecttest::writeNamedTable(data("pebe.dbf"), fields, rows);
        int32_t entry = tableEntry("#pebe-d", "pebe.dbf");
        ERRORLOGMOD::reset();
        resetInputWarnings();
        console_.clear();
        int32_t status = 0;
        READMESB(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, RUN.pestMode = pest, status);
        return status;
    }
    int32_t read(const std::vector<Row>& rows, bool pest = false) {
        return read(readingFields(MODEL_TIME.timeUnit == 6), rows, pest);
    }
    // The stored reading times of well j.
    static std::vector<float> times(int32_t j) {
        const auto& w = MESSORT.record[static_cast<size_t>(j - 1)];
        std::vector<float> t(static_cast<size_t>(w.count));
        int32_t status = 0;
        if (w.count > 0) MEMRR1(MEMNR("geopst"), t, w.first, w.first + w.count - 1, status);
        return t;
    }
    static const MESSSTELLEN::T_PEGBEW& measured(int32_t j) {
        return PEGBEW.record[static_cast<size_t>(j - 1)];
    }
    static int32_t positions(const char* name) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(MEMNR(name), length, d1, d2, d3, d4, status);
        return d1;
    }
};

TEST_F(ReadingsTest, TimesInEveryUnit) {
    struct Case {
        int32_t unit;
        std::string time;
        double seconds;
    };
    const Case cases[] = {
        {1, "2", 2.0},           {2, "2", 120.0},
        {3, "2", 7200.0},        {4, "2.5", 2.5 * kDay},
        {5, "0.5", 0.5 * kYear}, {6, "20200111", 10 * kDay},  // ten days after the start date
        // A time in years takes its decimals beyond two (the field is 14.4):
        // 0.0274 a is 10.008 days, where 0.03 a would be 10.96.
        {5, "0.0274", 0.0274 * kYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        MODEL_TIME.timeUnit = c.unit;
        MODEL_TIME.runLength = 2 * kYear;
        std::string start = "01.01.2020";
        GEODAD(start, MODEL_REFERENCE_DATE, 1);
        const char* field = c.unit == 6 ? "DATUM" : "ZEIT";
        ASSERT_EQ(read({{{"NAME", "a"}, {field, c.time}, {"H", "10"}}}), 0) << output();
        ASSERT_EQ(times(1).size(), 1u);
        EXPECT_FLOAT_EQ(times(1)[0], static_cast<float>(c.seconds));
    }
}

TEST_F(ReadingsTest, ReadingsAroundTheRunAreKeptForAYear) {
    TIME_ORIGIN = 10 * kDay;
    // Days: a year before the origin, just before that, inside, a year after
    // the end, just after that.
    const std::vector<std::string> days = {"-355.26", "-355.25", "50", "465.25", "465.26"};
    std::vector<Row> rows;
    for (const std::string& d : days) rows.push_back({{"NAME", "a"}, {"ZEIT", d}, {"H", "1"}});
    ASSERT_EQ(read(rows), 0) << output();
    EXPECT_EQ(times(1), (std::vector<float>{static_cast<float>(-355.25 * kDay), static_cast<float>(50 * kDay),
                                            static_cast<float>(465.25 * kDay)}));
    // A PEST run keeps the run itself, from the origin to the end, and
    // passes over valued readings.
    rows = {{{"NAME", "a"}, {"ZEIT", "9"}, {"H", "1"}},
            {{"NAME", "a"}, {"ZEIT", "10"}, {"H", "1"}},
            {{"NAME", "a"}, {"ZEIT", "50"}, {"H", "1"}, {"BEW", "x"}},
            {{"NAME", "a"}, {"ZEIT", "100"}, {"H", "1"}},
            {{"NAME", "a"}, {"ZEIT", "101"}, {"H", "1"}}};
    ASSERT_EQ(read(rows, true), 0) << output();
    EXPECT_EQ(times(1), (std::vector<float>{static_cast<float>(10 * kDay), static_cast<float>(100 * kDay)}));
    // A series wholly before the window leaves the well without readings.
    ASSERT_EQ(read({{{"NAME", "a"}, {"ZEIT", "-400"}, {"H", "1"}}}), 0);
    EXPECT_EQ(MESSORT.record[0].count, 0);
    EXPECT_FALSE(measured(1).heads);
}

TEST_F(ReadingsTest, ValuesOfAReading) {
    RUN.control.transport.nrho = 2;
    MODEL_TIME.flowUnit = 4;  // m3/d
    SPOOL_DENSITY_UNIT = 3;   // mg/l
    wells({"a/abc1x1", "b"});
    const auto fields = readingFields(false, 2);
    ASSERT_EQ(
        read(fields,
             {{{"NAME", "a"},
               {"ZEIT", "1"},
               {"H", "0"},
               {"Q", "86400"},
               {"WICHTUNG", "0"},
               {"MIG1", "2.5"},
               {"MIG1E", "-3"},
               {"BM1", "x"},
               {"MIG2", "0"},
               {"BM2", "y"}},
              {{"NAME", "a"}, {"ZEIT", "2"}, {"H", "12.5"}, {"BQ", "0"}, {"WICHTUNG", "3"}, {"MIG2", "4"}}}),
        0)
        << output();
    const auto& m = measured(1);
    ASSERT_TRUE(m.heads && m.weights && m.headValuations && m.discharges && m.componentValuations);
    EXPECT_EQ(*m.heads, (std::vector<float>{kNoValue, 12.5f}));
    EXPECT_EQ(*m.weights, (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(*m.discharges, (std::vector<float>{1.0f, 0.0f}));  // explicit zero discharge
    EXPECT_EQ(*m.componentValuations, "x y ");                   // reading 1 and 2 of component 1, then 2
    std::vector<float> c(4);
    int32_t status = 0;
    MEMRR2(MEMNR("geogfw"), c, 1, 2, 1, 2, status);
    EXPECT_FLOAT_EQ(c[0], 2.5e-3f * 0.001f);
    EXPECT_EQ(c[1], kNoValue);
    EXPECT_EQ(c[2], kNoValue);
    EXPECT_FLOAT_EQ(c[3], 4.0f * 0.001f);
}

TEST_F(ReadingsTest, WarningsOfSingleRows) {
    wells({"a", "b/", "c"});
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char* message;  // "" for none
        int32_t warnings;     // counted warnings
        int32_t status;
        int32_t stored;  // readings of well a
    };
    const Case cases[] = {
        {"unknown well",
         {{{"NAME", "nowhere"}, {"ZEIT", "1"}, {"H", "1"}}},
         "Observation well nowhere          is undefined.",
         1,
         -1,
         0},
        {"ignored well", {{{"NAME", "ignored"}, {"ZEIT", "1"}, {"H", "1"}}}, "", 0, 0, 0},
        // Heads of a mountain and of a deep mine are readings.
        {"heads of a mountain and a deep mine",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "1200.5"}}, {{"NAME", "a"}, {"ZEIT", "2"}, {"H", "-600.5"}}},
         "",
         0,
         0,
         2},
        // Beyond the heads of any model, refused by their range.
        {"heads beyond any model",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "100000.5"}}, {{"NAME", "a"}, {"ZEIT", "2"}, {"H", "-100000.5"}}},
         "Message 3040 in INPUT",
         2,
         -1,
         0},
        {"valued implausible head",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "2000"}, {"BEW", "x"}}},
         "",
         0,
         0,
         1},
        {"no time in a transient run",
         {{{"NAME", "a"}, {"ZEIT", "0"}, {"H", "1"}}},
         "Observation wells without time are incorrect",
         1,
         -1,
         0},
        {"discharge of a well without coupling",
         {{{"NAME", "b"}, {"ZEIT", "1"}, {"H", "1"}, {"Q", "5"}}},
         "are incorrect: q found.",
         1,
         -1,
         0},
        {"discharge with a valued head",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "1"}, {"Q", "5"}, {"BEW", "v"}}},
         "are incorrect: valuation found.",
         1,
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HASH_TABLE_INSTRUCTION::INITALIZE_HASH(DUMMY_WELLS, 1);
        HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(DUMMY_WELLS, FIXEDTEXT::fit("ignored", 16), 1);
        EXPECT_EQ(read(c.rows), c.status) << output();
        EXPECT_EQ(inputWarningCount(), c.warnings) << output();
        EXPECT_TRUE(*c.message == '\0' || output().find(c.message) != std::string::npos) << output();
        EXPECT_EQ(MESSORT.record[0].count, c.stored);
    }
    // The readings reader is the last to use the ignored wells.
    EXPECT_EQ(HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS), 0);
}

TEST_F(ReadingsTest, ReadingsWithoutTime) {
    wells({"a", "p/schutzziel", "c"});
    struct Case {
        const char* what;
        int32_t regime;
        int32_t unit;
        std::vector<Row> rows;
        float value;               // measured head without time of well 1 or 2
        std::vector<float> times;  // of well 1 or 2
        bool order;                // INPUT 651
        // The well's readings beside its head without time that are not
        // used: "" when none, else the start of the warning that says so.
        std::string passedOver = "";
        // A row without time refused (INPUT 696): the run ends after the
        // input.
        bool refused = false;
    };
    const float none = kNoValue;
    const std::string following = "Observation well a               : its first reading has";
    const std::string beside = "Observation well a               : its readings with time";
    const std::string besideTarget = "Observation well p               : its readings with time";
    const Case cases[] = {
        // The head without time of its first row is the well's: the rows
        // after it are not read, and the warning says so once.
        {"steady run, first row without time",
         1,
         4,
         {{{"NAME", "a"}, {"ZEIT", "0"}, {"H", "7"}},
          {{"NAME", "a"}, {"ZEIT", "5"}, {"H", "8"}},
          {{"NAME", "a"}, {"ZEIT", "6"}, {"H", "8"}}},
         7.0f,
         {},
         false,
         following},
        {"steady run, first row of a blank date",
         1,
         6,
         {{{"NAME", "a"}, {"H", "7"}}, {{"NAME", "a"}, {"DATUM", "20200102"}, {"H", "8"}}},
         7.0f,
         {},
         false,
         following},
        // A later block of the well with times: its readings are compared,
        // the head without time is kept aside and said to be not used
        // (7.000 m), in either order of the blocks.
        {"steady run, a later block with time",
         1,
         4,
         {{{"NAME", "a"}, {"ZEIT", "0"}, {"H", "7"}},
          {{"NAME", "c"}, {"ZEIT", "5"}, {"H", "8"}},
          {{"NAME", "a"}, {"ZEIT", "5"}, {"H", "8"}}},
         7.0f,
         {static_cast<float>(5 * kDay)},
         false,
         beside},
        {"steady run, a later row without time",
         1,
         6,
         {{{"NAME", "a"}, {"DATUM", "20200106"}, {"H", "8"}},
          {{"NAME", "c"}, {"DATUM", "20200106"}, {"H", "8"}},
          {{"NAME", "a"}, {"H", "7"}}},
         none,
         {static_cast<float>(5 * kDay)},
         false,
         beside},
        {"protection target, first row without time",
         2,
         4,
         {{{"NAME", "p"}, {"ZEIT", "0"}, {"H", "9"}}},
         9.0f,
         {},
         false},
        {"later zeit 0 is time 0",
         2,
         4,
         {{{"NAME", "a"}, {"ZEIT", "-1"}, {"H", "7"}}, {{"NAME", "a"}, {"ZEIT", "0"}, {"H", "8"}}},
         none,
         {static_cast<float>(-kDay), 0.0f},
         false},
        // A later row without time beside the well's readings with time:
        // they are its measured heads, and the head without time is not
        // used (a protection target takes heads without time); an ordinary
        // well of a transient run refuses it as in its first row. Neither
        // is a reading out of time order.
        {"later zeit 0 of a protection target has no time",
         2,
         4,
         {{{"NAME", "p"}, {"ZEIT", "-1"}, {"H", "8"}}, {{"NAME", "p"}, {"ZEIT", "0"}, {"H", "7"}}},
         none,
         {static_cast<float>(-kDay)},
         false,
         besideTarget},
        {"later blank date of a steady run has no time",
         1,
         6,
         {{{"NAME", "a"}, {"DATUM", "20200102"}, {"H", "8"}}, {{"NAME", "a"}, {"H", "7"}}},
         none,
         {static_cast<float>(kDay)},
         false,
         beside},
        {"later blank date of a transient run is refused",
         2,
         6,
         {{{"NAME", "a"}, {"DATUM", "20200102"}, {"H", "7"}}, {{"NAME", "a"}, {"H", "8"}}},
         none,
         {static_cast<float>(kDay)},
         false,
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wells({"a", "p/schutzziel", "c"});
        RUN.control.flowRegime = c.regime;
        MODEL_TIME.timeUnit = c.unit;
        std::string start = "01.01.2020";
        GEODAD(start, MODEL_REFERENCE_DATE, 1);
        const int32_t status = read(c.rows);
        const size_t j = c.rows[0].at("NAME") == "a" ? 0 : 1;
        EXPECT_EQ(MESSORT.record[j].value, c.value);
        EXPECT_EQ(times(static_cast<int32_t>(j + 1)), c.times);
        EXPECT_EQ(output().find("Time sequence is not increased monotonously") != std::string::npos, c.order);
        EXPECT_EQ(status, c.order || c.refused ? -1 : 0) << output();
        EXPECT_EQ(output().find("Observation wells without time are incorrect") != std::string::npos, c.refused)
            << output();
        if (c.refused) {
            EXPECT_EQ(inputWarningCount(), 1) << output();
            EXPECT_NE(output().find("record 2, field DATUM:"), std::string::npos) << output();
        } else if (c.passedOver.empty()) {
            EXPECT_EQ(inputWarningCount(), 0);  // the order message is no counted warning
            EXPECT_EQ(output().find("is not used"), std::string::npos) << output();
            EXPECT_EQ(output().find("are not read"), std::string::npos) << output();
        } else {
            // Said once, with the row it names, and the run goes on.
            EXPECT_EQ(inputWarningCount(), 1) << output();
            EXPECT_EQ(endingWarningCount(), 0) << output();
            const size_t at = output().find(c.passedOver);
            ASSERT_NE(at, std::string::npos) << output();
            EXPECT_EQ(output().find(c.passedOver, at + 1), std::string::npos) << output();
            if (c.passedOver == beside || c.passedOver == besideTarget) {
                EXPECT_TRUE(std::regex_search(output(), std::regex(R"( 7\.0+ m, is not used)"))) << output();
            }
        }
    }
}

TEST_F(ReadingsTest, RowsOutOfOrderAndDuplicates) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<size_t> counts;  // readings of a, b
        const char* message;
    };
    const Case cases[] = {
        {"two readings at one time",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "1"}}, {{"NAME", "a"}, {"ZEIT", "1"}, {"H", "2"}}},
         {2, 0},
         "\n        a                at date: 1 "},
        {"times going back",
         {{{"NAME", "a"}, {"ZEIT", "3"}, {"H", "1"}}, {{"NAME", "a"}, {"ZEIT", "2.5"}, {"H", "2"}}},
         {2, 0},
         "a                at date: 2.5 "},
        {"a well in two blocks",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "1"}},
          {{"NAME", "b"}, {"ZEIT", "1"}, {"H", "1"}},
          {{"NAME", "a"}, {"ZEIT", "2"}, {"H", "1"}},
          {{"NAME", "a"}, {"ZEIT", "3"}, {"H", "1"}}},
         {2, 1},
         "Sort sequence of the observation data"},
        {"a block after rows of an unknown well",
         {{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "1"}},
          {{"NAME", "x"}, {"ZEIT", "1"}, {"H", "1"}},
          {{"NAME", "a"}, {"ZEIT", "2"}, {"H", "1"}},
          {{"NAME", "a"}, {"ZEIT", "3"}, {"H", "1"}}},
         {1, 0},
         "Sort sequence of the observation data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.rows), -1);
        EXPECT_EQ(occurrences(c.message), 1u) << output();  // the sort order: once per block
        EXPECT_EQ(times(1).size(), c.counts[0]);
        EXPECT_EQ(times(2).size(), c.counts[1]);
    }
}

TEST_F(ReadingsTest, ReadingTimesAreStoredBackToBack) {
    // 1,200 readings of a, one of b: "geopst" and "geogfw" grow past their
    // first 500 positions and end one position longer than the readings.
    RUN.control.transport.nrho = 1;
    std::vector<Row> rows;
    for (int i = 1; i <= 1200; ++i)
        rows.push_back({{"NAME", "a"},
                        {"ZEIT", std::to_string(i * 0.05)},
                        {"H", "1"},
                        {"MIG1", std::to_string(i)},
                        {"COM", i == 7 ? "muster" : ""}});
    rows.push_back({{"NAME", "b"}, {"ZEIT", "3"}, {"H", "2"}, {"MIG1", "5"}});
    ASSERT_EQ(read(readingFields(false, 1), rows), 0) << output();
    EXPECT_EQ(MESSORT.record[0].first, 1);
    EXPECT_EQ(MESSORT.record[0].count, 1199);
    EXPECT_EQ(MESSORT.record[1].first, 1200);
    EXPECT_EQ(MESSORT.record[1].count, 1);
    EXPECT_EQ(positions("geopst"), 1201);
    EXPECT_EQ(positions("geogfw"), 1201);
    EXPECT_FLOAT_EQ(times(1).back(), static_cast<float>(60 * kDay));
    EXPECT_FLOAT_EQ(times(2)[0], static_cast<float>(3 * kDay));
    std::vector<float> c(2);
    int32_t status = 0;
    MEMRR2(MEMNR("geogfw"), c, 1199, 1200, 1, 1, status);
    EXPECT_EQ(c, (std::vector<float>{1200.0f, 5.0f}));
    RUN.control.transport.nrho = 0;
    // A table keyed by name_ext.
    ASSERT_EQ(read(readingFields(false, 0, "NAME_EXT"), {{{"NAME_EXT", "c"}, {"ZEIT", "4"}, {"H", "1"}}}), 0);
    EXPECT_EQ(MESSORT.record[2].first, 1);
    EXPECT_EQ(MESSORT.record[0].count, 0);  // the earlier positions are gone
    EXPECT_EQ(positions("geopst"), 2);
}

TEST_F(ReadingsTest, SeriesLongerThanItsBufferStartsAnew) {
    MODEL_TIME.timeUnit = 1;
    MODEL_TIME.runLength = 1e6;
    std::vector<Row> rows;
    for (int i = 1; i <= 60002; ++i) rows.push_back({{"NAME", "a"}, {"ZEIT", std::to_string(i)}, {"H", "1"}});
    EXPECT_EQ(read(rows), -1);
    EXPECT_EQ(occurrences("Too many time-dependent values were found."), 1u);
    EXPECT_EQ(times(1), (std::vector<float>{60001.0f, 60002.0f}));
}

TEST_F(ReadingsTest, WithoutWellsTheTableIsNotRead) {
    MESSSTELLEN::reset();
    EXPECT_EQ(read({{{"NAME", "a"}, {"ZEIT", "1"}, {"H", "1"}}}), -1);
    EXPECT_NE(output().find("The permanent data for observation wells are not found."), std::string::npos);
    EXPECT_EQ(output().find("Read "), std::string::npos);
    // A table without h fails.
    wells({"a"});
    writeTable(data("pebe.dbf"), {{"NAME", 'C', 8}, {"ZEIT", 'N', 6}}, {{"a", "1"}});
    int32_t entry = tableEntry("#pebe-d", "pebe.dbf");
    int32_t status = 0;
    ERRORLOGMOD::reset();
    READMESB(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, false, status);
    expectFailure("no h", status, "The required field h          is missing", "DBREADER|READMESB|");
}

}  // namespace
