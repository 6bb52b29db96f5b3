// The loader of a saved run's hydrograph files at the size of a large run:
// 10,000 series over 1,000 output times (heads and flows, 40 MB each).
// Prints the time per load, the series loaded per second, the heap
// allocations of one load (every record passes through one chunk of the
// work area and the series arrays are allocated once with their final
// extents; what remains are the record routine's, a few per record, for it
// opens the file at every record) and the growth of the process's peak
// memory over the two series arrays that the load keeps (in a build with
// the address sanitizer this counts its quarantine of freed blocks too).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "foundation/base/caterror.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/launcher/launcher_install.h"
#include "foundation/store/memory.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_store.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeries = 10000, kTimes = 1000;

template <class T>
void append(std::string& bytes, T value) {
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    bytes.append(b, sizeof(T));
}

// The run's files in a project folder "talveron/bench" under the temporary
// folder: header, names, times, heads and flows.
fs::path layRun() {
    const fs::path project = fs::temp_directory_path() / ("inpgang_bench_" + std::to_string(::getpid())) / "talveron" / "bench";
    fs::create_directories(project / "save");
    std::ofstream(project / "filname") << "geosav   " << (project / "save").string() << "\r\ngeoout   "
                                       << (project / "result").string() << "\r\nmemory   256\r\n";
    const std::string stem = (project / "save" / "gangline.").string();
    std::string inf;
    for (const int32_t w : {kSeries, 0, 0, kTimes, 4, 1, 0, kSeries, 0, 0, 0, 0, 0, 0, 0, 1, -1, 16}) append(inf, w);
    std::ofstream(stem + "inf", std::ios::binary) << inf;
    // The names "b0000001" ... of 12 characters, four to a word, the first
    // in the word's most significant byte.
    std::string nam;
    for (int32_t i = 1; i <= kSeries; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "b%07d    ", i);
        for (size_t at = 0; at < 12; at += 4)
            for (size_t k = 0; k < 4; ++k) nam.push_back(text[at + 3 - k]);
    }
    std::ofstream(stem + "nam", std::ios::binary) << nam;
    std::string tim;
    for (int32_t t = 1; t <= kTimes; ++t) append(tim, 86400.0f * static_cast<float>(t));
    std::ofstream(stem + "tim", std::ios::binary) << tim;
    for (const char* ext : {"hra", "qra"}) {
        std::ofstream out(stem + ext, std::ios::binary);
        std::string record;
        for (int32_t t = 1; t <= kTimes; ++t) {
            record.clear();
            for (int32_t i = 1; i <= kSeries; ++i) append(record, static_cast<float>(t + i));
            out << record;
        }
    }
    return project;
}

int64_t peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The tool box of a benchmark: its store, messages and headless window,
// the laid run as its project and a work area of 256 megabytes; all gone
// at the end.
struct Session {
    PLATFORM::HeadlessWindow window;
    fs::path project;
    std::string header;
    int32_t status = 0;
    Session() {
        SUBSYSTEM::resetAll();
        TLV::useToolboxStore();
        TLV::useToolboxMessages();
        CATINI("talveron", false);
        PLATFORM::install(&window);
        LAUNCHER::install();
        project = layRun();
        TLV::setCatalogueFolder(project.string() + "/");
        INSTALL.projectCode = "bench";
        int32_t words = 0;
        AREAOD(256, words, status);
        MEMOPN(words, status);
        HYDROGRAPH::savedRunHeader(header, status);
    }
    ~Session() {
        MEMCLS(status);
        TLV::AREAOD_FREE(status);
        PLATFORM::install(nullptr);
        std::error_code ec;
        fs::remove_all(project.parent_path().parent_path(), ec);
    }
};

void BM_LoadLargeRun(benchmark::State& state) {
    Session session;
    int32_t& status = session.status;
    const std::string& header = session.header;
    const int64_t before = peakKilobytes();
    int64_t allocations = 0;
    for (auto _ : state) {
        // The times of the run are read anew at every load.
        const int32_t times = MEMNR(ARR::geotg);
        if (times != 0) MEMDEL(times, status);
        const int64_t start = g_allocations.load();
        std::string path = header;
        HYDROGRAPH::INPGANG(path, false, false, status);
        allocations = g_allocations.load() - start;
        if (status != 0 || !HYDROGRAPH::GNG.loaded) state.SkipWithError("the load failed");
    }
    const double seriesMB = 2.0 * kSeries * kTimes * 4 / 1048576.0;
    state.counters["allocations_per_load"] = static_cast<double>(allocations);
    state.counters["series_MB"] = seriesMB;
    state.counters["peak_growth_over_series_MB"] = static_cast<double>(peakKilobytes() - before) / 1024.0 - seriesMB;
    state.counters["series_per_s"] =
        benchmark::Counter(static_cast<double>(kSeries), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LoadLargeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two-run graphs at the same size: the current run loaded once, then
// the comparison run (a second run of 10,000 series over 1,000 output
// times) read for the eight curves of one graph, as the two-run generic
// graph does (each object's series taken from every record of the run's
// files). Prints the comparison objects read per second.
void BM_ComparisonOfTwoLargeRuns(benchmark::State& state) {
    Session session;
    int32_t& status = session.status;
    const fs::path other = session.project.parent_path() / "other";
    fs::create_directories(other);
    fs::copy(session.project / "save", other / "save", fs::copy_options::recursive);
    std::string header = session.header;
    HYDROGRAPH::INPGANG(header, false, false, status);
    if (status != 0 || !HYDROGRAPH::GNG.loaded) state.SkipWithError("the load of the current run failed");
    const std::string path = (other / "save" / "gangline.inf").string();
    int64_t objects = 0;
    for (auto _ : state) {
        for (int32_t u = 1; u <= 8; ++u) {
            // The series' name in the display form the menu hands over.
            char text[16];
            std::snprintf(text, sizeof text, "b%07d    ", 1250 * u);
            std::string stored(text, 12);
            const std::string name = TLV::GEORBNAME(stored, HYDROGRAPH::GNG.ganghead[GANGLINE::kNameFormat]);
            HYDROGRAPH::INPGANGC(path, 1, name, status);
            if (status != 0 || HYDROGRAPH::comparison().found != 1250 * u)
                state.SkipWithError("the comparison series was not read");
            ++objects;
        }
    }
    state.counters["objects_per_s"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ComparisonOfTwoLargeRuns)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
