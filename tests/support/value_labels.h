// The value labels of the label tests of the map, the section and the time
// graph: four pairs of labels, each of a name and a value, the second of a
// pair set beside the first (H, N) or above it (V, M) at the window's
// letters: 3 letters plus 1 beside or 2 letters plus 1 above is kept (H2,
// V2), 1 less is dropped (N2, M2), in the drawing's units (a metre on a
// map or a section).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "toolbox/graphics/grastate.h"

namespace valuelabels {

// The texts of the labels kept: both of H and V, the first of N and M.
inline const std::multiset<std::string> kKept = {"H1", "+12.0", "H2", "-3.5", "V1", "+5.0",
                                                 "V2", "-0.5", "N1", "+7.0", "M1", "+9.0"};

// The limits of a label near another, by the window's letters of width w
// and height h: 1 beyond 3 letters beside or 2 letters above is apart, 1
// within them near.
inline void expectNearAtTheLetters(double w, double h) {
    EXPECT_FALSE(TLV::valueLabelsNear(3.0 * w + 1.0, 0.0));
    EXPECT_TRUE(TLV::valueLabelsNear(3.0 * w - 1.0, 0.0));
    EXPECT_FALSE(TLV::valueLabelsNear(0.0, 2.0 * h + 1.0));
    EXPECT_TRUE(TLV::valueLabelsNear(0.0, 2.0 * h - 1.0));
}

}  // namespace valuelabels
