// The control data set and the spool table: active rows and their values,
// switches, the tables of rows switched "r" in the data and the shared
// database folder, the processing order and the rejected tables.
#include <algorithm>
#include <sstream>

#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"

namespace {

using projecttest::ControlRow;

// An empty parameter or standard table (its contents do not matter here).
void table(const std::filesystem::path& file) {
    projecttest::writeTable(file, {{"COM", 'C', 10}}, {{""}});
}

class ControlTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        RUN.unattended = true;  // the listing is not offered unless a test asks for it
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        MODEL_SPOOL.sharedFolder = shared("").parent_path().string();
        MODEL_SPOOL.sharedGiven = true;
        MODEL_SPOOL.modelName = code_;
        MODEL_SPOOL.tablePrefix = code_;
        MODEL_SPOOL.codeForm = 1;
    }
    void read(int32_t& status) { SPLRD(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, code_, status); }
    // Reads the rows followed by #run, from a clean protocol; the status.
    int32_t readRows(std::vector<ControlRow> rows) {
        rows.push_back({"#run"});
        control(rows);
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = 0;
        read(status);
        return status;
    }
    // Defines magnifiers 1 and 2.
    static void twoMagnifiers() {
        MAGNIFIERS.count = 2;
        MAGNIFIERS.record[1].lucode = magnifierCode(1);
        MAGNIFIERS.record[2].lucode = magnifierCode(2);
    }
    static std::string sw(int32_t k) { return SPOOL_TABLE[static_cast<size_t>(k)].sw; }
    static std::string tableName(int32_t k) {
        return FIXEDTEXT::trimRight(SPOOL_TABLE[static_cast<size_t>(k)].table);
    }
};

TEST_F(ControlTest, RowValuesAndSwitches) {
    control({{"#ANISOT", "", "", "", "3", "1.5", "3"},
             {"#couran", "J", "", "", "", "1.5", "0"},
             {"#nemin", "Y", "", "", "", "1.5"},
             {"#anisot", "N", "", "", "", "9"},
             {"#anisot", "", "", "", "", "9", "", "MUSTER"},
             {"#beginn", "", "20100315", "dd.mm.yy"}});
    int32_t status = 0;
    read(status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_EQ(spoolKeywords(),
              (std::vector<std::string>{"#anisot", "#couran", "#nemin", "#beginn", "#eof"}));
    const SpoolEntry& first = SPOOL_TABLE[1];
    EXPECT_EQ(first.row, 1);
    EXPECT_EQ(first.intValue, 3);
    EXPECT_DOUBLE_EQ(first.value, 1500.0);
    EXPECT_EQ(first.sw, "  ");
    EXPECT_EQ(first.record.substr(0, 15), "#ANISOT        ");  // the row as written
    EXPECT_DOUBLE_EQ(SPOOL_TABLE[2].value, 1.5);
    EXPECT_DOUBLE_EQ(SPOOL_TABLE[3].value, 1.5);
    EXPECT_EQ(SPOOL_TABLE[4].date, "15.03.2010");
    EXPECT_EQ(SPOOL_TABLE[4].unit, "dd.mm.yy  ");
    // The closing entry carries the record count.
    EXPECT_EQ(SPOOL_TABLE[5].row, 6);
    EXPECT_EQ(SPOOL_TABLE[5].record.substr(0, 5), "#eof ");
}

// A control data set of keywords alone, and one whose switches are left
// out: the fields but the keyword are taken as blank (every row active)
// and 0.
TEST_F(ControlTest, OnlyTheKeywordIsRequired) {
    for (const std::vector<dbtest::Field>& fields :
         {std::vector<dbtest::Field>{{"KEYWORD", 'C', 15}},
          std::vector<dbtest::Field>{{"KEYWORD", 'C', 15}, {"REAL", 'N', 16, 6}}}) {
        console_.clear();
        std::vector<std::vector<std::string>> rows = {{"#run"}, {"#couran"}};
        if (fields.size() == 2) rows = {{"#run", ""}, {"#couran", "0.5"}};
        projecttest::writeTable(data(code_ + ".dbf"), fields, rows);
        int32_t status = 0;
        read(status);
        ASSERT_EQ(status, 0) << output();
        ASSERT_EQ(spoolKeywords(), (std::vector<std::string>{"#run", "#couran", "#eof"}));
        EXPECT_EQ(SPOOL_TABLE[2].sw, "  ");
        EXPECT_DOUBLE_EQ(SPOOL_TABLE[2].value, fields.size() == 2 ? 0.5 : 0.0);
        EXPECT_EQ(SPOOL_TABLE[2].date, std::string(10, ' '));
    }
}

// Rows the reading refuses, each with its warning and left out of the
// spool, the rows after them read (the input goes on and ends after its
// checks, status -1): a switch that is none of blank, j, y, n and r; a
// power of ten beyond those of single precision (in its own field); a value
// that no single holds (beyond 3.4e38, or 1e-38, below the smallest normal
// single); a keyword given again (also through its twin) with other values,
// whose first row stays. The same keyword again with the same values is
// harmless.
TEST_F(ControlTest, RowsThatWouldMisleadAreRefused) {
    struct Case {
        std::vector<ControlRow> rows;
        const char* message;
    };
    const Case cases[] = {
        {{{"#anisot", "ja", "", "", "", "0.5"}}, "Message  525 in INPUT"},
        {{{"#anisot", "x", "", "", "", "0.5"}}, "Message  525 in INPUT"},
        {{{"#epsg", "", "", "", "", "1", "999"}}, "Message 3040 in INPUT"},
        {{{"#epsg", "", "", "", "", "1", "999"}}, "(record 1 of demo.dbf), field EXP:"},
        {{{"#rho-mass", "", "", "kg/m3", "", "", "1e30"}}, "Field EXP       : the value  1.00000E+30 lies outside"},
        {{{"#epsg", "", "", "", "", "1", "-38"}}, "Message  510 in INPUT"},
        {{{"#epsg", "", "", "", "", "10", "38"}}, "Allowed: 1.2e-38 to 3.4e+38."},
        {{{"#anisot", "", "", "", "", "0.5"}, {"#anisot", "", "", "", "", "0.6"}}, "Message 3041 in INPUT"},
        {{{"#ende", "", "20101231"}, {"#end", "", "20111231"}}, "Message 3041 in INPUT"},
        {{{"#iterat", "", "", "", "10"}, {"#iterat", "j", "", "", "20"}}, "Message 3041 in INPUT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readRows(c.rows), -1) << c.message;
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(output().find("Message   45 in INPUT"), std::string::npos) << output();
        // The spool without the refused row (the first of a keyword given
        // twice kept), in any order of the classes.
        std::vector<std::string> expected = {"#eof", "#run"};
        if (c.rows.size() == 2) expected.push_back(c.rows[0].keyword);
        std::vector<std::string> spool = spoolKeywords();
        std::sort(expected.begin(), expected.end());
        std::sort(spool.begin(), spool.end());
        EXPECT_EQ(spool, expected) << c.message << output();
    }
    control({{"#anisot", "", "", "", "", "0.5"}, {"#anisot", "y", "", "", "", "0.5"}, {"#run"}, {"#run"}});
    int32_t status = 0;
    read(status);
    EXPECT_EQ(status, 0) << output();
}

// A keyword given again with other values (or through its twin) is refused
// at its later row, named as the keyword's other refusals are: the keyword
// and record of that row and the first field (datum, unit, real, exp,
// integer) where it differs, and, as what the row may hold, the
// first row's value, which stays in force: the spool holds it.
TEST_F(ControlTest, AKeywordGivenTwiceNamesTheFieldAndTheValueKept) {
    struct Case {
        std::vector<ControlRow> rows;
        int32_t language;
        const char* place;
        const char* text;
        const char* allowed;
    };
    const Case cases[] = {
        {{{"#anisot", "", "", "", "", "0.5"}, {"#anisot", "", "", "", "", "0.6"}},
         1,
         "Keyword #anisot (record 2 of demo.dbf), field REAL:",
         "Warning: Keyword #anisot is given twice with other values; the first holds.",
         "Allowed: 0.5 as in the first row of #anisot (record 1)."},
        {{{"#ende", "", "20101231"}, {"#end", "", "20111231"}},
         1,
         "Keyword #end (record 2 of demo.dbf), field DATUM:",
         "Warning: Keyword #end is given twice with other values; the first holds.",
         "Allowed: 31.12.2010 as in the first row of #ende (record 1)."},
        {{{"#iterat", "", "", "", "10"}, {"#iterat", "j", "", "", "20"}},
         1,
         "Keyword #iterat (record 2 of demo.dbf), field INTEGER:",
         "Warning: Keyword #iterat is given twice with other values; the first holds.",
         "Allowed: 10 as in the first row of #iterat (record 1)."},
        {{{"#q-unit", "", "", "m3/d"}, {"#q-unit", "", "", "l/s"}},
         1,
         "Keyword #q-unit (record 2 of demo.dbf), field UNIT:",
         "Warning: Keyword #q-unit is given twice with other values; the first holds.",
         "Allowed: m3/d as in the first row of #q-unit (record 1)."},
        {{{"#anisot", "", "", "", "", "2", "-1"}, {"#anisot", "", "", "", "", "0.5"}},
         2,
         "Schlüsselwort #anisot (Satz 2 von demo.dbf), Feld REAL:",
         "angegeben; die erste Zeile gilt.",
         "Zulässig: 0.2 wie in der ersten Zeile von #anisot (Satz 1)."},
        // A keyword shorter than its field is named as written, in both
        // languages ("#end", not "#end" padded to seven places).
        {{{"#ende", "", "20101231"}, {"#end", "", "20111231"}},
         2,
         "Schlüsselwort #end (Satz 2 von demo.dbf), Feld DATUM:",
         "Warning: Schlüsselwort #end ist zweimal mit verschiedenen Werten",
         "Zulässig: 31.12.2010 wie in der ersten Zeile von #ende (Satz 1)."},
        // The same real with another power of ten differs in exp: 1e-6 then
        // 1e-4 keeps the first row's power, -6.
        {{{"#epsst", "", "", "", "", "1", "-6"}, {"#epsst", "", "", "", "", "1", "-4"}},
         1,
         "Keyword #epsst (record 2 of demo.dbf), field EXP:",
         "Warning: Keyword #epsst is given twice with other values; the first holds.",
         "Allowed: -6 as in the first row of #epsst (record 1)."},
        // Another real and another power: the real, the earlier field, is
        // named with the first row's value, 2 x 10^-6.
        {{{"#epsst", "", "", "", "", "2", "-6"}, {"#epsst", "", "", "", "", "1", "-4"}},
         1,
         "Keyword #epsst (record 2 of demo.dbf), field REAL:",
         "Warning: Keyword #epsst is given twice with other values; the first holds.",
         "Allowed: 2e-06 as in the first row of #epsst (record 1)."},
        // Another real of the same power: the real is named with the first
        // row's real as written, 1 (1 x 10^-4 in force), not its whole value.
        {{{"#epsst", "", "", "", "", "1", "-4"}, {"#epsst", "", "", "", "", "2", "-4"}},
         1,
         "Keyword #epsst (record 2 of demo.dbf), field REAL:",
         "Warning: Keyword #epsst is given twice with other values; the first holds.",
         "Allowed: 1 as in the first row of #epsst (record 1)."},
    };
    const int32_t language = INSTALL.language;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        INSTALL.language = c.language;
        const int32_t status = readRows(c.rows);
        INSTALL.language = language;
        EXPECT_EQ(status, -1);
        const std::string out = output();
        const size_t place = out.find(c.place);
        ASSERT_NE(place, std::string::npos) << out;
        const size_t message = out.find("Message 3041 in INPUT", place);
        ASSERT_NE(message, std::string::npos) << out;
        EXPECT_NE(out.find(c.text, message), std::string::npos) << out;
        EXPECT_NE(out.find(c.allowed, message), std::string::npos) << out;
        // The first row in force.
        bool found = false;
        for (int32_t k = 1; k <= SPOOL_COUNT; ++k) {
            const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
            if (e.keyword.substr(0, 4) != c.rows[0].keyword.substr(0, 4)) continue;
            EXPECT_FALSE(found) << "one entry of the keyword";
            found = true;
            EXPECT_EQ(e.row, 1);
        }
        EXPECT_TRUE(found) << out;
    }
}

TEST_F(ControlTest, EntriesAreSortedByClassKeepingTheirOrder) {
    control({{"#zeit", "", "", "", "", "1"},
             {"#kf-ide"},
             {"#beginn", "", "", "", "", "1"},
             {"#smaske", "", "", "", "", "2"},
             {"#run"},
             {"#zeitei", "", "", "d"},
             {"#eof"},
             {"#statio"}});
    int32_t status = 0;
    read(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(spoolKeywords(), (std::vector<std::string>{"#run", "#zeitei", "#beginn", "#zeit", "#smaske",
                                                         "#kf-ide", "#eof", "#statio", "#eof"}));
    EXPECT_DOUBLE_EQ(SPOOL_TABLE[4].value, 1.0);
    EXPECT_DOUBLE_EQ(SPOOL_TABLE[5].value, 2.0);
    EXPECT_TRUE(RUN.unattended);
}

TEST_F(ControlTest, TablesOfRowsSwitchedR) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        std::vector<std::filesystem::path> tables;
        int32_t codeForm;
        bool magnifiers;
        std::vector<std::string> entries;  // switch and table name of each entry before "#eof"
    };
    const Case cases[] = {
        {"standard table in the data folder",
         {{"#aussch", "r", "", "u"}},
         {data("demoauss.dbf")},
         1,
         false,
         {"r  demoauss.dbf"}},
        {"standard table in the shared folder",
         {{"#aussch", "R"}},
         {shared("demoauss.dbf")},
         1,
         false,
         {"p  demoauss.dbf"}},
        {"both folders: the data folder wins",
         {{"#gwf", "r"}},
         {data("demogwf.dbf"), shared("demogwf.dbf")},
         1,
         false,
         {"r  demogwf.dbf"}},
        {"global and magnifier tables, one-character codes",
         {{"#kf", "r"}},
         {data("demokf0.dbf"), data("demokf1.dbf"), shared("demokf2.dbf")},
         1,
         true,
         {"rg demokf0.dbf", "rl demokf1.dbf", "pl demokf2.dbf"}},
        {"global table without the 0", {{"#kf", "r"}}, {shared("demokf.dbf")}, 1, true, {"pg demokf.dbf"}},
        {"numeric codes",
         {{"#kf", "r"}},
         {data("demokf.dbf"), data("demokf.d02")},
         2,
         true,
         {"rg demokf.dbf", "rl demokf.d02"}},
        {"time-dependent parameter table",
         {{"#parame", "r"}},
         {data("demopar0.dbf"), data("demoparz.dbf")},
         1,
         false,
         {"rg demopar0.dbf", "r  demoparz.dbf"}},
        {"missing perturbation table is dropped", {{"#stoeru", "r"}, {"#run"}}, {}, 1, false, {"   "}},
        // The lists of print and save times and of the period factors, in
        // the order of their classes (save 20, print 21, period 40).
        {"print, save and period lists",
         {{"#print", "r"}, {"#save", "r"}, {"#period", "r"}},
         {data("demoprin.dbf"), shared("demorett.dbf"), data("demoperi.dbf")},
         1,
         false,
         {"p  demorett.dbf", "r  demoprin.dbf", "r  demoperi.dbf"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(project_ / "data");
        std::filesystem::remove_all(shared("").parent_path());
        MAGNIFIERS = MagnifierGeometry{};
        ERRORLOGMOD::reset();
        MODEL_SPOOL.codeForm = c.codeForm;
        if (c.magnifiers) twoMagnifiers();
        for (const auto& t : c.tables) table(t);
        control(c.rows);
        int32_t status = 0;
        read(status);
        ASSERT_EQ(status, 0) << c.what << output();
        std::vector<std::string> got;
        for (int32_t k = 1; k < SPOOL_COUNT; ++k) {
            if (SPOOL_TABLE[static_cast<size_t>(k)].key7() == "#run   ") continue;
            got.push_back(sw(k) + " " + tableName(k));
        }
        if (got.empty()) got.push_back("   ");
        EXPECT_EQ(got, c.entries) << c.what;
    }
}

TEST_F(ControlTest, DensityTablesTakeTheUnitFactor) {
    table(data("demorh10.dbf"));
    table(data("demorh20.dbf"));
    control({{"#rh1", "r", "", "", "", "5"}, {"#rho-mass", "", "", "mg/l"}, {"#rh2", "r", "", "", "", "5"}});
    int32_t status = 0;
    read(status);
    ASSERT_EQ(status, 0) << output();
    // Before "#rho-mass" the factor of kg/m3.
    EXPECT_DOUBLE_EQ(SPOOL_TABLE[2].value, 1.0);
    EXPECT_DOUBLE_EQ(SPOOL_TABLE[3].value, 0.001);
}

TEST_F(ControlTest, MagnifiersSwitchedOffAreGone) {
    for (const char* keyword : {"#lupe", "#magnifier"}) {
        twoMagnifiers();
        control({{keyword, "n"}});
        int32_t status = 0;
        read(status);
        EXPECT_EQ(status, 0) << keyword;
        EXPECT_EQ(MAGNIFIERS.count, 0) << keyword;
        EXPECT_EQ(MAGNIFIERS.record[1].lucode, 0) << keyword;
    }
}

// An English twin or a short form switched "r" names the tables of the
// keyword it stands for, keeps its own keyword in the entry and sorts with
// its keyword.
TEST_F(ControlTest, TwinsNameTheTablesOfTheirKeyword) {
    struct Case {
        const char* keyword;
        std::filesystem::path table;
        const char* entry;  // switch and table name
    };
    const Case cases[] = {
        {"#time", data("demozeit.dbf"), "r  demozeit.dbf"},
        {"#well", data("demobrun.dbf"), "r  demobrun.dbf"},
        {"#waters", shared("demogewa.dbf"), "p  demogewa.dbf"},
        {"#climate", data("democlim.dbf"), ""},  // stands for "#klima", not "#clim"
        {"#climate", data("demoklim.dbf"), "r  demoklim.dbf"},
        {"#amask", data("demoamas.dbf"), "r  demoamas.dbf"},
        {"#boundmesh", data("demorast.dbf"), "r  demorast.dbf"},
        {"#bounds", data("demorabe.dbf"), "r  demorabe.dbf"},
        {"#gauges", data("demopest.dbf"), "r  demopest.dbf"},
        {"#gaugem", data("demopebe.dbf"), "r  demopebe.dbf"},
        {"#ld-ide", data("demodi-i.dbf"), "r  demodi-i.dbf"},
        {"#gwfunk", data("demogwfu.dbf"), "r  demogwfu.dbf"},
        {"#sector", data("demoauss.dbf"), "r  demoauss.dbf"},
        {"#initial", data("demoanf0.dbf"), "rg demoanf0.dbf"},
        {"#perturb", data("demostoe.dbf"), "r  demostoe.dbf"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(project_ / "data");
        std::filesystem::remove_all(shared("").parent_path());
        ERRORLOGMOD::reset();
        console_.clear();
        table(c.table);
        control({{c.keyword, "r"}, {"#run"}});
        int32_t status = 0;
        read(status);
        if (*c.entry == '\0') {
            EXPECT_GT(status, 0) << c.keyword;
            continue;
        }
        ASSERT_EQ(status, 0) << c.keyword << output();
        ASSERT_EQ(SPOOL_COUNT, 3) << c.keyword;
        EXPECT_EQ(sw(2) + " " + tableName(2), c.entry) << c.keyword;
        EXPECT_EQ(SPOOL_TABLE[2].keyword, FIXEDTEXT::fit(c.keyword, 15)) << c.keyword;
        EXPECT_EQ(SPOOL_TABLE[2].orderClass, keywordClass(primaryKeyword(SPOOL_TABLE[2].key7())))
            << c.keyword;
    }
}

// Every keyword sorts like the keyword it stands for; "#ld-ide", which the
// class table does not list, sorts as "#di-ide".
TEST_F(ControlTest, TwinsSortWithTheirKeyword) {
    for (const std::string& keyword : classKeywords()) {
        EXPECT_EQ(keywordClass(keyword), keywordClass(primaryKeyword(keyword))) << keyword;
    }
    control({{"#ld-ide"}, {"#zeit", "", "", "", "", "1"}, {"#di-ide"}, {"#run"}});
    int32_t status = 0;
    read(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(spoolKeywords(), (std::vector<std::string>{"#run", "#zeit", "#ld-ide", "#di-ide", "#eof"}));
}

TEST_F(ControlTest, DamagedControlDataSets) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        bool pa00;
        const char* message;
        const char* traceback;
    };
    const Case cases[] = {
        {"active keyword in no list",
         {{"#foobar"}},
         false,
         "Keyword #foobar         unknown.",
         "SPLPROOF|SPLRD|"},
        {"table keyword in no list", {{"#anisot", "r"}}, false, "Keyword #anisot         unknown.", "SPLRD|"},
        {"table of an English twin missing", {{"#well", "r"}}, false, "demobrun.dbf", "SPLRD|"},
        {"standard table missing", {{"#aussch", "r"}}, false, "The table of the keyword #aussch  is missing", "SPLRD|"},
        {"global parameter table missing", {{"#z", "r"}}, false, "demoz.dbf", "SPLRD|"},
        {"parameter table refused in a pa00 model",
         {{"#kf", "r"}},
         true,
         "Keyword #kf     is not allowed",
         "SPLRD|"},
        {"twin of a refused parameter table",
         {{"#pertur", "r"}},
         true,
         "Keyword #pertur is not allowed",
         "SPLRD|"},
        {"number that is none",
         {{"#iterat", "", "", "", "12a"}},
         false,
         "type of field INTEGER",
         "DBREADER|SPLRD|"},
        {"date that is none", {{"#beginn", "", "2010x315"}}, false, "", ""},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        console_.clear();
        MODEL_SPOOL.pa00 = c.pa00;
        control(c.rows);
        int32_t status = 0;
        read(status);
        if (*c.traceback == '\0') {
            EXPECT_EQ(status, 0) << c.what;
            continue;
        }
        expectFailure(c.what, status, c.message, c.traceback);
    }
}

TEST_F(ControlTest, TableLayerFaultsEndTheReading) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        char flag;
        const char* message;
    };
    // (Only the keyword is required.)
    std::vector<dbtest::Field> withoutKeyword(projecttest::controlFields().begin() + 1,
                                              projecttest::controlFields().end());
    const Case cases[] = {
        {"required field missing", withoutKeyword, ' ', "The required field keyword    is missing"},
        {"deleted row", projecttest::controlFields(), '*', "contains deleted records"},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        console_.clear();
        dbtest::Table t{c.fields,
                        {dbtest::record(c.fields, {"#run"}, c.flag), dbtest::record(c.fields, {"#run"})}};
        writeBytes(data("demo.dbf"), dbtest::tableBytes(t));
        int32_t status = 0;
        read(status);
        EXPECT_GT(status, 0) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(traceback(), "DBREADER|SPLRD|") << c.what;
    }
    // No table at all.
    std::filesystem::remove(data("demo.dbf"));
    ERRORLOGMOD::reset();
    int32_t status = 0;
    read(status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), "DBOPEN|SPLRD|");
}

TEST_F(ControlTest, NineHundredEntriesFillTheSpool) {
    std::vector<ControlRow> rows(900, ControlRow{"#anisot", "", "", "", "", "0.5"});
    control(rows);
    int32_t status = 0;
    read(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SPOOL_COUNT, 901);
    // One more row, even a template row, is one too many.
    rows.push_back(ControlRow{"#anisot", "", "", "", "", "", "", "muster"});
    control(rows);
    read(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("More than 900 entries were found in the control dataset."), std::string::npos);
    EXPECT_EQ(traceback(), "SPLRD|");
}

TEST_F(ControlTest, ListingGoesToTheProtocolAndTheTextArray) {
    CATINI("VELDRA", true);
    control({{"#anisot", "", "20100315", "unit", "12", "1.5", "3"}, {"#run"}});
    console_.feed("n\n");
    RUN.unattended = false;
    int32_t status = 0;
    read(status);
    ASSERT_EQ(status, 0) << output();
    const std::string expected = std::string("#anisot        ") + " " + "  " + " " + "15.03.2010" + " " +
                                 "unit      " + "      12" + "  1.50000E+03" + " " + std::string(12, ' ');
    const int32_t index = MEMNR("veldra");
    ASSERT_GT(index, 0);
    std::string line(80, ' ');
    MEMRC1(index, line, 1, 1, status);
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    ERRORLOGMOD::CATCLS();
    const std::string protocol = fileContent(project_ / "protokol.txt");
    EXPECT_NE(protocol.find("Veldra control dataset:\n\n" + FIXEDTEXT::trimRight(expected) + "\n#run "),
              std::string::npos)
        << protocol;
    // "#run" makes the run unattended: the listing is not offered.
    EXPECT_EQ(output().find("Internal veldra-text complete, show it"), std::string::npos);
}

TEST_F(ControlTest, ListingIsOfferedWhenSomebodyIsAsked) {
    control({{"#anisot", "", "", "", "", "1"}});
    RUN.unattended = false;
    console_.feed("n\n");
    int32_t status = 0;
    read(status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output().find("Internal veldra-text complete, show it (y/N) ?"), std::string::npos);
}

}  // namespace
