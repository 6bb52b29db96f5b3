// A transient run of a small discretised model through three output times,
// as the output driver calls the writers: at every output time the series
// step, the hydrograph writer and the result tables. Afterwards the heads of
// every element table (read by shapelib) and of the hydrograph file (read
// by the record routines) are the heads the run had at that time.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/gangdata.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "output_fixture.h"
#include "engine/output/output_gangline.h"

namespace {

class TransientOutput : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        hydrographProject("tran");
        MODEL_TIME.timeUnit = 4;
    }
    float headOf(int32_t v) override { return 30.0f + static_cast<float>(time_) + 0.25f * static_cast<float>(v); }

    int32_t time_ = 1;
};

TEST_F(TransientOutput, EveryOutputTimeWritesTheRunsHeads) {
    grid(3, 1, 2);
    discretise();
    // One boundary-condition node in volume 1.
    BOUNDARY_COUNTS.ns = 1;
    names("georbn", {boundaryNodeName("rnd", 0, 1, 1, 1)}, 12);
    writeInts("georbg", std::vector<int32_t>(15, 0), 15, 1);
    writeInts("ravinr", {1});  // the boundary condition acts on volume 1
    const std::vector<float> times = {0.0f, 864000.0f, 1728000.0f, 2592000.0f};
    writeReals("contim", times);
    writeReals("geotg", times);
    writeReals("geoh96", {headOf(1), -1.0e38f}, 1, 2);
    writeReals("geoq96", {0.0f, -1.0e38f}, 1, 2);
    // Two balance areas (the results give their names).
    doubles("geobil96", std::vector<double>(36, 0.0), 6, 3, 2);

    for (int32_t k = 2; k <= 4; ++k) {
        time_ = k;
        results(0);
        writeReals("sovhr", {headOf(1)});
        writeReals("sovvr", {-0.001f * static_cast<float>(k)});
        CURRENT_INTERVAL.t1 = times[static_cast<size_t>(k - 2)];
        CURRENT_INTERVAL.t2 = times[static_cast<size_t>(k - 1)];
        CURRENT_INTERVAL.row = k - 1;
        int32_t status = 0;
        OUTGNG(status);
        ASSERT_EQ(status, 0) << output();
        OUTGANG(14, 6, 0, k, status);
        ASSERT_EQ(status, 0) << output();
        OUTDBR(1, 1, status);
        ASSERT_EQ(status, 0) << output();
    }

    for (int32_t k = 2; k <= 4; ++k) {
        time_ = k;
        const auto table = tempDir() / "result" / ("db" + std::to_string(10 * (k - 1))) / "tranres0.dbf";
        DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << table;
        ASSERT_EQ(DBFGetRecordCount(dbf), 6);
        const int h = DBFGetFieldIndex(dbf, "H"), is = DBFGetFieldIndex(dbf, "IS"), mg = DBFGetFieldIndex(dbf, "MG");
        const int zeit = DBFGetFieldIndex(dbf, "ZEIT");
        for (int r = 0; r < 6; ++r) {
            const int32_t v = volumeOf(0, DBFReadIntegerAttribute(dbf, r, is), 1, DBFReadIntegerAttribute(dbf, r, mg));
            EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, r, h), headOf(v)) << k << " " << r;
            EXPECT_EQ(DBFReadIntegerAttribute(dbf, r, zeit), 10 * (k - 1));
        }
        DBFClose(dbf);

        std::vector<float> heads(1);
        int32_t status = 0;
        MEMRECRD((tempDir() / "save" / "gangline.hra").string(), heads, 1, k, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(heads[0], headOf(1)) << k;
    }
    std::vector<float> start(1);
    int32_t status = 0;
    MEMRECRD((tempDir() / "save" / "gangline.hra").string(), start, 1, 1, status);
    time_ = 1;
    EXPECT_EQ(start[0], headOf(1));
}

}  // namespace
