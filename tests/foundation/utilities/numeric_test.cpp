#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/utilities/geoutil.h"

TEST(Geoharmean, MeanOnlyForPositiveSecondValue) {
    EXPECT_FLOAT_EQ(GEOHARMEAN(4.0f, 1.0f), 1.6f);
    EXPECT_EQ(GEOHARMEAN(4.0f, 0.0f), 4.0f);
    EXPECT_EQ(GEOHARMEAN(4.0f, -1.0f), 4.0f);
}

TEST(Squadraticsaturation, MiddleEndsAndSmoothedPieces) {
    struct Case {
        double top, bottom, head, expected;
    };
    const Case cases[] = {
        {10, 0, 5, 0.5 * 1.000001000001 - 5.00000500003317e-7},
        {10, 0, -1, 0},
        {10, 0, 10, 1},
        {10, 0, 12, 1},
        {10, 0, 0.000005, 1.25000125e-7},
        {10, 10, 9, 0},   // no thickness: below the bottom
        {10, 10, 10, 1},  // no thickness: at or above the bottom
        {5, 10, 7, 0},    // top below bottom: head under the bottom
        {5, 10, 11, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SQUADRATICSATURATION(c.top, c.bottom, c.head), c.expected, 1e-15)
            << c.top << " " << c.bottom << " " << c.head;
    }
    // The pieces join without a step at s = 1e-6 and s = 1 - 1e-6.
    for (double s : {1e-6, 1.0 - 1e-6}) {
        const double below = SQUADRATICSATURATION(1, 0, s - 1e-12);
        const double above = SQUADRATICSATURATION(1, 0, s + 1e-12);
        EXPECT_NEAR(below, above, 1e-11) << s;
    }
    // Monotone from 0 to 1.
    double last = -1;
    for (int i = -10; i <= 1010; ++i) {
        const double v = SQUADRATICSATURATION(1, 0, i / 1000.0);
        EXPECT_GE(v, last);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        last = v;
    }
}

TEST(Random, SameSequenceEveryRunAndInRange) {
    resetRandom();
    EXPECT_EQ(RANGL(), static_cast<float>(48271.0 * std::ldexp(1.0, -31)));
    // The second state of the minimal-standard generator.
    EXPECT_EQ(RANGL(), static_cast<float>(182605794.0 * std::ldexp(1.0, -31)));
    resetRandom();
    const float first = RANGL();
    resetRandom();
    EXPECT_EQ(RANGL(), first);
    double sum = 0, squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float u = RANGL();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float g = RANNOR();
        ASSERT_GE(g, -6.0f);
        ASSERT_LE(g, 6.0f);
        sum += g;
        squares += static_cast<double>(g) * g;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(squares / n, 1.0, 0.05);
}

TEST(Flags, BitZeroOfRealsAndDoubles) {
    const float withBit = std::bit_cast<float>(std::bit_cast<uint32_t>(1.5f) | 1u);
    float r = 0;
    GEOWFLAG(withBit, true, r);
    EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(withBit));
    GEOWFLAG(withBit, false, r);
    EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(1.5f));
    GEOWFLAG(1.5f, true, r);
    EXPECT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(1.5f) | 1u);

    const double d = std::bit_cast<double>(uint64_t{0x400921FB54442D18});
    double rd = 0;
    GEOWFLAG8(d, true, rd);
    EXPECT_EQ(std::bit_cast<uint64_t>(rd), uint64_t{0x400921FB54442D19});
    GEOWFLAG8(rd, false, rd);
    EXPECT_EQ(std::bit_cast<uint64_t>(rd), uint64_t{0x400921FB54442D18});
    EXPECT_TRUE(GEORFLAG8(std::bit_cast<double>(uint64_t{0x400921FB54442D19})));
    EXPECT_FALSE(GEORFLAG8(d));

    // Reading clears bit 1 and keeps bit 0.
    const uint32_t pattern = std::bit_cast<uint32_t>(2.0f) | 3u;
    bool flag = false;
    GEORFLAG(std::bit_cast<float>(pattern), flag, r);
    EXPECT_TRUE(flag);
    EXPECT_EQ(std::bit_cast<uint32_t>(r), pattern & ~2u);
}

namespace {
// A column of five volumes, 1 at the bottom; each has its neighbour above
// and below. Volumes 2 and 3 are thin.
struct Column {
    std::vector<int32_t> records, list;
    std::vector<float> z{0, 1, 1.005f, 1.01f, 2}, dz{1, 0.005f, 0.005f, 1, 1};
    Column() {
        for (int32_t v = 1; v <= 5; ++v) {
            const int32_t start = static_cast<int32_t>(list.size()) + 1;
            const int32_t above = v < 5 ? 1 : 0;
            const int32_t below = v > 1 ? 1 : 0;
            records.insert(records.end(), {start, 0, 0, above, 0, 0, below, 0});
            if (above) list.push_back(-(v + 1));  // the sign is ignored
            if (below) list.push_back(v - 1);
        }
    }
};
}  // namespace

TEST(Zobent, FollowsThinVolumesUpAndDown) {
    Column c;
    int32_t result = -1;
    ZOBENT(1, c.records, c.list, c.z, c.dz, result);
    EXPECT_EQ(result, 4);  // 2 and 3 are thin
    result = -1;
    ZOBENT(4, c.records, c.list, c.z, c.dz, result);
    EXPECT_EQ(result, 5);
    result = -1;
    ZOBENT(5, c.records, c.list, c.z, c.dz, result);  // nothing above the top
    EXPECT_EQ(result, -1);
    result = -1;
    ZUNTENT(4, c.records, c.list, c.z, c.dz, result);
    EXPECT_EQ(result, 1);
    // A thin chain up to the top ends without a result.
    c.dz[3] = c.dz[4] = 0;
    result = -1;
    ZOBENT(1, c.records, c.list, c.z, c.dz, result);
    EXPECT_EQ(result, -1);
    // Volumes and list positions outside the structure end the chain.
    c.records[8] = 99;  // neighbours of volume 2 beyond the list
    result = -1;
    ZOBENT(1, c.records, c.list, c.z, c.dz, result);
    EXPECT_EQ(result, -1);
    ZOBENT(77, c.records, c.list, c.z, c.dz, result);
    EXPECT_EQ(result, -1);
}

TEST(Zobent, ThinVolumesInACircleEndTheChain) {
    // Two thin volumes, each the other's neighbour above.
    const std::vector<int32_t> records{1, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0};
    const std::vector<int32_t> list{2, 1};
    const std::vector<float> dz{0, 0}, z{0, 0};
    int32_t result = -1;
    ZOBENT(1, records, list, z, dz, result);
    EXPECT_EQ(result, -1);
}
