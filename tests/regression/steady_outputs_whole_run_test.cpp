// The outputs of steady runs through whole runs of the built engine: a
// steady flow has no time of its own, so the result tables of every mask
// date hold its one state.
//
// The strip of whole_run_model.h: five cells of 100 m between heads of
// 100 m and 95 m given on the outer faces of its end cells, so that its
// heads lie on the line between the faces, 100 - 0.01 x at the cell
// centres x = 50, 150, ..., 450 m.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
