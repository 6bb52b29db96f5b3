// Saving the values edited at the mouse point into a parameter table of
// 1,000,000 records (100 x 100 cells and 100 layers): three cells edited,
// each record checked against its cell key, then the one pass that writes
// the table through a work copy renamed over it. The counters show the
// save's time against a plain copy of the same file measured in the same
// run (the lower bound of any safe replacement, which must write the whole
// file once), and the records per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/bench_tables.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 100, kLayers = 100;

void BM_SaveEditsIntoAMillionRecords(benchmark::State& state) {
    TLV::useToolboxMessages();
    TLVDATA.windowMode = false;
    INSTALL.language = 1;
    INSTALL.projectCode = "bench";
    const fs::path dir = benchtables::scratchFolder("edit_save_bench");
    std::ofstream(dir / "filname") << "geodbs   " << dir.string() << "/\r\ngeoout   " << dir.string() << "/\r\n";
    TLV::setCatalogueFolder(dir.string());
    benchtables::openQuietStore(16);
    // The table prefix is the project code's first four characters.
    const std::string table = (dir / "bencpar0.dbf").string();
    {
        const std::vector<benchtables::Field> fields = {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},  {"JZ", 'N', 4, 0},
                                                        {"MG", 'N', 3, 0},   {"KF1", 'N', 6, 2}, {"W", 'C', 7, 0},
                                                        {"WEXP", 'C', 3, 0}, {"COLB", 'C', 2, 0}, {"COLA", 'C', 2, 0},
                                                        {"ASCI", 'C', 32, 0}};
        benchtables::Writer w(table, fields, static_cast<uint32_t>(kSide * kSide * kLayers));
        for (int jz = 1; jz <= kSide; ++jz)
            for (int is = 1; is <= kSide; ++is)
                for (int mg = 1; mg <= kLayers; ++mg)
                    w.add({"0", std::to_string(is), std::to_string(jz), std::to_string(mg), "2.50"});
    }
    PARAMETERS::elementDisplay().codeWidth = 1;
    const std::string copy = (dir / "plain.dbf").string();
    double saveSeconds = 0.0, copySeconds = 0.0;
    int iteration = 0;
    for (auto _ : state) {
        ++iteration;
        int32_t status = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 3 && status == 0; ++k)
            PARAMETERS::ISOPARASW(0, 10 + 30 * k, 20 + 25 * k, 1 + 40 * k, 0, k + 1, 12.5f + iteration, "edited", status);
        if (status == 0) PARAMETERS::ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
        const auto t1 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("the edits could not be saved");
            return;
        }
        std::error_code ec;
        fs::copy_file(table, copy, fs::copy_options::overwrite_existing, ec);
        const auto t2 = std::chrono::steady_clock::now();
        if (ec) {
            state.SkipWithError("the plain copy failed");
            return;
        }
        saveSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The edits are in the table: the record of the first cell carries them.
    {
        int32_t status = 0;
        DBASE::DBOPEN(table, status);
        std::string text;
        if (status == 0) DBASE::DBREAD(((20 - 1) * kSide + 10 - 1) * kLayers + 1, text, status);
        int32_t closing = 0;
        DBASE::DBCLOS(closing);
        if (status != 0 || text.find("edited") == std::string::npos) {
            state.SkipWithError("the edits are not in the table");
            return;
        }
    }
    state.counters["save_ms"] = 1000.0 * saveSeconds / static_cast<double>(state.iterations());
    state.counters["plain_copy_ms"] = 1000.0 * copySeconds / static_cast<double>(state.iterations());
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide * kLayers * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["save_over_plain_copy"] = copySeconds > 0.0 ? saveSeconds / copySeconds : 0.0;
}

BENCHMARK(BM_SaveEditsIntoAMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
