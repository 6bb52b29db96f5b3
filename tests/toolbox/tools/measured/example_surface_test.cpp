// The example's survey of the terrain around an open pit as a surface:
// triangulated through Orvantie's menu, then in a second run of the tool
// written as an ArcView ASCII grid and a Surfer grid from the menu. GDAL
// opens both; every cell centre and node is checked against the plane of
// its triangle, found by the test itself from the points (read by
// shapelib) and the triangle file. The surface carried from the menu into
// the example's parameter table given the value fields, found in the data
// folder where the engine reads it: the chosen layer's cells equal the surface
// at their centres, every other field and record is unchanged (shapelib
// compare).
#include <gtest/gtest.h>

#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "toolbox/tools/parameters/dbftopar.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/ippol.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/picture_check.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/measured_services.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/gdal_grid.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_tables.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "tests/support/plot_readers.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class SurveySurface : public SurveyFixture {
  protected:
    void SetUp() override {
        SurveyFixture::SetUp();
        measuredServices().pupdat = PUPDAT;
    }
    std::string gdal(const std::vector<std::string>& arguments) { return gdalReport(arguments, project_); }
    std::vector<std::array<double, 3>> values(const fs::path& grid) { return gdalValues(grid, project_); }
    PLATFORM::Raster section_;
};

TEST_F(SurveySurface, GridsFromTheMenuOpenInGdal) {
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    // The second run: the ArcView grid and the Surfer grid of 25 m, then
    // the section along the default line through the middle of the square
    // (along x at y 5711500, over the pit floor), the water level at 95 m,
    // exaggerated 5 times; the section viewer left by a click in its full
    // view, no other format.
    select(1079, position(10));
    ok();
    type(1096, "25");
    type(1099, "25");
    ok();
    ok();
    select(1079, position(12));
    ok();
    type(1096, "25");
    type(1099, "25");
    ok();
    ok();
    select(1079, position(18));
    ok();
    cancel();  // no trace file
    ok();      // the two points as proposed
    type(1086, "95");
    ok();      // the limits and the water level
    type(1002, "5");
    ok();      // the exaggeration
    window().action([&] { section_ = PLATFORM::snapshot(); });
    window().click(640, 400);
    screen_->answer(true);  // finish the view
    cancel();               // no other format
    cancel();               // leave
    run("grids and section");
    ASSERT_FALSE(HasFatalFailure());
    // The section as the viewer showed it, kept for a person to look at.
    // Its black frame and axes, the ground water's green area and the
    // surface's orange line.
    EXPECT_TRUE(xtest::pictureHolds(section_, xtest::screenPage({10, 240, 1015, 475}, 8000)
                                                  .colourIn(PLATFORM::rgb(0x00, 0xFF, 0xAA), {350, 330, 675, 430}, 4000)
                                                  .colourIn(PLATFORM::rgb(0xFF, 0x8E, 0x00), {30, 270, 995, 435}, 1000)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    // (The page's section is the program's, in its own start-up:
    // toolbox_tools_measured_example_surface_real_window_test.)
    EXPECT_TRUE(section_.writePng((pictures / "survey_section.png").string()));
    const Survey s = survey();
    const fs::path asc = out_ / "isoline" / "examsurv.asc", grd = out_ / "isoline" / "examsurv.grd";
    // The grids kept beside the pictures, for GDAL's own drawing of them.
    for (const fs::path& grid : {asc, grd})
        fs::copy_file(grid, pictures / grid.filename(), fs::copy_options::overwrite_existing);
    EXPECT_TRUE(boxShown("examsurv.asc saved"));
    EXPECT_TRUE(boxShown("examsurv.grd saved"));
    // The ArcView grid drawn by GDAL as the page's command draws it: the
    // heights from blue through green to brown, the cells without a value
    // white.
    {
        const fs::path colours = pictures / "survey_colours.txt", drawn = pictures / "survey_grid.png";
        std::ofstream(colours) << "nv 255 255 255\n0% 40 80 200\n50% 60 170 80\n100% 150 100 50\n";
        fs::remove(drawn);
        gdal({"gdaldem", "color-relief", "-q", "-of", "PNG", asc.string(), colours.string(), drawn.string()});
        // (The page's grid is the program's, in its own start-up:
        // toolbox_tools_measured_example_surface_real_window_test.)
        EXPECT_TRUE(fs::exists(drawn));
    }
    // The survey's square of 1 km in 40 cells and 41 nodes each way.
    const std::string arc = gdal({"gdalinfo", asc.string()});
    EXPECT_NE(arc.find("Size is 40, 40"), std::string::npos) << arc;
    EXPECT_NE(arc.find("Origin = (4591000.000000000000000,5712000.000000000000000)"), std::string::npos) << arc;
    EXPECT_NE(arc.find("Pixel Size = (25.000000000000000,-25.000000000000000)"), std::string::npos) << arc;
    const std::string surfer = gdal({"gdalinfo", grd.string()});
    EXPECT_NE(surfer.find("Driver: GSAG"), std::string::npos) << surfer;
    EXPECT_NE(surfer.find("Size is 41, 41"), std::string::npos) << surfer;
    for (const fs::path& grid : {asc, grd}) {
        SCOPED_TRACE(grid.filename().string());
        const auto v = values(grid);
        ASSERT_EQ(v.size(), grid == asc ? 1600u : 1681u);
        for (const auto& p : v) {
            double expect = 0.0;
            ASSERT_TRUE(s.at(p[0], p[1], expect)) << p[0] << " " << p[1];
            // The ArcView grid's values are the short number labels of three
            // decimals (half a millimetre, and GDAL reads them in single
            // precision); the Surfer grid's have five significant digits
            // after the first of each line (0.10897E+03: half a unit of the
            // fifth digit, 5 mm at 100 m).
            const double tolerance = grid == asc ? 5.1e-4 : 5.1e-5 * std::max(1.0, std::fabs(expect));
            EXPECT_NEAR(p[2], expect, tolerance) << p[0] << " " << p[1];
        }
    }
}

TEST_F(SurveySurface, TheSurfaceInTheExamplesParameterTableFromTheMenu) {
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    // The example's parameter table with the value fields w and wexp
    // added (written by shapelib beside it and put in its place), in the
    // data folder, where the menu finds the project's parameter tables as
    // the engine does.
    const fs::path copy = project_ / "talveron" / "example" / "data" / "exampar0.dbf";
    const fs::path source = project_ / "exampar0_without_values.dbf";
    fs::rename(copy, source);
    {
        DBFHandle in = DBFOpen(source.string().c_str(), "rb");
        ASSERT_NE(in, nullptr);
        DBFHandle o = DBFCreate(copy.string().c_str());
        const int fields = DBFGetFieldCount(in);
        size_t length = 1;  // the deletion flag, then the fields
        for (int f = 0; f < fields; ++f) {
            char name[12];
            int w = 0, d = 0;
            const DBFFieldType t = DBFGetFieldInfo(in, f, name, &w, &d);
            DBFAddField(o, name, t, w, d);
            length += static_cast<size_t>(w);
        }
        DBFAddField(o, "W", FTDouble, 7, 3);
        DBFAddField(o, "WEXP", FTInteger, 3, 0);
        // Each record's bytes as they are, then w 5.000 and a blank wexp.
        for (int r = 0; r < DBFGetRecordCount(in); ++r) {
            std::string tuple(static_cast<const char*>(DBFReadTuple(in, r)), length);
            tuple += "  5.000   ";
            DBFWriteTuple(o, r, tuple.data());
        }
        DBFClose(o);
        DBFClose(in);
    }
    const auto before = tooltables::readWithShapelib(copy);
    // The menu's "Interpolation->", the values kept where there is none, the
    // table chosen, the second layer alone.
    select(1079, position(14));
    ok();
    screen_->answer(false);  // w and wexp not zeroed first
    select(1169, 1);         // the table
    ok();
    select(1106, 2);         // MGWL 2
    ok();
    cancel();  // leave
    run("parameter table");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(boxShown("exampar0.dbf saved")) << ::testing::PrintToString(boxTexts());
    const auto after = tooltables::readWithShapelib(copy);
    ASSERT_EQ(after.size(), before.size());
    // The grid lines from layer 1: x of row 1, y of column 1.
    std::map<int, double> xe, ye;
    for (const auto& r : before) {
        if (std::stoi(r.at("mg")) != 1) continue;
        if (std::stoi(r.at("jz")) == 1) xe[std::stoi(r.at("is"))] = std::stod(r.at("x"));
        if (std::stoi(r.at("is")) == 1) ye[std::stoi(r.at("jz"))] = std::stod(r.at("y"));
    }
    const Survey s = survey();
    int32_t inside = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        const auto& b = before[k];
        const auto& a = after[k];
        const int is = std::stoi(b.at("is")), jz = std::stoi(b.at("jz")), mg = std::stoi(b.at("mg"));
        for (const auto& [field, text] : b) {
            if (field == "w" || field == "wexp") continue;
            EXPECT_EQ(a.at(field), text) << k << " " << field;
        }
        double expect = 0.0;
        const bool cell = mg == 2 && xe.count(is + 1) && ye.count(jz + 1);
        if (cell && s.at(0.5 * (xe[is] + xe[is + 1]), 0.5 * (ye[jz] + ye[jz + 1]), expect)) {
            ++inside;
            const std::string e = tooltables::trimmed(a.at("wexp"));
            const double w = std::stod(a.at("w")) * std::pow(10.0, e.empty() ? 0.0 : std::stod(e));
            EXPECT_NEAR(w, expect, 5e-4) << is << " " << jz;
        } else {
            EXPECT_EQ(a.at("w"), b.at("w")) << k;
            EXPECT_EQ(a.at("wexp"), b.at("wexp")) << k;
        }
    }
    // The survey's square of 1 km holds 10 x 10 cells of 100 m.
    EXPECT_EQ(inside, 100);
}

TEST_F(SurveySurface, AContourPolygonAtALevelFromTheMenu) {
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    // "Create a contour line" at 95 m: a level above the highest value is
    // asked again, then 95; the cut saved.
    select(1079, position(20));
    ok();
    type(1002, "200");
    ok();
    type(1002, "95");
    ok();
    screen_->answer(true);  // save
    cancel();               // leave
    run("contour polygon");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(boxShown("examsurv.blh saved")) << ::testing::PrintToString(boxTexts());
    // One closed polygon around the pit, every vertex on the level of the
    // surface the test computes from the points and the triangle file.
    const LineFile f = readLineFile((out_ / "isoline" / "examsurv.blh").string());
    ASSERT_EQ(f.elements.size(), 1u);
    const LineElement& ring = f.elements[0];
    EXPECT_FLOAT_EQ(ring.value, 95.0f);
    ASSERT_GT(ring.x.size(), 8u);
    const Survey s = survey();
    for (size_t k = 0; k < ring.x.size(); ++k) {
        double z = 0.0;
        ASSERT_TRUE(s.at(ring.x[k], ring.y[k], z)) << k;
        EXPECT_NEAR(z, 95.0, 1e-3) << k;
        // Around the pit floor at (4591500, 5711500), inside its rim.
        EXPECT_LT(std::hypot(ring.x[k] - 4591500.0, ring.y[k] - 5711500.0), 300.0) << k;
    }
    EXPECT_LT(std::fabs(ring.x.back() - ring.x.front()) + std::fabs(ring.y.back() - ring.y.front()), 0.05);
}

TEST_F(SurveySurface, AMissingValueIsFilledBeforeTheGrid) {
    // The survey with the value of its point at (4591200, 5711300) taken
    // away (1.e+38 in z and zexp).
    const auto rows = tooltables::readWithShapelib(table_);
    const std::vector<dbtest::Field> fields{{"PUNKT", 'N', 5}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 8, 2},
                                            {"ZEXP", 'N', 3},  {"PNAME", 'C', 16}, {"SYM", 'N', 2},   {"COL", 'N', 2},
                                            {"ART", 'C', 1},   {"DEL", 'C', 1},    {"RAND", 'N', 4},  {"COM", 'C', 20}};
    std::vector<std::vector<std::string>> table;
    size_t taken = rows.size();
    for (size_t k = 0; k < rows.size(); ++k) {
        std::vector<std::string> t;
        for (const auto& f : fields)
            t.push_back(f.name == "ZEXP" ? "" : FIXEDTEXT::trimRight(rows[k].at(FIXEDTEXT::lowerCopy(f.name))));
        if (std::stod(rows[k].at("x")) == 4591200.0 && std::stod(rows[k].at("y")) == 5711300.0) {
            taken = k;
            t[3] = "1";
            t[4] = "38";
        }
        table.push_back(t);
    }
    ASSERT_LT(taken, rows.size());
    tooltables::writeTable(table_, fields, table);
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    // "Interpolate z-values", then the ArcView grid of 25 m (the menu no
    // longer offers the filling: the run has no missing value left).
    select(1079, position(9, -1, true));
    ok();
    select(1079, position(10));
    ok();
    type(1096, "25");
    type(1099, "25");
    ok();
    ok();
    cancel();  // leave
    run("filled");
    ASSERT_FALSE(HasFatalFailure());
    // The filled value computed here: the inverse-square-distance average
    // of the valued other corners of the point's triangles, a neighbour of
    // two triangles counted twice.
    Survey s = survey();
    double sum = 0.0, weight = 0.0;
    const int32_t p = static_cast<int32_t>(taken) + 1;
    for (const auto& t : s.triangles)
        for (size_t c = 0; c < 3; ++c) {
            if (t[c] != p) continue;
            for (size_t o = 0; o < 3; ++o) {
                if (o == c) continue;
                const size_t q = static_cast<size_t>(t[o] - 1);
                const double d2 = std::pow(s.x[q] - s.x[taken], 2) + std::pow(s.y[q] - s.y[taken], 2);
                sum += s.z[q] / d2;
                weight += 1.0 / d2;
            }
        }
    ASSERT_GT(weight, 0.0);
    s.z[taken] = sum / weight;
    // Every cell has its value, the plane of its triangle with the filled
    // value (the points table itself keeps its 1.e+38).
    const auto v = values(out_ / "isoline" / "examsurv.asc");
    ASSERT_EQ(v.size(), 1600u);
    for (const auto& c : v) {
        double expect = 0.0;
        ASSERT_TRUE(s.at(c[0], c[1], expect)) << c[0] << " " << c[1];
        // The grid's values hold three decimals.
        EXPECT_NEAR(c[2], expect, 5.1e-4) << c[0] << " " << c[1];
    }
    EXPECT_EQ(tooltables::trimmed(tooltables::readWithShapelib(table_)[taken].at("zexp")), "38");
}

}  // namespace

namespace {

// Contour lines of the survey from the menu ("Construct contour lines"):
// the options as they are, the levels every 5 m from 80 m to 110 m; the
// graphic shown in the display loop. Every vertex of every line lies on its
// level of the surface that the test computes from the points and the
// triangle file, and the graphic's points layer holds every point.
TEST_F(SurveySurface, ContourLinesOfTheSurveyFromTheMenu) {
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    select(1079, position(16));
    ok();
    ok();  // the contour options as they are
    type(10841, "80");
    type(1085, "110");
    type(1086, "5");
    ok();
    cancel();  // no topography file of another name
    PLATFORM::Raster shown;
    window().action([&] { shown = PLATFORM::snapshot(); });
    window().click(640, 400);
    screen_->answer(true);  // finish the view
    cancel();               // no other format
    cancel();               // leave
    run("contour lines");
    ASSERT_FALSE(HasFatalFailure());
    // The blue contour lines of the pit inside the black frame.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kToolMapFrame, 15000)
                                               .colourIn(xtest::kLineBlue, {330, 170, 700, 535}, 5000)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    // (The page's plan is the program's, in its own start-up:
    // toolbox_tools_measured_example_surface_real_window_test.)
    EXPECT_TRUE(shown.writePng((pictures / "survey_contours.png").string()));
    std::string geotmp;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geotmp", geotmp, status));
    const LineFile f = readLineFile(geotmp + "examsurv.lin");
    ASSERT_GE(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[0].x.size(), 5u);  // the frame
    EXPECT_EQ(f.elements[0].pen, 1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].text), "contour line");
    const Survey s = survey();
    std::set<float> levels;
    size_t vertices = 0;
    for (size_t k = 2; k < f.elements.size(); ++k) {
        const LineElement& e = f.elements[k];
        if (e.kind != 0) continue;
        levels.insert(e.value);
        for (size_t p = 0; p < e.x.size(); ++p) {
            double z = 0.0;
            ASSERT_TRUE(s.at(e.x[p], e.y[p], z)) << k;
            EXPECT_NEAR(z, e.value, 1e-3) << k << " " << p;
            ++vertices;
        }
    }
    EXPECT_GT(vertices, 100u);
    EXPECT_GE(levels.size(), 3u);
    for (float l : levels) EXPECT_EQ(std::fmod(l, 5.0f), 0.0f) << l;
    // The measuring points: one point element per surveyed point.
    const LineFile peg = readLineFile(geotmp + "examsurv.peg");
    size_t points = 0;
    for (const LineElement& e : peg.elements) points += e.kind == 2 ? 1 : 0;
    EXPECT_EQ(points, s.x.size());
}

}  // namespace
