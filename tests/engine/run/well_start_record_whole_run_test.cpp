// The first record of a well's hydrograph is the run's start: whole runs of
// a square aquifer with a well in its middle, the hydrograph table of the
// observation points (result/<prefix>brun.dbf, read by GDAL's ogrinfo) and
// the hydrograph files (save/gangline.hra, .qra, .peg) against the well
// formula by hand.
//
// The aquifer: 9 x 9 cells of 50 m (no smoothing of the heads about the
// well: a cell of 2,500 m2), 20 m thick and confined (bottom 0 m, heads
// near 100 m), kf 5e-4 m/s, specific storage 1e-4 1/m, initial heads 99 m
// everywhere, heads of 100 m given in the west and the east column (acting
// on their open outer faces, half a cell outside: C = K b dy / (dx / 2) =
// 0.02 m2/s to a middle cell of an edge). The well in the middle cell (5,
// 5), screened over the whole thickness with a radius of 0.15 m, has the
// conductance C L = 2 pi K L / ln(0.1404 sqrt(dx^2 + dy^2) / r) between
// its level and its cell's head. A run in days to day 20 in steps of 10
// days, its result tables at days 10 and 20.
//
// - A well at its rate Q (-864 m3/d) from initial heads H0 starts at the
//   level the well formula gives, H0 + Q / (C L) = 99 - 0.667 m, with its
//   rate; at day 10 it stands Q / (C L) below its cell's head of that day.
// - A well held at a level (98 m) starts at that level with the rate its
//   cells give there, C L (98 - H0); at day 10 the rate of its series in
//   the hydrograph files, within 0.5 % of C L (98 - h) of its cell's head
//   of that day (-1,400.17 against -1,403.64 m3/d: the record of day 10
//   is not the state of its end).
// - The observation well at (3, 5) starts at H0; the gauge of the given
//   head at (1, 5) at 100 m with the flow through its half cell, C (100 -
//   H0) = 1,728 m3/d; at day 10 at 100 m with C (100 - h) of its cell's
//   head.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;

constexpr int kCells = 9, kWell = 5, kGauge = 3;
constexpr double kWidth = 50.0, kThickness = 20.0, kK = 5e-4, kH0 = 99.0, kGiven = 100.0, kRadius = 0.15;
constexpr double kDay = 86400.0;

// The well's conductance C L between its level and its cell's head, m2/s.
double wellConductance() {
    const double F = std::log(0.1404 * std::sqrt(2.0) * kWidth / kRadius);
    return 2.0 * std::numbers::pi * kK * kThickness / F;
}
// The conductance of a given head at the west face of an edge cell.
constexpr double kEdge = kK * kThickness * kWidth / (kWidth / 2.0);

struct Case {
    const char* name;
    const char* control;  // steu of the well
    double value;         // its rate (m3/d) or its level (m)
};

Model model(const Case& c) {
    Model m;
    m.name = "wsta";
    m.columns = m.rows = kCells;
    m.width = kWidth;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, kThickness, "5.00", -4, kH0); };
    m.control = wholerun::unitRun("day", 0.0, 20.0, 10.0);
    m.control.push_back({"#gangli", "", "", "s_all"});
    for (const char* table : {"#rmaske", "#rast-d", "#rabe-d", "#brunne", "#pest-d", "#pebe-d"})
        m.control.push_back({table, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", "10.00"}, {"RESULT", "1"}, {"RAND", "1"}},
                         {{"ZEIT", "20.00"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (int jz = 1; jz <= kCells; ++jz)
        for (const auto& [name, is] : {std::pair{"wst", 1}, std::pair{"ost", kCells}})
            wholerun::addBoundary(m,
                                  {{"NAME", name},
                                   {"IS", std::to_string(is)},
                                   {"JZ", std::to_string(jz)},
                                   {"MG", "1"},
                                   {"ART", "1"}},
                                  fixed(kGiven, 3), "0.00");
    const std::string w = std::to_string(kWell);
    wholerun::addBoundary(m,
                          {{"NAME", "brn"},
                           {"IS", w},
                           {"JZ", w},
                           {"MG", "0"},
                           {"ART", "b"},
                           {"STEU", c.control},
                           {"ZEIT", "k"},
                           {"D_R", fixed(kRadius, 2)},
                           {"FL", fixed(kThickness, 2)}},
                          fixed(c.value, 3), "0.00");
    m.tables["rabe"].rows.back()["NB"] = "1";
    m.tables["rabe"].rows.back()["HZ"] = c.control;
    m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                        {{{"NAME", "brn"},
                          {"IS", w},
                          {"JZ", w},
                          {"X", fixed(m.centreX(kWell), 2)},
                          {"Y", fixed(m.centreY(kWell), 2)},
                          {"NAME_EXT", "Pumping well"}}}};
    wholerun::unitReadingTables(m);
    wholerun::observationWell(m, "GWM", kGauge, kWell);
    auto gauge = [&](const char* name, const char* internal, int is, const char* mg) {
        m.tables["pest"].rows.push_back({{"NAME_EXT", name},
                                         {"NAME_INT", internal},
                                         {"X", fixed(m.centreX(is), 2)},
                                         {"Y", fixed(m.centreY(kWell), 2)},
                                         {"LUPE", "0"},
                                         {"IS", std::to_string(is)},
                                         {"JZ", w},
                                         {"MG", mg},
                                         {"WEIGHT", "1"}});
    };
    gauge("Well", "brn   5  5", kWell, "0");
    gauge("West", "wst   1  5 1", 1, "1");
    m.tables["pebe"].rows.push_back({{"NAME_EXT", "GWM"}, {"ZEIT", "10.00"}, {"H", "99.000"}, {"WICHTUNG", "1"}});
    return m;
}

// The records of a table as GDAL's ogrinfo shows them: each feature's
// fields by name, their values as written.
std::vector<std::map<std::string, std::string>> features(const std::string& info) {
    std::vector<std::map<std::string, std::string>> all;
    std::istringstream in(info);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            all.emplace_back();
            continue;
        }
        const size_t open = line.find(" ("), equals = line.find(") = ");
        if (all.empty() || line.rfind("  ", 0) != 0 || open == std::string::npos || equals == std::string::npos)
            continue;
        all.back()[line.substr(2, open - 2)] = line.substr(equals + 4);
    }
    return all;
}

// A point's records (ZEIT, HB, QB) in the table, in the order of the table.
struct Record {
    double zeit, hb, qb;
};
std::vector<Record> recordsOf(const std::vector<std::map<std::string, std::string>>& table, const std::string& name) {
    std::vector<Record> r;
    for (const auto& f : table) {
        const auto n = f.find("NAME_EXT");
        if (n == f.end() || n->second != name) continue;
        auto number = [&](const char* field) {
            const auto at = f.find(field);
            return at == f.end() || at->second.empty() || at->second == "(null)" ? NAN : std::stod(at->second);
        };
        r.push_back({number("ZEIT"), number("HB"), number("QB")});
    }
    return r;
}

// The single reals of a hydrograph file.
std::vector<float> reals(const fs::path& file) {
    const std::string bytes = wholerun::readFile(file);
    std::vector<float> v(bytes.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), 4 * v.size());
    return v;
}

class WellStartRecord : public testing::TestWithParam<Case> {};

TEST_P(WellStartRecord, IsTheLevelAndRateOfTheWellFormulaAtTheInitialHeads) {
    const Case c = GetParam();
    const bool atRate = std::string(c.control) == "q";
    const ModelRun run = wholerun::runModel(model(c), c.name);
    ASSERT_EQ(run.status, 0) << run.report();
    const double CL = wellConductance();
    // The start by hand: the level and rate of the well at the initial
    // heads; on day 10 from its cell's head of that day.
    const double startLevel = atRate ? kH0 + c.value / kDay / CL : c.value;
    const double startRate = atRate ? c.value / kDay : CL * (c.value - kH0);
    const double h10 = ModelRun::number(run.cell("10", kWell, kWell, 1), "H");
    const double west10 = ModelRun::number(run.cell("10", 1, kWell, 1), "H");
    const double level10 = atRate ? h10 + c.value / kDay / CL : c.value;
    const double rate10 = atRate ? c.value / kDay : CL * (c.value - h10);
    ASSERT_LT(h10, kGiven);
    // The first step moves the well's level (at its rate) or its rate (at
    // its level): its record differs from the start.
    ASSERT_GT(std::fabs(level10 - startLevel) + std::fabs(rate10 - startRate) * kDay, 0.05);

    // The table of the wells' gauges, as GDAL reads it.
    ASSERT_TRUE(OGRINFO::available());
    const auto brun = features(OGRINFO::read(run.folder / "result" / "wstabrun.dbf", run.folder / "brun.txt"));
    const std::vector<Record> well = recordsOf(brun, "Well");
    ASSERT_EQ(well.size(), 3u) << run.report();
    EXPECT_EQ(well[0].zeit, 0.0);
    EXPECT_NEAR(well[0].hb, startLevel, 0.0051);
    EXPECT_NEAR(well[0].qb, startRate * kDay, 0.0011 + 1e-5 * std::fabs(startRate * kDay));
    EXPECT_EQ(well[1].zeit, 10.0);
    EXPECT_NEAR(well[1].hb, level10, 0.0051 + 0.001);
    EXPECT_NEAR(well[1].qb, rate10 * kDay, 0.0011 + 5e-3 * std::fabs(rate10 * kDay));

    // The boundary conditions' table: the given head's gauge.
    const auto rand = features(OGRINFO::read(run.folder / "result" / "wstarand.dbf", run.folder / "rand.txt"));
    const std::vector<Record> west = recordsOf(rand, "West");
    ASSERT_EQ(west.size(), 3u) << run.report();
    EXPECT_EQ(west[0].zeit, 0.0);
    EXPECT_NEAR(west[0].hb, kGiven, 0.0051);
    EXPECT_NEAR(west[0].qb, kEdge * (kGiven - kH0) * kDay, 0.0011);
    EXPECT_NEAR(west[1].hb, kGiven, 0.0051);
    ASSERT_LT(west10, kGiven);

    // The observation wells' table: the well in the cells at its initial
    // head.
    const auto mess = features(OGRINFO::read(run.folder / "result" / "wstamess.dbf", run.folder / "mess.txt"));
    const std::vector<Record> gwm = recordsOf(mess, "GWM");
    ASSERT_EQ(gwm.size(), 3u) << run.report();
    EXPECT_NEAR(gwm[0].hb, kH0, 0.0051);

    // The hydrograph files: the well's series (after the 18 given heads)
    // and its gauge (the second observation point) hold the same start.
    const size_t N = 2 * kCells + 1, M = 3;
    const std::vector<float> hra = reals(run.folder / "save" / "gangline.hra");
    const std::vector<float> qra = reals(run.folder / "save" / "gangline.qra");
    const std::vector<float> peg = reals(run.folder / "save" / "gangline.peg");
    ASSERT_EQ(hra.size(), 3 * N);
    ASSERT_EQ(qra.size(), 3 * N);
    ASSERT_EQ(peg.size(), 3 * 2 * M);
    EXPECT_NEAR(hra[N - 1], startLevel, 2e-4);
    EXPECT_NEAR(qra[N - 1], startRate, 1e-6);
    EXPECT_NEAR(peg[1], startLevel, 2e-4);
    EXPECT_NEAR(hra[2 * N - 1], level10, 2e-3);
    EXPECT_NEAR(peg[2 * M + 1], level10, 2e-3);
    EXPECT_NEAR(well[1].qb, qra[2 * N - 1] * kDay, 0.0011);
    // The given head's series (the fifth of the west column, after four
    // pairs of west and east) starts with the flow through its half cell,
    // and its gauge holds that series' flows.
    const size_t westSeries = 2 * (kWell - 1);
    EXPECT_NEAR(qra[westSeries], kEdge * (kGiven - kH0), 1e-7);
    EXPECT_NEAR(hra[westSeries], kGiven, 1e-4);
    EXPECT_NEAR(west[1].qb, qra[N + westSeries] * kDay, 0.0011);
}

INSTANTIATE_TEST_SUITE_P(Wells, WellStartRecord,
                         testing::Values(Case{"at_rate", "q", -864.0}, Case{"at_level", "h", 98.0}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
