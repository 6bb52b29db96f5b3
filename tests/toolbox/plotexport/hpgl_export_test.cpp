// The HP-GL/2 export: the settings file gl2.cfg (its defaults in both
// languages, every field read back from both layouts, the reading rules
// at their edges), and maps and diagrams exported as the save-as routines
// call them, parsed back by the tests' HP-GL/2 reader: the drawn polyline
// at the chosen scale (2 km at 1:20000 are 100 mm on paper), converted by
// hp2xx; Cancel leaves the folder as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "toolbox/plotdev/grhprim.h"
#include "toolbox/plotexport/hpgplot.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

using namespace PLOTEXPORT;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

class HpglExport : public PlotExportFixture {
  protected:
    void map() {
        build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
               {2, 1, 4, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    }
    // Binary, so that the CRLF ends and the single-byte umlauts reach the file as given; an
    // earlier file of that name is replaced.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Replaces gl2.cfg and reads it into settings that start with the defaults of Gl2Settings. An
    // expected value equal to a default therefore holds whether the reader set the field or left
    // it alone.
    Gl2Settings read(const std::string& text, int32_t& status) {
        write(file("gl2.cfg"), text);
        Gl2Settings g;
        readGl2(file("gl2.cfg"), g, status);
        return g;
    }
    // The expected default file spelled out byte by byte, not built by the code under test. The
    // umlauts are Latin-1 bytes. The literal is split after \xDF before "e in mm" because a hex
    // escape takes in every hex digit that follows, and e is one.
    static std::string defaults(bool english) {
        const char* g[] = {"*", "* HP-GL/2-Ausgabe", "*", "10000  Ma\xDFstab", "1.75   Schriftgr\xF6\xDF" "e in mm",
                           "0      Breite Schneiderahmen", "0      H\xF6he Schneiderahmen",
                           "A0     Papierformat (A0,A1,A2,A3,A4,Max,Max1)", "nein   um 90\xB0 drehen (ja/nein)",
                           "ja     Plotter (ja) oder Drucker (nein)", "ja     Shade verwenden (ja/nein)",
                           "144    dpi f\xFCr Tiff-Ausgabe (50...1200 dpi)", "1      Anzahl Plots"};
        const char* e[] = {"*", "* HP-GL/2-Output", "*", "10000  scale", "1.75   character height in mm",
                           "0      width of cutting frame", "0      height of cutting frame",
                           "A0     paper format (A0,A1,A2,A3,A4,Max,Max1)", "no     rotate 90\xB0 (yes/no)",
                           "yes    plotter (yes) or printer (no)", "yes    use shading (yes/no)",
                           "144    dpi for tiff output (50...1200 dpi)", "1      number of plots"};
        std::string t;
        for (const char* l : english ? e : g) t += std::string(l) + "\r\n";
        return t;
    }
    // The value lines of a file around one changed line (0-based among the
    // ten), the others those of the defaults.
    static std::string withValue(size_t index, const std::string& line) {
        // In the order of the file: scale, letter height, width and height of the cutting frame,
        // paper, rotate, plotter, shading, resolution, plots. The index is not checked and must
        // stay below ten.
        std::vector<std::string> v = {"10000", "1.75", "0", "0", "A0", "no", "yes", "yes", "144", "1"};
        v[index] = line;
        std::string t = "* comment\r\n";
        for (const auto& l : v) t += l + "\r\n";
        return t;
    }
    // Compares the floats exactly, which works because the tests use values a float holds exactly,
    // such as 1.75. A field added to Gl2Settings has to be added here too, or the round trip will
    // not notice its loss.
    static bool same(const Gl2Settings& a, const Gl2Settings& b) {
        return a.scale == b.scale && a.letterMm == b.letterMm && a.cutWidth == b.cutWidth &&
               a.cutHeight == b.cutHeight && a.paperFormat == b.paperFormat && a.rotate == b.rotate &&
               a.plotter == b.plotter && a.shading == b.shading && a.resolution == b.resolution && a.plots == b.plots;
    }
};

TEST_F(HpglExport, TheDefaultFileInBothLanguagesReadsBackItsValues) {
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        int32_t status = -1;
        writeGl2Defaults(file("gl2.cfg"), status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(readText(file("gl2.cfg")), defaults(language == 1));
        Gl2Settings g;
        // Values other than the defaults, so that these fields pass only if the reader really sets
        // them from the file.
        g.scale = 0, g.letterMm = 0, g.paperFormat = 3, g.plotter = false, g.shading = false, g.plots = 7;
        readGl2(file("gl2.cfg"), g, status);
        ASSERT_EQ(status, 0);
        // Ties the file's defaults to those of the struct; the lines below pin the values
        // themselves, so that both cannot drift together.
        EXPECT_TRUE(same(g, Gl2Settings{}));
        EXPECT_EQ(g.scale, 10000);
        EXPECT_FLOAT_EQ(g.letterMm, 1.75f);
        EXPECT_EQ(g.paperFormat, 0);
        EXPECT_FALSE(g.rotate);
        EXPECT_TRUE(g.plotter);
        EXPECT_TRUE(g.shading);
        EXPECT_FLOAT_EQ(g.resolution, 144.0f);
        EXPECT_EQ(g.plots, 1);
    }
}

TEST_F(HpglExport, TheSavedLayoutRoundTripsEveryField) {
    struct Case {
        Gl2Settings g;
        int language;
    };
    std::vector<Case> cases;
    for (int language : {1, 2}) {
        // The seven paper codes: 0 to 4 for A0 to A4, 5 for Max, 6 for Max1.
        for (int32_t paper = 0; paper <= 6; ++paper) {
            Gl2Settings g;
            g.scale = 1000 + 2500 * paper;
            // Steps of a quarter survive the two decimals of the file: paper 1 gives 0.75, paper 6
            // gives 2.00.
            g.letterMm = 0.5f + 0.25f * static_cast<float>(paper);
            g.cutWidth = 10 * paper, g.cutHeight = 5 * paper;
            g.paperFormat = paper;
            // The three flags follow different patterns, so that two of them swapped in the file
            // show up: paper 0 gives yes, yes, no and paper 2 gives yes, no, no.
            g.rotate = paper % 2 == 0, g.plotter = paper % 3 == 0, g.shading = paper % 2 == 1;
            // Runs from 50 to 650 and so stays within the 50 to 1200 to which the reader limits
            // the resolution; a value outside would not come back as written.
            g.resolution = 50.0f + 100.0f * static_cast<float>(paper);
            g.plots = paper + 1;
            cases.push_back({g, language});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.g.paperFormat) + " " + std::to_string(c.language));
        INSTALL.language = c.language;
        int32_t status = -1;
        writeGl2(file("gl2.cfg"), c.g, status);
        ASSERT_EQ(status, 0);
        Gl2Settings back;
        readGl2(file("gl2.cfg"), back, status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(same(back, c.g));
    }
    // The layout: numbers right-aligned in 7 columns, the yes/no words
    // padded.
    INSTALL.language = 1;
    Gl2Settings g;
    // Two values that the text changes: the width -40 is written without its sign as 40, and 299.9
    // is cut to 299, not rounded to 300. They are checked in the text since they would not come
    // back equal.
    g.scale = 25000, g.letterMm = 1.75f, g.cutWidth = -40, g.resolution = 299.9f, g.rotate = true;
    const std::string t = gl2Text(g);
    EXPECT_NE(t.find("\r\n  25000 scale\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\n   1.75 character height in mm\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\n     40 width of cutting frame\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\nA0      paper format"), std::string::npos);
    // In English the label of this line starts one column earlier than that of the plotter line:
    // four blanks follow "yes" here, five below.
    EXPECT_NE(t.find("\r\nyes    rotate 90\xB0 (yes/no)\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\nyes     plotter (yes) or printer (no)\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\n    299 dpi for tiff output"), std::string::npos);
    // A number wider than its seven columns whole, read back as written.
    g.scale = 123456789;
    EXPECT_NE(gl2Text(g).find("\r\n123456789 scale\r\n"), std::string::npos);
    {
        int32_t status = -1;
        writeGl2(file("gl2.cfg"), g, status);
        ASSERT_EQ(status, 0);
        Gl2Settings back;
        readGl2(file("gl2.cfg"), back, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(back.scale, 123456789);
    }
    INSTALL.language = 2;
    g.scale = 25000;
    EXPECT_NE(gl2Text(g).find("\r\nja      um 90\xB0 drehen (ja/nein)\r\n"), std::string::npos);
}

TEST_F(HpglExport, ReadingRulesAtTheirEdges) {
    struct Case {
        size_t index;
        std::string line;
        std::function<void(const Gl2Settings&)> check;
    };
    // Paper fits a code of four columns in either case: "A0 x" has a letter in the fourth and
    // gives -1, while "a3  label" gives 3. For yes/no the first column decides and only an N means
    // no, so " no" with its leading blank counts as yes. The resolution is limited to 50 to 1200,
    // with 300 for text that is no number and 50 for an empty line. Unreadable scale, letter
    // height and plot count give their defaults, and a decimal comma is accepted.
    const std::vector<Case> cases = {
        {4, "A0,", [](const Gl2Settings& g) { EXPECT_EQ(g.paperFormat, -1); }},
        {4, "A0 x", [](const Gl2Settings& g) { EXPECT_EQ(g.paperFormat, -1); }},
        {4, "A0", [](const Gl2Settings& g) { EXPECT_EQ(g.paperFormat, 0); }},
        {4, "a3  label", [](const Gl2Settings& g) { EXPECT_EQ(g.paperFormat, 3); }},
        {4, "Max1 label", [](const Gl2Settings& g) { EXPECT_EQ(g.paperFormat, 6); }},
        {4, "Max   label", [](const Gl2Settings& g) { EXPECT_EQ(g.paperFormat, 5); }},
        {5, "J", [](const Gl2Settings& g) { EXPECT_TRUE(g.rotate); }},
        {5, "y", [](const Gl2Settings& g) { EXPECT_TRUE(g.rotate); }},
        {5, "1", [](const Gl2Settings& g) { EXPECT_TRUE(g.rotate); }},
        {5, " no", [](const Gl2Settings& g) { EXPECT_TRUE(g.rotate); }},
        {5, "Nein", [](const Gl2Settings& g) { EXPECT_FALSE(g.rotate); }},
        {6, "nein", [](const Gl2Settings& g) { EXPECT_FALSE(g.plotter); }},
        {7, "N", [](const Gl2Settings& g) { EXPECT_FALSE(g.shading); }},
        {8, "20", [](const Gl2Settings& g) { EXPECT_FLOAT_EQ(g.resolution, 50.0f); }},
        {8, "5000", [](const Gl2Settings& g) { EXPECT_FLOAT_EQ(g.resolution, 1200.0f); }},
        {8, "abc", [](const Gl2Settings& g) { EXPECT_FLOAT_EQ(g.resolution, 300.0f); }},
        {8, "", [](const Gl2Settings& g) { EXPECT_FLOAT_EQ(g.resolution, 50.0f); }},
        {1, "2,5 mm", [](const Gl2Settings& g) { EXPECT_FLOAT_EQ(g.letterMm, 2.5f); }},
        {1, "x", [](const Gl2Settings& g) { EXPECT_FLOAT_EQ(g.letterMm, 1.75f); }},
        {0, "big", [](const Gl2Settings& g) { EXPECT_EQ(g.scale, 10000); }},
        {9, "z", [](const Gl2Settings& g) { EXPECT_EQ(g.plots, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t status = -1;
        const Gl2Settings g = read(withValue(c.index, c.line), status);
        // An unreadable value is no read error: the status stays 0 for every case of the table.
        EXPECT_EQ(status, 0);
        c.check(g);
    }
    // Comment lines anywhere; a file of nine value lines is refused.
    int32_t status = -1;
    Gl2Settings g = read("*\r\n5000\r\n* between\r\n2\r\n0\r\n0\r\nA1\r\nn\r\nn\r\nn\r\n300\r\n*\r\n3\r\n", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g.scale, 5000);
    EXPECT_EQ(g.paperFormat, 1);
    EXPECT_EQ(g.plots, 3);
    g = read("5000\r\n2\r\n0\r\n0\r\nA1\r\nn\r\nn\r\nn\r\n300\r\n", status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_TRUE(boxShown("gl2.cfg"));
}

TEST_F(HpglExport, MapCreatesItsSettingsFileAndIsDrawnAtTheChosenScale) {
    map();
    // The folder has no gl2.cfg yet. The answers are given before the export runs, and
    // scriptDone() afterwards tells whether the boxes used them all.
    ok();                  // limits
    type(1115, "20000");   // scale
    check(1012, true);     // "Save changes"
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceHpgl, file("plan.gl2")), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("gl2.cfg saved"));
    EXPECT_TRUE(boxSays("plan.gl2 saved"));
    // Saved: the scale of this export in the saved layout.
    EXPECT_NE(readText(file("gl2.cfg")).find("\r\n  20000 scale\r\n"), std::string::npos);
    std::vector<std::string> problems;
    const auto commands = hpgl::parse(readText(file("plan.gl2")), &problems);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    double mx = 0.0, my = 0.0;
    ASSERT_TRUE(hpgl::millimetresPerUnit(commands, mx, my));
    // 1 m of the map is 0.05 mm at 1:20000, in both directions.
    EXPECT_NEAR(mx, 0.05, 1e-6);
    EXPECT_NEAR(my, 0.05, 1e-6);
    // The blue line: user units from the plan window's lower left corner;
    // 2000 m long, 100 mm on paper.
    bool found = false;
    for (const auto& l : hpgl::drawnLines(commands)) {
        if (l.size() != 2) continue;
        const double length = std::hypot(l[1].first - l[0].first, l[1].second - l[0].second);
        // The height reads 900, not Y0 + 900, because the plot counts from the window's corner.
        if (std::fabs(l[0].second - 900.0) < 1e-6 && std::fabs(length - 2000.0) < 1e-6) {
            found = true;
            // 2000 m times 0.05 mm per metre are 100 mm.
            EXPECT_NEAR(length * mx, 100.0, 1e-4);
        }
    }
    EXPECT_TRUE(found);
    // Where hp2xx is not installed this step is left out and the test still passes.
    if (onPath("hp2xx")) {
        const int rc =
            runCaptured({"hp2xx", "-q", "-m", "eps", "-f", file("plan_hp2xx.eps"), file("plan.gl2")}, file("hp2xx.txt"));
        EXPECT_EQ(rc, 0) << readText(file("hp2xx.txt"));
        EXPECT_TRUE(std::filesystem::exists(file("plan_hp2xx.eps")));
    }
    // Without "Save changes" the file stays as it was.
    const std::string saved = readText(file("gl2.cfg"));
    ok();
    // Differs from the saved 20000, so that a settings file written despite the cleared box would
    // show.
    type(1115, "25000");
    check(1012, false);
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceHpgl, file("plan2.gl2")), 0);
    EXPECT_EQ(readText(file("gl2.cfg")), saved);
    EXPECT_EQ(PLOTDEV::HPGLSET.plots, 1);
}

TEST_F(HpglExport, CancelLeavesTheFolderAndTheScaleAsTheyWere) {
    map();
    int32_t status = 0;
    // Both files exist before the export, so that a cancelled run that rewrote either of them
    // would be seen.
    writeGl2Defaults(file("gl2.cfg"), status);
    std::ofstream(file("plan.gl2"), std::ios::binary) << "an older plot";
    expectCancelChangesNothing(TLV::kDeviceHpgl, file("plan.gl2"));
}

// A folder that takes no settings file takes no plot either: the export
// asks with the defaults and says the plot file with the reason.
TEST_F(HpglExport, AMissingSettingsFileThatCannotBeCreatedEndsTheExport) {
    map();
    ok();  // limits
    ok();  // the settings: the defaults of gl2.cfg
    // This folder is never created, so neither the settings file nor the plot can be written
    // there.
    const std::string folder = file("absent");
    EXPECT_GT(exportMap(TLV::kDeviceHpgl, folder + "/plan.gl2"), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(EXPORT.scale, 10000);
    EXPECT_TRUE(boxShown("I/O-error during write:"));
    EXPECT_TRUE(boxShown("absent/plan.gl2"));
    EXPECT_TRUE(boxShown("No such file or directory"));
    // The failed settings file is not reported by itself; the user hears only of the plot file.
    EXPECT_FALSE(boxShown("gl2.cfg"));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(HpglExport, DiagramIsShadedAndKeepsThePlotCountOfTheLastMap) {
    build({frame(0.0, 100.0, 0.0, 10.0, "", {"*xdim: Distance in m", "*ydim: Head in m"}),
           {2, 3, 4, 1, 0, kNone, "", {10.0, 90.0}, {2.0, 8.0}}});
    // Stands for what an earlier map left behind. The diagram has to take its plot count from
    // here, but must switch the shading on although it is off before the export.
    EXPORT.hpgl.copies = 3;
    PLOTDEV::HPGLSET.shading = false;
    ok();  // limits
    ok();  // device: the printer
    ok();  // orientation
    ok();  // letter height
    ASSERT_EQ(exportDiagram(TLV::kDeviceHpgl, file("diagram.gl2"), false), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(PLOTDEV::HPGLSET.shading);
    EXPECT_EQ(PLOTDEV::HPGLSET.plots, 3);
    const std::string bytes = readText(file("diagram.gl2"));
    std::vector<std::string> problems;
    const auto commands = hpgl::parse(bytes, &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GT(hpgl::drawnLines(commands).size(), 3u);
    // Three plots: the page and two copies.
    EXPECT_NE(bytes.find("PUSP0PGRP2;"), std::string::npos);
}

}  // namespace
