// Parameters per finite volume: conductivity, porosities, storage, leakage
// and the transport parameters, on a global grid with a magnifier.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/cell_place.h"
#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/pavier_data.h"

namespace {

class Elements : public BuildFixture {
  protected:
    // Two global columns and two layers; the magnifier splits column 2 into
    // two columns in both layers.
    void model() {
        grid(2, 1, 2);
        magnifier(1, 2, 2, 1, 1, 1, 2, 2, 1, 1);
    }
    // The values of a per-volume array at the cells, in the order global
    // (1,1,1), magnifier (1,1,1), (2,1,1), global (1,1,2), magnifier (1,1,2),
    // (2,1,2).
    std::vector<float> atCells(const std::string& name) {
        const auto all = reals(name);
        std::vector<float> result;
        for (auto [b, c, s] : kCells) result.push_back(all[static_cast<size_t>(volumeOf(b, c, 1, s) - 1)]);
        return result;
    }
    static constexpr std::array<std::array<int32_t, 3>, 6> kCells = {
        {{0, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 1, 2}, {1, 1, 2}, {1, 2, 2}}};
    // Writes the values of the six cells (same order) into a global array and
    // its magnifier variant.
    void cells(const std::string& name, const std::array<float, 6>& v) {
        cellReals(name, 0, [&](int32_t, int32_t, int32_t s, int32_t) { return s == 1 ? v[0] : v[3]; });
        cellReals(name, 1, [&](int32_t c, int32_t, int32_t s, int32_t) {
            return v[static_cast<size_t>((s - 1) * 3 + c)];
        });
    }
    static void expectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], 1e-6f) << k;
    }
};

TEST_F(Elements, ConductivityBetweenItsLimitsAndPorositiesFromTheValueBeforeTheCut) {
    model();
    cells("geokf", {1e-20f, 1e-4f, 2e-4f, 0.5f, 1e-5f, 0.2f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    EXPECT_EQ(atCells("pavkf"), (std::vector<float>{1e-15f, 1e-4f, 2e-4f, 0.1f, 1e-5f, 0.1f}));
    // ne = 0.4 + 0.05 log10 kf of the conductivity before the cut, at least
    // 0.005; ns = -0.16 - 0.08 log10 kf within [0, 0.46].
    expectNear(atCells("pavne"), {0.005f, 0.2f, 0.2150515f, 0.3849485f, 0.15f, 0.3650515f});
    expectNear(atCells("pavns"), {0.46f, 0.16f, 0.1359176f, 0.0f, 0.24f, 0.0f});
    const std::string out = output();
    EXPECT_EQ(occurrences(out, "Warning: elements found with kf value >"), 1);
    EXPECT_EQ(occurrences(out, "Element: "), 2);
    EXPECT_NE(out.find("      0.5000"), std::string::npos);
    EXPECT_NE(out.find("      0.2000"), std::string::npos);
    // Each listed by its cell in words: 0.5 m/s in layer 2 of the global
    // grid's column 1, 0.2 m/s in layer 2 of the magnifier's column 2.
    EXPECT_NE(out.find("Element: column 1, row 1, layer 2, magnifier 0, sub-cell 0, 0  kf:      0.5000"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Element: column 2, row 1, layer 2, magnifier 1, sub-cell 0, 0  kf:      0.2000"),
              std::string::npos)
        << out;
}

TEST_F(Elements, DecliningToContinueAfterTheCutEndsTheAssembly) {
    model();
    cellValue("geokf", 0, 0.5f);
    discretise();
    RUN.unattended = false;
    console_.feed("n\n");
    EXPECT_GT(pavier(), 0);
    EXPECT_NE(output().find("Do you want to continue (Y/n) ?"), std::string::npos);
    EXPECT_NE(output().find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavied", "pavier"}));
    EXPECT_FALSE(exists("pavkf"));
}

TEST_F(Elements, PorositiesGivenOrDerivedWhereGivenAsZero) {
    model();
    BUILD_INPUT.parameterCopy = true;
    cellValue("geokf", 0, 1e-4f);
    cellValue("geokf", 1, 1e-6f);
    // ne: given 0.25, derived (0), negative (raised to 0.001), 0.8 with ns
    // 0.5 (ns lowered to 0.2), and the magnifier's layer 2 without values.
    cells("geone", {0.25f, 0.0f, -0.3f, 0.8f, 0.0f, 0.0f});
    cells("geons", {0.1f, 0.0f, -0.2f, 0.5f, 0.3f, 0.0f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    expectNear(atCells("pavne"), {0.25f, 0.1f, 0.001f, 0.8f, 0.1f, 0.1f});
    expectNear(atCells("pavns"), {0.1f, 0.32f, 0.0f, 0.2f, 0.3f, 0.32f});
    // The copies keep the values as read.
    expectNear(atCells("parane"), {0.25f, 0.0f, -0.3f, 0.8f, 0.0f, 0.0f});
    expectNear(atCells("parans"), {0.1f, 0.0f, -0.2f, 0.5f, 0.3f, 0.0f});
    // The origin flags mark the derived values.
    const auto& flags = PAVIERDATA.porosityFromKf;
    const std::vector<std::array<uint8_t, 2>> expected = {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {1, 0}, {1, 1}};
    for (size_t k = 0; k < kCells.size(); ++k) {
        const auto [b, c, s] = kCells[k];
        const size_t v = static_cast<size_t>(volumeOf(b, c, 1, s) - 1);
        EXPECT_EQ(flags[2 * v], expected[k][0]) << k;
        EXPECT_EQ(flags[2 * v + 1], expected[k][1]) << k;
    }
}

TEST_F(Elements, WithoutPorosityInputEveryVolumeDerivesThem) {
    grid(1, 1, 1);
    BUILD_INPUT.parameterCopy = true;
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    // No kf at all: the lower limit, the smallest ne and the largest ns.
    EXPECT_EQ(reals("pavkf"), (std::vector<float>{1e-15f}));
    EXPECT_EQ(reals("pavne"), (std::vector<float>{0.005f}));
    EXPECT_EQ(reals("pavns"), (std::vector<float>{0.46f}));
    EXPECT_EQ(reals("parane"), (std::vector<float>{0.0f}));
    EXPECT_EQ(reals("parans"), (std::vector<float>{0.0f}));
    EXPECT_EQ(PAVIERDATA.porosityFromKf, (std::vector<uint8_t>{1, 1}));
}

TEST_F(Elements, StorageCoefficientAndThinVolumes) {
    model();
    setThickness(1, 2, 1, 2, 0.005f);  // magnifier cell (2,1,2) is thin
    cells("geos0", {0.2f, 0.0f, 0.05f, 0.1f, 1e-20f, 0.05f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    // Above 0.1: one over the thickness (10 m); 0 stands for 1e-4; a thin
    // volume at most 0.01.
    expectNear(atCells("pavs0"), {0.1f, 1e-4f, 0.05f, 0.1f, 1e-15f, 0.01f});
}

TEST_F(Elements, TransportPorosityLeakageRetardationAndDispersivity) {
    model();
    RUN.control.calculationKind = 3;
    cellValue("geone", 0, 0.2f);
    cellValue("geone", 1, 0.3f);
    cells("geontr", {1.25f, 1.0f, 0.5f, 0.0f, 0.3f, 2.0f});
    cells("geoleaka", {-1.0f, 5e-9f, 2e-8f, 0.0f, 1e-9f, 1.0f});
    cells("georetar", {0.5f, 1.0f, 20000.0f, 3.0f, 1e4f, 2.0f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    std::vector<float> porosity;
    for (auto [b, c, s] : kCells)
        porosity.push_back(PAVIERDATA.transportPorosity[static_cast<size_t>(volumeOf(b, c, 1, s) - 1)]);
    expectNear(porosity, {0.25f, 1.0f, 0.5f, 0.0f, 0.3f, 1.0f});
    // The leakage limit: between 0 and 1e-8 (before the vertical contact
    // check, which finds the volumes stacked without gaps and clears them).
    expectNear(atCells("paraleak"), {0.0f, 5e-9f, 1e-8f, 0.0f, 1e-9f, 1e-8f});
    expectNear(atCells("pavleak"), {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    // The two cut (2e-8 and 1) are said once, with the first of them.
    EXPECT_EQ(occurrences(output(), "Message  146 in PAVIER"), 1) << output();
    EXPECT_NE(output().find("      2 elements have a leakage above 1e-8 m/s: across a gap"), std::string::npos)
        << output();
    // The first, 2e-8 m/s, in column 2, row 1, layer 1 of the magnifier.
    expectPlace(output(), "the first is the cell of", {2, 1, 1, 1});
    EXPECT_NE(output().find("with  2.00000E-08 m/s."), std::string::npos) << output();
    expectNear(atCells("pavreta"), {1.0f, 1.0f, 10000.0f, 3.0f, 10000.0f, 2.0f});
    // Transport without dispersivities takes the default.
    expectNear(atCells("pavldis"), std::vector<float>(6, 10.0f));
}

TEST_F(Elements, WithoutTheLeakageLimitLeakageIsOnlyKeptPositive) {
    grid(1, 1, 1);
    RUN.control.advanc = false;
    cellValue("geoleaka", 0, 0.5f);
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    EXPECT_EQ(reals("paraleak"), (std::vector<float>{0.5f}));
    EXPECT_EQ(output().find("leakage above"), std::string::npos) << output();
}

TEST_F(Elements, FlowRunsWithoutTransportInputHaveNoTransportParameters) {
    grid(1, 1, 1);
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    EXPECT_FALSE(exists("pavreta"));
    EXPECT_FALSE(exists("pavldis"));
    EXPECT_FALSE(exists("pavgwn"));
    EXPECT_EQ(reals("paraleak"), (std::vector<float>{0.0f}));
    EXPECT_EQ(reals("pavsto").size(), 1u);
}

TEST_F(Elements, ValuesThatAreNotNumbersNeverReachTheArrays) {
    model();
    RUN.control.calculationKind = 3;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::array<float, 6> bad = {nan, inf, -inf, nan, inf, nan};
    RUN.control.transport.nrho = 1;
    for (const char* name : {"geokf", "geone", "geons", "geos0", "geontr", "geoleaka", "georetar", "geoldisp",
                             "geogwn", "geogel", "georh1"})
        cells(name, bad);
    // Heads that are not numbers are filled from their layer.
    cells("geoh", {5.0f, nan, 7.0f, 8.0f, inf, 9.0f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    for (const char* name :
         {"pavkf", "pavne", "pavns", "pavs0", "pavleak", "paraleak", "pavreta", "pavldis", "pavgwn", "pavha",
          "pavhmin", "pavhmax", "pavhqu", "pavgela", "pavsto", "pavrho"}) {
        for (float v : reals(name)) EXPECT_TRUE(std::isfinite(v)) << name;
    }
    for (float v : PAVIERDATA.transportPorosity) EXPECT_TRUE(std::isfinite(v));
    // A conductivity that is not a number takes the lower limit.
    EXPECT_EQ(atCells("pavkf")[0], 1e-15f);
}

}  // namespace
