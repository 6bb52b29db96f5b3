// Transport, particles and identification through whole runs of the built
// engine: a table of small models, each written as a project and run by
// `veldra`, its result tables read back by shapelib, its saved arrays by
// the store and its messages from the console, each checked against a
// closed form or a bound that the physics gives:
//   - decay over a half-life, of two components whose decay rates and
//     output times are value lists of a last row that is not full, and of
//     the decay rates by concentration of #lamc, and of a sorbed solute
//     whose isotherm's rate takes the sorbed mass too (linear and
//     arc-tangent isotherms);
//   - a front at q t / ((ne + ns) R): the storage porosity holds solute at
//     the concentration of the flowing water, the retardation on top; the
//     spread of a longitudinal dispersivity (#ldisp's row, #disper's row or
//     table beside the migration table), the front of #ntrans's transport
//     porosity, the retardation of a linear isotherm of #isothe and the
//     storage porosity over the whole thickness of #mig-bo;
//   - Monod kinetics of #monodk alone against its closed form;
//   - two components of the same inputs in a falling water table, which
//     come out the same;
//   - the random walk through two layers of different porosity against
//     the finite-volume transport of the same model;
//   - the random walk through two layers of different porosity and
//     conductivity within the range of its start concentrations;
//   - the random walk's result tables at their times: a fixed concentration
//     is the source's, and the tables hold the mass of the balance;
//   - the isochrones of protection areas at their times;
//   - the random walk after the finite-volume transport, refused;
//   - PEST's round trip with zone names that share their first letters, and
//     the refusal of names that agree in the 9 characters naming a zone;
//   - an identification of a transport run without measured concentrations,
//     which says there is nothing to fit.
// (The couplings with PHREEQC are in transport_phreeqc_whole_run_test.cpp,
// the shared models in transport_whole_run.h.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

#include "tests/regression/transport_whole_run.h"

namespace {

using namespace transportcases;

// Decay over a half-life: two components of 1 kg/m3 in a model without
// flow, the decay rates ln 2 / 10 d and ln 2 / 20 d as a value list of one
// row with two values (the rest blank), the diffusion coefficients as a
// table of only the fields real1, exp1, real2 and exp2, the output times
// 10, 20 and 40 days as a value list of three values: after t days the
// concentrations are 2^(-t / 10) and 2^(-t / 20) (a tenth of a per cent
// for the sub-steps of the decay); the same with a comment in every table.
void halfLives(const std::string& comment = "") {
    Model m;
    m.comment = comment;
    m.name = "life";
    m.columns = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0); };
    m.control = wholerun::unitRun("d", 0.0, 40.0, 5.0);
    m.control.push_back({"#migrat", "", "", "", "2"});
    m.control.push_back({"#tracer"});
    const double rate1 = std::log(2.0) / (10.0 * kDay), rate2 = std::log(2.0) / (20.0 * kDay);
    m.tables["lamb"] = {WHOLERUNFIELDS::valueList(),
                        {{{"REAL1", fixed(rate1 * 1e7, 4)}, {"EXP1", "-7"}, {"REAL2", fixed(rate2 * 1e7, 4)}, {"EXP2", "-7"}}}};
    m.control.push_back({"#lambda", "r"});
    m.tables["diff"] = {{{"REAL1", 'N', 12, 4}, {"EXP1", 'N', 3}, {"REAL2", 'N', 12, 4}, {"EXP2", 'N', 3}},
                        {{{"REAL1", "1.0000"}, {"EXP1", "-9"}, {"REAL2", "1.0000"}, {"EXP2", "-9"}}}};
    m.control.push_back({"#diffus", "r"});
    initialConcentrations(m, 2, {{1, 1}, {2, 1}, {3, 1}});
    outputTimes(m, {10.0, 20.0, 40.0});
    resultTimes(m, {10.0, 20.0, 40.0});
    const ModelRun run = wholerun::runModel(m, comment.empty() ? "half_lives" : "half_lives_commented");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {10.0, 20.0, 40.0}) {
        const std::string label = fixed(t, 0);
        const auto c1 = concentrations(run, label, "RH1"), c2 = concentrations(run, label, "RH2");
        ASSERT_EQ(c1.size(), 3u) << label;
        for (const auto& [key, c] : c1) EXPECT_NEAR(c, std::pow(2.0, -t / 10.0), 1e-3) << "day " << t;
        for (const auto& [key, c] : c2) EXPECT_NEAR(c, std::pow(2.0, -t / 20.0), 1e-3) << "day " << t;
    }
}

// A model of three cells without flow, every cell of isotherm class 1, run
// in days to day 40 in steps of 5 days.
Model classColumn(const std::string& name) {
    Model m;
    m.name = name;
    m.columns = 3;
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"ISOT", 'N', 3}});
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
        r["ISOT"] = "1";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 40.0, 5.0);
    return m;
}

// The fields of the isotherm table.
const Fields kIsothermFields = {{"ISOT", 'N', 3},     {"IEIG", 'N', 3},    {"K1D", 'N', 10, 4}, {"E", 'N', 6, 3},
                                {"K2D", 'N', 10, 4},  {"LAMBDA1", 'N', 10, 4}, {"L1E", 'N', 3},  {"LAMBDA2", 'N', 10, 4},
                                {"L2E", 'N', 3},      {"RHO1", 'N', 10, 4}, {"R1E", 'N', 3},     {"RHO2", 'N', 10, 4},
                                {"R2E", 'N', 3},      {"LFZERO", 'C', 1},   {"COM", 'C', 20}};

// Decay of #lambda beside an isotherm table: two components of 1 kg/m3 in
// a model without flow, every cell of isotherm class 1 without sorption
// (k1d 0), #lambda ln 2 / 10 d for both. The table's record of component 1
// gives no decay (lambda1 0): it decays at the rate of #lambda, 2^(-t / 10)
// (the table taken alone left it at 1). That of component 2 gives its own
// rate, ln 2 / 20 d, which holds: 2^(-t / 20). A tenth of a per cent for the
// sub-steps of the decay. The random walk of component 1 alone (300,000
// particles, about 50,000 a cell at 10 days, whose count's noise is below
// half a per cent) decays as the finite volumes do, within 2 %.
void decayBesideAnIsothermTable() {
    for (const bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "random walk" : "finite volumes");
        const int components = walk ? 1 : 2;
        Model m = classColumn("liso");
        if (walk)
            m.control.push_back({"#random", "", "", "", "300"});
        else
            m.control.push_back({"#migrat", "", "", "", "2"});
        m.control.push_back({"#tracer"});
        const double rate10 = std::log(2.0) / (10.0 * kDay), rate20 = std::log(2.0) / (20.0 * kDay);
        m.control.push_back({"#lambda", "", "", "", "", fixed(rate10 * 1e7, 4), "-7"});
        NamedRow none = {{"ISOT", "1"}, {"IEIG", "1"}, {"K1D", "0.0000"}, {"E", "1.000"}, {"K2D", "0.0000"},
                         {"LAMBDA1", "0.0000"}, {"LAMBDA2", "0.0000"}, {"RHO1", "0.0000"}, {"RHO2", "0.0000"},
                         {"LFZERO", "n"}};
        NamedRow own = none;
        own["IEIG"] = "2";
        own["LAMBDA1"] = fixed(rate20 * 1e7, 4);
        own["L1E"] = "-7";
        m.tables["isot"] = {kIsothermFields, {none}};
        if (!walk) m.tables["isot"].rows.push_back(own);
        m.control.push_back({"#isothe", "r"});
        initialConcentrations(m, components, {{1, 1}, {2, 1}, {3, 1}});
        outputTimes(m, {10.0, 20.0, 40.0});
        resultTimes(m, {10.0, 20.0, 40.0});
        const ModelRun run = wholerun::runModel(m, walk ? "walk_decay_beside_isotherms" : "decay_beside_isotherms");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 40.0}) {
            const std::string label = fixed(t, 0);
            const auto c1 = concentrations(run, label, "RH1");
            ASSERT_EQ(c1.size(), 3u) << label;
            const double half10 = std::pow(2.0, -t / 10.0);
            for (const auto& [key, c] : c1) EXPECT_NEAR(c, half10, walk ? 0.02 * half10 : 1e-3) << "day " << t;
            if (walk) continue;
            const auto c2 = concentrations(run, label, "RH2");
            ASSERT_EQ(c2.size(), 3u) << label;
            for (const auto& [key, c] : c2) EXPECT_NEAR(c, std::pow(2.0, -t / 20.0), 1e-3) << "day " << t;
        }
    }
}

// The isotherm table of class 1 of one component: k1d 0.6667, e 1, k2d 0
// and the rate ln 2 / 10 d, its flags lfzero and larciso as given.
wholerun::Table sorbingDecayTable(const char* lfzero, const char* larciso) {
    Fields fields = kIsothermFields;
    fields.insert(fields.end() - 1, {"LARCISO", 'C', 1});
    return {fields,
            {{{"ISOT", "1"},
              {"IEIG", "1"},
              {"K1D", "0.6667"},
              {"E", "1.000"},
              {"K2D", "0.0000"},
              {"LAMBDA1", fixed(std::log(2.0) / (10.0 * kDay) * 1e7, 4)},
              {"L1E", "-7"},
              {"LAMBDA2", "0.0000"},
              {"RHO1", "0.0000"},
              {"RHO2", "0.0000"},
              {"LFZERO", lfzero},
              {"LARCISO", larciso}}}};
}

// Decay of the sorbed solute: one component of 1 kg/m3 in the model without
// flow, every cell of isotherm class 1 with k1d 0.6667, e 1 and k2d 0 in the
// porosity n = ne + ns = 0.4, and the table's rate lambda = ln 2 / 10 d.
// Where the rate takes the sorbed solute too (lfzero n, larciso n; lfzero j,
// larciso j) the retarded mass R c decays, d(R c)/dt = -lambda R c. The
// linear isotherm: R = 1 + (1 - n) k1d / n = 2 throughout, the concentration
// 2^(-t / 10), as without sorption. The arc-tangent isotherm, S = k1d
// atan(c) / pi: R c = c + s atan(c) with s = 0.3183, 1.25 at the start,
// falls as 2^(-t / 10), so that c solves c + s atan(c) = 1.25 x
// 2^(-t / 10): 0.482 after 10 days. Where only the dissolved solute decays
// (one flag j, the other n) and the sorbed solute stays in equilibrium with
// it, d(R c)/dt = -lambda c: on the linear isotherm c = 2^(-t / (10 R)) =
// 2^(-t / 20), 0.7071, 0.5 and 0.25 at 10, 20 and 40 days, whatever the
// length of the sub-steps; on the arc-tangent one (1 + s / (1 + c^2)) dc/dt
// = -lambda c, whose integral from c = 1 is (1 + s) ln c - (s / 2) ln((1 +
// c^2) / 2) = -lambda t: 0.562 after 10 days (in steps of a day, as the
// retardation of a sub-step is that at its start). The same whether the
// porosity is ne 0.2 and ns 0.2 or ne 0.39 and ns 0.01 (ns 0 would take one
// from kf), and in hours. A tenth of a per cent for the sub-steps.
void decayOfTheSorbedSolute() {
    struct Flags {
        const char *lfzero, *larciso;
        bool arcTangent, sorbedDecays;
        const char *ne, *ns, *unit;
        double perDay;  // the time unit's steps a day
        double step;    // the longest time step, days
    };
    const double share = 1.5 * 0.6667 / std::numbers::pi;  // (1 - n) / n k1d / pi
    // The concentration c of the arc-tangent isotherm where the function
    // f(c), rising with c, takes the value target (Newton's steps).
    const auto solve = [](const auto& f, const auto& slope, double target) {
        double c = 0.5;
        for (int k = 0; k < 60; ++k) c = std::max(c - (f(c) - target) / slope(c), 1e-9);
        return c;
    };
    const auto retarded = [share](double c) { return c + share * std::atan(c); };
    const auto retardedSlope = [share](double c) { return 1.0 + share / (1.0 + c * c); };
    const auto dissolvedIntegral = [share](double c) {
        return (1.0 + share) * std::log(c) - 0.5 * share * std::log(0.5 * (1.0 + c * c));
    };
    const auto dissolvedSlope = [share](double c) { return (1.0 + share) / c - share * c / (1.0 + c * c); };
    const double lambda = std::log(2.0) / 10.0;  // 1/d
    const auto expected = [&](const Flags& f, double t) {
        if (!f.arcTangent) return std::pow(2.0, -t / (f.sorbedDecays ? 10.0 : 20.0));
        if (f.sorbedDecays) return solve(retarded, retardedSlope, retarded(1.0) * std::pow(2.0, -t / 10.0));
        return solve(dissolvedIntegral, dissolvedSlope, -lambda * t);
    };
    // The closed forms themselves, by hand: 0.482 and 0.562 after 10 days.
    EXPECT_NEAR(expected({"j", "j", true, true, "", "", "", 1.0, 0.0}, 10.0), 0.482, 5e-4);
    EXPECT_NEAR(expected({"n", "j", true, false, "", "", "", 1.0, 0.0}, 10.0), 0.562, 5e-4);
    const Flags cases[] = {
        {"n", "n", false, true, "0.20", "0.20", "d", 1.0, 5.0},  {"j", "j", true, true, "0.20", "0.20", "d", 1.0, 5.0},
        {"j", "n", false, false, "0.20", "0.20", "d", 1.0, 5.0}, {"j", "n", false, false, "0.39", "0.01", "d", 1.0, 5.0},
        {"j", "n", false, false, "0.20", "0.20", "h", 24.0, 5.0}, {"n", "n", false, true, "0.39", "0.01", "h", 24.0, 5.0},
        {"n", "j", true, false, "0.20", "0.20", "d", 1.0, 1.0},
    };
    for (const Flags& f : cases) {
        SCOPED_TRACE(std::string("lfzero ") + f.lfzero + ", larciso " + f.larciso + ", ne " + f.ne + ", ns " + f.ns +
                     ", unit " + f.unit);
        Model m = classColumn("sorb");
        m.cell = [f](int, int, int) {
            NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
            r["ISOT"] = "1";
            r["NE"] = f.ne;
            r["NS"] = f.ns;
            return r;
        };
        m.control = wholerun::unitRun(f.unit, 0.0, 40.0 * f.perDay, f.step * f.perDay);
        m.control.push_back({"#migrat", "", "", "", "1"});
        m.control.push_back({"#tracer"});
        m.tables["isot"] = sorbingDecayTable(f.lfzero, f.larciso);
        m.control.push_back({"#isothe", "r"});
        initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        outputTimes(m, {10.0 * f.perDay, 20.0 * f.perDay, 40.0 * f.perDay});
        resultTimes(m, {10.0 * f.perDay, 20.0 * f.perDay, 40.0 * f.perDay});
        const ModelRun run = wholerun::runModel(m, std::string("sorbed_decay_") + f.lfzero + f.larciso + "_" +
                                                       "ns" + (f.ns + 2) + "_" + f.unit);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 40.0}) {
            const auto c = concentrations(run, fixed(t * f.perDay, 0), "RH1");
            ASSERT_EQ(c.size(), 3u) << t;
            for (const auto& [key, value] : c) EXPECT_NEAR(value, expected(f, t), 1e-3) << "day " << t;
        }
    }
}

// The isotherm class of each cell picks its record: the closed column of
// three cells without flow, one component of 1 kg/m3, n = ne + ns = 0.4, the
// records' rate ln 2 / 10 d decaying the dissolved solute alone (lfzero j,
// larciso n), so that the solute a cell holds, c + a s(c) with a = (1 - n)
// k1d / n = 1.5 x 0.6667 = 1 and the isotherm s(c) = c^e / (1 + k2d c),
// falls as d(c + a s(c))/dt = -lambda c. Cell 1 of class 1, linear (e 1,
// k2d 0): R = 2 throughout, c = 2^(-t / 20). Cell 2 of class 2,
// Freundlich's e 0.5: (1 + a e c^(e - 1)) dc/dt = -lambda c, from c = 1
// lambda t = ln(1 / c) + (a e / (1 - e)) (c^(e - 1) - 1) = ln(1 / c) +
// 1 / sqrt(c) - 1: 0.6412, 0.4258, 0.2070 after 10, 20, 40 days. Cell 3 of
// class 3, Langmuir's k2d 1 m3/kg (e 1): (1 + a / (1 + c)^2) dc/dt = -lambda
// c, lambda t = ln(1 / c) + [ln(x / (1 + x)) + 1 / (1 + x)] from x = c to 1:
// 0.5916, 0.3685, 0.1587. The retardation of a sub-step is that at its
// start: transport steps of 0.1 d keep each within 2e-3, in days and in
// hours alike (steps of 2.4 h).
void isothermClassesOfTheCells() {
    const double lambda = std::log(2.0) / 10.0;  // 1/d
    const auto solve = [](const auto& g, double target) { return transportrun::concentrationWhere(g, target); };
    const auto freundlich = [](double c) { return std::log(1.0 / c) + 1.0 / std::sqrt(c) - 1.0; };
    const auto primitive = [](double x) { return std::log(x / (1.0 + x)) + 1.0 / (1.0 + x); };
    const auto langmuir = [primitive](double c) { return std::log(1.0 / c) + primitive(1.0) - primitive(c); };
    // The closed forms by hand after 10 days.
    EXPECT_NEAR(solve(freundlich, lambda * 10.0), 0.6412, 1e-4);
    EXPECT_NEAR(solve(langmuir, lambda * 10.0), 0.5916, 1e-4);
    for (const auto& [unit, perDay] : {std::pair{"d", 1.0}, std::pair{"h", 24.0}}) {
        SCOPED_TRACE(std::string("unit ") + unit);
        Model m = classColumn("clss");
        m.cell = [](int is, int, int) {
            NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
            r["ISOT"] = std::to_string(is);
            return r;
        };
        m.control = wholerun::unitRun(unit, 0.0, 40.0 * perDay, 5.0 * perDay);
        m.control.push_back({"#dtimig", "", "", "", "0", fixed(0.1 * perDay, 1)});
        m.control.push_back({"#migrat", "", "", "", "1"});
        m.control.push_back({"#tracer"});
        wholerun::Table table = sorbingDecayTable("j", "n");
        for (const auto& [klass, e, k2d] : {std::tuple{"2", "0.500", "0.0000"}, std::tuple{"3", "1.000", "1.0000"}}) {
            NamedRow r = table.rows.front();
            r["ISOT"] = klass;
            r["E"] = e;
            r["K2D"] = k2d;
            table.rows.push_back(r);
        }
        m.tables["isot"] = table;
        m.control.push_back({"#isothe", "r"});
        initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        outputTimes(m, {10.0 * perDay, 20.0 * perDay, 40.0 * perDay});
        resultTimes(m, {10.0 * perDay, 20.0 * perDay, 40.0 * perDay});
        const ModelRun run = wholerun::runModel(m, std::string("isotherm_classes_") + unit);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 40.0}) {
            const double want[] = {std::pow(2.0, -t / 20.0), solve(freundlich, lambda * t),
                                   solve(langmuir, lambda * t)};
            for (int is = 1; is <= 3; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell(fixed(t * perDay, 0), is, 1, 1), "RH1"), want[is - 1], 2e-3)
                    << "day " << t << ", cell " << is << " of class " << is;
        }
    }
}

// The random walk's decay of the dissolved solute alone: the closed
// column of three cells without flow, isotherm class 1 of k1d 0.6667, e 1,
// k2d 0 in the porosity n = ne + ns = 0.4 (R = 1 + (1 - n) k1d / n = 2),
// the table's rate ln 2 / 10 d with lfzero j and larciso n, so that only
// the dissolved solute decays and the sorbed stays in equilibrium with it:
// R c falls as d(R c)/dt = -lambda c, c = 2^(-t / 20), 0.707, 0.5 and 0.25
// at 10, 20 and 40 days (the walk decayed the sorbed solute as well, 0.5,
// 0.25 and 0.0625). The walk's particles (a store of 300,000, the initial
// mass filling three quarters of it: 225,000) decay as whole particles: the
// cells' mean (their total, the three alike) lies within four standard
// errors of the count, 4 sqrt(p (1 - p) / 225,000), 0.004 at p = 0.5.
void walkDecayOfTheDissolvedSolute() {
    Model m = classColumn("wdis");
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
        r["ISOT"] = "1";
        r["NE"] = "0.20";
        r["NS"] = "0.20";
        return r;
    };
    m.control.push_back({"#random", "", "", "", "300"});
    m.control.push_back({"#tracer"});
    m.tables["isot"] = sorbingDecayTable("j", "n");
    m.control.push_back({"#isothe", "r"});
    initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
    outputTimes(m, {10.0, 20.0, 40.0});
    resultTimes(m, {10.0, 20.0, 40.0});
    const ModelRun run = wholerun::runModel(m, "walk_dissolved_decay");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {10.0, 20.0, 40.0}) {
        SCOPED_TRACE("day " + fixed(t, 0));
        const auto c = concentrations(run, fixed(t, 0), "RH1");
        ASSERT_EQ(c.size(), 3u);
        double mean = 0.0;
        for (const auto& [key, value] : c) mean += value / 3.0;
        const double p = std::pow(2.0, -t / 20.0);
        EXPECT_NEAR(mean, p, 4.0 * std::sqrt(p * (1.0 - p) / 225000.0)) << run.report();
    }
}

// Decay of #lamc: one component of 1 kg/m3 in a model without flow, its
// decay class 1 (every cell's, as `lambcn` is blank) of the rate ln 2 /
// 10 d at the concentrations 0 and 10: after t days the concentration is
// 2^(-t / 10), within a tenth of a per cent; the same with a comment in
// every table.
void decayByConcentration(const std::string& comment = "") {
    Model m;
    m.comment = comment;
    m.name = "lamc";
    m.columns = 3;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0); };
    m.control = wholerun::unitRun("d", 0.0, 40.0, 5.0);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    const std::string rate = fixed(std::log(2.0) / (10.0 * kDay) * 1e7, 4);
    const Fields decay = {{"LAMBCN", 'N', 3}, {"MIGNR", 'N', 3},   {"KONZ", 'N', 10, 4},
                          {"LAMBDA", 'N', 10, 4}, {"LAMBDAE", 'N', 3}, {"COM", 'C', 20}};
    m.tables["lamc"] = {decay,
                        {{{"LAMBCN", "1"}, {"MIGNR", "1"}, {"KONZ", "0.0000"}, {"LAMBDA", rate}, {"LAMBDAE", "-7"}},
                         {{"LAMBCN", "1"}, {"MIGNR", "1"}, {"KONZ", "10.0000"}, {"LAMBDA", rate}, {"LAMBDAE", "-7"}}}};
    m.control.push_back({"#lamc", "r"});
    initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
    outputTimes(m, {10.0, 20.0, 40.0});
    resultTimes(m, {10.0, 20.0, 40.0});
    const ModelRun run =
        wholerun::runModel(m, comment.empty() ? "decay_by_concentration" : "decay_commented");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const double t : {10.0, 20.0, 40.0}) {
        const auto c = concentrations(run, fixed(t, 0));
        ASSERT_EQ(c.size(), 3u) << t;
        for (const auto& [key, value] : c) EXPECT_NEAR(value, std::pow(2.0, -t / 10.0), 1e-3) << "day " << t;
    }
}

// Monod kinetics of #monodk alone (no #isothe): one component of 1 kg/m3
// in a model without flow, isotherm class 1 in every cell without
// sorption, the largest rate lambda = ln 2 / 10 d and the half-saturation
// concentration K 1 kg/m3: the component decays at the first-order rate
// lambda C / (K + C), dC/dt = -lambda C^2 / (K + C), whose solution is
// ln(C0 / C) + K (1 / C - 1 / C0) = lambda t (0.7275 after 10 days, where
// the rate lambda gives 0.5 and the classes dropped for want of an
// isotherm table 1); transport steps of half a day, within half a per cent
// of C0; the same with a comment in every table.
void monodKinetics(const std::string& comment = "") {
    Model m = classColumn("mono");
    m.comment = comment;
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    const double lambda = std::log(2.0) / (10.0 * kDay), K = 1.0;
    m.tables["mono"] = {{{"ISOT", 'N', 3},
                         {"IEIG", 'N', 3},
                         {"K1D", 'N', 10, 4},
                         {"K1E", 'N', 3},
                         {"E", 'N', 6, 3},
                         {"K2D", 'N', 10, 4},
                         {"K2E", 'N', 3},
                         {"LAMBDA", 'N', 10, 4},
                         {"LAEXP", 'N', 3},
                         {"KSO4", 'N', 10, 4},
                         {"KSO4EXP", 'N', 3},
                         {"FORGSO4", 'N', 8, 4},
                         {"LFZERO", 'C', 1},
                         {"COM", 'C', 20}},
                        {{{"ISOT", "1"},
                          {"IEIG", "1"},
                          {"K1D", "0.0000"},
                          {"E", "1.000"},
                          {"K2D", "0.0000"},
                          {"LAMBDA", fixed(lambda * 1e7, 4)},
                          {"LAEXP", "-7"},
                          {"KSO4", fixed(K, 4)},
                          {"FORGSO4", "0.0000"},
                          {"LFZERO", "n"}}}};
    m.control.push_back({"#monodk", "r"});
    m.control.push_back({"#dtimig", "", "", "", "0", "0.5"});
    initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
    outputTimes(m, {10.0, 20.0, 40.0});
    resultTimes(m, {10.0, 20.0, 40.0});
    const ModelRun run = wholerun::runModel(m, comment.empty() ? "monod_kinetics" : "monod_commented");
    ASSERT_EQ(run.status, 0) << run.report();
    // C of the Monod solution at t days, by bisection.
    const auto monod = [&](double t) {
        double lo = 1e-12, hi = 1.0;
        for (int i = 0; i < 200; ++i) {
            const double C = 0.5 * (lo + hi);
            (std::log(1.0 / C) + K * (1.0 / C - 1.0) > lambda * t * kDay ? lo : hi) = C;
        }
        return 0.5 * (lo + hi);
    };
    EXPECT_NEAR(monod(10.0), 0.7275, 1e-3) << "the closed form itself";
    for (const double t : {10.0, 20.0, 40.0}) {
        const auto c = concentrations(run, fixed(t, 0));
        ASSERT_EQ(c.size(), 3u) << t;
        for (const auto& [key, value] : c) EXPECT_NEAR(value, monod(t), 5e-3) << "day " << t;
    }
}

// The front column: 50 cells of 2 m (ne 0.20, ns 0.15, as the example's
// upper aquifer), the flux 0.35 m/d, the concentration 1 held at the first
// cell, run for 100 days; `more` adds the rows, fields and tables of a
// case, which may give the heads held at both ends (confined at 50 m for
// the flux by default). The concentrations after 100 days by layer and
// column.
std::map<std::pair<int, int>, double> frontColumn(const std::string& name, const std::function<void(Model&)>& more,
                                                  std::pair<double, double> heads = {50.0, 50.0 - 0.35 / 8.64 * 2.0 * 49}) {
    Model m = strip("fron", 50, 2.0, 1.0, 50.0);
    m.control = wholerun::unitRun("d", 0.0, 100.0, 5.0);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    more(m);
    node(m, "inf", 1, 1, 1, "1", {{0.0, heads.first}}, {0.0});
    node(m, "out", 50, 1, 1, "1", {{0.0, heads.second}}, {0.0});
    node(m, "con", 1, 1, 1, "m", {{0.0, 0.0}}, {1.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {50.0, 100.0});
    resultTimes(m, {100.0});
    const ModelRun run = wholerun::runModel(m, name);
    EXPECT_EQ(run.status, 0) << run.report();
    const auto c = concentrations(run, "100");
    EXPECT_EQ(c.size(), 50u) << run.report();
    return c;
}

// Where the concentration of the front column falls through `level`, from
// the centre of the source cell (1 m); -1 where it does not.
double crossing(const std::map<std::pair<int, int>, double>& c, double level) {
    double at = -1.0;
    for (int is = 1; is < 50 && c.size() == 50; ++is) {
        const double a = c.at({1, is}), b = c.at({1, is + 1});
        if (a >= level && b < level) at = 2.0 * (is - 1) + 2.0 * (a - level) / (a - b);
    }
    return at;
}

constexpr double kFlux = 0.35, kFrontDays = 100.0;

// A front at q t / ((ne + ns) R): with #retard 2 and dispersivity 0.5 m,
// after 100 days the front (C = 0.5) stands 50 m from the source cell's
// centre, where the pore water q / ne has gone 175 m; within 2 m, a cell.
void frontOfTheStoragePorosity() {
    const auto c = frontColumn("storage_front", [](Model& m) {
        m.control.push_back({"#retard", "", "", "", "", "2"});
        m.control.push_back({"#disper", "", "", "", "", "0.5"});
    });
    const double front = crossing(c, 0.5);
    const double ne = 0.20, ns = 0.15, R = 2.0;
    EXPECT_NEAR(front, kFlux * kFrontDays / ((ne + ns) * R), 2.0);
    EXPECT_GT(std::fabs(front - kFlux * kFrontDays / (ne * R)), 30.0) << "the storage porosity holds solute";
}

// A longitudinal dispersivity of 2 m in every cell (with #retard 2): the
// front stands at 50 m, and its spread is that of the dispersion a v t / R:
// the concentrations 0.84 and 0.16 lie a standard deviation sqrt(2 a x) =
// 14.1 m before and behind it (the default 10 m gives 31.6 m, 0.5 m would
// give 7.1 m); within a fifth. The dispersivity as #ldisp's row, as #disper's
// row and as dlong of #disper's table; the last with the component counted
// by the migration table (#migrat r: nrho 1, nakt 0) in place of the row.
void longitudinalDispersivity() {
    const std::vector<std::pair<const char*, std::function<void(Model&)>>> ways = {
        {"ldisp_front", [](Model& m) { m.control.push_back({"#ldisp", "", "", "", "", "2"}); }},
        {"disper_front", [](Model& m) { m.control.push_back({"#disper", "", "", "", "", "2"}); }},
        {"disper_table_front",
         [](Model& m) {
             for (wholerun::ControlRow& r : m.control)
                 if (r.keyword == "#migrat") r = {"#migrat", "r"};
             m.tables["migr"] = {{{"NRHO", 'N', 3}, {"NAKT", 'N', 3}, {"COM", 'C', 20}}, {{{"NRHO", "1"}, {"NAKT", "0"}}}};
             m.control.push_back({"#disper", "r"});
             m.tables["disp"] = {kDispersion, {{{"DLONG", "2.00"}, {"FLONGV", "0.000"}, {"FTRANS", "0.000"}}}};
         }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        const auto c = frontColumn(name, [&way = way](Model& m) {
            m.control.push_back({"#retard", "", "", "", "", "2"});
            way(m);
        });
        const double x = kFlux * kFrontDays / (0.35 * 2.0), sigma = std::sqrt(2.0 * 2.0 * x);
        EXPECT_NEAR(crossing(c, 0.5), x, 2.0);
        EXPECT_NEAR(crossing(c, 0.16) - crossing(c, 0.84), 2.0 * sigma, 0.2 * 2.0 * sigma);
    }
}

// #ntrans with the transport porosity nt 0.25 in every cell (and #retard
// 2): the solute moves with q / nt, the front at q t / (nt R) = 70 m in
// place of the 50 m of ne + ns; within 2 m.
void transportPorosityFront() {
    const auto c = frontColumn("ntrans_front", [](Model& m) {
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"NT", 'N', 5, 2}});
        m.cell = [cell = m.cell](int is, int jz, int mg) {
            NamedRow r = cell(is, jz, mg);
            r["NT"] = "0.25";
            return r;
        };
        m.control.push_back({"#ntrans"});
        m.control.push_back({"#retard", "", "", "", "", "2"});
        m.control.push_back({"#disper", "", "", "", "", "0.5"});
    });
    EXPECT_NEAR(crossing(c, 0.5), kFlux * kFrontDays / (0.25 * 2.0), 2.0);
}

// #mig-bo counts the storage porosity over the whole thickness of a cell,
// its dry part too: an unconfined column of 10 m cells (kf 1e-3 m/s) whose
// water stands about 5 m (5.197 m held at the first cell, 4.8 m at the
// last, a flow of Q = 1.75 m2/d by Dupuit's kf (h1^2 - h2^2) / 2L), with
// #retard 2. The front moves at Q / ((ne h + ns D) R), h the saturated
// thickness (about 5.1 m over the way) and D the 10 m: 34.7 m after 100
// days, where the storage porosity of the saturated part alone,
// Q / ((ne + ns) h R), gives 49 m; within 2 m.
void storageOverTheWholeThickness() {
    const double Q = 1.75, kf = 86.4, L = 98.0, h2 = 4.8, h1 = std::sqrt(h2 * h2 + 2.0 * Q * L / kf);
    const auto run = [&](bool wholeThickness) {
        return frontColumn(
            wholeThickness ? "whole_thickness" : "saturated_part",
            [&](Model& m) {
                m.cell = [](int, int, int) {
                    NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -3, 5.0);
                    r["NS"] = "0.15";
                    return r;
                };
                if (wholeThickness) m.control.push_back({"#mig-bo"});
                m.control.push_back({"#retard", "", "", "", "", "2"});
                m.control.push_back({"#disper", "", "", "", "", "0.5"});
            },
            {h1, h2});
    };
    const double ne = 0.20, ns = 0.15, D = 10.0, R = 2.0, h = 5.1;
    EXPECT_NEAR(crossing(run(true), 0.5), Q * kFrontDays / ((ne * h + ns * D) * R), 2.0);
    EXPECT_NEAR(crossing(run(false), 0.5), Q * kFrontDays / ((ne + ns) * h * R), 2.0);
}

// A linear isotherm of #isothe (class 1 in every cell, e 1, k2d 0, no
// decay): k1d 0.5385 in n = 0.35 gives R = 1 + (1 - n) k1d / n = 2.0, the
// front at q t / (n R) = 50 m; without the isotherm it would be at the
// strip's end; within 2 m.
void linearIsotherm() {
    const auto c = frontColumn("isotherm_front", [](Model& m) {
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"ISOT", 'N', 3}});
        m.cell = [cell = m.cell](int is, int jz, int mg) {
            NamedRow r = cell(is, jz, mg);
            r["ISOT"] = "1";
            return r;
        };
        m.tables["isot"] = {kIsothermFields,
                            {{{"ISOT", "1"},
                              {"IEIG", "1"},
                              {"K1D", "0.5385"},
                              {"E", "1.000"},
                              {"K2D", "0.0000"},
                              {"LAMBDA1", "0.0000"},
                              {"LAMBDA2", "0.0000"},
                              {"RHO1", "0.0000"},
                              {"RHO2", "0.0000"},
                              {"LFZERO", "n"}}}};
        m.control.push_back({"#isothe", "r"});
        m.control.push_back({"#disper", "", "", "", "", "0.5"});
    });
    const double n = 0.35, R = 1.0 + (1.0 - n) * 0.5385 / n;
    EXPECT_NEAR(crossing(c, 0.5), kFlux * kFrontDays / (n * R), 2.0);
}

// The front of the migration table's one component, the dispersivity
// table's dlong 2 m and a linear isotherm of R = 2 (linearIsotherm's), every
// table of the run with a comment that a reader could take for data: the
// front at q t / (n R) = 50 m, the concentrations 0.84 and 0.16 a standard
// deviation sqrt(2 a x) = 14.1 m before and behind it, as without.
void frontOfCommentedTables() {
    const auto c = frontColumn("commented_front", [](Model& m) {
        m.comment = wholerun::mistakableComment();
        for (wholerun::ControlRow& r : m.control)
            if (r.keyword == "#migrat") r = {"#migrat", "r"};
        m.tables["migr"] = {{{"NRHO", 'N', 3}, {"NAKT", 'N', 3}}, {{{"NRHO", "1"}, {"NAKT", "0"}}}};
        m.control.push_back({"#disper", "r"});
        m.tables["disp"] = {kDispersion, {{{"DLONG", "2.00"}, {"FLONGV", "0.000"}, {"FTRANS", "0.000"}}}};
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"ISOT", 'N', 3}});
        m.cell = [cell = m.cell](int is, int jz, int mg) {
            NamedRow r = cell(is, jz, mg);
            r["ISOT"] = "1";
            return r;
        };
        m.tables["isot"] = {
            kIsothermFields,
            {{{"ISOT", "1"}, {"IEIG", "1"}, {"K1D", "0.5385"}, {"E", "1.000"}, {"LFZERO", "n"}}}};
        m.control.push_back({"#isothe", "r"});
    });
    const double n = 0.35, R = 1.0 + (1.0 - n) * 0.5385 / n, x = kFlux * kFrontDays / (n * R);
    const double sigma = std::sqrt(2.0 * 2.0 * x);
    EXPECT_NEAR(R, 2.0, 1e-4);
    EXPECT_NEAR(crossing(c, 0.5), x, 2.0);
    EXPECT_NEAR(crossing(c, 0.16) - crossing(c, 0.84), 2.0 * sigma, 0.2 * 2.0 * sigma);
}

// Two components of the same inputs (initial concentration 1 in the
// western half, water of 0.5 at the western head) in an unconfined strip
// whose western head falls from 8 m to 5 m over 20 days and rises to 8 m
// again by day 40, so that the drained part holds solute back (ns 0.15) and
// gives it back: both come out the same in every cell at every output
// time, within the sources' range (the store's height of water, moved
// once for each component, gave the second component 0.814 for 0.820).
void identicalTracers() {
    Model m = strip("twin", 10, 10.0, 10.0, 8.0);
    m.control = wholerun::unitRun("d", 0.0, 40.0, 2.0);
    m.control.push_back({"#migrat", "", "", "", "2"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "2"});
    node(m, "wst", 1, 1, 1, "1", {{0.0, 8.0}, {20.0, 5.0}, {40.0, 8.0}}, {0.5, 0.5});
    node(m, "ost", 10, 1, 1, "1", {{0.0, 5.0}}, {0.0, 0.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    initialConcentrations(m, 2, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    outputTimes(m, {10.0, 20.0, 30.0, 40.0});
    resultTimes(m, {10.0, 20.0, 30.0, 40.0});
    const ModelRun run = wholerun::runModel(m, "identical_tracers");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const char* label : {"10", "20", "30", "40"}) {
        const std::vector<Record> cells = run.results(label);
        ASSERT_EQ(cells.size(), 10u) << label;
        for (const Record& r : cells) {
            EXPECT_EQ(r.at("RH1"), r.at("RH2")) << "day " << label << ", cell " << r.at("IS");
            EXPECT_GE(ModelRun::number(r, "RH1"), 0.0);
            EXPECT_LE(ModelRun::number(r, "RH1"), 1.0);
        }
    }
    // The water table fell: by day 20 the drained part holds solute back.
    EXPECT_LT(ModelRun::number(run.cell("20", 1, 1, 1), "H"), 6.0);
}

// The random walk against the finite-volume transport on the two-layer
// column of equal conductivity: the concentration 1 in cells 3 to 6 of the
// upper layer, which spreads into the lower layer across the change of
// porosity (0.35 to 0.10). Both methods carry the same mass into the lower
// layer (where the mean porosity at the face carried 9 to 12 % more): at
// 20 and 40 days within four standard errors of its particle count,
// sqrt(M m), and 2 % for the finite volumes' own dispersion.
void randomWalkAgainstFiniteVolumes() {
    Column c;
    c.pulseLayers = {1};
    const ModelRun walk = wholerun::runModel(columnModel(c), "two_layers_walk");
    ASSERT_EQ(walk.status, 0) << walk.report();
    c.randomWalk = false;
    const ModelRun volumes = wholerun::runModel(columnModel(c), "two_layers_volumes");
    ASSERT_EQ(volumes.status, 0) << volumes.report();
    const double initial = 4 * cellWater(1);
    for (const char* label : {"20", "40"}) {
        const auto w = concentrations(walk, label), v = concentrations(volumes, label);
        const double lowerWalk = layerMass(w, 2), lowerVolumes = layerMass(v, 2);
        // A quarter of the solute has crossed into the lower layer.
        EXPECT_GT(lowerVolumes, 0.15 * initial) << label;
        const double sigma = std::sqrt(lowerWalk * c.particleMass);
        EXPECT_NEAR(lowerWalk, lowerVolumes, 4.0 * sigma + 0.02 * lowerVolumes) << "day " << label;
        EXPECT_NEAR(layerMass(w, 1) + lowerWalk, layerMass(v, 1) + lowerVolumes,
                    4.0 * std::sqrt(initial * c.particleMass) + 0.02 * initial)
            << "day " << label;
    }
}

// The random walk within the range of its start concentrations: the
// two-layer column with the lower layer ten times less conductive (its
// dispersion ten times weaker as well), the concentration 1 in cells 3 to
// 6 of both layers. No cell rises above 1 beyond four standard errors of
// its particle count at C = 1, sqrt(m / V) (the jumps that ignored the
// faces between the layers piled the solute up to 2.7 in the lower layer).
void randomWalkWithinItsSources() {
    Column c;
    c.lowerExponent = -5;
    c.pulseLayers = {1, 2};
    const ModelRun run = wholerun::runModel(columnModel(c), "two_layers_bound");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const char* label : {"20", "40"}) {
        const auto w = concentrations(run, label);
        ASSERT_EQ(w.size(), 2u * kColumnCells) << label;
        for (const auto& [key, value] : w) {
            const double bound = 1.0 + 4.0 * std::sqrt(c.particleMass / cellWater(key.first));
            EXPECT_LE(value, bound) << "day " << label << ", layer " << key.first << ", cell " << key.second;
            EXPECT_GE(value, 0.0);
        }
    }
}

// The random walk's tables at their times: the two-layer column with the
// concentration 1 held at the first cell of both layers. At every output
// time that cell shows 1 (within half a particle, m / 2V), not what was
// left of it after the last sub-step's outflow, and the table's
// concentrations times the cells' water hold the mass of the interval's
// balance.
void randomWalkTablesAtTheirTimes() {
    Column c;
    c.sources = true;
    c.particleMass = 0.001;
    const ModelRun run = wholerun::runModel(columnModel(c), "two_layers_sources");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::map<double, double> balance = balanceMasses(run.console);
    for (const double t : {20.0, 40.0}) {
        const std::string label = fixed(t, 0);
        const auto w = concentrations(run, label);
        for (int layer = 1; layer <= 2; ++layer)
            EXPECT_NEAR(w.at({layer, 1}), 1.0, 0.5 * c.particleMass / cellWater(layer) + 1e-6)
                << "day " << label << ", layer " << layer;
        // The water of a confined cell: its pores, ne + ns, and what its
        // specific storage of 1e-5 1/m took in or released since the start
        // at 50 m (the heads settle from there onto the line between the
        // ends), not what it holds at its head above its top.
        double mass = 0.0;
        for (const Record& r : run.results(label)) {
            const double elastic = kColumnWidth * 1.0 * 1e-5 * kLayer * (ModelRun::number(r, "H") - 50.0);
            mass += ModelRun::number(r, "RH1") * (cellWater(ModelRun::whole(r, "MG")) + elastic);
        }
        ASSERT_EQ(balance.count(t), 1u) << run.console;
        EXPECT_NEAR(mass, balance.at(t), 1e-5 * balance.at(t)) << "day " << label;
    }
}

// The isochrones of a protection area at their times: a steady strip of 20
// cells with three points near its outflow, tracked backwards with the
// default isochrones. The saved time list marks 0 (the start), 0, 50 and
// 100 days, 1, 2, 10 and 30 years of 365.25 days, the last at 946,728,000 s
// (10,957.5 days), which is the list's last time.
void isochronesAtTheirTimes() {
    Model m;
    m.name = "prot";
    m.columns = 20;
    m.width = 10.0;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0); };
    m.control = wholerun::unitRun("d", 0.0, 1000.0, 1000.0);
    m.control.insert(m.control.begin() + 1, {"#statio"});
    node(m, "lft", 1, 1, 1, "1", {{0.0, 50.0}}, {});
    node(m, "rgt", 20, 1, 1, "1", {{0.0, 49.0}}, {});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["schu"] = {{{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"MG", 'N', 3}, {"Z", 'N', 8, 2}, {"COM", 'C', 24}},
                        {}};
    for (const double x : {175.0, 185.0, 195.0})
        m.tables["schu"].rows.push_back({{"X", fixed(m.x0 + x, 2)}, {"Y", fixed(m.centreY(1), 2)}, {"MG", "1"}});
    m.control.push_back({"#schutz", "r"});
    m.control.push_back({"#save", "", "", "", "", "1000"});
    const ModelRun run = wholerun::runModel(m, "protection_isochrones");
    ASSERT_EQ(run.status, 0) << run.report();
    fs::path times;
    for (const auto& item : fs::directory_iterator(run.folder / "save"))
        if (item.path().filename().string().rfind("wt", 0) == 0) times = item.path();
    ASSERT_FALSE(times.empty()) << "no saved time list of the path lines " << run.report();
    const std::vector<double> list = run.saved(times.filename().string());
    ASSERT_EQ(list.size() % 2, 0u);
    const size_t n = list.size() / 2;
    std::vector<double> marks;
    for (size_t i = 0; i < n; ++i)
        if (list[n + i] > -1e37) marks.push_back(list[n + i]);
    const double year = 365.25 * kDay;
    const std::vector<double> want = {0.0, 0.0, 50 * kDay, 100 * kDay, year, 2 * year, 10 * year, 30 * year};
    ASSERT_EQ(marks.size(), want.size()) << times;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_DOUBLE_EQ(marks[k], static_cast<float>(want[k])) << k;
    EXPECT_DOUBLE_EQ(list[n - 1], 946728000.0) << "the list ends at 30 years";
}

// The random walk after the finite-volume transport in the control data
// set: refused as in the other order (INPUT 830), before anything is run.
void randomWalkAfterMigration() {
    Column c;
    Model m = columnModel(c);
    m.control.insert(m.control.end() - 1, {"#migrat", "", "", "", "1"});
    const ModelRun run = wholerun::runModel(m, "walk_after_migration");
    EXPECT_NE(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("Message  830 in INPUT"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("Contradiction: #migration and #random_walk"), std::string::npos);
    EXPECT_FALSE(fs::exists(run.resultFile("20", "res0")));
}

// ---------------------------------------------------------------------------
// Zones, PEST and the identification: a strip of 4 cells of 100 m in
// calendar time, fixed heads at both ends, the kf zones of the first and
// the last two cells, their factor table, an observation well in cell 2
// with two readings in the run.
Model zoneModel(const std::string& first, const std::string& second) {
    Model m;
    m.name = "zone";
    m.columns = 4;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 100.0); };
    m.control = wholerun::calendarRun("20200101", "20200301");
    node(m, "lft", 1, 1, 1, "1", {{20200101, 100.0}}, {}, true);
    node(m, "rgt", 4, 1, 1, "1", {{20200101, 99.0}}, {}, true);
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    wholerun::Table& zones = m.tables["zone"];
    zones.fields = {{"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"NAMKF", 'C', 12}, {"COM", 'C', 10}};
    for (int is = 1; is <= 4; ++is)
        zones.rows.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", is <= 2 ? first : second}});
    m.control.push_back({"#zone", "r"});
    m.tables["kf-i"] = {{{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4}, {"COM", 'C', 20}},
                        {{{"NAME", first}, {"F", "1.0000"}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}},
                         {{"NAME", second}, {"F", "1.0000"}, {"FMIN", "0.1000"}, {"FMAX", "10.0000"}}}};
    m.control.push_back({"#kf-ide", "r"});
    // The observation wells in the aquifer and screen layout (observations.md).
    m.tables["pest"] = {{{"NAME_EXT", 'C', 16}, {"NAME_INT", 'C', 13}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                         {"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GWLUK", 'C', 6},
                         {"GWLOK", 'C', 6}, {"FIUK", 'C', 6}, {"FIOK", 'C', 6}, {"GWSTOCK", 'C', 16},
                         {"WEIGHT", 'N', 3}, {"GRUPPE1", 'C', 8}, {"COM", 'C', 20}},
                        {{{"NAME_EXT", "GWM 1"}, {"X", fixed(m.centreX(2), 2)}, {"Y", fixed(m.centreY(1), 2)},
                          {"IS", "2"}, {"JZ", "1"}, {"MG", "1"}, {"GWLUK", "0.0"}, {"GWLOK", "20.0"},
                          {"FIUK", "5.0"}, {"FIOK", "15.0"}, {"WEIGHT", "1"}}}};
    m.control.push_back({"#pest-d", "r"});
    m.tables["pebe"] = {{{"NAME_EXT", 'C', 16}, {"DATUM", 'D', 8}, {"H", 'N', 8, 2}, {"BEW", 'C', 1},
                         {"WICHTUNG", 'N', 5, 2}, {"COM", 'C', 20}},
                        {{{"NAME_EXT", "GWM 1"}, {"DATUM", "20200115"}, {"H", "99.60"}, {"WICHTUNG", "1"}},
                         {{"NAME_EXT", "GWM 1"}, {"DATUM", "20200215"}, {"H", "99.55"}, {"WICHTUNG", "1"}}}};
    m.control.push_back({"#pebe-d", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200201"}, {"DATUM2", "20200301"}}}};
    m.control.push_back({"#zeit", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(true), {{{"DATUM", "20200301"}, {"RESULT", "1"}, {"RAND", "0"}}}};
    m.control.push_back({"#rmaske", "r"});
    return m;
}

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::istringstream in(wholerun::readFile(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// PEST's round trip with zone names that share their first 8 letters,
// upperzon1 and upperzon2: two parameters and two template lines; the value
// file PEST writes from the template moves each zone by its own factor,
// the first by 2, the second by 0.5.
void pestRoundTrip() {
    Model m = zoneModel("upperzon1", "upperzon2");
    m.arguments = {"-pest", "write-pst"};
    ModelRun run = wholerun::runModel(m, "pest_round_trip");
    ASSERT_EQ(run.status, 0) << run.report();
    const fs::path pest = run.folder / "pest";
    const std::vector<std::string> control = lines(pest / "zone.pst");
    ASSERT_GE(control.size(), 4u) << run.report();
    EXPECT_EQ(control[3].substr(0, 8), "       2") << "two parameters";
    std::vector<std::string> parameters;
    for (const std::string& l : control)
        if (l.rfind("upperzon", 0) == 0) parameters.push_back(l.substr(0, 12));
    EXPECT_EQ(parameters, (std::vector<std::string>{"upperzon1_kf", "upperzon2_kf"}));
    const std::vector<std::string> tpl = lines(pest / "kf-i.tpl");
    ASSERT_EQ(tpl, (std::vector<std::string>{"ptf #", "upperzon1  #upperzon1_kf #", "upperzon2  #upperzon2_kf #"}));
    // The value file as PEST writes it: each parameter field (columns 12 to
    // 26) holds its value.
    std::ofstream(pest / "kf-i.in") << "upperzon1        2.000000\nupperzon2        0.500000\n";
    m.arguments = {"-pest", "read-val"};
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    // The computed heads of both readings: the steady head of the centre of
    // cell 2 between the heads 100 m and 99 m at the western and eastern
    // edges, through cells of kf 2e-4 m/s (zone 1, two cells) and 0.5e-4 m/s
    // (zone 2, two cells) in series: 1.5 cells of zone 1 of the whole
    // resistance, 100 - (1.5 / 2) / (2 / 2 + 2 / 0.5) = 99.85 m (one factor
    // for both zones would leave 99.625 m; the heads settle within a day).
    const std::vector<std::string> heads = lines(pest / "zone_out.dat");
    ASSERT_EQ(heads.size(), 2u) << run.report();
    const double steady = 100.0 - (1.5 / 2.0) / (2.0 / 2.0 + 2.0 / 0.5);
    for (const std::string& h : heads) EXPECT_NEAR(std::stod(h), steady, 1e-3) << h;
}

// Zone names that agree in their first 9 characters, upperzone1 and
// upperzone2, would be one zone: refused with both names (INPUT 687), and
// PEST gets no files.
void pestZonesThatAgreeInNineCharacters() {
    Model m = zoneModel("upperzone1", "upperzone2");
    m.arguments = {"-pest", "write-pst"};
    const ModelRun run = wholerun::runModel(m, "pest_nine_characters");
    EXPECT_NE(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("Message  687 in INPUT"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("The zone names upperzone1       and upperzone2"), std::string::npos) << run.console;
    EXPECT_FALSE(fs::exists(run.folder / "pest" / "zone.pst"));
}

// An identification in a transport run fits measured concentrations: with
// head readings only there is nothing to fit (PIDENT 116), the factors stay
// and no optimum is listed; the run ends normally.
void identificationWithNothingToFit() {
    Model m = zoneModel("west", "east");
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    for (NamedRow& r : m.tables["rabe"].rows) r["MIG1"] = "0.0000";
    m.tables["rabe"].fields = valuesWithComponents(1, true);
    m.control.erase(std::find_if(m.control.begin(), m.control.end(),
                                 [](const projecttest::ControlRow& r) { return r.keyword == "#kf-ide"; }));
    m.control.push_back({"#kf-ide", "r", "", "do"});
    const ModelRun run = wholerun::runModel(m, "nothing_to_fit");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("Message  116 in PIDENT"), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("No measured concentration lies at an observation time"), std::string::npos);
    EXPECT_EQ(run.console.find("The objective function has an optimum"), std::string::npos) << run.console;
}

const Case kCases[] = {
    {"ValueListsAndHalfLives", [] { halfLives(); }},
    {"ValueListsAndHalfLivesWithComments", [] { halfLives(wholerun::mistakableComment()); }},
    {"DecayByConcentration", [] { decayByConcentration(); }},
    {"DecayByConcentrationWithComments", [] { decayByConcentration(wholerun::mistakableComment()); }},
    {"MonodKinetics", [] { monodKinetics(); }},
    {"MonodKineticsWithComments", [] { monodKinetics(wholerun::mistakableComment()); }},
    {"FrontOfCommentedTables", frontOfCommentedTables},
    {"DecayBesideAnIsothermTable", decayBesideAnIsothermTable},
    {"DecayOfTheSorbedSolute", decayOfTheSorbedSolute},
    {"IsothermClassesOfTheCells", isothermClassesOfTheCells},
    {"WalkDecayOfTheDissolvedSolute", walkDecayOfTheDissolvedSolute},
    {"FrontOfTheStoragePorosity", frontOfTheStoragePorosity},
    {"LongitudinalDispersivity", longitudinalDispersivity},
    {"TransportPorosityFront", transportPorosityFront},
    {"LinearIsotherm", linearIsotherm},
    {"StorageOverTheWholeThickness", storageOverTheWholeThickness},
    {"IdenticalTracers", identicalTracers},
    {"RandomWalkAgainstFiniteVolumes", randomWalkAgainstFiniteVolumes},
    {"RandomWalkWithinItsSources", randomWalkWithinItsSources},
    {"RandomWalkTablesAtTheirTimes", randomWalkTablesAtTheirTimes},
    {"IsochronesAtTheirTimes", isochronesAtTheirTimes},
    {"RandomWalkAfterMigration", randomWalkAfterMigration},
    {"PestRoundTrip", pestRoundTrip},
    {"PestZonesThatAgreeInNineCharacters", pestZonesThatAgreeInNineCharacters},
    {"IdentificationWithNothingToFit", identificationWithNothingToFit},
};

class TransportCase : public TransportWholeRun, public testing::WithParamInterface<size_t> {};

TEST_P(TransportCase, AgreesWithThePhysics) {
    kCases[GetParam()].body();
}

INSTANTIATE_TEST_SUITE_P(Cases, TransportCase, testing::Range<size_t>(0, std::size(kCases)),
                         [](const testing::TestParamInfo<size_t>& info) { return kCases[info.param].name; });

}  // namespace
