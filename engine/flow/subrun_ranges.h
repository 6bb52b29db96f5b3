// Passes over the volumes whose connections add to both their volumes,
// shared over the cores of the process in ranges of volumes, every sum
// formed in the order of one pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

#include "foundation/base/parallel.h"
#include "subrun_work.h"

namespace SUBRUNWORK {

// Goes over the volumes 1 to nV through visit(first, last, b, low, high),
// b being before plus count(rec) summed over the records rec of the volumes
// before volume first (count: a volume's share of a numbering that runs
// over the volumes, such as its connections). A visit goes over the
// volumes first to last in their order and gives values to the volumes of
// [low, high] only. Over a large model the volumes are shared out in
// ranges side by side on the cores of the process: a range [low, high]
// goes over the volumes within the longest neighbour span of its first
// three neighbour lists around it, so that every volume's sum of the terms
// of its connections is added up in the same order as in one pass. On one
// core, or without memory for the numbering, one visit goes over all.
template <class Count, class Visit>
void volumeRanges(std::span<const int32_t> indst, std::span<const int32_t> index, int32_t nV, size_t before,
                  Count&& count, Visit&& visit) {
    const size_t N = static_cast<size_t>(std::max(nV, 0));
    const int32_t parts = PARALLEL::partsFor(N, kVolumesPerPart);
    if (parts < 2) return visit(1, nV, before, 1, nV);
    // The numbering before each volume and the longest span of a
    // neighbour, counted in parts.
    std::vector<size_t> numbered;
    try {
        numbered.resize(N + 1);
    } catch (const std::bad_alloc&) {
        return visit(1, nV, before, 1, nV);
    }
    std::vector<int32_t> longest(static_cast<size_t>(parts), 0);
    PARALLEL::forParts(N, parts, [&](int32_t part, size_t begin, size_t end) {
        int32_t most = 0;
        for (size_t v = begin; v < end; ++v) {
            const int32_t* rec = &indst[v * 8];
            for (int32_t p = rec[0]; p < rec[0] + rec[1] + rec[2] + rec[3]; ++p) {
                const int32_t j = index[static_cast<size_t>(p - 1)];
                if (j > 0) most = std::max(most, std::abs(j - static_cast<int32_t>(v + 1)));
            }
            numbered[v + 1] = count(rec);
        }
        longest[static_cast<size_t>(part)] = most;
    });
    numbered[0] = before;
    for (size_t v = 1; v <= N; ++v) numbered[v] += numbered[v - 1];
    const int32_t span = *std::max_element(longest.begin(), longest.end());
    PARALLEL::forParts(N, parts, [&](int32_t, size_t begin, size_t end) {
        const int32_t low = static_cast<int32_t>(begin) + 1, high = static_cast<int32_t>(end);
        const int32_t first = std::max(1, low - span), last = std::min(nV, high + span);
        visit(first, last, numbered[static_cast<size_t>(first - 1)], low, high);
    });
}

}  // namespace SUBRUNWORK
