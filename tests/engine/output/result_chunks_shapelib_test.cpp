// A large result formed in chunks by several threads, each chunk written at
// its place in the table, its shapes written on a thread of their own, read
// back by shapelib: every record and every shape reaches the files, also
// when the shapes take longer than the records (here: each chunk's shapes
// wait a moment first), and a table that does not fit on the disk is a
// failure that leaves the result before. A number that does not fit its
// column at its decimals goes in with fewer, or into the column widened for
// it once the table is complete, read back by shapelib and GDAL with the
// shapes still those of their records; a value that is no number fails the
// table, naming the first of them in record order.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/failed_write.h"
#include "engine/output/outrmas_writer.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/store_fixture.h"

namespace {

class ResultChunks : public StoreFixture {};

TEST_F(ResultChunks, EveryShapeIsWrittenWhenTheShapesTakeLongerThanTheRecords) {
    constexpr int64_t kRecords = 60000, kChunk = 1000;
    std::vector<int64_t> first;
    for (int64_t r = 0; r <= kRecords; r += kChunk) first.push_back(r);
    const std::string table = path("chunks.dbf"), stem = path("chunks");
    int32_t status = 0;
    {
        OUTRMASWORK::ResultFile file(table, stem, SHPT_POINT);
        ASSERT_TRUE(file.create({{"NR", FTInteger, 8, 0}}, kRecords, "chunks.dbf", status));
        OUTRMASWORK::writeInChunks(
            file, first,
            [&](size_t chunk, OUTRMASWORK::RowSink& sink) {
                for (int64_t r = first[chunk]; r < first[chunk + 1]; ++r)
                    sink.begin(r).integer(0, static_cast<int32_t>(r + 1));
            },
            [&](size_t chunk) {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                for (int64_t r = first[chunk]; r < first[chunk + 1]; ++r)
                    file.point(static_cast<double>(r), 2.0 * static_cast<double>(r));
            });
        file.finish("", status);
    }
    ASSERT_EQ(status, 0);

    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), kRecords);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, static_cast<int>(kRecords - 1), 0), kRecords);
    DBFClose(dbf);
    SHPHandle shp = SHPOpen(stem.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(count, kRecords);
    EXPECT_EQ(type, SHPT_POINT);
    // The last shape is that of the last record.
    SHPObject* last = SHPReadObject(shp, count - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->padfX[0], static_cast<double>(kRecords - 1));
    EXPECT_EQ(last->padfY[0], 2.0 * static_cast<double>(kRecords - 1));
    SHPDestroyObject(last);
    SHPClose(shp);
}

// Records of 20 bytes: 60,000 of them, formed in 60 chunks side by side, do
// not fit below 600 KB; the records placed before the failure do not make
// the table, and the table and shapes before stay.
TEST_F(ResultChunks, ATableThatDoesNotFitLeavesTheResultBefore) {
    constexpr int64_t kRecords = 60000, kChunk = 1000;
    std::vector<int64_t> first;
    for (int64_t r = 0; r <= kRecords; r += kChunk) first.push_back(r);
    const std::string table = path("full.dbf"), stem = path("full");
    const auto write = [&](int64_t records) {
        int32_t status = 0;
        OUTRMASWORK::ResultFile file(table, stem, SHPT_POINT);
        if (!file.create({{"NR", FTInteger, 8, 0}, {"TEXT", FTString, 11, 0}}, records, "full.dbf", status))
            return -1;
        std::vector<int64_t> cut(first.begin(), first.begin() + records / kChunk + 1);
        OUTRMASWORK::writeInChunks(
            file, cut,
            [&](size_t chunk, OUTRMASWORK::RowSink& sink) {
                for (int64_t r = cut[chunk]; r < cut[chunk + 1]; ++r) {
                    OUTRMASWORK::Columns& c = sink.begin(r);
                    c.integer(0, static_cast<int32_t>(r + 1));
                    c.text(1, "record");
                }
            },
            [&](size_t chunk) {
                for (int64_t r = cut[chunk]; r < cut[chunk + 1]; ++r) file.point(static_cast<double>(r), 1.0);
            });
        file.finish("", status);
        return status;
    };
    // The result before: a table of 30,000 records (600 KB with its
    // header), written in chunks too.
    ASSERT_EQ(write(30000), 0) << output();
    expectFailedWriteKeepsFile("table", table, 600000, [&] { return write(kRecords); });
    EXPECT_NE(output().find("The output file cannot be written"), std::string::npos) << output();
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 30000);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 29999, 0), 30000);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 29999, 1), "record");
    DBFClose(dbf);
    SHPHandle shp = SHPOpen(stem.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, 30000);
    SHPClose(shp);
}

// Each chunk formed from its last record to its first, with values that
// repeat from record to record (a number equal to one formed before in its
// column is copied from there): of two values that do not fit their column
// at its decimals in one chunk, the message names the first in record
// order, not the first formed; both go in without decimals, and every
// record holds its own values, read back by shapelib, with them and
// without them.
TEST_F(ResultChunks, RecordsFormedOutOfOrderHoldTheirOwnValues) {
    constexpr int64_t kRecords = 30000, kChunk = 1000, kEarlier = 12340, kLater = 12345;
    std::vector<int64_t> first;
    for (int64_t r = 0; r <= kRecords; r += kChunk) first.push_back(r);
    const std::string table = path("reverse.dbf"), stem = path("reverse");
    // A value in runs of seven records; with overflows the two that do not
    // fit in 8.3.
    bool overflows = true;
    const auto value = [&](int64_t r) {
        if (overflows && (r == kEarlier || r == kLater)) return r == kEarlier ? 2e7 : 1e7;
        return 0.25 * static_cast<double>(r / 7);
    };
    const auto conductivity = [](int64_t r) { return 1.5e-5 * static_cast<double>(1 + r % 3); };
    const auto write = [&] {
        int32_t status = 0;
        OUTRMASWORK::ResultFile file(table, stem, SHPT_POINT);
        if (!file.create({{"NR", FTInteger, 8, 0},
                          {"V", FTDouble, 8, 3},
                          {"KF", FTDouble, 3, 1},
                          {"KE", FTInteger, 3, 0},
                          {"LAYER", FTInteger, 2, 0}},
                         kRecords, "reverse.dbf", status))
            return -1;
        OUTRMASWORK::writeInChunks(
            file, first,
            [&](size_t chunk, OUTRMASWORK::RowSink& sink) {
                for (int64_t r = first[chunk + 1] - 1; r >= first[chunk]; --r) {
                    OUTRMASWORK::Columns& c = sink.begin(r);
                    c.integer(0, static_cast<int32_t>(r + 1));
                    c.real(1, value(r));
                    c.scientific(2, conductivity(r));
                    c.integer(4, static_cast<int32_t>(r % 10));
                }
            },
            [&](size_t chunk) {
                for (int64_t r = first[chunk]; r < first[chunk + 1]; ++r) file.point(static_cast<double>(r), 0.0);
            });
        file.finish("", status);
        return status;
    };
    const auto check = [&] {
        DBFHandle dbf = DBFOpen(table.c_str(), "rb");
        ASSERT_NE(dbf, nullptr);
        ASSERT_EQ(DBFGetRecordCount(dbf), kRecords);
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf, 1, nullptr, &width, &decimals);
        EXPECT_EQ(width, 8);
        EXPECT_EQ(decimals, 3);
        int wrong = 0;
        for (int r = 0; r < static_cast<int>(kRecords); ++r) {
            const std::string v = DBFReadStringAttribute(dbf, r, 1);
            // 1.5e-5, 3.0e-5, 4.5e-5: mantissa and exponent.
            const double mantissa[] = {1.5, 3.0, 4.5};
            const bool ok = DBFReadIntegerAttribute(dbf, r, 0) == r + 1 && std::stod(v) == value(r) &&
                            DBFReadDoubleAttribute(dbf, r, 2) == mantissa[r % 3] &&
                            DBFReadIntegerAttribute(dbf, r, 3) == -5 && DBFReadIntegerAttribute(dbf, r, 4) == r % 10;
            if (!ok && ++wrong <= 5) ADD_FAILURE() << "record " << r + 1 << ": V " << v;
        }
        EXPECT_EQ(wrong, 0);
        DBFClose(dbf);
    };
    ASSERT_EQ(write(), 0) << output();
    EXPECT_NE(output().find("Information: field V holds the value  2.000000000000E+07 of row 12341 with fewer decimals."),
              std::string::npos)
        << output();
    EXPECT_EQ(output().find("1.000000000000E+07"), std::string::npos) << output();
    EXPECT_EQ(output().find("Message   37"), std::string::npos) << output();
    check();

    overflows = false;
    ASSERT_EQ(write(), 0) << output();
    check();
}

namespace {

constexpr int64_t kWideRecords = 30000, kWideChunk = 1000;
// Records whose numbers do not fit at their decimals: a well of 2,400 m3/d
// in every seventh (11 places with 6 decimals: -2400.00000), a flow of
// 1.2e12 in two records of other chunks (no decimals fit: the column is
// widened to its 14 places), a layer of 1234 (3 places: widened to 4).
constexpr int64_t kWideFlow[] = {4321, 25432};
constexpr int64_t kWideLayer = 17000;

double flowOf(int64_t r) {
    if (r == kWideFlow[0] || r == kWideFlow[1]) return -1.2e12;
    return r % 7 == 0 ? -2400.0 : -12.5 - 0.25 * static_cast<double>(r % 4);
}
int32_t layerOf(int64_t r) {
    return r == kWideLayer ? 1234 : static_cast<int32_t>(r % 10);
}

// Writes the table of kWideRecords records with their points (record r at
// x = r, y = 2 r) in chunks formed from their last record to their first;
// noNumber: records whose flow is no number. The status of finish.
int32_t writeWide(const std::string& table, const std::string& stem, const std::vector<int64_t>& noNumber = {}) {
    std::vector<int64_t> first;
    for (int64_t r = 0; r <= kWideRecords; r += kWideChunk) first.push_back(r);
    int32_t status = 0;
    OUTRMASWORK::ResultFile file(table, stem, SHPT_POINT);
    if (!file.create({{"NR", FTInteger, 5, 0},
                      {"Q", FTDouble, 11, 6},
                      {"", FTString, 0, 0},  // a definition left unset: no column
                      {"MG", FTInteger, 3, 0},
                      {"KF", FTDouble, 3, 1},
                      {"KE", FTInteger, 3, 0},
                      {"NAME", FTString, 4, 0}},
                     kWideRecords, "wide.dbf", status))
        return status;
    OUTRMASWORK::writeInChunks(
        file, first,
        [&](size_t chunk, OUTRMASWORK::RowSink& sink) {
            for (int64_t r = first[chunk + 1] - 1; r >= first[chunk]; --r) {
                OUTRMASWORK::Columns& c = sink.begin(r);
                c.integer(0, static_cast<int32_t>(r + 1));
                bool nan = false;
                for (const int64_t n : noNumber) nan = nan || n == r;
                c.real(1, nan ? std::nan("") : flowOf(r));
                c.integer(3, layerOf(r));
                c.scientific(4, 2.5e-4);
                c.text(6, "well");
            }
        },
        [&](size_t chunk) {
            for (int64_t r = first[chunk]; r < first[chunk + 1]; ++r)
                file.point(static_cast<double>(r), 2.0 * static_cast<double>(r));
        });
    file.finish("", status);
    return status;
}

std::string textOf(const std::string& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The three outcomes in a table formed in chunks side by side: a number
// that fits is written at its decimals, one that does not with as many
// decimals as fit, one that fits none in its column widened for it (and
// the integer column likewise), each column reported once with its first
// record in record order, the run going on (status 0). shapelib and GDAL
// read every record by the widened header, and shape r is still that of
// record r.
TEST_F(ResultChunks, ANumberTooWideGoesInWithFewerDecimalsOrAWiderColumn) {
    const std::string table = path("wide.dbf"), stem = path("wide");
    ASSERT_EQ(writeWide(table, stem), 0) << output();
    const std::string out = output();
    EXPECT_NE(out.find("Information: field Q holds the value -2.400000000000E+03 of row 1 with fewer decimals."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Information: field MG is widened for the value 1234 of row 17001."), std::string::npos) << out;
    EXPECT_EQ(out.find("of row 4322"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error during attempt to write field"), std::string::npos) << out;
    EXPECT_EQ(out.find("Message   37"), std::string::npos) << out;

    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), kWideRecords);
    ASSERT_EQ(DBFGetFieldCount(dbf), 6);
    // The widths of the header: Q and MG widened, the others as laid out.
    const int widths[] = {5, 14, 4, 3, 3, 4}, decimals[] = {0, 6, 0, 1, 0, 0};
    for (int f = 0; f < 6; ++f) {
        int w = 0, d = 0;
        DBFGetFieldInfo(dbf, f, nullptr, &w, &d);
        EXPECT_EQ(w, widths[f]) << f;
        EXPECT_EQ(d, decimals[f]) << f;
    }
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, 1), "-2400.00000");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 1), "-12.750000");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, static_cast<int>(kWideFlow[0]), 1), "-1200000000000");
    int wrong = 0;
    for (int r = 0; r < static_cast<int>(kWideRecords); ++r) {
        const bool ok = DBFReadIntegerAttribute(dbf, r, 0) == r + 1 && DBFReadDoubleAttribute(dbf, r, 1) == flowOf(r) &&
                        DBFReadIntegerAttribute(dbf, r, 2) == layerOf(r) && DBFReadDoubleAttribute(dbf, r, 3) == 2.5 &&
                        DBFReadIntegerAttribute(dbf, r, 4) == -4 &&
                        std::string(DBFReadStringAttribute(dbf, r, 5)) == "well";
        if (!ok && ++wrong <= 5) ADD_FAILURE() << "record " << r + 1;
    }
    EXPECT_EQ(wrong, 0);
    DBFClose(dbf);

    SHPHandle shp = SHPOpen(stem.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, kWideRecords);
    for (const int r : {0, static_cast<int>(kWideFlow[0]), static_cast<int>(kWideLayer), count - 1}) {
        SHPObject* o = SHPReadObject(shp, r);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->padfX[0], static_cast<double>(r));
        EXPECT_EQ(o->padfY[0], 2.0 * r);
        SHPDestroyObject(o);
    }
    SHPClose(shp);

    // GDAL reads the shapefile by the same header: the fields with their
    // widths, and the records of the widened columns with their shapes.
    ASSERT_TRUE(OGRINFO::available());
    const std::string info = OGRINFO::read(stem + ".shp", tempDir() / "ogrinfo.txt");
    const std::string head = info.substr(0, 2000);
    EXPECT_NE(info.find("Feature Count: 30000"), std::string::npos) << head;
    EXPECT_NE(info.find("Q: Real (14.6)"), std::string::npos) << head;
    EXPECT_NE(info.find("MG: Integer (4.0)"), std::string::npos) << head;
    // A feature of GDAL's listing, from its number (fid) to the next.
    const auto feature = [&](int fid) {
        const size_t at = info.find("OGRFeature(wide):" + std::to_string(fid) + "\n");
        return at == std::string::npos ? std::string() : info.substr(at, info.find("OGRFeature", at + 1) - at);
    };
    const std::string flow = feature(static_cast<int>(kWideFlow[0])), layer = feature(static_cast<int>(kWideLayer));
    EXPECT_NE(flow.find("Q (Real) = -1200000000000"), std::string::npos) << flow;
    EXPECT_NE(flow.find("POINT (4321 8642)"), std::string::npos) << flow;
    EXPECT_NE(layer.find("MG (Integer) = 1234"), std::string::npos) << layer;
    EXPECT_NE(layer.find("POINT (17000 34000)"), std::string::npos) << layer;
    EXPECT_NE(feature(0).find("Q (Real) = -2400"), std::string::npos) << feature(0);
}

// A value that is no number is written into no column: the first of them
// in record order (not the first formed) fails the table with OUTPUT 38
// (no number, not a value too wide for its field), naming table, field,
// record and value; neither the table nor its shapes are put in place, and
// those before stay.
TEST_F(ResultChunks, AValueThatIsNoNumberFailsTheTableByName) {
    const std::string table = path("wide.dbf"), stem = path("wide");
    ASSERT_EQ(writeWide(table, stem), 0) << output();
    const std::string before = textOf(table);
    EXPECT_EQ(writeWide(table, stem, {29876, 12345, 12346}), 4) << output();
    const std::string out = output();
    const size_t at = out.find("Message   38 in OUTPUT");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string message = out.substr(at, 400);
    EXPECT_NE(message.find("wide.dbf"), std::string::npos) << message;
    EXPECT_NE(message.find("Field Q         , record    12346: NAN"), std::string::npos) << message;
    EXPECT_EQ(out.find("Message   38 in OUTPUT", at + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
    EXPECT_EQ(textOf(table), before);
}

}  // namespace
