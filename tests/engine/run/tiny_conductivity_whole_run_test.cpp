// Whole runs of a confined strip whose conductivity lies far below 1e-15
// m/s (with #kfmin lowered to 1e-30), transient and steady, against the
// closed form of the strip and against the same strip of ordinary
// conductivity: the heads of a strip depend on the ratio of its
// conductivity to its storage, never on their scale.
//
// The strip: 10 columns of 100 m in one row, one layer from 0 to 50 m (the
// heads near 100 m keep it confined), kf = S0 (1/m) = 10^ke, every head
// 99.1 m at the start, 100 m on the west face of column 1 and 99 m on the
// east face of column 10 (a given head in an end cell acts on its outer
// face). Steady, the heads lie on the line between the faces, h_i = 100 -
// 0.1 (i - 0.5): 99.95 in column 1 to 99.05 in column 10, and the strip
// carries q = K b W dh / L = kf x 50 m x 100 m x 1 m / 1,000 m = kf x 5 m3/s
// = kf x 432,000 m3/d (the kf the flow equations take: the cells' own down
// to #kfmin, 1e-15 at least where #kfmin is not lowered). The transient run
// over January 2020 in steps of a day settles the strip (its slowest decay
// K / S0 x pi^2 / L^2 = 1e-5 1/s, a factor 1 / (1 + 0.85) a step) and, after
// its first day, holds the heads that the strip of 1e-4 m/s holds then.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/direct_solve.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;

constexpr int kColumns = 10;
constexpr double kWest = 100.0, kEast = 99.0, kStart = 99.1;
// m3/d per m/s of conductivity: b W dh / L in a day.
constexpr double kFlowPerConductivity = 50.0 * 100.0 * (kWest - kEast) / 1000.0 * 86400.0;

struct TinyCase {
    const char* name;
    int ke;            // kf = S0 = 10^ke
    bool lowered;      // #kfmin 1e-30
    double flowingKf;  // the kf the flows take, m/s
};

void PrintTo(const TinyCase& c, std::ostream* os) {
    *os << c.name;
}

const TinyCase kCases[] = {
    {"Ordinary1em4", -4, false, 1e-4},
    {"Lowered1em11", -11, true, 1e-11},
    {"Lowered1em14", -14, true, 1e-14},
    {"Lowered1em15", -15, true, 1e-15},
    {"Lowered1em16", -16, true, 1e-16},
    {"Lowered1em20", -20, true, 1e-20},
    {"Lowered1em25", -25, true, 1e-25},
    {"Lowered1em30", -30, true, 1e-30},
    // Without #kfmin the build raises 1e-16 to 1e-15 (PAVIER 145), its
    // storage alike: the strip of 1e-15.
    {"Raised1em16", -16, false, 1e-15},
};

Model strip(const TinyCase& c, bool steady) {
    Model m = wholerun::steadyStrip(kColumns);
    const int ke = c.ke;
    m.cell = [ke](int, int, int) {
        wholerun::NamedRow r = wholerun::aquifer(0.0, 50.0, "1.00", ke, kStart);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(ke);
        return r;
    };
    if (steady) {
        m.control.push_back({"#epsst", "", "", "", "", "0.01"});
    } else {
        std::erase_if(m.control, [](const wholerun::ControlRow& r) { return r.keyword == "#statio"; });
        for (wholerun::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
        const wholerun::NamedRow firstDay = {{"DATUM", "20200102"}, {"RESULT", "1"}, {"RAND", "1"}};
        m.tables["rmas"].rows.insert(m.tables["rmas"].rows.begin(), firstDay);
    }
    if (c.lowered) m.control.push_back({"#kfmin", "", "", "", "", "1", "-30"});
    wholerun::faceHeads(m, kWest, kEast);
    return m;
}

// The last inflow of the run's balance ("sources rate per time step", m3/d),
// as the listing gives it, with its exponent.
double lastInflow(const ModelRun& run) {
    const std::string key = "sources rate per time step";
    const size_t at = run.console.rfind(key);
    if (at == std::string::npos) return std::nan("");
    const size_t colon = run.console.find(':', at);
    return colon == std::string::npos ? std::nan("") : std::strtod(run.console.c_str() + colon + 1, nullptr);
}

std::vector<double> heads(const ModelRun& run, const std::string& label) {
    std::vector<double> h;
    for (int is = 1; is <= kColumns; ++is) h.push_back(ModelRun::number(run.cell(label, is, 1, 1), "H"));
    return h;
}

// The strip of 1e-4 m/s (and S0 1e-4 1/m), run once: its heads after the
// first day. It carries 43.2 m3/d through each face, and its first day has
// moved the head of column 5 off the start and not yet to the line (99.55 m).
const std::vector<double>& referenceFirstDay() {
    static const std::vector<double> day = [] {
        const ModelRun reference = wholerun::runModel(strip(kCases[0], false), "tiny_reference");
        EXPECT_EQ(reference.status, 0) << reference.report();
        if (reference.status != 0) return std::vector<double>{};
        EXPECT_NEAR(ModelRun::number(reference.where("202002.01", "rand", "NAME", "spl").at(0), "QR"), 43.2, 0.05);
        EXPECT_NEAR(ModelRun::number(reference.where("202002.01", "rand", "NAME", "spr").at(0), "QR"), -43.2, 0.05);
        std::vector<double> h = heads(reference, "202001.02");
        EXPECT_GT(h[4] - kStart, 0.05);
        EXPECT_GT(99.55 - h[4], 0.05);
        return h;
    }();
    return day;
}

class TinyConductivity : public ::testing::TestWithParam<TinyCase> {};

// Steady and transient, the heads on the line between the faces to the
// millimetre and the inflow q = kf x 432,000 m3/d to 0.1 %; after the first
// day the transient heads of the strip of 1e-4 m/s.
TEST_P(TinyConductivity, StripIsLinearAndCarriesItsFlowAtEveryScale) {
    const TinyCase& c = GetParam();
    const double q = c.flowingKf * kFlowPerConductivity;
    const std::vector<double>& firstDay = referenceFirstDay();
    ASSERT_EQ(firstDay.size(), static_cast<size_t>(kColumns));
    for (const bool steady : {false, true}) {
        SCOPED_TRACE(steady ? "steady" : "transient");
        const ModelRun run = wholerun::runModel(strip(c, steady), std::string("tiny_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> h = heads(run, "202002.01");
        for (int is = 1; is <= kColumns; ++is)
            EXPECT_NEAR(h[static_cast<size_t>(is - 1)], kWest - 0.1 * (is - 0.5), 1.5e-3) << "column " << is;
        EXPECT_NEAR(lastInflow(run), q, 1e-3 * q) << run.report();
        if (steady) continue;
        const std::vector<double> day = heads(run, "202001.02");
        for (int is = 1; is <= kColumns; ++is)
            EXPECT_NEAR(day[static_cast<size_t>(is - 1)], firstDay[static_cast<size_t>(is - 1)], 1.5e-3)
                << "column " << is;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TinyConductivity, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A gentle strip, steady under #epsst 1e-4 (its finest bound, 0.01 %) over
// one day: ten cells of 100 m x 100 m, one layer from 0 to 15 m (confined
// under heads near 100 m), NE 0.005, kf = S0 = 10^ke, between 100 m and
// 99.9 m on its outer faces, started on its line h_i = 100 - 0.01 (i -
// 0.5), 99.995 m in column 1 to 99.905 m in column 10, which it keeps; it
// carries kf x 15 m x 100 m x 0.1 m / 1,000 m = kf x 12,960 m3/d. Its
// acceptance does not depend on the scale of kf: the water a cell's head
// stores between the roundings of its single precision value (1.5e-5 m
// either way at 100 m), which the balance does not count as storage, is
// formed as the change itself is; as the difference of two stored volumes
// (750 m3 of pore water beside an elastic 1e-15 x 150,000 m3 x 3e-5 m) it
// was 0 from kf 1e-15 m/s down, and each repetition's head rounding (some
// 3e-16 m3 a cell) an error of 0.021 % (VELDRA 75, no result tables) while
// the inflow and the outflow agreed to six digits.
struct GentleCase {
    const char* name;
    int ke;
    bool lowered;  // #kfmin 1e-30
};

void PrintTo(const GentleCase& c, std::ostream* os) {
    *os << c.name;
}

const GentleCase kGentleCases[] = {
    {"Ordinary1em4", -4, false},
    {"AtTheDefaultKfmin1em15", -15, false},
    {"Lowered1em20", -20, true},
    {"Lowered1em30", -30, true},
};

class GentleTightStrip : public ::testing::TestWithParam<GentleCase> {};

TEST_P(GentleTightStrip, IsSteadyWithinTheFinestBoundAtEveryScale) {
    const GentleCase& c = GetParam();
    Model m = wholerun::steadyStrip(kColumns);
    const int ke = c.ke;
    const auto line = [](int is) { return 100.0 - 0.01 * (is - 0.5); };
    m.cell = [ke, line](int is, int, int) {
        wholerun::NamedRow r = wholerun::aquifer(0.0, 15.0, "1.00", ke, line(is));
        r["HAN"] = wholerun::fixed(line(is), 4);
        r["NE"] = "0.005";
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(ke);
        return r;
    };
    // Over one day: a repetition's rounding weighs by the span's length.
    for (wholerun::ControlRow& r : m.control)
        if (r.keyword == "#end") r.datum = "20200102";
    m.tables["rmas"].rows = {{{"DATUM", "20200102"}, {"RESULT", "1"}, {"RAND", "1"}}};
    m.control.push_back({"#epsst", "", "", "", "", "1", "-4"});
    if (c.lowered) m.control.push_back({"#kfmin", "", "", "", "", "1", "-30"});
    wholerun::faceHeads(m, 100.0, 99.9);
    const ModelRun run = wholerun::runModel(m, std::string("tiny_gentle_") + c.name);
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<double> h = heads(run, "202001.02");
    for (int is = 1; is <= kColumns; ++is)
        EXPECT_NEAR(h[static_cast<size_t>(is - 1)], line(is), 1.5e-3) << "column " << is;
    const double q = std::pow(10.0, ke) * 12960.0;
    EXPECT_NEAR(lastInflow(run), q, 1e-3 * q) << run.report();
    EXPECT_LT(wholerun::lastSteadyError(run.console), 0.01) << run.report();
}

INSTANTIATE_TEST_SUITE_P(Scales, GentleTightStrip, ::testing::ValuesIn(kGentleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two layers of 40 m, the upper (40 to 80 m) of 10^keUpper m/s, the lower
// (0 to 40 m) of 10^keLower, S0 alike, #kfmin 1e-30, steady, the heads of
// 100 and 99 m on the outer faces of both layers' end cells. The line h_i =
// 100 - 0.1 (i - 0.5) balances every volume of both layers (they exchange
// nothing), and each layer carries its own q = K b W dh / L = K x 40 m x
// 100 m x 1 m / 1,000 m = K x 345,600 m3/d: the layer of 1e-4 m/s 34.56
// m3/d, a layer of 1e-15 m/s 3.5e-10 (nothing), in at its west face and out
// at its east face.
struct LayeredCase {
    const char* name;
    int keUpper, keLower;
};

void PrintTo(const LayeredCase& c, std::ostream* os) {
    *os << c.name;
}

const LayeredCase kLayeredCases[] = {
    {"Ordinary", -4, -4},
    {"Tight1em15Below", -4, -15},
    {"Tight1em15Above", -15, -4},
    {"Tight1em20Below", -4, -20},
    {"Tight1em30Below", -4, -30},
};

class TwoLayerTinyConductivity : public ::testing::TestWithParam<LayeredCase> {};

TEST_P(TwoLayerTinyConductivity, EachLayerTakesTheLineAndCarriesItsOwnFlow) {
    const LayeredCase& c = GetParam();
    Model m = wholerun::steadyStrip(kColumns);
    m.layers = 2;
    const int keUpper = c.keUpper, keLower = c.keLower;
    m.cell = [keUpper, keLower](int, int, int mg) {
        const int e = mg == 1 ? keUpper : keLower;
        wholerun::NamedRow r = wholerun::aquifer(mg == 1 ? 40.0 : 0.0, 40.0, "1.00", e, kStart);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(e);
        return r;
    };
    m.control.push_back({"#epsst", "", "", "", "", "0.01"});
    m.control.push_back({"#kfmin", "", "", "", "", "1", "-30"});
    for (int mg = 1; mg <= 2; ++mg) {
        wholerun::cellBoundary(m, "spl", 1, 1, mg, "1", kWest);
        wholerun::cellBoundary(m, "spr", kColumns, 1, mg, "1", kEast);
    }
    const ModelRun run = wholerun::runModel(m, std::string("tiny_layers_") + c.name);
    ASSERT_EQ(run.status, 0) << run.report();
    for (int mg = 1; mg <= 2; ++mg) {
        SCOPED_TRACE("layer " + std::to_string(mg));
        for (int is = 1; is <= kColumns; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, mg), "H"), kWest - 0.1 * (is - 0.5), 1.5e-3)
                << "column " << is;
        const double q = std::pow(10.0, mg == 1 ? keUpper : keLower) * 40.0 * 100.0 * (kWest - kEast) / 1000.0 *
                         86400.0;
        // The boundary table's flows of the layer's west and east face.
        for (const auto& [name, sign] : {std::pair{"spl", 1.0}, std::pair{"spr", -1.0}}) {
            const auto rows = run.where("202002.01", "rand", "NAME", name);
            const auto at = std::find_if(rows.begin(), rows.end(), [mg](const auto& r) { return r.at("MG") == std::to_string(mg); });
            ASSERT_NE(at, rows.end()) << name;
            EXPECT_NEAR(ModelRun::number(*at, "QR"), sign * q, 1e-3 * q + 1e-6) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, TwoLayerTinyConductivity, ::testing::ValuesIn(kLayeredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two layers of 40 m at a conductivity as written for #kfmin (or, without
// it, the smallest of 1e-15 m/s), at a value one step below it and at an
// ordinary 1e-4 m/s, between a head of 100 m on the west face of the upper
// layer's column 1 and 99 m on the east face of the lower layer's column
// 10: all the water crosses from the upper layer to the lower, through the
// layers' contact A K / (b / 2 + b / 2) = 250 K m2/s per cell against 40 K
// along a layer and 80 K through half a cell to a face. Its heads depend on
// those ratios alone, solved by hand below. The build notes a kf below
// #kfmin (PAVIER 145) only where it lies below the value as written; a kf
// one step below (0.99) is raised to it and takes its heads. Layers of 2 m
// under 20 m, and of 20 m under 2 m: b_u K and b_l K along the layers, the
// contact A K / (b_u / 2 + b_l / 2) = 909.09 K, at the smallest as at 1e-4
// (the contact at the smallest was measured over the lower layer's
// thickness, 2 m x 2 K / 22 m = 0.18 K, below it: the layers of 2 m under
// 20 m were cut apart and the run ended with status 1).
struct KfMinCase {
    const char* name;
    const char* kf;  // kf = kf x 10^ke, S0 alike
    int ke;
    int kfMinExponent;  // #kfmin 1 x 10^this; 0: without #kfmin
    bool noted;         // PAVIER 145
    double upper = 40.0, lower = 40.0;  // the layers' thicknesses, m
};

void PrintTo(const KfMinCase& c, std::ostream* os) {
    *os << c.name;
}

const KfMinCase kKfMinCases[] = {
    {"Ordinary", "1.00", -4, 0, false},
    {"OrdinaryBeside1em25", "1.00", -4, -25, false},
    {"AtTheSmallest1em15", "1.00", -15, 0, false},
    {"At1em20", "1.00", -20, -20, false},
    {"At1em25", "1.00", -25, -25, false},
    {"StepBelow1em20", "0.99", -20, -20, true},
    {"StepBelow1em25", "0.99", -25, -25, true},
    {"ThinUnderThick", "1.00", -4, 0, false, 20.0, 2.0},
    {"ThinUnderThickAt1em20", "1.00", -20, -20, false, 20.0, 2.0},
    {"ThickUnderThin", "1.00", -4, 0, false, 2.0, 20.0},
    {"ThickUnderThinAt1em20", "1.00", -20, -20, false, 2.0, 20.0},
};

class KfAtItsSmallest : public ::testing::TestWithParam<KfMinCase> {};

// The cells' balances in units of K: T = b along a layer of b m (cells of
// 100 m), 2 T to a face, V = 1e4 m2 / ((b_u + b_l) / 2) between the layers,
// solved directly (direct_solve.h).
std::array<std::array<double, kColumns>, 2> crossingHeads(double upper, double lower) {
    constexpr int n = 2 * kColumns;
    const auto cell = [](int l, int i) { return static_cast<size_t>(l * kColumns + i); };
    std::vector<long double> a(static_cast<size_t>(n * n), 0.0L), b(static_cast<size_t>(n), 0.0L);
    const auto link = [&](size_t p, size_t q, double c) {
        a[p * n + p] += c;
        a[q * n + q] += c;
        a[p * n + q] -= c;
        a[q * n + p] -= c;
    };
    const double V = 1e4 / ((upper + lower) / 2.0);
    for (int l = 0; l < 2; ++l) {
        const double T = l == 0 ? upper : lower;
        for (int i = 0; i < kColumns; ++i) {
            if (l == 0) link(cell(0, i), cell(1, i), V);
            if (i + 1 < kColumns) link(cell(l, i), cell(l, i + 1), T);
        }
    }
    a[cell(0, 0) * n + cell(0, 0)] += 2.0 * upper;
    b[cell(0, 0)] += 2.0 * upper * kWest;
    a[cell(1, kColumns - 1) * n + cell(1, kColumns - 1)] += 2.0 * lower;
    b[cell(1, kColumns - 1)] += 2.0 * lower * kEast;
    const std::vector<long double> x = directsolve::solve(std::move(a), std::move(b));
    std::array<std::array<double, kColumns>, 2> h{};
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < kColumns; ++i) h[static_cast<size_t>(l)][static_cast<size_t>(i)] = static_cast<double>(x[cell(l, i)]);
    return h;
}

TEST_P(KfAtItsSmallest, TheLayersExchangeAndTheBuildNotesNoValueAsWritten) {
    const KfMinCase& c = GetParam();
    const auto hand = crossingHeads(c.upper, c.lower);
    // The water crosses: the upper layer's east end lies near the east
    // face's head, the lower layer's west end near the west face's (each
    // layer alone would stand at its own face's head throughout).
    EXPECT_LT(hand[0][kColumns - 1], kWest - 0.5);
    EXPECT_GT(hand[1][0], kEast + 0.5);
    // What the west face brings leaves through the east face; layers of one
    // thickness stand point-symmetric about the strip's centre, h_u(i) +
    // h_l(11 - i) = 199 m.
    const double in = 2.0 * c.upper * (kWest - hand[0][0]), out = 2.0 * c.lower * (hand[1][kColumns - 1] - kEast);
    EXPECT_NEAR(in, out, 1e-12 * in);
    for (int i = 0; i < kColumns && c.upper == c.lower; ++i)
        EXPECT_NEAR(hand[0][static_cast<size_t>(i)] + hand[1][static_cast<size_t>(kColumns - 1 - i)], kWest + kEast,
                    1e-12);
    Model m = wholerun::steadyStrip(kColumns);
    m.layers = 2;
    const std::string kf = c.kf;
    const int ke = c.ke;
    const double upper = c.upper, lower = c.lower;
    m.cell = [kf, ke, upper, lower](int, int, int mg) {
        wholerun::NamedRow r = wholerun::aquifer(mg == 1 ? lower : 0.0, mg == 1 ? upper : lower, kf, ke, kStart);
        r["S0"] = kf;
        r["S0EXP"] = std::to_string(ke);
        return r;
    };
    m.control.push_back({"#epsst", "", "", "", "", "0.01"});
    if (c.kfMinExponent != 0) m.control.push_back({"#kfmin", "", "", "", "", "1", std::to_string(c.kfMinExponent)});
    wholerun::cellBoundary(m, "spl", 1, 1, 1, "1", kWest);
    wholerun::cellBoundary(m, "spr", kColumns, 1, 2, "1", kEast);
    const ModelRun run = wholerun::runModel(m, std::string("kf_smallest_") + c.name);
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_EQ(run.console.find("Message  145 in PAVIER") != std::string::npos, c.noted) << run.console;
    for (int mg = 1; mg <= 2; ++mg)
        for (int is = 1; is <= kColumns; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, mg), "H"),
                        hand[static_cast<size_t>(mg - 1)][static_cast<size_t>(is - 1)], 1.5e-3)
                << "column " << is << ", layer " << mg;
}

INSTANTIATE_TEST_SUITE_P(Values, KfAtItsSmallest, ::testing::ValuesIn(kKfMinCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Tight cells beside ordinary ones (#kfmin 1e-30): kf = S0 (1/m) = 10^ke in
// the tight cells, 1e-4 m/s and 1e-4 1/m in the others, so that every cell
// settles alike. Ten columns of 100 m, rows of 100 m, layers of 50 m, every
// head 100 m at the start (200 m in the case of two layers, which lie from 0
// to 100 m), the heads 100 and 99 m (200 and 199 m) given on the outer faces
// of the end cells of every row and layer:
// - a tight row between two ordinary ones: every row on the line
//   100 - 0.1 (i - 1/2), 99.95 m in column 1 to 99.05 m in column 10, no
//   water passing between the rows;
// - a tight layer under an ordinary one: both on 200 - 0.1 (i - 1/2);
// - a tight cell (column 5) in a row of ordinary ones: the resistances of
//   the faces in series, per 1 / (50 m x 100 m / 100 m x 1e-4 m/s), 1/2 at
//   each outer face, 1 between ordinary cells and (1 + r) / (2 r) on each
//   side of the tight cell (the harmonic mean of 1 and r = kf / 1e-4), the
//   heads falling along them: 100 m in columns 1 to 4, 99.500 m in column 5,
//   99 m in columns 6 to 10 (to 1e-12 m at r = 1e-16).
// Steady (#epsst 0.01, one span of 32 days) and transient (32 steps of a
// day, the slowest decay pi^2 x 1 m2/s / (1000 m)^2 leaving 0.54^32 of the
// start's metre), in days and in seconds: every head on its hand value to
// the millimetre, the steady runs ending as steady states (a cell in series
// of 1e-30 m/s passes some 4e-24 m3/d, far below what its heads resolve at
// the given heads: its error of 200 % is of no account).
namespace {

// Where the tight cells lie: a row, a layer, a cell, or the whole strip.
enum class Tight { row, layer, cellInSeries, whole };

struct TightCase {
    const char* name;
    Tight where;
    int ke;
};

void PrintTo(const TightCase& c, std::ostream* os) {
    *os << c.name;
}

const TightCase kTightCases[] = {
    {"Row1em20", Tight::row, -20},          {"Row1em25", Tight::row, -25},
    {"Row1em30", Tight::row, -30},          {"Layer1em25", Tight::layer, -25},
    {"Layer1em30", Tight::layer, -30},      {"CellInSeries1em20", Tight::cellInSeries, -20},
    {"CellInSeries1em25", Tight::cellInSeries, -25}, {"CellInSeries1em30", Tight::cellInSeries, -30},
};

struct TimeUnit {
    const char* word;
    double day;  // a day in the unit
};

// The model of the case: every cell starting from the head start below the
// west face's (0 m: at it), its S0 its kf (own storage) or the 1e-4 1/m of
// every ordinary cell.
Model tightModel(const TightCase& c, bool steady, const TimeUnit& unit, bool ownStorage = true,
                 double start = 0.0) {
    Model m = wholerun::steadyStrip(kColumns);
    m.rows = c.where == Tight::row ? 3 : 1;
    m.layers = c.where == Tight::layer ? 2 : 1;
    const double base = c.where == Tight::layer ? 200.0 : 100.0;
    m.cell = [c, base, ownStorage, start](int is, int jz, int mg) {
        const bool tight = (c.where == Tight::row && jz == 2) || (c.where == Tight::layer && mg == 2) ||
                           (c.where == Tight::cellInSeries && is == 5) || c.where == Tight::whole;
        const int ke = tight ? c.ke : -4;
        const double bottom = c.where == Tight::layer && mg == 1 ? 50.0 : 0.0;
        wholerun::NamedRow r = wholerun::aquifer(bottom, 50.0, "1.00", ke, base - start);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(ownStorage ? ke : -4);
        return r;
    };
    const double end = 32.0 * unit.day;
    m.control = wholerun::unitRun(unit.word, 0.0, end, unit.day);
    m.control.push_back({"#rmaske", "r"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.control.push_back({"#kfmin", "", "", "", "", "1", "-30"});
    if (steady) {
        m.control.push_back({"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "0.01"});
    }
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", wholerun::fixed(end, 2)}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (int jz = 1; jz <= m.rows; ++jz)
        for (int mg = 1; mg <= m.layers; ++mg)
            for (auto [name, is, h] : {std::tuple{"spl", 1, base}, std::tuple{"spr", kColumns, base - 1.0}})
                wholerun::addBoundary(m,
                                      {{"NAME", name},
                                       {"IS", std::to_string(is)},
                                       {"JZ", std::to_string(jz)},
                                       {"MG", std::to_string(mg)},
                                       {"ART", "1"}},
                                      wholerun::fixed(h, 3), "0.00");
    return m;
}

// The hand heads of a row of the case (column 1 first).
std::vector<double> tightHeads(const TightCase& c) {
    std::vector<double> h;
    const double base = c.where == Tight::layer ? 200.0 : 100.0;
    if (c.where != Tight::cellInSeries) {
        for (int is = 1; is <= kColumns; ++is) h.push_back(base - 0.1 * (is - 0.5));
        return h;
    }
    const double r = std::pow(10.0, c.ke + 4);
    const auto kf = [r](int is) { return is == 5 ? r : 1.0; };
    // The resistance from the west face to each cell's centre.
    std::vector<double> reach(kColumns + 1, 0.0);
    reach[1] = 0.5 / kf(1);
    for (int is = 2; is <= kColumns; ++is)
        reach[static_cast<size_t>(is)] = reach[static_cast<size_t>(is - 1)] + 0.5 / kf(is - 1) + 0.5 / kf(is);
    const double q = 1.0 / (reach[kColumns] + 0.5 / kf(kColumns));
    for (int is = 1; is <= kColumns; ++is) h.push_back(base - q * reach[static_cast<size_t>(is)]);
    return h;
}

// Every head of the run's result at label on its hand value of the column
// (hand: column 1 first), in every row and layer, to the millimetre.
void expectHandHeads(const ModelRun& run, const Model& m, const std::vector<double>& hand,
                     const std::string& label) {
    for (int jz = 1; jz <= m.rows; ++jz)
        for (int mg = 1; mg <= m.layers; ++mg)
            for (int is = 1; is <= kColumns; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell(label, is, jz, mg), "H"),
                            hand[static_cast<size_t>(is - 1)], 1e-3)
                    << "column " << is << ", row " << jz << ", layer " << mg << " in " << run.folder;
}

// A steady state: its repetitions end without VELDRA 75 or 77 (and #epsst
// without VELDRA 78), whatever its error.
void expectSteadyEnd(const ModelRun& run) {
    const std::string protocol = run.protocol();
    EXPECT_NE(protocol.find("Message   70 in VELDRA"), std::string::npos) << run.folder;
    for (const char* end : {"Message   75 in VELDRA", "Message   77 in VELDRA", "Message   78 in VELDRA"})
        EXPECT_EQ(protocol.find(end), std::string::npos) << end << " in " << run.folder;
}

class TightCells : public ::testing::TestWithParam<TightCase> {};

TEST_P(TightCells, EveryCellMovesToItsHeadBesideOrdinaryOnes) {
    const TightCase& c = GetParam();
    const std::vector<double> hand = tightHeads(c);
    if (c.where == Tight::cellInSeries) {
        EXPECT_NEAR(hand[4], 99.5, 1e-12);
    }
    for (const TimeUnit unit : {TimeUnit{"day", 1.0}, TimeUnit{"sec", 86400.0}}) {
        for (const bool steady : {false, true}) {
            SCOPED_TRACE(std::string(unit.word) + (steady ? ", steady" : ", transient"));
            const Model m = tightModel(c, steady, unit);
            const ModelRun run = wholerun::runModel(m, std::string("tight_") + c.name);
            ASSERT_EQ(run.status, 0) << run.report();
            expectHandHeads(run, m, hand, wholerun::fixed(32.0 * unit.day, 0));
            if (steady) expectSteadyEnd(run);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TightCells, ::testing::ValuesIn(kTightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same cases steady (#epsst 0.01) from heads 0.2 m below the west
// face's (99.8 m, 199.8 m in the case of two layers), the tight cells of
// the specific storage of the ordinary ones (1e-4 1/m) or of their own kf:
// a steady state does not depend on the storage, so that every cell takes
// its hand head of the case to the millimetre, in days and in seconds. A
// tight cell's storage outweighs its own conductances by far: the cell in
// series of 1e-30 m/s meets its neighbours through 1e-28 m2/s a face (the
// harmonic mean 2e-30 m/s over 50 m x 100 m / 100 m) and holds 1e-4 1/m x
// 50 m x 1e4 m2 = 50 m3 per metre of head, some 1e23 times its 2e-28 m2/s
// over the span of 32 days; with that storage its head stayed at its start.
class TightCellsSteady : public ::testing::TestWithParam<TightCase> {};

TEST_P(TightCellsSteady, EveryCellTakesItsHeadWhateverItsStorage) {
    const TightCase& c = GetParam();
    const std::vector<double> hand = tightHeads(c);
    for (const TimeUnit unit : {TimeUnit{"day", 1.0}, TimeUnit{"sec", 86400.0}}) {
        for (const bool own : {false, true}) {
            SCOPED_TRACE(std::string(unit.word) + (own ? ", S0 = kf" : ", S0 1e-4 1/m"));
            const Model m = tightModel(c, true, unit, own, 0.2);
            const ModelRun run = wholerun::runModel(m, std::string("tight_steady_") + c.name);
            ASSERT_EQ(run.status, 0) << run.report();
            expectHandHeads(run, m, hand, wholerun::fixed(32.0 * unit.day, 0));
            expectSteadyEnd(run);
        }
    }
}

const TightCase kSteadyTightCases[] = {
    {"Row1em25", Tight::row, -25},          {"Row1em30", Tight::row, -30},
    {"Layer1em25", Tight::layer, -25},      {"Layer1em30", Tight::layer, -30},
    {"CellInSeries1em25", Tight::cellInSeries, -25}, {"CellInSeries1em30", Tight::cellInSeries, -30},
};

INSTANTIATE_TEST_SUITE_P(Cases, TightCellsSteady, ::testing::ValuesIn(kSteadyTightCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The balance of the whole strip of kf = S0 = 10^ke drained from 100 m to
// the line over the 32 days (transient, in days and in seconds): its cells
// release S0 x 50 m x 100 m x 100 m x the sum of (100 - h_i) = 5 m, that is
// 2.5e6 x 10^ke m3 (250 m3 at 1e-4, 2.5e-14 m3 at 1e-20, 2.5e-24 m3 at
// 1e-30), to 1e-4 of itself: the run's change in storage and its sources
// and sinks, and each step's change in storage its sources and sinks (and
// the steps' changes add up to the run's), at every scale.
namespace {

class TinyStorage : public ::testing::TestWithParam<int> {};

TEST_P(TinyStorage, TheBalanceBooksWhatTheCellsRelease) {
    const int ke = GetParam();
    const double released = 2.5e6 * std::pow(10.0, ke);
    for (const TimeUnit unit : {TimeUnit{"day", 1.0}, TimeUnit{"sec", 86400.0}}) {
        SCOPED_TRACE(unit.word);
        const ModelRun run = wholerun::runModel(tightModel({"whole", Tight::whole, ke}, false, unit),
                                                "tiny_storage_" + std::to_string(-ke));
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<double> runChange = run.listed("per veldra run     :");
        // The change in storage and the sources and sinks of the run.
        ASSERT_EQ(runChange.size(), 2u) << run.report();
        EXPECT_NEAR(runChange[0], -released, 1e-4 * released) << run.report();
        EXPECT_NEAR(runChange[1], -released, 1e-4 * released) << run.report();
        const std::vector<double> change = run.listed("change in storage per time step");
        const std::vector<double> sources = run.listed("sources and sinks per time step");
        ASSERT_EQ(change.size(), 32u) << run.report();
        ASSERT_EQ(sources.size(), change.size()) << run.report();
        double sum = 0.0;
        for (size_t k = 0; k < change.size(); ++k) {
            EXPECT_NEAR(change[k], sources[k], 1e-4 * released) << "step " << k + 1;
            sum += change[k];
        }
        EXPECT_NEAR(sum, -released, 1e-4 * released);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TinyStorage, ::testing::Values(-4, -14, -20, -30),
                         [](const auto& info) { return "S0_1em" + std::to_string(-info.param); });

}  // namespace
