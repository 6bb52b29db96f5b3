#include "area.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "memalloc.h"
#include "memory.h"
#include "foundation/base/parallel.h"
#include "foundation/base/subsystem.h"

namespace AREA {
namespace {

State g_state;

void releaseStorage() {
    if (g_state.storage != nullptr) unmapPages(g_state.storage, g_state.storageBytes);
    g_state.storage = nullptr;
    g_state.storageBytes = 0;
}

// Tries to obtain an area of the given words. An area of 0 words still maps
// one page, so that its base lies among the mapped blocks of the array slots
// and their start indexes stay small.
bool obtain(int64_t words) {
    if (words > 0 && g_state.reservationLimitWords >= 0 && words > g_state.reservationLimitWords)
        return false;
    const size_t bytes = words == 0 ? 4096 : static_cast<size_t>(words) * 8;
    void* p =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    g_state.storage = p;
    g_state.storageBytes = bytes;
    return true;
}

// Notes a scratch request that got no chunk: the free count stays negative
// until the block that asked closes.
void refuse(int64_t n) {
    auto& st = g_state;
    if (st.refusedWords == 0 || st.depth < st.refusedLevel) st.refusedLevel = st.depth;
    st.refusedWords += std::max<int64_t>(n, 1);
    auto& pool = MEMORYMOD::store();
    pool.poolTop += std::max<int64_t>(n, 1);
    pool.poolTopExact = false;
}

// Removes the lock records of the block at level (all levels when every is
// set) and makes an array movable once no record names it any more.
void releaseLocks(int32_t level, const MEMORYMOD::PackedName& block, bool every) {
    auto& store = MEMORYMOD::store();
    auto& locks = store.locks;
    std::vector<int32_t> released;
    size_t kept = 0;
    for (size_t k = 0; k < locks.size(); ++k) {
        const auto& r = locks[k];
        if (every || (r.level == level && r.block == block)) {
            released.push_back(r.index);
        } else {
            locks[kept++] = r;
        }
    }
    locks.resize(kept);
    bool movable = false;
    for (int32_t index : released) {
        if (!MEMORYMOD::validIndex(index)) continue;
        auto& e = MEMORYMOD::entry(index);
        if (e.state != -1) continue;
        const bool stillLocked =
            std::any_of(locks.begin(), locks.end(), [index](const auto& r) { return r.index == index; });
        if (stillLocked) continue;
        e.state = 0;
        movable = true;
    }
    if (movable) store.lockedTop = MEMADRSTA();
}

}  // namespace

State& state() {
    return g_state;
}

void reset() {
    configure(g_state.profile);
}

void configure(const Profile& profile) {
    releaseStorage();
    g_state = State{};
    g_state.profile = profile;
}

int64_t wordAddress(const void* object) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(object) / 8) + 1;
}

std::span<int64_t> words(int64_t address, size_t count) {
    auto* p = reinterpret_cast<int64_t*>(static_cast<uintptr_t>(address - 1) * 8);
    return {p, count};
}

std::span<std::byte> bytes(int64_t address, size_t count) {
    auto* p = reinterpret_cast<std::byte*>(static_cast<uintptr_t>(address - 1) * 8);
    return {p, count};
}

void touchPages(void* begin, size_t bytes) {
    constexpr uintptr_t kPage = 4096;
    constexpr size_t kSmallest = size_t{1} << 20, kGrainPages = 512;
    // The kernel fills the page tables of a stretch asked for at once
    // without a fault a page; more than four parts at that only wait for one
    // another in the kernel (400 MB: 0.12 s of processor time on 4 or 8
    // cores, 0.03 s against 0.05 to 0.08 s of wall time).
    constexpr int32_t kMostParts = 4;
    if (begin == nullptr || bytes < kSmallest || PARALLEL::cores() < 2) return;
    // The first whole word of the stretch, then the start of each page
    // after it, as long as a word fits before the stretch's end.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + 7) & ~uintptr_t{7};
    const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + bytes;
    const uintptr_t firstPage = first & ~(kPage - 1);
    const size_t pages = (end - 8 - firstPage) / kPage + 1;
    try {
        const int32_t parts = std::min(PARALLEL::partsFor(pages, kGrainPages), kMostParts);
        PARALLEL::forParts(pages, parts, [first, firstPage](int32_t, size_t from, size_t to) {
            // The pages of a part are those of the stretch's mapping: asked
            // for writing, they get their frames and keep what they hold. A
            // kernel that does not know the request has each page touched.
            auto* const start = reinterpret_cast<void*>(firstPage + from * kPage);
            if (madvise(start, (to - from) * kPage, MADV_POPULATE_WRITE) == 0) return;
            for (size_t k = from; k < to; ++k) {
                const uintptr_t at = k == 0 ? first : firstPage + k * kPage;
                __atomic_fetch_or(reinterpret_cast<uint64_t*>(at), uint64_t{0}, __ATOMIC_RELAXED);
            }
        });
    } catch (const std::bad_alloc&) {
        // The stretch is left to its first writer.
    }
}

void unmapPages(void* begin, size_t bytes) {
    constexpr size_t kPage = 4096, kSmallest = size_t{64} << 20, kGrainPages = 4096;
    if (begin == nullptr) return;
    // A mapping starts on a page; its length is a whole number of pages.
    if (bytes >= kSmallest && PARALLEL::cores() >= 2) {
        auto* const start = static_cast<std::byte*>(begin);
        const size_t pages = bytes / kPage;
        try {
            PARALLEL::forRanges(pages, kGrainPages, [start](size_t from, size_t to) {
                static_cast<void>(madvise(start + from * kPage, (to - from) * kPage, MADV_DONTNEED));
            });
        } catch (const std::bad_alloc&) {
            // The unmapping frees them.
        }
    }
    munmap(begin, bytes);
}

int32_t missingKilobytes(int64_t freeWords) {
    if (freeWords >= 0) return 0;
    const int64_t kb = (-freeWords * 8 + 1023) / 1024;
    return static_cast<int32_t>(std::min<int64_t>(kb, std::numeric_limits<int32_t>::max()));
}

bool enoughSpace(std::string_view section, int32_t number, int32_t& status) {
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords >= 0) return true;
    CatValues v;
    v.i(missingKilobytes(freeWords));
    CATMESS(section, number, v, status);
    if (status == 0) status = 4;
    return false;
}

std::span<std::byte> scratchChunk(std::string_view blockName, int64_t words, int32_t& status) {
    AREABOPN(blockName, status);
    if (status != 0) return {};
    const int64_t address = IAREA(words);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords < 0 || address == 0) {
        CatValues v;
        v.i(missingKilobytes(std::min<int64_t>(freeWords, -1)));
        CATMESS("REFOPN", 8, v, status);
        int32_t closeStatus = 0;
        AREABCLS(blockName, closeStatus);
        if (status == 0) status = 4;
        return {};
    }
    return bytes(address, static_cast<size_t>(std::max<int64_t>(words, 0)) * 8);
}

}  // namespace AREA

void AREAOD(int32_t sizeMB, int32_t& words, int32_t& status) {
    auto& st = AREA::state();
    AREA::releaseStorage();
    int32_t units = std::max(sizeMB / 8, 0);
    bool ok = AREA::obtain(static_cast<int64_t>(units) * AREA::kWordsPerUnit);
    while (!ok && units > 0) {
        AREA::releaseStorage();
        --units;
        ok = AREA::obtain(static_cast<int64_t>(units) * AREA::kWordsPerUnit);
    }
    if (!ok) {
        AREA::releaseStorage();
        CatValues v;
        v.i(8 * units);
        CATMESS("AREA", 30, v, status);
        CATERR("areaod");
        status = 4;
        return;
    }
    if (st.profile.announceSize) {
        CatValues v;
        v.i(8 * units);
        int32_t messageStatus = 0;
        CATMESS("AREA", 40, v, messageStatus);
        CONSOLE::writeLine("");
    }
    st.areaSize = units * AREA::kWordsPerUnit;
    words = st.areaSize;
    st.baseOffset = AREA::wordAddress(st.storage);
    st.areaTop = 1;
    st.depth = 0;
    st.chunkCount = -1;
    st.largestRequest = 0;
    st.refusedWords = 0;
    st.refusedLevel = 0;
    MEMALLOCMOD::state().peak = 0;
    status = 0;
}

void AREAREL(int32_t& status) {
    AREA::releaseStorage();
    AREA::state().areaSize = 0;
    status = 0;
}

void AREABOPN(std::string_view name, int32_t& status) {
    auto& st = AREA::state();
    if (st.depth >= AREA::kMaxBlocks) {
        status = 0;
        CATMESS("AREA", 20, CatValues{}, status);
        if (status != 0) CATERR("areabopn");
        return;
    }
    ++st.depth;
    st.blocks[st.depth] = AREA::Block{FIXEDTEXT::fit(name, 8), st.areaTop};
    status = 0;
}

namespace AREA {
namespace {

// Closes the innermost block: deletes its chunks, releases the locks taken
// in it and gives its space back. False (the block stays open) when a chunk
// cannot be deleted.
bool closeInnermost(int32_t& status) {
    auto& st = state();
    const int32_t level = st.depth;
    if (st.chunkCount >= 0) {
        for (int32_t k = 1; k <= st.chunkCount; ++k) {
            if (st.chunks[k].level != level) continue;
            const int32_t index = MEMNR(st.chunks[k].name);
            MEMDEL(index, status);
            if (status != 0) return false;
            st.chunks[k].level = 0;
        }
        int32_t highest = 0;
        for (int32_t k = 1; k <= st.chunkCount; ++k) {
            if (st.chunks[k].level != 0) highest = k;
        }
        st.chunkCount = highest;
    }
    releaseLocks(level, MEMORYMOD::packName(st.blocks[level].name), false);
    if (st.refusedWords != 0 && st.refusedLevel >= level) st.refusedWords = 0;
    st.areaTop = st.blocks[level].savedTop;
    st.depth = level - 1;
    status = 0;
    return true;
}

}  // namespace
}  // namespace AREA

void AREABCLS(std::string_view name, int32_t& status) {
    auto& st = AREA::state();
    if (st.depth == 0) {
        CATMESS("AREA", 10, CatValues{}, status);
        CATERR("areabcls");
        return;
    }
    const std::string key = FIXEDTEXT::fit(name, 8);
    // The innermost open block of that name: the blocks inside it are those
    // that a failure left open on its way back (their routines returned
    // without closing them), and they close with it, each as its own
    // routine would have closed it, so that the blocks around it stay open
    // for their own routines to close.
    int32_t level = st.depth;
    while (level >= 1 && st.blocks[level].name != key) --level;
    if (level == 0) {
        // No open block of that name: every open block closes. The locks of
        // all of them go, so that no array stays locked under a level that
        // no longer exists; chunks are left to the store.
        AREA::releaseLocks(0, {}, true);
        st.areaTop = st.blocks[1].savedTop;
        st.depth = 0;
        st.refusedWords = 0;
        status = 0;
        return;
    }
    while (st.depth >= level) {
        if (!AREA::closeInnermost(status)) {
            CATERR("areabcls");
            return;
        }
    }
}

int64_t IAREA(int64_t n) {
    auto& st = AREA::state();
    if (st.chunkCount < 0) {
        const int64_t top = st.areaTop;
        st.areaTop += n;
        if (top + n - 1 > st.areaSize) return 0;
        if (n > st.largestRequest) st.largestRequest = static_cast<int32_t>(n);
        return st.baseOffset + top - 1;
    }
    const int64_t words = std::max<int64_t>(n, 1);
    if (st.chunkCount >= AREA::kMaxChunks || words > std::numeric_limits<int32_t>::max()) {
        // No chunk number left: say so where the program wants it, and let
        // the free count show it.
        if (st.profile.reportChunkShortage) {
            int32_t status = 0;
            CATMESS("REFOPN", 32, CatValues{}, status);
            CATERR("iarea");
        }
        AREA::refuse(n);
        return 0;
    }
    const int32_t k = ++st.chunkCount;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", k);
    const std::string name = FIXEDTEXT::fit(std::string(st.profile.chunkPrefix) + number, 8);
    st.chunks[k] = AREA::Chunk{name, st.depth};
    int32_t index = 0;
    int32_t status = 0;
    MEMDEF(name, MEMORYMOD::kDouble, 8, static_cast<int32_t>(words), 0, 0, 0, index, status);
    if (status != 0) {
        // The chunk number is free again, so that closing the block does not
        // look for an array that was never defined.
        st.chunks[k].level = 0;
        --st.chunkCount;
        AREA::refuse(n);
        return 0;
    }
    int64_t address = 0;
    MEMADR(name, address, status);
    if (status != 0) {
        AREA::refuse(n);
        return 0;
    }
    return address;
}

void AREAFR(int64_t& freeWords) {
    const auto& st = AREA::state();
    const int64_t top = st.chunkCount < 0 ? st.areaTop : MEMORYMOD::store().poolTop;
    freeWords = static_cast<int64_t>(st.areaSize) - top + 1;
    if (st.refusedWords > 0) freeWords = std::min(freeWords, -st.refusedWords);
}

VELDRA_SUBSYSTEM_AT(work_area, AREA::reset, kArea)
