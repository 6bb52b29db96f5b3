// Whole runs of a line of given withdrawals held at their hmin across a
// strip: each cell of the line stands at its limit from the first step that
// reaches it and takes what flows to it, in a transient run day by day and
// in a steady run, while a cell beside it whose limit acts on the model's
// outer face is held there too. A withdrawal that a neighbour's hold left
// off came back with its whole rate, drew its cell below the limit, fell
// off again and never came to rest: the steady runs ended with VELDRA 75,
// the transient ones drew the cells metres below their limits and took
// nothing in other steps. Inflows held at their hmax alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

class HeldLine : public StoreFixture {};

// Dupuit's flow between a cell held at s (1.5 m) and a head of s1 = 2 m at
// the distance L (m) through a row dy wide (m), m3/d: K dy |s1^2 - s^2| /
// (2 L) = 8.64 m/d x 10 m x 1.75 m2 / (2 L) = 75.6 / L in rows of 10 m
// (97.2 / L from s = 2.5 m).
double dupuit(double L, double dy = 10.0, double s = 1.5) {
    return 1e-4 * 86400.0 * dy * std::fabs(2.0 * 2.0 - s * s) / (2.0 * L);
}

// The largest volume-balance error of the steps the console shows, m3.
double largestStepError(const std::string& console) {
    double largest = 0.0;
    constexpr std::string_view key = "volume-balance-error";
    for (size_t at = console.find(key); at != std::string::npos; at = console.find(key, at + 1))
        largest = std::max(largest, std::fabs(std::stod(console.substr(console.find(':', at) + 1, 13))));
    return largest;
}

// A model of 10 columns x rows of dx x dy cells (unconfined: bottom
// 0 m, top 10 m, kf 1e-4 m/s, or 1e-12 m/s in a closed row, porosity 0.2,
// specific storage 1e-4 1/m, from 2 m) run in the unit ("day", "hour")
// over span days in steps of a day, steady or transient, its results and
// boundary results written at the labels (times in the run's unit), its
// boundary tables empty.
Model heldStrip(const std::string& unit, double span, bool steady, int rows, bool closedSides,
                const std::vector<std::string>& labels, double dx = 10.0, double dy = 10.0) {
    const double factor = unit == "hour" ? 24.0 : 1.0;
    Model m;
    m.columns = 10;
    m.rows = rows;
    m.dx = std::vector<double>(10, dx);
    m.dy = std::vector<double>(static_cast<size_t>(rows), dy);
    m.cell = [rows, closedSides](int, int jz, int) {
        const bool closed = closedSides && (jz == 1 || jz == rows);
        return wholerun::aquifer(0.0, 10.0, "1.00", closed ? -12 : -4, 2.0);
    };
    m.control = wholerun::unitRun(unit, 0.0, span * factor, factor);
    if (steady) {
        m.control.push_back({"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "1", "-3"});
    }
    m.control.insert(m.control.end(), {{"#rmaske", "r"}, {"#rast-d", "r"}, {"#rabe-d", "r"}});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (const std::string& label : labels)
        m.tables["rmas"].rows.push_back({{"ZEIT", label + ".00"}, {"RESULT", "1"}, {"RAND", "1"}});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    return m;
}

// A boundary of the kind art with its value from the start; where held, a
// withdrawal with hmin 1.5 m (and hmax 100 m), an inflow with hmax 2.5 m
// (and hmin 1 m).
void addAt(Model& m, const std::string& name, int is, int jz, const char* art, double value, bool held) {
    NamedRow n = {
        {"NAME", name}, {"IS", std::to_string(is)}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", art}};
    if (held) {
        n["HMIN"] = value < 0.0 ? "1.50" : "1.00";
        n["HMAX"] = value < 0.0 ? "100.00" : "2.50";
    }
    wholerun::addBoundary(m, n, wholerun::fixed(value, 3), "0.00");
}

// A strip of 10 columns of 10 m x 10 m cells (unconfined: bottom 0 m, top
// 10 m, kf 1e-4 m/s, porosity 0.2, specific storage 1e-4 1/m, from 2 m)
// in rows 2 to 4 of a grid of 5 rows, whose rows 1 and 5 (kf 1e-12 m/s)
// close its sides: so the held cells lie inside the grid and their limits
// act on no outer face, each row of the strip its own line of Dupuit. In
// rows 2 to 4 heads of 2 m are given in column 1 and, in the case "line",
// in column 10; each given head acts on its cell's outer face, half a cell
// beyond the centre. Withdrawals of 100 m3/d with hmin 1.5 m:
// - "line": in column 5 of each row, between both heads. Held at 1.5 m it
//   takes Dupuit's flow from the west face at 45 m and the east face at
//   55 m, 75.6 / 45 + 75.6 / 55 = 1.680 + 1.3745 = 3.0545 m3/d a row.
// - "dead end": in columns 9 and 10 of each row, no east heads. Column 10's
//   limit acts on its east outer face (a cell on the grid's edge), column
//   9 is held in its cell. At rest column 9 at 1.5 m takes Dupuit's flow
//   from the west face at 85 m, 75.6 / 85 = 0.8894 m3/d a row, and column
//   10, a dead end at 1.5 m, takes nothing. Column 10 falling below its
//   limit while held on its face left column 9 off; back above its limit
//   column 9 took its whole rate and fell below it again, so that it stood
//   at 0.53 m on the first day and at 0.94 m taking nothing on the second.
// In a transient run of 100 days in daily steps (or in hours) every held
// cell stands at 1.5 m on every day from the first, taking between its
// rate and nothing, and the steps' balances close; a steady run (over
// 3650 days, over one day, or 24 hours) comes to rest (its balance below
// 0.002 %). On cells of 20 m x 5 m every distance doubles and the rows are
// half as wide: a quarter of the line's flow, 0.7636 m3/d a row. A run
// saved on day 5 and restarted there goes on held at the limits. Inflows
// of 100 m3/d with hmax 2.5 m in their place are held alike, giving 97.2 /
// 45 + 97.2 / 55 = 3.9273 m3/d a row on the line and 97.2 / 85 = 1.1435
// from column 9 of the dead end (where they stood at 3.21 m on the first
// day and at 2.82 m giving nothing on the second). A strip that is a grid
// of one row, its sides the grid's closed edges, holds its cells alike.
TEST_F(HeldLine, ALineOfHeldGivenFlowsStandsAtItsLimitAndTakesDupuitsFlow) {
    struct Case {
        const char* name;
        const char* unit;
        bool steady, deadEnd;
        double span;  // days
        double dx = 10.0, dy = 10.0;
        bool restart = false;  // saved on day 5 and restarted there
        bool inflow = false;   // inflows of 100 m3/d held at hmax 2.5 m
        bool oneRow = false;   // the strip a grid of one row
    };
    for (const Case& c : {
             Case{"line_transient_days", "day", false, false, 100.0},
             Case{"line_transient_hours", "hour", false, false, 100.0},
             Case{"line_steady_3650_days", "day", true, false, 3650.0},
             Case{"line_steady_1_day", "day", true, false, 1.0},
             Case{"line_steady_24_hours", "hour", true, false, 1.0},
             Case{"dead_end_transient_days", "day", false, true, 100.0},
             Case{"dead_end_transient_hours", "hour", false, true, 100.0},
             Case{"dead_end_steady_3650_days", "day", true, true, 3650.0},
             Case{"dead_end_steady_24_hours", "hour", true, true, 1.0},
             Case{"line_steady_3650_days_20_x_5", "day", true, false, 3650.0, 20.0, 5.0},
             Case{"line_transient_restart", "day", false, false, 100.0, 10.0, 10.0, true},
             Case{"dead_end_transient_restart", "day", false, true, 100.0, 10.0, 10.0, true},
             Case{"inflow_line_steady_1_day", "day", true, false, 1.0, 10.0, 10.0, false, true},
             Case{"inflow_dead_end_transient_days", "day", false, true, 100.0, 10.0, 10.0, false, true},
             Case{"inflow_dead_end_steady_3650_days", "day", true, true, 3650.0, 10.0, 10.0, false, true},
             Case{"line_one_row_transient_days", "day", false, false, 100.0, 10.0, 10.0, false, false, true},
             Case{"dead_end_one_row_steady_1_day", "day", true, true, 1.0, 10.0, 10.0, false, false, true},
         }) {
        SCOPED_TRACE(c.name);
        const double unit = std::string(c.unit) == "hour" ? 24.0 : 1.0;
        const std::vector<double> days = c.steady ? std::vector<double>{c.span} : std::vector<double>{1, 2, 5, 100};
        std::vector<std::string> labels;
        for (const double day : days) labels.push_back(std::to_string(static_cast<int>(day * unit)));
        // A withdrawal takes (sign -1), an inflow gives (+1), held at its
        // limit.
        const double sign = c.inflow ? 1.0 : -1.0, rate = 100.0 * sign, limit = c.inflow ? 2.5 : 1.5;
        // The strip's rows.
        const int top = c.oneRow ? 1 : 2, bottom = c.oneRow ? 1 : 4;
        const auto model = [&](double span) {
            Model m = heldStrip(c.unit, span, c.steady, c.oneRow ? 1 : 5, !c.oneRow, labels, c.dx, c.dy);
            for (int jz = top; jz <= bottom; ++jz) {
                const std::string j = std::to_string(jz);
                addAt(m, "hw" + j, 1, jz, "1", 2.0, false);
                if (c.deadEnd) {
                    addAt(m, "wn" + j, 9, jz, "2", rate, true);
                    addAt(m, "we" + j, 10, jz, "2", rate, true);
                } else {
                    addAt(m, "he" + j, 10, jz, "1", 2.0, false);
                    addAt(m, "wl" + j, 5, jz, "2", rate, true);
                }
            }
            return m;
        };
        Model first = model(c.restart ? 5.0 : c.span);
        if (c.restart) first.control.push_back({"#retten", "", "", "", "", wholerun::fixed(5.0 * unit, 4)});
        ModelRun run = wholerun::runModel(first, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        if (c.restart) {
            // The restart goes on held at the limits from the saved heads.
            Model restarted = model(c.span);
            restarted.control.push_back({"#restar", "", "", "", "", wholerun::fixed(5.0 * unit, 4)});
            wholerun::runAgain(restarted, run);
            ASSERT_EQ(run.status, 0) << run.report();
        }
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        if (c.steady) {
            // The repetitions end below the steady tolerance of 0.01 %: what
            // the last one leaves is its storage, some 6e-5 of 9.16 m3/d
            // (0.001 %), where the hold's switching left 25 to 158 %.
            EXPECT_LT(wholerun::lastSteadyError(run.console), 0.002) << run.report();
        } else {
            // Each step's water: the storage's change is its sources and
            // sinks (a switch left standing stored a flow no solve took).
            EXPECT_LT(largestStepError(run.console), 0.005) << run.report();
        }
        auto flowOf = [&](const std::string& label, const std::string& name) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", name);
            if (rows.size() != 1) {
                ADD_FAILURE() << "no single result of " << name << " at " << label << "\n" << run.report();
                return std::nan("");
            }
            return ModelRun::number(rows.front(), "QR");
        };
        const int held = c.deadEnd ? 9 : 5;
        const std::string stem = c.deadEnd ? "wn" : "wl";
        for (const std::string& label : labels) {
            SCOPED_TRACE(label);
            for (int jz = top; jz <= bottom; ++jz) {
                const std::string j = std::to_string(jz);
                EXPECT_NEAR(ModelRun::number(run.cell(label, held, jz, 1), "H"), limit, 1e-3) << "row " << jz;
                const double taken = sign * flowOf(label, stem + j);
                EXPECT_GT(taken, 0.0) << "row " << jz << ": held, it takes (gives) what holding needs";
                EXPECT_LT(taken, 100.0) << "row " << jz << ": less than its rate";
                if (c.deadEnd) {
                    // Never drawn (raised) past its limit, never turned.
                    EXPECT_GT(sign * (limit - ModelRun::number(run.cell(label, 10, jz, 1), "H")), -1e-3)
                        << "row " << jz;
                    const double end = sign * flowOf(label, "we" + j);
                    EXPECT_GE(end, -1e-6) << "row " << jz;
                    EXPECT_LE(end, 100.0) << "row " << jz;
                }
            }
        }
        // At rest (the steady run, the 100th day): the takes and what the
        // given heads bring, by hand.
        const std::string& last = labels.back();
        for (int jz = top; jz <= bottom; ++jz) {
            SCOPED_TRACE(jz);
            const std::string j = std::to_string(jz);
            // The distances from the west and east outer faces in cells.
            const double west = (c.deadEnd ? 8.5 : 4.5) * c.dx, east = 5.5 * c.dx;
            // The given heads bring what a withdrawal takes and take what an
            // inflow gives.
            if (c.deadEnd) {
                const double take = dupuit(west, c.dy, limit);
                EXPECT_NEAR(take, c.inflow ? 1.14353 : 0.88941, 1e-5);
                EXPECT_NEAR(flowOf(last, "wn" + j), sign * take, 2e-3 * take);
                EXPECT_NEAR(flowOf(last, "we" + j), 0.0, 2e-3);
                EXPECT_NEAR(flowOf(last, "hw" + j), -sign * take, 2e-3 * take);
            } else {
                const double take = dupuit(west, c.dy, limit) + dupuit(east, c.dy, limit);
                EXPECT_NEAR(take, c.inflow ? 3.92727 : c.dx == 10.0 ? 3.05455 : 0.76364, 1e-5);
                EXPECT_NEAR(flowOf(last, "wl" + j), sign * take, 1e-3 * take);
                EXPECT_NEAR(flowOf(last, "hw" + j), -sign * dupuit(west, c.dy, limit), 1e-3 * take);
                EXPECT_NEAR(flowOf(last, "he" + j), -sign * dupuit(east, c.dy, limit), 1e-3 * take);
            }
        }
    }
}

// One withdrawal held at hmin 1.5 m in the middle cell (5, 2) of a strip of
// 10 x 3 cells of 10 m between heads of 2 m (no closed sides in rows of
// their own: the strip is the grid): it takes what the given heads bring,
// more than one row's Dupuit flow 3.0545 m3/d (the side rows feed it too)
// and less than the 3 x 3.0545 that the whole column would take held at
// 1.5 m (a single held cell draws the strip less than the column does).
TEST_F(HeldLine, ASingleHeldCellTakesWhatTheGivenHeadsBring) {
    Model m = heldStrip("day", 3650.0, true, 3, false, {"3650"});
    for (int jz = 1; jz <= 3; ++jz) {
        addAt(m, "hw" + std::to_string(jz), 1, jz, "1", 2.0, false);
        addAt(m, "he" + std::to_string(jz), 10, jz, "1", 2.0, false);
    }
    addAt(m, "wel", 5, 2, "2", -100.0, true);
    const ModelRun run = wholerun::runModel(m, "single_held_cell");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
    EXPECT_LT(wholerun::lastSteadyError(run.console), 0.002) << run.report();
    EXPECT_NEAR(ModelRun::number(run.cell("3650", 5, 2, 1), "H"), 1.5, 1e-3);
    const std::vector<Record> held = run.where("3650", "rand", "NAME", "wel");
    ASSERT_EQ(held.size(), 1u) << run.report();
    const double taken = ModelRun::number(held.front(), "QR");
    double brought = 0.0;
    for (int jz = 1; jz <= 3; ++jz)
        for (const char* side : {"hw", "he"})
            for (const Record& r : run.where("3650", "rand", "NAME", side + std::to_string(jz)))
                brought += ModelRun::number(r, "QR");
    EXPECT_NEAR(-taken, brought, 1e-4 * brought);
    const double row = dupuit(45.0) + dupuit(55.0);
    EXPECT_GT(-taken, row);
    EXPECT_LT(-taken, 3.0 * row);
}

// A magnifier 1 x 1 x 2 over column 5 of the line's strip of 10 x 3 cells
// (rows of 10 m, heads of 2 m in columns 1 and 10, a steady run) divides
// its layer of 0 m to 10 m into sub-layers numbered from the top, 5 m to
// 10 m the first and 0 m to 5 m the second, whatever the layers around:
// the withdrawals of 100 m3/d with hmin 1.5 m on sub-layer 2 of the
// magnifier's cells stand in the water at 1.5 m and take Dupuit's 75.6 /
// 45 + 75.6 / 55 = 3.054546 m3/d a row, the given heads bringing 1.680 and
// 1.3745, in the model of one layer, where the layer is the second of two
// whose first has no thickness, and where it is layer 100 of 101 whose
// others have none. (With no column of two layers to show the order, the
// sub-layers of the last two were numbered from the bottom: sub-layer 2
// was the dry upper one, whose withdrawals took nothing, the heads staying
// at 2 m.)
TEST_F(HeldLine, AHeldLineOnAMagnifiersLowerSubLayerTakesDupuitsFlowWhateverTheLayersAround) {
    const double row = dupuit(45.0) + dupuit(55.0);
    EXPECT_NEAR(row, 3.054546, 1e-6);
    for (const int layers : {1, 2, 101}) {
        SCOPED_TRACE(std::to_string(layers) + " layers");
        const int active = layers == 101 ? 100 : layers;
        Model m = heldStrip("day", 3650.0, true, 3, false, {"3650"});
        m.layers = layers;
        m.cell = [active](int, int, int mg) {
            return mg == active ? wholerun::aquifer(0.0, 10.0, "1.00", -4, 2.0)
                                : wholerun::aquifer(mg < active ? 10.0 : 0.0, 0.0, "1.00", -4, 0.0);
        };
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                            {deepsection::magnifierRow(1, 1, 2, 5, 5, 1, 3, active, active)}};
        m.control.push_back({"#lupe", "r"});
        const std::string mg = std::to_string(active);
        for (int jz = 1; jz <= 3; ++jz) {
            const std::string j = std::to_string(jz);
            for (const auto& [name, is] : {std::pair{"hw", 1}, std::pair{"he", 10}})
                wholerun::addBoundary(m, {{"NAME", name + j}, {"IS", std::to_string(is)}, {"JZ", j}, {"MG", mg},
                                          {"ART", "1"}},
                                      "2.000", "0.00");
            wholerun::addBoundary(m, {{"NAME", "wl" + j}, {"LUPE", "1"}, {"IS", "1"}, {"JZ", j}, {"MG", "2"},
                                      {"ART", "2"}, {"HMIN", "1.50"}, {"HMAX", "100.00"}},
                                  "-100.000", "0.00");
        }
        const ModelRun run = wholerun::runModel(m, "held_line_magnifier");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        EXPECT_LT(wholerun::lastSteadyError(run.console), 0.002) << run.report();
        for (int jz = 1; jz <= 3; ++jz) {
            SCOPED_TRACE(jz);
            const std::string j = std::to_string(jz);
            auto flowOf = [&](const std::string& name) {
                const std::vector<Record> rows = run.where("3650", "rand", "NAME", name);
                if (rows.size() != 1) {
                    ADD_FAILURE() << "no single result of " << name << "\n" << run.report();
                    return std::nan("");
                }
                return ModelRun::number(rows.front(), "QR");
            };
            EXPECT_NEAR(flowOf("wl" + j), -row, 1e-3 * row);
            EXPECT_NEAR(flowOf("hw" + j), dupuit(45.0), 1e-3 * row);
            EXPECT_NEAR(flowOf("he" + j), dupuit(55.0), 1e-3 * row);
        }
    }
}

}  // namespace
