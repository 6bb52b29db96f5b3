// The four tables of the mining progress (tgbfparz, tgbfrast, tgbfrabe and
// the boundary table with its backup) over those of an earlier run of other
// fronts, with a write error at every step of writing them and with a kill
// at every step: a failed write leaves every table byte for byte and
// nothing beside them; a kill leaves the earlier run's tables or the new
// run's, all of one run, once the folder is tidied as the next start of
// either program tidies it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/routine.h"
#include "tests/support/mining_case.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/mining/tgbforts.h"

namespace {

namespace fs = std::filesystem;

class ProgressTablesFaults : public miningcase::CaseFixture {
  protected:
    void SetUp() override {
        CaseFixture::SetUp();
        ASSERT_EQ(run(), 0);
        // The next run's fronts: the pit dug 2 m deeper.
        miningcase::writeProgressTable(data_ + "projtgbf.dbf", 2.0);
        earlier_ = WRITESWEEP::contents(data_);
    }
    // Each run as the tool's first in a session.
    int32_t run() {
        GRID::resetGridDescription();
        MINING::reset();
        return CaseFixture::run();
    }
    void restore() {
        for (const auto& e : fs::directory_iterator(data_)) fs::remove_all(e.path());
        for (const auto& [name, bytes] : earlier_) writeContent(data_ + name, bytes);
        WRITESWEEP::clearTraceback();
    }
    WRITESWEEP::Contents earlier_;
};

TEST_F(ProgressTablesFaults, AWriteErrorAtEveryStepLeavesEveryTable) {
    int32_t status = 0;
    const auto steps = WRITESWEEP::stepsOf(data_, [&] { status = run(); });
    ASSERT_EQ(status, 0);
    const WRITESWEEP::Contents fresh = WRITESWEEP::contents(data_);
    for (const char* name : {"tgbfparz.dbf", "tgbfrast.dbf", "tgbfrabe.dbf", "projrabe.dbf"})
        ASSERT_NE(fresh.at(name), earlier_.at(name)) << name;
    WRITESWEEP::failEachStep(
        data_, steps, [&] { restore(); }, [&] { status = run(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            if (status == 0 || step.kind == "rename" || step.kind == "unlink") {
                SAFEFILE::tidyFolder(data_);
                const WRITESWEEP::Contents now = WRITESWEEP::contents(data_);
                EXPECT_TRUE(now == fresh || (status > 0 && now == earlier_)) << where;
                return;
            }
            EXPECT_GT(status, 0) << where;
            EXPECT_TRUE(WRITESWEEP::contents(data_) == earlier_) << where << ": a table of the earlier run was changed";
            EXPECT_EQ(WRITESWEEP::leftBehind(data_), std::vector<std::string>{}) << where;
        });
}

TEST_F(ProgressTablesFaults, AKillAtEveryStepLeavesTheTablesOfOneRun) {
    const auto steps = WRITESWEEP::stepsOf(data_, [&] { ASSERT_EQ(run(), 0); });
    const WRITESWEEP::Contents fresh = WRITESWEEP::contents(data_);
    int mixed = 0;
    WRITESWEEP::killAtEachStep(
        data_, steps, [&] { restore(); }, [&] { run(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            WRITESWEEP::Contents left = WRITESWEEP::contents(data_);
            for (auto it = left.begin(); it != left.end();)
                it = fresh.count(it->first) != 0 ? std::next(it) : left.erase(it);
            mixed += left != earlier_ && left != fresh;
            WRITESWEEP::expectTidiedToOneOf(data_, {&earlier_, &fresh}, at, step);
        });
    // The kills between the renames leave the tables mixed until the folder
    // is tidied: the journal is what puts the rest in place.
    EXPECT_GT(mixed, 0);
}

}  // namespace
