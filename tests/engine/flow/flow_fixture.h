// Fixture of the flow equation tests: a small model built by the
// discretisation and the element parameter assembly from cell arrays, the
// arrays that the flow time stepping defines for a run, boundary conditions
// put directly into their records, and a small driver that runs the
// boundary step and the sub-steps of a flow step (conductances, recharge
// method, coefficient pass, then SOVDT and the solve step until the
// iteration settles) as the flow time stepping will.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../build/build_fixture.h"
#include "subrun_flow.h"

class FlowFixture : public BuildFixture {
  public:
    void SetUp() override {
        BuildFixture::SetUp();
        // The largest model of these tests needs more than the store's 8 MB.
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        int32_t words = 0;
        AREAOD(64, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        resetFlowState();
        FLOW_SERVICES = FlowServices{};
        CURRENT_INTERVAL = OutputInterval{};
    }
    void TearDown() override {
        resetFlowState();
        FLOW_SERVICES = FlowServices{};
        BuildFixture::TearDown();
    }

  protected:
    // A boundary condition as its record gives it.
    struct Condition {
        int32_t kind = 1;   // kind code of record word 1
        int32_t volume = 0;
        int32_t mode = 1;   // 1 constant, 2 linear series, 3 steps
        std::array<float, 15> word{};  // words 6 .. 14 by their number (word[6] ...)
        std::vector<std::pair<float, float>> series;  // (time, value) rows
        std::string name = "bnd";
    };
    // A condition with the record words that mean "not given".
    static Condition condition(int32_t kind, int32_t volume, float value) {
        Condition c;
        c.kind = kind;
        c.volume = volume;
        c.word.fill(0.0f);
        c.word[6] = value;
        c.word[7] = -1e38f;
        c.word[8] = 1e38f;
        c.word[9] = -1e38f;
        c.word[10] = 1e38f;
        c.word[12] = -1e38f;
        return c;
    }

    // Runs the discretisation and the element parameter assembly, then
    // defines the arrays of a flow run and the boundary conditions given.
    void build(const std::vector<Condition>& conditions = {}) {
        discretise();
        ASSERT_EQ(pavier(), 0) << output();
        conditions_ = conditions;
        defineBoundaries();
        defineFlowArrays();
    }

    // Counts of the model built.
    FlowCounts counts() {
        int32_t status = 0;
        FlowCounts c = flowCounts(status);
        EXPECT_EQ(status, 0);
        return c;
    }

    // Writes the heads of every volume into the arrays that carry them.
    void setHeads(const std::vector<double>& heads) {
        const FlowCounts c = counts();
        std::vector<double> x(static_cast<size_t>(c.n), 0.0);
        std::vector<float> h(heads.size());
        for (size_t v = 0; v < heads.size(); ++v) {
            x[static_cast<size_t>(c.offset()) + v] = heads[v];
            h[v] = static_cast<float>(heads[v]);
        }
        writeDoubles("solx", x);
        writeDoubles("solh", heads);
        writeDoubles("solh0", heads);
        writeFloats("sovh", h);
        writeFloats("sovha", h);
    }
    void setHeads(double head) { setHeads(std::vector<double>(static_cast<size_t>(counts().ngrid), head)); }

    // One flow step over the current interval as sub-steps of length dt:
    // the boundary step, then per sub-step the conductances, the recharge
    // method, the coefficient pass and the non-linear iteration. Returns
    // the status of the first failure (0: converged).
    int32_t flowStep(double dt, int32_t maxIterations = 60) {
        int32_t status = 0;
        RAVIER(nullptr, status);
        if (status != 0) return status;
        const double t1 = CURRENT_INTERVAL.t1, t2 = CURRENT_INTERVAL.t2;
        FLOW_STATE.firstSubStep = true;
        for (double t = t1; t < t2 - 1e-6; t += dt) {
            const double step = std::min(dt, t2 - t);
            const int32_t result = subStep(t, step, maxIterations);
            if (result != 0) return result;
            FLOW_STATE.firstSubStep = false;
        }
        return 0;
    }

    // A steady state by repeated flow steps of one long sub-step each: the
    // conductances and storage follow the heads of the previous step until
    // no head moves by more than tolerance. Returns the status of a failed
    // step, 98 when the heads do not settle.
    int32_t steady(double tolerance = 1e-5, int32_t maxSteps = 200) {
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e10f;
        std::vector<double> before = heads();
        for (steps_ = 1; steps_ <= maxSteps; ++steps_) {
            const int32_t result = flowStep(1e10);
            if (result != 0) return result;
            const std::vector<double> after = heads();
            double change = 0.0;
            for (size_t v = 0; v < after.size(); ++v) change = std::max(change, std::fabs(after[v] - before[v]));
            if (change < tolerance) return 0;
            before = after;
        }
        return 98;
    }

    // One sub-step from time t of length dt; 0 when it converged.
    int32_t subStep(double t, double dt, int32_t maxIterations = 60) {
        int32_t status = 0;
        const FlowCounts c = counts();
        const int32_t nsub = exists("divdzm") ? 3 : 1;
        runConductances(status);
        if (status != 0) return status;
        runRechargeMethod(t, dt, status);
        if (status != 0) return status;
        {
            AREABOPN("sovtk", status);
            auto sovd = MEMORYMOD::lockView<double>("sovd", status);
            auto sovrs = MEMORYMOD::lockView<double>("sovrs", status);
            auto solad = MEMORYMOD::lockView<double>("solad", status);
            EXPECT_EQ(status, 0);
            SOVTK(sovd, sovrs, solad, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, t, dt, nsub, c.offset(),
                  c.mW + c.mL, nullptr, status);
            int32_t closeStatus = 0;
            AREABCLS("sovtk", closeStatus);
            if (status != 0) return status;
        }
        runDensityFlows(status);
        if (status != 0) return status;
        FLOW_STATE.pass = 0;
        int32_t switches = 0, lakeRepeats = 0;
        iterations_ = 0;
        for (int32_t iteration = 1; iteration <= maxIterations; ++iteration) {
            runSovdt(dt, status);
            if (status != 0) return status;
            AREABOPN("sovtzt", status);
            auto solind = MEMORYMOD::lockView<const int32_t>("solind", status);
            auto solx = MEMORYMOD::lockView<double>("solx", status);
            EXPECT_EQ(status, 0);
            std::vector<double> work(static_cast<size_t>(std::max(c.offset(), 1)));
            float admissible = 1e35f, largest = 0.0f;
            float tolerance = FLOW_STATE.pass == 0 ? 0.01f : std::min(RUN.control.epsm, 0.0005f);
            int32_t node = 0, code = 0, solverIterations = 0;
            SOVLSG(solind, solx, work, 0.0, dt, dt, admissible, largest, tolerance, nsub, iteration, switches,
                   node, code, solverIterations, lakeRepeats, status);
            int32_t closeStatus = 0;
            AREABCLS("sovtzt", closeStatus);
            iterations_ = iteration;
            codes_.push_back(code);
            if (status != 0) return status;
            if (code == 16 || code == 18 || code == 20) return 100 + code;
            if (code == 0) {
                if (FLOW_STATE.pass == 1) {
                    finishSubStep(dt);
                    return 0;
                }
                FLOW_STATE.pass = 1;
            } else {
                FLOW_STATE.pass = 0;
            }
        }
        return 99;
    }

    // After a converged sub-step: the heads become those of the next start,
    // the flows are weighted and the rates accumulated.
    void finishSubStep(double dt) {
        const FlowCounts c = counts();
        const std::vector<double> x = doubles("solx");
        std::vector<double> heads(x.begin() + c.offset(), x.begin() + c.offset() + c.ngrid);
        std::vector<float> h(heads.begin(), heads.end());
        writeDoubles("solh0", heads);
        writeFloats("sovh", h);
        int32_t status = 0;
        if (c.nB > 0) {
            timeWeightedFlows(dt, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, status);
            ASSERT_EQ(status, 0);
        }
        runRates(dt, CURRENT_INTERVAL.t2 - CURRENT_INTERVAL.t1, status);
        ASSERT_EQ(status, 0) << output();
    }

    // Heads of the grid volumes after the last solve.
    std::vector<double> heads() {
        const FlowCounts c = counts();
        const std::vector<double> x = doubles("solx");
        return {x.begin() + c.offset(), x.begin() + c.offset() + c.ngrid};
    }

    // Connection number (1-based, in "solad") of the grid connection
    // between volumes a < b; 0 when none.
    int32_t connection(int32_t a, int32_t b) {
        const FlowCounts c = counts();
        const std::vector<int32_t> pairs = ints("divind");
        for (size_t k = 0; k + 1 < pairs.size(); k += 2)
            if (pairs[k] == a && pairs[k + 1] == b) return c.mW + c.mL + static_cast<int32_t>(k / 2) + 1;
        return 0;
    }
    // Its conductance (-1: no such connection).
    double conductance(int32_t a, int32_t b) {
        const int32_t k = connection(a, b);
        return k == 0 ? -1.0 : doubles("solad")[static_cast<size_t>(k - 1)];
    }

    std::vector<double> doubles(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        std::vector<double> v(static_cast<size_t>(index != 0 ? MEMORYMOD::entry(index).elementCount() : 0));
        int32_t status = 0;
        if (index != 0) MEMRDD(index, v, status);
        EXPECT_EQ(status, 0);
        return v;
    }
    void writeDoubles(const std::string& name, const std::vector<double>& v) {
        int32_t status = 0;
        std::vector<double> all(static_cast<size_t>(MEMORYMOD::entry(MEMNR(name)).elementCount()), 0.0);
        std::copy_n(v.begin(), std::min(v.size(), all.size()), all.begin());
        MEMWTD(MEMNR(name), all, status);
        ASSERT_EQ(status, 0) << name;
    }
    void writeFloats(const std::string& name, const std::vector<float>& v) {
        int32_t status = 0;
        std::vector<float> all(static_cast<size_t>(MEMORYMOD::entry(MEMNR(name)).elementCount()), 0.0f);
        std::copy_n(v.begin(), std::min(v.size(), all.size()), all.begin());
        MEMWTR(MEMNR(name), all, status);
        ASSERT_EQ(status, 0) << name;
    }
    void writeInts(const std::string& name, const std::vector<int32_t>& v) {
        int32_t status = 0;
        std::vector<int32_t> all(static_cast<size_t>(MEMORYMOD::entry(MEMNR(name)).elementCount()), 0);
        std::copy_n(v.begin(), std::min(v.size(), all.size()), all.begin());
        MEMWTI(MEMNR(name), all, status);
        ASSERT_EQ(status, 0) << name;
    }

    int32_t iterations_ = 0, steps_ = 0;
    std::vector<int32_t> codes_;
    std::vector<Condition> conditions_;

  private:
    void defineBoundaries() {
        const int32_t nB = static_cast<int32_t>(conditions_.size());
        BOUNDARY_COUNTS.ns = nB;
        if (nB == 0) return;
        const int32_t N = DIVIERDATA.nvol;
        int32_t maxbc = 1;
        std::vector<int32_t> perVolume(static_cast<size_t>(N), 0);
        for (const Condition& c : conditions_) maxbc = std::max(maxbc, ++perVolume[static_cast<size_t>(c.volume - 1)]);
        std::vector<int32_t> rgvrkl(static_cast<size_t>(maxbc * N), 0);
        std::fill(perVolume.begin(), perVolume.end(), 0);
        std::vector<int32_t> records(static_cast<size_t>(14 * nB), 0);
        std::vector<float> times, values;
        std::string names;
        for (int32_t j = 1; j <= nB; ++j) {
            const Condition& c = conditions_[static_cast<size_t>(j - 1)];
            const size_t v = static_cast<size_t>(c.volume - 1);
            rgvrkl[v * static_cast<size_t>(maxbc) + static_cast<size_t>(perVolume[v]++)] = j;
            int32_t* r = &records[14 * static_cast<size_t>(j - 1)];
            r[0] = c.kind;
            r[2] = c.mode;
            for (int32_t w = 6; w <= 14; ++w) std::memcpy(&r[w - 1], &c.word[static_cast<size_t>(w)], 4);
            if (!c.series.empty()) {
                r[3] = static_cast<int32_t>(c.series.size());
                r[4] = static_cast<int32_t>(times.size()) + 1;
                for (const auto& [t, value] : c.series) {
                    times.push_back(t);
                    values.push_back(value);
                }
            }
            std::string name = c.name + std::to_string(j);
            name.resize(12, ' ');
            names += name;
        }
        BuildFixture::writeInts("georbg", records, 14, nB);
        BuildFixture::writeInts("rgvrkl", rgvrkl, maxbc, N);
        int32_t index = define("georbn", kCharacter, 12, nB);
        int32_t status = 0;
        MEMWTC(index, names, status);
        ASSERT_EQ(status, 0);
        if (!times.empty()) {
            writeReals("georst", times);
            writeReals("georfw", values);
        }
    }

    void defineFlowArrays() {
        const FlowCounts c = counts();
        const int32_t n = c.n, m = std::max(c.m, 1), N = c.ngrid, nB = std::max(c.nB + c.nW + c.nL, 1);
        for (const char* name : {"sold", "solrs", "solx", "sovdm", "sovrsm"}) define(name, kDouble, 8, n);
        define("solad", kDouble, 8, m);
        define("sovd", kDouble, 8, n, 2);
        define("sovrs", kDouble, 8, n, 3);
        define("sovhr1", kReal, 4, n, 2);
        define("sovzus", kInteger, 4, 2, N);
        for (const char* name : {"solh", "solh0", "sovqnach", "sovqvol"}) define(name, kDouble, 8, N);
        for (const char* name : {"sovh", "sovha", "sovkfd", "sovq", "sovqgw"}) define(name, kReal, 4, N);
        for (const char* name : {"sovlr", "sovhr", "sovvr", "sovvrt", "sovhrm", "sovvrm"}) define(name, kReal, 4, nB);
        define("sovrat", kReal, 4, std::max(DIVIERDATA.activeCouplings, 1));
        define("sovratq", kReal, 4, 4, N);
        if (exists("divdzm")) {
            define("sovkf", kReal, 4, N);
            define("sovne", kReal, 4, N);
            writeFloats("sovkf", reals("pavkf"));
            writeFloats("sovne", reals("pavne"));
        }
        // The connections: those of the grid from "divind", raised by the
        // well and lake nodes.
        std::vector<int32_t> solind = ints("divind");
        for (int32_t& node : solind) node += c.offset();
        solind.resize(2 * static_cast<size_t>(m), 1);
        define("solind", kInteger, 4, 2, m);
        writeInts("solind", solind);
        const std::vector<float> ha = reals("pavha");
        setHeads(std::vector<double>(ha.begin(), ha.end()));
    }
};
