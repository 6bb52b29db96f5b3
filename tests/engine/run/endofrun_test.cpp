// The end of a run: the final water-balance and mass-balance summaries, the
// run statistics and the final message.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "tests/support/console_capture.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "tests/support/store_fixture.h"
#include "engine/flow/subrun_step.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"
#include "engine/run/veldraup.h"

namespace {

class EndOfRun : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        INSTALL.language = 1;
        RUN.unattended = true;
        openStore();
        CATINI("veldra", false);
        GEOTIME(1, "veldrarun");
        clearOutput();
    }
    std::string end(int32_t status) {
        VELDRAEND(status);
        EXPECT_EQ(status, 0);
        return output();
    }
};

TEST_F(EndOfRun, WaterBalanceOfAFlowRunInDays) {
    RUN.control.transport.tracer = 1;
    MODEL_TIME.timeUnit = 4;
    MODEL_TIME.flowUnit = 4;
    MODEL_TIME.runLength = 10.0 * 86400.0;
    CURRENT_INTERVAL.t2 = 10.0f * 86400.0f;
    CURRENT_INTERVAL.row = 3;
    WATER_BALANCE.startStorage = 1000.0;
    WATER_BALANCE.endStorage = 900.0;
    WATER_BALANCE.storageChange = -100.0;  // the steps' changes since the start storage
    WATER_BALANCE.sourcesSinks = -100.0;
    WATER_BALANCE.cumulativeRecharge = 864.0;  // over 10 days: 86.4 m3/d
    WATER_BALANCE.area = 2500.0;
    const std::string out = end(0);
    EXPECT_NE(out.find("Information: Storage of aquifer at          10 d  : 9.00000E+02 m3"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("change in storage per veldra run     :-1.00000E+02 m3"), std::string::npos);
    EXPECT_EQ(out.find("volume balance error"), std::string::npos);  // balanced: VELDRA 2
    EXPECT_NE(out.find("             Groundwater recharge                : 8.64000E+01 m3/d"), std::string::npos);
    EXPECT_NE(out.find("             Area                                : 2.50000E+03 m2"), std::string::npos);
    EXPECT_EQ(out.find("Baseflow"), std::string::npos);  // terms of 0 are left out
    EXPECT_NE(out.find("Spatial dimension:"), std::string::npos);
    EXPECT_NE(out.find("Successful run of subprocessor VELDRA"), std::string::npos);
}

TEST_F(EndOfRun, DatedRunsShowTheParameterStorageChangeAndTheError) {
    RUN.control.transport.tracer = 1;
    MODEL_TIME.timeUnit = 6;
    MODEL_REFERENCE_DATE = 86400.0;
    MODEL_TIME.runLength = 86400.0;
    CURRENT_INTERVAL.t2 = 86400.0f;
    WATER_BALANCE.endStorage = 500.0;
    WATER_BALANCE.storageChange = 500.0;
    WATER_BALANCE.releasedStorage = 20.0;
    WATER_BALANCE.sourcesSinks = 500.0;
    WATER_BALANCE.cumulativeBaseflow = 86400.0;
    const std::string out = end(0);
    EXPECT_NE(out.find("Storage of aquifer at 02.01.1900     : 5.00000E+02 m3"), std::string::npos) << out;
    EXPECT_NE(out.find("change in storage per timedependend parameters   : 2.00000E+01 m3"), std::string::npos);
    EXPECT_NE(out.find("volume balance error                 : 2.00000E+01 m3"), std::string::npos);
    // The labels of a dated summary are two characters longer.
    EXPECT_NE(out.find("             Baseflow rivers                       : 1.00000E+00 m3/s"), std::string::npos);
}

TEST_F(EndOfRun, TransportRunsWithoutTracerShowNoWaterBalance) {
    RUN.control.transport.tracer = 0;
    WATER_BALANCE.endStorage = 500.0;
    EXPECT_EQ(end(0).find("Storage of aquifer"), std::string::npos);
}

TEST_F(EndOfRun, MassBalanceInMolesLeavesTheErrorOut) {
    RUN.control.calculationKind = 3;
    MODEL_TIME.timeUnit = 1;
    MODEL_TIME.densityUnit = 6;
    CURRENT_INTERVAL.t2 = 100.0f;
    TRANSPORT_MASS.mass = 2.0;
    TRANSPORT_MASS.sources = 1.0;
    const std::string out = end(0);
    EXPECT_NE(out.find("Mass in aquifer at         100 s     : 2.00000E+03 mol"), std::string::npos) << out;
    EXPECT_EQ(out.find("mass balance error"), std::string::npos);
}

// The mass summary names the run's end as the water balance does: the time
// its held end stands for, written whole and right-aligned in the 11 places
// before its unit. A run in seconds ending at day 44,509 counted from 1900
// ends at 44,509 x 86,400 = 3,845,577,600 s (single precision holds
// 3,845,577,728 s), in hours at 44,509 x 24 = 1,068,216 h; a run in days at
// 10 d, or at 10.25 d a quarter past; the mass 2 kg and its error 1 kg (of
// sources of 1 kg that the mass does not hold) by hand.
TEST_F(EndOfRun, TheMassSummaryNamesTheEndAsTheTimeGiven) {
    struct Case {
        int32_t unit, language;
        double end;        // s
        std::string text;  // the end and its unit as shown
    };
    const Case cases[] = {
        {1, 1, 44509.0 * 86400.0, " 3845577600 s  "}, {1, 2, 44509.0 * 86400.0, " 3845577600 s  "},
        {3, 1, 44509.0 * 86400.0, "    1068216 h  "}, {4, 1, 10.0 * 86400.0, "         10 d  "},
        {4, 1, 10.25 * 86400.0, "      10.25 d  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.language == 1 ? "English" : "German"));
        RUN.control.calculationKind = 3;
        MODEL_TIME.timeUnit = c.unit;
        INSTALL.language = c.language;
        CURRENT_INTERVAL.t2 = static_cast<float>(c.end);
        TRANSPORT_MASS.mass = 2.0;
        TRANSPORT_MASS.sources = 1.0;
        clearOutput();
        const std::string out = end(0);
        const std::string line = c.language == 1 ? "Information: Mass in aquifer at " + c.text + "   :"
                                                 : "Information: Masse im GWL bei " + c.text + "     :";
        EXPECT_NE(out.find(line + " 2.00000E+00 kg"), std::string::npos) << out;
        EXPECT_NE(out.find(c.language == 1 ? "mass balance error                    : 1.00000E+00 kg"
                                           : "Massenbilanzfehler                    : 1.00000E+00 kg"),
                  std::string::npos)
            << out;
    }
}

TEST_F(EndOfRun, AFailedRunEndsWithTheAbnormalEndAndTheTraceback) {
    const std::string out = end(4);
    EXPECT_NE(out.find("Warning: Abnormal end of subprocessor VELDRA"), std::string::npos) << out;
    EXPECT_TRUE(VELDRAFAILED());
}

// The run program writes the head extremes with the result output's
// writer: a time window in use gives its two files in the result folder.
TEST_F(EndOfRun, HeadExtremesAreWrittenIntoTheResultFolder) {
    const std::filesystem::path dir = tempDir();
    std::filesystem::create_directories(dir / "result");
    writeContent(dir / "filname", "geoout   " + dir.string() + "\n");
    resetFilename();
    BOUNDARY_COUNTS.nl = 1;
    HeadExtremeWindow window;
    window.start = 0.0f;
    window.end = 86400.0f;
    window.startLabel = FIXEDTEXT::fit("0", 10);
    window.endLabel = FIXEDTEXT::fit("1", 10);
    HEAD_EXTREMES.allocate({window});
    HEAD_EXTREMES.at(1, 1).name = "S01";
    int32_t status = -1;
    OUTHGWX(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "result" / "hgwmin_0_1.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "result" / "hgwmax_0_1.txt"));
}

}  // namespace
