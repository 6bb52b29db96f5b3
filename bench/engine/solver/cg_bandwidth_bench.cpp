// The conjugate-gradient iteration of LINUCGD against the memory traffic it
// cannot avoid, on the 7-point system of the 100 x 100 x 100 block of the
// solver benchmarks (1,000,000 nodes, 2,970,000 connections, some 250 MB
// touched per iteration, far beyond the caches), each time against the
// triad on as many threads as the iteration:
//   - BM_ConjugateGradientTraffic: one thread (whatever the affinity of the
//     process) against the triad of one thread;
//   - BM_SharedIteration: the team of one thread per CPU of the process's
//     affinity against the triad of as many threads, and beside it the one
//     thread against the one thread's triad again, measured in the same
//     rounds.
// The triad a = b + s c runs over three arrays of 2^24 doubles (384 MB),
// counted as 24 bytes per element (two reads and one write, as STREAM
// counts it); on several threads each thread takes its share of the arrays,
// which it wrote first. An iteration is the difference of LINUCGD with 3
// and with 23 updates over 20 (head tolerance 0, so the limit ends it): the
// set-up (matrix completion, factorisation, first residual) cancels. Rounds
// of the triads and the solves take turns, and the best of each counts:
// other work on the machine only ever makes a pass slower.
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
// ahead (up to 10,000 nodes here) stay in the caches.
//
// The one thread's figures are the processor time of the measuring thread
// (cg_ratio, beside cg_ratio_wall of the wall clock), so that a machine
// loaded by other work shows the cost of the memory traffic rather than the
// waits for a core; the team's are wall time. The load average of the
// machine at the end of each benchmark is printed with it.
#include <benchmark/benchmark.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/support/flow_system.h"
#include "foundation/base/parallel.h"
#include "foundation/numerics/linucgd.h"

namespace {

struct Clocks {
    double cpu = 0.0;
    double wall = 0.0;
};

constexpr double kHuge = 1e30;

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

double loadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// One LINUCGD call with the given number of updates on the given number of
// threads (with the row layout kept, when given).
Clocks solve(const System& s, int32_t updates, int32_t threads, CgRows* kept = nullptr) {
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

// The triad over the arrays of 2^24 doubles on a number of threads, each
// on its share of the arrays (written first by the thread that uses it).
class Triad {
public:
    static constexpr size_t kElements = size_t{1} << 24;
    explicit Triad(int32_t threads) : threads_(threads), a_(kElements), b_(kElements), c_(kElements) {
        onShares([&](size_t begin, size_t end) {
            for (size_t e = begin; e < end; ++e) {
                a_[e] = 0.0;
                b_[e] = 1.0;
                c_[e] = 2.0;
            }
        });
    }
    // One pass: its processor time on the calling thread and wall time.
    Clocks pass(double scalar) {
        const Clocks start = now();
        onShares([&](size_t begin, size_t end) {
            for (size_t e = begin; e < end; ++e) a_[e] = b_[e] + scalar * c_[e];
        });
        benchmark::DoNotOptimize(a_.data());
        return since(start);
    }
    static double bytes() { return 24.0 * static_cast<double>(kElements); }

private:
    template <typename Body>
    void onShares(Body body) {
        if (threads_ <= 1) return body(size_t{0}, kElements);
        PARALLEL::forParts(kElements, threads_, [&](int32_t, size_t begin, size_t end) { body(begin, end); });
    }
    int32_t threads_;
    PARALLEL::Buffer<double> a_, b_, c_;
};

// The floating-point environment of the engine's runs: denormal results
// flushed to zero and denormal operands read as zero. Without it the first
// iterations from the start heads, whose corrections fade to denormal
// values far from the fixed heads, take several times as long as in a run.
void asTheEngineComputes() {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

double iterationBytes(const System& s) { return 148.0 * s.n + 36.0 * static_cast<double>(s.m); }

constexpr int32_t kShort = 3, kLong = 23;

// The best times of the triad and of the calls with 3 and 23 updates on one
// number of threads.
struct Measured {
    Clocks triad{kHuge, kHuge}, few{kHuge, kHuge}, many{kHuge, kHuge};
    double perIterationCpu() const { return (many.cpu - few.cpu) / (kLong - kShort); }
    double perIterationWall() const { return (many.wall - few.wall) / (kLong - kShort); }
};

// A round: three triads, then the two calls.
void round(Measured& m, Triad& triad, const System& s, int32_t threads, CgRows* kept, int32_t number) {
    for (int32_t pass = 0; pass < 3; ++pass) keepBest(m.triad, triad.pass(1.0 + number + 0.5 * pass));
    keepBest(m.few, solve(s, kShort, threads, kept));
    keepBest(m.many, solve(s, kLong, threads, kept));
}

void BM_ConjugateGradientTraffic(benchmark::State& state) {
    asTheEngineComputes();
    const System s = makeSystem();
    Triad triad(1);
    constexpr int32_t kRounds = 6;
    for (auto _ : state) {
        Measured one;
        Clocks fewKept{kHuge, kHuge};
        CgRows kept;
        solve(s, kShort, 1, &kept);
        for (int32_t r = 0; r < kRounds; ++r) {
            round(one, triad, s, 1, nullptr, r);
            keepBest(fewKept, solve(s, kShort, 1, &kept));
        }
        const double bytes = iterationBytes(s);
        const double rate = Triad::bytes() / one.triad.cpu, rateWall = Triad::bytes() / one.triad.wall;
        const double perIteration = one.perIterationCpu(), bound = bytes / rate;
        const double load = loadAverage();
        std::printf("\nOne thread: %.2f ms an iteration against %.2f ms for its %.1f MB at the triad rate of one "
                    "thread, %.1f GB/s: %.2f times (at most 1.3: %s; wall clock %.2f times); load average %.1f\n\n",
                    1e3 * perIteration, 1e3 * bound, bytes / 1e6, rate / 1e9, perIteration / bound,
                    perIteration <= 1.3 * bound ? "yes" : "NO",
                    one.perIterationWall() / (bytes / rateWall), load);
        state.SetIterationTime(perIteration);
        state.counters["triad_gb_s"] = rate / 1e9;
        state.counters["bytes_mb"] = bytes / 1e6;
        state.counters["cg_ms"] = 1e3 * perIteration;
        state.counters["bound_ms"] = 1e3 * bound;
        state.counters["cg_ratio"] = perIteration / bound;
        state.counters["cg_ratio_wall"] = one.perIterationWall() / (bytes / rateWall);
        // The call with 3 updates with a row layout made for it and with the
        // layout a solve of the same connections before kept.
        state.counters["setup_new_ms"] = 1e3 * one.few.cpu;
        state.counters["setup_kept_ms"] = 1e3 * fewKept.cpu;
        state.counters["load"] = load;
    }
}
BENCHMARK(BM_ConjugateGradientTraffic)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The team of the affinity's CPUs and one thread, in turn, each against the
// triad of its own number of threads (wall time, the row layout kept as a
// run keeps it, the best of four rounds): team_ms, team_bound_ms and
// team_ratio; one_ms, one_bound_ms and one_ratio; speedup = one_ms /
// team_ms. The heads of the team are those of the one thread to the last
// bit (the tests show it).
void BM_SharedIteration(benchmark::State& state) {
    asTheEngineComputes();
    const System s = makeSystem();
    const int32_t cores = static_cast<int32_t>(PARALLEL::cores());
    Triad oneTriad(1), teamTriad(cores);
    constexpr int32_t kRounds = 4;
    for (auto _ : state) {
        Measured one, team;
        CgRows oneKept, teamKept;
        solve(s, kShort, 1, &oneKept);
        solve(s, kShort, cores, &teamKept);
        for (int32_t r = 0; r < kRounds; ++r) {
            round(one, oneTriad, s, 1, &oneKept, r);
            round(team, teamTriad, s, cores, &teamKept, r);
        }
        const double bytes = iterationBytes(s);
        const double oneRate = Triad::bytes() / one.triad.wall, teamRate = Triad::bytes() / team.triad.wall;
        const double oneIteration = one.perIterationWall(), teamIteration = team.perIterationWall();
        const double oneBound = bytes / oneRate, teamBound = bytes / teamRate;
        const double load = loadAverage();
        std::printf("\nOn %d threads: %.2f ms an iteration against %.2f ms for its %.1f MB at the triad rate of %d "
                    "threads, %.1f GB/s: %.2f times; on one thread in the same rounds %.2f ms against %.2f ms at "
                    "%.1f GB/s: %.2f times; %.2f times as fast on %d threads; load average %.1f\n\n",
                    cores, 1e3 * teamIteration, 1e3 * teamBound, bytes / 1e6, cores, teamRate / 1e9,
                    teamIteration / teamBound, 1e3 * oneIteration, 1e3 * oneBound, oneRate / 1e9,
                    oneIteration / oneBound, oneIteration / teamIteration, cores, load);
        state.SetIterationTime(teamIteration);
        state.counters["threads"] = cores;
        state.counters["team_ms"] = 1e3 * teamIteration;
        state.counters["team_bound_ms"] = 1e3 * teamBound;
        state.counters["team_ratio"] = teamIteration / teamBound;
        state.counters["team_triad_gb_s"] = teamRate / 1e9;
        state.counters["one_ms"] = 1e3 * oneIteration;
        state.counters["one_bound_ms"] = 1e3 * oneBound;
        state.counters["one_ratio"] = oneIteration / oneBound;
        state.counters["one_triad_gb_s"] = oneRate / 1e9;
        state.counters["speedup"] = oneIteration / teamIteration;
        // What a call takes beside its iterations (completion, factorisation,
        // first residual, the check of the kept layout), on the team and alone.
        state.counters["team_setup_ms"] = 1e3 * (team.few.wall - kShort * teamIteration);
        state.counters["one_setup_ms"] = 1e3 * (one.few.wall - kShort * oneIteration);
        state.counters["load"] = load;
    }
}
BENCHMARK(BM_SharedIteration)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
