// Every boundary kind of the boundary nodes table (docs/input/boundaries.md)
// in a whole run of a small model, checked against a closed form or the
// promise of the page; with them the keywords of the boundary tables
// (#rast-d, #rabe-d, #brunne, #infilt) and #alt_tb of the open-cut mines.
// The kinds of surface waters (f, s, q) and the horizontal well (h) have
// their cases with the waters; kind t's series in the rows of its activity
// table has its own whole run
// (tests/regression/timelimited_conditions_test.cpp).
//
// The strip: five cells of 100 m in one row and one layer, 20 m thick (top
// at 20 m, confined below heads near 100 m), kf 1e-4 m/s, so T = 2e-3 m2/s
// and the conductance between two cells T W / dx = 2e-3 m2/s; a steady run
// to 1 February 2020. A head given in an end cell of the row acts on the
// cell's open outer face, half a cell beyond its centre: conductance 4e-3
// m2/s. Heads to 2 mm (the steady iteration stops at 5e-5 m; the tables
// hold 3 decimals), flows to 0.1 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/cell_place.h"
#include "tests/support/file_bytes.h"
#include "tests/support/store_fixture.h"
#include "tests/support/text_count.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kT = 2e-3, kWidth = 100.0, kDay = 86400.0;
const std::string kEnd = "202002.01";

double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

// The steady strip (wholerun::steadyStrip) without its face heads.
Model strip() {
    return wholerun::steadyStrip();
}

// A boundary of the kind in cell (is, jz, mg) with the further fields of
// its node row, and its value from the start when value is not empty.
void boundary(Model& m, const std::string& name, int is, const std::string& art, const std::string& value,
              NamedRow more = {}, int jz = 1, int mg = 1) {
    NamedRow n = {{"NAME", name},
                  {"IS", std::to_string(is)},
                  {"JZ", std::to_string(jz)},
                  {"MG", std::to_string(mg)},
                  {"ART", art}};
    n.insert(more.begin(), more.end());
    wholerun::addBoundary(m, n, value, "20200101");
}

// The strip with 100 m on the western face of cell 1.
Model westHead() {
    Model m = strip();
    boundary(m, "spl", 1, "1", "100.0");
    return m;
}

// The heads of the strip's cells at the end.
std::vector<double> heads(const ModelRun& run) {
    std::vector<double> h;
    for (int is = 1; is <= 5; ++is) h.push_back(number(run.cell(kEnd, is, 1, 1), "H"));
    return h;
}

// The boundary result of the named boundary (its first record).
Record result(const ModelRun& run, const std::string& name) {
    const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", name);
    if (rows.empty()) {
        ADD_FAILURE() << "no boundary result of " << name;
        return {};
    }
    return rows.front();
}

class BoundaryKinds : public StoreFixture {};

// Head kinds whose heads and flows follow from the strip's conductances: the
// case's model and its expected heads of the five cells and flow (m3/d,
// into the aquifer) of the boundary "b".
struct HeadCase {
    const char* name;
    Model model;
    std::vector<double> heads;
    double flow;
};

std::vector<HeadCase> headCases() {
    std::vector<HeadCase> cases;
    // Kind 1 on both outer faces: the line from 100 m at x = 0 to 96 m at
    // x = 500 m; 4 m over 500 m carry T W 4 / 500 out through the east.
    {
        Model m = westHead();
        boundary(m, "b", 5, "1", "96.0");
        std::vector<double> h;
        for (int is = 1; is <= 5; ++is) h.push_back(100.0 - 4.0 * (is - 0.5) / 5.0);
        cases.push_back({"kind_1", m, h, -kT * kWidth * 4.0 / 500.0 * kDay});
    }
    // Kind t, constant: a given head that holds its cell (not the face): the
    // line to 96 m at the centre of cell 5, x = 450 m.
    {
        Model m = westHead();
        boundary(m, "b", 5, "t", "96.0");
        std::vector<double> h;
        for (int is = 1; is <= 5; ++is) h.push_back(100.0 - 4.0 * (is - 0.5) / 4.5);
        cases.push_back({"kind_t", m, h, -kT * kWidth * 4.0 / 450.0 * kDay});
    }
    // Kind o below the aquifer's heads: the cell is held at its level, 97 m,
    // and the water leaves through it.
    {
        Model m = westHead();
        boundary(m, "b", 5, "o", "97.0");
        std::vector<double> h;
        for (int is = 1; is <= 5; ++is) h.push_back(100.0 - 3.0 * (is - 0.5) / 4.5);
        cases.push_back({"kind_o_outflow", m, h, -kT * kWidth * 3.0 / 450.0 * kDay});
    }
    // Kind o above the heads lets no water in: the strip stays at 100 m.
    {
        Model m = westHead();
        boundary(m, "b", 5, "o", "101.0");
        cases.push_back({"kind_o_closed", m, std::vector<double>(5, 100.0), 0.0});
    }
    // Kind 2, an injection of 86.4 m3/d (1e-3 m3/s) into cell 5: it flows
    // out through the western face, h(x) = 100 + Q x / (T W).
    {
        Model m = westHead();
        boundary(m, "b", 5, "2", "86.4");
        std::vector<double> h;
        for (int is = 1; is <= 5; ++is) h.push_back(100.0 + 1e-3 * 100.0 * (is - 0.5) / (kT * kWidth));
        cases.push_back({"kind_2", m, h, 86.4});
    }
    // Kind 2 with an upper head limit of 101 m: the injection is cut to
    // what the limit gives, which in an end cell stands on its open outer
    // face as a given head does: the line from 100 m at x = 0 to 101 m at
    // x = 500 m.
    {
        Model m = westHead();
        boundary(m, "b", 5, "2", "86.4", {{"HMIN", "90.00"}, {"HMAX", "101.00"}});
        std::vector<double> h;
        for (int is = 1; is <= 5; ++is) h.push_back(100.0 + (is - 0.5) / 5.0);
        cases.push_back({"kind_2_limited", m, h, kT * kWidth / 500.0 * kDay});
    }
    // Kind 3, leakage to an outer head of 94 m through a bed of kf 1e-5,
    // thickness 1 m and area 100 m2 (C = 1e-3 m2/s) in cell 3. The western
    // face reaches cell 3 through 250 + 500 + 500 s/m2 (conductance 8e-4);
    // cells 4 and 5 lie beyond and stand at cell 3's head.
    {
        Model m = westHead();
        boundary(m, "b", 3, "3", "94.0", {{"KFK", "1.00"}, {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "100.00"}});
        const double h3 = (8e-4 * 100.0 + 1e-3 * 94.0) / 1.8e-3;
        cases.push_back(
            {"kind_3",
             m,
             {100.0 - (100.0 - h3) * 250.0 / 1250.0, 100.0 - (100.0 - h3) * 750.0 / 1250.0, h3, h3, h3},
             1e-3 * (94.0 - h3) * kDay});
    }
    // Kind 3 infiltrating from 104 m, held at its upper flow limit of 5e-4
    // m3 per time unit (a second in a run of calendar times; 43.2 m3/d):
    // cell 3 stands 5e-4 / 8e-4 m above the face.
    {
        Model m = westHead();
        boundary(m, "b", 3, "3", "104.0",
                 {{"KFK", "1.00"},
                  {"KEK", "-5"},
                  {"D_R", "1.00"},
                  {"FL", "100.00"},
                  {"QMAX", "5.000"},
                  {"QMAXE", "-4"}});
        const double h3 = 100.0 + 5e-4 / 8e-4;
        cases.push_back({"kind_3_limited",
                         m,
                         {100.0 + (h3 - 100.0) * 0.2, 100.0 + (h3 - 100.0) * 0.6, h3, h3, h3},
                         43.2});
    }
    // Kind g in cell 3 with the factor 0.25 of its kf (once, at the start):
    // between the faces at 100 and 96 m the resistances 250, 500, 1250,
    // 1250, 500, 250 s/m2 (the contacts of cell 3 through the harmonic mean
    // of the transmissivities) carry 4 / 4000 m3/s.
    {
        Model m = strip();
        boundary(m, "spl", 1, "1", "100.0");
        boundary(m, "spr", 5, "1", "96.0");
        boundary(m, "b", 3, "g", "1.0", {{"KFK", "0.25"}});
        cases.push_back({"kind_g", m, {99.75, 99.25, 98.0, 96.75, 96.25}, 0.0});
    }
    // Kinds m and p carry no flow and hold no head: the heads are those of
    // the strip between the two faces.
    for (const char* art : {"m", "p"}) {
        Model m = strip();
        boundary(m, "spl", 1, "1", "100.0");
        boundary(m, "spr", 5, "1", "96.0");
        boundary(m, "b", 3, art, std::string(art) == "m" ? "1.0" : "");
        std::vector<double> h;
        for (int is = 1; is <= 5; ++is) h.push_back(100.0 - 4.0 * (is - 0.5) / 5.0);
        cases.push_back({std::string(art) == "m" ? "kind_m" : "kind_p", m, h, 0.0});
    }
    return cases;
}

TEST_F(BoundaryKinds, HeadsAndFlowsOfTheHeadFlowAndLeakageKindsFollowTheStrip) {
    for (HeadCase& c : headCases()) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(c.model, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> h = heads(run);
        for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], c.heads[k], 2e-3) << "cell " << k + 1;
        const double flow = number(result(run, "b"), "QR");
        EXPECT_NEAR(flow, c.flow, 1e-3 * std::fabs(c.flow) + 1e-3);
    }
}

// A rate limit is in m3 per time unit of the model, not in the flow unit of
// the values: the infiltrating bed of the calendar run above, held at 5e-4
// m3/s, holds the same heads and 43.2 m3/d in a run in hours with its qmax
// of 1.8 (m3/h, 5e-4 x 3,600) where the values are in m3/d; read as m3/d it
// would let in 1.8 m3/d and hold cell 3 at 100.03 m.
TEST_F(BoundaryKinds, ARateLimitIsPerTimeUnitOfTheModel) {
    Model m = strip();
    const double hours = 31.0 * 24.0;
    m.control = wholerun::unitRun("hour", 0.0, hours, hours);
    m.control.push_back({"#statio"});
    for (const char* keyword : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
    const std::string end = wholerun::fixed(hours, 0);
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    wholerun::addBoundary(m, {{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "100.0", "0");
    wholerun::addBoundary(m,
                          {{"NAME", "b"},
                           {"IS", "3"},
                           {"JZ", "1"},
                           {"MG", "1"},
                           {"ART", "3"},
                           {"KFK", "1.00"},
                           {"KEK", "-5"},
                           {"D_R", "1.00"},
                           {"FL", "100.00"},
                           {"QMAX", "1.800"},
                           {"QMAXE", "0"}},
                          "104.0", "0");
    const ModelRun run = wholerun::runModel(m, "kind_3_limited_hours");
    ASSERT_EQ(run.status, 0) << run.report();
    const double h3 = 100.0 + 5e-4 / 8e-4;
    const std::vector<double> expected = {100.0 + (h3 - 100.0) * 0.2, 100.0 + (h3 - 100.0) * 0.6, h3, h3, h3};
    for (int is = 1; is <= 5; ++is)
        EXPECT_NEAR(number(run.cell(end, is, 1, 1), "H"), expected[static_cast<size_t>(is - 1)], 2e-3) << is;
    const std::vector<Record> rows = run.where(end, "rand", "NAME", "b");
    ASSERT_FALSE(rows.empty()) << run.report();
    EXPECT_NEAR(number(rows.front(), "QR"), 5e-4 * kDay, 0.05) << run.report();
}

// Open-cut mines: two mines of kind t one above the other in cell 2 of a
// strip of three cells and two layers of 10 m (the upper from 10 m to 20 m,
// kf 1e-4 m/s), steady, 86.4 m3/d given into the upper layer of each end
// cell. The lower mine holds 12 m; the upper one has a series of 12.5 m
// (a mine of constant level is always in force). While the lower mine
// holds its level, the upper one is switched off and the contact between
// their cells opened: all 172.8 m3/d leave through the lower mine, and the
// upper cell stands at its level. The search upwards from the lower mine
// passes its cell only when its kf lies above 1e-6 m/s, or with #alt_tb
// whatever its kf; otherwise each mine holds its own level, the upper one
// takes nearly all, and the lower one what reaches its cell from the sides
// (each neighbour through the harmonic mean of the transmissivities 1e-3
// and 1e-6 m2/s, 1.998e-6 m2/s, times its head above 12 m) and from above
// through the plain contact. The contact, A 2 K1 K2 / (d
// (K1 + K2)) = 2e-4 m2/s below a cell of 1e-7 m/s and 0.1 m2/s below one of
// 1e-4 m/s, is opened 1000-fold (100,000-fold with #alt_tb): the upper cell
// then stands within 2e-3 / 20 m of the lower mine's level, where the
// plain contact below a cell of 1e-7 m/s would leave metres.
TEST_F(BoundaryKinds, AMineAboveAMineWithALevelFollowsIt) {
    struct Case {
        const char* what;
        int ke;  // the lower mine's cell's kf, 10^ke m/s
        bool keyword;
        bool linked;
    };
    const Case cases[] = {
        {"a pervious cell", -4, false, true},
        {"a pervious cell with #alt_tb", -4, true, true},
        {"a cell of low kf", -7, false, false},
        {"a cell of low kf with #alt_tb", -7, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = strip();
        m.columns = 3;
        m.layers = 2;
        m.cell = [&c](int is, int, int mg) {
            NamedRow cell = wholerun::aquifer(mg == 1 ? 10.0 : 0.0, 10.0, "1.00", -4, 15.0);
            cell["S0EXP"] = "-9";
            if (mg == 2 && is == 2) cell["KE1"] = std::to_string(c.ke);
            return cell;
        };
        m.control.push_back({"#epsst", "", "", "", "", "1.0", "-2"});
        if (c.keyword) m.control.push_back({"#alt_tb"});
        boundary(m, "obm", 2, "t", "12.5", {{"ZEIT", "p"}});
        wholerun::addBoundary(m, {{"NAME", "obm"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "1"}}, "12.5", "20200201");
        m.tables["rast"].rows.pop_back();
        boundary(m, "unm", 2, "t", "12.0", {}, 1, 2);
        boundary(m, "qzl", 1, "2", "86.4");
        boundary(m, "qzr", 3, "2", "86.4");
        const ModelRun run = wholerun::runModel(m, "mines");
        ASSERT_EQ(run.status, 0) << run.report();
        const double upper = number(result(run, "obm"), "QR"), lower = number(result(run, "unm"), "QR");
        EXPECT_NEAR(upper + lower, -172.8, 0.2) << run.report();
        EXPECT_NEAR(number(run.cell(kEnd, 2, 1, 2), "H"), 12.0, 2e-3);
        if (c.linked) {
            EXPECT_EQ(upper, 0.0) << run.report();
            EXPECT_NEAR(number(run.cell(kEnd, 2, 1, 1), "H"), 12.0, 2e-3) << run.report();
        } else {
            EXPECT_NEAR(number(run.cell(kEnd, 2, 1, 1), "H"), 12.5, 2e-3) << run.report();
            double sides = 0.0;
            for (int is : {1, 3}) sides += 1.998e-6 * (number(run.cell(kEnd, is, 1, 2), "H") - 12.0) * kDay;
            EXPECT_GT(sides, 0.5);
            // What comes from the sides, and at most what the plain contact
            // carries from the upper mine's cell, 2e-4 m2/s x 0.5 m.
            EXPECT_GT(-lower, 0.99 * sides) << run.report();
            EXPECT_LT(-lower, 1.01 * sides + 2e-4 * 0.5 * kDay) << run.report();
            EXPECT_LT(upper, -150.0) << run.report();
        }
    }
}

// Kind g changes the kf of its cell once: the element table of the end
// holds a quarter of 1e-4 m/s in cell 3.
TEST_F(BoundaryKinds, APermeabilityChangeIsKeptInTheElementTable) {
    Model m = strip();
    boundary(m, "spl", 1, "1", "100.0");
    boundary(m, "b", 3, "g", "1.0", {{"KFK", "0.25"}});
    const ModelRun run = wholerun::runModel(m, "kind_g_table");
    ASSERT_EQ(run.status, 0) << run.report();
    const Record c3 = run.cell(kEnd, 3, 1, 1), c2 = run.cell(kEnd, 2, 1, 1);
    EXPECT_NEAR(number(c3, "KF1") * std::pow(10.0, number(c3, "KE1")), 2.5e-5, 1e-7);
    EXPECT_NEAR(number(c2, "KF1") * std::pow(10.0, number(c2, "KE1")), 1e-4, 1e-7);
}

// The places of the messages' tables of cases: the strip's end cell 5;
// column 1,000 of a strip of 1,000; layer 100 of 101 (the layers above it
// of no thickness, one of 50 m below); cell 2 of the magnifier that divides
// column 3 into three.
struct PlaceCase {
    const char* name;
    int columns, layers;
    bool magnified;
    Place cell;
};
const PlaceCase kPlaceCases[] = {{"end cell", 5, 1, false, {5, 1, 1}},
                                 {"column 1000", 1000, 1, false, {1000, 1, 1}},
                                 {"layer 100 of 101", 5, 101, false, {5, 1, 100}},
                                 {"magnifier", 5, 1, true, {2, 1, 1, 1}}};

// The steady strip of the case with 100 m given in column 1 of its
// lowest layer, and the node row of a boundary of the kind in the case's
// cell (its magnifier's table where it lies in one).
Model placedStrip(const PlaceCase& k, NamedRow& row, const std::string& name, const std::string& art) {
    Model m = wholerun::steadyStrip(k.columns);
    m.layers = k.layers;
    if (k.layers > 1)
        m.cell = [upper = k.layers - 1](int, int, int mg) {
            return mg < upper    ? wholerun::aquifer(110.0, 0.0, "1.00", -4, 98.0)
                   : mg == upper ? wholerun::aquifer(100.0, 10.0, "1.00", -4, 98.0)
                                 : wholerun::aquifer(50.0, 50.0, "1.00", -4, 98.0);
        };
    boundary(m, "spl", 1, "1", "100.0", {}, 1, k.layers);
    row = {{"NAME", name},
           {"IS", std::to_string(k.cell.column)},
           {"JZ", "1"},
           {"MG", std::to_string(k.cell.layer)},
           {"ART", art}};
    if (k.magnified) {
        row["LUPE"] = "1";
        wholerun::magnifier(m, "mid", 3, 1, 1, 3, 3);
    }
    return m;
}

// Checks that text names a well after what (a regular expression) by the
// column, row (1) and magnifier of its head row in the case's cell: a well
// head row gives no layer.
void expectWellHead(const std::string& text, const std::string& what, const PlaceCase& k) {
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        text, found, std::regex(what + R"(\s+column\s+(\d+),\s+row\s+(\d+)\s+of magnifier\s+(\d+))")))
        << what << "\n" << text;
    EXPECT_EQ(std::stoi(found[1]), k.cell.column) << text;
    EXPECT_EQ(std::stoi(found[2]), 1) << text;
    EXPECT_EQ(std::stoi(found[3]), k.cell.magnifier) << text;
}

// Kind o takes its level from its row of the values table, as kind 1 does;
// without one it is refused at the input with the boundary's name and its
// cell in words, as its row gives them.
TEST_F(BoundaryKinds, AnOutflowHeadWithoutItsLevelIsRefusedByName) {
    for (const PlaceCase& k : kPlaceCases) {
        SCOPED_TRACE(k.name);
        NamedRow out;
        Model m = placedStrip(k, out, "out", "o");
        wholerun::addBoundary(m, out, "", "20200101");
        const ModelRun run = wholerun::runModel(m, "kind_o_missing");
        EXPECT_NE(run.status, 0) << run.report();
        expectPlace(run.console, R"(The values of the boundary out\s+in)", k.cell, false);
        EXPECT_NE(run.console.find("are missing."), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
    }
}

// Without #rabe-d a boundary table whose boundaries expect values is
// refused (3103), with their count (the case's given flow and the head in
// column 1) and the first of them by its row's name and cell.
TEST_F(BoundaryKinds, BoundariesWithoutTheirValuesTableAreRefusedNamingTheFirst) {
    for (const PlaceCase& k : kPlaceCases) {
        SCOPED_TRACE(k.name);
        NamedRow row;
        Model m = placedStrip(k, row, "qin", "2");
        m.tables["rast"].rows.insert(m.tables["rast"].rows.begin(), row);
        m.tables.erase("rabe");
        m.control.erase(std::remove_if(m.control.begin(), m.control.end(),
                                       [](const wholerun::ControlRow& r) { return r.keyword == "#rabe-d"; }),
                        m.control.end());
        const ModelRun run = wholerun::runModel(m, "no_rabe");
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Message 3103 in INPUT"), std::string::npos) << run.report();
        EXPECT_TRUE(std::regex_search(run.console, std::regex(R"(#rabe-d:\s+2\s+boundaries of the boundary table)")))
            << run.report();
        expectPlace(run.console, R"(take no values, the first\s+qin\s+in)", k.cell, false);
    }
}

// A row of the wells table that no well head of the boundary table has is
// refused (671) by its name and the cell of its row, column and row in its
// grid (a well's head row gives no layer).
TEST_F(BoundaryKinds, AWellsTableRowOfNoWellIsRefusedNamingItsCell) {
    for (const PlaceCase& k : kPlaceCases) {
        SCOPED_TRACE(k.name);
        NamedRow row;
        Model m = placedStrip(k, row, "xyz", "b");
        m.control.push_back({"#brunne", "r"});
        // A well the boundary table has, pumping 86.4 m3/d in column 2.
        m.tables["rast"].rows.push_back(
            {{"NAME", "brn"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}});
        m.tables["rast"].rows.push_back({{"NAME", "brn"},
                                         {"IS", "2"},
                                         {"JZ", "1"},
                                         {"MG", std::to_string(k.layers)},
                                         {"ART", "b"},
                                         {"STEU", "q"},
                                         {"ZEIT", "k"}});
        m.tables["rabe"].rows.push_back({{"NAME", "brn"},
                                         {"IS", "2"},
                                         {"JZ", "1"},
                                         {m.tables["rabe"].fields.at(5).name, "20200101"},
                                         {"NB", "1"},
                                         {"HZ", "q"},
                                         {"RANDWERT", "-86.4"}});
        NamedRow well = {{"NAME", "xyz"},
                         {"IS", std::to_string(k.cell.column)},
                         {"JZ", "1"},
                         {"X", wholerun::fixed(m.centreX(1), 2)},
                         {"Y", wholerun::fixed(m.centreY(1), 2)},
                         {"NAME_EXT", "well"}};
        if (k.magnified) well["LUPE"] = "1";
        m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                            {{{"NAME", "brn"},
                              {"IS", "2"},
                              {"JZ", "1"},
                              {"X", wholerun::fixed(m.centreX(2), 2)},
                              {"Y", wholerun::fixed(m.centreY(1), 2)},
                              {"NAME_EXT", "well"}},
                             well}};
        const ModelRun run = wholerun::runModel(m, "no_well");
        EXPECT_NE(run.status, 0) << run.report();
        expectWellHead(run.console, R"(The well xyz\s+with its head row in)", k);
    }
}

// A well of operating count 0 in the case's cell (its head row there, its
// screen in the case's layer) does not pump, and the protocol names it
// (BGVIER 45) by its row's name and the column, row and magnifier of its
// head row; its result row shows no flow.
TEST_F(BoundaryKinds, AWellThatDoesNotPumpIsNamedByItsHeadsCell) {
    for (const PlaceCase& k : kPlaceCases) {
        SCOPED_TRACE(k.name);
        NamedRow screen;
        Model m = placedStrip(k, screen, "brn", "b");
        m.control.push_back({"#brunne", "r"});
        screen["STEU"] = "q";
        screen["ZEIT"] = "k";
        NamedRow head = screen;
        head["MG"] = "0";
        head["D_R"] = "0.15";
        m.tables["rast"].rows.push_back(head);
        m.tables["rast"].rows.push_back(screen);
        NamedRow value = {{"NAME", "brn"},
                          {"IS", screen["IS"]},
                          {"JZ", "1"},
                          {m.tables["rabe"].fields.at(5).name, "20200101"},
                          {"NB", "0"},
                          {"HZ", "q"},
                          {"RANDWERT", "-86.4"}};
        NamedRow well = {{"NAME", "brn"},
                         {"IS", screen["IS"]},
                         {"JZ", "1"},
                         {"X", wholerun::fixed(m.centreX(k.magnified ? 3 : k.cell.column), 2)},
                         {"Y", wholerun::fixed(m.centreY(1), 2)},
                         {"NAME_EXT", "well"}};
        if (k.magnified) value["LUPE"] = well["LUPE"] = "1";
        m.tables["rabe"].rows.push_back(value);
        m.tables["brun"] = {WHOLERUNFIELDS::wells(), {well}};
        const ModelRun run = wholerun::runModel(m, "well_idle");
        ASSERT_EQ(run.status, 0) << run.report();
        expectWellHead(run.console, R"(The filter well brn\s+with its head in)", k);
        EXPECT_TRUE(std::regex_search(run.console, std::regex(R"(brn[\s\S]*?operating count nb\s+is 0\.)")))
            << run.report();
        const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", "brn");
        ASSERT_FALSE(rows.empty()) << run.report();
        EXPECT_NEAR(number(rows.front(), "QR"), 0.0, 1e-3);
    }
}

// Two heads of the first kind in one cell at one time (100 and 101 m) are
// refused before the first step, naming the grid volume in words (RAVIER
// 40): its column, row, layer, magnifier and the whole cell (sub-cell 0, 0).
TEST_F(BoundaryKinds, TwoHeadsInOneCellAreRefusedNamingTheCell) {
    for (const PlaceCase& k : kPlaceCases) {
        SCOPED_TRACE(k.name);
        NamedRow first, second;
        Model m = placedStrip(k, first, "hda", "1");
        placedStrip(k, second, "hdb", "1");
        wholerun::addBoundary(m, first, "100.0", "20200101");
        wholerun::addBoundary(m, second, "101.0", "20200101");
        const ModelRun run = wholerun::runModel(m, "two_heads");
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Message   40 in RAVIER"), std::string::npos) << run.report();
        expectPlace(run.console, R"(first\s+kind at the cell of)", k.cell);
        EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
    }
}

// Every pair of conditions that gives one cell a head at one time is
// refused so, not two given heads alone: a given head of 99 m in cell 3
// beside an outflow head (o), a given flow held at its head limits (2 with
// hmin and hmax) and a head that fills the pores (v, which holds hmax). A
// given flow without head limits beside it gives the cell no head of its
// own and runs: cell 3 held at 99 m takes out the injection of 86.4 m3/d
// and what the west face brings through half a cell and two cells, 2e-3
// m2/s x (100 - 99) m / 2.5 x 86,400 s = 69.12 m3/d: 155.52 m3/d.
TEST_F(BoundaryKinds, EveryConditionThatGivesACellAHeadBesideAnotherIsRefusedNamingTheCell) {
    struct Case {
        const char* name;
        const char* art;
        const char* value;
        NamedRow more;
        bool refused;
    };
    const Case cases[] = {
        {"outflow head", "o", "97.0", {}, true},
        {"given flow held at its limits", "2", "86.4", {{"HMIN", "90.00"}, {"HMAX", "101.00"}}, true},
        {"filling head", "v", "0.5", {{"HMIN", "80.00"}, {"HMAX", "95.00"}}, true},
        {"given flow without limits", "2", "86.4", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = westHead();
        boundary(m, "hd", 3, "1", "99.0");
        boundary(m, "b", 3, c.art, c.value, c.more);
        const ModelRun run = wholerun::runModel(m, "head_pair");
        if (c.refused) {
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_NE(run.console.find("Message   40 in RAVIER"), std::string::npos) << run.report();
            expectPlace(run.console, R"(first\s+kind at the cell of)", {3, 1, 1});
            EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   40 in RAVIER"), std::string::npos) << run.report();
        EXPECT_NEAR(number(run.cell(kEnd, 3, 1, 1), "H"), 99.0, 2e-3);
        const std::vector<Record> held = run.where(kEnd, "rand", "NAME", "hd");
        ASSERT_EQ(held.size(), 1u) << run.report();
        EXPECT_NEAR(number(held.front(), "QR"), -155.52, 0.16);
    }
}

// Kind u: leakage with the outer head at least the cell's top, through the
// model of the unsaturated zone, which takes the soil class of the cell.
// Connected (the aquifer stands above the top) it is a leakage of C = kfk
// fl / d_r to its head, as kind 3 above: cell 3 at (8e-4 100 + 1e-3 94) /
// 1.8e-3 m. Its bed (sohle) is the cell's top.
TEST_F(BoundaryKinds, ALeakageAboveTheTopRunsOnItsCellsSoilClass) {
    Model m = westHead();
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"BODEN", 'C', 4}});
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0);
        c["BODEN"] = "Sl2";
        return c;
    };
    const NamedRow bed = {
        {"KFK", "1.00"}, {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "100.00"}, {"SOHLE", "20.00"}};
    boundary(m, "see", 3, "u", "94.0", bed);
    const ModelRun run = wholerun::runModel(m, "kind_u");
    ASSERT_EQ(run.status, 0) << run.report();
    const double h3 = (8e-4 * 100.0 + 1e-3 * 94.0) / 1.8e-3;
    EXPECT_NEAR(heads(run)[2], h3, 2e-3);
    EXPECT_NEAR(number(result(run, "see"), "QR"), 1e-3 * (94.0 - h3) * kDay,
                0.01 * 1e-3 * (h3 - 94.0) * kDay);

    // Without the soil code of its cell it is refused before the run, with
    // its name and the field it needs.
    m.parameterFields = WHOLERUNFIELDS::parameterTable();
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0); };
    const ModelRun refused = wholerun::runModel(m, "kind_u_no_soil");
    EXPECT_NE(refused.status, 0) << refused.report();
    EXPECT_NE(refused.console.find("Boundary condition see   3  1 1 of kind u has no soil class"),
              std::string::npos)
        << refused.report();
    EXPECT_NE(refused.console.find("field BODEN"), std::string::npos) << refused.report();
    EXPECT_EQ(refused.console.find("Geofiltration:"), std::string::npos)
        << "refused before the first flow step";
}

// The water balance of each step as the run's storage messages give it:
// the change of the storage, the sources and sinks, the volume-balance
// error (0 where the message has none) and the water that filled pores (0
// where the step has none), m3, and the rates of the sources and of the
// sinks alone (in the run's flow unit, m3/d).
struct StepWater {
    double change = 0.0, sources = 0.0, error = 0.0, filled = 0.0, inflow = 0.0, outflow = 0.0;
};
std::vector<StepWater> stepBalances(const std::string& console) {
    std::vector<StepWater> steps;
    auto valueAfter = [&](size_t at, const std::string& label, size_t end, double& value) {
        const size_t p = console.find(label, at);
        if (p == std::string::npos || p > end) return false;
        const size_t colon = console.find(':', p + label.size());
        value = std::stod(console.substr(colon + 1, 13));
        return true;
    };
    for (size_t at = console.find("Storage of aquifer at"); at != std::string::npos;
         at = console.find("Storage of aquifer at", at + 1)) {
        const size_t end = std::min(console.find("Storage of aquifer at", at + 1), console.find("Message", at));
        if (console.find("per time step", at) > end) continue;  // the run's balance at its end
        StepWater w;
        EXPECT_TRUE(valueAfter(at, "change in storage per time step", end, w.change)) << console.substr(at, 400);
        EXPECT_TRUE(valueAfter(at, "sources and sinks per time step", end, w.sources)) << console.substr(at, 400);
        valueAfter(at, "volume-balance-error", end, w.error);
        valueAfter(at, "Water that filled pores", end, w.filled);
        valueAfter(at, "sources rate per time step", end, w.inflow);
        valueAfter(at, "sinks rate per time step", end, w.outflow);
        steps.push_back(w);
    }
    return steps;
}

// The run's balance at its end: the change of what it stores (with the
// water in filled pores) is its sources and sinks (the message of a run in
// dates, or in a time unit), within 1e-5 of them and 0.01 m3, or the
// allowance (m3) where one is given.
void expectRunBalanceCloses(const std::string& console, double allowance = 0.0) {
    size_t at = console.find("change in storage per veldra run");
    if (at == std::string::npos) at = console.find("changing reserves per veldra run");
    ASSERT_NE(at, std::string::npos) << console;
    const double change = std::stod(console.substr(console.find(':', at) + 1, 13));
    const size_t q = console.find("sources and sinks per veldra run", at);
    ASSERT_NE(q, std::string::npos) << console;
    const double sources = std::stod(console.substr(console.find(':', q) + 1, 13));
    EXPECT_NEAR(change, sources, std::max(allowance, 1e-5 * std::fabs(sources) + 0.01)) << console.substr(at, 300);
}

// The unconfined strip of the filling heads over the year 2020 in steps of
// at most 10 days, results at its end: bottom 80 m, 20 m thick (with
// sublayers in three sub-layers of 10, 5 and 5 m from the bottom, each of
// kf 1e-4 m/s and so of ne 0.2, the cells of the strip of one layer), heads
// 90 m, ne 0.2; cell 5 holds 95 m as a filling head (kind v) of the share.
Model fillingStrip(const std::string& share, bool sublayers = false) {
    Model m = strip();
    m.control.erase(m.control.begin() + 9);  // transient
    m.control[3].datum = "20201231";
    m.tables["rmas"].rows = {{{"DATUM", "20201231"}, {"RESULT", "1"}, {"RAND", "1"}}};
    if (sublayers) {
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"M2", 'N', 8, 2},
                                                                     {"M3", 'N', 8, 2},
                                                                     {"KF2", 'N', 6, 2},
                                                                     {"KE2", 'N', 3},
                                                                     {"KF3", 'N', 6, 2},
                                                                     {"KE3", 'N', 3}});
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(80.0, 10.0, "1.00", -4, 90.0);
            c.insert({{"M2", "5.00"}, {"M3", "5.00"}, {"KF2", "1.00"}, {"KE2", "-4"}, {"KF3", "1.00"}, {"KE3", "-4"}});
            return c;
        };
    } else {
        m.cell = [](int, int, int) { return wholerun::aquifer(80.0, 20.0, "1.00", -4, 90.0); };
    }
    boundary(m, "drv", 5, "v", share, {{"HMIN", "80.00"}, {"HMAX", "95.00"}});
    return m;
}

// Kind v holds hmax while it fills the pores of its cell: the strip is
// unconfined (bottom 80 m, 20 m thick, heads 90 m, ne 0.2), cell 5 holds
// 95 m until it has brought its share 0.5 of the cell's drainable water at
// the first step, 0.5 x 0.2 x 10,000 m2 x 10 m = 10,000 m3, and each cubic
// metre fills the cell's pores: its effective porosity falls by 10,000 /
// (10,000 m2 x 20 m) to 0.15, and the boundary takes no more. A year in
// steps of at most 10 days.
TEST_F(BoundaryKinds, AFillingHeadHoldsHmaxUntilItHasFilledItsShareOfThePores) {
    auto fill = [](const std::string& share) { return fillingStrip(share); };
    const ModelRun run = wholerun::runModel(fill("0.5"), "kind_v");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string end = "202012.31";
    EXPECT_NEAR(number(run.cell(end, 5, 1, 1), "NE"), 0.15, 0.002);
    for (int is = 1; is <= 4; ++is) EXPECT_NEAR(number(run.cell(end, is, 1, 1), "NE"), 0.2, 1e-6) << is;
    const std::vector<Record> v = run.where(end, "rand", "NAME", "drv");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front().at("QR").empty() ? 0.0 : number(v.front(), "QR"), 0.0) << "the share is taken";
    // The balance of every step closes with the filled water in it: what
    // came in is the change of the storage (the water that can drain) and
    // the water that filled the pores, 10,000 m3 in all, to the solver's
    // accuracy (the messages show six digits). The storage the run starts
    // with is that of five cells of 10 m of water at ne 0.2, 100,000 m3; it
    // ends with the water that came in less the filled water.
    const std::vector<StepWater> steps = stepBalances(run.console);
    ASSERT_FALSE(steps.empty());
    double in = 0.0, change = 0.0, filled = 0.0;
    for (const StepWater& w : steps) {
        EXPECT_NEAR(w.sources, w.change + w.filled, 1e-5 * (std::fabs(w.sources) + 1.0));
        EXPECT_LT(std::fabs(w.error), 0.01) << "m3";
        in += w.sources;
        change += w.change;
        filled += w.filled;
    }
    EXPECT_NEAR(filled, 0.5 * 0.2 * 10000.0 * 10.0, 0.1);
    EXPECT_NEAR(in - change, filled, 0.5);
    // It brings its share and no more, whatever the sub-steps of the step
    // in which the share runs out: the strip is closed, so all that came in
    // is the share.
    EXPECT_NEAR(in, filled, 0.5) << "every cubic metre it brought filled pores";
    const size_t storage = run.console.rfind("Storage of aquifer at");
    ASSERT_NE(storage, std::string::npos);
    const double last = std::stod(run.console.substr(run.console.find(':', storage) + 1, 13));
    EXPECT_NEAR(last, 100000.0 + change, 2.0);
    expectRunBalanceCloses(run.console);

    // The confined strip (bottom 0 m, 20 m thick, heads 98 m, closed at its
    // ends): the head of 108 m fills the strip's elastic storage, 5 cells x
    // A s0 T = 20 m2 x 10 m = 1,000 m3, and every cubic metre it brings
    // fills pores (its share, 0.5 x 0.2 x 10,000 m2 x 20 m = 20,000 m3, is
    // never reached): the pores take 1,000 m3 out of the storage again,
    // whose change is nothing, and the porosity of cell 5 falls by 1,000 /
    // 200,000 m3 to 0.195.
    Model confined = fill("0.5");
    confined.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0); };
    confined.tables["rast"].rows.back()["HMIN"] = "90.00";
    confined.tables["rast"].rows.back()["HMAX"] = "108.00";
    const ModelRun elastic = wholerun::runModel(confined, "kind_v_confined");
    ASSERT_EQ(elastic.status, 0) << elastic.report();
    double elasticIn = 0.0, elasticChange = 0.0, elasticFilled = 0.0;
    for (const StepWater& w : stepBalances(elastic.console)) {
        EXPECT_NEAR(w.sources, w.change + w.filled, 1e-4 * (std::fabs(w.sources) + 1.0));
        elasticIn += w.sources;
        elasticChange += w.change;
        elasticFilled += w.filled;
    }
    EXPECT_NEAR(elasticIn, 1000.0, 1.0);
    EXPECT_NEAR(elasticFilled, elasticIn, 0.01);
    EXPECT_NEAR(elasticChange, 0.0, 0.01);
    for (int is = 1; is <= 5; ++is) EXPECT_NEAR(number(elastic.cell(end, is, 1, 1), "H"), 108.0, 0.005) << is;
    EXPECT_NEAR(number(elastic.cell(end, 5, 1, 1), "NE"), 0.195, 0.0005);  // the table's three decimals
    expectRunBalanceCloses(elastic.console);

    // With its flow limits given (qmin -1e25, qmax 1e25, the upper one a
    // volume it never brings) the head holds hmax within them and its value
    // is no share: 100 is taken as it stands, and the confined strip fills
    // to 108 m as above, with the same 1,000 m3 in the pores.
    Model limited = confined;
    NamedRow& node = limited.tables["rast"].rows.back();
    node.insert({{"QMIN", "-1.000"}, {"QMINE", "25"}, {"QMAX", "1.000"}, {"QMAXE", "25"}});
    for (NamedRow& r : limited.tables["rabe"].rows)
        if (r["NAME"] == "drv") r["RANDWERT"] = "100.0";
    const ModelRun held = wholerun::runModel(limited, "kind_v_limits");
    ASSERT_EQ(held.status, 0) << held.report();
    EXPECT_EQ(held.console.find("RANDWERT"), std::string::npos) << held.report();
    double heldIn = 0.0, heldFilled = 0.0;
    for (const StepWater& w : stepBalances(held.console)) {
        heldIn += w.sources;
        heldFilled += w.filled;
    }
    EXPECT_NEAR(heldIn, 1000.0, 1.0);
    EXPECT_NEAR(heldFilled, heldIn, 0.01);
    for (int is = 1; is <= 5; ++is) EXPECT_NEAR(number(held.cell(end, is, 1, 1), "H"), 108.0, 0.005) << is;
    EXPECT_NEAR(number(held.cell(end, 5, 1, 1), "NE"), 0.195, 0.0005);
    expectRunBalanceCloses(held.console);

    // Without flow limits the value is a share of the drainable water: above
    // 0 up to 1. A head given there (95 m) would fill 95 times the cell's
    // pores.
    const ModelRun refused = wholerun::runModel(fill("95.0"), "kind_v_share");
    EXPECT_NE(refused.status, 0) << refused.report();
    EXPECT_NE(refused.console.find("Field RANDWERT  : the value  9.50000E+01 lies outside"),
              std::string::npos)
        << refused.report();
    EXPECT_NE(refused.console.find("Allowed: above 0 up to 1."), std::string::npos) << refused.report();
    EXPECT_EQ(refused.console.find("Geofiltration:"), std::string::npos) << refused.report();
}

// The same filling head in the unconfined strip whose cells are given as
// three sub-layers: the cells are those of the strip of one layer, so the
// run is that run. The filling lowers the porosity of every sub-layer of
// cell 5 by 10,000 m3 / (10,000 m2 x 20 m) = 0.05 to 0.15, and the flow
// steps, their balances and the result tables take that porosity.
TEST_F(BoundaryKinds, AFillingHeadFillsTheSubLayersOfItsCellAsTheCellsPores) {
    auto fill = [](bool layered) { return fillingStrip("0.5", layered); };
    const ModelRun plain = wholerun::runModel(fill(false), "kind_v_plain");
    ASSERT_EQ(plain.status, 0) << plain.report();
    const ModelRun layered = wholerun::runModel(fill(true), "kind_v_sublayers");
    ASSERT_EQ(layered.status, 0) << layered.report();
    const std::string end = "202012.31";
    EXPECT_NEAR(number(layered.cell(end, 5, 1, 1), "NE"), 0.2 - 10000.0 / (10000.0 * 20.0), 0.0005);
    for (int is = 1; is <= 4; ++is) EXPECT_NEAR(number(layered.cell(end, is, 1, 1), "NE"), 0.2, 1e-6) << is;
    for (int is = 1; is <= 5; ++is)
        EXPECT_NEAR(number(layered.cell(end, is, 1, 1), "H"), number(plain.cell(end, is, 1, 1), "H"), 0.002) << is;
    const std::vector<StepWater> steps = stepBalances(layered.console);
    const std::vector<StepWater> plainSteps = stepBalances(plain.console);
    ASSERT_EQ(steps.size(), plainSteps.size());
    double filled = 0.0;
    for (size_t k = 0; k < steps.size(); ++k) {
        const StepWater& w = steps[k];
        EXPECT_NEAR(w.sources, w.change + w.filled, 1e-5 * (std::fabs(w.sources) + 1.0)) << k;
        EXPECT_LT(std::fabs(w.error), 0.01) << k;
        EXPECT_NEAR(w.sources, plainSteps[k].sources, 1e-4 * (std::fabs(w.sources) + 1.0)) << k;
        EXPECT_NEAR(w.filled, plainSteps[k].filled, 0.01) << k;
        filled += w.filled;
    }
    EXPECT_NEAR(filled, 0.5 * 0.2 * 10000.0 * 10.0, 0.1);
    expectRunBalanceCloses(layered.console);
}

// Every run of an identification starts from the model as it is given: the
// filling head fills its share anew in each, 0.5 x 0.2 x 10,000 m2 x 10 m
// = 10,000 m3, as the plain run of the model does. The identification of
// the recharge factor of a zone of cells without recharge: its sensitivity
// run is its base run (a factor of no recharge changes nothing), and both
// give the summed squares of the heads in cells 1 and 5 at the end (the
// result tables of the run) against readings of 90 m there.
TEST_F(BoundaryKinds, EveryRunOfAnIdentificationFillsThePoresAnew) {
    Model m = fillingStrip("0.5");
    m.control.push_back({"#pest-d", "r"});
    m.control.push_back({"#pebe-d", "r"});
    std::vector<NamedRow> wells, readings;
    for (const int is : {1, 5}) {
        const std::string name = "w" + std::to_string(is);
        wells.push_back({{"NAME_EXT", name},
                         {"X", wholerun::fixed(m.centreX(is), 2)},
                         {"Y", wholerun::fixed(m.centreY(1), 2)},
                         {"LUPE", "0"},
                         {"IS", std::to_string(is)},
                         {"JZ", "1"},
                         {"MG", "1"},
                         {"WEIGHT", "1"}});
        readings.push_back({{"NAME_EXT", name}, {"DATUM", "20201231"}, {"H", "90.00"}, {"WICHTUNG", "1.00"}});
    }
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), wells};
    m.tables["pebe"] = {WHOLERUNFIELDS::readings(), readings};
    // The water that filled pores in the steps of a part of a console.
    auto filled = [](const std::string& console) {
        double sum = 0.0;
        for (const StepWater& w : stepBalances(console)) sum += w.filled;
        return sum;
    };
    const ModelRun plain = wholerun::runModel(m, "kind_v_plain_run");
    ASSERT_EQ(plain.status, 0) << plain.report();
    EXPECT_NEAR(filled(plain.console), 10000.0, 0.1);

    m.control.push_back({"#zone", "r"});
    m.control.push_back({"#gw-ide", "r", "", "do"});
    std::vector<NamedRow> zones;
    for (int is = 1; is <= 5; ++is)
        zones.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"NAMGW", "dry"}});
    m.tables["zone"] = {WHOLERUNFIELDS::zoneTable(), zones};
    m.tables["gw-i"] = {
        {{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4}, {"COM", 'C', 8}},
        {{{"NAME", "dry"}, {"F", "1.0000"}, {"FMIN", "0.5000"}, {"FMAX", "2.0000"}}}};
    const ModelRun identified = wholerun::runModel(m, "kind_v_identification");
    ASSERT_EQ(identified.status, 0) << identified.report();
    const std::string& console = identified.console;
    const size_t base = console.find("Iteration   0: Objective function");
    const size_t zone = console.find("Zone   1: objective function");
    ASSERT_NE(base, std::string::npos) << console;
    ASSERT_NE(zone, std::string::npos) << console;
    ASSERT_LT(base, zone);
    EXPECT_NEAR(filled(console.substr(0, base)), 10000.0, 0.1) << "the base run";
    EXPECT_NEAR(filled(console.substr(base, zone - base)), 10000.0, 0.1) << "the sensitivity run";
    // The summed squares of a run's message: "(absolute: ... m2".
    auto absolute = [&](size_t at) { return std::stod(console.substr(console.find("absolute:", at) + 9, 14)); };
    const std::string end = "202012.31";
    double squares = 0.0;
    for (const int is : {1, 5}) {
        const double d = number(identified.cell(end, is, 1, 1), "H") - 90.0;
        EXPECT_GT(d, 0.1) << is << ": the filled water raised the heads";
        squares += d * d;
    }
    EXPECT_NEAR(absolute(base), squares, 0.01 + 1e-3 * squares);
    EXPECT_NEAR(absolute(zone), absolute(base), 1e-5 * absolute(base));
}

// The strip of a filling head's volumes: ten cells of 100 m in one row (of
// the height dy), bottom 50 m, 60 m thick, kf 1e-4 m/s, ne 0.2, heads 95 m,
// from 1 January 2021 to the end in steps of at most dtmax days (sub-steps
// of at most dtimax days where given), or in the time unit from 0 to the
// end; cell 1 holds 95 m, cell 10 is a filling head (kind v) of hmin = hmax
// = 100 m with its value and the further fields of its node row (its flow
// limits). Results at the end.
Model volumeStrip(const std::string& end, const std::string& dtmax, const std::string& dtimax,
                  const std::string& value, const NamedRow& limits, const std::string& unit = "",
                  double dy = 100.0) {
    Model m = wholerun::steadyStrip(10);
    m.dy = {dy};
    std::string start = "20210101";
    if (unit.empty()) {
        m.control.erase(m.control.begin() + 9);  // transient
        m.control[2].datum = start;
        m.control[3].datum = end;
        m.control[4].real = dtmax;
        m.tables["rmas"].rows = {{{"DATUM", end}, {"RESULT", "1"}, {"RAND", "1"}}};
    } else {
        start = "0.00";
        m.control = wholerun::unitRun(unit, 0.0, std::stod(end), std::stod(dtmax));
        for (const char* table : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({table, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                            {{{"ZEIT", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    }
    if (!dtimax.empty()) m.control.insert(m.control.begin() + 5, {"#dtimax", "", "", "", "", dtimax});
    m.cell = [](int, int, int) { return wholerun::aquifer(50.0, 60.0, "1.00", -4, 95.0); };
    wholerun::addBoundary(m, {{"NAME", "spw"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "95.0",
                          start);
    NamedRow node = {{"NAME", "vvv"}, {"IS", "10"},       {"JZ", "1"},       {"MG", "1"},
                     {"ART", "v"},    {"HMIN", "100.00"}, {"HMAX", "100.00"}};
    node.insert(limits.begin(), limits.end());
    wholerun::addBoundary(m, node, value, start);
    return m;
}

// The water the runs' steps brought, filled into pores and stored, m3.
struct RunWater {
    double sources = 0.0, filled = 0.0, change = 0.0;
};
RunWater runWater(const std::vector<StepWater>& steps) {
    RunWater w;
    for (const StepWater& s : steps) {
        EXPECT_NEAR(s.sources, s.change + s.filled, 1e-5 * std::fabs(s.sources) + 0.01) << "a step's balance";
        w.sources += s.sources;
        w.filled += s.filled;
        w.change += s.change;
    }
    return w;
}

// A filling head with its flow limits holds hmax within them, qmax the
// volume it may bring over the whole run: 500 m3 (qmax 5e2), whatever its
// steps and sub-steps. Every cubic metre fills the pores of cell 10, whose
// porosity falls by 500 / (10,000 m2 x 60 m) to 0.19917; the strip's water
// closes over the run as sources = storage change + filled pores, with a
// storage change of nothing beyond the little the given head at cell 1
// takes (well under a cubic metre in ten days). Of the 500 m3 the pores
// above the water table take 10,000 m2 x 15 m x 8.33e-4 = 125 m3; the
// pores below it held water already, 375 m3 that the heads of the strip
// now hold: the sum of ne x A x (h - 95 m) over the cells is 375 m3 (to
// the 3 decimals of the result table's heads). A day's steps (its first
// sub-steps of 8,640 s growing to the day), with sub-steps of at most a
// quarter of a day, in one step of 10 days, in hours, and on cells of 100
// x 50 m, whose porosity falls by 500 / (5,000 m2 x 60 m) to 0.19833 while
// the heads hold the same 375 m3.
TEST_F(BoundaryKinds, AFillingHeadBringsItsVolumeOnceOverTheRunWhateverItsSubSteps) {
    const NamedRow limits = {{"QMIN", "0.000"}, {"QMINE", "0"}, {"QMAX", "5.000"}, {"QMAXE", "2"}};
    struct Case {
        const char* name;
        const char* end;
        const char* dtmax;
        const char* dtimax;
        const char* unit;
        double dy;
        const char* label;  // of the results at the end (none: the balances alone)
    };
    for (const Case& c : {Case{"v_volume_days", "20210111", "1", "", "", 100.0, "202101.11"},
                          Case{"v_volume_quarters", "20210111", "1", "0.25", "", 100.0, "202101.11"},
                          Case{"v_volume_one_step", "20210111", "10", "", "", 100.0, "202101.11"},
                          Case{"v_volume_hours", "240.00", "24", "6", "hour", 100.0, ""},
                          Case{"v_volume_oblong", "20210111", "1", "", "", 50.0, "202101.11"}}) {
        SCOPED_TRACE(c.name);
        const Model m = volumeStrip(c.end, c.dtmax, c.dtimax, "100.0", limits, c.unit, c.dy);
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const RunWater w = runWater(stepBalances(run.console));
        EXPECT_NEAR(w.filled, 500.0, 0.01);
        EXPECT_NEAR(w.sources, 500.0, 1.0) << "the volume it may bring";
        EXPECT_NEAR(w.change, 0.0, 1.0);
        expectRunBalanceCloses(run.console);
        if (std::string(c.label).empty()) continue;
        const double A = 100.0 * c.dy, ne = 0.2 - 500.0 / (A * 60.0);
        EXPECT_NEAR(number(run.cell(c.label, 10, 1, 1), "NE"), ne, 0.0006);
        double held = 0.0;
        for (int is = 1; is <= 10; ++is) {
            const Record cell = run.cell(c.label, is, 1, 1);
            held += (is == 10 ? ne : 0.2) * A * (number(cell, "H") - 95.0);
            if (is < 10) {
                EXPECT_NEAR(number(cell, "NE"), 0.2, 1e-6) << is;
            }
        }
        EXPECT_NEAR(held, 375.0, 10.0) << "the drainable water the filled pores below the water table held";
    }
}

// The same filling head in a magnifier of 2 x 2 over cells 9 and 10, in its
// cell of 50 x 50 m at the strip's east end: it brings its 500 m3 as in
// the strip of one grid, and the porosity of its cell falls by 500 /
// (2,500 m2 x 60 m) to 0.19667.
// The strip of volumeStrip with a magnifier of 2 x 2 over cells 9 and 10,
// the filling head in its cell (4, 1) of 50 x 50 m at the strip's east end.
void fillInMagnifier(Model& m) {
    m.control.push_back({"#lupe", "r"});
    m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                        {{{"KZ", "1"},
                          {"NAME", "m1"},
                          {"ITEIL", "2"},
                          {"JTEIL", "2"},
                          {"I1", "9"},
                          {"I2", "10"},
                          {"J1", "1"},
                          {"J2", "1"}}}};
    for (const char* table : {"rast", "rabe"})
        for (NamedRow& r : m.tables[table].rows)
            if (r["NAME"] == "vvv") {
                r["LUPE"] = "1";
                r["IS"] = "4";
                r["JZ"] = "1";
            }
}

TEST_F(BoundaryKinds, AFillingHeadInAMagnifierBringsItsVolumeOnce) {
    const NamedRow limits = {{"QMIN", "0.000"}, {"QMINE", "0"}, {"QMAX", "5.000"}, {"QMAXE", "2"}};
    Model m = volumeStrip("20210111", "1", "", "100.0", limits);
    fillInMagnifier(m);
    const ModelRun run = wholerun::runModel(m, "v_volume_magnifier");
    ASSERT_EQ(run.status, 0) << run.report();
    const RunWater w = runWater(stepBalances(run.console));
    EXPECT_NEAR(w.filled, 500.0, 0.01);
    EXPECT_NEAR(w.sources, 500.0, 1.0);
    EXPECT_NEAR(w.change, 0.0, 1.0);
    expectRunBalanceCloses(run.console);
    EXPECT_NEAR(number(run.cell("202101.11", 4, 1, 1, "res1"), "NE"), 0.2 - 500.0 / (2500.0 * 60.0), 0.0006);
    EXPECT_NEAR(number(run.cell("202101.11", 4, 2, 1, "res1"), "NE"), 0.2, 1e-6);
}

// With limits of -1e25 and 1e25 the head brings what the pores of its
// cell can take, all of them: ne x A x thickness = 0.2 x 10,000 m2 x 60 m
// = 120,000 m3 (its porosity falls to 0 and never below), and then nothing
// more; the run's balance closes. Two years in monthly steps. Without
// flow limits, its value is the share of the drainable water at the first
// step: 0.5 x 0.2 x 10,000 m2 x 45 m = 45,000 m3, and the porosity falls
// by 45,000 / 600,000 m3 to 0.125.
TEST_F(BoundaryKinds, AFillingHeadStopsWhenThePoresOfItsCellAreFull) {
    struct Case {
        const char* name;
        const char* value;
        NamedRow limits;
        double volume;
    };
    for (const Case& c : {Case{"v_full_pores",
                               "100.0",
                               {{"QMIN", "-1.000"}, {"QMINE", "25"}, {"QMAX", "1.000"}, {"QMAXE", "25"}},
                               0.2 * 10000.0 * 60.0},
                          Case{"v_share_pores", "0.5", {}, 0.5 * 0.2 * 10000.0 * 45.0}}) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(volumeStrip("20230101", "30", "", c.value, c.limits), c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<StepWater> steps = stepBalances(run.console);
        ASSERT_GT(steps.size(), 20u);
        const RunWater w = runWater(steps);
        EXPECT_NEAR(w.filled, c.volume, 1e-5 * c.volume);
        for (const StepWater& s : steps) EXPECT_LT(std::fabs(s.error), 0.05) << "m3";
        expectRunBalanceCloses(run.console);
        EXPECT_NEAR(number(run.cell("202301.01", 10, 1, 1), "NE"), 0.2 - c.volume / 600000.0, 0.0006);
        // Its last months bring nothing: the water of the strip drains to
        // cell 1 and nothing comes in.
        EXPECT_EQ(steps.back().filled, 0.0);
        EXPECT_LT(steps.back().inflow, 1e-3) << "m3/d";
    }
}

// A restart continues a filling head with what it has left of its volume
// and the porosity it lowered: the run to the save time and the run
// restarted there bring together what the run without a restart brings,
// the volume by hand, and the restarted run ends as that run ends. Limits
// of -1e25 and 1e25 fill the pores of the cell of 60 m, 0.2 x 10,000 m2 x
// 60 m = 120,000 m3, over two years of monthly steps, restarted after a
// month, in days and in hours; a share of 0.5 brings 0.5 x 0.2 x 10,000 m2
// x 45 m = 45,000 m3, the share of the water at the run's first step (the
// restart's heads stand higher); and the pores of the cell of 50 x 50 m of
// a magnifier, 0.2 x 2,500 m2 x 60 m = 30,000 m3, in steps of five days,
// restarted after ten.
TEST_F(BoundaryKinds, ARestartedFillingHeadBringsWhatIsLeftOfItsVolume) {
    const NamedRow unlimited = {{"QMIN", "-1.000"}, {"QMINE", "25"}, {"QMAX", "1.000"}, {"QMAXE", "25"}};
    struct Case {
        const char* name;
        const char* end;
        const char* save;  // the date, or the time in hours
        const char* dtmax;
        const char* unit;
        const char* value;
        NamedRow limits;
        bool magnifier;
        double total;
        const char* label;  // of the results at the end (none: the balances alone)
    };
    for (const Case& c :
         {Case{"v_restart_pores", "20230101", "20210131", "30", "", "100.0", unlimited, false,
               0.2 * 10000.0 * 60.0, "202301.01"},
          Case{"v_restart_share", "20230101", "20210131", "30", "", "0.5", {}, false, 0.5 * 0.2 * 10000.0 * 45.0,
               "202301.01"},
          Case{"v_restart_hours", "17520.00", "720", "720", "hour", "100.0", unlimited, false,
               0.2 * 10000.0 * 60.0, ""},
          Case{"v_restart_magnifier", "20210301", "20210111", "5", "", "100.0", unlimited, true,
               0.2 * 2500.0 * 60.0, "202103.01"}}) {
        SCOPED_TRACE(c.name);
        const bool hours = std::string(c.unit) == "hour";
        const auto row = [&](const char* keyword) {
            return hours ? wholerun::ControlRow{keyword, "", "", "", "", c.save}
                         : wholerun::ControlRow{keyword, "", c.save};
        };
        const auto model = [&](const char* end) {
            Model m = volumeStrip(end, c.dtmax, "", c.value, c.limits, c.unit);
            if (c.magnifier) fillInMagnifier(m);
            m.control.push_back(row("#retten"));
            return m;
        };
        const ModelRun whole = wholerun::runModel(model(c.end), std::string(c.name) + "_whole");
        ASSERT_EQ(whole.status, 0) << whole.report();
        ModelRun run = wholerun::runModel(model(c.save), c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const auto water = [](const ModelRun& r, const char* which) {
            SCOPED_TRACE(which);
            return runWater(stepBalances(r.console));
        };
        const RunWater first = water(run, "the run to the save time");
        Model restarted = model(c.end);
        restarted.control.push_back(row("#restar"));
        wholerun::runAgain(restarted, run);
        ASSERT_EQ(run.status, 0) << run.report();
        const RunWater second = water(run, "the restarted run");
        const RunWater all = water(whole, "the run without a restart");
        EXPECT_NEAR(all.filled, c.total, 1e-5 * c.total);
        EXPECT_GT(first.filled, 0.05 * c.total) << "the save falls while the head fills";
        EXPECT_LT(first.filled, 0.95 * c.total) << "the save falls while the head fills";
        EXPECT_NEAR(first.filled + second.filled, c.total, 1e-5 * c.total) << "brought once";
        EXPECT_NEAR(first.sources + second.sources, all.sources, 1e-4 * c.total);
        expectRunBalanceCloses(run.console);
        if (std::string(c.label).empty()) continue;
        const std::string grid = c.magnifier ? "res1" : "res0";
        const int is = c.magnifier ? 4 : 10;
        const double area = c.magnifier ? 2500.0 : 10000.0;
        EXPECT_NEAR(number(run.cell(c.label, is, 1, 1, grid), "NE"), 0.2 - c.total / (area * 60.0), 0.0006);
        for (int k = 1; k <= (c.magnifier ? 8 : 10); ++k)
            EXPECT_NEAR(number(run.cell(c.label, k, 1, 1), "H"), number(whole.cell(c.label, k, 1, 1), "H"), 0.005)
                << k;
        // A saved run without the heads' state (written before it was
        // saved) still restarts: its filling head starts with its whole
        // volume, and the pores it fills anew are more than were left.
        if (std::string(c.name) == "v_restart_pores") {
            ASSERT_TRUE(std::filesystem::remove(run.folder / "save" / "fh202101.31")) << run.report();
            wholerun::runAgain(restarted, run);
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_GT(water(run, "the restart of an older save").filled, c.total - first.filled + 1000.0);
        }
    }
}

// A restart refuses a saved state of its filling head of another form,
// naming the file and what it holds (INPUT 2893, status 1): the strip
// filling its pores saved on 31 January, its "save/fh202101.31" (a header
// record of 1,024 bytes, its line's column 11 the type, 12-16 the length
// and 17-48 the four extents of 8 columns; then the head's one row of 9
// integers) made to hold rows of 8 values, reals, doubles of 8 bytes, or
// two rows in a third extent; the file as saved restarts to 1 March.
TEST_F(BoundaryKinds, ARestartNamesADamagedStateOfItsFillingHead) {
    const NamedRow unlimited = {{"QMIN", "-1.000"}, {"QMINE", "25"}, {"QMAX", "1.000"}, {"QMAXE", "25"}};
    const auto model = [&](const char* end) {
        Model m = volumeStrip(end, "30", "", "100.0", unlimited);
        m.control.push_back({"#retten", "", "20210131"});
        return m;
    };
    ModelRun run = wholerun::runModel(model("20210131"), "v_restart_damaged");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::filesystem::path file = run.folder / "save" / "fh202101.31";
    const std::string sound = FILEBYTES::read(file);
    ASSERT_GE(sound.size(), 1024u + 9u * 4u) << run.report();
    // The header line's columns from `first` on written with `text`.
    const auto with = [&](size_t first, const std::string& text) {
        std::string bytes = sound;
        for (size_t k = 0; k < text.size(); ++k) {
            const size_t c = first + k;
            bytes[8 + 4 * (c / 4) + 3 - (c % 4)] = text[k];
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* holds;  // the type and length the message names (none: the restart runs)
        const char* extents = "";
    };
    const Case cases[] = {
        {"as saved", sound, nullptr},
        {"rows of 8 values", with(17, "       8"), "integer      of    4 bytes in the extents", "       8        1        0        0,"},
        {"reals", with(11, "r"), "real         of    4 bytes in the extents", "       9        1        0        0,"},
        {"doubles of 8 bytes", with(11, "d    8"), "double       of    8 bytes in the extents", "       9        1        0        0,"},
        {"a third extent", with(33, "       2"), "integer      of    4 bytes in the extents", "       9        1        2        0,"},
    };
    Model restarted = model("20210301");
    restarted.control.push_back({"#restar", "", "20210131"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        wholerun::runAgain(restarted, run);
        EXPECT_EQ(run.console.find("Message   26 in INPUT"), std::string::npos) << run.console;
        EXPECT_EQ(run.console.find("in CATERR"), std::string::npos) << run.console;
        if (c.holds == nullptr) {
            EXPECT_EQ(run.status, 0) << run.report();
            EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.report();
        const size_t at = run.console.find("Message 2893 in INPUT");
        ASSERT_NE(at, std::string::npos) << run.console;
        EXPECT_NE(run.console.find("save/fh202101.31", at), std::string::npos) << run.console;
        EXPECT_NE(run.console.find(c.holds, at), std::string::npos) << run.console;
        EXPECT_NE(run.console.find(c.extents, at), std::string::npos) << run.console;
    }
}

// An identification that is a restart starts every run from the restart's
// state, the porosity its filling head lowered among it: the strip filling
// its pores (as above) saved on 31 January and restarted there to 1 June,
// forward with the kf zone "all" at factor 1 and at 1.05, and identifying
// that factor from 1 (bounds 0.5 to 2) against the forward run's heads of
// cells 3 and 7 on 1 June. Its first run (at 1) and its second (the
// sensitivity run at 1 + 0.05) fill in every step the water the forward
// runs of their factors fill, by their balances (from the model's porosity
// of 0.2 the cell would take about a fifth more in the first step), and the
// fit ends at 1.
TEST_F(BoundaryKinds, ARestartedIdentificationStartsEveryRunFromTheRestartsPorosity) {
    const NamedRow unlimited = {{"QMIN", "-1.000"}, {"QMINE", "25"}, {"QMAX", "1.000"}, {"QMAXE", "25"}};
    const auto model = [&](const char* end, bool identify, const std::vector<double>& readings) {
        Model m = volumeStrip(end, "30", "", "100.0", unlimited);
        m.control.push_back({"#retten", "", "20210131"});
        if (readings.empty()) return m;
        for (const char* keyword : {"#pest-d", "#pebe-d", "#zone"}) m.control.push_back({keyword, "r"});
        m.control.push_back({"#kf-ide", "r", "", identify ? "do" : ""});
        m.control.push_back({"#epsg", "", "", "", "", "1", "-6"});
        m.control.push_back({"#epsp", "", "", "", "", "1", "-6"});
        m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), {}};
        m.tables["pebe"] = {WHOLERUNFIELDS::readings(), {}};
        for (auto& f : m.tables["pebe"].fields)
            if (f.name == "H") f = {"H", 'N', 10, 3};
        const int columns[] = {3, 7};
        for (size_t k = 0; k < 2; ++k) {
            const std::string name = "w" + std::to_string(columns[k]);
            m.tables["pest"].rows.push_back({{"NAME_EXT", name},
                                             {"X", wholerun::fixed(m.centreX(columns[k]), 2)},
                                             {"Y", wholerun::fixed(m.centreY(1), 2)},
                                             {"LUPE", "0"},
                                             {"IS", std::to_string(columns[k])},
                                             {"JZ", "1"},
                                             {"MG", "1"},
                                             {"WEIGHT", "1"}});
            m.tables["pebe"].rows.push_back(
                {{"NAME_EXT", name}, {"DATUM", "20210601"}, {"H", wholerun::fixed(readings[k], 3)}});
        }
        m.tables["zone"] = {{{"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"NAMKF", 'C', 12},
                             {"COM", 'C', 10}},
                            {}};
        for (int is = 1; is <= 10; ++is)
            m.tables["zone"].rows.push_back(
                {{"LUPE", "0"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", "all"}});
        m.tables["kf-i"] = {{{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4},
                             {"COM", 'C', 20}},
                            {{{"NAME", "all"}, {"F", "1.0000"}, {"FMIN", "0.5000"}, {"FMAX", "2.0000"}}}};
        return m;
    };
    ModelRun run = wholerun::runModel(model("20210131", false, {}), "v_restart_identification");
    ASSERT_EQ(run.status, 0) << run.report();
    const RunWater first = runWater(stepBalances(run.console));
    ASSERT_GT(first.filled, 1000.0) << "the first part fills pores";
    // The forward restart at factor 1, its heads the readings.
    Model forward = model("20210601", false, {0.0, 0.0});
    forward.control.push_back({"#restar", "", "20210131"});
    wholerun::runAgain(forward, run);
    ASSERT_EQ(run.status, 0) << run.report();
    const RunWater second = runWater(stepBalances(run.console));
    EXPECT_NEAR(number(run.cell("202106.01", 10, 1, 1), "NE"), 0.2 - (first.filled + second.filled) / (10000.0 * 60.0),
                0.0006);
    const std::vector<double> readings = {number(run.cell("202106.01", 3, 1, 1), "H"),
                                          number(run.cell("202106.01", 7, 1, 1), "H")};
    const std::vector<StepWater> atOne = stepBalances(run.console);
    // The forward restart at 1.05, the factor of the identification's
    // sensitivity run.
    forward.tables["kf-i"].rows[0]["F"] = "1.0500";
    wholerun::runAgain(forward, run);
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<StepWater> atIncrement = stepBalances(run.console);
    ASSERT_EQ(atOne.size(), atIncrement.size());
    // The identification, restarted from the same save.
    Model fit = model("20210601", true, readings);
    fit.control.push_back({"#restar", "", "20210131"});
    wholerun::runAgain(fit, run);
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("kf-all          1.00000 + 0.05000"), std::string::npos) << run.console;
    const std::vector<StepWater> fitted = stepBalances(run.console);
    const size_t n = atOne.size();
    ASSERT_GE(fitted.size(), 2 * n) << run.console;
    for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(atOne[k].filled, 100.0);
        EXPECT_NEAR(fitted[k].filled, atOne[k].filled, 1e-4 * atOne[k].filled) << "the first run";
        EXPECT_NEAR(fitted[n + k].filled, atIncrement[k].filled, 1e-4 * atIncrement[k].filled) << "the second run";
    }
    const size_t at = run.console.find("The objective function has an optimum");
    ASSERT_NE(at, std::string::npos) << run.console;
    std::smatch match;
    const std::string tail = run.console.substr(at);
    ASSERT_TRUE(std::regex_search(tail, match, std::regex(R"(kf.?all +([-+.0-9]+))"))) << tail;
    EXPECT_NEAR(std::stod(match[1]), 1.0, 2e-3) << run.console;
}

// The box: 5 x 5 cells of 100 m, 20 m thick, kf 1e-4 m/s, heads of 100 m
// given on the outer faces of the edge cells, a well in the middle cell
// pumping 86.4 m3/d (1e-3 m3/s) over the cell's whole thickness from a
// radius of 0.15 m. Its level lies below the head of its cell by the drop
// over its screen, Q / (2 pi K L) F with the factor F of its kind: b
// ln(0.1404 sqrt(dx^2 + dy^2) / r), r (a row of wells of spacing la)
// ln(la / (2 pi r)).
Model box(const std::string& art, NamedRow head) {
    Model m = strip();
    m.rows = 5;
    m.control.push_back({"#brunne", "r"});
    m.tables["rast"].rows.clear();
    m.tables["rabe"].rows.clear();
    for (int jz = 1; jz <= 5; ++jz)
        for (int is = 1; is <= 5; ++is)
            if (is == 1 || is == 5 || jz == 1 || jz == 5) boundary(m, "spl", is, "1", "100.0", {}, jz);
    head.insert({{"NAME", "brn"},
                 {"IS", "3"},
                 {"JZ", "3"},
                 {"MG", "0"},
                 {"ART", art},
                 {"STEU", "q"},
                 {"ZEIT", "s"},
                 {"D_R", "0.15"}});
    m.tables["rast"].rows.push_back(head);
    m.tables["rast"].rows.push_back(
        {{"NAME", "brn"}, {"IS", "3"}, {"JZ", "3"}, {"MG", "1"}, {"ART", art}, {"STEU", "q"}, {"ZEIT", "s"}});
    for (const char* date : {"20200101", "20200201"})
        m.tables["rabe"].rows.push_back({{"NAME", "brn"},
                                         {"IS", "3"},
                                         {"JZ", "3"},
                                         {"DATUM", date},
                                         {"NB", "1"},
                                         {"HZ", "q"},
                                         {"RANDWERT", "-86.4"}});
    m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                        {{{"NAME", "brn"},
                          {"IS", "3"},
                          {"JZ", "3"},
                          {"X", wholerun::fixed(m.centreX(3), 2)},
                          {"Y", wholerun::fixed(m.centreY(3), 2)},
                          {"NAME_EXT", "well"}}}};
    return m;
}

TEST_F(BoundaryKinds, AWellTakesItsRateAndItsLevelLiesBelowItsCellByItsScreensDrop) {
    struct Case {
        const char* name;
        const char* art;
        NamedRow head;
        double factor;
    };
    const double r = 0.15, Q = 1e-3, K = 1e-4, L = 20.0;
    for (const Case& c :
         {Case{"kind_b", "b", {}, std::log(0.1404 * std::sqrt(2.0) * 100.0 / r)},
          Case{"kind_r", "r", {{"LA", "100.00"}}, std::log(100.0 / (2.0 * std::numbers::pi * r))}}) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(box(c.art, c.head), c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> well = run.where(kEnd, "rand", "NAME", "brn");
        ASSERT_FALSE(well.empty());
        const double cell = number(run.cell(kEnd, 3, 3, 1), "H");
        EXPECT_NEAR(number(well.front(), "QR"), -86.4, 1e-3);
        EXPECT_NEAR(number(well.front(), "HR"), cell - Q / (2.0 * std::numbers::pi * K * L) * c.factor, 2e-3);
    }
}

// The well of the box with its operating count nb 0 in both rows of its
// series does not pump: the protocol says so (BGVIER 45), its result row
// shows no flow, and every cell stands at the 100 m held around the box.
TEST_F(BoundaryKinds, AWellOfOperatingCountZeroPumpsNothing) {
    Model m = box("b", {});
    for (NamedRow& row : m.tables["rabe"].rows)
        if (row["NAME"] == "brn") row["NB"] = "0";
    const ModelRun run = wholerun::runModel(m, "kind_b_nb_0");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_TRUE(std::regex_search(run.console, std::regex(R"(operating count nb\s+is 0\.)"))) << run.report();
    const std::vector<Record> well = run.where(kEnd, "rand", "NAME", "brn");
    ASSERT_FALSE(well.empty()) << run.report();
    EXPECT_NEAR(number(well.front(), "QR"), 0.0, 1e-3);
    for (int jz = 1; jz <= 5; ++jz)
        for (int is = 1; is <= 5; ++is) EXPECT_NEAR(number(run.cell(kEnd, is, jz, 1), "H"), 100.0, 2e-3) << is << jz;
}

// The well of the box pumping 20,000 m3/d, more than its screen gives above
// its lowest level hmin = 99 m: it is held at 99 m and takes what its screen
// gives there, 2 pi K L (H - 99) / F with H its cell's head (F as above);
// the protocol names it with its rate, the level and what it takes.
TEST_F(BoundaryKinds, AWellBeyondWhatItsScreenGivesIsHeldAtItsLowestLevelAndNamed) {
    Model m = box("b", {{"HMIN", "99.00"}, {"HMAX", "200.00"}});
    for (NamedRow& r : m.tables["rabe"].rows)
        if (r["NAME"] == "brn") r["RANDWERT"] = "-20000.0";
    const ModelRun run = wholerun::runModel(m, "well_capacity");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> well = run.where(kEnd, "rand", "NAME", "brn");
    ASSERT_FALSE(well.empty());
    const double cell = number(run.cell(kEnd, 3, 3, 1), "H");
    const double F = std::log(0.1404 * std::sqrt(2.0) * 100.0 / 0.15);
    const double capacity = 2.0 * std::numbers::pi * 1e-4 * 20.0 * (cell - 99.0) / F * kDay;
    EXPECT_NEAR(number(well.front(), "HR"), 99.0, 2e-3);
    EXPECT_NEAR(number(well.front(), "QR"), -capacity, 1e-3 * capacity) << run.report();
    EXPECT_GT(capacity, 100.0);
    EXPECT_LT(capacity, 20000.0);
    expectPlace(run.console, R"(The filter well brn\s+with its screen in the\s+cell of)", {3, 3, 1});
    EXPECT_NE(run.console.find("cannot take its rate of"), std::string::npos) << run.report();
    EXPECT_NE(run.console.find("-2.00000E+04 m3/d"), std::string::npos) << run.report();
}

// Kind r stands in a row of wells: its factor takes their spacing from the
// head row's la, and a well without it is refused at the input, naming the
// well and the field.
TEST_F(BoundaryKinds, AWellOfARowWithoutItsSpacingIsRefusedNamingTheField) {
    const ModelRun run = wholerun::runModel(box("r", {}), "kind_r_no_la");
    EXPECT_NE(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("The well brn   3  3   of kind r needs the field LA"), std::string::npos)
        << run.report();
    EXPECT_NE(run.console.find("field LA:"), std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("radius of the filter well"), std::string::npos) << run.report();
}

// #infilt: an infiltration well fed by the water that another well pumps.
// The strip carries one tracer (#migrat, #tracer) at 1 kg/m3 from the
// start, and the western face brings water of 1 kg/m3: the well "bpu" in
// cell 2 pumps 30 m3/d of it. The well "bin" in cell 4 injects 20 m3/d, the
// rate of its own values, and its water is bpu's as the link's row treats
// it: prozent1 of it removed, but not below mig1gr (while mig1gr is not
// 0), and water that holds no more than mig1gr is taken as it is. Its own
// concentration of 5 kg/m3 is replaced. Thirty days in steps of 10 days,
// an output every 10 days: the water of an interval is what bpu pumped up
// to its start, none in the first. The second case again with a comment in
// every row of every table.
TEST_F(BoundaryKinds, AnInfiltrationWellTakesThePumpedWatersConcentrationAsItsLinkTreatsIt) {
    struct Case {
        const char* what;
        const char* percent;
        const char* limit;  // mig1gr
        double infiltrated;
        bool commented = false;  // every row of every table with a comment
    };
    const Case cases[] = {
        {"40 % removed", "40.00", "0.0000", 0.6},
        {"40 % removed, not below 0.8 kg/m3", "40.00", "0.8000", 0.8},
        {"40 % removed, not below 0.5 kg/m3", "40.00", "0.5000", 0.6},
        {"water of no more than 2 kg/m3 taken as it is", "40.00", "2.0000", 1.0},
        {"all kept", "0.00", "0.0000", 1.0},
        {"40 % removed, not below 0.8 kg/m3, commented", "40.00", "0.8000", 0.8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = strip();
        if (c.commented) m.comment = wholerun::mistakableComment();
        std::erase_if(m.control, [](const wholerun::ControlRow& r) { return r.keyword == "#statio"; });
        m.cell = [](int, int, int) { return wholerun::stripCell(); };
        for (const wholerun::ControlRow& row : std::vector<wholerun::ControlRow>{
                 {"#rho-mass", "", "", "kg/m3"},
                 {"#migrat", "", "", "", "1"},
                 {"#tracer"},
                 {"#rh1", "", "", "", "", "1.0"},
                 {"#brunne", "r"},
                 {"#infilt", "r"}})
            m.control.push_back(row);
        m.tables["rmas"].rows.clear();
        for (const char* date : {"20200111", "20200121", "20200201"})
            m.tables["rmas"].rows.push_back({{"DATUM", date}, {"RESULT", "1"}, {"RAND", "1"}});
        m.tables["rabe"].fields = WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(),
                                                       {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4}});
        boundary(m, "spl", 1, "1", "100.0");
        boundary(m, "spr", 5, "1", "96.0");
        m.tables["brun"] = {WHOLERUNFIELDS::wells(), {}};
        for (auto [name, is, rate, mig] : {std::tuple{"bpu", 2, "-30.000", "0.0000"},
                                           std::tuple{"bin", 4, "20.000", "5.0000"}}) {
            const std::string col = std::to_string(is);
            m.tables["rast"].rows.push_back({{"NAME", name}, {"IS", col}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"},
                                             {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}, {"FL", "20.00"}});
            m.tables["rabe"].rows.push_back({{"NAME", name}, {"IS", col}, {"JZ", "1"}, {"DATUM", "20200101"},
                                             {"NB", "1"}, {"RANDWERT", rate}, {"MIG1", mig}});
            m.tables["brun"].rows.push_back({{"NAME", name}, {"IS", col}, {"JZ", "1"},
                                             {"X", wholerun::fixed(m.centreX(is), 2)},
                                             {"Y", wholerun::fixed(m.centreY(1), 2)}, {"NAME_EXT", name}});
        }
        for (NamedRow& r : m.tables["rabe"].rows)
            if (r["NAME"] == "spl" || r["NAME"] == "spr") r["MIG1"] = "1.0000";
        m.tables["infi"] = {{{"VON", 'C', 12}, {"LUPEV", 'C', 1}, {"ISV", 'N', 4}, {"JZV", 'N', 4},
                             {"NACH", 'C', 12}, {"LUPEN", 'C', 1}, {"ISN", 'N', 4}, {"JZN", 'N', 4},
                             {"PROZENT1", 'N', 6, 2}, {"MIG1GR", 'N', 10, 4}, {"MIG1GRE", 'N', 4},
                             {"COM", 'C', 20}},
                            {{{"VON", "bpu"}, {"ISV", "2"}, {"JZV", "1"}, {"NACH", "bin"}, {"ISN", "4"},
                              {"JZN", "1"}, {"PROZENT1", c.percent}, {"MIG1GR", c.limit}}}};
        const ModelRun run = wholerun::runModel(m, "infiltration");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const char* label : {"202001.11", "202001.21", "202002.01"}) {
            SCOPED_TRACE(label);
            const std::vector<Record> pumped = run.where(label, "rand", "NAME", "bpu");
            const std::vector<Record> infiltrated = run.where(label, "rand", "NAME", "bin");
            ASSERT_EQ(pumped.size(), 2u) << "its screen and the well";
            ASSERT_EQ(infiltrated.size(), 2u) << "its screen and the well";
            for (const Record& r : pumped) {
                EXPECT_NEAR(number(r, "QR"), -30.0, 1e-3);
                EXPECT_NEAR(number(r, "RH1"), 1.0, 1e-6) << "the aquifer's water";
            }
            for (const Record& r : infiltrated) {
                EXPECT_NEAR(number(r, "QR"), 20.0, 1e-3) << "its own rate";
                // The water the other well pumped up to the interval's
                // start: none in the first.
                const bool first = std::string(label) == "202001.11";
                EXPECT_NEAR(number(r, "RH1"), first ? 0.0 : c.infiltrated, 1e-6) << run.report();
            }
        }
    }
}

// Two layers: the upper (bottom 100 m, 10 m thick) dry above heads of 95 m
// in the lower (bottom 50 m, 50 m thick), given on the outer faces of the
// lower layer's end cells. A well pumps 864 m3/d from a screen in the upper
// layer of cell 3, a given flow takes 100 m3/d out of the upper layer of
// cell 2, and the upper layer of cell 4 has a recharge of -100e-9 m/s
// (evaporation from the groundwater). None of them can take water from a
// dry cell: each is noted once with its cell, named by its column, row and
// layer, and its rate, the well's level is left empty and its flow is 0,
// and the balance of the run counts neither the given flow nor the
// recharge: it closes. The same strip as layers 100 and 101 of a grid of
// 101 (the 99 above without thickness) names the same cells in layer 100,
// where a name of fixed width ran the layer into the row.
TEST_F(BoundaryKinds, WithdrawalsFromDryCellsAreNotedAndNotCounted) {
    for (const int layers : {2, 101}) {
        SCOPED_TRACE(layers);
        const int upper = layers - 1;
        Model m = strip();
        m.layers = layers;
        m.cell = [upper](int is, int, int mg) {
            NamedRow c = mg < upper    ? wholerun::aquifer(110.0, 0.0, "1.00", -4, 95.0)
                         : mg == upper ? wholerun::aquifer(100.0, 10.0, "1.00", -4, 95.0)
                                       : wholerun::aquifer(50.0, 50.0, "1.00", -4, 95.0);
            if (mg == upper && is == 4) c["GWR"] = "-100.0";
            return c;
        };
        m.control.erase(m.control.begin() + 9);  // transient
        m.control.push_back({"#brunne", "r"});
        boundary(m, "spl", 1, "1", "95.0", {}, 1, layers);
        boundary(m, "spr", 5, "1", "95.0", {}, 1, layers);
        boundary(m, "qdr", 2, "2", "-100.0", {}, 1, upper);
        m.tables["rast"].rows.push_back({{"NAME", "brn"},
                                         {"IS", "3"},
                                         {"JZ", "1"},
                                         {"MG", "0"},
                                         {"ART", "b"},
                                         {"STEU", "q"},
                                         {"ZEIT", "s"},
                                         {"D_R", "0.15"}});
        m.tables["rast"].rows.push_back({{"NAME", "brn"},
                                         {"IS", "3"},
                                         {"JZ", "1"},
                                         {"MG", std::to_string(upper)},
                                         {"ART", "b"},
                                         {"STEU", "q"},
                                         {"ZEIT", "s"}});
        for (const char* date : {"20200101", "20200201"})
            m.tables["rabe"].rows.push_back({{"NAME", "brn"},
                                             {"IS", "3"},
                                             {"JZ", "1"},
                                             {"DATUM", date},
                                             {"NB", "1"},
                                             {"HZ", "q"},
                                             {"RANDWERT", "-864.0"}});
        m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                            {{{"NAME", "brn"},
                              {"IS", "3"},
                              {"JZ", "1"},
                              {"X", wholerun::fixed(m.centreX(3), 2)},
                              {"Y", wholerun::fixed(m.centreY(1), 2)},
                              {"NAME_EXT", "well"}}}};
        const ModelRun run = wholerun::runModel(m, "dry_withdrawals_" + std::to_string(layers));
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string& c = run.console;
        expectPlace(c, R"(takes no water from\s+01\.01\.2020 on: the cell of its screen in)", {3, 1, upper});
        EXPECT_NE(c.find("rate of -8.64000E+02 m3/d"), std::string::npos) << c;
        // Each note of a dry cell from its start, found by its rate.
        const auto note = [&c](const std::string& rate) {
            const size_t at = c.find("is dry from 01.01.2020 on: the\n              withdrawal of " + rate);
            return at == std::string::npos ? std::string() : c.substr(c.rfind("The cell of", at), 400);
        };
        expectPlace(note("-1.00000E+02 m3/d"), "The cell of", {2, 1, upper});
        EXPECT_NE(note("-1.00000E+02 m3/d").find("condition qdr "), std::string::npos) << c;
        expectPlace(note("-8.64000E+01 m3/d   of its recharge"), "The cell of", {4, 1, upper});
        EXPECT_EQ(c.find("Groundwater recharge"), std::string::npos) << "no recharge was taken";
        const std::vector<Record> well = run.where(kEnd, "rand", "NAME", "brn");
        ASSERT_EQ(well.size(), 2u) << "its screen and the well";
        for (const Record& r : well) {
            EXPECT_EQ(r.at("HR"), "") << "no level of a dry well";
            EXPECT_EQ(number(r, "QR"), 0.0);
        }
        EXPECT_EQ(number(result(run, "qdr"), "QR"), 0.0);
        // The run's balance: what the run stored is what came in.
        const size_t at = c.rfind("volume balance error");
        ASSERT_NE(at, std::string::npos);
        EXPECT_LT(std::fabs(std::stod(c.substr(c.find(':', at) + 1))), 1.0) << c.substr(at, 80);
    }
}

// A given withdrawal of 2,000 m3/d from the east end cell of a strip of ten
// cells (bottom 90 m, 10 m thick, heads of 95 m, ne 0.2, 10,000 m2), fed by
// the strip's storage, in daily steps for 30 days: the mine of kind t at 95
// m in cell 9 takes water only out of the aquifer, which stands below it
// throughout, and so gives none (the head of kind 1 in cell 1 holds the
// strip's far end at 95 m, and what it gives stays far below a cubic metre
// in the month). The cell
// gives the withdrawal of a step only when its water above its bottom and
// what flows in over the step hold it: it drains by 2,000 m3 less its
// inflow a day, and a step that would take it below its bottom takes
// nothing. So a day that takes the 2,000 m3 ends above the bottom, a day
// that takes nothing started with less than 2,000 / (0.2 x 10,000 m2) = 1 m
// of water and rises by its inflow, and every day takes all or nothing.
// Each time the cell cannot give it after having given it the condition is
// named with its rate (SOVIER 331), once in each such spell.
// The strip of ten cells with the withdrawal of 2,000 m3/d from its east
// end cell over January 2021, in steps of at most dtmax days (sub-steps of
// at most dtimax), its result tables at the end.
Model drySpellStrip(const std::string& dtmax = "1", const std::string& dtimax = "") {
    Model m = volumeStrip("20210131", dtmax, dtimax, "0.5", {});
    m.tables["rast"].rows.pop_back();  // no filling head
    m.tables["rabe"].rows.pop_back();
    m.cell = [](int, int, int) { return wholerun::aquifer(90.0, 10.0, "1.00", -4, 95.0); };
    wholerun::addBoundary(m, {{"NAME", "spt"}, {"IS", "9"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "t"}}, "95.0",
                          "20210101");
    wholerun::addBoundary(m, {{"NAME", "qdr"}, {"IS", "10"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "-2000.0",
                          "20210101");
    return m;
}

// The results of every day's end of January 2021 (2 to 31 January), in
// place of the model's result times; their labels.
std::vector<std::string> januaryDays(Model& m) {
    m.tables["rmas"].rows.clear();
    std::vector<std::string> labels;
    for (int d = 2; d <= 31; ++d) {
        const std::string day = (d < 10 ? "0" : "") + std::to_string(d);
        m.tables["rmas"].rows.push_back({{"DATUM", "202101" + day}, {"RESULT", "1"}, {"RAND", "1"}});
        labels.push_back("202101." + day);
    }
    return labels;
}

TEST_F(BoundaryKinds, AWithdrawalTheCellCannotGiveIsNamedInEachDrySpell) {
    Model m = drySpellStrip();
    const std::vector<std::string> labels = januaryDays(m);
    const ModelRun run = wholerun::runModel(m, "dry_spells");
    ASSERT_EQ(run.status, 0) << run.report();
    double start = 95.0;
    size_t spells = 0;
    bool took = true;
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        const double h = number(run.cell(label, 10, 1, 1), "H");
        const std::vector<Record> rows = run.where(label, "rand", "NAME", "qdr");
        ASSERT_FALSE(rows.empty()) << run.report();
        const double q = number(rows.front(), "QR");
        if (q < 0.0) {
            EXPECT_NEAR(q, -2000.0, 0.01) << "all of it";
            EXPECT_GT(h, 90.0) << "a day that takes it ends above the bottom";
        } else {
            EXPECT_EQ(q, 0.0) << "or nothing";
            EXPECT_LT(start - 90.0, 1.0) << "the day began with less water than it takes";
            EXPECT_GT(h, start) << "the cell fills by its inflow";
            if (took) ++spells;
        }
        took = q < 0.0;
        start = h;
    }
    EXPECT_GE(spells, 2u) << "the strip's cell falls dry, fills and falls dry again";
    // The mine of kind t gives nothing, and the withdrawals taken come from
    // the strip's storage: ne A (95 - h) over its cells at the end.
    double taken = 0.0, lost = 0.0;
    for (const std::string& label : labels) {
        const std::vector<Record> mine = run.where(label, "rand", "NAME", "spt");
        ASSERT_EQ(mine.size(), 1u) << run.report();
        EXPECT_EQ(number(mine.front(), "QR"), 0.0) << label;
        EXPECT_NEAR(number(mine.front(), "HR"), number(run.cell(label, 9, 1, 1), "H"), 1e-3) << label;
        taken += number(run.where(label, "rand", "NAME", "qdr").front(), "QR");
    }
    for (int is = 1; is <= 10; ++is) lost += 0.2 * 10000.0 * (95.0 - number(run.cell(labels.back(), is, 1, 1), "H"));
    EXPECT_NEAR(lost, -taken, 0.0005 * 0.2 * 10000.0 * 10.0) << "the heads' loss to their 3 decimals";
    const std::string note = "condition qdr              is not taken while the";
    size_t named = 0;
    for (size_t at = run.console.find(note); at != std::string::npos; at = run.console.find(note, at + 1)) ++named;
    EXPECT_EQ(named, spells) << run.console;
    EXPECT_NE(run.console.find("withdrawal of -2.00000E+03 m3/d   of the boundary"), std::string::npos);
    expectRunBalanceCloses(run.console);
}

// The same strip in one step of 30 days, its sub-steps of a quarter day:
// its cell falls dry, fills and falls dry again within the step. The
// condition is named once in the step (SOVIER 331, where it was named in
// every spell), and the step's end counts its further spells (SOVIER 334).
// The step's mean withdrawal in the result table is 2,000 m3/d times the
// share of the step in which it was taken, between none and the whole
// rate, and the run's balance closes to 1e-5: a sub-step that drew the
// cell below its bottom by less than #epsv took the withdrawal whole,
// and the next one started from the bottom, so that the storage's change
// missed the withdrawal by the water drawn below it (1.6 m3 of 12,000).
TEST_F(BoundaryKinds, AWithdrawalFallingDryAgainWithinAStepIsNamedOnceAndCounted) {
    const ModelRun run = wholerun::runModel(drySpellStrip("30", "0.25"), "dry_spells_step");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string note = "condition qdr              is not taken while the";
    EXPECT_EQ(occurrencesIn(run.console, note), 1u) << run.console;
    const size_t counted = run.console.find("The withdrawal of the boundary condition qdr\n");
    ASSERT_NE(counted, std::string::npos) << run.console;
    const std::string text = run.console.substr(counted, 300);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, std::regex(R"(\s+([0-9]+) times more\s+in the step to 31\.01\.2021)")))
        << text;
    const int spells = std::stoi(found[1]) + 1;
    EXPECT_GE(spells, 2) << text;
    const double q = number(run.where("202101.31", "rand", "NAME", "qdr").front(), "QR");
    EXPECT_LT(q, 0.0);
    EXPECT_GT(q, -2000.0);
    expectRunBalanceCloses(run.console);
}

}  // namespace

namespace {

// A mine of kind t in cell 5 of a closed strip of ten cells (bottom 90 m,
// 10 m thick, heads of 95 m, ne 0.2, 10,000 m2) over January 2021 in daily
// steps holds its cell's own head and takes water only out of the aquifer:
// at 94 m it drains the strip, its cell at 94 m every day; at 96 m it gives
// nothing (its upper rate limit is 0) and every head stays at 95 m; with
// qmin -1 and qmax 1 m3/s (calendar runs take their limits per second) it
// gives water too, its cell at 96 m every day. The strip's storage changes
// by what the mine gives, day by day and over the month: ne A (h - 95) over
// its cells by hand.
TEST_F(BoundaryKinds, AMineOfKindTTakesWaterOnlyOutOfTheAquiferUnlessQmaxGivesMore) {
    struct Case {
        const char* what;
        double level;
        bool limits;
    };
    for (const Case& c : {Case{"94 m", 94.0, false}, Case{"96 m", 96.0, false}, Case{"96 m with its limits", 96.0, true}}) {
        SCOPED_TRACE(c.what);
        Model m = volumeStrip("20210131", "1", "", "0.5", {});
        m.tables["rast"].rows.clear();
        m.tables["rabe"].rows.clear();
        m.cell = [](int, int, int) { return wholerun::aquifer(90.0, 10.0, "1.00", -4, 95.0); };
        NamedRow node = {{"NAME", "spt"}, {"IS", "5"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "t"}};
        if (c.limits) node.insert({{"QMIN", "-1.000"}, {"QMINE", "0"}, {"QMAX", "1.000"}, {"QMAXE", "0"}});
        wholerun::addBoundary(m, node, wholerun::fixed(c.level, 1), "20210101");
        const std::vector<std::string> labels = januaryDays(m);
        const ModelRun run = wholerun::runModel(m, "timed_mine");
        ASSERT_EQ(run.status, 0) << run.report();
        const bool gives = c.level < 95.0 || c.limits;
        double brought = 0.0, before = 0.0;
        for (const std::string& label : labels) {
            SCOPED_TRACE(label);
            const std::vector<Record> mine = run.where(label, "rand", "NAME", "spt");
            ASSERT_EQ(mine.size(), 1u) << run.report();
            const double q = number(mine.front(), "QR");
            double stored = 0.0;
            for (int is = 1; is <= 10; ++is) {
                const double h = number(run.cell(label, is, 1, 1), "H");
                stored += 0.2 * 10000.0 * (h - 95.0);
                if (!gives) {
                    EXPECT_NEAR(h, 95.0, 1e-3) << is;
                } else {
                    EXPECT_TRUE(c.level < 95.0 ? h < 95.0 + 1e-3 : h > 95.0 - 1e-3) << is;
                }
            }
            if (gives) {
                EXPECT_NEAR(number(run.cell(label, 5, 1, 1), "H"), c.level, 1e-3);
                EXPECT_TRUE(c.level < 95.0 ? q < 0.0 : q > 0.0) << q;
            } else {
                EXPECT_EQ(q, 0.0);
            }
            brought += q;  // m3/d x one day
            EXPECT_NEAR(stored - before, q, 0.0005 * 0.2 * 10000.0 * 10.0 + 1e-4 * std::fabs(q))
                << "the day's storage change is what the mine gave";
            before = stored;
        }
        expectRunBalanceCloses(run.console);
        if (gives) {
            EXPECT_GT(std::fabs(brought), 100.0) << "it moved water";
        }
    }
}

// A given head of a step series holds its row's value from that row to the
// next, and no longer than its last row: from the last row's time on (and
// before its first row) the head gives nothing and its cell is free, and
// the build names the condition (RAVIER 120, 121) with the step and the row,
// as dates in calendar time and in the run's unit in another time unit (120
// in hours said "96" with no unit), each time without the blanks of its
// column. The strip of ten days in daily steps,
// 90 m held on the eastern face from the start; "spl" on the western face of
// cell 1 with the rows of each case. While spl holds 93 m the heads lie on
// the line from 93 m at x = 0 to 90 m at x = 500 m and spl gives T W 3 / 500
// = 1.2e-3 m3/s (103.68 m3/d); while it is free every cell stands at 90 m
// and its result row shows no flow.
TEST_F(BoundaryKinds, AGivenHeadsStepSeriesHoldsFromItsFirstRowToItsLast) {
    struct Case {
        const char* what;
        const char* unit;                                       // "" calendar time
        std::vector<std::pair<std::string, std::string>> rows;  // time, head
        std::string held, free;  // result times with spl holding 93 m and free
        int said;                // the note of the case
        std::string step, row;   // the step and the row it names
    };
    const Case cases[] = {
        {"a series ending before the run's end", "", {{"20200101", "93.0"}, {"20200105", "97.0"}}, "20200103",
         "20200107", 120, "05.01.2020", "05.01.2020"},
        {"a series beginning after the run's start", "", {{"20200103", "93.0"}, {"20200111", "93.0"}}, "20200107",
         "20200102", 121, "01.01.2020", "03.01.2020"},
        {"a series in hours ending before the run's end", "hour", {{"0.00", "93.0"}, {"96.00", "97.0"}}, "72",
         "168", 120, "96 h", "96 h"},
        {"a series in hours beginning after the run's start", "hour", {{"48.00", "93.0"}, {"240.00", "93.0"}},
         "168", "24", 121, "0 h", "48 h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = strip();
        const bool calendar = std::string(c.unit).empty();
        // The result folders are labelled yyyymm.dd in calendar time, by
        // the whole units of the time else.
        auto label = [&](const std::string& t) { return calendar ? t.substr(0, 6) + "." + t.substr(6) : t; };
        const std::string start = calendar ? "20200101" : "0.00";
        if (calendar) {
            m.control = wholerun::calendarRun("20200101", "20200111");
            for (projecttest::ControlRow& r : m.control)
                if (r.keyword == "#dtmax") r.real = "1";
        } else {
            m.control = wholerun::unitRun(c.unit, 0.0, 240.0, 24.0);
        }
        m.control.insert(m.control.end(), {{"#rmaske", "r"}, {"#rast-d", "r"}, {"#rabe-d", "r"}});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(calendar), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(calendar), {}};
        m.tables["rast"].rows.clear();
        for (const std::string& t : {c.held, c.free})
            m.tables["rmas"].rows.push_back(
                {{calendar ? "DATUM" : "ZEIT", calendar ? t : t + ".00"}, {"RESULT", "1"}, {"RAND", "1"}});
        wholerun::addBoundary(m, {{"NAME", "spr"}, {"IS", "5"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "90.0",
                              start);
        boundary(m, "spl", 1, "1", "", {{"ZEIT", "s"}});
        const std::string timeField = m.tables["rabe"].fields.at(5).name;
        for (const auto& [time, head] : c.rows)
            m.tables["rabe"].rows.push_back(
                {{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {timeField, time}, {"RANDWERT", head}});
        const ModelRun run = wholerun::runModel(m, "series_ends");
        ASSERT_EQ(run.status, 0) << run.report();
        for (int is = 1; is <= 5; ++is) {
            SCOPED_TRACE(is);
            EXPECT_NEAR(number(run.cell(label(c.held), is, 1, 1), "H"), 93.0 - 3.0 * (is - 0.5) / 5.0, 2e-3)
                << run.report();
            EXPECT_NEAR(number(run.cell(label(c.free), is, 1, 1), "H"), 90.0, 2e-3) << run.report();
        }
        const std::vector<Record> held = run.where(label(c.held), "rand", "NAME", "spl");
        ASSERT_EQ(held.size(), 1u) << run.report();
        EXPECT_NEAR(number(held.front(), "QR"), kT * kWidth * 3.0 / 500.0 * kDay, 0.001 * 103.68);
        for (const Record& r : run.where(label(c.free), "rand", "NAME", "spl"))
            EXPECT_EQ(r.at("QR").empty() ? 0.0 : number(r, "QR"), 0.0);
        const std::string note = "Message  " + std::to_string(c.said) + " in RAVIER";
        const size_t at = run.console.find(note);
        ASSERT_NE(at, std::string::npos) << run.report();
        // The note's text up to the next message, its lines joined.
        std::string text = run.console.substr(at, 500);
        // The times stand without the blanks of their columns: "96 h on",
        // "row of 96 h.", not "96 h         on".
        EXPECT_NE(text.find(c.step + " on"), std::string::npos) << text;
        EXPECT_NE(text.find(c.row + (c.said == 120 ? "." : ":")), std::string::npos) << text;
        for (char& ch : text)
            if (ch == '\n') ch = ' ';
        auto squeezed = [](std::string t) {
            std::string out;
            for (char ch : t)
                if (!(ch == ' ' && !out.empty() && out.back() == ' ')) out += ch;
            return out;
        };
        text = squeezed(text);
        EXPECT_NE(text.find("spl"), std::string::npos) << text;
        EXPECT_NE(text.find("from " + c.step + " on"), std::string::npos) << text;
        EXPECT_NE(text.find("row of " + c.row), std::string::npos) << text;
        EXPECT_EQ(run.console.find("Message  " + std::to_string(241 - c.said) + " in RAVIER"), std::string::npos)
            << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
    }
}

// A leakage bed (kind 3) with a head hmin gives no inflow while the aquifer
// stands below hmin, and feeds it while it stands at or above: the head of
// the step decides, not that of its start. The strip closed on every side
// (specific storage 1e-4 1/m over 20 m: 20 m3 a metre and cell), from 98 m, takes 86.4
// m3/d into cell 2; in cell 3 a bed of leakance 1e-5 m2/s (kf 1e-5, 1 m2, 1 m)
// leads to an outer head of 110 m; steps of a day with their results (the
// first day in the growing sub-steps of a run's start, the aquifer below
// hmin throughout). Each day the bed gives C (110 - h3) at the day's end where h3 stands at or
// above hmin, and nothing where below; the strip's storage grows by what
// both give (86.4 m3/d alone would lift it by 0.864 m a day).
TEST_F(BoundaryKinds, ALeakageBedsHminIsDecidedOnTheHeadOfTheStep) {
    constexpr double kC = 1e-5;
    for (const char* hmin : {"99.50", "100.40"}) {
        SCOPED_TRACE(std::string("hmin ") + hmin);
        Model m;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0);
            return c;
        };
        m.control = wholerun::calendarRun("20200101", "20200104");
        for (projecttest::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
        m.control.insert(m.control.end(), {{"#rmaske", "r"}, {"#rast-d", "r"}, {"#rabe-d", "r"}});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {}};
        for (const char* date : {"20200102", "20200103", "20200104"})
            m.tables["rmas"].rows.push_back({{"DATUM", date}, {"RESULT", "1"}, {"RAND", "1"}});
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
        boundary(m, "inj", 2, "2", "86.4");
        boundary(m, "bed", 3, "3", "110.0",
                 {{"KFK", "1.00"}, {"KEK", "-5"}, {"D_R", "1.00"}, {"FL", "1.00"}, {"HMIN", hmin}});
        const ModelRun run = wholerun::runModel(m, "leakage_hmin");
        ASSERT_EQ(run.status, 0) << run.report();
        double before = 5 * 98.0, fed = 0.0;
        for (const char* label : {"202001.02", "202001.03", "202001.04"}) {
            SCOPED_TRACE(label);
            double sum = 0.0;
            for (int is = 1; is <= 5; ++is) sum += ModelRun::number(run.cell(label, is, 1, 1), "H");
            const double h3 = ModelRun::number(run.cell(label, 3, 1, 1), "H");
            const std::vector<Record> rows = run.where(label, "rand", "NAME", "bed");
            ASSERT_EQ(rows.size(), 1u) << run.report();
            const double q = rows[0].at("QR").empty() ? 0.0 : number(rows[0], "QR");
            const bool open = h3 >= std::stod(hmin);
            if (open) fed += 1.0;
            EXPECT_NEAR(q, open ? kC * (110.0 - h3) * kDay : 0.0, 0.002 * kC * 12.0 * kDay) << h3;
            // The storage: 20 m3 a metre and cell.
            EXPECT_NEAR(20.0 * (sum - before), 86.4 + q, 0.01 * (86.4 + q));
            before = sum;
        }
        // The bed opens on the second day (hmin 99.5) or the third (100.4).
        EXPECT_EQ(fed, std::string(hmin) == "99.50" ? 2.0 : 1.0);
    }
}

}  // namespace

namespace {

// The names of the rows of a given flow: "qex", and under #lokale the two
// more that share its cell's middle sub-column.
std::string sharedName(int s) {
    return s == 1 ? "qex" : s == 2 ? "qey" : "qez";
}

// Replaces the given flow of the model's last boundary rows (its node and
// its value) by three of a third of the rate, named by sharedName, each
// placed by place(node, s) for s = 1 to 3.
template <class Place>
void inThirds(Model& m, double rate, Place place) {
    const NamedRow first = m.tables["rast"].rows.back();
    m.tables["rast"].rows.pop_back();
    m.tables["rabe"].rows.pop_back();
    for (int s = 1; s <= 3; ++s) {
        NamedRow n = first;
        n["NAME"] = sharedName(s);
        place(n, s);
        wholerun::addBoundary(m, n, wholerun::fixed(rate / 3.0, 3), "0.00");
    }
}

// A given withdrawal with a lower head limit at the bottom of its cell:
// an unconfined strip of 13 cells of dx x dy (bottom 90 m, 10 m thick, kf
// 1e-3 m/s = 86.4 m/d, ne 0.2, from 95 m), heads of 95 m given in cells 2
// and 12, the withdrawal in cell 7 with hmin 90 m, in steps of a day (or
// 24 h) for 60 days, the results of every day. Between a given head and
// cell 7, L = 5 dx apart, Dupuit's flow over the width dy is
// K dy (s1^2 - s7^2) / (2 L) with the saturated thicknesses s above the
// bottom, so that the strip reaches its steady state within the run:
// - a withdrawal larger than 2 K dy 5^2 / (2 L) (432 m3/d on cells of
//   10 x 10 m, 108 m3/d on cells of 20 x 5 m) draws cell 7 to 90 m, where
//   it is held from then on, each day's head at 90 m within 1 mm, and takes
//   what both sides deliver at s7 = 0, not its rate; the cell is not named
//   dry (it gives what it takes);
// - a withdrawal of 200 m3/d on cells of 10 x 10 m never reaches the
//   limit: it takes its rate, and 17.28 m2/d (25 m2 - s7^2) = 200 m3/d
//   leaves s7 = 3.66413 m.
// The held cell keeps its limit and its flow after a restart on day 30,
// and in a magnifier of 3 x 1 cells over cell 7 with the withdrawal in
// its middle (the given heads still 5 dx from it), and under #lokale with
// cell 7 divided 3 x 3, a third of the rate on each sub-cell of its middle
// sub-column (on the coarse cell's centre line), in days, in hours and on
// cells of 20 x 5 m, the rows together taking the same Dupuit's flow by
// hand (0.5 %) and the coarse run's within 1e-3 m3/d, on no day turning
// sign or passing the rate. An inflow of 1000 m3/d
// with hmax 96 m is held there alike and gives what flows off to both
// given heads: 17.28 m2/d (36 - 25) m2 = 190.08 m3/d. A withdrawal held
// at 90 m that falls to 200 m3/d on day 30 takes its rate again, less
// than holding needs, and the cell rises to 93.664 m. The free 200 m3/d
// take their rate and leave s7 = 3.66413 m alike as thirds on the middle
// sub-column under #lokale and on the middle column of a magnifier of
// 3 x 3 over cell 7, in days and in hours.
//
// Every day's balance closes: the storage's change is the sources and
// sinks. Where the grid is the chain of the strip's cells, the solves'
// incomplete factorisation is exact and each day misses no more than
// 1e-6 of the water it moved (its inflow and outflow); sub-cells make
// the grid a mesh, whose solves stop once their residuals carry the
// step's water to 1e-4 of it: each day within 1e-4 of its water.
TEST_F(BoundaryKinds, AGivenFlowAtItsHeadLimitIsHeldThereWithoutSwitching) {
    struct Case {
        const char* name;
        const char* unit;
        double dx, dy, rate;
        bool held;
        bool restart = false;    // saved at day 30 and restarted there
        bool magnifier = false;  // cell 7 in a magnifier of 3 x 1, the withdrawal in its middle
        double hmin = 90.0, hmax = 200.0;
        double later = 0.0;  // the rate from day 30 on, where given (a step series)
        bool lokale = false;  // cell 7 divided 3 x 3 by #lokale, a third of the rate on each middle sub-cell
        int magnifierRows = 1;  // 3: the magnifier 3 x 3, a third of the rate on each cell of its middle column
    };
    const double K = 86.4;  // m/d
    // What each case's given flow takes at the end, m3/d.
    std::map<std::string, double> endFlows;
    for (const Case& c :
         {Case{"hmin_held_days", "day", 10.0, 10.0, -1000.0, true},
          Case{"hmin_held_hours", "hour", 10.0, 10.0, -1000.0, true},
          Case{"hmin_held_oblong", "day", 20.0, 5.0, -1000.0, true},
          Case{"hmin_free_days", "day", 10.0, 10.0, -200.0, false},
          Case{"hmin_held_restart", "day", 10.0, 10.0, -1000.0, true, true},
          Case{"hmin_held_magnifier", "day", 10.0, 10.0, -1000.0, true, false, true},
          Case{"hmax_held_days", "day", 10.0, 10.0, 1000.0, true, false, false, 80.0, 96.0},
          Case{"hmin_released", "day", 10.0, 10.0, -1000.0, false, false, false, 90.0, 200.0, -200.0},
          Case{"hmin_held_lokale", "day", 10.0, 10.0, -1000.0, true, false, false, 90.0, 200.0, 0.0, true},
          Case{"hmin_held_lokale_hours", "hour", 10.0, 10.0, -1000.0, true, false, false, 90.0, 200.0, 0.0, true},
          Case{"hmin_held_lokale_oblong", "day", 20.0, 5.0, -1000.0, true, false, false, 90.0, 200.0, 0.0, true},
          Case{"hmax_held_lokale", "day", 10.0, 10.0, 1000.0, true, false, false, 80.0, 96.0, 0.0, true},
          Case{"hmin_free_lokale", "day", 10.0, 10.0, -200.0, false, false, false, 90.0, 200.0, 0.0, true},
          Case{"hmin_free_lokale_hours", "hour", 10.0, 10.0, -200.0, false, false, false, 90.0, 200.0, 0.0, true},
          Case{"hmin_free_magnifier3", "day", 10.0, 10.0, -200.0, false, false, true, 90.0, 200.0, 0.0, false, 3},
          Case{"hmin_free_magnifier3_hours", "hour", 10.0, 10.0, -200.0, false, false, true, 90.0, 200.0, 0.0, false,
               3}}) {
        SCOPED_TRACE(c.name);
        const double unit = std::string(c.unit) == "hour" ? 24.0 : 1.0;
        std::vector<std::string> labels;
        for (int day = 1; day <= 60; ++day) labels.push_back(std::to_string(static_cast<int>(day * unit)));
        const auto model = [&](int days) {
            Model m = wholerun::steadyStrip(13);
            m.dx = std::vector<double>(13, c.dx);
            m.dy = {c.dy};
            m.control = wholerun::unitRun(c.unit, 0.0, days * unit, unit);
            m.control.insert(m.control.end(), {{"#rmaske", "r"}, {"#rast-d", "r"}, {"#rabe-d", "r"}});
            if (c.restart) m.control.push_back({"#retten", "", "", "", "", wholerun::fixed(30.0 * unit, 4)});
            m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
            m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
            for (int day = 1; day <= days; ++day)
                m.tables["rmas"].rows.push_back(
                    {{"ZEIT", labels[static_cast<size_t>(day - 1)] + ".00"}, {"RESULT", "1"}, {"RAND", "1"}});
            m.cell = [&](int is, int, int) {
                NamedRow r = wholerun::aquifer(90.0, 10.0, "1.00", -3, 95.0);
                if (c.lokale) r["R"] = is == 7 ? "x" : "";
                return r;
            };
            for (auto [name, is] : {std::pair{"fh1", 2}, std::pair{"fh2", 12}})
                wholerun::addBoundary(
                    m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
                    "95.0", "0.00");
            wholerun::addBoundary(m,
                                  {{"NAME", "qex"},
                                   {"IS", "7"},
                                   {"JZ", "1"},
                                   {"MG", "1"},
                                   {"ART", "2"},
                                   {"HMIN", wholerun::fixed(c.hmin, 2)},
                                   {"HMAX", wholerun::fixed(c.hmax, 2)}},
                                  wholerun::fixed(c.rate, 3), "0.00");
            if (c.lokale) {
                // A third of the rate on each sub-cell of cell 7's middle
                // sub-column, which stands where the coarse cell's centre
                // does ("qex" on the south one).
                m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
                m.control.push_back({"#lokale", "", "", "", "3"});
                m.tables["rast"].fields = WHOLERUNFIELDS::with(
                    m.tables["rast"].fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
                inThirds(m, c.rate, [&](NamedRow& n, int s) {
                    n["X"] = wholerun::fixed(m.centreX(7), 2);
                    n["Y"] = wholerun::fixed(m.centreY(1) + (s - 2) * c.dy / 3.0, 2);
                    n["NAME_EXT"] = n["NAME"];
                });
            }
            if (c.later != 0.0) {
                m.tables["rast"].rows.back()["ZEIT"] = "s";
                // Its rows at the start, on day 30 and at the run's end.
                for (double day : {30.0, 60.0})
                    m.tables["rabe"].rows.push_back(
                        {{"NAME", "qex"},
                         {"IS", "7"},
                         {"JZ", "1"},
                         {"MG", "1"},
                         {m.tables["rabe"].fields.at(5).name, wholerun::fixed(day * unit, 2)},
                         {"RANDWERT", wholerun::fixed(c.later, 3)}});
            }
            // An observation well in cell 7, dry while its cell is held at its
            // bottom: the run names it once, with the time in the run's unit.
            m.control.insert(m.control.end(), {{"#pest-d", "r"}, {"#pebe-d", "r"}});
            m.tables["pest"] = {WHOLERUNFIELDS::observationWells(),
                                {{{"NAME_EXT", "ow7"},
                                  {"X", wholerun::fixed(m.centreX(7), 2)},
                                  {"Y", wholerun::fixed(m.centreY(1), 2)},
                                  {"LUPE", "0"},
                                  {"IS", "7"},
                                  {"JZ", "1"},
                                  {"MG", "1"},
                                  {"WEIGHT", "1"}}}};
            m.tables["pebe"] = {
                {{"NAME_EXT", 'C', 16}, {"ZEIT", 'N', 12, 4}, {"H", 'N', 8, 2}, {"BEW", 'C', 1}},
                {{{"NAME_EXT", "ow7"}, {"ZEIT", labels.back() + ".0000"}, {"H", "90.50"}}}};
            if (c.magnifier) {
                m.control.push_back({"#lupe", "r"});
                m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                                    {{{"KZ", "1"},
                                      {"NAME", "m1"},
                                      {"ITEIL", "3"},
                                      {"JTEIL", std::to_string(c.magnifierRows)},
                                      {"I1", "7"},
                                      {"I2", "7"},
                                      {"J1", "1"},
                                      {"J2", "1"}}}};
                for (const char* table : {"rast", "rabe"})
                    for (NamedRow& r : m.tables[table].rows)
                        if (r["NAME"] == "qex") {
                            r["LUPE"] = "1";
                            r["IS"] = "2";
                        }
                m.tables["pest"].rows.front()["LUPE"] = "1";
                m.tables["pest"].rows.front()["IS"] = "2";
                if (c.magnifierRows == 3) {
                    // A third of the rate on each cell of the magnifier's
                    // middle column, which stands where cell 7's centre
                    // line does ("qex" on the south one).
                    inThirds(m, c.rate, [](NamedRow& n, int s) { n["JZ"] = std::to_string(s); });
                    m.tables["pest"].rows.front()["JZ"] = "2";
                }
            }
            return m;
        };
        ModelRun run = wholerun::runModel(model(c.restart ? 30 : 60), c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        if (c.restart) {
            // The restart goes on held at the limit from the saved heads.
            Model restarted = model(60);
            restarted.control.push_back({"#restar", "", "", "", "", wholerun::fixed(30.0 * unit, 4)});
            wholerun::runAgain(restarted, run);
            ASSERT_EQ(run.status, 0) << run.report();
        }
        // The withdrawal's cell: cell 7, or the middle of its magnifier.
        const auto held = [&](const std::string& label) {
            return c.magnifier ? run.cell(label, 2, c.magnifierRows == 3 ? 2 : 1, 1, "res1") : run.cell(label, 7, 1, 1);
        };
        const double L = 5.0 * c.dx;
        // The limit it would pass, and what the given heads bring to the
        // cell standing at it.
        const bool drawn = c.rate < 0.0;
        const double limit = drawn ? c.hmin : c.hmax, sl = limit - 90.0;
        const double dupuit = 2.0 * K * c.dy * (25.0 - sl * sl) / (2.0 * L);
        bool reached = false;
        for (const std::string& label : labels) {
            SCOPED_TRACE(label);
            if (c.later != 0.0 && std::stod(label) >= 30.0 * unit) break;
            const double h = number(held(label), "H");
            EXPECT_LE(drawn ? limit - h : h - limit, 0.001) << "never past its limit";
            if (reached) {
                EXPECT_NEAR(h, limit, 0.001) << "held at its limit once it reached it";
            }
            reached = reached || std::fabs(h - limit) < 0.001;
        }
        const std::string end = labels.back();
        const std::vector<Record> rows = run.where(end, "rand", "NAME", "qex");
        ASSERT_EQ(rows.size(), 1u) << run.report();
        // What the given flow takes (under #lokale its three rows): on no
        // day turning sign nor passing its rate.
        const auto takes = [&](const std::string& label) {
            double q = 0.0;
            for (int s = 1; s <= (c.lokale || c.magnifierRows == 3 ? 3 : 1); ++s) {
                const std::vector<Record> found = run.where(label, "rand", "NAME", sharedName(s));
                EXPECT_EQ(found.size(), 1u) << label;
                if (found.empty()) continue;
                q += number(found.front(), "QR");
                if (c.held && label == end) {
                    EXPECT_NEAR(number(found.front(), "HR"), limit, 0.001) << sharedName(s);
                }
            }
            return q;
        };
        for (const std::string& label : labels) {
            if (c.later != 0.0) break;
            const double q = takes(label);
            EXPECT_GE(drawn ? -q : q, -1e-6) << label << ": it never turns";
            EXPECT_LE(std::fabs(q), std::fabs(c.rate) + 1e-3) << label << ": nor passes its rate";
        }
        endFlows[c.name] = takes(end);
        const double h7 = number(held(end), "H");
        if (c.held) {
            EXPECT_TRUE(reached) << run.report();
            EXPECT_NEAR(h7, limit, 0.001);
            EXPECT_NEAR(takes(end), -dupuit, 0.005 * std::fabs(dupuit)) << "what both sides deliver";
            EXPECT_EQ(run.console.find("is dry from"), std::string::npos) << run.report();
        } else {
            // Held until day 30 where it takes a smaller rate later, that
            // holding the limit would need more than: its rate again.
            EXPECT_EQ(reached, c.later != 0.0);
            const double rate = c.later != 0.0 ? c.later : c.rate;
            EXPECT_NEAR(takes(end), rate, 0.001) << "its rate exactly";
            const double s7 = std::sqrt(25.0 + rate / (2.0 * K * c.dy / (2.0 * L)));
            EXPECT_NEAR(h7, 90.0 + s7, 0.005);
        }
        if (c.held && drawn) {
            const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
            std::smatch said;
            const std::string unitWord = std::string(c.unit) == "hour" ? "h" : "d";
            ASSERT_TRUE(std::regex_search(
                text, said,
                std::regex("The observation well ow7 lies in dry cells at ([0-9.]+) " + unitWord + " ?:")))
                << run.console;
            // Within the first day, when the cell reached its bottom; in
            // the restart's first day, the well said anew in its run.
            const double first = c.restart ? 30.0 * unit : 0.0;
            EXPECT_GT(std::stod(said[1]), first);
            EXPECT_LE(std::stod(said[1]), first + unit);
        }
        // The heads between a given head and cell 7 lie on Dupuit's
        // parabola: s^2 falls linearly from 25 m2 to s7^2.
        const double s7 = h7 - 90.0;
        for (int is = 3; is <= 6; ++is) {
            const double s2 = 25.0 + (s7 * s7 - 25.0) * (is - 2) / 5.0;
            EXPECT_NEAR(number(run.cell(end, is, 1, 1), "H"), 90.0 + std::sqrt(s2), 0.01) << is;
        }
        // Each day's balance, its water the day's inflow and outflow.
        const std::vector<StepWater> days = stepBalances(run.console);
        // A restart's listing holds the days from day 30 on.
        EXPECT_EQ(days.size(), c.restart ? labels.size() - 30 : labels.size()) << run.report();
        const double share = c.lokale || c.magnifier ? 1e-4 : 1e-6;
        double moved = 0.0;  // the run's water, m3
        for (size_t k = 0; k < days.size(); ++k) {
            const StepWater& w = days[k];
            const double water = w.inflow + w.outflow;
            moved += water;
            ASSERT_GT(water, 0.0) << k + 1;
            // The error the listing gives, and its terms as printed (to
            // their six digits).
            EXPECT_LE(std::fabs(w.error), share * water) << "day " << k + 1;
            EXPECT_LE(std::fabs(w.sources - w.change - w.filled), share * water + 1e-5 * std::fabs(w.change))
                << "day " << k + 1 << ": " << w.change << " stored of " << w.sources;
        }
        // The free withdrawal among sub-cells: the run within the days'
        // share of its water (0.078 m3 of some 24,000 m3 moved, 125.6 m3
        // stored).
        expectRunBalanceCloses(run.console, !c.held && share > 1e-6 ? share * moved : 0.0);
    }
    // Under #lokale the coarse run's flows, within 1e-3 m3/d.
    for (const auto& [refined, coarse] : {std::pair{"hmin_held_lokale", "hmin_held_days"},
                                          std::pair{"hmin_held_lokale_hours", "hmin_held_hours"},
                                          std::pair{"hmin_held_lokale_oblong", "hmin_held_oblong"},
                                          std::pair{"hmax_held_lokale", "hmax_held_days"}})
        EXPECT_NEAR(endFlows[refined], endFlows[coarse], 1e-3) << refined;
}

}  // namespace
