// Tool Tlvpoint on the path lines that the example's run saved at its end
// (save/wa202012.31 and wt202012.31), in a scripted session through the
// tool list: the text table, the shapefile and the points table read back
// by shapelib and ogrinfo; each particle's path length against the length
// summed here from the saved arrays as the store reads them; the dates of
// the text table counted back from the file's date by an own calendar. The
// shapefile then imported by Gistolin as the project's topography and drawn
// under the contour map of the lower aquifer: the README's picture.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/contour/contour_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/gis/gistolin.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/parameters/ippolasc.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/tools/parameters/tlvpoint.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvtools.h"

namespace {

namespace fs = std::filesystem;

// A saved array as the store reads it: extents and values.
struct Saved {
    std::array<int32_t, 4> d{};
    std::vector<float> values;
};
Saved load(const fs::path& file) {
    Saved s;
    std::string name(8, ' ');
    int32_t status = 0, length = 0;
    MEMIN(name, file.string(), status);
    EXPECT_EQ(status, 0) << file;
    const int32_t index = MEMNR(name);
    MEMDIM(index, length, s.d[0], s.d[1], s.d[2], s.d[3], status);
    size_t n = 1;
    for (int32_t e : s.d) n *= static_cast<size_t>(std::max(e, 1));
    s.values.resize(n);
    MEMRDR(index, s.values, status);
    EXPECT_EQ(status, 0);
    MEMDEL(index, status);
    return s;
}

// The civil date of a day count of line_file_reader.h (days from 1 March
// of the year 0).
std::string dateOfDays(int64_t z) {
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", static_cast<int>(d), static_cast<int>(m), static_cast<int>(y));
    return text;
}

class ExamplePathLines : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        if (HasFatalFailure()) return;
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        PARAMETERS::install();
        INSTALL.rootFolder = root_.string() + "/";
        TLV::LAUNCH.normalBlockSize = 400000;  // the dispatcher's blocks, as talveron.cfg gives them
    }
    // The session: Tlvpoint from the tool list, the positions file chosen in
    // the selector, the decimal point and the shapefile answered.
    void runTlvpoint(bool shapefile, int32_t& status) {
        TLV::resetTlvpoint();
        select(1053, position("wa", "wa202012.31"));
        ok();
        pressLabelled("Dezimalpunkt");
        pressLabelled(shapefile ? "Yes" : "No");
        TLV::TLVTOOLS("Tlvpoint", "", "", {}, {}, status);
        EXPECT_TRUE(window().scriptDone());
    }
    fs::path save(const std::string& name) const { return project_ / "save" / name; }
};

TEST_F(ExamplePathLines, TlvpointWritesThePathLinesOfTheRun) {
    // The saved arrays, and each particle's path as summed here: its
    // positions in time order, a position counted when it lies more than
    // 0.1 from the last counted one.
    const Saved wa = load(save("wa202012.31")), wt = load(save("wt202012.31"));
    const int32_t d1 = wa.d[0], NP = wa.d[1], NT = wt.d[0];
    ASSERT_GE(d1, 4);
    ASSERT_EQ(NP, 14);  // twelve points on the ring and two on the river
    ASSERT_GE(wa.d[2], NT);
    auto at = [&](int32_t c, int32_t p, int32_t j) {
        return static_cast<double>(
            wa.values[static_cast<size_t>(c - 1) + static_cast<size_t>(d1) * (static_cast<size_t>(p - 1) +
                                                                                static_cast<size_t>(NP) * static_cast<size_t>(j - 1))]);
    };
    std::map<int32_t, double> length;
    std::map<int32_t, int32_t> first;
    for (int32_t p = 1; p <= NP; ++p) {
        double lx = 0, ly = 0, lz = 0, s = 0;
        bool started = false;
        for (int32_t j = 1; j <= NT; ++j) {
            if (at(1, p, j) == 0.0) continue;
            const double x = at(2, p, j), y = at(3, p, j), z = at(4, p, j) > -5e37 ? at(4, p, j) : 0.0;
            if (!started) {
                started = true;
                first[p] = j;
            } else {
                const double d = std::sqrt((x - lx) * (x - lx) + (y - ly) * (y - ly) + (z - lz) * (z - lz));
                if (d <= 0.1) continue;
                s += d;
            }
            lx = x;
            ly = y;
            lz = z;
        }
        if (started) length[p] = s;
    }
    ASSERT_EQ(length.size(), size_t{14});

    int32_t status = -1;
    runTlvpoint(true, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(traceback());
    EXPECT_TRUE(boxShown(save("wascii.txt").string() + " (and *.shp) saved"));

    // The shapefile: one type, and per particle its segments' lengths.
    const std::string base = save("wascii").string();
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(dbf, nullptr);
    int entities = 0, type = 0;
    SHPGetInfo(shp, &entities, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_ARCZ);
    ASSERT_GT(entities, 14);
    std::map<int32_t, double> summed, lastS;
    std::set<std::string> endDates;
    const int P = DBFGetFieldIndex(dbf, "PNUMBER"), S = DBFGetFieldIndex(dbf, "S"), D = DBFGetFieldIndex(dbf, "DELTAS");
    const int D2 = DBFGetFieldIndex(dbf, "DATUM_2");
    ASSERT_GE(D2, 0) << "the example counts time in calendar dates";
    std::map<int32_t, int> segments;
    for (int k = 0; k < entities; ++k) {
        SHPObject* o = SHPReadObject(shp, k);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->nSHPType, SHPT_ARCZ);
        const int32_t p = DBFReadIntegerAttribute(dbf, k, P);
        const double d = std::hypot(o->padfX[1] - o->padfX[0], o->padfY[1] - o->padfY[0], o->padfZ[1] - o->padfZ[0]);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, k, D), d, 6e-4) << "segment " << k;
        summed[p] += d;
        lastS[p] = DBFReadDoubleAttribute(dbf, k, S);
        ++segments[p];
        endDates.insert(DBFReadStringAttribute(dbf, k, D2));
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    DBFClose(dbf);
    for (const auto& [p, s] : length) {
        if (s == 0.0) {
            EXPECT_EQ(segments.count(p), size_t{0}) << "particle " << p;
            continue;
        }
        EXPECT_NEAR(summed[p], s, 1e-3 * std::max(1.0, s * 1e-3)) << "particle " << p;
        EXPECT_NEAR(lastS[p], s, 1e-3) << "particle " << p;
    }
    // Segments end within the year of the run's path lines.
    EXPECT_EQ(*endDates.rbegin(), "20201231");
    EXPECT_GE(*endDates.begin(), std::string("20200101"));
    if (OGRINFO::available()) {
        const std::string info = OGRINFO::read(base + ".shp", project_ / "tmp" / "ogr.txt");
        EXPECT_NE(info.find("Geometry: 3D Line String"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: " + std::to_string(entities)), std::string::npos) << info;
    }

    // The text table: the first line of each particle carries the date of
    // its first position, counted back from the file's date, 31 December
    // 2020, which is the last time mark's.
    std::vector<std::string> text;
    {
        std::ifstream in(save("wascii.txt"));
        for (std::string l; std::getline(in, l);) text.push_back(l.substr(0, l.find('\r')));
    }
    ASSERT_GT(text.size(), size_t{14});
    EXPECT_EQ(text[0], "Particle    Date         x         y            s     z/mg or mg/magnif.");
    const int64_t end = lineFileDays(2020, 12, 31);
    const double tEnd = wt.values[static_cast<size_t>(NT - 1)];
    std::map<int32_t, std::string> firstDate;
    std::map<int32_t, double> lastLength;
    for (size_t k = 1; k < text.size(); ++k) {
        const int32_t p = std::stoi(text[k].substr(0, 7));
        if (!firstDate.count(p)) firstDate[p] = text[k].substr(10, 10);
        lastLength[p] = std::stod(text[k].substr(44, 12));
    }
    ASSERT_EQ(firstDate.size(), size_t{14});
    for (const auto& [p, j] : first) {
        const double t = wt.values[static_cast<size_t>(j - 1)];
        const int64_t days = end + static_cast<int64_t>(std::floor((t - tEnd) / 86400.0 + 1e-9));
        EXPECT_EQ(firstDate[p], dateOfDays(days)) << "particle " << p;
        // The text table's length is summed over its own retained points.
        EXPECT_NEAR(lastLength[p], length[p], 0.05 + 1e-3 * length[p]) << "particle " << p;
    }

    // The same run with the points table: one record per text line.
    runTlvpoint(false, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    DBFHandle points = DBFOpen(save("wascii.dbf").string().c_str(), "rb");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(DBFGetRecordCount(points), static_cast<int>(text.size() - 1));
    EXPECT_EQ(DBFGetFieldIndex(points, "DATUM"), 1);
    DBFClose(points);
    if (OGRINFO::available()) {
        const std::string info = OGRINFO::read(save("wascii.dbf"), project_ / "tmp" / "ogr.txt");
        EXPECT_NE(info.find("Feature Count: " + std::to_string(text.size() - 1)), std::string::npos) << info;
    }
}

// The README's steps: Tlvpoint's shapefile imported by Gistolin as the
// project's topography and drawn under the contour map of the lower
// aquifer.
TEST_F(ExamplePathLines, ThePathLinesFromTheShapefileUnderTheContourMap) {
    int32_t status = -1;
    runTlvpoint(true, status);
    ASSERT_EQ(status, 0);
    // Gistolin: the shapefile as "example.top", one property set.
    type(1052, "example.top");
    ok();
    ok();      // ASCII
    cancel();  // no classifying field
    ok();      // the properties dialog: its defaults
    std::vector<double> a(100000), b(100000);
    std::string source = save("wascii.shp").string();
    GIS::GISTOLIN(source, a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const LineFile top = readLineFile((project_ / "isoline" / "example.top").string());
    size_t lines = 0;
    for (const auto& e : top.elements)
        if (e.np == 2) ++lines;
    SHPHandle shp = SHPOpen(save("wascii").string().c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int entities = 0;
    SHPGetInfo(shp, &entities, nullptr, nullptr, nullptr);
    SHPClose(shp);
    EXPECT_EQ(lines, static_cast<size_t>(entities));

    PLATFORM::Raster shown;
    select(1082, GEOISOL::kHeads);
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();
    select(1106, 1);
    ok();
    check(1203, true);  // the contour options: show the topography
    ok();
    select(1106, 3);
    ok();
    type(10841, "96");
    type(1085, "100");
    type(1086, "0.25");
    ok();
    look([&] { shown = PLATFORM::snapshot(); });
    cancel();
    cancel();
    cancel();
    cancel();
    std::vector<double> w1(1500000), w2(1500000);
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "path_lines_over_contour_map.png").string()));
    // The contour map with its blue lines and the path lines in black.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kToolMapFrame, 25000)
                                               .colourIn(xtest::kLineBlue, xtest::kToolMapInside, 10000)
                                               .colourIn(xtest::kInkBlack, xtest::kToolMapInside, 500)));
    DOCPICTURE::expectShown(out / "path_lines_over_contour_map.png", "example/path_lines_over_contour_map.png");
    EXPECT_GT(drawnPixels(shown), 20000);
}

// Asctodbf started by name with a file of points of the example's area in
// its input folder, as the command line starts it: the mean, a raster of
// 200 m on the points themselves, the radius of 1 m. Every node takes its
// point's value, and the measured-values tool opens the table with its
// triangulation.
TEST_F(ExamplePathLines, AsctodbfThroughTheToolList) {
    fs::create_directories(project_ / "input");
    {
        std::ofstream out(project_ / "input" / "heads.txt", std::ios::binary);
        for (int j = 0; j < 30; ++j)
            for (int i = 0; i < 30; ++i)
                out << 4590000 + 200 * i << ' ' << 5710000 + 200 * j << ' ' << 96 + 0.125 * i << "\r\n";
    }
    TLV::resetIppolasc();
    select(1082, 1);  // the mean, the current entry: the list ends
    type(1132, "200");
    type(1133, "200");
    ok();
    ok();  // the counts shown once more
    select(1082, 1);  // the radius of 1 m
    ok();
    int32_t status = -1;
    TLV::TLVTOOLS("Asctodbf", (project_ / "input" / "heads.txt").string(), "", {}, {}, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    std::string data;
    ASSERT_TRUE(TLV::folderOf("geodbs", data, status));
    const fs::path table = fs::path(data) / "heads.dbf";
    DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr) << table << ::testing::PrintToString(boxTexts());
    ASSERT_EQ(DBFGetRecordCount(dbf), 900);
    for (int k = 0; k < 900; k += 31) {
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, k, DBFGetFieldIndex(dbf, "X")), 4590000 + 200 * (k % 30)) << k;
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, k, DBFGetFieldIndex(dbf, "Y")), 5710000 + 200 * (k / 30)) << k;
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, k, DBFGetFieldIndex(dbf, "Z")), 96 + 0.125 * (k % 30), 1e-3) << k;
    }
    DBFClose(dbf);
    TLV::MeasuredRun run;
    run.path = table.string();
    run.dataSet = "heads";
    run.capacity = 900 + 100000;
    TLV::loadMeasuredPoints(run, status);
    ASSERT_EQ(status, 0);
    int32_t code = 16;
    TLV::loadTriangulation(run, code, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(code, 16);
    EXPECT_EQ(run.triangleCount, 2 * 29 * 29);
}

}  // namespace
