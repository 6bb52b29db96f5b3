// Fixture of the flow equation tests: a small model built by the
// discretisation and the element parameter assembly from cell arrays, the
// arrays that the flow time stepping defines for a run (flow_driver.h),
// boundary conditions put directly into their records, and the driver of
// flow steps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/modelbuild/build_fixture.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "tests/support/flow_driver.h"
#include "engine/flow/flow_services.h"
#include "engine/flow/flow_state.h"
#include "engine/flow/subrun_flow.h"

// Inputs are single-precision values (conductivities, porosities, areas):
// results derived from them are compared to six significant digits.
inline void expectClose(double actual, double expected) {
    EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected) + 1e-18);
}

// Steady confined flow through two zones between two heads: 20 columns of
// 10 m in one row, 10 m thick, 1e-4 m/s in the first 100 m and 1e-3 m/s in
// the last, heads 100 m and 90 m at the outer faces. Its flow (m3/s) and
// the head at x m from the left face.
constexpr double kTwoZoneFlow = 10.0 * 10.0 * 10.0 / (100.0 / 1e-4 + 100.0 / 1e-3);
inline double twoZoneHead(double x) {
    constexpr double Q = kTwoZoneFlow;
    return x <= 100.0 ? 100.0 - Q / 100.0 * x / 1e-4 : 100.0 - Q / 100.0 * (100.0 / 1e-4 + (x - 100.0) / 1e-3);
}

class FlowFixture : public BuildFixture, public FlowDriver {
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
        FLOW_SERVICES = FlowServices{};
        CURRENT_INTERVAL = OutputInterval{};
    }
    void TearDown() override {
        FLOW_SERVICES = FlowServices{};
        BuildFixture::TearDown();
    }

  protected:
    using BuildFixture::exists;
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

    // Runs the discretisation (unless a test ran it already, to find its
    // volumes) and the element parameter assembly, then defines the arrays
    // of a flow run and the boundary conditions given.
    void build(const std::vector<Condition>& conditions = {}) {
        if (!exists("divizu")) discretise();
        ASSERT_EQ(pavier(), 0) << output();
        conditions_ = conditions;
        defineBoundaries();
        defineFlowArrays();
        // The wells' operating counts, one well each in every interval, as
        // the build's well elements leave them unless a test gives its own.
        if (BOUNDARY_COUNTS.nw > 0 && !exists("bgvbrz")) {
            const int32_t nw = BOUNDARY_COUNTS.nw;
            const int32_t rows = exists("contim") ? static_cast<int32_t>(reals("contim").size()) : 0;
            const int32_t intervals = std::max(rows - 1, 1);
            BuildFixture::writeInts("bgvbrz", std::vector<int32_t>(static_cast<size_t>(nw * intervals), 1), nw,
                                    intervals);
        }
        // The hydrograph times of the time list, as the build's run control
        // makes them.
        if (exists("contim") && !exists("geotg")) {
            int32_t status = 0;
            CONGANG(status);
            ASSERT_EQ(status, 0) << output();
        }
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
    void writeInts(const std::string& name, const std::vector<int32_t>& v) { writeIntegers(name, v); }

    std::vector<Condition> conditions_;
    // Rows of wells, waters and rivers after the conditions: record words
    // 1 .. 14 (words 4 and 5 are set from the series), name and series rows
    // of (time, value, kind code).
    struct ObjectRow {
        std::array<int32_t, 14> words{};
        std::string name;
        std::vector<std::array<float, 3>> series;
    };
    std::vector<ObjectRow> objects_;

  private:
    void defineBoundaries() {
        const int32_t nB = static_cast<int32_t>(conditions_.size());
        BOUNDARY_COUNTS.ns = nB;
        if (nB == 0 && objects_.empty()) return;
        const int32_t N = DIVIERDATA.nvol;
        int32_t maxbc = 1;
        std::vector<int32_t> perVolume(static_cast<size_t>(N), 0);
        for (const Condition& c : conditions_) maxbc = std::max(maxbc, ++perVolume[static_cast<size_t>(c.volume - 1)]);
        std::vector<int32_t> rgvrkl(static_cast<size_t>(maxbc * N), 0);
        std::fill(perVolume.begin(), perVolume.end(), 0);
        const int32_t rows = nB + static_cast<int32_t>(objects_.size());
        std::vector<int32_t> records(static_cast<size_t>(14 * rows), 0);
        std::vector<float> times, values;
        std::vector<int32_t> codes;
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
                    codes.push_back(0);
                }
            }
            std::string name = c.name + std::to_string(j);
            name.resize(12, ' ');
            names += name;
        }
        for (size_t o = 0; o < objects_.size(); ++o) {
            ObjectRow row = objects_[o];
            if (!row.series.empty()) {
                row.words[3] = static_cast<int32_t>(row.series.size());
                row.words[4] = static_cast<int32_t>(times.size()) + 1;
                for (const auto& r : row.series) {
                    times.push_back(r[0]);
                    values.push_back(r[1]);
                    codes.push_back(static_cast<int32_t>(r[2]));
                }
            }
            std::copy(row.words.begin(), row.words.end(), records.begin() + 14 * (static_cast<size_t>(nB) + o));
            row.name.resize(12, ' ');
            names += row.name;
        }
        BuildFixture::writeInts("georbg", records, 14, rows);
        if (nB > 0) BuildFixture::writeInts("rgvrkl", rgvrkl, maxbc, N);
        int32_t index = define("georbn", kCharacter, 12, rows);
        int32_t status = 0;
        MEMWTC(index, names, status);
        ASSERT_EQ(status, 0);
        if (!times.empty()) {
            writeReals("georst", times);
            writeReals("georfw", values);
            BuildFixture::writeInts("geohq", codes);
        }
    }
};
