// Wells build: the finite volumes of well screens (magnifiers, several
// layers, subdivided cells, horizontal paths), screen elevations, well
// factors, operating counts, the faults that end the build, and the
// connection list of the flow system.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "engine/modelbuild/divier_data.h"
#include "objects_fixture.h"
#include "tests/support/cell_place.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/well_geometry.h"
#include "engine/modelbuild/wells_waters_data.h"

namespace {

class Wells : public ObjectsFixture {
  protected:
    // Three columns, three rows and two layers of 10 m cells (layer 1 from 0
    // to 10 m, layer 2 from 10 to 20 m); magnifier 1 splits the middle
    // column of both layers into 2 x 2 cells.
    void model(bool lupe = true) {
        grid(3, 3, 2);
        if (lupe) magnifier(1, 2, 2, 2, 2, 1, 2, 2, 2, 1);
    }
    // The well input: per well and layer position radius, screen length,
    // conductivity, screen bottom and cell key.
    struct Layer {
        float radius = 0.0f, length = 0.0f, kf = 1e-3f, bottom = 0.0f;
        int32_t key = 0;
    };
    void wellInput(const std::vector<std::vector<Layer>>& wells, bool bottoms = true) {
        std::vector<float> brb, bfl, bkf, bso;
        std::vector<int32_t> pin;
        const int32_t d1 = static_cast<int32_t>(wells.front().size());
        for (const auto& w : wells) {
            for (const Layer& l : w) {
                brb.push_back(l.radius);
                bfl.push_back(l.length);
                bkf.push_back(l.kf);
                bso.push_back(l.bottom);
                pin.push_back(l.key);
            }
        }
        const int32_t nw = static_cast<int32_t>(wells.size());
        writeReals("geobrb", brb, d1, nw);
        writeReals("geobfl", bfl, d1, nw);
        writeReals("geobkf", bkf, d1, nw);
        if (bottoms) writeReals("geobso", bso, d1, nw);
        writeInts("geopin", pin, d1, nw);
    }
    // The model without magnifier, its middle cell of layer 1 subdivided
    // into 3 x 3 sub-volumes.
    void subdividedModel() {
        model(false);
        RUN.control.magnifierKind = 3;
        subdivide(0, 2, 2, 1);
        discretise();
    }
    int32_t bgvier() {
        int32_t status = 0;
        BGVIER(status);
        return status;
    }
    static double dx(int32_t v) { return DIVIERDATA.dxfv[static_cast<size_t>(v - 1)]; }
    static double dy(int32_t v) { return DIVIERDATA.dyfv[static_cast<size_t>(v - 1)]; }
};

TEST_F(Wells, AWellInAMagnifierScreenedOverTwoLayersGetsAnElementPerLayer) {
    model();
    discretise();
    well("w1", 1).real(9, 1.0f);
    well("w2", 2).real(11, 10.0f);
    writeObjects();
    timeList({0, 10});
    const int32_t a1 = volumeOf(1, 1, 1, 1), a2 = volumeOf(1, 1, 1, 2), g = volumeOf(0, 1, 1, 1);
    wellInput(
        {{{0.2f, 6.0f, 1e-3f, 2.0f, pack(1, 1, 1, 1)}, {0.2f, 8.0f, 2e-3f, 11.0f, pack(1, 1, 1, 2)}},
         {{0.3f, 5.0f, 1e-4f, -1e38f, pack(0, 1, 1, 1)}, {0.3f, 0.05f, 1e-4f, 12.0f, pack(0, 1, 1, 2)}}});
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_EQ(BGVIERDATA.nwe, 3);
    EXPECT_EQ(ints("bgvinl"), (std::vector<int32_t>{a1, a2, g}));
    EXPECT_EQ(ints("bgvnrb"), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(reals("bgvbfl"), (std::vector<float>{6.0f, 8.0f, 5.0f}));
    EXPECT_EQ(reals("bgvkfb"), (std::vector<float>{1e-3f, 2e-3f, 1e-4f}));
    // Screen elevations: from the screen bottom (or the volume's bottom
    // without one) up by the screen length, within the volume.
    EXPECT_EQ(reals("bgvefuo"), (std::vector<float>{2.0f, 8.0f, 11.0f, 19.0f, 0.0f, 5.0f}));
    EXPECT_EQ(reals("bgvbso"), (std::vector<float>{2.0f, 11.0f, -1e38f}));
    // Factors: Peaceman's block radius for kind 1, the given numerator for
    // kind 2.
    const auto fak = reals("bgvfak");
    EXPECT_NEAR(fak[0], std::log(0.1404 * std::sqrt(dx(a1) * dx(a1) + dy(a1) * dy(a1)) / 0.2), 1e-5);
    EXPECT_NEAR(fak[1], fak[0], 1e-6);
    EXPECT_NEAR(fak[2], std::log(10.0 / (6.283185 * 0.3)), 1e-5);
    EXPECT_NEAR(dx(a1), 5.0, 1e-9);
    // The lowest screen bottom becomes word 12, and the lowest admissible
    // level is raised to it; a screen without a bottom reaches its volume's,
    // 0 m, the lowest bottom of w2 (its screen of 0.05 m has no part).
    EXPECT_EQ(real(record(1)[11]), 2.0f);
    EXPECT_EQ(real(record(1)[8]), 2.0f);
    EXPECT_EQ(real(record(2)[11]), 0.0f);
    // Constant operating count: word 5 in every interval.
    EXPECT_EQ(ints("bgvbrz"), (std::vector<int32_t>{0, 0}));
}

TEST_F(Wells, LayersBelowTheThresholdsGiveNoElement) {
    model(false);
    discretise();
    for (int32_t w = 0; w < 5; ++w) well("w" + std::to_string(w), 1).word(5, 1);
    writeObjects();
    timeList({0, 10});
    const int32_t key = pack(0, 2, 2, 1);
    // Screen length 0.01, radius 0.01, a bottom less than 0.05 below the
    // volume's top, a screen of exactly 0.05 m; the last well has a usable
    // screen.
    wellInput({{{0.2f, 0.01f, 1e-3f, 1.0f, key}},
               {{0.01f, 5.0f, 1e-3f, 1.0f, key}},
               {{0.2f, 5.0f, 1e-3f, 9.96f, key}},
               {{0.2f, 0.05f, 1e-3f, 1.0f, key}},
               {{0.2f, 5.0f, 1e-3f, 9.9f, key}}});
    // The four wells without an element operate: BGVIER 40 for each.
    EXPECT_GT(bgvier(), 0);
    EXPECT_EQ(occurrences(output(), "filter well w"), 4);
    EXPECT_NE(output().find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"bgvied", "bgvier"}));
    EXPECT_FALSE(exists("bgvinl"));
}

TEST_F(Wells, OperatingCountsFollowTheSeriesOfTheWell) {
    model(false);
    discretise();
    // Well 1: a count series; well 2: constant count 3; well 3: a series
    // that ends before the first output time.
    well("w1", 1).word(3, 2).word(4, 3).word(5, 1);
    well("w2", 1).word(5, 3);
    well("w3", 1).word(3, 2).word(4, 2).word(5, 4);
    writeObjects();
    timeList({0, 10, 20, 30});
    const float d = 86400.0f;
    series({5 * d, 15 * d, 25 * d, -2 * d, -1 * d}, {0, 0, 0, 0, 0}, {5, 5, 5, 5, 5}, {2, 0, 3, 7, 7});
    const int32_t key = pack(0, 1, 1, 1);
    wellInput({{{0.2f, 5.0f, 1e-3f, 1.0f, key}},
               {{0.2f, 5.0f, 1e-3f, 1.0f, key}},
               {{0.2f, 5.0f, 1e-3f, 1.0f, key}}});
    ASSERT_EQ(bgvier(), 0) << output();
    // Interval t takes the count of the row that holds the interval's start
    // plus the tolerance; the last row's count is never taken.
    EXPECT_EQ(ints("bgvbrz"), (std::vector<int32_t>{0, 3, 0, 2, 3, 0, 0, 3, 0}));
    // A well that does not pump in an interval is named once per reason,
    // with the start of the first such interval: well 1 before its first
    // row (BGVIER 3561) and where its row's count is 0 (45), well 3 after
    // the last row of its series (3560), well 2 never.
    const std::string text = output();
    EXPECT_EQ(occurrences(text, "does not pump from"), 3) << text;
    EXPECT_EQ(text.find("The filter well w2"), std::string::npos);
    const auto said = [&](const char* well, const char* reason) {
        for (size_t at = text.find(std::string("The filter well ") + well); at != std::string::npos;
             at = text.find(std::string("The filter well ") + well, at + 1))
            if (text.substr(at, 300).find(reason) < text.substr(at, 300).find("Message")) return true;
        return false;
    };
    EXPECT_TRUE(said("w1", "on until its series")) << text;
    EXPECT_TRUE(said("w1", "on: its operating count nb")) << text;
    EXPECT_TRUE(said("w3", "on: its series ends with")) << text;
    EXPECT_FALSE(said("w3", "nb is 0")) << text;
    EXPECT_FALSE(said("w1", "series ends")) << text;
}

TEST_F(Wells, WellsInASubdividedCellGoToTheirSubVolumes) {
    subdividedModel();
    well("v", 1);
    well("h", 3);
    writeObjects();
    timeList({0, 10});
    // Sub-volumes of 10/3 m around the cell's centre (xc, yc).
    const int32_t centre = volumeOf(0, 2, 2, 1);
    const float xc = static_cast<float>(DIVIERDATA.xfv[static_cast<size_t>(centre - 1)]);
    const float yc = static_cast<float>(DIVIERDATA.yfv[static_cast<size_t>(centre - 1)]);
    allocateWellGeometry(2);
    WellGeometry& v = WELL_GEOMETRY.records[0];
    v.x[0] = xc + 3.0f;
    v.y[0] = yc - 4.0f;
    WellGeometry& h = WELL_GEOMETRY.records[1];
    // A path through the middle row of sub-volumes, beyond the cell on both
    // sides.
    h.x[1] = xc - 7.0f;
    h.y[1] = yc;
    h.x[2] = xc + 7.0f;
    h.y[2] = yc;
    const int32_t key = pack(0, 2, 2, 1);
    wellInput({{{0.2f, 5.0f, 1e-3f, 1.0f, key}}, {{0.2f, 6.0f, 1e-3f, 5.0f, key}}});
    ASSERT_EQ(bgvier(), 0) << output();
    // The vertical well in the corner sub-volume towards its point, the
    // horizontal well in the three sub-volumes of the middle row.
    const int32_t corner = containingVolume(xc + 3.0f, yc - 4.0f, 0, 1, ints("divizu"));
    ASSERT_NE(corner, 0);
    EXPECT_NE(corner, centre);
    EXPECT_EQ(ints("bgvinl"),
              (std::vector<int32_t>{corner, subVolumeOf(1, 1, 2), centre, subVolumeOf(1, 3, 2)}));
    EXPECT_EQ(subVolumeOf(1, 2, 2), centre);
    EXPECT_EQ(ints("bgvnrb"), (std::vector<int32_t>{1, 3}));
    // The pieces share the layer's screen length by their lengths in the
    // sub-volumes (equal here); a horizontal well's screen elevations are 0.
    const auto bfl = reals("bgvbfl");
    EXPECT_EQ(bfl[0], 5.0f);
    for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(bfl[k], 2.0f, 1e-5f);
    const auto efuo = reals("bgvefuo");
    for (size_t k = 2; k < 8; ++k) EXPECT_EQ(efuo[k], 0.0f);
    // Kind 3: ln(dz / r).
    EXPECT_NEAR(reals("bgvfak")[1], std::log(10.0 / 0.2), 1e-5);
}

TEST_F(Wells, AHorizontalWellWithOnePathPointStaysInItsCell) {
    subdividedModel();
    well("h", 3);
    writeObjects();
    timeList({0, 10});
    allocateWellGeometry(1);
    WELL_GEOMETRY.records[0].x[1] = 12.0f;
    WELL_GEOMETRY.records[0].y[1] = 12.0f;
    // A radius of 0 becomes 0.4.
    wellInput({{{0.0f, 6.0f, 1e-3f, 5.0f, pack(0, 2, 2, 1)}}});
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_EQ(ints("bgvinl"), (std::vector<int32_t>{volumeOf(0, 2, 2, 1)}));
    EXPECT_EQ(reals("bgvbfl"), (std::vector<float>{6.0f}));
    EXPECT_EQ(reals("bgvbrb"), (std::vector<float>{0.4f}));
    EXPECT_NEAR(reals("bgvfak")[0], std::log(10.0 / 0.4), 1e-5);
}

TEST_F(Wells, FaultsOfFactorsAndHorizontalBottomsEndTheBuild) {
    model(false);
    discretise();
    well("k4x", 4);
    well("hdd", 3);
    writeObjects();
    timeList({0, 10});
    wellInput(
        {{{0.2f, 5.0f, 1e-3f, 1.0f, pack(0, 1, 1, 1)}}, {{0.2f, 5.0f, 1e-3f, 12.0f, pack(0, 2, 1, 1)}}});
    EXPECT_GT(bgvier(), 0);
    const std::string out = output();
    EXPECT_NE(out.find("HDD bottom is not inside the given finite volume"), std::string::npos);
    // Its bottom of 12 m lies above the 10 m of column 2, row 1, layer 1.
    expectPlace(out, R"(finite volume, the cell\s+of)", {2, 1, 1});
    EXPECT_NE(out.find("The radius of the filter well k4x"), std::string::npos);
    // Its screen lies in column 1, row 1, layer 1.
    expectPlace(out, R"(filter well k4x\s+in the cell of)", {1, 1, 1});
    EXPECT_NE(out.find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_FALSE(exists("bgvfak"));
}

TEST_F(Wells, TheConnectionListPutsTheElementsBeforeTheVolumePairs) {
    // Three wells of 2, 0 and 1 elements (volumes 7 and 9, none, 12) and one
    // water of 4 elements; two volume pairs.
    writeInts("bgvnrb", {2, 0, 1, 4});
    writeInts("bgvinl", {7, 9, 12, 1, 2, 3, 4});
    writeInts("divind", {1, 2, 2, 3}, 2, 2);
    std::vector<int32_t> pairs(18), counts(4), list(7);
    int32_t status = 0;
    BGVIND(pairs, counts, list, 2, 4, 7, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ints("solind"),
              (std::vector<int32_t>{1, 11, 1, 13, 3, 16, 4, 5, 4, 6, 4, 7, 4, 8, 5, 6, 6, 7}));

    // Buffers one word too short for the pairs, the counts or the elements
    // are short of work area; nothing is written past them.
    struct Case {
        size_t pairs, counts, list;
    };
    for (const Case c : {Case{17, 4, 7}, Case{9, 4, 7}, Case{18, 3, 7}, Case{18, 4, 6}}) {
        std::vector<int32_t> p(c.pairs + 1, -5), n(c.counts + 1, -5), l(c.list + 1, -5);
        int32_t shortStatus = 0;
        BGVIND(std::span(p).first(c.pairs), std::span(n).first(c.counts), std::span(l).first(c.list), 2, 4, 7,
               shortStatus);
        EXPECT_GT(shortStatus, 0) << c.pairs << " " << c.counts << " " << c.list;
        EXPECT_NE(output().find("Insufficient memory"), std::string::npos);
        EXPECT_EQ(p.back(), -5);
        EXPECT_EQ(n.back(), -5);
        EXPECT_EQ(l.back(), -5);
    }
}

TEST_F(Wells, AModelWithoutWellsWatersAndRiversCopiesTheVolumePairs) {
    model(false);
    discretise();
    writeObjects();
    timeList({0, 10});
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_EQ(ints("solind"), ints("divind"));
    EXPECT_FALSE(exists("bgvinl"));
    EXPECT_TRUE(CONTROL_TABLES.levels.empty());
}

}  // namespace
