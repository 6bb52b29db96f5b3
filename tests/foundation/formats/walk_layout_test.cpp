// The saved path lines: each point's start in the saved copy (its day on
// the day count of 1 January 1900 = 86400 s in a run with dates, model
// time otherwise) and back, to the second also where single
// precision holds the day count to 256 s; the walk of the saved arrays:
// the mark at which each point begins, its time there and its travel times
// from its own start, whatever the first mark (the run's start) is.
#include "foundation/formats/walk_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace WALKLAYOUT;

// Days from 1 January 1900 (day 1) to the date, counted here by hand: 365
// a year and one more for every leap year before it (1900 is none).
double dayCount(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    int n = 0;
    for (int y = 1900; y < year; ++y) n += leap(y) ? 366 : 365;
    for (int m = 1; m < month; ++m) n += kDays[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    return (n + day) * kDay;
}

TEST(WalkLayout, TheStartOfAPointAsSavedAndReadBack) {
    // The example's run counts from 1 January 2019; its points start on 1
    // January 2020, 365 days later: saved as 3786912000 s.
    const double reference = dayCount(2019, 1, 1);
    EXPECT_EQ(dayCount(2020, 1, 1), 3786912000.0);
    EXPECT_EQ(savedStart(365 * kDay, true, reference), 3786912000.0);
    // A start within a day is saved as the day nearest to it, the day its
    // date names (the count's days run from noon to noon): a start before
    // noon of 1 January 2020 as that day, one after it as 2 January.
    EXPECT_EQ(savedStart(365.3 * kDay, true, reference), 3786912000.0);
    EXPECT_EQ(savedStart(365.7 * kDay, true, reference), 3786912000.0 + kDay);
    EXPECT_EQ(startOfSaved(3786912000.0, true, reference), 365 * kDay);
    // Every day of two years through single precision: the day comes back
    // (an odd day count lies up to 128 s off in a float).
    for (int d = 0; d < 730; ++d) {
        const auto saved = static_cast<float>(savedStart(d * kDay, true, reference));
        EXPECT_EQ(startOfSaved(saved, true, reference), d * kDay) << d;
    }
    // With a time unit: model time itself.
    EXPECT_EQ(savedStart(1234.5, false, reference), 1234.5);
    EXPECT_EQ(startOfSaved(1234.5, false, reference), 1234.5);
    // The date of model time 0 from a label and the last mark.
    EXPECT_EQ(referenceOf(dayCount(2020, 12, 31), 730 * kDay), reference);
    EXPECT_EQ(referenceOf(dayCount(2020, 12, 31), 730 * kDay - 3.0), reference);
}

TEST(WalkLayout, TheSavedCopyHoldsFiveColumnsAndTheStarts) {
    const double reference = dayCount(2019, 1, 1);
    // Two points, two marks, five columns: the second starts a year on.
    const std::vector<double> five = {103, 10.25, 20.5, -1e38, 0.0, 1, 30, 40, 95.5, 365 * kDay,
                                      103, 11.25, 21.5, -1e38, 0.0, 1, 30, 40, 95.5, 365 * kDay};
    const std::vector<double> times = {0.0, 31 * kDay};
    const std::vector<float> copy = savedCopy(five, 5, 2, 2, times, true, reference);
    ASSERT_EQ(copy.size(), 20u);
    EXPECT_EQ(copy[1], 10.25f);
    EXPECT_EQ(copy[3], -1e38f);
    EXPECT_EQ(copy[4], static_cast<float>(dayCount(2019, 1, 1)));
    EXPECT_EQ(copy[9], static_cast<float>(dayCount(2020, 1, 1)));
    EXPECT_EQ(copy[11], 11.25f);
    // Four columns: the start is the first mark's time; one slice asked.
    const std::vector<double> four = {103, 1, 2, 3, 103, 4, 5, 6};
    const std::vector<float> short4 = savedCopy(four, 4, 2, 1, std::vector<double>{86400.0}, false, 0.0);
    ASSERT_EQ(short4.size(), 10u);
    EXPECT_EQ(short4[4], 86400.0f);
    EXPECT_EQ(short4[8], 6.0f);
    EXPECT_EQ(short4[9], 86400.0f);
    // More slices asked than the points hold: those it holds.
    EXPECT_EQ(savedCopy(four, 4, 2, 3, std::vector<double>{0.0}, false, 0.0).size(), 10u);
}

// A walk of monthly marks from the run's start (day 0); point 1 rests
// until day 365 and then moves 1 m a day; point 2 starts at day 0 and
// moves at once; point 3 starts on the morning of day 380, after the mark
// of day 365 and before that of day 396; point 4 has no position at all.
struct Marks {
    std::vector<double> days = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365, 396, 425};
    int32_t ns() const { return static_cast<int32_t>(days.size()); }
};

TEST(WalkLayout, EachPointBeginsAtItsOwnStart) {
    const Marks m;
    const int32_t ns = m.ns(), np = 4;
    const double reference = dayCount(2019, 1, 1);
    std::vector<double> points(5 * np * static_cast<size_t>(ns), 0.0);
    std::vector<double> times(2 * static_cast<size_t>(ns), -1e38);
    const double starts[] = {365, 0, 380.25, 0};
    for (int32_t s = 0; s < ns; ++s) {
        times[static_cast<size_t>(s)] = m.days[static_cast<size_t>(s)] * kDay;
        if (s % 3 == 0) times[static_cast<size_t>(ns + s)] = times[static_cast<size_t>(s)];
        for (int32_t p = 0; p < np; ++p) {
            double* r = points.data() + 5 * (static_cast<size_t>(p) + static_cast<size_t>(np) * s);
            if (p == 3) continue;
            const double moved = std::max(0.0, m.days[static_cast<size_t>(s)] - starts[p]);
            r[0] = 103;
            r[1] = 1000.0 + moved;
            r[2] = 2000.0;
            r[3] = -1e38;
            r[4] = savedStart(starts[p] * kDay, true, reference);
        }
    }
    const Walk w = walkOf(points, 5, np, ns, times, ns, true, reference);
    ASSERT_EQ(w.ns, ns);
    ASSERT_EQ(w.np, np);
    // The starts as model time, to the day.
    EXPECT_EQ(w.starts[0], 365 * kDay);
    EXPECT_EQ(w.starts[1], 0.0);
    EXPECT_EQ(w.starts[2], 380 * kDay);
    // Point 1 begins at the mark of day 365 (the 13th), not at the run's
    // start; its travel time to the mark of day 396 is 31 days.
    EXPECT_EQ(w.startMark(1), 13);
    EXPECT_EQ(w.timeAt(1, 13), 365 * kDay);
    EXPECT_EQ(w.travel(1, w.times[13]), 31 * kDay);
    EXPECT_EQ(w.value(2, 1, 14), 1031.0);
    EXPECT_EQ(w.startMark(2), 1);
    EXPECT_EQ(w.travel(2, w.times[13]), 396 * kDay);
    // Point 3 begins at the mark before its start, at its own start.
    EXPECT_EQ(w.startMark(3), 13);
    EXPECT_EQ(w.timeAt(3, 13), 380 * kDay);
    EXPECT_EQ(w.timeAt(3, 14), 396 * kDay);
    EXPECT_EQ(w.startMark(4), 0);
    // The isochrones of column 2.
    EXPECT_EQ(w.marks[3], 90 * kDay);
    EXPECT_LT(w.marks[4], kNoValue);

    // Shifted to a date of the reader's: travel times stay.
    Walk shifted = w;
    shifted.shift(-365 * kDay);
    EXPECT_EQ(shifted.times[12], 0.0);
    EXPECT_EQ(shifted.starts[0], 0.0);
    EXPECT_EQ(shifted.marks[3], -275 * kDay);
    EXPECT_LT(shifted.marks[4], kNoValue);
    EXPECT_EQ(shifted.travel(1, shifted.times[13]), 31 * kDay);
}

TEST(WalkLayout, WalksWithoutStartsOrTimes) {
    // Four columns: a point starts at its first position, the mark of day
    // 31 (the first is empty).
    const std::vector<double> four = {0, 0, 0, 0, 103, 5, 6, -1e38, 103, 7, 6, -1e38};
    const std::vector<double> times = {0.0, 31 * kDay, 59 * kDay, -1e38, -1e38, -1e38};
    const Walk w4 = walkOf(four, 4, 1, 3, times, 3, false, 0.0);
    EXPECT_EQ(w4.starts[0], 31 * kDay);
    EXPECT_EQ(w4.startMark(1), 2);
    // A walk of a run with dates saved without starts (0 in column 5).
    const std::vector<double> five = {103, 5, 6, -1e38, 0.0, 103, 7, 6, -1e38, 0.0};
    const Walk w5 = walkOf(five, 5, 1, 2, std::vector<double>{10.0, 20.0, 10.0, -1e38}, 2, true, dayCount(2019, 1, 1));
    EXPECT_EQ(w5.starts[0], 10.0);
    EXPECT_EQ(w5.startMark(1), 1);
    // Without the times: the slices are the marks and each point begins at
    // its first position.
    const Walk untimed = walkOf(four, 4, 1, 3, {}, 0, false, 0.0);
    EXPECT_EQ(untimed.ns, 3);
    EXPECT_EQ(untimed.startMark(1), 2);
    // Buffers shorter than their counts: no marks.
    EXPECT_EQ(walkOf(four, 4, 1, 4, std::vector<double>(8, 0.0), 4, false, 0.0).ns, 0);
    EXPECT_EQ(walkOf(four, 4, 1, 3, std::vector<double>(2, 0.0), 3, false, 0.0).ns, 0);
    // More time rows than slices: the slices.
    EXPECT_EQ(walkOf(four, 4, 1, 3, std::vector<double>(10, 0.0), 5, false, 0.0).ns, 3);
}

}  // namespace
