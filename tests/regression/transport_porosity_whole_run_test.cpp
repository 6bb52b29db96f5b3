// The transport porosity of #ntrans as the parameter table gives it, through
// whole runs of the built engine: a steady strip of five cells of 100 m
// (heads of 100 m and 90 m on its end faces) whose global parameter table
// gives each cell its field NT. The page's range is above 0 up to 1, 0 (or
// a blank field) being none: under #ntrans a cell with a thickness needs
// one, and a table without the field gives none to any cell. Each refusal
// is INPUT 550 naming the table, the record and the field NT, the value
// and the range it takes, and the run ends with a non-zero status before
// its first step; the values beside it (the smallest the field's two
// decimals write, 0.01, and 1) run to their end. The same table without
// #ntrans runs whatever NT holds.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;

// The strip, its cells' NT (none: the table has no field NT), with or
// without #ntrans.
Model strip(const char* nt, bool ntrans) {
    Model m = wholerun::steadyStrip(5);
    if (nt != nullptr) {
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"NT", 'N', 5, 2}});
        m.cell = [nt](int, int, int) {
            NamedRow r = wholerun::stripCell();
            r["NT"] = nt;
            return r;
        };
    }
    for (const auto& [name, is, h] : {std::tuple{"spl", 1, "100.000"}, std::tuple{"spr", 5, "90.000"}})
        wholerun::addBoundary(
            m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, h,
            "20200101");
    if (ntrans) m.control.push_back({"#ntrans"});
    return m;
}

struct PorosityCase {
    const char* what;
    const char* nt;  // the cells' NT; nullptr: no field NT
    bool ntrans;
    bool runs;
    const char* reason;  // the line that says why (English), for a refusal
};

const PorosityCase kCases[] = {
    {"nt 0", "0.00", true, false,
     "The transport porosity NT of this cell is 0 or blank (none): #ntrans needs one in every cell with a "
     "thickness."},
    {"nt blank", "", true, false,
     "The transport porosity NT of this cell is 0 or blank (none): #ntrans needs one in every cell with a "
     "thickness."},
    {"no field nt", nullptr, true, false,
     "The table has no field NT: #ntrans needs the transport porosity of every cell with a thickness in it."},
    {"nt 0.01", "0.01", true, true, nullptr},
    {"nt 1", "1.00", true, true, nullptr},
    {"nt 0 without #ntrans", "0.00", false, true, nullptr},
    {"no field nt without #ntrans", nullptr, false, true, nullptr},
};

TEST(TransportPorosityInput, RefusedWithItsReasonAndRunsAtTheEndsBesideIt) {
    int k = 0;
    for (const PorosityCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const ModelRun run = wholerun::runModel(strip(c.nt, c.ntrans), "porosity_" + std::to_string(k++));
        if (c.runs) {
            EXPECT_EQ(run.status, 0) << run.report();
            EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
            // The heads on the line between the faces' heads, 1 m per 50 m:
            // 99 - 2 (i - 1) at the cells' centres.
            for (int is = 1; is <= 5; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, 1), "H"), 99.0 - 2.0 * (is - 1),
                            1e-3)
                    << run.report();
            continue;
        }
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Successful run"), std::string::npos) << run.report();
        const size_t first = run.console.find("Message  550 in INPUT");
        EXPECT_NE(first, std::string::npos) << run.report();
        // A table without the field is said once, not at each of its rows.
        if (c.nt == nullptr) {
            EXPECT_EQ(run.console.find("Message  550 in INPUT", first + 1), std::string::npos)
                << run.report();
        }
        EXPECT_EQ(run.console.find("in DBOPEN"), std::string::npos) << run.report();
        const std::string place =
            c.nt != nullptr ? "Table wrunpar0.dbf, record 1, field NT" : "Table wrunpar0.dbf, field NT";
        EXPECT_NE(run.console.find(place), std::string::npos) << run.report();
        EXPECT_NE(run.console.find(c.reason), std::string::npos) << run.report();
        EXPECT_NE(run.console.find("Allowed: above 0 up to 1."), std::string::npos) << run.report();
        // Said in the protocol as well.
        EXPECT_NE(run.protocol().find(c.reason), std::string::npos) << run.report();
    }
}

// The same refusals in a run in German: the range and the reason in its
// language.
TEST(TransportPorosityInput, TheReasonIsInTheRunsLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.00", "Die Transportporosit"},  // "... NT dieser Zelle ist 0 oder leer (keine)"
        {nullptr, " Die Tabelle hat kein Feld NT: #ntrans verlangt darin die Transportporosit"},
    };
    int k = 0;
    for (const auto& [nt, reason] : cases) {
        SCOPED_TRACE(nt != nullptr ? "nt 0" : "no field nt");
        Model m = strip(nt, true);
        m.files["talveron.cfg"] =
            "Talveron installation configuration\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\ngerman\nyes\n";
        const ModelRun run = wholerun::runModel(m, "porosity_german_" + std::to_string(k++));
        EXPECT_NE(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Message  550 in INPUT"), std::string::npos) << run.report();
        EXPECT_NE(run.console.find(reason), std::string::npos) << run.report();
        if (nt != nullptr) {
            EXPECT_NE(run.console.find("NT dieser Zelle ist 0 oder leer (keine): #ntrans verlangt"),
                      std::string::npos)
                << run.report();
        }
        EXPECT_NE(run.console.find(" 0 bis 1."), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("#ntrans needs"), std::string::npos) << run.report();
    }
}

}  // namespace
