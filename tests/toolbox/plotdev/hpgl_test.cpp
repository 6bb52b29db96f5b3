// The HP-GL/2 device: every file is parsed back by a small reader of the
// command set written here from the HP-GL/2 byte forms (two-letter
// mnemonics, numeric parameters separated by commas, labels ended by ETX,
// PCL escape sequences and PJL lines around them), and the drawn polylines
// are rebuilt from the pen moves and compared with what was drawn. hp2xx
// converts the files where it is installed.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grhprim.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

using hpgl::Command;
using hpgl::drawnLines;
using hpgl::numbers;
using hpgl::parse;

// Splits at line feeds. A final line feed yields no empty last record, so back() is the last text
// written, and empty input gives an empty vector.
std::vector<std::string> records(const std::string& bytes) {
    std::vector<std::string> out;
    std::istringstream in(bytes);
    std::string l;
    while (std::getline(in, l)) {
        // The expected job header has CR LF line ends. Dropping the CR lets the tests compare
        // whole records.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// A test calls openPlan(), draws, then calls close() for the finished bytes. In between,
// HPGLDEV.line holds the commands not yet written out, which several tests clear and compare
// directly.
class HpglTest : public PlotFixture {
  protected:
    void openPlan(int32_t scale = 1000) {
        TLV::DRAW.plotPage.paperLength = 263.0f;
        TLV::DRAW.plotPage.paperWidth = 200.0f;
        plotOn(TLV::kDeviceHpgl, TLV::WorldWindow{1000.0, 1100.0, 2000.0, 2050.0}, scale, "plan.tlv");
        int32_t status = -1;
        TLV::GRAOPIWS(0, status);
        // A failed ASSERT here only leaves openPlan(); the calling test runs on.
        ASSERT_EQ(status, 0);
    }
    // The plot must be ended with GRASTP() before the file is read. The status check is an EXPECT,
    // so the bytes still come back for the caller's own checks.
    std::string close() {
        TLV::GRASTP();
        EXPECT_EQ(PLOTDEV::HPGLDEV.status, 0);
        return readText(file("plan.gl2"));
    }
    std::vector<Command> parsed(const std::string& bytes) {
        std::vector<std::string> problems;
        auto c = parse(bytes, &problems);
        // problems.front() is evaluated only when the expectation fails, so an empty list is never
        // read.
        EXPECT_TRUE(problems.empty()) << problems.front();
        return c;
    }
    // Returns the first command of that name, or null. The pointer points into c, so c must
    // outlive any use of it.
    static const Command* find(const std::vector<Command>& c, const std::string& name) {
        for (const Command& k : c)
            if (k.name == name) return &k;
        return nullptr;
    }
};

TEST_F(HpglTest, SetUpOfAPrinterPlotWorkedByHand) {
    openPlan();
    const std::string bytes = close();
    const auto rec = records(bytes);
    ASSERT_GE(rec.size(), 6u);
    EXPECT_EQ(rec[0], "\x1b%-12345X@PJL");
    EXPECT_EQ(rec[2], "@PJL SET PAPER=A4");
    // The literal is split after \x1b because E is a hex digit and would otherwise join the
    // escape. The 23 characters end just after IN.
    EXPECT_EQ(rec[4].substr(0, 23), "\x1b" "E\x1b%0BBP1,\"plan.gl2\" IN");
    const auto c = parsed(bytes);
    ASSERT_NE(find(c, "IP"), nullptr);
    // HP-GL units are 0.025 mm, 40 to the millimetre. 6240 - 1760 = 4480 units is 112 mm, and SC
    // spans 112 user units (-6 to 106), so one user unit is 1 mm at 1:1000. The frame's middle,
    // (4000, 5260), is 100 mm and 131.5 mm: half the paper width of 200 and half the length of
    // 263.
    EXPECT_EQ(find(c, "IP")->params, "1760,4020,6240,6500");
    EXPECT_EQ(find(c, "SC")->params, "-6,106,-6,56");
    EXPECT_EQ(find(c, "NP")->params, "90");
    // Pen 8, orange (255, 153, 0), among the 89 pen colours.
    EXPECT_NE(bytes.find("PC8,255,153,  0"), std::string::npos);
    EXPECT_EQ(rec.back(), "PUSP0PGRP0;\x1b" "E");
}

// The first bytes of a printer's file: on A3 and A4 the PJL job header
// (paper by its PJL name) before the PCL reset and the entry into HP-GL/2;
// on A0 to A2, which an office printer has no tray for, the file starts
// with the PCL reset itself, as a plotter's does. No header names an
// orientation: the plot turns itself on its page (RO90 when rotated), in
// both orientations the same header. hp2xx reads each file.
TEST_F(HpglTest, APrintersFileStartsWithItsJobHeaderOnA3AndA4) {
    ASSERT_TRUE(onPath("hp2xx"));
    const std::string pcl = "\x1b" "E\x1b%0BBP1,\"plan.gl2\"";
    const std::string pjl = "\x1b%-12345X@PJL\r\n@PJL SET PAPERTRAY=AUTO\r\n@PJL SET PAPER=";
    struct Case {
        int32_t paper;
        bool rotate;
        std::string start;
    };
    for (const Case& c : {Case{4, false, pjl + "A4\r\n@PJL ENTER LANGUAGE=PCL\r\n" + pcl},
                          Case{4, true, pjl + "A4\r\n@PJL ENTER LANGUAGE=PCL\r\n" + pcl},
                          Case{3, false, pjl + "A3\r\n@PJL ENTER LANGUAGE=PCL\r\n" + pcl},
                          Case{0, false, pcl}, Case{0, true, pcl}, Case{2, true, pcl}}) {
        SCOPED_TRACE(std::to_string(c.paper) + (c.rotate ? " rotated" : ""));
        // HPGLSET is global and keeps its values between passes, so each pass sets all four fields
        // before openPlan().
        PLOTDEV::HPGLSET.plotter = false;
        PLOTDEV::HPGLSET.printer = true;
        PLOTDEV::HPGLSET.paperFormat = c.paper;
        PLOTDEV::HPGLSET.rotate = c.rotate;
        openPlan();
        const std::string bytes = close();
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
        EXPECT_EQ(bytes.find("ORIENTATION"), std::string::npos);
        // The parsed vector is a temporary, so the pointer may only be compared with null here,
        // not followed.
        EXPECT_EQ(find(parsed(bytes), "RO") != nullptr, c.rotate);
        const int rc = runCaptured({"hp2xx", "-q", "-m", "eps", "-f", file("plan_hp2xx.eps"), file("plan.gl2")},
                                   file("hp2xx.txt"));
        EXPECT_EQ(rc, 0) << readText(file("hp2xx.txt"));
        EXPECT_GT(std::filesystem::file_size(file("plan_hp2xx.eps")), 0u);
        // Removed so that a later pass cannot succeed on the EPS file of an earlier one.
        std::filesystem::remove(file("plan_hp2xx.eps"));
    }
}

TEST_F(HpglTest, PlotterJobHeaderAndCopies) {
    PLOTDEV::HPGLSET.plotter = true;
    PLOTDEV::HPGLSET.printer = false;
    PLOTDEV::HPGLSET.paperFormat = 5;
    PLOTDEV::HPGLSET.cutWidth = 1000;
    PLOTDEV::HPGLSET.cutHeight = 800;
    PLOTDEV::HPGLSET.plots = 12;
    openPlan();
    const auto rec = records(close());
    // At 720 units to the inch, 29310 is 1034 mm and 22961 is 810 mm: the cut width of 1000 plus
    // 34, and the cut height of 800 plus 10.
    EXPECT_EQ(rec[2], "@PJL SET PAPERLENGTH = 29310");
    EXPECT_EQ(rec[3], "@PJL SET PAPERWIDTH = 22961");
    ASSERT_GE(rec.size(), 4u);
    // RP counts the repeats after the first plot, so 12 plots give RP11. The trailer is indexed
    // from the end because the number of drawing records before it may change.
    EXPECT_EQ(rec[rec.size() - 4], "PUSP0PGRP11;\x1b" "E");
    EXPECT_EQ(rec[rec.size() - 2], "@PJL SET PRINTAREA = INKEDAREA");
    EXPECT_EQ(rec.back(), "\x1b%-12345X@PJL EOJ");
}

TEST_F(HpglTest, NumberTextsAndTheCommandWriter) {
    struct Case {
        double v;
        const char* text;
    };
    // Values near zero become a plain 0 without a sign, while -0.125 keeps its three decimals.
    // 100000.4 loses its fraction and gets a leading blank; 123456789 gets none.
    for (const Case& c : {Case{0.004, "0"}, Case{-0.004, "0"}, Case{99998.5, "99998.5"}, Case{100000.4, " 100000"},
                          Case{0.5, "0.5"}, Case{2, "2"}, Case{-0.125, "-0.125"}, Case{123456789.0, "123456789"}})
        EXPECT_EQ(PLOTDEV::GRHDTOC(c.v), c.text) << c.v;
    openPlan();
    // Drops the set-up commands still pending, so the expected strings start with the first
    // command written below.
    PLOTDEV::HPGLDEV.line.clear();
    PLOTDEV::GRHWRT("PW.25");
    PLOTDEV::GRHWRT("PW1.0");
    // A pen width directly after a pending one replaces it, as the first would have no effect.
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "PW1.0");
    PLOTDEV::GRHWRT("123,456,");
    PLOTDEV::GRHWRT("789,10PU");
    // Commands are joined with a blank, but text after a trailing comma continues the parameter
    // list and is appended directly.
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "PW1.0 123,456,789,10PU");
    PLOTDEV::HPGLDEV.line = std::string(990, 'X');
    PLOTDEV::GRHWRT(std::string(40, 'Y'));
    // 990 + 40 characters do not fit in one record, so the X text is written out and the line
    // starts again with the Y text alone.
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, std::string(40, 'Y'));
    PLOTDEV::GRHMESS();
    const auto rec = records(close());
    EXPECT_NE(std::find(rec.begin(), rec.end(), std::string(990, 'X')), rec.end());
    const auto marker = std::find(rec.begin(), rec.end(), "MG(;)");
    ASSERT_NE(marker, rec.end());
    // GRHMESS() writes out the pending line before its own record, and the pen is selected again
    // after it.
    EXPECT_EQ(*(marker - 1), std::string(40, 'Y'));
    EXPECT_EQ((marker + 1)->substr(0, 3), "SP1");
}

TEST_F(HpglTest, PensWidthsAndFills) {
    openPlan(10000);
    PLOTDEV::HPGLDEV.line.clear();
    TLV::GRACOL(1);   // the pen the set-up selected: nothing
    TLV::GRACOL(93);  // no such pen: nothing
    TLV::GRACOL(0);
    TLV::GRALPW(1.0f);  // the width the set-up selected
    TLV::GRALPW(0.4f);
    TLV::GRALPW(0.6f);
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "SP0 PW.18");
    PLOTDEV::HPGLDEV.line.clear();
    TLV::DRAW.clipping = true;
    const std::array<double, 5> rx{1010, 1020, 1020, 1010, 1010}, ry{2010, 2010, 2020, 2020, 2010};
    TLV::GRAPFL(rx, ry, 5, 4, 0, 0);  // an axis-parallel rectangle: PA and RA
    // User coordinates are offsets from the window corner (1000, 2000), so 1010, 2010 becomes
    // 10,10 and the opposite corner 20,20.
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "SP4 PA10,10 RA20,20");
    PLOTDEV::HPGLDEV.line.clear();
    TLV::GRAPFL(rx, ry, 5, 3, 45, 0);  // shaded: pen 35
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "SP35 PA10,10PM0PD 20,10,20,20,10,20,10,10PM2 FPPU");
    PLOTDEV::HPGLDEV.line.clear();
    // The two corners come in descending order, yet the polygon starts at 10,10. The fill sets its
    // own hatch and pen width, then restores both with FT and PW.18.
    TLV::GRAFILI(std::array<double, 2>{1020, 1010}, std::array<double, 2>{2020, 2010}, 5, 6);
    EXPECT_EQ(PLOTDEV::HPGLDEV.line,
              "SP5 PW.13 PA10,10PM0PD 20,10,20,20,10,20,10,10PM2 FT4,10,45FPEPPU FT PW.18");
    close();
}

TEST_F(HpglTest, TextsAndTheirConversion) {
    std::string out;
    // Here f6 and df are the Latin-1 codes of o umlaut and sharp s; below, 94 and e1 are their DOS
    // codes. Both map to | and ~, the places of these letters in the German 7-bit set.
    PLOTDEV::GRHTXTDT("Gr\xf6\xdf" "e\\", out);
    EXPECT_EQ(out, "Gr|~e/");
    PLOTDEV::GRHTXTDT("Gr\x94\xe1" "e", out);
    EXPECT_EQ(out, "Gr|~e");
    openPlan(100);
    PLOTDEV::HPGLDEV.line.clear();
    TLV::GRATXTH(0.35f);
    // SI takes centimetres: the width is 0.6 of the height, 0.35 * 0.6 = 0.21. Symbol set 39 in SD
    // is the German one that the conversion above writes for.
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "SI0.210,0.350SD1,39,6,0SL");
    PLOTDEV::HPGLDEV.line.clear();
    TLV::GRATXT(1010.0, 2010.0, 0.35f, 0.3f, 1.5707964f, 'A', 5);
    EXPECT_EQ(PLOTDEV::HPGLDEV.line, "SP5 DI0,1 LO11PA10.087,10 LBA\x03PU");
    // Also discards the label A before it reaches the file, which is why the first LB found after
    // close() is Abc.
    PLOTDEV::HPGLDEV.line.clear();
    TLV::GRATXTP(1050.0, 2025.0, 0.0f, -5, "\"Abc\"", 2);
    const std::string line = PLOTDEV::HPGLDEV.line;
    EXPECT_NE(line.find("TR0"), std::string::npos);
    // The quotes around the text are not plotted, and ETX ends the label.
    EXPECT_NE(line.find("LO18PA50,25 LBAbc\x03PU"), std::string::npos) << line;
    const auto c = parsed(close());
    ASSERT_NE(find(c, "LB"), nullptr);
    EXPECT_EQ(find(c, "LB")->params, "Abc");
}

TEST_F(HpglTest, RasterDotsInGroupsOf32) {
    openPlan();
    std::vector<double> x, y;
    for (int i = 0; i < 33; ++i) {
        x.push_back(1001.0 + 2.0 * i);
        y.push_back(2010.0);
    }
    x.push_back(1000.0);  // on the border: left out
    y.push_back(2010.0);
    TLV::GRAPIXEL(static_cast<int32_t>(x.size()), x, y, 3);
    const auto rec = records(close());
    const auto start = std::find_if(rec.begin(), rec.end(), [](const std::string& r) {
        return r.find("SM.SI.05,.05PA") != std::string::npos;
    });
    ASSERT_NE(start, rec.end());
    // The x offsets 1 to 63 in steps of 2 make 32 dots. The 33rd, at 65, goes into a record of its
    // own, and the border dot appears in neither.
    EXPECT_EQ(*(start + 1), "   1.0,  10.0,   3.0,  10.0,   5.0,  10.0,   7.0,  10.0,   9.0,  10.0,  11.0,  10.0,  13.0,  "
                            "10.0,  15.0,  10.0,  17.0,  10.0,  19.0,  10.0,  21.0,  10.0,  23.0,  10.0,  25.0,  10.0,  "
                            "27.0,  10.0,  29.0,  10.0,  31.0,  10.0,  33.0,  10.0,  35.0,  10.0,  37.0,  10.0,  39.0,  "
                            "10.0,  41.0,  10.0,  43.0,  10.0,  45.0,  10.0,  47.0,  10.0,  49.0,  10.0,  51.0,  10.0,  "
                            "53.0,  10.0,  55.0,  10.0,  57.0,  10.0,  59.0,  10.0,  61.0,  10.0,  63.0,  10.0,");
    EXPECT_EQ(*(start + 2), "  65.0,  10.0,");
    EXPECT_EQ(*(start + 3), "PU,SM;");
}

// A whole plot through the drawing interface: the reader rebuilds the
// drawn polylines in user units (offsets from the plan's corner), and
// hp2xx converts the file.
TEST_F(HpglTest, ReaderRebuildsTheDrawnLines) {
    openPlan();
    TLV::GRACOL(2);
    TLV::GRALPW(3.0f);
    TLV::GRAPL(4, std::array<double, 4>{1010, 1020, 1020.0004, 1030}, std::array<double, 4>{2005, 2015, 2015.0004, 2005});
    // The way back over the same line must survive as a third point.
    TLV::GRAPL(3, std::array<double, 3>{1040, 1090, 1040}, std::array<double, 3>{2040, 2040, 2040});
    TLV::DRAW.charHeight = 2.0f;
    TLV::GRAMAR(1050.0, 2025.0, 6, 3);
    TLV::GRAPLU(2, std::array<double, 2>{1000, 1100}, std::array<double, 2>{2001, 2001});
    TLV::GRATXTP(1050.0, 2010.0, 0.0f, 8, "Brunnen 1", 1);
    PLOTDEV::GRHMESS();
    const std::string bytes = close();
    const auto c = parsed(bytes);
    const auto lines = drawnLines(c);
    using L = std::vector<std::pair<double, double>>;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], (L{{10, 5}, {20, 15}, {30, 5}}));  // the point within 0.001 left out
    EXPECT_EQ(lines[1], (L{{40, 40}, {90, 40}, {40, 40}}));
    // The marker is a closed diamond reaching 2 units, the character height, to each side of (50,
    // 25).
    EXPECT_EQ(lines[2], (L{{48, 25}, {50, 27}, {52, 25}, {50, 23}, {48, 25}}));
    EXPECT_EQ(lines[3], (L{{0, 1}, {100, 1}}));
    // Skipping only here lets the reader's checks above run without hp2xx.
    if (!onPath("hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
    const std::string out = file("hp2xx.txt");
    const int rc = runCaptured({"hp2xx", "-q", "-m", "eps", "-f", file("plan_hp2xx.eps"), file("plan.gl2")}, out);
    EXPECT_EQ(rc, 0) << readText(out);
    EXPECT_TRUE(std::filesystem::exists(file("plan_hp2xx.eps"))) << readText(out);
}

TEST_F(HpglTest, FailuresLeaveNoFile) {
    writeContent(file("plan.gl2"), "old plot");
    // openPlan() and close() expect status 0, so the plot is driven directly here and its status
    // returned after GRASTP().
    expectFailedWriteKeepsFile("HP-GL/2 plot", file("plan.gl2"), 8000, [&] {
        plotOn(TLV::kDeviceHpgl, TLV::WorldWindow{0, 100, 0, 50}, 1000, "plan.tlv");
        int32_t opened = -1;
        TLV::GRAOPIWS(0, opened);
        // Even at four characters a point (0,0,) 3000 points make 12000 bytes, more than the 8000
        // passed above. Neighbouring points lie at least 1 apart, so none is dropped as too close.
        std::vector<double> x(3000), y(3000);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<double>(i % 100);
            y[i] = static_cast<double>(i % 50);
        }
        TLV::GRAPL(static_cast<int32_t>(x.size()), x, y);
        TLV::GRASTP();
        return PLOTDEV::HPGLDEV.status;
    });
}

}  // namespace
