// Porosities from the conductivity, the conductivities and porosities of
// the sub-layers of a volume, and the parameter copy of the identification.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/build_services.h"
#include "engine/input/identification_state.h"
#include "engine/input/zones.h"

namespace {

// One conductivity kf with the two porosities expected from it.
struct PorosityCase {
    float kf, ne, ns;
};

TEST(PorosityFromKf, TableOfTheRange) {
    resetRunSettings();
    // Between the limits ne rises by 0.05 and ns falls by 0.08 per decade of kf: 1e-5 gives ne
    // 0.05 * (8 - 5) = 0.15 and ns 0.08 * (5 - 2) = 0.24. At 1.26e-8 the line for ns would give
    // 0.47, so the cap of 0.46 shows, while ne is just above its floor of 0.005. From 0.99 on ne
    // jumps to 1, and a kf that is not a number ends in the same case.
    const PorosityCase cases[] = {
        {1e-9f, 0.005f, 0.46f},
        {1.26e-8f, 0.0050185f, 0.46f},
        {1e-7f, 0.05f, 0.4f},
        {1e-6f, 0.1f, 0.32f},
        {1e-5f, 0.15f, 0.24f},
        {1e-4f, 0.2f, 0.16f},
        {1e-3f, 0.25f, 0.08f},
        {1e-2f, 0.3f, 0.0f},
        {0.1f, 0.35f, 0.0f},
        {0.5f, 0.38495f, 0.0f},
        {0.98999f, 0.3998f, 0.0f},
        {0.99f, 1.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        float ne = -1.0f, ns = -1.0f;
        PAVKFN(c.kf, ne, ns);
        EXPECT_NEAR(ne, c.ne, 2e-5f) << c.kf;
        EXPECT_NEAR(ns, c.ns, 2e-5f) << c.kf;
    }
    // The lower limit replaces the smaller table values, even a close one: 9.9e-7 alone would give
    // about 0.0998.
    RUN.control.neMin = 0.1f;
    for (float kf : {1e-9f, 1e-7f, 9.9e-7f}) {
        float ne = 0.0f, ns = 0.0f;
        PAVKFN(kf, ne, ns);
        EXPECT_EQ(ne, 0.1f) << kf;
    }
    // RUN is global, so the raised limit would otherwise carry over into later tests.
    resetRunSettings();
}

class SubLayers : public BuildFixture {
  protected:
    // One cell 10 m thick: sub-layers of 5 (lowest), 3 and 2 m.
    void column(float head, float m2 = 3.0f, float m3 = 2.0f) {
        // The grid gives the thickness of 10 m; the lowest sub-layer gets what m2 and m3 leave of
        // it.
        grid(1, 1, 1);
        writeReals("geom2", {m2});
        writeReals("geom3", {m3});
        writeReals("geoh", {head});
    }
    int32_t assemble() {
        // The discretisation has to come first, as the assembly weights with its sub-layer
        // thicknesses.
        discretise();
        return pavier();
    }
};

TEST_F(SubLayers, SubLayerTablesAndTheVolumeWeightedOverItsSaturatedPart) {
    column(6.0f);
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {1e-3f});
    ASSERT_EQ(assemble(), 0) << output();
    // Sub-layer 3 has no conductivity of its own: that of sub-layer 2.
    EXPECT_EQ(reals("pavkfs"), (std::vector<float>{1e-4f, 1e-3f, 1e-3f}));
    const auto nes = reals("pavnes");
    EXPECT_NEAR(nes[0], 0.2f, 1e-6f);
    EXPECT_NEAR(nes[1], 0.25f, 1e-6f);
    EXPECT_NEAR(nes[2], 0.25f, 1e-6f);
    // Saturated 6 m: 5 m of sub-layer 1 and 1 m of sub-layer 2.
    EXPECT_NEAR(reals("pavkf")[0], (5.0f * 1e-4f + 1e-3f) / 6.0f, 1e-10f);
    EXPECT_NEAR(reals("pavne")[0], (5.0f * 0.2f + 0.25f) / 6.0f, 1e-6f);
    // With the leakage limit the vertical conductivity of the highest
    // sub-layer; the second porosity over the whole thickness.
    EXPECT_EQ(reals("pavkfv")[0], 1e-3f);
    EXPECT_NEAR(reals("pavns")[0], (5.0f * 0.16f + 3.0f * 0.08f + 2.0f * 0.08f) / 10.0f, 1e-6f);
}

TEST_F(SubLayers, HarmonicMeanWithoutTheLeakageLimit) {
    column(6.0f);
    RUN.control.advanc = false;
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {1e-3f});
    writeReals("geokf3", {1e-5f});
    ASSERT_EQ(assemble(), 0) << output();
    // The thicknesses are divided by the conductivities: 10 / (50000 + 3000 + 200000) is about
    // 3.95e-5, governed by the tight top sub-layer.
    EXPECT_NEAR(reals("pavkfv")[0], 10.0f / (5.0f / 1e-4f + 3.0f / 1e-3f + 2.0f / 1e-5f), 1e-11f);
}

// The product of three such conductivities, 1e-45, is at the very end of the float range, so a
// mean formed through products would lose its value.
TEST_F(SubLayers, HarmonicMeanOfTinyConductivitiesStaysANumber) {
    column(6.0f);
    RUN.control.advanc = false;
    writeReals("geokf2", {1e-15f});
    writeReals("geokf3", {1e-15f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_NEAR(reals("pavkfv")[0], 1e-15f, 1e-20f);
}

TEST_F(SubLayers, HeadAboveTheTopOrAtTheBottom) {
    // The head lies 5 m above the top, so the saturated part is cut to the full 10 m and all three
    // sub-layers count: 0.0075 / 10 = 7.5e-4.
    column(15.0f);
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {1e-3f});
    writeReals("geokf3", {2e-3f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_NEAR(reals("pavkf")[0], (5.0f * 1e-4f + 3.0f * 1e-3f + 2.0f * 2e-3f) / 10.0f, 1e-10f);
}

TEST_F(SubLayers, DryVolumeKeepsItsLowestSubLayer) {
    // The head is below the bottom at 0, which leaves no saturated thickness to weight with.
    column(-3.0f);
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {1e-3f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavkf")[0], 1e-4f);
}

TEST_F(SubLayers, SaturatedVolumeWithoutSubLayerThicknessesKeepsItsLowestSubLayer) {
    // 4 cm thick: the discretisation gives its lowest sub-layer no
    // thickness, and the others have none either.
    grid(1, 1, 1);
    setThickness(0, 1, 1, 1, 0.04f);
    writeReals("geom2", {0.0f});
    // The head is far above the top, so the volume is not dry, yet the weights add up to zero; a
    // plain weighted mean would divide zero by zero.
    writeReals("geoh", {5.0f});
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {1e-3f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("divdzm"), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(reals("pavkf"), (std::vector<float>{1e-4f}));
    EXPECT_NEAR(reals("pavne")[0], 0.2f, 1e-6f);
}

TEST_F(SubLayers, LargeSubLayerConductivitiesAndAnEmptyLowestSubLayer) {
    // Sub-layers of 0 (lowest), 6 and 4 m.
    column(6.0f, 6.0f, 4.0f);
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {0.99f});
    writeReals("geokf3", {1.5f});
    ASSERT_EQ(assemble(), 0) << output();
    // 0.99 stays with ne 1; above it the upper kf limit, also with ne 1; the
    // empty lowest sub-layer takes sub-layer 2.
    EXPECT_EQ(reals("pavkfs"), (std::vector<float>{0.99f, 0.99f, 0.1f}));
    // The table gives ne 0.35 for the limited value 0.1, so the 1 of sub-layer 3 has to come from
    // its given 1.5.
    EXPECT_EQ(reals("pavnes"), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(reals("divdzm"), (std::vector<float>{0.0f, 6.0f, 4.0f}));
}

TEST_F(SubLayers, GivenSecondPorosityIsKept) {
    column(6.0f);
    writeReals("geokf2", {1e-3f});
    // Differs from the 0.08 that the table gives for 1e-3, so a derived value would be noticed.
    writeReals("geons", {0.05f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavns"), (std::vector<float>{0.05f}));
}

class Identification : public BuildFixture {
  protected:
    // Static because pidset is handed over as a plain function pointer and has no object to record
    // its calls in; SetUp clears them for each test.
    static int32_t calls, lastK;
    static void pidset(int32_t k, int32_t& status) {
        ++calls;
        lastK = k;
        status = 0;
    }
    void SetUp() override {
        BuildFixture::SetUp();
        calls = 0;
        lastK = 0;
        BUILD_SERVICES.pidset = &pidset;
        // A largest zone of 1 makes the assembly build the parameter copy and call pidset. The
        // zone values start nonzero so that their clearing can be seen.
        ZONES.largest = 1;
        ZONES.values = {5.0f, 6.0f};
    }
};
int32_t Identification::calls = 0;
int32_t Identification::lastK = 0;

TEST_F(Identification, ParameterCopyOfOneLayerAndTheSetUp) {
    grid(2, 1, 1);
    writeReals("geokf", {1e-4f, 1e-5f});
    writeReals("geos0", {1e-3f, 2e-3f});
    // The first three of the 15 entries are dropped and the other twelve, from the last 1 on, are
    // expected in "pivzone".
    writeInts("geozone", {0, 1, 1, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 15, 1);
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    const auto table = reals("pidpar");
    // Two volumes by six columns, stored column after column, so each pair of values is one
    // parameter for both volumes.
    ASSERT_EQ(table.size(), 12u);
    // Columns: kf, leakage, ne, s0, dispersivity (the default), retardation.
    EXPECT_EQ(std::vector<float>(table.begin(), table.begin() + 2), (std::vector<float>{1e-4f, 1e-5f}));
    EXPECT_EQ(std::vector<float>(table.begin() + 2, table.begin() + 4), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_NEAR(table[4], 0.2f, 1e-6f);
    EXPECT_NEAR(table[5], 0.15f, 1e-6f);
    EXPECT_EQ(std::vector<float>(table.begin() + 6, table.end()),
              (std::vector<float>{1e-3f, 2e-3f, 10.0f, 10.0f, 1.0f, 1.0f}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastK, 1);
    EXPECT_EQ(ZONES.values, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(ints("pivzone"), (std::vector<int32_t>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_FALSE(exists("geozone"));
}

TEST_F(Identification, ParameterCopyOfThreeSubLayers) {
    grid(1, 1, 1);
    writeReals("geom2", {3.0f});
    writeReals("geokf", {1e-4f});
    writeReals("geokf2", {1e-3f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    const auto table = reals("pidpar");
    // Ten values for the single volume instead of six, beginning with the conductivities from the
    // lowest sub-layer up. The third repeats the second because "geokf3" is not given, and pidset
    // receives 3 instead of 1.
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(std::vector<float>(table.begin(), table.begin() + 3),
              (std::vector<float>{1e-4f, 1e-3f, 1e-3f}));
    EXPECT_EQ(lastK, 3);
}

TEST_F(Identification, WithoutTheIdentificationSetUpTheBuildStops) {
    // SetUp has already asked for the identification through ZONES, so the empty service has to
    // end in an error and not be passed over.
    BUILD_SERVICES.pidset = nullptr;
    grid(1, 1, 1);
    discretise();
    EXPECT_GT(pavier(), 0);
    // The run of blanks after the name is part of the message and has to match exactly.
    EXPECT_NE(output().find("Error: The subprocessor pidset   did not start."), std::string::npos) << output();
}

}  // namespace
