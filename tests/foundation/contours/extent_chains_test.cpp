// The chaining of outline segments shared by both programs: a square of
// four segments in shuffled order and directions becomes one closed line
// from the corner nearest the origin; the indexed chaining chooses, on
// random sets of short segments with ends on a coarse lattice (many ties
// and near ends within the tolerance), exactly the segments that the plain
// procedure finds by scanning its list (written out in the test); an edge
// shared by two cells cancels in the edge list, and a full list refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "foundation/contours/extent_chains.h"

namespace {

using namespace EXTENTCHAINS;

// The procedure as stated: the start by the smallest |x1| + |y1| (first in
// list order), growth by the first segment in list order with its start,
// else its end, within the tolerance; a used segment's place taken by the
// list's last.
std::vector<Chain> plain(std::vector<Segment> s, int64_t tol) {
    std::vector<Chain> out;
    auto near = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
        return std::llabs(ax - bx) <= tol && std::llabs(ay - by) <= tol;
    };
    while (!s.empty()) {
        size_t st = 0;
        for (size_t k = 1; k < s.size(); ++k)
            if (std::llabs(s[k].x1) + std::llabs(s[k].y1) < std::llabs(s[st].x1) + std::llabs(s[st].y1)) st = k;
        Chain c = {{s[st].x1, s[st].y1}, {s[st].x2, s[st].y2}};
        s[st] = s.back();
        s.pop_back();
        for (bool grown = true; grown;) {
            grown = false;
            for (size_t k = 0; k < s.size(); ++k) {
                const auto [lx, ly] = c.back();
                if (near(s[k].x1, s[k].y1, lx, ly))
                    c.emplace_back(s[k].x2, s[k].y2);
                else if (near(s[k].x2, s[k].y2, lx, ly))
                    c.emplace_back(s[k].x1, s[k].y1);
                else
                    continue;
                s[k] = s.back();
                s.pop_back();
                grown = true;
                break;
            }
        }
        out.push_back(c);
    }
    return out;
}

TEST(ExtentChains, ASquareBecomesOneClosedLine) {
    const std::vector<Segment> square = {{10, 0, 10, 10}, {0, 10, 10, 10}, {0, 0, 10, 0}, {0, 10, 0, 0}};
    const auto c = chains(square, 1);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], (Chain{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(ExtentChains, TheIndexedChainingFollowsThePlainProcedure) {
    std::mt19937 random(82);
    for (const int64_t tol : {0, 1, 2}) {
        for (int round = 0; round < 60; ++round) {
            std::uniform_int_distribution<int> n(1, 300), coord(-6, 6), jitter(-2, 2);
            std::vector<Segment> s;
            const int count = n(random);
            for (int k = 0; k < count; ++k) {
                const int64_t x = coord(random) * 3, y = coord(random) * 3;
                s.push_back({x + jitter(random), y + jitter(random), x + 3 * coord(random) % 6 + jitter(random),
                             y + 3 * coord(random) % 6 + jitter(random)});
            }
            ASSERT_EQ(chains(s, tol), plain(s, tol)) << "tolerance " << tol << ", round " << round;
        }
    }
}

TEST(ExtentChains, SharedEdgesCancel) {
    EdgeList edges;
    const Segment a{0, 0, 10, 0}, b{10, 0, 10, 10}, c{0, 10, 10, 10};
    EXPECT_TRUE(edges.toggle(a, 3));
    EXPECT_TRUE(edges.toggle(b, 3));
    EXPECT_TRUE(edges.toggle(c, 3));
    EXPECT_FALSE(edges.toggle({0, 0, 0, 10}, 3));  // full
    EXPECT_TRUE(edges.toggle(a, 3));               // cancels a: c takes its place
    EXPECT_EQ(edges.segments(), (std::vector<Segment>{c, b}));
    EXPECT_TRUE(edges.toggle(c, 3));
    EXPECT_EQ(edges.segments(), (std::vector<Segment>{b}));
}

}  // namespace
