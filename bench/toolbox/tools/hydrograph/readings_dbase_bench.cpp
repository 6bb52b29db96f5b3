// The index of a gauge readings table of 1,000,000 rows (10,000 wells of
// 100 readings each, the wells' rows interleaved, written by shapelib):
// the time to index the table and take one well's readings, the rows per
// second, and the readings of every well taken from the index once built.
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/launcher_install.h"
#include "toolbox/tools/hydrograph/measured.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWells = 10000, kReadings = 100;

std::string wellName(int32_t w) {
    char b[16];
    std::snprintf(b, sizeof b, "W%05d", w);
    return b;
}

fs::path writeTable() {
    const fs::path folder = fs::temp_directory_path() / ("readings_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path table = folder / "benchpebe.dbf";
    DBFHandle t = DBFCreate(table.c_str());
    DBFAddField(t, "NAME", FTString, 16, 0);
    DBFAddField(t, "ZEIT", FTDouble, 10, 1);
    DBFAddField(t, "H", FTDouble, 8, 2);
    DBFAddField(t, "BEW", FTString, 1, 0);
    int row = 0;
    for (int32_t k = 0; k < kReadings; ++k) {
        for (int32_t w = 1; w <= kWells; ++w, ++row) {
            DBFWriteStringAttribute(t, row, 0, wellName(w).c_str());
            DBFWriteDoubleAttribute(t, row, 1, static_cast<double>(k));
            DBFWriteDoubleAttribute(t, row, 2, 100.0 + 0.01 * k);
            DBFWriteStringAttribute(t, row, 3, "");
        }
    }
    DBFClose(t);
    return table;
}

void setUp() {
    SUBSYSTEM::resetAll();
    TLV::useToolboxStore();
    TLV::useToolboxMessages();
    CATINI("talveron", false);
}

void BM_IndexReadingsTable(benchmark::State& state) {
    setUp();
    PLATFORM::HeadlessWindow window;
    PLATFORM::install(&window);
    LAUNCHER::install();
    const fs::path table = writeTable();
    std::vector<HYDROGRAPH::GaugeReading> readings;
    for (auto _ : state) {
        HYDROGRAPH::readingsIndex().reset();
        int32_t status = 0;
        if (!HYDROGRAPH::readingsIndex().readings(table.string(), wellName(kWells / 2), false, readings, status) ||
            readings.size() != static_cast<size_t>(kReadings))
            state.SkipWithError("the index failed");
    }
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(kWells) * kReadings,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    // Every well once from the built index.
    size_t total = 0;
    for (int32_t w = 1; w <= kWells; ++w) {
        int32_t status = 0;
        HYDROGRAPH::readingsIndex().readings(table.string(), wellName(w), false, readings, status);
        total += readings.size();
    }
    state.counters["readings_of_all_wells"] = static_cast<double>(total);
    PLATFORM::install(nullptr);
    std::error_code ec;
    fs::remove_all(table.parent_path(), ec);
}

BENCHMARK(BM_IndexReadingsTable)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
