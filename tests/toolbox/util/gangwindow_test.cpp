// The hydrograph window store: what a limits dialog wrote is proposed back,
// except the step of a value axis whose limits are both zero (also -0).
#include <gtest/gtest.h>

#include <array>

#include "toolbox/util/tlv_gangwindow.h"

namespace {

TEST(HydrographWindow, StepsOfUnsetValueAxesReadAsZero) {
    struct Case {
        std::array<float, 8> written, read;
    };
    const Case cases[] = {
        {{0, 100, 0, 0, 2, 5, 10, 1}, {0, 100, 0, 0, 0, 5, 10, 1}},
        {{0, 100, 1, 5, 2, -0.0f, 0.0f, 3}, {0, 100, 1, 5, 2, -0.0f, 0.0f, 0}},
        {{-5, 0, 0, 7, 1, -2, 0, 0.5f}, {-5, 0, 0, 7, 1, -2, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        TLV::GANGCWT(c.written);
        std::array<float, 8> read{};
        TLV::GANGCRD(read);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(TLV::HYDROWINDOW.values, c.written);  // the store itself keeps the steps
    }
    TLV::resetHydrographWindow();
    std::array<float, 8> read{1, 1, 1, 1, 1, 1, 1, 1};
    TLV::GANGCRD(read);
    EXPECT_EQ(read, (std::array<float, 8>{}));
}

}  // namespace
