// The drawing step's own decisions: the levels of a map, the number list
// files and their cache, the flow arrows, the iso-area raster, the
// random-walk layer and the graphic file.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "foundation/linegraphics/geoisolin.h"

namespace {

namespace fs = std::filesystem;

class ContourDrawingTest : public ContourFixture {
  protected:
    void SetUp() override {
        ContourFixture::SetUp();
        fs::create_directories(tempDir() / "out" / "isoline");
    }
    LevelTables levels(float lowest, float highest, float step) {
        LevelTables t;
        int32_t status = 0;
        GETWERT(lowest, highest, step, 4, 2, t, 1, status);
        EXPECT_EQ(status, 0);
        return t;
    }
};

TEST_F(ContourDrawingTest, TheLevelsOfAMap) {
    // A step of 0: the range rounded by GEOSCA.
    float lowest = 12.3f, highest = 57.8f, step = 0.0f;
    LevelTables t;
    int32_t status = 0;
    GETWERT(lowest, highest, step, 4, 2, t, 1, status);
    EXPECT_EQ(lowest, 10.0f);
    EXPECT_EQ(highest, 60.0f);
    EXPECT_EQ(step, 5.0f);
    EXPECT_EQ(t.levels.size(), 11u);
    // A level near 0 becomes exactly 0.
    t = levels(-1.0f, 0.5f, 0.5f);
    ASSERT_EQ(t.levels.size(), 4u);
    EXPECT_EQ(t.levels[2], 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(t.levels[2]), 0u);
    // More than 500 levels: 500 of a wider step.
    t = levels(0.0f, 1000.0f, 1.0f);
    ASSERT_EQ(t.levels.size(), 500u);
    EXPECT_EQ(t.levels[1], 2.0f);
    // Equal ends: one level; both 0: none.
    EXPECT_EQ(levels(3.0f, 3.0f, 1.0f).levels, std::vector<float>{3.0f});
    EXPECT_TRUE(levels(0.0f, 0.0f, 1.0f).noLevel);
    // A highest level below the lowest: no line and no failure.
    const LevelTables below = levels(5.0f, 1.0f, 1.0f);
    EXPECT_TRUE(below.levels.empty());
    EXPECT_FALSE(below.noLevel);
    // The default line code of every level: type 1, the width index.
    EXPECT_EQ(t.lineTypes[0][1], 12.0f);
    EXPECT_EQ(t.colourZones.size(), 1u);
}

TEST_F(ContourDrawingTest, ALevelFileOfSixHundredNumbersGivesFiveHundredLevels) {
    std::ofstream lvl(isolineFile("plane.lvl"));
    for (int k = 0; k < 600; ++k) lvl << k << (k % 10 == 9 ? "\n" : " ");
    lvl.close();
    EXPECT_EQ(levels(0.0f, 0.0f, 0.0f).levels.size(), 500u);
}

// The number list cache: a file read once is served from the cache for the
// rest of the run, even when it changes; a missing file is created empty.
TEST_F(ContourDrawingTest, NumberListsAreReadOnceARun) {
    const std::string file = isolineFile("plane.czs");
    ASSERT_FALSE(fs::exists(file));
    std::vector<float> numbers(10);
    int32_t count = 10, status = 0;
    ISORD(file, numbers, count, status);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(fs::exists(file));
    const std::string other = isolineFile("other.czn");
    std::ofstream(other) << "1 2:3\t4\r\n";
    count = 10;
    ISORD(other, numbers, count, status);
    EXPECT_EQ(count, 4);
    std::ofstream(other) << "9\n";
    count = 3;
    ISORD(other, numbers, count, status);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(numbers[0], 1.0f);
}

TEST_F(ContourDrawingTest, TheRasterOfTheIsoAreas) {
    int32_t nx2 = 0, ny2 = 0, status = 0;
    ISOGMX(0.0, 100.0, 0.0, 50.0, nx2, ny2, 0, status);
    EXPECT_EQ(nx2, 11);
    EXPECT_EQ(ny2, 6);
    ISOGMX(0.0, 4.9, 0.0, 50.0, nx2, ny2, 0, status);
    EXPECT_EQ(nx2, 1) << "no raster cell";
    // Records (0, 3, 10, 20) and (10, 0, 0, 0), three raster cells of 10 m:
    // 5 gets colour 3 and pattern 15, 7.5 pattern 18, 10 pattern 20, 10.5
    // nothing; a cell with a corner without value nothing.
    const std::vector<double> g = {0.0, 10.0, 20.0, 30.0}, h = {0.0, 10.0};
    const std::vector<float> zones = {0, 3, 10, 20, 10, 0, 0, 0};
    auto draw = [&](std::vector<float> row) {
        std::vector<float> nodes = row;
        nodes.insert(nodes.end(), row.begin(), row.end());
        const std::string file = path("areas.lin");
        ISOFAR(file, g, h, nodes, 4, 2, zones, status);
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        return readContourElements(file);
    };
    auto areas = draw({5, 5, 10, 11});
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].colour, 3);
    EXPECT_EQ(areas[0].pen, 15);
    EXPECT_EQ(areas[1].pen, 18);
    EXPECT_EQ(areas[0].kind, 1);
    EXPECT_EQ(areas[0].np, 5);
    areas = draw({5, 5, 10, 10});
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[2].pen, 20);
    EXPECT_EQ(draw({5, 5, 5, CONTOUR::kOutside}).size(), 2u);
}

// Arrows: the porosity pair of a conductivity, the length by the speed,
// the label of the speed, and the thinning to the spacing (the cell with
// the higher number wins).
TEST_F(ContourDrawingTest, FlowArrows) {
    float ne = 0.0f, nr = 0.0f;
    ISOKFN(1e-4f, ne, nr);
    EXPECT_NEAR(ne, 0.2f, 1e-6);
    EXPECT_NEAR(nr, 0.16f, 1e-6);
    ISOKFN(1.0f, ne, nr);
    EXPECT_EQ(ne, 1.0f);
    EXPECT_EQ(nr, 0.0f);
    ISOKFN(1e-9f, ne, nr);
    EXPECT_EQ(ne, 0.005f);
    EXPECT_EQ(nr, 0.46f);

    // Four cells of 100 m in a row, all selected; velocities of 2, 12.34,
    // 0.004 and 1 m/d to the east (kind 3: as stored).
    model(4, 1, 0.0, 0.0, 100.0, [](double x, double) { return 10.0 - x / 100.0; });
    ContourJob topic = topicOfLayer("arrows", 0.0f, 0.0f, 0.0f);
    ContourJobData& j = job(topic);
    int32_t status = 0;
    ISOTOPO(topology, cells, geometry, status);
    selectContourCells(j);
    std::vector<double> gx2(9), gy2 = {0.0, 50.0, 100.0};
    for (size_t k = 0; k < gx2.size(); ++k) gx2[k] = 50.0 * static_cast<double>(k);
    std::vector<float> nodes(27, 1.0f);
    std::vector<int32_t> codes(27, 0);
    j.gridX = gx2;
    j.gridY = gy2;
    j.nx = 9;
    j.ny = 3;
    j.nodeValues = nodes;
    j.nodeCodes = codes;
    const std::vector<float> vx = {2.0f / 86400, 12.34f / 86400, 0.004f / 86400, 1.0f / 86400};
    MEMWTR(define(ARR::sovvx, MEMORYMOD::kReal, 4, 4), vx, status);
    MEMWTR(define(ARR::sovvy, MEMORYMOD::kReal, 4, 4), std::vector<float>(4, 0.0f), status);
    std::vector<float> wx(4), wy(4);
    const std::string lin = path("jso.lin");
    ISOARROW(lin, j, wx, wy, 5, 3, 100.0f, 50.0f, true, status);
    ASSERT_EQ(status, 0) << output();
    auto arrows = readContourElements(path("jso.arr"));
    ASSERT_EQ(arrows.size(), 5u);
    EXPECT_EQ(arrows[0].kind, -1);
    EXPECT_EQ(arrows[0].text, "migration-v (m/d)");
    // Last cell first: 1 m/d, length 100 (0.3 + 1.4 / 2) = 100 m.
    EXPECT_NEAR(arrows[1].x[1] - arrows[1].x[0], 100.0, 1e-4);
    EXPECT_EQ(arrows[1].type, 9);
    EXPECT_EQ(arrows[1].colour, 5);
    EXPECT_EQ(arrows[1].text, " 1.");
    EXPECT_EQ(arrows[2].value, -1e38) << "0.004 m/d: no label";
    EXPECT_EQ(arrows[3].text, "12.3");
    EXPECT_EQ(arrows[4].text, " 2.");
    // A spacing of 150 m: the arrow of cell 4 suppresses cell 3, that of
    // cell 2 suppresses cell 1.
    ISOARROW(lin, j, wx, wy, 5, 3, 100.0f, 150.0f, true, status);
    EXPECT_EQ(readContourElements(path("jso.arr")).size(), 3u);
    // Darcy velocity: (ne + nr) = 0.36 of the stored one for kf 1e-4.
    ISOARROW(lin, j, wx, wy, 5, 1, 100.0f, 50.0f, true, status);
    arrows = readContourElements(path("jso.arr"));
    EXPECT_EQ(arrows[0].text, "Darcy-v (m/d)");
    EXPECT_NEAR(arrows[1].value, 0.36, 1e-4);
}

// The random-walk layer: the particles of the selected layers (position
// code 100 refinement + layer, below 10000) as point elements of at most
// the batch size, after one layer element.
TEST_F(ContourDrawingTest, RandomWalkParticles) {
    LayerSelection selection;
    selection.flags.assign(2 * CONTOUR::kSelectionFlagsPerLevel, 0);
    selection.set(0, 1);
    selection.set(1, 2);
    const std::vector<float> particles = {1, 10, 20,   102, 11, 21,  2, 12, 22,  10001, 13, 23,
                                          1, 14, 24,   1, 15, 25,    101, 16, 26};
    std::vector<double> x(10), y(10);
    int32_t status = 0;
    ISORWALK(selection, particles, 3, path("walk.wlk"), x, y, 2, 6, status);
    ASSERT_EQ(status, 0);
    const auto e = readContourElements(path("walk.wlk"));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, -1);
    EXPECT_EQ(e[0].text, "random-walk");
    EXPECT_EQ(e[1].np, 2);
    EXPECT_EQ(e[1].x, (std::vector<double>{10, 11}));
    EXPECT_EQ(e[2].x, (std::vector<double>{14, 15}));
    EXPECT_EQ(e[2].kind, 2);
    EXPECT_EQ(e[2].colour, 6);
    // No particle of a selected layer: no file.
    LayerSelection none;
    ISORWALK(none, particles, 3, path("none.wlk"), x, y, 2, 6, status);
    EXPECT_FALSE(fs::exists(path("none.wlk")));
}

// The graphic file: record 1 with the counts, the tag "kgra" and the first
// 126 x slots; the y slots from a new record; the label lines of "isolab",
// 14 to a record.
TEST_F(ContourDrawingTest, TheGraphicFileLayout) {
    std::vector<double> x(200), y(200);
    for (size_t k = 0; k < 200; ++k) {
        x[k] = static_cast<double>(k + 1);
        y[k] = -static_cast<double>(k + 1);
    }
    int32_t status = 0;
    const int32_t labels = define(ARR::isolab, MEMORYMOD::kCharacter, 72, 21);
    MEMWC1(labels, "*title: heads", 1, 1, status);
    ISOBLPWT(path("map.tlv"), x, y, 200, status);
    ASSERT_EQ(status, 0) << output();
    std::ifstream in(path("map.tlv"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // x: records 1 (126) and 2 (74); y: records 3 (128) and 4 (72); labels:
    // records 5 and 6 (14 + 7 lines).
    ASSERT_EQ(bytes.size(), 6u * 1024u);
    auto i32 = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto f64 = [&](size_t at) {
        double v = 0;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    };
    EXPECT_EQ(i32(0), 200);
    EXPECT_EQ(i32(4), 21);
    EXPECT_EQ(i32(8), 0);
    EXPECT_EQ(i32(12), ('k' << 24) | ('g' << 16) | ('r' << 8) | 'a');
    EXPECT_EQ(f64(16), 1.0);
    EXPECT_EQ(f64(1016), 126.0);
    EXPECT_EQ(f64(1024), 127.0);
    EXPECT_EQ(f64(1024 + 73 * 8), 200.0);
    EXPECT_EQ(f64(2048), -1.0);
    EXPECT_EQ(f64(3072 + 71 * 8), -200.0);
    EXPECT_EQ(i32(4096), ('*' << 24) | ('t' << 16) | ('i' << 8) | 't');
}

}  // namespace
