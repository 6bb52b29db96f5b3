// Tool Tlvpoint on the path lines that the example's run saved at its end
// (save/wa202012.31 and wt202012.31), in a scripted session through the
// tool list: the text table, the shapefile and the points table read back
// by shapelib and ogrinfo; each particle's path length against the length
// summed here from the saved arrays as the store reads them; the dates of
// the text table from each particle's own start in the start points' table
// and counted back from the file's date by an own calendar; the travel
// times of the markers of the engine's map from each particle's own start,
// one of them against its distance over the pore velocity by hand. (The
// page's picture of the path lines under the contour map is drawn through
// the program's start: example_path_lines_real_window_test.cpp.)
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

// The start dates (dd.mm.yyyy) of the start points' table examstro.dbf of
// the project, row by row, as shapelib reads it.
std::vector<std::string> startDates(const fs::path& project) {
    std::vector<std::string> dates;
    DBFHandle dbf = DBFOpen((project / "talveron" / "example" / "data" / "examstro.dbf").string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr);
    if (dbf == nullptr) return dates;
    const int field = DBFGetFieldIndex(dbf, "DATUM");
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        const std::string d = DBFReadStringAttribute(dbf, r, field);  // yyyymmdd
        dates.push_back(d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4));
    }
    DBFClose(dbf);
    return dates;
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

    // The text table: the first line of each particle carries its own
    // start, the date of its row of the start points' table (examstro.dbf,
    // read by shapelib), at the length 0; every later line the date of a
    // time mark after it, counted back from the file's date, 31 December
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
    const std::vector<std::string> starts = startDates(project_);
    ASSERT_EQ(starts.size(), size_t{14});
    std::set<std::string> markDates;
    for (int32_t j = 1; j <= NT; ++j) {
        const double t = wt.values[static_cast<size_t>(j - 1)];
        markDates.insert(dateOfDays(end + static_cast<int64_t>(std::floor((t - tEnd) / 86400.0 + 1e-9))));
    }
    std::map<int32_t, size_t> linesOf;
    for (size_t k = 1; k < text.size(); ++k) {
        const int32_t p = std::stoi(text[k].substr(0, 7));
        const std::string date = text[k].substr(10, 10);
        if (linesOf[p]++ == 0) {
            EXPECT_EQ(date, starts[static_cast<size_t>(p - 1)]) << "particle " << p << "'s start";
            EXPECT_EQ(std::stod(text[k].substr(44, 12)), 0.0) << "particle " << p;
        } else {
            EXPECT_TRUE(markDates.count(date)) << text[k];
            EXPECT_GT(date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2),
                      starts[static_cast<size_t>(p - 1)].substr(6, 4) + starts[static_cast<size_t>(p - 1)].substr(3, 2) +
                          starts[static_cast<size_t>(p - 1)].substr(0, 2))
                << text[k];
        }
    }
    for (const auto& [p, j] : first) {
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

// The markers of the path lines on the map of the upper aquifer on 1 July
// 2020 that the engine's contour job drew (isoline/h20200701_m01.wlk; the
// project's contour-output settings ask for travel-time labels): each
// marker stands where its particle was at an isochrone of the saved walk
// of that day (wa202007.01, wt202007.01), and its label is the days from
// the particle's own start in the start points' table (1 January 2020, not
// the run's start a year before) to that isochrone's date, as a calendar
// counts them. The first marker of the first particle of the ring, a month
// after its start: its distance from the start over the pore velocity
// kf |grad h| / ne worked out here from the result table of 1 January 2020
// (the heads of the magnifier's cells around it, central differences over
// 100/3 m) gives the days of its label within a quarter (the heads carry
// three decimals, 2 to 5 per cent of the differences, and the field
// changes over the month as the wells draw).
TEST_F(ExamplePathLines, TheMarkersCountTheDaysFromEachParticlesOwnStart) {
    const Saved wa = load(save("wa202007.01")), wt = load(save("wt202007.01"));
    const int32_t d1 = wa.d[0], NP = wa.d[1], NT = wt.d[0];
    ASSERT_EQ(d1, 5);
    ASSERT_EQ(NP, 14);
    ASSERT_GE(wa.d[2], NT);
    auto at = [&](int32_t c, int32_t p, int32_t j) {
        return static_cast<double>(wa.values[static_cast<size_t>(c - 1) +
                                             static_cast<size_t>(d1) * (static_cast<size_t>(p - 1) +
                                                                        static_cast<size_t>(NP) * static_cast<size_t>(j - 1))]);
    };
    const double tEnd = wt.values[static_cast<size_t>(NT - 1)];
    const int64_t end = lineFileDays(2020, 7, 1);
    auto dayOf = [&](int32_t j) {
        return end + static_cast<int64_t>(std::floor((wt.values[static_cast<size_t>(j - 1)] - tEnd) / 86400.0 + 1e-9));
    };
    const std::vector<std::string> starts = startDates(project_);
    ASSERT_EQ(starts.size(), size_t{14});
    auto startDay = [&](int32_t p) {
        const std::string& d = starts[static_cast<size_t>(p - 1)];
        return lineFileDays(std::stoi(d.substr(6, 4)), std::stoi(d.substr(3, 2)), std::stoi(d.substr(0, 2)));
    };

    const LineFile wlk = readLineFile((project_ / "isoline" / "h20200701_m01.wlk").string(), true);
    int32_t checked = 0;
    double firstDistance = -1.0, firstDays = 0.0;
    for (const LineElement& e : wlk.elements) {
        const std::string label = FIXEDTEXT::trimRight(e.text);
        if (e.kind != 2 || !label.ends_with("d")) continue;
        // Its particle and isochrone: the first one after the particle's
        // start at which it stood there.
        int32_t particle = 0, mark = 0;
        for (int32_t p = 1; p <= NP && particle == 0; ++p)
            for (int32_t j = 1; j <= NT && particle == 0; ++j)
                if (wt.values[static_cast<size_t>(NT + j - 1)] > -5e37f && dayOf(j) > startDay(p) &&
                    at(2, p, j) == e.x[0] && at(3, p, j) == e.y[0]) {
                    particle = p;
                    mark = j;
                }
        ASSERT_NE(particle, 0) << "a marker at " << e.x[0] << ", " << e.y[0] << " where no particle was";
        const int64_t days = dayOf(mark) - startDay(particle);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%3dd", static_cast<int>(days));
        EXPECT_EQ(label, FIXEDTEXT::trimRight(expected)) << "particle " << particle << " on " << dateOfDays(dayOf(mark));
        ++checked;
        if (particle == 1 && firstDistance < 0.0) {
            int32_t s0 = 0;
            for (int32_t j = 1; j <= NT; ++j)
                if (dayOf(j) <= startDay(1)) s0 = j;
            ASSERT_NE(s0, 0);
            firstDistance = std::hypot(e.x[0] - at(2, 1, s0), e.y[0] - at(3, 1, s0));
            firstDays = static_cast<double>(days);
        }
    }
    EXPECT_EQ(checked, 12 * 6) << "the ring's twelve particles at the six isochrones after their start";
    ASSERT_GT(firstDistance, 0.0);

    // The pore velocity at particle 1's start by hand.
    struct Cell {
        double x, y, kf, ne, h;
    };
    std::map<std::pair<int, int>, Cell> cells;
    {
        DBFHandle dbf = DBFOpen((project_ / "result" / "db202001.01" / "examres1.dbf").string().c_str(), "rb");
        ASSERT_NE(dbf, nullptr);
        auto field = [&](const char* name) { return DBFGetFieldIndex(dbf, name); };
        for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
            if (DBFReadIntegerAttribute(dbf, r, field("MG")) != 3) continue;
            const double kf = DBFReadDoubleAttribute(dbf, r, field("KF1")) *
                              std::pow(10.0, DBFReadIntegerAttribute(dbf, r, field("KE1")));
            cells[{DBFReadIntegerAttribute(dbf, r, field("IS")), DBFReadIntegerAttribute(dbf, r, field("JZ"))}] = {
                DBFReadDoubleAttribute(dbf, r, field("XM")), DBFReadDoubleAttribute(dbf, r, field("YM")), kf,
                DBFReadDoubleAttribute(dbf, r, field("NE")), DBFReadDoubleAttribute(dbf, r, field("H"))};
        }
        DBFClose(dbf);
    }
    const double side = 100.0 / 3.0, x = at(2, 1, 1), y = at(3, 1, 1);
    std::pair<int, int> home{0, 0};
    for (const auto& [key, c] : cells)
        if (std::fabs(x - c.x) <= side / 2 + 1e-6 && std::fabs(y - c.y) <= side / 2 + 1e-6) home = key;
    ASSERT_TRUE(cells.count(home)) << "the magnifier's cell of particle 1's start";
    const auto [i, j] = home;
    for (const auto& n : {std::pair{i - 1, j}, std::pair{i + 1, j}, std::pair{i, j - 1}, std::pair{i, j + 1}})
        ASSERT_TRUE(cells.count(n));
    const double gx = (cells.at({i + 1, j}).h - cells.at({i - 1, j}).h) / (2 * side);
    const double gy = (cells.at({i, j + 1}).h - cells.at({i, j - 1}).h) / (2 * side);
    const Cell& c = cells.at(home);
    const double speed = c.kf * std::hypot(gx, gy) / c.ne * 86400.0;  // m/d
    ASSERT_GT(speed, 0.0);
    EXPECT_NEAR(firstDistance / speed / firstDays, 1.0, 0.25)
        << firstDistance << " m at " << speed << " m/d against the label's " << firstDays << " days";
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
