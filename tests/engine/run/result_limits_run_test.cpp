// Whole runs of small models whose input gives values at or beyond what the
// fields of the result tables hold: the layer number MG in 2 places (99 at
// most, which the cell keys IDX = magnifier x 10^8 + column x 10^5 + row x
// 10^2 + layer and the packed key of an observation well, layer + 100 x
// magnifier + 10000 x class, hold as well), the column IS in 3, the bottom
// ZU, top ZO and ground level GEL in 7 with 2 decimals, the thickness M1
// in 6 with 2, the isotherm class ISOTH in 2, the cell centre XM in 11 with
// 3. A model at the limit runs and its tables, read back by shapelib, hold
// its values; a model beyond it is refused by the input, before the model
// is built (no build step, no solve, no result table), with INPUT 3080
// naming the field, the table, what the field holds and the value.
//
// The model: columns x rows x layers cells of 10 m, each layer 10 m thick
// below the top at 0 m (layer l from -10 l to -10 (l - 1) m; a case may
// move the top and the bottom of the last layer, or give cell (1, 1) its
// ground level in a terrain table), kf 1e-4 m/s,
// every head 100 m at the start and a fixed head of 100 m in the first cell
// of the top layer: nothing flows, every head stays 100 m. One
// observation well in the last layer of cell (1, 1); the hydrograph tables
// at the end (#gangli s_all), a result table on 11 January 2020.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

constexpr double kWidth = 10.0, kLayerThickness = 10.0, kHead = 100.0;

struct LimitCase {
    const char* name;
    int columns, rows, layers;
    // Changes of the model: the origin's x, the top of the model and the
    // bottom of its last layer (NAN: 10 m below that layer's top), the
    // ground level and the isotherm class of cell (1, 1) of the last
    // layer, the observation well's class, a magnifier over the columns.
    double x0 = 0.0, top = 0.0, bottom = NAN, ground = NAN;
    int isot = 0, wellClass = 0;
    int magnifierFactor = 0;  // columns of the magnifier per global column (0: none)
    // The refusal: the field, the end of the table's name, what the field
    // holds and the value; no field: the run ends well.
    const char* field = nullptr;
    const char* table = nullptr;
    const char* holds = nullptr;
    const char* value = nullptr;
    const char* what = nullptr;
};

// The top and the bottom of layer mg of the model.
double topOf(const LimitCase& c, int mg) {
    return c.top - kLayerThickness * (mg - 1);
}
double bottomOf(const LimitCase& c, int mg) {
    return mg == c.layers && !std::isnan(c.bottom) ? c.bottom : topOf(c, mg) - kLayerThickness;
}

bool writeProject(const fs::path& folder, const LimitCase& c) {
    const fs::path data = folder / "talveron" / "lims" / "data";
    bool ok = writeProjectFiles(folder, "lims", 64);
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200111");
    control.push_back({"#rmaske", "r", "", "", "", "", "", ""});
    control.push_back({"#gangli", "", "", "s_all", "", "", "", ""});
    if (c.magnifierFactor > 0) control.push_back({"#lupe", "r", "", "", "", "", "", ""});
    if (!std::isnan(c.ground)) control.push_back({"#terrai", "r", "", "", "", "", "", ""});
    ok &= writeTable(data / "lims.dbf", controlFields(), control);
    ok &= writeTable(data / "limsrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "1", ""}});
    // The parameter table: one record per node, the closing column and row
    // with their coordinates only.
    const std::vector<Field> fields = {{"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},   {"JZ", 'N', 4, 0},
                                       {"MG", 'N', 3, 0},    {"X", 'N', 12, 2},   {"Y", 'N', 12, 2},
                                       {"ZU", 'N', 8, 2},    {"M1", 'N', 8, 2},   {"KF1", 'N', 6, 2},
                                       {"KE1", 'N', 3, 0},   {"HAN", 'N', 8, 2},  {"NE", 'N', 5, 2},
                                       {"NS", 'N', 5, 2},    {"S0", 'N', 5, 1},   {"S0EXP", 'N', 3, 0},
                                       {"ISOT", 'N', 4, 0},  {"COM", 'C', 20, 0}};
    const size_t columns = static_cast<size_t>(c.columns) + 1, layers = static_cast<size_t>(c.layers);
    const size_t records = (static_cast<size_t>(c.rows) + 1) * columns * layers;
    ok &= writeTable(data / "limspar0.dbf", fields, records, [&](size_t r, Row& row) {
        const int mg = static_cast<int>(r % layers) + 1;
        const int is = static_cast<int>(r / layers % columns) + 1;
        const int jz = static_cast<int>(r / layers / columns) + 1;
        row = {"0", std::to_string(is), std::to_string(jz), std::to_string(mg), fixed(c.x0 + kWidth * (is - 1), 2),
               fixed(kWidth * (jz - 1), 2)};
        if (is > c.columns || jz > c.rows) return;
        const bool changed = is == 1 && jz == 1 && mg == c.layers;
        row.insert(row.end(), {fixed(bottomOf(c, mg), 2), fixed(topOf(c, mg) - bottomOf(c, mg), 2), "1.00", "-4",
                               fixed(kHead, 2), "0.20", "0.20", "1.0", "-4",
                               changed && c.isot != 0 ? std::to_string(c.isot) : "", "cell"});
    });
    // The terrain table: the ground level of cell (1, 1).
    if (!std::isnan(c.ground))
        ok &= writeTable(data / "limsterr.dbf",
                         {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0},
                          {"GEL", 'N', 9, 2}, {"IGWF", 'N', 6, 0}, {"COM", 'C', 20, 0}},
                         {{"0", "1", "1", std::to_string(c.layers), fixed(c.ground, 2), "1", "high ground"}});
    ok &= writeTable(data / "limsrast.dbf", boundaryNodeFields(), {{"fix", "", "1", "1", "1", "1", "h", "k"}});
    ok &= writeTable(data / "limsrabe.dbf", boundaryValueFields(),
                     {{"fix", "", "1", "1", "1", "20200101", "", "", fixed(kHead, 3)}});
    std::vector<Field> wells = observationWellFields();
    wells.push_back({"ISOTH", 'N', 4, 0});
    ok &= writeTable(data / "limspest.dbf", wells,
                     {{"GWM", "", fixed(c.x0 + 0.5 * kWidth, 2), fixed(0.5 * kWidth, 2), "0", "1", "1",
                       std::to_string(c.layers), "", "", "", "", "aquifer", "1", "deep", "the last layer",
                       std::to_string(c.wellClass)}});
    if (c.magnifierFactor > 0)
        ok &= writeTable(data / "limslupe.dbf",
                         {{"KZ", 'C', 1, 0}, {"NAME", 'C', 10, 0}, {"ITEIL", 'N', 3, 0}, {"JTEIL", 'N', 3, 0},
                          {"KTEIL", 'N', 3, 0}, {"I1", 'N', 4, 0}, {"I2", 'N', 4, 0}, {"J1", 'N', 4, 0},
                          {"J2", 'N', 4, 0}, {"K1", 'N', 3, 0}, {"K2", 'N', 3, 0}, {"COM", 'C', 20, 0}},
                         {{"1", "fine", std::to_string(c.magnifierFactor), "1", "", "1", std::to_string(c.columns),
                           "1", "1", "", "", "every column"}});
    return ok;
}

std::vector<fs::path> tablesBelow(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".dbf") found.push_back(e.path());
    return found;
}

// The model at the limit: its element table holds every cell, its layer,
// its key and its build as the model was made, and the hydrograph table of
// the observation well its layer and key.
void checkTables(const fs::path& folder, const LimitCase& c, const std::string& console) {
    const fs::path table = folder / "result" / "db202001.11" / "limsres0.dbf";
    const std::vector<std::string> is = column(table, "IS"), jz = column(table, "JZ"), mg = column(table, "MG"),
                                   idx = column(table, "IDX"), zu = column(table, "ZU"), zo = column(table, "ZO"),
                                   m1 = column(table, "M1"), h = column(table, "H");
    const size_t cells = static_cast<size_t>(c.columns) * static_cast<size_t>(c.rows) * static_cast<size_t>(c.layers);
    ASSERT_EQ(mg.size(), cells) << console;
    int deepest = 0;
    for (size_t r = 0; r < cells; ++r) {
        const int i = std::stoi(is[r]), j = std::stoi(jz[r]), l = std::stoi(mg[r]);
        deepest = std::max(deepest, l);
        EXPECT_EQ(std::stod(idx[r]), i * 1e5 + j * 1e2 + l) << r;
        EXPECT_NEAR(std::stod(zu[r]), -kLayerThickness * l, 1e-9) << r;
        EXPECT_NEAR(std::stod(m1[r]), kLayerThickness, 1e-9) << r;
        EXPECT_NEAR(std::stod(zo[r]), -kLayerThickness * (l - 1), 1e-9) << r;
        EXPECT_NEAR(std::stod(h[r]), kHead, 1e-3) << r;
    }
    EXPECT_EQ(deepest, c.layers);
    const fs::path wells = folder / "result" / "limsmess.dbf";
    const std::vector<std::string> layer = column(wells, "MG"), key = column(wells, "IDX"), head = column(wells, "HB");
    ASSERT_FALSE(layer.empty()) << console;
    for (size_t r = 0; r < layer.size(); ++r) {
        EXPECT_EQ(std::stoi(layer[r]), c.layers) << r;
        EXPECT_EQ(std::stod(key[r]), 1e5 + 1e2 + c.layers) << r;
        EXPECT_NEAR(std::stod(head[r]), kHead, 1e-2) << r;
    }
}

const LimitCase kCases[] = {
    {.name = "NinetyNineLayers", .columns = 2, .rows = 2, .layers = 99},
    {.name = "HundredLayers", .columns = 2, .rows = 2, .layers = 100, .field = "MG", .table = "limsres0.dbf",
     .holds = "1 to 99", .value = "100", .what = "layers of the global grid"},
    // A magnifier over 16 columns, each divided into 64: 1,024 columns.
    {.name = "MagnifierOfAThousandColumns", .columns = 16, .rows = 1, .layers = 1, .magnifierFactor = 64,
     .field = "IS", .table = "limsres1.dbf", .holds = "1 to 999", .value = "1024",
     .what = "columns of magnifier 1"},
    // The last of three layers from -20 m down to -1,000 m.
    {.name = "BottomBelowItsField", .columns = 2, .rows = 1, .layers = 3, .bottom = -1000.0, .field = "ZU",
     .table = "limsres0.dbf", .holds = "-999.99 to 9999.99", .value = "-1000.00",
     .what = "bottom of lupe 0, is 1, jz 1, mg 3"},
    // One layer from 500 m down to -500 m.
    {.name = "ThickerThanItsField", .columns = 2, .rows = 1, .layers = 1, .top = 500.0, .bottom = -500.0,
     .field = "M1", .table = "limsres0.dbf", .holds = "-99.99 to 999.99", .value = "1000.00",
     .what = "thickness of lupe 0, is 1, jz 1, mg 1"},
    // One layer from 10,000 m down to 9,990 m.
    {.name = "TopAboveItsField", .columns = 2, .rows = 1, .layers = 1, .top = 10000.0, .field = "ZO",
     .table = "limsres0.dbf", .holds = "-999.99 to 9999.99", .value = "10000.00",
     .what = "top of lupe 0, is 1, jz 1, mg 1"},
    {.name = "GroundLevelAboveItsField", .columns = 2, .rows = 1, .layers = 3, .ground = 10000.0, .field = "GEL",
     .table = "limsres0.dbf", .holds = "-999.99 to 9999.99", .value = "10000.00",
     .what = "ground level of lupe 0, is 1, jz 1, mg 3"},
    {.name = "IsothermClassBeyondItsField", .columns = 2, .rows = 1, .layers = 3, .isot = 100, .field = "ISOTH",
     .table = "limsres0.dbf", .holds = "-9 to 99", .value = "100", .what = "class isot of lupe 0, is 1, jz 1, mg 3"},
    {.name = "ObservationWellClassBeyondItsField", .columns = 2, .rows = 1, .layers = 3, .wellClass = 100,
     .field = "ISOTH", .table = "limsmess.dbf", .holds = "0 to 99", .value = "100",
     .what = "observation well GWM, row 1"},
    // Coordinates of a zone's false easting with its zone number before
    // them: the centre of the first column at 33,400,005 m.
    {.name = "CentreBeyondItsField", .columns = 2, .rows = 1, .layers = 1, .x0 = 33400000.0, .field = "XM",
     .table = "limsres0.dbf", .holds = "-999999.999 to 9999999.999", .value = "33400005.000",
     .what = "centre of column 1 of the global grid"},
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

// The text with its runs of blanks made one.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char ch : text)
        if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
    return out;
}

class ResultLimitsRun : public testing::TestWithParam<LimitCase> {};

TEST_P(ResultLimitsRun, AValueTheTablesCannotHoldIsRefusedBeforeTheModelIsBuilt) {
    const LimitCase& c = GetParam();
    const fs::path folder =
        fs::temp_directory_path() / ("veldra_lims_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(writeProject(folder, c));
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
    ASSERT_EQ(error, "");
    const std::string console = readFile(folder / "console.txt");
    EXPECT_EQ(console.find("Message   37 in OUTPUT"), std::string::npos) << console;
    if (c.field == nullptr) {
        ASSERT_EQ(status, 0) << console;
        EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
        checkTables(folder, c, console);
    } else {
        EXPECT_EQ(status, 1) << console;
        EXPECT_EQ(console.find("Successful run"), std::string::npos) << console;
        // Refused by the input: no build, no step, no table.
        EXPECT_EQ(console.find(": SUBBLD "), std::string::npos) << console;
        EXPECT_EQ(console.find(": GEOFIL "), std::string::npos) << console;
        EXPECT_EQ(tablesBelow(folder / "result"), std::vector<fs::path>{}) << console;
        const std::string protocol = readFile(folder / "protokol.txt");
        for (const std::string& text : {console, protocol}) {
            const size_t at = text.find("Message 3080 in INPUT");
            ASSERT_NE(at, std::string::npos) << text;
            const std::string message = squeezed(text.substr(at, 600));
            EXPECT_NE(message.find("Error: The result tables cannot hold the model: field " + std::string(c.field) +
                                   " of"),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(std::string(c.table) + " holds " + c.holds + ", not"), std::string::npos)
                << message;
            EXPECT_NE(message.find(std::string(c.value) + ": " + c.what), std::string::npos) << message;
            // One message for the one value.
            EXPECT_EQ(text.find("Message 3080 in INPUT", at + 1), std::string::npos) << text;
        }
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(SmallModels, ResultLimitsRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
