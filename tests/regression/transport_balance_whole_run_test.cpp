// The run balance of the finite-volume transport through a whole run of the
// built engine: a model written as a project and run by `veldra`, the
// lines of its end-of-run balance read from the protocol and checked
// against the water and solute balance of its cells worked by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using projecttest::NamedRow;

// The value of a line of the run balance ("change in mass by sinks"), kg;
// NaN when the protocol has none.
double balanceLine(const std::string& protocol, const std::string& line) {
    const std::regex pattern(line + R"(\s*:\s*([-+0-9.E]+) kg)");
    std::smatch m;
    std::string last;
    for (auto it = std::sregex_iterator(protocol.begin(), protocol.end(), pattern); it != std::sregex_iterator();
         ++it)
        last = (*it)[1];
    return last.empty() ? std::nan("") : std::strtod(last.c_str(), nullptr);
}

// Three cells of 10 m x 10 m without flow between them (one layer from 0
// to 10 m, the water table at 8 m, ne 0.20 and ns 0.20, specific storage
// 1e-9 1/m), 1 kg/m3 of a tracer in each, no isotherm; every cell gives 2
// m3/d by a given withdrawal for 10 days. The withdrawal drains the
// effective pores: the water table falls by 20 m3 / (0.2 x 100 m2) = 1 m,
// and the storage porosity of the drained metre keeps its water at 1 kg/m3
// (0.2 x 100 m2 x 1 m = 20 kg a cell) as the stagnant phase. The run
// balance: sinks -60 kg (the 60 m3 taken at 1 kg/m3), the stagnant phase
// 60 kg, no decay, no sources, the mass in the aquifer the 840 kg of the 7 m
// still saturated (0.4 x 100 m2 x 7 m x 3), its error 0; the line of the
// stagnant phase is named so, not after a sorption the run does not have.
// The run's unit and the day it starts at (counted from 1900).
struct RunTime {
    const char* word;
    double perDay;  // units a day
    double from;
};

// The flow of each cell's boundary and the concentration it brings, the
// run's length and its longest step, the cells' thickness.
struct StripFlow {
    const char* rate = "-2.000";  // m3/d
    const char* concentration = "0.0000";  // kg/m3
    double days = 10.0, step = 1.0, thickness = 10.0;
    std::array<const char*, 3> start{"1.0000", "1.0000", "1.0000"};  // kg/m3 in each cell
};

Model stagnantStrip(const RunTime& t = {"d", 1.0, 0.0}, const StripFlow& f = {}) {
    Model m;
    m.name = "stag";
    m.columns = 3;
    m.width = 10.0;
    m.cell = [f](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, f.thickness, "1.00", -4, 8.0);
        r["S0EXP"] = "-9";
        return r;
    };
    m.control = wholerun::unitRun(t.word, t.from * t.perDay, (t.from + f.days) * t.perDay, f.step * t.perDay);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false),
                                             {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4}}),
                        {}};
    for (int is = 1; is <= 3; ++is) {
        wholerun::addBoundary(m,
                              {{"NAME", "q" + std::to_string(is)},
                               {"IS", std::to_string(is)},
                               {"JZ", "1"},
                               {"MG", "1"},
                               {"ART", "2"},
                               {"STEU", "h"},
                               {"ZEIT", "k"}},
                              f.rate, fixed(t.from * t.perDay, 0));
        m.tables["rabe"].rows.back()["MIG1"] = f.concentration;
    }
    wholerun::Table& a = m.tables["anfa"];
    a.fields = {{"LUPE", 'C', 1}, {"IS", 'N', 4},       {"JZ", 'N', 4},   {"MG", 'N', 3},
                {"P", 'N', 8, 2}, {"PE", 'N', 3},       {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4},
                {"COM", 'C', 20}};
    for (int is = 1; is <= 3; ++is)
        a.rows.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"MIG1", f.start[is - 1]}});
    m.control.push_back({"#anfang", "r"});
    return m;
}

TEST(TransportBalance, TheStagnantPhaseOfADrainedHeightHasItsOwnLine) {
    const ModelRun run = wholerun::runModel(stagnantStrip(), "stagnant_phase");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string protocol = run.protocol();
    EXPECT_EQ(protocol.find("by sorption"), std::string::npos);
    EXPECT_NEAR(balanceLine(protocol, "Mass in aquifer at +[0-9.]+ d"), 840.0, 0.5);
    EXPECT_NEAR(balanceLine(protocol, "change in mass by sinks"), -60.0, 0.1);
    EXPECT_NEAR(balanceLine(protocol, "change in mass by sources"), 0.0, 1e-6);
    EXPECT_NEAR(balanceLine(protocol, "change in mass by decay"), 0.0, 1e-6);
    EXPECT_NEAR(balanceLine(protocol, "change in mass by stagnant phase"), 60.0, 0.1);
    EXPECT_NEAR(balanceLine(protocol, "mass balance error"), 0.0, 1e-3);
}

// A restart's balance is that of the span it computes: the strip saved at
// 5 days and continued from there to 10 days takes 30 m3 at 1 kg/m3 in its
// 5 days (sinks -30 kg), leaves 30 kg in the storage porosity of the half
// metre drained, and ends with the 840 kg of the unbroken run; the message
// names the end, 10 d, its error 0 (the run through from 0 to 10 days,
// which saved the state at 5 days, has -60 kg and 60 kg).
TEST(TransportBalance, ARestartBalancesTheSpanItComputes) {
    Model m = stagnantStrip();
    m.control.push_back({"#retten", "", "", "", "", "5"});
    ModelRun run = wholerun::runModel(m, "stagnant_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NEAR(balanceLine(run.console, "change in mass by sinks"), -60.0, 0.1);
    m.control.push_back({"#restar", "", "", "", "", "5"});
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = run.console;
    EXPECT_NEAR(balanceLine(text, "Mass in aquifer at +10 d"), 840.0, 0.5) << text;
    EXPECT_NEAR(balanceLine(text, "change in mass by sinks"), -30.0, 0.1);
    EXPECT_NEAR(balanceLine(text, "change in mass by sources"), 0.0, 1e-6);
    EXPECT_NEAR(balanceLine(text, "change in mass by stagnant phase"), 30.0, 0.1);
    EXPECT_NEAR(balanceLine(text, "mass balance error"), 0.0, 1e-3);
}

// The sub-steps of the transport's interval from..to (days), as its report
// counts them; -1 when the console has none.
int subSteps(const std::string& console, const std::string& from, const std::string& to) {
    const std::regex pattern("Migration from " + from + " to " + to + R"( d in\s+([0-9]+)\s+sub ?steps)");
    std::smatch m;
    return std::regex_search(console, m, pattern) ? std::stoi(m[1]) : -1;
}

// The interval balances' sources of a run, kg, in their order.
std::vector<std::string> intervalSources(const std::string& console) {
    const std::regex pattern(R"(sources per time step\s*:\s*([-+0-9.E]+) kg)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(console.begin(), console.end(), pattern); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1]);
    return found;
}

// The restart of ARestartContinuesTheSubStepsAndTheSources from its saved
// growth limit ("save/tg<label>", a header record of 1,024 bytes and the
// value, a double, at byte 1,024) made to hold another value or form, or
// taken away. A value above 0 s and up to 100 days (8,640,000 s) continues
// the run: 1 s, the least, makes the second interval 34 sub-steps (60 s,
// then 1.5, 2.25, ... s, each half as long again: the 33 of 1.5^k s sum to
// 3 (1.5^33 - 1) s = 1.94e6 s, the first 32 to 1.29e6 s, short of the
// interval's 1,727,940 s left), 100 days takes it in the 2 of the run
// through; 0, -5 s, 8,640,001 s, 8,640,000.5 s and a value that is no
// number are refused naming the file and the value in the digits that tell
// it from the limit (INPUT 2891, status 1), and so is
// a real of 4 bytes in place of the double; a file that ends within its
// header (after its first byte, after 500 bytes) or before its value is
// refused by the store naming the file (REFOPN 3170 with how far of the
// header's 1,024 bytes it goes; REFOPN 3169, 1,024 bytes where the header
// gives 2,048), and so is the saved heads' file h0 cut in its header;
// another array in the file's place is INPUT 28 naming the file. Without
// the file the restart starts the limit anew at 10 days, as the page says,
// and says so naming the file (INPUT 2892): the second interval in 3
// sub-steps (60 s, 10 days, the rest), its sources 120 kg all the same.
void growthLimitFiles(const Model& m, ModelRun& run) {
    const std::filesystem::path save = run.folder / "save";
    std::string label;
    for (const auto& e : std::filesystem::directory_iterator(save)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("tg", 0) == 0 && (label.empty() || name.substr(2) < label)) label = name.substr(2);
    }
    ASSERT_FALSE(label.empty()) << "no growth limit saved in " << save;
    const std::filesystem::path file = save / ("tg" + label);
    const std::string sound = FILEBYTES::read(file);
    ASSERT_GE(sound.size(), 1032u);
    auto withValue = [&](double v) {
        std::string bytes = sound;
        std::memcpy(bytes.data() + 1024, &v, sizeof v);
        return bytes;
    };
    // The header line's type and length columns (11 and 12-16) of a real
    // of 4 bytes, the value's first 4 bytes kept.
    auto asReal = [&]() {
        std::string bytes = sound;
        const auto column = [](size_t c) { return 8 + 4 * (c / 4) + 3 - (c % 4); };
        bytes[column(11)] = 'r';
        bytes[column(16)] = '4';
        const float v = 1000.0f;
        std::memcpy(bytes.data() + 1024, &v, sizeof v);
        return bytes;
    };
    const std::string h0 = FILEBYTES::read(save / ("h0" + label));
    struct Case {
        const char* what;
        std::string bytes;  // the file's bytes; none: the file is taken away
        bool present;
        int status;
        const char* message;  // the message that names the file
        const char* holds;    // what the message says the file holds
        const char* value;    // and the value it shows, in all its digits
        int subSteps;         // of the second interval, when the restart runs
    };
    const std::string refused = "Message 2891 in INPUT";
    const char* const eightBytes = "1 values of    8 bytes, the first";
    const char* const cut = "Message 3170 in REFOPN";
    const char* const damaged = "The header of the array file is damaged:";
    const Case cases[] = {
        {"1 s, the least", withValue(1.0), true, 0, nullptr, nullptr, nullptr, 34},
        {"100 days, the most", withValue(8640000.0), true, 0, nullptr, nullptr, nullptr, 2},
        {"0 s", withValue(0.0), true, 1, refused.c_str(), eightBytes, " 0 s, where", 0},
        {"-5 s", withValue(-5.0), true, 1, refused.c_str(), eightBytes, " -5 s, where", 0},
        {"one second above 100 days", withValue(8640001.0), true, 1, refused.c_str(), eightBytes,
         " 8640001 s, where", 0},
        {"half a second above 100 days", withValue(8640000.5), true, 1, refused.c_str(), eightBytes,
         " 8640000.5 s, where", 0},
        {"no number", withValue(std::nan("")), true, 1, refused.c_str(), eightBytes, " NaN s, where", 0},
        {"a real of 4 bytes", asReal(), true, 1, refused.c_str(), "1 values of    4 bytes, the first",
         " 1000 s, where", 0},
        {"ends before its value", sound.substr(0, 1024), true, 1, "Message 3169 in REFOPN", nullptr, nullptr,
         0},
        {"ends in its header", sound.substr(0, 500), true, 1, cut, damaged,
         "the file ends after 500 of 1024 bytes", 0},
        {"ends after its first byte", sound.substr(0, 1), true, 1, cut, damaged,
         "the file ends after 1 of 1024 bytes", 0},
        {"another array", h0, true, 1, "Message   28 in INPUT", nullptr, nullptr, 0},
        {"missing", "", false, 0, "Message 2892 in INPUT", nullptr, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (c.present) std::ofstream(file, std::ios::binary) << c.bytes;
        wholerun::runAgain(m, run);
        EXPECT_EQ(run.status, c.status) << run.report();
        EXPECT_EQ(run.console.find("in CATERR"), std::string::npos) << run.console;
        if (c.message != nullptr) {
            const size_t at = run.console.find(c.message);
            ASSERT_NE(at, std::string::npos) << run.console;
            EXPECT_NE(run.console.find("save/tg" + label, at), std::string::npos) << run.console;
            if (c.holds != nullptr) {
                EXPECT_NE(run.console.find(c.holds, at), std::string::npos) << run.console;
                EXPECT_NE(run.console.find(c.value, at), std::string::npos) << run.console;
            }
        }
        if (c.status == 0) {
            EXPECT_EQ(subSteps(run.console, "20", "40"), c.subSteps) << run.console;
            EXPECT_NEAR(balanceLine(run.console, "change in mass by sources"), 120.0, 0.005);
            EXPECT_NEAR(balanceLine(run.console, "mass balance error"), 0.0, 1e-3);
        }
    }
    // Every saved array is read so: the heads of the run's start, cut in
    // their header, are refused naming the file and how far it goes.
    std::ofstream(file, std::ios::binary) << sound;
    const std::filesystem::path heads = save / ("h0" + label);
    for (const size_t bytes : {size_t{1}, size_t{500}}) {
        SCOPED_TRACE(bytes);
        std::ofstream(heads, std::ios::binary) << h0.substr(0, bytes);
        wholerun::runAgain(m, run);
        EXPECT_EQ(run.status, 1) << run.report();
        const size_t at = run.console.find(cut);
        ASSERT_NE(at, std::string::npos) << run.console;
        EXPECT_NE(run.console.find(damaged, at), std::string::npos) << run.console;
        EXPECT_NE(run.console.find("the file ends after " + std::to_string(bytes) + " of 1024 bytes", at),
                  std::string::npos)
            << run.console;
        EXPECT_NE(run.console.find("save/h0" + label, at), std::string::npos) << run.console;
    }
    std::ofstream(heads, std::ios::binary) << h0;
}

// A restart continues the sub-steps of the transport as the run through
// takes them: the growth of their length, which a repeated sub-step cuts
// and every accepted one lets grow by half up to 100 days, carries from
// interval to interval and so into the restart. Three cells of the strip,
// 20 m thick, at 0, 0.5 and 1 kg/m3, each fed by 2 m3/d at 1 kg/m3 for 40
// days in steps of 20 days, saved at 20 days: the run through takes its
// first interval in 3 sub-steps (60 s, 15 days under the start's limit of
// 10 days grown by half, the rest) and its second in 2 (60 s, the rest);
// the restart at 20 days takes the second in 2 as well (3 where it started
// the limit anew). By hand: the start holds 0.4 x 100 m2 x 8 m x (0 + 0.5
// + 1) kg/m3 = 480 kg, the sources bring 3 x 2 m3/d x 1 kg/m3 x 20 d = 120
// kg an interval, nothing leaves; the table rises 2 m and 4 m, and the
// storage porosity of the height filled takes the cells' solute from the
// stagnant phase, so that the end holds the start, the sources and what
// the stagnant phase gave; the restart balances its 20 days: 120 kg from
// the sources, and ends with the mass of the run through; its saved growth
// limit damaged or taken away as growthLimitFiles says.
TEST(TransportBalance, ARestartContinuesTheSubStepsAndTheSources) {
    StripFlow f;
    f.rate = "2.000";
    f.concentration = "1.0000";
    f.days = 40.0;
    f.step = 20.0;
    f.thickness = 20.0;
    f.start = {"0.0000", "0.5000", "1.0000"};
    Model m = stagnantStrip({"d", 1.0, 0.0}, f);
    m.control.push_back({"#retten", "", "", "", "", "20"});
    ModelRun run = wholerun::runModel(m, "substep_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string through = run.console;
    EXPECT_EQ(subSteps(through, "0", "20"), 3) << through;
    EXPECT_EQ(subSteps(through, "20", "40"), 2);
    const double end = balanceLine(through, "Mass in aquifer at +40 d");
    const double stagnant = balanceLine(through, "change in mass by stagnant phase");
    EXPECT_NEAR(balanceLine(through, "change in mass by sources"), 240.0, 0.005);
    EXPECT_NEAR(end, 480.0 + 240.0 - stagnant, 0.005) << through;
    EXPECT_LT(stagnant, 0.0);
    EXPECT_NEAR(balanceLine(through, "mass balance error"), 0.0, 1e-3);
    const std::vector<std::string> sources = intervalSources(through);
    ASSERT_EQ(sources.size(), 2u) << through;
    for (const std::string& v : sources) EXPECT_NEAR(std::strtod(v.c_str(), nullptr), 120.0, 0.005);

    m.control.push_back({"#restar", "", "", "", "", "20"});
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_EQ(subSteps(run.console, "20", "40"), 2) << run.console;
    EXPECT_EQ(intervalSources(run.console), std::vector<std::string>{sources.back()});
    EXPECT_EQ(balanceLine(run.console, "Mass in aquifer at +40 d"), end);
    EXPECT_NEAR(balanceLine(run.console, "change in mass by sources"), 120.0, 0.005);
    EXPECT_NEAR(balanceLine(run.console, "mass balance error"), 0.0, 1e-3);

    growthLimitFiles(m, run);
}

// The run's balance names its end as the water balance does, the time the
// run's held end stands for, whole: from day 44,499 in seconds the run ends
// at 44,509 x 86,400 = 3,845,577,600 s (single precision holds
// 3,845,577,728 s), in hours at 44,509 x 24 = 1,068,216 h, from day 0 in
// days at 10 d, and so do the last interval's transport (from day 44,508,
// 3,845,491,200 s or 1,068,192 h) and its mass balance; the balance is the
// one by hand whatever the unit: 840 kg in the aquifer, the sinks -60 kg
// and the stagnant phase 60 kg.
TEST(TransportBalance, TheBalanceNamesTheRunsEndWholeInEveryUnit) {
    struct Case {
        RunTime time;
        std::string end;        // right-aligned in 11 places before the unit
        std::string lastSteps;  // the last interval's transport, from and to
    };
    const Case cases[] = {{{"sec", 86400.0, 44499.0}, " 3845577600 s  ", "3845491200 to 3845577600 s"},
                          {{"hour", 24.0, 44499.0}, "    1068216 h  ", "1068192 to 1068216 h"},
                          {{"day", 1.0, 0.0}, "         10 d  ", "9 to 10 d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.word);
        const ModelRun run =
            wholerun::runModel(stagnantStrip(c.time), std::string("stagnant_") + c.time.word);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const std::string& text : {run.console, run.protocol()}) {
            const std::string line = "Information: Mass in aquifer at " + c.end + "   :";
            EXPECT_NE(text.find(line), std::string::npos) << text;
            // The last interval's transport and its mass balance.
            EXPECT_NE(text.find("Information: Migration from " + c.lastSteps + " in"), std::string::npos)
                << text;
            EXPECT_NE(text.find("Information: Total mass in aquifer at" + c.end + ":"), std::string::npos);
            EXPECT_NEAR(balanceLine(text, "Mass in aquifer at +[0-9]+ [smhd]"), 840.0, 0.5);
            EXPECT_NEAR(balanceLine(text, "change in mass by sinks"), -60.0, 0.1);
            EXPECT_NEAR(balanceLine(text, "change in mass by stagnant phase"), 60.0, 0.1);
            EXPECT_NEAR(balanceLine(text, "mass balance error"), 0.0, 1e-3);
        }
    }
}

// The sub-step counts of every interval of the transport, in their order.
std::vector<int> intervalSubSteps(const std::string& console) {
    const std::regex pattern(R"(Migration from\s+[0-9]+ to\s+[0-9]+ [smhd] in\s+([0-9]+))");
    std::vector<int> found;
    for (auto it = std::sregex_iterator(console.begin(), console.end(), pattern); it != std::sregex_iterator();
         ++it)
        found.push_back(std::stoi((*it)[1]));
    return found;
}

// Cells at one concentration need no sub-steps for accuracy, and their
// count does not follow the rounding of their concentrations. The three
// cells at 1 kg/m3 for 40 days in steps of a day, saved at 20 days: closed
// (no flow), and each drained by 2 m3/d (the water table falls 0.1 m a day,
// 4 m in all, the storage porosity of the drained height keeping its water
// at 1 kg/m3). Every interval takes 2 sub-steps, 60 s and the rest of the
// day (the growth limit's 10 days lie beyond it), in the run through and in
// its restart, where the rounding of 1e-16 kg/m3 once cut them to 881 in
// the first 20 closed days and 935 in the next (the restart 42; drained
// 333, 47 and the restart 366). By hand: closed, the mass is
// 0.4 x 100 m2 x 8 m x 3 x 1 kg/m3 = 960 kg to the end; drained, 0.4 x 100
// m2 x 4 m x 3 = 480 kg at 40 days, the sinks 3 x 2 m3/d x 40 d x 1 kg/m3 =
// 240 kg and the stagnant phase 0.2 x 100 m2 x 4 m x 3 = 240 kg (the
// restart half of each).
TEST(TransportBalance, UniformCellsTakeTheSameFewSubStepsThroughARestart) {
    struct Case {
        const char* rate;
        double mass, sinks;  // kg at 40 days; the sinks and the stagnant phase over 40 days
    };
    for (const Case& c : {Case{"0.000", 960.0, 0.0}, Case{"-2.000", 480.0, 240.0}}) {
        SCOPED_TRACE(c.rate);
        StripFlow f;
        f.rate = c.rate;
        f.days = 40.0;
        f.step = 1.0;
        Model m = stagnantStrip({"d", 1.0, 0.0}, f);
        m.control.push_back({"#retten", "", "", "", "", "20"});
        ModelRun run = wholerun::runModel(m, "uniform_substeps");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(intervalSubSteps(run.console), std::vector<int>(40, 2)) << run.console;
        EXPECT_NEAR(balanceLine(run.console, "Mass in aquifer at +40 d"), c.mass, 1e-3);
        EXPECT_NEAR(balanceLine(run.console, "change in mass by sinks"), -c.sinks, 1e-3);
        EXPECT_NEAR(balanceLine(run.console, "change in mass by stagnant phase"), c.sinks, 1e-3);
        m.control.push_back({"#restar", "", "", "", "", "20"});
        wholerun::runAgain(m, run);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(intervalSubSteps(run.console), std::vector<int>(20, 2)) << run.console;
        EXPECT_NEAR(balanceLine(run.console, "Mass in aquifer at +40 d"), c.mass, 1e-3);
        EXPECT_NEAR(balanceLine(run.console, "change in mass by sinks"), -c.sinks / 2.0, 1e-3);
        EXPECT_NEAR(balanceLine(run.console, "change in mass by stagnant phase"), c.sinks / 2.0, 1e-3);
        EXPECT_NEAR(balanceLine(run.console, "mass balance error"), 0.0, 1e-6);
    }
}

// A strip flushed to its inflow's concentration takes the same sub-steps
// in a restart as in the run through: its concentrations come within the
// single precision of the saved concentrations and heads of 1 kg/m3, and
// the sub-steps follow no difference below what the saved state holds (they
// once followed the 6e-9 kg/m3 left of the front in the run through, which
// the saved concentrations of 4 bytes round away, and the 5e-9 of the water
// that a volume formed from the saved heads differs by: 134, 60, 36 and 36
// sub-steps in the run through, 49, 45 and 36 restarted at 20 days, 49 and
// 45 at 40 days). Three cells of 10 m x 10 m, 10 m thick (100 to 110 m,
// confined), kf 1e-4 m/s, ne 0.19 and ns 0.01, between given heads of 150
// m (its water at 1 kg/m3) and 140 m, dispersivity 1 m, intervals and
// `#dtmax` of 20 days to 80 days, saved at 20 and 40 days. By hand: Darcy
// between the outer faces, 1e-4 m/s x 100 m2 x 10 m / 30 m = 3.333e-3 m3/s
// = 288 m3/d, so that every interval brings 288 m3/d x 20 d x 1 kg/m3 =
// 5,760 kg and, once flushed, takes as much out; the strip then holds 0.2 x
// 3,000 m3 x 1 kg/m3 = 600 kg; every cell reads 1.0000000 from 40 days on.
TEST(TransportBalance, AFlushedStripTakesTheSameSubStepsRestartedAsRunThrough) {
    Model m;
    m.name = "flsh";
    m.columns = 3;
    m.width = 10.0;
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(100.0, 10.0, "1.00", -4, 145.0);
        r["NE"] = "0.19";
        r["NS"] = "0.01";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 80.0, 20.0);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "1"});
    transportrun::node(m, "spl", 1, 1, 1, "1", {{0.0, 150.0}}, {1.0});
    transportrun::node(m, "spr", 3, 1, 1, "1", {{0.0, 140.0}}, {0.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    transportrun::outputTimes(m, {20.0, 40.0, 60.0, 80.0});
    transportrun::resultTimes(m, {20.0, 40.0, 60.0, 80.0});
    m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", "20.0000"}, {"REAL2", "40.0000"}}}};
    m.control.push_back({"#retten", "r"});
    ModelRun run = wholerun::runModel(m, "flushed_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<int> through = intervalSubSteps(run.console);
    ASSERT_EQ(through.size(), 4u) << run.console;
    const std::vector<std::string> sources = intervalSources(run.console);
    ASSERT_EQ(sources.size(), 4u) << run.console;
    for (const std::string& v : sources)
        EXPECT_NEAR(std::strtod(v.c_str(), nullptr), 5760.0, 0.5) << run.console;
    EXPECT_NEAR(balanceLine(run.console, "Mass in aquifer at +80 d"), 600.0, 0.01);
    const std::array<const char*, 3> labels{"40", "60", "80"};
    std::array<std::array<std::string, 3>, 3> concentrations{};
    for (size_t t = 0; t < labels.size(); ++t)
        for (int is = 1; is <= 3; ++is) {
            const wholerun::Record cell = run.cell(labels[t], is, 1, 1);
            concentrations[t][static_cast<size_t>(is - 1)] = cell.count("RH1") != 0 ? cell.at("RH1") : "";
            EXPECT_NEAR(ModelRun::number(cell, "RH1"), 1.0, 1e-7) << labels[t] << " cell " << is;
        }
    // The restart at 40 days first, from the run through's state (the one
    // at 20 days saves that of 40 days anew).
    for (const int from : {40, 20}) {
        SCOPED_TRACE(from);
        Model r = m;
        r.control.push_back({"#restar", "", "", "", "", std::to_string(from)});
        // The tables read below are the restart's own.
        std::filesystem::remove_all(run.folder / "result");
        std::filesystem::create_directories(run.folder / "result");
        wholerun::runAgain(r, run);
        ASSERT_EQ(run.status, 0) << run.report();
        const size_t skipped = static_cast<size_t>(from / 20);
        const auto rest = static_cast<std::ptrdiff_t>(skipped);
        EXPECT_EQ(intervalSubSteps(run.console), std::vector<int>(through.begin() + rest, through.end()))
            << run.console;
        EXPECT_EQ(intervalSources(run.console),
                  std::vector<std::string>(sources.begin() + rest, sources.end()));
        EXPECT_NEAR(balanceLine(run.console, "Mass in aquifer at +80 d"), 600.0, 0.01);
        EXPECT_NEAR(balanceLine(run.console, "change in mass by sources"),
                    5760.0 * static_cast<double>(4 - skipped), 0.5);
        for (size_t t = skipped - 1; t < labels.size(); ++t)
            for (int is = 1; is <= 3; ++is) {
                const wholerun::Record cell = run.cell(labels[t], is, 1, 1);
                EXPECT_EQ(cell.count("RH1") != 0 ? cell.at("RH1") : "",
                          concentrations[t][static_cast<size_t>(is - 1)])
                    << labels[t] << " cell " << is;
            }
    }
}

}  // namespace
