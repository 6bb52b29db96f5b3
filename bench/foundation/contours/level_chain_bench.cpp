// The contour polygons of a triangulated surface of 1,000,000 triangles (a
// grid of 708 x 708 cells, two triangles each, over hills and hollows of
// z = sin(x / L) sin(y / L)): the cut at a level and the joining of its
// pieces into polygons through the table of end cells. The counters show
// the pieces, the polygons and the pieces joined per second; the second
// benchmark joins the cut of smaller surfaces both through the table and
// by the scan of every piece for every end, checks that the polygons are
// the same and shows how much longer the scan takes.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "foundation/contours/pit_outline.h"

namespace {

using namespace PITOUTLINE;

struct Surface {
    std::vector<Point> points;
    std::vector<float> z;
    std::vector<std::array<int32_t, 3>> triangles;
};

// n x n cells of 10 m, 24 hills and hollows along each side.
Surface hills(int n) {
    Surface s;
    const double h = 10.0, L = n * h / (24.0 * 3.14159265358979);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            s.points.push_back({i * h, j * h});
            s.z.push_back(static_cast<float>(std::sin(i * h / L) * std::sin(j * h / L)));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
            s.triangles.push_back({a, b, d});
            s.triangles.push_back({a, d, c});
        }
    return s;
}

Chaining contourChaining() {
    return {0.05, 0.05, 1000, true, 1.0e-6, true};
}

std::vector<Segment> levelCut(const Surface& s) {
    Rules rules;
    rules.euclideanDrop = true;
    rules.dropThreshold = 1.0e-4;
    return cut(s.points, s.z, s.triangles, 0.3f, SIZE_MAX, rules);
}

void BM_ContourPolygonsOfAMillionTriangles(benchmark::State& state) {
    const Surface s = hills(708);
    const std::vector<Segment> pieces = levelCut(s);
    size_t lines = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto polygons = link(pieces, contourChaining());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lines = polygons.size();
        benchmark::DoNotOptimize(polygons);
    }
    state.counters["triangles"] = static_cast<double>(s.triangles.size());
    state.counters["pieces"] = static_cast<double>(pieces.size());
    state.counters["polygons"] = static_cast<double>(lines);
    state.counters["pieces_per_s"] =
        static_cast<double>(pieces.size()) * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_ContourPolygonsOfAMillionTriangles)->Unit(benchmark::kMillisecond);

void BM_TableAgainstScan(benchmark::State& state) {
    const Surface s = hills(static_cast<int>(state.range(0)));
    const std::vector<Segment> pieces = levelCut(s);
    double table = 0.0, scan = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto a = link(pieces, contourChaining());
        const auto t1 = std::chrono::steady_clock::now();
        const auto b = linkPairwise(pieces, contourChaining());
        const auto t2 = std::chrono::steady_clock::now();
        table += std::chrono::duration<double>(t1 - t0).count();
        scan += std::chrono::duration<double>(t2 - t1).count();
        bool same = a.size() == b.size();
        for (size_t l = 0; same && l < a.size(); ++l) {
            same = a[l].size() == b[l].size();
            for (size_t k = 0; same && k < a[l].size(); ++k) same = a[l][k].x == b[l][k].x && a[l][k].y == b[l][k].y;
        }
        if (!same) {
            state.SkipWithError("the table's polygons differ from the scan's");
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(s.triangles.size());
    state.counters["pieces"] = static_cast<double>(pieces.size());
    state.counters["scan_over_table"] = scan / table;
}
BENCHMARK(BM_TableAgainstScan)->Arg(48)->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond);

}  // namespace
