// Whole runs of small models at and beyond the keys of the engine and of
// its result tables. The packed cell index numbers 1,023 columns and rows
// and 127 layers, the engine takes 1,000 layers at most: a grid beyond them
// is refused by the model spool, before any other table is read (INPUT
// 3250, DIVIER 30). The cell key of the result tables (IS, JZ, MG and IDX
// = magnifier x 10^8 + column x 10^5 + row x 10^2 + layer) takes 3, 3 and 2
// places in a model within 999 columns and rows and 99 layers; a model of
// more has them wider, each key field by the places of its largest number
// (the header carries the width) and IDX by the same places more, its
// parts in the digits of their fields: 100 layers take MG of 3 places and
// IDX = column x 10^6 + row x 10^3 + layer; 1,008 columns IS of 4 and
// IDX = magnifier x 10^9 + column x 10^5 + row x 10^2 + layer. The class
// field ISOTH of the element tables holds -9 to 99 and that of the
// hydrograph table of the observation wells 0 to 99: a model beyond them is
// refused by the input (no build step, no solve, no result table) only
// when the run is asked for such a table (#rmaske, #gangli), with INPUT
// 3080 naming the field, the table, what the field holds, the value and the
// keyword; without them it runs to its end. The packed key of an
// observation well holds the layers of the cell index and classes up to
// 214,747 in a layer up to 99, 21,473 below it (INPUT 3251) whatever the
// run writes.
// Elevations, thicknesses and coordinates are no limit of the input: the
// models below -1,000 m, 1,500 m thick, above 9,999.99 m or at eastings of
// eight digits run, and their tables, read back by shapelib, hold their
// build, centres, heads and keys as the model was made (written with fewer
// decimals or in a widened field).
//
// The model: columns x rows x layers cells of 10 m, each layer 10 m thick
// below the top at 0 m (layer l from -10 l to -10 (l - 1) m; a case may
// move the top and the bottom of the last layer), kf 1e-4 m/s, every head
// 100 m at the start (or the case's) and a fixed head of the same in the
// first cell of the top layer: nothing flows, every head stays. One
// observation well in cell (1, 1) of the last layer (or of the case's);
// the hydrograph tables at the end (#gangli s_all) and a result table on 11
// January 2020 where the case asks for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "example/example_project.h"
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
    // bottom of its last layer (NAN: 10 m below that layer's top), the head
    // of every cell and of the fixed head, the isotherm class of cell (1, 1)
    // of the last layer, the observation well's class and layer, a
    // magnifier over the columns.
    double x0 = 0.0, top = 0.0, bottom = NAN, head = kHead;
    int isot = 0, wellClass = 0;
    int wellLayer = 0;        // the observation well's layer (0: the last)
    int magnifierFactor = 0;  // columns of the magnifier per global column (0: none)
    // The places of IS, JZ and MG in the tables (the header's widths).
    int isPlaces = 3, jzPlaces = 3, mgPlaces = 2;
    // The tables asked for: the element and boundary result tables (#rmaske)
    // and the hydrograph tables (#gangli).
    bool results = false, hydrographs = false;
    // The refusal: the head line of its message and what the message says
    // (runs of blanks made one); none: the run ends well.
    const char* message = nullptr;
    std::vector<std::string> says = {};
    int messages = 1;  // one for each table asked for that cannot hold the value
    bool german = false;  // the installation's language German (else English)
};

int wellLayerOf(const LimitCase& c) {
    return c.wellLayer > 0 ? c.wellLayer : c.layers;
}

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
    if (c.german) {
        std::string settings = readFile(folder / "talveron.cfg");
        const size_t at = settings.find("\nenglish\n");
        ok &= at != std::string::npos;
        if (at != std::string::npos) settings.replace(at, 9, "\ngerman\n");
        std::ofstream(folder / "talveron.cfg", std::ios::binary) << settings;
    }
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200111");
    if (c.results) control.push_back({"#rmaske", "r", "", "", "", "", "", ""});
    if (c.hydrographs) control.push_back({"#gangli", "", "", "s_all", "", "", "", ""});
    if (c.magnifierFactor > 0) control.push_back({"#lupe", "r", "", "", "", "", "", ""});
    ok &= writeTable(data / "lims.dbf", controlFields(), control);
    ok &= writeTable(data / "limsrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "1", ""}});
    // The parameter table: one record per node, the closing column and row
    // with their coordinates only.
    const std::vector<Field> fields = {
        {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},  {"JZ", 'N', 4, 0}, {"MG", 'N', 4, 0},  {"X", 'N', 12, 2},
        {"Y", 'N', 12, 2},   {"ZU", 'N', 8, 2},  {"M1", 'N', 8, 2}, {"KF1", 'N', 6, 2}, {"KE1", 'N', 3, 0},
        {"HAN", 'N', 8, 2},  {"NE", 'N', 5, 2},  {"NS", 'N', 5, 2}, {"S0", 'N', 5, 1},  {"S0EXP", 'N', 3, 0},
        {"ISOT", 'N', 4, 0}, {"COM", 'C', 20, 0}};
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
                               fixed(c.head, 2), "0.20", "0.20", "1.0", "-4",
                               changed && c.isot != 0 ? std::to_string(c.isot) : "", "cell"});
    });
    // The fixed head in the first cell of the top layer: of the magnifier
    // where one covers the grid.
    const std::string grid = c.magnifierFactor > 0 ? "1" : "";
    ok &= writeTable(data / "limsrast.dbf", boundaryNodeFields(),
                     {{"fix", grid, "1", "1", "1", "1", "h", "k"}});
    ok &= writeTable(data / "limsrabe.dbf", boundaryValueFields(),
                     {{"fix", grid, "1", "1", "1", "20200101", "", "", fixed(c.head, 3)}});
    std::vector<Field> wells = observationWellFields();
    wells.push_back({"ISOTH", 'N', 7, 0});
    ok &= writeTable(data / "limspest.dbf", wells,
                     {{"GWM", "", fixed(c.x0 + 0.5 * kWidth, 2), fixed(0.5 * kWidth, 2), "0", "1", "1",
                       std::to_string(wellLayerOf(c)), "", "", "", "", "aquifer", "1", "deep",
                       "the well's layer", std::to_string(c.wellClass)}});
    if (c.magnifierFactor > 0)
        ok &= writeTable(data / "limslupe.dbf",
                         magnifierFields(),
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

// The cell index IDX of cell (i, j, l) of grid k: the magnifier, the
// column, the row and the layer in the digits of their places.
double cellIndex(const LimitCase& c, int k, int i, int j, int l) {
    return ((k * std::pow(10.0, c.isPlaces) + i) * std::pow(10.0, c.jzPlaces) + j) * std::pow(10.0, c.mgPlaces) + l;
}
// The places beyond the usual 3, 3 and 2, by which IDX is wider too.
int extraPlaces(const LimitCase& c) {
    return c.isPlaces - 3 + c.jzPlaces - 3 + c.mgPlaces - 2;
}

void checkElementTable(const fs::path& folder, const LimitCase& c, const std::string& console);

// The model at the limit: its element table holds every cell, its layer,
// its key and its build as the model was made, the boundary table the
// fixed head's cell, and the hydrograph table of the observation well its
// layer and key, each key field in the places of the case; a run asked for
// neither writes no table.
void checkTables(const fs::path& folder, const LimitCase& c, const std::string& console) {
    // The statistics of the observation wells ("error.dbf") come with every
    // run that has observation wells.
    std::vector<fs::path> tables = tablesBelow(folder / "result");
    std::erase(tables, folder / "result" / "error.dbf");
    if (!c.results && !c.hydrographs) {
        EXPECT_EQ(tables, std::vector<fs::path>{}) << console;
        return;
    }
    if (c.results) {
        checkElementTable(folder, c, console);
        const fs::path boundaries = folder / "result" / "db202001.11" / "limsrand.dbf";
        EXPECT_EQ(SHAPELIBFILES::width(boundaries, "IS"), c.isPlaces);
        EXPECT_EQ(SHAPELIBFILES::width(boundaries, "JZ"), c.jzPlaces);
        EXPECT_EQ(SHAPELIBFILES::width(boundaries, "MG"), c.mgPlaces);
        const std::vector<std::string> names = column(boundaries, "NAME"), is = column(boundaries, "IS"),
                                       jz = column(boundaries, "JZ"), mg = column(boundaries, "MG");
        ASSERT_EQ(names.size(), 1u) << console;
        EXPECT_EQ(names[0], "fix");
        EXPECT_EQ(std::stoi(is[0]), 1);
        EXPECT_EQ(std::stoi(jz[0]), 1);
        EXPECT_EQ(std::stoi(mg[0]), 1);
    }
    if (!c.hydrographs) return;
    const fs::path wells = folder / "result" / "limsmess.dbf";
    EXPECT_EQ(SHAPELIBFILES::width(wells, "MG"), c.mgPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(wells, "IDX"), 10 + extraPlaces(c));
    const std::vector<std::string> layer = column(wells, "MG"), key = column(wells, "IDX"),
                                   head = column(wells, "HB");
    ASSERT_FALSE(layer.empty()) << console;
    for (size_t r = 0; r < layer.size(); ++r) {
        EXPECT_EQ(std::stoi(layer[r]), wellLayerOf(c)) << r;
        EXPECT_EQ(std::stod(key[r]), cellIndex(c, 0, 1, 1, wellLayerOf(c))) << r;
        EXPECT_NEAR(std::stod(head[r]), c.head, 1e-2) << r;
    }
}

// The element table of the global grid, or, in a model with a magnifier
// over the columns, that of the magnifier (its cells of 10 m / factor).
void checkElementTable(const fs::path& folder, const LimitCase& c, const std::string& console) {
    const int k = c.magnifierFactor > 0 ? 1 : 0;
    const int columns = k == 1 ? c.columns * c.magnifierFactor : c.columns;
    const double width = k == 1 ? kWidth / c.magnifierFactor : kWidth;
    const fs::path table = folder / "result" / "db202001.11" / (k == 1 ? "limsres1.dbf" : "limsres0.dbf");
    EXPECT_EQ(SHAPELIBFILES::width(table, "IS"), c.isPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(table, "JZ"), c.jzPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(table, "MG"), c.mgPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(table, "IDX"), 11 + extraPlaces(c));
    const std::vector<std::string> is = column(table, "IS"), jz = column(table, "JZ"), mg = column(table, "MG"),
                                   idx = column(table, "IDX"), zu = column(table, "ZU"), zo = column(table, "ZO"),
                                   m1 = column(table, "M1"), h = column(table, "H"), xm = column(table, "XM");
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(c.rows) * static_cast<size_t>(c.layers);
    ASSERT_EQ(mg.size(), cells) << console;
    int deepest = 0, last = 0;
    for (size_t r = 0; r < cells; ++r) {
        const int i = std::stoi(is[r]), j = std::stoi(jz[r]), l = std::stoi(mg[r]);
        deepest = std::max(deepest, l);
        last = std::max(last, i);
        EXPECT_EQ(std::stod(idx[r]), cellIndex(c, k, i, j, l)) << r;
        // The build as the model was made, to the decimals written.
        EXPECT_NEAR(std::stod(zu[r]), bottomOf(c, l), 1e-9) << r;
        EXPECT_NEAR(std::stod(m1[r]), topOf(c, l) - bottomOf(c, l), 1e-9) << r;
        EXPECT_NEAR(std::stod(zo[r]), topOf(c, l), 1e-9) << r;
        EXPECT_NEAR(std::stod(xm[r]), c.x0 + width * (i - 0.5), 1e-3) << r;
        EXPECT_NEAR(std::stod(h[r]), c.head, 1e-3) << r;
    }
    EXPECT_EQ(deepest, c.layers);
    EXPECT_EQ(last, columns);
}

// The texts of INPUT 3080 for the field, the end of the table's name, what
// the field holds, the value, what it is and the tables asked for.
std::vector<std::string> cannotHold(const std::string& field, const std::string& table,
                                    const std::string& holds, const std::string& value,
                                    const std::string& what, const std::string& asked) {
    return {"Error: The result tables cannot hold the model: field " + field + " of",
            table + " holds " + holds + ", not", value + ": " + what, "written for " + asked};
}
const char* const kCannotHold = "Message 3080 in INPUT";

// clang-format off
const LimitCase kCases[] = {
    {.name = "NinetyNineLayers", .columns = 2, .rows = 2, .layers = 99, .results = true, .hydrographs = true},
    // 100 x 5 x 5 cells: with and without the tables of the cell key, which
    // take MG in 3 places.
    {.name = "HundredLayersWithoutTables", .columns = 5, .rows = 5, .layers = 100, .wellLayer = 1},
    {.name = "HundredLayersWithResultTables", .columns = 5, .rows = 5, .layers = 100, .wellLayer = 1,
     .mgPlaces = 3, .results = true},
    {.name = "HundredLayersWithHydrographTables", .columns = 5, .rows = 5, .layers = 100, .wellLayer = 1,
     .mgPlaces = 3, .hydrographs = true},
    // The last layer the packed cell index numbers, and the first beyond.
    {.name = "HundredTwentySevenLayers", .columns = 2, .rows = 1, .layers = 127, .wellLayer = 1},
    {.name = "HundredTwentySevenLayersWithTheirTables", .columns = 2, .rows = 1, .layers = 127, .wellLayer = 127,
     .mgPlaces = 3, .results = true, .hydrographs = true},
    {.name = "HundredTwentyEightLayers", .columns = 2, .rows = 1, .layers = 128, .wellLayer = 1,
     .message = "Message 3250 in INPUT",
     .says = {"Error: The global grid has 128 layers", "The cell index of the engine holds at most 127."}},
    {.name = "ThousandAndOneLayers", .columns = 1, .rows = 1, .layers = 1001, .wellLayer = 1,
     .message = "Message   30 in DIVIER", .says = {"Error: The number of Layers is greater than 1000."}},
    // The same in a German installation, in its words (the protocol holds
    // the umlaut in its own code page).
    {.name = "ThousandAndOneLayersInGerman", .columns = 1, .rows = 1, .layers = 1001, .wellLayer = 1,
     .message = "Message   30 in DIVIER", .says = {"Error: Die Anzahl der Grundwasserleiter (GWL) ist gr", "er als 1000."},
     .german = true},
    // An observation well below layer 99, in the deeper form of its key:
    // its classes up to 21,473 there, and in a layer up to 99 up to 214,747.
    {.name = "ObservationWellInLayer100", .columns = 2, .rows = 1, .layers = 100, .mgPlaces = 3,
     .hydrographs = true},
    {.name = "ObservationWellInLayer100OfClass21473", .columns = 2, .rows = 1, .layers = 100,
     .wellClass = 21473},
    {.name = "ObservationWellInLayer100OfClass21474", .columns = 2, .rows = 1, .layers = 100,
     .wellClass = 21474, .message = "Message 3251 in INPUT",
     .says = {"Error: Observation well GWM of row 1: its class", "21474 lies beyond 0 to 21473"}},
    {.name = "ObservationWellOfClass214747", .columns = 2, .rows = 1, .layers = 3, .wellClass = 214747},
    {.name = "ObservationWellOfClass214748", .columns = 2, .rows = 1, .layers = 3, .wellClass = 214748,
     .message = "Message 3251 in INPUT",
     .says = {"Error: Observation well GWM of row 1: its class", "214748 lies beyond 0 to 214747"}},
    // A magnifier over 16 columns, each divided into 63: 1,008 columns,
    // which the cell index numbers and the result tables' key holds in IS
    // of 4 places.
    {.name = "MagnifierOfAThousandColumns", .columns = 16, .rows = 1, .layers = 1, .magnifierFactor = 63},
    {.name = "MagnifierOfAThousandColumnsWithResultTables", .columns = 16, .rows = 1, .layers = 1,
     .magnifierFactor = 63, .isPlaces = 4, .results = true},
    // 16 x 64 columns: beyond the cell index.
    {.name = "MagnifierOfMoreColumnsThanTheIndex", .columns = 16, .rows = 1, .layers = 1, .magnifierFactor = 64,
     .message = "Message 3250 in INPUT",
     .says = {"Error: Magnifier 1 has 1024 columns", "The cell index of the engine holds at most 1023."}},
    // The build of the cells is no limit: the last of three layers from -20 m
    // down to -3,000 m, one layer 1,500 m thick, a top at 10,000 m, eastings
    // of eight digits (a zone's false easting with its zone number); the
    // element tables write them with fewer decimals or in a widened field.
    {.name = "BaseAtMinus3000", .columns = 2, .rows = 1, .layers = 3, .bottom = -3000.0, .results = true,
     .hydrographs = true},
    {.name = "LayerOf1500Metres", .columns = 2, .rows = 1, .layers = 1, .top = 750.0, .bottom = -750.0,
     .results = true, .hydrographs = true},
    // (A head above 999.99 m does not go into HB of the hydrograph tables yet,
    // OUTPUT 37 after the solve: that writer's to fit.)
    {.name = "TopAt10000", .columns = 2, .rows = 1, .layers = 1, .top = 10000.0, .head = 10005.0, .results = true},
    {.name = "EastingsOfEightDigits", .columns = 2, .rows = 1, .layers = 1, .x0 = 33400000.0, .results = true},
    // Classes: in the element tables -9 to 99, in the hydrograph table of the
    // observation wells 0 to 99, only where those tables are written (a cell's
    // class above 99 needs the isotherm table's classes, which the model build
    // checks).
    {.name = "IsothermClass99", .columns = 2, .rows = 1, .layers = 3, .isot = 99, .results = true},
    {.name = "IsothermClass100WithResultTables", .columns = 2, .rows = 1, .layers = 3, .isot = 100,
     .results = true, .message = kCannotHold,
     .says = cannotHold("ISOTH", "limsres0.dbf", "-9 to 99", "100", "class isot of lupe 0, is 1, jz 1, mg 3",
                        "#rmaske : the element result tables")},
    {.name = "ObservationWellClass99", .columns = 2, .rows = 1, .layers = 3, .wellClass = 99, .hydrographs = true},
    {.name = "ObservationWellClass100WithoutHydrographTables", .columns = 2, .rows = 1, .layers = 3,
     .wellClass = 100, .results = true},
    {.name = "ObservationWellClass100WithHydrographTables", .columns = 2, .rows = 1, .layers = 3,
     .wellClass = 100, .hydrographs = true, .message = kCannotHold,
     .says = cannotHold("ISOTH", "limsmess.dbf", "0 to 99", "100", "observation well GWM, row 1",
                        "#gangli : the hydrograph tables")},
};
// clang-format on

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

TEST_P(ResultLimitsRun, AModelIsRefusedOnlyWhereAKeyCannotHoldIt) {
    const LimitCase& c = GetParam();
    const wholerun::CaseRun run = wholerun::runCase(VELDRA_PROGRAM, "veldra_lims", c.name,
                                                    [&](const fs::path& f) { return writeProject(f, c); });
    ASSERT_EQ(run.error, "");
    const fs::path& folder = run.folder;
    const int status = run.status;
    const std::string& console = run.console;
    EXPECT_EQ(console.find("Message   37 in OUTPUT"), std::string::npos) << console;
    if (c.message == nullptr) {
        ASSERT_EQ(status, 0) << console;
        EXPECT_NE(console.find("Successful run"), std::string::npos) << console;
        for (const char* refusal :
             {"Message 3040 in INPUT", kCannotHold, "Message 3250 in INPUT", "Message 3251 in INPUT"})
            EXPECT_EQ(console.find(refusal), std::string::npos) << console;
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
            const size_t at = text.find(c.message);
            ASSERT_NE(at, std::string::npos) << text;
            const std::string messages = squeezed(text.substr(at));
            for (const std::string& said : c.says)
                EXPECT_NE(messages.find(said), std::string::npos) << messages;
            // One message for each table and value.
            int count = 0;
            for (size_t m = at; m != std::string::npos; m = text.find(c.message, m + 1)) ++count;
            EXPECT_EQ(count, c.messages) << text;
        }
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(SmallModels, ResultLimitsRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
