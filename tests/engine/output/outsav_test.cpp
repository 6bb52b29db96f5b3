// The saved-run driver: the array-file form switched on for the saved
// arrays and put back, the particle files of path lines and of the random
// walk with their labels, and hydrograph graphics asked for before the
// hydrograph files exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geodata.h"
#include "saved_fixture.h"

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
    // Path-line points: 5 values for each of 2 points and 3 levels.
    void pathLines() {
        std::vector<double> points;
        for (int32_t level = 1; level <= 3; ++level)
            for (int32_t point = 1; point <= 2; ++point)
                for (int32_t w = 1; w <= 5; ++w)
                    points.push_back(w == 5 ? 86400.0 * (level + 10) + 3600.0 * point : 100.0 * level + 10.0 * point + w);
        doubles("walpoint", points, 5, 2, 3);
        writeReals("waltim", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, 3, 2);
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
    // The initial call writes no particle files.
    pathLines();
    OUTPUT_RUN.pathLevels = 2;
    ASSERT_EQ(outsav(true), 0) << output();
    EXPECT_FALSE(fs::exists(save_ / "wa0"));
}

// Path lines: the reached levels of every point in single precision and the
// time marks of those levels.
TEST_F(Outsav, PathLines) {
    pathLines();
    OUTPUT_RUN.pathLevels = 2;
    ASSERT_EQ(outsav(false), 0) << output();
    const std::vector<double> points = doubleValues("walpoint");
    const Loaded wa = load("wa365");
    EXPECT_EQ(wa.name, "walpoin");
    EXPECT_EQ(wa.dims, (std::array<int32_t, 4>{5, 2, 2, 0}));
    ASSERT_EQ(wa.words.size(), 20u);
    for (size_t k = 0; k < 20; ++k) EXPECT_EQ(SUBRUNWORK::realWord(wa.words[k]), static_cast<float>(points[k])) << k;
    const Loaded wt = load("wt365");
    EXPECT_EQ(wt.name, "waltimer");
    EXPECT_EQ(wt.dims, (std::array<int32_t, 4>{2, 2, 0, 0}));
    EXPECT_EQ(wt.words, (std::vector<int32_t>{SUBRUNWORK::wordOf(1.0f), SUBRUNWORK::wordOf(2.0f), SUBRUNWORK::wordOf(4.0f), SUBRUNWORK::wordOf(5.0f)}));
    EXPECT_FALSE(fs::exists(save_ / "wr365"));
}

// In calendar time the time of each point becomes the start of its day,
// counted so that 1 January 1900 is 86400 s; the files carry the date.
TEST_F(Outsav, PathLinesInCalendarTime) {
    MODEL_TIME.timeUnit = 6;
    std::string start = "01.01.2024";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    interval(1, 0.0f, 30.0f);
    pathLines();
    OUTPUT_RUN.pathLevels = 1;
    ASSERT_EQ(outsav(false), 0) << output();
    const Loaded wa = load("wa202401.31");
    ASSERT_EQ(wa.words.size(), 10u);
    // Point 1 lies at day 11 + 1 h after the start: 12 January 2024.
    std::string day = "12.01.2024";
    double seconds = 0.0;
    GEODAD(day, seconds, 1);
    EXPECT_EQ(SUBRUNWORK::realWord(wa.words[4]), static_cast<float>(seconds));
    EXPECT_EQ(SUBRUNWORK::realWord(wa.words[3]), 114.0f);
    EXPECT_TRUE(fs::exists(save_ / "wt202401.31"));
}

// The random walk: the positions as they are and the particles in use.
TEST_F(Outsav, RandomWalkAndLabels) {
    doubles("walpoint", {1, 2, 3, 4, 5, 6, 7, 8}, 4, 2);
    std::vector<float> particles;
    for (int32_t k = 1; k <= 30; ++k) particles.push_back(0.5f * k);
    writeReals("rwapoint", particles, 10, 3);
    OUTPUT_RUN.walkParticles = 2;
    MODEL_TIME.timeUnit = 1;
    struct Case {
        float end;
        std::string wa, wr;
    };
    for (const Case& c : {Case{1234.0f, "wa1234", "wr1234"}, Case{12345678.0f, "wa123456.78", "wr123456.78"}}) {
        interval(1, 0.0f, c.end / 86400.0f);
        CURRENT_INTERVAL.t2 = c.end;
        ASSERT_EQ(outsav(false), 0) << output();
        const Loaded wa = load(c.wa);
        EXPECT_EQ(wa.name, "walpoin") << c.wa;
        EXPECT_EQ(wa.dims, (std::array<int32_t, 4>{4, 2, 0, 0}));
        EXPECT_EQ(doubleValues("walpoin"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
        const Loaded wr = load(c.wr);
        EXPECT_EQ(wr.name, "rwapoin") << c.wr;
        EXPECT_EQ(wr.dims, (std::array<int32_t, 4>{10, 2, 0, 0}));
        EXPECT_EQ(wr.words.size(), 20u);
        for (size_t k = 0; k < wr.words.size(); ++k) EXPECT_EQ(SUBRUNWORK::realWord(wr.words[k]), particles[k]) << k;
    }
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
    EXPECT_FALSE(fs::exists(HYDROTURN::markerFolder() + "veldra.inf"));
    // Without the save switch nothing is looked at.
    GMASKE.allocated = true;
    console_.clear();
    ASSERT_EQ(outsav(false, OutputSwitches{}), 0) << output();
    EXPECT_TRUE(GMASKE.allocated);
}

}  // namespace
