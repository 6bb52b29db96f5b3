// The graphic block written back as a layered file set: a spooled graphic
// saved under a new name (every layer in its file, the frame on the window,
// label and legend files), clipped to a chosen window, with deactivated
// layers left out or kept by the user's answers, a section with its
// exaggeration, an empty window; the temporary set of a plot export and the
// block spooled anew from it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/plan_graphic_fixture.h"
#include "tests/support/test_folder.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/linwrite.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"

namespace {

using namespace TLV;

struct Element {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text, layer;
    std::vector<double> x, y;
    std::vector<std::string> comments;
};

double g_window[4];

class LayeredWriter : public PlanGraphicFixture {
  protected:
    LayeredWriter() : PlanGraphicFixture("linwrite") {}
    void SetUp() override {
        PlanGraphicFixture::SetUp();
        if (HasFatalFailure()) return;
        // The graphic with its labels.
        writePlan();
        text("plan.lab", "+a\nn\nn\nn\n+b\nn\nn\nn\nn\nn\nn\nn\nn\n+c\nn\nn\n+d\nn\n+e\nn\n+f\n");
        spool();
    }
    void TearDown() override {
        graphicsServices().planLimits = nullptr;
        PlanGraphicFixture::TearDown();
    }
    std::vector<Element> file(const std::string& name) {
        std::vector<Element> out;
        std::string n = name;
        for (int g = 0; g < 100; ++g) {
            Element e;
            e.x.assign(50, 0.0);
            e.y.assign(50, 0.0);
            int32_t status = 0;
            ISOBLNRD(n, e.np, e.pen, e.value, e.first, e.second, e.kind, e.text, e.x, e.y, status);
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
    std::vector<std::string> texts(const std::string& name) {
        std::vector<std::string> t;
        for (const auto& e : file(name)) t.push_back(e.text);
        return t;
    }
};

TEST_F(LayeredWriter, SavedGraphicHasEveryLayerInItsFile) {
    BLOCK.batchOutput = true;  // the whole drawing, no dialogs
    std::string name = path("out.lin");
    int32_t status = -1;
    LINWRITE(name, x, y, 100, xs, ys, 3000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, path("out.leg"));  // the last name formed
    auto lin = file(path("out.lin"));
    ASSERT_EQ(lin.size(), 2u);
    EXPECT_EQ(lin[0].x, (std::vector<double>{0, 100, 100, 0, 0}));
    EXPECT_EQ(lin[0].comments.front(), "*title: Heads");
    EXPECT_EQ(lin[1].text, "contour");
    EXPECT_EQ(texts(path("out.bln")), std::vector<std::string>{"boundary"});
    EXPECT_EQ(file(path("out.bln"))[0].layer, "wells");
    EXPECT_EQ(texts(path("out.peg")), (std::vector<std::string>{"gauge A", "gauge B"}));
    std::ifstream leg(path("out.leg"));
    std::string first;
    std::getline(leg, first);
    EXPECT_EQ(first.substr(0, 10), "legend one");
    EXPECT_TRUE(std::filesystem::exists(path("out.lab")));
    EXPECT_TRUE(std::filesystem::exists(path("out.lay")));

    // The saved set spools back to the same drawing.
    bool done = true;
    std::vector<double> xs2(3000), ys2(3000);
    ISOBLNSP(path("out.lin"), 0, 0, 0, 0, done, {x, y, 100, xs2, ys2, 3000}, status);
    ASSERT_EQ(status, 0);
}

// The staging folder of a save goes as soon as the set is in place: while
// the "saved" box is shown nothing ".staged." is left beside the set, and
// the set is the new one already.
TEST_F(LayeredWriter, NoStagingFolderIsLeftOnceTheSetIsInPlace) {
    graphicsServices().planLimits = [](const double*, double window[4], int32_t& status) {
        window[0] = 0, window[1] = 100, window[2] = 0, window[3] = 50;
        status = 0;
    };
    const std::filesystem::path folder = std::filesystem::path(path("saved.lin")).parent_path();
    auto staged = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind(".staged.", 0) == 0) found.push_back(e.path().filename().string());
        return found;
    };
    std::vector<std::string> whileShown;
    bool sawBox = false, setInPlace = false;
    screen().onBox = [&](const ScreenRecorder::Box& box) {
        if (box.text.find("saved.lin saved") == std::string::npos) return;
        sawBox = true;
        whileShown = staged();
        setInPlace = std::filesystem::exists(path("saved.lin")) && std::filesystem::exists(path("saved.bln"));
    };
    std::string name = path("saved.lin");
    int32_t status = -1;
    LINWRITE(name, x, y, 100, xs, ys, 3000, status);
    screen().onBox = nullptr;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(sawBox);
    EXPECT_TRUE(setInPlace);
    EXPECT_EQ(whileShown, std::vector<std::string>{});
    EXPECT_EQ(staged(), std::vector<std::string>{});
    EXPECT_EQ(file(path("saved.lin"))[0].x, (std::vector<double>{0, 100, 100, 0, 0}));
}

TEST_F(LayeredWriter, ClippedToTheChosenWindowAndEmptyWindows) {
    graphicsServices().planLimits = [](const double*, double window[4], int32_t& status) {
        std::copy(g_window, g_window + 4, window);
        status = 0;
    };
    g_window[0] = 20;
    g_window[1] = 100;
    g_window[2] = 0;
    g_window[3] = 50;
    std::string name = path("cut.lin");
    int32_t status = -1;
    LINWRITE(name, x, y, 100, xs, ys, 3000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file(path("cut.lin"))[0].x, (std::vector<double>{20, 100, 100, 20, 20}));
    EXPECT_EQ(texts(path("cut.peg")), (std::vector<std::string>{"gauge A", "gauge B"}));  // 20 on the edge
    EXPECT_EQ(file(path("cut.bln"))[0].x.front(), 20.0);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("cut.lin saved"), std::string::npos);
    g_window[0] = 20.5;
    LINWRITE(name = path("cut2.lin"), x, y, 100, xs, ys, 3000, status);
    EXPECT_EQ(texts(path("cut2.peg")), std::vector<std::string>{"gauge B"});

    // An empty window: nothing written, status 0.
    g_window[1] = g_window[0];
    name = path("none.lin");
    LINWRITE(name, x, y, 100, xs, ys, 3000, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(path("none.lin")));
}

TEST_F(LayeredWriter, DeactivatedLayersByTheAnswers) {
    BLOCK.batchOutput = true;
    LAYERS.count = 2;
    LAYERS.names[0] = FIXEDTEXT::fit("coordinates", 32);
    LAYERS.names[1] = FIXEDTEXT::fit("wells", 32);
    LAYERS.visible[0] = true;
    LAYERS.visible[1] = false;
    struct Case {
        std::vector<bool> answers;
        bool written;
        std::string lay;
    };
    const std::string hidden = FIXEDTEXT::fit("wells", 32) + " i\r\n";
    for (const Case& c : {Case{{false}, false, hidden}, Case{{true, true}, false, ""}, Case{{true, false}, true, hidden}}) {
        for (bool a : c.answers) screen().answer(a);
        std::string name = path("d.lin");
        int32_t status = -1;
        LINWRITE(name, x, y, 100, xs, ys, 3000, status);
        ASSERT_EQ(status, 0);
        // The boundary line lies on the layer wells.
        EXPECT_EQ(texts(path("d.bln")) == std::vector<std::string>{"boundary"}, c.written);
        std::ifstream in(path("d.lay"), std::ios::binary);
        const std::string lay((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(lay.find(hidden) != std::string::npos, !c.lay.empty());
        EXPECT_EQ(LAYERS.count.load(), 2);  // given back
    }
}

// Saving over the graphic's own file set replaces it whole; a write that
// fails half way (a ".lin" layer that does not begin with its frame) leaves
// the old set as it was.
TEST_F(LayeredWriter, OldSetReplacedOnlyWhenTheNewOneIsComplete) {
    BLOCK.batchOutput = true;
    std::string name = path("plan.lin");
    int32_t status = -1;
    LINWRITE(name, x, y, 100, xs, ys, 3000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(texts(path("plan.peg")), (std::vector<std::string>{"gauge A", "gauge B"}));
    std::ifstream before(path("plan.bln"), std::ios::binary);
    const std::string bln((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    // A block whose lin layer lost its frame.
    text("broken.lin", "*title: x\n    5   1 -1.0E+38   0   0   0\n 0 0\n 1 0\n 1 1\n 0 1\n 0 0\n");
    std::vector<double> bx(3000), by(3000);
    int32_t p = 0;
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*file: " + path("x.bln"), 72);
    ISOBLKWT(bx, by, p, {5, 1, -1e38f, 0, 0, 0, ""}, std::vector<double>{0, 9, 9, 0, 0},
             std::vector<double>{0, 0, 9, 9, 0}, 3000, status);
    ISOBLKWT(bx, by, p, {2, 1, -1e38f, 0, 0, 0, "b"}, std::vector<double>{1, 2}, std::vector<double>{1, 2},
             3000, status);
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*file: " + path("x.lin"), 72);
    ISOBLKWT(bx, by, p, {2, 1, 4.0f, 0, 0, 0, "not a frame"}, std::vector<double>{1, 2},
             std::vector<double>{1, 2}, 3000, status);
    BLOCK.blockLength = p;
    name = path("plan.lin");
    LINWRITE(name, x, y, 100, bx, by, 3000, status);
    EXPECT_GT(status, 0);
    std::ifstream after(path("plan.bln"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), bln);
    EXPECT_EQ(texts(path("plan.peg")), (std::vector<std::string>{"gauge A", "gauge B"}));
    for (const auto& entry : std::filesystem::directory_iterator(path("")))
        EXPECT_EQ(entry.path().filename().string().find("new~"), std::string::npos) << entry.path();
}

TEST_F(LayeredWriter, TemporarySetOfAPlotExport) {
    int32_t status = -1;
    DRAW.verticalExaggeration = 1.0f;
    LINWRITMP(50, 100, 0, 50, 1.0f, x, y, 100, xs, ys, 3000, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(path("tmp/kso.lin")));
    EXPECT_EQ(texts(path("tmp/kso.peg")), std::vector<std::string>{"gauge B"});
    // The block now holds the clipped drawing.
    int32_t p = 0;
    TLV::BlockElement element;
    ISOBLKRD(xs, ys, p, element, x, y, 100, status);
    EXPECT_EQ(x[0], 50.0);
    // An empty window still takes the export's exaggeration.
    LINWRITMP(50, 50, 0, 50, 2.5f, x, y, 100, xs, ys, 3000, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(DRAW.verticalExaggeration, 2.5f);
}

}  // namespace

// The transforming pass (the datum transformation's writer): every point
// through the transformation and rounded to 0.001, the frame rebuilt as the
// rectangle around the transformed corners, each element clipped to it, no
// window dialog and no layer visibility file. The transformation here is
// x -> x^2/100 + 0.0004, y -> 2y + 0.0006 (the frame keeps its place in x).
TEST_F(LayeredWriter, TransformedSetClippedToTheTransformedFrame) {
    text("plan.peg", "    1   1 -1.0E+38   4   1   2                    on the edge\n 100 20\n"
                     "    1   1 -1.0E+38   4   1   2                    beyond\n 101 20\n"
                     "    1   1 -1.0E+38   4   1   2                    inside\n 50 20\n");
    spool();
    const std::vector<double> blockX = xs, blockY = ys;
    BLOCK.batchOutput = true;
    graphicsServices().planLimits = [](const double*, double*, int32_t& status) {
        ADD_FAILURE() << "no window dialog";
        status = 0;
    };
    int32_t calls = 0;
    const PointTransform t = [&calls](double& px, double& py) {
        ++calls;
        px = px * px / 100.0 + 0.0004;
        py = 2.0 * py + 0.0006;
    };
    std::string name = path("moved.lin");
    int32_t status = -1;
    LINWRITETR(name, t, x, y, 100, xs, ys, 3000, status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(calls, 0);
    // The block stays as it was (its slots are bit patterns: compared as
    // bytes).
    EXPECT_EQ(std::memcmp(xs.data(), blockX.data(), xs.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(ys.data(), blockY.data(), ys.size() * sizeof(double)), 0);
    const auto lin = file(path("moved.lin"));
    ASSERT_EQ(lin.size(), 2u);
    // 0.0004 rounds away, 0.0006 to 0.001.
    EXPECT_EQ(lin[0].x, (std::vector<double>{0.0, 100.0, 100.0, 0.0, 0.0}));
    EXPECT_EQ(lin[0].y, (std::vector<double>{0.001, 0.001, 100.001, 100.001, 0.001}));
    EXPECT_EQ(lin[1].text, "contour");
    EXPECT_EQ(lin[1].x, (std::vector<double>{1.0, 81.0}));
    EXPECT_EQ(lin[1].y, (std::vector<double>{20.001, 80.001}));
    // The gauge on the edge stays, the one beyond it (101^2/100 = 102.01)
    // goes.
    EXPECT_EQ(texts(path("moved.peg")), (std::vector<std::string>{"on the edge", "inside"}));
    const auto peg = file(path("moved.peg"));
    EXPECT_EQ(peg[1].x, (std::vector<double>{25.0}));
    EXPECT_FALSE(std::filesystem::exists(path("moved.lay")));
    EXPECT_TRUE(std::filesystem::exists(path("moved.lab")));
    // A transformation that folds the frame onto a line writes nothing.
    const PointTransform flat = [](double& px, double&) { px = 7.0; };
    name = path("flat.lin");
    LINWRITETR(name, flat, x, y, 100, xs, ys, 3000, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(path("flat.lin")));
    EXPECT_FALSE(std::filesystem::exists(path("flat.peg")));
}

// The question before invisible layers are dropped: two "yes" drop them,
// a "no" at either question writes everything; a list of more layers than
// it can name says how many it leaves out.
TEST_F(LayeredWriter, TransformedSetAndItsInvisibleLayers) {
    BLOCK.batchOutput = true;
    const PointTransform same = [](double&, double&) {};
    LAYERS.count = 2;
    LAYERS.names[0] = FIXEDTEXT::fit("coordinates", 32);
    LAYERS.names[1] = FIXEDTEXT::fit("wells", 32);
    LAYERS.visible[0] = true;
    LAYERS.visible[1] = false;
    struct Case {
        std::vector<bool> answers;
        bool written;
    };
    for (const Case& c : {Case{{false}, true}, Case{{true, true}, false}, Case{{true, false}, true}}) {
        screen().boxes.clear();
        for (bool a : c.answers) screen().answer(a);
        std::string name = path("t.lin");
        int32_t status = -1;
        LINWRITETR(name, same, x, y, 100, xs, ys, 3000, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(texts(path("t.bln")) == std::vector<std::string>{"boundary"}, c.written);
        ASSERT_FALSE(screen().boxes.empty());
        EXPECT_EQ(screen().boxes[0].title, "Invisible layers are deleted");
        EXPECT_EQ(LAYERS.count.load(), 2);
    }
    // 21 invisible layers: 18 named, the list says 3 more.
    LAYERS.count = 22;
    for (int32_t k = 1; k < 22; ++k) {
        LAYERS.names[static_cast<size_t>(k)] = FIXEDTEXT::fit("layer" + std::to_string(k), 32);
        LAYERS.visible[static_cast<size_t>(k)] = false;
    }
    screen().boxes.clear();
    screen().answer(false);
    std::string name = path("t.lin");
    int32_t status = -1;
    LINWRITETR(name, same, x, y, 100, xs, ys, 3000, status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(screen().boxes.empty());
    const std::string& shown = screen().boxes[0].text;
    EXPECT_NE(shown.find("layer18"), std::string::npos);
    EXPECT_EQ(shown.find("layer19"), std::string::npos);
    EXPECT_NE(shown.find("... and 3 more invisible layers"), std::string::npos) << shown;
    LAYERS.count = 0;
}
