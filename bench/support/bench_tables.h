// dBase tables of the benchmarks, written byte by byte (a header of field
// descriptors, then the records as they come), and the plain read through
// the table layer that the readers' times are compared with.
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
#include <string_view>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"

namespace benchtables {

struct Field {
    const char* name;
    char type;
    int width;
    int decimals;
};

// A folder of the benchmark's own below the temporary folder, made once and
// removed when the program ends.
inline std::filesystem::path scratchFolder(const std::string& name) {
    // Kept to the end of the program, past the removal at exit.
    static const std::filesystem::path* path = [&name] {
        auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            (name + "_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(""), ec);
        });
        return p;
    }();
    return *path;
}

// The console kept quiet, and a work area of the megabytes with the memory
// store open over it.
inline void openQuietStore(int32_t megabytes) {
    static std::istringstream in;
    static std::ostringstream out;
    CONSOLE::redirect(&in, &out);
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(megabytes, words, status);
    MEMOPN(words, status);
}

// Writes a table record by record: open with the fields and the record count,
// add the records (field texts, numbers right-aligned), close.
class Writer {
  public:
    Writer(const std::string& file, const std::vector<Field>& fields, uint32_t records) : fields_(fields) {
        file_ = std::fopen(file.c_str(), "wb");
        const int headerLength = 32 * static_cast<int>(fields.size()) + 33;
        int recordLength = 1;
        for (const Field& f : fields) recordLength += f.width;
        std::vector<char> bytes(static_cast<size_t>(headerLength), 0);
        bytes[0] = 3;
        for (int k = 0; k < 4; ++k)
            bytes[4 + static_cast<size_t>(k)] = static_cast<char>((records >> (8 * k)) & 0xFF);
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
        std::fwrite(bytes.data(), 1, bytes.size(), file_);
    }
    ~Writer() {
        std::fputc(26, file_);
        std::fclose(file_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void add(const std::vector<std::string>& row) {
        record_.assign(1, ' ');
        for (size_t k = 0; k < fields_.size(); ++k) {
            const size_t width = static_cast<size_t>(fields_[k].width);
            static const std::string kEmpty;
            const std::string& text = k < row.size() ? row[k] : kEmpty;
            const std::string_view v = std::string_view(text).substr(0, width);
            if (fields_[k].type == 'N') record_.append(width - v.size(), ' ');
            record_.append(v);
            if (fields_[k].type != 'N') record_.append(width - v.size(), ' ');
        }
        std::fwrite(record_.data(), 1, record_.size(), file_);
    }

  private:
    std::vector<Field> fields_;
    std::FILE* file_ = nullptr;
    std::string record_;
};

inline void writeTable(const std::string& file, const std::vector<Field>& fields,
                       const std::vector<std::vector<std::string>>& rows) {
    Writer w(file, fields, static_cast<uint32_t>(rows.size()));
    for (const auto& row : rows) w.add(row);
}

// The request slots of the fields: names in lower case, numbers with
// decimals as reals, dates as dates, the rest as texts.
inline void requestFields(const std::vector<Field>& fields) {
    for (size_t k = 0; k < fields.size(); ++k) {
        std::string name = fields[k].name;
        FIXEDTEXT::toLower(name);
        DBASE::REQUEST[k + 1].name = name;
        DBASE::REQUEST[k + 1].type = fields[k].type == 'N'   ? (fields[k].decimals > 0 ? 2 : 1)
                                     : fields[k].type == 'D' ? 4
                                                             : 3;
        DBASE::REQUEST[k + 1].required = false;
    }
}

// The plain read of a table: every record through the request table of its
// fields, by record number when stream is set.
inline void plainRead(const std::string& file, const std::vector<Field>& fields, bool stream = false) {
    requestFields(fields);
    int32_t status = 0;
    if (stream) {
        DBASE::DBOPENR_STREAM(file, status);
    } else {
        DBASE::DBOPEN(file, status);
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

// Runs the reader and then the plain read of the same table in every
// iteration; the iteration's time is the reader's. The counters show both
// times in milliseconds and their ratio.
template <typename Input, typename Plain>
void compareReads(benchmark::State& state, Input input, Plain plain) {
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
}

}  // namespace benchtables
