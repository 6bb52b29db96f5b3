// The random walk's particle movement in the large case: 1,000,000 particles
// through the 1,000,000 volumes of 100 x 100 x 100 for one interval
// (bench/support/rwalk_case.h); it prints the particle moves per second and
// the heap allocations of the particle loop (none).
#include "bench/support/rwalk_case.h"

namespace {

void BM_RandomWalkLarge(benchmark::State& state) {
    rwalkbench::run(state, 100, 1000000);
}
BENCHMARK(BM_RandomWalkLarge)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
