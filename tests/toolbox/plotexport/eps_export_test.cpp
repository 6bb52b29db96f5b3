// The EPS export of maps, diagrams and time graphs, called as the save-as
// routines call it, with the user's answers scripted: the scale of the
// file read back by Ghostscript (2 km at 1:10000 are 200 mm, 2000 pixels
// at 254 dots per inch), its bounding box and page count, the diagram
// questions' scales worked out by hand, and Cancel or a refused graphic
// leaving the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "toolbox/compose/pagefurniture.h"
#include "toolbox/plotexport/epsplot.h"
#include "toolbox/plotdev/greprim.h"
#include "toolbox/plotexport/isoques.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace PLOTEXPORT;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

class EpsExport : public PlotExportFixture {
  protected:
    // A time graph of heads from 01.01.2019 over 730 days (the time origin
    // 01.01.2000, 6940 days before) with two value labels: "A1" with
    // +12.0 and "A2" with -3.5.
    static std::vector<Element> labelledTimeGraph() {
        const double d0 = 6940.0 * 86400.0, d1 = d0 + 730.0 * 86400.0;
        return {{0, 0, 0, 0, -1, kNone, "y", {}, {}, {"*tdim: k 01.01.2000", "*ydim: h in m NHN"}},
                {5, 1, 0, 0, 0, kNone, "", {d0, d1, d1, d0, d0}, {96.0, 96.0, 100.0, 100.0, 96.0}},
                {1, 1, 0, -1, 2, 12.0f, "A1", {d0 + 40.0 * 86400.0}, {97.0}},
                {1, 1, 0, -1, 2, -3.5f, "A2", {d0 + 400.0 * 86400.0}, {98.0}}};
    }
    static inline const std::multiset<std::string> kGraphLabels = {"A1", "+12.0", "A2", "-3.5"};
    static bool graphLabel(const std::string& s) {
        return s == "A1" || s == "A2" || (!s.empty() && (s[0] == '+' || s[0] == '-'));
    }
    // A map of 2500 x 1800 m with a blue line of 2000 m across it.
    void map() {
        build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0, "", {"*title: Heads of the example"}),
               {2, 1, 4, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    }
    // The map's questions answered: limits as proposed, scale 1:20000 (the
    // dialog proposes 1:10000), the plot centred on A4 and turned.
    void answerMap() {
        ok();                   // limits
        type(1115, "20000");    // scale
        ok();                   // the changed scale shows the dialog again
        ok();
    }
    // Ghostscript's picture of the EPS file at the resolution; false when
    // Ghostscript refused it.
    bool render(const std::string& eps, int dpi, RgbPicture& picture, int& pages) {
        const std::string pattern = file("page%d.ppm");
        const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop",
                                    "-r" + std::to_string(dpi), "-sOutputFile=" + pattern, eps},
                                   file("gs.txt"));
        if (rc != 0) {
            ADD_FAILURE() << readText(file("gs.txt"));
            return false;
        }
        pages = 0;
        while (std::filesystem::exists(file("page" + std::to_string(pages + 1) + ".ppm"))) ++pages;
        return pages >= 1 && picture.read(file("page1.ppm"));
    }
    static bool blue(const RgbPicture& p, int c, int r) {
        int red = 0, green = 0, b = 0;
        p.at(c, r, red, green, b);
        // Colour 4 is written as CMYK 1 1 0 0, which Ghostscript's colour
        // management renders as a dark blue.
        return b > red + 60 && b > green + 60;
    }
    // The longest horizontal (or vertical) run of blue pixels.
    static int longestBlueRun(const RgbPicture& p, bool horizontal = true) {
        const int lines = horizontal ? p.height : p.width, length = horizontal ? p.width : p.height;
        int best = 0;
        for (int l = 0; l < lines; ++l) {
            int run = 0;
            for (int k = 0; k < length; ++k) {
                run = (horizontal ? blue(p, k, l) : blue(p, l, k)) ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }
    // The extent of the blue pixels along the column (or row) that holds
    // most of them: the length of a straight blue line, grid lines that
    // cross it included.
    static int blueExtent(const RgbPicture& p, bool vertical) {
        const int lines = vertical ? p.width : p.height, length = vertical ? p.height : p.width;
        int best = 0, extent = 0;
        for (int l = 0; l < lines; ++l) {
            int count = 0, first = -1, last = -1;
            for (int k = 0; k < length; ++k)
                if (vertical ? blue(p, l, k) : blue(p, k, l)) {
                    ++count;
                    if (first < 0) first = k;
                    last = k;
                }
            if (count > best) best = count, extent = last - first + 1;
        }
        return extent;
    }
    static int bluePixels(const RgbPicture& p) {
        int n = 0;
        for (int r = 0; r < p.height; ++r)
            for (int c = 0; c < p.width; ++c) n += blue(p, c, r) ? 1 : 0;
        return n;
    }
    // Slot arrays bit for bit (header slots are no numbers to compare).
    static bool sameBytes(const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), 8 * a.size()) == 0;
    }
    static int darkPixels(const RgbPicture& p) {
        int dark = 0;
        for (int r = 0; r < p.height; ++r)
            for (int c = 0; c < p.width; ++c) {
                int red = 0, green = 0, b = 0;
                p.at(c, r, red, green, b);
                if (red < 200 || green < 200 || b < 200) ++dark;
            }
        return dark;
    }
};

TEST_F(EpsExport, OrientationFactorsOfADiagramWorkedOutByHand) {
    struct Case {
        double w, F, G;
        int32_t L, T;
    };
    // A4 (263 x 200 mm): L = trunc(max(w / (263 - F - G), 30000 / (200 - F)) + 1),
    // T = trunc(max(w / (200 - F - G), 30000 / (263 - F)) + 1).
    const std::vector<Case> cases = {
        {45000.0, 22.5, 0.0, 188, 254},   // 187.11 and 169.01; 253.52 and 124.74
        {45000.0, 15.0, 0.0, 182, 244},   // 181.45 and 162.16; 243.24 and 120.97
        {40000.0, 15.0, 67.5, 222, 341},  // 221.61 and 162.16; 340.43 and 120.97
    };
    for (const Case& c : cases) {
        int32_t L = 0, T = 0;
        orientationFactors(c.w, 30000.0, 263.0, 200.0, c.F, c.G, L, T);
        EXPECT_EQ(L, c.L) << c.w << " " << c.F;
        EXPECT_EQ(T, c.T) << c.w << " " << c.F;
    }
}

TEST_F(EpsExport, DiagramQuestionsChooseTheScaleByOrientationAndAskTheLetterHeightOnce) {
    DiagramAxes a;
    a.xmin = 0.0f, a.xmax = 100.0f, a.ymin = 0.0f, a.ymax = 10.0f;
    PlotSettings s;
    int32_t status = -1;
    // Printer: "Querformat" preselected (L 188 <= T 254) and taken: 188 x
    // 1000 x 1.2; the letter height 2 mm at that scale.
    ok();  // limits
    ok();  // orientation: the preselected right button
    ok();  // letter height 2 mm
    ISOQUESD("plot.eps", a, "Distance", "Head", "", s, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.paperFormat, 4);
    EXPECT_TRUE(s.printer);
    EXPECT_TRUE(s.rotate);
    EXPECT_EQ(EXPORT.scale, 225600);
    EXPECT_NEAR(EXPORT.letterHeight, 0.001 * 2.0 * 225600.0, 1e-2);
    EXPECT_EQ(s.paperWidth, 263);
    EXPECT_EQ(s.paperHeight, 200);
    // "Hochformat": T 254; the letter height is not asked again.
    a.ystep = 0.0f;
    ok();
    cancel();  // the left button of the choice
    ISOQUESD("plot.eps", a, "Distance", "Head", "", s, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(s.rotate);
    EXPECT_EQ(EXPORT.scale, 304800);
    EXPECT_NEAR(EXPORT.letterHeight, 0.001 * 2.0 * 304800.0, 1e-2);
    EXPECT_TRUE(window().scriptDone());
    // Cancel of the limits: paper format -1, status 0.
    cancel();
    ISOQUESD("plot.eps", a, "Distance", "Head", "", s, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.paperFormat, -1);
}

// The questions of a diagram's plot in the installation's language: the
// output device of an HP-GL/2 file, the page orientation with its two
// buttons and the character height, each as the dialog shows it.
TEST_F(EpsExport, DiagramQuestionsInTheInstallationsLanguage) {
    struct Case {
        int32_t language;
        std::vector<std::string> shown;  // question, then the left and the right button
    };
    const Case cases[] = {
        {1,
         {"Output device", "Printer", "Plotter", "Page orientation", "Portrait", "Landscape",
          "Character height in mm (0.1...10)"}},
        {2,
         {"Ausgabeger\xE4t", "Printer", "Plotter", "Bildausrichtung", "Hochformat", "Querformat",
          "Schrifth\xF6he in mm (0.1...10)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        EXPORT.diagramLetterMm = 0.0f;  // asked once a run
        DiagramAxes a;
        a.xmin = 0.0f, a.xmax = 100.0f, a.ymin = 0.0f, a.ymax = 10.0f;
        PlotSettings s;
        int32_t status = -1;
        std::vector<std::string> shown;
        // Template 111 holds the left button in 1, template 112 in 2.
        const auto buttons = [&](bool leftIsOne) {
            look([&shown, leftIsOne, this] {
                const auto& d = *window().openNow;
                shown.push_back(d.question());
                shown.push_back(d.text(leftIsOne ? 1 : 2));
                shown.push_back(d.text(leftIsOne ? 2 : 1));
            });
            ok();
        };
        ok();            // limits
        buttons(true);   // the device: Printer, the default
        buttons(false);  // the orientation: landscape preselected (L 188 <= T 254)
        look([&shown, this] { shown.push_back(window().openNow->question()); });
        ok();  // the character height, 2 mm
        ISOQUESD("plot.gl2", a, "Distance", "Head", "", s, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(s.printer);
        EXPECT_TRUE(s.rotate);
        EXPECT_EQ(EXPORT.scale, 225600);  // 188 x 1000 x 1.2, in either language
    }
    INSTALL.language = 1;
}

TEST_F(EpsExport, MapAtTheChosenScaleReadBackByGhostscript) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    map();
    answerMap();
    ASSERT_EQ(exportMap(TLV::kDeviceEps, file("plan.eps")), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("plan.eps saved"));
    EXPECT_EQ(EXPORT.scale, 20000);
    EXPECT_EQ(TLV::DRAW.device, TLV::kDeviceEps);
    // The title line's text after "*title:", its blank included.
    EXPECT_EQ(FIXEDTEXT::trimRight(TLV::BLOCK.title), " Heads of the example");
    EXPECT_TRUE(PLOTDEV::EPSSET.rotate);
    EXPECT_TRUE(PLOTDEV::EPSSET.fixedPaper);
    ASSERT_TRUE(std::filesystem::exists(file("plan.eps")));
    // The drawing lies inside the box that the file declares.
    EpsBoxes boxes;
    ASSERT_TRUE(epsBoxes(file("plan.eps"), file("bbox.txt"), boxes)) << readText(file("bbox.txt"));
    EXPECT_GE(boxes.drawn[0], boxes.declared[0]);
    EXPECT_GE(boxes.drawn[1], boxes.declared[1]);
    EXPECT_LE(boxes.drawn[2], boxes.declared[2]);
    EXPECT_LE(boxes.drawn[3], boxes.declared[3]);
    // One page; the 2000 m line is 100 mm long at 1:20000: 1000 pixels at
    // 254 dots per inch (upright on the turned page), within the 0.5 mm
    // that its caps (a line of 0.18 mm) and the pixel grid may add.
    RgbPicture p;
    int pages = 0;
    ASSERT_TRUE(render(file("plan.eps"), 254, p, pages));
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(blueExtent(p, true), 1000, 5) << "pixels at 254 dpi";
    EXPECT_LT(longestBlueRun(p, true), 20);
}

TEST_F(EpsExport, CancelAtEveryQuestionLeavesTheFolderAsItWas) {
    map();
    std::ofstream(file("plan.eps"), std::ios::binary) << "an older plot";
    expectCancelChangesNothing(TLV::kDeviceEps, file("plan.eps"));
}

// A plot that cannot be written is said with its file and the system's
// reason below the message, in either language: a folder that is not
// there gives "No such file or directory"; nothing is written.
TEST_F(EpsExport, AFileThatCannotBeWrittenIsSaidWithItsReason) {
    struct Case {
        int32_t language;
        std::string message;
    };
    const Case cases[] = {{1, "Error: I/O-error during write:"},
                          {2, "Error: I/O-Error w\xE4hrend des Schreibens:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        map();
        ok();  // limits
        ok();  // the settings as proposed (1:10000, then as remembered)
        const size_t before = boxTexts().size();
        EXPECT_GT(exportMap(TLV::kDeviceEps, file("absent/plan.eps")), 0);
        EXPECT_TRUE(window().scriptDone());
        const std::vector<std::string> boxes = boxTexts();
        ASSERT_GT(boxes.size(), before) << ::testing::PrintToString(boxes);
        const auto said = std::find_if(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end(),
                                       [&](const std::string& t) { return t.find(c.message) != std::string::npos; });
        ASSERT_NE(said, boxes.end()) << ::testing::PrintToString(boxes);
        EXPECT_NE(said->find("absent/plan.eps"), std::string::npos) << *said;
        EXPECT_NE(said->find("No such file or directory"), std::string::npos) << *said;
        EXPECT_FALSE(std::filesystem::exists(file("absent")));
    }
    INSTALL.language = 1;
}

TEST_F(EpsExport, AGraphicWithoutItsPlotFrameIsRefusedAndNothingIsWritten) {
    build({{2, 1, 4, 1, 0, kNone, "", {X0, X0 + 100.0}, {Y0, Y0}}});
    const auto before = listing();
    EXPECT_GT(exportMap(TLV::kDeviceEps, file("plan.eps")), 0);
    EXPECT_TRUE(boxShown("The structure of the contour line file is incorrect."));
    EXPECT_TRUE(boxShown("plan.tlv"));
    EXPECT_EQ(listing(), before);
}

TEST_F(EpsExport, DiagramOnA4ReadBackByGhostscript) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    build({frame(0.0, 100.0, 0.0, 10.0, "", {"*xdim: Distance in m", "*ydim: Head in m"}),
           {2, 3, 4, 1, 0, kNone, "", {10.0, 90.0}, {2.0, 8.0}}});
    ok();  // limits
    ok();  // orientation
    ok();  // letter height
    ASSERT_EQ(exportDiagram(TLV::kDeviceEps, file("diagram.eps"), false), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("diagram.eps saved"));
    // After a diagram both options are set again.
    EXPECT_TRUE(EXPORT.eps.option1);
    EXPECT_TRUE(EXPORT.eps.option2);
    // At the questions' 1:225600 the 45000 units of the diagram are
    // 199.5 mm (565.4 points) long: with its frame the plot fits A4 (842 x
    // 595 points); at the 1:100000 of the screen page it would not.
    ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", file("diagram.eps")},
                          file("bbox.txt")),
              0);
    const std::string bbox = readText(file("bbox.txt"));
    std::istringstream drawn(bbox.substr(bbox.find(':') + 1));
    int llx = 0, lly = 0, urx = 0, ury = 0;
    drawn >> llx >> lly >> urx >> ury;
    const int longSide = std::max(urx - llx, ury - lly), shortSide = std::min(urx - llx, ury - lly);
    EXPECT_GE(longSide, 565) << bbox;
    EXPECT_LE(longSide, 842) << bbox;
    EXPECT_LE(shortSide, 595) << bbox;
    RgbPicture p;
    int pages = 0;
    ASSERT_TRUE(render(file("diagram.eps"), 50, p, pages));
    EXPECT_EQ(pages, 1);
    EXPECT_GT(darkPixels(p), 200);
    EXPECT_GT(bluePixels(p), 20);
}

TEST_F(EpsExport, TimeGraphHeadsAndTheirTimeOrigin) {
    struct Case {
        std::vector<std::string> comments;
        bool accepted;
        double origin;
        std::string unit;
    };
    // 1 January 2000: 36524 days after 1 January 1900, which is day 1
    // (86400 s).
    const std::vector<Case> cases = {
        {{"*tdim: k 01.01.2000", "*ydim: Head in m"}, true, 36525.0 * 86400.0, "k   "},
        {{"*tdim: d", "*ydim: Head in m"}, true, 0.0, "d   "},
        {{"*tdim:h", "*ydim: Head in m"}, true, 0.0, "h   "},
        {{"*tdim:  h", "*ydim: Head in m"}, true, 0.0, " h  "},
        {{"*ydim: Head in m"}, false, 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comments.front());
        std::fill(xs_.begin(), xs_.end(), 0.0);
        std::fill(ys_.begin(), ys_.end(), 0.0);
        build({frame(0.0, 365.0, 0.0, 10.0, "", c.comments), {2, 3, 4, 1, 0, kNone, "", {10.0, 300.0}, {2.0, 8.0}}});
        ExportBlock b;
        b.graphic = "well.tlv";
        b.file = "well.eps";
        b.xs = xs_, b.ys = ys_, b.capacity = kSlots, b.x = px_, b.y = py_, b.maxPoints = kPoints;
        DiagramHead head;
        int32_t status = 0;
        EXPECT_EQ(readDiagramHead(b, true, head, "epsplog", status), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(status, 0);
            EXPECT_DOUBLE_EQ(head.origin, c.origin);
            EXPECT_EQ(head.dTitle, c.unit);
            EXPECT_FLOAT_EQ(head.axes.xmin, 0.0f);
            EXPECT_FLOAT_EQ(head.axes.xmax, 365.0f);
        } else {
            EXPECT_GT(status, 0);
            EXPECT_TRUE(boxShown("no time axis line"));
        }
    }
    // Through the export: refused, no file.
    const auto before = listing();
    EXPECT_GT(exportDiagram(TLV::kDeviceEps, file("well.eps"), true), 0);
    EXPECT_EQ(listing(), before);
}

// A time graph of a calendar axis on the EPS and the HP-GL/2 draws the
// window's axis: its frame from 01.01.2019 to 31.12.2020 is taken, as the
// window takes it, at its calendar limits of whole quarters (730 days: up
// to 732 quarters), 01.01.2019 to 01.01.2021, with a tick at every quarter
// start; the raw end left the axis without its last date. Its value labels
// ("+12.0" under "A1") stand on both. The EPS read back by Ghostscript, the
// HP-GL/2 by its reader.
TEST_F(EpsExport, ATimeGraphPlotDrawsTheWindowsCalendarAxisAndValueLabels) {
    const std::vector<Element> graph = labelledTimeGraph();
    const std::multiset<std::string>& labels = kGraphLabels;
    const auto date = [](const std::string& s) {
        return s.size() == 10 && s[2] == '.' && s[5] == '.' && std::isdigit(static_cast<unsigned char>(s[0]));
    };
    const auto label = graphLabel;
    // Every date a quarter's first day, from 01.01.2019 to 01.01.2021.
    const auto quarterStarts = [](const std::vector<std::string>& dates) {
        for (const std::string& d : dates)
            if (d.substr(0, 2) != "01" || (std::stoi(d.substr(3, 2)) - 1) % 3 != 0) return false;
        return true;
    };
    for (const int32_t device : {TLV::kDeviceEps, TLV::kDeviceHpgl}) {
        const bool eps = device == TLV::kDeviceEps;
        SCOPED_TRACE(eps ? "EPS" : "HP-GL/2");
        std::fill(xs_.begin(), xs_.end(), 0.0);
        std::fill(ys_.begin(), ys_.end(), 0.0);
        build(graph);
        ok();  // limits
        ok();  // the paper or the device
        ok();  // orientation
        ok();  // letter height
        const std::string out = file(eps ? "tg.eps" : "tg.gl2");
        ASSERT_EQ(exportDiagram(device, out, true), 0);
        std::vector<std::string> texts;
        if (eps) {
            std::vector<std::string> missing;
            epsTextsRead(out, file("tg.txt"), [&](const std::string& s) { return date(s) || label(s); }, missing);
            EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
            texts = epsStrings(out);
        } else {
            std::vector<std::string> problems;
            for (const hpgl::Command& c : hpgl::parse(readText(out), &problems))
                if (c.name == "LB") texts.push_back(FIXEDTEXT::trimRight(c.params));
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        }
        std::vector<std::string> dates;
        std::multiset<std::string> found;
        for (const std::string& s : texts) {
            if (date(s)) dates.push_back(s);
            if (label(s)) found.insert(s);
        }
        ASSERT_GE(dates.size(), 2u) << ::testing::PrintToString(texts);
        EXPECT_EQ(dates.front(), "01.01.2019");
        EXPECT_EQ(dates.back(), "01.01.2021");
        EXPECT_TRUE(quarterStarts(dates)) << ::testing::PrintToString(dates);
        EXPECT_EQ(found, labels);
    }
}

// An export is started by a menu choice of a window's loop, which may hand
// over with that choice's event still pending (the time graph's loop left
// by File, Save does; a tool chosen through File, Tool... did). The
// export's drawing ends at a menu choice made while it draws, so a pending
// event ended it at its first element: a time graph's page held its axes
// without the graph's labels, a map's its frame without the line. With the
// event pending each export draws every element: the time graph's four
// labels in EPS and HP-GL/2, and the map's 2000 m line, 100 mm at 1:20000,
// 1000 pixels at 254 dpi.
TEST_F(EpsExport, AMenuEventLeftPendingByTheWindowEndsNoExportsDrawing) {
    ASSERT_TRUE(onPath("gs"));
    {
        SCOPED_TRACE("map");
        map();
        answerMap();
        TLV::REQUESTS.menuEvent = true;
        ASSERT_EQ(exportMap(TLV::kDeviceEps, file("pendingmap.eps")), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_FALSE(TLV::REQUESTS.menuEvent);
        RgbPicture p;
        int pages = 0;
        ASSERT_TRUE(render(file("pendingmap.eps"), 254, p, pages));
        EXPECT_NEAR(blueExtent(p, true), 1000, 5) << "pixels at 254 dpi";
    }
    for (const int32_t device : {TLV::kDeviceEps, TLV::kDeviceHpgl}) {
        const bool eps = device == TLV::kDeviceEps;
        SCOPED_TRACE(eps ? "EPS" : "HP-GL/2");
        std::fill(xs_.begin(), xs_.end(), 0.0);
        std::fill(ys_.begin(), ys_.end(), 0.0);
        build(labelledTimeGraph());
        for (int k = 0; k < 4; ++k) ok();  // limits, paper or device, orientation, letter height
        const std::string out = file(eps ? "pending.eps" : "pending.gl2");
        TLV::REQUESTS.menuEvent = true;
        ASSERT_EQ(exportDiagram(device, out, true), 0);
        EXPECT_FALSE(TLV::REQUESTS.menuEvent);
        std::vector<std::string> texts;
        if (eps) {
            texts = epsStrings(out);
        } else {
            for (const hpgl::Command& c : hpgl::parse(readText(out), nullptr))
                if (c.name == "LB") texts.push_back(FIXEDTEXT::trimRight(c.params));
        }
        std::multiset<std::string> found;
        for (const std::string& t : texts)
            if (graphLabel(t)) found.insert(t);
        EXPECT_EQ(found, kGraphLabels) << ::testing::PrintToString(texts);
    }
}

// A time graph of one value axis with a title of its own: its EPS page
// names the file once, in the file line, and shows the graph's title below
// the frame; the graphic title is still the graph's after the export, so
// that no later page carries this file's name.
TEST_F(EpsExport, ATimeGraphNamesItsFileOnceAndKeepsItsTitle) {
    build({frame(0.0, 365.0 * 86400.0, 96.0, 100.0, "",
                 {"*title: Heads at the well", "*tdim: k 01.01.2000", "*ydim: h in m NHN"}),
           {0, 0, 0, 0, -1, kNone, "\x1by", {}, {}},
           {3, 3, 4, 1, 0, kNone, "", {10.0 * 86400.0, 100.0 * 86400.0, 300.0 * 86400.0}, {97.0, 98.5, 99.0}}});
    ok();  // limits
    ok();  // the paper: A3 or A4
    ok();  // orientation
    ok();  // letter height
    const std::string eps = file("gwm1_heads.eps");
    ASSERT_EQ(exportDiagram(TLV::kDeviceEps, eps, true), 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(boxSays(std::filesystem::path(eps).filename().string() + " saved")) << testing::PrintToString(boxTexts());
    const std::string text = file("gwm1_heads.txt");
    ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dEPSCrop",
                           "-sOutputFile=" + text, eps},
                          file("gs.txt")),
              0)
        << readText(file("gs.txt"));
    const std::string found = readText(text);
    size_t names = 0;
    for (size_t at = found.find("gwm1_heads"); at != std::string::npos; at = found.find("gwm1_heads", at + 1)) ++names;
    EXPECT_EQ(names, 1u) << found;
    EXPECT_NE(found.find("Datei:"), std::string::npos) << found;
    EXPECT_NE(found.find("Heads at the well"), std::string::npos) << found;
    EXPECT_EQ(FIXEDTEXT::trimRight(COMPOSE::graphicTitle()), "Heads at the well");
}

// The frame line of an EPS time graph of one value axis encloses the
// page's wider margins: the device's frame ("x y width height rs", the
// first rectangle after the page set-up) is the page's own outer box (the
// closed path of five corners around the plot, -3u .. plot + 0.5u across,
// -u .. plot + 2u up, u the frame unit 0.006 M), so that it crosses none
// of the value labels, the axis title and the file line left of and above
// the plot; and Ghostscript finds no ink beyond that frame, turned onto
// the page as the file's origin and turn put it.
TEST_F(EpsExport, TheFrameLineOfATimeGraphOfOneAxisEnclosesItsMargins) {
    build({frame(0.0, 365.0 * 86400.0, 96.0, 100.0, "", {"*tdim: k 01.01.2000", "*ydim: h in m NHN"}),
           {0, 0, 0, 0, -1, kNone, "\x1by", {}, {}},
           {3, 3, 4, 1, 0, kNone, "", {10.0 * 86400.0, 100.0 * 86400.0, 300.0 * 86400.0}, {97.0, 98.5, 99.0}}});
    ok();  // limits
    ok();  // the paper: A3 or A4
    ok();  // orientation
    ok();  // letter height
    const std::string eps = file("one_axis.eps");
    ASSERT_EQ(exportDiagram(TLV::kDeviceEps, eps, true), 0);
    ASSERT_TRUE(boxSays(std::filesystem::path(eps).filename().string() + " saved")) << testing::PrintToString(boxTexts());
    // The page set-up and the drawing as the file holds them.
    double tx = 0.0, ty = 0.0, scale = 0.0;
    bool turned = false, origin = false, framed = false;
    std::array<double, 4> device{}, outer{1e30, -1e30, 1e30, -1e30};
    bool outerFound = false;
    {
        std::istringstream lines(readText(eps));
        std::vector<std::pair<double, double>> path;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::vector<std::string> w;
            for (std::string word; in >> word;) w.push_back(word);
            if (w.size() == 3 && w[0] == "/RScaleF") scale = std::stod(w[1]);
            if (w.size() == 3 && w[2] == "translate" && !origin) {
                tx = std::stod(w[0]), ty = std::stod(w[1]), origin = true;
            } else if (w.size() == 2 && w[0] == "90" && w[1] == "rotate") {
                turned = true;
            } else if (w.size() == 5 && w[4] == "rs" && origin && !framed) {
                const bool dup = w[1] == "dup";
                const double x0 = std::stod(w[0]), y0 = dup ? x0 : std::stod(w[1]);
                device = {x0, x0 + std::stod(w[2]), y0, y0 + std::stod(w[3])};
                framed = true;
            } else if (w.size() == 4 && w[0] == "np" && w[3] == "mt") {
                path.assign(1, {std::stod(w[1]), std::stod(w[2])});
            } else if (w.size() == 3 && w[2] == "lt" && !path.empty()) {
                path.emplace_back(std::stod(w[0]), std::stod(w[1]));
            } else if (w.size() == 1 && w[0] == "st") {
                if (path.size() == 5 && path.front() == path.back()) {
                    std::array<double, 4> b{1e30, -1e30, 1e30, -1e30};
                    for (const auto& [x, y] : path) {
                        b[0] = std::min(b[0], x), b[1] = std::max(b[1], x);
                        b[2] = std::min(b[2], y), b[3] = std::max(b[3], y);
                    }
                    // The widest closed box is the outer box of the page.
                    if (b[1] - b[0] > outer[1] - outer[0]) outer = b, outerFound = true;
                }
                path.clear();
            } else {
                path.clear();
            }
        }
    }
    ASSERT_TRUE(origin && framed && outerFound && scale > 0.0) << readText(eps).substr(0, 3000);
    const double u = 0.006 * EXPORT.scale;
    EXPECT_NEAR(outer[0], -3.0 * u, 0.1) << "the outer box of one value axis";
    EXPECT_NEAR(outer[2], -u, 0.1);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(device[k], outer[k], 0.1) << k;
    // Ghostscript's ink on the page lies within the frame line's box.
    EpsBoxes boxes;
    ASSERT_TRUE(epsBoxes(eps, file("one_axis_bbox.txt"), boxes)) << boxes.found;
    const double s = scale;  // points per drawing unit
    double lowX = 0.0, highX = 0.0, lowY = 0.0, highY = 0.0;
    if (turned) {
        lowX = tx - device[3] * s, highX = tx - device[2] * s, lowY = ty + device[0] * s, highY = ty + device[1] * s;
    } else {
        lowX = tx + device[0] * s, highX = tx + device[1] * s, lowY = ty + device[2] * s, highY = ty + device[3] * s;
    }
    const auto& [dlx, dly, dux, duy] = boxes.drawn;
    EXPECT_GE(dlx, lowX - 2.0) << boxes.found;
    EXPECT_GE(dly, lowY - 2.0) << boxes.found;
    EXPECT_LE(dux, highX + 2.0) << boxes.found;
    EXPECT_LE(duy, highY + 2.0) << boxes.found;
}

TEST_F(EpsExport, ASectionKeepsItsBlockWhateverTheRebuildOfANewExaggerationDoes) {
    // The temporary folder of the project catalogue.
    const std::filesystem::path tmp = folder() / "tmp";
    std::filesystem::create_directories(tmp);
    std::ofstream(file("filname")) << "geotmp   " << tmp.string() << "/\n";
    resetFilename();
    // A section built at exaggeration 10 (heights 0 .. 50 m stored as
    // 0 .. 500) whose layer cannot be written back as line files: the
    // rebuild fails on its way.
    TLV::DRAW.verticalExaggeration = 10.0f;
    build({frame(0.0, 2000.0, 0.0, 500.0, "", {"*cut: 10", "*Cross section from A to B"}),
           {0, 0, 0, 0, -1, kNone, "ground", {}, {}},
           {2, 1, 4, 1, 0, kNone, "", {100.0, 1900.0}, {250.0, 250.0}}});
    const std::vector<double> xs = xs_, ys = ys_;
    // The section dialog: exaggeration 5.
    type(1141, "5");
    ok();
    ok();
    EXPECT_GT(exportMap(TLV::kDeviceEps, file("section.eps"), 10.0f), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(std::filesystem::exists(file("section.eps")));
    EXPECT_EQ(FIXEDTEXT::trimRight(TLV::BLOCK.title), "Cross section from A to B");
    // The block and the exaggeration as they were; the export's own
    // temporary graphic is gone.
    EXPECT_EQ(TLV::DRAW.verticalExaggeration, 10.0f);
    EXPECT_TRUE(sameBytes(xs, xs_));
    EXPECT_TRUE(sameBytes(ys, ys_));
    for (const auto& f : std::filesystem::directory_iterator(tmp))
        EXPECT_NE(f.path().extension(), ".tlv") << f.path();
    // The same exaggeration: no rebuild, no temporary file at all, the
    // section drawn.
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceEps, file("section2.eps"), 10.0f), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_TRUE(std::filesystem::exists(file("section2.eps")));
    EXPECT_TRUE(sameBytes(xs, xs_));
}

}  // namespace
