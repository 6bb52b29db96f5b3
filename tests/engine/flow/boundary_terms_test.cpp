// Boundary conductances from the aquifer at the boundary face and the
// terms of the boundary conditions in the equations of a sub-step.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <span>
#include <vector>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/model_time.h"
#include "engine/flow/subrun_flow.h"

namespace {

class BoundaryTerms : public FlowFixture {
  protected:
    // 3 x 3 cells of 10 m in one layer (bottom 0 m, top 10 m), 1e-4 m/s;
    // heads 8 m; the interval 0 - 100 s, the sub-step 25 - 35 s. The rows
    // are rowHeight high where one is given; the cells absent(i, j) names
    // have no thickness.
    void setUpGrid(int32_t columns, int32_t rows, float rowHeight = 0.0f,
                   const std::function<bool(int32_t, int32_t)>& absent = nullptr) {
        grid(columns, rows, 1);
        if (absent)
            for (int32_t j = 1; j <= rows; ++j)
                for (int32_t i = 1; i <= columns; ++i)
                    if (absent(i, j)) setThickness(0, i, j, 1, 0.0f);
        if (rowHeight > 0.0f) writeReals("geody", std::vector<float>(static_cast<size_t>(rows), rowHeight));
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 8.0f);
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 100.0f;
        MODEL_TIME.tolerance = 1.0f;
        discretise();
    }
    int32_t pass() {
        int32_t status = 0;
        RAVIER(nullptr, status);
        if (status != 0) return status;
        coefficientPass(25.0, 10.0, status);
        return status;
    }
    // Column c of the node terms of volume v.
    double sovd2(int32_t v) { return doubles("sovd")[static_cast<size_t>(counts().n + v - 1)]; }
    double sovrs(int32_t v, int32_t c) {
        return doubles("sovrs")[static_cast<size_t>((c - 1) * counts().n + v - 1)];
    }
    float given(int32_t v, int32_t c) { return reals("sovhr1")[static_cast<size_t>((c - 1) * counts().n + v - 1)]; }
    int32_t state(int32_t j) { return FLOW_STATE.boundaryStates[static_cast<size_t>(j - 1)]; }
    // A head of 9 m in the cell of each case: the factor of the faces it
    // acts on (0: held in its cell), its conductance that factor x 0.5 x kf
    // x (8 m + 9 m), the saturated heights at the cell's head and at the
    // given head.
    struct Faces {
        const char* what;
        int32_t column, row;
        double factor;
    };
    void expectFaces(std::span<const Faces> cases) {
        std::vector<Condition> conditions;
        for (const Faces& c : cases) conditions.push_back(condition(1, volumeOf(0, c.column, c.row, 1), 9.0f));
        build(conditions);
        ASSERT_EQ(pass(), 0) << output();
        for (size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(cases[k].what);
            EXPECT_EQ(state(static_cast<int32_t>(k) + 1), 3);
            if (cases[k].factor == 0.0) {
                EXPECT_EQ(reals("sovlr")[k], -1e38f);
                EXPECT_FLOAT_EQ(given(volumeOf(0, cases[k].column, cases[k].row, 1), 1), 9.0f);
            } else {
                expectClose(reals("sovlr")[k], cases[k].factor * 0.5 * 1e-4 * (8.0 + 9.0));
            }
        }
    }
    // A linear series from 10 m at 0 s to 20 m at 100 s.
    static Condition rising(int32_t kind, int32_t volume) {
        Condition c = condition(kind, volume, 0.0f);
        c.mode = 2;
        c.series = {{0.0f, 10.0f}, {100.0f, 20.0f}};
        return c;
    }
};

TEST_F(BoundaryTerms, AHeadWithoutFaceIsGivenAndAtAFaceExchanges) {
    setUpGrid(3, 3);
    const int32_t centre = volumeOf(0, 2, 2, 1), corner = volumeOf(0, 1, 1, 1), edge = volumeOf(0, 3, 3, 1);
    build({rising(1, centre), rising(1, corner), rising(4, edge)});
    ASSERT_EQ(pass(), 0) << output();
    // The centre has no open face: a given head at the sub-step's start,
    // 10 + 0.25 x 10 m, rising 0.1 m/s.
    EXPECT_FLOAT_EQ(given(centre, 1), 12.5f);
    EXPECT_FLOAT_EQ(given(centre, 2), 0.1f);
    EXPECT_EQ(state(1), 3);
    EXPECT_EQ(reals("sovlr")[0], -1e38f);
    // The corner has two open faces and no head beside it: the head acts on
    // both, each 10 m long and 5 m from the centre (face factor 2 + 2); the
    // conductance from the saturated thicknesses at the head (8 m) and at
    // the boundary head at the sub-step's end (13.5 m, cut at the top).
    const double C = 4.0 * 0.5 * 1e-4 * (8.0 + 10.0);
    expectClose(reals("sovlr")[1], C);
    expectClose(sovd2(corner), C);
    expectClose(sovrs(corner, 2), C * 12.5);
    expectClose(sovrs(corner, 3), C * 0.1);
    EXPECT_EQ(given(corner, 1), -1e38f);
    // Kind t at a face is a given head all the same.
    EXPECT_FLOAT_EQ(given(edge, 1), 12.5f);
}

// A head on the model's edge acts on the open faces along which the edge of
// given heads goes on, each face with its own distance: on cells of 10 m x
// 20 m an x face adds 20 / 5 = 4, a y face 10 / 10 = 1. In a grid of 7 x 7
// such cells the corner of a column of heads takes its x face (4), the
// corner of a row of heads its y face (1), a corner between a column and a
// row of heads both (5), and a head alone in a corner both (5); the cells
// of a column or a row take the face of the edge. The conductance is that
// factor x 0.5 x kf x (8 m + 9 m), the saturated heights at the cell's head
// and at the given head.
TEST_F(BoundaryTerms, AHeadOnTheEdgeActsOnTheFacesWhereTheEdgeGoesOn) {
    setUpGrid(7, 7, 20.0f);
    const Faces cases[] = {
        {"the corner of a column of heads", 1, 1, 4.0}, {"in the column", 1, 2, 4.0},
        {"the column's end", 1, 3, 4.0},                {"the corner of a row of heads", 7, 1, 1.0},
        {"in the row", 6, 1, 1.0},                      {"the row's end", 5, 1, 1.0},
        {"a corner between a column and a row", 1, 7, 5.0}, {"the column beside it", 1, 6, 4.0},
        {"the row beside it", 2, 7, 1.0},               {"a head alone in a corner", 7, 7, 5.0},
    };
    expectFaces(cases);
}

// A column of heads across the grid meets the edge end-on: in 5 x 3 cells
// of 10 m x 20 m with heads in column 3 of every row, its north end cell's
// open y face lies across the column, along which no head goes on, so its
// head is held in its cell (no conductance, the head given) as the
// column's cell inside the grid is. Its south end, where a row of heads
// along the edge (columns 4 and 5 of row 1) meets it, takes its y face
// along which that row goes on (10 / 10 = 1), as the row's cells do; the
// row's cell beside the column carries the edge on from the row's end.
TEST_F(BoundaryTerms, AColumnOfHeadsAcrossTheGridIsHeldInItsEndCells) {
    setUpGrid(5, 3, 20.0f);
    const Faces cases[] = {
        {"the column's north end", 3, 3, 0.0},
        {"inside the grid", 3, 2, 0.0},
        {"the column's south end, the row meeting it", 3, 1, 1.0},
        {"the row beside the column", 4, 1, 1.0},
        {"the row's corner", 5, 1, 1.0},
    };
    expectFaces(cases);
}

// The steps of a stair-stepped edge: a grid of 4 x 4 cells of 10 m whose
// cells south of the diagonal are absent (no thickness), heads in the
// diagonal's cells. A step has two open faces, its x+ face and its y- face,
// along neither of which the edge of heads goes on (the cells beside it
// along them are absent or hold none) and across neither of which a head
// lies: it acts on both, 10 / 5 + 10 / 5 = 4.
TEST_F(BoundaryTerms, AStepOfAStairSteppedEdgeActsOnBothItsFaces) {
    setUpGrid(4, 4, 0.0f, [](int32_t i, int32_t j) { return i > j; });
    const Faces cases[] = {{"the second step", 2, 2, 4.0}, {"the third step", 3, 3, 4.0}};
    expectFaces(cases);
}

TEST_F(BoundaryTerms, FlowLimitsOfHeadDependentBoundaries) {
    setUpGrid(3, 3);
    struct Case {
        const char* what;
        float lower, upper;
        int32_t state;
        double flow;  // column 2 of the volume
    };
    const Case cases[] = {
        {"expected 12 m3/s above the upper limit: held there", -100.0f, 0.5f, 2, 0.5},
        {"expected exchange below the lower limit: held there", 13.0f, 100.0f, 1, 13.0},
        {"between the limits: exchange", -100.0f, 100.0f, 3, 1.0 * 20.0},
    };
    std::vector<Condition> conditions;
    for (int32_t k = 0; k < 3; ++k) {
        Condition leak = condition(3, volumeOf(0, k + 1, 1, 1), 20.0f);
        leak.word[11] = 1.0f;
        leak.word[7] = cases[k].lower;
        leak.word[8] = cases[k].upper;
        conditions.push_back(leak);
    }
    build(conditions);
    ASSERT_EQ(pass(), 0) << output();
    for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].what);
        const int32_t v = volumeOf(0, k + 1, 1, 1);
        EXPECT_EQ(state(k + 1), cases[k].state);
        expectClose(sovrs(v, 2), cases[k].flow);
        EXPECT_EQ(sovd2(v), cases[k].state == 3 ? 1.0 : 0.0);
    }
}

TEST_F(BoundaryTerms, GivenFlowsSkipWithdrawalsFromDryVolumes) {
    setUpGrid(3, 3);
    Condition rate = condition(2, volumeOf(0, 3, 3, 1), 0.0f);
    rate.mode = 2;
    rate.series = {{0.0f, 0.0f}, {100.0f, 0.01f}};
    build({condition(2, volumeOf(0, 1, 1, 1), -0.01f), condition(2, volumeOf(0, 2, 1, 1), 0.01f), rate});
    std::vector<float> h = reals("sovh");
    h[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)] = -1.0f;
    h[static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1)] = -1.0f;
    writeFloats("sovh", h);
    ASSERT_EQ(pass(), 0) << output();
    EXPECT_EQ(sovrs(volumeOf(0, 1, 1, 1), 2), 0.0) << "no withdrawal from a dry volume";
    expectClose(sovrs(volumeOf(0, 2, 1, 1), 2), 0.01);
    // A rate of change enters with half weight.
    expectClose(sovrs(volumeOf(0, 3, 3, 1), 2), 0.0025);
    expectClose(sovrs(volumeOf(0, 3, 3, 1), 3), 0.5 * 1e-4);
    EXPECT_EQ(state(1), 4);
}

TEST_F(BoundaryTerms, AnOutflowHeadFixesTheHeadOnlyAboveItsLevel) {
    setUpGrid(3, 3);
    const int32_t a = volumeOf(0, 1, 1, 1), b = volumeOf(0, 2, 1, 1);
    build({condition(8, a, 5.0f), condition(8, b, 9.0f)});
    ASSERT_EQ(pass(), 0) << output();
    EXPECT_EQ(given(a, 1), 5.0f);
    EXPECT_EQ(state(1), 3);
    EXPECT_EQ(given(b, 1), -1e38f);
    EXPECT_EQ(state(2), 4);
    EXPECT_EQ(reals("ravvri")[2], 0.0f);
}

TEST_F(BoundaryTerms, AGivenHeadJustAboveTheBottomIsRaised) {
    setUpGrid(3, 3);
    const int32_t v = volumeOf(0, 2, 2, 1);
    build({condition(1, v, 0.0005f)});
    ASSERT_EQ(pass(), 0) << output();
    EXPECT_FLOAT_EQ(reals("ravhri")[1], 0.0015f);
    EXPECT_FLOAT_EQ(given(v, 1), 0.0005f + 0.25f * 0.001f);
    // Every further pass of the step raises it again while it stays low.
    int32_t status = 0;
    coefficientPass(35.0, 10.0, status);
    EXPECT_FLOAT_EQ(reals("ravhri")[1], 0.0015f);
}

// A model of one row takes its given head's end face as any model does:
// over the mean of the saturated thicknesses at the cell's head (8 m) and
// at the given head (9 m).
TEST_F(BoundaryTerms, ANarrowModelTakesTheMeanThicknessOfItsEndFace) {
    setUpGrid(3, 1);
    const int32_t v = volumeOf(0, 1, 1, 1);
    build({condition(1, v, 9.0f)});
    ASSERT_EQ(pass(), 0) << output();
    // Face factor of the one open face: 10 m / 5 m; conductance f kv (A - z).
    expectClose(reals("sovlr")[0], 2.0 * 1e-4 * (8.0 + 9.0) / 2.0);
}

TEST_F(BoundaryTerms, SeepageNeedsSoilClassesAndTheUnsaturatedZone) {
    setUpGrid(3, 3);
    build({condition(12, volumeOf(0, 1, 1, 1), 12.0f)});
    EXPECT_EQ(pass(), 4);
    EXPECT_NE(output().find("Soil types are missing."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"sovtkr", "sovtk"}));
    BuildFixture::writeInts("pavboden", std::vector<int32_t>(9, 1));
    clearOutput();
    EXPECT_EQ(pass(), 4);
    EXPECT_NE(output().find("The flow step RAVSICK  is not available in this program."), std::string::npos)
        << output();
    EXPECT_TRUE(exists("sovwsag"));
}

}  // namespace
