// The pit-lake coupling's table and shapefile (PARA) over the ones of an
// earlier coupling, with a write error at every step of writing them (the
// last record and the header updates of the close included, which shapelib
// does not check) and with a kill at every step: a failed write leaves the
// earlier files byte for byte, a message with the reason and nothing beside
// them; a kill leaves the earlier set or the new one whole once the folder
// is tidied, as the next start of either program tidies it.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/pit_coupling_model.h"
#include "tests/support/write_fault_sweep.h"

namespace {

namespace fs = std::filesystem;
using PITCOUPLING::PitElement;
using PITMODEL::Block;

class PitCouplingFaults : public PitCouplingFixture {
  protected:
    // Four elements of one row in the lake; bottom at 70 m plus shift.
    void elements(float shift) {
        Block{4, 1, 1, 4591000.0, 5711000.0, 100.0, {70.0f + shift}, {5.5f}}.install(80.0f);
        for (PitElement& p : PITCOUPLING::data().elements) {
            p.inlake = -1;
            p.zbed = 75.5f;
            p.kf = 2.5e-5f;
        }
    }
    int32_t write() {
        int32_t status = 0;
        PITCOUPLING::WRITECUTPARA(status);
        return status;
    }
};

TEST_F(PitCouplingFaults, AWriteErrorAtEveryStepLeavesTheEarlierTableAndShapes) {
    const fs::path data = PitCouplingFixture::data();
    elements(0.0f);
    ASSERT_EQ(write(), 0);
    const WRITESWEEP::Contents earlier = WRITESWEEP::contents(data);
    ASSERT_EQ(earlier.count("pit1para.dbf") + earlier.count("pit1para.shp") + earlier.count("pit1para.shx"), 3u);
    elements(1.0f);
    int32_t status = 0;
    const auto steps = WRITESWEEP::stepsOf(data.string(), [&] { status = write(); });
    ASSERT_EQ(status, 0);
    const WRITESWEEP::Contents fresh = WRITESWEEP::contents(data);
    ASSERT_NE(fresh, earlier);
    size_t writes = 0;
    for (const auto& s : steps) writes += s.kind == "write";
    EXPECT_GE(writes, 6u) << "the records, the shapes and the headers of all three files";
    WRITESWEEP::failEachStep(
        data.string(), steps,
        [&] {
            for (const auto& [name, bytes] : earlier) writeContent(data / name, bytes);
            WRITESWEEP::clearTraceback();
        },
        [&] { status = write(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            const std::string where = WRITESWEEP::where(at, step);
            const WRITESWEEP::Contents now = WRITESWEEP::contents(data);
            if (status == 0 || step.kind == "rename" || step.kind == "unlink") {
                // A rename failed midway leaves the set to its journal, a
                // step after the set is in place leaves the new set.
                SAFEFILE::tidyFolder(data.string());
                const WRITESWEEP::Contents tidied = WRITESWEEP::contents(data);
                EXPECT_TRUE(tidied == fresh || (status > 0 && tidied == earlier)) << where;
                return;
            }
            EXPECT_TRUE(now == earlier) << where << ": the earlier table and shapes are lost";
            EXPECT_EQ(WRITESWEEP::leftBehind(data), std::vector<std::string>{}) << where;
            const std::string said = boxTexts().empty() ? std::string() : boxTexts().back();
            EXPECT_NE(said.find("pit1para.dbf is not written"), std::string::npos) << where << ": " << said;
            EXPECT_TRUE(said.find(std::strerror(ENOSPC)) != std::string::npos ||
                        said.find(std::strerror(EIO)) != std::string::npos)
                << where << ": " << said;
        });
}

TEST_F(PitCouplingFaults, AKillAtEveryStepLeavesTheEarlierOrTheNewSet) {
    const fs::path data = PitCouplingFixture::data();
    elements(0.0f);
    ASSERT_EQ(write(), 0);
    const WRITESWEEP::Contents earlier = WRITESWEEP::contents(data);
    elements(1.0f);
    const auto steps = WRITESWEEP::stepsOf(data.string(), [&] { write(); });
    const WRITESWEEP::Contents fresh = WRITESWEEP::contents(data);
    WRITESWEEP::killAtEachStep(
        data.string(), steps,
        [&] {
            for (const auto& e : fs::directory_iterator(data)) fs::remove_all(e.path());
            for (const auto& [name, bytes] : earlier) writeContent(data / name, bytes);
        },
        [&] { write(); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            WRITESWEEP::expectTidiedToOneOf(data, {&earlier, &fresh}, at, step);
        });
}

}  // namespace
