// The ArcInfo line export: names and line numbers (a table of cases); a
// line graphics file exported through the limits dialog and read back by
// an independent reader of the generate layout and, where this GDAL has
// it, by GDAL's ARCGEN driver (ogrinfo); lines cut by the limits; a
// graphic of its frame alone; an old output replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/graphics/isoblk.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/proj_cs2cs.h"
#include "toolbox/tools/gis/tlvtoarc.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kSlots = 4000;

// One line of a generate file as its layout defines it: an id line, point
// lines of two numbers, "END"; the file ends with a second "END".
struct ArcLine {
    long long id = 0;
    std::vector<std::pair<double, double>> points;
};
struct ArcFile {
    std::vector<ArcLine> lines;
    bool finalEnd = false;
};
ArcFile readArc(const fs::path& file) {
    ArcFile f;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inLine = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream s(line);
        std::string first;
        s >> first;
        if (first == "END") {
            if (inLine)
                inLine = false;
            else
                f.finalEnd = true;
            continue;
        }
        EXPECT_FALSE(f.finalEnd) << "text after the final END: " << line;
        if (!inLine) {
            f.lines.push_back({std::stoll(first), {}});
            inLine = true;
        } else {
            double y = 0;
            s >> y;
            f.lines.back().points.push_back({std::stod(first), y});
        }
    }
    return f;
}

class TlvToArc : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        openStore();
        int32_t index = 0, status = 0;
        MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
        MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
    }
    // A map in zone 4 with eight-digit eastings: frame, two contours, two
    // lines without value, an area and a text.
    fs::path writeMap(const std::string& name) {
        const fs::path file = folder_ / "isoline" / name;
        writeContent(file,
                     "    5   1 -1.00000E+38   1   0   0\r\n"
                     " 4590000.0 5710000.0\r\n 4596000.0 5710000.0\r\n 4596000.0 5716000.0\r\n"
                     " 4590000.0 5716000.0\r\n 4590000.0 5710000.0\r\n"
                     "    3   1  1.23400E+01   3   0   0          contour\r\n"
                     " 4590123.125 5710456.5\r\n 4591000.0 5711000.25\r\n 4592000.75 5712000.0\r\n"
                     "    2   1 -2.50000E+00   3   0   0          contour\r\n"
                     " 4593000.0 5713000.0\r\n 4594000.0 5714000.0\r\n"
                     "    2   1 -1.00000E+38   2   0   0          river\r\n"
                     " 4590500.0 5715000.0\r\n 4595500.0 5715000.0\r\n"
                     "    2   1 -1.00000E+38   2   0   0          road\r\n"
                     " 4590500.0 5711000.0\r\n 4595500.0 5711500.0\r\n"
                     "    4   1  7.00000E+00   5   0   1          lake\r\n"
                     " 4592000.0 5713000.0\r\n 4593000.0 5713000.0\r\n 4593000.0 5714000.0\r\n"
                     " 4592000.0 5713000.0\r\n"
                     "    1   1  0.00000E+00   1   1   2          well\r\n"
                     " 4591500.0 5712500.0\r\n");
        return file;
    }
    std::vector<double> x = std::vector<double>(1000), y = std::vector<double>(1000);
};

}  // namespace

TEST_F(TlvToArc, NamesAndLineNumbers) {
    struct Name {
        const char* input;
        const char* output;
    };
    for (const Name& c : {Name{"/p/isoline/map.lin", "/p/isoline/map.arc"}, Name{"/p/isoline/mapdata", "/p/isoline/mapdata.arc"},
                          Name{"/p/a.b", "/p/a.arc"}, Name{"/p/x.y/map", "/p/x.y/map.arc"},
                          Name{"/p/map.contour", "/p/map.contour.arc"}})
        EXPECT_EQ(GIS::arcName(c.input), c.output) << c.input;
    struct Number {
        float value;
        long long number;
    };
    for (const Number& c : {Number{12.34f, 1234}, Number{-2.5f, -250}, Number{0.125f, 13}, Number{-0.125f, -13},
                            Number{-1.0e38f, 0}})
        EXPECT_EQ(GIS::arcLineNumber(c.value), c.number) << c.value;
}

TEST_F(TlvToArc, AMapExportedWholeAndReadBack) {
    const fs::path map = writeMap("map.lin");
    const fs::path arc = folder_ / "isoline" / "map.arc";
    writeContent(arc, "an old export\n");
    ok();  // the limits dialog: the extent as it is
    std::string file = map.string();
    int32_t status = -1;
    GIS::TLVTOARC(file, x, y, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("isoline/map.arc saved")) << ::testing::PrintToString(boxTexts()) << lineFileBytes(arc.string());
    const ArcFile f = readArc(arc);
    EXPECT_TRUE(f.finalEnd);
    // Lines first (12.34 -> 1234, -2.5 -> -250, the two without value
    // counted 1 and 2), then the area with the counter's next number.
    ASSERT_EQ(f.lines.size(), 5u);
    const long long ids[] = {1234, -250, 1, 2, 3};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(f.lines[k].id, ids[k]) << k;
    // Full coordinates, decimals included (no field of asterisks).
    ASSERT_EQ(f.lines[0].points.size(), 3u);
    EXPECT_EQ(f.lines[0].points[0], (std::pair<double, double>{4590123.125, 5710456.5}));
    EXPECT_EQ(f.lines[0].points[2], (std::pair<double, double>{4592000.75, 5712000.0}));
    EXPECT_EQ(f.lines[4].points.size(), 4u);
    const std::string bytes = lineFileBytes(arc.string());
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "END\r\nEND\r\n");
    EXPECT_EQ(bytes.find('*'), std::string::npos);
    // GDAL's reader of the generate layout, where this GDAL has it.
    const fs::path formats = folder_ / "formats.txt";
    CS2CS::runOnFile({"ogrinfo", "--formats"}, "/dev/null", formats, false);
    if (lineFileBytes(formats.string()).find("ARCGEN") == std::string::npos)
        GTEST_SKIP() << "this GDAL has no ARCGEN driver: read back by the layout reader alone";
    const std::string info = OGRINFO::read(arc, folder_ / "arc.txt");
    EXPECT_NE(info.find("Feature Count: 5"), std::string::npos) << info;
    EXPECT_NE(info.find("ID (Integer) = 1234"), std::string::npos) << info;
    EXPECT_NE(info.find("ID (Integer) = -250"), std::string::npos) << info;
    EXPECT_NE(info.find("LINESTRING (4590123.125 5710456.5,4591000 5711000.25,4592000.75 5712000)"), std::string::npos)
        << info;
}

// Limits that a line leaves and enters again: two lines of the same
// number; a graphic of its frame alone gives the final "END" only.
TEST_F(TlvToArc, LinesCutByTheLimitsAndAFrameAlone) {
    int32_t status = 0;
    std::span<double> xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
    std::span<double> ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
    ASSERT_EQ(status, 0);
    int32_t position = 0;
    const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 50, 50, 0};
    TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
    // Out at x = 40, in again at x = 60 (the window ends at y = 30).
    const std::vector<double> lx{10, 50, 90}, ly{10, 50, 10};
    TLV::ISOBLKWT(xs, ys, position, {3, 1, 4.5f, 3, 0, 0, "contour"}, lx, ly, kSlots, status);
    ASSERT_EQ(status, 0);
    const fs::path arc = folder_ / "cut.arc";
    GIS::ARCWRITE(xs, ys, arc.string(), 0, 100, 0, 30, x, y, 1000, status);
    ASSERT_EQ(status, 0);
    ArcFile f = readArc(arc);
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0].id, 450);
    EXPECT_EQ(f.lines[1].id, 450);
    ASSERT_EQ(f.lines[0].points.size(), 2u);
    EXPECT_NEAR(f.lines[0].points[1].first, 30.0, 1e-9);
    EXPECT_NEAR(f.lines[0].points[1].second, 30.0, 1e-9);
    ASSERT_FALSE(f.lines[1].points.empty());
    EXPECT_NEAR(f.lines[1].points[0].first, 70.0, 1e-9);
    EXPECT_TRUE(f.finalEnd);
    // The frame alone.
    position = 0;
    TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
    const fs::path empty = folder_ / "empty.arc";
    GIS::ARCWRITE(xs, ys, empty.string(), 0, 0, 0, 0, x, y, 1000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lineFileBytes(empty.string()), "END\r\n");
    // A file that cannot be written: TLVTOOLS 30.
    GIS::ARCWRITE(xs, ys, (folder_ / "none" / "x.arc").string(), 0, 0, 0, 0, x, y, 1000, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during write"));
}
