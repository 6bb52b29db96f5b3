// Surface waters build: the finite volumes of the waters from their
// coupling rows, coupling levels raised to the lowest level, the drainage
// marks, the volume waters lists and the climate means of residual lakes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "tests/support/cell_place.h"
#include "engine/input/climate_stations.h"
#include "engine/input/lakes.h"
#include "foundation/collections/modliste.h"
#include "objects_fixture.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/water_couplings.h"
#include "engine/modelbuild/wells_waters_data.h"

namespace {

class Waters : public ObjectsFixture {
  protected:
    // Three columns, two rows and two layers; layer 1 lies below layer 2.
    void model() {
        grid(3, 2, 2);
        discretise();
    }
    // A coupling row of water s into a global cell with a level word and a
    // second value.
    void row(int32_t s, int32_t c, int32_t r, int32_t l, float level, float second = 0.0f) {
        WaterCouplingList& w = WATER_COUPLINGS;
        w.allocated = true;
        w.code.push_back(s * 1000 + 1);
        w.cell.push_back(pack(0, c, r, l));
        w.bed.push_back(level);
        w.conductance.push_back(second);
        w.count = static_cast<int32_t>(w.code.size());
        BOUNDARY_COUNTS.nce = w.count;
    }
    static float tenths(int16_t low, int16_t high) {
        const std::array<int16_t, 2> pair{low, high};
        float word = 0.0f;
        std::memcpy(&word, pair.data(), sizeof word);
        return word;
    }
    static std::array<int16_t, 2> pairOf(float word) {
        std::array<int16_t, 2> pair{};
        std::memcpy(pair.data(), &word, sizeof word);
        return pair;
    }
    // The objects, a time list of one interval and one level-area relation
    // whose lowest level is 10 m.
    void start() {
        writeObjects();
        timeList({0, 10});
        writeReals("geofst", {10.0f});
    }
    int32_t bgvier() {
        int32_t status = 0;
        BGVIER(status);
        return status;
    }
    std::vector<int32_t> list(int32_t v) {
        return TYPEDLISTMODULE::TOARRAY_INT(BGVGEW::LISTS[static_cast<size_t>(v - 1)]);
    }
};

TEST_F(Waters, CouplingRowsGiveTheElementsAndTheirLevelsRiseToTheLowestLevel) {
    model();
    water("see").word(12, 1);
    water("pit").word(12, 3);
    writeObjects();
    timeList({0, 10});
    writeReals("geofst", {10.0f, 11.0f, 20.0f});
    // A level below the lowest, a level pair of 9.5 m and 13 m, and a
    // level above it; the second water has no rows.
    row(1, 1, 1, 2, 8.0f);
    row(1, 2, 1, 2, tenths(95, 130), 1.0f);
    row(1, 3, 1, 2, 12.0f);
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_EQ(ints("bgvinl"),
              (std::vector<int32_t>{volumeOf(0, 1, 1, 2), volumeOf(0, 2, 1, 2), volumeOf(0, 3, 1, 2)}));
    EXPECT_EQ(ints("bgvnrb"), (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(WATER_COUPLINGS.bed[0], 10.0f);
    EXPECT_EQ(pairOf(WATER_COUPLINGS.bed[1]), (std::array<int16_t, 2>{100, 130}));
    EXPECT_EQ(WATER_COUPLINGS.bed[2], 12.0f);
    EXPECT_EQ(BGVIERDATA.riverTerm, (std::vector<float>{0.0f, 0.0f}));
    // The waters are unknowns 1 and 2 of the flow system.
    const auto solind = ints("solind");
    EXPECT_EQ(std::vector<int32_t>(solind.begin(), solind.begin() + 6),
              (std::vector<int32_t>{1, 2 + volumeOf(0, 1, 1, 2), 1, 2 + volumeOf(0, 2, 1, 2), 1,
                                    2 + volumeOf(0, 3, 1, 2)}));
}

// Each row whose cell the model of 3 x 2 x 2 cells lacks is named by its
// column, row, layer and magnifier in words: row 5 of 2, column 1,000,
// layer 100 of 2 and a cell of magnifier 2 (the four a run without a
// protocol shows); the one row in the model (column 1, row 1, layer 1) is
// not.
TEST_F(Waters, ARowOutsideTheModelEndsTheBuildAfterAllRows) {
    model();
    water("see").word(12, 1);
    start();
    const std::vector<Place> outside = {{5, 5, 1}, {1000, 1, 1}, {2, 1, 100}, {3, 1, 1, 2}};
    row(1, 5, 5, 1, 12.0f);
    row(1, 1, 1, 1, 12.0f);
    row(1, 1000, 1, 1, 12.0f);
    row(1, 2, 1, 100, 12.0f);
    WATER_COUPLINGS.code.push_back(1001);
    WATER_COUPLINGS.cell.push_back(pack(2, 3, 1, 1));
    WATER_COUPLINGS.bed.push_back(12.0f);
    WATER_COUPLINGS.conductance.push_back(0.0f);
    BOUNDARY_COUNTS.nce = WATER_COUPLINGS.count = static_cast<int32_t>(WATER_COUPLINGS.code.size());
    EXPECT_GT(bgvier(), 0);
    const std::string out = output();
    const std::string end = "does not belong to the reservoir.";
    size_t from = 0;
    for (const Place& p : outside) {
        const size_t at = out.find(end, from);
        ASSERT_NE(at, std::string::npos) << out;
        expectPlace(out.substr(from, at - from), R"(the cell of\s+water see\s+in)", p, false);
        from = at + end.size();
    }
    EXPECT_EQ(out.find(end, from), std::string::npos) << out;
    EXPECT_NE(out.find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"bgvgew", "bgvier"}));
}

TEST_F(Waters, AWaterWithoutLevelAreaRelationIsRefused) {
    model();
    water("see");
    writeObjects();
    timeList({0, 10});
    row(1, 1, 1, 1, 12.0f);
    EXPECT_GT(bgvier(), 0);
    EXPECT_NE(output().find("No water level-area-relationship defined (rest.dbf)"), std::string::npos);
    writeReals("geofst", {10.0f});
    EXPECT_GT(bgvier(), 0);
    EXPECT_NE(output().find("Water level-area-relationship for surface water see  is"), std::string::npos);
}

TEST_F(Waters, DrainVolumesInOrAboveAWaterAreMarked) {
    model();
    water("one").word(12, 1);
    water("two").word(12, 1);
    start();
    // Water 1 in the lower layer of column 1 and in both layers of column 3;
    // water 2 in the upper layer of column 3.
    row(1, 1, 1, 1, 12.0f);
    row(1, 3, 1, 1, 12.0f);
    row(1, 3, 1, 2, 12.0f);
    row(2, 3, 1, 2, 12.0f);
    const int32_t above1 = volumeOf(0, 1, 1, 2), top3 = volumeOf(0, 3, 1, 2), top2 = volumeOf(0, 2, 1, 2);
    // Drain volumes: above water 1, in both waters, none, a volume away from
    // all waters.
    writeInts("pavindgl", {1, 2, 3, 4, above1, top3, 0, top2}, 4, 2);
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_EQ(ints("pavindgl"), (std::vector<int32_t>{1, 2, 3, 4, -1000001, -1000001, 0, top2}));
}

TEST_F(Waters, VolumeListsHoldTheWatersAndFloodingNodesAroundTheirVolumes) {
    model();
    node("fl1", 12);
    node("one", 1);
    water("see").word(12, 1);
    start();
    // Two elements stacked in column 1: both volumes list the water twice.
    row(1, 1, 1, 1, 12.0f);
    row(1, 1, 1, 2, 12.0f);
    // The flooding node sits in the upper volume of column 2, the other node
    // beside it.
    const int32_t nvol = static_cast<int32_t>(ints("divizu").size());
    std::vector<int32_t> rgvrkl(static_cast<size_t>(2 * nvol), 0);
    const int32_t at = volumeOf(0, 2, 1, 2);
    rgvrkl[static_cast<size_t>(2 * (at - 1))] = 2;
    rgvrkl[static_cast<size_t>(2 * (at - 1) + 1)] = 1;
    writeInts("rgvrkl", rgvrkl, 2, nvol);
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_EQ(list(volumeOf(0, 1, 1, 1)), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(list(volumeOf(0, 1, 1, 2)), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(list(at), (std::vector<int32_t>{-1}));
    EXPECT_EQ(list(volumeOf(0, 2, 1, 1)), (std::vector<int32_t>{-1}));
    EXPECT_EQ(list(volumeOf(0, 3, 1, 1)), (std::vector<int32_t>{}));
}

TEST_F(Waters, WithoutElementsAndFloodingNodesThereAreNoLists) {
    model();
    water("see").word(12, 1);
    start();
    ASSERT_EQ(bgvier(), 0) << output();
    EXPECT_TRUE(BGVGEW::LISTS.empty());
    EXPECT_EQ(ints("bgvnrb"), (std::vector<int32_t>{0}));
}

TEST_F(Waters, ClimateMeansAverageTheDailyValuesOfEachInterval) {
    model();
    water("see").word(12, 1);
    writeObjects();
    writeReals("geofst", {10.0f});
    // Output times 0, 1.5 and 4 days; station 2 of the lakes.
    timeList({0.0f, 1.5f, 4.0f});
    LakeRecord lake;
    lake.climateStation = 2;
    LAKES = {lake};
    const float d = 86400.0f;
    CLIMATE_STATIONS.hasData = {1, 1};
    CLIMATE_STATIONS.times = {{0.0f}, {0.0f, 1 * d, 2 * d, 3 * d}};
    CLIMATE_STATIONS.values = {{9.0f}, {-4.0f, 2.0f, 6.0f, 10.0f}};
    EVAPORATION_SERIES.read = true;
    EVAPORATION_SERIES.hasData = {0, 1};
    EVAPORATION_SERIES.times = {{}, {0.0f, 2 * d}};
    EVAPORATION_SERIES.values = {{}, {1.0f, 2.0f, 3.0f, 4.0f}};
    EVAPORATION_SERIES.columns = {0, 2};
    ASSERT_EQ(bgvier(), 0) << output();
    WellsWatersData& w = BGVIERDATA;
    ASSERT_EQ(w.stations, 2);
    ASSERT_EQ(w.intervals, 2);
    // Interval 1 walks the days starting at 0 and 1 day: (-4 + 2) / 2;
    // interval 2 the days at 1.5, 2.5 and 3.5 days: (2 + 6 + 10) / 3.
    EXPECT_FLOAT_EQ(w.mean(3, 1, 2), -1.0f);
    EXPECT_FLOAT_EQ(w.mean(2, 1, 2), 0.0f);
    EXPECT_FLOAT_EQ(w.mean(3, 2, 2), 6.0f);
    EXPECT_FLOAT_EQ(w.mean(2, 2, 2), 6.0f);
    EXPECT_FLOAT_EQ(w.mean(3, 1, 1), 9.0f);
    // Evaporation: rows at 0 (1, 2) and 2 days (3, 4).
    EXPECT_FLOAT_EQ(w.mean(4, 1, 2), 1.0f);
    EXPECT_FLOAT_EQ(w.mean(5, 1, 2), 2.0f);
    EXPECT_FLOAT_EQ(w.mean(4, 2, 2), (1.0f + 3.0f + 3.0f) / 3);
    EXPECT_FLOAT_EQ(w.mean(5, 2, 2), (2.0f + 4.0f + 4.0f) / 3);
    EXPECT_EQ(w.mean(1, 1, 2), 0.0f);
    EXPECT_EQ(w.mean(6, 2, 2), 0.0f);
}

}  // namespace
