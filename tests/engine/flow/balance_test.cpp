// The water balance of a flow step: it closes on every step of the models
// of the flow equations and the time stepping; the volume-balance
// correction, the per-volume check, the storage messages, the table of
// climatic and coupling terms with the run totals, and the leaky zone.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/input/ae_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "foundation/register/current_interval.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "tests/support/one_cpu.h"
#include "engine/modelbuild/pavier_data.h"
#include "step_fixture.h"
#include "tests/support/cell_place.h"
#include "tests/support/placed_volumes.h"
#include "engine/flow/subrun_balances.h"

namespace {

// ---------------------------------------------------------------------------
// The balance of every step of whole models closes: inflow - outflow -
// storage change within 1e-6 of the largest of the three. The fine pass of
// the iteration works to 1e-10 m, so that the flows agree with the heads to
// that precision (the default tolerance of 5e-5 m leaves a balance error of
// its own size times the storage).
class Closure : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        RUN.unattended = true;
        MODEL_TIME.tolerance = 0.005f;
        RUN.control.epsm = 1e-10f;
    }

    // Runs the flow steps over the times and checks the balance of each.
    void steps(const std::vector<float>& times) {
        for (size_t r = 1; r < times.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            ASSERT_EQ(flowStep(times[r - 1], times[r], static_cast<int32_t>(r)), 0) << output();
            const StepBalance& b = BALANCES.last;
            const double in = b.inflow * b.dt, out = b.outflow * b.dt;
            const double largest = std::max({std::fabs(in), std::fabs(out), std::fabs(b.change)});
            EXPECT_GT(largest, 0.0);
            EXPECT_NEAR(in + out - b.change, 0.0, 1e-6 * largest)
                << "in " << in << " out " << out << " change " << b.change;
            EXPECT_NEAR(b.sources, in + out, 1e-9 * largest);
            copyHeads();
        }
        EXPECT_NE(output().find("Information: Storage of aquifer at"), std::string::npos);
    }
    // The heads of the step become those of the next start (as the time
    // loop does).
    void copyHeads() {
        int32_t status = 0;
        MEMCOP(MEMNR("sovh"), MEMNR("sovha"), status);
        ASSERT_EQ(status, 0);
    }
};

TEST_F(Closure, ConfinedFlowThroughTwoZones) {
    grid(20, 1, 1);
    cellReals("geokf", 0, [](int32_t i, int32_t, int32_t, int32_t) { return i <= 10 ? 1e-4f : 1e-3f; });
    cellValue("geos0", 0, 1e-4f);
    cellValue("geoh", 0, 95.0f);
    build({condition(1, 1, 100.0f), condition(1, 20, 90.0f)});
    MODEL_TIME.dtInitialMax = 3600.0f;
    steps({0.0f, 3600.0f, 86400.0f, 864000.0f});
}

TEST_F(Closure, UnconfinedAquiferDrainingThroughItsStates) {
    grid(20, 1, 1);
    for (int32_t i = 1; i <= 20; ++i) setThickness(0, i, 1, 1, 30.0f);
    cellValue("geokf", 0, 1e-4f);
    cellValue("geone", 0, 0.2f);
    cellValue("geoh", 0, 35.0f);
    build({condition(1, 1, 20.0f), condition(1, 20, 10.0f)});
    MODEL_TIME.dtInitialMax = 86400.0f;
    steps({0.0f, 86400.0f, 2.0f * 86400.0f, 10.0f * 86400.0f});
}

TEST_F(Closure, WellPumpingFromAConfinedAquifer) {
    grid(21, 21, 1);
    cellValue("geokf", 0, 1e-4f);
    cellValue("geos0", 0, 1e-4f);
    cellValue("geoh", 0, 100.0f);
    discretise();
    build({condition(2, volumeOf(0, 11, 11, 1), -0.01f)});
    MODEL_TIME.dtInitialMax = 300.0f;
    steps({0.0f, 600.0f, 1800.0f, 3600.0f});
}

TEST_F(Closure, RechargeMoundOverTwoLayersBetweenTwoDrains) {
    grid(21, 1, 2);
    cellValue("geokf", 0, 1e-4f);
    cellValue("geone", 0, 0.2f);
    cellValue("geoh", 0, 15.0f);
    cellValue("geogwn", 0, 1e-8f);
    discretise();
    build({condition(1, volumeOf(0, 1, 1, 1), 12.0f), condition(1, volumeOf(0, 21, 1, 1), 12.0f)});
    MODEL_TIME.dtInitialMax = 86400.0f;
    steps({0.0f, 86400.0f, 5.0f * 86400.0f, 30.0f * 86400.0f});
}

// ---------------------------------------------------------------------------
// SOVBIL called directly on a few volumes of 10 m x 10 m plan area, bottom
// 0 m and 10 m thick, ne 0.2, s0 1e-3.
class WaterBalance : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        MODEL_SPOOL.m = 2;
        MODEL_SPOOL.n = 2;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 86400.0f;
    }

    struct Volumes {
        std::vector<double> h, ha;
        std::vector<float> z, T, A, ne, ns, s0;
        std::vector<double> qnach, qvol;
        explicit Volumes(size_t n = 1, double start = 5.0, double end = 5.0)
            : h(n, end), ha(n, start), z(n, 0.0f), T(n, 10.0f), A(n, 100.0f), ne(n, 0.2f), ns(n, 0.1f),
              s0(n, 1e-3f), qnach(n, 0.0), qvol(n, 0.0) {}
    };
    int32_t run(Volumes& v) {
        int32_t status = 0;
        SOVBIL({.solh = v.h,
                .solha = v.ha,
                .divz = v.z,
                .thickness = v.T,
                .divdf = v.A,
                .porosity = v.ne,
                .pavnes = {},
                .pavns = v.ns,
                .pavs0 = v.s0,
                .sovqk = {},
                .sovvol = {},
                .sovvols = {},
                .sovqnach = v.qnach,
                .sovqvol = v.qvol,
                .trarho8 = {}},
               1, status);
        return status;
    }
};

// The correction moves the end head of a volume so that its own balance
// closes: the net inflow B = dt (qvol - qnach) equals the change of its
// stored volume, in the pore space, the elastic storage above the top, or
// across the top.
TEST_F(WaterBalance, TheCorrectionClosesTheBalanceOfEachVolume) {
    RUN.control.epsvZero = true;
    const double dt = 86400.0;
    struct Case {
        const char* what;
        double start, end, rate, corrected;
    };
    // F = A ne = 20 m2, K = A s0 T = 1 m2.
    const Case cases[] = {
        {"gain in the pore space", 5.0, 5.0, 20.0 / dt, 6.0},
        {"loss in the pore space", 5.0, 5.0, -20.0 / dt, 4.0},
        {"gain filling up to the top and beyond", 9.0, 9.0, 30.0 / dt, 20.0},
        {"gain above the top", 12.0, 12.0, 1.0 / dt, 13.0},
        {"loss from above the top into the pore space", 10.5, 10.5, -20.5 / dt, 9.0},
        {"a loss below the bottom stops at the bottom", 1.0, 1.0, -100.0 / dt, 0.0},
        {"a gain below the bottom changes nothing", -1.0, -1.0, 1.0 / dt, -1.0},
        {"a balanced volume keeps its head", 7.0, 7.5, 10.0 / dt, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volumes v(1, c.start, c.end);
        v.qvol[0] = c.rate;
        ASSERT_EQ(run(v), 0) << output();
        EXPECT_NEAR(v.h[0], c.corrected, 1e-6);  // ne and s0 are singles
    }
}

// Volumes enough to be balanced in ranges on the cores: the corrected heads,
// the volumes kept for each volume and the stored volumes of the step are
// those of one CPU to the last bit, with heads in the pore space, above the
// top, below the bottom, thin volumes and volumes without a store.
TEST_F(WaterBalance, OnTheCoresTheBalanceIsThatOfOneCpu) {
    RUN.control.epsvZero = true;
    const size_t n = 70001;
    Volumes start(n);
    for (size_t i = 0; i < n; ++i) {
        const double u = std::sin(0.37 * static_cast<double>(i));
        start.ha[i] = 5.0 + 8.0 * u;
        start.h[i] = start.ha[i] + 0.5 * std::cos(0.11 * static_cast<double>(i));
        start.qvol[i] = 1e-4 * u;
        start.qnach[i] = i % 3 == 0 ? 2e-5 : 0.0;
        start.z[i] = static_cast<float>(i % 5) * 0.5f;
        if (i % 97 == 0) start.T[i] = 0.005f;
        if (i % 89 == 0) start.ne[i] = 0.0f;
    }
    struct Result {
        std::vector<double> heads, volumes;
        double begin = 0.0, end = 0.0;
    };
    auto on = [&](int cpus) {
        Volumes v = start;
        Result r;
        int32_t status = -1;
        const auto balance = [&] { status = run(v); };
        EXPECT_TRUE(cpus == 1 ? ONECPU::pinned(balance) : ONECPU::onCpus(cpus, balance));
        EXPECT_EQ(status, 0) << output();
        r.heads = v.h;
        r.volumes = PAVIERDATA.volumeBalance;
        r.begin = BALANCES.last.start;
        r.end = BALANCES.last.end;
        return r;
    };
    const Result one = on(1);
    for (const int cpus : {3, 8}) {
        SCOPED_TRACE(cpus);
        const Result shared = on(cpus);
        ASSERT_EQ(shared.heads.size(), n);
        ASSERT_EQ(shared.volumes.size(), n);
        EXPECT_EQ(std::memcmp(shared.heads.data(), one.heads.data(), n * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(shared.volumes.data(), one.volumes.data(), n * sizeof(double)), 0);
        EXPECT_EQ(std::bit_cast<uint64_t>(shared.begin), std::bit_cast<uint64_t>(one.begin));
        EXPECT_EQ(std::bit_cast<uint64_t>(shared.end), std::bit_cast<uint64_t>(one.end));
    }
    // The correction moved heads, and the sums hold every volume.
    size_t moved = 0;
    for (size_t i = 0; i < n; ++i) moved += one.heads[i] != start.h[i] ? 1 : 0;
    EXPECT_GT(moved, n / 2);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += start.T[i] > 0.011f ? one.volumes[i] : 0.0;
    EXPECT_DOUBLE_EQ(one.end, sum);
}

TEST_F(WaterBalance, NoCorrectionOnAThinVolumeANarrowGridOrAVolumeWithoutStore) {
    RUN.control.epsvZero = true;
    Volumes v(3, 5.0, 5.0);
    v.qvol = {1e-3, 1e-3, 1e-3};
    v.T[0] = 0.011f;   // thin: no balance at all
    v.ne[1] = 0.0f;    // no pore space to fill: stays, and is not divided by
    v.s0[2] = 0.0f;    // within the pore space the elastic store is not needed
    ASSERT_EQ(run(v), 0);
    EXPECT_EQ(v.h[0], 5.0);
    EXPECT_EQ(v.h[1], 5.0);
    EXPECT_NEAR(v.h[2], 5.0 + 86.4 / 20.0, 1e-6);
    EXPECT_EQ(PAVIERDATA.volumeBalance[0], 0.0);
    for (const double h : v.h) EXPECT_TRUE(std::isfinite(h));
    MODEL_SPOOL.n = 1;  // one row: nothing is corrected
    Volumes w(1, 5.0, 5.0);
    w.qvol[0] = 1e-3;
    ASSERT_EQ(run(w), 0);
    EXPECT_EQ(w.h[0], 5.0);
}

// The storage message: start and end volumes, sources and sinks, and the
// totals of the run.
TEST_F(WaterBalance, StorageMessageAndRunTotals) {
    Volumes v(2, 5.0, 6.0);
    v.qvol = {25.0 / 86400.0, 25.0 / 86400.0};
    WATER_BALANCE.porosityReduction = 3.0;
    ASSERT_EQ(run(v), 0);
    EXPECT_NEAR(BALANCES.last.start, 200.0, 1e-5);  // ne is a single
    EXPECT_NEAR(BALANCES.last.end, 240.0, 1e-5);
    EXPECT_NEAR(BALANCES.last.change, 40.0, 1e-5);
    EXPECT_NEAR(BALANCES.last.sources, 50.0, 1e-12);
    EXPECT_NEAR(WATER_BALANCE.startStorage, 197.0, 1e-5);
    EXPECT_NEAR(WATER_BALANCE.endStorage, 240.0, 1e-5);
    const std::string text = output();
    for (const char* line : {" d  : 2.40000E+02 m3", "change in storage per time step      : 4.00000E+01 m3",
                             "sources rate per time step           : 5.00000E+01 m3/d",
                             "sinks rate per time step             : 0.00000E+00 m3/d",
                             "volume-balance-error                 : 1.00000E+01 m3"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("Message    1 in SOVIER"), std::string::npos) << text;
    // The next step keeps the start storage and adds its sources and sinks.
    clearOutput();
    Volumes w(2, 6.0, 6.0);
    ASSERT_EQ(run(w), 0);
    EXPECT_NEAR(WATER_BALANCE.startStorage, 197.0, 1e-5);
    EXPECT_NEAR(WATER_BALANCE.sourcesSinks, 50.0, 1e-12);
    EXPECT_NE(output().find("Message    2 in SOVIER"), std::string::npos) << output();
    // Calendar dates name the day of the interval end.
    clearOutput();
    MODEL_TIME.timeUnit = 6;
    MODEL_REFERENCE_DATE = 86400.0;  // 1 January 1900
    ASSERT_EQ(run(w), 0);
    EXPECT_NE(output().find("Message    4 in SOVIER"), std::string::npos) << output();
    EXPECT_NE(output().find("Storage of aquifer at 02.01.1900"), std::string::npos) << output();
}

// A step whose heads or flows overflowed (an infinite or undefined value)
// gives a balance that is not finite: it ends the run with SOVIER 290 and
// shows no storage message of numbers that mean nothing.
TEST_F(WaterBalance, ABalanceThatIsNotFiniteEndsTheRun) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double startHead, inflow;
    };
    const Case cases[] = {{"start head infinite", inf, 0.0},
                          {"start head undefined", nan, 0.0},
                          {"inflow infinite", 5.0, inf},
                          {"inflow undefined", 5.0, nan},
                          {"inflow beyond single precision", 5.0, 1.0e300}};
    for (const Case& c : cases) {
        clearOutput();
        Volumes v(2, 5.0, 6.0);
        v.ha[1] = c.startHead;
        v.qvol[1] = c.inflow;
        EXPECT_GT(run(v), 0) << c.what;
        const std::string text = output();
        EXPECT_NE(text.find("Message  290 in SOVIER"), std::string::npos) << c.what << text;
        EXPECT_NE(text.find("Error: The water balance is not finite at 1 d: the"), std::string::npos)
            << c.what << text;
        EXPECT_EQ(text.find("Information: Storage of aquifer"), std::string::npos) << c.what << text;
    }
}

// The tolerance of a transient step's balance: its volume-balance error
// over the mean of what came in and what went out (the storage's release
// and gain counted with them), by hand. A step of a day with 1 m3/s in and
// out turns over 172,800 m3 (plus the storage change): an error of 8,640 m3
// is 10 % and ends the run (at or above the tolerance), one of 4,320 m3 (5
// %) does not; a storage gain of 100,000 m3 against sources of 90,000 m3
// misses by 10,000 m3 of a turnover of 100,000 + 90,000 m3, 10.5 %; an
// error within 1e-7 of the storage is rounding. The water that moved
// between the cells counts with the flows, in and out: a closed box whose
// storage grows by 3.5e-5 m3 while 8.64 m3 circulate misses by 4e-4 %. An
// error within the floor that the solver's head tolerance leaves is none
// (3e-4 m3 of a step whose only flow is 5e-3 m3 of recharge, under a floor
// of 1e-3 m3); one beyond it still ends the run (0.5 m3 of a box in which
// 1 m3 moved, 40 %). A box at rest, through which nothing moves, has only
// that floor to compare with. A miss of 10 % or more of the step's flows
// within that floor is not passed over in silence: the first of a run is
// noted with the miss and the floor (a box at rest, 200 %; a step that
// stored 2.9e-4 m3 of its 0.019 m3 of recharge, 194 %, within 3.5 m3), the
// later ones not again.
TEST_F(WaterBalance, ATransientStepWhoseBalanceMissesByItsToleranceEndsTheRun) {
    struct Case {
        const char* what;
        double sources, change, inflow, outflow, storage;
        double error;  // %
        double moved = 0.0, floor = 0.0;
        double noted = 0.0;  // % of the miss within the floor that is noted
    };
    const Case cases[] = {
        {"closing", 0.0, 0.0, 1.0, -1.0, 1e6, 0.0},
        {"5 %", 4320.0, 0.0, 1.0, -1.0, 1e6, 5.0},
        {"just below 10 %", 8639.0, 0.0, 1.0, -1.0, 1e6, 200.0 * 8639.0 / 172800.0},
        {"10 %", 8640.0, 0.0, 1.0, -1.0, 1e6, 10.0},
        {"storage gain beyond the sources", 90000.0, 100000.0, 90000.0 / 86400.0, 0.0, 1e7,
         200.0 * 10000.0 / 190000.0},
        {"rounding of a large storage", 1e-3, 0.0, 0.0, 0.0, 1e5, 0.0},
        {"rounding of nothing", 1e-14, 2e-14, 0.0, 0.0, 0.0, 0.0},
        {"a closed box whose water circulates", 0.0, 3.5e-5, 0.0, 0.0, 100.0,
         200.0 * 3.5e-5 / (3.5e-5 + 2.0 * 8.64), 8.64, 0.0},
        {"a closed box at rest, within the solver's tolerance", 0.0, 3.5e-5, 0.0, 0.0, 100.0, 0.0, 0.0, 1e-4,
         200.0},
        {"most of a tiny recharge missed within the solver's tolerance", 0.019, 2.9e-4, 0.019 / 86400.0, 0.0, 5100.0,
         0.0, 0.0, 3.5, 200.0 * (0.019 - 2.9e-4) / (0.019 + 2.9e-4)},
        {"within the solver's tolerance", 5e-3, 4.7e-3, 5e-3 / 86400.0, 0.0, 100.0, 0.0, 0.0, 1e-3},
        {"beyond the solver's tolerance", 0.0, 0.5, 0.0, 0.0, 100.0, 40.0, 1.0, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearOutput();
        StepBalance b;
        b.sources = c.sources;
        b.change = c.change;
        b.inflow = c.inflow;
        b.outflow = c.outflow;
        b.end = c.storage;
        b.moved = c.moved;
        b.floor = c.floor;
        b.dt = 86400.0;
        EXPECT_NEAR(stepBalanceError(b), c.error, 1e-9);
        BALANCES.missNoted = false;
        int32_t status = 0;
        STEPBALANCE(b, 86400.0f, status);
        const bool refused = c.error >= 10.0;
        EXPECT_EQ(status > 0, refused);
        const std::string text = output();
        EXPECT_EQ(text.find("Message  345 in SOVIER") != std::string::npos, refused) << text;
        EXPECT_EQ(text.find("Message  347 in SOVIER") != std::string::npos, c.noted > 0.0) << text;
        if (c.noted > 0.0) {
            EXPECT_NEAR(stepBalanceMiss(b), c.noted, 1e-9);
            EXPECT_NE(text.find("Warning: The water balance of the step to 1 d misses by"), std::string::npos)
                << text;
            char miss[32];
            std::snprintf(miss, sizeof miss, "%.3f %% of its flows", c.noted);
            EXPECT_NE(text.find(miss), std::string::npos) << text;
            // A later step that misses alike goes on without a word.
            clearOutput();
            STEPBALANCE(b, 172800.0f, status);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(output().find("Message  347 in SOVIER"), std::string::npos) << output();
        }
        if (refused) {
            EXPECT_NE(text.find("Error: The water balance of the step to 1 d misses by"), std::string::npos)
                << text;
            EXPECT_NE(text.find("tolerance of   10.000 %"), std::string::npos) << text;
        }
    }
}

// The messages about a step's balance (SOVIER 290, 345, 347) name the
// step's end as the time its held end stands for, written whole with its
// unit: day 44,501 counted from 1900 (two days after 31 October 2021) is
// 44,501 x 86,400 = 3,844,886,400 s, not the 3,844,886,528 s single
// precision holds, and 44,501 x 24 = 1,068,024 h; from day 0 the end of day
// 1 is 1 d, a quarter past day 10 10.25 d; in calendar time its date.
TEST_F(WaterBalance, TheBalanceMessagesNameTheStepsEndAsTheTimeGiven) {
    struct Case {
        const char* what;
        int32_t unit, language;
        double end;        // s, as given
        std::string text;  // the end as the messages name it
    };
    const Case cases[] = {
        {"seconds from day 44,499", 1, 1, 44501.0 * 86400.0, "3844886400 s"},
        {"seconds from day 44,499, in German", 1, 2, 44501.0 * 86400.0, "3844886400 s"},
        {"hours from day 44,499", 3, 1, 44501.0 * 86400.0, "1068024 h"},
        {"days from day 0", 4, 1, 86400.0, "1 d"},
        {"days, a quarter past day 10", 4, 1, 10.25 * 86400.0, "10.25 d"},
        {"calendar time", 6, 1, 86400.0, "02.01.1900"},
    };
    const auto wanted = [](const Case& c, const char* english, const char* german, const char* after) {
        return std::string(c.language == 1 ? english : german) + c.text + after;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MODEL_TIME.timeUnit = c.unit;
        MODEL_REFERENCE_DATE = 86400.0;  // 1 January 1900
        INSTALL.language = c.language;
        const auto held = static_cast<float>(c.end);
        if (c.end > 1e9) {
            ASSERT_NE(static_cast<double>(held), c.end);  // held 128 s off
        }
        // 345: a step that misses by 10 % of its flows.
        clearOutput();
        StepBalance b;
        b.sources = 8640.0;
        b.inflow = 1.0;
        b.outflow = -1.0;
        b.end = 1e6;
        b.dt = 86400.0;
        int32_t status = 0;
        STEPBALANCE(b, meantTime(held), status);
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find(wanted(c, "Error: The water balance of the step to ",
                                       "Error: Die Wasserbilanz des Zeitschritts bis ",
                                       c.language == 1 ? " misses by" : " verfehlt")),
                  std::string::npos)
            << output();
        // 347: a box at rest that misses within the head tolerance's floor.
        clearOutput();
        StepBalance rest;
        rest.change = 3.5e-5;
        rest.end = 100.0;
        rest.floor = 1e-4;
        rest.dt = 86400.0;
        BALANCES.missNoted = false;
        status = 0;
        STEPBALANCE(rest, meantTime(held), status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(output().find(wanted(c, "Warning: The water balance of the step to ",
                                       "Warning: Die Wasserbilanz des Zeitschritts bis ",
                                       c.language == 1 ? " misses by" : "")),
                  std::string::npos)
            << output();
        // 290: heads that overflowed, the step's end its held end.
        clearOutput();
        CURRENT_INTERVAL.t1 = static_cast<float>(c.end - 86400.0);
        CURRENT_INTERVAL.t2 = held;
        Volumes v(2, 5.0, 6.0);
        v.ha[1] = std::numeric_limits<double>::infinity();
        EXPECT_GT(run(v), 0);
        EXPECT_NE(output().find(wanted(c, "Error: The water balance is not finite at ",
                                       "Error: Die Wasserbilanz ist nicht endlich am ", ": ")),
                  std::string::npos)
            << output();
    }
    INSTALL.language = 1;
}

// Steps 0.3 d apart from day 44,499 in hours end 7.2 h apart, no whole
// hours: the storage message names each step's end with its decimal,
// (44,499 + 0.3 k) x 24 h by hand, right-aligned in its 11 places before
// the unit, where six digits named ten steps alike "1.068e+06 h"; a whole
// hour stays whole. The single real of the end holds it 256 s (0.07 h)
// apart: its second decimal is the held end's (1067983.22 h held for
// 1067983.2 h, 3844739584 s = 15018514 x 256 s by hand); one that single
// precision holds (3844765440 s = 1067990.4 h) is itself.
TEST_F(WaterBalance, TheStorageMessageTellsStepsApartThatEndBetweenWholeHours) {
    struct Case {
        double days;       // the step's end after day 0
        const char* text;  // the end as SOVIER 2 names it
    };
    const Case cases[] = {
        {44499.3, "Storage of aquifer at  1067983.22 h  :"},
        {44499.6, "Storage of aquifer at   1067990.4 h  :"},
        {44500.2, "Storage of aquifer at  1068004.76 h  :"},
        {44500.5, "Storage of aquifer at     1068012 h  :"},
    };
    MODEL_TIME.timeUnit = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearOutput();
        CURRENT_INTERVAL.t1 = static_cast<float>((c.days - 0.3) * 86400.0);
        CURRENT_INTERVAL.t2 = static_cast<float>(c.days * 86400.0);
        Volumes v(2, 6.0, 6.0);
        ASSERT_EQ(run(v), 0);
        EXPECT_NE(output().find("Message    2 in SOVIER"), std::string::npos) << output();
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
    }
}

// Warning 130 names every volume whose own balance misses by more than 1 m3,
// once the user asked for it; the question comes once a run.
TEST_F(WaterBalance, PerVolumeCheckAfterTheQuestion) {
    RUN.unattended = false;
    console_.feed("y\n");
    std::vector<int32_t> keys;
    for (int32_t c = 1; c <= 2; ++c) {
        int32_t key = 0, k = 0, i = c, j = 1, s = 1;
        INDEXPK(1, key, k, i, j, s);
        keys.push_back(key);
    }
    writeInts("divizu", keys);
    Volumes v(2, 5.0, 5.0);
    v.qvol = {1.0 / 86400.0, 1.0001 / 86400.0};  // misses by exactly 1.0 and by 1.0001 m3
    ASSERT_EQ(run(v), 0) << output();
    const std::string text = output();
    EXPECT_NE(text.find("Do you want to calculate the balance error for each finite volume?"), std::string::npos);
    size_t warnings = 0;
    for (size_t at = text.find("Message  130"); at != std::string::npos; at = text.find("Message  130", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << text;
    expectPlace(text, "Balance errors at the cell of", {2, 1, 1});
    EXPECT_NE(text.find("volume-balance-error: 1.00010E+00 m3"), std::string::npos) << text;
    clearOutput();
    ASSERT_EQ(run(v), 0);
    EXPECT_EQ(output().find("Do you want"), std::string::npos);
    EXPECT_NE(output().find("Message  130"), std::string::npos);
}

// The volume of warning 130 is named by its cell in words, at every place
// of the messages' table: the second of two volumes put there, whose
// sources bring 2 m3 over the day while its head stays at 5 m, so that its
// store of 0.2 x 100 m2 x 5 m = 100 m3 does not change and its balance
// misses by the 2 m3.
TEST_F(WaterBalance, AVolumesBalanceErrorNamesItsCellInWords) {
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << place.column << " " << place.row << " " << place.layer << " "
                                        << place.magnifier << " " << place.subColumn);
        clearOutput();
        BALANCES.ask = false;
        BALANCES.perVolume = true;
        PlacedVolumes placed;
        writeInts("divizu", placed.box(2, 2, 1, place));
        Volumes v(2, 5.0, 5.0);
        v.qvol = {0.0, 2.0 / 86400.0};
        ASSERT_EQ(run(v), 0) << output();
        expectPlace(output(), "Balance errors at the cell of", place);
        EXPECT_NE(output().find("Storage             : 1.00000E+02 m3"), std::string::npos) << output();
        EXPECT_NE(output().find("volume-balance-error: 2.00000E+00 m3"), std::string::npos) << output();
        EXPECT_EQ(output().find("Message  130", output().find("Message  130") + 1), std::string::npos) << output();
    }
}

TEST_F(WaterBalance, UnattendedRunsAskNothingAndCheckNothing) {
    RUN.unattended = true;
    Volumes v(1, 5.0, 5.0);
    v.qvol[0] = 100.0 / 86400.0;
    ASSERT_EQ(run(v), 0);
    EXPECT_EQ(output().find("Do you want"), std::string::npos);
    EXPECT_EQ(output().find("Message  130"), std::string::npos);
}

// The table of climatic and coupling terms: a line for each term that is
// not 0, as a rate in the flow unit, with the run totals they carry.
TEST_F(WaterBalance, TableOfTermsAndTheirRunTotals) {
    RUN.unattended = true;
    AE_RECORD.programKind = 2;  // the console engine
    FLOW_STATE.rechargeVolume = 864.0;         // 0.01 m3/s over the day
    FLOW_STATE.baseflow = 0.002;               // m3/s
    FLOW_STATE.baseflowArcegmo = 0.003;        // printed only under a host program
    WATER_BALANCE.precipitationEvaporation = 86.4;
    WATER_BALANCE.importRms = 0.5;
    WATER_BALANCE.wasimWait = 12.5;
    Volumes v;
    ASSERT_EQ(run(v), 0);
    const std::string text = output();
    for (const char* line : {"             Influence imported boundaries         : 4.32000E+04 m3/d",
                             "             Precipitation - real evaporation      : 8.64000E+01 m3/d",
                             "             Groundwater recharge                  : 8.64000E+02 m3/d",
                             "             Baseflow                              : 1.72800E+02 m3/d",
                             "             WaSiM-Time                            :        12.5  s"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("ArcEGMO"), std::string::npos);
    EXPECT_DOUBLE_EQ(WATER_BALANCE.cumulativeRecharge, 864.0);
    EXPECT_DOUBLE_EQ(WATER_BALANCE.cumulativeBaseflow, 0.002 * 86400.0);
    EXPECT_EQ(WATER_BALANCE.cumulativeBaseflowArcegmo, 0.0);
    EXPECT_EQ(FLOW_STATE.rechargeVolume, 0.0);
    EXPECT_EQ(FLOW_STATE.baseflowArcegmo, 0.0);
    EXPECT_EQ(WATER_BALANCE.precipitationEvaporation, 0.0);
    EXPECT_EQ(WATER_BALANCE.importRms, 0.0);
    EXPECT_EQ(WATER_BALANCE.wasimWait, 12.5);
    // A steady run keeps the recharge of its last step only; a host program
    // sees the baseflow to ArcEGMO.
    clearOutput();
    RUN.control.flowRegime = 1;
    AE_RECORD.programKind = 1;
    FLOW_STATE.rechargeVolume = 432.0;
    FLOW_STATE.baseflowArcegmo = 0.003;
    ASSERT_EQ(run(v), 0);
    EXPECT_DOUBLE_EQ(WATER_BALANCE.cumulativeRecharge, 432.0);
    EXPECT_NE(output().find("Baseflow to ArcEGMO                   : 2.59200E+02 m3/d"), std::string::npos)
        << output();
    EXPECT_DOUBLE_EQ(WATER_BALANCE.cumulativeBaseflowArcegmo, 0.003 * 86400.0);
}

// A time too wide for its field at one decimal takes none, then the whole
// number (the line grows); a term that is no number is named, never stars.
TEST_F(WaterBalance, TermsTooWideForTheirFieldsAreShownWhole) {
    RUN.unattended = true;
    struct Case {
        double wait;
        const char* line;
    };
    const Case cases[] = {
        {12.5, "             WaSiM-Time                            :        12.5  s"},
        {12345678901.0, "             WaSiM-Time                            : 12345678901  s"},
        {-1.5e15, "             WaSiM-Time                            :-1500000000000000  s"},
    };
    for (const Case& c : cases) {
        clearOutput();
        WATER_BALANCE.wasimWait = c.wait;
        Volumes v;
        ASSERT_EQ(run(v), 0);
        EXPECT_NE(output().find(c.line), std::string::npos) << c.line << "\n" << output();
        EXPECT_EQ(output().find("****"), std::string::npos);
    }
    clearOutput();
    WATER_BALANCE.precipitationEvaporation = std::nan("");
    Volumes v;
    ASSERT_EQ(run(v), 0);
    EXPECT_NE(output().find("Precipitation - real evaporation      :         NaN m3/d"), std::string::npos)
        << output();
}

TEST_F(WaterBalance, AStepWithoutLengthShowsRatesOfZero) {
    CURRENT_INTERVAL.t2 = CURRENT_INTERVAL.t1;
    FLOW_STATE.rechargeVolume = 10.0;
    Volumes v;
    ASSERT_EQ(run(v), 0);
    EXPECT_NE(output().find("Groundwater recharge                  : 0.00000E+00 m3/d"), std::string::npos)
        << output();
    EXPECT_EQ(output().find("NAN"), std::string::npos);
    EXPECT_EQ(output().find("INF"), std::string::npos);
}

// The leaky zone: the drainable water of the five sub-layers of a volume
// that the water table has left is shown; those it reaches lose theirs.
TEST_F(WaterBalance, LeakyZone) {
    define("sovwsag", MEMORYMOD::kReal, 4, 2, 5);
    // Volume 1 at 5 m: sub-layers 1 and 2 (8 - 10 m, 6 - 8 m) dry, 3 holds
    // the water table (4 - 6 m), 4 and 5 below it. Volume 2 full.
    std::vector<float> store{10.0f, 10.0f, 20.0f, 10.0f, 30.0f, 10.0f, 40.0f, 10.0f, 50.0f, 10.0f};
    int32_t status = 0;
    MEMWTR(MEMNR("sovwsag"), store, status);
    Volumes v(2, 5.0, 5.0);
    v.h[1] = 10.0;
    ASSERT_EQ(run(v), 0);
    // W = 100 m2 (10 + 20) mm / 1000.
    EXPECT_NE(output().find("             Storage leaky zone              : 3.00000E+00 m3"), std::string::npos)
        << output();
    std::vector<float> after(10);
    MEMRDR(MEMNR("sovwsag"), after, status);
    EXPECT_EQ(after, (std::vector<float>{10.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

}  // namespace
