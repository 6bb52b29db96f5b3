// Tool Tlvpoint's path lines written over those of an earlier run, with a
// write error at every step of writing them (the text table, the records
// and shapes, the last record and the header updates of the close, the
// syncs and renames) and with a kill at every step: a failed write leaves
// the earlier shapefile byte for byte, says which file could not be
// written and leaves nothing beside it; a kill leaves the earlier shapefile
// or the new one, whole, once the folder is tidied as the next start of
// either program tidies it. The points table written where an earlier run
// wrote a shapefile replaces the shapefile as a set: a kill leaves the
// earlier shapefile whole or the points table alone, never the earlier
// shapes beside the new table.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "tests/support/path_walk_fixture.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/tool_tables.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/tools/parameters/tlvpoint.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// Two particles over seven days: one drifting 30 m a day in x from
// (x0, 200), one in three dimensions moving 3 and 4 m a step in layer 2.
std::vector<double> positions(double x0) {
    std::vector<double> p(4 * 2 * 7, 0.0);
    for (int32_t j = 0; j < 7; ++j) {
        const double a[4] = {1.0, x0 + 30.0 * j, 200.0, -1e38}, b[4] = {2.0, 10.0 + 3.0 * j, 20.0 + 4.0 * j, 5.0};
        for (int32_t c = 0; c < 4; ++c) {
            p[static_cast<size_t>(8 * j + c)] = a[c];
            p[static_cast<size_t>(8 * j + 4 + c)] = b[c];
        }
    }
    return p;
}

class TlvpointFaults : public PathWalkFixture {
  protected:
    void SetUp() override {
        PathWalkFixture::SetUp();
        out_.dates = true;
        for (int j = 0; j < 7; ++j) times_.push_back(86400.0 * j);
    }
    int32_t walk(double x0, bool shapefile) {
        out_.shapefile = shapefile;
        int32_t status = -1;
        TLVWALK(timedWalk(positions(x0), 4, 2), out_, status);
        return status;
    }
    // The files of the path lines' set (the text table aside).
    WRITESWEEP::Contents set() const {
        WRITESWEEP::Contents c = WRITESWEEP::contents(save_);
        for (auto it = c.begin(); it != c.end();)
            it = it->first.rfind("wascii.", 0) == 0 && it->first != "wascii.txt" ? std::next(it) : c.erase(it);
        return c;
    }
    void restore(const WRITESWEEP::Contents& files) {
        for (const auto& e : fs::directory_iterator(save_))
            if (e.path().filename().string().rfind("wascii", 0) == 0 || e.path().filename().string().front() == '.')
                fs::remove_all(e.path());
        for (const auto& [name, bytes] : files) writeContent(save_ / name, bytes);
        WRITESWEEP::clearTraceback();
    }
};

TEST_F(TlvpointFaults, AWriteErrorAtEveryStepLeavesTheEarlierShapefile) {
    ASSERT_EQ(walk(100.0, true), 0);
    const WRITESWEEP::Contents earlierFiles = WRITESWEEP::contents(save_), earlier = set();
    ASSERT_EQ(earlier.size(), 3u) << ::testing::PrintToString(earlier);
    const std::string text = save_.string();
    const auto steps = WRITESWEEP::stepsOf(text, [&] { ASSERT_EQ(walk(400.0, true), 0); });
    const WRITESWEEP::Contents fresh = set();
    ASSERT_EQ(fresh.size(), 3u);
    // The shapes moved; the attributes (lengths and times) are the same.
    ASSERT_NE(fresh.at("wascii.shp"), earlier.at("wascii.shp"));
    // The close writes the last record and rewrites the headers: writes
    // of the staged shapefile after its shapes, each a step of its own.
    size_t staged = 0;
    for (const auto& s : steps) staged += s.kind == "write" && s.path.find(".staged.") != std::string::npos;
    EXPECT_GE(staged, 6u);
    // The text table is closed after the shapefile is in place: a failure
    // from the shapefile's last rename on leaves the new shapefile.
    size_t placed = 0;
    for (size_t k = 0; k < steps.size(); ++k)
        if (steps[k].kind == "rename" && fs::path(steps[k].path).stem() == "wascii" &&
            fs::path(steps[k].path).extension() != ".txt")
            placed = k + 1;
    ASSERT_GT(placed, 0u);
    int32_t status = 0;
    size_t boxes = 0;
    const auto shown = [&](const std::string& text) {
        const std::vector<std::string> texts = boxTexts();
        for (size_t k = boxes; k < texts.size(); ++k)
            if (texts[k].find(text) != std::string::npos) return true;
        return false;
    };
    WRITESWEEP::failEachStep(
        text, steps,
        [&] {
            restore(earlierFiles);
            boxes = boxTexts().size();
        },
        [&] { status = walk(400.0, true); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            if (shown("Error during attempt to create")) {
                // The shapefile could not be made (its headers written at
                // the start): the tool says so and ends, as it does, with
                // status 0; nothing of the earlier shapefile changed.
                EXPECT_EQ(status, 0) << where;
                EXPECT_TRUE(set() == earlier) << where;
            } else if (status == 0 || step.kind == "rename" || step.kind == "unlink") {
                // A rename that failed midway leaves the set to the tidying.
                SAFEFILE::tidyFolder(save_.string());
                const WRITESWEEP::Contents now = set();
                EXPECT_TRUE(now == fresh || (status > 0 && now == earlier)) << where;
            } else {
                EXPECT_EQ(status, 1) << where;
                EXPECT_TRUE(set() == earlier || (at > placed && set() == fresh))
                    << where << ": the earlier shapefile was changed";
                EXPECT_TRUE(shown("I/O-error during write")) << where << ::testing::PrintToString(boxTexts());
            }
            EXPECT_EQ(WRITESWEEP::leftBehind(save_), std::vector<std::string>{}) << where;
        });
    // The next run, on a disk with room, writes the new shapefile, which
    // shapelib reads back whole.
    restore(earlierFiles);
    ASSERT_EQ(walk(400.0, true), 0);
    EXPECT_EQ(set(), fresh);
    const SHAPELIBFILES::Opened lines((save_ / "wascii").string());
    ASSERT_NE(lines.shp, nullptr);
    ASSERT_NE(lines.dbf, nullptr);
    // The drifting particle: 6 segments of 30 m; the other: 6 of 5 m.
    EXPECT_EQ(lines.shapes, 12);
    EXPECT_EQ(DBFGetRecordCount(lines.dbf), 12);
    EXPECT_NEAR(DBFReadDoubleAttribute(lines.dbf, 5, DBFGetFieldIndex(lines.dbf, "S")), 180.0, 1e-3);
}

TEST_F(TlvpointFaults, AKillAtEveryStepLeavesTheEarlierOrTheNewShapefile) {
    ASSERT_EQ(walk(100.0, true), 0);
    const WRITESWEEP::Contents earlierFiles = WRITESWEEP::contents(save_), earlier = set();
    const std::string text = save_.string();
    const auto steps = WRITESWEEP::stepsOf(text, [&] { ASSERT_EQ(walk(400.0, true), 0); });
    const WRITESWEEP::Contents fresh = set();
    ASSERT_NE(fresh, earlier);
    WRITESWEEP::killAtEachStep(
        text, steps, [&] { restore(earlierFiles); }, [&] { walk(400.0, true); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            WRITESWEEP::expectTidiedToOneOf(save_, {&earlier, &fresh}, at, step, [&] { return set(); });
        });
}

TEST_F(TlvpointFaults, APointsTableReplacesAnEarlierShapefileAsASet) {
    ASSERT_EQ(walk(100.0, true), 0);
    const WRITESWEEP::Contents earlierFiles = WRITESWEEP::contents(save_), earlier = set();
    ASSERT_EQ(earlier.size(), 3u);
    const std::string text = save_.string();
    const auto steps = WRITESWEEP::stepsOf(text, [&] { ASSERT_EQ(walk(400.0, false), 0); });
    // The points table alone: the earlier shapes would take it for theirs.
    const WRITESWEEP::Contents fresh = set();
    ASSERT_EQ(fresh.size(), 1u) << ::testing::PrintToString(fresh);
    EXPECT_EQ(tooltables::readWithShapelib(save_ / "wascii.dbf").size(), 14u);
    WRITESWEEP::killAtEachStep(
        text, steps, [&] { restore(earlierFiles); }, [&] { walk(400.0, false); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            WRITESWEEP::expectTidiedToOneOf(save_, {&earlier, &fresh}, at, step, [&] { return set(); });
        });
    // A write error at any step leaves the earlier shapefile whole.
    int32_t status = 0;
    WRITESWEEP::failEachStep(
        text, steps, [&] { restore(earlierFiles); }, [&] { status = walk(400.0, false); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            SAFEFILE::tidyFolder(save_.string());
            const WRITESWEEP::Contents now = set();
            EXPECT_TRUE(now == fresh || (status > 0 && now == earlier)) << WRITESWEEP::where(at, step);
        });
}

}  // namespace
