// The HP-GL/2 plots that the page of Hpgspool joins, example/inputs/hpgspool/,
// are the plot export's own files of the example's run: the contour map of
// the heads of 1 July 2020 at 1:25000 and the same map as an overview at
// 1:50000, each exported through the save-as export as a user exports
// them. Each carries the two joining markers, parses as HP-GL/2 and draws
// the map's lines; the committed files are what the export writes now
// (with VELDRA_UPDATE_PICTURES=1 the test writes them anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

namespace fs = std::filesystem;

class ExamplePlots : public PlotExportFixture {
  protected:
    // The elements of a line file of the run as the export's block, points
    // without their attribute texts.
    void blockOf(const fs::path& file) {
        const LineFile f = readLineFile(file.string(), true);
        ASSERT_FALSE(f.elements.empty()) << file;
        std::vector<Element> elements;
        for (const LineElement& e : f.elements) {
            const int32_t pen = e.kind == 2 ? 1 : e.pen;
            elements.push_back({e.np, pen, e.colour, e.style, e.kind, e.value, e.text, e.x, e.y});
        }
        build(elements);
    }
    // The plot of the whole map at a scale, its settings file beside it.
    std::string plot(const std::string& name, const std::string& scale) {
        ok();                // the limits: the whole map
        type(1115, scale);   // the scale
        ok();
        ok();
        // Written from the test's folder under its own name, so that the
        // plot's file line names it alone.
        const fs::path start = fs::current_path();
        fs::current_path(folder());
        EXPECT_EQ(exportMap(TLV::kDeviceHpgl, name), 0) << ::testing::PrintToString(boxTexts());
        fs::current_path(start);
        EXPECT_TRUE(window().scriptDone());
        std::string bytes;
        EXPECT_TRUE(FILEBYTES::read(file(name), bytes)) << name;
        return bytes;
    }
};

TEST_F(ExamplePlots, TheHpgspoolPagesPlotsAreTheExportsOfTheExamplesMaps) {
    // The plots' file line: the login name and the date of the moment the
    // tests fix.
    ::setenv("LOGNAME", "modeller", 1);
    ::setenv("SOURCE_DATE_EPOCH", "1609459200", 1);
    std::string error;
    const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(run.empty()) << error;
    const fs::path inputs = fs::path(VELDRA_SOURCES) / "example" / "inputs" / "hpgspool";
    struct Case {
        const char* plot;
        const char* scale;
        double millimetres;  // of paper per metre of the map
    };
    const Case cases[] = {{"heads.gl2", "25000", 1000.0 / 25000.0}, {"overview.gl2", "50000", 1000.0 / 50000.0}};
    blockOf(run / "isoline" / "h20200701_m01.lin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot);
        const std::string bytes = plot(c.plot, c.scale);
        ASSERT_FALSE(bytes.empty());
        // The joining markers: two lines of their own.
        size_t markers = 0;
        for (size_t at = bytes.find("MG(;)"); at != std::string::npos; at = bytes.find("MG(;)", at + 1)) {
            EXPECT_TRUE(at == 0 || bytes[at - 1] == '\n');
            ++markers;
        }
        EXPECT_EQ(markers, 2u);
        std::vector<std::string> problems;
        const auto commands = hpgl::parse(bytes, &problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        // The 27 contour lines of the map at least, and the frame.
        EXPECT_GE(hpgl::drawnLines(commands).size(), 28u);
        double mx = 0.0, my = 0.0;
        ASSERT_TRUE(hpgl::millimetresPerUnit(commands, mx, my));
        EXPECT_NEAR(mx, c.millimetres, 1e-6);
        EXPECT_NEAR(my, c.millimetres, 1e-6);
        const fs::path committed = inputs / c.plot;
        const char* update = std::getenv("VELDRA_UPDATE_PICTURES");
        if (update != nullptr && std::string(update) == "1") {
            fs::create_directories(inputs);
            std::ofstream(committed, std::ios::binary) << bytes;
        }
        std::string kept;
        ASSERT_TRUE(FILEBYTES::read(committed, kept)) << committed << " is missing: run with VELDRA_UPDATE_PICTURES=1";
        EXPECT_EQ(kept, bytes) << committed << " is no longer what the export writes";
    }
}

}  // namespace
