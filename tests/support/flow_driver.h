// A small driver of flow steps for the tests, standing in for the flow time
// stepping until it is built: it defines the arrays that the time stepping
// defines for a run, and runs the boundary step and the sub-steps of a flow
// step (conductances, recharge method, coefficient pass, then SOVDT and the
// solve step until the non-linear iteration settles, with the coarse and
// the fine solver tolerance) and, for steady states, repeats whole steps
// until the heads stop moving (the conductances and storage follow the
// heads of the previous step).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_state.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "engine/flow/subrun_flow.h"

class FlowDriver {
  public:
    // Counts of the model.
    static FlowCounts counts() {
        int32_t status = 0;
        FlowCounts c = flowCounts(status);
        EXPECT_EQ(status, 0);
        return c;
    }

    // Elements of named arrays, and writing them (the values fill the array
    // from its first element).
    static std::vector<double> doubles(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        std::vector<double> v(static_cast<size_t>(index != 0 ? MEMORYMOD::entry(index).elementCount() : 0));
        int32_t status = 0;
        if (index != 0) MEMRDD(index, v, status);
        EXPECT_EQ(status, 0);
        return v;
    }
    static std::vector<float> floats(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        std::vector<float> v(static_cast<size_t>(index != 0 ? MEMORYMOD::entry(index).elementCount() : 0));
        int32_t status = 0;
        if (index != 0) MEMRDR(index, v, status);
        EXPECT_EQ(status, 0);
        return v;
    }
    static std::vector<int32_t> integers(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        std::vector<int32_t> v(static_cast<size_t>(index != 0 ? MEMORYMOD::entry(index).elementCount() : 0));
        int32_t status = 0;
        if (index != 0) MEMRDI(index, v, status);
        EXPECT_EQ(status, 0);
        return v;
    }
    template <class T>
    static void write(const std::string& name, const std::vector<T>& v) {
        const int32_t index = MEMNR(name);
        ASSERT_NE(index, 0) << name;
        std::vector<T> all(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()), T{});
        std::copy_n(v.begin(), std::min(v.size(), all.size()), all.begin());
        int32_t status = 0;
        if constexpr (std::is_same_v<T, double>) {
            MEMWTD(index, all, status);
        } else if constexpr (std::is_same_v<T, float>) {
            MEMWTR(index, all, status);
        } else {
            MEMWTI(index, all, status);
        }
        ASSERT_EQ(status, 0) << name;
    }
    static void writeDoubles(const std::string& name, const std::vector<double>& v) { write(name, v); }
    static void writeFloats(const std::string& name, const std::vector<float>& v) { write(name, v); }
    static void writeIntegers(const std::string& name, const std::vector<int32_t>& v) { write(name, v); }
    static bool present(const std::string& name) { return MEMNR(name) != 0; }
    static void defineArray(const std::string& name, int32_t type, int32_t length, int32_t d1, int32_t d2 = 0) {
        int32_t index = 0, status = 0;
        MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
        ASSERT_EQ(status, 0) << name;
    }

    // The arrays of a flow run for the model built, the heads of every
    // volume from the initial heads "pavha".
    void defineFlowArrays() {
        const FlowCounts c = counts();
        const int32_t n = c.n, m = std::max(c.m, 1), N = c.ngrid, nB = std::max(c.nB + c.nW + c.nL + c.nR, 1);
        using MEMORYMOD::kDouble;
        using MEMORYMOD::kInteger;
        using MEMORYMOD::kReal;
        for (const char* name : {"sold", "solrs", "solx", "sovdm", "sovrsm"}) defineArray(name, kDouble, 8, n);
        defineArray("solad", kDouble, 8, m);
        defineArray("sovd", kDouble, 8, n, 2);
        defineArray("sovrs", kDouble, 8, n, 3);
        defineArray("sovhr1", kReal, 4, n, 2);
        defineArray("sovzus", kInteger, 4, 2, N);
        for (const char* name : {"solh", "solh0", "sovqnach", "sovqvol"}) defineArray(name, kDouble, 8, N);
        for (const char* name : {"sovh", "sovha", "sovkfd", "sovq", "sovqgw"}) defineArray(name, kReal, 4, N);
        for (const char* name : {"sovlr", "sovhr", "sovvr", "sovvrt", "sovhrm", "sovvrm"})
            defineArray(name, kReal, 4, nB);
        defineArray("sovrat", kReal, 4, std::max(DIVIERDATA.activeCouplings, 1));
        defineArray("sovratq", kReal, 4, 4, N);
        if (present("divdzm")) {
            defineArray("sovkf", kReal, 4, N);
            defineArray("sovne", kReal, 4, N);
            writeFloats("sovkf", floats("pavkf"));
            writeFloats("sovne", floats("pavne"));
        }
        // The connections: those of the wells and lakes to the volumes of
        // their elements, then those of the grid from "divind", raised by
        // the well and lake nodes.
        std::vector<int32_t> solind;
        if (c.mW + c.mL > 0) {
            const std::vector<int32_t> counts = integers("bgvnrb"), elements = integers("bgvinl");
            size_t e = 0;
            for (int32_t i = 1; i <= c.offset(); ++i) {
                for (int32_t k = 0; k < counts[static_cast<size_t>(i - 1)]; ++k, ++e) {
                    solind.push_back(i);
                    solind.push_back(c.offset() + elements[e]);
                }
            }
        }
        for (int32_t node : integers("divind")) solind.push_back(node + c.offset());
        solind.resize(2 * static_cast<size_t>(m), 1);
        defineArray("solind", kInteger, 4, 2, m);
        writeIntegers("solind", solind);
        const std::vector<float> ha = floats("pavha");
        setHeads(std::vector<double>(ha.begin(), ha.end()));
        // The levels of wells and lakes start from their given levels.
        if (c.offset() > 0) {
            const std::vector<float> levels = floats("geobgh");
            std::vector<float> hr = floats("sovhr");
            std::vector<double> x = doubles("solx");
            // A node without a given level starts from the head of its
            // first element's volume.
            const std::vector<int32_t> counts = integers("bgvnrb"), elements = integers("bgvinl");
            size_t e = 0;
            for (int32_t i = 0; i < c.offset(); ++i) {
                float start = levels[static_cast<size_t>(i)];
                const int32_t v = counts[static_cast<size_t>(i)] > 0 ? elements[e] : 0;
                if (start <= -1e35f && v >= 1) start = ha[static_cast<size_t>(v - 1)];
                hr[static_cast<size_t>(c.nB + i)] = start;
                x[static_cast<size_t>(i)] = start;
                e += static_cast<size_t>(std::max(counts[static_cast<size_t>(i)], 0));
            }
            writeFloats("sovhr", hr);
            writeDoubles("solx", x);
        }
    }

    // Writes the heads of every volume into the arrays that carry them.
    static void setHeads(const std::vector<double>& heads) {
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
    static void setHeads(double head) { setHeads(std::vector<double>(static_cast<size_t>(counts().ngrid), head)); }

    // Heads of the grid volumes after the last solve.
    static std::vector<double> heads() {
        const FlowCounts c = counts();
        const std::vector<double> x = doubles("solx");
        return {x.begin() + c.offset(), x.begin() + c.offset() + c.ngrid};
    }

    // One flow step over the current interval as sub-steps of length dt.
    // Returns the status of the first failure (0: converged).
    int32_t flowStep(double dt, int32_t maxIterations = 60) {
        int32_t status = 0;
        RAVIER(nullptr, status);
        if (status != 0) return status;
        const FlowCounts c = counts();
        if (c.nW + c.nL + c.nR > 0) {
            BRVIER(status);
            if (status != 0) return status;
        }
        const double t1 = CURRENT_INTERVAL.t1, t2 = CURRENT_INTERVAL.t2;
        FLOW_STATE.firstSubStep = true;
        for (double t = t1; t < t2 - 1e-6; t += dt) {
            const int32_t result = subStep(t, std::min(dt, t2 - t), maxIterations);
            if (result != 0) return result;
            FLOW_STATE.firstSubStep = false;
        }
        // The lakes start the next step from the levels reached.
        if (c.nL > 0) {
            std::vector<float> levels = floats("geobgh");
            const std::vector<float> hr = floats("sovhr");
            for (int32_t b = 1; b <= c.nL; ++b)
                levels[static_cast<size_t>(c.nW + b - 1)] = hr[static_cast<size_t>(c.nB + c.nW + b - 1)];
            writeFloats("geobgh", levels);
        }
        return 0;
    }

    // A steady state by repeated flow steps of one long sub-step each until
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

    // One sub-step from time t of length dt; 0 when it converged, 100 plus
    // the status code when the solve step asked to abandon it, 99 when the
    // iteration did not settle.
    int32_t subStep(double t, double dt, int32_t maxIterations = 60) {
        int32_t status = 0;
        const FlowCounts c = counts();
        const int32_t nsub = present("divdzm") ? 3 : 1;
        runConductances(status);
        if (status != 0) return status;
        runRechargeMethod(t, dt, status);
        if (status != 0) return status;
        lakeLeakageFactors(status);
        if (status != 0) return status;
        int32_t riverCode = 0, riverNode = 0;
        float riverChange = 0.0f;
        if (c.nR > 0 && FLOW_STATE.firstSubStep) {
            SOVFL(t, dt, riverCode, riverNode, riverChange, RUN.control.epsv, 0, status);
            if (status != 0) return status;
        }
        coefficientPass(t, dt, status);
        if (status != 0) return status;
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
            SOVLSG({.solind = solind,
                    .solx = solx,
                    .work = work,
                    .watersValue = 0.0,
                    .t5 = dt,
                    .t6 = dt,
                    .nsub = nsub,
                    .iteration = iteration},
                   admissible, largest, tolerance, switches, node, code, solverIterations, lakeRepeats,
                   status);
            int32_t closeStatus = 0;
            AREABCLS("sovtzt", closeStatus);
            iterations_ = iteration;
            codes_.push_back(code);
            if (status != 0) return status;
            if (code == 16 || code == 18 || code == 20) return 100 + code;
            if (code == 0) {
                if (FLOW_STATE.pass == 1) {
                    if (c.nR > 0) {
                        SOVFL(t, dt, riverCode, riverNode, riverChange, RUN.control.epsv, 4, status);
                        if (status != 0) return status;
                    }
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

    // The first iteration of a sub-step from time t of length dt with the
    // switch counter given: boundary step, conductances, coefficient pass,
    // SOVDT and one solve step. Returns the status code of the solve step.
    int32_t firstIteration(double t, double dt, int32_t& switches) {
        int32_t status = 0;
        RAVIER(nullptr, status);
        EXPECT_EQ(status, 0);
        runConductances(status);
        coefficientPass(t, dt, status);
        EXPECT_EQ(status, 0);
        runSovdt(dt, status);
        AREABOPN("sovtzt", status);
        auto solind = MEMORYMOD::lockView<const int32_t>("solind", status);
        auto solx = MEMORYMOD::lockView<double>("solx", status);
        std::vector<double> work(1);
        float admissible = 1e35f, largest = 0.0f, tolerance = 1e-6f;
        int32_t node = 0, code = 0, solverIterations = 0, lakeRepeats = 0;
        SOVLSG({.solind = solind,
                .solx = solx,
                .work = work,
                .watersValue = 0.0,
                .t5 = dt,
                .t6 = dt,
                .nsub = present("divdzm") ? 3 : 1,
                .iteration = 1},
               admissible, largest, tolerance, switches, node, code, solverIterations, lakeRepeats, status);
        EXPECT_EQ(status, 0);
        AREABCLS("sovtzt", status);
        return code;
    }

    // The coefficient pass of a sub-step from time t of length dt.
    static void coefficientPass(double t, double dt, int32_t& status) {
        const FlowCounts c = counts();
        AREABOPN("sovtk", status);
        auto sovd = MEMORYMOD::lockView<double>("sovd", status);
        auto sovrs = MEMORYMOD::lockView<double>("sovrs", status);
        auto solad = MEMORYMOD::lockView<double>("solad", status);
        EXPECT_EQ(status, 0);
        SOVTK(sovd, sovrs, solad, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, t, dt, present("divdzm") ? 3 : 1,
              c.offset(), c.mW + c.mL, nullptr, status);
        int32_t closeStatus = 0;
        AREABCLS("sovtk", closeStatus);
    }

    // After a converged sub-step: the heads become those of the next start,
    // the flows are weighted and the rates accumulated.
    static void finishSubStep(double dt) {
        const FlowCounts c = counts();
        const std::vector<double> h = heads();
        writeDoubles("solh0", h);
        writeFloats("sovh", std::vector<float>(h.begin(), h.end()));
        int32_t status = 0;
        if (c.nB > 0) {
            timeWeightedFlows(dt, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, status);
            ASSERT_EQ(status, 0);
        }
        runRates(dt, CURRENT_INTERVAL.t2 - CURRENT_INTERVAL.t1, status);
        ASSERT_EQ(status, 0);
    }

    int32_t iterations_ = 0, steps_ = 0;
    std::vector<int32_t> codes_;
};
