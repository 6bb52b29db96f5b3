// Tool Tlvdelet on a small points table with its tlvdelet.bln: the letters
// n, r, a by area (the first area holding a point decides, its contour
// before its inside), points marked deleted kept; every other byte of the
// table as it was, the letters read back by shapelib.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/line_elements.h"
#include "toolbox/tools/parameters/tlvdelet.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kPoints = {{"PUNKT", 'N', 5}, {"X", 'N', 10, 2}, {"Y", 'N', 10, 2},
                                            {"Z", 'N', 7, 3},  {"ZEXP", 'N', 3},  {"PNAME", 'C', 16},
                                            {"SYM", 'N', 2},   {"COL", 'N', 1},   {"DEL", 'C', 1},
                                            {"ART", 'C', 1},   {"COM", 'C', 10}};

El square(double x0, double y0, double x1, double y1) {
    El e;
    e.kind = 1;
    e.x = {x0, x1, x1, x0};
    e.y = {y0, y0, y1, y1};
    return e;
}

class Tlvdelet : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        table_ = folder_ / "database" / "survey.dbf";
        x_.assign(10000, 0.0);
        y_.assign(10000, 0.0);
    }
    int32_t run() {
        std::string file = table_.string();
        int32_t status = -1;
        TLVDELET(file, x_, y_, status);
        return status;
    }
    fs::path table_;
    std::vector<double> x_, y_;
};

// The deleted points kept are counted in the singular for one, in both
// languages: one point inside the area beside 0, 1 or 2 deleted ones.
TEST_F(Tlvdelet, OneDeletedPointKeptIsSaidAsOne) {
    writeLineElements((folder_ / "database" / "tlvdelet.bln").string(), {square(10, 10, 100, 100)});
    struct Case {
        int32_t language, kept;
        const char* said;
    };
    const Case cases[] = {
        {1, 0, "inside: 1, boundary: 0, outside: 0 marked"},
        {1, 1, "inside: 1, boundary: 0, outside: 0 marked, 1 deleted point kept"},
        {1, 2, "inside: 1, boundary: 0, outside: 0 marked, 2 deleted points kept"},
        {2, 0, "innen: 1, rand: 0, aussen: 0 markiert"},
        {2, 1, "innen: 1, rand: 0, aussen: 0 markiert, 1 gel\xF6schter Punkt behalten"},
        {2, 2, "innen: 1, rand: 0, aussen: 0 markiert, 2 gel\xF6schte Punkte behalten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        INSTALL.language = c.language;
        std::vector<std::vector<std::string>> rows = {{"1", "20", "20", "1.000", "", "p", "", "", "", "", ""}};
        for (int32_t k = 0; k < c.kept; ++k)
            rows.push_back({std::to_string(k + 2), "30", "30", "1.000", "", "p", "", "", "", "d", ""});
        tooltables::writeTable(table_, kPoints, rows);
        screen().boxes.clear();
        ASSERT_EQ(run(), 0);
        EXPECT_TRUE(boxSays(c.said)) << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

TEST_F(Tlvdelet, PointsMarkedByTheFirstAreaThatHoldsThem) {
    // Area 1: 10..100 x 10..100; area 2: 50..150 x 10..100; an area of
    // two points that is none.
    El two;
    two.kind = 1;
    two.x = {0, 500};
    two.y = {0, 500};
    writeLineElements((folder_ / "database" / "tlvdelet.bln").string(),
                      {square(10, 10, 100, 100), square(50, 10, 150, 100), two});
    struct Point {
        const char *x, *y, *art, *expected;
    };
    const Point points[] = {
        {"20", "20", "", "n"},    // inside area 1
        {"100", "50", "", "r"},   // on the right edge of area 1 (inside area 2)
        {"120", "50", "", "n"},   // inside area 2 only
        {"10", "50", "", "r"},    // on the left edge of area 1
        {"150", "100", "", "r"},  // a vertex of area 2
        {"300", "300", "", "a"},  // outside, on the line of two points
        {"20", "30", "d", "d"},   // deleted: kept
        {"400", "30", "i", "i"},  // kept
    };
    std::vector<std::vector<std::string>> rows;
    int number = 1;
    for (const Point& p : points)
        rows.push_back({std::to_string(number++), p.x, p.y, "1.000", "", "p", "", "", "", p.art, "keep me"});
    tooltables::writeTable(table_, kPoints, rows);
    const std::string before = fileContent(table_);
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("inside: 2, boundary: 3, outside: 1 marked, 2 deleted points kept"));
    const char* expected[] = {"n", "r", "n", "r", "r", "a", "d", "i"};
    const auto read = tooltables::readWithShapelib(table_);
    ASSERT_EQ(read.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(read[k].at("art"), expected[k]) << k;
        EXPECT_EQ(read[k].at("com"), "keep me");
    }
    // Every byte but the letters as it was.
    std::string after = fileContent(table_);
    ASSERT_EQ(after.size(), before.size());
    uint16_t header = 0, length = 0;
    std::memcpy(&header, before.data() + 8, 2);
    std::memcpy(&length, before.data() + 10, 2);
    const size_t art = 1 + 5 + 10 + 10 + 7 + 3 + 16 + 2 + 1 + 1;
    std::string expectedBytes = before;
    for (size_t k = 0; k < 8; ++k) expectedBytes[header + k * length + art] = expected[k][0];
    // The header's date of the last update may change.
    EXPECT_EQ(after.substr(4), expectedBytes.substr(4));
}

TEST_F(Tlvdelet, AFilledArtAsksAndNoLeavesTheTable) {
    writeLineElements((folder_ / "database" / "tlvdelet.bln").string(), {square(0, 0, 100, 100)});
    tooltables::writeTable(table_, kPoints, {{"1", "20", "20", "1.000", "", "p", "", "", "", "a", ""}});
    const std::string before = fileContent(table_);
    pressLabelled("No");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(fileContent(table_), before);
    // Zero coordinates: the question, "no" leaves the table.
    tooltables::writeTable(table_, kPoints, {{"1", "0", "20", "1.000", "", "p", "", "", "", "", ""}});
    const std::string zero = fileContent(table_);
    pressLabelled("No");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(fileContent(table_), zero);
    // Without the field art.
    std::vector<dbtest::Field> noArt(kPoints.begin(), kPoints.begin() + 9);
    tooltables::writeTable(table_, noArt, {{"1", "20", "20", "1.000", "", "p", "", "", ""}});
    const std::string without = fileContent(table_);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Field art was not found."));
    EXPECT_EQ(fileContent(table_), without);
}

}  // namespace
