// The shore line of a standing water from its contour table (ISOHECON):
// a conical bed gives the circle of the level's radius within the chord
// error of the mesh, a bed with a hill the lake ring and the island ring,
// a basin open above its rim closes along the raised outer contour; the
// contour table's records (pattern rows, deletions, point numbers) and the
// faults of its files, each with its message. The shore line files are
// read back by the tests' own line file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isohecon.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

class ShoreLine : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        out_ = projectFolder("geoout");
        fs::create_directories(out_ / "isoline");
    }
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // ISOHECON with the arguments the standing-water step passes.
    int32_t build(const LakeBed& b, const std::string& stem, float level, bool& ok, double tol = 0.5) {
        int32_t n = static_cast<int32_t>(b.tris.size()), status = -1;
        ok = false;
        TLV::ISOHECON(stem + "   ", std::max(3 * n, 65535), n, 10000, level, tol, ok, status);
        if (status == 0) {
            EXPECT_EQ(n, static_cast<int32_t>(b.tris.size()));
        }
        return status;
    }
    std::string shown() const {
        std::string t;
        for (const auto& b : boxTexts()) t += b + "\n";
        return t;
    }
    fs::path shore(const std::string& stem) const { return out_ / "isoline" / (stem + ".blh"); }
    fs::path out_;
};

// Vertex radii of a line about the centre.
void radii(const LineElement& e, double cx, double cy, double& lo, double& hi) {
    lo = 1e300;
    hi = 0.0;
    for (size_t k = 0; k < e.x.size(); ++k) {
        const double d = std::hypot(e.x[k] - cx, e.y[k] - cy);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// The shore line file holds one ring about the origin, its vertices between
// low r and r.
void expectOneRing(const fs::path& file, double r, double low) {
    const LineFile f = readLineFile(file.string());
    ASSERT_EQ(f.elements.size(), 1u);
    double lo = 0.0, hi = 0.0;
    radii(f.elements[0], 0.0, 0.0, lo, hi);
    EXPECT_GE(lo, low * r - 1e-4);
    EXPECT_LE(hi, r + 1e-4);
}

// The cone: 50 m at the centre, 100 m on the rim at 100 m, 20 rings of 5 m
// and 72 points a ring. A level between two rings cuts every radial edge
// at exactly r(h) = 100 (h - 50) / 50 and the ring cells' diagonals inside
// the circle by at most the sagitta of a 5-degree chord, r (1 - cos 2.5
// deg) < 0.001 r: every vertex lies between 0.999 r and r, the enclosed
// area between the regular 72-gon of radius 0.999 r (0.9967 of pi r^2) and
// pi r^2.
TEST_F(ShoreLine, AConicalBedGivesTheCircleOfTheLevel) {
    LakeBed b;
    b.polar(5000.0, 7000.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    b.write(out_, "kegel");
    for (const float level : {56.25f, 63.75f, 91.25f}) {
        SCOPED_TRACE(level);
        bool ok = false;
        ASSERT_EQ(build(b, "kegel", level, ok), 0) << shown();
        EXPECT_TRUE(ok);
        const LineFile f = readLineFile(shore("kegel").string());
        ASSERT_EQ(f.elements.size(), 1u);
        const LineElement& e = f.elements[0];
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.pen, -30);
        EXPECT_EQ(e.colour, 6);  // a lake
        EXPECT_EQ(e.style, 0);
        EXPECT_FLOAT_EQ(e.value, level);
        EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "kegel");
        expectConeCircle(e, 5000.0, 7000.0, 100.0 * (level - 50.0) / 50.0, 1e-9);
    }
}

// A hill in the lake: 70 m at the centre falling to 50 m on the first ring
// (5 m), then rising by 0.5 to the rim. At 61 m the water covers the ring
// between r = 2.25 (the fan's radial edges at t = (61 - 70) / (50 - 70) =
// 0.45 of 5 m, each fan triangle one piece: 72 points on that circle) and
// r = 5 + 11 / 0.5 = 27 (ring cells, two pieces each: 144 points). The
// longer line is written first as the lake (the 360 wet ring points inside
// against the one dry centre), the island after it with -1e38 and first
// attribute 0 (only the dry centre inside).
TEST_F(ShoreLine, AHillGivesTheLakeRingAndTheIslandRing) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 20, 72, [](double r) { return r <= 5.0 ? 70.0 - 4.0 * r : 50.0 + 0.5 * (r - 5.0); });
    b.write(out_, "insel");
    bool ok = false;
    ASSERT_EQ(build(b, "insel", 61.0f, ok), 0) << shown();
    EXPECT_TRUE(ok);
    const LineFile f = readLineFile(shore("insel").string());
    ASSERT_EQ(f.elements.size(), 2u);
    const LineElement& lake = f.elements[0];
    const LineElement& island = f.elements[1];
    EXPECT_EQ(lake.kind, 1);
    EXPECT_EQ(lake.colour, 6);
    EXPECT_FLOAT_EQ(lake.value, 61.0f);
    EXPECT_EQ(island.kind, 1);
    EXPECT_EQ(island.pen, -30);
    EXPECT_EQ(island.colour, 0);
    EXPECT_FLOAT_EQ(island.value, -1e38f);
    double lo = 0.0, hi = 0.0;
    radii(lake, 0.0, 0.0, lo, hi);
    EXPECT_GE(lo, 0.999 * 27.0 - 1e-4);
    EXPECT_LE(hi, 27.0 + 1e-4);
    radii(island, 0.0, 0.0, lo, hi);
    EXPECT_NEAR(lo, 2.25, 1e-4);
    EXPECT_NEAR(hi, 2.25, 1e-4);
    // The lake ring has its 144 cut points, the island its 72, each closed
    // by a repeated first point at most.
    EXPECT_GE(lake.x.size(), 144u);
    EXPECT_LE(lake.x.size(), 145u);
    EXPECT_GE(island.x.size(), 72u);
    EXPECT_LE(island.x.size(), 73u);
}

// A level of 105 m lies above the whole cone (rim 100 m): without an outer
// contour nothing is cut ("impossible", nothing written); with the rim as
// outer contour the rim points stand at 105.01 and the water ends on the
// last ring cell at t = (105 - 97.5) / (105.01 - 97.5) of its 5 m: r =
// 95 + 5 * 7.5 / 7.51 = 99.9933 on the radial edges.
TEST_F(ShoreLine, ABasinOpenAboveItsRimClosesAlongTheOuterContour) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    b.write(out_, "offen");
    bool ok = false;
    ASSERT_EQ(build(b, "offen", 105.0f, ok), 0) << shown();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxShown("Construction of contour for offen impossible")) << shown();
    EXPECT_FALSE(fs::exists(shore("offen")));

    std::vector<double> x, y;
    for (int j = 0; j <= 72; ++j) {
        const double a = 2.0 * std::numbers::pi * (j % 72) / 72.0;
        x.push_back(100.0 * std::cos(a));
        y.push_back(100.0 * std::sin(a));
    }
    int32_t pen = 1, status = 0;
    TLV::ISOBLNWT((out_ / "isoline" / "offen.con").string(), static_cast<int32_t>(x.size()), pen, 1e38f, 1, 1, 1,
                  " ", x, y, status);
    TLV::ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(build(b, "offen", 105.0f, ok), 0) << shown();
    EXPECT_TRUE(ok);
    const LineFile f = readLineFile(shore("offen").string());
    ASSERT_EQ(f.elements.size(), 1u);
    double lo = 0.0, hi = 0.0;
    radii(f.elements[0], 0.0, 0.0, lo, hi);
    const double r = 95.0 + 5.0 * 7.5 / 7.51;
    EXPECT_GE(lo, 0.999 * r - 1e-3);
    EXPECT_LE(hi, r + 1e-3);
    EXPECT_EQ(f.elements[0].kind, 1);
}

// A half cone (the bed only on the northern half of the circle) leaves the
// level's line open between the ends of the half circle, 2 r apart: its
// pieces are written as lines (pen 1, both attributes 1; the chaining grows
// a line at its end only, so the arc may come in more than one line, each
// on the circle), the first with the level, and ok is false, for the
// caller to report the contour as incorrect.
TEST_F(ShoreLine, AnOpenChainIsWrittenAsALineAndIsNotOk) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 20, 36, cone(100.0, 50.0, 100.0), std::numbers::pi);
    b.write(out_, "halb");
    bool ok = true;
    ASSERT_EQ(build(b, "halb", 76.25f, ok), 0) << shown();
    EXPECT_FALSE(ok);
    const LineFile f = readLineFile(shore("halb").string());
    ASSERT_GE(f.elements.size(), 1u);
    size_t points = 0;
    for (size_t k = 0; k < f.elements.size(); ++k) {
        const LineElement& e = f.elements[k];
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.pen, 1);
        EXPECT_EQ(e.colour, 1);
        EXPECT_EQ(e.style, 1);
        EXPECT_FLOAT_EQ(e.value, k == 0 ? 76.25f : -1e38f);
        EXPECT_GT(std::hypot(e.x.front() - e.x.back(), e.y.front() - e.y.back()), 0.5);
        double lo = 0.0, hi = 0.0;
        radii(e, 0.0, 0.0, lo, hi);
        // r = 52.5 m between the rings of 50 and 55 m; 5-degree chords: the
        // sagitta is below 0.001 r.
        EXPECT_GE(lo, 0.999 * 52.5 - 1e-4);
        EXPECT_LE(hi, 52.5 + 1e-4);
        points += e.x.size();
    }
    // The 37 radial edges and 36 diagonals between the two rings cut: 73
    // pieces, 74 points when they form one line, one more for every
    // further line.
    EXPECT_GE(points, 74u);
    EXPECT_LE(points, 73u + f.elements.size());
}

// The records of the contour table: a pattern row and deleted records take
// no part (their 0 m would flood the cone's surroundings) and do not
// disturb the numbering of the triangle file. In a COM field of 80
// characters, as the engine's tables allow, the pattern row's comment
// (beginning with "MUSTER", any letter case, 80 characters long) is passed
// over as in one of 10, and a point with an ordinary comment of 80
// characters (the cone's centre) is one of the bed: the shore is the
// circle of r = 100 (76.25 - 50) / 50 = 52.5 m.
TEST_F(ShoreLine, PatternRowsAndDeletedRecordsTakeNoPart) {
    struct Case {
        int comWidth;
        std::string pattern, ordinary;
    };
    const Case cases[] = {{10, "Muster", ""},
                          {80, "MUSTER row: copy it for a new point " + std::string(44, '.'), std::string(80, 'c')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comWidth);
        LakeBed b;
        b.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        b.points.front().com = c.ordinary;
        // Far away rows: a pattern row ahead of the table and deleted ones
        // at the end, all at 0 m, which would flood the cone's surroundings;
        // a second pattern row at the centre, 200 m high: taken as a point,
        // the two would shift the triangles' corners by two records and
        // raise an island about the centre.
        b.points.insert(b.points.begin(), BedPoint{0.0, 0.0, 200.0, c.pattern, "", ""});
        b.points.insert(b.points.begin(), BedPoint{9000.0, 9000.0, 0.0, c.pattern, "", ""});
        b.points.push_back({-9000.0, 9000.0, 0.0, "", "j", ""});
        b.points.push_back({-9000.0, -9000.0, 0.0, "", "", "s"});
        b.points.push_back({9000.0, -9000.0, 90.0, "", "n", ""});
        b.write(out_, "reihen", "", c.comWidth);
        bool ok = false;
        ASSERT_EQ(build(b, "reihen", 76.25f, ok), 0) << shown();
        expectOneRing(shore("reihen"), 52.5, 0.999);
    }
}

// The faults of a water's files: each an error with its message, "isohecon"
// on the traceback and no shore line written.
TEST_F(ShoreLine, TheFaultsOfTheFilesAreErrorsWithTheirMessages) {
    struct Case {
        std::string why;
        std::function<void(LakeBed&)> table;       // changes to the bed before writing
        std::function<void(const fs::path&)> tri;  // changes to the triangle file after
        std::string message;
    };
    const std::vector<Case> cases{
        {"no contour table", nullptr, [&](const fs::path&) { fs::remove(out_ / "database" / "f.dbf"); },
         "I/O-error during read"},
        {"no triangle file", nullptr, [](const fs::path& t) { fs::remove(t); }, "I/O-error during read"},
        {"a corner that names no point", nullptr,
         [](const fs::path& t) {
             std::ofstream(t, std::ios::binary) << "         1\n         1         2      9999\n";
         },
         "I/O-error during read"},
        {"fewer triangles than the count", nullptr,
         [](const fs::path& t) { std::ofstream(t, std::ios::binary) << "         5\n         1         2         3\n"; },
         "I/O-error during read"},
        {"a damaged count", nullptr, [](const fs::path& t) { std::ofstream(t, std::ios::binary) << "     x\n"; },
         "I/O-error during read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        screen_->boxes.clear();
        ERRORLOGMOD::state().traceback.fill(std::string());
        LakeBed b;
        b.polar(0.0, 0.0, 100.0, 4, 12, cone(100.0, 50.0, 100.0));
        if (k.table) k.table(b);
        b.write(out_, "f");
        if (k.tri) k.tri(out_ / "result" / "f.tri");
        bool ok = false;
        EXPECT_EQ(build(b, "f", 75.0f, ok), 1);
        EXPECT_TRUE(boxShown(k.message)) << shown();
        const auto names = tracebackNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "isohecon"), names.end());
        EXPECT_FALSE(fs::exists(shore("f")));
    }
}

// Point numbers from the punkt field: the triangle file names them, and a
// number given twice is message 55 with the number.
TEST_F(ShoreLine, PointNumbersNameTheCornersAndMayNotRepeat) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 10, 36, cone(100.0, 50.0, 100.0));
    // The table numbers its points 1001, 1002, ...; the triangle file names
    // them so.
    const std::vector<dbtest::Field> fields = {{"PUNKT", 'N', 6}, {"X", 'N', 14, 4}, {"Y", 'N', 14, 4},
                                               {"Z", 'N', 12, 5}};
    auto rows = [&](int32_t repeated) {
        std::vector<std::vector<std::string>> r;
        for (size_t k = 0; k < b.points.size(); ++k) {
            char v[3][40];
            std::snprintf(v[0], sizeof v[0], "%.4f", b.points[k].x);
            std::snprintf(v[1], sizeof v[1], "%.4f", b.points[k].y);
            std::snprintf(v[2], sizeof v[2], "%.5f", b.points[k].z);
            const int32_t number = k == 5 && repeated > 0 ? repeated : 1001 + static_cast<int32_t>(k);
            r.push_back({std::to_string(number), v[0], v[1], v[2]});
        }
        return r;
    };
    fs::create_directories(out_ / "result");
    {
        std::ofstream t(out_ / "result" / "nr.tri", std::ios::binary);
        char line[64];
        std::snprintf(line, sizeof line, "%10zu\n", b.tris.size());
        t << line;
        for (const auto& c : b.tris) {
            std::snprintf(line, sizeof line, "%10d%10d%10d\n", c[0] + 1000, c[1] + 1000, c[2] + 1000);
            t << line;
        }
    }
    tooltables::writeTable(out_ / "database" / "nr.dbf", fields, rows(0));
    bool ok = false;
    ASSERT_EQ(build(b, "nr", 76.0f, ok), 0) << shown();
    // r = 52 m between the rings of 50 and 60 m; 10-degree chords: the
    // sagitta is r (1 - cos 5 deg) < 0.0039 r.
    expectOneRing(shore("nr"), 52.0, 0.996);

    screen_->boxes.clear();
    fs::remove(shore("nr"));
    tooltables::writeTable(out_ / "database" / "nr.dbf", fields, rows(1003));
    EXPECT_EQ(build(b, "nr", 76.0f, ok), 1);
    EXPECT_TRUE(boxShown("was given twice")) << shown();
    EXPECT_TRUE(boxShown("1003")) << shown();
    EXPECT_FALSE(fs::exists(shore("nr")));
}

}  // namespace
