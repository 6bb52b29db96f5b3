// A whole steady run of a 1,000,000-volume layered model through the engine:
// 100 x 100 cells of 50 m in 100 layers of 2 m, conductivities that vary
// from cell to cell over two orders of magnitude, fixed heads on the western
// and eastern edges in every layer, ten pumping wells and recharge on the
// top layer. The model's tables are written once (in the temporary folder)
// through the engine's table writer; the built engine then runs the model
// twice, once with the conjugate-gradient solver and once with the multigrid
// solver ("#amgcl").
//
// Each run prints the engine's own clock table and the time of each phase
// (input, build, run), and the peak resident memory of the engine process.
// The requirement: the input phase takes less time than the run phase, and
// the peak memory stays below 2 GB; the last lines of each run say whether
// it holds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "example_project.h"
#include "runprogram.h"

namespace {

using namespace EXAMPLEPROJECT;

constexpr int kCells = 100;  // columns, rows and layers
constexpr double kWidth = 50.0;
constexpr double kLayerThickness = 2.0;
constexpr int kMemoryMegabytes = 1800;
constexpr long kMemoryLimitKilobytes = 2L * 1024 * 1024;

// A number from the cell's position, spread over 0 to 1 without pattern.
double scatter(int is, int jz, int mg) {
    uint32_t h = static_cast<uint32_t>(is) * 73856093u ^ static_cast<uint32_t>(jz) * 19349663u ^
                 static_cast<uint32_t>(mg) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h % 10000u) / 10000.0;
}

// The control data set of the model; multigrid adds "#amgcl".
bool writeControl(const fs::path& data, bool multigrid) {
    std::vector<Row> rows = {
        {"#run", "", "", "", "", "", "", "answer every question"},
        {"#statio", "", "", "", "", "", "", "steady run"},
        {"#time-unit", "", "", "calendar", "", "", "", "times as dates"},
        {"#beginn", "j", "20200101", "", "", "", "", ""},
        {"#end", "", "20201231", "", "", "", "", ""},
        {"#q-unit", "", "", "m3/d", "", "", "", "flows in m3 per day"},
        {"#iterat", "", "", "", "2000", "", "", "iteration limit"},
        {"#epsg", "", "", "", "", "1", "-3", "accuracy 0.001"},
        {"#parame", "r", "", "", "", "", "", "largpar0.dbf"},
        {"#dimens", "", "", "", "", "", "", "spacing from largpar0.dbf"},
        {"#rast-d", "r", "", "", "", "", "", "fixed heads and wells"},
        {"#rabe-d", "r", "", "", "", "", "", "their values"},
    };
    if (multigrid) rows.push_back({"#amgcl", "", "", "", "", "", "", "multigrid solver"});
    return writeTable(data / "large.dbf",
                      controlFields(),
                      rows);
}

// The model's tables (all but the control data set) in the project folder.
bool writeModel(const fs::path& project) {
    const fs::path data = project / "talveron" / "large" / "data";
    bool ok = writeProjectFiles(project, "large", kMemoryMegabytes);
    ok = ok && writeParameterTable(data / "largpar0.dbf", "0", kCells, kCells, kCells, 4500000.0, 5600000.0,
                                   kWidth, [](int is, int jz, int mg) {
                                       Cell c;
                                       c.bottom = 200.0 - kLayerThickness * mg;
                                       c.thickness = kLayerThickness;
                                       // 1e-6 to 1e-4 m/s, finer layers every tenth layer.
                                       const double s = scatter(is, jz, mg);
                                       c.kf = 1.0 + 8.99 * s;
                                       c.kfExponent = mg % 10 == 0 ? -6 : s < 0.5 ? -5 : -4;
                                       c.recharge = mg == 1 ? 6.0 : 0.0;
                                       c.head = 195.0;
                                       c.balance = "all";
                                       c.ne = 0.2;
                                       c.ns = 0.15;
                                       c.s0 = 1.0;
                                       c.s0Exponent = -4;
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
            for (const auto& [name, is, head] : {std::tuple{"wst", 1, "196.0"}, std::tuple{"ost", kCells, "194.0"}}) {
                nodes.push_back({name, "", std::to_string(is), std::to_string(jz), std::to_string(mg), "1", "h", "k",
                                 "", "", "", "", "", "", "", "", "", "", "fixed head"});
                values.push_back({name, "", std::to_string(is), std::to_string(jz), std::to_string(mg), "20200101",
                                  "", "", head, ""});
            }
        }
    }
    for (const auto& w : wells) {
        nodes.push_back({"brn", "", std::to_string(w[0]), std::to_string(w[1]), "0", "b", "q", "k", "", "", "", "",
                         "", "1", "-4", "0.15", "1", "", "well"});
        values.push_back({"brn", "", std::to_string(w[0]), std::to_string(w[1]), "", "20200101", "", "q", "-500",
                          "500 m3/d"});
    }
    ok = ok && writeTable(data / "largrast.dbf",
                          boundaryNodeFields(),
                          nodes);
    ok = ok && writeTable(data / "largrabe.dbf",
                          boundaryValueFields(),
                          values);
    return ok;
}

// The project, written on first use.
const fs::path& project() {
    static const fs::path folder = [] {
        const fs::path p = fs::temp_directory_path() / "veldra_large_model";
        fs::remove_all(p);
        if (!writeModel(p)) std::fprintf(stderr, "the model's tables could not be written\n");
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

// The engine's clock table, from its title to the first blank line.
std::string clockTable(const std::string& console) {
    const size_t start = console.find("Veldra Rechenzeiten");
    if (start == std::string::npos) return "(no clock table)\n";
    const size_t lineStart = console.rfind('\n', start) + 1;
    const size_t end = console.find("\n\n", start);
    return console.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart + 1);
}

void wholeRun(benchmark::State& state, bool multigrid) {
    const fs::path& p = project();
    const char* solver = multigrid ? "multigrid" : "conjugate gradients";
    for (auto _ : state) {
        fs::remove_all(p / "result");
        fs::remove_all(p / "save");
        fs::remove(p / "protokol.txt");
        if (!writeControl(p / "talveron" / "large" / "data", multigrid)) {
            state.SkipWithError("the control data set could not be written");
            return;
        }
        const fs::path console = p / (std::string("console_") + (multigrid ? "multigrid" : "cg") + ".txt");
        std::string error;
        long peakKilobytes = 0;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, p, console, error, {}, &peakKilobytes);
        const std::string output = readFile(console);
        if (status != 0) {
            std::cout << output.substr(output.size() > 3000 ? output.size() - 3000 : 0) << "\n";
            state.SkipWithError(("the engine ended with status " + std::to_string(status) + " " + error).c_str());
            return;
        }
        auto times = phaseTimes(output);
        const double total = times["SUBINP"] + times["SUBBLD"] + times["SUBRUN"];
        state.SetIterationTime(total);
        state.counters["input_s"] = times["SUBINP"];
        state.counters["build_s"] = times["SUBBLD"];
        state.counters["run_s"] = times["SUBRUN"];
        state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / 1024.0;
        std::printf("\n1,000,000 volumes, steady, %s\n%s", solver, clockTable(output).c_str());
        std::printf("Phases: input %.2f s, build %.2f s, run %.2f s\n", times["SUBINP"], times["SUBBLD"],
                    times["SUBRUN"]);
        std::printf("Input phase shorter than the run phase: %s\n", times["SUBINP"] < times["SUBRUN"] ? "yes" : "NO");
        std::printf("Peak resident memory %.0f MB, below 2 GB: %s\n\n", static_cast<double>(peakKilobytes) / 1024.0,
                    peakKilobytes < kMemoryLimitKilobytes ? "yes" : "NO");
    }
}

}  // namespace

BENCHMARK_CAPTURE(wholeRun, conjugate_gradients, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholeRun, multigrid, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
