// A model's name names its tables: the table prefix is the name's first
// four letters, all of it when shorter, and a grid's table of a keyword is
// the prefix and the keyword's code cut to 7 letters, with "0" or the
// magnifier's code (exampar0.dbf, exampar1.dbf; hrspara0.dbf, hrspara1.dbf
// for the model hrs). The grid's size is read from the prefix and "par0" or
// "para", so a model of a short name keeps its parameter table as
// <prefix>para.dbf, which both take. Each name length runs a steady strip
// whose heads are known by hand; a short name with the table of a long
// one's form is refused, saying why.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

// Five cells of 100 m, 20 m thick, between heads of 100 m and 90 m on the
// outer faces of the end cells; column 3 is divided into three sub-cells by
// a magnifier whose own table doubles kf there (2e-4 m/s against 1e-4 m/s).
// The strip's resistance is that of 400 m at kf and 100 m at 2 kf, 450 m at
// kf in all: the head falls 10 / 450 m per metre outside the magnifier and
// half that inside it. `global` and `magnifier` are the names of the two
// parameter tables after the prefix.
Model strip(const std::string& name, const std::string& global, const std::string& magnifier) {
    Model m = wholerun::steadyStrip(5);
    m.name = name;
    m.parameterTable = global;
    wholerun::faceHeads(m, 100.0, 90.0);
    wholerun::magnifier(m, "mid", 3, 1, 1, 3, 3);
    const double w = 100.0 / 3.0;
    const std::vector<double> x = wholerun::gridLines(m.x0 + 200.0, {w, w, w});
    const std::vector<double> y = wholerun::gridLines(m.y0, {100.0});
    m.tables[magnifier] = {m.parameterFields, wholerun::gridRows("1", x, y, 1, [](int, int, int) {
                               NamedRow c = wholerun::stripCell();
                               c["KF1"] = "2.00";
                               return c;
                           })};
    return m;
}

// The hand head at x metres from the western face.
double handHead(double x) {
    const double perMetre = 10.0 / 450.0;
    if (x <= 200.0) return 100.0 - perMetre * x;
    if (x <= 300.0) return 100.0 - perMetre * (200.0 + 0.5 * (x - 200.0));
    return 100.0 - perMetre * (250.0 + (x - 300.0));
}

TEST(ModelNames, EachLengthNamesItsTablesAndRuns) {
    struct Case {
        std::string name, global, magnifier;
    };
    const std::vector<Case> cases = {
        {"m", "para", "para1"},
        {"m1", "para", "para1"},
        {"hrs", "para", "para1"},
        {"abcd", "par0", "par1"},
        {"abcdefgh", "par0", "par1"},
        {"abcd1234", "par0", "par1"},
        // A long name's tables may also be named with "para" in full.
        {"example", "para", "par1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Model m = strip(c.name, c.global, c.magnifier);
        const ModelRun r = wholerun::runModel(m, "names_" + c.name);
        ASSERT_EQ(r.status, 0) << r.report();
        // The inflow through the western face: K b w dh / L_eff.
        const double q = 1e-4 * 20.0 * 100.0 * 10.0 / 450.0 * 86400.0;
        double inflow = 0.0;
        for (const Record& b : r.where("202002.01", "rand", "NAME", "spl")) inflow += ModelRun::number(b, "QR");
        EXPECT_NEAR(inflow, q, 1e-3 * q) << r.report();
        for (const char* table : {"res0", "res1"}) {
            int cells = 0;
            for (const Record& cell : r.results("202002.01", table)) {
                if (cell.at("H").empty()) continue;
                if (std::string(table) == "res0" && ModelRun::whole(cell, "IS") == 3) continue;
                const double x = ModelRun::number(cell, "XM") - m.x0;
                EXPECT_NEAR(ModelRun::number(cell, "H"), handHead(x), 2e-3) << table << " at x = " << x;
                ++cells;
            }
            EXPECT_EQ(cells, std::string(table) == "res0" ? 4 : 3) << table << " " << r.report();
        }
    }
}

// A short name whose parameter table has a four-letter name's form:
// hrspar0.dbf gives the grid's size, but #parame looks for hrspara0.dbf and
// hrspara.dbf (SPOOL 3180), and SPOOL 3181 says why, naming the table found
// and the name that serves both; hrspara0.dbf alone gives no grid's size
// (SPOOL 3182). Neither leaves results.
TEST(ModelNames, AShortNameWithALongNamesTableSaysWhy) {
    struct Case {
        std::string global, message;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"par0", "Message 3181 in SPOOL", {"hrspara0.dbf", "hrspara.dbf", "hrspar0.dbf", "The model hrs"}},
        {"para0", "Message 3182 in SPOOL", {"hrspar0.dbf", "hrspara.dbf", "hrsdime.dbf", "hrspara0.dbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        const Model m = strip("hrs", c.global, "para1");
        const ModelRun r = wholerun::runModel(m, "names_short_" + c.global);
        EXPECT_NE(r.status, 0) << r.report();
        const size_t at = r.console.find(c.message);
        ASSERT_NE(at, std::string::npos) << r.report();
        const std::string said = r.console.substr(at, 900);
        for (const std::string& text : c.named) EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
        EXPECT_NE(r.console.find("Keyword #parame (record"), std::string::npos) << r.report();
        EXPECT_FALSE(std::filesystem::exists(r.resultFile("202002.01", "res0"))) << r.report();
    }
}

// A data folder whose model folder has more than 8 letters names the model
// by its first 8: the control data set looked for is that name's, and the
// refusal says where the name came from.
TEST(ModelNames, ALongFolderSaysTheNameItGives) {
    Model m = strip("abcdefghij", "par0", "par1");
    const ModelRun r = wholerun::runModel(m, "names_long");
    EXPECT_NE(r.status, 0) << r.report();
    EXPECT_NE(r.console.find("abcdefgh.dbf"), std::string::npos) << r.report();
    const size_t at = r.console.find("Message   11 in SPOOL");
    ASSERT_NE(at, std::string::npos) << r.report();
    const std::string said = r.console.substr(at, 600);
    EXPECT_NE(said.find("abcdefghij"), std::string::npos) << said;
    EXPECT_NE(said.find("gives the model abcdefgh"), std::string::npos) << said;
}

}  // namespace
