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
//
// The particles saved at the end of that run (0.1 kg), the file "wr" of
// the save folder, read byte by byte as the random-walk page describes
// it: the saved array "rwapoin", real of 4 bytes, extents 10 and 4689,
// then per particle its volume and its volume of creation (integers, the
// same, since no water moves and no dispersion acts: 1563 particles in
// each of the three volumes), x, y and z (doubles, within its cell's box:
// x0 + 10 (v - 1) to x0 + 10 v, y0 to y0 + 10 m, and the cell's 100 m to
// 110 m, since a height is a share of the water over the whole thickness,
// above the table too), its path (real, 0 m: it moved none) and its age (real, one
// day of 86,400 s).
//
// And a result table's VORRAT, the flow's stored water, of that strip 5 m
// thick beside the walk's water (below).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

Model strip(double mass, double thickness = 10.0) {
    Model m;
    m.name = "pmas";
    m.columns = 3;
    m.width = 10.0;
    m.cell = [thickness](int, int, int) {
        NamedRow r = wholerun::aquifer(kBottom, thickness, "1.00", -4, kHead);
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

// The header line's text: four characters to a word, each word's bytes
// reversed.
std::string headerLine(const std::vector<char>& bytes) {
    std::string line;
    for (size_t c = 0; c < 72; ++c) line += bytes[8 + 4 * (c / 4) + 3 - (c % 4)];
    return line;
}

TEST(SavedParticles, TheWrFileHoldsTenWordsAParticle) {
    Model m = strip(0.1);
    m.control.push_back({"#smaske", "r"});
    m.tables["smas"] = {WHOLERUNFIELDS::saveMask(false),
                        {{{"ZEIT", "1.00"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "particle_mass_saved");
    ASSERT_EQ(run.status, 0) << run.report();
    std::filesystem::path file;
    for (const auto& e : std::filesystem::directory_iterator(run.folder / "save"))
        if (e.path().filename().string().rfind("wr", 0) == 0) file = e.path();
    ASSERT_FALSE(file.empty()) << "no wr file in " << run.folder / "save";
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr int kCount = 3 * 1563;
    ASSERT_GE(bytes.size(), 1024u + 40u * kCount) << file;
    const std::string line = headerLine(bytes);
    EXPECT_EQ(line.substr(0, 1), "*") << line;
    EXPECT_EQ(line.substr(2, 8), "rwapoin ") << line;
    EXPECT_EQ(line.substr(11, 1), "r") << line;
    EXPECT_EQ(std::stoi(line.substr(12, 5)), 4) << line;
    EXPECT_EQ(std::stoi(line.substr(17, 8)), 10) << line;
    EXPECT_EQ(std::stoi(line.substr(25, 8)), kCount) << line;
    EXPECT_EQ(std::stoi(line.substr(33, 8)), 0) << line;

    std::vector<int> perVolume(4, 0);
    for (int k = 0; k < kCount; ++k) {
        const char* r = bytes.data() + 1024 + 40 * k;
        int32_t volume = 0, origin = 0;
        double x = 0.0, y = 0.0, z = 0.0;
        float path = -1.0f, age = -1.0f;
        std::memcpy(&volume, r, 4);
        std::memcpy(&origin, r + 4, 4);
        std::memcpy(&x, r + 8, 8);
        std::memcpy(&y, r + 16, 8);
        std::memcpy(&z, r + 24, 8);
        std::memcpy(&path, r + 32, 4);
        std::memcpy(&age, r + 36, 4);
        SCOPED_TRACE(testing::Message() << "particle " << k + 1);
        ASSERT_TRUE(volume >= 1 && volume <= 3) << volume;
        ++perVolume[static_cast<size_t>(volume)];
        EXPECT_EQ(origin, volume);
        EXPECT_GE(x, m.x0 + 10.0 * (volume - 1));
        EXPECT_LE(x, m.x0 + 10.0 * volume);
        EXPECT_GE(y, m.y0);
        EXPECT_LE(y, m.y0 + 10.0);
        // A particle's height is its share of the water over the cell's
        // whole thickness (10 m), above the table of a partly saturated cell
        // too.
        EXPECT_GE(z, kBottom);
        EXPECT_LE(z, kBottom + 10.0);
        EXPECT_EQ(path, 0.0f);
        EXPECT_EQ(age, 86400.0f);
        if (HasFailure()) break;
    }
    EXPECT_EQ(perVolume, (std::vector<int>{0, 1563, 1563, 1563}));
}

// A result table's VORRAT is the water the flow stores in the cell, not the
// walk's: the same strip 5 m thick (its top 105 m, the head 1.01 m above
// it: confined), S0 1e-4 1/m. The flow stores ne x area x the saturated
// height and the elastic water of the head above the top, 0.21 x 100 m2 x
// 5 m + 1e-4 x 5 m x 100 m2 x 1.01 m = 105 + 0.0505 = 105.0505 m3; the
// walk's water is (ne + ns) x the saturated volume and the elastic water
// taken in or released since the start (none), 0.26 x 500 = 130 m3, so
// that the aquifer holds 3 x 130 = 390 kg at 1 kg/m3.
TEST(ResultTables, VorratIsTheFlowsStoredWater) {
    Model m = strip(0.1, 5.0);
    transportrun::resultTimes(m, {1.0});
    const ModelRun run = wholerun::runModel(m, "particle_mass_vorrat");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<wholerun::Record> cells = run.results("1");
    ASSERT_EQ(cells.size(), 3u) << run.report();
    for (const auto& r : cells) {
        EXPECT_NEAR(ModelRun::number(r, "H"), kHead, 1e-3);
        EXPECT_NEAR(ModelRun::number(r, "VORRAT"), 0.21 * kArea * 5.0 + 1e-4 * 5.0 * kArea * (kHead - 105.0), 1e-4);
        EXPECT_NEAR(ModelRun::number(r, "RH1"), 1.0, 4.0 * std::sqrt(0.1 / 130.0));
    }
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.mass, 3.0 * kPores * kArea * 5.0, 1e-3) << run.report();
}

INSTANTIATE_TEST_SUITE_P(RandomWalk, ParticleMass,
                         ::testing::Values(MassCase{"rounded", 0.1, 3 * 1563, true},
                                           MassCase{"whole", 0.02, 3 * 7813, false}),
                         [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.name); });

}  // namespace
