// dBase tables of the tool box: its openers refuse every damaged table of
// the engine's layer with the tool box's message box, its in-use question,
// its record reader and field routines, and writing, updating and copying
// with the tool box's messages.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "tests/support/dbase_fixture.h"
#include "tests/support/failed_write.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_fields.h"
#include "tests/support/toolbox_tables_fixture.h"

namespace {

using dbtest::Field;
using dbtest::record;
using dbtest::Table;

class DbaseTest : public ToolboxTablesFixture {
  protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string writeTable(const std::string& name, const Table& t) {
        writeBytes(path(name), dbtest::tableBytes(t));
        return path(name);
    }
    // The first line of a DBOPEN or TALVERON message as the box shows it.
    static std::string messageLine(const char* section, int32_t number) {
        static CatalogLines lines;
        int32_t count = 0;
        TLV::CATERTXTE(section, lines, count);
        char key[8];
        std::snprintf(key, sizeof key, "%4d", number);
        for (int32_t k = 0; k < count; ++k) {
            if (lines[k].compare(0, 4, key) == 0) return FIXEDTEXT::trimRight(lines[k].substr(4, 68));
        }
        return "no such message";
    }
    // The first text line of the last box, without trailing blanks.
    std::string boxLine(size_t k = 0) const {
        const auto box = lastBox();
        return k < box.size() ? FIXEDTEXT::trimRight(box[k]) : std::string();
    }
    void request(int k, const std::string& name, int type, bool required = false) {
        TLV::REQUEST[k].name = FIXEDTEXT::fit(name, 32);
        TLV::REQUEST[k].type = type;
        TLV::REQUEST[k].required = required;
    }
    void clearMessages() {
        screen().boxes.clear();
        ERRORLOGMOD::reset();
        TLV::useToolboxMessages();
        console_.clear();
    }

    TestFolder folder_{"tlvdbase"};
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(DbaseTest, EveryDamagedTableIsRefusedByBothOpeners) {
    const std::string file = path("damaged.dbf");
    struct Opener {
        void (*open)(std::string_view, int32_t&);
        const char* name;
    };
    const Opener openers[] = {{TLV::DBOPEN, "dbopen"}, {TLV::DBOPENR, "dbopenr"}};
    for (const auto& c : dbtest::damagedTables()) {
        for (const auto& o : openers) {
            SCOPED_TRACE(std::string(c.what) + " " + o.name);
            writeBytes(file, c.bytes);
            clearMessages();
            int32_t status = 0;
            o.open(file, status);
            EXPECT_EQ(status, 1);
            EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
            ASSERT_EQ(screen().boxes.size(), 1u);
            if (c.names.empty()) {
                EXPECT_EQ(boxLine(0), messageLine("DBOPEN", c.message));
                EXPECT_EQ(boxLine(1), "  " + file);
            } else {
                // A refused field descriptor: the field and what is wrong
                // with it, then the table.
                std::string box;
                for (const std::string& line : lastBox()) box += line + "\n";
                const std::string head = messageLine("DBOPEN", c.message);
                EXPECT_EQ(boxLine(0).substr(0, 11), head.substr(0, 11)) << box;
                for (const std::string& text : c.names) EXPECT_NE(box.find(text), std::string::npos) << text << box;
                EXPECT_NE(box.find("  " + file), std::string::npos) << box;
            }
            EXPECT_EQ(traceback(), std::vector<std::string>{o.name});
            for (int32_t u = 1; u <= 50; ++u) EXPECT_FALSE(UNITS::connected(u)) << u;
            EXPECT_EQ(fileBytes(file), c.bytes);
        }
    }
    // A sound table opens afterwards.
    writeBytes(file, dbtest::soundTable());
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    EXPECT_EQ(status, 0);
}

TEST_F(DbaseTest, MissingTablesAndMisuse) {
    const std::string longName = path(std::string(80, 'n') + ".dbf");
    int32_t status = 0;
    TLV::DBOPEN(longName, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxLine(0), messageLine("DBOPEN", 5));
    EXPECT_EQ(boxLine(1), "  " + longName.substr(longName.size() - 64));  // the end names the table

    const std::vector<Field> a = {{"A", 'N', 3}};
    const std::string file = writeTable("t.dbf", Table{a, {record(a, {"1"}), record(a, {"2"})}});
    const std::string other = writeTable("u.dbf", Table{a, {record(a, {"7"})}});
    TLV::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    clearMessages();
    // Opening another while one is open: refused, the open one stays usable.
    TLV::DBOPEN(other, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxLine(0), messageLine("DBOPEN", 50));
    EXPECT_EQ(boxLine(1), "  " + other);
    std::string text;
    TLV::DBREAD(2, text, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "  2 ");
    TLV::DBCLOS(status);
    EXPECT_EQ(status, 0);
    clearMessages();
    TLV::DBCLOS(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxLine(0), messageLine("DBOPEN", 50));
    EXPECT_EQ(traceback(), std::vector<std::string>{"dbclos"});
}

// The record windows of the reading geometry: a header that is a multiple of
// the record length, a single record, a deleted last record, a descriptor
// name cut by a NUL byte and the deletion flag of the next record at the end
// of every record text.
TEST_F(DbaseTest, RecordTextsOfTheReadingGeometry) {
    // Two fields of 32 descriptors each: H = 97; a field of width 96 gives L
    // = 97, so the first record lies in one block and the next byte.
    const std::vector<Field> wide = {{"AB", 'C', 90}, {"N", 'N', 6}};
    Table t{wide,
            {record(wide, {"first", "1"}), record(wide, {"second", "2"}, '*'),
             record(wide, {"third", "3"}, '*')}};
    auto bytes = dbtest::tableBytes(t);
    bytes[32 + 2] = 0;  // "AB" NUL "CD...": the name is "ab"
    bytes[32 + 3] = 'C';
    bytes[32 + 4] = 'D';
    const std::string file = path("w.dbf");
    writeBytes(file, bytes);
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DBASE::TABLE.headerLength % DBASE::TABLE.recordLength, 0);
    EXPECT_EQ(TLV::DBPOSITION("ab"), 1);
    EXPECT_EQ(TLV::DBFIELDL("AB"), 90);
    EXPECT_EQ(TLV::DBFIELDL("abcd"), 0);
    EXPECT_EQ(TLV::DBPOSITION("n"), 91);
    EXPECT_EQ(TLV::DBFIELDL("n          x"), 0);  // an 11th or 12th character matches nothing
    std::string text;
    bool end = false;
    TLV::DBREADL(text, end, status);
    EXPECT_EQ(text.size(), 97u);
    EXPECT_EQ(text.substr(0, 5), "first");
    EXPECT_EQ(text.back(), '*');  // record 2 is deleted
    TLV::DBREADL(text, end, status);
    EXPECT_EQ(text.substr(0, 6), "second");
    TLV::DBREADL(text, end, status);
    EXPECT_TRUE(end);
    EXPECT_EQ(text, std::string(97, ' '));  // a deleted last record reads blank
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    TLV::DBOPENR(file, status);
    TLV::DBREAD(3, text, status);
    EXPECT_EQ(text.substr(0, 5), "third");  // with DBOPENR it keeps its data
    TLV::DBCLOS(status);

    // One record: the sequential read delivers it with the end flag and
    // closes; a random read after a new opening gives the same text.
    const std::string one = writeTable("one.dbf", Table{{{"A", 'C', 4}}, {" abcd"}});
    TLV::DBOPEN(one, status);
    end = false;
    TLV::DBREADL(text, end, status);
    EXPECT_TRUE(end);
    EXPECT_EQ(text, "abcd ");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    TLV::DBOPEN(one, status);
    std::string again;
    TLV::DBREAD(1, again, status);
    EXPECT_EQ(again, text);
    TLV::DBCLOS(status);
}

// A table that another process holds: the tool box asks in its yes/no
// dialog whether to try again. The file is made unreadable for an ordinary
// user (a test run as root gives root up in a child process); the answer
// yes comes after the file was made readable again.
TEST_F(DbaseTest, TablesInUseAreOfferedOnceMore) {
    namespace fs = std::filesystem;
    const std::vector<Field> a = {{"A", 'N', 3}};
    const std::string file = writeTable("held.dbf", Table{a, {record(a, {"42"})}});
    fs::permissions(folder_.path(), fs::perms::all);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    ::chmod(file.c_str(), 0);

    // Answers yes after making the file readable again.
    class ReleasingBackend : public ScreenRecorder {
      public:
        explicit ReleasingBackend(std::string file) : file_(std::move(file)) {}
        bool yesNoDialog(std::string_view question, std::string_view yes, std::string_view no) override {
            ScreenRecorder::yesNoDialog(question, yes, no);
            ::chmod(file_.c_str(), 0644);
            return true;
        }

      private:
        std::string file_;
    };
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(100);
            int failures = 0;
            int32_t status = 0;
            TLV::DBOPEN(file, status);  // the recorder answers no
            if (status != 1) failures |= 1;
            if (screen().dialogs.size() != 1 || screen().dialogs[0].question != file + " in use, continue?" ||
                screen().dialogs[0].yes != "Yes")
                failures |= 2;
            // The table named with the reason it cannot be read.
            if (boxLine(0) != messageLine("DBOPEN", 11) || boxLine(1) != "  " + file ||
                boxLine(2) != "  Permission denied")
                failures |= 4;
            ReleasingBackend releasing(file);
            TLV::DBOPENR(file, status);
            if (status != 0 || releasing.dialogs.size() != 1) failures |= 8;
            std::string text;
            TLV::DBREAD(1, text, status);
            if (text != " 42 ") failures |= 16;
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// Record reader

const std::vector<Field> kReaderFields = {{"is", 'N', 4}, {"kf", 'N', 8},    {"com", 'C', 40},
                                          {"d", 'D', 8},  {"wide", 'N', 21}, {"kz", 'N', 2}};

TEST_F(DbaseTest, RecordReaderServesEveryEntryOfAFieldsName) {
    Table t{kReaderFields,
            {record(kReaderFields, {"7", "1.5E3", std::string(36, 'c') + "tail", "20240131", "", "**"}),
             record(kReaderFields, {"", "15", "", "", "", " 3"})}};
    const std::string file = writeTable("r.dbf", t);
    request(1, "is", 1, true);
    request(2, "kf", 2);
    request(3, "com", 3);
    request(4, "d", 4);
    request(5, "is", 1);  // a second entry of one name is served too
    request(6, "kz", 1);
    request(7, "IS", 1);  // stored names are lower case: never matches
    request(8, "absent", 2);
    request(9, "wide", 3);
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    TLV::REQUEST[7].intValue = 99;
    TLV::DBREADER(1, 9, status);
    ASSERT_EQ(status, 0);
    const auto& r = TLV::REQUEST;
    EXPECT_EQ(r[1].intValue, 7);
    EXPECT_DOUBLE_EQ(r[2].realValue, 1500.0);
    EXPECT_EQ(r[3].textValue, std::string(32, 'c'));  // cut to 32 characters
    EXPECT_EQ(r[4].textValue, FIXEDTEXT::fit("31.01.2024", 32));
    EXPECT_EQ(r[5].intValue, 7);
    EXPECT_EQ(r[6].intValue, 0);  // asterisks: 0 without an error
    EXPECT_EQ(r[7].intValue, 0);  // reset, not found
    EXPECT_EQ(r[8].realValue, 0.0);
    EXPECT_EQ(r[9].textValue, std::string(32, ' '));
    EXPECT_EQ(TLV::BAD_RECORD, 0);
    EXPECT_EQ(TLV::CURRENT_RECORD.substr(0, 13), "   7   1.5E3c");
    TLV::DBREADER(2, 9, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(r[1].intValue, 0);  // blank: 0
    EXPECT_DOUBLE_EQ(r[2].realValue, 15.0);
    EXPECT_EQ(r[4].textValue, std::string(32, ' '));
    EXPECT_EQ(r[6].intValue, 3);
    // Without entries the reader only looks at the deletion flag.
    TLV::DBREADER(2, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(screen().boxes.empty());
    TLV::DBCLOS(status);
}

TEST_F(DbaseTest, AFieldListFillsTheEntriesAndReadsEachFieldByName) {
    Table t{kReaderFields,
            {record(kReaderFields, {"7", "1.5E3", "west", "20240131", "", " 3"}),
             record(kReaderFields, {"", "15", "east", "", "", "12"})}};
    const std::string file = writeTable("r.dbf", t);
    // An entry left from an earlier table after the list's entries.
    request(4, "absent", 2, true);
    TLV::REQUEST[2].intValue = 99;
    // Built while running: the list's order is not the table's.
    TABLEFIELDS::Fields fields("r.dbf");
    fields.add("kz", TABLEFIELDS::kInteger, true);
    fields.add("com", TABLEFIELDS::kText, false);
    fields.add("kf", TABLEFIELDS::kReal, true);
    int32_t status = 0;
    const int32_t kz = fields.slot("kz", status), com = fields.slot("com", status), kf = fields.slot("kf", status);
    ASSERT_EQ(status, 0);
    const int32_t n = TLV::requestFields(fields);
    EXPECT_EQ(n, 3);
    // Each entry anew, its name as long as the entry's.
    EXPECT_EQ(TLV::REQUEST[static_cast<size_t>(com)].name, FIXEDTEXT::fit("com", 32));
    EXPECT_EQ(TLV::REQUEST[static_cast<size_t>(kz)].intValue, 0);
    TLV::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    // (record, kz, com, kf)
    const std::vector<std::tuple<int32_t, int32_t, std::string, double>> cases = {{1, 3, "west", 1500.0},
                                                                                 {2, 12, "east", 15.0}};
    for (const auto& [record, kzValue, comValue, kfValue] : cases) {
        SCOPED_TRACE(record);
        TLV::DBREADER(record, n, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(TLV::field(kz).intValue, kzValue);
        EXPECT_EQ(FIXEDTEXT::trimRight(TLV::field(com).textValue), comValue);
        EXPECT_DOUBLE_EQ(TLV::field(kf).realValue, kfValue);
    }
    // The entry after the list's is not read: its required field, which the
    // table lacks, is no failure.
    EXPECT_TRUE(screen().boxes.empty());
    TLV::DBCLOS(status);
}

TEST_F(DbaseTest, RecordReaderFailures) {
    Table t{kReaderFields,
            {record(kReaderFields, {"1", "2x", "c", "", "", " 5"}),
             record(kReaderFields, {"2", "2", "c", "", "", " 6"}, '*'),
             record(kReaderFields, {"3", "3", "c", "", "1", " 7"}),
             std::string(1 + 4 + 8 + 40 + 8 + 21 + 2, ' ')}};
    const std::string file = writeTable("f.dbf", t);
    struct Case {
        const char* what;
        int record;
        std::vector<std::tuple<std::string, int, bool>> entries;  // name, type, required
        int message;
        std::vector<std::string> box;  // lines expected after the first
        int badRecord;
        int32_t isValue, kzValue;  // entries 1 and the last after the call
    };
    const std::vector<Case> cases = {
        // A number field that does not read ends the call at once: kz, a
        // later field, keeps its reset value.
        {"badly coded",
         1,
         {{"is", 1, false}, {"kf", 2, false}, {"kz", 1, false}},
         15,
         {"  " + file, "          is incorrectly coded."},
         1,
         1,
         0},
        // A missing required entry is reported after all fields were read.
        {"missing",
         3,
         {{"is", 1, false}, {"nothere", 1, true}, {"kz", 1, false}},
         60,
         {"  " + file},
         0,
         3,
         7},
        {"capitals", 3, {{"is", 1, false}, {"KZ", 1, true}}, 60, {"  " + file}, 0, 3, 0},
        {"deleted",
         2,
         {{"is", 1, false}},
         70,
         {"  " + file, "        Use the Option Pack in dBASE."},
         0,
         0,
         0},
        {"blank last record", 4, {}, 70, {"  " + file}, 0, 0, 0},
    };
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.entries.size());
        for (int k = 1; k <= n; ++k) {
            request(k, std::get<0>(c.entries[k - 1]), std::get<1>(c.entries[k - 1]),
                    std::get<2>(c.entries[k - 1]));
            TLV::REQUEST[k].intValue = 99;
        }
        clearMessages();
        TLV::DBREADER(c.record, n, status);
        EXPECT_EQ(status, 1);
        const std::string message = messageLine("DBOPEN", c.message);
        const size_t field = std::min(message.find('['), message.size());
        EXPECT_EQ(boxLine(0).substr(0, field), message.substr(0, field));
        for (size_t k = 0; k < c.box.size(); ++k) EXPECT_EQ(boxLine(k + 1), c.box[k]);
        EXPECT_EQ(traceback(), std::vector<std::string>{"dbreader"});
        EXPECT_EQ(TLV::BAD_RECORD, c.badRecord);
        if (n > 0) {
            EXPECT_EQ(TLV::REQUEST[1].intValue, c.isValue);
            EXPECT_EQ(TLV::REQUEST[n].intValue, c.kzValue);
        }
        // The record goes to the console for the number and missing-field
        // messages.
        const bool recordLine = c.message == 15 || c.message == 60;
        EXPECT_EQ(console_.output().find("Record: ") != std::string::npos, recordLine) << console_.output();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    }
    // A number field of any width a GIS writes holds its number (record 3's
    // field of 21 places holds a right-aligned 1).
    request(1, "is", 1);
    request(2, "wide", 1);
    clearMessages();
    TLV::DBREADER(3, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TLV::REQUEST[1].intValue, 3);
    EXPECT_EQ(TLV::REQUEST[2].intValue, 1);
    EXPECT_TRUE(screen().boxes.empty());
    // The badly coded field is named as the table holds it.
    request(1, "kf", 2);
    clearMessages();
    TLV::DBREADER(1, 1, status);
    EXPECT_EQ(boxLine(0), " Warning: Record 1, field kf of the file");

    // A record that cannot be read closes the table.
    clearMessages();
    TLV::DBREADER(9, 1, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxLine(0), messageLine("DBOPEN", 10));
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    clearMessages();
    TLV::DBREADER(1, 1, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxLine(0), messageLine("DBOPEN", 50));
}

// ---------------------------------------------------------------------------
// Field routines

TEST_F(DbaseTest, FieldRoutinesAsATableOfCases) {
    const std::vector<Field> fields = {
        {"N", 'N', 4}, {"W", 'N', 21}, {"R", 'N', 8}, {"T", 'C', 40}, {"S", 'C', 5}};
    const std::string file = writeTable("v.dbf", Table{fields, {record(fields, {"1"})}});
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    TLV::DBCLOS(status);  // the field table stays after closing
    auto text = [&](const std::string& n, const std::string& r = "") {
        return FIXEDTEXT::fit(n, 4) + std::string(21, ' ') + FIXEDTEXT::fit(r, 8) + std::string(40, 'x') +
               "abc  ";
    };
    struct IntCase {
        std::string field;
        const char* name;
        int32_t value;
        bool error;
    };
    const IntCase ints[] = {{"  42", "n", 42, false},  {" 4 2", "N", 42, false}, {"    ", "n", 0, false},
                            {"****", "n", 0, false},   {"  4a", "n", 0, true},   {"  42", "w", 0, false},
                            {"  42", "none", 0, true}, {"-7  ", "n", -7, false}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.field + "/" + c.name);
        int32_t value = 99;
        bool error = !c.error;
        TLV::DBINT(text(c.field), c.name, value, error);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
    }
    struct RealCase {
        const char* field;
        double value;
        bool error;
    };
    const RealCase reals[] = {{"1.5E3", 1500.0, false}, {"15", 15.0, false}, {"2D-1", 0.2, false},
                              {"1.5-3", 0.0015, false}, {"***", 0.0, false}, {"1.2.3", 0.0, true}};
    for (const auto& c : reals) {
        SCOPED_TRACE(c.field);
        double value = 99;
        float single = 99;
        bool error = !c.error;
        TLV::DBREA8(text("", c.field), "r", value, error);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
        TLV::DBREA(text("", c.field), "r", single, error);
        EXPECT_FLOAT_EQ(single, static_cast<float>(c.value));
        EXPECT_EQ(error, c.error);
    }
    int16_t small = 9;
    bool error = true;
    TLV::DBINT2(text("-123"), "n", small, error);
    EXPECT_EQ(small, -123);
    EXPECT_FALSE(error);
    TLV::DBINT2(FIXEDTEXT::fit("", 4) + FIXEDTEXT::fit("40000", 21), "w", small, error);
    EXPECT_TRUE(error);  // the field is too wide
    const std::vector<Field> big = {{"N", 'N', 6}};
    writeTable("b.dbf", Table{big, {record(big, {"40000"})}});
    TLV::DBOPEN(path("b.dbf"), status);
    TLV::DBCLOS(status);
    TLV::DBINT2(" 40000", "n", small, error);
    EXPECT_EQ(small, 0);
    EXPECT_TRUE(error);  // beyond 16 bits

    TLV::DBOPEN(file, status);
    TLV::DBCLOS(status);
    std::string value(3, '#');
    TLV::DBASCI(text(""), "s", value, error);
    EXPECT_EQ(value, "abc");
    EXPECT_FALSE(error);
    value.clear();
    TLV::DBASCI(text(""), "s", value, error);
    EXPECT_EQ(value, "abc  ");
    TLV::DBASCI(text(""), "t", value, error);  // wider than 32
    EXPECT_EQ(value, "     ");
    EXPECT_TRUE(error);
    EXPECT_EQ(TLV::DBCHAR("\xE4x"), 228);
}

// ---------------------------------------------------------------------------
// Writing a tool's table

// Every finite number reaches the table: one too wide for its field at
// its decimals with fewer, one that fits in no decimals in a field
// widened when the table is finished, without a message; shapelib, GDAL
// and the record reader read them back. A value that is no number fails
// the table with TALVERON 3350 naming record, field and table, and the
// table of that name stays as it was.
TEST_F(DbaseTest, AToolsTableTakesEveryFiniteNumberAndRefusesNoNumber) {
    const std::vector<DBASE::ImageField> fields = {{"X", 'N', 11, 3}, {"Q", 'N', 8, 3}, {"MG", 'N', 2, 0}};
    const auto image = DBASE::tableImage(fields);
    struct Row {
        double x, q;
        int32_t mg;
    };
    const Row rows[] = {{4591050.0, -2.5, 1}, {32500000.125, -50000.0, 2}, {-123456789012.0, 2400.0, 100}};
    std::vector<TLV::RecordValues> records;
    for (const Row& r : rows) records.push_back(TLV::RecordValues{}.set("x", r.x).set("q", r.q).set("mg", r.mg));
    const std::string table = path("wells.dbf");
    int32_t status = -1;
    ASSERT_TRUE(TLV::writeNewTable(image, table, records, status)) << boxLine();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(screen().boxes.empty()) << boxLine();
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, 0, name, &width, &decimals);
    EXPECT_EQ(width, 13);  // "-123456789012"
    DBFGetFieldInfo(dbf, 1, name, &width, &decimals);
    EXPECT_EQ(width, 8);  // "-50000.0": one decimal fits
    DBFGetFieldInfo(dbf, 2, name, &width, &decimals);
    EXPECT_EQ(width, 3);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 0), "32500000.12");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 1), "-50000.0");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 2, 0), -123456789012.0);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 2), 100);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, 0), 4591050.0);
    DBFClose(dbf);
    const std::string info = OGRINFO::read(table, path("ogrinfo.txt"));
    EXPECT_NE(info.find("X (Real) = -123456789012"), std::string::npos) << info;
    EXPECT_NE(info.find("MG (Integer) = 100"), std::string::npos) << info;
    // The tool box's own record reader by the header.
    TLV::DBOPEN(table, status);
    ASSERT_EQ(status, 0);
    request(1, "x", 2);
    request(2, "mg", 1);
    TLV::DBREADER(3, 2, status);
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(TLV::REQUEST[1].realValue, -123456789012.0);
    EXPECT_EQ(TLV::REQUEST[2].intValue, 100);
    TLV::DBCLOS(status);

    const std::string before = FILEBYTES::read(table);
    clearMessages();
    records[1] = TLV::RecordValues{}.set("x", 1.0).set("q", std::nan("")).set("mg", 2);
    EXPECT_FALSE(TLV::writeNewTable(image, table, records, status));
    EXPECT_GT(status, 0);
    EXPECT_NE(boxLine().find("Record 2: the value of field Q"), std::string::npos) << boxLine();
    EXPECT_NE(boxLine().find("is no number"), std::string::npos) << boxLine();
    EXPECT_EQ(FILEBYTES::read(table), before);
}

}  // namespace
