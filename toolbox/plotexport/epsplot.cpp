/*
 * Writes maps, diagrams and time graphs as EPS. Maps hand a table of callbacks to exportMap;
 * diagrams and time graphs run through exportDiagram, which knows its device just by the record it
 * is given. There readDiagramHead takes titles, limits and units from the block, the questions
 * receive them, drawDiagram picks the drawing routine, and the file is closed and reported. The
 * answers live in EXPORT.eps, and epsState must copy them to the device before drawing starts.
 */
#include "epsplot.h"
#include "toolbox/plotdev/plot_output.h"

#include <algorithm>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/util/tlv_axis.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/display/graphic_arrays.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/greprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoques.h"
#include "toolbox/display/isoshud.h"
#include "toolbox/display/isoshug.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"

namespace PLOTEXPORT {

namespace {

// Length of each of the two work arrays that drawDiagram allocates; the same count goes along with
// them, so the two must agree.
constexpr int32_t kLabelSlots = 100000;

bool startsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

// The title of an axis line: 32 characters from column 7, or from column 8
// when column 7 is blank.
std::string axisTitle(const std::string& line, size_t width) {
    // Callers pass lines fitted to 72 characters, so index 6 exists. "*ydim: m" and "*ydim:m" both
    // give "m", filled up to the width.
    const size_t from = line[6] == ' ' ? 7 : 6;
    return FIXEDTEXT::fit(line.substr(from), width);
}

// The number a frame's text begins with, 0 when it begins with none.
float leadingNumber(std::string text) {
    // A result of 0 does not tell a text that says 0 from one without a number.
    float value = 0.0f;
    int32_t flag = 0;
    TLV::GEOREA(text, value, flag);
    return flag == 0 ? value : 0.0f;
}

// The EPS device state from the EPS plot settings: paper, rotation, the
// options "Write page" (the page size request) and "Centre plot".
void epsState(const PlotSettings& s) {
    // Values outside the range are pulled in, so a format of 7 becomes 5 and 0 copies become 1.
    // The negative format that means Cancel has to be caught before this, or it would count as
    // format 0.
    PLOTDEV::EPSSET.paperFormat = std::clamp(s.paperFormat, 0, 5);
    PLOTDEV::EPSSET.rotate = s.rotate;
    PLOTDEV::EPSSET.fixedPaper = s.option2;
    PLOTDEV::EPSSET.copies = std::max(s.copies, 1);
    TLV::DRAW.plotPage.pageSetup = s.option1;
    TLV::DRAW.plotPage.paperLength = static_cast<float>(s.paperWidth);
    TLV::DRAW.plotPage.paperWidth = static_cast<float>(s.paperHeight);
}

bool epsBeforeDraw(const ExportBlock&, int32_t& status) {
    epsState(EXPORT.eps);
    status = 0;
    return true;
}

void epsAbandon() {
    // A plot that failed on its way leaves no file: the device gives up
    // its file at the close.
    if (PLOTDEV::EPSDEV.file.isOpen()) {
        // Set before GRESTP, because the close goes by this status when it decides to give the
        // file up.
        PLOTDEV::EPSDEV.status = 20;
        PLOTDEV::GRESTP();
    }
}

bool epsFailed() {
    return PLOTDEV::EPSDEV.status != 0;
}

}  // namespace

const MapExportDevice& epsDevice() {
    // Built once, on the first call. The settings pointer leads to EXPORT.eps itself, the same
    // record epsBeforeDraw reads. The null entries are steps EPS does without: before the
    // questions, after them and after the close.
    static const MapExportDevice d{
        TLV::kDeviceEps, "epsplot", &EXPORT.eps, nullptr, nullptr, epsBeforeDraw, epsAbandon, epsFailed, nullptr, true};
    return d;
}

void EPSPLOT(const ExportBlock& block, float& exaggeration, int32_t& status) {
    exportMap(epsDevice(), block, exaggeration, status);
}

// Reads the first element as the frame, then the comment lines, then the Z frame if a Z title was
// found. Both reads overwrite block.x and block.y. On false the status is positive and the message
// has been dealt with, so the caller just returns.
bool readDiagramHead(const ExportBlock& block, bool time, DiagramHead& head, const char* routine, int32_t& status) {
    status = 0;
    head.yTitle.assign(32, ' ');
    head.zTitle.assign(32, ' ');
    head.dTitle = time ? EXPORT.timeUnit : EXPORT.diagramDTitle;
    head.timeLine = false;
    head.origin = 0.0;
    std::span<const double> xs = block.xs.first(static_cast<size_t>(block.capacity));
    std::span<const double> ys = block.ys.first(static_cast<size_t>(block.capacity));
    int32_t position = 0;
    TLV::BlockElement element{.text = std::string(32, ' ')};
    auto& [np, pen, value, first, second, kind, text] = element;
    TLV::ISOBLKRD(xs, ys, position, element, block.x, block.y, 5, status);
    if (status > 0) {
        CATERR(routine);
        return false;
    }
    // Has to come before the tests below, which compare with lower-case letters only.
    UNCAPSLK(text);
    head.text = text;
    // Only a frame text that begins with neither "o" nor "i" is read as a number; for those two
    // firstValue stays 0.
    const int32_t mode = text[0] == 'o' ? 3 : text[0] == 'i' ? 2 : 1;
    TLV::DRAW.plotPage.coordinateFrameMode = mode;
    TLV::BLOCK.frameMark = mode;
    head.firstValue = mode == 1 ? leadingNumber(text) : 0.0f;
    head.secondValue = 0.0f;
    const TLV::LineFileTables& c = TLV::LINEFILES;
    // Only the first five comment lines count, and order matters: an axis line "*xdim:" or
    // "*tdim:" blanks the Y and Z titles, so "*ydim:" and "*zdim:" must follow it.
    for (int32_t k = 0; k < std::min<int32_t>(c.comments, 5); ++k) {
        const std::string line = FIXEDTEXT::fit(c.comment[static_cast<size_t>(k)], 72);
        if (!time && startsWith(line, "*xdim:")) {
            head.yTitle.assign(32, ' ');
            head.zTitle.assign(32, ' ');
            head.dTitle = axisTitle(line, 32);
        } else if (time && startsWith(line, "*tdim:")) {
            head.yTitle.assign(32, ' ');
            head.zTitle.assign(32, ' ');
            head.timeLine = true;
            std::string unit = axisTitle(line, 4);
            // Keeps the start of a date out of a one-letter unit: "*tdim: k 01.01.1990" first
            // gives "k 01", then "k" and three blanks, which windowCalendarAxis recognises.
            if (unit[1] == ' ') unit[2] = unit[3] = ' ';
            head.dTitle = unit;
            head.origin = 0.0;
            // In "*tdim: k 01.01.1990" the search from index 8 finds the date at index 9 and takes
            // ten characters. Without a date beginning by index 19 the origin stays 0.
            if (line[6] == 'k' || line[7] == 'k') {
                const size_t from = line.find_first_not_of(' ', 8);
                if (from != std::string::npos && from <= 19) {
                    std::string date = line.substr(from, 10);
                    double t = 0.0;
                    GEODAD(date, t, 1);
                    head.origin = t;
                }
            }
        } else if (startsWith(line, "*ydim:")) {
            head.yTitle = axisTitle(line, 32);
        } else if (startsWith(line, "*zdim:")) {
            head.zTitle = axisTitle(line, 32);
        } else if (startsWith(line, "*title:") || startsWith(line, "*titel:")) {
            TLV::BLOCK.title = FIXEDTEXT::fit(line.substr(line[7] == ' ' ? 8 : 7), 64);
        }
    }
    // A time graph cannot do without its "*tdim:" line. The status is forced positive, so the
    // caller sees a failure whatever CATMESS returned.
    if (time && !head.timeLine) {
        const std::string name = FIXEDTEXT::trimRight(block.graphic);
        CatValues v;
        v.a(name.substr(0, std::min<size_t>(name.size(), 64)), 64);
        CATMESS("GRAPHIK", 380, v, status);
        if (status <= 0) status = 1;
        CATERR(routine);
        return false;
    }
    // Kept for the next call: a diagram without an "*xdim:" line takes over the last title. A time
    // graph has brought its own unit by this point.
    if (time)
        EXPORT.timeUnit = head.dTitle;
    else
        EXPORT.diagramDTitle = head.dTitle;
    // These limits must be taken before the Z frame is read, since that read reuses block.x and
    // block.y.
    double d0 = 1e38, d1 = -1e38, y0 = 1e38, y1 = -1e38, z0 = 1e38, z1 = -1e38;
    const int32_t n = std::min(np, 5);
    for (int32_t k = 0; k < n; ++k) {
        d0 = std::min(d0, block.x[static_cast<size_t>(k)]);
        d1 = std::max(d1, block.x[static_cast<size_t>(k)]);
        y0 = std::min(y0, block.y[static_cast<size_t>(k)]);
        y1 = std::max(y1, block.y[static_cast<size_t>(k)]);
    }
    float zstep = 0.0f;
    // Without a Z title no second element is read, and z0 and z1 keep their start values.
    if (FIXEDTEXT::trimRight(head.zTitle).size() > 0) {
        TLV::BlockElement zAxis{.text = std::string(32, ' ')};
        TLV::ISOBLKRD(xs, ys, position, zAxis, block.x, block.y, 5, status);
        const std::string& ztext = zAxis.text;
        if (status > 0) {
            CATERR(routine);
            return false;
        }
        // The Z frame is marked by its text or, as in the hydrograph sheets,
        // by the axis layer it lies in.
        const bool zLayer = FIXEDTEXT::trimRight(TLV::BLOCK.layer) == "\x1Bz";
        if ((ztext.size() >= 2 && ztext[0] == '\x1B' && ztext[1] == 'z') || zLayer) {
            for (int32_t k = 0; k < std::min(zAxis.np, 5); ++k) {
                z0 = std::min(z0, block.y[static_cast<size_t>(k)]);
                z1 = std::max(z1, block.y[static_cast<size_t>(k)]);
            }
        }
        // The two-character mark is cut off before the number is read, so ESC, "z", "0.5" gives
        // 0.5. Only diagrams take it as the Z step; time graphs start with 0.
        head.secondValue = leadingNumber(ztext.size() > 2 && ztext[0] == '\x1B' ? ztext.substr(2) : ztext);
        if (!time) zstep = head.secondValue;
    }
    const bool yBlank = FIXEDTEXT::trimRight(head.yTitle).empty();
    const bool zBlank = FIXEDTEXT::trimRight(head.zTitle).empty();
    DiagramAxes& a = head.axes;
    a = DiagramAxes{};
    a.xmin = static_cast<float>(d0);
    a.xmax = static_cast<float>(d1);
    // -1.0e38 at both ends marks an axis without a title. Z is marked this way only if Y has a
    // title.
    a.ymin = yBlank ? -1.0e38f : static_cast<float>(y0);
    a.ymax = yBlank ? -1.0e38f : static_cast<float>(y1);
    a.zmin = zBlank && !yBlank ? -1.0e38f : static_cast<float>(z0);
    a.zmax = zBlank && !yBlank ? -1.0e38f : static_cast<float>(z1);
    a.zstep = zstep;
    // A time graph without a Y title gets 0 to 0 in place of the mark.
    if (time && yBlank) a.ymin = a.ymax = 0.0f;
    return true;
}

// Chooses one of four routines, by diagram or time graph and by whether there is a Z title. The
// label arrays last only for this call.
void drawDiagram(const ExportBlock& block, bool time, DiagramHead& head, double xmax, double ymax, int32_t& status) {
    answerStartingMenuChoice();
    std::vector<double> lx(kLabelSlots), ly(kLabelSlots);
    DiagramAxes& a = head.axes;
    DISPLAY::Window frame{0.0, xmax, 0.0, ymax};
    const bool zBlank = FIXEDTEXT::trimRight(head.zTitle).empty();
    TLV::setGraphicFileName(FIXEDTEXT::fit(block.file, 256));
    const DISPLAY::GraphicArrays g{block.file, block.xs, block.ys, block.capacity, lx, ly, kLabelSlots,
                                   block.x, block.y, block.maxPoints, {}, {}, 0};
    if (!time) {
        a.xTitle = head.dTitle;
        a.yTitle = head.yTitle;
        a.zTitle = head.zTitle;
        if (zBlank)
            DISPLAY::ISOSHUE(g, frame, a, status);
        else
            DISPLAY::ISOSHUD(g, frame, a, status);
        // The head's texts are its own: the record keeps no views of them.
        a.xTitle = a.yTitle = a.zTitle = {};
        return;
    }
    // This record is local to the call, so no titles need clearing afterwards as they do for
    // diagrams.
    const DISPLAY::TimeAxes axes{head.origin, a.xmin, a.xmax,  a.ymin,      a.ymax,      a.ystep,
                                 a.zmin,      a.zmax, a.zstep, head.dTitle, head.yTitle, head.zTitle};
    if (zBlank)
        DISPLAY::ISOSHUP(g, frame, axes, status);
    else
        DISPLAY::ISOSHUG(g, frame, axes, status);
}

// Acts on the unit "k" alone. It must run before ISOQUESG, which is handed the origin and the
// limits.
void windowCalendarAxis(DiagramHead& head) {
    if (FIXEDTEXT::trimRight(head.dTitle) == "k") TLV::calendarTimeLimits(head.origin, head.axes.xmin, head.axes.xmax);
}

void exportDiagram(const DiagramExportDevice& d, const ExportBlock& block, bool time, int32_t& status) {
    PLOTDEV::forgetWriteError();
    const char* routine = time ? d.timeRoutine : d.diagramRoutine;
    DiagramHead head;
    if (!readDiagramHead(block, time, head, routine, status)) return;
    PlotSettings& s = *d.settings;
    TimeGraphSize size;
    if (time) windowCalendarAxis(head);
    if (time)
        ISOQUESG(block.file, head.origin, head.axes, head.dTitle, head.yTitle, head.zTitle, s, size, status);
    else
        ISOQUESD(block.file, head.axes, head.dTitle, head.yTitle, head.zTitle, s, status);
    if (status > 0) return CATERR(routine);
    if (s.paperFormat < 0) return;  // Cancel: nothing drawn, nothing written
    // Set after the Cancel test, so a cancelled export leaves the drawing scale and device
    // unchanged here.
    TLV::DRAW.plotScale = EXPORT.scale;
    TLV::DRAW.device = d.device;
    // Diagrams have a fixed frame, 30000 high and 45000 wide, or 40000 wide when labelOrLegend()
    // holds; a time graph takes the size passed to ISOQUESG.
    const double xmax = time ? size.length : (labelOrLegend() ? 40000.0 : 45000.0);
    const double ymax = time ? size.height : 30000.0;
    {
        // The page object ends with this block, before the plot is abandoned or closed. The device
        // state is set inside it, ahead of the drawing.
        const ExportPage page(EXPORT.scale, EXPORT.letterHeight);
        d.beforeDraw(s, time, size);
        drawDiagram(block, time, head, xmax, ymax, status);
    }
    if (status > 0) {
        d.abandon();
        return CATERR(routine);
    }
    TLV::GRASTP();
    // The device is asked for failure only after GRASTP, so an error while closing counts too.
    reportSaved(block.file, d.writeFailed(), status);
    if (status > 0) return CATERR(routine);
    if (d.afterSaved != nullptr) d.afterSaved(s, time);
    status = 0;
}

namespace {

// "Centre plot" always, "Write page" not on A4 (diagrams), set again after
// a saved diagram.
void epsDiagramState(PlotSettings& s, bool time, const TimeGraphSize&) {
    // s is EXPORT.eps itself, so these changes outlast the export. They must precede epsState,
    // which copies the options to the device.
    s.option2 = true;
    if (s.paperFormat == 4 && !time) s.option1 = false;
    epsState(s);
}
void epsDiagramSaved(PlotSettings& s, bool) {
    s.option1 = true;
}

const DiagramExportDevice& epsDiagramDevice() {
    // One record serves both kinds; the time flag selects the routine name used in messages.
    static const DiagramExportDevice d{TLV::kDeviceEps, "epsplod", "epsplog", &EXPORT.eps, epsDiagramState,
                                       epsDiagramSaved,  epsAbandon, epsFailed};
    return d;
}

}  // namespace

const DiagramExportDevice& epsTimeDevice() {
    return epsDiagramDevice();
}

void EPSPLOD(const ExportBlock& block, int32_t& status) {
    exportDiagram(epsDiagramDevice(), block, false, status);
}

void EPSPLOG(const ExportBlock& block, int32_t& status) {
    exportDiagram(epsDiagramDevice(), block, true, status);
}

}  // namespace PLOTEXPORT
