// The clipping pass over a graphic of 1,000,000 vertices (1,000 star-shaped
// area elements of 1,000 vertices in a binary line graphics file) by a
// cut-out of 10,000 vertices, timed against the polygon clipper alone
// (through its bridge) cutting the same polygons, intersection and
// difference, without reading or writing files. The counters show the
// vertices clipped per second and the ratio of the pass's time to the
// clipper's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/util/clipper_wrapper.h"
#include "toolbox/graphics/isoblnwt.h"
#include "bench/support/quiet_screen.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "toolbox/tools/gis/tlvclip.h"
#include "toolbox/launcher/tlvdata.h"

namespace {

namespace fs = std::filesystem;
// Each count includes the closing vertex that repeats the first, so an element has 999 distinct
// corners and the cut-out 9,999.
constexpr int32_t kElements = 1000, kVertices = 1000, kCutout = 10000;

// Fills x and y with a closed ring of n vertices: n - 1 corners at equal angles, the even ones at
// radius r1 and the odd ones at r0, then an exact copy of the first. With n = 1000 the last corner
// is k = 998, also even, so two outer corners meet at the seam. n must be at least 2, as front()
// needs a corner.
void star(double cx, double cy, double r0, double r1, int32_t n, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int32_t k = 0; k < n - 1; ++k) {
        const double a = 6.283185307179586 * k / (n - 1), r = k % 2 ? r0 : r1;
        x.push_back(cx + r * std::cos(a));
        y.push_back(cy + r * std::sin(a));
    }
    x.push_back(x.front());
    y.push_back(y.front());
}

void BM_ClipPass(benchmark::State& state) {
    TLV::useToolboxStore();
    TLV::useToolboxMessages();
    TLV::useToolboxTables();
    TLVDATA.windowMode = true;
    QuietScreen quiet;
    // The screen is installed by address and lives on this function's stack, hence the nullptr
    // installed before the function ends.
    SCREEN::install(&quiet);
    INSTALL.language = 1;
    INSTALL.projectCode = "bench";
    const fs::path folder = fs::temp_directory_path() / ("clip_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    // The graphic: stars on a 40 x 25 raster within the cut-out's box, so
    // that every element goes to the clipper.
    TLV::LINEFILES.binary = true;
    std::vector<std::vector<double>> ex, ey;
    std::vector<double> x, y;
    int32_t status = 0;
    const std::string graphic = (folder / "stars.bln").string(), cutout = (folder / "cut.clp").string();
    for (int32_t e = 0; e < kElements; ++e) {
        // Element 999 falls in column 39, row 24, with its centre at 4503045, 5702190.
        star(4500900.0 + 55.0 * (e % 40), 5700150.0 + 85.0 * (e / 40), 30.0, 70.0, kVertices, x, y);
        int32_t pen = 1;
        TLV::ISOBLNWT(graphic, kVertices, pen, 1.0f, 3, 0, 1, "star", x, y, status);
        ex.push_back(x);
        ey.push_back(y);
    }
    int32_t pen = 0;
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    std::vector<double> cx, cy;
    // Element 0 has its centre about 1556 from this one, beyond the outer radius of 1200 but still
    // within the ring's box.
    star(4502000.0, 5701250.0, 1150.0, 1200.0, kCutout, cx, cy);  // a wavy ring
    pen = 1;
    TLV::ISOBLNWT(cutout, kCutout, pen, 0.0f, 1, 0, 1, "cut", cx, cy, status);
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    // There is no return here: a skipped state runs no iteration, and the cleanup below still
    // takes place.
    if (status != 0) state.SkipWithError("the graphic could not be written");
    // The work arrays and the result buffers are made before either clock starts, so their
    // allocation counts in neither time.
    std::vector<double> words(static_cast<size_t>(GIS::kClipWords));
    const GIS::ClipArrays a = GIS::clipArraysIn(words);
    double pass = 0.0, alone = 0.0;
    std::vector<double> rx(GIS::kClipPoints), ry(GIS::kClipPoints);
    for (auto _ : state) {
        for (const char* r : {"starsi.bln", "starsa.bln", "starse.bln"}) fs::remove(folder / r);
        // Fresh copies for each iteration keep the two original names unchanged, whatever the call
        // does with its arguments.
        std::string file = graphic, cut = cutout;
        const auto t0 = std::chrono::steady_clock::now();
        GIS::TLVCLUP(file, cut, a, false, status);
        pass += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (status != 0) {
            state.SkipWithError("the clipping pass failed");
            break;
        }
        // The comparison is kept out of the benchmark's own time and measured by its own clock,
        // t1.
        state.PauseTiming();
        const auto t1 = std::chrono::steady_clock::now();
        CLIPPER_WRAPPER::CLIPPER clipper;
        CLIPPER_WRAPPER::CREATE_CLIPPER(clipper, 0);
        for (size_t e = 0; e < ex.size(); ++e) {
            // The clear at the end of each turn drops the paths, so the cut-out's 10,000 vertices
            // are added again for each element and count in the clipper's time.
            CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kClip, kCutout, cx, cy);
            CLIPPER_WRAPPER::ADDPATH_CLIPPER(clipper, CLIPPER_WRAPPER::kSubject, kVertices, ex[e], ey[e]);
            int32_t count = 0;
            CLIPPER_WRAPPER::EXECUTE_CLIPPER(clipper, CLIPPER_WRAPPER::kIntersection, count, rx, ry);
            CLIPPER_WRAPPER::EXECUTE_CLIPPER(clipper, CLIPPER_WRAPPER::kDifference, count, rx, ry);
            CLIPPER_WRAPPER::CLEAR_CLIPPER(clipper);
        }
        alone += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        state.ResumeTiming();
    }
    state.counters["vertices_per_second"] = benchmark::Counter(
        static_cast<double>(kElements) * kVertices * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Both sums cover the same iterations, so a value of 2 means that the pass took twice as long
    // as the clipper alone.
    state.counters["ratio_to_clipper"] = pass / alone;
    TLV::LINEFILES.binary = false;
    // The working directory goes back first, since the folder removed next is the current one.
    fs::current_path(previous);
    fs::remove_all(folder);
    SCREEN::install(nullptr);
}
BENCHMARK(BM_ClipPass)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
