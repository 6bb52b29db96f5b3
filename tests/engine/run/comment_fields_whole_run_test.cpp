// The comment field `com` of every table (docs/input/): a text that a
// reader could take for data (a number with a minus, a hash and a keyword,
// field names, a switch letter, a date, quotes, 80 characters) in every row
// of every table of a whole run, the control data set's and the parameter
// table's among them (wholerun::Model::comment), leaves the run's hand
// values as they are without it: the strip's heads on the line and its
// 138.24 m3/d, and each table's own effect on the strip or the reservoir of
// keywords_whole_run.h.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/run/keywords_whole_run.h"
#include "tests/support/contour_fixture.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

using namespace keywordstest;

// A run of the model with the comment in every table: it ends 0 without a
// warning (and no reader takes the field for one it does not know,
// wholerun::runAgain).
ModelRun commentedRun(Model m, const std::string& name) {
    m.comment = wholerun::mistakableComment();
    ModelRun run = wholerun::runModel(m, "comment_" + name);
    EXPECT_EQ(run.status, 0) << run.report();
    EXPECT_FALSE(has(run, "Warning")) << run.report();
    // Every row of every table of the data folder holds the comment, as
    // shapelib reads it.
    for (const auto& e : fs::directory_iterator(run.folder / "talveron" / m.name / "data"))
        for (const Record& r : wholerun::readTable(e.path()))
            EXPECT_EQ(r.count("COM") ? r.at("COM") : "", m.comment) << e.path();
    return run;
}

// The strip with the heads given on the outer faces of its end cells; cell
// 3 reaches each face through 250 + 500 + 500 s/m2 (a conductance of 8e-4
// m2/s each way).
constexpr double kToFace = 1250.0;

// The heads of the strip whose cell 3 takes q m3/s out of the aquifer: h3
// = (100 + 96) / 2 - q kToFace / 2, the cells either side on the lines to
// the faces.
std::vector<double> stripWithSink(double q) {
    const double h3 = 98.0 - q * kToFace / 2.0;
    return {100.0 - (100.0 - h3) * 250.0 / kToFace, 100.0 - (100.0 - h3) * 750.0 / kToFace, h3,
            96.0 - (96.0 - h3) * 750.0 / kToFace, 96.0 - (96.0 - h3) * 250.0 / kToFace};
}

std::vector<double> line() {
    std::vector<double> h;
    for (int k = 0; k < 5; ++k) h.push_back(100.0 - 4.0 * (k + 0.5) / 5.0);
    return h;
}

// The values of a date in a graph file (gangline/ or ganglinb/): each line
// of a curve's point holds the date and the value.
std::vector<double> valuesOf(const ModelRun& run, const std::string& file, const std::string& date) {
    std::vector<double> values;
    std::istringstream graph(wholerun::readFile(run.folder / file));
    for (std::string text; std::getline(graph, text);) {
        std::istringstream row(text);
        std::string first;
        double v = 0.0;
        if (row >> first >> v && first == date) values.push_back(v);
    }
    EXPECT_FALSE(values.empty()) << "no value of " << date << " in " << file;
    return values;
}

bool holds(const std::vector<double>& values, double want, double within) {
    for (double v : values)
        if (std::abs(v - want) <= within) return true;
    return false;
}

// A case of the strip: what it adds to the strip and what it checks.
using Check = std::function<void(const ModelRun&, const Model&)>;
struct StripCase {
    const char* name;
    std::function<void(Model&)> set;
    Check check;
};

// The check of the strip's heads and of its inflow through the western
// face.
Check headsAndInflow(std::vector<double> expected, double inflow) {
    return [expected, inflow](const ModelRun& run, const Model&) {
        const std::vector<double> h = heads(run, "202002.01");
        for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], expected[k], 2e-3) << "cell " << k + 1;
        EXPECT_NEAR(flow(run, "spl"), inflow, 1e-3 * inflow);
    };
}

// The cases of the grid's tables.
std::vector<StripCase> gridCases() {
    return {
        {"dimensions_origin",
         [](Model& m) {
             gridOfRows(m);
             m.tables["ursp"] = {{{"X0", 'N', 12, 2}, {"Y0", 'N', 12, 2}},
                                 {{{"X0", "1000.00"}, {"Y0", "2000.00"}}}};
         },
         [](const ModelRun& run, const Model& m) {
             headsAndInflow(line(), kStripFlow)(run, m);
             EXPECT_NEAR(number(run.cell("202002.01", 1, 1, 1), "XM"), 1050.0, 1e-3);
             EXPECT_NEAR(number(run.cell("202002.01", 5, 1, 1), "YM"), 2050.0, 1e-3);
         }},
        {"magnifier",
         [](Model& m) {
             m.control.push_back({"#lupe", "r"});
             m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                                 {{{"KZ", "1"},
                                   {"NAME", "mid"},
                                   {"ITEIL", "3"},
                                   {"JTEIL", "1"},
                                   {"KTEIL", "1"},
                                   {"I1", "3"},
                                   {"I2", "3"},
                                   {"J1", "1"},
                                   {"J2", "1"},
                                   {"K1", "1"},
                                   {"K2", "1"}}}};
             const double w = 100.0 / 3.0;
             m.tables["par1"] = {m.parameterFields,
                                 wholerun::gridRows("1", wholerun::gridLines(m.x0 + 200.0, {w, w, w}),
                                                    wholerun::gridLines(m.y0, {100.0}), 1,
                                                    [](int, int, int) { return wholerun::stripCell(); })};
         },
         [](const ModelRun& run, const Model& m) {
             EXPECT_NEAR(flow(run, "spl"), kStripFlow, 1e-3 * kStripFlow);
             int cells = 0;
             for (const char* table : {"res0", "res1"})
                 for (const Record& c : run.results("202002.01", table)) {
                     if (c.at("H").empty() || (std::string(table) == "res0" && ModelRun::whole(c, "IS") == 3))
                         continue;
                     const double x = number(c, "XM") - m.x0;
                     EXPECT_NEAR(number(c, "H"), 100.0 - 4.0 * x / 500.0, 2e-3) << table << " at x = " << x;
                     ++cells;
                 }
             EXPECT_EQ(cells, 7) << "four global cells and three sub-cells";
         }},
        {"section",
         [](Model& m) {
             m.columns = 10;
             m.tables["rast"].rows.clear();
             m.tables["rabe"].rows.clear();
             boundary(m, "spl", 1, "1", "100.0");
             boundary(m, "spm", 5, "1", "96.4");
             boundary(m, "spr", 10, "1", "50.0");
             m.control.insert(m.control.begin() + 1, ControlRow{"#aussch", "r"});
             m.tables["auss"] = {
                 {{"I1", 'N', 4},
                  {"I2", 'N', 4},
                  {"J1", 'N', 4},
                  {"J2", 'N', 4},
                  {"K1", 'N', 3},
                  {"K2", 'N', 3}},
                 {{{"I1", "1"}, {"I2", "5"}, {"J1", "1"}, {"J2", "1"}, {"K1", "1"}, {"K2", "1"}}}};
         },
         [](const ModelRun& run, const Model&) {
             // 100 m at x = 0, 96.4 m in cell 5 (x = 450), 50 m at x = 1000.
             EXPECT_NEAR(number(run.cell("202002.01", 3, 1, 1), "H"), 100.0 - 3.6 * 2.5 / 4.5, 2e-3);
             EXPECT_NEAR(number(run.cell("202002.01", 8, 1, 1), "H"), 96.4 - 46.4 * 3.0 / 5.5, 2e-3);
             EXPECT_NEAR(flow(run, "spl"), 2e-3 * 100.0 * 3.6 / 450.0 * kDay, 0.01);
         }},
    };
}

// The cases of the boundaries and of the output of the strip.
std::vector<StripCase> boundaryCases() {
    const double leakHead = (196.0 / kToFace + 1e-3 * 94.0) / (2.0 / kToFace + 1e-3);
    return {
        {"given_heads", [](Model&) {}, headsAndInflow(line(), kStripFlow)},
        {"leakage",
         [](Model& m) {
             wholerun::addBoundary(m,
                                   {{"NAME", "bed"},
                                    {"IS", "3"},
                                    {"JZ", "1"},
                                    {"MG", "1"},
                                    {"ART", "3"},
                                    {"KFK", "1.00"},
                                    {"KEK", "-5"},
                                    {"D_R", "1.00"},
                                    {"FL", "100.00"}},
                                   "94.000", "20200101");
         },
         [leakHead](const ModelRun& run, const Model& m) {
             const double q = 1e-3 * (leakHead - 94.0);
             headsAndInflow(stripWithSink(q), (100.0 - leakHead) / kToFace * kDay)(run, m);
             EXPECT_NEAR(flow(run, "bed"), -q * kDay, 1e-3 * q * kDay);
         }},
        {"well",
         [](Model& m) {
             m.control.push_back({"#brunne", "r"});
             for (const char* layer : {"0", "1"})
                 m.tables["rast"].rows.push_back({{"NAME", "brn"},
                                                  {"IS", "3"},
                                                  {"JZ", "1"},
                                                  {"MG", layer},
                                                  {"ART", "b"},
                                                  {"STEU", "q"},
                                                  {"ZEIT", "s"},
                                                  {"D_R", "0.15"}});
             for (const char* date : {"20200101", "20200201"})
                 m.tables["rabe"].rows.push_back({{"NAME", "brn"},
                                                  {"IS", "3"},
                                                  {"JZ", "1"},
                                                  {"DATUM", date},
                                                  {"NB", "1"},
                                                  {"HZ", "q"},
                                                  {"RANDWERT", "-86.4"}});
             m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                                 {{{"NAME", "brn"},
                                   {"IS", "3"},
                                   {"JZ", "1"},
                                   {"X", wholerun::fixed(m.centreX(3), 2)},
                                   {"Y", wholerun::fixed(m.centreY(1), 2)},
                                   {"NAME_EXT", "well"}}}};
         },
         [](const ModelRun& run, const Model& m) {
             const double h3 = 98.0 - 1e-3 * kToFace / 2.0;
             headsAndInflow(stripWithSink(1e-3), (100.0 - h3) / kToFace * kDay)(run, m);
             EXPECT_NEAR(flow(run, "brn"), -86.4, 1e-3);
         }},
        {"balance",
         [](Model& m) {
             m.cell = [](int is, int, int) {
                 NamedRow c = wholerun::stripCell();
                 c["BIL1"] = is <= 2 ? "west" : "east";
                 return c;
             };
             m.control.push_back({"#bilanz", "r"});
             m.control.push_back({"#mmaske", "r"});
             m.control.push_back({"#retten", "", "20200201"});
             m.tables["bila"] = {{{"NAME", 'C', 12}, {"BILVON", 'C', 4}, {"BILNACH", 'C', 4}},
                                 {{{"NAME", "w2e"}, {"BILVON", "west"}, {"BILNACH", "east"}},
                                  {{"NAME", "e2w"}, {"BILVON", "east"}, {"BILNACH", "west"}}}};
             m.tables["mmas"] = {WHOLERUNFIELDS::observationMask(),
                                 {{{"NAME", "w2e"}, {"DATEINAME", "w2e"}, {"TYP", "2"}},
                                  {{"NAME", "e2w"}, {"DATEINAME", "e2w"}, {"TYP", "2"}}}};
         },
         [](const ModelRun& run, const Model& m) {
             headsAndInflow(line(), kStripFlow)(run, m);
             EXPECT_TRUE(holds(valuesOf(run, "ganglinb/w2e.lin", "01.02.2020"), kStripFlow, 0.01));
             EXPECT_TRUE(holds(valuesOf(run, "ganglinb/e2w.lin", "01.02.2020"), 0.0, 0.01));
         }},
        {"graph_mask",
         [](Model& m) {
             m.control.push_back({"#gmaske", "r"});
             m.control.push_back({"#retten", "", "20200201"});
             m.tables["gmas"] = {WHOLERUNFIELDS::graphMask(),
                                 {{{"NAME", "spl"},
                                   {"IS", "1"},
                                   {"JZ", "1"},
                                   {"MG", "1"},
                                   {"DATEINAME", "w"},
                                   {"TYP", "2"}}}};
         },
         [](const ModelRun& run, const Model& m) {
             headsAndInflow(line(), kStripFlow)(run, m);
             const std::vector<double> v = valuesOf(run, "gangline/w.lin", "01.02.2020");
             EXPECT_TRUE(holds(v, 100.0, 2e-3)) << wholerun::readFile(run.folder / "gangline" / "w.lin");
             EXPECT_TRUE(holds(v, kStripFlow, 0.01)) << wholerun::readFile(run.folder / "gangline" / "w.lin");
         }},
    };
}

// Every table of the steady strip commented: the boundary nodes and values
// (heads on the faces), the parameter table, the control data set and the
// result mask; each case adds tables whose effect is known by hand:
// - the dimensions and origin tables for a model without a parameter
//   table: the strip from x 1000 m, y 2000 m;
// - a magnifier dividing cell 3 into three sub-cells of its kf: every
//   sub-cell on the line too;
// - a leakage bed (kind 3) of C = 1e-3 m2/s to 94 m in cell 3: h3 from
//   (196 - 2 h3) / 1250 = (h3 - 94) 1e-3;
// - a well (kind b, its name in the wells table) taking 86.4 m3/d from
//   cell 3: h3 = 98 - 1e-3 x 625 m;
// - the balance table with a balance from the classes of cells 1-2 to
//   those of 3-5 and back (its graph by the observation hydrograph mask):
//   138.24 and 0 m3/d;
// - the graph mask of the western face's boundary: its head 100 m and its
//   138.24 m3/d;
// - the model section table of #aussch on a strip of 10 (a head of 96.4 m
//   in cell 5, 50 m on the eastern face): the flow of the whole strip.
TEST_F(Keywords, CommentsInTheStripsTablesLeaveItsHeadsAndFlows) {
    std::vector<StripCase> cases = gridCases();
    for (StripCase& c : boundaryCases()) cases.push_back(std::move(c));
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = strip();
        c.set(m);
        const ModelRun run = commentedRun(m, c.name);
        if (run.status != 0) continue;
        c.check(run, m);
    }
}

// Every table of the output commented, on the closed reservoir that takes
// 86.4 m3/d into cell 3 over 15 days from 1 January 2020: its mean head
// rises 86.4 t / (S A) = 4.32 m by 6 January and 8.64 m by 11 January. The
// output times of the date list (#zeit) and the saves of another (#retten)
// at both days write the result tables and the saved heads, whose means
// rise so; the save mask saves the flows of 11 January; the output mask
// writes the injection's hydrograph with its cell's head and its 86.4
// m3/d; the head extremes of the span are the heads of 11 January (the
// highest) and those of 6 January, the first step's end (the lowest); the
// contour grid of 11 January spans the cells' heads; the observation well
// at the centre of cell 4 shows its cell's head in the hydrograph table and
// in the graph of the observation hydrograph mask, and its reading of
// 98.80 m of 11 January counts in the statistics of the span of 6 to 11
// January as the one pair with the deviation |h4 - 98.80|.
TEST_F(Keywords, CommentsInTheOutputTablesLeaveTheReservoirsBalance) {
    Model m = reservoir("20200116");
    for (const char* k : {"#zeit", "#retten", "#smaske", "#amaske", "#imaske", "#mmaske", "#tsta", "#hextr",
                          "#pest-d", "#pebe-d"})
        m.control.push_back({k, "r"});
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.control.push_back({"#oldsta"});
    const std::vector<std::string> dates = {"20200106", "20200111"};
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", dates[0]}, {"DATUM2", dates[1]}}}};
    m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", dates[0]}}}};
    m.tables["rmas"].rows = {{{"DATUM", dates[0]}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", dates[1]}, {"RESULT", "1"}, {"RAND", "1"}}};
    m.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", dates[1]}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    m.tables["amas"] = {WHOLERUNFIELDS::outputMask(),
                        {{{"NAME", "inj"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}}}};
    m.tables["imas"] = {WHOLERUNFIELDS::contourJobs(),
                        {{{"DATUM", dates[1]},
                          {"MGWL", "1"},
                          {"HMIN", "98.00"},
                          {"HMAX", "110.00"},
                          {"DH", "0.50"},
                          {"GRD", "1"},
                          {"LIN", "1"},
                          {"FNAME", "heads"}}}};
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(),
                        {{{"NAME_EXT", "GWM"},
                          {"X", wholerun::fixed(m.centreX(4), 2)},
                          {"Y", wholerun::fixed(m.centreY(1), 2)},
                          {"LUPE", "0"},
                          {"IS", "4"},
                          {"JZ", "1"},
                          {"MG", "1"},
                          {"WEIGHT", "1"}}}};
    m.tables["pebe"] = {WHOLERUNFIELDS::readings(),
                        {{{"NAME_EXT", "GWM"}, {"DATUM", dates[1]}, {"H", "98.80"}, {"WICHTUNG", "1.00"}}}};
    m.tables["mmas"] = {WHOLERUNFIELDS::observationMask(),
                        {{{"NAME", "GWM"}, {"DATEINAME", "gwm"}, {"TYP", "0"}}}};
    m.tables["tsta"] = {WHOLERUNFIELDS::spans(), {{{"STARTDATUM", dates[0]}, {"ENDDATUM", dates[1]}}}};
    m.tables["hext"] = {WHOLERUNFIELDS::spans(), {{{"STARTDATUM", "20200101"}, {"ENDDATUM", dates[1]}}}};
    const ModelRun run = commentedRun(m, "output");
    ASSERT_EQ(run.status, 0);

    for (const std::string& date : dates) {
        SCOPED_TRACE(date);
        const double rise = 86.4 * (date == dates[0] ? 5.0 : 10.0) / (2e-3 * 50000.0);
        EXPECT_NEAR(mean(heads(run, label(date))) - 98.0, rise, 2e-3);
        const std::vector<double> saved = run.saved("h_" + label(date));
        ASSERT_EQ(saved.size(), 5u);
        EXPECT_NEAR(mean(saved) - 98.0, rise, 2e-3);
        // The hydrograph's line of the day: the name, the cell, the date, the
        // head and the rate, with decimal commas.
        const std::string day = date.substr(6, 2) + "." + date.substr(4, 2) + "." + date.substr(0, 4);
        const std::string hydrograph = wholerun::readFile(run.folder / "gangline" / "boundary.txt");
        const size_t at = hydrograph.find("inj   3  1 1  " + day);
        ASSERT_NE(at, std::string::npos) << hydrograph;
        std::string rest = hydrograph.substr(at + 24, hydrograph.find('\n', at) - at - 24);
        std::replace(rest.begin(), rest.end(), ',', '.');
        std::istringstream values(rest);
        double h = 0.0, q = 0.0;
        values >> h >> q;
        EXPECT_NEAR(h, number(run.cell(label(date), 3, 1, 1), "H"), 1e-3) << rest;
        EXPECT_NEAR(q, 86.4, 1e-6) << rest;
    }

    const std::vector<double> end = heads(run, label(dates[1])), first = heads(run, label(dates[0]));
    const std::vector<double> highest = run.saved("hmax_20200101_20200111"),
                              lowest = run.saved("hmin_20200101_20200111");
    ASSERT_EQ(highest.size(), 5u);
    ASSERT_EQ(lowest.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(highest[k], end[k], 2e-3) << k + 1;
        EXPECT_NEAR(lowest[k], first[k], 2e-3) << k + 1;
    }

    std::istringstream grid(wholerun::readFile(run.folder / "isoline" / "heads.grd"));
    std::string dsaa;
    double nx = 0, ny = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    grid >> dsaa >> nx >> ny >> x1 >> x2 >> y1 >> y2 >> z1 >> z2;
    EXPECT_EQ(dsaa, "DSAA");
    EXPECT_NEAR(z1, *std::min_element(end.begin(), end.end()), 2e-3);
    EXPECT_NEAR(z2, *std::max_element(end.begin(), end.end()), 2e-3);

    const double h4 = end[3];
    int records = 0;
    for (const Record& r : wholerun::readTable(run.folder / "result" / "wrunmess.dbf")) {
        if (r.at("DATUM") != dates[1]) continue;
        ++records;
        EXPECT_NEAR(number(r, "HB"), h4, 2e-3);
        EXPECT_NEAR(number(r, "HM"), 98.8, 1e-6);
    }
    EXPECT_EQ(records, 1) << "the hydrograph table's record of 11 January";
    EXPECT_TRUE(holds(valuesOf(run, "gangline/gwm_h.lin", "11.01.2020"), h4, 2e-3));
    const std::string span = wholerun::readFile(run.folder / "result" / "error_20200106_20200111.txt");
    EXPECT_EQ(layerOnePairs(span, 98.8, h4), 1) << span;
}

// The zone table and the identification table commented, with every other
// table of an identification: the steady strip fed 138.24 m3/d into cell 1
// and held at 96 m on the eastern face, its kf times the factor f of the
// one zone "zall". Its heads 96 + q (500 - x) / (T W f), 99.6 m in cell 1
// and 98.0 m in cell 3 for f = 1, are the readings at the run's end; fitted
// from 1.3 the identification finds f = 1.
TEST_F(Keywords, CommentsInTheIdentificationsTablesLeaveItsFactor) {
    Model m = wholerun::steadyStrip();
    boundary(m, "inq", 1, "2", wholerun::fixed(kStripFlow, 3));
    boundary(m, "spr", 5, "1", "96.0");
    for (const char* keyword : {"#pest-d", "#pebe-d", "#zone"}) m.control.push_back({keyword, "r"});
    m.control.push_back({"#kf-ide", "r", "", "do"});
    m.control.push_back({"#epsg", "", "", "", "", "1", "-6"});
    m.control.push_back({"#epsp", "", "", "", "", "1", "-4"});
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), {}};
    m.tables["pebe"] = {WHOLERUNFIELDS::readings(), {}};
    for (int is : {1, 3}) {
        const std::string name = "OW" + std::to_string(is);
        wholerun::observationWell(m, name, is, 1);
        const double h = 96.0 + 1.6e-3 * (500.0 - 100.0 * (is - 0.5)) / (2e-3 * 100.0);
        m.tables["pebe"].rows.push_back(
            {{"NAME_EXT", name}, {"DATUM", "20200201"}, {"H", wholerun::fixed(h, 2)}, {"WICHTUNG", "1.00"}});
    }
    wholerun::oneConductivityZone(m, "zall", 1.3);
    const ModelRun run = commentedRun(m, "identification");
    ASSERT_EQ(run.status, 0);
    const size_t at = run.console.find("has an optimum");
    ASSERT_NE(at, std::string::npos) << run.report();
    std::smatch found;
    const std::string tail = run.console.substr(at);
    ASSERT_TRUE(std::regex_search(tail, found, std::regex(R"(kf.?zall +([-+.0-9]+))"))) << tail;
    EXPECT_NEAR(std::stod(found[1]), 1.0, 2e-3) << tail;
}

// The project's catalogue with every key moved: the data folder to
// talveron/wrun/daten/ (the model's name still wrun, the folder after the
// last talveron), the result folder to out/result, named so or by its
// output folder out/ (where the contour job's isoline/ lies), the saved run to keep/ (a folder
// not named save: the saved run in keep/save/, keep/result/ beside it), the
// work files to work/ (the contour job makes it), the protocol to
// listing.txt,
// the work area to 32 MB. The steady strip then writes its result tables,
// its saved heads, its contour grid and its protocol where the catalogue
// says and nowhere else, with its hand values: the heads on the line and
// 138.24 m3/d, the grid from 96.4 m to 99.6 m.
TEST_F(Keywords, TheCataloguesKeysPlaceTheRunsFiles) {
    Model m = strip();
    m.control.push_back({"#retten", "", "20200201"});
    m.control.push_back({"#imaske", "r"});
    m.tables["imas"] = {WHOLERUNFIELDS::contourJobs(),
                        {{{"DATUM", "20200201"},
                          {"MGWL", "1"},
                          {"HMIN", "96.00"},
                          {"HMAX", "100.00"},
                          {"DH", "0.50"},
                          {"GRD", "1"},
                          {"LIN", "1"},
                          {"FNAME", "heads"}}}};
    // The result folder named whole, or by the output folder it lies in.
    for (const char* output : {"./out/result", "./out"}) {
        SCOPED_TRACE(std::string("geoout ") + output);
        ModelRun run;
        run.folder = fs::temp_directory_path() / ("veldra_catalogue_keys_" + std::to_string(::getpid()));
        run.prefix = m.prefix();
        std::error_code ec;
        fs::remove_all(run.folder, ec);
        ASSERT_TRUE(wholerun::writeModel(m, run.folder, run.error)) << run.error;
        fs::rename(run.folder / "talveron" / "wrun" / "data", run.folder / "talveron" / "wrun" / "daten");
        fs::remove_all(run.folder / "result");
        fs::create_directories(run.folder / "out" / "result");
        {
            std::ofstream catalogue(run.folder / "filname", std::ios::binary);
            catalogue << "geodbs   ./talveron/wrun/daten/   path(./talveron/database/)\n"
                      << "geoout   " << output << "         sp(1)\n"
                      << "geosav   ./keep\n"
                      << "geotmp   ./work\n"
                      << "catpro   ./listing.txt\n"
                      << "memory   32\n";
        }
        run.status = regression::runProgram({VELDRA_PROGRAM, "run"}, run.folder, run.folder / "console.txt",
                                            run.error);
        run.console = wholerun::readFile(run.folder / "console.txt");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_TRUE(has(run, "32 MB are available")) << run.report();

        const fs::path tables = run.folder / "out" / "result" / "db202002.01";
        std::vector<double> h(5, 0.0);
        for (const Record& r : wholerun::readTable(tables / "wrunres0.dbf"))
            if (const int is = ModelRun::whole(r, "IS"); is >= 1 && is <= 5 && !r.at("H").empty())
                h[static_cast<size_t>(is - 1)] = number(r, "H");
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(h[k], 100.0 - 4.0 * (k + 0.5) / 5.0, 2e-3) << "cell " << k + 1;
        double inflow = std::nan("");
        for (const Record& r : wholerun::readTable(tables / "wrunrand.dbf"))
            if (r.at("NAME") == "spl") inflow = number(r, "QR");
        EXPECT_NEAR(inflow, kStripFlow, 1e-3 * kStripFlow);
        const std::vector<double> saved = SAVEDARRAY::values(run.folder / "keep" / "save" / "h_202002.01");
        ASSERT_EQ(saved.size(), 5u);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(saved[k], 100.0 - 4.0 * (k + 0.5) / 5.0, 2e-3) << "cell " << k + 1;
        std::istringstream grid(wholerun::readFile(run.folder / "out" / "isoline" / "heads.grd"));
        std::string dsaa;
        double nx = 0, ny = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        grid >> dsaa >> nx >> ny >> x1 >> x2 >> y1 >> y2 >> z1 >> z2;
        EXPECT_EQ(dsaa, "DSAA");
        EXPECT_NEAR(z1, 96.4, 2e-3);
        EXPECT_NEAR(z2, 99.6, 2e-3);
        EXPECT_TRUE(fs::is_directory(run.folder / "keep" / "result"));
        EXPECT_TRUE(fs::is_directory(run.folder / "work"));
        EXPECT_NE(wholerun::readFile(run.folder / "listing.txt").find("Veldra control dataset"),
                  std::string::npos);
        for (const char* elsewhere :
             {"result", "save", "tmp", "isoline", "protokol.txt", "talveron/wrun/data"})
            EXPECT_FALSE(fs::exists(run.folder / elsewhere)) << elsewhere;
    }
}

// The result mask's fields lakecon, para and kfw are read and kept: the
// steady strip's result tables with them set (1, a text of 100 characters,
// 1) are those without them, field for field, its heads on the line.
TEST_F(Keywords, TheResultMasksKeptFieldsLeaveItsTablesAlone) {
    const auto tables = [](const ModelRun& run) {
        std::vector<Record> all;
        for (const char* table : {"res0", "rand"})
            for (Record& r : run.results("202002.01", table)) all.push_back(std::move(r));
        return all;
    };
    Model plain = strip();
    const ModelRun without = wholerun::runModel(plain, "mask_fields_without");
    ASSERT_EQ(without.status, 0) << without.report();
    Model kept = strip();
    Table& mask = kept.tables["rmas"];
    mask.fields =
        WHOLERUNFIELDS::with(mask.fields, {{"LAKECON", 'N', 1}, {"PARA", 'C', 100}, {"KFW", 'N', 1}});
    mask.rows.front()["LAKECON"] = "1";
    mask.rows.front()["PARA"] = std::string(99, 'k') + "f";
    mask.rows.front()["KFW"] = "1";
    const ModelRun with = wholerun::runModel(kept, "mask_fields_with");
    ASSERT_EQ(with.status, 0) << with.report();
    onTheLine(with);
    EXPECT_NEAR(flow(with, "spl"), kStripFlow, 1e-3 * kStripFlow);
    const std::vector<Record> a = tables(without), b = tables(with);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], b[k]) << "record " << k;
}

// The steady strip of 10 x 3 cells of 100 m between 100 m and 90 m on the
// outer faces of its end columns, with an empty table of contour jobs.
Model contourStrip() {
    Model m = wholerun::steadyStrip(10);
    m.rows = 3;
    for (int jz = 1; jz <= 3; ++jz)
        for (auto [side, is, h] : {std::tuple{"w", 1, "100.000"}, std::tuple{"e", 10, "90.000"}})
            wholerun::addBoundary(m,
                                  {{"NAME", side + std::to_string(jz)},
                                   {"IS", std::to_string(is)},
                                   {"JZ", std::to_string(jz)},
                                   {"MG", "1"},
                                   {"ART", "1"}},
                                  h, "20200101");
    m.control.push_back({"#imaske", "r"});
    m.tables["imas"].fields = WHOLERUNFIELDS::contourJobs();
    return m;
}

// The strip's map holds the levels 91 to 99 m, each across the strip at x =
// 100 (100 - L) m between the centres of its outer rows.
void expectTheStripsLevels(const Model& m, const std::vector<ContourElement>& elements) {
    std::vector<int> drawn;
    for (const ContourElement& e : contourLines(elements)) {
        const int L = static_cast<int>(std::lround(e.value));
        drawn.push_back(L);
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double y = e.y[k] - m.y0;
            if (y < 50.0 - 1e-3 || y > 250.0 + 1e-3) continue;
            EXPECT_NEAR(e.x[k] - m.x0, 100.0 * (100.0 - L), 0.5) << "level " << L << " at y " << y;
        }
    }
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{91, 92, 93, 94, 95, 96, 97, 98, 99}));
}

// The steady strip's contour grid (a Surfer ASCII grid): its extent x1, x2,
// y1, y2 and its least and greatest value, from its header.
struct GridHeader {
    std::string dsaa;
    double nx = 0, ny = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
};
GridHeader gridHeader(const fs::path& file) {
    std::istringstream grid(wholerun::readFile(file));
    GridHeader h;
    grid >> h.dsaa >> h.nx >> h.ny >> h.x1 >> h.x2 >> h.y1 >> h.y2 >> h.z1 >> h.z2;
    return h;
}

// The files of a contour job by its switches: the steady strip of 10 x 3
// cells of 100 m between 100 m and 90 m on the outer faces of its end
// columns (heads 100 - x / 100 m, the cells' 99.5 to 90.5 m) drawn at the
// levels 91 to 99 m, once with grd, tlv and shp and once with none of them.
// Both line graphics files hold the nine levels, each across the strip at
// x = 100 (100 - L) m between the centres of its outer rows; grd writes the
// contour grid, whose values span the cells' heads, tlv the graphic file,
// and shp no shapefile (the page: the map is drawn, its .lin).
TEST_F(Keywords, AContourJobWritesTheFilesItsSwitchesAskFor) {
    Model m = contourStrip();
    Table& jobs = m.tables["imas"];
    for (auto [name, on] : {std::pair{"all", "1"}, std::pair{"lines", "0"}})
        jobs.rows.push_back({{"DATUM", "20200201"},
                             {"MGWL", "1"},
                             {"HMIN", "91.00"},
                             {"HMAX", "99.00"},
                             {"DH", "1.00"},
                             {"GRD", on},
                             {"LIN", "1"},
                             {"TLV", on},
                             {"SHP", on},
                             {"FNAME", name}});
    const ModelRun run = wholerun::runModel(m, "contour_job_switches");
    ASSERT_EQ(run.status, 0) << run.report();
    const fs::path isoline = run.folder / "isoline";
    for (const char* name : {"all", "lines"}) {
        SCOPED_TRACE(name);
        const fs::path file = isoline / (std::string(name) + ".lin");
        ASSERT_TRUE(fs::exists(file)) << run.report();
        expectTheStripsLevels(m, readContourElements(file.string()));
        const bool on = std::string(name) == "all";
        EXPECT_EQ(fs::exists(isoline / (std::string(name) + ".grd")), on);
        EXPECT_EQ(fs::exists(isoline / (std::string(name) + ".tlv")), on);
    }
    const GridHeader grid = gridHeader(isoline / "all.grd");
    EXPECT_EQ(grid.dsaa, "DSAA");
    EXPECT_NEAR(grid.z1, 90.5, 2e-3);
    EXPECT_NEAR(grid.z2, 99.5, 2e-3);
    EXPECT_GT(fs::file_size(isoline / "all.tlv"), 0u);
    for (const auto& e : fs::directory_iterator(isoline)) EXPECT_NE(e.path().extension(), ".shp") << e.path();
}

// A contour job with shp on and grd, lin and tlv 0 writes no file: the run
// says so (INPUT 3457, naming the table's record 1 and its field SHP) and
// goes on. Beside it on the strip of 10 x 3 cells from 100 m to 90 m, shp
// with grd alone writes the contour grid alone (its values the cells' 90.5
// to 99.5 m), shp with lin the line graphics file with the levels 91 to 99
// m at x = 100 (100 - L) m; neither is noted, and no shapefile is written.
TEST_F(Keywords, AContourJobWithShpAloneWritesNoFileAndSaysSo) {
    Model m = contourStrip();
    struct Job {
        const char* name;
        const char* grd;
        const char* lin;
        std::vector<std::string> files;  // the extensions written in isoline
    };
    const Job cases[] = {{"shapeonly", "0", "0", {}}, {"gridonly", "1", "0", {".grd"}}, {"lined", "0", "1", {".lin"}}};
    for (const Job& c : cases)
        m.tables["imas"].rows.push_back({{"DATUM", "20200201"},
                                         {"MGWL", "1"},
                                         {"HMIN", "91.00"},
                                         {"HMAX", "99.00"},
                                         {"DH", "1.00"},
                                         {"GRD", c.grd},
                                         {"LIN", c.lin},
                                         {"TLV", "0"},
                                         {"SHP", "1"},
                                         {"FNAME", c.name}});
    const ModelRun run = wholerun::runModel(m, "contour_job_shape_alone");
    ASSERT_EQ(run.status, 0) << run.report();
    const size_t noted = run.console.find("Message 3457 in INPUT");
    ASSERT_NE(noted, std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("Message 3457 in INPUT", noted + 1), std::string::npos) << run.report();
    const size_t place = run.console.rfind("Table ", noted);
    ASSERT_NE(place, std::string::npos) << run.report();
    EXPECT_EQ(run.console.compare(place, 35, "Table wrunimas.dbf, record 1, field"), 0) << run.report();
    EXPECT_NE(run.console.find("Field SHP", noted), std::string::npos) << run.report();
    const fs::path isoline = run.folder / "isoline";
    for (const Job& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* extension : {".lin", ".grd", ".tlv", ".shp"}) {
            const bool promised = std::find(c.files.begin(), c.files.end(), extension) != c.files.end();
            EXPECT_EQ(fs::exists(isoline / (std::string(c.name) + extension)), promised) << extension;
        }
    }
    expectTheStripsLevels(m, readContourElements((isoline / "lined.lin").string()));
    const GridHeader grid = gridHeader(isoline / "gridonly.grd");
    EXPECT_EQ(grid.dsaa, "DSAA");
    EXPECT_NEAR(grid.z1, 90.5, 2e-3);
    EXPECT_NEAR(grid.z2, 99.5, 2e-3);
    for (const auto& e : fs::directory_iterator(isoline)) EXPECT_NE(e.path().extension(), ".shp") << e.path();
}

// The least and greatest x and y of the first drawn element of a graphic
// file (.tlv), the map's frame, decoded from the file's layout: 1024-byte
// records, little-endian; record 1 the slot count n and three words, then x
// slots 1 to 126, further x records of 128 slots, then the y records. An
// element is a header of 4 slots (on the x side the point count and pen,
// value and colour, style and kind, mark and text length, each pair in one
// slot, the first in its low half), for a point element (kind 2) with a pen
// of 2 or more |pen| / 2 text blocks of 4 slots, then its points as doubles;
// a comment (kind -32768) is 9 slots. Empty when the file holds no drawn
// element within its counts.
std::vector<double> graphicFrame(const fs::path& file) {
    const std::string bytes = wholerun::readFile(file);
    if (bytes.size() < 1024) return {};
    auto word = [&](size_t at) {
        uint32_t w = 0;
        for (int b = 3; b >= 0; --b)
            w = (w << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(b)]);
        return static_cast<int32_t>(w);
    };
    const int32_t n = word(0);
    const size_t xRecords = 1 + static_cast<size_t>(std::max(0, n - 126) + 127) / 128;
    auto slot = [&](bool y, int32_t i) -> size_t {  // the byte of slot i (from 1)
        const auto k = static_cast<size_t>(i - 1);
        if (y) return 1024 * (xRecords + k / 128) + 8 * (k % 128);
        return k < 126 ? 16 + 8 * k : 1024 * (1 + (k - 126) / 128) + 8 * ((k - 126) % 128);
    };
    auto real = [&](size_t at) {
        uint64_t v = 0;
        for (int b = 7; b >= 0; --b)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(b)]);
        double d = 0.0;
        std::memcpy(&d, &v, sizeof d);
        return d;
    };
    for (int32_t at = 1; at + 3 <= n && slot(true, n) + 8 <= bytes.size();) {
        const int32_t np = word(slot(false, at)), pen = word(slot(false, at) + 4),
                      kind = word(slot(false, at + 2) + 4);
        if (kind == -32768) {
            at += 9;
            continue;
        }
        const int32_t first = at + 4 + (kind == 2 && std::abs(pen) >= 2 ? 4 * (std::abs(pen) / 2) : 0);
        if (np < 1 || first + np - 1 > n) return {};
        std::vector<double> frame = {1e300, -1e300, 1e300, -1e300};
        for (int32_t k = first; k < first + np; ++k) {
            const double x = real(slot(false, k)), y = real(slot(true, k));
            frame = {std::min(frame[0], x), std::max(frame[1], x), std::min(frame[2], y),
                     std::max(frame[3], y)};
        }
        return frame;
    }
    return {};
}

// A contour job's window and its switches caption and result on the strip
// of 10 x 3 cells of 100 m from 100 m to 90 m (the levels L at x = 100 (100
// - L) m): the map's frame, the closed element of five points before its
// layers, is the window of xmin to xmax and ymin to ymax (300 to 700 m, 50
// to 250 m from the origin), and the model's extent (0 to 1000 m, 0 to 300
// m) without one; the contour lines are those of the whole model either
// way. caption and result are passed on to the map list of the tool box:
// the engine's map with both 1 holds the elements of the map with both 0.
TEST_F(Keywords, AContourJobsWindowFramesItsMap) {
    Model m = contourStrip();
    Table& jobs = m.tables["imas"];
    struct Job {
        const char* name;
        double xmin, xmax, ymin, ymax;  // from the origin; all 0: none
        const char* labels;             // caption and result
    };
    const Job cases[] = {{"window", 300.0, 700.0, 50.0, 250.0, "0"},
                         {"whole", 0.0, 0.0, 0.0, 0.0, "0"},
                         {"labelled", 0.0, 0.0, 0.0, 0.0, "1"}};
    auto coordinate = [](double origin, double v, bool given) {
        return given ? wholerun::fixed(origin + v, 2) : std::string("0.00");
    };
    for (const Job& c : cases) {
        const bool given = c.xmax > 0.0;
        jobs.rows.push_back({{"DATUM", "20200201"},
                             {"MGWL", "1"},
                             {"XMIN", coordinate(m.x0, c.xmin, given)},
                             {"XMAX", coordinate(m.x0, c.xmax, given)},
                             {"YMIN", coordinate(m.y0, c.ymin, given)},
                             {"YMAX", coordinate(m.y0, c.ymax, given)},
                             {"HMIN", "91.00"},
                             {"HMAX", "99.00"},
                             {"DH", "1.00"},
                             {"GRD", "1"},
                             {"LIN", "1"},
                             {"TLV", "1"},
                             {"CAPTION", c.labels},
                             {"RESULT", c.labels},
                             {"FNAME", c.name}});
    }
    const ModelRun run = wholerun::runModel(m, "contour_job_window");
    ASSERT_EQ(run.status, 0) << run.report();
    std::map<std::string, std::vector<ContourElement>> maps;
    for (const Job& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = run.folder / "isoline" / (std::string(c.name) + ".lin");
        ASSERT_TRUE(fs::exists(file)) << run.report();
        const std::vector<ContourElement> elements = readContourElements(file.string());
        maps[c.name] = elements;
        const auto frame =
            std::find_if(elements.begin(), elements.end(), [](const ContourElement& e) { return e.np == 5; });
        ASSERT_NE(frame, elements.end()) << wholerun::readFile(file);
        const bool given = c.xmax > 0.0;
        const double x1 = given ? c.xmin : 0.0, x2 = given ? c.xmax : 1000.0;
        const double y1 = given ? c.ymin : 0.0, y2 = given ? c.ymax : 300.0;
        EXPECT_NEAR(*std::min_element(frame->x.begin(), frame->x.end()) - m.x0, x1, 0.5);
        EXPECT_NEAR(*std::max_element(frame->x.begin(), frame->x.end()) - m.x0, x2, 0.5);
        EXPECT_NEAR(*std::min_element(frame->y.begin(), frame->y.end()) - m.y0, y1, 0.5);
        EXPECT_NEAR(*std::max_element(frame->y.begin(), frame->y.end()) - m.y0, y2, 0.5);
        // The graphic file's frame, the same window.
        const std::vector<double> tlv = graphicFrame(run.folder / "isoline" / (std::string(c.name) + ".tlv"));
        ASSERT_EQ(tlv.size(), 4u);
        EXPECT_NEAR(tlv[0] - m.x0, x1, 0.5);
        EXPECT_NEAR(tlv[1] - m.x0, x2, 0.5);
        EXPECT_NEAR(tlv[2] - m.y0, y1, 0.5);
        EXPECT_NEAR(tlv[3] - m.y0, y2, 0.5);
        for (size_t k = 0; k < frame->x.size(); ++k) {
            const double x = frame->x[k] - m.x0, y = frame->y[k] - m.y0;
            EXPECT_TRUE(std::fabs(x - x1) < 0.5 || std::fabs(x - x2) < 0.5) << x;
            EXPECT_TRUE(std::fabs(y - y1) < 0.5 || std::fabs(y - y2) < 0.5) << y;
        }
        expectTheStripsLevels(m, elements);
        // The contour grid covers the whole strip, 0 to 1000 m and 0 to 300 m,
        // its values the cells' 90.5 to 99.5 m, window or none.
        const GridHeader grid = gridHeader(run.folder / "isoline" / (std::string(c.name) + ".grd"));
        EXPECT_EQ(grid.dsaa, "DSAA");
        EXPECT_NEAR(grid.x1 - m.x0, 0.0, 0.5);
        EXPECT_NEAR(grid.x2 - m.x0, 1000.0, 0.5);
        EXPECT_NEAR(grid.y1 - m.y0, 0.0, 0.5);
        EXPECT_NEAR(grid.y2 - m.y0, 300.0, 0.5);
        EXPECT_NEAR(grid.z1, 90.5, 2e-3);
        EXPECT_NEAR(grid.z2, 99.5, 2e-3);
    }
    // caption and result change no element of the engine's map.
    const std::vector<ContourElement>&whole = maps["whole"], &labelled = maps["labelled"];
    ASSERT_EQ(labelled.size(), whole.size());
    for (size_t k = 0; k < whole.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(labelled[k].np, whole[k].np);
        EXPECT_EQ(labelled[k].value, whole[k].value);
        EXPECT_EQ(labelled[k].text, whole[k].text);
        EXPECT_EQ(labelled[k].x, whole[k].x);
        EXPECT_EQ(labelled[k].y, whole[k].y);
    }
    EXPECT_EQ(fs::file_size(run.folder / "isoline" / "labelled.tlv"),
              fs::file_size(run.folder / "isoline" / "whole.tlv"));
}

}  // namespace

namespace {

// A template row of a parameter table: a row of the key (is, 1, 1) that
// would give its cell a conductivity of 5e-4 m/s and a head of 50 m, its
// comment "muster" in the letter case given.
NamedRow templateRow(const std::string& lupe, int is, const std::string& com) {
    NamedRow r = wholerun::aquifer(0.0, 20.0, "5.00", -4, 50.0);
    r["S0EXP"] = "-9";
    r["LUPE"] = lupe;
    r["IS"] = std::to_string(is);
    r["JZ"] = "1";
    r["MG"] = "1";
    r["COM"] = com;
    return r;
}

// The rows with the template row put at the place: first, before the
// row of the template's cell, or last.
enum class At { First, BeforeItsCell, Last };
void insertTemplate(std::vector<NamedRow>& rows, const NamedRow& row, At at) {
    auto place = rows.end();
    if (at == At::First) place = rows.begin();
    if (at == At::BeforeItsCell)
        place = std::find_if(rows.begin(), rows.end(), [&](const NamedRow& r) { return r.at("IS") == row.at("IS"); });
    rows.insert(place, row);
}

}  // namespace

// A template row (comment "muster", "Muster" or "MUSTER") first in the
// parameter table, before the row of the cell it names, or last, in the
// global table of the strip and in the table of a magnifier of its cell 3,
// is passed over: the run ends 0 without a warning, with the heads of the
// strip on the line between 100 m and 96 m (99.6, 98.8, 98.0, 97.2, 96.4
// m at the cells' centres) and T W 4 / 500 = 138.24 m3/d through the
// western face, as the run without the row. A table refused by its sort
// check (the rows of cells 2 and 3 exchanged) is named by INPUT 180 alone:
// the arrays it would give are missing at the row of the control data set
// that names it, and no field of it is called unknown.
TEST_F(Keywords, ATemplateRowOfAParameterTableIsPassedOver) {
    const std::vector<double> onLine{99.6, 98.8, 98.0, 97.2, 96.4};
    EXPECT_NEAR(kStripFlow, 138.24, 1e-9);
    // The cells' heads (but that of a refined cell 3) and the inflow.
    const auto check = [&](const ModelRun& run, bool refined) {
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_FALSE(has(run, "Warning")) << run.report();
        for (int is = 1; is <= 5; ++is) {
            if (refined && is == 3) continue;
            EXPECT_NEAR(number(run.cell("202002.01", is, 1, 1), "H"), onLine[static_cast<size_t>(is - 1)], 2e-3)
                << "cell " << is;
        }
        EXPECT_NEAR(flow(run, "spl"), 138.24, 0.14);
    };
    check(wholerun::runModel(strip(), "template_none"), false);
    const std::vector<std::pair<At, std::string>> places{
        {At::First, "muster"}, {At::BeforeItsCell, "Muster"}, {At::Last, "MUSTER"}};
    for (const auto& [at, com] : places) {
        const std::string name = "template_" + std::to_string(static_cast<int>(at));
        SCOPED_TRACE(name);
        Model m = strip();
        Table global = wholerun::globalTable(m);
        insertTemplate(global.rows, templateRow("0", 5, com), at);
        m.tables["par0"] = global;
        check(wholerun::runModel(m, name + "_global"), false);

        Model lupe = strip();
        for (StripCase& c : gridCases())
            if (std::string(c.name) == "magnifier") c.set(lupe);
        insertTemplate(lupe.tables["par1"].rows, templateRow("1", 2, com), at);
        const ModelRun run = wholerun::runModel(lupe, name + "_magnifier");
        check(run, true);
        if (run.status != 0) continue;
        // The sub-cells of cell 3 on the line too: 98.2667, 98.0 and
        // 97.7333 m at x = 216.7, 250 and 283.3 m (4 m / 500 m x 100/3 m =
        // 0.2667 m a sub-cell).
        const std::vector<Record> sub = run.results("202002.01", "res1");
        ASSERT_EQ(sub.size(), 3u);
        for (size_t k = 0; k < sub.size(); ++k) {
            EXPECT_NEAR(number(sub[k], "XM") - lupe.x0, 200.0 + 100.0 * (k + 0.5) / 3.0, 1e-2);
            EXPECT_NEAR(number(sub[k], "H"), 98.0 + 0.8 / 3.0 * (1.0 - static_cast<double>(k)), 2e-3);
        }
    }

    Model unsorted = strip();
    Table global = wholerun::globalTable(unsorted);
    std::swap(global.rows[1], global.rows[2]);
    unsorted.tables["par0"] = global;
    const ModelRun refused = wholerun::runModel(unsorted, "template_unsorted");
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(has(refused, "Message  180")) << refused.report();
    EXPECT_TRUE(has(refused, "Message 1500")) << refused.report();
    EXPECT_FALSE(has(refused, "Message 3452")) << refused.report();
    // Each 1500 names the keyword's row of the control data set, no record
    // of another table.
    const std::regex before1500("([^\\n]*)\\n([^\\n]*)\\n\\n Message 1500");
    int missing = 0;
    for (std::sregex_iterator it(refused.console.begin(), refused.console.end(), before1500), end; it != end;
         ++it, ++missing) {
        EXPECT_NE((*it)[1].str().find("Keyword #parame (record "), std::string::npos) << (*it)[1];
        const std::string record = (*it)[2].str();
        EXPECT_EQ(record.substr(0, record.find_last_not_of(' ') + 1), " Record:") << record;
    }
    EXPECT_EQ(missing, 4) << "geoz, geom, geokf and geoh\n" << refused.report();
}
