// Parameter tables written back into the data folder: the per-cell tables
// of the new parameter model and its time-dependent table, their field
// texts, and that a failed write leaves the model's own table as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "tests/support/failed_write.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/outpa00.h"
#include "foundation/base/cellkey.h"
#include "tests/support/shapelib_files.h"
#include "output_fixture.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_readers.h"

namespace {

class ParameterTables : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        MODEL_TIME.timeUnit = 6;
    }
    void TearDown() override {
        CHANGE_LIST = ChangeList{};
        OutputFixture::TearDown();
    }
    // A discretised model of m x n x l cells (and the magnifiers lupes
    // adds) with the element parameters the per-cell tables need, its data
    // folder the test folder.
    void model(int32_t m, int32_t n, int32_t l = 1, const std::function<void()>& lupes = {}) {
        grid(m, n, l);
        if (lupes) lupes();
        discretise();
        results(0);
        MODEL_SPOOL.dataFolder = tempDir().string();
        MODEL_SPOOL.tablePrefix = "demo";
        volumeReals("paraleak", [](int32_t v, int32_t) { return v == 1 ? 2.0e-7f : 0.0f; });
        porosities();
        volumeReals("pavha", [](int32_t v, int32_t) { return 40.0f + static_cast<float>(v); });
        volumeReals("pavgela", [](int32_t, int32_t) { return 60.0f; });
        volumeReals("pavs0", [](int32_t, int32_t) { return 1.0e-4f; });
    }
    // The kept porosities, which a change to the new model uses up.
    void porosities() {
        volumeReals("parane", [](int32_t, int32_t) { return 0.25f; });
        volumeReals("parans", [](int32_t, int32_t) { return 0.0f; });
    }
    std::string table(const std::string& suffix) { return (tempDir() / ("demo" + suffix)).string(); }
    int32_t change() {
        int32_t status = -1;
        OUTDBPN(status);
        return status;
    }
    // The raw record text of a row (1-based), deletion flag first.
    static std::string record(const std::string& file, int32_t row) {
        const std::string bytes = fileContent(file);
        const int32_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        const int32_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        return bytes.substr(static_cast<size_t>(header + (row - 1) * length), static_cast<size_t>(length));
    }
    // Field text at 1-based positions counted after the deletion flag.
    static std::string field(const std::string& text, int32_t from, int32_t to) {
        return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1));
    }
    // One time-dependent record of volume v at time row 1 and the arrays
    // that go with the records.
    void timeRecords(const std::vector<ChangeRecord>& records) {
        CHANGE_LIST.records = records;
        CHANGE_LIST.allocated = true;
        BUILD_INPUT.timeDependentParameters = true;
        std::string all;
        for (size_t i = 0; i < records.size(); ++i) all += FIXEDTEXT::fit("Ss  comment " + std::to_string(i + 1), 24);
        if (!records.empty()) {
            const int32_t index = define("geopazz", kCharacter, 24, static_cast<int32_t>(records.size()));
            int32_t status = 0;
            MEMWTC(index, all, status);
        }
        std::vector<float> zero(std::max<size_t>(records.size(), 1), 0.0f);
        zero[0] = records.empty() ? 0.0f : 0.3f;
        writeReals("parzne", zero);
        writeReals("parzns", std::vector<float>(zero.size(), 0.0f));
    }
    static ChangeRecord timeChange(int32_t volume, float thickness) {
        ChangeRecord r;
        r.key = volume;
        r.outputTime = 1;
        r.zu = 10.0f;
        r.thickness = thickness;
        r.kf = 2.0e-4f;
        r.h = -1.0e38f;
        return r;
    }
    // A model from 1 January 2020 with its one output time on 15 March 2020.
    void changeOnTheIdesOfMarch() {
        MODEL_REFERENCE_DATE = 0.0;
        std::string start = "01.01.2020";
        GEODAD(start, MODEL_REFERENCE_DATE, 1);
        writeReals("contim", {timeOf("15.03.2020")});
    }
    // The model time of a date.
    static float timeOf(const std::string& date) {
        std::string text = date;
        double absolute = 0.0;
        GEODAD(text, absolute, 1);
        return static_cast<float>(absolute - MODEL_REFERENCE_DATE);
    }
};

TEST_F(ParameterTables, FormattedFields) {
    std::string m, e;
    struct Case {
        double value;
        int32_t width, decimals;
        const char *mantissa, *exponent;
    };
    for (const Case& c : {Case{2.0e-4, 8, 1, "0.2", " -3"}, Case{1.0e-12, 8, 1, "0.1", "-11"},
                          Case{1.0e-4, 10, 3, "0.100", " -3"}, Case{0.0, 8, 1, "0.0", " +0"},
                          Case{-0.5, 8, 1, "0.5", " +0"}, Case{0.001, 10, 3, "0.100", " -2"}}) {
        PARTABLE::exponentPair(c.value, c.width, c.decimals, m, e);
        EXPECT_EQ(m, c.mantissa) << c.value;
        EXPECT_EQ(e, c.exponent) << c.value;
    }
    // The cell key IDX of a model within 999 columns and rows and 99 layers
    // in its ten places, as the tables always held it.
    EXPECT_EQ(PARTABLE::fixed(CELLKEY::cellIndex({}, 12, 3, 7, 2), 10, 0), "1200300702");
    EXPECT_EQ(PARTABLE::fixed(CELLKEY::cellIndex({}, 0, 3, 7, 2), 10, 0), "    300702");
    EXPECT_EQ(PARTABLE::fixed(2.0, 5, 1), "  2.0");
    // A value that does not fit at its decimals takes fewer, one that does
    // not fit without them is whole; no value is a number.
    EXPECT_EQ(PARTABLE::fixed(12345.0, 5, 1), "12345");
    EXPECT_EQ(PARTABLE::fixed(-1200.0, 6, 2), " -1200");
    EXPECT_EQ(PARTABLE::fixed(-3000.0, 7, 2), "-3000.0");
    EXPECT_EQ(PARTABLE::fixed(0.25, 4, 3), ".250");
    EXPECT_EQ(PARTABLE::fixed(-0.125, 5, 4), "-.125");
    EXPECT_EQ(PARTABLE::fixed(-1234567.0, 6, 2), "-1234567");
    EXPECT_EQ(PARTABLE::fixed(std::nan(""), 5, 2), "     ");
    EXPECT_EQ(PARTABLE::integer(100, 2), "100");
    EXPECT_EQ(PARTABLE::soilCode(23), "IB  ");
    EXPECT_EQ(PARTABLE::soilCode(90), "Hhz1");
    EXPECT_EQ(PARTABLE::soilCode(24), "    ");
}

// A global grid of 2 x 1 cells: six rows, rows outermost, the last column
// and row lines with their keys only.
TEST_F(ParameterTables, GlobalTableRowsAndFields) {
    model(2, 1);
    ASSERT_EQ(change(), 0) << output();
    const auto t = readDbf(table("pa00.dbf"));
    ASSERT_EQ(t.names.size(), 45u);
    ASSERT_EQ(t.rows.size(), 6u);
    const int32_t order[6][2] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
    for (int32_t r = 0; r < 6; ++r) {
        EXPECT_EQ(t.rows[static_cast<size_t>(r)].at("IS"), std::to_string(order[r][0]));
        EXPECT_EQ(t.rows[static_cast<size_t>(r)].at("JZ"), std::to_string(order[r][1]));
    }
    EXPECT_EQ(t.rows[0].at("X"), "0.000");
    EXPECT_EQ(t.rows[1].at("X"), "10.000");
    EXPECT_EQ(t.rows[2].at("X"), "20.000");
    EXPECT_EQ(t.rows[3].at("Y"), "10.000");
    // Cell (1, 1, 1): its key and parameters; a line row holds none.
    const std::string first = record(table("pa00.dbf"), 1);
    EXPECT_EQ(field(first, 33, 42), "    100101");
    EXPECT_EQ(field(first, 70, 75), "0.1 -3");       // kf 1e-4
    EXPECT_EQ(field(first, 94, 99), "0.2 -6");       // leakage 2.5e-7 in E8.1
    EXPECT_EQ(field(first, 100, 104), "0.250");      // ne
    EXPECT_EQ(field(first, 105, 109), "     ");      // ns 0 stays blank
    EXPECT_EQ(field(first, 110, 117), "0.100 -3");   // s0 1e-4
    EXPECT_EQ(field(first, 123, 129), "  41.00");    // head
    EXPECT_EQ(t.rows[2].at("ZU"), "");
    EXPECT_EQ(t.rows[2].at("IDX"), "300101");
    // The table reads back through the engine's own layer.
    int32_t status = 0;
    DBASE::DBOPEN(table("pa00.dbf"), status);
    ASSERT_EQ(status, 0);
    DBASE::DBCLOS(status);
    EXPECT_FALSE(std::filesystem::exists(table("pa00.dbf.bak")));
}

// The previous table is kept as ".bak" once the new one is in place.
TEST_F(ParameterTables, PreviousTableKeptAsBackup) {
    model(2, 1);
    writeContent(table("pa00.dbf"), "the user's table");
    ASSERT_EQ(change(), 0) << output();
    EXPECT_EQ(fileContent(table("pa00.dbf.bak")), "the user's table");
    EXPECT_EQ(readDbf(table("pa00.dbf")).rows.size(), 6u);
}

// A write that fails halfway (a full disk) leaves the user's table byte for
// byte, and no partial or temporary file.
TEST_F(ParameterTables, FailedWriteKeepsTheTable) {
    model(6, 6);
    const std::string original(3000, 'u');
    writeContent(table("pa00.dbf"), original);
    expectFailedWriteKeepsFile("pa00", table("pa00.dbf"), 2000, [&] { return change(); });
    EXPECT_EQ(traceback().back(), "outdbpn");
}

// A data folder the run may not write into: the table stays and no file
// is left (a user whose rights the folder refuses; root is never refused).
TEST_F(ParameterTables, ReadOnlyFolderKeepsTheTable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    model(2, 1);
    writeContent(table("pa00.dbf"), "the user's table");
    std::filesystem::permissions(tempDir(), std::filesystem::perms(0555));
    const int32_t status = change();
    std::filesystem::permissions(tempDir(), std::filesystem::perms(0755));
    EXPECT_GT(status, 0);
    EXPECT_EQ(fileContent(table("pa00.dbf")), "the user's table");
    EXPECT_FALSE(std::filesystem::exists(table("pa00.dbf.bak")));
}

TEST_F(ParameterTables, TimeDependentTable) {
    model(2, 1);
    changeOnTheIdesOfMarch();
    ChangeRecord a = timeChange(2, 5.0f);
    a.gwn = 7.9f;
    a.h = 0.0f;
    ChangeRecord b = timeChange(1, -0.01f);
    // A terrain record after the parameter records is not the table's.
    ChangeRecord terrain = timeChange(1, 5.0f);
    terrain.kf = -1.0f;
    timeRecords({a, b, terrain});
    ASSERT_EQ(change(), 0) << output();
    const std::string first = record(table("pa0z.dbf"), 1);
    EXPECT_EQ(field(first, 1, 8), "20200315");
    EXPECT_EQ(field(first, 9, 18), " 0  2  1 1");
    EXPECT_EQ(field(first, 19, 28), "    200101");
    EXPECT_EQ(field(first, 29, 46), " 10.00  5.00 15.00");
    EXPECT_EQ(field(first, 53, 58), "0.2 -3");
    EXPECT_EQ(field(first, 83, 87), "0.300");
    EXPECT_EQ(field(first, 93, 100), "0.100 -2");  // every record with a layer gets 0.001
    EXPECT_EQ(field(first, 101, 105), "  7.9");
    EXPECT_EQ(field(first, 106, 111), "  0.00");
    EXPECT_EQ(field(first, 128, 151), FIXEDTEXT::fit("Ss  comment 1", 24));
    // A thickness of -0.01: date, position and key only.
    const std::string second = record(table("pa0z.dbf"), 2);
    EXPECT_EQ(field(second, 29, 123), std::string(95, ' '));
    EXPECT_EQ(readDbf(table("pa0z.dbf")).rows.size(), 2u);
    // With recharge classes the field is IGWF and takes the whole class.
    BUILD_INPUT.rechargeIdentifiers = true;
    porosities();
    timeRecords({a});
    ASSERT_EQ(change(), 0) << output();
    EXPECT_EQ(field(record(table("pa0z.dbf"), 1), 101, 105), "    7");
    EXPECT_EQ(readDbf(table("pa0z.dbf")).names[24], "IGWF");
}

// The cell key IDX of a model beyond 99 layers or 999 rows: the column,
// the row and the layer in the places of the model's key widths (those of
// its result tables), so that every position of the table has its own key.
// In the ten places of before, layer 101 of row 1 (100101 + 101) was the
// key of layer 1 of row 2 (100201), and row 1001 of column 1 (100000 +
// 100100 + 1) that of row 1 of column 2. A magnifier's table takes its
// key in a field as wide as it needs, the global table keeps its ten places.
struct KeyCase {
    const char* name;
    int32_t m, n, l;
    int32_t rowPlaces, layerPlaces;  // the key's places of row and layer
    bool lupe;                       // magnifier 12 over column 2, layers 99 and 100
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}
class CellKeyTables : public ParameterTables, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CellKeyTables, EveryPositionHasItsOwnKey) {
    const KeyCase& c = GetParam();
    // Magnifier 12 is a numbered one (which holds grids of up to 511
    // columns and rows).
    if (c.lupe) RUN.magnifierMode = MagnifierMode::Wide;
    model(c.m, c.n, c.l, [&] {
        if (c.lupe) magnifier(12, 2, 2, 1, 1, 99, 100, 1, 1, 2);
    });
    // One change in the deepest layer of column 1 and the last row.
    changeOnTheIdesOfMarch();
    int32_t deepest = 0;
    for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v) {
        const Cell cell = cellOf(v);
        if (cell.b == 0 && cell.c == 1 && cell.r == c.n && cell.s == c.l) deepest = v;
    }
    ASSERT_GT(deepest, 0);
    timeRecords({timeChange(deepest, 5.0f)});
    ASSERT_EQ(change(), 0) << output();

    const double rowScale = std::pow(10.0, c.layerPlaces), columnScale = rowScale * std::pow(10.0, c.rowPlaces);
    // A magnifier's key: its number before the column's three places.
    const double lupeScale = columnScale * 1000.0;
    const auto keys = [&](const std::string& file, int32_t level, int32_t columns, int32_t rows, int32_t layers) {
        const auto t = readDbf(file);
        ASSERT_EQ(t.rows.size(), static_cast<size_t>((columns + 1) * (rows + 1) * layers));
        std::set<double> seen;
        for (const auto& row : t.rows) {
            const int32_t is = std::stoi(row.at("IS")), jz = std::stoi(row.at("JZ")), mg = std::stoi(row.at("MG"));
            const double idx = std::stod(row.at("IDX"));
            EXPECT_EQ(idx, level * lupeScale + is * columnScale + jz * rowScale + mg) << is << " " << jz << " " << mg;
            EXPECT_TRUE(seen.insert(idx).second) << row.at("IDX");
        }
    };
    keys(table("pa00.dbf"), 0, c.m, c.n, c.l);
    EXPECT_EQ(SHAPELIBFILES::width(table("pa00.dbf"), "IDX"), 10);
    if (c.lupe) {
        // 12 x 10^9 + column 10^6 + row 10^3 + layer: eleven places.
        keys(table("pa12.dbf"), 12, 1, 1, 4);
        EXPECT_EQ(SHAPELIBFILES::width(table("pa12.dbf"), "IDX"), 11);
    }
    // The time-dependent table's record: the key of its cell.
    const auto z = readDbf(table("pa0z.dbf"));
    ASSERT_EQ(z.rows.size(), 1u);
    EXPECT_EQ(std::stod(z.rows[0].at("IDX")), columnScale + c.n * rowScale + c.l);
    EXPECT_EQ(SHAPELIBFILES::width(table("pa0z.dbf"), "IDX"), 10);
}

INSTANTIATE_TEST_SUITE_P(Models, CellKeyTables,
                         ::testing::Values(KeyCase{"Layers99", 2, 1, 99, 3, 2, false}, KeyCase{"Layers101", 2, 1, 101, 3, 3, false},
                                           KeyCase{"Rows1001", 2, 1001, 1, 4, 2, false},
                                           KeyCase{"Layers100WithMagnifier", 2, 1, 100, 3, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing time-dependent table is the change's failure, reported up the
// traceback, and the table that was there stays.
TEST_F(ParameterTables, FailedTimeDependentTableIsReported) {
    model(2, 1);
    writeReals("contim", {86400.0f});
    timeRecords({timeChange(1, 5.0f)});
    int32_t status = 0;
    MEMDEL(MEMNR("geopazz"), status);
    writeContent(table("pa0z.dbf"), "old pa0z");
    EXPECT_GT(change(), 0);
    const auto names = traceback();
    EXPECT_NE(std::find(names.begin(), names.end(), "outpa0z"), names.end());
    EXPECT_EQ(names.back(), "outdbpn");
    EXPECT_EQ(fileContent(table("pa0z.dbf")), "old pa0z");
}

// The time-dependent table written by itself fails on a full disk after
// its header: the previous table stays and no file is left behind.
TEST_F(ParameterTables, FailedTimeDependentWriteKeepsTheTable) {
    model(2, 1);
    writeReals("contim", {86400.0f});
    timeRecords(std::vector<ChangeRecord>(5, timeChange(1, 5.0f)));
    writeContent(table("pa0z.dbf"), std::string(5000, 'z'));
    const auto divizu = ints("divizu"), divindst = ints("divindst"), pavindst = ints("pavindst");
    const auto contim = reals("contim"), pavsto = reals("pavsto"), leak = reals("paraleak");
    const auto ne = reals("parzne"), ns = reals("parzns");
    expectFailedWriteKeepsFile("pa0z", table("pa0z.dbf"), 1400, [&] {
        int32_t status = 0;
        OUTPA0Z(table("pa0z.dbf"), divizu, contim, divindst, pavindst, pavsto, leak, ne, ns, status);
        return status;
    });
    EXPECT_FALSE(std::filesystem::exists(table("pa0z.dbf.bak")));
}

// With a time unit other than calendar dates a warning is shown first; it
// waits for Enter only for a person at the console: input that is no
// terminal is left unread, and the table is written.
TEST_F(ParameterTables, TimeUnitWarning) {
    model(2, 1);
    MODEL_TIME.timeUnit = 4;
    writeReals("contim", {86400.0f});
    timeRecords({});
    console_.feed("typed\n");
    ASSERT_EQ(change(), 0) << output();
    EXPECT_NE(output().find("Warning: Time is not realised for time dependent parameters"), std::string::npos);
    EXPECT_EQ(readDbf(table("pa0z.dbf")).rows.size(), 1u);
    std::string line;
    EXPECT_TRUE(CONSOLE::readLine(line) && line == "typed") << "the warning read the input";
}

}  // namespace

namespace {

class ParameterUpdate : public ParameterTables {
  protected:
    void TearDown() override {
        resetOutpar();
        ParameterTables::TearDown();
    }
    int32_t update(const std::string& answers) {
        console_.feed(answers);
        int32_t status = -1;
        OUTDBP(status);
        return status;
    }
    bool has(const std::string& suffix) { return std::filesystem::exists(table(suffix)); }
};

// A model of the old parameter model built from the dimension and origin
// tables gets its global table "par0.dbf" in the global layout: one record
// of 200 bytes per cell, rows outermost.
TEST_F(ParameterUpdate, OldLayoutGlobalTable) {
    model(2, 1);
    MODEL_SPOOL.codeForm = 1;
    MODEL_SPOOL.dimensionTable = MODEL_SPOOL.originTable = true;
    RUN.unattended = false;
    ASSERT_EQ(update("y\n"), 0) << output();
    ASSERT_TRUE(has("par0.dbf"));
    const std::string first = record(table("par0.dbf"), 1);
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(field(first, 1, 31), "      0.000      0.000   1  1 1");
    EXPECT_EQ(field(first, 32, 44), "   0.00 10.00");  // bottom F7.2, thickness F6.2
    EXPECT_EQ(field(first, 55, 60), "0.1 -3");         // kf 1e-4
    EXPECT_EQ(field(first, 77, 83), "  41.00");        // head
    EXPECT_EQ(field(first, 100, 100), " ");            // R: a cell no magnifier refines
    EXPECT_EQ(readDbf(table("par0.dbf")).rows.size(), 2u);
    EXPECT_EQ(MEMNR("&lupe"), 0);
}

// A cell the tables mark for subdivision: "x" in LNVF of the per-cell table
// and in R of the old-layout table.
TEST_F(ParameterUpdate, SubdividedCellsAreMarked) {
    RUN.control.magnifierKind = 3;
    grid(2, 1, 1);
    subdivide(0, 1, 1, 1);
    discretise();
    results(0);
    MODEL_SPOOL.dataFolder = tempDir().string();
    MODEL_SPOOL.tablePrefix = "demo";
    volumeReals("paraleak", [](int32_t, int32_t) { return 0.0f; });
    porosities();
    volumeReals("pavha", [](int32_t, int32_t) { return 40.0f; });
    volumeReals("pavs0", [](int32_t, int32_t) { return 1.0e-4f; });
    ASSERT_EQ(change(), 0) << output();
    EXPECT_EQ(field(record(table("pa00.dbf"), 1), 156, 156), "x");
    EXPECT_EQ(field(record(table("pa00.dbf"), 2), 156, 156), " ");
    MODEL_SPOOL.codeForm = 1;
    MODEL_SPOOL.dimensionTable = MODEL_SPOOL.originTable = true;
    RUN.unattended = false;
    ASSERT_EQ(update("y\n"), 0) << output();
    EXPECT_EQ(field(record(table("par0.dbf"), 1), 100, 100), "x");
    EXPECT_EQ(field(record(table("par0.dbf"), 2), 100, 100), " ");
}

// In unattended mode the question takes its default No: nothing is written.
TEST_F(ParameterUpdate, UnattendedWritesNothing) {
    model(2, 1);
    MODEL_SPOOL.codeForm = 1;
    MODEL_SPOOL.dimensionTable = MODEL_SPOOL.originTable = true;
    ASSERT_EQ(update(""), 0);
    EXPECT_FALSE(has("par0.dbf"));
}

// A new-layout model with its time-dependent table: yes rewrites the
// global table and every magnifier's; without it and with every magnifier
// table there, no question is asked.
TEST_F(ParameterUpdate, NewLayoutTables) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    discretise();
    results(0);
    MODEL_SPOOL.dataFolder = tempDir().string();
    MODEL_SPOOL.tablePrefix = "demo";
    MODEL_SPOOL.pa00 = true;
    MODEL_SPOOL.codeForm = 2;
    volumeReals("paraleak", [](int32_t, int32_t) { return 0.0f; });
    porosities();
    volumeReals("pavha", [](int32_t, int32_t) { return 40.0f; });
    volumeReals("pavs0", [](int32_t, int32_t) { return 1.0e-4f; });
    writeContent(table("pa00.dbf"), "old global");
    writeContent(table("pa01.dbf"), "old lupe");
    RUN.unattended = false;
    ASSERT_EQ(update(""), 0);
    EXPECT_EQ(fileContent(table("pa00.dbf")), "old global");
    EXPECT_EQ(output().find("update the model grid files"), std::string::npos);
    writeContent(table("pa0z.dbf"), "old time table");
    ASSERT_EQ(update("y\n"), 0) << output();
    EXPECT_EQ(readDbf(table("pa00.dbf")).rows.size(), 6u);
    EXPECT_EQ(readDbf(table("pa01.dbf")).rows.size(), 6u);
    EXPECT_EQ(fileContent(table("pa01.dbf.bak")), "old lupe");
    // The magnifier table's key and its level.
    EXPECT_EQ(field(record(table("pa01.dbf"), 1), 23, 42), " 1  1  1 1 100100101");
}

// A write of an old-layout table that fails halfway leaves the table that
// was there.
TEST_F(ParameterUpdate, FailedOldLayoutWriteKeepsTheTable) {
    model(8, 8);
    MODEL_SPOOL.codeForm = 1;
    MODEL_SPOOL.dimensionTable = MODEL_SPOOL.originTable = true;
    RUN.unattended = false;
    writeContent(table("par0.dbf"), std::string(4000, 'p'));
    writeContent(table("parz.dbf"), "z");
    expectFailedWriteKeepsFile("par0", table("par0.dbf"), 5000, [&] { return update("y\n"); });
    EXPECT_EQ(traceback().back(), "outdbp");
}

}  // namespace

namespace {

// The widths of the fields of the per-cell table.
const std::vector<int32_t> kLayoutWidths = {11, 11, 2, 3, 3, 2, 10, 7, 6, 7, 7, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 5,
                                            5, 3, 5, 7, 5, 3, 4, 4, 4, 2, 2, 2, 1, 2, 4, 4, 7, 3, 2, 2, 32, 20};

// The table "demopa00.dbf" of a 2 x 2 model read as the input phase reads a
// model of the new parameter model; false when the reader refuses it.
bool readPa00(int32_t& status) {
    MODEL_SPOOL.pa00 = true;
    MODEL_SPOOL.codeForm = 2;
    RUN.magnifierMode = MagnifierMode::Wide;
    SpoolEntry& e = SPOOL_TABLE[1];
    e = SpoolEntry{};
    e.keyword = FIXEDTEXT::fit("#parame", 15);
    e.sw = "rg";
    e.table = FIXEDTEXT::fit("demopa00.dbf", 12);
    e.record = FIXEDTEXT::fit("#parame demopa00.dbf", 64);
    SPOOL_TABLE[2] = SpoolEntry{};
    SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#eof", 15);
    int32_t entry = 1;
    status = 0;
    bool recharge = false;
    for (const char* name : {"geoz", "geom", "geokf", "geoh"}) {
        const int32_t index = MEMNR(name);
        if (index != 0) MEMDEL(index, status);
    }
    READPARN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, 0, 2, 2, 1, recharge, status);
    return status <= 0;
}

// A per-cell table written back is read again by the reader of the
// parameter tables of the new model to the arrays it was written from.
TEST_F(ParameterTables, WrittenTableReadsBackToTheSameArrays) {
    model(2, 2);
    volumeReals("pavkf", [](int32_t v, int32_t) { return v == 3 ? 3.0e-5f : 1.0e-4f * static_cast<float>(v); });
    ASSERT_EQ(change(), 0) << output();
    const auto divz = reals("divz"), divdz = reals("divdz"), kf = reals("pavkf"), head = reals("pavha");
    std::vector<size_t> cellOfVolume;
    for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v) {
        const Cell c = cellOf(v);
        cellOfVolume.push_back(static_cast<size_t>((c.c - 1) + (c.r - 1) * 2));
    }
    int32_t status = 0;
    ASSERT_TRUE(readPa00(status)) << output();
    const auto z = reals("geoz"), m = reals("geom"), k = reals("geokf"), h = reals("geoh");
    ASSERT_EQ(z.size(), 4u);
    for (size_t v = 0; v < cellOfVolume.size(); ++v) {
        const size_t at = cellOfVolume[v];
        EXPECT_FLOAT_EQ(z[at], divz[v]) << v;
        EXPECT_FLOAT_EQ(m[at], divdz[v]) << v;
        EXPECT_NEAR(k[at], kf[v], 1.0e-6f * kf[v]) << v;
        EXPECT_FLOAT_EQ(h[at], head[v]) << v;
    }
}

// The numbers of the per-cell table by the one rule of a number in a field:
// the layout byte for byte where they fit, fewer decimals where a field is
// too narrow for them (a base at -3,000 m and a layer 1,500 m thick), and a
// wider field where it is too narrow even without them; read back by
// shapelib, by the engine's dBase layer and by the model's own reader of
// the table to the values written.
TEST_F(ParameterTables, NumbersThatDoNotFitTakeFewerDecimalsOrAWiderField) {
    struct Case {
        float bottom, thickness, head;  // of volume 1
        const char *zu, *m1, *han;       // as shapelib reads them
        int32_t hanWidth;
        bool readable;  // in the ranges of the model's reader
        // The decimals the header declares for ZU, M1 and ZO: the layout's
        // two, or the most that a value below 1 m took, so that a reader
        // showing a field by its header (GDAL) shows what was written.
        int zuDecimals = 2, m1Decimals = 2, zoDecimals = 2;
    };
    const Case cases[] = {
        {-20.0f, 10.0f, 41.0f, "-20.00", "10.00", "41.00", 7, true},                // the layout as it was
        {-3000.0f, 1500.0f, -1200.0f, "-3000.0", "1500.0", "-1200.0", 7, true},     // fewer decimals
        {-3000.0f, 9999.5f, -99999.0f, "-3000.0", "9999.5", "-99999", 7, true},
        {-3000.0f, 1500.0f, -12345678.0f, "-3000.0", "1500.0", "-12345678", 9, false},  // a wider field
        // A level and a thickness below 1 m with the decimals they need
        // within the field (a sub-layer of 0.0125 m is no 0.01 m), a third
        // with as many as the field holds; their tops 0.025 m and 0.328333 m.
        {0.0125f, 0.0125f, 41.0f, "0.0125", "0.0125", "41.00", 7, true, 4, 4, 3},
        {-0.005f, 1.0f / 3.0f, 41.0f, "-0.005", ".33333", "41.00", 7, true, 3, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.han);
        model(2, 2);
        volumeReals("divz", [&](int32_t v, int32_t) { return v == 1 ? c.bottom : 0.0f; });
        volumeReals("divdz", [&](int32_t v, int32_t) { return v == 1 ? c.thickness : 10.0f; });
        volumeReals("pavha", [&](int32_t v, int32_t) { return v == 1 ? c.head : 40.0f + static_cast<float>(v); });
        const size_t at = static_cast<size_t>((cellOf(1).c - 1) + (cellOf(1).r - 1) * 2);
        clearOutput();
        ASSERT_EQ(change(), 0) << output();
        const auto t = readDbf(table("pa00.dbf"));
        ASSERT_EQ(t.rows.size(), 9u);
        EXPECT_EQ(t.rows[0].at("ZU"), c.zu);
        EXPECT_EQ(t.rows[0].at("M1"), c.m1);
        EXPECT_EQ(t.rows[0].at("HAN"), c.han);
        EXPECT_EQ(t.rows[1].at("HAN"), "42.00");
        for (size_t f = 0; f < t.names.size(); ++f) {
            EXPECT_EQ(t.widths[f], t.names[f] == "HAN" ? c.hanWidth : kLayoutWidths[f]) << t.names[f];
            const int declared = t.names[f] == "ZU"   ? c.zuDecimals
                                 : t.names[f] == "M1" ? c.m1Decimals
                                 : t.names[f] == "ZO" ? c.zoDecimals
                                                      : t.decimals[f];
            EXPECT_EQ(t.decimals[f], declared) << t.names[f];
        }
        const std::string first = record(table("pa00.dbf"), 1);
        EXPECT_EQ(first.size(), static_cast<size_t>(233 + c.hanWidth - 7));
        EXPECT_EQ(first.find('*'), std::string::npos) << first;
        if (c.hanWidth == 7) {
            EXPECT_EQ(field(first, 123, 129), std::string(7 - std::strlen(c.han), ' ') + c.han);
        }
        // The engine's dBase layer reads the field by the header.
        int32_t status = 0;
        DBASE::DBOPENR(table("pa00.dbf"), status);
        ASSERT_EQ(status, 0);
        std::string text;
        DBASE::DBREAD(1, text, status);
        ASSERT_EQ(status, 0);
        float read = 0.0f;
        int32_t flag = 0;
        DBASE::DBREA(text, "han", read, flag);
        EXPECT_EQ(flag, 0);
        EXPECT_FLOAT_EQ(read, c.head);
        DBASE::DBCLOS(status);
        // The model's reader of the table takes the values as written (a
        // head beyond its range, whose field must grow, it refuses).
        if (!c.readable) continue;
        ASSERT_TRUE(readPa00(status)) << output();
        const auto z = reals("geoz"), m = reals("geom"), h = reals("geoh");
        EXPECT_FLOAT_EQ(z[at], c.bottom);
        EXPECT_NEAR(m[at], c.thickness, 5e-6);
        EXPECT_FLOAT_EQ(h[at], c.head);
        MODEL_SPOOL.pa00 = false;
        resetOutpar();
    }
}

// The time-dependent table and the old-layout table by the same rule: the
// bottom of a change record -3,000 m deep in ZU of six places with two
// decimals, and one that needs a wider field; the old layout's head.
TEST_F(ParameterTables, TimeDependentNumbersTakeFewerDecimalsOrAWiderField) {
    struct Case {
        float bottom;
        const char* zu;  // as shapelib reads it
        int32_t width;   // of ZU
    };
    const Case cases[] = {{10.0f, "10.00", 6}, {-3000.0f, "-3000", 6}, {-999.99f, "-1000", 6},
                          {-1234567.0f, "-1234567", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zu);
        model(2, 1);
        changeOnTheIdesOfMarch();
        ChangeRecord a = timeChange(2, 5.0f);
        a.zu = c.bottom;
        timeRecords({a, timeChange(1, 5.0f)});
        ASSERT_EQ(change(), 0) << output();
        const auto t = readDbf(table("pa0z.dbf"));
        ASSERT_EQ(t.rows.size(), 2u);
        EXPECT_EQ(t.rows[0].at("ZU"), c.zu);
        EXPECT_EQ(t.rows[1].at("ZU"), "10.00");
        EXPECT_EQ(t.rows[0].at("DATUM"), "20200315");
        EXPECT_EQ(t.rows[0].at("IS"), "2");
        EXPECT_EQ(t.widths[6], c.width);
        EXPECT_NEAR(std::atof(t.rows[0].at("ZU").c_str()), c.bottom, 0.5);
        // The fields after ZU are where the header puts them.
        EXPECT_EQ(t.rows[0].at("M1"), "5.00");
        EXPECT_EQ(t.rows[0].at("BODEN"), "Ss");
        EXPECT_EQ(record(table("pa0z.dbf"), 1).find('*'), std::string::npos);
    }
}

// A thin layer of a change record keeps the decimals of its thickness
// (0.0125 m, where two decimals wrote 0.01), a layer of 0.5 m its two, and
// its top at 10.0125 m the field's two.
TEST_F(ParameterTables, TimeDependentThinLayersKeepTheirDecimals) {
    model(2, 1);
    changeOnTheIdesOfMarch();
    timeRecords({timeChange(2, 0.0125f), timeChange(1, 0.5f)});
    ASSERT_EQ(change(), 0) << output();
    const auto t = readDbf(table("pa0z.dbf"));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].at("M1"), "0.0125");
    EXPECT_EQ(t.rows[0].at("ZO"), "10.01");
    EXPECT_EQ(t.rows[1].at("M1"), "0.50");
    EXPECT_EQ(t.widths[7], 6);
    // The header declares the four decimals of 0.0125 in M1's six places;
    // ZO's 10.01 and 10.50 keep its two.
    EXPECT_EQ(t.decimals[7], 4);
    for (size_t f = 0; f < t.names.size(); ++f) {
        if (t.names[f] == "ZO") {
            EXPECT_EQ(t.decimals[f], 2);
        }
    }
    EXPECT_EQ(record(table("pa0z.dbf"), 1).find('*'), std::string::npos);
}

struct OldLayoutCase {
    float head;
    const char* han;  // as shapelib reads it
    int32_t width;    // of HAN
};

// One model a case: a model is discretised once.
class OldLayoutNumbers : public ParameterUpdate, public ::testing::WithParamInterface<OldLayoutCase> {};

TEST_P(OldLayoutNumbers, TakeFewerDecimalsOrAWiderField) {
    const OldLayoutCase& c = GetParam();
    model(2, 1);
    volumeReals("pavha", [&](int32_t v, int32_t) { return v == 1 ? c.head : 42.0f; });
    MODEL_SPOOL.codeForm = 1;
    MODEL_SPOOL.dimensionTable = MODEL_SPOOL.originTable = true;
    RUN.unattended = false;
    ASSERT_EQ(update("y\n"), 0) << output();
    const auto t = readDbf(table("par0.dbf"));
    ASSERT_EQ(t.rows.size(), 2u);
    const size_t first = cellOf(1).c == 1 ? 0 : 1;
    EXPECT_EQ(t.rows[first].at("HAN"), c.han);
    EXPECT_EQ(t.rows[1 - first].at("HAN"), "42.00");
    size_t han = 0;
    while (han < t.names.size() && t.names[han] != "HAN") ++han;
    ASSERT_LT(han, t.names.size());
    EXPECT_EQ(t.widths[han], c.width);
    EXPECT_EQ(t.rows[first].at("GEL"), "60.00");
    EXPECT_EQ(record(table("par0.dbf"), 1).size(), static_cast<size_t>(200 + c.width - 7));
}

INSTANTIATE_TEST_SUITE_P(Heads, OldLayoutNumbers,
                         ::testing::Values(OldLayoutCase{41.0f, "41.00", 7}, OldLayoutCase{-1200.0f, "-1200.0", 7},
                                           OldLayoutCase{-99999.0f, "-99999", 7},
                                           OldLayoutCase{-12345678.0f, "-12345678", 9}));

}  // namespace
