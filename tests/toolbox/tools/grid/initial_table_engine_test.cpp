// The initial table of a new grid read by the engine's own reader of the
// extended parameter table, as a model run reads it: every cell's bottom,
// thickness, conductivity and initial head as the grid's start values.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/grid/geoinit.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/grid_fixture.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "toolbox/base/tlv_files.h"

namespace {

class InitialTableRead : public gridtest::GridFixture {};

std::vector<float> values(const char* name, size_t n) {
    std::vector<float> v(n);
    int32_t status = 0;
    MEMRDR(MEMNR(name), v, status);
    EXPECT_EQ(status, 0) << name;
    return v;
}

// 2 x 1 cells of 3 layers of 10 m, head 42.5: bottoms 20, 10, 0 and kf 1e-4
// in every cell of its layer.
TEST_F(InitialTableRead, TheEngineReadsEveryCell) {
    TLV::resetFiles();
    auto& g = GRID::gridDescription();
    g.m = 2;
    g.n = 1;
    g.l = 3;
    int32_t status = -1;
    GRID::WRITE_PANEW(0.0, 200.0, 0.0, 100.0, 10.0f, 42.5f, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(std::filesystem::exists(data("demopa00.dbf")));

    grid(2, 1, 3);
    MODEL_SPOOL.pa00 = true;
    MODEL_SPOOL.codeForm = 2;
    RUN.magnifierMode = MagnifierMode::Wide;
    int32_t e = entry(1, "#parame", "demopa00.dbf", 'g');
    bool recharge = false;
    READPARN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 2, 1, 3, recharge, status);
    ASSERT_EQ(status, 0) << output();
    const auto z = values(ARR::geoz, 6), m = values(ARR::geom, 6), kf = values(ARR::geokf, 6),
               h = values(ARR::geoh, 6);
    const float bottom[] = {20.0f, 10.0f, 0.0f};
    for (size_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(z[c], bottom[c / 2]);  // column fastest, then row, then layer
        EXPECT_FLOAT_EQ(m[c], 10.0f);
        EXPECT_FLOAT_EQ(kf[c], 1.0e-4f);
        EXPECT_FLOAT_EQ(h[c], 42.5f);
    }
}

// Values too wide for their fields at the layout's decimals: coordinates
// of eight digits (X, Y 11.3), layers of 1,500 m whose bottoms reach
// 10,500 m (ZU 7.2) and an initial head of -1,200 m (HAN 7.2) go in with
// the decimals that fit, and the engine's reader takes every cell's value.
TEST_F(InitialTableRead, TheEngineReadsValuesWrittenWithFewerDecimals) {
    TLV::resetFiles();
    auto& g = GRID::gridDescription();
    g.m = 2;
    g.n = 1;
    g.l = 8;
    int32_t status = -1;
    GRID::WRITE_PANEW(32500000.0, 32502000.0, 5600000.0, 5601000.0, 1500.0f, -1200.0f, status);
    ASSERT_EQ(status, 0);
    grid(2, 1, 8);
    MODEL_SPOOL.pa00 = true;
    MODEL_SPOOL.codeForm = 2;
    RUN.magnifierMode = MagnifierMode::Wide;
    int32_t e = entry(1, "#parame", "demopa00.dbf", 'g');
    bool recharge = false;
    READPARN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 2, 1, 8, recharge, status);
    ASSERT_EQ(status, 0) << output();
    const auto z = values(ARR::geoz, 16), m = values(ARR::geom, 16), h = values(ARR::geoh, 16);
    for (size_t c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(z[c], 1500.0f * static_cast<float>(7 - c / 2));  // 10500 in layer 1
        EXPECT_FLOAT_EQ(m[c], 1500.0f);
        EXPECT_FLOAT_EQ(h[c], -1200.0f);
    }
}

}  // namespace
