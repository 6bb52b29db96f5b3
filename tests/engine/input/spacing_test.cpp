// Grid spacing from the grid-line coordinates of the global parameter table,
// and the model section.
#include "tests/support/grid_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"

namespace {

using gridtest::Row;

// X and Y hold two decimals in 12 characters, wide enough for a value in exponent form such as
// -1.0E+38.
const std::vector<dbtest::Field> kCoordinates = {{"LUPE", 'C', 1}, {"IS", 'N', 4},    {"JZ", 'N', 4},
                                                 {"MG", 'N', 3},   {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                                                 {"COM", 'C', 10}};

class SpacingTest : public gridtest::GridFixture {
  protected:
    // Writes the rows as the coordinate table, runs the reader on it and hands back its status.
    // The status starts at 0, so a 0 in a test means that the reader left it there or set it so.
    int32_t read(const std::vector<Row>& rows) {
        gridtest::writeRows(data("demopar0.dbf"), kCoordinates, rows);
        int32_t status = 0;
        READDXDY(data("demopar0.dbf").string(), false, status);
        return status;
    }
    // Coordinates are passed as text, not as numbers, so that a test can leave one empty: a node
    // then gives the line of one direction only, as node(2, 1, 1, "150", "") does for its column.
    static Row node(int is, int jz, int mg, const char* x, const char* y) {
        return {{"IS", std::to_string(is)},
                {"JZ", std::to_string(jz)},
                {"MG", std::to_string(mg)},
                {"X", x},
                {"Y", y}};
    }
};

TEST_F(SpacingTest, WidthsAndOriginFromTheGridLines) {
    grid(2, 1, 2);
    // Two columns need three grid lines in x, one row needs two in y. Widths are differences of
    // neighbouring lines: 150 - 100 = 50, 250 - 150 = 100 and 400 - 500 = -100. The two rows of
    // layer 2 carry 7 and 9, which must not turn up in any width or in the origin.
    const int32_t status =
        read({node(1, 1, 1, "100", "500"), node(1, 1, 2, "7", "7"), node(2, 1, 1, "150", ""),
              node(3, 1, 1, "250", ""), node(1, 2, 1, "", "400"), node(3, 2, 2, "9", "9")});
    EXPECT_EQ(status, -1);  // the negative row height
    EXPECT_EQ(reals("geodx"), (std::vector<float>{50.0f, 100.0f}));
    EXPECT_EQ(reals("geody"), (std::vector<float>{-100.0f}));
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 100.0);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.y0, 500.0);
    EXPECT_NE(output().find("coordinates result in negative step width: JZ:   1 ->   2"), std::string::npos)
        << output();
    EXPECT_EQ(inputWarningCount(), 0);  // shown directly, not as an input warning
}

TEST_F(SpacingTest, LaterRowOfANodeWinsAndGridLinesMustIncrease) {
    grid(2, 1, 1);
    // Node (2, 1, 1) comes twice, with 10 and then 5. The later value gives 5 - 0 = 5 and 30 - 5 =
    // 25; the earlier one would have given 10 and 20.
    EXPECT_EQ(read({node(1, 1, 1, "0", "0"), node(2, 1, 1, "10", ""), node(3, 1, 1, "30", ""),
                    node(2, 1, 1, "5", ""), node(1, 2, 1, "", "20")}),
              0)
        << output();
    EXPECT_EQ(reals("geodx"), (std::vector<float>{5.0f, 25.0f}));
    EXPECT_EQ(reals("geody"), (std::vector<float>{20.0f}));
    // Two grid lines on one coordinate give a width of 0, which the reader
    // writes as it is (the model build takes it as 0.05 m), and so does a
    // tiny width; only a grid line below the one before (a width below 0)
    // is refused with error 561, the widths written all the same.
    struct Case {
        // x2 is the coordinate of the middle grid line, between lines at 0 and 30. The first width
        // therefore equals x2 and the second is 30 less that: -5 gives -5 and 35.
        const char* x2;
        int32_t status;
        float width;
    };
    for (const Case& c : {Case{"0", 0, 0.0f}, Case{"0.01", 0, 0.01f}, Case{"-5", -1, -5.0f},
                          Case{"-0.01", -1, -0.01f}}) {
        SCOPED_TRACE(c.x2);
        // Output gathers over the cases, so a message left from the one before would spoil the
        // search for the step-width text below.
        console_.clear();
        EXPECT_EQ(read({node(1, 1, 1, "0", "0"), node(2, 1, 1, c.x2, ""), node(3, 1, 1, "30", ""),
                        node(1, 2, 1, "", "20")}),
                  c.status);
        // Stops here on a wrong size, since the next lines index both elements.
        ASSERT_EQ(reals("geodx").size(), 2u);
        EXPECT_FLOAT_EQ(reals("geodx")[0], c.width);
        EXPECT_FLOAT_EQ(reals("geodx")[1], 30.0f - c.width);
        // Compares two truth values, so the message must appear when the status is not 0 and must
        // be absent when it is 0.
        EXPECT_EQ(output().find("coordinates result in negative step width: IS:   1 ->   2") != std::string::npos,
                  c.status != 0)
            << output();
    }
    // Coordinates that no grid has (the no-value mark among them).
    console_.clear();
    EXPECT_EQ(read({node(1, 1, 1, "-1.0E+38", "0"), node(2, 1, 1, "10", ""), node(3, 1, 1, "30", ""),
                    node(1, 2, 1, "", "20")}),
              -1);
    EXPECT_NE(output().find("Field X         : the value -1.00000E+38 lies outside"), std::string::npos)
        << output();
}

TEST_F(SpacingTest, BadTablesWriteNothing) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"node outside the grid",
         {node(1, 1, 1, "0", "0"), node(2, 1, 1, "1", ""), node(3, 1, 1, "2", ""), node(1, 2, 1, "", "1"),
          node(4, 1, 1, "3", "")},
         "Message  550 in INPUT"},
        {"grid line without its node",
         {node(1, 1, 1, "0", "0"), node(3, 1, 1, "2", ""), node(1, 2, 1, "", "1")},
         "Message  531 in INPUT"},
    };
    for (const Case& c : cases) {
        grid(2, 1, 1);
        // Both tables put their first node at 0, so an origin of 5 can only be left over from
        // here: a reader that stored the origin before refusing the table would be noticed.
        MODEL_SPOOL.x0 = 5.0;
        console_.clear();
        EXPECT_EQ(read(c.rows), -1) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_FALSE(exists("geodx")) << c.what;
        EXPECT_FALSE(exists("geody")) << c.what;
        EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 5.0) << c.what;
    }
}

// The model section.
class SectionTest : public gridtest::GridFixture {
  protected:
    // The base set-up runs first, then the grid of 30 columns, 20 rows and 3 layers is laid on it.
    // The tests below rely on these limits, for instance with 31 as the first column outside.
    void SetUp() override {
        GridFixture::SetUp();
        grid(30, 20, 3);
    }
    // Nothing here resets MODEL_SECTION, so a section read earlier in a test is still there at the
    // next call. The tests use this to show that refused rows and template rows leave it alone.
    int32_t read(const std::vector<std::vector<std::string>>& rows, bool withK2 = true) {
        std::vector<dbtest::Field> fields = {
            {"I1", 'N', 4}, {"I2", 'N', 4}, {"J1", 'N', 4}, {"J2", 'N', 4}, {"K1", 'N', 3}};
        if (withK2) fields.push_back({"K2", 'N', 3});
        fields.push_back({"COM", 'C', 10});
        projecttest::writeTable(data("demoauss.dbf"), fields, rows);
        int32_t e = entry(1, "#aussch", "demoauss.dbf");
        int32_t status = 0;
        READAUSS(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
        return status;
    }
    // Gathers the six bounds in the order of the table's fields, so that one comparison covers
    // them all and a failure prints them together.
    static std::vector<int32_t> section() {
        const ModelSection& s = MODEL_SECTION;
        return {s.i1, s.i2, s.j1, s.j2, s.k1, s.k2};
    }
};

TEST_F(SectionTest, RowsGiveTheSection) {
    // An upper bound of 0 takes the value of its lower bound: 3 and 0 become 3 to 3. A table
    // without K2 is treated alike, K1 = 2 giving layers 2 to 2.
    EXPECT_EQ(read({{"3", "0", "5", "0", "1", "0"}}), 0) << output();
    EXPECT_EQ(section(), (std::vector<int32_t>{3, 3, 5, 5, 1, 1}));
    EXPECT_EQ(read({{"2", "4", "6", "9", "2", "", ""}}, false), 0) << output();
    EXPECT_EQ(section(), (std::vector<int32_t>{2, 4, 6, 9, 2, 2}));
    // An invalid row warns and changes nothing; a valid one after it and the
    // later of two valid rows stand.
    EXPECT_EQ(read({{"1", "31", "1", "1", "1", "1"}}), -1);
    EXPECT_EQ(section(), (std::vector<int32_t>{2, 4, 6, 9, 2, 2}));
    EXPECT_NE(output().find("The sector is incorrect."), std::string::npos);
    // The status stays at -1 although two valid rows follow the refused one; of those two the last
    // gives the section.
    EXPECT_EQ(read({{"1", "31", "1", "1", "1", "1"},
                    {"1", "2", "1", "2", "1", "2"},
                    {"7", "8", "7", "8", "1", "3"}}),
              -1);
    EXPECT_EQ(section(), (std::vector<int32_t>{7, 8, 7, 8, 1, 3}));
    // Only template rows: nothing changes.
    EXPECT_EQ(read({{"1", "1", "1", "1", "1", "1", "Muster"}}), 0);
    EXPECT_EQ(section(), (std::vector<int32_t>{7, 8, 7, 8, 1, 3}));
}

TEST_F(SectionTest, SubModelDropsTheMagnifiersBesideIt) {
    // Both magnifiers lie under columns 10 to 20, rows 1 to 5 and layers 1 to 3 of the global
    // grid.
    magnifier(1, 2, 2, 1, 10, 20, 1, 5, 1, 3);
    magnifier(2, 2, 2, 1, 10, 20, 1, 5, 1, 3);
    MODEL_SECTION.subModel = true;
    // Column 10 is the last of the section and the first of the magnifiers, and this one shared
    // column is enough to keep them. The next read ends at column 9, so nothing is shared and both
    // go, the count falling to 0.
    EXPECT_EQ(read({{"1", "10", "1", "20", "1", "3"}}), 0);
    EXPECT_TRUE(magnifierInUse(1));
    EXPECT_EQ(MAGNIFIERS.count, 2);
    EXPECT_EQ(read({{"1", "9", "1", "20", "1", "3"}}), 0);
    EXPECT_FALSE(magnifierInUse(1));
    EXPECT_FALSE(magnifierInUse(2));
    EXPECT_EQ(MAGNIFIERS.count, 0);
}

}  // namespace
