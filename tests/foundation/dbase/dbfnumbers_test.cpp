// The numbers of a table written through shapelib by the one rule: a value
// that fits keeps the bytes shapelib's own writer gives it, one too wide
// for its decimals goes in with fewer, one that fits in no decimals widens
// its column once the table is closed; shapelib and GDAL read every value
// back by the header.
#include "foundation/dbase/dbfnumbers.h"

#include <shapefil.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/support/ogrinfo.h"
#include "tests/support/test_folder.h"

namespace {

using NUMBERFIT::Fit;

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A table of a well's number (N 5), its rate (N 11.6) and its layer (N 2).
DBFHandle wellTable(const std::string& path) {
    DBFHandle dbf = DBFCreate(path.c_str());
    EXPECT_NE(dbf, nullptr);
    EXPECT_EQ(DBFAddField(dbf, "NR", FTInteger, 5, 0), 0);
    EXPECT_EQ(DBFAddField(dbf, "Q", FTDouble, 11, 6), 1);
    EXPECT_EQ(DBFAddField(dbf, "MG", FTInteger, 2, 0), 2);
    return dbf;
}

TEST(DbfNumbers, AValueThatFitsKeepsShapelibsBytes) {
    TestFolder folder("dbfnumbers");
    const std::string ours = (folder.path() / "ours.dbf").string(), theirs = (folder.path() / "theirs.dbf").string();
    const double rates[] = {-12.5, 0.0, 1234.567891, -0.0000004, 999.9999995};
    DBFHandle a = wellTable(ours), b = wellTable(theirs);
    DBASE::DbfNumbers numbers;
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(numbers.put(a, r, 0, int64_t{r + 1}), Fit::Exact);
        EXPECT_EQ(numbers.put(a, r, 1, rates[r]), Fit::Exact);
        EXPECT_EQ(numbers.put(a, r, 2, 3), Fit::Exact);
        DBFWriteIntegerAttribute(b, r, 0, r + 1);
        DBFWriteDoubleAttribute(b, r, 1, rates[r]);
        DBFWriteIntegerAttribute(b, r, 2, 3);
    }
    DBFClose(a);
    DBFClose(b);
    EXPECT_FALSE(numbers.failed());
    EXPECT_TRUE(numbers.kept().empty());
    EXPECT_TRUE(numbers.widen(ours));
    // The same bytes but the date of the header.
    EXPECT_EQ(bytesOf(ours).substr(4), bytesOf(theirs).substr(4));
}

// Wells of 2,400 and 50,000 m3/d with six decimals, a
// well number of six digits and a layer of 100: fewer decimals in the
// rate's 11 places, then the widened columns.
TEST(DbfNumbers, AValueThatDoesNotFitTakesFewerDecimalsThenAWiderColumn) {
    TestFolder folder("dbfnumbers");
    const std::string path = (folder.path() / "wells.dbf").string();
    struct Case {
        int64_t number;
        double rate;
        int64_t layer;
        Fit numberFit, rateFit, layerFit;
    };
    const Case cases[] = {
        {1, -2400.0, 1, Fit::Exact, Fit::FewerDecimals, Fit::Exact},
        {2, -50000.0, 99, Fit::Exact, Fit::FewerDecimals, Fit::Exact},
        {123456, -123456789012.0, 100, Fit::Wider, Fit::Wider, Fit::Wider},
        {4, std::numeric_limits<double>::quiet_NaN(), 5, Fit::Exact, Fit::NoNumber, Fit::Exact},
        {5, 1.5e30, 6, Fit::Exact, Fit::Wider, Fit::Exact},
    };
    DBFHandle dbf = wellTable(path);
    DBASE::DbfNumbers numbers;
    for (int r = 0; r < 5; ++r) {
        const Case& c = cases[r];
        EXPECT_EQ(numbers.put(dbf, r, 0, c.number), c.numberFit) << r;
        EXPECT_EQ(numbers.put(dbf, r, 1, c.rate), c.rateFit) << r;
        EXPECT_EQ(numbers.put(dbf, r, 2, c.layer), c.layerFit) << r;
    }
    DBFClose(dbf);
    ASSERT_TRUE(numbers.widen(path));
    EXPECT_FALSE(numbers.failed());

    dbf = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, 0, name, &width, &decimals);
    EXPECT_EQ(width, 6);
    DBFGetFieldInfo(dbf, 1, name, &width, &decimals);
    EXPECT_EQ(width, 13);  // "-123456789012"; 1.5e30 in the exponent form of 20 places at most
    EXPECT_EQ(decimals, 6);
    DBFGetFieldInfo(dbf, 2, name, &width, &decimals);
    EXPECT_EQ(width, 3);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, 1), "-2400.00000");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 1), "-50000.0000");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 2, 1), -123456789012.0);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 0), 123456);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 2), 100);
    // No number: the field blank, which every reader takes for no value.
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 3, 1));
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 4, 1), 1.5e30);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 4, 2), 6);
    DBFClose(dbf);

    const std::string info = OGRINFO::read(path, folder.path() / "ogrinfo.txt");
    EXPECT_NE(info.find("Q (Real) = -123456789012"), std::string::npos) << info;
    EXPECT_NE(info.find("Q (Real) = -2400"), std::string::npos) << info;
    EXPECT_NE(info.find("MG (Integer) = 100"), std::string::npos) << info;
    EXPECT_NE(info.find("NR (Integer) = 123456"), std::string::npos) << info;
}

// A field that is no number field is none of these numbers' business: the
// write is refused and counted as failed.
TEST(DbfNumbers, AFieldThatIsNoNumberFieldIsAFailedWrite) {
    TestFolder folder("dbfnumbers");
    const std::string path = (folder.path() / "text.dbf").string();
    DBFHandle dbf = DBFCreate(path.c_str());
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFAddField(dbf, "NAME", FTString, 8, 0), 0);
    DBASE::DbfNumbers numbers;
    EXPECT_EQ(numbers.put(dbf, 0, 0, 1.0), Fit::NoNumber);
    EXPECT_TRUE(numbers.failed());
    DBASE::DbfNumbers other;
    EXPECT_EQ(other.put(dbf, 0, 3, int64_t{1}), Fit::NoNumber);
    EXPECT_TRUE(other.failed());
    DBFClose(dbf);
}

}  // namespace
