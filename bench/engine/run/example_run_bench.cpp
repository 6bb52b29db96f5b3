// The whole run of the bundled example project, as `make example` runs it:
// the built engine runs a copy of the project (in the temporary folder),
// its input not a terminal, with no tool box at work.
//
// BM_ExampleRun: three rounds, each a run on the CPUs of the benchmark's
// affinity and one pinned to its first CPU; for each run its wall time, its
// processor time (user and system, of all its threads, as the kernel counts
// them for the ended program) and its waits for the disk (the "disksync"
// row of the engine's clock table, with their count). The bound of a run is
// its processor time plus its waits for the disk: a run that makes no pause
// of its own comes within 1.3 times it (the rest is the scheduling of a
// machine that other work shares). On one CPU the bound is strict; on
// several the processor time of the threads adds up beyond the wall time.
// Printed: each run, and per kind the medians and the ratios of wall time
// to processor time and to the bound.
//
// BM_ExampleRunWithAToolBoxMarker: the same run while a tool box holds its
// turn on the hydrograph files (its marker "talveron.inf" in the project's
// folder "gangline", its lock file held, as the tool box holds them while
// it reads). The engine, at its first hydrograph output, looks for the
// marker (its open of the tool box's lock file is the event watched); the
// tool box ends its turn one second later. Printed: how long the engine
// was held, that it wrote no hydrograph file meanwhile, that it went on
// and ended the run after the turn, and its wall time beside that of the
// run without a tool box.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/clock_table.h"
#include "bench/support/median.h"
#include "example/runprogram.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor seconds of the ended programs this process waited for.
double childProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh copy of the example project without results or saved run.
fs::path freshProject(const std::string& name) {
    const fs::path project = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(project);
    fs::copy(EXAMPLE_PROJECT, project, fs::copy_options::recursive);
    for (const char* folder : {"result", "save", "gangline"}) fs::remove_all(project / folder);
    return project;
}

// One run of the engine in the project: its figures, ok false (with the
// reason) when it did not run through.
struct Run {
    bool ok = false;
    std::string error;
    double wall = 0.0, processor = 0.0, diskWait = 0.0;
    int64_t diskWaits = 0;
};

// Runs the engine under the given CPUs (nullptr: the affinity the benchmark
// started with); the program takes the affinity of the thread that starts
// it, which gets its own back after the run.
Run runEngine(const fs::path& project, const cpu_set_t* cpus = nullptr) {
    Run r;
    cpu_set_t before;
    CPU_ZERO(&before);
    if (cpus != nullptr &&
        (sched_getaffinity(0, sizeof before, &before) != 0 || sched_setaffinity(0, sizeof *cpus, cpus) != 0)) {
        r.error = std::string("the run could not be pinned: ") + std::strerror(errno);
        return r;
    }
    const fs::path console = project / "console.txt";
    const double processorBefore = childProcessorSeconds();
    const auto start = Clock::now();
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, console, r.error);
    r.wall = seconds(Clock::now() - start);
    r.processor = childProcessorSeconds() - processorBefore;
    if (cpus != nullptr) sched_setaffinity(0, sizeof before, &before);
    const auto rows = clockRows(readFile(console));
    r.ok = status == 0 && rows.count("veldrarun") != 0;
    if (!r.ok && r.error.empty()) r.error = "status " + std::to_string(status) + ", see " + console.string();
    if (rows.count("disksync") != 0) {
        r.diskWait = rows.at("disksync").wall;
        r.diskWaits = rows.at("disksync").calls;
    }
    return r;
}

// The median wall time of the runs without a tool box on the CPUs of the
// affinity (for the case with one).
double g_plainWall = 0.0;

// The runs of one kind and their medians.
struct Runs {
    std::vector<double> wall, processor, disk, ratio, toBound;
    void add(const Run& r) {
        wall.push_back(r.wall);
        processor.push_back(r.processor);
        disk.push_back(r.diskWait);
        ratio.push_back(r.wall / r.processor);
        toBound.push_back(r.wall / (r.processor + r.diskWait));
    }
    void print(const char* kind) const {
        const double m = median(toBound);
        std::printf("Example run without a tool box, %s (medians of %zu): wall %.2f s, processor %.2f s, waits "
                    "for the disk %.2f s; wall / processor %.2f, wall / (processor + disk) %.2f (at most 1.3: %s)\n",
                    kind, wall.size(), median(wall), median(processor), median(disk), median(ratio), m,
                    m <= 1.3 ? "yes" : "NO");
    }
};

void BM_ExampleRun(benchmark::State& state) {
    constexpr int kRounds = 3;
    cpu_set_t all, one;
    CPU_ZERO(&all);
    CPU_ZERO(&one);
    int first = 0;
    if (sched_getaffinity(0, sizeof all, &all) == 0)
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &all)) ++first;
    if (first < CPU_SETSIZE) CPU_SET(first, &one);
    const std::string pinned = "pinned to CPU " + std::to_string(first);
    for (auto _ : state) {
        Runs spread, single;
        for (int round = 1; round <= kRounds; ++round) {
            for (const bool pin : {false, true}) {
                const fs::path project = freshProject("veldra_example_run");
                const Run r = runEngine(project, pin ? &one : nullptr);
                fs::remove_all(project);
                if (!r.ok) {
                    state.SkipWithError(("the example did not run: " + r.error).c_str());
                    return;
                }
                (pin ? single : spread).add(r);
                std::printf("round %d, %s: wall %.2f s, processor %.2f s, waits for the disk %.2f s (%lld), wall / "
                            "processor %.2f, wall / (processor + disk) %.2f\n",
                            round, pin ? pinned.c_str() : "CPUs of the affinity", r.wall, r.processor, r.diskWait,
                            static_cast<long long>(r.diskWaits), r.wall / r.processor,
                            r.wall / (r.processor + r.diskWait));
            }
        }
        g_plainWall = median(spread.wall);
        state.SetIterationTime(g_plainWall);
        state.counters["wall_s"] = g_plainWall;
        state.counters["processor_s"] = median(spread.processor);
        state.counters["disk_wait_s"] = median(spread.disk);
        state.counters["wall_per_bound"] = median(spread.toBound);
        state.counters["one_cpu_wall_s"] = median(single.wall);
        state.counters["one_cpu_processor_s"] = median(single.processor);
        state.counters["one_cpu_wall_per_bound"] = median(single.toBound);
        std::printf("\n");
        spread.print("on the CPUs of the affinity");
        single.print(pinned.c_str());
        std::printf("\n");
    }
}

// The tool box's turn on the project's hydrograph files: its marker and
// its lock file, held until end().
class ToolboxTurn {
  public:
    explicit ToolboxTurn(const fs::path& folder) : marker_(folder / "talveron.inf") {
        fs::create_directories(folder);
        std::ofstream(marker_, std::ios::binary) << "talveron\r\n#eof\r\n";
        lock_ = ::open((folder / "talveron.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock_ >= 0 && ::flock(lock_, LOCK_EX) != 0) end();
    }
    ~ToolboxTurn() { end(); }
    bool held() const { return lock_ >= 0 && fs::exists(marker_); }
    // The marker goes first, then the lock, as the tool box ends its turn.
    void end() {
        std::error_code ec;
        fs::remove(marker_, ec);
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
    }

  private:
    fs::path marker_;
    int lock_ = -1;
};

void BM_ExampleRunWithAToolBoxMarker(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path project = freshProject("veldra_example_marker");
        const fs::path folder = project / "gangline";
        ToolboxTurn toolbox(folder);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (!toolbox.held() || watch < 0 ||
            ::inotify_add_watch(watch, (folder / "talveron.lck").c_str(), IN_OPEN) < 0) {
            state.SkipWithError("the tool box's turn could not be set up");
            return;
        }
        Run r;
        const auto start = Clock::now();
        std::thread engine([&] { r = runEngine(project); });
        // The event: the engine opens the tool box's lock file when it finds
        // the marker (up to 300 s, for a loaded machine).
        pollfd p{watch, POLLIN, 0};
        const bool looked = ::poll(&p, 1, 300000) > 0;
        const auto seen = Clock::now();
        if (looked) std::this_thread::sleep_for(std::chrono::seconds(1));
        const bool untouched = !fs::exists(project / "save" / "gangline.inf") && !fs::exists(folder / "veldra.inf");
        toolbox.end();
        const auto released = Clock::now();
        engine.join();
        const auto end = Clock::now();
        const bool wrote = fs::exists(project / "save" / "gangline.inf");
        ::close(watch);
        fs::remove_all(project);
        if (!looked) {
            state.SkipWithError("the engine never looked for the tool box's marker");
            return;
        }
        if (!r.ok || !wrote) {
            state.SkipWithError(("the example did not run through: " + r.error).c_str());
            return;
        }
        const double held = seconds(released - seen), after = seconds(end - released);
        state.SetIterationTime(r.wall);
        state.counters["wall_s"] = r.wall;
        state.counters["first_look_s"] = seconds(seen - start);
        state.counters["held_s"] = held;
        state.counters["after_turn_s"] = after;
        std::printf("\nExample run with a tool box's turn: the engine looked for the marker after %.2f s, was held "
                    "%.2f s (no hydrograph file written meanwhile: %s), went on, wrote its hydrographs and ended "
                    "the run %.2f s after the turn; wall %.2f s, processor %.2f s, %.2f s more than the run without a tool box "
                    "(%.2f s)\n\n",
                    seconds(seen - start), held, untouched ? "yes" : "NO", after, r.wall, r.processor,
                    r.wall - g_plainWall, g_plainWall);
    }
}

}  // namespace

BENCHMARK(BM_ExampleRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ExampleRunWithAToolBoxMarker)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
