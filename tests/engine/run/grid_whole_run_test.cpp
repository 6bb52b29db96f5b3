// The grid's structure in whole runs of small models (docs/input/grid.md and
// the grid's keywords of docs/input/keywords.md): thin cells, magnifiers in
// numbers and side by side, refined cells, the dimensions and origin
// tables, the sub-model, each checked against the closed form of a strip
// or the promise of the page.
//
// The strip: a row of cells of 100 m, one layer 20 m thick (confined below
// heads near 100 m), kf 1e-4 m/s, steady, heads given on the outer faces of
// its end cells. Between the faces the steady heads lie on the straight
// line, also through magnifiers and refined cells (a finite-volume strip of
// any spacing is exact for the linear head); heads to 2 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

const std::string kEnd = "202002.01";

double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

// The one-character code of magnifier k (1 to 31).
std::string code(int k) {
    return k <= 9 ? std::to_string(k) : std::string(1, static_cast<char>('a' + k - 10));
}

// A cell of the strip (wholerun::stripCell) of the thickness.
NamedRow cell(double thickness) {
    NamedRow c = wholerun::stripCell();
    c["M1"] = wholerun::fixed(thickness, 2);
    return c;
}

// The steady strip of the columns with the heads west and east on its
// outer faces.
Model strip(int columns, double west, double east) {
    Model m = wholerun::steadyStrip(columns);
    wholerun::faceHeads(m, west, east);
    return m;
}

// Every record of a cell table lies on the line from west at the western
// face of the model to east at its eastern face (its x from the field XM).
void onTheLine(const ModelRun& run, const Model& m, const std::string& table, double west, double east) {
    const std::vector<Record> cells = run.results(kEnd, table);
    EXPECT_FALSE(cells.empty()) << table;
    const double length = m.width * m.columns;
    for (const Record& c : cells) {
        if (c.at("H").empty()) continue;
        const double x = number(c, "XM") - m.x0;
        EXPECT_NEAR(number(c, "H"), west + (east - west) * x / length, 2e-3)
            << table << " cell " << c.at("IS") << " " << c.at("JZ") << " " << c.at("MG");
    }
}

class GridStructure : public StoreFixture {};

// A cell thinner than 0.011 m is deactivated, with a note (909) that lets
// the run go on: the cell takes no part in the flow, so the strip is cut
// in two, cells 1 and 2 at the western face's 100 m, 4 and 5 at the
// eastern face's 96 m.
TEST_F(GridStructure, AThinCellIsDeactivatedWithANoteAndTheRunGoesOn) {
    Model m = strip(5, 100.0, 96.0);
    m.cell = [](int is, int, int) { return cell(is == 3 ? 0.01 : 20.0); };
    const ModelRun run = wholerun::runModel(m, "thin_cell");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("Warning: volumina with thickness 0. < M < 0.011 are deactivated."),
              std::string::npos)
        << run.report();
    EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
    for (int is : {1, 2}) EXPECT_NEAR(number(run.cell(kEnd, is, 1, 1), "H"), 100.0, 2e-3) << is;
    for (int is : {4, 5}) EXPECT_NEAR(number(run.cell(kEnd, is, 1, 1), "H"), 96.0, 2e-3) << is;
}

// The page allows 31 magnifiers: a strip of 63 cells with a magnifier of 2
// x 2 in every other cell, its result tables and its saved arrays. Every
// magnifier's table is written, and every cell of each lies on the strip's
// line.
TEST_F(GridStructure, ThirtyOneMagnifiersWriteTheirTablesAndFollowTheStrip) {
    const int n = 31;
    Model m = strip(2 * n + 1, 100.0, 93.7);
    m.control.push_back({"#lupe", "r"});
    m.control.push_back({"#smaske", "r"});
    m.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", "20200201"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    std::vector<NamedRow> magnifiers;
    for (int k = 1; k <= n; ++k)
        magnifiers.push_back({{"KZ", code(k)},
                              {"NAME", "m" + code(k)},
                              {"ITEIL", "2"},
                              {"JTEIL", "2"},
                              {"I1", std::to_string(2 * k)},
                              {"I2", std::to_string(2 * k)},
                              {"J1", "1"},
                              {"J2", "1"}});
    m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), magnifiers};
    const ModelRun run = wholerun::runModel(m, "magnifiers_31");
    ASSERT_EQ(run.status, 0) << run.report();
    onTheLine(run, m, "res0", 100.0, 93.7);
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(fs::exists(run.resultFile(kEnd, "res" + code(k))));
        onTheLine(run, m, "res" + code(k), 100.0, 93.7);
    }
}

// Where two grids meet, the finer must divide each cell of the coarser by a
// whole number. Magnifiers of 2 and 4 side by side run on the strip's line;
// 2 and 3 are refused at the build with the cells, the two magnifiers, the
// magnifier table and the rule.
TEST_F(GridStructure, NeighbouringMagnifiersDivideEachOtherWholeOrAreRefusedByName) {
    auto pair = [](const std::string& second) {
        Model m = strip(15, 100.0, 98.5);
        m.rows = 3;
        m.control.push_back({"#lupe", "r"});
        m.tables["rast"].rows.clear();
        m.tables["rabe"].rows.clear();
        for (int jz = 1; jz <= 3; ++jz)
            for (auto [name, is, h] : {std::tuple{"spl", 1, "100.000"}, std::tuple{"spr", 15, "98.500"}}) {
                m.tables["rast"].rows.push_back({{"NAME", name},
                                                 {"IS", std::to_string(is)},
                                                 {"JZ", std::to_string(jz)},
                                                 {"MG", "1"},
                                                 {"ART", "1"}});
                m.tables["rabe"].rows.push_back({{"NAME", name},
                                                 {"IS", std::to_string(is)},
                                                 {"JZ", std::to_string(jz)},
                                                 {"MG", "1"},
                                                 {"DATUM", "20200101"},
                                                 {"RANDWERT", h}});
            }
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                            {{{"KZ", "1"},
                              {"NAME", "west"},
                              {"ITEIL", "2"},
                              {"JTEIL", "2"},
                              {"I1", "7"},
                              {"I2", "7"},
                              {"J1", "1"},
                              {"J2", "3"}},
                             {{"KZ", "2"},
                              {"NAME", "east"},
                              {"ITEIL", second},
                              {"JTEIL", second},
                              {"I1", "8"},
                              {"I2", "8"},
                              {"J1", "1"},
                              {"J2", "3"}}}};
        return m;
    };
    const Model whole = pair("4");
    const ModelRun run = wholerun::runModel(whole, "magnifiers_2_4");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const char* table : {"res0", "res1", "res2"}) onTheLine(run, whole, table, 100.0, 98.5);

    const ModelRun refused = wholerun::runModel(pair("3"), "magnifiers_2_3");
    EXPECT_NE(refused.status, 0) << refused.report();
    const std::string& c = refused.console;
    EXPECT_NE(c.find("Division between    7   1   1 and    8   1   1."), std::string::npos) << c;
    for (const char* part : {"Where two grids meet, the finer must divide each cell of the",
                             "coarser by a whole number: here magnifier 1 (west)", "meets magnifier 2 (east)",
                             "(magnifier table", "wrunlupe.dbf)."})
        EXPECT_NE(c.find(part), std::string::npos) << part << "\n" << c;
    EXPECT_EQ(c.find("Geofiltration:"), std::string::npos) << "refused at the build";
}

}  // namespace
