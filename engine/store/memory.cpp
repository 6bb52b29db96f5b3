/*
 * Keeps a catalogue of named, typed arrays in a pool of 8-byte words and moves their values to and
 * from caller buffers, scratch chunks and files. A caller defines an array by name, gets an index
 * counted from 1 and hands it to the access calls, which end in transferSection or transferWhole.
 * The array files and text forms are built on those calls, while the record files further down use
 * the store just for a scratch chunk. Calls share one store and several static buffers, so they
 * must not overlap. MEMOPN empties the catalogue and so comes before the definitions; unlocked
 * pool arrays move when the pool is packed, so an address holds after MEMADU or MEMADR has locked
 * the array.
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
#include "fixedtext.h"
#include "memalloc.h"
#include "routine.h"
#include "utilit90.h"

namespace MEMORYMOD {
namespace {

// Reached through store(), which sizes the tables on first use; configure() and reset() are the
// other places that name it directly.
Store g_store;

// Filler for the history slots not used yet, so that messages listing the last names show blanks
// for them.
const PackedName kBlankName = [] {
    PackedName p{};
    MOVCTI("        ", p, 8);
    return p;
}();

void prepare(Store& s) {
    // One element more than the capacity, because indices count from 1. Element 0 stays unused,
    // which lets index 0 mean that no array was found.
    s.entries.assign(static_cast<size_t>(s.capacities.entries) + 1, CatalogueEntry{});
    s.locks.clear();
    s.locks.reserve(static_cast<size_t>(s.capacities.locks));
    // Work list of compact(), sized here for a full catalogue so that packing the pool needs no
    // allocation.
    s.order.assign(static_cast<size_t>(s.capacities.entries), 0);
}

}  // namespace

std::string CatalogueEntry::nameText() const {
    std::string text;
    MOVITC(name, text, 8);
    return text;
}

// Leaves the name alone: MEMDF sets the name before the place of the array is known and clears it
// again when no place is found.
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

// Multiplies d1 by each further extent that is 1 or more, since 0 or a negative extent marks an
// absent dimension. Extents 5, 3, 0, 0 give 15. d1 itself is not screened, so a d1 of 0 gives 0.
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

// Starts again from a default store: arrays, locks and history are forgotten, and no area block is
// closed here.
void configure(const Capacities& capacities) {
    g_store = Store{};
    g_store.capacities = capacities;
    prepare(g_store);
}

void reset() {
    configure(g_store.capacities);
}

// Makes no range check. Callers test validIndex() first or hold an index that came from the
// catalogue.
CatalogueEntry& entry(int32_t index) {
    return store().entries[static_cast<size_t>(index)];
}

bool validIndex(int32_t index) {
    return index >= 1 && index <= store().capacities.entries;
}

// Names longer than 8 characters are cut, so "recharge1" and "recharge2" both name the array
// "recharge".
PackedName packName(std::string_view name) {
    PackedName p{};
    MOVCTI(name.substr(0, std::min<size_t>(name.size(), 8)), p, 8);
    return p;
}

// Flattens the seven remembered names, two words each, into the 14 values that the index messages
// take, oldest name first.
std::array<int32_t, 14> historyValues() {
    std::array<int32_t, 14> values{};
    const auto& s = store();
    for (size_t k = 0; k < 7; ++k) {
        values[2 * k] = s.history[k][0];
        values[2 * k + 1] = s.history[k][1];
    }
    return values;
}

// The span is built anew on each call from the current base and size. A pool size below 0, which
// MEMOPN gives for a word count of 0, becomes an empty span.
std::span<int64_t> pool() {
    const auto& s = store();
    return AREA::words(s.poolBase, static_cast<size_t>(std::max(s.poolSize, 0)));
}

// An invalid index, a free entry and an array without words all give an empty span, so callers can
// compare sizes without checking the index again.
std::span<std::byte> storage(int32_t index) {
    if (!validIndex(index)) return {};
    const auto& e = entry(index);
    if (e.isFree() || e.size <= 0) return {};
    // Start counts words from 1, hence the minus 1. Size counts words, so the span may reach up to
    // 7 bytes beyond the last element.
    return AREA::bytes(store().poolBase + e.start - 1, static_cast<size_t>(e.size) * 8);
}

// The index is not checked here, and for an unlocked pool array the address holds until the next
// packing of the pool.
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

// Keeps the last seven names asked for, newest at the end. Once all slots are taken the list
// shifts down by one and the oldest name drops out.
void recordHistory(const PackedName& name) {
    auto& s = store();
    if (s.historyCount < 7) {
        s.history[s.historyCount++] = name;
        return;
    }
    std::move(s.history.begin() + 1, s.history.end(), s.history.begin());
    s.history[6] = name;
}

// Linear search over the slots used so far. The lowest index wins, so two entries must not share a
// name; takeOver() deletes the old array before it renames for this reason.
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
    // Everything below the locked top keeps its place, locked or not, because addresses in that
    // part have been handed out.
    const int32_t cursor0 = s.lockedTop;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& e = s.entries[k];
        // Arrays in slots of their own (state above 0) are not in the pool and are left out. An
        // entry that MEMDF has just named still has start 0 and is left out as well. A locked
        // array can qualify: MEMADU marks its array locked before it raises the locked top.
        if ((e.state == 0 || e.state == -1) && !e.isFree() && e.start >= cursor0) s.order[count++] = k;
    }
    // Moving in ascending order of start is what makes the packing work: each array moves down
    // into room already vacated, so no array is overwritten before its own turn.
    std::sort(s.order.begin(), s.order.begin() + count,
              [&s](int32_t a, int32_t b) { return s.entries[a].start < s.entries[b].start; });
    int64_t cursor = cursor0;
    for (int32_t j = 0; j < count; ++j) {
        auto& e = s.entries[s.order[j]];
        // With the locked top at 11, arrays at 21 (5 words) and 31 (10 words) move to 11 and 16,
        // and the pool top becomes 26.
        if (e.start != cursor) {
            auto from = AREA::words(base + e.start - 1, static_cast<size_t>(e.size));
            auto to = AREA::words(base + cursor - 1, static_cast<size_t>(e.size));
            // Old and new place may overlap when the gap is shorter than the array, so this has to
            // be memmove and not memcpy.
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
    // The zeroed name frees the slot for reuse, and start 0 keeps the entry out of the scans for
    // the tops and out of compact().
    e.name = {0, 0};
    e.start = 0;
    if (e.state > 0) {
        // An array outside the pool gives its slot back and leaves both pool tops as they are.
        // State is the slot number that MEMDEALLOC needs, so it is cleared afterwards.
        MEMDEALLOC(e.state, e.size);
        e.state = 0;
        return;
    }
    // The deleted array may have been the highest locked one, so the locked top is worked out
    // again from the arrays that remain.
    s.lockedTop = MEMADRSTA();
    int32_t highest = 0;
    int64_t end = 1;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        const auto& a = s.entries[k];
        // The pool top falls to the end of the highest remaining pool array. With arrays at 1 to
        // 10 and 11 to 20, deleting the second lowers the top to 11, while deleting the first
        // leaves it at 21 and a gap that compact() closes later.
        if (a.start > 0 && a.state <= 0 && !a.isFree() && a.start > highest) {
            highest = a.start;
            end = static_cast<int64_t>(a.start) + a.size;
        }
    }
    // The pool top must not fall below the locked top, where new arrays and compact() start.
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
    // Opening an open store is accepted and does nothing, so the arrays already defined survive a
    // second call.
    if (!s.closed) {
        status = 0;
        return;
    }
    s.closed = false;
    s.zeroFill = false;
    // Whatever the catalogue held before is dropped. The entries are overwritten in place, which
    // keeps the size that prepare() gave the table.
    std::fill(s.entries.begin(), s.entries.end(), CatalogueEntry{});
    s.locks.clear();
    AREABOPN("memopn", status);
    if (status != 0) {
        CATERR("memopn");
        return;
    }
    s.poolBase = IAREA(static_cast<int64_t>(words) - 1);
    // One word less than was asked for is usable. Words of the pool count from 1, so poolSize is
    // also the number of its last word.
    s.poolSize = words - 1;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    // A negative count of free words means that the area is short by that much, and the message
    // reports the shortage in kilobytes.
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
    // With no locks the locked top is the first word of the pool, the same value that MEMADRSTA
    // returns when it finds no locked array.
    s.lockedTop = 1;
    AREA::state().chunkCount = 0;
    s.history.fill(kBlankName);
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    GIBDAT(year, month, day);
    GIBTIM(hour, minute, second, hundredths);
    char text[32];
    // The remainders bound each field, so the text has exactly 10 characters. The header lines of
    // array files rely on this width and on the points at positions 2 and 5.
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
    // Marked closed before the block is closed, so after a failure here another MEMCLS returns 0
    // without a second attempt.
    s.closed = true;
    // Closes the block that MEMOPN opened, which is why the name is "memopn" and not that of this
    // routine.
    AREABCLS("memopn", status);
    if (status != 0) {
        CATERR("memcls");
        return;
    }
    AREA::state().areaTop = 1;
    AREA::state().chunkCount = -1;
    status = 0;
}

// Returns 0 for an unknown name. The name goes into the history whether or not it is found, so a
// message about a bad index shows which names were asked for last.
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
        // Multiplying stops once the count has passed the 32-bit limit, so the 64-bit product
        // cannot overflow; the test below then refuses the array.
        if (d >= 1 && count <= std::numeric_limits<int32_t>::max()) count *= d;
    }
    // Rounds up to whole words: 5 elements of 4 bytes are 20 bytes and take 3 words.
    const int64_t words = (count * std::max(length, 0) + 7) / 8;
    // The length must stay below the type factor, because type and length share one number and
    // could not be told apart otherwise.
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
        // with its values untouched, even when zero filling is on.
        if (e.typeLength == typeLength && e.d1 == d1 && e.d2 == d2 && e.d3 == d3 && e.d4 == d4) {
            index = old;
            status = 0;
            return;
        }
        // A different shape replaces the array. Its values are lost at this point, also when the
        // new definition fails further down.
        deleteEntry(old);
    }
    int32_t taken = 0;
    for (int32_t k = 1; k <= s.entryCount; ++k) {
        // The first freed slot is used again before the catalogue grows, so an index kept after
        // MEMDEL may later name another array.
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
        // The new index is the raised count itself, since indices start at 1. The peak records the
        // highest count reached since MEMOPN.
        taken = ++s.entryCount;
        s.peakEntryCount = std::max(s.peakEntryCount, s.entryCount);
    }
    auto& e = s.entries[taken];
    // The name is set before a place is found. Until setShape runs, start 0 keeps the entry out of
    // the compact() call below.
    e.name = packed;
    // The last word needed is top + size - 1. In a pool of 100 words with the top at 91, an array
    // of 10 words fits exactly and one of 11 makes the pool pack first.
    if (s.poolTop + size - 1 > s.poolSize) compact(base);
    if (s.poolTop + size - 1 > s.poolSize) {
        int32_t slotStatus = 0;
        // When the pool is too full even after packing, the array gets a slot of its own outside
        // the pool.
        MEMALLOC(taken, size, type, length, d1, d2, d3, d4, slotStatus);
        if (slotStatus > 0) {
            // Takes the name back so that a failed definition leaves the slot free.
            e.name = {0, 0};
            status = slotStatus;
            CATERR("memdf");
            return;
        }
    } else {
        e.setShape(static_cast<int32_t>(s.poolTop), typeLength, d1, d2, d3, d4, size, 0);
        s.poolTop = e.start + static_cast<int64_t>(size);
        s.peakPoolTop = std::max(s.peakPoolTop, s.poolTop);
    }
    // Happens after placement, since storage() needs the final start and size. Without zero
    // filling a new array holds whatever its words held before.
    if (s.zeroFill) zeroWords(taken);
    index = taken;
    status = 0;
}

void MEMDEF(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
            int32_t d4, int32_t& index, int32_t& status) {
    MEMDF(pool(), name, type, length, d1, d2, d3, d4, index, status);
    if (status != 0) CATERR("memdef");
}

// Describes words that already have their place instead of looking for one. Clearing and the
// advance of the pool top both work from poolTop, so the array described should begin there. The
// name is not entered in the catalogue.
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

// A bad index is reported here, while MEMDL ignores it. Both end in deleteEntry(), which may lower
// the pool top and the locked top.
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

// Fixes an array in place and returns its address. Both refusals, an unknown name and a full lock
// list, come before anything is changed.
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
    // The list keeps one record for each call, so locking the same array twice takes two places.
    if (static_cast<int32_t>(s.locks.size()) >= s.capacities.locks) {
        CatValues v;
        v.a(name, 8);
        CATMESS("REFOPN", 104, v, status);
        CATERR("memadu");
        return;
    }
    const auto& area = AREA::state();
    const std::string_view block = area.depth > 0 ? std::string_view(area.blocks[area.depth].name) : "";
    // Records which array was locked in which open block, by depth and name. Outside any block the
    // depth is recorded as it stands, with an empty block name.
    s.locks.push_back(LockRecord{index, area.depth, packName(block)});
    auto& e = s.entries[index];
    // Arrays in slots of their own keep their state. compact() does not move them, so their
    // address needs no lock.
    if (e.state == 0) e.state = -1;
    if (e.state == -1 && static_cast<int64_t>(e.start) + e.size > s.lockedTop) {
        // Packs first, so that the array is fixed as low as possible. With arrays at 1 to 10 and
        // 21 to 30, locking the second moves it to 11 and sets the locked top to 21; the first is
        // then held in place too, although it has no lock.
        compact(base);
        s.lockedTop = std::max(s.lockedTop, e.start + e.size);
    }
    // Worked out last, because the packing above may have changed the start.
    address = base + e.start - 1;
    status = 0;
}

void MEMADR(std::string_view name, int64_t& address, int32_t& status) {
    MEMADU(pool(), name, address, status);
    if (status != 0) CATERR("memadr");
}

// Returns the word after the highest locked pool array, or 1 when no array is locked. Unlocked
// arrays below that word stay where they are as well.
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

// Packs the pool on request. Addresses of unlocked arrays above the locked top are void
// afterwards.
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
    // A free entry still lies in range, so the range test alone would let the index of a deleted
    // array through.
    if (validIndex(index) && !entry(index).isFree()) return true;
    showHistoryMessage(12, status);
    CATERR(label);
    return false;
}

// Stamps an untyped array with the type of its first typed access.
void stamp(CatalogueEntry& e, int32_t type) {
    // A sum below the type factor means type code 0. Adding the type sets the code and keeps the
    // length; an array that already has a type is not changed, even when it is accessed as another
    // one.
    if (e.typeLength < kTypeFactor) e.typeLength += type * kTypeFactor;
}

// The bytes of a caller's buffer; write operations only read them.
template <class T>
std::byte* bytePointer(std::span<T> buffer) {
    return reinterpret_cast<std::byte*>(const_cast<std::remove_const_t<T>*>(buffer.data()));
}

// Closes a scratch block. The first failure keeps its status, and a failure
// adds the operation's label to the traceback.
void closeScratch(std::string_view block, const char* label, int32_t& status) {
    int32_t closeStatus = 0;
    AREABCLS(block, closeStatus);
    // Closing must not hide an earlier failure, and an earlier failure must not keep the block
    // open, so the block is closed first and its status taken when there was none.
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(label);
}

// Copies the first m characters of a text, blank-padded when it is shorter.
void copyPadded(std::byte* target, std::string_view text, int64_t m) {
    // Writes exactly m characters, so m must not be negative; the callers raise it to 0. A longer
    // text is cut without a message.
    const size_t have = std::min<size_t>(text.size(), static_cast<size_t>(m));
    std::memcpy(target, text.data(), have);
    std::memset(target + have, ' ', static_cast<size_t>(m) - have);
}

// Moves a section between an array and a buffer of bufferBytes bytes.
void transferSection(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                     int32_t type, const std::array<int32_t, 8>& b, int32_t dimensions, int32_t& status) {
    auto& e = entry(index);
    // Reading stamps the type too, not just writing.
    stamp(e, type);
    const int64_t length = e.elementLength();
    // The first dimension is contiguous, so one run of it is copied at once and the further
    // dimensions just step from run to run. A run without elements is refused, unlike an empty
    // range in a higher dimension.
    const int64_t run = static_cast<int64_t>(b[1]) - b[0] + 1;
    if (run <= 0) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    // Bounds beyond the dimension count are not looked at, whatever they hold.
    const int32_t n = std::clamp(dimensions, 1, 4);
    // Element position p = (i1 - 1) + c2 (i2 - 1) + c3 (i3 - 1) + c4 (i4 - 1).
    // Wide arithmetic: extents below 1 and bounds far outside the array must
    // not overflow before the range check refuses them.
    using Wide = __int128;
    // Distance in elements between neighbours in each dimension. An array of 10 by 4 has 1 and 10,
    // so element (3, 2) lies at 2 + 10 = 12, counted from 0.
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
        // An absent dimension may carry an extent of 0 or below, which makes a coefficient 0 or
        // negative. Taking the smaller and the larger of both ends gives the true limits in either
        // case.
        const Wide a = coefficient[k] * (lo - 1);
        const Wide z = coefficient[k] * (hi - 1);
        lowest += std::min(a, z);
        highest += std::max(a, z);
    }
    // The section must lie inside the array's words and fit the buffer.
    const auto bytes = storage(index);
    // For rows 3 to 5 of columns 2 and 3 in an array of 10 by 4, lowest is 12 and highest 22, so
    // the section ends with element 25 of 40; the buffer must hold 2 runs of 3 elements. No byte
    // has been copied when this test fails.
    if (lowest < 0 || (highest + run) * length > static_cast<Wide>(bytes.size()) ||
        runs * run * length > static_cast<Wide>(bufferBytes)) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    // The array address is formed after the range check has passed, and from the start the entry
    // has now.
    std::byte* array = AREA::bytes(base + e.start - 1, bytes.size()).data();
    const size_t runBytes = static_cast<size_t>(run * length);
    const int32_t lo2 = n > 1 ? b[2] : 1, hi2 = n > 1 ? b[3] : 1;
    const int32_t lo3 = n > 2 ? b[4] : 1, hi3 = n > 2 ? b[5] : 1;
    const int32_t lo4 = n > 3 ? b[6] : 1, hi4 = n > 3 ? b[7] : 1;
    std::byte* cursor = buffer;
    // The buffer holds the runs one after another without gaps, second dimension fastest and
    // fourth slowest. The counters are 64 bits wide, so an upper bound at the 32-bit limit still
    // ends the loop.
    for (int64_t i4 = lo4; i4 <= hi4; ++i4) {
        for (int64_t i3 = lo3; i3 <= hi3; ++i3) {
            for (int64_t i2 = lo2; i2 <= hi2; ++i2) {
                Wide p = b[0] - 1;
                if (n > 1) p += coefficient[1] * (i2 - 1);
                if (n > 2) p += coefficient[2] * (i3 - 1);
                if (n > 3) p += coefficient[3] * (i4 - 1);
                std::byte* element = array + static_cast<int64_t>(p) * length;
                // Direction 2 writes from the buffer into the array; any other value reads.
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
    // transferSection has already named itself in the traceback, and this adds the routine that
    // the caller used.
    if (status != 0) CATERR(label);
}

// Characters of a character section: element length times the extents.
int64_t sectionCharacters(int32_t index, const std::array<int32_t, 8>& b, int32_t dimensions) {
    // Elements 3 to 5 of length 8 give 24 characters. Reversed bounds can make the product 0 or
    // negative, which the callers raise to 0.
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
    // Sections of at most 80 characters, such as one text line of 72, go through the static buffer
    // and need no scratch block. Longer ones take a chunk from the area.
    if (m <= static_cast<int64_t>(g_text.size())) {
        auto* target = reinterpret_cast<std::byte*>(g_text.data());
        copyPadded(target, text, m);
        // The whole text buffer is offered as the limit. The section fills m characters of it,
        // which the branch above keeps within its 80.
        transferSection(store().poolBase, target, g_text.size(), index, 2, kCharacter, bounds, dimensions,
                        status);
        if (status != 0) CATERR(kLabel);
        return;
    }
    // Chunks are counted in words: 100 characters take 13 words, or 104 bytes.
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    copyPadded(chunk.data(), text, m);
    transferSection(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, bounds, dimensions,
                    status);
    // Runs after a failed transfer too, so that the block does not stay open.
    closeScratch("memtxt", kLabel, status);
}

void characterRead(int32_t index, std::string& text, const std::array<int32_t, 8>& bounds, int32_t dimensions,
                   int32_t& status) {
    static constexpr const char* kLabel = "memrcp";
    if (!checkIndex(index, kLabel, status)) return;
    g_bounds = bounds;
    g_dimensions = dimensions;
    const int64_t m = std::max<int64_t>(sectionCharacters(index, bounds, dimensions), 0);
    // The caller sets the size of text beforehand and it does not change here. Blanks go in first,
    // so after a failed transfer, or beyond the end of a shorter section, the text is blank.
    std::fill(text.begin(), text.end(), ' ');
    auto copyOut = [&text, m](const std::byte* source) {
        // Copies no more than the text can hold; the rest of a longer section is dropped.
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

void MEMRWP(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
            int32_t type, const std::array<int32_t, 8>& bounds, int32_t dimensions, int32_t& status) {
    // Unlike the typed forms this does not check the index, so the caller must pass the index of a
    // defined array. The pool base is taken from the span given.
    transferSection(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                    bounds, dimensions, status);
}

void MEMATB(const void* source, void* target, int64_t count) {
    // Source and target may overlap, hence memmove. A count of 0 or less copies nothing, and the
    // pointers are not used then. The variants below count in units of 4 and 8 bytes.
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

// Each use defines eight routines, reading and writing for one to four dimensions, so the four
// families come to 32. They differ in element type, type code and traceback label; the work is
// done in sectionForm.
VELDRA_MEM_SECTION_BODIES(MEMRI, MEMWI, int32_t, kInteger, "memrip", "memwip")
VELDRA_MEM_SECTION_BODIES(MEMRR, MEMWR, float, kReal, "memrrp", "memwrp")
VELDRA_MEM_SECTION_BODIES(MEMRD, MEMWD, double, kDouble, "memrdp", "memwdp")
VELDRA_MEM_SECTION_BODIES(MEMRL, MEMWL, LogicalWord, kLogical, "memrlp", "memwlp")
#undef VELDRA_MEM_SECTION_BODIES

void MEMRC1(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t& status) {
    // Bounds of unused dimensions are given as 1, and the dimension count keeps transferSection
    // from using them.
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
    // The text files and conversions below write one line at a time this way, with lo1 equal to
    // hi1 as the line number. The text is cut or blank-padded to the section.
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
    // Quietly accepts an index that names no array. The typed forms come through wholeForm, which
    // reports such an index before this test is reached.
    if (!validIndex(index) || entry(index).isFree()) {
        status = 0;
        return;
    }
    GEOTIME(1, "memrw");
    auto& e = entry(index);
    stamp(e, type);
    const int64_t count = std::max<int64_t>(e.byteCount(), 0);
    // Any other direction copies nothing but still stamps the type of an untyped array.
    if (direction == 1 || direction == 2) {
        // The buffer may be larger than the array but not smaller, because the full array is
        // moved. The second test keeps the copy inside the words that the entry owns.
        if (count > static_cast<int64_t>(bufferBytes) || count > static_cast<int64_t>(e.size) * 8) {
            // GEOTIME(1) above is matched by GEOTIME(2) on both ways out, so a new return between
            // them needs its own call.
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
    // The check comes first because transferWhole returns status 0 for an index that names no
    // array.
    if (!checkIndex(index, label, status)) return;
    transferWhole(store().poolBase, buffer, bufferBytes, index, direction, type, status);
    if (status != 0) CATERR(label);
}

}  // namespace
}  // namespace MEMORYMOD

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

void MEMRDC(int32_t index, std::string& text, int32_t& status) {
    static constexpr const char* kLabel = "memrdc";
    if (!checkIndex(index, kLabel, status)) return;
    // The array goes through a scratch chunk, so the string may be longer or shorter than the
    // array.
    const int64_t m = std::max<int64_t>(entry(index).byteCount(), 0);
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 1, kCharacter, status);
    // Copies the smaller of both lengths. The text is not blanked first, so characters beyond the
    // end of the array keep what the caller had there.
    if (status == 0)
        std::memcpy(text.data(), chunk.data(), std::min<size_t>(text.size(), static_cast<size_t>(m)));
    closeScratch("memtxt", kLabel, status);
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
    // Pads to the full length of the array, so a short text also clears the old characters behind
    // it.
    copyPadded(chunk.data(), text, m);
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, status);
    closeScratch("memtxt", kLabel, status);
}

// ===========================================================================
// Array file
// ===========================================================================

namespace MEMORYMOD {
namespace {

// The 1024 bytes of a record are the 128 words of 8 bytes named in the next constant, so the two
// change together. They are part of the file format.
constexpr size_t kRecordBytes = 1024;
constexpr int64_t kRecordWords = 128;
// The place of a letter, counted from 1, is its type code: c is 1 and d is 5. Files store the
// letter, so reordering the list would change the meaning of existing files.
constexpr std::string_view kTypeLetters = "clird";

// Message 88 with the last 64 characters of the file name.
void ioError(std::string_view file, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    CatValues v;
    // The end of a long path tells the file apart better than its beginning, so the front is cut.
    v.a(name.size() > 64 ? std::string_view(name).substr(name.size() - 64) : std::string_view(name), 64);
    CATMESS("REFOPN", 88, v, status);
}

// A name holding the path separator is a path; any other a logical name.
// The readers also take "#" followed by a path.
bool resolveFile(std::string_view file, bool hashPath, std::string& path, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    // For a reader, "#heads.bin" means the path "heads.bin", taken as it stands. For a writer the
    // same text is an ordinary name.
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
    // The result may be an empty path although status is 0; resolvePath() further down refuses
    // that case for the text files.
    FILENAME(name, path, sp, blk, status);
    return status == 0;
}

void putInt32(std::byte* target, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // The lowest byte goes first whatever the byte order of the machine. This covers the header
    // record; the data records are copied in the machine's own order.
    for (int32_t k = 0; k < 4; ++k) target[k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}

int32_t getInt32(const std::byte* source) {
    uint32_t u = 0;
    for (int32_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(source[k]) << (8 * k);
    return static_cast<int32_t>(u);
}

// A right-justified decimal field; a number too wide fills it with "*".
void putNumber(std::string& line, size_t column, size_t width, int64_t value) {
    std::string text = std::to_string(value);
    // The stars mark a value that does not fit. getNumber() refuses them, so such a header cannot
    // be read back as a wrong number.
    if (text.size() > width) text.assign(width, '*');
    // The line must already reach to the end of the field. The value 25 in a field of 5 at column
    // 12 lands in columns 15 and 16, and the columns before it are left as they are.
    line.replace(column + width - text.size(), text.size(), text);
}

// Reads a right-justified integer field; blanks read as 0.
bool getNumber(std::string_view field, int64_t& value) {
    std::string_view digits = FIXEDTEXT::trimmedBothView(field);
    value = 0;
    if (digits.empty()) return true;
    bool negative = false;
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // A sign without digits is refused. Ten digits at most keep the sum far inside 64 bits, so it
    // needs no overflow check while it is built up.
    if (digits.empty() || digits.size() > 10) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    // Ten digits can still exceed 32 bits, as 9999999999 does, so the range is tested at the end.
    // On failure value may already hold such a number and must not be used.
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Byte count of an array file's data: length times e1 times each of e2 to
// e4 that is 1 or more. The numbers of a header may be as large as their
// fields allow, so the product saturates instead of overflowing.
int64_t dataBytes(int64_t length, const std::array<int32_t, 4>& e) {
    // A sixteenth of the 64-bit range leaves room for the callers, which add 7 for rounding up to
    // words.
    constexpr __int128 kMost = std::numeric_limits<int64_t>::max() / 16;
    __int128 b = static_cast<__int128>(length) * e[0];
    for (int32_t k = 1; k < 4; ++k) {
        // Limiting after each factor keeps the next product inside 128 bits. The largest value is
        // still far above any accepted size, so the tests of the callers see it as too large.
        if (e[k] >= 1) b = std::clamp<__int128>(b * e[k], -kMost, kMost);
    }
    return static_cast<int64_t>(std::clamp<__int128>(b, -kMost, kMost));
}

bool writeRecord(std::FILE* f, int64_t record, const std::array<std::byte, kRecordBytes>& buffer) {
    // Records count from 1, so record 1, the header, begins at byte 0 and record 2, the first
    // data, at byte 1024.
    if (fseeko(f, static_cast<off_t>((record - 1) * static_cast<int64_t>(kRecordBytes)), SEEK_SET) != 0)
        return false;
    return std::fwrite(buffer.data(), 1, kRecordBytes, f) == kRecordBytes;
}

bool readRecord(std::FILE* f, int64_t record, std::array<std::byte, kRecordBytes>& buffer) {
    // A file that ends inside the record gives false, since a short read does not return the full
    // 1024 bytes.
    if (fseeko(f, static_cast<off_t>((record - 1) * static_cast<int64_t>(kRecordBytes)), SEEK_SET) != 0)
        return false;
    return std::fread(buffer.data(), 1, kRecordBytes, f) == kRecordBytes;
}

// Record buffer and header line shared by the array file operations.
std::array<std::byte, kRecordBytes> g_record{};
// Kept between calls like the record buffer above, so an array file operation must not start while
// another one is under way.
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

void writeArrayFile(const ArrayFileSource& src, std::string_view file, int32_t& status) {
    std::string path;
    // The steps run in order: resolve the name, remove the old file, open the new one, find the
    // array, write the header, gather the data in a scratch chunk and write it record by record.
    if (!resolveFile(file, false, path, status)) {
        CATERR(src.label);
        return;
    }
    // From here on the old file is gone, whatever fails later.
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
    // Common way out after the file has been opened. The flags tell whether the I/O message is
    // still to be shown and whether the scratch block is open; closeScratch adds the traceback
    // label itself, so CATERR is called just in the other case.
    auto fail = [&](bool message, bool closeBlock) {
        if (message) ioError(path, status);
        UNITS::close(unit);
        if (closeBlock) {
            closeScratch("memoutb", src.label, status);
        } else {
            CATERR(src.label);
        }
    };
    // A whole array is looked up by name and a section comes with its index. From here both follow
    // one path, apart from the extents and the way of copying.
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
            // The header describes the section as an array of its own: bounds 3 to 5 and 2 to 3
            // give extents 3, 2, 0, 0, and reading the file back defines an array of 3 by 2.
            extents[k] = k < src.dimensions ? src.bounds[2 * k + 1] - src.bounds[2 * k] + 1 : 0;
        }
    }
    // Section files keep the narrow number fields whatever the setting says; headerNumbers()
    // recognises either width.
    g_header = headerLine(src.section ? src.headerName : src.name, type, length, extents,
                          !src.section && store().capacities.wideHeaders);
    std::array<int32_t, 20> packed{};
    MOVCTI("BINARY  ", std::span<int32_t>(packed).first(2), 8);
    // Two integers of tag and 18 of header make the 80 bytes at the front of record 1. The rest of
    // that record is zero.
    MOVCTI(g_header, std::span<int32_t>(packed).subspan(2), 72);
    g_record.fill(std::byte{0});
    for (size_t k = 0; k < packed.size(); ++k) putInt32(g_record.data() + 4 * k, packed[k]);
    FILE* f = UNITS::handle(unit);
    if (!writeRecord(f, 1, g_record)) {
        fail(true, false);
        return;
    }
    // Reversed section bounds can make the product negative. It is raised to 0 here, and
    // transferSection then refuses the section.
    const int64_t bytes = std::max<int64_t>(dataBytes(length, extents), 0);
    const int64_t words = (bytes + 7) / 8;
    auto chunk = AREA::scratchChunk("memoutb", words, status);
    if (status != 0) {
        fail(false, false);
        return;
    }
    // The data is gathered in one chunk first, so that the records can be cut at fixed word
    // positions whatever the element length is.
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
    // Rounds up: 300 words need 3 records, the last of which holds 44 words.
    const int64_t records = (words + kRecordWords - 1) / kRecordWords;
    for (int64_t k = 1; k <= records; ++k) {
        const int64_t first = kRecordWords * (k - 1);
        const int64_t count = std::min(kRecordWords * k, words) - first;
        // A partly filled last record keeps old bytes behind its data, since the buffer is not
        // cleared. Readers take the word count from the header and ignore them.
        std::memcpy(g_record.data(), chunk.data() + 8 * first, static_cast<size_t>(count) * 8);
        if (!writeRecord(f, 1 + k, g_record)) {
            fail(true, true);
            return;
        }
    }
    // Closing may be what reveals that buffered data could not be written, so its result counts
    // like that of a write.
    if (!UNITS::close(unit)) ioError(path, status);
    closeScratch("memoutb", src.label, status);
}

void writeSection(int32_t index, std::string_view headerName, const std::array<int32_t, 8>& bounds,
                  int32_t dimensions, std::string_view file, int32_t& status) {
    writeArrayFile(ArrayFileSource{"memoutbp", true, {}, index, headerName, bounds, dimensions}, file,
                   status);
}

}  // namespace

// Fixed columns, counted from 0: the star at 0, the name from 2, the type letter at 11, the length
// from 12, the extents from 17, the date from 50 and the time from 61. isHeaderLine() and
// headerNumbers() read the same columns, so all three must change together.
std::string headerLine(std::string_view name, int32_t type, int32_t length,
                       const std::array<int32_t, 4>& extents, bool wide) {
    std::string line(72, ' ');
    line[0] = '*';
    const std::string_view n = name.substr(0, std::min<size_t>(name.size(), 8));
    line.replace(2, n.size(), n);
    // An array without a type yet leaves the letter blank, and MEMINB refuses such a header.
    if (type >= 1 && type <= 5) line[11] = kTypeLetters[static_cast<size_t>(type - 1)];
    putNumber(line, 12, 5, length);
    // Four extents of 8 end in column 48 and four of 7 in column 44. The reader tells the widths
    // apart by whether column 48 is blank, which works because the numbers are right-justified.
    const size_t width = wide ? 8 : 7;
    for (size_t k = 0; k < 4; ++k) putNumber(line, 17 + k * width, width, extents[k]);
    const auto& s = store();
    std::string date = s.openDate;
    std::string time = s.openTime;
    // Blanks inside the date or time become zeros, so the fields have no gaps.
    std::replace(date.begin(), date.end(), ' ', '0');
    std::replace(time.begin(), time.end(), ' ', '0');
    line.replace(50, 10, date.substr(0, 10));
    line.replace(61, 11, time.substr(0, 11));
    return line;
}

}  // namespace MEMORYMOD

void MEMOUTB(std::string_view name, std::string_view file, int32_t& status) {
    // Bounds and dimension count are placeholders here; writeArrayFile looks at them just for
    // sections.
    writeArrayFile(ArrayFileSource{"memoutb", false, name, 0, {}, {1, 1, 1, 1, 1, 1, 1, 1}, 0}, file, status);
}

void MEMOUTB1(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, std::string_view file,
              int32_t& status) {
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

// Reads header and data completely before it touches the catalogue, so a damaged file leaves the
// arrays as they were. On success the array named in the header replaces any array of that name.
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
    // Reports the file before closing it. When the scratch block is open, closeScratch closes it
    // and adds the label.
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
    // Skips the 8 bytes of the tag. The tag itself is not tested here; MEMIN tests it before it
    // calls this routine, and the layout of the header line is checked below.
    for (size_t k = 0; k < packed.size(); ++k) packed[k] = getInt32(g_record.data() + 8 + 4 * k);
    g_header.clear();
    MOVITC(packed, g_header, 72);
    const std::string& h = g_header;
    if (!isHeaderLine(h)) {
        fail(false);
        return;
    }
    // The header's name goes back to the caller from here on.
    if (name.empty()) name.assign(8, ' ');
    const std::string headerName = h.substr(2, 8);
    // The caller's length is kept: a longer name is padded with blanks and a shorter one gets the
    // first characters. It is set even when the file is refused later.
    for (size_t k = 0; k < name.size(); ++k) name[k] = k < headerName.size() ? headerName[k] : ' ';
    const size_t letter = kTypeLetters.find(h[11]);
    int32_t length = 0;
    std::array<int32_t, 4> extents{};
    const bool readable = letter != std::string_view::npos && headerNumbers(h, length, extents);
    // A header that describes no array of the store, or more data than the
    // file holds, changes nothing.
    const int64_t bytes = readable ? dataBytes(length, extents) : 0;
    const int64_t words = (bytes + 7) / 8;
    const int64_t records = (words + kRecordWords - 1) / kRecordWords;
    // The size test comes before the chunk is requested, so a header that claims too much cannot
    // ask for the memory. For 300 words the file must have at least 4 records, or 4096 bytes.
    if (!readable || length < 1 || length >= kTypeFactor || extents[0] < 1 ||
        bytes > std::numeric_limits<int32_t>::max() ||
        GETFILLN(path) < (1 + records) * static_cast<int64_t>(kRecordBytes)) {
        fail(false);
        return;
    }
    // The position of the letter in the list counts from 0 and the type codes from 1.
    const int32_t type = static_cast<int32_t>(letter) + 1;
    auto chunk = AREA::scratchChunk("meminb", words, status);
    if (status != 0) {
        // No file message here, since the status already tells that the memory was not available.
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
        // The last record may carry fewer than 128 words of data, and what follows them is not
        // copied.
        const int64_t count = std::min(kRecordWords, words - first);
        std::memcpy(chunk.data() + 8 * first, g_record.data(), static_cast<size_t>(count) * 8);
    }
    if (!UNITS::close(unit)) {
        ioError(path, status);
        closeScratch("meminb", kLabel, status);
        return;
    }
    // The old array goes even when it has the same shape. Its words are free again before the new
    // definition looks for room.
    if (const int32_t old = MEMNR(headerName); old != 0) MEMDL(old);
    int32_t index = 0;
    MEMDEF(headerName, type, static_cast<int32_t>(length), extents[0], extents[1], extents[2], extents[3],
           index, status);
    // The data goes in after the definition, when the array has its final place.
    if (status == 0) transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, type, status);
    closeScratch("meminb", kLabel, status);
}

// ===========================================================================
// Direct-access record files
// ===========================================================================

namespace MEMORYMOD {
namespace {

// A record of this size or more is cut into parts of exactly 32768 bytes: 8192 values of 4 bytes
// or 4096 values of 8.
constexpr int64_t kSplitBytes = 32768;

// Physical layout of one logical record of n values.
struct RecordLayout {
    int64_t bytes;    // physical record length
    int32_t parts;    // physical records per logical record
    int32_t perPart;  // values per part (the last part may hold fewer)
};

RecordLayout splitLayout(int32_t n, int32_t valueBytes) {
    const int32_t block = static_cast<int32_t>(kSplitBytes / valueBytes);
    // A shorter record stays whole, so 100 values of 4 bytes make records of 400 bytes. 20000
    // values of 4 bytes make 3 parts with 8192, 8192 and 3616 values.
    if (n < block) return {static_cast<int64_t>(n) * valueBytes, 1, n};
    return {kSplitBytes, (n + block - 1) / block, block};
}

// Fill buffer of the initialisers and part buffer of the split layout.
std::array<std::byte, kSplitBytes> g_fill{};
// Shared by reading and writing, so two record operations must not run at the same time.
std::array<std::byte, kSplitBytes> g_part{};

// An open record file, closed when it goes out of scope.
class RecordFile {
  public:
    RecordFile(const std::string& path, bool write) : unit_(LUNTMP()) {
        // Writers create an absent file; an existing one is never truncated.
        ok_ = UNITS::open(unit_, path, write ? "r+b" : "rb");
        // Creates the file just when opening failed because it does not exist. After another
        // failure, such as missing permission, "w+b" could empty a file that holds data.
        if (!ok_ && write && errno == ENOENT) ok_ = UNITS::open(unit_, path, "w+b");
    }
    ~RecordFile() {
        // Covers the early returns of the callers. After close() the flag is down, so the unit is
        // not closed twice.
        if (ok_) UNITS::close(unit_);
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool ok() const { return ok_; }
    bool put(int64_t record, int64_t length, const std::byte* data) {
        std::FILE* f = UNITS::handle(unit_);
        // Records count from 1 and have the same length throughout the file, so a record is found
        // by its number alone. Writing beyond the end is allowed and extends the file.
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
        // The flag drops before the closing, so the destructor leaves the unit alone even when
        // closing fails.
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
    // A record of exactly 8192 values of 4 bytes also has one part, but it fills the whole block
    // and takes the path below.
    if (layout.parts == 1 && layout.bytes < kSplitBytes) {
        if (!file.put(i, layout.bytes, values)) return false;
        return file.close();
    }
    for (int32_t j = 1; j <= layout.parts; ++j) {
        const int64_t first = static_cast<int64_t>(j - 1) * layout.perPart;
        // For 20000 values of 4 bytes, part 3 starts after value 16384 and holds min(24576, 20000)
        // - 16384 = 3616 values.
        const int64_t count = std::min<int64_t>(static_cast<int64_t>(j) * layout.perPart, n) - first;
        std::memcpy(g_part.data(), values + first * valueBytes, static_cast<size_t>(count * valueBytes));
        // Zeros fill the last part up to the full block. This keeps the file length a multiple of
        // 32768, by which readLogical tells this layout from the older one.
        std::memset(g_part.data() + count * valueBytes, 0,
                    static_cast<size_t>(kSplitBytes - count * valueBytes));
        // Logical record 2 in 3 parts occupies the physical records 4, 5 and 6.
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
    // Must choose as writeLogical does, since nothing in the file itself says how long its records
    // are. The caller has to pass the same n that was used for writing.
    if (layout.parts == 1 && layout.bytes < kSplitBytes) {
        if (!file.get(i, layout.bytes, values)) return false;
        return file.close();
    }
    const int32_t c = layout.parts;
    if (valueBytes == 4 && GETFILLN(path) % kSplitBytes != 0) {
        // Equal parts, rounded up: 20000 values in 3 parts give 6667 each. This is at most 8192,
        // so a part fits the part buffer.
        const int32_t v = (n + c - 1) / c;
        for (int32_t j = 1; j <= c; ++j) {
            // The parts are laid out from the end of the record. With n = 20000 they start at 1 (0
            // before the limit), 6667 and 13334, so neighbouring parts can overlap.
            const int64_t start =
                std::max<int64_t>(1, static_cast<int64_t>(n) - static_cast<int64_t>(c - j + 1) * v + 1);
            if (!file.get(static_cast<int64_t>(i - 1) * c + j, static_cast<int64_t>(v) * 4, g_part.data()))
                return false;
            // Where two parts overlap, the value of the later one stays.
            std::memcpy(values + (start - 1) * 4, g_part.data(), static_cast<size_t>(v) * 4);
        }
        return file.close();
    }
    for (int32_t j = 1; j <= c; ++j) {
        const int64_t first = static_cast<int64_t>(j - 1) * layout.perPart;
        const int64_t count = std::min<int64_t>(static_cast<int64_t>(j) * layout.perPart, n) - first;
        if (!file.get(static_cast<int64_t>(i - 1) * c + j, kSplitBytes, g_part.data())) return false;
        // Copies just the values that belong to the record, so the zeros behind the last part do
        // not run past the caller's buffer.
        std::memcpy(values + first * valueBytes, g_part.data(), static_cast<size_t>(count * valueBytes));
    }
    return file.close();
}

// Writes the fill buffer into every value of logical records first..last.
bool initialise(const std::string& path, int32_t n, int32_t valueBytes, int32_t first, int32_t last) {
    if (n < 1 || first < 1) return false;
    RecordFile file(path, true);
    if (!file.ok()) return false;
    const RecordLayout layout = splitLayout(n, valueBytes);
    // The counter is 64 bits wide, so a last record at the 32-bit limit cannot make it wrap. With
    // last below first nothing is written, but an absent file is still created.
    for (int64_t i = first; i <= last; ++i) {
        for (int32_t j = 1; j <= layout.parts; ++j) {
            // Whole parts are written from the fill buffer, so the unused end of a last part holds
            // the fill value here and not zeros.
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
    // The buffer length is a multiple of both value sizes, 4 and 8, so the last copy ends exactly
    // at its end.
    for (size_t k = 0; k < g_fill.size(); k += sizeof(T)) std::memcpy(g_fill.data() + k, &value, sizeof(T));
}

// Rewrites an older file of 4-byte values in equal parts into the split
// layout, records 1..first - 1, through the temporary file "copy".
bool convertOlderFile(const std::string& path, int32_t n, int32_t first, int32_t& status) {
    const size_t slash = path.rfind(INSTALL.pathSeparator);
    // The temporary file lies in the folder of the original, so renaming does not have to move
    // data to another disk.
    const std::string copy =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "copy";
    // The old file becomes the source and the new one is built under the original name. If a later
    // step fails, the old data is still in "copy".
    FILRENAM(path, copy, status);
    if (status != 0) {
        CATERR("memrecin");
        return false;
    }
    // Room for n values of 4 bytes, two to a word and rounded up for an odd n.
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
    // Records from first on are not copied, because the caller overwrites them with the fill value
    // next.
    for (int32_t i = 1; i < first; ++i) {
        // "copy" has a length that is no multiple of 32768, so it is read in the older layout,
        // while the new file is written in the split one.
        if (!readLogical(copy, chunk.data(), n, 4, i)) return failInBlock(copy, "memrecrd");
        if (!writeLogical(path, chunk.data(), n, 4, i)) return failInBlock(path, "memrecwt");
    }
    AREABCLS("memrecin", status);
    if (status != 0) {
        CATERR("memrecin");
        return false;
    }
    // Deleted after the last record has been rewritten and the scratch block closed.
    FILEDELETE(copy, status);
    if (status != 0) {
        recordFileError(path, "memrecini", status);
        return false;
    }
    return true;
}

template <class T>
void writeRecordForm(std::string_view file, std::span<const T> values, int32_t n, int32_t record,
                     const char* label, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    // The span must hold at least n values, because the record functions get a bare pointer and
    // cannot check it.
    if (n < 1 || values.size() < static_cast<size_t>(n) ||
        !writeLogical(path, reinterpret_cast<const std::byte*>(values.data()), n, sizeof(T), record)) {
        recordFileError(path, label, status);
        return;
    }
    status = 0;
}

template <class T>
void readRecordForm(std::string_view file, std::span<T> values, int32_t n, int32_t record, const char* label,
                    int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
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
    const std::string path = FIXEDTEXT::trimRight(file);
    // Fills the buffer before a possible conversion. The conversion works in the part buffer and a
    // scratch chunk, so the fill value survives it.
    fillWith(fill);
    // Records shorter than 8192 values are not split, so both layouts agree for them. With first
    // equal to 1 there is no earlier record to carry over.
    if (n >= 8192 && first != 1 && GETFILLN(path) % kSplitBytes != 0) {
        // A failed conversion has already named its step in the traceback.
        if (!convertOlderFile(path, n, first, status)) return;
    }
    if (!initialise(path, n, 4, first, last)) recordFileError(path, "memrecini", status);
}

void MEMRECINI(std::string_view file, float fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    // Hands the fill value on as a 4-byte word, so the conversion of older files is needed in one
    // routine alone.
    MEMRECINI(file, realWord(fill), n, first, last, status);
}

void MEMRECIN8(std::string_view file, double fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    // There is no conversion here, because the older layout of equal parts is read for 4-byte
    // values alone.
    fillWith(fill);
    if (!initialise(path, n, 8, first, last)) recordFileError(path, "memrecini", status);
}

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

// ===========================================================================
// Catalogue queries and listing, array copy, text form of arrays, text
// blocks to arrays, text array files, file-form dispatch and temporary save
// ===========================================================================

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

#include "console.h"
#include "routine.h"

namespace {

using MEMORYMOD::CatalogueEntry;

// Number of dimensions: the highest of d2 to d4 that is 1 or more.
int32_t usedDimensions(const CatalogueEntry& e) {
    // The highest present dimension counts even when a lower one is absent: extents 5, 0, 3, 0
    // give 3.
    if (e.d4 >= 1) return 4;
    if (e.d3 >= 1) return 3;
    if (e.d2 >= 1) return 2;
    return 1;
}

// Resolves a file name as the array files do; a logical name that the
// file-name table does not hold is refused here.
bool resolvePath(std::string_view file, bool reader, std::string& path, int32_t& status) {
    if (!MEMORYMOD::resolveFile(file, reader, path, status)) return false;
    if (!path.empty()) return true;
    MEMORYMOD::ioError(file, status);
    return false;
}

// Reads one line of a text file without its line end; false at the end.
bool readTextLine(std::FILE* f, std::string& line) {
    const bool any = UNITS::readLine(f, line);
    // Files written with carriage return and line feed read the same as files with a plain line
    // feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Element families of the typed section forms.
enum class Family { Integer, Real, Double, Logical };

// Sends a section of n dimensions (dimension 1 from lo to hi, the higher
// ones fixed at i2 to i4) through the section form of the family; buffer
// is read from (write) or filled (read).
void sectionMove(Family family, bool write, int32_t n, int32_t index, std::span<std::byte> buffer, int32_t lo,
                 int32_t hi, int32_t i2, int32_t i3, int32_t i4, int32_t& status) {
    // Picks the form by dimension count and passes each higher index as both lower and upper
    // bound, so the section is one stretch of a single column.
    auto forms = [&](auto typed, auto f1, auto f2, auto f3, auto f4) {
        switch (n) {
            case 1:
                f1(index, typed, lo, hi, status);
                break;
            case 2:
                f2(index, typed, lo, hi, i2, i2, status);
                break;
            case 3:
                f3(index, typed, lo, hi, i2, i2, i3, i3, status);
                break;
            default:
                f4(index, typed, lo, hi, i2, i2, i3, i3, i4, i4, status);
                break;
        }
    };
    auto family4 = [&](auto* element, auto r1, auto r2, auto r3, auto r4, auto w1, auto w2, auto w3,
                       auto w4) {
        using T = std::remove_pointer_t<decltype(element)>;
        // Looks at the byte buffer as elements of T. The null pointer passed as element carries
        // the type and is not read.
        std::span<T> typed(reinterpret_cast<T*>(buffer.data()), buffer.size() / sizeof(T));
        if (write) {
            forms(std::span<const T>(typed), w1, w2, w3, w4);
        } else {
            forms(typed, r1, r2, r3, r4);
        }
    };
#define VELDRA_SECTION_CALLS(T, R, W)                                                                \
    family4(                                                                                         \
        static_cast<T*>(nullptr), [](auto... a) { R##1(a...); }, [](auto... a) { R##2(a...); },      \
        [](auto... a) { R##3(a...); }, [](auto... a) { R##4(a...); }, [](auto... a) { W##1(a...); }, \
        [](auto... a) { W##2(a...); }, [](auto... a) { W##3(a...); }, [](auto... a) { W##4(a...); })
    // The family decides which routines run and which type an untyped array is stamped with; the
    // bytes themselves are moved unchanged.
    switch (family) {
        case Family::Integer:
            VELDRA_SECTION_CALLS(int32_t, MEMRI, MEMWI);
            break;
        case Family::Real:
            VELDRA_SECTION_CALLS(float, MEMRR, MEMWR);
            break;
        case Family::Double:
            VELDRA_SECTION_CALLS(double, MEMRD, MEMWD);
            break;
        case Family::Logical:
            VELDRA_SECTION_CALLS(MEMORYMOD::LogicalWord, MEMRL, MEMWL);
            break;
    }
#undef VELDRA_SECTION_CALLS
}

}  // namespace

namespace MEMORYMOD {

// Tests the fixed marks of headerLine(): the star, the blank at column 10, the points of the date
// at 52 and 55 and the colons of the time at 63, 66 and 69. The numbers are left to
// headerNumbers(), so a line that passes may still be unreadable.
bool isHeaderLine(std::string_view line) {
    const std::string s = FIXEDTEXT::fit(line, 72);
    return s[0] == '*' && s[10] == ' ' && s[52] == '.' && s[55] == '.' && s[63] == ':' && s[66] == ':' &&
           s[69] == ':';
}

bool headerNumbers(std::string_view line, int32_t& length, std::array<int32_t, 4>& extents) {
    const std::string s = FIXEDTEXT::fit(line, 72);
    // Column 48 is the last digit of the fourth extent in the wide form and is blank in the narrow
    // one.
    const size_t width = s[48] == ' ' ? 7 : 8;
    int64_t value = 0;
    if (!getNumber(std::string_view(s).substr(12, 5), value)) return false;
    // getNumber() has made sure that the value fits 32 bits, so the cast loses nothing. An empty
    // field reads as 0.
    length = static_cast<int32_t>(value);
    for (size_t k = 0; k < 4; ++k) {
        if (!getNumber(std::string_view(s).substr(17 + k * width, width), value)) return false;
        extents[k] = static_cast<int32_t>(value);
    }
    return true;
}

// Numbers the combinations that have a text form; 0 means none. kKindBytes is indexed by these
// numbers, and elsewhere kinds of 5 and up are treated as logical, so the order matters.
int32_t textKind(int32_t type, int32_t length) {
    if (type == kInteger && length == 2) return 1;
    if (type == kInteger && length == 4) return 2;
    if (type == kReal && length == 4) return 3;
    if (type == kDouble && length == 8) return 4;
    if (type == kLogical && length == 1) return 5;
    if (type == kLogical && length == 4) return 6;
    return 0;
}

std::string generalNumber(double value) {
    char text[64];
    // The same 13 characters as the other forms, which keeps the columns of a value line in step.
    if (value == 0.0) return "      0.00000";
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%13s",
                      std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
        return text;
    }
    // The exponent after rounding to 6 significant digits decides the form.
    std::snprintf(text, sizeof text, "%.5E", value);
    // Reading the exponent from the rounded text settles the borderline cases: 999999.7 rounds to
    // 1.00000E+06 and so takes the exponent form, although the value itself is below a million.
    const int exponent = std::atoi(std::strchr(text, 'E') + 1);
    if (exponent >= -1 && exponent <= 5) {
        // Six significant digits in 9 columns and 4 blanks: 123.456 has exponent 2 and gets 3
        // decimals. The # keeps the point when no decimals are left, so 123456 is written as
        // "123456.".
        std::snprintf(text, sizeof text, "%#9.*f    ", 5 - exponent, value);
    } else {
        std::snprintf(text, sizeof text, "%13.6E", value);
    }
    return text;
}

}  // namespace MEMORYMOD

// ---------------------------------------------------------------------------
// Catalogue queries and listing

void MEMDIM(int32_t index, int32_t& length, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& d4,
            int32_t& status) {
    if (!MEMORYMOD::validIndex(index)) {
        MEMORYMOD::showHistoryMessage(14, status);
        CATERR("memdim");
        return;
    }
    MEMDM(index, length, d1, d2, d3, d4);
    status = 0;
}

// Does not check the index; MEMDIM is the form that does.
void MEMDM(int32_t index, int32_t& length, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& d4) {
    const CatalogueEntry& e = MEMORYMOD::entry(index);
    length = e.elementLength();
    d1 = e.d1;
    d2 = e.d2;
    d3 = e.d3;
    d4 = e.d4;
}

void MEMTYP(int32_t index, int32_t& type, int32_t& status) {
    if (!MEMORYMOD::validIndex(index)) {
        MEMORYMOD::showHistoryMessage(12, status);
        CATERR("memtyp");
        return;
    }
    type = MEMORYMOD::entry(index).typeCode();
    status = 0;
}

void MEMNAM(int32_t index, std::string& name, int32_t& status) {
    // An index out of range gives eight blanks and not an error.
    name = MEMORYMOD::validIndex(index) ? MEMORYMOD::entry(index).nameText() : std::string(8, ' ');
    status = 0;
}

void MEMN(std::span<const CatalogueEntry> catalogue, std::string_view name, int32_t& index) {
    const MEMORYMOD::PackedName packed = MEMORYMOD::packName(name);
    // Records the name as MEMNR does, so the history also covers searches in a copy of the
    // catalogue.
    MEMORYMOD::recordHistory(packed);
    index = 0;
    // Looks no further than the number of slots in use in the store, and no further than the span.
    const size_t n =
        std::min(catalogue.size(), static_cast<size_t>(std::max(0, MEMORYMOD::store().entryCount)));
    for (size_t k = 0; k < n; ++k) {
        if (catalogue[k].name == packed) {
            // The span starts with the first array, not with an unused element, so position 0
            // stands for index 1.
            index = static_cast<int32_t>(k + 1);
            return;
        }
    }
}

namespace {

// One listing line of a catalogue entry.
std::string listingLine(const CatalogueEntry& e) {
    std::string line(72, ' ');
    line.replace(0, 8, e.nameText());
    const int32_t type = e.typeCode();
    if (type >= 1 && type <= 5) line[9] = MEMORYMOD::kTypeLetters[static_cast<size_t>(type - 1)];
    // Column 10 shows where the array lives: f for a locked pool array, a for one in a slot of its
    // own, blank for a pool array that may move.
    if (e.state < 0) line[10] = 'f';
    if (e.state > 0) line[10] = 'a';
    MEMORYMOD::putNumber(line, 11, 4, e.elementLength());
    size_t column = 15;
    for (int32_t d : {e.d1, e.d2, e.d3, e.d4}) {
        MEMORYMOD::putNumber(line, column, 7, d);
        column += 7;
    }
    const MEMORYMOD::Store& s = MEMORYMOD::store();
    line.replace(48, 10, FIXEDTEXT::fit(s.openDate, 10));
    line.replace(59, 11, FIXEDTEXT::fit(s.openTime, 11));
    return line;
}

// Names compare as 8-byte strings, first character most significant.
bool nameBefore(const CatalogueEntry& a, const CatalogueEntry& b) {
    const std::string x = a.nameText(), y = b.nameText();
    // Compares as unsigned bytes, so characters above 127 sort after the letters whether or not
    // char is signed.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
}

}  // namespace

void MEMCT(std::span<CatalogueEntry> catalogue, int32_t count, int32_t& status) {
    status = 0;
    // At most 2010 entries are listed. The span is sorted in place, so a caller passes a copy, as
    // MEMCAT does; the order in the store itself is what the indices refer to.
    const size_t bound = std::min(catalogue.size(), static_cast<size_t>(std::clamp(count, 0, 2010)));
    // Selection sort: the smallest remaining name goes to position p.
    size_t n = 0;
    for (size_t p = 0; p < bound; ++p) {
        size_t best = bound;
        for (size_t k = p; k < bound; ++k) {
            // Free entries are passed over as candidates and drift behind the named ones through
            // the swaps.
            if (catalogue[k].isFree()) continue;
            if (best == bound || nameBefore(catalogue[k], catalogue[best])) best = k;
        }
        // No named entry is left from p on, so n is the number of lines to write.
        if (best == bound) break;
        std::swap(catalogue[p], catalogue[best]);
        ++n;
    }
    // With nothing to list, an earlier "*memcat*" stays as it is.
    if (n == 0) return;
    const int32_t old = MEMNR("*memcat*");
    if (old > 0) {
        MEMDEL(old, status);
        if (status > 0) {
            CATERR("memdel");
            CATERR("memct");
            return;
        }
    }
    int32_t index = 0;
    // One character element of 72 for each line, so line p of the listing is element p.
    MEMDEF("*memcat*", MEMORYMOD::kCharacter, 72, static_cast<int32_t>(n), 0, 0, 0, index, status);
    if (status > 0) {
        CATERR("memct");
        return;
    }
    for (size_t p = 0; p < n; ++p) {
        const int32_t line = static_cast<int32_t>(p + 1);
        MEMWC1(index, listingLine(catalogue[p]), line, line, status);
        if (status > 0) {
            CATERR("memct");
            return;
        }
    }
}

void MEMCAT(int32_t& status) {
    const int32_t capacity = MEMORYMOD::store().capacities.entries;
    const int64_t words = (static_cast<int64_t>(capacity) * sizeof(CatalogueEntry) + 7) / 8;
    std::span<std::byte> chunk = AREA::scratchChunk("memcat", words, status);
    if (status > 0) {
        CATERR("memcat");
        return;
    }
    // The copy is taken after the chunk exists, so it lists the chunk too.
    auto* copy = reinterpret_cast<CatalogueEntry*>(chunk.data());
    // The chunk is raw memory, so the entries are constructed there and not assigned. The copy
    // starts with entry 1 and leaves out the unused element 0.
    std::uninitialized_copy_n(&MEMORYMOD::entry(1), capacity, copy);
    MEMCT(std::span<CatalogueEntry>(copy, capacity), capacity, status);
    int32_t closeStatus = 0;
    // Closes the block that holds the copy; the listing is a named array and is not part of it.
    AREABCLS("memcat", closeStatus);
    if (status == 0) status = closeStatus;
    if (status > 0) CATERR("memcat");
}

// Expands tabs to stops of 8 columns. The size of target sets the width and does not change.
// Target is blanked before source is read, so source must not be a view of it.
void MEMTAB(std::string_view source, std::string& target) {
    const size_t width = target.size();
    target.assign(width, ' ');
    // Trailing blanks are ignored, and a source of blanks alone leaves target blank.
    const size_t end = source.find_last_not_of(' ');
    if (end == std::string_view::npos) return;
    size_t column = 0;  // characters placed so far
    for (size_t k = 0; k <= end; ++k) {
        if (source[k] == '\t') {
            // Moves to the next multiple of 8, by one column at least: from column 3 to 8 and from
            // column 8 to 16. The skipped columns are already blank.
            column = 8 * (column / 8 + 1);
        } else {
            // Characters beyond the width are dropped, but the column goes on counting.
            if (column < width) target[column] = source[k];
            ++column;
        }
    }
}

// ---------------------------------------------------------------------------
// Array copy

void MEMCOP(int32_t source, int32_t target, int32_t& status) {
    if (!MEMORYMOD::validIndex(source) || !MEMORYMOD::validIndex(target)) {
        MEMORYMOD::showHistoryMessage(52, status);
        CATERR("memcop");
        return;
    }
    const CatalogueEntry s = MEMORYMOD::entry(source);
    const CatalogueEntry t = MEMORYMOD::entry(target);
    const int32_t length = s.elementLength();
    // The element lengths must match, because the bytes are moved without conversion. Types may
    // differ, and the target takes over the type of the source at the end.
    if (length != t.elementLength()) {
        MEMORYMOD::showHistoryMessage(52, status);
        CATERR("memcop");
        return;
    }
    const int32_t n = usedDimensions(s);
    // The numbers of dimensions must agree while the extents may differ. Both shapes are shown on
    // the console before the message.
    if (n != usedDimensions(t)) {
        for (const CatalogueEntry* e : {&s, &t}) {
            CONSOLE::writeLine(" " + std::to_string(e->elementLength()) + " " + std::to_string(e->d1) + " " +
                               std::to_string(e->d2) + " " + std::to_string(e->d3) + " " +
                               std::to_string(e->d4));
        }
        CATMESS("REFOPN", 56, CatValues(), status);
        CATERR("memcop");
        return;
    }
    std::span<std::byte> chunk = AREA::scratchChunk("memcop", 128, status);
    if (status > 0) {
        CATERR("memcop");
        return;
    }
    auto fail = [&status]() {
        // The status of the first failure is kept; that of closing the block is dropped.
        int32_t ignored = 0;
        AREABCLS("memcop", ignored);
        CATERR("memcop");
    };
    // Elements that fit the chunk of 128 words: 128 of length 8 or 14 of length 72. An element
    // longer than 1024 bytes gives 0 and is refused, since it could not be moved in one piece.
    const int32_t m = length > 0 ? 1024 / length : 0;
    if (m == 0) {
        CATMESS("REFOPN", 60, CatValues(), status);
        fail();
        return;
    }
    const std::array<int32_t, 4> sd{s.d1, s.d2, s.d3, s.d4}, td{t.d1, t.d2, t.d3, t.d4};
    std::array<int32_t, 4> e{1, 1, 1, 1};
    // The part that both arrays have. A source of 3 by 2 and a target of 5 by 3 share 3 by 2; what
    // the source has beyond the target is not copied.
    for (int32_t k = 0; k < n; ++k) e[k] = std::min(sd[k], td[k]);

    // Rows from..to of one column, in pieces of at most m elements; zeros
    // writes the zeroed chunk instead of a piece read from the source.
    auto rows = [&](int32_t from, int32_t to, int32_t i2, int32_t i3, int32_t i4, bool zeros) {
        // With from above to the loop does not run, so the callers need not test whether there are
        // rows left to clear.
        for (int32_t f = from; f <= to; f += m) {
            const int32_t hi = std::min(f + m - 1, to);
            if (!zeros) {
                // The real family serves arrays of any type here. The bytes pass unchanged, and an
                // array that already has a type keeps it during the move.
                sectionMove(Family::Real, false, n, source, chunk, f, hi, i2, i3, i4, status);
                if (status > 0) return false;
            }
            sectionMove(Family::Real, true, n, target, chunk, f, hi, i2, i3, i4, status);
            if (status > 0) return false;
        }
        return true;
    };
    auto zeroChunk = [&chunk]() { std::fill(chunk.begin(), chunk.end(), std::byte{0}); };
    bool ok = true;
    if (n == 1) {
        ok = rows(1, e[0], 1, 1, 1, false);
        if (ok && sd[0] < td[0]) {
            zeroChunk();
            ok = rows(e[0] + 1, td[0], 1, 1, 1, true);
        }
    } else if (n == 2) {
        for (int32_t i2 = 1; ok && i2 <= e[1]; ++i2) ok = rows(1, e[0], i2, 1, 1, false);
        // Clears what the source does not cover, in two steps: the rows below the shared part in
        // each column, then the remaining rows of the extra columns. For 3 by 2 into 5 by 3 these
        // are rows 4 and 5 of columns 1 to 3, then rows 1 to 3 of column 3.
        if (ok && (sd[0] < td[0] || sd[1] < td[1])) {
            // The chunk still holds the last piece copied, so it is zeroed before it can serve as
            // a source of zeros.
            zeroChunk();
            for (int32_t i2 = 1; ok && i2 <= td[1]; ++i2) ok = rows(e[0] + 1, td[0], i2, 1, 1, true);
            for (int32_t i2 = e[1] + 1; ok && i2 <= td[1]; ++i2) ok = rows(1, e[0], i2, 1, 1, true);
        }
    } else {
        const int32_t t4 = n == 4 ? td[3] : 1, e4 = n == 4 ? e[3] : 1;
        // For three and four dimensions the whole target is cleared first and the shared part
        // copied over it, which spares the case distinctions for the margins.
        zeroChunk();
        for (int32_t i4 = 1; ok && i4 <= t4; ++i4)
            for (int32_t i3 = 1; ok && i3 <= td[2]; ++i3)
                for (int32_t i2 = 1; ok && i2 <= td[1]; ++i2) ok = rows(1, td[0], i2, i3, i4, true);
        for (int32_t i4 = 1; ok && i4 <= e4; ++i4)
            for (int32_t i3 = 1; ok && i3 <= e[2]; ++i3)
                for (int32_t i2 = 1; ok && i2 <= e[1]; ++i2) ok = rows(1, e[0], i2, i3, i4, false);
    }
    if (!ok) {
        fail();
        return;
    }
    // The lengths are equal, so taking over the combined number changes the type alone.
    MEMORYMOD::entry(target).typeLength = MEMORYMOD::entry(source).typeLength;
    AREABCLS("memcop", status);
    if (status > 0) CATERR("memcop");
}

// ---------------------------------------------------------------------------
// Text form of arrays

namespace {

// Values per value line of a kind.
int32_t valuesPerLine(int32_t kind) {
    // Five fields of 14 characters make 70, which fits a line of 72. Logical values take 2
    // characters each, so 30 fit.
    return kind >= 5 ? 30 : 5;
}

std::string integerField(int32_t value) {
    std::string field(14, ' ');
    MEMORYMOD::putNumber(field, 0, 14, value);
    return field;
}

// One value line of the kind from count elements in bytes.
std::string valueLine(int32_t kind, const std::byte* bytes, int32_t count) {
    std::string line;
    for (int32_t k = 0; k < count; ++k) {
        switch (kind) {
            case 1: {
                int16_t v;
                std::memcpy(&v, bytes + 2 * k, 2);
                line += integerField(v);
                break;
            }
            case 2: {
                int32_t v;
                std::memcpy(&v, bytes + 4 * k, 4);
                line += integerField(v);
                break;
            }
            case 3: {
                float v;
                std::memcpy(&v, bytes + 4 * k, 4);
                // The blank before the 13 characters of the number makes the field 14 wide, like
                // the integers.
                line += ' ';
                line += MEMORYMOD::generalNumber(v);
                break;
            }
            case 4: {
                double v;
                std::memcpy(&v, bytes + 8 * k, 8);
                line += ' ';
                line += MEMORYMOD::generalNumber(v);
                break;
            }
            default: {
                int32_t v = 0;
                if (kind == 5) {
                    int8_t b;
                    std::memcpy(&b, bytes + k, 1);
                    v = b;
                } else {
                    std::memcpy(&v, bytes + 4 * k, 4);
                }
                line += v != 0 ? " T" : " F";
                // A wider gap after each group of ten. With 30 values the line has 75 characters,
                // of which the last five are this gap, so the cut to 72 loses blanks only.
                if ((k + 1) % 10 == 0) line += "     ";
                break;
            }
        }
    }
    return FIXEDTEXT::fit(line, 72);
}

// Reads elements lo..hi of one column of the array into bytes.
void readColumnPiece(int32_t kind, int32_t n, int32_t index, std::span<std::byte> bytes, int32_t lo,
                     int32_t hi, int32_t i2, int32_t i3, int32_t i4, int32_t& status) {
    const Family family = kind <= 2   ? Family::Integer
                          : kind == 3 ? Family::Real
                          : kind == 4 ? Family::Double
                                      : Family::Logical;
    sectionMove(family, false, n, index, bytes, lo, hi, i2, i3, i4, status);
}

}  // namespace

void MEMBT(int32_t entries, std::string_view source, std::string_view textName, int32_t& status) {
    status = 0;
    const MEMORYMOD::PackedName packed = MEMORYMOD::packName(source);
    // Searches no more entries than the catalogue has, even when the caller names a larger number.
    const int32_t bound = std::min(entries, MEMORYMOD::store().capacities.entries);
    int32_t from = 0;
    for (int32_t k = 1; k <= bound && from == 0; ++k) {
        if (!MEMORYMOD::entry(k).isFree() && MEMORYMOD::entry(k).name == packed) from = k;
    }
    if (from == 0) {
        CATMESS("REFOPN", 80, packed, 2, status);
        CATERR("membc");
        return;
    }
    // A copy of the entry, because the text array is deleted and defined anew below while the
    // shape is still needed.
    const CatalogueEntry e = MEMORYMOD::entry(from);
    const int32_t length = e.elementLength();
    const int32_t kind = MEMORYMOD::textKind(e.typeCode(), length);
    // Dimensions count from 1 up: an extent marked absent by a negative
    // value (as in 5, 0, -1, -1) does not turn the array's values into a
    // loop that runs no times, so they are all written.
    const int32_t n = usedDimensions(e);
    const std::array<int32_t, 4> d{e.d1, e.d2, e.d3, e.d4};
    const int32_t perLine = valuesPerLine(kind);

    // Lines: header, one column header per column (2 or more dimensions)
    // and the value lines of every column.
    int64_t columns = 1;
    for (int32_t k = 1; k < n && d[k] >= 1; ++k) columns *= d[k];
    // Rounds up. An integer array of 12 by 2 has 3 value lines in each of 2 columns, so the text
    // takes 1 + 2 + 6 = 9 lines.
    const int64_t linesPerColumn = d[0] >= 1 ? (d[0] + perLine - 1) / perLine : 0;
    int64_t lines = 1 + (n >= 2 ? columns : 0) + linesPerColumn * columns;
    if (lines > INT32_MAX) lines = INT32_MAX;

    // An earlier text array of this name is removed first, so no old lines remain.
    const int32_t old = MEMNR(textName);
    if (old > 0) MEMDEL(old, status);
    int32_t text = 0;
    if (status == 0)
        MEMDEF(textName, MEMORYMOD::kCharacter, 72, static_cast<int32_t>(lines), 0, 0, 0, text, status);
    if (status == 0) {
        MEMWC1(text, MEMORYMOD::headerLine(e.nameText(), e.typeCode(), length, d, false), 1, 1, status);
    }
    if (status > 0) {
        CATERR("membc");
        return;
    }
    // Lines that get no values (no text form, or an extent below 1) are blank.
    auto blankRest = [&](int32_t from) {
        const std::string blankLine(72, ' ');
        for (int32_t p = from; p <= lines && status == 0; ++p) MEMWC1(text, blankLine, p, p, status);
        if (status > 0) CATERR("membc");
    };
    // A kind of 0 still gives a text array, holding the header and blank lines.
    if (kind == 0) return blankRest(2);

    std::array<int64_t, 32> buffer{};  // one value line: at most 30 values of 8 bytes
    std::span<std::byte> bytes(reinterpret_cast<std::byte*>(buffer.data()), sizeof buffer);
    const bool spaced = (kind == 1 || kind >= 5) && (n == 2 || n == 3);
    int32_t next = 2;
    const int32_t e2 = n >= 2 ? d[1] : 1, e3 = n >= 3 ? d[2] : 1, e4 = n >= 4 ? d[3] : 1;
    for (int32_t i4 = 1; i4 <= e4; ++i4) {
        for (int32_t i3 = 1; i3 <= e3; ++i3) {
            for (int32_t i2 = 1; i2 <= e2; ++i2) {
                if (n >= 2) {
                    // For column 2 of an integer array of 12 by 2 this reads "* * * * * i=1,12;
                    // j=2 * * * * *". The leading star matters: MEMDEC skips lines that begin with
                    // one.
                    std::string head = "* * * * * i=1," + std::to_string(d[0]);
                    head += (spaced ? "; j =" : "; j=") + std::to_string(i2);
                    if (n >= 3) head += (spaced ? "; k =" : "; k=") + std::to_string(i3);
                    if (n >= 4) head += "; l=" + std::to_string(i4);
                    head += " * * * * *";
                    MEMWC1(text, FIXEDTEXT::fit(head, 72), next, next, status);
                    ++next;
                    if (status > 0) {
                        CATERR("membc");
                        return;
                    }
                }
                for (int32_t lo = 1; lo <= d[0]; lo += perLine) {
                    // The last line of a column may be shorter, since a new column starts on a new
                    // line.
                    const int32_t hi = std::min(lo + perLine - 1, d[0]);
                    readColumnPiece(kind, n, from, bytes, lo, hi, i2, i3, i4, status);
                    if (status == 0)
                        MEMWC1(text, valueLine(kind, bytes.data(), hi - lo + 1), next, next, status);
                    ++next;
                    if (status > 0) {
                        CATERR("membc");
                        return;
                    }
                }
            }
        }
    }
    status = 0;
    blankRest(next);
}

void MEMBTC(std::string_view source, std::string_view textName, int32_t& status) {
    // Offers the whole catalogue to the search, where MEMBT leaves the limit to its caller.
    MEMBT(MEMORYMOD::store().capacities.entries, source, textName, status);
    if (status > 0) CATERR("membtc");
}

namespace {

// Decodes one word by kind into element t (from 0) of the buffer.
bool decodeWord(std::string_view word, int32_t kind, std::span<std::byte> buffer, int32_t t) {
    if (kind == 5 || kind == 6) {
        // Accepts T, F, .TRUE. and .FALSE. in either case: a leading point is skipped and the next
        // letter decides. What follows that letter is not looked at.
        size_t p = word[0] == '.' ? 1 : 0;
        if (p >= word.size()) return false;
        const char c = word[p];
        int32_t v = 0;
        if (c == 'T' || c == 't') {
            v = 1;
        } else if (c != 'F' && c != 'f') {
            return false;
        }
        if (kind == 5) {
            const int8_t b = static_cast<int8_t>(v);
            std::memcpy(buffer.data() + t, &b, 1);
        } else {
            std::memcpy(buffer.data() + 4 * t, &v, 4);
        }
        return true;
    }
    const std::string w(word);
    if (kind == 1 || kind == 2) {
        size_t p = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        // Lets through an optional sign and digits alone. strtoll would stop at the first other
        // character and return what it had so far, taking "12x" as 12.
        if (p == w.size() || w.find_first_not_of("0123456789", p) != std::string::npos) return false;
        errno = 0;
        const long long v = std::strtoll(w.c_str(), nullptr, 10);
        // The digits are not limited in number, so errno catches a value that does not fit 64
        // bits. The narrower limits of each kind follow below.
        if (errno != 0) return false;
        if (kind == 1) {
            if (v < INT16_MIN || v > INT16_MAX) return false;
            const int16_t s = static_cast<int16_t>(v);
            std::memcpy(buffer.data() + 2 * t, &s, 2);
        } else {
            if (v < INT32_MIN || v > INT32_MAX) return false;
            const int32_t s = static_cast<int32_t>(v);
            std::memcpy(buffer.data() + 4 * t, &s, 4);
        }
        return true;
    }
    // Reals: sign, digits with an optional point, an optional exponent
    // (E or D, as written by other programs); also the words that the text
    // form writes for values that are no numbers.
    std::string r = w;
    size_t p = (r[0] == '+' || r[0] == '-') ? 1 : 0;
    // Must come before the digit checks, which would refuse these words. generalNumber() writes
    // "NaN" and "Infinity", and both are recognised here in any case.
    const std::string special = FIXEDTEXT::lowerCopy(std::string_view(r).substr(p));
    if (special == "nan" || special == "inf" || special == "infinity") {
        double v = special == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                    : std::numeric_limits<double>::infinity();
        if (r[0] == '-') v = -v;
        if (kind == 3) {
            const float f = static_cast<float>(v);
            std::memcpy(buffer.data() + 4 * t, &f, 4);
        } else {
            std::memcpy(buffer.data() + 8 * t, &v, 8);
        }
        return true;
    }
    for (char& ch : r) {
        // strtod does not know the exponent letter D, so 1.5D3 becomes 1.5E3 and reads as 1500.
        if (ch == 'd' || ch == 'D') ch = 'E';
    }
    const size_t mantissa = r.find_first_not_of("0123456789.", p);
    const std::string m = r.substr(p, mantissa == std::string::npos ? std::string::npos : mantissa - p);
    // At least one digit and at most one point are required before the exponent.
    if (m.empty() || m == "." || std::count(m.begin(), m.end(), '.') > 1) return false;
    if (mantissa != std::string::npos) {
        if (r[mantissa] != 'E' && r[mantissa] != 'e') return false;
        size_t q = mantissa + 1;
        if (q < r.size() && (r[q] == '+' || r[q] == '-')) ++q;
        // An exponent letter without digits, as in "1.5E", is refused; strtod alone would return
        // 1.5.
        if (q == r.size() || r.find_first_not_of("0123456789", q) != std::string::npos) return false;
    }
    // The form has been checked above, so strtod uses the whole word. A value too large for a
    // double becomes infinity and is not refused.
    const double v = std::strtod(r.c_str(), nullptr);
    if (kind == 3) {
        const float f = static_cast<float>(v);
        std::memcpy(buffer.data() + 4 * t, &f, 4);
    } else {
        std::memcpy(buffer.data() + 8 * t, &v, 8);
    }
    return true;
}

// Bytes of one element by kind; index 0 stands for no text form. Must agree with the lengths in
// textKind().
constexpr std::array<int32_t, 7> kKindBytes{0, 2, 4, 4, 8, 1, 4};

}  // namespace

void MEMDEC(int32_t textIndex, int32_t targetIndex, std::span<std::byte> buffer, int32_t expected,
            int32_t kind, int32_t& status) {
    if (!MEMORYMOD::validIndex(textIndex)) {
        MEMORYMOD::showHistoryMessage(14, status);
        CATERR("memdim");
        CATERR("memdec");
        return;
    }
    status = 0;
    // With any other kind the words are counted and compared with expected, but nothing is decoded
    // or written.
    const bool decoding = kind >= 1 && kind <= 6;
    const int64_t need = decoding ? static_cast<int64_t>(std::max(expected, 0)) * kKindBytes[kind] : 0;
    // The buffer must hold the values and the target must not hold more.
    if (decoding && (need > static_cast<int64_t>(buffer.size()) || !MEMORYMOD::validIndex(targetIndex) ||
                     MEMORYMOD::entry(targetIndex).byteCount() > need)) {
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memdec");
        return;
    }
    const int32_t lines = MEMORYMOD::entry(textIndex).d1;
    int32_t t = 0;
    std::string line(72, ' ');
    for (int32_t i = 1; t != expected && i <= lines; ++i) {
        MEMRC1(textIndex, line, i, i, status);
        if (status > 0) {
            CATERR("memdec");
            return;
        }
        // Headers and column lines begin with a star and hold no values.
        if (line[0] == '*') continue;
        std::string_view rest(line);
        int32_t words = 0;
        while (true) {
            const size_t first = rest.find_first_not_of(' ');
            if (first == std::string_view::npos) break;
            rest.remove_prefix(first);
            const size_t w = std::min(rest.find(' '), rest.size());
            // Words are decoded straight into the buffer, element t from 0. The target array is
            // not touched until all words have been read, so a bad word leaves it unchanged.
            if (decoding && !decodeWord(rest.substr(0, w), kind, buffer, t)) {
                CatValues v;
                v.a(line, 64);
                CATMESS("REFOPN", 94, v, status);
                CATERR("memdec");
                return;
            }
            ++t;
            rest.remove_prefix(w);
            // Takes at most 40 words from a line and stops at the expected number, so anything
            // after that is ignored. MEMCTB uses the same 40 for its estimate and must change with
            // it.
            if (t == expected || ++words == 40) break;
        }
    }
    // Reached with fewer words than expected, since the loops stop as soon as the number is right.
    if (t != expected) {
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memdec");
        return;
    }
    // Short integers and one-byte logicals also go through the 4-byte spans. The whole-array write
    // copies by byte count, so the element type of the span just carries the buffer and its size.
    const size_t words4 = buffer.size() / 4;
    switch (kind) {
        case 1:
        case 2:
            MEMWTI(targetIndex, {reinterpret_cast<const int32_t*>(buffer.data()), words4}, status);
            break;
        case 3:
            MEMWTR(targetIndex, {reinterpret_cast<const float*>(buffer.data()), words4}, status);
            break;
        case 4:
            MEMWTD(targetIndex, {reinterpret_cast<const double*>(buffer.data()), buffer.size() / 8}, status);
            break;
        case 5:
        case 6:
            MEMWTL(targetIndex, {reinterpret_cast<const MEMORYMOD::LogicalWord*>(buffer.data()), words4},
                   status);
            break;
        default:
            break;
    }
    if (status > 0) CATERR("memdec");
}

// ---------------------------------------------------------------------------
// Text blocks to arrays

namespace {

// Name under which a conversion builds its array, so that a failure leaves
// an existing array of the target name as it was.
constexpr std::string_view kStaging = "&memcnv&";

// Gives the staging array the target's name, replacing an array of that
// name; the text block (which may be that array) is deleted.
void takeOver(int32_t staging, std::string_view target, int32_t block, int32_t& status) {
    const int32_t old = MEMNR(target);
    // The old array has to go before the renaming; otherwise two entries would share the name and
    // find() would return the one with the lower index.
    if (old > 0 && old != staging) MEMDEL(old, status);
    // When the text block is itself the array of the target name, it has just been deleted and
    // must not be deleted a second time.
    if (status == 0 && old != block) MEMDEL(block, status);
    // Renaming the entry moves no data, so this step needs no room in the pool. From here
    // dropStaging() no longer finds the array.
    if (status == 0) MEMORYMOD::entry(staging).name = MEMORYMOD::packName(target);
}

// Called before a conversion to remove what an earlier one may have left, and after a failure. Its
// own status is dropped so that the cause of the failure stays.
void dropStaging() {
    int32_t ignored = 0;
    const int32_t staging = MEMNR(kStaging);
    if (staging > 0) MEMDEL(staging, ignored);
}

}  // namespace

void MEMCTB(std::string_view blockName, int32_t& status) {
    const int32_t block = MEMNR(blockName);
    if (block == 0) {
        CatValues v;
        v.a(blockName, 8);
        CATMESS("REFOPN", 80, v, status);
        CATERR("memctb");
        return;
    }
    std::string header(72, ' ');
    MEMRC1(block, header, 1, 1, status);
    if (status > 0) {
        CATERR("memctb");
        return;
    }
    const std::string target = header.substr(2, 8);
    const char letter = header[11];
    if (letter == 'c') {  // a block of text lines
        // MEMCTC writes the header's name into its argument, so it gets a copy.
        std::string name(blockName);
        MEMCTC(name, status);
        if (status > 0) CATERR("memctb");
        return;
    }
    int32_t type = 0;
    switch (letter) {
        case 'i':
            type = MEMORYMOD::kInteger;
            break;
        case 'r':
            type = MEMORYMOD::kReal;
            break;
        case 'd':
            type = MEMORYMOD::kDouble;
            break;
        case 'l':
            type = MEMORYMOD::kLogical;
            break;
        default:
            break;
    }
    int32_t length = 0;
    std::array<int32_t, 4> d{};
    // Tests the numbers and whether the type and length have a text form at all. An integer length
    // of 8, for example, has none.
    if (type == 0 || !MEMORYMOD::headerNumbers(header, length, d) || MEMORYMOD::textKind(type, length) == 0) {
        MEMORYMOD::ioError(blockName, status);
        CATERR("memctb");
        return;
    }
    const int32_t textKind = MEMORYMOD::textKind(type, length);
    int64_t count = std::max(d[0], 0);
    for (int32_t k = 1; k < 4; ++k) count *= std::max(d[k], 1);
    // A line holds at most 40 values: a block too short for the header's
    // count fails before anything is defined.
    const int64_t lines = MEMORYMOD::entry(block).d1;
    // A block of 3 lines can hold at most 2 times 40 values, so a header that claims 81 is refused
    // here.
    if (count > 40 * std::max<int64_t>(lines - 1, 0) || count > INT32_MAX) {
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memctb");
        return;
    }
    dropStaging();
    int32_t staging = 0;
    MEMDEF(kStaging, type, length, d[0], d[1], d[2], d[3], staging, status);
    if (status > 0) {
        CATERR("memctb");
        return;
    }
    const int64_t bytes = count * length;
    // The chunk has room for the decoded values, rounded up to whole words. MEMDEC checks its size
    // against the count again.
    std::span<std::byte> chunk = AREA::scratchChunk("memdec", (bytes + 7) / 8, status);
    if (status > 0) {
        dropStaging();
        CATERR("memctb");
        return;
    }
    MEMDEC(block, staging, chunk, static_cast<int32_t>(count), textKind, status);
    if (status == 0) takeOver(staging, target, block, status);
    int32_t closeStatus = 0;
    AREABCLS("memdec", closeStatus);
    // Does nothing after a success, when the staging name no longer exists. After a failure, also
    // one inside takeOver, the half-made array goes.
    if (status > 0) dropStaging();
    if (status == 0) status = closeStatus;
    if (status > 0) CATERR("memctb");
}

void MEMCTC(std::string& name, int32_t& status) {
    const int32_t block = MEMNR(name);
    std::string header(72, ' ');
    MEMRC1(block, header, 1, 1, status);
    if (status > 0) {
        CATERR("memctc");
        return;
    }
    // A block without the header of a character array is left alone, with status 0 and name
    // unchanged.
    if (!MEMORYMOD::isHeaderLine(header) || header[11] != 'c') {
        status = 0;
        return;
    }
    const std::string blockName = name;
    // From here name holds the header's name, also when a later step fails. The block's own name
    // is kept for the message.
    name = header.substr(2, 8);
    int32_t length = 0;
    std::array<int32_t, 4> d{};
    if (!MEMORYMOD::headerNumbers(header, length, d)) {
        MEMORYMOD::ioError(blockName, status);
        CATERR("memctc");
        return;
    }
    if (d[0] > MEMORYMOD::entry(block).d1 - 1) {  // fewer lines than elements
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memctc");
        return;
    }
    dropStaging();
    int32_t staging = 0;
    MEMDEF(kStaging, MEMORYMOD::kCharacter, length, d[0], 0, 0, 0, staging, status);
    if (status > 0) {
        CATERR("memctc");
        return;
    }
    std::string line(72, ' ');
    for (int32_t v = 1; v <= d[0] && status == 0; ++v) {
        // Element v comes from line v + 1. The element length is that of the header, so each line
        // is cut or padded to it on writing.
        MEMRC1(block, line, v + 1, v + 1, status);
        if (status == 0) MEMWC1(staging, line, v, v, status);
    }
    // The block is still needed up to this point; takeOver deletes it.
    if (status == 0) takeOver(staging, name, block, status);
    if (status > 0) {
        dropStaging();
        CATERR("memctc");
    }
}

// ---------------------------------------------------------------------------
// Text array file and file-form dispatch

void MEMOUT(std::string_view name, std::string_view file, int32_t& status) {
    // The setting decides how files are written, while MEMIN looks at the file itself, so files of
    // both forms can be read under either setting.
    if (INSTALL.binaryArrayFiles) {
        MEMOUTB(name, file, status);
    } else {
        MEMOUTA(name, file, status);
    }
    if (status > 0) CATERR("memout");
}

void MEMIN(std::string& name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, true, path, status)) {
        CATERR("memin");
        return;
    }
    status = 0;
    std::error_code ec;
    std::array<unsigned char, 8> head{};
    // Just regular files are opened, which keeps folders and devices away from the probe. A file
    // shorter than 8 bytes counts as unreadable.
    bool probed = std::filesystem::is_regular_file(path, ec);
    if (probed) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        probed = f != nullptr && std::fread(head.data(), 1, 8, f) == 8;
        // The close stands first in the condition, so it runs even when the read has failed.
        if (f != nullptr) probed = std::fclose(f) == 0 && probed;
    }
    if (!probed) {
        MEMORYMOD::ioError(path, status);
        CATERR("memin");
        return;
    }
    std::array<int32_t, 2> tag{};
    for (size_t k = 0; k < 2; ++k) {
        uint32_t u = 0;
        // Puts the bytes together lowest first, the order in which writeArrayFile stores the tag.
        for (size_t b = 0; b < 4; ++b) u |= static_cast<uint32_t>(head[4 * k + b]) << (8 * b);
        tag[k] = static_cast<int32_t>(u);
    }
    std::string tagText;
    MOVITC(tag, tagText, 8);
    if (tagText == "BINARY  ") {
        MEMINB(name, file, status);
        if (status > 0) CATERR("memin");
        return;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string first;
    if (f == nullptr) {
        MEMORYMOD::ioError(path, status);
        CATERR("memin");
        return;
    }
    readTextLine(f, first);
    std::fclose(f);
    // A first line that contains "BINARY" within 10 characters but did not match the tag is not
    // read as text; the routine returns with status 0 and changes neither name nor store.
    if (FIXEDTEXT::fit(first, 10).find("BINARY") != std::string::npos) {
        status = 0;
        return;
    }
    MEMINA(name, file, status);
    if (status > 0) CATERR("memin");
}

namespace {

// The header name of a plain character array: the file name's last part
// before its last point, in capitals.
std::string nameFromPath(const std::string& path) {
    size_t end = path.rfind('.');
    if (end == std::string::npos) end = FIXEDTEXT::trimRight(path).size();
    const size_t separator = path.rfind(INSTALL.pathSeparator, end == 0 ? 0 : end - 1);
    const size_t from = (separator == std::string::npos || separator >= end) ? 0 : separator + 1;
    // The path "heads.txt" gives HEADS and three blanks; a longer name is cut to 8 characters.
    std::string name = FIXEDTEXT::fit(std::string_view(path).substr(from, end - from), 8);
    CAPSLK(name);
    return name;
}

// Puts the store's opening date and time into a header line.
void stampHeader(std::string& header) {
    const MEMORYMOD::Store& s = MEMORYMOD::store();
    // The same columns as in headerLine(), so the changed line is still recognised as a header.
    header.replace(50, 10, FIXEDTEXT::fit(s.openDate, 10));
    header.replace(61, 11, FIXEDTEXT::fit(s.openTime, 11));
}

// A text file written under a temporary name beside its final one and
// renamed over it only when complete.
class TextFileWriter {
  public:
    explicit TextFileWriter(std::string path) : path_(std::move(path)), part_(path_ + ".part") {}
    ~TextFileWriter() {
        // Covers the early returns between open() and commit(); the file under the final name has
        // not been touched then. Unit 0 means that nothing is open.
        if (unit_ > 0) UNITS::close(unit_, true);
    }
    bool open() {
        int32_t ignored = 0;
        // Removes a part file left by an earlier run. There is usually none, so the status is of
        // no interest.
        FILEDELETE(part_, ignored);
        unit_ = LUNTMP();
        if (UNITS::open(unit_, part_, "wb")) return true;
        unit_ = 0;
        return false;
    }
    void line(std::string_view text) {
        // Trailing blanks are not stored. They come back on reading, because MEMWC1 pads each line
        // to the element length.
        const std::string t = FIXEDTEXT::trimRight(text);
        if (std::fwrite(t.data(), 1, t.size(), UNITS::handle(unit_)) != t.size() ||
            std::fwrite("\r\n", 1, 2, UNITS::handle(unit_)) != 2) {
            failed_ = true;
        }
    }
    void header(std::string_view text) {
        // Keeps the full 72 characters, trailing blanks included, so that the header columns stay
        // complete.
        const std::string t = FIXEDTEXT::fit(text, 72) + "\r\n";
        if (std::fwrite(t.data(), 1, t.size(), UNITS::handle(unit_)) != t.size()) failed_ = true;
    }
    bool failed() const { return failed_; }
    // Closes the file and puts it in place of the final one.
    bool commit() {
        // The flush stands first so that it always runs and brings out errors held back by
        // buffering; earlier failed writes are in failed_ already.
        failed_ = std::fflush(UNITS::handle(unit_)) != 0 || std::ferror(UNITS::handle(unit_)) != 0 || failed_;
        const bool closed = UNITS::close(unit_);
        unit_ = 0;
        if (failed_ || !closed) {
            // On failure the part file goes and a file of the final name stays as it was.
            std::remove(part_.c_str());
            return false;
        }
        std::error_code ec;
        // Both names lie in the same folder, so the new file takes the place of the old one in one
        // step.
        std::filesystem::rename(part_, path_, ec);
        if (ec) std::remove(part_.c_str());
        return !ec;
    }

  private:
    std::string path_, part_;
    int32_t unit_ = 0;
    bool failed_ = false;
};

}  // namespace

void MEMOUTA(std::string_view name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, false, path, status)) {
        CATERR("memouta");
        return;
    }
    status = 0;
    int32_t index = MEMNR(name);
    // A character array is written from its own elements. Other types are first turned into lines
    // by MEMBT, in the array "*memout*", and both are then written by the same loop.
    const bool characters = index > 0 && MEMORYMOD::entry(index).typeCode() == MEMORYMOD::kCharacter;
    if (!characters) {
        MEMBT(MEMORYMOD::store().capacities.entries, name, "*memout*", status);
        if (status > 0) {
            CATERR("membtc");
            CATERR("memouta");
            return;
        }
        index = MEMNR("*memout*");
    }
    // Removes the intermediate text array on every way out that follows, but leaves a character
    // array of the caller alone.
    auto finish = [&](bool failed) {
        if (!characters) {
            const int32_t memout = MEMNR("*memout*");
            int32_t ignored = 0;
            if (memout > 0) MEMDEL(memout, ignored);
        }
        if (failed) CATERR("memouta");
    };
    if (!MEMORYMOD::validIndex(index)) {
        MEMORYMOD::showHistoryMessage(14, status);
        CATERR("memdim");
        finish(true);
        return;
    }
    const CatalogueEntry e = MEMORYMOD::entry(index);
    const int32_t length = e.elementLength();
    // One element becomes one line of text, so an element may have at most 80 characters and the
    // array just one dimension.
    if (length > 80 || e.d2 != 0 || e.d3 != 0 || e.d4 != 0) {
        CATMESS("REFOPN", 92, CatValues(), status);
        finish(true);
        return;
    }
    TextFileWriter out(path);
    if (!out.open()) {
        MEMORYMOD::ioError(path, status);
        finish(true);
        return;
    }
    // At least 72 long, because the header is built from it even when the elements are shorter.
    std::string element(static_cast<size_t>(std::max(length, 72)), ' ');
    int32_t first = 1;
    if (characters) {
        MEMRC1(index, element, 1, 1, status);
        if (status > 0) {
            finish(true);
            return;
        }
        std::string header = FIXEDTEXT::fit(element, 72);
        // The array may be a text block that brings its own header. It is then written with a new
        // date, and the loop starts with element 2.
        if (e.d1 >= 1 && MEMORYMOD::isHeaderLine(header)) {
            stampHeader(header);
            first = 2;
        } else {
            // Other character arrays get a header made from the file name, with wide number
            // fields.
            header = MEMORYMOD::headerLine(nameFromPath(path), MEMORYMOD::kCharacter, length,
                                           {e.d1, e.d2, e.d3, e.d4}, true);
        }
        out.header(header);
    }
    for (int32_t j = first; j <= e.d1; ++j) {
        element.assign(element.size(), ' ');
        MEMRC1(index, element, j, j, status);
        if (status > 0) {
            finish(true);
            return;
        }
        if (!characters && j == 1) {
            out.header(element);
        } else {
            out.line(std::string_view(element).substr(0, std::max(length, 0)));
        }
    }
    if (!out.commit()) {
        MEMORYMOD::ioError(path, status);
        finish(true);
        return;
    }
    status = 0;
    finish(false);
}

void MEMINA(std::string& name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, true, path, status)) {
        CATERR("memina");
        return;
    }
    status = 0;
    auto fail = [&](bool message) {
        if (message) MEMORYMOD::ioError(path, status);
        CATERR("memina");
    };
    for (int32_t unit = UNITS::kFirstUnit; unit <= UNITS::kLastUnit; ++unit) {
        // Closes the units that still hold this file open, so that data waiting in their buffers
        // is in the file before it is read.
        if (UNITS::connected(unit) && UNITS::name(unit) == path && !UNITS::close(unit)) return fail(true);
    }
    // The whole file is read before the store changes, so a damaged file
    // leaves the store as it was.
    std::vector<std::string> lines;
    {
        const int32_t unit = LUNTMP();
        if (!UNITS::open(unit, path, "rb")) return fail(true);
        std::string raw;
        // At most 80 characters of a line are kept, the largest element length that MEMOUTA
        // writes.
        while (readTextLine(UNITS::handle(unit), raw))
            lines.push_back(raw.substr(0, std::min<size_t>(raw.size(), 80)));
        const bool readError = std::ferror(UNITS::handle(unit)) != 0;
        if (!UNITS::close(unit) || readError || lines.empty()) return fail(true);
    }
    std::string first(72, ' ');
    // The header test works on the line with its tabs expanded, since it looks at fixed columns.
    MEMTAB(std::string_view(lines[0]).substr(0, std::min<size_t>(lines[0].size(), 72)), first);

    // A character array is filled directly from the lines, without the detour through "*input*"
    // and without expanding tabs, so its text comes back as written.
    if (MEMORYMOD::isHeaderLine(first) && first[11] == 'c') {
        int32_t length = 0;
        std::array<int32_t, 4> d{};
        // A header that names no array changes nothing.
        if (!MEMORYMOD::headerNumbers(first, length, d) || length < 1 || d[0] < 1) return fail(true);
        name = first.substr(2, 8);
        // Tested before the old array is deleted. Lines beyond the number in the header are
        // ignored.
        if (static_cast<int64_t>(lines.size()) - 1 < d[0]) return fail(true);  // the file ends early
        const int32_t old = MEMNR(name);
        if (old > 0) MEMDEL(old, status);
        int32_t index = 0;
        if (status == 0) MEMDEF(name, MEMORYMOD::kCharacter, length, d[0], 0, 0, 0, index, status);
        if (status > 0) {
            CATERR("memdef");
            return fail(false);
        }
        for (int32_t j = 1; j <= d[0]; ++j) {
            MEMWC1(index, lines[j], j, j, status);
            if (status > 0) return fail(false);
        }
        status = 0;
        return;
    }

    // Text without a character header goes to "*input*", which is also the name handed back unless
    // a header names another one.
    name = FIXEDTEXT::fit("*input*", 8);
    const int32_t old = MEMNR("*input*");
    if (old > 0) MEMDEL(old, status);
    int32_t input = 0;
    if (status == 0)
        MEMDEF("*input*", MEMORYMOD::kCharacter, 72, static_cast<int32_t>(lines.size()), 0, 0, 0, input,
               status);
    if (status > 0) {
        CATERR("memdef");
        return fail(false);
    }
    std::string expanded(72, ' ');
    for (size_t j = 0; j < lines.size(); ++j) {
        // Tabs become blanks here, because the decoding splits words at blanks alone and the
        // listing relies on columns.
        MEMTAB(std::string_view(lines[j]).substr(0, std::min<size_t>(lines[j].size(), 72)), expanded);
        const int32_t element = static_cast<int32_t>(j + 1);
        MEMWC1(input, expanded, element, element, status);
        if (status > 0) return fail(false);
    }
    if (MEMORYMOD::isHeaderLine(first)) {
        // The conversion deletes "*input*" itself; an array that the header
        // names "*input*" is the one just read and stays.
        MEMCTB("*input*", status);
        if (status > 0) return fail(false);
        // By now the block has been converted and the array carries the name from its header.
        name = first.substr(2, 8);
    }
    status = 0;
}

// ---------------------------------------------------------------------------
// Temporary save and load of arrays

namespace {

// Path of an array's file in the temporary folder.
bool temporaryFile(std::string_view name, std::string& path, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    // The folder comes from the file-name table under "geotmp", so the saved arrays of a run lie
    // together there.
    FILENAME("geotmp", folder, sp, blk, status);
    if (status > 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const std::string file = FIXEDTEXT::trimRight(name);
    // A name holding the separator would leave the folder.
    if (folder.empty() || file.empty() || file.find(INSTALL.pathSeparator) != std::string::npos) {
        MEMORYMOD::ioError(folder + INSTALL.pathSeparator + file, status);
        return false;
    }
    while (folder.size() > 1 && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    // The array name alone is the file name, so a second save of the same array replaces the
    // first.
    path = folder + INSTALL.pathSeparator + file;
    return true;
}

}  // namespace

void MEMSAVE(std::string_view name, int32_t& status) {
    std::string path;
    if (!temporaryFile(name, path, status)) {
        CATERR("memsav");
        return;
    }
    // The path holds the separator, so MEMOUTB takes it as a path and does not look it up as a
    // logical name.
    MEMOUTB(name, path, status);
    if (status > 0) CATERR("memsav");
}

void MEMLOAD(std::string& name, int32_t& status) {
    std::string path;
    if (!temporaryFile(name, path, status)) {
        CATERR("memsav");
        return;
    }
    // The name picks the file and is then overwritten with the name from the header, within its
    // own length.
    MEMINB(name, path, status);
    if (status > 0) {
        CATERR("memsav");
        return;
    }
    // A saved array can be loaded once, because its file is removed after reading. If removing it
    // fails, the array is already in the store although an error is returned.
    FILEDELETE(path, status);
    if (status != 0) {
        CatValues v;
        v.a(path, 64);
        CATMESS("REFOPN", 88, v, status);
        CATERR("memsav");
        return;
    }
    status = 0;
}
