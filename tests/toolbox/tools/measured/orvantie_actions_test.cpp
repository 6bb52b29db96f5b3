// The questions of Orvantie's contour actions on the headless dialogs: the
// level of a contour polygon asked until it is a number within the range
// of the values (a text that is no number and a value above the range are
// asked again, a blank answer and Cancel give no level), and the range of
// the values that action 19 forms, values of 1e35 and more left out; the
// coupling (23) handed the run's points and triangles, a cancel in it no
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/tools/measured/measured_services.h"
#include "toolbox/tools/measured/orvantie_actions.h"
#include "tests/support/tool_project_fixture.h"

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

struct CouplingCall {
    std::string code, table;
    int32_t n = 0, ntri = 0;
    std::vector<int32_t> triangles;
};
CouplingCall g_call;

void couplingStandIn(std::string_view code, std::string_view table, std::span<const double>, std::span<const double>,
                     std::span<const float>, int32_t n, std::span<const int32_t> triangles, int32_t ntri,
                     int32_t& status) {
    g_call = {std::string(code), std::string(table), n, ntri, {triangles.begin(), triangles.end()}};
    status = -1;  // the user cancelled
}

TEST_F(ContourQuestions, TheCouplingTakesTheRunsPointsAndTriangles) {
    MeasuredRun run;
    run.dataSet = "pitbed";
    run.np = 4;
    run.x = {0, 10, 0, 10, 99};
    run.y = {0, 0, 10, 10, 99};
    run.value = {1, 2, 3, 4, 5};
    run.triangles = {1, 2, 3, 2, 4, 3, 9, 9, 9};
    run.triangleCount = 2;
    std::vector<int64_t> a(10), b(10);
    ToolArguments args{"", "", a, b, {}, {}, {}};
    RunRequest request;
    int32_t status = -1;
    // Without the coupling tool: "not available", nothing else.
    EXPECT_TRUE(surfaceAction(run, args, 23, request, status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("This action is not available yet."));
    measuredServices().createCoupling = couplingStandIn;
    EXPECT_TRUE(surfaceAction(run, args, 23, request, status));
    measuredServices().createCoupling = nullptr;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_call.code, INSTALL.projectCode);
    EXPECT_EQ(g_call.table, "pitbed");
    EXPECT_EQ(g_call.n, 4);
    EXPECT_EQ(g_call.ntri, 2);
    EXPECT_EQ(g_call.triangles, (std::vector<int32_t>{1, 2, 3, 2, 4, 3}));
    EXPECT_FALSE(request.leave);
}

}  // namespace
