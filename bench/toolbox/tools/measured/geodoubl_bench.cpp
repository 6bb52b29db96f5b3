// The duplicate-point search over a points table of 300,000 points, one
// point in a hundred doubled nearby: the search reads the table, sorts the
// points once and scans each centre's neighbours only as far as the search
// distance reaches in x, then writes the table back in one pass. The
// counters show the points searched per second and the ratio of the whole
// run to the lower bound of reading and sorting alone (a std::sort of the
// same coordinates), measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/tools/measured/geodoubl.h"
#include "toolbox/util/tlv_dbase.h"
#include "bench/support/toolbox_session.h"

namespace {

constexpr int32_t kPoints = 300000;


std::string tablePath() {
    return (std::filesystem::temp_directory_path() / ("geodoubl_bench_" + std::to_string(::getpid()) + ".dbf"))
        .string();
}

// The points table: x, y on a grid of 10 m, every hundredth point doubled
// 0.5 m away with the same value.
void writeTable(const std::string& path, std::vector<double>& x, std::vector<double>& y) {
    const DBASE::ImageField fields[] = {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 3}, {"DEL", 'C', 1}};
    const auto image = DBASE::tableImage(fields);
    int32_t status = 0;
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), path, 0, status);
    x.clear();
    y.clear();
    char record[64];
    for (int32_t k = 0; k < kPoints; ++k) {
        const int32_t base = k % 100 == 99 ? k - 1 : k;
        double px = 10.0 * (base % 600), py = 10.0 * (base / 600);
        if (base != k) px += 0.5;
        x.push_back(px);
        y.push_back(py);
        std::snprintf(record, sizeof record, "%11.3f%11.3f%7.3f ", px, py, 5.0);
        const int32_t mode = k == 0 ? 1 : (k + 1 == kPoints ? 3 : 2);
        DBASE::DBWRITS(mode, record, status);
    }
}

void BM_DuplicateSearch(benchmark::State& state) {
    ToolboxSession session;
    PLATFORM::HeadlessWindow& window = session.window();
    int32_t status = 0;
    const std::string path = tablePath();
    std::vector<double> x, y, sx(kPoints), sy(kPoints);
    std::vector<float> values(kPoints);
    std::vector<uint8_t> states(kPoints);
    std::vector<int32_t> order(kPoints);
    double searched = 0.0, sorted = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        writeTable(path, x, y);
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Text;
        a.control = 1002;
        a.text = "1";
        window.dialog(a);
        a.kind = PLATFORM::Dialog::Action::Press;
        a.control = 1;
        window.dialog(a);
        a.kind = PLATFORM::Dialog::Action::Text;
        a.control = 1002;
        window.dialog(a);
        a.kind = PLATFORM::Dialog::Action::Press;
        a.control = 1;
        window.dialog(a);
        a.kind = PLATFORM::Dialog::Action::Select;
        a.control = 1079;
        a.selection = {1};
        window.dialog(a);
        // The lower bound: a sort of the same coordinates.
        const auto s0 = std::chrono::steady_clock::now();
        std::vector<int32_t> index(kPoints);
        std::iota(index.begin(), index.end(), 0);
        std::sort(index.begin(), index.end(), [&](int32_t p, int32_t q) {
            return x[static_cast<size_t>(p)] != x[static_cast<size_t>(q)] ? x[static_cast<size_t>(p)] < x[static_cast<size_t>(q)]
                                                                           : y[static_cast<size_t>(p)] < y[static_cast<size_t>(q)];
        });
        sorted += std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        int32_t n = kPoints;
        TLV::GEODOUBL(path, sx, sy, values, states, order, n, status);
        searched += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (status != 0) state.SkipWithError("the search failed");
    }
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(kPoints) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["ratio_to_sort"] = searched / sorted;
    std::filesystem::remove(path);
}
BENCHMARK(BM_DuplicateSearch)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
