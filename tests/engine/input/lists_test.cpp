// Value lists, date lists, time statistics and point lists: values in the
// keyword's own row or in tables of up to five values per row, the capacity
// of the caller's buffer, dates, statistics spans against the run's time
// span, and the points of path lines and protection zones.
#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "engine/input/input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/statistics_spans.h"
#include "engine/input/subinp_readers.h"

namespace {

using projecttest::writeTable;

constexpr float kDay = 86400.0f;

class ListTest : public InputFixture {
  protected:
    std::vector<float> values_;
    // Reads a value list of the rows (real1, exp1, ..., realN, expN, com:
    // a table of N pairs of fields, 5 unless given) with the capacity and
    // factor.
    int32_t readValues(const std::vector<std::vector<std::string>>& rows, int32_t capacity,
                       float factor = 1.0f, int pairs = 5) {
        std::vector<dbtest::Field> fields;
        for (int k = 1; k <= pairs; ++k) {
            fields.push_back({"REAL" + std::to_string(k), 'N', 12, 4});
            fields.push_back({"EXP" + std::to_string(k), 'N', 3});
        }
        fields.push_back({"COM", 'C', 8});
        writeTable(data("demolist.dbf"), fields, rows);
        oneEntry("#zeit", "demolist.dbf");
        return read(
            [&](int32_t& entry, int32_t& count, int32_t& status) {
                READREAF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, factor, values_, count,
                         status);
            },
            capacity);
    }
    // A date list of the first `fields` dates (five by default).
    int32_t readDates(const std::vector<std::vector<std::string>>& rows, int32_t capacity, int fields = 5) {
        std::vector<dbtest::Field> columns;
        for (int k = 1; k <= fields; ++k) columns.push_back({"DATUM" + std::to_string(k), 'D', 8});
        columns.push_back({"COM", 'C', 8});
        writeTable(data("demodate.dbf"), columns, rows);
        oneEntry("#zeit", "demodate.dbf");
        return read(
            [&](int32_t& entry, int32_t& count, int32_t& status) {
                READDATM(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, values_, count, status);
            },
            capacity);
    }
    // Runs a list reader with a buffer of 20 values and the capacity; the
    // values read are left in values_.
    int32_t read(const std::function<void(int32_t&, int32_t&, int32_t&)>& reader, int32_t capacity) {
        values_.assign(20, -7.0f);
        int32_t entry = 1;
        int32_t count = capacity;
        int32_t status = 0;
        reader(entry, count, status);
        values_.resize(static_cast<size_t>(std::max(count, 0)));
        return status;
    }
    static void reference(const char* date) {
        std::string text = date;
        GEODAD(text, MODEL_REFERENCE_DATE, 1);
    }
};

TEST_F(ListTest, ValuesOfTheEntryItself) {
    // "#isochr" 3 in a run in days: one time, no table.
    SpoolEntry& e = oneEntry("#isochr", "none.dbf", "  ");
    e.value = 3.0;
    EXPECT_EQ(read([&](int32_t& entry, int32_t& count,
                       int32_t& status) { READREAF("", "", entry, kDay, values_, count, status); },
                   10),
              0);
    EXPECT_EQ(values_, (std::vector<float>{3 * kDay}));
    // A date of the entry counts from the start date; an invalid one is 0
    // with a warning.
    reference("01.01.2000");
    e.date = "11.01.2000";
    EXPECT_EQ(read([&](int32_t& entry, int32_t& count,
                       int32_t& status) { READDATM("", "", entry, values_, count, status); },
                   10),
              0);
    EXPECT_EQ(values_, (std::vector<float>{10 * kDay}));
    e.date = "31.02.2000";
    EXPECT_EQ(read([&](int32_t& entry, int32_t& count,
                       int32_t& status) { READDATM("", "", entry, values_, count, status); },
                   10),
              -1);
    EXPECT_EQ(values_, (std::vector<float>{0.0f}));
    EXPECT_NE(output().find("Date is incorrect."), std::string::npos);
}

TEST_F(ListTest, ValueListsOfTables) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        int32_t capacity;
        float factor;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"mantissa and power of ten",
         {{"2.5", "-3", "2.5", "0", "2.5", "", "1", "2", "-4", "1"}},
         10,
         1.0f,
         {0.0025f, 2.5f, 2.5f, 100.0f, -40.0f}},
        {"factor of the time unit",
         {{"1", "", "2", "", "0.5", "", "0", "", "3", ""}},
         10,
         60.0f,
         {60, 120, 30, 0, 180}},
        {"a full list ends the reading",
         {{"1", "", "2", "", "3", "", "4", "", "5", ""}, {"6", "", "7", "", "8", "", "9", "", "10", ""}},
         4,
         1.0f,
         {1, 2, 3, 4}},
        {"template rows are passed over",
         {{"1", "", "2", "", "3", "", "4", "", "5", "", "Muster"},
          {"6", "", "7", "", "8", "", "9", "", "10", ""}},
         10,
         1.0f,
         {6, 7, 8, 9, 10}},
        // A blank field holds no value (a 0 written is one): a last row
        // that is not full ends the list at its last value, also where the
        // capacity leaves room for one more.
        {"a last row of two values",
         {{"1", "", "2", "", "3", "", "4", "", "5", ""}, {"6", "", "7", "", "", "", "", "", "", ""}},
         8,
         1.0f,
         {1, 2, 3, 4, 5, 6, 7}},
        {"a row of one value", {{"0.5", "-3", "", "", "", "", "", "", "", ""}}, 2, 1.0f, {0.0005f}},
        {"a blank between values is passed over",
         {{"1", "", "", "", "3", "", "0", "", "", ""}},
         10,
         1.0f,
         {1, 3, 0}},
        {"an exponent beside a blank value gives none", {{"1", "", "", "2", "", "", "", "", "", ""}}, 10, 1.0f, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readValues(c.rows, c.capacity, c.factor), 0) << c.what;
        ASSERT_EQ(values_.size(), c.values.size()) << c.what;
        for (size_t k = 0; k < c.values.size(); ++k) EXPECT_FLOAT_EQ(values_[k], c.values[k]) << c.what << k;
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

TEST_F(ListTest, AValueListTableMayEndAfterItsLastValue) {
    // A table of only real1, exp1, real2, exp2 holds two values a row: the
    // fields of a row beyond them are not required.
    EXPECT_EQ(readValues({{"1", "", "2", "", ""}, {"3", "1", "", "", ""}}, 10, 1.0f, 2), 0) << output();
    EXPECT_EQ(values_, (std::vector<float>{1, 2, 30}));
    EXPECT_EQ(output().find("missing"), std::string::npos) << output();
    // Without real1 the table is no value list.
    std::vector<dbtest::Field> fields = {{"EXP1", 'N', 3}, {"REAL2", 'N', 12, 4}, {"COM", 'C', 8}};
    writeTable(data("demolist.dbf"), fields, {{"", "2", ""}});
    oneEntry("#zeit", "demolist.dbf");
    EXPECT_GT(read(
                  [&](int32_t& entry, int32_t& count, int32_t& status) {
                      READREAF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, 1.0f, values_, count,
                               status);
                  },
                  10),
              0);
    EXPECT_NE(output().find("real1"), std::string::npos) << output();
}

// A date list may end its rows after the last date it holds, as a value
// list does: tables of datum1 alone and of datum1 to datum2 are read whole;
// without datum1 the table is no date list.
TEST_F(ListTest, ADateListTableMayEndAfterItsLastDate) {
    reference("01.01.2000");
    EXPECT_EQ(readDates({{"20000102"}, {"20000111"}}, 10, 1), 0) << output();
    EXPECT_EQ(values_, (std::vector<float>{kDay, 10 * kDay}));
    EXPECT_EQ(readDates({{"20000102", "20000103"}, {"", "20000111"}}, 10, 2), 0) << output();
    EXPECT_EQ(values_, (std::vector<float>{kDay, 2 * kDay, 10 * kDay}));
    EXPECT_EQ(output().find("missing"), std::string::npos) << output();
    writeTable(data("demodate.dbf"), {{"DATUM2", 'D', 8}, {"COM", 'C', 8}}, {{"20000102", ""}});
    oneEntry("#zeit", "demodate.dbf");
    EXPECT_GT(read(
                  [&](int32_t& entry, int32_t& count, int32_t& status) {
                      READDATM(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, values_, count, status);
                  },
                  10),
              0);
    EXPECT_NE(output().find("datum1"), std::string::npos) << output();
}

TEST_F(ListTest, DateListsOfTables) {
    reference("01.01.2000");
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        int32_t capacity;
        int32_t status;
        std::vector<float> values;  // read when the status is 0
        const char* message;
    };
    const Case cases[] = {
        {"blank dates are passed over",
         {{"20000102", "", "20000111"}, {"", "", "", "", "20000101"}},
         10,
         0,
         {kDay, 10 * kDay, 0.0f},
         ""},
        {"one date more than the list holds",
         {{"20000102", "20000103", "20000104"}},
         2,
         -1,
         {},
         "Too many times found."},
        {"an invalid date ends its row",
         {{"20000102", "20000231", "20000104"}, {"20000105"}},
         10,
         -1,
         {},
         "Date is incorrect."},
    };
    for (const Case& c : cases) {
        console_.clear();
        EXPECT_EQ(readDates(c.rows, c.capacity), c.status) << c.what;
        EXPECT_EQ(values_, c.values) << c.what;
        if (*c.message != 0) {
            EXPECT_EQ(occurrences(c.message), 1u) << c.what << output();
        }
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

TEST_F(ListTest, StatisticsSpans) {
    // A run in days from day 10 to day 100.
    MODEL_TIME.timeUnit = 4;
    MODEL_TIME.startTime = 10 * kDay;
    MODEL_TIME.runLength = 100 * kDay;
    auto readSpans = [&](const std::vector<std::vector<std::string>>& rows) {
        writeTable(data("demotsta.dbf"), {{"STARTZEIT", 'N', 8, 2}, {"ENDZEIT", 'N', 8, 2}, {"COM", 'C', 8}},
                   rows);
        oneEntry("#tsta", "demotsta.dbf");
        int32_t entry = 1;
        int32_t status = 0;
        READTSTATS("", "", entry, status);
        return status;
    };
    EXPECT_EQ(readSpans({{"0", "20", ""},     // overlaps the start
                         {"50", "40", ""},    // reversed, inside: warned and kept
                         {"120", "130", ""},  // after the end: dropped
                         {"0", "5", ""},      // before the start: dropped
                         {"30", "60", "muster"}}),
              -1);
    EXPECT_EQ(occurrences("Start date of a time span comes after"), 1u);
    EXPECT_NE(output().find("demotsta.dbf"), std::string::npos);
    ASSERT_TRUE(STATISTICS_SPANS.allocated);
    ASSERT_EQ(STATISTICS_SPANS.entries.size(), 2u);
    EXPECT_FLOAT_EQ(STATISTICS_SPANS.entries[0].end, 20 * kDay);
    EXPECT_FLOAT_EQ(STATISTICS_SPANS.entries[1].start, 50 * kDay);
    EXPECT_FALSE(STATISTICS_SPANS.entries[1].done);
    // Only template rows: one dropped entry per row.
    EXPECT_EQ(readSpans({{"30", "60", "muster"}, {"30", "60", "Muster"}}), 0);
    ASSERT_EQ(STATISTICS_SPANS.entries.size(), 2u);
    EXPECT_FLOAT_EQ(STATISTICS_SPANS.entries[1].start, -1e38f);
    // Calendar dates keep their texts.
    MODEL_TIME.timeUnit = 6;
    MODEL_TIME.startTime = 0;
    MODEL_TIME.runLength = 365 * kDay;
    reference("01.01.2000");
    writeTable(data("demotsta.dbf"), {{"STARTDATUM", 'D', 8}, {"ENDDATUM", 'D', 8}, {"COM", 'C', 8}},
               {{"20000111", "20000121", ""}});
    oneEntry("#tsta", "demotsta.dbf");
    int32_t entry = 1;
    int32_t status = 0;
    READTSTATS("", "", entry, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(STATISTICS_SPANS.entries.size(), 1u);
    EXPECT_EQ(STATISTICS_SPANS.entries[0].startText, "11.01.2000");
    EXPECT_FLOAT_EQ(STATISTICS_SPANS.entries[0].end, 20 * kDay);
}

// ---------------------------------------------------------------------------
// Point lists.

class PointTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_SPOOL.l = 3;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.startTime = 5 * kDay;
    }
    // Reads path-line points (width 5) or protection-zone points (width 4)
    // with the capacity; returns the status.
    int32_t readPoints(const std::vector<std::vector<std::string>>& rows, int32_t width,
                       int32_t capacity = 10) {
        std::vector<dbtest::Field> fields = {
            {"X", 'N', 10, 2}, {"Y", 'N', 10, 2}, {"MG", 'N', 3}, {"Z", 'N', 8, 2}};
        if (width == 5) fields.push_back({"ZEIT", 'N', 12, 2});
        fields.push_back({"COM", 'C', 8});
        writeTable(data("demostro.dbf"), fields, rows);
        oneEntry(width == 5 ? "#stroml" : "#schutz", "demostro.dbf");
        std::vector<float> buffer(static_cast<size_t>(capacity * width), -7.0f);
        int32_t entry = 1;
        int32_t status = 0;
        READXYZ("", "", entry, buffer, capacity, width, status);
        return status;
    }
    static std::vector<float> points() {
        int32_t status = 0;
        return namedReals("geoxyz", status);
    }
};

TEST_F(PointTest, PointsInALayerOrAtAnElevation) {
    EXPECT_EQ(readPoints({{"100", "200", "2", "0", "", ""},       // no time: the run start
                          {"110", "210", "0", "12.5", "10", ""},  // at day 10
                          {"120", "220", "0", "1", "1", ""}},     // before the start
                         5),
              0);
    EXPECT_EQ(points(), (std::vector<float>{2, 100, 200, -1e38f, 5 * kDay,  //
                                            0, 110, 210, 12.5f, 10 * kDay,  //
                                            0, 120, 220, 1, 5 * kDay}));
    // A steady run starts every path line at its start.
    RUN.control.flowRegime = 1;
    EXPECT_EQ(readPoints({{"110", "210", "0", "12.5", "10", ""}}, 5), 0);
    EXPECT_FLOAT_EQ(points()[4], 5 * kDay);
    // Protection zones carry no time.
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", ""}}, 4), 0);
    EXPECT_EQ(points(), (std::vector<float>{1, 1, 2, -1e38f}));
}

// A point's layer lies in the model's: of three layers, mg 3 (and 0, by
// its elevation) places a point, mg 4 and -1 are refused with INPUT 3040
// naming the field, the point left out.
TEST_F(PointTest, ALayerBeyondTheModelsIsRefused) {
    const int32_t kept = MODEL_SPOOL.l;
    MODEL_SPOOL.l = 3;
    EXPECT_EQ(readPoints({{"1", "2", "3", "0", ""}, {"3", "4", "0", "7.5", ""}}, 4), 0) << output();
    EXPECT_EQ(points(), (std::vector<float>{3, 1, 2, -1e38f, 0, 3, 4, 7.5f}));
    for (const char* layer : {"4", "-1"}) {
        SCOPED_TRACE(layer);
        console_.clear();
        EXPECT_EQ(readPoints({{"1", "2", "3", "0", ""}, {"3", "4", layer, "0", "beyond"}}, 4), -1) << output();
        EXPECT_EQ(occurrences("Message 3040 in INPUT"), 1u) << output();
        EXPECT_NE(output().find("MG"), std::string::npos) << output();
        EXPECT_EQ(points(), (std::vector<float>{3, 1, 2, -1e38f}));
    }
    MODEL_SPOOL.l = kept;
}

TEST_F(PointTest, PointsThatAreReported) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        bool subModel;
        int32_t capacity;
        const char* message;
        size_t points;  // 0: no geoxyz
    };
    const Case cases[] = {
        {"layer and elevation together",
         {{"1", "2", "3", "12.5", ""}},
         false,
         10,
         "Layer and z-position were found together.",
         1},
        // The table's count and the limit, once, after the whole table.
        {"points beyond the capacity",
         {{"1", "2", "1", "0", ""}, {"3", "4", "1", "0", ""}, {"5", "6", "1", "0", ""}, {"7", "8", "1", "0", ""}},
         false,
         2,
         "Warning:       4 points were found, more than the       2 that",
         2},
        {"only template rows",
         {{"1", "2", "1", "0", "muster"}},
         false,
         10,
         "No points inside the reservoir found.",
         0},
        {"every point outside the section",
         {{"1", "2", "1", "0", ""}, {"50", "2", "1", "0", ""}},
         true,
         10,
         "No points inside the reservoir found.",
         0},
    };
    for (const Case& c : cases) {
        int32_t status = 0;
        if (MEMNR("geoxyz") != 0) MEMDEL(MEMNR("geoxyz"), status);
        MODEL_SECTION = ModelSection{};
        MODEL_SECTION.subModel = c.subModel;
        MODEL_SECTION.xLow = 10;
        MODEL_SECTION.xHigh = 40;
        MODEL_SECTION.yHigh = 100;
        EXPECT_EQ(readPoints(c.rows, 4, c.capacity), -1) << c.what;
        EXPECT_EQ(occurrences(c.message), 1u) << c.what << output();
        EXPECT_EQ(points().size(), 4 * c.points) << c.what;
    }
    // Points outside the section leave no trace and no warning.
    MODEL_SECTION.subModel = true;
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", ""}, {"20", "3", "1", "0", ""}}, 4), 0);
    EXPECT_EQ(points(), (std::vector<float>{1, 20, 3, -1e38f}));
    // The record shown with the count is the first point not taken.
    MODEL_SECTION = ModelSection{};
    console_.clear();
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", ""}, {"3", "4", "1", "0", "third"}, {"5", "6", "1", "0", "fourth"}},
                         4, 1),
              -1);
    EXPECT_EQ(occurrences("Record:"), 1u) << output();
    EXPECT_NE(output().find("third"), std::string::npos) << output();
    EXPECT_EQ(output().find("fourth"), std::string::npos) << output();
}

TEST_F(PointTest, PlacesThatNoMapHasAreRefused) {
    // A coordinate beyond 1e9 m (here 9.9e30 m east, or 2e9 m south) is no
    // place: the row is refused, naming its field. A real coordinate of
    // eight digits before the point is taken.
    EXPECT_EQ(readPoints({{"9.9E+30", "200", "1", "0", ""},
                          {"100", "-2.0E+09", "1", "0", ""},
                          {"45931030.5", "5713850.0", "1", "0", ""}},
                         4),
              -1);
    EXPECT_EQ(occurrences("Field X         : the value"), 1u) << output();
    EXPECT_EQ(occurrences("Field Y         : the value"), 1u) << output();
    EXPECT_EQ(occurrences("-1.00000E+09 to  1.00000E+09"), 2u) << output();
    EXPECT_NE(output().find("Table demostro.dbf, record 2"), std::string::npos);
    EXPECT_EQ(points(), (std::vector<float>{1, 45931030.5f, 5713850.0f, -1e38f}));
}

TEST_F(PointTest, PathLinesStartingAfterTheEndAreNoted) {
    // The run of days 5 to 30: a start on day 31 makes no path line and is
    // noted (the run goes on, the point stays); one on day 30 is the run's.
    MODEL_TIME.runLength = 30 * kDay;
    const int32_t ending = endingWarningCount();
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", "30", ""}, {"3", "4", "1", "0", "31", ""}}, 5), 0) << output();
    EXPECT_EQ(occurrences("lies after the end"), 1u) << output();
    EXPECT_NE(output().find("Table demostro.dbf, record 2, field ZEIT:"), std::string::npos) << output();
    EXPECT_NE(output().find("the time 31 d"), std::string::npos) << output();
    EXPECT_NE(output().find("of the run, 30 d"), std::string::npos) << output();
    EXPECT_EQ(points().size(), 10u);
    EXPECT_EQ(endingWarningCount(), ending);
}

// A start more than about 100,000 years (3.2e12 s, 37,037,037 days) from
// the time origin is none that a run reaches: the row is refused with its
// field, the value as the table holds it (1e300 too, beyond what a time of
// the run can hold) and the range. The starts at both ends of the range
// are taken: the late one is noted, the early one starts at the run's
// start.
TEST_F(PointTest, PathLineStartsThatNoRunReachesAreRefused) {
    MODEL_TIME.runLength = 30 * kDay;
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", "37037037.00", ""},
                          {"3", "4", "1", "0", "37037038.00", ""},
                          {"5", "6", "1", "0", "-37037037.00", ""},
                          {"7", "8", "1", "0", "-37037038.00", ""},
                          {"9", "10", "1", "0", "1.0E+300", ""}},
                         5),
              -1)
        << output();
    EXPECT_EQ(occurrences("Field ZEIT      : the value"), 3u) << output();
    EXPECT_EQ(occurrences("-3.70370E+07 to  3.70370E+07"), 3u) << output();
    EXPECT_NE(output().find("the value  3.70370E+07 lies"), std::string::npos) << output();
    EXPECT_NE(output().find("the value -3.70370E+07 lies"), std::string::npos) << output();
    EXPECT_NE(output().find("the value 1.00000E+300 lies"), std::string::npos) << output();
    EXPECT_EQ(occurrences("lies after the end"), 1u) << output();
    const std::vector<float> p = points();
    ASSERT_EQ(p.size(), 10u);
    EXPECT_FLOAT_EQ(p[4], 37037037.0f * kDay);
    EXPECT_FLOAT_EQ(p[9], 5 * kDay);
}

TEST_F(PointTest, MagnifiersOfRefinedLayersAsk) {
    MAGNIFIERS.count = 1;
    MagnifierRecord& r = MAGNIFIERS.record[1];
    r.lucode = magnifierCode(1);
    r.nzlu = 3;
    // Every layer as in the model: no question.
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", ""}}, 4), 0);
    EXPECT_EQ(output().find("3D magnifying glass"), std::string::npos);
    // Refined layers: the question, and no ends the input.
    r.nzlu = 6;
    console_.feed("n\n");
    EXPECT_GT(readPoints({{"1", "2", "1", "0", ""}}, 4), 0);
    EXPECT_NE(output().find("MG > 0 and 3D magnifying glass can lead to errors, continue"),
              std::string::npos);
    EXPECT_NE(output().find("User abort."), std::string::npos);
    EXPECT_EQ(traceback(), "READXYZ|");
    console_.feed("y\n");
    EXPECT_EQ(readPoints({{"1", "2", "1", "0", ""}}, 4), 0);
}

}  // namespace
