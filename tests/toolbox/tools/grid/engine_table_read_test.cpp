// The engine's per-cell parameter table (its change to the new parameter
// model writes "pa00.dbf") read by the tool box's grid loader, as the map
// tools read a model the engine has written: the grid's counts, its layout
// and its lines. The other way round, the engine reading the tool box's
// initial table, is initial_table_engine_test.cpp; each program keeps its
// own field widths (the initial table's M1 is N 7.2 with MIG1 and MIG1E, the
// engine's M1 N 6.2 with MIG1AN) and reads the other's by field name.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/output/output_fixture.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/register/model_time.h"
#include "engine/output/outpa00.h"
#include "toolbox/util/tlv_dbase.h"

namespace {

class EngineTableRead : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        MODEL_TIME.timeUnit = 6;
        GRID::resetGridDescription();
    }
};

TEST_F(EngineTableRead, TheGridLoaderReadsTheEnginesParameterTable) {
    // 3 x 2 cells of 10 m in one layer, written by the engine.
    grid(3, 2, 1);
    discretise();
    results(0);
    MODEL_SPOOL.dataFolder = tempDir().string();
    MODEL_SPOOL.tablePrefix = "demo";
    volumeReals("paraleak", [](int32_t, int32_t) { return 0.0f; });
    volumeReals("parane", [](int32_t, int32_t) { return 0.25f; });
    volumeReals("parans", [](int32_t, int32_t) { return 0.0f; });
    volumeReals("pavha", [](int32_t v, int32_t) { return 40.0f + static_cast<float>(v); });
    volumeReals("pavgela", [](int32_t, int32_t) { return 60.0f; });
    volumeReals("pavs0", [](int32_t, int32_t) { return 1.0e-4f; });
    int32_t status = -1;
    OUTDBPN(status);
    ASSERT_EQ(status, 0) << output();
    const std::string folder = tempDir().string() + "/";
    ASSERT_TRUE(std::filesystem::exists(folder + "demopa00.dbf"));

    std::string file;
    status = -1;
    GRID::GEOPLUP(folder, "", "demo    ", false, file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file, folder + "demopa00.dbf");
    const auto& g = GRID::gridDescription();
    EXPECT_EQ(g.m, 3);
    EXPECT_EQ(g.n, 2);
    EXPECT_EQ(g.l, 1);
    EXPECT_TRUE(g.newLayout);
    EXPECT_EQ(g.layoutKind, 2);
    EXPECT_EQ(g.magnifierCount, 0);
    // The lines every 10 m from the origin, in hundredths of a metre.
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(g.gx[static_cast<size_t>(i)], 1000 * (i - 1)) << i;
    for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(g.gy[static_cast<size_t>(j)], 1000 * (j - 1)) << j;

    // The cell's parameters by the tool box's field readers: cell (1, 1, 1)
    // lies from 0 m up, 10 m thick, its head that of volume 1.
    TLV::DBOPEN(file, status);
    ASSERT_EQ(status, 0);
    std::string text;
    TLV::DBREAD(1, text, status);
    ASSERT_EQ(status, 0);
    float zu = -1, m1 = -1, han = -1;
    bool e1 = true, e2 = true, e3 = true;
    TLV::DBREA(text, "zu", zu, e1);
    TLV::DBREA(text, "m1", m1, e2);
    TLV::DBREA(text, "han", han, e3);
    EXPECT_FALSE(e1 || e2 || e3);
    EXPECT_FLOAT_EQ(zu, 0.0f);
    EXPECT_FLOAT_EQ(m1, 10.0f);
    EXPECT_FLOAT_EQ(han, 41.0f);
    int32_t closing = 0;
    TLV::DBCLOS(closing);
}

}  // namespace
