/*
 * Maps a separate block of zeroed pages for an array, records it under a slot number and points a
 * catalogue entry at it by a word distance from the pool. MEMALLOC picks the slot, maps the block,
 * checks the distance and only then fills the entry; MEMDEALLOC unmaps by slot number and leaves
 * the catalogue entry alone. Both work on one unguarded global state, and the store's pool base
 * must be set before the first allocation.
 */
#include "memalloc.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>

#include "area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/geoutil_text.h"
#include "memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace MEMALLOCMOD {
namespace {

State g_state;

}  // namespace

namespace {

// Slot blocks are mapped pages: they land in the same address region as the
// work area, so their start indexes stay small signed word distances.
int32_t allocateBlock(int32_t slot, int64_t words) {
    const size_t bytes = static_cast<size_t>(words) * 8;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        // A failure must not come back as 0, which callers read as success, so an errno of 0
        // becomes 1.
        const int32_t err = errno;
        return err == ENOMEM ? kStatusNoMemory : (err != 0 ? err : 1);
    }
    AREA::touchPages(p, bytes);
    g_state.blocks[slot] = p;
    g_state.blockBytes[slot] = bytes;
    return 0;
}

int32_t releaseBlock(int32_t slot) {
    if (g_state.blocks[slot] == nullptr) return kStatusNotAllocated;
    AREA::unmapPages(g_state.blocks[slot], g_state.blockBytes[slot]);
    g_state.blocks[slot] = nullptr;
    g_state.blockBytes[slot] = 0;
    return 0;
}

// 32-bit wrap-around arithmetic of the running total.
int32_t wrapAdd(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, so the sum is formed unsigned: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

State& state() {
    return g_state;
}

void reset() {
    configure(g_state.profile);
}

void configure(const Profile& profile) {
    for (int32_t s = 1; s <= kSlots; ++s) {
        // The blocks go first because clearing the state drops the only pointers to them. The loop
        // runs to kSlots, not to the profile's limit.
        if (g_state.blocks[s] != nullptr) releaseBlock(s);
    }
    g_state = State{};
    g_state.profile = profile;
    g_state.profile.slots = std::clamp(profile.slots, 0, kSlots);
}

bool startIndex(int64_t wordAddress, int64_t poolBase, int64_t& start) {
    // Pool word 1 has index 1, so a block 10 words above the base starts at 11 and one 10 words
    // below at -9.
    start = wordAddress - poolBase + 1;
    return start <= std::numeric_limits<int32_t>::max() && start >= -std::numeric_limits<int32_t>::max();
}

}  // namespace MEMALLOCMOD

void MEMALLOC(int32_t index, int32_t words, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
              int32_t d4, int32_t& status) {
    using namespace MEMALLOCMOD;
    auto& st = state();
    GEOTIME(1, "memalloc");
    int32_t slot = 0;
    for (int32_t s = 1; s <= st.profile.slots; ++s) {
        if (st.used[s] == 0) {
            slot = s;
            break;
        }
    }
    // The extra word counts in the total and in the entry's size, but the minimum block does not:
    // 100 words give n = 101, while 128 words (1024 bytes) are mapped.
    const int32_t n = wrapAdd(words, 1);
    st.total = wrapAdd(st.total, n);
    if (st.total > st.peak) st.peak = st.total;
    if (slot == 0) {
        CATMESS("REFOPN", 110, CatValues{}, status);
        CATERR("memalloc");
        return;
    }
    int32_t allocation = 0;
    if (st.forcedStatus != 0) {
        allocation = st.forcedStatus;
        st.forcedStatus = 0;
    } else {
        allocation = allocateBlock(slot, std::max<int64_t>(n, kMinimumBlockWords));
    }
    st.allocationStatus = allocation;
    // Without reportNoMemory, status 41 falls through to REFOPN 120, which shows the number.
    if (allocation == kStatusNoMemory && st.profile.reportNoMemory) {
        CATMESS("REFOPN", 115, CatValues{}, status);
        CATERR("memalloc");
        return;
    }
    if (allocation != 0) {
        CatValues v;
        v.i(allocation);
        CATMESS("REFOPN", 120, v, status);
        CATERR("memalloc");
        return;
    }
    int64_t start = 0;
    if (!startIndex(AREA::wordAddress(st.blocks[slot]), MEMORYMOD::store().poolBase, start)) {
        CONSOLE::writeFree(std::to_string(start));
        CATMESS("REFOPN", 140, CatValues{}, status);
        CATERR("memalloc");
        releaseBlock(slot);
        return;
    }
    auto& e = MEMORYMOD::entry(index);
    // A double array of element length 8 is stored as 500008. The slot number as state is above 0,
    // which marks the entry as lying outside the pool.
    e.setShape(static_cast<int32_t>(start), type * MEMORYMOD::kTypeFactor + length, d1, d2, d3, d4, n, slot);
    // Set last, so a call that failed earlier leaves the slot free for the next one.
    st.used[slot] = 1;
    GEOTIME(2, "memalloc");
}

void MEMDEALLOC(int32_t slot, int32_t count) {
    using namespace MEMALLOCMOD;
    auto& st = state();
    GEOTIME(1, "memdealloc");
    // The pool states 0 and -1 also end here, without a message.
    if (slot < 1 || slot > st.profile.slots) {
        // No such slot: nothing to give back.
        GEOTIME(2, "memdealloc");
        return;
    }
    // Releasing a slot that holds no block gives 153, so a second release of the same slot ends
    // the run.
    st.allocationStatus = releaseBlock(slot);
    if (st.allocationStatus != 0) {
        CatValues v;
        v.i(st.allocationStatus);
        int32_t status = 0;
        CATMESS("REFOPN", 130, v, status);
        CATERR("memalloc");
        // The pause waits only when somebody can answer, and the run ends
        // with a non-zero exit status: a failed release is a failure.
        ABORTPAUSE(INSTALL.language == 1 ? "Press Enter to continue"
                                         : "Geben Sie Enter ein, um fortzusetzen");
        CONSOLE::stopProgram(1);
    }
    // The total balances only if count is the entry's size, words + 1, as added by MEMALLOC.
    st.total = wrapSub(st.total, count);
    st.used[slot] = 0;
    GEOTIME(2, "memdealloc");
}

VELDRA_SUBSYSTEM_AT(array_slots, MEMALLOCMOD::reset, kStore)
