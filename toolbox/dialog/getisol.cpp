#include "getisol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "toolbox/graphics/grastate.h"
#include "foundation/store/memory.h"
#include "optdlg_common.h"
#include "optdlg_state.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_encode.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/caterror.h"

namespace OPTDLG {
namespace {

constexpr Row kRows[] = {
    {1118, kGroup, 10, 10, 520, 64, "Mtitel", "Mtitel"},
    {1115, kEdit, 20, 36, 150, 26, "", ""},
    {1121, kEdit, 300, 36, 150, 26, "", ""},
    {1131, kGroup, 10, 84, 520, 64, "Ctitel", "Ctitel"},
    {1119, kEdit, 20, 110, 150, 26, "", ""},
    {1120, kEdit, 300, 110, 150, 26, "", ""},
    {1117, ControlKind::List, 10, 158, 160, 130, "", ""},
    {1116, kLabel, 180, 158, 150, 22, "Format", "Format"},
    {1124, kLabel, 180, 184, 340, 22, "Standard: Hochformat", "Standard: Portrait"},
    {1125, kCheck, 180, 210, 200, 22, "um 90\xB0 drehen", "rotate 90\xB0"},
    {1122, kCheck, 180, 236, 340, 22, "Plotter", "Plotter"},
    {1123, kCheck, 180, 262, 340, 22, "Drucker", "Printer"},
    {1126, kCheck, 10, 298, 250, 22, "Shade", "Shade"},
    {1127, kCheck, 270, 298, 250, 22, "Tiff separat", "Tiff separately"},
    {1128, kGroup, 10, 326, 520, 64, "Datum / Anzahl Plots", "Date / Number of plots"},
    {1129, kEdit, 20, 352, 150, 26, "", ""},
    {1130, kEdit, 300, 352, 60, 26, "", ""},
    {1012, kCheck, 10, 400, 250, 22, "\xC4nderungen speichern", "Save changes"},
    {1, ControlKind::DefaultButton, 320, 400, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 430, 400, 90, 28, "Cancel", "Cancel"},
};

struct Paper {
    std::string_view text;
    double u, t;
    float width, height;
};
constexpr Paper kPapers[7] = {
    {"Format A0", 1155, 831, 1189, 841}, {"Format A1", 807, 584, 841, 594},   {"Format A2", 560, 410, 594, 420},
    {"Format A3", 386, 287, 420, 297},   {"Format A4", 263, 200, 297, 210},   {"Maximum  ", 2344, 896, 2378, 906},
    {"Max. 10 m", 10000, 896, 10000, 906},
};
constexpr int32_t kStandardScales[] = {1000, 2000, 5000, 10000, 25000, 50000, 100000};

int32_t kindIndex(std::string_view kind) {
    const std::string k = trimmed(kind);
    if (k == "gl2") return 0;
    if (k == "eps") return 1;
    if (k == "dxf") return 2;
    if (k == "shp") return 3;
    return -1;
}

bool legendStrip() {
    return MEMNR(ARR::isolab) != 0 || MEMNR(ARR::isoleg) != 0;
}

// The room of the paper in mm, across and up the plan: its printable long
// side u across when the plan lies along it (the plotter not rotated, the
// printer rotated), else its short side t; and the plan's extent, rounded
// to whole metres as the scale rule takes it. The plot at a scale takes
// the plan at the scale, 6 mm of margin on each side and across the
// legend strip of 66 mm (isolab or isoleg held).
// Whether the plan lies along the paper's long side: the plotter not
// rotated, the printer rotated (a landscape page).
bool alongLongSide(bool plotter, bool rotated) {
    return plotter != rotated;
}

// Whether the plot takes the plotter's page: only where the dialog's two
// boxes choose the medium (HP-GL/2) and the plotter is ticked. The EPS and
// the shapefiles have no medium, and the DXF's two boxes are options of its
// file (standard layer names, closed polygons): their plot takes the
// printer's page, whatever those boxes hold.
bool plotterPage(std::string_view kind, bool plotter) {
    const std::string k = trimmed(kind);
    return plotter && k != "dxf" && k != "eps" && k != "shp";
}

struct PaperRoom {
    double across = 0.0, up = 0.0;
    double dx = 0.0, dy = 0.0;
    double strip = 0.0;
};
PaperRoom paperRoom(double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated, bool plotter,
                    bool roundedExtent) {
    PaperRoom r;
    r.dx = xmax - xmin;
    r.dy = ymax - ymin;
    if (roundedExtent) {
        r.dx = static_cast<double>(nearest(r.dx));
        r.dy = static_cast<double>(nearest(r.dy));
    }
    const bool known = paper >= 0 && paper <= 6;
    const double u = known ? kPapers[paper].u : 0.0, t = known ? kPapers[paper].t : 0.0;
    const bool along = alongLongSide(plotter, rotated);
    r.across = along ? u : t;
    r.up = along ? t : u;
    r.strip = legendStrip() ? 66.0 : 0.0;
    return r;
}

// The minimum and the standard scale (steps 1 to 6 of the scale rule).
void minimumScale(double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated, bool plotter,
                  bool roundedExtent, int32_t& minimum, int32_t& standard) {
    const PaperRoom r = paperRoom(xmin, xmax, ymin, ymax, paper, rotated, plotter, roundedExtent);
    const float chosen = static_cast<float>(std::max(r.dx / (r.across - 12.0 - r.strip), r.dy / (r.up - 12.0)));
    const double d = std::clamp(std::trunc(static_cast<double>(chosen * 1000.0f)), -2.0e9, 2.0e9);
    const int64_t di = static_cast<int64_t>(d);
    minimum = static_cast<int32_t>((di + 99) / 100 * 100);
    standard = minimum;
    if (minimum <= 100000)
        for (int32_t s : kStandardScales)
            if (s >= minimum) {
                standard = s;
                break;
            }
}

// The plot's width and height in mm at the scale (steps 8 and 9). The
// heights of a section come already taken by its vertical exaggeration,
// as the drawing holds them.
void plotSize(double xmin, double xmax, double ymin, double ymax, int32_t scale, float& pw, float& ph) {
    const double k = scale > 0 ? scale : 1;
    const float m = 0.006f * static_cast<float>(k);
    const float legend = legendStrip() ? 0.06f * static_cast<float>(k) + m : 0.0f;
    pw = static_cast<float>((xmax - xmin + 2.0 * m + legend) * 1000.0 / k);
    ph = static_cast<float>((ymax - ymin + 2.0 * m) * 1000.0 / k);
}

int32_t roundInt(double v) {
    return static_cast<int32_t>(std::clamp(static_cast<double>(nearest(v)), -2.0e9, 2.0e9));
}

// A dialog's label grows for its number: right-justified, whole also
// where it is wider.
std::string rightJustified(int64_t v, size_t width) {
    return NUMBERFIT::integer(v, static_cast<int32_t>(width)).text;
}

// The state of the open dialog, shared with its control routine.
struct IsolState {
    bool english = false;
    std::string kind;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool plotter = false, printer = false, rotated = false, optionA = false, optionB = false;
    int32_t scaleShown = 0;
    int32_t minimum = 0;
    std::string paperText;
    bool changed = false;
};
IsolState g_isol;

// The plot kinds whose dialog refuses a scale below the smallest one: the
// HP-GL/2 and the shapefiles in both languages, the EPS in German (the
// English EPS writes it as asked).
bool minimumScaleKind(std::string_view kind, bool english) {
    const std::string k = trimmed(kind);
    return k == "gl2" || k == "shp" || (!english && k == "eps");
}

std::string scaleCaption(int32_t minimum, bool refresh) {
    const std::string k = g_isol.kind;
    const bool en = g_isol.english;
    if (k == "dxf" || k == "shp") {
        if (en) return " Scale 1:" + std::string(refresh ? 29 : 16, ' ') + "Character height in mm";
        return "Ma\xDFstab  1:" + std::string(refresh ? 31 : 25, ' ') + "Schrifth\xF6he in mm";
    }
    return (en ? "Scale min. 1:" : "Ma\xDFstab min. 1:") + rightJustified(minimum, 7) +
           (en ? ", Character height in mm" : ", Schrifth\xF6he in mm");
}

std::string frameCaption(int64_t pw, int64_t ph, bool padded) {
    const std::string k = g_isol.kind;
    if (k == "dxf" || k == "shp") return "";
    const std::string a = padded ? rightJustified(pw, 4) : std::to_string(pw);
    const std::string b = padded ? rightJustified(ph, 4) : std::to_string(ph);
    return (g_isol.english ? "Cutting frame (Plot dimension:" : "Schneidrahmen (Plotabmessungen:") + a + "x" + b + ")";
}

// The orientation of the page the plot takes and the medium whose page it
// is ("Portrait, printer"): the formats without a medium of their own (EPS,
// shapefiles) take the printer's, the DXF the one its first option box
// holds.
std::string orientation(bool plotter, bool rotated) {
    const bool portrait = !alongLongSide(plotter, rotated);
    if (g_isol.english) return std::string(portrait ? "Portrait" : "Landscape") + (plotter ? ", plotter" : ", printer");
    return std::string(portrait ? "Hochformat" : "Querformat") + (plotter ? ", Plotter" : ", Drucker");
}

int32_t paperIndexOfText(std::string_view text) {
    const std::string t = trimmed(text);
    for (int32_t k = 1; k <= 6; ++k)
        if (trimmed(kPapers[k].text) == t) return k;
    return 0;
}

// What the showings of one plot dialog share.
struct PlotDialogRun {
    PlotDialogRun(bool e, PlotQuestions& questions) : english(e), q(questions) {}
    bool english;
    PlotQuestions& q;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::string kind;
    int32_t k = -1;  // the plot kind's remembered settings, -1 none
    int32_t inForce = 0;
    bool plotterRotated = false, printerRotated = false;
    int32_t frameW = 0, frameH = 0;
    float acceptedW = 0.0f, acceptedH = 0.0f;
    int32_t pw = 0, ph = 0;
    // Of the last showing.
    float paperW = 0.0f, paperH = 0.0f;
    int32_t minimum = 0;
    bool frameFields = false, saveBox = false;
    int32_t shownW = 0, shownH = 0;
};

// The settings the dialog starts from: the plot kind's remembered ones, or
// those of the kind, and the orientation that fits the plan best.
void startSettings(PlotDialogRun& v) {
    PlotQuestions& q = v.q;
    const bool firstCall = OPTMEM.plotFirstCall;
    if (firstCall) {
        OPTMEM.plotFirstCall = false;
        for (auto& r : OPTMEM.plotKinds) r = PlotKindSettings{};
        int32_t y = 0, m = 0, d = 0;
        GIBDAT(y, m, d);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d % 100, m % 100, y % 10000);
        OPTMEM.plotDate = buf;
    }
    const int32_t k = v.k;
    PlotKindSettings cur = OPTMEM.plotCurrent;
    if (k >= 0 && OPTMEM.plotKinds[static_cast<size_t>(k)].set) {
        cur = OPTMEM.plotKinds[static_cast<size_t>(k)];
    } else if (k == 0) {
        cur = PlotKindSettings{};
        cur.paperFormat = q.paper;
        cur.optionA = q.optionA;
        cur.optionB = false;
        cur.plotter = q.plotter;
        cur.printer = q.printer;
        cur.rotated = q.rotated;
        cur.characterHeight = q.characterHeight;
        cur.scale = q.scale;
        cur.frameWidth = roundInt(q.frameWidth);
        cur.frameHeight = roundInt(q.frameHeight);
    } else if (k == 1) {
        cur = PlotKindSettings{false, 4, true, true, false, true, false, 1.75f, 0, 0, 0};
    } else if (k == 2) {
        cur = PlotKindSettings{false, 0, q.optionA, q.optionB, q.plotter, q.printer, false, q.characterHeight, q.scale,
                               0, 0};
    } else if (k == 3) {
        cur = PlotKindSettings{false, 0, false, true, false, false, false, 1.75f, 0, 0, 0};
    }
    q.scale = cur.scale;
    q.characterHeight = cur.characterHeight;
    q.paper = cur.paperFormat;
    q.rotated = cur.rotated;
    q.plotter = cur.plotter;
    q.printer = cur.printer;
    q.optionA = cur.optionA;
    q.optionB = cur.optionB;
    q.date = OPTMEM.plotDate;
    g_isol = IsolState{};
    g_isol.english = v.english;
    g_isol.kind = v.kind;
    g_isol.xmin = v.xmin;
    g_isol.xmax = v.xmax;
    g_isol.ymin = v.ymin;
    g_isol.ymax = v.ymax;
    v.inForce = q.scale;
    if (firstCall && (v.english || v.kind != "gl2")) {
        const bool plotter = plotterPage(v.kind, q.plotter);
        const double u = plotter ? 1155.0 : 263.0, t = plotter ? 831.0 : 200.0;
        const double w = legendStrip() ? 66.0 : 0.0;
        const double dx = v.xmax - v.xmin, dy = v.ymax - v.ymin;
        const float lc = static_cast<float>(std::max(dx / (u - 12.0 - w), dy / (t - 12.0)));
        const float sc = static_cast<float>(std::max(dx / (t - 12.0 - w), dy / (u - 12.0)));
        q.rotated = plotter ? sc < lc : lc <= sc;
    }
    if (v.english || v.kind != "gl2") q.plots = 1;
    v.plotterRotated = v.printerRotated = q.rotated;
    v.frameW = cur.frameWidth;
    v.frameH = cur.frameHeight;
}

// The answers handed back: the character height in plan metres and the
// frame accepted.
void finishAnswers(PlotDialogRun& v, bool ok, int32_t& status) {
    PlotQuestions& q = v.q;
    q.characterHeight = 0.001f * q.characterHeight * static_cast<float>(q.scale);
    q.rotated = plotterPage(v.kind, q.plotter) ? v.plotterRotated : v.printerRotated;
    if (!ok) {
        status = -1;
        return;
    }
    status = 0;
    if (v.acceptedW > 0.0f && v.acceptedH > 0.0f) {
        q.frameWidth = v.acceptedW;
        q.frameHeight = v.acceptedH;
    } else if (v.kind == "gl2" && q.paper <= 4) {
        q.frameWidth = -static_cast<float>(v.pw);
        q.frameHeight = -static_cast<float>(v.ph);
    } else {
        q.frameWidth = q.frameHeight = 0.0f;
    }
}

// A scale below the smallest one at which the plot fits the room of its
// paper in the showing's paper, orientation and medium: GRAPHIK 3421 when
// it is refused and asked again; GRAPHIK 3420 when it stands and the plot
// is larger than that room (the plot is written so). Both give the plot's
// size and the paper's room in mm and the largest scale, in whole
// hundreds, at which the plot fits.
void sayPlotLargerThanPaper(double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated,
                            bool plotter, int32_t minimum, int32_t scale, bool askedAgain) {
    const PaperRoom r = paperRoom(xmin, xmax, ymin, ymax, paper, rotated, plotter, true);
    const double k = 1000.0 / static_cast<double>(std::max(scale, 1));
    const double width = r.dx * k + 12.0 + r.strip, height = r.dy * k + 12.0;
    if (!askedAgain && width <= r.across && height <= r.up) return;
    CatValues values;
    values.i(scale)
        .i(roundInt(width))
        .i(roundInt(height))
        .i(roundInt(r.across))
        .i(roundInt(r.up))
        .a(paper >= 0 && paper <= 6 ? trimmed(kPapers[paper].text) : "", 9)
        .i(minimum);
    int32_t shown = 0;
    CATMESS("GRAPHIK", askedAgain ? 3421 : 3420, values, shown);
}
void tellPlotLargerThanPaper(const PlotDialogRun& v, int32_t scale, bool askedAgain) {
    const PlotQuestions& q = v.q;
    sayPlotLargerThanPaper(v.xmin, v.xmax, v.ymin, v.ymax, q.paper, q.rotated, plotterPage(v.kind, q.plotter),
                           v.minimum, scale, askedAgain);
}

// The showing: the scale rule, then the controls.
void showSettings(PlotDialogRun& v, PLATFORM::Dialog& d) {
    PlotQuestions& q = v.q;
    const std::string& kind = v.kind;
    const bool english = v.english;
    g_isol.changed = false;
    PlotLayout layout{.plotterRotated = v.plotterRotated, .printerRotated = v.printerRotated};
    const bool plotter = plotterPage(kind, q.plotter);
    ISOMASS(kind, v.xmin, v.xmax, v.ymin, v.ymax, q.paper, q.rotated, plotter, v.inForce, layout);
    v.plotterRotated = layout.plotterRotated;
    v.printerRotated = layout.printerRotated;
    v.pw = layout.plotWidth;
    v.ph = layout.plotHeight;
    v.paperW = layout.paperWidth;
    v.paperH = layout.paperHeight;
    const int32_t pageW = layout.pageWidth, pageH = layout.pageHeight;
    v.minimum = layout.minimumScale;
    if ((minimumScaleKind(kind, english) || q.scale == 0) && q.scale < v.minimum) q.scale = v.inForce;
    if (q.scale <= 0) q.scale = v.inForce;
    v.pw = static_cast<int32_t>(static_cast<int64_t>(v.pw) * v.inForce / q.scale);
    v.ph = static_cast<int32_t>(static_cast<int64_t>(v.ph) * v.inForce / q.scale);
    g_isol.plotter = q.plotter;
    g_isol.printer = q.printer;
    g_isol.rotated = q.rotated;
    g_isol.optionA = q.optionA;
    g_isol.optionB = q.optionB;
    g_isol.scaleShown = q.scale;
    g_isol.minimum = v.minimum;
    d.setText(1115, std::to_string(q.scale));
    d.setText(1121, TLV::encodeText(q.characterHeight));
    d.setText(1118, scaleCaption(v.minimum, false));
    d.setText(1131, frameCaption(v.pw, v.ph, true));
    v.frameFields = kind == "gl2" && q.plotter;
    d.setEnabled(1119, v.frameFields);
    d.setEnabled(1120, v.frameFields);
    v.shownW = v.shownH = 0;
    if (v.frameFields) {
        if (v.frameW == 0) {
            const bool pageOf = !english && (q.paper == 5 || q.paper == 6);
            v.shownW = pageOf ? pageW : 0;
            v.shownH = pageOf ? pageH : 0;
        } else if (v.frameW < v.pw || v.frameH < v.ph) {
            v.shownW = pageW;
            v.shownH = pageH;
        } else {
            v.shownW = v.frameW;
            v.shownH = v.frameH;
        }
        d.setText(1119, rightJustified(v.shownW, 4));
        d.setText(1120, rightJustified(v.shownH, 4));
    }
    std::vector<std::string> papers;
    for (int32_t p = 0; p < (kind == "gl2" ? 7 : 5); ++p) papers.emplace_back(kPapers[p].text);
    d.setItems(1117, papers);
    if (q.paper >= 0 && q.paper < static_cast<int32_t>(papers.size())) d.select(1117, q.paper + 1);
    g_isol.paperText = q.paper >= 0 && q.paper <= 6 ? std::string(kPapers[q.paper].text) : "";
    d.setText(1116, trimmed(g_isol.paperText));
    d.setText(1124, orientation(plotter, q.rotated));
    d.setChecked(1125, q.rotated);
    const bool noMedium = kind == "eps" || kind == "shp";
    d.setChecked(1122, noMedium ? false : q.plotter);
    d.setChecked(1123, noMedium ? false : q.printer);
    d.setEnabled(1122, !noMedium);
    d.setEnabled(1123, !noMedium);
    if (kind == "dxf") {
        d.setText(1122, english ? "DXF standard layer names" : "DXF-Standard Layerbezeichnung");
        d.setText(1123, english ? "Closed polygons" : "Geschlossene Polygone");
    }
    if (kind == "gl2") {
        d.setText(1126, english ? "Use shade" : "Shade nutzen");
        d.setEnabled(1127, false);
    } else if (kind == "eps") {
        d.setText(1126, english ? "Write page" : "Page schreiben");
        d.setText(1127, english ? "Centre plot" : "Plot zentrieren");
    } else if (kind == "dxf") {
        d.setText(1126, english ? "Inscribe contour lines" : "Isolinien beschriften");
        d.setText(1127, english ? "Output coordinates" : "Ausgabe Koordinaten");
    } else if (kind == "shp") {
        d.setText(1126, english ? "Label contour lines" : "Isolinien beschriften");
        d.setText(1127, english ? "Output coordinates" : "Ausgabe Koordinaten");
    }
    d.setChecked(1126, q.optionA);
    d.setChecked(1127, q.optionB);
    d.setText(1129, q.date);
    d.setText(1130, rightJustified(q.plots, 2));
    d.setEnabled(1130, kind != "shp");
    v.saveBox = kind == "gl2" || kind == "dxf";
    d.setEnabled(1012, v.saveBox);
    d.setChecked(1012, v.saveBox && q.save);
    for (int32_t id : {1117, 1125, 1126, 1127}) d.setCallback(id, GETISOLB);
    if (kind == "gl2" || kind == "dxf")
        for (int32_t id : {1122, 1123, 1012}) d.setCallback(id, GETISOLB);
    if (v.frameFields) d.setCallback(1120, GETISOLB);
}

// The frame fields after OK: accepted when the plot fits in them and they
// fit on the paper; true when an entry was invalid.
bool readFrame(PlotDialogRun& v, PLATFORM::Dialog& d, bool& changed) {
    bool invalid = false;
    v.acceptedW = v.acceptedH = 0.0f;
    if (v.frameFields) {
        float w = 0.0f, hh = 0.0f;
        const bool wRead = readReal(d, 1119, w), hRead = readReal(d, 1120, hh);
        if (wRead && w != 0.0f && std::fabs(w - static_cast<float>(v.shownW)) > 0.5f) changed = true;
        if (hRead && hh != 0.0f && std::fabs(hh - static_cast<float>(v.shownH)) > 0.5f) changed = true;
        if (wRead && hRead && w > 0.0f && hh > 0.0f) {
            if (static_cast<float>(v.pw) <= w && w <= v.paperW && static_cast<float>(v.ph) <= hh && hh <= v.paperH) {
                v.acceptedW = w;
                v.acceptedH = hh;
            } else {
                v.acceptedW = v.acceptedH = 1.0f;
                invalid = true;
            }
        }
    }
    v.frameW = roundInt(v.acceptedW);
    v.frameH = roundInt(v.acceptedH);
    if (invalid && v.acceptedW == 1.0f) v.acceptedW = v.acceptedH = 0.0f;
    if (v.kind == "gl2" && (v.q.paper == 5 || v.q.paper == 6) && (v.frameW == 0 || v.frameH == 0)) {
        v.frameW = v.pw;
        v.frameH = std::max(v.ph, 297);
    }
    return invalid;
}

// OK: the entries in order, remembered for the plot kind; true when the
// dialog is shown again (an entry invalid or one that changes the showing).
bool readEntries(PlotDialogRun& v, PLATFORM::Dialog& d) {
    PlotQuestions& q = v.q;
    const std::string& kind = v.kind;
    bool invalid = false;
    bool& changed = g_isol.changed;
    // The paper, medium and orientation as the showing left them, and the
    // smallest scale at which the plot fits them: a box ticked or a paper
    // chosen in the same showing as the scale typed decides whether that
    // scale fits.
    for (int32_t p = 0; p < (kind == "gl2" ? 7 : 5); ++p)
        if (trimmed(kPapers[p].text) == trimmed(g_isol.paperText)) {
            q.paper = p;
            break;
        }
    q.plotter = kind == "dxf" ? d.checked(1122) : g_isol.plotter;
    q.printer = kind == "dxf" ? d.checked(1123) : g_isol.printer;
    q.rotated = g_isol.rotated;
    q.optionA = g_isol.optionA;
    q.optionB = g_isol.optionB;
    v.minimum = g_isol.minimum;
    int32_t s = 0;
    const bool read = readInt(d, 1115, s);
    if (read && s > 0 && minimumScaleKind(kind, v.english) && s < v.minimum) tellPlotLargerThanPaper(v, s, true);
    if (read && s > 0 && !(minimumScaleKind(kind, v.english) && s < v.minimum)) {
        if (s != q.scale) changed = true;
        v.pw = static_cast<int32_t>(static_cast<int64_t>(v.pw) * q.scale / s);
        v.ph = static_cast<int32_t>(static_cast<int64_t>(v.ph) * q.scale / s);
        q.scale = v.inForce = s;
    } else {
        invalid = true;
        q.scale = 0;
    }
    float h = 0.0f;
    if (readReal(d, 1121, h) && h >= 0.5f && h <= 5.0f) {
        if (h != q.characterHeight) changed = true;
        q.characterHeight = h;
    } else {
        invalid = true;
        q.characterHeight = 1.75f;
    }
    if (readFrame(v, d, changed)) invalid = true;
    std::string entered = fitted(d.text(1129), 10);
    double time = 0.0;
    TLV::GEODAD(entered, time, 1);
    if (time == 0.0) {
        invalid = true;
        q.date = OPTMEM.plotDate;
    } else {
        if (entered != OPTMEM.plotDate) changed = true;
        q.date = entered;
        OPTMEM.plotDate = entered;
    }
    int32_t n = 0;
    if (readInt(d, 1130, n) && n >= 1 && n <= 99) {
        if (n != q.plots) changed = true;
        q.plots = n;
    } else {
        invalid = true;
        q.plots = 1;
    }
    PlotKindSettings remembered{true,      q.paper,           q.optionA, q.optionB, q.plotter, q.printer,
                                q.rotated, q.characterHeight, q.scale,   v.frameW,  v.frameH};
    if (v.k >= 0) OPTMEM.plotKinds[static_cast<size_t>(v.k)] = remembered;
    OPTMEM.plotCurrent = remembered;
    if (v.saveBox || !v.english) q.save = d.checked(1012);
    if (kind == "gl2" && v.frameW == 0) {
        q.frameWidth = -static_cast<float>(v.pw);
        q.frameHeight = -static_cast<float>(v.ph);
    }
    return invalid || changed;
}

void variant(bool english, double xmin, double xmax, double ymin, double ymax, PlotQuestions& q,
             std::string_view kindText, int32_t& status) {
    status = -1;
    PlotDialogRun v(english, q);
    v.xmin = xmin;
    v.xmax = xmax;
    v.ymin = ymin;
    v.ymax = ymax;
    v.kind = trimmed(kindText);
    v.k = kindIndex(v.kind);
    startSettings(v);
    auto d = create(english ? 222 : 122);
    if (!d) return;
    for (;;) {
        showSettings(v, *d);
        if (d->run() != PLATFORM::kOk) return finishAnswers(v, false, status);
        if (!readEntries(v, *d)) break;
        d = create(english ? 222 : 122);
        if (!d) return finishAnswers(v, false, status);
    }
    // A scale that stands below the smallest one at which the plot fits
    // (an EPS in English) is taken as given, and the user is told.
    if ((v.kind == "eps" || v.kind == "gl2") && q.scale < v.minimum) tellPlotLargerThanPaper(v, q.scale, false);
    finishAnswers(v, true, status);
}

}  // namespace

void ISOMASS(std::string_view kind, double xmin, double xmax, double ymin, double ymax, int32_t paper,
             bool rotated, bool plotter, int32_t& scale, PlotLayout& layout) {
    auto& [plotterRotated, printerRotated, paperWidth, paperHeight, minimumScale, plotWidth, plotHeight,
           pageWidth, pageHeight] = layout;
    int32_t standard = 0;
    minimumScale = 0;
    (plotter ? plotterRotated : printerRotated) = rotated;
    ::OPTDLG::minimumScale(xmin, xmax, ymin, ymax, paper, rotated, plotter, true, minimumScale, standard);
    const std::string k = trimmed(kind);
    // A scale of 0 (or none at all) takes the standard scale.
    if (scale <= 0 || (scale < minimumScale && (k == "gl2" || k == "shp"))) scale = standard;
    if (scale <= 0) scale = 1000;
    float pw = 0.0f, ph = 0.0f;
    plotSize(xmin, xmax, ymin, ymax, scale, pw, ph);
    plotWidth = roundInt(pw);
    plotHeight = roundInt(ph);
    const bool known = paper >= 0 && paper <= 6;
    if (known) {
        paperWidth = kPapers[paper].width;
        paperHeight = kPapers[paper].height;
    }
    auto half = [](double v) { return static_cast<int32_t>(std::clamp(v + 0.5, -2.0e9, 2.0e9)); };
    if (rotated) {
        pageWidth = half(std::min(static_cast<double>(paperHeight), std::max(static_cast<double>(pw) + 10.0, 210.0)));
        if (pageWidth < 297 && paper != 4) pageWidth = 297;
        pageHeight = half(std::min(static_cast<double>(paperWidth), std::max(static_cast<double>(ph) + 25.0, 297.0)));
        std::swap(paperWidth, paperHeight);
    } else {
        pageWidth = half(std::min(static_cast<double>(paperWidth), std::max(static_cast<double>(pw) + 25.0, 297.0)));
        pageHeight = half(std::min(static_cast<double>(paperHeight), std::max(static_cast<double>(ph) + 10.0, 210.0)));
        if (pageHeight < 297 && paper != 4) pageHeight = 297;
    }
}

void tellPlotLargerThanPaper(double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated,
                             bool turnable, int32_t scale) {
    if (scale <= 0 || paper < 0 || paper > 6) return;
    int32_t minimum = 0, standard = 0;
    minimumScale(xmin, xmax, ymin, ymax, paper, rotated, false, true, minimum, standard);
    if (turnable) {
        int32_t turned = 0;
        minimumScale(xmin, xmax, ymin, ymax, paper, !rotated, false, true, turned, standard);
        if (turned < minimum) {
            rotated = !rotated;
            minimum = turned;
        }
    }
    sayPlotLargerThanPaper(xmin, xmax, ymin, ymax, paper, rotated, false, minimum, scale, false);
}

void GETISOLB(PLATFORM::Dialog& d, int32_t control) {
    IsolState& g = g_isol;
    g.changed = true;
    const bool dxf = g.kind == "dxf";
    switch (control) {
        case 1117: {
            const int32_t k = d.selection(1117);
            if (k > 0) {
                g.paperText = d.items(1117)[static_cast<size_t>(k - 1)];
                d.setText(1116, trimmed(g.paperText));
            }
            break;
        }
        case 1122:
        case 1123:
            if (dxf) break;
            // The box as the user left it: a click turns it over, a
            // scripted tick sets it on or off.
            if (control == 1122) {
                g.plotter = d.checked(1122);
                g.printer = !g.plotter;
            } else {
                g.printer = d.checked(1123);
                g.plotter = !g.printer;
            }
            d.setChecked(1122, g.plotter);
            d.setChecked(1123, g.printer);
            break;
        case 1125:
            g.rotated = d.checked(1125);
            break;
        case 1126:
            g.optionA = d.checked(1126);
            break;
        case 1127:
            g.optionB = d.checked(1127);
            break;
        default:
            break;
    }
    // The dialog worked out again with the present choices.
    const int32_t paper = paperIndexOfText(g.paperText);
    int32_t minimum = 0, standard = 0;
    const bool plotter = plotterPage(g.kind, g.plotter);
    minimumScale(g.xmin, g.xmax, g.ymin, g.ymax, paper, g.rotated, plotter, true, minimum, standard);
    if (standard <= 0) standard = 1000;
    g.minimum = minimum;
    int32_t s = 0;
    if (readInt(d, 1115, s)) {
        if (s <= 0) s = standard;
    } else {
        s = g.scaleShown;
    }
    if (s <= 0) s = standard;
    g.scaleShown = s;
    int32_t e = s;
    if (e < minimum && (g.kind == "gl2" || g.kind == "shp")) e = standard;
    float pw = 0.0f, ph = 0.0f;
    plotSize(g.xmin, g.xmax, g.ymin, g.ymax, e, pw, ph);
    int64_t ipw = nearest(pw), iph = nearest(ph);
    d.setText(1118, scaleCaption(minimum, true));
    if ((g.kind == "gl2" || g.kind == "eps") && s < minimum) s = e;
    d.setText(1115, std::to_string(s));
    ipw = ipw * e / s;
    iph = iph * e / s;
    d.setText(1131, frameCaption(ipw, iph, false));
    d.setText(1124, orientation(plotter, g.rotated));
    if (g.kind == "gl2" && (g.plotter || g.printer)) {
        d.setEnabled(1119, g.plotter);
        d.setEnabled(1120, g.plotter);
    }
}

void GETISOLG(double xmin, double xmax, double ymin, double ymax, PlotQuestions& questions,
              std::string_view kind, int32_t& status) {
    variant(false, xmin, xmax, ymin, ymax, questions, kind, status);
}

void GETISOLE(double xmin, double xmax, double ymin, double ymax, PlotQuestions& questions,
              std::string_view kind, int32_t& status) {
    variant(true, xmin, xmax, ymin, ymax, questions, kind, status);
}

void GETISOL(double xmin, double xmax, double ymin, double ymax, PlotQuestions& questions,
             std::string_view kind, int32_t& status) {
    (english() ? GETISOLE : GETISOLG)(xmin, xmax, ymin, ymax, questions, kind, status);
}

void registerIsolTemplates() {
    addTemplatePair(122, "Eingabe", 222, "Input", 540, 440, kRows);
}

}  // namespace OPTDLG
