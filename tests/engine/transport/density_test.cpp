// The density of the water through the transport: the initialisation takes
// the density of the model build, the hand-over after every interval makes
// it 1000 kg/m3 plus the summed concentrations plus what a density field of
// the input keeps beside them, and a tracer run gets no density of the
// transport at all.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "engine/transport/transport_kernels.h"
#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"

namespace {

constexpr size_t kVolumes = 3;

class Density : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        DIVIERDATA.nvol = static_cast<int32_t>(kVolumes);
        RUN.control.transport.nrho = 2;
        CURRENT_INTERVAL.row = 1;
        // Two components of 0.2 + 0.3 kg/m3, 1.0 + 0 and 0 + 0.
        reals(ARR::componentName(ARR::FAMILY::pavrh, 1), {0.2f, 1.0f, 0.0f});
        reals(ARR::componentName(ARR::FAMILY::pavrh, 2), {0.3f, 0.0f, 0.0f});
        reals(ARR::pavreta, {1.0f, 1.0f, 1.0f});
    }
    void reals(std::string_view name, const std::vector<float>& values) {
        int32_t index = 0, status = 0;
        MEMDEF(name, kReal, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
        ASSERT_EQ(status, 0) << name;
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0) << name;
    }
    // The values of an array of the volumes, real or double.
    template <typename T>
    std::vector<T> read(std::string_view name) {
        std::vector<T> values(kVolumes);
        int32_t status = 0;
        if constexpr (std::is_same_v<T, float>) {
            MEMRDR(MEMNR(name), values, status);
        } else {
            MEMRDD(MEMNR(name), values, status);
        }
        EXPECT_EQ(status, 0) << name;
        return values;
    }
    std::vector<float> reals(std::string_view name) { return read<float>(name); }
    std::vector<double> doubles(std::string_view name) { return read<double>(name); }
    // The initialisation of the first interval.
    int32_t initialise() {
        std::vector<double> concentrations(2 * kVolumes);
        std::vector<float> scratch(kVolumes), porosity(kVolumes), retardation(2 * kVolumes);
        bool linear = false;
        int32_t status = 0;
        TRANSPORT::TRAPRE(concentrations, scratch, porosity, retardation, linear, status);
        return status;
    }
    // An interval's end with the concentrations of both components.
    int32_t handOver(const std::vector<double>& c1, const std::vector<double>& c2) {
        std::vector<double> c = c1;
        c.insert(c.end(), c2.begin(), c2.end());
        int32_t status = 0;
        MEMWTD(MEMNR(ARR::traeig), c, status);
        if (status != 0) return status;
        TRANSPORT::TRAPOS(status);
        return status;
    }
};

TEST_F(Density, TheDensityOfTheComponentsGoesOnAsTheyChange) {
    reals(ARR::pavrho, {1000.5f, 1001.0f, 1000.0f});
    ASSERT_EQ(initialise(), 0) << output();
    EXPECT_EQ(reals(ARR::trarho), (std::vector<float>{1000.5f, 1001.0f, 1000.0f}));
    ASSERT_EQ(handOver({0.5, 2.0, 0.0}, {0.25, 0.0, 4.0}), 0) << output();
    const std::vector<double> expected = {1000.75, 1002.0, 1004.0};
    const std::vector<double> rho8 = doubles(ARR::trarho8);
    const std::vector<float> rho = reals(ARR::trarho);
    for (size_t v = 0; v < kVolumes; ++v) {
        EXPECT_DOUBLE_EQ(rho8[v], expected[v]) << v;
        EXPECT_FLOAT_EQ(rho[v], static_cast<float>(expected[v])) << v;
    }
}

// A density field of the input (1010, 1004 and 1000 kg/m3 here, 9.5, 3.0
// and 0 above that of the initial concentrations) goes on with the change
// of the concentrations: unchanged concentrations keep it.
TEST_F(Density, ADensityFieldGoesOnWithTheChangeOfTheConcentrations) {
    reals(ARR::pavrho, {1010.0f, 1004.0f, 1000.0f});
    reals(ARR::pavdrho, {9.5f, 3.0f, 0.0f});
    ASSERT_EQ(initialise(), 0) << output();
    EXPECT_EQ(reals(ARR::trarho), (std::vector<float>{1010.0f, 1004.0f, 1000.0f}));
    ASSERT_EQ(handOver({0.2, 1.0, 0.0}, {0.3, 0.0, 0.0}), 0) << output();
    const std::vector<double> unchanged = doubles(ARR::trarho8);
    for (size_t v = 0; v < kVolumes; ++v) EXPECT_NEAR(unchanged[v], reals(ARR::pavrho)[v], 1e-9) << v;
    ASSERT_EQ(handOver({0.5, 2.0, 0.0}, {0.25, 0.0, 4.0}), 0) << output();
    const std::vector<double> expected = {1010.25, 1005.0, 1004.0};
    const std::vector<double> rho8 = doubles(ARR::trarho8);
    for (size_t v = 0; v < kVolumes; ++v) EXPECT_NEAR(rho8[v], expected[v], 1e-9) << v;
    EXPECT_EQ(reals(ARR::trarho), (std::vector<float>{1010.25f, 1005.0f, 1004.0f}));
}

// A tracer changes no density, whatever density the input gives: the
// transport makes none, and the flow keeps the input's.
TEST_F(Density, ATracerRunGetsNoDensityOfTheTransport) {
    RUN.control.transport.tracer = 1;
    reals(ARR::pavrho, {1010.0f, 1004.0f, 1000.0f});
    ASSERT_EQ(initialise(), 0) << output();
    EXPECT_EQ(MEMNR(ARR::trarho), 0);
    EXPECT_EQ(MEMNR(ARR::trarho8), 0);
    ASSERT_EQ(handOver({0.5, 2.0, 0.0}, {0.25, 0.0, 4.0}), 0) << output();
    EXPECT_EQ(MEMNR(ARR::trarho), 0);
    EXPECT_EQ(MEMNR(ARR::trarho8), 0);
    EXPECT_EQ(reals(ARR::pavrho), (std::vector<float>{1010.0f, 1004.0f, 1000.0f}));
    EXPECT_EQ(reals(ARR::componentName(ARR::FAMILY::trarh, 2)), (std::vector<float>{0.25f, 0.0f, 4.0f}));
}

}  // namespace
