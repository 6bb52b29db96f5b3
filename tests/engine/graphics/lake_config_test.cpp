// The lake configuration files (defaults written and read back, dated and
// duplicate records, the aquifer form), the shared database folder, the
// resampling of polylines and the reference points of contour lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/current_interval.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "tests/support/pit_lake_fixture.h"

namespace {

namespace fs = std::filesystem;

class LakeConfig : public PitLakeFixture {
  protected:
    std::string cfg(const std::string& name = "seen.cfg") { return (folderOf("isoline") / name).string(); }
    bool onTraceback(const std::string& name) {
        const auto t = traceback();
        return std::find(t.begin(), t.end(), name) != t.end();
    }
    static std::vector<int32_t> row(int32_t lake, int32_t columns) {
        std::vector<int32_t> r;
        for (int32_t c = 1; c <= columns; ++c) r.push_back(PIT_LAKES.type(lake, c));
        return r;
    }
};

constexpr float kNone = -1e38f;

TEST_F(LakeConfig, DefaultFileMarksLayersWithALevelAndSortsTheNames) {
    // Lakes in model order zz, abc, mno; abc has levels in layers 2 and 4.
    const LakeLevels t = levelsOf({{"zz", {kNone, kNone, kNone, kNone, kNone}},
                                   {"abc", {kNone, 101.5f, kNone, 99.0f, kNone}},
                                   {"mno", {1.1e38f, -1.1e38f, -1.1e38f, -1.1e38f, -1.1e38f}}});
    int32_t status = 0;
    SEENCFG_CR(t, cfg(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(readText(cfg()),
              "*\n* Handling of lakes in isoline map\n*\n"
              "* Itype = 1: Lake will be integrated (*.blh and *.bln)\n"
              "* Itype = 2: Water area of lake will be integrated (*.blh)\n"
              "* Itype = 3: Water area of lake will be shown (*.blh)\n"
              "* Itype = 4: Lake is being ignored\n*\n"
              "* Name MG [start date optional]\n"
              "*      1  2  3  4  5\n*\n"
              "  abc  3  1  3  1  4\n"
              "  mno  1  4  4  4  4\n"
              "  zz   4  4  4  4  4\n");
    SEENCFG_RD(cfg(), t, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(row(1, 5), (std::vector<int32_t>{4, 4, 4, 4, 4}));
    EXPECT_EQ(row(2, 5), (std::vector<int32_t>{3, 1, 3, 1, 4}));
    EXPECT_EQ(row(3, 5), (std::vector<int32_t>{1, 4, 4, 4, 4}));
    EXPECT_EQ(PIT_LAKES.names, (std::vector<std::string>{"abc ", "mno ", "zz  "}));
}

TEST_F(LakeConfig, GermanDefaultIsLatin1) {
    INSTALL.language = 0;
    int32_t status = 0;
    SEENCFG_CR(levelsOf({{"abc", {100.0f}}}), cfg(), status);
    ASSERT_EQ(status, 0);
    const std::string text = readText(cfg());
    EXPECT_NE(text.find("* Itype = 2: Wasserfl\xE4" "che des Sees wird integriert (*.blh)\n"), std::string::npos);
    EXPECT_NE(text.find("* Name MG [Startdatum optional]\n"), std::string::npos);
}

TEST_F(LakeConfig, FourCharacterNameIsWrittenShortAndReadAsNotDefined) {
    const LakeLevels t = levelsOf({{"abcd", {100.0f, kNone}}});
    int32_t status = 0;
    SEENCFG_CR(t, cfg(), status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(readText(cfg()).find("\n  abc  1  4\n"), std::string::npos);
    SEENCFG_RD(cfg(), t, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(row(1, 2), (std::vector<int32_t>{4, 4}));
    EXPECT_NE(output().find("abcd not defined in seen.cfg"), std::string::npos) << output();
    // The line is shown once per run; the lake is still appended.
    clearOutput();
    SEENCFG_RD(cfg(), t, status);
    EXPECT_EQ(output().find("not defined"), std::string::npos);
    EXPECT_EQ(PIT_LAKES.names.back(), "abcd");
}

TEST_F(LakeConfig, RecordErrorsOfTheReader) {
    struct Case {
        const char* what;
        std::string record;
        int32_t message;
    };
    const std::vector<Case> cases = {
        {"a name of four characters starts the values", "abcd 1 1\n", 20},
        {"a value that is no number", "abc  1 x\n", 20},
        {"fewer values than layers", "abc  1\n", 160},
        {"a value of 0", "abc  0 1\n", 160},
        {"a type -1", "abc  1 -1\n", 630},
        {"a type 2^31 - 1", "abc  2147483647 1\n", 630},
        {"a type 5", "abc  5 1\n", 630},
    };
    const LakeLevels t = levelsOf({{"abc", {100.0f, 99.0f}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(cfg(), "* comment\n\n" + c.record);
        clearOutput();
        int32_t status = 0;
        SEENCFG_RD(cfg(), t, status);
        EXPECT_GT(status, 0);
        const char* text = c.message == 20    ? "I/O-error during read"
                           : c.message == 160 ? "Less MGWL in seen.cfg"
                                              : "has the type";
        EXPECT_NE(output().find(text), std::string::npos) << output();
        EXPECT_TRUE(onTraceback("seencfg_"));
    }
}

TEST_F(LakeConfig, UndatedDuplicateIsReportedAndAsterisksSeparate) {
    writeText(cfg(), "  abc  1*2\n  abc  3  3\n  xyz  2  2\n");
    const LakeLevels t = levelsOf({{"xyz", {1.0f, 1.0f}}, {"abc", {1.0f, 1.0f}}});
    int32_t status = 0;
    SEENCFG_RD(cfg(), t, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(row(1, 2), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(row(2, 2), (std::vector<int32_t>{1, 2}));
    EXPECT_NE(output().find("abc  is already defined in seen.cfg"), std::string::npos) << output();
}

TEST_F(LakeConfig, DatedRecordsTakeEffectFromTheirDates) {
    std::string start = "01.01.1990";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    writeText(cfg(), "  abc  1  1   01.01.2000\n  abc  2  2   01.01.2010\n");
    const LakeLevels t = levelsOf({{"abc", {1.0f, 1.0f}}});
    struct Case {
        const char* date;
        std::vector<int32_t> expected;
    };
    for (const Case& c : {Case{"01.06.1995", {4, 4}}, Case{"01.06.2005", {1, 1}}, Case{"01.06.2015", {2, 2}}}) {
        SCOPED_TRACE(c.date);
        std::string d = c.date;
        double now = 0.0;
        GEODAD(d, now, 1);
        CURRENT_INTERVAL.t2 = static_cast<float>(now - MODEL_REFERENCE_DATE);
        int32_t status = 0;
        SEENCFG_RD(cfg(), t, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(row(1, 2), c.expected);
    }
    // Separated by another lake's record, the two dated records make two
    // entries; the first one is taken.
    writeText(cfg(), "  abc  1  1   01.01.2000\n  xyz  3  3\n  abc  2  2   01.01.2010\n");
    int32_t status = 0;
    SEENCFG_RD(cfg(), t, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(row(1, 2), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(std::count(PIT_LAKES.names.begin(), PIT_LAKES.names.end(), "abc "), 2);
}

TEST_F(LakeConfig, AquiferFormByTheIsothLine) {
    const LakeLevels t = levelsOf({{"abc", {100.0f, kNone, kNone}}, {"new", {kNone, 90.0f, kNone}}});
    const std::vector<int32_t> present = {2, 5, 7};
    int32_t status = 0;
    // The default: 3 everywhere.
    SEENCFG_ISOTH_CR(t, present, cfg("seen_isoth.cfg"), status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(readText(cfg("seen_isoth.cfg")).find("* Name ISOTH [start date optional]\nISOTH  2  5  7\n  abc  3  3  3\n  new  3  3  3\n"),
              std::string::npos)
        << readText(cfg("seen_isoth.cfg"));
    // A hand-made file: its ISOTH line lacks 2 and orders the others its
    // own way; a value for an absent aquifer is dropped; a short record
    // leaves the rest 0; a lake missing from the file gets 1 up to its
    // deepest layer with a level.
    writeText(cfg("seen_isoth.cfg"), "* by aquifer\nisoth 7:5 9\n  abc  1  2  3\n");
    SEENCFG_ISOTH_RD(cfg("seen_isoth.cfg"), t, present, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("Missing ISOTH in cfg:  2"), std::string::npos) << output();
    EXPECT_EQ(PIT_LAKES.presentCount, 3);
    EXPECT_EQ(row(1, 3), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(row(2, 3), (std::vector<int32_t>{1, 1, 4}));
    writeText(cfg("seen_isoth.cfg"), "ISOTH 5\n  abc  1\n");
    SEENCFG_ISOTH_RD(cfg("seen_isoth.cfg"), t, present, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(PIT_LAKES.presentCount, 1);
    // A record before any ISOTH line.
    writeText(cfg("seen_isoth.cfg"), "  abc  1  2\nISOTH 5\n");
    clearOutput();
    SEENCFG_ISOTH_RD(cfg("seen_isoth.cfg"), t, present, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Wrong format in file seen_isoth.cfg"), std::string::npos) << output();
}

TEST_F(LakeConfig, MissingFiles) {
    const LakeLevels t = levelsOf({{"abc", {100.0f}}});
    PIT_LAKES.type(1, 1) = 2;
    int32_t status = 0;
    // A missing seen_isoth.cfg leaves the table as it was; a missing
    // seen.cfg sets every lake to 4.
    SEENCFG_ISOTH_RD(cfg("seen_isoth.cfg"), t, std::vector<int32_t>{1}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PIT_LAKES.type(1, 1), 2);
    SEENCFG_RD(cfg(), t, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PIT_LAKES.type(1, 1), 4);
}

TEST_F(LakeConfig, SharedDatabaseFolder) {
    struct Case {
        std::string item, expected;
    };
    for (const Case& c : {Case{"", ""}, Case{"/srv/base/database", "/srv/base/"}, Case{"/srv/base/database/", "/srv/base/"},
                          Case{"database", "./data/"}}) {
        SCOPED_TRACE(c.item);
        shared(c.item);
        std::string folder = "x";
        int32_t status = 0;
        ISOFALTER(folder, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(folder, c.expected);
        // Kept for the run.
        ISOFALTER(folder, status);
        EXPECT_EQ(folder, c.expected);
    }
    // A table without the database entry: the lookup fails and is tried
    // again at the next call.
    writeText(tempDir() / "filname", "geoout ./out\n");
    resetFilename();
    PIT_LAKES.sharedFolder.reset();
    std::string folder;
    int32_t status = 0;
    ISOFALTER(folder, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(onTraceback("isofalte")) << output();
    shared("/a/b/c");
    ISOFALTER(folder, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder, "/a/b/");
}

// ===========================================================================
// Resampling.

TEST(Resampling, StraightLineAndShortCases) {
    // 101 vertices 1 apart, spacing 10: 11 points 10 apart, the last the
    // end vertex.
    std::vector<double> x(101), y(101, 5.0);
    for (size_t k = 0; k < x.size(); ++k) x[k] = static_cast<double>(k);
    std::vector<double> xw(121), yw(121);
    int32_t nw = 121, status = 0;
    ISOSPUL(x, y, 101, xw, yw, nw, 10.0, status);
    ASSERT_EQ(nw, 11);
    for (int32_t k = 0; k < nw; ++k) {
        EXPECT_DOUBLE_EQ(x[static_cast<size_t>(k)], 10.0 * k);
        EXPECT_DOUBLE_EQ(y[static_cast<size_t>(k)], 5.0);
    }
    // Unchanged: 10 points; shorter than ten spacings; every segment longer
    // than the spacing.
    struct Case {
        const char* what;
        std::vector<double> x;
        double s;
    };
    std::vector<double> ten(10), shortLine(20), longSteps(20);
    for (size_t k = 0; k < 10; ++k) ten[k] = static_cast<double>(k);
    for (size_t k = 0; k < 20; ++k) {
        shortLine[k] = 0.5 * static_cast<double>(k);
        longSteps[k] = 3.0 * static_cast<double>(k);
    }
    for (const Case& c : {Case{"ten points", ten, 0.1}, Case{"below ten spacings", shortLine, 1.0},
                          Case{"all segments longer", longSteps, 2.0}}) {
        SCOPED_TRACE(c.what);
        std::vector<double> cx = c.x, cy(c.x.size(), 0.0);
        std::vector<double> wx(cx.size() + 20), wy(cx.size() + 20);
        int32_t m = static_cast<int32_t>(wx.size());
        ISOSPUL(cx, cy, static_cast<int32_t>(cx.size()), wx, wy, m, c.s, status);
        EXPECT_EQ(m, static_cast<int32_t>(cx.size()));
        EXPECT_EQ(cx, c.x);
    }
}

TEST(Resampling, ALongSegmentAfterTheFirstShortOneGetsOnePointAndIsCut) {
    // Short steps of 1 up to x = 5, then a segment of 30 to (35, 0), then a
    // turn upwards in steps of 1 for 20. Spacing 4: new points at x = 4
    // and on the long segment at 8 (4 on from 4); then the walk measures
    // straight from (8, 0) to the vertex after (35, 0), that is (35, 1).
    std::vector<double> x, y;
    for (int k = 0; k <= 5; ++k) {
        x.push_back(k);
        y.push_back(0.0);
    }
    x.push_back(35.0);
    y.push_back(0.0);
    for (int k = 1; k <= 20; ++k) {
        x.push_back(35.0);
        y.push_back(k);
    }
    const auto n = static_cast<int32_t>(x.size());
    std::vector<double> xw(static_cast<size_t>(n) + 20), yw(static_cast<size_t>(n) + 20);
    int32_t m = n + 20, status = 0;
    ISOSPUL(x, y, n, xw, yw, m, 4.0, status);
    ASSERT_LT(m, n);
    EXPECT_DOUBLE_EQ(x[1], 4.0);
    EXPECT_DOUBLE_EQ(x[2], 8.0);
    EXPECT_DOUBLE_EQ(y[2], 0.0);
    // The third new point lies on the line from (8, 0) to (35, 1), 4 on.
    const double L = std::hypot(27.0, 1.0);
    EXPECT_NEAR(x[3], 8.0 + 4.0 * 27.0 / L, 1e-12);
    EXPECT_NEAR(y[3], 4.0 / L, 1e-12);
    EXPECT_DOUBLE_EQ(x[static_cast<size_t>(m - 1)], 35.0);
    EXPECT_DOUBLE_EQ(y[static_cast<size_t>(m - 1)], 20.0);
}

TEST_F(LakeConfig, SpoolInTheWorkArea) {
    std::vector<double> x(101), y(101, 0.0);
    for (size_t k = 0; k < x.size(); ++k) x[k] = static_cast<double>(k);
    int32_t nw = 0, status = 0;
    ISOSPOOL(x, y, 101, nw, 10.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(nw, 11);
    EXPECT_DOUBLE_EQ(x[10], 100.0);
}

// ===========================================================================
// Reference points.

TEST_F(LakeConfig, ReferencePointsOfContourLines) {
    const std::string file = (folderOf("isoline") / "ref.bln").string();
    // A closed square around (0, 0) with 5 points, a line of 3 points all
    // nearest to reference 3, a point element and a line of 2 points (both
    // skipped).
    writeLines(file, {element(0, 1.0f, {-1, 1, 1, -1, -1}, {-1, -1, 1, 1, -1}),
                      element(0, 1.0f, {50, 51, 52}, {50, 50, 50}),
                      element(2, 1.0f, {0}, {0}),
                      element(0, 1.0f, {0, 1}, {0, 0})});
    const std::vector<double> rx = {-1.1, 1.1, 40.0, 1.0}, ry = {-1.0, -1.0, 40.0, 1.2};
    std::vector<int32_t> list(20, -7);
    std::vector<double> bx(100), by(100);
    int32_t status = 0;
    ISORACO(file, rx, ry, list, bx, by, status);
    ASSERT_EQ(status, 0) << output();
    // Square: (-1,-1) -> 1, (1,-1) -> 2, (1,1) -> 4, (-1,1): 1 (squared
    // distance 4.01) before 4 (4.04), already in the line's list; the
    // closing point is dropped.
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + 7), (std::vector<int32_t>{3, 1, 2, 4, 1, 3, 0}));
    // A missing file gives just the end mark.
    ISORACO((folderOf("isoline") / "none.bln").string(), rx, ry, list, bx, by, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list[0], 0);
    // No reference points; a list that cannot take the numbers.
    ISORACO(file, {}, {}, list, bx, by, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(onTraceback("isoraco"));
    std::vector<int32_t> tiny(3);
    ISORACO(file, rx, ry, tiny, bx, by, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Insufficient memory -     5 k bytes"), std::string::npos) << output();
}

}  // namespace
