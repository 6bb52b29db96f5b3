// The rebuild of the graphic block after editing, the block written to a
// line graphics file and read back, saved drawings (appending, the question
// for ".drw" files, the "*cut:" line, the drawing origin) and line files
// appended to the block with clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblrg.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

struct Element : TLV::BlockElement {
    std::string layer, tag;
    std::vector<double> x, y;
    std::vector<std::string> comments;
};

class BlockRebuild : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("rebuild");
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& name) { return folder_->file(name); }
    std::vector<double> xs = std::vector<double>(500, 0.0), ys = std::vector<double>(500, 0.0);
    int32_t pos = 0;
    void add(int32_t np, int32_t kind, const std::string& text, double x0, int32_t pen = 1) {
        std::vector<double> x, y;
        for (int32_t k = 0; k < np; ++k) {
            x.push_back(x0 + k);
            y.push_back(20.0 + k);
        }
        int32_t status = -1;
        ISOBLKWT(xs, ys, pos, {np, pen, -1e38f, 2, 0, kind, std::string(text)}, x, y, 500, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<Element> block(std::span<const double> bx, std::span<const double> by) {
        std::vector<Element> out;
        int32_t p = 0;
        for (int g = 0; g < 100; ++g) {
            Element e;
            e.x.assign(50, 0.0);
            e.y.assign(50, 0.0);
            int32_t status = 0;
            ISOBLKRD(bx, by, p, e, e.x, e.y, 50, status);
            if (e.np == 0) break;
            e.x.resize(static_cast<size_t>(e.np));
            e.y.resize(static_cast<size_t>(e.np));
            e.text = FIXEDTEXT::trimRight(e.text);
            e.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            e.tag = BLOCK.tag;
            for (int32_t k = 0; k < LINEFILES.comments; ++k)
                e.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
            out.push_back(e);
        }
        return out;
    }
    std::vector<Element> file(const std::string& name) {
        std::vector<Element> out;
        std::string n = name;
        for (int g = 0; g < 100; ++g) {
            Element e;
            e.x.assign(50, 0.0);
            e.y.assign(50, 0.0);
            int32_t status = 0;
            ISOBLNRD(n, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, e.x, e.y, status);
            if (e.np == 0) break;
            e.x.resize(static_cast<size_t>(e.np));
            e.y.resize(static_cast<size_t>(e.np));
            e.text = FIXEDTEXT::trimRight(e.text);
            e.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            for (int32_t k = 0; k < LINEFILES.comments; ++k)
                e.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
            out.push_back(e);
        }
        return out;
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(BlockRebuild, RebuildDropsRemovedElementsPointsAndHiddenLayers) {
    add(5, 0, "", 0.0);  // the frame
    add(0, -1, "shown", 0.0, 0);
    const int32_t removed = pos;
    add(2, 0, "removed", 10.0);
    const int32_t shortened = pos;
    add(6, 0, "short", 20.0);
    add(4, 1, "<area000001>", 30.0);
    add(0, -1, "hidden", 0.0, 0);
    add(3, 0, "on hidden", 40.0);
    GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(removed));
    h.kind = 4;
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(removed), h);
    xs[static_cast<size_t>(shortened + 4 + 4)] = xs[static_cast<size_t>(shortened + 4 + 5)] = -1e38;
    LAYERS.count = 2;
    LAYERS.names[0] = FIXEDTEXT::fit("shown", 32);
    LAYERS.names[1] = FIXEDTEXT::fit("hidden", 32);
    LAYERS.visible[0] = true;
    LAYERS.visible[1] = false;

    std::vector<double> x2(500), y2(500), x(50), y(50);
    int32_t length = 0, status = -1;
    ISOBLKRG(xs, ys, x2, y2, 500, x, y, 50, length, status);
    ASSERT_EQ(status, 0);
    // title comment 9, frame 9, layer 4, line 4 + 4, area 4 + 4
    EXPECT_EQ(length, 9 + 9 + 4 + 8 + 8);
    EXPECT_EQ(BLOCK.blockLength, length);
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(xs, static_cast<size_t>(length))));
    LAYERS.count = 0;
    const auto e = block(xs, ys);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].text, "short");
    EXPECT_EQ(e[1].np, 4);
    EXPECT_EQ(e[1].layer, "shown");
    EXPECT_EQ(e[2].tag, "<area000001>");  // the area keeps its label

    // A second block too small: GRAPHIK 70 and the block as it was.
    const std::vector<double> before = xs;
    std::vector<double> small(20), smallY(20);
    ISOBLKRG(xs, ys, small, smallY, 20, x, y, 50, length, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"isoblkwt", "isoblkrg"}));
    EXPECT_EQ(std::memcmp(xs.data(), before.data(), 8 * xs.size()), 0);
}

TEST_F(BlockRebuild, BlockToFileAndBack) {
    for (bool binary : {true, false}) {
        LINEFILES.binary = binary;
        pos = 0;
        add(5, 0, "", 0.0);
        add(0, -1, "layer", 0.0, 0);
        add(3, 0, "line", 10.0);
        LINEFILES.extraCount = 1;
        LINEFILES.extra[0] = "second";
        add(1, 2, "point", 7.0, 2);
        std::vector<double> x(50), y(50);
        int32_t status = -1;
        ISOBLKRW(path("block.lin"), xs, ys, x, y, 50, status);
        ASSERT_EQ(status, 0);
        const auto f = file(path("block.lin"));
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[1].layer, "layer");
        EXPECT_EQ(f[1].x, (std::vector<double>{10, 11, 12}));
        EXPECT_EQ(f[2].kind, 2);
        EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.extra[0]), "second");
    }
}

TEST_F(BlockRebuild, SavedDrawings) {
    add(2, 0, "drawn", 10.0);
    BLOCK.originX = 1000.0;
    BLOCK.originY = 2000.0;
    DRAW.verticalExaggeration = 2.5f;
    LINEFILES.binary = true;
    std::vector<double> x(50), y(50);
    int32_t status = -1;
    ISOBLDRW(path("plan.drw"), xs, ys, x, y, 50, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(LINEFILES.binary);  // given back
    DRAW.verticalExaggeration = 1.0f;
    auto f = file(path("plan.drw"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].comments.front(), "*cut: 2.5");
    EXPECT_EQ(f[0].x[0], 1010.0);
    EXPECT_NEAR(f[0].y[0], 2020.0, 1e-3);

    // Existing ".drw": no writes it anew, yes appends.
    DRAW.verticalExaggeration = 1.0f;
    screen().answer(false);
    ISOBLDRW(path("plan.drw"), xs, ys, x, y, 50, status);
    ASSERT_EQ(status, 0);
    f = file(path("plan.drw"));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(f[0].comments.empty() || f[0].comments.front().rfind("*cut:", 0) != 0);
    screen().answer(true);
    ISOBLDRW(path("plan.drw"), xs, ys, x, y, 50, status);
    EXPECT_EQ(file(path("plan.drw")).size(), 2u);
    // Another name appends without a question.
    const size_t asked = screen().boxes.size() + screen().dialogs.size();
    ISOBLDRW(path("plan.lin"), xs, ys, x, y, 50, status);
    ISOBLDRW(path("plan.lin"), xs, ys, x, y, 50, status);
    EXPECT_EQ(file(path("plan.lin")).size(), 2u);
    EXPECT_EQ(screen().boxes.size() + screen().dialogs.size(), asked);
}

TEST_F(BlockRebuild, LineFileAppendedToTheBlock) {
    LINEFILES.binary = false;
    const std::string src = path("layer.lin");
    int32_t pen = 1, status = -1;
    ISOBLNWT(src, 1, pen, -1e38f, 1, 0, 2, "on edge", std::vector<double>{100}, std::vector<double>{150}, status);
    ISOBLNWT(src, 1, pen, -1e38f, 1, 0, 2, "outside", std::vector<double>{99}, std::vector<double>{150}, status);
    ISOBLNWT(src, 2, pen, -1e38f, 1, 0, 0, "line", std::vector<double>{0, 300}, std::vector<double>{150, 150},
             status);
    pen = 0;
    ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    std::vector<double> x(50), y(50);
    // A window of equal bounds: everything unclipped.
    pos = 0;
    ISOBLNRP(src, std::string(70, 'a') + "/layer.lin", pos, 0, 0, 0, 0, {x, y, 50, xs, ys, 500}, status);
    ASSERT_EQ(status, 0);
    auto e = block(xs, ys);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].comments.back(), "*file: layer.lin");
    EXPECT_EQ(e[2].x, (std::vector<double>{0, 300}));
    // The window 100..200: the edge point kept, the one outside dropped.
    pos = 0;
    ISOBLNRP(src, "layer.lin", pos, 100, 200, 100, 200, {x, y, 50, xs, ys, 500}, status);
    ASSERT_EQ(status, 0);
    e = block(xs, ys);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].text, "on edge");
    EXPECT_EQ(e[1].x, (std::vector<double>{100, 200}));
    EXPECT_EQ(pos, static_cast<int32_t>(9 + 9 + 5 + 6));  // title, file line, point, line
    // A missing file appends nothing.
    const int32_t at = pos;
    ISOBLNRP(path("gone.lin"), "gone", pos, 0, 0, 0, 0, {x, y, 50, xs, ys, 500}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pos, at);
}

}  // namespace
