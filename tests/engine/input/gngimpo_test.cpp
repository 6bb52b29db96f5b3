// Hydrographs of another saved run imported as boundary time series: the
// series reproduced, names with a "0" in their fourth character, points
// without values, the extension to the run's end, and the refusals.
#include <cstring>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "engine/input/subinp_readers.h"
#include "foundation/base/subsystem.h"

namespace {

class HydrographImport : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        RUN.unattended = true;
        MODEL_SPOOL.sharedGiven = true;
        MODEL_SPOOL.sharedFolder = (tempDir() / "other" / "db").string();
        std::filesystem::create_directories(tempDir() / "other" / "save");
    }
    std::string file(const std::string& extension) {
        return (tempDir() / "other" / "save" / ("gangline." + extension)).string();
    }
    // The other run: three series over four output times (a day apart);
    // heads 10 t + k, discharges -(t + k) / 1000, one head missing.
    void otherRun(int32_t times = 4) {
        int32_t status = 0;
        std::vector<int32_t> header{3, 0, 0, times, 4, 1, 1, 2, 0, 0, 0};
        MEMRECWT(file("inf"), header, 11, 1, status);
        std::string names = FIXEDTEXT::fit("abc north", 12) + FIXEDTEXT::fit("well 1", 12) + FIXEDTEXT::fit("lake", 12);
        std::vector<int32_t> words(9);
        std::memcpy(words.data(), names.data(), 36);
        MEMRECWT(file("nam"), words, 9, 1, status);
        if (times > kShort) return;
        std::vector<float> t;
        for (int32_t k = 1; k <= times; ++k) t.push_back(86400.0f * static_cast<float>(k - 1));
        MEMRECWT(file("tim"), t, times, 1, status);
        for (int32_t k = 1; k <= times; ++k) {
            std::vector<float> h, q;
            for (int32_t s = 1; s <= 3; ++s) {
                h.push_back(s == 1 && k == 2 ? -1.0e38f : 10.0f * static_cast<float>(k) + static_cast<float>(s));
                q.push_back(-static_cast<float>(k + s) / 1000.0f);
            }
            MEMRECWT(file("hra"), h, 3, k, status);
            MEMRECWT(file("qra"), q, 3, k, status);
        }
        ASSERT_EQ(status, 0);
    }
    static constexpr int32_t kShort = 100;
    struct Series {
        std::vector<float> times, values;
        std::vector<int32_t> codes;
        int32_t count = -1, status = -1;
    };
    Series import(const std::string& name, int32_t kind) {
        Series s;
        GNGIMPO(name, kind, s.times, s.codes, s.values, s.count, s.status);
        return s;
    }
};

TEST_F(HydrographImport, HeadsAndDischargesReproduced) {
    otherRun();
    MODEL_TIME.runLength = 3 * 86400.0;
    // A "0" in the fourth character counts as a blank; the missing head is
    // dropped.
    const Series h = import("abc0north", 1);
    ASSERT_EQ(h.status, 0) << output();
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.times, (std::vector<float>{0.0f, 2 * 86400.0f, 3 * 86400.0f}));
    EXPECT_EQ(h.values, (std::vector<float>{11.0f, 31.0f, 41.0f}));
    EXPECT_EQ(h.codes, (std::vector<int32_t>(3, 6)));
    const Series q = import("well 1", 5);
    ASSERT_EQ(q.count, 4);
    EXPECT_FLOAT_EQ(q.values[3], -0.006f);
    EXPECT_EQ(q.codes, (std::vector<int32_t>(4, 5)));
    // A name the other run does not have: no points, no error.
    const Series none = import("nowhere", 1);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.status, 0);
    // Another kind: two points before the start.
    const Series other = import("lake", 7);
    EXPECT_EQ(other.count, 2);
    EXPECT_EQ(other.times, (std::vector<float>{-172800.0f, -86400.0f}));
}

// A series that ends more than a day before the run's end is carried on
// with its last value after one question for the whole run; no ends the
// input with INPUT 1640.
TEST_F(HydrographImport, ExtensionToTheRunsEnd) {
    otherRun();
    MODEL_TIME.runLength = 10 * 86400.0;
    const Series h = import("lake", 1);
    ASSERT_EQ(h.count, 5);
    EXPECT_EQ(h.times.back(), 10 * 86400.0f);
    EXPECT_EQ(h.values.back(), 43.0f);
    resetHydrographImport();
    RUN.unattended = false;
    console_.feed("n\n");
    const Series refused = import("lake", 1);
    EXPECT_GT(refused.status, 0);
    EXPECT_NE(output().find("1640"), std::string::npos);
    EXPECT_EQ(traceback().back(), "gngimpo");
    // The answer holds for the rest of the run.
    const Series again = import("well 1", 2);
    EXPECT_GT(again.status, 0);
}

TEST_F(HydrographImport, Refusals) {
    MODEL_SPOOL.sharedGiven = false;
    EXPECT_GT(import("lake", 1).status, 0);
    EXPECT_NE(output().find("1600"), std::string::npos);
    MODEL_SPOOL.sharedGiven = true;
    otherRun(60001);
    EXPECT_GT(import("lake", 1).status, 0);
    EXPECT_NE(output().find("1610"), std::string::npos);
    EXPECT_EQ(MEMNR("gngrbn"), 0);
}

// The import keeps its times under its own name: the run's own hydrograph
// times ("geotg") are not touched.
TEST_F(HydrographImport, RunsOwnTimesStay) {
    otherRun();
    int32_t index = define("geotg", kReal, 4, 2);
    int32_t status = 0;
    const std::vector<float> own{5.0f, 6.0f};
    MEMWTR(index, own, status);
    ASSERT_EQ(import("lake", 1).status, 0);
    std::vector<float> after(2);
    MEMRDR(MEMNR("geotg"), after, status);
    EXPECT_EQ(after, own);
    EXPECT_NE(MEMNR("gngtg"), 0);
}

}  // namespace
