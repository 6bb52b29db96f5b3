// Whole runs with the soil-water-balance recharge method and with river
// seepage through the unsaturated zone: the project's own input tables
// (control data set, parameter table, terrain table with the recharge
// class, the "#vermo" table, boundary table and values) read by the input
// phase, built by the build phase and run by the time loop with the hooks
// the program installs.
//
// The climate comes from the project's climate table ("#klima"), read by
// the input phase like every other table. The number of recharge classes
// of the soil-water balance comes from the terrain table's classes: the
// control data set has no recharge class table ("#gwfi").
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/boundary_fixture.h"
#include "engine/modelbuild/build_services.h"
#include "engine/flow/flow_services.h"
#include "tests/support/input_fixture.h"
#include "foundation/base/fixedtext.h"
#include "engine/run/install_all.h"
#include "foundation/register/model_spool.h"
#include "engine/output/output.h"
#include "engine/output/output_hooks.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_readers.h"
#include "engine/run/subrun.h"
#include "engine/flow/subrun_step.h"
#include "engine/flow/flow_state.h"
#include "engine/recharge/vermgwr.h"
#include "engine/recharge/vermo_work.h"
#include "engine/recharge/vget.h"

namespace {

constexpr double kDay = 86400.0;
constexpr int32_t kDays = 365;

// The fields of the parameter tables the cases write.
const std::vector<dbtest::Field>& parameterFields() {
    static const std::vector<dbtest::Field> fields = {
        {"LUPE", 'C', 1},  {"IS", 'N', 4},      {"JZ", 'N', 4},      {"MG", 'N', 3},      {"X", 'N', 14, 3},
        {"Y", 'N', 14, 3}, {"ZU", 'N', 10, 3},  {"M1", 'N', 10, 3},  {"KF1", 'N', 8, 4},  {"KE1", 'N', 3},
        {"GWR", 'N', 10, 3}, {"HAN", 'N', 10, 3}, {"NE", 'N', 6, 3}, {"S0", 'N', 6, 2}, {"S0EXP", 'N', 3},
        {"BODEN", 'C', 4}, {"COM", 'C', 10}};
    return fields;
}

std::string number(double value, int decimals = 4) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A year of daily climate: precipitation with showers and a wet winter,
// potential evapotranspiration with the seasons (mm/d).
double precipitation(int32_t day) {
    if (day % 5 == 0) return 9.0;
    if (day < 90 || day > 300) return day % 2 == 0 ? 3.0 : 0.5;
    return day % 3 == 0 ? 1.5 : 0.0;
}
double evapotranspiration(int32_t day) {
    const double s = std::sin(3.14159265358979 * (day - 15) / 365.0);
    return 0.3 + 4.2 * s * s;
}

// The climate table of the year: one record per day from 1 January 2021 to
// 1 January 2022 with the day's amounts (mm) as the table holds them.
struct ClimateYear {
    std::vector<double> precipitation, evapotranspiration;  // mm/d as written
};
ClimateYear writeClimate(const std::filesystem::path& file) {
    ClimateYear year;
    std::vector<std::vector<std::string>> rows;
    std::string date = "01.01.2021";
    for (int32_t d = 0; d <= kDays; ++d) {
        const std::string p = number(precipitation(d), 4), e = number(evapotranspiration(d), 4);
        year.precipitation.push_back(std::stod(p));
        year.evapotranspiration.push_back(std::stod(e));
        rows.push_back({"1", date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2), p, e, ""});
        std::string next;
        VERMDAT(date, next);
        date = next;
    }
    projecttest::writeTable(file,
                            {{"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"PM_KORR", 'N', 10, 4}, {"ETP", 'N', 10, 4},
                             {"COM", 'C', 10}},
                            rows);
    return year;
}

// A grid of one layer filled by heavy rain: nx x ny cells of dx x dy, each
// from its ground g(is, jz) down to 10 m below it (porosity 0.2, specific
// storage 1e-5 1/m, kf 1e-5 m/s), its head starting at start(is, jz); the
// recharge function of the terrain's class gives the rate (m/s) at every
// depth; a given head in cell (fixIs, fixJz) where fixIs > 0; daily steps
// over the days of the run, in days or in hours.
struct RainGrid {
    int nx = 5, ny = 5;
    double dx = 100.0, dy = 100.0;
    bool hours = false;
    int days = 6;
    double rate = 500e-9;
    std::function<double(int, int)> ground = {}, start = {};
    int fixIs = 0, fixJz = 0;
    double fixed = 0.0;
    // The kind of the given head: "t" held in its cell, "1" on the open
    // outer faces of a cell on the grid's edge.
    std::string fixKind = "t";
    // Where above 1: a magnifier (code "1") divides each cell of the last
    // two columns and rows so many times either way, its cells taking the
    // ground and start of the cell they lie in.
    int magnifier = 1;
};

class RechargeRun : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        int32_t status = 0, words = 0;
        MEMCLS(status);
        AREAREL(status);
        AREAOD(64, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        installAll();
        // No tool box takes turns on the hydrograph files here.
        HYDROTURN::WAIT.stepMilliseconds = 0;
    }
    // The hooks are no records of the registry: empty them again.
    void TearDown() override {
        BUILD_SERVICES = BuildServices{};
        FLOW_SERVICES = FlowServices{};
        OUTPUT_SERVICES = OutputServices{};
        HYDROTURN::WAIT = GANGTURN::WaitSettings{};
        InputFixture::TearDown();
    }

    // Builds the model and runs it: the porosity of the column's first
    // cell, 0 where the build or the run failed (the test is told so).
    double buildAndRun() {
        int32_t status = 0;
        SUBBLD(status);
        EXPECT_EQ(status, 0) << output();
        const std::vector<float> porosity = reals("pavne");
        EXPECT_FALSE(porosity.empty());
        if (status != 0 || porosity.empty()) return 0.0;
        SUBRUN(nullptr, status);
        EXPECT_EQ(status, 0) << output();
        return status == 0 ? porosity[0] : 0.0;
    }

    // One column of the given cells (100 m x 100 m), one layer per cell
    // from the top: bottom, thickness, conductivity, initial head, soil code.
    struct Layer {
        double zu, m1;
        int ke;
        double han;
        std::string boden;
        double gwr = 0.0;  // recharge, 1e-9 m/s
    };
    void column(const std::vector<Layer>& layers) {
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= 2; ++jz)
            for (int is = 1; is <= 2; ++is)
                for (int mg = 1; mg <= static_cast<int>(layers.size()); ++mg) {
                    const Layer& l = layers[static_cast<size_t>(mg - 1)];
                    std::vector<std::string> row = {"", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                                    number(100.0 * (is - 1), 3), number(100.0 * (jz - 1), 3)};
                    if (is == 1 && jz == 1)
                        for (const std::string& v : {number(l.zu, 3), number(l.m1, 3), std::string("1"),
                                                     std::to_string(l.ke), number(l.gwr, 3), number(l.han, 3),
                                                     std::string("0.2"), std::string("1"), std::string("-5"),
                                                     l.boden})
                            row.push_back(v);
                    rows.push_back(row);
                }
        projecttest::writeTable(data(code_ + "par0.dbf"), parameterFields(), rows);
    }
    // Boundary nodes with constant values: name stem, layer, kind letter,
    // value, and the bed fields of a river (conductance from la, kfk, kek
    // and d_r).
    void boundaries(const std::vector<boundarytest::RastRow>& nodes, const std::vector<std::string>& values) {
        std::vector<boundarytest::RabeRow> rabe;
        for (size_t k = 0; k < nodes.size(); ++k) {
            boundarytest::RabeRow v;
            v.name = nodes[k].name;
            v.is = nodes[k].is;
            v.jz = nodes[k].jz;
            v.mg = nodes[k].mg;
            v.time = "20210101";
            v.value = values[k];
            rabe.push_back(v);
        }
        boundarytest::writeRast(data(code_ + "rast.dbf"), nodes, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe, 0, true);
    }
    static boundarytest::RastRow node(const std::string& name, int mg, const std::string& art) {
        boundarytest::RastRow r;
        r.name = name;
        r.is = "1";
        r.jz = "1";
        r.mg = std::to_string(mg);
        r.art = art;
        r.steu = "h";
        r.zeit = "k";
        return r;
    }
    // The value list of "#period": rows of five factors, each a mantissa
    // and its exponent.
    void periodTable(const std::vector<std::vector<std::string>>& rows) {
        std::vector<dbtest::Field> fields;
        for (int k = 1; k <= 5; ++k) {
            fields.push_back({"REAL" + std::to_string(k), 'N', 12, 4});
            fields.push_back({"EXP" + std::to_string(k), 'N', 3});
        }
        fields.push_back({"COM", 'C', 10});
        projecttest::writeTable(data(code_ + "peri.dbf"), fields, rows);
    }
    // The terrain table of the column: ground level and recharge class.
    void terrain(const std::string& gel, const std::string& igwf) {
        projecttest::writeTable(data(code_ + "terr.dbf"),
                                {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                                 {"GEL", 'N', 8, 2}, {"IGWF", 'N', 8}, {"COM", 'C', 10}},
                                {{"", "1", "1", "1", gel, igwf, ""}});
    }
    // The climate of the year 2021 and the lysimeter series of class 1 of
    // the column: 3 mm of rain on even days and 1 mm on odd days, 1 mm of
    // evapotranspiration every day; the lysimeter's depth points d1 and d2,
    // then a record on the first of every month, 2 mm of percolation for
    // every day of the month, and one of 30 mm on 1 January 2022 (after the
    // year, never used), each dated record with the values of the further
    // fields. The year's climatic water balance and percolation, mm.
    std::pair<double, double> lysimeterYear(const std::string& d1, const std::string& d2,
                                            const std::vector<dbtest::Field>& fields = {},
                                            const std::vector<std::string>& values = {},
                                            const std::string& com = "") {
        std::vector<std::vector<std::string>> climate, lysimeter;
        for (const std::string& d : {d1, d2}) {
            std::vector<std::string> row = {"1", "", d};
            row.resize(3 + fields.size());
            row.push_back(com);
            lysimeter.push_back(row);
        }
        double balance = 0.0, percolation = 0.0;
        const std::vector<int32_t> monthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        size_t month = 0;
        std::string date = "01.01.2021";
        auto key = [](const std::string& d) { return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2); };
        for (int32_t d = 0; d <= kDays; ++d) {
            const double p = d % 2 == 0 ? 3.0 : 1.0;
            climate.push_back({"1", key(date), number(p, 1), "1.0", com});
            if (d < kDays) balance += p - 1.0;
            if (date.substr(0, 2) == "01") {
                const double mm = month < monthDays.size() ? 2.0 * monthDays[month] : 30.0;
                if (month < monthDays.size()) percolation += mm;
                std::vector<std::string> row = {"1", key(date), number(mm, 1)};
                row.insert(row.end(), values.begin(), values.end());
                row.push_back(com);
                lysimeter.push_back(row);
                ++month;
            }
            std::string next;
            VERMDAT(date, next);
            date = next;
        }
        const int comWidth = std::max(10, static_cast<int>(com.size()));
        projecttest::writeTable(data(code_ + "klim.dbf"),
                                {{"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2},
                                 {"COM", 'C', comWidth}},
                                climate);
        std::vector<dbtest::Field> lysimeterFields = {{"IGWF", 'N', 4}, {"DATUM", 'D', 8}, {"GWN", 'N', 8, 2}};
        lysimeterFields.insert(lysimeterFields.end(), fields.begin(), fields.end());
        lysimeterFields.push_back({"COM", 'C', comWidth});
        projecttest::writeTable(data(code_ + "lysi.dbf"), lysimeterFields, lysimeter);
        return {balance, percolation};
    }
    // The control rows of a calendar year in daily output.
    static std::vector<projecttest::ControlRow> year() {
        return {{"#time-unit", "", "", "calendar"},
                {"#beginn", "", "20210101"},
                {"#end", "", "20220101"},
                {"#dtmax", "", "", "", "", "1"},
                {"#parame", "r"},
                {"#dimens"},
                {"#rast-d", "r"},
                {"#rabe-d", "r"}};
    }
    // Builds the model and runs it, every step's balance closing (no SOVIER
    // 345); the test is told of every failure.
    void buildAndRunClosingEveryStep() {
        int32_t status = 0;
        SUBBLD(status);
        ASSERT_EQ(status, 0) << output();
        SUBRUN(nullptr, status);
        EXPECT_EQ(status, 0) << output();
        EXPECT_EQ(output().find("Message  345 in SOVIER"), std::string::npos) << output();
    }
    // Writes and reads the input of a rain grid, builds the model and runs it;
    // the test is told of every failure.
    void runRainGrid(const RainGrid& m) {
        // The tables of an earlier model that this one has not.
        for (const char* table : {"lupe", "par1", "rast", "rabe"}) std::filesystem::remove(data(code_ + table + ".dbf"));
        std::vector<std::vector<std::string>> terrainRows;
        // The parameter table of a grid (code blank: the global one) of
        // nx x ny cells of dx x dy from (x0, y0), cell (i, j) of which lies
        // in the global cell at(i, j); its terrain rows go to terrainRows.
        auto grid = [&](const std::string& code, int nx, int ny, double x0, double y0, double dx, double dy,
                        const std::function<std::pair<int, int>(int, int)>& at) {
            std::vector<std::vector<std::string>> rows;
            for (int jz = 1; jz <= ny + 1; ++jz)
                for (int is = 1; is <= nx + 1; ++is) {
                    std::vector<std::string> row = {code, std::to_string(is), std::to_string(jz), "1",
                                                    number(x0 + dx * (is - 1), 3), number(y0 + dy * (jz - 1), 3)};
                    if (is <= nx && jz <= ny) {
                        const auto [gi, gj] = at(is, jz);
                        const double g = m.ground(gi, gj);
                        for (const std::string& v : {number(g - 10.0, 3), std::string("10.000"), std::string("1"),
                                                     std::string("-5"), std::string("0"), number(m.start(gi, gj), 3),
                                                     std::string("0.2"), std::string("1"), std::string("-5"),
                                                     std::string(""), std::string("")})
                            row.push_back(v);
                        terrainRows.push_back(
                            {code, std::to_string(is), std::to_string(jz), "1", number(g, 2), "1", ""});
                    }
                    rows.push_back(row);
                }
            projecttest::writeTable(data(code_ + "par" + (code.empty() ? "0" : code) + ".dbf"), parameterFields(),
                                    rows);
        };
        grid("", m.nx, m.ny, 0.0, 0.0, m.dx, m.dy, [](int is, int jz) { return std::pair{is, jz}; });
        const int f = m.magnifier;
        if (f > 1) {
            grid("1", 2 * f, 2 * f, m.dx * (m.nx - 2), m.dy * (m.ny - 2), m.dx / f, m.dy / f, [&](int i, int j) {
                return std::pair{m.nx - 1 + (i - 1) / f, m.ny - 1 + (j - 1) / f};
            });
            projecttest::writeMagnifiers(data(code_ + "lupe.dbf"),
                                         {{"1", "far", std::to_string(f), std::to_string(f), std::to_string(m.nx - 1),
                                           std::to_string(m.nx), std::to_string(m.ny - 1), std::to_string(m.ny), ""}});
        }
        projecttest::writeTable(data(code_ + "terr.dbf"),
                                {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                                 {"GEL", 'N', 8, 2}, {"IGWF", 'N', 8}, {"COM", 'C', 10}},
                                terrainRows);
        const std::string rate = number(m.rate * 1e9, 3);
        projecttest::writeTable(data(code_ + "gwfu.dbf"),
                                {{"IGWF", 'N', 6}, {"ZEIT", 'N', 12, 1}, {"GWFN", 'N', 10, 3},
                                 {"GWFF", 'N', 10, 3}, {"COM", 'C', 10}},
                                {{"1", "0.0", rate, rate, ""}});
        const double unit = m.hours ? 3600.0 : kDay;  // seconds of the run's time unit
        std::vector<projecttest::ControlRow> control = {{"#time-unit", "", "", m.hours ? "h" : "d"},
                                                        {"#beginn", "", "", "", "", "0"},
                                                        {"#ende", "", "", "", "", number(m.days * kDay / unit, 1)},
                                                        {"#dtmax", "", "", "", "", number(kDay / unit, 1)},
                                                        {"#dimens"}};
        for (const char* k : {"#parame", "#terrai", "#gwfunc"}) control.push_back({k, "r"});
        if (m.magnifier > 1) control.push_back({"#lupe", "r"});
        if (m.fixIs > 0) {
            boundarytest::RabeRow v;
            v.name = "fix";
            v.is = std::to_string(m.fixIs);
            v.jz = std::to_string(m.fixJz);
            v.mg = "1";
            v.time = "0";
            v.value = number(m.fixed, 3);
            boundarytest::RastRow r = node("fix", 1, m.fixKind);
            r.is = v.is;
            r.jz = v.jz;
            boundarytest::writeRast(data(code_ + "rast.dbf"), {r}, false);
            boundarytest::writeRabe(data(code_ + "rabe.dbf"), {v});
            for (const char* k : {"#rast-d", "#rabe-d"}) control.push_back({k, "r"});
        }
        ASSERT_EQ(runInput(control, false), 0) << output();
        buildAndRunClosingEveryStep();
    }
    // A named array of doubles or reals.
    static std::vector<double> doubles(const std::string& name) {
        std::vector<double> v(static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount(name), 0)));
        int32_t status = 0;
        if (!v.empty()) MEMRDD(MEMNR(name), v, status);
        return v;
    }
};

// ---------------------------------------------------------------------------
// A column of sand under the soil-water balance: the groundwater held 3 m
// below the ground by a given head (too deep for capillary rise, which
// would lower the head), a year of daily climate. The recharge
// that the run applies over the year is the recharge the day model gives
// alone for the same days, depth and climate; the element's record at the
// end is the one the day model leaves. The class's rdf is no scale of the
// recharge: 0 and 50 % give the same; 100 % (a factor of 0.01 or less) lets
// only the days whose throughfall exceeds their actual evapotranspiration
// recharge, and the record goes on as before. A second row of the class
// from 1 July (day 181 of the year) with rdf 100 takes the year's recharge
// of the days before it and of the days after it whose throughfall exceeds
// their actual evapotranspiration.
TEST_F(RechargeRun, AYearOfTheSoilWaterBalanceOnAColumn) {
    constexpr int32_t kJuly = 181;
    for (const char* rdf : {"0", "50", "100", "0, then 100 from 1 July"}) {
        SCOPED_TRACE(std::string("rdf ") + rdf);
        const bool dated = std::string(rdf).size() > 3;
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, 20.0, ""}});
        boundaries({node("fix", 1, "t")}, {"20.0"});
        terrain("23", "1");
        projecttest::writeTable(data(code_ + "verm.dbf"),
                                {{"IGWF", 'N', 4}, {"DATUM", 'D', 8}, {"BART1", 'C', 6}, {"BART2", 'C', 6},
                                 {"NART", 'N', 3}, {"RDF", 'N', 6, 1}, {"GWQUER", 'N', 8, 1}, {"COM", 'C', 10}},
                                dated ? std::vector<std::vector<std::string>>{{"1", "", "Sl2", "mS", "2", "0", "150", ""},
                                                                              {"1", "20210701", "Sl2", "mS", "2", "100", "150", ""}}
                                      : std::vector<std::vector<std::string>>{{"1", "", "Sl2", "mS", "2", rdf, "150", ""}});
        const ClimateYear climate = writeClimate(data(code_ + "klim.dbf"));
        std::vector<projecttest::ControlRow> rows = year();
        rows.push_back({"#terrai", "r"});
        rows.push_back({"#klima", "r"});
        // No recharge class table: the classes are those of the terrain table.
        rows.push_back({"#vermo", "r"});
        ASSERT_EQ(runInput(rows, false), 0) << output();
        EXPECT_EQ(RUN.control.groundwaterFunctions, 0);
        EXPECT_EQ(output().find("The number of Vermo data is incorrect"), std::string::npos) << output();
        ASSERT_NE(MEMNR("gwvert"), 0);
        int32_t status = 0;
        SUBBLD(status);
        ASSERT_EQ(status, 0) << output();
        const std::vector<int32_t> elements = integers("pavvsp");
        EXPECT_EQ(elements, std::vector<int32_t>{1});
        SUBRUN(nullptr, status);
        ASSERT_EQ(status, 0) << output();
        const std::vector<int32_t> state = integers("vermosp");
        ASSERT_EQ(state.size(), static_cast<size_t>(kVermoWords));
        const double applied = WATER_BALANCE.cumulativeRecharge;

        // The day model alone: the build's call that starts the record, then
        // one call per day with that day's climate as the run converts it.
        resetVermo();
        std::vector<int32_t> alone(kVermoWords, 0);
        float throughfall = 0.0f, evaporation = 0.0f;
        // The day's rates (m/s, the amount of a day over its length in single
        // precision) as the climate series holds them, in mm/d.
        auto rate = [&](int32_t d, int32_t column) {
            const double mm = column == 1 ? climate.precipitation[static_cast<size_t>(d)]
                                          : climate.evapotranspiration[static_cast<size_t>(d)];
            return 0.001f * static_cast<float>(mm) / 86400.0f * 8.64e7f;
        };
        // The column's day d, as the run gives it to the soil-water balance.
        auto day = [&](int32_t d) -> RechargeElementStep {
            return {.time = d * kDay,
                    .length = 86400.0f,
                    .precipitation = rate(d, 1),
                    .potentialEvapotranspiration = rate(d, 2),
                    .annualRecharge = 150.0f,
                    .upper = "Sl2 ",
                    .lower = "mS  ",
                    .landUse = 2,
                    .depth = 3.0f};
        };
        int32_t mode = 1;
        VERMGWR(day(0), 1, alone, 1, throughfall, evaporation, mode);
        double total = 0.0, sum = 0.0, wet = 0.0, switched = 0.0;
        for (int32_t d = 0; d < kDays; ++d) {
            const float r = VERMGWR(day(d), 1, alone, 1, throughfall, evaporation, mode);
            total += static_cast<double>(r) * 1e4 * kDay;  // m3 on 100 m x 100 m
            sum += static_cast<double>(r) * 8.64e7;
            if (throughfall > evaporation) wet += static_cast<double>(r) * 1e4 * kDay;
            if (d < kJuly || throughfall > evaporation) switched += static_cast<double>(r) * 1e4 * kDay;
        }
        if (std::string(rdf) == "100") total = wet;
        if (dated) {
            // The dated row changes the recharge: it lies between the two
            // rows' own years.
            EXPECT_LT(wet, switched - 1.0);
            EXPECT_LT(switched, total - 1.0);
            total = switched;
        }
        std::printf("recharge of the year: %.1f mm by the day model, %.1f m3 applied by the run (%.1f m3 expected)\n",
                    sum, applied, total);
        EXPECT_EQ(state, alone);
        EXPECT_NEAR(applied, total, 1e-5 * std::fabs(total));
        // A sand with 150 mm/a of mean recharge and this climate recharges,
        // on the days with more throughfall than evapotranspiration less.
        EXPECT_GT(sum, 50.0);
        EXPECT_LT(sum, 800.0);
        EXPECT_LT(wet, 0.99 * sum * 1e-3 * 1e4);
    }
}

// ---------------------------------------------------------------------------
// The water its leaves hold over one day, by the rules of interception:
// precipitation P on a storey of leaf area index lai (yearly maximum
// laiMax) and capacity siMax, with potential evaporation etp; the storage
// is carried from the day before. Returns the throughfall; ei the water
// evaporated from the leaves.
double leafDay(double P, double etp, double lai, double laiMax, double siMax, double& storage, double& ei) {
    const double b = 1.223 * lai + 11.05;
    const double cap = P > b ? 0.7 * siMax : siMax;
    double I = 0.0;
    if (P > 0.0) {
        const double x = (lai / P) * cap / laiMax;
        const double scale = b * (1.0 - std::exp(-cap / b));
        I = std::min(P, x <= 15.0 ? P * cap * (1.0 - std::exp(-x)) / scale : P * cap / scale);
        ei = storage == 0.0 ? std::min(I, etp) : storage + I < cap ? std::min(storage + I, etp) : std::min(cap, etp);
    } else {
        ei = std::min(storage, etp);
    }
    const double before = storage;
    storage = before + I - ei >= cap ? cap : std::max(0.0, before + I - ei);
    return std::max(0.0, P + before - ei - storage);
}

// The leaves of a column through its days: one storey for the land uses 2
// and above, two for land use 1 (vegetation classes 0 above 1), the upper
// one of class 0 for land use 0, whose share of the potential evaporation
// is 0.8 lai / laiMax of it. Leaves of area 0 hold nothing: what they held
// falls through.
struct Leaves {
    double upper = 0.0, lower = 0.0;
    void day(int32_t landUse, int32_t doy, double P, double etp) {
        double ei = 0.0;
        if (landUse >= 2) {
            const double lai = GETLAI(doy, landUse, kCurveInterpolated);
            lower = 0.0;
            if (lai == 0.0) {
                upper = 0.0;
            } else {
                leafDay(P, etp, lai, GETLAI(1, landUse, kCurveMaximum), GETSIMAX(landUse), upper, ei);
            }
            return;
        }
        const int32_t top = landUse == 1 ? 0 : landUse;
        const double lai = GETLAI(doy, top, kCurveInterpolated), laiMax = GETLAI(1, top, kCurveMaximum);
        if (lai == 0.0) {
            upper = 0.0;
            return;
        }
        const double share = 0.8 * lai / laiMax * etp;
        const double through = leafDay(P, share, lai, laiMax, GETSIMAX(top), upper, ei);
        if (landUse != 1) {
            lower = 0.0;
            return;
        }
        leafDay(through, etp - share, GETLAI(doy, 1, kCurveInterpolated), GETLAI(1, 1, kCurveMaximum), GETSIMAX(1),
                lower, ei);
    }
};

// The year's water balance of the soil columns of a whole run: six
// recharge classes side by side on the free cells of two rows of seven,
// whose seventh cells hold the head at 20 m: a loamy sand over medium sand
// and a loam over fine sand under grassland (land use 2), and the loamy
// sand under the land uses 0, 1 and 3 and again under 1. Both rows carry
// the classes in the same order, so that a column of the second row has
// the heads of its twin in the first, six places later in the list of
// elements. The ground lies at 23 m, so the groundwater lies about 3 m
// deep, more than 1 m below the root zone (at most 1.6 m) every day. The
// run saves every day ("#smaske"); the element records of the saves
// ("save/ve<date>", one at the end of every day) give each column's daily
// recharge (word 1) and its stores: the root zone and the zone below it
// (words 2 and 3), the water above field capacity of the deep zone's
// sublayer (word 5; that zone's field-capacity water is that of its fixed
// thickness of 1 m, and the next day starts from the sublayer, not from the
// record's redistributed word 4), and the water on the leaves of the upper
// and the lower storey (words 6 and 7).
//
// The climate keeps the soil wet: every day's precipitation exceeds the
// potential evapotranspiration by at least 0.5 mm, so the root zone stays
// above field capacity, where the soil gives the whole potential
// evapotranspiration the leaves leave. The evaporation of a column (from
// the leaves and the soil) is then its potential one, and its year from 2
// January to 31 December (day 1 is the build's, with its spin-up) closes
// as P - ETp - R - dS = 0 with P and ETp the climate table's (as the run's
// rates in single precision give them): every day to 5e-5 mm (the
// rounding of the record's single-precision stores), the year to 1e-3 mm
// (those roundings of 365 days). The leaves of every column hold
// what the rules of interception give its own days, computed here day by
// day from the climate and the vegetation's leaf areas; land use 3 loses
// its leaves on 23 September, and the water they held falls to the
// ground. Twin columns have the same recharge and stores every day,
// whatever the columns computed between them. The flow balance's "Groundwater recharge" lines, one per day,
// add up to the columns' recharge of every day times their areas.
TEST_F(RechargeRun, TheYearBalanceOfTheSoilColumnsOfAWholeRun) {
    constexpr double kArea = 100.0 * 100.0;
    struct SoilColumn {
        const char *upper, *lower;
        int32_t landUse;
        const char* annual;  // mm/a
    };
    const std::vector<SoilColumn> soils = {{"Sl2", "mS", 2, "600"}, {"Ls2", "fS", 2, "500"}, {"Sl2", "mS", 0, "400"},
                                           {"Sl2", "mS", 1, "400"}, {"Sl2", "mS", 3, "400"}, {"Sl2", "mS", 1, "400"}};
    const int32_t n = static_cast<int32_t>(soils.size());
    // The parameter table: two rows of seven cells of 100 m, 23 m of aquifer
    // over 0 m, kf 1e-2 m/s, the head at 20 m, no recharge of their own.
    {
        // The rows beyond the cells give the last grid lines.
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= 3; ++jz)
            for (int is = 1; is <= n + 2; ++is) {
                std::vector<std::string> row = {"", std::to_string(is), std::to_string(jz), "1",
                                                number(100.0 * (is - 1), 3), number(100.0 * (jz - 1), 3)};
                if (jz <= 2 && is <= n + 1)
                    for (const char* v : {"0.000", "23.000", "1", "-2", "0", "20.000", "0.2", "1", "-5", "", ""})
                        row.push_back(v);
                rows.push_back(row);
            }
        projecttest::writeTable(data(code_ + "par0.dbf"), parameterFields(), rows);
    }
    boundarytest::RastRow fix = node("fix", 1, "t"), fix2 = node("fix2", 1, "t");
    fix.is = fix2.is = std::to_string(n + 1);
    fix2.jz = "2";
    boundaries({fix, fix2}, {"20.0", "20.0"});
    {
        std::vector<std::vector<std::string>> terrain, classes;
        for (int32_t c = 1; c <= n; ++c) {
            const SoilColumn& soil = soils[static_cast<size_t>(c - 1)];
            for (const char* jz : {"1", "2"})
                terrain.push_back({"", std::to_string(c), jz, "1", "23", std::to_string(c), ""});
            classes.push_back({std::to_string(c), "", soil.upper, soil.lower, std::to_string(soil.landUse), "0",
                               soil.annual, ""});
        }
        projecttest::writeTable(data(code_ + "terr.dbf"),
                                {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GEL", 'N', 8, 2},
                                 {"IGWF", 'N', 8}, {"COM", 'C', 10}},
                                terrain);
        projecttest::writeTable(data(code_ + "verm.dbf"),
                                {{"IGWF", 'N', 4}, {"DATUM", 'D', 8}, {"BART1", 'C', 6}, {"BART2", 'C', 6},
                                 {"NART", 'N', 3}, {"RDF", 'N', 6, 1}, {"GWQUER", 'N', 8, 1}, {"COM", 'C', 10}},
                                classes);
    }
    // The climate of the year, two decimals (mm/d): ETp 2.5 to 4.5 with the
    // seasons, P its ETp and a surplus of 0.5 to 6.5; and the rates the run
    // takes from it (m/s in single precision) in mm/d.
    std::vector<double> P, E;
    {
        std::vector<std::vector<std::string>> rows;
        std::string date = "01.01.2021";
        auto rate = [](double mm) { return 0.001f * static_cast<float>(mm) / 86400.0f * 8.64e7f; };
        for (int32_t d = 0; d <= kDays; ++d) {
            const double s = std::sin(3.14159265358979 * (d - 15) / 365.0);
            const double e = std::round(100.0 * (2.5 + 2.0 * s * s)) / 100.0;
            const double p = std::round(100.0 * (e + 0.5 + (d % 7 == 0 ? 6.0 : d % 3 == 0 ? 2.0 : 0.25 * (d % 4)))) / 100.0;
            P.push_back(rate(p));
            E.push_back(rate(e));
            rows.push_back({"1", date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2), number(p, 2), number(e, 2), ""});
            std::string next;
            VERMDAT(date, next);
            date = next;
        }
        projecttest::writeTable(data(code_ + "klim.dbf"),
                                {{"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"PM_KORR", 'N', 10, 2}, {"ETP", 'N', 10, 2},
                                 {"COM", 'C', 10}},
                                rows);
    }
    // Every day is saved (the save mask's switch QS at every day's end).
    {
        std::vector<std::vector<std::string>> rows;
        std::string date = "01.01.2021";
        for (int32_t d = 0; d <= kDays; ++d) {
            rows.push_back({date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2), "1", "0", "0", "0", "0", ""});
            std::string next;
            VERMDAT(date, next);
            date = next;
        }
        projecttest::writeTable(data(code_ + "smas.dbf"),
                                {{"DATUM", 'D', 8}, {"QS", 'N', 2}, {"QG", 'N', 2}, {"QR", 'N', 2}, {"QF", 'N', 2},
                                 {"QW", 'N', 2}, {"COM", 'C', 10}},
                                rows);
    }
    std::vector<projecttest::ControlRow> rows = year();
    rows.push_back({"#terrai", "r"});
    rows.push_back({"#klima", "r"});
    rows.push_back({"#vermo", "r"});
    rows.push_back({"#smaske", "r"});
    ASSERT_EQ(runInput(rows, false), 0) << output();
    int32_t status = 0;
    SUBBLD(status);
    ASSERT_EQ(status, 0) << output();
    std::vector<int32_t> numbered(static_cast<size_t>(2 * (n + 1)), 0);
    for (int32_t c = 1; c <= n; ++c) {
        numbered[static_cast<size_t>(c - 1)] = c;
        numbered[static_cast<size_t>(n + c)] = n + c;
    }
    ASSERT_EQ(integers("pavvsp"), numbered) << "the free cells are the recharge elements";
    const int32_t elements = 2 * n;
    SUBRUN(nullptr, status);
    ASSERT_EQ(status, 0) << output();

    // The element records of the saves, in the order of their dates.
    int32_t deleted = 0;
    MEMDEL(MEMNR("vermosp"), deleted);
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(saved("")))
        if (f.path().filename().string().rfind("ve", 0) == 0) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    // The save at the end of day k (labelled with the date of day k + 1)
    // holds the records after day k: the first day's is that of the build,
    // which the step of that day takes over.
    ASSERT_EQ(files.size(), static_cast<size_t>(kDays)) << "every day's end: " << files.front() << " .. " << files.back();
    ASSERT_EQ(files.front().filename(), "ve202101.02");
    std::vector<std::vector<int32_t>> records;
    for (const auto& f : files) {
        std::string name;
        MEMIN(name, f.string(), status);
        ASSERT_EQ(status, 0) << f;
        ASSERT_EQ(FIXEDTEXT::trimRight(name), "vermosp") << f;
        std::vector<int32_t> words(static_cast<size_t>(elements * kVermoWords));
        MEMRDI(MEMNR("vermosp"), words, status);
        ASSERT_EQ(status, 0) << f;
        MEMDEL(MEMNR("vermosp"), status);
        records.push_back(words);
    }
    auto real = [](const std::vector<int32_t>& r, int32_t column, int32_t word) {
        return static_cast<double>(std::bit_cast<float>(r[static_cast<size_t>(kVermoWords * column + word)]));
    };
    // The water a day starts from: root zone, zone below, the deep zone's
    // water above field capacity and the leaves of both storeys.
    auto stored = [&](const std::vector<int32_t>& r, int32_t column) {
        return real(r, column, 2) + real(r, column, 3) + real(r, column, 5) + real(r, column, 6) +
               real(r, column, 7);
    };
    double applied = 0.0;  // m3, every day's recharge of all columns
    bool heldOvernight = false;
    for (int32_t column = 0; column < elements; ++column) {
        SCOPED_TRACE(column + 1);
        const SoilColumn& soil = soils[static_cast<size_t>(column % n)];
        double p = 0.0, e = 0.0, r = 0.0;
        Leaves leaves;
        for (int32_t k = 1; k <= kDays; ++k) {
            const std::vector<int32_t>& day = records[static_cast<size_t>(k - 1)];
            const size_t d = static_cast<size_t>(k - 1);
            // The deep zone lay more than 1 m below the root zone every day.
            EXPECT_GT(real(day, column, 11), real(day, column, 12) + 1.0) << "day " << k;
            leaves.day(soil.landUse, k, P[d], E[d]);
            EXPECT_NEAR(real(day, column, 6), leaves.upper, 1e-5) << "upper leaves, day " << k;
            EXPECT_NEAR(real(day, column, 7), leaves.lower, 1e-5) << "lower leaves, day " << k;
            if (leaves.upper + leaves.lower > 0.1) heldOvernight = true;
            applied += real(day, column, 1) * 1e-3 * kArea;
            if (k == 1) continue;
            p += P[d];
            e += E[d];
            r += real(day, column, 1);
            const double change = stored(day, column) - stored(records[d - 1], column);
            EXPECT_NEAR(P[d] - E[d] - real(day, column, 1) - change, 0.0, 5e-5) << "day " << k;
        }
        const double dS = stored(records.back(), column) - stored(records.front(), column);
        std::printf("column %d (land use %d), 2 January to 31 December: P %.2f mm, ETa = ETp %.2f mm, R %.3f mm, "
                    "dS %.4f mm, P - ETa - R - dS = %.2e mm\n",
                    column + 1, soil.landUse, p, e, r, dS, p - e - r - dS);
        EXPECT_GT(r, 0.5 * (p - e));
        EXPECT_NEAR(p - e - r - dS, 0.0, 1e-3);
    }
    // The leaves of some column held water from one day to the next.
    EXPECT_TRUE(heldOvernight);
    // Twin columns, day by day: the root zone and the zone below, the
    // leaves, throughfall and evapotranspiration word for word; the
    // recharge and the deep zone's water to 1e-4 mm, as the solver leaves
    // the heads of the two rows a few units of the last place of the depth
    // apart (the deep zone's drainage coefficient follows the water it is
    // given where the water table falls).
    for (int32_t k = 1; k <= kDays; ++k) {
        const std::vector<int32_t>& day = records[static_cast<size_t>(k - 1)];
        for (int32_t column = 0; column < n; ++column) {
            for (int32_t word : {2, 3, 6, 7, 8, 9, 10, 12})
                EXPECT_EQ(day[static_cast<size_t>(column * kVermoWords + word)],
                          day[static_cast<size_t>((n + column) * kVermoWords + word)])
                    << "day " << k << ", column " << column + 1 << ", word " << word;
            for (int32_t word : {1, 5})
                EXPECT_NEAR(real(day, column, word), real(day, n + column, word), 1e-4)
                    << "day " << k << ", column " << column + 1 << ", word " << word;
        }
    }
    // The flow balance: one "Groundwater recharge" line a day, a rate in the
    // model's flow unit (m3/s here) over the day.
    double lines = 0.0;
    int32_t count = 0;
    const std::string label = "Groundwater recharge                  :";
    for (size_t at = output().find(label); at != std::string::npos; at = output().find(label, at + 1)) {
        const std::string rest = output().substr(at + label.size(), 24);
        EXPECT_NE(rest.find("m3/s"), std::string::npos) << rest;
        lines += std::stod(rest) * kDay;
        ++count;
    }
    std::printf("flow balance: %d recharge lines, %.3f m3; the columns' recharge times their areas: %.3f m3\n",
                count, lines, applied);
    EXPECT_EQ(count, kDays);
    EXPECT_NEAR(lines, applied, 1e-5 * applied);
}

// ---------------------------------------------------------------------------
// A recharge rate of the cell's own (the parameter table's gwr, 1e-9 m/s) on
// a closed column of 100 m x 100 m through January in daily steps: every
// day's "Groundwater recharge" line of the flow balance is the rate times
// the area, from the first day on, for a withdrawal as for recharge, and
// January's total is 31 of those days (+-133.92 m3 for +-5e-9 m/s); the
// head moves by the month's depth over the porosity.
TEST_F(RechargeRun, AGivenRateTakesItsFullValueFromTheFirstDay) {
    for (const double gwr : {-5.0, 5.0}) {
        SCOPED_TRACE(gwr);
        resetAll();
        SetUp();
        Layer cell{0.0, 23.0, -4, 15.0, ""};
        cell.gwr = gwr;
        column({cell});
        ASSERT_EQ(runInput({{"#time-unit", "", "", "calendar"},
                            {"#beginn", "", "20210101"},
                            {"#end", "", "20210201"},
                            {"#dtmax", "", "", "", "", "1"},
                            {"#parame", "r"},
                            {"#dimens"}},
                           false),
                  0)
            << output();
        const double porosity = buildAndRun();
        ASSERT_GT(porosity, 0.0);
        const double day = gwr * 1e-9 * 1e4;  // m3/s
        std::vector<double> lines;
        const std::string label = "Groundwater recharge                  :";
        for (size_t at = output().find(label); at != std::string::npos; at = output().find(label, at + 1))
            lines.push_back(std::stod(output().substr(at + label.size(), 24)));
        ASSERT_EQ(lines.size(), 31u) << output();
        for (size_t d = 0; d < lines.size(); ++d) EXPECT_NEAR(lines[d], day, 1e-6 * std::fabs(day)) << "day " << d + 1;
        EXPECT_NEAR(WATER_BALANCE.cumulativeRecharge, 31.0 * kDay * day, 1e-5 * 31.0 * kDay * std::fabs(day));
        const double expected = 31.0 * kDay * gwr * 1e-9 / porosity;
        EXPECT_NEAR(doubles("solh").at(0) - 15.0, expected, 1e-3 * std::fabs(expected));
    }
}

// ---------------------------------------------------------------------------
// Recharge from lysimeter series on a closed column: no boundary, no well,
// only the recharge of the column's class fills its storage. The climate
// table gives a year of daily precipitation and evapotranspiration, the
// lysimeter table monthly percolation amounts and the two depth points of
// its class. With the groundwater above the first depth point the
// recharge is the climatic water balance, below the second the
// percolation; either way the head rises by the year's sum of the series
// (mm) divided by the porosity of the column. Each also with a comment that
// a reader could take for data in every row of both tables.
TEST_F(RechargeRun, ALysimeterSeriesFillsAClosedColumn) {
    struct Case {
        const char* what;
        std::string d1, d2;
        double head;       // initial head (m); the ground lies at 23 m
        bool percolation;  // the deep rate applies
        std::string com;   // the comment of every row
    };
    const std::string com = projecttest::mistakableComment();
    const Case cases[] = {
        {"shallow groundwater: the climatic water balance", "4", "5", 20.0, false, ""},
        {"deep groundwater: the percolation", "0.5", "1", 10.0, true, ""},
        {"shallow groundwater, commented", "4", "5", 20.0, false, com},
        {"deep groundwater, commented", "0.5", "1", 10.0, true, com},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, c.head, ""}});
        terrain("23", "1");
        const auto [balance, percolation] = lysimeterYear(c.d1, c.d2, {}, {}, c.com);
        ASSERT_EQ(runInput({{"#time-unit", "", "", "calendar"},
                            {"#beginn", "", "20210101"},
                            {"#end", "", "20220101"},
                            {"#dtmax", "", "", "", "", "1"},
                            {"#parame", "r"},
                            {"#dimens"},
                            {"#terrai", "r"},
                            {"#klima", "r"},
                            {"#lysime", "r"}},
                           false),
                  0)
            << output();
        const double start = c.head;
        const double porosity = buildAndRun();
        ASSERT_GT(porosity, 0.0);
        const double end = doubles("solh").at(0);
        const double expected = 0.001 * (c.percolation ? percolation : balance) / porosity;
        std::printf("head %.4f m -> %.4f m: rise %.4f m, %.4f m expected\n", start, end, end - start, expected);
        EXPECT_NEAR(end - start, expected, 1e-3 * expected);
    }
}

// The concentrations of the lysimeter's recharge water: the closed column
// above with the groundwater deep (the percolation applies), two tracer
// components, each monthly record's water at 2 kg/m3 of the first and
// 0.5 x 10^-1 kg/m3 of the second. The recharge brings the year's 730 mm
// over 100 m x 100 m, 7,300 m3, into the column: 14,600 kg of the first
// component, 365 kg of the second, which the balance counts together.
TEST_F(RechargeRun, TheLysimetersRechargeWaterCarriesItsConcentrations) {
    column({{0.0, 23.0, -4, 10.0, ""}});
    terrain("23", "1");
    lysimeterYear("0.5", "1", {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4}, {"MIG2", 'N', 10, 4}, {"MIG2E", 'N', 4}},
                  {"2.0000", "0", "0.5000", "-1"});
    ASSERT_EQ(runInput({{"#time-unit", "", "", "calendar"},
                        {"#beginn", "", "20210101"},
                        {"#end", "", "20220101"},
                        {"#dtmax", "", "", "", "", "1"},
                        {"#parame", "r"},
                        {"#dimens"},
                        {"#terrai", "r"},
                        {"#klima", "r"},
                        {"#lysime", "r"},
                        {"#migrat", "", "", "", "2"},
                        {"#tracer"}},
                       false),
              0)
        << output();
    ASSERT_GT(buildAndRun(), 0.0);
    const double water = 0.001 * 730.0 * 1e4;
    // The balance's masses are the components' together, 14,965 kg.
    EXPECT_NEAR(TRANSPORT_MASS.sources, 2.05 * water, 1e-4 * 2.05 * water) << output();
    // Both components entered with the same water only: the second stands
    // at 0.05 / 2 of the first in the column's one volume.
    const std::vector<double> c = doubles("traeig");
    ASSERT_EQ(c.size(), 2u) << output();
    EXPECT_GT(c[0], 0.0);
    EXPECT_NEAR(c[1] / c[0], 0.025, 1e-5);
}

// ---------------------------------------------------------------------------
// Recharge from the depth table of the column's cell ("#gwf") on a closed
// column, 10 days in daily steps: the ground at 23 m; breakpoints at 1, 2,
// 2.5, 3.5, 5, 6 and 7 m depth with 100, 80, 30, 30, -20, -20 and -20
// l/(s km2); positive recharge reduced by 50 %. Each case starts at a
// depth where the table is constant over the way the head then goes, so
// the head moves by the rate times the time divided by the porosity.
TEST_F(RechargeRun, TheDepthTableOfACellGivesItsRechargeAtTheDepthToWater) {
    constexpr double kSpan = 10.0 * kDay;
    struct Case {
        const char* what;
        double head;  // initial head (m)
        double rate;  // m/s
    };
    const Case cases[] = {
        {"above the first breakpoint: its rate, halved", 22.5, 0.5 * 100e-9},
        {"between two breakpoints of one rate: that rate, halved", 20.0, 0.5 * 30e-9},
        {"below the last breakpoint: its rate, a loss, not reduced", 10.0, -20e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, c.head, ""}});
        std::vector<dbtest::Field> fields = {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                                             {"GEL", 'N', 8, 2}};
        std::vector<std::string> row = {"", "1", "1", "1", "23"};
        const char* depths[] = {"1", "2", "2.5", "3.5", "5", "6", "7"};
        const char* rates[] = {"100", "80", "30", "30", "-20", "-20", "-20"};
        for (size_t k = 0; k < 7; ++k) {
            fields.push_back({"F" + std::to_string(k + 1), 'N', 8, 2});
            fields.push_back({"G" + std::to_string(k + 1), 'N', 8, 2});
            row.push_back(depths[k]);
            row.push_back(rates[k]);
        }
        fields.push_back({"RDF", 'N', 6, 1});
        fields.push_back({"COM", 'C', 10});
        row.push_back("50");
        row.push_back("");
        projecttest::writeTable(data(code_ + "gwf.dbf"), fields, {row});
        ASSERT_EQ(runInput({{"#ende", "", "", "", "", number(kSpan, 1)},
                            {"#dtmax", "", "", "", "", number(kDay, 1)},
                            {"#parame", "r"},
                            {"#dimens"},
                            {"#gwf", "r"}},
                           false),
                  0)
            << output();
        const double porosity = buildAndRun();
        ASSERT_GT(porosity, 0.0);
        const double rise = doubles("solh").at(0) - c.head, expected = c.rate * kSpan / porosity;
        EXPECT_NEAR(rise, expected, 1e-3 * std::fabs(expected));
    }
}

// ---------------------------------------------------------------------------
// Recharge from the dated recharge function of the column's class
// ("#gwfunc"), scaled by the recharge time factors ("#gwfzei"), on a closed
// column over 10 days in daily steps. The groundwater lies 13 m below the
// ground, below the function's depths, so the rate is the function's second
// rate: 100 l/(s km2) from the start, 50 from day 5. The time factors are
// 0.5 from the start and 2 from day 3; a negative rate of the same function
// would take no factor. The head rises by the sum over the days of rate
// times factor times a day, over the porosity:
// (3 x 50 + 2 x 200 + 5 x 100) 1e-9 m/s x 86400 s / 0.2. The same with a
// comment that a reader could take for data in every row of both tables.
TEST_F(RechargeRun, ARechargeFunctionWithTimeFactorsFillsAClosedColumn) {
    constexpr double kSpan = 10.0 * kDay;
    for (const std::string& com : {std::string(), projecttest::mistakableComment()}) {
        SCOPED_TRACE(com.empty() ? "without comments" : "commented");
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, 10.0, ""}});
        terrain("23", "1");
        projecttest::writeTable(
            data(code_ + "gwfu.dbf"),
            {{"IGWF", 'N', 6},
             {"ZEIT", 'N', 12, 1},
             {"GWFN", 'N', 10, 3},
             {"GWFF", 'N', 10, 3},
             {"COM", 'C', 80}},
            {{"1", "0.0", "300", "100", com}, {"1", number(5 * kDay, 1), "300", "50", com}});
        projecttest::writeTable(data(code_ + "gwfz.dbf"),
                                {{"ZEIT", 'N', 12, 1}, {"FAKTOR", 'N', 10, 3}, {"COM", 'C', 80}},
                                {{"0.0", "0.5", com}, {number(3 * kDay, 1), "2", com}});
        ASSERT_EQ(runInput({{"#ende", "", "", "", "", number(kSpan, 1)},
                            {"#dtmax", "", "", "", "", number(kDay, 1)},
                            {"#parame", "r"},
                            {"#dimens"},
                            {"#terrai", "r"},
                            {"#gwfunc", "r"},
                            {"#gwfzei", "r"}},
                           false),
                  0)
            << output();
        const double porosity = buildAndRun();
        ASSERT_GT(porosity, 0.0);
        const double expected = (3 * 50e-9 + 2 * 200e-9 + 5 * 100e-9) * kDay / porosity;
        EXPECT_NEAR(doubles("solh").at(0) - 10.0, expected, 1e-3 * expected);
    }
}

// The balance of one step as the console gives it: the stored water (m3),
// its change (m3), the sinks (m3/s), the recharge that entered and that
// full cells rejected (m3/s).
struct ListedStep {
    double stored = 0.0, change = 0.0, sinks = 0.0, entered = 0.0, rejected = 0.0;
};
std::vector<ListedStep> listedSteps(const std::string& text) {
    std::vector<ListedStep> steps;
    const std::string head = "Information: Storage of aquifer at";
    auto value = [&](size_t from, size_t to, const std::string& label) {
        const size_t at = text.find(label, from);
        if (at == std::string::npos || at > to) return 0.0;
        const std::string number = text.substr(text.find(':', at) + 1, 14);
        EXPECT_NE(number.find_first_of("0123456789"), std::string::npos) << label << ": " << number;
        return std::atof(number.c_str());
    };
    for (size_t at = text.find(head); at != std::string::npos;) {
        const size_t next = text.find(head, at + 1), end = next == std::string::npos ? text.size() : next;
        steps.push_back({value(at, end, "Storage of aquifer at"), value(at, end, "change in storage per time step"),
                         value(at, end, "sinks rate per time step"), value(at, end, "Groundwater recharge      "),
                         value(at, end, "Recharge rejected by full cells       :")});
        at = next;
    }
    return steps;
}

// ---------------------------------------------------------------------------
// A recharge function that fills a closed column up to its ground: the
// column's one cell of 100 m x 100 m reaches from 0 to the ground at 23 m
// (porosity 0.2, specific storage 1e-5 1/m), its head starts at 22 m, and
// the function gives 1000e-9 m/s at every depth: 864 m3/d. Below the ground
// the head rises 0.432 m a day; from the third day on the cell is full and
// rejects the recharge its head cannot take below the ground. Every day the
// recharge the balance lists is the water that entered: the change of the
// stored water, which the closed column has from nowhere else; what enters
// and what the cell rejected make up the function's 864 m3 of every day, and
// the note of the full cell names it.
TEST_F(RechargeRun, ARechargeFunctionFillingAClosedColumnListsTheWaterThatEnters) {
    constexpr int32_t kDaysRun = 10;
    constexpr double kArea = 1e4, kPorosity = 0.2, kS0 = 1e-5, kTop = 23.0, kRate = 1000e-9;
    column({{0.0, kTop, -4, 22.0, ""}});
    terrain("23", "1");
    projecttest::writeTable(data(code_ + "gwfu.dbf"),
                            {{"IGWF", 'N', 6}, {"ZEIT", 'N', 12, 1}, {"GWFN", 'N', 10, 3}, {"GWFF", 'N', 10, 3},
                             {"COM", 'C', 10}},
                            {{"1", "0.0", "1000", "1000", ""}});
    ASSERT_EQ(runInput({{"#ende", "", "", "", "", number(kDaysRun * kDay, 1)},
                        {"#dtmax", "", "", "", "", number(kDay, 1)},
                        {"#parame", "r"},
                        {"#dimens"},
                        {"#terrai", "r"},
                        {"#gwfunc", "r"}},
                       false),
              0)
        << output();
    buildAndRunClosingEveryStep();
    if (HasFatalFailure()) return;
    // The stored water of the column at head h.
    auto stored = [&](double h) {
        return h <= kTop ? kPorosity * kArea * h : kPorosity * kArea * kTop + kS0 * kArea * kTop * (h - kTop);
    };
    // The recharge that entered each day (a day without water entering
    // lists none).
    std::vector<double> lines;
    for (const ListedStep& step : listedSteps(output())) lines.push_back(step.entered);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kDaysRun)) << output();
    const double full = kRate * kArea;  // m3/s
    // The first two days fill the pores below the ground.
    for (size_t d = 0; d < 2; ++d) EXPECT_NEAR(lines[d], full, 1e-6 * full) << "day " << d + 1;
    double entered = 0.0;
    for (size_t d = 0; d < lines.size(); ++d) {
        EXPECT_LE(lines[d], full * (1.0 + 1e-6)) << "day " << d + 1;
        entered += lines[d] * kDay;
    }
    const double end = doubles("solh").at(0);
    std::printf("head at the end %.4f m, entered %.3f m3, rejected %.3f m3\n", end, entered,
                FLOW_STATE.cutRechargeVolume);
    // The cell ends full, its head at its ground (the rejection begins 1 cm
    // above it): 1 m of pores of 0.2 over 1e4 m2 took 2,000 m3.
    EXPECT_NEAR(end, kTop, 0.01);
    EXPECT_NEAR(entered, 2000.0, 0.05);
    EXPECT_NEAR(entered, stored(end) - stored(22.0), 1e-4 * full * kDay);
    EXPECT_NEAR(WATER_BALANCE.cumulativeRecharge, entered, 1e-4 * full * kDay);
    EXPECT_NEAR(entered + FLOW_STATE.cutRechargeVolume, kDaysRun * kDay * full, 1e-4 * full * kDay);
    EXPECT_LT(entered, 0.9 * kDaysRun * kDay * full);
    const size_t note = output().find("Message  332 in SOVIER");
    ASSERT_NE(note, std::string::npos) << output();
    std::printf("%s\n", output().substr(note, 700).c_str());
}

// ---------------------------------------------------------------------------
// Heavy rain fills a grid of 5 x 5 cells of one layer: each cell reaches
// from 0 to its ground at 10 m (porosity 0.2, specific storage 1e-5 1/m,
// kf 1e-5 m/s), its head starts at 9.5 m, and the recharge function of the
// terrain's class gives 500e-9 m/s at every depth (43.2 mm a day). Closed,
// every cell is alike: its head rises 0.216 m a day, to 9.716 and 9.932 m,
// fills its last 0.068 m of pores (13.6 mm of water) on the third day and
// stays at its ground, rejecting the rest. With a given head of 9.5 m in the
// corner cell the water that reaches it leaves. Every day the water that
// entered (the balance's "Groundwater recharge") is the change of the
// stored water and what left through the given head (rain in = storage
// change + outflow), the days the cells fill included, with no miss of the
// step balance (SOVIER 345); entered and rejected rain make up the
// function's rain; the stored water of the heads at the end, by porosity
// below the top and specific storage above it, is the start's and what
// entered less what left. The same on cells of 100 m x 50 m and in a run
// in hours. The balance counts what the heads hold: a cell whose head
// settles just below its top holds the water of its pores.
struct FillCase {
    const char* what;
    double dx, dy;
    bool hours, outflow;
};

TEST_F(RechargeRun, HeavyRainFillingAGridClosesEveryDay) {
    constexpr int32_t kCells = 5, kDaysRun = 6;
    constexpr double kPorosity = 0.2, kS0 = 1e-5, kTop = 10.0, kStart = 9.5, kRate = 500e-9;
    const FillCase cases[] = {{"closed, square cells, days", 100.0, 100.0, false, false},
                              {"closed, cells of 100 m x 50 m, days", 100.0, 50.0, false, false},
                              {"closed, square cells, hours", 100.0, 100.0, true, false},
                              {"outflow, square cells, days", 100.0, 100.0, false, true},
                              {"outflow, cells of 100 m x 50 m, days", 100.0, 50.0, false, true},
                              {"outflow, square cells, hours", 100.0, 100.0, true, true}};
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        SetUp();
        RainGrid m{.dx = c.dx, .dy = c.dy, .hours = c.hours, .days = kDaysRun, .rate = kRate};
        m.ground = [&](int, int) { return kTop; };
        m.start = [&](int, int) { return kStart; };
        if (c.outflow) {
            m.fixIs = m.fixJz = 1;
            m.fixed = kStart;
        }
        runRainGrid(m);
        if (HasFatalFailure()) return;
        const double area = c.dx * c.dy, total = kCells * kCells * area;
        auto stored = [&](double h) {  // the water of one cell at head h
            return h <= kTop ? kPorosity * area * h : kPorosity * area * kTop + kS0 * area * kTop * (h - kTop);
        };
        const std::vector<ListedStep> steps = listedSteps(output());
        ASSERT_EQ(steps.size(), static_cast<size_t>(kDaysRun)) << output();
        const double rain = kRate * total * kDay;  // m3 a day
        double entered = 0.0, left = 0.0;
        double h = kStart;  // the closed grid's head, by hand
        for (size_t d = 0; d < steps.size(); ++d) {
            SCOPED_TRACE("day " + std::to_string(d + 1));
            const ListedStep& s = steps[d];
            // The step's sinks are the cells' net outflows: the given head's
            // cell takes the rain on it besides what flows to it, and all of
            // it leaves through the given head.
            const double in = s.entered * kDay;
            const double out = c.outflow ? s.sinks * kDay + kRate * area * kDay : s.sinks * kDay;
            // The listed values have six digits.
            EXPECT_NEAR(in, s.change + out, 1e-5 * rain);
            EXPECT_NEAR(in + s.rejected * kDay, rain, 1e-5 * rain);
            entered += in;
            left += out;
            if (c.outflow) continue;
            // Closed: the rain the pores take, by hand.
            const double before = h;
            h = std::min(kTop, h + kRate * kDay / kPorosity);
            const double taken = kCells * kCells * (stored(h) - stored(before));
            EXPECT_NEAR(in, taken, 1e-4 * rain);
            EXPECT_NEAR(s.stored, kCells * kCells * stored(h), 1e-4 * rain);
            EXPECT_DOUBLE_EQ(out, 0.0);
        }
        if (!c.outflow) {
            EXPECT_NEAR(entered, kCells * kCells * (stored(kTop) - stored(kStart)), 1e-4 * rain);
        } else {
            EXPECT_GT(left, 0.0);
            EXPECT_LT(entered, kDaysRun * rain);
        }
        // The heads at the end hold what entered and did not leave.
        const std::vector<double> heads = doubles("solh");
        ASSERT_GE(heads.size(), static_cast<size_t>(kCells * kCells));
        double end = 0.0;
        for (size_t v = 0; v < static_cast<size_t>(kCells * kCells); ++v) {
            end += stored(heads[v]);
            // Closed, every cell ends at its ground.
            if (!c.outflow) {
                EXPECT_NEAR(heads[v], kTop, 1e-3) << "cell " << v + 1;
            }
        }
        EXPECT_NEAR(end - kCells * kCells * stored(kStart), entered - left, 1e-4 * rain);
        std::printf("%s: entered %.3f m3, left %.3f m3, rejected %.3f m3\n", c.what, entered, left,
                    kDaysRun * rain - entered);
    }
}

// ---------------------------------------------------------------------------
// Full cells that pass water to their neighbours stay at their ground. Heavy
// rain (43.2 mm a day) fills the cells, which also drain: the 5 x 5 grid
// at the ground of 10 m with a given head of 9.5 m in its corner cell, and a
// strip of six cells along x whose ground falls by 0.5 m a cell from 20 m,
// its last cell held 2 m below its ground (15.5 m); each cell reaches 10 m
// below its ground, so that full cells exchange over 10 m of saturated
// thickness. No head rises more than the 1 cm at which a cell is held above
// its ground on any day, and the full cells end at their ground. Every day
// rain in = storage change + outflow + what the full cells rejected. Once
// the cells are full (from the fourth day) the flows are those of heads at
// the ground, by hand (C = K / L x S x W, S the sum of the two cells'
// saturated half-thicknesses): the corner cell takes from its two
// neighbours at 10 m over S = 5 + 4.75 m, on square cells of 100 m 2 x
// 1e-7 x 9.75 x 100 x 0.5 = 9.75e-5 m3/s; the strip passes 1e-7 x 10 x 100
// x 0.5 = 5e-5 m3/s between its full cells and 1e-7 x 9 x 100 x 2.5 =
// 2.25e-4 m3/s from its fifth cell at 18 m into the given head: that
// leaves, and the rest of the rain on the full cells runs off. The same on
// cells of 100 m x 50 m (the faces across x half as wide, those across y
// twice as conductive), in a run in hours, and with a magnifier dividing
// the grid's far 2 x 2 cells in four each (37 volumes of the same area).
struct DrainingCase {
    const char* what;
    bool strip;
    double dx, dy;
    bool hours;
    int magnifier;
};

TEST_F(RechargeRun, FullCellsDrainingToTheirNeighboursStayAtTheirGround) {
    constexpr double kRate = 500e-9, kK = 1e-5, kPorosity = 0.2, kS0 = 1e-5, kThickness = 10.0;
    constexpr int32_t kDaysRun = 6;
    const DrainingCase cases[] = {
        {"corner head, square cells, days", false, 100.0, 100.0, false, 1},
        {"corner head, cells of 100 m x 50 m, days", false, 100.0, 50.0, false, 1},
        {"corner head, square cells, hours", false, 100.0, 100.0, true, 1},
        {"corner head, a magnifier of 2 x 2 over the far cells, days", false, 100.0, 100.0, false, 2},
        {"sloped strip, square cells, days", true, 100.0, 100.0, false, 1},
        {"sloped strip, cells of 100 m x 50 m, days", true, 100.0, 50.0, false, 1},
        {"sloped strip, square cells, hours", true, 100.0, 100.0, true, 1}};
    for (const DrainingCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        SetUp();
        RainGrid m{.dx = c.dx, .dy = c.dy, .hours = c.hours, .days = kDaysRun, .rate = kRate};
        if (c.strip) {
            m.nx = 6;
            m.ny = 1;
            m.ground = [](int is, int) { return 20.0 - 0.5 * (is - 1); };
            m.start = [](int is, int) { return is == 6 ? 15.5 : 19.7 - 0.5 * (is - 1); };
            m.fixIs = 6;
            m.fixJz = 1;
            m.fixed = 15.5;
        } else {
            m.ground = [](int, int) { return 10.0; };
            m.start = [](int, int) { return 9.5; };
            m.fixIs = m.fixJz = 1;
            m.fixed = 9.5;
        }
        m.magnifier = c.magnifier;
        runRainGrid(m);
        if (HasFatalFailure()) return;
        // The volumes: their areas and ground levels as the model holds
        // them, the given head's cell among them (before the magnifier's).
        const std::vector<float> area = reals("divdf"), ground = reals("pavgela"), highest = reals("pavhmax");
        const std::vector<double> heads = doubles("solh");
        const size_t volumes = heads.size();
        const size_t fixedCell = static_cast<size_t>((m.fixJz - 1) * m.nx + m.fixIs - 1);
        ASSERT_GE(area.size(), volumes);
        ASSERT_GE(ground.size(), volumes);
        ASSERT_GE(highest.size(), volumes);
        ASSERT_EQ(volumes, static_cast<size_t>(m.nx * m.ny + (c.magnifier > 1 ? 12 : 0)));
        ASSERT_NEAR(ground[fixedCell], m.ground(m.fixIs, m.fixJz), 1e-4);
        double total = 0.0;
        for (size_t v = 0; v < volumes; ++v) total += area[v];
        EXPECT_NEAR(total, m.nx * m.ny * c.dx * c.dy, 1e-6 * total);
        const double rain = kRate * total * kDay;  // m3 a day
        // The given head takes the rain on its cell and what flows to it:
        // the step's sinks are the cells' net outflows, so what leaves is
        // the sinks and that rain.
        const double ownRain = kRate * area[fixedCell] * kDay;
        // The steady outflow by hand, m3/s.
        const double Kx = kK / c.dx * c.dy, Ky = kK / c.dy * c.dx;  // K / L x W
        const double steady = c.strip ? Kx * 9.0 * 2.5 : (Kx + Ky) * (5.0 + 4.75) * 0.5;
        const std::vector<ListedStep> steps = listedSteps(output());
        ASSERT_EQ(steps.size(), static_cast<size_t>(kDaysRun)) << output();
        double entered = 0.0, left = 0.0;
        for (size_t d = 0; d < steps.size(); ++d) {
            SCOPED_TRACE("day " + std::to_string(d + 1));
            const ListedStep& s = steps[d];
            const double in = s.entered * kDay, out = s.sinks * kDay + ownRain, off = s.rejected * kDay;
            EXPECT_NEAR(in, s.change + out, 1e-5 * rain);
            EXPECT_NEAR(in + off, rain, 1e-5 * rain);
            entered += in;
            left += out;
            if (d < 3) continue;
            // Full: the outflow and the runoff of heads at the ground.
            EXPECT_NEAR(s.sinks, steady, 1e-3 * steady);
            EXPECT_NEAR(off, rain - ownRain - steady * kDay, 1e-5 * rain);
            EXPECT_NEAR(s.change, 0.0, 1e-5 * rain);
        }
        // Every day's head at or below the ground and 1 cm; the full cells
        // end at their ground; the heads hold the water that entered and
        // did not leave.
        double start = 0.0, end = 0.0, most = -1e30;
        auto stored = [&](size_t v, double h) {  // the water of volume v at head h
            const double g = ground[v], A = area[v];
            return h <= g ? kPorosity * A * (h - (g - kThickness))
                          : kPorosity * A * kThickness + kS0 * A * kThickness * (h - g);
        };
        for (size_t v = 0; v < volumes; ++v) {
            const double g = ground[v];
            EXPECT_LE(highest[v], g + 0.01) << "volume " << v + 1;
            most = std::max(most, highest[v] - g);
            if (v != fixedCell) {
                EXPECT_NEAR(heads[v], g, 1e-3) << "volume " << v + 1;
            }
            start += stored(v, v == fixedCell ? m.fixed : c.strip ? g - 0.3 : 9.5);
            end += stored(v, heads[v]);
        }
        EXPECT_NEAR(end - start, entered - left, 1e-4 * rain);
        std::printf("%s: highest head above its ground %.4f m, entered %.3f m3, left %.3f m3, outflow %.4e m3/s\n",
                    c.what, most, entered, left, steps.back().sinks);
    }
}

// ---------------------------------------------------------------------------
// A cell whose head is given in it is never held at its ground: its
// boundary takes its water. A cell on the grid's edge whose given head acts
// on its open outer faces keeps a head of its own and is held like any
// other. The 5 x 5 grid of heavy rain (43.2 mm a day, from 9.5 m, its
// ground at 10 m) with a head of 10 m given on the outer faces of its
// corner cell: the head lets water in while the cells fill (0.068 m of
// pores at 0.2 a day's 0.216 m of rise, full on the third day), then the
// whole grid stands at its ground, level with the given head, and nothing
// flows: from the fourth day every cell's rain runs off (the rejected
// recharge is the rain, 10,800 m3 a day on 250,000 m2), the storage does
// not change, and no head, the corner's included, stands more than 1 cm
// above the ground. Unheld, the corner cell would have to rise until its
// faces passed its own rain, 5e-3 m3/s through K b (dy / (dx / 2) + dx /
// (dy / 2)) = 4e-4 m2/s, 12.5 m above the given head.
TEST_F(RechargeRun, AnEdgeCellWhoseHeadActsOnItsFacesIsHeldAtItsGround) {
    constexpr double kRate = 500e-9, kGround = 10.0;
    constexpr int32_t kDaysRun = 6;
    RainGrid m{.days = kDaysRun, .rate = kRate};
    m.ground = [](int, int) { return kGround; };
    m.start = [](int, int) { return 9.5; };
    m.fixIs = m.fixJz = 1;
    m.fixed = kGround;
    m.fixKind = "1";
    runRainGrid(m);
    if (HasFatalFailure()) return;
    const std::vector<float> highest = reals("pavhmax");
    const std::vector<double> heads = doubles("solh");
    ASSERT_GE(heads.size(), 25u);
    ASSERT_GE(highest.size(), 25u);
    for (size_t v = 0; v < 25; ++v) {
        EXPECT_LE(highest[v], kGround + 0.01) << "volume " << v + 1;
        EXPECT_NEAR(heads[v], kGround, 1e-3) << "volume " << v + 1;
    }
    const double rain = kRate * 250000.0 * kDay;  // m3 a day
    const std::vector<ListedStep> steps = listedSteps(output());
    ASSERT_EQ(steps.size(), static_cast<size_t>(kDaysRun)) << output();
    for (size_t d = 0; d < steps.size(); ++d) {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        const ListedStep& s = steps[d];
        EXPECT_NEAR(s.entered * kDay + s.rejected * kDay, rain, 1e-5 * rain);
        if (d < 3) continue;
        EXPECT_NEAR(s.rejected * kDay, rain, 1e-3 * rain);
        EXPECT_NEAR(s.change, 0.0, 1e-3 * rain);
        EXPECT_NEAR(s.sinks * kDay, 0.0, 1e-3 * rain);
    }
}

// ---------------------------------------------------------------------------
// Recharge functions of the numbered layout (gwn1 to gwn3) take the
// climatic water balance of the climate table above their first depth: the
// input refuses them without a climate table (INPUT 3690, naming the table
// and its field GWN1, the run ending after the input); with the climate
// table the model builds and runs, its column 13 m below the ground (below
// the last depth, 2 m) taking the last rate, 300e-9 m/s, for January.
TEST_F(RechargeRun, NumberedRechargeFunctionsNeedTheClimateTable) {
    for (const bool climate : {false, true}) {
        SCOPED_TRACE(climate ? "with #klima" : "without #klima");
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, 10.0, ""}});
        terrain("23", "1");
        projecttest::writeTable(data(code_ + "gwfu.dbf"),
                                {{"IGWF", 'N', 6}, {"DATUM", 'D', 8}, {"GWN1", 'N', 10, 3}, {"GWN2", 'N', 10, 3},
                                 {"GWN3", 'N', 10, 3}, {"COM", 'C', 10}},
                                {{"1", "", "0.5", "1", "2", ""}, {"1", "20210101", "100", "200", "300", ""}});
        std::vector<projecttest::ControlRow> control = {{"#time-unit", "", "", "calendar"},
                                                        {"#beginn", "", "20210101"},
                                                        {"#end", "", "20210201"},
                                                        {"#dtmax", "", "", "", "", "1"},
                                                        {"#parame", "r"},
                                                        {"#dimens"},
                                                        {"#terrai", "r"},
                                                        {"#gwfunc", "r"}};
        if (climate) {
            writeClimate(data(code_ + "klim.dbf"));
            control.push_back({"#klima", "r"});
        }
        const int32_t input = runInput(control, false);
        if (!climate) {
            EXPECT_NE(input, 0) << output();
            const size_t place = output().find("Table " + code_ + "gwfu.dbf, field GWN1:");
            ASSERT_NE(place, std::string::npos) << output();
            EXPECT_NE(output().find("Message 3690 in INPUT", place), std::string::npos) << output();
            EXPECT_NE(output().find("set gives no climate table (#klima).", place), std::string::npos) << output();
            continue;
        }
        ASSERT_EQ(input, 0) << output();
        const double porosity = buildAndRun();
        ASSERT_GT(porosity, 0.0);
        const double expected = 300e-9 * 31.0 * kDay / porosity;
        EXPECT_NEAR(doubles("solh").at(0) - 10.0, expected, 1e-3 * expected);
    }
}

// A terrain table without the field of the layer names no cell: the input
// refuses it once, naming the table and its field MG with the layers
// allowed, and ends; the soil-water balance, the recharge functions and the
// lysimeters, which take their classes from that table, add no message of
// their own about the missing classes.
TEST_F(RechargeRun, ATerrainTableWithoutItsLayersIsRefusedOnce) {
    for (const char* follower : {"#vermo", "#gwfunc", "#lysime"}) {
        SCOPED_TRACE(follower);
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, 20.0, ""}});
        boundaries({node("fix", 1, "t")}, {"20.0"});
        projecttest::writeTable(data(code_ + "terr.dbf"),
                                {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"GEL", 'N', 8, 2}, {"IGWF", 'N', 8},
                                 {"COM", 'C', 10}},
                                {{"", "1", "1", "23", "1", ""}, {"", "1", "1", "23", "1", ""}});
        projecttest::writeTable(data(code_ + "verm.dbf"),
                                {{"IGWF", 'N', 4}, {"DATUM", 'D', 8}, {"BART1", 'C', 6}, {"BART2", 'C', 6},
                                 {"NART", 'N', 3}, {"RDF", 'N', 6, 1}, {"GWQUER", 'N', 8, 1}, {"COM", 'C', 10}},
                                {{"1", "", "Sl2", "mS", "2", "0", "150", ""}});
        projecttest::writeTable(data(code_ + "gwfu.dbf"),
                                {{"IGWF", 'N', 6}, {"DATUM", 'D', 8}, {"GWN1", 'N', 10, 3}, {"COM", 'C', 10}},
                                {{"1", "", "0.5", ""}, {"1", "20210101", "100", ""}});
        projecttest::writeTable(data(code_ + "lysi.dbf"),
                                {{"IGWF", 'N', 6}, {"DATUM", 'D', 8}, {"GWN", 'N', 10, 3}, {"COM", 'C', 10}},
                                {{"1", "20210101", "100", ""}});
        writeClimate(data(code_ + "klim.dbf"));
        std::vector<projecttest::ControlRow> rows = year();
        rows.push_back({"#terrai", "r"});
        rows.push_back({"#klima", "r"});
        rows.push_back({follower, "r"});
        EXPECT_NE(runInput(rows, false), 0) << output();
        const std::string place = "Table " + code_ + "terr.dbf, field MG:";
        EXPECT_EQ(occurrences(place), 1u) << output();
        EXPECT_EQ(occurrences("Message  556 in INPUT"), 1u) << output();
        EXPECT_NE(output().find("Allowed: 1 to 1."), std::string::npos) << output();
        for (const char* knockOn : {"Message  902", "Message  880", "(record"})
            EXPECT_EQ(output().find(knockOn, output().find(place)), std::string::npos) << knockOn << output();
        EXPECT_NE(output().find("Message   45 in INPUT"), std::string::npos) << output();
    }
}

// ---------------------------------------------------------------------------
// The recharge of the parameter table (100e-9 m/s) scaled by the factors of
// "#period", read from its table: 36 factors divide the year into equal
// parts of 876,600 s from 1 January, 0.5 in the first, 2 in the second and
// 1 in the others. On a closed column over the 20 days from 1 January in
// daily steps the head rises by the rate times the factors' integral over
// the days, over the porosity: 100e-9 m/s x (0.5 x 876,600 s + 2 x
// (1,728,000 - 876,600) s) / 0.2, where without the factors it would rise
// by 100e-9 m/s x 1,728,000 s / 0.2.
// The time factors of the recharge come from "#gwfzei" or from the periods
// of "#period": both together, in either order, are refused (INPUT 906),
// and the run ends after the input.
TEST_F(RechargeRun, PeriodsAndTimeFactorsTogetherAreRefused) {
    for (const bool periodFirst : {true, false}) {
        SCOPED_TRACE(periodFirst ? "#period first" : "#gwfzei first");
        resetAll();
        SetUp();
        column({{0.0, 23.0, -4, 10.0, "", 100.0}});
        periodTable({{"0.5", "", "2", "", "1", "", "1", "", "1", ""}, {"1", "", "0", "", "0", "", "0", "", "0", ""}});
        projecttest::writeTable(data(code_ + "gwfz.dbf"), {{"DATUM", 'D', 8}, {"FAKTOR", 'N', 10, 3}, {"COM", 'C', 10}},
                                {{"20210101", "0.5", ""}});
        std::vector<projecttest::ControlRow> control = {{"#time-unit", "", "", "calendar"},
                                                        {"#beginn", "", "20210101"},
                                                        {"#end", "", "20210121"},
                                                        {"#dtmax", "", "", "", "", "1"},
                                                        {"#parame", "r"},
                                                        {"#dimens"}};
        if (periodFirst) control.push_back({"#period", "r"});
        control.push_back({"#gwfzei", "r"});
        if (!periodFirst) control.push_back({"#period", "r"});
        EXPECT_NE(runInput(control, false), 0) << output();
        EXPECT_NE(output().find("Message  906 in INPUT"), std::string::npos) << output();
        EXPECT_NE(output().find("Warning: #period and #gwfzei exclude each other: the recharge"), std::string::npos)
            << output();
    }
}

TEST_F(RechargeRun, PeriodFactorsFromTheirTableScaleTheRecharge) {
    column({{0.0, 23.0, -4, 10.0, "", 100.0}});
    std::vector<std::vector<std::string>> rows = {{"0.5", "", "2", "", "1", "", "1", "", "1", ""}};
    for (int r = 0; r < 6; ++r) rows.push_back({"1", "", "1", "", "1", "", "1", "", "1", ""});
    rows.push_back({"1", "", "0", "", "0", "", "0", "", "0", ""});
    periodTable(rows);
    ASSERT_EQ(runInput({{"#time-unit", "", "", "calendar"},
                        {"#beginn", "", "20210101"},
                        {"#end", "", "20210121"},
                        {"#dtmax", "", "", "", "", "1"},
                        {"#parame", "r"},
                        {"#dimens"},
                        {"#period", "r"}},
                       false),
              0)
        << output();
    const double porosity = buildAndRun();
    ASSERT_GT(porosity, 0.0);
    const double part = 31557600.0 / 36.0, span = 20.0 * kDay;
    const double expected = 100e-9 * (0.5 * part + 2.0 * (span - part)) / porosity;
    EXPECT_NEAR(doubles("solh").at(0) - 10.0, expected, 1e-3 * expected);
}

// ---------------------------------------------------------------------------
// A river above an unsaturated column: the river's water seeps through the
// volumes above the water table and reaches it later; the water that
// entered and did not yet arrive is held in the unsaturated zone's stores,
// which the run counts in its seepage total.
TEST_F(RechargeRun, ARiverSeepsThroughTheUnsaturatedZone) {
    // Three layers of 2 m of loamy sand; the water table held at 1 m in the
    // bottom layer; the river 0.5 m above the top of the column.
    column({{4.0, 2.0, -4, 1.0, "Sl2"}, {2.0, 2.0, -4, 1.0, "Sl2"}, {0.0, 2.0, -4, 1.0, "Sl2"}});
    boundarytest::RastRow river = node("flu", 1, "u");
    river.fl = "100";
    river.kfk = "1";
    river.kek = "-6";
    river.d_r = "1";
    river.sohle = "6";  // the bed at the ground, the top of the column
    boundaries({river, node("fix", 3, "t")}, {"6.5", "1.0"});
    ASSERT_EQ(runInput(year(), false), 0) << output();
    int32_t status = 0;
    SUBBLD(status);
    ASSERT_EQ(status, 0) << output();
    SUBRUN(nullptr, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(output().find("is not available"), std::string::npos) << output();
    // The stores of the unsaturated volumes took water.
    const std::vector<float> stores = reals("sovwsag");
    ASSERT_EQ(stores.size(), 3u * 5);
    double stored = 0.0;
    for (float s : stores) stored += s;
    EXPECT_GT(stored, 0.0);
    // The river infiltrates at most (W - top) C = 0.5 m x 1e-4 m2/s; what
    // reaches the groundwater at the end of the year is positive and less.
    const std::vector<float> flows = reals("sovvr");
    ASSERT_GE(flows.size(), 2u);
    std::printf("river seepage: %.3f mm held in the unsaturated zone at the end, %.3g m3/s reaching the "
                "groundwater\n",
                stored, flows[0]);
    EXPECT_GT(flows[0], 0.0f);
    EXPECT_LE(flows[0], 5e-5f);
    // The volumes below the water table hold nothing; the lowest unsaturated
    // sub-layers hold the water on its way down.
    for (size_t j = 0; j < 5; ++j) EXPECT_GE(stores[3 * j], 0.0f) << j;
}

}  // namespace
