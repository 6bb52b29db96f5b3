// Reading the boundary table of 100,000 boundary nodes and their time series
// of 10,000,000 rows (100 rows each) against a plain read of the same two
// tables through the dBase layer (the same fields requested, every record
// read the same way). The counters show both times in seconds and their
// ratio, which must stay at 2 or below: the boundary input adds little to
// the table layer's own work.
//
// The tables are written once into a temporary folder, which is removed at
// the end (about 350 MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "bench/support/bench_tables.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/input_walk.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_readers.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kColumns = 400;
constexpr int32_t kRows = 250;
constexpr int32_t kNodes = kColumns * kRows;  // one boundary node per cell
constexpr int32_t kSeriesRows = 100;          // time rows per node

using benchtables::Field;

const std::vector<Field> kRast = {
    {"NAME", 'C', 3, 0}, {"LUPE", 'C', 1, 0},  {"IS", 'N', 3, 0},   {"JZ", 'N', 3, 0},   {"MG", 'N', 1, 0},
    {"ART", 'C', 1, 0},  {"STEU", 'C', 1, 0},  {"ZEIT", 'C', 1, 0}, {"QMIN", 'N', 4, 1}, {"QMAX", 'N', 4, 1},
    {"HMIN", 'N', 4, 1}, {"HMAX", 'N', 4, 1},  {"LA", 'N', 4, 1},   {"KFK", 'N', 4, 1},  {"D_R", 'N', 4, 1},
    {"FL", 'N', 4, 1},   {"SOHLE", 'N', 4, 1}, {"COM", 'C', 4, 0}};
const std::vector<Field> kRabe = {
    {"NAME", 'C', 3, 0}, {"LUPE", 'C', 1, 0}, {"IS", 'N', 3, 0}, {"JZ", 'N', 3, 0},       {"MG", 'N', 1, 0},
    {"ZEIT", 'N', 7, 1}, {"NB", 'N', 1, 0},   {"HZ", 'C', 1, 0}, {"RANDWERT", 'N', 7, 2}, {"COM", 'C', 4, 0}};

fs::path folder() {
    return benchtables::scratchFolder("boundary_bench");
}

// The tables, once; the work area and the model of the benchmark.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    // Boundary table: a time-dependent head in every cell.
    {
        benchtables::Writer w((folder() / "benrast.dbf").string(), kRast, kNodes);
        std::vector<std::string> row = {"rnd", "", "", "", "1", "1", "", "p"};
        for (int32_t i = 0; i < kNodes; ++i) {
            row[2] = std::to_string(i % kColumns + 1);
            row[3] = std::to_string(i / kColumns + 1);
            w.add(row);
        }
    }
    // Time series: 100 rows per node, one day apart.
    {
        benchtables::Writer w((folder() / "benrabe.dbf").string(), kRabe, kNodes * kSeriesRows);
        std::vector<std::string> row = {"rnd", "", "", "", "1", "", "", "", ""};
        for (int32_t node = 0; node < kNodes; ++node) {
            row[2] = std::to_string(node % kColumns + 1);
            row[3] = std::to_string(node / kColumns + 1);
            for (int32_t step = 0; step < kSeriesRows; ++step) {
                row[5] = std::to_string(step);
                row[8] = std::to_string(100 + step % 7) + ".25";
                w.add(row);
            }
        }
    }

    benchtables::openQuietStore(640);
    int32_t status = 0;
    MODEL_SPOOL.dataFolder = folder().string();
    MODEL_SPOOL.sharedFolder = folder().string();
    MODEL_SPOOL.m = kColumns;
    MODEL_SPOOL.n = kRows;
    MODEL_SPOOL.l = 1;
    MODEL_SPOOL.codeForm = 1;
    MODEL_TIME.timeUnit = 4;
    MODEL_TIME.runLength = 100 * 86400.0;
    int32_t index = 0;
    MEMDEF("geom", 4, 4, kNodes, 0, 0, 0, index, status);
    MEMWTR(index, std::vector<float>(kNodes, 1.0f), status);
    for (int32_t k : {1, 2}) {
        SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        e.keyword = FIXEDTEXT::fit(k == 1 ? "#rast-d" : "#rabe-d", 15);
        e.sw = "r ";
        e.table = FIXEDTEXT::fit(k == 1 ? "benrast.dbf" : "benrabe.dbf", 12);
    }
    SPOOL_COUNT = 2;
    if (status != 0) std::fprintf(stderr, "boundary_bench: the model was not set up\n");
}

// The boundary input of "#rast-d" and "#rabe-d".
int32_t boundaryInput() {
    BOUNDARY_COUNTS = BoundaryCounts{};
    resetInputWarnings();
    WALK.entry = 1;
    WALK.keyword = "#rast-d";
    int32_t status = 0;
    KEYWORDRASTD(status);
    if (status != 0) return status;
    WALK.entry = 2;
    WALK.keyword = "#rabe-d";
    std::vector<std::byte> names(12 * static_cast<size_t>(BOUNDARY_COUNTS.sum()) + 1000);
    int32_t entry = 2;
    READRAB(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, names, status);
    return status;
}

// Processor time of the process in seconds: the benchmark runs beside other
// work on the machine, which wall-clock times would count.
double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_BoundaryNodesAndTimeSeries(benchmark::State& state) {
    prepare();
    double inputSeconds = 0;
    double plainSeconds = 0;
    int64_t rows = 0;
    auto plain = [] {
        benchtables::plainRead((folder() / "benrast.dbf").string(), kRast, true);
        benchtables::plainRead((folder() / "benrabe.dbf").string(), kRabe, true);
    };
    for (auto _ : state) {
        // The plain read before and after the input, so that both find the
        // tables equally cached.
        const double t0 = processorSeconds();
        plain();
        const double t1 = processorSeconds();
        const int32_t status = boundaryInput();
        const double t2 = processorSeconds();
        plain();
        const double t3 = processorSeconds();
        if (status != 0) state.SkipWithError("the boundary input failed");
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, ignored = 0;
        MEMDIM(MEMNR("georst"), length, d1, d2, d3, d4, ignored);
        rows = d1;
        inputSeconds += t2 - t1;
        plainSeconds += 0.5 * ((t1 - t0) + (t3 - t2));
        state.SetIterationTime(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["nodes"] = BOUNDARY_COUNTS.ns;
    state.counters["series_rows"] = static_cast<double>(rows);
    state.counters["input_s"] = inputSeconds / n;
    state.counters["plain_read_s"] = plainSeconds / n;
    state.counters["ratio"] = inputSeconds / plainSeconds;
}
BENCHMARK(BM_BoundaryNodesAndTimeSeries)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
