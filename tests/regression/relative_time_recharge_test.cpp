// The soil-water-balance recharge of a run in a time unit against a run of
// calendar dates, through whole runs of the built engine. A run in a time
// unit has no start date: its model time t is the time t of the calendar
// that puts 1 January 1900 at one day (86,400 s) and day 0, the day before,
// at 0 s. So its day 1 is 1 January 1900, beginning at the time of one day,
// and a run that begins at the time 0 begins on 31 December 1899, the 365th
// day of its year.
//
// The model: a row of three cells of 100 m, 23 m of aquifer under the ground
// at 23 m, the head held at 20 m in the third cell; the first two cells are
// of one recharge class (loamy sand over medium sand, land use 5, whose
// leaves grow every day from 1 January into April, so that every day of the
// year recharges by its own day of the year), the climate of every day from
// a table, the flow in steps of a day. Three runs of the days from 1 January
// to 31 March 1900, which cross 28 February of a year without 29 February:
// - "calendar": from 01.01.1900 to 01.04.1900, the climate by its dates;
// - "days": in days from the time 1 to the time 91, the climate by its
//   times: its daily recharge is that of "calendar", day by day;
// - "from zero": in days from the time 0, the climate of 1 January also at
//   the time 0: its first day, 31 December 1899, has the recharge of the
//   first day of "calendar" (its leaves and roots are those of New Year).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kDays = 90;  // 1 January to 31 March 1900

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The climate of day d (1 = 1 January): showers every third and fifth day,
// potential evapotranspiration rising with the season (mm).
double precipitation(int d) {
    return d % 5 == 0 ? 12.0 : d % 3 == 0 ? 6.5 : d % 2 == 0 ? 1.5 : 0.0;
}
double evapotranspiration(int d) {
    return 0.3 + 0.02 * d;
}

// The date yyyymmdd of day d of 1900 (1 = 1 January; 1900 has no 29
// February).
std::string date1900(int d) {
    const int lengths[] = {31, 28, 31, 30};
    int month = 0;
    while (d > lengths[month]) d -= lengths[month++];
    char text[32];
    std::snprintf(text, sizeof text, "1900%02d%02d", (month + 1) % 100, d % 100);
    return text;
}

enum class Kind { calendar, days, fromZero };

bool writeProject(const fs::path& folder, Kind kind) {
    const fs::path data = folder / "talveron" / "rech" / "data";
    bool ok = writeProjectFiles(folder, "rech", 64);
    const bool calendar = kind == Kind::calendar;
    std::vector<Row> control = {{"#run", "", "", "", "", "", "", ""}};
    if (calendar) {
        control.push_back({"#time-unit", "", "", "calendar", "", "", "", ""});
        control.push_back({"#beginn", "j", "19000101", "", "", "", "", ""});
        control.push_back({"#end", "", "19000401", "", "", "", "", ""});
    } else {
        const int first = kind == Kind::days ? 1 : 0;
        control.push_back({"#zeitei", "", "", "d", "", "", "", "days"});
        control.push_back({"#beginn", "", "", "", "", fixed(first, 1), "", ""});
        control.push_back({"#ende", "", "", "", "", fixed(first + kDays, 1), "", ""});
    }
    for (const char* keyword : {"#parame", "#rast-d", "#rabe-d", "#terrai", "#klima", "#vermo"})
        control.push_back({keyword, "r", "", "", "", "", "", ""});
    control.push_back({"#dimens", "", "", "", "", "", "", ""});
    control.push_back({"#dtmax", "", "", "", "", "1", "", "steps of a day"});
    control.push_back({"#iterat", "", "", "", "1000", "", "", ""});
    ok &= writeTable(data / "rech.dbf", controlFields(), control);
    ok &= writeParameterTable(data / "rechpar0.dbf", "0", 3, 1, 1, 0.0, 0.0, 100.0, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 23.0;
        c.kf = 1.0;
        c.kfExponent = -3;
        c.head = 20.0;
        c.ne = 0.2;
        c.ns = 0.05;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        return c;
    });
    // The time field of the tables: the date, or the time in days.
    const Field time = calendar ? Field{"DATUM", 'D', 8, 0} : Field{"ZEIT", 'N', 12, 2};
    auto when = [&](int d) { return calendar ? date1900(d) : fixed(d, 2); };
    ok &= writeTable(data / "rechrast.dbf", boundaryNodeFields(),
                     std::vector<Row>{{"fix", "", "3", "1", "1", "1", "h", "k"}});
    ok &= writeTable(data / "rechrabe.dbf",
                     {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0},
                      {"MG", 'N', 3, 0}, time, {"NB", 'N', 3, 0}, {"HZ", 'C', 1, 0}, {"RANDWERT", 'N', 12, 3},
                      {"COM", 'C', 10, 0}},
                     std::vector<Row>{{"fix", "", "3", "1", "1", when(kind == Kind::fromZero ? 0 : 1), "", "",
                                       "20.000", ""}});
    ok &= writeTable(data / "rechterr.dbf",
                     {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0},
                      {"GEL", 'N', 8, 2}, {"IGWF", 'N', 8, 0}, {"COM", 'C', 10, 0}},
                     std::vector<Row>{{"", "1", "1", "1", "23.00", "1", ""}, {"", "2", "1", "1", "23.00", "1", ""}});
    ok &= writeTable(data / "rechverm.dbf",
                     {{"IGWF", 'N', 4, 0}, time, {"BART1", 'C', 6, 0}, {"BART2", 'C', 6, 0}, {"NART", 'N', 3, 0},
                      {"RDF", 'N', 6, 1}, {"GWQUER", 'N', 8, 1}, {"COM", 'C', 10, 0}},
                     std::vector<Row>{{"1", "", "Sl2", "mS", "5", "0", "150", ""}});
    // The climate of every day, and a record at the end; the run from zero
    // takes the climate of 1 January on its first day as well.
    std::vector<Row> climate;
    if (kind == Kind::fromZero)
        climate.push_back({"1", when(0), fixed(precipitation(1), 2), fixed(evapotranspiration(1), 2), ""});
    for (int d = 1; d <= kDays + 1; ++d)
        climate.push_back({"1", when(d), fixed(precipitation(d), 2), fixed(evapotranspiration(d), 2), ""});
    ok &= writeTable(data / "rechklim.dbf",
                     {{"IKLIM", 'N', 4, 0}, time, {"PM_KORR", 'N', 10, 2}, {"ETP", 'N', 10, 2}, {"COM", 'C', 10, 0}},
                     climate);
    return ok;
}

// The recharge of every interval of a run's water balance and of the
// balance of the whole run (m3/s), from its protocol.
struct Recharge {
    std::vector<double> days;
    double run = -1.0;
};

Recharge recharge(Kind kind, const char* name) {
    const fs::path folder = fs::current_path() / "relative_time_recharge" / name;
    fs::remove_all(folder);
    Recharge r;
    EXPECT_TRUE(writeProject(folder, kind)) << name;
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
    EXPECT_EQ(status, 0) << name << " " << error;
    std::ifstream protocol(folder / "protokol.txt");
    EXPECT_TRUE(protocol.good()) << name;
    const std::regex line("Groundwater recharge\\s*:\\s*([-+0-9.E]+) m3/s");
    const std::regex message("^Message +[0-9]+ in ([A-Z]+)");
    // An interval's water balance shows its recharge only when there was
    // some: a balance without the line is one of no recharge.
    std::string text, section;
    while (std::getline(protocol, text)) {
        std::smatch m;
        if (std::regex_search(text, m, message)) section = m[1];
        if (section == "SOVIER" && text.find("Storage of aquifer at") != std::string::npos) r.days.push_back(0.0);
        if (!std::regex_search(text, m, line)) continue;
        if (section == "SOVIER") r.days.back() = std::stod(m[1]);
        if (section == "VELDRA") r.run = std::stod(m[1]);
    }
    return r;
}

TEST(RelativeTimeRecharge, ARunInDaysRechargesAsTheCalendarRunOfItsDays) {
    const Recharge calendar = recharge(Kind::calendar, "calendar");
    const Recharge days = recharge(Kind::days, "days");
    const Recharge fromZero = recharge(Kind::fromZero, "from_zero");
    ASSERT_EQ(calendar.days.size(), static_cast<size_t>(kDays));
    ASSERT_EQ(days.days.size(), static_cast<size_t>(kDays));
    ASSERT_FALSE(fromZero.days.empty());
    // The run's recharge is the mean of its days', and the climate
    // recharges: a sand under showers of up to 12 mm in winter.
    double mean = 0.0;
    for (double v : calendar.days) mean += v / kDays;
    EXPECT_GT(mean, 0.0);
    EXPECT_NEAR(calendar.run, mean, 1e-5 * mean);
    for (size_t d = 0; d < calendar.days.size(); ++d)
        EXPECT_NEAR(days.days[d], calendar.days[d], 1e-5 * std::fabs(calendar.days[d]) + 1e-15) << "day " << d + 1;
    EXPECT_NEAR(days.run, calendar.run, 1e-5 * calendar.run);
    // The day before 1 January recharges as the first day of the calendar
    // run, whose climate it has.
    EXPECT_GT(fromZero.days.front(), 0.0);
    EXPECT_NEAR(fromZero.days.front(), calendar.days.front(), 1e-5 * calendar.days.front());
}

}  // namespace
