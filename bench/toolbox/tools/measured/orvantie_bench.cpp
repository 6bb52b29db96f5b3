// The opening of a points table of 1,000,000 records by the measured-values
// tool: the loading into the working arrays (sized from the record count),
// with record kinds, point-number check and bounds, timed beside a plain
// read of the same records through the table layer. The counters show the
// records loaded per second and the ratio of the loading to the plain read,
// measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/base/tlv_files.h"
#include "bench/support/toolbox_session.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kRecords = 1000000;

// A project folder with its catalogue, entered.
fs::path project() {
    const fs::path folder = fs::temp_directory_path() / ("orvantie_bench_" + std::to_string(::getpid()));
    for (const char* sub : {"database", "result", "isoline", "tmp"}) fs::create_directories(folder / sub);
    const std::string pf = folder.string() + "/";
    std::ofstream(folder / "filname") << "geodbs   " << pf << "database\ngeoout   " << pf << "result\ngeosav   " << pf
                                      << "save\ngeotmp   " << pf << "tmp\nmemory   64\n";
    fs::current_path(folder);
    TLV::resetFiles();
    resetFilename();
    return folder;
}

// The points table: numbered points on a grid of 10 m with names.
void writeTable(const std::string& path) {
    const DBASE::ImageField fields[] = {{"PUNKT", 'N', 5, 0}, {"X", 'N', 11, 2},   {"Y", 'N', 11, 2},
                                        {"Z", 'N', 8, 2},     {"PNAME", 'C', 16, 0}, {"DEL", 'C', 1, 0}};
    const auto image = DBASE::tableImage(fields);
    int32_t status = 0;
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), path, 0, status);
    char record[96];
    for (int32_t k = 0; k < kRecords; ++k) {
        // Point numbers fit five digits: every tenth point of the first
        // 999,990 has one (each once).
        const std::string number = k % 10 == 0 && k / 10 < 99999 ? std::to_string(k / 10 + 1) : "";
        std::snprintf(record, sizeof record, "%5s%11.2f%11.2f%8.2f%-16s ", number.c_str(), 10.0 * (k % 1000),
                      10.0 * (k / 1000) + 1.0, 100.0 + 0.001 * (k % 977), ("p" + std::to_string(k)).c_str());
        const int32_t mode = k == 0 ? 1 : (k + 1 == kRecords ? 3 : 2);
        DBASE::DBWRITS(mode, record, status);
    }
}

void BM_OpenPointsTable(benchmark::State& state) {
    ToolboxSession session;
    const fs::path folder = project();
    const std::string path = (folder / "database" / "points.dbf").string();
    writeTable(path);
    double loading = 0.0, reading = 0.0;
    int32_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The plain read: every record through the table layer.
        const auto r0 = std::chrono::steady_clock::now();
        int32_t status = 0;
        DBASE::DBOPEN(path, status);
        std::string text;
        bool end = false;
        while (!end && status == 0) DBASE::DBREADL(text, end, status);
        reading += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        TLV::MeasuredRun run;
        run.path = path;
        run.dataSet = "points";
        run.capacity = kRecords + std::max(kRecords / 10, 100000);
        TLV::loadMeasuredPoints(run, status);
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        points = run.np;
        if (status != 0) state.SkipWithError("the loading failed");
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["ratio_to_plain_read"] = loading / reading;
    state.counters["points"] = points;
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
}
BENCHMARK(BM_OpenPointsTable)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
