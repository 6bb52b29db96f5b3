// The small transport tables: the migration table with its counts and the
// dispersivity table with its two layouts, refused rows and the check file
// of verification projects.
#include <array>
#include <filesystem>

#include "foundation/register/model_spool.h"
#include "toolbox/tools/contour/isoline.h"
#include "transport_fixture.h"

namespace {

namespace fs = std::filesystem;
using projecttest::writeTable;

// Each column is given as name, dBASE type and width. NRHO and NAKT carry the two counts that end
// in transport().nrho and transport().nrhm, and the text in COM decides whether a row counts or is
// a template.
const std::vector<dbtest::Field> kMigration = {{"NRHO", 'N', 4}, {"NAKT", 'N', 4}, {"COM", 'C', 10}};

class MigrationTable : public TransportFixture {};

// Each usable row overwrites the counts of the one before it, while a row marked "muster" in COM,
// in whatever letter case, leaves them as they are. So {2, 1} followed by the template {8, 8}
// stays 2 and 1.
TEST_F(MigrationTable, TheLastUsableRowGivesTheCounts) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        int32_t nrho, nrhm, status;
    };
    const Case cases[] = {
        {"one row", {{"3", "0", ""}}, 3, 0, 0},
        {"two rows: the second remains", {{"3", "1", ""}, {"2", "4", ""}}, 2, 4, 0},
        {"template rows in any case", {{"5", "5", "muster"}, {"6", "6", "MUSTER"}}, 7, 9, 0},
        {"a template row after a usable one", {{"2", "1", ""}, {"8", "8", "Muster"}}, 2, 1, 0},
        {"blank counts read as 0", {{"", "", "none"}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        writeTable(data("demomigr.dbf"), kMigration, c.rows);
        // The 9 here and the 7 passed to the reader are marks for counts that nobody wrote. No row
        // of the cases uses either number, so the template-only case, which expects 7 and 9,
        // proves that the reader left both alone.
        transport().nrhm = 9;
        EXPECT_EQ(read(READMIGR, "#migrat", "demomigr.dbf", 7), c.status) << c.what << output();
        EXPECT_EQ(transport().nrho, c.nrho) << c.what;
        EXPECT_EQ(transport().nrhm, c.nrhm) << c.what;
        // The table state is shared between reads, so a reader that left its table open would
        // disturb the next case.
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

// The switch "p " in place of "r " sends the reader to the shared folder. The table is written
// there alone, so the count of 1 shows which folder was read, and the message must mark the name
// with "(path)".
TEST_F(MigrationTable, TableOfTheSharedFolderIsNamedWithItsPath) {
    writeTable(shared("demomigr.dbf"), kMigration, {{"1", "0", ""}});
    int32_t e = entry("#migrat", "p ", "demomigr.dbf");
    int32_t status = 0;
    READMIGR(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(transport().nrho, 1);
    EXPECT_NE(output().find(" Read demomigr.dbf (path):"), std::string::npos) << output();
}

TEST_F(MigrationTable, FailuresOfTheTableEndTheReading) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        // An empty row stands for no table at all, not for a table without rows.
        std::vector<std::string> row;  // none: no table
        std::string message;
    };
    const Case cases[] = {
        {"missing table", kMigration, {}, "demomigr.dbf"},
        {"required field missing",
         {{"NRHO", 'N', 4}, {"COM", 'C', 10}},
         {"1", ""},
         "The required field nakt       is missing"},
        {"undecodable count", kMigration, {"x1", "1", ""}, "type of field NRHO"},
    };
    for (const Case& c : cases) {
        // The table of the case before is removed first, so that a case without a row really finds
        // no file.
        fs::remove(data("demomigr.dbf"));
        if (!c.row.empty()) writeTable(data("demomigr.dbf"), c.fields, {c.row});
        EXPECT_GT(read(READMIGR, "#migrat", "demomigr.dbf", 0), 0) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        // The failures arise at different depths, so the check looks for the reader's own entry in
        // the trace and does not compare the whole of it.
        EXPECT_NE(traceback().find("READMIGR|"), std::string::npos) << c.what << traceback();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

// ---------------------------------------------------------------------------

const std::vector<dbtest::Field> kDispersivity = {
    {"DLONG", 'N', 10, 2}, {"FLONGV", 'N', 10, 2}, {"FTRANS", 'N', 10, 2}, {"FTRANSH", 'N', 10, 2}, {"COM", 'C', 10}};
// The layout is told by the presence of FTRANSH. Without that column the two factors change places
// in the values returned, as the cases below show.
const std::vector<dbtest::Field> kOlderDispersivity = {
    {"DLONG", 'N', 10, 2}, {"FLONGV", 'N', 10, 2}, {"FTRANS", 'N', 10, 2}, {"COM", 'C', 10}};

class DispersivityTable : public TransportFixture {
  protected:
    // Reads the table with the caller's values (1, 2, 3).
    std::array<float, 3> read(int32_t& status) {
        int32_t e = entry("#disper", "r ", "demodisp.dbf");
        // Three different starting values show slot by slot what the reader wrote: a 2 that comes
        // back in the second slot was not touched.
        std::array<float, 3> values = {1.0f, 2.0f, 3.0f};
        // The error log and the console are emptied before each read, so that the message counts
        // and the trace belong to this read alone and not to earlier cases.
        ERRORLOGMOD::reset();
        console_.clear();
        READDISP(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, values, status);
        return values;
    }
    fs::path checkFile() const { return project_ / "data" / "dlong.txt"; }
};

TEST_F(DispersivityTable, ValuesFollowTheSlotsOfTheLayout) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        std::vector<std::vector<std::string>> rows;
        std::array<float, 3> values;
        int32_t status;
        size_t refused;  // INPUT 525
    };
    // The same row 10, 0.5, 0.1 gives {10, 0.5, 0.1} with FTRANSH in the table and {10, 0.1, 0.5}
    // without it. The 0.3 of FTRANSH itself reaches none of the three slots. A refused row leaves
    // the values of the last good row standing, or the caller's if there was none.
    const Case cases[] = {
        {"with ftransh: longitudinal, vertical, transversal",
         kDispersivity,
         {{"10", "0.5", "0.1", "0.3"}},
         {10.0f, 0.5f, 0.1f},
         0,
         0},
        {"without ftransh: slot 2 reads ftrans", kOlderDispersivity, {{"10", "0.5", "0.1"}}, {10.0f, 0.1f, 0.5f}, 0, 0},
        {"the last usable row wins",
         kDispersivity,
         {{"10", "0.5", "0.1"}, {"20", "0.4", "0.2"}, {"30", "0.3", "0.3", "", "muster"}},
         {20.0f, 0.4f, 0.2f},
         0,
         0},
        {"only template rows keep the caller's values",
         kDispersivity,
         {{"10", "0.5", "0.1", "", "muster"}},
         {1.0f, 2.0f, 3.0f},
         0,
         0},
        {"a blank factor reads as 0", kDispersivity, {{"15", "", "0.2"}}, {15.0f, 0.0f, 0.2f}, 0, 0},
        {"negative dispersivity", kDispersivity, {{"-10", "0.5", "0.1"}}, {1.0f, 2.0f, 3.0f}, -1, 1},
        {"negative factor after a good row",
         kDispersivity,
         {{"10", "0.5", "0.1"}, {"10", "-0.5", "0.1"}},
         {10.0f, 0.5f, 0.1f},
         -1,
         1},
    };
    for (const Case& c : cases) {
        writeTable(data("demodisp.dbf"), c.fields, c.rows);
        int32_t status = 0;
        const std::array<float, 3> values = read(status);
        // A refused value gives -1 with INPUT 525, whereas a table that cannot be read gives a
        // status above 0. Callers can tell the two apart by the sign.
        EXPECT_EQ(status, c.status) << c.what << output();
        for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(values[k], c.values[k]) << c.what << " value " << k + 1;
        EXPECT_EQ(shown(525), c.refused) << c.what << output();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
        EXPECT_FALSE(fs::exists(checkFile())) << c.what;
    }
}

TEST_F(DispersivityTable, FactorsLeftOutAre0) {
    // Without ftransh, slot 2 reads ftrans and slot 3 flongv: a table
    // without flongv, or without both factors, takes them as 0 (their
    // defaults), as a blank factor.
    struct Case {
        std::vector<dbtest::Field> fields;
        std::vector<std::string> row;
        std::array<float, 3> values;
    };
    // Neither factor is in the second table, so 12 comes back with two zeros and not with the
    // caller's 2 and 3.
    const Case cases[] = {
        {{{"DLONG", 'N', 10, 2}, {"FTRANS", 'N', 10, 2}, {"COM", 'C', 10}},
         {"10", "0.1"},
         {10.0f, 0.1f, 0.0f}},
        {{{"DLONG", 'N', 10, 2}, {"COM", 'C', 10}}, {"12"}, {12.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        writeTable(data("demodisp.dbf"), c.fields, {c.row});
        int32_t status = 0;
        const std::array<float, 3> values = read(status);
        EXPECT_EQ(status, 0) << output();
        for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(values[k], c.values[k]) << " value " << k + 1;
    }
    // The dispersivity itself is required.
    writeTable(data("demodisp.dbf"), {{"FTRANS", 'N', 10, 2}, {"COM", 'C', 10}}, {{"0.1"}});
    int32_t status = 0;
    read(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("The required field dlong      is missing"), std::string::npos) << output();
    // The trace lists the innermost routine first: the table reader noticed the missing field and
    // READDISP passed the failure on.
    EXPECT_EQ(traceback(), "DBREADER|READDISP|");
}

TEST_F(DispersivityTable, VerificationProjectWritesItsCheckFile) {
    struct Case {
        const char* code;
        bool written;
    };
    // The project code must begin with "verify" in any letter case, and more may follow. "verif"
    // is too short, and "averify" has the word in the wrong place.
    const Case cases[] = {{"Verify01", true}, {"verify", true}, {"verif", false}, {"averify", false}};
    for (const Case& c : cases) {
        // Without this, the file written by a "true" case would still be there when a "false" case
        // looks for it.
        fs::remove(checkFile());
        INSTALL.projectCode = c.code;
        writeTable(data("demodisp.dbf"), kDispersivity, {{"10", "0.5", "0.1"}});
        int32_t status = 0;
        read(status);
        EXPECT_EQ(status, 0) << c.code << output();
        // An ASSERT, since the comparison below would otherwise open a file that does not exist.
        ASSERT_EQ(fs::exists(checkFile()), c.written) << c.code;
        if (c.written) {
            EXPECT_EQ(fileContent(checkFile()), "     10.00      0.50      0.10\n") << c.code;
        }
    }
}

// The check file is replaced whole. The contour tool reads its fields by
// their columns: a value too wide for its field at two decimals takes
// fewer, one too wide even without them the exponent form; the tool's own
// reader takes each value back.
TEST_F(DispersivityTable, CheckFileIsReplacedWholeAndWideValuesKeepTheirColumns) {
    INSTALL.projectCode = "verify";
    {
        // The old content of 200 characters is far longer than the new line of 30, so anything
        // left of it would show in the comparison.
        std::ofstream old(checkFile());
        old << std::string(200, 'x') << "\n";
    }
    struct Case {
        const char* dlong;
        const char* line;
        float read;
    };
    // Each field is 10 columns wide. A single holds 12345678.9 as 12345679, which takes 11 columns
    // with two decimals and exactly 10 with one. The twelve digits of the last case do not fit
    // even without decimals, so they become 1.2346E+11. The factor 0.126 is rounded to 0.13.
    const Case cases[] = {{"12.5", "     12.50      0.13      1.00\n", 12.5f},
                          {"12345678.9", "12345679.0      0.13      1.00\n", 12345679.0f},
                          {"123456789012", "1.2346E+11      0.13      1.00\n", 1.2346e11f}};
    // A table whose DLONG field holds more digits than the check file's.
    const std::vector<dbtest::Field> wide = {{"DLONG", 'N', 16, 2},   {"FLONGV", 'N', 10, 2}, {"FTRANS", 'N', 10, 2},
                                             {"FTRANSH", 'N', 10, 2}, {"COM", 'C', 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dlong);
        writeTable(data("demodisp.dbf"), wide, {{c.dlong, "0.126", "1"}});
        int32_t status = 0;
        read(status);
        EXPECT_EQ(status, 0) << output();
        EXPECT_EQ(fileContent(checkFile()), c.line);
        float k = 0.0f, s = 0.0f;
        // The reader of the contour tool takes the line back by columns: k is the first field and
        // s the third, 1.00 and not 0.13. A field that ran over its width would shift both.
        GEOISOL::ISOLINE_DETAIL::readDlong(checkFile().string(), k, s);
        EXPECT_FLOAT_EQ(k, c.read);
        EXPECT_FLOAT_EQ(s, 1.0f);
    }
}

TEST_F(DispersivityTable, CheckFileThatCannotBeWrittenEndsTheInput) {
    INSTALL.projectCode = "verify";
    // A folder that is not empty takes the name of the check file, so the file can neither be
    // opened for writing nor put in its place by a plain removal.
    fs::create_directories(checkFile() / "inside");
    writeTable(data("demodisp.dbf"), kDispersivity, {{"10", "0.5", "0.1"}});
    int32_t status = 0;
    read(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during read:"), std::string::npos) << output();
    EXPECT_NE(output().find("dlong.txt"), std::string::npos) << output();
    // DBREADER is absent from the trace because the table itself was read without error; the
    // failure comes afterwards, in READDISP.
    EXPECT_EQ(traceback(), "READDISP|");
    // The reader must not clear away what stands in its path.
    EXPECT_TRUE(fs::is_directory(checkFile() / "inside"));
}

TEST_F(DispersivityTable, UndecodableValueEndsTheReadingWithoutCheckFile) {
    INSTALL.projectCode = "verify";
    // The second row has the letter o in place of a zero. The good row before it must not lead to
    // a check file, so the file may be written no earlier than after the last row.
    writeTable(data("demodisp.dbf"), kDispersivity, {{"10", "0.5", "0.1"}, {"1o", "0.5", "0.1"}});
    int32_t status = 0;
    read(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("type of field DLONG"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "DBREADER|READDISP|");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    EXPECT_FALSE(fs::exists(checkFile()));
}

}  // namespace
