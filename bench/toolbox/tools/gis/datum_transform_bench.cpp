// The datum transformation of Tlktrans against PROJ: 1,000,000 points of
// Gauss-Krueger zone 4 (a 1000 x 1000 raster over 60 km x 60 km of Saxony)
// to UTM zone 33 with BETA2007.gsb, through the tool's own point
// transformation, and the same points through PROJ's cct on the pipeline
// of the inverse Gauss-Krueger projection, hgridshift and UTM 33, started
// with an argument vector on a file of the points (its reading and writing
// included, as ours is not). The counters give both times and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/numerics/kootrans.h"
#include "foundation/numerics/ntv2_methods.h"
#include "toolbox/tools/gis/tlktrans.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kBeta = "/usr/share/proj/BETA2007.gsb";
constexpr int kSide = 1000;

std::vector<std::pair<double, double>> points() {
    std::vector<std::pair<double, double>> p;
    p.reserve(static_cast<size_t>(kSide) * kSide);
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) p.push_back({4560000.0 + 60.0 * i + 0.125, 5680000.0 + 60.0 * j + 0.5});
    return p;
}

// cct on the points file; its wall-clock seconds, negative when it failed.
double cctSeconds(const fs::path& input, const fs::path& output) {
    std::vector<std::string> args = {"cct", "-d", "4", "+proj=pipeline", "+step", "+inv", "+proj=tmerc", "+lat_0=0",
                                     "+lon_0=12", "+k=1", "+x_0=4500000", "+y_0=0", "+ellps=bessel", "+step",
                                     "+proj=hgridshift", "+grids=" + kBeta.string(), "+step", "+proj=tmerc",
                                     "+lat_0=0", "+lon_0=15", "+k=0.9996", "+x_0=3500000", "+y_0=0",
                                     "+ellps=GRS80", input.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "cct", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MillionPointsZone4ToUtm33AgainstCct(benchmark::State& state) {
    if (!fs::exists(kBeta)) {
        state.SkipWithError("BETA2007.gsb of proj-data is missing");
        return;
    }
    int32_t status = 0;
    NTV2_METHODS::reset();
    KOOTRANS::INIT_VARS(kBeta.string(), status);
    if (status != 0) {
        state.SkipWithError("the grid file does not load");
        return;
    }
    const auto source = points();
    const fs::path folder = fs::temp_directory_path() / ("datum_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path input = folder / "points.txt", output = folder / "cct.txt";
    {
        std::ofstream in(input);
        char line[96];
        for (const auto& [x, y] : source) {
            std::snprintf(line, sizeof line, "%.3f %.3f 0 0\n", x, y);
            in << line;
        }
    }
    double ours = 0.0, theirs = 0.0;
    int64_t outside = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GIS::DatumTransform t{4, 0};
        double sum = 0.0;
        for (const auto& [x0, y0] : source) {
            double x = x0, y = y0;
            t(x, y);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours += seconds;
        outside = t.outside;
        theirs += cctSeconds(input, output);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(source.size());
    state.counters["outside_grid"] = static_cast<double>(outside);
    state.counters["tlktrans_s"] = ours / n;
    if (theirs > 0.0) {
        state.counters["cct_s"] = theirs / n;
        state.counters["ratio_tlktrans_to_cct"] = ours / theirs;
        std::printf("1,000,000 points zone 4 -> UTM 33: Tlktrans %.3f s, cct %.3f s, ratio %.3f\n", ours / n,
                    theirs / n, ours / theirs);
    } else {
        std::printf("cct (PROJ) did not run: Tlktrans %.3f s alone\n", ours / n);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_MillionPointsZone4ToUtm33AgainstCct)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
