// When the flow solution stops, in whole runs of small models: a step is
// solved when its heads carry the step's water, not when they stop moving
// (a closed box of little storage and strong conductances, a tiny
// recharge); a steady run is steady when no cell still stores or releases
// water, however their changes cancel in the model's sum; and a magnifier
// that divides a layer into sub-layers too thin for the flow says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kDay = 86400.0;

double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

// The label of the run's last output time: the last result folder by name
// ("db365" after "db0" in a run of days).
std::string lastLabel(const ModelRun& run) {
    std::string last;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder / "result", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("db", 0) != 0) continue;
        const std::string label = name.substr(2);
        if (last.empty() || std::stod(label) > std::stod(last)) last = label;
    }
    return last;
}

// The change of the aquifer's storage over the run (m3), from the console's
// last storage message (its first line after the storage: "change in
// storage", or "changing reserves" in a run of time units); NaN where it
// has none.
double storageChange(const ModelRun& run) {
    const std::string& p = run.console;
    const size_t at = p.rfind("Storage of aquifer");
    const size_t change = p.find("per veldra run", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || change == std::string::npos) return std::nan("");
    return std::stod(p.substr(p.find(':', change) + 1));
}

}  // namespace

// A closed box of 5 x 5 cells of 100 m2 (10 m thick, its bottom at 0 m,
// confined under heads of 50 m: a storage coefficient of 1e-4 x 10 m =
// 1e-3), kf 1e-3 m/s (a conductance of 1e-2 m2/s between the cells, some
// 10^5 times the storage of a cell over a step of 10 days), a recharge of
// 1e-10 m/s (gwr 0.1) on every cell and no boundary, over a year in steps
// of 10 days at the default #epsm: all the recharge stays in the box, q A t
// = 1e-10 x 2,500 x 365 d = 7.884 m3, and every head rises evenly by q t /
// S = 3.1536 m to 53.1536 m (the solution of the finite volumes, to the
// mm of the table). The head change of an iteration of the solver said
// nothing here: each iteration moved the heads by less than #epsm while
// the step's water was not yet carried, and the box lost 98 % of it at
// "Successful run". The same box in hours, and of cells of 20 m x 5 m (the
// same area), keeps the same water and heads.
TEST(SolverStop, AClosedBoxKeepsATinyRecharge) {
    struct Case {
        const char* what;
        const char* unit;
        double end, dtmax;  // in the unit
        double dx, dy;      // m
    };
    const Case cases[] = {{"days, square cells", "d", 365.0, 10.0, 10.0, 10.0},
                          {"hours", "h", 8760.0, 240.0, 10.0, 10.0},
                          {"cells of 20 m x 5 m", "d", 365.0, 10.0, 20.0, 5.0}};
    const double stored = 1e-10 * 2500.0 * 365.0 * kDay;
    const double rise = 1e-10 * 365.0 * kDay / 1e-3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        m.name = "tbox";
        m.columns = 5;
        m.rows = 5;
        m.dx.assign(5, c.dx);
        m.dy.assign(5, c.dy);
        m.cell = [](int, int, int) {
            NamedRow cell = wholerun::aquifer(0.0, 10.0, "1.00", -3, 50.0);
            cell["GWR"] = "0.1";
            return cell;
        };
        m.control = wholerun::unitRun(c.unit, 0.0, c.end, c.dtmax);
        m.control.push_back({"#rmaske", "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                            {{{"ZEIT", wholerun::fixed(c.end, 2)}, {"RESULT", "1"}, {"RAND", "0"}}}};
        const ModelRun run = wholerun::runModel(m, "tiny_recharge_box");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(storageChange(run), stored, 1e-3 * stored) << run.report();
        const std::string label = lastLabel(run);
        ASSERT_FALSE(label.empty()) << run.report();
        const std::vector<Record> cells = run.results(label);
        ASSERT_EQ(cells.size(), 25u) << run.report();
        for (const Record& r : cells) EXPECT_NEAR(number(r, "H"), 50.0 + rise, 1.5e-3);
    }
}

// A steady strip of 20 cells of 100 m (T = 2e-3 m2/s, specific storage
// 1e-4 1/m) between heads of 100 m and 90 m on its outer faces, #epsst 1e-5
// and #epsm 1e-7, from even initial heads: it carries T dh / L x 100 m =
// 2e-3 x 10 / 2,000 x 100 = 1e-3 m3/s, 86.400 m3/d (0.01 %), every cell
// on the line from 100 m to 90 m (1 mm). From heads of 95 m, the mean of
// the given ones, the first flow step leaves the upper half releasing what
// the lower half stores: the model's inflow and outflow agree to the last
// digit while no cell has settled, and a steady run that judged that sum
// ended there with 3.85 % too much flow. It repeats its steps until no
// cell stores or releases water, from every start alike, and on cells of
// 100 m x 25 m carries a quarter of the flow, 21.600 m3/d, over the same
// heads. Without #epsst
// the one step from 95 m is taken as the run's, and a warning says that its
// cells have not settled (VELDRA 76).
TEST(SolverStop, ASteadyRunSettlesEveryCell) {
    {
        Model m = wholerun::steadyStrip(20);
        m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 95.0); };
        wholerun::faceHeads(m, 100.0, 90.0);
        const ModelRun run = wholerun::runModel(m, "steady_one_step");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Warning: The one flow step of the steady run leaves"), std::string::npos)
            << run.report();
    }
    struct Case {
        double start;  // m
        double rowWidth;  // m
    };
    const Case cases[] = {{95.0, 100.0}, {96.0, 100.0}, {99.0, 100.0}, {95.0, 25.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("initial heads " + wholerun::fixed(c.start, 1) + " m, cells 100 m x " +
                     wholerun::fixed(c.rowWidth, 0) + " m");
        const double start = c.start, flow = 86.4 * c.rowWidth / 100.0;
        Model m = wholerun::steadyStrip(20);
        m.dy = {c.rowWidth};
        m.cell = [start](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, start); };
        m.control.push_back({"#epsst", "", "", "", "", "1.0000", "-5"});
        m.control.push_back({"#epsm", "", "", "", "", "1.0000", "-7"});
        wholerun::faceHeads(m, 100.0, 90.0);
        const ModelRun run = wholerun::runModel(m, "steady_from_the_mean");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> west = run.where("202002.01", "rand", "NAME", "spl");
        const std::vector<Record> east = run.where("202002.01", "rand", "NAME", "spr");
        ASSERT_FALSE(west.empty() || east.empty()) << run.report();
        EXPECT_NEAR(number(west.front(), "QR"), flow, 1e-4 * flow) << run.report();
        EXPECT_NEAR(number(east.front(), "QR"), -flow, 1e-4 * flow) << run.report();
        for (int is = 1; is <= 20; ++is)
            EXPECT_NEAR(number(run.cell("202002.01", is, 1, 1), "H"), 100.0 - 10.0 * (is - 0.5) / 20.0, 1e-3)
                << "column " << is;
    }
}

// A magnifier that divides a layer of 0.05 m into five sub-layers makes
// each 0.01 m thick, thinner than a cell that takes part in the flow: the
// input notes it, naming the magnifier, its layer and both thicknesses
// (INPUT 913), and the run goes on. Divided into four (0.0125 m) the
// sub-layers carry the strip's flow, K b W dh / L = 1e-4 x 0.05 x 10 x 10
// / 200 m3/s = 0.216 m3/d (0.1 %), without the note.
TEST(SolverStop, SubLayersTooThinForTheFlowAreNoted) {
    for (const int kteil : {5, 4}) {
        SCOPED_TRACE("kteil " + std::to_string(kteil));
        Model m = wholerun::steadyStrip(20);
        m.width = 10.0;
        m.cell = [](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "0.05";
            return cell;
        };
        wholerun::faceHeads(m, 100.0, 90.0);
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                            {{{"KZ", "1"},
                              {"NAME", "thin"},
                              {"ITEIL", "1"},
                              {"JTEIL", "1"},
                              {"KTEIL", std::to_string(kteil)},
                              {"I1", "8"},
                              {"I2", "12"},
                              {"J1", "1"},
                              {"J2", "1"}}}};
        m.control.push_back({"#lupe", "r"});
        const ModelRun run = wholerun::runModel(m, "thin_sub_layers_noted");
        ASSERT_EQ(run.status, 0) << run.report();
        const bool noted = kteil == 5;
        EXPECT_EQ(run.console.find("Message  913 in INPUT") != std::string::npos, noted) << run.report();
        if (!noted) {
            const std::vector<Record> west = run.where("202002.01", "rand", "NAME", "spl");
            ASSERT_FALSE(west.empty()) << run.report();
            EXPECT_NEAR(number(west.front(), "QR"), 0.216, 1e-3 * 0.216) << run.report();
            // The sub-cells' table gives each sub-layer's 0.0125 m (two
            // decimals wrote 0.01), its bottom and top with the decimals
            // they need: the four bottoms from 0 m up by 0.0125 m.
            const std::vector<Record> sub = run.results("202002.01", "res1");
            ASSERT_FALSE(sub.empty()) << run.report();
            for (const Record& r : sub) {
                EXPECT_EQ(r.at("M1"), "0.0125");
                const double zu = number(r, "ZU"), level = std::round(zu / 0.0125);
                EXPECT_NEAR(zu, 0.0125 * level, 1e-6);
                EXPECT_NEAR(number(r, "ZO"), zu + 0.0125, 1e-6);
            }
            // Their headers declare the decimals written within the
            // layout's widths (ZU and ZO 7, M1 6): four in the sub-cells'
            // table, the layout's two in the main grid's, whose 0.05 m
            // needs no more.
            struct Declared {
                const char *table, *field;
                int width, decimals;
            };
            for (const Declared& d : {Declared{"res1", "ZU", 7, 4}, Declared{"res1", "M1", 6, 4},
                                      Declared{"res1", "ZO", 7, 4}, Declared{"res0", "ZU", 7, 2},
                                      Declared{"res0", "M1", 6, 2}, Declared{"res0", "ZO", 7, 2}}) {
                SCOPED_TRACE(std::string(d.table) + " " + d.field);
                DBFHandle dbf = DBFOpen(run.resultFile("202002.01", d.table).c_str(), "rb");
                ASSERT_NE(dbf, nullptr);
                int width = 0, decimals = 0;
                const DBFFieldType type = DBFGetFieldInfo(dbf, DBFGetFieldIndex(dbf, d.field), nullptr, &width, &decimals);
                DBFClose(dbf);
                EXPECT_EQ(type, FTDouble);
                EXPECT_EQ(width, d.width);
                EXPECT_EQ(decimals, d.decimals);
            }
            // GDAL shows each sub-layer's thickness as written, not 0.01.
            ASSERT_TRUE(OGRINFO::available());
            const std::string info = OGRINFO::read(run.resultFile("202002.01", "res1"), run.folder / "ogrinfo.txt");
            EXPECT_NE(info.find("M1: Real (6.4)"), std::string::npos) << info.substr(0, 3000);
            EXPECT_NE(info.find("M1 (Real) = 0.0125"), std::string::npos) << info.substr(0, 3000);
            EXPECT_NE(info.find("ZU (Real) = 0.0375"), std::string::npos) << info.substr(0, 3000);
            EXPECT_EQ(info.find("M1 (Real) = 0.01\n"), std::string::npos) << info.substr(0, 3000);
            continue;
        }
        EXPECT_NE(run.console.find("Warning: The magnifier thin     divides layer     1 of  5.00000E-02 m"),
                  std::string::npos)
            << run.report();
        EXPECT_NE(run.console.find("into     5 sub-layers of  1.00000E-02 m: volumina with"), std::string::npos)
            << run.report();
    }
}

// A steady strip of 11 x 3 confined cells (T = 2e-3 m2/s, specific storage
// 1e-4 1/m, from heads of 95 m) between heads of 100 m and 90 m on the end
// faces of each row, a well (kind b) taking Q = 2,000 m3/d from the middle
// cell (6, 2), #epsst 0.01 %. The flow is linear in the heads and the well
// stands in the strip's centre: the strip's own flow, T W dh / L = 2e-3 x
// 300 x 10 / 1,100 m3/s = 471.273 m3/d, and half the well's rate from
// either end, so 1,471.273 m3/d enter from the west and 528.727 m3/d from
// the east, together the well's 2,000 m3/d, and the well takes its rate.
// The run ends at an error below 0.01 %, the net flows of its cells closing
// with it (the solve's residuals, not only its head change, bound by the
// flows from outside the cells). The same in hours, and on cells of 100 m
// x 50 m (W 150 m: 1,235.636 and 764.364 m3/d). A grid of 101 x 101 cells
// with its well in the centre cell (a specific storage of 1e-12 1/m, so
// that its steps store nothing worth a millilitre a day) closes the same:
// its given heads bring the well's rate within 0.02 m3/d (the solves that
// stopped at their head change alone left them 0.05 m3/d short). With the
// specific storage of 1e-4 1/m of the strips the grid's repetitions end
// below the 0.01 % of #epsst while its cells still release water: the given
// heads then fall short of the well by at most that share of the inflow,
// 0.273 m3/d, and the well still takes its rate.
TEST(SolverStop, ASteadyWellBetweenGivenHeadsClosesItsNetFlows) {
    struct Case {
        const char* what;
        const char* unit;  // "" calendar days
        int columns, rows;
        double dy;         // m
        const char* s0exp;
        double west, east;  // the inflows from the closed form, m3/d; 0 where none is checked
        double share;       // of Q, the bound of the flows
    };
    const double Q = 2000.0;
    const Case cases[] = {{"11 x 3 cells of 100 m, days", "", 11, 3, 100.0, "-4", 1471.273, 528.727, 1e-5},
                          {"in hours", "hour", 11, 3, 100.0, "-4", 1471.273, 528.727, 1e-5},
                          {"cells of 100 m x 50 m", "", 11, 3, 50.0, "-4", 1235.636, 764.364, 1e-5},
                          {"101 x 101 cells of 100 m", "", 101, 101, 100.0, "-12", 0.0, 0.0, 1e-5},
                          // Storing cells: the given heads short of the well
                          // by what they still release, below #epsst of the
                          // inflow I = 1,728 + 1,000 m3/d (the strip's own
                          // flow T W dh / L and half the well's rate).
                          {"101 x 101 cells of 100 m, s0 1e-4", "", 101, 101, 100.0, "-4", 0.0, 0.0,
                           1e-4 * 2728.0 / 2000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = wholerun::steadyStrip(c.columns);
        m.rows = c.rows;
        m.dy.assign(static_cast<size_t>(c.rows), c.dy);
        const std::string s0exp = c.s0exp;
        m.cell = [s0exp](int, int, int) {
            NamedRow cell = wholerun::aquifer(0.0, 20.0, "1.00", -4, 95.0);
            cell["S0EXP"] = s0exp;
            return cell;
        };
        m.control.push_back({"#brunne", "r"});
        m.control.push_back({"#epsst", "", "", "", "", "1.0000", "-2"});
        for (int jz = 1; jz <= c.rows; ++jz) {
            wholerun::cellBoundary(m, "spl", 1, jz, 1, "1", 100.0);
            wholerun::cellBoundary(m, "spr", c.columns, jz, 1, "1", 90.0);
        }
        const int wi = (c.columns + 1) / 2, wj = (c.rows + 1) / 2;
        const std::string is = std::to_string(wi), jz = std::to_string(wj);
        m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", is}, {"JZ", jz}, {"MG", "0"}, {"ART", "b"},
                                         {"STEU", "q"}, {"ZEIT", "s"}, {"D_R", "0.15"}});
        m.tables["rast"].rows.push_back(
            {{"NAME", "brn"}, {"IS", is}, {"JZ", jz}, {"MG", "1"}, {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "s"}});
        for (const char* date : {"20200101", "20200201"})
            m.tables["rabe"].rows.push_back({{"NAME", "brn"}, {"IS", is}, {"JZ", jz}, {"DATUM", date},
                                             {"NB", "1"}, {"HZ", "q"}, {"RANDWERT", wholerun::fixed(-Q, 1)}});
        m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                            {{{"NAME", "brn"},
                              {"IS", is},
                              {"JZ", jz},
                              {"X", wholerun::fixed(m.centreX(wi), 2)},
                              {"Y", wholerun::fixed(m.centreY(wj), 2)},
                              {"NAME_EXT", "well"}}}};
        std::string label = "202002.01";
        if (*c.unit != '\0') {
            // The same span, 31 days, in the unit: the values from time 0.
            m.control.erase(m.control.begin(), m.control.begin() + 9);
            const std::vector<projecttest::ControlRow> head = wholerun::unitRun(c.unit, 0.0, 744.0, 240.0);
            m.control.insert(m.control.begin(), head.begin(), head.end());
            m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                                {{{"ZEIT", "744"}, {"RESULT", "1"}, {"RAND", "1"}}}};
            m.tables["rabe"].fields = WHOLERUNFIELDS::boundaryValues(false);
            for (NamedRow& r : m.tables["rabe"].rows) {
                r["ZEIT"] = r["NAME"] == "brn" && r["DATUM"] == "20200201" ? "744" : "0";
                r.erase("DATUM");
            }
            label = "744";
        }
        const ModelRun run = wholerun::runModel(m, "steady_well_net_flows");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   75 in VELDRA"), std::string::npos) << run.report();
        EXPECT_LT(wholerun::lastSteadyError(run.console), 0.01) << run.report();
        double given = 0.0, west = 0.0, well = 0.0;
        for (const char* name : {"spl", "spr"})
            for (const Record& r : run.where(label, "rand", "NAME", name)) {
                given += number(r, "QR");
                if (std::string(name) == "spl") west += number(r, "QR");
            }
        const std::vector<Record> rows = run.where(label, "rand", "NAME", "brn");
        ASSERT_FALSE(rows.empty()) << run.report();
        well = number(rows.front(), "QR");
        EXPECT_NEAR(well, -Q, 1e-3) << run.report();
        EXPECT_NEAR(given, Q, c.share * Q) << run.report();
        if (c.west > 0.0) {
            EXPECT_NEAR(west, c.west, c.share * Q);
            EXPECT_NEAR(given - west, c.east, c.share * Q);
        }
    }
}

namespace {

class SolverStopSaved : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

}  // namespace

// A steady strip of 300 x 300 cells of 10 m (10 m of kf 1e-4 m/s, T = 1e-3
// m2/s, a specific storage of 1e-4 1/m: S = 1e-3) between heads of 100 m
// and 90 m on the outer faces of its end columns, from heads of 95 m, at
// the default #epsm and #epsst 0.01 %, over a span of 31 days, three times
// the time S L^2 / (pi^2 T) = 10.6 days in which its slowest way to rest
// falls by e (L = 3,000 m): it carries T W dh / L = 1e-3 x 3,000 x 10 /
// 3,000 m3/s = 864.000 m3/d (0.01 %), and its saved heads, read at their
// full single precision, lie on the line 100 - 10 (i - 1/2) / 300 m in the
// i-th column within #epsm (5e-5 m; 1e-5 m met). The conjugate gradients
// solve every step of it (below the multigrid's 700,000 unknowns).
TEST_F(SolverStopSaved, ALargeSteadyStripLiesOnItsLineWithinTheHeadTolerance) {
    constexpr int kSide = 300;
    Model m = wholerun::steadyStrip(kSide);
    m.rows = kSide;
    m.width = 10.0;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 95.0); };
    m.control.push_back({"#epsst", "", "", "", "", "1.0000", "-2"});
    m.control.push_back({"#retten", "r"});
    m.control.push_back({"#smaske", "r"});
    m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200201"}}}};
    m.tables["smas"] = {WHOLERUNFIELDS::saveMask(),
                        {{{"DATUM", "20200201"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    for (int jz = 1; jz <= kSide; ++jz) {
        wholerun::cellBoundary(m, "spl", 1, jz, 1, "1", 100.0);
        wholerun::cellBoundary(m, "spr", kSide, jz, 1, "1", 90.0);
    }
    const ModelRun run = wholerun::runModel(m, "large_steady_strip");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("conjugate gradients"), std::string::npos) << run.report();
    double west = 0.0, east = 0.0;
    for (const Record& r : run.where("202002.01", "rand", "NAME", "spl")) west += number(r, "QR");
    for (const Record& r : run.where("202002.01", "rand", "NAME", "spr")) east += number(r, "QR");
    EXPECT_NEAR(west, 864.0, 1e-4 * 864.0);
    EXPECT_NEAR(east, -864.0, 1e-4 * 864.0);
    const std::vector<double> h = run.saved("h_202002.01");
    ASSERT_EQ(h.size(), static_cast<size_t>(kSide * kSide)) << run.report();
    double worst = 0.0;
    for (size_t v = 0; v < h.size(); ++v) {
        const double i = static_cast<double>(v % kSide) + 1.0;
        worst = std::max(worst, std::fabs(h[v] - (100.0 - 10.0 * (i - 0.5) / kSide)));
    }
    EXPECT_LT(worst, 5e-5);
}

// A steady strip of 700 cells of 10 m in one row of 10 m (10 m of kf 1e-4
// m/s, T = 1e-3 m2/s, a specific storage of 1e-4 1/m: S = 1e-3) between
// heads of 100 m and 90 m on its outer faces, from heads of 95 m, #epsst
// 1e-6 (0.01 %, the finest the balance resolves), over a span of one day
// against the 57 days, S L^2 / (pi^2 T) with L = 7,000 m, in which its
// slowest way to rest falls by e: each repetition settles it by some 7 %,
// and once each cell's change in a repetition lies below what its single
// precision head shows, its inflow still falls by some 2e-5 m3/d a
// repetition. It carries T W dh / L = 1e-3 x 10 x 10 / 7,000 m3/s =
// 1.234286 m3/d, which its repetitions bring within 0.01 % (0.005 % met,
// its cells within 8.6e-5 m of their line), where they had ended as
// steady 0.021 % high, its cells 3.4e-4 m from their line; a span of 100
// days settles it in three repetitions, within 1e-5 m of the line 100 - 10
// (i - 1/2) / 700 m and 1e-5 of its flow.
TEST_F(SolverStopSaved, ASteadyRunGoesOnWhileItsInflowStillDrifts) {
    constexpr int kAlong = 700;
    const double flow = 1e-3 * 10.0 * 10.0 / 7000.0 * kDay;
    for (const bool longSpan : {false, true}) {
        SCOPED_TRACE(longSpan ? "a span of 100 days" : "a span of a day");
        const std::string end = longSpan ? "20200410" : "20200102";
        Model m = wholerun::steadyStrip(kAlong);
        m.width = 10.0;
        m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 95.0); };
        m.control = wholerun::calendarRun("20200101", end);
        for (const char* keyword : {"#statio", "#rmaske", "#rast-d", "#rabe-d", "#retten", "#smaske"})
            m.control.push_back({keyword, std::string(keyword) == "#statio" ? "" : "r"});
        m.control.push_back({"#epsst", "", "", "", "", "1.0000", "-6"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
        m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", end}}}};
        m.tables["smas"] = {WHOLERUNFIELDS::saveMask(),
                            {{{"DATUM", end}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
        wholerun::cellBoundary(m, "spl", 1, 1, 1, "1", 100.0);
        wholerun::cellBoundary(m, "spr", kAlong, 1, 1, "1", 90.0);
        const ModelRun run = wholerun::runModel(m, "drifting_steady_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string label = end.substr(0, 6) + "." + end.substr(6);
        const std::vector<Record> west = run.where(label, "rand", "NAME", "spl");
        const std::vector<Record> east = run.where(label, "rand", "NAME", "spr");
        ASSERT_FALSE(west.empty() || east.empty()) << run.report();
        EXPECT_NEAR(number(west.front(), "QR"), flow, (longSpan ? 1e-5 : 1e-4) * flow) << run.report();
        EXPECT_NEAR(number(east.front(), "QR"), -flow, (longSpan ? 1e-5 : 1e-4) * flow) << run.report();
        if (!longSpan) continue;
        const std::vector<double> h = run.saved("h_" + label);
        ASSERT_EQ(h.size(), static_cast<size_t>(kAlong)) << run.report();
        for (size_t v = 0; v < h.size(); ++v)
            EXPECT_NEAR(h[v], 100.0 - 10.0 * (static_cast<double>(v) + 0.5) / kAlong, 1e-5) << "cell " << v + 1;
    }
}
