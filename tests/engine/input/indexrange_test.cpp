// Index-range parameter tables: constants, boxes of the global grid and of
// one magnifier, the merge with an existing array and the porosity merges.
#include "tests/support/grid_fixture.h"
#include "foundation/register/model_spool.h"

namespace {

std::vector<dbtest::Field> boxFields(const char* value = "W", const char* power = "WEXP") {
    return {{"I1", 'N', 4}, {"I2", 'N', 4},     {"J1", 'N', 4},  {"J2", 'N', 4},  {"K1", 'N', 3},
            {"K2", 'N', 3}, {value, 'N', 9, 3}, {power, 'N', 3}, {"COM", 'C', 10}};
}

class IndexRangeTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid(3, 4, 2);
        magnifier(1, 2, 2, 1, 2, 2, 3, 4, 1, 1);  // 2 x 4 x 1 cells under (2, 3..4, 1)
    }
    // Reads the entry of the keyword: a constant (switch blank) or a table
    // with the kind letter.
    int32_t read(const std::string& keyword, char kind, double value, float defaultValue,
                 const std::vector<std::vector<std::string>>& rows = {},
                 const std::string& table = "demokf0.dbf",
                 const std::vector<dbtest::Field>& fields = boxFields()) {
        if (kind != ' ') projecttest::writeTable(data(table), fields, rows);
        int32_t e = entry(1, keyword, table, kind, value, kind == ' ' ? ' ' : 'r');
        int32_t status = 0;
        READINDF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, defaultValue, status);
        return status;
    }
    static size_t cell(int i, int j, int k) { return gridShape(0).at(i, j, k); }
};

TEST_F(IndexRangeTest, ConstantForTheWholeGrid) {
    EXPECT_EQ(read("#kf", ' ', 0.0, kMissing), 0);
    EXPECT_EQ(reals("geokf"), std::vector<float>(24, kMissing));
    EXPECT_EQ(reals("lu!kf"), std::vector<float>(8, kMissing));
    EXPECT_EQ(read("#kf", ' ', 5e-4, kMissing), 0);
    EXPECT_EQ(reals("geokf"), std::vector<float>(24, 5e-4f));
    EXPECT_EQ(reals("lu!kf"), std::vector<float>(8, 5e-4f));
}

TEST_F(IndexRangeTest, BoxesOfTheGlobalTable) {
    EXPECT_EQ(read("#kf", 'g', 0.0, kMissing,
                   {{"2", "0", "3", "4", "1", "0", "2.5", "-3"},
                    {"3", "1", "1", "1", "1", "1", "7", ""},      // first column above the last: 1255
                    {"1", "1", "1", "1", "1", "3", "7", ""},      // beyond the layers: 1255
                    {"1", "1", "1", "1", "2", "2", "4", "50"}}),  // beyond the range: 510
              -1);
    const std::vector<float> kf = reals("geokf");
    EXPECT_FLOAT_EQ(kf[cell(2, 3, 1)], 0.0025f);
    EXPECT_FLOAT_EQ(kf[cell(2, 4, 1)], 0.0025f);
    EXPECT_EQ(kf[cell(2, 4, 2)], kMissing);
    EXPECT_EQ(kf[cell(1, 1, 2)], kMissing);
    EXPECT_NE(output().find("Message 1255 in INPUT"), std::string::npos) << output();
    // The value 4e50 decodes, but no single holds it: the line after
    // "Decode real is impossible" names its field and gives what single
    // precision holds.
    const size_t decode = output().find("Message  510 in INPUT");
    ASSERT_NE(decode, std::string::npos) << output();
    EXPECT_NE(output().rfind("record 4, field W:", decode), std::string::npos) << output();
    EXPECT_NE(output().find(" Allowed: 0 and magnitudes of 1.2e-38 to 3.4e+38.", decode), std::string::npos)
        << output();
    EXPECT_EQ(inputWarningCount(), 3);
    // The magnifier's cells under (2, 3..4, 1) take the box's value.
    for (float v : reals("lu!kf")) EXPECT_FLOAT_EQ(v, 0.0025f);
    // The factor of the entry, and the fields "wert" and "exp".
    EXPECT_EQ(read("#kf", 'g', 2.0, kMissing, {{"1", "3", "1", "4", "1", "2", "3", "-1"}}, "demokf0.dbf",
                   boxFields("WERT", "EXP")),
              0);
    for (float v : reals("geokf")) EXPECT_FLOAT_EQ(v, 0.6f);
}

TEST_F(IndexRangeTest, ZeroKeepsTheValueThatTheArrayHolds) {
    std::vector<float> thickness(24, 5.0f);
    int32_t status = 0;
    writeReals("geom", 3, 4, 2, thickness, status);
    EXPECT_EQ(read("#m", 'g', 0.0, 0.0f,
                   {{"1", "1", "1", "1", "1", "1", "2", ""}, {"2", "2", "1", "1", "1", "1", "0", ""}}),
              0);
    const std::vector<float> m = reals("geom");
    EXPECT_FLOAT_EQ(m[cell(1, 1, 1)], 2.0f);
    EXPECT_FLOAT_EQ(m[cell(2, 1, 1)], 5.0f);  // a value of 0 leaves the old one
    EXPECT_FLOAT_EQ(m[cell(3, 4, 2)], 5.0f);
}

// A box table of #kf over the conductivities of the parameter table: the
// cells outside its boxes have no value of it and keep theirs (the default
// "no value" of #kf is none), as do the magnifier's cells below them. The
// pressures of #p alone replace the initial state's everywhere: a cell
// outside its boxes has no pressure and starts from its head.
TEST_F(IndexRangeTest, CellsOutsideTheBoxesKeepTheValueThatTheArrayHolds) {
    int32_t status = 0;
    writeReals("geokf", 3, 4, 2, std::vector<float>(24, 1e-4f), status);
    writeReals("geop", 3, 4, 2, std::vector<float>(24, 150.0f), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read("#kf", 'g', 0.0, kMissing, {{"1", "1", "1", "1", "1", "1", "2.5", "-5"}}), 0);
    const std::vector<float> kf = reals("geokf");
    EXPECT_FLOAT_EQ(kf[cell(1, 1, 1)], 2.5e-5f);
    EXPECT_FLOAT_EQ(kf[cell(2, 1, 1)], 1e-4f);
    EXPECT_FLOAT_EQ(kf[cell(3, 4, 2)], 1e-4f);
    for (float v : reals("lu!kf")) EXPECT_FLOAT_EQ(v, 1e-4f);
    EXPECT_EQ(read("#p", 'g', 0.0, kMissing, {{"1", "1", "1", "1", "1", "1", "200", ""}}, "demop0.dbf"), 0);
    const std::vector<float> p = reals("geop");
    EXPECT_FLOAT_EQ(p[cell(1, 1, 1)], 200.0f);
    EXPECT_EQ(p[cell(2, 1, 1)], kMissing);
}

TEST_F(IndexRangeTest, MagnifierTableFirstCreatesTheGlobalArray) {
    EXPECT_EQ(read("#rh1", 'l', 0.001, 0.0f, {{"1", "2", "2", "0", "1", "0", "4", ""}}, "demorh11.dbf"), 0)
        << output();
    EXPECT_EQ(reals("georh1"), std::vector<float>(24, 0.0f));
    const std::vector<float> own = reals("lu!rh1");
    ASSERT_EQ(own.size(), 8u);
    EXPECT_FLOAT_EQ(own[2], 0.004f);  // cell (1, 2, 1) times the unit factor
    EXPECT_FLOAT_EQ(own[3], 0.004f);
    EXPECT_FLOAT_EQ(own[0], 0.0f);
    // A table of a magnifier that is not in use.
    EXPECT_EQ(read("#rh1", 'l', 0.0, 0.0f, {{"1", "1", "1", "1", "1", "1", "4", ""}}, "demorh12.dbf"), -1);
    EXPECT_NE(output().find("The global field georh1   is missing."), std::string::npos) << output();
}

// The range of an initial concentration is that of the table's unit, as
// for a value given in the row: under mg/l (the entry's factor 0.001) the
// upper end 1e15 mg/l runs, stored as 1e12 kg/m3, and 2e15 mg/l is refused
// by its field (INPUT 3040), though its 2e12 kg/m3 lies within the range.
TEST_F(IndexRangeTest, AConcentrationsRangeIsThatOfTheTablesUnit) {
    struct Case {
        const char* mantissa;
        int32_t status;
        float stored;  // kg/m3 in cell (1, 1, 1)
    };
    for (const Case& c : {Case{"2", -1, 0.0f}, Case{"1", 0, 1e12f}}) {
        SCOPED_TRACE(c.mantissa);
        const int32_t counted = inputWarningCount();
        EXPECT_EQ(read("#rh1", 'g', 0.001, 0.0f, {{"1", "1", "1", "1", "1", "1", c.mantissa, "15"}}, "demorh1.dbf"),
                  c.status)
            << output();
        EXPECT_FLOAT_EQ(reals("georh1")[cell(1, 1, 1)], c.stored);
        EXPECT_EQ(inputWarningCount(), counted + (c.status == 0 ? 0 : 1)) << output();
    }
    EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
}

// A table's value that no single holds (4e50) is refused with 510, its line
// "Allowed:" giving the range of the array's keyword where it has one (the
// one its values in range are checked against: 1 to 3.4e38 for the
// retardation factor, 0 to 1e5 m for the dispersivity, 0 to 1e15 for a
// concentration in the table's unit), else what a single holds (#kf).
TEST_F(IndexRangeTest, AValueNoSingleHoldsIsGivenItsArraysRange) {
    struct Case {
        const char* keyword;
        const char* table;
        const char* allowed;
    };
    const Case cases[] = {
        {"#retard", "demoret.dbf", "1 to 3.4e+38"},
        {"#ldisp", "demold.dbf", "0 to 100000"},
        {"#rh1", "demorh1.dbf", "0 to 1e+15"},
        {"#rhf", "demorhf.dbf", "0 to 1e+15"},
        {"#kf", "demokf0.dbf", "0 and magnitudes of 1.2e-38 to 3.4e+38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        ERRORLOGMOD::reset();
        console_.clear();
        EXPECT_EQ(read(c.keyword, 'g', 1.0, 0.0f, {{"1", "1", "1", "1", "1", "1", "4", "50"}}, c.table), -1);
        const size_t decode = output().find("Message  510 in INPUT");
        ASSERT_NE(decode, std::string::npos) << output();
        EXPECT_NE(output().rfind("record 1, field W:", decode), std::string::npos) << output();
        EXPECT_NE(output().find(" Allowed: " + std::string(c.allowed) + ".", decode), std::string::npos)
            << output();
    }
}

TEST_F(IndexRangeTest, PorosityMergeLetsTheParameterTableWin) {
    EXPECT_EQ(read("#ne", ' ', 0.1, 0.0f), 0);
    std::vector<float> pe(24, 0.0f);
    pe[5] = 0.25f;
    int32_t status = 0;
    writeReals("geope", 3, 4, 2, pe, status);
    std::vector<float> a(24), b(24);
    READINDNE("geone", 3, 4, 2, a, b, status);
    EXPECT_EQ(status, 0);
    const std::vector<float> ne = reals("geone");
    EXPECT_FLOAT_EQ(ne[5], 0.25f);
    EXPECT_FLOAT_EQ(ne[0], 0.1f);
    EXPECT_FALSE(exists("geope"));
    // Without a partner (a model without a parameter table) the values of
    // the rows stand.
    READINDS0("geone", 3, 4, 2, a, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(traceback(), "");
    EXPECT_EQ(reals("geone"), ne);
}

}  // namespace

namespace {

TEST_F(IndexRangeTest, TableWithoutItsValueFails) {
    std::vector<dbtest::Field> fields = boxFields();
    fields.erase(fields.begin() + 6);  // neither "w" nor "wert"
    ERRORLOGMOD::reset();
    EXPECT_GT(
        read("#kf", 'g', 0.0, kMissing, {{"1", "1", "1", "1", "1", "1", "", "2"}}, "demokf0.dbf", fields), 0);
    EXPECT_EQ(traceback(), "DBREADER|READINDG|READINDF|") << output();
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    EXPECT_FALSE(exists("geokf"));
}

}  // namespace
