// The tool Tlvtodbf: the vertices of a line graphics file become the
// records of a points table named after the source, read back by shapelib
// and by GDAL's ogrinfo with their full coordinates (eight-digit eastings
// too), the drawing's frame none of them; the value split into Z and ZEXP for a table of values; point
// elements with their symbol and label lines; text elements give nothing.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "toolbox/dialog/getlimits.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/plot_readers.h"
#include "toolbox/tools/gis/tlvtodbf.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* kSource =
    "    5   1 -1.00000E+38   0   0   0                    i\r\n"
    " 32500000.125 5700000.5\r\n 32500100 5700000.5\r\n 32500100 5700100\r\n 32500000.125 5700100\r\n"
    " 32500000.125 5700000.5\r\n"
    "    0   0  0.00000E+00   0   0  -1                    water\r\n"
    "    3   2  1.25000E+01   4   1   0                    Brook\r\n"
    " 32500010.25 5700020.75\r\n 32500020 5700030\r\n 32500030 5700040\r\n"
    "    1  -4  7.25000E+00   9   33    2                    well A\r\n"
    "label one                       label two\r\nlabel three\r\n"
    " 32500050.5 5700060.25\r\n"
    "    2   8  1.00000E+00   2   1   3                    a text\r\n 32500001 5700001\r\n 32500002 5700001\r\n";

class Tlvtodbf : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        OPTDLG::registerLimitTemplates();
    }
};

TEST_F(Tlvtodbf, ValueSplitIntoMantissaAndExponent) {
    const std::pair<float, const char*> cases[] = {
        {12.5f, " 12.500   "}, {-1e38f, " -1.000+38"}, {0.05f, "  5.000 -2"}, {0.0f, "  0.000 +0"},
        {1000.0f, "  1.000 +3"}, {500.0f, "500.000   "}, {-50.25f, "-50.250   "}, {1.5e-12f, "  1.500-12"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(GIS::valueFields(v), text) << v;
        // The record's value is Z x 10^ZEXP.
        const std::string f = GIS::valueFields(v);
        const double z = std::stod(f.substr(0, 7));
        const std::string e = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(f.substr(7)));
        const double back = z * std::pow(10.0, e.empty() ? 0 : std::stoi(e));
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-3 + 1e-12) << v;
    }
}

TEST_F(Tlvtodbf, PointsTableWithFullCoordinates) {
    const fs::path src = folder_ / "isoline" / "plan.lin";
    std::ofstream(src, std::ios::binary) << kSource;
    ok();  // the window: the proposed extent
    std::string name = src.string();
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    GIS::TLVTODBF(name, x, y, status);
    ASSERT_EQ(status, 0);
    const fs::path table = folder_ / "isoline" / "plan.dbf";
    EXPECT_TRUE(boxSays("isoline/plan.dbf saved")) << ::testing::PrintToString(boxTexts());
    // shapelib: 3 vertices of the line, 1 of the point element; the frame's
    // five corners are the drawing's frame, no measured points.
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 4);
    ASSERT_EQ(DBFGetFieldCount(dbf), 21);
    const int fx = DBFGetFieldIndex(dbf, "X"), fy = DBFGetFieldIndex(dbf, "Y"), fz = DBFGetFieldIndex(dbf, "Z"),
              fe = DBFGetFieldIndex(dbf, "ZEXP"), fn = DBFGetFieldIndex(dbf, "PNAME"), fs_ = DBFGetFieldIndex(dbf, "SYM"),
              fc = DBFGetFieldIndex(dbf, "COL"), fa1 = DBFGetFieldIndex(dbf, "ASCI1"), fa3 = DBFGetFieldIndex(dbf, "ASCI3");
    for (int r = 0; r < 4; ++r) EXPECT_NE(DBFReadDoubleAttribute(dbf, r, fx), 32500000.125) << "a frame corner";
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, fx), 32500010.25);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, fy), 5700020.75);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, fz), 12.5);
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 0, fe));
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, fn), "Brook");
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, fs_), 10);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, fc), 4);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 3, fx), 32500050.5);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 3, fs_), 33);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 3, fc), 9);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 3, fn), "well A");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 3, fa1), "label one");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 3, fa3), "label three");
    DBFClose(dbf);
    // GDAL reads the same.
    if (OGRINFO::available()) {
        const std::string text = OGRINFO::read(table, folder_ / "ogrinfo.txt");
        EXPECT_NE(text.find("Feature Count: 4"), std::string::npos) << text;
        EXPECT_NE(text.find("X (Real) = 32500050.500"), std::string::npos) << text;
        EXPECT_NE(text.find("ASCI2 (String) = label two"), std::string::npos) << text;
    }
}

TEST_F(Tlvtodbf, CancelledWindowWritesNothing) {
    const fs::path src = folder_ / "isoline" / "plan.lin";
    std::ofstream(src, std::ios::binary) << kSource;
    cancel();
    std::string name = src.string();
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    GIS::TLVTODBF(name, x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.dbf"));
    // A source that is not there: message 20 with its name, no table.
    name = (folder_ / "gone.lin").string();
    GIS::TLVTODBF(name, x, y, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("I/O-error during read"));
    EXPECT_EQ(traceback().back(), "tlvtodbf");
    EXPECT_FALSE(fs::exists(folder_ / "gone.dbf"));
}

}  // namespace
