// The random walk in a flow that crosses the border of a magnifier
// obliquely, through whole runs of the built engine: one confined layer of
// 2 m (bottom 0 m, heads near 100 m) of 36 x 36 cells of 2 m, kf 1e-3 m/s,
// ne 0.20 and ns 0.05 (the walk's water 0.25 of the volume), steady, under
// a magnifier that divides columns 13 to 24 and rows 13 to 24 into 2 x 2
// sub-cells of 1 m. The heads h = 100 - G (x + y), G = 0.25 / 86.4, are
// given at the outer faces of the west and east columns in every row, and
// the water that crosses the rows enters the first row and leaves the last
// one as given flows of q dx b = 1 m3/d a cell: the heads are linear
// throughout, in the sub-cells too, the Darcy flux (0.25, 0.25) m/d and the
// pore velocity (1, 1) m/d, |v| = 1.414 m/d along the diagonal. The
// dispersion tensor D = aT |v| I + (aL - aT) v v' / |v| (aL 2 m, the
// transverse factor 0.1) has the cross term Dxy = (aL - aT) vx vy / |v|
// = 1.34 m2/d: where a coarse cell's face meets two sub-cells, the walk
// steps its cross terms towards the sub-cell its particle faces.
//   - A uniform concentration stays uniform: every cell at 1 kg/m3 at the
//     start ("#rh1") and the water entering at 1 kg/m3; after 6 days the
//     particles of the ring of sub-cells along the magnifier's border and
//     those of the ring of coarse cells around it (about 9,600 and 10,400
//     at 0.01 kg a particle, 200 a coarse cell and 50 a sub-cell at 1
//     kg/m3) give 1 kg/m3 each within four standard errors of their counts,
//     as do the sub-cells inside the ring and the coarse cells beyond it.
//   - A pulse crosses the border: the solute of the coarse cell of column
//     10, row 10 (x and y 18 to 20 m; 20,000 particles of 1e-4 kg) is
//     carried 8 m along each axis in 8 days into the magnifier and spreads
//     there: its mean is the cell's centre plus v t, its variance along the
//     flow w^2 / 12 + 2 aL |v| t = 45.6 m2, across it w^2 / 12 + 2 aT |v| t
//     = 4.86 m2 (the cell's own spread w^2 / 12 at the start, w = 2 m), each
//     within four of its sampling errors, sigma^2 sqrt(2 / N).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/particles/rwalk.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace fs = std::filesystem;

namespace {

using transportrun::node;
using transportrun::outputTimes;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using projecttest::NamedRow;

constexpr int kCells = 36, kFirst = 13, kLast = 24;  // the grid and the magnifier's columns and rows
constexpr double kWidth = 2.0, kKf = 86.4, kNe = 0.25, kHead = 100.0;  // kf in m/d; kNe = ne + ns
constexpr double kV = 1.0;                                              // pore velocity along x and y, m/d
constexpr double kG = kV * kNe / kKf;
constexpr double kAlpha = 2.0, kTransverse = 0.1;
constexpr int kStart = 10;  // the pulse's column and row

double head(double x, double y) { return kHead - kG * (x + y); }

// The layer of one of its cases: days of steady flow, particles of mass,
// with the concentration 1 everywhere and water of 1 entering (uniform) or
// the solute of the start cell alone.
Model layer(bool uniform, double days, double mass) {
    Model m;
    m.name = uniform ? "mgun" : "mgpu";
    m.columns = kCells;
    m.rows = kCells;
    m.layers = 1;
    m.width = kWidth;
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [](int is, int jz, int) {
        NamedRow r = wholerun::aquifer(0.0, kWidth, "1.00", -3, head(kWidth * (is - 0.5), kWidth * (jz - 0.5)));
        r["NE"] = "0.20";
        r["NS"] = "0.05";
        r["S0EXP"] = "-6";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, days, 1.0);
    m.control.push_back({"#statio"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "r"});
    m.tables["disp"] = {{{"DLONG", 'N', 8, 2}, {"FLONGV", 'N', 6, 3}, {"FTRANS", 'N', 6, 3}, {"COM", 'C', 20}},
                        {{{"DLONG", fixed(kAlpha, 2)}, {"FLONGV", "1.000"}, {"FTRANS", fixed(kTransverse, 3)}}}};
    m.control.push_back({"#epsst", "", "", "", "", "1", "-8"});
    m.control.push_back({"#random", "", "", "", "500", fixed(mass, 6)});
    const double c = uniform ? 1.0 : 0.0;
    if (uniform) {
        m.control.push_back({"#rh1", "", "", "", "", "1.0000"});
    } else {
        wholerun::Table& a = m.tables["anfa"];
        a.fields = transportrun::initialState(1);
        a.rows.push_back({{"IS", std::to_string(kStart)}, {"JZ", std::to_string(kStart)}, {"MG", "1"},
                          {"MIG1", "1.0000"}});
        m.control.push_back({"#anfang", "r"});
    }
    const double crossing = kV * kNe * kWidth * kWidth;  // m3/d a cell across the rows
    for (int k = 1; k <= kCells; ++k) {
        const std::string key = std::to_string(k);
        const double y = kWidth * (k - 0.5);
        node(m, "w" + key, 1, k, 1, "1", {{0.0, head(0.0, y)}}, {c});
        node(m, "e" + key, kCells, k, 1, "1", {{0.0, head(kWidth * kCells, y)}}, {0.0});
        node(m, "s" + key, k, 1, 1, "2", {{0.0, crossing}}, {c});
        node(m, "n" + key, k, kCells, 1, "2", {{0.0, -crossing}}, {0.0});
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {days});
    m.control.push_back({"#retten", "", "", "", "", fixed(days, 1)});
    wholerun::magnifier(m, "border", 2, 2, 1, kFirst, kLast);
    NamedRow& lupe = m.tables["lupe"].rows[0];
    lupe["J1"] = std::to_string(kFirst);
    lupe["J2"] = std::to_string(kLast);
    return m;
}

class MagnifierWalk : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 64);
    }
    // The places of the saved particles (x, y), from the list "wr" of the
    // end; the largest volume number among them; their volume numbers.
    static std::vector<std::array<double, 2>> places(const ModelRun& run, double days, int32_t* largest = nullptr,
                                                     std::vector<int32_t>* volumes = nullptr) {
        std::vector<std::array<double, 2>> found;
        const fs::path file = run.folder / "save" / ("wr" + fixed(days, 0));
        int32_t status = 0;
        std::string name;
        MEMIN(name, file.string(), status);
        EXPECT_EQ(status, 0) << file;
        if (status != 0) return found;
        const int32_t index = MEMNR(FIXEDTEXT::trimRight(name));
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        std::vector<float> words(static_cast<size_t>(d1) * static_cast<size_t>(d2));
        MEMRDR(index, words, status);
        MEMDEL(index, status);
        EXPECT_EQ(d1, PARTICLES::kParticleWords);
        const PARTICLES::ParticleList list{std::span<float>(words)};
        for (size_t k = 0; k < list.capacity(); ++k)
            if (list.volume(k) > 0) {
                found.push_back({list.x(k), list.y(k)});
                if (largest != nullptr) *largest = std::max(*largest, list.volume(k));
                if (volumes != nullptr) volumes->push_back(list.volume(k));
            }
        return found;
    }
};

TEST_F(MagnifierWalk, AUniformConcentrationStaysUniformOnBothSidesOfTheBorder) {
    constexpr double days = 6.0, mass = 0.01;
    const ModelRun run = wholerun::runModel(layer(true, days, mass), "magnifier_walk_uniform");
    ASSERT_EQ(run.status, 0) << run.report();
    int32_t largest = 0;
    const std::vector<std::array<double, 2>> p = places(run, days, &largest);
    ASSERT_GT(p.size(), 100000u) << run.report();
    // Particles lie in every volume: 36^2 - 12^2 cells and 24^2 sub-cells.
    EXPECT_EQ(largest, kCells * kCells - (kLast - kFirst + 1) * (kLast - kFirst + 1) +
                           4 * (kLast - kFirst + 1) * (kLast - kFirst + 1));
    // The regions by the distance of a point from the magnifier's square
    // (24 m wide, from 24 m to 48 m), in metres inside (below 0) or out.
    const double lo = kWidth * (kFirst - 1), hi = kWidth * kLast;
    auto outside = [&](double x, double y) {
        const double dx = std::max(lo - x, x - hi), dy = std::max(lo - y, y - hi);
        return std::max(dx, dy);
    };
    struct Region {
        const char* what;
        double from, to;  // the band of outside()
        long count = 0;
    };
    // Away from the model's edges (the inflow edges fill in by 6 m of water
    // a side, the outflow edges hold the concentration in the particles that
    // remain) the bands: the sub-cells along the border, the coarse cells
    // around it, the sub-cells inside the ring and a band of coarse cells
    // beyond it.
    Region regions[] = {{"the ring of sub-cells", -1.0, 0.0},
                        {"the ring of coarse cells", 0.0, 2.0},
                        {"the sub-cells inside the ring", -12.0, -1.0},
                        {"the coarse cells beyond the ring", 2.0, 6.0}};
    for (const auto& q : p) {
        const double d = outside(q[0], q[1]);
        for (Region& r : regions)
            if (d > r.from && d <= r.to) ++r.count;
    }
    for (const Region& r : regions) {
        SCOPED_TRACE(r.what);
        // The region's area and its particles at 1 kg/m3.
        const double side0 = hi - lo + 2.0 * r.from, side1 = hi - lo + 2.0 * r.to;
        const double area = std::max(side1, 0.0) * std::max(side1, 0.0) - std::max(side0, 0.0) * std::max(side0, 0.0);
        const double expected = area * kWidth * kNe * 1.0 / mass;
        EXPECT_NEAR(static_cast<double>(r.count), expected, 4.0 * std::sqrt(expected)) << run.report();
    }
}

TEST_F(MagnifierWalk, APulseSpreadsAcrossTheBorderByTheDispersionTensor) {
    constexpr double days = 8.0, mass = 1e-4;
    const ModelRun run = wholerun::runModel(layer(false, days, mass), "magnifier_walk_pulse");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<std::array<double, 2>> p = places(run, days);
    const double N = static_cast<double>(p.size());
    ASSERT_GT(N, 19000.0) << run.report();
    const double speed = std::sqrt(2.0) * kV, aT = kAlpha * kTransverse, t = days;
    const double start = kWidth * (kStart - 0.5);
    // Along the flow (x + y) / sqrt(2) and across it (y - x) / sqrt(2).
    double mean[2] = {0.0, 0.0}, along = 0.0, across = 0.0;
    for (const auto& q : p) {
        mean[0] += q[0] / N;
        mean[1] += q[1] / N;
    }
    for (const auto& q : p) {
        const double a = ((q[0] - mean[0]) + (q[1] - mean[1])) / std::sqrt(2.0);
        const double b = ((q[1] - mean[1]) - (q[0] - mean[0])) / std::sqrt(2.0);
        along += a * a / (N - 1.0);
        across += b * b / (N - 1.0);
    }
    // The start cell's own spread, w^2 / 12 along x and y, is w^2 / 12 in
    // every direction.
    const double own = kWidth * kWidth / 12.0;
    const double sigmaL2 = own + 2.0 * kAlpha * speed * t, sigmaT2 = own + 2.0 * aT * speed * t;
    // The mean along x and y: its variance (sigmaL2 + sigmaT2) / 2.
    const double meanError = std::sqrt(0.5 * (sigmaL2 + sigmaT2) / N);
    EXPECT_NEAR(mean[0], start + kV * t, 4.0 * meanError) << "mean x";
    EXPECT_NEAR(mean[1], start + kV * t, 4.0 * meanError) << "mean y";
    EXPECT_NEAR(along, sigmaL2, 4.0 * sigmaL2 * std::sqrt(2.0 / N)) << "variance along the flow";
    EXPECT_NEAR(across, sigmaT2, 4.0 * sigmaT2 * std::sqrt(2.0 / N)) << "variance across the flow";
    // The cloud crossed the border: most of it lies in the magnifier.
    long inside = 0;
    for (const auto& q : p)
        if (q[0] > kWidth * (kFirst - 1) && q[1] > kWidth * (kFirst - 1)) ++inside;
    EXPECT_GT(static_cast<double>(inside), 0.5 * N);
}

// Water turning between rows at a magnifier's border: one confined layer
// of 10 m (bottom 0 m, heads near 100 m), 4 columns and 5 rows of 10 m,
// kf 1e-3 m/s, ne 0.20 and ns 0.05 (250 m3 of the walk's water a cell),
// the dispersivity 10 m with the transverse factor 0.1, every cell at 1
// kg/m3 at the start ("#rh1"). The rows are fed in their first column by
// water of 1 kg/m3 at 4, 8, 12, 16 and 20 m3/d, and the heads of their last
// column are 100 m at its outer face: the water turns between the rows on
// its way, and with it the cross term Dxy, which steps at the x faces
// between the rows' cells. A magnifier divides columns 2 and 3 of rows 2
// to 4 into 2 x 2 sub-cells, so that the x faces of columns 1 and 4 there
// meet two sub-cells each. After 20 days the particles of every cell (its
// sub-cells together) give 1 kg/m3 within four standard errors of their
// count at 1 kg/m3, 250 m3 / 0.0625 kg = 4,000, sqrt(4,000) = 63.
TEST_F(MagnifierWalk, WaterTurningBetweenRowsAtTheBorderKeepsAUniformConcentration) {
    constexpr int columns = 4, rows = 5;
    constexpr double days = 20.0, mass = 0.0625, width = 10.0;
    Model m;
    m.name = "mgtu";
    m.columns = columns;
    m.rows = rows;
    m.layers = 1;
    m.width = width;
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, width, "1.00", -3, kHead);
        r["NE"] = "0.20";
        r["NS"] = "0.05";
        r["S0EXP"] = "-6";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, days, 1.0);
    m.control.push_back({"#statio"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "r"});
    m.tables["disp"] = {{{"DLONG", 'N', 8, 2}, {"FLONGV", 'N', 6, 3}, {"FTRANS", 'N', 6, 3}, {"COM", 'C', 20}},
                        {{{"DLONG", fixed(10.0, 2)}, {"FLONGV", "1.000"}, {"FTRANS", fixed(0.1, 3)}}}};
    m.control.push_back({"#random", "", "", "", "150", fixed(mass, 6)});
    m.control.push_back({"#rh1", "", "", "", "", "1.0000"});
    for (int jz = 1; jz <= rows; ++jz) {
        node(m, "in" + std::to_string(jz), 1, jz, 1, "2", {{0.0, 4.0 * jz}}, {1.0});
        node(m, "out" + std::to_string(jz), columns, jz, 1, "1", {{0.0, kHead}}, {0.0});
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {days});
    m.control.push_back({"#retten", "", "", "", "", fixed(days, 1)});
    wholerun::magnifier(m, "turn", 2, 2, 1, 2, 3);
    NamedRow& lupe = m.tables["lupe"].rows[0];
    lupe["J1"] = "2";
    lupe["J2"] = "4";
    const ModelRun run = wholerun::runModel(m, "magnifier_walk_turning");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<std::array<double, 2>> p = places(run, days);
    ASSERT_GT(p.size(), 70000u) << run.report();
    std::vector<long> count(columns * rows, 0);
    for (const auto& q : p) {
        const int is = std::clamp(static_cast<int>(q[0] / width), 0, columns - 1),
                  jz = std::clamp(static_cast<int>(q[1] / width), 0, rows - 1);
        ++count[static_cast<size_t>(jz * columns + is)];
    }
    const double expected = width * width * width * kNe / mass;
    for (int jz = 0; jz < rows; ++jz)
        for (int is = 0; is < columns; ++is)
            EXPECT_NEAR(static_cast<double>(count[static_cast<size_t>(jz * columns + is)]), expected,
                        4.0 * std::sqrt(expected))
                << "column " << is + 1 << ", row " << jz + 1;
}

// The layer of the cases below: columns x rows cells of 10 m, the magnifier
// dividing columns i1 to i2 of rows j1 to j2 into parts x parts sub-cells,
// with the molecular diffusion (m2/s), the dispersivity (m) and the
// gradient G of the heads of a case, run for days with particles of mass.
struct JumpCase {
    const char* name;
    int parts;            // sub-cells a cell along x and y
    double diffusion;     // m2/s
    double dispersivity;  // m
    double gradient;      // G of the heads
};
struct JumpLayout {
    int columns = 8, rows = 8, i1 = 3, i2 = 6, j1 = 3, j2 = 6;
    int thousands = 1000;  // the particles the store holds, in thousands
};
constexpr double kJumpWidth = 10.0;
Model jumpLayer(const JumpCase& c, double days, double mass, const JumpLayout& at = JumpLayout{}) {
    constexpr double width = kJumpWidth;
    const int columns = at.columns, rows = at.rows;
    const double G = c.gradient;
    Model m;
    m.name = c.name;
    m.columns = columns;
    m.rows = rows;
    m.layers = 1;
    m.width = width;
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [G](int is, int jz, int) {
        NamedRow r = wholerun::aquifer(0.0, width, "1.00", -3, kHead - G * width * (is + jz - 1.0));
        r["NE"] = "0.20";
        r["NS"] = "0.05";
        r["S0EXP"] = "-6";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, days, 1.0);
    m.control.push_back({"#statio"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", fixed(c.dispersivity, 2)});
    if (c.diffusion > 0.0) m.control.push_back({"#diffus", "", "", "", "", fixed(c.diffusion * 1e5, 4), "-5"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-8"});
    m.control.push_back({"#random", "", "", "", std::to_string(at.thousands), fixed(mass, 6)});
    m.control.push_back({"#rh1", "", "", "", "", "1.0000"});
    for (int jz = 1; jz <= rows; ++jz)
        for (int is = 1; is <= columns; ++is) {
            const bool edgeX = is == 1 || is == columns, edgeY = jz == 1 || jz == rows;
            if (!edgeX && !edgeY) continue;
            // The outer face of an edge cell, the centre of a corner.
            double x = width * (is - 0.5), y = width * (jz - 0.5);
            if (edgeX && !edgeY) x = is == 1 ? 0.0 : width * columns;
            if (edgeY && !edgeX) y = jz == 1 ? 0.0 : width * rows;
            node(m, "b" + std::to_string(is) + "_" + std::to_string(jz), is, jz, 1, "1",
                 {{0.0, kHead - G * (x + y)}}, {1.0});
        }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {days});
    m.control.push_back({"#retten", "", "", "", "", fixed(days, 1)});
    wholerun::magnifier(m, "jump", c.parts, c.parts, 1, at.i1, at.i2);
    NamedRow& lupe = m.tables["lupe"].rows[0];
    lupe["J1"] = std::to_string(at.j1);
    lupe["J2"] = std::to_string(at.j2);
    return m;
}

// The walk across a magnifier's border by long jumps: one confined layer of
// 10 m (bottom 0 m, heads near 100 m) of 8 x 8 cells of 10 m, kf 1e-3 m/s,
// ne 0.20 and ns 0.05 (250 m3 of the walk's water a cell), every cell at 1
// kg/m3 at the start ("#rh1"), every edge cell a given head whose water
// holds 1 kg/m3, and a magnifier dividing columns and rows 3 to 6 into f x
// f sub-cells (10 / f m wide). The cases:
//   - still water (every head 100 m) with a diffusion of 1e-4 m2/s alone:
//     the jumps, sqrt(2 D t) per axis, are as long in the coarse cells as
//     their widths allow;
//   - a flow along the diagonal (the heads 100 - G (x + y), G = 0.03125,
//     at the edge cells' outer faces, their corners at their centres: the
//     pore velocity 10.8 m/d along x and y) with a dispersivity of 2 m and
//     the transverse factor 0.1, no diffusion.
// Whatever the moves, a uniform concentration stays uniform: after 3 days
// the particles (0.25 kg each, 1,000 a coarse cell at 1 kg/m3) of each
// side of the magnifier's ring of sub-cells (40 m x 10 / f m x 10 m x 0.25
// / 0.25 kg = 4,000 / f at 1 kg/m3) and of the ring of coarse cells
// around it (2,000 m2 x 10 m x 0.25 / 0.25 kg = 20,000) give 1 kg/m3
// within four standard errors of their counts. Sub-cells of 10 / 3 m,
// whose float widths miss the coarse face by their rounding, took a coarse
// face beside them for an edge that reflected the jumps towards them: the
// 3 x 3 magnifier's sides held 0.18 to 0.20 kg/m3 in still water, the
// coarse ring 1.32, and in the flow its outflow sides 0.58, the ring 1.14.
TEST_F(MagnifierWalk, LongJumpsKeepAUniformConcentrationOnBothSidesOfTheBorder) {
    const JumpCase cases[] = {{"mgd2", 2, 1e-4, 0.0, 0.0},
                              {"mgd3", 3, 1e-4, 0.0, 0.0},
                              {"mga2", 2, 0.0, 2.0, 0.03125},
                              {"mga3", 3, 0.0, 2.0, 0.03125}};
    constexpr int first = 3, last = 6;
    constexpr double days = 3.0, mass = 0.25, width = kJumpWidth;
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Model m = jumpLayer(c, days, mass);
        const ModelRun run = wholerun::runModel(m, std::string("magnifier_walk_jumps_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<std::array<double, 2>> p = places(run, days);
        ASSERT_GT(p.size(), 50000u) << run.report();
        const double lo = width * (first - 1), hi = width * last, fine = width / c.parts;
        // The regions: the four sides of the ring of sub-cells (x from, x to,
        // y from, y to) and the ring of coarse cells (the square one cell
        // wider less the magnifier).
        struct Region {
            const char* what;
            double x0, x1, y0, y1;
            long count = 0;
        };
        Region regions[] = {{"west side", lo, lo + fine, lo, hi},
                            {"east side", hi - fine, hi, lo, hi},
                            {"south side", lo, hi, lo, lo + fine},
                            {"north side", lo, hi, hi - fine, hi},
                            {"coarse ring", lo - width, hi + width, lo - width, hi + width}};
        auto in = [](const Region& r, const std::array<double, 2>& q) {
            return q[0] >= r.x0 && q[0] < r.x1 && q[1] >= r.y0 && q[1] < r.y1;
        };
        const Region magnifier{"magnifier", lo, hi, lo, hi};
        for (const auto& q : p)
            for (Region& r : regions)
                if (in(r, q) && (r.x1 - r.x0 < hi - lo + width || !in(magnifier, q))) ++r.count;
        for (const Region& r : regions) {
            double area = (r.x1 - r.x0) * (r.y1 - r.y0);
            if (!(r.x1 - r.x0 < hi - lo + width)) area -= (hi - lo) * (hi - lo);
            const double expected = area * width * kNe * 1.0 / mass;
            EXPECT_NEAR(static_cast<double>(r.count), expected, 4.0 * std::sqrt(expected))
                << r.what << ": " << static_cast<double>(r.count) / expected << " kg/m3";
        }
    }
}

// The whole magnifier in the layer of the cases above: 6 x 8 cells of 10 m,
// the edge cells given heads whose water holds 1 kg/m3, a magnifier dividing
// columns 3 and 4 of rows 3 to 6 into f x f sub-cells, every cell at 1
// kg/m3 at the start. Its sides along x, 40 m long, run along the coarse
// cells of four rows each, whose corners between the rows a jump into the
// magnifier passes obliquely; the store holds two million particles of
// 0.01 kg, 25,000 a coarse cell at 1 kg/m3. After the time of the case the
// particles of the whole magnifier (8 cells x 250 m3 / 0.01 kg = 200,000 at
// 1 kg/m3, its standard error sqrt(200,000) = 447, 0.22 %) and those of
// the two coarse columns beside its sides along x and of the two coarse
// rows beside its sides along y (8 and 4 cells: 200,000 and 100,000) give
// 1 kg/m3 within four standard errors of their counts. Where the jumps from
// the coarse cells beside the sides along x that passed a corner between
// their rows stopped on the coarse face, and those of the coarse cells at
// the magnifier's corners reached past the first row of sub-cells, the
// magnifier held 0.982, 0.985 and 0.986 (f 2, 3 and 4) after 4 days in
// still water with a diffusion of 1e-4 m2/s, the coarse columns beside it
// 1.016 (f 2), and 0.987 after 2 days in the flow along the diagonal of
// the cases above (10.8 m/d along x and y, a dispersivity of 2 m).
class MagnifierWalkWhole : public MagnifierWalk {
  protected:
    static void holdsOne(const JumpCase& c, double days);
};

void MagnifierWalkWhole::holdsOne(const JumpCase& c, double days) {
    SCOPED_TRACE(c.name);
    constexpr double mass = 0.01, width = kJumpWidth;
    JumpLayout at;
    at.columns = 6;
    at.rows = 8;
    at.i1 = 3;
    at.i2 = 4;
    at.j1 = 3;
    at.j2 = 6;
    at.thousands = 2000;
    const ModelRun run =
        wholerun::runModel(jumpLayer(c, days, mass, at), std::string("magnifier_walk_whole_") + c.name);
    ASSERT_EQ(run.status, 0) << run.report();
    std::vector<int32_t> volumes;
    const std::vector<std::array<double, 2>> p = places(run, days, nullptr, &volumes);
    ASSERT_GT(p.size(), 1000000u) << run.report();
    // Each particle counts in its volume, placed by the mean place of
    // the volume's particles: a particle on a face between a sub-cell
    // and a coarse cell counts on the side it was left on.
    std::map<int32_t, std::array<double, 3>> byVolume;  // count, sum of x, sum of y
    for (size_t k = 0; k < p.size(); ++k) {
        std::array<double, 3>& v = byVolume[volumes[k]];
        v[0] += 1.0;
        v[1] += p[k][0];
        v[2] += p[k][1];
    }
    const double x0 = width * (at.i1 - 1), x1 = width * at.i2, y0 = width * (at.j1 - 1), y1 = width * at.j2;
    struct Region {
        const char* what;
        double cells;  // coarse cells of 10 m x 10 m
        double count = 0.0;
    };
    Region regions[] = {{"the whole magnifier", 8.0},
                        {"the coarse columns beside its sides along x", 8.0},
                        {"the coarse rows beside its sides along y", 4.0}};
    for (const auto& [volume, v] : byVolume) {
        const double x = v[1] / v[0], y = v[2] / v[0];
        const bool alongX = x > x0 && x < x1, alongY = y > y0 && y < y1;
        if (alongX && alongY) regions[0].count += v[0];
        else if (alongY && (x > x0 - width && x < x1 + width)) regions[1].count += v[0];
        else if (alongX && (y > y0 - width && y < y1 + width)) regions[2].count += v[0];
    }
    for (const Region& r : regions) {
        const double expected = r.cells * width * width * width * kNe * 1.0 / mass;
        EXPECT_NEAR(r.count, expected, 4.0 * std::sqrt(expected)) << r.what << ": " << r.count / expected << " kg/m3";
    }
}

TEST_F(MagnifierWalkWhole, KeepsAUniformConcentrationInStillWater) {
    const JumpCase cases[] = {{"mgw2", 2, 1e-4, 0.0, 0.0}, {"mgw3", 3, 1e-4, 0.0, 0.0}, {"mgw4", 4, 1e-4, 0.0, 0.0}};
    for (const JumpCase& c : cases) holdsOne(c, 4.0);
}

TEST_F(MagnifierWalkWhole, KeepsAUniformConcentrationInADiagonalFlow) {
    holdsOne({"mgf2", 2, 0.0, 2.0, 0.03125}, 2.0);
}

}  // namespace
