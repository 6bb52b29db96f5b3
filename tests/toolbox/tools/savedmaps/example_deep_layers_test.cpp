// Tool Geosaver on the whole run of a model of 120 layers, more than the 99
// a layer's usual two places hold: 4 x 1 cells of 10 m, each layer 10 m
// thick below a top at 0 m (layer p from -10 p m to -10 (p - 1) m), the
// given heads of 100 m and 90 m on columns 1 and 4 of every layer, so that
// the heads fall linearly from 100 m at the west face to 90 m at the east
// face: 100 m - 10 m x (column - 0.5) / 4 in every layer. A session on the
// headless window maps the saved heads and the layer bottoms of layers 99,
// 100 and 120, one layer a map. Each map's labels are the
// values of its own layer: the heads of the engine's saved array (read by
// the work area with the saved topology's cell of each volume) and of the
// closed form, the bottoms -990 m, -1,000 m and -1,200 m by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "tests/support/block_walk.h"
#include "tests/support/saved_array.h"
#include "tests/support/wide_grid_project.h"
#include "tests/support/wide_grid_tool_fixture.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace {

namespace fs = std::filesystem;

widegrid::GridCase deepCase() {
    widegrid::GridCase c{"HundredTwentyLayersSaved", 4, 1, 120, false, 1, 4, false, 3, 3, 3};
    c.saved = true;
    return c;
}

class GeosaverDeepLayers : public WideGridToolFixture {
  protected:
    widegrid::GridCase gridCase() const override { return deepCase(); }
    void SetUp() override {
        WideGridToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();
    }
    // The labels of the map shown (centre x, text), its grid left out.
    static void shownLabels(std::vector<std::pair<double, std::string>>& labels) {
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                  std::span<const double>) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (layer == "grid" || layer == "gitter") return;
            if (element.kind == 3 && element.np == 2)
                labels.push_back({(x[0] + x[1]) / 2, FIXEDTEXT::trimRight(element.text)});
        });
    }
    // One map of the layer: chosen, drawn on grey without a topography
    // layer, its labels taken, the display left through File, Save... and
    // the save box cancelled.
    void mapOfLayer(int32_t layer, std::vector<std::pair<double, std::string>>& labels) {
        select(1106, layer);
        ok();
        select(1082, 9);
        ok();
        cancel();
        look([&labels] { shownLabels(labels); });
        window().menu(TLV::kMenuFile, 2);
        cancel();
    }
};

TEST_F(GeosaverDeepLayers, EachMapShowsTheValuesOfItsOwnLayer) {
    const widegrid::GridCase c = deepCase();
    // The saved heads by column and layer: volume e of the array is the
    // cell of row e of the saved topology.
    std::map<std::pair<int, int>, double> saved;
    {
        const std::vector<double> heads = SAVEDARRAY::values(project_ / "save" / "h_202001.11");
        std::string name(10, ' ');
        int32_t status = 0, length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMIN(name, (project_ / "save" / "topology").string(), status);
        ASSERT_EQ(status, 0);
        const int32_t index = MEMNR(name);
        MEMDIM(index, length, d1, d2, d3, d4, status);
        ASSERT_EQ(d1, 14);
        ASSERT_EQ(static_cast<size_t>(d2), heads.size());
        std::vector<float> t(static_cast<size_t>(d1) * static_cast<size_t>(d2));
        MEMRDR(index, t, status);
        ASSERT_EQ(status, 0);
        MEMDEL(index, status);
        for (size_t e = 0; e < heads.size(); ++e)
            saved[{static_cast<int>(std::lround(t[14 * e + 1])), static_cast<int>(std::lround(t[14 * e + 3]))}] =
                heads[e];
    }
    ASSERT_EQ(saved.size(), 4u * 120u);

    std::map<int, std::vector<std::pair<double, std::string>>> heads;
    std::map<int, std::vector<std::pair<double, std::string>>> bottoms;
    ok();                                        // What do you want to see? Piezometric heads
    select(1053, position("h", "h_202001.11"));  // the saved heads of the end
    ok();
    ok();  // the cut-out: the whole model
    ok();  // the field: the heads themselves
    for (const int layer : {99, 100, 120}) mapOfLayer(layer, heads[layer]);
    cancel();         // the next layer choice: none
    select(1106, 3);  // the field: MGWL-bottom
    ok();
    for (const int layer : {99, 100, 120}) mapOfLayer(layer, bottoms[layer]);
    cancel();  // the next layer choice: none
    cancel();  // the field dialog: the next pass
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();

    // The layer choice offers every layer.
    bool offered = false;
    for (const auto& d : window().shownDialogs)
        if (d.items(1106).size() == 120u) offered = true;
    EXPECT_TRUE(offered);

    for (const int layer : {99, 100, 120}) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        ASSERT_EQ(heads[layer].size(), 4u);
        for (const auto& [x, text] : heads[layer]) {
            const int is = static_cast<int>(std::floor(x / widegrid::kWidth)) + 1;
            ASSERT_EQ(saved.count({is, layer}), 1u) << x;
            const double closed = 100.0 - 10.0 * (is - 0.5) / 4.0;
            EXPECT_NEAR(widegrid::closedHead(c, is), closed, 1e-12);
            EXPECT_NEAR(std::stod(text), saved.at({is, layer}), 1.5e-3) << "column " << is << ": " << text;
            EXPECT_NEAR(std::stod(text), closed, 2.5e-3) << "column " << is << ": " << text;
        }
    }
    // The bottom of each layer in each of its four cells.
    for (const int layer : {99, 100, 120}) {
        ASSERT_EQ(bottoms[layer].size(), 4u) << layer;
        for (const auto& [x, text] : bottoms[layer]) EXPECT_EQ(std::stod(text), -10.0 * layer) << layer << " " << x;
    }
}

}  // namespace
