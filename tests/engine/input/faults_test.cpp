// Faults: direction factors per cell of the global grid and of every
// defined magnifier, all 1 where the table names no cell, with the
// warnings of rows that cannot be taken and the question about zero factors.
#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "engine/input/input_walk.h"
#include "foundation/register/magnifiers.h"
#include "engine/input/subinp_readers.h"

namespace {

using projecttest::writeTable;

// A model of 5 x 4 x 2 cells with magnifier 1 (4 x 4 x 1 cells) defined and
// magnifier 2 not.
class FaultTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        gridWithMagnifier(5, 4, 2, 2, 1, {2, 2, 1}, 4, 4, 1);
    }
    // Reads the fault table of the rows (lupe, is, jz, mg, stox, stoy,
    // stoz, com) with a buffer of three reals per cell of the largest grid.
    int32_t readFaults(const std::vector<std::vector<std::string>>& rows) {
        writeTable(data("demosto.dbf"),
                   {{"LUPE", 'C', 2},
                    {"IS", 'N', 4},
                    {"JZ", 'N', 4},
                    {"MG", 'N', 3},
                    {"STOX", 'N', 8, 3},
                    {"STOY", 'N', 8, 3},
                    {"STOZ", 'N', 8, 3},
                    {"COM", 'C', 8}},
                   rows);
        oneEntry("#stoeru", "demosto.dbf");
        std::vector<float> buffer(3 * 40, -7.0f);
        int32_t entry = 1;
        int32_t status = 0;
        READSTO("", "", entry, buffer, status);
        return status;
    }
    // The factors of cell (i, j, k) of grid g.
    static std::vector<float> factors(int32_t g, int32_t i, int32_t j, int32_t k) {
        std::vector<float> f(3);
        int32_t status = 0;
        MEMRR4(MEMNR(g == 0 ? "geosto" : magnifierPrefix(g) + "sto"), f, 1, 3, i, i, j, j, k, k, status);
        return f;
    }
    static std::vector<float> all(const std::string& name) {
        int32_t status = 0;
        return namedReals(name, status);
    }
};

TEST_F(FaultTest, FactorsOfTheNamedCells) {
    EXPECT_EQ(readFaults({{"", "3", "4", "2", "0.1", "0.1", "1.0", ""},
                          {"1", "4", "1", "1", "0.5", "0.25", "2", ""},
                          {"", "1", "1", "1", "0.3", "0.3", "0.3", ""},
                          {"", "1", "1", "1", "0.7", "0.7", "0.7", ""},  // the later row wins
                          {"", "5", "4", "2", "9", "9", "9", "muster"}}),
              0)
        << output();
    EXPECT_EQ(factors(0, 3, 4, 2), (std::vector<float>{0.1f, 0.1f, 1.0f}));
    EXPECT_EQ(factors(0, 1, 1, 1), (std::vector<float>{0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(factors(1, 4, 1, 1), (std::vector<float>{0.5f, 0.25f, 2.0f}));
    // Every other factor stays 1.
    std::vector<float> global = all("geosto");
    ASSERT_EQ(global.size(), 3u * 40);
    EXPECT_EQ(std::count(global.begin(), global.end(), 1.0f), 3 * 40 - 5);
    std::vector<float> magnifier = all(magnifierPrefix(1) + "sto");
    ASSERT_EQ(magnifier.size(), 3u * 16);
    EXPECT_EQ(std::count(magnifier.begin(), magnifier.end(), 1.0f), 3 * 16 - 3);
    EXPECT_EQ(MEMNR(magnifierPrefix(2) + "sto"), 0);
    // A second table starts again from factors 1.
    EXPECT_EQ(readFaults({{"", "2", "2", "2", "0.5", "1", "1", ""}}), 0);
    EXPECT_EQ(factors(0, 3, 4, 2), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(factors(1, 4, 1, 1), (std::vector<float>{1, 1, 1}));
}

TEST_F(FaultTest, RowsThatCannotBeTaken) {
    struct Case {
        const char* what;
        std::vector<std::string> row;
        bool subModel;
        const char* message;  // "" none
        int32_t status;
    };
    const Case cases[] = {
        {"magnifier code unreadable",
         {"#", "1", "1", "1", "0.5", "1", "1", ""},
         false,
         "The local grid refinement name is unknown.",
         -1},
        {"magnifier above the count",
         {"3", "1", "1", "1", "0.5", "1", "1", ""},
         false,
         "The boundary condition is outside the reservoir or",
         -1},
        {"magnifier not defined",
         {"2", "1", "1", "1", "0.5", "1", "1", ""},
         false,
         "The boundary condition is outside the reservoir or",
         -1},
        {"magnifier not defined in a sub-model", {"2", "1", "1", "1", "0.5", "1", "1", ""}, true, "", 0},
        {"cell outside the section", {"", "5", "1", "1", "0.5", "1", "1", ""}, true, "", 0},
        {"column beyond the grid",
         {"", "6", "1", "1", "0.5", "1", "1", ""},
         false,
         "kf anomaly line is incorrect.",
         -1},
        {"layer beyond the magnifier",
         {"1", "1", "1", "2", "0.5", "1", "1", ""},
         false,
         "kf anomaly line is incorrect.",
         -1},
        {"negative factor",
         {"", "1", "1", "1", "-0.5", "1", "1", ""},
         false,
         "kf anomaly line is incorrect.",
         -1},
    };
    for (const Case& c : cases) {
        subModel(c.subModel, 4, 4, 2);
        EXPECT_EQ(readFaults({c.row}), c.status) << c.what;
        expectRowWarning(c.what, c.message);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
    // A negative factor is stored all the same, a cell outside is not.
    EXPECT_EQ(factors(0, 1, 1, 1), (std::vector<float>{-0.5f, 1, 1}));
}

TEST_F(FaultTest, ZeroFactorsAskOnce) {
    const std::vector<std::vector<std::string>> rows = {{"", "1", "1", "1", "1", "1", "0", ""},
                                                        {"", "2", "1", "1", "0", "1", "1", ""},
                                                        {"", "3", "1", "1", "0.5", "1", "1", ""}};
    struct Case {
        const char* answer;
        int32_t status;
        size_t rowWarnings;
    };
    // Yes accepts every zero factor of the table; no reports each row with
    // one, and the rows are stored all the same.
    const Case cases[] = {{"y\n", 0, 0}, {"n\n", -1, 2}};
    for (const Case& c : cases) {
        console_.feed(c.answer);
        EXPECT_EQ(readFaults(rows), c.status) << c.answer;
        EXPECT_EQ(occurrences("kf anomaly zero was found."), 1u) << c.answer << output();
        EXPECT_EQ(occurrences(" (Y/n) ?"), 1u) << c.answer;
        EXPECT_EQ(occurrences("kf anomaly line is incorrect."), c.rowWarnings) << c.answer;
        EXPECT_EQ(factors(0, 1, 1, 1), (std::vector<float>{1, 1, 0})) << c.answer;
        EXPECT_EQ(factors(0, 2, 1, 1), (std::vector<float>{0, 1, 1})) << c.answer;
    }
    // The zero-factor warning does not count among the input warnings.
    EXPECT_EQ(inputWarningCount(), 2);
}

}  // namespace
