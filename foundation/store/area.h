// Work area of the engine: one block of 8-byte words reserved once at start,
// direct space taken from its top before the memory store opens, and nested
// temporary blocks whose anonymous scratch chunks are given back when the
// block closes.
//
// Storage is handed out as word addresses: 64-bit indexes of 8-byte words.
// The addressing base is byte address 0, so word address k is the word at
// byte address 8 * (k - 1); every 8-byte aligned object of the program has a
// positive word address and 0 is never a valid one. Use the typed views below
// rather than turning word addresses into pointers by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace AREA {

constexpr int32_t kMaxBlocks = 25;
constexpr int32_t kMaxChunks = 250;
constexpr int32_t kWordsPerUnit = 1048576;  // one unit of reservation: 8 MB

struct Block {
    std::string name;      // 8 characters, blank-padded
    int64_t savedTop = 0;  // area top when the block was opened
};

struct Chunk {
    std::string name;   // "&area" and the chunk number as three digits
    int32_t level = 0;  // owning block level, 0 = free
};

// What differs between the programs that use the work area.
struct Profile {
    // Chunk names: the prefix and the chunk number in three digits, cut or
    // blank-padded to 8 characters.
    std::string_view chunkPrefix = "&area";
    // AREAOD shows the megabytes reserved (AREA 40).
    bool announceSize = true;
    // A scratch request that finds no free chunk number shows REFOPN 32.
    bool reportChunkShortage = true;
};
constexpr Profile kEngineProfile{"&area", true, true};
constexpr Profile kToolboxProfile{"&are", false, false};

struct State {
    Profile profile = kEngineProfile;
    void* storage = nullptr;  // the reserved area (one page for an area of 0 words)
    size_t storageBytes = 0;
    int32_t areaSize = 0;                        // words
    int64_t baseOffset = 0;                      // word address of area word 1
    int64_t areaTop = 1;                         // first area word not handed out directly
    int32_t depth = 0;                           // open blocks
    std::array<Block, kMaxBlocks + 1> blocks{};  // levels 1..25
    int32_t chunkCount = -1;                     // -1 while the memory store is closed
    std::array<Chunk, kMaxChunks + 1> chunks{};  // chunk numbers 1..250
    int32_t largestRequest = 0;                  // largest direct request, words
    // Words of scratch requests that got no chunk while the store was open
    // and the block level that asked for them; the free count stays negative
    // until that block closes.
    int64_t refusedWords = 0;
    int32_t refusedLevel = 0;
    // Test hook: a reservation of more words than this fails (negative: no limit).
    int64_t reservationLimitWords = -1;
};

State& state();
// Releases the area and returns the module to its start state, keeping its
// profile (tests).
void reset();
// Releases the area and returns the module to its start state with the
// given profile (the program's start; tests).
void configure(const Profile& profile);

// Word address of an 8-byte aligned object and the way back.
int64_t wordAddress(const void* object);
// Typed views of count words or bytes from a word address on.
std::span<int64_t> words(int64_t address, size_t count);
std::span<std::byte> bytes(int64_t address, size_t count);

// Gives the pages of a fresh stretch of storage (the pool's words above
// those used so far, a new array slot) their frames on the cores of the
// affinity before one thread writes it: the kernel's first touch of a page
// (its clearing, and on a virtual machine the host's backing of it) then
// runs side by side instead of in the loop that fills the stretch. The
// kernel is asked to fill the page tables of each part at once for writing
// (where it cannot, each page is touched by an atomic or with zero); either
// leaves what the pages hold as it is, and nobody else may write the
// stretch meanwhile. Stretches under a megabyte, and a process on one core,
// are left to their first writer.
void touchPages(void* begin, size_t bytes);
// Unmaps a mapping of storage (the pool, an array slot). The pages of a
// large one are first given back on the cores of the affinity, each core a
// stretch of them: the kernel frees the frames of a stretch on the CPU that
// gives it back (a gigabyte of ordinary pages took a fifth of a second on
// one), and the unmapping then finds none. Mappings under 64 MB, and a
// process on one core, are unmapped at once.
void unmapPages(void* begin, size_t bytes);

// Missing kilobytes for a negative free count: words * 8 / 1024, rounded up.
int32_t missingKilobytes(int64_t freeWords);

// Checks the free space of the work area after a block's chunks were
// taken: a shortage is shown as the message (section, number) whose one
// value is the missing kilobytes. False after the message, with a positive
// status.
bool enoughSpace(std::string_view section, int32_t number, int32_t& status);

// Opens a block, takes one scratch chunk of the given words and checks the
// free count; a shortage is shown as "Insufficient memory" (REFOPN 8) and
// the block is closed again. On success the chunk's bytes are returned and
// the caller closes the block with AREABCLS.
std::span<std::byte> scratchChunk(std::string_view blockName, int64_t words, int32_t& status);

}  // namespace AREA

// Reserves the work area of sizeMB megabytes (rounded down to 8 MB units,
// smaller by 8 MB per failed attempt) and returns its size in words.
void AREAOD(int32_t sizeMB, int32_t& words, int32_t& status);
// Gives the area back; the status is always 0.
void AREAREL(int32_t& status);
// Opens a block one level deeper under the given name.
void AREABOPN(std::string_view name, int32_t& status);
// Closes the innermost block of that name: deletes its chunks and releases
// its locks, and those of the blocks still open inside it (which a failure
// left open on its way back). Without an open block of that name every
// block closes; with no block open at all, AREA 10 and "areabcls".
void AREABCLS(std::string_view name, int32_t& status);
// Word address of n words of scratch space, or 0 (then AREAFR is negative).
int64_t IAREA(int64_t n);
// Free words; negative after a request that did not fit.
void AREAFR(int64_t& freeWords);

namespace AREA {

// The one typed view of work-area storage for both programs: the elements
// of T over words or bytes of the work area, of a chunk or of a named array
// (all of which start on 8-byte words), count of them or as many as the
// storage holds; a count beyond that is cut to it. Code outside the store
// looks at such storage as another type only through this view (or
// chunkOf, elementsAt below), never by a cast of its own.
template <class T, class W>
std::span<T> viewAs(std::span<W> storage, size_t count = std::dynamic_extent) {
    static_assert(std::is_const_v<T> || !std::is_const_v<W>, "a view of constant storage is constant");
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
    const size_t fits = storage.size_bytes() / sizeof(T);
    using Raw = std::conditional_t<std::is_const_v<W>, const void, void>;
    Raw* raw = storage.data();
    return {static_cast<T*>(raw), count < fits ? count : fits};
}

// count elements of T from a word address of the work area on (the words
// they take, rounded up).
template <class T>
std::span<T> elementsAt(int64_t address, size_t count) {
    return viewAs<T>(bytes(address, (count * sizeof(T) + 7) / 8 * 8), count);
}

// A chunk of words (at least one) taken in the open block, seen as
// elements of T over all its bytes; empty when the work area has no room
// (AREAFR is then negative). address receives its word address (0 then).
template <class T>
std::span<T> chunkOf(int64_t words, int64_t& address) {
    const int64_t n = words > 1 ? words : 1;
    address = IAREA(n);
    if (address == 0) return {};
    return viewAs<T>(bytes(address, static_cast<size_t>(n) * 8));
}

}  // namespace AREA
