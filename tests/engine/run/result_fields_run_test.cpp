// Whole runs of a row of ten cells between two fixed heads whose results do
// or do not fit the fields of the tables the run writes: the cell table of
// the output time (H in 8.3 places, the flows in 11.6), the hydrograph
// tables at the end of the run (HB in 6.2), the statistics of the readings
// (RMSE in 8.3). Each table takes a head or a flow too wide for its field
// at its decimals with fewer decimals (or in a field widened for it), and
// the run ends well with the values read back by shapelib. No table of
// stars is left in the result folder.
//
// The aquifer: 10 x 1 cells of 10 m, 10 m thick, confined, fixed heads in
// the first and the last cell, which hold them at the row's outer faces,
// the initial heads on the straight line between those faces (the steady
// state, which the run keeps): cell i at (i - 0.5) x 10 m has
// h = h_west - (h_west - h_east) (i - 0.5) / 10. The flow through the row
// is Q = kf x A x (h_west - h_east) / 100 m with A = 10 m x 10 m, in m3/d:
// 86.4 m3/d for kf 1e-4 m/s and a drop of 10 m, 95,040 m3/d for kf 1e-2
// m/s and a drop of 110 m, which the flow fields cannot hold.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/whole_run_project.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;
using wholerun::fixed;
using wholerun::readFile;
using SHAPELIBFILES::column;

constexpr int kCells = 10;
constexpr double kWidth = 10.0, kThickness = 10.0;
constexpr int kWellCell = 5;  // the observation well's cell

struct RowCase {
    const char* name;
    double west, east;  // the fixed heads of cells 1 and 10, m
    double kf;          // m/s
    bool results;       // a result table on 1 February 2020
    bool hydrographs;   // the hydrograph tables at the end (#gangli s_all)
    bool readings;      // a reading of 100 m at the observation well
    // A table of the run (its name's end) whose field holds a value too
    // wide for it at its decimals: the field, the record and the value.
    const char* table;
    const char* field;
    int record;
    double value;
};

constexpr double head(double west, double east, int is) {
    return west - (west - east) * (is - 0.5) / kCells;
}
double headOf(const RowCase& c, int is) {
    return head(c.west, c.east, is);
}

// The flow through the row in m3/d.
constexpr double flow(double west, double east, double kf) {
    return kf * kWidth * kThickness * (west - east) / (kWidth * kCells) * 86400.0;
}
double flowOf(const RowCase& c) {
    return flow(c.west, c.east, c.kf);
}

bool writeProject(const fs::path& folder, const RowCase& c) {
    const fs::path data = folder / "talveron" / "rowh" / "data";
    bool ok = writeProjectFiles(folder, "rowh", 64);
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200201");
    if (c.results) control.push_back({"#rmaske", "r", "", "", "", "", "", ""});
    if (c.hydrographs) control.push_back({"#gangli", "", "", "s_all", "", "", "", ""});
    if (c.readings) control.push_back({"#pebe-d", "r", "", "", "", "", "", ""});
    ok &= writeTable(data / "rowh.dbf", controlFields(), control);
    ok &= writeTable(data / "rowhrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200201", "1", "1", ""}});
    const int exponent = static_cast<int>(std::floor(std::log10(c.kf)));
    ok &= writeParameterTable(data / "rowhpar0.dbf", "0", kCells, 1, 1, 0.0, 0.0, kWidth, [&](int is, int, int) {
        Cell cell;
        cell.bottom = 0.0;
        cell.thickness = kThickness;
        cell.kf = c.kf / std::pow(10.0, exponent);
        cell.kfExponent = exponent;
        cell.head = headOf(c, is);
        cell.ne = 0.2;
        cell.ns = 0.2;
        cell.s0 = 1.0;
        cell.s0Exponent = -4;
        return cell;
    });
    ok &= writeTable(data / "rowhrast.dbf", boundaryNodeFields(),
                     {{"wst", "", "1", "1", "1", "1", "h", "k"}, {"ost", "", "10", "1", "1", "1", "h", "k"}});
    ok &= writeTable(data / "rowhrabe.dbf", boundaryValueFields(),
                     {{"wst", "", "1", "1", "1", "20200101", "", "", fixed(c.west, 3)},
                      {"ost", "", "10", "1", "1", "20200101", "", "", fixed(c.east, 3)}});
    const double x = kWidth * (kWellCell - 0.5), y = 0.5 * kWidth;
    ok &= writeTable(data / "rowhpest.dbf", observationWellFields(),
                     {{"GWM", "", fixed(x, 2), fixed(y, 2), "0", std::to_string(kWellCell), "1", "1", "0.0", "10.0",
                       "2.0", "8.0", "aquifer", "1", "row", "the middle"}});
    ok &= writeTable(data / "rowhpebe.dbf",
                     readingFields(),
                     {{"GWM", "20200115", "100.00", "", "1", ""}});
    return ok;
}

// The dBase tables below the folder that hold a field of stars.
std::vector<std::string> tablesWithStars(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".dbf" && readFile(e.path()).find("****") != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

const RowCase kCases[] = {
    {"HeadsAndFlowsThatFit", 100.0, 90.0, 1e-4, true, true, true, nullptr, nullptr, 0, 0.0},
    // The flow into the first cell of 95,040 m3/d: the boundary flow QRA
    // goes in with 5 decimals ("95040.00000").
    {"FlowBeyondItsField", 200.0, 90.0, 1e-2, true, false, false, nullptr, nullptr, 0, 0.0},
    // A boundary head of 99,999.9 m, within what the boundary values take:
    // the heads go in with 2 decimals ("99999.41").
    {"HeadBeyondItsField", 99999.9, 99990.0, 1e-4, true, false, false, nullptr, nullptr, 0, 0.0},
    // Heads about 1,500 m fit the cell table, not the hydrograph tables'
    // 6.2 places: the observation well's first record, its head at the
    // start.
    {"HeadBeyondTheHydrographTable", 1500.0, 1490.0, 1e-4, false, true, false, "rowhmess.dbf", "HB", 1,
     head(1500.0, 1490.0, kWellCell)},
    // The reading of 100 m against the well's head: the root mean square
    // deviation of its one pair.
    {"DeviationBeyondTheStatisticsTable", 99999.9, 99990.0, 1e-4, false, false, true, "error.dbf", "RMSE", 1,
     head(99999.9, 99990.0, kWellCell) - 100.0},
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultFieldsRun : public testing::TestWithParam<RowCase> {};

TEST_P(ResultFieldsRun, AValueTooWideForItsFieldTakesFewerDecimalsAndTheRunEndsWell) {
    const RowCase& c = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("veldra_rowh_" + std::string(c.name) + "_" +
                                                         std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(writeProject(folder, c));
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
    ASSERT_EQ(error, "");
    const std::string console = readFile(folder / "console.txt");
    EXPECT_EQ(tablesWithStars(folder / "result"), std::vector<std::string>{}) << console;
    if (c.table == nullptr) {
        ASSERT_EQ(status, 0) << console;
        EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
        EXPECT_EQ(console.find("Message   37 in OUTPUT"), std::string::npos) << console;
        // The heads on the straight line, the flow into the first cell.
        const fs::path table = folder / "result" / "db202002.01" / "rowhres0.dbf";
        const std::vector<std::string> heads = column(table, "H"), inflow = column(table, "QRA");
        ASSERT_EQ(heads.size(), static_cast<size_t>(kCells));
        for (int is = 1; is <= kCells; ++is) {
            // To the decimals the field kept (three where the head fits).
            const std::string& text = heads[static_cast<size_t>(is - 1)];
            const size_t point = text.find('.');
            const int kept = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
            EXPECT_EQ(kept, headOf(c, is) < 9999.0 ? 3 : 2) << text;
            EXPECT_NEAR(std::stod(text), headOf(c, is), 2e-3 + 0.5 * std::pow(10.0, -kept)) << is;
        }
        EXPECT_NEAR(std::fabs(std::stod(inflow[0])), flowOf(c), 1e-3 * flowOf(c));
    } else {
        // The table's field takes the value with fewer decimals; the run
        // ends well.
        ASSERT_EQ(status, 0) << console;
        EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
        EXPECT_EQ(console.find("Message   37 in OUTPUT"), std::string::npos) << console;
        fs::path table;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(folder / "result", ec))
            if (e.path().filename().string() == c.table) table = e.path();
        ASSERT_FALSE(table.empty()) << c.table;
        const std::vector<std::string> values = column(table, c.field);
        ASSERT_GE(values.size(), static_cast<size_t>(c.record));
        const std::string& text = values[static_cast<size_t>(c.record - 1)];
        const size_t point = text.find('.');
        const int kept = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
        EXPECT_NEAR(std::fabs(std::stod(text)), c.value, 1e-4 * c.value + 0.5 * std::pow(10.0, -kept)) << text;
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(RowOfTen, ResultFieldsRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

}  // namespace
