// The flow scheme off the uniform square grid, in whole runs of small
// models written from docs/input/grid.md and keywords.md: layers of unequal
// thickness in contact, each model against its closed form (resistances in
// series, Hantush's leaky aquifer) and against the same model on another
// grid where the answer must not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kDay = 86400.0;
const std::string kEnd = "202002.01";

double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

double headOf(const ModelRun& run, int is, int jz, int mg) {
    return number(run.cell(kEnd, is, jz, mg), "H");
}

// The heads of the global cells of the run's result, read once: by column,
// row and layer.
struct Heads {
    std::map<std::tuple<int, int, int>, double> at;
    explicit Heads(const ModelRun& run, const std::string& label = kEnd) {
        for (const Record& r : run.results(label))
            if (!r.at("H").empty())
                at[{ModelRun::whole(r, "IS"), ModelRun::whole(r, "JZ"), ModelRun::whole(r, "MG")}] =
                    std::stod(r.at("H"));
    }
    double operator()(int is, int jz, int mg) const {
        const auto found = at.find({is, jz, mg});
        if (found != at.end()) return found->second;
        ADD_FAILURE() << "no head of cell " << is << " " << jz << " " << mg;
        return std::nan("");
    }
};

// The flow of a boundary of the run's result (m3/d, into the model
// positive).
double flow(const ModelRun& run, const std::string& name) {
    const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", name);
    if (rows.empty()) {
        ADD_FAILURE() << "no result of " << name;
        return std::nan("");
    }
    return number(rows.front(), "QR");
}

// A steady strip of wholerun::steadyStrip run in hours from 0 to 240 h
// (steps of a day), its rows after those of its calendar run kept, its
// result tables at 240 h: the label of that result.
std::string inHours(Model& m) {
    const size_t calendar = wholerun::calendarRun("20200101", "20200201").size();
    std::vector<wholerun::ControlRow> rows = wholerun::unitRun("hour", 0.0, 240.0, 24.0);
    rows.insert(rows.end(), m.control.begin() + static_cast<std::ptrdiff_t>(calendar), m.control.end());
    m.control = rows;
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "240.00"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    return "240";
}

// A layer of a model: thickness, conductivity kf x 10^ke.
struct Layer {
    double thickness;
    std::string kf;
    int ke;
};

// The layers from the top, their bottoms from the lowest at 0 m; initial
// heads hStart, specific storage 1e-9 1/m (a steady run's one step from
// the initial heads leaves no storage term worth a millimetre).
std::function<NamedRow(int, int, int)> layered(const std::vector<Layer>& layers, double hStart) {
    return [layers, hStart](int, int, int mg) {
        double bottom = 0.0;
        for (size_t k = static_cast<size_t>(mg); k < layers.size(); ++k) bottom += layers[k].thickness;
        const Layer& l = layers[static_cast<size_t>(mg - 1)];
        NamedRow c = wholerun::aquifer(bottom, l.thickness, l.kf, l.ke, hStart);
        c["S0EXP"] = "-9";
        return c;
    };
}

// ---------------------------------------------------------------------------
// Layers in contact

// A column of three touching layers of 2, 8 and 20 m (kf 1e-4, 1e-6 and
// 1e-5 m/s) under 100 m2; 8.64 m3/d (1e-4 m3/s) injected into the top layer
// leave through a head of 50 m given in the lowest. Between the centres of
// two touching layers their halves lie in series, R = T1 / (2 K1) + T2 /
// (2 K2): the heads differ by Q R / A, 4.010 m between the top layers (1e4
// + 4e6 s) and 5.000 m between the lower two (4e6 + 1e6 s), exact for the
// finite volumes (heads to 1 mm, the solver's). The cells' plan shape does
// not count: 20 m x 5 m cells hold the same heads as 10 m x 10 m ones, and
// the layers in the other order (20 m on top) theirs of the same series.
TEST(FlowScheme, TouchingLayersOfUnequalThicknessAreResistancesInSeries) {
    struct Case {
        const char* what;
        double dx, dy;
        std::vector<Layer> layers;
    };
    const std::vector<Case> cases = {
        {"square cells", 10.0, 10.0, {{2.0, "1.00", -4}, {8.0, "1.00", -6}, {20.0, "1.00", -5}}},
        {"cells of 20 m x 5 m", 20.0, 5.0, {{2.0, "1.00", -4}, {8.0, "1.00", -6}, {20.0, "1.00", -5}}},
        {"the thick layer on top", 10.0, 10.0, {{20.0, "1.00", -5}, {8.0, "1.00", -6}, {2.0, "1.00", -4}}},
    };
    const double Q = 1e-4, A = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = wholerun::steadyStrip(1);
        m.layers = 3;
        m.dx = {c.dx};
        m.dy = {c.dy};
        m.cell = layered(c.layers, 55.0);
        wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", Q * kDay);
        wholerun::cellBoundary(m, "bot", 1, 1, 3, "1", 50.0);
        const ModelRun run = wholerun::runModel(m, "touching_layers");
        ASSERT_EQ(run.status, 0) << run.report();
        auto series = [&](size_t upper) {
            const Layer& a = c.layers[upper];
            const Layer& b = c.layers[upper + 1];
            const double Ka = std::stod(a.kf) * std::pow(10.0, a.ke), Kb = std::stod(b.kf) * std::pow(10.0, b.ke);
            return Q / A * (a.thickness / (2.0 * Ka) + b.thickness / (2.0 * Kb));
        };
        EXPECT_NEAR(headOf(run, 1, 1, 1) - headOf(run, 1, 1, 2), series(0), 1e-3);
        EXPECT_NEAR(headOf(run, 1, 1, 2) - headOf(run, 1, 1, 3), series(1), 1e-3);
        EXPECT_NEAR(flow(run, "bot"), -Q * kDay, 1e-3 * Q * kDay);
    }
}

// Hantush's leaky aquifer, steady (de Glee): s(r) = Q / (2 pi T) K0(r / B),
// B = sqrt(T b' / K'). A source layer of 5 m (1e-2 m/s) held at 100 m in
// every cell, an aquitard of b' = 5 m of K' = 1e-8 m/s, the pumped aquifer
// below of T = 1e-3 m2/s, 20 m of 5e-5 m/s (unequal to the aquitard) or
// 5 m of 2e-4 m/s (equal), 864 m3/d taken from its centre cell: B = 707 m.
// The grid is 49 x 49 cells graded by 1.2 from a centre cell of 10 m to
// 4.3 km from the well (6 B, where K0 is below 1e-3 of its value at
// 100 m). The aquifer's own half thickness and the source layer's add
// below 0.05 % to the aquitard's resistance. Along the well's row, from
// the second cell out (24 m) to 1.5 km, the drawdowns lie within 1.5 %
// (and the results' 1 mm) of de Glee's, the error of the graded square
// cells about a radial flow (1.2 % at 24 m, 0.5 % from 100 m on); the
// aquifers of 20 m and 5 m give the same drawdowns to 0.2 %. (Counted over
// the lower layer's thickness, the aquitard's half of a 20 m aquifer's
// contact leaked 2.5 times too little: 82 % more drawdown at 950 m.)
TEST(FlowScheme, HantushLeakyWellUnderAThinAquitardOverAThickAquifer) {
    constexpr int kSide = 24;
    const std::vector<double> widths = wholerun::gradedWidths(10.0, 1.2, kSide);
    const int n = static_cast<int>(widths.size()), well = kSide + 1;
    const double T = 1e-3, c = 5.0 / 1e-8, B = std::sqrt(T * c), Q = 864.0 / kDay;
    std::vector<std::vector<double>> drawdowns;
    for (auto [thickness, kf] : {std::pair{20.0, "5.00"}, std::pair{5.0, "2.00"}}) {
        SCOPED_TRACE(std::to_string(thickness) + " m aquifer");
        Model m = wholerun::steadyStrip(n);
        m.rows = n;
        m.layers = 3;
        m.dx = widths;
        m.dy = widths;
        m.cell = layered({{5.0, "1.00", -2}, {5.0, "1.00", -8}, {thickness, kf, thickness == 20.0 ? -5 : -4}},
                         100.0);
        for (int jz = 1; jz <= n; ++jz)
            for (int is = 1; is <= n; ++is)
                wholerun::cellBoundary(m, "src", is, jz, 1, "1", 100.0);
        wholerun::cellBoundary(m, "wel", well, well, 3, "2", -864.0);
        const ModelRun run = wholerun::runModel(m, "hantush");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(flow(run, "wel"), -864.0, 0.01);
        const Heads heads(run);
        std::vector<double> s;
        double r = 0.0;
        for (int is = well + 1; is <= n; ++is) {
            r += 0.5 * (widths[static_cast<size_t>(is - 2)] + widths[static_cast<size_t>(is - 1)]);
            s.push_back(100.0 - heads(is, well, 3));
            if (is < well + 2 || r > 1500.0) continue;
            const double exact = Q / (2.0 * std::numbers::pi * T) * std::cyl_bessel_k(0.0, r / B);
            EXPECT_NEAR(s.back(), exact, 0.015 * exact + 2e-3) << "at " << r << " m";
        }
        drawdowns.push_back(s);
    }
    ASSERT_EQ(drawdowns.size(), 2u);
    for (size_t k = 0; k < drawdowns[0].size(); ++k)
        EXPECT_NEAR(drawdowns[0][k], drawdowns[1][k], 2e-3 * drawdowns[1][k] + 1.5e-3) << "cell " << k;
}

}  // namespace

// ---------------------------------------------------------------------------
// The balance of a transient step

namespace {

// The storage of the aquifer at the run's end and its change over the run
// (m3), from the console's last storage message; NaN where it has none.
std::pair<double, double> storage(const ModelRun& run) {
    const std::string& p = run.console;
    const size_t at = p.rfind("Storage of aquifer");
    const size_t change = p.find("per veldra run", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || change == std::string::npos) return {std::nan(""), std::nan("")};
    auto value = [&](size_t from) { return std::stod(p.substr(p.find(':', from) + 1)); };
    return {value(at), value(change)};
}

// A run over days of a model in steps of at most dtmax days, with the
// result tables at its end.
std::vector<wholerun::ControlRow> daysRun(double end, double dtmax, double epsm) {
    std::vector<wholerun::ControlRow> rows = wholerun::unitRun("d", 0.0, end, dtmax);
    const int power = static_cast<int>(std::floor(std::log10(epsm) + 1e-9));
    rows.push_back({"#epsm", "", "", "", "", wholerun::fixed(epsm / std::pow(10.0, power), 4), std::to_string(power)});
    return rows;
}

}  // namespace

// A model whose only flow is a recharge of 3.5e-3 m3/d (gwr 0.1, 1e-10 m/s,
// on the first cell, 20 m x 20 m, of a strip of 20 m and four cells of
// 1,000 m, unconfined, no boundary) over a year in steps of 10 days: the
// water that the solver's head tolerance leaves unbalanced in a step
// (#epsm times the cells' storage, 1.6e4 m2 x 5e-5 m = 0.8 m3 at the
// default) outweighs the step's recharge of 0.035 m3, and the run goes on
// to its end at every #epsm; the aquifer gains the recharge, 1.265 m3, to
// 1 % and that tolerance.
TEST(FlowScheme, AStepOfNearlyNoFlowIsNoFailureOfItsBalance) {
    const double recharge = 1e-10 * 400.0 * kDay * 366.0;
    for (const double epsm : {1e-9, 5e-5, 1e-3, 1e-2}) {
        SCOPED_TRACE("#epsm " + std::to_string(epsm));
        Model m;
        m.columns = 5;
        m.dx = {20.0, 1000.0, 1000.0, 1000.0, 1000.0};
        m.dy = {20.0};
        m.cell = [](int is, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -4, 5.0);
            c["GWR"] = is == 1 ? "0.1" : "0.0";
            return c;
        };
        m.control = daysRun(366.0, 10.0, epsm);
        const ModelRun run = wholerun::runModel(m, "near_zero_flow");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message  345 in SOVIER"), std::string::npos) << run.report();
        EXPECT_NEAR(storage(run).second, recharge, 0.01 * recharge + 8e4 * 0.2 * epsm) << run.report();
    }
}

// ---------------------------------------------------------------------------
// Magnifiers that divide the layers

namespace {

// One magnifier ("1") over the global columns and rows, each cell divided
// iteil x jteil x kteil.
void magnifier(Model& m, int iteil, int jteil, int kteil, int i1, int i2, int j1, int j2) {
    m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), {deepsection::magnifierRow(iteil, jteil, kteil, i1, i2, j1, j2)}};
    m.control.push_back({"#lupe", "r"});
}

// The steady strip of cells of 10 m (kf 1e-4 m/s over 10 m), along x
// across rows, its end columns divided by #lokale R.
Model refinedEndStrip(int along, int across, int R) {
    Model m = wholerun::steadyStrip(along);
    m.rows = across;
    m.width = 10.0;
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
    m.cell = [along](int is, int, int) {
        NamedRow cell = wholerun::stripCell();
        cell["M1"] = "10.00";
        if (is == 1 || is == along) cell["R"] = "x";
        return cell;
    };
    m.control.push_back({"#lokale", "", "", "", std::to_string(R)});
    return m;
}

}  // namespace

// Recharge on the cells of a magnifier that divides the layers enters its
// highest sub-layer once, as its parent's row gives it: a strip of three
// cells of 100 m between heads of 100 m and 90 m on its outer faces, the
// middle cell's gwr 1000 (1e-6 m/s on 1e4 m2, 864.0 m3/d), or the row
// #gwn 4e-9 m/s on every cell (10.368 m3/d), under a magnifier 1 x 1 x 2 and
// 1 x 1 x 3 over the middle cell as without one: the two given heads take
// all of it (their flows sum to minus the recharge), and the end cells
// hold the unrefined strip's heads, the hand solution of its three cells
// (2e-3 m2/s between the cells, 4e-3 m2/s to the outer faces; 99.583 m and
// 92.917 m under the middle cell's 864 m3/d): the recharge leaves the
// divided cell evenly to both sides.
TEST(FlowScheme, RechargeEntersAMagnifierThatDividesTheLayersOnce) {
    struct Case {
        const char* what;
        bool row;        // #gwn instead of gwr
        double inflow;   // m3/d
    };
    const Case cases[] = {{"gwr 1000 of the middle cell", false, 864.0}, {"#gwn 4e-9 m/s", true, 10.368}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int kteil : {0, 2, 3}) {
            SCOPED_TRACE("kteil " + std::to_string(kteil));
            Model m = wholerun::steadyStrip(3);
            wholerun::faceHeads(m, 100.0, 90.0);
            const bool row = c.row;
            m.cell = [row](int is, int, int) {
                NamedRow cell = wholerun::stripCell();
                cell["GWR"] = !row && is == 2 ? "1000.0" : "0.0";
                return cell;
            };
            if (row) m.control.push_back({"#gwn", "", "", "", "", "4.0000", "-9"});
            if (kteil > 0) magnifier(m, 1, 1, kteil, 2, 2, 1, 1);
            const ModelRun run = wholerun::runModel(m, "recharge_split_layers");
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_NEAR(flow(run, "spl") + flow(run, "spr"), -c.inflow, 1e-3 * c.inflow) << run.report();
            // The three cells' balances: 4e-3 (100 - h1) + 2e-3 (h2 - h1) + q1 = 0,
            // 2e-3 (h1 - h2) + 2e-3 (h3 - h2) + q2 = 0, 2e-3 (h2 - h3) + 4e-3 (90 - h3) + q3 = 0.
            const double q[3] = {row ? 4e-5 : 0.0, row ? 4e-5 : 0.01, row ? 4e-5 : 0.0};
            // Eliminated from the ends inward: h1 = (0.4 + q1 + 2e-3 h2) / 6e-3, h3 alike.
            const double h2 = (q[1] + 2e-3 * ((0.4 + q[0]) / 6e-3 + (0.36 + q[2]) / 6e-3)) / (4e-3 - 2.0 * 4e-6 / 6e-3);
            EXPECT_NEAR(headOf(run, 1, 1, 1), (0.4 + q[0] + 2e-3 * h2) / 6e-3, 1.5e-3);
            EXPECT_NEAR(headOf(run, 3, 1, 1), (0.36 + q[2] + 2e-3 * h2) / 6e-3, 1.5e-3);
        }
    }
}

// A closed box of denser water: a section of 40 columns of 1 m, one row of
// 1 m and 20 layers of 0.5 m (kf 1e-4 m/s, specific storage 1e-3 1/m, no
// boundary), a lens of 200 kg/m3 in columns 18 to 23 of layers 2 to 5 whose
// density (1000 kg/m3 plus the concentration) makes it sink, over 20 days
// in steps of a day, and the same box with the brine below layer 10
// everywhere. Water circulates inside the box, its storage changes as the
// salt moves (the storage terms count the density): the step's balance
// measures that
// against the water moving between the cells and the tolerance of the
// solution, and the run goes on to its end at a tight and a loose #epsm.
// The box loses no salt: its mass stays to 1 %.
TEST(FlowScheme, AClosedBoxOfDenserWaterRunsToItsEnd) {
    const std::vector<wholerun::ControlRow> transport = {{"#rho-mass", "", "", "kg/m3"}, {"#migrat", "", "", "", "1"}};
    for (const bool lens : {true, false}) {
        for (const double epsm : {1e-6, 1e-3}) {
            SCOPED_TRACE(std::string(lens ? "sinking lens" : "brine at rest") + ", #epsm " + std::to_string(epsm));
            Model m;
            m.name = "dbox";
            m.columns = 40;
            m.layers = 20;
            m.width = 1.0;
            m.cell = [](int, int, int mg) {
                NamedRow c = wholerun::aquifer((20 - mg) * 0.5, 0.5, "1.00", -4, 12.0);
                c["S0EXP"] = "-3";
                return c;
            };
            m.control = daysRun(20.0, 1.0, epsm);
            m.control.insert(m.control.end(), transport.begin(), transport.end());
            wholerun::Table& a = m.tables["anfa"];
            a.fields = {{"LUPE", 'C', 1}, {"IS", 'N', 4},       {"JZ", 'N', 4},   {"MG", 'N', 3},
                        {"P", 'N', 8, 2}, {"PE", 'N', 3},       {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4},
                        {"COM", 'C', 20}};
            for (int mg = 1; mg <= 20; ++mg)
                for (int is = 1; is <= 40; ++is)
                    if (lens ? (is >= 18 && is <= 23 && mg >= 2 && mg <= 5) : mg > 10)
                        a.rows.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", std::to_string(mg)},
                                          {"MIG1", "200.0000"}});
            m.control.push_back({"#anfang", "r"});
            m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "20.00"}, {"RESULT", "1"}, {"RAND", "0"}}}};
            m.control.push_back({"#rmaske", "r"});
            const ModelRun run = wholerun::runModel(m, "density_box");
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_EQ(run.console.find("Message  345 in SOVIER"), std::string::npos) << run.report();
            const std::vector<Record> cells = run.results("20");
            ASSERT_EQ(cells.size(), 800u) << run.report();
            double salt = 0.0;
            for (const Record& r : cells) salt += number(r, "RH1");
            const double held = lens ? 24.0 * 200.0 : 400.0 * 200.0;
            EXPECT_NEAR(salt, held, 0.01 * held);
        }
    }
}

// A magnifier that divides the layers, over the whole cross-section of a
// strip of 20 x 4 cells of 10 m (10 m thick, kf 1e-4 m/s: T = 1e-3 m2/s,
// confined) between heads of 100 m and 90 m on the outer faces of its end
// columns, columns 8 to 12 divided 1 x 1 x 2, 1 x 1 x 3, 1 x 1 x 10 and
// 2 x 2 x 2: the strip carries T W dh / L = 1e-3 x 40 x 10 / 200 m3/s =
// 172.800 m3/d, split evenly over its rows (0.1 %), and every global
// cell's head lies on the line from 100 m to 90 m (2 mm): each face between
// a global cell and a sub-layer beside it is the sub-layer's part of the
// face.
TEST(FlowScheme, AMagnifierThatDividesTheLayersCarriesTheStripsFlow) {
    struct Case {
        int iteil, jteil, kteil;
    };
    const Case cases[] = {{1, 1, 2}, {1, 1, 3}, {1, 1, 10}, {2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.iteil) + " x " + std::to_string(c.jteil) + " x " + std::to_string(c.kteil));
        Model m = wholerun::steadyStrip(20);
        m.rows = 4;
        m.width = 10.0;
        m.cell = [](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            return cell;
        };
        for (int jz = 1; jz <= 4; ++jz) {
            wholerun::cellBoundary(m, "w" + std::to_string(jz), 1, jz, 1, "1", 100.0);
            wholerun::cellBoundary(m, "e" + std::to_string(jz), 20, jz, 1, "1", 90.0);
        }
        magnifier(m, c.iteil, c.jteil, c.kteil, 8, 12, 1, 4);
        const ModelRun run = wholerun::runModel(m, "divided_layers_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        double west = 0.0, east = 0.0;
        for (int jz = 1; jz <= 4; ++jz) {
            west += flow(run, "w" + std::to_string(jz));
            east += flow(run, "e" + std::to_string(jz));
            EXPECT_NEAR(flow(run, "w" + std::to_string(jz)), 43.2, 0.0432) << "row " << jz;
        }
        EXPECT_NEAR(west, 172.8, 0.1728);
        EXPECT_NEAR(east, -172.8, 0.1728);
        const Heads heads(run);
        for (int is : {1, 6, 7, 13, 14, 20})
            for (int jz = 1; jz <= 4; ++jz)
                EXPECT_NEAR(heads(is, jz, 1), 100.0 - 10.0 * (10.0 * is - 5.0) / 200.0, 2e-3) << is << " " << jz;
    }
}

// A column of three layers of 10 m (kf 1e-4, 1e-6 and 1e-4 m/s) under 100
// m2, 8.64 m3/d injected into the top layer and a head of 50 m given in
// the lowest, its middle layer divided in two by a magnifier 1 x 1 x 2 over
// layer 2: between the centres the halves lie in series, 5 m / 1e-4 + 2.5
// m / 1e-6 s above the upper sub-layer, 5 m / 1e-6 s between the two,
// 2.5 m / 1e-6 + 5 m / 1e-4 s below the lower: 2.55 m, 5.00 m and 2.55 m
// of head at 1e-6 m/s (to the solver's millimetre), 10.1 m in all as
// without the magnifier.
TEST(FlowScheme, TheSubLayersOfADividedLayerCoupleOverTheirOwnHalves) {
    for (const bool divided : {false, true}) {
        SCOPED_TRACE(divided ? "layer 2 divided" : "undivided");
        Model m = wholerun::steadyStrip(1);
        m.layers = 3;
        m.width = 10.0;
        m.cell = layered({{10.0, "1.00", -4}, {10.0, "1.00", -6}, {10.0, "1.00", -4}}, 55.0);
        wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", 8.64);
        wholerun::cellBoundary(m, "bot", 1, 1, 3, "1", 50.0);
        if (divided) {
            magnifier(m, 1, 1, 2, 1, 1, 1, 1);
            m.tables["lupe"].rows[0]["K1"] = "2";
            m.tables["lupe"].rows[0]["K2"] = "2";
        }
        const ModelRun run = wholerun::runModel(m, "divided_layer_column");
        ASSERT_EQ(run.status, 0) << run.report();
        const double h1 = headOf(run, 1, 1, 1), h3 = headOf(run, 1, 1, 3);
        EXPECT_NEAR(h1 - h3, 2.55 + 5.0 + 2.55, 2e-3);
        if (!divided) continue;
        std::vector<std::pair<double, double>> sub;  // bottom, head of the magnifier's cells
        for (const Record& r : run.results(kEnd, "res1")) sub.push_back({number(r, "ZU"), number(r, "H")});
        ASSERT_EQ(sub.size(), 2u) << run.report();
        std::sort(sub.begin(), sub.end());
        EXPECT_NEAR(h1 - sub[1].second, 2.55, 2e-3);
        EXPECT_NEAR(sub[1].second - sub[0].second, 5.0, 2e-3);
        EXPECT_NEAR(sub[0].second - h3, 2.55, 2e-3);
    }
}

// The sub-layers of a magnifier that divides the layers take equal shares
// of their layer, however thin: a strip of 20 cells of 10 m in one row
// (kf 1e-4 m/s, confined) between heads of 100 m and 90 m on its outer
// faces, columns 8 to 12 divided 1 x 1 x kteil, carries K b W dh / L = 5e-5
// b m3/s through its layer of thickness b as without the magnifier (0.1 %),
// and the sub-layers' thicknesses in the magnifier's result table add up
// to b, each b / kteil.
TEST(FlowScheme, TheSubLayersOfAThinLayerTakeEqualShares) {
    struct Case {
        double thickness;
        int kteil;
    };
    const Case cases[] = {{0.25, 2}, {0.1, 2}, {0.05, 2}, {8.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wholerun::fixed(c.thickness, 2) + " m in " + std::to_string(c.kteil));
        Model m = wholerun::steadyStrip(20);
        m.width = 10.0;
        const double b = c.thickness;
        m.cell = [b](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = wholerun::fixed(b, 2);
            return cell;
        };
        wholerun::faceHeads(m, 100.0, 90.0);
        magnifier(m, 1, 1, c.kteil, 8, 12, 1, 1);
        const ModelRun run = wholerun::runModel(m, "thin_sub_layers");
        ASSERT_EQ(run.status, 0) << run.report();
        const double Q = 5e-5 * b * kDay;
        EXPECT_NEAR(flow(run, "spl"), Q, 1e-3 * Q);
        EXPECT_NEAR(flow(run, "spr"), -Q, 1e-3 * Q);
        const std::vector<Record> sub = run.results(kEnd, "res1");
        ASSERT_EQ(sub.size(), static_cast<size_t>(5 * c.kteil)) << run.report();
        for (const Record& r : sub) EXPECT_NEAR(number(r, "M1"), b / c.kteil, 0.006);
    }
}

// ---------------------------------------------------------------------------
// Given heads on the model's edge

// A strip of 20 cells along its flow and 4 across (10 m thick, kf 1e-4
// m/s: T = 1e-3 m2/s, confined) between heads of 100 m and 90 m given in
// its end cells, which act on their end faces: along x (the heads in the
// end columns) and along y (in the end rows), on square cells of 10 m and
// on cells of 20 m x 5 m and of 5 m x 20 m. The strip carries T W dh / L
// (L the 20 cells' length, W the 4 cells' width), a quarter of it through
// each end cell (0.1 %): 172.800 m3/d on square cells, 43.200 m3/d where
// the cells are 20 m long along the flow and 5 m across, 691.200 m3/d
// where they are 5 m long and 20 m across. Every cell's head lies on the
// line from 100 m to 90 m, 100 - 10 (i - 1/2) / 20 m in the i-th cell from
// the west (south) end, the corner cells too (2 mm; 99.750 m in the end
// cells): the corner cells' heads act on their end faces only, not on the
// strip's closed sides. A magnifier of 2 x 2 over cells 8 to 12 along the
// strip, across all of it, leaves the flow and the heads of the global
// cells as they are.
TEST(FlowScheme, GivenHeadsOnTheEndsOfAStripOfAnyCellsCarryItsFlow) {
    struct Case {
        const char* what;
        bool alongX;
        double dx, dy;
        double flow;  // m3/d, the whole strip's
        bool magnified = false;  // cells 8 to 12 along the strip divided 2 x 2 across it all
    };
    const Case cases[] = {
        {"along x, square cells of 10 m", true, 10.0, 10.0, 172.8},
        {"along x, cells of 20 m x 5 m", true, 20.0, 5.0, 43.2},
        {"along x, cells of 5 m x 20 m", true, 5.0, 20.0, 691.2},
        {"along y, square cells of 10 m", false, 10.0, 10.0, 172.8},
        {"along y, cells of 5 m x 20 m", false, 5.0, 20.0, 43.2},
        {"along y, cells of 20 m x 5 m", false, 20.0, 5.0, 691.2},
        {"along x, cells of 20 m x 5 m, a magnifier", true, 20.0, 5.0, 43.2, true},
        {"along y, cells of 5 m x 20 m, a magnifier", false, 5.0, 20.0, 43.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int along = 20, across = 4;
        Model m = wholerun::steadyStrip(c.alongX ? along : across);
        m.rows = c.alongX ? across : along;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.dx);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.dy);
        m.cell = [](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            return cell;
        };
        // Cell k of line j, from the west (south) end of the strip.
        auto at = [&](int k, int j) { return c.alongX ? std::pair{k, j} : std::pair{j, k}; };
        for (int j = 1; j <= across; ++j) {
            const auto [iw, jw] = at(1, j);
            const auto [ie, je] = at(along, j);
            wholerun::cellBoundary(m, "w" + std::to_string(j), iw, jw, 1, "1", 100.0);
            wholerun::cellBoundary(m, "e" + std::to_string(j), ie, je, 1, "1", 90.0);
        }
        if (c.magnified) {
            if (c.alongX) {
                magnifier(m, 2, 2, 1, 8, 12, 1, across);
            } else {
                magnifier(m, 2, 2, 1, 1, across, 8, 12);
            }
        }
        const ModelRun run = wholerun::runModel(m, "edge_heads_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        const double length = along * (c.alongX ? c.dx : c.dy), width = across * (c.alongX ? c.dy : c.dx);
        const double Q = 1e-3 * width * 10.0 / length * kDay;
        ASSERT_NEAR(Q, c.flow, 1e-9);
        for (int j = 1; j <= across; ++j) {
            EXPECT_NEAR(flow(run, "w" + std::to_string(j)), Q / across, 1e-3 * Q / across) << "line " << j;
            EXPECT_NEAR(flow(run, "e" + std::to_string(j)), -Q / across, 1e-3 * Q / across) << "line " << j;
        }
        const Heads heads(run);
        for (int k = 1; k <= along; ++k)
            for (int j = 1; j <= across; ++j) {
                if (c.magnified && k >= 8 && k <= 12) continue;
                const auto [is, jz] = at(k, j);
                EXPECT_NEAR(heads(is, jz, 1), 100.0 - 10.0 * (k - 0.5) / along, 2e-3) << "cell " << k << " of line " << j;
            }
    }
}

namespace {

// The steady strip of along x across cells of dx x dy, its steady state
// repeated until the heads settle (the water table moves an unconfined
// strip's conductances).
Model settlingStrip(int along, int across, double dx, double dy) {
    Model m = wholerun::steadyStrip(along);
    m.rows = across;
    m.dx = std::vector<double>(static_cast<size_t>(along), dx);
    m.dy = std::vector<double>(static_cast<size_t>(across), dy);
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    return m;
}

}  // namespace

// A strip of 10 cells along its flow and 3 across between heads given in
// its end columns (acting on their end faces), a withdrawal of q from each
// row in column s. A given flow without head limits holds no head: it acts
// on no face and carries no edge on beside it, so that the corner cells of
// the end column beside it keep their heads on the end faces alone and
// every row is the same (the withdrawal beside the east column, s = 9,
// made the east heads act on the strip's closed sides too: 25.52, 17.17
// and 25.52 m3/d out of its rows). Between a given head at x = 0 and the
// sink at x_s = (s - 1/2) dx, and from there to the head at L, the flow
// over a row's width dy is (phi(h1) - phi(h2)) / distance, with phi(h) =
// K dy h^2 / 2 under Dupuit (unconfined, bottom 0 m) and K b dy h
// confined: so at the sink Phi_s = (Phi_w / x_s + Phi_e / (L - x_s) - q) /
// (1 / x_s + 1 / (L - x_s)), the west head brings (Phi_w - Phi_s) / x_s,
// the east head takes (Phi_s - Phi_e) / (L - x_s), and the heads of the
// cells lie on phi linear on either side. Unconfined, 100 m cells, heads
// 10 m and 3 m, 20 m3/d a row in column 9: the sink at 4.092 m, cell 10
// at 3.403 m, 42.312 m3/d in and 22.312 m3/d out of each row (in column
// 8: 4.803 m, 44.312 and 24.312 m3/d); the same heads in hours and on
// cells of 20 m x 5 m with 5 m3/d a row (q scales with dy / dx). A given
// flow with a head limit holds a head and lines the edge as a given head
// does: the east column holding a withdrawal of 100 m3/d a row with hmin
// 3 m in place of the heads stands at its limit and acts on the end faces
// alone, every row equal, and takes the strip's (Phi_w - Phi_e) / L. A
// head given below its cell's bottom acts at the bottom: over a bottom of
// 6 m the east heads of 3 m stand at 6 m (`HR` 6.0) and the strip drains
// to them as to heads of 6 m, (h - 6 m) in place of h in phi: 2 m3/d a
// row in column 9, the west cells at 9.894, 9.674 and 9.439 m. Started
// from 14 m, above its steady heads in every cell, in place of 8 m between
// them, the strip drains through both given heads on its way to rest and
// its repetitions end only where its heads are those of 8 m, in days and
// in hours (the west head bringing its 7.212 m3/d a row, never taking
// water out, the east heads taking 5.212). The end columns divided by
// #lokale 3 or 5, their boundaries given by their cells, give the same:
// the withdrawal held at hmin 3 m takes (Phi_w - Phi_e) / L = 39.312 m3/d
// a row on the outer faces of the east sub-cells, the end cells (their
// centre sub-cells) on the line of phi.
TEST(FlowScheme, AGivenFlowBesideTheEdgeHeadsLeavesEveryRowTheSame) {
    struct Case {
        const char* what;
        bool confined;
        double hw, he;     // the west and east heads, m
        int sink;          // the withdrawal's column, 0 for none
        double q;          // m3/d a row
        double dx, dy;
        bool hours = false;
        bool limited = false;  // the east column a withdrawal held at hmin he
        double bottom = 0.0;   // of every cell, m
        double start = 0.0;    // the initial head, m; 0: midway between the given heads
        int lokale = 0;        // the #lokale factor of the end columns, their boundaries given by the cells
    };
    const Case cases[] = {
        {"unconfined, the withdrawal beside the east heads", false, 10.0, 3.0, 9, 20.0, 100.0, 100.0},
        {"unconfined, two columns from the east heads", false, 10.0, 3.0, 8, 20.0, 100.0, 100.0},
        {"unconfined, beside the east heads, in hours", false, 10.0, 3.0, 9, 20.0, 100.0, 100.0, true},
        {"unconfined, beside the east heads, cells of 20 m x 5 m", false, 10.0, 3.0, 9, 5.0, 20.0, 5.0},
        {"confined, beside the east heads", true, 100.0, 90.0, 9, 200.0, 100.0, 100.0},
        {"unconfined, beside the west heads", false, 10.0, 3.0, 2, 20.0, 100.0, 100.0},
        {"unconfined, the east column held at hmin", false, 10.0, 3.0, 0, 0.0, 100.0, 100.0, false, true},
        {"the east heads below the bottom", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, false, false, 6.0},
        {"the east heads below the bottom, in hours", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, true, false, 6.0},
        {"the east heads below the bottom, from 14 m", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, false, false, 6.0, 14.0},
        {"the east heads below the bottom, from 14 m, hours", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, true, false, 6.0, 14.0},
        {"held at hmin, the end columns divided by 3", false, 10.0, 3.0, 0, 0.0, 100.0, 100.0, false, true, 0, 0, 3},
        {"held at hmin, the ends divided by 5, in hours", false, 10.0, 3.0, 0, 0.0, 100.0, 100.0, true, true, 0, 0, 5},
        {"held at hmin, the ends divided by 3, 20 m x 5 m", false, 10.0, 3.0, 0, 0.0, 20.0, 5.0, false, true, 0, 0, 3},
        {"beside the east heads, ends divided by 3", false, 10.0, 3.0, 9, 20.0, 100.0, 100.0, false, false, 0, 0, 3},
    };
    const int along = 10, across = 3;
    const double K = 1e-4, b = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = settlingStrip(along, across, c.dx, c.dy);
        if (c.lokale > 0) {
            m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
            m.control.push_back({"#lokale", "", "", "", std::to_string(c.lokale)});
        }
        m.cell = [&](int is, int, int) {
            NamedRow cell =
                wholerun::aquifer(c.bottom, b, "1.00", -4,
                                  c.start > 0.0 ? c.start : (c.hw + std::max(c.he, c.bottom)) / 2.0);
            cell["S0EXP"] = "-9";
            if (c.lokale > 0 && (is == 1 || is == along)) cell["R"] = "x";
            return cell;
        };
        const std::string label = c.hours ? inHours(m) : kEnd;
        const std::string start = c.hours ? "0.00" : "20200101";
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            auto node = [&](const std::string& name, int is, const char* art) {
                return NamedRow{
                    {"NAME", name + jz}, {"IS", std::to_string(is)}, {"JZ", jz}, {"MG", "1"}, {"ART", art}};
            };
            wholerun::addBoundary(m, node("w", 1, "1"), wholerun::fixed(c.hw, 3), start);
            if (c.limited) {
                NamedRow e = node("e", along, "2");
                e["HMIN"] = wholerun::fixed(c.he, 2);
                e["HMAX"] = "200.00";
                wholerun::addBoundary(m, e, "-100.000", start);
            } else {
                wholerun::addBoundary(m, node("e", along, "1"), wholerun::fixed(c.he, 3), start);
            }
            if (c.sink > 0) wholerun::addBoundary(m, node("q", c.sink, "2"), wholerun::fixed(-c.q, 3), start);
        }
        const ModelRun run = wholerun::runModel(m, "edge_beside_given_flow");
        ASSERT_EQ(run.status, 0) << run.report();
        // phi in m3/s x m, q in m3/s.
        const double L = along * c.dx;
        auto phi = [&](double h) {
            return c.confined ? K * b * c.dy * h : K * c.dy * (h - c.bottom) * (h - c.bottom) / 2.0;
        };
        auto head = [&](double p) {
            return c.confined ? p / (K * b * c.dy) : c.bottom + std::sqrt(2.0 * p / (K * c.dy));
        };
        // A head given below its cell's bottom acts at the bottom.
        const double he = std::max(c.he, c.bottom);
        const double xs = c.sink > 0 ? (c.sink - 0.5) * c.dx : L, q = c.q / kDay;
        const double Pw = phi(c.hw), Pe = phi(he);
        const double Ps = c.sink > 0 ? (Pw / xs + Pe / (L - xs) - q) / (1.0 / xs + 1.0 / (L - xs)) : Pe;
        const double in = (Pw - Ps) / xs * kDay, out = c.sink > 0 ? (Ps - Pe) / (L - xs) * kDay : in;
        auto expected = [&](int is) {
            const double x = (is - 0.5) * c.dx;
            return head(x <= xs ? Pw + (Ps - Pw) * x / xs : Ps + (Pe - Ps) * (x - xs) / (L - xs));
        };
        if (c.bottom == 6.0) {
            // The closed form's numbers by hand.
            EXPECT_NEAR(expected(1), 9.894, 1e-3);
            EXPECT_NEAR(expected(3), 9.439, 1e-3);
            EXPECT_NEAR(in, 7.212, 1e-3);
            EXPECT_NEAR(out, 5.212, 1e-3);
        }
        const Heads heads(run, label);
        auto flowOf = [&](const std::string& name) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", name);
            if (rows.empty()) {
                ADD_FAILURE() << "no result of " << name;
                return std::nan("");
            }
            return number(rows.front(), "QR");
        };
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            EXPECT_NEAR(flowOf("w" + jz), in, 1e-3 * in) << "row " << j;
            EXPECT_NEAR(flowOf("e" + jz), -out, 1e-3 * out) << "row " << j;
            // Every row as the middle one, which has no side faces (within
            // what the solver leaves of the refined grid's flows).
            EXPECT_NEAR(flowOf("e" + jz), flowOf("e2"), c.lokale > 0 ? 1e-4 : 1e-5) << "row " << j;
            for (int is = 1; is <= along; ++is) {
                EXPECT_NEAR(heads(is, j, 1), heads(is, 2, 1), 1e-6) << "cell " << is << " of row " << j;
                EXPECT_NEAR(heads(is, j, 1), expected(is), 2e-3) << "cell " << is << " of row " << j;
            }
        }
        // The east boundaries' head: the limit they are held at, the bottom
        // a head given below it is raised to.
        for (int j = 1; j <= across; ++j) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", "e" + std::to_string(j));
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "HR"), he, 1e-3) << "row " << j;
        }
        // The middle row's withdrawal, in a cell without open outer faces,
        // shows its cell's head.
        if (c.sink > 0) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", "q2");
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "HR"), heads(c.sink, 2, 1), 1e-3);
        }
    }
}

// A line of heads across the strip of 10 x 3 cells (unconfined over a
// bottom of 0 m or confined in 20 m, kf 1e-4 m/s): a head in column s of
// every row, or a withdrawal of 200 m3/d a row held there at its hmin, the
// west column's heads acting on its end faces, the east column's too or
// the east end closed. The line meets the strip's sides end-on: its side
// cells' open faces lie across it, along which no head goes on, so they
// are held in their cells as the middle row's cell, which has no open
// outer face, is; acting on their side faces instead they stood at 2.673 m
// and took 27.17 m3/d where the middle row took 88.85 (the withdrawal held
// at 2 m in column 9, the east end closed). Every row is alike and each
// row's flows are those of the strip with the line at x_s = (s - 1/2) dx:
// (Phi_w - Phi_s) / x_s in from the west and (Phi_s - Phi_e) / (L - x_s)
// out to the east, Phi = K dy h^2 / 2 (Dupuit) or K b dy h, the line
// taking the difference; the cells between on Phi linear, those beyond the
// line of a closed east end at its head, and every boundary of the line
// showing its head or limit as HR, its cell's head. By hand: the head of 5 m in
// column 6 between 10 m and 3 m brings 864 x 75 / 1100 = 58.909 m3/d and
// gives 864 x 16 / 900 = 15.360 m3/d to the east (a withdrawal held at
// hmin 5 m the same); held at 2 m in column 9 of a closed end the line
// takes 864 x 96 / 1700 = 48.791 m3/d a row; confined, 97 m in column 6
// between 100 m and 90 m: 0.2 x 86400 x 3 / 550 = 94.255 in and 268.800
// m3/d out, held at 95 m in column 9: 101.647 m3/d. On cells of 20 m x 5 m
// a quarter of those, the same in hours; a magnifier over the line's
// column dividing columns and rows (3 x 3, 1 x 3) or #lokale 3 over its
// cells, the line given in the middle sub-column of every sub-row, leaves
// the flows and the global cells' heads. A line of two columns holds its
// side cells in their cells too, neither carrying an edge on beside the
// other (the edge they share with the sides ends where the line meets
// them): 864 x 75 / 900 = 72.000 m3/d from the west to the head of 5 m in
// columns 5 and 6, 15.360 m3/d on to the east; held at 2 m in columns 8
// and 9 of a closed end, 864 x 96 / 1500 = 55.296 m3/d a row.
TEST(FlowScheme, ALineOfHeadsAcrossTheStripLeavesEveryRowTheSame) {
    struct Case {
        const char* what;
        bool confined;
        double hw, he;   // the west and east heads, m (he 0: the east end closed)
        int line;        // the line's column
        double hl;       // its head, or the hmin its withdrawals are held at
        bool limited;    // withdrawals held at hmin in place of the heads
        double in, out;  // each row's flow from the west and to the east by hand, m3/d
        double dx = 100.0, dy = 100.0;
        bool hours = false;
        int iteil = 0, jteil = 0;  // a magnifier over the line's column
        int lokale = 0;            // #lokale over the line's cells
        int wide = 1;              // the line's columns, from column line on
    };
    const Case cases[] = {
        {"unconfined, heads", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360},
        {"unconfined, held at hmin", false, 10.0, 3.0, 6, 5.0, true, 58.909, 15.360},
        {"unconfined, held at hmin, the east end closed", false, 10.0, 0.0, 9, 2.0, true, 48.791, 0.0},
        {"confined, heads", true, 100.0, 90.0, 6, 97.0, false, 94.255, 268.800},
        {"confined, held at hmin, the east end closed", true, 100.0, 0.0, 9, 95.0, true, 101.647, 0.0},
        {"unconfined, heads, cells of 20 m x 5 m", false, 10.0, 3.0, 6, 5.0, false, 14.727, 3.840, 20.0, 5.0},
        {"unconfined, held, the east end closed, cells of 20 m x 5 m", false, 10.0, 0.0, 9, 2.0, true, 12.198, 0.0,
         20.0, 5.0},
        {"unconfined, heads, in hours", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360, 100.0, 100.0, true},
        {"unconfined, held, the east end closed, in hours", false, 10.0, 0.0, 9, 2.0, true, 48.791, 0.0, 100.0, 100.0,
         true},
        {"unconfined, heads, a magnifier of 3 x 3", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360, 100.0, 100.0,
         false, 3, 3},
        {"unconfined, held, a magnifier of 1 x 3", false, 10.0, 0.0, 9, 2.0, true, 48.791, 0.0, 100.0, 100.0, false, 1,
         3},
        {"confined, heads, a magnifier of 3 x 3, cells of 20 m x 5 m", true, 100.0, 90.0, 6, 97.0, false, 23.564,
         67.200, 20.0, 5.0, false, 3, 3},
        {"unconfined, heads, #lokale 3", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360, 100.0, 100.0, false, 0, 0,
         3},
        {"unconfined, heads, a line of two columns", false, 10.0, 3.0, 5, 5.0, false, 72.000, 15.360, 100.0, 100.0,
         false, 0, 0, 0, 2},
        {"unconfined, held, a line of two columns, the east end closed", false, 10.0, 0.0, 8, 2.0, true, 55.296, 0.0,
         100.0, 100.0, false, 0, 0, 0, 2},
    };
    const int along = 10, across = 3;
    const double K = 1e-4, b = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = settlingStrip(along, across, c.dx, c.dy);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int, int) {
            NamedRow cell = wholerun::aquifer(0.0, b, "1.00", -4, (c.hw + c.hl) / 2.0);
            cell["S0EXP"] = "-9";
            if (c.lokale > 0 && is == c.line) cell["R"] = "x";
            return cell;
        };
        if (c.lokale > 0) m.control.push_back({"#lokale", "", "", "", std::to_string(c.lokale)});
        if (c.iteil > 0) magnifier(m, c.iteil, c.jteil, 1, c.line, c.line, 1, across);
        const std::string label = c.hours ? inHours(m) : kEnd;
        const std::string start = c.hours ? "0.00" : "20200101";
        if (c.lokale > 0)
            m.tables["rast"].fields = WHOLERUNFIELDS::with(
                m.tables["rast"].fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
        auto lineNode = [&](NamedRow n) {
            n["ART"] = c.limited ? "2" : "1";
            if (c.limited) {
                n["HMIN"] = wholerun::fixed(c.hl, 2);
                n["HMAX"] = "200.00";
            }
            wholerun::addBoundary(m, n, wholerun::fixed(c.limited ? -200.0 : c.hl, 3), start);
        };
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            auto node = [&](const std::string& name, int is) {
                return NamedRow{{"NAME", name + jz}, {"IS", std::to_string(is)}, {"JZ", jz}, {"MG", "1"}};
            };
            NamedRow w = node("w", 1);
            w["ART"] = "1";
            wholerun::addBoundary(m, w, wholerun::fixed(c.hw, 3), start);
            if (c.he > 0.0) {
                NamedRow e = node("e", along);
                e["ART"] = "1";
                wholerun::addBoundary(m, e, wholerun::fixed(c.he, 3), start);
            }
            // The line: in its cell, in the magnifier's middle sub-column
            // of each of the cell's sub-rows, or at the centres of the
            // middle sub-column of #lokale's sub-cells.
            if (c.iteil > 0) {
                for (int t = 1; t <= c.jteil; ++t) {
                    NamedRow n = {{"NAME", "l" + jz + std::to_string(t)},
                                  {"LUPE", "1"},
                                  {"IS", std::to_string((c.iteil + 1) / 2)},
                                  {"JZ", std::to_string((j - 1) * c.jteil + t)},
                                  {"MG", "1"}};
                    lineNode(n);
                }
            } else if (c.lokale > 0) {
                for (int t = 1; t <= c.lokale; ++t) {
                    NamedRow n = node("l", c.line);
                    n["NAME"] += std::to_string(t);
                    n["X"] = wholerun::fixed(m.x0 + (c.line - 0.5) * c.dx, 2);
                    n["Y"] = wholerun::fixed(m.y0 + (j - 1) * c.dy + (t - 0.5) * c.dy / c.lokale, 2);
                    n["NAME_EXT"] = n["NAME"];
                    lineNode(n);
                }
            } else {
                lineNode(node("l", c.line));
                if (c.wide == 2) {
                    NamedRow n = node("l", c.line + 1);
                    n["NAME"] += "b";
                    lineNode(n);
                }
            }
        }
        const ModelRun run = wholerun::runModel(m, "line_across_strip");
        if (run.status != 0) {
            ADD_FAILURE() << run.report();
            continue;
        }
        // Phi in m3/s x m.
        // The line from x_s to x_t, the centres of its first and last column.
        const double L = along * c.dx, xs = (c.line - 0.5) * c.dx, xt = xs + (c.wide - 1) * c.dx;
        auto phi = [&](double h) { return c.confined ? K * b * c.dy * h : K * c.dy * h * h / 2.0; };
        auto head = [&](double p) { return c.confined ? p / (K * b * c.dy) : std::sqrt(2.0 * p / (K * c.dy)); };
        const double Pw = phi(c.hw), Pl = phi(c.hl), Pe = c.he > 0.0 ? phi(c.he) : Pl;
        const double in = (Pw - Pl) / xs * kDay, out = c.he > 0.0 ? (Pl - Pe) / (L - xt) * kDay : 0.0;
        EXPECT_NEAR(in, c.in, 1e-3);
        EXPECT_NEAR(out, c.out, 1e-3);
        auto expected = [&](int is) {
            const double x = (is - 0.5) * c.dx;
            if (x > xs && x <= xt) return c.hl;
            return head(x <= xs ? Pw + (Pl - Pw) * x / xs : Pl + (Pe - Pl) * (x - xt) / (L - xt));
        };
        const Heads heads(run, label);
        std::map<int, double> line;  // the line's flow of each row
        double west2 = 0.0;
        for (const Record& r : run.results(label, "rand")) {
            const std::string name = r.at("NAME");
            if (name.front() == 'l') {
                line[name[1] - '0'] += number(r, "QR");
                // Held in its cell at the head or the limit: its HR.
                EXPECT_NEAR(number(r, "HR"), c.hl, 1e-3) << name;
            }
            if (name == "w2") west2 = number(r, "QR");
        }
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            const std::vector<Record> w = run.where(label, "rand", "NAME", "w" + jz);
            ASSERT_FALSE(w.empty()) << run.report();
            EXPECT_NEAR(number(w.front(), "QR"), in, 1e-3 * in) << "row " << j;
            EXPECT_NEAR(number(w.front(), "QR"), west2, 1e-5) << "row " << j;
            if (c.he > 0.0) {
                const std::vector<Record> e = run.where(label, "rand", "NAME", "e" + jz);
                ASSERT_FALSE(e.empty()) << run.report();
                EXPECT_NEAR(number(e.front(), "QR"), -out, 1e-3 * std::abs(out)) << "row " << j;
            }
            EXPECT_NEAR(line[j], out - in, 1e-3 * std::abs(out - in) + 1e-4) << "row " << j;
            EXPECT_NEAR(line[j], line[2], 1e-5) << "row " << j;
            for (int is = 1; is <= along; ++is) {
                if (is == c.line && c.iteil > 0) continue;
                EXPECT_NEAR(heads(is, j, 1), heads(is, 2, 1), 1e-6) << "cell " << is << " of row " << j;
                EXPECT_NEAR(heads(is, j, 1), expected(is), 2e-3) << "cell " << is << " of row " << j;
            }
        }
    }
}

// The line of the strip above, a head of 5 m in column 6 between 10 m and
// 3 m (unconfined; confined 97 m between 100 m and 90 m on cells of 20 m x
// 5 m; or a withdrawal held there at hmin 5 m), given by the cells of
// column 6, which #lokale 3 divides. A head given by a divided cell is
// held in its centre sub-cell; in the side rows the cell lies on the
// model's edge, but the line meets the edge end-on there (the cell across
// it, in row 2, holds a head of the line), so the side cells are held in
// their centre sub-cells too, as the middle row's is, and every row is
// alike: the same heads and flows as the line given at the cells' centres
// by x and y, which places it in the centre sub-cells of every row, each
// row's flows balanced and the line at its head. Acting on the side cells'
// outer faces, along which no head goes on, the head stood on the strip's
// closed sides: rows 1 and 3 took 38.33 m3/d and the middle row 46.48.
// (Held in a sub-cell a third of the cell wide, the unconfined line takes
// 57.815 m3/d from the west and passes 16.697 on to the east where the
// line held over the cells' whole width takes 864 x 75 / 1100 = 58.909
// and passes 864 x 16 / 900 = 15.360.)
TEST(FlowScheme, ALineOfHeadsGivenByDividedCellsAcrossTheStripIsHeldInEveryRow) {
    struct Case {
        const char* what;
        double hw, he, hl;  // the west, east and line heads (or the line's hmin), m
        bool limited;       // withdrawals held at hmin in place of the heads
        double dx = 100.0, dy = 100.0;
    };
    const Case cases[] = {
        {"unconfined, heads", 10.0, 3.0, 5.0, false},
        {"unconfined, held at hmin", 10.0, 3.0, 5.0, true},
        {"confined, heads, cells of 20 m x 5 m", 100.0, 90.0, 97.0, false, 20.0, 5.0},
    };
    const int along = 10, across = 3, line = 6, R = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The strip with the line given by its cells, or at their centres.
        auto run = [&](bool atCentres) {
            Model m = settlingStrip(along, across, c.dx, c.dy);
            m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
            m.cell = [&](int is, int, int) {
                NamedRow cell = wholerun::aquifer(0.0, 20.0, "1.00", -4, (c.hw + c.hl) / 2.0);
                cell["S0EXP"] = "-9";
                if (is == line) cell["R"] = "x";
                return cell;
            };
            m.control.push_back({"#lokale", "", "", "", std::to_string(R)});
            m.tables["rast"].fields = WHOLERUNFIELDS::with(
                m.tables["rast"].fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
            for (int j = 1; j <= across; ++j) {
                const std::string jz = std::to_string(j);
                auto node = [&](const std::string& name, int is, const std::string& kind) {
                    return NamedRow{
                        {"NAME", name + jz}, {"IS", std::to_string(is)}, {"JZ", jz}, {"MG", "1"}, {"ART", kind}};
                };
                wholerun::addBoundary(m, node("w", 1, "1"), wholerun::fixed(c.hw, 3), "20200101");
                wholerun::addBoundary(m, node("e", along, "1"), wholerun::fixed(c.he, 3), "20200101");
                NamedRow l = node("l", line, c.limited ? "2" : "1");
                if (c.limited) {
                    l["HMIN"] = wholerun::fixed(c.hl, 2);
                    l["HMAX"] = "200.00";
                }
                if (atCentres) {
                    l["X"] = wholerun::fixed(m.x0 + (line - 0.5) * c.dx, 2);
                    l["Y"] = wholerun::fixed(m.y0 + (j - 0.5) * c.dy, 2);
                    l["NAME_EXT"] = l["NAME"];
                }
                wholerun::addBoundary(m, l, wholerun::fixed(c.limited ? -200.0 : c.hl, 3), "20200101");
            }
            return wholerun::runModel(m, atCentres ? "line_at_centres" : "line_by_cells");
        };
        const ModelRun byCells = run(false), atCentres = run(true);
        if (byCells.status != 0 || atCentres.status != 0) {
            ADD_FAILURE() << byCells.report() << atCentres.report();
            continue;
        }
        auto flowOf = [&](const ModelRun& r, const std::string& name) {
            const std::vector<Record> found = r.where(kEnd, "rand", "NAME", name);
            if (found.empty()) {
                ADD_FAILURE() << "no row " << name << " " << r.report();
                return std::nan("");
            }
            return number(found.front(), "QR");
        };
        const Heads heads(byCells), centred(atCentres);
        for (int j = 1; j <= across; ++j) {
            SCOPED_TRACE("row " + std::to_string(j));
            const std::string jz = std::to_string(j);
            const double in = flowOf(byCells, "w" + jz), out = -flowOf(byCells, "e" + jz);
            const double taken = flowOf(byCells, "l" + jz);
            EXPECT_NEAR(in, flowOf(byCells, "w2"), 1e-5);
            EXPECT_NEAR(taken, flowOf(byCells, "l2"), 1e-5);
            EXPECT_NEAR(in, flowOf(atCentres, "w" + jz), 1e-5);
            EXPECT_NEAR(out, -flowOf(atCentres, "e" + jz), 1e-5);
            EXPECT_NEAR(in - out + taken, 0.0, 1e-4);
            EXPECT_GT(in, 0.0);
            EXPECT_GT(out, 0.0);
            // Held at the head or the limit: its HR (flowOf above fails
            // where the row is missing).
            for (const Record& r : byCells.where(kEnd, "rand", "NAME", "l" + jz))
                EXPECT_NEAR(number(r, "HR"), c.hl, 1e-3);
            for (int is = 1; is <= along; ++is) {
                EXPECT_NEAR(heads(is, j, 1), heads(is, 2, 1), 1e-6) << "cell " << is;
                EXPECT_NEAR(heads(is, j, 1), centred(is, j, 1), 1e-6) << "cell " << is;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A well in an anisotropic aquifer

// A well of 0.15 m radius (kind b, screened over the whole 20 m of kf 1e-4
// m/s) pumping 864 m3/d (0.01 m3/s) from the middle cell of a square of
// 410 m (41 x 41 cells of 10 m, and 81 x 81 cells of 5 m over 405 m),
// heads of 100 m given around it, the conductances in y a quarter of those
// in x: #sty 0.25 (kx = 1e-4, ky = 2.5e-5 m/s), or #stx 4 (kx = 4e-4, ky =
// 1e-4 m/s); and both halved by #stx and #sty 0.5 (kx = ky = 5e-5 m/s, an
// isotropic aquifer of half the kf, 8.890 m to 40 m from the well either
// way). In x' = x (ky / kx)^(1/4), y' = y (kx / ky)^(1/4) the flow is
// radial in an aquifer of sqrt(kx ky) (Thiem): h(r) - hw = Q / (2 pi b
// sqrt(kx ky)) ln(r' / rw') with the well's radius there rw' = rw ((ky /
// kx)^(1/4) + (kx / ky)^(1/4)) / 2. From the well's level to the heads 40
// m east and 40 m north of it: 8.245 m and 9.348 m under #sty 0.25, 2.061
// m and 2.337 m under #stx 4, within 1 % (the lattice's deviation from
// the logarithm four and eight cells out, 0.6 % met) on either grid; the
// two grids' levels within 0.05 m (0.02 m met, the 5 m narrower square
// among it). (The isotropic well term put the level 2.18 m high on 10 m
// cells and 1.59 m on 5 m cells under #sty 0.25, the two grids 0.53 m
// apart.)
TEST(FlowScheme, AWellInAnAnisotropicAquiferFollowsThiemInItsOwnCoordinates) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> rows;  // keyword, factor
        double kx, ky;
    };
    const Case cases[] = {{"#sty 0.25", {{"#sty", 0.25}}, 1e-4, 2.5e-5},
                          {"#stx 4", {{"#stx", 4.0}}, 4e-4, 1e-4},
                          {"#stx and #sty 0.5", {{"#stx", 0.5}, {"#sty", 0.5}}, 5e-5, 5e-5}};
    const double Q = 0.01, b = 20.0, rw = 0.15;
    for (const Case& c : cases) {
        std::vector<double> levels;
        for (const double width : {10.0, 5.0}) {
            SCOPED_TRACE(std::string(c.what) + ", cells of " + wholerun::fixed(width, 0) + " m");
            const int n = width == 10.0 ? 41 : 81, well = (n + 1) / 2;
            Model m = wholerun::steadyStrip(n);
            m.rows = n;
            m.width = width;
            for (const auto& [keyword, factor] : c.rows)
                m.control.push_back({keyword, "", "", "", "", wholerun::fixed(factor, 2)});
            m.control.push_back({"#brunne", "r"});
            for (int k = 1; k <= n; ++k) {
                wholerun::cellBoundary(m, "w", 1, k, 1, "1", 100.0);
                wholerun::cellBoundary(m, "e", n, k, 1, "1", 100.0);
                if (k == 1 || k == n) continue;
                wholerun::cellBoundary(m, "s", k, 1, 1, "1", 100.0);
                wholerun::cellBoundary(m, "n", k, n, 1, "1", 100.0);
            }
            const std::string at = std::to_string(well);
            m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", at}, {"JZ", at}, {"MG", "0"}, {"ART", "b"},
                                             {"STEU", "q"}, {"ZEIT", "s"}, {"D_R", "0.15"}});
            m.tables["rast"].rows.push_back(
                {{"NAME", "brn"}, {"IS", at}, {"JZ", at}, {"MG", "1"}, {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "s"}});
            for (const char* date : {"20200101", "20200201"})
                m.tables["rabe"].rows.push_back({{"NAME", "brn"}, {"IS", at}, {"JZ", at}, {"DATUM", date},
                                                 {"NB", "1"}, {"HZ", "q"}, {"RANDWERT", "-864.0"}});
            m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                                {{{"NAME", "brn"},
                                  {"IS", at},
                                  {"JZ", at},
                                  {"X", wholerun::fixed(m.centreX(well), 2)},
                                  {"Y", wholerun::fixed(m.centreY(well), 2)},
                                  {"NAME_EXT", "well"}}}};
            const ModelRun run = wholerun::runModel(m, "anisotropic_well");
            ASSERT_EQ(run.status, 0) << run.report();
            const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", "brn");
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "QR"), -864.0, 1e-3);
            const double hw = number(rows.front(), "HR");
            levels.push_back(hw);
            const double mean = std::sqrt(c.kx * c.ky), q = std::pow(c.ky / c.kx, 0.25);
            const double rwt = rw * (q + 1.0 / q) / 2.0;
            auto thiem = [&](double rt) { return Q / (2.0 * std::numbers::pi * b * mean) * std::log(rt / rwt); };
            const int cells = static_cast<int>(40.0 / width);
            const Heads heads(run);
            const double east = thiem(40.0 * q), north = thiem(40.0 / q);
            EXPECT_NEAR(heads(well + cells, well, 1) - hw, east, 0.01 * east);
            EXPECT_NEAR(heads(well, well + cells, 1) - hw, north, 0.01 * north);
            EXPECT_NEAR(heads(well - cells, well, 1) - hw, east, 0.01 * east);
            EXPECT_NEAR(heads(well, well - cells, 1) - hw, north, 0.01 * north);
        }
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_NEAR(levels[0], levels[1], 0.05) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Cells of #lokale on the model's edge

// The strip of 20 x 4 cells between heads of 100 m and 90 m at the open
// outer faces of its end columns (kf 1e-4 m/s over 10 m), its end columns
// marked for #lokale: each head given on the edge sub-cells of its cell,
// one row of the boundary table per sub-cell with the sub-cell's centre in
// x and y, acts at their outer faces, each sub-cell over its own half
// width, as the unrefined strip's heads do: q = K A dh / L over the strip's
// whole length to the outer faces (172.800 m3/d of square cells of 10 m,
// 43.200 m3/d of cells of 20 m x 5 m), the heads on the line between the
// faces (99.750 m in the end cells of 10 m), the refined cells' head their
// centre's. So under factors 3 and 5, on oblong cells and in a run in
// hours; the columns beside the end columns marked instead, with the heads
// given by their cells, give the same.
TEST(FlowScheme, HeadsGivenOnTheEdgeSubCellsOfRefinedEndCellsActAtTheOuterFaces) {
    struct Case {
        const char* what;
        int factor;
        double dx, dy;
        bool inner = false;  // columns 2 and 19 marked, the heads by their cells
        bool hours = false;  // a run in hours, its result at 240 h
    };
    const Case cases[] = {
        {"factor 3, square cells of 10 m", 3, 10.0, 10.0},
        {"factor 5, square cells of 10 m", 5, 10.0, 10.0},
        {"factor 3, cells of 20 m x 5 m", 3, 20.0, 5.0},
        {"factor 5, cells of 5 m x 20 m", 5, 5.0, 20.0},
        {"factor 3, square cells of 10 m, in hours", 3, 10.0, 10.0, false, true},
        {"factor 3, the columns beside the ends marked", 3, 10.0, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int along = 20, across = 4, R = c.factor;
        Model m = wholerun::steadyStrip(along);
        m.rows = across;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.dx);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.dy);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            if (c.inner ? is == 2 || is == along - 1 : is == 1 || is == along) cell["R"] = "x";
            return cell;
        };
        m.control.push_back({"#lokale", "", "", "", std::to_string(R)});
        const std::string label = c.hours ? inHours(m) : kEnd;
        const std::string start = c.hours ? "0.00" : "20200101";
        m.tables["rast"].fields = WHOLERUNFIELDS::with(
            m.tables["rast"].fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
        for (int j = 1; j <= across; ++j)
            for (const auto& [side, is, h] : {std::tuple{'w', 1, 100.0}, std::tuple{'e', along, 90.0}}) {
                const NamedRow node = {
                    {"IS", std::to_string(is)}, {"JZ", std::to_string(j)}, {"MG", "1"}, {"ART", "1"}};
                if (c.inner) {
                    NamedRow n = node;
                    n["NAME"] = std::string(1, side) + std::to_string(j);
                    wholerun::addBoundary(m, n, wholerun::fixed(h, 3), start);
                    continue;
                }
                // The sub-cell s of the cell's edge sub-column, at the
                // centre of its sub-row (a name of three characters, the
                // boundary key's).
                const double x = side == 'w' ? m.x0 + c.dx / (2 * R) : m.x0 + along * c.dx - c.dx / (2 * R);
                for (int s = 1; s <= R; ++s) {
                    NamedRow n = node;
                    n["NAME"] = std::string(1, side) + std::to_string(j) + std::to_string(s);
                    n["X"] = wholerun::fixed(x, 2);
                    n["Y"] = wholerun::fixed(m.y0 + (j - 1) * c.dy + (s - 0.5) * c.dy / R, 2);
                    n["NAME_EXT"] = n["NAME"];
                    wholerun::addBoundary(m, n, wholerun::fixed(h, 3), start);
                }
            }
        const ModelRun run = wholerun::runModel(m, "lokale_edge_heads");
        ASSERT_EQ(run.status, 0) << run.report();
        const double Q = 1e-4 * 10.0 * (across * c.dy) * 10.0 / (along * c.dx) * kDay;
        double in = 0.0, out = 0.0;
        int rows = 0;
        for (const Record& r : run.results(label, "rand")) {
            (r.at("NAME").front() == 'w' ? in : out) += number(r, "QR");
            ++rows;
        }
        EXPECT_EQ(rows, c.inner ? 2 * across : 2 * across * R) << "every given head has its result";
        // Each head acts where it is given: no notice of a head held in a
        // centre sub-cell.
        EXPECT_EQ(run.console.find("Message   65 in RGVIER"), std::string::npos) << run.report();
        EXPECT_NEAR(in, Q, 1e-3 * Q);
        EXPECT_NEAR(out, -Q, 1e-3 * Q);
        const Heads heads(run, label);
        for (int k = 1; k <= along; ++k)
            for (int j = 1; j <= across; ++j)
                EXPECT_NEAR(heads(k, j, 1), 100.0 - 10.0 * (k - 0.5) / along, 2e-3)
                    << "cell " << k << " of row " << j;
    }
}

// The strip of 20 x 4 cells between heads of 100 m and 90 m (kf 1e-4 m/s
// over 10 m: T = 1e-3 m2/s), its end columns divided by #lokale and its
// heads given by their cells, one row each: each head acts on the open
// outer faces of the sub-cells along the edge of its cell, each sub-cell
// over its own half width, as an undivided end cell's head on its outer
// face. The strip carries T W dh / L to the faces (172.800 m3/d of cells of
// 10 m, 1e-3 x 20 x 10 / 400 m3/s = 43.200 m3/d of cells of 20 m x 5 m,
// 43.200 m3/d in a strip one row or one column wide of cells of 10 m),
// every row a quarter of it, the boundary's result row its sub-cells' sum;
// the heads lie on the line between the faces: the end cells (their centre
// sub-cells) at 100 - 10 (dx / 2) / L = 99.750 m and 90.250 m. So under
// factors 3 and 5, on oblong cells, in hours, under a magnifier of 3 x 3
// over the strip's middle columns, with the heads in the end rows of the
// strip turned, and in a strip one row or one column wide.
TEST(FlowScheme, HeadsGivenByRefinedEndCellsActAtTheOuterFacesOfTheirSubCells) {
    struct Case {
        const char* what;
        int factor;
        double dx, dy;
        bool hours = false;      // a run in hours, its result at 240 h
        bool magnifier = false;  // a magnifier of 3 x 3 over columns 8 to 12
        bool turned = false;     // the strip along y, its heads in the end rows
        int across = 4;          // rows of the strip
    };
    const Case cases[] = {
        {"factor 3, square cells of 10 m", 3, 10.0, 10.0},
        {"factor 5, square cells of 10 m", 5, 10.0, 10.0},
        {"factor 3, cells of 20 m x 5 m", 3, 20.0, 5.0},
        {"factor 5, cells of 5 m x 20 m", 5, 5.0, 20.0},
        {"factor 3, in hours", 3, 10.0, 10.0, true},
        {"factor 3, a magnifier of 3 x 3 over columns 8 to 12", 3, 10.0, 10.0, false, true},
        {"factor 3, turned: the heads in the end rows", 3, 10.0, 10.0, false, false, true},
        {"factor 3, a strip one row wide", 3, 10.0, 10.0, false, false, false, 1},
        {"factor 5, a strip one column wide", 5, 10.0, 10.0, false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int along = 20, across = c.across;
        Model m = wholerun::steadyStrip(c.turned ? across : along);
        m.rows = c.turned ? along : across;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.dx);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.dy);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int jz, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            const int k = c.turned ? jz : is;
            if (k == 1 || k == along) cell["R"] = "x";
            return cell;
        };
        m.control.push_back({"#lokale", "", "", "", std::to_string(c.factor)});
        if (c.magnifier) magnifier(m, 3, 3, 1, 8, 12, 1, across);
        const std::string label = c.hours ? inHours(m) : kEnd;
        for (int j = 1; j <= across; ++j)
            for (const auto& [side, k, h] : {std::tuple{'w', 1, 100.0}, std::tuple{'e', along, 90.0}})
                wholerun::addBoundary(m,
                                      {{"NAME", std::string(1, side) + std::to_string(j)},
                                       {"IS", std::to_string(c.turned ? j : k)},
                                       {"JZ", std::to_string(c.turned ? k : j)},
                                       {"MG", "1"},
                                       {"ART", "1"}},
                                      wholerun::fixed(h, 3), c.hours ? "0.00" : "20200101");
        const ModelRun run = wholerun::runModel(m, "refined_end_cells");
        ASSERT_EQ(run.status, 0) << run.report();
        const double length = along * (c.turned ? c.dy : c.dx), width = across * (c.turned ? c.dx : c.dy);
        const double Q = 1e-3 * width * 10.0 / length * kDay;
        int rows = 0;
        for (const Record& r : run.results(label, "rand")) {
            const bool west = r.at("NAME").front() == 'w';
            EXPECT_NEAR(number(r, "QR"), (west ? 1 : -1) * Q / across, 1e-3 * Q / across) << r.at("NAME");
            ++rows;
        }
        EXPECT_EQ(rows, 2 * across) << "one result row per boundary";
        const Heads heads(run, label);
        const double d = c.turned ? c.dy : c.dx;
        for (int k = 1; k <= along; ++k)
            for (int j = 1; j <= across; ++j) {
                if (c.magnifier && k >= 8 && k <= 12) continue;
                EXPECT_NEAR(c.turned ? heads(j, k, 1) : heads(k, j, 1), 100.0 - 10.0 * (k - 0.5) * d / length, 2e-3)
                    << "cell " << k << " of row " << j;
            }
    }
}

// The same strip in a run of 10 days (steps of a day; its storage of 1e-8
// takes no water worth a gram), the heads given by the cells of its end
// columns divided by 3. A tracer run, the water of the west heads at 1
// kg/m3 and the aquifer's at none: the heads bring q C0 t = 172.8 m3/d x 1
// kg/m3 x 10 d = 1,728 kg through the outer faces of the west sub-cells,
// and all of it is in the aquifer at the end (the water moves q / (ne b W)
// = 2.16 m a day, 22 m of the strip's 200 m), in finite volumes and in a
// random walk of particles of 0.1 kg alike; clean water through the west
// heads into an aquifer of 1 kg/m3 flushes nothing out in 10 days, and the
// east heads take q C t = 1,728 kg of the aquifer's water out through the
// sub-cells along their edge. A restart at day 5 to day 10: the strip
// carries 172.800 m3/d at its end as the run without it does, its heads on
// the line between the faces.
TEST(FlowScheme, RefinedEdgeHeadsCarryTheirSolutesAndRestart) {
    const int along = 20, across = 4;
    const double Q = 1e-3 * across * 10.0 * 10.0 / (along * 10.0) * kDay;
    auto strip = [&](bool tracer, const char* save, const char* restart, bool walk = false, bool flushing = false) {
        Model m = refinedEndStrip(along, across, 3);
        m.control = wholerun::unitRun("day", 0.0, 10.0, 1.0);
        for (const char* keyword : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
        m.control.push_back({"#lokale", "", "", "", "3"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "10.00"}, {"RESULT", "1"}, {"RAND", "1"}}}};
        m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false), {{"MIG1", 'N', 10, 4}}), {}};
        if (tracer) {
            if (walk) {
                m.control.push_back({"#random", "", "", "", "40", "0.1000"});
            } else {
                m.control.push_back({"#migrat", "", "", "", "1"});
            }
            m.control.push_back({"#tracer"});
            m.control.push_back({"#disper", "", "", "", "", "1.0"});
            m.control.push_back({"#rh1", "", "", "", "", flushing ? "1.0" : "0.0"});
        }
        if (*save != '\0') m.control.push_back({"#retten", "", "", "", "", save});
        if (*restart != '\0') m.control.push_back({"#restar", "", "", "", "", restart});
        for (int j = 1; j <= across; ++j)
            for (const auto& [side, is, h] : {std::tuple{'w', 1, 100.0}, std::tuple{'e', along, 90.0}}) {
                wholerun::addBoundary(m,
                                      {{"NAME", std::string(1, side) + std::to_string(j)},
                                       {"IS", std::to_string(is)},
                                       {"JZ", std::to_string(j)},
                                       {"MG", "1"},
                                       {"ART", "1"}},
                                      wholerun::fixed(h, 3), "0.00");
                m.tables["rabe"].rows.back()["MIG1"] = side == 'w' && !flushing ? "1.0000" : "0.0000";
            }
        return m;
    };
    auto expectStrip = [&](const ModelRun& run) {
        double in = 0.0, out = 0.0;
        for (const Record& r : run.results("10", "rand")) (r.at("NAME").front() == 'w' ? in : out) += number(r, "QR");
        EXPECT_NEAR(in, Q, 1e-3 * Q) << run.report();
        EXPECT_NEAR(out, -Q, 1e-3 * Q) << run.report();
        const Heads heads(run, "10");
        for (int k = 1; k <= along; ++k)
            EXPECT_NEAR(heads(k, 2, 1), 100.0 - 10.0 * (k - 0.5) / along, 2e-3) << "cell " << k;
    };
    {
        SCOPED_TRACE("a tracer through the west heads");
        const ModelRun run = wholerun::runModel(strip(true, "", ""), "refined_edge_tracer");
        ASSERT_EQ(run.status, 0) << run.report();
        expectStrip(run);
        const transportrun::MassBalance b = transportrun::lastBalance(run.console + run.protocol());
        EXPECT_NEAR(b.sources, Q * 1.0 * 10.0, 2e-3 * Q * 10.0) << run.report();
        EXPECT_NEAR(b.mass, Q * 1.0 * 10.0, 2e-3 * Q * 10.0) << run.report();
    }
    {
        SCOPED_TRACE("clean water through the west heads into an aquifer of 1 kg/m3");
        const ModelRun run = wholerun::runModel(strip(true, "", "", false, true), "refined_edge_flushing");
        ASSERT_EQ(run.status, 0) << run.report();
        const transportrun::MassBalance b = transportrun::lastBalance(run.console + run.protocol());
        EXPECT_NEAR(b.sinks, -Q * 1.0 * 10.0, 2e-3 * Q * 10.0) << run.report();
        EXPECT_NEAR(b.sources, 0.0, 1e-3) << run.report();
    }
    {
        // Particles of 0.1 kg: the heads bring 17,280 of them.
        SCOPED_TRACE("a random walk through the west heads");
        const ModelRun run = wholerun::runModel(strip(true, "", "", true), "refined_edge_walk");
        ASSERT_EQ(run.status, 0) << run.report();
        expectStrip(run);
        const std::map<double, double> masses = transportrun::balanceMasses(run.console + run.protocol());
        ASSERT_FALSE(masses.empty()) << run.report();
        EXPECT_NEAR(masses.rbegin()->first, 10.0, 1e-6) << run.report();
        EXPECT_NEAR(masses.rbegin()->second, Q * 1.0 * 10.0, 2e-3 * Q * 10.0) << run.report();
    }
    {
        SCOPED_TRACE("a restart at day 5");
        ModelRun run = wholerun::runModel(strip(false, "5", ""), "refined_edge_restart");
        ASSERT_EQ(run.status, 0) << run.report();
        wholerun::runAgain(strip(false, "", "5"), run);
        ASSERT_EQ(run.status, 0) << run.report();
        expectStrip(run);
    }
}

class FlowSchemeSaved : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

// The saved heads of every volume of the strip above, its end columns
// divided by R and its heads given by their cells: the sub-cells along the
// west edge, whose outer faces take the head, stand highest, on the strip's
// line at their centres dx / (2 R) from the face: 100 - 10 x 5 / (200 R) =
// 99.917 m under factor 3, 99.950 m under factor 5 (the centre sub-cell,
// which held the head, stood at 100.000 m), the east ones lowest at 90.083
// and 90.050 m; every volume one of the grid's (72 cells and 8 x R x R
// sub-cells).
TEST_F(FlowSchemeSaved, TheSubCellsAlongARefinedEdgeStandOnTheStripsLine) {
    for (const int R : {3, 5}) {
        SCOPED_TRACE("factor " + std::to_string(R));
        const int along = 20, across = 4;
        Model m = refinedEndStrip(along, across, R);
        m.control.push_back({"#retten", "r"});
        m.control.push_back({"#smaske", "r"});
        m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200201"}}}};
        m.tables["smas"] = {WHOLERUNFIELDS::saveMask(),
                            {{{"DATUM", "20200201"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
        for (int jz = 1; jz <= across; ++jz) {
            wholerun::cellBoundary(m, "w" + std::to_string(jz), 1, jz, 1, "1", 100.0);
            wholerun::cellBoundary(m, "e" + std::to_string(jz), along, jz, 1, "1", 90.0);
        }
        const ModelRun run = wholerun::runModel(m, "refined_edge_saved_heads");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> h = run.saved("h_202002.01");
        ASSERT_EQ(h.size(), static_cast<size_t>(along * across - 2 * across + 2 * across * R * R)) << run.report();
        EXPECT_NEAR(*std::max_element(h.begin(), h.end()), 100.0 - 0.25 / R, 2e-3);
        EXPECT_NEAR(*std::min_element(h.begin(), h.end()), 90.0 + 0.25 / R, 2e-3);
    }
}

// ---------------------------------------------------------------------------
// A magnifier over part of the cross-section

// A strip of 40 cells along its flow and 10 across (10 m thick, kf 1e-4
// m/s: T = 1e-3 m2/s, confined) between heads of 100 m and 90 m given in
// its end cells, which act on their end faces: it carries T W dh / L =
// 1e-3 x 100 x 10 / 400 m3/s = 216.000 m3/d. A magnifier over the cells 15
// to 25 along it and 2 to 9 across (a part of the rows: its sides run along
// the flow, each global cell beside it facing several sub-cells whose
// centres lie upstream and downstream of its own) leaves it that flow
// (0.1 %) and every head on the line from 100 m to 90 m, global cells and
// sub-cells (2 mm): 2 x 2, 3 x 1, 3 x 3 and 5 x 5, a magnifier that also
// divides the layers (3 x 3 x 2), cells of 20 m x 5 m (the strip's 400 m
// by 100 m in 20 x 20 cells, the magnifier over 8 to 13 along and 3 to 18
// across), the strip along y, a run in hours, and the contacts in x
// factored by #stx 0.25 (the conductance to the given heads on the outer
// faces keeps its value: per line of cells the series of the two half cells
// at 4 K b w / dx and the n - 1 contacts at f K b w / dx, each head dq / C
// below the one before). The x-flows of the result tables through the
// section across the magnifier's middle, global cells and sub-cells, add
// up to the strip's flow (0.1 %).
TEST(FlowScheme, AMagnifierOverPartOfTheRowsLeavesTheUniformFlow) {
    struct Case {
        const char* what;
        int iteil, jteil, kteil;
        bool alongX = true;
        double dx = 10.0, dy = 10.0;  // along and across the flow
        bool hours = false;           // a run in hours, its result at 240 h
        double stx = 1.0;             // the factor of the contacts along the flow
    };
    const Case cases[] = {
        {"2 x 2", 2, 2, 1},
        {"3 x 1", 3, 1, 1},
        {"3 x 3", 3, 3, 1},
        {"5 x 5", 5, 5, 1},
        {"3 x 3 x 2", 3, 3, 2},
        {"3 x 3, cells of 20 m x 5 m", 3, 3, 1, true, 20.0, 5.0},
        {"3 x 3, the strip along y", 3, 3, 1, false},
        {"3 x 3, in hours", 3, 3, 1, true, 10.0, 10.0, true},
        {"3 x 3, #stx 0.25", 3, 3, 1, true, 10.0, 10.0, false, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int along = static_cast<int>(std::lround(400.0 / c.dx)),
                  across = static_cast<int>(std::lround(100.0 / c.dy));
        // The magnifier's cells along and across: 15 to 25 and 2 to 9 of
        // cells of 10 m, at the same places on other cells.
        const int a1 = static_cast<int>(std::lround(140.0 / c.dx)) + 1,
                  a2 = static_cast<int>(std::lround(250.0 / c.dx));
        const int b1 = static_cast<int>(std::lround(10.0 / c.dy)) + 1,
                  b2 = static_cast<int>(std::lround(90.0 / c.dy));
        Model m = wholerun::steadyStrip(c.alongX ? along : across);
        m.rows = c.alongX ? across : along;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.alongX ? c.dx : c.dy);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.alongX ? c.dy : c.dx);
        m.cell = [](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            return cell;
        };
        auto at = [&](int k, int j) { return c.alongX ? std::pair{k, j} : std::pair{j, k}; };
        const std::string label = c.hours ? inHours(m) : kEnd, start = c.hours ? "0.00" : "20200101";
        for (int j = 1; j <= across; ++j) {
            for (const auto& [side, k, h] : {std::tuple{'w', 1, 100.0}, std::tuple{'e', along, 90.0}}) {
                const auto [is, jz] = at(k, j);
                wholerun::addBoundary(m,
                                      {{"NAME", std::string(1, side) + std::to_string(j)},
                                       {"IS", std::to_string(is)},
                                       {"JZ", std::to_string(jz)},
                                       {"MG", "1"},
                                       {"ART", "1"}},
                                      wholerun::fixed(h, 3), start);
            }
        }
        if (c.stx != 1.0) m.control.push_back({"#stx", "", "", "", "", wholerun::fixed(c.stx, 2)});
        if (c.alongX) {
            magnifier(m, c.iteil, c.jteil, c.kteil, a1, a2, b1, b2);
        } else {
            magnifier(m, c.jteil, c.iteil, c.kteil, b1, b2, a1, a2);
        }
        const ModelRun run = wholerun::runModel(m, "magnifier_part_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        // Per line of cells: the two half cells at the ends and the contacts
        // between, in series.
        const double K = 1e-4, b = 10.0;
        const double edge = 2.0 * K * b * c.dy / c.dx, contact = c.stx * K * b * c.dy / c.dx;
        const double q = 10.0 / (2.0 / edge + (along - 1) / contact);
        const double Q = q * across * kDay;
        if (c.stx == 1.0) {
            ASSERT_NEAR(Q, 216.0, 1e-9);
        }
        double in = 0.0, out = 0.0;
        for (const Record& r : run.results(label, "rand")) (r.at("NAME").front() == 'w' ? in : out) += number(r, "QR");
        EXPECT_NEAR(in, Q, 1e-3 * Q);
        EXPECT_NEAR(out, -Q, 1e-3 * Q);
        // The head at a distance s along the strip from its western face.
        auto line = [&](double s) { return 100.0 - q / edge - (s - c.dx / 2.0) / c.dx * q / contact; };
        const double x0 = m.x0, y0 = m.y0;
        auto distance = [&](const Record& r) {
            return c.alongX ? number(r, "XM") - x0 : number(r, "YM") - y0;
        };
        for (const char* table : {"res0", "res1"})
            for (const Record& r : run.results(label, table)) {
                if (r.at("H").empty()) continue;
                EXPECT_NEAR(number(r, "H"), line(distance(r)), 2e-3)
                    << table << " cell " << r.at("IS") << " " << r.at("JZ") << " " << r.at("MG");
            }
        auto inMagnifier = [&](const Record& r) {
            const int k = ModelRun::whole(r, c.alongX ? "IS" : "JZ"), j = ModelRun::whole(r, c.alongX ? "JZ" : "IS");
            return k >= a1 && k <= a2 && j >= b1 && j <= b2;
        };
        // The section across the middle of the magnifier's cell 20 (of cells
        // of 10 m): the flows out through the faces there, toward the east
        // (north) of every cell whose face it is.
        const double section = 200.0, fine = c.dx / c.iteil;
        double through = 0.0;
        int faces = 0;
        for (const char* table : {"res0", "res1"}) {
            const double width = std::string(table) == "res0" ? c.dx : fine;
            for (const Record& r : run.results(label, table)) {
                if (r.at("H").empty() || std::fabs(distance(r) + width / 2.0 - section) > 1e-3) continue;
                if (width == c.dx && inMagnifier(r)) continue;  // its sub-cells carry its flow
                through += number(r, c.alongX ? "QXP" : "QYP");
                ++faces;
            }
        }
        EXPECT_NEAR(through, Q, 1e-3 * Q) << "through " << faces << " faces";
    }
}

// A given flow in a refined cell on the model's edge enters once: the strip
// of 20 x 4 cells (10 m thick, kf 1e-4 m/s: T = 1e-3 m2/s) held at 90 m at
// the outer faces of its east column takes in each row of its west column
// a given flow of T dy 0.05 (43.2 m3/d on cells of 10 m), its cell divided
// by #lokale 3 or 5 (the row named by its cell) or by a magnifier of 3 x 3
// over the column (the row named by the magnifier's middle cell of each
// global cell). The strip then carries 4 T dy 0.05, the east heads give it
// out again, and every global cell east of the refined column lies on the
// line h = 90 + 0.05 (L - x) from the east outer face (the flow spread
// evenly over the rows, no cross-flow): 99.250 m in column 2 and 90.250 m
// in column 20 of cells of 10 m. So on cells of 20 m x 5 m and 5 m x 20 m
// and in a run in hours. A given flow without head limits acts in its
// cell, wherever in it: no notice of a head in a centre sub-cell.
TEST(FlowScheme, AGivenFlowInARefinedCellOnTheEdgeEntersOnce) {
    struct Case {
        const char* what;
        int lokale;     // the #lokale factor of the west column, 0: none
        bool magnifier;  // a magnifier of 3 x 3 over the west column
        double dx, dy;
        bool hours = false;
    };
    const Case cases[] = {
        {"#lokale 3, square cells of 10 m", 3, false, 10.0, 10.0},
        {"#lokale 5, square cells of 10 m", 5, false, 10.0, 10.0},
        {"#lokale 3, cells of 20 m x 5 m", 3, false, 20.0, 5.0},
        {"#lokale 3, cells of 5 m x 20 m, in hours", 3, false, 5.0, 20.0, true},
        {"a magnifier of 3 x 3, square cells of 10 m", 0, true, 10.0, 10.0},
        {"a magnifier of 3 x 3, cells of 20 m x 5 m, in hours", 0, true, 20.0, 5.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int along = 20, across = 4;
        Model m = wholerun::steadyStrip(along);
        m.rows = across;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.dx);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.dy);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            if (c.lokale > 0 && is == 1) cell["R"] = "x";
            return cell;
        };
        if (c.lokale > 0) m.control.push_back({"#lokale", "", "", "", std::to_string(c.lokale)});
        if (c.magnifier) magnifier(m, 3, 3, 1, 1, 1, 1, across);
        const std::string label = c.hours ? inHours(m) : kEnd;
        const std::string start = c.hours ? "0.00" : "20200101";
        const double T = 1e-4 * 10.0, gradient = 0.05;
        // In m3/d, the flow unit of the run in days and of the run in hours.
        const double perRow = T * c.dy * gradient * kDay;
        for (int j = 1; j <= across; ++j) {
            NamedRow in = {{"NAME", "q" + std::to_string(j)}, {"IS", "1"}, {"JZ", std::to_string(j)}, {"MG", "1"},
                           {"ART", "2"}};
            if (c.magnifier) {
                in["LUPE"] = "1";
                in["IS"] = "2";
                in["JZ"] = std::to_string(3 * j - 1);
            }
            wholerun::addBoundary(m, in, wholerun::fixed(perRow, 3), start);
            wholerun::addBoundary(m,
                                  {{"NAME", "e" + std::to_string(j)},
                                   {"IS", std::to_string(along)},
                                   {"JZ", std::to_string(j)},
                                   {"MG", "1"},
                                   {"ART", "1"}},
                                  wholerun::fixed(90.0, 3), start);
        }
        const ModelRun run = wholerun::runModel(m, "refined_edge_flow");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message   65 in RGVIER"), std::string::npos) << run.report();
        double in = 0.0, out = 0.0;
        int given = 0;
        for (const Record& r : run.results(label, "rand")) {
            if (r.at("NAME").front() == 'q') {
                in += number(r, "QR");
                ++given;
            } else {
                out += number(r, "QR");
            }
        }
        const double Q = across * perRow;
        EXPECT_EQ(given, across) << "each given flow has one result";
        EXPECT_NEAR(in, Q, 1e-4 * Q);
        EXPECT_NEAR(out, -Q, 1e-3 * Q);
        const Heads heads(run, label);
        const double L = along * c.dx;
        for (int k = 2; k <= along; ++k)
            for (int j = 1; j <= across; ++j)
                EXPECT_NEAR(heads(k, j, 1), 90.0 + gradient * (L - (k - 0.5) * c.dx), 2e-3)
                    << "cell " << k << " of row " << j;
    }
}

// A given inflow of 100 m3/d a row with hmax 100 m given by the cells of
// the strip's west column, which #lokale divides on the model's edge, is
// held at its limit on the open outer faces of the sub-cells along the
// edge, as a given head of 100 m there (above): each row takes 43.200 m3/d
// of its 100 m3/d, its result row at the limit, the end cells (their
// centre sub-cells) at 99.750 m. A given head of 100 m there with a flow
// limit qmax of 2.5e-4 m3/s (21.600 m3/d) a row is held at it: the strip
// carries 4 x 21.600 m3/d, its heads on 90 + q (L - x) / (T dy), the end
// cells at 94.875 m and 90.125 m. A given head in a divided cell inside
// the model holds the cell's centre sub-cell: in the strip between 100 m
// and 90 m, cell 10 of row 2 divided by 3 and held at 96 m shows 96.000 m,
// and the water its head takes is what the end heads give and take (their
// flows and its flow sum to nothing).
TEST(FlowScheme, AHeadLimitGivenByARefinedEdgeCellActsOnItsOuterFaces) {
    enum class West { heldInflow, headAtItsFlowLimit, inside };
    for (const West c : {West::heldInflow, West::headAtItsFlowLimit, West::inside}) {
        SCOPED_TRACE(c == West::heldInflow           ? "the west column divided, its inflows held at hmax"
                     : c == West::headAtItsFlowLimit ? "the west column divided, its heads held at qmax"
                                                     : "cell 10 of row 2 divided and held at 96 m");
        const bool edge = c != West::inside;
        Model m = wholerun::steadyStrip(20);
        m.rows = 4;
        m.width = 10.0;
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int jz, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            if (edge ? is == 1 : is == 10 && jz == 2) cell["R"] = "x";
            return cell;
        };
        m.control.push_back({"#lokale", "", "", "", "3"});
        for (int jz = 1; jz <= 4; ++jz) {
            NamedRow west = {{"NAME", "w" + std::to_string(jz)}, {"IS", "1"}, {"JZ", std::to_string(jz)}, {"MG", "1"}};
            if (c == West::heldInflow) {
                west.insert({{"ART", "2"}, {"HMIN", "0.00"}, {"HMAX", "100.00"}});
                wholerun::addBoundary(m, west, "100.000", "20200101");
            } else {
                west.insert({{"ART", "1"}});
                if (c == West::headAtItsFlowLimit) west.insert({{"QMAX", "2.500"}, {"QMAXE", "-4"}});
                wholerun::addBoundary(m, west, "100.000", "20200101");
            }
            wholerun::cellBoundary(m, "e" + std::to_string(jz), 20, jz, 1, "1", 90.0);
        }
        if (!edge) wholerun::cellBoundary(m, "mid", 10, 2, 1, "1", 96.0);
        const ModelRun run = wholerun::runModel(m, "refined_edge_head_limit");
        ASSERT_EQ(run.status, 0) << run.report();
        if (!edge) {
            EXPECT_NEAR(Heads(run)(10, 2, 1), 96.0, 1e-3);
            double sum = flow(run, "mid");
            for (int jz = 1; jz <= 4; ++jz)
                sum += flow(run, "w" + std::to_string(jz)) + flow(run, "e" + std::to_string(jz));
            EXPECT_NEAR(sum, 0.0, 0.01) << run.report();
            continue;
        }
        // A row's flow, m3/d, and the heads of the strip, 200 m long.
        const double q = c == West::heldInflow ? 43.2 : 2.5e-4 * kDay;
        const Heads heads(run);
        for (int jz = 1; jz <= 4; ++jz) {
            const std::string w = "w" + std::to_string(jz);
            EXPECT_NEAR(flow(run, w), q, 1e-3 * q) << w;
            EXPECT_NEAR(flow(run, "e" + std::to_string(jz)), -q, 1e-3 * q) << jz;
            for (int is = 1; is <= 20; ++is)
                EXPECT_NEAR(heads(is, jz, 1), 90.0 + q / kDay * (200.0 - (is - 0.5) * 10.0) / (1e-3 * 10.0), 2e-3)
                    << "cell " << is << " of row " << jz;
            if (c != West::heldInflow) continue;
            const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", w);
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "HR"), 100.0, 1e-3) << w;
        }
    }
}
