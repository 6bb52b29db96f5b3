// Layer order and layer geometry of one grid: whether its layers are
// numbered from the bottom up or from the top down, and, for grids numbered
// from the bottom up, every cell whose layers contradict that order.
#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "subbld.h"

namespace {

constexpr float kNoValueLimit = -1e35f;
constexpr float kNoTop = -1e38f;
// A layer is taken as present when its top lies more than this above its
// bottom.
constexpr float kPresent = 0.02f;

// The cell as the warnings name it: column and row right-aligned in four
// characters each; a magnifier's cell carries the magnifier's character
// first.
std::string cellText(int32_t column, int32_t row, char magnifier) {
    char text[32];
    std::snprintf(text, sizeof text, "%4d%4d", column, row);
    if (magnifier != ' ') text[0] = magnifier;
    return std::string(text, 8);
}

}  // namespace

void CONZUO(std::string_view name, std::span<float> bottoms, std::span<float> tops, int32_t nc, int32_t nr,
            int32_t nl, std::span<float> values, std::span<int32_t> layers, int32_t& order, float threshold,
            int32_t& status) {
    auto fail = [&]() { CATERR("conzuo"); };
    const std::string prefix = FIXEDTEXT::fit(name, 3);
    const auto at = [&](int32_t i, int32_t j, int32_t k) {
        return static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(nc) +
               static_cast<size_t>(k - 1) * static_cast<size_t>(nc) * static_cast<size_t>(nr);
    };
    const size_t cells = static_cast<size_t>(std::max(nc, 0)) * static_cast<size_t>(std::max(nr, 0)) *
                         static_cast<size_t>(std::max(nl, 0));

    // 1. Bottoms and tops, from bottoms and thicknesses or as given; a grid
    // without either pair misses its bottoms.
    const bool given = MEMNR(prefix + "z") == 0 && MEMNR(prefix + "zu") != 0;
    if (!given) {
        const int64_t n = static_cast<int64_t>(cells);
        if (!MEMORYMOD::readNamed(prefix + "z", bottoms, n, status) ||
            !MEMORYMOD::readNamed(prefix + "m", tops, n, status))
            return fail();
        for (size_t e = 0; e < cells; ++e) {
            const float thickness = tops[e];
            if (thickness < threshold) {
                tops[e] = kNoTop;
            } else if (thickness > kNoValueLimit) {
                tops[e] = thickness + bottoms[e];
            }
        }
    } else {
        const int64_t n = static_cast<int64_t>(cells);
        if (!MEMORYMOD::readNamed(prefix + "zu", bottoms, n, status) ||
            !MEMORYMOD::readNamed(prefix + "zo", tops, n, status))
            return fail();
    }

    // The layers of a cell that are present, in layer order: their numbers
    // in layers, the count returned.
    const auto present = [&](int32_t i, int32_t j) {
        int32_t count = 0;
        for (int32_t k = 1; k <= nl; ++k) {
            const size_t e = at(i, j, k);
            if (tops[e] > kNoValueLimit && tops[e] - bottoms[e] > kPresent)
                layers[static_cast<size_t>(count++)] = k;
        }
        return count;
    };

    // 2. Layer order: do the bottoms rather rise or fall with the layer number?
    order = 2;
    if (nl > 1 && nc > 0) {
        int64_t rises = 0;
        int64_t falls = 0;
        for (int32_t j = 1; j <= nr; ++j) {
            for (int32_t i = 1; i <= nc; ++i) {
                const int32_t count = present(i, j);
                for (int32_t p = 1; p < count; ++p) {
                    const float below = bottoms[at(i, j, layers[static_cast<size_t>(p - 1)])];
                    const float next = bottoms[at(i, j, layers[static_cast<size_t>(p)])];
                    if (next > below) ++rises;
                    if (next < below) ++falls;
                }
            }
        }
        if (falls < rises) order = 1;
    }

    // 3. Contradictions of a grid numbered from the bottom up: every pair of
    // neighbouring present layers whose bottoms, then whose tops, fall.
    bool contradiction = false;
    if (order == 1) {
        const char magnifier = prefix == "geo" ? ' ' : prefix[2];
        for (int32_t pass = 0; pass < 2; ++pass) {
            const std::span<float> level = pass == 0 ? bottoms : tops;
            for (int32_t i = 1; i <= nc; ++i) {
                for (int32_t j = 1; j <= nr; ++j) {
                    const int32_t count = present(i, j);
                    for (int32_t p = 1; p <= count; ++p)
                        values[static_cast<size_t>(p - 1)] =
                            level[at(i, j, layers[static_cast<size_t>(p - 1)])];
                    for (int32_t p = 1; p < count; ++p) {
                        if (!(values[static_cast<size_t>(p - 1)] > values[static_cast<size_t>(p)])) continue;
                        CatValues v;
                        v.a(cellText(i, j, magnifier), 8)
                            .i(layers[static_cast<size_t>(p - 1)])
                            .i(layers[static_cast<size_t>(p)]);
                        int32_t ignored = 0;
                        CATMESS("CONTRL", pass == 0 ? 40 : 50, v, ignored);
                        contradiction = true;
                    }
                }
            }
        }
    }

    // 4.
    if (contradiction) {
        CATMESS("CONTRL", 20, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        return fail();
    }
    status = 0;
}
