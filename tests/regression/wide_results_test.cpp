// Whole runs of copies of the bundled example, cut to its first three
// months with result tables at their end, with values that ordinary models
// take and that the fields of the result tables cannot hold at their
// decimals: each well pumping 2,400 m3/d (QBR in 11 places with 6 decimals
// holds -999.999999 at most), one well of 50,000 m3/d, initial heads of
// -50 m (flows of several thousand m3/d through the faces of the cells of
// the fixed heads), a pit lake's recharge GWR of -999.9 (1e-9 m/s) on 100
// cells, whose water comes through faces of more than 1,000 m3/d, a river
// of 20 m3/s (its discharge QF in 12 places with 5 decimals holds
// 999,999.99999 m3/d at most); and beside them the other valid extremes of
// ordinary models: initial heads of -1,200 m, a recharge of 20,000
// (1e-9 m/s), a block of cells of kf 1e-30 or 1,000 m/s, a base at
// -3,000 m and a layer of 1,500 m, a leakage of 100 1/s and eastings of
// eight digits. Each
// runs to "Successful run" (status 0, no OUTPUT 37), and its result tables,
// read back by shapelib, hold the values:
//   - every number of every table reads as a number (no field of stars);
//   - the wells' cells carry the rates of the input in the run's flow unit
//     (the boundary values give a well's rate in it: m3/d, #q-unit), in
//     the element table (QBR), in the wells' table (Q and the prescribed
//     Q_RABE of each well's summary record) and in the boundary table (QR
//     of each well's screen and summary), to the decimals written; no other
//     cell takes a well's flow;
//   - a face between two cells of a table carries one flow, out of one
//     cell and into the other: QXP of a cell is -QXM of its neighbour in
//     x, QYP -QYM of its neighbour in y, each to the decimals written;
//   - the balance QBIL of a cell is the sum of its flows as written;
//   - the pit lake's cells take its recharge: GWN -999.9 (1e-9 m/s), QGN
//     -999.9e-9 m/s over their 100 m x 100 m in m3/d;
//   - the river enters its first element with its inflow (Q1) and grows
//     element by element by the water it gains (QF, less the exchange QR,
//     which is the river's loss).
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "table_rewrite.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path("talveron") / "example" / "data";
// The shared database folder, which holds the magnifier's parameter table.
const fs::path kDatabase = fs::path("talveron") / "database";
const fs::path kResults = fs::path("result") / "db201904.01";

// The wells of the example's magnifier: its columns and rows, screened in
// layer 3; their rate in the first months, m3/d.
constexpr std::tuple<int, int> kWells[] = {{10, 12}, {20, 12}, {15, 20}};
constexpr double kBaseRate = -300.0;
// The pit lake: 10 x 10 cells of the upper aquifer of the global grid, of
// 100 m x 100 m each, beside the fixed heads of its west edge, which keep
// its cells from running dry (a dry cell gives no water: its withdrawal
// stops).
constexpr int kLakeColumns[] = {2, 11}, kLakeRows[] = {21, 30};
constexpr double kCellArea = 100.0 * 100.0;

// The lower aquifer of the example: layer 3, its top at 62 m.
constexpr int kLowerLayer = 3;
constexpr double kLowerTop = 62.0;
// The example's eastings moved into the next zone's eight digits (UTM with
// its zone in front, 33 xxx xxx).
constexpr double kEightDigitShift = 3.0e7;

struct WideCase {
    const char* name;
    double rates[3];      // of the three wells, m3/d
    double initialHead;   // NAN: the example's
    double lakeRecharge;  // NAN: none; 1e-9 m/s, on the cells of the pit lake
    double riverInflow;   // NAN: the example's (1 m3/s); m3/d
    // Faces of the element tables that carry 1,000 m3/d or more: written
    // with fewer than six decimals.
    bool largeFaces;
    double lakeKf = NAN;     // NAN: the example's; m/s, on the cells of the pit lake
    double lowerBase = NAN;  // NAN: the example's; the base of the lower aquifer below its top, m
    double leakage = NAN;    // NAN: none; #leakag of every cell, 1/s
    bool eightDigitEastings = false;
};

// The valid extremes of ordinary models, each on a copy of the example.
const WideCase kCases[] = {
    // Each well's 2,400 m3/d comes through several faces of its cell.
    {"WellsOf2400", {-2400.0, -2400.0, -2400.0}, NAN, NAN, NAN, false},
    {"OneWellOf50000", {-50000.0, kBaseRate, kBaseRate}, NAN, NAN, NAN, true},
    {"InitialHeadsOfMinus50", {kBaseRate, kBaseRate, kBaseRate}, -50.0, NAN, NAN, true},
    {"InitialHeadsOfMinus1200", {kBaseRate, kBaseRate, kBaseRate}, -1200.0, NAN, NAN, true},
    {"PitLakeRechargeOfMinus999", {kBaseRate, kBaseRate, kBaseRate}, NAN, -999.9, NAN, true},
    {"RechargeOf20000", {kBaseRate, kBaseRate, kBaseRate}, NAN, 20000.0, NAN, true},
    {"RiverOf20CubicMetresASecond", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, 20.0 * 86400.0, false},
    // A block of cells nothing flows through, and a lake given as cells of
    // high conductivity.
    {"KfOf1eMinus30", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, NAN, false, 1.0e-30},
    {"KfOf1000", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, NAN, false, 1000.0},
    // A base at -3,000 m (the lower aquifer 3,062 m thick), and a layer of
    // 1,500 m.
    {"BaseAtMinus3000", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, NAN, true, NAN, -3000.0},
    {"LayerOf1500Metres", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, NAN, true, NAN, kLowerTop - 1500.0},
    {"LeakageOf100", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, NAN, false, NAN, NAN, 100.0},
    {"EightDigitEastings", {kBaseRate, kBaseRate, kBaseRate}, NAN, NAN, NAN, false, NAN, NAN, NAN, true},
};

void PrintTo(const WideCase& c, std::ostream* os) {
    *os << c.name;
}

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

int fieldIndex(const fs::path& table, const char* name) {
    DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
    if (dbf == nullptr) return -1;
    const int f = DBFGetFieldIndex(dbf, name);
    DBFClose(dbf);
    return f;
}

std::string text(double value, int decimals) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", decimals, value);
    return t;
}

// Every easting of the example's tables moved by kEightDigitShift: the grid
// lines of the parameter tables of the global grid and of the magnifier,
// the wells, observation wells and start points, the measured points and
// the window of its contour maps.
void shiftEastings(const fs::path& project) {
    using Tables = std::vector<std::pair<fs::path, std::vector<const char*>>>;
    for (const auto& [table, names] : Tables{{kData / "exampar0.dbf", {"X"}},
                                             {kDatabase / "exampar1.dbf", {"X"}},
                                             {kData / "exambrun.dbf", {"X"}},
                                             {kData / "exampest.dbf", {"X"}},
                                             {kData / "examstro.dbf", {"X"}},
                                             {kData / "examsurv.dbf", {"X"}},
                                             {kData / "examimas.dbf", {"XMIN", "XMAX"}}}) {
        std::vector<int> fields;
        for (const char* n : names) fields.push_back(fieldIndex(project / table, n));
        ASSERT_GE(*std::min_element(fields.begin(), fields.end()), 0) << table;
        regression::rewrite(project / table, {},
                            [&](std::vector<std::string>& row) {
                                for (const int f : fields)
                                    if (std::string& x = row[static_cast<size_t>(f)]; !x.empty())
                                        x = text(std::stod(x) + kEightDigitShift, 2);
                                return std::vector<std::string>{};
                            },
                            {});
    }
}

// The copy of the example with the case's changes.
void makeProject(const fs::path& project, const WideCase& c) {
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    std::vector<std::vector<std::string>> controlRows;
    if (!std::isnan(c.leakage))
        controlRows.push_back({"#leakag", "", "", "", "", text(c.leakage, 1), "", "leakage"});
    // The conductivities of the block within the run's limits of kf, as a
    // model of such cells sets them (the run holds every kf within them).
    if (!std::isnan(c.lakeKf) && c.lakeKf < 1.0e-15)
        controlRows.push_back({"#kfmin", "", "", "", "", "1.0", std::to_string(std::lround(std::log10(c.lakeKf))),
                               "no flow"});
    if (!std::isnan(c.lakeKf) && c.lakeKf > 0.1)
        controlRows.push_back({"#kfmax", "", "", "", "", text(c.lakeKf, 1), "", "lake cells"});
    regression::rewrite(
        project / kData / "example.dbf", {},
        [](std::vector<std::string>& row) {
            if (row[0] == "#end") row[2] = "20190401";
            return std::vector<std::string>{};
        },
        controlRows);
    regression::rewrite(project / kData / "examrmas.dbf", {},
                        [](std::vector<std::string>& row) {
                            row[0] = "20190401";
                            return std::vector<std::string>{};
                        },
                        {});
    const fs::path values = project / kData / "examrabe.dbf";
    const int name = fieldIndex(values, "NAME"), is = fieldIndex(values, "IS"), jz = fieldIndex(values, "JZ"),
              kind = fieldIndex(values, "HZ"), value = fieldIndex(values, "RANDWERT");
    ASSERT_GE(std::min({name, is, jz, kind, value}), 0);
    regression::rewrite(
        values, {},
        [&](std::vector<std::string>& row) {
            const auto field = [&](int f) -> std::string& { return row[static_cast<size_t>(f)]; };
            for (size_t w = 0; w < 3; ++w)
                if (field(name) == "brn" && std::stoi(field(is)) == std::get<0>(kWells[w]) &&
                    std::stoi(field(jz)) == std::get<1>(kWells[w]))
                    field(value) = text(c.rates[w], 0);
            // The river's inflow at its head, in every row of
            // its series.
            if (!std::isnan(c.riverInflow) && field(name) == "fls" && field(is).empty() && field(kind) == "q")
                field(value) = text(c.riverInflow, 0);
            return std::vector<std::string>{};
        },
        {});
    if (c.eightDigitEastings) shiftEastings(project);
    // The lower aquifer of the global grid and of the magnifier.
    if (!std::isnan(c.lowerBase))
        for (const fs::path& table : {project / kData / "exampar0.dbf", project / kDatabase / "exampar1.dbf"}) {
            const int mg = fieldIndex(table, "MG"), zu = fieldIndex(table, "ZU"), m1 = fieldIndex(table, "M1");
            ASSERT_GE(std::min({mg, zu, m1}), 0) << table;
            regression::rewrite(
                table, {},
                [&](std::vector<std::string>& row) {
                    const auto field = [&](int f) -> std::string& { return row[static_cast<size_t>(f)]; };
                    // The closing column and row hold coordinates only.
                    if (!field(zu).empty() && std::stoi(field(mg)) == kLowerLayer) {
                        field(zu) = text(c.lowerBase, 2);
                        field(m1) = text(kLowerTop - c.lowerBase, 2);
                    }
                    return std::vector<std::string>{};
                },
                {});
        }
    const fs::path cells = project / kData / "exampar0.dbf";
    const int cis = fieldIndex(cells, "IS"), cjz = fieldIndex(cells, "JZ"), cmg = fieldIndex(cells, "MG"),
              han = fieldIndex(cells, "HAN"), gwr = fieldIndex(cells, "GWR"), kf1 = fieldIndex(cells, "KF1"),
              ke1 = fieldIndex(cells, "KE1");
    ASSERT_GE(std::min({cis, cjz, cmg, han, gwr, kf1, ke1}), 0);
    if (std::isnan(c.initialHead) && std::isnan(c.lakeRecharge) && std::isnan(c.lakeKf)) return;
    regression::rewrite(
        cells, {},
        [&](std::vector<std::string>& row) {
            const auto field = [&](int f) -> std::string& { return row[static_cast<size_t>(f)]; };
            // The closing column and row hold coordinates only.
            if (field(han).empty()) return std::vector<std::string>{};
            if (!std::isnan(c.initialHead)) field(han) = text(c.initialHead, 2);
            const int i = std::stoi(field(cis)), j = std::stoi(field(cjz)), l = std::stoi(field(cmg));
            const bool lake = l == 1 && i >= kLakeColumns[0] && i <= kLakeColumns[1] && j >= kLakeRows[0] &&
                              j <= kLakeRows[1];
            if (!std::isnan(c.lakeRecharge) && lake) field(gwr) = text(c.lakeRecharge, 1);
            if (!std::isnan(c.lakeKf) && lake) {
                const int power = static_cast<int>(std::lround(std::log10(c.lakeKf)));
                field(kf1) = text(c.lakeKf / std::pow(10.0, power), 2);
                field(ke1) = std::to_string(power);
            }
            return std::vector<std::string>{};
        },
        {});
}

// A number as a table holds it, with the decimals it was written with.
struct Number {
    bool given = false;
    double value = 0.0;
    int decimals = 0;
    // Half a unit of its last decimal: how far the text may lie from the
    // value.
    double rounding() const { return given ? 0.5 * std::pow(10.0, -decimals) : 0.0; }
};

Number numberOf(const std::string& field) {
    Number n;
    const size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return n;
    const std::string t = field.substr(first, field.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    n.value = std::strtod(t.c_str(), &end);
    n.given = end == t.c_str() + t.size();
    const size_t point = t.find('.');
    n.decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
    return n;
}

// A table's records, each field by name, and the fields whose text is no
// number.
struct Table {
    std::vector<std::map<std::string, Number>> rows;
    std::vector<std::map<std::string, std::string>> texts;  // the text fields, without blanks at their end
    std::vector<std::string> notNumbers;
};

Table readTable(const fs::path& file) {
    Table t;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return t;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::map<std::string, Number> row;
        std::map<std::string, std::string> texts;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12] = {};
            const std::string field = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            if (DBFGetFieldInfo(dbf, f, name, nullptr, nullptr) == FTString ||
                DBFGetNativeFieldType(dbf, f) == 'D') {
                texts[name] = field.substr(0, field.find_last_not_of(' ') + 1);
                continue;
            }
            const Number n = numberOf(field);
            if (!n.given && field.find_first_not_of(' ') != std::string::npos)
                t.notNumbers.push_back(file.filename().string() + " record " + std::to_string(r + 1) + " " +
                                       name + ": " + field);
            row[name] = n;
        }
        t.rows.push_back(row);
        t.texts.push_back(texts);
    }
    DBFClose(dbf);
    return t;
}

using Key = std::tuple<int, int, int>;
std::map<Key, const std::map<std::string, Number>*> byCell(const Table& t) {
    std::map<Key, const std::map<std::string, Number>*> cells;
    for (const auto& row : t.rows)
        cells[{static_cast<int>(row.at("IS").value), static_cast<int>(row.at("JZ").value),
               static_cast<int>(row.at("MG").value)}] = &row;
    return cells;
}

// The two flows through the faces between neighbouring cells of an element
// table, and the balance of each cell; the count of flows written with
// fewer decimals than the table's six.
int checkFlows(const Table& t, const std::string& table) {
    const auto cells = byCell(t);
    int fewer = 0, wrong = 0;
    const auto face = [&](const Number& out, const Number& in, const char* what, const Key& at) {
        if (!out.given && !in.given) return;
        if (out.decimals < 6 || in.decimals < 6) ++fewer;
        if (std::fabs(out.value + in.value) > out.rounding() + in.rounding() + 1e-7 * std::fabs(out.value) &&
            ++wrong <= 5)
            ADD_FAILURE() << table << " " << what << " of cell " << std::get<0>(at) << "," << std::get<1>(at)
                          << "," << std::get<2>(at) << ": " << out.value << " against " << in.value;
    };
    for (const auto& [key, row] : cells) {
        const auto [i, j, l] = key;
        if (const auto x = cells.find({i + 1, j, l}); x != cells.end())
            face(row->at("QXP"), x->second->at("QXM"), "QXP", key);
        if (const auto y = cells.find({i, j + 1, l}); y != cells.end())
            face(row->at("QYP"), y->second->at("QYM"), "QYP", key);
        double sum = 0.0, rounding = row->at("QBIL").rounding();
        for (const char* in : {"QGN", "QRA", "QBR", "QWA"}) {
            sum += row->at(in).value;
            rounding += row->at(in).rounding();
        }
        for (const char* out : {"QXM", "QXP", "QYM", "QYP", "QZU", "QZO"}) {
            sum -= row->at(out).value;
            rounding += row->at(out).rounding();
        }
        if (std::fabs(sum - row->at("QBIL").value) > rounding + 1e-6 * std::fabs(sum) + 1e-6 && ++wrong <= 5)
            ADD_FAILURE() << table << " QBIL of cell " << i << "," << j << "," << l << ": "
                          << row->at("QBIL").value << " against its flows' " << sum;
    }
    EXPECT_EQ(wrong, 0) << table;
    return fewer;
}

bool near(const Number& n, double expected) {
    return n.given && std::fabs(n.value - expected) <= n.rounding() + 1e-6 * std::fabs(expected);
}

class WideResultsRun : public testing::TestWithParam<WideCase> {};

TEST_P(WideResultsRun, RunsToItsEndAndItsTablesHoldTheValues) {
    const WideCase& c = GetParam();
    // A folder of this process: test runs of several build trees share /tmp.
    const fs::path work = fs::temp_directory_path() /
                          ("veldra_wide_results_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path project = work / "project";
    makeProject(project, c);
    if (testing::Test::HasFatalFailure()) return;
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, work / "console.txt", error);
    const std::string console = readFile(work / "console.txt");
    ASSERT_EQ(status, 0) << error << console;
    EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
    EXPECT_EQ(console.find("Message   37 in OUTPUT"), std::string::npos) << console;

    std::map<std::string, Table> tables;
    for (const char* name :
         {"examres0.dbf", "examres1.dbf", "examrbru.dbf", "examrand.dbf", "examrflu.dbf"}) {
        ASSERT_TRUE(fs::exists(project / kResults / name)) << name << "\n" << console;
        tables[name] = readTable(project / kResults / name);
        EXPECT_EQ(tables[name].notNumbers, std::vector<std::string>{}) << name;
        EXPECT_FALSE(tables[name].rows.empty()) << name;
    }

    // The wells' cells of the magnifier's table, their rates in m3/d; no
    // other cell of either table takes a well's flow.
    const auto magnifier = byCell(tables["examres1.dbf"]);
    for (size_t w = 0; w < 3; ++w) {
        const auto [i, j] = kWells[w];
        const auto cell = magnifier.find({i, j, 3});
        ASSERT_NE(cell, magnifier.end()) << "well " << w + 1;
        EXPECT_TRUE(near(cell->second->at("QBR"), c.rates[w]))
            << "well " << w + 1 << ": QBR " << cell->second->at("QBR").value << ", its rate " << c.rates[w];
    }
    for (const char* name : {"examres0.dbf", "examres1.dbf"}) {
        int pumped = 0;
        for (const auto& row : tables[name].rows) pumped += row.at("QBR").given && row.at("QBR").value != 0.0;
        EXPECT_EQ(pumped, std::string(name) == "examres1.dbf" ? 3 : 0) << name;
    }
    // The wells' table: per well its screen's record, then its summary
    // with the prescribed rate.
    const Table& wells = tables["examrbru.dbf"];
    ASSERT_EQ(wells.rows.size(), 6u);
    for (size_t w = 0; w < 3; ++w) {
        const auto& screen = wells.rows[2 * w];
        const auto& summary = wells.rows[2 * w + 1];
        EXPECT_EQ(summary.at("IS").value, std::get<0>(kWells[w]));
        EXPECT_TRUE(near(screen.at("Q"), c.rates[w])) << "well " << w + 1 << ": " << screen.at("Q").value;
        EXPECT_TRUE(near(summary.at("Q"), c.rates[w])) << "well " << w + 1 << ": " << summary.at("Q").value;
        EXPECT_TRUE(near(summary.at("Q_RABE"), c.rates[w]))
            << "well " << w + 1 << ": " << summary.at("Q_RABE").value;
    }

    // The boundary table: each well's screen and summary records take its
    // rate.
    const Table& boundaries = tables["examrand.dbf"];
    std::vector<double> wellFlows;
    for (size_t r = 0; r < boundaries.rows.size(); ++r)
        if (boundaries.texts[r].at("NAME") == "brn") {
            EXPECT_TRUE(boundaries.rows[r].at("QR").given) << "record " << r + 1;
            wellFlows.push_back(boundaries.rows[r].at("QR").value);
            EXPECT_TRUE(near(boundaries.rows[r].at("QR"), c.rates[(wellFlows.size() - 1) / 2]))
                << "record " << r + 1 << ": QR " << wellFlows.back();
        }
    EXPECT_EQ(wellFlows.size(), 6u);

    // The river: its inflow into the first element, then what each element
    // gains.
    const Table& river = tables["examrflu.dbf"];
    ASSERT_FALSE(river.rows.empty());
    EXPECT_EQ(river.texts[0].at("Q1_NAME"), "Einspeisung");
    const double inflow = std::isnan(c.riverInflow) ? 86400.0 : c.riverInflow;
    EXPECT_TRUE(near(river.rows[0].at("Q1"), inflow)) << river.rows[0].at("Q1").value;
    double discharge = inflow;
    for (size_t e = 0; e < river.rows.size(); ++e) {
        discharge -= river.rows[e].at("QR").value;
        EXPECT_NEAR(river.rows[e].at("QF").value, discharge,
                    river.rows[e].at("QF").rounding() + 1e-5 * discharge)
            << "element " << e + 1;
    }
    if (!std::isnan(c.riverInflow)) {
        EXPECT_LT(river.rows[0].at("QF").decimals, 5);
    }

    // One flow through each face, and the balances, in both element tables.
    const int fewer = checkFlows(tables["examres0.dbf"], "examres0.dbf") +
                      checkFlows(tables["examres1.dbf"], "examres1.dbf");
    // The case's large flows went in with fewer decimals.
    if (c.largeFaces) {
        EXPECT_GT(fewer, 0);
    }
    if (std::fabs(c.rates[0]) >= 1000.0) {
        const auto well = magnifier.find({std::get<0>(kWells[0]), std::get<1>(kWells[0]), 3});
        EXPECT_LT(well->second->at("QBR").decimals, 6);
        EXPECT_NE(console.find("Information: field QBR holds the value "), std::string::npos)
            << console;
    }

    // The pit lake's cells take its recharge.
    if (!std::isnan(c.lakeRecharge)) {
        const auto global = byCell(tables["examres0.dbf"]);
        int lake = 0;
        for (int i = kLakeColumns[0]; i <= kLakeColumns[1]; ++i)
            for (int j = kLakeRows[0]; j <= kLakeRows[1]; ++j, ++lake) {
                const auto cell = global.find({i, j, 1});
                ASSERT_NE(cell, global.end()) << i << "," << j;
                EXPECT_TRUE(near(cell->second->at("GWN"), c.lakeRecharge)) << cell->second->at("GWN").value;
                EXPECT_TRUE(near(cell->second->at("QGN"), c.lakeRecharge * 1e-9 * kCellArea * 86400.0))
                    << cell->second->at("QGN").value;
            }
        EXPECT_EQ(lake, 100);
    }
    // The block's conductivity: its mantissa and power in the element
    // table.
    if (!std::isnan(c.lakeKf)) {
        const auto global = byCell(tables["examres0.dbf"]);
        for (int i = kLakeColumns[0]; i <= kLakeColumns[1]; ++i)
            for (int j = kLakeRows[0]; j <= kLakeRows[1]; ++j) {
                const auto cell = global.find({i, j, 1});
                ASSERT_NE(cell, global.end()) << i << "," << j;
                const double kf =
                    cell->second->at("KF1").value * std::pow(10.0, cell->second->at("KE1").value);
                EXPECT_NEAR(kf / c.lakeKf, 1.0, 1e-9) << i << "," << j << ": " << kf;
            }
    }
    // The lower aquifer's base and thickness, and its top where it was.
    if (!std::isnan(c.lowerBase)) {
        int lower = 0;
        for (const char* name : {"examres0.dbf", "examres1.dbf"})
            for (const auto& row : tables[name].rows) {
                if (row.at("MG").value != kLowerLayer || !row.at("ZU").given) continue;
                ++lower;
                EXPECT_TRUE(near(row.at("ZU"), c.lowerBase)) << name << " ZU " << row.at("ZU").value;
                EXPECT_TRUE(near(row.at("M1"), kLowerTop - c.lowerBase))
                    << name << " M1 " << row.at("M1").value;
                EXPECT_TRUE(near(row.at("ZO"), kLowerTop)) << name << " ZO " << row.at("ZO").value;
            }
        EXPECT_GT(lower, 3721 / 3);
    }
    // Eight-digit eastings: the centre of each column between its grid
    // lines, as the moved input gives them.
    if (c.eightDigitEastings) {
        const Table input = readTable(project / kData / "exampar0.dbf");
        std::map<int, double> lines;
        for (const auto& row : input.rows)
            if (row.at("JZ").value == 1 && row.at("MG").value == 1)
                lines[static_cast<int>(row.at("IS").value)] = row.at("X").value;
        ASSERT_GE(lines.size(), 2u);
        int centres = 0;
        for (const auto& row : tables["examres0.dbf"].rows) {
            const int i = static_cast<int>(row.at("IS").value);
            ASSERT_TRUE(lines.count(i) && lines.count(i + 1)) << i;
            EXPECT_TRUE(near(row.at("XM"), 0.5 * (lines[i] + lines[i + 1])))
                << i << ": XM " << row.at("XM").value;
            EXPECT_GT(row.at("XM").value, kEightDigitShift);
            ++centres;
        }
        EXPECT_GT(centres, 0);
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(ExampleCopies, WideResultsRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WideCase>& info) { return info.param.name; });

}  // namespace
