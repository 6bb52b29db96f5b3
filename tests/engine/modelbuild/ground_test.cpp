// Ground levels, the drainage order of the top volumes, soil classes, the
// ground levels of time-dependent parameters and the vertical contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cell_place.h"
#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "engine/modelbuild/pavier_data.h"

namespace {

class Ground : public BuildFixture {
  protected:
    int32_t assemble() {
        discretise();
        return pavier();
    }
    // A time-dependent record of the cell at time 0 with a new ground level.
    void groundRecord(int32_t c, int32_t r, int32_t s, float level) {
        ChangeRecord record;
        record.time = 0.0f;
        record.key = pack(0, c, r, s);
        record.gel = level;
        CHANGE_LIST.records.push_back(record);
        BUILD_INPUT.timeDependentParameters = true;
    }
};

TEST_F(Ground, GroundLevelsRaisedToTheTopAndPassedDown) {
    // Two columns of two layers: tops 10 and 20 m.
    grid(2, 1, 2);
    writeReals("geogel", {-1e38f, -1e38f, 19.95f, 19.8f}, 2, 1, 2);
    ASSERT_EQ(assemble(), 0) << output();
    // 0.05 m below the top stays; 0.2 m below is raised with a warning.
    EXPECT_NE(output().find("Warning: Land surface at"), std::string::npos);
    // The cell of column 2, row 1, layer 2, its 19.80 m found.
    expectPlace(output(), "Land surface at the cell of", {2, 1, 2});
    EXPECT_NE(output().find("is incorrect ( 19.80 m found),"), std::string::npos) << output();
    EXPECT_NE(output().find("processing is continued with  20.00 m."), std::string::npos);
    const auto gela = reals("pavgela");
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 1, 1, 2) - 1)], 19.95f);
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 2, 1, 2) - 1)], 20.0f);
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)], 19.95f);
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1)], 20.0f);
    const auto gelo = reals("pavgelo");
    EXPECT_EQ(gelo[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)], -1.01e38f);
    EXPECT_EQ(gelo[static_cast<size_t>(volumeOf(0, 2, 1, 2) - 1)], 20.0f);
    EXPECT_EQ(PAVIERDATA.modelArea, 200.0);
}

TEST_F(Ground, WithoutTerrainTheTopsAndAThinVolumeNone) {
    grid(1, 1, 3);
    setThickness(0, 1, 1, 3, 0.005f);
    ASSERT_EQ(assemble(), 0) << output();
    // The thin top volume has no ground level; the volumes below stand at
    // the top of the thick volumes and, lying below another volume, are no
    // top volumes.
    EXPECT_EQ(reals("pavgela"), (std::vector<float>{20.0f, 20.0f, -1e38f}));
    EXPECT_EQ(reals("pavgelo"), (std::vector<float>{-1.01e38f, -1.01e38f, -1e38f}));
    EXPECT_EQ(PAVIERDATA.modelArea, 0.0);
}

TEST_F(Ground, TerrainOfAMagnifierWithoutGlobalTerrainIsAnError) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    cellValue("geogel", 1, 10.0f);
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("Error: The terrain for global elements is missing."), std::string::npos);
}

TEST_F(Ground, DecliningTheCorrectionEndsTheBuild) {
    grid(1, 1, 1);
    writeReals("geogel", {5.0f});
    discretise();
    RUN.unattended = false;
    console_.feed("n\n");
    EXPECT_GT(pavier(), 0);
    EXPECT_NE(output().find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_FALSE(exists("pavgela"));
}

TEST_F(Ground, GroundLevelsOfTheFirstRowOfTimeDependentParameters) {
    grid(2, 1, 2);
    // The build-time correction of column 1 is silent; the record of column
    // 2 sets a level below the top, which is raised with a warning.
    writeReals("geogel", {-1e38f, -1e38f, 19.5f, 25.0f}, 2, 1, 2);
    writeReals("contim", {0.0f, 86400.0f});
    groundRecord(2, 1, 2, 19.0f);
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(occurrences(output(), "Warning: Land surface at"), 1);
    EXPECT_NE(output().find("( 19.00 m found)"), std::string::npos);
    const auto gela = reals("pavgela");
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 1, 1, 2) - 1)], 20.0f);
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 2, 1, 2) - 1)], 20.0f);
    EXPECT_EQ(gela[static_cast<size_t>(volumeOf(0, 2, 1, 1) - 1)], 20.0f);
}

TEST_F(Ground, DrainageOrderOfTheTopVolumes) {
    grid(3, 1, 1);
    writeReals("geogel", {30.0f, 20.0f, 25.0f});
    writeReals("gwverm", {0.0f});
    ASSERT_EQ(assemble(), 0) << output();
    // By falling ground level; each drains to its lowest lateral neighbour
    // unless that lies higher.
    EXPECT_EQ(ints("pavindgl"), (std::vector<int32_t>{1, 3, 2, 2, 2, 0}));
}

TEST_F(Ground, EqualGroundLevelsByVolumeNumber) {
    grid(3, 1, 1);
    writeReals("geogel", {25.0f, 25.0f, 25.0f});
    writeReals("gwverm", {0.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(ints("pavindgl"), (std::vector<int32_t>{1, 2, 3, 2, 3, 2}));
}

TEST_F(Ground, SoilClassesGiveTheEffectivePorosity) {
    grid(3, 1, 1);
    RUN.control.magnifierKind = 3;
    subdivide(0, 3, 1, 1);
    std::vector<int32_t> codes(3);
    MOVCTI("fS  ", std::span(codes).subspan(0, 1), 4);
    MOVCTI("fs  ", std::span(codes).subspan(1, 1), 4);  // case matters: no class
    MOVCTI("Hnz5", std::span(codes).subspan(2, 1), 4);
    writeInts("geoboden", codes, 3, 1, 1);
    writeReals("geokf", {1e-4f, 1e-4f, 1e-4f});
    ASSERT_EQ(assemble(), 0) << output();
    const std::string out = output();
    EXPECT_NE(out.find("Warning: Soil class fs   is incorrect: the field BODEN of the"), std::string::npos) << out;
    EXPECT_NE(out.find("parameter table gives it at column is =   2, row jz =   1,"), std::string::npos) << out;
    EXPECT_NE(out.find("layer mg =   1 of magnifier   0 (0: the global grid); valid"), std::string::npos) << out;
    EXPECT_NE(out.find("Information:      2 soil classes are correct"), std::string::npos) << out;
    EXPECT_NE(out.find("Warning:      1 soil classes are incorrect"), std::string::npos) << out;
    const auto classes = ints("pavboden");
    const auto ne = reals("pavne");
    const int32_t fS = volumeOf(0, 1, 1, 1), fs = volumeOf(0, 2, 1, 1), sub = subVolumeOf(1, 1, 1);
    EXPECT_EQ(classes[static_cast<size_t>(fS - 1)], 2);
    EXPECT_EQ(classes[static_cast<size_t>(fs - 1)], 0);
    EXPECT_EQ(classes[static_cast<size_t>(sub - 1)], 99);
    // Air capacity / 100: fS 10 %, Hnz5 8 %; no class: from kf.
    EXPECT_NEAR(ne[static_cast<size_t>(fS - 1)], 0.10f, 1e-7f);
    EXPECT_NEAR(ne[static_cast<size_t>(fs - 1)], 0.2f, 1e-7f);
    EXPECT_NEAR(ne[static_cast<size_t>(sub - 1)], 0.08f, 1e-7f);
    EXPECT_FALSE(exists("geoboden"));
}

TEST_F(Ground, BlankSoilCodesGiveNoClasses) {
    grid(2, 1, 1);
    std::vector<int32_t> codes(2);
    MOVCTI("        ", codes, 8);
    writeInts("geoboden", codes, 2, 1, 1);
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_FALSE(exists("pavboden"));
    EXPECT_EQ(output().find("soil classes"), std::string::npos);
}

TEST_F(Ground, VerticalContactsAcrossAGap) {
    // Layer 2 stands 0.5 m above layer 1; its leakage factor is too large
    // for the transmissivities and is cut to a twentieth of the larger one
    // over the gap: 1e-9 m/s x 100 m2 / 0.5 m = 2e-7 m2/s against a tenth
    // of T = 1e-9 m/s x 10 m, 1e-9 m2/s, cut to 0.05 x 0.5 m x 1e-8 m2/s /
    // 100 m2 = 2.5e-12 m/s; the warning names the cell with both factors.
    grid(1, 1, 2);
    setBottom(0, 1, 1, 2, 10.5f);
    writeReals("geokf", {1e-9f, 1e-9f});
    writeReals("geoleaka", {1e-9f, 1e-9f});
    ASSERT_EQ(assemble(), 0) << output();
    const auto leak = reals("pavleak");
    EXPECT_EQ(leak[0], 0.0f);  // nothing below
    EXPECT_NEAR(leak[1], 0.05f * 0.5f * 1e-8f / 100.0f, 1e-18f);
    const std::string out = output();
    EXPECT_NE(out.find("Warning:       1 leakage factors are too large for their cells: a"), std::string::npos)
        << out;
    EXPECT_NE(out.find("the cell of column    1, row    1, layer    2 of magnifier"), std::string::npos) << out;
    EXPECT_NE(out.find("whole cell),  1.00000E-09 m/s cut to  2.50000E-12 m/s."), std::string::npos) << out;
    EXPECT_NE(output().find("Warning:     1 leakage factors are incorrect because the distance"),
              std::string::npos);
    EXPECT_EQ(reals("paraleak"), (std::vector<float>{1e-9f, 1e-9f}));
}

}  // namespace
