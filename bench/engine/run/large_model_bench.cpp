// Large models through the engine and the multigrid solver against the
// conjugate gradients, at equal accuracy.
//
// Whole runs (BM_WholeRuns): a steady model of 1,000,000 volumes, 100 x 100
// cells of 50 m in 100 layers of 2 m, conductivities that vary from cell to
// cell over two orders of magnitude, fixed heads on the western and
// eastern edges in every layer but the lowest, ten pumping wells and
// recharge on the top layer, the upper layers falling dry; the steady state
// is reached over some eighty steps, each with a solve. The model's tables
// are written once (in the temporary folder) through the engine's table
// writer; the built engine then runs the model:
//   - once as the reference, with the multigrid solver at a tolerance far
//     below any other;
//   - with the conjugate gradients and with the multigrid solver ("#amgcl",
//     with "-amgcl coarse ruge_stuben relax ilu0"), each at the coarsest
//     accuracy of the run ("#epsm") of a short list that brings every head
//     within 1e-5 m of the reference, each writing its element result table
//     with its shapefile at the end, as a user runs it.
// Each of the two runs compared is repeated once at its accuracy, and the
// faster of its two runs counts: other work on the machine only ever makes
// a run slower.
// Heads are compared over every cell through the saved heads of the end of
// the run (4-byte reals: the model lies at 0 to 30 m, where they resolve
// 2e-6 m). Each run prints the engine's clock table, the time of the input,
// build and run phases, the solver's time and calls, the output phase and
// its share of the run, the waits for the disk, the peak resident memory
// and the largest head difference from the reference. The requirements:
// every head within 1e-5 m of the reference; the run with the multigrid
// solver at least twice as fast as the one with the conjugate gradients
// (over the many solves of the run the multigrid solver keeps its
// hierarchy); the output phase with the element tables less than 20 % of
// the run; the input phase shorter than the run phase; the peak memory
// below 2 GB, and that of the multigrid runs at most 1.2 times that of the
// conjugate gradients (the larger of each method's two runs).
//
// Beside the two runs compared, each phase's time is printed beside its
// bound on this machine, measured by the benchmark after the runs:
//   - input: a plain read of the bytes of the model's tables (every table of
//     its data folder, from the page cache, in blocks of a megabyte);
//   - solver: a run does not show the iterations of its solves, so the
//     solver's bound is shown by the single solve (below): its time per
//     iteration of the conjugate gradients against the bytes an iteration
//     must move (148 bytes per node and 36 per connection, as
//     cg_bandwidth_bench counts them) at the stream rate of one core (a
//     triad over three arrays of 2^24 doubles, the best of three);
//   - output: a plain write of the bytes of every file of the run's result
//     and save folders, in blocks of a megabyte, without waiting for the
//     disk (the output phase's waits for the disk are shown apart).
//
// With LARGE_MODEL_ONE_CORE=1 in the environment, the benchmark pins itself
// to the first CPU it may run on before it starts a run, so that every run
// of the engine (which inherits the affinity) works on one core, as a user
// with one core runs it; otherwise the runs have all the CPUs of the
// benchmark's own affinity.
//
// The same many-solve model with the multigrid solves shared by one process
// per CPU of the affinity, started by the run itself ("-amgcl processes
// cores"), against the conjugate gradients on the team of those CPUs
// (BM_SharedMultigrid): the ratio of the whole runs, at least 2.
//
// Input and build alone (BM_InputAndBuild): the engine started on the model
// five times (with the control data set of the conjugate-gradient runs) and
// ended by SIGTERM as soon as its console shows the line of the build phase;
// the phase lines give the processor time of input and build, the least of
// the five counts (other work on the machine only ever makes a phase
// slower), beside their bound measured in the same run: the model's tables
// read plainly (or their bytes at the triad rate of one core, the larger)
// and the engine's peak resident memory at the end of the build written
// once at that rate. Together they may take at most kInputAndBuildBound
// times the bound (the aim of 1 s on the machine of the performance notes);
// beyond it the benchmark fails. In the one-core mode it runs pinned as the whole runs; on
// several CPUs the processor time counts every thread of the engine (the
// input reads its large tables on all of them), and the wall time of each
// phase on the CPUs of the affinity and on one is that of BM_SteadyRun.
//
// The model of one steady solve (BM_SteadyRun): the same grid,
// conductivities, recharge, wells and fixed heads with the model lowered
// below every head and with a storage of 1e-20 per metre, so that its run
// of two hours (one step, its coarse and fine pass) is the steady state:
// the run's time-independent balance must close within 0.1 %. The run with
// the conjugate gradients (at the coarsest accuracy of the list within
// 1e-5 m of a multigrid reference at 5e-9 m) on all the CPUs of the
// benchmark's affinity and pinned to one, in turn for three rounds, each
// with the load average after it: the median run of each is shown phase by
// phase (wall time) beside its bound, measured in the same run on as many
// threads as the run had CPUs:
//   - input: a plain read of the model's tables, and their bytes at the
//     triad rate (the larger counts);
//   - build: the bytes of the work area's arrays at the end of the run
//     (its used memory) written once at the triad rate;
//   - solver: the iterations of its solves (read from one attended run of
//     the same accuracy, whose iteration lines show them) of 148 bytes per
//     volume and 36 per connection each, as cg_bandwidth_bench counts
//     them, at the triad rate;
//   - output: a plain write of the files of the run's result and save
//     folders, and their bytes at the triad rate (the larger counts);
// and the whole run beside the sum of the bounds. The figures of other
// engines on this model are in docs/performance.md with their date,
// machine and how they were measured, not here.
//
// A single steady solve of a linear model (BM_SingleSolve): the 7-point
// system of 100 x 100 x 100 cubes of the solver benchmark (no wells, no
// recharge, fixed heads on two faces), solved once from a cold start by the
// conjugate-gradient driver (SOLUCG) and by the multigrid driver (SOLAMGCL,
// its set-up included) at the coarsest accuracy of a list that brings every
// head within 1e-5 m of a solve to a tolerance of 1e-11: the multigrid
// driver must be no slower than the conjugate gradients. The multigrid
// driver without -amgcl settings is shown beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/solver/amgclsolv.h"
#include "foundation/store/area.h"
#include "example/example_project.h"
#include "bench/support/flow_system.h"
#include "foundation/store/memory.h"
#include "example/runprogram.h"
#include "engine/solver/solamgcl.h"
#include "engine/solver/solucg.h"

namespace {

using namespace EXAMPLEPROJECT;

constexpr int kCells = 100;  // columns, rows and layers
constexpr double kWidth = 50.0;
constexpr double kLayerThickness = 2.0;
constexpr double kTop = 30.0;
// The top of the model of one steady solve: below every head.
constexpr double kSingleTop = 20.0;
constexpr int kMemoryMegabytes = 1800;
constexpr long kMemoryLimitKilobytes = 2L * 1024 * 1024;
constexpr double kAccuracy = 1e-5;
// Input and build of the model together take at most this many times their
// bound of the same run (inputAndBuildBound).
constexpr double kInputAndBuildBound = 30.0;

// A number from the cell's position, spread over 0 to 1 without pattern.
double scatter(int is, int jz, int mg) {
    uint32_t h = static_cast<uint32_t>(is) * 73856093u ^ static_cast<uint32_t>(jz) * 19349663u ^
                 static_cast<uint32_t>(mg) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h % 10000u) / 10000.0;
}

// A run of the model: its solver, the accuracy of the run ("#epsm", as
// mantissa and exponent) and whether it writes the element tables.
struct Run {
    const char* name = "";
    bool multigrid = false;
    const char* mantissa = "1";
    const char* exponent = "-6";
    bool tables = false;
    // The processes that share the multigrid solves ("-amgcl processes"),
    // started by the run itself; nullptr: the run alone.
    const char* processes = nullptr;
};

// The settings of the multigrid runs: over the many solves of a run on one
// hierarchy, ILU(0) smoothing takes the fewest iterations.
const std::vector<std::string> kMultigridSettings = {"-amgcl", "coarse", "ruge_stuben", "relax", "ilu0"};

// The reference, and the accuracies tried for the two runs compared, the
// coarsest first: the conjugate gradients stop on the head change of an
// iteration, the multigrid solver on its residual (0.2 times the accuracy,
// at most 1e-4, relative to the imbalance of the start heads; the accuracy
// of a run is at most 5e-4).
constexpr Run kReference{"reference", true, "5", "-9", false};
const std::vector<Run> kConjugateGradients = {{"conjugate gradients", false, "1", "-6", true},
                                              {"conjugate gradients", false, "1", "-7", true},
                                              {"conjugate gradients", false, "1", "-8", true}};
const std::vector<Run> kMultigrid = {{"multigrid", true, "5", "-4", true}, {"multigrid", true, "5", "-5", true},
                                     {"multigrid", true, "5", "-6", true}};
// The same with one process per CPU of the affinity sharing the solves.
const std::vector<Run> kSharedMultigrid = {
    {"multigrid on a process per CPU", true, "5", "-4", true, "cores"},
    {"multigrid on a process per CPU", true, "5", "-5", true, "cores"},
    {"multigrid on a process per CPU", true, "5", "-6", true, "cores"}};

// The control data set of a run; single: the model of one steady solve,
// whose run of two hours is one step (the first step of a steady run is
// at most 8640 s long); attended: without "#run", so that the run asks
// its questions (answered from /dev/null with their defaults) and shows
// each iteration with the solver's iterations.
bool writeControl(const fs::path& data, const Run& run, bool single = false, bool attended = false) {
    std::vector<Row> rows;
    if (!attended) rows.push_back({"#run", "", "", "", "", "", "", "answer every question"});
    rows.push_back({"#statio", "", "", "", "", "", "", "steady run"});
    if (single) {
        rows.insert(rows.end(), {{"#time-unit", "", "", "h", "", "", "", "times in hours"},
                                 {"#beginn", "", "", "", "", "0", "", ""},
                                 {"#end", "", "", "", "", "2", "", "one step"},
                                 {"#save", "", "", "", "", "2", "", "the heads at the end"}});
    } else {
        rows.insert(rows.end(), {{"#time-unit", "", "", "calendar", "", "", "", "times as dates"},
                                 {"#beginn", "j", "20200101", "", "", "", "", ""},
                                 {"#end", "", "20201231", "", "", "", "", ""},
                                 {"#save", "", "20201231", "", "", "", "", "the heads at the end"}});
    }
    rows.insert(rows.end(), {
        {"#q-unit", "", "", "m3/d", "", "", "", "flows in m3 per day"},
        {"#iterat", "", "", "", "2000", "", "", "iteration limit"},
        {"#epsg", "", "", "", "", "1", "-3", "accuracy 0.001"},
        {"#epsm", "", "", "", "", run.mantissa, run.exponent, "accuracy of the solver"},
        {"#parame", "r", "", "", "", "", "", "largpar0.dbf"},
        {"#dimens", "", "", "", "", "", "", "spacing from largpar0.dbf"},
        {"#rast-d", "r", "", "", "", "", "", "fixed heads and wells"},
        {"#rabe-d", "r", "", "", "", "", "", "their values"},
    });
    if (run.tables) rows.push_back({"#rmaske", "r", "", "", "", "", "", "largrmas.dbf: the element tables"});
    if (run.multigrid) rows.push_back({"#amgcl", "", "", "", "", "", "", "multigrid solver"});
    return writeTable(data / "large.dbf", controlFields(), rows);
}

// The model's tables (all but the control data set) in the project folder:
// the model of the many solves, or (single) the same grid, conductivities,
// recharge, wells and fixed heads lowered by 10 m below every head and
// with a storage of 1e-20 per metre, so that its one step of two hours is
// the steady state.
bool writeModel(const fs::path& project, bool single = false) {
    const fs::path data = project / "talveron" / "large" / "data";
    bool ok = writeProjectFiles(project, "large", kMemoryMegabytes);
    ok = ok && writeParameterTable(data / "largpar0.dbf", "0", kCells, kCells, kCells, 4500000.0, 5600000.0,
                                   kWidth, [single](int is, int jz, int mg) {
                                       Cell c;
                                       c.bottom = (single ? kSingleTop : kTop) - kLayerThickness * mg;
                                       c.thickness = kLayerThickness;
                                       // 1e-6 to 1e-4 m/s, finer layers every tenth layer.
                                       const double s = scatter(is, jz, mg);
                                       c.kf = 1.0 + 8.99 * s;
                                       c.kfExponent = mg % 10 == 0 ? -6 : s < 0.5 ? -5 : -4;
                                       c.recharge = mg == 1 ? 6.0 : 0.0;
                                       c.head = 25.0;
                                       c.balance = "all";
                                       // An effective porosity of 0.01 and a storage
                                       // of 1e-6 per metre, so that the run's year
                                       // reaches the steady state: its one flow step
                                       // closes its balance within 1 % (with 0.2 and
                                       // 1e-4 the falling layers still released 12 %
                                       // of the flows at its end, and the run wrote
                                       // heads that VELDRA 78 calls not steady, which
                                       // the solvers' comparison cannot take as a
                                       // reference); 1e-20 (none to speak of) in the
                                       // model of one steady solve.
                                       c.ne = 0.01;
                                       c.ns = 0.15;
                                       c.s0 = 1.0;
                                       c.s0Exponent = single ? -20 : -6;
                                       return c;
                                   });
    // Fixed heads on both edges in every layer but the lowest (a boundary
    // node's name holds its layer in two digits); ten wells over the plan.
    const int wells[][2] = {{20, 20}, {50, 20}, {80, 20}, {35, 40}, {65, 40},
                            {20, 60}, {50, 60}, {80, 60}, {35, 80}, {65, 80}};
    std::vector<Row> nodes;
    std::vector<Row> values;
    for (int jz = 1; jz <= kCells; ++jz) {
        for (int mg = 1; mg < kCells; ++mg) {
            for (const auto& [name, is, head] : {std::tuple{"wst", 1, "26.0"}, std::tuple{"ost", kCells, "24.0"}}) {
                nodes.push_back({name, "", std::to_string(is), std::to_string(jz), std::to_string(mg), "1", "h", "k",
                                 "", "", "", "", "", "", "", "", "", "", "fixed head"});
                values.push_back({name, "", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                  single ? "0" : "20200101", "", "", head, ""});
            }
        }
    }
    for (const auto& w : wells) {
        nodes.push_back({"brn", "", std::to_string(w[0]), std::to_string(w[1]), "0", "b", "q", "k", "", "", "", "",
                         "", "1", "-4", "0.15", "1", "", "well"});
        values.push_back({"brn", "", std::to_string(w[0]), std::to_string(w[1]), "", single ? "0" : "20200101", "1",
                          "q", "-500", "500 m3/d"});
    }
    ok = ok && writeTable(data / "largrast.dbf", boundaryNodeFields(), nodes);
    // Times in hours in the model of one solve: its tables have a time column
    // instead of the date.
    std::vector<Field> valueFields = boundaryValueFields();
    if (single)
        for (Field& f : valueFields)
            if (f.name == std::string("DATUM")) f = {"ZEIT", 'N', 8, 2};
    ok = ok && writeTable(data / "largrabe.dbf", valueFields, values);
    // The element tables at the end of the run.
    ok = ok && writeTable(data / "largrmas.dbf",
                          {single ? Field{"ZEIT", 'N', 8, 2} : Field{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0},
                           {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                          {{single ? "2" : "20201231", "1", "1", "end of the run"}});
    return ok;
}

// A project folder of this process in the temporary folder, removed when
// the process ends (not when a started child ends), so that two benchmarks
// run side by side never clear each other's model.
fs::path processFolder(std::string_view name) {
    static const pid_t owner = getpid();
    static std::vector<fs::path> folders;
    if (folders.empty())
        std::atexit([] {
            if (getpid() != owner) return;
            std::error_code ignored;
            for (const fs::path& f : folders) fs::remove_all(f, ignored);
        });
    fs::path p = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(owner));
    folders.push_back(p);
    return p;
}

// The project, written on first use.
const fs::path& project() {
    static const fs::path folder = [] {
        const fs::path p = processFolder("veldra_large_model");
        fs::remove_all(p);
        if (!writeModel(p)) std::fprintf(stderr, "the model's tables could not be written\n");
        return p;
    }();
    return folder;
}

// The project of the model of one steady solve, written on first use.
const fs::path& singleProject() {
    static const fs::path folder = [] {
        const fs::path p = processFolder("veldra_large_single");
        fs::remove_all(p);
        if (!writeModel(p, true)) std::fprintf(stderr, "the model's tables could not be written\n");
        return p;
    }();
    return folder;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The phase lines "<model> : SUBINP   Return: ...   Time: <s> s": the
// seconds of each phase.
std::map<std::string, double> phaseTimes(const std::string& console) {
    std::map<std::string, double> times;
    std::istringstream lines(console);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* phase : {"SUBINP", "SUBBLD", "SUBRUN"}) {
            const size_t at = line.find(std::string(": ") + phase);
            const size_t time = line.find("Time:");
            if (at != std::string::npos && time != std::string::npos)
                times[phase] = std::stod(line.substr(time + 5));
        }
    }
    return times;
}

// The engine's clock table, from its title to the first blank line, and
// its rows: calls and wall time by routine.
std::string clockTable(const std::string& console) {
    // Its title in the language of the installation.
    size_t start = console.find("Veldra computing times");
    if (start == std::string::npos) start = console.find("Veldra Rechenzeiten");
    if (start == std::string::npos) return "(no clock table)\n";
    const size_t lineStart = console.rfind('\n', start) + 1;
    const size_t end = console.find("\n\n", start);
    return console.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart + 1);
}

struct Timer {
    int64_t calls = 0;
    double cpu = 0.0, wall = 0.0;
};

std::map<std::string, Timer> timers(const std::string& table) {
    std::map<std::string, Timer> rows;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        Timer t;
        if (words >> name >> t.calls >> t.cpu >> t.wall) rows[name] = t;
    }
    return rows;
}

// The heads of the saved run's end: the 4-byte reals after the header
// record of the heads file of the latest time ("h_<time>", the digits of
// its time the largest number; the save folder holds the start heads as
// well, "h_0" or the first date).
std::vector<float> savedHeads(const fs::path& save) {
    fs::path latest;
    double latestTime = -1.0;
    for (const auto& e : fs::directory_iterator(save)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("h_", 0) != 0) continue;
        std::string digits;
        for (const char c : name.substr(2))
            if (c >= '0' && c <= '9') digits += c;
        const double time = digits.empty() ? -1.0 : std::stod(digits);
        if (time > latestTime) {
            latestTime = time;
            latest = e.path();
        }
    }
    if (latest.empty()) return {};
    const std::string bytes = readFile(latest);
    const size_t n = static_cast<size_t>(kCells) * kCells * kCells;
    if (bytes.size() < 1024 + 4 * n) return {};
    std::vector<float> heads(n);
    std::memcpy(heads.data(), bytes.data() + 1024, 4 * n);
    return heads;
}

struct Outcome {
    bool ok = false;
    std::string error;
    std::map<std::string, double> phases;
    std::map<std::string, Timer> clock;
    std::string table;
    long peakKilobytes = 0;
    std::vector<float> heads;
    // The time-independent balance's error in percent (NaN: none shown)
    // and the work area's used megabytes at the end (message 80).
    double balanceError = NAN, usedMegabytes = 0.0;
};

// The number after the text in the first line of the console that holds
// it (NaN: none).
double numberAfter(const std::string& console, std::string_view text) {
    const size_t at = console.find(text);
    if (at == std::string::npos) return NAN;
    return std::strtod(console.c_str() + at + text.size(), nullptr);
}

Outcome runModel(const Run& run, const fs::path& p = project(), bool single = false) {
    Outcome o;
    fs::remove_all(p / "result");
    fs::remove_all(p / "save");
    fs::remove(p / "protokol.txt");
    if (!writeControl(p / "talveron" / "large" / "data", run, single)) {
        o.error = "the control data set could not be written";
        return o;
    }
    const fs::path console = p / (std::string("console_") + (run.multigrid ? "multigrid" : "cg") + ".txt");
    // "-amgcl" takes every word after it: the multigrid settings stand in
    // place of "run".
    std::vector<std::string> command = {VELDRA_PROGRAM, "run"};
    if (run.multigrid) {
        command.pop_back();
        command.insert(command.end(), kMultigridSettings.begin(), kMultigridSettings.end());
        if (run.processes != nullptr) command.insert(command.end(), {"processes", run.processes});
    }
    const int status = regression::runProgram(command, p, console, o.error, {}, &o.peakKilobytes);
    const std::string output = readFile(console);
    if (status != 0) {
        std::cout << output.substr(output.size() > 3000 ? output.size() - 3000 : 0) << "\n";
        o.error = "the engine ended with status " + std::to_string(status) + " " + o.error;
        return o;
    }
    o.phases = phaseTimes(output);
    o.table = clockTable(output);
    o.clock = timers(o.table);
    o.heads = savedHeads(p / "save");
    o.balanceError = numberAfter(output, "Time-independent balance:  error");
    o.usedMegabytes = numberAfter(output, "used memory size :");
    o.ok = !o.heads.empty();
    if (!o.ok) o.error = "no heads were saved";
    return o;
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d = std::max(d, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    return a.size() == b.size() ? d : NAN;
}

// The first run of the list whose heads are all within 1e-5 m of the
// reference (the last one when none is), with the largest difference.
Outcome atAccuracy(const std::vector<Run>& runs, const Outcome& ref, Run& chosen, double& accuracy,
                   const fs::path& p = project(), bool single = false) {
    Outcome o;
    for (const Run& run : runs) {
        chosen = run;
        o = runModel(run, p, single);
        if (!o.ok) return o;
        accuracy = largestDifference(o.heads, ref.heads);
        std::printf("%s, accuracy %se%s m: largest head difference from the reference %.2e m\n", run.name,
                    run.mantissa, run.exponent, accuracy);
        if (accuracy <= kAccuracy) break;
    }
    return o;
}

// The wall time of the whole run (the engine's clock table, "veldrarun").
double wallTime(const Outcome& o) {
    return o.clock.count("veldrarun") ? o.clock.at("veldrarun").wall : 0.0;
}

// What a run took: the wall time of the whole run (the engine's clock
// table, "veldrarun") and its processor time.
struct Seconds {
    double wall = 0.0, cpu = 0.0;
};

// Prints what a run measured; its whole time.
Seconds report(const Run& run, const Outcome& o, double accuracy) {
    const auto time = [&](const char* name) { return o.clock.count(name) ? o.clock.at(name).wall : 0.0; };
    const auto calls = [&](const char* name) { return o.clock.count(name) ? o.clock.at(name).calls : 0; };
    // The phases as the protocol gives them (processor time).
    const double input = o.phases.at("SUBINP"), build = o.phases.at("SUBBLD"), runPhase = o.phases.at("SUBRUN");
    Seconds whole{time("veldrarun"), o.clock.count("veldrarun") ? o.clock.at("veldrarun").cpu : 0.0};
    if (whole.wall <= 0.0) whole.wall = whole.cpu = input + build + runPhase;
    const double output = time("output");
    std::printf("\n1,000,000 volumes, steady, %s, accuracy %se%s m\n%s", run.name, run.mantissa, run.exponent,
                o.table.c_str());
    std::printf("Whole run %.2f s (processor time %.2f s); phases (processor time): input %.2f s, build %.2f s, "
                "run %.2f s\n",
                whole.wall, whole.cpu, input, build, runPhase);
    std::printf("Solver: %.2f s (conjugate gradients %.2f s in %lld calls, multigrid %.2f s in %lld calls)\n",
                time("linucg") + time("solamgcl"), time("linucg"), static_cast<long long>(calls("linucg")),
                time("solamgcl"), static_cast<long long>(calls("solamgcl")));
    std::printf("Output phase with the element tables %.2f s, %.1f %% of the run (below 20 %%: %s); waits for the "
                "disk %.2f s (%lld)\n",
                output, 100.0 * output / whole.wall, output < 0.2 * whole.wall ? "yes" : "NO", time("disksync"),
                static_cast<long long>(calls("disksync")));
    std::printf("Largest head difference from the reference %.2e m, within 1e-5 m: %s\n", accuracy,
                accuracy <= kAccuracy ? "yes" : "NO");
    std::printf("Input phase shorter than the run phase: %s\n", input < runPhase ? "yes" : "NO");
    std::printf("Peak resident memory %.0f MB, below 2 GB: %s\n", static_cast<double>(o.peakKilobytes) / 1024.0,
                o.peakKilobytes < kMemoryLimitKilobytes ? "yes" : "NO");
    return whole;
}

// The CPUs of the process's affinity and the set of its first CPU alone;
// false when the affinity cannot be read.
bool affinityAndFirst(cpu_set_t& all, cpu_set_t& one, int& first) {
    CPU_ZERO(&all);
    CPU_ZERO(&one);
    first = 0;
    if (sched_getaffinity(0, sizeof all, &all) != 0) return false;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &all)) ++first;
    if (first < CPU_SETSIZE) CPU_SET(first, &one);
    return true;
}

// Pins the process to the first CPU of its affinity when the environment
// asks for one core; says which mode the runs are in.
bool pinToOneCoreIfAsked(std::string& error) {
    const char* asked = std::getenv("LARGE_MODEL_ONE_CORE");
    cpu_set_t allowed, one;
    int first = 0;
    if (!affinityAndFirst(allowed, one, first)) {
        error = std::string("the CPU affinity could not be read: ") + std::strerror(errno);
        return false;
    }
    if (asked == nullptr || std::string_view(asked) != "1") {
        std::printf(
            "\nThe engine's runs on the %d CPUs of the affinity (LARGE_MODEL_ONE_CORE=1 pins them to one)\n",
            CPU_COUNT(&allowed));
        return true;
    }
    if (first >= CPU_SETSIZE || sched_setaffinity(0, sizeof one, &one) != 0) {
        error = std::string("the runs could not be pinned to one CPU: ") + std::strerror(errno);
        return false;
    }
    std::printf("\nThe engine's runs pinned to one CPU (CPU %d)\n", first);
    return true;
}

// What the phases of a run cannot go below on this machine.
struct Bounds {
    double inputBytes = 0.0, inputRead = 0.0;  // the model's tables, read plainly
    double outputBytes = 0.0, outputWrite = 0.0;  // the run's result and save files, written plainly
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The files of the folders, with their bytes.
std::vector<fs::path> filesIn(std::initializer_list<fs::path> folders) {
    std::vector<fs::path> files;
    for (const fs::path& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) continue;
        for (const auto& e : fs::recursive_directory_iterator(folder, error))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    return files;
}

Bounds measureBounds(const fs::path& p) {
    Bounds b;
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<char> block(kBlock);
    // The tables read plainly (once to bring them into the page cache, as
    // the run found them, then timed).
    const std::vector<fs::path> tables = filesIn({p / "talveron" / "large" / "data"});
    for (int pass = 0; pass < 2; ++pass) {
        b.inputBytes = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (const fs::path& file : tables) {
            std::FILE* f = std::fopen(file.c_str(), "rb");
            if (f == nullptr) continue;
            size_t got = 0;
            while ((got = std::fread(block.data(), 1, kBlock, f)) > 0) b.inputBytes += static_cast<double>(got);
            std::fclose(f);
        }
        b.inputRead = secondsSince(start);
    }
    // The run's files written anew plainly; each goes on disk after its
    // write, outside the time.
    const fs::path copy = p / "plain_write";
    fs::create_directories(copy);
    for (const fs::path& file : filesIn({p / "result", p / "save"})) {
        const std::string bytes = readFile(file);
        std::FILE* f = std::fopen((copy / "file").c_str(), "wb");
        if (f == nullptr) continue;
        const auto start = std::chrono::steady_clock::now();
        for (size_t at = 0; at < bytes.size(); at += kBlock)
            std::fwrite(bytes.data() + at, 1, std::min(kBlock, bytes.size() - at), f);
        std::fflush(f);
        b.outputWrite += secondsSince(start);
        b.outputBytes += static_cast<double>(bytes.size());
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    fs::remove_all(copy);
    return b;
}

// The bytes per second of one core's triad a = b + s c over three arrays
// of 2^24 doubles (24 bytes an element), the best of three.
double streamRate() {
    const size_t elements = size_t{1} << 24;
    std::vector<double> x(elements, 0.0), y(elements, 1.0), z(elements, 2.0);
    double best = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        const double scalar = 1.0 + 0.5 * pass;
        const auto start = std::chrono::steady_clock::now();
        for (size_t e = 0; e < elements; ++e) x[e] = y[e] + scalar * z[e];
        benchmark::DoNotOptimize(x.data());
        best = std::min(best, secondsSince(start));
    }
    return 24.0 * static_cast<double>(elements) / best;
}

// What input and build together cannot go below on one core: the model's
// tables read plainly or their bytes at the triad rate (the larger), and
// the bytes the build fills written once at that rate. rate: the triad's
// bytes per second (streamRate).
double inputAndBuildBound(const Bounds& b, double filledBytes, double rate) {
    return std::max(b.inputRead, b.inputBytes / rate) + filledBytes / rate;
}

// Each phase of a run beside its bound.
void reportBounds(const Run& run, const Outcome& o, const Bounds& b) {
    const auto time = [&](const char* name) { return o.clock.count(name) ? o.clock.at(name).wall : 0.0; };
    const auto calls = [&](const char* name) { return o.clock.count(name) ? o.clock.at(name).calls : 0; };
    const double output = time("output");
    const double input = o.phases.at("SUBINP"), build = o.phases.at("SUBBLD");
    std::printf("\nPhases of the %s run against their bounds:\n", run.name);
    const double bound = inputAndBuildBound(b, o.usedMegabytes * 1e6, streamRate());
    std::printf("  input %.2f s and build %.2f s, together %.2f s against their bound %.3f s (the tables, "
                "%.0f MB, read plainly in %.3f s, and the work area's %.0f MB at one core's triad rate): %.1f "
                "times\n",
                input, build, input + build, bound, b.inputBytes / 1e6, b.inputRead, o.usedMegabytes,
                (input + build) / bound);
    std::printf("  solver %.2f s in %lld solves (an iteration against its traffic: the single solve below)\n",
                time("linucg") + time("solamgcl"), static_cast<long long>(calls("linucg") + calls("solamgcl")));
    std::printf("  output %.2f s (waits for the disk %.2f s) against a plain write of its files, %.0f MB, "
                "%.2f s: %.2f times\n",
                output, time("disksync"), b.outputBytes / 1e6, b.outputWrite,
                b.outputWrite > 0.0 ? (output - time("disksync")) / b.outputWrite : 0.0);
}

// The peak resident memory of process pid in bytes (its VmHWM), 0 where it
// cannot be read.
double peakResidentBytes(pid_t pid) {
    std::istringstream lines(readFile(fs::path("/proc") / std::to_string(pid) / "status"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}

// One start of the engine on the model, ended once its build phase is over:
// the input and build phase times of its console (empty when the engine
// ended or showed no build line within two minutes) and its peak resident
// memory at the end of the build.
std::map<std::string, double> inputAndBuildOnce(std::string& error, double& peakBytes) {
    const fs::path& p = project();
    fs::remove_all(p / "result");
    fs::remove_all(p / "save");
    fs::remove(p / "protokol.txt");
    const fs::path console = p / "console_build.txt";
    fs::remove(console);
    const std::string program = VELDRA_PROGRAM;
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("the engine could not be started: ") + std::strerror(errno);
        return {};
    }
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::chdir(p.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("run"), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    // Waits for the build's line (or the engine's end), two minutes at most.
    std::map<std::string, double> times;
    bool ended = false;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::minutes(2)) {
        times = phaseTimes(readFile(console));
        if (times.count("SUBBLD") != 0) {
            peakBytes = peakResidentBytes(child);
            break;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        ::usleep(20000);
    }
    if (!ended) {
        ::kill(child, SIGTERM);
        int status = 0;
        bool gone = false;
        for (int wait = 0; wait < 3000 && !gone; ++wait) {
            gone = ::waitpid(child, &status, WNOHANG) == child;
            if (!gone) ::usleep(20000);
        }
        if (!gone) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }
    // An engine ended by force leaves its lock; nothing runs on the project now.
    fs::remove(p / "veldra.lock");
    if (times.count("SUBINP") == 0 || times.count("SUBBLD") == 0) {
        const std::string text = readFile(console);
        error = "no build line in the console: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
        return {};
    }
    return times;
}

// pinToOneCoreIfAsked for a benchmark: false (the benchmark skipped with
// the reason) when the pinning failed.
bool pinnedIfAsked(benchmark::State& state) {
    std::string error;
    if (pinToOneCoreIfAsked(error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void BM_InputAndBuild(benchmark::State& state) {
    if (!pinnedIfAsked(state)) return;
    std::string error;
    for (auto _ : state) {
        if (!writeControl(project() / "talveron" / "large" / "data", kConjugateGradients.front())) {
            state.SkipWithError("the control data set could not be written");
            return;
        }
        double input = 1e30, build = 1e30, together = 1e30, filled = 0.0;
        for (int run = 0; run < 5; ++run) {
            double peak = 0.0;
            const std::map<std::string, double> t = inputAndBuildOnce(error, peak);
            if (t.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            std::printf("input %.2f s, build %.2f s, peak resident memory %.0f MB\n", t.at("SUBINP"),
                        t.at("SUBBLD"), peak / 1e6);
            input = std::min(input, t.at("SUBINP"));
            build = std::min(build, t.at("SUBBLD"));
            together = std::min(together, t.at("SUBINP") + t.at("SUBBLD"));
            filled = std::max(filled, peak);
        }
        const Bounds b = measureBounds(project());
        const double rate = streamRate(), bound = inputAndBuildBound(b, filled, rate);
        if (filled <= 0.0) {
            state.SkipWithError("the engine's peak resident memory could not be read");
            return;
        }
        std::printf(
            "\nInput and build of the 1,000,000-volume model (processor time, the least of 5 runs): input "
            "%.2f s, build %.2f s, together %.2f s against their bound %.3f s: %.1f times (at most %.0f: %s); "
            "the bound: the tables, %.0f MB, read plainly in %.3f s (their bytes at the triad rate %.3f s) "
            "and the engine's peak resident memory at the end of the build, %.0f MB, at one core's triad rate "
            "of %.1f GB/s, %.3f s\n",
            input, build, together, bound, together / bound, kInputAndBuildBound,
            together <= kInputAndBuildBound * bound ? "yes" : "NO", b.inputBytes / 1e6, b.inputRead,
            b.inputBytes / rate, filled / 1e6, rate / 1e9, filled / rate);
        double load[1] = {0.0};
        if (getloadavg(load, 1) == 1)
            std::printf("Load average of the machine at the end: %.1f\n\n", load[0]);
        state.counters["bound_s"] = bound;
        state.counters["ratio_to_bound"] = together / bound;
        if (together > kInputAndBuildBound * bound) {
            state.SkipWithError("input and build took more than their bound allows");
            return;
        }
        state.SetIterationTime(together);
        state.counters["input_s"] = input;
        state.counters["build_s"] = build;
        state.counters["input_and_build_s"] = together;
    }
}

// The solvers' time of a run.
double solverTime(const Outcome& o) {
    double s = 0.0;
    for (const char* name : {"linucg", "solamgcl"})
        if (o.clock.count(name)) s += o.clock.at(name).wall;
    return s;
}

// The conjugate gradients and a multigrid list compared on the many-solve
// model: each at the coarsest accuracy of its list within 1e-5 m of the
// reference, each run once more in turn, the faster of its two runs
// counting (what else the machine did can only have made a run slower),
// both reported. False (the benchmark skipped with the reason) when a run
// failed.
struct Compared {
    Run cgRun, mgRun;
    Outcome cg, mg;
    Seconds cgTime, mgTime;
    // The peak resident memory of each method in MB: the larger of its two
    // runs.
    double cgPeak = 0.0, mgPeak = 0.0;
};

bool compareRuns(benchmark::State& state, const Run& reference, const std::vector<Run>& multigrid, Compared& c) {
    const Outcome ref = runModel(reference);
    if (!ref.ok) {
        state.SkipWithError(("the reference run failed: " + ref.error).c_str());
        return false;
    }
    c.cgRun = kConjugateGradients.front();
    c.mgRun = multigrid.front();
    double cgAccuracy = 0.0, mgAccuracy = 0.0;
    Outcome cg = atAccuracy(kConjugateGradients, ref, c.cgRun, cgAccuracy);
    Outcome mg = atAccuracy(multigrid, ref, c.mgRun, mgAccuracy);
    if (!cg.ok || !mg.ok) {
        state.SkipWithError((cg.ok ? mg.error : cg.error).c_str());
        return false;
    }
    Outcome cgAgain = runModel(c.cgRun);
    Outcome mgAgain = runModel(c.mgRun);
    if (!cgAgain.ok || !mgAgain.ok) {
        state.SkipWithError((cgAgain.ok ? mgAgain.error : cgAgain.error).c_str());
        return false;
    }
    std::printf("\nThe two runs of each: conjugate gradients %.2f s and %.2f s, %s %.2f s and %.2f s\n",
                wallTime(cg), wallTime(cgAgain), c.mgRun.name, wallTime(mg), wallTime(mgAgain));
    cgAccuracy = std::max(cgAccuracy, largestDifference(cgAgain.heads, ref.heads));
    mgAccuracy = std::max(mgAccuracy, largestDifference(mgAgain.heads, ref.heads));
    c.cgPeak = static_cast<double>(std::max(cg.peakKilobytes, cgAgain.peakKilobytes)) / 1024.0;
    c.mgPeak = static_cast<double>(std::max(mg.peakKilobytes, mgAgain.peakKilobytes)) / 1024.0;
    c.cg = std::move(wallTime(cgAgain) < wallTime(cg) ? cgAgain : cg);
    c.mg = std::move(wallTime(mgAgain) < wallTime(mg) ? mgAgain : mg);
    c.cgTime = report(c.cgRun, c.cg, cgAccuracy);
    c.mgTime = report(c.mgRun, c.mg, mgAccuracy);
    state.counters["cg_max_head_error_m"] = cgAccuracy;
    state.counters["amg_max_head_error_m"] = mgAccuracy;
    return true;
}

void BM_WholeRuns(benchmark::State& state) {
    if (!pinnedIfAsked(state)) return;
    for (auto _ : state) {
        Compared c;
        if (!compareRuns(state, kReference, kMultigrid, c)) return;
        const Bounds bounds = measureBounds(project());
        reportBounds(c.cgRun, c.cg, bounds);
        reportBounds(c.mgRun, c.mg, bounds);
        double load[1] = {0.0};
        if (getloadavg(load, 1) == 1) std::printf("Load average of the machine at the end: %.1f\n", load[0]);
        const double cgSeconds = c.cgTime.wall, mgSeconds = c.mgTime.wall;
        // Wall time decides; the ratio of the processor times shows how
        // much of it other work on the machine took.
        std::printf(
            "\nMultigrid run %.2f s against conjugate gradients %.2f s: %.2f times as fast (at least 2: %s; "
            "in processor time %.2f times); the solvers alone %.2f s against %.2f s, %.2f times\n\n",
            mgSeconds, cgSeconds, cgSeconds / mgSeconds, cgSeconds >= 2.0 * mgSeconds ? "yes" : "NO",
            c.cgTime.cpu / c.mgTime.cpu, solverTime(c.mg), solverTime(c.cg), solverTime(c.cg) / solverTime(c.mg));
        std::printf("Peak resident memory of the multigrid runs %.0f MB against %.0f MB of the conjugate gradients: "
                    "%.2f times (at most 1.2: %s)\n\n",
                    c.mgPeak, c.cgPeak, c.mgPeak / c.cgPeak, c.mgPeak <= 1.2 * c.cgPeak ? "yes" : "NO");
        const double cgPeak = c.cgPeak, mgPeak = c.mgPeak;
        state.SetIterationTime(mgSeconds);
        state.counters["cg_peak_mb"] = cgPeak;
        state.counters["amg_peak_mb"] = mgPeak;
        state.counters["cg_run_s"] = cgSeconds;
        state.counters["amg_run_s"] = mgSeconds;
        state.counters["cg_over_amg"] = cgSeconds / mgSeconds;
    }
}

// The many-solve model of BM_WholeRuns with its multigrid solves shared by
// one process per CPU of the benchmark's affinity, which the run starts
// itself ("-amgcl processes cores"), against the conjugate gradients on the
// team of the same CPUs, as BM_WholeRuns compares them (against the same
// reference on one process). Prints both reports and the ratio of the whole
// runs and of the solvers, with the load average.
void BM_SharedMultigrid(benchmark::State& state) {
    if (!pinnedIfAsked(state)) return;
    for (auto _ : state) {
        Compared c;
        if (!compareRuns(state, kReference, kSharedMultigrid, c)) return;
        cpu_set_t all, one;
        int first = 0;
        affinityAndFirst(all, one, first);
        double load = 0.0;
        getloadavg(&load, 1);
        std::printf("\nOn %d CPUs: multigrid on a process per CPU %.2f s against conjugate gradients on the team "
                    "%.2f s: %.2f times as fast (at least 2: %s; in processor time of the first process %.2f "
                    "times); the solvers alone %.2f s against %.2f s, %.2f times; load average %.1f\n\n",
                    CPU_COUNT(&all), c.mgTime.wall, c.cgTime.wall, c.cgTime.wall / c.mgTime.wall,
                    c.cgTime.wall >= 2.0 * c.mgTime.wall ? "yes" : "NO", c.cgTime.cpu / c.mgTime.cpu,
                    solverTime(c.mg), solverTime(c.cg), solverTime(c.cg) / solverTime(c.mg), load);
        state.SetIterationTime(c.mgTime.wall);
        state.counters["cpus"] = CPU_COUNT(&all);
        state.counters["cg_run_s"] = c.cgTime.wall;
        state.counters["amg_run_s"] = c.mgTime.wall;
        state.counters["cg_over_amg"] = c.cgTime.wall / c.mgTime.wall;
        state.counters["load"] = load;
    }
}

// ---------------------------------------------------------------------------
// The saturated model in one flow step, on all the cores of the affinity and
// on one.

// Runs under the given CPUs (nullptr: the affinity the benchmark started
// with) and restores the affinity after the run.
Outcome runOn(const Run& run, const fs::path& p, const cpu_set_t* cpus, bool single = false) {
    cpu_set_t before;
    CPU_ZERO(&before);
    const bool saved = sched_getaffinity(0, sizeof before, &before) == 0;
    if (cpus != nullptr && (!saved || sched_setaffinity(0, sizeof *cpus, cpus) != 0)) {
        Outcome o;
        o.error = std::string("the run could not be pinned: ") + std::strerror(errno);
        return o;
    }
    Outcome o = runModel(run, p, single);
    if (cpus != nullptr) sched_setaffinity(0, sizeof before, &before);
    return o;
}

// The whole run with the conjugate gradients (at the accuracy of the first
// run of the list within 1e-5 m of the reference, as BM_WholeRuns chooses
// it) on all the CPUs of the benchmark's affinity and pinned to its first
// CPU, one after the other: prints both runs' clock tables and phases, and
// the all-core run's time against the one-core run's (speedup) with the
// load average of the machine, and whether both runs saved the same heads
// to the last bit.
void BM_RunOnCores(benchmark::State& state) {
    const fs::path& p = project();
    cpu_set_t all, one;
    int first = 0;
    if (!affinityAndFirst(all, one, first)) {
        state.SkipWithError("the CPU affinity could not be read");
        return;
    }
    for (auto _ : state) {
        const Outcome ref = runModel(kReference, p);
        if (!ref.ok) {
            state.SkipWithError(("the reference run failed: " + ref.error).c_str());
            return;
        }
        Run cgRun = kConjugateGradients.front();
        double accuracy = 0.0;
        const Outcome chosen = atAccuracy(kConjugateGradients, ref, cgRun, accuracy, p);
        if (!chosen.ok) {
            state.SkipWithError(chosen.error.c_str());
            return;
        }
        // The run that met the accuracy ran on all the CPUs.
        const Outcome& many = chosen;
        const Outcome single = runOn(cgRun, p, &one);
        if (!many.ok || !single.ok) {
            state.SkipWithError((many.ok ? single.error : many.error).c_str());
            return;
        }
        accuracy = std::max({accuracy, largestDifference(many.heads, ref.heads),
                             largestDifference(single.heads, ref.heads)});
        const Outcome& coresBest = many;
        const Outcome& singleBest = single;
        const bool sameHeads = coresBest.heads == singleBest.heads;
        std::printf("\nThe whole run on the %d CPUs of the affinity:", CPU_COUNT(&all));
        const Seconds cores = report(cgRun, coresBest, accuracy);
        std::printf("\nThe same pinned to one CPU (CPU %d):", first);
        const Seconds alone = report(cgRun, singleBest, accuracy);
        double load[1] = {0.0};
        getloadavg(load, 1);
        std::printf("\nWhole run with the conjugate gradients: %.2f s on %d CPUs against %.2f s on one: %.2f times "
                    "as fast; heads the same to the last bit: %s; load average %.1f\n\n",
                    cores.wall, CPU_COUNT(&all), alone.wall, alone.wall / cores.wall, sameHeads ? "yes" : "NO",
                    load[0]);
        state.SetIterationTime(cores.wall);
        state.counters["cpus"] = CPU_COUNT(&all);
        state.counters["all_cpus_s"] = cores.wall;
        state.counters["one_cpu_s"] = alone.wall;
        state.counters["speedup"] = alone.wall / cores.wall;
        state.counters["load"] = load[0];
    }
}

// ---------------------------------------------------------------------------
// The model of one steady solve: whole runs on the CPUs of the affinity and
// pinned to one, each phase beside its bound measured in the same run.

// The largest error of the time-independent balance of a steady state, in
// percent.
constexpr double kSteadyBalanceError = 0.1;

// The load average of the last minute.
double loadNow() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// The bytes per second of the triad of streamRate on as many threads, each
// on its share of the arrays (written first by the thread that uses it),
// the best of three.
double streamRate(int threads) {
    if (threads <= 1) return streamRate();
    const size_t elements = size_t{1} << 24;
    std::vector<double> x(elements), y(elements), z(elements);
    const auto share = [&](int t, auto&& body) {
        const size_t begin = elements * static_cast<size_t>(t) / static_cast<size_t>(threads);
        const size_t end = elements * static_cast<size_t>(t + 1) / static_cast<size_t>(threads);
        body(begin, end);
    };
    const auto onAll = [&](auto&& body) {
        std::vector<std::thread> team;
        for (int t = 1; t < threads; ++t) team.emplace_back([&, t] { share(t, body); });
        share(0, body);
        for (std::thread& member : team) member.join();
    };
    onAll([&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) x[e] = 0.0, y[e] = 1.0, z[e] = 2.0;
    });
    double best = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        const double scalar = 1.0 + 0.5 * pass;
        const auto start = std::chrono::steady_clock::now();
        onAll([&](size_t begin, size_t end) {
            for (size_t e = begin; e < end; ++e) x[e] = y[e] + scalar * z[e];
        });
        benchmark::DoNotOptimize(x.data());
        best = std::min(best, secondsSince(start));
    }
    return 24.0 * static_cast<double>(elements) / best;
}

// The iterations of the solver in each solve of a run: the run made once
// more attended (its questions answered from /dev/null with their
// defaults), whose iteration lines end with the solver's iterations in
// parentheses ("      2        0.00       2.00      0.2 at  ...  0 (236)").
// Heads and iterations do not depend on the CPUs (the tests show it), so
// that these are the iterations of every run of the same accuracy. Empty
// when the run failed or showed none.
std::vector<int> solverIterations(const Run& run, const fs::path& p, std::string& error) {
    fs::remove_all(p / "result");
    fs::remove_all(p / "save");
    fs::remove(p / "protokol.txt");
    std::vector<int> counts;
    if (!writeControl(p / "talveron" / "large" / "data", run, true, true)) {
        error = "the control data set could not be written";
        return counts;
    }
    const fs::path console = p / "console_attended.txt";
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, p, console, error);
    if (status != 0) {
        error = "the attended run ended with status " + std::to_string(status) + " " + error;
        return counts;
    }
    std::istringstream lines(readFile(console));
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t open = line.rfind(" (");
        if (line.empty() || line.back() != ')' || open == std::string::npos) continue;
        const std::string inside = line.substr(open + 2, line.size() - open - 3);
        std::istringstream first(line);
        int iteration = 0;
        if (inside.empty() || inside.find_first_not_of("0123456789") != std::string::npos || !(first >> iteration))
            continue;
        counts.push_back(std::stoi(inside));
    }
    if (counts.empty()) error = "the attended run showed no iteration lines";
    return counts;
}

// What the phases of the run of one steady solve cannot go below, measured
// in the same run: the plain read of the tables and write of the files
// (Bounds) and the bytes the solver's iterations must move.
struct SteadyBounds {
    Bounds plain;
    int iterations = 0;
    double iterationBytes = 0.0;
};

// A whole run of the model of one solve, with the load it ran under and
// the triad rate measured right after it on the same CPUs and as many
// threads.
struct SteadyRun {
    Outcome outcome;
    double load = 0.0, rate = 0.0;
};

// The triad rate of streamRate on the given CPUs (nullptr: those the
// benchmark started with) and threads.
double rateOn(const cpu_set_t* cpus, int threads) {
    cpu_set_t before;
    CPU_ZERO(&before);
    const bool pinned = cpus != nullptr && sched_getaffinity(0, sizeof before, &before) == 0 &&
                        sched_setaffinity(0, sizeof *cpus, cpus) == 0;
    const double rate = streamRate(threads);
    if (pinned) sched_setaffinity(0, sizeof before, &before);
    return rate;
}

// A phase against its bound: "<seconds> s against <bound> s: <ratio> times".
std::string against(double seconds, double bound) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f s against %.3f s: %.1f times", seconds, bound,
                  bound > 0.0 ? seconds / bound : 0.0);
    return text;
}

// Prints a run's phases (wall time of the engine's clock table) beside
// their bounds on as many threads, and the whole run beside the sum of the
// bounds; returns its wall time.
double reportSteady(const char* where, const SteadyRun& r, const SteadyBounds& b, int threads) {
    const Outcome& o = r.outcome;
    const auto time = [&](const char* name) { return o.clock.count(name) ? o.clock.at(name).wall : 0.0; };
    const double whole = wallTime(o), input = time("subinp"), build = time("subbld"), solver = time("linucg"),
                 output = time("output");
    const double rate = r.rate;
    const double workArea = o.usedMegabytes * 1e6;
    const double inputBound = std::max(b.plain.inputRead, b.plain.inputBytes / rate);
    const double buildBound = workArea / rate;
    const double solverBound = b.iterations * b.iterationBytes / rate;
    const double outputBound = std::max(b.plain.outputWrite, b.plain.outputBytes / rate);
    const double allBounds = inputBound + buildBound + solverBound + outputBound;
    std::printf("\n%s (load average %.1f), triad of %d thread(s) %.1f GB/s:\n%s", where, r.load, threads, rate / 1e9,
                o.table.c_str());
    std::printf("  input  %s (a plain read of the tables, %.0f MB, %.3f s; their bytes at the triad rate %.3f s)\n",
                against(input, inputBound).c_str(), b.plain.inputBytes / 1e6, b.plain.inputRead,
                b.plain.inputBytes / rate);
    std::printf("  build  %s (the work area's %.0f MB of arrays written once at the triad rate)\n",
                against(build, buildBound).c_str(), workArea / 1e6);
    std::printf("  solver %s (%d iterations of %.0f MB at the triad rate)\n", against(solver, solverBound).c_str(),
                b.iterations, b.iterationBytes / 1e6);
    std::printf("  output %s (a plain write of its files, %.0f MB, %.3f s; their bytes at the triad rate %.3f s; "
                "waits for the disk %.2f s)\n",
                against(output, outputBound).c_str(), b.plain.outputBytes / 1e6, b.plain.outputWrite,
                b.plain.outputBytes / rate, time("disksync"));
    std::printf("  all else %.2f s\n", whole - input - build - solver - output);
    std::printf("  whole run %s (the sum of the bounds)\n", against(whole, allBounds).c_str());
    return whole;
}

// The whole run of the model of one steady solve with the conjugate
// gradients at the coarsest accuracy of the list that brings every head
// within 1e-5 m of the multigrid reference, on all the CPUs of the
// benchmark's affinity and pinned to its first CPU, in turn for three
// rounds: the run of the median time of each is shown phase by phase
// beside the bounds measured after the rounds. The heads of all runs must
// be the same to the last bit, and the run a steady state (its balance).
void BM_SteadyRun(benchmark::State& state) {
    const fs::path& p = singleProject();
    cpu_set_t all, one;
    int first = 0;
    if (!affinityAndFirst(all, one, first)) {
        state.SkipWithError("the CPU affinity could not be read");
        return;
    }
    const int cpus = CPU_COUNT(&all);
    for (auto _ : state) {
        const Outcome ref = runModel(kReference, p, true);
        if (!ref.ok) {
            state.SkipWithError(("the reference run failed: " + ref.error).c_str());
            return;
        }
        Run cgRun = kConjugateGradients.front();
        double accuracy = 0.0;
        const Outcome chosen = atAccuracy(kConjugateGradients, ref, cgRun, accuracy, p, true);
        if (!chosen.ok) {
            state.SkipWithError(chosen.error.c_str());
            return;
        }
        constexpr int kRounds = 3;
        std::vector<SteadyRun> many, single;
        bool sameHeads = true;
        double balance = chosen.balanceError;
        for (int round = 0; round < kRounds; ++round) {
            for (const bool alone : {false, true}) {
                SteadyRun r{runOn(cgRun, p, alone ? &one : nullptr, true), 0.0, 0.0};
                r.load = loadNow();
                r.rate = rateOn(alone ? &one : nullptr, alone ? 1 : cpus);
                if (!r.outcome.ok) {
                    state.SkipWithError(r.outcome.error.c_str());
                    return;
                }
                accuracy = std::max(accuracy, largestDifference(r.outcome.heads, ref.heads));
                sameHeads = sameHeads && r.outcome.heads == chosen.heads;
                balance = std::max(balance, r.outcome.balanceError);
                std::printf("round %d, %s: %.2f s at a load average of %.1f, triad %.1f GB/s\n", round + 1,
                            alone ? "one CPU" : "all CPUs", wallTime(r.outcome), r.load, r.rate / 1e9);
                (alone ? single : many).push_back(std::move(r));
            }
        }
        const auto median = [](std::vector<SteadyRun>& runs) -> const SteadyRun& {
            std::sort(runs.begin(), runs.end(),
                      [](const SteadyRun& a, const SteadyRun& b) { return wallTime(a.outcome) < wallTime(b.outcome); });
            return runs[runs.size() / 2];
        };
        const SteadyRun& manyRun = median(many);
        const SteadyRun& singleRun = median(single);
        // The bounds: the plain read and write of the last run's tables and
        // files, and the iterations of the accuracy chosen.
        SteadyBounds bounds;
        bounds.plain = measureBounds(p);
        std::string error;
        const std::vector<int> counts = solverIterations(cgRun, p, error);
        if (counts.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const int c : counts) bounds.iterations += c;
        bounds.iterationBytes = 148.0 * kCells * kCells * kCells + 36.0 * 3.0 * kCells * kCells * (kCells - 1);
        std::string solves;
        for (const int c : counts) solves += (solves.empty() ? "" : " and ") + std::to_string(c);
        std::printf("\nThe steady model of 1,000,000 volumes (storage 1e-20 per metre, one step of two hours, the "
                    "time-independent balance's error at most %.3f %%: steady %s), conjugate gradients at %se%s m "
                    "(heads within %.2e m of the multigrid reference at 5e-9 m, within 1e-5 m: %s; %s iterations "
                    "in its %zu solves), the median of %d rounds\n",
                    balance, balance <= kSteadyBalanceError ? "yes" : "NO", cgRun.mantissa, cgRun.exponent, accuracy,
                    accuracy <= kAccuracy ? "yes" : "NO", solves.c_str(), counts.size(), kRounds);
        char where[96];
        std::snprintf(where, sizeof where, "On the %d CPUs of the affinity", cpus);
        const double allSeconds = reportSteady(where, manyRun, bounds, cpus);
        std::snprintf(where, sizeof where, "Pinned to one CPU (CPU %d)", first);
        const double oneSeconds = reportSteady(where, singleRun, bounds, 1);
        std::printf("\nThe steady run: %.2f s on %d CPUs, %.2f s on one: %.2f times as fast; heads the same to the "
                    "last bit in every run: %s; load average %.1f\n\n",
                    allSeconds, cpus, oneSeconds, oneSeconds / allSeconds, sameHeads ? "yes" : "NO", loadNow());
        state.SetIterationTime(allSeconds);
        state.counters["cpus"] = cpus;
        state.counters["all_cpus_s"] = allSeconds;
        state.counters["one_cpu_s"] = oneSeconds;
        state.counters["iterations"] = bounds.iterations;
        state.counters["balance_error_percent"] = balance;
        state.counters["max_head_error_m"] = accuracy;
        state.counters["load"] = loadNow();
    }
}

// ---------------------------------------------------------------------------
// A single solve of the linear system through the drivers.

std::vector<double> unstore(const System& s) {
    std::vector<double> heads(static_cast<size_t>(s.n));
    int32_t status = 0;
    MEMRDD(MEMNR("solx"), heads, status);
    MEMCLS(status);
    AREAREL(status);
    return heads;
}

struct Solve {
    double seconds = 0.0;
    int32_t iterations = 0;
    int32_t code = -1;
    std::vector<double> heads;
};

Solve multigrid(const System& s, float tolerance) {
    SOLAMGCL_RELEASE();
    storeSystem(s);
    const size_t n = static_cast<size_t>(s.n), m = static_cast<size_t>(s.m);
    std::vector<double> x(n), ad(m), d(n), rs(n);
    std::vector<int32_t> ind(2 * m);
    Solve r;
    int32_t node = 0, status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    SOLAMGCL(x, ad, d, rs, ind, s.n, s.m, tolerance, r.code, r.iterations, node, status);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.heads = unstore(s);
    SOLAMGCL_RELEASE();
    return r;
}

Solve conjugateGradients(const System& s, float tolerance) {
    storeSystem(s);
    const size_t n = static_cast<size_t>(s.n), m = static_cast<size_t>(s.m);
    std::vector<double> x(n), ad(m), d(n), rs(n), wc(m);
    std::vector<int32_t> ind(2 * m);
    std::vector<std::vector<double>> w(6, std::vector<double>(n));
    Solve r;
    int32_t node = 0, status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    SOLUCG({.x = x,
            .ad = ad,
            .d = d,
            .rs = rs,
            .ind = ind,
            .w1 = w[0],
            .w2 = w[1],
            .w3 = w[2],
            .w4 = w[3],
            .w5 = w[4],
            .w6 = w[5],
            .wc = wc,
            .n = s.n,
            .m = s.m},
           tolerance, r.code, r.iterations, node, status);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.heads = unstore(s);
    return r;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// The first of the tolerances, from the coarsest, whose solve is within
// 1e-5 m of the reference (the last one when none is).
template <typename SolveFn>
Solve solvedAtAccuracy(const System& s, std::initializer_list<float> tolerances, const std::vector<double>& reference,
                 SolveFn solve, float& chosen, double& accuracy) {
    Solve r;
    for (const float t : tolerances) {
        r = solve(s, t);
        chosen = t;
        accuracy = largestDifference(r.heads, reference);
        if (r.code == 0 && accuracy <= kAccuracy) break;
    }
    return r;
}

void BM_SingleSolve(benchmark::State& state) {
    const System s = makeSystem();
    for (auto _ : state) {
        AMGCLSOLV::reset();
        const Solve ref = multigrid(s, 5e-11f);
        float cgTolerance = 0.0f, mgTolerance = 0.0f, defaultTolerance = 0.0f;
        double cgAccuracy = 0.0, mgAccuracy = 0.0, defaultAccuracy = 0.0;
        const Solve cg = solvedAtAccuracy(s, {1e-5f, 1e-6f, 1e-7f, 1e-8f}, ref.heads, conjugateGradients, cgTolerance,
                                    cgAccuracy);
        // Without -amgcl settings, for comparison.
        const Solve plain = solvedAtAccuracy(s, {5e-4f, 5e-5f, 5e-6f, 5e-7f, 5e-8f, 5e-9f}, ref.heads, multigrid,
                                       defaultTolerance, defaultAccuracy);
        AMGCLSOLV::SET_AMGCL_OPTIONS("ilu0", "ruge_stuben", "", false, "", false, "", false);
        const Solve mg = solvedAtAccuracy(s, {5e-4f, 5e-5f, 5e-6f, 5e-7f, 5e-8f, 5e-9f}, ref.heads, multigrid,
                                    mgTolerance, mgAccuracy);
        // An iteration of the conjugate gradients against the bytes it must
        // move at one core's stream rate (the set-up of the solve, some 3
        // iterations' worth, included in its time).
        const double rate = streamRate();
        const double iterationBytes = 148.0 * s.n + 36.0 * static_cast<double>(s.m);
        const double perIteration = cg.seconds / std::max(cg.iterations, 1);
        std::printf("\nConjugate gradients: %.1f ms an iteration (set-up included) against %.1f ms for its %.0f MB "
                    "at the triad rate of %.1f GB/s: %.2f times\n",
                    1e3 * perIteration, 1e3 * iterationBytes / rate, iterationBytes / 1e6, rate / 1e9,
                    perIteration * rate / iterationBytes);
        state.counters["cg_ms_per_iteration"] = 1e3 * perIteration;
        state.counters["cg_iteration_bound_ms"] = 1e3 * iterationBytes / rate;
        state.SetIterationTime(mg.seconds);
        state.counters["cg_s"] = cg.seconds;
        state.counters["cg_iterations"] = cg.iterations;
        state.counters["cg_max_head_error_m"] = cgAccuracy;
        state.counters["amg_s"] = mg.seconds;
        state.counters["amg_iterations"] = mg.iterations;
        state.counters["amg_max_head_error_m"] = mgAccuracy;
        state.counters["cg_over_amg"] = cg.seconds / mg.seconds;
        state.counters["amg_default_s"] = plain.seconds;
        std::printf("\nA single solve of 1,000,000 volumes (linear, no wells, no recharge) from a cold start:\n"
                    "  conjugate gradients: accuracy %.0e m, %d iterations, %.2f s, heads within %.2e m of the "
                    "reference\n"
                    "  multigrid, -amgcl coarse ruge_stuben relax ilu0 (set-up included): accuracy %.0e m, "
                    "%d iterations, %.2f s, heads within %.2e m\n"
                    "  multigrid without -amgcl settings: accuracy %.0e m, %d iterations, %.2f s, heads within %.2e m\n"
                    "  multigrid no slower than the conjugate gradients: %s; both within 1e-5 m: %s\n\n",
                    cgTolerance, cg.iterations, cg.seconds, cgAccuracy, mgTolerance, mg.iterations, mg.seconds,
                    mgAccuracy, defaultTolerance, plain.iterations, plain.seconds, defaultAccuracy,
                    mg.seconds <= cg.seconds ? "yes" : "NO", cgAccuracy <= kAccuracy && mgAccuracy <= kAccuracy ? "yes" : "NO");
    }
    AMGCLSOLV::reset();
}

}  // namespace

BENCHMARK(BM_InputAndBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WholeRuns)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SharedMultigrid)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RunOnCores)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SteadyRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SingleSolve)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
