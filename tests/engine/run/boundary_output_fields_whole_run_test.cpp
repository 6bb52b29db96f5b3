// Fields of the boundary, observation and output tables (docs/input/
// boundaries.md, observations.md, output.md) whose number or text goes into
// what the run writes, each in a whole run of the strip of
// keywords_whole_run.h: the wells' names and places that the boundary nodes
// table gives, the wells table's layer that is read and not used, the
// groups of the observation wells' statistics, and the observation
// hydrograph mask's layer in a curve's name and its kept head switch. The
// tables the run writes are read back (shapelib, the listing's text) and
// held against the values worked by hand.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/run/keywords_whole_run.h"

namespace {

using namespace keywordstest;
using wholerun::fixed;

// ---------------------------------------------------------------------------
// Two wells of 86.4 m3/d (1e-3 m3/s) in cells 2 and 4 of the strip, at x =
// 150 m and 350 m of its 500 m between the faces' heads of 100 m and 96 m.
// The finite volumes of a strip hold a sink at a node exactly: each well
// draws the heads down by Q / (T W) x (L - a) / L west of it (x < a) and
// Q / (T W) a (L - x) / L east of it, Q / (T W) = 1e-3 / 0.2 = 5e-3; both
// together 0.25, 0.75, 0.75, 0.75 and 0.25 m at the centres, so the heads
// are 99.35, 98.05, 97.25, 96.45 and 96.15 m, and the faces bring the
// wells' 172.8 m3/d.
const std::vector<double> kTwoWellsHeads = {99.35, 98.05, 97.25, 96.45, 96.15};

// A well's head row and its screen in layer 1; x, y and name_ext on the
// head row.
void nodesWell(Model& m, const std::string& name, int is, double x, double y, const std::string& longName) {
    Table& nodes = m.tables["rast"];
    nodes.rows.push_back({{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"},
                          {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}, {"X", fixed(x, 2)}, {"Y", fixed(y, 2)},
                          {"NAME_EXT", longName}});
    nodes.rows.push_back({{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "b"},
                          {"STEU", "q"}, {"ZEIT", "k"}});
    m.tables["rabe"].rows.push_back({{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"DATUM", "20200101"},
                                     {"NB", "1"}, {"HZ", "q"}, {"RANDWERT", "-86.4"}});
}

// The strip with the wells "bpl" in cell 2, placed 10 m east and 5 m south
// of its centre and named "Placed well", and "bun" in cell 4 without a
// place (x and y 0), named "Unplaced well".
Model twoWells() {
    Model m = strip();
    Table& nodes = m.tables["rast"];
    nodes.fields = WHOLERUNFIELDS::with(nodes.fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
    nodesWell(m, "bpl", 2, m.centreX(2) + 10.0, m.centreY(1) - 5.0, "Placed well");
    nodesWell(m, "bun", 4, 0.0, 0.0, "Unplaced well");
    return m;
}

struct WellResult {
    std::string longName;
    double q = std::nan(""), x = std::nan(""), y = std::nan("");
};

// Each screen of the wells' result table of 1 February by its boundary's
// stem: its NAME_EXT and Q, and its point in the shapefile beside it.
std::map<std::string, WellResult> wellResults(const ModelRun& run) {
    std::map<std::string, WellResult> found;
    const fs::path table = run.resultFile("202002.01", "rbru");
    const std::vector<Record> rows = wholerun::readTable(table);
    SHPHandle shp = SHPOpen(fs::path(table).replace_extension(".shp").string().c_str(), "rb");
    if (shp == nullptr) {
        ADD_FAILURE() << "no shapefile beside " << table;
        return found;
    }
    int entities = 0, type = 0;
    SHPGetInfo(shp, &entities, &type, nullptr, nullptr);
    EXPECT_EQ(entities, static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()) && r < entities; ++r) {
        const Record& row = rows[static_cast<size_t>(r)];
        if (row.at("H").empty()) continue;
        WellResult w{row.at("NAME_EXT"), number(row, "Q")};
        if (SHPObject* point = SHPReadObject(shp, r); point != nullptr) {
            w.x = point->padfX[0];
            w.y = point->padfY[0];
            SHPDestroyObject(point);
        }
        EXPECT_EQ(found.count(row.at("NAME")), 0u) << "a second screen of " << row.at("NAME");
        found[row.at("NAME")] = w;
    }
    SHPClose(shp);
    return found;
}

void twoWellsHeads(const ModelRun& run) {
    const std::vector<double> h = heads(run, "202002.01");
    for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], kTwoWellsHeads[k], 2e-3) << "cell " << k + 1;
    EXPECT_NEAR(flow(run, "spl") + flow(run, "spr"), 172.8, 0.01);
}

// The boundary nodes table's x, y and name_ext of a well's head row, with
// no wells table: the well placed by its row stands at its point, the one
// whose row gives x and y 0 at its cell's centre; each carries its row's
// long name, placed or not.
TEST_F(Keywords, TheNodesTableNamesAndPlacesItsWells) {
    Model m = twoWells();
    const ModelRun run = wholerun::runModel(m, "nodes_wells");
    ASSERT_EQ(run.status, 0) << run.report();
    twoWellsHeads(run);
    const std::map<std::string, WellResult> wells = wellResults(run);
    ASSERT_EQ(wells.size(), 2u) << run.report();
    const WellResult& placed = wells.at("bpl");
    EXPECT_EQ(placed.longName, "Placed well");
    EXPECT_NEAR(placed.q, -86.4, 1e-3);
    EXPECT_NEAR(placed.x, m.centreX(2) + 10.0, 1e-2);
    EXPECT_NEAR(placed.y, m.centreY(1) - 5.0, 1e-2);
    const WellResult& unplaced = wells.at("bun");
    EXPECT_EQ(unplaced.longName, "Unplaced well");
    EXPECT_NEAR(unplaced.q, -86.4, 1e-3);
    EXPECT_NEAR(unplaced.x, m.centreX(4), 1e-2);
    EXPECT_NEAR(unplaced.y, m.centreY(1), 1e-2);
}

// The drawdowns of the two wells at x (m from the western face):
// Q / (T W) min(x, a) (L - max(x, a)) / L of each, a = 150 m and 350 m.
double twoWellsHead(double x) {
    double h = 100.0 - 4.0 * x / 500.0;
    for (const double a : {150.0, 350.0}) h -= 5e-3 * std::min(x, a) * (500.0 - std::max(x, a)) / 500.0;
    return h;
}

// The wells table's layer is read and not used: layer 1 or 9 of the
// one-layer strip, the same heads and rates; the wells table's names and
// points stand in place of the nodes table's. So also for the west well in
// the middle of a magnifier dividing cell 2 into three columns of 33.3 m
// (its rows of the tables in the magnifier's cell 2, 1): the strip's
// cells and the magnifier's at x = 116.7, 150 and 183.3 m on the two
// wells' heads (98.483, 98.05 and 97.783 m).
TEST_F(Keywords, TheWellsTablesLayerChangesNothing) {
    for (auto [layer, magnified] : {std::pair{"1", false}, std::pair{"9", false}, std::pair{"9", true}}) {
        SCOPED_TRACE(std::string("layer ") + layer + (magnified ? ", in a magnifier" : ""));
        Model m = twoWells();
        if (magnified) {
            m.control.push_back({"#lupe", "r"});
            m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                                {{{"KZ", "1"}, {"NAME", "m1"}, {"ITEIL", "3"}, {"JTEIL", "1"}, {"I1", "2"},
                                  {"I2", "2"}, {"J1", "1"}, {"J2", "1"}}}};
            for (const char* table : {"rast", "rabe"})
                for (NamedRow& r : m.tables[table].rows)
                    if (r["NAME"] == "bpl") r["LUPE"] = "1";
        }
        m.control.push_back({"#brunne", "r"});
        m.tables["brun"] = {WHOLERUNFIELDS::wells(), {}};
        for (auto [name, is, longName] : {std::tuple{"bpl", 2, "West well"}, std::tuple{"bun", 4, "East well"}})
            m.tables["brun"].rows.push_back({{"NAME", name},
                                             {"LUPE", magnified && is == 2 ? "1" : ""},
                                             {"IS", std::to_string(is)},
                                             {"JZ", "1"},
                                             {"MG", layer},
                                             {"X", fixed(m.centreX(is) - 20.0, 2)},
                                             {"Y", fixed(m.centreY(1) + 30.0, 2)},
                                             {"NAME_EXT", longName}});
        const ModelRun run = wholerun::runModel(m, std::string("wells_layer_") + layer + (magnified ? "_m" : ""));
        ASSERT_EQ(run.status, 0) << run.report();
        if (magnified) {
            for (int is : {1, 3, 4, 5})
                EXPECT_NEAR(number(run.cell("202002.01", is, 1, 1), "H"), kTwoWellsHeads[is - 1], 2e-3) << is;
            for (int is = 1; is <= 3; ++is)
                EXPECT_NEAR(number(run.cell("202002.01", is, 1, 1, "res1"), "H"),
                            twoWellsHead(100.0 + 100.0 * (is - 0.5) / 3.0), 2e-3)
                    << "magnifier column " << is;
            EXPECT_NEAR(flow(run, "spl") + flow(run, "spr"), 172.8, 0.01);
        } else {
            twoWellsHeads(run);
        }
        const std::map<std::string, WellResult> wells = wellResults(run);
        ASSERT_EQ(wells.size(), 2u) << run.report();
        for (auto [name, is, longName] : {std::tuple{"bpl", 2, "West well"}, std::tuple{"bun", 4, "East well"}}) {
            const WellResult& w = wells.at(name);
            EXPECT_EQ(w.longName, longName);
            EXPECT_NEAR(w.q, -86.4, 1e-3);
            EXPECT_NEAR(w.x, m.centreX(is) - 20.0, 1e-2);
            EXPECT_NEAR(w.y, m.centreY(1) + 30.0, 1e-2);
        }
    }
}

// ---------------------------------------------------------------------------
// The observation wells' groups: two cells held at 100 m (a given head in
// cell 1, no other flow), three wells in cell 2 reading on 6 and 11
// January: A 99 m in the groups g1 and g2, B 102 m in g1, C 100.5 m in g2
// (its second field) and g3 (its third). The statistics listing's line of
// each group counts its wells and readings and gives the mean reading, the
// mean head and the RMSE of its wells' pairs: g1 2 wells, 4 readings,
// 100.5 m, 100 m, sqrt((2 x 1 + 2 x 4) / 4) = 1.581 m; g2 2, 4, 99.75 m,
// 100 m, sqrt((2 x 1 + 2 x 0.25) / 4) = 0.791 m; g3 1, 2, 100.5 m, 100 m,
// 0.5 m.
TEST_F(Keywords, TheObservationWellsGroupsHoldTheirWellsStatistics) {
    Model m;
    m.columns = 2;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 100.0); };
    m.control = wholerun::calendarRun("20200101", "20200111");
    for (const char* keyword : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d"}) m.control.push_back({keyword, "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    boundary(m, "fix", 1, "1", "100.000");
    Table& wells = m.tables["pest"];
    wells.fields = WHOLERUNFIELDS::with(WHOLERUNFIELDS::observationWells(),
                                        {{"GRUPPE2", 'C', 8}, {"GRUPPE3", 'C', 8}});
    m.tables["pebe"].fields = WHOLERUNFIELDS::readings();
    const std::vector<std::tuple<const char*, double, NamedRow>> observed = {
        {"A", 99.0, {{"GRUPPE1", "g1"}, {"GRUPPE2", "g2"}}},
        {"B", 102.0, {{"GRUPPE1", "g1"}}},
        {"C", 100.5, {{"GRUPPE2", "g2"}, {"GRUPPE3", "g3"}}}};
    for (const auto& [name, reading, groups] : observed) {
        wholerun::observationWell(m, name, 2, 1);
        for (const auto& [field, group] : groups) wells.rows.back()[field] = group;
        for (const char* date : {"20200106", "20200111"})
            m.tables["pebe"].rows.push_back({{"NAME_EXT", name}, {"DATUM", date}, {"H", fixed(reading, 2)}});
    }
    const ModelRun run = wholerun::runModel(m, "observation_groups");
    ASSERT_EQ(run.status, 0) << run.report();
    struct Line {
        int wells, pairs;
        double measured, computed, rmse;
    };
    const std::map<std::string, Line> want = {{"g1", {2, 4, 100.5, 100.0, std::sqrt(10.0 / 4.0)}},
                                              {"g2", {2, 4, 99.75, 100.0, std::sqrt(2.5 / 4.0)}},
                                              {"g3", {1, 2, 100.5, 100.0, 0.5}}};
    const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
    std::istringstream in(listing);
    bool inGroups = false;
    std::map<std::string, Line> seen;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" Group", 0) == 0) inGroups = true;
        if (!inGroups) continue;
        std::istringstream row(line);
        std::string name;
        Line l{};
        if (row >> name >> l.wells >> l.pairs >> l.measured >> l.computed >> l.rmse && want.count(name))
            seen[name] = l;
    }
    ASSERT_EQ(seen.size(), want.size()) << listing;
    for (const auto& [name, w] : want) {
        SCOPED_TRACE(name);
        const Line& l = seen.at(name);
        EXPECT_EQ(l.wells, w.wells);
        EXPECT_EQ(l.pairs, w.pairs);
        EXPECT_NEAR(l.measured, w.measured, 1e-3);
        EXPECT_NEAR(l.computed, w.computed, 2e-3);
        EXPECT_NEAR(l.rmse, w.rmse, 2e-3);
    }
}

// ---------------------------------------------------------------------------
// The observation hydrograph mask's mgout and hq: a well in cell 2 of the
// strip (98.8 m by hand), its head graph gwm_h.lin of the run saved on 1
// February: the curve at 98.8 m on 1 January and 1 February, beside it the
// legend's line with the curve's name. mgout 1 names the curve by the well
// and its layer, "GWM MG 1"; mgout 0 by the well alone, "GWM". hq, kept with the graph, changes nothing: the
// files of hq 0 and 1 are alike byte for byte.
TEST_F(Keywords, TheObservationMaskNamesTheLayerByMgoutAndKeepsHq) {
    std::map<std::string, std::string> files;
    for (auto [mgout, hq] : {std::pair{"0", "0"}, std::pair{"0", "1"}, std::pair{"1", "0"}, std::pair{"1", "1"}}) {
        const std::string tag = std::string("mgout ") + mgout + ", hq " + hq;
        SCOPED_TRACE(tag);
        Model m = strip();
        m.control.push_back({"#retten", "", "20200201"});
        m.control.push_back({"#pest-d", "r"});
        m.control.push_back({"#mmaske", "r"});
        m.tables["pest"].fields = WHOLERUNFIELDS::observationWells();
        wholerun::observationWell(m, "GWM", 2, 1);
        m.tables["mmas"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::observationMask(), {{"MGOUT", 'N', 1}}),
                            {{{"NAME", "GWM"}, {"DATEINAME", "gwm"}, {"TYP", "0"}, {"HQ", hq}, {"MGOUT", mgout}}}};
        const ModelRun run = wholerun::runModel(m, std::string("observation_mgout_") + mgout + hq);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string graph = wholerun::readFile(run.folder / "gangline" / "gwm_h.lin");
        ASSERT_FALSE(graph.empty()) << run.report();
        // The file's elements: the frame (five points, closed), the curve of
        // the heads and the legend's line, which carries the curve's name.
        std::vector<std::pair<std::string, std::vector<double>>> elements;
        std::istringstream lines(graph);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream row(line);
            std::string first;
            if (!(row >> first) || first[0] == '*') continue;
            if (first.find('.') == std::string::npos) {
                std::string kind, value, pen, colour, fill, text;  // the header's five further numbers
                row >> kind >> value >> pen >> colour >> fill;
                std::getline(row, text);
                text.erase(0, text.find_first_not_of(' '));
                elements.push_back({text, {}});
            } else if (double h = 0.0; row >> h && !elements.empty()) {
                elements.back().second.push_back(h);
            }
        }
        std::vector<std::string> names;
        int curves = 0;
        for (const auto& [text, values] : elements) {
            if (values.size() != 2) continue;
            if (text.empty()) {
                ++curves;
                for (double h : values) EXPECT_NEAR(h, 98.8, 2e-3) << graph;
            } else {
                names.push_back(text);
            }
        }
        EXPECT_EQ(curves, 1) << graph;
        EXPECT_EQ(names, std::vector<std::string>{std::string(mgout) == "1" ? "GWM MG 1" : "GWM"}) << graph;
        files[tag] = graph;
    }
    EXPECT_EQ(files["mgout 0, hq 0"], files["mgout 0, hq 1"]);
    EXPECT_EQ(files["mgout 1, hq 0"], files["mgout 1, hq 1"]);
}

}  // namespace
