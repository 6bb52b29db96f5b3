// Number labels, joined texts, lengths, angles, raw copies and the clock
// readers and timing table.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/utilit90.h"

namespace {

TEST(TextConversion, NumberLabels) {
    struct Case {
        float value;
        const char* label;
    };
    const Case cases[] = {{0.0f, "0"},           {1.0f, "1"},           {12.5f, "12.5"},
                          {3.25f, "3.25"},       {3.125f, "3.125"},     {0.5f, "0.5"},
                          {0.25f, "0.25"},       {0.001f, "0.001"},     {0.9999f, "1.0"},
                          {-12.5f, "-12.5"},     {99999.5f, "99999.5"}, {123456.0f, "1.235E+5"},
                          {0.0005f, "5.000E-4"}, {123.45f, "123.45"}};
    for (const auto& c : cases) {
        std::string text(10, ' ');
        GETENCOD(c.value, text);
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.label) << c.value;
        std::string iso(10, ' ');
        ISOENCOD(c.value, iso);
        EXPECT_EQ(iso, text);
    }
}

TEST(TextConversion, JoinsLengthsAndReplacements) {
    const std::string joined = ISOKET3("PU", "   ", "1,2;");
    EXPECT_EQ(joined.size(), 128u);
    EXPECT_EQ(joined.substr(0, 8), "PU 1,2; ");
    EXPECT_EQ(ISOKET4("LB", "ab  ", "c", "d").substr(0, 8), "LBab  cd");
    EXPECT_EQ(ISOKET4("PU", "ab  ", "c", "d").substr(0, 6), "PUabcd");
    EXPECT_EQ(LENGTH_S("[b]x{2}   "), 3);
    EXPECT_EQ(LENGTH("ab  "), 2);
    std::string t = "a.b.c  .";
    t.resize(10, ' ');
    REPLCHAR('.', ',', t);
    EXPECT_EQ(t, "a,b,c  ,  ");
}

TEST(TextConversion, DirectionAngles) {
    struct Case {
        float dx, dy, degrees;
    };
    const Case cases[] = {{1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {0, -2, 270},
                          {0, 2, 90}, {0, 0, 0},    {-3, 0, 180},  {3, 0, 0}};
    for (const auto& c : cases) EXPECT_NEAR(WINKEL(c.dx, c.dy), c.degrees, 1e-3) << c.dx << " " << c.dy;
}

TEST(TextConversion, RawCopies) {
    const std::array<int64_t, 3> src = {1, -2, 3};
    std::array<int64_t, 3> dst = {0, 0, 0};
    MOVATB8(src.data(), dst.data(), 2);
    EXPECT_EQ(dst, (std::array<int64_t, 3>{1, -2, 0}));
    MOVATB4(src.data(), dst.data(), 0);
    MOVATB(src.data(), dst.data(), -1);
    EXPECT_EQ(dst[2], 0);
}

// Overlapping ranges, the destination above the source and below it, in each
// word size: the destination receives what the source held before.
TEST(TextConversion, RawCopiesOfOverlappingRanges) {
    struct Case {
        const char* what;
        void (*copy)(const void*, void*, int64_t);
        int64_t bytesPerItem;
    };
    const Case cases[] = {{"MOVATB", MOVATB, 1}, {"MOVATB4", MOVATB4, 4}, {"MOVATB8", MOVATB8, 8}};
    for (const Case& c : cases) {
        for (const int64_t shift : {3, -3}) {
            std::array<unsigned char, 128> bytes{};
            for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<unsigned char>(k);
            const auto before = bytes;
            const int64_t items = 5;
            const int64_t from = 48;
            const int64_t to = from + shift * c.bytesPerItem;
            c.copy(bytes.data() + from, bytes.data() + to, items);
            for (int64_t k = 0; k < items * c.bytesPerItem; ++k)
                ASSERT_EQ(bytes[to + k], before[from + k]) << c.what << " shift " << shift << " byte " << k;
            // Bytes outside the destination keep their values.
            for (int64_t k = 0; k < static_cast<int64_t>(bytes.size()); ++k) {
                if (k < to || k >= to + items * c.bytesPerItem) {
                    ASSERT_EQ(bytes[k], before[k]) << c.what;
                }
            }
        }
    }
}

TEST(Clock, StopwatchAndWait) {
    resetClock();
    EXPECT_EQ(MUHR(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    WARTE(0.004f);  // target 0: at once
    WARTE(0.1f);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_GE(ms.count(), 95);
    EXPECT_GE(MUHR(), 10);
    float a = 0, b = 0;
    GIBTIMSC(a);
    GIBTIMSC(b);
    EXPECT_GE(b, a);
}

TEST(Clock, TheDateOfSourceDateEpochStandsForToday) {
    // 1609459200 is 1 January 2021, 00:00 UTC; a value that is no count of
    // seconds leaves today's date.
    const char* before = std::getenv("SOURCE_DATE_EPOCH");
    const std::string kept = before != nullptr ? before : "";
    int32_t y = 0, m = 0, d = 0;
    ::setenv("SOURCE_DATE_EPOCH", "1609459200", 1);
    GIBDAT(y, m, d);
    EXPECT_EQ((std::array<int32_t, 3>{y, m, d}), (std::array<int32_t, 3>{2021, 1, 1}));
    ::setenv("SOURCE_DATE_EPOCH", "1609545599", 1);  // the day's last second
    GIBDAT(y, m, d);
    EXPECT_EQ(d, 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (const char* unsound : {"", "tomorrow", "-5", "12x"}) {
        ::setenv("SOURCE_DATE_EPOCH", unsound, 1);
        GIBDAT(y, m, d);
        EXPECT_EQ(y, local.tm_year + 1900) << unsound;
    }
    if (before != nullptr)
        ::setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
    else
        ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST(Clock, TheTimeOfSourceDateEpochStandsForNowInWhatFilesCarry) {
    // 1609590896 is 2 January 2021, 12:34:56 UTC: the time a saved array's
    // header carries, in whole seconds; the clock readers keep the clock.
    const char* before = std::getenv("SOURCE_DATE_EPOCH");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("SOURCE_DATE_EPOCH", "1609590896", 1);
    int32_t h = -1, m = -1, s = -1, c = -1;
    stampTime(h, m, s, c);
    EXPECT_EQ((std::array<int32_t, 4>{h, m, s, c}), (std::array<int32_t, 4>{12, 34, 56, 0}));
    int32_t y = 0, mo = 0, d = 0;
    GIBDAT(y, mo, d);
    EXPECT_EQ((std::array<int32_t, 3>{y, mo, d}), (std::array<int32_t, 3>{2021, 1, 2}));
    ::setenv("SOURCE_DATE_EPOCH", "1609545599", 1);  // the last second of 1 January
    stampTime(h, m, s, c);
    EXPECT_EQ((std::array<int32_t, 4>{h, m, s, c}), (std::array<int32_t, 4>{23, 59, 59, 0}));
    // Without it, or with a value that is no count of seconds, the clock's
    // time: within a second of the clock read around it.
    for (const char* unsound : std::initializer_list<const char*>{"tomorrow", "-5", "12x", nullptr}) {
        if (unsound != nullptr)
            ::setenv("SOURCE_DATE_EPOCH", unsound, 1);
        else
            ::unsetenv("SOURCE_DATE_EPOCH");
        int32_t h0 = 0, m0 = 0, s0 = 0, c0 = 0, h1 = 0, m1 = 0, s1 = 0, c1 = 0;
        GIBTIM(h0, m0, s0, c0);
        stampTime(h, m, s, c);
        GIBTIM(h1, m1, s1, c1);
        const int32_t at = h * 360000 + m * 6000 + s * 100 + c;
        const int32_t from = h0 * 360000 + m0 * 6000 + s0 * 100 + c0, to = h1 * 360000 + m1 * 6000 + s1 * 100 + c1;
        // Across midnight the reading after lies before the one before.
        if (to >= from) {
            EXPECT_GE(at, from) << (unsound != nullptr ? unsound : "unset");
            EXPECT_LE(at, to) << (unsound != nullptr ? unsound : "unset");
        }
    }
    if (before != nullptr)
        ::setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
    else
        ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST(Clock, TimingTable) {
    ConsoleCapture console;
    resetGeotime();
    GEOTIME(1, "subinp");
    GEOTIME(2, "subinp");
    GEOTIME(1, "subinp");
    GEOTIME(1, "subinp");  // only the second start counts
    GEOTIME(2, "subinp");
    GEOTIME(1, "SubInp");  // another name: case counts
    GEOTIME(3, "");
    const std::string text = console.output();
    EXPECT_NE(text.find("  Subroutine       Calls  CPU in s  Time in s"), std::string::npos);
    // The processor seconds are read in hundredths, so two readings a moment
    // apart may differ by one hundredth: only the calls column is exact.
    EXPECT_NE(text.find("  subinp               2      0.0"), std::string::npos);
    EXPECT_NE(text.find("  SubInp               0      0.00       0.00"), std::string::npos);
}

TEST(Clock, StopWithoutStartEndsTheProgram) {
    resetGeotime();
    EXPECT_EXIT(GEOTIME(2, "never"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
