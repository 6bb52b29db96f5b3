// Whole runs of given flows (kind 2) with head limits whose cells stand
// beyond the limit: a withdrawal whose cell lies below its hmin, an inflow
// whose cell lies above its hmax. Holding the limit there would turn the
// flow (bring water in at hmin, take it out at hmax); the boundary takes
// nothing instead, and the heads stay those of the model without it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

class HminHmaxBeyond : public StoreFixture {};

// A strip of 10 x 3 cells of 100 m (wholerun::stripCell: confined, T 2e-3
// m2/s, specific storage 1e-9 1/m), 95 m given in each cell of column 1
// ("spl"); the given flow "qex" of rate (m3/d) with its limits either in
// cell (5, 2) with 95 m given in column 10 too, or in each cell of column
// 10 in place of the heads there. The cells start at start (m). Every
// case's limit lies beyond the 95 m that the given heads hold the strip
// at, on the side its flow would push the head to: a withdrawal's hmin
// above it, an inflow's hmax below it. So the given flow takes nothing,
// every head is 95 m, and no water flows through the given heads: the
// strip, closed on its sides, has no other source or sink.
TEST_F(HminHmaxBeyond, AGivenFlowBeyondItsHeadLimitTakesNothingAndLeavesTheHeads) {
    struct Case {
        const char* name;
        const char* unit;
        bool steady, edge;
        double rate, hmin, hmax, start;
    };
    for (const Case& c : {
             Case{"withdrawal_inside_days", "day", true, false, -100.0, 97.0, 200.0, 98.0},
             Case{"withdrawal_inside_hours", "hour", true, false, -100.0, 97.0, 200.0, 98.0},
             Case{"withdrawal_edge_days", "day", true, true, -100.0, 97.0, 200.0, 98.0},
             Case{"withdrawal_edge_hours", "hour", true, true, -100.0, 97.0, 200.0, 98.0},
             Case{"withdrawal_edge_transient_days", "day", false, true, -100.0, 97.0, 200.0, 95.5},
             Case{"withdrawal_edge_transient_hours", "hour", false, true, -100.0, 97.0, 200.0, 95.5},
             Case{"inflow_inside_days", "day", true, false, 100.0, 90.0, 93.0, 98.0},
             Case{"inflow_edge_hours", "hour", true, true, 100.0, 90.0, 93.0, 98.0},
             Case{"inflow_edge_transient_days", "day", false, true, 100.0, 90.0, 93.0, 95.5},
         }) {
        SCOPED_TRACE(c.name);
        const double unit = std::string(c.unit) == "hour" ? 24.0 : 1.0;
        Model m;
        m.columns = 10;
        m.rows = 3;
        m.width = 100.0;
        const double start = c.start;
        m.cell = [start](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["HAN"] = wholerun::fixed(start, 2);
            return cell;
        };
        m.control = wholerun::unitRun(c.unit, 0.0, 10.0 * unit, unit);
        if (c.steady) m.control.push_back({"#statio"});
        m.control.insert(m.control.end(), {{"#rmaske", "r"}, {"#rast-d", "r"}, {"#rabe-d", "r"}});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        std::vector<std::string> labels;
        for (int day = c.steady ? 10 : 1; day <= 10; ++day) {
            labels.push_back(std::to_string(static_cast<int>(day * unit)));
            m.tables["rmas"].rows.push_back(
                {{"ZEIT", labels.back() + ".00"}, {"RESULT", "1"}, {"RAND", "1"}});
        }
        const auto add = [&](const char* name, int is, int jz, const char* art, double value, NamedRow more) {
            NamedRow n = {{"NAME", name},
                          {"IS", std::to_string(is)},
                          {"JZ", std::to_string(jz)},
                          {"MG", "1"},
                          {"ART", art}};
            n.insert(more.begin(), more.end());
            wholerun::addBoundary(m, n, wholerun::fixed(value, 3), "0.00");
        };
        const NamedRow limits = {{"HMIN", wholerun::fixed(c.hmin, 2)}, {"HMAX", wholerun::fixed(c.hmax, 2)}};
        for (int jz = 1; jz <= 3; ++jz) {
            add("spl", 1, jz, "1", 95.0, {});
            if (c.edge) {
                add("qex", 10, jz, "2", c.rate, limits);
            } else {
                add("spr", 10, jz, "1", 95.0, {});
            }
        }
        if (!c.edge) add("qex", 5, 2, "2", c.rate, limits);
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const std::string& label : labels) {
            SCOPED_TRACE(label);
            for (int jz = 1; jz <= 3; ++jz)
                for (int is = 1; is <= 10; ++is)
                    EXPECT_NEAR(ModelRun::number(run.cell(label, is, jz, 1), "H"), 95.0, 0.001)
                        << is << "," << jz;
            const std::vector<Record> held = run.where(label, "rand", "NAME", "qex");
            ASSERT_EQ(held.size(), c.edge ? 3u : 1u) << run.report();
            for (const Record& r : held)
                EXPECT_NEAR(ModelRun::number(r, "QR"), 0.0, 1e-4) << "neither its rate nor the other way";
            // What the given heads take: no more than the water the strip
            // stored above 95 m at its start over the interval, 30 cells x
            // 10,000 m2 x 2e-8 1/m x 3 m = 0.018 m3 over the 10 days of a
            // steady run from 98 m, 0.003 m3 in the first day from 95.5 m;
            // holding the limit took or brought tens of m3/d.
            double through = 0.0;
            for (const char* name : {"spl", "spr"})
                for (const Record& r : run.where(label, "rand", "NAME", name))
                    through += ModelRun::number(r, "QR");
            EXPECT_NEAR(through, 0.0, 0.005);
        }
    }
}

}  // namespace
