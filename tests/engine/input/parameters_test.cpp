// The cell parameter tables: the arrays of the global grid and of two
// magnifiers (refined 3 x 3 x 1 and 2 x 2 x 2) from small generated tables,
// element for element, and the warnings and errors of single rows.
#include <cmath>
#include <cstring>

#include "engine/input/build_input.h"
#include "tests/support/grid_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/subdivided_cells.h"

namespace {

using gridtest::Row;

constexpr int M = 6, N = 5, L = 2;

// The global table: every field a function of the cell.
Row globalCell(int is, int jz, int mg) {
    return {{"LUPE", "0"},
            {"ZU", std::to_string(100 - 40 * mg + is)},
            {"M1", std::to_string(10 + 0.01 * (is + jz))},
            {"KF1", std::to_string(is + 0.5)},
            {"KE1", std::to_string(-jz)},
            {"GWR", std::to_string(jz)},
            {"HAN", std::to_string(50 + mg)},
            {"BIL1", is % 2 == 0 ? "even" : "odd"},
            {"BIL3", "top"},
            {"ISOT", std::to_string(mg)},
            {"GWL", "g" + std::to_string(is)},
            {"BODEN", "b" + std::to_string(jz)},
            {"ISOTH", std::to_string(is)},
            {"GEL", "200"},
            {"NE", "0.2"},
            {"NS", "0.1"},
            {"S0", "3"},
            {"S0EXP", "-5"},
            {"NT", "0.3"},
            {"LAMBCN", is == 1 ? "0" : "4"},
            {"COM", "Cell " + std::to_string(is) + " " + std::to_string(jz) + " " + std::to_string(mg)}};
}

class ParameterTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid(M, N, L);
        magnifier(1, 3, 3, 1, 2, 3, 2, 3, 1, 2);  // 6 x 6 x 2 cells
        magnifier(2, 2, 2, 2, 5, 6, 4, 5, 1, 2);  // 4 x 4 x 4 cells
    }
    // Writes a standard table and reads it for grid k of m x n x l cells.
    int32_t read(const std::vector<Row>& rows, int k = 0, int m = M, int n = N, int l = L, bool sub = false) {
        const std::string table = "demopar" + std::to_string(k) + ".dbf";
        gridtest::writeRows(data(table), gridtest::standardFields(sub), rows);
        int32_t e = entry(1, "#parame", table, k == 0 ? 'g' : 'l');
        int32_t status = 0;
        recharge_ = false;
        READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, k, m, n, l, recharge_, status);
        return status;
    }
    int32_t readGlobal() { return read(gridtest::cellRows(M, N, L, globalCell)); }
    bool recharge_ = false;
};

TEST_F(ParameterTest, GlobalTableGivesItsArraysFirstAndLastCell) {
    ASSERT_EQ(readGlobal(), 0) << output();
    EXPECT_TRUE(recharge_);
    const size_t last = static_cast<size_t>(M * N * L - 1);
    struct RealCase {
        const char* name;
        float first, last;
    };
    for (const RealCase& c : std::initializer_list<RealCase>{
             {"geoz", 61.0f, 26.0f},
             {"geom", 10.02f, 10.11f},
             {"geokf", 1.5f * 0.1f, 6.5f * 1e-5f},
             {"geogwn", 1e-9f, 5e-9f},
             {"geoh", 51.0f, 52.0f},
             {"geope", 0.2f, 0.2f},
             {"geops", 0.1f, 0.1f},
             {"geop0", 3.0f * 1e-5f, 3.0f * 1e-5f},
             {"geontr", 0.3f, 0.3f},
         }) {
        const std::vector<float> v = reals(c.name);
        ASSERT_EQ(v.size(), last + 1) << c.name;
        EXPECT_FLOAT_EQ(v.front(), c.first) << c.name;
        EXPECT_FLOAT_EQ(v.back(), c.last) << c.name;
    }
    EXPECT_EQ(integers("geoiso").front(), 1);
    EXPECT_EQ(integers("geoiso").back(), 2);
    EXPECT_EQ(integers("geoisotm").back(), 6);
    EXPECT_EQ(integers("geolambc").front(), 1);  // 0 is raised to 1
    EXPECT_EQ(integers("geolambc").back(), 4);
    EXPECT_EQ(integers("geogwl").front(), packed4("g1"));
    EXPECT_EQ(integers("geoboden").back(), packed4("b5"));
    // Balance classes: plane 3 is classified first, so "top" is class 1,
    // then "odd" (cell 1) and "even".
    const std::vector<int32_t> bin = integers("geobin");
    ASSERT_EQ(bin.size(), 3 * (last + 1));
    EXPECT_EQ(bin[0], 2);
    EXPECT_EQ(bin[1], 0);
    EXPECT_EQ(bin[2], 1);
    EXPECT_EQ(bin[3 * last], 3);
    const std::vector<int32_t> names = integers("&bilnam");
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names[0], packed4("top"));
    EXPECT_EQ(names[1], packed4("odd"));
    EXPECT_EQ(names[2], packed4("even"));
    EXPECT_EQ(names[3], 0);
    const std::string comments = texts("geocomf");
    EXPECT_EQ(comments.substr(0, 20), "Cell 1 1 1          ");
    EXPECT_EQ(comments.substr(20 * last), "Cell 6 5 2          ");
    // The parameter record of each cell: codes and classes as integer bit
    // patterns, the storage mantissa unscaled.
    const std::vector<float> plupe = reals("geoplupe");
    ASSERT_EQ(plupe.size(), 8 * (last + 1));
    int32_t word = 0;
    std::memcpy(&word, &plupe[8 * last], 4);
    EXPECT_EQ(word, packed4("g6"));
    std::memcpy(&word, &plupe[8 * last + 2], 4);
    EXPECT_EQ(word, 6);
    EXPECT_FLOAT_EQ(plupe[8 * last + 3], 200.0f);
    EXPECT_FLOAT_EQ(plupe[8 * last + 6], 3.0f);
    std::memcpy(&word, &plupe[8 * last + 7], 4);
    EXPECT_EQ(word, -5);
    // Without sub-layers no sub-layer arrays; layer 1 lies on top.
    EXPECT_FALSE(exists("geom2"));
    EXPECT_FALSE(exists("geokf3"));
    EXPECT_EQ(BUILD_INPUT.layerOrder, 2);
}

TEST_F(ParameterTest, MagnifiersInheritTheirParentCells) {
    ASSERT_EQ(readGlobal(), 0) << output();
    const GridShape global = gridShape(0);
    for (int k : {1, 2}) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        const GridShape g = gridShape(k);
        // Every cell against its parent, for the arrays taken as they are.
        for (const char* name : {"geokf", "geoh", "geope", "geops", "geop0"}) {
            const std::vector<float> parent = reals(name);
            const std::vector<float> own = reals(gridArrayName(name, k));
            ASSERT_EQ(own.size(), static_cast<size_t>(g.cells())) << name << k;
            for (int z = 1; z <= g.l; ++z)
                for (int y = 1; y <= g.n; ++y)
                    for (int x = 1; x <= g.m; ++x) {
                        const size_t p = global.at(r.i1 + (x - 1) / r.iteil, r.j1 + (y - 1) / r.jteil,
                                                   r.k1 + (z - 1) / r.kteil);
                        ASSERT_EQ(own[g.at(x, y, z)], parent[p]) << name << " " << k << " " << x << y << z;
                    }
        }
        const std::vector<int32_t> bin = integers(gridArrayName("geobin", k));
        ASSERT_EQ(bin.size(), static_cast<size_t>(3 * g.cells()));
        const std::vector<int32_t> parentBin = integers("geobin");
        const size_t lastParent = global.at(r.i2, r.j2, r.k2);
        EXPECT_EQ(bin[bin.size() - 3], parentBin[3 * lastParent]);
        EXPECT_EQ(integers(gridArrayName("geolambc", k)).back(), 4);
        EXPECT_EQ(texts(gridArrayName("geocomf", k)).substr(0, 20),
                  texts("geocomf").substr(20 * global.at(r.i1, r.j1, r.k1), 20));
    }
    // Magnifier 1 (kteil 1): thickness, bottom and recharge of the parent.
    EXPECT_FLOAT_EQ(reals("lu!m").front(), 10.04f);
    EXPECT_FLOAT_EQ(reals("lu!z").front(), 62.0f);
    EXPECT_FLOAT_EQ(reals("lu!gwn").back(), 3e-9f);
    // Magnifier 2 (kteil 2) under the parents (5..6, 4..5, 1..2): each
    // parent thickness split in halves, the upper sub-layer's bottom on top
    // of the lower one (layer 1 lies on top), the parent's recharge (gwr of
    // its row, jz x 1e-9 m/s) in the upper sub-layer alone.
    const std::vector<float> m = reals("lu\"m");
    const std::vector<float> z = reals("lu\"z");
    const std::vector<float> gwn = reals("lu\"gwn");
    const GridShape g2 = gridShape(2);
    // Parent (5, 4, 1): thickness 10.09 gives 5.045 m each.
    EXPECT_FLOAT_EQ(m[g2.at(1, 1, 1)], 5.045f);
    EXPECT_FLOAT_EQ(m[g2.at(1, 1, 2)], 5.045f);
    EXPECT_FLOAT_EQ(z[g2.at(1, 1, 2)], 65.0f);           // the parent's bottom
    EXPECT_FLOAT_EQ(z[g2.at(1, 1, 1)], 65.0f + 5.045f);  // on top of sub-layer 2
    EXPECT_FLOAT_EQ(gwn[g2.at(1, 1, 1)], 4e-9f);
    EXPECT_EQ(gwn[g2.at(1, 1, 2)], 0.0f);
    // Parent (6, 5, 2): 10.11 gives 5.055 m each.
    EXPECT_FLOAT_EQ(m[g2.at(4, 4, 3)], 5.055f);
    EXPECT_FLOAT_EQ(m[g2.at(4, 4, 4)], 5.055f);
    EXPECT_FLOAT_EQ(z[g2.at(4, 4, 4)], 26.0f);
    EXPECT_FLOAT_EQ(z[g2.at(4, 4, 3)], 26.0f + 5.055f);
    EXPECT_FLOAT_EQ(gwn[g2.at(4, 4, 3)], 5e-9f);
    EXPECT_EQ(gwn[g2.at(4, 4, 4)], 0.0f);
}

TEST_F(ParameterTest, MagnifierTableReplacesItsInheritedArrays) {
    ASSERT_EQ(readGlobal(), 0) << output();
    const std::vector<float> before2 = reals("lu\"kf");
    const auto own = [](int is, int, int mg) {
        return Row{{"LUPE", "1"},  {"ZU", std::to_string(mg)},
                   {"M1", "2"},    {"KF1", std::to_string(is)},
                   {"KE1", "-3"},  {"HAN", "7"},
                   {"BIL1", "new"}};
    };
    ASSERT_EQ(read(gridtest::cellRows(6, 6, 2, own), 1, 6, 6, 2), 0) << output();
    const std::vector<float> kf = reals("lu!kf");
    ASSERT_EQ(kf.size(), 72u);
    EXPECT_FLOAT_EQ(kf.front(), 1e-3f);
    EXPECT_FLOAT_EQ(kf.back(), 6e-3f);
    EXPECT_FLOAT_EQ(reals("lu!gwn").front(), 0.0f);  // the table's own values, recharge none
    EXPECT_EQ(integers("lu!bin")[0], 4);             // a fourth class, after those of the global table
    EXPECT_EQ(reals("lu\"kf"), before2);             // the other magnifier keeps its arrays
    // Reading the global table again gives magnifier 1 inherited arrays.
    ASSERT_EQ(readGlobal(), 0) << output();
    EXPECT_FLOAT_EQ(reals("lu!kf").front(), 2.5f * 0.01f);
}

TEST_F(ParameterTest, RowsAndFieldsWithTheirWarnings) {
    grid(3, 1, 1);
    MAGNIFIERS = MagnifierGeometry{};
    RUN.control.magnifierKind = 3;
    // Cells 1..3 of one row and layer, and rows that the table may not hold.
    std::vector<Row> rows = {
        {{"IS", "1"},
         {"JZ", "1"},
         {"MG", "1"},
         {"ZU", "5"},
         {"M1", "4"},
         {"KF1", "2.5"},
         {"HAN", "0"},
         {"GWR", "3"},
         {"R", "x"},
         {"S0", "0"},
         {"S0EXP", "7"},
         {"BIL1", "\xE4rz"}},
        {{"IS", "2"},
         {"JZ", "1"},
         {"MG", "1"},
         {"ZU", "6"},
         {"M1", "0"},
         {"KF1", "0"},
         {"HAN", "9"},
         {"BIL3", "thin"},
         {"R", "X"}},
        {{"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "7"}, {"M1", "0.005"}, {"KF1", "0"}, {"HAN", "3"}},
        {{"IS", "4"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "1"}},  // the extra column: skipped
        {{"IS", "5"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "1"}},  // outside: warning 550
        {{"IS", "3"},
         {"JZ", "1"},
         {"MG", "1"},
         {"ZU", "8"},
         {"M1", "-1"},
         {"KF1", "1"},
         {"KE1", "50"},
         {"HAN", "4"}},  // later row of cell 3: a cell given twice (532), not used
    };
    RUN.control.parameterCheck = false;
    const int32_t status = read(rows, 0, 3, 1, 1);
    EXPECT_EQ(status, -1) << output();
    const std::vector<float> kf = reals("geokf");
    EXPECT_FLOAT_EQ(kf[0], 2.5f);           // no power of ten
    EXPECT_EQ(kf[1], kMissing);             // thickness 0: kf stays missing, no warning
    EXPECT_EQ(kf[2], kMissing);             // beyond the single-precision range: never Inf
    EXPECT_EQ(reals("geoh")[0], kMissing);  // a head of 0 is no head
    EXPECT_FLOAT_EQ(reals("geoh")[1], kMissing);
    EXPECT_FLOAT_EQ(reals("geogwn")[0], 3e-9f);
    EXPECT_TRUE(recharge_);
    EXPECT_FLOAT_EQ(reals("geop0")[0], 0.0f);  // s0 = 0 whatever its power
    EXPECT_FLOAT_EQ(reals("geoz")[1], 6.0f);   // thickness 0: z, m and plane 3 only
    EXPECT_FLOAT_EQ(reals("geom")[1], 0.0f);
    EXPECT_FLOAT_EQ(reals("geom")[2], 0.005f);  // the first row of a cell wins
    EXPECT_FLOAT_EQ(reals("geoz")[2], 7.0f);
    EXPECT_EQ(integers("geobin")[3 + 2], 2);  // "thin" after the umlaut name
    EXPECT_EQ(integers("geobin")[0], 1);      // the umlaut name is still a class
    // Only the lower-case "x" marks a cell.
    ASSERT_EQ(SUBDIVIDED_CELLS[0], 1);
    int32_t k = 0, i = 0, j = 0, l = 0;
    INDEXPK(2, SUBDIVIDED_CELLS[1], k, i, j, l);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(occurrences("Message   15 in INPUT"), 1u) << output();
    EXPECT_EQ(occurrences("Message  909 in INPUT"), 1u);
    EXPECT_EQ(occurrences("Message  911 in INPUT"), 0u);
    EXPECT_EQ(occurrences("Message  532 in INPUT"), 1u);
    EXPECT_EQ(occurrences("Message  550 in INPUT"), 2u);  // kf missing, key outside
    EXPECT_EQ(BUILD_INPUT.layerOrder, 2);                 // one layer
}

// A model named with capitals ("DemoPar0.dbf" in the folder, the spool
// naming it in lower case): the opener finds it, and the messages name the
// file as the folder holds it. A row without conductivity says what KF1
// allows; a row of kf 1e-30 (its smallest valid neighbour in use) is taken.
TEST_F(ParameterTest, CapitalisedTableNamedAsTheFolderHoldsIt) {
    const std::vector<Row> rows = {
        {{"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "5"}, {"M1", "4"}, {"KF1", "0"}, {"HAN", "9"}},
        {{"IS", "2"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "5"}, {"M1", "4"}, {"KF1", "1"}, {"KE1", "-30"}},
    };
    RUN.control.parameterCheck = false;
    gridtest::writeRows(data("DemoPar0.dbf"), gridtest::standardFields(false), rows);
    int32_t e = entry(1, "#parame", "demopar0.dbf", 'g');
    int32_t status = 0;
    READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 2, 1, 1, recharge_, status);
    EXPECT_EQ(status, -1) << output();
    EXPECT_EQ(occurrences("Message  550 in INPUT"), 1u) << output();
    EXPECT_NE(output().find("Table DemoPar0.dbf, record 1, field KF1"), std::string::npos) << output();
    EXPECT_EQ(output().find("demopar0.dbf"), std::string::npos) << output();
    EXPECT_NE(output().find(" Allowed: above 0."), std::string::npos) << output();
    const std::vector<float> kf = reals("geokf");
    ASSERT_EQ(kf.size(), 2u);
    EXPECT_EQ(kf[0], kMissing);
    EXPECT_FLOAT_EQ(kf[1], 1e-30f);
}

TEST_F(ParameterTest, SortCheckRefusesATableInAnotherOrder) {
    std::vector<Row> rows = gridtest::cellRows(M, N, L, globalCell);
    std::swap(rows[35], rows[33]);  // record 36 holds the middle cell (4, 3, 2)
    const int32_t status = read(rows);
    EXPECT_EQ(status, -1);
    EXPECT_NE(output().find("Message  180 in INPUT"), std::string::npos) << output();
    EXPECT_NE(output().find("demopar0.dbf"), std::string::npos);
    EXPECT_FALSE(exists("geoz"));
    EXPECT_FALSE(exists("geoplupe"));
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    // Without the check the same table is read, rows placed by their keys.
    RUN.control.parameterCheck = false;
    EXPECT_EQ(read(rows), 0) << output();
    EXPECT_FLOAT_EQ(reals("geoz").back(), 26.0f);
}

TEST_F(ParameterTest, SortCheckTestsTheRecordOfTheMiddleCell) {
    // One layer, 3 columns and 4 rows: cell (2, 3, 1) is record 10.
    grid(3, 4, 1);
    MAGNIFIERS = MagnifierGeometry{};
    std::vector<Row> rows = gridtest::cellRows(3, 4, 1, [](int, int, int) {
        return Row{{"ZU", "1"}, {"M1", "1"}, {"KF1", "1"}, {"HAN", "1"}};
    });
    ASSERT_EQ(rows[9]["IS"], "2");
    ASSERT_EQ(rows[9]["JZ"], "3");
    EXPECT_EQ(read(rows, 0, 3, 4, 1), 0) << output();
    std::swap(rows[8], rows[9]);
    EXPECT_EQ(read(rows, 0, 3, 4, 1), -1);
    std::swap(rows[8], rows[9]);
    std::swap(rows[10], rows[11]);  // another record out of place: not seen
    EXPECT_EQ(read(rows, 0, 3, 4, 1), 0) << output();
}

TEST_F(ParameterTest, SubLayersOfAGlobalTableDefineTheirArraysForLaterTables) {
    const auto cell = [](int is, int, int) {
        return Row{{"ZU", "1"},
                   {"M1", "2"},
                   {"M2", is == 2 ? "3" : "0"},
                   {"KF1", "1"},
                   {"KF2", is == 2 ? "4" : "0"},
                   {"KE2", "-2"},
                   {"HAN", "1"}};
    };
    ASSERT_EQ(read(gridtest::cellRows(M, N, L, cell), 0, M, N, L, true), 0) << output();
    EXPECT_FLOAT_EQ(reals("geom")[1], 5.0f);
    EXPECT_FLOAT_EQ(reals("geom2")[1], 3.0f);
    EXPECT_FLOAT_EQ(reals("geokf2")[1], 0.04f);
    EXPECT_EQ(reals("geokf2")[0], kMissing);
    EXPECT_FALSE(exists("geom3"));  // no row with a third sub-layer
    EXPECT_EQ(reals("lu!m2").size(), 72u);
    // A magnifier table without sub-layer fields still defines them.
    const auto own = [](int, int, int) { return Row{{"ZU", "1"}, {"M1", "2"}, {"KF1", "1"}, {"HAN", "1"}}; };
    ASSERT_EQ(read(gridtest::cellRows(6, 6, 2, own), 1, 6, 6, 2), 0) << output();
    EXPECT_EQ(reals("lu!m2"), std::vector<float>(72, 0.0f));
    EXPECT_EQ(reals("lu!kf2"), std::vector<float>(72, kMissing));
}

TEST_F(ParameterTest, LayerOrderFollowsTheBottomsOfTheLayers) {
    struct Case {
        const char* what;
        int layer1, layer2;
        int32_t order;
    };
    for (const Case& c :
         {Case{"falling", 100, 80, 2}, Case{"rising", 80, 100, 1}, Case{"equal", 50, 50, 1}}) {
        MAGNIFIERS = MagnifierGeometry{};
        const auto cell = [&c](int, int, int mg) {
            return Row{{"ZU", std::to_string(mg == 1 ? c.layer1 : c.layer2)},
                       {"M1", "1"},
                       {"KF1", "1"},
                       {"HAN", "1"}};
        };
        ASSERT_EQ(read(gridtest::cellRows(M, N, L, cell)), 0) << c.what << output();
        EXPECT_EQ(BUILD_INPUT.layerOrder, c.order) << c.what;
    }
}

TEST_F(ParameterTest, ThickParentSplitsIntoEqualSharesAndRestacksItsBottoms) {
    // Magnifier 1 over the single column (1, 1) refined 1 x 1 x 3; layer 1
    // on top.
    grid(2, 2, 2);
    MAGNIFIERS = MagnifierGeometry{};
    magnifier(1, 1, 1, 3, 1, 1, 1, 1, 1, 1);
    const auto cell = [](int, int, int mg) {
        return Row{{"ZU", mg == 1 ? "50" : "20"}, {"M1", "10.07"}, {"KF1", "1"}, {"HAN", "1"}};
    };
    ASSERT_EQ(read(gridtest::cellRows(2, 2, 2, cell), 0, 2, 2, 2), 0) << output();
    ASSERT_EQ(BUILD_INPUT.layerOrder, 2);
    const std::vector<float> m = reals("lu!m");
    const std::vector<float> z = reals("lu!z");
    ASSERT_EQ(m.size(), 3u);
    // 10.07 m in three shares of 3.3567 m, adding up to the parent's.
    EXPECT_FLOAT_EQ(m[0], 10.07f / 3.0f);
    EXPECT_FLOAT_EQ(m[1], 10.07f / 3.0f);
    EXPECT_FLOAT_EQ(m[2], 10.07f / 3.0f);
    EXPECT_FLOAT_EQ(m[0] + m[1] + m[2], 10.07f);
    EXPECT_FLOAT_EQ(z[2], 50.0f);
    EXPECT_FLOAT_EQ(z[1], 50.0f + 10.07f / 3.0f);
    EXPECT_FLOAT_EQ(z[0], 50.0f + 2.0f * 10.07f / 3.0f);
}

TEST_F(ParameterTest, ModelSectionEmptiesTheCellsOutsideIt) {
    MODEL_SECTION.subModel = true;
    MODEL_SECTION.i1 = 1;
    MODEL_SECTION.i2 = 3;
    ASSERT_EQ(readGlobal(), 0) << output();
    const std::vector<float> m = reals("geom");
    EXPECT_FLOAT_EQ(m[gridShape(0).at(3, 1, 1)], 10.04f);
    EXPECT_FLOAT_EQ(m[gridShape(0).at(4, 1, 1)], 0.0f);
    EXPECT_FLOAT_EQ(reals("geoz")[gridShape(0).at(4, 1, 1)], 0.0f);
    EXPECT_EQ(reals("geokf")[gridShape(0).at(4, 1, 1)], kMissing);
}

}  // namespace

namespace {

// The extended table of a pa00 model.
const std::vector<dbtest::Field> kExtendedFields = {
    {"LUPE", 'N', 2},   {"IS", 'N', 4},     {"JZ", 'N', 4},        {"MG", 'N', 3},      {"ZU", 'N', 10, 3},
    {"M1", 'N', 9, 3},  {"KF1", 'N', 8, 3}, {"KE1", 'N', 3},       {"STX", 'N', 8, 3},  {"STXE", 'N', 3},
    {"STY", 'N', 8, 3}, {"STYE", 'N', 3},   {"STZ", 'N', 8, 3},    {"STZE", 'N', 3},    {"LEAK", 'N', 8, 3},
    {"LEAKE", 'N', 3},  {"NE", 'N', 6, 3},  {"NS", 'N', 6, 3},     {"S0", 'N', 6, 2},   {"S0E", 'N', 3},
    {"GWR", 'N', 8, 2}, {"HAN", 'N', 9, 3}, {"MIG1AN", 'N', 8, 3}, {"MIG1EAN", 'N', 3}, {"BIL1", 'C', 4},
    {"BIL2", 'C', 4},   {"BIL3", 'C', 4},   {"ISOT", 'N', 3},      {"ISOTH", 'N', 3},   {"LNVF", 'C', 1},
    {"GWL", 'C', 4},    {"BODEN", 'C', 4},  {"GEL", 'N', 8, 2},    {"NT", 'N', 6, 3},   {"LAMBCN", 'N', 3},
    {"COM", 'C', 24}};

class ExtendedTest : public ParameterTest {
  protected:
    void SetUp() override {
        ParameterTest::SetUp();
        MODEL_SPOOL.pa00 = true;
        MODEL_SPOOL.codeForm = 2;
        RUN.magnifierMode = MagnifierMode::Wide;
    }
    int32_t readExtended(const std::vector<Row>& rows, int k = 0, int m = M, int n = N, int l = L) {
        const std::string table = "demopa0" + std::to_string(k) + ".dbf";
        gridtest::writeRows(data(table), kExtendedFields, rows);
        int32_t e = entry(1, "#parame", table, k == 0 ? 'g' : 'l');
        int32_t status = 0;
        recharge_ = false;
        READPARN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, k, m, n, l, recharge_, status);
        return status;
    }
    // A one-cell grid whose cell has the fields of the row (lupe 0, kf 1).
    int32_t oneCell(Row row) {
        grid(1, 1, 1);
        MAGNIFIERS = MagnifierGeometry{};
        Row cell = {{"LUPE", "0"}, {"ZU", "1"}, {"M1", "2"}, {"KF1", "1"}, {"KE1", "0"},
                    {"STX", ""},   {"STY", ""}, {"STZ", ""}, {"LEAK", ""}, {"HAN", "3"}};
        for (const auto& [field, value] : row) cell[field] = value;
        return readExtended(gridtest::cellRows(1, 1, 1, [&cell](int, int, int) { return cell; }), 0, 1, 1, 1);
    }
};

TEST_F(ExtendedTest, FactorsLeakageAndConductivityOfARow) {
    struct Case {
        const char* what;
        Row row;
        const char* array;
        float value;
        const char* field;  // the field text of warning 5501, "" none
        // A value that no single holds is refused by the range of its field
        // (INPUT 3040, with its value): what the refusal says, or none.
        const char* outside = nullptr;
    };
    const Case cases[] = {
        {"empty factor", {}, "geostx", 1.0f, ""},
        {"factor without power", {{"STX", "2"}}, "geostx", 2.0f, ""},
        {"factor with power", {{"STX", "2"}, {"STXE", "-1"}}, "geostx", 0.2f, ""},
        {"power without factor", {{"STY", "0"}, {"STYE", "3"}}, "geosty", 1.0f, "STY"},
        {"negative factor", {{"STZ", "-1"}}, "geostz", -1.0f, "STZ"},
        {"leakage", {{"LEAK", "5"}, {"LEAKE", "-8"}}, "geoleaka", 5e-8f, ""},
        {"leakage power 19", {{"LEAK", "5"}, {"LEAKE", "19"}}, "geoleaka", 0.0f, "LEAKE"},
        {"leakage power -19", {{"LEAK", "5"}, {"LEAKE", "-19"}}, "geoleaka", 0.0f, "LEAKE"},
        {"no leakage with a power", {{"LEAK", "0"}, {"LEAKE", "-3"}}, "geoleaka", 0.0f, ""},
        {"no conductivity", {{"KF1", "0"}, {"M1", "4"}}, "geokf", kMissing, "M1|ZU"},
        {"no conductivity, no thickness", {{"KF1", "0"}, {"M1", "0"}}, "geokf", kMissing, ""},
        {"conductivity beyond the range",
         {{"KF1", "5"}, {"KE1", "40"}},
         "geokf",
         kMissing,
         "KE1",
         "Field KE1       : the value  4.00000E+01 lies outside"},
        {"conductivity below the smallest normal single",
         {{"KF1", "0.5"}, {"KE1", "-38"}},
         "geokf",
         kMissing,
         "KF1",
         "Field KF1       : the value  5.00000E-39 lies outside"},
        // A wall of 1e-38, which the engine would take as 0 and so as no
        // wall (a factor of 0 is 1), is refused; 1.2e-38 is the lowest.
        {"factor of 1e-38",
         {{"STX", "1"}, {"STXE", "-38"}},
         "geostx",
         1.0f,
         "STX",
         "Field STX       : the value  1.00000E-38 lies outside"},
        {"factor of 1.2e-38", {{"STX", "1.2"}, {"STXE", "-38"}}, "geostx", 1.2e-38f, ""},
        {"recharge", {{"GWR", "3"}}, "geogwn", 3e-9f, ""},
        {"head 0", {{"HAN", "0"}}, "geoh", kMissing, ""},
        {"density never from the table", {{"MIG1AN", "4"}, {"MIG1EAN", "1"}}, "georh1", kMissing, ""},
        {"storage", {{"S0", "3"}, {"S0E", "-5"}}, "geos0", 3e-5f, ""},
        {"decay class 0", {{"LAMBCN", "0"}}, "geolambc", 1.0f, ""},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();  // every case's messages on the console
        console_.clear();
        resetInputWarnings();
        const int32_t status = oneCell(c.row);
        EXPECT_EQ(status, *c.field != '\0' ? -1 : 0) << c.what << output();
        const std::vector<float> v = std::string_view(c.array) == "geolambc"
                                         ? std::vector<float>{static_cast<float>(integers(c.array)[0])}
                                         : reals(c.array);
        ASSERT_EQ(v.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(v[0], c.value) << c.what;
        if (c.outside != nullptr) {
            EXPECT_NE(output().find(c.outside), std::string::npos) << c.what << output();
            EXPECT_NE(output().find(std::string("record 1:")), std::string::npos) << c.what << output();
        } else if (*c.field != '\0') {
            EXPECT_NE(output().find(std::string("incorrect: field ") + c.field), std::string::npos)
                << c.what << output();
        } else {
            EXPECT_EQ(inputWarningCount(), 0) << c.what << output();
        }
    }
    EXPECT_TRUE(exists("georh1"));
    EXPECT_FALSE(exists("geoplupe"));  // no parameter records and no sub-layers
    EXPECT_FALSE(exists("geom2"));
}

TEST_F(ExtendedTest, TransportPorosityIsRequiredWhereTheCellHasThickness) {
    MIGDATA::transportPorosity = true;
    EXPECT_EQ(oneCell({{"NT", "0"}}), -1);
    EXPECT_NE(output().find("incorrect: field NT"), std::string::npos) << output();
    EXPECT_NE(output().find(
                  " The transport porosity NT of this cell is 0 or blank (none): #ntrans needs one in every"
                  " cell with a thickness."),
              std::string::npos)
        << output();
    console_.clear();
    EXPECT_EQ(oneCell({{"NT", "0"}, {"M1", "0"}, {"KF1", "0"}}), 0) << output();
    EXPECT_EQ(oneCell({{"NT", "0.25"}}), 0) << output();
    EXPECT_FLOAT_EQ(reals("geontr")[0], 0.25f);
}

TEST_F(ExtendedTest, FirstRowOfACellWinsAndOtherGridsAreRefused) {
    grid(2, 1, 1);
    MAGNIFIERS = MagnifierGeometry{};
    RUN.control.parameterCheck = false;
    const std::vector<Row> rows = {
        {{"LUPE", "0"},
         {"IS", "1"},
         {"JZ", "1"},
         {"MG", "1"},
         {"ZU", "1"},
         {"M1", "0"},
         {"BIL1", "AAAA"},
         {"BIL2", "BBBB"}},
        {{"LUPE", "0"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "9"}, {"M1", "9"}, {"KF1", "9"}},
        {{"LUPE", "3"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "1"}, {"ZU", "9"}, {"M1", "9"}, {"KF1", "9"}},
        {{"LUPE", "0"},
         {"IS", "2"},
         {"JZ", "1"},
         {"MG", "1"},
         {"ZU", "5"},
         {"M1", "2"},
         {"KF1", "1"},
         {"HAN", "4"},
         {"BIL3", "BBBB"}},
    };
    EXPECT_EQ(readExtended(rows, 0, 2, 1, 1), -1);
    EXPECT_NE(output().find("There are      1 elements more than once."), std::string::npos) << output();
    EXPECT_EQ(occurrences("Message  550 in INPUT"), 1u);  // the row of magnifier 3
    // The first row of cell 1: thickness 0, its classes still given.
    EXPECT_EQ(reals("geoz"), (std::vector<float>{1.0f, 5.0f}));
    EXPECT_EQ(reals("geom"), (std::vector<float>{0.0f, 2.0f}));
    EXPECT_EQ(reals("geokf")[0], kMissing);
    EXPECT_EQ(reals("geostx")[0], 1.0f);
    EXPECT_EQ(integers("geobin"), (std::vector<int32_t>{1, 2, 0, 0, 0, 2}));
}

TEST_F(ExtendedTest, MagnifiersInheritLeakageAndVerticalFactorsOnlyUnsplit) {
    const auto cell = [](int is, int, int) {
        return Row{{"LUPE", "0"},
                   {"ZU", "1"},
                   {"M1", "2"},
                   {"KF1", "1"},
                   {"KE1", "-4"},
                   {"STX", "3"},
                   {"STZ", "0.5"},
                   {"LEAK", "1"},
                   {"LEAKE", "-6"},
                   {"GWR", "3"},
                   {"HAN", std::to_string(is)}};
    };
    ASSERT_EQ(readExtended(gridtest::cellRows(M, N, L, cell)), 0) << output();
    // Magnifier 1 refines by 3 x 3 x 1: the parents' values.
    EXPECT_FLOAT_EQ(reals("lu!leaka").front(), 1e-6f);
    EXPECT_FLOAT_EQ(reals("lu!stz").front(), 0.5f);
    EXPECT_FLOAT_EQ(reals("lu!gwn").front(), 3e-9f);
    EXPECT_FLOAT_EQ(reals("lu!stx").back(), 3.0f);
    EXPECT_FLOAT_EQ(reals("lu!h").back(), 3.0f);
    EXPECT_EQ(reals("lu!rh1").front(), kMissing);
    // Magnifier 2 refines by 2 x 2 x 2: neither leakage nor vertical
    // factors; the recharge in the upper sub-layer of each layer alone.
    for (const char* name : {"lu\"leaka", "lu\"stz"})
        for (float v : reals(name)) ASSERT_EQ(v, 0.0f) << name;
    const GridShape g2 = gridShape(2);
    const std::vector<float> gwn = reals("lu\"gwn");
    ASSERT_EQ(gwn.size(), static_cast<size_t>(g2.cells()));
    // (The layers of equal bottoms count upward: the upper sub-layer is the
    // second of each pair.)
    ASSERT_EQ(BUILD_INPUT.layerOrder, 1);
    for (int32_t zz = 1; zz <= g2.l; ++zz)
        EXPECT_FLOAT_EQ(gwn[g2.at(1, 1, zz)], zz % 2 == 0 ? 3e-9f : 0.0f) << zz;
    EXPECT_FLOAT_EQ(reals("lu\"stx").front(), 3.0f);
    EXPECT_FLOAT_EQ(reals("lu\"m").front(), 1.0f);  // 2 m in two
    EXPECT_FLOAT_EQ(reals("lu\"h").back(), 6.0f);
}

}  // namespace

namespace {

// The whole input phase on a project with the global table, the own table
// of magnifier 1 and the grid spacing from the global table's grid lines.
TEST_F(ParameterTest, InputPhaseReadsTheTablesOfEveryGrid) {
    MAGNIFIERS = MagnifierGeometry{};
    projecttest::writeTable(data("demolupe.dbf"),
                            {{"KZ", 'C', 1},
                             {"NAME", 'C', 8},
                             {"ITEIL", 'N', 2},
                             {"JTEIL", 'N', 2},
                             {"KTEIL", 'N', 2},
                             {"I1", 'N', 3},
                             {"I2", 'N', 3},
                             {"J1", 'N', 3},
                             {"J2", 'N', 3},
                             {"K1", 'N', 3},
                             {"K2", 'N', 3}},
                            {{"1", "well", "3", "3", "1", "2", "3", "2", "3", "1", "2"},
                             {"2", "pit", "2", "2", "2", "5", "6", "4", "5", "1", "2"}});
    const auto coordinates = [](Row r, int is, int jz) {
        r["X"] = std::to_string(1000 + 10 * is);
        r["Y"] = std::to_string(2000 + 20 * jz);
        return r;
    };
    std::vector<Row> rows = gridtest::cellRows(M, N, L, globalCell);
    for (Row& r : rows) r = coordinates(r, std::stoi(r["IS"]), std::stoi(r["JZ"]));
    gridtest::writeRows(data("demopar0.dbf"), gridtest::standardFields(), rows);
    const auto own = [](int, int, int) {
        return Row{{"LUPE", "1"}, {"ZU", "1"}, {"M1", "2"}, {"KF1", "7"}, {"KE1", "-5"}, {"HAN", "3"}};
    };
    gridtest::writeRows(data("demopar1.dbf"), gridtest::standardFields(), gridtest::cellRows(6, 6, 2, own));
    const int32_t status = runInput({{"#parame", "r"}, {"#dimens"}});
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(inputWarningCount(), 0) << output();
    // Magnifier 2 has no table of its own: said, with the table looked for
    // in the shared folder; magnifier 1's own table is not named.
    EXPECT_NE(output().find("Message   16 in SPOOL"), std::string::npos) << output();
    EXPECT_NE(output().find("/talveron/database/demopar2.dbf"), std::string::npos) << output();
    EXPECT_EQ(output().find("demopar1.dbf\n"), std::string::npos) << output();
    EXPECT_EQ(MODEL_SPOOL.m, M);
    EXPECT_EQ(reals("geodx"), std::vector<float>(M, 10.0f));
    EXPECT_EQ(reals("geody"), std::vector<float>(N, 20.0f));
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 1010.0);
    EXPECT_FLOAT_EQ(reals("lu!kf").front(), 7e-5f);
    EXPECT_FLOAT_EQ(reals("lu\"kf").front(), 5.5f * 1e-4f);  // parent (5, 4, 1)
    EXPECT_EQ(reals("lu\"m").size(), 64u);
    // The balance classes of the tables became "geobln".
    EXPECT_EQ(integers("geobln"), (std::vector<int32_t>{packed4("top"), packed4("odd"), packed4("even")}));
    EXPECT_FALSE(exists("&bilnam"));
    EXPECT_EQ(RUN.control.balanceAreas, 3);
    EXPECT_TRUE(RUN.control.parameterTables);
}

}  // namespace

namespace {

// A table without a field: one that the reader requires is refused before
// the first record (the reader's name in the traceback, the table closed
// and no array of the table defined); one whose blank or 0 means something
// reads as the field blank (no head, a factor of 1, kf without a power).
TEST_F(ExtendedTest, TablesWithoutAField) {
    struct Case {
        const char* what;
        bool extended;
        const char* missing;    // the field left out
        const char* traceback;  // when refused, else empty
        const char* array = "";
        float value = 0.0f;
    };
    for (const Case& c : {Case{"standard table without the bottom", false, "ZU", "DBREADER|READPARA|"},
                          Case{"extended table without the leakage", true, "LEAK", "DBREADER|READPARN|"},
                          Case{"standard table without the head", false, "HAN", "", "geoh", -1.0e38f},
                          Case{"extended table without a factor", true, "STY", "", "geosty", 1.0f},
                          Case{"extended table without the power of kf", true, "KE1", "", "geokf", 1.0f}}) {
        std::vector<dbtest::Field> fields = c.extended ? kExtendedFields : gridtest::standardFields();
        std::erase_if(fields, [&c](const dbtest::Field& f) { return f.name == c.missing; });
        grid(1, 1, 1);
        MAGNIFIERS = MagnifierGeometry{};
        const std::string table = c.extended ? "demopa00.dbf" : "demopar0.dbf";
        gridtest::writeRows(data(table), fields, gridtest::cellRows(1, 1, 1, [](int, int, int) {
                                return Row{{"LUPE", "0"}, {"M1", "1"}, {"KF1", "1"}, {"LEAK", "1"}};
                            }));
        int32_t e = entry(1, "#parame", table, 'g');
        int32_t status = 0;
        ERRORLOGMOD::reset();
        console_.clear();
        if (c.extended) {
            READPARN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 1, 1, 1, recharge_, status);
        } else {
            READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 1, 1, 1, recharge_, status);
        }
        if (*c.traceback == '\0') {
            EXPECT_EQ(status, 0) << c.what << output();
            ASSERT_FALSE(reals(c.array).empty()) << c.what;
            EXPECT_FLOAT_EQ(reals(c.array)[0], c.value) << c.what;
            continue;
        }
        std::string lower = c.missing;
        UNCAPSLK(lower);
        EXPECT_GT(status, 0) << c.what;
        EXPECT_EQ(traceback(), c.traceback) << c.what << output();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
        EXPECT_NE(output().find("The required field " + FIXEDTEXT::fit(lower, 10)), std::string::npos)
            << c.what << output();
    }
}

}  // namespace

namespace {

// A magnifier whose block reaches beyond the global grid has no parent cell
// for its outer cells: it gets no arrays (the magnifier table has warned,
// and the consolidation names them), and nothing is read outside the grid.
TEST_F(ParameterTest, MagnifierBeyondTheGridGetsNoArrays) {
    magnifier(3, 2, 2, 1, 5, 9, 1, 1, 1, 2);
    ASSERT_EQ(readGlobal(), 0) << output();
    EXPECT_FALSE(exists("lu#z"));
    EXPECT_FALSE(exists("lu#kf"));
    EXPECT_TRUE(exists("lu!z"));
}

}  // namespace
