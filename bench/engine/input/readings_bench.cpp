// Observation wells and their readings: the well table and the readings
// table are read and the readings grouped into one series per well, against
// a plain read of the two tables through the dBase layer (the same fields
// requested, every record read).
//
// The grouping looks each series' well up by name (a hash table of the
// wells) and grows the reading-time array by doubling, so it is O(n log n)
// at worst in the n readings. The runs at 1,000 wells with 100,000 readings
// and at 10,000 wells with 1,000,000 readings show it: the time per reading
// (us_per_reading) stays the same, and so does the ratio to the plain read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_readers.h"

namespace {

namespace fs = std::filesystem;

using benchtables::Field;

const std::vector<Field> kWells = {{"NAME", 'C', 16, 0},  {"X", 'N', 12, 2},      {"Y", 'N', 12, 2},
                                   {"MG", 'N', 3, 0},     {"NAMKOP", 'C', 13, 0}, {"LUPE", 'C', 2, 0},
                                   {"WEIGHT", 'N', 3, 0}, {"COM", 'C', 4, 0}};
const std::vector<Field> kReadings = {{"NAME", 'C', 16, 0},    {"ZEIT", 'N', 10, 2}, {"H", 'N', 8, 2},
                                      {"BEW", 'C', 1, 0},      {"Q", 'N', 10, 2},    {"BQ", 'C', 1, 0},
                                      {"WICHTUNG", 'N', 5, 2}, {"COM", 'C', 4, 0}};

fs::path folder() {
    return benchtables::scratchFolder("readings_bench");
}

std::string wellName(int64_t j) {
    return "well " + std::to_string(j);
}

// The store open, the run's times, and the two tables of the size (once
// per size): `wells` wells with `perWell` readings each, one after the
// other and in time order.
void prepare(int64_t wells, int64_t perWell) {
    static bool open = false;
    if (!open) {
        open = true;
        benchtables::openQuietStore(256);
        MODEL_SPOOL.dataFolder = folder().string();
        MODEL_SPOOL.sharedFolder = folder().string();
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.runLength = 1000 * 86400.0;
    }
    static int64_t written = 0;
    if (written == wells) return;
    written = wells;
    benchtables::Writer w((folder() / "wells.dbf").string(), kWells, static_cast<uint32_t>(wells));
    for (int64_t j = 1; j <= wells; ++j)
        w.add({wellName(j), std::to_string(4590000 + j), std::to_string(5710000 + j), "1", "irrelevant"});
    benchtables::Writer r((folder() / "readings.dbf").string(), kReadings,
                          static_cast<uint32_t>(wells * perWell));
    for (int64_t i = 0; i < wells * perWell; ++i)
        r.add({wellName(i / perWell + 1), std::to_string(i % perWell + 1) + ".50",
               std::to_string(100 + i % 7) + ".25"});
}

void useTable(const char* keyword, const char* table) {
    SpoolEntry& e = SPOOL_TABLE[1];
    e.keyword = FIXEDTEXT::fit(keyword, 15);
    e.sw = "r ";
    e.table = FIXEDTEXT::fit(table, 12);
}

void BM_WellsAndReadingsGroupedInNLogN(benchmark::State& state) {
    const int64_t wells = state.range(0);
    const int64_t readings = state.range(1);
    prepare(wells, readings / wells);
    benchtables::compareReads(
        state,
        [&] {
            int32_t status = 0;
            int32_t entry = 1;
            useTable("#pest-d", "wells.dbf");
            READMESS(folder().string(), folder().string(), entry, status);
            if (status == 0) {
                useTable("#pebe-d", "readings.dbf");
                READMESB(folder().string(), folder().string(), entry, false, status);
            }
            // Every well has all its readings.
            return status == 0 && MESSSTELLEN::MESSORT.record.back().count == readings / wells ? 0 : 1;
        },
        [] {
            benchtables::plainRead((folder() / "wells.dbf").string(), kWells, true);
            benchtables::plainRead((folder() / "readings.dbf").string(), kReadings, true);
        });
    state.counters["us_per_reading"] = 1000.0 * state.counters["input_ms"] / static_cast<double>(readings);
}
BENCHMARK(BM_WellsAndReadingsGroupedInNLogN)
    ->Args({1000, 100000})
    ->Args({10000, 1000000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
