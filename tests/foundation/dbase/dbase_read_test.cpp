// Opening dBase tables, typed reads through the request table, raw records
// and the field routines.
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "tests/support/one_cpu.h"

namespace {

using dbtest::Field;
using dbtest::record;
using dbtest::Table;

const std::vector<Field> kGrid = {{"IS", 'N', 4},     {"JZ", 'N', 4},  {"MG", 'N', 3},
                                  {"KF", 'N', 10, 3}, {"COM", 'C', 8}, {"DATUM", 'D', 8}};

Table gridTable(int records) {
    Table t{kGrid, {}};
    for (int i = 1; i <= records; ++i) {
        t.records.push_back(record(kGrid, {std::to_string(i), std::to_string(10 + i), "1",
                                           std::to_string(i) + ".5", "c" + std::to_string(i), "20240131"}));
    }
    return t;
}

class DbaseRead : public dbtest::DbaseTest {
  protected:
    std::string writeTable(const std::string& name, const Table& t) {
        writeBytes(path(name), dbtest::tableBytes(t));
        return path(name);
    }
    // Opens the table again with the opener when a failed read closed it.
    void reopenIfClosed(const std::string& file, void (*opener)(std::string_view, int32_t&)) {
        if (DBASE::TABLE.state == DBASE::kStateOpen) return;
        int32_t status = -1;
        opener(file, status);
        ASSERT_EQ(status, 0);
    }

  public:
    // (Also for the long table below.)
    static void request(int k, const std::string& name, int type, bool required = false) {
        DBASE::REQUEST[k].name = name;
        DBASE::REQUEST[k].type = type;
        DBASE::REQUEST[k].required = required;
    }
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(DbaseRead, OpenReadsHeaderFieldTableAndCachesLastRecord) {
    const std::vector<Field> fields = {{"LUPE", 'C', 1}, {"ABCDEFGHIJ", 'N', 5}, {"XY", 'c', 3}};
    Table t{fields, {record(fields, {"a", "1", "x"}), record(fields, {"b", "22", "yz"})}};
    auto bytes = dbtest::tableBytes(t);
    // Bytes after the zero that ends a name do not belong to it.
    bytes[32 * 3 + 3] = 'Q';
    const std::string file = path("t.dbf");
    writeBytes(file, bytes);

    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    const auto& tb = DBASE::TABLE;
    EXPECT_EQ(tb.state, DBASE::kStateOpen);
    EXPECT_EQ(tb.recordCount, 2);
    EXPECT_EQ(tb.recordLength, 10);
    EXPECT_EQ(tb.headerLength, 32 * 3 + 33);
    EXPECT_EQ(tb.fieldCount, 3);
    EXPECT_EQ(tb.fieldName[1], "lupe      ");
    EXPECT_EQ(tb.fieldName[2], "abcdefghij");
    EXPECT_EQ(tb.fieldName[3], "xy        ");
    EXPECT_EQ(tb.fieldType[2], 'n');
    EXPECT_EQ(tb.fieldWidth[2], 5);
    // q = 129 div 10 = 12, m = 9.
    EXPECT_EQ(tb.blockPosition, 13);
    EXPECT_EQ(tb.lastBlock, 14);
    EXPECT_EQ(tb.recordStart, 11);
    EXPECT_EQ(tb.recordEnd, 20);
    EXPECT_EQ(tb.recordBuffer.substr(0, 10), "b   22yz  ");
    EXPECT_EQ(tb.recordBuffer.find_first_not_of(' ', 10), std::string::npos);
    EXPECT_EQ(DBASE::DBFIELDL("LUPE"), 1);
    EXPECT_EQ(DBASE::DBPOSITION("Lupe"), 1);
    EXPECT_EQ(DBASE::DBPOSITION("xy"), 7);
    EXPECT_EQ(DBASE::DBPOSITION("absent"), 0);
    EXPECT_EQ(DBASE::DBFIELDL("absent"), 0);
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tb.state, DBASE::kStateClosed);
    // The field routines keep the field table of the table opened last.
    EXPECT_EQ(DBASE::DBFIELDL("abcdefghij"), 5);
}

TEST_F(DbaseRead, LongPathsOpenTheTableTheyName) {
    // A path of more than 256 characters names its own table: cutting it
    // would open another file (here a table "t" in the folder above).
    std::string folder = path("");
    while (folder.size() < 300) folder += "a_long_folder_name_/";
    std::filesystem::create_directories(folder);
    Table near = gridTable(1);
    Table far = gridTable(3);
    writeBytes(folder + "t.dbf", dbtest::tableBytes(far));
    const std::string cut = (folder + "t.dbf").substr(0, 256);
    std::filesystem::create_directories(std::filesystem::path(cut).parent_path());
    writeBytes(cut, dbtest::tableBytes(near));
    int32_t status = -1;
    DBASE::DBOPEN(folder + "t.dbf", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::TABLE.recordCount, 3);
    DBASE::DBCLOS(status);
}

TEST_F(DbaseRead, DeletedLastRecordIsCachedBlankExceptByDbopenr) {
    const std::vector<Field> fields = {{"A", 'N', 3}};
    Table t{fields, {record(fields, {"1"}), record(fields, {"2"}, '*')}};
    const std::string file = writeTable("t.dbf", t);
    struct Case {
        void (*open)(std::string_view, int32_t&);
        const char* cached;
    };
    const Case cases[] = {{DBASE::DBOPEN, "   "}, {DBASE::DBOPENR, "  2"}, {DBASE::DBOPENR_STREAM, "   "}};
    for (const auto& c : cases) {
        int32_t status = -1;
        c.open(file, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::TABLE.recordBuffer.substr(0, 4), std::string(c.cached) + " ");
        DBASE::DBCLOS(status);
    }
}

TEST_F(DbaseRead, HeaderLongerThanItsDescriptorsStillReads) {
    // Two spare bytes after the terminator: the records start at H.
    const std::vector<Field> fields = {{"IS", 'N', 4}, {"NAME", 'C', 6}};
    Table t{fields,
            {record(fields, {"7", "seven"}), record(fields, {"8", "eight"}), record(fields, {"9", "nine"})}};
    auto bytes = dbtest::tableBytes(t);
    const int h = 32 * 2 + 33;
    bytes.insert(bytes.begin() + h, {0, 0});
    bytes[8] = static_cast<unsigned char>(h + 2);
    const std::string file = path("t.dbf");
    writeBytes(file, bytes);
    request(1, "is", 1);
    request(2, "name", 3);
    for (auto open : {DBASE::DBOPEN, DBASE::DBOPENR_STREAM}) {
        int32_t status = -1;
        open(file, status);
        ASSERT_EQ(status, 0);
        for (int i = 1; i <= 3; ++i) {
            if (open == DBASE::DBOPEN) {
                DBASE::DBREADER(i, 2, status);
            } else {
                DBASE::DBREADER_STREAM(i, 2, status);
            }
            ASSERT_EQ(status, 0);
            EXPECT_EQ(DBASE::REQUEST[1].intValue, 6 + i);
        }
        EXPECT_EQ(DBASE::REQUEST[2].textValue.substr(0, 6), "nine  ");
        DBASE::DBCLOS(status);
    }
}

TEST_F(DbaseRead, RecordLengthLimitAcceptsTheLongestRecord) {
    const std::vector<Field> fields = {{"A", 'C', 255}, {"B", 'C', 255}, {"C", 'C', 255},
                                       {"D", 'C', 255}, {"E", 'C', 255}, {"F", 'C', 255},
                                       {"G", 'C', 255}, {"H", 'C', 255}, {"I", 'C', 7}};
    ASSERT_EQ(dbtest::recordLength(fields), 2048);
    Table t{fields, {record(fields, {"x"}), record(fields, {"y", "", "", "", "", "", "", "", "last"})}};
    const std::string file = writeTable("t.dbf", t);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    std::string text;
    bool end = false;
    DBASE::DBREADL(text, end, status);
    EXPECT_EQ(text.size(), 2048u);
    EXPECT_EQ(text[0], 'x');
    DBASE::DBREADL(text, end, status);
    EXPECT_TRUE(end);
    EXPECT_EQ(text.substr(2040, 4), "last");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

// Damaged and unsupported tables: each is refused with its message and a
// positive status, leaves no table open and no unit connected.
TEST_F(DbaseRead, DamagedTablesAreRefused) {
    REQUIRE_SECTION("DBOPEN");
    const std::vector<dbtest::DamagedTable> cases = dbtest::damagedTables();
    const std::string file = path("damaged.dbf");
    for (const auto& c : cases) {
        for (auto open : {DBASE::DBOPEN, DBASE::DBOPENR, DBASE::DBOPENR_STREAM}) {
            SCOPED_TRACE(c.what);
            writeBytes(file, c.bytes);
            ERRORLOGMOD::reset();
            console_.clear();
            int32_t status = 0;
            open(file, status);
            EXPECT_EQ(status, 4);
            EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
            char header[32];
            std::snprintf(header, sizeof header, "Message %4d in DBOPEN", c.message);
            EXPECT_NE(console().find(header), std::string::npos) << console();
            for (const std::string& text : c.names) EXPECT_NE(console().find(text), std::string::npos) << text;
            if (!c.names.empty()) {
                EXPECT_NE(console().find(file.substr(file.size() > 64 ? file.size() - 64 : 0)), std::string::npos)
                    << console();
            }
            EXPECT_EQ(traceback().front(), open == DBASE::DBOPENR ? "DBOPENR" : "DBOPEN");
            for (int32_t u = 1; u <= 50; ++u) EXPECT_FALSE(UNITS::connected(u)) << u;
        }
    }
    // The damaged file is left as it was and a sound table opens afterwards.
    EXPECT_EQ(fileBytes(file), cases.back().bytes);
    writeBytes(file, dbtest::soundTable());
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    EXPECT_EQ(status, 0);
}

// Field names with letters of a code page (a GIS program's "H\xD6HE" in
// Windows-1252, "GR\x99SSE" in DOS's) are names: such a table opens and its
// fields are read by those names.
TEST_F(DbaseRead, NamesWithLettersOfACodePageOpen) {
    for (const char* name : {"H\xD6HE", "GR\x99SSE", "\xC4\xDF_1"}) {
        SCOPED_TRACE(name);
        const std::vector<Field> fields = {{"IS", 'N', 4}, {name, 'N', 6}};
        const std::string file = writeTable("t.dbf", Table{fields, {record(fields, {"3", "12"})}});
        int32_t status = -1;
        DBASE::DBOPEN(file, status);
        ASSERT_EQ(status, 0) << console();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(DBASE::DBFIELDL(lower), 6);
        request(1, lower, 1);
        DBASE::DBREADER(1, 1, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[1].intValue, 12);
        DBASE::DBCLOS(status);
    }
}

TEST_F(DbaseRead, MisuseOfTheOneOpenTable) {
    REQUIRE_SECTION("DBOPEN");
    const std::string first = writeTable("first.dbf", gridTable(2));
    const std::string second = writeTable("second.dbf", gridTable(3));
    int32_t status = -1;
    DBASE::DBOPEN(first, status);
    ASSERT_EQ(status, 0);
    DBASE::DBOPEN(second, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(DBASE::TABLE.fileName, first);
    EXPECT_EQ(DBASE::TABLE.recordCount, 2);
    EXPECT_NE(console().find("Incorrect use of dbopen"), std::string::npos);
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"DBOPEN", "DBCLOS"}));

    // A missing file, its long name shown with its last 64 characters,
    // which hold the table's own name.
    const std::string longName = path(std::string(90, 'n') + ".dbf");
    console_.clear();
    DBASE::DBOPEN(longName, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("not found"), std::string::npos);
    EXPECT_NE(console().find(longName.substr(longName.size() - 64)), std::string::npos);
    EXPECT_EQ(console().find(longName.substr(longName.size() - 65)), std::string::npos);
}

// ---------------------------------------------------------------------------
// Typed reads

TEST_F(DbaseRead, TypedReadsInAnyOrderGiveTheSameValues) {
    const std::string file = writeTable("grid.dbf", gridTable(10));
    request(1, "is", 1, true);
    request(2, "kf", 2);
    request(3, "com", 3);
    request(4, "datum", 4);
    request(5, "absent", 2);
    request(6, "is", 1);  // a second entry of one name finds nothing
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    auto readAll = [&](std::initializer_list<int> order) {
        std::vector<std::string> seen;
        for (int i : order) {
            DBASE::DBREADER(i, 6, status);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(DBASE::BAD_RECORD, 0);
            const auto& r = DBASE::REQUEST;
            seen.push_back(std::to_string(r[1].intValue) + "|" + std::to_string(r[2].realValue) + "|" +
                           r[3].textValue + "|" + r[4].textValue.substr(0, 10));
            EXPECT_EQ(r[3].textValue.size(), 100u);
            EXPECT_FALSE(r[5].missing);
            EXPECT_EQ(r[5].realValue, 0.0);
            EXPECT_EQ(r[6].intValue, 0);
        }
        return seen;
    };
    const auto shuffled = readAll({5, 2, 9, 10});
    const auto ordered = readAll({2, 5, 9, 10});
    EXPECT_EQ(shuffled[0], ordered[1]);
    EXPECT_EQ(shuffled[1], ordered[0]);
    EXPECT_EQ(shuffled[2], ordered[2]);
    EXPECT_EQ(shuffled[3], ordered[3]);
    DBASE::DBREADER(9, 6, status);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, 9);
    EXPECT_DOUBLE_EQ(DBASE::REQUEST[2].realValue, 9.5);
    EXPECT_EQ(DBASE::REQUEST[3].textValue.substr(0, 8), "c9      ");
    EXPECT_EQ(DBASE::REQUEST[4].textValue.substr(0, 10), "31.01.2024");
    // The current record text: the field bytes, then the next record's flag.
    EXPECT_EQ(DBASE::CURRENT_RECORD.substr(0, 11), "   9  19  1");
    EXPECT_EQ(DBASE::CURRENT_RECORD[DBASE::TABLE.recordLength - 1], ' ');
    DBASE::DBCLOS(status);
}

// The requests of a table read record by record may change between two
// records: fewer or more of them, or another type of one; each record reads
// as the requests stand at its read, and values that a caller left in the
// requests never stay.
TEST_F(DbaseRead, RequestsChangedBetweenRecordsReadAsTheyStand) {
    const std::string file = writeTable("grid.dbf", gridTable(6));
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "DBREADER_STREAM" : "DBREADER");
        request(1, "is", 1);
        request(2, "kf", 2);
        request(3, "com", 3);
        request(4, "absent", 3);
        int32_t status = -1;
        if (stream) {
            DBASE::DBOPENR_STREAM(file, status);
        } else {
            DBASE::DBOPEN(file, status);
        }
        ASSERT_EQ(status, 0);
        const auto read = [&](int32_t i, int32_t n) {
            if (stream) {
                DBASE::DBREADER_STREAM(i, n, status);
            } else {
                DBASE::DBREADER(i, n, status);
            }
            EXPECT_EQ(status, 0);
            EXPECT_EQ(DBASE::BAD_RECORD, 0);
        };
        const std::string blanks(100, ' ');
        auto& r = DBASE::REQUEST;
        read(1, 4);
        EXPECT_EQ(r[1].intValue, 1);
        EXPECT_DOUBLE_EQ(r[2].realValue, 1.5);
        EXPECT_EQ(r[3].textValue.substr(0, 3), "c1 ");
        // Values a caller wrote into the requests, the absent text among them.
        r[1].intValue = 77;
        r[2].missing = true;
        r[4].textValue = "left over";
        read(2, 4);
        EXPECT_EQ(r[1].intValue, 2);
        EXPECT_DOUBLE_EQ(r[2].realValue, 2.5);
        EXPECT_FALSE(r[2].missing);
        EXPECT_EQ(r[3].textValue.substr(0, 3), "c2 ");
        EXPECT_EQ(r[4].textValue, blanks);
        // Fewer requests: those beyond keep what the caller holds.
        r[3].textValue = "kept";
        read(3, 2);
        EXPECT_EQ(r[1].intValue, 3);
        EXPECT_DOUBLE_EQ(r[2].realValue, 3.5);
        EXPECT_EQ(r[3].textValue, "kept");
        // The real field asked for as a text, then as a real again.
        r[2].type = 3;
        read(4, 4);
        EXPECT_EQ(r[1].intValue, 4);
        EXPECT_EQ(r[2].realValue, 0.0);
        EXPECT_EQ(r[2].textValue.size(), 100u);
        EXPECT_EQ(r[2].textValue.substr(0, 11), "       4.5 ");
        EXPECT_EQ(r[3].textValue.substr(0, 3), "c4 ");
        r[2].type = 2;
        read(5, 4);
        EXPECT_DOUBLE_EQ(r[2].realValue, 5.5);
        EXPECT_EQ(r[3].textValue.substr(0, 3), "c5 ");
        // An absent request turned into a number is cleared as a number.
        r[4].type = 1;
        r[4].intValue = 9;
        read(6, 4);
        EXPECT_EQ(r[4].intValue, 0);
        EXPECT_EQ(r[1].intValue, 6);
        DBASE::DBCLOS(status);
    }
}

// An integer field reads as the integer format of its width: blanks
// anywhere, one sign before the digits, the 32-bit range.
TEST_F(DbaseRead, IntegerFieldsReadAsTheIntegerFormat) {
    REQUIRE_SECTION("DBOPEN");
    struct Case {
        const char* text;
        bool readable;
        int32_t value;
    };
    const Case cases[] = {
        {"12", true, 12},
        {"+7", true, 7},
        {"-0", true, 0},
        {"-123456789", true, -123456789},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"0000000042", true, 42},
        {"1 2", true, 12},
        {"- 5", true, -5},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"1-", false, 0},
        {"1.0", false, 0},
        {"12a", false, 0},
    };
    const std::vector<Field> fields = {{"N", 'N', 11, 0}};
    Table t{fields, {}};
    for (const Case& c : cases) {
        // Right-aligned as a writer puts them, and once left-aligned.
        const std::string text = c.text;
        t.records.push_back(" " + std::string(11 - text.size(), ' ') + text);
        t.records.push_back(" " + text + std::string(11 - text.size(), ' '));
    }
    t.records.push_back(record(fields, {"0"}));  // the cached last record
    const std::string file = writeTable("i.dbf", t);
    request(1, "n", 1);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    for (size_t c = 0; c < std::size(cases); ++c) {
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t i = static_cast<int32_t>(2 * c) + side + 1;
            DBASE::DBREADER(i, 1, status);
            EXPECT_EQ(DBASE::BAD_RECORD == 0, cases[c].readable) << cases[c].text << " " << side;
            EXPECT_EQ(DBASE::REQUEST[1].intValue, cases[c].value) << cases[c].text << " " << side;
            reopenIfClosed(file, DBASE::DBOPEN);
        }
    }
    DBASE::DBCLOS(status);
}

// A text or date value holds its field of this record and blanks to its
// 100 characters, whatever the record before held there, whatever a caller
// did to the value, and a record that cannot be read leaves them blank.
TEST_F(DbaseRead, TextValuesHoldOnlyTheirRecord) {
    REQUIRE_SECTION("DBOPEN");
    const std::vector<Field> fields = {{"NAME", 'C', 8}, {"N", 'N', 4}, {"DATUM", 'D', 8}, {"COM", 'C', 6}};
    Table t{
        fields,
        {record(fields, {"longtext", "1", "20240131", "first"}), record(fields, {"ab", "2", "", "x"}),
         record(fields, {"cd", "3", "20230101", "second"}), record(fields, {"ef", "4", "20220202", "third"}),
         record(fields, {"gh", "5", "20210303", "fourth"}), record(fields, {"ij", "6", "00000000", "zeros"})}};
    t.records[3][0] = '*';                   // deleted in the middle
    t.records[4].replace(1 + 8, 4, "  x1");  // N does not read as a number
    const std::string file = writeTable("t.dbf", t);
    request(1, "name", 3);
    request(2, "n", 1);
    request(3, "datum", 4);
    request(4, "com", 3);
    request(5, "absent", 3);
    const std::string blanks(100, ' ');
    const auto padded = [](const std::string& text) { return text + std::string(100 - text.size(), ' '); };
    int32_t status = -1;
    DBASE::DBOPENR_STREAM(file, status);
    ASSERT_EQ(status, 0);
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "DBREADER_STREAM" : "DBREADER");
        const auto read = [&](int32_t i) {
            if (stream) {
                DBASE::DBREADER_STREAM(i, 5, status);
            } else {
                DBASE::DBREADER(i, 5, status);
            }
        };
        read(1);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[1].textValue, padded("longtext"));
        EXPECT_EQ(DBASE::REQUEST[3].textValue, padded("31.01.2024"));
        EXPECT_EQ(DBASE::REQUEST[4].textValue, padded("first"));
        // A caller that shortened or overwrote a value gets it whole again.
        DBASE::REQUEST[1].textValue.resize(3);
        DBASE::REQUEST[4].textValue[50] = 'z';
        DBASE::REQUEST[5].textValue = "left";
        read(2);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[1].textValue, padded("ab"));
        EXPECT_TRUE(DBASE::REQUEST[3].missing);
        EXPECT_EQ(DBASE::REQUEST[3].textValue, blanks);
        EXPECT_EQ(DBASE::REQUEST[4].textValue, padded("x"));
        EXPECT_EQ(DBASE::REQUEST[5].textValue, blanks);
        // The deleted record and the record whose number does not read: the
        // texts are blank, also those after the field that failed.
        read(3);
        ASSERT_EQ(status, 0);
        read(4);
        EXPECT_EQ(status, 4);
        for (int k : {1, 3, 4, 5}) EXPECT_EQ(DBASE::REQUEST[k].textValue, blanks) << k;
        read(3);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[4].textValue, padded("second"));
        read(5);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(DBASE::BAD_RECORD, 5);
        EXPECT_EQ(DBASE::REQUEST[1].textValue, padded("gh"));
        for (int k : {3, 4, 5}) EXPECT_EQ(DBASE::REQUEST[k].textValue, blanks) << k;
        // A date of zeros, as GDAL writes an empty date, is empty as a blank one is.
        read(6);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(DBASE::REQUEST[3].missing);
        EXPECT_EQ(DBASE::REQUEST[3].textValue, blanks);
        EXPECT_EQ(DBASE::REQUEST[4].textValue, padded("zeros"));
        reopenIfClosed(file, DBASE::DBOPENR_STREAM);
    }
    DBASE::DBCLOS(status);
}

TEST_F(DbaseRead, EmptyAndUnreadableFields) {
    REQUIRE_SECTION("DBOPEN");
    const std::vector<Field> fields = {{"N", 'N', 4}, {"R", 'N', 6}, {"D", 'D', 8}, {"WIDE", 'N', 25}};
    const std::string blanks25(25, ' ');
    Table t{fields,
            {" " + std::string("    ") + "      " + "        " + blanks25,  // blanks: missing, no message
             " " + std::string("*   ") + "**    " + "2024    " + blanks25,  // asterisks: missing; year only
             " " + std::string(" 1 2") + " 1.5D3" + "        " + blanks25,  // blanks inside, exponent with D
             " " + std::string("  +7") + "-2.5+1" + "        " + blanks25,  // exponent with a sign alone
             " " + std::string("    ") + "      " + "        " + std::string(23, ' ') + "12"}};
    const std::string file = writeTable("t.dbf", t);
    request(1, "n", 1);
    request(2, "r", 2);
    request(3, "d", 4);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);

    DBASE::DBREADER(1, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(DBASE::REQUEST[1].missing && DBASE::REQUEST[2].missing && DBASE::REQUEST[3].missing);
    DBASE::DBREADER(2, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(DBASE::REQUEST[1].missing && DBASE::REQUEST[2].missing);
    EXPECT_FALSE(DBASE::REQUEST[3].missing);
    EXPECT_EQ(DBASE::REQUEST[3].textValue.substr(0, 10), "  .  .2024");
    DBASE::DBREADER(3, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, 12);
    EXPECT_DOUBLE_EQ(DBASE::REQUEST[2].realValue, 1500.0);
    DBASE::DBREADER(4, 3, status);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, 7);
    EXPECT_DOUBLE_EQ(DBASE::REQUEST[2].realValue, -25.0);
    EXPECT_TRUE(console().empty()) << console();

    // A field " *" is not empty and fails; a number in a field wider than
    // 20 reads as the number it is (GDAL writes reals 24 wide).
    DBASE::DBCLOS(status);
    t.records[0].replace(1, 4, "  * ");
    writeBytes(file, dbtest::tableBytes(t));
    DBASE::DBOPEN(file, status);
    DBASE::DBREADER(1, 3, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(DBASE::BAD_RECORD, 1);
    EXPECT_NE(console().find("type of field"), std::string::npos);
    EXPECT_NE(console().find("Message   15 in DBOPEN"), std::string::npos);
    request(1, "wide", 1);
    DBASE::DBREADER(5, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::BAD_RECORD, 0);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, 12);
    EXPECT_EQ(console().find("WIDE"), std::string::npos);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
}

// A numeric field is read as the token parser GEOREA8 reads the same text:
// up to 20 digits without overflow, a number too small for a double as 0,
// one too large for it as unreadable.
TEST_F(DbaseRead, NumericFieldsReadAsTheTokenParserReadsThem) {
    struct Case {
        const char* text;
        bool readable;
        double value;
    };
    const Case cases[] = {
        {"99999999999999999999", true, 1e20},
        {"12345678901234567890", true, 12345678901234567890.0},
        {"-9223372036854775808", true, -9223372036854775808.0},
        {"1234567890123456", true, 1234567890123456.0},
        {"123456789012345.5", true, 123456789012345.5},
        {"0.000000000000000001", true, 1e-18},
        {"1.0E-400", true, 0.0},
        {"-1.0E-400", true, 0.0},
        {"1e-99999999999999999", true, 0.0},
        {"2.5e-310", true, 2.5e-310},
        {"1.5D3", true, 1500.0},
        {"1.0E+400", false, 0.0},
        {"1e99999999999999999", false, 0.0},
        {"1.0E", false, 0.0},
    };
    const std::vector<Field> fields = {{"V", 'N', 20, 4}};
    Table t{fields, {}};
    for (const Case& c : cases) t.records.push_back(record(fields, {c.text}));
    t.records.push_back(record(fields, {"0"}));  // the cached last record
    const std::string file = writeTable("n.dbf", t);
    request(1, "v", 2);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    for (int32_t i = 1; i <= static_cast<int32_t>(std::size(cases)); ++i) {
        const Case& c = cases[i - 1];
        DBASE::DBREADER(i, 1, status);
        EXPECT_EQ(DBASE::BAD_RECORD == 0, c.readable) << c.text;
        EXPECT_EQ(DBASE::REQUEST[1].realValue, c.value) << c.text;
        std::string token = c.text;
        double parsed = -1;
        int32_t flag = 9;
        GEOREA8(token, parsed, flag);
        EXPECT_EQ(flag == 0, c.readable) << c.text;
        EXPECT_EQ(parsed, c.value) << c.text;
        double field = -1;
        DBASE::DBREA82(c.text, 1, static_cast<int32_t>(std::strlen(c.text)), field, flag);
        EXPECT_EQ(flag == 0, c.readable) << c.text;
        EXPECT_EQ(field, c.value) << c.text;
    }
    DBASE::DBCLOS(status);
}

// Number fields at the widths other programs write them: GDAL's reals
// N 24.15 and integers N 9 (ogr2ogr from a text table), shapelib's N 19.11,
// a real of 40 places and the widest field, 255 places, each read through
// the request table and by the field routines as the narrow field of the
// same number is. A number field wider than a dBase field can be is none.
TEST_F(DbaseRead, NumberFieldsOfAnyWidthReadAsTheirNumber) {
    struct Case {
        int width, decimals;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {24, 15, "       0.000000000000000", 0.0},
        {24, 15, "    1000.000000000000000", 1000.0},
        {24, 15, "      -0.000012500000000", -1.25e-5},
        {19, 11, "   0.00100000000", 1e-3},
        {40, 20, "                -20000.00000000000000000", -20000.0},
        {255, 3, "12.500", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "." + std::to_string(c.decimals));
        const std::vector<Field> fields = {{"REAL", 'N', c.width, c.decimals}, {"NR", 'N', c.width}};
        std::string text(static_cast<size_t>(c.width) - std::strlen(c.text), ' ');
        text += c.text;
        std::string whole(static_cast<size_t>(c.width) - 2, ' ');
        whole += "42";
        Table t{fields, {record(fields, {text, whole}), record(fields, {"1", "1"})}};
        const std::string file = writeTable("w.dbf", t);
        request(1, "real", 2);
        request(2, "nr", 1);
        int32_t status = -1;
        DBASE::DBOPEN(file, status);
        ASSERT_EQ(status, 0);
        DBASE::DBREADER(1, 2, status);
        EXPECT_EQ(status, 0) << console();
        EXPECT_EQ(DBASE::BAD_RECORD, 0);
        EXPECT_DOUBLE_EQ(DBASE::REQUEST[1].realValue, c.value);
        EXPECT_EQ(DBASE::REQUEST[2].intValue, 42);
        std::string raw;
        DBASE::DBREAD(1, raw, status);
        DBASE::DBCLOS(status);
        double dv = -1;
        int32_t iv = -1, flag = 9;
        DBASE::DBREA8(raw, "REAL", dv, flag);
        EXPECT_EQ(flag, 0);
        EXPECT_DOUBLE_EQ(dv, c.value);
        DBASE::DBINT(raw, "NR", iv, flag);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(iv, 42);
    }
}

TEST_F(DbaseRead, RequiredFieldsDeletedRecordsAndReadFailures) {
    REQUIRE_SECTION("DBOPEN");
    Table t = gridTable(4);
    t.records[1][0] = '*';
    t.records[3][0] = '*';
    const std::string file = writeTable("t.dbf", t);
    request(1, "is", 1);
    request(2, "kz", 1, true);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    DBASE::DBREADER(1, 2, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("is missing"), std::string::npos);
    EXPECT_NE(console().find("kz"), std::string::npos);
    // The field positions stay those of the first read until the table is
    // opened again.
    DBASE::DBCLOS(status);
    request(2, "jz", 1, true);
    DBASE::DBOPEN(file, status);
    DBASE::DBREADER(2, 2, status);  // deleted in the middle
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("deleted records"), std::string::npos);
    DBASE::DBREADER(4, 2, status);  // deleted last record, cached blank
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("empty records"), std::string::npos);
    DBASE::DBREADER(3, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::REQUEST[2].intValue, 13);
    // A record number beyond the table cannot be read: the table is closed.
    DBASE::DBREADER(5, 2, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    // The same table opened with DBOPENR reads its deleted last record.
    DBASE::DBOPENR(file, status);
    DBASE::DBREADER(4, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::REQUEST[1].intValue, 4);
    // Closed: no reads.
    DBASE::DBCLOS(status);
    DBASE::DBREADER(1, 2, status);
    EXPECT_EQ(status, 4);
}

// A deletion flag other than a blank or "*" inside the table: every reader
// that meets the record refuses it, naming the record.
TEST_F(DbaseRead, RecordWithAForeignDeletionFlagIsRefused) {
    REQUIRE_SECTION("DBOPEN");
    Table t = gridTable(3);
    t.records[1][0] = '1';
    const std::string file = writeTable("t.dbf", t);
    request(1, "is", 1);
    struct Reader {
        const char* name;
        void (*read)(int32_t& status);
        bool stream;
    };
    const Reader readers[] = {
        {"DBREADER", [](int32_t& st) { DBASE::DBREADER(2, 1, st); }, false},
        {"DBREADER_STREAM", [](int32_t& st) { DBASE::DBREADER_STREAM(2, 1, st); }, true},
        {"DPARCHK", [](int32_t& st) { DBASE::DPARCHK(2, 2, 12, 1, st); }, true},
        {"DBREAD", [](int32_t& st) {
             std::string text;
             DBASE::DBREAD(2, text, st);
         }, false},
        {"DBREADL", [](int32_t& st) {
             std::string text;
             bool end = false;
             DBASE::DBREADL(text, end, st);
             DBASE::DBREADL(text, end, st);
         }, false},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = -1;
        if (r.stream) {
            DBASE::DBOPENR_STREAM(file, status);
        } else {
            DBASE::DBOPEN(file, status);
        }
        ASSERT_EQ(status, 0);
        r.read(status);
        EXPECT_EQ(status, 4);
        EXPECT_NE(console().find("Message   75 in DBOPEN"), std::string::npos) << console();
        EXPECT_NE(console().find("Deletion flag neither blank nor *"), std::string::npos) << console();
        EXPECT_NE(console().find("in record      2"), std::string::npos) << console();
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(status);
    }
}

// Tables from other programs: the header terminator followed by zero bytes
// (dBase III PLUS writes one) keeps the records where the header puts them.
TEST_F(DbaseRead, ZeroBytesAfterTheHeaderTerminatorAreAccepted) {
    std::vector<unsigned char> b = dbtest::soundTable();
    const int h = 32 * 3 + 1;
    b.insert(b.begin() + h, 2, 0);
    b[8] = static_cast<unsigned char>(h + 2);
    const std::string file = path("padded.dbf");
    writeBytes(file, b);
    request(1, "name", 3);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    ASSERT_EQ(status, 0) << console();
    DBASE::DBREADER(2, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DBASE::REQUEST[1].textValue.substr(0, 2), "b ");
    DBASE::DBCLOS(status);
}

// What follows the records: none, the end mark, several end marks or zeros
// (a block padded by a program) leave the table as its header gives it;
// a byte of anything else there (bytes inserted into a record, which move
// the records after it) refuses the table (DBOPEN 30, in the damaged
// tables).
TEST_F(DbaseRead, EndMarksAndZerosAfterTheRecordsAreAccepted) {
    const std::vector<unsigned char> sound = dbtest::soundTable();
    const std::vector<unsigned char> records(sound.begin(), sound.end() - 1);
    for (const std::vector<unsigned char>& tail : {std::vector<unsigned char>{}, std::vector<unsigned char>{26},
                                                   std::vector<unsigned char>(3, 26),
                                                   std::vector<unsigned char>(5000, 0)}) {
        SCOPED_TRACE(tail.size());
        std::vector<unsigned char> b = records;
        b.insert(b.end(), tail.begin(), tail.end());
        const std::string file = path("tail.dbf");
        writeBytes(file, b);
        request(1, "name", 3);
        int32_t status = -1;
        DBASE::DBOPEN(file, status);
        ASSERT_EQ(status, 0) << console();
        EXPECT_EQ(DBASE::TABLE.recordCount, 2);
        DBASE::DBREADER(2, 1, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[1].textValue.substr(0, 2), "b ");
        DBASE::DBCLOS(status);
    }
}

// A table written as EXAMPAR0.DBF is found for exampar0.dbf when no file of
// the exact name exists, told once a run; the exact name wins when both
// exist, and two names that differ only in case leave the name as it was
// given.
TEST_F(DbaseRead, TableNamesAreFoundWithoutRegardToCase) {
    REQUIRE_SECTION("DBOPEN");
    writeTable("GRID.DBF", gridTable(2));
    int32_t status = -1;
    for (int pass = 0; pass < 2; ++pass) {
        DBASE::DBOPENR_STREAM(path("grid.dbf"), status);
        ASSERT_EQ(status, 0) << console();
        EXPECT_EQ(DBASE::TABLE.fileName, path("GRID.DBF"));
        DBASE::DBCLOS(status);
    }
    size_t told = 0;
    for (size_t at = console().find("Message   95 in DBOPEN"); at != std::string::npos;
         at = console().find("Message   95 in DBOPEN", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << console();
    EXPECT_NE(console().find("GRID.DBF"), std::string::npos);
    writeTable("OTHER.DBF", gridTable(2));
    DBASE::DBOPEN(path("other.dbf"), status);
    ASSERT_EQ(status, 0);
    DBASE::DBCLOS(status);
    EXPECT_EQ(console().find("OTHER.DBF"), std::string::npos) << console();
    EXPECT_EQ(DBASE::TABLEPATH(path("grid.dbf"), false), path("GRID.DBF"));
    writeTable("Grid.dbf", gridTable(3));
    EXPECT_EQ(DBASE::TABLEPATH(path("grid.dbf"), false), path("grid.dbf"));
    writeTable("grid.dbf", gridTable(4));
    EXPECT_EQ(DBASE::TABLEPATH(path("grid.dbf"), false), path("grid.dbf"));
    EXPECT_EQ(DBASE::TABLEPATH(path("none.dbf"), false), path("none.dbf"));
}

TEST_F(DbaseRead, StreamReadsAndGridPositionCheck) {
    REQUIRE_SECTION("DBOPEN");
    const std::string file = writeTable("grid.dbf", gridTable(6));
    request(1, "jz", 1);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    DBASE::DBREADER_STREAM(2, 1, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("use dbopenr_stream"), std::string::npos);
    DBASE::DPARCHK(2, 2, 12, 1, status);
    EXPECT_EQ(status, 4);
    DBASE::DBCLOS(status);

    DBASE::DBOPENR_STREAM(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(DBASE::TABLE.stream);
    for (int i : {6, 3, 1, 4}) {
        DBASE::DBREADER_STREAM(i, 1, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[1].intValue, 10 + i);
        EXPECT_EQ(DBASE::CURRENT_RECORD[DBASE::TABLE.recordLength - 1], ' ');
    }
    struct Case {
        int record, is, jz, mg, status;
    };
    for (const Case& c : {Case{3, 3, 13, 1, 0}, Case{6, 6, 16, 1, 0}, Case{3, 3, 13, 2, 1},
                          Case{3, 4, 13, 1, 1}, Case{7, 7, 17, 1, 1}, Case{0, 0, 10, 1, 1}}) {
        DBASE::DPARCHK(c.record, c.is, c.jz, c.mg, status);
        EXPECT_EQ(status, c.status) << c.record << " " << c.is << " " << c.mg;
    }
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    DBASE::DBCLOS(status);
    EXPECT_FALSE(DBASE::TABLE.stream);

    // Without a field mg the check says no, without a message.
    const std::vector<Field> noMg = {{"IS", 'N', 4}, {"JZ", 'N', 4}};
    writeTable("nomg.dbf", Table{noMg, {record(noMg, {"1", "2"}), record(noMg, {"1", "3"})}});
    DBASE::DBOPENR_STREAM(path("nomg.dbf"), status);
    console_.clear();
    DBASE::DPARCHK(1, 1, 2, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(console().empty());
}

// A large table read record after record by a process of several CPUs,
// which reads the records ahead of the reader on the others: every read
// gives the values, the record text, the status and the messages of the
// reads on one CPU, also when the reader goes back, changes its requests,
// takes fewer of them or opens the table again, and over records that do
// not read, are deleted or leave fields empty.
TEST_F(DbaseRead, StreamReadsOnSeveralCpusAreThoseOfOne) {
    REQUIRE_SECTION("DBOPEN");
    Table t = gridTable(3001);
    t.records[699] = record(kGrid, {"700", "710", "1", "1.2.3", "c700", "20240131"});
    t.records[1499][0] = '*';
    t.records[2099] = record(kGrid, {"", "2110", "1", "", "", "20240131"});
    t.records[2499] = record(kGrid, {"2500", "2510", "1", "*", "c2500", ""});
    const std::string file = writeTable("large.dbf", t);
    struct Span {
        int first, last, requests;
        int kfType;  // the type of the request of kf from the span on
        bool reopen;  // the table closed and opened again before the span
    };
    struct Case {
        const char* name;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"in order", {{1, 3001, 6, 2, false}}},
        {"back again", {{1, 1200, 6, 2, false}, {400, 3001, 6, 2, false}}},
        {"a request changed", {{1, 1600, 6, 2, false}, {1601, 3001, 6, 3, false}}},
        {"fewer requests", {{1, 1000, 6, 2, false}, {1001, 3001, 4, 2, false}}},
        {"opened again", {{1, 1000, 6, 2, false}, {1, 3001, 6, 2, true}}},
    };
    const auto readAll = [&](const Case& c) {
        std::string seen;
        for (DBASE::Request& r : DBASE::REQUEST) r = DBASE::Request{};
        request(1, "is", 1, true);
        request(3, "com", 3);
        request(4, "datum", 4);
        request(5, "absent", 2);
        request(6, "jz", 1);
        int32_t status = -1;
        DBASE::DBOPENR_STREAM(file, status);
        EXPECT_EQ(status, 0);
        for (const Span& span : c.spans) {
            if (span.reopen) {
                DBASE::DBCLOS(status);
                DBASE::DBOPENR_STREAM(file, status);
            }
            request(2, "kf", span.kfType);
            for (int i = span.first; i <= span.last; ++i) {
                DBASE::DBREADER_STREAM(i, span.requests, status);
                seen += std::to_string(i) + ":" + std::to_string(status) + "," + std::to_string(DBASE::BAD_RECORD);
                for (int k = 1; k <= 6; ++k) {
                    const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(k)];
                    char number[64];
                    std::snprintf(number, sizeof number, "|%d %a %d ", r.intValue, r.realValue, r.missing ? 1 : 0);
                    seen += number + r.textValue;
                }
                seen += "|" + DBASE::CURRENT_RECORD.substr(0, static_cast<size_t>(DBASE::TABLE.recordLength)) + "\n";
            }
        }
        DBASE::DBCLOS(status);
        return seen + console();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string one, many;
        console_.clear();
        ASSERT_TRUE(ONECPU::pinned([&] { one = readAll(c); }));
        EXPECT_NE(one.find("Record    700, type of field KF"), std::string::npos);
        EXPECT_NE(one.find("deleted records"), std::string::npos);
        for (const int cpus : {3, 8}) {
            console_.clear();
            ASSERT_TRUE(ONECPU::onCpus(cpus, [&] { many = readAll(c); }));
            EXPECT_TRUE(many == one) << cpus << " CPUs";
        }
    }
}

// A table of many times the records that the reading keeps ahead of the
// reader (40,077 records of a key, a real and a text), and its read as a
// stream, record by record, with every value and status; after(i) is
// called after record i.
class LongTable {
  public:
    static constexpr int kRecords = 40000 + 77;
    explicit LongTable(const std::function<std::string(const std::string&, const Table&)>& write) {
        const std::vector<Field> fields = {{"IS", 'N', 6}, {"KF", 'N', 10, 3}, {"COM", 'C', 8}};
        Table t{fields, {}};
        for (int i = 1; i <= kRecords; ++i)
            t.records.push_back(record(
                fields, {std::to_string(i), std::to_string(i % 977) + ".25", "c" + std::to_string(i)}));
        file_ = write("longer.dbf", t);
    }
    template <class After>
    std::string read(After&& after) const {
        std::string seen;
        for (DBASE::Request& r : DBASE::REQUEST) r = DBASE::Request{};
        DbaseRead::request(1, "is", 1, true);
        DbaseRead::request(2, "kf", 2);
        DbaseRead::request(3, "com", 3);
        int32_t status = -1;
        DBASE::DBOPENR_STREAM(file_, status);
        EXPECT_EQ(status, 0);
        for (int i = 1; i <= kRecords; ++i) {
            DBASE::DBREADER_STREAM(i, 3, status);
            const DBASE::Request* r = DBASE::REQUEST.data();
            char line[96];
            std::snprintf(line, sizeof line, "%d:%d %d %a|", i, status, r[1].intValue, r[2].realValue);
            seen += line + r[3].textValue + "\n";
            after(i);
        }
        DBASE::DBCLOS(status);
        return seen;
    }

  private:
    std::string file_;
};

// The threads fill the ring, sleep and are woken as the reader moves on, to
// the last record, and every read is that of one CPU.
TEST_F(DbaseRead, StreamReadsBeyondManyRingsAreThoseOfOne) {
    REQUIRE_SECTION("DBOPEN");
    const LongTable table([&](const std::string& name, const Table& t) { return writeTable(name, t); });
    const auto readAll = [&] { return table.read([](int) {}) + console(); };
    std::string one;
    ASSERT_TRUE(ONECPU::pinned([&] { one = readAll(); }));
    EXPECT_NE(one.find(std::to_string(LongTable::kRecords) + ":0 "), std::string::npos);
    for (const int cpus : {3, 8}) {
        console_.clear();
        std::string many;
        ASSERT_TRUE(ONECPU::onCpus(cpus, [&] { many = readAll(); }));
        EXPECT_TRUE(many == one) << cpus << " CPUs";
    }
}

// The reader of the long table and a thread reading ahead that a hook of
// the reading holds: the record the reader read last, and whether a thread
// is held. After its first record (the reading ahead starts with it, at
// chunk 0) the reader waits, while waitForHold, until a thread is held, so
// that it cannot pass the chunk before a thread takes it.
struct HeldReading {
    static inline std::mutex lock;
    static inline std::condition_variable moved;
    static inline int progress = 0;
    static inline bool held = false, waitForHold = false;

    static void reset() {
        progress = 0;
        held = waitForHold = false;
    }
    // The reader's step after record i.
    static void readerAt(int i) {
        {
            std::unique_lock<std::mutex> guard(lock);
            progress = i;
            if (i == 1 && waitForHold)
                moved.wait_until(guard, std::chrono::steady_clock::now() + std::chrono::seconds(120),
                                 [] { return held; });
        }
        moved.notify_all();
    }
    // In a hook, under guard: the thread held until the reader has read
    // record until; whether it has.
    static bool holdUntil(std::unique_lock<std::mutex>& guard, int until) {
        held = true;
        moved.notify_all();
        moved.wait_until(guard, std::chrono::steady_clock::now() + std::chrono::seconds(120),
                         [until] { return progress >= until; });
        return progress >= until;
    }
};

// A thread reading ahead that is held up in its chunk (by other work on the
// machine) while the reader reads that chunk's records one by one and moves
// far on keeps the chunk's slot of the ring: no other thread writes a later
// chunk into that slot while it is held, and every read is that of one CPU.
TEST_F(DbaseRead, AChunkHeldUpKeepsItsSlotOfTheRing) {
    REQUIRE_SECTION("DBOPEN");
    const LongTable table([&](const std::string& name, const Table& t) { return writeTable(name, t); });
    // What the threads wrote while chunk 0 was held.
    static int heldSlot = -1;
    static std::vector<int> intoHeldSlot;
    static bool released = false;
    constexpr int kHeldUntil = 20000;  // records the reader reads while chunk 0 is held
    HeldReading::reset();
    heldSlot = -1;
    intoHeldSlot.clear();
    released = false;
    const auto readAll = [&] { return table.read(HeldReading::readerAt) + console(); };
    std::string one;
    ASSERT_TRUE(ONECPU::pinned([&] { one = readAll(); }));
    HeldReading::progress = 0;
    DBASE::testing::chunkWriting = [](int32_t chunk, int32_t slot) {
        std::unique_lock<std::mutex> guard(HeldReading::lock);
        if (chunk != 0) {
            if (slot == heldSlot) intoHeldSlot.push_back(chunk);
            return;
        }
        heldSlot = slot;
        released = HeldReading::holdUntil(guard, kHeldUntil);
        heldSlot = -1;
    };
    console_.clear();
    std::string many;
    HeldReading::waitForHold = true;
    const bool narrowed = ONECPU::onCpus(3, [&] { many = readAll(); });
    DBASE::testing::chunkWriting = nullptr;
    HeldReading::waitForHold = false;
    ASSERT_TRUE(narrowed);
    EXPECT_TRUE(released) << "chunk 0 was not held while the reader read " << kHeldUntil << " records";
    EXPECT_TRUE(intoHeldSlot.empty())
        << "chunk " << intoHeldSlot.front() << " was written into the held slot";
    EXPECT_TRUE(many == one);
}

// A thread reading ahead that is kept from its CPU between taking a chunk
// and claiming the chunk's slot, while the reader passes that chunk and the
// next kRing - 1 chunks, finds the slot holding a later chunk whose records
// the reader takes: it leaves its chunk alone and writes nothing into the
// ring (it used to write the chunk over the later one, and the reader then
// took the fields of records 8,192 before its own: two runs of a model
// differed in their start values where a thread was held so), and every
// read is that of one CPU.
TEST_F(DbaseRead, AChunkTakenButNotClaimedIsLeftOnceTheReaderPassedIt) {
    REQUIRE_SECTION("DBOPEN");
    const LongTable table([&](const std::string& name, const Table& t) { return writeTable(name, t); });
    // Records the reader reads while chunk 0 is held: past chunk 32, which
    // shares chunk 0's slot (the reading ahead starts at record 2).
    constexpr int kPassed = 2 + 33 * 256 + 100;
    static bool released = false;
    static std::vector<int> writtenAfterPassed;  // the reader's record at each write of chunk 0
    HeldReading::reset();
    released = false;
    writtenAfterPassed.clear();
    const auto readAll = [&] { return table.read(HeldReading::readerAt) + console(); };
    std::string one;
    ASSERT_TRUE(ONECPU::pinned([&] { one = readAll(); }));
    HeldReading::progress = 0;
    DBASE::testing::chunkTaken = [](int32_t chunk) {
        if (chunk != 0) return;
        std::unique_lock<std::mutex> guard(HeldReading::lock);
        released = HeldReading::holdUntil(guard, kPassed);
    };
    DBASE::testing::chunkWriting = [](int32_t chunk, int32_t) {
        std::unique_lock<std::mutex> guard(HeldReading::lock);
        if (chunk == 0 && released) writtenAfterPassed.push_back(HeldReading::progress);
    };
    console_.clear();
    std::string many;
    HeldReading::waitForHold = true;
    const bool narrowed = ONECPU::onCpus(3, [&] { many = readAll(); });
    DBASE::testing::chunkTaken = nullptr;
    DBASE::testing::chunkWriting = nullptr;
    HeldReading::waitForHold = false;
    ASSERT_TRUE(narrowed);
    EXPECT_TRUE(released) << "chunk 0 was not held while the reader read " << kPassed << " records";
    EXPECT_TRUE(writtenAfterPassed.empty())
        << "chunk 0 was written into the ring with the reader at record " << writtenAfterPassed.front();
    EXPECT_TRUE(many == one);
}

// ---------------------------------------------------------------------------
// Raw records and fields

TEST_F(DbaseRead, SequentialRawReadsCloseAfterTheLastRecord) {
    REQUIRE_SECTION("DBOPEN");
    Table t = gridTable(3);
    const std::string file = writeTable("t.dbf", t);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    std::string text;
    bool end = false;
    for (int i = 1; i <= 3; ++i) {
        DBASE::DBREADL(text, end, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(end, i == 3);
        EXPECT_EQ(text.substr(0, 34), t.records[i - 1].substr(1, 34));
        // Position L: the next record's deletion flag, blank after the last.
        EXPECT_EQ(text.back(), ' ');
    }
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    DBASE::DBREADL(text, end, status);
    EXPECT_EQ(status, 4);

    // A deleted last record arrives blank; a deleted middle record shows as
    // the flag at the end of the record before it.
    t.records[1][0] = '*';
    t.records[2][0] = '*';
    writeBytes(file, dbtest::tableBytes(t));
    DBASE::DBOPEN(file, status);
    end = false;
    DBASE::DBREADL(text, end, status);
    EXPECT_EQ(text.back(), '*');
    DBASE::DBREADL(text, end, status);
    DBASE::DBREADL(text, end, status);
    EXPECT_TRUE(end);
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos);

    // A caller that passes end in as true closes after the record it gets.
    DBASE::DBOPEN(file, status);
    end = true;
    DBASE::DBREADL(text, end, status);
    EXPECT_EQ(text.substr(0, 4), "   1");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);

    // Random access leaves the sequential position alone.
    DBASE::DBOPEN(file, status);
    DBASE::DBREAD(2, text, status);
    EXPECT_EQ(text.substr(0, 4), "   2");
    end = false;
    DBASE::DBREADL(text, end, status);
    EXPECT_EQ(text.substr(0, 4), "   1");
    DBASE::DBREAD(4, text, status);
    EXPECT_EQ(status, 4);
    DBASE::DBCLOS(status);
}

// Records with their own deletion flags for a reader of another program:
// no message, no position moved.
TEST_F(DbaseRead, RecordsWithTheirDeletionFlags) {
    Table t = gridTable(4);
    t.records[1][0] = '*';
    t.records[3][0] = '*';
    const std::string file = writeTable("t.dbf", t);
    std::string text;
    char flag = 'x';
    EXPECT_FALSE(DBASE::DBRECORD(1, text, flag));  // no table open
    struct Case {
        void (*open)(std::string_view, int32_t&);
        int record;
        bool read;
        char flag;
        const char* start;
    };
    const Case cases[] = {{DBASE::DBOPEN, 1, true, ' ', "   1"}, {DBASE::DBOPEN, 2, true, '*', "   2"},
                          {DBASE::DBOPEN, 4, true, '?', "    "}, {DBASE::DBOPENR, 4, true, ' ', "   4"},
                          {DBASE::DBOPEN, 0, false, ' ', ""},    {DBASE::DBOPEN, 5, false, ' ', ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        int32_t status = -1;
        c.open(file, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::DBRECORD(c.record, text, flag), c.read);
        if (c.read) {
            EXPECT_EQ(flag, c.flag);
            EXPECT_EQ(text.size(), static_cast<size_t>(DBASE::TABLE.recordLength));
            EXPECT_EQ(text.substr(0, 4), c.start);
        }
        // The sequential position is where the opening left it.
        bool end = false;
        DBASE::DBREADL(text, end, status);
        EXPECT_EQ(text.substr(0, 4), "   1");
        DBASE::DBCLOS(status);
    }
    EXPECT_TRUE(console().empty()) << console();
}

TEST_F(DbaseRead, FieldRoutinesOnRecordTexts) {
    const std::vector<Field> fields = {{"LUPE", 'N', 3}, {"R", 'N', 8},      {"TXT", 'C', 40},
                                       {"D", 'D', 8},    {"SHORTD", 'D', 6}, {"NAME", 'C', 5}};
    Table t{fields,
            {record(fields, {"***", "12.5", "long", "20230229", "202301", "abc"}),
             record(fields, {"", "x", "", "20240229", "", ""})}};
    const std::string file = writeTable("t.dbf", t);
    int32_t status = -1;
    DBASE::DBOPEN(file, status);
    std::string first;
    std::string second;
    DBASE::DBREAD(1, first, status);
    DBASE::DBREAD(2, second, status);
    DBASE::DBCLOS(status);

    int32_t iv = -1;
    int32_t flag = 9;
    DBASE::DBINT(first, "LUPE", iv, flag);  // asterisks: 0, read
    EXPECT_EQ(iv, 0);
    EXPECT_EQ(flag, 0);
    DBASE::DBINT(second, "lupe", iv, flag);  // blanks: 0, read
    EXPECT_EQ(flag, 0);
    DBASE::DBINT(first, "nothere", iv, flag);
    EXPECT_EQ(flag, -1);
    DBASE::DBINT2(first, 4, 8, iv, flag);  // "    12.5" is no integer
    EXPECT_EQ(flag, -1);
    DBASE::DBINT2("  42", 1, 4, iv, flag);
    EXPECT_EQ(iv, 42);
    DBASE::DBINT2("  42", 1, 256, iv, flag);  // wider than a dBase field
    EXPECT_EQ(flag, -1);

    double dv = -1;
    float fv = -1;
    DBASE::DBREA8(first, "r", dv, flag);
    EXPECT_DOUBLE_EQ(dv, 12.5);
    DBASE::DBREA(first, "R", fv, flag);
    EXPECT_FLOAT_EQ(fv, 12.5f);
    DBASE::DBREA8(second, "r", dv, flag);
    EXPECT_EQ(flag, -1);
    DBASE::DBREA82("***", 1, 3, dv, flag);
    EXPECT_EQ(flag, -1);
    DBASE::DBREA82("1.25E-2", 1, 7, dv, flag);
    EXPECT_DOUBLE_EQ(dv, 0.0125);

    std::string value;
    DBASE::DBASCI(first, "name", value, flag);
    EXPECT_EQ(value, "abc  ");
    EXPECT_EQ(flag, 0);
    DBASE::DBASCI(first, "txt", value, flag);  // wider than 32
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(value.find_first_not_of(' '), std::string::npos);
    // DBTEXT gives a text field whole, whatever its width.
    EXPECT_EQ(DBASE::DBTEXT(first, "txt"), "long" + std::string(36, ' '));
    EXPECT_EQ(DBASE::DBTEXT(first, "NAME"), "abc  ");
    EXPECT_EQ(DBASE::DBTEXT(second, "name"), "     ");
    EXPECT_EQ(DBASE::DBTEXT(first, "nothere"), "");

    std::string date;
    double time = 0;
    DBASE::DBDATUM(first, "d", date, time, flag);  // 29.02.2023 is no date
    EXPECT_EQ(flag, -1);
    DBASE::DBDATUM(first, "shortd", date, time, flag);
    EXPECT_EQ(flag, -1);
    MODEL_REFERENCE_DATE = 0.0;
    DBASE::DBDATUM(second, "D", date, time, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(date, "29.02.2024");
    std::string check = "29.02.2024";
    double expected = 0;
    GEODAD(check, expected, 1);
    EXPECT_EQ(time, expected);
    EXPECT_EQ(DBASE::DBCHAR("A"), 65);
    EXPECT_EQ(DBASE::DBCHAR("\xE4"), 228);
}

}  // namespace
