// The print, result and save masks: times in every unit, the selectors,
// the move of save times in steady runs, skipped rows and the replacement
// of a mask by the next table of its kind.
#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/output_masks.h"
#include "engine/input/subinp_readers.h"

namespace {

using projecttest::writeTable;
using Reader = void (*)(Folder, Folder, int32_t&, int32_t&);

class MaskTest : public InputFixture {
  protected:
    // Reads the table (first field zeit or datum by the time unit) with the
    // reader of the keyword.
    int32_t read(Reader reader, const std::string& keyword, std::vector<dbtest::Field> fields,
                 const std::vector<std::vector<std::string>>& rows) {
        fields.insert(fields.begin(), MODEL_TIME.timeUnit == 6 ? dbtest::Field{"DATUM", 'D', 8}
                                                               : dbtest::Field{"ZEIT", 'N', 12, 3});
        fields.push_back({"COM", 'C', 10});
        writeTable(data("demomask.dbf"), fields, rows);
        oneEntry(keyword, "demomask.dbf");
        int32_t entry = 1;
        int32_t status = 0;
        reader(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
        return status;
    }
    int32_t printMask(const std::vector<std::vector<std::string>>& rows) {
        return read(READPMAS, "#pmaske", {{"DR", 'N', 4}}, rows);
    }
    int32_t saveMask(const std::vector<std::vector<std::string>>& rows) {
        return read(READSMAS, "#smaske",
                    {{"QS", 'N', 2}, {"QG", 'N', 2}, {"QR", 'N', 2}, {"QF", 'N', 2}, {"QW", 'N', 2}}, rows);
    }
    static std::vector<float> times(const std::vector<ResultMaskEntry>& entries) {
        std::vector<float> t;
        for (const auto& e : entries) t.push_back(e.time);
        return t;
    }
};

TEST_F(MaskTest, MaskTimesInEveryUnit) {
    struct Case {
        int32_t unit;
        std::string time;
        float seconds;
    };
    const Case cases[] = {
        {1, "7.5", 7.5f},      {2, "2", 120.0f},      {3, "0.5", 1800.0f},
        {4, "2.5", 216000.0f}, {5, "1", 31557600.0f}, {6, "20010315", 73 * 86400.0f},
    };
    std::string reference = "01.01.2001";
    GEODAD(reference, MODEL_REFERENCE_DATE, 1);
    for (const Case& c : cases) {
        MODEL_TIME.timeUnit = c.unit;
        EXPECT_EQ(printMask({{c.time, "1", ""}}), 0) << c.unit << " " << c.time;
        ASSERT_EQ(RESULT_MASK.entries.size(), 1u);
        EXPECT_FLOAT_EQ(RESULT_MASK.entries[0].time, c.seconds) << c.unit << " " << c.time;
    }
    // A day that does not exist, or no date, is no mask time (it would be
    // time 0, and the output it asks for would never come): the row is not
    // taken, with warning INPUT 400.
    for (const char* date : {"20010229", ""}) {
        console_.clear();
        EXPECT_EQ(printMask({{"20010315", "1", ""}, {date, "1", ""}}), -1) << date;
        ASSERT_EQ(RESULT_MASK.entries.size(), 1u) << date;
        EXPECT_FLOAT_EQ(RESULT_MASK.entries[0].time, 73 * 86400.0f);
        EXPECT_NE(output().find("Message  400 in INPUT"), std::string::npos) << output();
    }
}

TEST_F(MaskTest, PrintAndResultMasksShareOneList) {
    EXPECT_EQ(printMask({{"1", "7", ""}, {"2", "0", ""}, {"3", "1", "Muster"}}), 0);
    ASSERT_TRUE(RESULT_MASK.allocated);
    ASSERT_EQ(RESULT_MASK.entries.size(), 2u);
    EXPECT_EQ(RESULT_MASK.entries[0].result, 1);
    EXPECT_EQ(RESULT_MASK.entries[0].rand, 0);
    EXPECT_EQ(RESULT_MASK.entries[1].result, 0);
    // The result mask replaces the print mask; its optional columns may be
    // missing.
    EXPECT_EQ(read(READRMAS, "#rmaske", {{"RESULT", 'N', 3}, {"RAND", 'N', 3}}, {{"5", "2", "3", ""}}), 0);
    ASSERT_EQ(RESULT_MASK.entries.size(), 1u);
    const ResultMaskEntry& e = RESULT_MASK.entries[0];
    EXPECT_EQ(e.time, 5.0f);
    EXPECT_EQ(e.result, 2);
    EXPECT_EQ(e.rand, 3);
    EXPECT_FALSE(e.lakecon);
    EXPECT_FALSE(e.kfw);
    EXPECT_EQ(e.outputTime, -1);
    // With them.
    EXPECT_EQ(
        read(READRMAS, "#rmask",
             {{"RESULT", 'N', 3}, {"RAND", 'N', 3}, {"LAKECON", 'N', 2}, {"PARA", 'C', 10}, {"KFW", 'N', 2}},
             {{"6", "1", "0", "1", "kf", "2", ""}, {"7", "0", "1", "0", "", "0", ""}}),
        0);
    ASSERT_EQ(RESULT_MASK.entries.size(), 2u);
    EXPECT_TRUE(RESULT_MASK.entries[0].lakecon);
    EXPECT_TRUE(RESULT_MASK.entries[0].kfw);
    EXPECT_FALSE(RESULT_MASK.entries[1].lakecon);
    EXPECT_EQ(RESULT_MASK.entries[1].rand, 1);
}

TEST_F(MaskTest, SkippedRowsLeaveNoEntryAndFailuresKeepTheList) {
    // A template row leaves no entry: it can add no output time.
    EXPECT_EQ(printMask({{"1", "1", ""}, {"3", "1", "MUSTER"}, {"4", "1", ""}}), 0);
    EXPECT_EQ(times(RESULT_MASK.entries), (std::vector<float>{1.0f, 4.0f}));
    // A table that cannot be read leaves the list of the previous table.
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        const char* traceback;
    };
    const Case cases[] = {
        {"no records", {}, "DBOPEN|READPMAS|"},
        {"a number that is none", {{"5", "1", ""}, {"x6", "1", ""}}, "DBREADER|READPMAS|"},
    };
    for (const Case& c : cases) {
        EXPECT_GT(printMask(c.rows), 0) << c.what;
        EXPECT_EQ(traceback(), c.traceback) << c.what;
        EXPECT_EQ(times(RESULT_MASK.entries), (std::vector<float>{1.0f, 4.0f})) << c.what;
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
    EXPECT_FALSE(SAVE_MASK.allocated);
}

TEST_F(MaskTest, SaveTimesAfterTheEndAreNoted) {
    // A run of days 0 to 100: a save on day 100 is the run's last, one on
    // day 500 never happens and is noted; the rows are taken, the reader's
    // status stays 0, and nothing ends the input. A result mask's late row
    // is said by the build, which knows its output times.
    MODEL_TIME.timeUnit = 4;
    MODEL_TIME.startTime = 0.0;
    MODEL_TIME.runLength = 100.0 * 86400.0;
    RUN.control.flowRegime = 2;
    const int32_t ending = endingWarningCount();
    EXPECT_EQ(saveMask({{"100", "1", "1", "1", "1", "1", ""}, {"500", "1", "1", "1", "1", "1", ""}}), 0);
    EXPECT_EQ(SAVE_MASK.entries.size(), 2u);
    EXPECT_EQ(occurrences("lies after the end"), 1u) << output();
    EXPECT_NE(output().find("Table demomask.dbf, record 2, field ZEIT:"), std::string::npos) << output();
    EXPECT_NE(output().find("the time 500 d"), std::string::npos) << output();
    EXPECT_EQ(endingWarningCount(), ending);
    console_.clear();
    EXPECT_EQ(printMask({{"500", "1", ""}}), 0);
    EXPECT_EQ(occurrences("lies after the end"), 0u) << output();
    // A steady plain flow run saves a late row at its end: nothing to say.
    RUN.control.flowRegime = 1;
    EXPECT_EQ(saveMask({{"500", "1", "1", "1", "1", "1", ""}}), 0);
    EXPECT_EQ(occurrences("lies after the end"), 0u) << output();
}

// A mask time more than about 100,000 years (3.2e12 s) from the time
// origin is none that a run reaches: in days 37,037,037 either way are
// taken, a day more and 1e300 (beyond what a time of the run can hold) are
// refused with the field, the value as the table holds it and the range.
TEST_F(MaskTest, MaskTimesThatNoRunReachesAreRefused) {
    MODEL_TIME.timeUnit = 4;
    EXPECT_EQ(printMask({{"37037037.000", "1", ""},
                         {"37037038.000", "1", ""},
                         {"-37037037.00", "1", ""},
                         {"-37037038.00", "1", ""},
                         {"1.0E+300", "1", ""}}),
              -1)
        << output();
    EXPECT_EQ(times(RESULT_MASK.entries), (std::vector<float>{37037037.0f * 86400.0f, -37037037.0f * 86400.0f}));
    EXPECT_EQ(occurrences("Field ZEIT      : the value"), 3u) << output();
    EXPECT_EQ(occurrences("-3.70370E+07 to  3.70370E+07"), 3u) << output();
    EXPECT_NE(output().find("the value  3.70370E+07 lies"), std::string::npos) << output();
    EXPECT_NE(output().find("the value -3.70370E+07 lies"), std::string::npos) << output();
    EXPECT_NE(output().find("the value 1.00000E+300 lies"), std::string::npos) << output();
}

// A late time of a run in calendar dates is shown as its date, up to the
// last day the dates hold (31.12.9999); beyond it in seconds as it is (not
// as the largest single, and not as no date).
TEST_F(MaskTest, ALateTimeIsShownAsItIs) {
    MODEL_TIME.timeUnit = 6;
    std::string reference = "01.01.2001";
    GEODAD(reference, MODEL_REFERENCE_DATE, 1);
    MODEL_TIME.startTime = 0.0;
    MODEL_TIME.runLength = 100.0 * 86400.0;
    std::string last = "31.12.9999";
    double absolute = 0.0;
    GEODAD(last, absolute, 1);
    for (const auto& [time, shown] : {std::pair{absolute - MODEL_REFERENCE_DATE, std::string("the time 31.12.9999")},
                                      std::pair{1.0e300, std::string("the time 1e+300 s")}}) {
        console_.clear();
        int32_t status = 0;
        EXPECT_FALSE(TIMEINTHERUN("datum", time, status));
        EXPECT_LE(status, 0);
        EXPECT_NE(output().find(shown), std::string::npos) << output();
        EXPECT_EQ(output().find("3.00000E+38"), std::string::npos) << output();
    }
}

TEST_F(MaskTest, SaveTimesOfASteadyPlainFlowRun) {
    MODEL_TIME.startTime = 0.0;
    MODEL_TIME.runLength = 100.0;
    const std::vector<std::vector<std::string>> rows = {{"-5", "1", "0", "0", "0", "0", ""},
                                                        {"0", "0", "1", "0", "0", "0", ""},
                                                        {"10", "0", "0", "2", "0", "0", ""},
                                                        {"500", "0", "0", "0", "1", "-1", ""}};
    struct Case {
        const char* what;
        int32_t regime, kind, pathMode;
        std::vector<float> times;
    };
    const Case cases[] = {
        {"steady plain flow", 1, 1, 0, {0.0f, 0.0f, 100.0f, 100.0f}},
        {"transient", 2, 1, 0, {-5.0f, 0.0f, 10.0f, 500.0f}},
        {"steady transport", 1, 3, 0, {-5.0f, 0.0f, 10.0f, 500.0f}},
        {"steady with path lines", 1, 1, 1, {-5.0f, 0.0f, 10.0f, 500.0f}},
    };
    for (const Case& c : cases) {
        RUN.control.flowRegime = c.regime;
        RUN.control.calculationKind = c.kind;
        RUN.control.pathMode = c.pathMode;
        EXPECT_EQ(saveMask(rows), 0) << c.what;
        ASSERT_EQ(SAVE_MASK.entries.size(), 4u) << c.what;
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(SAVE_MASK.entries[k].time, c.times[k]) << c.what << k;
    }
    const auto& e = SAVE_MASK.entries;
    EXPECT_EQ((std::array<int32_t, 5>{e[0].qs, e[1].qg, e[2].qr, e[3].qf, e[3].qw}),
              (std::array<int32_t, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ((std::array<int32_t, 4>{e[0].qg, e[1].qs, e[2].qw, e[3].qs}), (std::array<int32_t, 4>{}));
    EXPECT_FALSE(RESULT_MASK.allocated);
}

}  // namespace
