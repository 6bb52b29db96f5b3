// The EPS device: the document's header, prolog and page set-up against
// the values worked by hand, the drawing operations' lines, the failure
// handling, and whole plots rendered by Ghostscript, whose pixels must
// show what was drawn where it was drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/greprim.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

std::vector<std::string> fileLines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(readText(file));
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class EpsTest : public PlotFixture {
  protected:
    // The plan window 100 x 50 at 1:1000 (the page worked by hand).
    void openPlan(const std::string& name = "plan.tlv", int32_t scale = 1000) {
        plotOn(TLV::kDeviceEps, TLV::WorldWindow{0.0, 100.0, 0.0, 50.0}, scale, name);
        int32_t status = -1;
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<std::string> closeAndRead(const std::string& name = "plan.eps") {
        TLV::GRASTP();
        EXPECT_EQ(PLOTDEV::EPSDEV.status, 0);
        return fileLines(file(name));
    }
    // The box plan.eps declares (its lines) and the one Ghostscript's
    // bounding-box device measures, to its hundredths of a point.
    struct MeasuredBox {
        std::array<int, 4> declared{};
        std::array<double, 4> marks{};
        std::string measured;  // Ghostscript's output
    };
    void measureBox(const std::vector<std::string>& lines, MeasuredBox& box) {
        std::array<int, 4>& declared = box.declared;
        std::array<double, 4>& marks = box.marks;
        std::string& measured = box.measured;
        ASSERT_GT(lines.size(), 1u);
        ASSERT_EQ(std::sscanf(lines[1].c_str(), "%%%%BoundingBox: %d %d %d %d", &declared[0], &declared[1],
                              &declared[2], &declared[3]),
                  4)
            << lines[1];
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", file("plan.eps")},
                              file("bbox.txt")),
                  0)
            << readText(file("bbox.txt"));
        measured = readText(file("bbox.txt"));
        const size_t at = measured.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << measured;
        ASSERT_EQ(std::sscanf(measured.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &marks[0], &marks[1],
                              &marks[2], &marks[3]),
                  4)
            << measured;
    }
};

TEST_F(EpsTest, PageOfThePlanWorkedByHand) {
    openPlan();
    const auto lines = closeAndRead();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    // The frame from -6 to 106 and from -6 to 56 m, moved to 65.197 and
    // scaled by 2.835 points a metre: 48.187 to 365.707 and 48.187 to
    // 223.957 points, with half the frame's line (0.09 mm, 0.255 points)
    // rounded outward.
    EXPECT_EQ(lines[1], "%%BoundingBox: 47 47 366 225");
    EXPECT_EQ(lines[2], "%%Creator: (TALVERON\\trademark)");
    EXPECT_EQ(lines[3], "%%Title: (" + file("plan.eps") + ")");
    EXPECT_EQ(lines[4], "%%CreationDate: 16.12.2026");
    EXPECT_EQ(lines[5], "%%LanguageLevel: 2");  // no page-size request without the page-setup flag
    EXPECT_EQ(lines[6], "%%EndComments");
    EXPECT_TRUE(holds(lines, "/RScaleF 2.835 def"));
    EXPECT_TRUE(holds(lines, "65.197 65.197  translate"));
    EXPECT_TRUE(holds(lines, "-6 dup 112 62 rs"));
    EXPECT_FALSE(holds(lines, "90 rotate"));
    EXPECT_EQ(indexOf(lines, "RScaleF dup scale") + 1, indexOf(lines, "lw1"));
    EXPECT_EQ(indexOf(lines, "lw1") + 1, indexOf(lines, "Color1 sc"));
    EXPECT_FLOAT_EQ(TLV::DRAW.frameMargin, 6.0f);
    // The colours from the palette; an encapsulated page ends once.
    EXPECT_TRUE(holds(lines, "/Color2 { 0.000 1.000 1.000 0.000} def"));
    EXPECT_TRUE(holds(lines, "/Color8 { 0.000 0.400 1.000 0.000} def"));
    EXPECT_TRUE(holds(lines, "/Color25 { 0.000 0.750 0.750 0.000} def"));
    EXPECT_TRUE(holds(lines, "/Color89 { 0.200 0.600 1.000 0.200} def"));
    EXPECT_TRUE(holds(lines, "/Color13 {0 0 0 0.35} def"));
    EXPECT_EQ(lines.back(), "showpage");
}

TEST_F(EpsTest, PageSetupRotationAndFixedPaper) {
    TLV::DRAW.plotPage.pageSetup = true;
    openPlan();
    auto lines = closeAndRead();
    // The page of the box (366 x 225) and 32 points: a comment for the
    // spooler, no page device operator.
    EXPECT_EQ(lines[5], "%%DocumentMedia: Plot 398 257 0 () ()");
    EXPECT_EQ(lines[6], "%%LanguageLevel: 2");
    EXPECT_EQ(lines[7], "%%EndComments");
    for (const std::string& line : lines) EXPECT_EQ(line.find("setpagedevice"), std::string::npos) << line;

    TLV::DRAW.plotPage.pageSetup = false;
    PLOTDEV::EPSSET.rotate = true;
    openPlan();
    lines = closeAndRead();
    // Turned about (223.937, 65.197): the frame's -6 .. 56 m up the plan
    // lie from 223.937 - 56 x 2.835 = 65.177 to 223.937 + 6 x 2.835 =
    // 240.947 across the page, its -6 .. 106 m across from 48.187 to 365.707
    // up it.
    EXPECT_EQ(lines[1], "%%BoundingBox: 64 47 242 366");
    EXPECT_TRUE(holds(lines, "223.937 65.197  translate"));
    EXPECT_EQ(indexOf(lines, "RScaleF dup scale") + 1, indexOf(lines, "90 rotate"));

    // Fixed A4 paper, a plan of 250 x 50 m at 1:1000: the plot of 262 x
    // 62 mm is wider than the 210 mm of the upright sheet. Upright it is
    // centred on that sheet and reaches past both its sides; turned it
    // stands on it (62 mm across, 262 up). Both name the upright A4 of
    // 595 x 842 points that the file draws on, and the box is the frame's:
    // upright moved to (-56.693, 333.071), the frame's -6 .. 256 m across
    // and -6 .. 56 m up from -73.703 to 669.067 and from 316.061 to 491.831
    // points (its middle across the sheet's 297.5, up one frame margin of
    // 6 mm below the sheet's 421); turned about (385.512, 66.614), from
    // 226.752 to 402.522 across and 49.604 to 792.374 up (its middle up the
    // sheet's 421). Each with half the frame's line, 0.255 points, rounded
    // outward.
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        TLV::DRAW.plotPage.pageSetup = true;
        PLOTDEV::EPSSET.rotate = turned;
        PLOTDEV::EPSSET.fixedPaper = true;
        PLOTDEV::EPSSET.paperFormat = 4;
        TLV::DRAW.plotPage.paperLength = 263.0f;
        TLV::DRAW.plotPage.paperWidth = 200.0f;
        plotOn(TLV::kDeviceEps, TLV::WorldWindow{0.0, 250.0, 0.0, 50.0}, 1000, "wide.tlv");
        int32_t status = -1;
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
        lines = closeAndRead("wide.eps");
        EXPECT_EQ(lines[5], "%%DocumentMedia: A4 595 842 0 () ()");
        int box[4] = {0, 0, 0, 0};
        std::istringstream(lines[1].substr(15)) >> box[0] >> box[1] >> box[2] >> box[3];
        const double across = (box[2] - box[0]) / 72.0 * 25.4, up = (box[3] - box[1]) / 72.0 * 25.4;
        EXPECT_GT(turned ? up : across, 262.0) << lines[1];
        EXPECT_GT(turned ? across : up, 62.0) << lines[1];
        EXPECT_LT(turned ? across : up, 100.0) << lines[1];
        EXPECT_EQ(lines[1], turned ? "%%BoundingBox: 226 49 403 793" : "%%BoundingBox: -74 315 670 493");
    }
}

// A page wider than the four places of its size: the number whole, which
// PostScript reads by the blanks around it, and Ghostscript takes the
// file as it is.
TEST_F(EpsTest, APageSizeWiderThanFourPlacesIsWrittenWhole) {
    TLV::DRAW.plotPage.pageSetup = true;
    plotOn(TLV::kDeviceEps, TLV::WorldWindow{0.0, 4000.0, 0.0, 50.0}, 1000, "long.tlv");
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    const std::array<double, 2> lx{100, 3900}, ly{25, 25};
    TLV::GRAPL(2, lx, ly);
    const auto lines = closeAndRead("long.eps");
    ASSERT_GT(lines.size(), 6u);
    const std::string& size = lines[5];
    ASSERT_EQ(size.rfind("%%DocumentMedia: Plot ", 0), 0u) << size;
    const int width = std::stoi(size.substr(22));
    EXPECT_GT(width, 9999) << size;  // 4 km at 1:1000 and the margins: above 11,000 points
    EXPECT_EQ(size.find('*'), std::string::npos) << size;
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", file("long.eps")},
                               file("gs-long.txt"));
    EXPECT_EQ(rc, 0) << readText(file("gs-long.txt"));
    EXPECT_EQ(readText(file("gs-long.txt")), "");
}

TEST_F(EpsTest, NumberTexts) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.0000005, "0"}, {-3.5, "-3.5"},      {2.5, "2.5"},       {12.0, "12"},
                          {3.14159, "3.142"}, {0.125, " 0.1250000"}, {-0.125, "-0.1250000"},
                          {1000000.4, "1000000."}, {-1000000.6, "-1000001."}, {0.2834646, " 0.2834646"}};
    for (const Case& c : cases) EXPECT_EQ(PLOTDEV::GREREAL8STR(c.value), c.text) << c.value;
    EXPECT_EQ(PLOTDEV::GREINT2STR(-42), "-42");
}

TEST_F(EpsTest, TextsEscapeParenthesesAndBackslashes) {
    std::string out;
    PLOTDEV::GRETXTDT("a(b)c\\d", out);
    EXPECT_EQ(out, "a\\(b\\)c\\\\d");
    openPlan("plan(1).tlv");
    const auto lines = closeAndRead("plan(1).eps");
    std::string title = file("plan(1).eps");
    std::string escaped;
    for (char c : title) {
        if (c == '(' || c == ')') escaped += '\\';
        escaped += c;
    }
    EXPECT_EQ(lines[3], "%%Title: (" + escaped + ")");
}

TEST_F(EpsTest, CopiesNeverCopyThePage) {
    PLOTDEV::EPSSET.copies = 3;
    openPlan();
    const auto lines = closeAndRead();
    EXPECT_FALSE(holds(lines, "copypage"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "showpage"), 1);
}

TEST_F(EpsTest, DrawingOperationsWriteTheirLines) {
    openPlan();
    const size_t start = fileLines(file("plan.eps")).size();  // nothing written until the close
    EXPECT_EQ(start, 0u);
    TLV::GRACOL(5);
    TLV::GRACOL(5);   // unchanged: no second line
    TLV::GRACOL(90);  // not defined: ignored
    TLV::GRALPW(2.5f);
    TLV::GRALPW(2.4f);
    const std::array<double, 2> x{12.5, 20.0}, y{30.0, 30.0};
    TLV::GRAPL(2, x, y);
    TLV::GRAPL(1, x, y);  // one point: nothing
    TLV::DRAW.charHeight = 2.8f;
    TLV::GRAMAR(12.5, 30.0, 2, 5);
    TLV::GRAMAR(12.5, 30.0, 12, 5);
    TLV::GRAMAR(12.5, 30.0, 8, 5);
    TLV::GRAMAR(12.5, 30.0, 0, 5);
    const std::array<double, 4> sx{1, 5, 5, 1}, sy{1, 1, 5, 5};
    TLV::GRAPFL(sx, sy, 4, 3, 25, 0);   // tint of colour 3 at shade 25: 33
    TLV::GRAPFL(sx, sy, 4, 4, -1, 2);   // opaque hatch: a white underlay first
    TLV::DRAW.clipping = true;
    TLV::GRASYMB(0.0, 20.0, 1, 1.0f, 2);   // on the left edge: left out
    TLV::GRASYMB(20.0, 0.0, 1, 1.0f, 2);   // on the bottom edge: drawn
    TLV::GRASYMB(20.0, 20.0, 19, 1.0f, 2);  // no such symbol
    const auto lines = closeAndRead();
    const size_t body = indexOf(lines, "-6 dup 112 62 rs") + 1;
    const std::vector<std::string> drawn(lines.begin() + static_cast<long>(body), lines.end() - 1);
    const std::vector<std::string> expected{
        "Color5 sc", "lw3", "lw2", "np 12.5 30 mt", "20 30 lt", "st", "lw0", "12.5 30 2.8 Marker2", "lw1", "lw0",
        "12.5 30 2.8 Marker3", "lw1", "lw0", "12.5 30 1.4 Marker5", "lw1", "Color33 sc", "np 1 1 mt", "5 1 lt",
        "5 5 lt", "1 5 lt", "1 1 lt", "cp fl", "Color0 sc", "np 1 1 mt", "5 1 lt", "5 5 lt", "1 5 lt", "1 1 lt",
        "cp fl", "Color4 sc", "np 1 1 mt", "5 1 lt", "5 5 lt", "1 5 lt", "1 1 lt", "cp gs cc Muster2 sp fl gr st",
        "lw0", "Color2 sc", "20 0 1 Symbol1", "lw1"};
    EXPECT_EQ(drawn, expected);
}

TEST_F(EpsTest, RasterDotsAreThinnedAndWrittenTenALine) {
    PLOTDEV::EPSSET.rasterPresent = true;
    openPlan();
    EXPECT_FLOAT_EQ(PLOTDEV::EPSSET.rasterCell, 1000.0f * 0.0254f / 300.0f);
    std::vector<double> x, y;
    for (int i = 0; i < 25; ++i) {
        x.push_back(2.0 + 3.0 * i);
        y.push_back(10.0);
    }
    x.push_back(2.01);  // closer than a cell to the first dot: dropped
    y.push_back(10.01);
    x.push_back(0.0);  // on the border: dropped
    y.push_back(20.0);
    TLV::GRAPIXEL(static_cast<int32_t>(x.size()), x, y, 2);
    const auto lines = closeAndRead();
    const size_t first = indexOf(lines, "Color2 sc");
    ASSERT_LT(first + 5, lines.size());
    EXPECT_EQ(lines[first + 1], "lw0");
    EXPECT_EQ(lines[first + 2].substr(0, 20), "    2.0   10.0 Pix  ");
    EXPECT_EQ(std::count(lines[first + 2].begin(), lines[first + 2].end(), 'P'), 10);
    EXPECT_EQ(std::count(lines[first + 3].begin(), lines[first + 3].end(), 'P'), 10);
    EXPECT_EQ(std::count(lines[first + 4].begin(), lines[first + 4].end(), 'P'), 5);
    EXPECT_EQ(lines[first + 5], "lw1");
}

TEST_F(EpsTest, FailuresLeaveNoFile) {
    // A folder that does not exist: the open fails with status 20.
    plotOn(TLV::kDeviceEps, TLV::WorldWindow{0.0, 100.0, 0.0, 50.0}, 1000, "missing/plan.tlv");
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    EXPECT_EQ(status, 20);
    TLV::GRASTP();
    EXPECT_FALSE(std::filesystem::exists(file("missing")));

    // A full disk while writing: status 20, the old plot untouched, no
    // temporary file.
    writeContent(file("plan.eps"), "old plot");
    expectFailedWriteKeepsFile("EPS plot", file("plan.eps"), 40000, [&] {
        plotOn(TLV::kDeviceEps, TLV::WorldWindow{0.0, 100.0, 0.0, 50.0}, 1000, "plan.tlv");
        int32_t opened = -1;
        TLV::GRAOPIWS(0, opened);
        EXPECT_EQ(opened, 0);
        std::vector<double> x(20000), y(20000);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<double>(i % 100);
            y[i] = static_cast<double>(i % 50);
        }
        TLV::GRAPL(static_cast<int32_t>(x.size()), x, y);
        TLV::GRASTP();
        return PLOTDEV::EPSDEV.status;
    });
}

// A whole plot rendered by Ghostscript: the pixels show the red square, the
// blue line and the hatch where they were drawn, and white elsewhere.
TEST_F(EpsTest, GhostscriptRendersThePlot) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    openPlan();
    const std::array<double, 5> sx{10, 30, 30, 10, 10}, sy{10, 10, 30, 30, 10};
    TLV::GRAPFL(sx, sy, 5, 2, 0, 0);
    TLV::GRACOL(4);
    TLV::GRALPW(5.0f);
    const std::array<double, 2> lx{50, 90}, ly{40, 40};
    TLV::GRAPL(2, lx, ly);
    TLV::GRALPW(1.0f);
    const std::array<double, 4> hx{60, 90, 90, 60}, hy{5, 5, 25, 25};
    TLV::GRAPFL(hx, hy, 4, 3, 0, 1);
    TLV::DRAW.labelLetterSize = 2.0f;
    TLV::GRAPLU(2, std::array<double, 2>{5, 95}, std::array<double, 2>{45, 45});
    TLV::GRATXTH(3.0f);
    TLV::GRATXTP(40.0, 2.0, 0.0f, 8, "a(b)\\c", 1);
    TLV::GRATXTP(40.0, 2.0, 30.0f, -5, "x", 1);
    TLV::GRAMAR(45.0, 20.0, 4, 1);
    TLV::GRASYMB(45.0, 30.0, 22, 2.0f, 1);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::EPSDEV.status, 0);

    const std::string picture = file("plan.ppm");
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop",
                                "-r144", "-sOutputFile=" + picture, file("plan.eps")},
                               file("gs.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
    EXPECT_EQ(readText(file("gs.txt")), "");
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    // 2 pixels a point, the page from the bounding box (47 47 366 225).
    EXPECT_EQ(p.width, 638);
    EXPECT_EQ(p.height, 356);
    const auto pixel = [&](double x, double y, int& r, int& g, int& b) {
        const double px = 65.197 + x * 2.835, py = 65.197 + y * 2.835;
        p.at(static_cast<int>((px - 47.0) * 2.0), static_cast<int>((225.0 - py) * 2.0), r, g, b);
    };
    int r = 0, g = 0, b = 0;
    for (double x : {12.0, 20.0, 28.0})
        for (double y : {12.0, 20.0, 28.0}) {
            pixel(x, y, r, g, b);
            EXPECT_TRUE(r > 200 && g < 60 && b < 60) << "square at " << x << "," << y << ": " << r << " " << g
                                                    << " " << b;
        }
    for (double x : {55.0, 70.0, 85.0}) {
        pixel(x, 40.0, r, g, b);
        EXPECT_TRUE(r < 80 && g < 80 && b > 120) << "line at " << x << ": " << r << " " << g << " " << b;
    }
    for (double x : {35.0, 45.0}) {
        pixel(x, 12.0, r, g, b);
        EXPECT_TRUE(r > 240 && g > 240 && b > 240) << "blank at " << x;
    }
    // The hatch: green lines with white between them inside its square.
    int green = 0, white = 0;
    for (double x = 61.0; x < 89.0; x += 0.1) {
        pixel(x, 15.0, r, g, b);
        if (g > 150 && r < 100 && b < 100) ++green;
        if (r > 240 && g > 240 && b > 240) ++white;
    }
    EXPECT_GT(green, 10);
    EXPECT_GT(white, 10);
    // The frame: a thin line at the frame's left edge, 6 world units left of
    // the plan, whole inside the bounding box (white beyond it), and nothing
    // between it and the plan.
    pixel(-6.0, 25.0, r, g, b);
    EXPECT_TRUE(r < 200 && g < 200 && b < 200) << r << " " << g << " " << b;
    p.at(0, 160, r, g, b);
    EXPECT_TRUE(r > 240 && g > 240 && b > 240) << r << " " << g << " " << b;
    pixel(-3.0, 25.0, r, g, b);
    EXPECT_TRUE(r > 240 && g > 240 && b > 240);
}

// The plot placed in a document as a word processor or LaTeX places it:
// the host page draws its text, saves its state, translates, runs the file
// with showpage made void and restores. Made for fixed A4 paper, the file
// keeps the host's page: the host's texts before and after it and the
// plot's red square where the host put it all show on the one page
// Ghostscript renders at 1 pixel a point.
TEST_F(EpsTest, APlacedPlotKeepsTheHostsPage) {
    TLV::DRAW.plotPage.pageSetup = true;
    PLOTDEV::EPSSET.fixedPaper = true;
    PLOTDEV::EPSSET.paperFormat = 4;
    openPlan();
    const std::array<double, 5> sx{10, 30, 30, 10, 10}, sy{10, 10, 30, 30, 10};
    TLV::GRAPFL(sx, sy, 5, 2, 0, 0);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::EPSDEV.status, 0);
    {
        std::ofstream host(file("host.ps"), std::ios::binary);
        host << "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 720 moveto (Host before) show\n"
             << "save /showpage {} def 200 300 translate (" << file("plan.eps") << ") run restore\n"
             << "/Helvetica findfont 24 scalefont setfont 72 100 moveto (Host after) show\nshowpage\n";
    }
    const std::string picture = file("host.ppm");
    const int rc = runCaptured({"gs", "-q", "-dSAFER", "--permit-file-read=" + file("plan.eps"), "-dNOPAUSE",
                                "-dBATCH", "-sDEVICE=ppmraw", "-sPAPERSIZE=a4", "-r72",
                                "-sOutputFile=" + picture, file("host.ps")},
                               file("gs-host.txt"));
    ASSERT_EQ(rc, 0) << readText(file("gs-host.txt"));
    RgbPicture p;
    ASSERT_TRUE(p.read(picture));
    ASSERT_EQ(p.width, 595);
    ASSERT_EQ(p.height, 842);
    // Dark pixels of a text in the rows from the baseline up 17 points.
    const auto inked = [&](int x0, int x1, int baseline) {
        int dark = 0, r = 0, g = 0, b = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = baseline; y < baseline + 17; ++y) {
                p.at(x, 842 - y, r, g, b);
                if (r < 100 && g < 100 && b < 100) ++dark;
            }
        return dark;
    };
    EXPECT_GT(inked(72, 220, 720), 100);
    EXPECT_GT(inked(72, 220, 100), 100);
    // The red square of 20 by 20 m at 1:1000, 56.7 points a side (3,215
    // pixels less its edges), all of it inside the declared box moved by
    // the host's translation.
    EpsBoxes boxes;
    ASSERT_TRUE(epsBoxes(file("plan.eps"), file("gs-box.txt"), boxes)) << boxes.found;
    int red = 0, outside = 0, r = 0, g = 0, b = 0;
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y) {
            p.at(x, y, r, g, b);
            if (!(r > 200 && g < 60 && b < 60)) continue;
            ++red;
            const int px = x - 200, py = 842 - y - 300;
            if (px < boxes.declared[0] || px > boxes.declared[2] || py < boxes.declared[1] || py > boxes.declared[3])
                ++outside;
        }
    EXPECT_GT(red, 2900);
    EXPECT_LT(red, 3400);
    EXPECT_EQ(outside, 0);
    // The frame's line, across the middle of the placed plot, is the first
    // and the last ink of its row: on the declared box's left and right
    // edge within the point of the box's rounding and the pixel of the
    // raster, as a document that places the plot by its box finds the
    // drawing.
    const int row = 842 - (300 + (boxes.declared[1] + boxes.declared[3]) / 2);
    int first = -1, last = -1;
    for (int x = 0; x < p.width; ++x) {
        p.at(x, row, r, g, b);
        if (r > 240 && g > 240 && b > 240) continue;
        if (first < 0) first = x;
        last = x;
    }
    EXPECT_NEAR(first, 200 + boxes.declared[0], 2) << boxes.found;
    EXPECT_NEAR(last, 200 + boxes.declared[2], 2) << boxes.found;
    // Outside the plot and the texts the host's page stays white.
    p.at(500, 600, r, g, b);
    EXPECT_TRUE(r > 240 && g > 240 && b > 240);
}

// Ghostscript's bounding-box device measures what the plot marks: lines of
// the widest width (2 mm) along the edges of the page, in both
// orientations, lie inside the bounding box the file declares.
TEST_F(EpsTest, TheBoundingBoxHoldsTheWidestLinesOnTheEdges) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    for (const bool rotate : {false, true}) {
        SCOPED_TRACE(rotate ? "rotated" : "upright");
        PLOTDEV::EPSSET.rotate = rotate;
        openPlan();
        // The frame lies 6 world units around the plan: a square of the
        // widest lines on it, with mitred corners.
        TLV::GRALPW(7.0f);
        const std::array<double, 5> fx{-6, 106, 106, -6, -6}, fy{-6, -6, 56, 56, -6};
        TLV::GRAPL(5, fx, fy);
        const auto lines = closeAndRead();
        MeasuredBox m;
        measureBox(lines, m);
        if (HasFatalFailure()) return;
        EXPECT_LE(m.declared[0], m.marks[0]) << m.measured;
        EXPECT_LE(m.declared[1], m.marks[1]) << m.measured;
        EXPECT_GE(m.declared[2], m.marks[2]) << m.measured;
        EXPECT_GE(m.declared[3], m.marks[3]) << m.measured;
        // Upright the frame's line lies on the drawing's own left and lower
        // edge (48.19 points) and reaches out by half of 2 mm, 2.83 points,
        // beyond the box before widening.
        if (!rotate) {
            EXPECT_NEAR(m.marks[0], 48.19 - 2.83, 0.1) << m.measured;
            EXPECT_NEAR(m.marks[1], 48.19 - 2.83, 0.1) << m.measured;
        }
    }
    PLOTDEV::EPSSET.rotate = false;
}

// The declared box is the frame as the page draws it, for every paper and
// orientation: Ghostscript's bounding-box device measures the ink of a plot
// whose widest lines (2 mm) run along the plan's edge, 6 mm inside the
// frame, and finds the frame's line (half of 0.18 mm beyond it) on every
// side within the one point that the rounding to whole points takes. A
// text drawn beside the frame (a sheet's file line) widens the box to hold
// it.
TEST_F(EpsTest, TheBoundingBoxIsTheFrameAsGhostscriptMeasuresIt) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    struct Case {
        const char* name;
        bool rotate, fixedPaper;
        int32_t paperFormat;
        float length, width;  // usable paper in mm
        bool frameFlag, labelBlock;
        bool fileLine = false;  // a text turned upright left of the frame, as a sheet's file line
    };
    const Case cases[] = {
        {"free page upright", false, false, 0, 0.0f, 0.0f, false, false},
        {"free page turned", true, false, 0, 0.0f, 0.0f, false, false},
        {"A4 upright", false, true, 4, 263.0f, 200.0f, false, false},
        {"A4 turned", true, true, 4, 263.0f, 200.0f, false, false},
        {"A4 upright with the label block", false, true, 4, 263.0f, 200.0f, false, true},
        {"A4 turned with the label block", true, true, 4, 263.0f, 200.0f, false, true},
        {"A0 upright", false, true, 0, 1155.0f, 831.0f, false, false},
        {"A0 turned", true, true, 0, 1155.0f, 831.0f, false, false},
        {"A4 turned, one value axis", true, true, 4, 263.0f, 200.0f, true, false},
        {"free page upright, one value axis", false, false, 0, 0.0f, 0.0f, true, false},
        {"free page upright, a text beside the frame", false, false, 0, 0.0f, 0.0f, false, false, true},
        {"A4 turned, a text beside the frame", true, true, 4, 263.0f, 200.0f, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLOTDEV::EPSSET.rotate = c.rotate;
        PLOTDEV::EPSSET.fixedPaper = c.fixedPaper;
        PLOTDEV::EPSSET.paperFormat = c.paperFormat;
        TLV::DRAW.plotPage.paperLength = c.length;
        TLV::DRAW.plotPage.paperWidth = c.width;
        TLV::DRAW.plotPage.frameFlag = c.frameFlag;
        TLV::DRAW.labelBlockSize = c.labelBlock ? 1 : 0;
        openPlan();
        TLV::GRALPW(7.0f);
        const std::array<double, 5> px{0, 100, 100, 0, 0}, py{0, 0, 50, 50, 0};
        TLV::GRAPL(5, px, py);
        if (c.fileLine) {
            // Letters of 3 m (8.5 points at 1:1000), the text's foot 10 m
            // left of the frame: all of it lies outside the frame.
            TLV::GRATXTH(3.0f / 1.4f);
            TLV::GRATXTP(-16.0, 0.0, 90.0f, 8, "Datei: plan.tlv", 1);
        }
        const auto lines = closeAndRead();
        MeasuredBox m;
        measureBox(lines, m);
        if (HasFatalFailure()) return;
        // A text's box is taken from the font's widest letters: beyond the
        // glyphs drawn by up to a quarter of the letter size (2.1 points).
        const double slack = c.fileLine ? 1.0 + 0.25 * 3.0 * 2.835 : 1.0;
        for (int i : {0, 1}) {
            EXPECT_LE(m.declared[i], m.marks[i]) << lines[1] << " / " << m.measured;
            EXPECT_GT(m.declared[i], m.marks[i] - slack) << lines[1] << " / " << m.measured;
        }
        for (int i : {2, 3}) {
            EXPECT_GE(m.declared[i], m.marks[i]) << lines[1] << " / " << m.measured;
            EXPECT_LT(m.declared[i], m.marks[i] + slack) << lines[1] << " / " << m.measured;
        }
        // The text reaches beyond the frame's left edge (upright) or its
        // lower edge (turned: the plot's left lies at the page's bottom).
        if (c.fileLine && !c.rotate) {
            EXPECT_LT(m.marks[0], 48.187 - 10.0 * 2.835 + 8.5) << m.measured;
        }
        // The free upright page by hand: the frame's left and lower edge at
        // 48.187 points, its line reaching 0.255 points beyond.
        if (!c.fixedPaper && !c.rotate && !c.frameFlag && !c.fileLine) {
            EXPECT_NEAR(m.marks[0], 48.187 - 0.255, 0.05) << m.measured;
            EXPECT_NEAR(m.marks[1], 48.187 - 0.255, 0.05) << m.measured;
        }
    }
    PLOTDEV::EPSSET = PLOTDEV::EpsSettings{};
    TLV::DRAW.plotPage.frameFlag = false;
    TLV::DRAW.labelBlockSize = 0;
}

}  // namespace
