// The bookkeeping of the transport after its sub-steps: the mass balance of
// every interval with its message, history, per-layer table and the file
// "balance.txt"; the concentrations handed to boundaries, wells and surface
// waters and the pit-lake inflow file; the mass carried between balance
// areas against the flux through their common faces; the compact number
// text; and the concentration gauges at observation wells with the choice
// of the measurement nearest in time.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "engine/flow/subrun_balances.h"
#include "engine/flow/subrun_step.h"
#include "tests/support/transport_grid.h"
#include "engine/transport/transport_kernels.h"
#include "engine/transport/transport_state.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

using namespace TRANSPORT;

std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(CompactNumberText, TheTextsOfTheTable) {
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"},        {12.5f, "12.5"},       {12.0f, "12"},        {0.75f, "0.75"},
        {0.5f, "0.5"},      {999.98f, "999.98"},   {-12.5f, "-12.5"},    {1234.6f, "1.235E+3"},
        {0.001f, "1.000E-3"}, {1.0e-12f, "1.000E-12"}, {999.99f, "1.000E+3"}, {1000.0f, "1.000E+3"},
        {1.5f, "1.5"},      {2.125f, "2.125"},     {0.123f, "1.230E-1"}, {-0.75f, "-0.75"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        const std::string got = TRAPENC(value);
        EXPECT_EQ(got.size(), 10u);
        EXPECT_EQ(got, text + std::string(10 - text.size(), ' '));
    }
}

// ---------------------------------------------------------------------------
// The mass balance.

class Balance : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        root_ = tempDir();
        fs::create_directories(root_ / "result");
        std::ofstream(root_ / "filname", std::ios::binary) << "geoout   " << root_.string() << "\r\n";
        resetFilename();
        RUN.control.transport.nrho = 2;
        MODEL_SPOOL.l = 2;
        MODEL_TIME.timeUnit = 4;
        INSTALL.language = 1;
        define(ARR::traeig, kDouble, 8, 4, 2);
        define(ARR::traaus, kLogical, 4, 4);
        define(ARR::sovvol, kDouble, 8, 4, 2);
        define(ARR::traret, kReal, 4, 4, 2);
        define(ARR::divizu, kInteger, 4, 4);
        define(ARR::contim, kReal, 4, 3);
        set<double>(ARR::traeig, {1.0, 2.0, 3.0, 4.0, 0.5, 0.5, 0.5, 0.5});
        setLogical(ARR::traaus, {1, 1, 1, 0});
        set<double>(ARR::sovvol, {10.0, 10.0, 0.0, 10.0, 10.0, 10.0, 0.0, 10.0});
        set<float>(ARR::traret, {1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
        // Volumes 1 and 3 in layer 1, 2 and 4 in layer 2.
        std::vector<int32_t> keys;
        for (int32_t v = 1; v <= 4; ++v) {
            int32_t key = 0, m = 0, c = v, r = 1, l = (v % 2 == 1) ? 1 : 2;
            INDEXPK(1, key, m, c, r, l);
            keys.push_back(key);
        }
        set<int32_t>(ARR::divizu, keys);
        set<float>(ARR::contim, {0.0f, 86400.0f, 2.0f * 86400.0f});
    }
    template <class T>
    void set(std::string_view name, const std::vector<T>& values) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<T>(name);
        ASSERT_TRUE(bind.ok());
        std::copy(values.begin(), values.end(), v.begin());
    }
    void setLogical(std::string_view name, const std::vector<int32_t>& values) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<MEMORYMOD::Logical>(name);
        ASSERT_TRUE(bind.ok());
        std::copy(values.begin(), values.end(), v.begin());
    }
    void interval(int32_t g) {
        CURRENT_INTERVAL.row = g;
        CURRENT_INTERVAL.t1 = 86400.0f * static_cast<float>(g - 1);
        CURRENT_INTERVAL.t2 = 86400.0f * static_cast<float>(g);
    }
    fs::path root_;
};

// The mass balance of a step names the step's end as the water balance
// does, the time its held end stands for right-aligned in the 11 places
// before the unit: day 44,501 counted from 1900 is 44,501 x 86,400 =
// 3,844,886,400 s (single precision holds 3,844,886,528 s) and 44,501 x 24
// = 1,068,024 h; from day 0 the end of day 1 is 1 d. The mass held, 50 + 10
// kg, by hand.
TEST_F(Balance, TheStepsMassNamesItsEndAsTheTimeGiven) {
    struct Case {
        int32_t unit;
        double end;  // s
        std::string text;
    };
    const Case cases[] = {{1, 44501.0 * 86400.0, " 3844886400 s  "},
                          {3, 44501.0 * 86400.0, "    1068024 h  "},
                          {4, 86400.0, "          1 d  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MODEL_TIME.timeUnit = c.unit;
        int32_t status = 0;
        interval(1);
        TRABIL(-1, {}, status);
        ASSERT_EQ(status, 0);
        clearOutput();
        CURRENT_INTERVAL.t2 = static_cast<float>(c.end);
        TRABIL(0, {}, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_NE(output().find("Information: Total mass in aquifer at" + c.text + ": 6.00000E+01 kg"),
                  std::string::npos)
            << output();
    }
}

TEST_F(Balance, EveryIntervalClosesAndTheRunEndsWithItsFile) {
    int32_t status = 0;
    interval(1);
    TRABIL(-1, {}, status);
    ASSERT_EQ(status, 0);
    // Component 1: 1 x 10 + 2 x 2 x 10 (volume 3 holds no water, 4 is
    // inactive); component 2: 0.5 x 10 x 2.
    EXPECT_DOUBLE_EQ(TRANSPORT_MASS.initialMass, 50.0 + 10.0);
    // The first interval: 5 in, 1 out, 0.5 decayed, 0.25 to the store, 0.25
    // leaves; the stored mass of component 1 changes by 3.
    Accumulators& acc = TRANSPORT_STATE.balance;
    acc.sources[0] = 5.0;
    acc.sinks[0] = -1.0;
    acc.decay[0] = 0.5;
    acc.stagnant[0] = 0.25;
    acc.leaving[0] = 0.25;
    set<double>(ARR::traeig, {1.3, 2.0, 3.0, 4.0, 0.5, 0.5, 0.5, 0.5});
    TRABIL(0, {}, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(output().find("Information: Total mass in aquifer at          1 d  : 6.30000E+01 kg"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("change in mass per time step           : 3.00000E+00 kg"), std::string::npos);
    EXPECT_NE(output().find("error                                  : 0.00000E+00 kg"), std::string::npos);
    clearOutput();
    EXPECT_EQ(acc.sources[0], 0.0);  // cleared for the next interval
    EXPECT_FALSE(fs::exists(root_ / "result" / "balance.txt"));
    // The last interval: a parameter change of 2 booked as a source.
    interval(2);
    set<double>(ARR::traeig, {1.5, 2.0, 3.0, 4.0, 0.5, 0.5, 0.5, 0.5});
    const std::array<double, 1> change{2.0};
    TRABIL(0, change, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("error                                  : 0.00000E+00 kg"), std::string::npos);
    // The run totals for the end of the run.
    EXPECT_DOUBLE_EQ(TRANSPORT_MASS.mass, 65.0);
    EXPECT_DOUBLE_EQ(TRANSPORT_MASS.sources, 7.0);
    EXPECT_DOUBLE_EQ(TRANSPORT_MASS.sinks, -1.0);
    // The mass per layer.
    EXPECT_NE(output().find("Mass balance"), std::string::npos);  // the run is English
    EXPECT_NE(output().find("  1   1.50000E+01  5.00000E+00"), std::string::npos) << output();
    EXPECT_NE(output().find("  2   4.00000E+01  5.00000E+00"), std::string::npos);
    EXPECT_NE(output().find("      5.50000E+01  1.00000E+01"), std::string::npos);
    // The file: a block per component, each slot of the history a line.
    const auto file = lines(root_ / "result" / "balance.txt");
    ASSERT_EQ(file.size(), 12u);
    EXPECT_EQ(file[0], "Partial density  1");
    EXPECT_EQ(file[1], "      Time;      mass in kg;    source kg;  sink in kg;  decay in kg;   loss in kg;  loss stg.ph");
    EXPECT_EQ(file[2], "       0.0;  5,00000000E+01;  5,00000E+00; -1,00000E+00;  5,00000E-01;  2,50000E-01;  2,50000E-01");
    EXPECT_EQ(file[3], "       1.0;  5,30000000E+01;  2,00000E+00;  0,00000E+00;  0,00000E+00;  0,00000E+00;  0,00000E+00");
    EXPECT_EQ(file[4], "       2.0;  5,50000000E+01;  0,00000E+00;  0,00000E+00;  0,00000E+00;  0,00000E+00;  0,00000E+00");
    EXPECT_EQ(file[5], " ");
    EXPECT_EQ(file[6], "Partial density  2");
    EXPECT_EQ(file[8].substr(0, 27), "       0.0;  1,00000000E+01");
    EXPECT_NE(output().find("Information: The output file was successfully written:"), std::string::npos);
}

// The per-layer listing of a model of a thousand layers holds its first 99
// layers, each by its number, and no line gives way to a format error.
TEST_F(Balance, AThousandLayersAreListedByTheirNumbers) {
    MODEL_SPOOL.l = 1000;
    int32_t status = 0;
    interval(1);
    TRABIL(-1, {}, status);
    ASSERT_EQ(status, 0);
    interval(2);
    TRABIL(0, {}, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("\n   1   1.00000E+01"), std::string::npos) << output();
    EXPECT_NE(output().find("\n  99   0.00000E+00"), std::string::npos);
    EXPECT_EQ(output().find("\n 100   "), std::string::npos);
    EXPECT_EQ(output().find("rror: please contact"), std::string::npos);
}

// A time of the balance file too wide for its ten places takes fewer
// decimals, and then is written whole; the file's fields are split at their
// semicolons. A gauge's time text fills ten characters of a character
// array and takes the exponent form past eight digits.
TEST(BalanceTexts, TimesTooWideForTheirPlaces) {
    MODEL_TIME.timeUnit = 1;
    const std::array<double, 7> slot{0.0, 50.0, 5.0, -1.0, 0.5, 0.25, 0.25};
    struct Case {
        double time;
        const char* line;
        const char* gauge;
    };
    const Case cases[] = {
        {86400.0, "   86400.0", "   86400 s"},
        {123456789.0, " 123456789", "1.23E+08 s"},
        {1.0e11, "100000000000", "1.00E+11 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = balanceFileLine(c.time, slot);
        EXPECT_EQ(line.substr(0, line.find(';')), c.line);
        EXPECT_EQ(line.substr(line.find(';')),
                  ";  5,00000000E+01;  5,00000E+00; -1,00000E+00;  5,00000E-01;  2,50000E-01;  2,50000E-01");
        EXPECT_EQ(gaugeTimeText(static_cast<float>(c.time)), c.gauge);
    }
    MODEL_TIME.timeUnit = 4;
}

TEST_F(Balance, MolPerLitreCountsInThousandsAndDatesStandInTheFile) {
    MODEL_TIME.densityUnit = 6;
    MODEL_TIME.timeUnit = 6;
    INSTALL.language = 2;
    RUN.control.transport.nrho = 1;
    MODEL_SPOOL.l = 1;
    int32_t status = 0;
    interval(1);
    TRABIL(-1, {}, status);
    interval(2);
    CURRENT_INTERVAL.row = 2;
    TRABIL(0, {}, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(output().find("mol"), std::string::npos);
    const auto file = lines(root_ / "result" / "balance.txt");
    ASSERT_EQ(file.size(), 5u);
    // One component: no title line; the German header of dates and mol.
    EXPECT_EQ(file[0], "     Datum;    Masse in mol; Quelle in mol; Senke in mol;    Abbau mol;  Verlust mol;  Verl.stg.Ph");
    std::string date(10, ' ');
    float t = 0.0f;
    GEODAT(date, t, 2);
    EXPECT_EQ(file[1].substr(0, 10), date.substr(0, 10));
    // 50 (mol/l) m3 are 50000 mol.
    EXPECT_EQ(file[1].substr(10, 17), ";  5,00000000E+04");
}

TEST_F(Balance, AFileThatCannotBeWrittenEndsTheBalance) {
    fs::remove_all(root_ / "result");
    std::ofstream(root_ / "result") << "a file where the folder should be";
    int32_t status = 0;
    interval(1);
    TRABIL(-1, {}, status);
    interval(2);
    TRABIL(0, {}, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: I/O-error during write:"), std::string::npos) << output();
    EXPECT_EQ(traceback().back(), "trabil");
}

// ---------------------------------------------------------------------------
// Boundaries, wells, surface waters and the pit-lake inflow.

TEST(HandOver, BoundariesAndWellsTakeTheWaterTheyDraw) {
    // Three volumes, two components.
    const std::vector<double> c = {1.0, 2.0, 4.0, 10.0, 20.0, 40.0};
    std::vector<float> sovhr = {5.0f, 5.0f, 0.0f, 5.0f, 5.0f, 5.0f, 1.0f};  // 4 conditions, 2 wells, 1 water
    std::vector<float> sovvr = {-1.0f, 0.0f, -1.0f, 2e-11f, -3.0f, 1.0f, -0.5f};
    std::vector<int32_t> ravinr = {1, 2, 3, 3};
    std::vector<float> raveig = {9, 9, 9, 9, 8, 8, 8, 8};
    // Well 1 with elements at volumes 1 (draws 1) and 2 (draws 3) and 3
    // (injects); well 2 injects; the water has elements at 2 and 3.
    std::vector<int32_t> bgvnrb = {3, 1, 2}, bgvinl = {1, 2, 3, 1, 2, 3};
    std::vector<float> sovvrl = {-1.0f, -3.0f, 0.5f, 1.0f, -2.0f, 1.0f};
    std::vector<float> brveig = {7, 7, 6, 70, 70, 60};
    BoundaryHandOver h;
    h.nB = 4;
    h.nW = 2;
    h.nL = 1;
    h.ravRows = 4;
    h.brvRows = 3;
    h.sovhr = sovhr;
    h.sovvr = sovvr;
    h.ravinr = ravinr;
    h.raveig = raveig;
    h.bgvnrb = bgvnrb;
    h.bgvinl = bgvinl;
    h.sovvrl = sovvrl;
    h.brveig = brveig;
    boundaryConcentrations(h, c, 3, 2, {}, 86400.0f);
    // 1: outflow takes volume 1's water; 2: no flow with a head, the same;
    // 3: no head, left alone; 4: a flow below 1e-10 is none.
    EXPECT_EQ(raveig, (std::vector<float>{1, 2, 9, 4, 10, 20, 8, 40}));
    EXPECT_EQ(sovvr[3], 0.0f);
    wellConcentrations(h, c, 3, 2);
    // Well 1: (1 x 1 + 3 x 2) / 4; well 2 injects and keeps its own.
    EXPECT_FLOAT_EQ(brveig[0], 7.0f / 4.0f);
    EXPECT_FLOAT_EQ(brveig[3], 70.0f / 4.0f);
    EXPECT_EQ(brveig[1], 7.0f);

    // A transport boundary entry on series 2: its concentration shows, a
    // tiny flow of the sign of its mass marks it, a component without
    // concentration shows 0.
    std::vector<MigrationRecord> records(1);
    records[0].condition = 2;
    records[0].value = 0.0;
    records[0].concentration[0] = 0.5;
    records[0].second[0] = -3.0;
    boundaryConcentrations(h, c, 3, 2, records, 100.0f);
    EXPECT_FLOAT_EQ(sovvr[1], static_cast<float>(1e-20 * -3.0 / (100.0 * 0.5)));
    EXPECT_EQ(raveig[1], 0.5f);
    EXPECT_EQ(raveig[5], 0.0f);

    // The surface water: from the aquifer 2 m3/s at volume 2's concentration,
    // into it 1 m3/s at the water's own.
    const int32_t T = 3;
    std::vector<float> tramares(4 * 1 * 2 * T, 0.0f);
    waterExchange(h, c, 3, 2, T, 1, tramares);
    const std::vector<float> expected = {2.0f, 4.0f, 1.0f, 6.0f};
    for (int32_t row : {1, 2})
        for (size_t v = 0; v < 4; ++v) EXPECT_EQ(tramares[v + 8 * static_cast<size_t>(row - 1)], expected[v]);
    EXPECT_EQ(tramares[4 + 1], 40.0f);  // component 2
    // A water without head and flow: zeros in the next row, the earlier
    // rows stay.
    sovhr[6] = 0.0f;
    sovvr[6] = 0.0f;
    waterExchange(h, c, 3, 2, T, 2, tramares);
    for (size_t v = 0; v < 8; ++v) EXPECT_EQ(tramares[16 + v], 0.0f);
    EXPECT_EQ(tramares[8], 2.0f);
}

class PitLake : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        root_ = tempDir();
        fs::create_directories(root_ / "result");
        std::ofstream(root_ / "filname", std::ios::binary) << "geoout   " << root_.string() << "\r\n";
        resetFilename();
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
    }
    fs::path root_;
};

TEST_F(PitLake, TheInflowIntoEveryLakeThatReceivesGroundwater) {
    // Two waters, one component, three rows: the first water receives
    // 1e-6 and 2e-6 kg/s in rows 2 and 3, the second nothing after row 1.
    const int32_t L = 2, C = 1, T = 3;
    std::vector<float> tramares(4 * L * C * T, 0.0f);
    auto at = [&](int32_t v, int32_t z, int32_t t) { return static_cast<size_t>(v - 1 + 4 * (z - 1 + L * (t - 1))); };
    tramares[at(1, 1, 2)] = 1.0f;
    tramares[at(2, 1, 2)] = 1e-6f;
    tramares[at(1, 1, 3)] = 1.0f;
    tramares[at(2, 1, 3)] = 2e-6f;
    tramares[at(1, 2, 1)] = 5.0f;
    const std::vector<float> contim = {0.0f, 86400.0f, 172800.0f};
    const std::vector<std::string> names = {"RL1lake      ", "RL2          "};
    int32_t status = 0;
    writePitLakeInflow(tramares, contim, L, C, T, names, status);
    ASSERT_EQ(status, 0);
    const auto file = lines(root_ / "result" / "zustrom.res");
    ASSERT_EQ(file.size(), 5u);
    EXPECT_EQ(file[0], "Restloch RL1");
    EXPECT_EQ(file[1], "    Zeit    Massenzustrom in kg/d");
    // Row 1 repeats row 2; one component: a decimal comma.
    EXPECT_EQ(file[2], "       0.0   8,64000E-02");
    EXPECT_EQ(file[4], "       2.0   1,72800E-01");
    // A time too wide for its ten places takes fewer decimals, and then is
    // written whole: the line grows, the value keeps its decimal comma.
    MODEL_TIME.timeUnit = 1;
    const std::vector<float> late = {0.0f, 123456789.0f, 1.0e11f};
    writePitLakeInflow(tramares, late, L, C, T, names, status);
    ASSERT_EQ(status, 0);
    const auto wide = lines(root_ / "result" / "zustrom.res");
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_EQ(wide[3], " 123456792   8,64000E-02");
    EXPECT_EQ(wide[4], "99999997952   1,72800E-01");
    MODEL_TIME.timeUnit = 4;
    // Without a water that receives groundwater, no file.
    fs::remove(root_ / "result" / "zustrom.res");
    std::fill(tramares.begin(), tramares.end(), 0.0f);
    clearOutput();
    writePitLakeInflow(tramares, contim, L, C, T, names, status);
    EXPECT_FALSE(fs::exists(root_ / "result" / "zustrom.res"));
    EXPECT_EQ(output(), "");
}

// ---------------------------------------------------------------------------
// Mass flows between balance areas.

TEST(BalanceAreas, TheMassBetweenTwoAreasIsTheFluxThroughTheirCommonFaces) {
    // A row of 4 x 2 volumes: columns 1 and 2 form area 1, columns 3 and 4
    // area 2; the flow goes from west to east in the first row and back in
    // the second. Their common faces are between columns 2 and 3.
    const transporttest::BlockGrid g = transporttest::blockGrid(4, 2, 1, 10.0f, 10.0f, 1.0f);
    const int32_t N = g.volumes();
    std::vector<float> sovrat(static_cast<size_t>(g.couplings), 0.0f);
    std::vector<int32_t> pavbin(3 * static_cast<size_t>(N), 0);
    std::vector<double> c(2 * static_cast<size_t>(N));
    for (int32_t j = 1; j <= 2; ++j)
        for (int32_t i = 1; i <= 4; ++i) {
            const int32_t v = g.volume(i, j, 1);
            pavbin[3 * static_cast<size_t>(v - 1)] = i <= 2 ? 1 : 2;
            c[static_cast<size_t>(v - 1)] = 0.1 * v;
            c[static_cast<size_t>(N + v - 1)] = 1.0;
            if (const int32_t L = g.coupling(v, 0)) sovrat[static_cast<size_t>(L - 1)] = j == 1 ? 2e-3f : -5e-4f;
        }
    // Pairs: 1 -> 2, 2 -> 1, 1 -> 1 (inside area 1), 3 -> 1 (no such area).
    const std::vector<int32_t> geoblki = {1, 2, 2, 1, 1, 1, 3, 1};
    std::vector<double> work(4);
    for (int32_t k = 0; k < 2; ++k) {
        balancePairFlows(g.divindst, g.divindex, sovrat, pavbin, geoblki, work, N, 4,
                         std::span<const double>(c).subspan(static_cast<size_t>(k * N), static_cast<size_t>(N)));
        const double c2 = k == 0 ? 0.2 : 1.0, c7 = k == 0 ? 0.7 : 1.0;  // volumes (2, 1) and (3, 2)
        const double c1 = k == 0 ? 0.1 : 1.0, c6 = k == 0 ? 0.6 : 1.0;
        // Across the common faces: each flow (kept in single precision)
        // with the water it carries.
        const double east = 2e-3f, west = 5e-4f;
        EXPECT_NEAR(work[0], east * c2, 1e-15);
        EXPECT_NEAR(work[1], west * c7, 1e-15);
        // Inside area 1: from (1, 1) to (2, 1) and from (2, 2) to (1, 2).
        EXPECT_NEAR(work[2], east * c1 + west * c6, 1e-15);
        EXPECT_EQ(work[3], 0.0);
    }
    // Flows of 1e-10 m3/s or less carry nothing; a volume that receives
    // the second area in two of its slots counts the flux twice.
    for (float& q : sovrat) q = q > 0.0f ? 1e-10f : q;
    pavbin[3 * static_cast<size_t>(g.volume(2, 2, 1) - 1) + 1] = 1;
    balancePairFlows(g.divindst, g.divindex, sovrat, pavbin, geoblki, work, N, 4,
                     std::span<const double>(c).first(static_cast<size_t>(N)));
    EXPECT_EQ(work[0], 0.0);
    EXPECT_NEAR(work[1], 2.0 * static_cast<double>(5e-4f) * 0.7, 1e-15);
}

class BalanceAreaArrays : public StoreFixture {};

TEST_F(BalanceAreaArrays, TheRatesGoIntoTheHydrographArray) {
    // Two volumes in a row, area 1 and area 2, 1e-3 m3/s from the first to
    // the second; one pair (1 -> 2); two components.
    openStore();
    const transporttest::BlockGrid g = transporttest::blockGrid(2, 1, 1, 10.0f, 10.0f, 1.0f);
    DIVIERDATA.nvol = 2;
    RUN.control.transport.nrho = 2;
    auto put = [&](std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
                   auto values) {
        define(name, type, length, d1, d2, d3);
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<typename decltype(values)::value_type>(name);
        ASSERT_TRUE(bind.ok());
        std::copy(values.begin(), values.end(), v.begin());
    };
    put(ARR::divindst, kInteger, 4, 16, 0, 0, g.divindst);
    put(ARR::divindex, kInteger, 4, static_cast<int32_t>(g.divindex.size()), 0, 0, g.divindex);
    put(ARR::sovrat, kReal, 4, 1, 0, 0, std::vector<float>{1e-3f});
    put(ARR::pavbin, kInteger, 4, 3, 2, 0, std::vector<int32_t>{1, 0, 0, 2, 0, 0});
    put(ARR::geoblki, kInteger, 4, 2, 1, 0, std::vector<int32_t>{1, 2});
    put(ARR::traeig, kDouble, 8, 2, 2, 0, std::vector<double>{0.5, 0.0, 2.0, 0.0});
    put(ARR::geobib96, kDouble, 8, 3, 1, 2, std::vector<double>(6, -1.0));
    for (int32_t row : {1, 2}) {
        SCOPED_TRACE(row);
        CURRENT_INTERVAL.row = row;
        const double c1 = row == 1 ? 0.5 : 1.0;
        {
            int32_t s0 = 0;
            MEMORYMOD::Binding bind(s0);
            bind.view<double>(ARR::traeig)[0] = c1;
        }
        int32_t status = 0;
        AREABOPN("trabib", status);
        TRABIB(ARR::traeig, status);
        int32_t closing = 0;
        AREABCLS("trabib", closing);
        ASSERT_EQ(status, 0) << output();
        int32_t bindStatus = 0;
        MEMORYMOD::Binding bind(bindStatus);
        auto bib = bind.view<const double>(ARR::geobib96);
        // Row 1 (the water) belongs to the flow balance; rows 2 and 3 the
        // components; plane 1 only at the first interval of a fresh run.
        EXPECT_EQ(bib[0], -1.0);
        EXPECT_NEAR(bib[3 + 1], static_cast<double>(1e-3f) * c1, 1e-15);
        EXPECT_NEAR(bib[3 + 2], static_cast<double>(1e-3f) * 2.0, 1e-15);
        EXPECT_NEAR(bib[1], static_cast<double>(1e-3f) * 0.5, 1e-15);
    }
}

// ---------------------------------------------------------------------------
// The concentration gauges.

class Gauges : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        RUN.control.transport.nrho = 1;
        MODEL_TIME.timeUnit = 4;
        auto& wells = MESSSTELLEN::PEGSTAMM.record;
        wells.assign(3, {});
        // Well 1 between volumes 1 and 2, well 2 linked to boundary
        // condition 2, well 3 of an unknown kind.
        wells[0].kind = 0;
        wells[0].count = 2;
        wells[0].volumes = {1, 2, 0};
        wells[0].weights = {0.25f, 0.75f, 0.0f};
        wells[1].kind = 1;
        wells[1].count = 1;
        wells[1].volumes = {-2, 0, 0};
        wells[2].kind = -3;
        define(ARR::trapeg, kReal, 4, 3, 1);
        define(ARR::geopem96, kReal, 4, 3, 2, 1, 2);
        define(ARR::componentName(ARR::FAMILY::trarh, 1), kReal, 4, 3);
        define(ARR::ravinr, kInteger, 4, 2);
        define(ARR::raveig, kReal, 4, 2, 1);
        set<float>(ARR::componentName(ARR::FAMILY::trarh, 1), {2.0f, 4.0f, 8.0f});
        set<float>(ARR::raveig, {0.5f, 0.125f});
    }
    template <class T>
    void set(std::string_view name, const std::vector<T>& values) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<T>(name);
        ASSERT_TRUE(bind.ok());
        std::copy(values.begin(), values.end(), v.begin());
    }
    template <class T>
    std::vector<T> get(std::string_view name) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<const T>(name);
        return std::vector<T>(v.begin(), v.end());
    }
};

TEST_F(Gauges, WellsReadTheirVolumesOrTheirBoundary) {
    CURRENT_INTERVAL.row = 1;
    const std::vector<float> heads = {5.0f, 5.0f, 5.0f}, bottoms = {0.0f, 0.0f, 0.0f};
    int32_t status = 0;
    TRAPEG(heads, bottoms, status);
    ASSERT_EQ(status, 0) << output();
    // 0.25 x 2 + 0.75 x 4; the boundary's concentration; 0.
    EXPECT_EQ(get<float>(ARR::trapeg), (std::vector<float>{3.5f, 0.125f, 0.0f}));
    const auto pem = get<float>(ARR::geopem96);
    // Plane 1 (start values, a linked well 0), plane 2 (current values);
    // without measurements the no-value mark as measured value.
    EXPECT_EQ(pem[0], 3.5f);
    EXPECT_EQ(pem[1], 0.0f);
    EXPECT_EQ(pem[6 + 1], 0.125f);
    EXPECT_EQ(pem[3], MESSSTELLEN::kNoValue);
    EXPECT_EQ(pem[6 + 3], MESSSTELLEN::kNoValue);
    EXPECT_EQ(MEMNR(ARR::masci), 0);
    // A dry cell adds nothing; the weights are not renormalised.
    const std::vector<float> dry = {5.0f, -1.0f, 5.0f};
    TRAPEG(dry, bottoms, status);
    EXPECT_EQ(get<float>(ARR::trapeg)[0], 0.5f);
}

TEST_F(Gauges, TheMeasurementNearestInTimeLabelsTheWell) {
    // Rows of the time list every 10 days; measurements of well 1 in rows
    // 1 and 4, of well 2 in row 3 (the current row at g = 2), none of 3.
    const int32_t T = 5;
    define(ARR::contim, kReal, 4, T);
    std::vector<float> times;
    for (int32_t t = 0; t < T; ++t) times.push_back(864000.0f * static_cast<float>(t));
    set<float>(ARR::contim, times);
    define(ARR::pembeweg, kReal, 4, 3, T, 1);
    define(ARR::pemtime, kReal, 4, 3, T, 1);
    std::vector<float> values(3 * T, MESSSTELLEN::kNoValue), when(3 * T, 0.0f);
    auto at = [](int32_t u, int32_t r) { return static_cast<size_t>(u - 1 + 3 * (r - 1)); };
    values[at(1, 1)] = 12.5f;
    when[at(1, 1)] = 86400.0f;  // day 1: 19 days before the current time
    values[at(1, 4)] = 1234.6f;
    when[at(1, 4)] = 26.0f * 86400.0f;  // day 26: 6 days after it
    values[at(2, 3)] = -0.75f;
    when[at(2, 3)] = 20.0f * 86400.0f;
    set<float>(ARR::pembeweg, values);
    set<float>(ARR::pemtime, when);
    CURRENT_INTERVAL.row = 2;
    const std::vector<float> heads = {5.0f, 5.0f, 5.0f}, bottoms = {0.0f, 0.0f, 0.0f};
    int32_t status = 0;
    TRAPEG(heads, bottoms, status);
    ASSERT_EQ(status, 0) << output();
    const auto pem = get<float>(ARR::geopem96);
    EXPECT_EQ(pem[6 + 3], MESSSTELLEN::kNoValue);  // well 1: no measurement now
    EXPECT_EQ(pem[6 + 4], -0.75f);                 // well 2: measured now
    std::string masci(60, ' ');
    MEMRC3(MEMNR(ARR::masci), masci, 1, 2, 1, 3, 1, 1, status);
    EXPECT_EQ(masci.substr(0, 20), "      26 d1.235E+3  ");
    EXPECT_EQ(masci.substr(20, 20), "      20 d-0.75     ");
    EXPECT_EQ(masci.substr(40, 20), std::string(20, ' '));
}

}  // namespace
