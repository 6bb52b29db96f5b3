// The observation-well records: allocation for a count, start values, and
// release.
#include "foundation/register/messstellen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace MESSSTELLEN;

// Checks the fill of a new record, then allocation over existing records, then a release done
// twice.
TEST(Messstellen, LocationRecordsStartEmptyAndAreReplacedWhole) {
    reset();
    // Starts at 1 so that the 0 checked below must have been written by the call.
    int32_t status = 1;
    ALLOCMESSORT(3, status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(MESSORT.allocated);
    ASSERT_EQ(MESSORT.record.size(), 3u);
    const T_MESSORT& r = MESSORT.record[2];
    EXPECT_EQ(r.name, std::string(16, ' '));
    EXPECT_EQ(r.namkop, std::string(12, ' '));
    EXPECT_EQ(r.group[2], std::string(8, ' '));
    EXPECT_EQ(r.value, kNoValue);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.count, 0);

    // This name would survive only if the next allocation kept the old record; the pass with 2
    // records checks that it is blank again.
    MESSORT.record[0].name = "changed";
    // Each pass allocates over the records of the pass before, with no release between. Counts of
    // 0 and -4 both leave an allocated array of size 0.
    for (const int32_t n : {2, 0, -4}) {
        ALLOCMESSORT(n, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(MESSORT.allocated) << n;
        EXPECT_EQ(MESSORT.record.size(), static_cast<size_t>(std::max(n, 0))) << n;
        if (n > 0) {
            EXPECT_EQ(MESSORT.record[0].name, std::string(16, ' '));
        }
    }
    DEALLOCMESSORT(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(MESSORT.allocated);
    DEALLOCMESSORT(status);  // nothing to release
    EXPECT_EQ(status, 0);
}

TEST(Messstellen, MeasurementRecordsHaveNoMemberAllocated) {
    reset();
    int32_t status = 0;
    ALLOCPEGBEW(2, status);
    ASSERT_TRUE(PEGBEW.allocated);
    // Gives one record a member, so that the second allocation must produce records without it.
    PEGBEW.record[1].heads = std::vector<float>{1.0f};
    ALLOCPEGBEW(2, status);
    EXPECT_EQ(status, 0);
    for (const T_PEGBEW& r : PEGBEW.record) {
        EXPECT_FALSE(r.heads || r.weights || r.headValuations || r.discharges || r.dischargeValuations ||
                     r.componentValuations);
    }
    reset();
    EXPECT_FALSE(PEGBEW.allocated);
    EXPECT_FALSE(MESSORT.allocated);
    EXPECT_EQ(nmess, 0);
}

}  // namespace
