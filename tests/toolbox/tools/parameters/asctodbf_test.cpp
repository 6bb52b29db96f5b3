// Tool Asctodbf and its raster interpolation: values on a raster against
// closed forms (points on the nodes give their values, a node amid four
// symmetric points their mean), the table's header byte for byte and its
// records read back by shapelib, whole runs of text files in LF and CR LF
// form whose table, triangle file and outer contour the measured-values
// tool's own readers open triangulated, and the files refused.
#include <gtest/gtest.h>

#include <cmath>

#include "toolbox/tools/parameters/asctodbf.h"
#include "toolbox/tools/parameters/ippolasc.h"
#include "foundation/formats/lake_files_layout.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/progress_watch.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/base/tlv_caterror.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

TEST(PointOfLine, NumbersOfALine) {
    struct Case {
        const char* line;
        bool read;
        double x, y;
        float v;
    };
    const Case cases[] = {
        {"12,5 7,25 3,5", true, 12.5, 7.25, 3.5f},
        {"4593000.25  5712000.5   97.125", true, 4593000.25, 5712000.5, 97.125f},
        {"1\t2\t3", true, 1, 2, 3},
        {"1 2", true, 1, 2, 0},
        {"1 2 3 and more", true, 1, 2, 3},
        {"1.5e3 -2 4E-1", true, 1500, -2, 0.4f},
        {"1,2,3", false, 0, 0, 0},
        {"x 2 3", false, 0, 0, 0},
        // Stars, a number too wide for its writer's field, are no number.
        {"1 2 *******", false, 0, 0, 0},
        {"******** 2 3", false, 0, 0, 0},
        {"1 **:2 3", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        float v = 0;
        EXPECT_EQ(pointOfLine(c.line, x, y, v), c.read) << c.line;
        if (!c.read) continue;
        EXPECT_DOUBLE_EQ(x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(y, c.y) << c.line;
        EXPECT_FLOAT_EQ(v, c.v) << c.line;
    }
}

TEST(TextLines, LfCrLfAndALastLineWithoutEnd) {
    const std::pair<std::string, int64_t> cases[] = {
        {"1 2 3\n4 5 6\n", 2}, {"1 2 3\r\n4 5 6\r\n", 2}, {"1 2 3\r\n4 5 6", 2}, {"1 2 3\r4 5 6\r", 2}, {"", 0}};
    TestFolder folder("lines");
    for (const auto& [text, lines] : cases) {
        writeContent(folder.path() / "t.txt", text);
        EXPECT_EQ(textLines((folder.path() / "t.txt").string()), lines) << ::testing::PrintToString(text);
    }
    EXPECT_EQ(textLines((folder.path() / "missing.txt").string()), -1);
}

// The record text of a node's values in the table of the header (X and Y
// width characters wide), as the table layer takes it to write.
std::string rasterRecord(double x, double y, float v, int32_t width, const std::string& file) {
    const auto image = rasterTableHeader(width);
    int32_t status = 0;
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), file, 0, status);
    std::string text;
    if (status != 0 || !rasterValues(x, y, v).text(text, 1, file, status)) text = "not written";
    DBASE::DBDISCARD();
    return text;
}

TEST(RasterTable, TheHeaderOfTheMeasuredValuesTool) {
    SUBSYSTEM::resetAll();
    TestFolder folder("raster_record");
    const std::string file = folder.file("raster.dbf");
    const auto h = rasterTableHeader(7);
    ASSERT_EQ(h.size(), size_t{290});
    EXPECT_EQ(h[0], 3);
    EXPECT_EQ(h[8] | (h[9] << 8), 289);
    EXPECT_EQ(h[10] | (h[11] << 8), 41);
    EXPECT_EQ((std::array<int, 3>{h[29], h[30], h[31]}), (std::array<int, 3>{0x10, 0xE1, 0x01}));
    // The Z descriptor: Z, a zero byte, T; type N; address; 7.3; byte 20.
    const unsigned char* z = &h[32 + 64];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(z), 3), std::string("Z\0T", 3));
    EXPECT_EQ(z[11], 'N');
    EXPECT_EQ((std::array<int, 4>{z[12], z[13], z[14], z[15]}), (std::array<int, 4>{0xCF, 0x01, 0x87, 0x13}));
    EXPECT_EQ(z[16], 7);
    EXPECT_EQ(z[17], 3);
    EXPECT_EQ(z[20], 1);
    EXPECT_EQ(h[288], 0x0D);
    EXPECT_EQ(h[289], 0x1A);
    // Records: the value, the missing marker, a value too wide for Z.
    EXPECT_EQ(rasterRecord(1000.5, 2000.4, 12.25f, 7, file), "   1001   2000 12.250   " + std::string(12, ' ') + "101 ");
    EXPECT_EQ(rasterRecord(-0.5, 0, -1e38f, 7, file).substr(0, 24), "     -1      0 -1.000 38");
    EXPECT_EQ(rasterRecord(0, 0, 1234.5f, 7, file).substr(14, 10), "  1.234 +3");
    EXPECT_EQ(rasterRecord(32500000.0, 5650000.0, 1.0f, 8, file).substr(0, 16), "32500000 5650000");
    SUBSYSTEM::resetAll();
}

class Raster : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        resetIppolasc();
        table_ = folder_ / "database" / "raster.dbf";
    }
    // The 3 x 3 raster over (0, 0) - (20, 20) from the points, the radius
    // chosen at its place in the list.
    std::vector<double> interpolate(const std::vector<std::array<double, 3>>& points, int32_t type, int32_t radius) {
        std::vector<double> x, y;
        std::vector<float> z;
        for (const auto& p : points) {
            x.push_back(p[0]);
            y.push_back(p[1]);
            z.push_back(static_cast<float>(p[2]));
        }
        resetIppolasc();
        select(1082, radius);
        ok();
        std::vector<double> xr(4), yr(4);
        std::vector<float> s(9), w(9);
        std::vector<int32_t> c(9);
        int32_t status = -1;
        IPPOLASC(table_.string(), x, y, z, static_cast<int32_t>(x.size()), xr, yr, s, w, c, 3, 3, type, 0, 20, 0, 20,
                 status);
        EXPECT_EQ(status, 0);
        std::vector<double> values;
        for (const auto& r : tooltables::readWithShapelib(table_)) {
            const double v = std::stod(r.at("z"));
            values.push_back(r.at("zexp").empty() ? v : v * std::pow(10.0, std::stod(r.at("zexp"))));
        }
        return values;
    }
    fs::path table_;
};

TEST_F(Raster, ClosedFormsOnAThreeByThreeRaster) {
    // Points on the nodes (radius 1 m, weights 1/r**2): each node its value.
    std::vector<std::array<double, 3>> onNodes;
    std::vector<double> expected;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            onNodes.push_back({10.0 * i, 10.0 * j, 1.0 + i + 10.0 * j});
            expected.push_back(1.0 + i + 10.0 * j);
        }
    EXPECT_EQ(interpolate(onNodes, 2, 1), expected);
    EXPECT_EQ(interpolate(onNodes, 3, 1), expected);
    // Four points symmetric about the middle node, radius 10 m (passes of
    // 1, 2 and 5 m find fewer than three): the middle their mean, an edge
    // node the mean of its two, a corner its one point.
    const std::vector<std::array<double, 3>> four = {{5, 5, 1}, {15, 5, 2}, {5, 15, 3}, {15, 15, 4}};
    for (int32_t type : {1, 2, 3}) {
        const auto v = interpolate(four, type, 4);
        ASSERT_EQ(v.size(), size_t{9});
        EXPECT_NEAR(v[4], 2.5, 1e-3) << type;
        EXPECT_NEAR(v[1], 1.5, 1e-3) << type;
        EXPECT_NEAR(v[0], 1.0, 1e-3) << type;
        EXPECT_NEAR(v[8], 4.0, 1e-3) << type;
    }
    // A node that no point reaches within the radius: the marker.
    const auto lone = interpolate({{0, 0, 7}}, 1, 1);
    EXPECT_EQ(lone[0], 7.0);
    EXPECT_EQ(lone[8], -1e38);
    EXPECT_TRUE(boxSays("database/raster.dbf saved")) << ::testing::PrintToString(boxTexts());
}

TEST_F(Raster, ACancelledRadiusWritesNothingAndIsAskedAgain) {
    cancel();
    std::vector<double> x = {0, 20}, y = {0, 20}, xr(3), yr(3);
    std::vector<float> z = {1, 2}, s(4), w(4);
    std::vector<int32_t> c(4);
    int32_t status = -1;
    IPPOLASC(table_.string(), x, y, z, 2, xr, yr, s, w, c, 2, 2, 1, 0, 20, 0, 20, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(table_));
    EXPECT_EQ(IPPOLASC_STATE.radius, 0);
}

class Asctodbf : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();  // the raster dialog
        openStore(16);
        resetIppolasc();
        fs::create_directories(folder_ / "input");
    }
    // The dialogs of one file: the interpolation type (a choice of the
    // current entry, the first, ends the list itself), the raster's
    // spacings (their first use in the run needs two OKs), the radius.
    void answers(int32_t kind, const std::string& spacing, int32_t radius, bool firstRaster) {
        select(1082, kind);
        if (kind != 1) ok();
        type(1132, spacing);
        type(1133, spacing);
        ok();
        if (firstRaster) ok();
        select(1082, radius);
        ok();
    }
};

TEST_F(Asctodbf, TextFilesInLfAndCrLfFormGiveATriangulatedRaster) {
    // Points on a 100 m square whose value is x + y: the raster of 10 m
    // holds 11 x 11 nodes.
    bool first = true;
    for (const char* end : {"\n", "\r\n"}) {
        std::string text;
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 10; ++i)
                text += std::to_string(4590000 + 10 * i) + " " + std::to_string(5710000 + 10 * j) + "\t" +
                        std::to_string(i + j) + end;
        text += std::string("#eof") + end + "1 2 3" + end;
        const fs::path file = folder_ / "input" / "points.txt";
        writeContent(file, text);
        resetIppolasc();
        answers(2, "10", 1, first);
        first = false;
        int32_t status = -1;
        ASCTODBF(file.string(), status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts()) << window().shownDialogs.size();

        const fs::path table = folder_ / "database" / "points.dbf";
        const auto rows = tooltables::readWithShapelib(table);
        ASSERT_EQ(rows.size(), size_t{121});
        EXPECT_EQ(rows[0].at("x"), "4590000");
        EXPECT_EQ(rows[0].at("y"), "5710000");
        EXPECT_EQ(rows[12].at("x"), "4590010");
        EXPECT_EQ(rows[12].at("y"), "5710010");
        EXPECT_EQ(rows[12].at("z"), "2.000");
        EXPECT_EQ(rows[120].at("z"), "20.000");

        // The measured-values tool opens the table with its triangulation.
        MeasuredRun run;
        run.path = table.string();
        run.dataSet = "points";
        run.capacity = 121 + 100000;
        loadMeasuredPoints(run, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(run.np, 121);
        int32_t code = 16;
        loadTriangulation(run, code, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(code, 16);  // no new triangulation asked for
        EXPECT_EQ(run.triangleCount, 2 * 10 * 10);
        const LineFile con = readLineFile((folder_ / "isoline" / "points.con").string());
        ASSERT_EQ(con.elements.size(), size_t{1});
        EXPECT_EQ(con.elements[0].np, 2 * 11 + 2 * 11 - 3);
        EXPECT_EQ(con.elements[0].x[10], 4590100.0);
        EXPECT_EQ(con.elements[0].y[20], 5710100.0);
        fs::remove(table);
    }
}

TEST_F(Asctodbf, FilesThatGiveNothingOrAreRefused) {
    // All points on one x: no dialog, no output, no message.
    const fs::path line = folder_ / "input" / "line.txt";
    writeContent(line, "5 1 1\r\n5 2 2\r\n5 3 3\r\n");
    select(1082, 1);  // the first entry, the current one: the list ends
    int32_t status = -1;
    ASCTODBF(line.string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(fs::exists(folder_ / "database" / "line.dbf"));
    struct Case {
        const char* what;
        const char* name;
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"a line that does not read", "bad.txt", "1 2 3\r\n1,2,3\r\n", "Error: 1,2,3"},
        {"an empty file", "empty.txt", "", "I/O-error during read:"},
        {"a value of stars", "stars.txt", "1 2 3\r\n4 5 ******\r\n", "Error: 4 5 ******"},
        // A coordinate that no map holds, named with its line.
        {"an x of 1e308", "far.txt", "1 2 3\r\n\r\n1e308 2 3\r\n",
         "A coordinate of record 3 (0: the header) is no number"},
        {"a y beyond 1e9", "wide.txt", "1 2 3\n1 -2e9 3\n", "A coordinate of record 2 (0: the header)"},
        {"a name longer than 16 characters", "points_of_the_year_all.txt", "1 2 3\n4 5 6\n",
         "longer than 16 characters"},
    };
    for (const Case& c : cases) {
        const fs::path file = folder_ / "input" / c.name;
        writeContent(file, c.content);
        CATCLS();
        select(1082, 1);
        ASCTODBF(file.string(), status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_TRUE(boxShown(c.message)) << c.what << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(traceback().back(), "asctodbf") << c.what;
        EXPECT_TRUE(fs::is_empty(folder_ / "database")) << c.what;
    }
}

// A line of a longer file that stops the reading (the fourth of six, when
// the progress window of the reading stands) gives its message, and after
// it the window is out of sight; nothing is written.
TEST_F(Asctodbf, AReadingThatStopsClosesItsProgressWindow) {
    struct Case {
        const char* what;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"a line that does not read", "1,2,3", "Error: 1,2,3"},
        {"a coordinate that no map holds", "1e308 2 3", "A coordinate of record 4 (0: the header) is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder_ / "input" / "stop.txt";
        writeContent(file, std::string("1 2 3\r\n4 5 6\r\n7 8 9\r\n") + c.line + "\r\n10 11 12\r\n13 14 15\r\n");
        CATCLS();
        screen().boxes.clear();
        MovingStopwatch stopwatch;
        select(1082, 1);
        int32_t status = -1;
        ASCTODBF(file.string(), status);
        EXPECT_EQ(status, 1);
        expectProgressGoneAfter(screen(), c.message);
        EXPECT_TRUE(fs::is_empty(folder_ / "database"));
    }
}

}  // namespace
