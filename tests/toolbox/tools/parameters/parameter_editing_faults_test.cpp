// An editing of display values that touches the global grid's table and the
// magnifier's (Geopara's edits of one editing), with a write error at every
// step of writing them and with a kill at every step: a failed write leaves
// both tables byte for byte, a message and nothing beside them; a kill
// leaves both tables as they were or both edited, once the folder is tidied
// as the next start of either program tidies it; the next editing writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/tools/parameters/isoparrd.h"

namespace {

namespace fs = std::filesystem;
using PARAMETERS::ISOPARASW;

class ParameterEditingFaults : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        data_ = folder_ / "database";
        // The global grid's table and the magnifier's: 4 columns (3 cells
        // and the closing line), 3 rows, 2 layers each.
        tooltables::writeTable(data_ / "projpar0.dbf", tooltables::kDisplayParameterFields,
                               tooltables::displayParameterRows("2.50"));
        tooltables::writeTable(data_ / "projpar1.dbf", tooltables::kDisplayParameterFields,
                               tooltables::displayParameterRows("1.50"));
        PARAMETERS::elementDisplay().codeWidth = 1;
        earlier_ = WRITESWEEP::contents(data_);
    }
    // Edits of both tables, then the end of the editing; its status.
    int32_t editBoth() {
        int32_t status = 0;
        ISOPARASW(0, 2, 1, 1, 0, 3, 12.5f, "spring", status);
        if (status == 0) ISOPARASW(1, 3, 2, 2, 6, 0, 0.05f, "pit", status);
        if (status == 0) ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
        return status;
    }
    void restore() {
        for (const auto& e : fs::directory_iterator(data_)) fs::remove_all(e.path());
        for (const auto& [name, bytes] : earlier_) writeContent(data_ / name, bytes);
        PARAMETERS::resetParameterEditing();
        WRITESWEEP::clearTraceback();
    }
    fs::path data_;
    WRITESWEEP::Contents earlier_;
};

TEST_F(ParameterEditingFaults, BothTablesAreWrittenAtTheEndAsOneSet) {
    int32_t status = 0;
    ISOPARASW(0, 2, 1, 1, 0, 3, 12.5f, "spring", status);
    ASSERT_EQ(status, 0);
    ISOPARASW(1, 3, 2, 2, 6, 0, 0.05f, "pit", status);
    ASSERT_EQ(status, 0);
    // Nothing is written while the user edits, also on the change of table.
    EXPECT_EQ(WRITESWEEP::contents(data_), earlier_);
    ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown("projpar0.dbf... saved"));
    EXPECT_TRUE(boxShown("projpar1.dbf... saved"));
    EXPECT_EQ(tooltables::readWithShapelib(data_ / "projpar0.dbf")[((1 - 1) * 4 + (2 - 1)) * 2].at("asci"), "spring");
    EXPECT_EQ(tooltables::readWithShapelib(data_ / "projpar1.dbf")[((2 - 1) * 4 + (3 - 1)) * 2 + 1].at("asci"), "pit");
}

TEST_F(ParameterEditingFaults, AWriteErrorAtEveryStepLeavesBothTables) {
    const auto steps = WRITESWEEP::stepsOf(data_.string(), [&] { ASSERT_EQ(editBoth(), 0); });
    const WRITESWEEP::Contents edited = WRITESWEEP::contents(data_);
    ASSERT_NE(edited.at("projpar0.dbf"), earlier_.at("projpar0.dbf"));
    ASSERT_NE(edited.at("projpar1.dbf"), earlier_.at("projpar1.dbf"));
    ASSERT_GE(steps.size(), 10u) << "both tables written, synced and renamed";

    int32_t status = 0;
    WRITESWEEP::failEachStep(
        data_.string(), steps, [&] { restore(); }, [&] { status = editBoth(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            if (status == 0 || step.kind == "rename" || step.kind == "unlink") {
                SAFEFILE::tidyFolder(data_.string());
                const WRITESWEEP::Contents now = WRITESWEEP::contents(data_);
                EXPECT_TRUE(now == edited || (status > 0 && now == earlier_)) << where;
                return;
            }
            EXPECT_TRUE(WRITESWEEP::contents(data_) == earlier_) << where << ": a table was changed";
            EXPECT_EQ(WRITESWEEP::leftBehind(data_), std::vector<std::string>{}) << where;
            EXPECT_FALSE(boxTexts().empty()) << where << ": no message";
        });
    // The next editing, on a disk with room, writes both.
    restore();
    ASSERT_EQ(editBoth(), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(WRITESWEEP::contents(data_), edited);
}

TEST_F(ParameterEditingFaults, AKillAtEveryStepLeavesBothTablesOldOrBothEdited) {
    const auto steps = WRITESWEEP::stepsOf(data_.string(), [&] { ASSERT_EQ(editBoth(), 0); });
    const WRITESWEEP::Contents edited = WRITESWEEP::contents(data_);
    WRITESWEEP::killAtEachStep(
        data_.string(), steps, [&] { restore(); }, [&] { editBoth(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            WRITESWEEP::expectTidiedToOneOf(data_, {&earlier_, &edited}, at, step);
        });
}

}  // namespace
