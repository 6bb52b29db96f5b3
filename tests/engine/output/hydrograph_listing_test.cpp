// The hydrograph console listing driven through the console: the pages of
// each key, the search by name, the cells and titles, the end of input.
#include <gtest/gtest.h>

#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "engine/output/diaprint.h"
#include "engine/modelbuild/boundary_control.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "engine/modelbuild/initial_output.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "foundation/base/subsystem.h"

namespace {

class HydrographListing : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        SUBSYSTEM::resetRecords();
        resetRunSettings();
        openStore();
        INSTALL.language = 1;
        INSTALL.keyMode = 1;
        MODEL_TIME.timeUnit = 4;
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        resetRunSettings();
        StoreFixture::TearDown();
    }
    // S series over T later output times (a day apart): head 100 s + t,
    // discharge 0.5 m3/s; series 7 is called "the well".
    void series(int32_t S, int32_t T) {
        BOUNDARY_COUNTS.ns = S;
        std::string names;
        for (int32_t s = 1; s <= S; ++s)
            names += FIXEDTEXT::fit(s == 7 ? "the well" : "node " + std::to_string(s), 12);
        int32_t status = 0;
        MEMWTC(define("georbn", kCharacter, 12, S), names, status);
        std::vector<float> t, h, q;
        for (int32_t k = 1; k <= T; ++k) t.push_back(86400.0f * static_cast<float>(k));
        for (int32_t k = 1; k <= T; ++k)
            for (int32_t s = 1; s <= S; ++s) {
                h.push_back(s == 2 && k == 1 ? -1.0e38f : 100.0f * static_cast<float>(s) + static_cast<float>(k));
                q.push_back(0.5f);
            }
        MEMWTR(define("geotg", kReal, 4, T), t, status);
        ASSERT_EQ(status, 0);
        // The saved series as the readers of the run's hydrograph files keep them.
        for (auto [saved, values] : {std::pair{&GANGDATA::HRASAV, &h}, std::pair{&GANGDATA::QRASAV, &q}}) {
            saved->allocated = true;
            saved->rank = 2;
            saved->extent = {S, T, 0, 0};
            saved->values = *values;
        }
    }
    struct Page {
        std::vector<int32_t> times;   // the column heads, in days
        std::vector<int32_t> series;  // the first and last node number shown
        std::string title;
    };
    std::vector<Page> run(const std::string& answers) {
        console_.feed(answers);
        console_.clear();
        int32_t status = -1;
        DIPRTG(status);
        EXPECT_EQ(status, 0) << output();
        std::vector<Page> pages;
        const std::string out = output();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
            lines.push_back(out.substr(start, end - start));
            start = end + 1;
        }
        for (size_t k = 0; k + 1 < lines.size(); ++k) {
            if (lines[k].find("boundary conditions, filter wells") == std::string::npos) continue;
            Page p;
            p.title = lines[k];
            const std::regex time("(\\d+)\\.\\d");
            const std::string head = lines[k + 1].substr(13, 60);
            for (std::sregex_iterator t(head.begin(), head.end(), time), e; t != e; ++t)
                p.times.push_back(std::stoi((*t)[1]));
            for (size_t r = k + 2; r < lines.size() && lines[r] != lines[k + 1]; ++r) {
                const std::string name = lines[r].substr(1, 13);
                p.series.push_back(name.find("well") != std::string::npos ? 7 : std::stoi(name.substr(5)));
            }
            pages.push_back(p);
        }
        return pages;
    }
    static std::vector<int32_t> range(int32_t a, int32_t b) {
        std::vector<int32_t> v;
        for (int32_t k = a; k <= b; ++k) v.push_back(k);
        return v;
    }
};

TEST_F(HydrographListing, NoSeries) {
    console_.feed("");
    console_.clear();
    int32_t status = -1;
    DIPRTG(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output(), "\n Sorry, no hydrographs available\n\n");
}

// Seven output times: the latest five first; "l" shows 1-5, "r" 3-7.
TEST_F(HydrographListing, TimeColumns) {
    series(3, 7);
    const auto p = run("1\nl\nr\n\n0\n");
    ASSERT_EQ(p.size(), 3u) << output();
    EXPECT_EQ(p[0].times, range(3, 7));
    EXPECT_EQ(p[1].times, range(1, 5));
    EXPECT_EQ(p[2].times, range(3, 7));
}

// 45 series: "d" twice gives 21-40 and 26-45, "u" 6-25, "b" 26-45; a typed
// part of a name jumps to that series.
TEST_F(HydrographListing, SeriesWindowsAndSearch) {
    series(45, 2);
    const auto p = run("1\nd\nd\nu\nb\nWEL\nnothing\n\n0\n");
    ASSERT_EQ(p.size(), 6u) << output();
    EXPECT_EQ(p[0].series, range(1, 20));
    EXPECT_EQ(p[1].series, range(21, 40));
    EXPECT_EQ(p[2].series, range(26, 45));
    EXPECT_EQ(p[3].series, range(6, 25));
    EXPECT_EQ(p[4].series, range(26, 45));
    EXPECT_EQ(p[5].series.front(), 7);
    EXPECT_EQ(p[5].series.size(), 20u);
}

// Cells: a head of 101 as 101.00 (F10.2 characters 3-10), a missing one
// blank; a discharge of 0.5 m3/s in m3/d as 4.320+04; the title.
TEST_F(HydrographListing, CellsAndTitles) {
    series(2, 1);
    MODEL_TIME.flowUnit = 4;
    run("1\n\n2\n\n0\n");
    const std::string out = output();
    EXPECT_NE(out.find(" h(t) in m for boundary conditions, filter wells, waters (time in d)"), std::string::npos);
    EXPECT_NE(out.find(" q(t) in m3/d for boundary conditions, filter wells, waters (time in d)"), std::string::npos);
    EXPECT_NE(out.find("\n node 1          101.00"), std::string::npos) << out;
    EXPECT_NE(out.find("\n node 2" + std::string(18, ' ') + "node 2"), std::string::npos) << out;
    EXPECT_NE(out.find("\n node 1         4.320+04"), std::string::npos) << out;
    EXPECT_NE(out.find(" name / time       1.00"), std::string::npos) << out;
}

// The page keeps its columns: a head too wide for its cell takes fewer
// decimals, and the exponent form where not even that fits; a time too
// wide for its column head likewise.
TEST_F(HydrographListing, ValuesTooWideForTheirCellsKeepTheColumns) {
    series(3, 1);
    GANGDATA::HRASAV.values[0] = -1234567.0f;
    GANGDATA::HRASAV.values[2] = 123456792.0f;
    int32_t status = 0;
    MEMWTR(MEMNR("geotg"), std::vector<float>{86400.0f * 123456789.0f}, status);
    run("1\n\n0\n");
    const std::string out = output();
    EXPECT_NE(out.find("\n node 1        -1234567  node 1"), std::string::npos) << out;
    EXPECT_NE(out.find("\n node 3        1.23E+08  node 3"), std::string::npos) << out;
    EXPECT_NE(out.find(" name / time  123456792   time / name"), std::string::npos) << out;
    EXPECT_EQ(out.find("**"), std::string::npos) << out;
}

// The end of the input returns from the page and leaves the menu.
TEST_F(HydrographListing, EndOfInput) {
    series(3, 2);
    const auto p = run("2\nd");
    EXPECT_EQ(p.size(), 2u);
}

}  // namespace

namespace {

// At the output of the initial state the listing shows the control tables
// of the build: the level and the flow of each object at each output time,
// blank where an object has none; the menu offers heads and flows only.
TEST_F(HydrographListing, InitialStateShowsTheControlTables) {
    BOUNDARY_COUNTS.ns = 3;
    int32_t status = 0;
    MEMWTC(define("georbn", kCharacter, 12, 3), FIXEDTEXT::fit("node 1", 12) + FIXEDTEXT::fit("node 2", 12) +
                                                     FIXEDTEXT::fit("node 3", 12), status);
    const std::vector<float> times{0.0f, 86400.0f};
    MEMWTR(define("contim", kReal, 4, 2), times, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(allocateControlTables(3, 3, 2, status));
    for (int32_t n = 1; n <= 3; ++n)
        for (int32_t j = 1; j <= 2; ++j) {
            CONTROL_TABLES.level(n, j) = 10.0f * static_cast<float>(n) + static_cast<float>(j);
            CONTROL_TABLES.flow(n, j) = -0.25f * static_cast<float>(n);
        }
    CONTROL_TABLES.level(2, 2) = -1.0e38f;
    INITIAL_OUTPUT = true;
    MODEL_TIME.flowUnit = 1;
    console_.feed("1\n\n2\n\n3\n0\n");
    console_.clear();
    status = -1;
    DIPRTG(status);
    EXPECT_EQ(status, 0) << output();
    const std::string out = output();
    // Heads: node 1 at the two times 11 and 12, node 2 21 and a blank cell.
    EXPECT_NE(out.find(" node 1           11.00     12.00"), std::string::npos) << out;
    EXPECT_NE(out.find(" node 2           21.00          "), std::string::npos) << out;
    EXPECT_NE(out.find(" node 3           31.00     32.00"), std::string::npos) << out;
    // Flows in m3/s: -0.75 for node 3 as -7.500-01.
    EXPECT_NE(out.find(" node 3        -7.500-01 -7.500-01"), std::string::npos) << out;
    // Only two quantities: the third entry is not offered (the menu asks again).
    EXPECT_EQ(out.find("rho1"), std::string::npos);
}

}  // namespace
