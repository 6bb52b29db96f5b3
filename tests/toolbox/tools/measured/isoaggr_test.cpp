// Iso-areas and iso-solids on a regular point grid, read back by the tests'
// own line file reader: the bands of a plane are strips of the exact area,
// the bands of a paraboloid annuli within the triangle error, and the
// bands together cover the triangulated area; a triangle inside the band is
// one solid of its three corners, one crossed by both levels up to three;
// merged areas are fewer polygons of the same area, and a work area too
// small for the lists is a message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/tools/measured/isoaggr.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/scattered_grid.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;

double shoelace(const LineElement& e) {
    double a = 0.0;
    for (size_t i = 0; i < e.x.size(); ++i) {
        const size_t j = (i + 1) % e.x.size();
        a += e.x[i] * e.y[j] - e.x[j] * e.y[i];
    }
    return std::fabs(a) / 2.0;
}

class Bands : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(16, words, status);
        ASSERT_EQ(status, 0);
        file_ = (folder_ / "bands.bls").string();
    }
    // The bands [levels(i), levels(i + 1)] as areas (aggregated with the
    // maximum) or solids (maximum 0), into one closed file.
    LineFile bands(const ScatteredGrid& g, const std::vector<float>& levels, int32_t maximum, int32_t& status) {
        rx_ = g.relative(g.x);
        ry_ = g.relative(g.y);
        BandInput in;
        in.triangles = g.t;
        in.ntri = g.ntri;
        in.x = rx_;
        in.y = ry_;
        in.value = g.z;
        in.np = g.np;
        in.originX = g.x[0];
        in.originY = g.y[0];
        for (size_t i = 0; i + 1 < levels.size(); ++i) {
            const float step = levels[i + 1] - levels[i];
            const int32_t pattern = -10 * static_cast<int32_t>(i + 1);
            if (maximum > 0) ISOAGGR(file_, in, levels[i], step, 5, pattern, false, maximum, status);
            else ISOFAD(file_, in, levels[i], step, 5, pattern, false, status);
            if (status > 0) return {};
        }
        int32_t pen = 0;
        ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        return readLineFile(file_);
    }
    std::string file_;
    std::vector<double> rx_, ry_;
};

TEST_F(Bands, StripsOfAPlaneHaveTheirExactArea) {
    for (int32_t maximum : {0, 8, 30}) {
        // z = x / 10 over 0..100 x 0..100 from (3000, 4000); the bands of 2.5
        // are strips of 25 m.
        ScatteredGrid g(10, 10.0, [](double x, double) { return (x - 3000.0) / 10.0; }, 3000.0, 4000.0);
        const std::vector<float> levels{0.0f, 2.5f, 5.0f, 7.5f, 10.0f};
        int32_t status = -1;
        const LineFile f = bands(g, levels, maximum, status);
        ASSERT_EQ(status, 0) << maximum;
        std::vector<double> area(4, 0.0);
        for (const LineElement& e : f.elements) {
            EXPECT_EQ(e.kind, 1);
            EXPECT_EQ(e.colour, 5);
            EXPECT_EQ(e.style, 0);
            EXPECT_LT(e.value, -9.9e37f);
            const int32_t band = -e.pen / 10 - 1;
            ASSERT_GE(band, 0);
            ASSERT_LT(band, 4);
            area[static_cast<size_t>(band)] += shoelace(e);
            for (size_t p = 0; p < e.x.size(); ++p) {
                EXPECT_GE(e.x[p], 3000.0 + 25.0 * band - 1e-3);
                EXPECT_LE(e.x[p], 3000.0 + 25.0 * (band + 1) + 1e-3);
            }
        }
        for (double a : area) EXPECT_NEAR(a, 2500.0, 1e-2) << maximum;
        if (maximum == 30) {
            EXPECT_LT(f.elements.size(), 40u);  // merged, not one per piece
        }
        std::filesystem::remove(file_);
    }
}

TEST_F(Bands, BandsOfAParaboloidAreAnnuliAndCoverTheTriangulation) {
    for (int32_t maximum : {0, 12}) {
        ScatteredGrid g(20, 5.0, [](double x, double y) { return (x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0); });
        // Levels from below the smallest to above the largest value.
        const std::vector<float> levels{-1.0f, 400.0f, 900.0f, 1600.0f, 6000.0f};
        int32_t status = -1;
        const LineFile f = bands(g, levels, maximum, status);
        ASSERT_EQ(status, 0);
        std::vector<double> area(4, 0.0);
        for (const LineElement& e : f.elements) area[static_cast<size_t>(-e.pen / 10 - 1)] += shoelace(e);
        double total = 0.0;
        for (double a : area) total += a;
        EXPECT_NEAR(total, 100.0 * 100.0, 1e-2) << maximum;
        // The annuli: the circles of the contour lines lie within 50 / (8 r)
        // of the exact radius, so each disc's area within 2 pi r of that.
        const std::vector<double> radius{20.0, 30.0, 40.0};
        EXPECT_NEAR(area[0], std::numbers::pi * 400.0, 2.0 * std::numbers::pi * 20.0 * 50.0 / 160.0);
        EXPECT_NEAR(area[0] + area[1], std::numbers::pi * 900.0, 2.0 * std::numbers::pi * 30.0 * 50.0 / 240.0);
        EXPECT_NEAR(area[0] + area[1] + area[2], std::numbers::pi * 1600.0,
                    2.0 * std::numbers::pi * 40.0 * 50.0 / 320.0);
        std::filesystem::remove(file_);
    }
}

TEST_F(Bands, SolidsOfOneTriangle) {
    // One triangle (0,0) (10,0) (10,10) with the values 0, 10, 20.
    ScatteredGrid g(1, 10.0, [](double x, double y) { return x + y; });
    g.ntri = 1;
    int32_t status = -1;
    // Wholly inside: one solid, its three corners.
    LineFile f = bands(g, {-5.0f, 25.0f}, 0, status);
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_EQ(f.elements[0].x.size(), 3u);
    EXPECT_NEAR(shoelace(f.elements[0]), 50.0, 1e-6);
    // Crossed by both levels 5 and 15: the band between them in three
    // pieces (the split along 5) of 50 - 2 x 6.25 (hand computed: the
    // corner triangles below 5 and above 15 are 6.25 each).
    f = bands(g, {5.0f, 15.0f}, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_LE(f.elements.size(), 3u);
    EXPECT_GE(f.elements.size(), 2u);
    double sum = 0.0;
    for (const LineElement& e : f.elements) sum += shoelace(e);
    EXPECT_NEAR(sum, 50.0 - 2.0 * 6.25, 1e-6);
    // A level on a corner value (10) counts the corner as above it.
    f = bands(g, {10.0f, 30.0f}, 0, status);
    sum = 0.0;
    for (const LineElement& e : f.elements) sum += shoelace(e);
    EXPECT_NEAR(sum, 25.0, 1e-3);
}

TEST_F(Bands, FullListsAreAMessageAndAStatus) {
    // Lists with room for a few pieces only: "Too many points", status 1,
    // no pause and no end of the program.
    ScatteredGrid g(10, 10.0, [](double x, double) { return x; });
    const std::vector<double> rx = g.relative(g.x), ry = g.relative(g.y);
    BandInput in{g.t, g.ntri, rx, ry, g.z, g.np, 0.0, 0.0};
    std::vector<double> ex(30), ey(30);
    std::vector<int32_t> counts(20), starts(20), refs(500);
    BandPieces pieces{ex, ey, counts, starts, refs};
    int32_t status = -1;
    ISOAGGU(in, 20.0f, 40.0f, pieces, status);
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("Too many points"), std::string::npos) << screen().boxes.back().text;
    EXPECT_EQ(traceback(), (std::vector<std::string>{"isoaggu"}));
}

TEST_F(Bands, TooSmallAWorkAreaForTheListsIsAMessage) {
    int32_t status = 0;
    AREAREL(status);
    int32_t words = 0;
    AREAOD(8, words, status);
    ScatteredGrid g(300, 1.0, [](double x, double) { return x; });
    const LineFile f = bands(g, {0.0f, 100.0f}, 8, status);
    EXPECT_GT(status, 0);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("Insufficient memory"), std::string::npos) << screen().boxes.back().text;
    EXPECT_EQ(traceback(), (std::vector<std::string>{"isoaggr"}));
}

}  // namespace
