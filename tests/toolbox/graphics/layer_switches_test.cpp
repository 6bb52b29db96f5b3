// The layer switches of a shown graphic: the table built from the block's
// layer control elements with its special entries, the choice stored in
// the frame element's text and read back, and the stored copy that the
// layered exports restore.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isolayers.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

class LayerSwitches : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        INSTALL.language = 1;
        PLOT.plotKind = {1, 0, 0, 0, 0};
        folder_ = std::make_unique<TestFolder>("layers");
        setGraphicFileName(folder_->file("map.tlv"));
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // A block: the frame (its text the stored choice), then per name a
    // layer control element and a line of that layer.
    void build(const std::vector<std::string>& layers, const std::string& choice = "") {
        pos_ = 0;
        std::fill(xs_.begin(), xs_.end(), 0.0);
        std::fill(ys_.begin(), ys_.end(), 0.0);
        const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 100, 100, 0};
        int32_t status = -1;
        ISOBLKWT(xs_, ys_, pos_, {5, 1, -1e38f, 1, 0, 0, std::string(choice)}, fx, fy, kCapacity, status);
        ASSERT_EQ(status, 0);
        for (const std::string& name : layers) {
            ISOBLKWT(xs_, ys_, pos_, {0, 1, -1e38f, 0, 0, GRAFBLOCK::kControlKind, std::string(name)}, {}, {},
                     kCapacity, status);
            ASSERT_EQ(status, 0);
            const std::vector<double> lx{10, 20}, ly{10, 20};
            ISOBLKWT(xs_, ys_, pos_, {2, 1, -1e38f, 2, 0, 0, ""}, lx, ly, kCapacity, status);
            ASSERT_EQ(status, 0);
        }
    }
    void read() {
        int32_t status = -1;
        ISOLAYRD(xs_, ys_, kCapacity, wx_, wy_, 100, status);
        ASSERT_EQ(status, 0);
    }
    void write() {
        int32_t status = -1;
        ISOLAYWT(xs_, ys_, kCapacity, wx_, wy_, 100, status);
        ASSERT_EQ(status, 0);
    }
    std::string name(int32_t k) const { return FIXEDTEXT::trimRight(LAYERS.names[static_cast<size_t>(k - 1)]); }
    bool on(int32_t k) const { return LAYERS.visible[static_cast<size_t>(k - 1)]; }
    // The header position of the frame: the first element with points.
    size_t frameAt() {
        int32_t p = 0, status = 0;
        TLV::BlockElement blockElement;
        ISOBLKRV(xs_, ys_, p, blockElement, wx_, wy_, 100, status);
        return static_cast<size_t>(BLOCK.lastElement);
    }
    std::string frameText() {
        const size_t at = frameAt();
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs_, at);
        return GRAFBLOCK::getText(ys_, at, static_cast<size_t>(h.textLength));
    }

    static constexpr int32_t kCapacity = 4000;
    std::vector<double> xs_ = std::vector<double>(kCapacity, 0.0), ys_ = std::vector<double>(kCapacity, 0.0);
    std::vector<double> wx_ = std::vector<double>(100, 0.0), wy_ = std::vector<double>(100, 0.0);
    int32_t pos_ = 0;
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(LayerSwitches, LayersInTheOrderOfTheirFirstAppearance) {
    build({"wells", "rivers", "wells", "\x1b" "axis", "lakes"});
    read();
    ASSERT_EQ(LAYERS.count.load(), 4);
    EXPECT_EQ(name(1), "Coordinate grid");
    EXPECT_EQ(name(2), "wells");
    EXPECT_EQ(name(3), "rivers");
    EXPECT_EQ(name(4), "lakes");
    for (int32_t k = 1; k <= 4; ++k) EXPECT_TRUE(on(k)) << k;
    EXPECT_EQ(LAYERS.gridState.load(), 1);
    // The stored copy equals the table.
    EXPECT_EQ(LAYERS.storedCount, 4);
    EXPECT_EQ(FIXEDTEXT::trimRight(LAYERS.storedNames[3]), "lakes");
    INSTALL.language = 2;
    read();
    EXPECT_EQ(name(1), "Koordinatennetz");
}

TEST_F(LayerSwitches, FortyLayersMakeThirtyTwoEntries) {
    std::vector<std::string> names;
    for (int k = 1; k <= 40; ++k) names.push_back("layer" + std::to_string(k));
    build(names);
    std::ofstream(folder_->file("map.tlo")) << "x";
    read();
    ASSERT_EQ(LAYERS.count.load(), 32);
    EXPECT_EQ(name(31), "layer30");
    EXPECT_EQ(name(32), kAllLaterLayers);
    EXPECT_TRUE(on(32));
    // No room is left for the object file's entry.
    for (int32_t k = 1; k <= 32; ++k) EXPECT_NE(name(k), kObjectLayer);
}

TEST_F(LayerSwitches, TheObjectFileAddsItsEntry) {
    build({"wells"});
    std::ofstream(folder_->file("map.tlo")) << "x";
    read();
    ASSERT_EQ(LAYERS.count.load(), 3);
    EXPECT_EQ(name(3), kObjectLayer);
    EXPECT_TRUE(on(3));
    // An object-file graphic has no coordinate grid at all.
    setGraphicFileName(folder_->file("map.tlo"));
    read();
    EXPECT_EQ(LAYERS.gridState.load(), 3);
}

TEST_F(LayerSwitches, HiddenLayersOfSectionsAndWells) {
    struct Case {
        bool section;
        std::vector<std::string> layers;
        std::vector<bool> shown;  // entries 2..
    };
    const std::vector<Case> cases{
        {true, {"stauer", "mgwl", "rho"}, {false, false, true}},
        {true, {"rho", "mgwl"}, {true, true}},  // rho before mgwl hides nothing
        {false, {"stauer", "mgwl", "rho"}, {true, true, true}},
        {false, {"mess_invisible", "well_invisible", "mess_delete", "well_delete", "mess"},
         {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        PLOT.plotKind = {c.section ? 0 : 1, c.section ? 1 : 0, 0, 0, 0};
        build(c.layers);
        read();
        ASSERT_EQ(LAYERS.count.load(), static_cast<int32_t>(c.layers.size()) + 1);
        for (size_t k = 0; k < c.shown.size(); ++k)
            EXPECT_EQ(on(static_cast<int32_t>(k) + 2), c.shown[k]) << c.layers[k] << " section " << c.section;
    }
}

TEST_F(LayerSwitches, TheStoredChoice) {
    struct Case {
        std::string choice;
        std::vector<bool> shown;  // entries 1..4
        int32_t grid;
    };
    const std::vector<Case> cases{
        {"vivi", {true, false, true, false}, 1},
        {"ivvv", {false, true, true, true}, 2},   // a hidden grid leaves ticks and crosses
        {"ovvv", {false, true, true, true}, 3},   // "o": no grid at all
        {"vvi", {true, true, false, true}, 1},    // shorter: applied as far as it goes
        {"vixv", {true, true, true, true}, 1},    // right length, a wrong letter: ignored
        {"", {true, true, true, true}, 1},
    };
    for (const Case& c : cases) {
        LAYERS.gridState = 1;
        build({"a", "b", "c"}, c.choice);
        read();
        ASSERT_EQ(LAYERS.count.load(), 4);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(on(k), c.shown[static_cast<size_t>(k - 1)]) << c.choice << " " << k;
        EXPECT_EQ(LAYERS.gridState.load(), c.grid) << c.choice;
    }
}

// A graphic shown after one without a grid (the title page's "o", an
// object file) starts from the grid shown, unless it says "o" itself; a
// grid the user hid (ticks and crosses) stays hidden for the next one.
TEST_F(LayerSwitches, NoGridIsNotCarriedIntoTheNextGraphic) {
    struct Case {
        int32_t before;
        std::string choice;
        bool gridShown;
        int32_t grid;
    };
    const std::vector<Case> cases{
        {3, "", true, 1},       // a map without a stored choice after the title page
        {3, "vvvv", true, 1},
        {3, "ivvv", false, 2},
        {3, "ovvv", false, 3},  // its own "o"
        {3, "ohne", false, 3},  // the title page's own text
        {3, "vixv", true, 1},   // an ignored choice: the grid shown
        {2, "", false, 2},
        {1, "", true, 1},
    };
    for (const Case& c : cases) {
        LAYERS.gridState = c.before;
        build({"a", "b", "c"}, c.choice);
        read();
        EXPECT_EQ(on(1), c.gridShown) << c.before << " " << c.choice;
        EXPECT_EQ(LAYERS.stored[0].load(), c.gridShown) << c.before << " " << c.choice;
        EXPECT_EQ(LAYERS.gridState.load(), c.grid) << c.before << " " << c.choice;
    }
    // An object file keeps no grid whatever the style before.
    LAYERS.gridState = 1;
    setGraphicFileName(folder_->file("map.tlo"));
    build({"a"});
    read();
    EXPECT_EQ(LAYERS.gridState.load(), 3);
}
// The style a graphic's frame gives where no window shows it (Tlvtogis,
// the exports' block head, the line file writer's mark) is the one the
// viewer takes from the same frame after the title page: "o" no grid, "i"
// ticks and crosses, anything else the lines; the mark's letter in either
// case.
TEST_F(LayerSwitches, TheFrameGivesTheViewersGridStyle) {
    const std::vector<std::pair<std::string, int32_t>> cases{{"", 1},  {" ", 1},    {"vvvv", 1}, {"ivvv", 2},
                                                             {"i", 2}, {"ovvv", 3}, {"ohne", 3}, {"vixv", 1}};
    for (const auto& [choice, style] : cases) {
        EXPECT_EQ(frameGridState(choice), style) << '"' << choice << '"';
        LAYERS.gridState = 3;
        build({"a", "b", "c"}, choice);
        read();
        EXPECT_EQ(LAYERS.gridState.load(), style) << '"' << choice << '"';
    }
    EXPECT_EQ(frameGridState("Ivvv"), 2);
    EXPECT_EQ(frameGridState("Ohne"), 3);
}
TEST_F(LayerSwitches, TheChoiceTravelsWithTheFrame) {
    build({"a", "b", "c"});
    read();
    // Unchanged: nothing is written.
    const std::vector<double> before = ys_;
    write();
    EXPECT_EQ(ys_, before);
    EXPECT_FALSE(BLOCK.graphicChanged);
    // The user hides layer 3 in the Layer menu.
    LAYERS.visible[2] = false;
    LAYERS.stored[2] = false;
    LAYERS.changed = true;
    write();
    EXPECT_TRUE(BLOCK.graphicChanged);
    EXPECT_FALSE(LAYERS.changed.load());
    EXPECT_EQ(frameText(), "vviv");
    // The frame is still a frame, and the next display reads the choice.
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs_, frameAt());
    EXPECT_TRUE(GRAFBLOCK::isFrame(h.np, h.pen, h.value, h.first, h.second, h.kind));
    resetGraphics();
    PLOT.plotKind = {1, 0, 0, 0, 0};
    setGraphicFileName(folder_->file("map.tlv"));
    read();
    EXPECT_FALSE(on(3));
    EXPECT_TRUE(on(4));
    // The hidden layer's line is passed over by the block reader.
    int32_t p = 0, status = 0, lines = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    for (;;) {
        ISOBLKRD(xs_, ys_, p, blockElement, wx_, wy_, 100, status);
        if (np == 0) break;
        ++lines;
    }
    EXPECT_EQ(lines, 3);  // the frame and the lines of a and c
}

TEST_F(LayerSwitches, DiagramsHaveNoLayers) {
    build({"a"});
    PLOT.plotKind = {0, 0, 0, 0, 1};
    read();
    EXPECT_EQ(LAYERS.count.load(), 0);
    LAYERS.count = 5;
    LAYERS.changed = true;
    const std::vector<double> before = ys_;
    write();
    EXPECT_EQ(LAYERS.count.load(), 0);
    EXPECT_EQ(ys_, before);
}

TEST_F(LayerSwitches, TheStoredCopyComesBackAfterAnExport) {
    build({"a", "b"});
    read();
    LAYERS.count = 0;  // what a layered export leaves
    ISOLAYSET();
    ASSERT_EQ(LAYERS.count.load(), 3);
    EXPECT_EQ(name(3), "b");
    EXPECT_TRUE(on(3));
}

}  // namespace
