// The flow scheme in cells that magnifiers and #lokale divide, in whole
// runs of small models written from docs/input/grid.md and keywords.md:
// magnifiers that divide the layers, heads given on the model's edge by
// cells that #lokale divides, and a magnifier over part of the
// cross-section, each model against its closed form and against the same
// model undivided where the answer must not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/run/flow_scheme_models.h"
#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

using namespace flowscheme;

// ---------------------------------------------------------------------------
// Magnifiers that divide the layers

namespace {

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

// The heads west and east ("w1", "e1", ...) given by the end cells of each
// row of a strip `along` cells long and `across` rows wide (turned: along
// y, the heads by the end cells of each column), from the time start on.
void endHeads(Model& m, int along, int across, bool turned, double west, double east, const std::string& start) {
    for (int j = 1; j <= across; ++j)
        for (const auto& [side, k, h] : {std::tuple{'w', 1, west}, std::tuple{'e', along, east}})
            wholerun::addBoundary(m,
                                  {{"NAME", std::string(1, side) + std::to_string(j)},
                                   {"IS", std::to_string(turned ? j : k)},
                                   {"JZ", std::to_string(turned ? k : j)},
                                   {"MG", "1"},
                                   {"ART", "1"}},
                                  wholerun::fixed(h, 3), start);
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
// columns, columns 8 to 12 divided 1 x 1 x 2, 1 x 1 x 3, 1 x 1 x 5,
// 1 x 1 x 9, 1 x 1 x 10 and 2 x 2 x 2, or their columns alone by 3, 5 and
// 9 (the flow across the magnifier's faces at both ends): the strip carries
// T W dh / L = 1e-3 x 40 x 10 / 200 m3/s = 172.800 m3/d, split evenly over
// its rows (0.1 %), and every global cell's head lies on the line from 100
// m to 90 m (2 mm): each face between a global cell and a sub-layer beside
// it is the sub-layer's part of the face. So too where the strip is ten
// layers of 1 m, its heads given in every layer, and the magnifier divides
// layers 4 to 6 alone by 3, 5 and 9 (1 x 1 x n, 3 x 1 x 3): its sub-layers
// face the undivided layers above and below it and the global cells beside
// it, every layer carrying a tenth of the flow.
TEST(FlowScheme, AMagnifierThatDividesTheLayersCarriesTheStripsFlow) {
    struct Case {
        int iteil, jteil, kteil;
        int layers = 1;      // of 10 m / layers each
        int k1 = 1, k2 = 1;  // the magnifier's layers
    };
    const Case cases[] = {{1, 1, 2}, {1, 1, 3}, {1, 1, 5}, {1, 1, 9}, {1, 1, 10}, {2, 2, 2}, {3, 1, 1},
                          {5, 1, 1}, {9, 1, 1}, {1, 1, 3, 10, 4, 6}, {1, 1, 5, 10, 4, 6}, {1, 1, 9, 10, 4, 6},
                          {3, 1, 3, 10, 4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.iteil) + " x " + std::to_string(c.jteil) + " x " + std::to_string(c.kteil) +
                     " over layers " + std::to_string(c.k1) + " to " + std::to_string(c.k2) + " of " +
                     std::to_string(c.layers));
        Model m = wholerun::steadyStrip(20);
        m.rows = 4;
        m.layers = c.layers;
        m.width = 10.0;
        const double b = 10.0 / c.layers;
        m.cell = layered(std::vector<Layer>(static_cast<size_t>(c.layers), Layer{b, "1.00", -4}), 98.0);
        auto name = [&](char side, int jz, int k) {
            return std::string(1, side) + std::to_string(jz) +
                   (c.layers > 1 ? std::string(1, static_cast<char>('a' + k - 1)) : "");
        };
        for (int jz = 1; jz <= 4; ++jz)
            for (int k = 1; k <= c.layers; ++k) {
                wholerun::cellBoundary(m, name('w', jz, k), 1, jz, k, "1", 100.0);
                wholerun::cellBoundary(m, name('e', jz, k), 20, jz, k, "1", 90.0);
            }
        magnifier(m, c.iteil, c.jteil, c.kteil, 8, 12, 1, 4);
        m.tables["lupe"].rows[0]["K1"] = std::to_string(c.k1);
        m.tables["lupe"].rows[0]["K2"] = std::to_string(c.k2);
        const ModelRun run = wholerun::runModel(m, "divided_layers_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        double west = 0.0, east = 0.0;
        for (int jz = 1; jz <= 4; ++jz) {
            double row = 0.0;
            for (int k = 1; k <= c.layers; ++k) {
                const double w = flow(run, name('w', jz, k));
                EXPECT_NEAR(w, 43.2 / c.layers, 0.0432 / c.layers) << "row " << jz << " layer " << k;
                row += w;
                east += flow(run, name('e', jz, k));
            }
            EXPECT_NEAR(row, 43.2, 0.0432) << "row " << jz;
            west += row;
        }
        EXPECT_NEAR(west, 172.8, 0.1728);
        EXPECT_NEAR(east, -172.8, 0.1728);
        const Heads heads(run);
        for (int is : {1, 6, 7, 13, 14, 20})
            for (int jz = 1; jz <= 4; ++jz)
                for (int k = 1; k <= c.layers; ++k)
                    EXPECT_NEAR(heads(is, jz, k), 100.0 - 10.0 * (10.0 * is - 5.0) / 200.0, 2e-3)
                        << is << " " << jz << " " << k;
        // Within the strip's layers 1 to 3 and 7 to 10 above and below the
        // magnifier, the global cells over it too.
        if (c.layers == 1) continue;
        for (int is = 8; is <= 12; ++is)
            for (int k : {1, 3, 7, 10})
                EXPECT_NEAR(heads(is, 2, k), 100.0 - 10.0 * (10.0 * is - 5.0) / 200.0, 2e-3) << is << " " << k;
    }
}

// A column of three layers of 10 m (kf 1e-4, 1e-6 and 1e-4 m/s) under 100
// m2, 8.64 m3/d injected into the top layer and a head of 50 m given in
// the lowest, its middle layer divided into n sub-layers of 10 / n m by a
// magnifier 1 x 1 x n over layer 2 (n = 2, 3, 5, 9): between the centres
// the halves lie in series, 5 m / 1e-4 + 5 / n m / 1e-6 s above the upper
// sub-layer, 10 / n m / 1e-6 s between two, 5 / n m / 1e-6 + 5 m / 1e-4 s
// below the lower: 0.05 + 5 / n m, 10 / n m and 5 / n + 0.05 m of head at
// 1e-6 m/s (2.55 m, 5.00 m and 2.55 m of two; to the solver's millimetre),
// 10.1 m in all as without the magnifier.
TEST(FlowScheme, TheSubLayersOfADividedLayerCoupleOverTheirOwnHalves) {
    for (const int n : {1, 2, 3, 5, 9}) {
        const bool divided = n > 1;
        SCOPED_TRACE(divided ? "layer 2 divided by " + std::to_string(n) : "undivided");
        Model m = wholerun::steadyStrip(1);
        m.layers = 3;
        m.width = 10.0;
        m.cell = layered({{10.0, "1.00", -4}, {10.0, "1.00", -6}, {10.0, "1.00", -4}}, 55.0);
        wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", 8.64);
        wholerun::cellBoundary(m, "bot", 1, 1, 3, "1", 50.0);
        if (divided) {
            magnifier(m, 1, 1, n, 1, 1, 1, 1);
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
        ASSERT_EQ(sub.size(), static_cast<size_t>(n)) << run.report();
        std::sort(sub.begin(), sub.end());
        EXPECT_NEAR(h1 - sub.back().second, 0.05 + 5.0 / n, 2e-3);
        for (size_t s = 1; s < sub.size(); ++s)
            EXPECT_NEAR(sub[s].second - sub[s - 1].second, 10.0 / n, 2e-3) << "sub-layer " << s;
        EXPECT_NEAR(sub.front().second - h3, 5.0 / n + 0.05, 2e-3);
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
        endHeads(m, along, across, c.turned, 100.0, 90.0, c.hours ? "0.00" : "20200101");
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
// sub-cells (2 mm): 2 x 2, 3 x 1, 3 x 3, 5 x 5, 9 x 1 and 9 x 9, a
// magnifier that also divides the layers (3 x 3 x 2, 5 x 5 x 5), cells of 20 m x 5 m (the strip's 400 m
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
        {"9 x 1", 9, 1, 1},
        {"9 x 9", 9, 9, 1},
        {"3 x 3 x 2", 3, 3, 2},
        {"5 x 5 x 5", 5, 5, 5},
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

// ---------------------------------------------------------------------------
// The cell table's face flows around cells that #lokale divides

namespace {

// A flow of a cell table, which leaves a flow of 0 blank.
double flowField(const Record& r, const std::string& field) {
    const auto at = r.find(field);
    if (at == r.end()) {
        ADD_FAILURE() << "no field " << field;
        return std::nan("");
    }
    return at->second.empty() ? 0.0 : std::stod(at->second);
}

}  // namespace

// A steady strip of 10 cells of 10 m along x (kf 1e-4 m/s over 50 m: T =
// 5e-3 m2/s), rows of 100 m, between heads of 100 m and 99 m given by its
// end cells, which act on their outer faces: each row carries T dy dh / L
// = 5e-3 x 100 x 1 / 100 m3/s = 432.000 m3/d, its heads on the line 100 -
// (x / 100 m), one cell divided by #lokale. Every face of the cell table
// carries the water through it, whichever volumes on either side it joins:
// QXM -432.000 and QXP 432.000 in every cell, the divided one and its
// neighbours too (the sub-cells' flows on each face summed, those between
// the sub-cells inside the cell on none), the end cells' outer faces none
// (their head's flow QRA +-432.000 instead), no flow across the strip, and
// every cell's QBIL 0 to the table's third decimal; the velocity VX q /
// (ne b dy) = 0.432 m/d and the stored water ne b dx dy = 10,000 m3 (S0
// 1e-9 1/m stores no litre more) of each cell, the divided cell's the sum
// of its sub-cells'. So under factors 3, 5 and 9, inside the strip and on
// its edge with the end cell's head, in a strip of three rows (the divided
// cell in the middle row, the y faces between the rows carrying nothing),
// the strip turned along y (the same on the y faces), with every cell
// across the strip divided (their sub-cells side by side), in a run in
// hours, and beside a magnifier of 3 x 3 over columns 6 and 7, whose cells
// carry a third of a row's flow each through every face.
TEST(FlowScheme, TheFaceFlowsAroundACellThatLokaleDividesCarryTheFlowThroughThem) {
    struct Case {
        const char* what;
        int factor;
        int at;                  // the divided cell's place along the strip
        int across = 1;          // rows of the strip (columns turned)
        bool turned = false;     // the strip along y, its heads in the end rows
        bool hours = false;      // a run in hours, its result at 240 h
        bool magnifier = false;  // a magnifier of 3 x 3 over columns 6 and 7
        bool wholeLine = false;  // every cell across the strip divided, not only the middle one
    };
    const Case cases[] = {
        {"factor 3, column 5", 3, 5},
        {"factor 5, column 5", 5, 5},
        {"factor 9, column 5", 9, 5},
        {"factor 3, column 10 on the edge, its cell's head", 3, 10},
        {"factor 5, column 1 on the edge, its cell's head", 5, 1},
        {"factor 3, column 5 of the middle of three rows", 3, 5, 3},
        {"factor 5, column 10 of the middle of three rows", 5, 10, 3},
        {"factor 3, turned: row 5 of the middle of three columns", 3, 5, 3, true},
        {"factor 5, turned: row 1 of the middle of three columns", 5, 1, 3, true},
        {"factor 3, column 5, in hours", 3, 5, 1, false, true},
        {"factor 3, column 5 beside a magnifier of 3 x 3", 3, 5, 3, false, false, true},
        {"factor 3, column 5 in all three rows, divided cells side by side", 3, 5, 3, false, false, false, true},
        {"factor 5, turned: row 10 in all three columns", 5, 10, 3, true, false, false, true},
    };
    const int along = 10;
    const double d = 10.0, width = 100.0, b = 50.0, ne = 0.2;
    const double q = 1e-4 * b * width * 1.0 / (along * d) * kDay;
    ASSERT_NEAR(q, 432.0, 1e-9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int middle = (c.across + 1) / 2;
        Model m = wholerun::steadyStrip(c.turned ? c.across : along);
        m.rows = c.turned ? along : c.across;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.turned ? width : d);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.turned ? d : width);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int jz, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = wholerun::fixed(b, 2);
            if ((c.turned ? jz : is) == c.at && (c.wholeLine || (c.turned ? is : jz) == middle)) cell["R"] = "x";
            return cell;
        };
        m.control.push_back({"#lokale", "", "", "", std::to_string(c.factor)});
        if (c.magnifier) magnifier(m, 3, 3, 1, 6, 7, 1, c.across);
        const std::string label = c.hours ? inHours(m) : kEnd;
        endHeads(m, along, c.across, c.turned, 100.0, 99.0, c.hours ? "0.00" : "20200101");
        const ModelRun run = wholerun::runModel(m, "lokale_face_flows");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string minus = c.turned ? "QYM" : "QXM", plus = c.turned ? "QYP" : "QXP";
        const std::string side0 = c.turned ? "QXM" : "QYM", side1 = c.turned ? "QXP" : "QYP";
        const std::string velocity = c.turned ? "VY" : "VX";
        int divided = 0, cells = 0;
        for (const char* table : {"res0", "res1"}) {
            const bool fine = std::string(table) == "res1";
            if (fine && !c.magnifier) continue;
            // A magnifier's cell: a third of a row wide and of a cell long.
            const double share = fine ? 1.0 / 3.0 : 1.0;
            for (const Record& r : run.results(label, table)) {
                const int k = ModelRun::whole(r, c.turned ? "JZ" : "IS");
                const std::string cell =
                    std::string(table) + " cell " + r.at("IS") + " " + r.at("JZ") + " " + r.at("MG");
                ++cells;
                if (r.at("LNVF") == "x") ++divided;
                const bool west = !fine && k == 1, east = !fine && k == along;
                EXPECT_NEAR(flowField(r, minus), west ? 0.0 : -q * share, 1e-3) << cell;
                EXPECT_NEAR(flowField(r, plus), east ? 0.0 : q * share, 1e-3) << cell;
                EXPECT_NEAR(flowField(r, side0), 0.0, 1e-3) << cell;
                EXPECT_NEAR(flowField(r, side1), 0.0, 1e-3) << cell;
                EXPECT_NEAR(flowField(r, "QRA"), west ? q : east ? -q : 0.0, 1e-3) << cell;
                EXPECT_NEAR(flowField(r, "QBIL"), 0.0, 1e-3) << cell;
                EXPECT_NEAR(number(r, velocity), q / (ne * b * width), 1e-5) << cell;
                EXPECT_NEAR(number(r, "VORRAT"), ne * b * d * width * share * share, 0.01) << cell;
                if (fine) continue;
                const double x = (k - 0.5) * d;
                EXPECT_NEAR(number(r, "H"), 100.0 - x / (along * d), 1e-3) << cell;
            }
        }
        EXPECT_EQ(divided, c.wholeLine ? c.across : 1) << "the divided cells marked";
        EXPECT_EQ(cells, c.magnifier ? along * c.across - 2 * c.across + 2 * 3 * 3 * c.across : along * c.across);
    }
}
