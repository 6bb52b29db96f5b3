// The climate table and the evaporation table: the station series cut to
// the simulation period and turned into rates, the climate time grid and the
// series the soil-water balance reads, the largest initial time step, the
// climatic water balance of dated recharge functions, and the tables that
// are reported (each with its message and the reader's status).
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/climate_stations.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "transport_fixture.h"

namespace {

using projecttest::writeTable;

constexpr double kDay = 86400.0;
// 1 mm per day as a rate in m/s.
constexpr float kMmPerDay = static_cast<float>(0.001 / kDay);

const std::vector<dbtest::Field> kClimateFields = {
    {"IKLIM", 'N', 4}, {"ZEIT", 'N', 10, 3}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}, {"COM", 'C', 10}};
const std::vector<dbtest::Field> kEvaporationFields = {
    {"IKLIM", 'N', 4},      {"ZEIT", 'N', 10, 3},   {"EVAW1", 'N', 8, 2}, {"EVAW2", 'N', 8, 2},
    {"EVAW3", 'N', 8, 2},   {"EVAW4", 'N', 8, 2},   {"EVAW5", 'N', 8, 2}, {"EVAW6", 'N', 8, 2},
    {"COM", 'C', 10}};

using Rows = std::vector<std::vector<std::string>>;

class ClimateTable : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.startTime = 10.0 * kDay;
        MODEL_TIME.runLength = 20.0 * kDay;
        MODEL_TIME.tolerance = 864.0f;
        MODEL_TIME.dtInitialMax = 432000.0f;
    }
    int32_t climate(const Rows& rows, const std::vector<dbtest::Field>& fields = kClimateFields) {
        writeTable(data("democlim.dbf"), fields, rows);
        return read(READKLIM, "#klima", "democlim.dbf", 0);
    }
    int32_t evaporation(const Rows& rows, const std::vector<dbtest::Field>& fields = kEvaporationFields) {
        writeTable(data("demoevap.dbf"), fields, rows);
        return read(READEVAW, "#evapor", "demoevap.dbf", 0);
    }
    // Daily climate rows of a station from day a to day b: precipitation
    // of day d is d mm, evapotranspiration 1 mm.
    static Rows days(int station, int a, int b) {
        Rows rows;
        for (int d = a; d <= b; ++d) rows.push_back({std::to_string(station), std::to_string(d), std::to_string(d), "1", ""});
        return rows;
    }
    static std::vector<float> times(const StationSeries& s, int32_t station) {
        return s.times[static_cast<size_t>(station - 1)];
    }
    static std::vector<float> column(const StationSeries& s, int32_t station, int32_t c) {
        std::vector<float> v;
        for (size_t i = 1; i <= s.times[static_cast<size_t>(station - 1)].size(); ++i) v.push_back(s.value(station, i, c));
        return v;
    }
    static std::vector<float> dayTimes(std::initializer_list<double> d) {
        std::vector<float> t;
        for (double x : d) t.push_back(static_cast<float>(x * kDay));
        return t;
    }
};

// ---------------------------------------------------------------------------
// Climate series.

TEST_F(ClimateTable, DailyRecordsAroundThePeriodAreCutToIt) {
    MODEL_TIME.startTime = 10.5 * kDay;
    MODEL_TIME.runLength = 13.5 * kDay;
    ASSERT_EQ(climate(days(1, 5, 20)), 0) << output();
    const StationSeries& s = CLIMATE_STATIONS;
    ASSERT_TRUE(s.read);
    ASSERT_EQ(s.hasData.size(), 1u);
    // Day 10 lies before the start and is put in front (day 11 lies after
    // the start); day 14 lies after the end: the series ends at 13.5 days.
    EXPECT_EQ(times(s, 1), dayTimes({10, 11, 12, 13, 13.5}));
    // Rates: day d's precipitation d mm over one day; the last retained
    // day keeps its rate over the half day it keeps; the end repeats it.
    const std::vector<float> p = column(s, 1, 1);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_FLOAT_EQ(p[0], 10 * kMmPerDay);
    EXPECT_FLOAT_EQ(p[1], 11 * kMmPerDay);
    EXPECT_FLOAT_EQ(p[2], 12 * kMmPerDay);
    EXPECT_FLOAT_EQ(p[3], 13 * kMmPerDay);
    EXPECT_FLOAT_EQ(p[4], 13 * kMmPerDay);
    for (float e : column(s, 1, 2)) EXPECT_FLOAT_EQ(e, kMmPerDay);
    // The climate time grid and the series of the soil-water balance.
    EXPECT_EQ(CLIMATE_TIME_GRID.station, 1);
    EXPECT_EQ(CLIMATE_TIME_GRID.times, times(s, 1));
    EXPECT_EQ(integers("gwfuc"), (std::vector<int32_t>{1, 5, 0, 0, 0, 0, 0, 0}));
    const std::vector<float> rows = reals("gwfun");
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[3], static_cast<float>(11 * kDay));
    EXPECT_FLOAT_EQ(rows[4], 11 * kMmPerDay);
    EXPECT_FLOAT_EQ(rows[5], kMmPerDay);
    EXPECT_TRUE(RECHARGE_FUNCTIONS.climateRead);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(ClimateTable, ARecordWithinTheToleranceOfTheStartKeepsTheRecordBeforeOut) {
    MODEL_TIME.startTime = 10.0 * kDay + 100.0;  // day 10 lies within the tolerance
    ASSERT_EQ(climate(days(1, 5, 25)), 0) << output();
    const std::vector<float> t = times(CLIMATE_STATIONS, 1);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), static_cast<float>(10 * kDay));
    // The end at day 20 is a record itself: nothing is cut.
    EXPECT_EQ(t.back(), static_cast<float>(20 * kDay));
    EXPECT_EQ(t.size(), 11u);
}

TEST_F(ClimateTable, WithoutTheStationFieldEveryRecordIsStationOne) {
    const std::vector<dbtest::Field> fields = {{"ZEIT", 'N', 10, 3}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}};
    ASSERT_EQ(climate({{"10", "2", "1"}, {"12", "4", "1"}, {"20", "4", "1"}}, fields), 0) << output();
    ASSERT_EQ(CLIMATE_STATIONS.hasData, (std::vector<uint8_t>{1}));
    EXPECT_EQ(times(CLIMATE_STATIONS, 1), dayTimes({10, 12, 20}));
    // 2 mm over two days, 4 mm over eight days.
    EXPECT_FLOAT_EQ(CLIMATE_STATIONS.value(1, 1, 1), kMmPerDay);
    EXPECT_FLOAT_EQ(CLIMATE_STATIONS.value(1, 2, 1), 0.5f * kMmPerDay);
    EXPECT_FLOAT_EQ(CLIMATE_STATIONS.value(1, 3, 1), 0.5f * kMmPerDay);
}

TEST_F(ClimateTable, StationsOneAndThree) {
    Rows rows = days(1, 10, 20);
    const Rows third = days(3, 8, 22);
    rows.insert(rows.end(), third.begin(), third.end());
    ASSERT_EQ(climate(rows), 0) << output();
    const StationSeries& s = CLIMATE_STATIONS;
    EXPECT_EQ(s.hasData, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_FALSE(s.holds(2));
    EXPECT_EQ(times(s, 3).front(), static_cast<float>(10 * kDay));
    EXPECT_EQ(times(s, 3).back(), static_cast<float>(20 * kDay));
    EXPECT_EQ(CLIMATE_TIME_GRID.station, 1);
}

TEST_F(ClimateTable, TheSecondStationBuildsFromItsOwnRecordsOnly) {
    MODEL_TIME.startTime = 10.5 * kDay;
    Rows rows = days(1, 9, 20);   // needs day 10 in front
    const Rows second = days(2, 11, 20);
    rows.insert(rows.end(), second.begin(), second.end());
    ASSERT_EQ(climate(rows), 0) << output();
    EXPECT_EQ(times(CLIMATE_STATIONS, 1).front(), static_cast<float>(10 * kDay));
    EXPECT_EQ(times(CLIMATE_STATIONS, 2).front(), static_cast<float>(11 * kDay));
}

TEST_F(ClimateTable, RecordsWithoutTimeAndStationsOutsideThePeriod) {
    // A record at time 0 (or with an empty time) has no time and never
    // enters a series; a station whose records all lie before the start
    // keeps an empty series.
    Rows rows = {{"1", "0", "99", "99", ""}, {"1", "", "99", "99", ""}};
    const Rows first = days(1, 10, 20);
    rows.insert(rows.end(), first.begin(), first.end());
    const Rows second = days(2, 1, 5);
    rows.insert(rows.end(), second.begin(), second.end());
    ASSERT_EQ(climate(rows), 0) << output();
    EXPECT_EQ(times(CLIMATE_STATIONS, 1).front(), static_cast<float>(10 * kDay));
    EXPECT_FLOAT_EQ(CLIMATE_STATIONS.value(1, 1, 1), 10 * kMmPerDay);
    EXPECT_TRUE(CLIMATE_STATIONS.holds(2));
    EXPECT_TRUE(times(CLIMATE_STATIONS, 2).empty());
}

TEST_F(ClimateTable, RecordsAfterTheEndWithinTheToleranceAddNothing) {
    ASSERT_EQ(climate({{"1", "10", "1", "1", ""}, {"1", "15", "1", "1", ""}, {"1", "20.005", "1", "1", ""}}), 0)
        << output();
    EXPECT_EQ(times(CLIMATE_STATIONS, 1).size(), 3u);
}

TEST_F(ClimateTable, TemplateRowsOnlyGiveNoSeries) {
    ASSERT_EQ(climate({{"1", "10", "1", "1", "Muster"}}), 0) << output();
    EXPECT_TRUE(CLIMATE_STATIONS.read);
    EXPECT_TRUE(CLIMATE_TIME_GRID.times.empty());
    EXPECT_TRUE(integers("gwfun").empty());
}

TEST_F(ClimateTable, TheLargestInitialTimeStepFollowsTheShortestClimateInterval) {
    struct Case {
        const char* what;
        float before;
        double spacing;  // s between records
        float after;
    };
    const Case cases[] = {
        {"hourly records", 432000.0f, 3600.0, 3600.0f},
        {"daily records leave a shorter step", 3600.0f, 86400.0, 3600.0f},
        {"daily records shorten a longer one", 432000.0f, 86400.0, 86400.0f},
    };
    MODEL_TIME.timeUnit = 1;
    MODEL_TIME.startTime = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MODEL_TIME.dtInitialMax = c.before;
        MODEL_TIME.runLength = 10 * c.spacing;
        Rows rows;
        for (int k = 1; k <= 10; ++k) rows.push_back({"1", std::to_string(k * c.spacing), "1", "1", ""});
        ASSERT_EQ(climate(rows), 0) << output();
        EXPECT_EQ(MODEL_TIME.dtInitialMax, c.after);
    }
}

TEST_F(ClimateTable, CalendarRecordsAndEmptyDates) {
    const std::vector<dbtest::Field> fields = {
        {"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}, {"COM", 'C', 10}};
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.03.2021";
    double reference = 0.0;
    GEODAD(date, reference, 1);
    MODEL_REFERENCE_DATE = reference;
    MODEL_TIME.startTime = 0.0;
    MODEL_TIME.runLength = 3 * kDay;
    ASSERT_EQ(climate({{"1", "", "50", "50", ""},
                       {"1", "20210228", "1", "0", ""},
                       {"1", "20210301", "2", "0", ""},
                       {"1", "20210302", "3", "0", ""},
                       {"1", "20210303", "4", "0", ""},
                       {"1", "20210304", "5", "0", ""}},
                      fields),
              0)
        << output();
    EXPECT_EQ(times(CLIMATE_STATIONS, 1), dayTimes({0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(CLIMATE_STATIONS.value(1, 1, 1), 2 * kMmPerDay);
    EXPECT_FLOAT_EQ(CLIMATE_STATIONS.value(1, 3, 1), 4 * kMmPerDay);
}

// The depth line of the evaporation table in a run of calendar dates has
// no date: blank, or zeros as GDAL writes an empty date ("00000000").
TEST_F(ClimateTable, TheEvaporationDepthLineWithAnEmptyDateOfZeros) {
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.03.2021";
    GEODAD(date, MODEL_REFERENCE_DATE, 1);
    MODEL_TIME.startTime = 0.0;
    MODEL_TIME.runLength = 3 * kDay;
    const std::vector<dbtest::Field> climateFields = {
        {"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}, {"COM", 'C', 10}};
    const std::vector<dbtest::Field> fields = {{"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"EVAW1", 'N', 8, 2},
                                               {"EVAW2", 'N', 8, 2}, {"COM", 'C', 10}};
    for (const char* empty : {"", "00000000"}) {
        SCOPED_TRACE(std::string("date '") + empty + "'");
        ASSERT_EQ(climate({{"1", "20210301", "2", "1", ""}, {"1", "20210304", "2", "1", ""}}, climateFields), 0)
            << output();
        ASSERT_EQ(evaporation({{"1", empty, "0.5", "1.5", ""},
                               {"1", "20210301", "3", "6", ""},
                               {"1", "20210304", "3", "6", ""}},
                              fields),
                  0)
            << output();
        const StationSeries& s = EVAPORATION_SERIES;
        ASSERT_TRUE(s.read);
        EXPECT_EQ(s.depths[0], (std::vector<float>{0.5f, 1.5f}));
        EXPECT_EQ(times(s, 1), dayTimes({0, 3}));
        EXPECT_FLOAT_EQ(s.value(1, 1, 2), 2.0f * kMmPerDay);
    }
    MODEL_REFERENCE_DATE = 0.0;
}

TEST_F(ClimateTable, ReportedTables) {
    struct Case {
        const char* what;
        Rows rows;
        const char* text;  // on the console
        bool built;        // the series are built (and stay) despite the report
    };
    const Case cases[] = {
        {"station 0", {{"1", "10", "1", "1", ""}, {"0", "11", "1", "1", ""}}, "iklim muss > 0 sein!", false},
        {"stations not sorted",
         {{"2", "10", "1", "1", ""}, {"1", "11", "1", "1", ""}},
         "the datasets must be sorted by IKLIM",
         false},
        {"a single record in the period",
         {{"1", "12", "1", "1", ""}},
         "Only one time-dependent value was found: In democlim.dbf",
         true},
        {"equal times",
         {{"1", "10", "1", "1", ""}, {"1", "12", "1", "1", ""}, {"1", "12", "1", "1", ""}},
         "Time sequence is not increased monotonously:",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetClimateStations();
        EXPECT_EQ(climate(c.rows), -1) << output();
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        EXPECT_EQ(CLIMATE_STATIONS.read, c.built);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    }
    // The times that are not increasing are named in the run's unit, with
    // their station, the table's time field and what it allows.
    EXPECT_NE(output().find("station 1        at date: 12"), std::string::npos) << output();
    EXPECT_NE(output().find("Table democlim.dbf, field ZEIT."), std::string::npos) << output();
    EXPECT_NE(output().find("Allowed: times rising within a station (IKLIM)"), std::string::npos) << output();
}

// Stations out of order are named once for the table: its record that
// comes first out of order and the two stations, whatever records follow.
TEST_F(ClimateTable, StationsOutOfOrderAreNamedOnceWithTheirRecord) {
    console_.clear();
    EXPECT_EQ(climate({{"2", "10", "1", "1", ""},
                       {"2", "11", "1", "1", ""},
                       {"1", "12", "1", "1", ""},
                       {"1", "13", "1", "1", ""},
                       {"1", "14", "1", "1", ""}}),
              -1)
        << output();
    EXPECT_EQ(shown(652), 1u) << output();
    EXPECT_NE(output().find("Table democlim.dbf, record 3, field IKLIM."), std::string::npos) << output();
    EXPECT_NE(output().find("station    1 follows"), std::string::npos) << output();
    EXPECT_NE(output().find("station    2."), std::string::npos) << output();
    EXPECT_EQ(output().find("*.mes"), std::string::npos) << output();
    EXPECT_FALSE(CLIMATE_STATIONS.read);
}

// Amounts that no climate gives: negative precipitation or potential
// evapotranspiration, more than 100 m in a record; each is named with its
// field (INPUT 3040), the table gives no series and is left as it was.
TEST_F(ClimateTable, AmountsNoClimateGivesAreRefused) {
    ERRORLOGMOD::state().noRepeats = true;  // every refusal shown in full
    struct Case {
        const char* what;
        std::vector<std::string> second;  // the record of day 11
        const char* field;
    };
    const Case cases[] = {
        {"negative precipitation", {"1", "11", "-3", "1", ""}, "Field PM_KORR"},
        {"precipitation of 200 m", {"1", "11", "2.00E+05", "1", ""}, "Field PM_KORR"},
        {"negative evapotranspiration", {"1", "11", "1", "-0.5", ""}, "Field ETP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetClimateStations();
        console_.clear();
        const Rows rows = {{"1", "10", "1", "1", ""}, c.second, {"1", "12", "1", "1", ""}};
        EXPECT_EQ(climate(rows), -1) << output();
        EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
        EXPECT_NE(output().find(c.field), std::string::npos) << output();
        EXPECT_FALSE(CLIMATE_STATIONS.read);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    }
    // Evaporation amounts beyond 100 m; the depth line holds depths.
    console_.clear();
    EXPECT_EQ(evaporation({{"1", "", "0.5", "1.0", "2.0", "", "", "", ""},
                           {"1", "10", "1", "1", "1", "", "", "", ""},
                           {"1", "20", "-2.0E+05", "1", "1", "", "", "", ""}}),
              -1)
        << output();
    EXPECT_NE(output().find("Field EVAW1"), std::string::npos) << output();
}

// The amounts beside those: a record of the wettest places (26 m of rain in
// a year, 12 m on average) and an evaporation of 20 m over a record are
// taken as given.
TEST_F(ClimateTable, TheLargestAmountsOfAClimateAreTaken) {
    resetClimateStations();
    console_.clear();
    EXPECT_EQ(
        climate(
            {{"1", "10", "1", "1", ""}, {"1", "11", "26461.00", "1", ""}, {"1", "12", "99999.99", "1", ""}}),
        0)
        << output();
    EXPECT_TRUE(CLIMATE_STATIONS.read);
    EXPECT_EQ(output().find("Message 3040 in INPUT"), std::string::npos) << output();
    console_.clear();
    EXPECT_EQ(evaporation({{"1", "", "0.5", "1.0", "2.0", "", "", "", ""},
                           {"1", "10", "1", "1", "1", "", "", "", ""},
                           {"1", "20", "-20000", "1", "1", "", "", "", ""}}),
              0)
        << output();
    EXPECT_EQ(output().find("Message 3040 in INPUT"), std::string::npos) << output();
}

TEST_F(ClimateTable, ATableWithoutARequiredFieldFails) {
    const std::vector<dbtest::Field> fields = {{"IKLIM", 'N', 4}, {"ZEIT", 'N', 10, 3}, {"PM_KORR", 'N', 8, 2}};
    const int32_t status = climate({{"1", "10", "1"}}, fields);
    EXPECT_GT(status, 0);
    EXPECT_NE(traceback().find("READKLIM"), std::string::npos) << traceback();
    EXPECT_FALSE(CLIMATE_STATIONS.read);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(ClimateTable, DatedRechargeFunctionsGetTheirClimaticWaterBalance) {
    RechargeFunctions& f = RECHARGE_FUNCTIONS;
    f.allocated = true;
    f.dated = true;
    f.records.resize(2);
    f.records[0].rows = 3;
    f.records[0].times = dayTimes({10, 12, 15});
    f.records[1].rows = 2;
    f.records[1].times = dayTimes({30, 40});  // no climate inside: the mean
    ASSERT_EQ(climate(days(1, 10, 20)), 0) << output();
    // Climate day d: (d - 1) mm of balance. Interval 10 - 12: days 10, 11;
    // interval 12 - 15: days 12, 13, 14 (weighted by their lengths).
    const std::vector<float>& w = f.records[0].climaticBalance;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 9.5 * kMmPerDay, 1e-6 * kMmPerDay * 10);
    EXPECT_NEAR(w[1], 12.0 * kMmPerDay, 1e-6 * kMmPerDay * 12);
    EXPECT_EQ(w[2], w[1]);
    // The unweighted mean of the grid's balances: days 10 to 19 and the
    // repeated last day.
    double mean = 0.0;
    for (int d = 10; d <= 19; ++d) mean += d - 1;
    mean = (mean + 18.0) / 11.0;
    ASSERT_EQ(f.records[1].climaticBalance.size(), 2u);
    EXPECT_NEAR(f.records[1].climaticBalance[0], mean * kMmPerDay, 1e-5 * kMmPerDay * mean);
}

// ---------------------------------------------------------------------------
// Evaporation series.

class EvaporationTable : public ClimateTable {
  protected:
    void SetUp() override {
        ClimateTable::SetUp();
        ASSERT_EQ(climate(days(1, 10, 20)), 0) << output();
    }
    static std::vector<std::string> evaw(const std::string& station, const std::string& zeit,
                                         std::vector<std::string> values) {
        values.resize(6, "0");
        std::vector<std::string> row = {station, zeit};
        row.insert(row.end(), values.begin(), values.end());
        row.push_back("");
        return row;
    }
};

TEST_F(EvaporationTable, ADepthLineAndRatesPerClass) {
    ASSERT_EQ(evaporation({evaw("1", "", {"0.5", "1.0", "2.0"}), evaw("1", "10", {"1", "2", "3"}),
                           evaw("1", "15", {"5", "10", "15"}), evaw("1", "20", {"0", "0", "0"})}),
              0)
        << output();
    const StationSeries& s = EVAPORATION_SERIES;
    ASSERT_TRUE(s.read);
    EXPECT_EQ(s.columns, (std::vector<int32_t>{3}));
    EXPECT_EQ(s.depths[0], (std::vector<float>{0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(times(s, 1), dayTimes({10, 15, 20}));
    EXPECT_FLOAT_EQ(s.value(1, 1, 1), 0.2f * kMmPerDay);
    EXPECT_FLOAT_EQ(s.value(1, 1, 3), 0.6f * kMmPerDay);
    EXPECT_FLOAT_EQ(s.value(1, 2, 2), 2.0f * kMmPerDay);
    EXPECT_FLOAT_EQ(s.value(1, 3, 2), 2.0f * kMmPerDay);
    // The climate time grid stays the climate's.
    EXPECT_EQ(CLIMATE_TIME_GRID.times.size(), 11u);
}

TEST_F(EvaporationTable, ATimeOfZeroIsADatedRecord) {
    MODEL_TIME.startTime = 0.0;
    ASSERT_EQ(evaporation({evaw("1", "", {"1"}), evaw("1", "0", {"1"}), evaw("1", "20", {"1"})}), 0) << output();
    EXPECT_EQ(times(EVAPORATION_SERIES, 1), dayTimes({0, 20}));
    EXPECT_EQ(EVAPORATION_SERIES.columns[0], 1);
}

TEST_F(EvaporationTable, ReportedTables) {
    struct Case {
        const char* what;
        Rows rows;
        const char* text;
    };
    const Case cases[] = {
        {"depths not increasing", {evaw("1", "", {"0.5", "0", "1.0"}), evaw("1", "10", {"1"}), evaw("1", "20", {"1"})},
         "The depths not found or incorrectly sorted."},
        {"no depth line", {evaw("1", "10", {"1"}), evaw("1", "20", {"1"})},
         "Please define null value for 1st time value (water depth line)!"},
        {"no record in the period", {evaw("1", "", {"1"}), evaw("1", "2", {"1"})},
         "Line in the evaporation data is incorrect."},
        {"a second record without time inside the series",
         {evaw("1", "", {"1"}), evaw("1", "10", {"1"}), evaw("1", "", {"1"}), evaw("1", "20", {"1"})},
         "Time sequence is not increased monotonously:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(evaporation(c.rows), -1) << output();
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
    }
}

// Depths that do not rise are named at the station's depth line, by the
// first class whose depth does not rise, whatever record the table read
// last (the second station's depth line lies at record 4); depths that
// rise are taken.
TEST_F(EvaporationTable, DepthsThatDoNotRiseAreNamedAtTheirDepthLine) {
    ASSERT_EQ(climate({{"1", "10", "1", "1", ""}, {"1", "20", "1", "1", ""}, {"2", "10", "1", "1", ""},
                       {"2", "20", "1", "1", ""}}),
              0)
        << output();
    const struct {
        const char* what;
        std::vector<std::string> second;
        const char* place;  // empty: no warning
    } cases[] = {
        {"a depth of 0 after the first", {"0.5", "0", "1.0"}, "Table demoevap.dbf, record 4, field EVAW2:"},
        {"a depth below the one before", {"0.5", "1.5", "1.0"}, "Table demoevap.dbf, record 4, field EVAW3:"},
        {"equal depths", {"1.0", "1.0"}, "Table demoevap.dbf, record 4, field EVAW2:"},
        {"rising depths", {"0.5", "1.0", "2.0"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console_.clear();
        const Rows rows = {evaw("1", "", {"0.5"}), evaw("1", "10", {"1"}), evaw("1", "20", {"1"}),
                           evaw("2", "", c.second), evaw("2", "10", {"1"}), evaw("2", "20", {"1"})};
        if (*c.place == '\0') {
            EXPECT_EQ(evaporation(rows), 0) << output();
            EXPECT_EQ(EVAPORATION_SERIES.depths[1], (std::vector<float>{0.5f, 1.0f, 2.0f}));
            continue;
        }
        EXPECT_EQ(evaporation(rows), -1) << output();
        const size_t place = output().find(c.place);
        ASSERT_NE(place, std::string::npos) << output();
        const size_t line = output().find("Record:", place);
        ASSERT_NE(line, std::string::npos) << output();
        // The record is the depth line of station 2, not the last record.
        const std::string record = output().substr(line, output().find('\n', line) - line);
        EXPECT_EQ(record.substr(0, 12), "Record:    2") << record;
        EXPECT_NE(record.find(std::string(" ") + c.second[0] + " "), std::string::npos) << record;
        EXPECT_EQ(record.find(" 10 "), std::string::npos) << record;
        EXPECT_NE(output().find("The depths not found or incorrectly sorted.", place), std::string::npos);
        EXPECT_NE(output().find("Allowed: depths rising from EVAW1 on (m)", place), std::string::npos) << output();
    }
}

TEST_F(EvaporationTable, ReadBeforeTheClimateTable) {
    resetClimateStations();
    EXPECT_EQ(evaporation({evaw("1", "", {"1"}), evaw("1", "10", {"1"}), evaw("1", "20", {"1"})}), -1);
    EXPECT_NE(output().find("Input for precipitation is missing."), std::string::npos) << output();
    EXPECT_NE(output().find("Record: "), std::string::npos);
    EXPECT_FALSE(EVAPORATION_SERIES.read);
}

}  // namespace
