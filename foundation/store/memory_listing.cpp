// Memory store: catalogue queries, the catalogue listing and the array copy.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "memory.h"
#include "memory_internal.h"

using namespace MEMORYMOD;

// ---------------------------------------------------------------------------
// Catalogue queries and listing

void MEMDIM(int32_t index, int32_t& length, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& d4,
            int32_t& status) {
    if (index == 0 && status > 0) return;  // a look-up that failed before
    // The caller's output values stay unchanged when the index is refused.
    if (!MEMORYMOD::validIndex(index)) {
        MEMORYMOD::showHistoryMessage(14, status);
        CATERR("memdim");
        return;
    }
    MEMDM(index, length, d1, d2, d3, d4);
    status = 0;
}

void MEMDM(int32_t index, int32_t& length, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& d4) {
    // No range check and no status here: the caller must already hold a valid index. MEMDIM is the
    // checked form.
    const CatalogueEntry& e = MEMORYMOD::entry(index);
    length = e.elementLength();
    d1 = e.d1;
    d2 = e.d2;
    d3 = e.d3;
    d4 = e.d4;
}

void MEMTYP(int32_t index, int32_t& type, int32_t& status) {
    if (index == 0 && status > 0) return;  // a look-up that failed before
    if (!MEMORYMOD::validIndex(index)) {
        MEMORYMOD::showHistoryMessage(12, status);
        CATERR("memtyp");
        return;
    }
    type = MEMORYMOD::entry(index).typeCode();
    status = 0;
}

void MEMNAM(int32_t index, std::string& name, int32_t& status) {
    // This never fails: an index out of range yields eight blanks and status 0.
    name = MEMORYMOD::validIndex(index) ? MEMORYMOD::entry(index).nameText() : std::string(8, ' ');
    status = 0;
}

void MEMN(std::span<const CatalogueEntry> catalogue, std::string_view name, int32_t& index) {
    const MEMORYMOD::PackedName packed = MEMORYMOD::packName(name);
    MEMORYMOD::recordHistory(packed);
    index = 0;
    // The caller's catalogue may be longer than the part in use or shorter than the store's, so
    // the smaller of the two bounds the search. Its first element is entry 1, hence k + 1 below.
    const size_t n =
        std::min(catalogue.size(), static_cast<size_t>(std::max(0, MEMORYMOD::store().entryCount)));
    for (size_t k = 0; k < n; ++k) {
        if (catalogue[k].name == packed) {
            index = static_cast<int32_t>(k + 1);
            return;
        }
    }
}

namespace {

// One listing line of a catalogue entry.
std::string listingLine(const CatalogueEntry& e) {
    // The line is blank at first, so a field that is not set, such as the letter of an unknown
    // type, stays blank. Counting from 0, the name takes columns 0 to 7, the length 11 to 14 and
    // the four extents 15 to 42.
    std::string line(72, ' ');
    line.replace(0, 8, e.nameText());
    const int32_t type = e.typeCode();
    if (type >= 1 && type <= 5) line[9] = MEMORYMOD::kTypeLetters[static_cast<size_t>(type - 1)];
    // An "f" marks a locked pool array and an "a" one in a slot outside the pool; an unlocked pool
    // array keeps the blank.
    if (e.state < 0) line[10] = 'f';
    if (e.state > 0) line[10] = 'a';
    MEMORYMOD::putNumber(line, 11, 4, e.elementLength());
    size_t column = 15;
    for (int32_t d : {e.d1, e.d2, e.d3, e.d4}) {
        MEMORYMOD::putNumber(line, column, 7, d);
        column += 7;
    }
    const MEMORYMOD::Store& s = MEMORYMOD::store();
    // Date and time are those of the opening of the store, the same on every line, and not those
    // of the array.
    line.replace(48, 10, FIXEDTEXT::fit(s.openDate, 10));
    line.replace(59, 11, FIXEDTEXT::fit(s.openTime, 11));
    return line;
}

// The sort key of a name: its 8 characters as one number, the first
// character most significant, so that keys compare as the names do
// character by character (as unsigned bytes).
uint64_t nameKey(const CatalogueEntry& e) {
    uint64_t key = 0;
    // The cast to unsigned char keeps a character above 127 from filling the higher bits with its
    // sign. Eight characters of 8 bits fill the key exactly.
    for (const char c : e.nameText()) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

}  // namespace

void MEMCT(std::span<CatalogueEntry> catalogue, int32_t count, int32_t& status) {
    status = 0;
    // A negative count becomes 0, and at most 2010 entries are looked at, however large the
    // catalogue is.
    const size_t bound = std::min(catalogue.size(), static_cast<size_t>(std::clamp(count, 0, 2010)));
    // Selection sort: the smallest remaining name goes to position p. The
    // keys are made once and move with their entries.
    std::vector<uint64_t> keys(bound, 0);
    std::vector<char> named(bound, 0);
    for (size_t k = 0; k < bound; ++k) {
        named[k] = catalogue[k].isFree() ? 0 : 1;
        if (named[k]) keys[k] = nameKey(catalogue[k]);
    }
    size_t n = 0;
    for (size_t p = 0; p < bound; ++p) {
        // The value bound stands for "none found yet", as no position can equal it.
        size_t best = bound;
        for (size_t k = p; k < bound; ++k) {
            if (!named[k]) continue;
            if (best == bound || keys[k] < keys[best]) best = k;
        }
        if (best == bound) break;
        // The caller's catalogue itself is reordered, which breaks the link between index and
        // entry. That is why MEMCAT passes a copy. Named entries gather at the front, so positions
        // 0 to n - 1 are the sorted list.
        std::swap(catalogue[p], catalogue[best]);
        std::swap(keys[p], keys[best]);
        std::swap(named[p], named[best]);
        ++n;
    }
    // Without a named entry, an earlier listing stays in place.
    if (n == 0) return;
    const int32_t old = MEMNR("*memcat*");
    // The listing of an earlier call is deleted first. In a copy made by MEMCAT before this point
    // it still appears as an entry, with its old number of lines.
    if (old > 0) {
        MEMDEL(old, status);
        if (status > 0) {
            CATERR("memdel");
            CATERR("memct");
            return;
        }
    }
    int32_t index = 0;
    // Each element is one line of 72 characters, so the first extent is the number of lines.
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
    // The bytes of the copy are rounded up to whole words, since the chunk is asked for in words.
    const int64_t words = (static_cast<int64_t>(capacity) * sizeof(CatalogueEntry) + 7) / 8;
    std::span<std::byte> chunk = AREA::scratchChunk("memcat", words, status);
    if (status > 0) {
        CATERR("memcat");
        return;
    }
    // The copy is taken after the chunk exists, so it lists the chunk too.
    auto* copy = reinterpret_cast<CatalogueEntry*>(chunk.data());
    // Copying starts at entry 1 because element 0 of the store's vector is unused. The chunk is
    // raw storage without objects in it, so the entries are constructed there rather than
    // assigned.
    std::uninitialized_copy_n(&MEMORYMOD::entry(1), capacity, copy);
    MEMCT(std::span<CatalogueEntry>(copy, capacity), capacity, status);
    // The block is closed even after a failed listing. Its status is kept apart so that it cannot
    // hide the earlier failure.
    int32_t closeStatus = 0;
    AREABCLS("memcat", closeStatus);
    if (status == 0) status = closeStatus;
    if (status > 0) CATERR("memcat");
}

// ---------------------------------------------------------------------------
// Array copy

void MEMCOP(int32_t source, int32_t target, int32_t& status) {
    if ((source == 0 || target == 0) && status > 0) return;  // a look-up that failed before
    if (!MEMORYMOD::validIndex(source) || !MEMORYMOD::validIndex(target)) {
        MEMORYMOD::showHistoryMessage(52, status);
        CATERR("memcop");
        return;
    }
    const CatalogueEntry s = MEMORYMOD::entry(source);
    const CatalogueEntry t = MEMORYMOD::entry(target);
    const int32_t length = s.elementLength();
    // Only the element lengths have to agree; the types may differ, and the target takes over that
    // of the source at the end.
    if (length != t.elementLength()) {
        MEMORYMOD::showHistoryMessage(52, status);
        CATERR("memcop");
        return;
    }
    const int32_t n = usedDimensions(s);
    if (n != usedDimensions(t)) {
        for (const CatalogueEntry* e : {&s, &t}) {
            std::string line;
            for (int32_t value : {e->elementLength(), e->d1, e->d2, e->d3, e->d4}) {
                line += ' ';
                line += std::to_string(value);
            }
            CONSOLE::writeLine(line);
        }
        CATMESS("REFOPN", 56, CatValues(), status);
        CATERR("memcop");
        return;
    }
    // The buffer has 128 words, or 1024 bytes, and every piece of the copy passes through it.
    std::span<std::byte> chunk = AREA::scratchChunk("memcop", 128, status);
    if (status > 0) {
        CATERR("memcop");
        return;
    }
    // Every failure from here on has to close the scratch block. The status of closing is dropped
    // so that the caller sees the first failure.
    auto fail = []() {
        int32_t ignored = 0;
        AREABCLS("memcop", ignored);
        CATERR("memcop");
    };
    // Elements of 4 bytes go 256 at a time and those of 8 bytes 128 at a time. An element longer
    // than 1024 bytes gives 0, with which the piece loop would never advance, so it is refused.
    const int32_t m = length > 0 ? 1024 / length : 0;
    if (m == 0) {
        CATMESS("REFOPN", 60, CatValues(), status);
        fail();
        return;
    }
    const std::array<int32_t, 4> sd{s.d1, s.d2, s.d3, s.d4}, td{t.d1, t.d2, t.d3, t.d4};
    std::array<int32_t, 4> e{1, 1, 1, 1};
    // The overlap of both arrays is what can be copied. Dimensions above n keep extent 1.
    for (int32_t k = 0; k < n; ++k) e[k] = std::min(sd[k], td[k]);

    // Rows from..to of one column, in pieces of at most m elements; zeros
    // writes the zeroed chunk instead of a piece read from the source.
    auto rows = [&](int32_t from, int32_t to, int32_t i2, int32_t i3, int32_t i4, bool zeros) {
        // With m = 256, rows 1 to 600 go as 1-256, 257-512 and 513-600. When from lies above to,
        // nothing is moved and the result is true, which the two-dimensional case relies on.
        for (int32_t f = from; f <= to; f += m) {
            const int32_t hi = std::min(f + m - 1, to);
            if (!zeros) {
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
            // The chunk still holds the last piece read from the source, so it must be cleared
            // before it can serve as zeros.
            zeroChunk();
            ok = rows(e[0] + 1, td[0], 1, 1, 1, true);
        }
    } else if (n == 2) {
        for (int32_t i2 = 1; ok && i2 <= e[1]; ++i2) ok = rows(1, e[0], i2, 1, 1, false);
        if (ok && (sd[0] < td[0] || sd[1] < td[1])) {
            zeroChunk();
            // For a source of 3 by 2 and a target of 5 by 4, the copy above fills rows 1-3 of
            // columns 1-2. This loop clears rows 4-5 of all four columns, and the next one rows
            // 1-3 of columns 3-4.
            for (int32_t i2 = 1; ok && i2 <= td[1]; ++i2) ok = rows(e[0] + 1, td[0], i2, 1, 1, true);
            for (int32_t i2 = e[1] + 1; ok && i2 <= td[1]; ++i2) ok = rows(1, e[0], i2, 1, 1, true);
        }
    } else {
        const int32_t t4 = n == 4 ? td[3] : 1, e4 = n == 4 ? e[3] : 1;
        // With three or four dimensions the whole target is cleared first and the overlap copied
        // over it, which saves working out the border regions. The order matters: clearing
        // afterwards would wipe the copied values, and the chunk would no longer hold zeros.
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
    // The type goes over only after a complete copy. It is written through entry() because s and t
    // are copies of the catalogue entries.
    MEMORYMOD::entry(target).typeLength = MEMORYMOD::entry(source).typeLength;
    AREABCLS("memcop", status);
    if (status > 0) CATERR("memcop");
}
