// The bundled example project: its control data set, output times, masks,
// magnifier table, parameter tables, observation wells, boundary tables and
// rating curves are read by the input phase without a warning, and give the
// grid, magnifier, observation and boundary data that the build reads.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "engine/input/build_input.h"
#include "tests/support/input_fixture.h"
#include "engine/input/input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/well_geometry.h"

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
    EXPECT_EQ(MODEL_SPOOL.m, 60);
    EXPECT_EQ(MODEL_SPOOL.n, 60);
    EXPECT_EQ(MODEL_SPOOL.l, 3);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.x0, 4590000.0);
    EXPECT_DOUBLE_EQ(MODEL_SPOOL.y0, 5710000.0);
    EXPECT_EQ(MAGNIFIERS.count, 1);
    EXPECT_EQ(MAGNIFIERS.record[1].nxlu, 30);
    // The grid: 100 m cells, layer 1 on top (30 m), the clay, the lower
    // aquifer (42 m); the magnifier's own table with the sand channel in
    // its upper and the gravel lens in its lower aquifer.
    std::vector<float> values = namedReals("geodx", status);
    ASSERT_EQ(values.size(), 60u);
    EXPECT_FLOAT_EQ(values.back(), 100.0f);
    values = namedReals("geom", status);
    ASSERT_EQ(values.size(), 60u * 60u * 3u);
    EXPECT_FLOAT_EQ(values.front(), 30.0f);
    EXPECT_FLOAT_EQ(values[60 * 60], 8.0f);
    EXPECT_FLOAT_EQ(values.back(), 42.0f);
    EXPECT_EQ(BUILD_INPUT.layerOrder, 2);
    values = namedReals("lu!kf", status);
    ASSERT_EQ(values.size(), 30u * 30u * 3u);
    EXPECT_FLOAT_EQ(values.front(), 5e-4f);
    EXPECT_FLOAT_EQ(values[(2 * 30 + 14) * 30 + 14], 8e-4f);
    EXPECT_FLOAT_EQ(values.back(), 3e-4f);
    EXPECT_EQ(RUN.control.balanceAreas, 3);
    EXPECT_EQ(MODEL_TIME.timeUnit, 6);
    EXPECT_EQ(MODEL_TIME.flowUnit, 4);
    EXPECT_EQ(RUN.control.iterationLimit, 500);
    EXPECT_TRUE(RUN.unattended);
    // Twelve output times in 2020, the first days of the months.
    values = namedReals("geoout", status);
    EXPECT_EQ(values.size(), 12u);
    // Two observation wells with their readings.
    ASSERT_EQ(MESSSTELLEN::nmess, 2);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].code, 3 + 100 * 1);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[0].count, 6);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].first, 7);
    EXPECT_EQ(MESSSTELLEN::MESSORT.record[1].count, 4);
    // The boundaries: 240 fixed heads, 58 river elements and the tracer's
    // spill, the three wells in the magnifier, the river.
    EXPECT_EQ(BOUNDARY_COUNTS.ns, 240 + 58 + 1);
    EXPECT_EQ(BOUNDARY_COUNTS.nw, 3);
    EXPECT_EQ(BOUNDARY_COUNTS.nf, 1);
    EXPECT_EQ(BOUNDARY_COUNTS.nfe, 58);
    values = namedReals("geopin", status);
    EXPECT_EQ(values.size(), 3u * 3u);
    // The time rows: the river's 14 inflows, two per river element over the
    // inflow window of the river, four per well.
    values = namedReals("georst", status);
    EXPECT_EQ(values.size(), 14u + 2u * 58u + 3u * 4u);
    // The rating curve of every river element: 5 points from a dry bed,
    // discharges in m3/s.
    values = namedReals("keycw", status);
    ASSERT_GE(values.size(), 58u * 5u);
    EXPECT_FLOAT_EQ(values[1], 0.4f);
    EXPECT_FLOAT_EQ(values[58 * 5 - 1], 2.0f);
    values = namedReals("keycq", status);
    ASSERT_GE(values.size(), 58u * 5u);
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    ASSERT_TRUE(WELL_GEOMETRY.allocated);
    EXPECT_EQ(WELL_GEOMETRY.records[0].name, "Well 1          ");
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[0].x[0], 4592816.67f);
    MEMCLS(status);
    AREAREL(status);
    InputFixture::resetAll();
}

// A project copied from a system that writes table names in capitals: the
// input phase finds every table under its own name, tells so once, and
// reads the same model.
TEST(ExampleProject, TableNamesInCapitalsAreFoundAndToldOnce) {
    TestFolder folder("example_capitals");
    const fs::path source = fs::path(VELDRA_TEST_DATA).parent_path().parent_path() / "example";
    for (const char* item : {"filname", "talveron.cfg", "talveron"})
        fs::copy(source / item, folder.path() / item, fs::copy_options::recursive);
    std::vector<std::string> renamed;
    for (const fs::path& dir : {folder.path() / "talveron" / "example" / "data", folder.path() / "talveron" / "database"}) {
        for (const auto& item : fs::directory_iterator(dir)) {
            std::string upper = item.path().filename().string();
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            fs::rename(item.path(), dir / upper);
            renamed.push_back(upper);
        }
    }
    InputFixture::resetAll();
    resetCurrentFolder();
    GEOREG();
    ConsoleCapture console;
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(16, words, status);
    MEMOPN(words, status);
    SUBINP(status);
    const std::string out = console.output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(MODEL_SPOOL.m, 60);
    EXPECT_EQ(MAGNIFIERS.count, 1);
    EXPECT_EQ(BOUNDARY_COUNTS.nw, 3);
    size_t messages = 0;
    for (size_t at = out.find("Message   95 in DBOPEN"); at != std::string::npos;
         at = out.find("Message   95 in DBOPEN", at + 1))
        ++messages;
    EXPECT_EQ(messages, 1u) << out;
    // The first table the input phase opens: the global parameter table,
    // for the model's dimensions.
    EXPECT_NE(out.find("talveron/example/data/EXAMPAR0.DBF"), std::string::npos) << out;
    MEMCLS(status);
    AREAREL(status);
    InputFixture::resetAll();
}

}  // namespace
