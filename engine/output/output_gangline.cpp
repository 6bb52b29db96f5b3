// The hydrograph file family: record shapes, paths and the header.
#include "output_gangline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fixedtext.h"
#include "output_internal.h"
#include "routine.h"
#include "utilit90.h"

namespace GANGLINE {

// Any variant but 5, 6 and 7 gives an empty text, so callers must not take the result as an
// extension unchecked.
std::string_view groupExtension(int32_t variant) {
    switch (variant) {
        case 7:
            return "bgn";
        case 6:
            return "bgk";
        case 5:
            return "big";
        default:
            return "";
    }
}

namespace {

// The values of a record as the header's counts give them, reckoned in
// doubles (exact far beyond any record) so that the counts of a damaged
// header form no product that overflows; -1 for a negative count or a
// record longer than a record read can take.
int64_t checkedValues(double values) {
    if (!(values >= 0.0) || values > static_cast<double>(std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int64_t>(values);
}

}  // namespace

// The counts become doubles before any subtraction or product, so damaged header words cannot
// overflow an int32_t. The second member is the number of values: -1 marks unusable counts, 0 an
// extension not listed here.
RecordShape recordShape(std::string_view extension, std::span<const int32_t, kHeaderWords> h, int32_t T) {
    const double N = h[kSeries], C = h[kComponents], E = h[kExtraValues], A1 = h[kAreas];
    const double L = h[kWaters], R = N - h[kNodesAndWells] - L, P = h[kBalanceGroups], M = h[kWells];
    const double K = h[kKeyedAreas], G = h[kGroups], F = h[kRiverNodes];
    const int32_t wide = (h[kDoubleBalances] & 1) != 0 ? 8 : 4;
    // Its length is fixed, so it is answered before the counts are checked and holds even for a
    // damaged header.
    if (extension == "inf") return {4, kHeaderWords};
    // Every count the record shapes use is a number of things.
    for (const double count : {N, C, E, A1, L, R, P, M, K, G, F, static_cast<double>(T)})
        if (count < 0.0) return {wide, -1};
    // With N = 10, A1 = 3, M = 2 names of 4 words, K = 1 and no groups this gives 30 + 2 + 8 + 3 =
    // 43. All counts zero give -1, as A1 - 1 is then negative.
    if (extension == "nam") {
        const double nameWords = h[kWellNameLength] == 16 ? 4 : 3;
        const double groups = h[kGroupVariant] == 7 ? 2 * P : 0;
        return {4, checkedValues(3 * N + (A1 - 1) + nameWords * M + 3 * K + groups + 2 * G)};
    }
    if (extension == "tim") return {4, checkedValues(h[kTimeUnit] == 6 ? 3.0 * T : T)};
    if (extension == "hra" || extension == "qra") return {4, checkedValues(N)};
    if (extension == "qgr") return {4, checkedValues(G)};
    if (extension == "qfl") return {4, checkedValues(F)};
    if (extension == "eig") return {4, checkedValues(N * C)};
    if (extension == "bib") return {wide, checkedValues((C + 1) * K)};
    if (extension == "bil") return {wide, checkedValues(6 * A1)};
    // b is both the variant and a summand of the row length: for b = 6, L = 2, R = 3, P = 1 a
    // record has (6 + 2 + 3 + 2) * 2 = 26 values.
    for (int32_t b = 5; b <= 7; ++b)
        if (extension == groupExtension(b)) return {wide, checkedValues((b + L + R + 2 * P) * L)};
    if (extension == "res") return {4, checkedValues(4 * L * C)};
    if (extension == "peg" || extension == "peq") return {4, checkedValues(2 * M)};
    if (extension == "pem") return {4, checkedValues(2 * M * (C + E))};
    return {4, 0};
}

// The stem ends in a dot, ready for an extension to be appended.
bool familyStem(std::string& stem, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", stem, sp, blk, status);
    if (status != 0) return false;
    stem = FIXEDTEXT::trimRight(stem);
    const char separator = INSTALL.pathSeparator;
    if (stem.empty() || stem.back() != separator) stem += separator;
    stem += "save";
    stem += separator;
    stem += "gangline.";
    return true;
}

// A file that cannot be opened counts as an empty one: true with words = 0. Only a read error
// returns false; after a short file the remaining header words stay zero.
bool readHeader(const std::string& file, Header& header, int32_t& words, int32_t& status) {
    header.fill(0);
    words = 0;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return true;
    unsigned char bytes[4 * kHeaderWords] = {};
    const size_t read = std::fread(bytes, 1, sizeof bytes, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        OUTPUTWORK::pathMessage("REFOPN", 88, file, status);
        // Keeps the status nonzero when the message itself leaves it at 0.
        if (status == 0) status = 4;
        return false;
    }
    // An incomplete last word is dropped: 10 bytes give 2 words.
    words = static_cast<int32_t>(read / 4);
    for (int32_t w = 0; w < words; ++w) {
        const unsigned char* b = bytes + 4 * w;
        // Low byte first whatever the host's byte order; bytes 1, 2, 0, 0 give 513. Widening
        // before the shift keeps the top byte out of the sign bit of an int.
        const uint32_t value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        header[static_cast<size_t>(w)] = static_cast<int32_t>(value);
    }
    return true;
}

}  // namespace GANGLINE
