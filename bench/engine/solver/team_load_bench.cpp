// The conjugate gradients of LINUCGD shared by the team of threads of the
// process's CPU affinity on a machine whose CPUs are busy with other work,
// against one thread under the same load.
//
// The system is the 7-point block of 100 x 100 x 100 cubes of the solver
// benchmarks (1,000,000 nodes). The other work is busy loops, each a
// process of its own session (as other users' builds and tests are, each
// scheduled as a group of its own), pinned to one CPU of the benchmark's
// affinity: none, one and two per CPU. Under each load, in turn for five
// rounds, LINUCGD with 43 updates (head tolerance 0, so the limit ends it)
// on one thread and on the team; the wall time of a call over its updates
// (its set-up included) is the time an update takes, the median of the
// rounds counts. shared_over_one_<load> is the team's time over the one
// thread's under the same load: a busy machine must not make the team
// much slower than one thread. The busy loops end with the benchmark, or
// at the latest after 120 s, and die with it. Run it pinned to the CPUs it
// is to load: `taskset -c 8-15 team_load_bench`.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/flow_system.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/base/parallel.h"

namespace {

constexpr int32_t kUpdates = 43, kRounds = 5;

// The CPUs of the process's affinity.
std::vector<int> affinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// Busy loops, perCpu on each of the CPUs, each a process of its own session
// that ends after 120 s or with its parent; they end with the object.
class BusyLoops {
public:
    BusyLoops(const std::vector<int>& cpus, int perCpu) {
        const pid_t parent = ::getpid();
        for (const int cpu : cpus) {
            for (int k = 0; k < perCpu; ++k) {
                const pid_t child = ::fork();
                if (child == 0) {
                    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                    if (::getppid() != parent) ::_exit(0);
                    ::setsid();
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(cpu, &one);
                    ::sched_setaffinity(0, sizeof one, &one);
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                    volatile uint64_t spin = 0;
                    while (std::chrono::steady_clock::now() < end)
                        for (int i = 0; i < 100000; ++i) spin = spin + 1;
                    ::_exit(0);
                }
                if (child > 0) children_.push_back(child);
            }
        }
    }
    ~BusyLoops() {
        for (const pid_t child : children_) ::kill(child, SIGKILL);
        for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    size_t count() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

// The wall time of an update of LINUCGD with kUpdates updates on threads
// threads (its set-up included).
double perUpdate(const System& s, CgRows& kept, int32_t threads) {
    const size_t n = static_cast<size_t>(s.n), m = static_cast<size_t>(s.m);
    std::vector<double> d(s.d), ad(s.ad), x(s.x), r(n), z(n), p(n), q(n), w(n), piv(n), c(m);
    LinucgdArguments cg{d, ad, s.ind, s.rs, x, r, z, p, q, w, piv, c, s.n, s.m};
    cg.maxit = kUpdates - 1;
    cg.kept = &kept;
    cg.threads = threads;
    int32_t status = 0;
    const auto start = std::chrono::steady_clock::now();
    LINUCGD(cg, status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 5 || cg.maxit != kUpdates) std::abort();
    benchmark::DoNotOptimize(x.data());
    return seconds / kUpdates;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double loadNow() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

void BM_TeamUnderLoad(benchmark::State& state) {
    const System s = makeSystem();
    const std::vector<int> cpus = affinityCpus();
    const int32_t team = static_cast<int32_t>(PARALLEL::cores());
    for (auto _ : state) {
        CgRows oneKept, sharedKept;
        perUpdate(s, oneKept, 1);
        perUpdate(s, sharedKept, team);
        for (const int perCpu : {0, 1, 2}) {
            const BusyLoops busy(cpus, perCpu);
            std::vector<double> one, shared;
            for (int32_t round = 0; round < kRounds; ++round) {
                one.push_back(perUpdate(s, oneKept, 1));
                shared.push_back(perUpdate(s, sharedKept, team));
            }
            const double load = loadNow();
            const double a = median(one), b = median(shared);
            std::printf("%zu busy loops on the %zu CPUs: one thread %.1f ms an update, the team of %d %.1f ms: "
                        "%.2f times one thread's time (load average %.1f); the team settled on %d members\n",
                        busy.count(), cpus.size(), 1e3 * a, team, 1e3 * b, b / a, load, lastCgTeamPace().working);
            const std::string suffix = "_" + std::to_string(perCpu) + "_per_cpu";
            state.counters["one_ms" + suffix] = 1e3 * a;
            state.counters["shared_ms" + suffix] = 1e3 * b;
            state.counters["shared_over_one" + suffix] = b / a;
            state.counters["load" + suffix] = load;
            if (perCpu == 0) state.SetIterationTime(b);
        }
    }
}
BENCHMARK(BM_TeamUnderLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
