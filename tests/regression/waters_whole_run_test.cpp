// Whole runs of small models of surface waters and horizontal wells, each
// written as a project from the tables of docs/input/boundaries.md and run
// by the built engine, checked against the balances its pages imply.
//
// The aquifer is a strip of five cells of 100 m x 100 m, from 0 m to 100 m,
// 1e-4 m/s, held at 96 m in the first and 94 m in the last cell. A lake
// "see" lies over the middle three cells, each joined to it by one element
// row: its bed 1 m thick (d_r) of 1e-5 m/s at 90 m, of 1000 m2 for a contact
// through the bed (la 0), or a shore of 1000 m with a path of 100 m through
// the aquifer for a contact through the side of the cell (la 100). Its level
// and area table holds 100,000 m2 from 90 m to 100 m.
//
// The conductance of an element (m2/s), by hand from the page's fields:
//   through the bed:  kb F / db = 1e-5 x 1000 / 1 = 0.01;
//   through the side: c F kb K / (kb L + K db) with the wetted height c the
//     lake's level less the bed (both stand above it): c x 1000 x 1e-9 /
//     (1e-3 + 1e-4) = c x 9.0909e-4.
// The flow of an element from the lake into its cell is its conductance
// times the lake's level less the cell's head.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/cell_place.h"
#include "tests/support/pipe_friction.h"
#include "tests/support/pipe_well_strip.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;
using wholerun::iterations;
using wholerun::kPipeAquifer;
using wholerun::kPipeRadius;
using wholerun::kPipeScreen;
using wholerun::kPipeThickness;
using wholerun::PipeElement;
using wholerun::pipeWellModel;
using wholerun::steadyRun;

constexpr double kDay = 86400.0;
constexpr double kArea = 100000.0;

// The lake of the strip, its contacts of path length la; its given flow
// (m3/d) and its start level.
wholerun::Model lakeModel(const std::string& la, const std::string& flow, const std::string& start) {
    wholerun::Model m;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
    for (const auto& [is, head] : {std::pair{"1", "96.0"}, std::pair{"5", "94.0"}}) {
        rast.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}, {"STEU", "h"}, {"ZEIT", "k"}});
        rabe.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", head}});
    }
    rast.push_back({{"NAME", "see"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "s"}, {"STEU", "q"}, {"ZEIT", "k"}});
    for (const char* is : {"2", "3", "4"})
        rast.push_back({{"NAME", "see"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ART", "s"}, {"LA", la},
                        {"KFK", "1.00"}, {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "1000.00"}, {"SOHLE", "90.00"}});
    rabe.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", "a"}, {"RANDWERT", start}});
    rabe.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", "q"}, {"RANDWERT", flow}});
    m.tables["rest"] = {{{"NAME", 'C', 12}, {"HRES", 'N', 8, 2}, {"FLAECHE", 'N', 10, 2}, {"FEXP", 'N', 3},
                         {"ZEHR", 'N', 8, 3}, {"RLA", 'N', 5, 1}, {"FEVAP", 'N', 5, 2}, {"IKLIM", 'N', 4},
                         {"COM", 'C', 20}},
                        {{{"NAME", "see"}, {"HRES", "90.00"}, {"FLAECHE", "100000.00"}},
                         {{"NAME", "see"}, {"HRES", "100.00"}, {"FLAECHE", "100000.00"}}}};
    return m;
}

// A run in days from 0 to end, its results written at the given days.
void daysRun(wholerun::Model& m, double end, double dtmax, const std::vector<std::string>& outputs) {
    m.control = wholerun::unitRun("day", 0.0, end, dtmax);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#restlo", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (const std::string& day : outputs)
        m.tables["rmas"].rows.push_back({{"ZEIT", day}, {"RESULT", "0"}, {"RAND", "1"}});
}

// The result folders of a run, in the order of their times.
std::vector<std::string> labels(const ModelRun& run) {
    std::vector<std::pair<double, std::string>> found;
    for (const auto& e : fs::directory_iterator(run.folder / "result")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("db", 0) == 0) found.push_back({std::stod(name.substr(2)), name.substr(2)});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> l;
    for (const auto& f : found) l.push_back(f.second);
    return l;
}

// The lake's record of the lakes table and its elements' records of the
// boundary table of an output time.
Record lake(const ModelRun& run, const std::string& label) {
    const std::vector<Record> r = run.where(label, "rsee", "NAME", "see");
    EXPECT_EQ(r.size(), 1u) << run.report();
    return r.empty() ? Record{} : r.front();
}
std::vector<Record> elements(const ModelRun& run, const std::string& label) {
    std::vector<Record> e;
    for (Record& r : run.where(label, "rand", "NAME", "see"))
        if (ModelRun::whole(r, "IS") != 0) e.push_back(std::move(r));
    EXPECT_EQ(e.size(), 3u) << run.report();
    return e;
}

struct ContactCase {
    const char* what;
    const char* la;
    // The conductance of an element at the lake's level W, m2/s.
    double (*conductance)(double W);
};
const ContactCase kContacts[] = {
    {"contacts through the bed", "0.00", [](double) { return 0.01; }},
    {"contacts through the side of the cells", "100.00", [](double W) { return (W - 90.0) * 9.0909091e-4; }},
};

// A lake of no given flow settles where what it gives to the low end of
// the strip it takes from the high end: a steady run. Each element's flow
// is its conductance times the lake's level less its cell's head, and the
// lake's elements give no net flow.
TEST(WatersWholeRun, EachContactOfASteadyLakeFlowsByItsConductance) {
    for (const ContactCase& c : kContacts) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = lakeModel(c.la, "0.000", "95.000");
        steadyRun(m, "-5", "5000");
        const ModelRun run = wholerun::runModel(m, "waters_steady");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 1u) << run.report();
        const Record r = lake(run, l[0]);
        const double W = ModelRun::number(r, "H");
        EXPECT_GT(W, 94.0);
        EXPECT_LT(W, 96.0);
        // The tables give levels and heads to the millimetre, about the
        // difference of the middle cell's head from the lake's level: the
        // conductance is checked on the difference of the outer elements'
        // flows, C (h4 - h2), in which the lake's level cancels.
        double net = 0.0, largest = 0.0;
        std::vector<double> q, h;
        for (const Record& e : elements(run, l[0])) {
            q.push_back(ModelRun::number(e, "QR"));
            h.push_back(ModelRun::number(e, "H"));
            if (std::fabs(W - h.back()) > 0.01) {
                EXPECT_GT(q.back() * (W - h.back()), 0.0) << ModelRun::whole(e, "IS");
            }
            net += q.back();
            largest = std::max(largest, std::fabs(q.back()));
        }
        ASSERT_EQ(q.size(), 3u);
        const double expected = c.conductance(W) * (h[2] - h[0]) * kDay;
        EXPECT_NEAR(q[0] - q[2], expected, 0.01 * std::fabs(expected));
        EXPECT_GT(largest, 10.0);
        EXPECT_NEAR(net, 0.0, 0.01 * largest);
    }
}

// #lakcpn weighs the contacts by the saturation of their cells. The strip's
// cells here lie from 80 m to 100 m, held at 94 m and 92 m at its ends, the
// lake held at 97 m over the middle three, partly dry below it; its bed of
// 1e-7 m/s. By hand, with the cell's head h from the boundary table:
//   through the bed, plain: kb F / db = 1e-7 x 1000 / 1 = 1e-4; weighted:
//     the harmonic mean of bed and cell, 2 kb K / (kb + K) F / db
//     = 2e-11 / 1.001e-4 x 1000 = 1.998e-4, whatever the heads;
//   through the side, T = kb K / (kb L + K db) = 1e-11 / 1.1e-4, plain: the
//     wetted height from the bed to the level, (97 - 90) F T; weighted: the
//     height from the bed to the cell's top times the saturated share of
//     the cell at the mean of level and head, (100 - 90) s F T with
//     s = ((97 + h) / 2 - 80) / 20.
TEST(WatersWholeRun, SaturationWeightedContactsTakeTheirCellsSaturatedShare) {
    constexpr double W = 97.0, kb = 1e-7, K = 1e-4, F = 1000.0, db = 1.0, L = 100.0;
    const double T = kb * K / (kb * L + K * db);
    struct Case {
        const char* what;
        const char* la;
        bool weighted;
        double (*conductance)(double h, double T);
    };
    const Case cases[] = {
        {"through the bed, plain", "0.00", false, [](double, double) { return kb * F / db; }},
        {"through the bed, weighted", "0.00", true,
         [](double, double) { return 2.0 * kb * K / (kb + K) * F / db; }},
        {"through the side, plain", "100.00", false, [](double, double t) { return (W - 90.0) * F * t; }},
        {"through the side, weighted", "100.00", true,
         [](double h, double t) { return (100.0 - 90.0) * (((W + h) / 2.0 - 80.0) / 20.0) * F * t; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = lakeModel(c.la, "0.000", wholerun::fixed(W, 3));
        m.cell = [](int, int, int) { return wholerun::aquifer(80.0, 20.0, "1.00", -4, 95.0); };
        for (NamedRow& r : m.tables["rast"].rows) {
            if (r["NAME"] == "see" && r["IS"] == "0") r["STEU"] = "h";
            if (r["NAME"] == "see" && r["IS"] != "0") r["KEK"] = "-7";
        }
        std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
        std::erase_if(rabe, [](NamedRow& r) { return r["NAME"] == "see"; });
        for (NamedRow& r : rabe) r["RANDWERT"] = r["IS"] == "1" ? "94.0" : "92.0";
        rabe.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", "h"}, {"RANDWERT", wholerun::fixed(W, 3)}});
        steadyRun(m, "-5", "5000");
        if (c.weighted) m.control.push_back({"#lakcpn"});
        const ModelRun run = wholerun::runModel(m, "waters_weighted");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 1u) << run.report();
        EXPECT_NEAR(ModelRun::number(lake(run, l[0]), "H"), W, 0.001);
        for (const Record& e : elements(run, l[0])) {
            SCOPED_TRACE("element in column " + std::to_string(ModelRun::whole(e, "IS")));
            const double h = ModelRun::number(e, "H");
            // Partly dry, and far enough below the lake for the flow to
            // show its conductance.
            EXPECT_GT(h, 92.0);
            EXPECT_LT(h, 96.5);
            const double expected = c.conductance(h, T) * (W - h) * kDay;
            EXPECT_NEAR(ModelRun::number(e, "QR"), expected, 0.005 * expected) << run.report();
        }
    }
}

// A lake fed by 1000 m3/d from 95.5 m, over two days: each day its volume
// grows by what it took in, its given flow and what the aquifer gave less
// what it gave the aquifer (the day's flows of the lakes table), and what it
// gave the aquifer is what its elements carry; its volume is its area times
// its depth above the table's lowest level. So in steps of a day and in
// steps of 0.05 d (#dtmax): the table's flows are the means of the day
// between two tables, not those of its last step.
TEST(WatersWholeRun, ALakesVolumeChangesByItsNetInflowThroughEveryContact) {
    for (const ContactCase& c : kContacts)
        for (const double step : {1.0, 0.05}) {
        SCOPED_TRACE(std::string(c.what) + ", steps of " + wholerun::fixed(step, 2) + " d");
        wholerun::Model m = lakeModel(c.la, "1000.000", "95.500");
        daysRun(m, 2.0, step, {"1", "2"});
        const ModelRun run = wholerun::runModel(m, "waters_filling");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 2u) << run.report();
        const Record first = lake(run, l[0]), second = lake(run, l[1]);
        const double V1 = ModelRun::number(first, "VOLUMEN"), V2 = ModelRun::number(second, "VOLUMEN");
        EXPECT_NEAR(ModelRun::number(second, "Q"), 1000.0, 1e-3);
        const double net = ModelRun::number(second, "Q") + ModelRun::number(second, "OBZUFLUSS") +
                           ModelRun::number(second, "NIEDERSCHL") + ModelRun::number(second, "QZUGWL") -
                           ModelRun::number(second, "QABGWL");
        EXPECT_NEAR(ModelRun::number(second, "EVAP"), 0.0, 1e-6);
        EXPECT_GT(ModelRun::number(second, "QABGWL"), 100.0);
        EXPECT_NEAR(V2 - V1, net, 0.01 * std::fabs(net));
        // The level table: 100,000 m2 from 90.05 m, none below.
        const double H2 = ModelRun::number(second, "H");
        EXPECT_NEAR(V2, kArea * (H2 - 90.05) + 0.5 * 0.05 * kArea, 0.005 * kArea);
        // What the lake gave the aquifer, through its three elements (the
        // boundary table shows the flows of the last step, in steps of a day
        // the day's).
        double through = 0.0;
        for (const Record& e : elements(run, l[1])) through += ModelRun::number(e, "QR");
        if (step == 1.0) {
            EXPECT_NEAR(through, ModelRun::number(second, "QABGWL") - ModelRun::number(second, "QZUGWL"),
                        0.01 * std::fabs(through));
        }
        }
}

// A lake given its rate in steps (zeit s) takes two rows at least: with a
// row at day 0 and one at day 2 it fills at its 1000 m3/d over the run; one
// row alone is refused before the run, the message naming the lake, what a
// series and a constant value take, and the table, the record of its row
// (the lake's "q" row, record 4) and its time field.
TEST(WatersWholeRun, ALakesSeriesOfStepsTakesTwoRows) {
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second ? "two rows" : "one row");
        wholerun::Model m = lakeModel("0.00", "1000.000", "95.500");
        for (NamedRow& r : m.tables["rast"].rows)
            if (r.at("NAME") == "see" && r.at("IS") == "0") r["ZEIT"] = "s";
        if (second) m.tables["rabe"].rows.push_back({{"NAME", "see"}, {"ZEIT", "2"}, {"HZ", "q"}, {"RANDWERT", "1000.000"}});
        daysRun(m, 2.0, 1.0, {"1", "2"});
        const ModelRun run = wholerun::runModel(m, "waters_steps");
        if (second) {
            ASSERT_EQ(run.status, 0) << run.report();
            for (const std::string& label : labels(run))
                EXPECT_NEAR(ModelRun::number(lake(run, label), "Q"), 1000.0, 1e-3) << label;
            continue;
        }
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Message  631 in INPUT"), std::string::npos) << run.report();
        EXPECT_NE(run.console.find("The boundary see              has one row of values: a series"), std::string::npos)
            << run.report();
        EXPECT_NE(run.console.find("zeit k."), std::string::npos) << run.report();
        EXPECT_NE(run.console.find("Table wrunrabe.dbf, record 4, field ZEIT."), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Geofiltration:"), std::string::npos) << run.report();
    }
}

// A water held at its level keeps it whatever flows in and out: its area
// decides nothing, and it runs without a level-area table (#restlo), with
// an area and a volume of none; its flow is then what it gives the aquifer.
// One whose level moves with its volume (held at a rate, or at a level with
// a limit of its flow that would free it) needs its table: the input
// refuses it, naming the water, the keyword and the table its rows belong
// in. A water whose only value row is a level starts at that level; one
// whose rows give it no level at all (a rate alone) is refused, naming its
// block of the values table. Each run is of two days, the lake over the
// middle three cells (its contacts through the bed) of the strip held at
// 96 m and 94 m.
TEST(WatersWholeRun, AWatersLevelAndItsTable) {
    struct Case {
        const char* what;
        bool table;             // with its level-area table
        const char* control;    // steu of its head row
        std::vector<std::pair<const char*, const char*>> rows;  // hz, randwert
        const char* qmax;       // the limit of its flow (blank: none)
        const char* refusal;    // the message that refuses it, none when it runs
        const char* place;
    };
    const Case cases[] = {
        {"held at 96 m by a row h alone, with its table", true, "h", {{"h", "96.000"}}, "", nullptr, nullptr},
        {"held at 96 m by rows a and h, without a table", false, "h", {{"a", "96.000"}, {"h", "96.000"}}, "",
         nullptr, nullptr},
        {"held at 96 m by a row h alone, without a table", false, "h", {{"h", "96.000"}}, "", nullptr, nullptr},
        {"given a flow of 0, without a table", false, "q", {{"a", "96.000"}, {"q", "0.000"}}, "",
         "Message 3481 in INPUT", "Keyword #restlo (not in wrun.dbf):"},
        {"held at 96 m with a limit of its flow, without a table", false, "h", {{"a", "96.000"}, {"h", "96.000"}},
         "100.000", "Message 3481 in INPUT", "Keyword #restlo (not in wrun.dbf):"},
        {"given a flow and no level", true, "q", {{"q", "0.000"}}, "", "Message  681 in INPUT",
         "Its block belongs in the values table wrunrabe.dbf."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = lakeModel("0.00", "0.000", "96.000");
        for (NamedRow& r : m.tables["rast"].rows)
            if (r["NAME"] == "see" && r["IS"] == "0") {
                r["STEU"] = c.control;
                if (*c.qmax != 0) r["QMAX"] = c.qmax;
            }
        std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
        rabe.erase(std::remove_if(rabe.begin(), rabe.end(), [](NamedRow& r) { return r["NAME"] == "see"; }),
                   rabe.end());
        for (const auto& [hz, value] : c.rows)
            rabe.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", hz}, {"RANDWERT", value}});
        daysRun(m, 2.0, 1.0, {"1", "2"});
        if (!c.table) {
            m.control.erase(std::remove_if(m.control.begin(), m.control.end(),
                                           [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; }),
                            m.control.end());
            m.tables.erase("rest");
        }
        const ModelRun run = wholerun::runModel(m, "waters_level");
        if (c.refusal != nullptr) {
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_NE(run.console.find(c.refusal), std::string::npos) << run.report();
            EXPECT_NE(run.console.find(c.place), std::string::npos) << run.report();
            EXPECT_NE(run.console.find("see"), std::string::npos);
            if (!c.table) {
                EXPECT_NE(run.console.find("Its rows belong in wrunrest.dbf"), std::string::npos) << run.report();
            }
            EXPECT_EQ(run.console.find("Geofiltration:"), std::string::npos) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 2u) << run.report();
        for (const std::string& label : l) {
            SCOPED_TRACE("output " + label);
            const Record r = lake(run, label);
            EXPECT_NEAR(ModelRun::number(r, "H"), 96.0, 0.005) << run.report();
            // Its volume does not change: its flow is what it gives the
            // aquifer, through its elements.
            const double given = ModelRun::number(r, "QABGWL") - ModelRun::number(r, "QZUGWL");
            EXPECT_GT(given, 100.0);
            EXPECT_NEAR(ModelRun::number(r, "Q"), given, 0.01 * given);
            double through = 0.0;
            for (const Record& e : elements(run, label)) through += ModelRun::number(e, "QR");
            EXPECT_NEAR(through, given, 0.01 * given);
            if (c.table) {
                EXPECT_NEAR(ModelRun::number(r, "VOLUMEN"), kArea * (96.0 - 90.05) + 0.5 * 0.05 * kArea, 1.0);
            } else {
                EXPECT_EQ(ModelRun::number(r, "FLAECHE"), 0.0);
                EXPECT_EQ(ModelRun::number(r, "VOLUMEN"), 0.0);
            }
        }
    }
}

// A coupling row (kind q) exchanges with a surface water of Hydro_AS-2D,
// in a run coupled with it: in a run without the coupling the input says
// so, naming the row, and the run goes on without its exchange. The same
// row as a leakage (kind 3) exchanges kf fl / d_r (1e-5 x 1000 / 1 = 0.01
// m2/s) times its level of 97 m less the cell's head.
TEST(WatersWholeRun, ACouplingRowActsOnlyInARunCoupledWithItsModel) {
    for (const char* kind : {"q", "3"}) {
        SCOPED_TRACE(std::string("kind ") + kind);
        wholerun::Model m;
        m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        for (const auto& [is, head] : {std::pair{"1", "95.0"}, std::pair{"5", "95.0"}}) {
            m.tables["rast"].rows.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"},
                                             {"STEU", "h"}, {"ZEIT", "k"}});
            m.tables["rabe"].rows.push_back(
                {{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", head}});
        }
        m.tables["rast"].rows.push_back({{"NAME", "kop"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", kind},
                                         {"STEU", "h"}, {"ZEIT", "k"}, {"KFK", "1.00"}, {"KEK", "-5"},
                                         {"D_R", "1.00"}, {"FL", "1000.00"}});
        m.tables["rabe"].rows.push_back(
            {{"NAME", "kop"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", "97.000"}});
        steadyRun(m, "-3", "1000");
        m.control.erase(std::remove_if(m.control.begin(), m.control.end(),
                                       [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; }),
                        m.control.end());
        for (NamedRow& r : m.tables["rmas"].rows) r["RESULT"] = "1";
        const ModelRun run = wholerun::runModel(m, "waters_coupling");
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 1u) << run.report();
        ASSERT_EQ(run.status, 0) << run.report();
        const bool coupling = std::string(kind) == "q";
        EXPECT_EQ(run.console.find("Message 3482 in INPUT") != std::string::npos, coupling) << run.report();
        if (coupling) {
            EXPECT_NE(run.console.find("Table wrunrast.dbf, record 3, field ART:"), std::string::npos)
                << run.report();
            expectPlace(run.console, R"(The boundary kop\s+in)", {3, 1, 1}, false);
            EXPECT_NE(run.console.find("of kind q exchanges with a"), std::string::npos) << run.report();
        }
        const std::vector<Record> rows = run.where(l[0], "rand", "NAME", "kop");
        ASSERT_EQ(rows.size(), 1u) << run.report();
        const double q = ModelRun::number(rows[0], "QR");
        const double head = ModelRun::number(run.cell(l[0], 3, 1, 1), "H");
        if (coupling) {
            EXPECT_EQ(q, 0.0);
            EXPECT_NEAR(head, 95.0, 1e-3);
        } else {
            EXPECT_NEAR(q, 0.01 * (97.0 - head) * kDay, 0.01 * std::fabs(q) + 1.0);
            EXPECT_GT(q, 100.0);
        }
    }
}

// A river along the middle row of a strip of 6 x 3 cells of 100 m (0 m to
// 100 m, 1e-4 m/s, held at 95 m in its first column): its reach fl1 with
// elements in the given columns (their bed falling by 0.1 m from 93 m, 10 m
// wide, a bed of 1 m of 1e-5 m/s), 5000 m3/d flowing in at its head, a
// rating curve on its first element (0.3 m at 1000 m3/d, 2 m at 100,000
// m3/d) that the others take; the fields of the values, rating curve and
// waters tables.
wholerun::Model riverModel(int first, int last, const char* inflow) {
    wholerun::Model m;
    m.columns = 6;
    m.rows = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
    for (const char* jz : {"1", "2", "3"}) {
        rast.push_back({{"NAME", "rnd"}, {"IS", "1"}, {"JZ", jz}, {"MG", "1"}, {"ART", "1"}, {"STEU", "h"}, {"ZEIT", "k"}});
        rabe.push_back({{"NAME", "rnd"}, {"IS", "1"}, {"JZ", jz}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", "95.0"}});
    }
    rast.push_back({{"NAME", "fl1"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "f"}, {"STEU", "q"}, {"ZEIT", "k"}});
    rabe.push_back({{"NAME", "fl1"}, {"ZEIT", "0"}, {"HZ", "a"}, {"RANDWERT", "93.500"}});
    rabe.push_back({{"NAME", "fl1"}, {"ZEIT", "0"}, {"HZ", "q"}, {"RANDWERT", inflow}});
    for (int is = first; is <= last; ++is) {
        rast.push_back({{"NAME", "fl1"}, {"IS", std::to_string(is)}, {"JZ", "2"}, {"MG", "1"}, {"ART", "f"},
                        {"STEU", "q"}, {"ZEIT", "k"}, {"LA", "100.00"}, {"KFK", "1.00"}, {"KEK", "-5"},
                        {"D_R", "1.00"}, {"FL", "10.00"}, {"SOHLE", wholerun::fixed(93.0 - 0.1 * (is - first), 2)}});
        rabe.push_back({{"NAME", "fl1"}, {"IS", std::to_string(is)}, {"JZ", "2"}, {"MG", "1"}, {"ZEIT", "0"},
                        {"RANDWERT", "0.000"}});
    }
    m.tables["schl"] = {{{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                         {"Q", 'N', 10, 3}, {"QEXP", 'N', 3}, {"W", 'N', 8, 3}, {"AUSUFER", 'N', 6, 2},
                         {"COM", 'C', 20}},
                        {{{"NAME", "fl1"}, {"IS", std::to_string(first)}, {"JZ", "2"}, {"MG", "1"}, {"Q", "1000.000"},
                          {"W", "0.300"}},
                         {{"NAME", "fl1"}, {"IS", std::to_string(first)}, {"JZ", "2"}, {"MG", "1"}, {"Q", "100.000"},
                          {"QEXP", "3"}, {"W", "2.000"}}}};
    return m;
}

// The river's records of the rivers table of an output time, in the order
// of its elements.
std::vector<Record> riverElements(const ModelRun& run, const std::string& label) {
    std::vector<Record> r = run.where(label, "rflu", "NAME", "fl1");
    std::sort(r.begin(), r.end(),
              [](const Record& a, const Record& b) { return ModelRun::whole(a, "IS") < ModelRun::whole(b, "IS"); });
    return r;
}

// Along a river each element carries on what the one above it carried, what
// flows in at it (the inflow at the head; a group's flow) and what the
// aquifer gave it (its exchange QR, positive from the river into the
// aquifer): QF = QF above + Q1 - QR.
void expectRiverBalance(const std::vector<Record>& elements) {
    double above = 0.0;
    for (const Record& e : elements) {
        const double in = e.count("Q1") != 0 && !e.at("Q1").empty() ? ModelRun::number(e, "Q1") : 0.0;
        const double qf = ModelRun::number(e, "QF");
        EXPECT_NEAR(qf, above + in - ModelRun::number(e, "QR"), 0.01) << ModelRun::whole(e, "IS");
        above = qf;
    }
}

// The exchange of a river element with its cell, by the page's formula: C
// (s - h) with C = Cb Ca / (Cb + Ca), the bed Cb = kfk fl / d_r (1e-5 x 10 /
// 1 = 1e-4 m2/s; the head row's factor 1 where the aquifer stands above the
// stage) in series with the aquifer below it, Ca = Am k r(d) / (sohle - z):
// Am the logarithmic mean of the cell's 10,000 m2 and the wetted 10 m2,
// (10,000 - 10) / ln 1000, k = 1e-4 m/s, z = 0 m, and r the reduction at
// the depth d of the aquifer's head below the bed (1 where it stands at or
// above it). Steady: the strip held at 95 m stands above the river's bed;
// held at 91 m, below it. The key curve's overbank value a (ausufer; blank:
// 1) multiplies the bed's conductance and the wetted area: with a = 2 at
// both points, Cb = 2e-4 m2/s and Am = (10,000 - 20) / ln 500.
TEST(WatersWholeRun, ARiverElementExchangesThroughItsBedInSeriesWithTheAquifer) {
    auto reduction = [](double d) {
        const double T[] = {1.0, 0.57, 0.316, 0.17, 0.0886, 0.0444, 0.0222, 0.0111};
        if (d <= 0.0) return 1.0;
        if (d >= 5.0) return 0.0111;
        const int i = std::min(static_cast<int>(7.0 * d / 5.0) + 1, 7);
        return T[i - 1] + (T[i] - T[i - 1]) * (d - 5.0 * (i - 1) / 7.0) / (5.0 / 7.0);
    };
    for (auto [held, overbank] : {std::pair{"95.0", 1.0}, std::pair{"91.0", 1.0}, std::pair{"95.0", 2.0},
                                  std::pair{"91.0", 2.0}}) {
        SCOPED_TRACE(std::string("held at ") + held + ", overbank value " + std::to_string(overbank));
        wholerun::Model m = riverModel(2, 5, "5000.000");
        for (NamedRow& r : m.tables["rabe"].rows)
            if (r["NAME"] == "rnd") r["RANDWERT"] = held;
        if (overbank != 1.0)
            for (NamedRow& r : m.tables["schl"].rows) r["AUSUFER"] = wholerun::fixed(overbank, 2);
        steadyRun(m, "-1", "1000");
        for (projecttest::ControlRow& r : m.control)
            if (r.keyword == "#restlo") r.keyword = "#schlue";
        for (NamedRow& r : m.tables["rmas"].rows) r["RESULT"] = "1";
        const ModelRun run = wholerun::runModel(m, "waters_river_exchange");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 1u) << run.report();
        const std::vector<Record> e = riverElements(run, l[0]);
        ASSERT_EQ(e.size(), 4u) << run.report();
        const double Aw = 10.0 * overbank, Am = (10000.0 - Aw) / std::log(10000.0 / Aw);
        double deepest = -1e9;  // the aquifer's deepest head below a bed
        for (const Record& r : e) {
            const int is = ModelRun::whole(r, "IS");
            SCOPED_TRACE(is);
            const double sohle = 93.0 - 0.1 * (is - 2);
            const double h = ModelRun::number(run.cell(l[0], is, 2, 1), "H");
            const double stage = ModelRun::number(r, "HR");
            const double Cb = 1e-4 * overbank, Ca = Am * 1e-4 * reduction(sohle - h) / sohle;
            const double C = Cb * Ca / (Cb + Ca);
            const double expected = C * (stage - h) * kDay;
            EXPECT_NEAR(ModelRun::number(r, "QR"), expected, 0.005 * std::fabs(expected) + 0.01) << run.report();
            EXPECT_GT(std::fabs(expected), 1.0);
            deepest = std::max(deepest, sohle - h);
        }
        if (std::string(held) == "95.0") {
            EXPECT_LT(deepest, 0.0);
        } else {
            EXPECT_GT(deepest, 0.5);
        }
    }
}

// Record 1 of a river element's hydrographs (save/gangline.hra, .qra) holds
// its stage and exchange after the first accepted sub-step, which the
// river's routing gives, not its bed and no flow. The river above over cells
// whose storage (S0 1 1/m over 100 m) keeps them at 95 m for two days in
// steps of a day: each element's stage s above its bed, its exchange C (s -
// 95 m) by the formula above (the aquifer above the bed: r = 1), and
// within 0.5 % of record 2's, the end of the first day.
TEST(WatersWholeRun, ARiverElementsFirstHydrographRecordIsItsFirstSubStep) {
    wholerun::Model m = riverModel(2, 5, "5000.000");
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0);
        r["S0EXP"] = "0";
        return r;
    };
    m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#schlue"}) m.control.push_back({keyword, "r"});
    const ModelRun run = wholerun::runModel(m, "waters_river_first_record");
    ASSERT_EQ(run.status, 0) << run.report();
    auto bytes = [&](const std::string& file) {
        std::ifstream in(run.folder / "save" / file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<char> inf = bytes("gangline.inf"), nam = bytes("gangline.nam");
    const std::vector<char> hra = bytes("gangline.hra"), qra = bytes("gangline.qra");
    ASSERT_GE(inf.size(), 18u * 4u) << run.report();
    int32_t N = 0;
    std::memcpy(&N, inf.data(), 4);
    ASSERT_GE(nam.size(), 12u * static_cast<size_t>(N));
    ASSERT_GE(hra.size(), 2u * 4u * static_cast<size_t>(N));
    ASSERT_GE(qra.size(), 2u * 4u * static_cast<size_t>(N));
    auto value = [&](const std::vector<char>& b, int record, int series) {
        float v = 0.0f;
        std::memcpy(&v, b.data() + 4 * (static_cast<size_t>(record - 1) * static_cast<size_t>(N) + series), 4);
        return static_cast<double>(v);
    };
    const double Am = (10000.0 - 10.0) / std::log(1000.0);
    int elements = 0;
    for (int i = 0; i < N; ++i) {
        // The names, 12 characters each, every word of four reversed.
        std::string name;
        for (size_t k = 12 * static_cast<size_t>(i); k < 12 * static_cast<size_t>(i) + 12; k += 4)
            for (size_t c = 4; c-- > 0;) name += nam[k + c];
        int is = 0, jz = 0, mg = 0;
        if (name.substr(0, 3) != "fl1" || !(std::istringstream(name.substr(4)) >> is >> jz >> mg) || mg < 1) continue;
        SCOPED_TRACE(name);
        ++elements;
        const double sohle = 93.0 - 0.1 * (is - 2), stage = value(hra, 1, i);
        EXPECT_GT(stage, sohle + 0.05) << "a stage above the bed";
        EXPECT_NEAR(stage, value(hra, 2, i), 1e-3);
        const double Ca = Am * 1e-4 / sohle, C = 1e-4 * Ca / (1e-4 + Ca);
        EXPECT_NEAR(value(qra, 1, i) * kDay, C * (stage - 95.0) * kDay, 0.01 * std::fabs(C * (stage - 95.0) * kDay));
        EXPECT_NEAR(value(qra, 1, i), value(qra, 2, i), 5e-3 * std::fabs(value(qra, 2, i)));
    }
    EXPECT_EQ(elements, 4) << run.report();
}

// The flows of groups: two wells of the strip held at 95 m, "br1" pumping
// 200 m3/d in cell 2 and "br2" 500 m3/d in cell 4; group G1 holds both, G2
// br2 alone. At every output time the hydrograph file of the groups
// (save/gangline.qgr, little-endian reals, one record per output time of as
// many values as gangline.inf's word 13 counts groups, m3/s) holds each
// group's summed flow, -700 and -500 m3/d, in the order of the groups'
// names at the end of gangline.nam's record (8 characters each, each four
// reversed); record 1, the run's start, the sums of its members' flows in
// record 1 of gangline.qra, which holds the wells' rates of the first step
// (a well's start no step computes): -700 and -500 m3/d as well.
TEST(WatersWholeRun, AGroupsFlowIsTheSumOfItsMembersInItsHydrographFile) {
    wholerun::Model m = lakeModel("0.00", "0.000", "95.000");
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
    std::erase_if(rast, [](NamedRow& r) { return r["NAME"] == "see"; });
    std::erase_if(rabe, [](NamedRow& r) { return r["NAME"] == "see"; });
    for (auto [name, is, rate] : {std::tuple{"br1", "2", "-200.000"}, std::tuple{"br2", "4", "-500.000"}}) {
        rast.push_back({{"NAME", name}, {"IS", is}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"}, {"STEU", "q"},
                        {"ZEIT", "k"}, {"D_R", "0.15"}, {"FL", "50.00"}});
        rabe.push_back({{"NAME", name}, {"IS", is}, {"JZ", "1"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", rate}});
    }
    m.tables.erase("rest");
    m.tables["grup"] = {{{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                         {"GRUPPE1", 'C', 8}, {"GRUPPE2", 'C', 8}, {"GRUPPE3", 'C', 8}, {"COM", 'C', 20}},
                        {{{"NAME", "br1"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "0"}, {"GRUPPE1", "G1"}},
                         {{"NAME", "br2"}, {"IS", "4"}, {"JZ", "1"}, {"MG", "0"}, {"GRUPPE1", "G1"},
                          {"GRUPPE2", "G2"}}}};
    m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#gruppe", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (const char* day : {"1", "2"}) m.tables["rmas"].rows.push_back({{"ZEIT", day}, {"RESULT", "0"}, {"RAND", "1"}});
    const ModelRun run = wholerun::runModel(m, "waters_groups");
    ASSERT_EQ(run.status, 0) << run.report();
    auto bytes = [&](const std::string& file) {
        std::ifstream in(run.folder / "save" / file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto word = [](const std::vector<char>& b, size_t k) {
        int32_t v = 0;
        std::memcpy(&v, b.data() + 4 * k, 4);
        return v;
    };
    const std::vector<char> inf = bytes("gangline.inf"), nam = bytes("gangline.nam"), qgr = bytes("gangline.qgr");
    ASSERT_GE(inf.size(), 18u * 4u) << run.report();
    ASSERT_EQ(word(inf, 12), 2) << "groups";
    const int32_t times = word(inf, 3);
    EXPECT_EQ(times, 3);
    ASSERT_EQ(qgr.size(), static_cast<size_t>(times) * 2u * 4u);
    // The names: the last 16 bytes of the record, each word reversed.
    ASSERT_GE(nam.size(), 16u);
    std::string names;
    for (size_t k = nam.size() - 16; k < nam.size(); k += 4)
        for (size_t c = 4; c-- > 0;) names += nam[k + c];
    EXPECT_EQ(names, "G1      G2      ");
    for (int32_t t = 0; t < times; ++t) {
        SCOPED_TRACE(t + 1);
        float g1 = 0.0f, g2 = 0.0f;
        std::memcpy(&g1, qgr.data() + 8 * t, 4);
        std::memcpy(&g2, qgr.data() + 8 * t + 4, 4);
        EXPECT_NEAR(g1 * kDay, -700.0, 0.01);
        EXPECT_NEAR(g2 * kDay, -500.0, 0.01);
    }
}

// The river model with a well of 500 m3/d in column 3, the one member of
// the group G1 (by its stem alone, is 0, or by its head row's key), linked
// to the river's element in column 4 (#gruflu) from zeita to zeite, in a
// run of three days with the river table of each day.
wholerun::Model groupLinkModel(const char* is, const char* zeita, const char* zeite) {
    wholerun::Model m = riverModel(2, 5, "5000.000");
    m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"},
                                     {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}, {"FL", "50.00"}});
    m.tables["rabe"].rows.push_back(
        {{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", "-500.000"}});
    m.tables["grup"] = {{{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                         {"GRUPPE1", 'C', 8}, {"GRUPPE2", 'C', 8}, {"GRUPPE3", 'C', 8}, {"COM", 'C', 20}},
                        {{{"NAME", "brn"}, {"IS", is}, {"JZ", std::string(is) == "0" ? "0" : "1"}, {"MG", "0"},
                          {"GRUPPE1", "G1"}}}};
    m.tables["gruf"] = {{{"GRUPPE", 'C', 8}, {"FLNAME", 'C', 3}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4},
                         {"MG", 'N', 3}, {"ZEITA", 'N', 12, 2}, {"ZEITE", 'N', 12, 2}, {"COM", 'C', 20}},
                        {{{"GRUPPE", "G1"}, {"FLNAME", "fl1"}, {"IS", "4"}, {"JZ", "2"}, {"MG", "1"}, {"ZEITA", zeita},
                          {"ZEITE", zeite}}}};
    m.control = wholerun::unitRun("day", 0.0, 3.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#schlue", "#gruppe", "#gruflu", "#rmaske"})
        m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (const char* day : {"1", "2", "3"})
        m.tables["rmas"].rows.push_back({{"ZEIT", day}, {"RESULT", "0"}, {"RAND", "1"}});
    return m;
}

// A group of one well (500 m3/d pumped) linked to the river's element in
// column 4 (#gruflu) for the whole run: the element takes the group's flow
// (what its members pumped goes into the river), as the members' summed
// flow of the output time before. Before the first one none is known: the
// run says so, and the element takes none in the first day; from the
// second day on it takes 500 m3/d, named after the group, and the river
// carries it on. The group's member is given by the well's stem alone or by
// the key of its head row (its stem and cell); the latter also with a
// comment that a reader could take for data in every row of every table.
TEST(WatersWholeRun, AGroupsFlowReachesTheRiverElementItIsLinkedTo) {
    const std::string commented = wholerun::mistakableComment();
    for (const auto& [is, comment] :
         {std::pair<const char*, std::string>{"0", ""}, {"3", ""}, {"3", commented}}) {
        SCOPED_TRACE(std::string("the member's is ") + is +
                     (comment.empty() ? "" : ", every table commented"));
        wholerun::Model m = groupLinkModel(is, "0", "10");
        m.comment = comment;
        const ModelRun run = wholerun::runModel(m, "waters_group");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message  672 in INPUT"), std::string::npos) << run.report();
        EXPECT_NE(run.console.find("Message  346 in SOVIER"), std::string::npos) << run.report();
        EXPECT_NE(run.console.find("The group G1       gives its flow to the river element"), std::string::npos)
            << run.report();
        for (const char* day : {"1", "2", "3"}) {
            SCOPED_TRACE(std::string("day ") + day);
            const std::vector<Record> e = riverElements(run, day);
            ASSERT_EQ(e.size(), 4u) << run.report();
            expectRiverBalance(e);
            const Record& linked = e[2];
            if (std::string(day) == "1") {
                EXPECT_TRUE(linked.count("Q1") == 0 || linked.at("Q1").empty()) << linked.at("Q1");
            } else {
                EXPECT_NEAR(ModelRun::number(linked, "Q1"), 500.0, 0.01);
                EXPECT_EQ(linked.at("Q1_NAME"), "G1");
            }
        }
    }
}

// The group flow table's zeita and zeite: the link in force from day 0 to
// day 2 gives the element the group's 500 m3/d on the second day (the
// first knows no flow yet) and nothing on the third; from day 2 to day 10,
// nothing on the second day and 500 m3/d on the third.
TEST(WatersWholeRun, AGroupsLinkGivesItsFlowFromItsStartToItsEnd) {
    for (auto [zeita, zeite, second, third] :
         {std::tuple{"0", "2", 500.0, 0.0}, std::tuple{"2", "10", 0.0, 500.0}}) {
        SCOPED_TRACE(std::string("from ") + zeita + " to " + zeite);
        const ModelRun run = wholerun::runModel(groupLinkModel("3", zeita, zeite), "waters_group_span");
        ASSERT_EQ(run.status, 0) << run.report();
        for (auto [day, q] : {std::pair{"2", second}, std::pair{"3", third}}) {
            SCOPED_TRACE(std::string("day ") + day);
            const std::vector<Record> e = riverElements(run, day);
            ASSERT_EQ(e.size(), 4u) << run.report();
            expectRiverBalance(e);
            const Record& linked = e[2];
            if (q == 0.0) {
                EXPECT_TRUE(linked.count("Q1") == 0 || linked.at("Q1").empty() ||
                            std::fabs(ModelRun::number(linked, "Q1")) < 1e-3)
                    << linked.at("Q1");
            } else {
                EXPECT_NEAR(ModelRun::number(linked, "Q1"), q, 0.01);
                EXPECT_EQ(linked.at("Q1_NAME"), "G1");
            }
        }
    }
}

// A well coupled to a river element by the waters table (von the well's
// stem, name the river, the element's cell in lupe, is, jz and mg): what
// the well pumps, 500 m3/d, goes into the element of that cell from the
// first day on, named after the well, and the river carries it on; the
// other elements take none (the first its head's 5000 m3/d alone). The row naming column 4 feeds the element
// there, the one naming column 5 that one.
TEST(WatersWholeRun, AWellCoupledToARiverElementFeedsTheElementOfItsCell) {
    for (const int column : {4, 5}) {
        SCOPED_TRACE(column);
        wholerun::Model m = groupLinkModel("3", "0", "10");
        m.tables.erase("grup");
        m.tables.erase("gruf");
        std::erase_if(m.control, [](const projecttest::ControlRow& r) {
            return r.keyword == "#gruppe" || r.keyword == "#gruflu";
        });
        m.control.push_back({"#gewaes", "r"});
        m.tables["gewa"] = {{{"VON", 'C', 12}, {"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4},
                             {"MG", 'N', 3}, {"HUEBER", 'N', 8, 2}, {"ZEITA", 'N', 12, 2}, {"ZEITE", 'N', 12, 2},
                             {"COM", 'C', 20}},
                            {{{"VON", "brn"}, {"NAME", "fl1"}, {"IS", std::to_string(column)}, {"JZ", "2"},
                              {"MG", "1"}, {"ZEITA", "0"}, {"ZEITE", "10"}}}};
        const ModelRun run = wholerun::runModel(m, "waters_well_coupling");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const char* day : {"1", "2", "3"}) {
            SCOPED_TRACE(std::string("day ") + day);
            const std::vector<Record> e = riverElements(run, day);
            ASSERT_EQ(e.size(), 4u) << run.report();
            expectRiverBalance(e);
            for (const Record& r : e) {
                const bool fed = ModelRun::whole(r, "IS") == column;
                const double q = r.count("Q1") != 0 && !r.at("Q1").empty() ? ModelRun::number(r, "Q1") : 0.0;
                const double head = ModelRun::whole(r, "IS") == 2 ? 5000.0 : 0.0;  // the river's inflow
                EXPECT_NEAR(q, head + (fed ? 500.0 : 0.0), 0.01) << ModelRun::whole(r, "IS");
                if (fed) {
                    EXPECT_EQ(r.at("Q1_NAME").rfind("brn", 0), 0u) << r.at("Q1_NAME");
                }
            }
        }
    }
}

// A lake fed by a river (#gewaes): the river's water reaches the lake, and
// the lakes table carries it as the lake's surface inflow (OBZUFLUSS) and
// as its exchange with the river (QUE1, named fl1), so that its volume
// changes by its net inflow between two tables: its flow, its surface
// inflow and rain, less what it gives the aquifer. So in steps of a day
// and of 0.05 d, the table's flows being the means of the day, and in steps
// of a day with a comment in every row of every table.
TEST(WatersWholeRun, ALakeFedByARiverCarriesItsInflow) {
    const std::string commented = wholerun::mistakableComment();
    for (const auto& [step, comment] :
         {std::pair<double, std::string>{1.0, ""}, {0.05, ""}, {1.0, commented}}) {
        SCOPED_TRACE("steps of " + wholerun::fixed(step, 2) + " d" + (comment.empty() ? "" : ", commented"));
        wholerun::Model m = riverModel(2, 3, "8000.000");
        m.comment = comment;
        std::vector<NamedRow>& rast = m.tables["rast"].rows;
        rast.push_back({{"NAME", "see"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "s"}, {"STEU", "q"},
                        {"ZEIT", "k"}});
        for (const char* is : {"4", "5"})
            rast.push_back({{"NAME", "see"}, {"IS", is}, {"JZ", "2"}, {"MG", "1"}, {"ART", "s"}, {"LA", "0.00"},
                            {"KFK", "1.00"}, {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "1000.00"}, {"SOHLE", "90.00"}});
        m.tables["rabe"].rows.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", "a"}, {"RANDWERT", "95.000"}});
        m.tables["rabe"].rows.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", "q"}, {"RANDWERT", "0.000"}});
        m.tables["gewa"] = {{{"VON", 'C', 12}, {"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4},
                             {"MG", 'N', 3}, {"HUEBER", 'N', 8, 2}, {"QMAX", 'N', 10, 3}, {"QMAXE", 'N', 3},
                             {"FAKTDRV", 'N', 8, 3}, {"FAKTDRVE", 'N', 3}, {"HEINLAUF", 'N', 8, 2},
                             {"HAUSLAUF", 'N', 8, 2}, {"ZEITA", 'N', 12, 2}, {"ZEITE", 'N', 12, 2}, {"COM", 'C', 20}},
                            {{{"VON", "fl1"}, {"NAME", "see"}}}};
        m.tables["rest"] = lakeModel("0.00", "0.000", "95.000").tables["rest"];
        m.control = wholerun::unitRun("day", 0.0, 2.0, step);
        for (const char* keyword : {"#rast-d", "#rabe-d", "#schlue", "#gewaes", "#restlo", "#rmaske"})
            m.control.push_back({keyword, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                            {{{"ZEIT", "1"}, {"RESULT", "0"}, {"RAND", "1"}}, {{"ZEIT", "2"}, {"RESULT", "0"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "waters_fed_lake");
        ASSERT_EQ(run.status, 0) << run.report();
        const Record first = lake(run, "1"), second = lake(run, "2");
        const double inflow = ModelRun::number(second, "OBZUFLUSS");
        EXPECT_GT(inflow, 7900.0);
        EXPECT_EQ(second.at("QUE1_NAME"), "fl1");
        EXPECT_NEAR(ModelRun::number(second, "QUE1"), inflow, 1e-3);
        // What the river carried at its last element.
        const std::vector<Record> river = riverElements(run, "2");
        ASSERT_EQ(river.size(), 2u) << run.report();
        EXPECT_NEAR(inflow, ModelRun::number(river.back(), "QF"), 0.005 * inflow);
        const double net = ModelRun::number(second, "Q") + inflow + ModelRun::number(second, "NIEDERSCHL") +
                           ModelRun::number(second, "QZUGWL") - ModelRun::number(second, "QABGWL");
        EXPECT_NEAR(ModelRun::number(second, "VOLUMEN") - ModelRun::number(first, "VOLUMEN"), net, 0.001 * net);
    }
}

// A strip without a held head from which a cell draws 100 m3/d has no
// steady state: each flow step takes the water from the aquifer's storage
// and the time-independent balance does not close (the model's inflow is
// nothing, an error of 200 %). With #epsst the repetitions end above it
// (the error does not fall below its accuracy), and the run ends with
// VELDRA 75 naming the error, the tolerance and that the error no longer
// fell, a status other than 0 and no heads written as a steady solution
// (the result mask asks for the cells' table).
// Without it the one flow step is the run's result: its heads are written
// with VELDRA 78's warning that they are not steady, and the run succeeds.
// Those heads hold the step's water: the well's 100 m3/d over the span of
// 1e7 s came from the pores of the strip's five cells of 100 m x 100 m
// (ne 0.2, the water table inside the layer), so that the heads fell from
// 95 m by 100 / 86400 x 1e7 / (0.2 x 1e4) = 5.787 m summed over the cells.
// (The lake's steady runs above, beside it, end within their accuracy.)
TEST(WatersWholeRun, ASteadyRunAboveItsToleranceDoesNotSucceed) {
    for (const bool epsst : {true, false}) {
        SCOPED_TRACE(epsst ? "#epsst 1e-3 %: the repetitions end above it" : "without #epsst: the one flow step");
        wholerun::Model m;
        m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(),
                            {{{"NAME", "ent"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}, {"STEU", "q"},
                              {"ZEIT", "k"}}}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false),
                            {{{"NAME", "ent"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ZEIT", "0"},
                              {"RANDWERT", "-100.000"}}}};
        steadyRun(m, "-3", "50");
        m.tables["rmas"].rows.front()["RESULT"] = "1";
        m.control.erase(std::remove_if(m.control.begin(), m.control.end(),
                                       [&](const projecttest::ControlRow& r) {
                                           return r.keyword == "#restlo" || (!epsst && r.keyword == "#epsst");
                                       }),
                        m.control.end());
        const ModelRun run = wholerun::runModel(m, "waters_unsteady");
        if (epsst) {
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_NE(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
            EXPECT_NE(run.console.find("The steady run ends with a time-independent balance error of"),
                      std::string::npos)
                << run.report();
            EXPECT_NE(run.console.find("its tolerance of    0.010 % (#epsst"), std::string::npos) << run.report();
            EXPECT_NE(run.console.find("the error no longer fell"), std::string::npos) << run.report();
            EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
            // No heads were written as a steady solution.
            EXPECT_FALSE(fs::exists(run.resultFile("10000000", "res0"))) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        const size_t warning = run.console.find("Message   78 in VELDRA");
        ASSERT_NE(warning, std::string::npos) << run.report();
        const size_t at = run.console.find("balance error of", warning);
        ASSERT_NE(at, std::string::npos) << run.report();
        EXPECT_NEAR(std::stod(run.console.substr(at + 16, 12)), 200.0, 0.01) << run.report();
        EXPECT_NE(run.console.find("#epsst repeats the step"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        double fell = 0.0;
        for (int is = 1; is <= 5; ++is) fell += 95.0 - ModelRun::number(run.cell("10000000", is, 1, 1), "H");
        EXPECT_NEAR(fell, 100.0 / kDay * 1e7 / (0.2 * 1e4), 0.01) << run.report();
    }
}

// A horizontal well along the middle row of a strip of 8 x 3 cells of 100 m,
// 0 m to 100 m, 1e-4 m/s, held at 95 m in its first column: a head row (the
// roughness of the pipe kfk 1 mm, its radius d_r 0.15 m, its elevation
// sohle 50 m) and an element row in each of the columns 2 to 7 (a screen of
// fl 100 m of 1e-5 m/s), held at the given rate (m3/d); elementFields the
// fields the element rows give beyond their cell and kind.
wholerun::Model horizontalWellModel(const std::string& rate, const NamedRow& elementFields) {
    wholerun::Model m;
    m.columns = 8;
    m.rows = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    for (const char* jz : {"1", "2", "3"}) {
        rast.push_back({{"NAME", "rnd"}, {"IS", "1"}, {"JZ", jz}, {"MG", "1"}, {"ART", "1"}, {"STEU", "h"}, {"ZEIT", "k"}});
        m.tables["rabe"].rows.push_back(
            {{"NAME", "rnd"}, {"IS", "1"}, {"JZ", jz}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", "95.0"}});
    }
    rast.push_back({{"NAME", "hbr"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "h"}, {"STEU", "q"},
                    {"ZEIT", "k"}, {"KFK", "1.00"}, {"KEK", "-3"}, {"D_R", "0.15"}, {"SOHLE", "50.00"}});
    for (int is = 2; is <= 7; ++is) {
        NamedRow row = {{"NAME", "hbr"}, {"IS", std::to_string(is)}, {"JZ", "2"}, {"MG", "1"}, {"ART", "h"}};
        row.insert(elementFields.begin(), elementFields.end());
        rast.push_back(row);
    }
    m.tables["rabe"].rows.push_back({{"NAME", "hbr"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", rate}});
    return m;
}

// A horizontal well held at its rate takes that rate from its cells, in a
// steady run and in each day of a transient one, whatever the rate: the
// well's record of the wells table shows it (Q) beside the given rate
// (Q_RABE), its elements carry it between them, and each element takes
// what its conductance gives for the pipe's level less its cell's head.
// The conductance of an element by hand: 2 pi k L / ln(dz / r), with k the
// harmonic mean of the screen's 1e-5 and the aquifer's 1e-4 m/s (1.8182e-5),
// L its screen of 100 m, dz the cell's 100 m and r the radius of 0.15 m:
// 1.7569e-3 m2/s. The steady run's balance closes (VELDRA 70 below its
// 1 %, the run successful).
TEST(WatersWholeRun, AHorizontalWellHeldAtItsRateTakesItFromItsCells) {
    constexpr double kConductance = 6.283185 * 1.8181818e-5 * 100.0 / 6.5022895 * kDay;  // m2/d
    struct Case {
        const char* what;
        bool steady;
        double rate;
    };
    for (const Case& c : {Case{"steady, 500 m3/d", true, -500.0}, Case{"two days, 500 m3/d", false, -500.0},
                          Case{"two days, 5 m3/d", false, -5.0}, Case{"two days, 2000 m3/d", false, -2000.0}}) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = horizontalWellModel(
            wholerun::fixed(c.rate, 3), {{"KFK", "1.00"}, {"KEK", "-5"}, {"FL", "100.00"}});
        if (c.steady) {
            steadyRun(m, "-3", "1000");
        } else {
            daysRun(m, 2.0, 1.0, {"1", "2"});
        }
        m.control.erase(std::remove_if(m.control.begin(), m.control.end(),
                                       [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; }),
                        m.control.end());
        for (NamedRow& r : m.tables["rmas"].rows) r["RESULT"] = "1";
        const ModelRun run = wholerun::runModel(m, "waters_hdd_rate");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), c.steady ? 1u : 2u) << run.report();
        for (const std::string& label : l) {
            SCOPED_TRACE("output " + label);
            const std::vector<Record> rows = run.where(label, "rbru", "NAME", "hbr");
            ASSERT_EQ(rows.size(), 7u) << run.report();
            // The well's record, after its elements.
            const Record& well = rows.back();
            EXPECT_NEAR(ModelRun::number(well, "Q"), c.rate, 0.1) << run.report();
            EXPECT_NEAR(ModelRun::number(well, "Q_RABE"), c.rate, 1e-3);
            // The well's own record has no cell and no screen of an
            // element; each element its cell's centre, its length and the
            // bottom of the pipe.
            for (const char* field : {"IS", "JZ", "FL", "SOHLE"}) EXPECT_EQ(well.at(field), "") << field;
            double sum = 0.0;
            for (size_t e = 0; e + 1 < rows.size(); ++e) {
                const Record& r = rows[e];
                const double q = ModelRun::number(r, "Q");
                sum += q;
                const int is = ModelRun::whole(r, "IS");
                EXPECT_EQ(is, static_cast<int>(e) + 2);
                EXPECT_NEAR(ModelRun::number(r, "XM"), m.centreX(is), 0.01) << is;
                EXPECT_NEAR(ModelRun::number(r, "YM"), m.centreY(2), 0.01) << is;
                EXPECT_NEAR(ModelRun::number(r, "FL"), 100.0, 0.01) << is;
                EXPECT_NEAR(ModelRun::number(r, "SOHLE"), 50.0, 0.01) << is;
                const double head = ModelRun::number(r, "H");
                EXPECT_NEAR(head, ModelRun::number(run.cell(label, is, 2, 1), "H"), 5.5e-4) << is;
                const double level = ModelRun::number(r, "HB");
                EXPECT_LT(q, 0.0) << is;
                // The table gives the pipe's level and the cell's head with
                // the four decimals their field holds.
                EXPECT_NEAR(q, kConductance * (level - head), kConductance * 1.1e-4 + 1e-5 * std::fabs(q)) << is;
            }
            EXPECT_NEAR(sum, ModelRun::number(well, "Q"), 1e-3);
        }
        if (c.steady) {
            const size_t at = run.console.rfind("Time-independent balance:  error");
            ASSERT_NE(at, std::string::npos) << run.report();
            EXPECT_LT(std::stod(run.console.substr(at + 32, 8)), 1.0) << run.report();
        }
    }
}

// The wells table of the pipe well at an output: the well at its rate
// (within the given m3/d), its elements' flows adding up to it, each
// element's C (HB - H) by hand (C = 2 pi k L / ln(dz / r), k the harmonic
// mean of the screen's and the aquifer's conductivity), and where faces is
// set each face's rise the friction loss by hand of the flow through it.
void pipeWellOutput(const ModelRun& run, const std::string& label, const std::vector<PipeElement>& elements,
                    double rate, double roughness, bool faces, double within) {
    const double k = 2.0 / (1.0 / kPipeScreen + 1.0 / kPipeAquifer);
    const std::vector<Record> rows = run.where(label, "rbru", "NAME", "hbr");
    ASSERT_EQ(rows.size(), elements.size() + 1) << run.report();
    const Record& well = rows.back();
    const double total = ModelRun::number(well, "Q");
    EXPECT_NEAR(total, rate, within) << run.report();
    std::vector<double> q, level, own;
    double sum = 0.0;
    for (size_t e = 0; e < elements.size(); ++e) {
        const Record& r = rows[e];
        const PipeElement& el = elements[e];
        EXPECT_EQ(ModelRun::whole(r, "IS"), el.is);
        EXPECT_EQ(ModelRun::whole(r, "JZ"), el.jz);
        q.push_back(ModelRun::number(r, "Q"));
        level.push_back(ModelRun::number(r, "HB"));
        sum += q.back();
        // The wells table gives its levels with the decimals their field
        // holds (four of a level below 100 m; two would leave the
        // conductance below 1 % off), the cells' table its heads to
        // 0.001 m.
        const double head = ModelRun::number(r, "H");
        EXPECT_NEAR(head, ModelRun::number(run.cell(label, el.is, el.jz, 1), "H"), 5.5e-4) << e;
        const double C = 2.0 * std::numbers::pi * k * el.fl / std::log(kPipeThickness / kPipeRadius) * kDay;
        EXPECT_LT(q.back(), 0.0) << e;
        // The element's conductance by hand through the table's own
        // level, head and flow, each to its last digit.
        EXPECT_NEAR(q.back(), C * (level.back() - head), C * 1.1e-4 + 1e-5 * std::fabs(q.back())) << e;
        own.push_back(head + q.back() / C);
    }
    // The flows close: the table gives each to ten digits, and each
    // interval's mean adds the single precision flows of its sub-steps.
    EXPECT_NEAR(sum, total, 1e-3 + 1e-6 * std::fabs(total)) << run.report();
    // The pipe's level rises away from the pump: no element stands
    // below the well's level.
    for (size_t e = 0; e < elements.size(); ++e)
        EXPECT_GE(level[e], ModelRun::number(well, "HB") - 0.011) << e;
    // Each face's rise: the friction loss of the flow through it, at
    // the last output (the table's flows are the means of their
    // interval, its levels those of its end: in the first interval
    // the flows still change along it).
    for (size_t e = 0; faces && e < elements.size(); ++e) {
        double beyond = 0.0;
        for (size_t m = e; m < elements.size(); ++m) beyond += q[m];
        const double span = e == 0 ? elements[0].fl / 2.0 : (elements[e - 1].fl + elements[e].fl) / 2.0;
        const double loss =
            span * pipetest::frictionSlope(std::fabs(beyond) / kDay, 2.0 * kPipeRadius, roughness);
        const double rise = e == 0 ? own[0] - ModelRun::number(well, "HB") : own[e] - own[e - 1];
        EXPECT_NEAR(rise, loss, 0.1 * loss + 2e-4) << "face " << e;
    }
}

// A horizontal well of two or three elements pumping 600 m3/d from a
// confined strip of 10 x 3 cells (0 m to 20 m, 1e-4 m/s, heads of 100 m
// held in the first and last columns): its head row gives the pipe's
// roughness (kfk x 10^kek) and radius 0.1 m; each element row its cell,
// its length of the pipe (fl), the pipe's bottom (sohle) and a screen of
// 1e-3 m/s. Whatever the order of its cells (along a row either way, along
// a column), the roughness, the cells' shape (100 m x 50 m) or the time
// unit (hours), the run converges and, in every output:
// - the well takes its rate (within 0.3 %, the accuracy of the heads'
//   iteration times the elements' conductances), its elements' flows add
//   up to the well's;
// - each element takes C (HB - H) with its own pipe level HB and its
//   cell's head H, C = 2 pi k L / ln(dz / r) by hand (k the harmonic mean
//   of the screen's and the aquifer's conductivity, L its fl, dz the 20 m
//   of the cell, r the radius), every element drawing water;
// - no element's level lies below the well's, and each face of the pipe
//   raises the level by its friction loss by hand within 10 %: from the
//   pump to the first element the loss of the well's rate over half its fl,
//   from each element to the next the loss of the flow of the elements
//   beyond over half of both fl, the slope J of a full pipe of 0.2 m from
//   Prandtl-Colebrook (pipetest::frictionSlope), each level H + Q / C (the
//   well's HB to 0.01 m), at the last output; at 1,500 and 3,000 m3/d
//   and roughnesses of 3 mm and 3 cm the loss of the first face is 0.17 m
//   to 2.0 m (a pipe whose levels once swung between passes without end).
TEST(WatersWholeRun, AHorizontalWellOfSeveralElementsTakesItsRateThroughItsPipe) {
    using Element = PipeElement;
    struct Case {
        const char* what;
        std::vector<Element> elements;
        const char* kfk;  // the roughness kfk x 10^kek m
        const char* kek;
        double rowHeight;
        const char* unit;
        double rate = -600.0;  // m3/d
        double days = 2.0;     // the run's length, its outputs at half and all of it
    };
    const std::vector<Element> rising = {{4, 2, 100.0, 10.0}, {5, 2, 80.0, 11.0}, {6, 2, 60.0, 12.0}};
    const std::vector<Element> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const Case cases[] = {
        {"two along a row", two, "1.00", "-2", 100.0, "day"},
        {"two along a row, towards the first column",
         {{4, 2, 100.0, 10.0}, {3, 2, 100.0, 10.0}},
         "1.00",
         "-2",
         100.0,
         "day"},
        {"three rising, roughness 1 cm", rising, "1.00", "-2", 100.0, "day"},
        {"three rising, roughness 3 cm", rising, "3.00", "-2", 100.0, "day"},
        {"three along a column",
         {{5, 1, 100.0, 10.0}, {5, 2, 100.0, 10.0}, {5, 3, 100.0, 10.0}},
         "1.00",
         "-2",
         100.0,
         "day"},
        {"three rising, cells of 100 m x 50 m", rising, "1.00", "-2", 50.0, "day"},
        {"three rising, in hours", rising, "1.00", "-2", 100.0, "hour"},
        {"two along a row, 1500 m3/d, roughness 3 mm", two, "3.00", "-3", 100.0, "day", -1500.0, 20.0},
        {"two along a row, 1500 m3/d, roughness 3 cm", two, "3.00", "-2", 100.0, "day", -1500.0, 20.0},
        {"two along a row, 3000 m3/d, roughness 3 mm", two, "3.00", "-3", 100.0, "day", -3000.0, 20.0},
        {"two along a row, 3000 m3/d, roughness 3 cm", two, "3.00", "-2", 100.0, "day", -3000.0, 20.0},
        {"three rising, 3000 m3/d, roughness 3 mm", rising, "3.00", "-3", 100.0, "day", -3000.0, 20.0},
        {"three rising, 1500 m3/d, roughness 3 cm", rising, "3.00", "-2", 100.0, "day", -1500.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = pipeWellModel(c.elements, c.kfk, c.kek, c.rowHeight, c.rate);
        const double roughness = std::stod(c.kfk) * std::pow(10.0, std::stoi(c.kek));
        const bool hours = std::string(c.unit) == "hour";
        m.control = wholerun::unitRun(c.unit, 0.0, hours ? 48.0 : c.days, hours ? 24.0 : 1.0);
        for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
        for (const std::string& t :
             hours ? std::vector<std::string>{"24", "48"}
                   : std::vector<std::string>{wholerun::fixed(c.days / 2, 0), wholerun::fixed(c.days, 0)})
            m.tables["rmas"].rows.push_back({{"ZEIT", t}, {"RESULT", "1"}, {"RAND", "1"}});
        const ModelRun run = wholerun::runModel(m, "waters_hdd_pipe");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("No convergence"), std::string::npos) << run.report();
        const std::vector<std::string> l = labels(run);
        ASSERT_EQ(l.size(), 2u) << run.report();
        for (const std::string& label : l) {
            SCOPED_TRACE("output " + label);
            pipeWellOutput(run, label, c.elements, c.rate, roughness, label == l.back(), 0.003 * std::fabs(c.rate));
        }
    }
}

// A horizontal well by its rows: a head row and six element rows along
// the middle row of a strip of 8 x 3 cells, none with a screen length (fl)
// in its row or its head row. Such an element would take water without
// bound: the input refuses it, naming the table, the record and the field,
// and the run ends before it computes.
TEST(WatersWholeRun, AHorizontalWellsElementWithoutScreenLengthIsRefused) {
    wholerun::Model m = horizontalWellModel("-500.000", {{"LA", "100.00"}, {"KFK", "1.00"}, {"KEK", "-5"}});
    m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
    const ModelRun run = wholerun::runModel(m, "waters_hdd_rows");
    EXPECT_NE(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("Message 3480 in INPUT"), std::string::npos) << run.report();
    EXPECT_NE(run.console.find("Table wrunrast.dbf, record 5, field FL:"), std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("Geofiltration:"), std::string::npos) << run.report();
}

// An element row of a horizontal well gives its screen's conductivity
// itself: the head row's kfk is the roughness of the pipe (here 1 mm), no
// conductivity of a screen to take in its place, and the element's
// conductance 2 pi k fl / ln(dz / r) needs k of its screen. An element row
// without kfk is refused on that field, naming the record, whether it is
// every element row of the well (the first is record 5) or the one in
// column 4 (record 7) while the others give 1e-5 m/s; the run ends after
// the input, before it computes. A table whose writer marks an empty
// numeric field with "*" (as dBase writers mark a field without value) is
// read as blank there, and the record the warning shows holds blanks
// where the table holds no value.
TEST(WatersWholeRun, AHorizontalWellsElementWithoutScreenConductivityIsRefused) {
    struct Case {
        const char* what;
        int without;  // the column of the element row without kfk, 0: every one
        const char* place;
        bool stars;  // the empty fields filled with "*"
    };
    const Case cases[] = {
        {"no element row gives kfk", 0, "Table wrunrast.dbf, record 5, field KFK:", false},
        {"the element row of column 4 gives none", 4, "Table wrunrast.dbf, record 7, field KFK:", false},
        {"the element row of column 4 marks it with *", 4, "Table wrunrast.dbf, record 7, field KFK:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = horizontalWellModel("-500.000", {{"KFK", "1.00"}, {"KEK", "-5"}, {"FL", "100.00"}});
        for (NamedRow& r : m.tables["rast"].rows)
            if (r["NAME"] == "hbr" && r["MG"] == "1" && (c.without == 0 || r["IS"] == std::to_string(c.without))) {
                r.erase("KFK");
                r.erase("KEK");
                if (c.stars) {
                    r["KFK"] = "******";
                    r["KEK"] = "***";
                    r["QMIN"] = "**********";
                }
            }
        m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
        for (const char* keyword : {"#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
        const ModelRun run = wholerun::runModel(m, "waters_hdd_screen");
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Message 2320 in INPUT"), std::string::npos) << run.report();
        const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
        EXPECT_NE(text.find("KFK/KEK of an element row of a horizontal well not found: each element row gives the "
                            "conductivity of its screen"),
                  std::string::npos)
            << run.report();
        EXPECT_EQ(run.console.find("HDD"), std::string::npos) << run.report();
        const size_t place = run.console.find(c.place);
        EXPECT_NE(place, std::string::npos) << run.report();
        // The record shown: the element row of the well, blank where it
        // gives nothing.
        const size_t record = run.console.find("Record: ", place);
        ASSERT_NE(record, std::string::npos) << run.report();
        const std::string line = run.console.substr(record, run.console.find('\n', record) - record);
        EXPECT_EQ(line.rfind("Record: hbr", 0), 0u) << line;
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
        EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Geofiltration:"), std::string::npos) << run.report();
    }
}

// A horizontal well takes its cells from its element rows alone: given by
// its head row and its path in the wells table only, it has no cell to
// pump from, and one whose head row names a cell says where a cell belongs
// nowhere. The input refuses both, naming the head row's record and field.
TEST(WatersWholeRun, AHorizontalWellWithoutItsElementRowsIsRefused) {
    struct Case {
        const char* what;
        bool elements;      // its element rows
        const char* is;     // its head row's column (and row)
        const char* message;
        const char* place;
    };
    const Case cases[] = {
        {"by its path alone", false, "0", "Message 3483 in INPUT", "Table wrunrast.dbf, record 4"},
        {"with a cell on its head row", true, "2", "Message 3484 in INPUT", "Table wrunrast.dbf, record 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = horizontalWellModel("-500.000", {{"KFK", "1.00"}, {"KEK", "-5"}, {"FL", "100.00"}});
        std::vector<NamedRow>& rast = m.tables["rast"].rows;
        for (NamedRow& r : rast)
            if (r["NAME"] == "hbr" && r["MG"] == "0") {
                r["IS"] = c.is;
                r["JZ"] = c.is;
            }
        if (!c.elements)
            rast.erase(std::remove_if(rast.begin(), rast.end(),
                                      [](NamedRow& r) { return r["NAME"] == "hbr" && r["MG"] != "0"; }),
                       rast.end());
        // The wells table: the well's head and its path along the middle
        // row through the centres of the columns 2 to 7.
        WHOLERUNFIELDS::Fields fields = WHOLERUNFIELDS::wells();
        NamedRow well = {{"NAME", "hbr"}, {"IS", "0"}, {"JZ", "0"}, {"X", wholerun::fixed(m.centreX(2), 2)},
                         {"Y", wholerun::fixed(m.centreY(2), 2)}, {"NAME_EXT", "HDD1"}};
        for (int k = 1; k <= 6; ++k) {
            fields.insert(fields.end() - 1, {{"X" + std::to_string(k), 'N', 12, 2}, {"Y" + std::to_string(k), 'N', 12, 2}});
            well["X" + std::to_string(k)] = wholerun::fixed(m.centreX(k + 1), 2);
            well["Y" + std::to_string(k)] = wholerun::fixed(m.centreY(2), 2);
        }
        m.tables["brun"] = {fields, {well}};
        m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
        for (const char* keyword : {"#rast-d", "#rabe-d", "#brunne"}) m.control.push_back({keyword, "r"});
        const ModelRun run = wholerun::runModel(m, "waters_hdd_path");
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find(c.message), std::string::npos) << run.report();
        EXPECT_NE(run.console.find(c.place), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("REFOPN"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Geofiltration:"), std::string::npos) << run.report();
    }
}

// The well "brn" (B1) in cell 3 of a strip of five cells, held at 500
// m3/d pumped by the values table (at the time in its field) over its
// screen of fl from a radius of 0.15 m, and optimised (#optimi) between
// qbrun and qbrumin; its protection target P1 (#pest-d) at the centre of
// cell 4.
void optimisedWell(wholerun::Model& m, const std::string& fl, const NamedRow& time, const char* qbrun,
                   const char* qbrumin) {
    m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"},
                                     {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}, {"FL", fl}});
    NamedRow value = {{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"NB", "1"}, {"RANDWERT", "-500.000"}};
    value.insert(time.begin(), time.end());
    m.tables["rabe"].rows.push_back(value);
    m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                        {{{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"X", wholerun::fixed(m.centreX(3), 2)},
                          {"Y", wholerun::fixed(m.centreY(1), 2)}, {"NAME_EXT", "B1"}}}};
    m.tables["pest"] = {{{"NAME_EXT", 'C', 16}, {"NAME_INT", 'C', 13}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                         {"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GWLUK", 'C', 6},
                         {"GWLOK", 'C', 6}, {"FIUK", 'C', 6}, {"FIOK", 'C', 6}, {"GWSTOCK", 'C', 16},
                         {"COM", 'C', 20}},
                        {{{"NAME_EXT", "P1"}, {"NAME_INT", "schutzziel"}, {"X", wholerun::fixed(m.centreX(4), 2)},
                          {"Y", wholerun::fixed(m.centreY(1), 2)}, {"IS", "4"}, {"JZ", "1"}, {"MG", "1"},
                          {"GWLUK", "0.0"}, {"GWLOK", "100.0"}, {"FIUK", "80.0"}, {"FIOK", "90.0"}}}};
    m.tables["opti"] = {{{"NAME_EXT", 'C', 16}, {"QBRUN", 'N', 10, 3}, {"QBRUMIN", 'N', 10, 3}, {"COM", 'C', 20}},
                        {{{"NAME_EXT", "B1"}, {"QBRUN", qbrun}, {"QBRUMIN", qbrumin}}}};
    for (const char* keyword : {"#brunne", "#pest-d", "#optimi"}) m.control.push_back({keyword, "r"});
}

// The well optimisation holds a well at its rate qbrun (in place of the rate
// of the values table) and may lower it to qbrumin: rates signed as the
// well's own. A pumping well (500 m3/d) given rates above 0 would inject
// them: the input refuses the row, naming the well and the field; the same
// well with rates below 0 runs at its qbrun of 400 m3/d pumped. A lowest
// rate above the start (qbrumin -100 above qbrun -800) is refused too, with
// both rates (3488).
TEST(WatersWholeRun, AnOptimisedWellKeepsTheSignOfItsRate) {
    struct Case {
        const char* what;
        const char* qbrun;
        const char* qbrumin;
        const char* field;  // the field refused, none when it runs
        const char* message = "Message 3485 in INPUT";
        const char* text = "The well B1              pumps (its rate lies below 0)";
        const char* rates = nullptr;  // the line of the rates, where the message gives them
    };
    const Case cases[] = {
        {"rates of injection", "400.000", "100.000", "field QBRUN"},
        {"a lowest rate of injection", "-400.000", "100.000", "field QBRUMIN"},
        {"crossed rates", "-800.000", "-100.000", "field QBRUMIN", "Message 3488 in INPUT",
         "The well B1              of #optimi starts at qbrun",
         "-8.00000E+02 and would be lowered to qbrumin -1.00000E+02,"},
        {"rates of pumping", "-400.000", "-800.000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m;
        m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 95.0); };
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        for (const char* is : {"1", "5"}) {
            m.tables["rast"].rows.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"},
                                             {"STEU", "h"}, {"ZEIT", "k"}});
            m.tables["rabe"].rows.push_back(
                {{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", "95.0"}});
        }
        daysRun(m, 2.0, 1.0, {"1", "2"});
        m.control.erase(std::remove_if(m.control.begin(), m.control.end(),
                                       [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; }),
                        m.control.end());
        optimisedWell(m, "50.00", {{"ZEIT", "0"}}, c.qbrun, c.qbrumin);
        const ModelRun run = wholerun::runModel(m, "waters_optimi");
        if (c.field != nullptr) {
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_NE(run.console.find(c.message), std::string::npos) << run.report();
            EXPECT_NE(run.console.find(c.text), std::string::npos) << run.report();
            if (c.rates != nullptr) {
                EXPECT_NE(run.console.find(c.rates), std::string::npos) << run.report();
            }
            EXPECT_NE(run.console.find(std::string("Table wrunopti.dbf, record 1, ") + c.field), std::string::npos)
                << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        for (const std::string& label : labels(run)) {
            const std::vector<Record> rows = run.where(label, "rbru", "NAME", "brn");
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(ModelRun::number(rows.back(), "Q"), -400.0, 0.1) << label;
        }
    }
}

// #dhopt sizes a step of the well optimisation: the well B1 of the strip
// (wholerun::steadyStrip: 20 m, confined, kf 1e-4 m/s, storage 1e-9 1/m,
// heads of 95 m given on the outer faces of the end cells), held at 400
// m3/d pumped, over days of January 2020. Its target P1 in cell 4 reads
// 92 m, below the head there (about 93.3 m): after each day the
// optimisation lowers the well's rate by the rate that draws its own level
// down by #dhopt, dhopt / s, the new rate from the next day on. By hand, s
// (m per m3/s) is the drop of the well's level per rate: that of its cell,
// the resistances to the two faces in parallel, (250 + 500 + 500) / 2 =
// 625 s/m2, and that over its screen (fl 20 m, the whole cell), F / (2 pi
// K fl) with F = ln(0.1404 sqrt(2) 100 / 0.15): 1013.8 s/m2 in all. The
// drawdown 0.5 m takes 4.932e-4 m3/s (42.61 m3/d) more each day; 0.1 m
// (the default) would take 9.86e-5 m3/s, and an increment below 1.667e-4
// m3/s, short of qbrumin, is taken in full. A qbrumin of -430 m3/d stops
// the second step there (-400 - 42.61 lies below it), and the well stays
// at -430; a qbrumin of 0 gives no lowest rate: the steps go on as with
// -800, which they do not reach.
// The third case again with a comment in every row of every table.
TEST(WatersWholeRun, TheOptimisationLowersAWellsRateByWhatDrawsItsLevelDownByDhopt) {
    const double F = std::log(0.1404 * std::sqrt(2.0) * 100.0 / 0.15);
    const double s = (250.0 + 500.0 + 500.0) / 2.0 + F / (2.0 * std::numbers::pi * 1e-4 * 20.0);
    ASSERT_NEAR(s, 1013.8, 0.1);
    struct Case {
        double dhopt;
        const char* qbrumin;
        double lowest;           // m3/d
        bool commented = false;  // every row of every table with a comment
    };
    for (const Case& c :
         {Case{0.5, "-800.000", -800.0}, Case{0.1, "-800.000", -800.0}, Case{0.5, "-430.000", -430.0},
          Case{0.5, "0.000", -1e30}, Case{0.5, "-430.000", -430.0, true}}) {
        const double dhopt = c.dhopt;
        SCOPED_TRACE("#dhopt " + wholerun::fixed(dhopt, 1) + ", qbrumin " + c.qbrumin +
                     (c.commented ? ", commented" : ""));
        wholerun::Model m = wholerun::steadyStrip();
        if (c.commented) m.comment = wholerun::mistakableComment();
        std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#statio"; });
        for (projecttest::ControlRow& r : m.control)
            if (r.keyword == "#end") r.datum = "20200104";
        for (projecttest::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::stripCell();
            c["HAN"] = "95.00";
            return c;
        };
        wholerun::faceHeads(m, 95.0, 95.0);
        if (dhopt != 0.1) m.control.push_back({"#dhopt", "", "", "", "", wholerun::fixed(dhopt, 2)});
        m.control.push_back({"#pebe-d", "r"});
        m.tables["rmas"].rows.clear();
        m.tables["pebe"] = {WHOLERUNFIELDS::readings(), {}};
        for (const char* day : {"20200102", "20200103", "20200104"}) {
            m.tables["rmas"].rows.push_back({{"DATUM", day}, {"RESULT", "1"}, {"RAND", "1"}});
            m.tables["pebe"].rows.push_back({{"NAME_EXT", "P1"}, {"DATUM", day}, {"H", "92.00"}});
        }
        optimisedWell(m, "20.00", {{"DATUM", "20200101"}}, "-400.000", c.qbrumin);
        const ModelRun run = wholerun::runModel(m, "waters_dhopt");
        ASSERT_EQ(run.status, 0) << run.report();
        const double step = dhopt / s * kDay;
        double expected = -400.0, previous = -400.0, before = 0.0;
        for (const char* label : {"202001.02", "202001.03", "202001.04"}) {
            SCOPED_TRACE(label);
            const std::vector<Record> rows = run.where(label, "rbru", "NAME", "brn");
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(ModelRun::number(rows.back(), "Q"), expected, 0.01) << run.report();
            // The target falls by its share of the cell's drop, 750 / 1250
            // of 625 s/m2, times the increment.
            const double target = ModelRun::number(run.cell(label, 4, 1, 1), "H");
            EXPECT_GT(target, 92.05);
            if (expected != -400.0) {
                EXPECT_NEAR(before - target, 375.0 * (previous - expected) / kDay, 2e-3);
            }
            before = target;
            previous = expected;
            expected = std::max(expected - step, c.lowest);
        }
        EXPECT_NE(run.console.find("Optimierungs-Step   1:"), std::string::npos) << run.report();
    }
}

// An empty key curve table gives no curve: the river runs as one without
// the keyword (the stage of each element at its bed, BGVIER 90 said), and
// the input says so instead of refusing the table.
TEST(WatersWholeRun, AnEmptyKeyCurveTableGivesNoCurve) {
    wholerun::Model m = riverModel(2, 5, "5000.000");
    m.tables["schl"].rows.clear();
    m.control = wholerun::unitRun("day", 0.0, 1.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#schlue", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "1"}, {"RESULT", "0"}, {"RAND", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "waters_empty_curves");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("Message 3487 in INPUT"), std::string::npos) << run.report();
    EXPECT_NE(run.console.find("The key curve table wrunschl.dbf has no rows"), std::string::npos) << run.report();
    EXPECT_NE(run.console.find("Message   90 in BGVIER"), std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("Message   40 in DBOPEN"), std::string::npos) << run.report();
    const std::vector<Record> e = riverElements(run, "1");
    ASSERT_EQ(e.size(), 4u) << run.report();
    for (size_t k = 0; k < e.size(); ++k)
        EXPECT_NEAR(ModelRun::number(e[k], "HR"), 93.0 - 0.1 * static_cast<double>(k), 0.005) << k;
    expectRiverBalance(e);
}

// Recharge on a lake's cells. A strip of five cells in three layers (layer 1
// from 80 m to its top, layer 2 from 60 m to 80 m, layer 3 from 0 m to 60 m,
// 1e-4 m/s), held at 90 m in the first and the last cell of layer 1, takes
// 1e-8 m/s of #gwn in every cell of every layer: 8.64 m3/d on a cell of
// 100 m x 100 m. A water held at 96 m joins the middle cell of layer 1
// through its bed (1000 m2 of 1 m of 1e-5 m/s). The lake covers the cells
// of its elements and those right above and below them (layers 1 and 2 of
// column 3) where its level reaches their ground level, the top of the
// column: those cells then take none of their recharge from the run's first
// step on (the rain on a lake is the lake's, from its climate), every other
// cell the whole of it; a lake below the ground covers none. The balance of
// each day's step lists the recharge the cells take, and so does the run's.
TEST(WatersWholeRun, ALakesCellsTakeTheirRechargeUnlessTheLakeCoversThem) {
    struct Case {
        const char* what;
        double top;      // the top of layer 1, the ground
        double dy;       // the rows' width
        bool covered;    // the lake covers layers 1 and 2 of column 3
    };
    const Case cases[] = {
        {"a lake below the ground", 100.0, 100.0, false},
        {"a lake above the ground", 95.0, 100.0, true},
        {"a lake above the ground, cells of 100 m x 50 m", 95.0, 50.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double cellRecharge = 1e-8 * 100.0 * c.dy * kDay;
        wholerun::Model m;
        m.layers = 3;
        m.dy = {c.dy};
        const double top = c.top;
        m.cell = [top](int, int, int mg) {
            if (mg == 1) return wholerun::aquifer(80.0, top - 80.0, "1.00", -4, 95.0);
            if (mg == 2) return wholerun::aquifer(60.0, 20.0, "1.00", -4, 95.0);
            return wholerun::aquifer(0.0, 60.0, "1.00", -4, 95.0);
        };
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        std::vector<NamedRow>& rast = m.tables["rast"].rows;
        std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
        for (const char* is : {"1", "5"}) {
            rast.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}, {"STEU", "h"},
                            {"ZEIT", "k"}});
            rabe.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", "90.0"}});
        }
        rast.push_back({{"NAME", "see"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "s"}, {"STEU", "h"}, {"ZEIT", "k"}});
        rast.push_back({{"NAME", "see"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "s"}, {"LA", "0.00"},
                        {"KFK", "1.00"}, {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "1000.00"}, {"SOHLE", "90.00"}});
        rabe.push_back({{"NAME", "see"}, {"ZEIT", "0"}, {"HZ", "h"}, {"RANDWERT", "96.000"}});
        m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
        m.control.push_back({"#gwn", "", "", "", "", "1", "-8"});
        for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "2"}, {"RESULT", "1"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "waters_lake_recharge");
        ASSERT_EQ(run.status, 0) << run.report();
        double sum = 0.0;
        for (int mg = 1; mg <= 3; ++mg)
            for (int is = 1; is <= 5; ++is) {
                SCOPED_TRACE("cell " + std::to_string(is) + " layer " + std::to_string(mg));
                const Record r = run.cell("2", is, 1, mg);
                const bool none = c.covered && is == 3 && mg <= 2;
                const double q = r.at("QGN").empty() ? 0.0 : ModelRun::number(r, "QGN");
                const double gwn = r.at("GWN").empty() ? 0.0 : ModelRun::number(r, "GWN");
                EXPECT_NEAR(q, none ? 0.0 : cellRecharge, 1e-3);
                EXPECT_NEAR(gwn, none ? 0.0 : 10.0, 1e-3);
                sum += q;
            }
        const double expected = (c.covered ? 13.0 : 15.0) * cellRecharge;
        EXPECT_NEAR(sum, expected, 1e-2);
        // The recharge lines of the two steps' balances and of the run's.
        std::vector<double> listed;
        for (size_t at = run.console.find("Groundwater recharge"); at != std::string::npos;
             at = run.console.find("Groundwater recharge", at + 1)) {
            const size_t colon = run.console.find(':', at);
            listed.push_back(std::stod(run.console.substr(colon + 1, 14)));
        }
        ASSERT_EQ(listed.size(), 3u) << run.report();
        for (double value : listed) EXPECT_NEAR(value, expected, 1e-4 * expected);
    }
}

}  // namespace

// The pipe well of the strip in a steady run (#epsst 1e-5 %, the flow step
// over 1e7 s repeated, in one sub-step or in the sub-steps of the
// default): two elements along a row and three rising, 600 to
// 3,000 m3/d, roughnesses of 1 mm to 3 cm. The run succeeds at a balance
// error below 0.01 %; the well takes its rate within 2e-3 m3/d (the rate is
// kept in single precision), its elements' flows add up to it, each element
// takes C (HB - H) by hand and each face raises the pipe's level by its
// friction loss by hand (Prandtl-Colebrook); by the steady balance the
// given heads of both ends bring the well's rate between them.
TEST(WatersWholeRun, ASteadyHorizontalWellTakesItsRateThroughItsPipe) {
    struct Case {
        const char* what;
        std::vector<PipeElement> elements;
        const char* kfk;
        const char* kek;
        double rate;
        bool subSteps = false;  // the flow step's sub-steps of the default
    };
    const std::vector<PipeElement> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const std::vector<PipeElement> rising = {{4, 2, 100.0, 10.0}, {5, 2, 80.0, 11.0}, {6, 2, 60.0, 12.0}};
    const Case cases[] = {
        {"two, 600 m3/d, roughness 1 mm", two, "1.00", "-3", -600.0},
        {"two, 3000 m3/d, roughness 3 cm", two, "3.00", "-2", -3000.0},
        {"two, 3000 m3/d, roughness 3 cm, sub-steps", two, "3.00", "-2", -3000.0, true},
        {"three rising, 1500 m3/d, roughness 3 cm", rising, "3.00", "-2", -1500.0},
        {"three rising, 1500 m3/d, roughness 3 cm, sub-steps", rising, "3.00", "-2", -1500.0, true},
        {"three rising, 3000 m3/d, roughness 3 mm", rising, "3.00", "-3", -3000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = pipeWellModel(c.elements, c.kfk, c.kek, 100.0, c.rate);
        steadyRun(m, "-5", "1000");
        std::erase_if(m.control, [&](const projecttest::ControlRow& r) {
            return r.keyword == "#restlo" || (c.subSteps && r.keyword == "#dtimax");
        });
        for (NamedRow& r : m.tables["rmas"].rows) r["RESULT"] = "1";
        const ModelRun run = wholerun::runModel(m, "waters_hdd_steady");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        const size_t at = run.console.rfind("Time-independent balance:  error");
        ASSERT_NE(at, std::string::npos) << run.report();
        EXPECT_LT(std::stod(run.console.substr(at + 32, 8)), 0.01) << run.report();
        const double roughness = std::stod(c.kfk) * std::pow(10.0, std::stoi(c.kek));
        pipeWellOutput(run, "10000000", c.elements, c.rate, roughness, true, 2e-3);
        double given = 0.0;
        for (const Record& r : run.where("10000000", "rand", "NAME", "rnd"))
            given += ModelRun::number(r, "QR");
        EXPECT_NEAR(given, -c.rate, 0.01) << run.report();
    }
}
