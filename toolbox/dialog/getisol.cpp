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

namespace OPTDLG {
namespace {

using PLATFORM::ControlKind;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kGroup = ControlKind::Group;
constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kCheck = ControlKind::CheckBox;

constexpr Row kRows[] = {
    {1118, kGroup, 10, 10, 520, 64, "Mtitel", "Mtitel"},
    {1115, kEdit, 20, 36, 150, 26, "", ""},
    {1121, kEdit, 300, 36, 150, 26, "", ""},
    {1131, kGroup, 10, 84, 520, 64, "Ctitel", "Ctitel"},
    {1119, kEdit, 20, 110, 150, 26, "", ""},
    {1120, kEdit, 300, 110, 150, 26, "", ""},
    {1117, ControlKind::List, 10, 158, 160, 130, "", ""},
    {1116, kLabel, 180, 158, 150, 22, "Format", "Format"},
    {1124, kLabel, 180, 184, 200, 22, "Standard: Hochformat", "Standard: Portrait"},
    {1125, kCheck, 180, 210, 200, 22, "um 90\xB0 drehen", "rotate 90\xB0"},
    {1122, kCheck, 180, 236, 240, 22, "Plotter", "Plotter"},
    {1123, kCheck, 180, 262, 240, 22, "Printer", "Printer"},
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

// The minimum and the standard scale (steps 1 to 6 of the scale rule).
void minimumScale(double xmin, double xmax, double ymin, double ymax, int32_t paper, bool rotated, bool plotter,
                  bool roundedExtent, int32_t& minimum, int32_t& standard) {
    double dx = xmax - xmin, dy = ymax - ymin;
    if (roundedExtent) {
        dx = static_cast<double>(nearest(dx));
        dy = static_cast<double>(nearest(dy));
    }
    const bool known = paper >= 0 && paper <= 6;
    const double u = known ? kPapers[paper].u : 0.0, t = known ? kPapers[paper].t : 0.0;
    const double w = legendStrip() ? 66.0 : 0.0;
    const float lc = static_cast<float>(std::max(dx / (u - 12.0 - w), dy / (t - 12.0)));
    const float sc = static_cast<float>(std::max(dx / (t - 12.0 - w), dy / (u - 12.0)));
    const float chosen = plotter ? (rotated ? sc : lc) : (rotated ? lc : sc);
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

// The plot's width and height in mm at the scale (steps 8 and 9).
void plotSize(double xmin, double xmax, double ymin, double ymax, int32_t scale, float& pw, float& ph) {
    const double k = scale > 0 ? scale : 1;
    const float m = 0.006f * static_cast<float>(k);
    const float legend = legendStrip() ? 0.06f * static_cast<float>(k) + m : 0.0f;
    const double e = static_cast<double>(TLV::DRAW.verticalExaggeration);
    pw = static_cast<float>((xmax - xmin + 2.0 * m + legend) * 1000.0 / k);
    ph = static_cast<float>(((ymax - ymin) * e + 2.0 * m) * 1000.0 / k);
}

int32_t roundInt(double v) {
    return static_cast<int32_t>(std::clamp(static_cast<double>(nearest(v)), -2.0e9, 2.0e9));
}

std::string rightJustified(int64_t v, size_t width) {
    std::string t = std::to_string(v);
    if (t.size() > width) return std::string(width, '*');
    return std::string(width - t.size(), ' ') + t;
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

bool minimumScaleKind(std::string_view kind, bool english) {
    const std::string k = trimmed(kind);
    return k == "gl2" || k == (english ? "shp" : "eps");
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

std::string orientation(bool plotter, bool rotated) {
    const bool portrait = plotter ? !rotated : rotated;
    if (g_isol.english) return portrait ? "Portrait" : "Landscape";
    return portrait ? "Hochformat" : "Querformat";
}

int32_t paperIndexOfText(std::string_view text) {
    const std::string t = trimmed(text);
    for (int32_t k = 1; k <= 6; ++k)
        if (trimmed(kPapers[k].text) == t) return k;
    return 0;
}

void variant(bool english, double xmin, double xmax, double ymin, double ymax, PlotQuestions& q,
             std::string_view kindText, int32_t& status) {
    auto& [frameWidth, frameHeight, scale, characterHeight, paper, rotated, plotter, printer, date, plots,
           optionA, optionB, save] = q;
    status = -1;
    const std::string kind = trimmed(kindText);
    const int32_t k = kindIndex(kind);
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
    PlotKindSettings cur = OPTMEM.plotCurrent;
    if (k >= 0 && OPTMEM.plotKinds[static_cast<size_t>(k)].set) {
        cur = OPTMEM.plotKinds[static_cast<size_t>(k)];
    } else if (k == 0) {
        cur = PlotKindSettings{};
        cur.paperFormat = paper;
        cur.optionA = optionA;
        cur.optionB = false;
        cur.plotter = plotter;
        cur.printer = printer;
        cur.rotated = rotated;
        cur.characterHeight = characterHeight;
        cur.scale = scale;
        cur.frameWidth = roundInt(frameWidth);
        cur.frameHeight = roundInt(frameHeight);
    } else if (k == 1) {
        cur = PlotKindSettings{false, 4, true, true, false, true, false, 1.75f, 0, 0, 0};
    } else if (k == 2) {
        cur = PlotKindSettings{false, 0, optionA, optionB, plotter, printer, false, characterHeight, scale, 0, 0};
    } else if (k == 3) {
        cur = PlotKindSettings{false, 0, false, true, false, false, false, 1.75f, 0, 0, 0};
    }
    scale = cur.scale;
    characterHeight = cur.characterHeight;
    paper = cur.paperFormat;
    rotated = cur.rotated;
    plotter = cur.plotter;
    printer = cur.printer;
    optionA = cur.optionA;
    optionB = cur.optionB;
    date = OPTMEM.plotDate;
    g_isol = IsolState{};
    g_isol.english = english;
    g_isol.kind = kind;
    g_isol.xmin = xmin;
    g_isol.xmax = xmax;
    g_isol.ymin = ymin;
    g_isol.ymax = ymax;
    int32_t inForce = scale;
    if (firstCall && (english || kind != "gl2")) {
        const double u = plotter ? 1155.0 : 263.0, t = plotter ? 831.0 : 200.0;
        const double w = legendStrip() ? 66.0 : 0.0;
        const double dx = xmax - xmin, dy = ymax - ymin;
        const float lc = static_cast<float>(std::max(dx / (u - 12.0 - w), dy / (t - 12.0)));
        const float sc = static_cast<float>(std::max(dx / (t - 12.0 - w), dy / (u - 12.0)));
        rotated = plotter ? sc < lc : lc <= sc;
    }
    if (english || kind != "gl2") plots = 1;
    bool plotterRotated = rotated, printerRotated = rotated;
    int32_t frameW = cur.frameWidth, frameH = cur.frameHeight;
    float acceptedW = 0.0f, acceptedH = 0.0f;
    int32_t pw = 0, ph = 0;
    auto finish = [&, &characterHeight = characterHeight, &frameHeight = frameHeight, &frameWidth = frameWidth, &paper = paper, &plotter = plotter, &rotated = rotated, &scale = scale](bool ok) {
        characterHeight = 0.001f * characterHeight * static_cast<float>(scale);
        rotated = plotter ? plotterRotated : printerRotated;
        if (!ok) {
            status = -1;
            return;
        }
        status = 0;
        if (acceptedW > 0.0f && acceptedH > 0.0f) {
            frameWidth = acceptedW;
            frameHeight = acceptedH;
        } else if (kind == "gl2" && paper <= 4) {
            frameWidth = -static_cast<float>(pw);
            frameHeight = -static_cast<float>(ph);
        } else {
            frameWidth = frameHeight = 0.0f;
        }
    };
    auto d = create(english ? 222 : 122);
    if (!d) return;
    for (;;) {
        // The showing: the scale rule, then the controls.
        g_isol.changed = false;
        PlotLayout layout{.plotterRotated = plotterRotated, .printerRotated = printerRotated};
        ISOMASS(kind, xmin, xmax, ymin, ymax, paper, rotated, plotter, inForce, layout);
        plotterRotated = layout.plotterRotated;
        printerRotated = layout.printerRotated;
        pw = layout.plotWidth;
        ph = layout.plotHeight;
        const float paperW = layout.paperWidth, paperH = layout.paperHeight;
        int32_t pageW = layout.pageWidth, pageH = layout.pageHeight;
        const int32_t minimum = layout.minimumScale;
        if ((minimumScaleKind(kind, english) || scale == 0) && scale < minimum) scale = inForce;
        if (scale <= 0) scale = inForce;
        pw = static_cast<int32_t>(static_cast<int64_t>(pw) * inForce / scale);
        ph = static_cast<int32_t>(static_cast<int64_t>(ph) * inForce / scale);
        g_isol.plotter = plotter;
        g_isol.printer = printer;
        g_isol.rotated = rotated;
        g_isol.optionA = optionA;
        g_isol.optionB = optionB;
        g_isol.scaleShown = scale;
        g_isol.minimum = minimum;
        d->setText(1115, std::to_string(scale));
        d->setText(1121, TLV::encodeText(characterHeight));
        d->setText(1118, scaleCaption(minimum, false));
        d->setText(1131, frameCaption(pw, ph, true));
        const bool frameFields = kind == "gl2" && plotter;
        d->setEnabled(1119, frameFields);
        d->setEnabled(1120, frameFields);
        int32_t shownW = 0, shownH = 0;
        if (frameFields) {
            if (frameW == 0) {
                const bool pageOf = !english && (paper == 5 || paper == 6);
                shownW = pageOf ? pageW : 0;
                shownH = pageOf ? pageH : 0;
            } else if (frameW < pw || frameH < ph) {
                shownW = pageW;
                shownH = pageH;
            } else {
                shownW = frameW;
                shownH = frameH;
            }
            d->setText(1119, rightJustified(shownW, 4));
            d->setText(1120, rightJustified(shownH, 4));
            pageW = shownW;
            pageH = shownH;
        }
        std::vector<std::string> papers;
        for (int32_t p = 0; p < (kind == "gl2" ? 7 : 5); ++p) papers.emplace_back(kPapers[p].text);
        d->setItems(1117, papers);
        if (paper >= 0 && paper < static_cast<int32_t>(papers.size())) d->select(1117, paper + 1);
        g_isol.paperText = paper >= 0 && paper <= 6 ? std::string(kPapers[paper].text) : "";
        d->setText(1116, trimmed(g_isol.paperText));
        d->setText(1124, orientation(plotter, rotated));
        d->setChecked(1125, rotated);
        const bool noMedium = kind == "eps" || kind == "shp";
        d->setChecked(1122, noMedium ? false : plotter);
        d->setChecked(1123, noMedium ? false : printer);
        d->setEnabled(1122, !noMedium);
        d->setEnabled(1123, !noMedium);
        if (kind == "dxf") {
            d->setText(1122, english ? "DXF standard layer names" : "DXF-Standard Layerbezeichnung");
            d->setText(1123, english ? "Closed polygons" : "Geschlossene Polygone");
        }
        if (kind == "gl2") {
            d->setText(1126, english ? "Use shade" : "Shade nutzen");
            d->setEnabled(1127, false);
        } else if (kind == "eps") {
            d->setText(1126, english ? "Write page" : "Page schreiben");
            d->setText(1127, english ? "Centre plot" : "Plot zentrieren");
        } else if (kind == "dxf") {
            d->setText(1126, english ? "Inscribe contour lines" : "Isolinien beschriften");
            d->setText(1127, english ? "Output coordinates" : "Ausgabe Koordinaten");
        } else if (kind == "shp") {
            d->setText(1126, english ? "Label contour lines" : "Isolinien beschriften");
            d->setText(1127, english ? "Output coordinates" : "Ausgabe Koordinaten");
        }
        d->setChecked(1126, optionA);
        d->setChecked(1127, optionB);
        d->setText(1129, date);
        d->setText(1130, rightJustified(plots, 2));
        d->setEnabled(1130, kind != "shp");
        const bool saveBox = kind == "gl2" || kind == "dxf";
        d->setEnabled(1012, saveBox);
        d->setChecked(1012, saveBox && save);
        for (int32_t id : {1117, 1125, 1126, 1127}) d->setCallback(id, GETISOLB);
        if (kind == "gl2" || kind == "dxf")
            for (int32_t id : {1122, 1123, 1012}) d->setCallback(id, GETISOLB);
        if (frameFields) d->setCallback(1120, GETISOLB);
        if (d->run() != PLATFORM::kOk) {
            finish(false);
            return;
        }
        // OK: the entries in order.
        bool invalid = false;
        bool& changed = g_isol.changed;
        int32_t s = 0;
        if (readInt(*d, 1115, s) && s > 0 && !(minimumScaleKind(kind, english) && s < minimum)) {
            if (s != scale) changed = true;
            pw = static_cast<int32_t>(static_cast<int64_t>(pw) * scale / s);
            ph = static_cast<int32_t>(static_cast<int64_t>(ph) * scale / s);
            scale = inForce = s;
        } else {
            invalid = true;
            scale = 0;
        }
        float h = 0.0f;
        if (readReal(*d, 1121, h) && h >= 0.5f && h <= 5.0f) {
            if (h != characterHeight) changed = true;
            characterHeight = h;
        } else {
            invalid = true;
            characterHeight = 1.75f;
        }
        acceptedW = acceptedH = 0.0f;
        if (frameFields) {
            float w = 0.0f, hh = 0.0f;
            const bool wRead = readReal(*d, 1119, w), hRead = readReal(*d, 1120, hh);
            if (wRead && w != 0.0f && std::fabs(w - static_cast<float>(shownW)) > 0.5f) changed = true;
            if (hRead && hh != 0.0f && std::fabs(hh - static_cast<float>(shownH)) > 0.5f) changed = true;
            if (wRead && hRead && w > 0.0f && hh > 0.0f) {
                if (static_cast<float>(pw) <= w && w <= paperW && static_cast<float>(ph) <= hh && hh <= paperH) {
                    acceptedW = w;
                    acceptedH = hh;
                } else {
                    acceptedW = acceptedH = 1.0f;
                    invalid = true;
                }
            }
        }
        frameW = roundInt(acceptedW);
        frameH = roundInt(acceptedH);
        if (invalid && acceptedW == 1.0f) acceptedW = acceptedH = 0.0f;
        if (kind == "gl2" && (paper == 5 || paper == 6) && (frameW == 0 || frameH == 0)) {
            frameW = pw;
            frameH = std::max(ph, 297);
        }
        for (int32_t p = 0; p < (kind == "gl2" ? 7 : 5); ++p)
            if (trimmed(kPapers[p].text) == trimmed(g_isol.paperText)) {
                paper = p;
                break;
            }
        plotter = kind == "dxf" ? d->checked(1122) : g_isol.plotter;
        printer = kind == "dxf" ? d->checked(1123) : g_isol.printer;
        rotated = g_isol.rotated;
        optionA = g_isol.optionA;
        optionB = g_isol.optionB;
        std::string entered = fitted(d->text(1129), 10);
        double time = 0.0;
        TLV::GEODAD(entered, time, 1);
        if (time == 0.0) {
            invalid = true;
            date = OPTMEM.plotDate;
        } else {
            if (entered != OPTMEM.plotDate) changed = true;
            date = entered;
            OPTMEM.plotDate = entered;
        }
        int32_t n = 0;
        if (readInt(*d, 1130, n) && n >= 1 && n <= 99) {
            if (n != plots) changed = true;
            plots = n;
        } else {
            invalid = true;
            plots = 1;
        }
        PlotKindSettings remembered{true, paper, optionA, optionB, plotter, printer, rotated, characterHeight, scale,
                                    frameW, frameH};
        if (k >= 0) OPTMEM.plotKinds[static_cast<size_t>(k)] = remembered;
        OPTMEM.plotCurrent = remembered;
        if (saveBox || !english) save = d->checked(1012);
        if (kind == "gl2" && frameW == 0) {
            frameWidth = -static_cast<float>(pw);
            frameHeight = -static_cast<float>(ph);
        }
        if (!invalid && !changed) break;
        d = create(english ? 222 : 122);
        if (!d) {
            finish(false);
            return;
        }
    }
    finish(true);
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
            if (control == 1122) {
                g.plotter = !g.plotter;
                g.printer = !g.plotter;
            } else {
                g.printer = !g.printer;
                g.plotter = !g.printer;
            }
            d.setChecked(1122, g.plotter);
            d.setChecked(1123, g.printer);
            break;
        case 1125:
            g.rotated = !g.rotated;
            d.setChecked(1125, g.rotated);
            break;
        case 1126:
            g.optionA = !g.optionA;
            d.setChecked(1126, g.optionA);
            break;
        case 1127:
            g.optionB = !g.optionB;
            d.setChecked(1127, g.optionB);
            break;
        default:
            break;
    }
    // The dialog worked out again with the present choices.
    const int32_t paper = paperIndexOfText(g.paperText);
    int32_t minimum = 0, standard = 0;
    minimumScale(g.xmin, g.xmax, g.ymin, g.ymax, paper, g.rotated, g.plotter, true, minimum, standard);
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
    if (g.plotter) {
        d.setText(1124, orientation(true, g.rotated));
        if (g.kind == "gl2") {
            d.setEnabled(1119, true);
            d.setEnabled(1120, true);
        }
    } else if (g.printer) {
        d.setText(1124, orientation(false, g.rotated));
        if (g.kind == "gl2") {
            d.setEnabled(1119, false);
            d.setEnabled(1120, false);
        }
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
