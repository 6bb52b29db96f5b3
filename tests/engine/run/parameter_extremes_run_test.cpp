// Whole runs of a model of the extended parameter table (pa00) at the valid
// extremes of its fields, each head of its element table read back by
// shapelib and held against the closed form of steady flow through a row of
// cells in series.
//
// The model: one row of 10 cells of 10 m from x = 0, one layer from 0 to
// 10 m, kf 1e-4 m/s, fixed heads of 100 m in column 1 and of 90 m in column
// 10, every head 100 m at the start; ten days, whose steps leave each side
// of the row at its steady heads (the storage is 1e-7 1/m). Between columns
// i and i + 1 the conductance is f_i T W G with the distance-weighted
// harmonic conductivity G = 2 K_i K_j / (K_i dx + K_j dx) (each K raised to
// at least 1e-15 by the flow equations), the thickness T, the face width W
// and the direction factor f_i of column i; each fixed head reaches the
// centre of its cell through half of it, 2 K T W / dx. The flow q = (100 -
// 90) / sum of 1 / C_k over the fixed heads' and the cells' connections,
// and each head lies q / C_k below the one before it.
//
// The cases: a sealing wall (stx 1e-9 and 1e-12 in column 5: the factor
// multiplies the conductance towards column 6 and is the only barrier a
// cell of this table has), kf 1e-30 m/s in column 5 (a cell without flow),
// kf 1,000 m/s in columns 4 to 6 (a lake given as cells of high
// conductivity), a leakage of 100 1/s in every cell (a single layer: the
// leakage acts between layers only, so the heads are those without it), the
// row with none of them, and the wall of 1e-9 again with a comment that a
// reader could take for data in every row of the extended table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "tests/support/project_fixture.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/whole_run_project.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;
using SHAPELIBFILES::column;
using wholerun::fixed;

constexpr int kColumns = 10;
constexpr double kWidth = 10.0, kThickness = 10.0, kConductivity = 1e-4, kHigh = 100.0, kLow = 90.0;

// A value as the table gives it: mantissa and power of ten.
struct Scaled {
    double mantissa = 1.0;
    int power = 0;
    double value() const { return mantissa * std::pow(10.0, power); }
};

struct ExtremeCase {
    const char* name;
    // Per column (1-based: element 0 is column 1): conductivity, direction
    // factor in x; the leakage of every cell.
    std::array<Scaled, kColumns> kf;
    std::array<Scaled, kColumns> stx;
    Scaled leak{0.0, 0};
    // Columns whose head the case does not hold against the closed form: a
    // cell without flow keeps its start for longer than the run.
    std::vector<int> unchecked = {};
    // Every row of the extended table with a comment that a reader could
    // take for data, in place of its own.
    bool commented = false;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) {
    *os << c.name;
}

std::array<Scaled, kColumns> uniform(Scaled value) {
    std::array<Scaled, kColumns> a;
    a.fill(value);
    return a;
}
std::array<Scaled, kColumns> with(std::array<Scaled, kColumns> a, std::initializer_list<int> columns,
                                  Scaled v) {
    for (const int c : columns) a[static_cast<size_t>(c - 1)] = v;
    return a;
}

const Scaled kKf{1.0, -4};
const Scaled kNone{1.0, 0};

const ExtremeCase kCases[] = {
    {"NothingInTheWay", uniform(kKf), uniform(kNone)},
    {"SealingWallOf1e-9", uniform(kKf), with(uniform(kNone), {5}, {1.0, -9})},
    {"SealingWallOf1e-12", uniform(kKf), with(uniform(kNone), {5}, {1.0, -12})},
    {"ConductivityOf1e-30", with(uniform(kKf), {5}, {1.0, -30}), uniform(kNone), {0.0, 0}, {5}},
    {"LakeOf1000MetresPerSecond", with(uniform(kKf), {4, 5, 6}, {1.0, 3}), uniform(kNone)},
    {"LeakageOf100", uniform(kKf), uniform(kNone), {1.0, 2}},
    {"SealingWallOf1e-9Commented", uniform(kKf), with(uniform(kNone), {5}, {1.0, -9}), {0.0, 0}, {}, true},
};

// The heads of the closed form, column by column.
std::array<double, kColumns> closedForm(const ExtremeCase& c) {
    const auto k = [&](size_t i) { return std::max(c.kf[i].value(), 1e-15); };
    // Connection 0: the fixed head of 100 m to column 1; connection i: column
    // i to column i + 1; connection 10: column 10 to the fixed head of 90 m.
    std::array<double, kColumns + 1> conductance{};
    conductance[0] = kThickness * kWidth * 2.0 * k(0) / kWidth;
    conductance[kColumns] = kThickness * kWidth * 2.0 * k(kColumns - 1) / kWidth;
    for (size_t i = 0; i + 1 < kColumns; ++i) {
        const double g = 2.0 * k(i) * k(i + 1) / (k(i) * kWidth + k(i + 1) * kWidth);
        conductance[i + 1] = c.stx[i].value() * kThickness * kWidth * g;
    }
    double resistance = 0.0;
    for (const double g : conductance) resistance += 1.0 / g;
    const double q = (kHigh - kLow) / resistance;
    std::array<double, kColumns> h{};
    double head = kHigh;
    for (size_t i = 0; i < kColumns; ++i) {
        head -= q / conductance[i];
        h[i] = head;
    }
    return h;
}

std::string text(double value, int decimals) {
    return fixed(value, decimals);
}

bool writeProject(const fs::path& folder, const ExtremeCase& c) {
    const fs::path data = folder / "talveron" / "extr" / "data";
    bool ok = writeProjectFiles(folder, "extr", 64);
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200111");
    std::erase_if(control, [](const Row& r) { return r[0] == "#pest-d"; });
    control.push_back({"#rmaske", "r", "", "", "", "", "", ""});
    ok &= writeTable(data / "extr.dbf", controlFields(), control);
    ok &= writeTable(data / "extrrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "0", ""}});
    // The extended table: one record per node, the closing column and row
    // with their coordinates only.
    const std::vector<Field> fields = {
        {"LUPE", 'N', 2, 0}, {"IS", 'N', 4, 0},   {"JZ", 'N', 4, 0},
        {"MG", 'N', 3, 0},   {"X", 'N', 12, 2},   {"Y", 'N', 12, 2},
        {"ZU", 'N', 8, 2},   {"M1", 'N', 8, 2},   {"KF1", 'N', 6, 2},
        {"KE1", 'N', 3, 0},  {"STX", 'N', 6, 2},  {"STXE", 'N', 3, 0},
        {"STY", 'N', 6, 2},  {"STYE", 'N', 3, 0}, {"STZ", 'N', 6, 2},
        {"STZE", 'N', 3, 0}, {"LEAK", 'N', 6, 2}, {"LEAKE", 'N', 3, 0},
        {"NE", 'N', 5, 2},   {"NS", 'N', 5, 2},   {"S0", 'N', 5, 1},
        {"S0E", 'N', 3, 0},  {"HAN", 'N', 8, 2},  {"COM", 'C', c.commented ? 80 : 20, 0}};
    const std::string comment = c.commented ? projecttest::mistakableComment() : "cell";
    const size_t nodes = static_cast<size_t>(kColumns + 1) * 2;
    ok &= writeTable(data / "extrpa00.dbf", fields, nodes, [&](size_t r, Row& row) {
        const int is = static_cast<int>(r % (kColumns + 1)) + 1;
        const int jz = static_cast<int>(r / (kColumns + 1)) + 1;
        row = {"0", std::to_string(is),          std::to_string(jz),
               "1", fixed(kWidth * (is - 1), 2), fixed(kWidth * (jz - 1), 2)};
        if (is > kColumns || jz > 1) return;
        const Scaled& kf = c.kf[static_cast<size_t>(is - 1)];
        const Scaled& stx = c.stx[static_cast<size_t>(is - 1)];
        row.insert(row.end(), {"0.00", fixed(kThickness, 2), text(kf.mantissa, 2), std::to_string(kf.power),
                               text(stx.mantissa, 2), std::to_string(stx.power), "1.00", "0", "1.00", "0",
                               text(c.leak.mantissa, 2), std::to_string(c.leak.power), "0.20", "0.20", "1.0",
                               "-7", fixed(kHigh, 2), comment});
    });
    ok &= writeTable(data / "extrrast.dbf", boundaryNodeFields(),
                     {{"wst", "", "1", "1", "1", "1", "h", "k"},
                      {"ost", "", std::to_string(kColumns), "1", "1", "1", "h", "k"}});
    ok &= writeTable(data / "extrrabe.dbf", boundaryValueFields(),
                     {{"wst", "", "1", "1", "1", "20200101", "", "", fixed(kHigh, 3)},
                      {"ost", "", std::to_string(kColumns), "1", "1", "20200101", "", "", fixed(kLow, 3)}});
    return ok;
}

class ParameterExtremesRun : public testing::TestWithParam<ExtremeCase> {};

TEST_P(ParameterExtremesRun, TheValueRunsAndActsAsItsClosedFormSays) {
    const ExtremeCase& c = GetParam();
    const wholerun::CaseRun run = wholerun::runCase(VELDRA_PROGRAM, "veldra_extr", c.name,
                                                    [&](const fs::path& f) { return writeProject(f, c); });
    ASSERT_EQ(run.error, "");
    const fs::path& folder = run.folder;
    const std::string& console = run.console;
    ASSERT_EQ(run.status, 0) << console;
    EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
    EXPECT_EQ(console.find("Message 3040 in INPUT"), std::string::npos) << console;
    const fs::path table = folder / "result" / "db202001.11" / "extrre00.dbf";
    const std::vector<std::string> is = column(table, "IS"), h = column(table, "H");
    ASSERT_EQ(h.size(), static_cast<size_t>(kColumns)) << console;
    const std::array<double, kColumns> expected = closedForm(c);
    for (size_t r = 0; r < h.size(); ++r) {
        const int i = std::stoi(is[r]);
        SCOPED_TRACE("column " + std::to_string(i));
        if (std::find(c.unchecked.begin(), c.unchecked.end(), i) != c.unchecked.end()) {
            EXPECT_GE(std::stod(h[r]), kLow - 1e-3);
            EXPECT_LE(std::stod(h[r]), kHigh + 1e-3);
            continue;
        }
        // The table writes heads with 3 decimals; the solve stops within
        // 1e-4 m.
        EXPECT_NEAR(std::stod(h[r]), expected[static_cast<size_t>(i - 1)], 2e-3);
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(ExtendedTable, ParameterExtremesRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExtremeCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)) != 0) name += ch;
                             return name;
                         });

}  // namespace
