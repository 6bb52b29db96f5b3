// The bytes of a large file (56 MB, the size of the element topology of a
// model of 1,000,000 volumes) written into a new file as the writers of the
// program write them (SAFEFILE::putBytes, pieces of kWritePiece bytes),
// against the same bytes in one write. A large write lets the kernel take
// page-cache folios of many pages at once; where the machine's fresh
// high-order pages are dear (a virtual machine that hands its free memory
// back to the host, and takes it back page by page), the one write takes
// many times as long. A run's first save meets such memory after seconds of
// other work, so each write here comes after a pause of kPause seconds
// (the freed pages of the round before are by then given back). The two
// take turns; their medians and the ratio are printed with the load
// average. The files go on disk after their write, outside the time.
//
// A table rewritten on a rerun (BM_RewriteInPlace): 256 MB, as the element
// table of a large model, written as the safe replacement writes it, into
// a new temporary file beside the table that is then renamed over it (the
// kernel takes fresh page-cache pages for it and gives the old table's
// back), against the same bytes written over a file of the same size whose
// pages are in the page cache (as a rewrite of the existing table in place
// would write them), each after kPause seconds idle, in turn for kRounds
// rounds: the medians of the processor time and of the wall time of the
// writes, their ratios and the load average.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/median.h"
#include "foundation/base/safefile.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBytes = size_t{56} << 20;
constexpr int kRounds = 3;
constexpr auto kPause = std::chrono::seconds(5);

// Writes the bytes to a new file, in pieces or in one write: the time of
// the writes alone, negative when one failed.
double writeOnce(const fs::path& file, const std::vector<char>& bytes, bool pieces) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    bool ok = pieces ? SAFEFILE::putBytes(f, bytes.data(), bytes.size())
                     : std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    const double time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    fs::remove(file);
    return ok ? time : -1.0;
}

void BM_LargeWrite(benchmark::State& state) {
    // Bytes that are all backed before the first round.
    std::vector<char> bytes(kBytes);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 131 >> 7);
    const fs::path folder = fs::temp_directory_path() / ("veldra_large_write_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (auto _ : state) {
        std::vector<double> pieces, whole;
        for (int round = 0; round < kRounds; ++round) {
            for (bool inPieces : {true, false}) {
                std::this_thread::sleep_for(kPause);
                const double t = writeOnce(folder / "array.bin", bytes, inPieces);
                if (t < 0.0) {
                    state.SkipWithError("the file could not be written");
                    fs::remove_all(folder);
                    return;
                }
                (inPieces ? pieces : whole).push_back(t);
            }
        }
        const double p = median(pieces), w = median(whole);
        state.SetIterationTime(p);
        state.counters["pieces_s"] = p;
        state.counters["one_write_s"] = w;
        state.counters["one_write_over_pieces"] = w / p;
        std::printf("\n%zu MB into a new file after %lld s idle, medians of %d rounds: in writes of %zu KB "
                    "%.3f s, in one write %.3f s (%.1f times as long)\n",
                    kBytes >> 20, static_cast<long long>(kPause.count()), kRounds, SAFEFILE::kWritePiece >> 10, p,
                    w, w / p);
        for (int round = 0; round < kRounds; ++round)
            std::printf("  round %d: pieces %.3f s, one write %.3f s\n", round + 1,
                        pieces[static_cast<size_t>(round)], whole[static_cast<size_t>(round)]);
        double load[1] = {0.0};
        if (getloadavg(load, 1) == 1) {
            state.counters["load"] = load[0];
            std::printf("  load average of the machine: %.1f\n\n", load[0]);
        }
    }
    fs::remove_all(folder);
}

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Spent {
    double cpu = -1.0, wall = -1.0;
};

// Writes the bytes at offset 0 of the file in pieces (opened with the given
// flags), then puts it on disk and, when given, renames it over target:
// the time of the writes alone.
Spent rewriteOnce(const fs::path& file, const std::vector<char>& bytes, int flags, const fs::path& target) {
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) return {};
    const double cpu = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool ok = SAFEFILE::writeAt(fd, bytes.data(), bytes.size(), 0) == 0;
    const Spent spent{processorSeconds() - cpu,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!target.empty()) {
        std::error_code error;
        fs::rename(file, target, error);
        ok = ok && !error;
    }
    return ok ? spent : Spent{};
}

void BM_RewriteInPlace(benchmark::State& state) {
    constexpr size_t kTable = size_t{256} << 20;
    std::vector<char> bytes(kTable);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 131 >> 7);
    const fs::path folder = fs::temp_directory_path() / ("veldra_rewrite_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path table = folder / "table.dbf", temporary = folder / "table.tmp", cached = folder / "cached.dbf";
    for (auto _ : state) {
        // The table of the run before, and a file of its size in the cache.
        if (rewriteOnce(table, bytes, O_WRONLY | O_CREAT | O_TRUNC, {}).cpu < 0.0 ||
            rewriteOnce(cached, bytes, O_WRONLY | O_CREAT | O_TRUNC, {}).cpu < 0.0) {
            state.SkipWithError("the files could not be written");
            fs::remove_all(folder);
            return;
        }
        std::vector<double> freshCpu, freshWall, placeCpu, placeWall;
        for (int round = 0; round < kRounds; ++round) {
            for (const bool inPlace : {false, true}) {
                std::this_thread::sleep_for(kPause);
                const Spent t = inPlace ? rewriteOnce(cached, bytes, O_WRONLY, {})
                                        : rewriteOnce(temporary, bytes, O_WRONLY | O_CREAT | O_TRUNC, table);
                if (t.cpu < 0.0) {
                    state.SkipWithError("the file could not be written");
                    fs::remove_all(folder);
                    return;
                }
                (inPlace ? placeCpu : freshCpu).push_back(t.cpu);
                (inPlace ? placeWall : freshWall).push_back(t.wall);
            }
        }
        const double fc = median(freshCpu), fw = median(freshWall), pc = median(placeCpu), pw = median(placeWall);
        state.SetIterationTime(fw);
        state.counters["new_file_cpu_s"] = fc;
        state.counters["new_file_s"] = fw;
        state.counters["in_place_cpu_s"] = pc;
        state.counters["in_place_s"] = pw;
        state.counters["new_over_in_place_cpu"] = fc / pc;
        double load[1] = {0.0};
        getloadavg(load, 1);
        state.counters["load"] = load[0];
        std::printf("\n%zu MB after %lld s idle, medians of %d rounds: into a new file renamed over the table "
                    "%.3f s (processor %.3f s), over a file of its size in the page cache %.3f s (processor "
                    "%.3f s): %.1f times the processor time; load average %.1f\n\n",
                    kTable >> 20, static_cast<long long>(kPause.count()), kRounds, fw, fc, pw, pc, fc / pc, load[0]);
    }
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_RewriteInPlace)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LargeWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
