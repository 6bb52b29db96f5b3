// Widening the number fields of a written table for the numbers that did not
// fit them, read back by shapelib and GDAL.
#include "foundation/dbase/dbwiden.h"

#include <shapefil.h>

#include <cerrno>
#include <fstream>

#include "foundation/base/numberfit.h"
#include "foundation/base/safefile.h"
#include "tests/support/dbase_fixture.h"
#include "tests/support/run_program.h"

namespace {

using dbtest::Field;

const std::vector<Field> kFields = {{"NAME", 'C', 4}, {"Q", 'N', 11, 6}, {"K", 'N', 3, 0}};

void writeBytes(const std::string& path, const std::vector<unsigned char>& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<unsigned char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Four wells: the first a number that fits with fewer decimals, the second
// one that fits in no decimals of its field (its field holds anything until
// it is widened; here stars, as older writers left it; kept aside), the
// third one that fits, the fourth none (a blank field).
std::string wellTable(TestFolder& folder) {
    dbtest::Table t{kFields, {}};
    const NUMBERFIT::Fitted a = NUMBERFIT::fixed(-2400.0, 11, 6);
    t.records.push_back(dbtest::record(kFields, {"GW1", a.text, "1"}));
    t.records.push_back(dbtest::record(kFields, {"GW2", "***********", "2"}));
    t.records.push_back(dbtest::record(kFields, {"GW3", "-12.500000", "3"}));
    // A well that pumps nothing leaves its flow blank.
    t.records.push_back(dbtest::record(kFields, {"GW4", "", "4"}));
    const std::string path = (folder.path() / "wells.dbf").string();
    writeBytes(path, dbtest::tableBytes(t));
    return path;
}

TEST(DbaseWiden, AFieldGrowsToItsWidestNumberAndEveryReaderReadsIt) {
    TestFolder folder("dbwiden");
    const std::string path = wellTable(folder);
    const NUMBERFIT::Fitted wide = NUMBERFIT::fixed(-123456789012.0, 11, 6);
    ASSERT_EQ(wide.fit, NUMBERFIT::Fit::Wider);
    const std::vector<DBASE::WideValue> values = {{1, 1, wide.text}, {2, 2, "1000"}};
    ASSERT_EQ(DBASE::widenNumberFields(path, values), 0);

    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 4);
    char name[12];
    int width = 0, decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(dbf, 0, name, &width, &decimals), FTString);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(DBFGetFieldInfo(dbf, 1, name, &width, &decimals), FTDouble);
    EXPECT_EQ(width, 13);  // "-123456789012"
    EXPECT_EQ(decimals, 6);
    DBFGetFieldInfo(dbf, 2, name, &width, &decimals);
    EXPECT_EQ(width, 4);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 0), "GW2");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, 1), -2400.0);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 1), -123456789012.0);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 2, 1), -12.5);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, 2), 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 2), 1000);
    // The blank flow of the fourth well stays blank in the wider field.
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 3, 1));
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 3, 2), 4);
    DBFClose(dbf);

    // GDAL reads the table by its header too.
    const std::string out = (folder.path() / "ogrinfo.txt").string();
    ASSERT_EQ(runProgram({"ogrinfo", "-ro", "-al", path}, out), 0);
    std::ifstream in(out);
    const std::string report{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(report.find("Q (Real) = -123456789012"), std::string::npos) << report;
    EXPECT_NE(report.find("Q (Real) = -2400"), std::string::npos) << report;
    EXPECT_NE(report.find("K (Integer) = 1000"), std::string::npos) << report;
}

TEST(DbaseWiden, NothingToWidenLeavesTheTableAsItIs) {
    TestFolder folder("dbwiden");
    const std::string path = wellTable(folder);
    const std::vector<unsigned char> before = bytesOf(path);
    EXPECT_EQ(DBASE::widenNumberFields(path, {}), 0);
    EXPECT_EQ(bytesOf(path), before);
    // A value no wider than its field changes no width and no other byte.
    const std::vector<DBASE::WideValue> same = {{3, 2, "7"}};
    ASSERT_EQ(DBASE::widenNumberFields(path, same), 0);
    std::vector<unsigned char> expected = before;
    expected[expected.size() - 2] = '7';  // the last field of the last record
    EXPECT_EQ(bytesOf(path), expected);
}

TEST(DbaseWiden, AValueTheTableCannotTakeLeavesItUnchanged) {
    TestFolder folder("dbwiden");
    const std::string path = wellTable(folder);
    const std::vector<unsigned char> before = bytesOf(path);
    const std::vector<std::vector<DBASE::WideValue>> bad = {
        {{0, 0, "12345"}},                // a text field
        {{4, 1, "-123456789012"}},        // no such record
        {{0, 3, "1"}},                    // no such field
        {{0, 1, std::string(256, '9')}},  // wider than a field can be
    };
    for (const auto& values : bad) {
        EXPECT_EQ(DBASE::widenNumberFields(path, values), EINVAL);
        EXPECT_EQ(bytesOf(path), before);
    }
    EXPECT_EQ(DBASE::widenNumberFields((folder.path() / "none.dbf").string(), bad[1]), ENOENT);
}

// A header whose descriptors give each field's place in the record (bytes
// 12 to 15) gives the places of the widened layout.
TEST(DbaseWiden, ThePlacesOfTheFieldsFollowTheWidths) {
    TestFolder folder("dbwiden");
    const std::string path = wellTable(folder);
    std::vector<unsigned char> b = bytesOf(path);
    const uint32_t places[] = {1, 5, 16};
    for (size_t f = 0; f < 3; ++f) b[32 + 32 * f + 12] = static_cast<unsigned char>(places[f]);
    writeBytes(path, b);
    ASSERT_EQ(DBASE::widenNumberFields(path, std::vector<DBASE::WideValue>{{1, 1, "-123456789012"}}), 0);
    const std::vector<unsigned char> after = bytesOf(path);
    EXPECT_EQ(after[32 + 12], 1);
    EXPECT_EQ(after[64 + 12], 5);
    EXPECT_EQ(after[96 + 12], 18);  // behind the two places the field before it grew
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 1), -123456789012.0);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 2), 3);
    DBFClose(dbf);
}

// A writer widens its staged table and moves it into place next, while the
// files of its output time wait in a group to go on disk together: the
// widened table is the file at once, not only when the group settles.
TEST(DbaseWiden, InsideAGroupTheWidenedTableIsThereAtOnce) {
    TestFolder folder("dbwiden");
    const std::string path = wellTable(folder);
    const SAFEFILE::SyncGroup group;
    const std::vector<DBASE::WideValue> values = {{1, 1, "-123456789012"}};
    ASSERT_EQ(DBASE::widenNumberFields(path, values), 0);
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, 1, name, &width, &decimals);
    EXPECT_EQ(width, 13);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 1), -123456789012.0);
    DBFClose(dbf);
    EXPECT_TRUE(SAFEFILE::settle());
}

// A record without a number in the widened field keeps it blank (no
// value), in the wider field.
TEST(DbaseWiden, ABlankNumberStaysBlankInTheWiderField) {
    TestFolder folder("dbwiden");
    dbtest::Table t{kFields, {}};
    t.records.push_back(dbtest::record(kFields, {"GW1", "", "1"}));
    t.records.push_back(dbtest::record(kFields, {"GW2", "2.000000", "2"}));
    const std::string path = (folder.path() / "blank.dbf").string();
    writeBytes(path, dbtest::tableBytes(t));
    const std::vector<DBASE::WideValue> values = {{1, 1, "-123456789012"}};
    ASSERT_EQ(DBASE::widenNumberFields(path, values), 0);
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 0, 1));
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, 0), "GW1");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 1), -123456789012.0);
    DBFClose(dbf);
    // The whole text a widened field takes: the number, or past the widest
    // number field read, its exponent form in that width.
    EXPECT_EQ(DBASE::wholeNumber(-123456789012.4, 6), "-123456789012");
    EXPECT_EQ(DBASE::wholeNumber(1.5e30, 3), "1.5E+30");
    EXPECT_EQ(DBASE::wholeNumber(-1234567890123456789012.0, 3), "-1.2345678901235E+21");
}

TEST(DbaseWiden, WidthsOfALayoutStillToBeWritten) {
    const std::vector<int32_t> widths = {4, 11, 3};
    const std::vector<DBASE::WideValue> values = {
        {5, 1, "-123456789012"}, {9, 1, "12345678901234"}, {1, 2, "1"}};
    EXPECT_EQ(DBASE::widenedWidths(widths, values), (std::vector<int32_t>{4, 14, 3}));
}

}  // namespace
