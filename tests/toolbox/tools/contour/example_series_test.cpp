// The map series of the bundled example, run whole: the engine's run laid
// into an installation, its map list examimas.dbf (one row: the heads of 1
// July 2020 in the upper aquifer, levels 96.1 to 99.9 every 0.2 m, with its
// line layer, graphic file and grid) read by Tlvisol, which loads the saved
// result with its structure and companion files and hands it to the
// contour pipeline unattended. The map h20200701_m01 comes out as the
// engine's own contour job of the same row wrote it: the line layer
// element by element, the grid value by value as GDAL reads both, its
// path lines element by element, labelled with the days from each
// particle's own start. A difference map of the result against itself is zero at every node. The
// program started from the command line with its standard input closed
// ends by itself with exit code 0 and "1 isoline map saved"; a broken row
// makes it end with a failure that names the row; a map name with a path
// in it is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <shapefil.h>

#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isoname.h"
#include "foundation/store/memory.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_array.h"
#include "toolbox/tools/contour/tlvisol.h"
#include "toolbox/dialog/getisof.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "tests/support/file_bytes.h"
#include "tests/support/old_cut_out.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/traceback_names.h"
#include "tests/regression/project_damage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] std::string slurp(const fs::path& p) {
    return FILEBYTES::read(p);
}


// One contour line of a level: pieces of the same level that meet at an
// end point are joined into one, each curve running from its smaller end
// point (x, then y); the curves sorted by level and first point.
struct Curve {
    float value = 0.0f;
    int32_t colour = 0;
    std::vector<double> x, y;
};
// The engine ends the pieces of a curve at the edge of the local grid,
// each piece interpolated from its own side: their end points lie a few
// millimetres apart.
constexpr double kJoin = 1e-2;
bool samePoint(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < kJoin && std::fabs(y1 - y2) < kJoin;
}
void reverse(Curve& c) {
    std::reverse(c.x.begin(), c.x.end());
    std::reverse(c.y.begin(), c.y.end());
}
// The two-sided distance of the curves of one level: the farthest point of
// either side from the nearest segment of the other.
constexpr double kNear = 5e-2;
double toSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
    const double t = l == 0.0 ? 0.0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / l, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}
double oneSided(const std::vector<Curve>& from, const std::vector<Curve>& to, float level) {
    double worst = 0.0;
    for (const Curve& c : from) {
        if (c.value != level) continue;
        for (size_t p = 0; p < c.x.size(); ++p) {
            double nearest = 1e300;
            for (const Curve& o : to) {
                if (o.value != level) continue;
                for (size_t k = 0; k + 1 < o.x.size(); ++k)
                    nearest = std::min(nearest, toSegment(c.x[p], c.y[p], o.x[k], o.y[k], o.x[k + 1], o.y[k + 1]));
            }
            worst = std::max(worst, nearest);
        }
    }
    return worst;
}
// A grid as GDAL's XYZ lists it (cell centres, row by row), read back as
// a raster for values between its nodes.
struct XyzGrid {
    std::vector<double> xs, ys;
    std::map<std::pair<size_t, size_t>, double> v;
    explicit XyzGrid(const std::vector<std::array<double, 3>>& points) {
        for (const auto& p : points) {
            xs.push_back(p[0]);
            ys.push_back(p[1]);
        }
        for (std::vector<double>* a : {&xs, &ys}) {
            std::sort(a->begin(), a->end());
            a->erase(std::unique(a->begin(), a->end()), a->end());
        }
        for (const auto& p : points) v[{index(xs, p[0]), index(ys, p[1])}] = p[2];
    }
    static size_t index(const std::vector<double>& a, double t) {
        return static_cast<size_t>(std::lower_bound(a.begin(), a.end(), t) - a.begin());
    }
    // The bilinear value at (x, y); false outside the nodes.
    bool at(double x, double y, double& value) const {
        if (xs.size() < 2 || ys.size() < 2 || x < xs.front() || x > xs.back() || y < ys.front() || y > ys.back())
            return false;
        const size_t i = std::min(std::max<size_t>(index(xs, x), 1), xs.size() - 1) - 1;
        const size_t j = std::min(std::max<size_t>(index(ys, y), 1), ys.size() - 1) - 1;
        const double tx = (x - xs[i]) / (xs[i + 1] - xs[i]), ty = (y - ys[j]) / (ys[j + 1] - ys[j]);
        double c[4];
        const std::pair<size_t, size_t> k[4] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
        for (int n = 0; n < 4; ++n) {
            const auto it = v.find(k[n]);
            if (it == v.end()) return false;
            c[n] = it->second;
        }
        value = (1 - ty) * ((1 - tx) * c[0] + tx * c[1]) + ty * ((1 - tx) * c[2] + tx * c[3]);
        return true;
    }
};

// The points of one side's curves at a level that lie farther than kNear
// from the other side's curves and where the other side's grid does not
// hold the level within the tolerance: none where both maps agree. (Where
// the field is nearly flat, the fillings' difference of a millimetre moves
// a line by decimetres; the grid there still holds the level.)
size_t pointsOffTheOtherMap(const std::vector<Curve>& from, const std::vector<Curve>& to, const XyzGrid& toGrid,
                            float level, double tolerance) {
    size_t off = 0;
    for (const Curve& c : from) {
        if (c.value != level) continue;
        for (size_t p = 0; p < c.x.size(); ++p) {
            double nearest = 1e300;
            for (const Curve& o : to) {
                if (o.value != level) continue;
                for (size_t k = 0; k + 1 < o.x.size(); ++k)
                    nearest = std::min(nearest, toSegment(c.x[p], c.y[p], o.x[k], o.y[k], o.x[k + 1], o.y[k + 1]));
            }
            if (nearest < kNear) continue;
            double value = 0.0;
            if (!toGrid.at(c.x[p], c.y[p], value) || std::fabs(value - level) > tolerance) ++off;
        }
    }
    return off;
}

double hausdorff(const std::vector<Curve>& a, const std::vector<Curve>& b, float level) {
    return std::max(oneSided(a, b, level), oneSided(b, a, level));
}

std::vector<Curve> joinedCurves(const LineFile& f) {
    std::vector<Curve> curves;
    for (const LineElement& e : f.elements)
        if (e.kind == 0 && e.np >= 2 && e.value > -1e37f) curves.push_back({e.value, e.colour, e.x, e.y});
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < curves.size() && !joined; ++i)
            for (size_t j = i + 1; j < curves.size() && !joined; ++j) {
                Curve& a = curves[i];
                Curve& b = curves[j];
                if (a.value != b.value) continue;
                for (int turn = 0; turn < 4 && !joined; ++turn) {
                    if (samePoint(a.x.back(), a.y.back(), b.x.front(), b.y.front())) {
                        a.x.insert(a.x.end(), b.x.begin() + 1, b.x.end());
                        a.y.insert(a.y.end(), b.y.begin() + 1, b.y.end());
                        curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(j));
                        joined = true;
                    } else if (turn % 2 == 0) {
                        reverse(b);
                    } else {
                        reverse(a);
                    }
                }
            }
    }
    for (Curve& c : curves)
        if (c.x.back() < c.x.front() || (c.x.back() == c.x.front() && c.y.back() < c.y.front())) reverse(c);
    std::sort(curves.begin(), curves.end(), [](const Curve& a, const Curve& b) {
        if (a.value != b.value) return a.value < b.value;
        if (a.x.front() != b.x.front()) return a.x.front() < b.x.front();
        return a.y.front() < b.y.front();
    });
    return curves;
}


// A map list of the example's kind (calendar dates) with the rows given:
// date, layer, reference date, map name; lines and graphic files, no grid.
struct Row {
    std::string date;
    int layer = 1;
    std::string reference;
    std::string mapName;
    std::string resultFile;  // hextname: a result named instead of a date
};
// The columns refdat and tlv only where asked for (a list without refdat,
// as a user's list before GDAL adds the column; with tlv, each map also
// written as a graphic file); comments, the rows' com where given.
void writeMapList(const fs::path& file, const std::vector<Row>& rows, bool withReference = true,
                  bool graphicFiles = false, const std::vector<std::string>& comments = {}) {
    DBFHandle h = DBFCreate(file.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddNativeFieldType(h, "DATUM", 'D', 8, 0);
    DBFAddField(h, "MGWL", FTInteger, 3, 0);
    DBFAddField(h, "ISOTHEMA", FTInteger, 3, 0);
    DBFAddField(h, "LIN", FTInteger, 1, 0);
    DBFAddField(h, "TLV", FTInteger, 1, 0);
    if (withReference) DBFAddNativeFieldType(h, "REFDAT", 'D', 8, 0);
    DBFAddField(h, "FNAME", FTString, 32, 0);
    DBFAddField(h, "COM", FTString, 20, 0);
    DBFAddField(h, "HEXTNAME", FTString, 24, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int i = static_cast<int>(r);
        int f = 0;
        // Dates go in as the field's characters (shapelib writes a text
        // given for a date field as a number).
        std::string date = FIXEDTEXT::fit(rows[r].date, 8), reference = FIXEDTEXT::fit(rows[r].reference, 8);
        DBFWriteAttributeDirectly(h, i, f++, date.data());
        DBFWriteIntegerAttribute(h, i, f++, rows[r].layer);
        DBFWriteIntegerAttribute(h, i, f++, 0);
        DBFWriteIntegerAttribute(h, i, f++, 1);
        DBFWriteIntegerAttribute(h, i, f++, graphicFiles ? 1 : 0);
        if (withReference) DBFWriteAttributeDirectly(h, i, f++, reference.data());
        DBFWriteStringAttribute(h, i, f++, rows[r].mapName.c_str());
        DBFWriteStringAttribute(h, i, f++, r < comments.size() ? comments[r].c_str() : "");
        DBFWriteStringAttribute(h, i, f++, rows[r].resultFile.c_str());
    }
    DBFClose(h);
}

// The pipeline of the series, watched: after the real pipeline has made
// the map, the element values it contoured are kept beside the two fields
// the series loaded for it.
struct Watched {
    std::string first, second;
    std::vector<float> values, field, reference;
};
std::vector<Watched>& watched() {
    static std::vector<Watched> w;
    return w;
}
std::vector<float> arrayValues(std::string_view name) {
    const int32_t index = MEMNR(FIXEDTEXT::fit(name, 8));
    if (index == 0) return {};
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    std::vector<float> v(static_cast<size_t>(std::max(d1, 0)));
    MEMRDR(index, v, status);
    return v;
}
void watchingPipeline(const GEOISOL::PipelineArguments& a, int32_t& mode, int32_t& status) {
    Watched w;
    w.first = FIXEDTEXT::trimRight(a.fieldName);
    w.second = FIXEDTEXT::trimRight(a.secondName);
    // The two arrays under the store names the pipeline reads them by.
    w.field = arrayValues(GEOISOL::storeName(w.first));
    w.reference = w.second.empty() ? std::vector<float>{} : arrayValues(GEOISOL::storeName(w.second));
    GEOISOL::ISOIPR(a, mode, status);
    w.values.assign(a.values.begin(), a.values.end());
    watched().push_back(w);
}

class ExampleSeries : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        // The engine's contour job of the map list's row, kept aside: the
        // series writes its files under the same names.
        for (const char* ext : {".lin", ".grd", ".wlk"}) {
            const fs::path f = project_ / "isoline" / (std::string("h20200701_m01") + ext);
            ASSERT_TRUE(fs::exists(f)) << f;
            fs::rename(f, project_ / (std::string("engine") + ext));
        }
    }
    fs::path table() const { return project_ / "talveron" / "example" / "data" / "examimas.dbf"; }

    std::vector<std::array<double, 3>> gridValues(const fs::path& grid, const std::string& stem) {
        const fs::path xyz = project_ / (stem + ".xyz");
        EXPECT_EQ(runProgram({"gdal_translate", "-q", "-of", "XYZ", "-co", "SIGNIFICANT_DIGITS=12", grid.string(),
                              xyz.string()},
                             (project_ / (stem + ".txt")).string()),
                  0);
        std::ifstream in(xyz);
        std::vector<std::array<double, 3>> v;
        for (std::array<double, 3> p{}; in >> p[0] >> p[1] >> p[2];) v.push_back(p);
        return v;
    }

    // The boxes shown and the traceback, for a failure's report.
    std::string shown() const {
        std::string t;
        for (const std::string& b : boxTexts()) t += b + "\n";
        for (const std::string& n : tracebackNames()) t += n + " ";
        t += "\n" + console_.output();
        return t;
    }
    void runSeries(int32_t& status) {
        cancel();  // the simulated period only? no: every result
        std::vector<double> w1(1500000), w2(1500000);
        GEOISOL::TLVISOL("", w1, w2, 1500000, status);
    }
};

// The count of the maps in a German installation: one map of the row is
// "1 Isolinienplan wurde gespeichert", a list whose rows give none
// "0 Isolinienpl\xE4ne wurden gespeichert" (the English counts, 0, 1 and 2
// maps, in the cases of the command line, the folders and the lists).
TEST_F(ExampleSeries, TheCountOfTheMapsInGerman) {
    INSTALL.language = 2;
    int32_t status = -1;
    runSeries(status);
    EXPECT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 Isolinienplan wurde gespeichert")) << shown();
    const fs::path none = project_ / "None" / "examimas.dbf";
    fs::create_directories(none.parent_path());
    writeMapList(none, {{"20150315", 1, "", "", ""}}, true, false, {"muster"});
    cancel();
    std::vector<double> w1(1500000), w2(1500000);
    status = -1;
    GEOISOL::TLVISOL(none.string(), w1, w2, 1500000, status);
    EXPECT_TRUE(boxShown("0 Isolinienpl\xE4ne wurden gespeichert")) << shown();
    INSTALL.language = 1;
}

// A project without the folders isoline and tmp (as a first model that
// names neither): the series makes them, as the engine makes its output
// folders, and draws the row's map, its 20 levels from 96.1 m to 99.9 m
// every 0.2 m (the row's range), where it failed with an I/O error.
TEST_F(ExampleSeries, AProjectWithoutTheFoldersOfTheMapsGetsThem) {
    fs::remove_all(project_ / "isoline");
    fs::remove_all(project_ / "tmp");
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 isoline map saved")) << shown();
    const fs::path lin = project_ / "isoline" / "h20200701_m01.lin";
    ASSERT_TRUE(fs::exists(lin));
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01.grd"));
    std::vector<float> levels;
    for (const Curve& c : joinedCurves(readLineFile(lin.string()))) levels.push_back(c.value);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    ASSERT_EQ(levels.size(), 20u);
    EXPECT_NEAR(levels.front(), 96.1f, 1e-4);
    EXPECT_NEAR(levels.back(), 99.9f, 1e-4);
}

TEST_F(ExampleSeries, TheMapListGivesTheMapOfTheEngineContourJob) {
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 1u);
    const GEOISOL::MapEntry& e = GEOISOL::TLVISOLDATA.entries[0];
    EXPECT_EQ(FIXEDTEXT::trimRight(e.name), "h_202007.01");
    EXPECT_EQ(e.layers, std::vector<int32_t>{1});
    EXPECT_FLOAT_EQ(e.lowest, 96.1f);
    EXPECT_FLOAT_EQ(e.highest, 99.9f);
    EXPECT_FLOAT_EQ(e.interval, 0.2f);
    EXPECT_FALSE(e.lakeMessages) << "no lake box waits during the series";
    EXPECT_TRUE(GEOISOL::ISOLINE_STATE.lakeMessages) << "and the boxes come back after it";
    bool said = false;
    // One map, whatever files it wrote (its line layer, graphic and grid).
    for (const std::string& t : boxTexts()) said = said || t.find("1 isoline map saved") != std::string::npos;
    EXPECT_TRUE(said) << "the closing box: " << shown() << GEOISOL::TLVISOLDATA.mapsSaved;
    const fs::path lin = project_ / "isoline" / "h20200701_m01.lin";
    const fs::path grd = project_ / "isoline" / "h20200701_m01.grd";
    ASSERT_TRUE(fs::exists(lin));
    ASSERT_TRUE(fs::exists(grd));
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01.tlv"));

    // The contour lines, level by level: the same curves. The engine's
    // tracing leaves some curves in two pieces that meet at the edge of the
    // local grid where the tool draws one line, so both sides are joined at
    // end points within 1 cm first. Then every point of either side lies
    // within 5 cm of a curve of the other side at the same level (the two
    // tracings differ by up to 3 cm; the cells are 50 m and more); the
    // frame and the layer element come first in both.
    const LineFile tool = readLineFile(lin.string());
    const LineFile engine = readLineFile((project_ / "engine.lin").string(), true);
    ASSERT_GE(engine.elements.size(), 3u);
    ASSERT_GE(tool.elements.size(), 3u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(tool.elements[k].kind, engine.elements[k].kind) << k;
        EXPECT_EQ(tool.elements[k].x, engine.elements[k].x) << k;
        EXPECT_EQ(tool.elements[k].y, engine.elements[k].y) << k;
    }
    const auto toolCurves = joinedCurves(tool), engineCurves = joinedCurves(engine);
    ASSERT_FALSE(engineCurves.empty());
    ASSERT_EQ(toolCurves.size(), engineCurves.size());
    std::vector<float> levels;
    for (const Curve& c : engineCurves) levels.push_back(c.value);
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    // 20 levels from 96.1 to 99.9 every 0.2 m.
    EXPECT_EQ(levels.size(), 20u);
    // The grids as GDAL reads both files (below): where a line of one map
    // lies farther than kNear from the other's, the other's grid holds its
    // level there within kGridNear.
    constexpr double kGridNear = 1e-3 + 1e-5;
    const auto toolGrid = gridValues(grd, "tool");
    const auto engineGrid = gridValues(project_ / "engine.grd", "engine");
    const XyzGrid toolRaster(toolGrid), engineRaster(engineGrid);
    for (const float level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const double d = hausdorff(toolCurves, engineCurves, level);
        if (d < kNear) continue;
        EXPECT_EQ(pointsOffTheOtherMap(toolCurves, engineCurves, engineRaster, level, kGridNear), 0u)
            << "the tool's curves leave the engine's map (" << d << " m)";
        EXPECT_EQ(pointsOffTheOtherMap(engineCurves, toolCurves, toolRaster, level, kGridNear), 0u)
            << "the engine's curves leave the tool's map (" << d << " m)";
    }
    for (size_t k = 0; k < engineCurves.size(); ++k) {
        EXPECT_FLOAT_EQ(toolCurves[k].value, engineCurves[k].value) << k;
        EXPECT_EQ(toolCurves[k].colour, engineCurves[k].colour) << k;
    }
    // The grid as GDAL reads both files: the same nodes; the values of the
    // nodes that the gap filling solves differ by the filling's stopping
    // rule (the engine stops at a change of 1e-5 per pass, the tool at
    // 1e-6); 1e-3 m is allowed, a tenth of the smallest difference of
    // levels that a map would show (0.01 m), and the float step of a value
    // written in three decimals (100.020 and 100.021 are 1.007e-3 apart).
    ASSERT_FALSE(engineGrid.empty());
    ASSERT_EQ(toolGrid.size(), engineGrid.size());
    for (size_t k = 0; k < toolGrid.size(); ++k) {
        EXPECT_DOUBLE_EQ(toolGrid[k][0], engineGrid[k][0]) << k;
        EXPECT_DOUBLE_EQ(toolGrid[k][1], engineGrid[k][1]) << k;
        EXPECT_NEAR(toolGrid[k][2], engineGrid[k][2], kGridNear) << k;
    }
}

// The map list's row with its shapefiles asked for (shp 1): the series
// writes them into isoline/shapes/ as shapelib and GDAL read them. Each
// line of the layer of the contour lines holds its level as Z, and each of
// its vertices lies on that level: on the engine's own curve of it (within
// 5 cm), or where the engine's grid, as GDAL reads it, holds the level. The
// coordinates layer holds the page's lines and no letter: the outer frame
// and the frame of the drawing area (closed rectangles around the model's
// lines), the logo's closed outline of 16 points, 2 r wide and
// (1 + sin 15 degrees) r high, and the lines of the coordinate grid
// straight across the model. No question is asked for the map's
// shapefiles: they take the settings file, as from the command line.
TEST_F(ExampleSeries, TheMapListsShapefilesHoldTheContoursAndNoLetters) {
    {
        DBFHandle h = DBFOpen(table().c_str(), "rb+");
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(DBFWriteIntegerAttribute(h, 0, DBFGetFieldIndex(h, "SHP"), 1));
        DBFClose(h);
    }
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 isoline map saved")) << shown();
    const fs::path shapes = project_ / "isoline" / "shapes";
    ASSERT_TRUE(fs::is_directory(shapes)) << shown();
    const std::vector<Curve> engine = joinedCurves(readLineFile((project_ / "engine.lin").string(), true));
    ASSERT_FALSE(engine.empty());
    const XyzGrid engineGrid(gridValues(project_ / "engine.grd", "engine"));
    double xl = 1e300, xr = -1e300, yl = 1e300, yr = -1e300;
    for (const Curve& c : engine)
        for (size_t k = 0; k < c.x.size(); ++k) {
            xl = std::min(xl, c.x[k]);
            xr = std::max(xr, c.x[k]);
            yl = std::min(yl, c.y[k]);
            yr = std::max(yr, c.y[k]);
        }
    std::vector<Curve> contours;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> page;
    for (const auto& e : fs::directory_iterator(shapes)) {
        if (e.path().extension() != ".shp") continue;
        SHPHandle shp = SHPOpen(e.path().c_str(), "rb");
        ASSERT_NE(shp, nullptr) << e.path();
        DBFHandle dbf = DBFOpen((e.path().parent_path() / e.path().stem()).string().append(".dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << e.path();
        int count = 0, type = 0;
        SHPGetInfo(shp, &count, &type, nullptr, nullptr);
        const int layer = DBFGetFieldIndex(dbf, "LAYER"), z = DBFGetFieldIndex(dbf, "Z");
        const std::string name = count > 0 && layer >= 0 ? FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, 0, layer)) : "";
        for (int r = 0; r < count && type == SHPT_ARC && (name == "Contour lines" || name == "coordinates"); ++r) {
            SHPObject* o = SHPReadObject(shp, r);
            ASSERT_NE(o, nullptr);
            std::vector<double> x(o->padfX, o->padfX + o->nVertices), y(o->padfY, o->padfY + o->nVertices);
            SHPDestroyObject(o);
            if (name == "coordinates") {
                page.emplace_back(x, y);
                continue;
            }
            ASSERT_FALSE(DBFIsAttributeNULL(dbf, r, z)) << "record " << r;
            contours.push_back({static_cast<float>(DBFReadDoubleAttribute(dbf, r, z)), 0, x, y});
        }
        DBFClose(dbf);
        SHPClose(shp);
        ASSERT_TRUE(OGRINFO::available());
        const fs::path out = project_ / (e.path().stem().string() + ".ogr.txt");
        EXPECT_EQ(runProgram({"ogrinfo", "-ro", "-so", "-al", e.path().string()}, out.string()), 0) << slurp(out);
    }
    ASSERT_FALSE(contours.empty()) << "no contour lines among the shapefiles\n" << shown();
    std::set<float> levels;
    for (const Curve& c : contours) levels.insert(c.value);
    EXPECT_EQ(levels.size(), 20u);  // 96.1 to 99.9 every 0.2 m
    for (const float level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(pointsOffTheOtherMap(contours, engine, engineGrid, level, 1e-3 + 1e-5), 0u);
    }
    size_t frames = 0, logos = 0, grid = 0, others = 0;
    for (const auto& [x, y] : page) {
        const double x0 = *std::min_element(x.begin(), x.end()), x1 = *std::max_element(x.begin(), x.end());
        const double y0 = *std::min_element(y.begin(), y.end()), y1 = *std::max_element(y.begin(), y.end());
        const bool closed = x.size() >= 4 && x.front() == x.back() && y.front() == y.back();
        bool rectangle = closed && x.size() == 5;
        for (size_t k = 0; rectangle && k + 1 < x.size(); ++k) rectangle = x[k] == x[k + 1] || y[k] == y[k + 1];
        if (rectangle && x0 <= xl && x1 >= xr && y0 <= yl && y1 >= yr) {
            ++frames;
        } else if (closed && x.size() == 16 && std::abs((y1 - y0) / (x1 - x0) - (1.0 + 0.2588) / 2.0) < 1e-4) {
            ++logos;
        } else {
            // A line of the coordinate grid: straight across the model,
            // parallel to an axis.
            const bool across = x.size() == 2 && ((x0 == x1 && y0 <= yl && y1 >= yr) || (y0 == y1 && x0 <= xl && x1 >= xr));
            if (across) {
                ++grid;
            } else {
                ++others;
            }
        }
    }
    EXPECT_EQ(frames, 2u) << page.size() << " lines in the coordinates layer";
    EXPECT_EQ(logos, 1u);
    EXPECT_GT(grid, 0u);
    EXPECT_EQ(others, 0u) << "lines of the coordinates layer that are neither frame, logo nor grid (letters)";
}

// The path lines of the map list's row (the project's contour-output
// settings ask for them in colour 3 with travel-time labels): the series
// writes the same layer as the engine's contour job of the row wrote
// (isoline/h20200701_m01.wlk, read by the tests' reader from what each
// program's writer wrote), element by element: the particles' start
// symbols, their markers with the travel times from each particle's own
// start, points, pens, values, colours, symbols and texts (the tool's map
// file, written from its graphic block, keeps a text without its leading
// blanks). Only the spelling of the layer's title is each program's own. The labels are
// those of the days from the particles' start on 1 January 2020
// (examstro.dbf) to the first of each month, as a calendar counts them.
TEST_F(ExampleSeries, TheMapListsPathLinesAreTheEngineContourJobs) {
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    const LineFile tool = readLineFile((project_ / "isoline" / "h20200701_m01.wlk").string());
    const LineFile engine = readLineFile((project_ / "engine.wlk").string(), true);
    ASSERT_GT(engine.elements.size(), 14u) << "the engine's path lines";
    ASSERT_EQ(tool.elements.size(), engine.elements.size());
    auto lower = [](std::string t) {
        t = FIXEDTEXT::trimRight(t);
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return t;
    };
    for (size_t e = 0; e < engine.elements.size(); ++e) {
        SCOPED_TRACE("path-line element " + std::to_string(e));
        const LineElement &a = tool.elements[e], &b = engine.elements[e];
        EXPECT_EQ(a.np, b.np);
        EXPECT_EQ(a.pen, b.pen);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.style, b.style);
        EXPECT_EQ(a.kind, b.kind);
        if (a.kind == -1)
            EXPECT_EQ(lower(a.text), lower(b.text));
        else
            EXPECT_EQ(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(a.text)),
                      FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(b.text)));
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    // The markers' labels: the days from 1 January 2020 to the first of
    // February to July 2020.
    std::set<std::string> labels;
    for (const LineElement& e : engine.elements)
        if (e.kind == 2 && FIXEDTEXT::trimRight(e.text).ends_with("d"))
            labels.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
    std::set<std::string> days;
    for (int32_t month = 2; month <= 7; ++month)
        days.insert(std::to_string(lineFileDays(2020, month, 1) - lineFileDays(2020, 1, 1)) + "d");
    EXPECT_EQ(labels, days);
}

// The command line: "talveron Tlvisol <table>" in the project folder, its
// input closed and no display, ends by itself with exit code 0 and the
// count of the maps in its output; the table's path is taken as written.
// A row whose layer number does not read ends the run with a failure that
// names the row.
TEST_F(ExampleSeries, TheCommandLineRunEndsByItselfAndABrokenRowFails) {
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvisol", table().string()}, project_, output), 0) << output;
    EXPECT_NE(output.find("1 isoline map saved"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01.lin")) << output;

    // The same table with the layer number of its row broken.
    const fs::path broken = project_ / "Broken" / "examimas.dbf";
    fs::create_directories(broken.parent_path());
    fs::copy_file(table(), broken);
    {
        std::fstream f(broken, std::ios::binary | std::ios::in | std::ios::out);
        unsigned char head[12];
        f.read(reinterpret_cast<char*>(head), 12);
        const int headerLength = head[8] | (head[9] << 8);
        // Record 1: the deletion flag, DATUM (8), then MGWL (3).
        f.seekp(headerLength + 1 + 8);
        f.write("x?z", 3);
    }
    EXPECT_NE(runProgramAlone({TALVERON_PROGRAM, "Tlvisol", broken.string()}, project_, output), 0) << output;
    EXPECT_NE(output.find("row 1 of the map list"), std::string::npos) << output;

    // A list whose rows give no map: nothing is asked (the question of
    // the simulated period is no window's), every row is named with its
    // reason, and the run is not taken for a cancelled one.
    const fs::path none = project_ / "None" / "examimas.dbf";
    fs::create_directories(none.parent_path());
    writeMapList(none, {{"20150315", 1, "", "", ""}, {"20200701", 1, "", "", ""}}, true, false, {"", "muster"});
    runProgramAlone({TALVERON_PROGRAM, "Tlvisol", none.string()}, project_, output);
    EXPECT_EQ(output.find("Cancelled at"), std::string::npos) << output;
    EXPECT_EQ(output.find("simulation time"), std::string::npos) << output;
    EXPECT_NE(output.find("0 isoline maps saved"), std::string::npos) << output;
    EXPECT_NE(output.find("Row 1: the result h_201503.15 is not in the save folder"), std::string::npos) << output;
    EXPECT_NE(output.find("Row 2: a template row"), std::string::npos) << output;
}

// A map name that holds a path or ".." is refused with its row before any
// map is made, so is one map name given with two dates; rows of one map
// name merge their layers.
// Without the project's map list the file box offers one. A box that
// cannot be shown is a failure (TALVERON 130, a positive status, "tlvisol"
// on the traceback), not a Cancel, which ends the tool quietly.
TEST_F(ExampleSeries, AFileBoxThatCannotBeShownIsNoCancel) {
    fs::remove(table());
    std::vector<double> w1(16), w2(16);
    int32_t status = -1;
    TLV::refuseDialogs(true);
    GEOISOL::TLVISOL("", w1, w2, 16, status);
    TLV::refuseDialogs(false);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Forbidden path")) << shown();
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"tlvisol"});
    ERRORLOGMOD::reset();
    cancel();  // the box of the map list
    status = -1;
    GEOISOL::TLVISOL("", w1, w2, 16, status);
    EXPECT_EQ(status, 0) << shown();
    EXPECT_TRUE(tracebackNames().empty());
    EXPECT_TRUE(GEOISOL::TLVISOLDATA.entries.empty());
}

TEST_F(ExampleSeries, AMapNameWithAPathIsRefused) {
    for (const std::string name : {"../outside", "sub/map", "a..b"}) {
        SCOPED_TRACE(name);
        const fs::path list = project_ / "lists.dbf";
        writeMapList(list, {{"20200701", 1, "", "plan1", ""}, {"20200701", 2, "", name, ""}});
        int32_t status = 0;
        GEOISOL::readMapList(list.string(), true, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(GEOISOL::TLVISOLDATA.entries.empty());
        EXPECT_TRUE(boxShown("The row 2 of the map list cannot be used")) << shown();
    }
    // One map name with two dates: TALVERON 20 with the table's path.
    {
        const fs::path twice = project_ / "twice.dbf";
        writeMapList(twice, {{"20200701", 1, "", "plan1", ""}, {"20200101", 2, "", "plan1", ""}});
        int32_t status = 0;
        GEOISOL::readMapList(twice.string(), true, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(GEOISOL::TLVISOLDATA.entries.empty());
        EXPECT_TRUE(boxShown("I/O-error during read:")) << shown();
        EXPECT_TRUE(boxShown(twice.string().substr(0, 64))) << shown();
    }
    const fs::path list = project_ / "merged.dbf";
    writeMapList(list, {{"20200701", 1, "", "plan1", ""}, {"20200701", 3, "", "plan1", ""}, {"20200701", 2, "", "", ""}});
    int32_t status = 0;
    GEOISOL::readMapList(list.string(), true, status);
    ASSERT_EQ(status, 0) << shown();
    ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 2u);
    EXPECT_EQ(GEOISOL::TLVISOLDATA.entries[0].layers, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(GEOISOL::TLVISOLDATA.entries[1].layers, std::vector<int32_t>{2});
}

// A map list of a project counted in time units: a reference time
// (refzeit) above 0 makes a difference map against the result of that
// time rounded to a whole number (h_3600 for 3600; h_0, the initial
// heads, for 0.4); a refzeit of 0 (as a blank one) or below 0 names no
// reference: the row draws the plain map of its time, no row is reported.
TEST_F(ExampleSeries, ARefzeitOfZeroOrBelowDrawsThePlainMap) {
    const fs::path list = project_ / "times.dbf";
    DBFHandle h = DBFCreate(list.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "ZEIT", FTDouble, 12, 2);
    DBFAddField(h, "MGWL", FTInteger, 3, 0);
    DBFAddField(h, "ISOTHEMA", FTInteger, 3, 0);
    DBFAddField(h, "LIN", FTInteger, 1, 0);
    DBFAddField(h, "TLV", FTInteger, 1, 0);
    DBFAddField(h, "REFZEIT", FTDouble, 12, 2);
    DBFAddField(h, "FNAME", FTString, 32, 0);
    struct Case {
        double reference;
        const char* map;
        const char* referenceName;  // blank: a plain map
        float referenceTime;
    };
    const Case cases[] = {{0.0, "zero", "", -1.0e38f},
                          {-5.0, "below", "", -1.0e38f},
                          {3600.0, "diff", "h_3600", 3600.0f},
                          {0.4, "initial", "h_0", 0.4f}};
    const int rows = static_cast<int>(std::size(cases));
    for (int r = 0; r < rows; ++r) {
        DBFWriteDoubleAttribute(h, r, 0, 86400.0);
        DBFWriteIntegerAttribute(h, r, 1, 1);
        DBFWriteIntegerAttribute(h, r, 2, 0);
        DBFWriteIntegerAttribute(h, r, 3, 1);
        DBFWriteIntegerAttribute(h, r, 4, 0);
        DBFWriteDoubleAttribute(h, r, 5, cases[r].reference);
        DBFWriteStringAttribute(h, r, 6, cases[r].map);
    }
    DBFClose(h);
    int32_t status = -1;
    GEOISOL::readMapList(list.string(), false, status);
    ASSERT_EQ(status, 0) << shown();
    ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), std::size(cases));
    EXPECT_TRUE(GEOISOL::TLVISOLDATA.skipped.empty());
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& e = GEOISOL::TLVISOLDATA.entries[k];
        SCOPED_TRACE(cases[k].map);
        EXPECT_EQ(FIXEDTEXT::trimRight(e.mapName), cases[k].map);
        EXPECT_EQ(FIXEDTEXT::trimRight(e.name), "h_86400");
        EXPECT_EQ(FIXEDTEXT::trimRight(e.referenceName), cases[k].referenceName);
        EXPECT_EQ(e.referenceTime, cases[k].referenceTime);
    }
}

// A difference map: the heads of 1 July 2020 minus those of 1 January
// 2020. The pipeline contours, element by element, the difference of the
// two head arrays that the series loaded from their files (which are read
// here once more, on their own, for the check), and the map's line layer
// is written under the name of both results.
TEST_F(ExampleSeries, ADifferenceMapIsTheDifferenceOfTheTwoHeadArrays) {
    // The two saved results, read on their own.
    std::vector<float> july, january;
    for (auto [file, values] : {std::pair{"h_202007.01", &july}, std::pair{"h_202001.01", &january}}) {
        std::string name(8, ' ');
        int32_t status = 0;
        MEMIN(name, (project_ / "save" / file).string(), status);
        ASSERT_EQ(status, 0) << file;
        *values = arrayValues(name);
        MEMDEL(MEMNR(name), status);
    }
    ASSERT_EQ(july.size(), january.size());
    ASSERT_FALSE(july.empty());
    writeMapList(table(), {{"20200701", 1, "20200101", "", ""}});
    watched().clear();
    GEOISOL::TOOLSTATE.pipeline = watchingPipeline;
    int32_t status = -1;
    runSeries(status);
    GEOISOL::TOOLSTATE.pipeline = GEOISOL::ISOIPR;
    ASSERT_EQ(status, 0) << shown();
    ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 1u) << shown();
    EXPECT_EQ(FIXEDTEXT::trimRight(GEOISOL::TLVISOLDATA.entries[0].referenceName), "h_202001.01");
    ASSERT_EQ(watched().size(), 1u) << shown() << GEOISOL::TLVISOLDATA.entries[0].referenceTime;
    const Watched& w = watched()[0];
    EXPECT_EQ(w.first.substr(0, 8), "h_202007");
    EXPECT_EQ(w.second.substr(0, 8), "h_202001");
    EXPECT_EQ(w.field, july) << "the field the series loaded";
    EXPECT_EQ(w.reference, january) << "the reference the series loaded";
    ASSERT_GE(w.values.size(), july.size());
    size_t compared = 0;
    for (size_t e = 0; e < july.size(); ++e) {
        if (july[e] < -5e37f || january[e] < -5e37f || std::fabs(july[e]) > 1e37f || std::fabs(january[e]) > 1e37f)
            continue;
        EXPECT_FLOAT_EQ(w.values[e], july[e] - january[e]) << e;
        ++compared;
    }
    EXPECT_GT(compared, july.size() / 2);
    bool written = false;
    for (const auto& entry : fs::directory_iterator(project_ / "isoline"))
        written = written || (entry.path().filename().string().starts_with("h20200701_m01_h_20200101") &&
                              entry.path().extension() == ".lin");
    EXPECT_TRUE(written) << "the difference map's line layer";
}

// A difference map of a result against itself (the heads of 1 July 2020
// minus the same heads: 0 in every cell) has no contour line and writes no
// file: the closing box names its row, the map and its reference, and the
// reason, the field 0 everywhere; the other row's map (the difference of
// July and January, which varies) is saved.
TEST_F(ExampleSeries, AZeroDifferenceMapNamesItsReferenceAndWhyItWroteNoFile) {
    writeMapList(table(), {{"20200701", 1, "20200701", "", ""}, {"20200701", 1, "20200101", "", ""}});
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 isoline map saved")) << shown();
    EXPECT_TRUE(boxShown("Row 1: the difference map of h_202007.01 and its reference h_202007.01 wrote no file: "
                         "no contour line, the field is 0 everywhere"))
        << shown();
    EXPECT_FALSE(boxShown("Row 2:")) << shown();
}

// A row whose levels (120 m to 130 m every 5 m) all lie above the heads of
// the example (its own range, 96.1 m to 99.9 m, crosses them) draws no
// line: it writes no map, is not counted as saved, and the closing box
// names its row and the heads' range, which holds 96.1 to 99.9 and ends
// below the lowest level.
TEST_F(ExampleSeries, ARowWhoseLevelsMissTheHeadsNamesTheirRange) {
    const fs::path list = project_ / "High" / "examimas.dbf";
    fs::create_directories(list.parent_path());
    fs::copy_file(table(), list, fs::copy_options::overwrite_existing);
    damage::setField(list, 1, "HMIN", "120.00");
    damage::setField(list, 1, "HMAX", "130.00");
    damage::setField(list, 1, "DH", "5.00");
    cancel();
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::TLVISOL(list.string(), w1, w2, 1500000, status);
    EXPECT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("0 isoline maps saved")) << shown();
    EXPECT_TRUE(boxShown("Row 1: the map of ")) << shown();
    const std::string said = " wrote no file: no contour level lies between ";
    std::string text;
    for (const std::string& t : boxTexts())
        if (const size_t at = t.find(said); at != std::string::npos) text = t.substr(at + said.size());
    ASSERT_FALSE(text.empty()) << shown();
    double low = 0.0, high = 0.0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%lf and %lf", &low, &high), 2) << text;
    EXPECT_LE(low, 96.1);
    EXPECT_GE(high, 99.9);
    EXPECT_LT(high, 120.0);
}

// A list of three rows, of which two give a map without a contour line:
// the series counts the one map that has lines and names the others in
// its closing box with the reason, writing no file of theirs. Row 1 maps
// a plane over the example's elements, h = 98 + 0.0005 (x - 4593000) -
// 0.0003 (y - 5713000), in the window x 4592300 to 4593700, y 5712300 to
// 5713700, levels 97.5 to 98.5 every 0.2 m: by hand the plane runs from
// 97.44 to 98.56 m there, so all six levels are drawn, every point of a
// line lies on the plane, and on y = 5713000 the levels 97.7, 97.9, 98.1
// and 98.3 cross at x = 4593000 + (level - 98) / 0.0005, that is 4592400,
// 4592800, 4593200 and 4593600. Row 2 has the window x 4700000 to
// 4701000, y 5700000 to 5701000, east of the model (which ends at x
// 4596000). Row 3 maps a field of 98 m everywhere with the levels 96 to
// 100 every 0.25 m: 98 is one of them, yet a constant field has no line.
TEST_F(ExampleSeries, MapsWithoutAContourLineAreNamedWithTheirReasonAndNotCounted) {
    const fs::path save = project_ / "save";
    const std::vector<double> topology = SAVEDARRAY::values(save / "topology");
    const size_t n = SAVEDARRAY::values(save / "h_202007.01").size();
    ASSERT_GT(n, 0u);
    const size_t width = topology.size() / n;
    ASSERT_EQ(width * n, topology.size());
    ASSERT_GE(width, 6u);
    auto plane = [](double x, double y) { return 98.0 + 0.0005 * (x - 4593000.0) - 0.0003 * (y - 5713000.0); };
    // The results as the engine saves them: the header of the heads of 1
    // July 2020 (1024 bytes), then one 4-byte real per element.
    auto writeResult = [&](const char* name, const std::vector<float>& values) {
        std::string bytes = slurp(save / "h_202007.01");
        ASSERT_GE(bytes.size(), 1024 + 4 * values.size());
        std::memcpy(bytes.data() + 1024, values.data(), 4 * values.size());
        std::ofstream(save / name, std::ios::binary) << bytes;
        const std::vector<double> back = SAVEDARRAY::values(save / name);
        ASSERT_EQ(back.size(), values.size());
        for (size_t e = 0; e < values.size(); ++e) ASSERT_EQ(back[e], static_cast<double>(values[e])) << name << e;
    };
    std::vector<float> planeValues(n), constant(n, 98.0f);
    for (size_t e = 0; e < n; ++e)
        planeValues[e] = static_cast<float>(plane(topology[width * e + 4], topology[width * e + 5]));
    writeResult("hcplane", planeValues);
    writeResult("hconst", constant);
    struct ListRow {
        const char* date;
        std::array<double, 4> window;  // 0: the model's extent
        std::array<double, 3> levels;  // lowest, highest, step
        const char* mapName;
        const char* result;
    };
    const ListRow rows[] = {
        {"", {4592300.0, 4593700.0, 5712300.0, 5713700.0}, {97.5, 98.5, 0.2}, "plane", "hcplane"},
        {"20200701", {4700000.0, 4701000.0, 5700000.0, 5701000.0}, {96.0, 100.0, 0.25}, "outside", ""},
        {"", {0.0, 0.0, 0.0, 0.0}, {96.0, 100.0, 0.25}, "const", "hconst"},
    };
    DBFHandle h = DBFCreate(table().c_str());
    ASSERT_NE(h, nullptr);
    DBFAddNativeFieldType(h, "DATUM", 'D', 8, 0);
    DBFAddField(h, "MGWL", FTInteger, 3, 0);
    DBFAddField(h, "ISOTHEMA", FTInteger, 3, 0);
    for (const char* f : {"XMIN", "XMAX", "YMIN", "YMAX"}) DBFAddField(h, f, FTDouble, 12, 2);
    for (const char* f : {"HMIN", "HMAX", "DH"}) DBFAddField(h, f, FTDouble, 8, 2);
    DBFAddField(h, "LIN", FTInteger, 1, 0);
    DBFAddField(h, "TLV", FTInteger, 1, 0);
    DBFAddField(h, "FNAME", FTString, 32, 0);
    DBFAddField(h, "HEXTNAME", FTString, 24, 0);
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
        const ListRow& row = rows[r];
        std::string date = FIXEDTEXT::fit(row.date, 8);
        DBFWriteAttributeDirectly(h, r, 0, date.data());
        DBFWriteIntegerAttribute(h, r, 1, 1);
        DBFWriteIntegerAttribute(h, r, 2, 0);
        for (int k = 0; k < 4; ++k) DBFWriteDoubleAttribute(h, r, 3 + k, row.window[static_cast<size_t>(k)]);
        for (int k = 0; k < 3; ++k) DBFWriteDoubleAttribute(h, r, 7 + k, row.levels[static_cast<size_t>(k)]);
        DBFWriteIntegerAttribute(h, r, 10, 1);
        DBFWriteIntegerAttribute(h, r, 11, 0);
        DBFWriteStringAttribute(h, r, 12, row.mapName);
        DBFWriteStringAttribute(h, r, 13, row.result);
    }
    DBFClose(h);
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 isoline map saved")) << shown();
    EXPECT_FALSE(boxShown("Row 1:")) << shown();
    EXPECT_TRUE(boxShown("Row 2: the map of h_202007.01 wrote no file: no contour line, its window lies outside "
                         "the model"))
        << shown();
    EXPECT_TRUE(boxShown("Row 3: the map of hconst wrote no file: no contour line, the field is 98 everywhere"))
        << shown();
    for (const auto& entry : fs::directory_iterator(project_ / "isoline")) {
        const std::string stem = entry.path().stem().string();
        EXPECT_TRUE(stem != "outside" && stem != "const") << entry.path();
    }
    // The plane's lines.
    const LineFile f = readLineFile((project_ / "isoline" / "plane.lin").string());
    std::set<float> drawn;
    std::map<float, std::vector<double>> crossings;  // x where a line crosses y = 5713000
    bool inLines = false;
    for (const LineElement& e : f.elements) {
        if (e.kind == -1) {
            inLines = FIXEDTEXT::trimRight(e.text) == "Contour lines";
            continue;
        }
        if (!inLines || e.value < -1e37f) continue;
        drawn.insert(e.value);
        for (size_t k = 0; k < e.x.size(); ++k) {
            EXPECT_NEAR(plane(e.x[k], e.y[k]), e.value, 1e-3) << e.x[k] << ", " << e.y[k];
            if (k == 0) continue;
            const double y0 = e.y[k - 1] - 5713000.0, y1 = e.y[k] - 5713000.0;
            if ((y0 < 0.0) != (y1 < 0.0))
                crossings[e.value].push_back(e.x[k - 1] + (e.x[k] - e.x[k - 1]) * y0 / (y0 - y1));
        }
    }
    EXPECT_EQ(drawn, (std::set<float>{97.5f, 97.7f, 97.9f, 98.1f, 98.3f, 98.5f}));
    const std::map<float, double> byHand = {{97.7f, 4592400.0}, {97.9f, 4592800.0}, {98.1f, 4593200.0},
                                            {98.3f, 4593600.0}};
    for (const auto& [level, x] : byHand) {
        SCOPED_TRACE(level);
        ASSERT_EQ(crossings[level].size(), 1u);
        EXPECT_NEAR(crossings[level][0], x, 2.0);
    }
}

// Only results inside the simulated period, when the user asks for that:
// the run's highest heads (hmax, a result named by the row instead of a
// date, whose time is 0, long before the run's period, which begins on 1
// January 2019) are passed over, the closing box naming their row, the
// heads of 1 July 2020 are mapped; without the filter both are.
TEST_F(ExampleSeries, TheSimulatedPeriodFilterPassesOverResultsOutsideIt) {
    writeMapList(table(), {{"", 1, "", "highest", "hmax"}, {"20200701", 1, "", "", ""}});
    for (const bool filter : {true, false}) {
        SCOPED_TRACE(filter ? "the simulated period only" : "every result");
        for (const char* f : {"highest.lin", "h20200701_m01.lin"}) fs::remove(project_ / "isoline" / f);
        if (filter)
            ok();  // "Consider results only within simulation time?" yes
        else
            cancel();
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::TLVISOL("", w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << shown();
        ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 2u);
        EXPECT_EQ(FIXEDTEXT::trimRight(GEOISOL::TLVISOLDATA.entries[0].name), "hmax");
        EXPECT_EQ(GEOISOL::TLVISOLDATA.entries[0].time, 0.0f);
        EXPECT_EQ(GEOISOL::TLVISOLDATA.periodFilter, filter);
        EXPECT_EQ(fs::exists(project_ / "isoline" / "highest.lin"), !filter) << shown();
        EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01.lin"));
        EXPECT_EQ(GEOISOL::TLVISOLDATA.mapsSaved, filter ? 1 : 2);
        EXPECT_EQ(boxShown("Row 1: the result hmax lies outside the simulated period"), filter) << shown();
        screen_->boxes.clear();
    }
}

// The running mean of the heads (hqu, named by the row) holds the weight of
// the mean after the heads, one value more than the run's elements: its map
// is drawn from the heads alone, as the map of a date after it, and no
// "Topology does not match" ends the series. Every contour level of the
// mean map lies between the lowest and the highest mean head of the file
// (its last value, the weight, left out).
TEST_F(ExampleSeries, TheRunningMeanOfTheHeadsIsMappedWithoutItsWeight) {
    const fs::path hqu = project_ / "save" / "hqu";
    ASSERT_TRUE(fs::exists(hqu));
    std::vector<double> mean = SAVEDARRAY::values(hqu);
    ASSERT_GE(mean.size(), 2u);
    mean.pop_back();  // the weight of the mean
    double low = 1e30, high = -1e30;
    for (double v : mean)
        if (std::abs(v) < 1e30) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    ASSERT_LT(low, high);
    writeMapList(table(), {{"", 1, "", "mean", "hqu"}, {"20200701", 1, "", "", ""}});
    for (const char* f : {"mean.lin", "h20200701_m01.lin"}) fs::remove(project_ / "isoline" / f);
    cancel();  // every result
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::TLVISOL("", w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_EQ(GEOISOL::TLVISOLDATA.mapsSaved, 2);
    EXPECT_TRUE(boxShown("2 isoline maps saved")) << shown();
    ASSERT_TRUE(fs::exists(project_ / "isoline" / "mean.lin")) << shown();
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01.lin")) << shown();
    const LineFile f = readLineFile((project_ / "isoline" / "mean.lin").string());
    int32_t lines = 0;
    for (const LineElement& e : f.elements) {
        if (e.kind != 0 || e.np < 2 || std::abs(e.value) > 1e30f) continue;
        ++lines;
        EXPECT_GE(e.value, low - 1e-3) << e.value;
        EXPECT_LE(e.value, high + 1e-3) << e.value;
    }
    EXPECT_GT(lines, 1) << shown();
}

// The map list as a user extends it with GDAL: rows of four kinds written
// first (two results of the run, one the run never saved, a template row),
// then a column refdat added by "ogrinfo -sql ALTER TABLE ... ADD COLUMN",
// which fills it with "00000000" in every row. A date of zeros is no date:
// the two results give their plain maps (each a line layer and a graphic
// file, counted once: "2 isoline maps saved"), and the closing box names
// the two rows that gave none, with their reasons.
TEST_F(ExampleSeries, AMapListEditedByGdalGivesEveryMap) {
    ASSERT_TRUE(OGRINFO::available());
    const fs::path list = project_ / "gdal" / "examimas.dbf";
    fs::create_directories(list.parent_path());
    writeMapList(list,
                 {{"20200701", 1, "", "", ""},
                  {"20200101", 3, "", "", ""},
                  {"20150315", 1, "", "", ""},
                  {"20200701", 2, "", "", ""}},
                 false, true, {"", "", "", "Muster"});
    ASSERT_TRUE(OGRINFO::sql(list, "ALTER TABLE examimas ADD COLUMN refdat date", project_ / "gdal" / "ogrinfo.txt"))
        << slurp(project_ / "gdal" / "ogrinfo.txt");
    // What GDAL left in the new column, read by shapelib.
    {
        DBFHandle h = DBFOpen(list.c_str(), "rb");
        ASSERT_NE(h, nullptr);
        const int f = DBFGetFieldIndex(h, "REFDAT");
        ASSERT_GE(f, 0);
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const std::string v = DBFReadStringAttribute(h, r, f);
            EXPECT_TRUE(v.find_first_not_of("0 ") == std::string::npos) << r << " " << v;
        }
        DBFClose(h);
    }
    for (const char* f : {"h20200701_m01.lin", "h20200701_m01.tlv", "h20200101_m03.lin", "h20200101_m03.tlv"})
        fs::remove(project_ / "isoline" / f);
    cancel();  // every result
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::TLVISOL(list.string(), w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << shown();
    ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 3u);
    for (const GEOISOL::MapEntry& e : GEOISOL::TLVISOLDATA.entries) {
        EXPECT_TRUE(FIXEDTEXT::isBlank(e.referenceName)) << e.name;
        EXPECT_LT(e.referenceTime, -5e37f) << e.name;
    }
    for (const char* f : {"h20200701_m01.lin", "h20200701_m01.tlv", "h20200101_m03.lin", "h20200101_m03.tlv"})
        EXPECT_TRUE(fs::exists(project_ / "isoline" / f)) << f << "\n" << shown();
    EXPECT_EQ(GEOISOL::TLVISOLDATA.mapsSaved, 2);
    EXPECT_TRUE(boxShown("2 isoline maps saved")) << shown();
    EXPECT_TRUE(boxShown("Row 3: the result h_201503.15 is not in the save folder")) << shown();
    EXPECT_TRUE(boxShown("Row 4: a template row")) << shown();
    // In the order of the table: the missing result of row 3 (found when
    // the maps are made) before the template row 4 (found when the list is
    // read).
    bool ordered = false;
    for (const std::string& t : boxTexts()) {
        const size_t three = t.find("Row 3:"), four = t.find("Row 4:");
        if (three != std::string::npos && four != std::string::npos) ordered = three < four;
    }
    EXPECT_TRUE(ordered) << shown();
}

// A map whose rows give no extent takes the cut-out that the contour map
// tool keeps in save/clipsave.dat (the plan limits a user chose last), and
// the closing box says so; without that file it takes the older binary
// save/clipsave, and the box names that file; without either the map takes
// the model's extent and the box says nothing of it. The map's frame, read
// back from its line file, is that extent.
TEST_F(ExampleSeries, AMapWithoutAnExtentOfItsOwnSaysItTookTheCutOut) {
    const fs::path lin = project_ / "isoline" / "h20200701_m01.lin";
    const fs::path cutout = project_ / "save" / "clipsave.dat";
    fs::remove(cutout);
    auto frameOf = [&](std::array<double, 4>& box) {
        const LineFile f = readLineFile(lin.string());
        ASSERT_FALSE(f.elements.empty());
        const LineElement& e = f.elements.front();
        ASSERT_EQ(e.np, 5);
        box = {*std::min_element(e.x.begin(), e.x.end()), *std::max_element(e.x.begin(), e.x.end()),
               *std::min_element(e.y.begin(), e.y.end()), *std::max_element(e.y.begin(), e.y.end())};
    };
    auto saidCutout = [&] {
        for (const std::string& t : boxTexts())
            if (t.find("1 isoline map saved, 1 in the extent of save/clipsave.dat") != std::string::npos) return true;
        return false;
    };
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 isoline map saved")) << shown();
    EXPECT_FALSE(saidCutout()) << shown();
    std::array<double, 4> model{};
    frameOf(model);
    // A cut-out a kilometre inside the model on every side.
    const std::array<double, 4> inner = {model[0] + 1000.0, model[1] - 1000.0, model[2] + 1000.0, model[3] - 1000.0};
    char text[200];
    std::snprintf(text, sizeof text, "*   xmin    xmax\n%.3f %.3f\n*   ymin    ymax\n%.3f %.3f\n", inner[0], inner[1],
                  inner[2], inner[3]);
    std::ofstream(cutout) << text;
    fs::remove(lin);
    status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(saidCutout()) << shown();
    std::array<double, 4> shownBox{};
    frameOf(shownBox);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(shownBox[k], inner[k], 1e-3) << k;
    // The older binary file alone: two kilometres inside on every side,
    // whole metres (exact in its reals).
    fs::remove(cutout);
    const std::array<float, 4> old = {static_cast<float>(std::round(model[0]) + 2000.0),
                                      static_cast<float>(std::round(model[1]) - 2000.0),
                                      static_cast<float>(std::round(model[2]) + 2000.0),
                                      static_cast<float>(std::round(model[3]) - 2000.0)};
    std::ofstream(project_ / "save" / "clipsave", std::ios::binary | std::ios::trunc) << OLDCUTOUT::bytes(old);
    fs::remove(lin);
    status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    // The closing box of this run, the last one shown.
    ASSERT_FALSE(boxTexts().empty());
    const std::string last = boxTexts().back();
    EXPECT_NE(last.find("1 isoline map saved, 1 in the extent of save/clipsave"), std::string::npos) << shown();
    EXPECT_EQ(last.find("save/clipsave.dat"), std::string::npos) << shown();
    frameOf(shownBox);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(shownBox[k], old[k], 1e-3) << k;
}

// A map whose rows give a window (xmin ... ymax of the map list) is drawn
// in that window, as the engine's contour job of the row draws it: the
// frame of its line file is the window, also with the cut-out file there.
TEST_F(ExampleSeries, AMapOfAWindowIsDrawnInItsWindow) {
    const fs::path lin = project_ / "isoline" / "h20200701_m01.lin";
    std::ofstream(project_ / "save" / "clipsave.dat")
        << "*   xmin    xmax\n4590000.000 4593000.000\n*   ymin    ymax\n5710000.000 5713000.000\n";
    const std::array<double, 4> window = {4590950.0, 4592100.0, 5710405.0, 5711625.0};
    DBFHandle h = DBFCreate(table().c_str());
    ASSERT_NE(h, nullptr);
    DBFAddNativeFieldType(h, "DATUM", 'D', 8, 0);
    DBFAddField(h, "MGWL", FTInteger, 3, 0);
    DBFAddField(h, "ISOTHEMA", FTInteger, 3, 0);
    for (const char* f : {"XMIN", "XMAX", "YMIN", "YMAX"}) DBFAddField(h, f, FTDouble, 12, 2);
    DBFAddField(h, "LIN", FTInteger, 1, 0);
    DBFAddField(h, "TLV", FTInteger, 1, 0);
    std::string date = "20200701";
    DBFWriteAttributeDirectly(h, 0, 0, date.data());
    DBFWriteIntegerAttribute(h, 0, 1, 1);
    DBFWriteIntegerAttribute(h, 0, 2, 0);
    for (int k = 0; k < 4; ++k) DBFWriteDoubleAttribute(h, 0, 3 + k, window[static_cast<size_t>(k)]);
    DBFWriteIntegerAttribute(h, 0, 7, 1);
    DBFWriteIntegerAttribute(h, 0, 8, 0);
    DBFClose(h);
    fs::remove(lin);
    int32_t status = -1;
    runSeries(status);
    ASSERT_EQ(status, 0) << shown();
    EXPECT_TRUE(boxShown("1 isoline map saved")) << shown();
    EXPECT_FALSE(boxShown("in the extent of save/clipsave.dat")) << shown();
    const LineFile f = readLineFile(lin.string());
    ASSERT_FALSE(f.elements.empty());
    const LineElement& e = f.elements.front();
    ASSERT_EQ(e.np, 5);
    const std::array<double, 4> frame = {*std::min_element(e.x.begin(), e.x.end()), *std::max_element(e.x.begin(), e.x.end()),
                                         *std::min_element(e.y.begin(), e.y.end()), *std::max_element(e.y.begin(), e.y.end())};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(frame[k], window[k], 1e-3) << k;
}

// An existence question that fails is no missing file: a result whose name
// in the save folder is a link to itself cannot be asked about (too many
// links); the series ends with TALVERON 20 naming it, the map of the row
// before it written, the rows after it not, and no count of maps.
TEST_F(ExampleSeries, AFailingFileCheckEndsTheSeries) {
    writeMapList(table(), {{"20200701", 1, "", "", ""}, {"20150315", 1, "", "", ""}, {"20200101", 3, "", "", ""}});
    const fs::path loop = project_ / "save" / "h_201503.15";
    fs::create_symlink(loop, loop);
    for (const char* f : {"h20200701_m01.lin", "h20200101_m03.lin"}) fs::remove(project_ / "isoline" / f);
    int32_t status = -1;
    runSeries(status);
    fs::remove(loop);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read:")) << shown();
    EXPECT_TRUE(boxShown("h_201503.15")) << shown();
    EXPECT_FALSE(boxShown("is not in the save folder")) << shown();
    EXPECT_FALSE(boxShown("isoline maps saved") || boxShown("isoline map saved")) << shown();
    EXPECT_TRUE(fs::exists(project_ / "isoline" / "h20200701_m01.lin"));
    EXPECT_FALSE(fs::exists(project_ / "isoline" / "h20200101_m03.lin"));
    const auto names = tracebackNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "tlvisol"), names.end());
}

// Rows of the map list that the engine's contour jobs refuse: the command
// line run ends with a failure that names the row and the field, and
// writes no map of the row (the isoline folder and the table as they were).
TEST_F(ExampleSeries, RowsOutsideTheirRangesAreRefusedByNameAndWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> fields;  // field, text
        const char* field;  // the field as the message names it
        const char* shown = ": no map";  // a further part of the message
    };
    const Case cases[] = {
        // The model has 3 layers: the range shown ends at 3.
        {"layer beyond the model's 3", {{"MGWL", "999"}}, "MGWL", "outside 0.00000E+00 to 3.00000E+00"},
        // (A row of layer 0 and theme 0 is no map at all and is passed over.)
        {"theme -1 of layer 0", {{"MGWL", "0"}, {"ISOTHEMA", "-1"}}, "ISOTHEMA"},
        {"layer -1", {{"MGWL", "-1"}}, "MGWL"},
        {"lowest level above the highest", {{"HMIN", "99.90"}, {"HMAX", "96.10"}}, "HMAX"},
        {"a step of 1e-30", {{"DH", "1.0E-30"}}, "DH"},
        {"a highest level of 1e38", {{"HMAX", "1.0E+38"}}, "HMAX"},
        {"levels of -1e30 to 1e30", {{"HMIN", "-1.0E+30"}, {"HMAX", "1.0E+30"}}, "HMIN"},
        // A corner beyond the 4-byte reals, named as the table holds it.
        {"a window corner of 1e300", {{"XMIN", "1.0E+300"}}, "XMIN", "1.00000E+300, outside"},
        {"a window corner of -1e300", {{"YMAX", "-1.0E+300"}}, "YMAX", "-1.0000E+300, outside"},
        {"31 February", {{"DATUM", "20200231"}}, "DATUM", "which does not exist"},
        // A window of a centimetre, as the engine refuses it: the least
        // width is a metre.
        {"a window of 1 cm", {{"XMIN", "4590000.00"}, {"XMAX", "4590000.01"}}, "XMAX",
         "outside 4.59000E+06 to 1.00000E+09"},
    };
    const fs::path isoline = project_ / "isoline";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path list = project_ / "Damaged" / "examimas.dbf";
        fs::create_directories(list.parent_path());
        fs::copy_file(table(), list, fs::copy_options::overwrite_existing);
        for (const auto& [field, text] : c.fields) damage::setField(list, 1, field, text);
        const std::string listBytes = slurp(list);
        const auto before = damage::snapshot(isoline);
        std::string output;
        EXPECT_NE(runProgramAlone({TALVERON_PROGRAM, "Tlvisol", list.string()}, project_, output), 0) << output;
        EXPECT_NE(output.find("Row 1 of the map list"), std::string::npos) << output;
        const std::string field = "the field " + std::string(c.field) + " holds";
        EXPECT_NE(output.find(field), std::string::npos) << output;
        EXPECT_NE(output.find(c.shown), std::string::npos) << output;
        EXPECT_EQ(output.find("isoline maps saved"), std::string::npos) << output;
        EXPECT_EQ(output.find("isoline map saved"), std::string::npos) << output;
        EXPECT_TRUE(damage::snapshot(isoline) == before) << "the isoline folder changed";
        EXPECT_TRUE(slurp(list) == listBytes);
    }
}

// A row that maps a result by name (hextname, no date) needs a name that the
// contour pipeline knows by its first characters: one of none ("hplane")
// refuses the list while it is read, naming the row, the name and the
// prefixes (GEOISOL 611), as a row outside its ranges; from the command
// line with exit code 1 and nothing written. A row with a date maps the
// result of its date and its hextname is not looked at.
TEST_F(ExampleSeries, AResultNamedWithoutAFieldPrefixIsRefusedByRow) {
    struct Case {
        const char* date;
        const char* name;
        bool refused;
    };
    const Case cases[] = {
        {"", "hplane", true},   {"", "xyz", true},     {"", "pavge", true},     {"", "h", true},
        {"", "hmax_run", false}, {"", "h_365", false},  {"", "r1100", false},    {"", "rp1100", false},
        {"", "q_flow", false},   {"", "pavgel", false}, {"", "zs", false},       {"", "hoax", false},
        {"", "heax", false},     {"", "zu", false},     {"", "zo", false},       {"", "hc0001", false},
        {"", "hq", false},       {"", "hw1", false},    {"20200701", "hplane", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.name);
        ERRORLOGMOD::reset();
        TLV::useToolboxMessages();  // in message boxes, as in the program
        const size_t boxesBefore = boxTexts().size();
        // The words of the boxes of this case, each run of blanks as one.
        auto said = [&](const std::string& words) {
            const std::vector<std::string> texts = boxTexts();
            for (size_t b = boxesBefore; b < texts.size(); ++b) {
                std::string t;
                for (const char ch : texts[b])
                    if (ch != ' ' || (!t.empty() && t.back() != ' ')) t.push_back(ch);
                if (t.find(words) != std::string::npos) return true;
            }
            return false;
        };
        const fs::path list = project_ / "named.dbf";
        writeMapList(list, {{"20200701", 1, "", "", ""}, {c.date, 1, "", "", c.name}});
        int32_t status = 0;
        GEOISOL::readMapList(list.string(), true, status);
        if (c.refused) {
            EXPECT_GT(status, 0);
            EXPECT_TRUE(GEOISOL::TLVISOLDATA.entries.empty());
            EXPECT_TRUE(said("Error: Row 2 of the map list: HEXTNAME " + std::string(c.name) +
                             " has no prefix of h_ hc hm hq hw ho he zu zo zs pavgel r q: " +
                             list.string().substr(0, 64)))
                << shown();
        } else {
            EXPECT_EQ(status, 0) << shown();
            ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 2u);
            EXPECT_EQ(FIXEDTEXT::trimRight(GEOISOL::TLVISOLDATA.entries[1].name),
                      *c.date != 0 ? std::string("h_202007.01") : std::string(c.name));
        }
    }
    // Every prefix the message lists is one the pipeline knows.
    std::istringstream prefixes(GEOISOL::kFieldPrefixes);
    int listed = 0;
    for (std::string p; prefixes >> p; ++listed) EXPECT_NE(GEOISOL::fieldSubject(p + "1"), 0) << p;
    EXPECT_EQ(listed, 13);

    // From the command line: exit code 1, the row named, no map saved, the
    // folder of the maps as it was (the first row's map is not made either).
    const fs::path list = project_ / "Named" / "examimas.dbf";
    fs::create_directories(list.parent_path());
    writeMapList(list, {{"20200701", 1, "", "", ""}, {"", 1, "", "", "hplane"}});
    const fs::path isoline = project_ / "isoline";
    const auto before = damage::snapshot(isoline);
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvisol", list.string()}, project_, output), 1) << output;
    EXPECT_NE(output.find("2 of the map list: HEXTNAME hplane"), std::string::npos) << output;
    EXPECT_EQ(output.find("saved"), std::string::npos) << output;
    EXPECT_TRUE(damage::snapshot(isoline) == before) << "the isoline folder changed";
}

// The contour-output settings saved where the project has no isoline/ yet
// (OK with "Save changes", ticked because there is no file, makes the
// folder) are those the engine's contour job of the next run takes: path
// lines in colour 5 (the example's own file has 3, the engine's defaults
// 0) labelled with their times saved, the run's map of the row draws the
// start of each of its 14 particles in colour 5 and labels the isochrones
// with the days from the particles' start on 1 January 2020 to the first
// of February and of March, 31 and 60 (2020 is a leap year).
TEST_F(ExampleSeries, TheSettingsSavedIntoANewIsolineFolderAreTheEnginesNextRun) {
    fs::remove_all(project_ / "isoline");
    const fs::path cfg = project_ / "isoline" / "isoline.cfg";
    select(1191, 5);  // colour of the path lines (labelled with their times: ticked already)
    ok();
    OPTDLG::IsolineSettings s;
    s.dimension = "m NHN     ";
    s.arrowLength = 250.0f;
    s.arrowSpacing = 500.0f;
    const std::vector<std::string> heights{"m NHN ", "m HN  "};
    int32_t status = 9;
    OPTDLG::GETISOFE(cfg.string(), heights, 2, s, false, status);
    ASSERT_EQ(status, 0) << shown();
    ASSERT_TRUE(fs::is_directory(project_ / "isoline"));
    const std::string saved = slurp(cfg);
    ASSERT_NE(saved.find("\r\n5       Color pathlines\r\n"), std::string::npos) << saved;
    ASSERT_NE(saved.find("\r\nyes     Inscription pathlines with time\r\n"), std::string::npos) << saved;

    // The engine's run on the project, its input closed.
    std::string output;
    ASSERT_EQ(runProgramAlone({VELDRA_PROGRAM, "run"}, project_, output), 0) << output;
    EXPECT_EQ(slurp(cfg), saved) << "the run keeps the settings as saved";
    const LineFile walk = readLineFile((project_ / "isoline" / "h20200701_m01.wlk").string(), true);
    // The start symbols, labelled with the particles' numbers 1 to 14, in
    // the colour saved; the isochrone markers labelled with their days.
    std::set<std::string> starts, days;
    for (const LineElement& e : walk.elements) {
        if (e.kind != 2) continue;
        const std::string label = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text));
        if (label.ends_with("d")) {
            days.insert(label);
            continue;
        }
        starts.insert(label);
        EXPECT_EQ(e.colour, 5) << "the start of particle " << label;
    }
    std::set<std::string> particles;
    for (int p = 1; p <= 14; ++p) particles.insert(std::to_string(p));
    EXPECT_EQ(starts, particles);
    EXPECT_TRUE(days.count("31d") == 1 && days.count("60d") == 1) << ::testing::PrintToString(days);
}

}  // namespace
