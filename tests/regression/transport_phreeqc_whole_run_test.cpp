// The couplings of the transport with PHREEQC through whole runs of the
// built engine, its stand-in as the partner: the file exchange carried
// from step to step, its restart, #mig-bo's share of water, the table
// coupling and the copy of its table at a restart, and the partner
// missing or failing and its answers missing or damaged (the shared models
// in transport_whole_run.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

#include "tests/regression/transport_whole_run.h"

namespace {

using namespace transportcases;

// ---------------------------------------------------------------------------
// The couplings with PHREEQC, its stand-in (tests/engine/transport/
// phreeqc_standin.cpp) as the command file "phreeqc" of the output folder
// (the project's folder). The strip of three cells of 100 m, 10 m thick
// with its bottom at 0 m and its water standing at 5 m (half full), ne 0.20
// and ns 0.15, without a boundary: the water does not move, so that what a
// cell holds at an output time is what the chemistry made of it. Flow steps
// of 5 days (#dtmax), each followed by a transport step that ends with the
// coupling; output times 10, 20 and 30 days.
constexpr double kChemistryStep = 5.0;

Model chemistryStrip(const std::string& name, int components, const std::string& mode, double water = 5.0) {
    Model m = strip(name, 3, 100.0, 100.0, water);
    m.control = wholerun::unitRun("d", 0.0, 30.0, kChemistryStep);
    m.control.push_back({"#migrat", "", "", "", std::to_string(components)});
    m.control.push_back({"#tracer"});
    outputTimes(m, {10.0, 20.0, 30.0});
    resultTimes(m, {10.0, 20.0, 30.0});
    m.programs["phreeqc"] = PHREEQC_STANDIN;
    m.environment = {"STANDIN_MODE=" + mode};
    return m;
}

// The lines of a file the run wrote.
std::vector<std::string> fileLines(const fs::path& file) {
    std::vector<std::string> out;
    std::istringstream in(wholerun::readFile(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The file exchange: "#phreeq" in its row, two components: 1 kg/m3 and the
// last, the pH, 7 (the hydrogen-ion value 1e-7 in the transport). The
// stand-in doubles every value it is given.
Model exchangeStrip(const std::string& name, const std::string& mode = "exchange", double water = 5.0) {
    Model m = chemistryStrip(name, 2, mode, water);
    initialConcentrations(m, 2, {{1, 1}, {2, 1}, {3, 1}});
    for (NamedRow& r : m.tables["anfa"].rows) r["MIG2"] = "7.0000";
    m.control.push_back({"#phreeq"});
    return m;
}

// The exchange of every step carried into the next: after t days the
// partner has doubled the values t / 5 times, the concentration is
// 2^(t / 5) kg/m3 and the pH 7 - (t / 5) log10 2. The files of the last
// step: transport.out with the values as the transport left them at 30
// days (the fifth doubling), the share of water of each half-full cell 0.5
// (h / D), phreeqc.info of a later exchange of the run. Each step's
// balance holds the mass of the doubled concentration and books what the
// partner added as its sources: half of the mass at the step's end.
void fileExchange() {
    Model m = exchangeStrip("exch");
    // A head held at the water's level in the first cell, which moves no
    // water: the boundary table shows the cell's concentration and pH.
    node(m, "fix", 1, 1, 1, "1", {{0.0, 5.0}}, {1.0, 7.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    for (NamedRow& r : m.tables["rmas"].rows) r["RAND"] = "1";
    const ModelRun run = wholerun::runModel(m, "phreeqc_exchange");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> held = run.results("30", "rand");
    ASSERT_EQ(held.size(), 1u) << run.report();
    EXPECT_NEAR(ModelRun::number(held[0], "RH1"), 64.0, 64e-5);
    EXPECT_NEAR(ModelRun::number(held[0], "RH2"), 7.0 - 6.0 * std::log10(2.0), 1e-5);
    for (const double t : {10.0, 20.0, 30.0}) {
        const std::vector<Record> cells = run.results(fixed(t, 0));
        ASSERT_EQ(cells.size(), 3u) << t;
        const double steps = t / kChemistryStep;
        for (const Record& r : cells) {
            EXPECT_NEAR(ModelRun::number(r, "RH1"), std::pow(2.0, steps), 1e-5 * std::pow(2.0, steps)) << "day " << t;
            EXPECT_NEAR(ModelRun::number(r, "RH2"), 7.0 - steps * std::log10(2.0), 1e-5) << "day " << t;
        }
    }
    EXPECT_EQ(fileLines(run.folder / "result" / "standin.runs"), std::vector<std::string>(6, "exchange"));
    const std::vector<std::string> out = fileLines(run.folder / "result" / "transport.out");
    ASSERT_EQ(out.size(), 4u) << run.report();
    EXPECT_EQ(out[0], "     Index Lupe   IS   JZ   MG          Mass_water               MIG01               MIG02");
    for (int v = 1; v <= 3; ++v) {
        char head[64];
        std::snprintf(head, sizeof head, "%10d%5d%5d%5d%5d", v, 0, v, 1, 1);
        const std::string& line = out[static_cast<size_t>(v)];
        ASSERT_EQ(line.size(), 90u) << line;
        EXPECT_EQ(line.substr(0, 30), head);
        EXPECT_NEAR(std::stod(line.substr(30, 20)), 0.5, 1e-12) << line;
        EXPECT_NEAR(std::stod(line.substr(50, 20)), 32.0, 1e-5) << line;
        EXPECT_NEAR(std::stod(line.substr(70, 20)), 32.0e-7, 1e-12) << line;
    }
    const std::vector<std::string> info = fileLines(run.folder / "result" / "phreeqc.info");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0], "first: false        ");
    EXPECT_EQ(info[1].substr(0, 6), "date: ");
    EXPECT_EQ(info[1].size(), 20u);
    const std::regex mass(R"(Total mass in aquifer at\s+\S+ d\s+:\s*(\S+) kg)"), sources(R"(sources per time step\s+:\s*(\S+) kg)");
    std::istringstream console(run.console);
    std::vector<double> masses, added;
    for (std::string line; std::getline(console, line);) {
        std::smatch match;
        if (std::regex_search(line, match, mass)) masses.push_back(std::stod(match[1]));
        if (std::regex_search(line, match, sources)) added.push_back(std::stod(match[1]));
    }
    // The mass of the first component (the pH is no mass) in the water of
    // the three cells, (ne + ns) h of 100 m x 100 m each: 52,500 m3.
    ASSERT_EQ(masses.size(), 6u) << run.console;
    ASSERT_EQ(added.size(), masses.size());
    for (size_t k = 0; k < masses.size(); ++k) {
        const double want = 3.0 * (0.20 + 0.15) * 5.0 * 1.0e4 * std::pow(2.0, static_cast<double>(k + 1));
        EXPECT_NEAR(masses[k], want, 1e-5 * want) << "step " << k + 1;
        EXPECT_NEAR(added[k], 0.5 * want, 1e-5 * want) << "step " << k + 1;
    }
}

// The pH given by its keyword row (a constant for every cell, as "#rh1"
// gives the first component) is a pH as in the initial-state table: the
// transport carries 10^-pH, so transport.out holds 1e-7 at pH 7 and the
// partner's doubling lowers the pH by log10 2 a step, wherever the row
// stands against "#phreeq"; without a row the pH is 7.
void exchangeOfThePHOfItsKeywordRow() {
    struct Case {
        const char* label;
        bool rowBeforeCoupling;
        bool pHRow;
    };
    for (const Case c : {Case{"#rh2 before #phreeq", true, true}, Case{"#rh2 after #phreeq", false, true},
                         Case{"no #rh2 row", true, false}}) {
        SCOPED_TRACE(c.label);
        Model m = chemistryStrip("exkw", 2, "exchange");
        m.control.push_back({"#rh1", "", "", "", "", "1.0"});
        if (!c.rowBeforeCoupling) m.control.push_back({"#phreeq"});
        if (c.pHRow) m.control.push_back({"#rh2", "", "", "", "", "7.0"});
        if (c.rowBeforeCoupling) m.control.push_back({"#phreeq"});
        const ModelRun run = wholerun::runModel(m, "phreeqc_keyword_ph");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 30.0}) {
            const std::vector<Record> cells = run.results(fixed(t, 0));
            ASSERT_EQ(cells.size(), 3u) << t;
            const double steps = t / kChemistryStep;
            for (const Record& r : cells) {
                EXPECT_NEAR(ModelRun::number(r, "RH1"), std::pow(2.0, steps), 1e-5 * std::pow(2.0, steps)) << t;
                EXPECT_NEAR(ModelRun::number(r, "RH2"), 7.0 - steps * std::log10(2.0), 1e-5) << t;
            }
        }
        const std::vector<std::string> out = fileLines(run.folder / "result" / "transport.out");
        ASSERT_EQ(out.size(), 4u) << run.report();
        for (size_t v = 1; v <= 3; ++v) {
            EXPECT_NEAR(std::stod(out[v].substr(50, 20)), 32.0, 1e-5) << out[v];
            EXPECT_NEAR(std::stod(out[v].substr(70, 20)), 32.0e-7, 1e-12) << out[v];
        }
    }
}

// A restart of the file exchange from the arrays saved at 10 days (the pH
// component among them) goes on as the long run: 2^(t / 5) and the pH
// 7 - (t / 5) log10 2 at 20 and 30 days.
void exchangeRestart() {
    Model m = exchangeStrip("exre");
    m.control.push_back({"#retten", "", "", "", "", "10"});
    ModelRun run = wholerun::runModel(m, "phreeqc_exchange_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    m.control.push_back({"#restar", "", "", "", "", "10"});
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {20.0, 30.0}) {
        const double steps = t / kChemistryStep;
        for (const Record& r : run.results(fixed(t, 0))) {
            EXPECT_NEAR(ModelRun::number(r, "RH1"), std::pow(2.0, steps), 1e-5 * std::pow(2.0, steps)) << "day " << t;
            EXPECT_NEAR(ModelRun::number(r, "RH2"), 7.0 - steps * std::log10(2.0), 1e-5) << "day " << t;
        }
    }
    // The partner ran at every step of both runs: six, then four.
    EXPECT_EQ(fileLines(run.folder / "result" / "standin.runs").size(), 6u + 4u);
}

// The share of water each cell gives the partner, with h the water over
// the bottom and D = 10 m the thickness: with #mig-bo weighted by the
// porosities over the whole thickness, (ns D + ne h) / ((ns + ne) D): 5 / 7
// for the half-full cells in place of h / D = 0.5; in cells that hold only
// h = 0.05 m, below 0.1 m, (ns 0.1 + ne h) / ((ns + ne) D) = 1 / 140
// without it and (ns D + ne h) / ((ns + ne) D) = 151 / 350 with it.
void exchangeShareOfTheWholeThickness() {
    struct Share {
        double water;
        bool wholeThickness;
        double share;
    };
    const double ne = 0.20, ns = 0.15, D = 10.0;
    for (const Share& c : {Share{5.0, true, (ns * D + ne * 5.0) / ((ns + ne) * D)},
                           Share{0.05, false, (ns * 0.1 + ne * 0.05) / ((ns + ne) * D)},
                           Share{0.05, true, (ns * D + ne * 0.05) / ((ns + ne) * D)}}) {
        SCOPED_TRACE(std::to_string(c.water) + (c.wholeThickness ? " m, #mig-bo" : " m"));
        Model m = exchangeStrip("migb", "exchange", c.water);
        if (c.wholeThickness) m.control.push_back({"#mig-bo"});
        const ModelRun run = wholerun::runModel(m, "phreeqc_share");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> out = fileLines(run.folder / "result" / "transport.out");
        ASSERT_EQ(out.size(), 4u) << run.report();
        // (of the porosities in single precision)
        for (size_t v = 1; v <= 3; ++v) EXPECT_NEAR(std::stod(out[v].substr(30, 20)), c.share, 1e-7) << out[v];
        // The partner's answers are taken as ever.
        EXPECT_NEAR(ModelRun::number(run.cell("30", 2, 1, 1), "RH1"), 64.0, 64e-5);
    }
}


// The table coupling: "#phreeq" switched r, three components (calcium and
// magnesium, and the pH), the table's rows of the three cells at 40.08
// mg/l calcium and 24.312 mg/l magnesium (a millimole of each) and pH 7,
// with a template row; the project's template and database in the folder
// "input" of the output folder, the template in mg/l. The stand-in halves
// every total it is given and raises the pH by 0.5; decayRate, when given,
// is the decay rate of calcium (1/s).
Model tableStrip(const std::string& name, const std::string& mode = "", double decayRate = 0.0) {
    Model m = chemistryStrip(name, 3, mode);
    m.environment.push_back("STANDIN_MASS_CA=40.08");
    m.environment.push_back("STANDIN_MASS_MG=24.312");
    wholerun::Table& t = m.tables["phre"];
    t.fields = {{"INDEX", 'N', 6},  {"X", 'N', 7},      {"Y", 'N', 7},      {"LUPE", 'C', 1},   {"IS", 'N', 3},
                {"JZ", 'N', 3},     {"MGWL", 'N', 2},   {"ZU", 'N', 6, 1},  {"PE", 'N', 15, 6}, {"PH", 'N', 15, 6},
                {"CA", 'N', 15, 6}, {"MG", 'N', 15, 6}, {"COM", 'C', 20}};
    t.rows.push_back({{"COM", "muster"}});
    for (int is = 1; is <= 3; ++is)
        t.rows.push_back({{"INDEX", "0"}, {"LUPE", "0"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MGWL", "1"},
                          {"PE", "4.000000"}, {"PH", "7.000000"}, {"CA", "40.080000"}, {"MG", "24.312000"}});
    m.control.push_back({"#phreeq", "r"});
    if (decayRate > 0.0) {
        m.tables["lamb"] = {WHOLERUNFIELDS::valueList(),
                            {{{"REAL1", fixed(decayRate * 1e7, 4)}, {"EXP1", "-7"}, {"REAL2", "0.0000"}, {"REAL3", "0.0000"}}}};
        m.control.push_back({"#lambda", "r"});
    }
    const std::string prefix = m.prefix();
    m.files["input/" + prefix + "phre.inp"] =
        "TITLE veldra\nSOLUTION 111111\nunits mg/l\npe\nph\nca\nmg\ndensity 1\nSELECTED_OUTPUT\n"
        "-file selected.pun\n-totals Ca Mg\nPRINT\n-reset false\nEND\n";
    m.files["input/" + prefix + "phre.dat"] = "# the database of the stand-in\n";
    return m;
}

// The rows of the geochemistry table of a run by their cell (column).
std::map<int, Record> chemistryRows(const fs::path& table) {
    std::map<int, Record> rows;
    for (Record& r : wholerun::readTable(table))
        if (r.at("COM") != "muster") rows[ModelRun::whole(r, "IS")] = std::move(r);
    return rows;
}

// The concentrations of the table coupling after t days of the strip, in
// kg/m3 and the pH: calcium, magnesium and the pH from a millimole each at
// pH 7, the stand-in having run after steps of the table's changed rows.
struct Chemistry {
    double calcium, magnesium, pH;
};
void expectChemistry(const ModelRun& run, const std::string& label, const Chemistry& want) {
    const std::vector<Record> cells = run.results(label);
    ASSERT_EQ(cells.size(), 3u) << label << " " << run.report();
    // Within the 7 decimals of the result table.
    for (const Record& r : cells) {
        EXPECT_NEAR(ModelRun::number(r, "RH1"), want.calcium, 1e-5 * want.calcium + 5e-8) << "day " << label;
        EXPECT_NEAR(ModelRun::number(r, "RH2"), want.magnesium, 1e-5 * want.magnesium + 5e-8) << "day " << label;
        EXPECT_NEAR(ModelRun::number(r, "RH3"), want.pH, 1e-5) << "day " << label;
    }
}

// The first step's table pass marks every row, the stand-in runs once and
// halves both totals: 20.04 and 12.156 mg/l, pH 7.5, from the first step
// to the end; the later steps change nothing, so that the partner is not
// run again and every row is marked unchanged (its index negative). The
// run's copy result/phreeqc.dbf, read by shapelib, holds the answers and
// each row's volume, centre (whole metres) and bottom; the project's table
// stays as it was; PHREEQC got the table's values in the template's mg/l
// and the project's database as result/phreeqc.dat.
void tableCoupling() {
    const Model m = tableStrip("tabl");
    const ModelRun run = wholerun::runModel(m, "phreeqc_table");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const char* label : {"10", "20", "30"}) expectChemistry(run, label, {0.02004, 0.012156, 7.5});
    EXPECT_EQ(fileLines(run.folder / "result" / "standin.runs"), std::vector<std::string>{"table"});
    const std::map<int, Record> rows = chemistryRows(run.folder / "result" / "phreeqc.dbf");
    ASSERT_EQ(rows.size(), 3u) << run.report();
    for (const auto& [is, r] : rows) {
        SCOPED_TRACE(is);
        EXPECT_EQ(ModelRun::whole(r, "INDEX"), -is);
        EXPECT_EQ(ModelRun::whole(r, "X"), static_cast<int>(m.centreX(is)));
        EXPECT_EQ(ModelRun::whole(r, "Y"), static_cast<int>(m.centreY(1)));
        EXPECT_DOUBLE_EQ(ModelRun::number(r, "ZU"), 0.0);
        EXPECT_NEAR(ModelRun::number(r, "PE"), 4.0, 1e-9);
        EXPECT_NEAR(ModelRun::number(r, "PH"), 7.5, 1e-6);
        EXPECT_NEAR(ModelRun::number(r, "CA"), 20.04, 1e-5);
        EXPECT_NEAR(ModelRun::number(r, "MG"), 12.156, 1e-5);
    }
    for (const auto& [is, r] : chemistryRows(run.folder / "talveron" / m.name / "data" / (m.prefix() + "phre.dbf"))) {
        EXPECT_EQ(ModelRun::whole(r, "INDEX"), 0) << is;
        EXPECT_NEAR(ModelRun::number(r, "CA"), 40.08, 1e-9) << is;
    }
    const std::string input = wholerun::readFile(run.folder / "result" / "phreeqc.inp");
    EXPECT_NE(input.find("SOLUTION      3\n"), std::string::npos) << input;
    EXPECT_NE(input.find("ca                  4.008000E+01\n"), std::string::npos) << input;
    EXPECT_EQ(wholerun::readFile(run.folder / "result" / "phreeqc.dat"), "# the database of the stand-in\n");
}

// Each row of the table coupling gives its own cell (lupe, is, jz, mgwl)
// its state, whatever the rows' order: the rows of cells 3, 2, 1 in that
// order, cell i at pe 1 + i, pH 6 + i / 2, 40.08 i mg/l calcium and 24.312
// (4 - i) mg/l magnesium. PHREEQC's input gives each cell's solution its
// own pe and pH; the stand-in halves the totals and raises the pH by 0.5,
// so that cell i holds 0.02004 i and 0.012156 (4 - i) kg/m3 and the pH 6.5
// + i / 2 to the end; the run's copy of the table holds cell i's answers
// in the row of cell i. The same with a comment in every row of every table
// (but the table's template row), which the copy keeps.
void tableRowsOfTheirCells(const std::string& comment = "") {
    Model m = tableStrip("rowc");
    m.comment = comment;
    wholerun::Table& t = m.tables["phre"];
    t.rows.resize(1);
    for (int is = 3; is >= 1; --is)
        t.rows.push_back({{"INDEX", "0"}, {"LUPE", "0"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MGWL", "1"},
                          {"PE", fixed(1.0 + is, 6)}, {"PH", fixed(6.0 + 0.5 * is, 6)},
                          {"CA", fixed(40.08 * is, 6)}, {"MG", fixed(24.312 * (4 - is), 6)}});
    const ModelRun run =
        wholerun::runModel(m, comment.empty() ? "phreeqc_table_rows" : "phreeqc_rows_commented");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const char* label : {"10", "30"})
        for (int is = 1; is <= 3; ++is) {
            SCOPED_TRACE(std::string("day ") + label + ", cell " + std::to_string(is));
            const Record r = run.cell(label, is, 1, 1);
            EXPECT_NEAR(ModelRun::number(r, "RH1"), 0.02004 * is, 1e-5 * 0.02004 * is + 5e-8);
            EXPECT_NEAR(ModelRun::number(r, "RH2"), 0.012156 * (4 - is), 1e-5 * 0.012156 * (4 - is) + 5e-8);
            EXPECT_NEAR(ModelRun::number(r, "RH3"), 6.5 + 0.5 * is, 1e-5);
        }
    const std::map<int, Record> rows = chemistryRows(run.folder / "result" / "phreeqc.dbf");
    ASSERT_EQ(rows.size(), 3u) << run.report();
    for (const auto& [is, r] : rows) {
        SCOPED_TRACE(is);
        EXPECT_NEAR(ModelRun::number(r, "PH"), 6.5 + 0.5 * is, 1e-6);
        EXPECT_NEAR(ModelRun::number(r, "CA"), 20.04 * is, 1e-5);
        EXPECT_NEAR(ModelRun::number(r, "MG"), 12.156 * (4 - is), 1e-5);
        if (!comment.empty()) {
            EXPECT_EQ(r.at("COM"), comment);
        }
    }
    // Each solution of PHREEQC's input has the pe and pH of its cell's row.
    const std::string input = wholerun::readFile(run.folder / "result" / "phreeqc.inp");
    for (int is = 1; is <= 3; ++is) {
        SCOPED_TRACE(is);
        const size_t at = input.find("SOLUTION      " + std::to_string(is) + "\n");
        ASSERT_NE(at, std::string::npos) << input;
        const std::string block = input.substr(at, input.find("SOLUTION", at + 8) - at);
        std::istringstream lines(block);
        double pe = -1.0, ph = -1.0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string key;
            double value = 0.0;
            if (!(words >> key >> value)) continue;
            if (key == "pe") pe = value;
            if (key == "ph" || key == "pH") ph = value;
        }
        EXPECT_NEAR(pe, 1.0 + is, 1e-6) << block;
        EXPECT_NEAR(ph, 6.0 + 0.5 * is, 1e-6) << block;
    }
}

// #epsc decides which rows the table coupling passes to PHREEQC after the
// first step: those whose chemistry has changed by more than it since
// PHREEQC last gave it. Calcium decays with a half-life of 500 days, by
// 2^-0.01 (0.69 %) a step of 5 days. Under 0.5 % every step's change
// passes the rows: after k steps calcium 40.08 2^(-0.01 k) 2^-k mg/l,
// magnesium 24.312 2^-k, pH 7 + 0.5 k, six runs of the stand-in. Under the
// 1 % of #epsc a step's change alone does not, two steps' 1.38 % do: the
// stand-in runs at steps 1, 3 and 5, ceil(k / 2) times by step k.
void tableAccuracy() {
    struct Accuracy {
        double epsc;  // %
        int stepsARun;
    };
    for (const Accuracy& c : {Accuracy{0.5, 1}, Accuracy{1.0, 2}}) {
        SCOPED_TRACE(c.epsc);
        Model m = tableStrip(c.stepsARun == 1 ? "epsf" : "epsc", "", std::log(2.0) / (500.0 * kDay));
        m.control.push_back({"#epsc", "", "", "", "", fixed(c.epsc, 4)});
        const ModelRun run = wholerun::runModel(m, "phreeqc_accuracy");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 30.0}) {
            const int k = static_cast<int>(t / kChemistryStep), runs = (k + c.stepsARun - 1) / c.stepsARun;
            const double calcium = 0.04008 * std::pow(2.0, -0.01 * k - runs), magnesium = 0.024312 * std::pow(2.0, -runs);
            for (int is = 1; is <= 3; ++is) {
                SCOPED_TRACE("day " + fixed(t, 0) + ", cell " + std::to_string(is));
                const Record r = run.cell(fixed(t, 0), is, 1, 1);
                // Within the 7 decimals of the result table and the
                // single precision of the decay.
                EXPECT_NEAR(ModelRun::number(r, "RH1"), calcium, 1e-4 * calcium + 5e-8);
                EXPECT_NEAR(ModelRun::number(r, "RH2"), magnesium, 1e-4 * magnesium + 5e-8);
                EXPECT_NEAR(ModelRun::number(r, "RH3"), 7.0 + 0.5 * runs, 1e-5);
            }
        }
        EXPECT_EQ(fileLines(run.folder / "result" / "standin.runs").size(), c.stepsARun == 1 ? 6u : 3u);
    }
}

// Without a command file the table coupling runs the "phreeqc" of the
// search path in the folder "result" on its input, output and database
// (the stand-in there): the same answers as through the command file.
void tableCouplingOnTheSearchPath() {
    Model m = tableStrip("path");
    m.programs.clear();
    m.programs["bin/phreeqc"] = PHREEQC_STANDIN;
    const fs::path folder = fs::temp_directory_path() / ("veldra_phreeqc_search_path_" + std::to_string(::getpid()));
    m.environment.push_back("PATH=" + (folder / "bin").string());
    const ModelRun run = wholerun::runModel(m, "phreeqc_search_path");
    ASSERT_EQ(run.folder, folder);
    ASSERT_EQ(run.status, 0) << run.report();
    expectChemistry(run, "30", {0.02004, 0.012156, 7.5});
    EXPECT_EQ(fileLines(run.folder / "result" / "standin.runs"), std::vector<std::string>{"table"});
    EXPECT_FALSE(fs::exists(run.folder / "phreeqc"));
}

// A restart of the table coupling takes the copy of the table saved at the
// restart time. Calcium decays with a half-life of 10 days (#lambda): each
// step of 5 days leaves 2^-0.5 of it, more than the 1 % of #epsc, so that
// every step's pass marks the rows and the stand-in halves both totals
// and raises the pH by 0.5. After k steps: calcium 40.08 (2^-1.5)^k mg/l,
// magnesium 24.312 2^-k mg/l, pH 7 + 0.5 k. The run saved at 10 days
// (save/ph10) and continued from there (the row #restar after #phreeq)
// comes to the long run's values at 20 and 30 days, with the row #restar
// before #phreeq too; from the project's table it would stand two steps
// behind, from the table of the run's end two steps ahead.
void tableRestart() {
    const auto at = [](double t) {
        const double k = t / kChemistryStep;
        return Chemistry{0.04008 * std::pow(2.0, -1.5 * k), 0.024312 * std::pow(2.0, -k), 7.0 + 0.5 * k};
    };
    Model m = tableStrip("rest", "", std::log(2.0) / (10.0 * kDay));
    m.control.push_back({"#retten", "", "", "", "", "10"});
    ModelRun run = wholerun::runModel(m, "phreeqc_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {10.0, 20.0, 30.0}) expectChemistry(run, fixed(t, 0), at(t));
    // The saved table has no extension of its own: shapelib reads a copy.
    std::error_code ec;
    fs::copy_file(run.folder / "save" / "ph10", run.folder / "ph10.dbf", ec);
    const std::map<int, Record> saved = chemistryRows(run.folder / "ph10.dbf");
    ASSERT_EQ(saved.size(), 3u) << run.report();
    EXPECT_NEAR(ModelRun::number(saved.at(2), "PH"), at(10.0).pH, 1e-6);
    m.control.push_back({"#restar", "", "", "", "", "10"});
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {20.0, 30.0}) expectChemistry(run, fixed(t, 0), at(t));
    // The row #restar before #phreeq: the same.
    m.control.insert(m.control.begin() + 1, m.control.back());
    m.control.pop_back();
    for (const char* label : {"20", "30"}) fs::remove_all(run.resultFile(label, "res0").parent_path());
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {20.0, 30.0}) expectChemistry(run, fixed(t, 0), at(t));
}

// The element fields of the table coupling without mineral phases (nakt 0
// of the migration table): the three components (calcium, magnesium, the
// pH) need the two element fields 11 and 12 after pe and ph. One missing,
// or both, ends the run at the first step with TRANS 126 naming the field,
// the component, the counts and the run's copy of the table; an element
// the engine does not know, with TRANS 125 naming it. Further value fields
// after the elements are taken: a molality field CA_2 of the template's
// "-molalities Ca+2" holds the stand-in's quarter of the millimole of
// calcium, 0.25 mmol/kgw (table units of a run in mass units: mol/kgw
// times 1000), while the chemistry is that of the two fields alone.
void phreeqcTableFields() {
    struct Fields {
        const char* what;
        std::vector<std::string> elements;  // the fields after PE and PH
        const char* number;                 // of the message; "" for a run
        std::vector<std::string> lines;     // its lines, blanks trimmed
    };
    const Fields cases[] = {
        {"no field of magnesium", {"CA"}, "Message  126 in TRANS",
         {"Error: The PHREEQC-Field   12 of component    2 is missing: the table",
          "has    1 fields after ph, the    3 components need    2:", "./result/phreeqc.dbf"}},
        {"no element fields", {}, "Message  126 in TRANS",
         {"Error: The PHREEQC-Field   11 of component    1 is missing: the table",
          "has    0 fields after ph, the    3 components need    2:", "./result/phreeqc.dbf"}},
        {"an element the engine does not know", {"CA", "MAGNES"}, "Message  125 in TRANS",
         {"Error: The PHREEQC-Field MAGNES       is not included in the"}},
        {"a molality field after the elements", {"CA", "MG", "CA_2"}, "", {}},
    };
    const auto trimmed = [](const std::string& line) {
        const size_t from = line.find_first_not_of(' '), to = line.find_last_not_of(' ');
        return from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
    };
    int n = 0;
    for (const Fields& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = tableStrip("fld" + std::to_string(n++));
        wholerun::Table& t = m.tables["phre"];
        t.fields.erase(t.fields.begin() + 10, t.fields.end() - 1);
        for (size_t e = 0; e < c.elements.size(); ++e)
            t.fields.insert(t.fields.end() - 1, {c.elements[e], 'N', 15, 6});
        for (NamedRow& r : t.rows) {
            const bool row = r.count("CA") > 0;
            r.erase("CA");
            r.erase("MG");
            if (!row) continue;
            for (const std::string& e : c.elements) r[e] = e == "CA" ? "40.080000" : e == "CA_2" ? "0.000000" : "24.312000";
        }
        if (*c.number == '\0') {
            std::string& input = m.files["input/" + m.prefix() + "phre.inp"];
            input.replace(input.find("-totals Ca Mg\n"), 14, "-totals Ca Mg\n-molalities Ca+2\n");
        }
        const ModelRun run = wholerun::runModel(m, "phreeqc_table_fields");
        const fs::path own = run.folder / "talveron" / m.name / "data" / (m.prefix() + "phre.dbf");
        if (*c.number == '\0') {
            ASSERT_EQ(run.status, 0) << run.report();
            for (const char* label : {"10", "30"}) expectChemistry(run, label, {0.02004, 0.012156, 7.5});
            const std::map<int, Record> rows = chemistryRows(run.folder / "result" / "phreeqc.dbf");
            ASSERT_EQ(rows.size(), 3u) << run.report();
            for (const auto& [is, r] : rows) {
                EXPECT_NEAR(ModelRun::number(r, "CA"), 20.04, 1e-5) << is;
                EXPECT_NEAR(ModelRun::number(r, "CA_2"), 0.25, 1e-6) << is;
            }
            continue;
        }
        EXPECT_GT(run.status, 0) << run.report();
        const size_t at = run.console.find(c.number);
        ASSERT_NE(at, std::string::npos) << run.console;
        std::istringstream after(run.console.substr(at));
        std::string line;
        std::getline(after, line);
        for (const std::string& want : c.lines) {
            std::getline(after, line);
            EXPECT_EQ(trimmed(line), want) << run.console;
        }
        // The set-up of the first step refuses the table.
        EXPECT_NE(run.console.find("Storage of aquifer at           5 d  :"), std::string::npos)
            << run.console;
        EXPECT_NE(run.console.find("\n TRAPHRD "), std::string::npos) << run.console;
        EXPECT_FALSE(fs::exists(run.resultFile("10", "res0")));
        std::string written;
        for (const auto& [is, r] : chemistryRows(own)) written += r.at("INDEX") + ";";
        EXPECT_EQ(written, "0;0;0;") << own;
    }
}

// The partner missing or failing, and an answer that is missing or cannot
// be read, in both couplings, and the project's template or database of
// the table coupling missing: each ends the run at its first step (5 days)
// with its message naming the program or the file and a status that is not
// 0, before any result table; the project's own PHREEQC table stays as it
// was.
void phreeqcFailures() {
    struct Failure {
        const char* what;
        bool table;
        const char* mode;     // of the stand-in; "" for no command file
        const char* leftOut;  // the project's template or database, left out
        bool searchPath;      // a PHREEQC on the search path (none there)
        const char* number;   // of the message
        const char* text;     // its first line
        const char* names;    // the program or the file on its second line
                              // ("<prefix>": the model's table prefix;
                              // "<folder>": the project folder's absolute
                              // path, the last 64 characters of the whole)
    };
    const Failure cases[] = {
        // Looked for at the row #phreeq: the run ends at its input.
        // The output folder is the folder that holds result/: with geoout
        // ./result the project folder, which the message names in full, and
        // a phreeqc in result/ itself is none.
        {"no command file for the file exchange", false, "", "", false, "Message 3175 in INPUT",
         "Error: PHREEQC (row #phreeq) is not found: the file exchange starts", "<folder>/phreeqc"},
        {"the exchange's command file in result/", false, "inresult", "", false, "Message 3175 in INPUT",
         "Error: PHREEQC (row #phreeq) is not found: the file exchange starts", "<folder>/phreeqc"},
        {"neither a command file nor PHREEQC on the search path", true, "", "", true, "Message 3177 in INPUT",
         "Error: PHREEQC (row #phreeq) is not found: there is neither a program", "<folder>/phreeqc"},
        {"a command file that cannot be run", false, "unrunnable", "", false, "Message 3176 in INPUT",
         "Error: PHREEQC (row #phreeq) cannot be started: the file", "<folder>/phreeqc"},
        {"the exchange's partner fails", false, "exit", "", false, "Message  180 in TRANS",
         "Error: The program ended with the exit status     3:", "./phreeqc"},
        {"PHREEQC fails", true, "exit", "", false, "Message  180 in TRANS",
         "Error: The program ended with the exit status     3:", "./phreeqc"},
        {"no transport.in", false, "nothing", "", false, "Message   80 in TRANS",
         "Error: I/O-error during read:", "./result/transport.in"},
        {"no selected output", true, "nothing", "", false, "Message   80 in TRANS",
         "Error: I/O-error during read:", "./result/phreeq01.pun"},
        {"a damaged transport.in", false, "garbledexchange", "", false, "Message   80 in TRANS",
         "Error: I/O-error during read:", "./result/transport.in"},
        {"a transport.in cut short", false, "shortexchange", "", false, "Message   80 in TRANS",
         "Error: I/O-error during read:", "./result/transport.in"},
        {"stars in the selected output", true, "garbled", "", false, "Message   80 in TRANS",
         "Error: I/O-error during read:", "./result/phreeq01.pun"},
        {"PHREEQC's log names an error", true, "error", "", false, "Message  160 in TRANS",
         "Error: PHREEQC ended with errors. Please see:", "./result/phreeqc.log"},
        {"no template", true, "table", "phre.inp", false, "Message   80 in TRANS",
         "Error: I/O-error during read:", "./input/<prefix>phre.inp"},
        {"no database", true, "table", "phre.dat", false, "Message   20 in TALVERON",
         "Error: I/O-error during read:", "./input/<prefix>phre.dat"},
    };
    int n = 0;
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "fai" + std::to_string(n++);
        Model m = c.table ? tableStrip(name, c.mode) : exchangeStrip(name, c.mode);
        if (*c.mode == '\0') m.programs.clear();
        if (std::string(c.mode) == "inresult") {
            m.programs.clear();
            m.programs["result/phreeqc"] = PHREEQC_STANDIN;
        }
        if (std::string(c.mode) == "unrunnable") {
            m.programs.clear();
            m.files["phreeqc"] = "#!/bin/sh\nexit 0\n";  // without the mode that runs it
        }
        // A program that is missing or cannot be run ends the run at its
        // input, before any step.
        const bool atInput = std::string(c.number).find("INPUT") != std::string::npos;
        if (*c.leftOut != '\0') m.files.erase("input/" + m.prefix() + c.leftOut);
        if (c.searchPath) m.environment.push_back("PATH=/nonexistent-folder-of-no-program");
        const ModelRun run = wholerun::runModel(m, "phreeqc_failure");
        EXPECT_GT(run.status, 0) << run.report();
        const size_t at = run.console.find(c.number);
        ASSERT_NE(at, std::string::npos) << run.console;
        std::istringstream after(run.console.substr(at));
        std::string heading, first, second, third;
        std::getline(after, heading);
        std::getline(after, first);
        std::getline(after, second);
        std::getline(after, third);
        // The folder looked in, in words.
        const auto trimmed = [](const std::string& line) {
            const size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
            return a == std::string::npos ? std::string() : line.substr(a, b - a + 1);
        };
        if (std::string(c.number) == "Message 3175 in INPUT") {
            EXPECT_EQ(trimmed(third), "(phreeqc of the folder that holds result/): there is none.") << run.console;
        }
        if (std::string(c.number) == "Message 3177 in INPUT") {
            EXPECT_EQ(trimmed(third), "(of the folder that holds result/) nor one named phreeqc on") << run.console;
        }
        EXPECT_EQ(first.substr(0, std::string(c.text).size() + 1), std::string(" ") + c.text) << run.console;
        const size_t from = second.find_first_not_of(' '), to = second.find_last_not_of(' ');
        std::string names = c.names;
        if (const size_t p = names.find("<prefix>"); p != std::string::npos) names.replace(p, 8, m.prefix());
        if (names.starts_with("<folder>")) {
            names = fs::weakly_canonical(run.folder).string() + names.substr(8);
            if (names.size() > 64) names = names.substr(names.size() - 64);
        }
        EXPECT_EQ(from == std::string::npos ? "" : second.substr(from, to - from + 1), names) << run.console;
        EXPECT_FALSE(fs::exists(run.resultFile("10", "res0")));
        if (atInput) {
            EXPECT_EQ(run.console.find("Migration from"), std::string::npos) << run.console;
            continue;
        }
        EXPECT_NE(run.console.find("Migration from 0 to 5 d in"), std::string::npos) << run.console;
        if (c.table) {
            const fs::path own = run.folder / "talveron" / m.name / "data" / (m.prefix() + "phre.dbf");
            std::string written;
            for (const auto& [is, r] : chemistryRows(own)) written += r.at("INDEX") + " " + r.at("CA") + ";";
            EXPECT_EQ(written, "0 40.080000;0 40.080000;0 40.080000;") << own;
        }
    }
}

const Case kCases[] = {
    {"PhreeqcFileExchange", fileExchange},
    {"PhreeqcFileExchangeRestart", exchangeRestart},
    {"PhreeqcExchangeOfThePHOfItsKeywordRow", exchangeOfThePHOfItsKeywordRow},
    {"PhreeqcShareOfTheWholeThickness", exchangeShareOfTheWholeThickness},
    {"PhreeqcTable", tableCoupling},
    {"PhreeqcTableOnTheSearchPath", tableCouplingOnTheSearchPath},
    {"PhreeqcTableRowsOfTheirCells", [] { tableRowsOfTheirCells(); }},
    {"PhreeqcTableRowsOfTheirCellsWithComments",
     [] { tableRowsOfTheirCells(wholerun::mistakableComment()); }},
    {"PhreeqcTableAccuracy", tableAccuracy},
    {"PhreeqcTableRestart", tableRestart},
    {"PhreeqcFailures", phreeqcFailures},
    {"PhreeqcTableFields", phreeqcTableFields},
};

class TransportCase : public TransportWholeRun, public testing::WithParamInterface<size_t> {};

TEST_P(TransportCase, AgreesWithThePhysics) {
    kCases[GetParam()].body();
}

INSTANTIATE_TEST_SUITE_P(Cases, TransportCase, testing::Range<size_t>(0, std::size(kCases)),
                         [](const testing::TestParamInfo<size_t>& info) { return kCases[info.param].name; });

}  // namespace
