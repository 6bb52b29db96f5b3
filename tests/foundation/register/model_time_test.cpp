// The time a single-precision time of the run stands for: whole days from
// 1900 that single precision holds 128 s off come back to the day, times
// single precision holds exactly stay, and every time comes back to its
// single real.
#include "foundation/register/model_time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MeantTime, GivesTheTimeASingleRealStandsFor) {
    struct Case {
        double given;  // the time the input means, s
        double meant;  // the time the run takes
    };
    const Case cases[] = {
        {0.0, 0.0},
        {86400.0, 86400.0},
        {25920.0, 25920.0},    // 0.3 d
        {10800.0, 10800.0},    // 0.125 d, three hours
        {0.01, 0.01},          // the shortest sub-step
        {1234.567, 1234.567},  // whole milliseconds
        // Between the milliseconds that single precision tells apart there:
        // the time held.
        {1234567.8915, static_cast<float>(1234567.8915)},
        // Whole seconds held exactly stay, though a whole minute lies within
        // the spacing of single reals (2,048 s) too.
        {2e10, 2e10},
        {-86400.0 * 3, -86400.0 * 3},                       // before the origin
        {3844713600.0, 3844713600.0},                       // day 44,499: single precision holds it
        {3844886400.0, 3844886400.0},                       // day 44,501: held 128 s late
        {3845059200.0, 3845059200.0},                       // day 44,503: held 128 s early
        {3845577600.0, 3845577600.0},                       // day 44,509
        {1067976.0 * 3600.0 + 3600.0, 1067977.0 * 3600.0},  // an hour of day 44,499
        // A minute there: several whole minutes lie within the spacing of
        // 256 s, and the time held stays.
        {3844713660.0, static_cast<float>(3844713660.0)},
        {31557600.0 * 121, 31557600.0 * 121},  // 121 years
    };
    for (const Case& c : cases) {
        const auto held = static_cast<float>(c.given);
        EXPECT_DOUBLE_EQ(meantTime(held), c.meant) << c.given << " s, held as " << static_cast<double>(held);
    }
    // Single precision holds day 44,501 and 44,503 128 s off: the run's
    // days there last 86,400 s, not 86,272 s or 86,528 s.
    EXPECT_NE(static_cast<double>(static_cast<float>(3844886400.0)), 3844886400.0);
    EXPECT_DOUBLE_EQ(
        meantTime(static_cast<float>(3844972800.0)) - meantTime(static_cast<float>(3844886400.0)), 86400.0);
}

TEST(MeantTime, ComesBackToItsSingleReal) {
    // Times from a millisecond to 1e10 s, and their negatives: the time
    // taken is the single real again, so that times compared in single
    // precision compare as before.
    for (double t = 1e-3; t < 1e10; t *= 1.37) {
        for (const double s : {t, -t}) {
            const auto held = static_cast<float>(s);
            EXPECT_EQ(static_cast<float>(meantTime(held)), held) << s;
            // And it lies within a spacing of single reals of the time held.
            EXPECT_LE(std::fabs(meantTime(held) - static_cast<double>(held)),
                      std::fabs(static_cast<double>(std::nextafter(held, 2.0f * held)) - held))
                << s;
        }
    }
}

}  // namespace
