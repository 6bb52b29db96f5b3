// The progress table of the mining progress read row by row: the values as
// they are kept (conductivity from mantissa and exponent, recharge scaled or
// as classes, isoth and layer limits checked), absent points, template
// rows in any case, and the box of the points; a row without a date is
// refused with TLVTOOLS 70.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

class ProgressTable : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        MINING::reset();
        path_ = (folder_ / "projtgbf.dbf").string();
    }
    int32_t read(bool igwf, const std::vector<std::vector<std::string>>& rows) {
        std::vector<dbtest::Field> fields = {{"NAME", 'C', 12},   {"DATUM", 'D', 8},  {"A_EBENE", 'N', 8, 2},
                                             {"KF1", 'N', 5, 2},  {"KE1", 'N', 3},    {igwf ? "IGWF" : "GWR", 'N', 6, 1},
                                             {"ISOTH", 'N', 3},   {"MGWLA", 'N', 2},  {"MGWLE", 'N', 2},
                                             {"X1", 'N', 8, 1},   {"Y1", 'N', 8, 1},  {"X2", 'N', 8, 1},
                                             {"Y2", 'N', 8, 1},   {"X3", 'N', 8, 1},  {"Y3", 'N', 8, 1},
                                             {"COM", 'C', 20}};
        if (igwf) fields[5] = {"IGWF", 'N', 6};
        dbtest::Table t{fields, {}};
        for (const auto& r : rows) t.records.push_back(dbtest::record(fields, r));
        writeBytes(path_, dbtest::tableBytes(t));
        MINING::startRun();
        int32_t status = 0;
        MINING::READTGBF(path_, box_[0], box_[1], box_[2], box_[3], status);
        return status;
    }
    std::string path_;
    std::array<double, 4> box_{};
};

TEST_F(ProgressTable, RowsAreKeptAsTheToolUsesThem) {
    ASSERT_EQ(read(false, {{"pit", "20100301", "12.5", "2.5", "-4", "15", "99", "2", "5", "0", "0", "0", "5", "30",
                            "40", "Front"},
                           {"pit", "20110301", "11", "1", "", "", "100", "3", "3", "1", "2", "3", "4", "", "", ""},
                           {"any", "20000101", "1", "1", "", "", "", "", "", "7", "7", "8", "8", "", "", "MuStEr"}}),
              0)
        << ::testing::PrintToString(tracebackNames());
    const auto& rows = MINING::miningRun().rows;
    ASSERT_EQ(rows.size(), 3u);
    const MINING::ProgressRow& a = rows[0];
    EXPECT_EQ(a.name, "pit         ");
    EXPECT_EQ(a.date, "01.03.2010");
    EXPECT_EQ(a.com, "front               ");  // lower case
    EXPECT_FLOAT_EQ(a.level, 12.5f);
    EXPECT_FLOAT_EQ(a.kf, 2.5e-4f);
    EXPECT_FLOAT_EQ(a.gwr, 1.5e-8f);  // 15 as 1e-9 of it
    EXPECT_EQ(a.isoth, 99);
    EXPECT_EQ(a.firstLayer, 2);
    EXPECT_EQ(a.lastLayer, 5);
    // (0, 0) is absent, (0, 5) is not: the outline starts at its second
    // point, which ends the leading points at once.
    EXPECT_EQ(a.x[0], MINING::kAbsent);
    EXPECT_EQ(a.y[0], MINING::kAbsent);
    EXPECT_EQ(a.x[1], 0.0);
    EXPECT_EQ(a.y[1], 5.0);
    EXPECT_EQ(a.leadingPoints(), 0);
    const MINING::ProgressRow& b = rows[1];
    EXPECT_FLOAT_EQ(b.kf, 1.0f);  // no exponent: the mantissa alone
    EXPECT_EQ(b.isoth, 0);        // 100 is no isoth
    EXPECT_EQ(b.firstLayer, 0);   // the first layer must lie above the last
    EXPECT_EQ(b.lastLayer, 0);
    EXPECT_EQ(b.leadingPoints(), 2);
    // The template row stays empty.
    EXPECT_EQ(rows[2].name, std::string(12, ' '));
    EXPECT_EQ(rows[2].leadingPoints(), 0);
    // The box of the present points (the template's are not read), widened by 10.
    EXPECT_EQ(box_, (std::array<double, 4>{-10.0, 40.0, -8.0, 50.0}));
}

TEST_F(ProgressTable, RechargeClassesReplaceTheRecharge) {
    ASSERT_EQ(read(true, {{"dmp", "20100301", "30", "1", "-4", "7", "", "", "", "1", "1", "2", "2", "", "", ""}}), 0);
    EXPECT_TRUE(MINING::miningRun().igwf);
    EXPECT_EQ(MINING::miningRun().rows[0].igwf, 7);
    EXPECT_FLOAT_EQ(MINING::miningRun().rows[0].gwr, 0.0f);
}

TEST_F(ProgressTable, ARowWithoutADateIsRefused) {
    EXPECT_GT(read(false, {{"pit", "", "12", "1", "", "", "", "", "", "1", "1", "2", "2", "", "", ""}}), 0);
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"readtgbf"}));
    EXPECT_NE(::testing::PrintToString(boxTexts()).find("The date was not found"), std::string::npos)
        << ::testing::PrintToString(boxTexts());
}

// Values no model takes: a level of 1e30, a conductivity of no number, an
// outline point of 1e30 or 1e300 (outside the range of coordinates) refuse
// the table with the record that holds them.
TEST_F(ProgressTable, ValuesNoModelTakesAreRefusedWithTheirRecord) {
    struct Case {
        const char* what;
        std::vector<std::string> second;  // the second row
        const char* message;
    };
    const Case cases[] = {
        {"a level of 1e30", {"pit", "20110301", "1.0E+30", "1", "", "", "", "", "", "1", "1", "2", "2", "", "", ""},
         "Record 2: the field A_EBENE holds"},
        {"a point of 1e30", {"pit", "20110301", "11", "1", "", "", "", "", "", "1.00E+30", "1", "2", "2", "", "", ""},
         "A coordinate of record 2 (0: the header) is no number"},
        {"a point of -1e300", {"pit", "20110301", "11", "1", "", "", "", "", "", "1", "1", "2", "-1E+300", "", "", ""},
         "A coordinate of record 2 (0: the header) is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen_->boxes.clear();
        ERRORLOGMOD::state().traceback.fill(std::string());
        EXPECT_GT(read(false, {{"pit", "20100301", "12.5", "2.5", "-4", "15", "", "2", "5", "0", "0", "0", "5", "",
                                "", ""},
                               c.second}),
                  0);
        EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"readtgbf"}));
        EXPECT_NE(::testing::PrintToString(boxTexts()).find(c.message), std::string::npos)
            << ::testing::PrintToString(boxTexts());
    }
}

// A row that stops the reading (the third of four, without a date) gives
// its message while the progress window of the reading stands; after it
// the window is out of sight.
TEST_F(ProgressTable, AReadingThatStopsClosesItsProgressWindow) {
    const std::vector<std::string> dated = {"pit", "20100301", "12", "1", "", "", "", "", "", "1", "1", "2", "2",
                                            "", "", ""};
    std::vector<std::string> undated = dated;
    undated[1] = "";
    MovingStopwatch stopwatch;
    EXPECT_GT(read(false, {dated, dated, undated, dated}), 0);
    expectProgressGoneAfter(screen(), "The date was not found");
}

}  // namespace
