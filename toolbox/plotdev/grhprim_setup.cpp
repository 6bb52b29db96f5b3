// The HP-GL/2 device: opening, command writer, number texts, pens, the join
// marker and the end of the plot.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "grhprim.h"
#include "plotdev_common.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace PLOTDEV {

// Outlives the single plot; resetHpgl puts the defaults back.
HpglSettings HPGLSET;
// One shared device state, so one HP-GL/2 plot can be open at a time.
HpglDevice HPGLDEV;

namespace {

constexpr size_t kLine = 1024;

// A failure stays in the status until the next opening or reset. It makes GRHSTP discard the file,
// and callers test it before they write on.
void record(std::string_view text) {
    if (!HPGLDEV.file.line(text)) HPGLDEV.status = 20;
}

std::string numberText(double v) {
    // Tiny values of either sign become a plain 0.
    if (std::fabs(v) < 0.005) return "0";
    // Large values lose their decimals and are rounded: 123456.5 becomes 123457, with one leading
    // blank to fill seven columns.
    if (v > 99999.0) {
        // Seven columns; a value of more digits gets the columns it needs.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%7.0f", std::floor(v + 0.5));
        return buffer;
    }
    std::string t;
    ISOENCOD(static_cast<float>(v), t);
    return FIXEDTEXT::trimRight(t);
}

}  // namespace

std::string GRHITOC(int32_t value) {
    return std::to_string(value);
}

std::string GRHRTOC(float value) {
    return numberText(static_cast<double>(value));
}

std::string GRHDTOC(double value) {
    return numberText(value);
}

std::string GRHXTOC(double x) {
    // The corner is subtracted in double before the value is narrowed to float. Near 4500000 a
    // float moves in steps of 0.5, so narrowing first would lose the decimals of large world
    // coordinates.
    return numberText(static_cast<double>(static_cast<float>(x - TLV::DRAW.plan.xmin)));
}

std::string GRHYTOC(double y) {
    return numberText(static_cast<double>(static_cast<float>(y - TLV::DRAW.plan.ymin)));
}

void GRHWRT(std::string_view command) {
    HpglDevice& d = HPGLDEV;
    const std::string cmd(trimmed(command));
    std::string& line = d.line;
    const size_t b = line.size(), g = cmd.size();
    // The marker has to stand alone, so the pending line goes out first and the marker follows
    // directly, without passing through the line buffer.
    if (cmd == "MG(;)") {
        if (d.status == 0 && b > 0) record(line);
        if (d.file.isOpen() && !d.file.line(cmd)) d.status = 20;
        line.clear();
        return;
    }
    if (b == 0) {
        // A pen width that follows another with nothing drawn between replaces it: a line ending
        // in PW.13 followed by PW.35 ends in PW.35. This works because the widths sent by GRHLPW
        // and GRHFILI are exactly five characters long.
        line = cmd;
    } else if (b > 4 && cmd.compare(0, 2, "PW") == 0 && line.compare(b - 5, 2, "PW") == 0) {
        // The sum leaves room for the joining blank: 1000 and 23 characters make a line of 1024,
        // while 1000 and 24 start a new line. After a failure the full line is dropped unwritten.
        line.replace(b - 5, 5, cmd.substr(0, 5));
    } else if (b + g >= kLine) {
        if (d.status == 0) record(line);
        line = cmd;
    } else if (line.back() == ',') {
        // A lone comma is a placeholder left in an otherwise empty line and is replaced, while a
        // real trailing comma means that a number list goes on.
        if (b == 1) {
            line = cmd;
        } else {
            line += cmd;
        }
    } else {
        line += ' ';
        line += cmd;
    }
}

void GRHCOL(int32_t colour) {
    TLV::DrawingState& s = TLV::DRAW;
    // Relies on currentColour matching the pen selected in the file; code that writes SP itself
    // must keep the two in step.
    if (colour == s.currentColour) return;
    if (colour == 0) {
        s.currentColour = 0;
        GRHWRT("SP0");
        return;
    }
    // An undefined colour or one outside the range is ignored, and the previous pen stays in use.
    if (colour >= 1 && colour <= 92 && s.defined[static_cast<size_t>(colour)]) {
        s.currentColour = colour;
        GRHWRT("SP" + GRHITOC(colour));
    }
}

void GRHLPW(float width) {
    // Rounds to the nearest width number: 1.6 becomes 2 and selects PW.25. Numbers above 7 share
    // the widest pen, and a negative one is remembered without a command.
    const auto n = static_cast<int32_t>(width + 0.5f);
    TLV::DRAW.lineWidth = n;
    if (n == HPGLDEV.rememberedWidth) return;
    HPGLDEV.rememberedWidth = n;
    if (n < 0) return;
    static constexpr const char* kWidths[8] = {"PW.13", "PW.18", "PW.25", "PW.35", "PW.50", "PW1.0", "PW1.5", "PW2.0"};
    GRHWRT(kWidths[std::min(n, 7)]);
}

void GRHMESS() {
    GRHWRT("MG(;)");
    // Selects the pen again directly after the marker; GRHCOL would skip the command because the
    // current colour has not changed.
    GRHWRT("SP" + GRHITOC(TLV::DRAW.currentColour));
}

void GRHOPIWS(int32_t /*flag*/, int32_t& status) {
    HpglDevice& d = HPGLDEV;
    const HpglSettings& set = HPGLSET;
    TLV::DrawingState& s = TLV::DRAW;
    d.fileName = withExtension(TLV::graphicFileName(), "gl2");
    d.status = 0;
    d.line.clear();
    d.textSetup.clear();
    if (d.fileName.empty() || !d.file.open(d.fileName)) d.status = 20;
    const char esc = '\x1b';
    // The job header must be the first thing in the file and needs a line for each PJL command, so
    // it bypasses GRHWRT, which would join them with blanks.
    if (d.status == 0 && set.printer && (set.paperFormat == 3 || set.paperFormat == 4)) {
        record(std::string(1, esc) + "%-12345X@PJL");
        if (d.status == 0) record("@PJL SET PAPERTRAY=AUTO");
        if (d.status == 0) record(set.paperFormat == 3 ? "@PJL SET PAPER=A3" : "@PJL SET PAPER=A4");
        if (d.status == 0) record("@PJL ENTER LANGUAGE=PCL");
    }
    if (d.status == 0 && set.plotter && (set.paperFormat == 5 || set.paperFormat == 6)) {
        // The cutting frame plus an allowance of 34 mm in length and 10 mm in width, the width
        // capped at 927 mm. Rotation swaps the two sides.
        const int32_t length = (set.rotate ? set.cutHeight : set.cutWidth) + 34;
        const int32_t width = std::min((set.rotate ? set.cutWidth : set.cutHeight) + 10, 927);
        const auto decipoints = [](int32_t mm) {
            // Decipoints are 720 to the inch: 254 mm gives 7200.
            return static_cast<int32_t>(static_cast<float>(mm) * 720.0f / 25.4f + 0.5f);
        };
        char buffer[64];
        record(std::string(1, esc) + "%-12345X@PJL");
        if (d.status == 0) record("@PJL SET PRINTAREA = FULLSIZE");
        std::snprintf(buffer, sizeof buffer, "%6d", decipoints(std::min(length, 100000)));
        if (d.status == 0) record(std::string("@PJL SET PAPERLENGTH =") + buffer);
        std::snprintf(buffer, sizeof buffer, "%6d", decipoints(width));
        if (d.status == 0) record(std::string("@PJL SET PAPERWIDTH =") + buffer);
    }
    const size_t slash = d.fileName.find_last_of('/');
    d.pictureName = (slash == std::string::npos ? d.fileName : d.fileName.substr(slash + 1)).substr(0, 12);
    // Resets the printer and enters HP-GL/2. The trailing comma makes GRHWRT attach the quoted
    // picture name to the BP command without a blank.
    GRHWRT(std::string{esc, 'E', esc} + "%0BBP1,");
    const std::string name = FIXEDTEXT::trimRight(d.pictureName);
    GRHWRT("\"" + (name.empty() ? std::string(" ") : name) + "\"");
    GRHWRT("INNP90PC0,255,255,255");
    // The colour parts run from 0 to 1 in the drawing state and are scaled to 255 and rounded: 0.5
    // becomes 128.
    for (int32_t pen = 1; pen <= 89; ++pen) {
        const auto k = static_cast<size_t>(pen);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "PC%d,%3d,%3d,%3d", pen, static_cast<int>(s.red[k] * 255.0f + 0.5f),
                      static_cast<int>(s.green[k] * 255.0f + 0.5f), static_cast<int>(s.blue[k] * 255.0f + 0.5f));
        GRHWRT(buffer);
    }
    GRHWRT("SP1PW0.18");
    // A new plot starts from the pen, width and fill type the set-up selects.
    s.currentColour = 1;
    s.lineWidth = 1;
    d.rememberedWidth = 1;
    d.fillValue = 0;
    d.shadingPercent = 0;
    s.background = 0;
    s.colourLimit = 92;
    if (d.status == 0) {
        if (set.rotate) GRHWRT("RO90");
        const auto M = static_cast<float>(s.plotScale);
        const TLV::PlotPage& pg = s.plotPage;
        const bool margin = pg.marginFlags[0] || pg.marginFlags[1] || pg.marginFlags[2];
        // Margin around the plan in world units, 7.5 mm on paper with any margin flag set and 6 mm
        // without: 7.5 or 6 units at scale 1000.
        const float L = M * (margin ? 0.0075f : 0.006f);
        s.frameMargin = L;
        // Extra width on the right for the label block, 60 mm on paper plus the margin; the frame
        // flag adds one and a half margins more.
        const float J = s.labelBlockSize != 0 ? 0.06f * M + L : 0.0f;
        const float U = pg.frameFlag ? J + 1.5f * L : J;
        const float S = pg.frameFlag ? L : 0.0f;
        const double dx = s.plan.xmax - s.plan.xmin, dy = s.plan.ymax - s.plan.ymin;
        double G = 0.0, V = 0.0;
        if (set.plotter && set.cutWidth > 0 && set.cutHeight > 0) {
            // The cutting frame in plotter units, 40 to the millimetre: a width of 297 mm becomes
            // 11880.
            GRHWRT("PA0,0EA" + GRHRTOC(40.0f * static_cast<float>(set.cutWidth)) + "," +
                   GRHRTOC(40.0f * static_cast<float>(set.cutHeight)));
            const double w = 0.025 * M;
            G = w;
            // The plot starts 25 mm in from the edge. If it does not fit the frame with that
            // border on both sides, it is centred instead.
            if ((U + 2 * w + 2 * L + dx) * 1000.0 / M > set.cutWidth)
                G = (set.cutWidth * M / 1000.0 - U - 2 * L - dx) / 2.0;
            V = w;
            if ((S + 2 * L + 2 * w + dy) * 1000.0 / M > set.cutHeight)
                V = (set.cutHeight * M / 1000.0 - S - 2 * L - dy) / 2.0;
        } else if (!set.plotter && set.printer) {
            // On a printer the plot is centred on the page, with the sides swapped for rotation; a
            // plot larger than the page starts at the edge.
            double A = pg.paperWidth, B = pg.paperLength;
            if (set.rotate) std::swap(A, B);
            G = std::max(0.0, (A * M / 1000.0 - U - 2 * L - dx) / 2.0);
            V = std::max(0.0, (B * M / 1000.0 - S - 2 * L - dy) / 2.0);
        }
        // World units to plotter units by way of the plot scale: G = 25 at scale 1000 is 25 mm, so
        // 1000 units.
        const double p1x = 40000.0 * G / M, p1y = 40000.0 * V / M;
        const double p2x = p1x + 40000.0 * (U + 2 * L + dx) / M, p2y = p1y + 40000.0 * (2 * L + S + dy) / M;
        GRHWRT("IP" + GRHRTOC(static_cast<float>(p1x)) + "," + GRHRTOC(static_cast<float>(p1y)));
        GRHWRT("," + GRHRTOC(static_cast<float>(p2x)) + "," + GRHRTOC(static_cast<float>(p2y)));
        // Plain case without frame flags: the range is as wide as the IP rectangle is in world
        // units, so a width of 200 with margin 6 runs from -6 to 206 over 212 mm at scale 1000.
        float xlo = -L, ylo = -L;
        double xhi = dx + L + U;
        if (pg.frameFlag) {
            xlo = -3.0f * L;
            xhi = dx - 0.5 * L + U;
        } else if (pg.utmFrame) {
            xlo = -1.25f * L;
            xhi = dx + 0.8 * L + U;
        }
        if (pg.utmFrame) ylo = -1.05f * L;
        const double yhi = dy + L + S;
        GRHWRT("SC" + GRHRTOC(xlo) + "," + GRHDTOC(xhi));
        GRHWRT("," + GRHRTOC(ylo) + "," + GRHDTOC(yhi) + "PU");
    }
    // Handed over before the question below, whose answer has no bearing on the status.
    status = d.status;
    if (set.rasterSwitch) {
        float resolution = HPGLSET.rasterResolution;
        askValue(english() ? "DPI for TIFF-output" : "DPI f\xfcr die TIFF-Ausgabe", 50.0f, 1200.0f, resolution);
        if (resolution == 0.0f) resolution = 300.0f;
        // A cancelled question keeps the resolution in force.
        if (resolution > 0.0f) HPGLSET.rasterResolution = resolution;
    }
}

void GRHSTP() {
    HpglDevice& d = HPGLDEV;
    if (d.status == 0 && !d.line.empty()) record(d.line);
    d.line.clear();
    if (d.status == 0) {
        // RP counts the repeats after the first sheet, so 3 copies are written as RP2.
        const bool one = ERRORLOGMOD::state().programName.substr(0, 8) == "TLVGANGP" || HPGLSET.plots <= 1;
        const std::string page = one ? "PUSP0PGRP0" : "PUSP0PGRP" + std::to_string(HPGLSET.plots - 1);
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the escape.
        record(page + ";\x1b" "E");
        if (d.status == 0 && HPGLSET.paperFormat == 5) {
            record("\x1b%-12345X@PJL");
            if (d.status == 0) record("@PJL SET PRINTAREA = INKEDAREA");
            if (d.status == 0) record("\x1b%-12345X@PJL EOJ");
        }
    }
    // Tested again because the lines just written may have failed too; the target is replaced only
    // by a complete file.
    if (d.status == 0) {
        if (!d.file.commit()) d.status = 20;
    } else {
        d.file.discard();
    }
}

void resetHpgl() {
    // Drops a plot still in progress before the rest of the state is cleared.
    HPGLDEV.file.discard();
    HPGLDEV.fileName.clear();
    HPGLDEV.status = 0;
    HPGLDEV.line.clear();
    HPGLDEV.textSetup.clear();
    HPGLDEV.pictureName.clear();
    HPGLDEV.rememberedWidth = 0;
    HPGLDEV.fillValue = 0;
    HPGLDEV.shadingPercent = 0;
    HPGLSET = HpglSettings{};
}

}  // namespace PLOTDEV
