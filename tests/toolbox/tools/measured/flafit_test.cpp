// The characteristic of a pit from its triangulated floor, against closed
// forms: the inverted cone of a polar mesh (lake_bed.h), whose level line in
// every ring cell is a chord between the two radial edges, so that the lake
// at height h above the bottom is the regular n-gon of radius R h / H
// (area n/2 sin(2 pi / n) (R h / H)^2, short of the circle's pi (R h / H)^2
// by the factor sin(2 pi / n) / (2 pi / n), the mesh's error) and the
// trapezoid sums of the levels' areas are c (h^3 / 3 + s^2 h / 6) for the
// step s (the rule's own error for an area growing with h^2); a flat floor
// (a step of the area, a volume growing linearly); the level rules, the
// area coding of the pit level table, its records and the lines of the
// text tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/flafit.h"
#include "foundation/formats/hydrograph_table.h"
#include "tests/support/lake_bed.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"
#include "foundation/base/subsystem.h"

namespace {

using namespace TLV;

// A floor as the run holds it: points by index, corners 1-based.
struct Floor {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> corners;
    int32_t ntri = 0;
    explicit Floor(const LakeBed& bed) {
        for (const BedPoint& p : bed.points) {
            x.push_back(p.x);
            y.push_back(p.y);
            z.push_back(static_cast<float>(p.z));
        }
        for (const auto& t : bed.tris) corners.insert(corners.end(), t.begin(), t.end());
        ntri = static_cast<int32_t>(bed.tris.size());
    }
};

struct Curves {
    std::vector<double> levels = std::vector<double>(kMostPitLevels), areas = std::vector<double>(kMostPitLevels);
    int32_t n = 0;
    bool valued = false;
};

Curves curvesOf(const Floor& f) {
    Curves c;
    c.valued = levelAreas(f.corners, f.x, f.y, f.z, f.ntri, c.levels, c.areas, c.n, false);
    return c;
}

constexpr double kPi = std::numbers::pi;

// The n-gon's share of the circle's area.
double meshFactor(int sides) {
    return std::sin(2.0 * kPi / sides) / (2.0 * kPi / sides);
}

TEST(PitFloorAreas, InvertedConeFollowsTheClosedForm) {
    struct Case {
        int sides, rings;
        double R, bottom, rim;
    };
    for (const Case k : {Case{64, 10, 100.0, 80.0, 100.0}, Case{48, 7, 250.0, -12.0, 33.0}, Case{96, 4, 40.0, 0.0, 4.5}}) {
        SCOPED_TRACE(k.sides);
        LakeBed bed;
        bed.polar(0.0, 0.0, k.R, k.rings, k.sides, cone(k.R, k.bottom, k.rim));
        const Curves c = curvesOf(Floor(bed));
        ASSERT_TRUE(c.valued);
        const double H = k.rim - k.bottom;
        ASSERT_GE(c.n, 2);
        // The bottom is a multiple of 0.02: the first level is the bottom,
        // and the levels are about 0.1 apart below a range of 100 (the
        // range rounded up to 0.02 after 0.05 is added, in equal steps).
        EXPECT_NEAR(c.levels[0], k.bottom, 1e-5);
        const double s = c.levels[1] - c.levels[0];
        EXPECT_NEAR(s, 0.1, 0.001);
        EXPECT_GE(c.levels[static_cast<size_t>(c.n - 1)], k.rim - 1e-4);
        const double gon = k.sides / 2.0 * std::sin(2.0 * kPi / k.sides);  // area of the n-gon of radius 1
        const std::vector<double> V = pitVolumes(c.levels, c.areas, c.n);
        EXPECT_EQ(c.areas[0], 0.0);
        for (int32_t m = 0; m < c.n; ++m) {
            const auto i = static_cast<size_t>(m);
            const double h = std::min(c.levels[i] - k.bottom, H);
            const double r = k.R * h / H;
            // The mesh's lake: exact but for the single-precision heights.
            EXPECT_NEAR(c.areas[i], gon * r * r, 2e-5 * gon * k.R * k.R) << m;
            // The cone's lake, within the mesh's error.
            EXPECT_LE(c.areas[i], kPi * r * r * (1.0 + 1e-5) + 1e-6) << m;
            EXPECT_GE(c.areas[i], kPi * r * r * meshFactor(k.sides) * (1.0 - 1e-4) - 2e-5 * gon * k.R * k.R) << m;
            if (c.levels[i] - k.bottom > H - 1e-6) continue;
            // The volumes: the trapezoid sums of an area c h^2.
            const double a = gon * k.R * k.R / (H * H);
            const double hh = c.levels[i] - k.bottom;
            EXPECT_NEAR(V[i], a * (hh * hh * hh / 3.0 + s * s * hh / 6.0), 1e-4 * a * H * H * H / 3.0) << m;
            // The cone's volume pi R^2 h^3 / (3 H^2) within the mesh's error
            // and the rule's.
            const double cone = kPi * k.R * k.R * hh * hh * hh / (3.0 * H * H);
            EXPECT_NEAR(V[i], cone, cone * (1.0 - meshFactor(k.sides)) + a * s * s * hh / 6.0 + 1e-4 * a * H * H * H)
                << m;
        }
        // The volume table is the trapezoid sum of the area table, exactly.
        double sum = 0.0;
        for (size_t i = 1; i < static_cast<size_t>(c.n); ++i) {
            sum += (c.levels[i] - c.levels[i - 1]) * (c.areas[i - 1] + c.areas[i]) / 2.0;
            EXPECT_EQ(V[i], sum) << i;
        }
    }
}

TEST(PitFloorAreas, FlatFloorGivesAStepOfTheAreaAndALinearVolume) {
    // A plane at 10.00: two levels, 10.00 and 10.04; the whole floor lies
    // below the second.
    {
        LakeBed bed;
        bed.polar(0.0, 0.0, 50.0, 3, 32, [](double) { return 10.0; });
        const Curves c = curvesOf(Floor(bed));
        ASSERT_EQ(c.n, 2);
        EXPECT_NEAR(c.levels[0], 10.0, 1e-6);
        EXPECT_NEAR(c.levels[1], 10.04, 1e-5);
        const double whole = 16.0 * std::sin(2.0 * kPi / 32) * 2500.0;
        EXPECT_EQ(c.areas[0], 0.0);
        EXPECT_NEAR(c.areas[1], whole, 1e-6 * whole);
        const std::vector<double> V = pitVolumes(c.levels, c.areas, c.n);
        EXPECT_EQ(V[0], 0.0);
        EXPECT_DOUBLE_EQ(V[1], (c.levels[1] - c.levels[0]) * c.areas[1] / 2.0);
    }
    // A flat bottom of radius 60 at 80 m with a wall 1 cm wide up to 90 m:
    // no area at the bottom's level, the whole bottom (and the wall's
    // share, the n-gon of radius 60 + 0.01 (L - 80) / 10) above it, the
    // volume a straight line from the second level on.
    LakeBed bed;
    bed.polar(0.0, 0.0, 60.0, 6, 40, [](double) { return 80.0; });
    const int32_t first = static_cast<int32_t>(bed.points.size()) - 40 + 1;  // the outer ring
    for (int j = 0; j < 40; ++j) {
        const double a = 2.0 * kPi * j / 40;
        bed.points.push_back({60.01 * std::cos(a), 60.01 * std::sin(a), 90.0, "", "", ""});
    }
    for (int j = 0; j < 40; ++j) {
        const int32_t in0 = first + j, in1 = first + (j + 1) % 40, out0 = in0 + 40, out1 = in1 + 40;
        bed.tris.push_back({in0, out0, out1});
        bed.tris.push_back({in0, out1, in1});
    }
    const Curves c = curvesOf(Floor(bed));
    ASSERT_EQ(c.n, 101);
    const double gon = 20.0 * std::sin(2.0 * kPi / 40);
    EXPECT_EQ(c.areas[0], 0.0);
    for (int32_t m = 1; m < c.n; ++m) {
        const auto i = static_cast<size_t>(m);
        const double r = 60.0 + 0.01 * std::min(c.levels[i] - 80.0, 10.0) / 10.0;
        EXPECT_NEAR(c.areas[i], gon * r * r, 1e-3) << m;
    }
    const std::vector<double> V = pitVolumes(c.levels, c.areas, c.n);
    const double bottom = gon * 3600.0;
    for (int32_t m = 2; m < c.n; ++m) {
        const auto i = static_cast<size_t>(m);
        // The straight line through the second level's volume with the
        // bottom's area as its slope; the wall adds at most its ring.
        const double line = V[1] + bottom * (c.levels[i] - c.levels[1]);
        EXPECT_NEAR(V[i], line, gon * (60.01 * 60.01 - 3600.0) * (c.levels[i] - c.levels[1]) + 1e-6) << m;
        EXPECT_GE(V[i], line - 1e-6) << m;
    }
}

TEST(PitFloorAreas, LevelRulesOfTheValueRange) {
    struct Case {
        float vmin, vmax;
        int32_t n;
        double first, step;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 2, 10.0, 0.04},        // all equal: two levels
        {-12.345f, -2.0f, 105, -12.34, 0.1},  // the minimum cut toward zero
        {0.0f, 150.0f, 1000, 0.0, 150.04 / 999.0},  // a range of 100 or more: 1000 levels
        {0.0f, 99.9f, 1000, 0.0, 0.1},        // just below 100: steps of 0.1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vmin);
        std::vector<double> levels(kMostPitLevels);
        int32_t n = 0;
        pitLevels(k.vmin, k.vmax, levels, n);
        EXPECT_EQ(n, k.n);
        EXPECT_NEAR(levels[0], k.first, 1e-5);
        EXPECT_NEAR(levels[1] - levels[0], k.step, 1e-4);
    }
}

TEST(PitFloorAreas, CornersOnALevelMissingValuesAndNoValueAtAll) {
    // A triangle of area 50 with corners at 0, 0.12 and 0.2 m, a flat one
    // of area 50 at 0.12 m and one with a corner without value. The values
    // range over 0 to 0.2: levels 0, 0.12 and 0.24.
    Floor f(LakeBed{});
    f.x = {0.0, 10.0, 0.0, 20.0, 100.0, 110.0, 100.0};
    f.y = {0.0, 0.0, 10.0, 20.0, 0.0, 0.0, 10.0};
    f.z = {0.0f, 0.12f, 0.2f, 1.0e38f, 0.12f, 0.12f, 0.12f};
    f.corners = {1, 2, 3, 2, 4, 3, 5, 6, 7};
    f.ntri = 3;
    Curves c = curvesOf(f);
    ASSERT_TRUE(c.valued);
    ASSERT_EQ(c.n, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(c.levels[1]), 0.12f);
    // At 0.12 the first triangle's corner at 0.12 counts as above: the
    // triangle at the corner 0 cut at 0.12 / 0.12 and 0.12 / 0.2 of its
    // sides, 50 x 1 x 0.6; the flat triangle lies on the level, not below
    // it, and adds nothing; the triangle with the corner without value
    // adds nothing at any level.
    EXPECT_NEAR(c.areas[1], 30.0, 1e-4);
    EXPECT_NEAR(c.areas[2], 100.0, 1e-9);
    // No corner with a value: nothing is computed.
    f.z.assign(7, 1.0e38f);
    c = curvesOf(f);
    EXPECT_FALSE(c.valued);
    EXPECT_EQ(c.n, 0);
}

TEST(PitLevelTable, AreaCodingOfTheFields) {
    struct Case {
        double area;
        const char *mantissa, *exponent;
    };
    const Case cases[] = {
        {12.5, "     12.500", "   "},
        {0.001, "      0.001", "   "},
        {9999999.0, "9999999.000", "   "},
        {2.5e7, "2500000.000", "  1"},
        {0.0005, "5000000.000", "-10"},
        {1.234e17, "1234000.000", " 11"},
        {0.0, "      0.000", "  0"},
    };
    for (const Case& k : cases) {
        std::string m, e;
        pitArea(k.area, m, e);
        EXPECT_EQ(m, k.mantissa) << k.area;
        EXPECT_EQ(e, k.exponent) << k.area;
        // The value the fields give back.
        EXPECT_NEAR(std::stod(m) * std::pow(10.0, FIXEDTEXT::isBlank(e) ? 0 : std::stoi(e)), k.area,
                    1e-9 + 1e-9 * k.area);
    }
}

// The record texts (67 characters, after the deletion flag) of the pit
// level table's records, as the table layer takes them to write.
std::vector<std::string> pitLevelTexts(std::string_view dataSet, const std::vector<double>& levels,
                                       const std::vector<double>& areas, int32_t n) {
    TestFolder folder("pit_levels");
    const std::string file = folder.file("pit.dbf");
    const auto image = pitLevelImage();
    int32_t status = 0;
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), file, 0, status);
    std::vector<std::string> texts;
    for (const TLV::RecordValues& r : pitLevelRecords(dataSet, levels, areas, n)) {
        std::string text;
        if (status == 0 && r.text(text, 1, file, status)) texts.push_back(text);
    }
    DBASE::DBDISCARD();
    return texts;
}

TEST(PitLevelTable, RecordsAndTheirLayout) {
    SUBSYSTEM::resetAll();
    const std::vector<double> levels = {95.0, 95.1, 95.104, 95.2}, areas = {0.0, 12.5, 99.0, 2.5e7};
    const std::vector<std::string> r = pitLevelTexts("pitfloor", levels, areas, 4);
    // The first record: the area of the highest level, no level, 4.5; the
    // first level has no record; the level 95.104 reads 95.10 like the one
    // before and is left out, so the record of 95.10 has the lower level's
    // area.
    ASSERT_EQ(r.size(), 3u);
    for (const std::string& t : r) EXPECT_EQ(t.size(), 67u);
    EXPECT_EQ(r[0].substr(0, 12), "pit         ");
    EXPECT_EQ(r[0].substr(12, 7), "       ");
    EXPECT_EQ(r[0].substr(19, 14), "2500000.000  1");
    EXPECT_EQ(r[0].substr(33, 4), " 4.5");
    EXPECT_EQ(r[1].substr(12, 7), "  95.10");
    EXPECT_EQ(r[1].substr(19, 14), "     12.500   ");
    EXPECT_EQ(r[1].substr(33, 4), "-2.5");
    EXPECT_EQ(r[2].substr(12, 7), "  95.20");
    EXPECT_EQ(FIXEDTEXT::trimRight(r[2].substr(37)), "");
    // Of two levels with the same 2-decimal text the lower one's record.
    const std::vector<std::string> d = pitLevelTexts("p", std::vector<double>{90.0, 90.1, 90.101, 90.2},
                                                     std::vector<double>{0.0, 1.0, 2.0, 3.0}, 4);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].substr(19, 11), "      1.000");
    // The empty table's image: 322 bytes, 9 fields, records of 68 bytes.
    const std::vector<unsigned char> image = pitLevelImage();
    ASSERT_EQ(image.size(), 322u);
    EXPECT_EQ(image[8] | (image[9] << 8), 321);
    EXPECT_EQ(image[10] | (image[11] << 8), 68);
    EXPECT_EQ(image[29], 0x61);
    EXPECT_EQ(image[320], 13);
    EXPECT_EQ(image[321], 26);
    int length = 1;
    for (size_t f = 0; f < 9; ++f) length += image[32 + 32 * f + 16];
    EXPECT_EQ(length, 68);
}

TEST(PitTextTables, LinesOfTheVolumeAndSemicolonTables) {
    INSTALL.language = 1;
    const std::vector<double> levels = {95.2, 95.3}, areas = {0.0, 125.0}, volumes = {0.0, 625.0};
    const bool comma = HYDROTABLE::decimalComma();
    HYDROTABLE::decimalComma() = true;
    const std::vector<std::string> csv = csvTableLines(levels, areas, volumes, 2);
    HYDROTABLE::decimalComma() = false;
    const std::vector<std::string> point = csvTableLines(levels, areas, volumes, 2);
    HYDROTABLE::decimalComma() = comma;
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], "z (m);Area (m2);Volume (m3)");
    EXPECT_EQ(csv[2], "95,30;125,000;625,000000");
    EXPECT_EQ(point[2], "95.30;125.000;625.000000");
    const std::vector<std::string> vol = volumeTableLines("pit", levels, areas, volumes, 2);
    ASSERT_EQ(vol.size(), 7u);
    EXPECT_EQ(FIXEDTEXT::trimRight(vol[0]), "         Remaining Pit pit");
    EXPECT_EQ(vol[0].size(), 89u);
    EXPECT_EQ(vol[2], "      z     Area      Volume(z)");
    EXPECT_EQ(vol[3], "      m      km2       10^3  m3");
    EXPECT_EQ(vol[6], "    95.30   0.000125  6.25000E-01");
    // Above 10 000 000 m3 the unit is 10^6 m3; at exactly that, 10^3 m3.
    const std::vector<double> big = {0.0, 10000000.0}, bigger = {0.0, 10000001.0};
    EXPECT_EQ(volumeTableLines("pit", levels, areas, big, 2)[3], "      m      km2       10^3  m3");
    EXPECT_EQ(volumeTableLines("pit", levels, areas, bigger, 2)[3], "      m      km2       10^6  m3");
    INSTALL.language = 2;
    INSTALL.umlautConsole = false;
    EXPECT_EQ(volumeTableLines("pit", levels, areas, volumes, 2)[2], "      z     Flaeche   Volumen(z)");
    INSTALL.umlautConsole = true;
    EXPECT_EQ(volumeTableLines("pit", levels, areas, volumes, 2)[2], "      z     Fl\xE4" "che    Volumen(z)");
    EXPECT_EQ(FIXEDTEXT::trimRight(volumeTableLines("pit", levels, areas, volumes, 2)[0]), "         Restloch pit");
    EXPECT_EQ(csvTableLines(levels, areas, volumes, 2)[0], "z (m);Fl\xE4" "che (m2);Volumen (m3)");
    resetInstallSettings();
}

}  // namespace
