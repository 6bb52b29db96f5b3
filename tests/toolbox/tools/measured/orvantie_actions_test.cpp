// The questions of Orvantie's contour actions on the headless dialogs: the
// level of a contour polygon asked until it is a number within the range
// of the values (a text that is no number and a value above the range are
// asked again, a blank answer and Cancel give no level), and the range of
// the values that action 19 forms, values of 1e35 and more left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvantie_actions.h"
#include "tool_project_fixture.h"

namespace {

using namespace TLV;

class ContourQuestions : public ToolProjectFixture {};

TEST_F(ContourQuestions, TheLevelIsAskedUntilItLiesInTheRange) {
    struct Case {
        std::vector<std::string> answers;  // "" answers with a blank field
        float level;
    };
    const std::vector<Case> cases = {
        {{"95"}, 95.0f},
        {{"abc", "80.5"}, 80.5f},
        {{"120", "78.5"}, 78.5f},   // above the highest, then the lowest itself
        {{"70", ""}, -10000.0f},    // below the lowest, then blank
        {{""}, -10000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        for (const std::string& a : c.answers) {
            type(1002, a.empty() ? std::string(20, ' ') : a);
            ok();
        }
        EXPECT_EQ(contourLevel(78.5f, 110.0f), c.level);
        EXPECT_TRUE(window().scriptDone());
    }
    EXPECT_EQ(window().shownDialogs.back().text(1001), " Value between   78.50 m and 110.00 m");
    cancel();
    EXPECT_EQ(contourLevel(78.5f, 110.0f), -10000.0f);
    INSTALL.language = 0;
    cancel();
    contourLevel(1.0f, 2.0f);
    EXPECT_EQ(window().shownDialogs.back().text(1001), " Wert zwischen    1.00 m und   2.00 m");
}

TEST_F(ContourQuestions, TheRangeLeavesMarkersOut) {
    MeasuredRun run;
    run.value = {5.0f, 1.0e35f, -1.0e38f, -2.5f, 1.0e38f, 7.0f};
    run.np = 5;  // the last value is no point of the run
    float lo = 0, hi = 0;
    valueRange(run, lo, hi);
    EXPECT_EQ(lo, -2.5f);
    EXPECT_EQ(hi, 5.0f);
    run.np = 0;
    valueRange(run, lo, hi);
    EXPECT_EQ(lo, 1.0e38f);
    EXPECT_EQ(hi, -1.0e38f);
}

}  // namespace
