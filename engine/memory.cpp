/*
 * Keeps a catalogue of named arrays that live in one pool of 8-byte words or, when the pool is
 * full, in separately allocated slots. MEMOPN sets the pool up and MEMCLS closes it; in between
 * MEMDF defines arrays, MEMNR turns a name into a catalogue index, and the transfers take that
 * index. Packing the pool moves unlocked arrays, so an address is lasting only for an array locked
 * through MEMADU. Arrays also travel to and from files of 1024-byte records. The direct-access
 * record files at the end stand apart and use no catalogue entries.
 */
#include "memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "area.h"
#include "caterror.h"
#include "memalloc.h"
#include "routine.h"
#include "utilit90.h"

namespace MEMORYMOD {
namespace {

// The one store behind the calls here. Its catalogue is empty until store() or configure()
// prepares it.
Store g_store;

// Eight blanks in packed form. MEMOPN fills the name history with it, so messages show blanks
// where fewer than seven names have been asked for.
const PackedName kBlankName = [] {
    PackedName p{};
    MOVCTI("        ", p, 8);
    return p;
}();

// Sizes the tables from the capacities. The catalogue gets one element more than its capacity
// because indices count from 1: index k is entries[k], and 0 is left to mean "not found". The
// order list has room for each entry once, the most that compact() can collect.
void prepare(Store& s) {
    s.entries.assign(static_cast<size_t>(s.capacities.entries) + 1, CatalogueEntry{});
    s.locks.clear();
    // This only sets memory aside; the limit on locks is enforced by MEMADU.
    s.locks.reserve(static_cast<size_t>(s.capacities.locks));
    s.order.assign(static_cast<size_t>(s.capacities.entries), 0);
}

}  // namespace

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

// Extents d2 to d4 below 1 count as absent dimensions, while d1 enters as it stands: 10, 3, 0, 0
// gives 30.
int64_t CatalogueEntry::elementCount() const {
    int64_t c = d1;
    for (int32_t d : {d2, d3, d4}) {
        if (d >= 1) c *= d;
    }
    return c;
}

// Prepares the catalogue on first use, so calls made before configure() find one. As prepare()
// adds one element to the capacity, even a capacity of 0 no longer looks unprepared afterwards.
Store& store() {
    if (g_store.entries.empty()) prepare(g_store);
    return g_store;
}

// Replaces the whole store, so catalogue indices handed out earlier no longer name their arrays.
void configure(const Capacities& capacities) {
    g_store = Store{};
    g_store.capacities = capacities;
    prepare(g_store);
}

void reset() {
    configure(g_store.capacities);
}

// Does no range check; an index that comes from a caller has to pass validIndex() first.
CatalogueEntry& entry(int32_t index) {
    return store().entries[static_cast<size_t>(index)];
}

// Accepts an index up to the capacity, also one beyond the entries in use or of a deleted array.
// Code that needs a defined array therefore tests isFree() as well, as storage() and checkIndex()
// do.
bool validIndex(int32_t index) {
    return index >= 1 && index <= store().capacities.entries;
}

// Characters past the eighth are dropped, so two names that agree in their first eight find the
// same entry.
PackedName packName(std::string_view name) {
    PackedName p{};
    MOVCTI(name.substr(0, std::min<size_t>(name.size(), 8)), p, 8);
    return p;
}

// Lays the seven names out as 14 integers, two per name and the oldest name first, the form the
// messages take. The name at position 3 fills values 6 and 7.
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

// Returns an empty span for an index outside the catalogue, a free entry or an array without
// words. Starts count from 1: an array with start 11 and size 4 covers the words poolBase + 10 to
// poolBase + 13, which are 32 bytes.
std::span<std::byte> storage(int32_t index) {
    if (!validIndex(index)) return {};
    const auto& e = entry(index);
    if (e.isFree() || e.size <= 0) return {};
    return AREA::bytes(store().poolBase + e.start - 1, static_cast<size_t>(e.size) * 8);
}

// The index must name a defined array. The address holds until the array is deleted or, if it is
// an unlocked pool array, until the pool is next packed.
int64_t arrayAddress(int32_t index) {
    return store().poolBase + entry(index).start - 1;
}

// Counts the entries one by one because entryCount is a high-water mark: deleted entries stay
// below it until MEMDF reuses them.
int32_t definedCount() {
    const auto& s = store();
    int32_t n = 0;
    for (int32_t k = 1; k <= s.entryCount; ++k) n += s.entries[k].isFree() ? 0 : 1;
    return n;
}

namespace {

// Keeps the last seven names. When the list is full, the six newer names move down one place, the
// oldest drops out and the new name takes position 6.
void recordHistory(const PackedName& name) {
    auto& s = store();
    if (s.historyCount < 7) {
        s.history[s.historyCount++] = name;
        return;
    }
    std::move(s.history.begin() + 1, s.history.end(), s.history.begin());
    s.history[6] = name;
}

// Searches by both words of the packed name and returns 0, which is no valid index, when nothing
// matches. Unlike MEMNR it leaves the history alone, so the lookups MEMDF makes do not push out
// names that callers asked for.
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
    // Locked arrays whose addresses have been given out end at or below the locked top, so
    // starting here leaves them in place. Unlocked arrays below it stay put too, and gaps there
    // are not closed.
    const int32_t cursor0 = s.lockedTop;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& e = s.entries[k];
        // State -1 is let through because MEMADU marks an array as locked first and packs
        // afterwards, while the array may still lie above the locked top. It gets its final place
        // here, before its address is handed out. Slots have a state above 0 and are no part of
        // the pool.
        if ((e.state == 0 || e.state == -1) && !e.isFree() && e.start >= cursor0) s.order[count++] = k;
    }
    // The order of the starts protects the data: each target lies at or below its source and above
    // all that has been placed already, so no array is overwritten before its own move.
    std::sort(s.order.begin(), s.order.begin() + count,
              [&s](int32_t a, int32_t b) { return s.entries[a].start < s.entries[b].start; });
    // Example: with the locked top at 1 and arrays at 11 (20 words) and 41 (5 words), the first
    // moves to 1 and the second to 21, and the cursor ends at 26, the new pool top.
    int64_t cursor = cursor0;
    for (int32_t j = 0; j < count; ++j) {
        auto& e = s.entries[s.order[j]];
        if (e.start != cursor) {
            auto from = AREA::words(base + e.start - 1, static_cast<size_t>(e.size));
            auto to = AREA::words(base + cursor - 1, static_cast<size_t>(e.size));
            // The old and the new place overlap when the gap is smaller than the array, which
            // memmove allows and memcpy does not.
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
    // A start of 0 keeps the entry out of the scans for the tops, which ask for a start above 0,
    // and out of compact().
    e.start = 0;
    // A slot lies outside the pool, so giving it back changes neither of the tops.
    if (e.state > 0) {
        MEMDEALLOC(e.state, e.size);
        e.state = 0;
        return;
    }
    s.lockedTop = MEMADRSTA();
    // The pool top follows the array with the highest start. If arrays at 1 (10 words) and 31 (5
    // words) remain, it becomes 36, and the gap from 11 to 30 stays until the next compact().
    int32_t highest = 0;
    int64_t end = 1;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& a = s.entries[k];
        if (a.start > 0 && a.state <= 0 && !a.isFree() && a.start > highest) {
            highest = a.start;
            end = static_cast<int64_t>(a.start) + a.size;
        }
    }
    // With no pool array left both values are 1, and the pool fills from its bottom again.
    s.poolTop = std::max<int64_t>(s.lockedTop, end);
}

void zeroWords(int32_t index) {
    auto bytes = storage(index);
    std::memset(bytes.data(), 0, bytes.size());
}

}  // namespace

}  // namespace MEMORYMOD

using namespace MEMORYMOD;

// Opens the area block, takes the pool from it and sets catalogue, tops, history and opening time
// to their start values. The date and time kept here later go into the header of each array file.
void MEMOPN(int32_t words, int32_t& status) {
    auto& s = store();
    // Opening an open store succeeds without effect, so the pool size comes from the call that
    // found it closed.
    if (!s.closed) {
        status = 0;
        return;
    }
    s.closed = false;
    // Each real opening switches zero filling off; code that relies on cleared arrays has to turn
    // it on again afterwards.
    s.zeroFill = false;
    std::fill(s.entries.begin(), s.entries.end(), CatalogueEntry{});
    s.locks.clear();
    AREABOPN("memopn", status);
    if (status != 0) {
        CATERR("memopn");
        return;
    }
    // The pool is one word smaller than the request: 1001 words give a pool size of 1000.
    s.poolBase = IAREA(static_cast<int64_t>(words) - 1);
    s.poolSize = words - 1;
    // The free space is asked for after the pool has been taken. A negative figure means the area
    // is too small, and the message carries the shortfall in kilobytes. The opening goes on if the
    // message call leaves status at 0.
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
    // Pool words count from 1, so 1 is the first free word of an empty pool, and likewise the
    // locked top while nothing is locked.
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
    // The remainders hold each field to its width, so the date has 10 characters and the time 11,
    // the room that headerLine() gives them.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day % 100, month % 100, year % 10000);
    s.openDate = text;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", hour % 100, minute % 100, second % 100,
                  hundredths % 100);
    s.openTime = text;
    status = 0;
}

// Closes the area block that MEMOPN opened under the name "memopn". The catalogue keeps its
// contents until the next MEMOPN clears it, and closing a closed store returns status 0.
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

// Returns the catalogue index of a name, or 0 when there is none, which is no error here: MEMINB
// uses the call just to learn whether a name is taken. Found or not, the name enters the history
// that the index messages show.
int32_t MEMNR(std::string_view name) {
    const PackedName packed = packName(name);
    recordHistory(packed);
    return find(packed);
}

// Defines an array and returns its index. An array of the same name and shape is handed back as it
// is, with its data; one of another shape is deleted and its data lost. A new array goes to the
// top of the pool, after packing if room is short, and otherwise into a slot. Packing changes
// starts but not indices, so callers should hold on to the index and not to an address.
void MEMDF(std::span<int64_t> pool, std::string_view name, int32_t type, int32_t length, int32_t d1,
           int32_t d2, int32_t d3, int32_t d4, int32_t& index, int32_t& status) {
    auto& s = store();
    const int64_t base = AREA::wordAddress(pool.data());
    // Words of the array: element count times length, rounded up to words.
    int64_t count = d1;
    // The product stops growing once it is past the 32-bit limit. As each extent fits 32 bits as
    // well, the count stays within 64 bits and the test below still sees that it is too large.
    for (int32_t d : {d2, d3, d4}) {
        if (d >= 1 && count <= std::numeric_limits<int32_t>::max()) count *= d;
    }
    // Example: 5 elements of 12 bytes are 60 bytes, and (60 + 7) / 8 gives 8 words.
    const int64_t words = (count * std::max(length, 0) + 7) / 8;
    // Length must stay below kTypeFactor because it shares one number with the type, type *
    // kTypeFactor + length. Only d1 has to be 1 or more; d2 to d4 below 1 are absent dimensions.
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
        // The extents are compared as given: 10, 0 and 10, 1 count as different shapes although
        // both hold 10 elements, so the array would be defined anew.
        if (e.typeLength == typeLength && e.d1 == d1 && e.d2 == d2 && e.d3 == d3 && e.d4 == d4) {
            index = old;
            status = 0;
            return;
        }
        deleteEntry(old);
    }
    // The lowest free entry is taken before the catalogue grows. An index kept after its array was
    // deleted can therefore come to name a different array.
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
            // Index 0 fails validIndex(), so a later call that is given it does not reach another
            // array.
            index = 0;
            CATMESS("REFOPN", 32, CatValues{}, status);
            CATERR("memdf");
            return;
        }
        taken = ++s.entryCount;
        s.peakEntryCount = std::max(s.peakEntryCount, s.entryCount);
    }
    auto& e = s.entries[taken];
    // The entry is claimed before its space is found, and clearing the name releases it if the
    // slot fails. An entry that deleteEntry() freed has start 0, below any locked top, so the
    // packing that may follow passes over it although it is named already.
    e.name = packed;
    // The last word of the array would be poolTop + size - 1: with the top at 91, 10 words just
    // fit a pool of 100. Packing is tried only when the array does not fit, and the test is then
    // made once more with the new top.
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
        // State 0 marks a pool array that is not locked, which packing may move. MEMADU turns it
        // into -1.
        e.setShape(static_cast<int32_t>(s.poolTop), typeLength, d1, d2, d3, d4, size, 0);
        s.poolTop = e.start + static_cast<int64_t>(size);
        s.peakPoolTop = std::max(s.peakPoolTop, s.poolTop);
    }
    if (s.zeroFill) zeroWords(taken);
    index = taken;
    status = 0;
}

// Defines the array in the store's own pool and adds its own label to the traceback on failure;
// the work and the rules are those of MEMDF.
void MEMDEF(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
            int32_t d4, int32_t& index, int32_t& status) {
    MEMDF(pool(), name, type, length, d1, d2, d3, d4, index, status);
    if (status != 0) CATERR("memdef");
}

// Records the shape of an array whose place the caller has chosen, without looking for room, and
// moves the pool top up by its words. Zero filling works from the pool top, so start has to equal
// that top for the right words to be cleared. An index outside the catalogue is passed over
// silently.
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
}

// An index out of range is reported together with the last seven names asked for. A 0 that MEMNR
// returned for an unknown name ends up in this message, and the history helps to tell which name
// it was.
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

// The quiet form of MEMDEL: a bad index gives neither a message nor a status.
void MEMDL(int32_t index) {
    if (validIndex(index)) deleteEntry(index);
}

// Looks up an array by name, locks it in place and returns its word address. The order counts: the
// entry is marked as locked, then the array is packed down and the locked top raised over it, and
// the address is formed last because packing may have changed the start. Each call adds a lock
// record, so asking twice for one array uses up two of the locks.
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
    // At depth 0 no block is open, and the lock record carries an empty block name.
    const std::string_view block = area.depth > 0 ? std::string_view(area.blocks[area.depth].name) : "";
    s.locks.push_back(LockRecord{index, area.depth, packName(block)});
    auto& e = s.entries[index];
    if (e.state == 0) e.state = -1;
    // An array wholly below the locked top cannot move any more and needs no packing. Example: A
    // lies at 1 (10 words), B at 21 (5 words), nothing is locked. Locking B moves it to 11 and
    // sets the locked top to 16, which from then on holds A in place as well.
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

// Finds the first word above all locked pool arrays, 1 when none is locked. It only computes the
// value; deleteEntry() is what stores it as the new locked top.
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

// Closes the gaps above the locked top on demand. Addresses of unlocked arrays taken earlier may
// be out of date afterwards, while the catalogue indices stay good.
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
// Sections of up to 80 characters pass through this buffer and longer ones through a scratch
// block. Being shared, it must not be used by two character calls at the same time.
std::array<char, 80> g_text{};

void showHistoryMessage(int32_t number, int32_t& status) {
    const auto values = historyValues();
    CATMESS("REFOPN", number, values, 14, status);
}

// Index check of the typed operations: a catalogue index outside the
// catalogue, or of a free entry, names no array.
bool checkIndex(int32_t index, const char* label, int32_t& status) {
    // On success status is left as it was; the transfer that follows sets it.
    if (validIndex(index) && !entry(index).isFree()) return true;
    showHistoryMessage(12, status);
    CATERR(label);
    return false;
}

// Stamps an untyped array with the type of its first typed access.
void stamp(CatalogueEntry& e, int32_t type) {
    // The number is type * kTypeFactor + length, so a value below kTypeFactor means type 0, no
    // type yet. A read stamps the array as well as a write, and later accesses with another type
    // leave the stamp alone.
    if (e.typeLength < kTypeFactor) e.typeLength += type * kTypeFactor;
}

// The bytes of a caller's buffer; write operations only read them.
template <class T>
std::byte* bytePointer(std::span<T> buffer) {
    // The const is dropped so that reads and writes can share one path. Code behind direction 2
    // must therefore never store into the buffer.
    return reinterpret_cast<std::byte*>(const_cast<std::remove_const_t<T>*>(buffer.data()));
}

// Closes a scratch block. The first failure keeps its status, and a failure
// adds the operation's label to the traceback.
void closeScratch(std::string_view block, const char* label, int32_t& status) {
    int32_t closeStatus = 0;
    // The block is closed after a failed transfer too; otherwise it would stay open on top of the
    // caller's blocks.
    AREABCLS(block, closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(label);
}

// Copies the first m characters of a text, blank-padded when it is shorter.
void copyPadded(std::byte* target, std::string_view text, int64_t m) {
    // The count m must not be negative, as the conversion to size_t would make it huge; the
    // callers raise it to 0 at least. Example: "ab" with m = 5 gives "ab" and three blanks.
    const size_t have = std::min<size_t>(text.size(), static_cast<size_t>(m));
    std::memcpy(target, text.data(), have);
    std::memset(target + have, ' ', static_cast<size_t>(m) - have);
}

// Moves a section between an array and a buffer of bufferBytes bytes.
void transferSection(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                     int32_t type, const std::array<int32_t, 8>& b, int32_t dimensions, int32_t& status) {
    // Direction 2 copies from the buffer to the array, any other value from the array to the
    // buffer. The bounds are pairs of first and last index, both 1-based and included. The first
    // dimension varies fastest, so its range is one unbroken run of elements, copied in one piece;
    // in the buffer the runs follow each other without gaps.
    auto& e = entry(index);
    stamp(e, type);
    const int64_t length = e.elementLength();
    const int64_t run = static_cast<int64_t>(b[1]) - b[0] + 1;
    // An empty range in dimension 1, such as 5 to 4, is refused with a message, whereas an empty
    // range in a higher dimension counts as success.
    if (run <= 0) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    const int32_t n = std::clamp(dimensions, 1, 4);
    // Element position p = (i1 - 1) + c2 (i2 - 1) + c3 (i3 - 1) + c4 (i4 - 1).
    // Wide arithmetic: extents below 1 and bounds far outside the array must
    // not overflow before the range check refuses them.
    using Wide = __int128;
    // For extents 10, 4, 3 the coefficients are 1, 10, 40 and 120, so element (3, 2, 2) has
    // position 2 + 10 + 40 = 52.
    const std::array<Wide, 4> coefficient{1, e.d1, static_cast<Wide>(e.d1) * e.d2,
                                          static_cast<Wide>(e.d1) * e.d2 * e.d3};
    Wide lowest = b[0] - 1;
    Wide highest = b[0] - 1;
    Wide runs = 1;
    for (int32_t k = 1; k < n; ++k) {
        const Wide lo = b[2 * k];
        const Wide hi = b[2 * k + 1];
        if (hi < lo) {
            status = 0;  // an empty range above dimension 1 moves nothing
            return;
        }
        runs *= hi - lo + 1;
        // A negative extent makes a coefficient negative, and then the upper bound gives the lower
        // position. Taking the minimum and maximum of both ends covers either case.
        const Wide a = coefficient[k] * (lo - 1);
        const Wide z = coefficient[k] * (hi - 1);
        lowest += std::min(a, z);
        highest += std::max(a, z);
    }
    // The section must lie inside the array's words and fit the buffer.
    const auto bytes = storage(index);
    // The value highest is the position at which the last run begins, so the run length is added
    // to get the end: position 52, run 3 and element length 4 end at byte 220. The test is against
    // the words of the array and not against its extents, so a run may cross the end of a column
    // as long as it stays inside the array.
    if (lowest < 0 || (highest + run) * length > static_cast<Wide>(bytes.size()) ||
        runs * run * length > static_cast<Wide>(bufferBytes)) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    std::byte* array = AREA::bytes(base + e.start - 1, bytes.size()).data();
    const size_t runBytes = static_cast<size_t>(run * length);
    // Dimensions beyond n get the range 1 to 1, so their loops run once.
    const int32_t lo2 = n > 1 ? b[2] : 1, hi2 = n > 1 ? b[3] : 1;
    const int32_t lo3 = n > 2 ? b[4] : 1, hi3 = n > 2 ? b[5] : 1;
    const int32_t lo4 = n > 3 ? b[6] : 1, hi4 = n > 3 ? b[7] : 1;
    std::byte* cursor = buffer;
    for (int64_t i4 = lo4; i4 <= hi4; ++i4) {
        for (int64_t i3 = lo3; i3 <= hi3; ++i3) {
            for (int64_t i2 = lo2; i2 <= hi2; ++i2) {
                Wide p = b[0] - 1;
                if (n > 1) p += coefficient[1] * (i2 - 1);
                if (n > 2) p += coefficient[2] * (i3 - 1);
                if (n > 3) p += coefficient[3] * (i4 - 1);
                std::byte* element = array + static_cast<int64_t>(p) * length;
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
    // An empty range can make the product 0 or negative, which the callers raise to 0. Example:
    // element length 8 and bounds 2 to 4 give 24 characters.
    int64_t m = entry(index).elementLength();
    for (int32_t k = 0; k < dimensions; ++k) m *= static_cast<int64_t>(b[2 * k + 1]) - b[2 * k] + 1;
    return m;
}

// Brings the text to the exact size of the section in a buffer before the transfer. A short text
// thus fills the rest of the section with blanks, and a long one is cut off.
void characterWrite(int32_t index, std::string_view text, const std::array<int32_t, 8>& bounds,
                    int32_t dimensions, int32_t& status) {
    static constexpr const char* kLabel = "memwcp";
    if (!checkIndex(index, kLabel, status)) return;
    g_bounds = bounds;
    g_dimensions = dimensions;
    const int64_t m = std::max<int64_t>(sectionCharacters(index, bounds, dimensions), 0);
    if (m <= static_cast<int64_t>(g_text.size())) {
        auto* target = reinterpret_cast<std::byte*>(g_text.data());
        copyPadded(target, text, m);
        transferSection(store().poolBase, target, g_text.size(), index, 2, kCharacter, bounds, dimensions,
                        status);
        if (status != 0) CATERR(kLabel);
        return;
    }
    // The size is rounded up to words: 81 characters, the first count too long for the fixed
    // buffer, take 11 words.
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    copyPadded(chunk.data(), text, m);
    transferSection(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, bounds, dimensions,
                    status);
    closeScratch("memtxt", kLabel, status);
}

// The text keeps the length its caller gave it. Once the index has been accepted it is blanked,
// then the section is copied over its start, so a failed transfer leaves blanks, and a text
// shorter than the section gets only the first characters.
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
    closeScratch("memtxt", kLabel, status);
}

}  // namespace
}  // namespace MEMORYMOD

// Works on the pool the caller passes and leaves the index to the caller, who must give one that
// names a defined array. The numbered forms below check theirs through checkIndex().
void MEMRWP(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
            int32_t type, const std::array<int32_t, 8>& bounds, int32_t dimensions, int32_t& status) {
    transferSection(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                    bounds, dimensions, status);
}

// The count is in bytes here, in units of 4 bytes in MEMATB4 and of 8 bytes in MEMATB8. A count of
// 0 or less copies nothing, and the two ranges may overlap.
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
#define VELDRA_MEM_SECTION_BODIES(READ, WRITE, T, TYPE, RLABEL, WLABEL)                                     \
    void READ##1(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t & status) {          \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 1, TYPE, {lo1, hi1, 1, 1, 1, 1, 1, 1}, \
                    1, RLABEL, status);                                                                     \
    }                                                                                                       \
    void READ##2(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,    \
                 int32_t & status) {                                                                        \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 1, TYPE,                               \
                    {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, RLABEL, status);                                   \
    }                                                                                                       \
    void READ##3(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,    \
                 int32_t lo3, int32_t hi3, int32_t & status) {                                              \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 1, TYPE,                               \
                    {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, RLABEL, status);                               \
    }                                                                                                       \
    void READ##4(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,    \
                 int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t & status) {                    \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 1, TYPE,                               \
                    {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, RLABEL, status);                           \
    }                                                                                                       \
    void WRITE##1(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t & status) {   \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 2, TYPE, {lo1, hi1, 1, 1, 1, 1, 1, 1}, \
                    1, WLABEL, status);                                                                     \
    }                                                                                                       \
    void WRITE##2(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,          \
                  int32_t hi2, int32_t & status) {                                                          \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 2, TYPE,                               \
                    {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, WLABEL, status);                                   \
    }                                                                                                       \
    void WRITE##3(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,          \
                  int32_t hi2, int32_t lo3, int32_t hi3, int32_t & status) {                                \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 2, TYPE,                               \
                    {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, WLABEL, status);                               \
    }                                                                                                       \
    void WRITE##4(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,          \
                  int32_t hi2, int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t & status) {      \
        sectionForm(index, bytePointer(buffer), buffer.size_bytes(), 2, TYPE,                               \
                    {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, WLABEL, status);                           \
    }

// Each of these lines defines eight functions: reads with direction 1 and writes with direction 2,
// for one to four dimensions. MEMRI2, for example, reads elements lo1 to hi1 of each column lo2 to
// hi2.
VELDRA_MEM_SECTION_BODIES(MEMRI, MEMWI, int32_t, kInteger, "memrip", "memwip")
VELDRA_MEM_SECTION_BODIES(MEMRR, MEMWR, float, kReal, "memrrp", "memwrp")
VELDRA_MEM_SECTION_BODIES(MEMRD, MEMWD, double, kDouble, "memrdp", "memwdp")
VELDRA_MEM_SECTION_BODIES(MEMRL, MEMWL, LogicalWord, kLogical, "memrlp", "memwlp")
#undef VELDRA_MEM_SECTION_BODIES

void MEMRC1(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t& status) {
    // The bounds count elements and not characters: each element is as many characters long as the
    // length the array was defined with.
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
    // An index that names no array moves nothing and counts as success. Forms that want an error
    // instead, such as MEMRDI, ask checkIndex() before they come here.
    if (!validIndex(index) || entry(index).isFree()) {
        status = 0;
        return;
    }
    // The call with 1 is matched by a call with 2 on both ways out below; a new return in between
    // needs that second call too.
    GEOTIME(1, "memrw");
    auto& e = entry(index);
    stamp(e, type);
    const int64_t count = std::max<int64_t>(e.byteCount(), 0);
    // Any other direction moves no data, yet the type has been stamped by then.
    if (direction == 1 || direction == 2) {
        // The byte count comes from the shape, while size is the number of words set aside. MEMINT
        // takes the two separately, so a shape can claim more than its words hold, and the second
        // test refuses that.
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

}  // namespace
}  // namespace MEMORYMOD

// Uses the caller's pool and, unlike MEMRDI and its relatives, accepts an index that names no
// array with status 0.
void MEMRW(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
           int32_t type, int32_t& status) {
    transferWhole(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                  status);
}

void MEMRDI(int32_t index, std::span<int32_t> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 1, kInteger, "memrdi", status);
}
void MEMRDR(int32_t index, std::span<float> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 1, kReal, "memrdr", status);
}
void MEMRDD(int32_t index, std::span<double> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 1, kDouble, "memrdd", status);
}
void MEMRDL(int32_t index, std::span<LogicalWord> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 1, kLogical, "memrdl", status);
}
void MEMWTI(int32_t index, std::span<const int32_t> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 2, kInteger, "memwti", status);
}
void MEMWTR(int32_t index, std::span<const float> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 2, kReal, "memwtr", status);
}
void MEMWTD(int32_t index, std::span<const double> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 2, kDouble, "memwtd", status);
}
void MEMWTL(int32_t index, std::span<const LogicalWord> buffer, int32_t& status) {
    wholeForm(index, bytePointer(buffer), buffer.size_bytes(), 2, kLogical, "memwtl", status);
}

// Reads through a scratch block because transferWhole() refuses a buffer smaller than the array,
// and the text may be shorter. A longer text keeps its old characters beyond the array's length;
// it is not blanked as in the section reads.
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
    closeScratch("memtxt", kLabel, status);
}

// The text is cut or blank-padded to the size of the array in a scratch block, so a short text
// overwrites the whole array, its end with blanks.
void MEMWTC(int32_t index, std::string_view text, int32_t& status) {
    static constexpr const char* kLabel = "memwtc";
    if (!checkIndex(index, kLabel, status)) return;
    const int64_t m = std::max<int64_t>(entry(index).byteCount(), 0);
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    copyPadded(chunk.data(), text, m);
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, status);
    closeScratch("memtxt", kLabel, status);
}

// ===========================================================================
// Array file
// ===========================================================================

namespace MEMORYMOD {
namespace {

constexpr size_t kRecordBytes = 1024;
// The 128 words of 8 bytes are one record of 1024 bytes; the two constants have to change
// together.
constexpr int64_t kRecordWords = 128;
// The place of a letter plus one is the type code: "c" is 1 and "d" is 5. headerLine() writes the
// letter and MEMINB reads it back, so a new order would change the type of arrays in existing
// files.
constexpr std::string_view kTypeLetters = "clird";

std::string trimmed(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text.substr(0, n));
}

// Message 88 with the last 64 characters of the file name.
void ioError(std::string_view file, int32_t& status) {
    const std::string name = trimmed(file);
    CatValues v;
    v.a(name.size() > 64 ? std::string_view(name).substr(name.size() - 64) : std::string_view(name), 64);
    CATMESS("REFOPN", 88, v, status);
}

// A name holding the path separator is a path; any other a logical name.
// The readers also take "#" followed by a path.
bool resolveFile(std::string_view file, bool hashPath, std::string& path, int32_t& status) {
    // A name without the path separator goes through FILENAME, which is the one way here that sets
    // status. On the other two ways status is left as it was, and the result is true.
    const std::string name = trimmed(file);
    if (hashPath && !name.empty() && name[0] == '#') {
        path = name.substr(1);
        return true;
    }
    if (name.find(INSTALL.pathSeparator) != std::string::npos) {
        path = name;
        return true;
    }
    int32_t sp = 0;
    int32_t blk = 0;
    FILENAME(name, path, sp, blk, status);
    return status == 0;
}

void putInt32(std::byte* target, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // The low byte comes first on any machine: 258 is stored as 2, 1, 0, 0. This covers the header
    // only; the data records are copied as the values lie in memory.
    for (int32_t k = 0; k < 4; ++k) target[k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}

int32_t getInt32(const std::byte* source) {
    // The bytes are put together in an unsigned number, so that the top byte can be shifted into
    // the place of the sign bit.
    uint32_t u = 0;
    for (int32_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(source[k]) << (8 * k);
    return static_cast<int32_t>(u);
}

// A right-justified decimal field; a number too wide fills it with "*".
void putNumber(std::string& line, size_t column, size_t width, int64_t value) {
    // Example: 42 in a field of width 5 at column 12 lands in columns 15 and 16. A field of stars
    // is no number to getNumber(), so MEMINB refuses a header that holds one.
    std::string text = std::to_string(value);
    if (text.size() > width) text.assign(width, '*');
    line.replace(column + width - text.size(), text.size(), text);
}

// Reads a right-justified integer field; blanks read as 0.
bool getNumber(std::string_view field, int64_t& value) {
    // Blanks around the number are skipped, but a blank inside it or a sign alone makes the field
    // unreadable.
    const size_t first = field.find_first_not_of(' ');
    value = 0;
    if (first == std::string_view::npos) return true;
    const size_t last = field.find_last_not_of(' ');
    std::string_view digits = field.substr(first, last - first + 1);
    bool negative = false;
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // With ten digits at most the sum stays well inside 64 bits, and the range test at the end can
    // then judge it against 32 bits.
    if (digits.empty() || digits.size() > 10) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Byte count of an array file's data: length times e1 times each of e2 to
// e4 that is 1 or more.
int64_t dataBytes(int64_t length, const std::array<int32_t, 4>& e) {
    // This has to treat the extents as MEMDF does, or the number of data records would not match
    // the array. Length 4 with extents 10, 3, 0, 0 gives 120 bytes.
    int64_t b = length * e[0];
    for (int32_t k = 1; k < 4; ++k) {
        if (e[k] >= 1) b *= e[k];
    }
    return b;
}

// Records count from 1, so record 3 begins at byte 2048. A record is written at full length even
// when the data ends inside it, and the length check in MEMINB relies on that.
bool writeRecord(std::FILE* f, int64_t record, const std::array<std::byte, kRecordBytes>& buffer) {
    if (fseeko(f, static_cast<off_t>((record - 1) * static_cast<int64_t>(kRecordBytes)), SEEK_SET) != 0)
        return false;
    return std::fwrite(buffer.data(), 1, kRecordBytes, f) == kRecordBytes;
}

// A short read counts as a failure, so a file that ends inside a record is refused.
bool readRecord(std::FILE* f, int64_t record, std::array<std::byte, kRecordBytes>& buffer) {
    if (fseeko(f, static_cast<off_t>((record - 1) * static_cast<int64_t>(kRecordBytes)), SEEK_SET) != 0)
        return false;
    return std::fread(buffer.data(), 1, kRecordBytes, f) == kRecordBytes;
}

// Record buffer and header line shared by the array file operations.
std::array<std::byte, kRecordBytes> g_record{};
std::string g_header;

// What an array file writer takes from its caller.
struct ArrayFileSource {
    const char* label;              // "memoutb" or "memoutbp"
    bool section;                   // a section of the array of index
    std::string_view name;          // whole array: its name
    int32_t index;                  // section: the catalogue index
    std::string_view headerName;    // section: the name for the header
    std::array<int32_t, 8> bounds;  // section bounds
    int32_t dimensions;             // section dimension count
};

// Writes one header record and then the data, which is first gathered in a scratch block so that a
// section becomes one unbroken sequence. The old file is deleted and the new one opened before the
// array is looked up.
void writeArrayFile(const ArrayFileSource& src, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolveFile(file, false, path, status)) {
        CATERR(src.label);
        return;
    }
    FILEDELETE(path, status);
    if (status != 0) {
        ioError(path, status);
        CATERR(src.label);
        return;
    }
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "wb")) {
        ioError(path, status);
        CATERR(src.label);
        return;
    }
    // The common way out for failures after the opening: it closes the unit and, where asked, the
    // scratch block. The flag closeBlock must be true exactly while the block is open, and message
    // is false where the failing call has already reported the error.
    auto fail = [&](bool message, bool closeBlock) {
        if (message) ioError(path, status);
        UNITS::close(unit);
        if (closeBlock) {
            closeScratch("memoutb", src.label, status);
        } else {
            CATERR(src.label);
        }
    };
    const int32_t index = src.section ? src.index : MEMNR(src.name);
    if (!validIndex(index) || entry(index).isFree()) {
        showHistoryMessage(14, status);
        CATERR("memdim");
        fail(false, false);
        return;
    }
    const auto& e = entry(index);
    const int32_t type = e.typeCode();
    const int32_t length = e.elementLength();
    std::array<int32_t, 4> extents{e.d1, e.d2, e.d3, e.d4};
    if (src.section) {
        for (int32_t k = 0; k < 4; ++k) {
            // The file describes the section as an array of its own: bounds 3 to 7 give the extent
            // 5, and dimensions the section does not have become 0, which means absent.
            extents[k] = k < src.dimensions ? src.bounds[2 * k + 1] - src.bounds[2 * k] + 1 : 0;
        }
    }
    // A section gets the 7-column extents whatever wideHeaders says; only whole arrays can have
    // the wide form.
    g_header = headerLine(src.section ? src.headerName : src.name, type, length, extents,
                          !src.section && store().capacities.wideHeaders);
    std::array<int32_t, 20> packed{};
    // The header record holds 8 bytes of file mark and 72 characters of header line, together 20
    // integers or 80 bytes. The rest of the record stays zero.
    MOVCTI("BINARY  ", std::span<int32_t>(packed).first(2), 8);
    MOVCTI(g_header, std::span<int32_t>(packed).subspan(2), 72);
    g_record.fill(std::byte{0});
    for (size_t k = 0; k < packed.size(); ++k) putInt32(g_record.data() + 4 * k, packed[k]);
    FILE* f = UNITS::handle(unit);
    if (!writeRecord(f, 1, g_record)) {
        fail(true, false);
        return;
    }
    const int64_t bytes = std::max<int64_t>(dataBytes(length, extents), 0);
    const int64_t words = (bytes + 7) / 8;
    auto chunk = AREA::scratchChunk("memoutb", words, status);
    if (status != 0) {
        fail(false, false);
        return;
    }
    if (src.section) {
        transferSection(store().poolBase, chunk.data(), chunk.size(), index, 1, type, src.bounds,
                        src.dimensions, status);
    } else {
        transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 1, type, status);
    }
    if (status != 0) {
        fail(false, true);
        return;
    }
    // Rounded up: 300 words take 3 records, the last with 44 words of data. MEMINB works out the
    // same counts from the header and takes no more than those words from the last record.
    const int64_t records = (words + kRecordWords - 1) / kRecordWords;
    for (int64_t k = 1; k <= records; ++k) {
        const int64_t first = kRecordWords * (k - 1);
        const int64_t count = std::min(kRecordWords * k, words) - first;
        std::memcpy(g_record.data(), chunk.data() + 8 * first, static_cast<size_t>(count) * 8);
        if (!writeRecord(f, 1 + k, g_record)) {
            fail(true, true);
            return;
        }
    }
    // Buffered data may reach the file only on closing, so a failure here is reported like a
    // failed write.
    if (!UNITS::close(unit)) ioError(path, status);
    closeScratch("memoutb", src.label, status);
}

void writeSection(int32_t index, std::string_view headerName, const std::array<int32_t, 8>& bounds,
                  int32_t dimensions, std::string_view file, int32_t& status) {
    writeArrayFile(ArrayFileSource{"memoutbp", true, {}, index, headerName, bounds, dimensions}, file,
                   status);
}

}  // namespace

// Builds the 72 columns that MEMINB takes apart again, counted from 0: star at 0, name at 2, type
// letter at 11, length from 12, extents from 17, date from 50 and time from 61. Extents of 7
// columns end in column 44 and those of 8 columns in column 48, and the reader tells the two forms
// apart by that last column.
std::string headerLine(std::string_view name, int32_t type, int32_t length,
                       const std::array<int32_t, 4>& extents, bool wide) {
    std::string line(72, ' ');
    line[0] = '*';
    const std::string_view n = name.substr(0, std::min<size_t>(name.size(), 8));
    line.replace(2, n.size(), n);
    // A type outside 1 to 5, such as an array not yet stamped, leaves the letter blank, and MEMINB
    // does not accept a blank there.
    if (type >= 1 && type <= 5) line[11] = kTypeLetters[static_cast<size_t>(type - 1)];
    putNumber(line, 12, 5, length);
    const size_t width = wide ? 8 : 7;
    for (size_t k = 0; k < 4; ++k) putNumber(line, 17 + k * width, width, extents[k]);
    const auto& s = store();
    std::string date = s.openDate;
    std::string time = s.openTime;
    std::replace(date.begin(), date.end(), ' ', '0');
    std::replace(time.begin(), time.end(), ' ', '0');
    line.replace(50, 10, date.substr(0, 10));
    line.replace(61, 11, time.substr(0, 11));
    return line;
}

}  // namespace MEMORYMOD

void MEMOUTB(std::string_view name, std::string_view file, int32_t& status) {
    writeArrayFile(ArrayFileSource{"memoutb", false, name, 0, {}, {1, 1, 1, 1, 1, 1, 1, 1}, 0}, file, status);
}

void MEMOUTB1(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, std::string_view file,
              int32_t& status) {
    // The section forms name the array by index and take the header name separately, so a part of
    // an array can be read back later under a name of its own.
    writeSection(index, headerName, {lo1, hi1, 1, 1, 1, 1, 1, 1}, 1, file, status);
}
void MEMOUTB2(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              std::string_view file, int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, file, status);
}
void MEMOUTB3(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              int32_t lo3, int32_t hi3, std::string_view file, int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, file, status);
}
void MEMOUTB4(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, std::string_view file, int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, file, status);
}

// Reads an array file and defines the array under the name in its header. The data is read
// completely into a scratch block before an array of that name is deleted, so a file that cannot
// be read leaves the arrays of the store as they were.
void MEMINB(std::string& name, std::string_view file, int32_t& status) {
    static constexpr const char* kLabel = "meminb";
    std::string path;
    if (!resolveFile(file, true, path, status)) {
        CATERR(kLabel);
        return;
    }
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) {
        ioError(path, status);
        CATERR(kLabel);
        return;
    }
    auto fail = [&](bool closeBlock) {
        ioError(path, status);
        UNITS::close(unit);
        if (closeBlock) {
            closeScratch("meminb", kLabel, status);
        } else {
            CATERR(kLabel);
        }
    };
    FILE* f = UNITS::handle(unit);
    if (!readRecord(f, 1, g_record)) {
        fail(false);
        return;
    }
    std::array<int32_t, 18> packed{};
    // The header line begins after the 8 bytes of the file mark.
    for (size_t k = 0; k < packed.size(); ++k) packed[k] = getInt32(g_record.data() + 8 + 4 * k);
    g_header.clear();
    MOVITC(packed, g_header, 72);
    const std::string& h = g_header;
    // These are the fixed signs of headerLine(): the star, the blank after the name, the dots of a
    // date that starts in column 50 and the colons of a time that starts in column 61.
    if (h[0] != '*' || h[10] != ' ' || h[52] != '.' || h[55] != '.' || h[63] != ':' || h[66] != ':' ||
        h[69] != ':') {
        fail(false);
        return;
    }
    // The header's name goes back to the caller from here on.
    if (name.empty()) name.assign(8, ' ');
    const std::string headerName = h.substr(2, 8);
    // An empty name has just been widened to 8 characters; any other keeps its length. A name of
    // 12 characters gets the 8 of the header and 4 blanks, one of 5 gets the first 5.
    for (size_t k = 0; k < name.size(); ++k) name[k] = k < headerName.size() ? headerName[k] : ' ';
    const size_t letter = kTypeLetters.find(h[11]);
    // In the wide form the last digit of the fourth extent stands in column 48, even if the extent
    // is 0; the narrow form leaves that column blank.
    const bool narrow = h[48] == ' ';
    const size_t width = narrow ? 7 : 8;
    int64_t length = 0;
    std::array<int32_t, 4> extents{};
    bool readable = letter != std::string_view::npos && getNumber(std::string_view(h).substr(12, 5), length);
    for (size_t k = 0; k < 4 && readable; ++k) {
        int64_t value = 0;
        readable = getNumber(std::string_view(h).substr(17 + k * width, width), value);
        extents[k] = static_cast<int32_t>(value);
    }
    // A header that describes no array of the store, or more data than the
    // file holds, changes nothing.
    const int64_t bytes = readable ? dataBytes(length, extents) : 0;
    const int64_t words = (bytes + 7) / 8;
    const int64_t records = (words + kRecordWords - 1) / kRecordWords;
    // The file must hold the header and all data records in full: 300 words need 4 records, that
    // is 4096 bytes.
    if (!readable || length < 1 || length >= kTypeFactor || extents[0] < 1 ||
        bytes > std::numeric_limits<int32_t>::max() ||
        GETFILLN(path) < (1 + records) * static_cast<int64_t>(kRecordBytes)) {
        fail(false);
        return;
    }
    const int32_t type = static_cast<int32_t>(letter) + 1;
    auto chunk = AREA::scratchChunk("meminb", words, status);
    if (status != 0) {
        UNITS::close(unit);
        CATERR(kLabel);
        return;
    }
    for (int64_t k = 1; k <= records; ++k) {
        if (!readRecord(f, 1 + k, g_record)) {
            fail(true);
            return;
        }
        const int64_t first = kRecordWords * (k - 1);
        const int64_t count = std::min(kRecordWords, words - first);
        std::memcpy(chunk.data() + 8 * first, g_record.data(), static_cast<size_t>(count) * 8);
    }
    if (!UNITS::close(unit)) {
        ioError(path, status);
        closeScratch("meminb", kLabel, status);
        return;
    }
    // By now the data is safe in the scratch block. Deleting the old array first frees its place
    // before room for the new one is sought.
    if (const int32_t old = MEMNR(headerName); old != 0) MEMDL(old);
    int32_t index = 0;
    MEMDEF(headerName, type, static_cast<int32_t>(length), extents[0], extents[1], extents[2], extents[3],
           index, status);
    if (status == 0) transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, type, status);
    closeScratch("meminb", kLabel, status);
}

// ===========================================================================
// Direct-access record files
// ===========================================================================

namespace MEMORYMOD {
namespace {

// The length of a part is nowhere stored in the file, so files already written can be read only
// with this same value.
constexpr int64_t kSplitBytes = 32768;

// Physical layout of one logical record of n values.
struct RecordLayout {
    int64_t bytes;    // physical record length
    int32_t parts;    // physical records per logical record
    int32_t perPart;  // values per part (the last part may hold fewer)
};

// Values that fill less than 32768 bytes make one record of just their size; from there on a
// logical record takes whole parts. With 4-byte values the block is 8192: 8191 values give one
// record of 32764 bytes, 8192 give one full part, and 20000 give 3 parts.
RecordLayout splitLayout(int32_t n, int32_t valueBytes) {
    const int32_t block = static_cast<int32_t>(kSplitBytes / valueBytes);
    if (n < block) return {static_cast<int64_t>(n) * valueBytes, 1, n};
    return {kSplitBytes, (n + block - 1) / block, block};
}

// Fill buffer of the initialisers and part buffer of the split layout.
std::array<std::byte, kSplitBytes> g_fill{};
std::array<std::byte, kSplitBytes> g_part{};

// An open record file, closed when it goes out of scope.
class RecordFile {
  public:
    RecordFile(const std::string& path, bool write) : unit_(LUNTMP()) {
        // Writers create an absent file; an existing one is never truncated.
        ok_ = UNITS::open(unit_, path, write ? "r+b" : "rb");
        // Only a missing file is created. Mode "w+b" empties a file that exists, so it must not
        // follow a failure of any other kind, and nothing that changes errno may come between the
        // two opens.
        if (!ok_ && write && errno == ENOENT) ok_ = UNITS::open(unit_, path, "w+b");
    }
    // Closes the unit on the early returns of the functions below. Their successful ways call
    // close() instead, because a destructor could not report that closing failed.
    ~RecordFile() {
        if (ok_) UNITS::close(unit_);
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool ok() const { return ok_; }
    // Positions follow from a record length that is the same for the whole file: record 3 of
    // length 32768 starts at byte 65536. Writing beyond the present end is allowed, and the bytes
    // skipped read as zeros.
    bool put(int64_t record, int64_t length, const std::byte* data) {
        std::FILE* f = UNITS::handle(unit_);
        return fseeko(f, static_cast<off_t>((record - 1) * length), SEEK_SET) == 0 &&
               std::fwrite(data, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
    }
    bool get(int64_t record, int64_t length, std::byte* data) {
        std::FILE* f = UNITS::handle(unit_);
        return fseeko(f, static_cast<off_t>((record - 1) * length), SEEK_SET) == 0 &&
               std::fread(data, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
    }
    // Closes the file; false when closing failed.
    bool close() {
        // Cleared before the call, so the destructor does not close the unit a second time.
        ok_ = false;
        return UNITS::close(unit_);
    }

  private:
    int32_t unit_;
    bool ok_ = false;
};

// Writes logical record i of n values.
bool writeLogical(const std::string& path, const std::byte* values, int32_t n, int32_t valueBytes,
                  int32_t i) {
    if (n < 1 || i < 1) return false;
    RecordFile file(path, true);
    if (!file.ok()) return false;
    const RecordLayout layout = splitLayout(n, valueBytes);
    // A short record is written straight from the caller's values and needs no padding.
    if (layout.parts == 1 && layout.bytes < kSplitBytes) {
        if (!file.put(i, layout.bytes, values)) return false;
        return file.close();
    }
    // Each part is filled up with zeros to its full length. Logical record 2 of 20000 4-byte
    // values goes to the physical records 4 to 6, and the last of them holds 3616 values.
    for (int32_t j = 1; j <= layout.parts; ++j) {
        const int64_t first = static_cast<int64_t>(j - 1) * layout.perPart;
        const int64_t count = std::min<int64_t>(static_cast<int64_t>(j) * layout.perPart, n) - first;
        std::memcpy(g_part.data(), values + first * valueBytes, static_cast<size_t>(count * valueBytes));
        std::memset(g_part.data() + count * valueBytes, 0,
                    static_cast<size_t>(kSplitBytes - count * valueBytes));
        if (!file.put(static_cast<int64_t>(i - 1) * layout.parts + j, kSplitBytes, g_part.data()))
            return false;
    }
    return file.close();
}

// Reads logical record i of n values, in the split layout or, for 4-byte
// values in a file whose length is no multiple of 32768 bytes, in the older
// layout of equal parts.
bool readLogical(const std::string& path, std::byte* values, int32_t n, int32_t valueBytes, int32_t i) {
    if (n < 1 || i < 1) return false;
    RecordFile file(path, false);
    if (!file.ok()) return false;
    const RecordLayout layout = splitLayout(n, valueBytes);
    if (layout.parts == 1 && layout.bytes < kSplitBytes) {
        if (!file.get(i, layout.bytes, values)) return false;
        return file.close();
    }
    const int32_t c = layout.parts;
    if (valueBytes == 4 && GETFILLN(path) % kSplitBytes != 0) {
        // Here the c parts hold v values each and are laid out backwards from value n, so the
        // first ones may overlap. For n = 20000 and c = 3, v is 6667 and the parts start at values
        // 1, 6667 and 13334; value 6667 comes twice. As c was worked out from blocks of 8192
        // values, v is at most 8192 and a part fits the buffer.
        const int32_t v = (n + c - 1) / c;
        for (int32_t j = 1; j <= c; ++j) {
            const int64_t start =
                std::max<int64_t>(1, static_cast<int64_t>(n) - static_cast<int64_t>(c - j + 1) * v + 1);
            if (!file.get(static_cast<int64_t>(i - 1) * c + j, static_cast<int64_t>(v) * 4, g_part.data()))
                return false;
            std::memcpy(values + (start - 1) * 4, g_part.data(), static_cast<size_t>(v) * 4);
        }
        return file.close();
    }
    for (int32_t j = 1; j <= c; ++j) {
        const int64_t first = static_cast<int64_t>(j - 1) * layout.perPart;
        const int64_t count = std::min<int64_t>(static_cast<int64_t>(j) * layout.perPart, n) - first;
        if (!file.get(static_cast<int64_t>(i - 1) * c + j, kSplitBytes, g_part.data())) return false;
        // Only the counted values are copied, so the padding of the last part does not run past
        // the end of the caller's buffer.
        std::memcpy(values + first * valueBytes, g_part.data(), static_cast<size_t>(count * valueBytes));
    }
    return file.close();
}

// Writes the fill buffer into every value of logical records first..last.
bool initialise(const std::string& path, int32_t n, int32_t valueBytes, int32_t first, int32_t last) {
    // If last is below first no record is written, but the file is still opened and, if absent,
    // created. In the split layout the space behind the last value of a logical record gets the
    // fill value too; readLogical() does not pass it on.
    if (n < 1 || first < 1) return false;
    RecordFile file(path, true);
    if (!file.ok()) return false;
    const RecordLayout layout = splitLayout(n, valueBytes);
    for (int64_t i = first; i <= last; ++i) {
        for (int32_t j = 1; j <= layout.parts; ++j) {
            if (!file.put((i - 1) * layout.parts + j, layout.bytes, g_fill.data())) return false;
        }
    }
    return file.close();
}

void recordFileError(std::string_view file, const char* label, int32_t& status) {
    ioError(file, status);
    CATERR(label);
}

template <class T>
void fillWith(T value) {
    // The size of T must divide 32768 evenly, or the last copy would run past the buffer; 4 and 8
    // bytes do.
    for (size_t k = 0; k < g_fill.size(); k += sizeof(T)) std::memcpy(g_fill.data() + k, &value, sizeof(T));
}

// Rewrites an older file of 4-byte values in equal parts into the split
// layout, records 1..first - 1, through the temporary file "copy".
bool convertOlderFile(const std::string& path, int32_t n, int32_t first, int32_t& status) {
    // The old file is renamed to "copy" in its own directory, the records are written back one by
    // one into a new file under the old name, and "copy" is deleted last. If a step in between
    // fails, the old data is still in "copy". Since readLogical() tells the layout from the file
    // length, it has to be given the renamed file.
    const size_t slash = path.rfind(INSTALL.pathSeparator);
    const std::string copy =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "copy";
    FILRENAM(path, copy, status);
    if (status != 0) {
        CATERR("memrecin");
        return false;
    }
    // Two 4-byte values share a word, so 20001 values take 10001 words.
    auto chunk = AREA::scratchChunk("memrecin", (static_cast<int64_t>(n) + 1) / 2, status);
    if (status != 0) {
        CATERR("memrecin");
        return false;
    }
    auto failInBlock = [&](std::string_view file, const char* label) {
        recordFileError(file, label, status);
        closeScratch("memrecin", "memrecin", status);
        return false;
    };
    for (int32_t i = 1; i < first; ++i) {
        if (!readLogical(copy, chunk.data(), n, 4, i)) return failInBlock(copy, "memrecrd");
        if (!writeLogical(path, chunk.data(), n, 4, i)) return failInBlock(path, "memrecwt");
    }
    AREABCLS("memrecin", status);
    if (status != 0) {
        CATERR("memrecin");
        return false;
    }
    FILEDELETE(copy, status);
    if (status != 0) {
        recordFileError(path, "memrecini", status);
        return false;
    }
    return true;
}

// The buffer may be larger than n, and then only its first n values count. A smaller one is
// refused before the file is opened, with the same message as a failed write.
template <class T>
void writeRecordForm(std::string_view file, std::span<const T> values, int32_t n, int32_t record,
                     const char* label, int32_t& status) {
    const std::string path = trimmed(file);
    if (n < 1 || values.size() < static_cast<size_t>(n) ||
        !writeLogical(path, reinterpret_cast<const std::byte*>(values.data()), n, sizeof(T), record)) {
        recordFileError(path, label, status);
        return;
    }
    status = 0;
}

// The same rules as for writing. The values go into the caller's buffer part by part, so after a
// failure its beginning may have been overwritten already.
template <class T>
void readRecordForm(std::string_view file, std::span<T> values, int32_t n, int32_t record, const char* label,
                    int32_t& status) {
    const std::string path = trimmed(file);
    if (n < 1 || values.size() < static_cast<size_t>(n) ||
        !readLogical(path, reinterpret_cast<std::byte*>(values.data()), n, sizeof(T), record)) {
        recordFileError(path, label, status);
        return;
    }
    status = 0;
}

}  // namespace
}  // namespace MEMORYMOD

void MEMRECINI(std::string_view file, int32_t fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    const std::string path = trimmed(file);
    fillWith(fill);
    // From 8192 values of 4 bytes on, a record is split into parts. If filling starts after record
    // 1, the earlier records must survive, so a file in the older layout is converted first;
    // mixing both layouts in one file would make it unreadable. Starting at record 1 there is
    // nothing before it to keep.
    if (n >= 8192 && first != 1 && GETFILLN(path) % kSplitBytes != 0) {
        if (!convertOlderFile(path, n, first, status)) {
            CATERR("memrecini");
            return;
        }
    }
    if (!initialise(path, n, 4, first, last)) recordFileError(path, "memrecini", status);
}

// The fill value is only copied as 4 bytes, so the integer form serves floats as well once
// realWord() has made a 32-bit word of the value.
void MEMRECINI(std::string_view file, float fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    MEMRECINI(file, realWord(fill), n, first, last, status);
}

// There is no conversion step, as the older layout is read for 4-byte values only. Records of
// 8-byte values are split from 4096 values on.
void MEMRECIN8(std::string_view file, double fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    const std::string path = trimmed(file);
    fillWith(fill);
    if (!initialise(path, n, 8, first, last)) recordFileError(path, "memrecini", status);
}

// Neither n nor the value size is stored in the file. A record has to be read with the same n and
// size it was written with, or its position and its parts come out differently.
void MEMRECWT(std::string_view file, std::span<const int32_t> values, int32_t n, int32_t record,
              int32_t& status) {
    writeRecordForm(file, values, n, record, "memrecwt", status);
}
void MEMRECWT(std::string_view file, std::span<const float> values, int32_t n, int32_t record,
              int32_t& status) {
    writeRecordForm(file, values, n, record, "memrecwt", status);
}
void MEMRECRD(std::string_view file, std::span<int32_t> values, int32_t n, int32_t record, int32_t& status) {
    readRecordForm(file, values, n, record, "memrecrd", status);
}
void MEMRECRD(std::string_view file, std::span<float> values, int32_t n, int32_t record, int32_t& status) {
    readRecordForm(file, values, n, record, "memrecrd", status);
}
void MEMRECW8(std::string_view file, std::span<const double> values, int32_t n, int32_t record,
              int32_t& status) {
    writeRecordForm(file, values, n, record, "memrecw8", status);
}
void MEMRECR8(std::string_view file, std::span<double> values, int32_t n, int32_t record, int32_t& status) {
    readRecordForm(file, values, n, record, "memrecr8", status);
}
