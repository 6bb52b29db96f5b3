// The random walk beside a dry cell, through a whole run of the built
// engine: a strip of 20 x 3 cells of 10 m, bottom 100 m, 10 m thick,
// kf 1e-4 m/s, ne 0.20, ns 0.05 (the walk's water 0.25 of
// the saturated volume), unconfined and steady between the heads 108
// m (column 1) and 104 m (column 20) held in every row; cell (10, 2) has
// its bottom at 109 m, above every head, and stays dry. Every wet cell
// starts at 1 kg/m3 and the water entering at column 1 carries 1 kg/m3, so
// that the solute stays at 1 everywhere the water is: the dry cell has no
// water to take any, and no flow to carry it out again. The dispersivity
// (1 m longitudinal) makes jumps towards the dry cell from the cells
// around it, which must turn back at its faces as at the model's edge.
// After 15 days no particle lies in the dry cell (its concentration 0),
// the aquifer holds the wet cells' water times 1 kg/m3, the sum of
// (ne + ns) dx dy (h - 100 m) over them by hand from the run's heads, within
// 1 %, and every wet cell, those east of the dry cell in row 2 too, reads
// 1 within four standard errors of its particle count, sqrt(m / W) at
// particles of m = 0.1 kg in a cell's water W (about 140 m3), and 0.01.
// Entered by the jumps, the dry cell gathered up to 9.5 kg/m3 in 100 days
// and the cells east of it in row 2 fell to 0.38.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/store/memory.h"
#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using transportrun::node;
using transportrun::outputTimes;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using projecttest::NamedRow;

constexpr int kColumns = 20, kRows = 3, kDryColumn = 10, kDryRow = 2;
constexpr double kWidth = 10.0, kNe = 0.20, kNs = 0.05, kBottom = 100.0, kDays = 15.0, kParticleMass = 0.1;

// How the strip starts: the initial concentration given by the wet cells'
// records of the initial state, or by the row "#rh1" to every cell, the dry
// one too; and the dry cell's start head (at or below its bottom of 109 m).
struct DryStart {
    bool everywhere = false;
    double dryHead = 106.0;
};

// The strip's flow: its bottom, the hydraulic conductivity's exponent (1e-4
// or 1e-3 m/s), the heads held at its two ends and the dry cell's bottom.
struct StripFlow {
    double bottom = kBottom;
    int kfExponent = -4;
    double inflow = 108.0, outflow = 104.0, dryBottom = 109.0;
};

// The strip of kColumns x rows cells of 10 m between the given heads 108
// and 104 m, the cell (kDryColumn, dryRow) dry (its bottom at 109 m), every
// wet cell and both ends' water at 1 kg/m3, walked by particles of the
// mass (in the count a cell), run for days. A transverse factor above 0
// comes with the dispersivity in a dispersivity table, the vertical factor
// 1 (without the field ftransh, flongv is the vertical factor and ftrans
// the transverse one); else the row gives the dispersivity, the factors
// their defaults of 0.1.
Model dryStrip(const char* name, int rows, int dryRow, double days, double dispersivity, const char* particles,
               double mass, DryStart start = {}, double transverse = 0.0, StripFlow flow = {}) {
    Model m;
    m.name = name;
    m.columns = kColumns;
    m.rows = rows;
    m.width = kWidth;
    m.cell = [dryRow, start, flow](int is, int jz, int) {
        const bool dry = is == kDryColumn && jz == dryRow;
        const double middle = 0.5 * (flow.inflow + flow.outflow);
        NamedRow r = dry ? wholerun::aquifer(flow.dryBottom, 1.0, "1.00", flow.kfExponent,
                                             start.dryHead - 109.0 + flow.dryBottom)
                         : wholerun::aquifer(flow.bottom, 10.0, "1.00", flow.kfExponent, middle);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(kNs, 2);
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, days, 1.0);
    m.control.push_back({"#statio"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-8"});
    m.control.push_back({"#tracer"});
    if (transverse > 0.0) {
        m.control.push_back({"#disper", "r"});
        m.tables["disp"] = {{{"DLONG", 'N', 8, 2}, {"FLONGV", 'N', 6, 3}, {"FTRANS", 'N', 6, 3}, {"COM", 'C', 20}},
                            {{{"DLONG", fixed(dispersivity, 2)}, {"FLONGV", "1.000"}, {"FTRANS", fixed(transverse, 3)}}}};
    } else {
        m.control.push_back({"#disper", "", "", "", "", fixed(dispersivity, 2)});
    }
    m.control.push_back({"#random", "", "", "", particles, fixed(mass, 6)});
    if (start.everywhere) {
        m.control.push_back({"#rh1", "", "", "", "", "1"});
    } else {
        wholerun::Table& a = m.tables["anfa"];
        a.fields = transportrun::initialState(1);
        for (int jz = 1; jz <= rows; ++jz)
            for (int is = 1; is <= kColumns; ++is)
                if (!(is == kDryColumn && jz == dryRow))
                    a.rows.push_back(
                        {{"IS", std::to_string(is)}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"MIG1", "1.0000"}});
        m.control.push_back({"#anfang", "r"});
    }
    for (int jz = 1; jz <= rows; ++jz) {
        node(m, "w" + std::to_string(jz), 1, jz, 1, "1", {{0.0, flow.inflow}}, {1.0});
        node(m, "e" + std::to_string(jz), kColumns, jz, 1, "1", {{0.0, flow.outflow}}, {1.0});
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    return m;
}

class RandomWalkBesideADryCell : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 64);
    }
};

TEST_F(RandomWalkBesideADryCell, NoParticleEntersTheDryCell) {
    Model m = dryStrip("dryw", kRows, kDryRow, kDays, 1.0, "150", kParticleMass);
    outputTimes(m, {kDays});
    transportrun::resultTimes(m, {kDays});
    const ModelRun run = wholerun::runModel(m, "dry_cell_walk");
    ASSERT_EQ(run.status, 0) << run.report();

    const std::string label = fixed(kDays, 0);
    const std::vector<wholerun::Record> cells = run.results(label);
    ASSERT_GE(cells.size(), static_cast<size_t>(kColumns * kRows - 1)) << run.report();
    double water = 0.0;
    for (const auto& r : cells) {
        const int is = ModelRun::whole(r, "IS"), jz = ModelRun::whole(r, "JZ");
        const double h = ModelRun::number(r, "H"), c = ModelRun::number(r, "RH1");
        if (is == kDryColumn && jz == kDryRow) {
            EXPECT_LE(h, 109.0 + 1e-3) << "the cell is dry";
            EXPECT_EQ(c, 0.0) << "solute in the dry cell";
            continue;
        }
        const double W = (kNe + kNs) * kWidth * kWidth * (h - kBottom);
        ASSERT_GT(W, 10.0) << "cell (" << is << ", " << jz << ")";
        water += W;
        EXPECT_NEAR(c, 1.0, 4.0 * std::sqrt(kParticleMass / W) + 0.01) << "cell (" << is << ", " << jz << ")";
    }
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    std::printf("the wet cells' water %.1f m3; the aquifer's mass %.1f kg\n", water, b.mass);
    EXPECT_NEAR(b.mass, water, 0.01 * water) << run.report();
}


// The same strip of 20 x 3 cells, its dry cell in the middle row or in the
// edge row, or under a magnifier of 2 x 2 sub-cells, in a steady flow of
// 7.7 m3/d along each row, held for 40 days without dispersion (#disper
// 0): every wet cell at 1 kg/m3 and the water entering at 1 kg/m3, so that
// the solute stays at 1 wherever the water is, beside the dry cell too,
// where the water turns around it. The particles carry 0.1 kg, so that a
// cell's concentration scatters by sqrt(m / W), W its water (0.25 x 100
// m2 x its saturated height, 150 to 170 m3 by the run's heads: 0.024 to
// 0.026). The mean of each wet cell over the four result tables of 25 to
// 40 days is 1 within four of those standard errors and 0.01 (the mean
// scatters by no more than one table does), the cells just before and
// after the dry one in its row differ by no more than four standard errors
// of a difference, 4 sqrt(m / W + m / W'), no solute lies in the dry cell
// and the aquifer holds its wet cells' water times 1 kg/m3 within 1 %.
// So does the strip with a dispersion alike in every direction (the
// transverse and vertical factors 1) at dispersivities of 1 m and 5 m, the
// dry cell in the middle row, in the edge row and under the magnifier: the
// dispersion aL |v| vanishes where the water stands before and behind the
// dry cell, and the drift of that changing dispersion keeps the solute
// there (left out, the cell before the dry one read 1.10 and the one after
// it 1.17 at 1 m). (With the transverse factor 0.1 the cell after the dry
// one reads 0.87 to 0.93 in such a strip, the limit random-walk.md states.)
// So do both without dispersion and alike in every direction at 1 m in a
// faster strip, kf 1e-3 m/s between heads of 10 and 9 m over a bottom at 0
// m (the dry cell's bottom at 11 m): 1.8 m/d through ne + ns 0.25 by hand
// (K (h1^2 - h2^2) / (2 L h), L 190 m between the held cells, h 9.5 m),
// 2.5 times the first strip's, its cells' water 225 to 250 m3 (a cell's
// standard error 0.021 to 0.020).
struct DryCase {
    const char* name;
    double dispersivity;  // m
    int rows, dryRow;
    int magnifier;      // sub-cells of the dry cell along x and y (0: none)
    double transverse;  // the transverse factor of a dispersivity table (0: the row's defaults)
    StripFlow flow = {};
};

// The faster strip (above): kf 1e-3 m/s between the heads 10 and 9 m over
// a bottom at 0 m, the dry cell's bottom at 11 m.
constexpr StripFlow kFastStrip{0.0, -3, 10.0, 9.0, 11.0};

class DryCellCases : public RandomWalkBesideADryCell, public ::testing::WithParamInterface<DryCase> {};

TEST_P(DryCellCases, EveryWetCellHoldsTheWatersConcentration) {
    const DryCase k = GetParam();
    constexpr double days = 40.0, mass = 0.1;
    const std::vector<double> times = {25.0, 30.0, 35.0, 40.0};
    Model m = dryStrip("dryc", k.rows, k.dryRow, days, k.dispersivity, "250", mass, DryStart{}, k.transverse, k.flow);
    if (k.magnifier > 0) {
        wholerun::magnifier(m, "dry", k.magnifier, k.magnifier, 1, kDryColumn, kDryColumn);
        NamedRow& l = m.tables["lupe"].rows[0];
        l["J1"] = std::to_string(k.dryRow);
        l["J2"] = std::to_string(k.dryRow);
    }
    outputTimes(m, times);
    transportrun::resultTimes(m, times);
    const ModelRun run = wholerun::runModel(m, std::string("dry_cell_") + k.name);
    ASSERT_EQ(run.status, 0) << run.report();

    // Per wet cell of the global grid: the mean concentration over the
    // tables and its water at the end.
    std::map<std::pair<int, int>, std::pair<double, double>> cells;
    for (double t : times) {
        const std::vector<wholerun::Record> table = run.results(fixed(t, 0));
        ASSERT_GE(table.size(), static_cast<size_t>(kColumns * k.rows - 1)) << run.report();
        for (const auto& r : table) {
            const int is = ModelRun::whole(r, "IS"), jz = ModelRun::whole(r, "JZ");
            if (is == kDryColumn && jz == k.dryRow) {
                EXPECT_EQ(ModelRun::number(r, "RH1"), 0.0) << "solute in the dry cell at " << t << " d";
                continue;
            }
            auto& [c, W] = cells[{is, jz}];
            c += ModelRun::number(r, "RH1") / static_cast<double>(times.size());
            W = (kNe + kNs) * kWidth * kWidth * (ModelRun::number(r, "H") - k.flow.bottom);
        }
    }
    ASSERT_EQ(cells.size(), static_cast<size_t>(kColumns * k.rows - 1)) << run.report();
    double water = 0.0;
    for (const auto& [cell, value] : cells) {
        const auto& [c, W] = value;
        ASSERT_GT(W, 10.0) << "cell (" << cell.first << ", " << cell.second << ")";
        water += W;
        EXPECT_NEAR(c, 1.0, 4.0 * std::sqrt(mass / W) + 0.01) << "cell (" << cell.first << ", " << cell.second << ")";
    }
    const auto& before = cells[{kDryColumn - 1, k.dryRow}];
    const auto& after = cells[{kDryColumn + 1, k.dryRow}];
    const double sigma = std::sqrt(mass / before.second + mass / after.second);
    std::printf("before the dry cell %.3f, after it %.3f\n", before.first, after.first);
    EXPECT_NEAR(before.first - after.first, 0.0, 4.0 * sigma) << "the cells before and after the dry one";
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.mass, water, 0.01 * water) << run.report();
}

// The same strip given 1 kg/m3 in every cell by "#rh1", the dry cell too,
// its start head at its bottom (109 m) or 3 m below it: the dry cell holds
// no water (its transport water is only the floor of 0.1 m that the finite
// volumes keep, 0.1 x 0.05 x 100 m2 = 0.5 m3) and so no solute, and no
// particle is placed in it: it reads 0 in every result table (a single
// particle of 0.1 kg would read 0.2 kg/m3; 5 were placed and read 1.0000
// while the table's water, VORRAT, was 0), and the aquifer holds its wet
// cells' water, the sum of (ne + ns) dx dy (h - 100 m) by hand from the
// run's heads, times 1 kg/m3, within 1 % as above.
struct DryStartCase {
    const char* name;
    double dryHead;  // m, the dry cell's start head
};

class DryStartCases : public RandomWalkBesideADryCell, public ::testing::WithParamInterface<DryStartCase> {};

TEST_P(DryStartCases, NoParticleStartsInTheDryCell) {
    const DryStartCase k = GetParam();
    const std::vector<double> times = {1.0, 5.0, 10.0, kDays};
    Model m = dryStrip("drys", kRows, kDryRow, kDays, 1.0, "150", kParticleMass, DryStart{true, k.dryHead});
    outputTimes(m, times);
    transportrun::resultTimes(m, times);
    const ModelRun run = wholerun::runModel(m, std::string("dry_start_") + k.name);
    ASSERT_EQ(run.status, 0) << run.report();

    double water = 0.0;
    for (double t : times) {
        const std::vector<wholerun::Record> cells = run.results(fixed(t, 0));
        ASSERT_GE(cells.size(), static_cast<size_t>(kColumns * kRows)) << run.report();
        for (const auto& r : cells) {
            const int is = ModelRun::whole(r, "IS"), jz = ModelRun::whole(r, "JZ");
            const double h = ModelRun::number(r, "H"), c = ModelRun::number(r, "RH1");
            if (is == kDryColumn && jz == kDryRow) {
                EXPECT_LE(h, 109.0 + 1e-3) << "the cell is dry at " << t << " d";
                EXPECT_EQ(c, 0.0) << "solute in the dry cell at " << t << " d";
                continue;
            }
            if (t != kDays) continue;
            const double W = (kNe + kNs) * kWidth * kWidth * (h - kBottom);
            ASSERT_GT(W, 10.0) << "cell (" << is << ", " << jz << ")";
            water += W;
            EXPECT_NEAR(c, 1.0, 4.0 * std::sqrt(kParticleMass / W) + 0.01) << "cell (" << is << ", " << jz << ")";
        }
    }
    // The particles that left with the outflow, |sinks| / m of them, scatter
    // the mass by sqrt(m |sinks|); the heads of the table (three decimals)
    // round the hand water by up to 0.0005 m x 25 m2 a cell.
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    ASSERT_TRUE(std::isfinite(b.sinks)) << run.report();
    const double scatter = std::sqrt(kParticleMass * std::fabs(b.sinks));
    const double rounding = 0.0005 * (kNe + kNs) * kWidth * kWidth * (kColumns * kRows - 1);
    std::printf("the wet cells' water %.1f m3; the aquifer's mass %.1f kg, sinks %.1f kg (scatter %.1f kg)\n", water,
                b.mass, b.sinks, scatter);
    EXPECT_NEAR(b.mass, water, 4.0 * scatter + rounding) << run.report();
}

INSTANTIATE_TEST_SUITE_P(RandomWalk, DryStartCases,
                         ::testing::Values(DryStartCase{"head_at_bottom", 109.0}, DryStartCase{"head_below", 106.0}),
                         [](const ::testing::TestParamInfo<DryStartCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(RandomWalk, DryCellCases,
                         ::testing::Values(DryCase{"advection", 0.0, 3, 2, 0, 0.0},
                                           DryCase{"edge_row", 0.0, 3, 1, 0, 0.0},
                                           DryCase{"magnified", 0.0, 3, 2, 2, 0.0},
                                           DryCase{"isotropic_1m", 1.0, 3, 2, 0, 1.0},
                                           DryCase{"isotropic_5m", 5.0, 3, 2, 0, 1.0},
                                           DryCase{"isotropic_edge_row_1m", 1.0, 3, 1, 0, 1.0},
                                           DryCase{"isotropic_edge_row_5m", 5.0, 3, 1, 0, 1.0},
                                           DryCase{"isotropic_magnified_5m", 5.0, 3, 2, 2, 1.0},
                                           DryCase{"advection_fast", 0.0, 3, 2, 0, 0.0, kFastStrip},
                                           DryCase{"isotropic_fast_1m", 1.0, 3, 2, 0, 1.0, kFastStrip}),
                         [](const ::testing::TestParamInfo<DryCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A transient strip of 3 x 1 cells of 10 m, ne 0.20, ns 0.05 (the walk's
// water 0.25 x 100 m2 = 25 m3 per metre of water), every cell at 106 m and
// 1 kg/m3 at the start, drained by the head 102 m held in column 3 (of the
// lowest layer) for 20 days. One layer: column 1 lies from 105 m to 110 m,
// columns 2 and 3 from 100 m to 110 m; column 1 falls dry and no cell lies
// below it, so that its particles stay on its bottom. Two layers: the
// upper from 105 m to 110 m, the lower from 100 m to 105 m; the whole
// upper layer falls dry and its particles drop into the lower one.
//
// By hand: the initial mass is 25 kg per metre of water times 1 kg/m3,
// one layer 25 (1 + 6 + 6) = 325 kg, two layers 25 (3 x 1 + 3 x 5) = 450
// kg; the aquifer's mass at the end is that less the mass of the sinks
// (the balance closes, within its five digits), and it is the sum over the
// wet cells of RH1 times the walk's water from the last result table (its
// RH1 and H rounded to 7 and 3 decimals): 25 m2 x the saturated height s
// and the storage porosity's water of the height drained since the start,
// 0.05 x 100 m2 x (s0 - s), and the elastic water that the lower layer's
// confined start released, 1e-4 x 5 m x 100 m2 x (105 - 106) m, plus the
// mass of the particles
// held in the dry cells, which the run names (RWALK 130): none with two
// layers, a whole number of particles of 0.1 kg in one cell, no more than
// the 25 kg its water held at the start, with one. Every dry cell reads 0.
// Before, the dry cell of one layer divided the mass of its particles by
// the floor of 0.1 m of water that the finite volumes keep (2.5 m3) and
// read 1.19 kg/m3, and the particles had no place in the listing.
constexpr double kStartHead = 106.0;

struct DrainCase {
    const char* name;
    int layers;
};

class DrainedCells : public RandomWalkBesideADryCell, public ::testing::WithParamInterface<DrainCase> {};

Model drainedStrip(int layers) {
    Model m;
    m.name = "drai";
    m.columns = 3;
    m.rows = 1;
    m.layers = layers;
    m.width = kWidth;
    m.cell = [layers](int is, int, int mg) {
        const double bottom = layers == 2 ? (mg == 1 ? 105.0 : 100.0) : (is == 1 ? 105.0 : 100.0);
        const double top = layers == 2 && mg == 2 ? 105.0 : 110.0;
        NamedRow r = wholerun::aquifer(bottom, top - bottom, "1.00", -4, kStartHead);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(kNs, 2);
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 20.0, 1.0);
    m.control.push_back({"#epsst", "", "", "", "", "1", "-8"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "1.00"});
    m.control.push_back({"#random", "", "", "", "150", fixed(kParticleMass, 6)});
    m.control.push_back({"#rh1", "", "", "", "", "1"});
    node(m, "e", 3, 1, layers, "1", {{0.0, 102.0}}, {1.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    return m;
}

TEST_P(DrainedCells, TheSoluteOfACellThatFallsDryStaysInTheBalance) {
    const DrainCase k = GetParam();
    const std::vector<double> times = {5.0, 10.0, 20.0};
    Model m = drainedStrip(k.layers);
    outputTimes(m, times);
    transportrun::resultTimes(m, times);
    const ModelRun run = wholerun::runModel(m, std::string("drained_") + k.name);
    ASSERT_EQ(run.status, 0) << run.report();

    const double perMetre = (kNe + kNs) * kWidth * kWidth;
    double wet = 0.0, dryCells = 0.0;
    const std::vector<wholerun::Record> cells = run.results(fixed(times.back(), 0));
    ASSERT_EQ(cells.size(), static_cast<size_t>(3 * k.layers)) << run.report();
    for (const auto& r : cells) {
        const int is = ModelRun::whole(r, "IS"), mg = ModelRun::whole(r, "MG");
        const double h = ModelRun::number(r, "H"), c = ModelRun::number(r, "RH1");
        const double bottom = ModelRun::number(r, "ZU");
        const bool shouldBeDry = k.layers == 2 ? mg == 1 : is == 1;
        if (shouldBeDry) {
            EXPECT_LE(h, bottom + 1e-3) << "cell " << is << "/" << mg << " is still wet";
            EXPECT_EQ(c, 0.0) << "cell " << is << "/" << mg << " is dry";
            ++dryCells;
            continue;
        }
        ASSERT_GT(h, bottom) << "cell " << is << "/" << mg;
        // The walk's water: (ne + ns) x area x the saturated height, the
        // storage porosity's water of the height drained since the start,
        // and the elastic water a confined start released.
        const double top = bottom + ModelRun::number(r, "M1");
        const double sat = std::min(h, top) - bottom, sat0 = std::min(kStartHead, top) - bottom;
        const double W = perMetre * sat + kNs * kWidth * kWidth * (sat0 - sat) +
                         1e-4 * (top - bottom) * kWidth * kWidth * (std::max(h, top) - std::max(kStartHead, top));
        wet += c * W;
    }
    EXPECT_EQ(dryCells, k.layers == 2 ? 3.0 : 1.0);

    // The particles held in dry cells as the run names them at the end.
    const std::regex said(R"(below them:\s+(\d+) with\s+(\S+) kg, dry cells:\s+(\d+);)");
    double held = 0.0;
    int heldCells = 0;
    long heldCount = 0;
    std::istringstream in(run.console);
    for (std::string line, before; std::getline(in, line); before = line) {
        const std::string two = before + " " + line;
        std::smatch s;
        if (std::regex_search(two, s, said)) {
            heldCount = std::stol(s[1]);
            held = std::stod(s[2]);
            heldCells = std::stoi(s[3]);
        }
    }
    const double initial = perMetre * (k.layers == 2 ? 3.0 * 1.0 + 3.0 * 5.0 : 1.0 + 6.0 + 6.0);
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    ASSERT_TRUE(std::isfinite(b.mass) && std::isfinite(b.sinks)) << run.report();
    std::printf("initial %.1f kg, mass %.3f kg, sinks %.3f kg, wet cells %.3f kg, held %.3f kg in %d cells\n",
                initial, b.mass, b.sinks, wet, held, heldCells);
    EXPECT_NEAR(b.mass, initial + b.sinks, 1e-4 * initial) << run.report();
    EXPECT_LT(b.sinks, -0.5 * kParticleMass) << "the strip drained";
    // The table's heads round the water by up to 0.0005 m x 25 m2 a cell.
    EXPECT_NEAR(b.mass, wet + held, 1e-4 * initial + 0.0005 * perMetre * 3.0) << run.report();
    if (k.layers == 2) {
        EXPECT_EQ(heldCount, 0) << "the upper layer's particles dropped into the lower one";
    } else {
        EXPECT_EQ(heldCells, 1) << run.report();
        EXPECT_GT(heldCount, 0) << run.report();
        EXPECT_NEAR(held, static_cast<double>(heldCount) * kParticleMass, 1e-4 * held);
        EXPECT_LE(held, perMetre * 1.0 + 1e-6) << "more than the cell's water held at the start";
    }
}

INSTANTIATE_TEST_SUITE_P(RandomWalk, DrainedCells,
                         ::testing::Values(DrainCase{"one_layer", 1}, DrainCase{"two_layers", 2}),
                         [](const ::testing::TestParamInfo<DrainCase>& info) { return std::string(info.param.name); });

}  // namespace
