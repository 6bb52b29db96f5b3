// The results table of tool Duriruzu at the size of a large run: 1,000
// objects over 10,000 output times (one transport component) written into
// one table with the call modes 1, 2 and 3. Prints the rows written per
// second, the table's size and the ratio of the writer's time to the time
// that writing the same bytes with fwrite takes in the same run (the lower
// bound of any writer of that table).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/tools/hydrograph/geotabl.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "toolbox/launcher/launcher_install.h"
#include "foundation/store/memory.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kObjects = 1000, kTimes = 10000;

void BM_ResultsTableOfALargeRun(benchmark::State& state) {
    SUBSYSTEM::resetAll();
    TLV::useToolboxStore();
    TLV::useToolboxMessages();
    CATINI("talveron", false);
    PLATFORM::HeadlessWindow window;
    PLATFORM::install(&window);
    LAUNCHER::install();
    const fs::path project = fs::temp_directory_path() / ("tables_bench_" + std::to_string(::getpid())) / "bench";
    fs::create_directories(project / "result");
    std::ofstream(project / "filname") << "geoout   " << (project / "result").string() << "\r\nmemory   16\r\n";
    TLV::setCatalogueFolder(project.string() + "/");
    INSTALL.language = 1;
    HYDROTABLE::decimalComma() = true;
    HYDROGRAPH::GNG.units.rhounit = 3;
    std::vector<float> times(kTimes), heads(kTimes), flows(kTimes), densities(kTimes);
    for (int32_t t = 0; t < kTimes; ++t) {
        times[static_cast<size_t>(t)] = 86400.0f * static_cast<float>(t + 1);
        heads[static_cast<size_t>(t)] = 100.0f + 0.001f * static_cast<float>(t);
        flows[static_cast<size_t>(t)] = -0.0125f + 1.0e-7f * static_cast<float>(t);
        densities[static_cast<size_t>(t)] = 0.0025f;
    }
    const fs::path table = project / "gangline" / "large.txt";
    double writerSeconds = 0.0, boundSeconds = 0.0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        fs::remove(table);
        PLATFORM::Dialog::Action name;
        name.kind = PLATFORM::Dialog::Action::Text;
        name.control = 1052;
        name.text = "large.txt";
        window.dialog(name);
        PLATFORM::Dialog::Action ok;
        ok.kind = PLATFORM::Dialog::Action::Press;
        ok.control = PLATFORM::kOk;
        window.dialog(ok);
        int32_t status = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int32_t k = 1; k <= kObjects && status == 0; ++k) {
            const int32_t mode = k == 1 ? 1 : (k == kObjects ? 3 : 2);
            HYDROGRAPH::GEOTABLR("object " + std::to_string(k), times, heads, flows, densities, kTimes, 4, 4, 1, mode,
                                 status);
        }
        writerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0 || !fs::exists(table)) {
            state.SkipWithError("the table was not written");
            break;
        }
        bytes = fs::file_size(table);
        // The lower bound: the same bytes written with fwrite.
        std::string content;
        {
            std::ifstream in(table, std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const fs::path copy = project / "bound.txt";
        const auto boundStart = std::chrono::steady_clock::now();
        std::FILE* f = std::fopen(copy.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        boundSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - boundStart).count();
        fs::remove(copy);
    }
    state.counters["rows_per_s"] = static_cast<double>(kObjects) * kTimes / std::max(writerSeconds, 1.0e-9);
    state.counters["table_MB"] = static_cast<double>(bytes) / 1048576.0;
    state.counters["ratio_to_fwrite"] = writerSeconds / std::max(boundSeconds, 1.0e-9);
    PLATFORM::install(nullptr);
    std::error_code ec;
    fs::remove_all(project.parent_path(), ec);
}

BENCHMARK(BM_ResultsTableOfALargeRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
