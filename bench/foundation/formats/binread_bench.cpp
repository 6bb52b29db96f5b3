// Text-line files of 200,000 lines (about 8 MB) read line by line through
// BINREAD and written through the tool box's BINWRITE, against the floor of
// reading the whole file and splitting its lines, and of writing its bytes
// in one go. Whole blocks of 4096 bytes move in one transfer each, so the
// counters show both times in milliseconds and a ratio close to the floor's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/formats/binread.h"

namespace {

constexpr int kLines = 200000;

std::string filePath(const char* tag) {
    return (std::filesystem::temp_directory_path() /
            ("binread_bench_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".txt"))
        .string();
}

const std::vector<std::string>& lines() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (int k = 0; k < kLines; ++k) v.push_back(std::string(static_cast<size_t>(k % 71), 'a' + k % 26));
        return v;
    }();
    return all;
}

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The lines through BINREAD; the number of characters read.
size_t readLines(const std::string& file) {
    size_t characters = 0;
    std::string line;
    int32_t status = 0;
    while (true) {
        line.clear();
        BINREAD(file, line, status);
        if (status != 0 || line == "#eof") break;
        characters += line.size();
    }
    return characters;
}

// The floor: the whole file read at once and split at its line ends into
// one text per line.
size_t readFloor(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::vector<char> bytes(std::filesystem::file_size(file));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    size_t characters = 0;
    std::string line;
    for (size_t k = 0; k < got;) {
        size_t end = k;
        while (end < got && bytes[end] != '\r') ++end;
        line.assign(bytes.data() + k, end - k);
        benchmark::DoNotOptimize(line);
        characters += line.size();
        k = end + 2;
    }
    return characters;
}

// Times the routines against their floor; both return the same figure when
// they did the same work. Shows both times and their ratio.
template <typename Layer, typename Floor>
void againstFloor(benchmark::State& state, const char* name, Layer layer, Floor floor) {
    double layerSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const size_t a = layer();
        const auto t1 = std::chrono::steady_clock::now();
        const size_t b = floor();
        const auto t2 = std::chrono::steady_clock::now();
        if (a != b) state.SkipWithError("the routines and the floor did different work");
        layerSeconds += seconds(t0, t1);
        floorSeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[std::string(name) + "_ms"] = 1000.0 * layerSeconds / n;
    state.counters["floor_ms"] = 1000.0 * floorSeconds / n;
    state.counters["ratio"] = layerSeconds / floorSeconds;
}

void BM_ReadLines(benchmark::State& state) {
    const std::string file = filePath("read");
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        for (const auto& l : lines()) std::fprintf(f, "%s\r\n", l.c_str());
        std::fclose(f);
    }
    againstFloor(
        state, "binread", [&] { return readLines(file); }, [&] { return readFloor(file); });
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadLines)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_WriteLines(benchmark::State& state) {
    const std::string file = filePath("write");
    const std::string floorFile = filePath("floor");
    const auto write = [&] {
        int32_t status = 0;
        for (const auto& l : lines()) TLV::BINWRITE(file, l, status);
        TLV::BINWRITE(file, "#eof", status);
        return status == 0 ? static_cast<size_t>(std::filesystem::file_size(file)) : 0;
    };
    // The floor: the file's bytes written in one go and put on disk.
    const auto writeFloor = [&] {
        std::string bytes;
        for (const auto& l : lines()) bytes += l + "\r\n";
        std::FILE* f = std::fopen(floorFile.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        ::fdatasync(::fileno(f));
        std::fclose(f);
        return bytes.size();
    };
    againstFloor(state, "binwrite", write, writeFloor);
    std::filesystem::remove(file);
    std::filesystem::remove(floorFile);
}
BENCHMARK(BM_WriteLines)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
