// Which boundaries hold a head on their faces, as the build's choice of a
// divided edge cell's sides and the flow's edge rule both ask it: at the
// marks of no limit (hmin -1e35, hmax 1e35) and at the nearest limits
// beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/modelbuild/edge_faces.h"

namespace {

struct HeadCase {
    const char* name;
    int32_t kind;
    float low, high;
    bool holds;
};

TEST(EdgeFaces, AHeadIsHeldByAGivenHeadOrByAGivenFlowWithAHeadLimit) {
    const float noLow = -1e35f, noHigh = 1e35f;
    const float lowest = std::nextafter(noLow, 0.0f), highest = std::nextafter(noHigh, 0.0f);
    const HeadCase cases[] = {
        {"given head without limits", 1, noLow, noHigh, true},
        {"given head with limits", 1, 2.0f, 5.0f, true},
        {"given flow without limits", 2, noLow, noHigh, false},
        {"given flow, the marks written for none", 2, -1e38f, 1e38f, false},
        {"given flow, hmin just above the mark of none", 2, lowest, noHigh, true},
        {"given flow, hmax just below the mark of none", 2, noLow, highest, true},
        {"given flow, hmin 0 m", 2, 0.0f, noHigh, true},
        {"given flow, both limits", 2, 1.5f, 2.5f, true},
        {"given flow, hmax at -1e30 m", 2, noLow, -1e30f, true},
        {"another kind with limits", 3, 1.5f, 2.5f, false},
        {"no kind", 0, 1.5f, 2.5f, false},
    };
    for (const HeadCase& c : cases) EXPECT_EQ(holdsHead(c.kind, c.low, c.high), c.holds) << c.name;
}

}  // namespace
