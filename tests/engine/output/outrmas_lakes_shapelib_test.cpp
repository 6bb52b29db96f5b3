// The lakes result shapefile "rsee" of two pit lakes, read back by
// shapelib: a lake with its level relation evaluated at its level (area,
// volume, depth, inflow and evaporation by hand from its table) and its
// outline as a polygon with z, and a lake without a level of its own
// (time and name only, a null shape).
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/flow/waters_fixture.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "tests/support/ogrinfo.h"
#include "engine/output/output_hooks.h"
#include "engine/output/outrmas.h"
#include "foundation/base/routine.h"
#include "foundation/register/stepresults.h"

namespace {

std::string field(DBFHandle dbf, int record, const char* name) {
    const int f = DBFGetFieldIndex(dbf, name);
    EXPECT_GE(f, 0) << name;
    if (f < 0 || DBFIsAttributeNULL(dbf, record, f)) return "";
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(DBFReadStringAttribute(dbf, record, f)));
}

double number(DBFHandle dbf, int record, const char* name) {
    const std::string v = field(dbf, record, name);
    EXPECT_FALSE(v.empty()) << name;
    return v.empty() ? -1.0e38 : std::stod(v);
}

// The outline the test hands the writer: a square around the lake "see",
// none for another.
void squareOutline(std::string_view name, float, LakeOutline& outline, int32_t& status) {
    status = 0;
    outline = LakeOutline{};
    if (FIXEDTEXT::trimRight(name) != "see") return;
    outline.found = true;
    outline.starts = {0};
    outline.x = {0.0, 0.0, 10.0, 10.0, 0.0};
    outline.y = {0.0, 10.0, 10.0, 0.0, 0.0};
}

class LakesTable : public WatersFixture {
  protected:
    void SetUp() override {
        WatersFixture::SetUp();
        grid(1, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 50.0f);
        discretise();
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e10f;
        OUTPUT_SERVICES.lakeOutline = squareOutline;
        INSTALL.language = 1;
    }
    void TearDown() override {
        OUTPUT_SERVICES = OutputServices{};
        WATERS_STEP = WatersStepState{};
        FLOW_STATE.nodeStates.clear();
        WatersFixture::TearDown();
    }
    // Levels 10, 11, 13 m with areas 100, 200, 400 m2 and rates 0, -1e-8,
    // -2e-8 m/s; a catchment of 5000 m2 with a runoff of 1e-8 m/s.
    Lake tableLake(const std::string& name) {
        Lake l;
        l.name = name;
        l.table = {{10.0f, 100.0f, 0.0f}, {11.0f, 200.0f, -1e-8f}, {13.0f, 400.0f, -2e-8f}};
        l.catchment = 5000.0f;
        l.runoff = 1e-8f;
        l.level = 12.0f;
        return l;
    }
};

TEST_F(LakesTable, RecordsAndOutlinesOfTwoLakes) {
    lakes_ = {tableLake("see"), tableLake("ost")};
    buildWaters();
    const int32_t nb = BOUNDARY_COUNTS.ns;
    int32_t status = 0;
    std::vector<float> h = reals("sovhr"), q = reals("sovvr");
    h[static_cast<size_t>(nb)] = 12.0f;
    q[static_cast<size_t>(nb)] = 0.001f;
    ASSERT_TRUE(MEMORYMOD::writeNamed(ARR::sovhr, std::span<const float>(h), status));
    ASSERT_TRUE(MEMORYMOD::writeNamed(ARR::sovvr, std::span<const float>(q), status));
    // The first lake has a level of its own, the second not; the first
    // overflows into the second.
    FLOW_STATE.nodeStates = {6, 1};
    WATERS_STEP.overflowAllocated = true;
    WATERS_STEP.overflow = {0.0, 0.0, 0.5, 0.0};
    MODEL_TIME.flowUnit = 4;
    MODEL_TIME.timeUnit = 4;

    const std::string table = (tempDir() / "examrand.dbf").string();
    OUTRMAS::OUTRSEE(7, table, status);
    ASSERT_EQ(status, 0) << output() << traceback().size();
    const std::string stem = (tempDir() / "examrsee").string();
    DBFHandle dbf = DBFOpen((stem + ".dbf").c_str(), "rb");
    SHPHandle shp = SHPOpen(stem.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_NE(shp, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 2);
    // The fields: no climate stations, one exchange pair.
    std::vector<std::string> names;
    for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
        char name[12];
        DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
        names.push_back(name);
    }
    const std::vector<std::string> expected = {"ZEIT", "NAME",   "VOLUMEN", "FLAECHE", "TIEFE", "H",
                                               "Q",    "OBZUFLUSS", "NIEDERSCHL", "EVAP", "HZ",
                                               "QZUGWL", "QABGWL", "QUE1", "QUE1_NAME"};
    EXPECT_EQ(names, expected);
    // At 12 m: area 300 m2, volume 150 + 250 = 400 m3 (the table's bands),
    // mean depth 400 / 300; inflow (5000 - 300) x 1e-8 m3/s from the
    // catchment and the 0.5 m3/s it gives the second lake, evaporation
    // -2e-8 x 300 m3/s, all in m3/d; the exchange with the second lake in
    // its pair, named after it.
    EXPECT_EQ(field(dbf, 0, "ZEIT"), "7");
    EXPECT_EQ(field(dbf, 0, "NAME"), "see");
    EXPECT_NEAR(number(dbf, 0, "FLAECHE"), 300.0, 0.01);
    EXPECT_NEAR(number(dbf, 0, "VOLUMEN"), 400.0, 0.001);
    EXPECT_NEAR(number(dbf, 0, "TIEFE"), 400.0 / 300.0, 0.01);
    EXPECT_NEAR(number(dbf, 0, "H"), 12.0, 0.01);
    EXPECT_NEAR(number(dbf, 0, "Q"), 86.4, 1e-4);
    EXPECT_NEAR(number(dbf, 0, "OBZUFLUSS"), (4700.0 * 1e-8 - 0.5) * 86400.0, 1e-4);
    EXPECT_NEAR(number(dbf, 0, "NIEDERSCHL"), 0.0, 1e-9);
    EXPECT_NEAR(number(dbf, 0, "EVAP"), 300.0 * 2e-8 * 86400.0, 1e-5);
    EXPECT_EQ(field(dbf, 0, "HZ"), "h");
    EXPECT_NEAR(number(dbf, 0, "QZUGWL"), 0.0, 1e-9);
    EXPECT_NEAR(number(dbf, 0, "QUE1"), -0.5 * 86400.0, 1e-4);
    EXPECT_EQ(field(dbf, 0, "QUE1_NAME"), "ost");
    // The second lake: its time and name, nothing else.
    EXPECT_EQ(field(dbf, 1, "NAME"), "ost");
    EXPECT_EQ(field(dbf, 1, "ZEIT"), "7");
    EXPECT_EQ(field(dbf, 1, "H"), "");
    EXPECT_EQ(field(dbf, 1, "HZ"), "");
    // Shapes: the first lake's outline with z at its level, a null shape.
    int entities = 0, type = 0;
    SHPGetInfo(shp, &entities, &type, nullptr, nullptr);
    EXPECT_EQ(entities, 2);
    EXPECT_EQ(type, SHPT_POLYGONZ);
    SHPObject* first = SHPReadObject(shp, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nParts, 1);
    EXPECT_EQ(first->nVertices, 5);
    EXPECT_EQ(first->panPartType[0], SHPP_RING);
    EXPECT_DOUBLE_EQ(first->padfZ[2], 12.0);
    EXPECT_DOUBLE_EQ(first->padfX[2], 10.0);
    SHPDestroyObject(first);
    SHPObject* second = SHPReadObject(shp, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->nSHPType, SHPT_NULL);
    SHPDestroyObject(second);
    SHPClose(shp);
    DBFClose(dbf);
    // GDAL reads the layer with its fields, the outline as a 3D polygon.
    if (!OGRINFO::available()) GTEST_SKIP() << "ogrinfo is not installed";
    const std::string info = OGRINFO::read(stem + ".shp", tempDir() / "ogrinfo.txt");
    EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("QZUGWL: Real (11.6)"), std::string::npos) << info;
    EXPECT_NE(info.find("POLYGON Z ((0 0 12,0 10 12,10 10 12,10 0 12,0 0 12))"), std::string::npos) << info;
}

TEST_F(LakesTable, LakeWithoutAnOutlineGetsANullShapeAndTheNotice) {
    lakes_ = {tableLake("nor")};
    buildWaters();
    FLOW_STATE.nodeStates = {6};
    int32_t status = 0;
    OUTRMAS::OUTRSEE(3, (tempDir() / "examrand.dbf").string(), status);
    ASSERT_EQ(status, 0);
    SHPHandle shp = SHPOpen((tempDir() / "examrsee").string().c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    SHPObject* s = SHPReadObject(shp, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nSHPType, SHPT_NULL);
    SHPDestroyObject(s);
    SHPClose(shp);
    EXPECT_NE(output().find("No contour line possible for nor"), std::string::npos);
}

}  // namespace

namespace {

// A pit lake of ordinary size: 0.5 m3/s (43,200 m3/d) flowing out of it and
// a catchment of 50 km2 whose runoff comes in (43,199.7 m3/d) have no room
// in the 11 places of Q and OBZUFLUSS at their 6 decimals (-999.999999 to
// 9,999.999999): they go in with 5, rounded, each column named once, and
// the table is written (no OUTPUT 37), read back by shapelib and GDAL.
TEST_F(LakesTable, APitLakesLargeFlowsGoInWithFewerDecimals) {
    Lake large = tableLake("see");
    large.catchment = 5.0e7f;
    lakes_ = {large};
    buildWaters();
    const int32_t nb = BOUNDARY_COUNTS.ns;
    int32_t status = 0;
    std::vector<float> h = reals("sovhr"), q = reals("sovvr");
    h[static_cast<size_t>(nb)] = 12.0f;
    q[static_cast<size_t>(nb)] = 0.5f;
    ASSERT_TRUE(MEMORYMOD::writeNamed(ARR::sovhr, std::span<const float>(h), status));
    ASSERT_TRUE(MEMORYMOD::writeNamed(ARR::sovvr, std::span<const float>(q), status));
    FLOW_STATE.nodeStates = {6};
    MODEL_TIME.flowUnit = 4;
    MODEL_TIME.timeUnit = 4;
    OUTRMAS::OUTRSEE(7, (tempDir() / "examrand.dbf").string(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("Information: field Q holds the value  4.320000000000E+04 of row 1 with fewer decimals."),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("Information: field OBZUFLUSS holds the value "), std::string::npos) << output();
    EXPECT_EQ(output().find("Error during attempt to write field"), std::string::npos) << output();
    EXPECT_EQ(output().find("Message   37"), std::string::npos) << output();
    const std::string stem = (tempDir() / "examrsee").string();
    DBFHandle dbf = DBFOpen((stem + ".dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 1);
    EXPECT_EQ(field(dbf, 0, "Q"), "43200.00000");
    const double runoff = (5.0e7 - 300.0) * 1e-8 * 86400.0;
    const std::string inflow = field(dbf, 0, "OBZUFLUSS");
    EXPECT_EQ(inflow.size(), 11u) << inflow;
    EXPECT_NEAR(std::stod(inflow), runoff, 0.5e-5 + 1e-6 * runoff) << inflow;
    // The fields keep their widths.
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, DBFGetFieldIndex(dbf, "Q"), nullptr, &width, &decimals);
    EXPECT_EQ(width, 11);
    EXPECT_EQ(decimals, 6);
    DBFClose(dbf);
    ASSERT_TRUE(OGRINFO::available());
    const std::string info = OGRINFO::read(stem + ".shp", tempDir() / "ogrinfo.txt");
    EXPECT_NE(info.find("Q (Real) = 43200"), std::string::npos) << info;
}

}  // namespace
