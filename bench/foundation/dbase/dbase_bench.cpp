// Reading a table of 100,000 records with 20 numeric fields through the
// request table, against the floor of reading the file's bytes and parsing
// its numbers. The counters show both times in milliseconds and their ratio,
// which must stay at or below 2.
//
// The same reading of a table of 100,000 records with 20 fields (integers,
// reals and texts) against shapelib reading the same values: the ratio of
// the two times must stay at or below 0.55.
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"

namespace {

// Builds temporary tables, reads each of them through the request table and through a second
// reader, and compares both the times and the checksums of the values read. The table is written
// before the timed loop and removed after it, so neither counts. The request table and the open
// table are global state of the layer: each reading fills the requests, opens, steps through the
// records and closes, and two readings must not overlap.
constexpr int kRecords = 100000;
constexpr int kIntegers = 10;  // fields N(10,0)
constexpr int kReals = 10;     // fields N(12,4)
constexpr int kIntWidth = 10;
constexpr int kRealWidth = 12;
// One byte for the deletion flag, then the fields without separators: 1 + 10 * 10 + 10 * 12 = 221
// bytes.
constexpr int kRecordLength = 1 + kIntegers * kIntWidth + kReals * kRealWidth;
// 32 bytes of file header, 32 for each of the 20 fields and one terminator byte: 673 in all.
constexpr int kHeaderLength = 32 * (kIntegers + kReals) + 33;

// The process number keeps the tables of benchmarks running side by side apart; the static makes
// the writer, both readers and the removal agree on one path.
std::string tablePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("dbase_bench_" + std::to_string(::getpid()) + ".dbf"))
            .string();
    return path;
}

// Writes the table once.
void makeTable() {
    std::error_code ec;
    if (std::filesystem::exists(tablePath(), ec)) return;
    std::vector<char> bytes(kHeaderLength, 0);
    bytes[0] = 3;
    const uint32_t n = kRecords;
    // The record count is stored low byte first: 100,000 is 0x000186A0, written as A0 86 01 00.
    for (int k = 0; k < 4; ++k) bytes[4 + k] = static_cast<char>((n >> (8 * k)) & 0xFF);
    // Both lengths are 16-bit, low byte first: the header's 673 is 0x02A1, written as A1 02.
    bytes[8] = kHeaderLength & 0xFF;
    bytes[9] = (kHeaderLength >> 8) & 0xFF;
    bytes[10] = kRecordLength & 0xFF;
    bytes[11] = (kRecordLength >> 8) & 0xFF;
    for (int j = 0; j < kIntegers + kReals; ++j) {
        // The descriptor of field j starts at 32 * (j + 1), after the file header. The name takes
        // 11 bytes with its closing zero, the type is at 11, the width at 16 and the decimals at
        // 17; the other bytes stay zero.
        char* d = bytes.data() + 32 * (j + 1);
        std::snprintf(d, 11, "%s%d", j < kIntegers ? "I" : "R", j);
        d[11] = 'N';
        d[16] = static_cast<char>(j < kIntegers ? kIntWidth : kRealWidth);
        d[17] = static_cast<char>(j < kIntegers ? 0 : 4);
    }
    bytes[kHeaderLength - 1] = 13;
    char field[32];
    for (int i = 0; i < kRecords; ++i) {
        // A blank in the first byte marks a record that is not deleted.
        bytes.push_back(' ');
        for (int j = 0; j < kIntegers; ++j) {
            // Values run from -500,000 to 500,002, so they fit the width of 10 and exactly
            // kIntWidth characters are there to copy.
            std::snprintf(field, sizeof field, "%*d", kIntWidth, (i * 31 + j * 7) % 1000003 - 500000);
            bytes.insert(bytes.end(), field, field + kIntWidth);
        }
        for (int j = 0; j < kReals; ++j) {
            // Every value is a multiple of 1/16, which four decimals write in full (0.0625) and
            // which single and double precision both hold exactly. The checksums can therefore be
            // compared for equality, without a tolerance.
            std::snprintf(field, sizeof field, "%*.4f", kRealWidth, (i % 9973) * 1.25 + j * 0.0625 - 3000.0);
            bytes.insert(bytes.end(), field, field + kRealWidth);
        }
    }
    bytes.push_back(26);
    std::ofstream out(tablePath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads every record through the request table; returns a checksum.
double readThroughLayer() {
    // Requests count from 1 but field names from 0: request 1 asks for i0, request 11 for r10. The
    // table holds these names in capitals, so the reading needs a match that ignores case.
    for (int k = 1; k <= kIntegers + kReals; ++k) {
        std::string name(1, k <= kIntegers ? 'i' : 'r');
        name += std::to_string(k - 1);
        DBASE::REQUEST[k].name = name;
        DBASE::REQUEST[k].type = k <= kIntegers ? 1 : 2;
        DBASE::REQUEST[k].required = true;
    }
    int32_t status = 0;
    DBASE::DBOPEN(tablePath(), status);
    double sum = 0;
    // A status other than zero ends the reading early. It is not passed on; the caller notices it
    // by a checksum that differs from the reference's.
    for (int32_t i = 1; i <= DBASE::TABLE.recordCount && status == 0; ++i) {
        DBASE::DBREADER(i, kIntegers + kReals, status);
        for (int k = 1; k <= kIntegers; ++k) sum += DBASE::REQUEST[k].intValue;
        for (int k = kIntegers + 1; k <= kIntegers + kReals; ++k) sum += DBASE::REQUEST[k].realValue;
    }
    DBASE::DBCLOS(status);
    return sum;
}

// The floor: the file's bytes read in one go and every number parsed.
double readBytesAndParse() {
    std::FILE* f = std::fopen(tablePath().c_str(), "rb");
    std::vector<char> bytes(std::filesystem::file_size(tablePath()));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    double sum = 0;
    // Only records that were read completely are parsed, so a short read ends the loop instead of
    // running past the bytes received.
    for (int i = 0; i < kRecords && static_cast<size_t>(kHeaderLength + (i + 1) * kRecordLength) <= got;
         ++i) {
        // The last + 1 steps over the deletion flag: the first number of record 0 starts at byte
        // 674.
        const char* p = bytes.data() + kHeaderLength + static_cast<size_t>(i) * kRecordLength + 1;
        for (int j = 0; j < kIntegers; ++j, p += kIntWidth) {
            // from_chars does not skip leading blanks, so they are passed over first. The end of
            // the field bounds the parse, as the next field follows directly.
            const char* s = p;
            while (*s == ' ') ++s;
            int v = 0;
            std::from_chars(s, p + kIntWidth, v);
            sum += v;
        }
        for (int j = 0; j < kReals; ++j, p += kRealWidth) {
            const char* s = p;
            while (*s == ' ') ++s;
            double v = 0;
            std::from_chars(s, p + kRealWidth, v);
            sum += v;
        }
    }
    return sum;
}

// Times the layer's reading against a reference reading the same values in
// the same run; the counters show both times and their ratio.
template <class Layer, class Reference>
void againstReference(benchmark::State& state, Layer layerRead, Reference referenceRead,
                      const char* referenceCounter, const char* ratioCounter) {
    // Both readings run in each iteration, one after the other, so a change in the machine's load
    // tends to touch both sides of the ratio.
    double layerSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const double a = layerRead();
        auto t1 = std::chrono::steady_clock::now();
        const double b = referenceRead();
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        // A quick reading counts only if it delivers the same values; this also catches a layer
        // that stopped on an error.
        if (a != b) state.SkipWithError("the layer and the reference read different values");
        const double layer = std::chrono::duration<double>(t1 - t0).count();
        layerSeconds += layer;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the layer's time is reported as the benchmark's time and counts towards its minimum
        // time; the reference appears in the counters alone.
        state.SetIterationTime(layer);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = 1000.0 * layerSeconds / n;
    state.counters[referenceCounter] = 1000.0 * referenceSeconds / n;
    state.counters[ratioCounter] = layerSeconds / referenceSeconds;
    state.counters["records"] = kRecords;
}

void BM_RequestTableRead(benchmark::State& state) {
    makeTable();
    againstReference(state, readThroughLayer, readBytesAndParse, "bytes_and_parse_ms", "ratio");
    std::error_code ec;
    // When the framework calls this function again with more iterations, the table is gone and is
    // written anew. With the error code, a failed removal does not throw.
    std::filesystem::remove(tablePath(), ec);
}
BENCHMARK(BM_RequestTableRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

// ---------------------------------------------------------------------------
// Against shapelib: 8 integer fields N(10,0), 8 real fields N(12,4) and 4
// text fields C(24) per record.

constexpr int kMixedIntegers = 8;
constexpr int kMixedReals = 8;
constexpr int kMixedTexts = 4;
constexpr int kMixedFields = kMixedIntegers + kMixedReals + kMixedTexts;
constexpr int kTextWidth = 24;

std::string mixedPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("dbase_mixed_" + std::to_string(::getpid()) + ".dbf"))
            .string();
    return path;
}

// Field k (0-based): integers first, then reals, then texts.
int mixedType(int k) {
    // Fields 0 to 7 give 1, 8 to 15 give 2 and 16 to 19 give 3. The same codes serve as request
    // types and, less 1, as index into "irt" for the first letter of the name, so field 9 is
    // called r9.
    return k < kMixedIntegers ? 1 : k < kMixedIntegers + kMixedReals ? 2 : 3;
}

// Writes the table once with shapelib, the independent writer.
void makeMixedTable() {
    std::error_code ec;
    if (std::filesystem::exists(mixedPath(), ec)) return;
    DBFHandle dbf = DBFCreate(mixedPath().c_str());
    for (int k = 0; k < kMixedFields; ++k) {
        const std::string name = std::string(1, "irt"[mixedType(k) - 1]) + std::to_string(k);
        if (mixedType(k) == 1) DBFAddField(dbf, name.c_str(), FTInteger, 10, 0);
        if (mixedType(k) == 2) DBFAddField(dbf, name.c_str(), FTDouble, 12, 4);
        if (mixedType(k) == 3) DBFAddField(dbf, name.c_str(), FTString, kTextWidth, 0);
    }
    for (int i = 0; i < kRecords; ++i) {
        for (int k = 0; k < kMixedFields; ++k) {
            if (mixedType(k) == 1) DBFWriteIntegerAttribute(dbf, i, k, (i * 31 + k * 7) % 1000003 - 500000);
            if (mixedType(k) == 2)
                DBFWriteDoubleAttribute(dbf, i, k, (i % 9973) * 1.25 + k * 0.0625 - 3000.0);
            if (mixedType(k) == 3) {
                // The longest text, "well 99999 layer 19", has 19 characters and fits the field of
                // 24 uncut.
                const std::string text = "well " + std::to_string(i) + " layer " + std::to_string(k);
                DBFWriteStringAttribute(dbf, i, k, text.c_str());
            }
        }
    }
    DBFClose(dbf);
}

// A checksum of a text: its bytes other than blanks, weighted by position.
double textSum(const char* text, size_t n) {
    // Skipping blanks and zeros gives a padded text and its trimmed form the same sum, while inner
    // blanks still move the position on: "A B" gives 65 * 1 + 66 * 3 = 263.
    double sum = 0;
    for (size_t c = 0; c < n; ++c) {
        if (text[c] != ' ' && text[c] != '\0')
            sum += static_cast<double>(static_cast<unsigned char>(text[c])) * (c + 1);
    }
    return sum;
}

double readMixedThroughLayer() {
    for (int k = 1; k <= kMixedFields; ++k) {
        DBASE::REQUEST[k].name = std::string(1, "irt"[mixedType(k - 1) - 1]) + std::to_string(k - 1);
        DBASE::REQUEST[k].type = mixedType(k - 1);
        DBASE::REQUEST[k].required = true;
    }
    int32_t status = 0;
    DBASE::DBOPEN(mixedPath(), status);
    double sum = 0;
    for (int32_t i = 1; i <= DBASE::TABLE.recordCount && status == 0; ++i) {
        DBASE::DBREADER(i, kMixedFields, status);
        for (int k = 1; k <= kMixedFields; ++k) {
            // DBREADER refills the same request entries for each record, so the values must be
            // added up before the next call.
            const DBASE::Request& r = DBASE::REQUEST[k];
            if (r.type == 1) sum += r.intValue;
            if (r.type == 2) sum += r.realValue;
            // The text beyond the field's width is blank.
            if (r.type == 3) sum += textSum(r.textValue.data(), kTextWidth);
        }
    }
    DBASE::DBCLOS(status);
    return sum;
}

double readMixedThroughShapelib() {
    DBFHandle dbf = DBFOpen(mixedPath().c_str(), "rb");
    double sum = 0;
    const int records = DBFGetRecordCount(dbf);
    for (int i = 0; i < records; ++i) {
        for (int k = 0; k < kMixedFields; ++k) {
            if (mixedType(k) == 1) sum += DBFReadIntegerAttribute(dbf, i, k);
            if (mixedType(k) == 2) sum += DBFReadDoubleAttribute(dbf, i, k);
            if (mixedType(k) == 3) {
                // The text lies in a buffer of the handle that a later read may overwrite, so it
                // is summed at once and not kept.
                const char* text = DBFReadStringAttribute(dbf, i, k);
                sum += textSum(text, std::strlen(text));
            }
        }
    }
    DBFClose(dbf);
    return sum;
}

void BM_RequestTableReadAgainstShapelib(benchmark::State& state) {
    makeMixedTable();
    againstReference(state, readMixedThroughLayer, readMixedThroughShapelib, "shapelib_ms",
                     "ratio_to_shapelib");
    std::error_code ec;
    std::filesystem::remove(mixedPath(), ec);
}
BENCHMARK(BM_RequestTableReadAgainstShapelib)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
