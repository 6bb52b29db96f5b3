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
#include "tests/support/plan_graphic_fixture.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/linwrite.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class LayeredWriterFaults : public PlanGraphicFixture {
  protected:
    LayeredWriterFaults() : PlanGraphicFixture("linwrite_faults") {}
    void SetUp() override {
        PlanGraphicFixture::SetUp();
        if (HasFatalFailure()) return;
        BLOCK.batchOutput = true;  // the whole drawing, no dialogs
        graphic("gauge A");
    }
    // The graphic with its first gauge named as given, spooled into the block.
    void graphic(const std::string& gauge) {
        writePlan(gauge);
        spool();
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
            WRITESWEEP::expectTidiedToOneOf(folder_->path(), {&earlier, &fresh}, at, step,
                                            [&] { return set(); });
        });
}

}  // namespace
