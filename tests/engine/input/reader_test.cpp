// The common pattern of the input readers and the input warning: template
// rows, captions, failures of the table and of the row routine, the record
// line, the memory warning and the end of the run at the 101st warning.
#include <atomic>
#include <iostream>
#include <sstream>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "engine/input/subinp_reader.h"
#include "tests/support/one_cpu.h"

namespace {

using projecttest::writeTable;

const std::vector<dbtest::Field> kFields = {{"NAME", 'C', 8}, {"VALUE", 'N', 6}, {"COM", 'C', 10}};

class ReaderTest : public InputFixture {
  protected:
    // Reads the table through the pattern and returns the names of the rows
    // used.
    std::vector<std::string> readNames(const std::filesystem::path& file, bool shared, int32_t& status) {
        InputTable t = tableAt("readtest", file.string(), file.filename().string(), shared);
        REQUESTFIELDS(
            t, {{"name", kFieldText, true}, {"value", kFieldInteger, true}, {"com", kFieldText, false}});
        std::vector<std::string> names;
        READTABLE(
            t,
            [&](int32_t, int32_t&) {
                names.push_back(DBASE::REQUEST[1].textValue.substr(0, DBASE::REQUEST[1].textValue.find(' ')));
            },
            status);
        return names;
    }
};

TEST_F(ReaderTest, TemplateRowsInAnyCaseAreSkipped) {
    writeTable(data("t.dbf"), kFields,
               {{"a", "1", "muster"},
                {"b", "2", ""},
                {"c", "3", "MUSTER"},
                {"d", "4", "Muster"},
                {"e", "5", "must"}});
    int32_t status = 0;
    EXPECT_EQ(readNames(data("t.dbf"), false, status), (std::vector<std::string>{"b", "e"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inputWarningCount(), 0);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(ReaderTest, TableWithoutRecordsIsRefusedByTheTableLayer) {
    // The dBase layer refuses a table without records (DBOPEN 40), so a
    // reader never sees an empty table.
    writeTable(data("empty.dbf"), kFields, {});
    int32_t status = 0;
    EXPECT_TRUE(readNames(data("empty.dbf"), false, status).empty());
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("The dBase-file is empty:"), std::string::npos);
    EXPECT_EQ(traceback(), "DBOPEN|READTEST|");
}

TEST_F(ReaderTest, ProgressRunsFromTheCaptionToTheFullBar) {
    writeTable(data("two.dbf"), kFields, {{"a", "1", ""}, {"b", "2", ""}});
    int32_t status = 0;
    readNames(data("two.dbf"), false, status);
    EXPECT_EQ(status, 0);
    const std::string out = output();
    const size_t caption = out.find(" Read two.dbf:");
    ASSERT_NE(caption, std::string::npos);
    // 49 block characters of three bytes each, then the line end.
    std::string bar;
    for (int k = 0; k < 49; ++k) bar += "\xE2\x96\x88";
    EXPECT_NE(out.find(bar + "\n", caption), std::string::npos);
}

TEST_F(ReaderTest, CaptionNamesTheFolderOfTheTable) {
    struct Case {
        std::string name;
        bool shared;
        std::string caption;
    };
    const Case cases[] = {
        {"demoauss.dbf", false, "Read demoauss.dbf"},
        {"a.dbf", false, "Read a.dbf       "},
        {"demoauss.dbf", true, "Read demoauss.dbf (path)"},
        {"longtablename.dbf", false, "Read longtablenam"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCaption(c.name, c.shared), FIXEDTEXT::fit(c.caption, 32)) << c.name;
}

TEST_F(ReaderTest, FailuresAddTheReaderAndLeaveNoTableOpen) {
    writeTable(data("t.dbf"), kFields, {{"a", "1", ""}, {"b", "x9", ""}});
    struct Case {
        const char* what;
        std::filesystem::path file;
        bool rowFails;
        const char* traceback;
    };
    const Case cases[] = {
        {"missing table", data("none.dbf"), false, "DBOPEN|READTEST|"},
        {"number that is none", data("t.dbf"), false, "DBREADER|READTEST|"},
        {"row routine fails", data("t.dbf"), true, "READTEST|"},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        InputTable t = tableAt("readtest", c.file.string(), c.file.filename().string(), false);
        REQUESTFIELDS(
            t, {{"name", kFieldText, true}, {"value", kFieldInteger, true}, {"com", kFieldText, false}});
        int32_t status = 0;
        READTABLE(
            t, [&](int32_t, int32_t& s) { s = c.rowFails ? 4 : 0; }, status);
        EXPECT_GT(status, 0) << c.what;
        EXPECT_EQ(traceback(), c.traceback) << c.what;
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

// The reading in parts on 3 CPUs of a table of 3,000 records whose VALUE is
// three times the record's number. A reader whose test keeps what the
// records give (no put) has each record after the first decoded once, by
// its test; a reader with put has the records that passed given to put once
// more. A record that fails its test, the last one among them, refuses the
// reading whole: put takes no record, and the records are left to be read
// one by one.
TEST_F(ReaderTest, TheReadingInPartsTestsEveryRecordOnceAndPutsNothingOfARefusedTable) {
    constexpr int32_t kRecords = 3000;
    std::vector<std::vector<std::string>> rows;
    for (int32_t i = 1; i <= kRecords; ++i) rows.push_back({"r" + std::to_string(i), std::to_string(3 * i), ""});
    writeTable(data("parts.dbf"), kFields, rows);
    struct Case {
        const char* what;
        bool put;
        int32_t refused;  // the record that fails its test, 0 none
        bool taken;       // TABLEINPARTS took the records
    };
    const Case cases[] = {
        {"kept by the test", false, 0, true},
        {"put after the test", true, 0, true},
        {"the last record refused, kept by the test", false, kRecords, false},
        {"the last record refused, put after the test", true, kRecords, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::atomic<int32_t>> tests(kRecords + 1), puts(kRecords + 1);
        std::atomic<int64_t> wrongValues{0};
        TableParts parts;
        parts.test = [&](int32_t i, std::span<const DBASE::Request> f, int32_t) {
            ++tests[static_cast<size_t>(i)];
            if (f[2].intValue != 3 * i) ++wrongValues;
            return i != c.refused;
        };
        if (c.put)
            parts.put = [&](int32_t i, std::span<const DBASE::Request>, int32_t) { ++puts[static_cast<size_t>(i)]; };
        bool taken = false;
        int32_t status = 0;
        ASSERT_TRUE(ONECPU::onCpus(3, [&] {
            InputTable t = tableAt("readtest", data("parts.dbf").string(), "parts.dbf", false);
            t.stream = true;
            REQUESTFIELDS(
                t, {{"name", kFieldText, true}, {"value", kFieldInteger, true}, {"com", kFieldText, false}});
            TABLEOPEN(t, status);
            ASSERT_EQ(status, 0);
            ASSERT_EQ(t.records, kRecords);
            ASSERT_EQ(TABLEROW(t, 1, status), RowKind::Use);
            taken = TABLEINPARTS(t, 2, parts, status);
            TABLECLOSE(t, status);
        }));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(wrongValues.load(), 0);
        int32_t testedOnce = 0, putOnce = 0, putAtAll = 0;
        for (int32_t i = 2; i <= kRecords; ++i) {
            testedOnce += tests[static_cast<size_t>(i)].load() == 1 ? 1 : 0;
            putOnce += puts[static_cast<size_t>(i)].load() == 1 ? 1 : 0;
            putAtAll += puts[static_cast<size_t>(i)].load() > 0 ? 1 : 0;
        }
        EXPECT_EQ(tests[1].load(), 0);  // read by TABLEROW
        if (c.refused == 0) {
            EXPECT_EQ(testedOnce, kRecords - 1);
            EXPECT_EQ(putOnce, c.put ? kRecords - 1 : 0);
        } else {
            // The last record tested, whichever part reached it first or not.
            EXPECT_EQ(tests[static_cast<size_t>(c.refused)].load(), 1);
        }
        EXPECT_EQ(putAtAll, c.put && c.refused == 0 ? kRecords - 1 : 0);
    }
}

// The reading in parts on 3 CPUs through a request with fields the table
// lacks (a text and a real) beside its own: every record that the test and
// put see holds its own values and the lacking fields cleared, the text
// blank over its 100 characters and typed as a text, the real 0 and not
// missing, from the first record of each part to the last.
TEST_F(ReaderTest, TheReadingInPartsLeavesTheFieldsATableLacksClearedInEveryRecord) {
    constexpr int32_t kRecords = 3000;
    std::vector<std::vector<std::string>> rows;
    for (int32_t i = 1; i <= kRecords; ++i)
        rows.push_back({"r" + std::to_string(i), std::to_string(3 * i), i % 2 == 0 ? "even" : ""});
    writeTable(data("lacks.dbf"), kFields, rows);
    std::atomic<int32_t> seen{0}, wrong{0};
    const auto check = [&](int32_t i, std::span<const DBASE::Request> f) {
        ++seen;
        const std::string name = "r" + std::to_string(i);
        const bool own = f[1].textValue.substr(0, name.size() + 1) == name + " " && f[2].intValue == 3 * i &&
                         f[4].textValue.substr(0, 5) == (i % 2 == 0 ? "even " : "     ");
        const bool lacking = f[3].type == kFieldText && f[3].textValue == std::string(100, ' ') &&
                             !f[3].missing && f[5].type == kFieldReal && f[5].realValue == 0.0 && !f[5].missing;
        if (!own || !lacking) ++wrong;
    };
    TableParts parts;
    parts.test = [&](int32_t i, std::span<const DBASE::Request> f, int32_t) {
        check(i, f);
        return true;
    };
    parts.put = [&](int32_t i, std::span<const DBASE::Request> f, int32_t) { check(i, f); };
    bool taken = false;
    int32_t status = 0;
    ASSERT_TRUE(ONECPU::onCpus(3, [&] {
        InputTable t = tableAt("readtest", data("lacks.dbf").string(), "lacks.dbf", false);
        t.stream = true;
        REQUESTFIELDS(t, {{"name", kFieldText, true},
                          {"value", kFieldInteger, true},
                          {"kind", kFieldText, false},
                          {"com", kFieldText, false},
                          {"depth", kFieldReal, false}});
        TABLEOPEN(t, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(TABLEROW(t, 1, status), RowKind::Use);
        taken = TABLEINPARTS(t, 2, parts, status);
        TABLECLOSE(t, status);
    }));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(taken);
    // Records 2 to 3,000, each by the test and by put.
    EXPECT_EQ(seen.load(), 2 * (kRecords - 1));
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ReaderTest, WarningShowsTheRecordLineAndCounts) {
    DBASE::CURRENT_RECORD = FIXEDTEXT::fit(std::string(90, 'x'), DBASE::kMaxRecordLength);
    int32_t status = 0;
    INPWAR(510, std::span<const int32_t>(), 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inputWarningCount(), 1);
    const std::string line = " Record: " + std::string(70, 'x') + "\n";
    EXPECT_NE(output().find("\n" + line), std::string::npos);
    EXPECT_NE(output().find("Warning: Decode real is impossible."), std::string::npos);
}

TEST_F(ReaderTest, MemoryWarningShowsMegabytes) {
    struct Case {
        int32_t kilobytes;
        const char* shown;
    };
    for (const Case& c : {Case{3000, "    8 MBytes"}, Case{20480, "   20 MBytes"}}) {
        console_.clear();
        ERRORLOGMOD::reset();
        CatValues values;
        values.i(c.kilobytes);
        int32_t status = 0;
        INPWAR(10, values, status);
        EXPECT_GT(status, 0);
        EXPECT_EQ(traceback(), "INPWAR|");
        EXPECT_NE(output().find(std::string("Insufficient memory:") + c.shown), std::string::npos)
            << output();
    }
    EXPECT_EQ(inputWarningCount(), 0);  // errors are not counted
}

TEST_F(ReaderTest, BlockWithoutRoomEndsWithTheMemoryError) {
    int32_t status = 0;
    const int32_t depth = AREA::state().depth;
    // More words than a chunk can have.
    const auto areas = OPENREADERBLOCK("readtest", {8 * (static_cast<int64_t>(INT32_MAX) + 1)}, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(areas.empty());
    EXPECT_NE(output().find("Insufficient memory:"), std::string::npos);
    EXPECT_EQ(AREA::state().depth, depth);  // the block is closed again
    // With room, the areas are there and the block stays open for the call.
    status = 0;
    const auto taken = OPENREADERBLOCK("readtest", {12, 4000}, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].size(), 16u);
    EXPECT_EQ(areaAs<int32_t>(taken[1]).size(), 1000u);
    AREABCLS("readtest", status);
    EXPECT_EQ(status, 0);
}

TEST_F(ReaderTest, HundredWarningsPassTheNextEndsTheInputPhase) {
    // (Repeated warnings are diverted into the protocol after the fourth;
    // message 45 is another message and shows.)
    int32_t status = 0;
    for (int32_t k = 1; k <= 100; ++k) INPWAR(400, std::span<const int32_t>(), 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inputWarningCount(), 100);
    // The 101st ends the input phase: an error status after message 45;
    // every warning after it is an error without a word.
    console_.clear();
    int32_t s = 0;
    INPWAR(400, std::span<const int32_t>(), 0, s);
    EXPECT_GT(s, 0);
    EXPECT_NE(console_.output().find("Message   45 in INPUT   :"), std::string::npos) << console_.output();
    EXPECT_NE(console_.output().find("End of veldra because of the warnings listed above"), std::string::npos);
    console_.clear();
    s = 0;
    INPWAR(400, std::span<const int32_t>(), 0, s);
    EXPECT_GT(s, 0);
    EXPECT_EQ(console_.output(), "");
}

// The watch over the fields that no reader reads: a field of a noted table
// that no reader asked for is told once after the input, with the nearest
// name they asked for; a field that another reader asks for, through the
// pattern or by a lookup of the table layer's own, is read.
class UnreadFieldTest : public ReaderTest {
  protected:
    // Reads the table asking for the fields (lower case) through the pattern.
    void readAsking(const std::filesystem::path& file, std::initializer_list<FieldRequest> fields) {
        InputTable t = tableAt("readtest", file.string(), file.filename().string(), false);
        REQUESTFIELDS(t, fields);
        int32_t status = 0;
        READTABLE(t, [](int32_t, int32_t&) {}, status);
        EXPECT_EQ(status, 0) << output();
    }
    void TearDown() override {
        WATCHFIELDS(false);
        ReaderTest::TearDown();
    }
};

TEST_F(UnreadFieldTest, FieldsNoReaderAsksForAreTold) {
    writeTable(data("cells.dbf"),
               {{"IS", 'N', 4}, {"KE1", 'N', 3}, {"ZZZ", 'N', 6}, {"HAN", 'N', 8}, {"XTRA", 'N', 8}, {"COM", 'C', 10}},
               {{"1", "-4", "5", "70", "3", ""}});
    WATCHFIELDS(true);
    // The first reader asks for a part of the fields, the second (the
    // cells') for the rest but the misspelt recharge, and a lookup by name
    // for XTRA; gwr, m2 and kf2 are asked for and missing.
    readAsking(data("cells.dbf"), {{"is", kFieldInteger, true}, {"com", kFieldText, false}});
    readAsking(data("cells.dbf"), {{"is", kFieldInteger, true},
                                   {"m2", kFieldReal, false},
                                   {"ke1", kFieldInteger, false},
                                   {"kf2", kFieldReal, false},
                                   {"gwr", kFieldReal, false},
                                   {"han", kFieldReal, true}});
    int32_t status = 0;
    DBASE::DBOPEN(data("cells.dbf").string(), status);
    EXPECT_GT(DBASE::DBFIELDL("xtra"), 0);
    DBASE::DBCLOS(status);
    console_.clear();
    const int32_t ending = endingWarningCount();
    UNREADFIELDS(status);
    EXPECT_EQ(status, 0);
    // Of the names as far from ZZZ as any (gwr, kf2), the one asked for
    // between the fields before and after it, nearest before HAN.
    EXPECT_EQ(occurrences("No reader of the table knows its field"), 1u) << output();
    EXPECT_NE(output().find("Table cells.dbf, field ZZZ:"), std::string::npos) << output();
    EXPECT_NE(output().find("The nearest name they know is GWR"), std::string::npos) << output();
    EXPECT_EQ(endingWarningCount(), ending);
    EXPECT_EQ(inputWarningCount(), 1);
    // A table read with the watch off is not told.
    WATCHFIELDS(false);
    readAsking(data("cells.dbf"), {{"is", kFieldInteger, true}});
    console_.clear();
    UNREADFIELDS(status);
    EXPECT_EQ(occurrences("No reader of the table knows its field"), 0u) << output();
}

TEST_F(UnreadFieldTest, ANameNearOneAskedForIsNamed) {
    // A letter of the code page in the storage power: one edit from s0exp.
    writeTable(data("cells.dbf"), {{"IS", 'N', 4}, {"S0\xC9XP", 'N', 3}, {"COM", 'C', 10}}, {{"1", "-4", ""}});
    WATCHFIELDS(true);
    readAsking(data("cells.dbf"), {{"is", kFieldInteger, true},
                                   {"s0", kFieldReal, false},
                                   {"s0exp", kFieldInteger, false},
                                   {"com", kFieldText, false}});
    console_.clear();
    int32_t status = 0;
    UNREADFIELDS(status);
    EXPECT_EQ(occurrences("No reader of the table knows its field"), 1u) << output();
    EXPECT_NE(output().find("The nearest name they know is S0EXP"), std::string::npos) << output();
}

}  // namespace
