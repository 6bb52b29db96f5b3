// The keywords of the control data set that change a run
// (docs/input/keywords.md), each in a whole run of a small model and
// checked against a closed form or the page's promise. The keywords of
// surface waters, couplings, transport, particles, identification, the
// time steps (#dtmax, #dtimax, #dtpath), the output labels and #restar have
// their cases beside those of their subjects; the boundary tables'
// keywords are in boundary_kinds_whole_run_test.cpp, the magnifiers' in
// grid_whole_run_test.cpp.
//
// Two models. The strip: five cells of 100 m in a row, one layer 20 m thick
// (confined below heads near 100 m), kf 1e-4 m/s (T = 2e-3 m2/s), specific
// storage 1e-9 1/m, heads of 100 m and 96 m given on the outer faces of its
// end cells, steady: the heads lie on the line between the faces, 4 m over
// 500 m, and T W 4 / 500 = 1.6e-3 m3/s (138.24 m3/d) flows through it. The
// reservoir: the same cells closed on every side, specific storage 1e-4
// 1/m (a storage coefficient S = 2e-3 over 50,000 m2), heads of 98 m, a
// given flow of 86.4 m3/d into cell 3: after t days the heads stand, in
// the mean, 86.4 t / (S 50,000) m higher (a balance: no water leaves).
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

namespace {

namespace fs = std::filesystem;
using wholerun::ControlRow;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;
using wholerun::Table;

constexpr double kDay = 86400.0, kStripFlow = 2e-3 * 100.0 * 4.0 / 500.0 * kDay;

double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

// Sets the row of the keyword (replacing one of the same keyword), or takes
// it out.
void put(Model& m, const ControlRow& row) {
    for (ControlRow& r : m.control)
        if (r.keyword == row.keyword) {
            r = row;
            return;
        }
    m.control.push_back(row);
}
void drop(Model& m, const std::string& keyword) {
    std::erase_if(m.control, [&](const ControlRow& r) { return r.keyword == keyword; });
}

NamedRow cell(double s0exp) {
    NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0);
    c["S0EXP"] = std::to_string(static_cast<int>(s0exp));
    return c;
}

// A boundary in cell is of the row, with its value from the time.
void boundary(Model& m, const std::string& name, int is, const std::string& art, const std::string& value,
              const std::string& time = "20200101") {
    wholerun::addBoundary(
        m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", art}}, value, time);
}

// The steady strip (wholerun::steadyStrip) between 100 m and 96 m.
Model strip() {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    return m;
}

// The reservoir over days from 1 January 2020 (at most 10 days a step), its
// result mask at the end.
Model reservoir(const std::string& end = "20200111") {
    Model m;
    m.cell = [](int, int, int) { return cell(-4); };
    m.control = wholerun::calendarRun("20200101", end);
    m.control.push_back({"#rmaske", "r"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    boundary(m, "inj", 3, "2", "86.4");
    return m;
}

// The label of a date's result folder: "202002.01" for 20200201.
std::string label(const std::string& date) {
    return date.substr(0, 6) + "." + date.substr(6, 2);
}

// The result folders' labels of a run, in the order of their names.
std::vector<std::string> labels(const ModelRun& run) {
    std::vector<std::string> found;
    if (!fs::is_directory(run.folder / "result")) return found;
    for (const auto& e : fs::directory_iterator(run.folder / "result"))
        if (e.is_directory() && e.path().filename().string().rfind("db", 0) == 0)
            found.push_back(e.path().filename().string().substr(2));
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<double> heads(const ModelRun& run, const std::string& at, int columns = 5) {
    std::vector<double> h;
    for (int is = 1; is <= columns; ++is) h.push_back(number(run.cell(at, is, 1, 1), "H"));
    return h;
}

double mean(const std::vector<double>& v) {
    return v.empty() ? std::nan("")
                     : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// The strip's heads lie on the line from 100 m to 96 m between the faces.
void onTheLine(const ModelRun& run, const std::string& at = "202002.01") {
    const std::vector<double> h = heads(run, at);
    for (size_t k = 0; k < h.size(); ++k)
        EXPECT_NEAR(h[k], 100.0 - 4.0 * (k + 0.5) / 5.0, 2e-3) << "cell " << k + 1;
}

// The flow into the aquifer through the boundary of the name.
double flow(const ModelRun& run, const std::string& name, const std::string& at = "202002.01") {
    const std::vector<Record> rows = run.where(at, "rand", "NAME", name);
    if (rows.empty()) {
        ADD_FAILURE() << "no result of " << name;
        return std::nan("");
    }
    return number(rows.front(), "QR");
}

bool has(const ModelRun& run, const std::string& text) {
    return run.console.find(text) != std::string::npos;
}

// The store opened for the saved arrays the tests read back.
class Keywords : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

// ---------------------------------------------------------------------------
// The run

// #run: no question is asked; without it each question is asked (and takes
// its default answer here, where no one answers).
TEST_F(Keywords, UnattendedRunsAskNothing) {
    const std::string question = "Do you want to calculate the balance error for each finite volume?";
    const ModelRun run = wholerun::runModel(strip(), "run_unattended");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_FALSE(has(run, question)) << run.report();
    Model asking = strip();
    drop(asking, "#run");
    const ModelRun asked = wholerun::runModel(asking, "run_asking");
    ASSERT_EQ(asked.status, 0) << asked.report();
    EXPECT_TRUE(has(asked, question)) << asked.report();
    onTheLine(asked);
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
    m.cell = nullptr;
    drop(m, "#dimens");
    drop(m, "#parame");
    m.control.insert(m.control.begin() + 1, {{"#dimens", "r"}, {"#urspru", "r"}});
    for (const ControlRow& r : std::vector<ControlRow>{{"#dx", "", "", "", "", "100"},
                                                       {"#dy", "", "", "", "", "100"},
                                                       {"#zu", "", "", "", "", "0"},
                                                       {"#m", "", "", "", "", "20"},
                                                       {"#kf", "", "", "", "", "1", "-4"},
                                                       {"#h", "", "", "", "", "98"},
                                                       {"#s0", "", "", "", "", "1", "-9"}})
        m.control.push_back(r);
    m.tables["dime"] = {{{"M", 'N', 6}, {"N", 'N', 6}, {"L", 'N', 3}, {"COM", 'C', 20}},
                        {{{"M", "5"}, {"N", "1"}, {"L", "1"}}}};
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
// 4 x 250, 250; 4 m over 1500 s/m2.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = strip();
        c.set(m);
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> h = heads(run, "202002.01");
        for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], c.heads[k], 2e-3) << "cell " << k + 1;
        EXPECT_NEAR(flow(run, "spl"), 4.0 / c.resistance * kDay, 0.1);
    }
}

// Keywords that scale every conductance of the strip: its heads stay on the
// line and its flow scales with them.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = strip();
        for (const ControlRow& r : c.rows) m.control.push_back(r);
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

// ---------------------------------------------------------------------------
// Parameters of the cells

// The initial heads: #h for every cell, or #alt-ha naming another field of
// the parameter table than han; the reservoir without its injection keeps
// them.
TEST_F(Keywords, InitialHeadsFromTheRowOrAnotherField) {
    Model m = reservoir();
    m.tables["rabe"].rows.front()["RANDWERT"] = "0.001";
    Model h = m;
    h.control.push_back({"#h", "", "", "", "", "90"});
    const ModelRun run = wholerun::runModel(h, "initial_h");
    ASSERT_EQ(run.status, 0) << run.report();
    for (double x : heads(run, "202001.11")) EXPECT_NEAR(x, 90.0, 2e-3);

    Model alt = m;
    alt.parameterFields = WHOLERUNFIELDS::with(alt.parameterFields, {{"HAN2", 'N', 8, 2}});
    alt.cell = [](int, int, int) {
        NamedRow c = cell(-4);
        c["HAN2"] = "91.00";
        return c;
    };
    alt.control.push_back({"#alt-ha", "", "", "han2"});
    const ModelRun other = wholerun::runModel(alt, "initial_alt");
    ASSERT_EQ(other.status, 0) << other.report();
    EXPECT_TRUE(has(other, "HAN is given via field")) << other.report();
    for (double x : heads(other, "202001.11")) EXPECT_NEAR(x, 91.0, 2e-3);
}

// #p: the initial heads from the absolute pressures in kPa that the
// listings print, 101.325 kPa at the water table and 0.00980665 rho kPa a
// metre of water below it, over the bottom of 0 m: 1032.957 kPa stand for
// 95 m of fresh water (a model without densities), for 95 / 1.025 m of the
// water of 1025 kg/m3 that #rho gives. The closed reservoir without its
// injection keeps them.
TEST_F(Keywords, InitialHeadsFromThePressures) {
    const double p = 101.325 + 0.00980665 * 1000.0 * 95.0;
    for (auto [rho, head] : {std::pair{0.0, 95.0}, std::pair{1025.0, 95.0 / 1.025}}) {
        SCOPED_TRACE(rho);
        Model m = reservoir();
        m.tables["rabe"].rows.front()["RANDWERT"] = "0.0";
        m.control.push_back({"#p", "", "", "", "", wholerun::fixed(p, 3)});
        if (rho > 0.0) m.control.push_back({"#rho", "", "", "", "", wholerun::fixed(rho, 1)});
        const ModelRun run = wholerun::runModel(m, rho > 0.0 ? "pressure_rho" : "pressure");
        ASSERT_EQ(run.status, 0) << run.report();
        for (double h : heads(run, "202001.11")) EXPECT_NEAR(h, head, 2e-3);
    }
}

// Storage: #s0 for every cell gives the reservoir's rise; #ne the drainable
// storage of the unconfined reservoir (bottom 80 m, 20 m thick, heads 90
// m, specific storage 1e-9 1/m): 864 m3 over 0.1 x 50,000 m2.
TEST_F(Keywords, StorageRowsGiveTheReservoirsRise) {
    Model confined = reservoir();
    confined.control.push_back({"#s0", "", "", "", "", "2", "-4"});
    confined.cell = [](int, int, int) {
        NamedRow c = cell(-4);
        c["S0"] = "0.0";
        return c;
    };
    const ModelRun run = wholerun::runModel(confined, "s0_row");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 864.0 / (4e-3 * 50000.0), 2e-3);

    Model open = reservoir();
    open.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(80.0, 20.0, "1.00", -4, 90.0);
        c["S0EXP"] = "-9";
        c["NE"] = "0.00";
        c["NS"] = "0.00";
        return c;
    };
    open.control.push_back({"#ne", "", "", "", "", "0.1"});
    open.control.push_back({"#ns", "", "", "", "", "0.15"});
    const ModelRun drained = wholerun::runModel(open, "ne_row");
    ASSERT_EQ(drained.status, 0) << drained.report();
    EXPECT_NEAR(mean(heads(drained, "202001.11")) - 90.0, 864.0 / (0.1 * 50000.0), 2e-3);
    const Record c = drained.cell("202001.11", 2, 1, 1);
    EXPECT_NEAR(number(c, "NE"), 0.1, 1e-6);
    EXPECT_NEAR(number(c, "NS"), 0.15, 1e-6);
}

// The time-dependent parameter table (<prefix>parz.dbf, read with the
// parameter table) changes every cell of the reservoir on 6 January, day 5
// of its 10: its rows repeat the cell's bottom, thickness and conductivity
// and give a new value. A recharge of 1e-8 m/s from then (gwr 10) brings
// 43.2 m3/d more on the 50,000 m2 for 5 days, 216 m3 over S A = 100 m2:
// 8.64 + 2.16 m of rise by day 10. A specific storage doubled to 2e-4 1/m
// (S = 4e-3) from then halves the rise of the last 5 days: 4.32 + 2.16 m.
// Before the change the rise is the reservoir's own, 0.864 m a day (4.32 m
// on 6 January). The unconfined reservoir (bottom 80 m, 20 m thick, heads
// 90 m, ne 0.1, specific storage 1e-9 1/m) rises 864 m3 / (0.1 x 50,000 m2)
// in 10 days, 0.0864 m by day 5; an effective porosity of 0.2 from then
// halves the rest: 0.0864 + 0.0432 m.
TEST_F(Keywords, TheTimeDependentTableChangesTheReservoirFromItsDay) {
    struct Case {
        const char* name;
        bool unconfined;
        NamedRow fields;
        double before, rise;  // on 6 and 11 January, m
    };
    const std::vector<Case> cases = {
        {"parz_gwr", false, {{"GWR", "10.0"}, {"S0", "1.0"}, {"S0EXP", "-4"}}, 4.32, 8.64 + 2.16},
        {"parz_s0", false, {{"S0", "2.0"}, {"S0EXP", "-4"}}, 4.32, 4.32 + 2.16},
        {"parz_ne", true, {{"NE", "0.20"}, {"S0", "1.0"}, {"S0EXP", "-9"}}, 0.0864, 0.0864 + 0.0432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = reservoir();
        const double start = c.unconfined ? 90.0 : 98.0;
        if (c.unconfined)
            m.cell = [](int, int, int) {
                NamedRow r = wholerun::aquifer(80.0, 20.0, "1.00", -4, 90.0);
                r["S0EXP"] = "-9";
                r["NE"] = "0.10";
                r["NS"] = "0.00";
                return r;
            };
        m.control.push_back({"#zeit", "r"});
        m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
        m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                                 {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
        Table parz{{{"DATUM", 'D', 8},
                    {"LUPE", 'C', 1},
                    {"IS", 'N', 4},
                    {"JZ", 'N', 4},
                    {"MG", 'N', 3},
                    {"ZU", 'N', 8, 2},
                    {"M1", 'N', 8, 2},
                    {"KF1", 'N', 6, 2},
                    {"KE1", 'N', 3}},
                   {}};
        for (const auto& [field, value] : c.fields)
            parz.fields.push_back(field == "GWR"  ? dbtest::Field{field, 'N', 6, 1}
                                  : field == "S0" ? dbtest::Field{field, 'N', 5, 1}
                                  : field == "NE" ? dbtest::Field{field, 'N', 5, 2}
                                                  : dbtest::Field{field, 'N', 3});
        for (int is = 1; is <= 5; ++is) {
            NamedRow row = {{"DATUM", "20200106"},
                            {"IS", std::to_string(is)},
                            {"JZ", "1"},
                            {"MG", "1"},
                            {"ZU", c.unconfined ? "80.00" : "0.00"},
                            {"M1", "20.00"},
                            {"KF1", "1.00"},
                            {"KE1", "-4"}};
            for (const auto& [field, value] : c.fields) row[field] = value;
            parz.rows.push_back(row);
        }
        m.tables["parz"] = parz;
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(mean(heads(run, "202001.06")) - start, c.before, 2e-3);
        EXPECT_NEAR(mean(heads(run, "202001.11")) - start, c.rise, 3e-3);
    }
}

// #gwn: recharge of 1e-8 m/s on every cell of the strip closed in the east:
// it leaves through the western face, 1e-8 x 50,000 m2; the heads rise from
// it by the flux of the cells east of each face, (5 - k) 1e-8 x 10,000 m2
// over 500 s/m2 between cells (250 at the face).
TEST_F(Keywords, RechargeForEveryCellLeavesThroughTheFace) {
    Model m = strip();
    m.tables["rast"].rows.pop_back();
    m.tables["rabe"].rows.pop_back();
    m.control.push_back({"#gwn", "", "", "", "", "1", "-8"});
    const ModelRun run = wholerun::runModel(m, "gwn_row");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NEAR(flow(run, "spl"), -1e-8 * 50000.0 * kDay, 1e-3 * 1e-8 * 50000.0 * kDay);
    double h = 100.0 + 5e-8 * 1e4 * 250.0;
    const std::vector<double> got = heads(run, "202002.01");
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(got[static_cast<size_t>(k - 1)], h, 2e-3) << k;
        h += (5 - k) * 1e-8 * 1e4 * 500.0;
    }
}

// ---------------------------------------------------------------------------
// Output

// #zeit: the output times of the reservoir, each with its result tables
// (#rmaske) and its saved heads (#retten, #smaske): at day 5 and day 10 the
// rise of 0.432 and 0.864 m, in the tables and in the saved arrays.
TEST_F(Keywords, OutputTimesWriteTheirTablesAndSavedHeads) {
    Model m = reservoir();
    m.control.push_back({"#zeit", "r"});
    m.control.push_back({"#retten", "r"});
    m.control.push_back({"#smaske", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
    m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
    m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
    m.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", "20200106"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}},
         {{"DATUM", "20200111"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "output_times");
    ASSERT_EQ(run.status, 0) << run.report();
    for (auto [date, days] : {std::pair{"20200106", 5.0}, std::pair{"20200111", 10.0}}) {
        SCOPED_TRACE(date);
        const double rise = 86.4 * days / (2e-3 * 50000.0);
        EXPECT_NEAR(mean(heads(run, label(date))) - 98.0, rise, 2e-3);
        const std::vector<double> saved = run.saved("h_" + label(date));
        ASSERT_EQ(saved.size(), 5u);
        EXPECT_NEAR(mean(saved) - 98.0, rise, 2e-3);
    }
}

// The observation well "GWM" at the centre of cell 4 of the reservoir.
NamedRow observationWell(const Model& m) {
    return {{"NAME_EXT", "GWM"},
            {"X", wholerun::fixed(m.centreX(4), 2)},
            {"Y", wholerun::fixed(m.centreY(1), 2)},
            {"LUPE", "0"},
            {"IS", "4"},
            {"JZ", "1"},
            {"MG", "1"},
            {"WEIGHT", "1"}};
}

// #gangli s_all writes the hydrograph table of the observation wells at the
// run's end (#pest-d, #pebe-d, with the run saved by #retten): the well at
// the centre of cell 4 of the reservoir shows its cell's head of the result
// table; its reading counts in the statistics of the run's end,
// result/error.txt, with their root mean square error, or the old way
// (#oldsta) with the objective function per layer, and in the files of the
// spans of #tsta.
TEST_F(Keywords, ObservationWellsTheirReadingsAndHydrographTables) {
    Model m = reservoir();
    m.control.push_back({"#retten", "", "20200111"});
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.control.push_back({"#pest-d", "r"});
    m.control.push_back({"#pebe-d", "r"});
    NamedRow well = observationWell(m);
    well.insert({{"GWLUK", "0.0"}, {"GWLOK", "20.0"}, {"FIUK", "5.0"}, {"FIOK", "15.0"}});
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), {well}};
    // A reading of 6 January rated "x" does not count.
    m.tables["pebe"] = {WHOLERUNFIELDS::readings(),
                        {{{"NAME_EXT", "GWM"}, {"DATUM", "20200106"}, {"H", "50.00"}, {"BEW", "x"}, {"WICHTUNG", "1.00"}},
                         {{"NAME_EXT", "GWM"}, {"DATUM", "20200111"}, {"H", "98.80"}, {"WICHTUNG", "1.00"}}}};
    const ModelRun run = wholerun::runModel(m, "observations");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "wrunmess.dbf");
    ASSERT_FALSE(rows.empty()) << run.report();
    EXPECT_NEAR(number(rows.back(), "HB"), number(run.cell("202001.11", 4, 1, 1), "H"), 2e-3);
    EXPECT_NEAR(number(rows.back(), "HM"), 98.8, 1e-6) << "the reading";
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 86.4 * 10.0 / (2e-3 * 50000.0), 2e-3);
    const std::string statistics = wholerun::readFile(run.folder / "result" / "error.txt");
    EXPECT_NE(statistics.find("RMSE"), std::string::npos) << statistics;

    // A second well, "dummy" by its internal name, is passed over with its
    // reading of 50 m.
    NamedRow dummy = observationWell(m);
    dummy["NAME_EXT"] = "DUM";
    dummy["NAME_INT"] = "dummy";
    dummy["X"] = wholerun::fixed(m.centreX(2), 2);
    dummy["IS"] = "2";
    m.tables["pest"].rows.push_back(dummy);
    m.tables["pebe"].rows.push_back({{"NAME_EXT", "DUM"}, {"DATUM", "20200111"}, {"H", "50.00"}, {"WICHTUNG", "1.00"}});
    m.control.push_back({"#oldsta"});
    m.control.push_back({"#tsta", "r"});
    m.tables["tsta"] = {WHOLERUNFIELDS::spans(),
                        {{{"STARTDATUM", "20200101"}, {"ENDDATUM", "20200105"}},
                         {{"STARTDATUM", "20200106"}, {"ENDDATUM", "20200111"}}}};
    const ModelRun old = wholerun::runModel(m, "observations_old");
    ASSERT_EQ(old.status, 0) << old.report();
    const std::string oldStatistics = wholerun::readFile(old.folder / "result" / "error.txt");
    EXPECT_NE(oldStatistics.find("objective function"), std::string::npos) << oldStatistics;
    EXPECT_EQ(oldStatistics.find("RMSE"), std::string::npos) << oldStatistics;
    // Layer 1's lines of a statistics file: one well, one pair (the rated
    // reading left out), the mean reading 98.80 m, the mean head of cell 4
    // and the deviation of the one pair, |h - 98.80|; both in the whole run's and in that of the span of
    // #tsta from 6 to 11 January, none in the span before the reading.
    const double h4 = number(old.cell("202001.11", 4, 1, 1), "H");
    const auto layerLines = [&](const std::string& text) {
        std::istringstream lines(text);
        int found = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            if (w.size() != 6 || w[0] != "1") continue;
            ++found;
            EXPECT_EQ(w[1] + " " + w[2], "1 1") << line;
            EXPECT_NEAR(std::stod(w[3]), 98.8, 1e-6) << line;
            EXPECT_NEAR(std::stod(w[4]), h4, 1.5e-3) << line;
            EXPECT_NEAR(std::stod(w[5]), std::abs(h4 - 98.8), 1.5e-3) << line;
        }
        return found;
    };
    EXPECT_EQ(layerLines(oldStatistics), 1) << oldStatistics;
    const std::string span = wholerun::readFile(old.folder / "result" / "error_20200106_20200111.txt");
    EXPECT_NE(span.find("Statistics for 06.01.2020 to 11.01.2020"), std::string::npos) << span;
    EXPECT_EQ(layerLines(span), 1) << span;
    const fs::path before = old.folder / "result" / "error_20200101_20200105.txt";
    ASSERT_TRUE(fs::exists(before));
    EXPECT_EQ(layerLines(wholerun::readFile(before)), 0) << wholerun::readFile(before);

    // The older layout, name and namkop in place of name_ext and name_int:
    // the same statistics.
    Table& wells = m.tables["pest"];
    wells.fields = {{"NAME", 'C', 16}, {"NAMKOP", 'C', 13}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                    {"LUPE", 'C', 2},  {"IS", 'N', 4},      {"JZ", 'N', 4},      {"MG", 'N', 3}};
    for (NamedRow& w : wells.rows) {
        NamedRow older;
        for (const char* f : {"X", "Y", "LUPE", "IS", "JZ", "MG"}) older[f] = w[f];
        older["NAME"] = w["NAME_EXT"];
        older["NAMKOP"] = w.count("NAME_INT") ? w["NAME_INT"] : "";
        w = older;
    }
    const ModelRun older = wholerun::runModel(m, "observations_older");
    ASSERT_EQ(older.status, 0) << older.report();
    const std::string olderStatistics = wholerun::readFile(older.folder / "result" / "error.txt");
    EXPECT_EQ(layerLines(olderStatistics), 1) << olderStatistics;
}

// #pmaske, the print mask, is a short form of the result mask: its time
// with dr 1 writes the result tables.
TEST_F(Keywords, ThePrintMaskWritesTheResultTables) {
    Model m = reservoir();
    drop(m, "#rmaske");
    m.tables.erase("rmas");
    m.control.push_back({"#pmaske", "r"});
    m.tables["pmas"] = {{{"DATUM", 'D', 8}, {"DR", 'N', 2}, {"COM", 'C', 20}},
                        {{{"DATUM", "20200111"}, {"DR", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "print_mask");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 86.4 * 10.0 / (2e-3 * 50000.0), 2e-3);
}

// The masks and spans of the output on the reservoir held at 98 m on its
// western face, over 10 days with output on 6 and 11 January:
// - #amaske: the hydrograph of the injection as text at the end, its head
//   (that of its cell in the result table) and its rate at each output time;
// - #gmaske, #mmaske: the graph files of a boundary, an observation well and
//   the balance of the whole model;
// - #imaske: the contour map of 11 January with its contour grid, whose
//   values span the heads of the cells;
// - #hextr: the highest and lowest heads of the span at the ends of its
//   flow steps, saved: the heads rise all the time, so the highest are
//   those of 11 January and the lowest those of the first step's end, 6
//   January (steps of 5 days: the output times);
// - #tsta: the statistics of the readings over its span;
// - #epsgis: the projection of the result shapefiles, which GDAL reads.
TEST_F(Keywords, OutputMasksAndSpansWriteWhatTheyName) {
    Model m = reservoir();
    boundary(m, "spl", 1, "1", "98.0");
    for (const char* k :
         {"#amaske", "#gmaske", "#imaske", "#mmaske", "#tsta", "#hextr", "#pest-d", "#smaske"})
        m.control.push_back({k, "r"});
    m.control.push_back({"#epsgis", "", "", "", "25833"});
    m.control.push_back({"#retten", "", "20200111"});
    m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
    m.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", "20200111"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    m.tables["amas"] = {WHOLERUNFIELDS::outputMask(),
                        {{{"NAME", "inj"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}}}};
    m.tables["gmas"] = {
        WHOLERUNFIELDS::graphMask(),
        {{{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"DATEINAME", "west"}, {"TYP", "2"}}}};
    m.tables["imas"] = {WHOLERUNFIELDS::contourJobs(),
                        {{{"DATUM", "20200111"},
                          {"MGWL", "1"},
                          {"HMIN", "98.00"},
                          {"HMAX", "110.00"},
                          {"DH", "0.50"},
                          {"GRD", "1"},
                          {"LIN", "1"},
                          {"FNAME", "heads"}}}};
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), {observationWell(m)}};
    m.tables["mmas"] = {WHOLERUNFIELDS::observationMask(),
                        {{{"NAME", "GWM"}, {"DATEINAME", "gwm"}, {"TYP", "0"}},
                         {{"NAME", "over_all"}, {"DATEINAME", "all"}, {"TYP", "2"}}}};
    const WHOLERUNFIELDS::Fields span = WHOLERUNFIELDS::spans();
    m.tables["tsta"] = {span, {{{"STARTDATUM", "20200101"}, {"ENDDATUM", "20200111"}}}};
    m.tables["hext"] = {span, {{{"STARTDATUM", "20200101"}, {"ENDDATUM", "20200111"}}}};
    const ModelRun run = wholerun::runModel(m, "output_masks");
    ASSERT_EQ(run.status, 0) << run.report();

    // The hydrograph text: per output time the head of the injection's cell
    // and its rate, with decimal commas.
    const std::string text = wholerun::readFile(run.folder / "gangline" / "boundary.txt");
    for (const std::string date : {"20200106", "20200111"}) {
        const double h = number(run.cell(label(date), 3, 1, 1), "H");
        std::string line = "inj   3  1 1  " + date.substr(6, 2) + "." + date.substr(4, 2) + "." +
                           date.substr(0, 4) + "      " + wholerun::fixed(h, 3) + "     8,64000E+01";
        std::replace(line.begin() + 20, line.end(), '.', ',');
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    for (const char* file : {"gangline/west.lin", "gangline/gwm_h.lin", "ganglinb/all.lin",
                             "isoline/heads.lin", "result/error_20200101_20200111.txt"})
        EXPECT_TRUE(fs::exists(run.folder / file)) << file;

    // The contour grid spans the heads of the cells.
    const std::vector<double> end = heads(run, "202001.11");
    std::istringstream grid(wholerun::readFile(run.folder / "isoline" / "heads.grd"));
    std::string dsaa;
    double nx = 0, ny = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    grid >> dsaa >> nx >> ny >> x1 >> x2 >> y1 >> y2 >> z1 >> z2;
    EXPECT_EQ(dsaa, "DSAA");
    EXPECT_NEAR(z1, *std::min_element(end.begin(), end.end()), 2e-3);
    EXPECT_NEAR(z2, *std::max_element(end.begin(), end.end()), 2e-3);

    // The head extremes of the span.
    const std::vector<double> highest = run.saved("hmax_20200101_20200111"),
                              lowest = run.saved("hmin_20200101_20200111");
    ASSERT_EQ(highest.size(), 5u);
    ASSERT_EQ(lowest.size(), 5u);
    const std::vector<double> first = heads(run, "202001.06");
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(highest[k], end[k], 2e-3) << k + 1;
        EXPECT_NEAR(lowest[k], first[k], 2e-3) << k + 1;
    }

    // GDAL reads the projection of the result shapefile.
    if (OGRINFO::available()) {
        const std::string info = OGRINFO::read(run.resultFile("202001.11", "res0").replace_extension(".shp"),
                                               run.folder / "ogrinfo.txt");
        EXPECT_NE(info.find("UTM zone 33N"), std::string::npos) << info.substr(0, 2000);
    } else {
        ADD_FAILURE() << "ogrinfo is not on the PATH";
    }
}

// #bilanz: the flows between two balance classes of the parameter table, in
// the graph file of the balance that the observation hydrograph mask names
// (ganglinb/, with the run saved): cells 1 and 2 of the strip are the class
// "west", 3 to 5 "east"; all of the strip's 138.24 m3/d leave the one for
// the other, and none goes the other way: the pair named the other way round
// carries nothing.
TEST_F(Keywords, ABalanceBetweenClassesCarriesTheStripsFlow) {
    Model m = strip();
    m.cell = [](int is, int, int) {
        NamedRow c = wholerun::stripCell();
        c["BIL1"] = is <= 2 ? "west" : "east";
        return c;
    };
    m.control.push_back({"#bilanz", "r"});
    m.control.push_back({"#mmaske", "r"});
    m.control.push_back({"#retten", "", "20200201"});
    m.tables["bila"] = {{{"NAME", 'C', 12}, {"BILVON", 'C', 4}, {"BILNACH", 'C', 4}, {"COM", 'C', 20}},
                        {{{"NAME", "w2e"}, {"BILVON", "west"}, {"BILNACH", "east"}},
                         {{"NAME", "e2w"}, {"BILVON", "east"}, {"BILNACH", "west"}}}};
    m.tables["mmas"] = {WHOLERUNFIELDS::observationMask(),
                        {{{"NAME", "w2e"}, {"DATEINAME", "w2e"}, {"TYP", "2"}},
                         {{"NAME", "e2w"}, {"DATEINAME", "e2w"}, {"TYP", "2"}}}};
    const ModelRun run = wholerun::runModel(m, "bilanz");
    ASSERT_EQ(run.status, 0) << run.report();
    for (auto [file, sign] : {std::pair{"w2e", 1.0}, std::pair{"e2w", 0.0}}) {
        SCOPED_TRACE(file);
        std::istringstream graph(wholerun::readFile(run.folder / "ganglinb" / (std::string(file) + ".lin")));
        int values = 0;
        for (std::string line; std::getline(graph, line);) {
            std::istringstream row(line);
            std::string date;
            double q = 0.0;
            if (!(row >> date >> q) || date != "01.02.2020") continue;
            EXPECT_NEAR(q, sign * kStripFlow, 0.01) << line;
            ++values;
        }
        EXPECT_GT(values, 0) << "no flow of 1 February 2020";
    }
}

// #print: a time step ends at each print time, and the protocol gives the
// storage of the aquifer there: the reservoir's 86.4 m3/d over 3 days.
TEST_F(Keywords, APrintTimeEndsATimeStep) {
    Model m = reservoir();
    m.control.push_back({"#print", "", "20200104"});
    const ModelRun run = wholerun::runModel(m, "print");
    ASSERT_EQ(run.status, 0) << run.report();
    const size_t at = run.console.find("Storage of aquifer at 04.01.2020");
    ASSERT_NE(at, std::string::npos) << run.report();
    const size_t change = run.console.find("change in storage per time step", at);
    ASSERT_NE(change, std::string::npos) << run.report();
    std::istringstream rest(run.console.substr(run.console.find(':', change) + 1));
    double volume = 0.0;
    rest >> volume;
    EXPECT_NEAR(volume, 3.0 * 86.4, 0.1);
    const ModelRun without = wholerun::runModel(reservoir(), "no_print");
    ASSERT_EQ(without.status, 0) << without.report();
    EXPECT_FALSE(has(without, "Storage of aquifer at 04.01.2020"));
}

// ---------------------------------------------------------------------------
// Recharge

// The closed reservoir with recharge of 1e-8 m/s: 43.2 m3/d on its 50,000
// m2, 432 m3 in 10 days, 4.32 m of rise; through the factor of #gwfzei
// (2.5 from the start), through the depth tables of #gwf per cell and of
// #gwfi per recharge class of the terrain table (#terrai), each a rate of
// 1e-8 m/s at every depth below the ground of 120 m. (The soil-water
// balance of #vermo, #klima, #evapor, #lysime, #gwfunc and #gwfeig has its
// whole run in recharge_run_test.cpp.)
TEST_F(Keywords, RechargeFactorsAndDepthTablesGiveTheReservoirsRise) {
    const WHOLERUNFIELDS::Fields depths = [] {
        WHOLERUNFIELDS::Fields f;
        for (int k = 1; k <= 7; ++k) f.push_back({"F" + std::to_string(k), 'N', 6, 2});
        for (int k = 1; k <= 7; ++k) f.push_back({"G" + std::to_string(k), 'N', 8, 2});
        f.push_back({"RDF", 'N', 6, 2});
        f.push_back({"COM", 'C', 20});
        return f;
    }();
    const auto table = [](NamedRow row) {
        for (int k = 1; k <= 7; ++k) {
            row["F" + std::to_string(k)] = wholerun::fixed(10.0 * k, 2);
            row["G" + std::to_string(k)] = "10.00";
        }
        return row;
    };
    struct Case {
        const char* name;
        std::function<void(Model&)> set;
        double factor;
    };
    const std::vector<Case> cases = {
        {"gwfzei",
         [](Model& m) {
             m.cell = [](int, int, int) {
                 NamedRow c = cell(-4);
                 c["GWR"] = "10.0";
                 return c;
             };
             m.control.push_back({"#gwfzei", "r"});
             m.tables["gwfz"] = {{{"DATUM", 'D', 8}, {"FAKTOR", 'N', 8, 3}, {"COM", 'C', 20}},
                                 {{{"DATUM", "20200101"}, {"FAKTOR", "2.500"}}}};
         },
         2.5},
        {"gwf",
         [&](Model& m) {
             m.control.push_back({"#gwf", "r"});
             Table t{
                 WHOLERUNFIELDS::with(
                     {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GEL", 'N', 8, 2}},
                     depths),
                 {}};
             for (int is = 1; is <= 5; ++is)
                 t.rows.push_back(
                     table({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"GEL", "120.00"}}));
             m.tables["gwf"] = t;
         },
         1.0},
        {"gwfi_terrai",
         [&](Model& m) {
             m.control.push_back({"#terrai", "r"});
             m.control.push_back({"#gwfi", "r"});
             m.tables["terr"] = {{{"LUPE", 'C', 1},
                                  {"IS", 'N', 4},
                                  {"JZ", 'N', 4},
                                  {"MG", 'N', 3},
                                  {"GEL", 'N', 8, 2},
                                  {"IGWF", 'N', 6},
                                  {"COM", 'C', 20}},
                                 {}};
             for (int is = 1; is <= 5; ++is)
                 m.tables["terr"].rows.push_back({{"IS", std::to_string(is)},
                                                  {"JZ", "1"},
                                                  {"MG", "1"},
                                                  {"GEL", "120.00"},
                                                  {"IGWF", "1"}});
             m.tables["gwfi"] = {WHOLERUNFIELDS::with({{"IGWF", 'N', 6}}, depths), {table({{"IGWF", "1"}})}};
         },
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = reservoir();
        m.tables["rabe"].rows.front()["RANDWERT"] = "0.001";
        c.set(m);
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, c.factor * 4.32 + 0.01 / 100.0, 3e-3);
        // The depth to water below the terrain of 120 m.
        const Record r = run.cell("202001.11", 3, 1, 1);
        if (std::string(c.name) == "gwfi_terrai") {
            EXPECT_NEAR(number(r, "GWFA"), 120.0 - number(r, "H"), 0.011);
        }
    }

    // The terrain table alone: its recharge functions are defined by none
    // of #gwfi, #gwfunc, #lysime and #vermo, and it is refused at the input,
    // naming the table, its keyword and #gwfi.
    Model alone = reservoir();
    cases[2].set(alone);
    drop(alone, "#gwfi");
    alone.tables.erase("gwfi");
    const ModelRun run = wholerun::runModel(alone, "terrai_alone");
    EXPECT_NE(run.status, 0) << run.report();
    EXPECT_TRUE(has(run, "Message 3451 in INPUT")) << run.report();
    EXPECT_TRUE(has(run, "The table wrunterr.dbf of keyword #terrai is not read: it")) << run.report();
    EXPECT_TRUE(has(run, "needs the keyword #gwfi")) << run.report();
    EXPECT_FALSE(has(run, "REFOPN")) << run.report();
}

// A closed grid of 5 x 5 cells of 100 m filled by heavy rain: each cell
// from 0 m to its ground at 10 m (porosity 0.2, specific storage 1e-5
// 1/m), from 9.5 m, the depth table of #gwf giving 500e-9 m/s (43.2 mm a
// day) at every depth. Its heads rise 0.216 m a day, to 9.716 and 9.932 m,
// and on the third day its pores take their last 0.068 m of head, 13.6 mm
// of water, 3,400 m3 on its 250,000 m2, and the cells are held at their
// ground, rejecting the rest; later days take nothing. Each day the cells'
// gains of the result table, QBIL summed over the cells and the day, are
// the water the heads of that day's end hold beyond the day before's, by
// hand (porosity below the ground, specific storage above it), the filling
// day included, and so is the storage change of the step's balance. With a
// head of 9.5 m held in its corner cell, whose water leaves there, the
// cells' gains are still the step's storage change and what the heads
// hold, every day.
TEST_F(Keywords, TheDayAGridFillsItsCellsGainWhatTheirHeadsHold) {
    for (const bool corner : {false, true}) {
        SCOPED_TRACE(corner ? "a head in the corner cell" : "closed");
        const WHOLERUNFIELDS::Fields depths = [] {
            WHOLERUNFIELDS::Fields f = {
                {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GEL", 'N', 8, 2}};
            for (int k = 1; k <= 7; ++k) f.push_back({"F" + std::to_string(k), 'N', 6, 2});
            for (int k = 1; k <= 7; ++k) f.push_back({"G" + std::to_string(k), 'N', 8, 2});
            f.push_back({"RDF", 'N', 6, 2});
            f.push_back({"COM", 'C', 20});
            return f;
        }();
        Model m;
        m.columns = m.rows = 5;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -5, 9.5);
            c["S0"] = "1.0";
            c["S0EXP"] = "-5";
            return c;
        };
        m.control = wholerun::calendarRun("20200101", "20200107");
        for (ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
        m.control.push_back({"#rmaske", "r"});
        m.control.push_back({"#gwf", "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {}};
        for (int d = 2; d <= 7; ++d)
            m.tables["rmas"].rows.push_back(
                {{"DATUM", "2020010" + std::to_string(d)}, {"RESULT", "1"}, {"RAND", "0"}});
        Table t{depths, {}};
        for (int jz = 1; jz <= 5; ++jz)
            for (int is = 1; is <= 5; ++is) {
                NamedRow row = {
                    {"IS", std::to_string(is)}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"GEL", "10.00"}};
                for (int k = 1; k <= 7; ++k) {
                    row["F" + std::to_string(k)] = wholerun::fixed(10.0 * k, 2);
                    row["G" + std::to_string(k)] = "500.00";
                }
                t.rows.push_back(row);
            }
        m.tables["gwf"] = t;
        if (corner) {
            m.control.push_back({"#rast-d", "r"});
            m.control.push_back({"#rabe-d", "r"});
            m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
            m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
            wholerun::cellBoundary(m, "fix", 1, 1, 1, "t", 9.5);
        }
        const ModelRun run = wholerun::runModel(m, "filling_day");
        ASSERT_EQ(run.status, 0) << run.report();
        constexpr double kArea = 1e4;
        auto stored = [&](double h) {  // the water of a cell at head h
            return h <= 10.0 ? 0.2 * kArea * h : 0.2 * kArea * 10.0 + 1e-5 * kArea * 10.0 * (h - 10.0);
        };
        // The storage change of each step's balance, in order.
        std::vector<double> changes;
        for (size_t at = run.console.find("change in storage per time step"); at != std::string::npos;
             at = run.console.find("change in storage per time step", at + 1))
            changes.push_back(std::stod(run.console.substr(run.console.find(':', at) + 1, 14)));
        ASSERT_EQ(changes.size(), 6u) << run.report();
        double before = 25.0 * stored(9.5), hand = 9.5;
        for (int d = 2; d <= 7; ++d) {
            SCOPED_TRACE("day " + std::to_string(d - 1));
            const std::vector<Record> cells = run.results(label("2020010" + std::to_string(d)));
            ASSERT_EQ(cells.size(), 25u) << run.report();
            double gained = 0.0, held = 0.0;
            for (const Record& r : cells) {
                gained += number(r, "QBIL");
                held += stored(number(r, "H"));
            }
            const double start = hand;
            hand = std::min(10.0, hand + 0.216);
            const double taken = 25.0 * (stored(hand) - stored(start));
            // The balance's six digits; QBIL is in m3/d; the heads' three
            // decimals hold 25 x 0.2 x 1e4 x 5e-4 m = 25 m3.
            const double change = changes[static_cast<size_t>(d - 2)];
            EXPECT_NEAR(gained, change, 0.05) << run.report();
            EXPECT_NEAR(held - before, change, 50.0) << run.report();
            if (!corner) {
                EXPECT_NEAR(held, 25.0 * stored(hand), 25.0) << run.report();
                EXPECT_NEAR(change, taken, 1e-5 * 10800.0 + 1e-5 * taken) << run.report();
            }
            before = held;
        }
    }
}

}  // namespace
