// Whole runs of small projects through the engine's own input tables: the
// control data set, the parameter table and the boundary tables are written
// as a user writes them, and the input, build and run phases take them to
// the heads of the run's end, which are checked against closed-form
// solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "boundary_fixture.h"
#include "grid_fixture.h"
#include "subbld.h"
#include "subrun.h"
#include "subrun_flow.h"

namespace {

class WholeRun : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        resetAll();
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        int32_t words = 0;
        AREAOD(64, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        resetAll();
        InputFixture::TearDown();
    }
    static void resetAll() {
        resetDivierData();
        resetPavierData();
        resetFlowState();
        resetFlowStep();
        BUILD_SERVICES = BuildServices{};
        BGVGEW::LISTS.clear();
    }

    // The parameter table of the global grid: m x n cells of `width` m in one
    // layer, each cell's fields from the function.
    void parameters(int m, int n, double width, const std::function<gridtest::Row(int, int)>& cell) {
        std::vector<gridtest::Row> rows = gridtest::cellRows(m, n, 1, [&](int is, int jz, int) {
            gridtest::Row r = cell(is, jz);
            r["LUPE"] = "0";
            return r;
        });
        for (gridtest::Row& r : rows) {
            r["X"] = std::to_string(width * (std::stoi(r["IS"]) - 1));
            r["Y"] = std::to_string(width * (std::stoi(r["JZ"]) - 1));
        }
        gridtest::writeRows(data(code_ + "par0.dbf"), gridtest::standardFields(), rows);
    }
    // Boundary nodes and their constant values.
    struct Node {
        std::string name;
        int is, jz;
        char art;
        std::string value;
    };
    void boundaries(const std::vector<Node>& nodes) {
        std::vector<boundarytest::RastRow> rast;
        std::vector<boundarytest::RabeRow> rabe;
        for (const Node& n : nodes) {
            boundarytest::RastRow r;
            r.name = n.name;
            r.is = std::to_string(n.is);
            r.jz = std::to_string(n.jz);
            r.mg = "1";
            r.art = std::string(1, n.art);
            r.zeit = "k";
            rast.push_back(r);
            boundarytest::RabeRow v;
            v.name = n.name;
            v.is = r.is;
            v.jz = r.jz;
            v.mg = "1";
            v.time = "0";
            v.value = n.value;
            rabe.push_back(v);
        }
        boundarytest::writeRast(data(code_ + "rast.dbf"), rast);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe);
    }
    // The three phases on the control data set (unattended).
    int32_t run(std::vector<projecttest::ControlRow> rows) {
        rows.insert(rows.end(), {{"#parame", "r"}, {"#dimens"}});
        if (std::filesystem::exists(data(code_ + "rast.dbf")))
            rows.insert(rows.end(), {{"#rast-d", "r"}, {"#rabe-d", "r"}});
        int32_t status = runInput(rows, false);
        if (status != 0) return status;
        SUBBLD(status);
        if (status != 0) return status;
        SUBRUN(nullptr, status);
        return status;
    }
    // The head at the end of the run of the volume of the cell.
    double head(int is, int jz) {
        int32_t key = 0, b = 0, layer = 1;
        INDEXPK(1, key, b, is, jz, layer);
        std::vector<int32_t> divizu;
        std::vector<float> h;
        int32_t status = 0;
        readIntegers("divizu", divizu, status);
        readReals("sovh", h, status);
        for (size_t v = 0; v < divizu.size(); ++v)
            if (divizu[v] == key) return h[v];
        ADD_FAILURE() << "no volume at " << is << ", " << jz;
        return 0.0;
    }
};

TEST_F(WholeRun, ConfinedFlowThroughTwoZonesBetweenTwoHeads) {
    // 20 columns of 10 m, 10 m thick, kf 1e-4 m/s in the first ten and 1e-3
    // m/s in the last ten; fixed heads 100 m and 90 m in the outer columns.
    parameters(20, 1, 10.0, [](int is, int) {
        return gridtest::Row{{"ZU", "0"}, {"M1", "10"}, {"KF1", "1"}, {"KE1", is <= 10 ? "-4" : "-3"},
                             {"HAN", "95"}};
    });
    boundaries({{"aaa", 1, 1, '1', "100"}, {"bbb", 20, 1, '1', "90"}});
    ASSERT_EQ(run({{"#statio"}, {"#ende", "", "", "", "", "1", "7"}}), 0) << output();
    // The fixed heads hold at the outer faces: 100 m through 1e-4 and 100 m
    // through 1e-3.
    const double Q = 10.0 * 10.0 * 10.0 / (100.0 / 1e-4 + 100.0 / 1e-3);
    for (int is = 1; is <= 20; ++is) {
        const double x = 10.0 * (is - 0.5);
        const double exact = x <= 100.0 ? 100.0 - Q / 100.0 * x / 1e-4
                                        : 100.0 - Q / 100.0 * (100.0 / 1e-4 + (x - 100.0) / 1e-3);
        EXPECT_NEAR(head(is, 1), exact, 1e-3) << is;
    }
}

TEST_F(WholeRun, UnconfinedFlowBetweenTwoHeads) {
    // 20 columns of 10 m, 30 m thick, kf 1e-4 m/s, fixed heads 20 m and 10 m
    // at the outer faces; Dupuit: h^2 falls linearly. The run is repeated
    // until the balance error of its steady iteration is below 0.01 %.
    parameters(20, 1, 10.0, [](int, int) {
        return gridtest::Row{{"ZU", "0"}, {"M1", "30"}, {"KF1", "1"}, {"KE1", "-4"}, {"NE", "0.2"}, {"HAN", "15"}};
    });
    boundaries({{"aaa", 1, 1, '1', "20"}, {"bbb", 20, 1, '1', "10"}});
    ASSERT_EQ(run({{"#statio"}, {"#ende", "", "", "", "", "1", "6"}, {"#epsst", "", "", "", "", "1", "-2"}}), 0)
        << output();
    // Tolerance 0.02 m: the water table is resolved by 10 m cells, and the
    // flow between two cells takes the saturated thickness of their mean.
    for (int is = 1; is <= 20; ++is) {
        const double x = 10.0 * (is - 0.5);
        EXPECT_NEAR(head(is, 1), std::sqrt(400.0 - 300.0 * x / 200.0), 0.02) << is;
    }
}

// Aquifer of the drawdown case: 10 m thick, kf 1e-4 m/s, specific storage
// 1e-4 1/m: T = 1e-3 m2/s, S = 1e-3; pumping 0.01 m3/s.
double theis(double r, double t) {
    const double T = 1e-3, S = 1e-3, Q = 0.01;
    return Q / (4.0 * M_PI * T) * -std::expint(-r * r * S / (4.0 * T * t));
}

// Tolerance 2.5 % of the drawdown: the well is a sink spread over its 10 m
// cell and the heads are cell means (the nearest distance is two cells),
// the sub-steps of at most 300 s are backward in time, and the closed model
// boundary 400 m away sees less than a sixteenth of the drawdown at 100 m.
// The largest deviation met is 1.8 %.
TEST_F(WholeRun, TheisDrawdownOfAWellInAConfinedAquifer) {
    const int n = 81, c = 41;
    for (const double t : {3600.0, 14400.0, 28800.0}) {
        SCOPED_TRACE(t);
        TearDown();
        SetUp();
        parameters(n, n, 10.0, [](int, int) {
            return gridtest::Row{{"ZU", "0"},     {"M1", "10"},   {"KF1", "1"}, {"KE1", "-4"},
                                 {"S0", "1"},     {"S0EXP", "-4"}, {"HAN", "100"}};
        });
        boundaries({{"brn", c, c, '2', "-0.01"}});
        // Output times every 1800 s, sub-steps of at most 300 s; the fine
        // pass works to 1e-10 m so that a step balances to its heads'
        // precision.
        ASSERT_EQ(run({{"#ende", "", "", "", "", std::to_string(t)},
                       {"#dtmax", "", "", "", "", "1800"},
                       {"#dtimax", "", "", "", "", "300"},
                       {"#epsm", "", "", "", "", "1", "-10"}}),
                  0)
            << output();
        for (const int d : {2, 5, 10}) {
            const double exact = theis(10.0 * d, t);
            EXPECT_NEAR(100.0 - head(c + d, c), exact, 0.025 * exact) << "r = " << 10 * d << " m";
        }
        // The storage released in the last step is the volume pumped in it,
        // within 1e-6 of it.
        std::vector<float> contim, area, dz, s0;
        int32_t status = 0;
        readReals("contim", contim, status);
        readReals("divdf", area, status);
        readReals("divdz", dz, status);
        readReals("pavs0", s0, status);
        std::vector<double> start(area.size()), end(area.size());
        MEMRDD(MEMNR("solha"), start, status);
        MEMRDD(MEMNR("solh"), end, status);
        ASSERT_EQ(status, 0);
        double released = 0.0;
        for (size_t v = 0; v < end.size(); ++v)
            released += static_cast<double>(s0[v]) * dz[v] * area[v] * (start[v] - end[v]);
        const double pumped = 0.01 * (contim.back() - contim[contim.size() - 2]);
        EXPECT_NEAR(released, pumped, 1e-6 * pumped);
        EXPECT_FLOAT_EQ(contim.back(), static_cast<float>(t));
        // The net flow of the well's volume over the step is its rate.
        std::vector<float> q;
        readReals("sovq", q, status);
        double net = 0.0;
        for (float x : q) net += x;
        EXPECT_NEAR(net, -0.01, 1e-8);
    }
}

}  // namespace
