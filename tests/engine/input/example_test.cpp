// The bundled example project: its control data set, magnifier table,
// parameter tables, observation wells and boundary tables are read by the
// input phase without a warning, and give the grid, magnifier, observation
// and boundary data that the build reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "messstellen.h"

namespace {

namespace fs = std::filesystem;

TEST(ExampleProject, InputPhaseReadsItsTables) {
    TestFolder folder("example");
    const fs::path source = fs::path(VELDRA_TEST_DATA).parent_path().parent_path() / "example";
    for (const char* item : {"filname", "talveron.cfg", "talveron"})
        fs::copy(source / item, folder.path() / item, fs::copy_options::recursive);
    InputFixture::resetAll();
    resetCurrentFolder();
    GEOREG();  // the model name comes from the logical-name table
    ASSERT_EQ(INSTALL.projectCode, "example");
    ConsoleCapture console;
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(16, words, status);
    MEMOPN(words, status);
    SUBINP(status);
    const std::string out = console.output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_NE(out.find(" Read exampar1.dbf (path):"), std::string::npos);
    EXPECT_EQ(MODEL_SPOOL.m, 20);
    EXPECT_EQ(MODEL_SPOOL.n, 20);
    EXPECT_EQ(MODEL_SPOOL.l, 2);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 4590000.0);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.y0, 5710000.0);
    EXPECT_EQ(MAGNIFIERS.count, 1);
    EXPECT_EQ(MAGNIFIERS.record[1].nxlu, 9);
    // The grid: 100 m cells, layer 1 on top, and the magnifier's own table
    // with its more permeable centre.
    std::vector<float> values = namedReals("geodx", status);
    ASSERT_EQ(values.size(), 20u);
    EXPECT_FLOAT_EQ(values.back(), 100.0f);
    values = namedReals("geom", status);
    ASSERT_EQ(values.size(), 800u);
    EXPECT_FLOAT_EQ(values.front(), 20.0f);
    EXPECT_FLOAT_EQ(values.back(), 40.0f);
    EXPECT_EQ(BUILD_INPUT.layerOrder, 2);
    values = namedReals("lu!kf", status);
    ASSERT_EQ(values.size(), 162u);
    EXPECT_FLOAT_EQ(values[81 + 4 + 9 * 4], 2e-4f);
    EXPECT_FLOAT_EQ(values.back(), 5e-5f);
    EXPECT_EQ(RUN.control.balanceAreas, 2);
    EXPECT_EQ(MODEL_TIME.timeUnit, 6);
    EXPECT_EQ(MODEL_TIME.flowUnit, 4);
    EXPECT_EQ(RUN.control.iterationLimit, 500);
    EXPECT_TRUE(RUN.unattended);
    // Two observation wells with their readings.
    ASSERT_EQ(MESSSTELLEN::nmess, 2);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].code, 2 + 100 * 1);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[0].count, 4);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].first, 5);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].count, 3);
    // The boundaries: 40 fixed heads and 18 river elements, the well in the
    // magnifier, the river; the well screened in both layers of its cell.
    EXPECT_EQ(BOUNDARY_COUNTS.ns, 58);
    EXPECT_EQ(BOUNDARY_COUNTS.nw, 1);
    EXPECT_EQ(BOUNDARY_COUNTS.nf, 1);
    EXPECT_EQ(BOUNDARY_COUNTS.nfe, 18);
    values = namedReals("geopin", status);
    EXPECT_EQ(values.size(), 2u);
    // Two rows per time-dependent boundary and per river element over the
    // inflow window of the river: the river, its elements and the well.
    values = namedReals("georst", status);
    EXPECT_EQ(values.size(), 2u * (1 + 18 + 1));
    ASSERT_TRUE(WELL_GEOMETRY.allocated);
    EXPECT_EQ(WELL_GEOMETRY.records[0].name, "Well 1          ");
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[0].x[0], 4590850.0f);
    MEMCLS(status);
    AREAREL(status);
    InputFixture::resetAll();
}

}  // namespace
