// Memory store: element and section access, the byte copies and whole-array
// transfer.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "area.h"
#include "foundation/base/caterror.h"
#include "memory.h"
#include "memory_internal.h"
#include "foundation/base/parallel.h"
#include "foundation/base/utilit90.h"

using namespace MEMORYMOD;

// ===========================================================================
// Element and section access
// ===========================================================================

namespace MEMORYMOD {
namespace {

// Bounds and dimension count of the last section call, and the text buffer
// of short character sections.
std::array<int32_t, 8> g_bounds{};
int32_t g_dimensions = 0;
// The 80 characters are also the limit at which characterRead and characterWrite change from this
// buffer to a scratch block. All short character calls share it and nothing clears it between
// calls, so its content is meaningful only from one transfer to the next.
std::array<char, 80> g_text{};

}  // namespace

// Carries the refusals raised here: number 12 for an index that names no array, number 40 for a
// section or whole array that does not fit. The failing paths set no status of their own after it,
// so their callers see whatever CATMESS leaves in status.
void showHistoryMessage(int32_t number, int32_t& status) {
    const auto values = historyValues();
    CATMESS("REFOPN", number, values, 14, status);
}

// Index check of the typed operations: a catalogue index outside the
// catalogue, or of a free entry, names no array.
bool checkIndex(int32_t index, const char* label, int32_t& status) {
    // The order matters: entry(index) is looked up only once validIndex has accepted the index.
    if (validIndex(index) && !entry(index).isFree()) return true;
    // The index of a look-up that failed before (required): its message was
    // shown, and the failure stays.
    if (index == 0 && status > 0) return false;
    // Reached by a free entry, an index outside the catalogue, or index 0 when no earlier failure
    // is pending.
    showHistoryMessage(12, status);
    CATERR(label);
    return false;
}

// Stamps an untyped array with the type of its first typed access.
void stamp(CatalogueEntry& e, int32_t type) {
    // The type sits above the length in one number: a length of 8 becomes 8 + type * kTypeFactor.
    // With a positive type code the sum is no longer below kTypeFactor, so later calls change
    // nothing. An array that already has a type keeps it, and the requested type is not compared
    // with it.
    if (e.typeLength < kTypeFactor) e.typeLength += type * kTypeFactor;
}

// Closes a scratch block. The first failure keeps its status, and a failure
// adds the operation's label to the traceback.
void closeScratch(std::string_view block, const char* label, int32_t& status) {
    // The close gets its own status variable so that a successful close cannot wipe out a failed
    // transfer. With status 7 from the transfer and 0 from the close, 7 remains; with 0 and 5, the
    // result is 5. Either way the label is traced once, so callers do not trace it again after
    // this call.
    int32_t closeStatus = 0;
    AREABCLS(block, closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR(label);
}

// Copies the first m characters of a text, blank-padded when it is shorter.
void copyPadded(std::byte* target, std::string_view text, int64_t m) {
    // m must not be negative, because it is cast to an unsigned size; the callers clamp it to 0
    // first. For m = 5, the text "AB" gives two characters and three blanks, while a text of nine
    // characters is cut to its first five and the blank fill has length 0.
    const size_t have = std::min<size_t>(text.size(), static_cast<size_t>(m));
    std::memcpy(target, text.data(), have);
    std::memset(target + have, ' ', static_cast<size_t>(m) - have);
}

// Moves a section between an array and a buffer of bufferBytes bytes.
void transferSection(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                     int32_t type, const std::array<int32_t, 8>& b, int32_t dimensions, int32_t& status) {
    // The index is used unchecked. sectionForm, characterRead and characterWrite run checkIndex
    // beforehand; a caller of MEMRWP must itself pass the index of a live entry. The incoming
    // status is not looked at either, and success overwrites it with 0.
    auto& e = entry(index);
    stamp(e, type);
    const int64_t length = e.elementLength();
    // Elements along dimension 1 lie next to each other, so one run is the unit of copying. The
    // subtraction is done in 64 bits because the distance between two 32-bit bounds may not fit in
    // 32.
    const int64_t run = static_cast<int64_t>(b[1]) - b[0] + 1;
    // An empty first dimension is refused with a message, unlike an empty higher dimension, which
    // ends quietly with status 0.
    if (run <= 0) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    // The clamp keeps the accesses b[2 * k] and b[2 * k + 1] inside the eight bounds: a count of 0
    // is handled as 1, and a count of 7 as 4.
    const int32_t n = std::clamp(dimensions, 1, 4);
    // Element position p = (i1 - 1) + c2 (i2 - 1) + c3 (i3 - 1) + c4 (i4 - 1).
    // Wide arithmetic: extents below 1 and bounds far outside the array must
    // not overflow before the range check refuses them.
    using Wide = __int128;
    // Each coefficient is the distance in elements between neighbours of one dimension. With d1 =
    // 3 and d2 = 4 they begin 1, 3, 12, so element (2, 3, 1) is at position 1 + 3 * 2 + 0 = 7,
    // counted from 0.
    const std::array<Wide, 4> coefficient{1, e.d1, static_cast<Wide>(e.d1) * e.d2,
                                          static_cast<Wide>(e.d1) * e.d2 * e.d3};
    // lowest and highest follow the start positions of the runs, not their last elements. That is
    // why the range check adds run to highest.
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
        // An extent below 1 can make a coefficient zero or negative, and then the upper bound no
        // longer gives the higher position. Taking the minimum and maximum of both ends covers
        // either sign.
        const Wide a = coefficient[k] * (lo - 1);
        const Wide z = coefficient[k] * (hi - 1);
        lowest += std::min(a, z);
        highest += std::max(a, z);
    }
    // The section must lie inside the array's words and fit the buffer.
    const auto bytes = storage(index);
    // For a 3 by 4 array of 8-byte elements with 96 bytes of storage, the section 1..2, 2..3 has
    // highest = 3 * 2 = 6 and run = 2. It needs (6 + 2) * 8 = 64 bytes of the array and 2 * 2 * 8
    // = 32 bytes of the buffer. Positions are checked, not single indices: in the same array, 1..4
    // in column 1 runs on into column 2 and is accepted.
    if (lowest < 0 || (highest + run) * length > static_cast<Wide>(bytes.size()) ||
        runs * run * length > static_cast<Wide>(bufferBytes)) {
        showHistoryMessage(40, status);
        CATERR("memrwp");
        return;
    }
    // e.start counts words from 1, hence the - 1. The address is formed only after the range check
    // has passed.
    std::byte* array = AREA::bytes(base + e.start - 1, bytes.size()).data();
    const size_t runBytes = static_cast<size_t>(run * length);
    // Dimensions the section does not have get the range 1..1, so the loops below pass through
    // them exactly once. The bounds supplied for them in b are ignored.
    const int32_t lo2 = n > 1 ? b[2] : 1, hi2 = n > 1 ? b[3] : 1;
    const int32_t lo3 = n > 2 ? b[4] : 1, hi3 = n > 2 ? b[5] : 1;
    const int32_t lo4 = n > 3 ? b[6] : 1, hi4 = n > 3 ? b[7] : 1;
    // A section of whole columns (all of the first dimension): the runs of
    // consecutive second indices adjoin in the array and in the buffer, and
    // go as one run.
    const bool wholeColumns = n > 1 && b[0] == 1 && run == e.d1;
    // The buffer is packed: runs follow each other without gaps, the second index varying fastest,
    // then the third, then the fourth. The cursor therefore moves by the bytes just copied,
    // whatever the distance between runs in the array.
    std::byte* cursor = buffer;
    // The counters have 64 bits so that they can step past an upper bound of 2147483647 and end
    // the loop.
    for (int64_t i4 = lo4; i4 <= hi4; ++i4) {
        for (int64_t i3 = lo3; i3 <= hi3; ++i3) {
            if (wholeColumns) {
                // With d1 = 3 and the section 1..3, 2..4, the copy starts at position 3 * (2 - 1)
                // = 3 and takes 3 * 3 = 9 elements at once. Dimension 1 adds nothing to the
                // position, since a whole column starts at index 1.
                Wide p = coefficient[1] * (lo2 - 1);
                if (n > 2) p += coefficient[2] * (i3 - 1);
                if (n > 3) p += coefficient[3] * (i4 - 1);
                std::byte* element = array + static_cast<int64_t>(p) * length;
                const size_t columnsBytes = runBytes * static_cast<size_t>(int64_t{hi2} - lo2 + 1);
                if (direction == 2) {
                    // PARALLEL::copy takes the source first and the target second, the reverse of
                    // memcpy. Direction 2 goes from buffer to array; any other value goes from
                    // array to buffer.
                    PARALLEL::copy(cursor, element, columnsBytes);
                } else {
                    PARALLEL::copy(element, cursor, columnsBytes);
                }
                cursor += columnsBytes;
                continue;
            }
            for (int64_t i2 = lo2; i2 <= hi2; ++i2) {
                Wide p = b[0] - 1;
                if (n > 1) p += coefficient[1] * (i2 - 1);
                if (n > 2) p += coefficient[2] * (i3 - 1);
                if (n > 3) p += coefficient[3] * (i4 - 1);
                std::byte* element = array + static_cast<int64_t>(p) * length;
                // A whole array of a large model is one run: copied in
                // parts side by side.
                if (direction == 2) {
                    PARALLEL::copy(cursor, element, runBytes);
                } else {
                    PARALLEL::copy(element, cursor, runBytes);
                }
                cursor += runBytes;
            }
        }
    }
    status = 0;
}

namespace {

// One numeric or logical section form.
void sectionForm(int32_t index, std::byte* buffer, size_t bufferBytes, int32_t direction, int32_t type,
                 const std::array<int32_t, 8>& bounds, int32_t dimensions, const char* label,
                 int32_t& status) {
    g_bounds = bounds;
    g_dimensions = dimensions;
    // This has to come before the transfer, which uses the catalogue entry without a check of its
    // own.
    if (!checkIndex(index, label, status)) return;
    transferSection(store().poolBase, buffer, bufferBytes, index, direction, type, bounds, dimensions,
                    status);
    // A refused section has already traced "memrwp"; the label added here names the typed family
    // through which the call came.
    if (status != 0) CATERR(label);
}

// Characters of a character section: element length times the extents.
int64_t sectionCharacters(int32_t index, const std::array<int32_t, 8>& b, int32_t dimensions) {
    // An element length of 4 with the section 1..3, 2..3 gives 4 * 3 * 2 = 24 characters. An upper
    // bound just below its lower one gives 0 and one further down a negative factor, so both
    // callers raise the result to at least 0.
    int64_t m = entry(index).elementLength();
    for (int32_t k = 0; k < dimensions; ++k) m *= static_cast<int64_t>(b[2 * k + 1]) - b[2 * k] + 1;
    return m;
}

// Builds a text of exactly m characters, blank-padded or cut, and sends it through transferSection
// as direction 2. Up to 80 characters go through g_text, longer sections through the scratch block
// "memtxt". An empty section has m = 0 and takes the short way, where transferSection decides
// between refusal and quiet return.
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
    // The scratch block is requested in 8-byte words, rounded up: 81 characters give (81 + 7) / 8
    // = 11 words, or 88 bytes. If the request fails, the function leaves without closeScratch.
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) {
        CATERR(kLabel);
        return;
    }
    copyPadded(chunk.data(), text, m);
    transferSection(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, bounds, dimensions,
                    status);
    // Runs after a failed transfer too, so the block is closed on both outcomes. It also traces
    // the label, which is why no CATERR stands here.
    closeScratch("memtxt", kLabel, status);
}

// The caller's string sets how much is delivered, as its length is never changed. A string of 10
// for a section of 6 characters gets the 6 and four blanks; a string of 4 gets only the first 4.
void characterRead(int32_t index, std::string& text, const std::array<int32_t, 8>& bounds, int32_t dimensions,
                   int32_t& status) {
    static constexpr const char* kLabel = "memrcp";
    if (!checkIndex(index, kLabel, status)) return;
    g_bounds = bounds;
    g_dimensions = dimensions;
    const int64_t m = std::max<int64_t>(sectionCharacters(index, bounds, dimensions), 0);
    // Blanking follows the index check and precedes the transfer. A refused index thus leaves the
    // text untouched, while a section refused later leaves it blank.
    std::fill(text.begin(), text.end(), ' ');
    auto copyOut = [&text, m](const std::byte* source) {
        const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(m));
        std::memcpy(text.data(), source, n);
    };
    if (m <= static_cast<int64_t>(g_text.size())) {
        auto* source = reinterpret_cast<std::byte*>(g_text.data());
        transferSection(store().poolBase, source, g_text.size(), index, 1, kCharacter, bounds, dimensions,
                        status);
        // On failure g_text may still hold characters of an earlier call, so nothing is copied out
        // of it.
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
    // The copy must come before closeScratch, because the chunk belongs to the block being closed.
    if (status == 0) copyOut(chunk.data());
    closeScratch("memtxt", kLabel, status);
}

}  // namespace
}  // namespace MEMORYMOD

// Works on a pool handed in by the caller, where the typed forms use store().poolBase. The element
// length, extents and start word still come from the catalogue entry of the index. The index is
// not checked here, and the buffer size is counted in bytes.
void MEMRWP(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
            int32_t type, const std::array<int32_t, 8>& bounds, int32_t dimensions, int32_t& status) {
    transferSection(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                    bounds, dimensions, status);
}

void MEMATB(const void* source, void* target, int64_t count) {
    MOVATB(source, target, count);
}
void MEMATB4(const void* source, void* target, int64_t count) {
    MOVATB4(source, target, count);
}
void MEMATB8(const void* source, void* target, int64_t count) {
    MOVATB8(source, target, count);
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

// Each of these lines defines eight functions, here MEMRI1 to MEMRI4 and MEMWI1 to MEMWI4. The
// digit gives the number of dimensions, and bound pairs beyond it are filled with 1, 1. Reads pass
// direction 1, writes direction 2. All four forms of a family share one label per direction, so
// the traceback does not show the number of dimensions. The bodies are complete functions, so no
// semicolon follows.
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
// The text is one continuous string for the whole section, not one piece per element. With an
// element length of 8 and two elements, characters 1 to 8 go to the first and 9 to 16 to the
// second; blanks fill only the end of the section.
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

// Moves a whole array; a buffer smaller than the array is refused.
void transferWhole(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                   int32_t type, int32_t& status) {
    // This is how MEMRW treats an index that names no array: no message, and status 0. Calls
    // through wholeForm have been refused by checkIndex before they get here.
    if (!validIndex(index) || entry(index).isFree()) {
        // Nothing moves; a failed look-up before keeps its failure.
        if (!(index == 0 && status > 0)) status = 0;
        return;
    }
    // Both ways out after this call pass GEOTIME(2, "memrw"). A new return below needs the same
    // call to keep the pair complete.
    GEOTIME(1, "memrw");
    auto& e = entry(index);
    stamp(e, type);
    // A negative byte count becomes 0, so the casts to size_t below cannot turn it into a huge
    // length.
    const int64_t count = std::max<int64_t>(e.byteCount(), 0);
    // With any other direction nothing is copied, yet an untyped array has been stamped and the
    // call ends with status 0. transferSection differs here, as it takes any direction but 2 for a
    // read.
    if (direction == 1 || direction == 2) {
        // The count must fit both the buffer and the words of the entry. An entry of 10 words
        // holds 80 bytes, so 21 elements of 4 bytes, 84 in all, are refused. A larger buffer is
        // accepted, and only its first count bytes take part.
        if (count > static_cast<int64_t>(bufferBytes) || count > static_cast<int64_t>(e.size) * 8) {
            GEOTIME(2, "memrw");
            showHistoryMessage(40, status);
            CATERR("memrw");
            return;
        }
        std::byte* array = AREA::bytes(base + e.start - 1, static_cast<size_t>(count)).data();
        if (direction == 2) {
            PARALLEL::copy(buffer, array, static_cast<size_t>(count));
        } else {
            PARALLEL::copy(array, buffer, static_cast<size_t>(count));
        }
    }
    GEOTIME(2, "memrw");
    status = 0;
}

namespace {

// Turns the quiet return of transferWhole for a missing array into a reported failure by checking
// the index first. A transfer that does not fit is traced twice, as "memrw" and then under the
// label of the typed call.
void wholeForm(int32_t index, std::byte* buffer, size_t bufferBytes, int32_t direction, int32_t type,
               const char* label, int32_t& status) {
    if (!checkIndex(index, label, status)) return;
    transferWhole(store().poolBase, buffer, bufferBytes, index, direction, type, status);
    if (status != 0) CATERR(label);
}

}  // namespace
}  // namespace MEMORYMOD

// The base comes from the pool passed in, the position and size from the catalogue. Callers that
// need to know whether the array exists must check that themselves, since a missing one gives
// status 0.
void MEMRW(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
           int32_t type, int32_t& status) {
    transferWhole(AREA::wordAddress(pool.data()), buffer.data(), buffer.size(), index, direction, type,
                  status);
}

// The whole array moves or nothing does. A buffer of 100 integers offers 400 bytes, so an array of
// 404 bytes is refused rather than read in part; the section forms serve for parts. Bytes are
// copied as they are, with no conversion if the array was given another type before.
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
// The buffer must cover the whole array, as a shorter one is refused before any byte is written.
// Elements beyond the array's byte count are ignored.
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

namespace {

// A scratch chunk (block "memtxt") of the m bytes of a whole character
// array; empty after a failure, which the label is traced for.
std::span<std::byte> characterChunk(int32_t index, const char* label, int64_t& m, int32_t& status) {
    // A refused index leaves m as the caller set it, so m counts only once status is found to be
    // 0.
    if (!checkIndex(index, label, status)) return {};
    // m is the exact byte count, while the chunk is requested in whole words: 9 bytes need (9 + 7)
    // / 8 = 2 words. Callers use m for the text and the chunk's size as the buffer limit.
    m = std::max<int64_t>(entry(index).byteCount(), 0);
    auto chunk = AREA::scratchChunk("memtxt", (m + 7) / 8, status);
    if (status != 0) CATERR(label);
    return status != 0 ? std::span<std::byte>{} : chunk;
}

}  // namespace

void MEMRDC(int32_t index, std::string& text, int32_t& status) {
    static constexpr const char* kLabel = "memrdc";
    int64_t m = 0;
    const auto chunk = characterChunk(index, kLabel, m, status);
    // characterChunk has already traced the label, so this leaves without a further CATERR and
    // without closeScratch.
    if (status != 0) return;
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 1, kCharacter, status);
    // Copies the shorter of text and array, before the block is closed. Unlike characterRead, it
    // does no blanking: characters of the text beyond m keep their former content.
    if (status == 0)
        std::memcpy(text.data(), chunk.data(), std::min<size_t>(text.size(), static_cast<size_t>(m)));
    closeScratch("memtxt", kLabel, status);
}

void MEMWTC(int32_t index, std::string_view text, int32_t& status) {
    static constexpr const char* kLabel = "memwtc";
    int64_t m = 0;
    const auto chunk = characterChunk(index, kLabel, m, status);
    if (status != 0) return;
    // Fills all m bytes of the chunk, so a short text also overwrites the rest of the array with
    // blanks. Bytes added by rounding up to whole words stay behind, since transferWhole moves
    // only the array's byte count.
    copyPadded(chunk.data(), text, m);
    transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, kCharacter, status);
    closeScratch("memtxt", kLabel, status);
}

namespace MEMORYMOD {

// Sends a section of n dimensions (dimension 1 from lo to hi, the higher
// ones fixed at i2 to i4) through the section form of the family; buffer
// is read from (write) or filled (read).
void sectionMove(Family family, bool write, int32_t n, int32_t index, std::span<std::byte> buffer, int32_t lo,
                 int32_t hi, int32_t i2, int32_t i3, int32_t i4, int32_t& status) {
    // Picks the form by n at run time. Each fixed index is passed as both bounds of its dimension:
    // n = 3 with lo = 1, hi = 5, i2 = 2, i3 = 4 becomes the section 1..5, 2..2, 4..4, a single run
    // of 5 elements. Any n other than 1, 2 or 3 goes to the form with four dimensions.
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
    // The element pointer only carries the type T into the lambda; it is passed as null and never
    // dereferenced.
    auto family4 = [&](auto* element, auto r1, auto r2, auto r3, auto r4, auto w1, auto w2, auto w3,
                       auto w4) {
        using T = std::remove_pointer_t<decltype(element)>;
        // The division drops an incomplete last element: 20 bytes seen as double give a span of 2
        // elements, or 16 bytes. The forms then check the section against that smaller size.
        std::span<T> typed(reinterpret_cast<T*>(buffer.data()), buffer.size() / sizeof(T));
        if (write) {
            // The write forms take a span of const T, and no conversion is deduced through the
            // generic lambda, so the const view has to be made here.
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
    // Only the numeric and logical families are served here; character sections have their own
    // forms, which take a text. There is no default case, so any other value of family moves
    // nothing and leaves status as it was.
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
            VELDRA_SECTION_CALLS(LogicalWord, MEMRL, MEMWL);
            break;
    }
#undef VELDRA_SECTION_CALLS
}

}  // namespace MEMORYMOD
