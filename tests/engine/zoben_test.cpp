/*
 * Builds a small column of volumes in a store and runs ZOBEN over it to see when stacked volumes
 * count as overlapping. The fixture lays down neighbour lists and packed cell keys, each test may
 * then write elevations and thicknesses, and the check's status, traceback and console output are
 * compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geoutil.h"
#include "store_fixture.h"

namespace {

// A column of five volumes, 1 at the bottom, each with its neighbour above
// and below; volumes 2 and 3 are thin.
class Zoben : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        MAGNIFIER_MODE = MagnifierMode::Narrow;
        resetGridShare();
        openStore();
        clearOutput();
        for (int32_t v = 1; v <= 5; ++v) {
            // One-based position of this volume's first entry in list_, taken before its
            // neighbours are appended. Volume 3 gets 4, because volume 1 added one entry and
            // volume 2 added two.
            const int32_t start = static_cast<int32_t>(list_.size()) + 1;
            const int32_t above = v < 5 ? 1 : 0;
            const int32_t below = v > 1 ? 1 : 0;
            records_.insert(records_.end(), {start, 0, 0, above, 0, 0, below, 0});
            // The neighbour above is stored as a positive number and comes first, the one below as
            // a negative number: volume 2 adds 3, then -1.
            if (above) list_.push_back(v + 1);
            if (below) list_.push_back(-(v - 1));
        }
        std::vector<int32_t> packed;
        for (int32_t v = 1; v <= 5; ++v) {
            // All five keys share column 7 and row 8, and only the layer changes.
            int32_t key = 0, m = 0, c = 7, r = 8, l = v;
            INDEXPK(1, key, m, c, r, l);
            packed.push_back(key);
        }
        int32_t status = 0;
        MEMWI1(define("divizu", MEMORYMOD::kInteger, 4, 5), packed, 1, 5, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        resetGridShare();
        StoreFixture::TearDown();
    }
    void elevations(const std::vector<float>& z, const std::vector<float>& dz) {
        int32_t status = 0;
        MEMWR1(define("divz", MEMORYMOD::kReal, 4, 5), z, 1, 5, status);
        MEMWR1(define("divdz", MEMORYMOD::kReal, 4, 5), dz, 1, 5, status);
        ASSERT_EQ(status, 0);
    }
    int32_t check() {
        // Zero-filled buffers, so the heights that decide the result must come from the store.
        std::vector<float> z(5), dz(5);
        int32_t status = -1;
        ZOBEN(records_, list_, z, dz, status);
        return status;
    }

    std::vector<int32_t> records_, list_;
};

}  // namespace

TEST_F(Zoben, NoThinVolumesNoMessage) {
    elevations({0, 1, 2, 3, 4}, {1, 1, 1, 1, 1});
    EXPECT_EQ(check(), 0);
    EXPECT_TRUE(traceback().empty());
    EXPECT_EQ(output(), "");
}

TEST_F(Zoben, ThinVolumesThatFitAreAccepted) {
    // Volume 1 reaches 1.0 + ... below the full volume 4 at 1.01.
    elevations({0, 1, 1.005f, 1.01f, 2.01f}, {1, 0.005f, 0.005f, 1, 1});
    EXPECT_EQ(check(), 0);
    EXPECT_TRUE(traceback().empty());
}

TEST_F(Zoben, OverlapAcrossThinVolumesIsReported) {
    // Volume 1 reaches 1.2, the full volume 4 above the thin ones begins at 1.01.
    elevations({0.2f, 1, 1.005f, 1.01f, 2.01f}, {1, 0.005f, 0.005f, 1, 1});
    EXPECT_EQ(check(), 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"zoben"});
    EXPECT_NE(output().find("Error: Time-dependent parameters:"), std::string::npos);
    // The report names the two full volumes, layers 1 and 4.
    EXPECT_NE(output().find("   7   8  1"), std::string::npos);
    EXPECT_NE(output().find("   7   8  4"), std::string::npos);
}

TEST_F(Zoben, MissingElevationsEndTheCheck) {
    // Only the keys are in the store here, since elevations() was not called.
    EXPECT_GT(check(), 0);
    EXPECT_EQ(traceback().back(), "zoben");
}
