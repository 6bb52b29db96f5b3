// The initial state: pressures and partial densities of the global grid and
// of the magnifiers from one table, read by the global reader and then by
// one reader per magnifier.
#include <cmath>

#include "tests/support/grid_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"

namespace {

using gridtest::Row;

const std::vector<dbtest::Field> kFields = {
    {"LUPE", 'C', 1},    {"IS", 'N', 4},      {"JZ", 'N', 4},    {"MG", 'N', 3},      {"P", 'N', 8, 3},
    {"PE", 'N', 3},      {"MIG1", 'N', 8, 3}, {"MIG1E", 'N', 3}, {"MIG2", 'N', 8, 3}, {"MIG2E", 'N', 3},
    {"MIG3", 'N', 8, 3}, {"MIG3E", 'N', 3},   {"COM", 'C', 10}};

void expectValues(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < actual.size(); ++k) EXPECT_FLOAT_EQ(actual[k], expected[k]) << what << " " << k;
}

Row cell(const char* lupe, int is, int jz, Row fields) {
    fields["LUPE"] = lupe;
    fields["IS"] = std::to_string(is);
    fields["JZ"] = std::to_string(jz);
    fields["MG"] = "1";
    return fields;
}

class InitialStateTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid(2, 2, 1);
        magnifier(1, 2, 1, 1, 1, 1, 1, 1, 1, 1);  // 2 x 1 cells under global cell (1, 1)
        magnifier(3, 1, 2, 1, 2, 2, 2, 2, 1, 1);  // 1 x 2 cells under global cell (2, 2)
        RUN.control.transport.nrho = 2;
        MODEL_TIME.densityUnit = 3;  // mg/l
    }
    // Reads the table as the input walk does: the global reader, then the
    // reader of each magnifier whose rows come next.
    int32_t read(const std::vector<Row>& rows, std::vector<int32_t>* order = nullptr) {
        gridtest::writeRows(data("demoanfa.dbf"), kFields, rows);
        int32_t e = entry(1, "#anfang", "demoanfa.dbf", 'g');
        int32_t next = 0;
        int32_t row = 0;
        int32_t status = 0;
        READANFA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 8, next, row, status);
        int32_t worst = status;
        while (next > 0 && status <= 0) {
            if (order != nullptr) order->push_back(next);
            const GridShape g = gridShape(next);
            READANFL(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, next, g.m, g.n, g.l, next, row,
                     status);
            worst = std::max(worst, status) > 0 ? std::max(worst, status) : std::min(worst, status);
        }
        return worst;
    }
};

TEST_F(InitialStateTest, GlobalAndMagnifierRowsOfOneTable) {
    std::vector<int32_t> order;
    const int32_t status =
        read({cell("0", 1, 1, {{"P", "3.2"}, {"PE", "2"}, {"MIG1", "5"}, {"MIG1E", "-3"}}),
              cell("0", 2, 2, {{"P", "1"}, {"MIG1", "7"}, {"MIG2", "1"}}),
              cell("0", 2, 1, {{"P", "1"}, {"MIG2", "4"}}),
              cell("0", 2, 1, {{"P", "0"}, {"MIG2", "2"}}),  // the later row wins
              cell("1", 2, 1, {{"P", "9"}, {"MIG1", "8"}}), cell("3", 1, 2, {{"MIG2", "6"}})},
             &order);
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    const std::vector<float> p = reals("geop");
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FLOAT_EQ(p[0], 320.0f);
    EXPECT_EQ(p[1], kMissing);  // p = 0 sets the cell back
    EXPECT_EQ(p[2], kMissing);  // no row
    EXPECT_FLOAT_EQ(p[3], 1.0f);
    EXPECT_FLOAT_EQ(reals("georh1")[0], 5e-6f);
    EXPECT_FLOAT_EQ(reals("georh2")[1], 2e-3f);
    EXPECT_FALSE(exists("georh3"));
    // Magnifier 1: its own row for cell 2, cell 1 its parent's; the
    // pressure stays its parent's.
    expectValues(reals("lu!rh1"), {5e-6f, 8e-3f}, "lu!rh1");
    expectValues(reals("lu!p"), {320.0f, 320.0f}, "lu!p");
    expectValues(reals("lu#rh2"), {1e-3f, 6e-3f}, "lu#rh2");
    expectValues(reals("lu#p"), {1.0f, 1.0f}, "lu#p");
}

// In the file exchange and in the table coupling alike.
TEST_F(InitialStateTest, LastComponentIsThePhWithPhreeqc) {
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "table coupling" : "file exchange");
        TearDown();
        SetUp();
        RUN.control.transport.nrho = 3;
        RUN.control.transport.phreeqc = !table;
        RUN.control.transport.phreeqcTable = table;
        grid(3, 1, 1);
        MAGNIFIERS = MagnifierGeometry{};
        EXPECT_EQ(read({cell("0", 1, 1, {{"MIG1", "1"}, {"MIG3", "7"}}),
                        cell("0", 2, 1, {{"MIG1", "1"}, {"MIG3", "0"}}),
                        cell("0", 3, 1, {{"MIG1", "1"}, {"MIG3", "8.5"}})}),
                  0)
            << output();
        const std::vector<float> ph = reals("georh3");
        ASSERT_EQ(ph.size(), 3u);
        EXPECT_FLOAT_EQ(ph[0], 1e-7f);
        EXPECT_FLOAT_EQ(ph[1], 1e-7f);
        EXPECT_NEAR(ph[2], 3.16e-9f, 1e-11f);
        EXPECT_FLOAT_EQ(reals("georh1")[0], 1e-3f);  // the others in the density unit
        EXPECT_FALSE(exists("geop"));                // no row gave a pressure
    }
}

TEST_F(InitialStateTest, RowsOutOfPlaceAreWarnedAbout) {
    EXPECT_EQ(read({cell("x", 1, 1, {{"MIG1", "1"}}),                   // no magnifier code: 570
                    cell("0", 3, 1, {{"MIG1", "1"}}),                   // outside the grid: 553
                    cell("1", 3, 1, {{"MIG1", "1"}}),                   // outside the magnifier: 553
                    cell("1", 1, 1, {{"MIG1", "1"}, {"MIG1E", "60"}}),  // beyond the range: 553
                    cell("3", 1, 1, {{"MIG1", "4"}}),
                    cell("0", 1, 1, {{"MIG1", "1"}})}),  // a global row after: 553
              -1);
    EXPECT_EQ(occurrences("Message  570 in INPUT"), 1u) << output();
    EXPECT_EQ(inputWarningCount(), 5);
    EXPECT_FLOAT_EQ(reals("lu#rh1")[0], 4e-3f);
    for (float v : reals("lu!rh1")) EXPECT_TRUE(std::isfinite(v));
}

// Concentrations that no water carries (negative, or 1e20 in the table's
// unit) are named with their field (INPUT 3040), the row is not used and the
// table ends with a warning, where the heads beside them were checked and
// they were not.
TEST_F(InitialStateTest, ConcentrationsNoWaterCarriesAreRefused) {
    ERRORLOGMOD::state().noRepeats = true;  // every refusal shown in full
    EXPECT_EQ(read({cell("0", 1, 1, {{"MIG1", "-2"}}), cell("0", 2, 1, {{"MIG1", "1"}, {"MIG1E", "20"}}),
                    cell("0", 1, 2, {{"MIG1", "3"}})}),
              -1);
    EXPECT_EQ(occurrences("Message 3040 in INPUT"), 2u) << output();
    EXPECT_EQ(occurrences("Field MIG1"), 2u) << output();
    const std::vector<float> c = reals("georh1");
    EXPECT_FLOAT_EQ(c[0], 0.0f);  // the refused rows give nothing
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    for (float v : c) EXPECT_TRUE(std::isfinite(v) && v < 1.0f);
}

TEST_F(InitialStateTest, EntryWithoutAFolderReadsNoTable) {
    gridtest::writeRows(data("demoanfa.dbf"), kFields, {cell("0", 1, 1, {{"P", "1"}, {"MIG1", "1"}})});
    int32_t e = entry(1, "#anfang", "demoanfa.dbf", 'g', 0.0, ' ');
    int32_t next = 7;
    int32_t row = 0;
    int32_t status = 0;
    READANFA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 8, next, row, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(next, 0);
    EXPECT_FALSE(exists("geop"));
    EXPECT_EQ(reals("georh1"), std::vector<float>(4, 0.0f));
    EXPECT_EQ(reals("lu!rh2"), std::vector<float>(2, 0.0f));
}

}  // namespace

namespace {

TEST_F(InitialStateTest, TableWithoutTheFirstComponentFails) {
    std::vector<dbtest::Field> fields = kFields;
    std::erase_if(fields, [](const dbtest::Field& f) { return f.name == "MIG1"; });
    gridtest::writeRows(data("demoanfa.dbf"), fields, {cell("0", 1, 1, {{"MIG2", "1"}})});
    int32_t e = entry(1, "#anfang", "demoanfa.dbf", 'g');
    int32_t next = 0;
    int32_t row = 0;
    int32_t status = 0;
    ERRORLOGMOD::reset();
    READANFA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 8, next, row, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), "DBREADER|READANFA|") << output();
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    EXPECT_FALSE(exists("georh1"));
}

}  // namespace
