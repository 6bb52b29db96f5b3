// The hydrograph result tables, read back by shapelib field by field: the
// points of each kind, their internal names and cell keys, times and dates,
// computed and measured values with their marks, the two layouts of the
// text array, the switch that keeps only measured times, numbers that do
// not fit their fields (fewer decimals, a wider field), and a head that is
// no number.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/register/boundary_counts.h"
#include "engine/output/dbgangwt.h"
#include "foundation/register/gangdata.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "output_fixture.h"
#include "tests/support/run_program.h"
#include "toolbox/tools/hydrograph/measured.h"

namespace {

class DbgangwtTest : public OutputFixture {
  protected:
    static constexpr int32_t NT = 3, NC = 2, NW = 6;

    void SetUp() override {
        OutputFixture::SetUp();
        hydrographProject("test");
        std::filesystem::create_directories(tempDir() / "result");
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
        MODEL_TIME.densityUnit = 1;
        MODEL_TIME.hydrographExport = 1;
        RUN.control.transport.nrho = 1;
        MAGNIFIERS.count = 3;
        BOUNDARY_COUNTS = BoundaryCounts{};
        BOUNDARY_COUNTS.ns = 1;
        BOUNDARY_COUNTS.nw = 1;
        BOUNDARY_COUNTS.nl = 1;
        names("georbn", {"rnd1abcdefgh", "rgv1xxxxxxxx", "see1wasserab"}, 12);
        // Element 1 in cell (3, 4, 2) of the global grid, element 2 in cell
        // (5, 6, 1) of magnifier 3.
        divizu = {pack(0, 3, 4, 2), pack(3, 5, 6, 1)};
        geotg = {0.0f, 864000.0f, 1728000.0f};
        // Marks of the measured values of this run's two output times.
        pegbewer.assign(static_cast<size_t>(NW * NC), static_cast<float>(' '));
        pegbewer[0] = static_cast<float>('g');       // point 1, time 2
        pegbewer[NW] = static_cast<float>('k');      // point 1, time 3
        // The points: an observation well, an inactive one, a well of the
        // second kind, gauges of the well, of the water and of the boundary
        // condition.
        int32_t status = 0;
        MESSSTELLEN::ALLOCPEGSTAMM(NW, status);
        MESSSTELLEN::nmess = NW;
        point(1, "pegel eins", 0, 1, 0, 20103);
        point(2, "pegel aus", -1, 2, 0, 1);
        point(3, "schacht", -2, 1, 0, 2);
        point(4, "brunnen", 1, -2, 2, 0);
        point(5, "see", 1, -3, 0, 0);
        point(6, "rand", 1, -1, 1, 0);
        GANGDATA::STATE.wellDischarge = true;
        fillSeries();
        texts("ganglin");
    }

    static int32_t pack(int32_t L, int32_t is, int32_t jz, int32_t mg) {
        int32_t key = 0;
        INDEXPK(1, key, L, is, jz, mg);
        return key;
    }
    // A point's master record as the observation build leaves it: an
    // observation well with its finite volume, or a gauge with minus its
    // series number and the volume that holds it (the bits of an integer in
    // the first weight).
    void point(int32_t p, const std::string& name, int32_t type, int32_t reference, int32_t element, int32_t code) {
        auto& r = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(p - 1)];
        r.name = FIXEDTEXT::fit(name, 16);
        r.kind = type;
        r.count = 1;
        r.volumes[0] = reference;
        r.weights[0] = std::bit_cast<float>(element);
        r.code = code;
        r.x = 4500000.0f + static_cast<float>(p);
        r.y = 5600000.5f;
    }
    // Computed head 100 + p + i / 10; measured heads of point 1: flagged
    // 95.5 at time 1, 96.25 at time 2, none at time 3; every other point
    // measured only at time 2 (-3.5, a value below ground). Discharges and
    // concentrations alike.
    void fillSeries() {
        using GANGDATA::SavedSeries;
        auto allocate = [](SavedSeries& s, std::array<int32_t, 4> e, int32_t rank) {
            s.allocated = true;
            s.rank = rank;
            s.extent = e;
            s.values.assign(static_cast<size_t>(e[0] * e[1] * e[2] * (rank == 4 ? e[3] : 1)), -1.0e38f);
        };
        allocate(GANGDATA::PEGSAV, {NW, 2, NT, 0}, 3);
        allocate(GANGDATA::PEQSAV, {NW, 2, NT, 0}, 3);
        allocate(GANGDATA::PEMSAV, {NW, 2, 1, NT}, 4);
        for (int32_t p = 1; p <= NW; ++p)
            for (int32_t i = 1; i <= NT; ++i) {
                GANGDATA::PEGSAV.at(p, 1, i) = 100.0f + static_cast<float>(p) + 0.1f * static_cast<float>(i);
                GANGDATA::PEQSAV.at(p, 1, i) = 0.001f * static_cast<float>(p);
                GANGDATA::PEMSAV.at(p, 1, 1, i) = 0.00001234f;
            }
        GANGDATA::PEGSAV.at(1, 2, 1) = 95.5f - 10000.0f;
        GANGDATA::PEGSAV.at(1, 2, 2) = 96.25f;
        for (int32_t p = 2; p <= NW; ++p) GANGDATA::PEGSAV.at(p, 2, 2) = -3.5f;
        GANGDATA::PEQSAV.at(1, 2, 2) = 0.0005f;
        GANGDATA::PEMSAV.at(1, 2, 1, 2) = 0.0f;
    }
    // The text array of 40 characters per point.
    void texts(const std::string& name) {
        names(name, std::vector<std::string>(NW, "  1.50  2.50 abc        STOCKTEXT LANG  "), 40);
    }

    int32_t write(int32_t kind) {
        int32_t status = -1;
        DBGANGWT(divizu, pegbewer, geotg, NT, kind, status);
        return status;
    }
    std::string table(const std::string& name) { return (tempDir() / "result" / ("test" + name)).string(); }

    // The table read back by shapelib: every field as text, records in
    // order; the field list as "NAME type width.decimals".
    struct Read {
        std::vector<std::string> fields;
        std::vector<std::vector<std::string>> records;
        std::string at(size_t r, const std::string& field) const {
            for (size_t f = 0; f < fields.size(); ++f)
                if (fields[f].substr(0, fields[f].find(' ')) == field) return records.at(r).at(f);
            ADD_FAILURE() << "no field " << field;
            return {};
        }
    };
    Read readTable(const std::string& path) {
        Read t;
        DBFHandle dbf = DBFOpen(path.c_str(), "rb");
        EXPECT_NE(dbf, nullptr) << path;
        if (dbf == nullptr) return t;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12] = {};
            int width = 0, decimals = 0;
            const DBFFieldType type = DBFGetFieldInfo(dbf, f, name, &width, &decimals);
            const char letter = type == FTString ? 'C' : type == FTDate ? 'D' : 'N';
            t.fields.push_back(std::string(name) + " " + letter + " " + std::to_string(width) + "." +
                               std::to_string(decimals));
        }
        for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
            std::vector<std::string> record;
            for (int f = 0; f < DBFGetFieldCount(dbf); ++f)
                record.push_back(DBFIsAttributeNULL(dbf, r, f) ? std::string("<null>")
                                                               : std::string(DBFReadStringAttribute(dbf, r, f)));
            t.records.push_back(record);
        }
        DBFClose(dbf);
        return t;
    }

    std::vector<int32_t> divizu;
    std::vector<float> geotg, pegbewer;
};

// The observation-well table with every field of every record.
TEST_F(DbgangwtTest, ObservationWellTable) {
    ASSERT_EQ(write(4), 0) << output();
    EXPECT_NE(output().find("The output file was successfully written:"), std::string::npos);
    const Read t = readTable(table("mess.dbf"));
    EXPECT_EQ(t.fields, (std::vector<std::string>{
                            "NAME_EXT C 16.0", "NAME_INT C 13.0", "X N 11.3",     "Y N 11.3",
                            "IDX N 10.0",      "ISOTH N 2.0",     "MG N 2.0",     "ZEIT N 11.0",
                            "HB N 6.2",        "QB N 8.3",        "MIG1B N 5.3",  "MIG1EB N 3.0",
                            "HM N 6.2",        "QM N 8.3",        "MIG1M N 5.3",  "MIG1EM N 3.0",
                            "BEW C 1.0",       "BQ C 1.0",        "GWLUK N 6.2",  "GWLOK N 6.2",
                            "FIUK N 6.2",      "FIOK N 6.2",      "GWSTOCK C 4.0", "COM C 16.0"}));
    // Three points of three output times each, in point order.
    ASSERT_EQ(t.records.size(), 9u);
    const std::vector<std::vector<std::string>> expected = {
        {"pegel eins", "mes   3  4 2", "4500001.000", "5600000.500", "300402", "2", "3", "0", "101.10", "86.400",
         "1.234", "-5", "95.50", "<null>", "<null>", "<null>", "?", "<null>", "1.50", "2.50", "<null>", "<null>",
         "STOC", "<null>"},
        {"pegel eins", "mes   3  4 2", "4500001.000", "5600000.500", "300402", "2", "3", "10", "101.20", "86.400",
         "1.234", "-5", "96.25", "43.200", "0.000", "0", "g", "<null>", "1.50", "2.50", "<null>", "<null>", "STOC",
         "<null>"},
        {"pegel eins", "mes   3  4 2", "4500001.000", "5600000.500", "300402", "2", "3", "20", "101.30", "86.400",
         "1.234", "-5", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "1.50", "2.50", "<null>",
         "<null>", "STOC", "<null>"},
    };
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(t.records[r], expected[r]) << r;
    // The inactive well: magnifier 3, "i" at every time; the well of the
    // second kind named "sch".
    for (size_t r = 3; r < 6; ++r) {
        EXPECT_EQ(t.at(r, "NAME_INT"), "mes3  5  6 1");
        EXPECT_EQ(t.at(r, "IDX"), "300500601");
        EXPECT_EQ(t.at(r, "BEW"), "i");
    }
    EXPECT_EQ(t.at(6, "NAME_INT"), "sch   3  4 2");
    EXPECT_EQ(t.at(7, "HM"), "-3.50");
    EXPECT_EQ(t.at(7, "BEW"), "<null>");  // this run's mark is a blank
}

// The gauges: each kind takes the points of its series.
TEST_F(DbgangwtTest, GaugeTablesByKind) {
    for (int32_t kind = 1; kind <= 3; ++kind) ASSERT_EQ(write(kind), 0) << output();
    const Read wells = readTable(table("brun.dbf")), waters = readTable(table("gewa.dbf")),
               bounds = readTable(table("rand.dbf"));
    ASSERT_EQ(wells.records.size(), 3u);
    ASSERT_EQ(waters.records.size(), 3u);
    ASSERT_EQ(bounds.records.size(), 3u);
    EXPECT_EQ(wells.at(0, "NAME_EXT"), "brunnen");
    EXPECT_EQ(wells.at(0, "NAME_INT"), "rgv3xxxxxxxx");
    EXPECT_EQ(wells.at(0, "IDX"), "300500601");
    // A gauge without an element: two blanks in place of the magnifier, no
    // cell key.
    EXPECT_EQ(waters.at(0, "NAME_INT"), "see  wasserab");
    EXPECT_EQ(waters.at(0, "IDX"), "0");
    EXPECT_EQ(bounds.at(0, "NAME_INT"), "rnd abcdefgh");
    EXPECT_EQ(bounds.at(1, "HB"), "106.20");
    // With two-digit magnifier numbers.
    RUN.magnifierMode = MagnifierMode::Wide;
    divizu = {pack(0, 3, 4, 2), pack(3, 5, 6, 1)};
    ASSERT_EQ(write(1), 0) << output();
    EXPECT_EQ(readTable(table("brun.dbf")).at(0, "NAME_INT"), "rgv 3xxxxxxxx");
    ASSERT_EQ(write(4), 0) << output();
    EXPECT_EQ(readTable(table("mess.dbf")).at(3, "NAME_INT"), "mes 3  5  6 1");
}

// Calendar dates, the free text layout, only the times with a measured
// value, and a kind without points.
TEST_F(DbgangwtTest, DatesTextsAndMeasuredTimes) {
    MODEL_TIME.timeUnit = 6;
    MODEL_TIME.hydrographExport = 2;
    int32_t status = 0;
    MEMDEL(MEMNR("ganglin"), status);
    texts("ganglinv");
    ASSERT_EQ(write(4), 0) << output();
    const Read t = readTable(table("mess.dbf"));
    EXPECT_EQ(t.fields[7], "DATUM D 8.0");
    EXPECT_EQ(t.fields[18], "FELD1 C 6.0");
    EXPECT_EQ(t.fields[22], "TEXT C 16.0");
    // Point 1 at times 1 and 2, the other two wells at time 2 only.
    ASSERT_EQ(t.records.size(), 2u + 2u);
    std::string date;
    float second = 864000.0f;
    GEODAT(date, second, 2);
    EXPECT_EQ(t.at(1, "DATUM"), date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2));
    EXPECT_EQ(t.at(0, "FELD1"), "1.50");
    EXPECT_EQ(t.at(0, "FELD3"), "abc");
    EXPECT_EQ(t.at(0, "TEXT"), "STOCKTEXT LANG");
    // No gauge of a kind: no table, no message.
    MESSSTELLEN::PEGSTAMM.record[3].kind = 0;
    std::filesystem::remove(table("brun.dbf"));
    clearOutput();
    ASSERT_EQ(write(1), 0);
    EXPECT_FALSE(std::filesystem::exists(table("brun.dbf")));
    EXPECT_EQ(output().find("successfully"), std::string::npos);
}

// A number that does not fit its field at its decimals is written with
// fewer; one that does not fit even without them widens its field, read
// back by shapelib and GDAL with the value computed; the other fields and
// records keep their texts. Only a value that is no number ends the table
// (OUTPUT 37, naming table, field, record and value), and the table
// written before stays as it was with no staging folder left.
TEST_F(DbgangwtTest, NumbersThatDoNotFitTakeFewerDecimalsOrAWiderField) {
    struct Case {
        int32_t point, time;  // the computed head of the point at the time
        float head;
        const char* read;     // HB of that record as shapelib reads it
        const char* field;    // the field HB
        const char* other;    // HB of the first record
    };
    const Case cases[] = {
        {3, 2, 106.2f, "106.20", "HB N 6.2", "101.10"},       // fits: as before
        {3, 2, 1234.567f, "1234.6", "HB N 6.2", "101.10"},     // one decimal
        {3, 2, 12345.0f, "12345", "HB N 6.2", "101.10"},       // none
        {3, 2, -12345.0f, "-12345", "HB N 6.2", "101.10"},
        {3, 2, 1234567.0f, "1234567", "HB N 7.2", "101.10"},   // wider
        {1, 1, -3.0e7f, "-30000000", "HB N 9.2", "101.20"},    // the first record itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        fillSeries();
        GANGDATA::PEGSAV.at(c.point, 1, c.time) = c.head;
        clearOutput();
        ASSERT_EQ(write(4), 0) << output();
        const Read t = readTable(table("mess.dbf"));
        ASSERT_EQ(t.records.size(), 9u);
        EXPECT_EQ(t.fields[8], c.field);
        const size_t r = static_cast<size_t>(3 * (c.point - 1) + c.time - 1);
        EXPECT_EQ(t.at(r, "HB"), c.read);
        EXPECT_NEAR(std::atof(t.at(r, "HB").c_str()), c.head, std::fabs(c.head) * 1e-4);
        EXPECT_EQ(t.at(c.point == 1 ? 1 : 0, "HB"), c.other);
        EXPECT_EQ(t.at(4, "QB"), "172.800");
        EXPECT_EQ(t.at(4, "NAME_INT"), "mes3  5  6 1");
        for (const auto& e : std::filesystem::directory_iterator(tempDir() / "result"))
            EXPECT_EQ(e.path().filename().string().find(".staged"), std::string::npos);
    }
    // GDAL reads the widened field by its header.
    const std::string out = (tempDir() / "ogrinfo.txt").string();
    ASSERT_EQ(runProgram({"ogrinfo", "-ro", "-al", table("mess.dbf")}, out), 0) << fileContent(out);
    const std::string listing = fileContent(out);
    EXPECT_NE(listing.find("HB (Real) = -30000000"), std::string::npos) << listing;
    EXPECT_NE(listing.find("HB (Real) = 101.3"), std::string::npos) << listing;

    // Wells of 2,400 and 50,000 m3/d in QB (8 places with 3 decimals).
    fillSeries();
    GANGDATA::PEQSAV.at(1, 1, 1) = 2400.0f / 86400.0f;
    GANGDATA::PEQSAV.at(1, 1, 2) = 50000.0f / 86400.0f;
    ASSERT_EQ(write(4), 0) << output();
    const Read q = readTable(table("mess.dbf"));
    EXPECT_EQ(q.at(0, "QB"), "2400.000");
    EXPECT_EQ(q.at(1, "QB"), "50000.00");
    EXPECT_EQ(q.fields[9], "QB N 8.3");
}

// A discharge far below QB's and QM's third decimal (8 places) keeps its
// digits by the rule of the flows of the result tables: 5e-9 m3/s (4.32e-4
// m3/d) is 0.000432 at six decimals, 5e-20 m3/s (4.32e-15 m3/d, a well of
// tight layers) 4.32E-15 in its exponent form, where the field's three
// decimals wrote 0.000; a withdrawal's sign takes a place, -0.00043 and
// -4.3E-15 (two digits, 0.5 % of the value); 0.001 m3/s keeps 86.400; the
// header's 8.3 unchanged. The computed value goes into QB, the measured one into QM
// (point 1 at time 2). shapelib, the tool box's reader of the hydrograph
// tables (Vivedede's, record by record and field by name) and GDAL's
// ogrinfo (the field times 1, so that it shows its digits, not the
// header's decimals) read each back as the flow to the single value.
TEST_F(DbgangwtTest, TinyDischargesKeepTheirDigits) {
    struct Case {
        float q;           // m3/s
        const char* text;  // QB and QM as the table holds them
        double relative;   // what its digits keep of it
    };
    const Case cases[] = {{5e-9f, "0.000432", 1e-6},   {-5e-9f, "-0.00043", 6e-3}, {5e-20f, "4.32E-15", 1e-6},
                          {-5e-20f, "-4.3E-15", 6e-3}, {0.001f, "  86.400", 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fillSeries();
        GANGDATA::PEQSAV.at(1, 1, 2) = c.q;
        GANGDATA::PEQSAV.at(1, 2, 2) = c.q;
        clearOutput();
        ASSERT_EQ(write(4), 0) << output();
        const Read t = readTable(table("mess.dbf"));
        ASSERT_EQ(t.records.size(), 9u);
        EXPECT_EQ(t.fields[9], "QB N 8.3");
        const double flow = static_cast<double>(c.q) * 86400.0;
        const double tolerance = c.relative * std::fabs(flow);
        for (const char* field : {"QB", "QM"}) {
            SCOPED_TRACE(field);
            DBFHandle dbf = DBFOpen(table("mess.dbf").c_str(), "rb");
            ASSERT_NE(dbf, nullptr);
            const int f = DBFGetFieldIndex(dbf, field);
            const std::string raw = DBFReadStringAttribute(dbf, 1, f);
            const double value = DBFReadDoubleAttribute(dbf, 1, f);
            DBFClose(dbf);
            EXPECT_EQ(FIXEDTEXT::trimLeft(raw), FIXEDTEXT::trimLeft(c.text));
            EXPECT_NEAR(value, flow, tolerance);
            // The tool box's reader, as Vivedede reads the table.
            std::vector<double> read;
            int32_t status = 0;
            ASSERT_TRUE(HYDROGRAPH::eachRecord(table("mess.dbf"), [&](const std::string& text) {
                double v = 0.0;
                HYDROGRAPH::tableNumber(text, field, v);
                read.push_back(v);
                return true;
            }, status, true)) << status;
            ASSERT_EQ(read.size(), 9u);
            EXPECT_NEAR(read[1], flow, tolerance);
            const std::string out = (tempDir() / "ogrinfo.txt").string();
            ASSERT_EQ(runProgram({"ogrinfo", "-ro", "-q", "-sql", std::string("SELECT ") + field + " * 1 AS V FROM testmess",
                                  table("mess.dbf")},
                                 out),
                      0)
                << fileContent(out);
            const std::string listing = fileContent(out);
            // The second record's value (the others of QM are empty).
            const size_t second = listing.find("V (Real) = ", listing.find("OGRFeature(testmess):1"));
            ASSERT_LT(second, listing.find("OGRFeature(testmess):2")) << listing;
            EXPECT_NEAR(std::strtod(listing.c_str() + second + 11, nullptr), flow, tolerance) << listing;
        }
    }
}

// A head that is no number is no head: its field stays blank, as a missing
// one's does.
TEST_F(DbgangwtTest, AHeadThatIsNoNumberLeavesItsFieldBlank) {
    GANGDATA::PEGSAV.at(3, 1, 2) = std::numeric_limits<float>::quiet_NaN();
    GANGDATA::PEGSAV.at(3, 1, 3) = std::numeric_limits<float>::infinity();
    ASSERT_EQ(write(4), 0) << output();
    const Read t = readTable(table("mess.dbf"));
    EXPECT_EQ(t.at(7, "HB"), "<null>");
    EXPECT_EQ(t.at(8, "HB"), "<null>");
    EXPECT_EQ(t.at(6, "HB"), "103.10");
}

// The end-of-run call: every kind with points, nothing with the switch 0.
TEST_F(DbgangwtTest, EndOfRun) {
    writeInts("divizu", divizu);
    writeReals("pegbewer", pegbewer, NW, NC);
    writeReals("geotg", geotg);
    MODEL_TIME.hydrographExport = 0;
    int32_t status = -1;
    DBGANGWTALL(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(table("mess.dbf")));
    MODEL_TIME.hydrographExport = 1;
    DBGANGWTALL(status);
    ASSERT_EQ(status, 0) << output();
    for (const char* name : {"brun.dbf", "gewa.dbf", "rand.dbf", "mess.dbf"})
        EXPECT_EQ(readTable(table(name)).records.size(), std::string(name) == "mess.dbf" ? 9u : 3u) << name;
}

// The tables open in GDAL's ogrinfo when it is installed.
TEST_F(DbgangwtTest, OpensInOgrinfo) {
    const std::string out = (tempDir() / "ogrinfo.txt").string();
    if (runProgram({"ogrinfo", "--version"}, out) != 0) GTEST_SKIP() << "ogrinfo is not installed";
    ASSERT_EQ(write(4), 0);
    ASSERT_EQ(runProgram({"ogrinfo", "-ro", "-al", table("mess.dbf")}, out), 0) << fileContent(out);
    const std::string listing = fileContent(out);
    EXPECT_NE(listing.find("Feature Count: 9"), std::string::npos) << listing;
    EXPECT_NE(listing.find("NAME_INT (String) = mes   3  4 2"), std::string::npos) << listing;
    EXPECT_NE(listing.find("HM (Real) = 96.25"), std::string::npos) << listing;
}

}  // namespace
