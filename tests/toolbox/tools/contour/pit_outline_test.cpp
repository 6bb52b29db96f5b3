// The outline of a pit lake as the contour map tool rebuilds it from the
// surveyed bed: conical beds give circles of the analytic radius, a bed
// with a hump gives the outline and its island, a level above the rim the
// "impossible" box; the faults that the files of a lake can carry, each with
// its message; the pit contour variants and the outline file's safe
// replacement. The outline files are read back by the tests' own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isorecon.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

class PitOutline : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        out_ = folder_;  // geoout of the project (its "result" cut off)
    }
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // The point table and triangulation ".tri" of the bed in the output
    // folder (the variant c moves the triangulation to ".tr" + c).
    void bed(const LakeBed& b, const std::string& name, char c = 'i', const std::string& header = "") {
        b.write(out_, name, header);
        if (c != 'i') fs::rename(out_ / "result" / (name + ".tri"), out_ / "result" / (name + ".tr" + c));
    }
    // ISORECON with the callers' arguments for the bed.
    void rebuild(const LakeBed& b, const std::string& name, float level, bool& closed, int32_t& status,
                 char c = 'i', double tol = 0.05) {
        closed = false;
        status = 0;
        const int32_t capacity = std::max<int32_t>(32767, 3 * static_cast<int32_t>(b.points.size()) / 2);
        GEOISOL::ISORECON(name + " ", c, capacity, static_cast<int32_t>(b.tris.size()), 10000, level, tol, closed,
                          status);
    }
    // The boxes shown, for a failure's report.
    std::string shown() const {
        std::string t;
        for (const auto& b : boxTexts()) t += b + "\n";
        return t;
    }
    fs::path outline(const std::string& name) const { return out_ / "isoline" / (name + ".blh"); }
    fs::path out_;
};

// The cone: bottom 50 m at the centre, rim 100 m at 100 m, 20 rings of 5 m
// and 72 points a ring. A level between two rings cuts the radial edges at
// exactly r(h) = 100 (h - 50) / 50 and the ring cells' diagonals inside the
// circle by at most the sagitta of a 5-degree chord, r (1 - cos 2.5 deg) <
// 0.001 r: every vertex lies between 0.999 r and r from the centre, and the
// area between that of the regular 72-gon of radius 0.999 r (0.999^2 72
// sin(5 deg) / (2 pi) = 0.9967 of pi r^2) and pi r^2. The same bed in a
// table whose COM is 80 characters wide, as the engine's tables allow, with
// a template row ahead of the points (its comment beginning with "mUSTER",
// any letter case, 80 characters long) and an ordinary comment of 80
// characters on the centre: the template row is passed over and the
// centre is a bed point, so that the triangles keep their corners and the
// outlines are the same circles.
TEST_F(PitOutline, ConicalBedGivesTheCircleOfTheLevel) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "COM of 80 characters" : "COM of 10 characters");
        LakeBed b;
        b.polar(1000.0, 2000.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        if (wide) {
            b.points.front().com = std::string(80, 'c');
            b.points.insert(b.points.begin(),
                            BedPoint{9000.0, 9000.0, 0.0,
                                     "mUSTER row: copy it for a new point " + std::string(44, '.'), "", ""});
            b.write(out_, "c01", "", 80);
        } else {
            bed(b, "c01");
        }
        for (const float level : {56.25f, 63.75f, 76.25f, 91.25f}) {
            SCOPED_TRACE(level);
            bool closed = false;
            int32_t status = 0;
            rebuild(b, "c01", level, closed, status);
            ASSERT_EQ(status, 0) << shown();
            EXPECT_TRUE(closed);
            const LineFile f = readLineFile(outline("c01").string());
            ASSERT_EQ(f.elements.size(), 1u);
            const LineElement& e = f.elements[0];
            EXPECT_EQ(e.pen, -30);
            EXPECT_EQ(e.colour, 6);
            EXPECT_EQ(e.kind, 1);
            EXPECT_FLOAT_EQ(e.value, level);
            EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "c01");
            expectConeCircle(e, 1000.0, 2000.0, 100.0 * (level - 50.0) / 50.0);
        }
    }
}

// A hump at the centre: 70 m at the centre falling to 50 m on the first
// ring (5 m), then rising by 0.5 to the rim. At 61 m the water covers the
// ring between r = 2.25 (the fan's radial edges at t = (61 - 70) / (50 -
// 70) = 0.45 of 5 m) and r = 5 + 11 / 0.5 = 27: the outer line (144
// points, two a ring cell) is the outline, the inner one (72 points, one a
// fan triangle, all on the circle of 2.25 m) its island, with the area of
// the regular 72-gon, 36 r^2 sin(5 deg).
TEST_F(PitOutline, AHumpGivesTheOutlineAndItsIsland) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 20, 72, [](double r) { return r <= 5.0 ? 70.0 - 4.0 * r : 50.0 + 0.5 * (r - 5.0); });
    bed(b, "h01");
    bool closed = false;
    int32_t status = 0;
    rebuild(b, "h01", 61.0f, closed, status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(closed);
    const LineFile f = readLineFile(outline("h01").string());
    ASSERT_EQ(f.elements.size(), 2u);
    const LineElement& lake = f.elements[0];
    const LineElement& island = f.elements[1];
    EXPECT_EQ(lake.pen, -30);
    EXPECT_EQ(lake.colour, 6);
    EXPECT_FLOAT_EQ(lake.value, 61.0f);
    EXPECT_EQ(island.pen, 1);
    EXPECT_EQ(island.colour, 0);
    EXPECT_LT(island.value, -5e37f);
    EXPECT_TRUE(FIXEDTEXT::isBlank(island.text));
    for (size_t k = 0; k < lake.x.size(); ++k) {
        const double d = std::hypot(lake.x[k], lake.y[k]);
        EXPECT_GE(d, 0.999 * 27.0 - 1e-4);
        EXPECT_LE(d, 27.0 + 1e-4);
    }
    for (size_t k = 0; k < island.x.size(); ++k) EXPECT_NEAR(std::hypot(island.x[k], island.y[k]), 2.25, 1e-4);
    std::vector<double> x = island.x, y = island.y;
    if (x.front() != x.back() || y.front() != y.back()) {
        x.push_back(x.front());
        y.push_back(y.front());
    }
    EXPECT_NEAR(polygonArea(x, y), 36.0 * 2.25 * 2.25 * std::sin(5.0 * std::numbers::pi / 180.0), 1e-3);
}

// No outline to build: a level above the rim (every corner under water),
// one below the bottom (none): the "impossible" box with the level in three
// decimals, closed true, status 0, and an old outline file stays as it was.
TEST_F(PitOutline, LevelsWithoutAShorelineLeaveTheOldOutline) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 10, 36, cone(100.0, 50.0, 100.0));
    bed(b, "i01");
    fs::create_directories(outline("i01").parent_path());
    const std::string old = "an outline of another level\r\n";
    {
        std::ofstream(outline("i01"), std::ios::binary) << old;
    }
    for (const float level : {120.0f, 40.0f}) {
        bool closed = false;
        int32_t status = 0;
        rebuild(b, "i01", level, closed, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(closed);
        char text[96];
        std::snprintf(text, sizeof text, "It is impossible to construct a contour for i01 (h = %.3f m)",
                      static_cast<double>(level));
        EXPECT_TRUE(boxShown(text)) << text;
        EXPECT_EQ(lineFileBytes(outline("i01").string()), old);
    }
}

// A pit contour variant is read from its own file: the standard contour
// ".bln" stays byte for byte. The variant's rim line lifts the bed points
// nearest to it above the water, so the lake ends at the rim: with the rim
// on the ring of 40 m of the cone (70 m high, lifted to 71.26 m) and the
// level 71.25 m (analytic shoreline 42.5 m), the outline runs between rings
// 7 and 8 (35 to 40 m) instead.
TEST_F(PitOutline, AVariantContourIsReadFromItsOwnFile) {
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    bed(b, "v01", '3');
    fs::create_directories(out_ / "isoline");
    // The standard contour: a far-away square (it would lift nothing).
    const std::string standard = (out_ / "isoline" / "v01.bln").string();
    {
        int32_t pen = -1, status = 0;
        const std::vector<double> x = {5000, 5010, 5010, 5000, 5000}, y = {0, 0, 10, 10, 0};
        TLV::ISOBLNWT(standard, 5, pen, 0.0f, 1, 0, 1, "rim", x, y, status);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0) << shown();
    }
    const std::string before = lineFileBytes(standard);
    {
        std::vector<double> x, y;
        for (int j = 0; j <= 72; ++j) {
            x.push_back(40.0 * std::cos(2.0 * std::numbers::pi * j / 72));
            y.push_back(40.0 * std::sin(2.0 * std::numbers::pi * j / 72));
        }
        int32_t pen = -1, status = 0;
        TLV::ISOBLNWT((out_ / "isoline" / "v01.bl3").string(), 73, pen, 0.0f, 1, 0, 1, "rim", x, y, status);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0) << shown();
    }
    bool closed = false;
    int32_t status = 0;
    rebuild(b, "v01", 71.25f, closed, status, '3');
    ASSERT_EQ(status, 0) << shown();
    EXPECT_EQ(lineFileBytes(standard), before);
    const LineFile f = readLineFile(outline("v01").string());
    ASSERT_EQ(f.elements.size(), 1u);
    for (size_t k = 0; k < f.elements[0].x.size(); ++k) {
        const double d = std::hypot(f.elements[0].x[k], f.elements[0].y[k]);
        EXPECT_GE(d, 35.0 - 1e-6);
        EXPECT_LE(d, 40.0 + 1e-6);
    }
}

// The faults of a lake's files, each an error with its message, "isorecon"
// on the traceback, and no outline written.
TEST_F(PitOutline, DamagedFilesAreErrorsWithTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(LakeBed&, const fs::path&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"no point table", [](LakeBed&, const fs::path& out) { fs::remove(out / "database" / "d01.dbf"); },
         "Error: No lake-bed table of pit lake d01 at:"},
        {"no triangulation", [](LakeBed&, const fs::path& out) { fs::remove(out / "result" / "d01.tri"); },
         "I/O-error during read:"},
        {"a blank first line",
         [](LakeBed& b, const fs::path& out) {
             std::ofstream f(out / "result" / "d01.tri");
             f << "\n";
             for (size_t k = 0; k < b.tris.size(); ++k) f << "         1         2         3\n";
         },
         "I/O-error during read:"},
        {"a triangle count that differs",
         [](LakeBed& b, const fs::path& out) {
             std::ofstream f(out / "result" / "d01.tri");
             f << "         7\n";
             for (size_t k = 0; k < b.tris.size(); ++k) f << "         1         2         3\n";
         },
         "Database and triangulation are different for pit lake d01"},
        {"a corner the table does not hold",
         [](LakeBed& b, const fs::path& out) {
             std::ofstream f(out / "result" / "d01.tri");
             char line[64];
             std::snprintf(line, sizeof line, "%10zu", b.tris.size());
             f << line << "\n";
             for (size_t k = 0; k < b.tris.size(); ++k) {
                 std::snprintf(line, sizeof line, "%10d%10d%10d", b.tris[k][0], k == 3 ? 9999 : b.tris[k][1],
                               b.tris[k][2]);
                 f << line << "\n";
             }
         },
         "Database and triangulation are different for pit lake d01"},
        {"a short triangle list",
         [](LakeBed& b, const fs::path& out) {
             std::ofstream f(out / "result" / "d01.tri");
             char line[64];
             std::snprintf(line, sizeof line, "%10zu", b.tris.size());
             f << line << "\n         1         2         3\n";
         },
         "I/O-error during read:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out_ / "database");
        fs::remove_all(out_ / "result");
        fs::remove_all(out_ / "isoline");
        screen_->boxes.clear();
        ERRORLOGMOD::state().traceback.fill(std::string());
        LakeBed b;
        b.polar(0.0, 0.0, 100.0, 10, 36, cone(100.0, 50.0, 100.0));
        bed(b, "d01");
        c.damage(b, out_);
        bool closed = false;
        int32_t status = 0;
        rebuild(b, "d01", 75.0f, closed, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown(c.message)) << c.message;
        const auto names = tracebackNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "isorecon"), names.end());
        EXPECT_FALSE(fs::exists(outline("d01")));
    }
}

// The output folder keeps its case: a project folder named in capitals
// gets its outline there.
TEST_F(PitOutline, PathsKeepTheirCase) {
    const fs::path folder = project("Proj2");
    enter(folder);
    INSTALL.projectCode = "Proj2";
    out_ = folder;
    LakeBed b;
    b.polar(0.0, 0.0, 100.0, 10, 36, cone(100.0, 50.0, 100.0));
    bed(b, "C02");
    bool closed = false;
    int32_t status = 0;
    rebuild(b, "C02", 75.0f, closed, status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(fs::exists(folder / "isoline" / "C02.blh"));
    EXPECT_EQ(readLineFile(outline("C02").string()).elements.size(), 1u);
}

// A pit contour with no bed point to hold it to: the box names the file as
// incorrect in the installation's language, once for the file however many
// lines it holds, and the barrier list stays empty (its closing 0).
TEST_F(PitOutline, AContourWithoutBedPointsIsSaidInTheInstallationsLanguage) {
    fs::create_directories(out_ / "isoline");
    const std::string file = (out_ / "isoline" / "e01.bln").string();
    {
        int32_t pen = -1, status = 0;
        const std::vector<double> x = {0, 10, 10, 0, 0}, y = {0, 0, 10, 10, 0};
        TLV::ISOBLNWT(file, 5, pen, 0.0f, 1, 0, 1, "rim", x, y, status);
        TLV::ISOBLNWT(file, 5, pen, 0.0f, 1, 0, 1, "rim", x, y, status);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0) << shown();
    }
    struct Case {
        int32_t language;
        std::string said, notSaid;
    };
    const Case cases[] = {{1, "The contour file " + file + " is incorrect", "Konturdatei"},
                          {2, "Die Konturdatei " + file + " ist inkorrekt", "contour file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        screen_->boxes.clear();
        std::vector<int32_t> list(16, -7);
        int32_t status = 0;
        GEOISOL::ISORACO(file, {}, {}, list, status);
        EXPECT_EQ(status, 0) << shown();
        EXPECT_EQ(list[0], 0);
        EXPECT_TRUE(boxSays(c.said)) << shown();
        EXPECT_FALSE(boxShown(c.notSaid));
        EXPECT_EQ(screen_->boxes.size(), 1u);
    }
    INSTALL.language = 1;
}

}  // namespace
