// The output phase of the bundled example project, as `make example` runs
// it: the built engine runs a copy of the project (in the temporary
// folder), and the engine's clock table gives the time of its output steps
// ("output") and of its waits for the disk ("disksync", with their count).
// Printed: the output phase, its waits for the disk, the output phase
// without them, and the waits per output step, which must be at most 3 (the
// files of an output time go on disk together: once when the turn on the
// hydrograph files ends and once at the end of the step; before, every file
// waited for the disk on its own, 190 waits in all). The time is real time:
// the waits for the disk are what it measures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/support/clock_table.h"
#include "example/runprogram.h"

namespace {

namespace fs = std::filesystem;

void BM_ExampleOutputPhase(benchmark::State& state) {
    const fs::path project = fs::temp_directory_path() / ("veldra_example_output_" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(project);
        fs::copy(EXAMPLE_PROJECT, project, fs::copy_options::recursive);
        for (const char* folder : {"result", "save"}) fs::remove_all(project / folder);
        const fs::path console = project / "console.txt";
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, console, error);
        std::ifstream in(console, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto rows = clockRows(text);
        if (status != 0 || rows.count("output") == 0) {
            state.SkipWithError(("the example did not run: " + error).c_str());
            break;
        }
        const ClockRow output = rows.at("output");
        const ClockRow sync = rows.count("disksync") != 0 ? rows.at("disksync") : ClockRow{};
        const double perStep = static_cast<double>(sync.calls) / static_cast<double>(output.calls);
        state.SetIterationTime(output.wall);
        state.counters["output_s"] = output.wall;
        state.counters["disk_wait_s"] = sync.wall;
        state.counters["output_without_waits_s"] = output.wall - sync.wall;
        state.counters["output_steps"] = static_cast<double>(output.calls);
        state.counters["disk_waits"] = static_cast<double>(sync.calls);
        state.counters["disk_waits_per_step"] = perStep;
        std::printf("\nExample: %lld output steps in %.2f s, of which %.2f s waiting for the disk (%lld waits, %.2f per "
                    "step, at most 3: %s); the output phase without the waits %.2f s\n\n",
                    static_cast<long long>(output.calls), output.wall, sync.wall, static_cast<long long>(sync.calls),
                    perStep, perStep <= 3.0 ? "yes" : "NO", output.wall - sync.wall);
    }
    fs::remove_all(project);
}

}  // namespace

BENCHMARK(BM_ExampleOutputPhase)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
