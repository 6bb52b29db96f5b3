// The tool box's work area, array slots and memory store.
//
// The tool box uses the foundation's store (area.h, memory.h, memalloc.h) with
// its own sizes: 1536 catalogue entries, at most 250 references, 1536 array
// slots, chunks named "&are" and their number in three digits. Its work
// area is reserved once (AREAOD, from the memory setting of the project's
// filname table, 8 to 10,000 MB) and released at the end (AREAOD_FREE);
// tools open scratch blocks in it (AREABOPN, AREABCLS, 25 levels, the store
// itself holding level 1), reserve words in them (IAREA, AREAFR), and the
// named arrays that the pool cannot take go to array slots (MEMALLOC) and
// come back when deleted (MEMDEALLOC).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The store's largest work area in megabytes.
constexpr int32_t kLargestWorkAreaMB = 10000;

// Sets the work area, the array slots and the memory store up with the tool
// box's sizes, in their start state (the program's start; tests).
void useToolboxStore();
// Releases the work area's storage; status 0.
void AREAOD_FREE(int32_t& status);

// Reads logical record r (from 1) of a record file of n single-precision
// values into values(1..n) as double precision. Records of 8192 values and
// more are split over parts of 32,768 bytes, or, in files whose size is no
// multiple of 32,768, over equal parts of which the last ends at value n.
// Any failure shows REFOPN 88 with the file's name and gives status 1.
void MEMRECR48(std::string_view file, std::span<double> values, int32_t n, int32_t record, int32_t& status);
// The first two extents of the named array (0 and 0 first); false when the
// store has no such array or cannot say (status positive).
bool arrayExtents(std::string_view name, int32_t& d1, int32_t& d2, int32_t& status);

}  // namespace TLV
