// The element result table of a grid of 1,000,000 cells (100 columns x 125
// rows in 80 layers, a model whose keys the table holds: a layer number MG
// of two places) with its shapefile, as an output time writes it (OUTRPARA),
// against the floor of writing the same bytes: the three files it wrote,
// read back and written anew in one plain sequential pass. Both without
// waiting for the disk: the table's files go on disk with the other files
// of its output time (the wait is shown apart, disk_sync_s), the plain
// files are put on disk after their write, so that each round starts with
// nothing waiting. The two take turns over several rounds, and their
// medians are compared, since the page cache of a busy machine can take
// the same bytes at very different speeds from one second to the next.
// The counters show both medians and their ratio (ratio_to_plain_write),
// whose aim is at most 1.5, the median processor time of the writer's
// process (writer_cpu_s, steadier on a busy machine than its wall time)
// and the megabytes written; beside them the two until their bytes are on
// disk (to_disk_ratio): the writer starts the write-back of its files as
// it writes them, which puts work in its time that the plain write does
// in its sync. Run it pinned to one
// CPU (taskset -c N) for the figure of a user with one core.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/median.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/outrmas.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kColumns = 100, kRows = 125, kLayers = 80;

// The per-cell values of the grid: every value a function of the cell,
// heads and flows as a flow run leaves them.
struct Cells {
    std::vector<float> dx, dy, zb, m1, g, h, q[10], vx, vy, vz, kf, leak, ne, ns, s0, stx, sty, stz;
    std::vector<double> x, y, storage;
    std::vector<int32_t> balance, isotherm, areaNames, igwf;
    std::vector<char> gwl, lnvf, comments;
    std::vector<int8_t> kop;
    std::vector<float> components;

    Cells() {
        const size_t n = static_cast<size_t>(kColumns) * kRows * kLayers;
        dx.assign(kColumns, 50.0f);
        dy.assign(kRows, 50.0f);
        for (int32_t i = 0; i < kColumns; ++i) x.push_back(4500025.0 + 50.0 * i);
        for (int32_t j = 0; j < kRows; ++j) y.push_back(5600025.0 + 50.0 * j);
        for (auto* v : {&zb, &m1, &g, &h, &vx, &vy, &vz, &kf, &leak, &ne, &ns, &s0, &stx, &sty, &stz}) v->resize(n);
        for (auto& flow : q) flow.resize(n);
        storage.resize(n);
        for (size_t p = 0; p < n; ++p) {
            const int32_t layer = static_cast<int32_t>(p / (kColumns * kRows));
            const double s = std::sin(0.001 * static_cast<double>(p));
            zb[p] = 198.0f - 2.0f * static_cast<float>(layer);
            m1[p] = 2.0f;
            g[p] = 200.0f;
            h[p] = static_cast<float>(195.0 + s);
            for (size_t f = 0; f < 10; ++f) q[f][p] = static_cast<float>((f % 3 == 0 ? 0.0 : 1e-3) * s * (f + 1));
            vx[p] = static_cast<float>(1e-6 * s);
            vy[p] = static_cast<float>(-2e-6 * s);
            vz[p] = 0.0f;
            kf[p] = static_cast<float>(1e-5 * (1.5 + s));
            ne[p] = 0.2f;
            ns[p] = 0.15f;
            s0[p] = 1e-4f;
            stx[p] = sty[p] = stz[p] = 1.0f;
            storage[p] = 1000.0 * (1.0 + s);
        }
        balance.assign(3 * n, 0);
        isotherm.assign(n, 0);
        igwf.assign(n, 0);
        gwl.assign(4 * n, ' ');
        lnvf.assign(n, ' ');
        comments.assign(20 * n, ' ');
        kop.assign(n, 1);
    }

    OUTRMAS::ElementCells view() const {
        OUTRMAS::ElementCells c;
        c.dx = dx, c.dy = dy, c.x = x, c.y = y, c.zb = zb, c.m1 = m1, c.g = g, c.balance = balance, c.h = h;
        c.qgn = q[0], c.qra = q[1], c.qbr = q[2], c.qwa = q[3], c.qxm = q[4], c.qxp = q[5], c.qym = q[6],
        c.qyp = q[7], c.qzu = q[8], c.qzo = q[9];
        c.vx = vx, c.vy = vy, c.vz = vz, c.components = components, c.kf = kf, c.leak = leak, c.ne = ne,
        c.ns = ns, c.s0 = s0, c.isotherm = isotherm, c.areaNames = areaNames, c.igwf = igwf, c.gwl = gwl,
        c.kop = kop, c.stx = stx, c.sty = sty, c.stz = stz, c.lnvf = lnvf, c.comments = comments;
        return c;
    }
};

// The processor time of the whole process (every thread of the writer).
double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string readAll(const fs::path& file) {
    std::string bytes(static_cast<size_t>(fs::file_size(file)), '\0');
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    if (f != nullptr) std::fclose(f);
    return bytes;
}

// Writes the bytes in blocks of a megabyte, one sequential pass; the time
// of the write alone, or a negative one when it failed. The file goes on
// disk afterwards, outside the time; sync is the time that took.
double plainWrite(const fs::path& file, const std::string& bytes, double& sync) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += size_t{1} << 20) {
        const size_t n = std::min(bytes.size() - at, size_t{1} << 20);
        ok = std::fwrite(bytes.data() + at, 1, n, f) == n;
    }
    ok = std::fflush(f) == 0 && ok;
    const double time = seconds(start);
    const auto syncing = std::chrono::steady_clock::now();
    ok = ::fsync(::fileno(f)) == 0 && ok;
    sync = seconds(syncing);
    return std::fclose(f) == 0 && ok ? time : -1.0;
}

void BM_ElementTable(benchmark::State& state) {
    const Cells cells;
    const fs::path folder = fs::temp_directory_path() / ("veldra_element_table_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path table = folder / "largres0.dbf";
    MODEL_TIME.timeUnit = 4;
    MODEL_SPOOL.m = kColumns;
    MODEL_SPOOL.n = kRows;
    MODEL_SPOOL.l = kLayers;
    INSTALL.language = 1;
    constexpr int kRounds = 5;
    for (auto _ : state) {
        std::vector<double> writers, plains, syncs, processor, plainSyncs, toDisk, plainToDisk;
        double megabytes = 0.0;
        for (int round = 0; round < kRounds; ++round) {
            int32_t status = 0;
            {
                SAFEFILE::SyncGroup group;
                const auto start = std::chrono::steady_clock::now();
                const double cpu = processorSeconds();
                OUTRMAS::OUTRPARA(366, cells.view(), table.string(), 0, kColumns, kRows, kLayers, false,
                                  cells.storage, 86400.0f, status);
                writers.push_back(seconds(start));
                processor.push_back(processorSeconds() - cpu);
                const auto settling = std::chrono::steady_clock::now();
                SAFEFILE::settle();
                syncs.push_back(seconds(settling));
            }
            if (status != 0) {
                state.SkipWithError("the element table could not be written");
                return;
            }
            // The same bytes, written plainly.
            double plain = 0.0, plainSync = 0.0;
            megabytes = 0.0;
            for (const char* extension : {".dbf", ".shp", ".shx"}) {
                const fs::path written = folder / (std::string("largres0") + extension);
                const std::string bytes = readAll(written);
                megabytes += static_cast<double>(bytes.size()) / 1e6;
                double sync = 0.0;
                const double time = plainWrite(folder / (std::string("plain") + extension), bytes, sync);
                if (time < 0.0) {
                    state.SkipWithError("the plain write failed");
                    return;
                }
                plain += time;
                plainSync += sync;
            }
            plains.push_back(plain);
            plainSyncs.push_back(plainSync);
            toDisk.push_back(writers.back() + syncs.back());
            plainToDisk.push_back(plain + plainSync);
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        const double writer = median(writers), plain = median(plains), sync = median(syncs);
        state.SetIterationTime(writer);
        state.counters["writer_s"] = writer;
        state.counters["writer_cpu_s"] = median(processor);
        state.counters["plain_write_s"] = plain;
        state.counters["ratio_to_plain_write"] = writer / plain;
        state.counters["disk_sync_s"] = sync;
        // Until the bytes are on disk: the writer starts its files' write-back
        // as it writes them (the work of the write-back is then in its time),
        // the plain write leaves it to its sync.
        const double onDisk = median(toDisk), plainOnDisk = median(plainToDisk);
        state.counters["plain_disk_sync_s"] = median(plainSyncs);
        state.counters["to_disk_ratio"] = onDisk / plainOnDisk;
        state.counters["megabytes"] = megabytes;
        std::printf(
            "\nElement table of 1,000,000 cells with its shapefile: %.0f MB; medians of %d rounds: the "
            "writer "
            "%.2f s, a plain write of the same bytes %.2f s, ratio %.2f (at most 1.5: %s); their wait for the "
            "disk %.2f s\n",
            megabytes, kRounds, writer, plain, writer / plain, writer / plain <= 1.5 ? "yes" : "NO", sync);
        std::printf("  the writer's processor time (all its threads, the median): %.2f s\n", median(processor));
        std::printf(
            "  until on disk (the writer starts its write-back as it writes, the plain write in its sync): the "
            "writer with its wait %.2f s, the plain write with its sync (%.2f s) %.2f s, ratio %.2f\n",
            onDisk, median(plainSyncs), plainOnDisk, onDisk / plainOnDisk);
        // The figures of a shared machine are read with its load.
        double load[1] = {0.0};
        if (getloadavg(load, 1) == 1) {
            state.counters["load"] = load[0];
            std::printf("  load average of the machine: %.1f\n", load[0]);
        }
        for (int round = 0; round < kRounds; ++round)
            std::printf("  round %d: writer %.3f s (and its wait %.3f s), plain write %.3f s (and its sync %.3f s)\n",
                        round + 1, writers[static_cast<size_t>(round)], syncs[static_cast<size_t>(round)],
                        plains[static_cast<size_t>(round)], plainSyncs[static_cast<size_t>(round)]);
        std::printf("\n");
    }
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ElementTable)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
