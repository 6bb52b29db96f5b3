// The calendar time axis: tick dates and positions on a table of ranges
// (days, half-months, months, quarters, half-years, years, a leap year, a
// range across a year end), each checked against dates worked out by hand
// from the tick rules; the transform; the refusals of an axis without
// length and of more ticks than the arrays hold.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "toolbox/util/tlv_calaxis.h"
#include "toolbox/util/tlv_dates.h"
#include "tests/support/toolbox_fixture.h"

namespace {

double absolute(const std::string& date) {
    std::string text = date;
    double t = 0.0;
    TLV::GEODAD(text, t, 1);
    return t;
}

struct Axis {
    std::array<double, 101> positions{};
    std::array<std::string, 101> labels{};
    double offset = 0.0, factor = 0.0;
    int32_t count = 100;
    int32_t status = -1;
    std::vector<std::string> dates() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i <= count; ++i) out.push_back(labels[i].substr(0, 10));
        return out;
    }
};

// An axis from x 0 to end over the times start..stop (start and stop as
// seconds after the origin, which is the start date at 00:00).
Axis axis(double origin, double start, double stop, double end = 40000.0) {
    Axis a;
    TLV::GNGKAL(0.0, end, origin, static_cast<float>(start), static_cast<float>(stop), a.offset, a.factor,
                a.positions, a.labels, a.count, a.status);
    return a;
}

class CalendarAxis : public ToolboxFixture {};

TEST_F(CalendarAxis, TicksOnTheDatesOfTheirLevel) {
    struct Case {
        const char* what;
        const char *from, *to;
        std::vector<std::string> dates;
    };
    const Case cases[] = {
        {"days, step 2", "01.01.2000", "11.01.2000",
         {"01.01.2000", "03.01.2000", "05.01.2000", "07.01.2000", "09.01.2000", "11.01.2000"}},
        {"31 days, step 8, none at the end", "01.12.1999", "01.01.2000",
         {"01.12.1999", "09.12.1999", "17.12.1999", "25.12.1999"}},
        {"leap February, step 4", "01.02.2000", "01.03.2000",
         {"01.02.2000", "05.02.2000", "09.02.2000", "13.02.2000", "17.02.2000", "21.02.2000", "25.02.2000",
          "29.02.2000"}},
        {"February of 2100, no leap year", "01.02.2100", "01.03.2100",
         {"01.02.2100", "05.02.2100", "09.02.2100", "13.02.2100", "17.02.2100", "21.02.2100", "25.02.2100",
          "01.03.2100"}},
        {"days across a year end", "20.12.2003", "10.01.2004",
         {"20.12.2003", "24.12.2003", "28.12.2003", "01.01.2004", "05.01.2004", "09.01.2004"}},
        {"half-months, the end replaces 03.03", "01.01.2000", "03.03.2000",
         {"01.01.2000", "16.01.2000", "01.02.2000", "16.02.2000"}},
        {"half-months from the 1st before the start", "20.01.2000", "20.04.2000",
         {"01.01.2000", "16.01.2000", "01.02.2000", "16.02.2000", "01.03.2000", "16.03.2000", "01.04.2000",
          "16.04.2000"}},
        {"months, 150 days", "01.01.2000", "30.05.2000",
         {"01.01.2000", "01.02.2000", "01.03.2000", "01.04.2000", "01.05.2000"}},
        {"months, half a year", "01.01.2000", "30.06.2000",
         {"01.01.2000", "01.02.2000", "01.03.2000", "01.04.2000", "01.05.2000", "01.06.2000"}},
        {"months across a year end, first month start too early", "15.11.2003", "15.04.2004",
         {"01.12.2003", "01.01.2004", "01.02.2004", "01.03.2004", "01.04.2004"}},
        {"quarters, first 4 days before the start", "05.01.2000", "20.12.2000",
         {"01.01.2000", "01.04.2000", "01.07.2000", "01.10.2000"}},
        {"quarters, last on the end's month", "01.01.2000", "31.12.2001",
         {"01.01.2000", "01.04.2000", "01.07.2000", "01.10.2000", "01.01.2001", "01.04.2001", "01.07.2001",
          "01.10.2001", "01.12.2001"}},
        {"half-years", "01.01.2000", "31.12.2004",
         {"01.01.2000", "01.07.2000", "01.01.2001", "01.07.2001", "01.01.2002", "01.07.2002", "01.01.2003",
          "01.07.2003", "01.01.2004", "01.07.2004", "01.12.2004"}},
        {"years", "01.01.2000", "01.01.2008",
         {"01.01.2000", "01.01.2001", "01.01.2002", "01.01.2003", "01.01.2004", "01.01.2005", "01.01.2006",
          "01.01.2007", "01.01.2008"}},
        {"two years", "01.01.2000", "31.12.2019",
         {"01.01.2000", "01.01.2002", "01.01.2004", "01.01.2006", "01.01.2008", "01.01.2010", "01.01.2012",
          "01.01.2014", "01.01.2016", "01.01.2018", "01.12.2019"}},
        {"25 years", "01.01.1900", "31.12.2100",
         {"01.01.1900", "01.01.1925", "01.01.1950", "01.01.1975", "01.01.2000", "01.01.2025", "01.01.2050",
          "01.01.2075", "01.12.2100"}},
        {"50 years stay on 1 January", "01.01.1900", "01.01.2200",
         {"01.01.1900", "01.01.1950", "01.01.2000", "01.01.2050", "01.01.2100", "01.01.2150", "01.01.2200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double origin = absolute(c.from);
        const double stop = absolute(c.to) - origin;
        const Axis a = axis(origin, 0.0, stop);
        ASSERT_EQ(a.status, 0);
        EXPECT_EQ(a.dates(), c.dates);
        // Transform and positions: page = 40000 x (tick time - start) / span.
        EXPECT_DOUBLE_EQ(a.factor, 40000.0 / static_cast<double>(static_cast<float>(stop)));
        EXPECT_DOUBLE_EQ(a.offset, 0.0);
        for (int32_t i = 0; i <= a.count && i < static_cast<int32_t>(c.dates.size()); ++i) {
            const double hand = 40000.0 * (absolute(c.dates[i]) - origin) / stop;
            EXPECT_NEAR(a.positions[i], hand, 1e-3 * std::max(1.0, std::abs(hand)) * 1e-2) << c.dates[i];
            EXPECT_EQ(a.labels[i].size(), 11u);
            EXPECT_EQ(a.labels[i][10], ' ');
        }
    }
}

TEST_F(CalendarAxis, DayTicksStartAtTheFirstTime) {
    const double origin = absolute("01.01.2000");
    // Ten days: step 2 days, positions 0, 8000, ..., 40000.
    Axis a = axis(origin, 0.0, 10 * 86400.0);
    ASSERT_EQ(a.count, 5);
    for (int32_t i = 0; i <= 5; ++i) EXPECT_NEAR(a.positions[i], 8000.0 * i, 1e-6);
    // 06:00 to 18:00: one tick, at the start.
    a = axis(origin, 6 * 3600.0, 18 * 3600.0);
    EXPECT_EQ(a.dates(), std::vector<std::string>{"01.01.2000"});
    EXPECT_NEAR(a.positions[0], 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(a.factor, 40000.0 / (12 * 3600.0));
    EXPECT_DOUBLE_EQ(a.offset, -a.factor * 6 * 3600.0);
    // Starting at noon: the nearest day boundary, half a day rounds up.
    a = axis(origin, 12 * 3600.0, 4.5 * 86400.0);
    EXPECT_EQ(a.dates(),
              (std::vector<std::string>{"02.01.2000", "03.01.2000", "04.01.2000", "05.01.2000", "06.01.2000"}));
    EXPECT_NEAR(a.positions[1], 10000.0, 1e-6);
}

TEST_F(CalendarAxis, LongerAxesAdmitMoreTicks) {
    const double origin = absolute("01.01.2000");
    // 60 days: class B (end 80000) keeps day ticks, 4 days apart (15 steps).
    Axis b = axis(origin, 0.0, 60 * 86400.0, 80000.0);
    ASSERT_EQ(b.count, 15);
    EXPECT_EQ(b.labels[1].substr(0, 10), "05.01.2000");
    EXPECT_EQ(b.labels[15].substr(0, 10), "01.03.2000");
    EXPECT_NEAR(b.positions[15], 80000.0, 1e-6);
    // Class A gives half-months for the same range.
    Axis a = axis(origin, 0.0, 60 * 86400.0);
    EXPECT_EQ(a.labels[1].substr(0, 10), "16.01.2000");
    // Class C (end 200000): 300 days are still day ticks, step 16 days.
    Axis c = axis(origin, 0.0, 300 * 86400.0, 200000.0);
    EXPECT_EQ(c.labels[1].substr(0, 10), "17.01.2000");
    // Beyond 10000000 there is no tick, the transform is still set.
    Axis none = axis(origin, 0.0, 60 * 86400.0, 2.0e7);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.count, -1);
    EXPECT_DOUBLE_EQ(none.factor, 2.0e7 / (60 * 86400.0));
}

TEST_F(CalendarAxis, AnAxisWithoutLengthIsRefused) {
    const double origin = absolute("01.01.2000");
    for (double stop : {0.0, -86400.0}) {
        SCOPED_TRACE(stop);
        Axis a;
        a.factor = 7.0;
        TLV::GNGKAL(0.0, 40000.0, origin, 0.0f, static_cast<float>(stop), a.offset, a.factor, a.positions,
                    a.labels, a.count, a.status);
        EXPECT_EQ(a.status, 1);
        EXPECT_EQ(a.count, -1);
        EXPECT_EQ(a.factor, 7.0);  // no transform from a division by zero
        ASSERT_FALSE(screen().boxes.empty());
        EXPECT_NE(screen().boxes.back().text.find("The time axis does not end after its start"), std::string::npos);
        EXPECT_NE(screen().boxes.back().text.find("01.01.2000"), std::string::npos);
        EXPECT_EQ(traceback().back(), "gngkal");
    }
}

TEST_F(CalendarAxis, MoreTicksThanTheArraysHoldAreRefused) {
    const double origin = absolute("01.01.2000");
    std::array<double, 4> positions{};
    std::array<std::string, 4> labels{};
    double offset = 0.0, factor = 0.0;
    int32_t count = 3, status = 0;
    // Six day ticks into four entries.
    TLV::GNGKAL(0.0, 40000.0, origin, 0.0f, 10 * 86400.0f, offset, factor, positions, labels, count, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(count, -1);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("more than 4 ticks"), std::string::npos)
        << screen().boxes.back().text;
    // The count given is the bound even when the arrays are longer.
    std::array<double, 101> p{};
    std::array<std::string, 101> l{};
    count = 4;
    TLV::GNGKAL(0.0, 40000.0, origin, 0.0f, 10 * 86400.0f, offset, factor, p, l, count, status);
    EXPECT_EQ(status, 1);
    count = 5;
    TLV::GNGKAL(0.0, 40000.0, origin, 0.0f, 10 * 86400.0f, offset, factor, p, l, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 5);
}

}  // namespace
