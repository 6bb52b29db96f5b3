// The outputs of steady runs through whole runs of the built engine: a
// steady flow has no time of its own, so the result tables of every mask
// date hold its one state.
//
// The strip of whole_run_model.h: five cells of 100 m between heads of
// 100 m and 95 m given on the outer faces of its end cells, so that its
// heads lie on the line between the faces, 100 - 0.01 x at the cell
// centres x = 50, 150, ..., 450 m.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::ModelRun;
using wholerun::Record;

// The heads of the strip's cells in the result table of the label, by
// column.
std::vector<double> heads(const ModelRun& run, const std::string& label) {
    std::vector<double> h(5, 0.0);
    for (int is = 1; is <= 5; ++is) h[static_cast<size_t>(is - 1)] = ModelRun::number(run.cell(label, is, 1, 1), "H");
    return h;
}

// Result-mask dates inside the steady run and at its end: each writes the
// result tables of the one steady state, the heads on the line between the
// faces to the millimetre; a single date (the run as it ran before) alike,
// and a daily hydrograph interval (#gangli d), whose times are the run's
// as well.
TEST(SteadyOutputsWholeRun, EveryMaskDateTakesTheOneSteadyState) {
    struct Case {
        const char* what;
        std::vector<std::string> dates;
        bool daily = false;
    };
    const Case cases[] = {{"the end alone", {"20200201"}},
                          {"two dates", {"20200115", "20200201"}},
                          {"three dates, one at the start's next day", {"20200102", "20200115", "20200201"}},
                          {"two dates and daily hydrographs", {"20200115", "20200201"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = wholerun::steadyStrip();
        wholerun::faceHeads(m, 100.0, 95.0);
        m.tables["rmas"].rows.clear();
        if (c.daily) m.control.push_back({"#gangli", "", "", "d", "", "", "", "daily hydrographs"});
        for (const std::string& date : c.dates)
            m.tables["rmas"].rows.push_back({{"DATUM", date}, {"RESULT", "1"}, {"RAND", "1"}});
        const ModelRun run = wholerun::runModel(m, "steady_mask_dates");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Steady state solution is impossible"), std::string::npos) << run.report();
        for (const std::string& date : c.dates) {
            SCOPED_TRACE(date);
            const std::vector<double> h = heads(run, date.substr(0, 6) + "." + date.substr(6, 2));
            for (int is = 1; is <= 5; ++is)
                EXPECT_NEAR(h[static_cast<size_t>(is - 1)], 100.0 - 0.01 * (100.0 * is - 50.0), 1e-3) << is;
        }
    }
}

// A steady run repeats its flow step over the span from its start to its
// end: one without an end (#end left out) is refused once its input is read
// with INPUT 3042, naming the keywords #beginn and #ende (it ended in the
// solver's "No convergence"), before the build could say that the result
// mask's day lies outside the run (INPUT 3061); the span of a day beside it
// runs and gives the heads on the line between the faces.
TEST(SteadyOutputsWholeRun, ASteadyRunWithoutAnEndIsRefusedNamingItsKeywords) {
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "a day" : "no end");
        wholerun::Model m = wholerun::steadyStrip();
        wholerun::faceHeads(m, 100.0, 95.0);
        std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#end"; });
        if (end) m.control.push_back({"#end", "", "20200102"});
        m.tables["rmas"].rows = {{{"DATUM", "20200102"}, {"RESULT", "1"}, {"RAND", "1"}}};
        const ModelRun run = wholerun::runModel(m, "steady_no_end");
        if (!end) {
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_NE(run.console.find("The end of the run does not lie after its begin."), std::string::npos)
                << run.report();
            EXPECT_NE(run.console.find("Keywords #beginn and #ende of the control data set."), std::string::npos)
                << run.report();
            EXPECT_EQ(run.console.find("No convergence"), std::string::npos) << run.report();
            EXPECT_EQ(run.console.find("3061 in INPUT"), std::string::npos) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> h = heads(run, "202001.02");
        for (int is = 1; is <= 5; ++is)
            EXPECT_NEAR(h[static_cast<size_t>(is - 1)], 100.0 - 0.01 * (100.0 * is - 50.0), 1e-3) << is;
    }
}

// A steady run without #epsst takes one flow step over its span, and that
// step's heads are its result whether or not its balance closes.
//
// The strip itself closes its step (its storage of 1e-9 per metre is none):
// no warning, its heads on the line between the faces.
//
// A strip whose layers fall, as a regional model started from heads above
// its steady ones: five cells of 1,000 m, 0 m to 100 m, 1e-4 m/s, ne 0.2,
// from 98 m everywhere over the year 2020 between heads of 100 m and 90 m
// given on the outer faces. Its layers drain for decades (L^2 ne / T =
// 5,000^2 x 0.2 / 9.5e-3 s, 17 years), so that the year's step still
// releases much of its flows: the run writes that step's heads and warns
// with VELDRA 78 that they are not steady, naming the balance error and
// #epsst, and succeeds. The heads written are the step's: the water the
// cells' pores released, ne x 1e6 m2 x the sum of their fall from 98 m, is
// what the given heads took out beyond what they brought in over the 366
// days (their exchange of the step in the boundary table, I at 100 m and O
// at 90 m), and the error the warning names is that net flow, |I - O| x
// 200 / (I + O). With #epsst 0.01 the repetitions reach the steady heads
// of the closed form, h^2 linear between the faces: h(x) = sqrt(100^2 -
// (100^2 - 90^2) x / 5000).
TEST(SteadyOutputsWholeRun, TheOneStepOfASteadyRunIsItsResultWhetherOrNotItCloses) {
    struct Case {
        const char* what;
        bool falling, epsst;
    };
    for (const Case& c : {Case{"the strip, closing", false, false}, Case{"falling layers, one step", true, false},
                          Case{"falling layers, #epsst 0.01", true, true}}) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = wholerun::steadyStrip();
        if (c.falling) {
            m.width = 1000.0;
            m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 98.0); };
            std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#end"; });
            m.control.push_back({"#end", "", "20210101"});
            m.tables["rmas"].rows = {{{"DATUM", "20210101"}, {"RESULT", "1"}, {"RAND", "1"}}};
            wholerun::faceHeads(m, 100.0, 90.0);
        } else {
            wholerun::faceHeads(m, 100.0, 95.0);
        }
        if (c.epsst) m.control.push_back({"#epsst", "", "", "", "", "1.0", "-2"});
        const ModelRun run = wholerun::runModel(m, "steady_one_step");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        const size_t warning = run.console.find("Message   78 in VELDRA");
        const std::vector<double> h = heads(run, c.falling ? "202101.01" : "202002.01");
        if (!c.falling) {
            EXPECT_EQ(warning, std::string::npos) << run.report();
            for (int is = 1; is <= 5; ++is)
                EXPECT_NEAR(h[static_cast<size_t>(is - 1)], 100.0 - 0.01 * (100.0 * is - 50.0), 1e-3) << is;
            continue;
        }
        if (c.epsst) {
            EXPECT_EQ(warning, std::string::npos) << run.report();
            for (int is = 1; is <= 5; ++is) {
                const double x = 1000.0 * is - 500.0;
                EXPECT_NEAR(h[static_cast<size_t>(is - 1)], std::sqrt(10000.0 - 1900.0 * x / 5000.0),
                            0.01)
                    << is;
            }
            continue;
        }
        ASSERT_NE(warning, std::string::npos) << run.report();
        EXPECT_NE(run.console.find("where the cells had settled. #epsst repeats the step until", warning),
                  std::string::npos)
            << run.report();
        // No head is the steady one.
        double released = 0.0;
        for (int is = 1; is <= 5; ++is) {
            const double x = 1000.0 * is - 500.0, now = h[static_cast<size_t>(is - 1)];
            EXPECT_GT(std::fabs(now - std::sqrt(10000.0 - 1900.0 * x / 5000.0)), 0.1) << is;
            released += 0.2 * 1e6 * (98.0 - now);
        }
        const std::vector<Record> west = run.where("202101.01", "rand", "NAME", "spl"),
                                  east = run.where("202101.01", "rand", "NAME", "spr");
        ASSERT_FALSE(west.empty() || east.empty()) << run.report();
        const double in = ModelRun::number(west.front(), "QR"), out = -ModelRun::number(east.front(), "QR");
        ASSERT_GT(in, 0.0);
        ASSERT_GT(out, in);
        // The heads' three decimals hold the release to 0.2 x 1e6 x 5e-4 m.
        EXPECT_NEAR(released, (out - in) * 366.0, 500.0) << run.report();
        const double error = (out - in) * 200.0 / (in + out);
        EXPECT_GT(error, 1.0);
        const size_t at = run.console.find("balance error of", warning);
        ASSERT_NE(at, std::string::npos) << run.report();
        EXPECT_NEAR(std::stod(run.console.substr(at + 16, 12)), error, 0.01) << run.report();
    }
}

}  // namespace

namespace {

// A value of the run's closing balance (VELDRA 3), the number after the
// colon of its line.
double closing(const ModelRun& run, const std::string& line) {
    const size_t message = run.console.rfind("Message    3 in VELDRA");
    if (message == std::string::npos) return std::nan("");
    const size_t at = run.console.find(line, message);
    if (at == std::string::npos) return std::nan("");
    const size_t colon = run.console.find(':', at);
    return std::stod(run.console.substr(colon + 1, 14));
}

// The falling layers of the test above under #epsst 0.01, its repetitions
// cut by #iterat 2, 3 and 4, so that every run ends with VELDRA 77: the
// closing balance of each is its last repetition's, which begins from the
// heads the repetitions before it left, and closes (its sources and sinks
// match its change in storage). The storage at the start is the pores'
// water above the layer's bottom, 0.2 x 1e6 m2 x 5 x 98 m = 9.8e7 m3: after
// two repetitions the change lies between 0 and the storage's fall from
// it, as the first repetition drained the layers too; after three and four
// it is the storage the run ends with less the storage the run with one
// repetition fewer ended with. It is no whole aquifer's storage.
TEST(SteadyOutputsWholeRun, RepetitionsCutByIteratCloseWithTheirLastRepetitionsBalance) {
    const double start = 0.2 * 1e6 * 5 * 98.0;
    double before = std::nan("");
    for (const char* repetitions : {"2", "3", "4"}) {
        SCOPED_TRACE(std::string("#iterat ") + repetitions);
        wholerun::Model m = wholerun::steadyStrip();
        m.width = 1000.0;
        m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 100.0, "1.00", -4, 98.0); };
        std::erase_if(m.control, [](const projecttest::ControlRow& r) {
            return r.keyword == "#end" || r.keyword == "#iterat";
        });
        m.control.push_back({"#end", "", "20210101"});
        m.tables["rmas"].rows = {{{"DATUM", "20210101"}, {"RESULT", "1"}, {"RAND", "1"}}};
        wholerun::faceHeads(m, 100.0, 90.0);
        m.control.push_back({"#epsst", "", "", "", "", "1.0", "-2"});
        m.control.push_back({"#iterat", "", "", "", repetitions});
        const ModelRun run = wholerun::runModel(m, "steady_cut");
        EXPECT_NE(run.status, 0) << run.report();
        ASSERT_NE(run.console.find("Message   77 in VELDRA"), std::string::npos) << run.report();
        const double storage = closing(run, "Storage of aquifer at"),
                     change = closing(run, "change in storage per veldra run"),
                     flows = closing(run, "sources and sinks per veldra run");
        ASSERT_TRUE(std::isfinite(storage) && std::isfinite(change) && std::isfinite(flows)) << run.report();
        EXPECT_LT(change, 0.0) << run.report();
        EXPECT_LT(storage, start);
        if (std::isnan(before))
            EXPECT_GT(change, storage - start + 1e4) << run.report();
        else
            EXPECT_NEAR(change, storage - before, 1e-5 * start) << run.report();
        EXPECT_NEAR(flows, change, 1e-3 * std::fabs(change) + 1.0) << run.report();
        before = storage;
    }
}

// A strip started from level heads whose one year's step ends on its
// steady heads, the step's flows its mean over the span: ten confined
// cells of 100 m x 100 m, 20 m thick, 1e-5 m/s, specific storage 1e-4 1/m,
// from 100 m everywhere over 2020 between 100 m and 90 m given on the outer
// faces. Its time scale L^2 S / T (1,000^2 x 2e-3 / 2e-4 s, 116 days) lies
// far inside the year: the heads written are the steady line 100 - x / 100
// to the millimetre, and through them flow K b w dh / dx = 17.28 m3/d. Yet
// the cells released on their way from 100 m S0 b A x the sum of their
// fall, 1e-4 x 20 x 1e4 x 50 m = 1,000 m3, so that the given heads' mean
// exchange over the span, which the boundary table holds, takes out
// 1,000 / 366 m3/d more than it brings in, and the balance error VELDRA 78
// names, |I - O| x 200 / (I + O), is that release against the flows: its
// text says so, and that the heads are the span's end.
TEST(SteadyOutputsWholeRun, TheOneStepsErrorIsItsSpansReleaseAgainstItsMeanFlows) {
    wholerun::Model m = wholerun::steadyStrip(10);
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -5, 100.0); };
    std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#end"; });
    m.control.push_back({"#end", "", "20210101"});
    m.tables["rmas"].rows = {{{"DATUM", "20210101"}, {"RESULT", "1"}, {"RAND", "1"}}};
    wholerun::faceHeads(m, 100.0, 90.0);
    const ModelRun run = wholerun::runModel(m, "steady_release");
    ASSERT_EQ(run.status, 0) << run.report();
    const size_t warning = run.console.find("Message   78 in VELDRA");
    ASSERT_NE(warning, std::string::npos) << run.report();
    for (const char* line : {"1 %: its inflow and outflow, the means over its span that",
                             "the balance and boundary tables hold, differ by the water",
                             "its cells released or stored on their way from their start",
                             "heads. The heads written are the span's end, steady only"})
        EXPECT_NE(run.console.find(line, warning), std::string::npos) << line << "\n" << run.report();
    double released = 0.0;
    for (int is = 1; is <= 10; ++is) {
        const double x = 100.0 * is - 50.0, h = ModelRun::number(run.cell("202101.01", is, 1, 1), "H");
        EXPECT_NEAR(h, 100.0 - x / 100.0, 1e-3) << is;
        released += 1e-4 * 20.0 * 1e4 * (100.0 - h);
    }
    EXPECT_NEAR(released, 1000.0, 1.0);
    const std::vector<Record> west = run.where("202101.01", "rand", "NAME", "spl"),
                              east = run.where("202101.01", "rand", "NAME", "spr");
    ASSERT_FALSE(west.empty() || east.empty()) << run.report();
    const double in = ModelRun::number(west.front(), "QR"), out = -ModelRun::number(east.front(), "QR");
    // The mean flows lie about the steady 17.28 m3/d and differ by the
    // release, as the step's balance closes.
    EXPECT_NEAR(out - in, 1000.0 / 366.0, 0.01) << run.report();
    EXPECT_LT(in, 17.28);
    EXPECT_GT(out, 17.28);
    const double error = (out - in) * 200.0 / (in + out);
    const size_t at = run.console.find("balance error of", warning);
    ASSERT_NE(at, std::string::npos) << run.report();
    EXPECT_NEAR(std::stod(run.console.substr(at + 16, 12)), error, 0.01) << run.report();
    EXPECT_GT(error, 1.0);
}

}  // namespace

namespace {

// A strip that one given head holds comes to rest at it: 20 confined cells
// of 10 m (0 m to 10 m, 1e-4 m/s, a specific storage of 0.01 1/m) from
// 200 m or 50 m everywhere, the head of 100 m given on the west face of the
// first, a steady run over one day under #epsst 0.1. Its cells give up (or
// take up) their water through that head alone, so that its error is 200 %
// at every repetition; the repetitions go on while its flow falls (they
// ended after three, the heads 6 to 98 m from the head, with "Successful
// run"), each a day from the heads before, the flow falling at last by
// 1 / (1 + 86,400 s x lambda) with lambda = pi^2 T / (4 L^2 S) = 6.2e-7
// 1/s (130 repetitions from 100 m), and end where the water still to
// pass is below 0.1 % of the way. The run writes those heads with VELDRA
// 73: every head 100 m within pi / 2 x 0.1 % of the start's distance from
// it (the slowest mode's crest over its mean), and the given head's
// exchange the last repetition's flow, which carries at most that water
// away in a time of 1 / lambda. In days and hours, on rows of 10 m and on
// three rows of 40 m, and with a column divided 3 x 3 by #lokale (its
// centre sub-cell's head the column's), which changes neither the strip's
// decay nor where it comes to rest. Where #iterat 50 ends the repetitions on the way the
// run ends with status 1 and VELDRA 75's advice of a longer span, writing
// no heads (it named VELDRA 77, as if its error had fallen, where the
// guard against no flow moved its last digits), in days and hours alike.
TEST(SteadyOutputsWholeRun, AStripComingToRestAtItsGivenHeadRepeatsUntilItsHeadsRest) {
    struct Case {
        const char* what;
        double h0;
        const char* unit;
        int rows;
        double dy;
        int iterat = 0;   // 0: none given
        int refined = 0;  // the column divided 3 x 3 by #lokale, 0 for none
    };
    const Case cases[] = {{"draining from 200 m, days", 200.0, "day", 1, 10.0},
                          {"draining from 200 m, hours", 200.0, "hour", 1, 10.0},
                          {"filling from 50 m, days", 50.0, "day", 1, 10.0},
                          {"filling from 50 m, hours", 50.0, "hour", 1, 10.0},
                          {"draining from 200 m, three rows of 40 m", 200.0, "day", 3, 40.0},
                          {"draining from 200 m, #iterat 50, days", 200.0, "day", 1, 10.0, 50},
                          {"draining from 200 m, #iterat 50, hours", 200.0, "hour", 1, 10.0, 50},
                          {"draining from 200 m, column 10 under #lokale", 200.0, "day", 1, 10.0, 0, 10},
                          {"filling from 50 m, column 10 under #lokale, hours", 50.0, "hour", 1, 10.0, 0, 10},
                          {"draining from 200 m, column 2 under #lokale, three rows", 200.0, "day", 3, 40.0, 0, 2}};
    const double lambda = 3.14159265 * 3.14159265 * 1e-3 / (4.0 * 200.0 * 200.0 * 0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool hours = std::string(c.unit) == "hour";
        const double span = hours ? 24.0 : 1.0;
        const std::string label = hours ? "24" : "1";
        wholerun::Model m;
        m.name = "rest";
        m.columns = 20;
        m.rows = c.rows;
        m.width = 10.0;
        m.dy.assign(static_cast<size_t>(c.rows), c.dy);
        const double h0 = c.h0;
        m.cell = [h0, refined = c.refined](int is, int, int) {
            wholerun::NamedRow cell = wholerun::aquifer(0.0, 10.0, "1.00", -4, h0);
            cell["S0EXP"] = "-2";
            if (refined != 0) cell["R"] = is == refined ? "x" : "";
            return cell;
        };
        if (c.refined != 0) m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.control = wholerun::unitRun(c.unit, 0.0, span, span);
        m.control.insert(m.control.begin() + 1, {"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "1.0", "-1"});
        if (c.refined != 0) m.control.push_back({"#lokale", "", "", "", "3"});
        if (c.iterat > 0)
            for (auto& row : m.control)
                if (row.keyword == "#iterat") row.integer = std::to_string(c.iterat);
        for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", label}, {"RESULT", "1"}, {"RAND", "1"}}}};
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        for (int jz = 1; jz <= c.rows; ++jz)
            wholerun::addBoundary(
                m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", "1"}}, "100.000",
                "0");
        const ModelRun run = wholerun::runModel(m, "steady_rest");
        // The refined column's cell is nine sub-cells.
        std::smatch unknowns;
        ASSERT_TRUE(std::regex_search(run.console, unknowns, std::regex(R"(\(\s*([0-9]+) unknowns\))")))
            << run.report();
        EXPECT_EQ(std::stoi(unknowns[1]), c.rows * (c.refined != 0 ? 28 : 20));
        if (c.iterat > 0) {
            EXPECT_EQ(run.status, 1) << run.report();
            const size_t error = run.console.find("Message   75 in VELDRA");
            ASSERT_NE(error, std::string::npos) << run.report();
            EXPECT_NE(run.console.find("a longer span from #beginn to #end", error), std::string::npos)
                << run.report();
            EXPECT_EQ(run.console.find("Message   77 in VELDRA"), std::string::npos) << run.report();
            EXPECT_EQ(run.console.find("Message   73 in VELDRA"), std::string::npos) << run.report();
            EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
            size_t steps = 0;
            for (size_t at = run.console.find(": GEOFIL "); at != std::string::npos;
                 at = run.console.find(": GEOFIL ", at + 1))
                ++steps;
            EXPECT_EQ(steps, static_cast<size_t>(c.iterat)) << run.report();
            EXPECT_FALSE(std::filesystem::exists(run.resultFile(label, "res0"))) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        const size_t warning = run.console.find("Message   73 in VELDRA");
        ASSERT_NE(warning, std::string::npos) << run.report();
        EXPECT_NE(run.console.find("it comes to rest without flow", warning), std::string::npos) << run.report();
        // Far more repetitions than the three it took.
        const size_t over = run.console.find("repetitions from", warning);
        ASSERT_NE(over, std::string::npos) << run.report();
        EXPECT_GT(std::stoi(run.console.substr(over - 7, 6)), 100) << run.report();
        const double bound = 3.14159265 / 2.0 * 1e-3 * std::fabs(h0 - 100.0);
        double left = 0.0;
        for (int jz = 1; jz <= c.rows; ++jz)
            for (int is = 1; is <= 20; ++is) {
                const double h = ModelRun::number(run.cell(label, is, jz, 1), "H");
                EXPECT_NEAR(h, 100.0, bound) << is << " " << jz;
                EXPECT_GT((h - 100.0) * (h0 - 100.0), 0.0) << is << " " << jz;
                left += 0.1 * 10.0 * c.dy * std::fabs(h - 100.0);
            }
        // The water left, S A (h - 100) summed, within 0.1 % of the
        // start's, and the given heads' last flow (m3/d) what carries it
        // away over 1 / lambda.
        const double start = 0.1 * 200.0 * c.dy * c.rows * std::fabs(h0 - 100.0);
        EXPECT_LE(left, 1e-3 * start) << run.report();
        double exchange = 0.0;
        for (const Record& r : run.where(label, "rand", "NAME", "fix")) exchange += ModelRun::number(r, "QR");
        EXPECT_LT(exchange * (h0 - 100.0), 0.0) << run.report();
        EXPECT_NEAR(std::fabs(exchange) / 86400.0 / lambda, left, 0.05 * left) << run.report();
    }
}

}  // namespace

namespace {

// A strip of little flow: ten confined cells of 100 m x 100 m, 50 m thick,
// kf 1e-9 m/s (a conductance of 5e-8 m2/s between cells and 1e-7 m2/s
// through half a cell to the outer face of an end cell), a steady run under
// #epsst 0.01 over a span of a day. Between heads of 100 m and 99 m given
// on the outer faces of its end cells, started from 99.1 m everywhere (the
// west head brings 9e-8 m3/s, the east one takes 1e-8), its steady heads lie
// on the line between the faces, 100 - (i - 0.5) / 10 m in column i; with
// the west head alone and kf x 1 m2 (1e-9 m3/s) given into its last cell,
// started from 101 m (its outflow 1e-7 m3/s against that inflow), on the
// line 100 + Q x / (T w) = 100 + 0.02 (i - 0.5) m. Both whatever kf: the same
// strips at kf 1e-12 m/s and at 1e-4 m/s, their specific storage scaled
// with kf (1e-9, 1e-12 and 1e-4 1/m) and the given inflow too, take the same
// path to the same heads, every head on its line within the result table's
// millimetre. The strip with an ordinary specific storage of 1e-4 1/m at kf
// 1e-9 drains for some 3,000 years (L^2 S0 / kf = 1e11 s), its storage
// over a day some 6,000 times its conductances: a steady state does not
// depend on the storage, and it takes the same heads on the line (its
// error once stopped falling near 160 %, with its heads between start and
// line, and the run ended with VELDRA 75 and no heads written). The kf
// 1e-12 strips ended 1 mm off their lines, their error shown 50 times too
// small by a guard of 1e-10 m3/s against no flow beside their flows of
// 1e-12 m3/s. In days and in hours.
TEST(SteadyOutputsWholeRun, AStripOfLittleFlowRepeatsUntilItsHeadsLieOnTheirLine) {
    struct Case {
        int ke;  // kf 1e^ke m/s
        int se;  // a specific storage of 1e^se 1/m
        bool inflow;  // the west head alone, kf x 1 m2 given into the last cell
    };
    std::vector<Case> cases;
    for (bool inflow : {false, true})
        for (int ke : {-9, -12, -4}) cases.push_back({ke, ke, inflow});
    cases.push_back({-9, -4, false});
    for (const Case& c : cases)
        for (const bool hours : {false, true}) {
            SCOPED_TRACE(std::string(c.inflow ? "one head and an inflow" : "two heads") + ", kf 1e" +
                         std::to_string(c.ke) + ", s0 1e" + std::to_string(c.se) + (hours ? ", hours" : ", days"));
            const double span = hours ? 24.0 : 1.0;
            const std::string label = hours ? "24" : "1";
            wholerun::Model m;
            m.name = "tiny";
            m.columns = 10;
            const double h0 = c.inflow ? 101.0 : 99.1;
            m.cell = [c, h0](int, int, int) {
                wholerun::NamedRow cell = wholerun::aquifer(0.0, 50.0, "1.00", c.ke, h0);
                cell["S0EXP"] = std::to_string(c.se);
                return cell;
            };
            m.control = wholerun::unitRun(hours ? "hour" : "day", 0.0, span, span);
            m.control.insert(m.control.begin() + 1, {"#statio"});
            m.control.push_back({"#epsst", "", "", "", "", "1.0", "-2"});
            for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
            m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                                {{{"ZEIT", label}, {"RESULT", "1"}, {"RAND", "1"}}}};
            m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
            m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
            for (auto& f : m.tables["rabe"].fields)
                if (f.name == "RANDWERT") f = {"RANDWERT", 'N', 20, 12};
            wholerun::addBoundary(m, {{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
                                  wholerun::fixed(100.0, 3), "0");
            if (c.inflow)
                wholerun::addBoundary(m, {{"NAME", "q"}, {"IS", "10"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}},
                                      wholerun::fixed(86400.0 * std::pow(10.0, c.ke), 12), "0");
            else
                wholerun::addBoundary(m, {{"NAME", "spr"}, {"IS", "10"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
                                      wholerun::fixed(99.0, 3), "0");
            const ModelRun run = wholerun::runModel(m, "steady_little_flow");
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
            for (int is = 1; is <= 10; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell(label, is, 1, 1), "H"),
                            c.inflow ? 100.0 + 0.02 * (is - 0.5) : 100.0 - (is - 0.5) / 10.0, 1e-3)
                    << is;
        }
}

}  // namespace
