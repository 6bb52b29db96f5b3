// The show-and-ask wrappers: the plot file name derived from the graphic,
// the display through the dispatcher (a stand-in viewer here), the save
// through the save-as routine with the file box answered by the test, the
// graphic file written and read back, the offer to show the map once
// more, "dummy" and the File menu's requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/display/display_state.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"
#include "foundation/register/arrays.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"

namespace {

using namespace TLV;

struct Seen {
    int32_t shows = 0;
    std::vector<bool> windowMode;        // the window mode flag at every showing
    std::vector<std::string> labelLine;  // line 1 of isolab at every showing ("" none)
    std::vector<std::string> offered;    // names the file box offered
    std::vector<std::string> folders;    // folders it started in
    std::vector<std::string> answers;    // files the box returns, in order ("" cancel)
    int32_t exitCode = 0;                // the screen exit code the viewer leaves
    bool toolRequest = false, saveRequest = false, changed = false;
};
Seen g_seen;

void standInViewer(COMPOSE::GraphicView&, int32_t& status) {
    ++g_seen.shows;
    g_seen.windowMode.push_back(TLVDATA.windowMode);
    const int32_t lab = MEMNR(ARR::isolab);
    std::string line;
    if (lab != 0) {
        line.assign(72, ' ');
        MEMRC1(lab, line, 1, 1, status);
        line = FIXEDTEXT::trimRight(line);
    }
    g_seen.labelLine.push_back(line);
    REQUESTS.mouseState = g_seen.exitCode;
    REQUESTS.tool = g_seen.toolRequest;
    REQUESTS.save = g_seen.saveRequest;
    BLOCK.graphicChanged = g_seen.changed;
    status = 0;
}

void standInFileBox(std::string& folder, std::string& name, std::span<const std::string>, std::string& full,
                    int32_t& result) {
    g_seen.offered.push_back(FIXEDTEXT::trimRight(name));
    g_seen.folders.push_back(folder);
    if (g_seen.answers.empty() || g_seen.answers.front().empty()) {
        if (!g_seen.answers.empty()) g_seen.answers.erase(g_seen.answers.begin());
        result = 1;
        return;
    }
    full = g_seen.answers.front();
    g_seen.answers.erase(g_seen.answers.begin());
    result = 0;
}

class ShowAndAsk : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        INSTALL.language = 1;
        openStore(32);
        g_seen = Seen{};
        COMPOSE::resetViewerServices();
        COMPOSE::viewerServices().map = standInViewer;
        COMPOSE::viewerServices().timeGraph = standInViewer;
        COMPOSE::viewerServices().timePlot = standInViewer;
        graphicsServices().saveFile = standInFileBox;
        folder_ = std::make_unique<TestFolder>("showask");
        graphic_ = folder_->file("map1.tlv");
        block();
    }
    void TearDown() override {
        COMPOSE::resetViewerServices();
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // A map block in isoxgraf/isoygraf: its frame and one line.
    void block(const std::vector<std::string>& comments = {}) {
        std::vector<double> xs(2000, 0.0), ys(2000, 0.0);
        LINEFILES.comments = static_cast<int32_t>(comments.size());
        for (size_t k = 0; k < comments.size(); ++k) LINEFILES.comment[k] = FIXEDTEXT::fit(comments[k], 72);
        int32_t position = 0, status = 0;
        const std::vector<double> fx{0, 1000, 1000, 0, 0}, fy{0, 0, 800, 800, 0};
        ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, 2000, status);
        ASSERT_EQ(status, 0);
        const std::vector<double> lx{100, 900}, ly{400, 400};
        ISOBLKWT(xs, ys, position, {2, 1, 12.5f, 2, 0, 0, ""}, lx, ly, 2000, status);
        ASSERT_EQ(status, 0);
        int32_t index = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), status);
            MEMDEF(name, MEMORYMOD::kDouble, 8, 2000, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
            auto view = MEMORYMOD::lockView<double>(name, status);
            ASSERT_EQ(status, 0);
            const auto& from = name == std::string(ARR::isoxgraf) ? xs : ys;
            std::copy(from.begin(), from.end(), view.begin());
        }
        LINEFILES.comments = 0;
    }
    void showCont(const std::string& plotFile, bool withLabels, int32_t& status) {
        status = -1;
        DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(graphic_, 256), FIXEDTEXT::fit(plotFile, 256), lx_, ly_, 100,
                               withLabels, status);
    }

    std::unique_ptr<TestFolder> folder_;
    std::string graphic_;
    std::vector<double> lx_ = std::vector<double>(100, 0.0), ly_ = std::vector<double>(100, 0.0);
};

TEST(PlotFileName, FromTheGraphicOrThePlotFileName) {
    INSTALL.pathSeparator = '/';
    struct Case {
        std::string graphic, plot, file, base;
        bool ok;
    };
    const Case cases[] = {
        {"/proj/out/map1.tlv", "", "/proj/out/map1.plt", "map1", true},
        {"/proj/out/map1.tlv", "/other/x.gl2", "/other/x.plt", "x", true},
        {"map1.tlv", "", "map1.plt", "map1", true},
        {"/p/a.b/c.lin", "", "/p/a.b/c.plt", "c", true},
        {"abc", "", "abc.plt", "abc", true},  // no extension to replace
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        std::string file, base;
        EXPECT_EQ(DISPLAY::plotFileName(FIXEDTEXT::fit(c.graphic, 256), c.plot, file, base), c.ok) << c.graphic;
        if (!c.ok) continue;
        EXPECT_EQ(FIXEDTEXT::trimRight(file), c.file) << c.graphic;
        EXPECT_EQ(base.size(), 32u);
        EXPECT_EQ(FIXEDTEXT::trimRight(base), c.base) << c.graphic;
    }
}

TEST_F(ShowAndAsk, ShowsSavesAndShowsOnceMoreWithoutTheTitleBlock) {
    // First showing: saved as a graphic file, then the box is cancelled;
    // "once more": yes; second showing: nothing saved, so no question.
    const std::string saved = folder_->file("saved.tlv");
    g_seen.answers = {saved, "", ""};
    screen().answer(true);
    TLVDATA.windowMode = false;
    int32_t status = 0;
    showCont("", false, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.shows, 2);
    // The box started in the graphic's folder and offered its base name.
    ASSERT_GE(g_seen.offered.size(), 1u);
    EXPECT_EQ(g_seen.offered[0], "map1");
    // The second showing has the title block suppressed again.
    ASSERT_EQ(g_seen.labelLine.size(), 2u);
    EXPECT_EQ(g_seen.labelLine[1], "no label and legend");
    // Messages in boxes during the first showing only; the flag restored.
    EXPECT_EQ(g_seen.windowMode, (std::vector<bool>{true, false}));
    EXPECT_FALSE(TLVDATA.windowMode);
    // The one question asked was the offer to show again.
    std::vector<std::string> questions;
    for (const auto& d : screen().dialogs) questions.push_back(d.question);
    EXPECT_EQ(std::count(questions.begin(), questions.end(), "Do you want to see the graphic once more?"), 1);
    // The graphic file was written (its layout is the writer's, tested there).
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_GT(std::filesystem::file_size(saved), 0u);
    EXPECT_EQ(FIXEDTEXT::trimRight(graphicFileName()), graphic_);
}

TEST_F(ShowAndAsk, NoToOnceMoreEndsAfterTheFirstShowing) {
    g_seen.answers = {folder_->file("saved.tlv"), ""};
    screen().answer(false);
    int32_t status = 0;
    showCont("", true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.shows, 1);
    EXPECT_TRUE(std::filesystem::exists(folder_->file("saved.tlv")));
}

TEST_F(ShowAndAsk, NothingSavedMeansNoOfferToShowAgain) {
    g_seen.answers = {""};
    int32_t status = 0;
    showCont("", true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.shows, 1);
    EXPECT_EQ(g_seen.offered.size(), 1u);
    EXPECT_TRUE(screen().dialogs.empty());
}

TEST_F(ShowAndAsk, DummyShowsOnlyAndAsksNothingEvenWhenChanged) {
    g_seen.exitCode = 3;
    g_seen.changed = true;
    int32_t status = 0;
    showCont("dummy", true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.shows, 1);
    EXPECT_TRUE(g_seen.offered.empty());
    EXPECT_TRUE(screen().dialogs.empty());
}

TEST_F(ShowAndAsk, FileToolEndsWithoutSavingUnlessTheChangedGraphicIsToBeSaved) {
    // Tool... on an unchanged graphic: finished, nothing offered.
    g_seen.exitCode = 3;
    g_seen.toolRequest = true;
    int32_t status = 0;
    showCont("", true, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(g_seen.offered.empty());
    // Tool... on a changed graphic, "yes" to saving it: the save step runs.
    g_seen = Seen{};
    g_seen.exitCode = 3;
    g_seen.toolRequest = true;
    g_seen.changed = true;
    g_seen.answers = {""};
    screen().answer(true);
    showCont("", true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.offered.size(), 1u);
    ASSERT_FALSE(screen().dialogs.empty());
    EXPECT_EQ(screen().dialogs.front().question, "Do you want to save the changed graphics?");
}

TEST_F(ShowAndAsk, SaveFromTheFileMenuIsNotAskedAbout) {
    g_seen.exitCode = 3;
    g_seen.saveRequest = true;
    g_seen.changed = true;
    g_seen.answers = {""};
    int32_t status = 0;
    showCont("", true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.offered.size(), 1u);
    for (const auto& d : screen().dialogs) EXPECT_NE(d.question, "Do you want to save the changed graphics?");
}

TEST_F(ShowAndAsk, PlotWithoutShowingSavesAMapAndReturnsAtOnce) {
    DISPLAY::VIEW.plotWithoutShowing = true;
    g_seen.answers = {folder_->file("batch.tlv"), ""};
    int32_t status = 0;
    showCont("", true, status);
    DISPLAY::VIEW.plotWithoutShowing = false;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.shows, 0);
    EXPECT_TRUE(std::filesystem::exists(folder_->file("batch.tlv")));
    EXPECT_TRUE(screen().dialogs.empty() ||
                screen().dialogs.back().question != "Do you want to see the graphic once more?");
}

TEST_F(ShowAndAsk, ATimeGraphIsNeverOfferedAgain) {
    block({"*tdim: d"});
    g_seen.answers = {""};
    int32_t status = 0;
    DISPLAY::ISOGSHOW(FIXEDTEXT::fit(folder_->file("well.lin"), 256), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_seen.shows, 1);
    for (const auto& d : screen().dialogs) EXPECT_NE(d.question, "Do you want to see the graphic once more?");
}

TEST_F(ShowAndAsk, AFailingDisplayEndsTheWrapperWithItsStatus) {
    COMPOSE::viewerServices().map = [](COMPOSE::GraphicView&, int32_t& st) { st = 5; };
    int32_t status = 0;
    showCont("", true, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "isopshow");
    EXPECT_TRUE(g_seen.offered.empty());
}

}  // namespace
