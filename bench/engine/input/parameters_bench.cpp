// Reading the global cell parameter table of a grid of 100 x 100 x 100
// cells (1,020,100 rows with the closing column and row) into its named
// arrays, against the table layer alone reading the same table with the
// same request (every record by its number). The counters show both times
// in milliseconds and their ratio, which must stay at or below 2.
//
// Memory: the arrays of the table hold its values and nothing more, 4 bytes
// per cell and numeric value and 20 per comment (bytes_per_value, which must
// be 1.0 times the values); the reading holds no copy of them besides
// (peak_extra_mb, the growth of the process's peak memory over the arrays
// during the first reading).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "bench/support/bench_tables.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_grid.h"
#include "engine/input/subinp_readers.h"

namespace {

namespace fs = std::filesystem;
using benchtables::Field;

constexpr int kSide = 100;

fs::path folder() {
    return benchtables::scratchFolder("parameters_bench");
}

// The usual fields of a parameter table.
const std::vector<Field> kFields = {
    {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},   {"JZ", 'N', 4, 0},     {"MG", 'N', 4, 0},
    {"X", 'N', 12, 2},    {"Y", 'N', 12, 2},   {"ZU", 'N', 8, 2},     {"M1", 'N', 7, 2},
    {"KF1", 'N', 6, 2},   {"KE1", 'N', 3, 0},  {"GWR", 'N', 6, 1},    {"HAN", 'N', 8, 2},
    {"BIL1", 'C', 4, 0},  {"BIL2", 'C', 4, 0}, {"BIL3", 'C', 4, 0},   {"ISOT", 'N', 3, 0},
    {"R", 'C', 1, 0},     {"GWL", 'C', 4, 0},  {"BODEN", 'C', 4, 0},  {"ISOTH", 'N', 3, 0},
    {"GEL", 'N', 8, 2},   {"NE", 'N', 5, 2},   {"NS", 'N', 5, 2},     {"S0", 'N', 5, 1},
    {"S0EXP", 'N', 3, 0}, {"NT", 'N', 5, 2},   {"LAMBCN", 'N', 3, 0}, {"COM", 'C', 20, 0}};

// The request of the reader, slot for slot (the sub-layer fields that the
// table lacks included).
const std::vector<Field> kRequest = {
    {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},   {"JZ", 'N', 4, 0},     {"MG", 'N', 4, 0},
    {"ZU", 'N', 8, 2},    {"M1", 'N', 7, 2},   {"M2", 'N', 7, 2},     {"M3", 'N', 7, 2},
    {"KF1", 'N', 6, 2},   {"KE1", 'N', 3, 0},  {"KF2", 'N', 6, 2},    {"KE2", 'N', 3, 0},
    {"KF3", 'N', 6, 2},   {"KE3", 'N', 3, 0},  {"GWR", 'N', 6, 1},    {"HAN", 'N', 8, 2},
    {"BIL1", 'C', 4, 0},  {"BIL2", 'C', 4, 0}, {"BIL3", 'C', 4, 0},   {"ISOT", 'N', 3, 0},
    {"R", 'C', 1, 0},     {"GWL", 'C', 4, 0},  {"BODEN", 'C', 4, 0},  {"ISOTH", 'N', 3, 0},
    {"GEL", 'N', 8, 2},   {"NE", 'N', 5, 2},   {"NS", 'N', 5, 2},     {"S0", 'N', 5, 1},
    {"S0EXP", 'N', 3, 0}, {"NT", 'N', 5, 2},   {"LAMBCN", 'N', 3, 0}, {"COM", 'C', 20, 0}};

// Peak and present resident memory of the process in bytes.
int64_t memoryLine(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream in(line.substr(std::string(key).size()));
        int64_t kilobytes = 0;
        in >> kilobytes;
        return kilobytes * 1024;
    }
    return 0;
}

// The console, kept aside.
std::ostringstream& out() {
    static std::ostringstream text;
    return text;
}

// A number written by the format.
std::string number(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The table, once; the work area with room for the arrays.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    folder();
    {
        const uint32_t rows = (kSide + 1) * (kSide + 1) * kSide;
        benchtables::Writer table((folder() / "bencpar0.dbf").string(), kFields, rows);
        std::vector<std::string> row(kFields.size());
        const char* classes[] = {"nord", "sud ", "ost ", "west"};
        for (int jz = 1; jz <= kSide + 1; ++jz) {
            for (int is = 1; is <= kSide + 1; ++is) {
                for (int mg = 1; mg <= kSide; ++mg) {
                    const bool cell = is <= kSide && jz <= kSide;
                    for (std::string& field : row) field.clear();
                    row[0].push_back('0');
                    row[1] = std::to_string(is);
                    row[2] = std::to_string(jz);
                    row[3] = std::to_string(mg);
                    row[4] = number("%d.00", 4590000 + 50 * (is - 1));
                    row[5] = number("%d.00", 5710000 + 50 * (jz - 1));
                    if (cell) {
                        row[6] = number("%d.00", 500 - 5 * mg);
                        row[7] = mg % 7 == 0 ? "0.50" : "5.00";
                        row[8] = number("%d.50", 1 + (is + mg) % 9);
                        row[9] = std::to_string(-3 - mg % 4);
                        row[10] = mg == 1 ? "3.2" : "";
                        row[11] = "495.50";
                        row[12] = classes[(is / 25) % 4];
                        row[14] = classes[(jz / 25) % 4];
                        row[15] = std::to_string(mg % 3);
                        row[17] = number("gw%d", mg % 10);
                        row[18] = "sand";
                        row[19] = std::to_string(mg % 5);
                        row[20] = "500.00";
                        row[21] = "0.20";
                        row[22] = "0.15";
                        row[23] = "1.0";
                        row[24] = "-4";
                        row[25] = "0.25";
                        row[26] = std::to_string(1 + mg % 3);
                        row[27] = number("cell %d/", is) + std::to_string(jz);
                    }
                    table.add(row);
                }
            }
        }
    }
    static std::istringstream in;
    CONSOLE::redirect(&in, &out());
    INSTALL.pathSeparator = '/';
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(640, words, status);
    MEMOPN(words, status);
    MODEL_SPOOL.m = MODEL_SPOOL.n = MODEL_SPOOL.l = kSide;
    MODEL_SPOOL.codeForm = 1;
    MODEL_SPOOL.dataFolder = folder().string();
    SpoolEntry& e = SPOOL_TABLE[1];
    e.keyword = FIXEDTEXT::fit("#parame", 15);
    e.sw = "rg";
    e.table = FIXEDTEXT::fit("bencpar0.dbf", 12);
    SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#eof", 15);
}

// The table layer alone: every record by its number through the request.
void plainRead() {
    benchtables::plainRead((folder() / "bencpar0.dbf").string(), kRequest, true);
}

int32_t readTable() {
    int32_t entry = 1;
    bool recharge = false;
    int32_t status = 0;
    AREABOPN("readpara", status);
    READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.dataFolder, entry, 0, kSide, kSide, kSide, recharge, status);
    int32_t closeStatus = 0;
    AREABCLS("readpara", closeStatus);
    return status;
}

// Bytes of the arrays of the table, and the bytes of their values: 4 per
// cell and numeric value, 20 per comment.
void arrayBytes(double& bytes, double& values) {
    bytes = 0;
    values = 0;
    for (const char* name :
         {"geoplupe", "geoz", "geom", "geokf", "geogwn", "geoh", "geobin", "geoiso", "geogwl", "geoboden",
          "geoisotm", "geope", "geops", "geop0", "geontr", "geolambc", "geocomf"}) {
        const int32_t index = MEMNR(name);
        if (index == 0) continue;
        const auto& e = MEMORYMOD::entry(index);
        bytes += 8.0 * e.size;
        values += static_cast<double>(e.byteCount());
    }
}

void BM_GlobalParameterTable(benchmark::State& state) {
    prepare();
    // The first reading defines the arrays: the process's peak memory grows
    // by them and by nothing else worth its name.
    const int64_t before = memoryLine("VmRSS:");
    if (readTable() != 0) {
        std::fprintf(stderr, "%s\n", out().str().c_str());
        state.SkipWithError("the reading failed");
        return;
    }
    double bytes = 0, values = 0;
    arrayBytes(bytes, values);
    const int64_t peakExtra = memoryLine("VmHWM:") - before - static_cast<int64_t>(bytes);
    benchtables::compareReads(state, readTable, plainRead);
    state.counters["array_mb"] = bytes / 1048576.0;
    state.counters["bytes_per_value"] = bytes / values;
    state.counters["peak_extra_mb"] = static_cast<double>(peakExtra) / 1048576.0;
    state.counters["rows"] = (kSide + 1) * (kSide + 1) * kSide;
}
BENCHMARK(BM_GlobalParameterTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
