// Interpolation of a contour map's field onto the points of a dBase table:
// tables written and read back by shapelib (an independent dBase reader),
// values at cell centres and on cell edges against the plane set on the
// nodes (the inverse-distance mean of corners at equal distances is the
// plane's value there), the three storage modes, template records, points
// outside, a table without zexp, an unreadable coordinate, and the texts
// of z and zexp worked out by hand.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/tools/contour/isoipol.h"
#include "tests/support/progress_watch.h"
#include "tests/support/edit_elsewhere.h"
#include "tests/support/launcher_fixture.h"

namespace {

using namespace GEOISOL;

struct Point {
    std::string x, y, z, zexp, com;
};

class ContourPoints : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("points");
        gx = {1000.0, 1100.0, 1200.0, 1300.0};
        gy = {2000.0, 2100.0, 2200.0};
        nodes.resize(gx.size() * gy.size());
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(z(gx[i], gy[j]));
        // The upper right node blank: the cell (3, 2) has a blank corner.
        nodes[2 * gx.size() + 3] = -1e38f;
    }
    void TearDown() override {
        folder_.reset();
        LauncherFixture::TearDown();
    }
    static double z(double x, double y) { return 50.0 + (x - 1000.0) / 100.0 + (y - 2000.0) / 50.0; }
    std::string file(const std::string& name) const { return (folder_->path() / name).string(); }

    std::string table(const std::vector<Point>& points, bool withZexp = true) {
        const std::string path = file("ipol.dbf");
        DBFHandle h = DBFCreate(path.c_str());
        DBFAddField(h, "X", FTString, 12, 0);
        DBFAddField(h, "Y", FTString, 12, 0);
        DBFAddField(h, "Z", FTString, 7, 0);
        if (withZexp) DBFAddField(h, "ZEXP", FTString, 3, 0);
        DBFAddField(h, "COM", FTString, 10, 0);
        for (size_t k = 0; k < points.size(); ++k) {
            const int r = static_cast<int>(k);
            DBFWriteStringAttribute(h, r, 0, points[k].x.c_str());
            DBFWriteStringAttribute(h, r, 1, points[k].y.c_str());
            DBFWriteStringAttribute(h, r, 2, points[k].z.c_str());
            int f = 3;
            if (withZexp) DBFWriteStringAttribute(h, r, f++, points[k].zexp.c_str());
            DBFWriteStringAttribute(h, r, f, points[k].com.c_str());
        }
        DBFClose(h);
        return path;
    }
    // z and zexp of every record, as shapelib reads them.
    std::vector<std::pair<std::string, std::string>> readBack(const std::string& path) {
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        EXPECT_NE(h, nullptr);
        std::vector<std::pair<std::string, std::string>> out;
        if (h == nullptr) return out;
        const int zf = DBFGetFieldIndex(h, "Z"), ef = DBFGetFieldIndex(h, "ZEXP");
        // shapelib hands its texts out in one buffer: each copied at once.
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const std::string zt = DBFReadStringAttribute(h, r, zf);
            const std::string et = ef >= 0 ? std::string(DBFReadStringAttribute(h, r, ef)) : std::string();
            out.emplace_back(zt, et);
        }
        DBFClose(h);
        return out;
    }
    static double value(const std::pair<std::string, std::string>& p) {
        const double e = p.second.find_first_not_of(' ') == std::string::npos ? 0.0 : std::stod(p.second);
        return std::stod(p.first) * std::pow(10.0, e);
    }
    void run(const std::string& path, int32_t& status) {
        const size_t n = 16;
        std::vector<double> px(n), py(n);
        std::vector<float> pv(n);
        ISOIPOL(path, gx, gy, nodes, static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size()), px, py, pv, 0,
                status);
    }
    std::unique_ptr<TestFolder> folder_;
    std::vector<double> gx, gy;
    std::vector<float> nodes;
};

TEST_F(ContourPoints, TheTextsOfZAndZexp) {
    struct Case {
        float v;
        const char *z, *zexp;
    };
    const Case cases[] = {{12.5f, " 12.500", "   "}, {0.1f, "  0.100", "   "},   {999.0f, "999.000", "   "},
                          {123456.0f, " 1.2346", "+05"}, {-0.5f, "-5.0000", "-01"}, {-1e38f, "-1.0000", "+38"},
                          {0.05f, " 5.0000", "-02"},   {0.0f, " 0.0000", "+00"}};
    for (const Case& c : cases) {
        std::string z, e;
        pointTexts(c.v, z, e);
        EXPECT_EQ(z, c.z) << c.v;
        EXPECT_EQ(e, c.zexp) << c.v;
    }
}

TEST_F(ContourPoints, ATableOfZerosGetsTheValuesWithoutAQuestion) {
    const std::string path = table({
        {"1050", "2050", "0", "", ""},          // a cell centre: the plane's value
        {"1250", "2150", "0", "", ""},          // the cell with the blank corner: no value
        {"1200", "2150", "0", "", ""},          // its left edge: the two left corners
        {"1050", "2050", "0", "", "muster1"},   // a template record
        {"5000", "2050", "0", "", ""},          // outside
        {"0", "2050", "0", "", ""},             // x = 0
        {"1300.0008", "2050", "0", "", ""},     // within 1 mm beyond the last line
    });
    int32_t status = 0;
    run(path, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().shownDialogs.empty()) << "no question";
    EXPECT_TRUE(boxSays("ipol.dbf saved")) << ::testing::PrintToString(boxTexts());
    const auto v = readBack(path);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_NEAR(value(v[0]), z(1050, 2050), 1e-3);
    EXPECT_EQ(v[1].first, "-1.0000");
    EXPECT_EQ(v[1].second, "+38");
    EXPECT_NEAR(value(v[2]), z(1200, 2150), 1e-3);
    EXPECT_EQ(v[3].first, "0") << "the template keeps its fields";
    // Outside and x = 0: the old value written back in the format (shapelib
    // drops the leading blank).
    EXPECT_EQ(v[4].first, "0.0000");
    EXPECT_EQ(v[4].second, "+00");
    EXPECT_EQ(v[5].first, "0.0000");
    // 0.8 mm beyond the last line (within 1 mm of it): the last cell, the
    // corners at (1200 | 1300, 2000 | 2100) with 52, 53, 54, 55 weighted by
    // 1 / d^2: d^2 = 12500.16 (left) and 2500 (right): 53.8333.
    EXPECT_NEAR(value(v[6]), 53.8333, 1e-3);
}

// The tolerance at the grid's edges is a length, the same everywhere: on a
// grid in Gauss-Krueger coordinates (eastings of 4,590,000 m, northings of
// 5,650,000 m, where a millionth of the coordinate is 4.6 m and 5.7 m) a
// point 4.5 m beyond the first or last line in x, or 5 m and 5.6 m beyond
// those in y, lies
// outside and keeps its value; one 0.5 mm beyond a line lies on it and is
// interpolated in the cell of that edge.
TEST_F(ContourPoints, APointAFewMetresOutsideAGaussKruegerGridIsOutside) {
    gx = {4590000.0, 4590100.0, 4590200.0};
    gy = {5650000.0, 5650100.0};
    auto plane = [](double x, double y) { return 50.0 + (x - 4590000.0) / 100.0 + (y - 5650000.0) / 50.0; };
    nodes.assign(gx.size() * gy.size(), 0.0f);
    for (size_t j = 0; j < gy.size(); ++j)
        for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(plane(gx[i], gy[j]));
    const std::string path = table({
        {"4590204.5", "5650050", "0", "", ""},      // 4.5 m east of the grid
        {"4589995.5", "5650050", "0", "", ""},      // 4.5 m west of it
        {"4590150", "5649995", "0", "", ""},        // 5 m south of it
        {"4590150", "5650105.6", "0", "", ""},      // 5.6 m north of it
        {"4590200.0005", "5650050", "0", "", ""},   // 0.5 mm east: on the east edge
        {"4590150", "5649999.9995", "0", "", ""},   // 0.5 mm south: on the south edge
    });
    int32_t status = 0;
    run(path, status);
    ASSERT_EQ(status, 0);
    const auto v = readBack(path);
    ASSERT_EQ(v.size(), 6u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].first, "0.0000") << "point " << k << " lies outside and keeps its value";
        EXPECT_EQ(v[k].second, "+00") << k;
    }
    // On the east edge of the last cell, all four corners usable: 52 and 54
    // on the edge (d^2 = 2500), 51 and 53 behind it (d^2 = 12500), weighted
    // by 1 / d^2: (53 x 5 + 52) / 6 = 52.8333.
    EXPECT_NEAR(value(v[4]), 52.0 + 5.0 / 6.0, 1e-3);
    // On the south edge of the first row of cells: 51 and 52 on the edge,
    // 53 and 54 behind it: (51.5 x 5 + 53.5) / 6 = 51.8333.
    EXPECT_NEAR(value(v[5]), 51.5 + 2.0 / 6.0, 1e-3);
}

// A grid through the axes, from (-200, -50) to (100, 50): points on x = 0
// and y = 0 are places like any other, the first lines at negative
// coordinates hold their points, and only a blank coordinate keeps the old
// value. Values by hand: a node gives its own value, a cell centre the
// plane's; (0, 25) lies on the line x = 0 of the cell from -100 to 0, its
// near corners at d^2 = 625 and its far ones at 10625: 50 + 25 / 50 -
// 625 / 11250 = 50.44444.
TEST_F(ContourPoints, PointsOnTheAxesAreInterpolated) {
    gx = {-200.0, -100.0, 0.0, 100.0};
    gy = {-50.0, 0.0, 50.0};
    auto plane = [](double x, double y) { return 50.0 + x / 100.0 + y / 50.0; };
    nodes.assign(gx.size() * gy.size(), 0.0f);
    for (size_t j = 0; j < gy.size(); ++j)
        for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(plane(gx[i], gy[j]));
    const std::string path = table({
        {"0", "0", "0", "", ""},        // a node on both axes
        {"-50", "25", "0", "", ""},     // a cell centre
        {"50", "-25", "0", "", ""},     // a cell centre
        {"-200", "-50", "0", "", ""},   // the first node, at negative coordinates
        {"0", "25", "0", "", ""},       // on x = 0 inside the grid
        {"", "25", "0", "", ""},        // no x: kept
        {"-50", " ", "0", "", ""},      // no y: kept
    });
    int32_t status = 0;
    run(path, status);
    ASSERT_EQ(status, 0);
    const auto v = readBack(path);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_NEAR(value(v[0]), 50.0, 1e-3);
    EXPECT_NEAR(value(v[1]), plane(-50, 25), 1e-3);
    EXPECT_NEAR(value(v[2]), plane(50, -25), 1e-3);
    EXPECT_NEAR(value(v[3]), plane(-200, -50), 1e-3);
    EXPECT_NEAR(value(v[4]), 50.5 - 625.0 / 11250.0, 1e-3);
    EXPECT_EQ(v[5].first, "0.0000");
    EXPECT_EQ(v[6].first, "0.0000");
}

TEST_F(ContourPoints, TheModesAndACancel) {
    const std::vector<Point> points = {{"1050", "2050", "10", "", ""}, {"1150", "2050", "1", "3", ""}};
    const double w0 = z(1050, 2050), w1 = z(1150, 2050);
    // Cancel: the table unchanged.
    std::string path = table(points);
    cancel();
    int32_t status = 0;
    run(path, status);
    EXPECT_EQ(status, 0);
    auto v = readBack(path);
    EXPECT_EQ(v[0].first, "10");
    // "z - winter" (entry 3).
    path = table(points);
    select(1082, 3);
    ok();
    run(path, status);
    ASSERT_EQ(status, 0);
    v = readBack(path);
    EXPECT_NEAR(value(v[0]), 10.0 - w0, 1e-3);
    EXPECT_NEAR(value(v[1]), 1000.0 - w1, 1e-2);
    // "help" first, then "winter - z".
    path = table(points);
    select(1082, 1);
    ok();
    select(1082, 4);
    ok();
    run(path, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(screen().boxes.size() >= 2u);
    v = readBack(path);
    EXPECT_NEAR(value(v[0]), w0 - 10.0, 1e-3);
    // "winter".
    path = table(points);
    select(1082, 2);
    ok();
    run(path, status);
    v = readBack(path);
    EXPECT_NEAR(value(v[1]), w1, 1e-3);
}

TEST_F(ContourPoints, ATableWithoutZexpOrWithAnUnreadableCoordinateIsLeftAlone) {
    std::string path = table({{"1050", "2050", "0", "", ""}}, false);
    const auto before = std::filesystem::last_write_time(path);
    int32_t status = 0;
    run(path, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Interpolation impossible because field ZEXP is missing"));
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    path = table({{"1050", "20x50", "0", "", ""}});
    run(path, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_EQ(traceback().back(), "isoipol");
    EXPECT_EQ(readBack(path)[0].first, "0");
}


// A record that stops the reading (the fourth of six, a y that does not
// read) gives its message while the progress window of the reading
// stands; after it the window is out of sight and the table as it was.
TEST_F(ContourPoints, AReadingThatStopsClosesItsProgressWindow) {
    const std::string path = table({{"1050", "2050", "0", "", ""},
                                    {"1150", "2050", "0", "", ""},
                                    {"1050", "2150", "0", "", ""},
                                    {"1150", "21x50", "0", "", ""},
                                    {"1250", "2050", "0", "", ""},
                                    {"1250", "2150", "0", "", ""}});
    const std::string before = fileContent(path);
    MovingStopwatch stopwatch;
    int32_t status = 0;
    run(path, status);
    EXPECT_GT(status, 0);
    expectProgressGoneAfter(screen(), "I/O-error during read:");
    EXPECT_EQ(fileContent(path), before);
}

// Another program edits the table (it holds the table's lock) when the
// map's values are to go onto it: the user waits, the other program adds a
// point and ends, and the values then go onto the table it left, its new
// point included; nothing of the other program's edit is lost. The other
// program goes on only once the wait here has begun.
TEST_F(ContourPoints, AnotherProgramsEditOfTheTableIsWaitedForAndKept) {
    const std::string path = table({{"1050", "2050", "0", "", ""}});
    EditElsewhere other(path, [&] { table({{"1050", "2050", "0", "", ""}, {"1150", "2050", "0", "", ""}}); });
    ASSERT_TRUE(other.held());
    pressLabelled("Yes");
    int32_t status = 0;
    run(path, status);
    EXPECT_EQ(other.end(), 0);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    const auto v = readBack(path);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(value(v[0]), z(1050, 2050), 1e-3);
    EXPECT_NEAR(value(v[1]), z(1150, 2050), 1e-3);
}

}  // namespace
