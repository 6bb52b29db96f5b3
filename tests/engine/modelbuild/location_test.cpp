// Location of observation points: the finite volume that holds a point, and
// interpolation weights that reproduce a linear head field over global and
// refined cells, with their guards against degenerate neighbours.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "objects_fixture.h"
#include "engine/modelbuild/subbld.h"

namespace {

class Location : public ObjectsFixture {
  protected:
    // Five columns, four rows and one layer of 10 m cells; magnifier 1
    // splits columns 2 to 3, rows 2 to 3 into 3 x 3 cells each.
    void model() {
        grid(5, 4, 1);
        magnifier(1, 2, 3, 2, 3, 1, 1, 3, 3, 1);
        discretise();
    }
    static double cx(int32_t v) { return DIVIERDATA.xfv[static_cast<size_t>(v - 1)]; }
    static double cy(int32_t v) { return DIVIERDATA.yfv[static_cast<size_t>(v - 1)]; }
    static double wx(int32_t v) { return DIVIERDATA.dxfv[static_cast<size_t>(v - 1)]; }
    static double wy(int32_t v) { return DIVIERDATA.dyfv[static_cast<size_t>(v - 1)]; }
    struct Weights {
        int32_t count = 0;
        std::array<int32_t, 3> volumes{};
        std::array<float, 3> weights{};
    };
    Weights weights(float x, float y, int32_t V, bool whole = false) {
        Weights w;
        interpolationWeights(x, y, V, whole, records_, entries_, w.count, w.volumes, w.weights);
        return w;
    }
};

TEST_F(Location, APointOnAWestOrSouthFaceBelongsToThatVolume) {
    model();
    const auto divizu = ints("divizu");
    const int32_t v = volumeOf(0, 4, 1, 1), east = volumeOf(0, 5, 1, 1);
    const float west = static_cast<float>(cx(v) - wx(v) / 2), south = static_cast<float>(cy(v) - wy(v) / 2);
    EXPECT_EQ(containingVolume(west, static_cast<float>(cy(v)), 0, 1, divizu), v);
    EXPECT_EQ(containingVolume(static_cast<float>(cx(v)), south, 0, 1, divizu), v);
    EXPECT_EQ(
        containingVolume(static_cast<float>(cx(v) + wx(v) / 2), static_cast<float>(cy(v)), 0, 1, divizu),
        east);
    // Another layer, or a point outside the grid: no volume.
    EXPECT_EQ(containingVolume(static_cast<float>(cx(v)), static_cast<float>(cy(v)), 0, 2, divizu), 0);
    EXPECT_EQ(containingVolume(-100.0f, -100.0f, 0, 1, divizu), 0);
}

TEST_F(Location, MagnifierZeroFindsTheRefinedCellUnderThePoint) {
    model();
    const auto divizu = ints("divizu");
    const int32_t refined = volumeOf(1, 2, 2, 1);
    const float x = static_cast<float>(cx(refined)), y = static_cast<float>(cy(refined));
    EXPECT_EQ(containingVolume(x, y, 0, 1, divizu), refined);
    EXPECT_EQ(containingVolume(x, y, 1, 1, divizu), refined);
    EXPECT_EQ(containingVolume(x, y, 2, 1, divizu), 0);
    // A global cell under the magnifier is no volume of magnifier 0.
    EXPECT_EQ(volumeOf(0, 2, 2, 1), 0);
}

TEST_F(Location, WeightsReproduceALinearHeadFieldOverGlobalAndRefinedCells) {
    model();
    const auto divizu = ints("divizu");
    auto plane = [](double x, double y) { return 0.013 * x - 0.021 * y + 37.5; };
    // Points in global cells, in refined cells, on both sides of the
    // magnifier's border and on a centre; all have neighbours towards their
    // quadrant.
    const int32_t g = volumeOf(0, 4, 2, 1), r = volumeOf(1, 4, 3, 1), corner = volumeOf(1, 1, 1, 1);
    const int32_t west = volumeOf(0, 1, 2, 1), last = volumeOf(1, 6, 6, 1);
    const std::vector<std::array<double, 2>> points = {
        {cx(g) + 2.0, cy(g) + 3.0},           {cx(g) - 4.5, cy(g) + 1.0},
        {cx(g) - 1.0, cy(g) - 4.0},           {cx(r) + 1.0, cy(r) - 1.2},
        {cx(r) - 1.5, cy(r) + 1.5},           {cx(corner) - 1.6, cy(corner) + 1.0},
        {cx(corner) + 0.5, cy(corner) - 1.6}, {cx(r), cy(r)},
        {cx(west) + 2.5, cy(west) - 2.5},     {cx(last) - 0.7, cy(last) + 0.9},
        {cx(g) + 0.001, cy(g) + 0.001}};
    for (const auto& [x, y] : points) {
        const float px = static_cast<float>(x), py = static_cast<float>(y);
        const int32_t V = containingVolume(px, py, 0, 1, divizu);
        ASSERT_NE(V, 0) << x << " " << y;
        const Weights w = weights(px, py, V);
        EXPECT_EQ(w.count, 3) << x << " " << y;
        double value = 0.0, sum = 0.0;
        for (int32_t k = 0; k < w.count; ++k) {
            const int32_t n = w.volumes[static_cast<size_t>(k)];
            EXPECT_TRUE(std::isfinite(w.weights[static_cast<size_t>(k)]));
            value += w.weights[static_cast<size_t>(k)] * plane(cx(n), cy(n));
            sum += w.weights[static_cast<size_t>(k)];
        }
        EXPECT_NEAR(value, plane(px, py), 2e-5) << x << " " << y;
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
}

TEST_F(Location, APointOnTheCentreTakesItsVolumeAlone) {
    model();
    const int32_t V = volumeOf(0, 4, 2, 1);
    const Weights w = weights(static_cast<float>(cx(V)), static_cast<float>(cy(V)), V);
    // Quadrant 1: volumes V, B (y+), A (x+).
    EXPECT_EQ(w.count, 3);
    EXPECT_EQ(w.volumes[0], V);
    EXPECT_EQ(w.volumes[1], volumeOf(0, 4, 3, 1) != 0 && cy(volumeOf(0, 4, 3, 1)) > cy(V)
                                ? volumeOf(0, 4, 3, 1)
                                : volumeOf(0, 4, 1, 1));
    EXPECT_EQ(w.volumes[2], volumeOf(0, 5, 2, 1));
    EXPECT_EQ(w.weights, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    // The whole-volume flag: V alone, whatever its neighbours.
    const Weights whole =
        weights(static_cast<float>(cx(V)) + 3.0f, static_cast<float>(cy(V)) + 1.0f, V, true);
    EXPECT_EQ(whole.count, 1);
    EXPECT_EQ(whole.volumes[0], V);
    EXPECT_EQ(whole.weights[0], 1.0f);
}

TEST_F(Location, AnEdgeVolumeWithoutANeighbourInOneDirectionInterpolatesAlongTheOther) {
    model();
    // The first row's volumes have no neighbour beyond the grid's edge row.
    const int32_t V = volumeOf(0, 4, 1, 1), W = volumeOf(0, 4, 4, 1);
    const int32_t edge = cy(V) < cy(W) ? V : W;
    const float y = static_cast<float>(cy(edge) - 2.0);
    const float x = static_cast<float>(cx(edge) + 2.5);
    const Weights w = weights(x, y, edge);
    ASSERT_EQ(w.count, 2);
    const int32_t A = w.volumes[1];
    EXPECT_EQ(A, volumeOf(0, 5, edge == V ? 1 : 4, 1));
    EXPECT_NEAR(w.weights[0], (cx(A) - x) / (cx(A) - cx(edge)), 1e-6);
    EXPECT_NEAR(w.weights[1], (x - cx(edge)) / (cx(A) - cx(edge)), 1e-6);
}

TEST_F(Location, DegenerateNeighboursNeverGiveAnUndefinedWeight) {
    // Four volumes with made-up centres: V at (0, 0), its x+ neighbour A at
    // (10, 0), its y+ neighbour B on the same line at (20, 0); a volume C
    // whose x+ neighbour D shares its centre's x.
    DIVIERDATA.xfv = {0.0, 10.0, 20.0, 50.0, 50.0};
    DIVIERDATA.yfv = {0.0, 0.0, 0.0, 50.0, 60.0};
    records_ = {1, 1, 1, 0, 0, 0, 0, 0,  //
                3, 0, 0, 0, 0, 0, 0, 0,  //
                3, 0, 0, 0, 0, 0, 0, 0,  //
                3, 1, 0, 0, 0, 0, 0, 0,  //
                4, 0, 0, 0, 0, 0, 0, 0};
    entries_ = {2, 3, 5};
    // Collinear centres: along the x direction alone.
    Weights w = weights(4.0f, 3.0f, 1);
    EXPECT_EQ(w.count, 2);
    EXPECT_EQ(w.volumes[1], 2);
    EXPECT_NEAR(w.weights[0], 0.6f, 1e-6f);
    EXPECT_NEAR(w.weights[1], 0.4f, 1e-6f);
    // On A's centre: A's value.
    w = weights(10.0f, 0.0f, 1);
    EXPECT_EQ(w.weights[1], 1.0f);
    EXPECT_EQ(w.weights[0], 0.0f);
    // A neighbour without extent in its direction: the volume alone.
    w = weights(52.0f, 51.0f, 4);
    EXPECT_EQ(w.count, 1);
    EXPECT_EQ(w.weights[0], 1.0f);
}

}  // namespace
