// Whole runs of a confined strip with a well at its rate, at conductivities
// from the ordinary 1e-4 m/s down to 1e-20 m/s (#kfmin lowered), steady
// (#epsst) and transient, against the heads of the strip's equations solved
// by hand: the heads of a well's strip depend on the well's rate over the
// strip's conductivity, never on their scale, and the well's filter, of an
// ordinary 1e-4 m/s at every scale, leaves them alone.
//
// The strip: 10 columns and 3 rows of 100 m cells, one layer from 0 to 45 m
// (the heads near 100 m keep it confined), kf = S0 (1/m) = 10^ke, heads of
// 100 m on the west face of column 1 and 99 m on the east face of column 10
// in every row (a given head in an end cell acts on its outer face). The
// conductance between two cells is T = kf x 45 m x 100 m / 100 m = 45 kf,
// to an outer face through half a cell 2 T. The well in column 5, row 2
// draws Q = 4.32e-7 m3/d x kf / 1e-12 m/s, so that Q / T = 5e-12 m3/s /
// 4.5e-11 m2/s = 1/9 m at every scale: the balance of every cell, sum of T
// (h_n - h) (2 T (h_face - h) at an end) = Q in the well's cell and 0
// elsewhere, is solved below for heads in metres alone. Without the well
// the heads lie on the line 100 - 0.1 (i - 0.5); the well lowers its own
// cell by about 0.12 m (99.442 m against 99.55 m).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;

constexpr int kColumns = 10, kRows = 3, kWellColumn = 5, kWellRow = 2;
constexpr double kWest = 100.0, kEast = 99.0, kStart = 99.5;
// The well's rate over the conductance between two cells, m.
constexpr double kRateOverT = 1.0 / 9.0;

using Heads = std::array<std::array<double, kColumns>, kRows>;

// The cells' balances solved by Gauss-Seidel sweeps to 1e-13 m.
Heads handHeads() {
    Heads h{};
    for (auto& row : h) row.fill(kStart);
    for (int sweep = 0; sweep < 100000; ++sweep) {
        double change = 0.0;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                double sum = 0.0, weight = 0.0;
                const auto add = [&](double c, double head) {
                    sum += c * head;
                    weight += c;
                };
                if (i == 0) add(2.0, kWest);
                if (i == kColumns - 1) add(2.0, kEast);
                if (i > 0) add(1.0, h[j][i - 1]);
                if (i < kColumns - 1) add(1.0, h[j][i + 1]);
                if (j > 0) add(1.0, h[j - 1][i]);
                if (j < kRows - 1) add(1.0, h[j + 1][i]);
                const double well = i == kWellColumn - 1 && j == kWellRow - 1 ? kRateOverT : 0.0;
                const double next = (sum - well) / weight;
                change = std::max(change, std::fabs(next - h[j][i]));
                h[j][i] = next;
            }
        if (change < 1e-13) break;
    }
    return h;
}

struct WellCase {
    const char* name;
    int ke;        // kf = S0 = 10^ke
    bool lowered;  // #kfmin 1e-20
    bool screen;   // a screen of 1e-4 m/s (else the well sees its cell's kf)
};

void PrintTo(const WellCase& c, std::ostream* os) {
    *os << c.name;
}

const WellCase kCases[] = {
    {"Ordinary1em4", -4, false, true},
    {"Tight1em12", -12, false, true},
    {"Tight1em15", -15, false, true},
    {"Lowered1em20", -20, true, true},
    {"Lowered1em20OwnScreen", -20, true, false},
};

// The strip of the case with its well drawing its rate, or with injection
// giving it.
Model wellStrip(const WellCase& c, bool steady, bool injection = false) {
    Model m = wholerun::steadyStrip(kColumns);
    m.rows = kRows;
    const int ke = c.ke;
    m.cell = [ke](int, int, int) {
        wholerun::NamedRow r = wholerun::aquifer(0.0, 45.0, "1.00", ke, kStart);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(ke);
        return r;
    };
    if (steady) {
        m.control.push_back({"#epsst", "", "", "", "", "0.0001"});
    } else {
        std::erase_if(m.control, [](const wholerun::ControlRow& r) { return r.keyword == "#statio"; });
        for (wholerun::ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
    }
    if (c.lowered) m.control.push_back({"#kfmin", "", "", "", "", "1", "-20"});
    for (int jz = 1; jz <= kRows; ++jz) {
        wholerun::cellBoundary(m, "spl", 1, jz, 1, "1", kWest);
        wholerun::cellBoundary(m, "spr", kColumns, jz, 1, "1", kEast);
    }
    // The rate, m3/d, down to 4.32e-15 at 1e-20 m/s.
    for (auto& field : m.tables["rabe"].fields)
        if (field.name == "RANDWERT") field = {"RANDWERT", 'N', 20, 0};
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6E", (injection ? 4.32e-7 : -4.32e-7) * std::pow(10.0, c.ke + 12));
    const std::string is = std::to_string(kWellColumn), jz = std::to_string(kWellRow);
    const std::string kfk = c.screen ? "1.00" : "", kek = c.screen ? "-4" : "";
    m.tables["rast"].rows.push_back({{"NAME", "bwl"}, {"IS", is}, {"JZ", jz}, {"MG", "0"}, {"ART", "b"},
                                     {"STEU", "q"}, {"KFK", kfk}, {"KEK", kek}, {"D_R", "0.10"},
                                     {"FL", "45.00"}, {"SOHLE", "0.00"}});
    m.tables["rast"].rows.push_back({{"NAME", "bwl"}, {"IS", is}, {"JZ", jz}, {"MG", "1"}, {"ART", "b"},
                                     {"KFK", kfk}, {"KEK", kek}, {"D_R", "0.10"}, {"FL", "45.00"},
                                     {"SOHLE", "0.00"}});
    m.tables["rabe"].rows.push_back({{"NAME", "bwl"},
                                     {"IS", is},
                                     {"JZ", jz},
                                     {"MG", "0"},
                                     {m.tables["rabe"].fields.at(5).name, "20200101"},
                                     {"NB", "1"},
                                     {"HZ", "q"},
                                     {"RANDWERT", rate}});
    return m;
}

class TightWell : public ::testing::TestWithParam<WellCase> {};

// Steady and transient (settled after a month: T / S = 1 m2/s over 1 km),
// every head on the hand heads to the rounding of the table (0.5 mm), the
// well's cell 0.1 m below the line.
TEST_P(TightWell, TheWellsStripTakesTheSameHeadsAtEveryScale) {
    const WellCase& c = GetParam();
    const Heads hand = handHeads();
    EXPECT_NEAR(hand[kWellRow - 1][kWellColumn - 1], 99.442, 5e-4);
    for (const bool steady : {true, false}) {
        SCOPED_TRACE(steady ? "steady" : "transient");
        const ModelRun run = wholerun::runModel(wellStrip(c, steady), std::string("tight_well_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        for (int jz = 1; jz <= kRows; ++jz)
            for (int is = 1; is <= kColumns; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, jz, 1), "H"),
                            hand[static_cast<size_t>(jz - 1)][static_cast<size_t>(is - 1)], 5.01e-4)
                    << "column " << is << ", row " << jz;
    }
}

// A tiny rate in the wells table (result-tables.md): the well's summary
// record gives its flow Q (10 places, five decimals) and its prescribed
// rate Q_RABE (9 places, three decimals), each with the further decimals
// its value needs as far as its width holds them, the rule of every flow
// field. At 1e-12 m/s the well takes its whole rate of 4.32e-7 m3/d: Q
// holds eight decimals of an injection, 0.00000043, and seven beside a
// withdrawal's sign, -0.0000004; Q_RABE holds seven of an injection,
// 0.0000004, and six beside the sign, at which a withdrawal of 4.32e-7
// rounds to zero, written 0.000000 without its sign. The element's record
// carries the same Q and no Q_RABE.
TEST(TightWellTable, ATinyRateIsWrittenInTheDecimalsItsFieldsHold) {
    struct Case {
        const char* name;
        bool injection;
        const char *q, *prescribed;
    };
    for (const Case& c : {Case{"withdrawal", false, "-0.0000004", "0.000000"},
                          Case{"injection", true, "0.00000043", "0.0000004"}}) {
        SCOPED_TRACE(c.name);
        const ModelRun run = wholerun::runModel(wellStrip(kCases[1], true, c.injection),
                                                std::string("tight_well_table_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<wholerun::Record> rows = run.where("202002.01", "rbru", "NAME", "bwl");
        ASSERT_EQ(rows.size(), 2u) << run.report();
        const wholerun::Record &element = rows[0], &summary = rows[1];
        EXPECT_EQ(element.at("MG"), "1");
        EXPECT_EQ(summary.at("MG"), "");
        EXPECT_EQ(summary.at("Q"), c.q);
        EXPECT_EQ(element.at("Q"), c.q);
        EXPECT_EQ(summary.at("Q_RABE"), c.prescribed);
        EXPECT_EQ(element.at("Q_RABE"), "");
        const double rate = c.injection ? 4.32e-7 : -4.32e-7;
        EXPECT_NEAR(ModelRun::number(summary, "Q"), rate, 0.5e-7);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TightWell, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
