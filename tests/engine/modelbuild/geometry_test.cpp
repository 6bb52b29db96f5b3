// Widths, centres, elevations and thicknesses of the finite volumes, and
// their sub-layers.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cell_place.h"
#include "build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/model_spool.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/subsystem.h"

namespace {

class Geometry : public BuildFixture {};

TEST_F(Geometry, WidthsAreasAndCentresOfEveryKindOfVolume) {
    // Column 1 (30 m) is subdivided 3 x 3, column 2 is 1 cm wide,
    // column 3 (20 m) carries a magnifier of two columns.
    grid(3, 1, 1);
    MODEL_SPOOL.x0 = 1000.0;
    MODEL_SPOOL.y0 = 2000.0;
    writeReals("geodx", {30.0f, 0.01f, 20.0f});
    RUN.control.magnifierKind = 3;
    subdivide(0, 1, 1, 1);
    magnifier(1, 3, 3, 1, 1, 1, 1, 2, 1, 1);
    discretise();
    const DivierData& d = DIVIERDATA;
    ASSERT_EQ(d.nvol, 12);
    // Sub-volumes 1-9 (centre 5), the narrow cell 10, magnifier cells 11, 12.
    for (int32_t v = 1; v <= 9; ++v) {
        const size_t k = static_cast<size_t>(v - 1);
        EXPECT_FLOAT_EQ(d.dxfv[k], 10.0f) << v;
        EXPECT_FLOAT_EQ(d.dyfv[k], 10.0f / 3.0f) << v;
        EXPECT_NEAR(d.xfv[k], 1015.0 + ((v - 1) % 3 - 1) * 10.0, 1e-4) << v;
        EXPECT_NEAR(d.yfv[k], 2005.0 + ((v - 1) / 3 - 1) * 10.0 / 3.0, 1e-4) << v;
    }
    // The narrow cell keeps its own width of 1 cm.
    EXPECT_FLOAT_EQ(d.dxfv[9], 0.01f);
    EXPECT_NEAR(d.xfv[9], 1030.005, 1e-3);
    EXPECT_FLOAT_EQ(d.dxfv[10], 10.0f);
    EXPECT_NEAR(d.xfv[10], 1035.01, 1e-3);
    EXPECT_NEAR(d.xfv[11], 1045.01, 1e-3);
    const auto area = reals("divdf");
    EXPECT_FLOAT_EQ(area[0], 100.0f / 3.0f);
    EXPECT_FLOAT_EQ(area[9], 0.1f);
    EXPECT_FLOAT_EQ(area[11], 100.0f);
}

TEST_F(Geometry, ElevationsComeFromTheCellsGridAndSubVolumesFromTheirCentre) {
    grid(2, 1, 2);
    magnifier(1, 2, 2, 1, 1, 2, 2, 2, 1, 1);
    setBottom(1, 2, 1, 1, 12.5f);
    RUN.control.magnifierKind = 3;
    subdivide(0, 1, 1, 1);
    setBottom(0, 1, 1, 1, -3.0f);
    discretise();
    const auto z = reals("divz");
    ASSERT_EQ(z.size(), 13u);
    for (size_t v = 0; v < 9; ++v) EXPECT_FLOAT_EQ(z[v], -3.0f) << v;
    EXPECT_FLOAT_EQ(z[9], 0.0f);    // global cell (2, 1, 1)
    EXPECT_FLOAT_EQ(z[10], 10.0f);  // global cell (1, 1, 2)
    EXPECT_FLOAT_EQ(z[11], 10.0f);  // magnifier cell (1, 1, 1)
    EXPECT_FLOAT_EQ(z[12], 12.5f);  // magnifier cell (2, 1, 1)
}

// A volume that reaches into the volume above by up to 0.01 m is accepted;
// beyond that it is cut back to the bottom of the volume above.
TEST_F(Geometry, OverlapsWithTheVolumeAbove) {
    struct Case {
        float thickness;
        float expected;
        bool message;
    };
    for (const Case& c : {Case{10.01f, 10.01f, false}, Case{10.02f, 10.0f, true}, Case{0.011f, 0.011f, false}}) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        clearOutput();
        grid(1, 1, 2);
        setThickness(0, 1, 1, 1, c.thickness);
        discretise();
        EXPECT_FLOAT_EQ(reals("divdz")[0], c.expected) << c.thickness;
        EXPECT_EQ(output().find("Message  120 in DIVIER") != std::string::npos, c.message) << output();
    }
}

TEST_F(Geometry, ThinVolumeAboveIsNotCompared) {
    grid(1, 1, 3);
    setThickness(0, 1, 1, 1, 10.5f);  // reaches into the thin volume above
    setThickness(0, 1, 1, 2, 0.005f);
    discretise();
    const auto dz = reals("divdz");
    EXPECT_FLOAT_EQ(dz[0], 10.5f);
    EXPECT_FLOAT_EQ(dz[1], 0.005f);
}

TEST_F(Geometry, ManyOverlapsAreAdjustedWithOneNoticeBeyondTheFirst999) {
    projectFolder();
    grid(40, 30, 2);
    for (int32_t j = 1; j <= 30; ++j)
        for (int32_t i = 1; i <= 40; ++i) setThickness(0, i, j, 1, 10.5f);
    discretise();
    const std::string protocol = protocolText();
    EXPECT_EQ(occurrences(protocol, "Message  120 in DIVIER"), 999);
    EXPECT_EQ(occurrences(protocol, "Message  121 in DIVIER"), 1);
    EXPECT_NE(protocol.find("The thickness has been changed to   10.00 m."), std::string::npos) << protocol.substr(0, 3000);
    const auto dz = reals("divdz");
    for (size_t v = 0; v < 1200; ++v) EXPECT_FLOAT_EQ(dz[v], 10.0f) << v;
    EXPECT_TRUE(DIVIERDATA.adjustmentNoticeShown);
    const std::string out = output();
    const size_t notice = out.find("Additional vertical distances changed. Check whole model!");
    ASSERT_NE(notice, std::string::npos);
    const size_t end = out.find('\n', notice);
    EXPECT_EQ(out.substr(end, 2), "\n\n") << out.substr(notice);
}

TEST_F(Geometry, OverlapsWithSubLayersAreErrors) {
    projectFolder();
    grid(2, 1, 2);
    setThickness(0, 1, 1, 1, 10.5f);
    setThickness(0, 2, 1, 1, 10.5f);
    writeReals("geom2", std::vector<float>(4, 1.0f), 2, 1, 2);
    int32_t status = 0;
    DIVIER(status);
    EXPECT_GT(status, 0);
    const std::string protocol = protocolText();
    EXPECT_EQ(occurrences(protocol, "Message  110 in DIVIER"), 2);
    EXPECT_EQ(occurrences(protocol, "Message   20 in DIVIER"), 1);
    // Column 1's lower volume, layer 2, reaches into layer 1 above it.
    expectPlaces(protocol, "Vertical distance between the cell of", {1, 1, 1}, {1, 1, 2});
    EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx4", "divier"}));
    EXPECT_FLOAT_EQ(reals("divdz")[0], 10.5f);
}

TEST_F(Geometry, BottomAboveTheVolumeAboveIsAnError) {
    grid(1, 1, 2);
    setBottom(0, 1, 1, 1, 10.5f);
    int32_t status = 0;
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Message  110 in DIVIER"), std::string::npos);
}

TEST_F(Geometry, SubLayers) {
    struct Case {
        const char* name;
        bool geom2, geom3;
        float m2, m3;
        float m1;          // expected first sub-layer
        bool failure;
    };
    const Case cases[] = {
        {"no sub-layer arrays", false, false, 0, 0, 0, false},
        {"second and third", true, true, 3.0f, 2.0f, 5.0f, false},
        {"only the third", false, true, 0, 4.0f, 6.0f, false},
        {"first just below zero", true, true, 6.0f, 4.005f, 0.0f, false},
        {"first thinner than 5 cm", true, true, 6.0f, 3.96f, 0.0f, false},
        {"first clearly negative", true, true, 6.0f, 4.02f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        ERRORLOGMOD::reset();
        clearOutput();
        grid(1, 1, 1);
        int32_t status = 0;
        for (const char* name : {"geom2", "geom3"}) {
            if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
        }
        if (c.geom2) writeReals("geom2", {c.m2}, 1, 1, 1);
        if (c.geom3) writeReals("geom3", {c.m3}, 1, 1, 1);
        DIVIER(status);
        EXPECT_EQ(status > 0, c.failure) << c.name;
        EXPECT_EQ(output().find("Message  100 in DIVIER") != std::string::npos, c.failure) << c.name;
        if (c.failure) {
            EXPECT_NE(output().find("m=  10.00 m, m1=  -0.02 m, m2=   6.00 m, m3=   4.02 m."), std::string::npos)
                << output();
            EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx5", "divier"})) << c.name;
            continue;
        }
        if (!c.geom2 && !c.geom3) {
            EXPECT_FALSE(exists("divdzm")) << c.name;
            continue;
        }
        EXPECT_EQ(reals("divdzm"), (std::vector<float>{c.m1, c.m2, c.m3})) << c.name;
    }
}

TEST_F(Geometry, SubLayersOfMagnifierCellsAndSubVolumes) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    writeReals("lu!m2", {1.0f, 2.0f}, 2, 1, 1);
    RUN.control.magnifierKind = 3;
    subdivide(0, 1, 1, 1);
    discretise();
    const auto m = reals("divdzm");
    ASSERT_EQ(m.size(), 33u);
    EXPECT_EQ(std::vector<float>(m.begin(), m.begin() + 3), (std::vector<float>{10.0f, 0.0f, 0.0f}));
    EXPECT_EQ(std::vector<float>(m.begin() + 27, m.end()), (std::vector<float>{9.0f, 1.0f, 0.0f, 8.0f, 2.0f, 0.0f}));
}

TEST_F(Geometry, ShortTimeModeRefusesSubLayers) {
    RUN.control.shortRun = 1;
    grid(1, 1, 1);
    discretise();  // without sub-layer arrays nothing is refused
    EXPECT_EQ(output().find("Message   80"), std::string::npos);
    writeReals("geom3", {1.0f}, 1, 1, 1);
    int32_t status = 0;
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Incorrect: #Shorttime and layering."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx5", "divier"}));
}

}  // namespace
