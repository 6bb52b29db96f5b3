// File copies of the tool box, counted in system calls: a file below
// 32,768 bytes is read once and written once; a larger one needs no more
// reads and writes than its 4096-byte blocks plus twelve. The counters show
// the reads and writes of one copy (from the kernel's count of the
// process's read and write calls) and that bound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "toolbox/util/tlv_filecopy.h"

namespace {

struct IoCalls {
    int64_t reads = 0, writes = 0;
};

// The process's read and write calls so far.
IoCalls ioCalls() {
    std::ifstream in("/proc/self/io");
    IoCalls calls;
    std::string key;
    int64_t value = 0;
    while (in >> key >> value) {
        if (key == "syscr:") calls.reads = value;
        if (key == "syscw:") calls.writes = value;
    }
    return calls;
}

std::string temporary(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))).string();
}

void BM_Geocopy(benchmark::State& state) {
    const int64_t bytes = state.range(0);
    const std::string source = temporary("tlvcopy_src_");
    const std::string target = temporary("tlvcopy_dst_");
    std::ofstream(source, std::ios::binary) << std::string(static_cast<size_t>(bytes), 'x');
    // What reading the counts costs by itself.
    const IoCalls a = ioCalls();
    const IoCalls b = ioCalls();
    const int64_t overheadReads = b.reads - a.reads;
    const int64_t overheadWrites = b.writes - a.writes;
    int64_t reads = 0, writes = 0, copies = 0;
    for (auto _ : state) {
        const IoCalls before = ioCalls();
        int32_t ierr = 0;
        TLV::GEOCOPY(source, target, ierr);
        const IoCalls after = ioCalls();
        if (ierr != 0) state.SkipWithError("copy failed");
        reads += after.reads - before.reads - overheadReads;
        writes += after.writes - before.writes - overheadWrites;
        ++copies;
    }
    state.counters["reads"] = static_cast<double>(reads) / static_cast<double>(copies);
    state.counters["writes"] = static_cast<double>(writes) / static_cast<double>(copies);
    state.counters["bound"] = bytes < 32768 ? 1.0 : static_cast<double>(bytes / 4096 + 12);
    std::filesystem::remove(source);
    std::filesystem::remove(target);
}
// Each copy waits for the disk: real time decides the number of copies.
BENCHMARK(BM_Geocopy)->Arg(100)->Arg(32767)->Arg(40000)->Arg(10 << 20)->UseRealTime();

}  // namespace
