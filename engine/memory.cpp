#include "memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "area.h"
#include "caterror.h"
#include "memalloc.h"
#include "utilit90.h"

namespace MEMORYMOD {
namespace {

Store g_store;

const PackedName kBlankName = [] {
    PackedName p{};
    MOVCTI("        ", p, 8);
    return p;
}();

void prepare(Store& s) {
    s.entries.assign(static_cast<size_t>(s.capacities.entries) + 1, CatalogueEntry{});
    s.locks.clear();
    s.locks.reserve(static_cast<size_t>(s.capacities.locks));
    s.order.assign(static_cast<size_t>(s.capacities.entries), 0);
}

}  // namespace

std::string CatalogueEntry::nameText() const {
    std::string text;
    MOVITC(name, text, 8);
    return text;
}

int64_t CatalogueEntry::elementCount() const {
    int64_t c = d1;
    for (int32_t d : {d2, d3, d4}) {
        if (d >= 1) c *= d;
    }
    return c;
}

Store& store() {
    if (g_store.entries.empty()) prepare(g_store);
    return g_store;
}

void configure(const Capacities& capacities) {
    g_store = Store{};
    g_store.capacities = capacities;
    prepare(g_store);
}

void reset() {
    configure(g_store.capacities);
}

CatalogueEntry& entry(int32_t index) {
    return store().entries[static_cast<size_t>(index)];
}

bool validIndex(int32_t index) {
    return index >= 1 && index <= store().capacities.entries;
}

PackedName packName(std::string_view name) {
    PackedName p{};
    MOVCTI(name.substr(0, std::min<size_t>(name.size(), 8)), p, 8);
    return p;
}

std::array<int32_t, 14> historyValues() {
    std::array<int32_t, 14> values{};
    const auto& s = store();
    for (size_t k = 0; k < 7; ++k) {
        values[2 * k] = s.history[k][0];
        values[2 * k + 1] = s.history[k][1];
    }
    return values;
}

std::span<int64_t> pool() {
    const auto& s = store();
    return AREA::words(s.poolBase, static_cast<size_t>(std::max(s.poolSize, 0)));
}

std::span<std::byte> storage(int32_t index) {
    if (!validIndex(index)) return {};
    const auto& e = entry(index);
    if (e.isFree() || e.size <= 0) return {};
    return AREA::bytes(store().poolBase + e.start - 1, static_cast<size_t>(e.size) * 8);
}

int64_t arrayAddress(int32_t index) {
    return store().poolBase + entry(index).start - 1;
}

int32_t definedCount() {
    const auto& s = store();
    int32_t n = 0;
    for (int32_t k = 1; k <= s.entryCount; ++k) n += s.entries[k].isFree() ? 0 : 1;
    return n;
}

namespace {

void recordHistory(const PackedName& name) {
    auto& s = store();
    if (s.historyCount < 7) {
        s.history[s.historyCount++] = name;
        return;
    }
    std::move(s.history.begin() + 1, s.history.end(), s.history.begin());
    s.history[6] = name;
}

int32_t find(const PackedName& name) {
    const auto& s = store();
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& e = s.entries[k];
        if (e.name[0] == name[0] && e.name[1] == name[1]) return k;
    }
    return 0;
}

// Packs the pool toward its bottom from the locked top on: every pool array
// at or above the locked top moves down in the order of its start.
void compact(int64_t base) {
    auto& s = store();
    int32_t count = 0;
    const int32_t cursor0 = s.lockedTop;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& e = s.entries[k];
        if ((e.state == 0 || e.state == -1) && !e.isFree() && e.start >= cursor0) s.order[count++] = k;
    }
    std::sort(s.order.begin(), s.order.begin() + count,
              [&s](int32_t a, int32_t b) { return s.entries[a].start < s.entries[b].start; });
    int64_t cursor = cursor0;
    for (int32_t j = 0; j < count; ++j) {
        auto& e = s.entries[s.order[j]];
        if (e.start != cursor) {
            auto from = AREA::words(base + e.start - 1, static_cast<size_t>(e.size));
            auto to = AREA::words(base + cursor - 1, static_cast<size_t>(e.size));
            std::memmove(to.data(), from.data(), from.size_bytes());
            e.start = static_cast<int32_t>(cursor);
        }
        cursor += e.size;
    }
    s.poolTop = cursor;
}

// Deletes an entry: frees its name, gives a slot back or recomputes the tops.
void deleteEntry(int32_t index) {
    auto& s = store();
    auto& e = s.entries[index];
    e.name = {0, 0};
    e.start = 0;
    if (e.state > 0) {
        MEMDEALLOC(e.state, e.size);
        e.state = 0;
        return;
    }
    s.lockedTop = MEMADRSTA();
    int32_t highest = 0;
    int64_t end = 1;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& a = s.entries[k];
        if (a.start > 0 && a.state <= 0 && !a.isFree() && a.start > highest) {
            highest = a.start;
            end = static_cast<int64_t>(a.start) + a.size;
        }
    }
    s.poolTop = std::max<int64_t>(s.lockedTop, end);
}

void zeroWords(int32_t index) {
    auto bytes = storage(index);
    std::memset(bytes.data(), 0, bytes.size());
}

}  // namespace

}  // namespace MEMORYMOD

using namespace MEMORYMOD;

void MEMOPN(int32_t words, int32_t& status) {
    auto& s = store();
    if (!s.closed) {
        status = 0;
        return;
    }
    s.closed = false;
    s.zeroFill = false;
    std::fill(s.entries.begin(), s.entries.end(), CatalogueEntry{});
    s.locks.clear();
    AREABOPN("memopn", status);
    if (status != 0) {
        CATERR("memopn");
        return;
    }
    s.poolBase = IAREA(static_cast<int64_t>(words) - 1);
    s.poolSize = words - 1;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords < 0) {
        CatValues v;
        v.i(AREA::missingKilobytes(freeWords));
        CATMESS("REFOPN", 8, v, status);
        if (status != 0) {
            CATERR("memopn");
            return;
        }
    }
    s.entryCount = 0;
    s.poolTop = 1;
    s.peakEntryCount = 0;
    s.peakPoolTop = 0;
    s.historyCount = 0;
    s.lockedTop = 1;
    AREA::state().chunkCount = 0;
    s.history.fill(kBlankName);
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    GIBDAT(year, month, day);
    GIBTIM(hour, minute, second, hundredths);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day % 100, month % 100, year % 10000);
    s.openDate = text;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", hour % 100, minute % 100, second % 100,
                  hundredths % 100);
    s.openTime = text;
    status = 0;
}

void MEMCLS(int32_t& status) {
    auto& s = store();
    if (s.closed) {
        status = 0;
        return;
    }
    s.closed = true;
    AREABCLS("memopn", status);
    if (status != 0) {
        CATERR("memcls");
        return;
    }
    AREA::state().areaTop = 1;
    AREA::state().chunkCount = -1;
    status = 0;
}

int32_t MEMNR(std::string_view name) {
    const PackedName packed = packName(name);
    recordHistory(packed);
    return find(packed);
}

void MEMDF(std::span<int64_t> pool, std::string_view name, int32_t type, int32_t length, int32_t d1,
           int32_t d2, int32_t d3, int32_t d4, int32_t& index, int32_t& status) {
    auto& s = store();
    const int64_t base = AREA::wordAddress(pool.data());
    // Words of the array: element count times length, rounded up to words.
    int64_t count = d1;
    for (int32_t d : {d2, d3, d4}) {
        if (d >= 1 && count <= std::numeric_limits<int32_t>::max()) count *= d;
    }
    const int64_t words = (count * std::max(length, 0) + 7) / 8;
    if (length < 1 || d1 < 1 || length >= kTypeFactor || count > std::numeric_limits<int32_t>::max() ||
        words >= std::numeric_limits<int32_t>::max()) {
        CATMESS("REFOPN", 20, CatValues{}, status);
        CATERR("memdf");
        return;
    }
    const int32_t size = static_cast<int32_t>(words);
    const PackedName packed = packName(name);
    const int32_t typeLength = type * kTypeFactor + length;
    if (const int32_t old = find(packed); old != 0) {
        const auto& e = s.entries[old];
        if (e.typeLength == typeLength && e.d1 == d1 && e.d2 == d2 && e.d3 == d3 && e.d4 == d4) {
            index = old;
            status = 0;
            return;
        }
        deleteEntry(old);
    }
    int32_t taken = 0;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        if (s.entries[k].isFree()) {
            taken = k;
            break;
        }
    }
    if (taken == 0) {
        if (s.entryCount >= s.capacities.entries) {
            if (s.capacities.announceFullCatalogue) {
                ERRORLOGMOD::OUTMESS("nfield: " + std::to_string(s.capacities.entries));
                ERRORLOGMOD::OUTMESS("ifld:   " + std::to_string(s.entryCount));
            }
            index = 0;
            CATMESS("REFOPN", 32, CatValues{}, status);
            CATERR("memdf");
            return;
        }
        taken = ++s.entryCount;
        s.peakEntryCount = std::max(s.peakEntryCount, s.entryCount);
    }
    auto& e = s.entries[taken];
    e.name = packed;
    if (s.poolTop + size - 1 > s.poolSize) compact(base);
    if (s.poolTop + size - 1 > s.poolSize) {
        int32_t slotStatus = 0;
        MEMALLOC(taken, size, type, length, d1, d2, d3, d4, slotStatus);
        if (slotStatus > 0) {
            e.name = {0, 0};
            status = slotStatus;
            CATERR("memdf");
            return;
        }
    } else {
        e.start = static_cast<int32_t>(s.poolTop);
        e.typeLength = typeLength;
        e.d1 = d1;
        e.d2 = d2;
        e.d3 = d3;
        e.d4 = d4;
        e.size = size;
        e.state = 0;
        s.poolTop = e.start + static_cast<int64_t>(size);
        s.peakPoolTop = std::max(s.peakPoolTop, s.poolTop);
    }
    if (s.zeroFill) zeroWords(taken);
    index = taken;
    status = 0;
}

void MEMDEF(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
            int32_t d4, int32_t& index, int32_t& status) {
    MEMDF(pool(), name, type, length, d1, d2, d3, d4, index, status);
    if (status != 0) CATERR("memdef");
}

void MEMINT(std::string_view /*name*/, std::span<int64_t> pool, int32_t index, int32_t start, int32_t words,
            int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3, int32_t d4) {
    if (!validIndex(index)) return;
    auto& s = store();
    auto& e = s.entries[index];
    e.start = start;
    e.typeLength = type * kTypeFactor + length;
    e.d1 = d1;
    e.d2 = d2;
    e.d3 = d3;
    e.d4 = d4;
    e.size = words;
    e.state = 0;
    if (s.zeroFill && words > 0) {
        auto w = AREA::words(AREA::wordAddress(pool.data()) + s.poolTop - 1, static_cast<size_t>(words));
        std::fill(w.begin(), w.end(), 0);
    }
    s.poolTop += words;
    s.peakPoolTop = std::max(s.peakPoolTop, s.poolTop);
}

void MEMDEL(int32_t index, int32_t& status) {
    if (!validIndex(index)) {
        const auto values = historyValues();
        CATMESS("REFOPN", 14, values, 14, status);
        CATERR("memdel");
        return;
    }
    deleteEntry(index);
    status = 0;
}

void MEMDL(int32_t index) {
    if (validIndex(index)) deleteEntry(index);
}

void MEMADU(std::span<int64_t> pool, std::string_view name, int64_t& address, int32_t& status) {
    auto& s = store();
    const int64_t base = AREA::wordAddress(pool.data());
    const int32_t index = MEMNR(name);
    if (index == 0) {
        CatValues v;
        v.a(name, 8);
        CATMESS("REFOPN", 96, v, status);
        CATERR("memadu");
        return;
    }
    if (static_cast<int32_t>(s.locks.size()) >= s.capacities.locks) {
        CatValues v;
        v.a(name, 8);
        CATMESS("REFOPN", 104, v, status);
        CATERR("memadu");
        return;
    }
    const auto& area = AREA::state();
    const std::string_view block = area.depth > 0 ? std::string_view(area.blocks[area.depth].name) : "";
    s.locks.push_back(LockRecord{index, area.depth, packName(block)});
    auto& e = s.entries[index];
    if (e.state == 0) e.state = -1;
    if (e.state == -1 && static_cast<int64_t>(e.start) + e.size > s.lockedTop) {
        compact(base);
        s.lockedTop = std::max(s.lockedTop, e.start + e.size);
    }
    address = base + e.start - 1;
    status = 0;
}

void MEMADR(std::string_view name, int64_t& address, int32_t& status) {
    MEMADU(pool(), name, address, status);
    if (status != 0) CATERR("memadr");
}

int32_t MEMADRSTA() {
    const auto& s = store();
    int32_t top = 1;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& e = s.entries[k];
        if (e.start > 0 && e.state == -1 && !e.isFree()) top = std::max(top, e.start + e.size);
    }
    return top;
}

void MEMADRSTU(int32_t& lockedTop) {
    lockedTop = MEMADRSTA();
}

void MEMROI(std::span<int64_t> pool, int32_t& status) {
    compact(AREA::wordAddress(pool.data()));
    status = 0;
}

// ===========================================================================
// Element and section access
// ===========================================================================

namespace MEMORYMOD {
namespace {

// Bounds and dimension count of the last section call, and the text buffer
// of short character sections.
std::array<int32_t, 8> g_bounds{};
int32_t g_dimensions = 0;
std::array<char, 80> g_text{};

void showHistoryMessage(int32_t number, int32_t& status) {
    const auto values = historyValues();
    CATMESS("REFOPN", number, values, 14, status);
}

// Index check of the typed operations: a catalogue index outside the
// catalogue, or of a free entry, names no array.
bool checkIndex(int32_t index, const char* label, int32_t& status) {
    if (validIndex(index) && !entry(index).isFree()) return true;
    showHistoryMessage(12, status);
    CATERR(label);
    return false;
}

// Stamps an untyped array with the type of its first typed access.
void stamp(CatalogueEntry& e, int32_t type) {
    if (e.typeLength < kTypeFactor) e.typeLength += type * kTypeFactor;
}

// Moves a section between an array and a buffer of bufferBytes bytes.
void transferSection(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                     int32_t type, const std::array<int32_t, 8>& b, int32_t dimensions, int32_t& status) {
    auto& e = entry(index);
    stamp(e, type);
    const int64_t length = e.elementLength();
    const int64_t run = static_cast<int64_t>(b[1]) - b[0] + 1;
    if (run <= 0) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    const int32_t n = std::clamp(dimensions, 1, 4);
    // Element position p = (i1 - 1) + c2 (i2 - 1) + c3 (i3 - 1) + c4 (i4 - 1).
    const std::array<int64_t, 4> coefficient{1, e.d1, static_cast<int64_t>(e.d1) * e.d2,
                                             static_cast<int64_t>(e.d1) * e.d2 * e.d3};
    int64_t lowest = b[0] - 1;
    int64_t highest = b[0] - 1;
    int64_t runs = 1;
    for (int32_t k = 1; k < n; ++k) {
        const int64_t lo = b[2 * k];
        const int64_t hi = b[2 * k + 1];
        if (hi < lo) {
            status = 0;  // an empty range above dimension 1 moves nothing
            return;
        }
        runs *= hi - lo + 1;
        const int64_t a = coefficient[k] * (lo - 1);
        const int64_t z = coefficient[k] * (hi - 1);
        lowest += std::min(a, z);
        highest += std::max(a, z);
    }
    // The section must lie inside the array's words and fit the buffer.
    const auto bytes = storage(index);
    if (lowest < 0 || (highest + run) * length > static_cast<int64_t>(bytes.size()) ||
        runs * run * length > static_cast<int64_t>(bufferBytes)) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    std::byte* array = AREA::bytes(base + e.start - 1, bytes.size()).data();
    const size_t runBytes = static_cast<size_t>(run * length);
    const int32_t lo2 = n > 1 ? b[2] : 1, hi2 = n > 1 ? b[3] : 1;
    const int32_t lo3 = n > 2 ? b[4] : 1, hi3 = n > 2 ? b[5] : 1;
    const int32_t lo4 = n > 3 ? b[6] : 1, hi4 = n > 3 ? b[7] : 1;
    std::byte* cursor = buffer;
    for (int64_t i4 = lo4; i4 <= hi4; ++i4) {
        for (int64_t i3 = lo3; i3 <= hi3; ++i3) {
            for (int64_t i2 = lo2; i2 <= hi2; ++i2) {
                int64_t p = b[0] - 1;
                if (n > 1) p += coefficient[1] * (i2 - 1);
                if (n > 2) p += coefficient[2] * (i3 - 1);
                if (n > 3) p += coefficient[3] * (i4 - 1);
                std::byte* element = array + p * length;
                if (direction == 2) {
                    std::memcpy(element, cursor, runBytes);
                } else {
                    std::memcpy(cursor, element, runBytes);
                }
                cursor += runBytes;
            }
        }
    }
    status = 0;
}

// One numeric or logical section form.
void sectionForm(int32_t index, std::byte* buffer, size_t bufferBytes, int32_t direction, int32_t type,
                 const std::array<int32_t, 8>& bounds, int32_t dimensions, const char* label,
                 int32_t& status) {
    g_bounds = bounds;
    g_dimensions = dimensions;
    if (!checkIndex(index, label, status)) return;
    transferSection(store().poolBase, buffer, bufferBytes, index, direction, type, bounds, dimensions,
                    status);
    if (status != 0) CATERR(label);
}

// Characters of a character section: element length times the extents.
int64_t sectionCharacters(int32_t index, const std::array<int32_t, 8>& b, int32_t dimensions) {
    int64_t m = entry(index).elementLength();
    for (int32_t k = 0; k < dimensions; ++k) m *= static_cast<int64_t>(b[2 * k + 1]) - b[2 * k] + 1;
    return m;
}

void characterWrite(int32_t index, std::string_view text, const std::array<int32_t, 8>& bounds,
                    int32_t dimensions, int32_t& status) {
    static constexpr const char* kLabel = "memwcp";
    if (!checkIndex(index, kLabel, status)) return;
    g_bounds = bounds;
    g_dimensions = dimensions;
    const int64_t m = std::max<int64_t>(sectionCharacters(index, bounds, dimensions), 0);
    auto copyIn = [&text, m](std::byte* target) {
        const size_t have = std::min<size_t>(text.size(), static_cast<size_t>(m));
        std::memcpy(target, text.data(), have);
        std::memset(target + have, ' ', static_cast<size_t>(m) - have);
    };
    if (m <= static_cast<int64_t>(g_text.size())) {
        auto* target = reinterpret_cast<std::byte*>(g_text.data());
        copyIn(target);
        transferSection(store().poolBase, target, g_text.size(), index, 2, kCharacter, bounds, dimensions,
                        status);
        if (status != 0) CATERR(kLabel);
        return;
    }
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    copyIn(chunk.data());
    transferSection(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, bounds, dimensions,
                    status);
    int32_t closeStatus = 0;
    AREABCLS("memtxt", closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(kLabel);
}

void characterRead(int32_t index, std::string& text, const std::array<int32_t, 8>& bounds, int32_t dimensions,
                   int32_t& status) {
    static constexpr const char* kLabel = "memrcp";
    if (!checkIndex(index, kLabel, status)) return;
    g_bounds = bounds;
    g_dimensions = dimensions;
    const int64_t m = std::max<int64_t>(sectionCharacters(index, bounds, dimensions), 0);
    std::fill(text.begin(), text.end(), ' ');
    auto copyOut = [&text, m](const std::byte* source) {
        const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(m));
        std::memcpy(text.data(), source, n);
    };
    if (m <= static_cast<int64_t>(g_text.size())) {
        auto* source = reinterpret_cast<std::byte*>(g_text.data());
        transferSection(store().poolBase, source, g_text.size(), index, 1, kCharacter, bounds, dimensions,
                        status);
        if (status != 0) {
            CATERR(kLabel);
            return;
        }
        copyOut(source);
        return;
    }
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    transferSection(store().poolBase, chunk.data(), chunk.size(), index, 1, kCharacter, bounds, dimensions,
                    status);
    if (status == 0) copyOut(chunk.data());
    int32_t closeStatus = 0;
    AREABCLS("memtxt", closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(kLabel);
}

}  // namespace
}  // namespace MEMORYMOD

void MEMRWP(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
            int32_t type, const std::array<int32_t, 8>& bounds, int32_t dimensions, int32_t& status) {
    transferSection(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                    bounds, dimensions, status);
}

void MEMATB(const void* source, void* target, int64_t count) {
    if (count > 0) std::memmove(target, source, static_cast<size_t>(count));
}
void MEMATB4(const void* source, void* target, int64_t count) {
    if (count > 0) std::memmove(target, source, static_cast<size_t>(count) * 4);
}
void MEMATB8(const void* source, void* target, int64_t count) {
    if (count > 0) std::memmove(target, source, static_cast<size_t>(count) * 8);
}

// The four forms of a numeric or logical family. Write forms only read the
// caller's buffer.
#define VELDRA_MEM_SECTION_BODIES(READ, WRITE, T, TYPE, RLABEL, WLABEL)                                      \
    void READ##1(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t & status) {           \
        sectionForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, TYPE,        \
                    {lo1, hi1, 1, 1, 1, 1, 1, 1}, 1, RLABEL, status);                                        \
    }                                                                                                        \
    void READ##2(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,     \
                 int32_t & status) {                                                                         \
        sectionForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, TYPE,        \
                    {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, RLABEL, status);                                    \
    }                                                                                                        \
    void READ##3(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,     \
                 int32_t lo3, int32_t hi3, int32_t & status) {                                               \
        sectionForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, TYPE,        \
                    {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, RLABEL, status);                                \
    }                                                                                                        \
    void READ##4(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,     \
                 int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t & status) {                     \
        sectionForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, TYPE,        \
                    {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, RLABEL, status);                            \
    }                                                                                                        \
    void WRITE##1(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t & status) {    \
        sectionForm(index, reinterpret_cast<std::byte*>(const_cast<T*>(buffer.data())), buffer.size_bytes(), \
                    2, TYPE, {lo1, hi1, 1, 1, 1, 1, 1, 1}, 1, WLABEL, status);                               \
    }                                                                                                        \
    void WRITE##2(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,           \
                  int32_t hi2, int32_t & status) {                                                           \
        sectionForm(index, reinterpret_cast<std::byte*>(const_cast<T*>(buffer.data())), buffer.size_bytes(), \
                    2, TYPE, {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, WLABEL, status);                           \
    }                                                                                                        \
    void WRITE##3(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,           \
                  int32_t hi2, int32_t lo3, int32_t hi3, int32_t & status) {                                 \
        sectionForm(index, reinterpret_cast<std::byte*>(const_cast<T*>(buffer.data())), buffer.size_bytes(), \
                    2, TYPE, {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, WLABEL, status);                       \
    }                                                                                                        \
    void WRITE##4(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,           \
                  int32_t hi2, int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t & status) {       \
        sectionForm(index, reinterpret_cast<std::byte*>(const_cast<T*>(buffer.data())), buffer.size_bytes(), \
                    2, TYPE, {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, WLABEL, status);                   \
    }

VELDRA_MEM_SECTION_BODIES(MEMRI, MEMWI, int32_t, kInteger, "memrip", "memwip")
VELDRA_MEM_SECTION_BODIES(MEMRR, MEMWR, float, kReal, "memrrp", "memwrp")
VELDRA_MEM_SECTION_BODIES(MEMRD, MEMWD, double, kDouble, "memrdp", "memwdp")
VELDRA_MEM_SECTION_BODIES(MEMRL, MEMWL, LogicalWord, kLogical, "memrlp", "memwlp")
#undef VELDRA_MEM_SECTION_BODIES

void MEMRC1(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t& status) {
    characterRead(index, text, {lo1, hi1, 1, 1, 1, 1, 1, 1}, 1, status);
}
void MEMRC2(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t& status) {
    characterRead(index, text, {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, status);
}
void MEMRC3(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, int32_t lo3,
            int32_t hi3, int32_t& status) {
    characterRead(index, text, {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, status);
}
void MEMRC4(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, int32_t lo3,
            int32_t hi3, int32_t lo4, int32_t hi4, int32_t& status) {
    characterRead(index, text, {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, status);
}
void MEMWC1(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t& status) {
    characterWrite(index, text, {lo1, hi1, 1, 1, 1, 1, 1, 1}, 1, status);
}
void MEMWC2(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t& status) {
    characterWrite(index, text, {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, status);
}
void MEMWC3(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t lo3, int32_t hi3, int32_t& status) {
    characterWrite(index, text, {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, status);
}
void MEMWC4(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t& status) {
    characterWrite(index, text, {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, status);
}

// ===========================================================================
// Whole-array transfer
// ===========================================================================

namespace MEMORYMOD {
namespace {

// Moves a whole array; a buffer smaller than the array is refused.
void transferWhole(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                   int32_t type, int32_t& status) {
    if (!validIndex(index) || entry(index).isFree()) {
        status = 0;
        return;
    }
    GEOTIME(1, "memrw");
    auto& e = entry(index);
    stamp(e, type);
    const int64_t count = std::max<int64_t>(e.byteCount(), 0);
    if (direction == 1 || direction == 2) {
        if (count > static_cast<int64_t>(bufferBytes) || count > static_cast<int64_t>(e.size) * 8) {
            GEOTIME(2, "memrw");
            showHistoryMessage(40, status);
            CATERR("memrw");
            return;
        }
        std::byte* array = AREA::bytes(base + e.start - 1, static_cast<size_t>(count)).data();
        if (direction == 2) {
            MEMATB(buffer, array, count);
        } else {
            MEMATB(array, buffer, count);
        }
    }
    GEOTIME(2, "memrw");
    status = 0;
}

void wholeForm(int32_t index, std::byte* buffer, size_t bufferBytes, int32_t direction, int32_t type,
               const char* label, int32_t& status) {
    if (!checkIndex(index, label, status)) return;
    transferWhole(store().poolBase, buffer, bufferBytes, index, direction, type, status);
    if (status != 0) CATERR(label);
}

template <class T>
std::byte* writable(std::span<const T> buffer) {
    return reinterpret_cast<std::byte*>(const_cast<T*>(buffer.data()));
}

}  // namespace
}  // namespace MEMORYMOD

void MEMRW(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
           int32_t type, int32_t& status) {
    transferWhole(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                  status);
}

void MEMRDI(int32_t index, std::span<int32_t> buffer, int32_t& status) {
    wholeForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, kInteger, "memrdi",
              status);
}
void MEMRDR(int32_t index, std::span<float> buffer, int32_t& status) {
    wholeForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, kReal, "memrdr",
              status);
}
void MEMRDD(int32_t index, std::span<double> buffer, int32_t& status) {
    wholeForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, kDouble, "memrdd",
              status);
}
void MEMRDL(int32_t index, std::span<LogicalWord> buffer, int32_t& status) {
    wholeForm(index, reinterpret_cast<std::byte*>(buffer.data()), buffer.size_bytes(), 1, kLogical, "memrdl",
              status);
}
void MEMWTI(int32_t index, std::span<const int32_t> buffer, int32_t& status) {
    wholeForm(index, writable(buffer), buffer.size_bytes(), 2, kInteger, "memwti", status);
}
void MEMWTR(int32_t index, std::span<const float> buffer, int32_t& status) {
    wholeForm(index, writable(buffer), buffer.size_bytes(), 2, kReal, "memwtr", status);
}
void MEMWTD(int32_t index, std::span<const double> buffer, int32_t& status) {
    wholeForm(index, writable(buffer), buffer.size_bytes(), 2, kDouble, "memwtd", status);
}
void MEMWTL(int32_t index, std::span<const LogicalWord> buffer, int32_t& status) {
    wholeForm(index, writable(buffer), buffer.size_bytes(), 2, kLogical, "memwtl", status);
}

void MEMRDC(int32_t index, std::string& text, int32_t& status) {
    static constexpr const char* kLabel = "memrdc";
    if (!checkIndex(index, kLabel, status)) return;
    const int64_t m = std::max<int64_t>(entry(index).byteCount(), 0);
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 1, kCharacter, status);
    if (status == 0)
        std::memcpy(text.data(), chunk.data(), std::min<size_t>(text.size(), static_cast<size_t>(m)));
    int32_t closeStatus = 0;
    AREABCLS("memtxt", closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(kLabel);
}

void MEMWTC(int32_t index, std::string_view text, int32_t& status) {
    static constexpr const char* kLabel = "memwtc";
    if (!checkIndex(index, kLabel, status)) return;
    const int64_t m = std::max<int64_t>(entry(index).byteCount(), 0);
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    const size_t have = std::min<size_t>(text.size(), static_cast<size_t>(m));
    std::memcpy(chunk.data(), text.data(), have);
    std::memset(chunk.data() + have, ' ', static_cast<size_t>(m) - have);
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, status);
    int32_t closeStatus = 0;
    AREABCLS("memtxt", closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(kLabel);
}
