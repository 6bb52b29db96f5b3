// Key curves of river elements: the curve pairs and weights along a river,
// rivers without curves or elements, the finite volumes of the elements
// across a magnifier border, and the rivers that residual lakes overflow
// into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "objects_fixture.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/waters_list.h"

namespace {

class KeyCurves : public ObjectsFixture {
  protected:
    // A river element: river, boundary node, curve points and position,
    // length and bed.
    struct Element {
        int32_t river = 1, node = 0, points = 0, position = 0;
        float length = 100.0f, bed = 50.0f;
    };
    void elements(const std::vector<Element>& list) {
        flu_.clear();
        for (const Element& e : list) {
            flu_.insert(flu_.end(), {e.river, e.node, e.points, e.position, bits(e.length), bits(e.bed)});
        }
        writeInts("geoflu", flu_, 6, static_cast<int32_t>(list.size()));
    }
    // Runs the key curves on the elements with an empty or given node table.
    int32_t keyCurves(const std::vector<int32_t>& rgvrkl = {}, int32_t maxper = 0) {
        result_.assign(flu_.size() / 6 * 11, -7);
        int32_t status = 0;
        BGVKEYC(flu_, rgvrkl, maxper, result_, status);
        return status;
    }
    // Word w of element e of "bgvschl".
    int32_t word(int32_t e, int32_t w) { return ints("bgvschl")[static_cast<size_t>((e - 1) * 11 + w - 1)]; }
    float weight(int32_t e, int32_t w) { return real(word(e, w)); }
    // Nodes "riv" + k and one river "riv" after them.
    void river(int32_t nodes, int32_t rivers = 1) {
        for (int32_t k = 1; k <= nodes; ++k) node("riv" + std::to_string(k), 9);
        for (int32_t r = 1; r <= rivers; ++r) ObjectsFixture::river("r" + std::to_string(r));
    }
    std::vector<int32_t> flu_, result_;
};

TEST_F(KeyCurves, GapsBetweenCurvesAreWeightedByTheDistanceAlongTheRiver) {
    river(5);
    writeObjects();
    // Curves on elements 1 and 4 (positions 1 and 4); lengths 200, 100, 300,
    // 200 and 50.
    elements({{1, 1, 3, 1, 200.0f, 50.0f},
              {1, 2, 0, 0, 100.0f, 49.0f},
              {1, 3, 0, 0, 300.0f, 48.0f},
              {1, 4, 2, 4, 200.0f, 47.0f},
              {1, 5, 0, 0, 50.0f, 46.0f}});
    ASSERT_EQ(keyCurves(), 0) << output();
    // total = 100 + 100 + 300 + 100 = 600.
    struct Expected {
        int32_t first, firstPoints, second, secondPoints;
        float w1, w2;
    };
    const Expected expected[] = {{1, 3, 0, 0, 1.0f, 0.0f},
                                 {1, 3, 4, 2, 400.0f / 600, 200.0f / 600},
                                 {1, 3, 4, 2, 100.0f / 600, 500.0f / 600},
                                 {4, 2, 0, 0, 1.0f, 0.0f},
                                 {4, 2, 0, 0, 1.0f, 0.0f}};
    for (int32_t e = 1; e <= 5; ++e) {
        const Expected& x = expected[e - 1];
        EXPECT_EQ(word(e, 1), 1) << e;
        EXPECT_EQ(word(e, 2), e) << e;
        EXPECT_EQ(word(e, 3), 5) << e;
        EXPECT_EQ(word(e, 4), x.first) << e;
        EXPECT_EQ(word(e, 5), x.firstPoints) << e;
        EXPECT_EQ(word(e, 6), x.second) << e;
        EXPECT_EQ(word(e, 7), x.secondPoints) << e;
        EXPECT_NEAR(weight(e, 8), x.w1, 1e-6f) << e;
        EXPECT_NEAR(weight(e, 9), x.w2, 1e-6f) << e;
        EXPECT_EQ(weight(e, 10), 51.0f - static_cast<float>(e)) << e;
    }
}

TEST_F(KeyCurves, OneCurveServesTheWholeRiverAndAOneElementGapIsHalved) {
    river(8, 2);
    writeObjects();
    // River 1: its only curve on the third of five elements; river 2: curves
    // on its first and third element, whatever the lengths between.
    elements({{1, 1, 0, 0},
              {1, 2, 0, 0},
              {1, 3, 4, 1},
              {1, 4, 0, 0},
              {1, 5, 0, 0},
              {2, 6, 2, 5, 10.0f},
              {2, 7, 0, 0, 990.0f},
              {2, 8, 3, 7, 10.0f}});
    ASSERT_EQ(keyCurves(), 0) << output();
    for (int32_t e = 1; e <= 5; ++e) {
        EXPECT_EQ(word(e, 4), 1) << e;
        EXPECT_EQ(word(e, 5), 4) << e;
        EXPECT_EQ(weight(e, 8), 1.0f) << e;
        EXPECT_EQ(word(e, 7), 0) << e;
    }
    EXPECT_EQ(word(7, 3), 3);
    EXPECT_EQ(word(7, 4), 5);
    EXPECT_EQ(word(7, 6), 7);
    EXPECT_EQ(weight(7, 8), 0.5f);
    EXPECT_EQ(weight(7, 9), 0.5f);
}

TEST_F(KeyCurves, ARiverWithoutCurvesIsReportedAndARiverWithoutElementsEndsTheBuild) {
    river(2, 2);
    writeObjects();
    elements({{1, 1, 0, 0}, {1, 2, 0, 0}});
    EXPECT_GT(keyCurves(), 0);
    const std::string out = output();
    EXPECT_NE(out.find("Water level - discharge relationship is missing at r1"), std::string::npos);
    EXPECT_NE(out.find("The river before r2 "), std::string::npos);
    EXPECT_NE(out.find("has no sections in rast.dbf"), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"bgvkeyc"}));
}

TEST_F(KeyCurves, ARiverThatCrossesAMagnifierBorderKeepsTheVolumesOfItsNodes) {
    // Four elements along the middle row: two in global cells, two in the
    // magnifier over global column 3.
    grid(3, 3, 1);
    magnifier(1, 3, 3, 2, 2, 1, 1, 2, 2, 1);
    discretise();
    river(4);
    node("other", 1);
    writeObjects();
    timeList({0, 10});
    const std::vector<int32_t> volumes = {volumeOf(0, 1, 2, 1), volumeOf(0, 2, 2, 1), volumeOf(1, 1, 1, 1),
                                          volumeOf(1, 2, 1, 1)};
    // Node 5 shares the first element's volume.
    const int32_t nvol = static_cast<int32_t>(ints("divizu").size());
    std::vector<int32_t> rgvrkl(static_cast<size_t>(2 * nvol), 0);
    for (size_t k = 0; k < volumes.size(); ++k)
        rgvrkl[static_cast<size_t>(2 * (volumes[k] - 1))] = static_cast<int32_t>(k + 1);
    rgvrkl[static_cast<size_t>(2 * (volumes[0] - 1) + 1)] = 5;
    writeInts("rgvrkl", rgvrkl, 2, nvol);
    elements({{1, 1, 2, 1}, {1, 2, 0, 0}, {1, 3, 0, 0}, {1, 4, 2, 3}});
    writeReals("keycq", {0.0f, 10.0f, 0.0f, 20.0f});
    writeReals("keycw", {0.0f, 1.0f, 0.0f, 2.0f});
    int32_t status = 0;
    BGVIER(status);
    ASSERT_EQ(status, 0) << output();
    for (int32_t e = 1; e <= 4; ++e) EXPECT_EQ(word(e, 11), volumes[static_cast<size_t>(e - 1)]) << e;
    // The river's constant flow 0 gives its first element's bed as level.
    EXPECT_EQ(CONTROL_TABLES.level(6, 1), 50.0f);
    EXPECT_EQ(CONTROL_TABLES.flow(6, 2), 0.0f);
}

TEST_F(KeyCurves, ALakeOverflowingIntoARiverNeedsACurveAboveTheBed) {
    river(3, 2);
    water("lak");
    writeObjects();
    elements({{1, 1, 0, 0, 100.0f, 50.0f}, {2, 2, 2, 1, 100.0f, 40.0f}, {2, 3, 0, 0, 100.0f, 39.0f}});
    // Lake 1 overflows into river 1 (no curve) and, 0.005 m above its bed,
    // into river 2; a coupling without level is not checked.
    const int32_t r1 = 3 + 0 + 1 + 1;
    WatersRecord a, b, c;
    a.water = b.water = c.water = 1;
    a.node = r1;
    a.level = 60.0;
    b.node = r1 + 1;
    b.level = 40.005;
    c.node = r1 + 1;
    WATERS = {a, b, c};
    EXPECT_GT(keyCurves(), 0);
    const std::string out = output();
    EXPECT_NE(out.find("Water-level-discharge-relationship for river r1"), std::string::npos);
    EXPECT_NE(out.find("at lak  -> r2"), std::string::npos);
    EXPECT_NE(out.find("Error: End of VELDRA because of the warnings listed above."), std::string::npos);
}

}  // namespace
