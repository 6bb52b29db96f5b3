// Rows of the time-dependent parameter table at the start of a run give
// their cells the values there, the head among them: whole runs of three
// cells whose every cell has such a row, in days and in hours, from day 0
// and from day 44,499, in the parameter table's layout and in the extended
// one, the heads checked by the balance of the injection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Table;

class StartRows : public ::testing::Test {};

// The result folders' labels of a run (its output times in its unit), in
// the order of their times.
std::vector<std::string> labels(const ModelRun& run) {
    std::vector<std::string> found;
    if (!fs::is_directory(run.folder / "result")) return found;
    for (const auto& e : fs::directory_iterator(run.folder / "result"))
        if (e.is_directory() && e.path().filename().string().rfind("db", 0) == 0)
            found.push_back(e.path().filename().string().substr(2));
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); });
    return found;
}

// The time-dependent table's row of a cell: the cell's layer (bottom 0,
// 20 m, kf 1e-4 m/s, specific storage 1e-4 1/m) and its head at the time.
NamedRow layerRow(int is, const std::string& zeit, const std::string& head) {
    return {{"ZEIT", zeit}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"},  {"ZU", "0.00"},
            {"M1", "20.00"}, {"KF1", "1.00"},         {"KE1", "-4"}, {"HAN", head}, {"S0", "1.0"},
            {"S0EXP", "-4"}};
}

// Three closed confined cells of 100 m x 100 m (S = 1e-4 x 20 m = 2e-3),
// head 98 m in the parameter table, 86.4 m3/d injected into the middle
// cell: the mean head rises by 86.4 m3/d x days / (2e-3 x 30,000 m2),
// 1.44 m a day, from the head that the rows at the start give. Rows that
// also name a recharge function (igwf 7) in a model without a terrain
// table give the same heads, at the start and later: the field is passed
// over, and the reader says so once, naming the table, the first record
// with a class and the field, the run going on to its end. With a
// recharge of 1e-9 m/s in the parameter table (10,000 m2 x 1e-9 x 86,400 =
// 0.864 m3/d a cell) a passed-over class leaves the cell its recharge, the
// mean head rising by (86.4 + 3 x 0.864) / 60 = 1.4832 m a day; a later
// row's igwf 0 or blank gives the cell no recharge from its time (1.44 m a
// day again), as a row of gwr 0 does in a table without igwf; start rows'
// igwf blank give none from the start (1.44 m a day throughout).
TEST_F(StartRows, RowsAtTheStartGiveTheStartHeads) {
    struct Case {
        const char* name;
        const char* unit;
        double begin, end;  // the run in its unit
        double perDay;      // the unit's count in a day
        double later;       // the time of the later rows in the unit, or -1 for none
        bool extended = false;  // the extended layout: pa00.dbf and pa0z.dbf
        int classFrom = 0;      // igwf 7 from this record on (0: no field), the model without #terrai
        const char* laterClass = "7";  // the later rows' igwf
        bool recharged = false;        // the parameter table's gwr 1e-9 m/s in every cell
    };
    const Case cases[] = {
        {"start_days", "day", 0.0, 10.0, 1.0, -1.0},
        {"start_hours", "hour", 0.0, 240.0, 24.0, -1.0},
        {"start_late_days", "day", 44499.0, 44509.0, 1.0, -1.0},
        {"start_late_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, -1.0},
        {"start_and_later_days", "day", 0.0, 10.0, 1.0, 5.0},
        {"start_and_later_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, 44504.0 * 24.0},
        {"extended_start_days", "day", 0.0, 10.0, 1.0, -1.0, true},
        {"extended_start_and_later_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, 44504.0 * 24.0, true},
        {"classes_start_days", "day", 0.0, 10.0, 1.0, -1.0, false, 1},
        {"classes_start_late_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, -1.0, false, 1},
        {"classes_start_and_later_days", "day", 0.0, 10.0, 1.0, 5.0, false, 1},
        {"classes_later_only_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, 44504.0 * 24.0, false, 4},
        {"classes_recharge_kept_days", "day", 0.0, 10.0, 1.0, 5.0, false, 1, "7", true},
        {"classes_recharge_kept_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, 44504.0 * 24.0, false, 1, "7",
         true},
        {"classes_recharge_ended_days", "day", 0.0, 10.0, 1.0, 5.0, false, 1, "0", true},
        {"classes_recharge_blank_hours", "hour", 44499.0 * 24.0, 44509.0 * 24.0, 24.0, 44504.0 * 24.0, false, 1, "",
         true},
        {"classes_later_only_recharge_days", "day", 0.0, 10.0, 1.0, 5.0, false, 4, "7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        m.columns = 3;
        m.cell = [&c](int, int, int) {
            NamedRow r = wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0);
            r["S0EXP"] = "-4";
            if (c.recharged) r["GWR"] = "1.0";
            return r;
        };
        m.control = wholerun::unitRun(c.unit, c.begin, c.end, c.perDay);
        for (const char* table : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({table, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                            {{{"ZEIT", wholerun::fixed(c.end, 2)}, {"RESULT", "1"}, {"RAND", "1"}}}};
        if (c.later > 0.0) {
            m.tables["rmas"].rows.insert(m.tables["rmas"].rows.begin(),
                                         {{"ZEIT", wholerun::fixed(c.later, 2)}, {"RESULT", "1"}, {"RAND", "1"}});
            m.control.push_back({"#zeit", "r"});
            m.tables["zeit"] = {WHOLERUNFIELDS::valueList(),
                                {{{"REAL1", wholerun::fixed(c.later, 4)},
                                  {"EXP1", "0"},
                                  {"REAL2", wholerun::fixed(c.end, 4)},
                                  {"EXP2", "0"}}}};
        }
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        wholerun::addBoundary(m, {{"NAME", "inj"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "86.400",
                              wholerun::fixed(c.begin, 2));
        Table parz{WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(false),
                                        {{"HAN", 'N', 8, 2}, {"S0", 'N', 5, 1}, {"S0EXP", 'N', 3}}),
                   {}};
        // The rows at the start give 50 m; later rows set 60 m.
        for (int is = 1; is <= 3; ++is) parz.rows.push_back(layerRow(is, wholerun::fixed(c.begin, 2), "50.00"));
        if (c.later > 0.0)
            for (int is = 1; is <= 3; ++is) parz.rows.push_back(layerRow(is, wholerun::fixed(c.later, 2), "60.00"));
        if (c.classFrom > 0) {
            parz.fields.push_back({"IGWF", 'N', 6});
            for (size_t i = static_cast<size_t>(c.classFrom - 1); i < parz.rows.size(); ++i)
                parz.rows[i]["IGWF"] = i < 3 ? "7" : c.laterClass;
        }
        if (c.extended) {
            // The magnifier number of two digits, s0e for s0exp, the leakage
            // factor the extended table requires (blank: none).
            const auto extend = [](WHOLERUNFIELDS::Fields& fields) {
                for (dbtest::Field& f : fields) {
                    if (f.name == "LUPE") f = {"LUPE", 'N', 2};
                    if (f.name == "S0EXP") f.name = "S0E";
                }
            };
            m.parameterTable = "pa00";
            extend(m.parameterFields);
            m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"LEAK", 'N', 6, 2}});
            m.cell = [](int, int, int) {
                NamedRow r = wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0);
                r.erase("S0EXP");
                r["S0E"] = "-4";
                return r;
            };
            extend(parz.fields);
            for (NamedRow& r : parz.rows) {
                r["S0E"] = r["S0EXP"];
                r.erase("S0EXP");
            }
            m.tables["pa0z"] = parz;
        } else {
            m.tables["parz"] = parz;
        }
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const size_t passed = run.console.find("Message 3019 in INPUT");
        if (c.classFrom > 0) {
            ASSERT_NE(passed, std::string::npos) << run.report();
            const std::string text = run.console.substr(passed, 600);
            // The table named as the model's folder holds it, with the
            // model's prefix, as the place line names it.
            EXPECT_NE(text.find("Field IGWF of wrunparz.dbf is passed over"), std::string::npos) << text;
            const std::string record = "record " + std::to_string(c.classFrom);
            const size_t place = run.console.rfind(record + ", field IGWF:", passed);
            EXPECT_NE(place, std::string::npos) << run.console.substr(0, passed);
            EXPECT_NE(run.console.find("wrunparz.dbf, " + record, place == std::string::npos ? 0 : place - 20),
                      std::string::npos);
            EXPECT_NE(text.find("acts only with the terrain table (#terrai)"), std::string::npos) << text;
            EXPECT_EQ(run.console.find("Message 3019 in INPUT", passed + 1), std::string::npos) << "said once";
        } else {
            EXPECT_EQ(passed, std::string::npos) << run.report();
        }
        const std::vector<std::string> at = labels(run);
        const char* table = c.extended ? "re00" : "res0";
        ASSERT_FALSE(at.empty()) << run.report();
        EXPECT_EQ(run.console.find("Message 150 in PTVIER"), std::string::npos) << run.report();
        // The start rows' igwf blank takes the recharge away, a class leaves it.
        const double recharge = c.recharged && c.classFrom == 1 ? 3.0 * 1e-9 * 10000.0 * 86400.0 : 0.0;  // m3/d
        const bool laterRecharged = std::string(c.laterClass) == "7";
        const double rise = (86.4 + recharge) / (2e-3 * 30000.0);  // m a day
        const double days = (c.end - c.begin) / c.perDay;
        double end = 50.0 + rise * days;
        if (c.later > 0.0) {
            ASSERT_EQ(at.size(), 2u) << run.report();
            double sum = 0.0;
            for (int is = 1; is <= 3; ++is) sum += ModelRun::number(run.cell(at.front(), is, 1, 1, table), "H");
            EXPECT_NEAR(sum / 3.0, 50.0 + rise * (c.later - c.begin) / c.perDay, 2e-3);
            const double laterRise = (86.4 + (laterRecharged ? recharge : 0.0)) / (2e-3 * 30000.0);
            end = 60.0 + laterRise * (c.end - c.later) / c.perDay;
        }
        double sum = 0.0;
        for (int is = 1; is <= 3; ++is) sum += ModelRun::number(run.cell(at.back(), is, 1, 1, table), "H");
        EXPECT_NEAR(sum / 3.0, end, 2e-3);
    }
}

}  // namespace
