// The time graph written without a dialog: as layered line graphics files
// (the axis ranges of its frames, the curve cut at the frame by hand
// computation, the time header line, a stale layer file removed), as a
// graphic file read back by the graphic file reader, and an extension of
// no known form writing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "foundation/store/memory.h"
#include "tests/support/test_folder.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/tools/gis/tlvotheg.h"

namespace {

using namespace TLV;

class TimeGraphWriter : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>("timegraph");
        graphicsServices().diagramLimits = [](bool, bool, double&, std::array<float, 9>&,
                                              const std::array<std::string, 3>&) { ADD_FAILURE() << "no dialog"; };
        build(true);
    }
    // A time graph: days 0..100, heads 0..10 (step 2), a curve rising to
    // 20 in the middle; the y axis switched on by a control element first
    // (as the hydrograph tools build it) or not.
    void build(bool control) {
        int32_t pos = 0, status = 0;
        auto add = [&](int32_t np, float value, int32_t kind, const std::string& text, std::vector<double> px,
                       std::vector<double> py) {
            ISOBLKWT(xs, ys, pos, {np, 1, value, 1, 0, kind, text}, px, py, 2000, status);
            ASSERT_EQ(status, 0);
        };
        if (control) add(0, 0.0f, -1, "\x1by", {}, {});
        LINEFILES.comments = 3;
        LINEFILES.comment[0] = FIXEDTEXT::fit("*tdim: d", 72);
        LINEFILES.comment[1] = FIXEDTEXT::fit("*ydim: head m", 72);
        LINEFILES.comment[2] = FIXEDTEXT::fit("*file: " + path("plot.lin"), 72);
        add(5, -1e38f, 0, "2", {0, 100, 100, 0, 0}, {0, 0, 10, 10, 0});
        LINEFILES.comments = 1;
        LINEFILES.comment[0] = FIXEDTEXT::fit("*file: " + path("plot.lin"), 72);
        add(5, -1e38f, 0, "2", {0, 100, 100, 0, 0}, {0, 0, 10, 10, 0});
        add(0, 0.0f, -1, "curves", {}, {});
        add(3, 1.0f, 0, "curve", {0, 50, 100}, {0, 20, 0});
        LINEFILES.comments = 0;
        BLOCK.blockLength = pos;  // the end header, as a tool leaves the block
    }
    void TearDown() override {
        graphicsServices().diagramLimits = nullptr;
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& n) { return folder_->file(n); }
    std::vector<double> xs = std::vector<double>(2000, 0.0), ys = std::vector<double>(2000, 0.0);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    std::unique_ptr<TestFolder> folder_;
};

}  // namespace

TEST_F(TimeGraphWriter, LayeredFilesWithTheFramesOwnRanges) {
    std::ofstream(path("plot.edt")) << "stale";
    int32_t status = -1;
    GIS::TLVOTHEG(path("plot.lin"), x, y, 100, xs, ys, 2000, ".lin", status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(path("plot.edt")));
    std::string file = path("plot.lin");
    std::vector<std::vector<double>> lines;
    std::vector<std::string> texts, comments;
    for (int g = 0; g < 20; ++g) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        std::vector<double> px(50), py(50);
        ISOBLNRD(file, np, pen, value, first, second, kind, text, px, py, status);
        if (np == 0 && FIXEDTEXT::isBlank(file)) break;
        if (g == 0)
            for (int32_t k = 0; k < LINEFILES.comments; ++k)
                comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
        if (np <= 0) continue;
        texts.push_back(FIXEDTEXT::trimRight(text));
        px.resize(static_cast<size_t>(np));
        py.resize(static_cast<size_t>(np));
        lines.push_back(px);
        lines.push_back(py);
    }
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], "*tdim:  d");
    // The frame, then the curve cut at y = 10 (x = 25 and x = 75).
    ASSERT_EQ(texts, (std::vector<std::string>{"2", "curve", "curve"}));
    EXPECT_EQ(lines[1], (std::vector<double>{0, 0, 10, 10, 0}));
    EXPECT_NEAR(lines[2].back(), 25.0, 1e-6) << ::testing::PrintToString(lines);
    EXPECT_NEAR(lines[3].back(), 10.0, 1e-6);
    EXPECT_NEAR(lines[4].front(), 75.0, 1e-6);
}

TEST_F(TimeGraphWriter, AGraphicFileAndAnUnknownForm) {
    build(false);  // the graphic file reader wants the frame first
    int32_t status = -1;
    GIS::TLVOTHEG(path("plot.tlv"), x, y, 100, xs, ys, 2000, ".tlv", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(screen().boxes.empty() ? std::string() : screen().boxes.back().text);
    EXPECT_TRUE(std::filesystem::exists(path("plot.tlv")));
    EXPECT_FALSE(BLOCK.graphicChanged);
    // Read back into a fresh block: the curve is there with its points.
    std::vector<double> rx(2000, 0.0), ry(2000, 0.0);
    int32_t count = 2000;
    ISOBLPRD(path("plot.tlv"), rx, ry, count, x, y, 100, status);
    std::string shown;
    for (const auto& b : screen().boxes) shown += b.text + "|";
    ASSERT_EQ(status, 0) << shown;
    int32_t p = 0;
    BlockElement e;
    bool found = false;
    for (int g = 0; g < 10; ++g) {
        ISOBLKRD(rx, ry, p, e, x, y, 100, status);
        if (e.np <= 0) break;
        if (FIXEDTEXT::trimRight(e.text) == "curve") {
            found = true;
            EXPECT_EQ(e.np, 3);
            EXPECT_EQ(y[1], 20.0);
        }
    }
    EXPECT_TRUE(found);
    for (const char* ext : {".xyz", ""}) {
        GIS::TLVOTHEG(path("other.xyz"), x, y, 100, xs, ys, 2000, ext, status);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(std::filesystem::exists(path("other.xyz")));
        EXPECT_FALSE(std::filesystem::exists(path("other.lin")));
    }
}
