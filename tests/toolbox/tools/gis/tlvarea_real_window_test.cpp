// Tlvarea in the real window: the test starts its own X server (Xvfb) and
// talveron with the tool and a line graphics file of a square and a line on
// its command line, answers the table's file selector with Return (the
// proposed name in the project's result folder), waits for the table and
// answers the boxes that follow ("... saved", the totals titled "Tlvarea")
// until the program ends with exit code 0. The table is read back: the
// square's 100 m2, the line's 5 m and their sums. The file selector as the
// X server shows it is kept as a screenshot in the tests' output folder.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class TlvareaWindow : public ToolProjectFixture {};

TEST_F(TlvareaWindow, LengthsAndAreasListedInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    // A square of side 10 and the segment (0, 0)-(3, 4), typed in the text
    // form.
    const fs::path figures = folder_ / "isoline" / "figures.lin";
    std::ofstream(figures, std::ios::binary) << "    5   1 0.00000E+00   2   0   1                           field\r\n"
                                                "  4590000  5710000\r\n  4590010  5710000\r\n  4590010  5710010\r\n"
                                                "  4590000  5710010\r\n  4590000  5710000\r\n"
                                                "    2   1 0.00000E+00   1   0   0                           path\r\n"
                                                "  4590000  5710000\r\n  4590003  5710004\r\n";
    const std::string output = (root_.parent_path() / "talveron.txt").string();
    Process program({TALVERON_PROGRAM, "Tlvarea", figures.string()},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, folder_.string(), output);
    ASSERT_TRUE(program.started());
    const std::string log = (root_.parent_path() / "xdotool.txt").string();
    const Window selector = x.waitForWindow("TALVERON file selector box", program);
    ASSERT_NE(selector, 0u) << "no file selector (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(x.waitDrawn(selector));
    const PLATFORM::Raster shot = x.captureWhole(selector);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "gis";
    fs::create_directories(out);
    EXPECT_TRUE(shot.writePng((out / "tlvarea_table_selector.png").string()));
    ASSERT_TRUE(x.pressAndWaitGone(selector, {"Return"}, log));
    const fs::path table = folder_ / "result" / "figures.txt";
    ASSERT_TRUE(xtest::waitUntil([&] { return fs::exists(table) || !program.running(); }));
    std::string why;
    const int exitCode = xtest::endAnsweringWithReturn(x, program, {"Talveron", "Tlvarea"}, log, why);
    EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);
    std::ifstream in(table, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u);  // header, the area, the line, the sum
    auto field = [](const std::string& l, size_t at) {
        return l.size() > at ? FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(l.substr(at, 10))) : std::string();
    };
    EXPECT_EQ(lines[1].substr(40, 5), "field");
    EXPECT_EQ(field(lines[1], 70), "100");
    EXPECT_EQ(field(lines[2], 60), "5");
    EXPECT_EQ(lines[3].substr(0, 4), "Sum:");
    EXPECT_EQ(field(lines[3], 60), "5");
    EXPECT_EQ(field(lines[3], 70), "100");
}

}  // namespace
