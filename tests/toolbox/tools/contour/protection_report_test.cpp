// The protection-target report of a map and the result name stems: the
// targets that the gauge layer leaves for the map (computed 123.45 against
// the maximum 120.00, difference 3.45; 60.00 against 70.00, -10.00),
// written by ISOSCHU and read back by Python's csv module (blank-separated
// columns), with the decimal point and with the decimal comma; the stems of
// the name rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "toolbox/tools/contour/isoline.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isoname.h"
#include "tests/support/run_program.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class ProtectionReport : public ToolProjectFixture {};

// The rows of the report as Python's csv reader splits them.
std::vector<std::string> csvRows(const fs::path& file, const fs::path& out) {
    const std::string script =
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
        "    for row in csv.reader(f, delimiter=' ', skipinitialspace=True):\n"
        "        print('|'.join(c for c in row if c))\n";
    const std::string output = (out / "csv.txt").string();
    EXPECT_EQ(runProgram({"python3", "-c", script, file.string()}, output), 0);
    std::ifstream in(output);
    std::vector<std::string> rows;
    for (std::string l; std::getline(in, l);) rows.push_back(l);
    return rows;
}

TEST_F(ProtectionReport, TheReportReadsAsColumns) {
    const std::vector<GEOISOL::ProtectionTarget> targets = {{"goal1", 123.45f, 120.0f}, {"goal2", 60.0f, 70.0f}};
    GEOISOL::ISOLINE_STATE.decimalAsked = true;
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma);
        GEOISOL::ISOLINE_STATE.decimalComma = comma;
        int32_t status = 0;
        GEOISOL::ISOSCHU("h_202007", targets, status);
        ASSERT_EQ(status, 0);
        std::string save;
        ASSERT_TRUE(TLV::folderOf("geosav", save, status));
        const fs::path report = fs::path(save) / "result" / "sz202007.txt";
        ASSERT_TRUE(fs::exists(report));
        const auto rows = csvRows(report, folder_);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], "Schutzziel|Spiegelh\xC3\xB6he|h_Maximum|Abweichung");
        EXPECT_EQ(rows[1], comma ? "goal1|123,45|120,00|3,45" : "goal1|123.45|120.00|3.45");
        EXPECT_EQ(rows[2], comma ? "goal2|60,00|70,00|-10,00" : "goal2|60.00|70.00|-10.00");
    }
}

TEST_F(ProtectionReport, ResultNameStems) {
    struct Case {
        const char* name;
        const char* difference;
        int32_t layer;
        const char* stem;
    };
    // The whole time label: the maps of two output times (the first of
    // March and of July 2020) get two names, and the layer stays apart
    // from the date.
    const Case cases[] = {{"h_0360", "", 3, "h036003"},          {"r20360", "", 12, "s036012"},
                          {"pav123", "x", 0, "d123  "},          {"a30360", "", 1, "c036001"},
                          {"ho0360", "", 0, "ho0360  "},         {"h_2020", "d", 7, "d202007"},
                          {"h_202003.01", "", 3, "h2020030103"}, {"h_202007.01", "", 3, "h2020070103"},
                          {"r1202007.01", "", 1, "r2020070101"}, {"h_202007.01", "h_202003.01", 3, "d2020070103"}};
    for (const Case& c : cases) {
        std::string stem;
        int32_t status = -1;
        GEOISOL::ISONAME(c.name, c.difference, c.layer, stem, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(stem, c.stem) << c.name;
    }
}

}  // namespace
