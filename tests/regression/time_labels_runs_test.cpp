// The names of an output time's files through whole runs of the built
// engine, in runs whose times are seconds, minutes, days and years. One
// small model, written as a project of the engine's own tables, is run by
// `veldra run`, each run in its own folder:
//   - in seconds to 31,536,000 s and in minutes to 1,051,200 min, saving and
//     writing result tables at the half and at the end: every file and
//     folder of those times is named by the whole number of time units
//     (db31536000, h_31536000, ds31536000, s131536000), the result table's
//     ZEIT holds it, and the saved arrays read back through the store's
//     array-file reader (as the restart and the tool box read them);
//   - the run in seconds restarted at its half from its saved state: the
//     restart finds every array it saved under the label of the restart
//     time (no warning 280), and its concentrations and heads at the end
//     are those of the run through;
//   - a contour map at 2e10 s named by its eleven digits;
//   - output times that lie closer than the time unit (547 and 547.25 days,
//     the months of a year in years, a save a quarter of a day after the
//     start) are refused before the run naming both times and their label,
//     while output times a unit apart (547 and 548 days) each get their own
//     set of files;
//   - a time list with blank fields in days (the save list and the
//     isochrones): the blanks are passed over and every time given saves.
//
// The model: a column of 10 cells of 10 m in one row and one layer, 10 m
// thick, kf 1e-4 m/s, porosities 0.2 and 0.05, a water table between fixed
// heads at its ends (6 m at the inflow, falling to 5 m for the middle half
// of the run, and 4.9 m at the outflow), the concentration 1 at the start
// in cells 3 and 4, a dispersivity of 4 m, water entering without solute.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/saved_array.h"
#include "tests/support/whole_run_project.h"

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

namespace {

constexpr int kCells = 10;
// The inflow's head falls from kStartHead to kHead at a quarter of the run
// and rises to kStartHead again at three quarters (the water table sinks
// into the cells, leaving the solute in the water it stores, and takes it
// up again); the outflow's head is kHead - kDrop throughout.
constexpr double kWidth = 10.0, kThickness = 10.0, kStartHead = 6.0, kHead = 5.0, kDrop = 0.1;
// The head of the third node of a restart whose model has one more.
constexpr double kMiddleHead = 5.5;
const std::string kCode = "ltim";

using wholerun::fixed;

fs::path data(const fs::path& root) {
    return root / "talveron" / kCode / "data";
}

// A run of the model: its time unit (a letter of #zeitei), its end, the
// rows of its time lists (up to five times a row, blank for none) in that
// unit, whether it transports the solute, and its restart time (blank: a
// fresh run).
struct ModelRun {
    std::string unit;
    double end = 0.0;
    std::vector<Row> outputs, saves, isochrones;
    std::vector<double> results, maps;
    bool transport = true;
    bool falling = true;      // the inflow's head falls and rises again (else it stays)
    std::string largestStep;  // "#dtmax" and "#dtimax" in the time unit (blank: their defaults)
    std::string restart;
    std::string restartUnit;      // the unit text of "#restar" ("run": go on without asking)
    bool unattended = true;       // "#run"
    std::string outflow = "out";  // the name of the outflow's node
    bool middleHead = false;      // a third node: a fixed head in the middle of the column
    int components = 1;
};

// Five times of a list row as the table holds them (two decimals).
Row times(std::initializer_list<double> values) {
    Row row;
    for (const double v : values) row.push_back(fixed(v, 2));
    return row;
}

bool writeControl(const fs::path& root, const ModelRun& r) {
    std::vector<Row> rows = {{"#zeitei", "", "", r.unit, "", "", "", "the time unit"},
                             {"#ende", "", "", "", "", fixed(r.end, 2), "", ""},
                             {"#epsst", "", "", "", "", "1", "-6", "balance error 1e-6"},
                             {"#iterat", "", "", "", "5000", "", "", "iteration limit"},
                             {"#parame", "r", "", "", "", "", "", ""},
                             {"#dimens", "", "", "", "", "", "", ""},
                             {"#rast-d", "r", "", "", "", "", "", ""},
                             {"#rabe-d", "r", "", "", "", "", "", ""}};
    if (r.unattended) rows.insert(rows.begin(), {"#run", "", "", "", "", "", "", "answer every question"});
    if (!r.outputs.empty()) rows.push_back({"#zeit", "r", "", "", "", "", "", "output times"});
    if (!r.saves.empty()) rows.push_back({"#retten", "r", "", "", "", "", "", "save times"});
    if (!r.isochrones.empty()) rows.push_back({"#isochr", "r", "", "", "", "", "", "isochrones"});
    if (!r.results.empty()) rows.push_back({"#rmaske", "r", "", "", "", "", "", "result tables"});
    if (!r.maps.empty()) rows.push_back({"#imaske", "r", "", "", "", "", "", "contour maps"});
    if (!r.largestStep.empty()) {
        rows.push_back({"#dtmax", "", "", "", "", r.largestStep, "", "largest step"});
        rows.push_back({"#dtimax", "", "", "", "", r.largestStep, "", "largest first step"});
    }
    if (r.transport) {
        rows.push_back({"#migrat", "", "", "", std::to_string(r.components), "", "", "the components"});
        rows.push_back({"#tracer", "", "", "", "", "", "", "no density"});
        rows.push_back({"#disper", "", "", "", "", "4.0", "", "dispersivity"});
        rows.push_back({"#anfang", "r", "", "", "", "", "", "initial concentrations"});
    }
    if (!r.restart.empty()) rows.push_back({"#restar", "", "", r.restartUnit, "", r.restart, "", "restart"});
    return writeTable(data(root) / (kCode + ".dbf"), controlFields(), rows);
}

bool writeProject(const fs::path& root, const ModelRun& r) {
    bool ok = writeProjectFiles(root, kCode, 64);
    ok &= writeControl(root, r);
    ok &= wholerun::stripParameterTable(data(root) / (kCode + "par0.dbf"), kCells, kWidth, 10.0, kThickness, kStartHead,
                                        0.20, 0.05);
    if (r.transport)
        ok &= writeTable(data(root) / (kCode + "anfa.dbf"),
                         {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0},
                          {"P", 'N', 8, 3}, {"PE", 'N', 3, 0}, {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3, 0},
                          {"COM", 'C', 10, 0}},
                         std::vector<Row>{{"0", "3", "1", "1", "", "", "1.0000", "", ""},
                                          {"0", "4", "1", "1", "", "", "1.0000", "", ""}});
    auto node = [](const std::string& name, int is, const char* time) {
        Row row = {name, "", std::to_string(is), "1", "1", "1", "h", time};
        row.resize(19);
        return row;
    };
    std::vector<Row> nodes = {node("inf", 1, "s"), node(r.outflow, kCells, "k")};
    if (r.middleHead) nodes.push_back(node("mid", kCells / 2, "k"));
    auto byName = [](const Row& a, const Row& b) { return a[0] < b[0]; };
    std::stable_sort(nodes.begin(), nodes.end(), byName);
    ok &= writeTable(data(root) / (kCode + "rast.dbf"), boundaryNodeFields(), nodes);
    const std::vector<Field> values = {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},     {"IS", 'N', 4, 0},
                                       {"JZ", 'N', 4, 0},   {"MG", 'N', 3, 0},       {"ZEIT", 'N', 14, 2},
                                       {"NB", 'N', 3, 0},   {"HZ", 'C', 1, 0},       {"RANDWERT", 'N', 12, 4},
                                       {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4, 0},   {"COM", 'C', 20, 0}};
    std::vector<Row> series{{"inf", "", "1", "1", "1", "0", "", "", fixed(kStartHead, 4), "0.0000", "0", ""},
                                      {"inf", "", "1", "1", "1", fixed(r.end / 4.0, 2), "", "",
                                       fixed(r.falling ? kHead : kStartHead, 4),
                                       "0.0000", "0", ""},
                                      {"inf", "", "1", "1", "1", fixed(0.75 * r.end, 2), "", "", fixed(kStartHead, 4),
                                       "0.0000", "0", ""},
                                      {"inf", "", "1", "1", "1", fixed(r.end, 2), "", "", fixed(kStartHead, 4),
                                       "0.0000", "0", ""},
                                      {r.outflow, "", std::to_string(kCells), "1", "1", "0", "", "",
                                       fixed(kHead - kDrop, 4), "0.0000", "0", ""}};
    if (r.middleHead)
        series.push_back({"mid", "", std::to_string(kCells / 2), "1", "1", "0", "", "", fixed(kMiddleHead, 4),
                          "0.0000", "0", ""});
    std::stable_sort(series.begin(), series.end(), byName);
    ok &= writeTable(data(root) / (kCode + "rabe.dbf"), values, series);
    const std::vector<Field> reals = {{"REAL1", 'N', 14, 2}, {"REAL2", 'N', 14, 2}, {"REAL3", 'N', 14, 2},
                                      {"REAL4", 'N', 14, 2}, {"REAL5", 'N', 14, 2}, {"COM", 'C', 20, 0}};
    if (!r.outputs.empty()) ok &= writeTable(data(root) / (kCode + "zeit.dbf"), reals, r.outputs);
    if (!r.saves.empty()) ok &= writeTable(data(root) / (kCode + "rett.dbf"), reals, r.saves);
    if (!r.isochrones.empty()) ok &= writeTable(data(root) / (kCode + "isoc.dbf"), reals, r.isochrones);
    std::vector<Row> results;
    for (const double t : r.results) results.push_back({fixed(t, 2), "1", "1", ""});
    if (!results.empty())
        ok &= writeTable(data(root) / (kCode + "rmas.dbf"),
                         {{"ZEIT", 'N', 14, 2}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                         results);
    // A contour map of the heads of the layer at each time of maps, named
    // by the run (no file name).
    std::vector<Row> maps;
    for (const double t : r.maps)
        maps.push_back({fixed(t, 2), "1", "0", "", "", "", "", "", "", "", "0", "1", "0", "0", "0", "0", "", ""});
    if (!maps.empty())
        ok &= writeTable(data(root) / (kCode + "imas.dbf"),
                         {{"ZEIT", 'N', 16, 2}, {"MGWL", 'N', 3, 0},   {"ISOTHEMA", 'N', 3, 0}, {"XMIN", 'N', 12, 2},
                          {"XMAX", 'N', 12, 2}, {"YMIN", 'N', 12, 2},  {"YMAX", 'N', 12, 2},    {"HMIN", 'N', 8, 2},
                          {"HMAX", 'N', 8, 2},  {"DH", 'N', 8, 2},     {"GRD", 'N', 1, 0},      {"LIN", 'N', 1, 0},
                          {"TLV", 'N', 1, 0},   {"SHP", 'N', 1, 0},    {"CAPTION", 'N', 1, 0},  {"RESULT", 'N', 1, 0},
                          {"FNAME", 'C', 32, 0}, {"COM", 'C', 20, 0}},
                         maps);
    return ok;
}

struct EngineRun {
    fs::path folder;
    int status = -1;
    std::string console;
};

EngineRun runEngine(const fs::path& folder) {
    EngineRun r;
    r.folder = folder;
    std::string error;
    r.status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
    r.console = error + wholerun::readFile(folder / "console.txt");
    return r;
}

// The names of the files of a folder.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
}

// The ZEIT of the first record of a result table, by shapelib.
double tableTime(const fs::path& table) {
    DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
    if (dbf == nullptr) return -1.0;
    const int field = DBFGetFieldIndex(dbf, "ZEIT");
    const double t = field >= 0 && DBFGetRecordCount(dbf) > 0 ? DBFReadDoubleAttribute(dbf, 0, field) : -1.0;
    DBFClose(dbf);
    return t;
}

class TimeLabelRuns : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::current_path() / ("time_labels_runs_" + std::to_string(::getpid())));
        fs::remove_all(*root_);
    }
    static void TearDownTestSuite() {
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        std::error_code ec;
        if (root_ != nullptr && suite != nullptr && !suite->Failed()) fs::remove_all(*root_, ec);
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        SUBSYSTEM::resetAll();
        int32_t words = 0, status = 0;
        AREAOD(16, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        SUBSYSTEM::resetAll();
    }

    static EngineRun run(const std::string& name, const ModelRun& r) {
        const fs::path folder = *root_ / name;
        if (!writeProject(folder, r)) {
            EngineRun failed;
            failed.console = "the project " + name + " could not be written";
            return failed;
        }
        return runEngine(folder);
    }

    static inline fs::path* root_ = nullptr;
};

// A run saving and writing result tables at its half and at its end.
ModelRun halfAndEnd(const std::string& unit, double end) {
    ModelRun r;
    r.unit = unit;
    r.end = end;
    const double step = end / 10.0;
    r.outputs = {times({step, 2 * step, 3 * step, 4 * step, 5 * step}),
                 times({6 * step, 7 * step, 8 * step, 9 * step, 10 * step})};
    r.saves = {times({end / 2.0, end})};
    r.results = {end / 2.0, end};
    return r;
}

// The files of both output times in seconds and in minutes bear the whole
// number of time units: the cut forms (db315360.00, ds315360.00,
// db105120.0) name no file. The result table's ZEIT holds the time.
TEST_F(TimeLabelRuns, EveryFileOfAnOutputTimeBearsTheWholeTime) {
    struct Case {
        const char* name;
        const char* unit;
        double end;
        const char* half;
        const char* whole;
        const char* cut;
    };
    const Case cases[] = {
        {"seconds", "s", 31536000.0, "15768000", "31536000", "315360.00"},
        {"minutes", "m", 1051200.0, "525600", "1051200", "105120.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun r = run(c.name, halfAndEnd(c.unit, c.end));
        ASSERT_EQ(r.status, 0) << r.console;
        for (const std::string& label : {std::string(c.half), std::string(c.whole)}) {
            SCOPED_TRACE(label);
            const fs::path table = r.folder / "result" / ("db" + label) / (kCode + "res0.dbf");
            EXPECT_TRUE(fs::exists(table)) << ::testing::PrintToString(names(r.folder / "result"));
            EXPECT_DOUBLE_EQ(tableTime(table), std::stod(label));
            for (const std::string& prefix : {std::string("h_"), std::string("r1"), std::string("s1"), std::string("ds")}) {
                const fs::path file = r.folder / "save" / (prefix + label);
                EXPECT_TRUE(fs::exists(file)) << file << ::testing::PrintToString(names(r.folder / "save"));
                // Read back as the restart and the tool box read it: one
                // value per cell.
                EXPECT_EQ(SAVEDARRAY::values(file).size(), static_cast<size_t>(kCells)) << file;
            }
        }
        for (const fs::path& folder : {r.folder / "save", r.folder / "result"})
            for (const std::string& name : names(folder))
                EXPECT_EQ(name.find(c.cut), std::string::npos) << name;
        // The heads of the end: the water table between the two fixed heads
        // at the outer faces (Dupuit: the square of the head falls linearly
        // over the column).
        const std::vector<double> heads = SAVEDARRAY::values(r.folder / "save" / (std::string("h_") + c.whole));
        ASSERT_EQ(heads.size(), static_cast<size_t>(kCells));
        const double h1 = kStartHead, h2 = kHead - kDrop;
        for (int is = 1; is <= kCells; ++is) {
            const double x = (is - 0.5) / kCells;
            EXPECT_NEAR(heads[static_cast<size_t>(is - 1)], std::sqrt(h1 * h1 - (h1 * h1 - h2 * h2) * x), 0.01) << is;
        }
    }
}

// The run in seconds restarted at its half (15,768,000 s, a label of eight
// digits), unattended, continues from every array saved at that time (and
// from its hydrographs, cut at the restart time): the heads, the
// concentrations and the concentrations of the water the sunken water
// table left ("s1"), which a label cut in the name once lost (warning 280,
// and 3 % of the solute missing at the end). At the end the restart holds
// the concentrations and heads of the run through.
TEST_F(TimeLabelRuns, ARestartInSecondsFindsEveryArrayOfItsTime) {
    const EngineRun through = run("through", halfAndEnd("s", 31536000.0));
    ASSERT_EQ(through.status, 0) << through.console;
    // The restart starts from a copy of the run's saved state at the half.
    const fs::path folder = *root_ / "restarted";
    ASSERT_TRUE(writeProject(folder, halfAndEnd("s", 31536000.0)));
    std::error_code ec;
    fs::create_directories(folder / "save", ec);
    // The hydrographs of the run reach beyond the restart: the unattended
    // restart cuts them at its time without asking.
    for (const std::string& name : names(through.folder / "save"))
        fs::copy_file(through.folder / "save" / name, folder / "save" / name, ec);
    ASSERT_FALSE(ec) << ec.message();
    ModelRun restart = halfAndEnd("s", 31536000.0);
    restart.restart = "15768000";
    ASSERT_TRUE(writeControl(folder, restart));
    const std::string start = wholerun::readFile(folder / "save" / "h_0");
    const EngineRun r = runEngine(folder);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("Message  280"), std::string::npos) << r.console;
    // The restart saves its initial state under its own time: the saved
    // state of the time 0 stays that of the run through.
    EXPECT_FALSE(start.empty());
    EXPECT_EQ(wholerun::readFile(folder / "save" / "h_0"), start);
    EXPECT_NE(r.console.find("./save/h_15768000"), std::string::npos);
    for (const char* prefix : {"r1", "h_"}) {
        SCOPED_TRACE(prefix);
        const std::vector<double> a = SAVEDARRAY::values(through.folder / "save" / (std::string(prefix) + "31536000"));
        const std::vector<double> b = SAVEDARRAY::values(folder / "save" / (std::string(prefix) + "31536000"));
        ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(b.size(), a.size());
        // Without the stored water's concentrations of the restart time
        // ("s1") the restart ends 3 % of the solute short, cells by up to
        // 0.006 off.
        double sumA = 0.0, sumB = 0.0;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(b[k], a[k], 1e-4 * std::max(1.0, std::fabs(a[k]))) << k;
            sumA += a[k];
            sumB += b[k];
        }
        if (std::string(prefix) == "r1") {
            // The solute is still in the column at the end.
            EXPECT_GT(sumA, 0.5);
            EXPECT_NEAR(sumB, sumA, 1e-3 * sumA);
        }
    }
}

// Output times that would share the label of their files are refused
// before the first step, naming both times and the label: result tables at
// 547 and 547.25 days, saves in each month of a run in years, a save a
// quarter of a day after the start (the start saves too). A unit apart they
// each write their own files: 547 and 548 days.
TEST_F(TimeLabelRuns, OutputTimesCloserThanTheUnitAreRefused) {
    struct Case {
        const char* name;
        ModelRun run;
        std::vector<std::string> named;  // the two times and the label
    };
    ModelRun days;
    days.unit = "d";
    days.end = 548.0;
    days.transport = false;
    days.results = {547.0, 547.25};
    ModelRun years;
    years.unit = "a";
    years.end = 2.0;
    years.transport = false;
    years.saves = {times({1.08, 1.17, 1.25, 1.33, 1.42})};
    ModelRun start;
    start.unit = "d";
    start.end = 10.0;
    start.transport = false;
    start.saves = {times({0.25, 10.0})};
    const Case cases[] = {
        {"quarter_day", days, {"547", "547.25", "547"}},
        {"months_in_years", years, {"1.08", "1.17", "1"}},
        {"after_the_start", start, {"0", "0.25", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun r = run(c.name, c.run);
        EXPECT_NE(r.status, 0) << r.console;
        const size_t at = r.console.find("Message 3490 in INPUT");
        ASSERT_NE(at, std::string::npos) << r.console;
        const std::string text = r.console.substr(at, 400);
        EXPECT_NE(text.find("output times " + c.named[0] + " "), std::string::npos) << text;
        EXPECT_NE(text.find(" and " + c.named[1] + " "), std::string::npos) << text;
        EXPECT_NE(text.find(", " + c.named[2] + " "), std::string::npos) << text;
        // Refused before any output time wrote a file.
        EXPECT_FALSE(fs::exists(r.folder / "result" / "db547")) << c.name;
        EXPECT_EQ(r.console.find("Successful run"), std::string::npos);
    }
    ModelRun apart = days;
    apart.results = {547.0, 548.0};
    const EngineRun r = run("a_day_apart", apart);
    ASSERT_EQ(r.status, 0) << r.console;
    for (const double t : {547.0, 548.0}) {
        const fs::path table = r.folder / "result" / ("db" + fixed(t, 0)) / (kCode + "res0.dbf");
        EXPECT_DOUBLE_EQ(tableTime(table), t) << table;
    }
}

// A contour map at 20,000,000,000 s (634 years) takes the whole number of
// seconds in its name, as every file of the time does (once ten stars for a
// time of 1e9 units or more); the time field of its result tables holds
// that number (once cut to the largest 32-bit integer, 2147483647 s or 68
// years), widened where it needs more places.
TEST_F(TimeLabelRuns, AContourMapOfElevenDigitsBearsThem) {
    ModelRun r;
    r.unit = "s";
    r.end = 2.0e10;
    r.transport = false;
    r.largestStep = "2000000000";
    r.falling = false;
    r.maps = {2.0e10};
    r.results = {2.0e10};
    const EngineRun e = run("contour", r);
    ASSERT_EQ(e.status, 0) << e.console;
    EXPECT_TRUE(fs::exists(e.folder / "isoline" / "h20000000000_m01.lin"))
        << ::testing::PrintToString(names(e.folder / "isoline"));
    EXPECT_TRUE(fs::exists(e.folder / "save" / "h_20000000000")) << ::testing::PrintToString(names(e.folder / "save"));
    const fs::path tables = e.folder / "result" / "db20000000000";
    for (const std::string& table : {kCode + "res0.dbf", kCode + "rand.dbf"})
        EXPECT_EQ(tableTime(tables / table), 2.0e10) << table << " " << ::testing::PrintToString(names(tables));
    // At 2^35 s (34,359,738,368 s, some 1,089 years, the farthest end a run
    // in seconds takes, and a time its single precision holds exactly) the
    // field's 11 places hold the 11 digits; 2^37 s lies beyond what a run's
    // times keep apart and is refused by name.
    const double far = 34359738368.0;
    r.end = far;
    r.largestStep = "2147483648";
    r.maps.clear();
    r.results = {far};
    const EngineRun farRun = run("far_time", r);
    ASSERT_EQ(farRun.status, 0) << farRun.console;
    const fs::path farTables = farRun.folder / "result" / "db34359738368";
    for (const std::string& table : {kCode + "res0.dbf", kCode + "rand.dbf"})
        EXPECT_EQ(tableTime(farTables / table), far) << table << " " << ::testing::PrintToString(names(farRun.folder / "result"));
    r.end = 137438953472.0;
    r.results = {137438953472.0};
    const EngineRun beyond = run("beyond_time", r);
    EXPECT_NE(beyond.status, 0) << beyond.console;
    EXPECT_NE(beyond.console.find("Field #ENDE     : the value  1.37439E+11 lies outside"), std::string::npos)
        << beyond.console;
    for (const fs::path& folder : {e.folder / "isoline", e.folder / "save"})
        for (const std::string& name : names(folder)) EXPECT_EQ(name.find('*'), std::string::npos) << name;
}

// A time list in days whose last row leaves fields blank: the blanks are no
// times (once read as time 0, out of order and refusing the list), for the
// save list as for the isochrones; every time given saves the run.
TEST_F(TimeLabelRuns, BlankFieldsOfATimeListArePassedOver) {
    ModelRun r;
    r.unit = "d";
    r.end = 40.0;
    r.transport = false;
    r.outputs = {times({4, 8, 12, 16, 20}), {fixed(24, 2), "", "", "", ""}};
    r.saves = {times({10, 20, 30}), {"", fixed(40, 2), "", "", ""}};
    r.isochrones = {times({10, 20}), {"", "", "", fixed(30, 2), ""}};
    const EngineRun e = run("blanks", r);
    ASSERT_EQ(e.status, 0) << e.console;
    EXPECT_EQ(e.console.find("Message 3040"), std::string::npos) << e.console;
    for (const char* label : {"10", "20", "30", "40"}) EXPECT_TRUE(fs::exists(e.folder / "save" / (std::string("h_") + label))) << label;
    // No save at a time the list does not give.
    EXPECT_FALSE(fs::exists(e.folder / "save" / "h_24"));
}

// The words of a hydrograph file of the save folder as 4-byte values.
template <class Value>
std::vector<Value> words(const fs::path& file) {
    const std::string bytes = wholerun::readFile(file);
    std::vector<Value> v(bytes.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

// The node names of the first n series of gangline.nam (12 characters each,
// packed four to a word in the words' byte order, the node's name first).
std::vector<std::string> seriesNames(const fs::path& save, int32_t n) {
    const std::vector<int32_t> packed = words<int32_t>(save / "gangline.nam");
    std::vector<std::string> out;
    for (int32_t k = 0; k < n && static_cast<size_t>(3 * k + 3) <= packed.size(); ++k) {
        std::string text;
        for (int w = 0; w < 3; ++w)
            for (int b = 3; b >= 0; --b)
                text.push_back(static_cast<char>((static_cast<uint32_t>(packed[static_cast<size_t>(3 * k + w)]) >> (8 * b)) & 0xFFu));
        out.push_back(text.substr(0, text.find(' ')));
    }
    return out;
}

// The hydrograph times of a save folder, in seconds: as many of record 1 of
// gangline.tim as word 4 of gangline.inf counts (a file written over by a
// run of fewer times keeps the rest of the earlier one's).
std::vector<float> hydrographTimes(const fs::path& save) {
    const std::vector<int32_t> header = words<int32_t>(save / "gangline.inf");
    std::vector<float> t = words<float>(save / "gangline.tim");
    if (header.size() < 4 || header[3] < 0 || static_cast<size_t>(header[3]) > t.size()) return {};
    t.resize(static_cast<size_t>(header[3]));
    return t;
}

// A restart that goes on without asking (under #run, or with the unit run
// of #restar) whose saved hydrographs do not fit its model starts them anew
// at the restart time, says so (2880) and runs to its end: another number of
// series (281), other names (282), a restart time that is no output time of
// the saved run (284), another number of components (287). Saved
// hydrographs in another time unit (283) end it (2830) and leave the saved
// files as they were: the state saved under the restart's number (h_20 of
// the run in days) is of day 20, not of hour 20.
TEST_F(TimeLabelRuns, AnUnattendedRestartStartsHydrographsThatDoNotFitAnew) {
    // The run through in days: outputs every 4 days, saves at 18, 20 and 40
    // days; then run again in its folder saving at 20 and 40 days alone, as
    // a user changes the save times: a fresh run with save times keeps the
    // saved states of the earlier, so the state of 18 days is there, but no
    // hydrograph of the run holds that time.
    ModelRun base;
    base.unit = "d";
    base.end = 40.0;
    base.outputs = {times({4, 8, 12, 16, 20}), times({24, 28, 32, 36, 40})};
    base.saves = {times({18, 20, 40})};
    const EngineRun first = run("hydrographs_through", base);
    ASSERT_EQ(first.status, 0) << first.console;
    base.saves = {times({20, 40})};
    const EngineRun through = run("hydrographs_through", base);
    ASSERT_EQ(through.status, 0) << through.console;
    const fs::path saved = through.folder / "save";
    ASSERT_TRUE(fs::exists(saved / "h_18"));
    struct Case {
        const char* name;
        int32_t message;
        std::function<void(ModelRun&)> change;
        double restart;
    };
    const Case cases[] = {
        {"another_series", 281, [](ModelRun& r) { r.middleHead = true; }, 20.0},
        {"renamed_unit_run", 282,
         [](ModelRun& r) {
             r.outflow = "aus";
             r.unattended = false;
             r.restartUnit = "run";
         },
         20.0},
        {"hours", 283, [](ModelRun& r) { r.unit = "h"; }, 20.0},
        {"between_outputs", 284, [](ModelRun&) {}, 18.0},
        {"two_components", 287, [](ModelRun& r) { r.components = 2; }, 20.0},
    };
    // The hydrograph times of the run through, in seconds: the start, the
    // output times and the times at which the inflow's head turns (10 and
    // 30 days).
    const std::vector<float> timesThrough = hydrographTimes(saved);
    std::vector<float> everyTime = {0.0f};
    for (const int t : {4, 8, 10, 12, 16, 20, 24, 28, 30, 32, 36, 40}) everyTime.push_back(t * 86400.0f);
    ASSERT_EQ(timesThrough, everyTime);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRun r = base;
        c.change(r);
        r.restart = fixed(c.restart, 2);
        const fs::path folder = *root_ / c.name;
        ASSERT_TRUE(writeProject(folder, r));
        std::error_code ec;
        fs::create_directories(folder / "save", ec);
        for (const std::string& name : names(saved)) fs::copy_file(saved / name, folder / "save" / name, ec);
        ASSERT_FALSE(ec) << ec.message();
        const EngineRun e = runEngine(folder);
        const std::string message = "Message " + std::string(c.message < 1000 ? " " : "") + std::to_string(c.message);
        EXPECT_NE(e.console.find(message + " in INPUT"), std::string::npos) << e.console;
        EXPECT_EQ(e.console.find("Message  289"), std::string::npos) << e.console;
        if (c.message == 283) {
            EXPECT_NE(e.status, 0);
            EXPECT_NE(e.console.find("Message 2830 in INPUT"), std::string::npos) << e.console;
            EXPECT_EQ(e.console.find("Successful run"), std::string::npos);
            for (const std::string& name : names(saved)) {
                if (name.rfind("gangline.", 0) != 0) continue;
                EXPECT_EQ(wholerun::readFile(folder / "save" / name), wholerun::readFile(saved / name)) << name;
            }
            continue;
        }
        ASSERT_EQ(e.status, 0) << e.console;
        EXPECT_NE(e.console.find("Message 2880 in INPUT"), std::string::npos) << e.console;
        // The new hydrographs: from the restart time on, each output time
        // of the continued run, in seconds.
        const std::vector<float> kept = hydrographTimes(folder / "save");
        std::vector<float> expected = {static_cast<float>(c.restart * 86400.0)};
        for (const float t : everyTime)
            if (t > expected.front()) expected.push_back(t);
        EXPECT_EQ(kept, expected);
        const std::vector<int32_t> header = words<int32_t>(folder / "save" / "gangline.inf");
        ASSERT_GE(header.size(), 4u);
        const int32_t series = r.middleHead ? 3 : 2;
        EXPECT_EQ(header[0], series);
        EXPECT_EQ(header[3], static_cast<int32_t>(expected.size()));
        // The heads of the series at each time: the fixed heads hold their
        // values (the outflow's and the middle's); the model without a third
        // head is the run through's, whose hydrographs hold them at the same
        // times (the restart continues the run through).
        const std::vector<float> heads = words<float>(folder / "save" / "gangline.hra");
        ASSERT_GE(heads.size(), expected.size() * static_cast<size_t>(series));
        const std::vector<float> headsThrough = words<float>(saved / "gangline.hra");
        const std::vector<std::string> named = seriesNames(folder / "save", series);
        const std::vector<std::string> namedThrough = seriesNames(saved, 2);
        ASSERT_EQ(named.size(), static_cast<size_t>(series));
        ASSERT_EQ(namedThrough, (std::vector<std::string>{"inf", "out"}));
        size_t checked = 0;
        for (size_t t = 0; t < expected.size(); ++t) {
            for (size_t k = 0; k < named.size(); ++k) {
                const float h = heads[t * named.size() + k];
                if (named[k] == r.outflow) {
                    EXPECT_NEAR(h, kHead - kDrop, 1e-4) << t;
                    ++checked;
                }
                if (named[k] == "mid") {
                    EXPECT_NEAR(h, kMiddleHead, 1e-4) << t;
                    ++checked;
                }
                if (r.middleHead) continue;
                const auto at = std::find(timesThrough.begin(), timesThrough.end(), expected[t]);
                if (at == timesThrough.end()) continue;  // the restart time 18: no time of the run through
                const size_t row = static_cast<size_t>(at - timesThrough.begin());
                const size_t same = named[k] == r.outflow ? 1 : 0;  // the series of the run through
                EXPECT_NEAR(h, headsThrough[row * 2 + same], 1e-3) << named[k] << " " << t;
                ++checked;
            }
        }
        EXPECT_GE(checked, expected.size());
    }
}

}  // namespace
