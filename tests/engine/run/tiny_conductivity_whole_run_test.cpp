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
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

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

}  // namespace
