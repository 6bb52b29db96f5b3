// The saved-run driver: the array-file form switched on for the saved
// arrays and put back, the particle files at later output times, and
// hydrograph graphics asked for before the hydrograph files exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/graph_masks.h"
#include "engine/output/output.h"
#include "saved_fixture.h"
#include "foundation/register/stepresults.h"

namespace {

namespace fs = std::filesystem;

class Outsav : public SavedRunFixture {
  protected:
    void SetUp() override {
        SavedRunFixture::SetUp();
        model(2, 1, 1);
        interval(1, 0.0f, 365.0f);
    }
    int32_t outsav(bool initial, const OutputSwitches& switches = kSaveOnly) {
        ERRORLOGMOD::reset();
        int32_t status = -1;
        OUTSAV(initial, switches, status);
        return status;
    }
};

// The saved arrays are array files whatever form the caller had, and the
// caller's form is back afterwards.
TEST_F(Outsav, ArrayFilesForTheSavedRun) {
    INSTALL.binaryArrayFiles = false;
    ASSERT_EQ(outsav(true), 0) << output();
    EXPECT_FALSE(INSTALL.binaryArrayFiles);
    const Loaded h = load("h_0");
    EXPECT_EQ(h.name, "pavha");
    EXPECT_NE(fileContent(save_ / "h_0").substr(0, 1), "*");  // not the text form
}

// The particle positions follow the saved arrays at a later output time,
// never at the initial state.
TEST_F(Outsav, ParticlesAtLaterOutputTimesOnly) {
    doubles("walpoint", {1, 2, 3, 4, 5, 6, 7, 8}, 4, 2);
    writeReals("rwapoint", std::vector<float>(20, 0.5f), 10, 2);
    PARTICLE_COUNTS.randomWalkParticles = 2;
    ASSERT_EQ(outsav(true), 0) << output();
    EXPECT_FALSE(fs::exists(save_ / "wa0"));
    ASSERT_EQ(outsav(false), 0) << output();
    EXPECT_EQ(load("wa365").name, "walpoin");
    EXPECT_EQ(load("wr365").name, "rwapoin");
}

// Hydrograph graphics asked for before any hydrograph file exists: the
// requests are dropped for the run with a warning, and the run goes on.
TEST_F(Outsav, GraphicsWithoutHydrographFiles) {
    GMASKE.allocated = true;
    GMASKE.entries.resize(1);
    MMASKE.allocated = true;
    ASSERT_EQ(outsav(false), 0) << output();
    EXPECT_NE(output().find("The hydrograph-output can only be written when sufficient"), std::string::npos)
        << output();
    EXPECT_FALSE(GMASKE.allocated);
    EXPECT_FALSE(MMASKE.allocated);
    EXPECT_FALSE(fs::exists(GANGTURN::markerFolder() + "veldra.inf"));
    // Without the save switch nothing is looked at.
    GMASKE.allocated = true;
    console_.clear();
    ASSERT_EQ(outsav(false, OutputSwitches{}), 0) << output();
    EXPECT_TRUE(GMASKE.allocated);
}

}  // namespace
