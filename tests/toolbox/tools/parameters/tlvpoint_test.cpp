// Tool Tlvpoint on positions made by hand: the text lines of the time and
// date forms, the retention of the text table (sum of the coordinate
// differences) and of the shapefile (distance), path lengths summed by
// hand, the points table read back by shapelib and the shapefile by
// shapelib and ogrinfo: one shape type for all segments.
#include "toolbox/tools/parameters/tlvpoint.h"

#include <gtest/gtest.h>

#include <sstream>
#include <shapefil.h>

#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/formats/walk_layout.h"
#include "foundation/utilities/geoutil.h"
#include "tests/support/failed_write.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/path_walk_fixture.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/tools/parameters/pointtable.h"
#include "toolbox/tools/parameters/shpdate.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

struct Position {
    double code, x, y, z;
};

// The positions of particles (each a list of its positions per time
// index) as the values of a walk: components per particle and index.
std::vector<double> valuesOf(const std::vector<std::vector<Position>>& particles) {
    const size_t np = particles.size(), nt = particles.empty() ? 0 : particles[0].size();
    std::vector<double> v(4 * np * nt, 0.0);
    for (size_t j = 0; j < nt; ++j)
        for (size_t k = 0; k < np; ++k) {
            const Position& q = particles[k][j];
            const size_t at = 4 * (j * np + k);
            v[at] = q.code;
            v[at + 1] = q.x;
            v[at + 2] = q.y;
            v[at + 3] = q.z;
        }
    return v;
}

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::string text = fileContent(file), line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return out;
}

TEST(WalkLine, ColumnsOfTheTimeAndDateForms) {
    WalkOutput out;
    out.unitFactor = 86400.0;
    const double z = 12.5;
    struct Case {
        bool dates, point;
        int32_t width, magnifier;
        bool withZ;
        const char* line;
    };
    const Case cases[] = {
        {false, true, 1, 0, true, "      1      1.00000    1000.000    2000.000       3.250      12.500     3"},
        {false, false, 1, 0, true, "      1      1,00000    1000,000    2000,000       3,250      12,500     3"},
        {false, true, 1, 10, true, "      1      1.00000    1000.000    2000.000       3.250      12.500     3 a"},
        {false, true, 1, 31, false, "      1      1.00000    1000.000    2000.000       3.250      3 v"},
        {false, true, 2, 5, true, "      1      1.00000    1000.000    2000.000       3.250      12.500     3  5"},
        {true, false, 1, 0, true, "      1   02.01.2020    1000,000    2000,000       3,250      12,500     3"},
    };
    resetTlvData();
    std::string start = "01.01.2020";
    GEODAD(start, TLVDATA.refdate, 1);
    for (const Case& c : cases) {
        out.dates = c.dates;
        out.decimalPoint = c.point;
        out.codeWidth = c.width;
        const std::string date = c.dates ? dateOfModelTime(86400.0) : "";
        EXPECT_EQ(walkLine(1, 86400.0, date, 1000.0, 2000.0, 3.25, c.withZ ? &z : nullptr, 3, c.magnifier, out), c.line);
    }
    // An eight-digit coordinate fills the text table's twelve columns at
    // three decimals: with two, after the blank that parts it from the
    // time; a number wider still whole after its blank, the columns after
    // it moved on, so that a reader that splits at blanks reads each.
    out = WalkOutput{};
    EXPECT_EQ(walkLine(1, 0.0, "", 32500000.0, 1.0, 0.0, nullptr, 1, 0, out).substr(20, 12), " 32500000.00");
    const std::string wide = walkLine(12345678, 1.0e13, "", 1.0e12, -2.5, 7.0e9, nullptr, 1, 0, out);
    EXPECT_EQ(wide, "12345678 10000000000000 1000000000000      -2.500  7000000000      1");
    std::istringstream words(wide);
    double p = 0, t = 0, x = 0, y = 0, s = 0, layer = 0;
    words >> p >> t >> x >> y >> s >> layer;
    EXPECT_EQ(p, 12345678.0);
    EXPECT_EQ(t, 1.0e13);
    EXPECT_EQ(x, 1.0e12);
    EXPECT_EQ(y, -2.5);
    EXPECT_EQ(s, 7.0e9);
    EXPECT_EQ(layer, 1.0);
    resetTlvData();
}

using Tlvwalk = PathWalkFixture;

// A particle drifting 0.03 in x and y per day from (100, 200), another in
// three dimensions that moves 3 and 4 (a length of 5) per step and changes
// layer, a third without any position.
std::vector<std::vector<Position>> drift() {
    std::vector<Position> a, b, none;
    for (int j = 0; j < 7; ++j) {
        a.push_back({1, 100.0 + 0.03 * j, 200.0 + 0.03 * j, -1e38});
        b.push_back({j < 3 ? 2.0 : 3.0, 10.0 + 3.0 * j, 20.0 + 4.0 * j, 5.0});
        none.push_back({0, 0, 0, 0});
    }
    return {a, b, none};
}

TEST_F(Tlvwalk, TheTextTableAndThePointsTable) {
    for (int j = 0; j < 7; ++j) times_.push_back(86400.0 * j);
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf(drift()), 4, 3), out_, status);
    ASSERT_EQ(status, 0);
    const auto text = lines(out_.text);
    // The drifting particle: every second position (sums 0.06 and 0.12).
    ASSERT_EQ(text.size(), size_t{1 + 4 + 7});
    EXPECT_EQ(text[0], "Particle    Time         x         y            s     z/mg or mg/magnif.");
    EXPECT_EQ(text[1], "      1      0.00000     100.000     200.000       0.000      1");
    EXPECT_EQ(text[2].substr(0, 56), "      1      2.00000     100.060     200.060       0.085");
    EXPECT_EQ(text[4].substr(0, 20), "      1      6.00000");
    EXPECT_EQ(text[11], "      2      6.00000      28.000      44.000      30.000       5.000     3");
    EXPECT_TRUE(boxShown(out_.text + " (and *.dbf) saved"));

    const auto rows = tooltables::readWithShapelib(folder_ / "save" / "wascii.dbf");
    ASSERT_EQ(rows.size(), text.size() - 1);
    EXPECT_EQ(rows[0].at("pnumber"), "1");
    EXPECT_EQ(rows[0].at("zeit"), "0.0000");
    EXPECT_EQ(rows[0].at("z"), "");
    EXPECT_EQ(rows[0].at("mg"), "1");
    EXPECT_EQ(rows[10].at("zeit"), "6.0000");
    EXPECT_EQ(rows[10].at("x"), "28.000");
    EXPECT_EQ(rows[10].at("z"), "5.000");
    EXPECT_EQ(rows[10].at("mg"), "3");
    EXPECT_EQ(rows[10].at("s"), "30.000");
}

// The records of a table handed over one behind: a full disk at a further
// record or at the last one gives a status, leaves the table of the name as
// it was and frees the table layer, so that the next table is written.
TEST_F(Tlvwalk, ATableWhoseWriteFailsLeavesTheOldOne) {
    const std::vector<unsigned char> image = DBASE::tableImage(std::vector<DBASE::ImageField>{{"NAME", 'C', 10, 0}});
    const std::vector<std::string> names = {"first", "second", "third"};
    auto write = [&](const fs::path& file) {
        int32_t status = 0;
        HeldRecords table;
        if (!table.open(image, file.string(), status)) return status;
        for (const std::string& n : names)
            if (!table.add(RecordValues().set("name", n), status)) return status;
        table.finish(status);
        return status;
    };
    const fs::path file = folder_ / "save" / "held.dbf";
    ASSERT_EQ(write(file), 0);
    const auto size = static_cast<rlim_t>(fs::file_size(file));
    EXPECT_EQ(size, image.size() + 3 * 11);
    for (const rlim_t limit : {static_cast<rlim_t>(image.size() + 5), size - 1}) {
        SCOPED_TRACE(limit);
        expectFailedWriteKeepsFile("held records", file, limit, [&] {
            const int32_t status = write(file);
            EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
            return status;
        });
        const fs::path next = folder_ / "save" / "next.dbf";
        ASSERT_EQ(write(next), 0);
        const auto rows = tooltables::readWithShapelib(next);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2].at("name"), "third");
    }
    EXPECT_EQ(tooltables::readWithShapelib(file).size(), 3u);
}

TEST_F(Tlvwalk, DatesInTheTextTableAndThePointsTable) {
    for (int j = 0; j < 7; ++j) times_.push_back(86400.0 * j + 43200.0);  // noon of each day
    out_.dates = true;
    out_.decimalPoint = false;
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({drift()[1]}), 4, 1), out_, status);
    ASSERT_EQ(status, 0);
    const auto text = lines(out_.text);
    ASSERT_EQ(text.size(), size_t{8});
    EXPECT_EQ(text[0], "Particle    Date         x         y            s     z/mg or mg/magnif.");
    EXPECT_EQ(text[1], "      1   01.01.2020      10,000      20,000       0,000       5,000     2");
    EXPECT_EQ(text[7].substr(0, 20), "      1   07.01.2020");
    const auto rows = tooltables::readWithShapelib(folder_ / "save" / "wascii.dbf");
    ASSERT_EQ(rows.size(), size_t{7});
    EXPECT_EQ(rows[0].at("datum"), "20200101");
    EXPECT_EQ(rows[6].at("datum"), "20200107");
    EXPECT_EQ(rows[6].at("x"), "28.000");
}

// Two particles of a run with dates whose model time 0 is the tool box's
// reference date, 1 January 2020, at a mark a day: the first starts with
// the run and moves 1 m a day; the second rests at its start point until
// its own start on 4 January (its day as the run saves it) and then moves
// 1 m a day. The second's first line carries its own start, 04.01.2020 at
// length 0 (not the run's first mark, 01.01.2020), and its first segment
// ends one day after its start (T 1).
TEST_F(Tlvwalk, EachParticleBeginsAtItsOwnStart) {
    const double reference = TLVDATA.refdate;
    std::vector<double> values;
    for (int j = 0; j < 7; ++j) {
        times_.push_back(86400.0 * j);
        for (int p = 0; p < 2; ++p) {
            const double start = p == 0 ? 0.0 : 3.0 * 86400.0;
            const double moved = std::max(0.0, j - start / 86400.0);
            const double record[5] = {1.0, 100.0 + moved, 200.0 + 50.0 * p, -1e38,
                                      static_cast<float>(WALKLAYOUT::savedStart(start, true, reference))};
            values.insert(values.end(), record, record + 5);
        }
    }
    std::vector<double> both(times_);
    both.resize(2 * times_.size(), -1e38);
    const WALKLAYOUT::Walk walk = WALKLAYOUT::walkOf(values, 5, 2, 7, both, 7, true, reference);
    out_.dates = true;
    int32_t status = -1;
    TLVWALK(walk, out_, status);
    ASSERT_EQ(status, 0);
    const auto text = lines(out_.text);
    std::vector<std::string> second;
    for (const std::string& l : text)
        if (l.rfind("      2", 0) == 0) second.push_back(l);
    ASSERT_EQ(second.size(), 4u) << "its start and the three days it moved";
    EXPECT_EQ(second[0], "      2   04.01.2020     100.000     250.000       0.000      1");
    EXPECT_EQ(second[1].substr(0, 56), "      2   05.01.2020     101.000     250.000       1.000");
    EXPECT_EQ(second[3].substr(0, 20), "      2   07.01.2020");
    EXPECT_EQ(text[1].substr(0, 20), "      1   01.01.2020");

    out_.shapefile = true;
    TLVWALK(walk, out_, status);
    ASSERT_EQ(status, 0);
    DBFHandle dbf = DBFOpen((folder_ / "save" / "wascii.dbf").string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int P = DBFGetFieldIndex(dbf, "PNUMBER"), T = DBFGetFieldIndex(dbf, "T");
    const int D1 = DBFGetFieldIndex(dbf, "DATUM_1"), D2 = DBFGetFieldIndex(dbf, "DATUM_2");
    int firstOfSecond = -1;
    for (int k = 0; k < DBFGetRecordCount(dbf) && firstOfSecond < 0; ++k)
        if (DBFReadIntegerAttribute(dbf, k, P) == 2) firstOfSecond = k;
    ASSERT_GE(firstOfSecond, 0);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, firstOfSecond, D1), "20200104");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, firstOfSecond, D2), "20200105");
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, firstOfSecond, T), 1);
    DBFClose(dbf);
}

// Positions of eight digits before the point (an easting with its UTM
// zone) and steps of 20 km: the points table holds them in X (11.3) with
// two decimals, a path of 12,000,000 km in S (11.3) without decimals, the
// segments' table DELTAS (8.3) with two and a segment of 6,000,000 km in a
// widened column; shapelib and GDAL read every value back to the decimals
// written, and the text table keeps a blank before each number.
TEST_F(Tlvwalk, PositionsAndPathsTooWideForTheirFields) {
    std::vector<Position> far;
    for (int j = 0; j < 3; ++j) far.push_back({1, 32500000.125 + 20000.0 * j, 5600000.0, -1e38});
    std::vector<Position> long_;
    for (int j = 0; j < 3; ++j) long_.push_back({1, 1000.0 + 6.0e9 * j, 0.0, -1e38});
    for (int j = 0; j < 3; ++j) times_.push_back(86400.0 * j);
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({far, long_}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto text = lines(out_.text);
    ASSERT_EQ(text.size(), size_t{1 + 3 + 3});
    EXPECT_EQ(text[1], "      1      0.00000 32500000.12 5600000.000       0.000      1");
    EXPECT_EQ(text[6].substr(0, 32), "      2      2.00000 12000001000");
    DBFHandle dbf = DBFOpen((folder_ / "save" / "wascii.dbf").string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int X = DBFGetFieldIndex(dbf, "X"), S = DBFGetFieldIndex(dbf, "S");
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, X, name, &width, &decimals);
    EXPECT_EQ(width, 11);  // two decimals fit: no wider field
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, X), "32500000.12");
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, 2, X), 32540000.125, 0.005);
    DBFGetFieldInfo(dbf, S, name, &width, &decimals);
    EXPECT_EQ(width, 11);  // 12,000,000,000 m of path: "12000000000"
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 5, S), 1.2e10);
    DBFClose(dbf);

    out_.shapefile = true;
    TLVWALK(timedWalk(valuesOf({far, long_}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const std::string base = (folder_ / "save" / "wascii").string();
    dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int D = DBFGetFieldIndex(dbf, "DELTAS"), S2 = DBFGetFieldIndex(dbf, "S");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, D), "20000.00");  // 8.3: two decimals
    DBFGetFieldInfo(dbf, D, name, &width, &decimals);
    EXPECT_EQ(width, 10);  // 6,000,000,000 m in one segment
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 2, D), 6.0e9);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 3, S2), 1.2e10);
    DBFClose(dbf);
    const std::string info = OGRINFO::read(base + ".dbf", folder_ / "ogrinfo.txt");
    EXPECT_NE(info.find("DELTAS (Real) = 6000000000"), std::string::npos) << info;
}

TEST_F(Tlvwalk, TheShapefileOfSegments) {
    for (int j = 0; j < 7; ++j) times_.push_back(86400.0 * j);
    out_.shapefile = true;
    out_.dates = true;
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf(drift()), 4, 3), out_, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown(out_.text + " (and *.shp) saved"));
    const std::string base = (folder_ / "save" / "wascii").string();
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int entities = 0, type = 0;
    SHPGetInfo(shp, &entities, &type, nullptr, nullptr);
    // The drifting particle every third position (0.042, 0.085, 0.127): two
    // segments; the other six.
    ASSERT_EQ(entities, 2 + 6);
    EXPECT_EQ(type, SHPT_ARCZ);
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int S = DBFGetFieldIndex(dbf, "S"), D = DBFGetFieldIndex(dbf, "DELTAS"), T = DBFGetFieldIndex(dbf, "T");
    const int D1 = DBFGetFieldIndex(dbf, "DATUM_1"), D2 = DBFGetFieldIndex(dbf, "DATUM_2");
    const int MG = DBFGetFieldIndex(dbf, "MG");
    double drifted = 0.0;
    for (int k = 0; k < entities; ++k) {
        SHPObject* o = SHPReadObject(shp, k);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->nSHPType, SHPT_ARCZ);
        ASSERT_EQ(o->nVertices, 2);
        const double d = std::hypot(o->padfX[1] - o->padfX[0], o->padfY[1] - o->padfY[0], o->padfZ[1] - o->padfZ[0]);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, k, D), d, 5e-4) << k;
        if (DBFReadIntegerAttribute(dbf, k, 0) == 1) {
            drifted += d;
            EXPECT_EQ(o->padfZ[0], 0.0);  // no z: 0
        }
        SHPDestroyObject(o);
    }
    EXPECT_NEAR(drifted, 0.03 * 6 * std::sqrt(2.0), 1e-3);
    // Particle 2's segments: 5 each, layer 2 then 3, one day each.
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 0), 2);
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, 7, S), 30.0, 1e-3);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 7, T), 6);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, MG), 2);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 7, MG), 3);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 2, D1), "20200101");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 2, D2), "20200102");
    DBFClose(dbf);
    SHPClose(shp);
    if (OGRINFO::available()) {
        const std::string info = OGRINFO::read(base + ".shp", folder_ / "tmp" / "ogr.txt");
        EXPECT_NE(info.find("Geometry: 3D Line String"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: 8"), std::string::npos) << info;
        EXPECT_NE(info.find("DATUM_1: Date"), std::string::npos) << info;
    }
}

// Each retained position in its own cell: a particle in the plane (no z)
// that walks from the main grid (code 1) into magnifier 1 (code 101) and
// out again, 10 m a day, and one in three dimensions whose last step is
// 0.08 m. The text table shows every position of the first with its own
// magnifier (the letter after the layer, blank for the main grid) and
// keeps the second's last step, ending where the path ends (13.08 m, path
// length 3.08 m), in the text table, the points table and the shapefile.
TEST_F(Tlvwalk, EveryPositionInItsOwnCellAndTheLastStepKept) {
    const double codes[] = {1, 1, 101, 101, 1};
    std::vector<Position> plane, deep;
    for (int j = 0; j < 5; ++j) {
        times_.push_back(86400.0 * j);
        plane.push_back({codes[j], 100.0 + 10.0 * j, 200.0, -1e38});
        deep.push_back({2, j < 4 ? 10.0 + j : 13.08, 20.0, 5.0});
    }
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({plane, deep}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto text = lines(out_.text);
    ASSERT_EQ(text.size(), size_t{1 + 5 + 5});
    struct Case {
        size_t line;
        const char* x;
        const char* tail;  // the path length and what follows
    };
    const Case cases[] = {
        {1, "     100.000", "       0.000      1"},   {2, "     110.000", "      10.000      1"},
        {3, "     120.000", "      20.000      1 1"}, {4, "     130.000", "      30.000      1 1"},
        {5, "     140.000", "      40.000      1"},   {10, "      13.080", "       3.080       5.000     2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text[c.line]);
        EXPECT_EQ(text[c.line].substr(20, std::string(c.x).size()), c.x);
        EXPECT_TRUE(text[c.line].ends_with(c.tail));
    }
    const auto rows = tooltables::readWithShapelib(folder_ / "save" / "wascii.dbf");
    ASSERT_EQ(rows.size(), size_t{10});
    EXPECT_EQ(rows[9].at("x"), "13.080");
    EXPECT_EQ(rows[9].at("s"), "3.080");

    out_.shapefile = true;
    TLVWALK(timedWalk(valuesOf({plane, deep}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const std::string base = (folder_ / "save" / "wascii").string();
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int entities = 0;
    SHPGetInfo(shp, &entities, nullptr, nullptr, nullptr);
    ASSERT_EQ(entities, 4 + 4);
    SHPObject* o = SHPReadObject(shp, entities - 1);
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(o->padfX[1], 13.08, 1e-9);
    SHPDestroyObject(o);
    SHPClose(shp);
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, entities - 1, DBFGetFieldIndex(dbf, "DELTAS")), 0.08, 5e-4);
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, entities - 1, DBFGetFieldIndex(dbf, "S")), 3.08, 5e-4);
    DBFClose(dbf);
}

// A particle that never leaves its start (five marks at (50, 60)) is one
// retained position: its start alone in the text table and the points
// table, at the path length 0, and no segment in the shapefile; the
// particle beside it, 2 m a day, keeps its five positions and four
// segments (path length 8 m).
TEST_F(Tlvwalk, AParticleThatNeverMovesListsItsStartAlone) {
    std::vector<Position> resting, moving;
    for (int j = 0; j < 5; ++j) {
        times_.push_back(86400.0 * j);
        resting.push_back({1, 50.0, 60.0, -1e38});
        moving.push_back({1, 10.0 + 2.0 * j, 20.0, -1e38});
    }
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({resting, moving}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto text = lines(out_.text);
    ASSERT_EQ(text.size(), size_t{1 + 1 + 5});
    EXPECT_EQ(text[1], "      1      0.00000      50.000      60.000       0.000      1");
    EXPECT_EQ(text[6], "      2      4.00000      18.000      20.000       8.000      1");
    const auto rows = tooltables::readWithShapelib(folder_ / "save" / "wascii.dbf");
    ASSERT_EQ(rows.size(), size_t{6});
    EXPECT_EQ(rows[0].at("pnumber"), "1");
    EXPECT_EQ(rows[0].at("s"), "0.000");
    EXPECT_EQ(rows[1].at("pnumber"), "2");

    out_.shapefile = true;
    TLVWALK(timedWalk(valuesOf({resting, moving}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const std::string base = (folder_ / "save" / "wascii").string();
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(DBFReadIntegerAttribute(dbf, k, DBFGetFieldIndex(dbf, "PNUMBER")), 2);
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, 3, DBFGetFieldIndex(dbf, "S")), 8.0, 5e-4);
    DBFClose(dbf);
}

// A particle that arrives at the model's edge between two marks and rests
// there to the file's last mark: 1.25 m a day from x = 394.95 (x = 394.95 +
// 1.25 t), at 399.95 at day 4 and, 0.05 m on, at the edge x = 400 at
// 4 + 0.05 / 1.25 = 4.04 d, held there at the marks of days 5 to 10. Its last
// row, the last step of 0.05 m kept, is at day 5, the first mark that holds
// it at the edge (its arrival as the marks resolve it), with the path
// length 5.05 m, not at the last mark (day 10); so is the end of its last
// segment in the shapefile (T 5 days, DELTAS 0.05, S 5.05). A particle
// beside it, 2 m a day to the last mark, keeps its last row there.
TEST_F(Tlvwalk, TheLastStepEndsAtTheArrivalNotAtTheLastMark) {
    std::vector<Position> arriving, moving;
    for (int j = 0; j <= 10; ++j) {
        times_.push_back(86400.0 * j);
        arriving.push_back({1, std::min(394.95 + 1.25 * j, 400.0), 5.0, -1e38});
        moving.push_back({1, 10.0 + 2.0 * j, 20.0, -1e38});
    }
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({arriving, moving}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto text = lines(out_.text);
    ASSERT_EQ(text.size(), size_t{1 + 6 + 11});
    EXPECT_EQ(text[5], "      1      4.00000     399.950       5.000       5.000      1");
    EXPECT_EQ(text[6], "      1      5.00000     400.000       5.000       5.050      1");
    EXPECT_EQ(text[17], "      2     10.00000      30.000      20.000      20.000      1");
    const auto rows = tooltables::readWithShapelib(folder_ / "save" / "wascii.dbf");
    ASSERT_EQ(rows.size(), size_t{17});
    EXPECT_EQ(rows[5].at("zeit"), "5.0000");
    EXPECT_EQ(rows[5].at("x"), "400.000");
    EXPECT_EQ(rows[5].at("s"), "5.050");

    out_.shapefile = true;
    TLVWALK(timedWalk(valuesOf({arriving, moving}), 4, 2), out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const std::string base = (folder_ / "save" / "wascii").string();
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 5 + 10);
    const int last = 4;  // particle 1's fifth segment
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, last, DBFGetFieldIndex(dbf, "PNUMBER")), 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, last, DBFGetFieldIndex(dbf, "T")), 5);
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, last, DBFGetFieldIndex(dbf, "DELTAS")), 0.05, 5e-4);
    EXPECT_NEAR(DBFReadDoubleAttribute(dbf, last, DBFGetFieldIndex(dbf, "S")), 5.05, 5e-4);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 14, DBFGetFieldIndex(dbf, "T")), 10);
    DBFClose(dbf);
}

// A code of no cell: the form of the layers from 100 on with a layer
// outside 100 to 127 (-50, whose layer has the code 50; -99, the deep form
// of layer 99; -128 beyond the cell index; -1000 of layer 0), with and
// without an elevation, at a particle's start, at a later position or at
// the later position of a particle that stays where it started (a step
// passed over, no line of its own) or of a particle left out (its start in
// layer 0 without an elevation): the refusal names the particle, the
// time index, the code, the position and the positions file, each case its
// own message (the boxes of the case before are gone), and nothing is
// written. The valid codes beside them
// keep running: -101 and -127 are layers 101 and 127 of the main grid, 101
// is layer 1 of magnifier 1 and 205 layer 5 of magnifier 2.
TEST_F(Tlvwalk, ACodeOfNoCellIsRefusedNamingTheParticleAndTheCode) {
    struct Case {
        double code;
        bool plane;     // no elevation
        bool atStart;   // the code at particle 2's start, else at its second position
        const char* said;  // the refusal's words, "" a valid code
        const char* tail;  // the layer columns of particle 2's lines (valid codes)
        bool rests = false;    // particle 2 stays at (1, 4)
        bool leftOut = false;  // particle 2 starts at code 100 (layer 0) without an elevation: no lines
    };
    const Case cases[] = {
        {-50, false, true, "Particle 2 at time index 1: cell code -50 ", ""},
        {-128, false, false, "Particle 2 at time index 2: cell code -128 ", ""},
        {-1000, false, true, "Particle 2 at time index 1: cell code -1000 ", ""},
        {-99, true, true, "Particle 2 at time index 1: cell code -99 ", ""},
        {-99, true, false, "Particle 2 at time index 2: cell code -99 ", ""},
        {-128, true, true, "Particle 2 at time index 1: cell code -128 ", ""},
        {-128, true, false, "Particle 2 at time index 2: cell code -128 ", ""},
        {-128, true, false, "Particle 2 at time index 2: cell code -128 ", "", true},
        {-50, false, false, "Particle 2 at time index 2: cell code -50 ", "", true},
        {-99, true, false, "Particle 2 at time index 2: cell code -99 ", "", true},
        {-99, true, false, "Particle 2 at time index 2: cell code -99 ", "", false, true},
        {-101, true, true, "", "   101"},
        {-127, true, false, "", "   127"},
        {101, true, true, "", "     1 1"},
        {205, false, false, "", "       3.000     5 2"},
    };
    // A box's words, every run of blanks and line ends one blank.
    auto words = [](const std::string& text) {
        std::string out;
        for (const char ch : text) {
            const bool blank = ch == ' ' || ch == '\n';
            if (blank && (out.empty() || out.back() == ' ')) continue;
            out.push_back(blank ? ' ' : ch);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.plane ? " plane" : " with z") + (c.atStart ? " start" : " later") +
                     (c.rests ? " at rest" : "") + (c.leftOut ? " left out" : ""));
        fs::remove(folder_ / "save" / "wascii.dbf");
        fs::remove(out_.text);
        screen().boxes.clear();
        TLV::CATCLS();
        times_ = {0.0, 86400.0};
        const double z = c.plane ? -1e38 : 3.0;
        // Particle 1 in layer 1 of the main grid; particle 2 from (1, 4)
        // to (5, 4).
        const std::vector<Position> first = {{1, 1, 2, z}, {1, 5, 2, z}};
        const std::vector<Position> second = {{c.atStart ? c.code : c.leftOut ? 100.0 : 1.0, 1, 4, z}, {c.code, c.rests ? 1.0 : 5.0, 4, z}};
        int32_t status = -1;
        TLVWALK(timedWalk(valuesOf({first, second}), 4, 2), out_, status);
        if (*c.said != '\0') {
            EXPECT_EQ(status, 1);
            const std::string position =
                c.atStart || c.rests ? "of no cell at x 1.000, y 4.000, in:" : "of no cell at x 5.000, y 4.000, in:";
            bool named = false;
            for (const std::string& t : boxTexts()) {
                const std::string w = words(t);
                named = named || (w.find(std::string(c.said) + position) != std::string::npos &&
                                  w.find("save/wa202001.11") != std::string::npos);
            }
            EXPECT_TRUE(named) << ::testing::PrintToString(boxTexts());
            ASSERT_FALSE(traceback().empty());
            EXPECT_EQ(traceback().back(), "tlvwalk");
            EXPECT_FALSE(fs::exists(folder_ / "save" / "wascii.dbf"));
            EXPECT_FALSE(fs::exists(out_.text));
            continue;
        }
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(boxShown("of no cell")) << ::testing::PrintToString(boxTexts());
        const auto text = lines(out_.text);
        ASSERT_EQ(text.size(), size_t{5});
        EXPECT_TRUE(text[4].ends_with(c.tail)) << text[4];
    }
}

// The same refusal in German.
TEST_F(Tlvwalk, ACodeOfNoCellIsRefusedInGerman) {
    INSTALL.language = 2;
    times_ = {0.0, 86400.0};
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({{{1, 1, 2, -1e38}, {-99, 5, 2, -1e38}}}), 4, 1), out_, status);
    EXPECT_EQ(status, 1);
    std::string all;
    for (const std::string& t : boxTexts()) all += t + " ";
    EXPECT_NE(all.find("Wanderpunkt 1 zum Zeitindex 2: Zellcode -99"), std::string::npos) << all;
    EXPECT_NE(all.find("ohne Zelle bei x 5.000, y 2.000, in:"), std::string::npos) << all;
    EXPECT_NE(all.find("save/wa202001.11"), std::string::npos) << all;
}

// The codes of layers from 100 on: -101 is layer 101 of the main grid,
// -(127 + 1000 x 3) layer 127 of magnifier 3; 120 stays layer 20 of
// magnifier 1.
TEST_F(Tlvwalk, DeepLayersInTheTable) {
    times_ = {0.0, 86400.0};
    int32_t status = -1;
    TLVWALK(timedWalk(valuesOf({{{-101, 1, 2, 3}, {-101, 5, 2, 3}},
                                {{-3127, 1, 4, 3}, {-3127, 5, 4, 3}},
                                {{120, 1, 6, 3}, {120, 5, 6, 3}}}),
                      4, 3),
            out_, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto text = lines(out_.text);
    ASSERT_EQ(text.size(), size_t{7});
    const auto ends = [](const std::string& line, const std::string& tail) { return line.ends_with(tail); };
    EXPECT_TRUE(ends(text[1], "3.000   101")) << text[1];  // the main grid's blank letter
    EXPECT_TRUE(ends(text[3], "3.000   127 3")) << text[3];
    EXPECT_TRUE(ends(text[5], "3.000    20 1")) << text[5];
}

// The tool on pairs of saved files that do not fit: refused with the
// message and nothing written.
TEST_F(Tlvwalk, FilesThatDoNotFitAreRefused) {
    const fs::path save = folder_ / "save";
    auto write = [](const char* array, int32_t d1, int32_t d2, int32_t d3, const fs::path& file) {
        std::vector<float> values(static_cast<size_t>(d1) * static_cast<size_t>(d2) * static_cast<size_t>(std::max(d3, 1)), 1.0f);
        int32_t index = 0, status = 0;
        MEMDEF(array, MEMORYMOD::kReal, 4, d1, d2, d3, 0, index, status);
        MEMWTR(index, values, status);
        if (d3 > 0) {
            MEMOUTB3(index, array, 1, d1, 1, d2, 1, d3, file.string(), status);
        } else {
            MEMOUTB2(index, array, 1, d1, 1, d2, file.string(), status);
        }
        EXPECT_EQ(status, 0);
        MEMDEL(index, status);
    };
    struct Case {
        const char* what;
        int32_t d1, d3, times;  // components, time indices of the positions, rows of the times
        const char* message;
    };
    const Case cases[] = {
        {"fewer time indices than the times file has rows", 4, 2, 3, "contains incorrect data!"},
        {"fewer than four components", 3, 3, 3, "contains incorrect data!"},
    };
    for (const Case& c : cases) {
        write(ARR::walpoin, c.d1, 2, c.d3, save / "wa202001.11");
        write(ARR::waltimer, c.times, 2, 0, save / "wt202001.11");
        CATCLS();
        resetTlvpoint();
        std::string file = (save / "wa202001.11").string();
        int32_t status = 0;
        TLVPOINT(file, status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_TRUE(boxShown(c.message)) << c.what << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(traceback().back(), "tlvpoint") << c.what;
        EXPECT_FALSE(fs::exists(save / "wascii.txt")) << c.what;
    }
    // A name without "wa" (its folders count neither).
    writeContent(save / "positions", "x");
    std::string file = (save / "positions").string();
    int32_t status = 0;
    TLVPOINT(file, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
}

}  // namespace
