// The verification book (docs/verification/), its problems of flow: each
// problem's small model run whole by the built engine, its values beside
// the closed form of the problem at the points its page states, each error
// within the bound the page gives it. The run writes each problem's table
// as the book shows it, "<problem>-table.md" beside the problem's page, and
// fails when the checked-in table differs from it, so that the book cannot
// drift from the program; `VELDRA_UPDATE_BOOK=1` in the environment writes
// the tables anew (then the checked-in ones are compared with them as
// always).
//
// Every reference is a closed form worked in the test from the model's own
// numbers (none is a copy of a run's output); where the answer must not
// change (a magnifier dividing columns, rows and layers, oblong cells,
// hours and seconds in place of days) each variant is held to the same
// closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/regression/verification_book.h"

namespace {

using namespace verificationbook;

// ---------------------------------------------------------------------------
// The 1-D strip between given heads

// A strip of length L = 500 m, 20 m thick, kf 1e-4 m/s, 100 m wide, heads
// 100 m and 90 m on its end faces: h(x) = 100 - 10 x / L, and the flow
// Q = K A dh / L = 1e-4 x 20 x 100 x 10 / 500 = 4e-3 m3/s = 345.6 m3/d.
// Exact for the finite volumes on any spacing: heads to the results' 1 mm.
TEST(VerificationBook, StripBetweenGivenHeads) {
    BookTable book("strip");
    const double L = 500.0, K = 1e-4, b = 20.0, h1 = 100.0, h2 = 90.0;
    struct Variant {
        std::string what;
        int columns, rows;
        double dy;
        Unit unit;
        bool magnifier;
    };
    const std::vector<Variant> variants = {
        {"5 x 100 m, days", 5, 1, 100.0, kDays, false},
        {"10 cells of 50 m x 250 m", 10, 1, 250.0, kDays, false},
        {"2 rows of 100 m x 50 m", 5, 2, 50.0, kDays, false},
        {"magnifier 2 x 3 x 2 in column 3", 5, 1, 100.0, kDays, true},
        {"hours", 5, 1, 100.0, kHours, false},
        {"seconds", 5, 1, 100.0, kSeconds, false},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        Model m = wholerun::steadyStrip(v.columns);
        m.rows = v.rows;
        m.dx = std::vector<double>(static_cast<size_t>(v.columns), L / v.columns);
        m.dy = std::vector<double>(static_cast<size_t>(v.rows), v.dy);
        faceHeadsOfRows(m, h1, h2);
        if (v.magnifier) {
            magnifier(m, "mid", 2, 3, 2, 3, 3);
        }
        const Model run = inUnit(m, v.unit);
        const ModelRun r = wholerun::runModel(run, "book_strip");
        ASSERT_EQ(r.status, 0) << r.report();
        const std::string label = endLabel(v.unit);
        for (const char* table : {"res0", "res1"}) {
            if (std::string(table) == "res1" && !v.magnifier) continue;
            for (const Record& c : r.results(label, table)) {
                if (c.at("H").empty() || ModelRun::whole(c, "JZ") != 1) continue;
                const double x = ModelRun::number(c, "XM") - m.x0;
                if (std::string(table) == "res0" && v.magnifier && ModelRun::whole(c, "IS") == 3) continue;
                const std::string where =
                    std::string(table) == "res1" ? "sub-cell of row 1, layer " + c.at("MG") + "," : "cell";
                book.add(v.what, where + " at x = " + wholerun::fixed(x, 2) + " m, head (m)",
                         h1 + (h2 - h1) * x / L, ModelRun::number(c, "H"), 2e-3);
            }
        }
        const double Q = K * b * v.dy * v.rows * (h1 - h2) / L * kDay;
        book.add(v.what, "inflow at x = 0, Q (m3/d)", Q, flowOfAll(r, label, "spl"), 1e-3 * Q);
        book.add(v.what, "outflow at x = L, Q (m3/d)", -Q, flowOfAll(r, label, "spr"), 1e-3 * Q);
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// A layered column in series

// One cell of 100 m2 over three touching layers of 2, 8 and 20 m (kf 1e-4,
// 1e-6 and 1e-5 m/s); 8.64 m3/d (1e-4 m3/s) injected into the top layer
// leave through a head of 50 m given in the lowest. Between the centres of
// two touching layers their halves lie in series: dh = Q / A (T1 / (2 K1) +
// T2 / (2 K2)), 4.010 m between the top two and 5.000 m between the lower
// two; exact for the finite volumes. The plan shape of the cell does not
// count (20 m x 5 m), nor the unit of time.
TEST(VerificationBook, LayeredColumnInSeries) {
    BookTable book("layered-column");
    struct Layer {
        double thickness, K;
        int ke;  // K = 1 x 10^ke
    };
    const std::vector<Layer> layers = {{2.0, 1e-4, -4}, {8.0, 1e-6, -6}, {20.0, 1e-5, -5}};
    const double Q = 1e-4, A = 100.0, hBottom = 50.0;
    struct Variant {
        std::string what;
        double dx, dy;
        Unit unit;
        int kteil;  // 2: a magnifier over the cell divides each layer in two
    };
    const std::vector<Variant> variants = {{"10 m x 10 m, days", 10.0, 10.0, kDays, 1},
                                           {"20 m x 5 m", 20.0, 5.0, kDays, 1},
                                           {"a magnifier dividing the layers in two", 10.0, 10.0, kDays, 2},
                                           {"hours", 10.0, 10.0, kHours, 1},
                                           {"seconds", 10.0, 10.0, kSeconds, 1}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        Model m = wholerun::steadyStrip(1);
        m.layers = 3;
        m.dx = {v.dx};
        m.dy = {v.dy};
        m.cell = [&layers](int, int, int mg) {
            double bottom = 0.0;
            for (size_t k = static_cast<size_t>(mg); k < layers.size(); ++k) bottom += layers[k].thickness;
            const Layer& l = layers[static_cast<size_t>(mg - 1)];
            NamedRow c = wholerun::aquifer(bottom, l.thickness, "1.00", l.ke, 55.0);
            c["S0EXP"] = "-9";
            return c;
        };
        // The cells of the column from the top: the layers, or their
        // sub-layers under the magnifier, where the boundaries are given.
        std::vector<Layer> cells;
        for (const Layer& l : layers)
            for (int p = 0; p < v.kteil; ++p) cells.push_back({l.thickness / v.kteil, l.K, l.ke});
        const int n = static_cast<int>(cells.size());
        const std::string code = v.kteil > 1 ? "1" : "0";
        for (auto [name, art, mg, value] :
             {std::tuple{"inj", "2", 1, Q * kDay}, std::tuple{"bot", "1", n, hBottom}})
            wholerun::addBoundary(m,
                                  {{"NAME", name},
                                   {"LUPE", code},
                                   {"IS", "1"},
                                   {"JZ", "1"},
                                   {"MG", std::to_string(mg)},
                                   {"ART", art}},
                                  wholerun::fixed(value, 3), "20200101");
        if (v.kteil > 1) {
            magnifier(m, "col", 1, 1, v.kteil, 1, 1);
            m.tables["lupe"].rows.front()["K2"] = "3";
        }
        const ModelRun r = wholerun::runModel(inUnit(m, v.unit), "book_column");
        ASSERT_EQ(r.status, 0) << r.report();
        const std::string label = endLabel(v.unit);
        // The given head acts on the lowest cell's outer x face over half the
        // cell, dy / (dx / 2) (docs/input/grid.md); the cells above it lie
        // in series, each pair through its halves.
        const auto last = static_cast<size_t>(n - 1);
        std::vector<double> reference(
            cells.size(), hBottom + Q * v.dx / (2.0 * cells[last].K * cells[last].thickness * v.dy));
        for (size_t k = last; k > 0; --k)
            reference[k - 1] = reference[k] + Q / A *
                                                  (cells[k].thickness / (2.0 * cells[k].K) +
                                                   cells[k - 1].thickness / (2.0 * cells[k - 1].K));
        std::vector<double> heads;
        for (int mg = 1; mg <= n; ++mg)
            heads.push_back(ModelRun::number(r.cell(label, 1, 1, mg, v.kteil > 1 ? "res1" : "res0"), "H"));
        const std::string cell = v.kteil > 1 ? "sub-layer " : "layer ";
        for (size_t k = 0; k < last; ++k)
            book.add(v.what,
                     cell + std::to_string(k + 1) + " - " + std::to_string(k + 2) + ", head difference (m)",
                     reference[k] - reference[k + 1], heads[k] - heads[k + 1], 2e-3);
        for (size_t k = 0; k <= last; ++k)
            book.add(v.what, cell + std::to_string(k + 1) + ", head (m)", reference[k], heads[k], 2e-3);
        book.add(v.what, "outflow through the lowest layer, Q (m3/d)", -Q * kDay, flowOfAll(r, label, "bot"),
                 1e-3 * Q * kDay);
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// The 1-D recharge strip

// A strip of L = 1000 m between heads of 100 m on both end faces, T = 2e-3
// m2/s (20 m of 1e-4 m/s), recharge R = 1e-7 m/s (`gwr` 100): h(x) = h0 +
// R x (L - x) / (2 T), 6.25 m above h0 at the middle; each face takes R L W
// / 2 = 432 m3/d of a strip 100 m wide. The cell-centred volumes with the
// head acting on the end face over half a cell hold, by hand, every head
// R dx^2 / (8 T) above the closed form (the end cell's balance: the half
// cell carries 3/4 of its cell's recharge short of the parabola; a uniform
// lift of delta carries 2 T delta / dx more out): 0.0625 m on cells of
// 100 m, 0.0156 m on cells of 50 m, second order. A magnifier of 2 x 2 x 2
// over the whole strip is the grid of 50 m: its sub-layers' mean lies
// 0.0156 m above, the upper and lower 2.5 mm above and below it. The
// flows are exact to the steady step's closure (1e-4 of Q).
TEST(VerificationBook, RechargeStrip) {
    BookTable book("recharge-strip");
    const double L = 1000.0, T = 2e-3, R = 1e-7, h0 = 100.0, W = 100.0;
    struct Variant {
        std::string what;
        int columns, rows;
        Unit unit;
        bool magnifier;  // dividing every cell into 2 x 2 x 2
    };
    const std::vector<Variant> variants = {
        {"10 cells of 100 m, days", 10, 1, kDays, false},
        {"20 cells of 50 m, days", 20, 1, kDays, false},
        {"10 cells of 100 m, 2 rows of 50 m", 10, 2, kDays, false},
        {"10 cells of 100 m, a magnifier 2 x 2 x 2 over all", 10, 1, kDays, true},
        {"10 cells of 100 m, hours", 10, 1, kHours, false}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        Model m = wholerun::steadyStrip(v.columns);
        m.rows = v.rows;
        const double dx = L / v.columns;
        m.dx = std::vector<double>(static_cast<size_t>(v.columns), dx);
        m.dy = std::vector<double>(static_cast<size_t>(v.rows), W / v.rows);
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::stripCell();
            c["GWR"] = "100.0";
            return c;
        };
        if (!v.magnifier) faceHeadsOfRows(m, h0, h0);
        if (v.magnifier) {
            // The heads are given in the magnifier's end sub-cells, both
            // sub-rows and both sub-layers.
            for (int jz = 1; jz <= 2; ++jz)
                for (int mg = 1; mg <= 2; ++mg)
                    for (auto [name, is] : {std::pair{"spl", 1}, std::pair{"spr", 2 * v.columns}})
                        wholerun::addBoundary(m,
                                              {{"NAME", name},
                                               {"LUPE", "1"},
                                               {"IS", std::to_string(is)},
                                               {"JZ", std::to_string(jz)},
                                               {"MG", std::to_string(mg)},
                                               {"ART", "1"}},
                                              wholerun::fixed(h0, 3), "20200101");
            magnifier(m, "all", 2, 2, 2, 1, v.columns);
        }
        const ModelRun r = wholerun::runModel(inUnit(m, v.unit), "book_recharge");
        ASSERT_EQ(r.status, 0) << r.report();
        const std::string label = endLabel(v.unit);
        // The cells of the finest grid: the magnifier's sub-cells of half
        // the width where it divides them.
        const double width = v.magnifier ? dx / 2.0 : dx;
        const double lift = R * width * width / (8.0 * T);
        // Under the magnifier the recharge enters the upper sub-layer
        // (docs/input/grid.md, `gwr`); half of it passes down through the
        // halves of the two sub-layers of 10 m in series, so that they lie
        // R / 2 x 10 m / K = 5 mm apart about the mean.
        const double split = v.magnifier ? 0.5 * (R / 2.0 * 10.0 / 1e-4) : 0.0;
        for (const Record& c : r.results(label, v.magnifier ? "res1" : "res0")) {
            const double x = ModelRun::number(c, "XM") - m.x0;
            if (x > 0.5 * L || ModelRun::whole(c, "JZ") != 1) continue;  // the other half is its mirror
            const std::string where = v.magnifier ? "sub-cell of layer " + c.at("MG") + ", " : "";
            book.add(v.what, where + "x = " + wholerun::fixed(x, 1) + " m, head (m)",
                     h0 + R * x * (L - x) / (2.0 * T), ModelRun::number(c, "H"), lift + split + 2e-3);
        }
        const double Q = R * L * W / 2.0 * kDay;
        book.add(v.what, "outflow at x = 0, Q (m3/d)", -Q, flowOfAll(r, label, "spl"), 1e-4 * Q);
        book.add(v.what, "outflow at x = L, Q (m3/d)", -Q, flowOfAll(r, label, "spr"), 1e-4 * Q);
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// The Dupuit strip

// An unconfined strip of L = 500 m, its bottom at 0 m and its top at 50 m,
// kf 1e-4 m/s, 100 m wide, heads of 10 m and 5 m on its end faces: Dupuit's
// h(x)^2 = h1^2 - (h1^2 - h2^2) x / L and Q = K W (h1^2 - h2^2) / (2 L) =
// 1e-4 x 100 x 75 / 1000 m3/s = 64.8 m3/d. Between two cells the volumes
// carry K (b1 + b2) / 2 (h1 - h2) / dx = K (h1^2 - h2^2) / (2 dx) over a
// bottom at 0, and a given head on the end face, with the mean of the
// saturated thicknesses at the cell's head and at the given head
// (docs/input/boundaries.md), K (h0^2 - h1^2) / dx over the half cell: the
// volumes are exact for Dupuit's parabola, as the strip of two rows shows
// (to the results' 1 mm); so are the strip of one row, on cells of 100 m,
// of 50 m and in seconds, and the strip turned, one column along y (its
// end faces took the given head's saturated thickness where the water
// flows in and a face head extrapolated from the cell and its neighbour
// where it flows out, up to 27 mm above the parabola and 0.26 % short).
// A magnifier of 2 x 2 x 2 in column 3 of the strip of two rows (its upper
// sub-layer above the water table, dry) holds the parabola as the strip
// without it: a cell beside the sub-layers exchanges with each over the
// mean of the heights that each one's water covers of the other's
// thickness, the mean of the saturated heights as between any two cells.
TEST(VerificationBook, DupuitStrip) {
    BookTable book("dupuit-strip");
    const double L = 500.0, K = 1e-4, W = 100.0, h1 = 10.0, h2 = 5.0;
    struct Variant {
        std::string what;
        int columns, rows;
        Unit unit;
        double headBound, flowShare;  // m; of Q
        bool magnifier = false;       // 2 x 2 x 2 over column 3
        bool alongY = false;          // the strip turned: columns are rows
    };
    const std::vector<Variant> variants = {
        {"5 cells of 100 m, days", 5, 1, kDays, 2e-3, 1e-4},
        {"10 cells of 50 m, days", 10, 1, kDays, 2e-3, 1e-4},
        {"5 cells of 100 m, 2 rows of 50 m", 5, 2, kDays, 2e-3, 1e-4},
        {"2 rows of 50 m, a magnifier 2 x 2 x 2 in column 3", 5, 2, kDays, 2e-3, 1e-4, true},
        {"5 cells of 100 m, seconds", 5, 1, kSeconds, 2e-3, 1e-4},
        {"one column of 5 cells of 100 m along y, hours", 5, 1, kHours, 2e-3, 1e-4, false, true}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        Model m = wholerun::steadyStrip(v.alongY ? v.rows : v.columns);
        m.rows = v.alongY ? v.columns : v.rows;
        const std::vector<double> along(static_cast<size_t>(v.columns), L / v.columns),
            across(static_cast<size_t>(v.rows), W / v.rows);
        m.dx = v.alongY ? across : along;
        m.dy = v.alongY ? along : across;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 50.0, "1.00", -4, 8.0);
            c["S0EXP"] = "-9";
            return c;
        };
        if (v.alongY) {
            for (int is = 1; is <= m.columns; ++is) {
                wholerun::cellBoundary(m, "spl", is, 1, 1, "1", h1);
                wholerun::cellBoundary(m, "spr", is, m.rows, 1, "1", h2);
            }
        } else {
            faceHeadsOfRows(m, h1, h2);
        }
        // The water table moves: the steady step is repeated until its
        // balance no longer changes.
        m.control.push_back({"#epsst", "", "", "", "", "0.01"});
        if (v.magnifier) {
            magnifier(m, "mid", 2, 2, 2, 3, 3);
            m.tables["lupe"].rows.front()["J2"] = "2";
        }
        const ModelRun r = wholerun::runModel(inUnit(m, v.unit), "book_dupuit");
        ASSERT_EQ(r.status, 0) << r.report();
        const std::string label = endLabel(v.unit);
        for (const char* table : {"res0", "res1"}) {
            const bool sub = std::string(table) == "res1";
            if (sub && !v.magnifier) continue;
            for (const Record& c : r.results(label, table)) {
                if (ModelRun::whole(c, v.alongY ? "IS" : "JZ") != 1 ||
                    (!sub && v.magnifier && ModelRun::whole(c, "IS") == 3))
                    continue;
                const double x =
                    v.alongY ? ModelRun::number(c, "YM") - m.y0 : ModelRun::number(c, "XM") - m.x0;
                const std::string where = sub ? "sub-cell of row 1, layer " + c.at("MG") + ", " : "";
                book.add(
                    v.what, where + (v.alongY ? "y = " : "x = ") + wholerun::fixed(x, 1) + " m, head (m)",
                    std::sqrt(h1 * h1 - (h1 * h1 - h2 * h2) * x / L), ModelRun::number(c, "H"), v.headBound);
            }
        }
        const double Q = K * W * (h1 * h1 - h2 * h2) / (2.0 * L) * kDay;
        const std::string axis = v.alongY ? "y" : "x";
        book.add(v.what, "inflow at " + axis + " = 0, Q (m3/d)", Q, flowOfAll(r, label, "spl"),
                 v.flowShare * Q);
        book.add(v.what, "outflow at " + axis + " = L, Q (m3/d)", -Q, flowOfAll(r, label, "spr"),
                 v.flowShare * Q);
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Thiem's well

// A confined aquifer of T = 2e-3 m2/s (20 m of 1e-4 m/s), a well taking
// Q = 864 m3/d (0.01 m3/s) from its centre cell, heads of 100 m given in
// every cell of the model's edge. The grid is graded from a centre cell of
// 10 m outward by 1.2 (20 cells on each side, the edge 2.2 km from the
// well) or, finer, by 1.1 (33 cells, 2.4 km). Thiem: between two distances
// the heads differ by Q / (2 pi T) ln(r / r0), here from r0 = the cell
// whose centre lies nearest 50 m east of the well out to about 600 m,
// where the square edge still acts as a circle (its correction falls as
// (r / R)^4). The square cells about a radial flow carry the drawdown
// 0.6 % to 1.2 % too far on the coarser grid, 0.3 % to 1 % on the finer
// (bounds 2 % and 1 % and the results' 2 mm). The well takes its 864 m3/d;
// the edge brings them to within the steady step's closure (0.1 % on the
// finer grid; bound 0.2 %). A magnifier of 3 x 3 x 2 over the well's cell,
// the well in its middle sub-cell, leaves the heads beyond it as they are.
TEST(VerificationBook, ThiemWell) {
    BookTable book("thiem");
    const double T = 2e-3, Q = 864.0 / kDay;
    struct Variant {
        std::string what;
        double factor;
        int side;
        Unit unit;
        double share;            // the bound, of the reference
        bool magnifier = false;  // 3 x 3 over the well's cell
    };
    const std::vector<Variant> variants = {
        {"graded by 1.2, days", 1.2, 20, kDays, 0.02},
        {"graded by 1.1, days", 1.1, 33, kDays, 0.01},
        {"graded by 1.2, a magnifier 3 x 3 x 2 over the well", 1.2, 20, kDays, 0.02, true},
        {"graded by 1.2, hours", 1.2, 20, kHours, 0.02}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        const std::vector<double> widths = wholerun::gradedWidths(10.0, v.factor, v.side);
        const int n = static_cast<int>(widths.size()), well = v.side + 1;
        Model m = wholerun::steadyStrip(n);
        m.rows = n;
        m.dx = widths;
        m.dy = widths;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::stripCell();
            c["HAN"] = "100.00";
            return c;
        };
        for (int k = 1; k <= n; ++k) {
            wholerun::cellBoundary(m, "rim", k, 1, 1, "1", 100.0);
            wholerun::cellBoundary(m, "rim", k, n, 1, "1", 100.0);
            if (k == 1 || k == n) continue;
            wholerun::cellBoundary(m, "rim", 1, k, 1, "1", 100.0);
            wholerun::cellBoundary(m, "rim", n, k, 1, "1", 100.0);
        }
        if (!v.magnifier) {
            wholerun::cellBoundary(m, "wel", well, well, 1, "2", -Q * kDay);
        } else {
            wellInMagnifier(m, well, well, -Q * kDay);
        }
        const ModelRun r = wholerun::runModel(inUnit(m, v.unit), "book_thiem");
        ASSERT_EQ(r.status, 0) << r.report();
        const std::string label = endLabel(v.unit);
        // The heads along the well's row east of it, by distance.
        std::vector<std::pair<double, double>> east;
        for (const Record& c : r.results(label))
            if (ModelRun::whole(c, "JZ") == well && ModelRun::whole(c, "IS") > well)
                east.emplace_back(ModelRun::number(c, "XM") - m.centreX(well), ModelRun::number(c, "H"));
        std::sort(east.begin(), east.end());
        ASSERT_FALSE(east.empty()) << r.report();
        size_t origin = 0;
        for (size_t k = 0; k < east.size(); ++k)
            if (std::fabs(east[k].first - 50.0) < std::fabs(east[origin].first - 50.0)) origin = k;
        const auto [r0, h0] = east[origin];
        for (const auto& [rk, hk] : east) {
            if (rk <= r0 || rk > 600.0) continue;
            const double reference = Q / (2.0 * std::numbers::pi * T) * std::log(rk / r0);
            book.add(v.what,
                     "r = " + wholerun::fixed(rk, 1) + " m, h(r) - h(" + wholerun::fixed(r0, 1) + " m) (m)",
                     reference, hk - h0, v.share * reference + 2e-3);
        }
        book.add(v.what, "the well, Q (m3/d)", -Q * kDay, flowOfAll(r, label, "wel"), 0.01);
        book.add(v.what, "the edge, Q (m3/d)", Q * kDay, flowOfAll(r, label, "rim"), 2e-3 * Q * kDay);
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Transient runs about a well

// The exponential integral E1(u), Theis's well function W(u): its series
// below u = 1, its continued fraction above (Abramowitz and Stegun 5.1.11,
// 5.1.22), each summed until its terms no longer count.
double wellFunction(double u) {
    if (u < 1.0) {
        double sum = -std::numbers::egamma - std::log(u), term = 1.0;
        for (int k = 1; k < 60; ++k) {
            term *= -u / k;
            sum -= term / k;
        }
        return sum;
    }
    // E1(u) = e^-u / (u + 1 / (1 + 1 / (u + 2 / (1 + 2 / (u + ...))))),
    // evaluated from its tail.
    double f = 0.0;
    for (int k = 60; k >= 1; --k) f = k / (1.0 + k / (u + f));
    return std::exp(-u) / (u + f);
}

// Hantush and Jacob's leaky well function W(u, r / B) = the integral from
// u to infinity of exp(-y - (r / B)^2 / (4 y)) / y dy, by Simpson's rule
// in ln y from ln u to ln 60 (beyond it the integrand is below e^-60).
// W(u, 0) is Theis's W(u), and W(0, b) = 2 K0(b) (the steady limit), which
// the integral gives from u = 1e-12.
double leakyWellFunction(double u, double rb) {
    const double a = std::log(u), b = std::log(60.0);
    const int n = 20000;
    const double h = (b - a) / n;
    auto f = [rb](double s) {
        const double y = std::exp(s);
        return std::exp(-y - rb * rb / (4.0 * y));
    };
    double sum = f(a) + f(b);
    for (int k = 1; k < n; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * f(a + k * h);
    return sum * h / 3.0;
}

TEST(VerificationBook, WellFunctionsAgainstTheirTables) {
    // Values of W(u) and W(u, r / B) as Hantush's and Walton's tables give
    // them (Kruseman and De Ridder 1994, annexes), and 2 K0 by the series
    // of the modified Bessel function.
    for (auto [u, w] : {std::pair{1e-4, 8.6332}, std::pair{1e-2, 4.0379}, std::pair{0.1, 1.8229},
                        std::pair{1.0, 0.2194}, std::pair{5.0, 0.001148}}) {
        EXPECT_NEAR(wellFunction(u), w, 1e-4 * w + 1e-6) << u;
        EXPECT_NEAR(leakyWellFunction(u, 0.0), w, 1e-4 * w + 1e-6) << u;
    }
    for (auto [u, rb, w] :
         {std::tuple{1e-2, 1.0, 0.8420}, std::tuple{0.1, 0.5, 1.4429}, std::tuple{1e-4, 0.05, 6.2285}})
        EXPECT_NEAR(leakyWellFunction(u, rb), w, 2e-3 * w) << u << " " << rb;
    // Hantush's symmetry: W(u, b) + W(b^2 / (4 u), b) = 2 K0(b) = W(0, b).
    for (auto [u, rb] : {std::pair{1e-2, 0.1}, std::pair{0.05, 0.3}, std::pair{0.2, 1.5}})
        EXPECT_NEAR(leakyWellFunction(u, rb) + leakyWellFunction(rb * rb / (4.0 * u), rb),
                    leakyWellFunction(1e-12, rb), 1e-6)
            << u << " " << rb;
    // 2 K0(x) = 2 (-(ln(x / 2) + gamma) I0(x) + sum (x^2 / 4)^k / (k!)^2 H_k).
    for (double x : {0.05, 0.3, 1.0, 2.0}) {
        double i0 = 0.0, rest = 0.0, term = 1.0, harmonic = 0.0;
        for (int k = 0; k < 40; ++k) {
            if (k > 0) {
                term *= x * x / 4.0 / (k * k);
                harmonic += 1.0 / k;
            }
            i0 += term;
            rest += term * harmonic;
        }
        const double k0 = -(std::log(x / 2.0) + std::numbers::egamma) * i0 + rest;
        EXPECT_NEAR(leakyWellFunction(1e-12, x), 2.0 * k0, 1e-6) << x;
    }
}

// A transient run of the model in a unit of time (a word of #time-unit):
// from 0 to the last of the times (in days), its result tables at each of
// them, sub-steps of the flow of the given length (days). The rows of the
// steady strip's control data set after its calendar run and #statio are
// kept; the values table is keyed by the time 0.
Model transientIn(Model m, const std::string& unit, double perDay, const std::vector<double>& days,
                  double subStep) {
    const double end = days.back() * perDay;
    std::vector<projecttest::ControlRow> c = wholerun::unitRun(unit, 0.0, end, end);
    c.push_back({"#dtimax", "", "", "", "", wholerun::fixed(subStep * perDay, 4)});
    const size_t own = wholerun::calendarRun("20200101", "20200201").size();
    for (size_t k = own; k < m.control.size(); ++k)
        if (m.control[k].keyword != "#statio") c.push_back(m.control[k]);
    m.control = c;
    wholerun::Table& mask = m.tables["rmas"];
    mask = {WHOLERUNFIELDS::resultMask(false), {}};
    for (double t : days)
        mask.rows.push_back({{"ZEIT", wholerun::fixed(t * perDay, 2)}, {"RESULT", "1"}, {"RAND", "1"}});
    valuesFromTimeZero(m);
    return m;
}

// A confined aquifer about a well: one layer of 20 m of 1e-4 m/s (T = 2e-3
// m2/s), the specific storage given, heads of 100 m at the start, on a grid
// graded from a centre cell of 10 m outward by the factor, side cells on
// each side, the rows' heights times aspect; the well's rate (m3/d) taken
// from the centre cell, or from the middle sub-cell of the upper sub-layer
// of a magnifier of 3 x 3 x 2 over it. No boundary on the model's edge: it
// lies beyond the reach of the run's times.
struct WellGrid {
    double factor = 1.2;
    int side = 20;
    double aspect = 1.0;
    bool magnifier = false;
};

Model wellModel(const WellGrid& g, double storage, int storageExponent, double rate) {
    const std::vector<double> widths = wholerun::gradedWidths(10.0, g.factor, g.side);
    const int n = static_cast<int>(widths.size()), well = g.side + 1;
    Model m = wholerun::steadyStrip(n);
    m.rows = n;
    m.dx = widths;
    m.dy = widths;
    for (double& h : m.dy) h *= g.aspect;
    m.cell = [storage, storageExponent](int, int, int) {
        NamedRow c = wholerun::stripCell();
        c["HAN"] = "100.00";
        c["S0"] = wholerun::fixed(storage, 1);
        c["S0EXP"] = std::to_string(storageExponent);
        return c;
    };
    if (!g.magnifier) {
        wholerun::cellBoundary(m, "wel", well, well, 1, "2", rate);
    } else {
        wellInMagnifier(m, well, well, rate);
    }
    return m;
}

// The heads of the well's row east of it at a time, by distance from the
// well's centre.
std::vector<std::pair<double, double>> eastOfWell(const ModelRun& r, const Model& m, const std::string& label,
                                                  int well, int layer = 1) {
    std::vector<std::pair<double, double>> east;
    for (const Record& c : r.results(label))
        if (ModelRun::whole(c, "JZ") == well && ModelRun::whole(c, "IS") > well &&
            ModelRun::whole(c, "MG") == layer)
            east.emplace_back(ModelRun::number(c, "XM") - m.centreX(well), ModelRun::number(c, "H"));
    std::sort(east.begin(), east.end());
    return east;
}

// ---------------------------------------------------------------------------
// Theis's well

// The aquifer about a well above with a specific storage of 1e-4 1/m (S =
// 2e-3), Q = 864 m3/d from t = 0: the drawdown s(r, t) = Q / (4 pi T)
// W(r^2 S / (4 T t)), Q / (4 pi T) = 0.398 m, at the cells nearest 30 m,
// 100 m and 300 m east of the well after 1, 2 and 4 days (u from 0.003 to
// 0.26). The edge, 2.2 km out, is reached by u = 3.6 at 4 days: the image
// of the well beyond it lifts no head by a millimetre. Sub-steps of 0.02
// days: the backward steps lag by about Q / (4 pi T) e^-u dt / (2 t), 4 mm
// after a day; the square cells about a radial flow carry the drawdown as
// in Thiem's well: 1.2 % too far at the nearest point on the grid graded
// by 1.2, 0.4 % on the grid graded by 1.1 (bounds 2 % and 1.5 % and the
// results' 2 mm). Rows 1.5 times as high as the columns are wide bend the
// radial flow about the well: 2 % at the nearest point, as far off as the
// square cells beyond 100 m (bound 2.5 %). Hours and a magnifier of 3 x 3
// x 2 over the well (the well in its middle sub-cell of the upper
// sub-layer) leave every head as it is, and so does a restart: the run
// saved at 2 days (#retten) and continued from there (#restar) to 4 days
// repeats the unbroken run's drawdowns to the results' millimetre.
TEST(VerificationBook, TheisWell) {
    BookTable book("theis");
    const double T = 2e-3 * kDay, S = 2e-3, Q = 864.0;
    struct Variant {
        std::string what;
        WellGrid grid;
        std::string unit;
        double perDay, share;  // the bound, of the reference
        bool restart = false;  // saved at 2 days and continued from there
    };
    const std::vector<Variant> variants = {
        {"graded by 1.2, days", {1.2, 20}, "day", 1.0, 0.02},
        {"graded by 1.1, days", {1.1, 33}, "day", 1.0, 0.015},
        {"graded by 1.2, hours", {1.2, 20}, "hour", 24.0, 0.02},
        {"graded by 1.2, rows 1.5 times as high", {1.2, 20, 1.5}, "day", 1.0, 0.025},
        {"graded by 1.2, a magnifier 3 x 3 x 2 over the well", {1.2, 20, 1.0, true}, "day", 1.0, 0.02},
        {"graded by 1.2, restarted at 2 days", {1.2, 20}, "day", 1.0, 0.02, true}};
    // The drawdowns of the first run, which the restarted one must repeat.
    std::map<std::string, double> unbroken;
    const std::vector<double> days = {1.0, 2.0, 4.0};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        const Model m = wellModel(v.grid, 1.0, -4, -Q);
        Model first =
            transientIn(m, v.unit, v.perDay, v.restart ? std::vector<double>{1.0, 2.0} : days, 0.02);
        if (v.restart) {
            first.tables["rett"] = {WHOLERUNFIELDS::valueList(),
                                    {{{"REAL1", wholerun::fixed(2.0 * v.perDay, 4)}}}};
            first.control.push_back({"#retten", "r"});
        }
        ModelRun r = wholerun::runModel(first, "book_theis");
        ASSERT_EQ(r.status, 0) << r.report();
        if (v.restart) {
            // The continuation from the saved run at 2 days to 4 days, in
            // the same folder: the result tables of 1 and 2 days stay.
            Model rest = transientIn(m, v.unit, v.perDay, {days.back()}, 0.02);
            rest.control.push_back({"#restar", "", "", "", "", wholerun::fixed(2.0 * v.perDay, 4)});
            wholerun::runAgain(rest, r);
            ASSERT_EQ(r.status, 0) << r.report();
            // The continuation ran from 2 days, not anew from 0: its
            // sources and sinks are the well's 2 days, 1,728 m3.
            const std::regex run(R"(sources and sinks per veldra run\s*:\s*(\S+) m3)");
            double taken = 0.0;
            for (std::sregex_iterator at(r.console.begin(), r.console.end(), run), none; at != none; ++at)
                taken = std::stod((*at)[1]);
            EXPECT_NEAR(taken, -Q * 2.0, 1e-3 * Q) << r.report();
        }
        for (double t : days) {
            const std::string label = wholerun::fixed(t * v.perDay, 0);
            const auto east = eastOfWell(r, m, label, v.grid.side + 1);
            ASSERT_FALSE(east.empty()) << r.report();
            for (double distance : {30.0, 100.0, 300.0}) {
                const auto [rk, hk] = nearest(east, distance);
                const double reference =
                    Q / (4.0 * std::numbers::pi * T) * wellFunction(rk * rk * S / (4.0 * T * t));
                const std::string point =
                    "t = " + wholerun::fixed(t, 0) + " d, r = " + wholerun::fixed(rk, 1) + " m, drawdown (m)";
                book.add(v.what, point, reference, 100.0 - hk, v.share * reference + 2e-3);
                if (v.what == variants.front().what) unbroken[point] = 100.0 - hk;
                if (v.restart) {
                    EXPECT_NEAR(100.0 - hk, unbroken[point], 1.5e-3) << point;
                }
            }
            book.add(v.what, "t = " + wholerun::fixed(t, 0) + " d, the well, Q (m3/d)", -Q,
                     flowOfAll(r, label, "wel"), 0.01);
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Hantush and Jacob's leaky well

// The aquifer of Theis's well (20 m of 1e-4 m/s, S = 2e-3, Q = 864 m3/d)
// below an aquitard of 5 m of 1e-7 m/s (specific storage 1e-9 1/m: it
// stores nothing worth a millimetre) below a layer of 2 m of 1e-3 m/s whose
// every cell holds a given head of 100 m: three touching layers of unequal
// thickness. Water passes between the centres of two touching layers
// through their halves in series, so that the aquifer's centre reaches the
// given heads through 20 / (2 x 1e-4) + 5 / 1e-7 + 2 / (2 x 1e-3) =
// 5.0101e7 s: B = sqrt(T x 5.0101e7 s) = 316.5 m (the aquitard's alone
// would give 316.2 m). Hantush and Jacob: s(r, t) = Q / (4 pi T) W(u, r /
// B) at the cells nearest 30 m, 100 m and 300 m east of the well (r / B
// 0.08 to 0.9) after 1, 2 and 4 days; a steady run gives the limit Q / (2
// pi T) K0(r / B) = Q / (4 pi T) W(0, r / B). The leakage may instead be a
// leakage boundary (`art` 3) in every cell of the aquifer alone, its
// leakance K' A / b' (`kfk` 1e-7, `fl` the cell's area / 10, `d_r` 0.5 m)
// and its outer head 100 m: B = sqrt(T b' / K') = 316.2 m; that run is in
// hours; a magnifier of 1 x 1 x 2 over the whole aquitard divides it into
// two sub-layers of 2.5 m in series, as its halves were, leaving every
// drawdown as it is. The square cells carry the drawdown as in Theis's
// well, 1.4 % too far at the nearest point on the grid graded by 1.2 and
// 0.6 % on the grid graded by 1.1 (the steady runs; bounds 2 % and 1.5 %
// and the results' 2 mm); the given heads bring the well's water in the
// steady run.
TEST(VerificationBook, HantushJacobLeakyWell) {
    BookTable book("hantush-jacob");
    const double T = 2e-3 * kDay, S = 2e-3, Q = 864.0;
    struct Variant {
        std::string what;
        WellGrid grid;
        std::string unit;
        double perDay, share;
        bool layered = true, steady = false;
        bool dividedAquitard = false;  // a magnifier of 1 x 1 x 2 over the whole aquitard
    };
    const std::vector<Variant> variants = {
        {"three layers, graded by 1.2, days", {1.2, 20}, "day", 1.0, 0.02},
        {"three layers, graded by 1.2, steady", {1.2, 20}, "day", 1.0, 0.02, true, true},
        {"three layers, graded by 1.1, steady", {1.1, 33}, "day", 1.0, 0.015, true, true},
        {"three layers, the aquitard divided by a magnifier, steady",
         {1.2, 20},
         "day",
         1.0,
         0.02,
         true,
         true,
         true},
        {"a leakage boundary in every cell, graded by 1.2, hours", {1.2, 20}, "hour", 24.0, 0.02, false}};
    const std::vector<double> days = {1.0, 2.0, 4.0};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        Model m = wellModel(v.grid, 1.0, -4, -Q);
        const int n = static_cast<int>(m.dx.size()), well = v.grid.side + 1;
        const int aquifer = v.layered ? 3 : 1;
        double B = 0.0;
        if (v.layered) {
            m.layers = 3;
            m.cell = [](int, int, int mg) {
                // From the top: the layer of given heads, the aquitard, the
                // aquifer.
                NamedRow c = mg == 1   ? wholerun::aquifer(25.0, 2.0, "1.00", -3, 100.0)
                             : mg == 2 ? wholerun::aquifer(20.0, 5.0, "1.00", -7, 100.0)
                                       : wholerun::aquifer(0.0, 20.0, "1.00", -4, 100.0);
                if (mg == 2) c["S0EXP"] = "-9";
                return c;
            };
            m.tables["rast"].rows.front()["MG"] = "3";
            m.tables["rabe"].rows.front()["MG"] = "3";
            for (int jz = 1; jz <= n; ++jz)
                for (int is = 1; is <= n; ++is) wholerun::cellBoundary(m, "top", is, jz, 1, "1", 100.0);
            // Divided in two, the aquitard's sub-layers of 2.5 m lie in
            // series as its halves did: B is the same.
            B = std::sqrt(2e-3 * (20.0 / (2.0 * 1e-4) + 5.0 / 1e-7 + 2.0 / (2.0 * 1e-3)));
            if (v.dividedAquitard) {
                magnifier(m, "atd", 1, 1, 2, 1, n);
                wholerun::NamedRow& box = m.tables["lupe"].rows.front();
                box["J2"] = std::to_string(n);
                box["K1"] = box["K2"] = "2";
            }
        } else {
            for (int jz = 1; jz <= n; ++jz)
                for (int is = 1; is <= n; ++is) {
                    const double area = m.dx[static_cast<size_t>(is - 1)] * m.dy[static_cast<size_t>(jz - 1)];
                    wholerun::addBoundary(m,
                                          {{"NAME", "lk"},
                                           {"IS", std::to_string(is)},
                                           {"JZ", std::to_string(jz)},
                                           {"MG", "1"},
                                           {"ART", "3"},
                                           {"KFK", "1.00"},
                                           {"KEK", "-7"},
                                           {"D_R", "0.50"},
                                           {"FL", wholerun::fixed(area / 10.0, 2)}},
                                          "100.000", "20200101");
                }
            B = std::sqrt(2e-3 * 5.0 / 1e-7);
        }
        const std::vector<double> times = v.steady ? std::vector<double>{4.0} : days;
        Model run = transientIn(m, v.unit, v.perDay, times, 0.02);
        if (v.steady) {
            // Repeated until the balance no longer changes, with no storage
            // worth a step.
            run.control.push_back({"#statio"});
            run.control.push_back({"#epsst", "", "", "", "", "0.03"});
            const auto layered = m.cell;
            run.cell = [layered](int is, int jz, int mg) {
                NamedRow c = layered(is, jz, mg);
                c["S0EXP"] = "-9";
                return c;
            };
        }
        const ModelRun r = wholerun::runModel(run, "book_hantush");
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : times) {
            const std::string label = wholerun::fixed(t * v.perDay, 0);
            const auto east = eastOfWell(r, m, label, well, aquifer);
            ASSERT_FALSE(east.empty()) << r.report();
            const std::string when = v.steady ? "steady" : "t = " + wholerun::fixed(t, 0) + " d";
            for (double distance : {30.0, 100.0, 300.0}) {
                const auto [rk, hk] = nearest(east, distance);
                const double u = v.steady ? 1e-12 : rk * rk * S / (4.0 * T * t);
                const double reference = Q / (4.0 * std::numbers::pi * T) * leakyWellFunction(u, rk / B);
                book.add(v.what, when + ", r = " + wholerun::fixed(rk, 1) + " m, drawdown (m)", reference,
                         100.0 - hk, v.share * reference + 2e-3);
            }
            book.add(v.what, when + ", the well, Q (m3/d)", -Q, flowOfAll(r, label, "wel"), 0.01);
            // What the well takes comes, at the end, from the leakage and
            // the aquifer's storage; in the steady run from the leakage
            // alone.
            if (v.steady)
                book.add(v.what, when + ", the leakage, Q (m3/d)", Q,
                         flowOfAll(r, label, v.layered ? "top" : "lk"), 2e-3 * Q);
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Glover's stream depletion

// A well beside a fully penetrating river: the aquifer of Theis's well (T =
// 2e-3 m2/s, S = 2e-3) west of a straight river whose head stays at 100 m,
// the well taking Q = 864 m3/d from t = 0 at the distance d from it. The
// river gives the share erfc(sqrt(d^2 S / (4 T t))) of the well's water
// (Glover and Balmer), and the heads are those of the well and its image
// beyond the river, s = Q / (4 pi T) (W(r1^2 S / (4 T t)) - W(r2^2 S / (4 T
// t))). The river is the given head of every cell of the first column,
// which acts on the grid's western outer face (x = 0); the columns are of w
// from there to 400 m, then graded by 1.2, the rows graded by 1.2 from a
// row of w about the well's, both reaching 2 km and more. The well's cell
// is the one ending 300 m out (its centre 290 m from the river on cells of
// 20 m, 295 m on cells of 10 m). The boundary flows of the result tables
// are the means of the time step ending at the output time
// (docs/formats/result-tables.md): steps of 0.25 days, the reference
// Glover's share integrated over the last of them (after a day 0.455 of
// Q on cells of 20 m, where the share at its end is 0.486). The river's share lies within
// 3e-4 of it, the heads within 0.5 % (bounds 0.002 and 2 % and the
// results' 2 mm), also in hours, on rows 1.5 times as high and under a
// magnifier of 3 x 3 x 2 over the well's cell (the well in its middle
// sub-cell of the upper sub-layer).
TEST(VerificationBook, GloverStreamDepletion) {
    BookTable book("glover");
    const double T = 2e-3 * kDay, S = 2e-3, Q = 864.0;
    struct Variant {
        std::string what;
        double w;
        int graded;  // graded cells beyond 400 m and on each side of the well's row
        std::string unit;
        double perDay, aspect;
        double shareBound, headBound;  // of Q; of the reference
        bool magnifier = false;
    };
    const std::vector<Variant> variants = {
        {"cells of 20 m, days", 20.0, 15, "day", 1.0, 1.0, 0.002, 0.02},
        {"cells of 10 m, days", 10.0, 19, "day", 1.0, 1.0, 0.002, 0.02},
        {"cells of 20 m, hours", 20.0, 15, "hour", 24.0, 1.0, 0.002, 0.02},
        {"cells of 20 m, rows 1.5 times as high", 20.0, 15, "day", 1.0, 1.5, 0.002, 0.02},
        {"cells of 20 m, a magnifier 3 x 3 x 2 over the well", 20.0, 15, "day", 1.0, 1.0, 0.002, 0.02, true}};
    const std::vector<double> days = {1.0, 2.0, 4.0};
    const double kStep = 0.25;  // days, the time steps (#dtmax)
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        std::vector<double> dx(static_cast<size_t>(std::lround(400.0 / v.w)), v.w);
        double width = v.w;
        for (int k = 0; k < v.graded; ++k) dx.push_back(width *= 1.2);
        std::vector<double> dy = wholerun::gradedWidths(v.w, 1.2, v.graded);
        for (double& h : dy) h *= v.aspect;
        const int columns = static_cast<int>(dx.size()), rows = static_cast<int>(dy.size());
        const int wellRow = v.graded + 1;
        const int wellColumn = static_cast<int>(std::lround(300.0 / v.w));
        Model m = wholerun::steadyStrip(columns);
        m.rows = rows;
        m.dx = dx;
        m.dy = dy;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::stripCell();
            c["HAN"] = "100.00";
            c["S0EXP"] = "-4";
            return c;
        };
        for (int jz = 1; jz <= rows; ++jz) wholerun::cellBoundary(m, "riv", 1, jz, 1, "1", 100.0);
        if (!v.magnifier) {
            wholerun::cellBoundary(m, "wel", wellColumn, wellRow, 1, "2", -Q);
        } else {
            wellInMagnifier(m, wellColumn, wellRow, -Q);
        }
        const double d = m.centreX(wellColumn) - m.x0;
        Model run = transientIn(m, v.unit, v.perDay, days, 0.02);
        for (projecttest::ControlRow& c : run.control)
            if (c.keyword == "#dtmax") c = {"#dtmax", "", "", "", "", wholerun::fixed(kStep * v.perDay, 4)};
        const ModelRun r = wholerun::runModel(run, "book_glover");
        ASSERT_EQ(r.status, 0) << r.report();
        // The river's share over a span: the integral of Glover's share,
        // (t + 2 a) erfc(sqrt(a / t)) - 2 sqrt(a t / pi) e^(-a / t) with a =
        // d^2 S / (4 T), over the span's length.
        const double a = d * d * S / (4.0 * T);
        auto depleted = [a](double t) {
            return (t + 2.0 * a) * std::erfc(std::sqrt(a / t)) -
                   2.0 * std::sqrt(a * t / std::numbers::pi) * std::exp(-a / t);
        };
        for (double t : days) {
            const std::string label = wholerun::fixed(t * v.perDay, 0);
            const std::string when = "t = " + wholerun::fixed(t, 0) + " d, ";
            book.add(v.what,
                     when + "d = " + wholerun::fixed(d, 0) + " m, the river's share of Q over the last step",
                     (depleted(t) - depleted(t - kStep)) / kStep, flowOfAll(r, label, "riv") / Q,
                     v.shareBound, 4);
            // The heads of the well's row between the river and the well and
            // beyond it.
            std::vector<std::pair<double, double>> row;
            for (const Record& c : r.results(label))
                if (ModelRun::whole(c, "JZ") == wellRow)
                    row.emplace_back(ModelRun::number(c, "XM") - m.x0, ModelRun::number(c, "H"));
            for (double distance : {150.0, 600.0}) {
                const auto [x, h] = nearest(row, distance);
                const double r1 = std::fabs(x - d), r2 = x + d;
                const double reference =
                    Q / (4.0 * std::numbers::pi * T) *
                    (wellFunction(r1 * r1 * S / (4.0 * T * t)) - wellFunction(r2 * r2 * S / (4.0 * T * t)));
                book.add(v.what, when + "x = " + wholerun::fixed(x, 1) + " m, drawdown (m)", reference,
                         100.0 - h, v.headBound * reference + 2e-3);
            }
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Hantush's recharge mound

// The rise under a rectangle of 2a x 2b recharged at R from t = 0 in an
// aquifer of constant T and storage S (the linear form of Hantush's mound):
// h(x, y, t) = R t / (4 S) times the integral over u from 0 to 1 of
// [erf((a + x) / s) + erf((a - x) / s)] [erf((b + y) / s) + erf((b - y) /
// s)], s = sqrt(4 T t u / S), by Simpson's rule in sqrt(u) (the integrand
// is steep at u = 0 near the rectangle's edges).
double rechargeMound(double x, double y, double t, double a, double b, double R, double T, double S) {
    auto f = [&](double v) {
        if (v <= 0.0) {
            // The limit at u = 0: 2 inside, 1 on an edge, 0 outside, each way.
            auto side = [](double c, double half) {
                return std::fabs(c) < half ? 2.0 : std::fabs(c) == half ? 1.0 : 0.0;
            };
            return side(x, a) * side(y, b) * 0.0;  // times 2 v = 0
        }
        const double s = std::sqrt(4.0 * T * t * v * v / S);
        return (std::erf((a + x) / s) + std::erf((a - x) / s)) *
               (std::erf((b + y) / s) + std::erf((b - y) / s)) * 2.0 * v;
    };
    const int n = 4000;
    const double h = 1.0 / n;
    double sum = f(0.0) + f(1.0);
    for (int k = 1; k < n; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * f(k * h);
    return R * t / (4.0 * S) * sum * h / 3.0;
}

// A quarter of the model, its western and southern edges (without
// boundaries: no flow) the rectangle's axes of symmetry: a = 100 m, b = 50
// m, R = 1e-6 m/s (`gwr` 1000, 86.4 mm/d, a recharge basin's) on the cells
// within x < a, y < b;
// the aquifer of Theis's well (T = 2e-3 m2/s), a specific storage of 1e-2
// 1/m (S = 0.2), heads of 100 m at the start. Cells of w to 300 m from the
// axes, then graded by 1.2 to beyond 1 km (at 20 days sqrt(4 T t / S) is
// 263 m). The rise at the cells' centres nearest the rectangle's centre,
// inside its long edge, beyond it, 200 m out along x and 100 m out along
// y after 5, 10 and 20 days (2.15 m at its centre after 20 days, where R t
// / S is 8.64 m), and nearest its corner. A magnifier of 2 x 2 x 2 over the
// four cells about the corner (its upper sub-layers taking their parents'
// recharge, the lower ones their share through the halves of both) leaves
// the rise as it is, the mean of the sub-layers about the corner within the
// bound as the cells'. The cells of 10 m lie within 4 mm (0.3 %), those of
// 5 m within 2 mm (bounds 1 % and 0.5 % and the results' 2 mm).
TEST(VerificationBook, HantushRechargeMound) {
    BookTable book("recharge-mound");
    const double a = 100.0, b = 50.0, R = 1e-6 * kDay, T = 2e-3 * kDay, S = 0.2;
    // The mound's form: at the centre of a rectangle of many times sqrt(4
    // T t / S) the rise is R t / S.
    EXPECT_NEAR(rechargeMound(0.0, 0.0, 1e-3, a, b, R, T, S), R * 1e-3 / S, 1e-6 * R * 1e-3 / S);
    struct Variant {
        std::string what;
        double w, h;  // the cells' widths and heights near the rectangle
        int graded;
        std::string unit;
        double perDay, share;
        bool magnifier = false;
    };
    const std::vector<Variant> variants = {
        {"cells of 10 m, days", 10.0, 10.0, 16, "day", 1.0, 0.01},
        {"cells of 5 m, days", 5.0, 5.0, 20, "day", 1.0, 0.005},
        {"cells of 10 m x 5 m", 10.0, 5.0, 16, "day", 1.0, 0.01},
        {"cells of 10 m, hours", 10.0, 10.0, 16, "hour", 24.0, 0.01},
        {"cells of 10 m, a magnifier 2 x 2 x 2 over the corner", 10.0, 10.0, 16, "day", 1.0, 0.01, true}};
    const std::vector<double> days = {5.0, 10.0, 20.0};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        auto widths = [&v](double w) {
            std::vector<double> d(static_cast<size_t>(std::lround(300.0 / w)), w);
            double g = w;
            for (int k = 0; k < v.graded; ++k) d.push_back(g *= 1.2);
            return d;
        };
        Model m = wholerun::steadyStrip(1);
        m.dx = widths(v.w);
        m.dy = widths(v.h);
        m.columns = static_cast<int>(m.dx.size());
        m.rows = static_cast<int>(m.dy.size());
        const int inX = static_cast<int>(std::lround(a / v.w)), inY = static_cast<int>(std::lround(b / v.h));
        // The rows run from the model's origin northward: the axis y = 0 is
        // the southern edge.
        m.cell = [inX, inY](int is, int jz, int) {
            NamedRow c = wholerun::stripCell();
            c["HAN"] = "100.00";
            c["S0EXP"] = "-2";
            c["GWR"] = is <= inX && jz <= inY ? "1000.0" : "0.0";
            return c;
        };
        if (v.magnifier) {
            magnifier(m, "cor", 2, 2, 2, inX, inX + 1);
            wholerun::NamedRow& box = m.tables["lupe"].rows.front();
            box["J1"] = std::to_string(inY);
            box["J2"] = std::to_string(inY + 1);
        }
        // No boundary: the model's tables of boundaries are left out.
        Model run = transientIn(m, v.unit, v.perDay, days, 0.1);
        std::erase_if(run.control, [](const projecttest::ControlRow& c) {
            return c.keyword == "#rast-d" || c.keyword == "#rabe-d";
        });
        run.tables.erase("rast");
        run.tables.erase("rabe");
        const ModelRun r = wholerun::runModel(run, "book_mound");
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : days) {
            const std::string label = wholerun::fixed(t * v.perDay, 0);
            std::vector<std::tuple<double, double, double>> cells;
            for (const Record& c : r.results(label)) {
                const int is = ModelRun::whole(c, "IS"), jz = ModelRun::whole(c, "JZ");
                if (v.magnifier && is >= inX && is <= inX + 1 && jz >= inY && jz <= inY + 1) continue;
                cells.emplace_back(ModelRun::number(c, "XM") - m.x0, ModelRun::number(c, "YM") - m.y0,
                                   ModelRun::number(c, "H"));
            }
            // The magnifier's sub-cells in place of their parents, each
            // column of two sub-layers by the mean of their heads (the upper
            // one takes the recharge, the lower one its share through their
            // halves).
            std::map<std::pair<int, int>, std::vector<double>> columns;
            if (v.magnifier)
                for (const Record& c : r.results(label, "res1")) {
                    std::vector<double>& p = columns[{ModelRun::whole(c, "IS"), ModelRun::whole(c, "JZ")}];
                    if (p.empty())
                        p = {ModelRun::number(c, "XM") - m.x0, ModelRun::number(c, "YM") - m.y0, 0.0};
                    p[2] += ModelRun::number(c, "H") / 2.0;
                }
            for (const auto& [key, p] : columns) cells.emplace_back(p[0], p[1], p[2]);
            ASSERT_FALSE(cells.empty()) << r.report();
            for (auto [px, py] : {std::pair{0.0, 0.0}, std::pair{a - 1.0, 0.0}, std::pair{a + 1.0, 0.0},
                                  std::pair{2.0 * a, 0.0}, std::pair{0.0, 2.0 * b},
                                  std::pair{a - 1.0, b - 1.0}, std::pair{a + 1.0, b + 1.0}}) {
                auto best = cells.front();
                for (const auto& c : cells)
                    if (std::hypot(std::get<0>(c) - px, std::get<1>(c) - py) <
                        std::hypot(std::get<0>(best) - px, std::get<1>(best) - py))
                        best = c;
                const auto [x, y, head] = best;
                const double reference = rechargeMound(x, y, t, a, b, R, T, S);
                book.add(v.what,
                         "t = " + wholerun::fixed(t, 0) + " d, x = " + wholerun::fixed(x, 1) +
                             " m, y = " + wholerun::fixed(y, 1) + " m, rise (m)",
                         reference, head - 100.0, v.share * reference + 2e-3);
            }
        }
    }
    book.keep();
}

}  // namespace
