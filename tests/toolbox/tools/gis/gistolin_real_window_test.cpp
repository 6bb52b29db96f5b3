// Gistolin in the real window: the test starts its own X server (Xvfb)
// and talveron with the tool and a shapefile on its command line, answers
// the output file selector and the form question with Return (the proposed
// name, ASCII), waits for the line graphics file to be written and for the
// program to end after the "saved" box (exit code 0), whose text is also
// the last line of its standard output, as in a run without a display. The file selector as
// the X server shows it is kept as a screenshot in the tests' output folder.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/line_file_reader.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

class GistolinWindow : public ToolProjectFixture {
  protected:
    // A polyline shapefile of one record; with the fixed attribute fields
    // (no further questions) or a name field alone (whose classifying field
    // and properties the user is asked for).
    static void writeRivers(const fs::path& stem, bool properties) {
        SHPHandle shp = SHPCreate(stem.c_str(), SHPT_ARC);
        DBFHandle dbf = DBFCreate(stem.c_str());
        ASSERT_NE(shp, nullptr);
        ASSERT_NE(dbf, nullptr);
        if (properties) {
            for (const char* f : {"icol", "ityp", "id", "iart"}) DBFAddField(dbf, f, FTInteger, 3, 0);
            DBFAddField(dbf, "text", FTString, 20, 0);
            DBFAddField(dbf, "layer", FTString, 20, 0);
            DBFAddField(dbf, "lz", FTString, 1, 0);
        } else {
            DBFAddField(dbf, "name", FTString, 20, 0);
        }
        double px[3] = {4590300.5, 4592000, 4595700}, py[3] = {5715700, 5714200.25, 5711200};
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 3, px, py, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        if (properties) {
            for (int f = 0; f < 4; ++f) DBFWriteIntegerAttribute(dbf, 0, f, 5);
            DBFWriteStringAttribute(dbf, 0, 4, "Mulde");
            DBFWriteStringAttribute(dbf, 0, 5, "water");
            DBFWriteStringAttribute(dbf, 0, 6, "F");
        } else {
            DBFWriteStringAttribute(dbf, 0, 0, "Mulde");
        }
        SHPClose(shp);
        DBFClose(dbf);
    }
};

TEST_F(GistolinWindow, AShapefileImportedInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    // A polyline shapefile with the fixed attribute fields: no further
    // questions.
    const fs::path stem = folder_ / "isoline" / "rivers";
    writeRivers(stem, true);
    const std::string output = (root_.parent_path() / "talveron.txt").string();
    Process program({TALVERON_PROGRAM, "Gistolin", stem.string() + ".shp"},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, folder_.string(), output);
    ASSERT_TRUE(program.started());
    const std::string log = (root_.parent_path() / "xdotool.txt").string();
    // The output file: the proposed name.
    const Window selector = x.waitForWindow("TALVERON file selector box", program);
    ASSERT_NE(selector, 0u) << "no file selector (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(x.waitDrawn(selector));
    const PLATFORM::Raster shot = x.captureWhole(selector);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "gis";
    fs::create_directories(out);
    EXPECT_TRUE(shot.writePng((out / "gistolin_output_selector.png").string()));
    ASSERT_TRUE(x.pressAndWaitGone(selector, {"Return"}, log));
    // ASCII or binary: ASCII, the left button and the default.
    const Window form = x.waitForWindow("Selection", program);
    ASSERT_NE(form, 0u) << "no form question; the program wrote: " << fileContent(output);
    ASSERT_TRUE(x.pressAndWaitGone(form, {"Return"}, log));
    // The file written, then the "saved" box answered until the program ends.
    const fs::path lin = folder_ / "isoline" / "rivers.lin";
    ASSERT_TRUE(xtest::waitUntil([&] { return fs::exists(lin) || !program.running(); }));
    std::string why;
    const int exitCode = xtest::endAnswering(x, program, 0, {{"Talveron", "Return"}}, log, why);
    EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);
    // Its last line on standard output, as without a display: the box's.
    EXPECT_EQ(xtest::lastLineOf(fileContent(output)), "isoline/rivers.lin saved") << fileContent(output);
    const LineFile f = readLineFile(lin.string());
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[2].np, 3);
    EXPECT_NEAR(f.elements[2].x[0], 4590300.5, 1e-5);
    EXPECT_EQ(f.elements[2].colour, 5);
}

// A list whose second shapefile gets no answer to its classifying field (the
// question cancelled): the first is converted, the error names the second,
// and standard output ends as in the run without a display, with the error,
// "Traceback" and the names of the routines (exit code 1).
TEST_F(GistolinWindow, AListWithAShapefileWithoutAnswerEndsWithTheTraceback) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    writeRivers(folder_ / "isoline" / "wa", true);
    writeRivers(folder_ / "isoline" / "wb", false);
    std::ofstream(folder_ / "isoline" / "set.ins", std::ios::binary) << "isoline/wa.shp a\r\nisoline/wb.shp b\r\n";
    const std::string output = (root_.parent_path() / "talveron.txt").string();
    Process program({TALVERON_PROGRAM, "Gistolin", "isoline/set.ins"},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, folder_.string(), output);
    ASSERT_TRUE(program.started());
    const std::string log = (root_.parent_path() / "xdotool.txt").string();
    std::string why;
    const int exitCode = xtest::endAnswering(
        x, program, 0, {{"Talveron", "Return"}, {"Graphics Properties", "Escape"}, {"Selection", "Return"}, {"Traceback", "Return"}}, log, why);
    EXPECT_EQ(exitCode, 1) << why << "; windows: " << x.windows() << "; the program wrote: " << fileContent(output);
    const std::string text = fileContent(output);
    EXPECT_TRUE(fs::exists(folder_ / "isoline" / "wa.lin"));
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "wb.lin"));
    size_t at = 0;
    for (const char* words : {"Error: 1 shapefile of the list got no answer to the", "isoline/wb.shp", "Traceback"}) {
        at = text.find(words, at);
        ASSERT_NE(at, std::string::npos) << words << " in\n" << text;
    }
    EXPECT_EQ(xtest::lastLineOf(text), "SHPTOLIN GISTOLIN TLVTOOLS TALVERON") << text;
}

}  // namespace
