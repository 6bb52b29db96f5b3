// Memory store: the store record, the catalogue, definition and deletion of
// arrays, locking by word address and compaction of the word pool.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#include "area.h"
#include "foundation/base/caterror.h"
#include "memalloc.h"
#include "memory.h"
#include "memory_internal.h"
#include "foundation/base/parallel.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace MEMORYMOD {
namespace {

// The most fresh pool words above the top whose pages get their first write
// with those of a new array (32 MB): the arrays of a model of 1,000,000
// volumes take 4 to 8 MB each, too little for a share of the cores.
constexpr int64_t kTouchAheadWords = int64_t{4} << 20;

Store g_store;

const PackedName kBlankName = [] {
    PackedName p{};
    MOVCTI("        ", p, 8);
    return p;
}();

// The empty catalogue: no entry taken, no name indexed.
void clearCatalogue(Store& s) {
    std::fill(s.entries.begin(), s.entries.end(), CatalogueEntry{});
    s.nameIndex.clear();
    // Index 128 falls in word 2, so 128 entries need three words, which is what 128 / 64 + 1
    // gives. All bits start at 0 even though every entry is free: a bit marks only an entry that
    // was taken and given back, and MEMDF reaches untouched entries by raising the entry count.
    s.freeEntries.assign(static_cast<size_t>(s.capacities.entries) / 64 + 1, 0);
    s.poolTopExact = true;
}

void prepare(Store& s) {
    // Catalogue indices start at 1, so one element more than the capacity is held and element 0
    // stays unused. It also keeps the vector from ever being empty, which is how store() tells a
    // prepared store.
    s.entries.assign(static_cast<size_t>(s.capacities.entries) + 1, CatalogueEntry{});
    s.locks.clear();
    s.locks.reserve(static_cast<size_t>(s.capacities.locks));
    // The work list of compact has its full size from the start, so packing the pool can write
    // order[count++] without growing it.
    s.order.assign(static_cast<size_t>(s.capacities.entries), 0);
    s.nameIndex.reserve(static_cast<size_t>(s.capacities.entries));
    clearCatalogue(s);
}

uint64_t nameKey(const PackedName& name) {
    // The inner casts to uint32_t stop a negative word from spreading its sign. The words 1 and -1
    // give 0x00000001FFFFFFFF; without the cast of the second word its sign bits would cover the
    // first, and different names would share a key.
    return (static_cast<uint64_t>(static_cast<uint32_t>(name[0])) << 32) | static_cast<uint32_t>(name[1]);
}

void markFree(Store& s, int32_t index, bool free) {
    // Index 70 is bit 6 of word 1.
    uint64_t& word = s.freeEntries[static_cast<size_t>(index) / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    word = free ? (word | bit) : (word & ~bit);
}

// The lowest free entry among 1 to the entry count, 0 if none.
int32_t lowestFree(const Store& s) {
    for (size_t w = 0; w < s.freeEntries.size(); ++w) {
        if (s.freeEntries[w] == 0) continue;
        const int32_t index = static_cast<int32_t>(64 * w) + std::countr_zero(s.freeEntries[w]);
        // Words and bits are searched upward, so if the first marked index already lies above the
        // entry count, no lower one is free and the answer is 0.
        return index <= s.entryCount ? index : 0;
    }
    return 0;
}

}  // namespace

// Names are to be changed through here only, because the entry, the name index and the free bits
// have to agree. The packed name {0, 0} frees the entry; its shape and state are left to the
// caller.
void setName(int32_t index, const PackedName& name) {
    auto& s = store();
    CatalogueEntry& e = s.entries[static_cast<size_t>(index)];
    if (!e.isFree()) {
        const auto at = s.nameIndex.find(nameKey(e.name));
        // With a name held twice, the index points to the lower entry. Renaming the higher one
        // must not remove that record, hence the comparison with index.
        if (at != s.nameIndex.end() && at->second == index) s.nameIndex.erase(at);
    }
    e.name = name;
    const bool free = e.isFree();
    markFree(s, index, free);
    // A name taken twice (only a caller's own writes can do that) is found
    // at its lower index, as a scan of the catalogue finds it.
    if (!free) {
        auto [at, added] = s.nameIndex.try_emplace(nameKey(name), index);
        if (!added && index < at->second) at->second = index;
    }
}

std::string CatalogueEntry::nameText() const {
    std::string text;
    MOVITC(name, text, 8);
    return text;
}

void CatalogueEntry::setShape(int32_t first, int32_t typeAndLength, int32_t e1, int32_t e2, int32_t e3,
                              int32_t e4, int32_t words, int32_t how) {
    start = first;
    typeLength = typeAndLength;
    d1 = e1;
    d2 = e2;
    d3 = e3;
    d4 = e4;
    size = words;
    state = how;
}

int64_t CatalogueEntry::elementCount() const {
    int64_t c = d1;
    for (int32_t d : {d2, d3, d4}) {
        // An extent below 1 means an unused dimension and is left out, so 3, 4, 0, 0 counts 12
        // elements. The first extent is taken as it is. The product is formed in 64 bits.
        if (d >= 1) c *= d;
    }
    return c;
}

Store& store() {
    // The first use prepares the store, so callers need no set-up call before they read the
    // catalogue.
    if (g_store.entries.empty()) prepare(g_store);
    return g_store;
}

void configure(const Capacities& capacities) {
    clearLookupProbe();
    g_store = Store{};
    g_store.capacities = capacities;
    prepare(g_store);
}

void reset() {
    configure(g_store.capacities);
}

CatalogueEntry& entry(int32_t index) {
    // The index is not checked here. Callers test validIndex first where it comes from outside.
    return store().entries[static_cast<size_t>(index)];
}

bool validIndex(int32_t index) {
    // The bound is the capacity and not the entry count, so a valid index may still belong to a
    // free entry.
    return index >= 1 && index <= store().capacities.entries;
}

PackedName packName(std::string_view name) {
    PackedName p{};
    // Only the first 8 characters count: two names that agree in them mean the same array.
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
    // MEMOPN sets the pool size to words - 1, which is -1 for a request of 0 words; the maximum
    // turns that into an empty span.
    return AREA::words(s.poolBase, static_cast<size_t>(std::max(s.poolSize, 0)));
}

std::span<std::byte> storage(int32_t index) {
    if (!validIndex(index)) return {};
    const auto& e = entry(index);
    if (e.isFree() || e.size <= 0) return {};
    // Starts count from 1 relative to the pool base, so start 1 is the base word itself. Sizes are
    // in words of 8 bytes.
    return AREA::bytes(store().poolBase + e.start - 1, static_cast<size_t>(e.size) * 8);
}

int64_t arrayAddress(int32_t index) {
    // The address holds only until the next compaction unless the array is locked, since compact
    // changes the start of unlocked arrays.
    return store().poolBase + entry(index).start - 1;
}

int32_t definedCount() {
    const auto& s = store();
    int32_t n = 0;
    for (int32_t k = 1; k <= s.entryCount; ++k) n += s.entries[k].isFree() ? 0 : 1;
    return n;
}

void recordHistory(const PackedName& name) {
    auto& s = store();
    if (s.historyCount < 7) {
        s.history[s.historyCount++] = name;
        return;
    }
    // With all seven places in use, the names move one place toward the front and the newest takes
    // the last, so the history stays in the order of the look-ups.
    std::move(s.history.begin() + 1, s.history.end(), s.history.begin());
    s.history[6] = name;
}

int32_t find(const PackedName& name) {
    const auto& s = store();
    // The name of a free entry finds the first free one.
    if (name[0] == 0 && name[1] == 0) return lowestFree(s);
    const auto at = s.nameIndex.find(nameKey(name));
    return at == s.nameIndex.end() || at->second > s.entryCount ? 0 : at->second;
}

namespace {
LookupProbe g_probe;
}  // namespace

LookupProbe& lookupProbe() {
    return g_probe;
}

void clearLookupProbe() {
    g_probe = LookupProbe{};
}

int32_t lookUp(const PackedName& name) {
    // The probe can record the names asked for or make one array appear absent. Without either,
    // the text conversion is skipped. MEMDF calls find directly, so a hidden array is still
    // recognised when it is defined again.
    if (g_probe.recording || !g_probe.hidden.empty()) {
        std::string text;
        MOVITC(name, text, 8);
        // Trailing blanks go, so the probe compares and lists bare names. For an all-blank name
        // the search yields npos, and npos + 1 is 0, which erases the whole text.
        text.erase(text.find_last_not_of(' ') + 1);
        // A hidden name returns before the recording, so it appears in neither list.
        if (!g_probe.hidden.empty() && text == g_probe.hidden) return 0;
        const int32_t index = find(name);
        if (g_probe.recording) {
            auto once = [&](std::vector<std::string>& list) {
                if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
            };
            once(g_probe.names);
            if (index != 0) once(g_probe.found);
        }
        return index;
    }
    return find(name);
}

// Packs the pool toward its bottom from the locked top on: every pool array
// at or above the locked top moves down in the order of its start.
void compact(int64_t base) {
    auto& s = store();
    int32_t count = 0;
    const int32_t cursor0 = s.lockedTop;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& e = s.entries[k];
        // Arrays with a positive state live in slots outside the pool and are passed over, and
        // those below the locked top keep their place because their addresses may have been handed
        // out.
        if ((e.state == 0 || e.state == -1) && !e.isFree() && e.start >= cursor0) s.order[count++] = k;
    }
    // Rising starts are essential: each array then moves down onto words that the arrays before it
    // have already left. In another order a move could overwrite an array still waiting.
    std::sort(s.order.begin(), s.order.begin() + count,
              [&s](int32_t a, int32_t b) { return s.entries[a].start < s.entries[b].start; });
    int64_t cursor = cursor0;
    for (int32_t j = 0; j < count; ++j) {
        auto& e = s.entries[s.order[j]];
        // With a locked top of 1 and arrays of 10 words at 1 and 5 words at 21, the first stays,
        // the second moves to 11 and the pool top becomes 16. Source and target overlap when an
        // array moves by less than its own size.
        if (e.start != cursor) {
            auto from = AREA::words(base + e.start - 1, static_cast<size_t>(e.size));
            auto to = AREA::words(base + cursor - 1, static_cast<size_t>(e.size));
            PARALLEL::copy(from.data(), to.data(), from.size_bytes());
            e.start = static_cast<int32_t>(cursor);
        }
        cursor += e.size;
    }
    s.poolTop = cursor;
    s.poolTopExact = true;
}

namespace {

// The locked top: the end of the highest locked array, 1 without any. Only
// arrays that a lock record names are locked, so the records are searched
// instead of the catalogue.
int32_t lockedTopOfRecords() {
    const auto& s = store();
    int32_t top = 1;
    for (const LockRecord& r : s.locks) {
        // A record may outlive its array. Once the entry has been freed, it no longer holds the
        // locked top up.
        if (!validIndex(r.index)) continue;
        const auto& e = s.entries[static_cast<size_t>(r.index)];
        if (e.start > 0 && e.state == -1 && !e.isFree()) top = std::max(top, e.start + e.size);
    }
    return top;
}

}  // namespace

// Deletes an entry: frees its name, gives a slot back or recomputes the tops.
void deleteEntry(int32_t index) {
    auto& s = store();
    auto& e = s.entries[index];
    // The end is taken before the start is cleared, as it decides below whether the tops need a
    // search.
    const int64_t end = static_cast<int64_t>(e.start) + e.size;
    setName(index, {0, 0});
    e.start = 0;
    // A positive state is the slot number that MEMDEALLOC needs, so it is cleared only after the
    // call. The array took no pool words, so both tops stay as they are.
    if (e.state > 0) {
        MEMDEALLOC(e.state, e.size);
        e.state = 0;
        return;
    }
    // The name is already free here, so the deleted array no longer counts even if a lock record
    // still names it.
    s.lockedTop = MEMADRSTA();
    // An array below the top leaves the pool top where it is: the highest
    // array still ends there, and every locked array ends below it.
    if (s.poolTopExact && end < s.poolTop) return;
    int32_t highest = 0;
    int64_t top = 1;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& a = s.entries[k];
        if (a.start > 0 && a.state <= 0 && !a.isFree() && a.start > highest) {
            highest = a.start;
            top = static_cast<int64_t>(a.start) + a.size;
        }
    }
    // If the array at 21 to 30 goes and the next lower one fills 1 to 10, the top falls from 31 to
    // 11. Gaps further down remain until compact closes them.
    s.poolTop = std::max<int64_t>(s.lockedTop, top);
    s.poolTopExact = true;
}

int32_t usedDimensions(const CatalogueEntry& e) {
    // The highest extent in use decides, even if a lower one is 0: extents 4, 0, 5, 0 make three
    // dimensions.
    if (e.d4 >= 1) return 4;
    if (e.d3 >= 1) return 3;
    if (e.d2 >= 1) return 2;
    return 1;
}

namespace {

void zeroWords(int32_t index) {
    auto bytes = storage(index);
    std::memset(bytes.data(), 0, bytes.size());
}

}  // namespace

}  // namespace MEMORYMOD

using namespace MEMORYMOD;

void MEMOPN(int32_t words, int32_t& status) {
    auto& s = store();
    // Opening an open store succeeds and changes nothing, so its arrays survive a second call.
    if (!s.closed) {
        status = 0;
        return;
    }
    s.closed = false;
    s.zeroFill = false;
    clearCatalogue(s);
    s.locks.clear();
    // The block opened here bears the name under which MEMCLS closes it again.
    AREABOPN("memopn", status);
    if (status != 0) {
        CATERR("memopn");
        return;
    }
    s.poolBase = IAREA(static_cast<int64_t>(words) - 1);
    s.poolSize = words - 1;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    // A negative count is the shortage. Opening goes on if the message leaves status at 0.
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
    // The pool top is the first free word and not the last used one, so an empty pool has top 1.
    s.poolTop = 1;
    s.peakEntryCount = 0;
    s.peakPoolTop = 0;
    s.touchedTop = 1;
    s.historyCount = 0;
    s.lockedTop = 1;
    AREA::state().chunkCount = 0;
    s.history.fill(kBlankName);
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    GIBDAT(year, month, day);
    stampTime(hour, minute, second, hundredths);
    char text[32];
    // The remainders limit the digits of each part. The date takes 10 characters and the time 11,
    // the widths of their columns in the catalogue listing.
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
    return lookUp(packed);
}

void MEMDF(std::span<int64_t> pool, std::string_view name, int32_t type, int32_t length, int32_t d1,
           int32_t d2, int32_t d3, int32_t d4, int32_t& index, int32_t& status) {
    auto& s = store();
    const int64_t base = AREA::wordAddress(pool.data());
    // Words of the array: element count times length, rounded up to words.
    int64_t count = d1;
    // Multiplying stops as soon as the count leaves the 32-bit range, so the next factor cannot
    // carry it past 64 bits. The check below then refuses it.
    for (int32_t d : {d2, d3, d4}) {
        if (d >= 1 && count <= std::numeric_limits<int32_t>::max()) count *= d;
    }
    // Three elements of 4 bytes are 12 bytes, and (12 + 7) / 8 gives 2 words.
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
        // Defining an array again with the same type, length and extents returns the existing one
        // with its contents, even when zero filling is on. Any difference deletes it, and its
        // contents are lost.
        if (e.typeLength == typeLength && e.d1 == d1 && e.d2 == d2 && e.d3 == d3 && e.d4 == d4) {
            index = old;
            status = 0;
            return;
        }
        deleteEntry(old);
    }
    // The search follows the deletion, so the entry just given back can be used again. The entry
    // count grows only when no entry below it is free.
    int32_t taken = lowestFree(s);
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
    setName(taken, packed);
    // The last word needed is top + size - 1. With a pool of 100 words and top 91, 10 words fit
    // exactly and 11 call for packing. The entry already has its name, but a start of 0, as
    // deleteEntry leaves it, lies below the locked top, so compact does not touch it.
    if (s.poolTop + size - 1 > s.poolSize) compact(base);
    // If packing did not make enough room, the array goes to a slot outside the pool.
    if (s.poolTop + size - 1 > s.poolSize) {
        int32_t slotStatus = 0;
        MEMALLOC(taken, size, type, length, d1, d2, d3, d4, slotStatus);
        if (slotStatus > 0) {
            // The name was entered before the space was found, so a failure must take it back;
            // otherwise later look-ups would find an array without storage.
            setName(taken, {0, 0});
            status = slotStatus;
            CATERR("memdf");
            return;
        }
    } else {
        e.setShape(static_cast<int32_t>(s.poolTop), typeLength, d1, d2, d3, d4, size, 0);
        s.poolTop = e.start + static_cast<int64_t>(size);
        s.poolTopExact = true;  // the new array is the highest
        if (s.poolTop > s.touchedTop) {
            // Fresh words: their pages are given frames on the cores, with a
            // stretch above them that the next arrays will take, as long as
            // the words in use (a small model touches nothing ahead).
            const int64_t from = s.touchedTop;
            // After a first array of 1000 words the top is 1001 and ahead is 1000, so words 1 to
            // 2000 are touched and the touched top becomes 2001, if the pool is that large. Arrays
            // ending within that stretch skip this step.
            const int64_t ahead = std::min(kTouchAheadWords, s.poolTop - 1);
            const int64_t to = std::min<int64_t>(int64_t{s.poolSize} + 1, s.poolTop + ahead);
            AREA::touchPages(AREA::words(base + from - 1, 1).data(), static_cast<size_t>(to - from) * 8);
            s.touchedTop = to;
        }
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
    e.setShape(start, type * kTypeFactor + length, d1, d2, d3, d4, words, 0);
    if (s.zeroFill && words > 0) {
        auto w = AREA::words(AREA::wordAddress(pool.data()) + s.poolTop - 1, static_cast<size_t>(words));
        std::fill(w.begin(), w.end(), 0);
    }
    s.poolTop += words;
    s.peakPoolTop = std::max(s.peakPoolTop, s.poolTop);
    // The top may no longer be the end of the highest array, so deleteEntry must not use its short
    // cut. Its full search, compact or the next pool array of MEMDF makes the top exact again.
    s.poolTopExact = false;  // the caller placed the array
}

void MEMDEL(int32_t index, int32_t& status) {
    if (index == 0 && status > 0) return;  // a look-up that failed before
    if (!validIndex(index)) {
        const auto values = historyValues();
        // A refused index says nothing about the array meant, so the message carries the last
        // seven names looked up.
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
    // Only a pool array is marked as locked. A slot array keeps its positive state, because
    // deleteEntry needs the slot number.
    if (e.state == 0) e.state = -1;
    // An array that ends at or below the locked top cannot be moved by compact any more. A higher
    // one is first packed down, which keeps the locked stretch short: with locked top 1 and a
    // single array of 5 words at 11, it moves to 1 and the locked top becomes 6.
    if (e.state == -1 && static_cast<int64_t>(e.start) + e.size > s.lockedTop) {
        compact(base);
        s.lockedTop = std::max(s.lockedTop, e.start + e.size);
    }
    // The address must be formed after the packing, which may have changed the start.
    address = base + e.start - 1;
    status = 0;
}

void MEMADR(std::string_view name, int64_t& address, int32_t& status) {
    MEMADU(pool(), name, address, status);
    if (status != 0) CATERR("memadr");
}

int32_t MEMADRSTA() {
    return lockedTopOfRecords();
}

void MEMADRSTU(int32_t& lockedTop) {
    lockedTop = MEMADRSTA();
}

void MEMROI(std::span<int64_t> pool, int32_t& status) {
    // Unlocked arrays may move here, so addresses taken for them before the call no longer hold.
    compact(AREA::wordAddress(pool.data()));
    status = 0;
}

VELDRA_SUBSYSTEM_AT(named_arrays, MEMORYMOD::reset, kStore)
