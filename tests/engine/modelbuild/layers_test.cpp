// Layer order and layer geometry: the order flag of a grid from its bottoms,
// the contradictions of grids numbered from the bottom up, both forms of
// layer arrays, and the check of the magnifiers by the run control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/run_control_data.h"
#include "engine/modelbuild/subbld.h"

namespace {

class LayerCheck : public BuildFixture {
  protected:
    void TearDown() override {
        resetRunControlData();
        BuildFixture::TearDown();
    }
    // Runs the check of grid "geo" (nc x nr x nl) on the arrays present;
    // returns the status.
    int32_t check(int32_t nc, int32_t nr, int32_t nl) {
        const size_t cells = static_cast<size_t>(nc * nr * nl);
        std::vector<float> bottoms(cells), tops(cells), values(static_cast<size_t>(nl));
        std::vector<int32_t> layers(static_cast<size_t>(nl));
        int32_t status = 0;
        order_ = -1;
        CONZUO("geo     ", bottoms, tops, nc, nr, nl, values, layers, order_, 0.011f, status);
        return status;
    }
    // One column of layers in the bottom/thickness form.
    void column(const std::vector<float>& z, const std::vector<float>& m) {
        const int32_t l = static_cast<int32_t>(z.size());
        writeReals("geoz", z, 1, 1, l);
        writeReals("geom", m, 1, 1, l);
    }
    int32_t order_ = 0;
};

TEST_F(LayerCheck, OrderFromTheBottoms) {
    struct Case {
        const char* what;
        int32_t nc, nr, nl;
        std::vector<float> z, m;
        int32_t order;
        bool contradiction = false;
    };
    const Case cases[] = {
        {"rising bottoms", 1, 1, 3, {0, 10, 20}, {10, 10, 10}, 1},
        {"falling bottoms", 1, 1, 3, {20, 10, 0}, {10, 10, 10}, 2},
        {"one layer", 2, 1, 1, {0, 5}, {10, 10}, 2},
        // Two cells rise, one falls: the falling one contradicts the order.
        {"mostly rising", 3, 1, 2, {0, 0, 30, 10, 10, 0}, {5, 5, 5, 5, 5, 5}, 1, true},
        // A tie gives 2.
        {"tie", 2, 1, 2, {0, 30, 10, 0}, {5, 5, 5, 5}, 2},
        // A thin layer is absent: the bottoms of the present ones rise.
        {"thin layer left out", 1, 1, 3, {0, -50, 20}, {10, 0.005f, 10}, 1},
    };
    for (const Case& c : cases) {
        writeReals("geoz", c.z, c.nc, c.nr, c.nl);
        writeReals("geom", c.m, c.nc, c.nr, c.nl);
        clearOutput();
        EXPECT_EQ(check(c.nc, c.nr, c.nl) > 0, c.contradiction) << c.what << output();
        EXPECT_EQ(order_, c.order) << c.what;
    }
}

// A grid numbered from the bottom up reports every pair of present layers
// whose bottoms or tops fall, then ends with CONTRL 20.
TEST_F(LayerCheck, ContradictionsOfAGridNumberedUpward) {
    // Cells (1,1) and (2,1) rise regularly; cell (3,1) has bottoms 10, 5, 20.
    writeReals("geoz", {0, 0, 10, 10, 10, 5, 20, 20, 20}, 3, 1, 3);
    writeReals("geom", {10, 10, 10, 10, 10, 10, 10, 10, 1}, 3, 1, 3);
    EXPECT_GT(check(3, 1, 3), 0);
    EXPECT_EQ(order_, 1);
    const std::string out = output();
    EXPECT_EQ(occurrences(out, "Contradiction: bottom at    3   1 in layer   1 and   2"), 1) << out;
    // Tops 20, 15, 21: layer 1 above layer 2 as well.
    EXPECT_EQ(occurrences(out, "Contradiction: top at    3   1 in layer   1 and   2"), 1) << out;
    EXPECT_EQ(occurrences(out, "Contradiction:"), 2) << out;
    EXPECT_NE(out.find("End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_LT(out.find("Contradiction: bottom"), out.find("Contradiction: top"));
    EXPECT_EQ(traceback(), std::vector<std::string>{"conzuo"});
}

// The same bottoms in a grid numbered from the top down are not checked.
TEST_F(LayerCheck, GridNumberedDownwardIsNotChecked) {
    writeReals("geoz", {20, 20, 10, 10, 0, 30}, 2, 1, 3);
    writeReals("geom", {10, 10, 10, 10, 10, 10}, 2, 1, 3);
    EXPECT_EQ(check(2, 1, 3), 0);
    EXPECT_EQ(order_, 2);
    EXPECT_EQ(output().find("Contradiction"), std::string::npos);
}

// Bottoms and tops: a layer whose top is not more than 0.02 above its
// bottom, or has no value, is absent.
TEST_F(LayerCheck, BottomAndTopForm) {
    // Layer 2 of the only cell lies below layer 1, but is no layer: too
    // thin, its top below its bottom, or no top.
    for (float top : {5.02f, 3.0f, -1e38f}) {
        writeReals("geozu", {0, 5, 10}, 1, 1, 3);
        writeReals("geozo", {10, top, 20}, 1, 1, 3);
        clearOutput();
        EXPECT_EQ(check(1, 1, 3), 0) << top << output();
        EXPECT_EQ(order_, 1);
    }
    writeReals("geozu", {0, -5, 10, 20}, 1, 1, 4);
    writeReals("geozo", {10, 5, 20, 30}, 1, 1, 4);
    EXPECT_GT(check(1, 1, 4), 0);
    EXPECT_NE(output().find("bottom at    1   1 in layer   1 and   2"), std::string::npos) << output();
}

TEST_F(LayerCheck, MissingLayerArrays) {
    EXPECT_GT(check(1, 1, 2), 0);
    EXPECT_NE(output().find("Field geoz     is missing."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memnamed", "conzuo"}));
}

// Through the run control: a contradiction in a magnifier ends the build
// although the main grid is consistent; the cell carries the magnifier's
// character. The order flag is that of the last grid checked.
TEST_F(LayerCheck, MagnifiersAreCheckedByTheRunControl) {
    grid(2, 2, 2);
    magnifier(1, 1, 1, 1, 1, 1, 2, 2, 2, 1);
    int32_t status = 0;
    CONTRL(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(BUILD_INPUT.layerOrder, 1);

    // Magnifier cell (2, 1): bottoms 30 and 10 in layers 1 and 2.
    setBottom(1, 2, 1, 1, 30.0f);
    clearOutput();
    ERRORLOGMOD::reset();
    CONTRL(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Contradiction: bottom at !  2   1 in layer   1 and   2"), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"conzuo", "contrl"}));
}

// Sub-layer entries go together: "#kf2" needs "#m2", "#kf3" needs "#m3" and
// "#kf2".
TEST_F(LayerCheck, SubLayerEntriesGoTogether) {
    struct Case {
        std::vector<const char*> arrays;
        bool error;
    };
    const Case cases[] = {
        {{"geokf2"}, true},
        {{"geokf2", "geom2", "geokf3"}, true},
        {{"geokf3", "geom3"}, true},
        {{"geokf2", "geom2"}, false},
        {{"geokf2", "geom2", "geokf3", "geom3"}, false},
        {{"geom2"}, false},
    };
    grid(1, 1, 1);
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        for (const char* name : c.arrays) writeReals(name, {1.0f});
        int32_t status = 0;
        CONTRL(status);
        EXPECT_EQ(status > 0, c.error) << c.arrays.size() << output();
        EXPECT_EQ(output().find("Incorrect use of #kf2, #m2, #kf3 and/or #m3") != std::string::npos, c.error);
        for (const char* name : c.arrays) MEMDEL(MEMNR(name), status);
    }
}

// A work area without room for the scratch of the check (a small pool
// whose array slots refuse the request): CONTRL 10 with the missing
// kilobytes, and the block is closed again.
TEST_F(LayerCheck, WorkAreaTooSmall) {
    storeWithoutRoom();
    int32_t status = 0;
    const int32_t depth = AREA::state().depth;
    CONTRL(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Message   10 in CONTRL"), std::string::npos) << output();
    EXPECT_NE(output().find("k bytes are missing."), std::string::npos);
    EXPECT_EQ(traceback().back(), "contrl");
    EXPECT_EQ(AREA::state().depth, depth);
}

}  // namespace
