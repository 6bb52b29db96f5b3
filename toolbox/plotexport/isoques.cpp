#include "isoques.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "dgnplot.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/dialog/getlimits.h"
#include "toolbox/display/display_state.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/store/memory.h"
#include "shpsettings.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/util/file_type.h"

namespace PLOTEXPORT {

namespace {

bool blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The words of the plot questions in the installation's language.
struct Words {
    const char* german;
    const char* english;
    const char* operator()() const { return INSTALL.language == 1 ? english : german; }
};
constexpr Words kLetterHeight{"Schrifth\xF6he in mm", "Character height in mm"};
constexpr Words kDevice{"Ausgabeger\xE4t", "Output device"};
constexpr Words kOrientation{"Bildausrichtung", "Page orientation"};
constexpr Words kPortrait{"Hochformat", "Portrait"};
constexpr Words kLandscape{"Querformat", "Landscape"};
constexpr Words kPaper{"Ausgabeformat", "Paper format"};

// Portrait (1) or landscape (2), the default the one that fits the larger
// plot: landscape with landscapeDefault.
int32_t orientationAsked(bool landscapeDefault) {
    return landscapeDefault ? TLV::ALTERR(kOrientation(), kPortrait(), kLandscape())
                            : TLV::ALTERL(kOrientation(), kPortrait(), kLandscape());
}

// The label block follows the scale while label or legend lines exist;
// without them it is switched off.
void labelValues(int32_t scale) {
    if (labelOrLegend()) {
        TLV::DRAW.labelBlockSize = scale;
        TLV::DRAW.labelBlockWidth = 0.6f * static_cast<float>(scale);
    } else {
        TLV::DRAW.labelBlockSize = 0;
    }
}

// The letter height in mm that a settings dialog proposes from the shared
// pair (1.75 mm before any export).
float letterMillimetres() {
    if (EXPORT.scale <= 0 || !(EXPORT.letterHeight > 0.0f)) return 1.75f;
    return EXPORT.letterHeight / (0.001f * static_cast<float>(EXPORT.scale));
}

// The settings dialog of maps and sections: the DGN settings for "dgn",
// the shapefile settings for "shp" (maps only), the plot settings for the
// others; false on Cancel.
// The dialogs ask the scale of the ground: a map in centimetres shows them
// its window in metres and takes back the scale and letter height in its
// plan units, so that one window has one scale in either unit.
bool settingsDialog(double xmin, double xmax, double ymin, double ymax, float& freeW, float& freeH,
                    std::string& date, PlotSettings& s, std::string_view ext, bool section) {
    int32_t result = -1;
    const double units = std::max(TLV::DRAW.planUnitsPerMetre, 1);
    xmin /= units, xmax /= units, ymin /= units, ymax /= units;
    OPTDLG::PlotQuestions q{.frameWidth = freeW,
                            .frameHeight = freeH,
                            .scale = TLV::groundScale(EXPORT.scale),
                            .characterHeight = letterMillimetres(),
                            .paper = s.paperFormat,
                            .rotated = s.rotate,
                            .plotter = s.plotter,
                            .printer = s.printer,
                            .date = date,
                            .plots = s.copies,
                            .optionA = s.option1,
                            .optionB = s.option2,
                            .save = s.option3};
    const auto dialog = ext == "dgn" ? DGNEXPSETTINGS : ext == "shp" && !section ? SHAPE::GETSHPSETTINGS : OPTDLG::GETISOL;
    dialog(xmin, xmax, ymin, ymax, q, ext, result);
    freeW = q.frameWidth;
    freeH = q.frameHeight;
    EXPORT.scale = TLV::planScale(q.scale);
    s.paperFormat = q.paper;
    s.rotate = q.rotated;
    s.plotter = q.plotter;
    s.printer = q.printer;
    date = q.date;
    s.copies = q.plots;
    s.option1 = q.optionA;
    s.option2 = q.optionB;
    s.option3 = q.save;
    if (result < 0) return false;
    EXPORT.letterHeight = q.characterHeight * static_cast<float>(units);
    return true;
}

// Paper width and height of maps and sections; formats 5 and 6 of maps
// take the free plot dimensions.
void paperOf(PlotSettings& s, float freeW, float freeH, bool section) {
    const int32_t f = s.paperFormat;
    if (f >= 0 && f <= 4) {
        s.paperWidth = kPapers[static_cast<size_t>(f)].width;
        s.paperHeight = kPapers[static_cast<size_t>(f)].height;
    } else if (section && f == 5) {
        s.paperWidth = kSectionStrip.width;
        s.paperHeight = kSectionStrip.height;
    } else if (!section && f >= 5) {
        const bool negative = !(freeW > 0.0f);
        s.paperWidth = static_cast<int32_t>(negative ? std::fabs(freeW) : freeW);
        s.paperHeight = static_cast<int32_t>(negative ? std::fabs(freeH) : freeH);
    }
}

int32_t rounded(float v) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v)));
}

// The letter-height question of diagrams and time graphs, once a run per
// routine; false on Cancel.
bool letterHeight(float& remembered, int32_t scale) {
    if (remembered == 0.0f) {
        float value = 2.0f;
        TLV::GETVALUE(kLetterHeight(), 0.1f, 10.0f, value);
        if (value <= -1.0e37f) return false;
        remembered = value == 0.0f ? 2.0f : value;
    }
    EXPORT.letterHeight = 0.001f * remembered * static_cast<float>(scale);
    return true;
}

bool plotterAsked() {
    return TLV::ALTERL(kDevice(), "Printer", "Plotter") == 2;
}

// After the limits dialog: false with no paper format when it was
// cancelled (a step of 0); else the medium, the plotter for a "gl2" file
// when the user says so, the printer otherwise.
bool takeMedium(float asked, const std::string& ext, PlotSettings& s) {
    if (asked == 0.0f) {
        s.paperFormat = -1;
        return false;
    }
    s.plotter = ext == "gl2" && plotterAsked();
    s.printer = !s.plotter;
    return true;
}

// The margins of a diagram's page in mm: F for the axis titles, G for the
// legend strip.
void margins(std::string_view yTitle, std::string_view zTitle, double& F, double& G) {
    F = blank(yTitle) || blank(zTitle) ? 22.5 : 15.0;
    G = labelOrLegend() ? 67.5 : 0.0;
}

// After a zoom, the part of the map the window shows: the window's plan
// window inside the proposal, so that the export holds what the window
// shows; the whole view, or nothing shown, leaves the proposal as it is.
void proposeShownPart(double& xmin, double& xmax, double& ymin, double& ymax) {
    const TLV::DrawingState& d = TLV::DRAW;
    if (DISPLAY::VIEW.zoomDepth <= 1 || !(d.fitPlanWidth > 0.0) || !(d.fitPlanHeight > 0.0)) return;
    const double x0 = std::max(xmin, d.fitPlanLeft), x1 = std::min(xmax, d.fitPlanLeft + d.fitPlanWidth);
    const double y0 = std::max(ymin, d.fitPlanBottom), y1 = std::min(ymax, d.fitPlanBottom + d.fitPlanHeight);
    if (!(x0 < x1) || !(y0 < y1)) return;
    xmin = x0, xmax = x1, ymin = y0, ymax = y1;
}

}  // namespace

std::string extensionOf(std::string_view file) {
    return TLV::fileType(file);
}

void orientationFactors(double w, double h, double P, double Q, double F, double G, int32_t& L, int32_t& T) {
    L = static_cast<int32_t>(std::max(w / (P - F - G), h / (Q - F)) + 1.0);
    T = static_cast<int32_t>(std::max(w / (Q - F - G), h / (P - F)) + 1.0);
}

void ISOQUESK(std::string_view file, double& xmin, double& xmax, double& ymin, double& ymax, PlotSettings& s,
              int32_t& status) {
    status = 0;
    const std::string ext = extensionOf(file);
    const double full[4] = {xmin, xmax, ymin, ymax};
    if (const int32_t index = MEMNR(ARR::limits); index > 0) {
        std::array<double, 4> window{};
        MEMRDD(index, window, status);
        if (status > 0) return CATERR("isoquesk");
        xmin = window[0], xmax = window[1], ymin = window[2], ymax = window[3];
    }
    if (ext != "dxf") s.widthFactor = 0.875f;
    float freeW = EXPORT.mapFreeWidth, freeH = EXPORT.mapFreeHeight;
    if (ext == "gl2") {
        freeW = static_cast<float>(s.plotWidth);
        freeH = static_cast<float>(s.plotHeight);
    }
    std::string date = EXPORT.mapDate;
    // A graphic of the command line exported in the window asks as the
    // menu's export does; unattended (no window, or a shapefile, whose
    // settings file answers) it takes the defaults. A map series asks
    // nothing for its maps, in the window too: its shapefiles take the
    // settings file. A window the command line opened (the viewer) exports
    // from its menu: it asks, as every menu's export does.
    const bool commandLineExport = TLV::commandLineRun() && !TLV::commandLineOpensWindow();
    const bool unattended =
        (commandLineExport || TLV::BLOCK.batchOutput) && (ext == "shp" || !PLATFORM::windowShown());
    if (!unattended) {
        proposeShownPart(xmin, xmax, ymin, ymax);
        OPTDLG::GETLIMIT(full[0], full[1], full[2], full[3], xmin, xmax, ymin, ymax);
        if (xmin == xmax || ymin == ymax) {
            s.paperFormat = -1;
            return;
        }
        if (!settingsDialog(xmin, xmax, ymin, ymax, freeW, freeH, date, s, ext, false)) {
            s.paperFormat = -1;
            return;
        }
    } else if (ext == "shp") {
        // Unattended: the shapefile settings file.
        SHAPE::READSHPCFG(status);
        const SHAPE::ShapeSettings& g = SHAPE::SETTINGS;
        // The file's scale is of the ground.
        EXPORT.scale = TLV::planScale(g.scale);
        s.paperFormat = g.format;
        s.option1 = g.labeling;
        s.option2 = g.coordinates;
        EXPORT.letterHeight = 0.001f * g.charheight * static_cast<float>(EXPORT.scale);
        s.rotate = true;
        s.copies = 1;
        s.option3 = true;
        date = TLV::todayDate();
        freeW = freeH = 0.0f;
    } else {
        // Unattended: the defaults of a command-line run, 1:5000 on A0
        // turned for the printer, or the smallest standard scale at which
        // the limits fit A0 when they do not at 1:5000; today's date.
        s.option1 = false;
        s.option3 = true;
        date = TLV::todayDate();
        // The scales are of the ground (the window in metres).
        const double u = std::max(TLV::DRAW.planUnitsPerMetre, 1);
        int32_t scale = 5000;
        OPTDLG::PlotLayout layout;
        OPTDLG::ISOMASS(ext, xmin / u, xmax / u, ymin / u, ymax / u, 0, true, false, scale, layout);
        if (layout.minimumScale > scale) {
            scale = 0;
            OPTDLG::ISOMASS(ext, xmin / u, xmax / u, ymin / u, ymax / u, 0, true, false, scale, layout);
        }
        EXPORT.scale = TLV::planScale(scale);
        // 1.75 mm on the paper (8.75 m at 1:5000).
        EXPORT.letterHeight = 0.00175f * static_cast<float>(EXPORT.scale);
        s.paperFormat = 0;
        s.rotate = true;
        s.plotter = false;
        s.printer = false;
        s.copies = 1;
        s.option2 = true;
    }
    EXPORT.mapDate = date;
    TLV::GRADATSET(date, status);
    if (status > 0) return CATERR("isoquesk");
    EXPORT.mapFreeWidth = freeW;
    EXPORT.mapFreeHeight = freeH;
    s.plotWidth = rounded(freeW);
    s.plotHeight = rounded(freeH);
    paperOf(s, freeW, freeH, false);
    labelValues(EXPORT.scale);
    status = 0;
}

void ISOQUESC(std::string_view file, double& xmin, double& xmax, double& ymin, double& ymax, float& exaggeration,
              PlotSettings& s, int32_t& status) {
    status = 0;
    const std::string ext = extensionOf(file);
    // The limits dialog takes the heights by the section's own exaggeration
    // and proposes it as the plot's, for every format: a file holds the
    // section as its window draws it (at its true heights a shapefile of a
    // section 80 m high put value labels of 87 m letters at 1:50000 outside
    // its frame, where they were dropped).
    const float built = exaggeration;
    float chosen = built;
    OPTDLG::GETLIMIC(xmin, xmax, ymin, ymax, built, chosen);
    if (xmin == xmax || ymin == ymax) {
        s.paperFormat = -1;
        return;
    }
    exaggeration = chosen;
    s.widthFactor = 0.875f;
    float freeW = static_cast<float>(s.plotWidth), freeH = static_cast<float>(s.plotHeight);
    std::string date = EXPORT.sectionDate;
    // The dialog's plot size follows the new exaggeration.
    const float current = TLV::DRAW.verticalExaggeration;
    TLV::DRAW.verticalExaggeration = exaggeration;
    const bool accepted = settingsDialog(xmin, xmax, ymin * exaggeration, ymax * exaggeration, freeW, freeH, date, s,
                                         ext, true);
    TLV::DRAW.verticalExaggeration = current;
    if (!accepted) {
        s.paperFormat = -1;
        return;
    }
    EXPORT.sectionDate = date;
    TLV::GRADATSET(date, status);
    if (status > 0) return CATERR("isoquesc");
    s.plotWidth = rounded(freeW);
    s.plotHeight = rounded(freeH);
    paperOf(s, freeW, freeH, true);
    labelValues(EXPORT.scale);
    ymin *= exaggeration;
    ymax *= exaggeration;
    status = 0;
}

void ISOQUESD(std::string_view file, DiagramAxes& a, std::string_view dText, std::string_view yTitle,
              std::string_view zTitle, PlotSettings& s, int32_t& status) {
    status = 0;
    const std::string ext = extensionOf(file);
    s.paperFormat = 4;
    float asked = 0.0f;
    if (!blank(yTitle) && !blank(zTitle)) {
        OPTDLG::GETLIMID(a.xmin, a.xmax, a.xstep, a.ymin, a.ymax, a.ystep, a.zmin, a.zmax, a.zstep, dText,
                         yTitle, zTitle);
        asked = a.ystep;
    } else if (!blank(yTitle)) {
        OPTDLG::GETLIMIDE(a.xmin, a.xmax, a.xstep, a.ymin, a.ymax, a.ystep, dText, yTitle);
        asked = a.ystep;
    } else {
        OPTDLG::GETLIMIDE(a.xmin, a.xmax, a.xstep, a.zmin, a.zmax, a.zstep, dText, zTitle);
        asked = a.zstep;
    }
    if (!takeMedium(asked, ext, s)) return;
    const double w = labelOrLegend() ? 40000.0 : 45000.0;
    double F = 0.0, G = 0.0;
    margins(yTitle, zTitle, F, G);
    const Paper paper = kPapers[4];
    int32_t L = 0, T = 0;
    orientationFactors(w, 30000.0, paper.width, paper.height, F, G, L, T);
    // The factor of each button: portrait (1), landscape (2).
    const int32_t portrait = s.printer ? T : L, landscape = s.printer ? L : T;
    const bool landscapeSmaller = s.printer ? L <= T : T < L;
    s.rotate = orientationAsked(landscapeSmaller) == 2;
    const int32_t factor = s.rotate ? landscape : portrait;
    EXPORT.scale = static_cast<int32_t>(static_cast<double>(factor) * 1000.0 * 1.2);
    s.paperWidth = paper.width;
    s.paperHeight = paper.height;
    labelValues(EXPORT.scale);
    if (!letterHeight(EXPORT.diagramLetterMm, EXPORT.scale)) {
        s.paperFormat = -1;
        return;
    }
}

void ISOQUESG(std::string_view file, double origin, DiagramAxes& a, std::string_view timeUnit,
              std::string_view yTitle, std::string_view zTitle, PlotSettings& s, TimeGraphSize& size,
              int32_t& status) {
    status = 0;
    const std::string ext = extensionOf(file);
    float asked = 0.0f;
    if (!blank(yTitle) && !blank(zTitle)) {
        OPTDLG::GETLIMIG(origin, a.xmin, a.xmax, a.ymin, a.ymax, a.ystep, a.zmin, a.zmax, a.zstep, timeUnit,
                         yTitle, zTitle);
        asked = a.ystep;
    } else if (a.ymin != 0.0f || a.ymax != 0.0f) {
        OPTDLG::GETLIMGH(origin, a.xmin, a.xmax, a.ymin, a.ymax, a.ystep, timeUnit, yTitle);
        asked = a.ystep;
    } else {
        OPTDLG::GETLIMGQ(origin, a.xmin, a.xmax, a.zmin, a.zmax, a.zstep, timeUnit, zTitle);
        asked = a.zstep;
    }
    if (!takeMedium(asked, ext, s)) return;
    if (s.printer) {
        if (EXPORT.timePrinterPaper < 0)
            EXPORT.timePrinterPaper = TLV::ALTERR(kPaper(), "A3", "A4") == 1 ? 3 : 4;
        s.paperFormat = EXPORT.timePrinterPaper;
    } else {
        if (EXPORT.timePlotterPaper < 0) {
            const std::vector<std::string> list{"A1        ", "A1b/A4h   ", "A2        ", "A2b/A4h   ",
                                                "A3        ", "A3b/A4h   ", "A4        "};
            const int32_t k = TLV::GETSELKT(kPaper(), list, 7, "A4        ");
            static constexpr int32_t kFormats[7] = {1, 1, 2, 2, 3, 3, 4};
            EXPORT.timePlotterPaper = k >= 1 && k <= 7 ? kFormats[k - 1] : 4;
            EXPORT.timeStrip = k == 2 || k == 4 || k == 6;
        }
        s.paperFormat = EXPORT.timePlotterPaper;
    }
    const bool strip = s.plotter && EXPORT.timeStrip;
    double length = labelOrLegend() ? 40000.0 : 45000.0, height = 30000.0;
    size.pageWidth = size.pageHeight = 0;
    // The diagram grows with the paper: its length, the factor of its
    // height and the page of the strip variant (whose height stays).
    struct Growth {
        double length, heightFactor;
        int32_t stripWidth;
    };
    static constexpr Growth kGrowth[3] = {{113129.6, 2.0 * 1.41412, 841}, {80000.0, 2.0, 594}, {56568.4, 1.41421, 420}};
    if (s.paperFormat >= 1 && s.paperFormat <= 3) {
        const Growth& g = kGrowth[s.paperFormat - 1];
        length = g.length;
        if (strip) {
            size.pageWidth = g.stripWidth, size.pageHeight = 297;
        } else {
            height *= g.heightFactor;
        }
    } else if (s.plotter) {
        size.pageWidth = 297, size.pageHeight = 210;
    }
    size.length = std::round(length);
    size.height = std::round(height);
    double F = 0.0, G = 0.0;
    margins(yTitle, zTitle, F, G);
    const Paper paper = kPapers[static_cast<size_t>(std::clamp(s.paperFormat, 1, 4))];
    int32_t L = 0, T = 0;
    orientationFactors(std::max(size.length, size.height), std::min(size.length, size.height), paper.width,
                       paper.height, F, G, L, T);
    s.rotate = L <= T;
    if (s.printer) {
        s.rotate = orientationAsked(L <= T) == 2;
    }
    const int32_t factor = s.rotate ? L : T;
    double scale = static_cast<double>(factor) * 1000.0;
    if (s.paperFormat == 4) scale *= 1.2;
    EXPORT.scale = static_cast<int32_t>(scale);
    s.paperWidth = paper.width;
    s.paperHeight = paper.height;
    s.plotWidth = size.pageWidth;
    s.plotHeight = size.pageHeight;
    labelValues(EXPORT.scale);
    if (!letterHeight(EXPORT.timeLetterMm, EXPORT.scale)) {
        s.paperFormat = -1;
        return;
    }
}

}  // namespace PLOTEXPORT
