// The mining progress over a large model: 100 dated outlines of one pit,
// whose front advances one column of 10 m per date over 75 rows, across a
// global parameter table of 500 x 500 cells in 4 layers (1,000,000 cells,
// 1,004,004 records with the closing column and row). Timed: the progress
// table and the grid read, the parameter table scanned into the cell change
// list (29,700 entries), the list sorted and the three tables written. The
// counters show the cells scanned per second and the entries made.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/base/routine.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kColumns = 500, kRows = 500, kLayers = 4, kOutlines = 100;

// A dBase table of the fields and records, written in one piece.
void writeTable(const fs::path& file, const std::vector<DBASE::ImageField>& fields,
                const std::vector<std::string>& records) {
    // The image holds the header and an end mark but a record count that does not fit yet; the
    // count is patched in below and the records are appended.
    std::vector<unsigned char> image = DBASE::tableImage(fields);
    // Starts at 1 for the deletion mark in front of every record.
    int32_t length = 1;
    for (const auto& f : fields) length += f.width;
    const uint32_t n = static_cast<uint32_t>(records.size());
    // The count goes into bytes 4 to 7, lowest byte first: 1,004,004 records give E4 51 0F 00.
    for (int k = 0; k < 4; ++k) image[4 + k] = static_cast<unsigned char>((n >> (8 * k)) & 0xFF);
    image.pop_back();  // the end mark after the records
    std::string bytes(image.begin(), image.end());
    bytes.reserve(bytes.size() + records.size() * static_cast<size_t>(length) + 1);
    // The blank marks the record as not deleted. The text must fill the field widths exactly,
    // since nothing here pads or checks it and one wrong length would shift all records after it.
    for (const std::string& r : records) bytes += " " + r;
    bytes.push_back('\x1A');
    // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Pads on the left, so "25" in 8 places gets six blanks. Longer text loses its end, which keeps
// the record length but changes the number.
std::string right(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}

void BM_MiningProgress(benchmark::State& state) {
    TLV::useToolboxMessages();
    INSTALL.language = 1;
    const fs::path dir = fs::temp_directory_path() / ("mining_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The closing slash is needed because file names are appended to this text directly.
    const std::string data = dir.string() + "/";
    // The global table: bottoms 30, 20, 10, 0, 10 m thick, kf 1e-4.
    std::vector<std::string> records;
    records.reserve(static_cast<size_t>(kColumns + 1) * (kRows + 1) * kLayers);
    // Both loops run one past the last cell: 501 * 501 * 4 = 1,004,004 records, with the layer
    // changing fastest.
    for (int32_t jz = 1; jz <= kRows + 1; ++jz)
        for (int32_t is = 1; is <= kColumns + 1; ++is)
            for (int32_t mg = 1; mg <= kLayers; ++mg) {
                // The closing column and row only carry coordinates, for instance x = 5000 for
                // column 501; their bottom, thickness and kf stay blank.
                const bool cell = is <= kColumns && jz <= kRows;
                // The widths 1, 4, 4, 2, 9, 9, 6, 6, 4 and 3 must agree with the field list passed
                // to writeTable below, in the same order.
                records.push_back("0" + right(std::to_string(is), 4) + right(std::to_string(jz), 4) +
                                  right(std::to_string(mg), 2) + right(std::to_string(10 * (is - 1)), 9) +
                                  right(std::to_string(10 * (jz - 1)), 9) +
                                  right(cell ? std::to_string(10 * (kLayers - mg)) : "", 6) +
                                  right(cell ? "10" : "", 6) + right(cell ? "1" : "", 4) + right(cell ? "-4" : "", 3));
            }
    writeTable(dir / "bigpara0.dbf",
               {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 2, 0}, {"X", 'N', 9, 0},
                {"Y", 'N', 9, 0}, {"ZU", 'N', 6, 1}, {"M1", 'N', 6, 1}, {"KF1", 'N', 4, 1}, {"KE1", 'N', 3, 0}},
               records);
    // The outlines: fronts x = 1000 + 10 k from y = 1000 to 1750.
    std::vector<std::string> rows;
    for (int32_t k = 0; k < kOutlines; ++k) {
        char date[16];
        // One month per outline: k = 0 gives 20000101 and k = 99 gives 20080401.
        std::snprintf(date, sizeof date, "%04d%02d01", 2000 + k / 12, 1 + k % 12);
        // The last front is at x = 1990, so the fronts span 99 columns; with 75 rows and 4 layers
        // that makes 99 * 75 * 4 = 29,700 entries.
        const std::string x = std::to_string(1000 + 10 * k);
        rows.push_back(FIXEDTEXT::fit("pit", 12) + date + right("25", 8) + right("0", 5) + right(x, 8) +
                       right("1000", 8) + right(x, 8) + right("1750", 8));
    }
    writeTable(dir / "bigtgbf.dbf",
               {{"NAME", 'C', 12, 0}, {"DATUM", 'D', 8, 0}, {"A_EBENE", 'N', 8, 2}, {"KF1", 'N', 5, 2},
                {"X1", 'N', 8, 0}, {"Y1", 'N', 8, 0}, {"X2", 'N', 8, 0}, {"Y2", 'N', 8, 0}},
               rows);
    size_t entries = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        // The grid description and the mining data outlive an iteration, so both are reset first,
        // ahead of the clock read below.
        GRID::resetGridDescription();
        MINING::reset();
        const auto start = std::chrono::steady_clock::now();
        MINING::startRun();
        int32_t status = 0;
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        MINING::READTGBF(data + "bigtgbf.dbf", xmin, xmax, ymin, ymax, status);
        std::string global;
        const auto read = std::chrono::steady_clock::now();
        // The text filled in here names the table to scan, so this step has to come before the
        // scan is set up. A failed step leaves status nonzero, and the later reading and writing
        // steps are then skipped.
        if (status == 0) MINING::TGBFLUP(data, data, "big", global, status);
        const auto grid = std::chrono::steady_clock::now();
        std::vector<double> xs(400000), ys(400000);
        int32_t position = 0;
        MINING::GridScan scan;
        scan.first = FIXEDTEXT::trimRight(global);
        scan.columns = kColumns;
        scan.rows = kRows;
        scan.layers = kLayers;
        // The bounds come from the progress table read above.
        scan.xmin = xmin;
        scan.xmax = xmax;
        scan.ymin = ymin;
        scan.ymax = ymax;
        if (status == 0) MINING::READPARA(xs, ys, 200000, position, scan, status);
        // Sorts the shared change list in place, before the tables are written from the run.
        MINING::TGBFSORT();
        const auto scanned = std::chrono::steady_clock::now();
        if (status == 0) MINING::TGBFWRITE(data, data, "big", status);
        const auto end = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(end - start).count();
        // Takes the earlier time first and gives the seconds between the two.
        auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        std::printf("steps: progress table %.2f s, grid %.2f s, scan and sort %.2f s, tables %.2f s\n", s(start, read),
                    s(read, grid), s(grid, scanned), s(scanned, end));
        if (status != 0) {
            // Leaving the loop here still reaches the counters and the removal of the folder.
            state.SkipWithError("the mining progress failed");
            break;
        }
        entries = MINING::miningRun().changes.size();
    }
    // A plain value computed from the benchmark's own clock readings, so the resets and the
    // printing do not count; the lower limit avoids a division by zero.
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(kColumns) * kRows * kLayers *
                                                   static_cast<double>(state.iterations()) / std::max(seconds, 1e-9));
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["seconds"] = seconds / std::max<double>(1.0, static_cast<double>(state.iterations()));
    std::printf("mining progress: %d outlines over %d cells: %.2f s per run\n", kOutlines, kColumns * kRows * kLayers,
                seconds / std::max<double>(1.0, static_cast<double>(state.iterations())));
    fs::remove_all(dir);
}
BENCHMARK(BM_MiningProgress)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
