// Filter wells of a flow step: element conductances with penetration,
// interference and the number of wells, switched-off wells, the level
// search of rate-controlled wells, and a rate-controlled well that reaches
// its lower level limit and goes on under level control.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "foundation/register/current_interval.h"
#include "engine/flow/subrun_flow.h"
#include "waters_fixture.h"

namespace {

class Wells : public WatersFixture {
  protected:
    void SetUp() override {
        WatersFixture::SetUp();
        row(11);
    }
    // A well in the middle column screened over the whole layer.
    Well well(int32_t kind, float value) {
        Well w;
        w.kind = kind;
        w.value = value;
        w.elements = {{at(6), 5.0f, 10.0f, 0.0f, 0.0f, 10.0f}};
        return w;
    }
    int32_t runWellStep() {
        int32_t status = 0;
        BRVIER(status);
        return status;
    }
};

// 2 pi k / F per metre of screen for one well.
constexpr double kPerMetre = 2.0 * std::numbers::pi * 1e-4 / 5.0;

TEST_F(Wells, ElementConductancesWithInterferenceAndTheNumberOfWells) {
    Well w = well(5, -0.001f);
    w.spacing = 1.0f;  // closer than the radius of the cell's area, sqrt(100 / pi) = 5.64 m
    wells_ = {w};
    buildWaters(ends());
    BuildFixture::writeInts("bgvbrz", {3});
    ASSERT_EQ(runWellStep(), 0) << output();
    // Three wells: the denominator grows by 2 ln(5.64 / 1); the factor is
    // three times the conductance; the rates of the well are tripled.
    const double I = 2.0 * std::log(std::sqrt(100.0 / 3.14159) / 1.0);
    const double C = 2.0 * std::numbers::pi * 1e-4 / (5.0 + I);
    EXPECT_NEAR(reals("brvlrg")[0], 3.0 * C, 1e-6 * C);
    EXPECT_FLOAT_EQ(reals("brvvrg")[0], -0.003f);
    EXPECT_EQ(nodeState(1), 5);
}

TEST_F(Wells, AWellOfNoWellsIsSwitchedOffAndKeepsItsFactors) {
    wells_ = {well(5, -0.001f)};
    buildWaters(ends());
    BuildFixture::writeInts("bgvbrz", {1, 0}, 1, 2);
    ASSERT_EQ(runWellStep(), 0) << output();
    const float factor = reals("brvlrg")[0];
    CURRENT_INTERVAL.row = 2;
    ASSERT_EQ(runWellStep(), 0) << output();
    EXPECT_EQ(reals("brvhrg")[0], -1e38f);
    EXPECT_EQ(reals("brvvrg")[0], -1e38f);
    EXPECT_EQ(nodeState(1), 1);
    EXPECT_EQ(reals("brvlrg")[0], factor);
}

TEST_F(Wells, ASecondKindWellWhoseRadiusTermIsTooSmallForItsNumberFails) {
    Well w = well(5, -0.001f);
    w.subkind = 2;
    w.elements[0].F = 0.5f;  // not above ln(3 - 1)
    wells_ = {w};
    buildWaters(ends());
    BuildFixture::writeInts("bgvbrz", {3});
    EXPECT_GT(runWellStep(), 0);
    EXPECT_NE(output().find("The number of wells is too large for brn"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"brvbst", "brvier"}));
}

TEST_F(Wells, AWellOfMoreElementsThanAThousandGetsEveryFactor) {
    // The element work arrays are sized from the largest well.
    Well w = well(5, -0.001f);
    w.elements.assign(1200, w.elements[0]);
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(runWellStep(), 0) << output();
    const std::vector<float> factors = reals("brvlrg");
    ASSERT_EQ(factors.size(), 1200u);
    EXPECT_NEAR(factors.back(), kPerMetre, 1e-6 * kPerMetre);
    EXPECT_EQ(factors.front(), factors.back());
}

TEST_F(Wells, AWorkAreaTooSmallForTheElementArraysStopsTheStep) {
    // A store of 1000 words and a well of 2000 elements: its two element
    // arrays alone need 2000 words.
    storeWithoutRoom([&] {
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 100.0f);
        discretise();
        Well w = well(5, -0.001f);
        w.elements.assign(2000, {1, 5.0f, 10.0f, 0.0f, 0.0f, 10.0f});
        wells_ = {w};
        buildWaters();
        for (const char* name : {"brvhba", "brvhrg", "brvvrg"}) writeReals(name, std::vector<float>(4, 0.0f));
        for (const char* name : {"sovhbl", "sovvbl", "brvlrg"}) writeReals(name, std::vector<float>(2000, 0.0f));
    });
    EXPECT_GT(runWellStep(), 0);
    EXPECT_NE(output().find("Message   10 in BRVIER"), std::string::npos) << output();
    EXPECT_NE(output().find("k bytes are missing"), std::string::npos) << output();
    ASSERT_FALSE(traceback().empty());
    EXPECT_EQ(traceback().back(), "brvier");
}

TEST_F(Wells, TheLevelSearchFindsTheLevelOfTheRateOrStopsAtTheBottom) {
    // One element in a volume whose smoothed head is 5 m above its bottom
    // at 0 m, screened from 0 to 10 m, well bottom at 2 m: Q(h) = 1e-3 x
    // 5 m x (h - 5) below 5 m and 1e-3 h (h - 5) above. A target beyond
    // what the bottom gives stops the search there; a step that passes the
    // level of the rate on its way to the bottom still finds that level.
    std::vector<int32_t> record(14, 0);
    record[1] = 1;
    const float bottom = 2.0f;
    std::memcpy(&record[11], &bottom, 4);
    const std::vector<int32_t> volumes = {1};
    const std::vector<float> efuo = {0.0f, 10.0f}, length = {10.0f}, smoothed = {5.0f}, z = {0.0f};
    std::vector<float> C = {1e-3f}, W(1), out(1);
    WellControl w;
    w.name = "brn";
    w.record = record;
    w.well = 1;
    w.count = 1;
    w.volumes = volumes;
    w.efuo = efuo;
    w.length = length;
    w.smoothed = smoothed;
    w.divz = z;
    w.C = C;
    w.W = W;
    struct Case {
        float start, target, level, rate;
    };
    for (const Case& c : {Case{20.0f, -0.01f, 3.0f, -0.01f}, Case{2.0f, -0.01f, 3.0f, -0.01f},
                          Case{20.0f, -1.0f, 2.0f, -0.015f}, Case{0.0f, 0.01f, 6.53113f, 0.01f}}) {
        float hw = c.start, Q = c.target;
        int32_t status = 0;
        BRVHBV(w, hw, Q, status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(hw, c.level, 1e-3) << c.start << " " << c.target;
        EXPECT_NEAR(Q, c.rate, 1e-5) << c.start << " " << c.target;
    }
}

// The control steps of a horizontal well go through its pipe hydraulics.
// One pipe segment of 50 m at 2 m above the bottom of a volume whose
// smoothed head is 16 m, radius 0.1 m, element conductance C: a pipe that
// runs full below its pump-end level h exchanges C (h - 16) with the
// aquifer (the level of every node is h). The rate-controlled step finds
// the level of the target rate, h = 16 + Q / C (within the search's
// accuracy, 5e-5 m or 1e-6 m3/s); the level-controlled step takes the rate
// of its level; the segment's level and exchange go to the per-element
// arrays.
TEST_F(Wells, AHorizontalWellControlledByRateOrLevelThroughItsPipe) {
    constexpr float kC = 6.82e-3f, kHead = 16.0f;
    auto word = [](float v) {
        int32_t w = 0;
        std::memcpy(&w, &v, 4);
        return w;
    };
    std::vector<int32_t> record(14, 0);
    record[1] = 3;
    record[6] = word(-1e38f);
    record[7] = word(1e38f);
    record[8] = word(-1e38f);
    record[9] = word(1e38f);
    record[11] = word(2.0f);   // lowest pipe elevation
    record[12] = word(1e-3f);  // roughness
    const std::vector<int32_t> volumes = {1};
    const std::vector<float> pipe = {2.0f}, radius = {0.1f}, length = {50.0f}, smoothed = {kHead}, z = {0.0f},
                             efuo = {0.0f, 0.0f};
    std::vector<float> C = {kC}, W(1), heads(1), flows(1);
    std::vector<float> hrg(4), vrg(4), hba = {-1e38f}, vrm(1);
    WellControl w;
    w.name = "hdd";
    w.record = record;
    w.well = 1;
    w.count = 1;
    w.volumes = volumes;
    w.efuo = efuo;
    w.pipe = pipe;
    w.radius = radius;
    w.length = length;
    w.smoothed = smoothed;
    w.divz = z;
    w.C = C;
    w.W = W;
    w.headsOut = heads;
    w.flowsOut = flows;
    // By rate: 5 l/s out of the aquifer.
    record[0] = 5;
    record[2] = 1;
    record[5] = word(-0.005f);
    int32_t status = 0;
    BRVQB(w, hrg, vrg, hba, vrm, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NEAR(w.level, kHead - 0.005f / kC, 2e-4);
    EXPECT_NEAR(w.rate, -0.005f, 1e-6);
    EXPECT_NEAR(hba[0], w.level, 1e-6);
    EXPECT_NEAR(flows[0], w.rate, 1e-6);
    EXPECT_NEAR(heads[0], w.level, 1e-4);
    EXPECT_EQ(W[0], 1.0f);
    // By level: 15 m.
    record[0] = 6;
    record[5] = word(15.0f);
    BRVHB(w, hrg, vrg, hba, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(w.level, 15.0f);
    EXPECT_NEAR(w.rate, kC * (15.0f - kHead), 1e-6);
    EXPECT_NEAR(flows[0], kC * (15.0f - kHead), 1e-6);
}

TEST_F(Wells, ARateControlledWellGoesOnAtItsLowerLevelLimit) {
    // 0.01 m3/s would draw the well down to about 67 m: 25 m in the aquifer
    // (two times five connections of 1e-3 m2/s to the ends in parallel,
    // 4e-4 m2/s) and 0.01 / (10 m x 2 pi 1e-4 / 5) = 7.96 m at the screen.
    Well w = well(5, -0.01f);
    w.l9 = 80.0f;
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(nodeState(1), 6) << "held at its lower level";
    EXPECT_NEAR(level(1), 80.0f, 1e-3);
    // At 80 m the well and the aquifer are in series: 20 m over
    // 2500 s/m2 + 1 / (10 kPerMetre).
    const double resistance = 2500.0 + 1.0 / (10.0 * kPerMetre);
    EXPECT_NEAR(flow(1), -20.0 / resistance, 1e-7);
    EXPECT_NEAR(heads()[static_cast<size_t>(at(6) - 1)], 100.0 - 2500.0 * 20.0 / resistance, 1e-3);
    EXPECT_NE(std::find(codes_.begin(), codes_.end(), 8), codes_.end()) << "the switch asked for an iteration";
}

// The well of the case above without its lower level limit but with its
// bottom at 80 m: it is held there, and takes what its screen gives at its
// bottom, the 20 m over the same resistances in series, less than its
// rate; the protocol names it once (BRVIER 111) with its rate, the level
// and what it takes, in the run's flow unit (m3/s).
TEST_F(Wells, ARateControlledWellBeyondWhatItsScreenGivesIsNamedAtItsBottom) {
    Well w = well(5, -0.01f);
    w.bottom = 80.0f;
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(flowStep(1e10), 0) << output();
    // The end of the interval, twice: the second says nothing more.
    for (int k = 0; k < 2; ++k) {
        int32_t status = 0;
        noteShortWells(status);
        ASSERT_EQ(status, 0) << output();
    }
    const double resistance = 2500.0 + 1.0 / (10.0 * kPerMetre);
    EXPECT_NEAR(level(1), 80.0f, 1e-3);
    EXPECT_NEAR(flow(1), -20.0 / resistance, 1e-6);
    const size_t at = output().find("Message  111 in BRVIER");
    ASSERT_NE(at, std::string::npos) << output();
    EXPECT_EQ(output().find("Message  111 in BRVIER", at + 1), std::string::npos) << "said once" << output();
    const std::string text = output().substr(at, 600);
    EXPECT_NE(text.find("brn"), std::string::npos) << text;
    EXPECT_NE(text.find("-1.00000E-02 m3/s"), std::string::npos) << text;
    EXPECT_NE(text.find("8.00000E+01 m"), std::string::npos) << text;
    char taken[32];
    std::snprintf(taken, sizeof taken, "%.5E", -20.0 / resistance);
    EXPECT_NE(text.find(std::string(taken).substr(0, 6)), std::string::npos) << taken << "\n" << text;
}

TEST_F(Wells, ARateControlledWellWithinItsLimitsPumpsItsRate) {
    Well w = well(5, -0.01f);
    w.l9 = 50.0f;
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(nodeState(1), 5);
    EXPECT_NEAR(flow(1), -0.01f, 1e-8);
    EXPECT_NEAR(heads()[static_cast<size_t>(at(6) - 1)], 75.0, 1e-3);
    EXPECT_NEAR(level(1), 75.0 - 0.01 / (10.0 * kPerMetre), 1e-3);
}

TEST_F(Wells, TheFilterSectionFollowsTheVolumeAndTheWellBottom) {
    // Volume from 0 to 10 m; well bottom, filter length and the section.
    struct Case {
        float bottom, length, zu, zo;
    };
    for (const Case& c : {Case{3.0f, 5.0f, 3.0f, 8.0f}, Case{3.0f, 20.0f, 3.0f, 10.0f},
                          Case{-1e38f, 4.0f, 0.0f, 4.0f}, Case{12.0f, 5.0f, 0.0f, 0.0f}}) {
        Well w = well(5, -0.001f);
        w.bottom = c.bottom;
        w.elements[0].L = c.length;
        wells_ = {w};
        buildWaters(ends());
        std::vector<float> efuo = reals("bgvefuo");
        int32_t status = 0;
        BRGVIED(efuo, {}, reals("bgvbfl"), ints("bgvinl"), ints("bgvnrb"), reals("divz"), reals("divdz"), status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(efuo[0], c.zu) << c.bottom << " " << c.length;
        EXPECT_EQ(efuo[1], c.zo) << c.bottom << " " << c.length;
    }
}

}  // namespace
