// Storage terms of the coefficient pass: the storage coefficient and
// constant of every volume by the state its head gives it, thin and drained
// volumes, three sub-layers, density, and a model without boundary objects.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "engine/flow/subrun_flow.h"

namespace {

// Checks the storage coefficient and the constant that the coefficient pass leaves for a volume,
// in a small two-layer model that SetUp builds anew for every test. A test may first overwrite
// arrays of the built model, then calls pass() with start heads and reads the results back through
// coefficient(), constant() and state(). These readers show what the latest pass left, so they
// belong after pass(). In the cases with storage the constant is the coefficient times the start
// head, or times the bottom where the head is too low or the volume too thin.
class Storage : public FlowFixture {
  protected:
    // Two layers of 2 x 2 cells of 10 m (lower 0 - 10 m, upper 10 - 20 m),
    // effective porosity 0.2, specific storage 1e-4 1/m.
    void SetUp() override {
        FlowFixture::SetUp();
        grid(2, 2, 2);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geone", 0, 0.2f);
        cellValue("geos0", 0, 1e-4f);
        cellValue("geoh", 0, 15.0f);
        build();
        lower = volumeOf(0, 1, 1, 1);
        upper = volumeOf(0, 1, 1, 2);
        // The storage arrays are read with this shift: the entry of volume v, counted from 1, is
        // at d + v - 1.
        d = counts().offset();
    }
    // Runs the conductances (for "sovkfd") and the coefficient pass with the
    // start heads given.
    void pass(const std::vector<double>& start) {
        // Both head arrays are rewritten on every call because the pass may change the start
        // heads, as when it raises one to the bottom; a loop of cases thus starts clean. A failed
        // ASSERT here leaves only pass(), and the calling test goes on.
        writeDoubles("solh0", start);
        writeDoubles("solh", start);
        int32_t status = 0;
        runConductances(status);
        ASSERT_EQ(status, 0);
        coefficientPass(0.0, 100.0, status);
        ASSERT_EQ(status, 0) << output();
    }
    double coefficient(int32_t v) { return doubles("sovd")[static_cast<size_t>(d + v - 1)]; }
    double constant(int32_t v) { return doubles("sovrs")[static_cast<size_t>(d + v - 1)]; }
    int32_t state(int32_t v) {
        const std::vector<int32_t> s = ints("sovzus");
        // A volume has two neighbouring entries in this array, which must agree; the first is
        // returned even if they differ.
        EXPECT_EQ(s[2 * static_cast<size_t>(v - 1)], s[2 * static_cast<size_t>(v - 1) + 1]);
        return s[2 * static_cast<size_t>(v - 1)];
    }
    std::vector<double> heads(double lowerHead, double upperHead) {
        std::vector<double> h(8, lowerHead);
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t j = 1; j <= 2; ++j) h[static_cast<size_t>(volumeOf(0, i, j, 2) - 1)] = upperHead;
        return h;
    }
    int32_t lower = 0, upper = 0, d = 0;
};

TEST_F(Storage, TheStateOfTheHeadChoosesTheStorage) {
    struct Case {
        const char* what;
        double lowerHead, upperHead;
        int32_t volume;
        int32_t state;
        double coefficient, constant;
    };
    // The cell area is 100 m2, so a water table gives 0.2 x 100 = 20, and the confined volume 1e-4
    // x 100 x 10 = 0.1.
    const Case cases[] = {
        {"water table in the volume", 15.0, 15.0, upper, 1, 20.0, 20.0 * 15.0},
        {"confined", 15.0, 25.0, upper, 4, 1e-4 * 100.0 * 10.0, 0.1 * 25.0},
        {"drained above a working contact: no storage", 5.0, 5.0, upper, 0, 0.0, 0.0},
        {"below the bottom of the lowest volume: raised to its bottom", -2.0, -2.0, lower, 1, 20.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pass(heads(c.lowerHead, c.upperHead));
        EXPECT_EQ(state(c.volume), c.state);
        expectClose(coefficient(c.volume), c.coefficient);
        expectClose(constant(c.volume), c.constant);
    }
    // This reads what the last case left, so the case starting at -2 m must stay last.
    EXPECT_EQ(doubles("solh0")[static_cast<size_t>(lower - 1)], 0.0) << "the start head rests on the bottom";
}

TEST_F(Storage, AThinVolumeStoresAtItsBottomWhateverItsHead) {
    std::vector<float> dz = reals("divdz");
    // At 1 cm thickness a head of 30 m is far above the top, yet state 1 and the full 0.2 x 100 =
    // 20 are expected, with the constant taken at the 10 m bottom: 200, not 600.
    dz[static_cast<size_t>(upper - 1)] = 0.010f;
    writeFloats("divdz", dz);
    pass(heads(15.0, 30.0));
    EXPECT_EQ(state(upper), 1);
    expectClose(coefficient(upper), 20.0);
    expectClose(constant(upper), 20.0 * 10.0);
}

TEST_F(Storage, ThreeSubLayersAndTheHeadAtTheTopOfTheFirst) {
    std::vector<float> dzm, nes;
    for (int32_t v = 0; v < 8; ++v) {
        // The three values of one volume lie together, lowest sub-layer first; above the 10 m
        // bottom the sub-layers end at 12, 15 and 20 m.
        dzm.insert(dzm.end(), {2.0f, 3.0f, 5.0f});
        nes.insert(nes.end(), {0.1f, 0.2f, 0.3f});
    }
    writeReals("divdzm", dzm, 3, 8);
    writeReals("pavnes", nes, 3, 8);
    writeReals("pavkfs", std::vector<float>(24, 1e-4f), 3, 8);
    writeReals("pavkfv", std::vector<float>(8, 1e-4f));
    define("sovkf", kReal, 4, 8);
    define("sovne", kReal, 4, 8);
    writeFloats("sovkf", reals("pavkf"));
    writeFloats("sovne", reals("pavne"));
    struct Case {
        double head;
        int32_t state;
        double coefficient;
    };
    // A head of exactly 12 m already counts to the second sub-layer. Above 20 m the state is 4, as
    // for the confined volume with a single layer.
    const Case cases[] = {{11.0, 1, 0.1 * 100.0}, {12.0, 2, 0.2 * 100.0}, {16.0, 3, 0.3 * 100.0},
                          {21.0, 4, 1e-4 * 100.0 * 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        pass(heads(25.0, c.head));
        EXPECT_EQ(state(upper), c.state);
        expectClose(coefficient(upper), c.coefficient);
        expectClose(constant(upper), c.coefficient * c.head);
    }
}

TEST_F(Storage, DensityRaisesStorageByItsShare) {
    define("trarho8", kDouble, 8, 8);
    writeDoubles("trarho8", std::vector<double>(8, 1025.0));
    pass(heads(15.0, 15.0));
    // The share is 1025 / 1000, and it scales coefficient and constant alike, to 20.5 and 307.5.
    expectClose(coefficient(upper), 20.0 * 1.025);
    expectClose(constant(upper), 20.0 * 15.0 * 1.025);
}

TEST_F(Storage, WithoutBoundaryObjectsTheBoundaryTermsAreNotTouched) {
    // The value 5 is a marker: any write by the pass would show as a different number.
    writeFloats("sovhr1", std::vector<float>(16, 5.0f));
    pass(heads(15.0, 15.0));
    for (float h : reals("sovhr1")) EXPECT_EQ(h, 5.0f);
}

}  // namespace
