// The lysimeter table: the recharge-class series with their depth points,
// entry times, climatic water balance and percolation rates, the entries
// added from before and after the period, the concentrations of the
// recharge water, and the tables that are warned about.
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/build_input.h"
#include "engine/input/climate_stations.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "transport_fixture.h"

namespace {

using projecttest::writeTable;
using Rows = std::vector<std::vector<std::string>>;

constexpr double kDay = 86400.0;
constexpr float kMmPerDay = static_cast<float>(0.001 / kDay);

class LysimeterTable : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.startTime = 10.0 * kDay;
        MODEL_TIME.runLength = 40.0 * kDay;
        RUN.control.groundwaterFunctions = 2;
        // A climate grid of days 0 to 50: balance of day d is d mm.
        CLIMATE_STATIONS.read = true;
        CLIMATE_STATIONS.hasData = {1};
        CLIMATE_STATIONS.columns = {2};
        CLIMATE_STATIONS.times = {{}};
        CLIMATE_STATIONS.values = {{}};
        for (int d = 0; d <= 50; ++d) {
            CLIMATE_STATIONS.times[0].push_back(static_cast<float>(d * kDay));
            CLIMATE_STATIONS.values[0].push_back(static_cast<float>(d + 1) * kMmPerDay);
            CLIMATE_STATIONS.values[0].push_back(kMmPerDay);
        }
        CLIMATE_TIME_GRID.station = 1;
        CLIMATE_TIME_GRID.times = CLIMATE_STATIONS.times[0];
    }
    int32_t lysimeter(const Rows& rows, int32_t solutes = 0) {
        std::vector<dbtest::Field> fields = {{"IGWF", 'N', 4}, {"ZEIT", 'N', 8, 1}, {"GWN", 'N', 8, 2}};
        if (solutes > 0) {
            fields.push_back({"MIG1", 'N', 8, 3});
            fields.push_back({"MIG1E", 'N', 3});
        }
        fields.push_back({"COM", 'C', 10});
        writeTable(data("demolysi.dbf"), fields, rows);
        return read(READLYSI, "#lysime", "demolysi.dbf", solutes);
    }
    static const T_GWFU& record(int32_t k) { return RECHARGE_FUNCTIONS.records.at(static_cast<size_t>(k - 1)); }
    static std::vector<float> days(std::initializer_list<double> d) {
        std::vector<float> t;
        for (double x : d) t.push_back(static_cast<float>(x * kDay));
        return t;
    }
};

TEST_F(LysimeterTable, SeriesPerClass) {
    ASSERT_EQ(lysimeter({{"1", "0", "0.8", ""},
                         {"1", "0", "3.0", ""},
                         {"1", "5", "99", ""},    // before the period: put in front
                         {"1", "20", "10", ""},
                         {"1", "30", "20", ""},
                         {"1", "40", "5", ""},
                         {"9", "1", "1", "muster"},
                         {"2", "10", "4", ""},
                         {"2", "20", "4", ""},
                         {"2", "45", "1", ""},    // after the period: an entry while fewer than 2
                         {"2", "60", "1", ""}}),  // and after the end once there are two
              0)
        << output();
    ASSERT_TRUE(RECHARGE_FUNCTIONS.allocated);
    ASSERT_TRUE(RECHARGE_FUNCTIONS.lysimeter);
    const T_GWFU& a = record(1);
    EXPECT_EQ(a.depths, (std::vector<float>{0.8f, 3.0f}));
    EXPECT_EQ(a.times, days({5, 20, 30, 40}));
    ASSERT_EQ(a.rates.size(), 8u);
    // Percolation: 99 mm over 15 days, 10 mm over 10 days, 20 mm over 10.
    EXPECT_FLOAT_EQ(a.rates[1], 99.0f / 15 * kMmPerDay);
    EXPECT_FLOAT_EQ(a.rates[3], 1.0f * kMmPerDay);
    EXPECT_FLOAT_EQ(a.rates[5], 2.0f * kMmPerDay);
    EXPECT_EQ(a.rates[7], a.rates[5]);
    // Climatic water balance: the mean of days 20 to 29 is 24.5 mm/d.
    EXPECT_NEAR(a.rates[2], 24.5 * kMmPerDay, 1e-5 * 24.5 * kMmPerDay);
    EXPECT_EQ(a.rates[6], a.rates[4]);
    const T_GWFU& b = record(2);
    EXPECT_EQ(b.depths, (std::vector<float>{0.5f, 2.5f}));
    EXPECT_EQ(b.times, days({10, 20, 45}));
    EXPECT_FALSE(RECHARGE_FUNCTIONS.concentrationsPresent);
}

// In a run of calendar dates a depth record has no date: blank, or zeros
// as GDAL writes an empty date ("00000000").
TEST_F(LysimeterTable, DepthRecordsWithAnEmptyDateOfZeros) {
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.03.2021";
    GEODAD(date, MODEL_REFERENCE_DATE, 1);
    RUN.control.groundwaterFunctions = 1;
    const std::vector<dbtest::Field> fields = {{"IGWF", 'N', 4}, {"DATUM", 'D', 8}, {"GWN", 'N', 8, 2}, {"COM", 'C', 10}};
    for (const char* empty : {"", "00000000"}) {
        SCOPED_TRACE(std::string("date '") + empty + "'");
        RECHARGE_FUNCTIONS = RechargeFunctions{};
        writeTable(data("demolysi.dbf"), fields,
                   {{"1", empty, "0.8", ""}, {"1", empty, "3.0", ""}, {"1", "20210321", "10", ""},
                    {"1", "20210331", "20", ""}});
        ASSERT_EQ(read(READLYSI, "#lysime", "demolysi.dbf", 0), 0) << output();
        const T_GWFU& a = record(1);
        EXPECT_EQ(a.depths, (std::vector<float>{0.8f, 3.0f}));
        EXPECT_EQ(a.times, days({20, 30}));
        ASSERT_GE(a.rates.size(), 2u);
        EXPECT_FLOAT_EQ(a.rates[1], 1.0f * kMmPerDay);
    }
    MODEL_REFERENCE_DATE = 0.0;
}

TEST_F(LysimeterTable, ConcentrationsOfTheRechargeWater) {
    MODEL_TIME.densityUnit = 3;  // mg/l
    RUN.control.groundwaterFunctions = 1;
    ASSERT_EQ(lysimeter({{"1", "10", "1", "2.5", "-3", ""}, {"1", "40", "1", "4", "0", ""}}, 1), 0) << output();
    EXPECT_TRUE(RECHARGE_FUNCTIONS.concentrationsPresent);
    const std::vector<float>& c = record(1).concentrations;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(c[0], 2.5e-6f);
    EXPECT_FLOAT_EQ(c[1], 4e-3f);
}

TEST_F(LysimeterTable, WarnedTables) {
    struct Case {
        const char* what;
        int32_t classes;
        Rows rows;
        const char* text;
    };
    const Case cases[] = {
        {"no recharge classes", 0, {{"1", "10", "1", ""}}, "The number of groundwater functions is incorrect."},
        {"a depth beyond 5 m", 1, {{"1", "0", "6", ""}, {"1", "10", "1", ""}, {"1", "20", "1", ""}},
         "Line in lysimeter data is incorrect."},
        {"a class with only depth records", 1, {{"1", "0", "1", ""}}, "Line in lysimeter data is incorrect."},
        {"a single entry", 1, {{"1", "10", "1", ""}}, "only 1 entry for IGWF class     1 found"},
        {"times not increasing", 1, {{"1", "10", "1", ""}, {"1", "20", "1", ""}, {"1", "15", "1", ""}},
         "Time sequence is not increased monotonously:"},
        {"the last class below the class count", 2, {{"1", "10", "1", ""}, {"1", "20", "1", ""}},
         "The number of groundwater functions is incorrect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECHARGE_FUNCTIONS = RechargeFunctions{};
        RUN.control.groundwaterFunctions = c.classes;
        BUILD_INPUT.highestRechargeFunction = 0;
        EXPECT_EQ(lysimeter(c.rows), -1) << output();
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    }
    // A depth is named with its record, its field and what it allows: 0 to
    // 5 m, and a second depth above the first (5 m and 0 m are valid).
    const struct {
        Rows rows;
        const char* place;
        const char* allowed;
    } depths[] = {
        {{{"1", "0", "6", ""}, {"1", "10", "1", ""}, {"1", "20", "1", ""}}, "record 1, field GWN:", "Allowed: 0 to 5."},
        {{{"1", "0", "2", ""}, {"1", "0", "1.5", ""}, {"1", "10", "1", ""}, {"1", "20", "1", ""}},
         "record 2, field GWN:", "Allowed: above 2."},
    };
    for (const auto& d : depths) {
        SCOPED_TRACE(d.place);
        console_.clear();
        RECHARGE_FUNCTIONS = RechargeFunctions{};
        RUN.control.groundwaterFunctions = 1;
        EXPECT_EQ(lysimeter(d.rows), -1) << output();
        EXPECT_NE(output().find(d.place), std::string::npos) << output();
        EXPECT_NE(output().find(d.allowed), std::string::npos) << output();
    }
    console_.clear();
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    EXPECT_EQ(lysimeter({{"1", "0", "0", ""}, {"1", "0", "5", ""}, {"1", "10", "1", ""}, {"1", "20", "1", ""}}), 0)
        << output();
    EXPECT_EQ(record(1).depths, (std::vector<float>{0.0f, 5.0f}));
}

// INPUT 880 says why the classes do not fit: the model has none, the table
// ends before the model's last class, or a class lies beyond the model's
// classes (named at its record, and nothing after it is read). Times that
// do not rise name the table's time field and what it allows.
TEST_F(LysimeterTable, TheClassesThatDoNotFitAreNamedWithTheirReason) {
    const struct {
        const char* what;
        int32_t classes;
        Rows rows;
        std::vector<const char*> lines;
    } cases[] = {
        {"no recharge classes", 0, {{"1", "10", "1", ""}},
         {"Table demolysi.dbf, field IGWF:", "Allowed: the recharge classes of the cells, which the model has none of"}},
        {"the table ends before the last class", 2, {{"1", "10", "1", ""}, {"1", "20", "1", ""}},
         {"Table demolysi.dbf, field IGWF:", "Allowed: 1 to 2, the recharge classes of the terrain table (IGWF)",
          "The table ends with class 1, not with the model's last class 2."}},
        {"a class beyond the classes", 2,
         {{"1", "10", "1", ""}, {"1", "20", "1", ""}, {"3", "10", "1", ""}, {"2", "10", "1", ""}},
         {"Table demolysi.dbf, record 3, field IGWF:",
          "Class 3 lies beyond the model's classes: neither its records nor those after it are read."}},
        {"times that do not rise", 1, {{"1", "10", "1", ""}, {"1", "20", "1", ""}, {"1", "15", "1", ""}},
         {"Time sequence is not increased monotonously:", "Table demolysi.dbf, field ZEIT.",
          "Allowed: times rising within a recharge class (IGWF)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console_.clear();
        RECHARGE_FUNCTIONS = RechargeFunctions{};
        RUN.control.groundwaterFunctions = c.classes;
        BUILD_INPUT.highestRechargeFunction = 0;
        EXPECT_EQ(lysimeter(c.rows), -1) << output();
        size_t at = 0;
        for (const char* line : c.lines) {
            at = output().find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << output();
            if (at == std::string::npos) break;
        }
    }
    // The model's classes 1 and 2 in order are read without a word.
    console_.clear();
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    RUN.control.groundwaterFunctions = 2;
    EXPECT_EQ(lysimeter({{"1", "10", "1", ""}, {"1", "20", "1", ""}, {"2", "10", "1", ""}, {"2", "20", "1", ""}}), 0)
        << output();
}

TEST_F(LysimeterTable, RecordsThatExcludeEachOther) {
    // Message 907 is an error: the input phase ends with it.
    RECHARGE_FUNCTIONS.allocated = true;
    EXPECT_GT(lysimeter({{"1", "10", "1", ""}}), 0);
    EXPECT_NE(traceback().find("READLYSI"), std::string::npos) << traceback();
    EXPECT_NE(output().find("GWFU and LYSI are forbidden"), std::string::npos) << output();
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    CLIMATE_TIME_GRID = ClimateTimeGrid{};
    EXPECT_EQ(lysimeter({{"1", "10", "1", ""}}), -1);
    EXPECT_NE(output().find("Input for precipitation is missing."), std::string::npos) << output();
}

}  // namespace
