// The outline of a pit lake rebuilt from a finely surveyed bed: a conical
// pit of 200 rings of 720 points (144,001 bed points, 287,280 triangles),
// cut at a level that crosses the 150th ring cell: the point table and the
// triangulation read, the corners renumbered, about 1,440 segments cut,
// linked into one closed line of about 1,440 points and written. The time
// is dominated by reading the table and the triangulation (linear in the
// bed); the linking of the cut segments grows with the square of their
// number, which stays small against the bed.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/console_capture.h"
#include "foundation/store/memory.h"
#include "engine/graphics/pit_lakes.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr int kRings = 200, kPerRing = 720;

// The bed as a dBase table (x, y, z) and its triangulation.
void writeBed() {
    std::filesystem::create_directories("out/database");
    std::filesystem::create_directories("out/result");
    std::filesystem::create_directories("out/isoline");
    std::vector<std::array<double, 3>> points = {{0.0, 0.0, 50.0}};
    for (int k = 1; k <= kRings; ++k)
        for (int j = 0; j < kPerRing; ++j) {
            const double r = 1000.0 * k / kRings, a = 2.0 * std::numbers::pi * j / kPerRing;
            points.push_back({r * std::cos(a), r * std::sin(a), 50.0 + 0.05 * r});
        }
    // dBase III: three numeric fields of 14 characters.
    const int fields = 3, width = 14, header = 32 * fields + 33, record = 1 + fields * width;
    std::vector<unsigned char> b(static_cast<size_t>(header), 0);
    b[0] = 3;
    b[1] = 126;
    b[2] = 1;
    b[3] = 1;
    const auto n = static_cast<uint32_t>(points.size());
    for (int k = 0; k < 4; ++k) b[static_cast<size_t>(4 + k)] = static_cast<unsigned char>((n >> (8 * k)) & 0xFF);
    b[8] = header & 0xFF;
    b[9] = (header >> 8) & 0xFF;
    b[10] = record & 0xFF;
    b[11] = (record >> 8) & 0xFF;
    const char* names[3] = {"X", "Y", "Z"};
    for (int f = 0; f < fields; ++f) {
        unsigned char* d = b.data() + 32 * (f + 1);
        d[0] = static_cast<unsigned char>(names[f][0]);
        d[11] = 'N';
        d[16] = width;
        d[17] = 4;
    }
    b[static_cast<size_t>(header - 1)] = 13;
    char field[32];
    for (const auto& p : points) {
        b.push_back(' ');
        for (const double v : p) {
            std::snprintf(field, sizeof field, "%14.4f", v);
            b.insert(b.end(), field, field + width);
        }
    }
    b.push_back(26);
    std::ofstream("out/database/pit.dbf", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    std::ofstream tri("out/result/pit.tri");
    auto at = [](int k, int j) { return 2 + (k - 1) * kPerRing + j % kPerRing; };
    std::vector<std::array<int, 3>> t;
    for (int j = 0; j < kPerRing; ++j) {
        t.push_back({1, at(1, j), at(1, j + 1)});
        for (int k = 1; k < kRings; ++k) {
            t.push_back({at(k, j), at(k + 1, j), at(k + 1, j + 1)});
            t.push_back({at(k, j), at(k + 1, j + 1), at(k, j + 1)});
        }
    }
    char line[64];
    std::snprintf(line, sizeof line, "%10zu%10u%10d%10d%10d", t.size(), n, 0, 0, 0);
    tri << line << "\n";
    for (const auto& c : t) {
        std::snprintf(line, sizeof line, "%10d%10d%10d", c[0], c[1], c[2]);
        tri << line << "\n";
    }
}

void BM_LakeOutline(benchmark::State& state) {
    TestFolder folder("lakebench");
    ConsoleCapture console;
    SUBSYSTEM::resetAll();
    std::ofstream("filname") << "geoout   ./out\ngeotmp   ./tmp\ngeodbs   ./data/\n";
    writeBed();
    const int32_t ntri = kPerRing * (1 + 2 * (kRings - 1));
    for (auto _ : state) {
        bool done = false;
        int32_t status = 0;
        ISORECON("pit", 'i', 3 * (1 + kRings * kPerRing) / 2, ntri, 10000, 50.0f + 0.05f * 748.0f, 0.05, done,
                 status);
        if (status != 0 || !done) state.SkipWithError("no outline");
    }
    state.counters["bed points"] = 1 + kRings * kPerRing;
    SUBSYSTEM::resetAll();
}
BENCHMARK(BM_LakeOutline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
