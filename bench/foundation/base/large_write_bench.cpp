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
#include <benchmark/benchmark.h>
#include <unistd.h>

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

}  // namespace

BENCHMARK(BM_LargeWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
