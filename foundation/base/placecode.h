// The packed place of a cell in one integer: the layer, the grid (0 the
// main grid, else the magnifier number) and a further value, as the
// observation wells keep it and as the particles of path lines and of the
// random walk carry it (their value 1, the position code).
//
// For a layer up to 99 the code is layer + 100 x grid + 10000 x further,
// as it always was, so that every file of a model within 99 layers keeps
// its bytes; for a deeper layer (up to the 127 of the cell index) it is the
// negative -(layer + 1000 x grid + 100000 x further), which no place of a
// shallower layer has. A grid below 100 is read back as written beside a
// further value.
#pragma once

#include <cstdint>

namespace PLACECODE {

inline constexpr int32_t kShallowLayers = 99;

// The largest further value a code of this layer holds.
inline constexpr int32_t largestFurther(int32_t layer) {
    return layer <= kShallowLayers ? (2147483647 - 9999) / 10000 : (2147483647 - 99999) / 100000;
}
inline constexpr int32_t pack(int32_t layer, int32_t grid, int32_t further = 0) {
    if (layer <= kShallowLayers) return layer + 100 * grid + 10000 * further;
    return -(layer + 1000 * grid + 100000 * further);
}
inline constexpr void unpack(int32_t code, int32_t& layer, int32_t& grid, int32_t& further) {
    const bool deep = code < 0;
    const int32_t c = deep ? -code : code, cells = deep ? 1000 : 100;
    layer = c % cells;
    grid = c % (100 * cells) / cells;
    further = c / (100 * cells);
}

// The place of a particle's position code, pack(layer, grid) without a
// further value, so that every grid of the cell index (magnifiers up to
// 127) is read back: true with its layer and grid when the code names a
// cell (a layer of 1 or more; in the negative form of deep layers a layer
// from 100 on); a code of 0, or a negative one of a shallower layer, is
// none.
inline constexpr bool particlePlace(int32_t code, int32_t& layer, int32_t& grid) {
    layer = grid = 0;
    if (code < -2147483647) return false;
    const bool deep = code < 0;
    const int32_t c = deep ? -code : code, cells = deep ? 1000 : 100;
    layer = c % cells;
    grid = c / cells;
    if (layer > (deep ? kShallowLayers : 0)) return true;
    layer = grid = 0;
    return false;
}

}  // namespace PLACECODE
