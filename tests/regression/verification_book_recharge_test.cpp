// The verification book (docs/verification/), its recharge by the
// soil-water balance: a soil column of the recharge page's worked day run
// whole by the built engine on a daily climate written here, each day's
// recharge (the flow balance's "Groundwater recharge" of its step) against
// the hand computation of the page's rules; the run writes the problem's
// table beside its page and fails when the checked-in table differs from
// it (`VELDRA_UPDATE_BOOK=1` writes it anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/regression/verification_book.h"

namespace {

using namespace verificationbook;

// The day d days after 31 October 2021: its date yyyymmdd and its day of
// the year.
std::chrono::year_month_day dayAfter(int d) {
    using namespace std::chrono;
    return year_month_day{sys_days{year{2021} / October / 31} + days{d}};
}
std::string dayDate(int d) {
    const std::chrono::year_month_day ymd = dayAfter(d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()) % 10000,
                  static_cast<unsigned>(ymd.month()) % 100, static_cast<unsigned>(ymd.day()) % 100);
    return text;
}
int dayOfYear(int d) {
    using namespace std::chrono;
    const year_month_day ymd = dayAfter(d);
    return static_cast<int>((sys_days{ymd} - sys_days{ymd.year() / January / 1}).count()) + 1;
}

// The recharge of every step of a run, from its protocol's water balances
// (m3/d, the balances in the flow unit of #q-unit, m3/d or m3/s; a balance
// without the line is a step of no recharge).
std::vector<double> stepRecharges(const std::string& protocol) {
    std::vector<double> steps;
    const std::regex value("Groundwater recharge\\s*:\\s*([-+0-9.E]+) m3/(d|s)"),
        message("^Message +[0-9]+ in ([A-Z]+)");
    std::istringstream lines(protocol);
    std::string line, section;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, message)) section = m[1];
        if (section != "SOVIER") continue;
        if (line.find("Storage of aquifer at") != std::string::npos) steps.push_back(0.0);
        if (!steps.empty() && std::regex_search(line, m, value))
            steps.back() = std::stod(m[1]) * (m[2] == "s" ? kDay : 1.0);
    }
    return steps;
}

// The climate of the days after the storm: rain of 600 to 900 mm and a
// potential evapotranspiration of 0.5 to 1.1 mm, each day its own.
double rain(int d) {
    return 600.0 + 10.0 * (d % 31);
}
double potential(int d) {
    return 0.5 + 0.1 * (d % 7);
}

// The recharge page's worked day as a whole run, and its year: one cell
// of 10 m x 10 m (kf 1e-2 m/s, bottom 0 m, 20 m thick) of a recharge class
// of medium sand (`mS` over `mS`), land use 3, no sealing, `gwquer` 0, its
// ground at 20 m and its head given at 15 m, so that the groundwater
// stands 5 m down (the recharge of 900 mm a day raises it by 2.6 mm
// through the given head's conductance of 0.4 m2/s), in steps of a day
// from 31 October 2021 to 31 October 2022. By the page's rules: 31
// October and 1 November (days 304 and 305, no leaves) without rain, 0.5
// mm of potential evapotranspiration: the root zone (0.05 m, 5.5 mm at
// field capacity) dries by ETa = w ETp / s, nothing drains (every zone at
// or below field capacity, `gwquer` 0), and the recharge is 0. 2 November,
// 600 mm of rain: the zones end full (18.25, 310.25 and 365 mm at the
// sand's porosity of 36.5 %), their ETa of 0.25658 mm taken from the
// 2.82237 mm of the root zone at the day's start, and the rest is the
// day's recharge, 2.82237 + 93.5 + 110 + 600 - 0.25658 - 693.5 =
// 112.56579 mm. Every later day starts full (ETa = ETp) and, with at least
// 600 mm of rain, ends full: on a day without leaves (day 266 to 365 and
// day 1 of land use 3) its recharge is its rain less its potential
// evapotranspiration. On a day with leaves (2 to 265) the wet leaves and
// the full soil give the potential evapotranspiration together, and the
// leaves, full after every such rain, hold what their capacity of the day
// holds, at most 2 mm: the day's recharge lies within 2 mm of its rain
// less its potential evapotranspiration; on day 266 the leaves are gone
// and what they held falls with the day's rain, what the days of the
// leaves kept from their recharge; and the year's recharge, whose leaves
// are gone at its end, is the year's rain less its potential
// evapotranspiration. The recharge of a step is the flow balance's m3/d
// over the cell's area (printed to 1e-4 m3/d, 1e-3 mm on 100 m2). The
// same on a cell of 5 m x 20 m, whose given head's conductance of 1.6 m2/s
// keeps its head within 0.7 mm of 15 m.

// A column's year (below) on a cell of dx x dy, its days' recharge (mm)
// and, where byHand is set, its lines against the hand values (those of
// its days where everyLine is set); saved on the day restartAt (0: none)
// and continued from there; in the time unit, whose days are those of
// 1900 (its day n begins at the time of n days), from the day firstDay: 31
// October 1900 (day 304) as in 2021, 1901 as 2022 without 29 February, or
// 31 October 2021 (day 44,499); in steps of a day or of a part of one (a
// day's recharge the sum of its steps' volumes); with the comment (none
// where empty) in every row of every table.
void soilColumnYear(BookTable& book, double dx, double dy, bool byHand, bool everyLine,
                    std::vector<double>& daily, double restartAt = 0.0, const Unit& unit = kDays,
                    int stepsPerDay = 1, int firstDay = 304, const std::string& comment = "") {
    const int days = 365;
    const bool calendar = std::string(unit.word).empty();
    // A day's time in the tables: its date, or the time its day begins.
    auto when = [&](int d) {
        return calendar ? dayDate(d) : wholerun::fixed((firstDay + d) * unit.perDay, 2);
    };
    const dbtest::Field time = calendar ? dbtest::Field{"DATUM", 'D', 8} : dbtest::Field{"ZEIT", 'N', 12, 2};
    Model m;
    m.comment = comment;
    m.columns = 1;
    m.dx = {dx};
    m.dy = {dy};
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -2, 15.0);
        c["S0EXP"] = "-5";
        return c;
    };
    m.control = calendar ? wholerun::calendarRun("20211031", dayDate(days))
                         : wholerun::unitRun(unit.word, firstDay * unit.perDay,
                                             (firstDay + days) * unit.perDay, unit.perDay);
    for (projecttest::ControlRow& r : m.control)
        if (r.keyword == "#dtmax")
            r = {"#dtmax", "", "", "", "", wholerun::fixed(unit.perDay / stepsPerDay, 4)};
    for (const char* keyword : {"#rast-d", "#rabe-d", "#terrai", "#klima", "#vermo"})
        m.control.push_back({keyword, "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(calendar), {}};
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "15.000",
                          when(0));
    m.tables["terr"] = {WHOLERUNFIELDS::terrain(),
                        {{{"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"GEL", "20.00"}, {"IGWF", "1"}}}};
    m.tables["verm"] = {{{"IGWF", 'N', 4},
                         time,
                         {"BART1", 'C', 6},
                         {"BART2", 'C', 6},
                         {"NART", 'N', 3},
                         {"RDF", 'N', 6, 1},
                         {"GWQUER", 'N', 8, 1}},
                        {{{"IGWF", "1"},
                          {"BART1", "mS"},
                          {"BART2", "mS"},
                          {"NART", "3"},
                          {"RDF", "0.0"},
                          {"GWQUER", "0.0"}}}};
    // The climate of every day and a record at the end; the hand values.
    wholerun::Table climate{{{"IKLIM", 'N', 4}, time, {"PM_KORR", 'N', 10, 2}, {"ETP", 'N', 10, 2}}, {}};
    std::vector<double> hand;
    std::vector<bool> leaves;
    for (int d = 0; d <= days; ++d) {
        const double p = d < 2 ? 0.0 : d == 2 ? 600.0 : rain(d), e = d <= 2 ? 0.5 : potential(d);
        climate.rows.push_back({{"IKLIM", "1"},
                                {time.name, when(d)},
                                {"PM_KORR", wholerun::fixed(p, 2)},
                                {"ETP", wholerun::fixed(e, 2)}});
        hand.push_back(d < 2 ? 0.0 : d == 2 ? 112.56579 : p - e);
        leaves.push_back(dayOfYear(d) >= 2 && dayOfYear(d) <= 266);
    }
    m.tables["klim"] = climate;
    // The run, or its first part to the save and its continuation in the
    // same folder: the steps of both protocols.
    Model first = m;
    const std::string saved = wholerun::fixed((firstDay + restartAt) * unit.perDay, 4);
    const std::string savedDate = dayDate(static_cast<int>(restartAt));
    if (restartAt > 0) {
        for (projecttest::ControlRow& row : first.control)
            if (row.keyword == "#end") (calendar ? row.datum : row.real) = calendar ? savedDate : saved;
        first.tables["rett"] = calendar
                                   ? wholerun::Table{WHOLERUNFIELDS::dateList(), {{{"DATUM1", savedDate}}}}
                                   : wholerun::Table{WHOLERUNFIELDS::valueList(), {{{"REAL1", saved}}}};
        first.control.push_back({"#retten", "r"});
    }
    ModelRun r =
        wholerun::runModel(first, "book_recharge_" + wholerun::fixed(dx, 0) + "_" +
                                      std::to_string(static_cast<int>(restartAt * 4)) + unit.word + "_" +
                                      std::to_string(stepsPerDay) + "_" + std::to_string(firstDay) +
                                      (comment.empty() ? "" : "_commented"));
    ASSERT_EQ(r.status, 0) << r.report();
    std::vector<double> steps = stepRecharges(r.protocol());
    if (restartAt > 0) {
        ASSERT_EQ(steps.size(), static_cast<size_t>(std::lround(restartAt * stepsPerDay))) << r.report();
        Model rest = m;
        rest.control.push_back(calendar ? projecttest::ControlRow{"#restar", "", savedDate}
                                        : projecttest::ControlRow{"#restar", "", "", "", "", saved});
        wholerun::runAgain(rest, r);
        ASSERT_EQ(r.status, 0) << r.report();
        const std::vector<double> continued = stepRecharges(r.protocol());
        steps.insert(steps.end(), continued.begin(), continued.end());
    }
    ASSERT_EQ(steps.size(), static_cast<size_t>(days * stepsPerDay)) << r.report();
    // A day's recharge: the volumes of its steps (m3/d over a part of a
    // day) in mm over the cell.
    const double perM3 = 1000.0 / (dx * dy);
    for (size_t k = 0; k < steps.size(); ++k) {
        if (k % static_cast<size_t>(stepsPerDay) == 0) daily.push_back(0.0);
        daily.back() += steps[k] * perM3 / stepsPerDay;
    }
    // A run found otherwise is held to the unbroken one by its caller.
    if (!byHand) return;
    const std::string column =
        "mS, land use 3, the groundwater 5 m down, a cell of " + wholerun::fixed(dx, 0) + " m x " +
        wholerun::fixed(dy, 0) + " m" + (calendar ? "" : std::string(", in ") + unit.word + "s from 1900") +
        (!calendar && firstDay != 304 ? ", from day " + std::to_string(firstDay) : "") +
        (stepsPerDay > 1 ? ", steps of " + wholerun::fixed(24.0 / stepsPerDay, 0) + " h" : "");
    double engineSum = 0.0, handSum = 0.0, worstBare = 0.0, worstLeaves = 0.0, held = 0.0, fallen = 0.0;
    for (int d = 0; d < days; ++d) {
        const auto k = static_cast<size_t>(d);
        const double mm = daily[k], error = std::fabs(mm - hand[k]), bound = leaves[k] ? 2.0 : 2e-3;
        engineSum += mm;
        handSum += hand[k];
        (leaves[k] ? worstLeaves : worstBare) = std::max(leaves[k] ? worstLeaves : worstBare, error);
        EXPECT_LE(error, bound) << dayDate(d) << ": engine " << mm << ", hand " << hand[k];
        (dayOfYear(d) == 266 ? fallen : held) += leaves[k] ? mm - hand[k] : 0.0;
        // The worked days, the first and last days of the leaves, the
        // first day without them again and the year's last day.
        if (everyLine && (d < 4 || dayOfYear(d) == 2 || dayOfYear(d) == 182 || dayOfYear(d) == 265 ||
                          dayOfYear(d) == 266 || d == days - 1))
            book.add(column,
                     dayDate(d) + " (day " + std::to_string(dayOfYear(d)) +
                         (dayOfYear(d) == 266 ? ", the leaves fall"
                          : leaves[k]         ? ", leaves"
                                              : "") +
                         "), the recharge, mm",
                     hand[k], mm, bound, 5);
    }
    book.add(column, "the days without leaves, the largest error, mm", 0.0, worstBare, 2e-3, 5);
    book.add(column, "the days with leaves and the day they fall, the largest error, mm", 0.0, worstLeaves,
             2.0, 5);
    // What the leaves held when they fell, the day's recharge beyond its
    // rain less its potential evapotranspiration, is what the days of the
    // leaves kept from their recharge.
    book.add(column, "the leaves' water falling on day 266, mm", -held, fallen, 5e-3, 5);
    book.add(column, "the year's recharge, mm", handSum, engineSum, 0.2, 3);
}

TEST(VerificationBook, RechargeSoilColumn) {
    BookTable book("recharge-column");
    // A cell of 10 m x 10 m, and an oblong one of the same area: a column's
    // mm are those of any cell.
    std::vector<double> square, oblong;
    soilColumnYear(book, 10.0, 10.0, true, true, square);
    soilColumnYear(book, 5.0, 20.0, true, false, oblong);
    // A comment that a reader could take for data in every row of every
    // table, the soil class table's among them: every day's recharge that of
    // the run without comments, to the print.
    std::vector<double> commented;
    soilColumnYear(book, 10.0, 10.0, false, false, commented, 0.0, kDays, 1, 304,
                   wholerun::mistakableComment());
    EXPECT_EQ(commented, square);
    // The same year in days, hours, minutes and seconds from 31 October
    // 1900, and in hours in steps of 6 h: every day that of the calendar
    // run, to the print (the storm's 112.56579 mm by hand among them), so
    // the year's; a day's steps of 6 h together recharge the day's value.
    struct InUnit {
        const char* what;
        Unit unit;
        int stepsPerDay;
        int firstDay = 304;
    };
    // From day 44,499 (31 October 2021 from 1900) the run keeps its times
    // 256 s apart, in single precision (3.8e9 s): the days are those of the
    // calendar run all the same, the dry day before the storm 0 and the
    // storm's day the hand value, which the rest of an interval beginning a
    // day's 128 s early would give the day before.
    for (const InUnit& v :
         {InUnit{"days from 1900", Unit{"day", 1.0}, 1}, InUnit{"hours from 1900", kHours, 1},
          InUnit{"minutes from 1900", Unit{"min", 1440.0}, 1}, InUnit{"seconds from 1900", kSeconds, 1},
          InUnit{"hours from 1900, steps of 6 h", kHours, 4},
          InUnit{"days from 1900, from day 44,499", Unit{"day", 1.0}, 1, 44499},
          InUnit{"hours from 1900, from day 44,499", kHours, 1, 44499}}) {
        std::vector<double> inUnit;
        soilColumnYear(book, 10.0, 10.0, true, false, inUnit, 0, v.unit, v.stepsPerDay, v.firstDay);
        ASSERT_EQ(inUnit.size(), square.size());
        const std::string what = std::string("mS, land use 3, a cell of 10 m x 10 m, in ") + v.what;
        book.add(what, "2 November, the storm, the recharge, mm", 112.56579, inUnit[2], 2e-3, 5);
        double worst = 0.0, year = 0.0, calendarYear = 0.0;
        for (size_t k = 0; k < square.size(); ++k) {
            worst = std::max(worst, std::fabs(inUnit[k] - square[k]));
            year += inUnit[k];
            calendarYear += square[k];
        }
        book.add(what, "every day against the calendar run's, the largest difference, mm", 0.0, worst, 2e-3,
                 5);
        book.add(what, "the year's recharge against the calendar run's, mm", calendarYear, year, 0.2, 3);
    }
    // Saved and continued from there (in the same folder): every day that
    // of the unbroken run, the continuation's first day computed from the
    // saved soil store under its own day's climate. On 1 May 2022 (the
    // 182nd day, one of the leaves: 870 mm of rain less 0.5 mm), on 3
    // November 2021 (the day after the storm, 629.2 mm), on 1 May in
    // hours, and at noon of 1 May in hours in steps of 6 h (the day begun
    // by the saved run, the continuation's two steps that day taking its
    // recharge).
    struct Restart {
        double day;  // days from 31 October
        Unit unit;
        int stepsPerDay;
        double own;    // the first day's rain less its potential evapotranspiration
        double bound;  // with leaves within 2 mm of it, without them to the print
        int firstDay = 304;
    };
    // And from day 44,499: on 3 November in days and in seconds, on 1 May in
    // hours.
    for (const Restart& v :
         {Restart{182.0, kDays, 1, 869.5, 2.0}, Restart{3.0, kDays, 1, 629.2, 2e-3},
          Restart{182.0, kHours, 1, 869.5, 2.0}, Restart{182.5, kHours, 4, 869.5, 2.0},
          Restart{3.0, Unit{"day", 1.0}, 1, 629.2, 2e-3, 44499}, Restart{182.0, kHours, 1, 869.5, 2.0, 44499},
          Restart{3.0, kSeconds, 1, 629.2, 2e-3, 44499}}) {
        std::vector<double> restarted;
        soilColumnYear(book, 10.0, 10.0, false, false, restarted, v.day, v.unit, v.stepsPerDay, v.firstDay);
        ASSERT_EQ(restarted.size(), square.size());
        double apart = 0.0, year = 0.0, unbroken = 0.0;
        for (size_t k = 0; k < square.size(); ++k) {
            apart = std::max(apart, std::fabs(restarted[k] - square[k]));
            year += restarted[k];
            unbroken += square[k];
        }
        const auto first = static_cast<size_t>(v.day);
        const std::string day = dayDate(static_cast<int>(v.day)),
                          again = "mS, land use 3, a cell of 10 m x 10 m, restarted on " + day +
                                  (v.day != std::floor(v.day) ? " at noon" : "") +
                                  (std::string(v.unit.word).empty()
                                       ? ""
                                       : std::string(" (its day in ") + v.unit.word + "s from 1900" +
                                             (v.firstDay != 304 ? ", from day " + std::to_string(v.firstDay)
                                                                : "") +
                                             (v.stepsPerDay > 1 ? ", steps of 6 h)" : ")"));
        book.add(again, day + ", the first day of the continuation, its rain less ETp, mm", v.own,
                 restarted[first], v.bound, 5);
        book.add(again, day + ", the same against the unbroken run, mm", square[first], restarted[first],
                 2e-3, 5);
        book.add(again, "every day against the unbroken run, the largest difference, mm", 0.0, apart, 2e-3,
                 5);
        book.add(again, "the year's recharge against the unbroken run's, mm", unbroken, year, 0.2, 3);
    }
    book.keep();
}

}  // namespace
