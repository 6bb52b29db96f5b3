// The linear axis scale: transforms, tick positions and labels on a table of
// ranges checked against hand values (the interval count taken from the
// nearest integer, capped counts, labels of zero, small-number labels with
// their shared trailing zeros cut, a range of zero length, a downward
// axis), equal decimals of value labels, and the refusals of axes without a
// tick interval, without length on the page and of more intervals than the
// tick table holds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "toolbox/compose/axisscale.h"
#include "tests/support/toolbox_fixture.h"

namespace {

// Holds the results of one GNGSCA call. The 101 entries give room for 100 intervals, since n
// intervals have n + 1 ticks, numbered 0 to n.
struct Scale {
    std::array<double, 101> positions{};
    std::array<std::string, 101> labels{};
    double offset = 0.0, factor = 0.0;
    // status starts at -1 so that a call which never sets it can't pass for the success value 0.
    int32_t n = 0, status = -1;
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i <= n; ++i) out.push_back(labels[static_cast<size_t>(i)]);
        return out;
    }
};

// a and b are the ends of the axis on the page, p and q the values there. n goes in as the largest
// count allowed and comes back as the count used.
Scale scale(double a, double b, float p, float q, float step, int32_t most) {
    Scale s;
    s.n = most;
    COMPOSE::GNGSCA(a, b, p, q, step, s.offset, s.factor, s.positions, s.labels, s.n, s.status);
    return s;
}

// Labels are compared with their trailing blanks at a width of 11, which "123456789.0" fills
// exactly. A longer text would be cut here.
std::string padded(const std::string& text) {
    std::string s = text;
    s.resize(11, ' ');
    return s;
}

class AxisScale : public ToolboxFixture {};

TEST_F(AxisScale, TicksAndLabelsOnATableOfRanges) {
    struct Case {
        const char* what;
        float p, q, step;
        int32_t most;
        int32_t n;
        double valueStep;  // of the ticks, by hand
        std::vector<std::pair<int32_t, std::string>> labels;
    };
    // The step is only a wish: 7.5 / 1 is rounded to 8 intervals, so the ticks are 7.5 / 8 =
    // 0.9375 apart. With 1000 / 10 = 100 intervals capped at 25, they are 40 apart.
    const Case cases[] = {
        {"7.5 in steps of 1: eight intervals", 0.0f, 7.5f, 1.0f, 100, 8, 0.9375, {{0, "0"}, {8, "7.5"}}},
        {"capped at 25 intervals", 0.0f, 1000.0f, 10.0f, 25, 25, 40.0, {{0, "0"}, {1, "40"}, {25, "1000"}}},
        {"-1 to 1: the middle tick is 0", -1.0f, 1.0f, 0.1f, 100, 20, 0.1,
         {{0, "-1"}, {1, "-0.9"}, {10, "0"}, {19, "0.9"}, {20, "1"}}},
        {"0 to 0.5 by 0.05: three decimals", 0.0f, 0.5f, 0.05f, 100, 10, 0.05,
         {{0, " 0.000"}, {1, " 0.050"}, {9, " 0.450"}, {10, " 0.500"}}},
        {"0 to 0.5 by 0.0125: four decimals", 0.0f, 0.5f, 0.0125f, 100, 40, 0.0125,
         {{0, " 0.0000"}, {1, " 0.0125"}, {2, " 0.0250"}, {40, " 0.5000"}}},
        {"0 to 1 by 0.1: the normal style", 0.0f, 1.0f, 0.1f, 100, 10, 0.1, {{0, "0"}, {3, "0.3"}, {10, "1"}}},
        {"downward axis", 10.0f, 0.0f, -2.0f, 100, 5, -2.0, {{0, "10"}, {1, "8"}, {5, "0"}}},
        {"zero length: five intervals of one value", 5.0f, 5.0f, 1.0f, 100, 5, 0.0, {{0, "5"}, {5, "5"}}},
        {"large values", 1000.0f, 3000.0f, 500.0f, 100, 4, 500.0, {{0, "1000"}, {4, "3000"}}},
        {"1e-10 to 5e-10: exponent labels whole", 1e-10f, 5e-10f, 5e-11f, 100, 8, 5e-11,
         {{0, "1.000E-10"}, {1, "1.500E-10"}, {8, "5.000E-10"}}},
        {"0 to 5e-10: the zero's trailing zeros cut alone", 0.0f, 5e-10f, 1e-10f, 100, 5, 1e-10,
         {{0, " 0.000"}, {1, "1.000E-10"}, {5, "5.000E-10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scale s = scale(100.0, 900.0, c.p, c.q, c.step, c.most);
        ASSERT_EQ(s.status, 0);
        // Has to stop the test on a mismatch, because the loops below index the tables by these
        // counts.
        ASSERT_EQ(s.n, c.n);
        // A range of zero length would divide by zero; factor 1 is expected instead, so 5 to 5
        // gives the offset 100 - 5 = 95. For the downward axis the factor is 800 / -10 = -80,
        // hence the abs in the tolerance.
        const double factor = c.q != c.p ? 800.0 / (c.q - c.p) : 1.0;
        EXPECT_NEAR(s.factor, factor, 1e-9 * std::abs(factor));
        EXPECT_NEAR(s.offset, 100.0 - factor * c.p, 1e-6);
        for (int32_t i = 0; i <= s.n; ++i) {
            EXPECT_NEAR(s.positions[static_cast<size_t>(i)], 100.0 + 800.0 * i / c.n, 1e-9) << i;
            // With zero length the transform puts every value at 100 while the ticks still spread
            // from 100 to 900, so the two can't agree.
            if (c.q != c.p) {
                // Each tick sits where the transform puts its value.
                const double value = c.p + i * c.valueStep;
                // Looser than the check of the positions, as p and q are single precision and
                // valueStep is a double written by hand.
                EXPECT_NEAR(value * s.factor + s.offset, s.positions[static_cast<size_t>(i)], 1e-3) << i;
            }
        }
        for (const auto& [i, text] : c.labels) EXPECT_EQ(s.labels[static_cast<size_t>(i)], padded(text)) << i;
    }
}

TEST_F(AxisScale, RefusesAxesWithoutATickInterval) {
    struct Case {
        const char* what;
        double a, b;
        float p, q, step;
        int32_t most, capacity;
        const char* message;
    };
    // A step of 5 over a range of 2 gives 0.4, which rounds to no interval at all. In the last
    // case 20 intervals pass the limit of 100 but need 21 entries, and the table has 11.
    const Case cases[] = {
        {"zero step", 0, 100, 0.0f, 1.0f, 0.0f, 100, 101, "has no tick"},
        {"step above twice the range", 0, 100, 0.0f, 2.0f, 5.0f, 100, 101, "has no tick"},
        {"step against the range", 0, 100, 0.0f, 10.0f, -1.0f, 100, 101, "has no tick"},
        {"interval count 0 asked", 0, 100, 0.0f, 10.0f, 1.0f, 0, 101, "has no tick"},
        {"no length on the page", 50, 50, 0.0f, 10.0f, 1.0f, 100, 101, "no length on the page"},
        {"page axis inverted", 100, 0, 0.0f, 10.0f, 1.0f, 100, 101, "no length on the page"},
        {"more intervals than the table", 0, 100, 0.0f, 20.0f, 1.0f, 100, 11, "more than 10 tick intervals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marker values, to show that a refused call leaves the first entries alone.
        std::vector<double> positions(static_cast<size_t>(c.capacity), -7.0);
        std::vector<std::string> labels(static_cast<size_t>(c.capacity), "untouched");
        double offset = 0.0, factor = 0.0;
        int32_t n = c.most, status = 0;
        // The cases share one screen, so boxes of the case before would spoil the count of one.
        screen().boxes.clear();
        COMPOSE::GNGSCA(c.a, c.b, c.p, c.q, c.step, offset, factor, positions, labels, n, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(n, -1);
        EXPECT_EQ(positions[0], -7.0);
        EXPECT_EQ(labels[0], "untouched");
        ASSERT_EQ(screen().boxes.size(), 1u);
        EXPECT_NE(screen().boxes.back().text.find(c.message), std::string::npos) << screen().boxes.back().text;
        EXPECT_EQ(traceback().back(), "gngsca");
    }
}

TEST_F(AxisScale, EqualDecimals) {
    struct Case {
        std::vector<std::string> in, out;
    };
    const Case cases[] = {
        {{"1", "1.5", "2"}, {"1.0", "1.5", "2.0"}},
        {{"0.25", "1", "0.5"}, {"0.25", "1.00", "0.50"}},
        {{"0", "10", "20"}, {"0", "10", "20"}},
        {{"1", "0.1234567"}, {"1.00000", "0.1234567"}},  // at most five zeros
        {{"-12345.5", "123456789"}, {"-12345.5", "123456789.0"}},
        // Exponent forms keep their text and count no decimals.
        {{"2.000E-10", "5.000E-6", "0.5"}, {"2.000E-10", "5.000E-6", "0.5"}},
        {{" 0.000", "1.000E-10", "2.500E-10"}, {" 0.000", "1.000E-10", "2.500E-10"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> labels;
        for (const auto& t : c.in) labels.push_back(padded(t));
        // The second argument is the index of the last label, not their number: 2 for three
        // labels. The texts are changed in place.
        COMPOSE::equalDecimals(labels, static_cast<int32_t>(labels.size()) - 1);
        for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i], padded(c.out[i])) << c.in[i];
    }
}

}  // namespace
