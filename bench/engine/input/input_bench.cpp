// Reading the control data set into the spool table and reading the
// magnifier table, each against a plain read of the same table through the
// dBase layer (the same fields requested, every record read). The counters
// show both times in milliseconds and their ratio: the input work on top of
// the table layer should stay small, so the ratio stays near 1.
//
// The control data set has 2,000 rows: 800 active rows (the spool holds at
// most 900 entries) and 1,200 rows switched off. The magnifier table has 200
// rows: the 99 magnifiers that the records can hold and 101 rows of the
// global grid.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "bench/support/bench_tables.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/input/subinp.h"

namespace {

namespace fs = std::filesystem;

using benchtables::Field;

fs::path folder() {
    return benchtables::scratchFolder("input_bench");
}

// Writes a dBase III table of the fields and rows of field texts.
void writeTable(const fs::path& file, const std::vector<Field>& fields,
                const std::vector<std::vector<std::string>>& rows) {
    benchtables::writeTable(file.string(), fields, rows);
}

const std::vector<Field> kControl = {{"KEYWORD", 'C', 15, 0}, {"JNR", 'C', 2, 0},     {"DATUM", 'D', 8, 0},
                                     {"UNIT", 'C', 10, 0},    {"INTEGER", 'N', 8, 0}, {"REAL", 'N', 16, 6},
                                     {"EXP", 'N', 4, 0},      {"COM", 'C', 20, 0}};
const std::vector<Field> kLupe = {{"KZ", 'N', 3, 0},    {"NAME", 'C', 10, 0}, {"ITEIL", 'N', 3, 0},
                                  {"JTEIL", 'N', 3, 0}, {"KTEIL", 'N', 3, 0}, {"I1", 'N', 4, 0},
                                  {"I2", 'N', 4, 0},    {"J1", 'N', 4, 0},    {"J2", 'N', 4, 0},
                                  {"K1", 'N', 3, 0},    {"K2", 'N', 3, 0},    {"COM", 'C', 10, 0}};

// The tables, once; the store open for the listing of the spool table.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    folder();
    const char* keywords[] = {"#anisot", "#couran", "#iterat", "#epsg",
                              "#dtmax",  "#zeit",   "#beginn", "#statio"};
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"#run"});
    for (int i = 1; i < 2000; ++i) {
        const bool active = i % 5 < 2;  // 800 active rows
        // A keyword given again carries the same values: the input refuses
        // one given twice with different values.
        rows.push_back({keywords[i % 8], active ? "" : "n", "20200101", "d", std::to_string(i % 8 + 1), "0.5", "0",
                        "row " + std::to_string(i)});
    }
    writeTable(folder() / "bench.dbf", kControl, rows);
    rows.clear();
    for (int i = 1; i <= 200; ++i) {
        const int code = i <= 99 ? i : 0;
        // Each magnifier refines a cell of its own on the diagonal (the
        // input refuses refinements that overlap).
        const int cell = code != 0 ? code : (i - 1) % 90 + 1;
        rows.push_back({std::to_string(code), "mag" + std::to_string(i), "2", "2", "", std::to_string(cell),
                        std::to_string(cell), std::to_string(cell), std::to_string(cell), "", "", ""});
    }
    writeTable(folder() / "benchlupe.dbf", kLupe, rows);

    benchtables::openQuietStore(64);
    MODEL_SPOOL.m = MODEL_SPOOL.n = 100;
    MODEL_SPOOL.l = 3;
    MODEL_SPOOL.codeForm = 2;
    MODEL_SPOOL.tablePrefix = "benc";
}

// The plain read: every record of the table through the request table.
void plainRead(const fs::path& file, const std::vector<Field>& fields) {
    benchtables::plainRead(file.string(), fields);
}

template <typename Input, typename Plain>
void compare(benchmark::State& state, Input input, Plain plain) {
    prepare();
    benchtables::compareReads(state, input, plain);
}

void BM_ControlDataSetIntoTheSpool(benchmark::State& state) {
    compare(
        state,
        [] {
            int32_t status = 0;
            SPLRD(folder().string(), folder().string(), "bench", status);
            return status;
        },
        [] { plainRead(folder() / "bench.dbf", kControl); });
    state.counters["rows"] = 2000;
    state.counters["entries"] = SPOOL_COUNT;
}
BENCHMARK(BM_ControlDataSetIntoTheSpool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_MagnifierTable(benchmark::State& state) {
    compare(
        state,
        [] {
            MAGNIFIERS = MagnifierGeometry{};
            int32_t status = 0;
            READLUPE((folder() / "benchlupe.dbf").string(), "benchlupe.dbf", 0, status);
            return status;
        },
        [] { plainRead(folder() / "benchlupe.dbf", kLupe); });
    state.counters["rows"] = 200;
    state.counters["magnifiers"] = MAGNIFIERS.count;
}
BENCHMARK(BM_MagnifierTable)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
