// An identification's runs count the readings that the forward run at their
// factors counts, where an observation well falls dry and wets again,
// through whole runs of the built engine.
//
// The model: one layer of 11 x 3 cells of 100 m, bottom 60 m and 20 m thick
// (confined, the heads stand near 100 m), kf 1e-4 m/s times the factor of
// the one zone "zall", a given head of 100 m in the three cells of column 1
// and 150 m3/d put into each cell of column 11. Steady, the heads rise
// linearly from the given head, h(x) = 100 + 450 x / (T f), T = kf b w =
// 1e-4 x 20 x 300 m3/s, x from the western face; the initial heads are that
// line at factor 1. The cell (6, 2) stands on a sill, its bottom at
// 104.68 m, 0.094 m below the line's 104.774 m at its centre: with a factor
// above 1 its head falls towards 100 + 4.774 / f, below the sill, it falls
// dry, and its neighbours refill it now and then by a few centimetres.
// Three observation wells at the centres of (3, 2), (6, 2) and (9, 2) read
// the line at factor 1.
//
// The dry rule: a well is dry where its cell's head is at or below its
// bottom within #epsv (0.001 m) or less than 0.011 m above it; a reading at
// a step end is paired with the head of that step end alone. The runs of an
// identification end steps at the reading times, and so does a forward run
// that writes its hydrographs with the readings (#gangli s_all).
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr int kColumns = 11, kRows = 3;
constexpr double kWidth = 100.0, kSill = 104.68;
// T = kf b w in m2/d.
constexpr double kT = 1e-4 * 86400.0 * 20.0 * 300.0;

double line(int column, double f) {
    return 100.0 + 450.0 * (column - 0.5) * kWidth / (kT * f);
}

// The strip over ten days in steps of at most a day, the readings of each
// well at the days given (the line at factor 1), the factor f of zone zall,
// identified when identify; the hydrographs with the readings when
// withReadings.
Model strip(const std::vector<double>& days, double f, bool identify, bool withReadings) {
    Model m;
    m.name = "sill";
    m.columns = kColumns;
    m.rows = kRows;
    m.width = kWidth;
    m.cell = [](int is, int jz, int) {
        const bool sill = is == 6 && jz == 2;
        NamedRow c = wholerun::aquifer(sill ? kSill : 60.0, 20.0, "1.00", -4, 100.0);
        c["HAN"] = wholerun::fixed(line(is, 1.0), 3);
        c["S0"] = "1.0";
        c["S0EXP"] = "-5";
        return c;
    };
    m.control = wholerun::unitRun("day", 0.0, 10.0, 1.0);
    for (const char* keyword : {"#rmaske", "#rast-d", "#rabe-d", "#pest-d", "#pebe-d", "#zone"})
        m.control.push_back({keyword, "r"});
    m.control.push_back({"#kf-ide", "r", "", identify ? "do" : ""});
    m.control.push_back({"#epsg", "", "", "", "", "1", "-6"});
    if (withReadings) m.control.push_back({"#gangli", "", "", "s_all"});
    wholerun::Table& mask = m.tables["rmas"];
    mask.fields = WHOLERUNFIELDS::resultMask();
    for (auto& field : mask.fields)
        if (field.name == "DATUM") field = {"ZEIT", 'N', 12, 2};
    for (double day : {5.0, 10.0}) mask.rows.push_back({{"ZEIT", wholerun::fixed(day, 2)}, {"RESULT", "1"}, {"RAND", "0"}});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (int jz = 1; jz <= kRows; ++jz) {
        const std::string j = std::to_string(jz);
        wholerun::addBoundary(m, {{"NAME", "fix" + j}, {"IS", "1"}, {"JZ", j}, {"MG", "1"}, {"ART", "1"}}, "100.000",
                              "0");
        wholerun::addBoundary(m, {{"NAME", "inj" + j}, {"IS", "11"}, {"JZ", j}, {"MG", "1"}, {"ART", "2"}},
                              "150.000", "0");
    }
    wholerun::unitReadingTables(m);
    wholerun::Table& readings = m.tables["pebe"];
    for (int is : {3, 6, 9}) {
        const std::string name = "OW" + std::to_string(is);
        wholerun::observationWell(m, name, is, 2);
        for (double day : days)
            readings.rows.push_back({{"NAME_EXT", name},
                                     {"ZEIT", wholerun::fixed(day, 2)},
                                     {"H", wholerun::fixed(line(is, 1.0), 3)},
                                     {"WICHTUNG", "1.00"}});
    }
    wholerun::oneConductivityZone(m, "zall", f);
    return m;
}

// What the forward run's statistics hold: the readings paired and their
// summed squares, from each well's count and RMSE (the root of its summed
// squares over its count).
struct Paired {
    int n = 0;
    double squares = 0.0;
};
Paired forwardPairs(const ModelRun& run) {
    Paired p;
    for (const Record& r : wholerun::readTable(run.folder / "result" / "error.dbf")) {
        const int n = ModelRun::whole(r, "ANZAHL");
        p.n += n;
        p.squares += n * std::pow(ModelRun::number(r, "RMSE"), 2);
    }
    return p;
}

// The count and objective of a run of an identification as the console
// lists them: "Iteration   0" for the first base run, "Zone   1" for its
// sensitivity run.
struct Listed {
    int n = -1;
    double objective = std::nan("");
};
Listed listed(const std::string& text, const std::string& run) {
    std::smatch m;
    Listed l;
    const std::regex pattern(run + R"(: [Oo]bjective function = +([-+.0-9Ee]+) m \(absolute: +[-+.0-9Ee]+ m2, +([0-9]+) measured values\))");
    if (std::regex_search(text, m, pattern)) {
        l.objective = std::stod(m[1]);
        l.n = std::stoi(m[2]);
    } else {
        ADD_FAILURE() << "no objective of " << run << " in\n" << text;
    }
    return l;
}

// The sensitivity run's factor: the base run's raised by 5 %.
constexpr double kStep = 1.05;

// For each case of readings and start factor: the first base run of the
// identification and its sensitivity run count the readings that the
// forward runs at their factors pair, with the forward runs' summed squares
// (the objective the root of them over the count less one); where the two
// runs count differently, PIDENT 27 says so.
struct Case {
    const char* what;
    std::vector<double> days;
    double f;
    // Where above 0: the forward run at f pairs this many readings, and
    // its sensitivity run another count.
    int forward;
    bool sensitivityDiffers;
    bool withReadings;
};

TEST(DryReadingFit, TheRunsOfAnIdentificationCountTheReadingsOfTheForwardRun) {
    // The sill's head at factor f falls towards 100 + 4.774 / f: below
    // the sill from f = 1.02 on.
    EXPECT_NEAR(line(6, 1.0), 104.774, 5e-4);
    EXPECT_LT(line(6, 1.1), kSill);
    const std::vector<Case> cases = {
        // OW6 dry at day 9 and wet again at day 10: its reading at day 10
        // is paired with the head of day 10, as the identification's run
        // takes it (the statistics left it out for the dry day 9 before).
        {"readings at days 5 and 10 from 1.10695", {5.0, 10.0}, 1.10695, 6, true, false},
        // Readings between whole days, with the hydrographs of the readings:
        // the forward run steps to them as the identification's runs step.
        {"readings at days 4.5 and 9.5 from 1.3", {4.5, 9.5}, 1.3, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = c.days.front() == 5.0 ? "whole" : "half";
        const ModelRun base = wholerun::runModel(strip(c.days, c.f, false, c.withReadings), "dry_fit_forward_" + tag);
        ASSERT_EQ(base.status, 0) << base.report();
        const ModelRun raised = wholerun::runModel(strip(c.days, c.f * kStep, false, c.withReadings), "dry_fit_raised_" + tag);
        ASSERT_EQ(raised.status, 0) << raised.report();
        const ModelRun fit = wholerun::runModel(strip(c.days, c.f, true, c.withReadings), "dry_fit_ident_" + tag);
        ASSERT_EQ(fit.status, 0) << fit.report();
        const std::string text = std::regex_replace(fit.console, std::regex(R"(\s+)"), " ");
        EXPECT_NE(text.find("The observation well OW6"), std::string::npos) << fit.console;

        const Paired pb = forwardPairs(base), pr = forwardPairs(raised);
        EXPECT_EQ(pb.n, c.forward) << base.report();
        EXPECT_EQ(pr.n != pb.n, c.sensitivityDiffers) << pr.n << " against " << pb.n;
        const Listed lb = listed(text, "Iteration +0"), lr = listed(text, "Zone +1");
        EXPECT_EQ(lb.n, pb.n) << fit.console;
        EXPECT_EQ(lr.n, pr.n) << fit.console;
        // The objective, sqrt(S / (N - 1)), of the forward run's squares
        // (its RMSE rounded to 1 mm per well).
        ASSERT_GE(pb.n, 2);
        ASSERT_GE(pr.n, 2);
        EXPECT_NEAR(lb.objective, std::sqrt(pb.squares / (pb.n - 1)), 3e-3) << fit.console;
        EXPECT_NEAR(lr.objective, std::sqrt(pr.squares / (pr.n - 1)), 3e-3) << fit.console;
        const bool said = std::regex_search(
            text, std::regex("Zone +1 counted other measured values than its base run \\( +" + std::to_string(pr.n) +
                             " against +" + std::to_string(pb.n) + ": an observation well is dry"));
        EXPECT_EQ(said, pr.n != pb.n) << fit.console;

        // The dry rule where the readings fall on the result tables' days 5
        // and 10: OW6 counts the readings whose cell's head stands 0.011 m
        // or more above the sill (day 10 wet, after day 9 dry).
        if (c.days.front() != 5.0) continue;
        int wet = 0;
        for (const char* day : {"5", "10"}) {
            const double h = ModelRun::number(base.cell(day, 6, 2, 1), "H");
            if (h - kSill >= 0.011) ++wet;
            if (std::string(day) == "10") {
                EXPECT_GE(h - kSill, 0.011) << h;
            }
        }
        int n = 0;
        for (const Record& r : wholerun::readTable(base.folder / "result" / "error.dbf"))
            if (r.at("PNAME") == "OW6") n = ModelRun::whole(r, "ANZAHL");
        EXPECT_EQ(n, wet);
    }
}

// Readings between output times in a forward run without the readings'
// steps. A strip of 10 cells of 100 m, one layer from 40 to 70 m, kf 1e-8
// m/s times the factor of zone "zall", porosity 0.1, every head 52 m and
// held at 52 m in column 1; 500 m3/d taken from column 8 from the start:
// its head falls by 500 / (0.1 x 10,000) = 0.5 m a day, 52 - 0.5 t (t in
// days; its neighbours, of a transmissivity of 0.01 m2/d, bring below 0.1
// m3/d, under a millimetre of head in ten days), a line in time, so that a head interpolated between two step
// ends is the head of a step ending between them. Column 2 stays at 52 m.
// Over ten days in steps of a day (24 hours), the forward run steps to its
// days alone and interpolates its readings on days 4.5 and 9.5 between the
// days enclosing them; the identification's runs step to the readings.
Model withdrawnStrip(double perDay, bool identify) {
    Model m;
    m.name = "half";
    m.columns = 10;
    m.rows = 1;
    m.width = 100.0;
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(40.0, 30.0, "1.00", -8, 52.0);
        c["NE"] = "0.10";
        c["NS"] = "0.10";
        return c;
    };
    m.control = wholerun::unitRun(perDay == 1.0 ? "day" : "hour", 0.0, 10.0 * perDay, perDay);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d", "#zone"})
        m.control.push_back({keyword, "r"});
    m.control.push_back({"#kf-ide", "r", "", identify ? "do" : ""});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "52.000", "0");
    wholerun::addBoundary(m, {{"NAME", "wdr"}, {"IS", "8"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "-500.000",
                          "0");
    wholerun::Table& wells = m.tables["pest"];
    wells.fields = WHOLERUNFIELDS::observationWells();
    wholerun::Table& readings = m.tables["pebe"];
    readings.fields = WHOLERUNFIELDS::readings();
    for (auto& field : readings.fields) {
        if (field.name == "DATUM") field = {"ZEIT", 'N', 12, 2};
        if (field.name == "H") field = {"H", 'N', 10, 3};
    }
    // sink reads 0.25 m above its line on day 4.5 (49.75 m) and 0.25 m
    // below it on day 9.5 (47.25 m); near 0.1 m above its 52 m on both.
    const struct {
        const char* name;
        int is;
        double first, second;
    } kWells[] = {{"sink", 8, 50.0, 47.0}, {"near", 2, 52.1, 52.1}};
    for (const auto& w : kWells) {
        wells.rows.push_back({{"NAME_EXT", w.name},
                              {"X", wholerun::fixed(m.centreX(w.is), 2)},
                              {"Y", wholerun::fixed(m.centreY(1), 2)},
                              {"LUPE", "0"},
                              {"IS", std::to_string(w.is)},
                              {"JZ", "1"},
                              {"MG", "1"},
                              {"WEIGHT", "1"}});
        for (auto [day, h] : {std::pair{4.5, w.first}, std::pair{9.5, w.second}})
            readings.rows.push_back({{"NAME_EXT", w.name},
                                     {"ZEIT", wholerun::fixed(day * perDay, 2)},
                                     {"H", wholerun::fixed(h, 3)},
                                     {"WICHTUNG", "1.00"}});
    }
    wholerun::Table& zones = m.tables["zone"];
    zones.fields = {{"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"NAMKF", 'C', 12}};
    for (int is = 1; is <= m.columns; ++is)
        zones.rows.push_back({{"LUPE", "0"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", "zall"}});
    m.tables["kf-i"] = {{{"NAME", 'C', 10}, {"F", 'N', 10, 5}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4}},
                        {{{"NAME", "zall"}, {"F", "1.00000"}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}}}};
    return m;
}

// The forward run interpolates each reading between the two step ends
// enclosing it, and counts every reading inside the run; the
// identification's first base run, at the same factor, counts the same
// readings and its objective is the root of the forward run's squares over
// N - 1. By hand on the lines: deviations 0.25, -0.25, 0.1 and 0.1 m,
// RMSE sqrt(0.145 / 4) = 0.19039 m, objective sqrt(0.145 / 3) = 0.21985 m
// (the day 5 head in place of the interpolated one would give 0.5 m at
// sink), in days and in hours.
TEST(DryReadingFit, ReadingsBetweenOutputTimesAreInterpolatedAsTheIdentificationsRunsStepToThem) {
    const double squares = 2 * 0.25 * 0.25 + 2 * 0.1 * 0.1;
    for (double perDay : {1.0, 24.0}) {
        SCOPED_TRACE(perDay == 1.0 ? "days" : "hours");
        const std::string tag = perDay == 1.0 ? "days" : "hours";
        const ModelRun forward = wholerun::runModel(withdrawnStrip(perDay, false), "half_forward_" + tag);
        ASSERT_EQ(forward.status, 0) << forward.report();
        const ModelRun fit = wholerun::runModel(withdrawnStrip(perDay, true), "half_ident_" + tag);
        ASSERT_EQ(fit.status, 0) << fit.report();

        const std::vector<Record> stats = wholerun::readTable(forward.folder / "result" / "error.dbf");
        ASSERT_EQ(stats.size(), 2u) << forward.report();
        const Paired p = forwardPairs(forward);
        EXPECT_EQ(p.n, 4);
        for (const Record& r : stats) {
            const bool sink = r.at("PNAME") == "sink";
            EXPECT_EQ(ModelRun::whole(r, "ANZAHL"), 2) << r.at("PNAME");
            EXPECT_NEAR(ModelRun::number(r, "RMSE"), sink ? 0.25 : 0.1, 2e-3) << r.at("PNAME");
            EXPECT_NEAR(ModelRun::number(r, "H_BER"), sink ? 48.5 : 52.0, 2e-3) << r.at("PNAME");
        }
        EXPECT_NEAR(std::sqrt(p.squares / p.n), std::sqrt(squares / 4), 2e-3);

        const std::string text = std::regex_replace(fit.console, std::regex(R"(\s+)"), " ");
        const Listed base = listed(text, "Iteration +0");
        EXPECT_EQ(base.n, 4) << fit.console;
        EXPECT_NEAR(base.objective, std::sqrt(squares / 3), 2e-3) << fit.console;
        EXPECT_NEAR(base.objective, std::sqrt(p.squares / (p.n - 1)), 2e-3) << fit.console;
    }
}

}  // namespace
