// The hydrograph file family: record shapes, paths, the header and the
// bounded record checks.
#include "gangline_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"
#include "running_store.h"
#include "foundation/base/messagepath.h"

namespace GANGLINE {

// The one place that ties a variant to its extension. recordShape runs the variants 5 to 7 through
// it to recognise a balance-group file, so a variant added here must also fall within the range of
// that loop.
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
    // The range is tested before the conversion because a product of damaged counts can exceed
    // even a 64-bit integer, and converting such a double is undefined. The negated comparison
    // refuses a NaN as well.
    if (!(values >= 0.0) || values > static_cast<double>(std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int64_t>(values);
}


}  // namespace

// The extension picks the formula, the header counts fill it in. R is not stored but is what
// remains of the series: with N = 10, B + W = 4 and L = 2 it is 4. A damaged header can make it
// negative although every stored count is positive, so it is checked with the others.
RecordShape recordShape(std::string_view extension, std::span<const int32_t, kHeaderWords> h, int32_t T) {
    const double N = h[kSeries], C = h[kComponents], E = h[kExtraValues], A1 = h[kAreas];
    const double L = h[kWaters], R = N - h[kNodesAndWells] - L, P = h[kBalanceGroups], M = h[kWells];
    const double K = h[kKeyedAreas], G = h[kGroups], F = h[kRiverNodes];
    // Only the lowest bit decides: -1 has it set and gives 8 bytes, 0 gives 4.
    const int32_t wide = (h[kDoubleBalances] & 1) != 0 ? 8 : 4;
    if (extension == "inf") return {4, kHeaderWords};
    // Every count the record shapes use is a number of things.
    for (const double count : {N, C, E, A1, L, R, P, M, K, G, F, static_cast<double>(T)})
        if (count < 0.0) return {wide, -1};
    if (extension == "nam") {
        const double nameWords = h[kWellNameLength] == 16 ? 4 : 3;
        // The balance-group names count only with variant 7; for the other variants P does not
        // lengthen this record.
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
    // The variant number is also the fixed number of terms in a column. With "bgn", L = 2, R = 4
    // and P = 1 a record has (7 + 2 + 4 + 2) * 2 = 30 values.
    for (int32_t b = 5; b <= 7; ++b)
        if (extension == groupExtension(b)) return {wide, checkedValues((b + L + R + 2 * P) * L)};
    if (extension == "res") return {4, checkedValues(4 * L * C)};
    if (extension == "peg" || extension == "peq") return {4, checkedValues(2 * M)};
    if (extension == "pem") return {4, checkedValues(2 * M * (C + E))};
    return {4, 0};
}

// The stem ends in the point, so a caller only appends an extension. With the store open, status
// is left as it came in; otherwise FILENAME sets it and a value other than 0 ends the call.
bool familyStem(std::string& stem, int32_t& status) {
    // The store of a run under way holds this run's files.
    if (RUNNINGSTORE::isOpen()) {
        stem = RUNNINGSTORE::folder() + "gangline.";
        return true;
    }
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", stem, sp, blk, status);
    if (status != 0) return false;
    stem = FIXEDTEXT::trimRight(stem);
    const char separator = INSTALL.pathSeparator;
    // The separator is added only where the folder does not end in one: with "/" both "/data" and
    // "/data/" lead to "/data/save/gangline.".
    if (stem.empty() || stem.back() != separator) stem += separator;
    stem += "save";
    stem += separator;
    stem += "gangline.";
    return true;
}

bool readHeader(const std::string& file, Header& header, int32_t& words, int32_t& status) {
    header.fill(0);
    words = 0;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    // A missing file is no failure here: the result is true, and words = 0 tells the caller that
    // there is no header.
    if (f == nullptr) return true;
    unsigned char bytes[4 * kHeaderWords] = {};
    // Read in single bytes, so that a short older file still yields its count; ferror, asked
    // before the file is closed, tells a short file from a failed read.
    const size_t read = std::fread(bytes, 1, sizeof bytes, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        damagedFile(file, status);
        return false;
    }
    // A trailing part of a word is dropped: 50 bytes give 12 words. The words beyond keep the 0
    // set at the start.
    words = static_cast<int32_t>(read / 4);
    for (int32_t w = 0; w < words; ++w) {
        const unsigned char* b = bytes + 4 * w;
        // Put together byte by byte, the value does not depend on the byte order of the machine.
        // The casts to unsigned keep the top byte from being shifted into a sign bit.
        const uint32_t value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        header[static_cast<size_t>(w)] = static_cast<int32_t>(value);
    }
    return true;
}

void damagedFile(std::string_view file, int32_t& status) {
    // As the record routines show a failed read.
    const std::string name = FIXEDTEXT::trimRight(file);
    CatValues v;
    v.a(shortenedPath(name), 64);
    CATMESS("REFOPN", 88, v, status);
    // Callers return false after this call and pass status on, so it must not stay 0 even if the
    // message left it so.
    if (status == 0) status = 4;
}

std::string companion(std::string_view info, std::string_view extension) {
    const std::string name = FIXEDTEXT::trimRight(info);
    const size_t point = name.rfind('.');
    return (point == std::string::npos ? name + "." : name.substr(0, point + 1)) + std::string(extension);
}

void fileMessage(std::string_view section, int32_t number, std::string_view file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::trimRight(file), 64);
    CATMESS(section, number, v, status);
}

bool fileExists(const std::string& path, bool& failed) {
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    // Set anew by each call, so a caller has to look at it before it tests the next file.
    failed = static_cast<bool>(ec);
    return there && !failed;
}

// The file length decides how many words are taken; below 14 words the length is not trusted and
// the companions decide. The later steps fill in what a short header lacks.
bool readFamilyHeader(std::string_view info, std::string_view section, FamilyHeader& header, int32_t& status) {
    header = FamilyHeader{};
    const std::string file = FIXEDTEXT::trimRight(info);
    const int64_t n = GETFILLN(file) / 4;
    header.fileWords = std::max<int64_t>(n, 0);
    bool failed = false;
    // Existence tests of the companions that an older writer left.
    auto exists = [&](std::string_view extension) {
        const std::string name = companion(file, extension);
        const bool there = fileExists(name, failed);
        if (failed) fileMessage(section, 20, name, status);
        return there;
    };
    int32_t h = 0;
    if (n >= 14) {
        h = static_cast<int32_t>(std::min<int64_t>(n, kHeaderWords));
    } else {
        const bool bib = exists("bib");
        if (failed) return false;
        // "bgk" is looked for only when "bib" is absent, since either one settles the 12 words.
        const bool bgk = !bib && exists("bgk");
        if (failed) return false;
        h = bib || bgk ? 12 : 11;
    }
    header.qgr = exists("qgr");
    if (failed) return false;
    // "qgr" outranks the choice above, because its group count is the 13th word. From 14 words on,
    // its presence is only noted in the flag.
    if (n < 14 && header.qgr) h = 13;
    std::array<int32_t, kHeaderWords> words{};
    // Read into a separate array, so that after a failed read the caller's header words are still
    // 0.
    MEMRECRD(file, std::span<int32_t>(words), h, 1, status);
    if (status != 0) return false;
    std::copy_n(words.begin(), h, header.word.begin());
    // A header without the name format has the variant's.
    if (h < 16) header.word[kNameFormat] = header.word[kGroupVariant];
    if (n < 17) header.word[kDoubleBalances] = 0;
    header.length = h;
    return true;
}

bool holdsRecords(const std::string& file, int64_t n, int32_t width, int64_t records, int32_t& status) {
    if (records <= 0) return true;
    // The range test comes first because MEMRECNUM is handed n as a 32-bit count. A length of 0 or
    // -1 from recordShape therefore ends as a damaged file as soon as records are expected.
    if (n >= 1 && n <= std::numeric_limits<int32_t>::max() &&
        MEMRECNUM(file, static_cast<int32_t>(n), width) >= records)
        return true;
    damagedFile(file, status);
    return false;
}

// Both spans look at the same memory: filling one overwrites the other, so a record must be used
// up before the next goes through. They are valid only while the block is open.
bool openBuffer(int64_t L1, int64_t L2, std::span<int32_t>& words, std::span<double>& values, int64_t& shortfall,
                int32_t& status) {
    shortfall = 0;
    AREABOPN("inpgang", status);
    if (status != 0) return false;
    // Counted in 8-byte words, at least one: L1 = 7 and L2 = 3 give max(3, 4, 1) = 4, that is 32
    // bytes for the 28 that the 4-byte view needs.
    const int64_t chunkWords = std::max<int64_t>({L2, (L1 + 1) / 2, 1});
    const int64_t address = IAREA(chunkWords);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (address == 0 || freeWords < 0) {
        // When no chunk was given but the free count is not negative, the size asked for stands
        // in, so shortfall is below 0 in either case. A block that could not be opened leaves it
        // 0, which tells the two failures apart.
        shortfall = freeWords < 0 ? freeWords : -chunkWords;
        AREABCLS("inpgang", status);
        return false;
    }
    std::span<std::byte> bytes = AREA::bytes(address, static_cast<size_t>(chunkWords) * 8);
    words = AREA::viewAs<int32_t>(bytes, static_cast<size_t>(L1));
    values = AREA::viewAs<double>(bytes, static_cast<size_t>(L2));
    return true;
}

}  // namespace GANGLINE
