// The global balance of a steady iteration.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "tests/support/store_fixture.h"
#include "foundation/base/subsystem.h"

namespace {

class BalanceTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        SUBSYSTEM::resetRecords();
        INSTALL.language = 1;
        openStore();
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        StoreFixture::TearDown();
    }
    void flows(const std::vector<float>& q) {
        const int32_t index = define("sovq", kReal, 4, static_cast<int32_t>(q.size()));
        int32_t status = 0;
        MEMWTR(index, q, status);
        ASSERT_EQ(status, 0);
    }
};

TEST_F(BalanceTest, ErrorIsTheImbalanceRelativeToTheMeanFlow) {
    struct Case {
        std::vector<float> q;
        float error;
        double storing = 0.0;  // m3/s the cells still store or release
    };
    // However small the flows, the error is the imbalance's share of them
    // (a guard of 1e-10 m3/s in the divisor showed flows of 1e-12 m3/s
    // missing by a tenth at 0.196 %); cells that store or release water
    // while no flows enter or leave them are at 200 %.
    const Case cases[] = {
        {{1.0f, -1.0f, 0.0f}, 0.0f},
        {{1.0f, -0.9f}, 0.1f * 200.0f / 1.9f},
        {{1e-12f, -0.9e-12f}, 0.1f * 200.0f / 1.9f},
        {{1e-9f, 1e-9f, -2e-9f}, 0.0f},
        {{0.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f}, 200.0f, 1e-15},
        {{1e-12f, -1e-12f}, 200.0f, 2e-12},
        {{2.0f, 0.5f}, 200.0f},   // only inflows
        {{-2.0f, -0.5f}, 200.0f}  // only outflows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q.size());
        int32_t status = 0;
        if (MEMNR("sovq") != 0) MEMDEL(MEMNR("sovq"), status);
        flows(c.q);
        float error = -1.0f;
        status = 7;
        GEOBIL(error, status, c.storing);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(error, c.error, 1e-4f * std::max(1.0f, c.error));
    }
}

TEST_F(BalanceTest, TheFlowUnitChangesTheShownFlowsOnly) {
    flows({1.0f, -0.5f});
    MODEL_TIME.flowUnit = 4;
    float error = 0.0f;
    int32_t status = 0;
    GEOBIL(error, status);
    EXPECT_NEAR(error, 0.5f * 200.0f / 1.5f, 1e-4f);
    EXPECT_NE(output().find("Information: Time-independent balance:  error  66.67 %,"), std::string::npos)
        << output();
    EXPECT_NE(output().find("input:  8.64000E+04 m3/d   output:  4.32000E+04 m3/d."), std::string::npos)
        << output();
}

TEST_F(BalanceTest, DensitiesEndTheIterationWithoutMessage) {
    flows({1.0f, 0.0f});
    define("pavrho", kReal, 4, 2);
    clearOutput();
    float error = 5.0f;
    int32_t status = 0;
    GEOBIL(error, status);
    EXPECT_EQ(error, 0.0f);
    EXPECT_EQ(output(), "");
}

TEST_F(BalanceTest, TooLittleWorkSpaceIsVeldra15) {
    // A small pool whose array slots refuse the scratch space.
    int32_t status = 0;
    MEMCLS(status);
    AREAREL(status);
    openStore(1000);
    flows(std::vector<float>(1800, 1.0f));
    MEMALLOCMOD::state().forcedStatus = MEMALLOCMOD::kStatusNoMemory;
    float error = 5.0f;
    GEOBIL(error, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(error, 5.0f);
    EXPECT_NE(output().find("Message   15 in VELDRA"), std::string::npos) << output();
    EXPECT_NE(output().find("Error: Insufficient memory -      8 k bytes are missing."), std::string::npos);
    EXPECT_EQ(traceback().back(), "geobil");
}

}  // namespace
