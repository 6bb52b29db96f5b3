// The mass per particle of the random walk, through whole runs of the
// built engine: the particles placed at the start carry the initial mass
// exactly, each cell the whole number of particles nearest its mass, so
// that the mass per particle is the initial mass over their count, and the
// run names it beside the one given by "#random" when the two differ in
// the five digits of the listing (RWALK 140).
//
// The model: a strip of 3 x 1 cells of 10 m, one layer from 100 m to 110 m,
// ne 0.21 and ns 0.05, every head 106.01 m (held in column 3, so that no
// water moves), 1 kg/m3 everywhere ("#rh1"), one day. Each cell's water is
// 0.26 x 100 m2 x 6.01 m = 156.26 m3, its mass 156.26 kg, the aquifer's
// 468.78 kg. Given 0.1 kg, a cell takes the nearest whole number of
// 1562.6, 1563 particles, 4689 in all, which carry 468.78 / 4689 =
// 0.0999744 kg each. Given 0.02 kg, a cell takes 7813 particles of just
// 0.02 kg, and nothing is said.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using transportrun::node;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;

constexpr double kHead = 106.01, kBottom = 100.0, kArea = 100.0, kPores = 0.21 + 0.05;

Model strip(double mass) {
    Model m;
    m.name = "pmas";
    m.columns = 3;
    m.width = 10.0;
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(kBottom, 10.0, "1.00", -4, kHead);
        r["NE"] = "0.21";
        r["NS"] = "0.05";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 1.0, 1.0);
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "0.00"});
    m.control.push_back({"#random", "", "", "", "150", fixed(mass, 6)});
    m.control.push_back({"#rh1", "", "", "", "", "1"});
    node(m, "e", 3, 1, 1, "1", {{0.0, kHead}}, {1.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    return m;
}

struct MassCase {
    const char* name;
    double given;      // kg, "#random"
    int particles;     // in all, by hand
    bool named;        // whether the run names the mass used
};

class ParticleMass : public ::testing::TestWithParam<MassCase> {};

TEST_P(ParticleMass, TheParticlesCarryTheInitialMassAndTheRunNamesTheMassUsed) {
    const MassCase k = GetParam();
    const ModelRun run = wholerun::runModel(strip(k.given), std::string("particle_mass_") + k.name);
    ASSERT_EQ(run.status, 0) << run.report();
    const double cellMass = kPores * kArea * (kHead - kBottom);  // 156.26 kg at 1 kg/m3
    const double total = 3.0 * cellMass;                         // 468.78 kg
    EXPECT_NEAR(cellMass, 156.26, 1e-9);
    const double used = total / k.particles;

    // The first balance line of the walk: the particles and their mass.
    const std::regex count(R"(number of particles at\s+\S+ \S+\s+:\s*(\d+))"),
        each(R"(mass per particle\s+:\s*(\S+) kg)");
    std::smatch s;
    ASSERT_TRUE(std::regex_search(run.console, s, count)) << run.report();
    EXPECT_EQ(std::stoi(s[1]), k.particles);
    ASSERT_TRUE(std::regex_search(run.console, s, each)) << run.report();
    EXPECT_NEAR(std::stod(s[1]), used, 1e-5 * used);

    const std::regex said(
        R"(The mass per particle given,\s+(\S+) kg, is\s+(\S+)\s+kg: the\s+(\d+) particles placed, a whole number in each\s+cell, carry the initial mass of\s+(\S+) kg exactly)");
    const bool found = std::regex_search(run.console, s, said);
    EXPECT_EQ(found, k.named) << run.report();
    if (found) {
        EXPECT_NEAR(std::stod(s[1]), k.given, 1e-5 * k.given);
        EXPECT_NEAR(std::stod(s[2]), used, 1e-5 * used);
        EXPECT_EQ(std::stoi(s[3]), k.particles);
        EXPECT_NEAR(std::stod(s[4]), total, 1e-5 * total);
    }
}

INSTANTIATE_TEST_SUITE_P(RandomWalk, ParticleMass,
                         ::testing::Values(MassCase{"rounded", 0.1, 3 * 1563, true},
                                           MassCase{"whole", 0.02, 3 * 7813, false}),
                         [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.name); });

}  // namespace
