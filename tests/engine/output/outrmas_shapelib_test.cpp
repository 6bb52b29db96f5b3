// Result tables read back by shapelib: the surface-waters table "rgew.dbf"
// of a small model (a river of two elements with a well coupled to its
// second element, and the river's end led back to its head), and the
// grid-point shapefiles of GISMOD.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/waters_list.h"
#include "engine/input/well_river_couplings.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/output/outrmas.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/store_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string field(DBFHandle dbf, int record, const char* name) {
    const int f = DBFGetFieldIndex(dbf, name);
    EXPECT_GE(f, 0) << name;
    if (f < 0 || DBFIsAttributeNULL(dbf, record, f)) return "";
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(DBFReadStringAttribute(dbf, record, f)));
}

class ResultTables : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        tempDir();
        INSTALL.language = 1;
    }
};

TEST_F(ResultTables, SurfaceWatersTableOfAWellCoupledToARiver) {
    int32_t status = 0;
    // Two river elements, one well, the river.
    BOUNDARY_COUNTS.ns = 2;
    BOUNDARY_COUNTS.nw = 1;
    BOUNDARY_COUNTS.nf = 1;
    BOUNDARY_COUNTS.nfe = 2;
    const std::vector<std::string> names = {"fls 002003 1", "fls 003003 1", "brn 005006 3", "fls         "};
    const int32_t n = define(ARR::georbn, kCharacter, 12, 4);
    for (int32_t j = 1; j <= 4; ++j) MEMWC1(n, names[static_cast<size_t>(j - 1)], j, j, status);
    // Section records: node, sections of the river (first and last), the
    // finite volume under each.
    std::vector<int32_t> schl(22, 0);
    schl[1] = 1;
    schl[2] = 2;
    schl[10] = 1;
    schl[11 + 1] = 2;
    schl[11 + 2] = 2;
    schl[11 + 10] = 2;
    const int32_t s = define(ARR::bgvschl, kInteger, 4, 11, 2);
    MEMWI2(s, schl, 1, 11, 1, 2, status);
    const int32_t v = define(ARR::sovvr, kReal, 4, 3);
    MEMWR1(v, std::vector<float>{0.0f, 0.0f, -0.01f}, 1, 3, status);
    const int32_t inl = define(ARR::bgvinl, kInteger, 4, 1);
    MEMWI1(inl, std::vector<int32_t>{3}, 1, 1, status);
    const int32_t nrb = define(ARR::bgvnrb, kInteger, 4, 1);
    MEMWI1(nrb, std::vector<int32_t>{1}, 1, 1, status);
    ASSERT_EQ(status, 0);
    DIVIERDATA.xfv = {150.0, 250.0, 450.0};
    DIVIERDATA.yfv = {250.0, 250.0, 550.0};
    WELL_RIVER_COUPLINGS.well = {1};
    WELL_RIVER_COUPLINGS.element = {2};
    WELL_RIVER_COUPLINGS.start = {0.0f};
    WELL_RIVER_COUPLINGS.end = {0.0f};
    // The river's end led into its head element from day 0 to day 10; a
    // second coupling that ends before the interval is not in force.
    WatersRecord back;
    back.water = 1;
    back.node = 1;
    back.start = 0.0f;
    back.end = 864000.0f;
    back.level = 12.5;
    back.comment = FIXEDTEXT::fit("back to the head", 20);
    WATERS = {back, back};
    WATERS[1].end = 86400.0f;
    CURRENT_INTERVAL.t1 = 172800.0f;
    CURRENT_INTERVAL.t2 = 259200.0f;
    OUTRMAS::RIVER_LISTS.discharge = {0.5f, 0.52f};
    OUTRMAS::RIVER_LISTS.inflow = {0.02f, -0.01f};
    MODEL_TIME.flowUnit = 4;

    const std::string table = path("examrand.dbf");
    OUTRMAS::OUTRGEW(3, table, status);
    ASSERT_EQ(status, 0);
    DBFHandle dbf = DBFOpen(path("examrgew.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 2);
    // The coupling of the waters table first: from the river's last
    // element to its head, the inflow at the head in m3/d.
    EXPECT_EQ(field(dbf, 0, "ZEIT"), "3");
    EXPECT_EQ(field(dbf, 0, "VON"), "fls");
    EXPECT_EQ(field(dbf, 0, "NACH"), "fls");
    EXPECT_EQ(field(dbf, 0, "IS"), "2");
    EXPECT_EQ(field(dbf, 0, "JZ"), "3");
    EXPECT_EQ(field(dbf, 0, "MG"), "1");
    EXPECT_NEAR(std::stod(field(dbf, 0, "XMVON")), 250.0, 1e-9);
    EXPECT_NEAR(std::stod(field(dbf, 0, "XMNACH")), 150.0, 1e-9);
    EXPECT_NEAR(std::stod(field(dbf, 0, "HUEBER")), 12.5, 1e-9);
    EXPECT_NEAR(std::stod(field(dbf, 0, "Q")), 0.02 * 86400.0, 1e-3);
    EXPECT_EQ(field(dbf, 0, "COM"), "back to the head");
    // The well into its river element: the well's flow, from its screen's
    // volume to the element's; no comment.
    EXPECT_EQ(field(dbf, 1, "VON"), "brn");
    EXPECT_EQ(field(dbf, 1, "NACH"), "fls");
    EXPECT_EQ(field(dbf, 1, "IS"), "3");
    EXPECT_NEAR(std::stod(field(dbf, 1, "Q")), -864.0, 1e-3);
    EXPECT_NEAR(std::stod(field(dbf, 1, "XMVON")), 450.0, 1e-9);
    EXPECT_NEAR(std::stod(field(dbf, 1, "YMNACH")), 250.0, 1e-9);
    EXPECT_NEAR(std::stod(field(dbf, 1, "IDX")), 300301.0, 1e-9);
    EXPECT_EQ(field(dbf, 1, "HUEBER"), "");
    EXPECT_EQ(field(dbf, 1, "COM"), "");
    DBFClose(dbf);
    EXPECT_NE(output().find("examrgew.dbf"), std::string::npos);

    // A river of 20 m3/s led back to its head and a well of 12 m3/s: their
    // flows have no room in the 13 places of Q at its 6 decimals and go in
    // with 5 and 4, the column named once, the table written.
    OUTRMAS::RIVER_LISTS.inflow = {20.0f, -0.01f};
    MEMWR1(v, std::vector<float>{0.0f, 0.0f, -12.0f}, 1, 3, status);
    ASSERT_EQ(status, 0);
    OUTRMAS::OUTRGEW(3, table, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("Information: field Q holds the value  1.728000000000E+06 of row 1 with fewer decimals."),
              std::string::npos)
        << output();
    EXPECT_EQ(output().find("of row 2 "), std::string::npos) << output();
    EXPECT_EQ(output().find("Error during attempt to write field"), std::string::npos) << output();
    dbf = DBFOpen(path("examrgew.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(field(dbf, 0, "Q"), "1728000.00000");
    EXPECT_EQ(field(dbf, 1, "Q"), "-1036800.0000");
    EXPECT_EQ(field(dbf, 1, "COM"), "");
    DBFClose(dbf);
}

TEST_F(ResultTables, GridPointShapefilesOfBothPrecisions) {
    const std::vector<double> x = {10.0, 20.0, 30.0}, y = {5.0, 15.0};
    const std::vector<float> values = {1.5f, 2.0e38f, -3.0e38f, 4.25f, 5.0f, 6.0f};
    int32_t status = 0;
    // An older file of that name goes first.
    fs::create_directories(tempDir());
    std::ofstream(path("grid.dbf")) << "old";
    GISMOD::WRITE_P_SHAPE_2D_F(path("grid.shp"), x, y, values, 3, 2, status);
    ASSERT_EQ(status, 0);
    const SHAPELIBFILES::Opened set(path("grid"));
    SHPHandle shp = set.shp;
    DBFHandle dbf = set.dbf;
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(set.shapes, 6);
    EXPECT_EQ(set.type, SHPT_POINT);
    ASSERT_EQ(DBFGetRecordCount(dbf), 6);
    // Rows of y first; values beyond 1e37 clipped to +-9999.
    const std::vector<double> expected = {1.5, 9999.0, -9999.0, 4.25, 5.0, 6.0};
    for (int r = 0; r < 6; ++r) {
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, r, DBFGetFieldIndex(dbf, "V1")), expected[static_cast<size_t>(r)]);
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, r, DBFGetFieldIndex(dbf, "XISO")), r % 3 + 1);
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, r, DBFGetFieldIndex(dbf, "YISO")), r / 3 + 1);
        SHPObject* p = SHPReadObject(shp, r);
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->padfX[0], x[static_cast<size_t>(r % 3)]);
        EXPECT_DOUBLE_EQ(p->padfY[0], y[static_cast<size_t>(r / 3)]);
        SHPDestroyObject(p);
    }
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, DBFGetFieldIndex(dbf, "V1"), nullptr, &width, &decimals);
    EXPECT_EQ(width, 15);
    EXPECT_EQ(decimals, 8);
    EXPECT_FALSE(fs::exists(path("grid.prj")));
    EXPECT_EQ(output().find("successfully written"), std::string::npos);

    // The double form keeps every value, unclipped: one beyond the 15
    // places of V1 at its 8 decimals goes in with fewer, one past the
    // digits a double holds in its exponent form, each column said once.
    const std::vector<double> wide = {12345.678, 2.0};
    GISMOD::WRITE_P_SHAPE_2D_D(path("wide.shp"), std::vector<double>{1.0, 2.0}, std::vector<double>{3.0}, wide, 2, 1,
                               status);
    ASSERT_EQ(status, 0);
    DBFHandle d = DBFOpen(path("wide.dbf").c_str(), "rb");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DBFGetRecordCount(d), 2);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(d, 0, 0), 12345.678);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(d, 1, 0), 2.0);
    DBFClose(d);
    const std::vector<double> beyond = {1.0e38, -123456789.25, 2.0};
    GISMOD::WRITE_P_SHAPE_2D_D(path("beyond.shp"), std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{3.0},
                               beyond, 3, 1, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("Information: field V1 holds the value  1.000000000000E+38 of row 1 with fewer decimals."),
              std::string::npos)
        << output();
    EXPECT_EQ(output().find("row: 2, value:"), std::string::npos) << output();
    EXPECT_EQ(output().find("Message   37"), std::string::npos) << output();
    d = DBFOpen(path("beyond.dbf").c_str(), "rb");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(DBFGetRecordCount(d), 3);
    DBFGetFieldInfo(d, 0, nullptr, &width, &decimals);
    EXPECT_EQ(width, 15);
    EXPECT_STREQ(DBFReadStringAttribute(d, 0, 0), "1E+38");
    EXPECT_STREQ(DBFReadStringAttribute(d, 1, 0), "-123456789.2500");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(d, 0, 0), 1.0e38);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(d, 1, 0), -123456789.25);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(d, 2, 0), 2.0);
    DBFClose(d);
    EXPECT_TRUE(fs::exists(path("beyond.shp")));
}

}  // namespace
