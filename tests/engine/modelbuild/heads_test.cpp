// Densities and component values, transport start values, initial heads,
// saturated thicknesses and the start values of the head extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/subsystem.h"

namespace {

// Every test here follows the same order: grid first, then control values and input fields, then
// assemble(), and only then the result arrays, because assemble() is what runs the step that fills
// them.
class Heads : public BuildFixture {
  protected:
    // Returns the status of pavier alone: 0 means the arrays were built, a positive value means
    // the build stopped with an error. The grid must be discretised first, and input fields must
    // already be written when this is called.
    int32_t assemble() {
        discretise();
        return pavier();
    }
};

TEST_F(Heads, OneComponentGivesTheDensityAboveThatOfWater) {
    grid(2, 1, 1);
    RUN.control.transport.nrho = 1;
    writeReals("georh1", {2.5f, -1e38f});  // the second cell carries no value
    ASSERT_EQ(assemble(), 0) << output();
    // The missing value in cell 2 counts as 0, so its density falls back to 1000 + 0, while cell 1
    // gets 1000 + 2.5.
    EXPECT_EQ(reals("pavrh1"), (std::vector<float>{2.5f, 0.0f}));
    EXPECT_EQ(reals("pavrho"), (std::vector<float>{1002.5f, 1000.0f}));
    EXPECT_FALSE(exists("pavrh2"));
}

TEST_F(Heads, SecondComponentOfAOneComponentModel) {
    grid(2, 1, 1);
    RUN.control.transport.nrho = 1;
    // With one transported component, this setting is what makes "pavrh2" appear. Its 7 and 8 stay
    // out of the density: 1000 + 2 = 1002 in both cells, not 1009 and 1010.
    BUILD_INPUT.secondComponent = 1;
    writeReals("georh1", {2.0f, 2.0f});
    writeReals("georho2 ", {7.0f, 8.0f});  // the eight-character name of component 2
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavrh2"), (std::vector<float>{7.0f, 8.0f}));
    // The density is that of the transported component, as every
    // transport step forms it.
    EXPECT_EQ(reals("pavrho"), (std::vector<float>{1002.0f, 1002.0f}));
}

// The water of several components is 1000 kg/m3 plus their sum, as for one
// component and as the transport steps form it; without component values
// it is 1000 kg/m3.
TEST_F(Heads, SeveralComponentsGiveTheDensityAboveThatOfWater) {
    grid(2, 1, 1);
    RUN.control.transport.nrho = 3;
    writeReals("georh1", {1.0f, 2.0f});
    writeReals("georh3", {10.0f, 20.0f});
    ASSERT_EQ(assemble(), 0) << output();
    // Component 2 has no input field, yet its array exists and holds zeros. The sums are therefore
    // 1 + 0 + 10 = 11 and 2 + 0 + 20 = 22 above 1000.
    EXPECT_EQ(reals("pavrh2"), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(reals("pavrho"), (std::vector<float>{1011.0f, 1022.0f}));
    EXPECT_FALSE(exists("pavdrho"));
}

TEST_F(Heads, SeveralComponentsWithoutValuesStartAtTheDensityOfWater) {
    grid(1, 1, 1);
    RUN.control.transport.nrho = 3;
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavrho"), (std::vector<float>{1000.0f}));
}

TEST_F(Heads, TracersMakeNoDensity) {
    grid(1, 1, 1);
    RUN.control.transport.nrho = 3;
    // Constant density suppresses only "pavrho"; the component values are still written.
    BUILD_INPUT.constantDensity = true;
    writeReals("georh1", {4.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavrh1"), (std::vector<float>{4.0f}));
    EXPECT_FALSE(exists("pavrho"));
}

// A density field of the input replaces the density of the components; in
// a run whose components change the density, its difference from that
// density is kept for the transport steps. A tracer run and a run without
// transport take the field alone.
struct GivenDensity {
    // Serves both as the printed parameter and as the test name suffix, so it must be unique and
    // made of letters and digits only.
    const char* what;
    // 0 stands for a run without transport; the test then writes no component fields.
    int32_t components;
    bool tracer;
    std::vector<float> difference;  // empty: none kept
};

// GoogleTest finds this by argument lookup and prints the case's label in place of its raw bytes.
void PrintTo(const GivenDensity& c, std::ostream* os) {
    *os << c.what;
}

class HeadsGivenDensity : public Heads, public ::testing::WithParamInterface<GivenDensity> {};

TEST_P(HeadsGivenDensity, ADensityFieldKeepsItsDifferenceFromTheComponents) {
    const GivenDensity& c = GetParam();
    grid(2, 1, 1);
    RUN.control.transport.nrho = c.components;
    BUILD_INPUT.constantDensity = c.tracer;
    if (c.components > 0) writeReals("georh1", {1.5f, 0.0f});
    if (c.components > 1) writeReals("georh2", {0.5f, 2.0f});
    // With two components the sums are 1.5 + 0.5 = 2 and 0 + 2 = 2, so the differences are 1010 -
    // 1002 = 8 and 1004 - 1002 = 2. With component 1 alone they are 1010 - 1001.5 = 8.5 and 1004 -
    // 1000 = 4.
    writeReals("georho", {1010.0f, 1004.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavrho"), (std::vector<float>{1010.0f, 1004.0f}));
    if (c.difference.empty()) {
        EXPECT_FALSE(exists("pavdrho"));
    } else {
        EXPECT_EQ(reals("pavdrho"), c.difference);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadsGivenDensity,
                         ::testing::Values(GivenDensity{"TwoComponents", 2, false, {8.0f, 2.0f}},
                                           GivenDensity{"OneComponent", 1, false, {8.5f, 4.0f}},
                                           GivenDensity{"Tracers", 2, true, {}},
                                           GivenDensity{"NoTransport", 0, true, {}}),
                         [](const ::testing::TestParamInfo<GivenDensity>& info) { return std::string(info.param.what); });

TEST_F(Heads, DensityFieldWithMissingValuesFilled) {
    grid(3, 1, 1);
    BUILD_INPUT.constantDensity = true;
    writeReals("georho", {1000.0f, -1e38f, 1010.0f});
    ASSERT_EQ(assemble(), 0) << output();
    // A density field overrides the constant density setting: the build itself clears the flag
    // that was set above.
    EXPECT_FALSE(BUILD_INPUT.constantDensity);
    const auto rho = reals("pavrho");
    EXPECT_EQ(rho[0], 1000.0f);
    // The gap is filled from its neighbours, (1000 + 1010) / 2 = 1005. The given values must come
    // through unchanged, hence the exact comparisons beside this tolerant one.
    EXPECT_NEAR(rho[1], 1005.0f, 1e-3f);
    EXPECT_EQ(rho[2], 1010.0f);
}

TEST_F(Heads, InitialHeadsFromThePressure) {
    // Bottoms 0 m (layer 1) and 10 m (layer 2); density 1000 + 2; the
    // absolute pressures in kPa, as the listings print them: 101.325 kPa at
    // the water table, 0.00980665 rho kPa a metre of water.
    grid(1, 1, 2);
    RUN.control.transport.nrho = 1;
    writeReals("georh1", {2.0f, 2.0f});
    writeReals("geop", {101.325f, 101.325f + 0.00980665f * 1002.0f * 3.0f});
    ASSERT_EQ(assemble(), 0) << output();
    const auto h = reals("pavha");
    EXPECT_NEAR(h[0], 0.0f, 1e-5f);
    // The 3 m of water stand on the bottom at 10 m, giving 13 m. The tolerance is tight enough to
    // notice a wrong density: with 1000 instead of 1002 the result would be about 13.006 m.
    EXPECT_NEAR(h[1], 13.0f, 1e-4f);
}

// Without densities (no transport, no #rho) the water is of 1000 kg/m3: 10
// m of it below the head are 98.0665 kPa above the 101.325 kPa of the
// water table.
TEST_F(Heads, PressureWithoutDensitiesIsOfFreshWater) {
    grid(1, 1, 2);
    writeReals("geop", {101.325f + 98.0665f, 101.325f + 49.03325f});
    ASSERT_EQ(assemble(), 0) << output();
    const auto h = reals("pavha");
    // 98.0665 / 9.80665 = 10 m above the bottom at 0 m; in layer 2, 49.03325 / 9.80665 = 5 m above
    // 10 m gives 15 m.
    EXPECT_NEAR(h[0], 10.0f, 1e-4f);
    EXPECT_NEAR(h[1], 15.0f, 1e-4f);
}

TEST_F(Heads, PressureWithoutPositiveDensityIsFilledWithAWarning) {
    grid(3, 1, 1);
    // The zero density in the middle cell allows no conversion of its 200 kPa into a metre of
    // water. That cell is counted in the warning and takes (4 + 8) / 2 = 6 m from its neighbours,
    // while the status stays 0.
    writeReals("georho", {1000.0f, 0.0f, 1000.0f});
    writeReals("geop", {101.325f + 0.00980665f * 1000.0f * 4.0f, 200.0f, 101.325f + 0.00980665f * 1000.0f * 8.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_NE(output().find("1 initial heads cannot be derived from the pressure"), std::string::npos);
    const auto h = reals("pavha");
    EXPECT_NEAR(h[0], 4.0f, 1e-4f);
    EXPECT_NEAR(h[1], 6.0f, 1e-4f);
    EXPECT_NEAR(h[2], 8.0f, 1e-4f);
}

TEST_F(Heads, ThinVolumesStandAtTheBaseOfTheirStack) {
    grid(1, 1, 3);
    // The thickness has to be changed before assemble(), which discretises the grid.
    setThickness(0, 1, 1, 3, 0.005f);
    writeReals("geoh", {25.0f, 25.0f, 25.0f});
    ASSERT_EQ(assemble(), 0) << output();
    const auto h = reals("pavha");
    const auto base = reals("divzmn");
    // The given 25 m is replaced only in the thin volume; volume 1 keeps it.
    EXPECT_EQ(h[2], base[2]);
    EXPECT_EQ(h[0], 25.0f);
}

TEST_F(Heads, NoHeadBelowTheBaseOfItsStack) {
    grid(1, 1, 1);
    writeReals("geoh", {-50.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavha"), reals("divzmn"));
}

TEST_F(Heads, HeadExtremesAndTheMeanHeadWeight) {
    grid(2, 1, 1);
    writeReals("geoh", {5.0f, 6.0f});
    writeReals("geohmin", {1.0f, 2.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavhmin"), (std::vector<float>{1.0f, 2.0f}));
    // No field for the maximum is given, so it starts from the initial heads, whereas the minimum
    // takes its own field.
    EXPECT_EQ(reals("pavhmax"), (std::vector<float>{5.0f, 6.0f}));
    // One value per volume, then the weight of the mean as a last extra element, 1 unless the
    // input sets it. The means start from the initial heads here.
    EXPECT_EQ(reals("pavhqu"), (std::vector<float>{5.0f, 6.0f, 1.0f}));
    EXPECT_FALSE(exists("tohmin"));
    EXPECT_FALSE(exists("pvhmx0"));
}

TEST_F(Heads, HeadExtremesCarriedOverAndPerPeriod) {
    grid(2, 1, 1);
    writeReals("geoh", {5.0f, 6.0f});
    writeReals("geohqu", {4.0f, 4.5f});
    BUILD_INPUT.meanHeadWeight = 3600.0f;
    BUILD_INPUT.headExtremePeriods = true;
    BUILD_INPUT.headExtremeRows = 3;
    BUILD_INPUT.timeDependentParameters = true;
    writeReals("contim", {0.0f});
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(reals("pavhqu"), (std::vector<float>{4.0f, 4.5f, 3600.0f}));
    // 14 values for each of the two volumes. Minima start at 1e38 and maxima at -1e38, so that a
    // first real head replaces either.
    EXPECT_EQ(reals("tohmin"), std::vector<float>(28, 1e38f));
    EXPECT_EQ(reals("tohqu"), std::vector<float>(28, -1e38f));
    for (const char* i : {"0", "1", "2"}) {
        EXPECT_EQ(reals(std::string("pvhmx") + i), std::vector<float>(2, -1e38f));
        EXPECT_EQ(reals(std::string("pvhmn") + i), std::vector<float>(2, 1e38f));
        // The periods' means start from the carried-over means and weight, unlike the periods'
        // extremes, which start at the limits and not at the initial heads.
        EXPECT_EQ(reals(std::string("pvhqu") + i), (std::vector<float>{4.0f, 4.5f, 3600.0f}));
        EXPECT_EQ(reals(std::string("tohmn") + i), std::vector<float>(28, 1e38f));
        EXPECT_EQ(reals(std::string("tohmx") + i), std::vector<float>(28, -1e38f));
    }
    // Three rows are numbered 0 to 2, so a fourth array must not exist.
    EXPECT_FALSE(exists("pvhmx3"));
}

TEST_F(Heads, ManyPeriodsOfHeadExtremes) {
    grid(1, 1, 1);
    BUILD_INPUT.headExtremePeriods = true;
    BUILD_INPUT.headExtremeRows = 120;
    BUILD_INPUT.timeDependentParameters = true;
    writeReals("contim", {0.0f});
    ASSERT_EQ(assemble(), 0) << output();
    // The last of 120 rows has the three-digit suffix 119, which the array names must hold in
    // full.
    EXPECT_EQ(reals("tohqu119"), std::vector<float>(14, -1e38f));
    EXPECT_EQ(reals("pvhqu119").size(), 2u);
}

TEST_F(Heads, SaturatedThicknessOfShortTimeRuns) {
    grid(2, 1, 1);
    RUN.control.shortRun = 1;
    writeReals("geoh", {4.0f, 20.0f});
    writeReals("geone", {0.3f, 0.3f});
    ASSERT_EQ(assemble(), 0) << output();
    // The head above the bottom at 0 m, limited to the cell's 10 m thickness: 4 stays 4, 20
    // becomes 10.
    EXPECT_EQ(reals("pavdzs"), (std::vector<float>{4.0f, 10.0f}));
}

TEST_F(Heads, ShortTimeRunsCannotRunDryVolumesOfLowPorosity) {
    grid(1, 1, 1);
    RUN.control.shortRun = 1;
    // Only 5 mm of water stand in the volume, at the same 0.3 in "geone" as in the test above;
    // this is refused with an error instead of being raised to some minimum.
    writeReals("geoh", {0.005f});
    writeReals("geone", {0.3f});
    EXPECT_GT(assemble(), 0);
    EXPECT_NE(output().find("Error: Incorrect: #Shorttime and empty finite volumes."), std::string::npos);
}

TEST_F(Heads, TransportStartValues) {
    grid(2, 1, 1);
    RUN.control.transport.nrho = 2;
    writeReals("geods", {-1.0f, 3.0f});
    writeReals("geors1", {1.0f, 2.0f});
    ASSERT_EQ(assemble(), 0) << output();
    // Two cells times two components, with all cells of component 1 ahead of those of component 2.
    // These arrays hold doubles, so they are read with MEMRDD rather than reals().
    std::vector<double> vols(4), start(4);
    int32_t status = 0;
    MEMRDD(MEMNR("sovvols"), vols, status);
    MEMRDD(MEMNR("traeigs"), start, status);
    // The negative start value -1 becomes 0 and the 3 is kept.
    EXPECT_EQ(vols, (std::vector<double>{0.0, 3.0, 0.0, 0.0}));
    // Component 2 has no field: 0.
    EXPECT_EQ(start, (std::vector<double>{1.0, 2.0, 0.0, 0.0}));
}

}  // namespace
