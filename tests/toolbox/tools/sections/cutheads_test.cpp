// The heads of a head section: the layer choice through its dialogs (the
// mask of the main grid and of a magnifier worked out by hand), the
// groundwater surface and piezometric lines drawn from records given here
// and read back from the graphic block, and the sample points of a section
// line of several rows.
#include "toolbox/tools/sections/cutheads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/block_walk.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace SECTIONS;

class HeadChoiceTest : public ToolProjectFixture {
  protected:
    SectionGrid grid(std::vector<SectionMagnifier> mags = {}) {
        SectionGrid g;
        for (SectionMagnifier& m : mags) g.magnifiers.push_back(m);
        return g;
    }
    std::vector<int32_t> selected(const HeadChoice& c, int32_t g) {
        std::vector<int32_t> out;
        for (int32_t L = 1; L <= 127; ++L)
            if (c.selected(g, L)) out.push_back(L);
        return out;
    }
    // The rows picked in each list shown (clicked, then OK), chosen on a
    // model of that many base layers over the grid; the dialogs of the
    // choice alone kept as shown.
    void choose(const std::vector<std::vector<int32_t>>& lists, int32_t layers, const SectionGrid& g,
                HeadChoice& choice) {
        for (const std::vector<int32_t>& picks : lists) {
            for (const int32_t p : picks) select(1106, p);
            ok();
        }
        bool ended = true;
        window().shownDialogs.clear();
        chooseHeadLayers(layers, g, false, choice, ended);
        ASSERT_FALSE(ended);
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
    }
};

SectionMagnifier magnifier(int32_t b1, int32_t b2, int32_t f, int32_t z) {
    SectionMagnifier m;
    m.present = true;
    m.firstLayer = b1;
    m.lastLayer = b2;
    m.factorZ = f;
    m.layers = z;
    m.name = FIXEDTEXT::fit("LUPE1", 8);
    return m;
}

TEST_F(HeadChoiceTest, TheBaseLayersAndTheMagnifierLayersOfEveryChoice) {
    INSTALL.language = 1;
    struct Case {
        const char* what;
        std::vector<int32_t> picks;  // list positions clicked (first, then second)
        HeadMode mode;
        std::vector<int32_t> base, lupe;  // selected layers of the main grid and the magnifier
        int32_t first, second;
    };
    // The magnifier covers base layers 2 to 4 with 3 layers each (9 own).
    const Case cases[] = {
        {"layers 2 to 4", {2, 4}, HeadMode::layerRange, {2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 4},
        {"layers 4 to 2", {4, 2}, HeadMode::layerRange, {2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, 2},
        {"layers 3 to 4", {3, 4}, HeadMode::layerRange, {3, 4}, {4, 5, 6, 7, 8, 9}, 3, 4},
        {"layer 1 alone", {1}, HeadMode::oneLayer, {1}, {}, 1, 1},
        {"the surface, whatever the second", {5, 2}, HeadMode::surface, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 5,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadChoice choice;
        ASSERT_NO_FATAL_FAILURE(choose({c.picks}, 4, grid({magnifier(2, 4, 3, 9)}), choice));
        EXPECT_EQ(choice.mode, c.mode);
        EXPECT_EQ(selected(choice, 0), c.base);
        EXPECT_EQ(selected(choice, 1), c.lupe);
        EXPECT_EQ(LAYER_CHOICES.first, c.first);
        EXPECT_EQ(LAYER_CHOICES.second, c.second);
        EXPECT_EQ(choice.rangeIndicator, c.mode == HeadMode::layerRange ? 2 : c.mode == HeadMode::oneLayer ? 1 : 0);
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        // The title and the list: layers 1 to 4 and the surface, shown first.
        EXPECT_EQ(window().shownDialogs[0].text(1102), "Piezometric head for selected MGWL");
        EXPECT_EQ(window().shownDialogs[0].text(1103), "GW-surface");
        const std::vector<std::string> items = window().shownDialogs[0].items(1106);
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(FIXEDTEXT::trimRight(items[1]), "MGWL  2");
    }
}

// A base layer from 100 on in the title of the magnifier's question: the
// number whole (it was held to 99 before).
TEST_F(HeadChoiceTest, TheQuestionOfALayerBeyond99NamesItsLayer) {
    INSTALL.language = 1;
    select(1106, 100);
    ok();
    select(1106, 2);
    ok();
    HeadChoice choice;
    bool ended = true;
    chooseHeadLayers(102, grid({magnifier(100, 100, 2, 2)}), false, choice, ended);
    ASSERT_FALSE(ended);
    ASSERT_TRUE(window().scriptDone());
    EXPECT_EQ(selected(choice, 0), std::vector<int32_t>{100});
    EXPECT_EQ(selected(choice, 1), std::vector<int32_t>{2});
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[1].text(1102), "MGWL 100: Select MGWL for local grid refinement LUPE1");
}

// A model of 127 layers, the most the cell index numbers: every layer is
// chosen as the list offers it, alone or in a range, those from 103 on as
// well, and a magnifier over the deepest base layers (126 and 127, two of
// its own layers each) gets its own layers of the chosen base layers.
TEST_F(HeadChoiceTest, EveryLayerOfADeepModelIsChosen) {
    INSTALL.language = 1;
    const auto range = [](int32_t from, int32_t to) {
        std::vector<int32_t> r;
        for (int32_t L = from; L <= to; ++L) r.push_back(L);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> picks;
        HeadMode mode;
        std::vector<int32_t> base, lupe;
    };
    const Case cases[] = {
        {"layer 102 alone", {102}, HeadMode::oneLayer, {102}, {}},
        {"layer 103 alone", {103}, HeadMode::oneLayer, {103}, {}},
        {"layer 120 alone", {120}, HeadMode::oneLayer, {120}, {}},
        {"layers 102 to 103", {102, 103}, HeadMode::layerRange, {102, 103}, {}},
        {"layers 120 to 127", {120, 127}, HeadMode::layerRange, range(120, 127), {1, 2, 3, 4}},
        {"the surface", {128}, HeadMode::surface, range(1, 127), {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadChoice choice;
        ASSERT_NO_FATAL_FAILURE(choose({c.picks}, 127, grid({magnifier(126, 127, 2, 4)}), choice));
        EXPECT_EQ(choice.mode, c.mode);
        EXPECT_EQ(selected(choice, 0), c.base);
        EXPECT_EQ(selected(choice, 1), c.lupe);
    }
    // Layer 127 alone: the magnifier's question names it whole, and its second
    // own layer of the two is drawn.
    HeadChoice choice;
    ASSERT_NO_FATAL_FAILURE(choose({{127}, {2}}, 127, grid({magnifier(126, 127, 2, 4)}), choice));
    EXPECT_EQ(selected(choice, 0), std::vector<int32_t>{127});
    EXPECT_EQ(selected(choice, 1), std::vector<int32_t>{4});
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[1].text(1102), "MGWL 127: Select MGWL for local grid refinement LUPE1");
}

TEST_F(HeadChoiceTest, OneLayerAsksTheSubLayersOfASplitLayerAndCancelSelectsNoneAndSaysSo) {
    INSTALL.language = 1;
    // Layer 3 alone: the magnifier's question offers its layers 4, 5, 6;
    // the user takes 5 to 6.
    select(1106, 3);
    ok();
    select(1106, 2);
    select(1106, 3);
    ok();
    HeadChoice choice;
    bool ended = true;
    chooseHeadLayers(4, grid({magnifier(2, 4, 3, 9)}), false, choice, ended);
    ASSERT_FALSE(ended);
    ASSERT_TRUE(window().scriptDone());
    EXPECT_EQ(choice.mode, HeadMode::oneLayer);
    EXPECT_EQ(selected(choice, 0), std::vector<int32_t>{3});
    EXPECT_EQ(selected(choice, 1), (std::vector<int32_t>{5, 6}));
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    const auto& sub = window().shownDialogs[1];
    std::vector<std::string> items;
    for (const std::string& t : sub.items(1106)) items.push_back(FIXEDTEXT::trimRight(t));
    EXPECT_EQ(items, (std::vector<std::string>{"MGWL  4", "MGWL  5", "MGWL  6"}));
    EXPECT_EQ(sub.text(1102), "MGWL  3: Select MGWL for local grid refinement LUPE1");

    // Cancel of the sub-layer question: no layer of the magnifier, and a box
    // says so; the base layer stays chosen.
    select(1106, 3);
    ok();
    cancel();
    chooseHeadLayers(4, grid({magnifier(2, 4, 3, 9)}), false, choice, ended);
    ASSERT_FALSE(ended);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(selected(choice, 0), std::vector<int32_t>{3});
    EXPECT_TRUE(selected(choice, 1).empty());
    EXPECT_TRUE(boxShown("No layer of the local grid refinement LUPE1 selected"));

    // Unattended: all three without a question.
    select(1106, 3);
    ok();
    chooseHeadLayers(4, grid({magnifier(2, 4, 3, 9)}), true, choice, ended);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(selected(choice, 1), (std::vector<int32_t>{4, 5, 6}));

    // A magnifier of all layers with factor 1 takes layer m without a
    // question; one that does not cover the layer takes none.
    select(1106, 2);
    ok();
    chooseHeadLayers(4, grid({magnifier(1, 4, 1, 4), magnifier(3, 4, 2, 4)}), false, choice, ended);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(selected(choice, 1), std::vector<int32_t>{2});
    EXPECT_TRUE(selected(choice, 2).empty());
}

TEST_F(HeadChoiceTest, OneBaseLayerDrawsTheSurfaceWithoutDialogAndCancelEndsTheSection) {
    HeadChoice choice;
    bool ended = true;
    chooseHeadLayers(1, grid(), false, choice, ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(choice.mode, HeadMode::surface);
    EXPECT_EQ(LAYER_CHOICES.first, 1);
    EXPECT_EQ(LAYER_CHOICES.second, 1);
    EXPECT_TRUE(window().shownDialogs.empty());
    cancel();
    chooseHeadLayers(3, grid(), false, choice, ended);
    EXPECT_TRUE(ended);
    // German title and surface entry.
    INSTALL.language = 2;
    window().shownDialogs.clear();
    cancel();
    chooseHeadLayers(3, grid(), false, choice, ended);
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_EQ(window().shownDialogs[0].text(1102), "Druckwasserspiegel f\xFCr ausgew\xE4hlte MGWL");
    EXPECT_EQ(window().shownDialogs[0].text(1103), "GW-Oberfl\xE4" "che");
}

// The lines drawn into a block of their own.
struct DrawnLine {
    std::vector<double> x, y;
    float value;
};
class HeadLines : public ::testing::Test {
  protected:
    void SetUp() override {
        d.block.xs = xs;
        d.block.ys = ys;
        d.block.capacity = static_cast<int32_t>(xs.size());
        d.exaggeration = 1.0f;
        d.offset = 0.0;
        d.bottom = 0.0;
        d.top = 100.0;  // E = 5
    }
    std::vector<DrawnLine> lines() {
        std::vector<DrawnLine> out;
        xtest::forEachBlockElement(xs, ys, 1000, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                     std::span<const double> y) {
            EXPECT_EQ(e.pen, 4);
            EXPECT_EQ(e.colour, 4);
            EXPECT_EQ(e.type, 1);
            out.push_back({{x.begin(), x.begin() + e.np}, {y.begin(), y.begin() + e.np}, e.value});
        });
        return out;
    }
    static PassResult records(std::vector<CutRecord> r) {
        PassResult p;
        p.records = std::move(r);
        return p;
    }
    std::vector<double> xs = std::vector<double>(20000), ys = std::vector<double>(20000);
    SectionDrawing d;
    SectionPoints points{1000};
};

TEST_F(HeadLines, TheGroundwaterSurfaceByItsRunRules) {
    struct Case {
        const char* what;
        std::vector<CutRecord> records;
        std::vector<std::vector<std::pair<double, double>>> lines;
        std::vector<std::pair<double, double>> stored;  // station, height
    };
    const Case cases[] = {
        {"one saturated column: entry edge, middle, exit edge",
         {{10, 20, 12, 12, 0, 0}},
         {{{10, 12}, {15, 12}, {20, 12}}},
         {{10, 12}, {20, 12}}},
        {"two touching records, heads 10 and 8: the entry edge extrapolated",
         {{0, 10, 10, 10, 0, 0}, {10, 20, 8, 8, 0, 0}},
         {{{0, 11}, {5, 10}, {15, 8}, {20, 8}}},
         {{0, 11}, {10, 9}, {20, 8}}},
        {"a gap of 2: two lines; the last record's own run lower: its exit edge 1.5 h - 0.5 h before",
         {{0, 10, 10, 10, 0, 0}, {12, 20, 8, 7, 0, 0}},
         {{{0, 11}, {5, 10}, {10, 10}}, {{12, 8}, {16, 8}, {20, 7}}},
         {{0, 11}, {10, 10}, {12, 8}, {20, 7}}},
        {"a head jump of E splits the line",
         {{0, 10, 20, 20, 0, 0}, {10, 20, 15, 15, 0, 0}},
         {{{0, 22.5}, {5, 20}, {10, 20}}, {{10, 15}, {15, 15}, {20, 12.5}}},
         {{0, 22.5}, {10, 20}, {10, 15}, {20, 12.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(xs.begin(), xs.end(), 0.0);
        std::fill(ys.begin(), ys.end(), 0.0);
        d.block.position = 0;
        points = SectionPoints(1000);
        int32_t status = 0;
        drawSurface(d, records(c.records), points, status);
        ASSERT_EQ(status, 0);
        const std::vector<DrawnLine> drawn = lines();
        ASSERT_EQ(drawn.size(), c.lines.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
            ASSERT_EQ(drawn[k].x.size(), c.lines[k].size());
            EXPECT_LT(drawn[k].value, -1e37f);
            for (size_t p = 0; p < drawn[k].x.size(); ++p) {
                EXPECT_NEAR(drawn[k].x[p], c.lines[k][p].first, 1e-9) << k << " " << p;
                EXPECT_NEAR(drawn[k].y[p], c.lines[k][p].second, 1e-9) << k << " " << p;
            }
        }
        ASSERT_EQ(points.count, static_cast<int32_t>(c.stored.size()));
        ASSERT_EQ(points.outlineX.size(), c.stored.size());
        for (size_t p = 0; p < c.stored.size(); ++p) {
            EXPECT_NEAR(points.station[p], c.stored[p].first, 1e-9);
            EXPECT_NEAR(points.height[p], c.stored[p].second, 1e-9);
            EXPECT_NEAR(points.value[p], c.stored[p].second, 1e-9);  // f = 1
            EXPECT_NEAR(points.outlineY[p], c.stored[p].second, 1e-9);
        }
    }
}

TEST_F(HeadLines, APiezometricLineBridgesItsGapsByAConnector) {
    int32_t status = 0;
    d.exaggeration = 2.0f;
    drawPiezometric(d, records({{0, 10, 10, 0, 0, 0}, {10, 20, 9, 0, 0, 0}, {30, 40, 7, 0, 0, 0}}), 3.0f, status);
    ASSERT_EQ(status, 0);
    const std::vector<DrawnLine> drawn = lines();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].x, (std::vector<double>{0, 5, 15}));
    EXPECT_EQ(drawn[0].y, (std::vector<double>{20, 20, 18}));
    EXPECT_EQ(drawn[1].x, (std::vector<double>{15, 35}));  // the connector of the middles
    EXPECT_EQ(drawn[1].y, (std::vector<double>{18, 14}));
    EXPECT_EQ(drawn[2].x, (std::vector<double>{35, 40}));
    EXPECT_EQ(drawn[2].y, (std::vector<double>{14, 14}));
    for (const DrawnLine& l : drawn) EXPECT_EQ(l.value, 3.0f);
    EXPECT_EQ(points.count, 0);  // a piezometric line stores nothing
}

TEST(SectionSamples, TheStepTheCountAndTheStationAlongTheLine) {
    std::vector<double> sx, sy, st;
    // A straight line of 100 along x: step 0.5, 201 samples and the end.
    sectionSamples(std::vector<double>{0, 100}, std::vector<double>{5, 5}, sx, sy, st);
    EXPECT_EQ(sx.size(), 202u);
    EXPECT_DOUBLE_EQ(sx[1] - sx[0], 100.0 / 201.0);
    EXPECT_DOUBLE_EQ(st.back(), 100.0);
    // A short line: step (3 + 0) / 75 = 0.04; a repeated point adds itself once.
    sectionSamples(std::vector<double>{0, 3, 3}, std::vector<double>{0, 0, 0}, sx, sy, st);
    EXPECT_EQ(sx.size(), static_cast<size_t>(1 + std::floor(3.0 / (3.0 / 75.0))) + 1 + 1);
    // An L-shaped line: the station of a sample on the second leg is its
    // distance along the line, not the straight distance from the start.
    sectionSamples(std::vector<double>{0, 60, 60}, std::vector<double>{0, 0, 80}, sx, sy, st);
    for (size_t k = 0; k < sx.size(); ++k) {
        const double along = sy[k] > 0.0 ? 60.0 + sy[k] : sx[k];
        EXPECT_NEAR(st[k], along, 1e-9) << k;
    }
    EXPECT_NEAR(st.back(), 140.0, 1e-12);
}

}  // namespace
