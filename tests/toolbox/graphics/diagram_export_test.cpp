// Diagrams and time graphs saved as line graphics files in their value
// units: the axis frames written with the limits and the step, the header
// lines, elements clipped to the limits the dialog gives, a cancelled
// dialog, the time graph's calendar line and the side files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoothed.h"
#include "foundation/store/memory.h"
#include "tests/support/test_folder.h"
#include "foundation/register/arrays.h"
#include "toolbox/graphics/tlv_isoblnrd.h"

namespace {

using namespace TLV;

// One element as read() gets it back from a saved file. The layer name is no output of ISOBLNRD
// but is copied from BLOCK after each call.
struct Element {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text, layer;
    std::vector<double> x, y;
};

std::array<float, 9> g_limits;
bool g_set = false;

class DiagramExport : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        // A fatal assertion inside openStore ends only that function, so SetUp has to check for
        // it. TearDown still runs after this return, and resetting the empty folder_ there is
        // harmless.
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>("diagram");
        g_set = false;
        graphicsServices().diagramLimits = [](bool, bool, double&, std::array<float, 9>& l,
                                              const std::array<std::string, 3>&) {
            // With g_set false the limits stay as the export passed them in, which is how a test
            // accepts the diagram's own frame.
            if (g_set) l = g_limits;
        };
    }
    void TearDown() override {
        // The services outlive the single test, so the hook is taken out again.
        graphicsServices().diagramLimits = nullptr;
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& n) { return folder_->file(n); }
    // A diagram: x 0..100, y 0..10 (step 2), a curve rising to 20, a point
    // outside; axis lines as given, the header's "*file:" line before the
    // first frame.
    void diagram(const std::string& xLine) {
        // Starts writing at the beginning of xs and ys. Each add() then continues from the shared
        // pos, so the order of the calls is the order of the elements.
        pos = 0;
        int32_t status = 0;
        auto add = [&](int32_t np, int32_t pen, float value, int32_t kind, const std::string& text,
                       std::vector<double> x, std::vector<double> y) {
            ISOBLKWT(xs, ys, pos, {np, pen, value, 1, 0, kind, std::string(text)}, x, y, 2000, status);
            // This assertion leaves only the lambda: after a failed write diagram() still goes on
            // with the next element.
            ASSERT_EQ(status, 0);
        };
        add(0, 0, 0.0f, -1, "\x1by", {}, {});
        LINEFILES.comments = 3;
        LINEFILES.comment[0] = FIXEDTEXT::fit(xLine, 72);
        LINEFILES.comment[1] = FIXEDTEXT::fit("*ydim: head m", 72);
        LINEFILES.comment[2] = FIXEDTEXT::fit("*file: " + path("plot.lin"), 72);
        add(5, 1, -1e38f, 0, "2", {0, 100, 100, 0, 0}, {0, 0, 10, 10, 0});
        // The lin layer as the spool gives it: its "*file:" line, its frame
        // again, its elements.
        LINEFILES.comments = 1;
        LINEFILES.comment[0] = FIXEDTEXT::fit("*file: " + path("plot.lin"), 72);
        add(5, 1, -1e38f, 0, "2", {0, 100, 100, 0, 0}, {0, 0, 10, 10, 0});
        add(0, 0, 0.0f, -1, "curves", {}, {});
        // Both flanks have a slope of 20 / 50 = 0.4, so a limit of y = 10 cuts them at x = 25 and
        // x = 75, and a limit of y = 5 cuts the first at x = 12.5.
        add(3, 1, 1.0f, 0, "curve", {0, 50, 100}, {0, 20, 0});
        add(1, 1, 1.0f, 2, "outside", {50}, {15});
        add(1, 1, 1.0f, 2, "inside", {50}, {5});
    }
    // Reads elements until one comes back with np 0, at most 100 of them. The comment lines are
    // taken only with the first element, while out is still empty.
    std::vector<Element> read(const std::string& file, std::vector<std::string>* comments = nullptr) {
        std::vector<Element> out;
        std::string n = file;
        for (int g = 0; g < 100; ++g) {
            Element e;
            // Room for 50 points per element; the arrays are cut to the np points read further
            // down.
            e.x.assign(50, 0.0);
            e.y.assign(50, 0.0);
            int32_t status = 0;
            ISOBLNRD(n, e.np, e.pen, e.value, e.first, e.second, e.kind, e.text, e.x, e.y, status);
            if (e.np == 0) break;
            if (comments != nullptr && out.empty())
                for (int32_t k = 0; k < LINEFILES.comments; ++k)
                    comments->push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
            e.x.resize(static_cast<size_t>(e.np));
            e.y.resize(static_cast<size_t>(e.np));
            e.text = FIXEDTEXT::trimRight(e.text);
            e.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            out.push_back(e);
        }
        return out;
    }
    // The sizes here must agree with the 2000 and 100 that the tests pass along with the arrays.
    std::vector<double> xs = std::vector<double>(2000, 0.0), ys = std::vector<double>(2000, 0.0);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    int32_t pos = 0;
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(DiagramExport, DiagramWithinItsFrameLimits) {
    diagram("*xdim: distance m");
    std::string name = path("plot.lin");
    // Both results start with the opposite of what is expected, so the checks fail if the export
    // leaves them untouched.
    bool cancelled = true;
    int32_t status = -1;
    ISOOTHED(name, x, y, 100, xs, ys, 2000, cancelled, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(name, path("plot.lin"));
    EXPECT_FALSE(LINEFILES.binary);
    std::vector<std::string> comments;
    const auto e = read(path("plot.lin"), &comments);
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(comments, (std::vector<std::string>{"*xdim: distance m", "*ydim: head m"}));
    EXPECT_EQ(e[0].x, (std::vector<double>{0, 100, 100, 0, 0}));
    EXPECT_EQ(e[0].y, (std::vector<double>{0, 0, 10, 10, 0}));
    EXPECT_EQ(e[0].text, "2");
    // The curve cut at y = 10 into two pieces, the point outside dropped.
    std::vector<std::string> texts;
    // Element 0 is the frame, so the drawn elements begin at 1.
    for (size_t k = 1; k < e.size(); ++k) texts.push_back(e[k].text);
    EXPECT_EQ(texts, (std::vector<std::string>{"curve", "curve", "inside"}));
    EXPECT_NEAR(e[1].x.back(), 25.0, 1e-6);
    EXPECT_NEAR(e[1].y.back(), 10.0, 1e-6);
    EXPECT_NEAR(e[2].x.front(), 75.0, 1e-6);
    EXPECT_EQ(e[3].layer, "curves");
}

TEST_F(DiagramExport, LimitsOfTheDialogAndACancel) {
    diagram("*xdim: distance m");
    g_set = true;
    g_limits = {0, 100, 0, 0, 5, 1, -1e38f, -1e38f, 0};
    std::string name = path("plot.lin");
    bool cancelled = false;
    int32_t status = -1;
    ISOOTHED(name, x, y, 100, xs, ys, 2000, cancelled, status);
    ASSERT_EQ(status, 0);
    const auto e = read(path("plot.lin"));
    EXPECT_EQ(e[0].y, (std::vector<double>{0, 0, 5, 5, 0}));
    EXPECT_EQ(e[0].text, "1");
    EXPECT_NEAR(e[1].x.back(), 12.5, 1e-6);
    EXPECT_EQ(e.back().text, "inside");  // y 5 on the border
    // A y step of 0: nothing written, the file box comes back.
    std::filesystem::remove(path("plot.lin"));
    // g_set stays true, so the dialog now answers all zeros, the step included.
    g_limits = {};
    // A completed export leaves this switch false, as the first test shows; setting it to true
    // here makes visible that a cancelled one keeps the caller's value.
    LINEFILES.binary = true;
    ISOOTHED(name, x, y, 100, xs, ys, 2000, cancelled, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(std::filesystem::exists(path("plot.lin")));
    EXPECT_TRUE(LINEFILES.binary);
}

TEST_F(DiagramExport, TimeGraphAndSideFiles) {
    diagram("*tdim: k 15.03.1987");
    int32_t index = 0, status = 0;
    // The legend lines are taken from this area of the store, which SetUp opened; the export
    // writes them to the .leg file next to the plot.
    MEMDEF(ARR::isoleg, 1, 72, 2, 0, 0, 0, index, status);
    MEMWC1(index, FIXEDTEXT::fit("legend 1", 72), 1, 1, status);
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the export runs.
    std::ofstream(path("plot.edt")) << "stale";
    std::string name = path("plot.lin");
    bool cancelled = false;
    ISOOTHEG(name, x, y, 100, xs, ys, 2000, cancelled, status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> comments;
    read(path("plot.lin"), &comments);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], "*tdim: k 01.01.2000");
    EXPECT_FALSE(std::filesystem::exists(path("plot.edt")));  // the stale layer file went
    std::ifstream leg(path("plot.leg"));
    std::string line;
    std::getline(leg, line);
    // If the legend file could not be opened, line stays empty and the comparison fails without an
    // exception, since substr from 0 is valid on an empty string.
    EXPECT_EQ(line.substr(0, 8), "legend 1");
    EXPECT_EQ(GETENCODL(0.5f).substr(0, 8), "0.500000");
    // Zero is encoded with a leading blank, whereas 0.5 starts with its first digit, so only
    // trailing blanks may be trimmed here.
    EXPECT_EQ(FIXEDTEXT::trimRight(GETENCODL(0.0f)), " 0.000000");
}

}  // namespace
