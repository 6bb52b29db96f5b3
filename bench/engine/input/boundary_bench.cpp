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

#include "area.h"
#include "console.h"
#include "dbopen.h"
#include "fixedtext.h"
#include "geodata.h"
#include "memory.h"
#include "routine.h"
#include "runsettings.h"
#include "subinp.h"
#include "subinp_readers.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kColumns = 400;
constexpr int32_t kRows = 250;
constexpr int32_t kNodes = kColumns * kRows;  // one boundary node per cell
constexpr int32_t kSeriesRows = 100;          // time rows per node

struct Field {
    const char* name;
    char type;
    int width;
    int decimals;
};

const std::vector<Field> kRast = {
    {"NAME", 'C', 3, 0}, {"LUPE", 'C', 1, 0},  {"IS", 'N', 3, 0},   {"JZ", 'N', 3, 0},   {"MG", 'N', 1, 0},
    {"ART", 'C', 1, 0},  {"STEU", 'C', 1, 0},  {"ZEIT", 'C', 1, 0}, {"QMIN", 'N', 4, 0}, {"QMAX", 'N', 4, 0},
    {"HMIN", 'N', 4, 0}, {"HMAX", 'N', 4, 0},  {"LA", 'N', 4, 0},   {"KFK", 'N', 4, 0},  {"D_R", 'N', 4, 0},
    {"FL", 'N', 4, 0},   {"SOHLE", 'N', 4, 0}, {"COM", 'C', 4, 0}};
const std::vector<Field> kRabe = {
    {"NAME", 'C', 3, 0}, {"LUPE", 'C', 1, 0}, {"IS", 'N', 3, 0}, {"JZ", 'N', 3, 0},       {"MG", 'N', 1, 0},
    {"ZEIT", 'N', 6, 0}, {"NB", 'N', 1, 0},   {"HZ", 'C', 1, 0}, {"RANDWERT", 'N', 7, 2}, {"COM", 'C', 4, 0}};

fs::path folder() {
    static const fs::path path = fs::temp_directory_path() / ("boundary_bench_" + std::to_string(::getpid()));
    return path;
}

// Writes a dBase III table whose records the row function fills: row(i,
// text) writes the field texts of record i (1-based) into text.
template <typename Row>
void writeTable(const fs::path& file, const std::vector<Field>& fields, int32_t records, Row row) {
    const int headerLength = 32 * static_cast<int>(fields.size()) + 33;
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.width;
    std::vector<char> header(static_cast<size_t>(headerLength), 0);
    header[0] = 3;
    for (int k = 0; k < 4; ++k)
        header[static_cast<size_t>(4 + k)] = static_cast<char>((records >> (8 * k)) & 0xFF);
    header[8] = static_cast<char>(headerLength & 0xFF);
    header[9] = static_cast<char>(headerLength >> 8);
    header[10] = static_cast<char>(recordLength & 0xFF);
    header[11] = static_cast<char>(recordLength >> 8);
    for (size_t j = 0; j < fields.size(); ++j) {
        char* d = header.data() + 32 * (j + 1);
        std::snprintf(d, 11, "%s", fields[j].name);
        d[11] = fields[j].type;
        d[16] = static_cast<char>(fields[j].width);
        d[17] = static_cast<char>(fields[j].decimals);
    }
    header[static_cast<size_t>(headerLength) - 1] = 13;
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    std::string text(static_cast<size_t>(recordLength), ' ');
    std::vector<char> block;
    block.reserve(1 << 22);
    for (int32_t i = 1; i <= records; ++i) {
        std::fill(text.begin(), text.end(), ' ');
        row(i, text);
        block.insert(block.end(), text.begin(), text.end());
        if (block.size() >= (1u << 22) - static_cast<size_t>(recordLength)) {
            std::fwrite(block.data(), 1, block.size(), f);
            block.clear();
        }
    }
    block.push_back(26);
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
}

// Puts a number right-aligned into a field of the record text (after the
// deletion flag at position 0).
void put(std::string& text, int position, int width, long value) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%ld", value);
    for (int k = 0; k < n && k < width; ++k) text[static_cast<size_t>(position + width - n + k)] = digits[k];
}

// The tables, once; the work area and the model of the benchmark.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    fs::create_directories(folder());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder(), ec);
    });
    // Boundary table: a time-dependent head in every cell. Offsets of the
    // fields after the deletion flag: name 1, lupe 4, is 5, jz 8, mg 11,
    // art 12, steu 13, zeit 14.
    writeTable(folder() / "benrast.dbf", kRast, kNodes, [](int32_t i, std::string& text) {
        text.replace(1, 3, "rnd");
        put(text, 5, 3, (i - 1) % kColumns + 1);
        put(text, 8, 3, (i - 1) / kColumns + 1);
        put(text, 11, 1, 1);
        text[12] = '1';
        text[14] = 'p';
    });
    // Time series: 100 rows per node, one day apart. Offsets: name 1, is 5,
    // jz 8, mg 11, zeit 12, nb 18, hz 19, randwert 20.
    writeTable(folder() / "benrabe.dbf", kRabe, kNodes * kSeriesRows, [](int32_t i, std::string& text) {
        const int32_t node = (i - 1) / kSeriesRows;
        const int32_t step = (i - 1) % kSeriesRows;
        text.replace(1, 3, "rnd");
        put(text, 5, 3, node % kColumns + 1);
        put(text, 8, 3, node / kColumns + 1);
        put(text, 11, 1, 1);
        put(text, 12, 6, step);
        put(text, 20, 4, 100 + step % 7);
        text.replace(24, 3, ".25");
    });

    static std::istringstream in;
    static std::ostringstream out;
    CONSOLE::redirect(&in, &out);
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(640, words, status);
    MEMOPN(words, status);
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

// The plain read: every record of the table by record number through the
// request table, as the readers read it.
void plainRead(const fs::path& file, const std::vector<Field>& fields) {
    for (size_t k = 0; k < fields.size(); ++k) {
        std::string name = fields[k].name;
        FIXEDTEXT::toLower(name);
        DBASE::REQUEST[k + 1].name = name;
        DBASE::REQUEST[k + 1].type =
            fields[k].type == 'N' ? (fields[k].decimals > 0 || name == "zeit" ? 2 : 1) : 3;
        DBASE::REQUEST[k + 1].required = false;
    }
    int32_t status = 0;
    DBASE::DBOPENR_STREAM(file.string(), status);
    for (int32_t i = 1; i <= DBASE::TABLE.recordCount && status == 0; ++i)
        DBASE::DBREADER_STREAM(i, static_cast<int32_t>(fields.size()), status);
    DBASE::DBCLOS(status);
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
        plainRead(folder() / "benrast.dbf", kRast);
        plainRead(folder() / "benrabe.dbf", kRabe);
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
