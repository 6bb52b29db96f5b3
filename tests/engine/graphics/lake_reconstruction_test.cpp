// The outline of a pit lake rebuilt from its surveyed bed: a conical pit
// gives circles of the analytic radius and the volume-level relation of the
// cone; basins, islands, rim lines, the point table's rows and the
// triangulation's header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "engine/graphics/hydrograph_graphics.h"
#include "tests/support/lake_bed.h"
#include "tests/support/project_fixture.h"
#include "engine/output/output_hooks.h"
#include "tests/support/pit_lake_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

class LakeReconstruction : public PitLakeFixture {
  protected:
    fs::path out() { return folderOf("."); }
    std::string outline(const std::string& name) { return (folderOf("isoline") / (name + ".blh")).string(); }
    // ISORECON as the callers call it, for the bed's counts.
    void rebuild(const std::string& name, const LakeBed& bed, float level, double tol, bool& done, int32_t& status) {
        ISORECON(name, 'i', std::max<int32_t>(32767, 3 * static_cast<int32_t>(bed.points.size()) / 2),
                 static_cast<int32_t>(bed.tris.size()), 10000, level, tol, done, status);
    }
    static double radius(double x, double y, double cx = 0.0, double cy = 0.0) { return std::hypot(x - cx, y - cy); }
};

// The cone: bottom 50 m at the centre, rim 100 m at 100 m, 20 rings of 5 m
// and 72 points per ring (5 degrees). At a level between two rings the cut
// runs through the radial edges at exactly the analytic radius r(h) =
// 100 (h - 50) / 50 and through the diagonals of the ring cells, inside the
// circle by at most the sagitta of a 5-degree chord, r (1 - cos 2.5 deg) <
// 0.001 r. The outline is thus a polygon inside the circle whose vertices
// lie no more than 5 degrees apart and at least 0.999 r out: its area is at
// least that of the regular 72-gon of radius 0.999 r, 0.999^2 72 sin(5 deg)
// / (2 pi) = 0.9967 of pi r^2, and the volume from these areas is short of
// the cone's by no more than that fraction. The same with a comment that a
// reader could take for data in every point's row.
TEST_F(LakeReconstruction, ConicalPitGivesTheCircleAndTheConeVolume) {
    for (const std::string& com : {std::string(), projecttest::mistakableComment()}) {
        SCOPED_TRACE(com.empty() ? "without comments" : "commented");
        LakeBed bed;
        bed.polar(1000.0, 2000.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        for (BedPoint& p : bed.points) p.com = com;
        bed.write(out(), "pit", "", std::max(10, static_cast<int>(com.size())));
        auto r = [](double h) { return 100.0 * (h - 50.0) / 50.0; };
        // Levels 51.25, 53.75, ... 81.25 (between the rings), 13 of them.
        std::vector<double> areas;
        for (int j = 0; j <= 12; ++j) {
            const float level = 51.25f + 2.5f * static_cast<float>(j);
            SCOPED_TRACE(level);
            bool done = false;
            int32_t status = 0;
            rebuild("pit", bed, level, 0.05, done, status);
            ASSERT_EQ(status, 0) << output();
            EXPECT_TRUE(done);
            const auto elements = readLines(outline("pit"));
            ASSERT_EQ(elements.size(), 1u);
            const ReadElement& e = elements.front();
            EXPECT_EQ(e.h.kind, 1);
            EXPECT_EQ(e.h.pen, -30);
            EXPECT_EQ(e.h.colour, 6);
            EXPECT_FLOAT_EQ(e.h.value, level);
            EXPECT_EQ(FIXEDTEXT::trimRight(e.h.text), "pit");
            EXPECT_LT(std::fabs(e.x.front() - e.x.back()) + std::fabs(e.y.front() - e.y.back()), 0.05);
            const double R = r(level);
            int32_t onCircle = 0;
            for (size_t k = 0; k < e.x.size(); ++k) {
                const double d = radius(e.x[k], e.y[k], 1000.0, 2000.0);
                EXPECT_LE(d, R + 1e-3);
                EXPECT_GE(d, R * (1.0 - 0.001) - 1e-3);
                onCircle += std::fabs(d - R) < 1e-3 ? 1 : 0;
            }
            EXPECT_GE(onCircle, 72);  // every radial edge
            const double A = polygonArea(e.x, e.y);
            EXPECT_LT(A, kPi * R * R);
            EXPECT_GT(A, 0.9967 * kPi * R * R);
            areas.push_back(A);
        }
        // The volume between 51.25 m and 81.25 m by Simpson's rule over the
        // outline areas (exact for the cone's quadratic area), against the
        // cone: V(h) = pi R^2 (h - 50)^3 / (3 50^2).
        double V = areas.front() + areas.back();
        for (size_t k = 1; k + 1 < areas.size(); ++k) V += (k % 2 == 1 ? 4.0 : 2.0) * areas[k];
        V *= 2.5 / 3.0;
        auto cone = [](double h) {
            return kPi * 100.0 * 100.0 * std::pow(h - 50.0, 3) / (3.0 * 50.0 * 50.0);
        };
        const double exact = cone(81.25) - cone(51.25);
        EXPECT_LT(V, exact);
        EXPECT_GT(V, 0.9967 * exact);
    }
}

// The lakes result table takes a lake's outline at its level at the output
// time: an outline file of another level is rebuilt from the triangulation
// (the cone's circle of radius 100 (h - 50) / 50, the ring clockwise, its
// area within the chord bound above), and without a triangulation the file
// of another level stays and no outline is found.
TEST_F(LakeReconstruction, TheLakesTableRebuildsAnOutlineOfAnotherLevel) {
    LakeBed bed;
    bed.polar(1000.0, 2000.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    bed.write(out(), "pit");
    bool done = false;
    int32_t status = 0;
    rebuild("pit", bed, 61.25f, 0.05, done, status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_TRUE(done);
    LakeOutline o;
    LAKEOUTLINE("pit", 71.25f, o, status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_TRUE(o.found);
    ASSERT_EQ(o.starts.size(), 1u);
    EXPECT_FLOAT_EQ(readLines(outline("pit")).front().h.value, 71.25f);
    const double R = 100.0 * (71.25 - 50.0) / 50.0;
    const double A = polygonArea(o.x, o.y);
    EXPECT_LT(A, kPi * R * R);
    EXPECT_GT(A, 0.9967 * kPi * R * R);
    EXPECT_GT(GEOAREA(static_cast<int32_t>(o.x.size()), o.x, o.y), 0.0) << "clockwise";
    for (size_t k = 0; k < o.x.size(); ++k) EXPECT_LE(radius(o.x[k], o.y[k], 1000.0, 2000.0), R + 1e-3);

    // Without the triangulation the outline of 71.25 m stays for a lake
    // now at 75 m, and the table finds none.
    fs::remove(out() / "result" / "pit.tri");
    LAKEOUTLINE("pit", 75.0f, o, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_FALSE(o.found);
    ASSERT_TRUE(fs::exists(outline("pit")));
    EXPECT_FLOAT_EQ(readLines(outline("pit")).front().h.value, 71.25f);
}

TEST_F(LakeReconstruction, LevelsThatCutTooLittle) {
    LakeBed bed;
    bed.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    bed.write(out(), "pit");
    // Below every point: nothing cut. Just above the bottom: the 72
    // triangles of the centre fan are cut, but at level 50.0001 their
    // segments are 0.0002 m long and dropped (0.002 m at least).
    for (const float level : {40.0f, 50.0001f}) {
        SCOPED_TRACE(level);
        bool done = false;
        int32_t status = 0;
        rebuild("pit", bed, level, 0.05, done, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(done);
        EXPECT_FALSE(fs::exists(outline("pit")));
    }
}

TEST_F(LakeReconstruction, BasinsAndIslands) {
    LakeBed bed;
    // The main pit with a bump: the points of rings 8 and 9 (40 m and 45 m
    // out) at 0, 5 and 10 degrees rise to 95 m, above the water at 81.25 m.
    bed.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    for (int k : {8, 9})
        for (int j : {0, 1, 2}) bed.points[static_cast<size_t>(1 + (k - 1) * 72 + j)].z = 95.0;
    // A second, smaller pit 400 m east: bottom 70 m, rim 100 m at 50 m, 24
    // points per ring; at 81.25 m its radius is 18.75 m.
    bed.polar(400.0, 0.0, 50.0, 10, 24, cone(50.0, 70.0, 100.0));
    bed.write(out(), "two");
    bool done = false;
    int32_t status = 0;
    rebuild("two", bed, 81.25f, 0.05, done, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_TRUE(done);
    const auto elements = readLines(outline("two"));
    ASSERT_EQ(elements.size(), 3u);
    // The largest first, with the level and the name; then by point count.
    EXPECT_FLOAT_EQ(elements[0].h.value, 81.25f);
    EXPECT_EQ(FIXEDTEXT::trimRight(elements[0].h.text), "two");
    EXPECT_GE(elements[0].x.size(), elements[1].x.size());
    EXPECT_GE(elements[1].x.size(), elements[2].x.size());
    int32_t islands = 0, basins = 0;
    for (size_t k = 1; k < 3; ++k) {
        const ReadElement& e = elements[k];
        EXPECT_EQ(e.h.kind, 1);
        EXPECT_LT(e.h.value, -5e37f);
        double cx = 0.0;
        for (const double x : e.x) cx += x;
        cx /= static_cast<double>(e.x.size());
        if (cx > 300.0) {
            ++basins;  // outside the first: an outer outline
            EXPECT_EQ(e.h.pen, -30);
            EXPECT_EQ(e.h.colour, 6);
            // On the circle, or inside it by at most the sagitta of a
            // 15-degree chord.
            for (size_t p = 0; p < e.x.size(); ++p) {
                EXPECT_LE(radius(e.x[p], e.y[p], 400.0, 0.0), 18.75 + 1e-3);
                EXPECT_GE(radius(e.x[p], e.y[p], 400.0, 0.0), 18.75 * std::cos(kPi / 24.0) - 1e-3);
            }
        } else {
            ++islands;  // inside the first
            EXPECT_EQ(e.h.pen, 1);
            EXPECT_EQ(e.h.colour, 0);
        }
    }
    EXPECT_EQ(islands, 1);
    EXPECT_EQ(basins, 1);
}

TEST_F(LakeReconstruction, OpenLinesAreNotWritten) {
    // Half a pit (the survey ends at a straight wall): the cut is a half
    // circle that does not close.
    LakeBed bed;
    bed.polar(0.0, 0.0, 100.0, 20, 36, cone(100.0, 50.0, 100.0), kPi);
    bed.write(out(), "half");
    bool done = true;
    int32_t status = 0;
    rebuild("half", bed, 81.25f, 0.05, done, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(done);
    EXPECT_FALSE(fs::exists(outline("half")));
    // With a tolerance wider than the diameter it closes.
    rebuild("half", bed, 81.25f, 130.0, done, status);
    EXPECT_TRUE(done);
    EXPECT_TRUE(fs::exists(outline("half")));
}

TEST_F(LakeReconstruction, RimLinesLiftTheirBedPoints) {
    LakeBed bed;
    bed.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    bed.write(out(), "rim");
    // Without rim lines the outline at 100 m runs along the outer ring.
    auto largest = [&] {
        double m = 0.0;
        for (const ReadElement& e : readLines(outline("rim")))
            for (size_t k = 0; k < e.x.size(); ++k) m = std::max(m, radius(e.x[k], e.y[k]));
        return m;
    };
    bool done = false;
    int32_t status = 0;
    rebuild("rim", bed, 100.0f, 0.05, done, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NEAR(largest(), 100.0, 1e-3);
    // A rim line along the outer ring: its points, at the level, are lifted
    // to 100.01; the cut on the radial edges moves in to 95 + 5 * 2.5 /
    // 2.51.
    std::vector<double> x, y;
    for (int j = 0; j <= 72; ++j) {
        x.push_back(100.0 * std::cos(2.0 * kPi * j / 72));
        y.push_back(100.0 * std::sin(2.0 * kPi * j / 72));
    }
    writeLines((folderOf("isoline") / "rim.bln").string(), {element(0, 100.0f, x, y)});
    rebuild("rim", bed, 100.0f, 0.05, done, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NEAR(largest(), 95.0 + 5.0 * 2.5 / 2.51, 2e-3);
    // At 99.995 m the ring (100 m) lies 0.005 above the water and stays.
    rebuild("rim", bed, 99.995f, 0.05, done, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(largest(), 95.0 + 5.0 * 2.495 / 2.5, 2e-3);
}

TEST_F(LakeReconstruction, RowsOfThePointTable) {
    auto withRows = [](LakeBed bed) {
        // Skipped rows after the mesh: a template row, a deleted row and a
        // point of an excluded kind.
        bed.points.push_back({5.0, 5.0, 0.0, "Muster", "", ""});
        bed.points.push_back({5.0, 5.0, 0.0, "", "j", ""});
        bed.points.push_back({5.0, 5.0, 0.0, "", "", "s"});
        return bed;
    };
    LakeBed bed;
    bed.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    const LakeBed rows = withRows(bed);
    bool done = false;
    int32_t status = 0;
    // The header counts the rows that are not skipped: no message.
    rows.write(out(), "tab");
    rebuild("tab", rows, 81.25f, 0.05, done, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(output().find("Database and triangulation are different"), std::string::npos) << output();
    // With a com field narrower than 6 the template row counts: the header
    // no longer matches (message 150), and the outline is still made.
    fs::remove(outline("tab"));
    rows.write(out(), "tab", "", 5);
    rebuild("tab", rows, 81.25f, 0.05, done, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(output().find("Database and triangulation are different for pit lake tab"), std::string::npos)
        << output();
    EXPECT_TRUE(fs::exists(outline("tab")));
    // The one-number header of the right count: no message.
    clearOutput();
    bed.write(out(), "one", std::to_string(bed.tris.size()));
    rebuild("one", bed, 81.25f, 0.05, done, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(output().find("different"), std::string::npos);
}

// The point table's del and art, one row beside the cone's 1,441 points
// (the centre and 20 rings of 72) for each letter, its point 5 m from the
// centre at 0 m, under a triangulation whose head counts the 1,441: a row
// that del (j, J, y, Y) or art (s, f, d) passes over is no point, the head
// agrees and nothing is said; a row of another letter (n, x) is a point,
// the head counts one too few (GEOISOL 150). Either way the shore of 81.25
// m lies on the cone's circle r = 100 (81.25 - 50) / 50 = 62.5 m, which no
// triangle of the point touches.
TEST_F(LakeReconstruction, DelAndArtPassTheirPointsOver) {
    struct Case {
        const char *del, *art;
        bool passedOver;
    };
    for (const Case& c : {Case{"j", "", true}, Case{"J", "", true}, Case{"y", "", true}, Case{"Y", "", true},
                          Case{"", "s", true}, Case{"", "f", true}, Case{"", "d", true}, Case{"n", "", false},
                          Case{"", "x", false}}) {
        SCOPED_TRACE(std::string("del ") + c.del + ", art " + c.art);
        LakeBed bed;
        bed.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        ASSERT_EQ(bed.points.size(), 1441u);
        char head[64];
        std::snprintf(head, sizeof head, "%10zu%10d%10d%10d%10d", bed.tris.size(), 1441, 0, 0, 0);
        bed.points.push_back({5.0, 0.0, 0.0, "", c.del, c.art});
        bed.write(out(), "row", head);
        fs::remove(outline("row"));
        clearOutput();
        bool done = false;
        int32_t status = 0;
        rebuild("row", bed, 81.25f, 0.05, done, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(output().find("Database and triangulation are different") == std::string::npos, c.passedOver)
            << output();
        const auto e = readLines(outline("row"));
        ASSERT_EQ(e.size(), 1u);
        for (size_t k = 0; k < e[0].x.size(); ++k) {
            EXPECT_LE(radius(e[0].x[k], e[0].y[k]), 62.5 + 1e-3);
            EXPECT_GE(radius(e[0].x[k], e[0].y[k]), 62.5 * 0.999 - 1e-3);
        }
    }
}

TEST_F(LakeReconstruction, DecimalExponentOfTheElevations) {
    struct Case {
        std::string zexp;
        double scale;  // z as stored is the true z times this
        bool fails;
    };
    for (const Case& c : {Case{"2", 0.01, false}, Case{"-1", 1.0, false}, Case{"21", 1.0, true}}) {
        SCOPED_TRACE(c.zexp);
        LakeBed bed;
        bed.polar(0.0, 0.0, 100.0, 20, 72, [&](double r) { return c.scale * (50.0 + 0.5 * r); });
        bed.write(out(), "exp", "", 10, c.zexp);
        fs::remove(outline("exp"));
        bool done = false;
        int32_t status = 0;
        rebuild("exp", bed, 81.25f, 0.05, done, status);
        if (c.fails) {
            EXPECT_GT(status, 0);
            EXPECT_NE(output().find("I/O-error during read"), std::string::npos);
            continue;
        }
        ASSERT_EQ(status, 0) << output();
        const auto e = readLines(outline("exp"));
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NEAR(radius(e[0].x[0], e[0].y[0]), 62.5, 0.07);
    }
}

TEST_F(LakeReconstruction, MissingFilesAndTooManyPoints) {
    bool done = false;
    int32_t status = 0;
    // No point table: warning 660 naming its place, done.
    ISORECON("non", 'i', 32767, 10, 10000, 80.0f, 0.05, done, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(done);
    EXPECT_NE(output().find("Warning: No lake-bed table of pit lake non, no shore drawn, at:"), std::string::npos)
        << output();
    // A table without its triangulation.
    LakeBed bed;
    bed.polar(0.0, 0.0, 100.0, 4, 8, cone(100.0, 50.0, 100.0));
    bed.write(out(), "notri");
    fs::remove(out() / "result" / "notri.tri");
    done = false;
    ISORECON("notri", 'i', 32767, 56, 10000, 80.0f, 0.05, done, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(done);
    // More points than the capacity: message 150 and 40, done.
    clearOutput();
    done = false;
    ISORECON("notri", 'i', 10, 56, 10000, 80.0f, 0.05, done, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(done);
    EXPECT_NE(output().find("Database and triangulation are different for pit lake notr"), std::string::npos)
        << output();
}

TEST_F(LakeReconstruction, TheSharedDatabaseFolderHoldsTheBed) {
    // The bed lies beside the shared database (path item ./base/database):
    // base/database/pit.dbf, base/result/pit.tri.
    shared("./base/database");
    LakeBed bed;
    bed.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    bed.write(tempDir() / "base", "pit");
    bool done = false;
    int32_t status = 0;
    rebuild("pit", bed, 81.25f, 0.05, done, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_TRUE(done);
    // The outline goes to the output folder only.
    EXPECT_TRUE(fs::exists(outline("pit"))) << output();
    EXPECT_FALSE(fs::exists(tempDir() / "base" / "isoline" / "pit.blh"));
}

// A lake whose bed table lies in neither the output folder nor beside the
// shared database is drawn without its shore, and the warning names every
// place looked at (660 one place without a shared folder, 661 both), as
// the tool box's map names them; the run goes on.
TEST_F(LakeReconstruction, AMissingBedTableNamesEveryPlaceLookedAt) {
    struct Case {
        const char* shared;
        const char* message;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"", "Message  660 in GEOISOL", {"out/database/non.dbf"}},
        {"./base/database", "Message  661 in GEOISOL", {"out/database/non.dbf", "base/database/non.dbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared);
        shared(c.shared);
        clearOutput();
        bool done = false;
        int32_t status = 0;
        ISORECON("non", 'i', 32767, 10, 10000, 80.0f, 0.05, done, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(done);
        const std::string said = output();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find("No lake-bed table of pit lake non, no shore drawn, at:"), std::string::npos) << said;
        size_t at = 0;
        for (const std::string& place : c.places) {
            at = said.find(place, at);
            EXPECT_NE(at, std::string::npos) << place << "\n" << said;
        }
        EXPECT_FALSE(fs::exists(outline("non")));
    }
}

}  // namespace
