// Filling of missing initial heads: inverse-distance-weighted means of the
// nearest given values of the same model layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/cell_place.h"
#include "build_fixture.h"
#include "engine/modelbuild/subbld.h"

namespace {

class Fill : public BuildFixture {
  protected:
    // One row of columns of the given widths, one layer.
    void row(const std::vector<float>& widths) {
        grid(static_cast<int32_t>(widths.size()), 1, 1);
        writeReals("geodx", widths);
    }
    void heads(const std::vector<float>& values) { writeReals("geoh", values); }
    std::vector<float> filled() {
        discretise();
        EXPECT_EQ(pavier(), 0) << output();
        return reals("pavha");
    }
};

constexpr float kHole = -1e38f;

TEST_F(Fill, HoleWithNeighboursInsideTheFirstRadius) {
    // Centres 0.5, 1.5, 2.5, 3.5, 4.5 and 505: the first radius (a thousandth
    // of the extent squared, 254.5 m2) holds the four near points, at squared
    // distances 4, 1, 1, 4: weights 1, 1, 1/4, 1/4 around 20, 40 and 10, 50.
    row({1, 1, 1, 1, 1, 1000});
    heads({10, 20, kHole, 40, 50, 1000});
    const auto h = filled();
    EXPECT_NEAR(h[2], (20.0f + 40.0f + (10.0f + 50.0f) / 4.0f) / 2.5f, 1e-4f);
    EXPECT_EQ(h[5], 1000.0f);
}

TEST_F(Fill, AtMostTheFiveNearestCount) {
    // Centres 0.5 .. 7.5 and 1007.5; the hole at 3.5 has the given points at
    // squared distances 9, 4, 1, 1, 4, 9, 16 inside the first radius: the
    // five nearest are 1, 1, 4, 4 and the first 9 (the one at 0.5).
    row({1, 1, 1, 1, 1, 1, 1, 1, 1000});
    heads({100, 10, 20, kHole, 40, 50, 60, 70, 0});
    const auto h = filled();
    const float expected =
        (20.0f + 40.0f + (10.0f + 50.0f) / 4.0f + 100.0f / 9.0f) / (2.0f + 0.5f + 1.0f / 9.0f);
    EXPECT_NEAR(h[3], expected, 1e-4f);
}

TEST_F(Fill, FewNeighboursAfterFourDoublingsAndTheRadiusKeptForTheNextHole) {
    // Centres 5, 15, 25, 35 (extent 30, first radius 0.9 m2). The hole at 15
    // finds 10 and 30 (squared distance 100) in round 8 (radius 115.2): their
    // mean. The hole at 35 starts from that radius and finds, in round 5
    // (radius 1843.2), 30 at 100 and 10 at 900 m2.
    row({10, 10, 10, 10});
    heads({10, kHole, 30, kHole});
    const auto h = filled();
    EXPECT_NEAR(h[1], 20.0f, 1e-4f);
    EXPECT_NEAR(h[3], (30.0f / 100.0f + 10.0f / 900.0f) / (1.0f / 100.0f + 1.0f / 900.0f), 1e-3f);
}

TEST_F(Fill, OnlyVolumesOfTheSameModelLayerCount) {
    // A magnifier over global column 2 in layer 2 only: its volumes belong to
    // model layer 2, whose given values are 50 (global cell) and 60.
    grid(2, 1, 2);
    magnifier(1, 2, 2, 1, 1, 2, 2, 2, 1, 1);
    cellReals("geoh", 0, [](int32_t, int32_t, int32_t s, int32_t) { return s == 1 ? 10.0f : 50.0f; });
    cellReals("geoh", 1, [](int32_t c, int32_t, int32_t, int32_t) { return c == 1 ? kHole : 60.0f; });
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    // Centres 5, 12.5 and 17.5: the hole at 12.5 finds 60 (25 m2) first.
    EXPECT_NEAR(reals("pavha")[static_cast<size_t>(volumeOf(1, 1, 1, 1) - 1)], 60.0f, 1e-4f);
}

TEST_F(Fill, ALayerWithoutAnyValueCannotBeFilled) {
    row({10, 10});
    heads({kHole, kHole});
    discretise();
    EXPECT_GT(pavier(), 0);
    EXPECT_NE(output().find("Error: Interpolation for"), std::string::npos);
    // The first cell of the row, column 1, finds no value.
    expectPlace(output(), "Interpolation for the cell of", {1, 1, 1});
    EXPECT_NE(output().find("(h or rho1,... or akt1,...)"), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavips", "pavipl", "pavied", "pavier"}));
}

TEST_F(Fill, AnArrayWithoutHolesIsLeftAsItIs) {
    row({10, 10});
    heads({3, 4});
    EXPECT_EQ(filled(), (std::vector<float>{3, 4}));
    EXPECT_EQ(output().find("Interpolation ("), std::string::npos);
}

// The rule of the fill written out plainly: for every hole, rounds of a
// growing radius over all given points in point order; the five nearest
// (earlier points first among equal distances) weighted by inverse squared
// distance.
std::vector<float> plainFill(const std::vector<float>& v, const std::vector<float>& x,
                             const std::vector<float>& y) {
    float xmin = 1e38f, xmax = -1e38f, ymin = 1e38f, ymax = -1e38f;
    for (size_t j = 0; j < v.size(); ++j) {
        xmin = std::min(xmin, x[j]);
        xmax = std::max(xmax, x[j]);
        ymin = std::min(ymin, y[j]);
        ymax = std::max(ymax, y[j]);
    }
    const float D = std::max(xmax - xmin, ymax - ymin);
    float R2 = 0.001f * D * D;
    std::vector<float> result(v);
    for (size_t j = 0; j < v.size(); ++j) {
        if (!(v[j] < -5e37f)) continue;
        std::vector<std::pair<float, size_t>> near;
        for (int32_t round = 1; round <= 10; ++round) {
            near.clear();
            for (size_t p = 0; p < v.size(); ++p) {
                if (v[p] < -5e37f) continue;
                const float dx = x[p] - x[j], dy = y[p] - y[j];
                const float d2 = dx * dx + dy * dy;
                if (d2 < R2) near.emplace_back(d2, p);
            }
            if (near.size() >= (round <= 4 ? 3u : 1u)) break;
            near.clear();
            R2 *= 2.0f;
        }
        std::stable_sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
        float weights = 0.0f, sum = 0.0f;
        for (size_t k = 0; k < std::min<size_t>(near.size(), 5); ++k) {
            const float w = 1.0f / (1e-10f + near[k].first);
            weights += w;
            sum += w * v[near[k].second];
        }
        result[j] = sum / weights;
    }
    return result;
}

TEST(FillSearch, BucketSearchGivesThePlainRuleExactly) {
    // Points on a coarse lattice (many equal distances) and scattered ones,
    // a third of them holes, some holes far from everything.
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const size_t H = 2000;
    std::vector<float> v(H), x(H), y(H);
    for (size_t p = 0; p < H; ++p) {
        const bool lattice = p % 2 == 0;
        x[p] = lattice ? 10.0f * static_cast<float>(p % 40) : 400.0f * next();
        y[p] = lattice ? 10.0f * static_cast<float>(p / 80) : 250.0f * next();
        v[p] = next() < 0.33f ? -1e38f : 100.0f * next();
    }
    x[7] = 600.0f;  // a hole away from the others (p 7 is scattered)
    v[7] = -1e38f;
    std::vector<float> filled(H), distances(H), candidates(H);
    std::vector<int32_t> volumes(H, 1), divizu(1, 0);
    int32_t flag = 0, status = 0;
    PAVIPS(v, x, y, static_cast<int32_t>(H), 1, filled, distances, candidates, volumes, divizu, flag, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(flag, -1);
    const auto expected = plainFill(v, x, y);
    for (size_t p = 0; p < H; ++p) EXPECT_EQ(filled[p], expected[p]) << p;
}

}  // namespace
