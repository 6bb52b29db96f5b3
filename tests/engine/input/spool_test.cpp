// The model spool: folders, model name, dimensions from the global
// parameter table or the dimension table, origin, and its failures.
#include <functional>

#include "tests/support/input_fixture.h"
#include "foundation/register/model_spool.h"

namespace {

namespace fs = std::filesystem;

// A global parameter table whose last record carries is, jz and mg; lupe
// is the width of its magnifier field (0: none).
void parameterTable(const fs::path& file, const std::string& is, const std::string& jz, const std::string& mg,
                    int lupeWidth) {
    // The first record, 2, 2 and 1, is there to be passed over: a reader that stopped at it would
    // find one column instead of the size under test.
    std::vector<dbtest::Field> fields = {{"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}};
    if (lupeWidth > 0) fields.push_back({"LUPE", 'C', lupeWidth});
    projecttest::writeTable(file, fields, {{"2", "2", "1", ""}, {is, jz, mg, ""}});
}

class SpoolTest : public InputFixture {
  protected:
    // The control data set holds just #run, so each test adds only the tables it is about.
    void SetUp() override {
        InputFixture::SetUp();
        control({{"#run"}});
    }
};

TEST_F(SpoolTest, FoldersAndModelName) {
    int32_t status = 0;
    SPOOL(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(MODEL_SPOOL.dataFolder, (project_ / "data").string());
    // shared("") names the folder with an empty last part; parent_path() takes that off, leaving
    // the plain folder to compare.
    EXPECT_EQ(MODEL_SPOOL.sharedFolder, shared("").parent_path().string());
    EXPECT_TRUE(MODEL_SPOOL.sharedGiven);
    EXPECT_EQ(MODEL_SPOOL.modelName, "demo");
    EXPECT_EQ(MODEL_SPOOL.tablePrefix, "demo");
    // The list ends with #eof, though the test names only #run.
    EXPECT_EQ(spoolKeywords(), (std::vector<std::string>{"#run", "#eof"}));
}

TEST_F(SpoolTest, ModelNameIsLowerCaseAndGivesThePrefix) {
    struct Case {
        const char* code;
        const char* control;
        const char* prefix;
    };
    // The three codes cover upper case, a code shorter than four characters and one that is
    // longer. Only the prefix is cut: Wells4 reads its control data set from wells4.dbf but its
    // dimensions from welldime.dbf.
    for (const Case& c : {Case{"ABCD", "abcd.dbf", "abcd"}, Case{"ab", "ab.dbf", "ab"},
                          Case{"Wells4", "wells4.dbf", "well"}}) {
        INSTALL.projectCode = c.code;
        projecttest::writeControl(data(c.control), {{"#run"}});
        projecttest::writeDimensions(data(std::string(c.prefix) + "dime.dbf"), 3, 4, 5);
        int32_t status = 0;
        SPOOL(status);
        EXPECT_EQ(status, 0) << c.code << output();
        EXPECT_EQ(MODEL_SPOOL.tablePrefix, c.prefix);
        EXPECT_EQ(MODEL_SPOOL.m, 3) << c.code;
    }
}

TEST_F(SpoolTest, DimensionsFromTheGlobalParameterTable) {
    struct Case {
        // form and pa00 are the values expected in MODEL_SPOOL; lupeWidth is the width of the LUPE
        // field written to the tables, 0 leaving the field out.
        const char* what;
        std::vector<const char*> tables;  // pa00, par0 or para, in the data folder
        int lupeWidth;
        int32_t form;
        bool pa00;
    };
    // The width of LUPE decides the form only for para: 1 gives form 1, while 2 or no such field
    // gives form 2. With par0 the form is 1 even at width 2, and with pa00 it is 2.
    const Case cases[] = {
        {"pa00 wins over par0", {"demopa00.dbf", "demopar0.dbf"}, 2, 2, true},
        {"par0: one-character codes", {"demopar0.dbf"}, 2, 1, false},
        {"para with a narrow lupe", {"demopara.dbf"}, 1, 1, false},
        {"para with a wide lupe", {"demopara.dbf"}, 2, 2, false},
        {"para without lupe", {"demopara.dbf"}, 0, 2, false},
    };
    for (const Case& c : cases) {
        // All three names are removed, not just those of the case before, because a demopa00.dbf
        // left from the first case would win over the later tables. fs::remove does not throw when
        // the file is absent.
        for (const char* t : {"demopa00.dbf", "demopar0.dbf", "demopara.dbf"}) fs::remove(data(t));
        // The table counts grid lines, one more than cells: 101 and 81 give 100 columns and 80
        // rows. The 3 layers are taken as they are.
        for (const char* t : c.tables) parameterTable(data(t), "101", "81", "3", c.lupeWidth);
        // The dimension and origin tables are not read beside them.
        projecttest::writeDimensions(data("demodime.dbf"), 7, 7, 7);
        // The values differ from those expected, so reading either table would show: m would be 7,
        // or x0 would be 100 instead of 0.
        projecttest::writeOrigin(data("demoursp.dbf"), "100", "200");
        // Starts from default values, so that no size, form or flag from the case before can
        // satisfy the checks.
        MODEL_SPOOL = ModelSpool{};
        int32_t status = 0;
        SPOOL(status);
        ASSERT_EQ(status, 0) << c.what << output();
        EXPECT_EQ(MODEL_SPOOL.m, 100) << c.what;
        EXPECT_EQ(MODEL_SPOOL.n, 80) << c.what;
        EXPECT_EQ(MODEL_SPOOL.l, 3) << c.what;
        EXPECT_EQ(MODEL_SPOOL.codeForm, c.form) << c.what;
        EXPECT_EQ(MODEL_SPOOL.pa00, c.pa00) << c.what;
        EXPECT_EQ(RUN.magnifierMode, c.form == 2 ? MagnifierMode::Wide : MagnifierMode::Narrow) << c.what;
        EXPECT_FALSE(MODEL_SPOOL.dimensionTable) << c.what;
        EXPECT_EQ(MODEL_SPOOL.x0, 0.0) << c.what;
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

TEST_F(SpoolTest, DimensionAndOriginTables) {
    // Two data rows and a template row: the last data row counts.
    projecttest::writeTable(shared("demodime.dbf"),
                            {{"M", 'N', 6}, {"N", 'N', 6}, {"L", 'N', 4}, {"COM", 'C', 10}},
                            {{"5", "6", "1", ""}, {"50", "60", "2", ""}, {"9", "9", "9", "muster"}});
    // The origin has to be kept in double: near 5.7 million a float moves in steps of 0.5 and
    // would lose the .25.
    projecttest::writeOrigin(data("demoursp.dbf"), "4512345.5", "5678901.25");
    int32_t status = 0;
    SPOOL(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(MODEL_SPOOL.m, 50);
    EXPECT_EQ(MODEL_SPOOL.n, 60);
    EXPECT_EQ(MODEL_SPOOL.l, 2);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 4512345.5);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.y0, 5678901.25);
    EXPECT_TRUE(MODEL_SPOOL.dimensionTable);
    EXPECT_TRUE(MODEL_SPOOL.originTable);
    EXPECT_EQ(MODEL_SPOOL.codeForm, 1);
    // The dimension table lies in the shared folder and is reported with "(path)", the origin
    // table in the data folder without it.
    EXPECT_NE(output().find(" Read demodime.dbf (path):"), std::string::npos);
    EXPECT_NE(output().find(" Read demoursp.dbf:"), std::string::npos);
}

TEST_F(SpoolTest, SharedFolderDefaultsToTheDataFolder) {
    projecttest::writeProject(root_.path(), code_, false);
    resetFilename();
    int32_t status = 0;
    SPOOL(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_FALSE(MODEL_SPOOL.sharedGiven);
    EXPECT_EQ(MODEL_SPOOL.sharedFolder, MODEL_SPOOL.dataFolder);
}

TEST_F(SpoolTest, Failures) {
    struct Case {
        const char* what;
        // Run inside the loop, after the common state is rebuilt, so each function only has to
        // bring in its own defect.
        std::function<void()> prepare;
        const char* message;
        // The routines are listed from the innermost outwards, each followed by a bar, so SPOOL
        // comes last.
        const char* traceback;
    };
    const Case cases[] = {
        {"no control data set", [&] { fs::remove(data("demo.dbf")); },
         "Veldra-control-dataset not found:", "SPOOL|"},
        {"sizes that are no numbers", [&] { parameterTable(data("demopar0.dbf"), "1x1", "81", "3", 1); },
         "It is impossible to calculate the dimension", "SPLDIM|SPOOL|"},
        {"no columns", [&] { parameterTable(data("demopar0.dbf"), "0", "81", "3", 1); },
         "dBASE-dataset contains empty records", "SPLDIM|SPOOL|"},
        {"dimension table without its fields",
         [&] {
             // The table has a single field X, so the search for the required fields already fails
             // at m.
             projecttest::writeTable(data("demodime.dbf"), {{"X", 'N', 3}}, {{"1"}});
         },
         "The required field m          is missing", "DBREADER|READDIM|SPOOL|"},
        {"unknown keyword", [&] { control({{"#foobar"}}); }, "Keyword #foobar         unknown.",
         "SPLPROOF|SPLRD|SPOOL|"},
    };
    for (const Case& c : cases) {
        // The order matters: the folder is emptied of the last case's tables, a valid control data
        // set is written, and only then does prepare() spoil something. Were control() called
        // later, it would bring back the file that the first case deletes.
        fs::remove_all(project_ / "data");
        control({{"#run"}});
        // Clears the record of the failure before, as each case compares a traceback of its own.
        ERRORLOGMOD::reset();
        console_.clear();
        c.prepare();
        int32_t status = 0;
        SPOOL(status);
        expectFailure(c.what, status, c.message, c.traceback);
    }
}

TEST_F(SpoolTest, MissingControlDataSetNamesItsPath) {
    fs::remove(data("demo.dbf"));
    int32_t status = 0;
    SPOOL(status);
    // Only the sign is checked: a failure gives a status above 0.
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Veldra-control-dataset not found:"), std::string::npos);
    EXPECT_NE(output().find("/data/demo.dbf"), std::string::npos);
}

}  // namespace
