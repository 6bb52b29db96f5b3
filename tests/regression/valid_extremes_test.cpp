// Values at the edges of what the input takes, each given to one cell of a
// copy of the bundled example project, which the built engine runs to its
// end: a cell without flow (kf 1e-30 m/s), a cell of a lake given as high
// conductivity (1,000 m/s), a pit lake's cell losing water (recharge -999 x
// 1e-9 m/s) and a recharge basin (20,000 x 1e-9 m/s), an observation well
// weighing its readings 0 and 999 times, a fixed head of a blank control,
// with every result table of the example; the model's closed forms at these values are the
// extended table's whole runs (tests/engine/run/parameter_extremes_run_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "damaged_run.h"

namespace fs = std::filesystem;

namespace {

using damaged::runDamaged;
using damaged::setCell;

struct ExtremeCase {
    const char* name;
    std::function<void(const fs::path& project)> change;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) {
    *os << c.name;
}

const ExtremeCase kCases[] = {
    {"ConductivityOf1e30",
     [](const fs::path& p) {
         setCell(p, 30, 30, 2, "KF1", "1.00");
         setCell(p, 30, 30, 2, "KE1", "-30");
     }},
    {"ConductivityOf1000",
     [](const fs::path& p) {
         setCell(p, 30, 30, 2, "KF1", "1.00");
         setCell(p, 30, 30, 2, "KE1", "3");
     }},
    {"RechargeOfMinus999", [](const fs::path& p) { setCell(p, 20, 20, 1, "GWR", "-999.0"); }},
    {"RechargeOf20000", [](const fs::path& p) { setCell(p, 20, 20, 1, "GWR", "20000"); }},
    // The weights of an observation well at both ends of its range.
    {"ObservationWellOfWeight0",
     [](const fs::path& p) { damage::setField(damaged::table(p, "exampest.dbf"), 1, "WEIGHT", "0"); }},
    {"ObservationWellOfWeight999",
     [](const fs::path& p) { damage::setField(damaged::table(p, "exampest.dbf"), 1, "WEIGHT", "999"); }},
    // A fixed head's control blank and q, which it does not read.
    {"FixedHeadOfBlankControl",
     [](const fs::path& p) {
         damage::setField(damaged::table(p, "examrast.dbf"),
                          damage::findRecord(damaged::table(p, "examrast.dbf"), "COM", "west: fixed head"), "STEU",
                          "");
     }},
};

class ValidExtremes : public testing::TestWithParam<ExtremeCase> {};

TEST_P(ValidExtremes, TheExampleRunsToItsEnd) {
    const ExtremeCase& c = GetParam();
    const damaged::DamagedRun r = runDamaged("extreme", c.name, EXAMPLE_PROJECT, c.change);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Successful run"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Message 3040 in INPUT"), std::string::npos) << r.output;
    if (!::testing::Test::HasFailure()) fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Example, ValidExtremes, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExtremeCase>& info) { return info.param.name; });

}  // namespace
