// The observation wells' master records saved with a run's results: packed
// into the integer array "pegstamm" of the work area and saved as an array
// file, and rebuilt from such a file (the engine's saved run, the tool box's
// contour maps).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "messstellen_points.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace MESSSTELLEN {

namespace {

constexpr int32_t kNameWords = 4;      // 16 characters, four to a word
constexpr int32_t kOldNameWords = 3;   // the older layout's 12 characters
constexpr int32_t kFixedWords = 10;    // name, x, y, code, status, k and the pointer
constexpr int32_t kMostContributions = 3;
constexpr int32_t kLayoutProbe = 32;   // words read to tell the two layouts apart

int32_t bits(float value) {
    return std::bit_cast<int32_t>(value);
}
float real(int32_t word) {
    return std::bit_cast<float>(word);
}

// The file is not a saved "pegstamm" of either layout: the I/O error of the
// file, with the routine's name on the traceback.
void damaged(std::string_view file, int32_t& status) {
    CatValues values;
    const std::string name = FIXEDTEXT::trimRight(file);
    values.a(shortenedPath(name), 64);
    CATMESS("REFOPN", 88, values, status);
    if (status == 0) status = 4;
    CATERR("pegst2pegtype");
}

// Rewrites the older layout (12-character names, records of 9 + 2k words)
// into the current one: a blank fourth name word in every record, every
// pointer moved by the words inserted up to it. False when a record runs
// past the array or claims more contributions than a well has.
bool currentLayout(std::vector<int32_t>& words) {
    const int32_t L = static_cast<int32_t>(words.size());
    std::vector<int32_t> out;
    out.reserve(words.size() + words.size() / 9 + 1);
    int32_t blank = 0;
    MOVCTI("    ", std::span<int32_t>(&blank, 1), 4);
    int32_t start = 1;
    while (start < L) {
        if (start + 8 > L) return false;
        const int32_t k = words[static_cast<size_t>(start + 6)];
        if (k < 0 || k > kMostContributions || start + 9 + 2 * k > L) return false;
        const auto first = words.begin() + start - 1;
        out.insert(out.end(), first, first + kOldNameWords);
        out.push_back(blank);
        out.insert(out.end(), first + kOldNameWords, first + 8 + 2 * k);
        out.push_back(static_cast<int32_t>(out.size()) + 2);  // the pointer of the record written
        start += 9 + 2 * k;
    }
    out.push_back(0);  // the spare last word
    words = std::move(out);
    return true;
}

}  // namespace

std::vector<int32_t> packMasterRecords(const std::vector<T_PEGSTAMM>& records) {
    std::vector<int32_t> words;
    words.reserve(records.size() * (kFixedWords + 2 * kMostContributions) + 1);
    for (const T_PEGSTAMM& r : records) {
        const int32_t k = std::clamp(r.count, 0, kMostContributions);
        std::array<int32_t, kNameWords> name{};
        MOVCTI(FIXEDTEXT::fit(r.name, 16), name, 16);
        words.insert(words.end(), name.begin(), name.end());
        words.push_back(bits(r.x));
        words.push_back(bits(r.y));
        words.push_back(r.code);
        words.push_back(r.kind);
        words.push_back(k);
        for (int32_t i = 0; i < k; ++i) {
            words.push_back(r.volumes[static_cast<size_t>(i)]);
            words.push_back(bits(r.weights[static_cast<size_t>(i)]));
        }
        // The position of the next record's first word (1-based).
        words.push_back(static_cast<int32_t>(words.size()) + 2);
    }
    // The last pointer equals the array's length: one spare word follows.
    words.push_back(0);
    return words;
}

bool unpackMasterRecords(std::vector<int32_t> words, std::vector<T_PEGSTAMM>& records) {
    records.clear();
    const int32_t L = static_cast<int32_t>(words.size());
    if (L < 2) return true;  // no well
    auto word = [&](int32_t i) { return words[static_cast<size_t>(i - 1)]; };
    // The layout: the current one when the first record's pointer stands
    // where its contribution count puts it.
    const int32_t probe = std::min(L, kLayoutProbe);
    const int64_t m = probe >= 9 ? 2 * int64_t{word(9)} + kFixedWords : 0;
    const bool current =
        probe >= 9 && m >= kFixedWords && m <= probe && word(static_cast<int32_t>(m)) == m + 1;
    if (!current && !currentLayout(words)) return false;
    const int32_t n = static_cast<int32_t>(words.size());
    int32_t start = 1;
    while (start < n) {
        if (start + kFixedWords - 1 > n) return false;
        const int32_t k = word(start + 8);
        if (k < 0 || k > kMostContributions || start + kFixedWords + 2 * k - 1 > n) return false;
        const int32_t next = word(start + kFixedWords - 1 + 2 * k);
        if (next != start + kFixedWords + 2 * k) return false;
        T_PEGSTAMM r;
        std::string name;
        MOVITC(std::span<const int32_t>(words.data() + start - 1, kNameWords), name, 16);
        r.name = FIXEDTEXT::fit(name, 16);
        r.x = real(word(start + 4));
        r.y = real(word(start + 5));
        r.code = word(start + 6);
        r.kind = word(start + 7);
        r.count = k;
        for (int32_t i = 0; i < k; ++i) {
            r.volumes[static_cast<size_t>(i)] = word(start + 9 + 2 * i);
            r.weights[static_cast<size_t>(i)] = real(word(start + 10 + 2 * i));
        }
        records.push_back(r);
        start = next;
    }
    return true;
}

void PEGTYPE2PEGST(std::string_view file, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("pegtype2pegst"); };
    const std::vector<int32_t> words = packMasterRecords(PEGSTAMM.record);
    int32_t index = MEMNR(ARR::pegstamm);
    if (index != 0) MEMDEL(index, status);
    if (status != 0) return fail();
    MEMDEF(ARR::pegstamm, MEMORYMOD::kInteger, 4, static_cast<int32_t>(words.size()), 0, 0, 0, index, status);
    if (status != 0) return fail();
    MEMWTI(index, words, status);
    // The file is replaced as a whole (the old one stays until the new one
    // is complete); the array lives only for the writing.
    if (status == 0) MEMOUT(ARR::pegstamm, file, status);
    int32_t deleted = 0;
    MEMDEL(MEMNR(ARR::pegstamm), deleted);
    if (status == 0) status = deleted;
    if (status != 0) fail();
}

void PEGST2PEGTYPE(std::string_view file, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("pegst2pegtype"); };
    std::string name;
    MEMIN(name, file, status);
    if (status != 0) return fail();
    const int32_t index = MEMNR(name);
    if (index == 0 || FIXEDTEXT::trimRight(name) != ARR::pegstamm) {
        if (index != 0) {
            int32_t deleted = 0;
            MEMDEL(index, deleted);
        }
        return damaged(file, status);
    }
    int32_t type = 0;
    MEMTYP(index, type, status);
    if (status != 0) return fail();
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return fail();
    std::vector<int32_t> words;
    if (type == MEMORYMOD::kInteger && length == 4 && d1 >= 0) {
        words.resize(static_cast<size_t>(d1));
        if (!words.empty()) MEMRDI(index, words, status);
    }
    int32_t deleted = 0;
    MEMDEL(index, deleted);
    if (status == 0) status = deleted;
    if (status != 0) return fail();
    if (type != MEMORYMOD::kInteger || length != 4) return damaged(file, status);
    std::vector<T_PEGSTAMM> records;
    if (!unpackMasterRecords(std::move(words), records)) return damaged(file, status);
    ALLOCPEGSTAMM(static_cast<int32_t>(records.size()), status);
    if (status != 0) return fail();
    PEGSTAMM.record = std::move(records);
}

}  // namespace MESSSTELLEN
