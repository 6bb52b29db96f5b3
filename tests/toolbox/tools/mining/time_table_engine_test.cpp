// The time-dependent parameter table of the mining progress read by the
// engine's own reader of such tables, as a model run reads it: the case of
// mining_case.h scanned and written by the tool, then read in the model of
// the same grid. The reader takes it without a complaint, and its change
// list holds one record per changed layer at the date of the front, with
// the hand-computed bottoms, thicknesses and conductivities.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "tests/support/grid_fixture.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/mining_case.h"
#include "tests/support/shapelib_files.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "toolbox/tools/mining/tgbforts.h"

namespace {

using gridtest::Row;

class TimeTableEngine : public gridtest::GridFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        GRID::resetGridDescription();
        MINING::reset();
        grid(10, 10, 3);
        MODEL_TIME.timeUnit = 6;
        MODEL_TIME.tolerance = 864.0f;
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = 5 * 365 * 86400.0;
        std::string start = "01.01.2010";
        GEODAD(start, MODEL_REFERENCE_DATE, 1);
        if (GetParam()) {
            MODEL_SPOOL.pa00 = true;
            MODEL_SPOOL.codeForm = 2;
            RUN.magnifierMode = MagnifierMode::Wide;
        }
        // The model's own layers, as the case's table holds them.
        const auto cell = [](int, int, int mg) {
            const char* bottom[] = {"20", "10", "0"};
            const char* kf[] = {"1", "2.5", "1"};
            const char* ke[] = {"-4", "-5", "-5"};
            return Row{{"ZU", bottom[mg - 1]}, {"M1", "10"}, {"KF1", kf[mg - 1]}, {"KE1", ke[mg - 1]}, {"HAN", "25"}};
        };
        gridtest::writeRows(data("demopar0.dbf"), gridtest::standardFields(), gridtest::cellRows(10, 10, 3, cell));
        int32_t e = entry(1, "#parame", "demopar0.dbf", 'g');
        bool recharge = false;
        int32_t status = 0;
        READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 10, 10, 3, recharge, status);
        ASSERT_EQ(status, 0) << output();
    }
};

TEST_P(TimeTableEngine, TheEngineReadsTheChangesOfTheCase) {
    const bool pa00 = GetParam();
    const std::string folder = MODEL_SPOOL.dataFolder + "/";
    miningcase::writeCase(folder, "case", pa00);
    int32_t status = miningcase::scanCase(folder, "case");
    ASSERT_EQ(status, 0);
    const std::string table = pa00 ? "demopa0z.dbf" : "demoparz.dbf";
    MINING::TGBFPARZ(data(table).string(), status);
    ASSERT_EQ(status, 0);
    if (pa00) {
        // The cell key of each record as the engine writes it: column 10^5
        // + row 10^2 + layer in ten places in a model of three layers.
        const auto is = SHAPELIBFILES::column(data(table), "IS"), jz = SHAPELIBFILES::column(data(table), "JZ"),
                   mg = SHAPELIBFILES::column(data(table), "MG"), idx = SHAPELIBFILES::column(data(table), "IDX");
        ASSERT_EQ(idx.size(), is.size());
        ASSERT_FALSE(idx.empty());
        for (size_t r = 0; r < idx.size(); ++r)
            EXPECT_EQ(std::stod(idx[r]), std::stod(is[r]) * 1e5 + std::stod(jz[r]) * 1e2 + std::stod(mg[r])) << r;
        EXPECT_EQ(SHAPELIBFILES::width(data(table), "IDX"), 10);
        // In a model of the grid's 10 x 10 cells in 101 layers (as its grid
        // description gives it) the layer takes three places: column 10^6
        // + row 10^3 + layer, as the engine's tables of that model key it.
        GRID::GridDescription& d = GRID::gridDescription();
        const int32_t layers = d.l;
        d.l = 101;
        MINING::TGBFPARZ(data("wide.dbf").string(), status);
        d.l = layers;
        ASSERT_EQ(status, 0);
        const auto wide = SHAPELIBFILES::column(data("wide.dbf"), "IDX");
        ASSERT_EQ(wide.size(), idx.size());
        for (size_t r = 0; r < wide.size(); ++r)
            EXPECT_EQ(std::stod(wide[r]), std::stod(is[r]) * 1e6 + std::stod(jz[r]) * 1e3 + std::stod(mg[r])) << r;
    }

    console_.clear();
    int32_t e = entry(2, "#parame", table);
    if (pa00)
        READPAZN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
    else
        READPARZ(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
    EXPECT_EQ(status, 0) << output();
    EXPECT_TRUE(BUILD_INPUT.timeDependentParameters);

    // The records by cell and time.
    std::map<std::tuple<int32_t, float>, const ChangeRecord*> byCell;
    for (const ChangeRecord& r : CHANGE_LIST.records) byCell[{r.key, r.time}] = &r;
    const auto excavations = miningcase::excavations();
    ASSERT_EQ(CHANGE_LIST.records.size(), excavations.size()) << output();
    for (const auto& x : excavations) {
        SCOPED_TRACE(std::to_string(x.is) + "/" + std::to_string(x.jz) + "/" + std::to_string(x.mg));
        int32_t key = 0, k = 0, i = x.is, j = x.jz, l = x.mg;
        INDEXPK(1, key, k, i, j, l);
        const float days = x.date == "20110101" ? 365.0f : 730.0f;
        const auto at = byCell.find({key, days * 86400.0f});
        ASSERT_NE(at, byCell.end());
        const ChangeRecord& r = *at->second;
        if (x.removed) {
            EXPECT_LT(r.thickness, 0.02f);  // a layer taken away
        } else {
            EXPECT_FLOAT_EQ(r.zu, 10.0f);
            EXPECT_FLOAT_EQ(r.thickness, static_cast<float>(x.thickness));
            EXPECT_FLOAT_EQ(r.kf, 2.5e-5f);
        }
    }
}

// The widths of the cell key of a model's parameter tables: those of the
// most columns, rows and layers of its grids, the global grid's or a
// magnifier's, wider than 3, 3 and 2 only where a grid needs it.
TEST(CellKeyWidthsOfTheGrid, TheWidestGridGivesTheWidths) {
    GRID::GridDescription d;
    d.m = 999;
    d.n = 10;
    d.l = 99;
    EXPECT_EQ(GRID::cellKeyWidths(d), (CELLKEY::KeyWidths{3, 3, 2}));
    d.l = 100;
    EXPECT_EQ(GRID::cellKeyWidths(d), (CELLKEY::KeyWidths{3, 3, 3}));
    // A magnifier of 1,000 rows, and one not defined (no code) of more.
    d.magnifier[3].code = "03";
    d.magnifier[3].nc = 20;
    d.magnifier[3].nr = 1000;
    d.magnifier[3].nl = 127;
    d.magnifier[4].nc = 1023;
    EXPECT_EQ(GRID::cellKeyWidths(d), (CELLKEY::KeyWidths{3, 4, 3}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, TimeTableEngine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("NewLayout") : std::string("OldLayout"); });

}  // namespace
