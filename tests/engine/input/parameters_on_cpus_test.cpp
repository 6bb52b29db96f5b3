// The parameter table of a grid read by a process of one CPU and of several:
// the records ahead of the reader are read and converted on the other CPUs,
// and the arrays, the grid spacing, the warnings and the errors must be
// those of the reading on one CPU, to the last bit and in the same order.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/grid_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "tests/support/one_cpu.h"
#include "engine/input/subinp_grid.h"

namespace {

using gridtest::Row;

// 24 x 19 cells in 7 layers: 25 x 20 x 7 = 3500 records, so that neither
// the blocks read ahead nor their parts on 3 or 8 CPUs end evenly.
constexpr int M = 24, N = 19, L = 7;

// A number of many digits that varies from cell to cell.
std::string digits(int is, int jz, int mg, int salt, int decimals) {
    const uint32_t h = static_cast<uint32_t>(is * 7919 + jz * 104729 + mg * 1299709 + salt * 15485863);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(h % 100000u) / 997.0);
    return text;
}

Row cell(int is, int jz, int mg) {
    Row r = {{"LUPE", "0"},
             {"ZU", digits(is, jz, mg, 1, 3)},
             {"M1", "2." + std::to_string(100 + (is * mg + jz) % 900)},
             {"KF1", digits(is, jz, mg, 3, 3)},
             {"KE1", std::to_string(-1 - (is + jz + mg) % 7)},
             {"HAN", digits(is, jz, mg, 4, 3)},
             {"BIL1", (is + mg) % 3 == 0 ? "a" : "b"},
             {"ISOT", std::to_string(mg)},
             {"GWL", "g" + std::to_string(is % 5)},
             {"BODEN", "b" + std::to_string(jz % 4)},
             {"GEL", digits(is, jz, mg, 5, 2)},
             {"NE", "0." + std::to_string(100 + (is * jz) % 800)},
             {"S0", digits(is, jz, mg, 6, 2)},
             {"S0EXP", "-5"},
             {"LAMBCN", std::to_string(mg % 3)},
             {"COM", "cell " + std::to_string(is) + "/" + std::to_string(jz) + "/" + std::to_string(mg)}};
    // Some cells without recharge or porosity: missing fields.
    if ((is + jz) % 4 != 0) r["GWR"] = digits(is, jz, mg, 7, 2);
    if (mg % 2 == 0) r["NS"] = "0.05";
    return r;
}

// The rows of the table: every record with its grid-line coordinates, those
// of the closing column and row among them.
std::vector<Row> tableRows() {
    std::vector<Row> rows = gridtest::cellRows(M, N, L, cell);
    for (Row& r : rows) {
        const int is = std::stoi(r["IS"]), jz = std::stoi(r["JZ"]);
        r["X"] = std::to_string(100 * (is - 1)) + "." + std::to_string(10 + jz % 7);
        r["Y"] = std::to_string(50 * (jz - 1)) + "." + std::to_string(is % 10);
    }
    return rows;
}

// Bytes of every array the readers wrote, by name.
struct Arrays {
    std::vector<std::vector<float>> reals;
    std::vector<std::vector<int32_t>> integers;
    std::string comments;
    double x0 = 0, y0 = 0;
    std::string output;
    int32_t status = 0, spacingStatus = 0;
    std::vector<int32_t> classNames;  // "&bilnam"
    int32_t classes = 0;
    bool recharge = false;
    int32_t inParts = 0;  // tables whose records were read in parts
};

const char* const kReals[] = {"geoz",   "geom",     "geokf", "geogwn", "geoh",  "geope",  "geops", "geop0",
                              "geontr", "geoplupe", "geodx", "geody",  "geom2", "geokf2", "geom3", "geokf3"};
const char* const kIntegers[] = {"geobin", "geoiso", "geoisotm", "geogwl", "geoboden", "geolambc"};

class ParametersOnCpus : public gridtest::GridFixture {
  protected:
    // Reads the rows as the global parameter table and its grid spacing on
    // the first cpus CPUs of the affinity, from a fresh start.
    Arrays readOn(int cpus, const std::vector<Row>& rows, long deleted = -1, bool subLayers = false) {
        TearDown();
        SetUp();
        grid(M, N, L);
        MAGNIFIERS = MagnifierGeometry{};
        gridtest::writeRows(data("demopar0.dbf"), gridtest::standardFields(subLayers), rows);
        if (deleted >= 0) markDeleted(data("demopar0.dbf"), deleted);
        const int32_t e = entry(1, "#parame", "demopar0.dbf", 'g');
        Arrays a;
        const bool narrowed = ONECPU::onCpus(cpus, [&] {
            int32_t k = e;
            READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, k, 0, M, N, L, a.recharge, a.status);
            READDXDY(data("demopar0.dbf").string(), false, a.spacingStatus);
        });
        EXPECT_TRUE(narrowed);
        for (const char* name : kReals) a.reals.push_back(exists(name) ? reals(name) : std::vector<float>{});
        for (const char* name : kIntegers) a.integers.push_back(exists(name) ? integers(name) : std::vector<int32_t>{});
        a.comments = exists("geocomf") ? texts("geocomf") : std::string();
        a.classNames = exists("&bilnam") ? integers("&bilnam") : std::vector<int32_t>{};
        a.classes = PARAMETER_READERS.balanceClasses;
        a.inParts = PARAMETER_READERS.tablesInParts;
        a.x0 = MODEL_SPOOL.x0;
        a.y0 = MODEL_SPOOL.y0;
        a.output = output();
        return a;
    }
    // Marks the 0-based record of the table deleted, in its bytes.
    static void markDeleted(const std::filesystem::path& file, long record) {
        std::FILE* f = std::fopen(file.string().c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        unsigned char header[12] = {};
        ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
        const long h = header[8] | (header[9] << 8), l = header[10] | (header[11] << 8);
        ASSERT_EQ(std::fseek(f, h + record * l, SEEK_SET), 0);
        ASSERT_EQ(std::fputc('*', f), '*');
        ASSERT_EQ(std::fclose(f), 0);
    }
    static void expectSame(const Arrays& one, const Arrays& many, int cpus) {
        SCOPED_TRACE(std::to_string(cpus) + " CPUs");
        EXPECT_EQ(many.status, one.status);
        EXPECT_EQ(many.spacingStatus, one.spacingStatus);
        for (size_t k = 0; k < std::size(kReals); ++k) {
            ASSERT_EQ(many.reals[k].size(), one.reals[k].size()) << kReals[k];
            // Bit for bit: the same bytes.
            if (!one.reals[k].empty()) {
                EXPECT_EQ(std::memcmp(many.reals[k].data(), one.reals[k].data(), 4 * one.reals[k].size()), 0)
                    << kReals[k];
            }
        }
        for (size_t k = 0; k < std::size(kIntegers); ++k) EXPECT_EQ(many.integers[k], one.integers[k]) << kIntegers[k];
        EXPECT_EQ(many.comments, one.comments);
        EXPECT_EQ(many.x0, one.x0);
        EXPECT_EQ(many.y0, one.y0);
        EXPECT_EQ(many.output, one.output);
        EXPECT_EQ(many.classNames, one.classNames);
        EXPECT_EQ(many.classes, one.classes);
        EXPECT_EQ(many.recharge, one.recharge);
    }
};

constexpr int kTeams[] = {3, 8};

TEST_F(ParametersOnCpus, ArraysAndSpacingOfEveryTeamAreThoseOfOneCpu) {
    const std::vector<Row> rows = tableRows();
    ASSERT_EQ(rows.size(), 3500u);
    const Arrays one = readOn(1, rows);
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(one.spacingStatus, 0) << one.output;
    ASSERT_EQ(one.reals[0].size(), static_cast<size_t>(M * N * L));
    ASSERT_EQ(one.reals[10].size(), static_cast<size_t>(M));
    EXPECT_EQ(one.inParts, 0);
    for (const int cpus : kTeams) {
        const Arrays many = readOn(cpus, rows);
        expectSame(one, many, cpus);
        EXPECT_EQ(many.inParts, 2) << cpus << " CPUs";  // the cells and the grid spacing
    }
}

// The records after the first go in parts when every one of them is in its
// place and its row gives no message; new balance classes are numbered in
// the order of their first use (the third field of a row before its first,
// as the row is read), template rows count, sub-layers and recharge are
// flagged. Else the records are read one by one. Either way the arrays, the
// class list, the flags and every line shown are those of one CPU.
TEST_F(ParametersOnCpus, RecordsReadInPartsGiveTheReadingOfOneCpu) {
    struct Case {
        const char* name;
        void (*change)(std::vector<Row>&);
        bool subLayers;
        int inParts;  // of the two reads, the cells and the grid spacing
        std::vector<const char*> said = {};  // messages the reading shows
    };
    const Case cases[] = {
        {"classes first used in different parts",
         [](std::vector<Row>& rows) {
             rows[5]["BIL1"] = "yy";
             rows[5]["BIL3"] = "zz";
             rows[1700]["BIL2"] = "c";
             rows[2100]["M1"] = "0";  // a cell without thickness classifies its third field only
             rows[2100]["BIL3"] = "t0";
             rows[2100]["BIL1"] = "none";
             rows[3333]["BIL1"] = "late";
             rows[3334]["BIL2"] = "yy";
         },
         false, 2},
        {"template rows",
         [](std::vector<Row>& rows) {
             rows[900]["COM"] = "muster";
             rows[2600]["COM"] = "MUSTER";
         },
         false, 2},
        {"sub-layers",
         [](std::vector<Row>& rows) {
             for (size_t k = 3; k < rows.size(); k += 7) {
                 rows[k]["M2"] = "1.5";
                 rows[k]["KF2"] = "2.5";
                 rows[k]["KE2"] = "-4";
             }
             rows[3100]["M3"] = "0.75";
             rows[3100]["KF3"] = "1.25";
             rows[3100]["KE3"] = "-6";
         },
         true, 2},
        {"no recharge",
         [](std::vector<Row>& rows) {
             for (Row& r : rows) r.erase("GWR");
         },
         false, 2},
        {"two records out of their places", [](std::vector<Row>& rows) { std::swap(rows[1000], rows[1001]); },
         false, 0},
        // The first record holds the cell of record 1001 (18, 6, 7), which
        // then comes twice (warning 532, the first record's values kept),
        // and the first cell none (warning 3045, and the grid spacing
        // lacks its first grid lines, 531): the cells go one by one, the
        // grid spacing in parts.
        {"the first record holding the cell of a later one",
         [](std::vector<Row>& rows) {
             for (const char* key : {"IS", "JZ", "MG"}) rows[0][key] = rows[1000][key];
         },
         false, 1, {"Message  532 in INPUT", "Message 3045 in INPUT", "Message  531 in INPUT"}},
        // A row of the first layer (record 2024) with a coordinate that no
        // grid can have: the cells go in parts, the grid spacing not.
        {"a coordinate beyond any grid", [](std::vector<Row>& rows) { rows[2023]["X"] = "-9999999999"; },
         false, 1},
        {"a class name with a character beyond ASCII",
         [](std::vector<Row>& rows) { rows[2000]["BIL1"] = "\xe4x"; }, false, 1},
        {"a thin layer", [](std::vector<Row>& rows) { rows[2999]["M1"] = "0.005"; }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows = tableRows();
        c.change(rows);
        const Arrays one = readOn(1, rows, -1, c.subLayers);
        EXPECT_EQ(one.inParts, 0);
        for (const char* message : c.said) EXPECT_NE(one.output.find(message), std::string::npos) << message;
        for (const int cpus : kTeams) {
            const Arrays many = readOn(cpus, rows, -1, c.subLayers);
            expectSame(one, many, cpus);
            EXPECT_EQ(many.inParts, c.inParts) << cpus << " CPUs";
        }
    }
}

// A table read once: three cells given plain values by hand, the first
// record's (read one by one before the parts), one in the middle and the
// last cell (both in the parts). Each holds its row's values: zu 12.5,
// m1 2.25, kf1 2.5 x 10^-4, han 30.75, gwr 6.0 (6e-9 in the array),
// ne 0.25, s0 3 x 10^-5, gel 1.5, the class "hand", the table's first,
// number 1. With the last cell's porosity beyond its range (7) the reading
// in parts is refused whole: the records are read one by one, that row is
// refused with its message after its bottom, thickness and conductivity
// (its comment and the rest as the table began),
// no cell is counted twice and no value of the parts reached the arrays.
TEST_F(ParametersOnCpus, ATableReadOnceHoldsItsRowsAndARefusedOneNoneOfItsParts) {
    struct Place {
        int is, jz, mg;
    };
    const Place hand[] = {{1, 1, 1}, {13, 10, 4}, {M, N, L}};
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the last cell's porosity beyond its range" : "every row plain");
        std::vector<Row> rows = tableRows();
        for (const Place& p : hand) {
            Row& r = rows[static_cast<size_t>(L * ((M + 1) * (p.jz - 1) + p.is - 1) + p.mg - 1)];
            ASSERT_EQ(r["IS"], std::to_string(p.is));
            ASSERT_EQ(r["MG"], std::to_string(p.mg));
            for (const auto& [field, text] :
                 {std::pair{"ZU", "12.500"}, {"M1", "2.250"}, {"KF1", "2.500"}, {"KE1", "-4"}, {"HAN", "30.750"},
                  {"GWR", "6.00"}, {"NE", refused && p.is == M ? "7" : "0.250"}, {"S0", "3.00"}, {"S0EXP", "-5"},
                  {"GEL", "1.50"}, {"BIL1", "hand"}, {"COM", "hand"}})
                r.insert_or_assign(field, text);
        }
        for (const int cpus : {1, 3, 8}) {
            SCOPED_TRACE(std::to_string(cpus) + " CPUs");
            const Arrays a = readOn(cpus, rows);
            EXPECT_EQ(a.status, refused ? -1 : 0) << a.output;
            EXPECT_EQ(a.inParts, cpus == 1 ? 0 : refused ? 1 : 2);
            // One message, for the refused row; no cell given twice.
            const size_t first = a.output.find("Message 3040 in INPUT");
            EXPECT_EQ(first != std::string::npos, refused) << a.output;
            if (refused) {
                EXPECT_EQ(a.output.find("Message 3040 in INPUT", first + 1), std::string::npos);
            }
            EXPECT_EQ(a.output.find("Message  532"), std::string::npos) << a.output;
            ASSERT_FALSE(a.classNames.empty());
            EXPECT_EQ(a.classNames[0], ('h' << 24) | ('a' << 16) | ('n' << 8) | 'd');
            const std::vector<float>&z = a.reals[0], &m = a.reals[1], &kf = a.reals[2], &gwn = a.reals[3],
                                     &h = a.reals[4], &pe = a.reals[5], &p0 = a.reals[7], &plupe = a.reals[9];
            const std::vector<int32_t>& bin = a.integers[0];
            for (const Place& p : hand) {
                SCOPED_TRACE("cell " + std::to_string(p.is) + "/" + std::to_string(p.jz) + "/" + std::to_string(p.mg));
                const size_t c = static_cast<size_t>(p.is - 1 + M * (p.jz - 1 + N * (p.mg - 1)));
                EXPECT_EQ(z[c], 12.5f);
                EXPECT_EQ(m[c], 2.25f);
                EXPECT_FLOAT_EQ(kf[c], 2.5e-4f);
                const std::string comment = a.comments.substr(20 * c, 20);
                if (refused && p.is == M) {
                    EXPECT_EQ(comment, std::string(20, ' '));
                    // Refused after its conductivity: the rest as the table began.
                    EXPECT_EQ(h[c], kMissing);
                    EXPECT_EQ(gwn[c], 0.0f);
                    EXPECT_EQ(pe[c], 0.0f);
                    EXPECT_EQ(p0[c], 0.0f);
                    EXPECT_EQ(bin[3 * c], 0);
                    continue;
                }
                EXPECT_EQ(comment, "hand" + std::string(16, ' '));
                EXPECT_EQ(h[c], 30.75f);
                EXPECT_FLOAT_EQ(gwn[c], 6e-9f);
                EXPECT_EQ(pe[c], 0.25f);
                EXPECT_FLOAT_EQ(p0[c], 3e-5f);
                EXPECT_EQ(plupe[8 * c + 3], 1.5f);
                EXPECT_EQ(plupe[8 * c + 4], 0.25f);
                EXPECT_EQ(bin[3 * c], 1);
                EXPECT_EQ(bin[3 * c + 1], 0);
            }
        }
    }
}

// Faulty records in different blocks and parts: the first field in the
// order of the records that does not read as a number ends the reading with
// its message; keys outside the grid and values outside their range give
// their warnings in the order of the records; a deleted record ends the
// reading there. On any number of CPUs the messages are those of one.
TEST_F(ParametersOnCpus, MessagesComeInTheOrderOfTheRecords) {
    struct Fault {
        size_t record;  // 0-based
        const char* field;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        long deleted;  // a record marked deleted, -1 none
        const char* first;  // the text that the first message shows
    };
    const Case cases[] = {
        {"unreadable numbers",
         {{1283, "HAN", "--4"}, {700, "KF1", "x"}, {2990, "GEL", "1e"}, {3497, "S0", "+"}, {1600, "ZU", "1.2.3"}},
         -1,
         "Record    701, type of field KF1"},
        {"keys and ranges",
         {{2, "MG", "9"}, {1023, "ZU", "1e30"}, {1024, "IS", "99"}, {2048, "GWR", "-1e31"}, {3400, "NE", "7"}},
         -1,
         "Message  550 in INPUT"},
        {"a deleted record", {{300, "ZU", "1e30"}, {2500, "M1", "1..5"}}, 1800, "Message 3040 in INPUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows = tableRows();
        for (const Fault& f : c.faults) rows[f.record][f.field] = f.text;
        const Arrays one = readOn(1, rows, c.deleted);
        EXPECT_NE(one.status, 0);
        EXPECT_NE(one.output.find(c.first), std::string::npos) << one.output;
        for (const int cpus : kTeams) expectSame(one, readOn(cpus, rows, c.deleted), cpus);
    }
}

}  // namespace
