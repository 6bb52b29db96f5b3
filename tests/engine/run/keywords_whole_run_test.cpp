// The keywords of the control data set that change a run
// (docs/input/keywords.md), each in a whole run of a small model and
// checked against a closed form or the page's promise. The keywords of
// surface waters, couplings, transport, particles, identification, the
// time steps (#dtmax, #dtimax, #dtpath), the output labels and #restar have
// their cases beside those of their subjects; the boundary tables'
// keywords are in boundary_kinds_whole_run_test.cpp, the magnifiers' in
// grid_whole_run_test.cpp.
//
// The models are those of keywords_whole_run.h; the parameters of the
// cells, the output and recharge are in
// keywords_cells_output_whole_run_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

#include "tests/engine/run/keywords_whole_run.h"

namespace {

using namespace keywordstest;

// ---------------------------------------------------------------------------
// The run

// #run: no question is asked; without it each question is asked (and takes
// its default answer here, where no one answers).
TEST_F(Keywords, UnattendedRunsAskNothing) {
    const std::string question = "Do you want to calculate the balance error for each finite volume?",
                      listing = "Internal veldra-text complete, show it";
    const ModelRun run = wholerun::runModel(strip(), "run_unattended");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_FALSE(has(run, question)) << run.report();
    EXPECT_FALSE(has(run, listing)) << run.report();
    onTheLine(run);
    EXPECT_NEAR(flow(run, "spl"), kStripFlow, 1e-3 * kStripFlow);
    Model asking = strip();
    drop(asking, "#run");
    const ModelRun asked = wholerun::runModel(asking, "run_asking");
    ASSERT_EQ(asked.status, 0) << asked.report();
    EXPECT_TRUE(has(asked, question)) << asked.report();
    EXPECT_TRUE(has(asked, listing)) << asked.report();
    onTheLine(asked);
    EXPECT_NEAR(flow(asked, "spl"), kStripFlow, 1e-3 * kStripFlow);
}

// #eof ends the control data set: a row after it is not taken (here one
// that would halve every conductivity); #dummy stands for nothing; #contou
// is passed over without a word; #colout colours only a terminal.
TEST_F(Keywords, RowsThatChangeNothingLeaveTheStripAlone) {
    Model m = strip();
    m.control.push_back({"#dummy"});
    m.control.push_back({"#contou"});
    m.control.push_back({"#colout"});
    m.control.push_back({"#eof"});
    m.control.push_back({"#kfmax", "", "", "", "", "5", "-5"});
    const ModelRun run = wholerun::runModel(m, "rows_nothing");
    ASSERT_EQ(run.status, 0) << run.report();
    onTheLine(run);
    EXPECT_NEAR(flow(run, "spl"), kStripFlow, 1e-3 * kStripFlow);
    EXPECT_FALSE(has(run, "Keyword unknown")) << run.report();
    EXPECT_EQ(run.console.find('\x1b'), std::string::npos) << "no colour in a file";
}

// Keywords that no part of the engine takes are refused with 110 unless
// their row is switched off: then the strip is as without them, its heads
// on the line and its 138.24 m3/d.
TEST_F(Keywords, KeywordsNoPartTakesAreRefusedUnlessSwitchedOff) {
    for (const char* keyword : {"#zero", "#dreiec", "#nsmax", "#mig-ar"}) {
        SCOPED_TRACE(keyword);
        Model m = strip();
        m.control.push_back({keyword});
        const ModelRun refused = wholerun::runModel(m, "refused_" + std::string(keyword + 1));
        EXPECT_NE(refused.status, 0) << refused.report();
        EXPECT_TRUE(has(refused, "Warning: Keyword unknown.")) << refused.report();
        put(m, {keyword, "n"});
        const ModelRun off = wholerun::runModel(m, "off_" + std::string(keyword + 1));
        ASSERT_EQ(off.status, 0) << off.report();
        onTheLine(off);
        EXPECT_NEAR(flow(off, "spl"), kStripFlow, 1e-3 * kStripFlow);
    }
}

// #nopchk: a parameter table out of order is refused (180) without it and
// taken with it.
TEST_F(Keywords, AnUnsortedParameterTableIsTakenOnlyWithNopchk) {
    Model m = strip();
    std::vector<NamedRow> rows = wholerun::gridRows("0", wholerun::gridLines(m.x0, m.columnWidths()),
                                                    wholerun::gridLines(m.y0, m.rowHeights()), 1,
                                                    [](int, int, int) { return cell(-9); });
    std::reverse(rows.begin(), rows.end() - 1);  // the last record keeps the grid's size
    m.cell = nullptr;
    m.tables["par0"] = {m.parameterFields, rows};
    const ModelRun refused = wholerun::runModel(m, "unsorted");
    EXPECT_NE(refused.status, 0) << refused.report();
    EXPECT_TRUE(has(refused, "is incorrectly sorted or has missing entries.")) << refused.report();
    m.control.push_back({"#nopchk"});
    const ModelRun run = wholerun::runModel(m, "unsorted_nopchk");
    ASSERT_EQ(run.status, 0) << run.report();
    onTheLine(run);
}

// ---------------------------------------------------------------------------
// The grid

// A model without a parameter table: its size from the dimensions table,
// its origin from the origin table, widths, bottoms, thicknesses,
// conductivities, initial heads and storage given in the rows of their
// keywords for every cell. It is the strip.
TEST_F(Keywords, AGridOfTheDimensionsOriginAndValueRows) {
    Model m = strip();
    gridOfRows(m);
    m.tables["ursp"] = {{{"X0", 'N', 12, 2}, {"Y0", 'N', 12, 2}, {"COM", 'C', 20}},
                        {{{"X0", "1000.00"}, {"Y0", "2000.00"}}}};
    const ModelRun run = wholerun::runModel(m, "grid_rows");
    ASSERT_EQ(run.status, 0) << run.report();
    onTheLine(run);
    EXPECT_NEAR(flow(run, "spl"), kStripFlow, 1e-3 * kStripFlow);
    EXPECT_NEAR(number(run.cell("202002.01", 1, 1, 1), "XM"), 1050.0, 1e-3);
    EXPECT_NEAR(number(run.cell("202002.01", 5, 1, 1), "YM"), 2050.0, 1e-3);
}

// Per-cell value tables: boxes of kf, 1e-4 m/s over the strip and 2.5e-5
// m/s in cell 3, the later row of a cell winning (#kf r), and a fault factor
// of 0.25 on the contact of cell 2 with cell 3 (#stoeru)
// each make the strip a row of resistances; with the faces' 250 s/m2 and
// 500 s/m2 between cells: #kf 250, 500, 1250, 1250, 500, 250 (the contacts
// of cell 3 through the harmonic mean), #stoeru 250, 500, 2000, 500, 500,
// 250; 4 m over 4000 s/m2. #stx 2 for every cell doubles the conductances
// between cells in x, not those to the given heads on the outer faces: 250,
// 4 x 250, 250; 4 m over 1500 s/m2. Each also with a comment that a reader
// could take for data in every row of every table.
TEST_F(Keywords, ABoxOfKfAndAFaultMakeTheStripAChainOfResistances) {
    struct Case {
        const char* name;
        std::function<void(Model&)> set;
        std::vector<double> heads;
        double resistance = 4000.0;  // s/m2, of the whole strip
    };
    const std::vector<Case> cases = {
        {"kf_box",
         [](Model& m) {
             m.control.push_back({"#kf", "r"});
             m.tables["kf0"] = {WHOLERUNFIELDS::valueBoxes(),
                                {{{"I1", "1"},
                                  {"I2", "5"},
                                  {"J1", "1"},
                                  {"J2", "1"},
                                  {"K1", "1"},
                                  {"K2", "1"},
                                  {"W", "1.0000"},
                                  {"WEXP", "-4"}},
                                 {{"I1", "3"},
                                  {"I2", "3"},
                                  {"J1", "1"},
                                  {"J2", "1"},
                                  {"K1", "1"},
                                  {"K2", "1"},
                                  {"W", "2.5000"},
                                  {"WEXP", "-5"}}}};
         },
         {99.75, 99.25, 98.0, 96.75, 96.25}},
        {"kf_box_of_cell_3",
         [](Model& m) {
             m.control.push_back({"#kf", "r"});
             m.tables["kf0"] = {WHOLERUNFIELDS::valueBoxes(),
                                {{{"I1", "3"},
                                  {"I2", "3"},
                                  {"J1", "1"},
                                  {"J2", "1"},
                                  {"K1", "1"},
                                  {"K2", "1"},
                                  {"W", "2.5000"},
                                  {"WEXP", "-5"}}}};
         },
         {99.75, 99.25, 98.0, 96.75, 96.25}},
        // The long layout of the table, wert and exp in place of w and wexp;
        // the row's value 0.5 multiplies the table's 5e-5 m/s.
        {"kf_box_wert",
         [](Model& m) {
             m.control.push_back({"#kf", "r", "", "", "", "0.5"});
             WHOLERUNFIELDS::Fields fields = WHOLERUNFIELDS::valueBoxes();
             for (dbtest::Field& f : fields) f.name = f.name == "W" ? "WERT" : f.name == "WEXP" ? "EXP" : f.name;
             m.tables["kf0"] = {fields,
                                {{{"I1", "3"},
                                  {"I2", "3"},
                                  {"J1", "1"},
                                  {"J2", "1"},
                                  {"K1", "1"},
                                  {"K2", "1"},
                                  {"WERT", "5.0000"},
                                  {"EXP", "-5"}}}};
         },
         {99.75, 99.25, 98.0, 96.75, 96.25}},
        {"fault",
         [](Model& m) {
             m.control.push_back({"#stoeru", "r"});
             m.tables["stoe"] = {{{"LUPE", 'C', 1},
                                  {"IS", 'N', 4},
                                  {"JZ", 'N', 4},
                                  {"MG", 'N', 3},
                                  {"STOX", 'N', 8, 4},
                                  {"STOY", 'N', 8, 4},
                                  {"STOZ", 'N', 8, 4},
                                  {"COM", 'C', 20}},
                                 {{{"IS", "2"},
                                   {"JZ", "1"},
                                   {"MG", "1"},
                                   {"STOX", "0.2500"},
                                   {"STOY", "1.0000"},
                                   {"STOZ", "1.0000"}}}};
         },
         {99.75, 99.25, 97.25, 96.75, 96.25}},
        {"stx", [](Model& m) { m.control.push_back({"#stx", "", "", "", "", "2"}); },
         {100.0 - 1.0 / 1.5, 100.0 - 2.0 / 1.5, 98.0, 96.0 + 2.0 / 1.5, 96.0 + 1.0 / 1.5}, 1500.0},
    };
    for (const Case& c : cases)
        for (const std::string& comment : {std::string(), wholerun::mistakableComment()}) {
            SCOPED_TRACE(std::string(c.name) + (comment.empty() ? "" : ", commented"));
            Model m = strip();
            m.comment = comment;
            c.set(m);
            const ModelRun run = wholerun::runModel(m, c.name);
            ASSERT_EQ(run.status, 0) << run.report();
            const std::vector<double> h = heads(run, "202002.01");
            for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], c.heads[k], 2e-3) << "cell " << k + 1;
            EXPECT_NEAR(flow(run, "spl"), 4.0 / c.resistance * kDay, 0.1);
        }
}

// Keywords that scale every conductance of the strip: its heads stay on the
// line and its flow scales with them, their rows before or after the
// parameter tables' (#parame), whose own values they replace.
TEST_F(Keywords, ConductivitiesThicknessesAndWidthsScaleTheStripsFlow) {
    struct Case {
        const char* name;
        std::vector<ControlRow> rows;
        double factor;  // of the strip's flow
    };
    const std::vector<Case> cases = {
        {"kf_row", {{"#kf", "", "", "", "", "2", "-4"}}, 2.0},
        {"kf1_row", {{"#kf1", "", "", "", "", "5", "-5"}}, 0.5},
        {"kfmax", {{"#kfmax", "", "", "", "", "5", "-5"}}, 0.5},
        {"kfmin", {{"#kfmin", "", "", "", "", "4", "-4"}}, 4.0},
        {"m_row", {{"#m", "", "", "", "", "40"}}, 2.0},
        {"zu_zo", {{"#zu", "", "", "", "", "-10"}, {"#zo", "", "", "", "", "30"}}, 2.0},
        {"z_zo", {{"#z", "", "", "", "", "-10"}, {"#zo", "", "", "", "", "30"}}, 2.0},
        {"m1_row", {{"#m1", "", "", "", "", "40"}}, 2.0},
        // Sub-layers on the first one of 10 m and 1e-4 m/s: T = 1e-3 + 10 m
        // of 3e-4 m/s; 1e-3 + 5 m of 2e-4 m/s + 5 m of 4e-4 m/s.
        {"kf2_m2",
         {{"#m1", "", "", "", "", "10"}, {"#m2", "", "", "", "", "10"}, {"#kf2", "", "", "", "", "3", "-4"}},
         2.0},
        {"kf3_m3",
         {{"#m1", "", "", "", "", "10"},
          {"#m2", "", "", "", "", "5"},
          {"#kf2", "", "", "", "", "2", "-4"},
          {"#m3", "", "", "", "", "5"},
          {"#kf3", "", "", "", "", "4", "-4"}},
         2.0},
        {"dy_row", {{"#dy", "", "", "", "", "300"}}, 3.0},
    };
    for (const Case& c : cases)
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + ", " + order(before));
            Model m = strip();
            addRows(m, c.rows, before);
            const ModelRun run = wholerun::runModel(m, c.name);
            ASSERT_EQ(run.status, 0) << run.report();
            onTheLine(run);
            EXPECT_NEAR(flow(run, "spl"), c.factor * kStripFlow, 2e-3 * c.factor * kStripFlow);
        }
}

// The sub-layers of the parameter table's own fields (m2, kf2, ke2, m3,
// kf3, ke3), as the rows of #m2, #kf2, ... give them: each adds its
// transmissivity to the cell's, so that the strip's heads stay on the line
// and its flow scales with the sum. On a first sub-layer of 10 m of 1e-4
// m/s (1e-3 m2/s): 10 m of 3e-4 m/s, 4e-3 m2/s in all, twice the strip's 20 m
// of 1e-4 m/s; 5 m of 2e-4 and 5 m of 4e-4 m/s, the same; 10 m of 1.0 x
// 10^-5 m/s (the power ke2), 1.1e-3 m2/s, 0.55 times it.
TEST_F(Keywords, TheParameterTablesSubLayersAddTheirTransmissivities) {
    struct Case {
        const char* name;
        NamedRow fields;
        double factor;  // of the strip's flow
    };
    const std::vector<Case> cases = {
        {"table_m2", {{"M2", "10.00"}, {"KF2", "3.00"}, {"KE2", "-4"}}, 2.0},
        {"table_m3", {{"M2", "5.00"}, {"KF2", "2.00"}, {"KE2", "-4"}, {"M3", "5.00"}, {"KF3", "4.00"}, {"KE3", "-4"}}, 2.0},
        {"table_ke2", {{"M2", "10.00"}, {"KF2", "1.00"}, {"KE2", "-5"}}, 0.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = strip();
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"M2", 'N', 8, 2},
                                                                    {"KF2", 'N', 6, 2},
                                                                    {"KE2", 'N', 3},
                                                                    {"M3", 'N', 8, 2},
                                                                    {"KF3", 'N', 6, 2},
                                                                    {"KE3", 'N', 3}});
        m.cell = [&c](int, int, int) {
            NamedRow r = cell(-9);
            r["M1"] = "10.00";
            for (const auto& [field, value] : c.fields) r[field] = value;
            return r;
        };
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        onTheLine(run);
        EXPECT_NEAR(flow(run, "spl"), c.factor * kStripFlow, 2e-3 * c.factor * kStripFlow);
    }
}

// #sty: the strip turned to run along the rows, 100 m and 96 m given in
// rows 1 and 5; #sty 2 doubles the conductances between its cells as #stx
// does along a row (250, 4 x 250, 250 s/m2), #stx leaves them.
TEST_F(Keywords, TheFactorInYScalesTheContactsBetweenRows) {
    Model m = strip();
    m.columns = 1;
    m.rows = 5;
    m.tables["rast"].rows.clear();
    m.tables["rabe"].rows.clear();
    for (auto [name, jz, h] : {std::tuple{"spl", 1, "100.0"}, std::tuple{"spr", 5, "96.0"}})
        wholerun::addBoundary(
            m, {{"NAME", name}, {"IS", "1"}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", "1"}}, h,
            "20200101");
    for (auto [keyword, resistance] : {std::pair{"#sty", 1500.0}, std::pair{"#stx", 2500.0}}) {
        SCOPED_TRACE(keyword);
        Model a = m;
        a.control.push_back({keyword, "", "", "", "", "2"});
        const ModelRun run = wholerun::runModel(a, std::string("rows_") + (keyword + 1));
        ASSERT_EQ(run.status, 0) << run.report();
        const double q = 4.0 / resistance;
        EXPECT_NEAR(flow(run, "spl"), q * kDay, 0.1);
        EXPECT_NEAR(number(run.cell("202002.01", 1, 1, 1), "H"), 100.0 - 250.0 * q, 2e-3);
        EXPECT_NEAR(number(run.cell("202002.01", 1, 3, 1), "H"), 98.0, 2e-3);
    }
}

// #lupe switched off: the model has no magnifiers (no table of its own).
// #lokale: cell 3 marked x is divided into 3 x 3 cells; the strip's line
// holds through it.
TEST_F(Keywords, MagnifiersSwitchedOffAndRefinedCells) {
    Model off = strip();
    off.control.push_back({"#lupe", "n"});
    off.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                          {{{"KZ", "1"},
                            {"NAME", "m1"},
                            {"ITEIL", "2"},
                            {"JTEIL", "2"},
                            {"I1", "3"},
                            {"I2", "3"},
                            {"J1", "1"},
                            {"J2", "1"}}}};
    const ModelRun run = wholerun::runModel(off, "lupe_off");
    ASSERT_EQ(run.status, 0) << run.report();
    onTheLine(run);
    EXPECT_FALSE(fs::exists(run.resultFile("202002.01", "res1")));

    Model refined = strip();
    refined.parameterFields = WHOLERUNFIELDS::with(refined.parameterFields, {{"R", 'C', 1}});
    refined.cell = [](int is, int, int) {
        NamedRow c = cell(-9);
        if (is == 3) c["R"] = "x";
        return c;
    };
    refined.control.push_back({"#lokale", "", "", "", "3"});
    const ModelRun local = wholerun::runModel(refined, "lokale");
    ASSERT_EQ(local.status, 0) << local.report();
    onTheLine(local);
    EXPECT_NEAR(flow(local, "spl"), kStripFlow, 2e-3 * kStripFlow);
}

// #teilmo: only the block of the model section table is read and computed:
// columns 1 to 5 of a strip of 10, the boundary of column 10 outside it
// dropped without a word, the one of column 5 inside. #aussch bounds only
// the transport: the flow is the whole strip's.
TEST_F(Keywords, ASubModelComputesItsBlockAndASectionLeavesTheFlowWhole) {
    const auto section = [](Model& m, const char* keyword) {
        m.control.insert(m.control.begin() + 1, ControlRow{keyword, "r"});
        m.tables[std::string(keyword).substr(1, 4)] = {
            {{"I1", 'N', 4},
             {"I2", 'N', 4},
             {"J1", 'N', 4},
             {"J2", 'N', 4},
             {"K1", 'N', 3},
             {"K2", 'N', 3},
             {"COM", 'C', 20}},
            {{{"I1", "1"}, {"I2", "5"}, {"J1", "1"}, {"J2", "1"}, {"K1", "1"}, {"K2", "1"}}}};
    };
    Model m = strip();
    m.columns = 10;
    m.tables["rast"].rows.clear();
    m.tables["rabe"].rows.clear();
    boundary(m, "spl", 1, "1", "100.0");
    boundary(m, "spm", 5, "1", "96.4");
    boundary(m, "spr", 10, "1", "50.0");
    Model sub = m;
    section(sub, "#teilmo");
    const ModelRun run = wholerun::runModel(sub, "teilmo");
    ASSERT_EQ(run.status, 0) << run.report();
    // Column 5 is the sub-model's eastern edge, where its head stands on
    // the outer face: the line from 100 m at x = 0 to 96.4 m at x = 500.
    const std::vector<double> h = heads(run, "202002.01");
    for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], 100.0 - 3.6 * (k + 0.5) / 5.0, 2e-3) << k + 1;
    EXPECT_TRUE(run.where("202002.01", "res0", "IS", "6").empty()) << "no cell beyond the block";

    Model whole = m;
    section(whole, "#aussch");
    const ModelRun all = wholerun::runModel(whole, "aussch");
    ASSERT_EQ(all.status, 0) << all.report();
    // The whole strip: 100 m at x = 0, 96.4 m in cell 5 (x = 450), whose
    // head it holds, 50 m at x = 1000.
    EXPECT_NEAR(number(all.cell("202002.01", 3, 1, 1), "H"), 100.0 - 3.6 * 2.5 / 4.5, 2e-3);
    EXPECT_NEAR(number(all.cell("202002.01", 8, 1, 1), "H"), 96.4 - 46.4 * 3.0 / 5.5, 2e-3);
}

// ---------------------------------------------------------------------------
// Times and units

// The reservoir in every time unit, with its times and its injection in
// the unit of the run: a day (a year with the rate 0.1 m3/d in a run of
// years); the mean head rises by the injected volume over the storage.
TEST_F(Keywords, EveryTimeUnitGivesTheReservoirsBalance) {
    struct Case {
        const char* unit;
        double end;   // the run's end in its unit
        double days;  // its length in days
        const char* rate;
    };
    const Case cases[] = {{"sec", 86400.0, 1.0, "86.400"},
                          {"min", 1440.0, 1.0, "86.400"},
                          {"hour", 24.0, 1.0, "86.400"},
                          {"day", 1.0, 1.0, "86.400"},
                          {"year", 1.0, 365.25, "0.100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        Model m = reservoir();
        m.control = wholerun::unitRun(c.unit, 0.0, c.end, c.end);
        for (const char* table : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({table, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                            {{{"ZEIT", wholerun::fixed(c.end, 2)}, {"RESULT", "1"}, {"RAND", "1"}}}};
        m.tables["rast"].rows.clear();
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        boundary(m, "inj", 3, "2", c.rate, "0.00");
        const ModelRun run = wholerun::runModel(m, std::string("unit_") + c.unit);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::string> at = labels(run);
        ASSERT_FALSE(at.empty()) << run.report();
        EXPECT_NEAR(mean(heads(run, at.back())) - 98.0, std::stod(c.rate) * c.days / (2e-3 * 50000.0), 2e-3);
    }
}

// #beginn and #ende bound a calendar run: 1 to 11 January; the flow unit of
// #q-mass gives the unit of the values table and of the result tables: the
// same injection in every unit.
TEST_F(Keywords, FlowUnitsGiveTheSameInjection) {
    struct Case {
        const char* unit;
        const char* value;  // 1e-3 m3/s
    };
    int k = 0;
    for (const Case& c :
         {Case{"m3/s", "0.001"}, Case{"m3/m", "0.060"}, Case{"m3/h", "3.600"}, Case{"m3/d", "86.400"}}) {
        SCOPED_TRACE(c.unit);
        Model m = reservoir();
        put(m, {"#q-unit", "", "", c.unit});
        m.tables["rabe"].rows.front()["RANDWERT"] = c.value;
        const ModelRun run = wholerun::runModel(m, "q_unit_" + std::to_string(++k));
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 86.4 * 10.0 / (2e-3 * 50000.0), 2e-3);
        EXPECT_NEAR(flow(run, "inj", "202001.11"), std::stod(c.value), 1e-3 * std::stod(c.value));
    }
}

// #tstopp ends unattended mode at its time: the run asks from there on (and
// takes the default answers here) and goes on to its end, with the heads of
// the run without it; a time step ends at the stop.
TEST_F(Keywords, AStopTimeEndsUnattendedModeNotTheRun) {
    Model m = reservoir();
    m.control.push_back({"#tstopp", "", "20200105"});
    const ModelRun run = wholerun::runModel(m, "tstopp");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_TRUE(has(run, "Storage of aquifer at 05.01.2020")) << run.report();
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 86.4 * 10.0 / (2e-3 * 50000.0), 2e-3);
}

// #period: recharge factors for equal parts of every year; 12 factors, the
// first (January) 2: recharge of 1e-8 m/s on the reservoir's 50,000 m2
// gives 2 x 43.2 m3/d in January.
TEST_F(Keywords, PeriodicFactorsScaleTheRecharge) {
    Model m = reservoir();
    m.tables["rabe"].rows.clear();
    m.tables["rast"].rows.clear();
    drop(m, "#rast-d");
    drop(m, "#rabe-d");
    m.cell = [](int, int, int) {
        NamedRow c = cell(-4);
        c["GWR"] = "10.0";
        return c;
    };
    m.control.push_back({"#period", "r"});
    m.tables["peri"] = {WHOLERUNFIELDS::valueList(), {}};
    for (int row = 0; row < 3; ++row) {
        NamedRow r;
        for (int k = 1; k <= 5 && 5 * row + k <= 12; ++k)
            r["REAL" + std::to_string(k)] = 5 * row + k == 1 ? "2.0000" : "1.0000";
        m.tables["peri"].rows.push_back(r);
    }
    const ModelRun run = wholerun::runModel(m, "period");
    ASSERT_EQ(run.status, 0) << run.report();
    const size_t at = run.console.rfind("Groundwater recharge");
    ASSERT_NE(at, std::string::npos) << run.report();
    EXPECT_NEAR(std::stod(run.console.substr(run.console.find(':', at) + 1)), 2.0 * 1e-8 * 50000.0 * kDay,
                0.05);
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 2.0 * 43.2 * 10.0 / (2e-3 * 50000.0), 2e-3);
}

// ---------------------------------------------------------------------------
// The flow solution

// The solvers and the accuracies of the solution: each gives the strip's
// line; #p-samg says that it solves with the conjugate gradients. #kurzze
// settles only cells beside a boundary of kind g that changes: the strip
// has none, and keeps its line.
TEST_F(Keywords, EverySolverAndAccuracyGivesTheStripsLine) {
    struct Case {
        const char* name;
        ControlRow row;
    };
    const std::vector<Case> cases = {
        {"ldlt", {"#ldlt-f"}},
        {"pbcg", {"#pbcg"}},
        {"amgcl", {"#amgcl"}},
        {"samg", {"#p-samg"}},
        {"epsm", {"#epsm", "", "", "", "", "1", "-6"}},
        {"epsv", {"#epsv", "", "", "", "", "1", "-4"}},
        {"dhmax", {"#dhmax", "", "", "", "", "0.1"}},
        {"epsst", {"#epsst", "", "", "", "", "1", "-4"}},
        {"advanc", {"#advanc"}},
        {"nemin", {"#nemin", "", "", "", "", "0.01"}},
        {"kurzze", {"#kurzze"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = strip();
        m.control.push_back(c.row);
        const ModelRun run = wholerun::runModel(m, std::string("solution_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        onTheLine(run);
        EXPECT_NEAR(flow(run, "spl"), kStripFlow, 2e-3 * kStripFlow);
        if (std::string(c.name) == "samg") {
            EXPECT_TRUE(has(run, "The solver SAMG (#p-samg) is not available")) << run.report();
        }
    }
}

// #iterat: a sub-step takes two solves at least (a coarse and a fine
// pass), so one is refused at input by name; two carry the reservoir's
// sub-steps to their end, its rise 864 m3 / (S A) = 8.64 m by 11 January.
TEST_F(Keywords, TooFewIterationsAreRefusedAndTwoCarryTheSteps) {
    Model m = reservoir();
    put(m, {"#iterat", "", "", "", "1"});
    const ModelRun refused = wholerun::runModel(m, "iterat_1");
    EXPECT_NE(refused.status, 0) << refused.report();
    EXPECT_TRUE(has(refused, "Keyword #iterat")) << refused.report();
    EXPECT_TRUE(has(refused, "Allowed: 2 to 1000000.")) << refused.report();
    EXPECT_FALSE(has(refused, "Geofiltration:")) << refused.report();
    put(m, {"#iterat", "", "", "", "2"});
    const ModelRun run = wholerun::runModel(m, "iterat_2");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_FALSE(has(run, "No convergence")) << run.report();
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 8.64, 2e-3);
}

// #epsst at both ends of its range: 0 and -1 % are no accuracy a steady
// run can reach and are refused at input by the keyword's record and field,
// as every range of a keyword is (the strip's control data set holds it in
// record 14); the smallest value single precision holds (1.2e-38 %, which
// the repetitions take as the finest error they resolve, 0.01 %) and the
// largest (3.4e38 %, one flow step as without the keyword) run, and the
// strip takes its line and 2e-3 m2/s x 4 m / 500 m x 100 m = 138.24 m3/d.
TEST_F(Keywords, TheSteadyAccuracyIsRefusedOutsideItsRangeByItsRecordAndRunsAtBothEnds) {
    struct Case {
        const char* name;
        ControlRow row;
        bool runs;
    };
    const Case cases[] = {
        {"0", {"#epsst", "", "", "", "", "0"}, false},
        {"-1", {"#epsst", "", "", "", "", "-1"}, false},
        {"1.2e-38", {"#epsst", "", "", "", "", "1.2", "-38"}, true},
        {"3.4e38", {"#epsst", "", "", "", "", "3.4", "38"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = strip();
        put(m, c.row);
        const ModelRun run = wholerun::runModel(m, std::string("epsst_") + c.name);
        if (!c.runs) {
            EXPECT_NE(run.status, 0) << run.report();
            const size_t place = run.report().find("Keyword #epsst (record 14 of wrun.dbf), field REAL:");
            ASSERT_NE(place, std::string::npos) << run.report();
            EXPECT_NE(run.report().find("Message 3040 in INPUT", place), std::string::npos) << run.report();
            EXPECT_NE(run.report().find("1.20000E-38 to  3.40000E+38.", place), std::string::npos) << run.report();
            EXPECT_FALSE(has(run, "Geofiltration:")) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_FALSE(has(run, "Message 3040 in INPUT")) << run.report();
        onTheLine(run);
        EXPECT_NEAR(flow(run, "spl"), kStripFlow, 1e-3 * kStripFlow);
    }
}

// #darcy-: the conductances between cells fall with the gradient, each by
// the factor F = 1 + 0.3 |dh| G sqrt(G / 1.216e-5) / P^2 of its contact
// (G the contact's kf over the distance, P its effective porosity). The
// strip of kf 0.1 m/s: faces of 4 m2/s, contacts of 2 m2/s / F, all alike
// in a strip, so the flow Q satisfies Q / 4 + 4 dh + Q / 4 = 4 m with
// dh = Q F(dh) / 2 over each contact (Darcy: F = 1, 1.6 m3/s); solved here
// by hand.
TEST_F(Keywords, NonDarcyFlowCarriesLessThanDarcys) {
    Model m = strip();
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -1, 98.0);
        c["S0EXP"] = "-9";
        return c;
    };
    m.control.push_back({"#darcy-"});
    const ModelRun run = wholerun::runModel(m, "darcy");
    ASSERT_EQ(run.status, 0) << run.report();
    const double G = 0.1 / 100.0, k = 0.3 * G * std::sqrt(G / 1.2160246e-5) / (0.2 * 0.2);
    double Q = 1.6;
    for (int i = 0; i < 200; ++i) {
        const double dh = 0.5 * Q / (1.0 - 0.5 * k * Q);  // dh = Q (1 + k dh) / 2
        Q = 4.0 / (0.5 + 2.0 * (1.0 + k * dh));
    }
    EXPECT_LT(Q, 1.6 * 0.99) << "less than Darcy's 1.6 m3/s";
    EXPECT_NEAR(flow(run, "spl"), Q * kDay, 2e-3 * Q * kDay);
}

// #anisot: the factor of every vertical contact, as #stz is for the
// contacts below the cells it is given for. A column of two layers of
// 10 m, kf 1e-4 m/s; 8,640 m3/d (0.1 m3/s) injected into the upper layer
// leave through the lower one's outer faces: between the layers' centres
// 10 m of kf, A kf / 10 m = 0.1 m2/s, times the factor, carry it; the
// upper layer stands 0.1 / (0.1 factor) m above the lower.
TEST_F(Keywords, TheAnisotropyFactorScalesTheVerticalContacts) {
    Model m = strip();
    m.columns = 1;
    m.layers = 2;
    m.cell = [](int, int, int mg) {
        NamedRow c = wholerun::aquifer(mg == 1 ? 10.0 : 0.0, 10.0, "1.00", -4, 98.0);
        c["S0EXP"] = "-9";
        return c;
    };
    m.tables["rast"].rows.clear();
    m.tables["rabe"].rows.clear();
    boundary(m, "inj", 1, "2", "8640.0");
    m.tables["rast"].rows.push_back({{"NAME", "bot"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "2"}, {"ART", "1"}});
    m.tables["rabe"].rows.push_back({{"NAME", "bot"},
                                     {"IS", "1"},
                                     {"JZ", "1"},
                                     {"MG", "2"},
                                     {"DATUM", "20200101"},
                                     {"RANDWERT", "96.0"}});
    for (auto [keyword, factor] : {std::pair{"#anisot", 1.0}, std::pair{"#anisot", 0.1}, std::pair{"#stz", 0.5}}) {
        SCOPED_TRACE(keyword + std::to_string(factor));
        Model a = m;
        if (factor != 1.0) a.control.push_back({keyword, "", "", "", "", wholerun::fixed(factor, 3)});
        const ModelRun run = wholerun::runModel(
            a, std::string(keyword).substr(1) + "_" + std::to_string(static_cast<int>(10 * factor)));
        ASSERT_EQ(run.status, 0) << run.report();
        const double difference =
            number(run.cell("202002.01", 1, 1, 1), "H") - number(run.cell("202002.01", 1, 1, 2), "H");
        EXPECT_NEAR(difference, 0.1 / (0.1 * factor), 2e-3 / factor);
    }
}

// #leakag: the conductivity of a separating layer below a cell, carried
// across the gap between it and the cell below. A column of two layers of
// 20 m, 0 to 20 m and 30 to 50 m: a gap of D = 10 m, which no conductance
// spans; heads of 60 m and 40 m given at the upper and the lower layer, each
// through the conductance of 4e-3 m2/s to the outer face of its cell. The
// leakage factor 1e-8 m/s carries q = A lambda (h1 - h2) / D = 1e-5 m2/s
// (h1 - h2) down, with h1 = 60 - q / C and h2 = 40 + q / C: q = 2e-4 /
// (1 + 2 1e-5 / 4e-3) m3/s = 17.194 m3/d, which the upper given head takes
// in and the lower one lets out. The element table shows the factor of the
// upper cell; the lower one has no cell below, and its factor is dropped.
TEST_F(Keywords, LeakageCrossesTheGapBetweenLayers) {
    Model m = strip();
    m.columns = 1;
    m.layers = 2;
    m.cell = [](int, int, int mg) {
        NamedRow c = wholerun::aquifer(mg == 1 ? 30.0 : 0.0, 20.0, "1.00", -4, 50.0);
        c["S0EXP"] = "-9";
        return c;
    };
    m.tables["rast"].rows.clear();
    m.tables["rabe"].rows.clear();
    for (auto [name, mg, h] : {std::tuple{"top", 1, "60.0"}, std::tuple{"bot", 2, "40.0"}})
        wholerun::addBoundary(
            m, {{"NAME", name}, {"IS", "1"}, {"JZ", "1"}, {"MG", std::to_string(mg)}, {"ART", "1"}}, h,
            "20200101");
    m.control.push_back({"#leakag", "", "", "", "", "1", "-8"});
    const ModelRun run = wholerun::runModel(m, "leakage");
    ASSERT_EQ(run.status, 0) << run.report();
    const double q = 2e-4 / (1.0 + 2.0 * 1e-5 / 4e-3) * kDay;
    EXPECT_NEAR(flow(run, "top"), q, 0.01 * q);
    EXPECT_NEAR(flow(run, "bot"), -flow(run, "top"), 1e-3);
    const Record upper = run.cell("202002.01", 1, 1, 1), lower = run.cell("202002.01", 1, 1, 2);
    EXPECT_NEAR(number(upper, "H") - number(lower, "H"), 20.0 - 2.0 * q / kDay / 4e-3, 0.02);
    EXPECT_NEAR(number(upper, "LEAK") * std::pow(10.0, number(upper, "LEAKE")), 1e-8, 1e-12);
    EXPECT_EQ(lower.at("LEAK").find_first_not_of(' '), std::string::npos) << lower.at("LEAK");
}

}  // namespace
