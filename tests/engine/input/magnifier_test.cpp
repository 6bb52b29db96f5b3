// The magnifier table: codes in both forms, factors and blocks with their
// warnings, the property tables of rows marked "r", and the record block.
#include "tests/support/input_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a small demolupe.dbf, runs READLUPE on it and checks the stored records, the
// warnings, the messages or the traceback. Rows start as LupeRow texts, writeLupe puts them under
// the columns of lupeFields, and the fixture's read passes the finished file on. Input and result
// travel through global state: the grid and the code form in MODEL_SPOOL have to be set before the
// reading, and the magnifiers are found in MAGNIFIERS afterwards. A test that reads several tables
// in a loop therefore resets that state before each one.
struct LupeRow {
    std::string code = "", name = "", iteil = "", jteil = "", kteil = "", i1 = "", i2 = "", j1 = "", j2 = "";
    std::string k1 = "", k2 = "", stx = "", leak = "", com = "";
};

// The code column is a parameter because a code is either text or a number and its field has more
// than one accepted name. The other columns are fixed, and RejectedRowsEndTheReading replaces one
// of them by its position, so their order matters there too.
std::vector<dbtest::Field> lupeFields(const char* codeField, char codeType, int codeWidth) {
    return {{codeField, codeType, codeWidth},
            {"NAME", 'C', 10},
            {"ITEIL", 'N', 3},
            {"JTEIL", 'N', 3},
            {"KTEIL", 'N', 3},
            {"I1", 'N', 4},
            {"I2", 'N', 4},
            {"J1", 'N', 4},
            {"J2", 'N', 4},
            {"K1", 'N', 3},
            {"K2", 'N', 3},
            {"STX", 'C', 1},
            {"LEAK", 'C', 1},
            {"COM", 'C', 10}};
}

void writeLupe(const fs::path& file, const std::vector<LupeRow>& rows, const char* codeField = "KZ",
               char codeType = 'C', int codeWidth = 1) {
    std::vector<std::vector<std::string>> texts;
    // The values follow the column order of lupeFields. All are strings, so a swapped pair would
    // still compile and silently land in the wrong column. Members a test leaves out of its row
    // are empty fields.
    for (const auto& r : rows)
        texts.push_back({r.code, r.name, r.iteil, r.jteil, r.kteil, r.i1, r.i2, r.j1, r.j2, r.k1, r.k2, r.stx,
                         r.leak, r.com});
    projecttest::writeTable(file, lupeFields(codeField, codeType, codeWidth), texts);
}

class MagnifierTest : public InputFixture {
  protected:
    // The grid of 20 columns, 20 rows and 3 layers is what the blocks are measured against:
    // columns 19 to 21 lie outside it, and empty layer bounds become 1 to 3. Code form 1 stands
    // for one-character codes; tests of numbered codes set 2 before they read.
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_SPOOL.m = 20;
        MODEL_SPOOL.n = 20;
        MODEL_SPOOL.l = 3;
        MODEL_SPOOL.codeForm = 1;
        MODEL_SPOOL.sharedFolder = shared("").parent_path().string();
        MODEL_SPOOL.sharedGiven = true;
    }
    // The third argument is 0 here for a table in the project's data folder. The test of the
    // shared folder calls READLUPE itself, because it has to pass 1.
    void read(int32_t& status, const fs::path& file) {
        READLUPE(file.string(), file.filename().string(), 0, status);
    }
    const fs::path lupe_ = data("demolupe.dbf");
};

TEST_F(MagnifierTest, TextCodesDefineTheirMagnifiers) {
    writeLupe(lupe_, {{"1", "first", "2", "2", "", "1", "2", "1", "2"},
                      {"9", "ninth", "2", "2", "", "3", "4", "3", "4"},
                      {"a", "tenth", "2", "2", "", "5", "6", "5", "6"},
                      {"v", "last", "2", "2", "", "7", "8", "7", "8"},
                      {"0", "global", "2", "2", "", "1", "1", "1", "1"},
                      {"5", "template", "2", "2", "", "1", "1", "1", "1", "", "", "", "", "MUSTER"}});
    int32_t status = 0;
    read(status, lupe_);
    ASSERT_EQ(status, 0) << output();
    // The count is the highest number in use, not the number of rows: 1 to 9 stand for themselves
    // and a to v go on from 10, so v is 31 although only four magnifiers are stored.
    EXPECT_EQ(MAGNIFIERS.count, 31);
    for (int32_t k : {1, 9, 10, 31})
        EXPECT_EQ(MAGNIFIERS.record[static_cast<size_t>(k)].lucode, magnifierCode(k)) << k;
    // The row with code 5 has MUSTER in its COM field and is passed over without a warning, so its
    // record keeps the code 0.
    EXPECT_EQ(MAGNIFIERS.record[5].lucode, 0);
    // Names are kept at eight characters, filled with blanks: "first" gets three.
    EXPECT_EQ(MAGNIFIERS.record[1].luname, "first   ");
    EXPECT_EQ(inputWarningCount(), 0);
    // The code word packs "lu", the character of code 32 + k and a blank.
    EXPECT_EQ(magnifierCode(1), ('l' << 24) | ('u' << 16) | ('!' << 8) | ' ');
}

TEST_F(MagnifierTest, SizesFromFactorsAndBlock) {
    writeLupe(lupe_, {{"1", "m", "4", "2", "", "3", "5", "7", "7"},
                      {"2", "n", "3", "3", "2", "1", "2", "1", "2", "2", "3"}});
    int32_t status = 0;
    read(status, lupe_);
    ASSERT_EQ(status, 0) << output();
    const MagnifierRecord& a = MAGNIFIERS.record[1];
    EXPECT_EQ(a.kteil, 1);  // empty: 1
    EXPECT_EQ(a.k1, 1);     // empty: all layers
    EXPECT_EQ(a.k2, 3);
    // A size is the factor times the cells of the block, both ends included: 4 * (5 - 3 + 1) = 12
    // columns, 2 * (7 - 7 + 1) = 2 rows and 1 * (3 - 1 + 1) = 3 layers.
    EXPECT_EQ(a.nxlu, 12);
    EXPECT_EQ(a.nylu, 2);
    EXPECT_EQ(a.nzlu, 3);
    const MagnifierRecord& b = MAGNIFIERS.record[2];
    EXPECT_EQ(b.nxlu, 6);
    EXPECT_EQ(b.nylu, 6);
    // Two layers, 2 to 3, each divided by 2.
    EXPECT_EQ(b.nzlu, 4);
}

TEST_F(MagnifierTest, IntegerCodesAndTheCodeField) {
    MODEL_SPOOL.codeForm = 2;
    writeLupe(lupe_,
              {{"12", "twelve", "2", "2", "", "1", "1", "1", "1"},
               {"12", "again", "3", "3", "", "2", "2", "2", "2"}},
              "LUPE", 'N', 3);
    int32_t status = 0;
    read(status, lupe_);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(MAGNIFIERS.count, 12);
    EXPECT_EQ(MAGNIFIERS.record[12].iteil, 3);  // the later row stands
    EXPECT_EQ(MAGNIFIERS.record[12].luname, "again   ");
    // A repeated code is warned about once but does not stop the reading: the status stays 0 and
    // the second row overwrites the first.
    EXPECT_EQ(inputWarningCount(), 1);
    EXPECT_NE(output().find("The number of local grid refinement is incorrect."), std::string::npos);
}

// Each row has a single fault, so exactly one warning is expected, and a warning leaves the status
// at 0. The last two messages quote the name filled to eight characters, which is why "outside" is
// followed by two blanks and "empty" by four.
TEST_F(MagnifierTest, Warnings) {
    struct Case {
        const char* what;
        LupeRow row;
        int32_t form;
        const char* message;
    };
    const Case cases[] = {
        {"code outside the list",
         {"w", "x", "2", "2", "", "1", "1", "1", "1"},
         1,
         "The number of local grid refinement is incorrect."},
        {"integer code above 99",
         {"100", "x", "2", "2", "", "1", "1", "1", "1"},
         2,
         "The number of local grid refinement is incorrect."},
        {"column factor 65",
         {"1", "x", "65", "2", "", "1", "1", "1", "1"},
         1,
         "The parameters for the local grid refinement are incorrect."},
        {"row factor 0",
         {"1", "x", "2", "0", "", "1", "1", "1", "1"},
         1,
         "The parameters for the local grid refinement are incorrect."},
        {"layer factor 100",
         {"1", "x", "2", "2", "100", "1", "1", "1", "1"},
         1,
         "The parameters for the local grid refinement are incorrect."},
        {"block beyond the grid",
         {"1", "outside", "2", "2", "", "19", "21", "1", "1"},
         1,
         "Grid refinement outside  is outside the current dimensions."},
        {"empty block",
         {"1", "empty", "2", "2", "", "5", "4", "1", "1"},
         1,
         "Grid refinement empty    is outside the current dimensions."},
    };
    // Several cases expect the same text. Without clearing the console, a message from the case
    // before would satisfy the search, and without resetting the warnings their number would grow
    // past 1.
    for (const Case& c : cases) {
        MAGNIFIERS = MagnifierGeometry{};
        MODEL_SPOOL.codeForm = c.form;
        resetInputWarnings();
        console_.clear();
        // The column follows the code form: one character of text, or a number three digits wide
        // so that 100 fits.
        writeLupe(lupe_, {c.row}, "KZ", c.form == 1 ? 'C' : 'N', c.form == 1 ? 1 : 3);
        int32_t status = 0;
        read(status, lupe_);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(inputWarningCount(), 1) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_NE(output().find("Record: " + c.row.code), std::string::npos) << c.what;
        // Nothing is stored outside the records.
        EXPECT_LE(MAGNIFIERS.count, kMagnifierRecords) << c.what;
    }
}

// A code that is no code of the model's form names the table, its record
// and the code field, and what the field takes: in a model of one-character
// codes a number in a numeric field (12, as a model of two-digit codes
// would give it) is no code: the field is a text of one character; in a
// model of numbered codes the numbers 1 to 99.
TEST_F(MagnifierTest, ACodeOfTheOtherFormSaysWhatTheFieldTakes) {
    // Column type and width are given apart from the code form, so that a numeric column can meet
    // a model of one-character codes.
    struct Case {
        const char* what;
        int32_t form;
        char type;
        int width;
        const char* code;
        const char* allowed;
    };
    const Case cases[] = {
        {"a number in a model of one-character codes", 1, 'N', 2, "12",
         " Allowed: one character, 1 to 9 or a to v, each once (the field is a text:"},
        {"a code above 99", 2, 'N', 3, "100", " Allowed: 1 to 99, each once."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAGNIFIERS = MagnifierGeometry{};
        MODEL_SPOOL.codeForm = c.form;
        resetInputWarnings();
        console_.clear();
        writeLupe(lupe_, {{c.code, "x", "2", "2", "", "1", "1", "1", "1"}}, "KZ", c.type, c.width);
        int32_t status = 0;
        read(status, lupe_);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(inputWarningCount(), 1);
        // The later searches start at this position, so the message and the allowed values must
        // come after the line that names the place.
        const size_t place = output().find("Table demolupe.dbf, record 1, field KZ:");
        ASSERT_NE(place, std::string::npos) << output();
        EXPECT_NE(output().find("The number of local grid refinement is incorrect.", place), std::string::npos)
            << output();
        EXPECT_NE(output().find(c.allowed, place), std::string::npos) << output();
        // Neither 12 nor 100 may be cut to its first character and stored as magnifier 1.
        EXPECT_EQ(MAGNIFIERS.record[1].lucode, 0);
    }
    // The one character of a numeric field, right-aligned in it, is the code.
    MAGNIFIERS = MagnifierGeometry{};
    MODEL_SPOOL.codeForm = 1;
    resetInputWarnings();
    writeLupe(lupe_, {{"7", "seventh", "2", "2", "", "1", "1", "1", "1"}}, "KZ", 'N', 2);
    int32_t status = 0;
    read(status, lupe_);
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(inputWarningCount(), 0) << output();
    EXPECT_EQ(MAGNIFIERS.record[7].lucode, magnifierCode(7));
}

TEST_F(MagnifierTest, PropertyTablesMustExist) {
    struct Case {
        const char* what;
        int32_t form;
        LupeRow row;
        std::vector<fs::path> tables;
        int32_t status;
        std::vector<std::string> reported;
    };
    const std::string database = shared("").parent_path().string();
    const Case cases[] = {
        {"narrow code",
         1,
         {"a", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"},
         {data("demostxa.dbf")},
         0,
         {}},
        {"number as .D",
         2,
         {"12", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"},
         {data("demostx.D12")},
         0,
         {}},
        {"number as .dbf",
         2,
         {"12", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"},
         {data("demostx12.dbf")},
         0,
         {}},
        {"global row, narrow",
         1,
         {"0", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"},
         {data("demostx.dbf")},
         0,
         {}},
        {"leak under lea",
         1,
         {"1", "x", "2", "2", "", "1", "1", "1", "1", "", "", "", "r"},
         {data("demolea1.dbf")},
         0,
         {}},
        {"missing, narrow",
         1,
         {"1", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"},
         {},
         4,
         {"demostx1.dbf"}},
        {"missing, numbers",
         2,
         {"3", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"},
         {},
         4,
         {"demostx.D03", "demostx3.dbf"}},
    };
    for (const Case& c : cases) {
        // Tables of earlier cases must go: the demostx.D12 of the second case would otherwise
        // satisfy the third, which is meant to find demostx12.dbf.
        fs::remove_all(project_ / "data");
        MAGNIFIERS = MagnifierGeometry{};
        ERRORLOGMOD::reset();
        console_.clear();
        MODEL_SPOOL.codeForm = c.form;
        writeLupe(lupe_, {c.row}, "KZ", c.form == 1 ? 'C' : 'N', c.form == 1 ? 1 : 3);
        // One column and an empty row are enough, as only the existence of the table counts here.
        for (const auto& t : c.tables) projecttest::writeTable(t, {{"COM", 'C', 4}}, {{""}});
        int32_t status = 0;
        read(status, lupe_);
        EXPECT_EQ(status, c.status) << c.what << output();
        for (const std::string& name : c.reported) {
            EXPECT_NE(output().find("Error: Table " + name), std::string::npos) << c.what << output();
        }
        if (c.status > 0) {
            // The traceback is compared as a whole, with the inner routine before READLUPE, so
            // nothing from an earlier case may remain in it.
            EXPECT_EQ(traceback(), "SUBINP|READLUPE|") << c.what;
        }
        // The table must be closed after the failing cases as well as after the good ones.
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

TEST_F(MagnifierTest, PropertyTableInTheSharedDatabaseFolder) {
    // The magnifier table lies in the shared database folder; its property
    // table beside it.
    const fs::path lupe = shared("demolupe.dbf");
    writeLupe(lupe, {{"1", "x", "2", "2", "", "1", "1", "1", "1", "", "", "r"}});
    projecttest::writeTable(shared("demostx1.dbf"), {{"COM", 'C', 4}}, {{""}});
    int32_t status = 0;
    READLUPE(lupe.string(), "demolupe.dbf", 1, status);
    EXPECT_EQ(status, 0) << output();
    EXPECT_NE(output().find(" Read demolupe.dbf (path):"), std::string::npos);
}

// The block stores the magnifiers by kind of value, each at a fixed base plus the magnifier's
// number times the words it needs. The test uses magnifier 2, so that a wrong stride shows up,
// which magnifier 1 alone could not tell from a wrong base.
TEST_F(MagnifierTest, RecordBlockLayout) {
    writeLupe(lupe_, {{"2", "second", "3", "4", "2", "5", "6", "7", "9", "1", "2"}});
    int32_t status = 0;
    read(status, lupe_);
    ASSERT_EQ(status, 0);
    const auto block = magnifierBlock();
    EXPECT_EQ(block[0], 2);
    std::string name;
    // A name takes two words of four characters. Magnifier 1 has words 1 and 2, so magnifier 2
    // starts at 3.
    MOVITC(std::span<const int32_t>(block).subspan(3, 2), name, 8);
    EXPECT_EQ(name, "second  ");
    // One word per magnifier: code k lies at 198 + k.
    EXPECT_EQ(block[198 + 2], magnifierCode(2));
    EXPECT_EQ(block[198 + 1], 0);
    // Three factors per magnifier, from 295 + 3 * k on: 301 to 303 for magnifier 2.
    EXPECT_EQ(block[295 + 6], 3);
    EXPECT_EQ(block[295 + 6 + 2], 2);
    // Six bounds per magnifier, from 589 + 6 * k on, in the order i1, i2, j1, j2, k1, k2.
    EXPECT_EQ(block[589 + 12], 5);      // i1
    EXPECT_EQ(block[589 + 12 + 3], 9);  // j2
    // Three sizes per magnifier, from 1186 + 3 * k on: 3 * 2 = 6 columns, and 2 * 2 = 4 layers two
    // words later.
    EXPECT_EQ(block[1186 + 6], 6);      // nxlu
    EXPECT_EQ(block[1186 + 6 + 2], 4);  // nzlu
    EXPECT_EQ(block[3489], 1);          // the code form
}

TEST_F(MagnifierTest, RejectedRowsEndTheReading) {
    std::vector<dbtest::Field> fields = lupeFields("KZ", 'C', 1);
    // The replacement keeps its place in the list, so the row's third value, abc, still falls
    // under ITEIL. writeLupe cannot be used, since it builds the columns itself.
    fields[2] = {"ITEIL", 'C', 3};  // a text field read as a number
    projecttest::writeTable(lupe_, fields, {{"1", "x", "abc", "2", "", "1", "1", "1", "1"}});
    int32_t status = 0;
    read(status, lupe_);
    // Unlike a value out of range, which only warns, a field of the wrong type is an error and
    // gives a positive status.
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), "DBREADER|READLUPE|");
}

}  // namespace
