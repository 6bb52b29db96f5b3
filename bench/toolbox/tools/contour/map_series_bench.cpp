// A contour map series of 100 maps on the bundled example's run: the map
// list holds the 14 saved head results of the run in each of its three
// aquifers (and again for the first ones, 100 rows in all, each its own
// map name), every map written as a line layer. The tool box runs the
// series from the command line without a window, as a user starts it. The
// counters show the maps per second, the share of the program's start in
// one run (a series of one map, measured in the same run) and the maps
// written.
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/example_run.h"

namespace {

namespace fs = std::filesystem;

// Writes a map list of the example's kind with the first count of the
// dates cycled over the three aquifers.
void mapList(const fs::path& file, const std::vector<std::string>& dates, int count) {
    DBFHandle h = DBFCreate(file.c_str());
    DBFAddNativeFieldType(h, "DATUM", 'D', 8, 0);
    DBFAddField(h, "MGWL", FTInteger, 3, 0);
    DBFAddField(h, "ISOTHEMA", FTInteger, 3, 0);
    DBFAddField(h, "LIN", FTInteger, 1, 0);
    DBFAddField(h, "TLV", FTInteger, 1, 0);
    DBFAddField(h, "FNAME", FTString, 32, 0);
    for (int r = 0; r < count; ++r) {
        std::string date = dates[static_cast<size_t>(r) % dates.size()];
        DBFWriteAttributeDirectly(h, r, 0, date.data());
        DBFWriteIntegerAttribute(h, r, 1, 1 + r % 3);
        DBFWriteIntegerAttribute(h, r, 2, 0);
        DBFWriteIntegerAttribute(h, r, 3, 1);
        DBFWriteIntegerAttribute(h, r, 4, 0);
        DBFWriteStringAttribute(h, r, 5, ("map" + std::to_string(r + 1)).c_str());
    }
    DBFClose(h);
}

double runSeries(const fs::path& project, const fs::path& table, int& code) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string error;
    code = regression::runProgram({TALVERON_PROGRAM, "Tlvisol", table.string()}, project, project / "series.txt",
                                  error);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MapSeries(benchmark::State& state) {
    std::string error;
    const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    if (run.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path root = fs::temp_directory_path() / ("series_bench_" + std::to_string(::getpid())) / "talveron";
    const fs::path project = root / "example";
    fs::create_directories(root);
    fs::copy(run, project, fs::copy_options::recursive);
    std::ofstream(root / "talveron.cfg") << "talveron\n" << root.string()
                                         << "\n64\nno\nx\nno\n\n\nno\n\nno\nno\n12\n3\nenglish\nyes\n";
    std::vector<std::string> dates;
    for (const auto& e : fs::directory_iterator(project / "save")) {
        const std::string n = e.path().filename().string();
        if (n.size() == 11 && n.starts_with("h_2") && n[8] == '.')
            dates.push_back(n.substr(9, 2) + n.substr(6, 2) + n.substr(2, 4));
    }
    // dd mm yyyy to yyyymmdd.
    for (std::string& d : dates) d = d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
    const fs::path hundred = project / "hundred.dbf", one = project / "one.dbf";
    mapList(hundred, dates, 100);
    mapList(one, dates, 1);
    double seriesSeconds = 0.0, oneSeconds = 0.0;
    int code = 0;
    for (auto _ : state) {
        oneSeconds += runSeries(project, one, code);
        if (code != 0) state.SkipWithError("the series of one map failed");
        seriesSeconds += runSeries(project, hundred, code);
        if (code != 0) state.SkipWithError("the series of 100 maps failed");
    }
    int written = 0;
    for (const auto& e : fs::directory_iterator(project / "isoline"))
        written += e.path().extension() == ".lin" && e.path().filename().string().starts_with("map");
    const double n = static_cast<double>(state.iterations());
    state.counters["maps_per_s"] = 100.0 * n / seriesSeconds;
    state.counters["start_share"] = oneSeconds / seriesSeconds;
    state.counters["maps_written"] = written;
    std::error_code ec;
    fs::remove_all(root.parent_path(), ec);
}
BENCHMARK(BM_MapSeries)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
