// The relations of standing waters: level-area points with their zero-area
// points, global rows, the records of the lakes, the raised head limits and
// initial levels, evaporation factors, and every message.
#include "tests/support/boundary_fixture.h"
#include "engine/input/climate_stations.h"
#include "engine/input/lakes.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"

namespace {

using boundarytest::RastRow;

// A fixed head (1) and the lakes see (2), sea (3) and pit (4).
std::vector<RastRow> boundaries() {
    return {
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1"},
        {.name = "see", .mg = "0", .art = "s", .steu = "h", .hmin = "5", .hmax = "50"},
        {.name = "see", .is = "5", .jz = "5", .mg = "1", .art = "s", .d_r = "1"},
        {.name = "sea", .mg = "0", .art = "s", .steu = "h"},
        {.name = "sea", .is = "6", .jz = "5", .mg = "1", .art = "s", .d_r = "1"},
        {.name = "pit", .mg = "0", .art = "s", .steu = "h"},
        {.name = "pit", .is = "7", .jz = "5", .mg = "1", .art = "s", .d_r = "1"},
    };
}

// A row: name, hres, flaeche, fexp, zehr, rla, fevap, iklim, com.
using LakeRow = std::vector<std::string>;

class LakesTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        ASSERT_EQ(readRast(boundaries(), false), 0) << output();
        // The initial levels as the time series leave them.
        int32_t index = 0;
        int32_t status = 0;
        MEMDEF("geobgh", 4, 4, 3, 0, 0, 0, index, status);
        MEMWTR(index, std::vector<float>{8.0f, 30.0f, -1e38f}, status);
        ASSERT_EQ(status, 0);
        console_.clear();
    }
    int32_t readRest(const std::vector<LakeRow>& rows, bool withRla = true) {
        std::vector<dbtest::Field> fields = {
            {"NAME", 'C', 12},    {"HRES", 'N', 10, 3}, {"FLAECHE", 'N', 12, 3},
            {"FEXP", 'N', 4},     {"ZEHR", 'N', 8, 3},  {"RLA", 'N', 8, 2},
            {"FEVAP", 'N', 6, 2}, {"IKLIM", 'N', 4},    {"COM", 'C', 10}};
        std::vector<std::vector<std::string>> texts = rows;
        if (!withRla) {
            fields.erase(fields.begin() + 5);
            for (auto& t : texts) t.erase(t.begin() + 5);
        }
        projecttest::writeTable(data("demorest.dbf"), fields, texts);
        int32_t slot = entry("#restlo", "demorest.dbf", false, 2);
        int32_t status = 0;
        READREST(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, status);
        return status;
    }
};

TEST_F(LakesTest, RelationsGlobalRowsAndLakeRecords) {
    const int32_t status = readRest({
        {"see", "0", "5", "5", "2", "50", "1.2", "3", "global"},
        {"see", "10", "100", "", "", "", "", "", ""},
        {"see", "12", "200", "", "1", "", "", "", ""},
        {"sea", "20", "50", "", "3", "", "", "", ""},
        {"sea", "21", "60", "", "", "", "", "", ""},
        {"pit", "5", "0", "", "", "", "", "", ""},
        {"xxx", "1", "1", "", "", "", "", "", "muster"},
    });
    // The single point of pit is too few, twice.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(occurrences("Remaining mining pit pit : Too few values found."), 2u) << output();
    const std::vector<float> level = reals("geofst"), area = reals("geofre"), loss = reals("geozre");
    EXPECT_EQ(level, (std::vector<float>{10.0f, 10.05f, 12.0f, 20.0f, 20.05f, 21.0f, 5.0f}));
    EXPECT_EQ(area, (std::vector<float>{0.0f, 100.0f, 200.0f, 0.0f, 50.0f, 60.0f, 0.0f}));
    EXPECT_FLOAT_EQ(loss[2], 1e-9f);
    EXPECT_FLOAT_EQ(loss[4], 3e-9f);
    // Number and first position of each relation.
    EXPECT_EQ(word(2, 11), 3);
    EXPECT_EQ(word(2, 12), 1);
    EXPECT_EQ(word(3, 11), 3);
    EXPECT_EQ(word(3, 12), 4);
    EXPECT_EQ(word(4, 11), 1);
    EXPECT_EQ(word(4, 12), 7);
    // The lower head limit of see rises to its lowest level, and its
    // initial level to that limit; sea has no limit and keeps its level.
    EXPECT_FLOAT_EQ(realWord(2, 9), 10.0f);
    EXPECT_EQ(reals("geobgh"), (std::vector<float>{10.0f, 30.0f, -1e38f}));
    // The global row's values; without climate series the global runoff.
    ASSERT_EQ(LAKES.size(), 3u);
    EXPECT_FLOAT_EQ(LAKES[0].fixedArea, 5e5f);
    EXPECT_FLOAT_EQ(LAKES[0].fixedLoss, 2e-9f);
    EXPECT_FALSE(LAKES[0].noLoss);
    EXPECT_FLOAT_EQ(LAKES[0].runoff, 0.25f);
    EXPECT_EQ(LAKES[0].climateStation, 3);
    EXPECT_FLOAT_EQ(LAKES[0].lowestLevel, 10.0f);
    EXPECT_FLOAT_EQ(LAKES[1].lowestLevel, 20.0f);
    // One factor per point, the global one in place of the default, and the
    // last one once more.
    EXPECT_EQ(LAKES[0].evaporation, (std::vector<float>{1.2f, 1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(LAKES[1].evaporation, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}

// The boundaries page's example: a row of losses (100 x 10^4 m2, zehr 0)
// before the rows (80, 10 x 10^2), (90, 400 x 10^2), (100, 1200 x 10^2),
// (110, 10000 x 10^2): the first row's level gets a point of area 0 and
// its area lies 0.05 m higher; the other rows are points as they are.
TEST_F(LakesTest, AFirstAreaAfterTheRowOfLossesLiesFiveCentimetresAboveAZeroPoint) {
    readRest({{"see", "0", "100", "4", "0", "", "", "", ""},
              {"see", "80", "10", "2", "", "", "", "", ""},
              {"see", "90", "400", "2", "", "", "", "", ""},
              {"see", "100", "1200", "2", "", "", "", "", ""},
              {"see", "110", "10000", "2", "", "", "", "", ""}});
    EXPECT_EQ(reals("geofst"), (std::vector<float>{80.0f, 80.05f, 90.0f, 100.0f, 110.0f}));
    EXPECT_EQ(reals("geofre"), (std::vector<float>{0.0f, 1000.0f, 40000.0f, 120000.0f, 1000000.0f}));
    EXPECT_EQ(word(2, 11), 5);
    EXPECT_EQ(word(2, 12), 1);
    EXPECT_FLOAT_EQ(LAKES[0].fixedArea, 1e6f);
    EXPECT_TRUE(LAKES[0].noLoss);
    EXPECT_FLOAT_EQ(LAKES[0].lowestLevel, 80.0f);
}

TEST_F(LakesTest, InitialLevelRisesToTheLimit) {
    int32_t status = 0;
    MEMWTR(MEMNR("geobgh"), std::vector<float>{0.0f, 3.0f, -1e38f}, status);
    ASSERT_EQ(readRest({{"see", "10", "100", "", "", "", "", "", ""},
                        {"see", "12", "200", "", "", "", "", "", ""}}),
              -1);
    EXPECT_EQ(reals("geobgh"), (std::vector<float>{10.0f, 3.0f, -1e38f}));
}

TEST_F(LakesTest, RelationsOfAnyLengthAreKeptWhole) {
    // A lake of 1500 points and one of 1200: beyond the first size of 1000
    // doubled once, and beyond 1000 points of one lake.
    std::vector<LakeRow> rows;
    for (int i = 0; i < 1500; ++i)
        rows.push_back({"see", std::to_string(10 + i), std::to_string(i), "", "", "", "", "", ""});
    for (int i = 0; i < 1200; ++i)
        rows.push_back({"sea", std::to_string(10 + i), std::to_string(i), "", "", "", "", "", ""});
    EXPECT_EQ(readRest(rows), -1);  // pit has no relation
    const std::vector<float> level = reals("geofst");
    ASSERT_EQ(level.size(), 2700u);
    EXPECT_EQ(word(2, 11), 1500);
    EXPECT_EQ(word(3, 11), 1200);
    EXPECT_EQ(word(3, 12), 1501);
    EXPECT_FLOAT_EQ(level.back(), 1209.0f);
    EXPECT_EQ(LAKES[0].evaporation.size(), 1501u);
}

TEST_F(LakesTest, GlobalRowOnlyKeepsTheRecordsWords) {
    const int32_t before = word(3, 11);
    readRest({{"sea", "0", "7", "", "0", "", "", "", ""}});
    EXPECT_EQ(word(3, 11), before);
    EXPECT_TRUE(LAKES[1].noLoss);
    EXPECT_EQ(LAKES[1].climateStation, 1);
    EXPECT_EQ(MEMNR("geofst"), 0);
}

TEST_F(LakesTest, SplitRowsCloseTheWaterTwice) {
    readRest({{"see", "10", "0", "", "", "", "", "", ""},
              {"see", "11", "5", "", "", "", "", "", ""},
              {"sea", "20", "0", "", "", "", "", "", ""},
              {"see", "12", "0", "", "", "", "", "", ""},
              {"see", "13", "6", "", "", "", "", "", ""}});
    // The second group of see follows the relation of sea; the first stays
    // without a reference.
    EXPECT_EQ(reals("geofst"), (std::vector<float>{10.0f, 11.0f, 20.0f, 12.0f, 13.0f}));
    EXPECT_EQ(word(2, 12), 4);
    EXPECT_EQ(word(2, 11), 2);
    EXPECT_EQ(LAKES[0].evaporation.size(), 5u);
}

TEST_F(LakesTest, Messages) {
    struct Case {
        const char* what;
        std::vector<LakeRow> rows;
        std::function<void()> prepare;
        const char* text;
        size_t count;
    };
    const Case cases[] = {
        {"runoff above 100",
         {{"see", "0", "1", "", "", "150", "", "", ""}},
         [] {},
         "Value for RLA must be between 0 and 100 (standing water see )",
         1},
        {"evaporation factor above 10",
         {{"see", "0", "1", "", "", "", "12", "", ""}},
         [] {},
         "Value for FEVAP must be between 0 and 10 (standing water see )",
         1},
        {"unknown water",
         {{"zzz", "1", "1", "", "", "", "", "", ""}},
         [] {},
         "Surface waters were not found.",
         1},
        {"equal levels",
         {{"see", "10", "0", "", "", "", "", "", ""},
          {"see", "10", "5", "", "", "", "", "", ""},
          {"see", "12", "6", "", "", "", "", "", ""}},
         [] {},
         "h-/v-sequence is not increasing monotonously at see",
         1},
        {"level and area falling at one point",
         {{"see", "10", "0", "", "", "", "", "", ""},
          {"see", "11", "5", "", "", "", "", "", ""},
          {"see", "11", "4", "", "", "", "", "", ""}},
         [] {},
         "h-/v-sequence is not increasing monotonously at see",
         2},
        {"no runoff with climate series",
         {{"see", "0", "1", "", "", "0", "", "", ""}},
         [] { CLIMATE_STATIONS.read = true; },
         "No definition of surface runoff found for standing water see",
         1},
        {"global and point evaporation factors",
         {{"see", "0", "1", "", "", "", "2", "", ""}, {"see", "10", "5", "", "", "", "3", "", ""}},
         [] {},
         "Simultansously defined values for global und water level dependend",
         2},
        {"two points only",
         {{"see", "10", "5", "", "", "", "", "", ""}},
         [] {},
         "Remaining mining pit see : Too few values found.",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.prepare();
        EXPECT_EQ(readRest(c.rows), -1);
        EXPECT_EQ(occurrences(c.text), c.count) << output();
    }
}

TEST_F(LakesTest, UnknownWaterInAPartialModelIsPassedOver) {
    MODEL_SECTION.subModel = true;
    EXPECT_EQ(readRest({{"zzz", "1", "1", "", "", "", "", "", ""}}), -1);
    EXPECT_EQ(occurrences("Surface waters were not found."), 0u);
}

TEST_F(LakesTest, ClimateStationWithoutDataEndsTheInput) {
    CLIMATE_STATIONS.read = true;
    CLIMATE_STATIONS.hasData = {1, 1};
    EVAPORATION_SERIES.read = true;
    EVAPORATION_SERIES.hasData = {1, 0};
    EXPECT_GT(readRest({{"see", "0", "1", "", "", "10", "", "2", ""},
                        {"sea", "0", "1", "", "", "10", "", "1", ""}}),
              0);
    EXPECT_NE(output().find("The climate station    2 has no entries in klim.dbf or evap.dbf"),
              std::string::npos)
        << output();
    EXPECT_EQ(traceback(), "INPWAR|READREST|");
}

TEST_F(LakesTest, RunoffFromTheTableWithClimateSeries) {
    CLIMATE_STATIONS.read = true;
    RUN.control.rlLan = true;
    RUN.control.rlLanFraction = 0.4f;
    readRest({{"see", "0", "1", "", "", "30", "", "", ""}, {"sea", "0", "1", "", "", "0", "", "", ""}});
    EXPECT_FLOAT_EQ(LAKES[0].runoff, 0.3f);
    EXPECT_FLOAT_EQ(LAKES[1].runoff, 0.4f);
    // A table without the field rla takes the global fraction.
    readRest({{"see", "0", "1", "", "", "30", "", "", ""}}, false);
    EXPECT_FLOAT_EQ(LAKES[0].runoff, 0.4f);
}

}  // namespace
