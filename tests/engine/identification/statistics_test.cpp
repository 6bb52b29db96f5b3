// The observation statistics against values computed by hand: pairing of
// readings with interpolated computed heads, RMSE and the normalised RMSEs
// per layer, group, well and in total, discharges in the run's flow unit,
// partial densities, the deviation classes of the settings file, and the
// listing and point table of a span read back by shapelib.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "engine/identification/geoerr.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/identification/obscompare.h"
#include "foundation/base/runsettings.h"
#include "engine/identification/statistics.h"
#include "tests/support/store_fixture.h"

namespace {

namespace fs = std::filesystem;
using STATISTICS::STATE;

// Loaded hydrograph series of NG wells at the output times.
void series(GANGDATA::SavedSeries& s, int32_t ng, int32_t nt, const std::vector<std::vector<float>>& computed,
            const std::vector<std::vector<float>>& measured) {
    s = GANGDATA::SavedSeries{};
    s.allocated = true;
    s.rank = 3;
    s.extent = {ng, 2, nt, 0};
    s.values.assign(static_cast<size_t>(ng) * 2 * static_cast<size_t>(nt), MESSSTELLEN::kNoValue);
    for (int32_t w = 1; w <= ng; ++w)
        for (int32_t i = 1; i <= nt; ++i) {
            s.at(w, 1, i) = computed[static_cast<size_t>(w - 1)][static_cast<size_t>(i - 1)];
            if (!measured.empty()) s.at(w, 2, i) = measured[static_cast<size_t>(w - 1)][static_cast<size_t>(i - 1)];
        }
}

class Statistics : public StoreFixture {
  protected:
    const std::vector<float> times = {0.0f, 10.0f, 20.0f};

    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        tempDir();
        STATISTICS::reset();
        MODEL_SPOOL.l = 2;
        MODEL_SPOOL.codeForm = 1;
        // Well 1 in layer 1, group 1; well 2 in layer 2 (no group); well 3
        // of kind -1 (no head statistics); group 2 has no well.
        MESSSTELLEN::PEGSTAMM.allocated = true;
        MESSSTELLEN::PEGSTAMM.record.assign(3, MESSSTELLEN::T_PEGSTAMM{});
        auto& r = MESSSTELLEN::PEGSTAMM.record;
        r[0].name = "W1              ";
        r[0].code = 1;
        r[0].groups = {1, 0, 0};
        r[1].name = "W2              ";
        r[1].code = 2;
        r[2].name = "W3              ";
        r[2].code = 1;
        r[2].kind = -1;
        HASH_TABLE_INSTRUCTION::INITALIZE_HASH(MESSSTELLEN::GROUPS.table);
        MESSSTELLEN::GROUPS.names = {"north   ", "south   "};
        HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(MESSSTELLEN::GROUPS.table, "north   ", 1);
        HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(MESSSTELLEN::GROUPS.table, "south   ", 2);
        // Readings: well 1 at 0 (9), 5 (11), 20 (15) and before the first
        // output time (-1, not used); well 2 one reading at 10 (5); well 3
        // one reading.
        auto& v = MESSSTELLEN::PEGGUELT;
        v = MESSSTELLEN::ValidReadings{};
        v.allocated = true;
        v.depth = 4;
        v.points = 3;
        v.values.assign(4 * 3 * 3, MESSSTELLEN::kNoValue);
        const float readings[3][4][2] = {{{0, 9}, {5, 11}, {20, 15}, {-1, 3}},
                                         {{10, 5}, {-1e38f, 0}, {-1e38f, 0}, {-1e38f, 0}},
                                         {{10, 7}, {-1e38f, 0}, {-1e38f, 0}, {-1e38f, 0}}};
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 4; ++k) {
                v.at(k, 1, j) = readings[j - 1][k - 1][0];
                v.at(k, 2, j) = readings[j - 1][k - 1][1];
                v.at(k, 3, j) = 1.0f;
            }
        series(GANGDATA::PEGSAV, 3, 3, {{10, 12, 14}, {6, 6, 6}, {7, 8, 9}}, {});
        STATE.ng = 3;
        STATE.nl = 2;
        STATE.ngr = 2;
        STATE.nc = 0;
        STATE.layers.assign(6, STATISTICS::Record{});
        STATE.wells.assign(3, STATISTICS::Record{});
        STATE.wellDischarges.assign(3, STATISTICS::Record{});
        STATE.allocated = true;
        STATE.resultFolder = (tempDir() / "").string();
    }
    void TearDown() override {
        GANGDATA::PEGSAV = GANGDATA::PEQSAV = GANGDATA::PEMSAV = GANGDATA::SavedSeries{};
        MESSSTELLEN::resetPoints();
        StoreFixture::TearDown();
    }
    void calc(float t0, float t1) {
        STATISTICS::INIT_ARRAYS();
        int32_t status = 0;
        STATISTICS::CALC_STATS({t0, t1}, 3, times, status);
        ASSERT_EQ(status, 0);
    }
};

TEST_F(Statistics, HeadsPerLayerGroupWellAndTotalAgainstHandComputation) {
    calc(0.0f, 20.0f);
    // Well 1: pairs (9, 10), (11, 11), (15, 14): SS 2, RMSE sqrt(2/3).
    const STATISTICS::Record& w1 = STATE.wells[0];
    EXPECT_EQ(w1.pairs, 3);
    EXPECT_NEAR(w1.rmse, std::sqrt(2.0 / 3.0), 1e-5);
    EXPECT_NEAR(w1.meanMeasured, 35.0 / 3.0, 1e-5);
    EXPECT_NEAR(w1.meanComputed, 35.0 / 3.0, 1e-5);
    EXPECT_NEAR(w1.nrmseA, std::sqrt(2.0 / 3.0) / (35.0 / 3.0) * 100.0, 1e-4);
    EXPECT_NEAR(w1.nrmseM, std::sqrt(2.0 / 3.0) / 6.0 * 100.0, 1e-4);
    // Spreads about the measured mean M = 35/3.
    EXPECT_NEAR(w1.cross, 38.0 / 3.0, 1e-4);
    EXPECT_NEAR(w1.spreadMeasured, 56.0 / 3.0, 1e-4);
    EXPECT_NEAR(w1.spreadComputed, 26.0 / 3.0, 1e-4);
    // Well 2: one pair (5, 6): RMSE 1, NRMSE_A 20 %, no range: NRMSE_M 0,
    // measured spread 0.
    const STATISTICS::Record& w2 = STATE.wells[1];
    EXPECT_EQ(w2.pairs, 1);
    EXPECT_FLOAT_EQ(w2.rmse, 1.0f);
    EXPECT_NEAR(w2.nrmseA, 20.0, 1e-4);
    EXPECT_EQ(w2.nrmseM, 0.0f);
    EXPECT_EQ(w2.spreadMeasured, 0.0f);
    // Well 3 (kind -1) takes no part.
    EXPECT_EQ(STATE.wells[2].pairs, 0);
    // Layers: 0 empty, 1 well 1, 2 well 2; total: 4 pairs, SS 3.
    EXPECT_EQ(STATE.layer(0).pairs, 0);
    EXPECT_EQ(STATE.layer(1).pairs, 3);
    EXPECT_EQ(STATE.layer(1).wells, 1);
    EXPECT_EQ(STATE.layer(2).pairs, 1);
    const STATISTICS::Record& all = STATE.layer(3);
    EXPECT_EQ(all.wells, 2);
    EXPECT_EQ(all.pairs, 4);
    EXPECT_NEAR(all.rmse, std::sqrt(3.0 / 4.0), 1e-5);
    EXPECT_NEAR(all.meanMeasured, 10.0, 1e-5);
    // Group 1 holds well 1.
    EXPECT_EQ(STATE.layer(4).pairs, 3);
}

TEST_F(Statistics, EmptyGroupKeepsResetValuesAndAPeriodSelectsItsReadings) {
    calc(0.0f, 20.0f);
    const STATISTICS::Record& g2 = STATE.layer(5);
    EXPECT_EQ(g2.pairs, 0);
    EXPECT_EQ(g2.rmse, 0.0f);
    EXPECT_EQ(g2.maxMeasured, -1e38f);
    EXPECT_EQ(g2.minMeasured, 1e38f);
    // The period (4, 12) holds the readings at 5 and 10 only.
    calc(4.0f, 12.0f);
    EXPECT_EQ(STATE.wells[0].pairs, 1);
    EXPECT_EQ(STATE.wells[1].pairs, 1);
    EXPECT_EQ(STATE.layer(3).pairs, 2);
}

TEST_F(Statistics, AReadingPairsWithTheFirstIntervalWhoseComputedHeadsExist) {
    // The computed head of well 1 at the second output time is missing: the
    // reading at 5 pairs with (10, 20] and is extrapolated back along it,
    // the one at 0 likewise.
    GANGDATA::PEGSAV.at(1, 1, 2) = MESSSTELLEN::kNoValue;
    float y = 0.0f;
    EXPECT_EQ(OBSCOMPARE::pairReading(1, 5.0f, times, 3, 0.0f, 20.0f, y), 0);
    GANGDATA::PEGSAV.at(1, 1, 2) = 12.0f;
    EXPECT_EQ(OBSCOMPARE::pairReading(1, 0.0f, times, 3, 0.0f, 20.0f, y), 2);
    EXPECT_FLOAT_EQ(y, 10.0f);
    EXPECT_EQ(OBSCOMPARE::pairReading(1, 20.5f, times, 3, 0.0f, 30.0f, y), 0);
    EXPECT_EQ(OBSCOMPARE::pairReading(1, 5.0f, times, 1, 0.0f, 30.0f, y), 0) << "one output time: no pair";
}

TEST_F(Statistics, DischargesAreShownInTheFlowUnitWithExtremesInCubicMetresPerSecond) {
    MODEL_TIME.flowUnit = 4;
    series(GANGDATA::PEQSAV, 3, 3, {{9, 1.5f, 2.0f}, {-1e38f, -1e38f, -1e38f}, {-1e38f, -1e38f, -1e38f}},
           {{9, 1.0f, 2.0f}, {-1e38f, -1e38f, -1e38f}, {-1e38f, -1e38f, -1e38f}});
    calc(0.0f, 20.0f);
    const STATISTICS::Record& r = STATE.wellDischarges[0];
    ASSERT_EQ(r.pairs, 2) << "the first output time takes no part";
    EXPECT_NEAR(r.meanMeasured, 1.5 * 86400.0, 0.1);
    EXPECT_NEAR(r.meanComputed, 1.75 * 86400.0, 0.1);
    EXPECT_NEAR(r.rmse, std::sqrt(0.25 / 2.0) * 86400.0, 0.1);
    EXPECT_FLOAT_EQ(r.maxMeasured, 2.0f);
    EXPECT_FLOAT_EQ(r.minMeasured, 1.0f);
    EXPECT_NEAR(r.nrmseM, std::sqrt(0.25 / 2.0) / 1.0 * 100.0, 1e-3);
    EXPECT_EQ(STATE.dischargeTotal.wells, 1);
    EXPECT_EQ(STATE.dischargeTotal.pairs, 2);
}

// The normalised RMSEs of a well's discharges in the flow unit m3/d: the
// readings' range counts where it exceeds 0.01 m3/d, as a head's range does
// in m, whatever it is in m3/s. Readings 100 and 170 m3/d against 110 and
// 160: RMSE sqrt((10^2 + 10^2) / 2) = 10 m3/d, 10 / 135 = 7.407 % of the
// mean, 10 / 70 = 14.286 % of the range; readings 100.000 and 100.008 m3/d
// (a range of 0.008) against 100.004 and 100.004: 0.004 m3/d, no range.
// The 0.01 is one of the flow unit for the mean as for the range: readings
// of 5e-4 and 7e-4 m3/s (43.2 and 60.48 m3/d) against 6e-4 (51.84 m3/d)
// have an RMSE of 1e-4 m3/s and, their mean and range within 0.01 m3/s,
// no NRMSE in a run in m3/s; in m3/d the RMSE 8.64 m3/d is 16.667 % of
// the mean 51.84 and 50 % of the range 17.28.
TEST_F(Statistics, DischargeRangesCountInTheFlowUnit) {
    struct Case {
        const char* name;
        int32_t flowUnit;                                 // 1 m3/s, 4 m3/d
        float measured1, measured2, computed1, computed2;  // in the flow unit
        double rmse, nrmseA, nrmseM;
    };
    const Case cases[] = {
        {"range of 70 m3/d", 4, 100.0f, 170.0f, 110.0f, 160.0f, 10.0, 10.0 / 135.0 * 100.0, 10.0 / 70.0 * 100.0},
        {"range of 0.008 m3/d", 4, 100.0f, 100.008f, 100.004f, 100.004f, 0.004, 0.004 / 100.004 * 100.0, 0.0},
        {"small flows in m3/s", 1, 5e-4f, 7e-4f, 6e-4f, 6e-4f, 1e-4, 0.0, 0.0},
        {"the same flows in m3/d", 4, 43.2f, 60.48f, 51.84f, 51.84f, 8.64, 8.64 / 51.84 * 100.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MODEL_TIME.flowUnit = c.flowUnit;
        const float d = c.flowUnit == 4 ? 86400.0f : 1.0f;
        series(GANGDATA::PEQSAV, 3, 3,
               {{9, c.computed1 / d, c.computed2 / d}, {-1e38f, -1e38f, -1e38f}, {-1e38f, -1e38f, -1e38f}},
               {{9, c.measured1 / d, c.measured2 / d}, {-1e38f, -1e38f, -1e38f}, {-1e38f, -1e38f, -1e38f}});
        calc(0.0f, 20.0f);
        const STATISTICS::Record& r = STATE.wellDischarges[0];
        ASSERT_EQ(r.pairs, 2);
        // Single precision leaves the readings of m3/s some 1e-5 m3/d.
        EXPECT_NEAR(r.rmse, c.rmse, 1e-2 * c.rmse);
        EXPECT_NEAR(r.nrmseA, c.nrmseA, 1e-2 * c.nrmseA);
        EXPECT_NEAR(r.nrmseM, c.nrmseM, 1e-2 * c.nrmseM);
    }
}

TEST_F(Statistics, PartialDensitiesIncludeWellsOfKindMinusOne) {
    STATE.nc = 1;
    STATE.densities.assign(4, STATISTICS::Record{});
    auto& s = GANGDATA::PEMSAV;
    s = GANGDATA::SavedSeries{};
    s.allocated = true;
    s.rank = 4;
    s.extent = {3, 2, 1, 3};
    s.values.assign(18, 0.0f);
    // Well 3 (kind -1): measured 2, 4 (and 0 at the first time: no value),
    // computed 3, 3.
    s.at(3, 2, 1, 2) = 2.0f;
    s.at(3, 1, 1, 2) = 3.0f;
    s.at(3, 2, 1, 3) = 4.0f;
    s.at(3, 1, 1, 3) = 3.0f;
    calc(0.0f, 20.0f);
    const STATISTICS::Record& r = STATE.density(1, 3);
    EXPECT_EQ(r.pairs, 2);
    EXPECT_FLOAT_EQ(r.rmse, 1.0f);
    EXPECT_FLOAT_EQ(r.meanMeasured, 3.0f);
    EXPECT_EQ(STATE.density(1, 4).pairs, 2);
    EXPECT_FLOAT_EQ(STATE.density(1, 4).rmse, 1.0f);
}

TEST(StatisticsClasses, ClassLinesThresholdsAndDateKeys) {
    struct Case {
        std::string line;
        int32_t skip;
        float threshold;
        int32_t symbol, colour;
    };
    const std::vector<Case> cases = {
        {"< 1.         10   1", 2, 1.0f, 10, 1},
        {">=3.         21   7", 2, 3.0f, 21, 7},
        {"  < 1         10   2", 4, 0.00001f, 10, 2},  // no point: five implied decimals
        {"  >=2.5        5  12", 4, 2.5f, 5, 12},
    };
    for (const Case& c : cases) {
        STATISTICS::DeviationClass d;
        EXPECT_TRUE(STATISTICS::readClassLine(c.line, c.skip, d)) << c.line;
        EXPECT_NEAR(d.threshold, c.threshold, 1e-9) << c.line;
        EXPECT_EQ(d.symbol, c.symbol) << c.line;
        EXPECT_EQ(d.colour, c.colour) << c.line;
    }
    STATISTICS::DeviationClass d{9.0f, 8, 7};
    EXPECT_FALSE(STATISTICS::readClassLine("< x.         10   1", 2, d));
    EXPECT_EQ(d.symbol, 8) << "items not read keep their values";
    const std::vector<STATISTICS::DeviationClass> classes(STATISTICS::kDefaultClasses.begin(),
                                                          STATISTICS::kDefaultClasses.end());
    EXPECT_EQ(STATISTICS::classOf(classes, 0.5f), 1);
    EXPECT_EQ(STATISTICS::classOf(classes, 1.0f), 1) << "a deviation equal to a threshold falls into its class";
    EXPECT_EQ(STATISTICS::classOf(classes, 2.0f), 2);
    EXPECT_EQ(STATISTICS::classOf(classes, 3.5f), 3);
    EXPECT_EQ(STATISTICS::dateKey("15.03.2020"), "20200315  ");
    EXPECT_EQ(STATISTICS::spanStem("20200101", "20200630", false), "error_20200101_20200630");
}

TEST_F(Statistics, SettingsFileIsCreatedAndItsDataLinesChooseTheClasses) {
    int32_t status = 0;
    STATISTICS::CHECK_CFG("", "", true, status);
    ASSERT_TRUE(fs::exists("error.cfg"));
    EXPECT_EQ(STATE.classCount, 3);
    // One data line: the defaults; eight: the first six.
    std::ofstream("error_a_b.cfg") << "* one\n  < 2.         11   4\n";
    STATISTICS::CHECK_CFG("a", "b", false, status);
    EXPECT_EQ(STATE.classCount, 3);
    EXPECT_FLOAT_EQ(STATE.classes[0].threshold, 1.0f);
    std::ofstream out("error_c_d.cfg");
    for (int k = 1; k <= 8; ++k) out << "  < " << k << ".         1" << k << "   " << k << "\n";
    out.close();
    STATISTICS::CHECK_CFG("c", "d", false, status);
    EXPECT_EQ(STATE.classCount, 6);
    EXPECT_FLOAT_EQ(STATE.classes[5].threshold, 6.0f);
    EXPECT_EQ(STATE.classes[5].symbol, 16);
}

TEST_F(Statistics, ListingAndTableOfASpanReadBackByShapelib) {
    calc(0.0f, 20.0f);
    int32_t status = 0;
    STATISTICS::CHECK_CFG("", "", true, status);
    const std::string blank(10, ' ');
    STATISTICS::ERROR_TXT(blank, blank, blank, blank, true, status);
    ASSERT_EQ(status, 0) << output();
    STATISTICS::ERROR_DBF(blank, blank, blank, blank, true, status);
    ASSERT_EQ(status, 0) << output();
    std::ifstream in("error.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Overall statistics"), std::string::npos);
    EXPECT_NE(text.str().find("W1              "), std::string::npos);
    // The listing is 8-bit text of the Western character set: the column
    // head's superscript two is its one byte 0xB2, not UTF-8's 0xC2 0xB2.
    EXPECT_NE(text.str().find("NRMSE_M   R\xB2 mult"), std::string::npos);
    EXPECT_EQ(text.str().find("\xC2\xB2"), std::string::npos);

    DBFHandle t = DBFOpen("error.dbf", "rb");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(DBFGetFieldCount(t), 26);
    ASSERT_EQ(DBFGetRecordCount(t), 2) << "wells without head pairs get no record";
    const int rmse = DBFGetFieldIndex(t, "RMSE");
    const int r2 = DBFGetFieldIndex(t, "R2_MULT");
    EXPECT_NEAR(DBFReadDoubleAttribute(t, 0, rmse), std::sqrt(2.0 / 3.0), 1e-3);
    EXPECT_NEAR(DBFReadDoubleAttribute(t, 0, r2), (38.0 / 3) * (38.0 / 3) / ((56.0 / 3) * (26.0 / 3)), 1e-3);
    EXPECT_TRUE(DBFIsAttributeNULL(t, 1, r2)) << "a single pair has no measured spread";
    EXPECT_EQ(std::string(DBFReadStringAttribute(t, 1, DBFGetFieldIndex(t, "ASCI1"))), "rmse :   1.00 m");
    EXPECT_EQ(DBFReadIntegerAttribute(t, 0, DBFGetFieldIndex(t, "SYM")), 10);
    EXPECT_EQ(DBFReadIntegerAttribute(t, 0, DBFGetFieldIndex(t, "COL")), 1);
    EXPECT_EQ(DBFReadIntegerAttribute(t, 1, DBFGetFieldIndex(t, "COL")), 1) << "RMSE 1 falls into class 1";
    DBFClose(t);
}

// The numbers of the point table by the one rule of a number in a field:
// as before where they fit, with fewer decimals where their field is too
// narrow for them, and where it is too narrow even without them in a
// field widened for them; read back by shapelib with the values computed.
TEST_F(Statistics, NumbersThatDoNotFitTheirFieldsTakeFewerDecimalsOrAWiderOne) {
    struct Case {
        float x;          // the coordinate of well 1
        float shift;      // added to well 1's computed heads
        int hberWidth;    // the width of H_BER and DIFF
        const char* hber; // H_BER of well 1 as the table holds it
        const char* x11;  // X of well 1
    };
    const Case cases[] = {
        {4500000.5, 0.0f, 8, "  11.667", "4500000.500"},     // fits: the layout as it was
        {12345678.0, -1250.0f, 8, "-1238.33", "12345678.00"},  // fewer decimals
        {-12345678.0, 1.0e8f, 9, "100000024", "-12345678.0"},  // a wider field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hber);
        MESSSTELLEN::PEGSTAMM.record[0].x = c.x;
        series(GANGDATA::PEGSAV, 3, 3, {{10 + c.shift, 12 + c.shift, 14 + c.shift}, {6, 6, 6}, {7, 8, 9}}, {});
        calc(0.0f, 20.0f);
        int32_t status = 0;
        STATISTICS::CHECK_CFG("", "", true, status);
        const std::string blank(10, ' ');
        STATISTICS::ERROR_DBF(blank, blank, blank, blank, true, status);
        ASSERT_EQ(status, 0) << output();
        DBFHandle t = DBFOpen("error.dbf", "rb");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(DBFGetRecordCount(t), 2);
        int width = 0, decimals = 0;
        const int hber = DBFGetFieldIndex(t, "H_BER"), diff = DBFGetFieldIndex(t, "DIFF"), x = DBFGetFieldIndex(t, "X");
        DBFGetFieldInfo(t, hber, nullptr, &width, &decimals);
        EXPECT_EQ(width, c.hberWidth);
        EXPECT_EQ(decimals, 3);
        DBFGetFieldInfo(t, x, nullptr, &width, &decimals);
        EXPECT_EQ(width, 11);
        EXPECT_EQ(std::string(DBFReadStringAttribute(t, 0, x)), FIXEDTEXT::trimLeft(c.x11));
        EXPECT_NEAR(DBFReadDoubleAttribute(t, 0, x), c.x, 0.01);
        // The mean computed head at the readings 0, 5 and 20: (10 + 11 + 14) / 3
        // + shift.
        EXPECT_NEAR(DBFReadDoubleAttribute(t, 0, hber), 35.0 / 3.0 + c.shift, std::fabs(c.shift) * 1e-6 + 0.01);
        EXPECT_NEAR(DBFReadDoubleAttribute(t, 0, diff),
                    static_cast<double>(STATE.wells[0].meanComputed) - STATE.wells[0].meanMeasured, 0.5);
        // Well 2 keeps its numbers.
        EXPECT_NEAR(DBFReadDoubleAttribute(t, 1, hber), 6.0, 1e-9);
        DBFClose(t);
        std::ifstream in("error.dbf", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(bytes.find(c.hber), std::string::npos);
        EXPECT_EQ(bytes.find('*'), std::string::npos);
    }
}

}  // namespace
