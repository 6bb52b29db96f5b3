// The elements of a graphic block as the block's reader hands them out, for
// tests that check what a routine drew into the block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "toolbox/graphics/isoblk.h"

namespace xtest {

// Hands each drawable element of the block, from its start, to the visitor:
// its header and its points (room for maxPoints, zeroed before each read),
// while TLV::BLOCK names the element's layer and tag. Ends at the block's
// end or a failed read, giving the last read's status.
template <class Visit>
int32_t forEachBlockElement(std::span<const double> xs, std::span<const double> ys, int32_t maxPoints, Visit visit) {
    int32_t position = 0, status = 0;
    std::vector<double> x(static_cast<size_t>(maxPoints)), y(static_cast<size_t>(maxPoints));
    for (;;) {
        TLV::BlockElement element;
        std::fill(x.begin(), x.end(), 0.0);
        std::fill(y.begin(), y.end(), 0.0);
        TLV::ISOBLKRD(xs, ys, position, element, x, y, maxPoints, status);
        if (element.np == 0 || status > 0) return status;
        visit(element, std::span<const double>(x), std::span<const double>(y));
    }
}

}  // namespace xtest
