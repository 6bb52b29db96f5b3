// A graphic saved as a layered file set over the set an earlier save left
// under that name, with a write error at every step of writing it (every
// layer file, its syncs and renames) and with a kill at every step: a failed
// write leaves the earlier set byte for byte and nothing beside it, a kill
// leaves the earlier set or the new one, whole, once the folder is tidied as
// the next start of either program tidies it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/linwrite.h"
#include "toolbox/graphics/tlv_isoblnsp.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class LayeredWriterFaults : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>("linwrite_faults");
        fs::create_directories(path("tmp"));
        std::ofstream(path("filname")) << "geotmp   " << path("tmp") << "\n";
        setCatalogueFolder(folder_->file(""));
        ERRORLOGMOD::state().noRepeats = true;
        LINEFILES.binary = false;
        BLOCK.topography = false;
        BLOCK.batchOutput = true;  // the whole drawing, no dialogs
        graphic("gauge A");
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // The graphic: a frame and a contour, a boundary, two gauges (the first
    // named as given), a legend; spooled into the block.
    void graphic(const std::string& gauge) {
        text("plan.lin",
             "*title: Heads\n    5   1 -1.00000E+38   0   0   0\n 0 0\n 100 0\n 100 50\n 0 50\n 0 0\n"
             "    2   1  5.00000E+00   3   0   0                    contour\n 10 10\n 90 40\n");
        text("plan.bln", "    0   0  0.0 0 0 -1                             wells\n"
                         "    3   1 -1.0E+38   2   0   0                    boundary\n 0 25\n 50 25\n 100 25\n");
        text("plan.peg", "    1   1 -1.0E+38   4   1   2                    " + gauge +
                             "\n 20 20\n    1   1 -1.0E+38   4   1   2                    gauge B\n 60 20\n");
        text("plan.leg", "legend one\nlegend two\n");
        bool done = true;
        int32_t status = -1;
        ISOBLNSP(path("plan.lin"), 0, 0, 0, 0, done, {x, y, 100, xs, ys, 3000}, status);
        ASSERT_EQ(status, 0);
    }
    int32_t save() {
        std::string name = path("saved.lin");
        int32_t status = -1;
        LINWRITE(name, x, y, 100, xs, ys, 3000, status);
        return status;
    }
    // The files of the saved set.
    WRITESWEEP::Contents set() const {
        WRITESWEEP::Contents c = WRITESWEEP::contents(folder_->path());
        for (auto it = c.begin(); it != c.end();) it = it->first.rfind("saved.", 0) == 0 ? std::next(it) : c.erase(it);
        return c;
    }
    void restore(const WRITESWEEP::Contents& files) {
        for (const auto& e : fs::directory_iterator(folder_->path())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("saved.", 0) == 0 || n.front() == '.') fs::remove_all(e.path());
        }
        for (const auto& [name, bytes] : files) writeContent(folder_->path() / name, bytes);
        WRITESWEEP::clearTraceback();
    }
    // The steps on the saved set's files and on its staged files.
    std::string text() const { return path("saved.") + "|" + path(".staged."); }
    std::string path(const std::string& name) const { return folder_->file(name); }
    void text(const std::string& name, const std::string& content) { std::ofstream(path(name)) << content; }
    std::vector<double> xs = std::vector<double>(3000, 0.0), ys = std::vector<double>(3000, 0.0);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(LayeredWriterFaults, AWriteErrorAtEveryStepLeavesTheEarlierSet) {
    ASSERT_EQ(save(), 0);
    const WRITESWEEP::Contents earlier = set();
    ASSERT_GE(earlier.size(), 4u) << ::testing::PrintToString(earlier);
    graphic("gauge C");
    const auto steps = WRITESWEEP::stepsOf(text(), [&] { ASSERT_EQ(save(), 0); });
    const WRITESWEEP::Contents fresh = set();
    ASSERT_NE(fresh.at("saved.peg"), earlier.at("saved.peg"));
    size_t staged = 0;
    for (const auto& s : steps) staged += s.kind == "write" && s.path.find("/.staged.") != std::string::npos;
    EXPECT_GE(staged, 4u) << "the layer files are written in their staging folder";
    int32_t status = 0;
    WRITESWEEP::failEachStep(
        text(), steps, [&] { restore(earlier); }, [&] { status = save(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            if (status == 0 || step.kind == "rename" || step.kind == "unlink") {
                // A rename that failed midway leaves the set to the tidying.
                SAFEFILE::tidyFolder(folder_->path().string());
                EXPECT_TRUE(set() == fresh || (status > 0 && set() == earlier)) << where;
            } else {
                EXPECT_GT(status, 0) << where;
                EXPECT_TRUE(set() == earlier) << where << ": the earlier set was changed";
            }
            EXPECT_EQ(WRITESWEEP::leftBehind(folder_->path()), std::vector<std::string>{}) << where;
        });
}

TEST_F(LayeredWriterFaults, AKillAtEveryStepLeavesTheEarlierOrTheNewSet) {
    ASSERT_EQ(save(), 0);
    const WRITESWEEP::Contents earlier = set();
    graphic("gauge C");
    const auto steps = WRITESWEEP::stepsOf(text(), [&] { ASSERT_EQ(save(), 0); });
    const WRITESWEEP::Contents fresh = set();
    ASSERT_NE(fresh, earlier);
    WRITESWEEP::killAtEachStep(
        text(), steps, [&] { restore(earlier); }, [&] { save(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            SAFEFILE::tidyFolder(folder_->path().string());
            EXPECT_TRUE(set() == earlier || set() == fresh) << WRITESWEEP::where(at, step);
            EXPECT_EQ(WRITESWEEP::leftBehind(folder_->path()), std::vector<std::string>{})
                << WRITESWEEP::where(at, step);
        });
}

}  // namespace
