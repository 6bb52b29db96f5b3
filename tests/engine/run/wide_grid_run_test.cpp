// Whole runs of models beyond 99 layers and 999 columns or rows, their
// boundaries in cells whose numbers the usual places of a boundary's name
// (3, 3 and 2) do not hold: each name keeps its places, a letter for its
// first two digits (column 1000 "A00", layer 100 "A0"), so that two
// boundaries of one stem in such cells are two boundaries, each in its own
// cell, as the result tables (read back by shapelib, their key fields as
// wide as the grid needs) show.
//
// The models: cells of 10 m x 10 m, 10 m thick, below a top at 0 m, kf
// 1e-4 m/s, a storage of 1e-20 per metre (so that a step of ten days is
// the steady state), every head 100 m at the start. Two given heads on two
// columns (or rows) of the grid, in every row and layer of them: 100 m on
// the first, 90 m on the last. A given head on the edge of the model acts
// on its cell over half the cell (at the model's outer face), one inside it
// holds its cell's head: the heads fall linearly from 100 m to 90 m over
// the distance D between the centres of the two columns, half a cell more
// for each given head on the edge; beyond them nothing flows and each cell
// keeps the head of the nearer given head's cell. Each given head passes
// the same flow, K A 10 m / D with A = 10 m x 10 m, into the model on the
// first column and out of it on the last.
//   - 8 x 8 cells in 120 layers, the heads on columns 1 and 8 of every row
//     and layer: the side boundary of a deep model, 1,920 boundaries of two
//     names, 480 of them in layers 100 to 120;
//   - 1,023 columns (the most the cell index holds), the heads on columns
//     1000 and 1023; 1,023 rows, the heads on rows 1 and 1023.
// A model of 1,010 columns with its given heads on columns 995 (100 m) and
// 1,010 (90 m) and a river reach of six elements in columns 1,000 to 1,005
// between them: each given head and each river element is in its cell, the
// river's exchange enters the element table in the river's cells and in no
// other, every cell west of column 995 keeps 100 m, and the steady model's
// flows over its boundaries balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "example/example_project.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/contour_fixture.h"
#include "tests/support/saved_array.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/whole_run_project.h"
#include "tests/support/wide_grid_project.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;
using SHAPELIBFILES::column;
using wholerun::fixed;

using namespace widegrid;

// The records of a table by shapelib, field by field.
std::vector<std::map<std::string, std::string>> records(const fs::path& file,
                                                        const std::vector<const char*>& names) {
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::vector<std::string>> values;
    for (const char* n : names) values.push_back(column(file, n));
    for (size_t r = 0; !values.empty() && r < values[0].size(); ++r) {
        std::map<std::string, std::string> row;
        for (size_t f = 0; f < names.size(); ++f) row[names[f]] = r < values[f].size() ? values[f][r] : "";
        rows.push_back(row);
    }
    return rows;
}

class WideGridRun : public testing::TestWithParam<GridCase> {};

TEST_P(WideGridRun, EveryBoundaryInItsCellAndTheHeadsOfTheClosedForm) {
    const GridCase& c = GetParam();
    const wholerun::CaseRun run = wholerun::runCase(VELDRA_PROGRAM, "veldra_wide", c.name,
                                                    [&](const fs::path& f) { return writeProject(f, c); });
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.console;
    EXPECT_EQ(run.console.find("Message   37 in OUTPUT"), std::string::npos) << run.console;
    const fs::path results = run.folder / "result" / "db202001.11";

    // The element table: every cell once, its key in the places of the
    // grid, its head that of the closed form (with the river, whose
    // exchange bends the heads between the given heads, the cells west of
    // the first keep its cell's head).
    const fs::path elements = results / "wideres0.dbf";
    EXPECT_EQ(SHAPELIBFILES::width(elements, "IS"), c.isPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(elements, "JZ"), c.jzPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(elements, "MG"), c.mgPlaces);
    const auto cells = records(elements, {"IS", "JZ", "MG", "H", "QRA", "IDX"});
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.columns) * c.rows * c.layers) << run.console;
    std::set<std::tuple<int, int, int>> seen;
    // The head of the first given head's cell (of the first row and layer).
    double firstHead = 0.0;
    for (const auto& r : cells)
        if (along(c, std::stoi(r.at("IS")), std::stoi(r.at("JZ"))) == c.first) firstHead = std::stod(r.at("H"));
    double exchange = 0.0;  // the flows of all boundaries, m3/d
    int wrong = 0;
    for (const auto& r : cells) {
        const int is = std::stoi(r.at("IS")), jz = std::stoi(r.at("JZ")), mg = std::stoi(r.at("MG"));
        EXPECT_TRUE(seen.insert({is, jz, mg}).second) << is << " " << jz << " " << mg;
        const int p = along(c, is, jz);
        const double h = std::stod(r.at("H"));
        const bool given = p == c.first || p == c.last;
        const bool riverCell = c.river && is >= kRiverFirst && is <= kRiverLast;
        const double qra = r.at("QRA").empty() ? 0.0 : std::stod(r.at("QRA"));
        exchange += qra;
        bool ok = std::stod(r.at("IDX")) == ((is * std::pow(10.0, c.jzPlaces)) + jz) * std::pow(10.0, c.mgPlaces) + mg;
        // Only the boundaries' cells exchange with the outside.
        ok = ok && ((given || riverCell) ? qra != 0.0 : qra == 0.0);
        if (!c.river) ok = ok && std::fabs(h - closedHead(c, p)) <= 2e-3;
        if (c.river && p < c.first) ok = ok && std::fabs(h - firstHead) <= 2e-3;
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "cell " << is << " " << jz << " " << mg << ": H " << r.at("H") << ", QRA " << r.at("QRA")
                          << ", IDX " << r.at("IDX");
    }
    EXPECT_EQ(wrong, 0);
    // The steady model: what enters leaves.
    EXPECT_NEAR(exchange, 0.0, 1e-3 * (c.rows * c.layers + 1)) << run.console;

    // The boundary table: every given head once, in its cell, the first
    // passing K A (10 m / distance) into the model, the last as much out of
    // it; the river's elements in theirs.
    const fs::path boundaries = results / "widerand.dbf";
    EXPECT_EQ(SHAPELIBFILES::width(boundaries, "IS"), c.isPlaces);
    EXPECT_EQ(SHAPELIBFILES::width(boundaries, "MG"), c.mgPlaces);
    const auto rows = records(boundaries, {"NAME", "IS", "JZ", "MG", "QR"});
    const double q = kK * kWidth * kThickness * (kFirstHead - kLastHead) / (kWidth * cellsBetween(c)) * 86400.0;
    std::set<std::tuple<std::string, int, int, int>> named;
    int given = 0, elementsOfTheRiver = 0;
    for (const auto& r : rows) {
        const std::string name = r.at("NAME");
        if (name == "wst" || name == "ost") {
            const int is = std::stoi(r.at("IS")), jz = std::stoi(r.at("JZ")), mg = std::stoi(r.at("MG"));
            EXPECT_TRUE(named.insert({name, is, jz, mg}).second) << name << " " << is << " " << jz << " " << mg;
            EXPECT_EQ(along(c, is, jz), name == "wst" ? c.first : c.last) << name << " " << is << " " << jz;
            if (!c.river) {
                EXPECT_NEAR(std::stod(r.at("QR")), name == "wst" ? q : -q, 2e-3 * q + 1e-4) << name;
            }
            ++given;
        } else if (name == "fls" && !r.at("IS").empty()) {
            const int is = std::stoi(r.at("IS"));
            EXPECT_GE(is, kRiverFirst);
            EXPECT_LE(is, kRiverLast);
            ++elementsOfTheRiver;
        }
    }
    EXPECT_EQ(given, 2 * (c.alongRows ? c.columns : c.rows) * c.layers);
    EXPECT_EQ(elementsOfTheRiver, c.river ? kRiverLast - kRiverFirst + 1 : 0);
    if (c.river) {
        // The river's own table: each element in its column.
        const auto river = records(results / "widerflu.dbf", {"IS", "JZ", "MG"});
        std::set<int> columns;
        for (const auto& r : river)
            if (!r.at("IS").empty()) columns.insert(std::stoi(r.at("IS")));
        EXPECT_EQ(columns, (std::set<int>{1000, 1001, 1002, 1003, 1004, 1005}));
    }
    if (c.maps) {
        // Each contour map in a file of its own: the layer in the two
        // places of its name as a key takes it (100 as A0), never stars
        // that every deep layer's map shares or digits of another layer's
        // map.
        std::set<std::string> lines;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(run.folder / "isoline", ec))
            if (e.path().extension() == ".lin") lines.insert(e.path().filename().string());
        EXPECT_EQ(lines, (std::set<std::string>{"h20200111_m01.lin", "h20200111_mA0.lin", "h20200111_mA1.lin",
                                                "h20200111_mC0.lin"}));
        // None of them is left empty.
        for (const std::string& name : lines)
            EXPECT_GT(fs::file_size(run.folder / "isoline" / name, ec), 0u) << name;
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(run.folder);
}

// clang-format off
const GridCase kCases[] = {
    {"HundredTwentyLayers", 8, 8, 120, false, 1, 8, false, 3, 3, 3, false, true},
    {"ThousandTwentyThreeColumns", 1023, 1, 1, false, 1000, 1023, false, 4, 3, 2},
    {"ThousandTwentyThreeRows", 1, 1023, 1, true, 1, 1023, false, 3, 4, 2},
    {"ThousandTenColumnsWithARiver", 1010, 1, 1, false, 995, 1010, true, 4, 3, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Models, WideGridRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// The contour maps of the deepest layers, 102 to 127 (the cell index's
// last): a row of 8 cells of 10 m in 127 layers, the given heads of 100 m
// and 90 m on its west and east faces and a given head of the closed form
// in every cell between them, each raised by 0.1 m a layer, so that layer
// p holds h(x) = 100 m + 0.1 p m - x / 8 (x from the west face). The map
// of each layer is its own file, its name the layer in the two places of a
// key (102 as A2, 127 as C7), and each draws the contours of the cells of
// its own layer: the whole metres L between the heads of its first and its
// last cell, the level L at x = 8 (100 m + 0.1 p m - L), 0.8 m from where
// the layer above draws it. Three cells and more from the model's faces a
// linear head is drawn at its place (within 5 cm); nearer the faces the
// map's edge nodes bend the lines (by 0.1 m two cells from a face and by
// metres within the first cell), which are only held inside the model.
TEST(WideGridRunMaps, TheMapsOfLayers102To127DrawTheirLayersHeads) {
    GridCase c{"HundredTwentySevenLayersMapped", 8, 1, 127, false, 1, 8, false, 3, 3, 3, false, true};
    c.mapLayers = {102, 103, 120, 127};
    c.layerStep = 0.1;
    const wholerun::CaseRun run = wholerun::runCase(VELDRA_PROGRAM, "veldra_wide", c.name,
                                                    [&](const fs::path& f) { return writeProject(f, c); });
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.console;
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(run.folder / "isoline", ec))
        if (e.path().extension() == ".lin") files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"h20200111_mA2.lin", "h20200111_mA3.lin", "h20200111_mC0.lin",
                                            "h20200111_mC7.lin"}));
    for (const auto& [name, p] : {std::pair{"h20200111_mA2.lin", 102}, {"h20200111_mA3.lin", 103},
                                  {"h20200111_mC0.lin", 120}, {"h20200111_mC7.lin", 127}}) {
        SCOPED_TRACE(name);
        const auto lines = contourLines(readContourElements((run.folder / "isoline" / name).string()));
        const double top = kFirstHead + 0.1 * p;  // the head at the west face
        std::set<int> levels, expected;
        for (int L = static_cast<int>(std::floor(layerHead(c, c.last, p))) + 1; L < layerHead(c, c.first, p); ++L)
            expected.insert(L);
        for (const ContourElement& e : lines) {
            const double L = e.value;
            EXPECT_NEAR(L, std::round(L), 1e-4);
            levels.insert(static_cast<int>(std::lround(L)));
            // The level's place, and whether it lies three cells or more
            // from the faces.
            const double place = 8.0 * (top - L);
            const bool inner = std::min(place, 80.0 - place) >= 3.0 * kWidth;
            for (size_t k = 0; k < e.x.size(); ++k) {
                if (inner) {
                    EXPECT_NEAR(e.x[k], place, 0.05) << "level " << L << " at " << e.x[k] << ", " << e.y[k];
                }
                EXPECT_GE(e.x[k], -1e-6);
                EXPECT_LE(e.x[k], 80.0 + 1e-6);
                EXPECT_GE(e.y[k], -1e-6);
                EXPECT_LE(e.y[k], kWidth + 1e-6);
            }
        }
        EXPECT_EQ(levels, expected);
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(run.folder);
}

// The model of the benchmarks, 100 x 100 cells in 100 layers, with its
// result tables, its saved heads and its hydrograph tables: the element
// table holds every cell once, MG in 3 places and layers 1 to 100 in it,
// its heads those of the closed form and of the saved heads (each volume's
// cell from the saved cell index "fvindex"); the observation well of layer
// 100 stands in the hydrograph table with its layer, its key and its head
// (at the start its initial head, then that of the closed form).
TEST(WideGridRunLarge, AHundredLayersOfAHundredByAHundredCellsWithTheirTables) {
    GridCase c{"HundredCubed", 100, 100, 100, false, 1, 100, false, 3, 3, 3};
    c.saved = true;
    const wholerun::CaseRun run = wholerun::runCase(VELDRA_PROGRAM, "veldra_wide", c.name, [&](const fs::path& f) {
        return writeProject(f, c);
    });
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.console.find("Message   37 in OUTPUT"), std::string::npos) << run.console;

    // The saved heads of every volume, and the cell of each volume (the
    // first four of the 14 values of its row of the saved topology: grid,
    // column, row, layer).
    std::vector<double> heads, topology;
    {
        int32_t status = 0, words = 0;
        AREAOD(64, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        heads = SAVEDARRAY::values(run.folder / "save" / "h_202001.11");
        topology = SAVEDARRAY::values(run.folder / "save" / "topology");
        MEMCLS(status);
        AREAREL(status);
    }
    ASSERT_EQ(heads.size(), static_cast<size_t>(1000000));
    ASSERT_EQ(topology.size(), 14 * heads.size());
    std::map<std::tuple<int, int, int>, double> saved;
    for (size_t v = 0; v < heads.size(); ++v) {
        const double* row = &topology[14 * v];
        saved[{static_cast<int>(row[1]), static_cast<int>(row[2]), static_cast<int>(row[3])}] = heads[v];
    }

    const fs::path elements = run.folder / "result" / "db202001.11" / "wideres0.dbf";
    EXPECT_EQ(SHAPELIBFILES::width(elements, "MG"), 3);
    EXPECT_EQ(SHAPELIBFILES::width(elements, "IDX"), 12);
    const std::vector<std::string> is = column(elements, "IS"), jz = column(elements, "JZ"), mg = column(elements, "MG"),
                                   h = column(elements, "H");
    ASSERT_EQ(mg.size(), heads.size());
    std::set<std::tuple<int, int, int>> seen;
    int wrong = 0, deepest = 0;
    for (size_t r = 0; r < mg.size(); ++r) {
        const std::tuple<int, int, int> cell{std::stoi(is[r]), std::stoi(jz[r]), std::stoi(mg[r])};
        deepest = std::max(deepest, std::get<2>(cell));
        const double head = std::stod(h[r]);
        const auto found = saved.find(cell);
        const bool ok = seen.insert(cell).second && found != saved.end() && std::fabs(head - found->second) <= 5e-4 &&
                        std::fabs(head - closedHead(c, std::get<0>(cell))) <= 2e-3;
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "record " << r + 1 << ": " << is[r] << " " << jz[r] << " " << mg[r] << ", H " << h[r];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(deepest, 100);

    const fs::path wells = run.folder / "result" / "widemess.dbf";
    EXPECT_EQ(SHAPELIBFILES::width(wells, "MG"), 3);
    const std::vector<std::string> layer = column(wells, "MG"), key = column(wells, "IDX"), hb = column(wells, "HB");
    ASSERT_FALSE(layer.empty()) << run.console;
    for (size_t r = 0; r < layer.size(); ++r) {
        EXPECT_EQ(layer[r], "100");
        // Column 1, row 1, layer 100: 1 x 10^6 + 1 x 10^3 + 100.
        EXPECT_EQ(std::stod(key[r]), 1001100.0);
        // The first record is the run's start, its initial head of 100 m;
        // the later ones the closed form.
        EXPECT_NEAR(std::stod(hb[r]), r == 0 ? 100.0 : closedHead(c, 1), 1e-2) << "record " << r + 1;
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(run.folder);
}

}  // namespace
