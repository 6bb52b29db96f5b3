// Array slots: separately allocated blocks of 8-byte words that hold a named
// array of the memory store when its word pool has no room. A slot array is
// reached through the start index of its catalogue entry, a signed word
// distance from pool word 1, exactly like a pool array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace MEMALLOCMOD {

constexpr int32_t kSlots = 2010;
constexpr int32_t kMinimumBlockWords = 128;
constexpr int32_t kStatusNoMemory = 41;
constexpr int32_t kStatusNotAllocated = 153;

// What differs between the programs that use the slots.
struct Profile {
    int32_t slots = kSlots;       // slots in use at most, at most kSlots
    bool reportNoMemory = true;   // no storage: REFOPN 115 (else REFOPN 120 with the status)
};
constexpr Profile kEngineProfile{kSlots, true};
constexpr Profile kToolboxProfile{1536, false};

struct State {
    Profile profile = kEngineProfile;
    std::array<void*, kSlots + 1> blocks{};       // slot storage, index 0 unused
    std::array<size_t, kSlots + 1> blockBytes{};  // mapped bytes of each block
    std::array<int32_t, kSlots + 1> used{};       // slot-use table: 1 in use
    int32_t total = 0;                            // words handed out to slots
    int32_t peak = 0;                             // largest total since the work area was reserved
    int32_t allocationStatus = 0;                 // status of the last allocation or release
    // Test hook: when not 0, the next allocation reports this status.
    int32_t forcedStatus = 0;
};

State& state();
// Releases every slot and returns to the start state, keeping the profile
// (tests).
void reset();
// Releases every slot and returns to the start state with the given profile
// (the program's start; tests).
void configure(const Profile& profile);

// Start index of a block at wordAddress relative to the pool at poolBase
// (both word addresses); false when it does not fit a signed 32-bit index.
bool startIndex(int64_t wordAddress, int64_t poolBase, int64_t& start);

}  // namespace MEMALLOCMOD

// Places the array of the catalogue entry in the lowest free slot and fills
// the entry's start, type and length, dimensions, size (words + 1) and state
// (the slot number). The status is left unchanged on success.
void MEMALLOC(int32_t index, int32_t words, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
              int32_t d4, int32_t& status);
// Gives a slot back and lowers the slot word total by count. A failed
// release ends the run.
void MEMDEALLOC(int32_t slot, int32_t count);
