// The conjugate-gradient iteration of LINUCGD against the memory traffic it
// cannot avoid, on the 7-point system of the 100 x 100 x 100 block of the
// solver benchmarks (1,000,000 nodes, 2,970,000 connections, some 250 MB
// touched per iteration, far beyond the caches).
//
// In one run, measured in turn (six rounds of three triads and the two
// solves) and the best of each taken:
//   - the stream rate of one core: a triad a = b + s c over three arrays of
//     2^24 doubles (384 MB), counted as 24 bytes per element (two reads and
//     one write, as STREAM counts it);
//   - LINUCGD with 3 and with 23 updates (head tolerance 0, so the limit
//     ends it); the difference over 20 is the time of one iteration, the
//     set-up (matrix completion, factorisation, first residual) cancelling.
// bound_ms is the time of the bytes of one iteration at the triad's rate,
// cg_ratio = ms per iteration / bound_ms must stay at or below 1.3.
// setup_new_ms and setup_kept_ms are the times of the call with 3 updates
// with a row layout made for it and with the layout a solve of the same
// connections before kept (as the solves of a run keep it).
//
// The bytes one iteration must move, n nodes and m connections, each array
// read or written once per pass that needs it (8 bytes per double, 4 per
// node number), with the connections grouped by first node (row starts,
// n + 1, and the other end of each connection, m), and the vector updates
// riding along the walks of the rows:
//   product p = z + beta p, q = A p, (p, q), max |p|:
//     z, d, p read, p and q written (40 n), row starts (4 n), other ends and
//     off-diagonal values (12 m);
//   x += alpha p, r -= alpha q, z = r, forward sweep and diagonal step:
//     x, p, r, q, piv read, x, r and z written (64 n), row starts (4 n),
//     other ends and factors (12 m);
//   backward sweep: z read and written (16 n), row starts (4 n), other ends
//     and factors (12 m);
//   (r, z): 16 n.
// Together 148 n + 36 m bytes (254.9 MB here); the values a row reaches
// ahead (up to 10,000 nodes here) stay in the caches. LINUCGD itself walks
// the rows of the product in a loop of its own, p and q in a pass before
// it (24 n more, 278.9 MB), as the rows are walked faster alone.
//
// Times are the CPU time of the measuring thread, so that a machine loaded
// by other work shows the cost of the memory traffic rather than the waits
// for a core; the wall-clock ratio is printed beside it, and the load
// average of the machine at the end of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/support/flow_system.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/base/parallel.h"

namespace {

struct Clocks {
    double cpu = 0.0;
    double wall = 0.0;
};

Clocks now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return Clocks{static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec),
                  std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

Clocks since(const Clocks& start) {
    const Clocks t = now();
    return Clocks{t.cpu - start.cpu, t.wall - start.wall};
}

void keepBest(Clocks& best, const Clocks& t) {
    best.cpu = std::min(best.cpu, t.cpu);
    best.wall = std::min(best.wall, t.wall);
}

// One LINUCGD call with the given number of updates (with the row layout
// kept, when given).
Clocks solve(const System& s, int32_t updates, CgRows* kept = nullptr, int32_t threads = 0) {
    const size_t n = static_cast<size_t>(s.n), m = static_cast<size_t>(s.m);
    std::vector<double> d(s.d), ad(s.ad), x(s.x), r(n), z(n), p(n), q(n), w(n), piv(n), c(m);
    LinucgdArguments cg{d, ad, s.ind, s.rs, x, r, z, p, q, w, piv, c, s.n, s.m};
    cg.maxit = updates - 1;
    cg.kept = kept;
    cg.threads = threads;
    int32_t status = 0;
    const Clocks start = now();
    LINUCGD(cg, status);
    const Clocks t = since(start);
    if (status != 5 || cg.maxit != updates) std::abort();
    benchmark::DoNotOptimize(x.data());
    return t;
}

void BM_ConjugateGradientTraffic(benchmark::State& state) {
    const System s = makeSystem();
    const size_t elements = size_t{1} << 24;
    std::vector<double> a(elements, 0.0), b(elements, 1.0), c(elements, 2.0);
    constexpr int32_t kShort = 3, kLong = 23, kRounds = 6, kTriads = 3;
    for (auto _ : state) {
        const double huge = 1e30;
        Clocks triad{huge, huge}, few{huge, huge}, many{huge, huge}, fewKept{huge, huge};
        CgRows kept;
        solve(s, kShort, &kept);
        for (int32_t round = 0; round < kRounds; ++round) {
            for (int32_t pass = 0; pass < kTriads; ++pass) {
                const double scalar = 1.0 + round + 0.5 * pass;
                const Clocks start = now();
                for (size_t e = 0; e < elements; ++e) a[e] = b[e] + scalar * c[e];
                benchmark::DoNotOptimize(a.data());
                keepBest(triad, since(start));
            }
            keepBest(few, solve(s, kShort));
            keepBest(fewKept, solve(s, kShort, &kept));
            keepBest(many, solve(s, kLong));
        }
        const double bytes = 148.0 * s.n + 36.0 * static_cast<double>(s.m);
        const double rate = 24.0 * static_cast<double>(elements) / triad.cpu;
        const double perIteration = (many.cpu - few.cpu) / (kLong - kShort);
        const double bound = bytes / rate;
        const double rateWall = 24.0 * static_cast<double>(elements) / triad.wall;
        const double perIterationWall = (many.wall - few.wall) / (kLong - kShort);
        state.SetIterationTime(perIteration);
        state.counters["triad_gb_s"] = rate / 1e9;
        state.counters["bytes_mb"] = bytes / 1e6;
        state.counters["cg_ms"] = 1e3 * perIteration;
        state.counters["bound_ms"] = 1e3 * bound;
        state.counters["cg_ratio"] = perIteration / bound;
        state.counters["cg_ratio_wall"] = perIterationWall / (bytes / rateWall);
        state.counters["setup_new_ms"] = 1e3 * few.cpu;
        state.counters["setup_kept_ms"] = 1e3 * fewKept.cpu;
        double load[1] = {0.0};
        if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
    }
}
BENCHMARK(BM_ConjugateGradientTraffic)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The iteration shared by the cores of the process's affinity against the
// same on one thread, both in wall time with the row layout kept (as a run
// keeps it), the difference of 23 and 3 updates over 20, the best of four
// rounds; beside them the triad on as many threads, each on its share of
// the arrays, as the bound of the bytes: shared_ms, one_thread_ms,
// speedup = one_thread_ms / shared_ms, shared_bound_ms (the 148 n + 36 m
// bytes at the triad rate of all threads) and shared_ratio = shared_ms /
// shared_bound_ms. The heads of the shared iteration are those of the one
// thread to the last bit (the tests show it); (p, q) and (r, z) are summed
// on one thread in node order, about 1 ms each here, which the bound does
// not count.
void BM_SharedIteration(benchmark::State& state) {
    const System s = makeSystem();
    const int32_t cores = static_cast<int32_t>(PARALLEL::cores());
    const size_t elements = size_t{1} << 24;
    PARALLEL::Buffer<double> a(elements), b(elements), c(elements);
    PARALLEL::forParts(elements, cores, [&](int32_t, size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) {
            a[e] = 0.0;
            b[e] = 1.0;
            c[e] = 2.0;
        }
    });
    constexpr int32_t kShort = 3, kLong = 23, kRounds = 4;
    for (auto _ : state) {
        const double huge = 1e30;
        double triad = huge;
        Clocks oneFew{huge, huge}, oneMany{huge, huge}, sharedFew{huge, huge}, sharedMany{huge, huge};
        CgRows oneKept, sharedKept;
        solve(s, kShort, &oneKept, 1);
        solve(s, kShort, &sharedKept, cores);
        for (int32_t round = 0; round < kRounds; ++round) {
            const double scalar = 1.0 + round;
            const auto start = std::chrono::steady_clock::now();
            PARALLEL::forParts(elements, cores, [&](int32_t, size_t begin, size_t end) {
                for (size_t e = begin; e < end; ++e) a[e] = b[e] + scalar * c[e];
            });
            benchmark::DoNotOptimize(a.data());
            triad = std::min(triad, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            keepBest(oneFew, solve(s, kShort, &oneKept, 1));
            keepBest(oneMany, solve(s, kLong, &oneKept, 1));
            keepBest(sharedFew, solve(s, kShort, &sharedKept, cores));
            keepBest(sharedMany, solve(s, kLong, &sharedKept, cores));
        }
        const double bytes = 148.0 * s.n + 36.0 * static_cast<double>(s.m);
        const double rate = 24.0 * static_cast<double>(elements) / triad;
        const double one = (oneMany.wall - oneFew.wall) / (kLong - kShort);
        const double shared = (sharedMany.wall - sharedFew.wall) / (kLong - kShort);
        state.SetIterationTime(shared);
        state.counters["threads"] = cores;
        state.counters["shared_ms"] = 1e3 * shared;
        state.counters["one_thread_ms"] = 1e3 * one;
        state.counters["speedup"] = one / shared;
        state.counters["triad_gb_s"] = rate / 1e9;
        state.counters["shared_bound_ms"] = 1e3 * bytes / rate;
        state.counters["shared_ratio"] = shared * rate / bytes;
        // What a call takes beside its iterations (completion, factorisation,
        // first residual, the check of the kept layout), shared and alone.
        state.counters["shared_setup_ms"] = 1e3 * (sharedFew.wall - kShort * shared);
        state.counters["one_thread_setup_ms"] = 1e3 * (oneFew.wall - kShort * one);
        double load[1] = {0.0};
        if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
    }
}
BENCHMARK(BM_SharedIteration)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
