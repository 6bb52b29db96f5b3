// Whole runs of small models whose cells lie where the keys of the engine
// and of its tables widen: columns 1,000 and beyond (four places) and
// layers 100 and beyond (three places). Each model is checked against its
// closed form: a strip's flow Q = K b W dh / L with its heads on the line,
// a column's resistances in series, a horizontal well's elements at their
// conductance by hand.
//
// The wide strip: 1,010 columns in rows of 10 m (10 m thick, kf 1e-4 m/s,
// confined), its first 994 columns 0.1 m wide and the last 16 dx wide
// (10 m, or 20 m in rows of 5 m), heads of 100 m and 90 m given in its end
// columns, which act on their outer faces: the strip's L = 99.4 m + 16 dx
// between them (259.4 m of cells of 10 m) carries per row K b dy dh / L and
// its heads fall on the line from the west face to the east face. The
// cells start on that line, so that the solver has only the magnifier's
// neighbourhood to settle. Its origin is at 0 m: the narrow columns' grid
// lines are single-precision coordinates, which at 4.5e6 m would be 0.5 m
// apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/pipe_well_strip.h"
#include "tests/support/saved_path_lines.h"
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
constexpr int kColumns = 1010, kNarrow = 994;
constexpr double kNarrowWidth = 0.1;

double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

using deepsection::magnifierRow;

// The length of the wide strip of cells dx wide beyond its narrow columns.
double stripLength(double dx) {
    return kNarrow * kNarrowWidth + (kColumns - kNarrow) * dx;
}

// The head at x from the wide strip's western face.
double stripLine(double dx, double x) {
    return 100.0 - 10.0 * x / stripLength(dx);
}

// The wide strip of rows rows, its wide cells dx along and dy across, with
// its given heads ("w<row>" and "e<row>") and the magnifier's row (none
// where it is empty), in a steady run to a balance error of 1e-3 %.
Model wideStrip(int rows, double dx, double dy, const NamedRow& lupe) {
    Model m = wholerun::steadyStrip(kColumns);
    m.x0 = m.y0 = 0.0;
    m.rows = rows;
    m.dx.assign(static_cast<size_t>(kNarrow), kNarrowWidth);
    m.dx.resize(static_cast<size_t>(kColumns), dx);
    m.dy.assign(static_cast<size_t>(rows), dy);
    const std::vector<double> x = wholerun::gridLines(0.0, m.dx);
    m.cell = [x, dx](int is, int, int) {
        NamedRow cell = wholerun::stripCell();
        cell["M1"] = "10.00";
        cell["HAN"] = wholerun::fixed(
            stripLine(dx, 0.5 * (x[static_cast<size_t>(is - 1)] + x[static_cast<size_t>(is)])), 3);
        return cell;
    };
    m.parameterFields = WHOLERUNFIELDS::parameterTable();
    for (auto& f : m.parameterFields)
        if (f.name == "HAN") f = {"HAN", 'N', 9, 3};
    m.control.push_back({"#epsst", "", "", "", "", "1.0", "-3"});
    for (int jz = 1; jz <= rows; ++jz) {
        wholerun::cellBoundary(m, "w" + std::to_string(jz), 1, jz, 1, "1", 100.0);
        wholerun::cellBoundary(m, "e" + std::to_string(jz), kColumns, jz, 1, "1", 90.0);
    }
    if (lupe.empty()) return m;
    m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), {lupe}};
    m.control.push_back({"#lupe", "r"});
    return m;
}

// A magnifier beyond column 999 leaves the wide strip its flow and its
// heads on the line: over part of the rows (3 x 3 and 3 x 3 x 2 over
// columns 1,000 to 1,005 of the middle row of three, each global cell
// beside it facing sub-cells whose centres lie upstream and downstream of
// its own), over the whole cross-section dividing the layers (1 x 1 x 2),
// and on cells of 20 m x 5 m, as without a magnifier. The strip carries
// K b W dh / L = 1e-4 x 10 x 30 x 10 / 259.4 m3/s = 99.923 m3/d in cells
// of 10 m (0.1 %); every head of the global cells and of the sub-cells lies
// on the line from 100 m at the west face to 90 m at the east face (2 mm),
// and the x-flows through the grid line east of column 1,002 (the
// magnifier's middle), global cells beside the magnifier and its
// sub-cells, add up to the strip's flow (0.1 %).
TEST(DeepWideGrids, AMagnifierBeyondColumn999LeavesTheStripItsFlowAndItsLine) {
    struct Case {
        const char* what;
        int rows, iteil, jteil, kteil, j1, j2;
        double dx, dy;
    };
    const Case cases[] = {
        {"no magnifier", 3, 1, 1, 1, 0, -1, 10.0, 10.0},
        {"3 x 3 over the middle row", 3, 3, 3, 1, 2, 2, 10.0, 10.0},
        {"3 x 3 x 2 over the middle row", 3, 3, 3, 2, 2, 2, 10.0, 10.0},
        {"1 x 1 x 2 over every row", 3, 1, 1, 2, 1, 3, 10.0, 10.0},
        {"3 x 3 over the middle row, cells of 20 m x 5 m", 3, 3, 3, 1, 2, 2, 20.0, 5.0},
    };
    constexpr int i1 = 1000, i2 = 1005;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool none = c.j1 > c.j2;
        const Model m =
            wideStrip(c.rows, c.dx, c.dy,
                      none ? NamedRow{} : magnifierRow(c.iteil, c.jteil, c.kteil, i1, i2, c.j1, c.j2));
        const ModelRun run = wholerun::runModel(m, "wide_magnifier_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        const double Q = 1e-4 * 10.0 * c.rows * c.dy * 10.0 / stripLength(c.dx) * kDay;
        if (c.dx == 10.0) {
            ASSERT_NEAR(Q, 99.923, 1e-3);
        }
        double in = 0.0, out = 0.0;
        for (const Record& r : run.results(kEnd, "rand"))
            (r.at("NAME").front() == 'w' ? in : out) += number(r, "QR");
        EXPECT_NEAR(in, Q, 1e-3 * Q) << run.report();
        EXPECT_NEAR(out, -Q, 1e-3 * Q) << run.report();
        const std::vector<std::string> tables =
            none ? std::vector<std::string>{"res0"} : std::vector<std::string>{"res0", "res1"};
        size_t fine = 0;
        for (const std::string& table : tables)
            for (const Record& r : run.results(kEnd, table)) {
                if (r.at("H").empty()) continue;
                fine += table == "res1" ? 1 : 0;
                EXPECT_NEAR(number(r, "H"), stripLine(c.dx, number(r, "XM") - m.x0), 2e-3)
                    << table << " cell " << r.at("IS") << " " << r.at("JZ") << " " << r.at("MG");
            }
        EXPECT_EQ(fine, static_cast<size_t>((i2 - i1 + 1) * std::max(0, c.j2 - c.j1 + 1) * c.iteil * c.jteil *
                                            c.kteil))
            << run.report();
        // The x-flows through the grid line east of column 1,002.
        const double section = stripLength(c.dx) - 8.0 * c.dx, subWidth = c.dx / c.iteil;
        double through = 0.0;
        for (const std::string& table : tables) {
            const bool main = table == "res0";
            const double width = main ? c.dx : subWidth;
            for (const Record& r : run.results(kEnd, table)) {
                if (r.at("H").empty() || std::fabs(number(r, "XM") - m.x0 + width / 2.0 - section) > 1e-3)
                    continue;
                const int jz = ModelRun::whole(r, "JZ");
                if (main && ModelRun::whole(r, "IS") == 1002 && jz >= c.j1 && jz <= c.j2) continue;
                through += number(r, "QXP");
            }
        }
        EXPECT_NEAR(through, Q, 1e-3 * Q) << run.report();
    }
}

// The column of 105 layers of 1 m (10 m x 10 m, kf 1e-4 m/s but 1e-6 m/s in
// layer 101, the top at 105 m), 8.64 m3/d injected into layer 1 and leaving
// through a head of 150 m given in layer 105.
constexpr int kDeepLayers = 105, kDividedLayer = 101;
Model deepColumn() {
    Model m = wholerun::steadyStrip(1);
    m.layers = kDeepLayers;
    m.width = 10.0;
    m.cell = [](int, int, int mg) {
        NamedRow c = wholerun::aquifer(kDeepLayers - mg, 1.0, "1.00", mg == kDividedLayer ? -6 : -4, 151.0);
        c["S0EXP"] = "-9";
        return c;
    };
    wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", 8.64);
    wholerun::cellBoundary(m, "bot", 1, 1, kDeepLayers, "1", 150.0);
    return m;
}

// A column of 105 layers of 1 m (10 m x 10 m, kf 1e-4 m/s but 1e-6 m/s in
// layer 101, confined below heads near 150 m, the top at 105 m), 8.64 m3/d
// (1e-4 m3/s, 1e-6 m/s over its 100 m2) injected into layer 1 and leaving
// through a head of 150 m given in layer 105, with layer 101 divided in two
// by a magnifier 1 x 1 x 2 over it alone and without one. A column of one
// cell in plan exchanges with its given head as through one face, kf b dy
// / (dx / 2) = 2e-4 m2/s: layer 105 stands 0.500 m above it. Between the
// centres of two layers their halves lie in series: 102 contacts of 1e4 s
// and the two beside layer 101 of 5e3 + 5e5 s, R = 2.03e6 s, so layer 1
// stands q R = 2.030 m above layer 105; under the magnifier the upper
// sub-layer stands 1e-6 x (5e3 + 2.5e5) = 0.255 m below layer 100, the
// lower 0.500 m below the upper and layer 102 0.255 m below the lower
// (2 mm, the solver's).
TEST(DeepWideGrids, AMagnifierInLayer101IsItsColumnsSeriesResistance) {
    constexpr int layers = kDeepLayers, divided = kDividedLayer;
    // The head of layer mg by hand: the resistances below its centre.
    auto hand = [&](int mg) {
        double r = 0.0;
        for (int k = mg; k < layers; ++k) r += (k == divided - 1 || k == divided) ? 5e3 + 5e5 : 1e4;
        return 150.5 + 1e-6 * r;
    };
    ASSERT_NEAR(hand(1) - hand(layers), 2.03, 1e-9);
    for (const bool magnified : {false, true}) {
        SCOPED_TRACE(magnified ? "layer 101 divided" : "undivided");
        Model m = deepColumn();
        if (magnified) {
            m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                                {magnifierRow(1, 1, 2, 1, 1, 1, 1, divided, divided)}};
            m.control.push_back({"#lupe", "r"});
        }
        const ModelRun run = wholerun::runModel(m, "deep_magnifier_column");
        ASSERT_EQ(run.status, 0) << run.report();
        std::vector<double> h(layers + 1, std::nan(""));
        for (const Record& r : run.results(kEnd))
            if (!r.at("H").empty()) h[static_cast<size_t>(ModelRun::whole(r, "MG"))] = number(r, "H");
        for (int mg : {1, 2, 99, 100, 102, 103, 105})
            EXPECT_NEAR(h[static_cast<size_t>(mg)], hand(mg), 2e-3) << mg;
        EXPECT_NEAR(number(run.where(kEnd, "rand", "NAME", "bot").at(0), "QR"), -8.64, 1e-3) << run.report();
        if (!magnified) {
            EXPECT_NEAR(h[divided], hand(divided), 2e-3);
            continue;
        }
        std::vector<std::pair<double, double>> sub;  // bottom, head of the magnifier's cells
        for (const Record& r : run.results(kEnd, "res1")) sub.push_back({number(r, "ZU"), number(r, "H")});
        ASSERT_EQ(sub.size(), 2u) << run.report();
        std::sort(sub.begin(), sub.end());
        EXPECT_NEAR(sub[0].first, 4.0, 1e-3);
        EXPECT_NEAR(sub[1].first, 4.5, 1e-3);
        EXPECT_NEAR(h[100] - sub[1].second, 0.255, 2e-3);
        EXPECT_NEAR(sub[1].second - sub[0].second, 0.500, 2e-3);
        EXPECT_NEAR(sub[0].second - h[102], 0.255, 2e-3);
    }
}

// ---------------------------------------------------------------------------
// A horizontal well at columns 1,000 to 1,005 and in layer 101

// A number of the console after a text, as the message writes it.
double after(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + what.size(), 40));
}

// The horizontal well's strips, each of three rows of 100 m with heads of
// 100 m (120 m in the deep one) given in its first and last columns in
// every layer, in a steady run over 1,000 days to a balance error of 1e-3
// %: the wide strip of 1,010 columns (its first 994 of 0.1 m), one layer
// from 60 m to 80 m, the well's elements along the middle row under
// columns 1,000 to 1,005 at 65 m; the deep strip of 11 columns and 105
// layers of 1 m (the top at 10 m, heads of 12 m), the elements under
// columns 4 to 8 in layer 101 (-91 m to -90 m) at -90.8 m. Each element
// 100 m of screen of 1e-3 m/s, the pipe's radius 0.1 m and roughness 1 mm.
// In another time unit (a word of `#time-unit`, perDay of it in a day) the
// span is 1,000 days in that unit; the rate stays in m3/d, the unit of the
// flows (`#q-unit`) whatever the time unit.
struct PipeCase {
    const char* what;
    int columns, narrow, layers, layer, first, last;
    double bottom, thickness, head, sohle, rate;
};

Model pipeModel(const PipeCase& c, const std::string& unit = "day", double perDay = 1.0) {
    Model m;
    m.name = "hfar";
    m.x0 = m.y0 = 0.0;
    m.columns = c.columns;
    m.rows = 3;
    m.layers = c.layers;
    m.dx.assign(static_cast<size_t>(c.narrow), kNarrowWidth);
    m.dx.resize(static_cast<size_t>(c.columns), 100.0);
    m.cell = [c](int, int, int mg) {
        return wholerun::aquifer(c.bottom - (mg - 1) * c.thickness, c.thickness, "1.00", -4, c.head);
    };
    wholerun::headsAtBothEnds(m, c.columns);
    for (auto* t : {&m.tables["rast"].rows, &m.tables["rabe"].rows}) {
        const std::vector<NamedRow> top = *t;
        for (NamedRow& r : *t) r["RANDWERT"] = r.count("RANDWERT") != 0 ? wholerun::fixed(c.head, 1) : "";
        for (int mg = 2; mg <= c.layers; ++mg)
            for (NamedRow r : top) {
                r["MG"] = std::to_string(mg);
                if (r.count("RANDWERT") != 0) r["RANDWERT"] = wholerun::fixed(c.head, 1);
                t->push_back(r);
            }
    }
    for (NamedRow& r : m.tables["rast"].rows) r.erase("RANDWERT");
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    rast.push_back({{"NAME", "hbr"},
                    {"IS", "0"},
                    {"JZ", "0"},
                    {"MG", "0"},
                    {"ART", "h"},
                    {"STEU", "q"},
                    {"ZEIT", "k"},
                    {"KFK", "1.00"},
                    {"KEK", "-3"},
                    {"D_R", "0.10"}});
    for (int is = c.first; is <= c.last; ++is)
        rast.push_back({{"NAME", "hbr"},
                        {"IS", std::to_string(is)},
                        {"JZ", "2"},
                        {"MG", std::to_string(c.layer)},
                        {"ART", "h"},
                        {"KFK", "1.00"},
                        {"KEK", "-3"},
                        {"D_R", "0.10"},
                        {"FL", "100.00"},
                        {"SOHLE", wholerun::fixed(c.sohle, 2)}});
    m.tables["rabe"].rows.push_back(
        {{"NAME", "hbr"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", wholerun::fixed(c.rate, 3)}});
    const double span = 1000.0 * perDay;
    m.control = wholerun::unitRun(unit, 0.0, span, span);
    m.control.insert(m.control.begin() + 1, {"#statio"});
    m.control.push_back({"#epsst", "", "", "", "", "1.0", "-3"});
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", wholerun::fixed(span, 0)}, {"RESULT", "1"}, {"RAND", "1"}}}};
    return m;
}

// The well takes its rate, each element in its own cell (its columns
// 1,000 to 1,005, its layer 101 in the table's records) takes C (HB - H)
// with its conductance by hand, C = 2 pi k fl / ln(dz / r), k the harmonic
// mean of the screen's and the aquifer's conductivity (1.818e-4 m/s), dz
// the layer's thickness (20 m: C = 1,863 m2/d; 1 m: C = 4,286 m2/d), r
// 0.1 m; the elements add up to the well's flow, the given heads bring it
// (0.1 %) and the run's balance error is below 0.005 % (0.003 % and
// 0.000 %).
TEST(DeepWideGrids, AHorizontalWellBeyondColumn999AndInLayer101TakesItsRateThroughItsElements) {
    const PipeCase cases[] = {
        {"columns 1,000 to 1,005", 1010, 994, 1, 1, 1000, 1005, 60.0, 20.0, 100.0, 65.0, -500.0},
        {"layer 101 of 105", 11, 0, 105, 101, 4, 8, 9.0, 1.0, 12.0, -90.8, -200.0},
    };
    const double k = 2.0 / (1.0 / 1e-3 + 1.0 / 1e-4);
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(c.thickness / 0.1) * kDay;  // m2/d
        const ModelRun run = wholerun::runModel(pipeModel(c), "far_pipe_well");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> rows = run.where("1000", "rbru", "NAME", "hbr");
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.last - c.first + 2)) << run.report();
        double sum = 0.0;
        for (int e = 0; e <= c.last - c.first; ++e) {
            const Record& r = rows[static_cast<size_t>(e)];
            EXPECT_EQ(ModelRun::whole(r, "IS"), c.first + e) << e;
            EXPECT_EQ(ModelRun::whole(r, "JZ"), 2) << e;
            EXPECT_EQ(ModelRun::whole(r, "MG"), c.layer) << e;
            const double q = number(r, "Q");
            sum += q;
            EXPECT_LT(q, 0.0) << e;
            EXPECT_NEAR(q, C * (number(r, "HB") - number(r, "H")), C * 1.1e-4 + 1e-5 * std::fabs(q)) << e;
        }
        const Record& well = rows.back();
        EXPECT_NEAR(number(well, "Q"), c.rate, 1e-3 * std::fabs(c.rate)) << run.report();
        EXPECT_NEAR(sum, number(well, "Q"), 1e-3 + 5e-6 * std::fabs(c.rate)) << run.report();
        double given = 0.0;
        for (const Record& r : run.where("1000", "rand", "NAME", "rnd")) given += number(r, "QR");
        EXPECT_NEAR(given, -c.rate, 1e-3 * std::fabs(c.rate)) << run.report();
        const size_t balance = run.console.rfind("Time-independent balance:");
        ASSERT_NE(balance, std::string::npos) << run.report();
        EXPECT_LT(std::fabs(after(run.console.substr(balance), "error")), 5e-3)
            << run.console.substr(balance, 200);
    }
}

// The deep strip's well at heads near 12 m, 120 m and 1,200 m above sea
// level (every elevation of the strip and its pipe raised by 108 m and by
// 1,188 m), asked for 240 m3/d, in days, hours and seconds (the rate and
// the table's flows in m3/d, the unit of the flows, in each). The strip is
// confined throughout and its pipe runs full, so neither raising it nor
// the time unit changes any of its flows: each element takes C (HB - H)
// with C = 4,286 m2/d by hand (to the table's decimals of HB and H, one of
// 0.0001 m near 12 m, 0.01 m near 1,200 m), and the flow it takes in days
// near 12 m at every height and in every time unit (1e-4 of the rate); the
// elements add up to the well's rate within 1e-4 of it, the given heads
// bring it and the steady run ends with a balance error below 0.005 %. A
// level near 120 m held to single precision moves by 7.6e-6 m, 0.03 m3/d
// through each element: the well took 199.94 of 200 m3/d and the run ended
// with the error stuck at 0.03 %.
TEST(DeepWideGrids, AHorizontalWellInLayer101TakesItsRateAtAnyHeight) {
    const double k = 2.0 / (1.0 / 1e-3 + 1.0 / 1e-4);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(1.0 / 0.1) * kDay;  // m2/d
    // The table's resolution of a value: half a unit of its last decimal.
    auto resolution = [](const Record& r, const std::string& field) {
        const std::string& text = r.at(field);
        const size_t point = text.find('.');
        const size_t end = text.find_last_of("0123456789");
        const int decimals = point == std::string::npos || end < point ? 0 : static_cast<int>(end - point);
        return 0.5 * std::pow(10.0, -decimals);
    };
    struct Unit {
        const char* word;
        double perDay;
    };
    std::vector<double> reference;  // the elements' flows in days near 12 m
    for (const Unit unit : {Unit{"day", 1.0}, Unit{"hour", 24.0}, Unit{"sec", kDay}}) {
        for (const double head : {12.0, 120.0, 1200.0}) {
            const double raised = head - 12.0;
            const PipeCase c{"layer 101 of 105", 11, 0, 105, 101, 4, 8, 9.0 + raised, 1.0, head, -90.8 + raised,
                             -240.0};
            SCOPED_TRACE(std::string(unit.word) + ", heads near " + wholerun::fixed(head, 0));
            const ModelRun run =
                wholerun::runModel(pipeModel(c, unit.word, unit.perDay), "far_pipe_well_height");
            ASSERT_EQ(run.status, 0) << run.report();
            const std::string end = wholerun::fixed(1000.0 * unit.perDay, 0);
            const std::vector<Record> rows = run.where(end, "rbru", "NAME", "hbr");
            ASSERT_EQ(rows.size(), static_cast<size_t>(c.last - c.first + 2)) << run.report();
            double sum = 0.0;
            for (int e = 0; e <= c.last - c.first; ++e) {
                const Record& r = rows[static_cast<size_t>(e)];
                EXPECT_EQ(ModelRun::whole(r, "IS"), c.first + e) << e;
                EXPECT_EQ(ModelRun::whole(r, "MG"), c.layer) << e;
                const double q = number(r, "Q");  // m3/d
                sum += q;
                EXPECT_LT(q, 0.0) << e;
                EXPECT_NEAR(q, C * (number(r, "HB") - number(r, "H")),
                            C * (resolution(r, "HB") + resolution(r, "H")) + 1e-5 * std::fabs(q))
                    << e;
                if (reference.size() < static_cast<size_t>(c.last - c.first + 1)) {
                    reference.push_back(q);
                } else {
                    EXPECT_NEAR(q, reference[static_cast<size_t>(e)], 1e-4 * std::fabs(c.rate)) << e;
                }
            }
            const Record& well = rows.back();
            EXPECT_NEAR(number(well, "Q"), c.rate, 1e-4 * std::fabs(c.rate)) << run.report();
            EXPECT_NEAR(sum, c.rate, 1e-4 * std::fabs(c.rate)) << run.report();
            double given = 0.0;
            for (const Record& r : run.where(end, "rand", "NAME", "rnd")) given += number(r, "QR");
            EXPECT_NEAR(given, -c.rate, 1e-4 * std::fabs(c.rate)) << run.report();
            const size_t balance = run.console.rfind("Time-independent balance:");
            ASSERT_NE(balance, std::string::npos) << run.report();
            EXPECT_LT(std::fabs(after(run.console.substr(balance), "error")), 5e-3)
                << run.console.substr(balance, 200);
        }
    }
}

// ---------------------------------------------------------------------------
// Zones at column 1,000 and beyond and in a magnifier of layer 101

// An observation well of the global grid in the middle of its cell, and its
// steady reading (the readings table without a time).
void observationWell(Model& m, const std::string& name, int is, int mg, double head) {
    wholerun::Table& wells = m.tables["pest"];
    if (wells.fields.empty()) wells.fields = WHOLERUNFIELDS::observationWells();
    wells.rows.push_back({{"NAME_EXT", name},
                          {"X", wholerun::fixed(m.centreX(is), 2)},
                          {"Y", wholerun::fixed(m.centreY(1), 2)},
                          {"LUPE", "0"},
                          {"IS", std::to_string(is)},
                          {"JZ", "1"},
                          {"MG", std::to_string(mg)},
                          {"WEIGHT", "1"}});
    wholerun::Table& readings = m.tables["pebe"];
    if (readings.fields.empty())
        readings.fields = {{"NAME_EXT", 'C', 16}, {"DATUM", 'D', 8},       {"H", 'N', 12, 4},
                           {"BEW", 'C', 1},       {"WICHTUNG", 'N', 6, 2}, {"COM", 'C', 20}};
    readings.rows.push_back({{"NAME_EXT", name}, {"H", wholerun::fixed(head, 4)}, {"WICHTUNG", "1.00"}});
}

// The zone table's rows and the conductivity factors (bounds 0.1 and 10,
// or held at the factor where fixed), an identification where identify.
struct Zone {
    NamedRow cell;  // LUPE, IS, JZ, MG and NAMKF
    double f;
    bool fixed = false;
};
void zones(Model& m, const std::vector<Zone>& list, bool identify) {
    m.tables["zone"] = {WHOLERUNFIELDS::zoneTable(), {}};
    m.tables["kf-i"] = {WHOLERUNFIELDS::identificationFactors(), {}};
    for (const Zone& z : list) {
        m.tables["zone"].rows.push_back(z.cell);
        const std::string f = wholerun::fixed(z.f, 4);
        m.tables["kf-i"].rows.push_back({{"NAME", z.cell.at("NAMKF")},
                                         {"F", f},
                                         {"FMIN", z.fixed ? f : "0.1000"},
                                         {"FMAX", z.fixed ? f : "10.0000"}});
    }
    for (projecttest::ControlRow& r : m.control)
        if (r.keyword == "#epsst") r.exp = "-7";
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    for (const char* k : {"#pest-d", "#pebe-d", "#zone"}) m.control.push_back({k, "r"});
    m.control.push_back({"#kf-ide", "r", "", identify ? "do" : ""});
    m.control.push_back({"#epsg", "", "", "", "", "1", "-4"});
    m.control.push_back({"#epsp", "", "", "", "", "1", "-4"});
}

// The factor of a zone in the identification's optimum.
double fittedFactor(const ModelRun& run, const std::string& zone) {
    const size_t at = run.console.find("The objective function has an optimum for the");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no optimum listed " << run.report();
        return std::nan("");
    }
    std::smatch match;
    const std::string listing = run.console.substr(at);
    if (std::regex_search(listing, match, std::regex("kf-" + zone + " +([0-9.]+)")))
        return std::stod(match[1]);
    ADD_FAILURE() << "no factor of " << zone << " listed:\n" << listing.substr(0, 600);
    return std::nan("");
}

// The wide strip of one row, cells 1,000 to 1,005 of the zone "zfar": each
// cell a resistance dx / (f K b w) in series (9,940 s for the 994 narrow
// columns, 1e3 s for a cell of 10 m, 500 s at f = 2), the given heads on
// the end faces, so that at f = 2 the strip carries 10 m / 22,940 s and
// every cell's centre stands below 100 m by that flow times the
// resistance up to it. The forward run at factor 2 holds those heads
// (2 mm) and the flow (0.1 %); readings at columns 998 and 1,008 of those
// heads give back the factor 2 to an identification from 1 (0.5 %).
TEST(DeepWideGrids, AZoneBeyondColumn999TakesItsFactorAndIsFittedThere) {
    const std::vector<double> dx = [] {
        std::vector<double> w(static_cast<size_t>(kNarrow), kNarrowWidth);
        w.resize(static_cast<size_t>(kColumns), 10.0);
        return w;
    }();
    auto resistance = [&](int is, double f) {
        return dx[static_cast<size_t>(is - 1)] / ((is >= 1000 && is <= 1005 ? f : 1.0) * 1e-4 * 10.0 * 10.0);
    };
    auto hand = [&](int is, double f) {
        double total = 0.0, before = 0.0;
        for (int k = 1; k <= kColumns; ++k) total += resistance(k, f);
        for (int k = 1; k < is; ++k) before += resistance(k, f);
        return 100.0 - 10.0 / total * (before + 0.5 * resistance(is, f));
    };
    for (const bool identify : {false, true}) {
        SCOPED_TRACE(identify ? "identified from 1" : "forward at 2");
        Model m = wideStrip(1, 10.0, 10.0, {});
        std::vector<Zone> list;
        for (int is = 1000; is <= 1005; ++is)
            list.push_back(
                {{{"LUPE", "0"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", "zfar"}},
                 identify ? 1.0 : 2.0});
        zones(m, list, identify);
        for (int is : {998, 1008}) observationWell(m, "ow" + std::to_string(is), is, 1, hand(is, 2.0));
        const ModelRun run = wholerun::runModel(m, "wide_zone");
        ASSERT_EQ(run.status, 0) << run.report();
        if (identify) {
            EXPECT_NEAR(fittedFactor(run, "zfar"), 2.0, 0.01) << run.report();
            continue;
        }
        double in = 0.0;
        for (const Record& r : run.where(kEnd, "rand", "NAME", "w1")) in += number(r, "QR");
        EXPECT_NEAR(in, 10.0 / 22940.0 * kDay, 1e-3 * 10.0 / 22940.0 * kDay) << run.report();
        for (const Record& r : run.results(kEnd)) {
            const int is = ModelRun::whole(r, "IS");
            if (is < 990) continue;
            EXPECT_NEAR(number(r, "H"), hand(is, 2.0), 2e-3) << "column " << is;
        }
    }
}

// Observation wells of the wide strip at Gauss-Kruger coordinates (the
// origin at 4,500,000 m / 5,600,000 m), each at the centre of its cell as
// its x and y give it: column 500 of 0.1 m (x 4,500,049.95 m) and columns
// 998 and 1,008 of 10 m. Each lands in its own cell (IS and JZ of
// error.dbf) and reads that cell's head: its reading, the head on the
// strip's line from 100 m to 90 m at the cell's centre by hand, leaves an
// RMSE below 2 mm, and the cell's own head lies on the line (2 mm). In
// single precision the x of column 500 is 4,500,050.0 m, the grid line to
// column 501; error.dbf writes each well's x and y as given.
TEST(DeepWideGrids, ObservationWellsAtGaussKrugerCoordinatesReadTheirOwnCells) {
    Model m = wideStrip(1, 10.0, 10.0, {});
    m.x0 = 4500000.0;
    m.y0 = 5600000.0;
    const std::vector<double> x = wholerun::gridLines(0.0, m.dx);
    auto line = [&](int is) {
        return stripLine(10.0, 0.5 * (x[static_cast<size_t>(is - 1)] + x[static_cast<size_t>(is)]));
    };
    const std::vector<int> columns{500, 998, 1008};
    for (int is : columns) observationWell(m, "ow" + std::to_string(is), is, 1, line(is));
    // Read at the run's end; the run goes over time from heads that already
    // stand on the line, so that its statistics are written.
    for (NamedRow& r : m.tables["pebe"].rows) r["DATUM"] = "20200201";
    std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#statio"; });
    m.control.push_back({"#pest-d", "r"});
    m.control.push_back({"#pebe-d", "r"});
    const ModelRun run = wholerun::runModel(m, "wide_gauss_krueger_wells");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "error.dbf");
    ASSERT_EQ(rows.size(), columns.size()) << run.report();
    for (int is : columns) {
        SCOPED_TRACE("column " + std::to_string(is));
        const Record* found = nullptr;
        for (const Record& r : rows)
            if (r.at("PNAME") == "ow" + std::to_string(is)) found = &r;
        ASSERT_NE(found, nullptr) << run.report();
        EXPECT_EQ(ModelRun::whole(*found, "IS"), is);
        EXPECT_EQ(ModelRun::whole(*found, "JZ"), 1);
        EXPECT_LT(ModelRun::number(*found, "RMSE"), 2e-3);
        // The table writes the place as the well's table gave it (column
        // 500's centre 4,500,049.950 m, which single precision holds as
        // 4,500,050.0).
        EXPECT_NEAR(ModelRun::number(*found, "X"), m.centreX(is), 1e-3);
        EXPECT_NEAR(ModelRun::number(*found, "Y"), m.centreY(1), 1e-3);
        // error.txt's rows of the well alike, with two decimals.
        const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
        EXPECT_NE(listing.find(wholerun::fixed(m.centreX(is), 2) + "  " + wholerun::fixed(m.centreY(1), 2)),
                  std::string::npos)
            << listing;
    }
    int seen = 0;
    for (const Record& r : run.results(kEnd)) {
        const int is = ModelRun::whole(r, "IS");
        if (std::find(columns.begin(), columns.end(), is) == columns.end()) continue;
        ++seen;
        EXPECT_NEAR(number(r, "H"), line(is), 2e-3) << "column " << is;
    }
    EXPECT_EQ(seen, static_cast<int>(columns.size())) << run.report();
}

// The column of 105 layers with layer 101 divided in two, the upper
// sub-layer (the magnifier's layer 1) of the zone "zsub" and layer 103 of
// "zdeep", each at factor 2: the upper sub-layer's conductivity 2e-6 m/s,
// layer 103's 2e-4 m/s. The series by hand: layer 100 to the upper
// sub-layer 5e3 + 1.25e5 s, on to the lower 1.25e5 + 2.5e5 s, on to layer
// 102 2.5e5 + 5e3 s, layer 102 to 103 and 103 to 104 5e3 + 2.5e3 s each,
// 1e4 s between the others, the half face to the given head 0.500 m: every
// layer's head and the sub-layers' (2 mm). Readings in layers 1 and 102 of
// those heads give back the factor 2 of zsub to an identification from 1,
// zdeep held at 2 (0.5 %).
TEST(DeepWideGrids, AZoneOfAMagnifiersCellInLayer101TakesItsFactorAndIsFittedThere) {
    constexpr int layers = kDeepLayers, divided = kDividedLayer;
    // The resistance between the centres of layer k and the layer below
    // (layer 101 as a whole, s), and the heads by hand.
    auto half = [](int k) { return 0.5 / (k == divided ? 1e-6 : k == 103 ? 2e-4 : 1e-4); };
    const double upper = 0.25 / 2e-6, lower = 0.25 / 1e-6;
    auto hand = [&](int mg) {
        double r = 0.0;
        for (int k = mg; k < layers; ++k) {
            if (k == divided - 1)
                r += half(k) + upper;
            else if (k == divided)
                r += lower + half(k + 1);
            else
                r += half(k) + half(k + 1);
        }
        return 150.5 + 1e-6 * (r + (mg <= divided - 1 ? upper + lower : 0.0));
    };
    const double h102 = hand(102), hLower = h102 + 1e-6 * (lower + half(102)),
                 hUpper = hLower + 1e-6 * (lower + upper);
    ASSERT_NEAR(hand(100) - hUpper, 1e-6 * (5e3 + 1.25e5), 1e-9);
    for (const bool identify : {false, true}) {
        SCOPED_TRACE(identify ? "identified from 1" : "forward at 2");
        Model m = deepColumn();
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(),
                            {magnifierRow(1, 1, 2, 1, 1, 1, 1, divided, divided)}};
        m.control.push_back({"#lupe", "r"});
        m.control.push_back({"#epsst", "", "", "", "", "1.0", "-3"});
        zones(m,
              {{{{"LUPE", "1"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", "zsub"}},
                identify ? 1.0 : 2.0},
               {{{"LUPE", "0"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "103"}, {"NAMKF", "zdeep"}}, 2.0, true}},
              identify);
        for (int mg : {1, 102}) observationWell(m, "ow" + std::to_string(mg), 1, mg, hand(mg));
        const ModelRun run = wholerun::runModel(m, "deep_zone");
        ASSERT_EQ(run.status, 0) << run.report();
        if (identify) {
            EXPECT_NEAR(fittedFactor(run, "zsub"), 2.0, 0.01) << run.report();
            continue;
        }
        std::vector<double> h(layers + 1, std::nan(""));
        for (const Record& r : run.results(kEnd))
            if (!r.at("H").empty()) h[static_cast<size_t>(ModelRun::whole(r, "MG"))] = number(r, "H");
        for (int mg : {1, 99, 100, 102, 103, 104, 105})
            EXPECT_NEAR(h[static_cast<size_t>(mg)], hand(mg), 2e-3) << mg;
        const std::vector<Record> sub = run.results(kEnd, "res1");
        ASSERT_EQ(sub.size(), 2u) << run.report();
        for (const Record& r : sub) {
            const bool top = ModelRun::whole(r, "MG") == 1;
            EXPECT_NEAR(number(r, "ZU"), top ? 4.5 : 4.0, 1e-3) << r.at("MG");
            EXPECT_NEAR(number(r, "H"), top ? hUpper : hLower, 2e-3) << r.at("MG");
        }
    }
}

// ---------------------------------------------------------------------------
// The soil-water recharge of 1,010 columns

// The recharge page's worked day on every cell of a row of 1,010 cells of
// 10 m x 10 m (kf 1e-2 m/s, bottom 0 m, 20 m thick, each holding its head
// of 15 m below its ground at 20 m, medium sand `mS` over `mS`, land use 3,
// no sealing, `gwquer` 0), in steps of a day from 31 October 2021: the
// first two days without rain and 0.5 mm of potential evapotranspiration
// bring no recharge; on 2 November, 600 mm of rain, the zones end full and
// the rest is the day's recharge, 2.82237 + 93.5 + 110 + 600 - 0.25658 -
// 693.5 = 112.56579 mm, 11.2566 m3/d on each cell's 100 m2. Every column's
// QGN of that step holds it, the first columns and those beyond 999 alike,
// none on the day before, and the step's balance books the row's
// 1,010 x 11.256579 = 11,369.145 m3/d, the run's a third of it over its
// three days.
TEST(DeepWideGrids, EveryOneOf1010ColumnsTakesTheSoilWaterBalancesDay) {
    Model m;
    m.name = "soil";
    m.columns = kColumns;
    m.width = 10.0;
    m.x0 = m.y0 = 0.0;
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -2, 15.0);
        c["S0EXP"] = "-5";
        return c;
    };
    m.control = wholerun::calendarRun("20211031", "20211103");
    for (projecttest::ControlRow& r : m.control)
        if (r.keyword == "#dtmax") r = {"#dtmax", "", "", "", "", "1.0000"};
    for (const char* keyword : {"#rast-d", "#rabe-d", "#terrai", "#klima", "#vermo", "#rmaske"})
        m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(),
                        {{{"DATUM", "20211102"}, {"RESULT", "1"}, {"RAND", "0"}},
                         {{"DATUM", "20211103"}, {"RESULT", "1"}, {"RAND", "0"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    wholerun::Table terrain{{{"LUPE", 'C', 1},
                             {"IS", 'N', 4},
                             {"JZ", 'N', 4},
                             {"MG", 'N', 3},
                             {"GEL", 'N', 8, 2},
                             {"IGWF", 'N', 8}},
                            {}};
    for (int is = 1; is <= kColumns; ++is) {
        wholerun::addBoundary(
            m, {{"NAME", "fix"}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
            "15.000", "20211031");
        terrain.rows.push_back(
            {{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"GEL", "20.00"}, {"IGWF", "1"}});
    }
    m.tables["terr"] = terrain;
    m.tables["verm"] = {{{"IGWF", 'N', 4},
                         {"DATUM", 'D', 8},
                         {"BART1", 'C', 6},
                         {"BART2", 'C', 6},
                         {"NART", 'N', 3},
                         {"RDF", 'N', 6, 1},
                         {"GWQUER", 'N', 8, 1}},
                        {{{"IGWF", "1"},
                          {"BART1", "mS"},
                          {"BART2", "mS"},
                          {"NART", "3"},
                          {"RDF", "0.0"},
                          {"GWQUER", "0.0"}}}};
    wholerun::Table climate{
        {{"IKLIM", 'N', 4}, {"DATUM", 'D', 8}, {"PM_KORR", 'N', 10, 2}, {"ETP", 'N', 10, 2}}, {}};
    for (const auto& [date, rain] :
         {std::pair{"20211031", 0.0}, {"20211101", 0.0}, {"20211102", 600.0}, {"20211103", 0.0}})
        climate.rows.push_back(
            {{"IKLIM", "1"}, {"DATUM", date}, {"PM_KORR", wholerun::fixed(rain, 2)}, {"ETP", "0.50"}});
    m.tables["klim"] = climate;
    const ModelRun run = wholerun::runModel(m, "wide_soil_recharge");
    ASSERT_EQ(run.status, 0) << run.report();
    const double day = 112.56579e-3 * 100.0;  // m3/d
    for (const auto& [label, expected] : {std::pair{"202111.02", 0.0}, {"202111.03", day}}) {
        SCOPED_TRACE(label);
        const std::vector<Record> cells = run.results(label);
        ASSERT_EQ(cells.size(), static_cast<size_t>(kColumns)) << run.report();
        std::vector<bool> seen(kColumns + 1, false);
        for (const Record& r : cells) {
            const int is = ModelRun::whole(r, "IS");
            ASSERT_TRUE(is >= 1 && is <= kColumns) << is;
            seen[static_cast<size_t>(is)] = true;
            const double q = r.at("QGN").empty() ? 0.0 : number(r, "QGN");
            EXPECT_NEAR(q, expected, 1e-4) << "column " << is;
        }
        EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), kColumns);
    }
    // The step's balance (the only step of recharge), then the run's, its
    // mean over the three days.
    const std::string protocol = run.protocol();
    const size_t step = protocol.find("Groundwater recharge"), whole = protocol.rfind("Groundwater recharge");
    ASSERT_NE(step, whole) << run.report();
    EXPECT_NEAR(after(protocol.substr(step), ":"), kColumns * day, 1e-5 * kColumns * day) << run.report();
    EXPECT_NEAR(after(protocol.substr(whole), ":"), kColumns * day / 3.0, 1e-5 * kColumns * day)
        << run.report();
}

// ---------------------------------------------------------------------------
// Path lines and the finite volumes' transport beyond column 999 and in
// layer 101

// The strips of the path lines and the transport (ne 0.2): the wide strip
// of one row, its heads of 100 m and 90 m on its end faces 259.4 m apart
// (q = K dh / L = 3.855e-6 m/s, v = q / ne = 1.666 m/d), a particle from
// the centre of column 1,000 (x = 154.4 m, at the layer's middle); and a
// section of 20 columns of 10 m in one row of 10 m and 105 layers of 1 m
// (the top at 105 m), heads of 120 m and 110 m on the end faces of every
// layer 200 m apart (q = 5e-6 m/s, v = 2.160 m/d), a particle from x = 50
// m in the middle of layer 101 (z = 4.5 m). The wide strip in three rows
// under a magnifier 3 x 3 over columns 1,000 to 1,005 of the middle row
// has the same flux, its particle starting in the middle row (y = 15 m),
// and so has the section under a magnifier 2 x 2 x 1 over columns 5 to 15
// of layer 101. The code of a particle's cell is magnifier x 100 + layer,
// the cell's layer in its own grid, from layer 100 on -(layer + 1000 x
// magnifier): 1 in the wide strip, 101 in its magnifier, -101 in layer 101
// of the global grid, and 101 in the magnifier there, whose one layer of
// its own is the global layer 101.
struct FarStrip {
    const char* what;
    bool deep;
    bool magnifier = false;  // the magnifier over the particle's way
    int code = 1;            // the code of the particle's cell on its way
};

Model farStrip(const FarStrip& c) {
    if (!c.deep)
        return c.magnifier ? wideStrip(3, 10.0, 10.0, magnifierRow(3, 3, 1, 1000, 1005, 2, 2))
                           : wideStrip(1, 10.0, 10.0, {});
    return deepsection::section(c.magnifier ? magnifierRow(2, 2, 1, 5, 15, 1, 1, 101, 101) : NamedRow{});
}

// The isochrone marks of the one particle, each checked on its line: x =
// x0 + v t (2e-4 of the way and 1 cm; v below 0 against the x axis), y0
// and z0 where given (1 cm), in the cell of the code; their count.
int marksOnItsLine(const SAVEDPATHLINES::PathLines& p, double v, double x0, double y0, std::optional<double> z0,
                   int code) {
    int isochrones = 0;
    for (int32_t k = 2; k <= p.marks; ++k) {
        if (!p.isochrone(k)) continue;
        ++isochrones;
        const double t = p.time(k), travelled = v * t;
        EXPECT_NEAR(p.x(1, k), x0 + travelled, 2e-4 * std::fabs(travelled) + 0.01) << t / kDay << " d";
        EXPECT_NEAR(p.y(1, k), y0, 0.01) << t / kDay << " d";
        if (z0) {
            EXPECT_NEAR(p.z(1, k), *z0, 0.01) << t / kDay << " d";
        }
        EXPECT_EQ(p.code(1, k), code) << t / kDay << " d";
    }
    return isochrones;
}

class DeepWideGridsPaths : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 32);
    }
};

// The particle keeps x = x0 + v t through the steady run of 31 days (its
// positions at the isochrones of 10, 20 and 30 days, 2e-4 of the way and
// 1 cm), its y and z where it started (1 cm): across columns 1,000 to
// 1,005 of the wide strip (49.96 m in 30 days, to x = 204.36 m in column
// 1,005) and through the magnifier over them, and along layer 101 of the
// section and through its magnifier, each mark in the code of its cell.
TEST_F(DeepWideGridsPaths, APathLineBeyondColumn999AndInLayer101KeepsXPlusVt) {
    const FarStrip cases[] = {{"columns 1,000 to 1,005", false, false, 1},
                              {"columns 1,000 to 1,005 under a magnifier 3 x 3", false, true, 101},
                              {"layer 101 of 105", true, false, -101},
                              {"layer 101 of 105 under a magnifier 2 x 2 x 1", true, true, 101}};
    for (const FarStrip& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = farStrip(c);
        const double v = c.deep ? 1e-4 * 10.0 / 200.0 / 0.2 : 1e-4 * 10.0 / stripLength(10.0) / 0.2;  // m/s
        const double x0 = c.deep ? 50.0 : kNarrow * kNarrowWidth + 5.5 * 10.0,
                     y0 = c.magnifier && !c.deep ? 15.0 : 5.0, z0 = c.deep ? 4.5 : 5.0;
        if (!c.deep) {
            ASSERT_NEAR(x0, 154.4, 1e-9);
        }
        deepsection::pathLine(m, x0, y0, z0);
        const ModelRun run = wholerun::runModel(m, "far_path_line");
        ASSERT_EQ(run.status, 0) << run.report();
        const SAVEDPATHLINES::PathLines p = SAVEDPATHLINES::read(run.folder / "save", kEnd);
        ASSERT_EQ(p.npts, 1) << run.report();
        EXPECT_EQ(marksOnItsLine(p, v, x0, y0, z0, c.code), 3) << run.report();
    }
}

// A start point given by its layer lies in that layer's cell, and under a
// magnifier in the highest sub-layer of that cell, whichever layer the
// magnifier's block begins with: the section's particle from x = 50 m, y =
// 5 m keeps x = x0 + v t (v = q / ne = 5e-6 / 0.2 m/s = 2.160 m/d: 21.6,
// 43.2 and 64.8 m at 10, 20 and 30 days) under magnifiers 2 x 2 over
// columns 5 to 15 of layer 1 (as the reference), 2, 99, 100 and 101,
// undivided or split in two sub-layers, and in layers 100 and 101 of a
// block of layers 99 to 101 split in two (its sub-layers 3 and 5 the
// highest of those layers, codes 103 and 105); without a magnifier layer
// 100 holds it (code -100). The point of a protection area from x = 140 m
// in layers 2 and 100 under their magnifiers goes back against the flow,
// x = x0 - v t (118.4, 96.8 and 75.2 m).
TEST_F(DeepWideGridsPaths, AStartByLayerInAMagnifierBelowLayer1TakesTheHighestSubLayerOfItsCell) {
    struct Case {
        int k1, k2, kteil, mg;  // the magnifier's block (k1 0: none), the start's layer
        int code;               // the code of the particle's cell on its way
        bool backward = false;  // a point of a protection area
    };
    const Case cases[] = {{1, 1, 1, 1, 101},    {1, 1, 2, 1, 101},     {2, 2, 1, 2, 101},
                          {2, 2, 2, 2, 101},    {99, 99, 1, 99, 101},  {99, 99, 2, 99, 101},
                          {100, 100, 1, 100, 101}, {100, 100, 2, 100, 101}, {101, 101, 1, 101, 101},
                          {101, 101, 2, 101, 101}, {99, 101, 2, 100, 103}, {99, 101, 2, 101, 105},
                          {0, 0, 1, 100, -100},  {2, 2, 2, 2, 101, true}, {100, 100, 1, 100, 101, true}};
    const double y0 = 5.0;  // m
    for (const Case& c : cases) {
        SCOPED_TRACE("magnifier of layers " + std::to_string(c.k1) + " to " + std::to_string(c.k2) + " by " +
                     std::to_string(c.kteil) + ", start in layer " + std::to_string(c.mg) +
                     (c.backward ? ", protection area" : ""));
        const double v = (c.backward ? -1.0 : 1.0) * 1e-4 * 10.0 / 200.0 / 0.2, x0 = c.backward ? 140.0 : 50.0;
        Model m = deepsection::section(c.k1 > 0 ? magnifierRow(2, 2, c.kteil, 5, 15, 1, 1, c.k1, c.k2) : NamedRow{});
        deepsection::pathLine(m, x0, y0, 0.0, c.mg, c.backward);
        const ModelRun run = wholerun::runModel(m, "layer_start");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.protocol().find("is outside"), std::string::npos) << run.report();
        const SAVEDPATHLINES::PathLines p = SAVEDPATHLINES::read(run.folder / "save", kEnd);
        ASSERT_EQ(p.npts, 1) << run.report();
        EXPECT_EQ(marksOnItsLine(p, v, x0, y0, std::nullopt, c.code), 3) << run.report();
    }
}

// The strip's transport run of ten days in steps of a day (of 24 hours in a
// run in hours), every cell at 0.5 kg/m3 at the start, the given heads'
// water at 0.5 kg/m3, results at 5 and 10 days.
Model uniformTransport(const FarStrip& c, bool hours) {
    const double f = hours ? 24.0 : 1.0;
    Model m = farStrip(c);
    const std::vector<NamedRow> nodes = m.tables["rast"].rows, values = m.tables["rabe"].rows;
    m.tables.erase("rast");
    m.tables.erase("rabe");
    m.tables.erase("rmas");
    m.control = wholerun::unitRun(hours ? "hour" : "day", 0.0, 10.0 * f, 1.0 * f);
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "1.0"});
    m.control.push_back({"#migrat", "", "", "", "1"});
    std::vector<std::pair<int, int>> cells;
    for (int mg = 1; mg <= m.layers; ++mg)
        for (int is = 1; is <= m.columns; ++is) cells.push_back({is, mg});
    transportrun::initialConcentrations(m, 1, cells, 0.5);
    for (size_t k = 0; k < nodes.size(); ++k)
        transportrun::node(m, nodes[k].at("NAME"), std::stoi(nodes[k].at("IS")), 1,
                           std::stoi(nodes[k].at("MG")), "1", {{0.0, std::stod(values[k].at("RANDWERT"))}},
                           {0.5});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    transportrun::outputTimes(m, {5.0 * f, 10.0 * f});
    transportrun::resultTimes(m, {5.0 * f, 10.0 * f});
    return m;
}

// A uniform concentration of 0.5 kg/m3 in every cell, the water entering
// at the given heads at 0.5 kg/m3, stays 0.5 kg/m3 (to the table's
// decimals, 5e-5) in every cell under the finite volumes over ten days, in
// days, in hours and saved on day 5 and continued from there: the 1,010
// columns of the wide strip and the 2,100 cells of the section of 105
// layers, those beyond column 999 and in layers 100 to 105 alike; every
// head stays on its strip's line (2 mm), and the mass in the aquifer at
// the end is the mass (ne + ns) V c at the start of the span the run
// computes plus what the sources and sinks brought (1e-5).
TEST_F(DeepWideGridsPaths, AUniformConcentrationBeyondColumn999AndInLayer101StaysUniform) {
    const FarStrip cases[] = {{"the wide strip", false}, {"the section of 105 layers", true}};
    for (const FarStrip& c : cases)
        for (const char* variant : {"days", "hours", "restarted on day 5"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + variant);
            const bool hours = std::string(variant) == "hours", restart = variant[0] == 'r';
            const double f = hours ? 24.0 : 1.0;
            const Model m = uniformTransport(c, hours);
            ModelRun run;
            if (!restart) {
                run = wholerun::runModel(m, "far_uniform_transport");
            } else {
                Model first = m;
                for (projecttest::ControlRow& r : first.control)
                    if (r.keyword == "#end") r.real = wholerun::fixed(5.0, 4);
                first.control.push_back({"#retten", "r"});
                first.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", wholerun::fixed(5.0, 4)}}}};
                run = wholerun::runModel(first, "far_uniform_restart");
                ASSERT_EQ(run.status, 0) << run.report();
                Model rest = m;
                rest.control.push_back({"#restar", "", "", "", "", wholerun::fixed(5.0, 4)});
                wholerun::runAgain(rest, run);
            }
            ASSERT_EQ(run.status, 0) << run.report();
            auto line = [&](double x) { return c.deep ? 120.0 - 10.0 * x / 200.0 : stripLine(10.0, x); };
            for (const double day : {5.0, 10.0}) {
                const std::string at = wholerun::fixed(day * f, 0);
                const std::vector<Record> records = run.results(at);
                ASSERT_EQ(records.size(), static_cast<size_t>(m.columns * m.layers)) << run.report();
                for (const Record& r : records) {
                    EXPECT_NEAR(number(r, "RH1"), 0.5, 5e-5)
                        << "cell " << r.at("IS") << " " << r.at("MG") << " at " << at;
                    EXPECT_NEAR(number(r, "H"), line(number(r, "XM")), 2e-3)
                        << "cell " << r.at("IS") << " " << r.at("MG") << " at " << at;
                }
            }
            double volume = 0.0;
            const std::vector<double> widths = m.columnWidths();
            for (int is = 1; is <= m.columns; ++is)
                volume += widths[static_cast<size_t>(is - 1)] * 10.0 * (c.deep ? 105.0 : 10.0);
            const double initial = 0.4 * volume * 0.5;
            const transportrun::MassBalance b = transportrun::lastBalance(run.console);
            EXPECT_NEAR(b.mass - b.sources - b.sinks + b.stagnant, initial, 1e-5 * initial) << run.report();
        }
}

}  // namespace
