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
#include <map>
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

// A magnifier 2 x 1 x 1 over columns 4 to 6 of the upper of two layers of
// the strip (0 m to 20 m and 20 m to 40 m, each 10 cells of 100 m between
// heads of 100 m and 90 m on the outer faces of its end cells) keeps the
// strip's straight line, 100 - 0.01 x m, in both layers and in the
// magnifier, whether the layers are numbered from the top (the magnifier
// on layer 1) or from the bottom (on layer 2), and each layer carries K A
// dh / L = 1e-4 x 20 x 100 x 10 / 1000 m3/s = 172.8 m3/d. The magnifier's
// own grid holds one layer and shows no order: with the layers numbered
// from the bottom it once set the model's order to the top-down one, and
// the build refused the valid model (DIVIER 110 "Vertical distance ...
// is incorrect", DIVIER 20).
TEST_F(GridStructure, AOneLayerMagnifierKeepsTheLayerOrderOfTheModel) {
    for (const bool upward : {false, true}) {
        SCOPED_TRACE(upward ? "numbered from the bottom" : "numbered from the top");
        Model m = wholerun::steadyStrip(10);
        m.layers = 2;
        m.cell = [upward](int, int, int mg) {
            NamedRow c = wholerun::stripCell();
            c["ZU"] = (mg == 2) == upward ? "20.00" : "0.00";
            return c;
        };
        const int top = upward ? 2 : 1;
        for (int mg = 1; mg <= 2; ++mg)
            for (auto [name, is, h] : {std::tuple{"w", 1, 100.0}, std::tuple{"e", 10, 90.0}})
                wholerun::addBoundary(m, {{"NAME", name + std::to_string(mg)}, {"IS", std::to_string(is)}, {"JZ", "1"},
                                          {"MG", std::to_string(mg)}, {"ART", "1"}},
                                      wholerun::fixed(h, 3), "20200101");
        m.control.push_back({"#lupe", "r"});
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                            {{{"KZ", "1"}, {"NAME", "one"}, {"ITEIL", "2"}, {"JTEIL", "1"}, {"KTEIL", "1"},
                              {"I1", "4"}, {"I2", "6"}, {"J1", "1"}, {"J2", "1"}, {"K1", std::to_string(top)},
                              {"K2", std::to_string(top)}}}};
        const ModelRun run = wholerun::runModel(m, "one_layer_magnifier");
        ASSERT_EQ(run.status, 0) << run.report();
        onTheLine(run, m, "res0", 100.0, 90.0);
        onTheLine(run, m, "res1", 100.0, 90.0);
        for (int mg = 1; mg <= 2; ++mg) {
            const std::vector<Record> west = run.where(kEnd, "rand", "NAME", "w" + std::to_string(mg));
            ASSERT_EQ(west.size(), 1u) << run.report();
            EXPECT_NEAR(number(west.front(), "QR"), 172.8, 0.2) << mg;
        }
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

// Observation wells under a magnifier that refines only the lowest of three
// layers (columns 3 to 5 into 3 x 3 cells, layer 3 into two sub-layers):
// an upper aquifer (layer 1, 70-90 m) with the heads 100 and 96 m on the
// outer faces of its end cells, an aquitard (layer 2, 62-70 m, kf 1e-11
// m/s, whose leakage moves no head by a tenth of a millimetre) and a lower
// aquifer (layer 3, 20-62 m) with 94 and 95 m. The heads of each aquifer lie
// on its straight line, the aquitard's between them at their mean (the two
// halves of its thickness resist alike). A well of the main grid (`lupe` 0)
// takes the main grid's layer wherever it lies: in layers 1 and 2 the main
// grid's cell under the magnifier, in layer 3 the magnifier's cell under
// it (of the layer's two sub-layers the first in volume order, sub-layer
// 2); a well of the magnifier its own sub-layer. Each well's cell (IDX of
// the hydrograph table: magnifier x 10^8 + column x 10^5 + row x 10^2 +
// layer) and its head are those of the closed form, and the heads are
// those of the same model without the magnifier.
TEST_F(GridStructure, MainGridWellsUnderAMagnifierOfSomeLayersKeepTheirLayer) {
    const int columns = 7;
    const double length = 100.0 * columns;
    auto upper = [&](double x) { return 100.0 - 4.0 * x / length; };
    auto lower = [&](double x) { return 94.0 + 1.0 * x / length; };
    struct Well {
        const char* name;
        const char* lupe;
        int mg;
        double x;     // from the western face
        double idx;   // the cell that holds it
        double head;  // the closed form
    };
    const std::vector<Well> wells{
        {"upper_under", "0", 1, 360.0, 400101.0, upper(360.0)},
        {"aquitard_under", "0", 2, 450.0, 500102.0, 0.5 * (upper(450.0) + lower(450.0))},
        {"lower_under", "0", 3, 330.0, 100400202.0, lower(330.0)},
        {"magnifier_own", "1", 2, 250.0, 100200202.0, lower(250.0)},
        {"upper_outside", "0", 1, 620.0, 700101.0, upper(620.0)},
    };
    auto model = [&](bool magnified) {
        Model m = wholerun::steadyStrip(columns);
        m.layers = 3;
        m.cell = [](int, int, int mg) {
            NamedRow c = mg == 1   ? wholerun::aquifer(70.0, 20.0, "1.00", -4, 98.0)
                         : mg == 2 ? wholerun::aquifer(62.0, 8.0, "1.00", -11, 96.0)
                                   : wholerun::aquifer(20.0, 42.0, "1.00", -4, 94.5);
            c["S0EXP"] = "-9";
            return c;
        };
        for (auto [name, is, mg, h] : {std::tuple{"su", 1, 1, 100.0}, std::tuple{"nu", columns, 1, 96.0},
                                       std::tuple{"sl", 1, 3, 94.0}, std::tuple{"nl", columns, 3, 95.0}})
            wholerun::addBoundary(m,
                                  {{"NAME", name},
                                   {"IS", std::to_string(is)},
                                   {"JZ", "1"},
                                   {"MG", std::to_string(mg)},
                                   {"ART", "1"}},
                                  wholerun::fixed(h, 3), "20200101");
        // A run in time (its storage of 1e-9 holds the steady heads from
        // the first step on): the hydrograph table is written at its end.
        std::erase_if(m.control, [](const wholerun::ControlRow& r) { return r.keyword == "#statio"; });
        m.control.push_back({"#retten", "", "20200201"});
        m.control.push_back({"#gangli", "", "", "s_all"});
        m.control.push_back({"#pest-d", "r"});
        m.control.push_back({"#pebe-d", "r"});
        std::vector<NamedRow> rows, readings;
        for (const Well& w : wells) {
            if (!magnified && std::string(w.lupe) != "0") continue;
            rows.push_back({{"NAME_EXT", w.name},
                            {"X", wholerun::fixed(m.x0 + w.x, 2)},
                            {"Y", wholerun::fixed(m.centreY(1), 2)},
                            {"LUPE", w.lupe},
                            {"MG", std::to_string(w.mg)},
                            {"WEIGHT", "1"}});
            readings.push_back(
                {{"NAME_EXT", w.name}, {"DATUM", "20200201"}, {"H", "97.00"}, {"WICHTUNG", "1.00"}});
        }
        m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), rows};
        m.tables["pebe"] = {WHOLERUNFIELDS::readings(), readings};
        if (magnified) {
            m.control.push_back({"#lupe", "r"});
            m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                                {{{"KZ", "1"},
                                  {"NAME", "lower"},
                                  {"ITEIL", "3"},
                                  {"JTEIL", "3"},
                                  {"KTEIL", "2"},
                                  {"I1", "3"},
                                  {"I2", "5"},
                                  {"J1", "1"},
                                  {"J2", "1"},
                                  {"K1", "3"},
                                  {"K2", "3"}}}};
        }
        return m;
    };
    // The last record of each well in the hydrograph table.
    auto lastRecords = [](const ModelRun& run) {
        std::map<std::string, Record> last;
        for (const Record& r : wholerun::readTable(run.folder / "result" / "wrunmess.dbf"))
            last[r.at("NAME_EXT")] = r;
        return last;
    };
    const ModelRun run = wholerun::runModel(model(true), "magnifier_lower_layer_wells");
    ASSERT_EQ(run.status, 0) << run.report();
    const ModelRun plain = wholerun::runModel(model(false), "magnifier_lower_layer_wells_plain");
    ASSERT_EQ(plain.status, 0) << plain.report();
    const auto magnified = lastRecords(run), unmagnified = lastRecords(plain);
    for (const Well& w : wells) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(magnified.count(w.name), 1u) << run.report();
        const Record& r = magnified.at(w.name);
        EXPECT_DOUBLE_EQ(number(r, "IDX"), w.idx);
        // The table holds heads to the centimetre.
        EXPECT_NEAR(number(r, "HB"), w.head, 5e-3 + 1e-4);
        if (std::string(w.lupe) != "0") continue;
        ASSERT_EQ(unmagnified.count(w.name), 1u) << plain.report();
        EXPECT_NEAR(number(r, "HB"), number(unmagnified.at(w.name), "HB"), 1e-2 + 1e-4);
    }
}

}  // namespace
