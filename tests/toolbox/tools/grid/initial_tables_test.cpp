// The initial parameter tables of a new grid and the grid description
// loaded from the project's tables: the header bytes of both layouts, every
// field of the records read back by shapelib and checked against the
// grid's hand-computed nodes and layer elevations, values that do not fit
// refused before anything is written, Cancel and a failing writer, and the
// loader's table search, magnifier table and grid lines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "toolbox/tools/grid/geoinit.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/grid_tool_fixture.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;
using tooltables::Row;

class InitialTables : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        data_ = folder_ / "database";
    }
    // The aquifer dialog answered: extent, counts, layers, thickness, head
    // and layout (current: "99 Lupen").
    void answer(const std::string& x0, const std::string& x1, const std::string& nx, const std::string& y0,
                const std::string& y1, const std::string& ny, const std::string& layers, const std::string& t,
                const std::string& h0, bool current = true) {
        type(1258, x0);
        type(1259, x1);
        type(1260, "0");
        type(1261, nx);
        type(1262, y0);
        type(1263, y1);
        type(1264, "0");
        type(1265, ny);
        type(1266, layers);
        type(15002, t);
        type(15003, h0);
        if (!current) check(10753, false);
        ok();
        ok();
    }
    static std::vector<unsigned char> bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static int word(const std::vector<unsigned char>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
    fs::path data_;
};

// 2 x 1 cells of one layer: 3 x 2 nodes, 6 records, row by row; the cells
// carry the start values, the last column and row only their node.
TEST_F(InitialTables, TwoCellsGiveSixRecordsReadBackByShapelib) {
    INSTALL.language = 1;
    answer("1000", "3000", "2", "500", "1500", "1", "1", "5", "42.5");
    int32_t status = -1;
    GRID::GEOINIT(status);
    ASSERT_EQ(status, 0);
    const auto& g = GRID::gridDescription();
    EXPECT_EQ(g.m, 2);
    EXPECT_EQ(g.n, 1);
    EXPECT_EQ(g.l, 1);
    EXPECT_EQ(g.layoutKind, 2);
    const fs::path table = data_ / "projpa00.dbf";
    ASSERT_TRUE(fs::exists(table)) << ::testing::PrintToString(boxTexts()) << g.m << " " << g.n << " " << g.l;
    EXPECT_TRUE(boxSays("database/projpa00.dbf saved")) << ::testing::PrintToString(boxTexts());

    const auto b = bytes(table);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[4], 6);  // record count
    EXPECT_EQ(word(b, 8), 1473);
    EXPECT_EQ(word(b, 10), 234);
    EXPECT_EQ(b[29], 0x10);
    EXPECT_EQ(b[30], 0xF9);
    EXPECT_EQ(b[31], 0x09);
    // The descriptor of M1: offset 32 + 8 x 32; its bytes 12 to 17, 20, 30.
    const size_t m1 = 32 + 8 * 32;
    EXPECT_EQ(std::string(b.begin() + m1, b.begin() + m1 + 2), "M1");
    EXPECT_EQ(b[m1 + 11], 'N');
    EXPECT_EQ(b[m1 + 12], 49);
    EXPECT_EQ(b[m1 + 13], 0x07);
    EXPECT_EQ(b[m1 + 16], 7);
    EXPECT_EQ(b[m1 + 17], 2);
    EXPECT_EQ(b[m1 + 20], 1);
    EXPECT_EQ(b[m1 + 30], 1);
    EXPECT_EQ(b[1472], 0x0D);
    EXPECT_EQ(b.size(), 1473u + 6u * 234u + 1u);
    EXPECT_EQ(b.back(), 0x1A);

    const std::vector<Row> rows = tooltables::readWithShapelib(table);
    ASSERT_EQ(rows.size(), 6u);
    const double xs[] = {1000, 2000, 3000};
    const double ys[] = {500, 1500};
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const int j = static_cast<int>(r % 3) + 1, i = static_cast<int>(r / 3) + 1;
        const Row& row = rows[r];
        EXPECT_DOUBLE_EQ(std::stod(row.at("x")), xs[j - 1]);
        EXPECT_DOUBLE_EQ(std::stod(row.at("y")), ys[i - 1]);
        EXPECT_EQ(row.at("is"), std::to_string(j));
        EXPECT_EQ(row.at("jz"), std::to_string(i));
        EXPECT_EQ(row.at("mg"), "1");
        const bool cell = j <= 2 && i <= 1;
        if (!cell) {
            for (const char* f : {"lupe", "idx", "zu", "m1", "han", "kf1", "kop"}) EXPECT_EQ(row.at(f), "") << f;
            continue;
        }
        EXPECT_EQ(row.at("lupe"), "0");
        EXPECT_EQ(row.at("idx"), std::to_string(100000 * j + 100 * i + 1));
        EXPECT_EQ(row.at("zu"), "0.00");
        EXPECT_EQ(row.at("m1"), "5.00");
        EXPECT_EQ(row.at("zo"), "5.00");
        EXPECT_EQ(row.at("gel"), "5.00");
        EXPECT_EQ(row.at("kf1"), "1.0");
        EXPECT_EQ(row.at("ke1"), "-4");
        EXPECT_EQ(row.at("han"), "42.50");
        EXPECT_EQ(row.at("kop"), "-1");
        EXPECT_EQ(row.at("ne"), "0.000");
        EXPECT_EQ(row.at("mig1e"), "0");
        EXPECT_EQ(row.at("asci"), "");
    }
}

// 3 layers of 10 m: bottoms 20, 10, 0, tops 30, 20, 10, ground 30, contact
// codes -1, 2, 1; the older layout keeps the ground level blank.
TEST_F(InitialTables, LayersOfBothLayouts) {
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "pa00" : "par0");
        answer("0", "100", "1", "0", "100", "1", "3", "10", "7", current);
        int32_t status = -1;
        GRID::GEOINIT(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(GRID::gridDescription().layoutKind, current ? 2 : 1);
        const fs::path table = data_ / (current ? "projpa00.dbf" : "projpar0.dbf");
        ASSERT_TRUE(fs::exists(table));
        const auto b = bytes(table);
        EXPECT_EQ(word(b, 8), current ? 1473 : 1249);
        EXPECT_EQ(word(b, 10), current ? 234 : 206);
        const std::vector<Row> rows = tooltables::readWithShapelib(table);
        ASSERT_EQ(rows.size(), 12u);  // 2 x 2 nodes x 3 layers
        const char* zu[] = {"20.00", "10.00", "0.00"};
        const char* zo[] = {"30.00", "20.00", "10.00"};
        const char* kop[] = {"-1", "2", "1"};
        for (int k = 0; k < 3; ++k) {
            const Row& row = rows[static_cast<size_t>(k)];
            EXPECT_EQ(row.at("mg"), std::to_string(k + 1));
            EXPECT_EQ(row.at("zu"), zu[k]);
            EXPECT_EQ(row.at("kop"), kop[k]);
            EXPECT_EQ(row.at("m1"), "10.00");
            EXPECT_EQ(row.at("han"), "7.00");
            if (current) {
                EXPECT_EQ(row.at("zo"), zo[k]);
                EXPECT_EQ(row.at("gel"), "30.00");
            } else {
                EXPECT_EQ(row.at("gel"), "");
                EXPECT_EQ(row.at("m2"), "0.00");
                EXPECT_EQ(row.at("lupe"), "");
            }
        }
        // The second node is an edge record.
        EXPECT_EQ(rows[3].at("x"), "100.000");
        EXPECT_EQ(rows[3].at("zu"), "");
    }
}

// The cell key IDX of every cell of a grid of 2 x 2 cells in 99, 101 and
// 127 layers (the most the cell index holds): column, row and layer in the
// places the engine's tables give them, the layer in two places up to 99
// layers (100000 j + 100 i + k, the key as it always was) and in three
// beyond (1000000 j + 1000 i + k), so that layer 101 of row 1 is no longer
// the key of layer 1 of row 2. The field keeps its ten places (MG takes a
// third beyond 99 layers), and the grid loader reads the table.
TEST_F(InitialTables, EveryCellHasItsOwnKeyBeyond99Layers) {
    for (const int layers : {99, 101, 127}) {
        SCOPED_TRACE(layers);
        answer("0", "20", "2", "0", "20", "2", std::to_string(layers), "1", "1");
        int32_t status = -1;
        GRID::GEOINIT(status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(GRID::gridDescription().l, layers);
        const fs::path table = data_ / "projpa00.dbf";
        // The layout as it was, MG one place wider beyond 99 layers; IDX
        // keeps its ten places.
        EXPECT_EQ(word(bytes(table), 10), layers > 99 ? 235 : 234);
        EXPECT_EQ(SHAPELIBFILES::width(table, "IDX"), 10);
        const double row = layers > 99 ? 1000.0 : 100.0, column = row * 1000.0;
        const std::vector<Row> rows = tooltables::readWithShapelib(table);
        ASSERT_EQ(rows.size(), 9u * static_cast<size_t>(layers));
        std::set<double> keys;
        for (const Row& r : rows) {
            const int j = std::stoi(r.at("is")), i = std::stoi(r.at("jz")), k = std::stoi(r.at("mg"));
            if (j > 2 || i > 2) continue;
            const double idx = std::stod(r.at("idx"));
            EXPECT_EQ(idx, column * j + row * i + k) << j << " " << i << " " << k;
            EXPECT_TRUE(keys.insert(idx).second) << r.at("idx");
        }
        EXPECT_EQ(keys.size(), 4u * static_cast<size_t>(layers));
        status = -1;
        std::string file;
        GRID::resetGridDescription();
        GRID::GEOPLUP(data_.string() + "/", "", "proj    ", false, file, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(GRID::gridDescription().l, layers);
    }
}

// A coordinate with eight digits before the point does not fit X (11.3)
// at three decimals, and the bottom of 99 layers of 200 m (19,600 m) not
// ZU (7.2) at two: each goes in with the decimals that fit, the layout
// kept, read back by shapelib. A cancelled dialog writes nothing; a data
// folder that is not there is the writer's failure and reaches the caller.
TEST_F(InitialTables, ValuesTooWideForTheirFieldsCancelAndAFailingWriter) {
    const fs::path table = data_ / "projpa00.dbf";
    answer("10000000", "10000100", "1", "0", "100", "1", "1", "1", "1");
    int32_t status = 0;
    GRID::GEOINIT(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    std::vector<Row> rows = tooltables::readWithShapelib(table);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("x"), "10000000.00");
    EXPECT_EQ(rows[1].at("x"), "10000100.00");
    EXPECT_EQ(word(bytes(table), 10), 234);  // the layout as it was
    answer("0", "100", "1", "0", "100", "1", "99", "200", "1");
    GRID::GEOINIT(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    rows = tooltables::readWithShapelib(table);
    ASSERT_EQ(rows.size(), 4u * 99u);
    EXPECT_EQ(rows[0].at("zu"), "19600.0");
    EXPECT_EQ(rows[0].at("zo"), "19800.0");
    EXPECT_EQ(rows[0].at("gel"), "19800.0");
    EXPECT_EQ(rows[98].at("zu"), "0.00");
    writeContent(table, "earlier table");

    cancel();
    status = -1;
    GRID::GEOINIT(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(GRID::gridDescription().m, 0);
    EXPECT_EQ(fileContent(table), "earlier table");

    fs::remove_all(data_);
    answer("0", "100", "1", "0", "100", "1", "1", "1", "1");
    GRID::GEOINIT(status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(table));
}

// The grid description from a table GEOINIT wrote: counts, layout and the
// grid lines in hundredths of a metre, truncated towards zero.
TEST_F(InitialTables, TheLoaderReadsTheWrittenGrid) {
    answer("-0.009", "5.678", "2", "100", "400", "3", "2", "1", "1");
    int32_t status = -1;
    GRID::GEOINIT(status);
    ASSERT_EQ(status, 0);
    GRID::resetGridDescription();
    const std::string folder = data_.string() + "/";
    std::string file;
    GRID::GEOPLUP(folder, "", "proj1   ", false, file, status);
    ASSERT_EQ(status, 0);
    const auto& g = GRID::gridDescription();
    EXPECT_EQ(file, folder + "projpa00.dbf");
    EXPECT_EQ(g.m, 2);
    EXPECT_EQ(g.n, 3);
    EXPECT_EQ(g.l, 2);
    EXPECT_EQ(g.mx, 3);
    EXPECT_EQ(g.ny, 4);
    EXPECT_EQ(g.layoutKind, 2);
    EXPECT_TRUE(g.newLayout);
    EXPECT_EQ(g.magnifierCount, 0);
    // x: -0.009, 2.8345 (written 2.834 or 2.835), 5.678; y: 100 .. 400.
    EXPECT_EQ(g.gx[1], 0);
    EXPECT_TRUE(g.gx[2] == 283) << g.gx[2];
    EXPECT_EQ(g.gx[3], 567);
    EXPECT_EQ(g.gy[1], 10000);
    EXPECT_EQ(g.gy[2], 20000);
    EXPECT_EQ(g.gy[4], 40000);
}

const std::vector<dbtest::Field> kNodes = {
    {"LUPE", 'N', 2}, {"IS", 'N', 3}, {"JZ", 'N', 3}, {"MG", 'N', 2}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}};

// The nodes of m x n cells of one layer, row by row, lupe field lupe.
std::vector<std::vector<std::string>> nodes(int m, int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n + 1; ++i)
        for (int j = 1; j <= m + 1; ++j)
            rows.push_back({"0", std::to_string(j), std::to_string(i), "1", std::to_string(100 * (j - 1)),
                            std::to_string(50 * (i - 1))});
    return rows;
}

// A table of the one-character layout (LUPE C 1, blank) of m x n cells.
void oneCharacterTable(const fs::path& file, int m, int n) {
    std::vector<dbtest::Field> fields = kNodes;
    fields[0] = {"LUPE", 'C', 1};
    auto rows = nodes(m, n);
    for (auto& r : rows) r[0] = "";
    tooltables::writeTable(file, fields, rows);
}

// Which table is taken, from which folder; a grid without a table; more
// lines than the tables hold and records out of order are refused.
TEST_F(InitialTables, TheLoaderFindsRefusesAndReadsMagnifiers) {
    const fs::path other = folder_ / "shared";
    fs::create_directories(other);
    const std::string one = data_.string() + "/", two = other.string() + "/";
    // par0 in the second folder wins over para in the first.
    oneCharacterTable(other / "projpar0.dbf", 2, 1);
    tooltables::writeTable(data_ / "projpara.dbf", kNodes, nodes(4, 4));
    std::string file;
    int32_t status = -1;
    GRID::GEOPDIM(one, two, "proj1", false, file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file, two + "projpar0.dbf");
    EXPECT_EQ(GRID::gridDescription().m, 2);
    EXPECT_EQ(GRID::gridDescription().layoutKind, 1);
    fs::remove(other / "projpar0.dbf");

    // para.dbf without a lupe field: layout kind 0.
    tooltables::writeTable(data_ / "projpara.dbf", std::vector<dbtest::Field>(kNodes.begin() + 1, kNodes.end()),
                           [] {
                               auto r = nodes(4, 4);
                               for (auto& x : r) x.erase(x.begin());
                               return r;
                           }());
    GRID::GEOPLUP(one, two, "proj1", false, file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GRID::gridDescription().layoutKind, 0);
    EXPECT_EQ(GRID::gridDescription().gx[5], 40000);
    EXPECT_EQ(GRID::gridDescription().gy[5], 20000);

    // Magnifier records 3 and 7 and a template row, two-digit codes, no
    // kteil field: every magnifier covers all layers.
    tooltables::writeTable(data_ / "projpara.dbf", kNodes, nodes(4, 4));
    const std::vector<dbtest::Field> lupe = {{"LUPE", 'C', 2}, {"NAME", 'C', 8},  {"ITEIL", 'N', 2},
                                             {"JTEIL", 'N', 2}, {"I1", 'N', 3},   {"X1", 'C', 1},
                                             {"I2", 'N', 3},    {"J1", 'N', 3},   {"X2", 'C', 1},
                                             {"J2", 'N', 3},    {"COM", 'C', 20}};
    tooltables::writeTable(data_ / "projlupe.dbf", lupe,
                           {{" 3", "north", "2", "3", "1", "", "2", "2", "", "3", ""},
                            {"07", "south", "4", "4", "3", "", "4", "1", "", "1", ""},
                            {"99", "x", "1", "1", "1", "", "1", "1", "", "1", "Muster row"}});
    GRID::GEOPLUP(one, two, "proj1", false, file, status);
    ASSERT_EQ(status, 0);
    const auto& g = GRID::gridDescription();
    EXPECT_EQ(g.magnifierCount, 7);
    for (int k : {1, 2, 4, 5, 6, 99}) EXPECT_FALSE(g.magnifier[static_cast<size_t>(k)].exists()) << k;
    const auto& m3 = g.magnifier[3];
    EXPECT_EQ(m3.code, "03  ");
    EXPECT_EQ(m3.name, "north   ");
    EXPECT_EQ(m3.iteil, 2);
    EXPECT_EQ(m3.jteil, 3);
    EXPECT_EQ(m3.i1, 1);
    EXPECT_EQ(m3.i2, 2);
    EXPECT_EQ(m3.j1, 2);
    EXPECT_EQ(m3.j2, 3);
    EXPECT_EQ(m3.k1, 1);
    EXPECT_EQ(m3.k2, 1);
    EXPECT_EQ(m3.nc, 4);
    EXPECT_EQ(m3.nr, 6);
    EXPECT_EQ(m3.nl, 1);
    EXPECT_EQ(g.magnifier[7].code, "07  ");
    EXPECT_EQ(g.magnifier[7].nc, 8);

    // A table whose fields bear other names is read at the fixed places.
    tooltables::writeTable(data_ / "projlupe.dbf",
                           {{"LUPE", 'C', 2}, {"NAME", 'C', 8}, {"FX", 'N', 2}, {"FY", 'N', 2}, {"A1", 'N', 3},
                            {"X1", 'C', 1}, {"A2", 'N', 3}, {"B1", 'N', 3}, {"X2", 'C', 1}, {"B2", 'N', 3}},
                           {{"02", "west", "3", "2", "2", "", "4", "1", "", "2"}});
    GRID::GEOPLUP(one, two, "proj1", false, file, status);
    ASSERT_EQ(status, 0);
    const auto& m2 = g.magnifier[2];
    EXPECT_EQ(g.magnifierCount, 2);
    EXPECT_EQ(std::vector<int32_t>({m2.iteil, m2.jteil, m2.i1, m2.i2, m2.j1, m2.j2, m2.nc, m2.nr}),
              std::vector<int32_t>({3, 2, 2, 4, 1, 2, 9, 4}));

    // Code 00 is no magnifier.
    tooltables::writeTable(data_ / "projlupe.dbf", lupe, {{"00", "zero", "2", "2", "1", "", "1", "1", "", "1", ""}});
    window().shownDialogs.clear();
    GRID::GEOPLUP(one, two, "proj1", false, file, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error: The number of local grid refinement is incorrect."));
    // A covered range outside the grid.
    tooltables::writeTable(data_ / "projlupe.dbf", lupe, {{"01", "far", "2", "2", "5", "", "6", "1", "", "1", ""}});
    GRID::GEOPLUP(one, two, "proj1", false, file, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error: I/O-error during read:"));
    fs::remove(data_ / "projlupe.dbf");

    // The most columns and rows the engine's cell index numbers, 1,023,
    // load with every line (the last at 1,023 x 100 m, 50 m); one more is
    // refused by name.
    struct Wide {
        int m, n;
        bool refused;
    };
    for (const Wide w : {Wide{1023, 1, false}, Wide{1, 1023, false}, Wide{1000, 1, false}, Wide{1024, 1, true},
                         Wide{1, 1024, true}}) {
        SCOPED_TRACE(std::to_string(w.m) + " x " + std::to_string(w.n));
        std::vector<dbtest::Field> wide = kNodes;
        wide[1] = {"IS", 'N', 4};
        wide[2] = {"JZ", 'N', 4};
        tooltables::writeTable(data_ / "projpara.dbf", wide, nodes(w.m, w.n));
        window().shownDialogs.clear();
        GRID::GEOPLUP(one, two, "proj1", false, file, status);
        EXPECT_EQ(boxShown("Error: The grid has more than 1,023 columns or rows:"), w.refused);
        if (w.refused) {
            EXPECT_GT(status, 0);
            continue;
        }
        ASSERT_EQ(status, 0);
        const auto& g = GRID::gridDescription();
        EXPECT_EQ(g.m, w.m);
        EXPECT_EQ(g.n, w.n);
        EXPECT_EQ(g.mx, w.m + 1);
        EXPECT_EQ(g.gx[static_cast<size_t>(w.m + 1)], 10000 * w.m);
        EXPECT_EQ(g.gy[static_cast<size_t>(w.n + 1)], 5000 * w.n);
    }
    // Two nodes of the first row swapped.
    auto swapped = nodes(2, 1);
    std::swap(swapped[0], swapped[1]);
    tooltables::writeTable(data_ / "projpara.dbf", kNodes, swapped);
    GRID::GEOPLUP(one, two, "proj1", false, file, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error: The records are not in the order row, column, layer:"));

    // No table: a message box without create; with create the dialog,
    // and a cancelled dialog ends GEOPLUP with GRAPHIK 50.
    fs::remove(data_ / "projpara.dbf");
    GRID::GEOPDIM(one, two, "proj1", false, file, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("Global parameter file not found"));
    cancel();
    GRID::GEOPLUP(one, two, "proj1", true, file, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error: Global parameter file were not found"));
}

// The one-character layout's global table of projects of one, three and
// eight letters, named as the engine reads it: mpara0.dbf, hrspara0.dbf
// ("para" kept whole below four letters) and abcdpar0.dbf (the first four
// letters); the loader finds the written table by that name, and where a
// project of three letters holds hrspara.dbf (the engine's other name of
// the table) beside a hrspar0.dbf of the four-letter pattern, which the
// engine never reads, it takes hrspara.dbf.
TEST_F(InitialTables, AShortProjectCodesTableIsNamedAsTheEngineNamesIt) {
    const std::string folder = data_.string() + "/";
    struct Case {
        const char* code;
        const char* table;
    };
    for (const Case& c : {Case{"m", "mpara0.dbf"}, Case{"hrs", "hrspara0.dbf"}, Case{"abcdefgh", "abcdpar0.dbf"}}) {
        SCOPED_TRACE(c.code);
        INSTALL.projectCode = c.code;
        GRID::resetGridDescription();
        answer("0", "100", "1", "0", "100", "1", "3", "10", "7", false);
        int32_t status = -1;
        GRID::GEOINIT(status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(fs::exists(data_ / c.table));
        GRID::resetGridDescription();
        std::string file;
        GRID::GEOPDIM(folder, "", c.code, false, file, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(file, folder + c.table);
        EXPECT_EQ(GRID::gridDescription().layoutKind, 1);
        EXPECT_EQ(GRID::gridDescription().m, 1);
        EXPECT_EQ(GRID::gridDescription().l, 3);
        fs::remove(data_ / c.table);
    }
    oneCharacterTable(data_ / "hrspar0.dbf", 2, 1);
    tooltables::writeTable(data_ / "hrspara.dbf", kNodes, nodes(4, 4));
    GRID::resetGridDescription();
    std::string file;
    int32_t status = -1;
    GRID::GEOPDIM(folder, "", "hrs", false, file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file, folder + "hrspara.dbf");
    EXPECT_EQ(GRID::gridDescription().m, 4);
    INSTALL.projectCode = "proj1";
}

}  // namespace
