// The random walk's spread in a uniform flow that rises through the layers,
// through whole runs of the built engine: a box of 32 columns and 11 rows
// of 2 m and 18 layers of 2 m (from 0 to 36 m), kf 1e-3 m/s, ne 0.20 and
// ns 0.05 (the walk's water 0.25 of the volume),
// confined (heads near 100 m), steady. The heads h = 100 - Gx x - Gz z,
// Gx = 0.25 / 86.4 and Gz = Gx / 2, are given at the outer faces of the
// west and east columns in every row and layer, and the water that rises
// through the box enters its bottom layer and leaves its top one as given
// flows of qz dx dy = 0.5 m3/d a cell: the heads are linear throughout, the
// Darcy flux (0.25, 0, 0.125) m/d and the pore velocity (1, 0, 0.5) m/d,
// |v| = 1.118 m/d. The solute of one cell at 1 kg/m3 (column 12, row 6,
// layer 12: x 22-24 m, y 10-12 m, z 12-14 m; 20,000 particles of 1e-4 kg)
// spreads for 8 days by the dispersivity table, aL 2 m, the transverse
// factor 0.1 and the vertical factor 1: the dispersion tensor is
// D = aT |v| I + (aL - aT) v v' / |v|, no diffusion, and the particles'
// mean is the cell's centre plus v t, their covariance w^2 / 12 I + 2 D t
// (the cell's own spread at the start, w = 2 m): Dxx 1.834, Dyy 0.224, Dzz
// 0.626 and Dxz 0.805 m2/d, Dxy = Dyz = 0. The cloud stays five standard
// deviations inside the box's edges and the bottom and top layers. Each
// moment is held within four of its sampling errors: a variance's
// sigma^2 sqrt(2 / N), a covariance's sigma_a sigma_b sqrt((1 + rho^2) /
// N), a mean's sigma / sqrt(N). So again under a magnifier that divides
// layers 4 to 15 of columns 14 to 24 into two sub-layers each (the cloud
// crosses its west border, where a cell faces two sub-cells, and spreads
// through it): a uniform flow is uniform in it too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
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

using transportrun::initialConcentrations;
using transportrun::node;
using transportrun::outputTimes;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using projecttest::NamedRow;

constexpr int kColumns = 32, kRows = 11, kLayers = 18;
constexpr double kWidth = 2.0, kKf = 86.4, kNe = 0.25, kHead = 100.0;  // kf in m/d; kNe = ne + ns
constexpr double kVx = 1.0, kVz = 0.5;                                  // pore velocity, m/d
constexpr double kGx = kVx * kNe / kKf, kGz = kVz * kNe / kKf;
constexpr double kAlpha = 2.0, kTransverse = 0.1, kDays = 8.0;
constexpr double kParticleMass = 1e-4;  // kg: 20,000 particles in the cell at 1 kg/m3
constexpr int kStartColumn = 12, kStartRow = 6, kStartLayer = 12;

double bottom(int mg) { return kWidth * (kLayers - mg); }
double head(double x, double z) { return kHead - kGx * x - kGz * z; }

// A confined cell of the box: kf 1e-3 m/s, ne 0.20, ns 0.05, s0 1e-6 1/m.
NamedRow boxCell(double bottom, double thickness, double head) {
    NamedRow r = wholerun::aquifer(bottom, thickness, "1.00", -3, head);
    r["NE"] = "0.20";
    r["NS"] = "0.05";
    r["S0EXP"] = "-6";
    return r;
}

// A steady run of days in days, a tracer carried by the walk, its
// dispersivity aL with the transverse factor given and the vertical
// factor 1 (without the field ftransh, flongv is the vertical factor and
// ftrans the transverse one).
void steadyWalk(Model& m, double days, double aL, double transverse) {
    m.control = wholerun::unitRun("d", 0.0, days, 1.0);
    m.control.push_back({"#statio"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "r"});
    m.tables["disp"] = {{{"DLONG", 'N', 8, 2}, {"FLONGV", 'N', 6, 3}, {"FTRANS", 'N', 6, 3}, {"COM", 'C', 20}},
                        {{{"DLONG", fixed(aL, 2)}, {"FLONGV", "1.000"}, {"FTRANS", fixed(transverse, 3)}}}};
}

Model tiltedBox(bool magnified) {
    Model m;
    m.name = "tilt";
    m.columns = kColumns;
    m.rows = kRows;
    m.layers = kLayers;
    m.width = kWidth;
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [](int is, int, int mg) {
        return boxCell(bottom(mg), kWidth, head(kWidth * (is - 0.5), bottom(mg) + 1.0));
    };
    steadyWalk(m, kDays, kAlpha, kTransverse);
    m.control.push_back({"#epsst", "", "", "", "", "1", "-8"});
    m.control.push_back({"#random", "", "", "", "40", fixed(kParticleMass, 6)});
    initialConcentrations(m, 1, {});
    m.tables["anfa"].rows.push_back({{"IS", std::to_string(kStartColumn)},
                                     {"JZ", std::to_string(kStartRow)},
                                     {"MG", std::to_string(kStartLayer)},
                                     {"MIG1", "1.0000"}});
    const double rise = kVz * kNe * kWidth * kWidth;  // m3/d a cell
    for (int jz = 1; jz <= kRows; ++jz) {
        for (int mg = 1; mg <= kLayers; ++mg) {
            const double z = bottom(mg) + 1.0;
            const std::string key = std::to_string(jz) + "_" + std::to_string(mg);
            node(m, "w" + key, 1, jz, mg, "1", {{0.0, head(0.0, z)}}, {0.0});
            node(m, "e" + key, kColumns, jz, mg, "1", {{0.0, head(kWidth * kColumns, z)}}, {0.0});
        }
        for (int is = 1; is <= kColumns; ++is) {
            const std::string key = std::to_string(is) + "_" + std::to_string(jz);
            node(m, "b" + key, is, jz, kLayers, "2", {{0.0, rise}}, {0.0});
            node(m, "t" + key, is, jz, 1, "2", {{0.0, -rise}}, {0.0});
        }
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {kDays});
    transportrun::resultTimes(m, {kDays});
    m.tables["rmas"].rows[0]["RAND"] = "1";
    m.control.push_back({"#retten", "", "", "", "", fixed(kDays, 1)});
    if (magnified) {
        wholerun::magnifier(m, "layers", 1, 1, 2, 14, 24);
        NamedRow& lupe = m.tables["lupe"].rows[0];
        lupe["J2"] = std::to_string(kRows);
        lupe["K1"] = "4";
        lupe["K2"] = "15";
    }
    return m;
}

class TiltedFlowWalk : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 64);
    }
    // The places of the saved particles (x, y, z), from the list "wr" of
    // the end.
    static std::vector<std::array<double, 3>> places(const ModelRun& run) {
        std::vector<std::array<double, 3>> found;
        const fs::path file = run.folder / "save" / ("wr" + fixed(kDays, 0));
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
            if (list.volume(k) > 0) found.push_back({list.x(k), list.y(k), list.z(k)});
        return found;
    }
    static void expectTheClosedForm(const ModelRun& run);
};

void TiltedFlowWalk::expectTheClosedForm(const ModelRun& run) {
    // The flow: each west head passes qx dy dz = 1 m3/d.
    double west = 0.0;
    int heads = 0;
    for (const wholerun::Record& r : run.results(fixed(kDays, 0), "rand"))
        if (r.at("NAME").front() == 'w') west += ModelRun::number(r, "QR"), ++heads;
    EXPECT_EQ(heads, kRows * kLayers);
    EXPECT_NEAR(west, kVx * kNe * kWidth * kWidth * kRows * kLayers, 2e-3 * kRows * kLayers) << run.report();
    const std::vector<std::array<double, 3>> p = places(run);
    const double N = static_cast<double>(p.size());
    ASSERT_GT(N, 19000.0) << run.report();
    const double t = kDays;
    const double v[3] = {kVx, 0.0, kVz}, speed = std::hypot(kVx, kVz), aT = kAlpha * kTransverse;
    const double start[3] = {kWidth * (kStartColumn - 0.5), kWidth * (kStartRow - 0.5), bottom(kStartLayer) + 1.0};
    double expected[3][3], mean[3] = {0.0, 0.0, 0.0}, seen[3][3] = {};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            expected[a][b] = (a == b ? kWidth * kWidth / 12.0 : 0.0) +
                             2.0 * t * ((a == b ? aT * speed : 0.0) + (kAlpha - aT) * v[a] * v[b] / speed);
    for (const auto& q : p)
        for (int a = 0; a < 3; ++a) mean[a] += q[static_cast<size_t>(a)] / N;
    for (const auto& q : p)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                seen[a][b] += (q[static_cast<size_t>(a)] - mean[a]) * (q[static_cast<size_t>(b)] - mean[b]) / (N - 1.0);
    const char* axis = "xyz";
    for (int a = 0; a < 3; ++a) {
        const double sigma = std::sqrt(expected[a][a]);
        EXPECT_NEAR(mean[a], start[a] + v[a] * t, 4.0 * sigma / std::sqrt(N)) << "mean " << axis[a];
        for (int b = a; b < 3; ++b) {
            const double s2 = std::sqrt(expected[a][a] * expected[b][b]), rho = expected[a][b] / s2;
            const double error = s2 * std::sqrt((1.0 + rho * rho) / N);
            EXPECT_NEAR(seen[a][b], expected[a][b], 4.0 * error)
                << "covariance " << axis[a] << axis[b] << " (standard error " << error << " m2)";
        }
    }
}

TEST_F(TiltedFlowWalk, ACloudSpreadsByTheDispersionTensorOfARisingFlow) {
    const ModelRun run = wholerun::runModel(tiltedBox(false), "tilted_walk");
    ASSERT_EQ(run.status, 0) << run.report();
    expectTheClosedForm(run);
}

TEST_F(TiltedFlowWalk, ACloudSpreadsSoThroughAMagnifierDividingTheLayers) {
    const ModelRun run = wholerun::runModel(tiltedBox(true), "tilted_walk_magnified");
    ASSERT_EQ(run.status, 0) << run.report();
    expectTheClosedForm(run);
}

// Water turning between layers: a section of 4 columns of 10 m, one row
// of 10 m and 5 layers of 10 m (from 0 to 50 m, confined under heads near
// 100 m), kf 1e-3 m/s, ne 0.20 and ns 0.05 (250 m3 of the walk's water a
// cell), the dispersivity 10 m with the transverse factor 0.1 and the
// vertical factor 1, every cell at 1 kg/m3 at the start. The layers are fed
// in their first column by water of 1 kg/m3 at 4, 8, 12, 16 and 20 m3/d
// from the top down, and the heads of their last column are all 100 m at
// its outer face: the water turns between the layers on its way. After 20
// days every cell holds 1 within four standard errors of its particle
// count, sqrt(m / 250 m3) at particles of 0.0625 kg (4,000 a cell at 1
// kg/m3), and 0.01, and the balance takes in the 60 m3/d x 20 days x 1
// kg/m3 = 1,200 kg by hand.
TEST_F(TiltedFlowWalk, WaterTurningBetweenLayersKeepsAUniformConcentration) {
    constexpr int columns = 4, layers = 5;
    constexpr double mass = 0.0625, days = 20.0;
    Model m;
    m.name = "turn";
    m.columns = columns;
    m.rows = 1;
    m.layers = layers;
    m.width = 10.0;
    m.cell = [](int, int, int mg) { return boxCell(10.0 * (layers - mg), 10.0, kHead); };
    steadyWalk(m, days, 10.0, 0.1);
    m.control.push_back({"#random", "", "", "", "150", fixed(mass, 6)});
    std::vector<std::pair<int, int>> cells;
    for (int mg = 1; mg <= layers; ++mg)
        for (int is = 1; is <= columns; ++is) cells.push_back({is, mg});
    initialConcentrations(m, 1, cells);
    for (int mg = 1; mg <= layers; ++mg) {
        node(m, "in" + std::to_string(mg), 1, 1, mg, "2", {{0.0, 4.0 * mg}}, {1.0});
        node(m, "out" + std::to_string(mg), columns, 1, mg, "1", {{0.0, kHead}}, {0.0});
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {days});
    transportrun::resultTimes(m, {days});
    const ModelRun run = wholerun::runModel(m, "turning_layers");
    ASSERT_EQ(run.status, 0) << run.report();
    const auto c = transportrun::concentrations(run, fixed(days, 0));
    ASSERT_EQ(c.size(), static_cast<size_t>(columns * layers)) << run.report();
    const double sigma = std::sqrt(mass / 250.0);
    for (const auto& [cell, value] : c)
        EXPECT_NEAR(value, 1.0, 4.0 * sigma + 0.01) << "layer " << cell.first << ", column " << cell.second;
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.sources, 1200.0, 1e-3 * 1200.0 + mass) << run.report();
}

}  // namespace
