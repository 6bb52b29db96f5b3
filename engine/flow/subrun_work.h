// Helpers shared by the files of the flow equations: markers, record words,
// optional array views and the blocks in which the steps run.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "memory.h"
#include "subbld_work.h"
#include "subrun_flow.h"

namespace SUBRUNWORK {

using SUBBLDWORK::chunk;
using SUBBLDWORK::enoughSpace;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

// Markers: written for "none" and "no upper limit"; a value not above
// kGivenLimit is not given, one of kLimit or more no limit.
constexpr float kNone = -1e38f;
constexpr float kUnlimited = 1e38f;
constexpr float kGivenLimit = -1e35f;
constexpr float kLimit = 1e35f;
// Thinner volumes have no storage room.
constexpr float kThin = 0.011f;

inline bool given(float value) {
    return value > kGivenLimit;
}

// A real held bit for bit in a 4-byte record word, and back.
inline float realWord(int32_t word) {
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
inline int32_t wordOf(float value) {
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// View of a named array locked in the innermost block, empty when no array
// of the name exists.
template <class T>
auto optionalView(std::string_view name, int32_t& status) {
    using View = decltype(MEMORYMOD::lockView<T>(name, status));
    if (status != 0 || !exists(name)) return View{};
    return MEMORYMOD::lockView<T>(name, status);
}

// Element (i, c) of an array of n rows (both 1-based), stored column after
// column.
template <class S>
auto& at(S& span, int32_t n, int32_t i, int32_t c) {
    return span[static_cast<size_t>(i - 1) + static_cast<size_t>(n) * static_cast<size_t>(c - 1)];
}

}  // namespace SUBRUNWORK
