// A large result formed in chunks by several threads, each chunk written at
// its place in the table, its shapes written on a thread of their own, read
// back by shapelib: every record and every shape reaches the files, also
// when the shapes take longer than the records (here: each chunk's shapes
// wait a moment first), and a table that does not fit on the disk is a
// failure that leaves the result before.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/failed_write.h"
#include "engine/output/outrmas_writer.h"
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
// column is copied from there): of two values that do not fit in one chunk
// the message names the first in record order, not the first formed, and
// the table fails; without them every record holds its own values, read
// back by shapelib.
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
    EXPECT_EQ(write(), 4) << output();
    EXPECT_FALSE(std::filesystem::exists(table));
    EXPECT_FALSE(std::filesystem::exists(stem + ".shp"));
    EXPECT_NE(output().find("Error during attempt to write field V, row: 12341, value:  2.000000000000E+07"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("Field V         , record    12341: 2.000000E+07"), std::string::npos) << output();
    EXPECT_EQ(output().find("1.000000000000E+07"), std::string::npos) << output();

    overflows = false;
    ASSERT_EQ(write(), 0) << output();
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), kRecords);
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
}

}  // namespace
