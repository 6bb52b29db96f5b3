// Tool Tlvtopar's two steps on the largest grid its arrays hold: 999 x 999
// cells of 10 m (a parameter table of 1,000,000 node records, one layer)
// under an area of 100,000 vertices (a wavy ring covering about half the
// grid), with the 64-point rule on, so that every cell outside the area
// within its bounding box is tested at all its sample points. The counters
// give the marking's and the update's time, the cells per second of the
// marking, and the update against a plain copy of the table measured in the
// same run (the lower bound of any safe replacement, which writes the whole
// file once).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "toolbox/tools/parameters/graphic_elements.h"
#include "toolbox/tools/parameters/parupdat.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/tools/parameters/tlvtopar.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCells = 999;
constexpr double kWidth = 10.0;
constexpr int kVertices = 100000;

void BM_AreaOfAHundredThousandVerticesOverAMillionCells(benchmark::State& state) {
    TLV::useToolboxMessages();
    TLVDATA.windowMode = false;
    INSTALL.language = 1;
    INSTALL.projectCode = "bench";
    const fs::path dir = benchtables::scratchFolder("tlvtopar_bench");
    benchtables::openQuietStore(16);
    const std::string table = (dir / "bencpar0.dbf").string();
    {
        const std::vector<benchtables::Field> fields = {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},   {"JZ", 'N', 4, 0},
                                                        {"MG", 'N', 3, 0},   {"W", 'C', 7, 0},    {"WEXP", 'C', 3, 0},
                                                        {"COLA", 'C', 2, 0}, {"COLB", 'C', 2, 0}, {"ASCI", 'C', 32, 0}};
        benchtables::Writer w(table, fields, static_cast<uint32_t>((kCells + 1) * (kCells + 1)));
        for (int jz = 1; jz <= kCells + 1; ++jz)
            for (int is = 1; is <= kCells + 1; ++is) w.add({"0", std::to_string(is), std::to_string(jz), "1"});
    }
    std::vector<double> xg(kCells + 1), yg(kCells + 1);
    for (int k = 0; k <= kCells; ++k) xg[static_cast<size_t>(k)] = yg[static_cast<size_t>(k)] = kWidth * k;
    TLV::GraphicElement ring;
    ring.kind = 1;
    ring.colour = 7;
    ring.value = 2.5f;
    ring.text = std::string(32, ' ');
    const double centre = 0.5 * kCells * kWidth, radius = 0.4 * kCells * kWidth;
    for (int k = 0; k < kVertices; ++k) {
        const double t = 2.0 * M_PI * k / kVertices;
        const double r = radius * (1.0 + 0.05 * std::sin(200.0 * t));
        ring.x.push_back(centre + r * std::cos(t));
        ring.y.push_back(centre + r * std::sin(t));
    }
    const std::vector<TLV::GraphicElement> areas = {ring};
    std::vector<TLV::ElementRecord> store(static_cast<size_t>(TLV::kElementStoreRecords));
    TLV::TLVTOPAR_CENTRE = TLV::CentreRule{true, false};
    const std::string copy = (dir / "plain.dbf").string();
    double markSeconds = 0.0, updateSeconds = 0.0, copySeconds = 0.0;
    int64_t covered = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TLV::PARMARK(areas, xg, yg, kCells, kCells, store);
        const auto t1 = std::chrono::steady_clock::now();
        int32_t status = 0;
        TLV::PARUPDAT(table, store, kCells, kCells, 1, status);
        const auto t2 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("the table could not be written");
            return;
        }
        std::error_code ec;
        fs::copy_file(table, copy, fs::copy_options::overwrite_existing, ec);
        const auto t3 = std::chrono::steady_clock::now();
        markSeconds += std::chrono::duration<double>(t1 - t0).count();
        updateSeconds += std::chrono::duration<double>(t2 - t1).count();
        copySeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    for (int64_t k = 0; k < static_cast<int64_t>(kCells) * kCells; ++k)
        if (store[static_cast<size_t>(k)].colour == 7) ++covered;
    // The cells whose centre lies inside the ring, from its closed form
    // r(t): all of them are covered, and the 64-point rule adds cells along
    // the outline only.
    int64_t centres = 0;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const double dx = kWidth * (i + 0.5) - centre, dy = kWidth * (j + 0.5) - centre;
            const double t = std::atan2(dy, dx);
            if (std::hypot(dx, dy) < radius * (1.0 + 0.05 * std::sin(200.0 * t)) - 0.01) ++centres;
        }
    if (covered < centres || static_cast<double>(covered) > 1.05 * static_cast<double>(centres)) {
        state.SkipWithError("the ring does not cover its area");
        return;
    }
    state.counters["cells_with_centre_inside"] = static_cast<double>(centres);
    const double n = static_cast<double>(state.iterations());
    state.counters["mark_ms"] = 1000.0 * markSeconds / n;
    state.counters["update_ms"] = 1000.0 * updateSeconds / n;
    state.counters["plain_copy_ms"] = 1000.0 * copySeconds / n;
    state.counters["update_over_plain_copy"] = copySeconds > 0.0 ? updateSeconds / copySeconds : 0.0;
    state.counters["cells_marked_per_s"] =
        benchmark::Counter(static_cast<double>(kCells) * kCells * n, benchmark::Counter::kIsRate);
    state.counters["cells_covered"] = static_cast<double>(covered);
}

BENCHMARK(BM_AreaOfAHundredThousandVerticesOverAMillionCells)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
