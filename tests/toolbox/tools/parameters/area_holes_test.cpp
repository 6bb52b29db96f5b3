// Areas with holes in the parameter tools: an area followed by its hole
// lines (as the shapefile import and the clip write them) marks no cell
// whose centre lies in a hole, every cell centre against GEOS (shapely)
// covers; the hole lines are no lines for the line tool; Tlvdelet marks a
// point in a hole outside and one on a hole's boundary on the contour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/geos_measure.h"
#include "tests/support/line_elements.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "toolbox/tools/parameters/tlvdelet.h"
#include "toolbox/tools/parameters/tlvtopar.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;
using Pts = std::vector<double>;

class AreaHoles : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        x_.assign(10000, 0.0);
        y_.assign(10000, 0.0);
    }
    void TearDown() override {
        TLVTOPAR_CENTRE = CentreRule{};
        ToolProjectFixture::TearDown();
    }
    std::vector<double> x_, y_;
};

// An area of 0..100 with a hole 20..40 x 20..60 and a hole of five corners,
// a second area (an island in the first hole) later in the file.
std::vector<El> holedAreas() {
    El area{1, {0, 100, 100, 0, 0}, {0, 0, 100, 100, 0}, "field", 4};
    area.value = 7.5f;
    El hole1{0, {20, 40, 40, 20, 20}, {20, 20, 60, 60, 20}, "hole"};
    El hole2{0, {60, 90, 90, 75, 60, 60}, {60, 60, 90, 80, 90, 60}, "hole"};
    El island{1, {25, 35, 35, 25, 25}, {45, 45, 55, 55, 45}, "island", 6};
    El road{0, {0, 100}, {10, 10}, "road"};
    return {area, hole1, hole2, road, island};
}

TEST_F(AreaHoles, CellsInAHoleTakeNoValueOfTheArea) {
    ASSERT_TRUE(GeosMeasure::available(folder_)) << "python3-shapely is needed";
    const std::string file = (folder_ / "isoline" / "areas.bln").string();
    writeLineElements(file, holedAreas());
    std::vector<GraphicElement> areas;
    const int32_t kinds[1] = {1};
    int32_t status = -1;
    ASSERT_TRUE(readGraphicElements(file, kinds, x_, y_, areas, "test", status));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].holes.x.size(), 2u);
    EXPECT_TRUE(areas[1].holes.empty());
    // The line tool reads the road alone: the hole lines are no lines.
    std::vector<GraphicElement> lines;
    const int32_t lineKind[1] = {0};
    ASSERT_TRUE(readGraphicElements(file, lineKind, x_, y_, lines, "test", status));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(lines[0].text), "road");
    // A grid of 5 m cells over 0..100, the centre alone deciding.
    const int32_t n = 20;
    Pts xg, yg;
    for (int32_t k = 0; k <= n; ++k) {
        xg.push_back(5.0 * k);
        yg.push_back(5.0 * k);
    }
    TLVTOPAR_CENTRE = CentreRule{true, true};
    std::vector<ElementRecord> store(static_cast<size_t>(n * n));
    PARMARK(areas, xg, yg, n, n, store);
    GeosMeasure geos;
    const El a = holedAreas()[0], h1 = holedAreas()[1], h2 = holedAreas()[2], is = holedAreas()[4];
    const std::string field = GeosMeasure::polygon(a.x, a.y, {h1.x, h2.x}, {h1.y, h2.y});
    const std::string island = GeosMeasure::polygon(is.x, is.y);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const std::string c = GeosMeasure::point(5.0 * i + 2.5, 5.0 * j + 2.5);
            geos.add("f" + std::to_string(j * n + i), "covers", field, c);
            geos.add("i" + std::to_string(j * n + i), "covers", island, c);
        }
    std::string error;
    ASSERT_TRUE(geos.run(folder_, error)) << error;
    int32_t inHoles = 0;
    for (int32_t k = 0; k < n * n; ++k) {
        const ElementRecord& e = store[static_cast<size_t>(k)];
        const bool f = geos["f" + std::to_string(k)] == 1.0, i = geos["i" + std::to_string(k)] == 1.0;
        const int32_t expected = i ? 6 : f ? 4 : -1;
        EXPECT_EQ(e.colour, expected) << "cell " << k % n + 1 << ", " << k / n + 1;
        if (!f && !i) ++inHoles;
    }
    // Hole 1 covers 4 x 8 centres, the island 2 x 2 of them; hole 2's
    // centres by GEOS: at least the 4 x 4 square below its notch.
    EXPECT_GE(inHoles, 4 * 8 - 4 + 16);
}

TEST_F(AreaHoles, TlvdeletMarksPointsInAHoleOutside) {
    const std::vector<dbtest::Field> fields = {{"PUNKT", 'N', 5}, {"X", 'N', 10, 2}, {"Y", 'N', 10, 2},
                                               {"Z", 'N', 7, 3},  {"ZEXP", 'N', 3},  {"PNAME", 'C', 16},
                                               {"SYM", 'N', 2},   {"COL", 'N', 1},   {"DEL", 'C', 1},
                                               {"ART", 'C', 1},   {"COM", 'C', 10}};
    writeLineElements((folder_ / "database" / "tlvdelet.bln").string(), holedAreas());
    struct Point {
        const char *x, *y, *expected;
    };
    const Point points[] = {
        {"10", "10", "n"},  // in the area
        {"30", "30", "a"},  // in hole 1
        {"20", "30", "r"},  // on hole 1's boundary
        {"30", "50", "n"},  // on the island in hole 1
        {"80", "70", "a"},  // in hole 2
        {"200", "5", "a"},  // outside
    };
    std::vector<std::vector<std::string>> rows;
    int number = 1;
    for (const Point& p : points)
        rows.push_back({std::to_string(number++), p.x, p.y, "1.000", "", "p", "", "", "", "", ""});
    const fs::path table = folder_ / "database" / "survey.dbf";
    tooltables::writeTable(table, fields, rows);
    std::string file = table.string();
    int32_t status = -1;
    TLVDELET(file, x_, y_, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown("inside: 2, boundary: 1, outside: 3 marked")) << ::testing::PrintToString(boxTexts());
    const auto read = tooltables::readWithShapelib(table);
    ASSERT_EQ(read.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(read[k].at("art"), points[k].expected) << k;
}

}  // namespace
