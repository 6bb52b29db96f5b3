// The random walk's particle movement: 100,000 particles through 50 x 50 x
// 50 volumes for one interval (bench/support/rwalk_case.h); the large case,
// 1,000,000 particles through 1,000,000 volumes, is rwalk_large_bench.
#include "bench/support/rwalk_case.h"

namespace {

void BM_RandomWalk(benchmark::State& state) {
    rwalkbench::run(state, 50, 100000);
}
BENCHMARK(BM_RandomWalk)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The same block at a dispersivity of ten cell widths (100 m), where the
// bound of a move's jump to a quarter of the narrowest width along each
// axis, not the Courant bound, holds the move's time: its moves per
// particle over those of BM_RandomWalk, about 15.
void BM_RandomWalkDispersivityOfTenWidths(benchmark::State& state) {
    rwalkbench::run(state, 50, 100000, 100.0f);
}
BENCHMARK(BM_RandomWalkDispersivityOfTenWidths)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The block with the water changing across every volume and turning
// between the rows (rwalk_case.h), so that every move forms the drift of
// its dispersion, against the uniform block of BM_RandomWalk measured in
// the same run, whose moves take no drift: ratio is the time of a move
// over the uniform block's, the cost of the drift.
void BM_RandomWalkChangingFlow(benchmark::State& state) {
    rwalkbench::run(state, 50, 100000, 5.0f, true);
}
BENCHMARK(BM_RandomWalkChangingFlow)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
