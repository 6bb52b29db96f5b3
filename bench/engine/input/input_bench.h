// The tables of the input benchmarks: dBase III tables written from rows of
// field texts, and the plain read of a table through the dBase layer that
// the readers are measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "area.h"
#include "console.h"
#include "dbopen.h"
#include "fixedtext.h"
#include "memory.h"

namespace inputbench {

// The folder of the benchmark's tables, made in the temporary folder on
// first use and removed when the program ends.
inline std::filesystem::path folder(const std::string& name) {
    // Kept beyond the ends of static objects, for the clean-up at exit.
    static const std::filesystem::path* path = [&name] {
        auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            (name + "_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(""), ec);
        });
        return p;
    }();
    return *path;
}

// The console kept quiet, and a work area of the megabytes with the memory
// store open.
inline void openStore(int32_t megabytes) {
    static std::istringstream in;
    static std::ostringstream out;
    CONSOLE::redirect(&in, &out);
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(megabytes, words, status);
    MEMOPN(words, status);
}

struct Field {
    const char* name;
    char type;
    int width;
    int decimals;
};

// Writes a dBase III table of `records` records; text(i, k) gives the text
// of field k of record i (0-based), numbers right-aligned, other fields
// left-aligned.
template <typename Text>
void writeTable(const std::filesystem::path& file, const std::vector<Field>& fields, int64_t records,
                Text text) {
    const int headerLength = 32 * static_cast<int>(fields.size()) + 33;
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.width;
    std::vector<char> bytes(static_cast<size_t>(headerLength), 0);
    bytes[0] = 3;
    for (int k = 0; k < 4; ++k) bytes[4 + k] = static_cast<char>((records >> (8 * k)) & 0xFF);
    bytes[8] = static_cast<char>(headerLength & 0xFF);
    bytes[9] = static_cast<char>(headerLength >> 8);
    bytes[10] = static_cast<char>(recordLength & 0xFF);
    bytes[11] = static_cast<char>(recordLength >> 8);
    for (size_t j = 0; j < fields.size(); ++j) {
        char* d = bytes.data() + 32 * (j + 1);
        std::snprintf(d, 11, "%s", fields[j].name);
        d[11] = fields[j].type;
        d[16] = static_cast<char>(fields[j].width);
        d[17] = static_cast<char>(fields[j].decimals);
    }
    bytes[static_cast<size_t>(headerLength) - 1] = 13;
    bytes.reserve(bytes.size() + static_cast<size_t>(records) * static_cast<size_t>(recordLength) + 1);
    for (int64_t i = 0; i < records; ++i) {
        bytes.push_back(' ');
        for (size_t k = 0; k < fields.size(); ++k) {
            const size_t width = static_cast<size_t>(fields[k].width);
            const std::string v = std::string(text(i, k)).substr(0, width);
            const std::string t =
                fields[k].type == 'N' ? std::string(width - v.size(), ' ') + v : FIXEDTEXT::fit(v, width);
            bytes.insert(bytes.end(), t.begin(), t.end());
        }
    }
    bytes.push_back(26);
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The same from rows of field texts (missing ones blank).
inline void writeTable(const std::filesystem::path& file, const std::vector<Field>& fields,
                       const std::vector<std::vector<std::string>>& rows) {
    writeTable(file, fields, static_cast<int64_t>(rows.size()), [&rows](int64_t i, size_t k) {
        const auto& row = rows[static_cast<size_t>(i)];
        return k < row.size() ? row[k] : std::string();
    });
}

// The plain read: every record of the table through the request table, by
// record number when stream is set.
inline void plainRead(const std::filesystem::path& file, const std::vector<Field>& fields,
                      bool stream = false) {
    for (size_t k = 0; k < fields.size(); ++k) {
        std::string name = fields[k].name;
        FIXEDTEXT::toLower(name);
        DBASE::REQUEST[k + 1].name = name;
        DBASE::REQUEST[k + 1].type = fields[k].type == 'N'   ? (fields[k].decimals > 0 ? 2 : 1)
                                     : fields[k].type == 'D' ? 4
                                                             : 3;
        DBASE::REQUEST[k + 1].required = false;
    }
    int32_t status = 0;
    if (stream) {
        DBASE::DBOPENR_STREAM(file.string(), status);
    } else {
        DBASE::DBOPEN(file.string(), status);
    }
    const int32_t n = static_cast<int32_t>(fields.size());
    for (int32_t i = 1; i <= DBASE::TABLE.recordCount && status == 0; ++i) {
        if (stream) {
            DBASE::DBREADER_STREAM(i, n, status);
        } else {
            DBASE::DBREADER(i, n, status);
        }
    }
    DBASE::DBCLOS(status);
}

// Runs the input (a call that returns its status) and the plain read in
// every iteration, times the input as the iteration's time, and shows both
// times in milliseconds and their ratio. Returns the input's mean seconds.
template <typename Input, typename Plain>
double compare(benchmark::State& state, Input input, Plain plain) {
    double inputSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t status = input();
        const auto t1 = std::chrono::steady_clock::now();
        plain();
        const auto t2 = std::chrono::steady_clock::now();
        if (status != 0) state.SkipWithError("the input failed");
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        inputSeconds += seconds;
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["input_ms"] = 1000.0 * inputSeconds / n;
    state.counters["plain_read_ms"] = 1000.0 * plainSeconds / n;
    state.counters["ratio"] = inputSeconds / plainSeconds;
    return inputSeconds / n;
}

}  // namespace inputbench
