// Model times as shapefile dates and rounded times, against dates counted
// by hand from the reference date.
#include <gtest/gtest.h>

#include "foundation/utilities/geoutil.h"
#include "toolbox/tools/parameters/shpdate.h"
#include "toolbox/base/tlv_settings.h"

namespace {

using namespace TLV;

class ShapefileDate : public ::testing::Test {
  protected:
    void SetUp() override {
        resetTlvData();
        std::string start = "01.01.2020";
        GEODAD(start, TLVDATA.refdate, 1);
    }
    void TearDown() override { resetTlvData(); }
};

TEST_F(ShapefileDate, TheDayInWhichTheTimeFalls) {
    struct Case {
        float time;
        int32_t date;
    };
    const Case cases[] = {
        {0.0f, 20200101},          // the reference date itself
        {43200.0f, 20200101},      // noon of the reference day: still that day
        {86399.0f, 20200101},      // the last second before midnight
        {86400.0f, 20200102},      // midnight begins the next day
        {59.0f * 86400.0f, 20200229},  // 2020 is a leap year
        {60.0f * 86400.0f, 20200301},
        {366.0f * 86400.0f + 43200.0f, 20210101},
        {-1.0f, 20191231},         // a time before the reference date
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        GEODATE2SHPDATE(c.time, result, 1);
        EXPECT_EQ(result, c.date) << c.time;
    }
    EXPECT_EQ(dateOfModelTime(43200.0), "01.01.2020");
    // After the year 9999 the date is blank and the number 0.
    int32_t result = -1;
    GEODATE2SHPDATE(3.0e11f, result, 1);
    EXPECT_EQ(result, 0);
}

TEST_F(ShapefileDate, TimesRoundedHalvesAwayFromZero) {
    const std::pair<float, int32_t> cases[] = {{7.5f, 8}, {7.49f, 7}, {2.5f, 3}, {-2.5f, -3}, {-2.49f, -2}, {0.0f, 0}};
    for (const auto& [time, expected] : cases) {
        int32_t result = 99;
        GEODATE2SHPDATE(time, result, 2);
        EXPECT_EQ(result, expected) << time;
    }
}

}  // namespace
