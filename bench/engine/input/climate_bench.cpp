// Reading a climate table of 100 stations with 50 years of daily rows each
// (1,826,200 rows) into the station series, against the table layer alone
// reading the same table with the same request (every record by its
// number). The counters show both times in milliseconds and their ratio,
// which must stay at or below 2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "bench/support/bench_tables.h"
#include "engine/input/climate_stations.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_readers.h"

namespace {

namespace fs = std::filesystem;
using benchtables::Field;

constexpr int kStations = 100;
// The product 18,262.5 is cut to whole days, so the table gets 100 * 18,262 = 1,826,200 rows.
constexpr int kDays = 18262;  // 50 years of 365.25 days

fs::path folder() {
    return benchtables::scratchFolder("climate_bench");
}

// Serves both to write the table and as the request of the plain read. The row texts in prepare go
// by position, so a field moved here must be moved there too; COM stays empty.
const std::vector<Field> kFields = {
    {"IKLIM", 'N', 4, 0}, {"ZEIT", 'N', 8, 0}, {"PM_KORR", 'N', 7, 2}, {"ETP", 'N', 7, 2}, {"COM", 'C', 10, 0}};

// Collects the console output, which is shown on stderr if the first reading fails.
std::ostringstream& out() {
    static std::ostringstream text;
    return text;
}

void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    folder();
    {
        // The block ends the writer's life before anything reads the table.
        benchtables::Writer table((folder() / "benchkli.dbf").string(), kFields,
                                  static_cast<uint32_t>(kStations) * kDays);
        std::vector<std::string> row(kFields.size());
        char text[32];
        for (int s = 1; s <= kStations; ++s) {
            for (int d = 1; d <= kDays; ++d) {
                row[0] = std::to_string(s);
                row[1] = std::to_string(d);
                // Station 1 on day 8 gives (56 + 1) % 30 = 27 and 104 % 100 = 4, hence "27.04";
                // %02d keeps the zero, without which it would read 27.4.
                std::snprintf(text, sizeof text, "%d.%02d", (d * 7 + s) % 30, (d * 13) % 100);
                row[2] = text;
                std::snprintf(text, sizeof text, "%d.%02d", (d + s) % 6, (d * 3) % 100);
                row[3] = text;
                table.add(row);
            }
        }
    }
    // Static because the console is handed its address and goes on using it after prepare returns.
    static std::istringstream in;
    CONSOLE::redirect(&in, &out());
    INSTALL.pathSeparator = '/';
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(64, words, status);
    MEMOPN(words, status);
    MODEL_SPOOL.dataFolder = folder().string();
    MODEL_TIME.timeUnit = 4;
    // Start and length match the days 1 to 18,262 written above; the tolerance is a hundredth of a
    // day.
    MODEL_TIME.startTime = 86400.0;
    MODEL_TIME.runLength = 86400.0 * kDays;
    MODEL_TIME.tolerance = 864.0f;
    SpoolEntry& e = SPOOL_TABLE[1];
    e.keyword = FIXEDTEXT::fit("#klima", 15);
    e.sw = "r ";
    e.table = FIXEDTEXT::fit("benchkli.dbf", 12);
    SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#eof", 15);
}

void plainRead() {
    benchtables::plainRead((folder() / "benchkli.dbf").string(), kFields, true);
}

int32_t readTable() {
    int32_t entry = 1;
    int32_t status = 0;
    // Set again before each call, so that every repetition starts from the same value.
    MODEL_TIME.dtInitialMax = 432000.0f;
    READKLIM(MODEL_SPOOL.dataFolder, MODEL_SPOOL.dataFolder, entry, status);
    return status;
}

void BM_ClimateTable(benchmark::State& state) {
    prepare();
    // An untimed first reading checks the status and the station count; times[0] below relies on
    // that count.
    if (readTable() != 0 || CLIMATE_STATIONS.times.size() != static_cast<size_t>(kStations)) {
        std::fprintf(stderr, "%s\n", out().str().c_str());
        state.SkipWithError("the reading failed");
        return;
    }
    benchtables::compareReads(state, readTable, plainRead);
    state.counters["rows"] = static_cast<double>(kStations) * kDays;
    // Length of the first station's series only, whereas "rows" counts the whole table.
    state.counters["series_rows"] = static_cast<double>(CLIMATE_STATIONS.times[0].size());
}
BENCHMARK(BM_ClimateTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
