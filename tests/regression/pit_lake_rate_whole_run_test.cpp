// Whole runs of a pit lake held at a rate, in a strip of 10 x 3 cells of
// 100 m from 0 m to 120 m, 1e-4 m/s, between heads of 100 m (column 1) and
// 99 m (column 10), each written as a project from the tables of
// docs/input/ and run by the built engine; the lakes table of every day is
// read back by shapelib.
//
// The lake "lak" lies over cell (5, 2): one element through its bed of
// 10000 m2, 1 m thick, 1e-6 m/s, at 80 m. Its level-area table holds
// 20000 m2 from 80 m to 110 m, so by the page its volume at H is 20000 m2
// times (H - 80.025 m) (the first row's area reached 0.05 m above it). Its
// row of losses gives a catchment of 40000 m2 with 50 % of land runoff
// (rla), fevap 1 and station 1, whose climate gives 10 mm of rain and whose
// evaporation table 5 mm of evaporation a day at every depth. By the page,
// per day:
//   rain on the water (NIEDERSCHL)  0.010 m x 20000 m2             = 200 m3;
//   from the land (OBZUFLUSS)       0.010 m x 0.5 x (40000 - 20000) = 100 m3;
//   evaporation (EVAP)              0.005 m x 20000 m2 x 1          = 100 m3.
// It starts at 95 m, below the aquifer, and fills from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/pipe_well_strip.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kArea = 20000.0;

// The strip between its given heads, without its lake.
wholerun::Model strip() {
    wholerun::Model m;
    m.name = "lake";
    m.columns = 10;
    m.rows = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 120.0, "1.00", -4, 99.5); };
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (int jz = 1; jz <= 3; ++jz)
        for (const auto& [is, head] : {std::pair{"1", "100.0"}, std::pair{"10", "99.0"}}) {
            const std::string row = std::to_string(jz);
            m.tables["rast"].rows.push_back({{"NAME", "rnd"}, {"IS", is}, {"JZ", row}, {"MG", "1"}, {"ART", "1"},
                                             {"STEU", "h"}, {"ZEIT", "k"}});
            m.tables["rabe"].rows.push_back(
                {{"NAME", "rnd"}, {"IS", is}, {"JZ", row}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", head}});
        }
    return m;
}

// The fields of the pit lake table.
std::vector<dbtest::Field> lakeFields() {
    return {{"NAME", 'C', 12},    {"HRES", 'N', 8, 2}, {"FLAECHE", 'N', 10, 2},
            {"FEXP", 'N', 3},     {"ZEHR", 'N', 8, 3}, {"RLA", 'N', 5, 1},
            {"FEVAP", 'N', 5, 2}, {"IKLIM", 'N', 4},   {"COM", 'C', 20}};
}

// The strip and its lake: the rows of the lake's rate ("q" rows of its
// values, time and rate in m3/d) and the kind of its time (k or s); a run of
// ten days (or of days) in steps of at most dt days, the result tables at
// every day (or every `every` days).
wholerun::Model rateLake(const char* zeit, const std::vector<std::pair<std::string, std::string>>& rates, double dt,
                         int days = 10, int every = 1) {
    wholerun::Model m = strip();
    m.control = wholerun::unitRun("day", 0.0, days, dt);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#restlo", "#klima", "#evapor", "#rmaske"})
        m.control.push_back({keyword, "r"});
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
    rast.push_back({{"NAME", "lak"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "s"}, {"STEU", "q"}, {"ZEIT", zeit}});
    rast.push_back({{"NAME", "lak"}, {"IS", "5"}, {"JZ", "2"}, {"MG", "1"}, {"ART", "s"}, {"LA", "0.00"},
                    {"KFK", "1.00"}, {"KEK", "-6"}, {"D_R", "1.00"}, {"FL", "10000.00"}, {"SOHLE", "80.00"}});
    rabe.push_back({{"NAME", "lak"}, {"ZEIT", "0"}, {"HZ", "a"}, {"RANDWERT", "95.000"}});
    for (const auto& [time, rate] : rates)
        rabe.push_back({{"NAME", "lak"}, {"ZEIT", time}, {"HZ", "q"}, {"RANDWERT", rate}});
    m.tables["rest"] = {lakeFields(),
                        {{{"NAME", "lak"}, {"HRES", "0.00"}, {"FLAECHE", "40000.00"}, {"ZEHR", "1.000"},
                          {"RLA", "50.0"}, {"FEVAP", "1.00"}, {"IKLIM", "1"}},
                         {{"NAME", "lak"}, {"HRES", "80.00"}, {"FLAECHE", "20000.00"}},
                         {{"NAME", "lak"}, {"HRES", "110.00"}, {"FLAECHE", "20000.00"}}}};
    // A record a day: 10 mm of rain; 5 mm of evaporation at 1 m and at 100 m.
    m.tables["klim"] = {{{"IKLIM", 'N', 4}, {"ZEIT", 'N', 12, 2}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}}, {}};
    m.tables["evap"] = {{{"IKLIM", 'N', 4}, {"ZEIT", 'N', 12, 2}, {"EVAW1", 'N', 8, 2}, {"EVAW2", 'N', 8, 2}},
                        {{{"IKLIM", "1"}, {"EVAW1", "1.00"}, {"EVAW2", "100.00"}}}};
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (int day = 0; day <= days; ++day) {
        const std::string t = std::to_string(day);
        m.tables["klim"].rows.push_back({{"IKLIM", "1"}, {"ZEIT", t}, {"PM_KORR", "10.00"}, {"ETP", "3.00"}});
        m.tables["evap"].rows.push_back({{"IKLIM", "1"}, {"ZEIT", t}, {"EVAW1", "5.00"}, {"EVAW2", "5.00"}});
        if (day > 0 && day % every == 0)
            m.tables["rmas"].rows.push_back({{"ZEIT", t}, {"RESULT", "0"}, {"RAND", "1"}});
    }
    return m;
}

Record lakeRow(const ModelRun& run, int day) {
    const std::vector<Record> r = run.where(std::to_string(day), "rsee", "NAME", "lak");
    EXPECT_EQ(r.size(), 1u) << run.report();
    return r.empty() ? Record{} : r.front();
}

struct RateCase {
    const char* what;
    const char* zeit;
    std::vector<std::pair<std::string, std::string>> rates;
    double dt;
    // The rate of each day 1 .. 10 (m3/d), as the rows give it.
    double (*rate)(int day);
};

// A lake held at its rate shows that rate as its own flow Q, exactly: 0 at
// a rate of 0 (not what the solve of its level leaves, which reached some
// hundredths of a m3/d), in steps of a day and of six hours, and each day's
// rate of a series that switches from 0 to 500 m3/d at day 5; its own row of
// the boundary table shows the same. Between two tables its volume changes
// by the sum of its columns times the day, to the rounding of the fields
// (VOLUMEN 0.001 m3, the flows 1e-6 m3/d); its rain, inflow and evaporation
// are those of the page, and its volume that of its level.
TEST(PitLakeRateWholeRun, ALakeAtItsRateTakesThatRateAndItsVolumeChangesByItsColumns) {
    const RateCase cases[] = {
        {"rate 0, steps of a day", "k", {{"0", "0.000"}}, 1.0, [](int) { return 0.0; }},
        {"rate 0, steps of six hours", "k", {{"0", "0.000"}}, 0.25, [](int) { return 0.0; }},
        {"rate 0 and from day 5 500 m3/d", "s", {{"0", "0.000"}, {"5", "500.000"}, {"10", "500.000"}}, 1.0,
         [](int day) { return day > 5 ? 500.0 : 0.0; }},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = rateLake(c.zeit, c.rates, c.dt);
        const ModelRun run = wholerun::runModel(m, "pit_lake_rate");
        ASSERT_EQ(run.status, 0) << run.report();
        double before = 95.0;
        double volume = kArea * (95.0 - 80.025);
        for (int day = 1; day <= 10; ++day) {
            SCOPED_TRACE(day);
            const Record r = lakeRow(run, day);
            const double rate = c.rate(day);
            if (rate == 0.0) {
                EXPECT_EQ(r.at("Q"), "0.000000");
            } else {
                // The rate is kept in single precision: 3e-5 m3/d of 500.
                EXPECT_NEAR(ModelRun::number(r, "Q"), rate, 1e-4);
            }
            const std::vector<Record> own = run.where(std::to_string(day), "rand", "NAME", "lak");
            for (const Record& e : own) {
                if (ModelRun::whole(e, "IS") != 0) continue;
                EXPECT_NEAR(ModelRun::number(e, "QR"), rate, 1e-4);
            }
            EXPECT_NEAR(ModelRun::number(r, "NIEDERSCHL"), 200.0, 1e-5);
            EXPECT_NEAR(ModelRun::number(r, "OBZUFLUSS"), 100.0, 1e-5);
            EXPECT_NEAR(ModelRun::number(r, "EVAP"), 100.0, 1e-5);
            const double H = ModelRun::number(r, "H"), V = ModelRun::number(r, "VOLUMEN");
            EXPECT_NEAR(ModelRun::number(r, "FLAECHE"), kArea, 0.01);
            EXPECT_NEAR(V, kArea * (H - 80.025), kArea * 0.005);
            EXPECT_GT(H, before);
            const double sum = ModelRun::number(r, "Q") + ModelRun::number(r, "OBZUFLUSS") +
                               ModelRun::number(r, "NIEDERSCHL") - ModelRun::number(r, "EVAP") +
                               ModelRun::number(r, "QZUGWL") - ModelRun::number(r, "QABGWL");
            // The first day from the start level, its volume by hand (the
            // table's of single precision: 0.03 m3 at 3e5 m3).
            EXPECT_NEAR(V - volume, sum * 1.0, day == 1 ? 0.1 : 2e-3);
            before = H;
            volume = V;
        }
    }
}

}  // namespace

namespace {

// A lake whose rate series begins after the run's start (rows at day 5 and
// day 10) holds nothing before its first row: its row of the lakes table
// holds its time and name alone (no level, volume or flow), its element
// exchanges nothing with the aquifer (its records of the boundary table
// show level and flow 0), and no note of the protocol names it
// (a well's series gets BGVIER 3561, a head's RAVIER 121). In the interval
// of its first row it starts at its start level of 95 m: on day 6 its
// volume has grown from 20000 m2 x (95 m - 80.025 m) by its columns times
// the day, and its Q is its rate of 0.
TEST(PitLakeRateWholeRun, ALakeWhoseSeriesBeginsLateHoldsNothingUntilItsFirstRow) {
    wholerun::Model m = rateLake("s", {{"5", "0.000"}, {"10", "0.000"}}, 1.0);
    const ModelRun run = wholerun::runModel(m, "pit_lake_late");
    ASSERT_EQ(run.status, 0) << run.report();
    for (int day = 1; day <= 5; ++day) {
        SCOPED_TRACE(day);
        const Record r = lakeRow(run, day);
        for (const char* field : {"H", "VOLUMEN", "Q", "NIEDERSCHL", "EVAP", "QZUGWL", "QABGWL"})
            EXPECT_EQ(r.at(field), "") << field;
        // Its element's record and its own: level and flow 0.
        const std::vector<Record> rows = run.where(std::to_string(day), "rand", "NAME", "lak");
        EXPECT_EQ(rows.size(), 2u);
        for (const Record& e : rows) {
            EXPECT_EQ(ModelRun::number(e, "HR"), 0.0);
            EXPECT_EQ(ModelRun::number(e, "QR"), 0.0);
        }
    }
    for (const char* note : {"3561", "Message  121 in RAVIER", "lak  "})
        EXPECT_EQ(run.protocol().find(note), std::string::npos) << note << "\n" << run.protocol();
    const Record r = lakeRow(run, 6);
    EXPECT_EQ(r.at("Q"), "0.000000");
    const double sum = ModelRun::number(r, "OBZUFLUSS") + ModelRun::number(r, "NIEDERSCHL") -
                       ModelRun::number(r, "EVAP") + ModelRun::number(r, "QZUGWL") - ModelRun::number(r, "QABGWL");
    EXPECT_GT(ModelRun::number(r, "QZUGWL"), 1000.0);
    EXPECT_NEAR(ModelRun::number(r, "VOLUMEN") - kArea * (95.0 - 80.025), sum * 1.0, 0.1);
}

}  // namespace

namespace {

// A steady run of the strip with a lake of no given flow (rate 0) over the
// cells (4, 2), (5, 2) and (6, 2), each element through a bed of 10000 m2,
// 1 m thick, 1e-6 m/s. Its level-area table holds 30000 m2 from 80 m to
// 110 m; its row of losses, without the evaporation table, a catchment of
// 100 x 10^4 m2 whose land gives zehr 10 (1e-8 m/s), its level rows no gain
// or loss of their own. By the page it takes from its catchment's land
//   1e-8 m/s x (1,000,000 - 30,000) m2 x 86400 s/d = 838.08 m3/d,
// and in the steady state gives all of it to the aquifer through its
// elements: their QR sum to 838.08 m3/d. Its own record of the boundary
// table (the one without a cell) holds the lake's own flow, its given rate
// of 0, as the Q of the lakes table, and not what its elements exchange.
TEST(PitLakeRateWholeRun, ALakesOwnBoundaryRecordHoldsItsOwnFlowAndItsElementsItsExchange) {
    wholerun::Model m = strip();
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    std::vector<NamedRow>& rabe = m.tables["rabe"].rows;
    rast.push_back({{"NAME", "lak"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "s"}, {"STEU", "q"}, {"ZEIT", "k"}});
    for (const char* is : {"4", "5", "6"})
        rast.push_back({{"NAME", "lak"}, {"IS", is}, {"JZ", "2"}, {"MG", "1"}, {"ART", "s"}, {"LA", "0.00"},
                        {"KFK", "1.00"}, {"KEK", "-6"}, {"D_R", "1.00"}, {"FL", "10000.00"}, {"SOHLE", "80.00"}});
    rabe.push_back({{"NAME", "lak"}, {"ZEIT", "0"}, {"HZ", "a"}, {"RANDWERT", "99.500"}});
    rabe.push_back({{"NAME", "lak"}, {"ZEIT", "0"}, {"HZ", "q"}, {"RANDWERT", "0.000"}});
    m.tables["rest"] = {lakeFields(),
                        {{{"NAME", "lak"}, {"HRES", "0.00"}, {"FLAECHE", "100.00"}, {"FEXP", "4"}, {"ZEHR", "10.000"}},
                         {{"NAME", "lak"}, {"HRES", "80.00"}, {"FLAECHE", "30000.00"}},
                         {{"NAME", "lak"}, {"HRES", "110.00"}, {"FLAECHE", "30000.00"}}}};
    wholerun::steadyRun(m, "-5", "5000");
    const ModelRun run = wholerun::runModel(m, "pit_lake_fed");
    ASSERT_EQ(run.status, 0) << run.report();
    const double fed = 1e-8 * (1e6 - 30000.0) * 86400.0;
    const std::vector<Record> lake = run.where("10000000", "rsee", "NAME", "lak");
    ASSERT_EQ(lake.size(), 1u) << run.report();
    EXPECT_NEAR(ModelRun::number(lake[0], "OBZUFLUSS"), fed, 1e-3);
    EXPECT_EQ(lake[0].at("Q"), "0.000000");
    double elements = 0.0;
    int summaries = 0;
    for (const Record& r : run.where("10000000", "rand", "NAME", "lak")) {
        if (ModelRun::whole(r, "IS") != 0) {
            elements += ModelRun::number(r, "QR");
            continue;
        }
        ++summaries;
        EXPECT_EQ(r.at("QR"), "0.000000");
        // Its level, which the lakes table gives to two decimals.
        EXPECT_NEAR(ModelRun::number(r, "HR"), ModelRun::number(lake[0], "H"), 0.005);
    }
    EXPECT_EQ(summaries, 1);
    // What the steady state leaves of the lake's volume change: its level
    // moves by less than 1e-5 m a repetition, 0.3 m3 of 30000 m2 in 1e7 s.
    EXPECT_NEAR(elements, fed, 0.01) << run.report();
    EXPECT_NEAR(ModelRun::number(lake[0], "QABGWL") - ModelRun::number(lake[0], "QZUGWL"), elements, 0.01);
}

}  // namespace

namespace {

// A lake held at 105 m (steu h) whose inflow is limited to 1000 m3/d
// (qmax, its level band 80 m to 110 m). Holding 105 m would take far more:
// its bed gives the aquifer C (105 m - h) with C = 1e-6 x 10000 / 1 = 0.01
// m2/s, 864 m3/d per metre above the cell's head h of about 100 m, against
// the 200 m3/d its rain and catchment bring net. So the lake takes its
// limit, 1000 m3/d, and its level falls by its balance: between two tables
// its volume changes by Q + OBZUFLUSS + NIEDERSCHL - EVAP + QZUGWL -
// QABGWL times the time between them, Q being the limit. It comes to rest
// where the aquifer takes what it gets, 1000 + 200 = 1200 m3/d: its level
// 1200 / 864 = 1.3889 m above its cell's head, and the strip's given heads
// take the 1200 m3/d out (their QR sum -1200 m3/d). The time constant of
// the lake alone, A / C = 20000 m2 / 864 m2/d, is 23 days, that of the strip's
// storage beside it longer: after 1000 days it is at rest.
TEST(PitLakeRateWholeRun, ALakeHeldAtALevelBeyondItsFlowLimitTakesTheLimitAndItsLevelFollowsItsBalance) {
    wholerun::Model m = rateLake("k", {}, 20.0, 1000, 20);
    // The cell table of the last day.
    m.tables["rmas"].rows.back()["RESULT"] = "1";
    for (NamedRow& r : m.tables["rast"].rows)
        if (r["NAME"] == "lak" && r["IS"] == "0") {
            r["STEU"] = "h";
            r["QMAX"] = "1000.000";
            r["QMAXE"] = "0";
            r["HMIN"] = "80.00";
            r["HMAX"] = "110.00";
        }
    for (NamedRow& r : m.tables["rabe"].rows)
        if (r["NAME"] == "lak") r["RANDWERT"] = "105.000";
    m.tables["rabe"].rows.push_back({{"NAME", "lak"}, {"ZEIT", "0"}, {"HZ", "h"}, {"RANDWERT", "105.000"}});
    const ModelRun run = wholerun::runModel(m, "pit_lake_limit");
    ASSERT_EQ(run.status, 0) << run.report();
    // The lake's side and the aquifer's side of its balance agree: no
    // table of the two sides, no balance error.
    EXPECT_EQ(run.console.find("bilo(Name)"), std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("Message  220 in SOVIER"), std::string::npos) << run.report();
    double before = 105.0;
    double volume = kArea * (105.0 - 80.025);
    for (int day = 20; day <= 1000; day += 20) {
        SCOPED_TRACE(day);
        const Record r = lakeRow(run, day);
        // The limit itself, in single precision (6e-5 m3/d of 1000), not
        // the limit and what the solve of its level leaves beside it.
        EXPECT_NEAR(ModelRun::number(r, "Q"), 1000.0, 1e-4);
        for (const Record& e : run.where(std::to_string(day), "rand", "NAME", "lak")) {
            if (ModelRun::whole(e, "IS") == 0) {
                EXPECT_NEAR(ModelRun::number(e, "QR"), 1000.0, 1e-4);
            }
        }
        EXPECT_NEAR(ModelRun::number(r, "NIEDERSCHL"), 200.0, 1e-5);
        EXPECT_NEAR(ModelRun::number(r, "OBZUFLUSS"), 100.0, 1e-5);
        EXPECT_NEAR(ModelRun::number(r, "EVAP"), 100.0, 1e-5);
        const double H = ModelRun::number(r, "H"), V = ModelRun::number(r, "VOLUMEN");
        EXPECT_NEAR(V, kArea * (H - 80.025), kArea * 0.005);
        EXPECT_LE(H, before);
        const double sum = ModelRun::number(r, "Q") + ModelRun::number(r, "OBZUFLUSS") +
                           ModelRun::number(r, "NIEDERSCHL") - ModelRun::number(r, "EVAP") +
                           ModelRun::number(r, "QZUGWL") - ModelRun::number(r, "QABGWL");
        // Twenty days between two tables; the volume of single precision.
        EXPECT_NEAR(V - volume, sum * 20.0, 0.1) << "H " << H;
        before = H;
        volume = V;
    }
    // At rest: the aquifer takes the lake's 1200 m3/d through its bed, at
    // 864 m3/d per metre of its level above the cell's head.
    const Record r = lakeRow(run, 1000);
    const double given = ModelRun::number(r, "QABGWL") - ModelRun::number(r, "QZUGWL");
    EXPECT_NEAR(given, 1200.0, 0.5);
    const double H = ModelRun::number(r, "H");
    const double h = ModelRun::number(run.cell("1000", 5, 2, 1), "H");
    EXPECT_NEAR(H - h, 1200.0 / 864.0, 0.006) << "H " << H << ", h " << h;
    double heads = 0.0;
    for (const Record& e : run.where("1000", "rand", "NAME", "rnd")) heads += ModelRun::number(e, "QR");
    EXPECT_NEAR(heads, -1200.0, 1.0);
}

}  // namespace

namespace {

// A lake held at a level without a level band (no hmin, hmax) whose flow
// limits (qmin -300, qmax 500 m3/d) lie below what holding it takes takes
// its limit from the run's first step, whatever the length of its steps:
// in steps of a day and of six hours the mean Q of every day, the first
// too, is the limit. Its bed carries C (H - h), 864 m3/d per metre of its
// level H above its cell's head h (about 99.56 m, 4.5 cells from 100 m to
// 99 m between the strip's heads), against 200 m3/d net of rain (200),
// catchment (100) and evaporation (100). Held at 101 m it would need
// 864 x 1.44 - 200 = 1045 m3/d, above 500; held at 99 m 864 x (-0.56) -
// 200 = -684 m3/d, below -300. So its level falls from 101 m (rises from
// 99 m) by its balance, each day by its columns: its volume, 20000 m2 x
// (H - 80.025 m), changes by Q + OBZUFLUSS + NIEDERSCHL - EVAP + QZUGWL -
// QABGWL times the day, from its start level on.
TEST(PitLakeRateWholeRun, ALakeHeldAtALevelWithoutABandTakesItsFlowLimitFromItsFirstStep) {
    struct LimitCase {
        const char* what;
        const char* level;
        double start, dt, limit;
    };
    const LimitCase cases[] = {
        {"101 m, qmax, steps of a day", "101.000", 101.0, 1.0, 500.0},
        {"101 m, qmax, steps of six hours", "101.000", 101.0, 0.25, 500.0},
        {"99 m, qmin, steps of a day", "99.000", 99.0, 1.0, -300.0},
        {"99 m, qmin, steps of six hours", "99.000", 99.0, 0.25, -300.0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = rateLake("k", {}, c.dt);
        for (NamedRow& r : m.tables["rast"].rows)
            if (r["NAME"] == "lak" && r["IS"] == "0") {
                r["STEU"] = "h";
                r["QMIN"] = "-300.000";
                r["QMINE"] = "0";
                r["QMAX"] = "500.000";
                r["QMAXE"] = "0";
            }
        for (NamedRow& r : m.tables["rabe"].rows)
            if (r["NAME"] == "lak") r["RANDWERT"] = c.level;
        m.tables["rabe"].rows.push_back({{"NAME", "lak"}, {"ZEIT", "0"}, {"HZ", "h"}, {"RANDWERT", c.level}});
        const ModelRun run = wholerun::runModel(m, "pit_lake_band");
        ASSERT_EQ(run.status, 0) << run.report();
        double volume = kArea * (c.start - 80.025);
        for (int day = 1; day <= 10; ++day) {
            SCOPED_TRACE(day);
            const Record r = lakeRow(run, day);
            // The limit in single precision (3e-5 m3/d of 500); a sub-step
            // at no flow of its own would lower the day's mean by its share.
            EXPECT_NEAR(ModelRun::number(r, "Q"), c.limit, 1e-4);
            for (const Record& e : run.where(std::to_string(day), "rand", "NAME", "lak")) {
                if (ModelRun::whole(e, "IS") == 0) {
                    EXPECT_NEAR(ModelRun::number(e, "QR"), c.limit, 1e-4);
                }
            }
            // Holding its level would take more than the limit: what its
            // bed gives the aquifer less the 200 m3/d of rain, catchment
            // and evaporation lies beyond it.
            const double bed = ModelRun::number(r, "QABGWL") - ModelRun::number(r, "QZUGWL");
            if (c.limit > 0.0) {
                EXPECT_GT(bed - 200.0, c.limit);
            } else {
                EXPECT_LT(bed - 200.0, c.limit);
            }
            const double H = ModelRun::number(r, "H"), V = ModelRun::number(r, "VOLUMEN");
            EXPECT_NEAR(V, kArea * (H - 80.025), kArea * 0.005);
            // Its level, of two decimals in the table, moves by some
            // hundredths a day: its volume shows the direction.
            if (c.limit > 0.0) {
                EXPECT_LT(V, volume);
            } else {
                EXPECT_GT(V, volume);
            }
            const double sum = ModelRun::number(r, "Q") + ModelRun::number(r, "OBZUFLUSS") +
                               ModelRun::number(r, "NIEDERSCHL") - ModelRun::number(r, "EVAP") +
                               ModelRun::number(r, "QZUGWL") - ModelRun::number(r, "QABGWL");
            // The volume of single precision: 0.03 m3 at 4e5 m3.
            EXPECT_NEAR(V - volume, sum * 1.0, 0.1);
            volume = V;
        }
    }
}

}  // namespace
