/*
 * Shows the contour line options in a German or English dialog and carries them to and from a
 * plain text settings file. The entry points end in variant, which fills a work copy from the
 * presets and the file, shows the dialog in a loop and hands the copy back on every way out. While
 * the dialog runs, GETISYLB records clicks and list choices in the shared g_isyl; variant reads
 * them from there and takes only the three numbers from their entry fields. The file's reader and
 * writer must agree on the order of the lines and on part of their wording.
 */
#include "getisyl.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "optdlg_common.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_screen.h"

namespace OPTDLG {
namespace {

// Each row gives a control's id, kind, position, size, German text and English text, so both
// languages share ids and layout. Frames and labels that no code addresses have the id -1; labels
// 1222, 1224 and 1226 get their real text in variant before the dialog runs. The literal for the
// iso-areas is split after the E4 escape because the following c would otherwise be read as
// another hex digit.
constexpr Row kRows[] = {
    {-1, kGroup, 6, 6, 440, 330, "Isolinien", "Contour lines"},
    {1220, kCheck, 14, 26, 200, 22, "Isolinien", "Contour lines"},
    {1221, kCheck, 14, 50, 260, 22, "Isofl\xE4" "chen (aggregierte Fl\xE4" "chen)", "Isoareas"},
    {12382, kCheck, 14, 74, 260, 22, "Isosolids (Dreiecke)", "Isosolids"},
    {-1, kLabel, 14, 100, 200, 20, "Farbe ", "Color "},
    {1223, kList, 14, 122, 200, 100, "", ""},
    {1222, kLabel, 14, 224, 200, 20, "selected", "selected"},
    {-1, kLabel, 230, 100, 200, 20, "Linienst\xE4rke in mm", "Line width in mm"},
    {1225, kList, 230, 122, 200, 100, "", ""},
    {1224, kLabel, 230, 224, 200, 20, "selected", "selected"},
    {1236, kCheck, 14, 250, 300, 22, "interpolierte Isolinien stricheln", "Interpolated contour lines: - - -"},
    {1237, kCheck, 14, 274, 200, 22, "Isolinien runden", "Rounding contour lines"},
    {-1, kLabel, 14, 302, 150, 20, "maximale Abweichung ", "Max. deviation "},
    {1235, kEdit, 170, 300, 120, 26, "", ""},
    {-1, kGroup, 454, 6, 220, 330, "Gef\xE4llepfeile", "Gradient arrows"},
    {-1, kLabel, 462, 26, 200, 20, "Farbe", "Color"},
    {1227, kList, 462, 48, 200, 110, "", ""},
    {1226, kLabel, 462, 160, 200, 20, "selected", "selected"},
    {-1, kLabel, 462, 186, 200, 20, "Standardl\xE4nge in m", "Standard length in m"},
    {1228, kEdit, 462, 208, 200, 26, "", ""},
    {-1, kLabel, 462, 240, 200, 20, "Abstand in m", "Distance in m"},
    {1229, kEdit, 462, 262, 200, 26, "", ""},
    {-1, kGroup, 6, 344, 440, 90, "zus\xE4tzliche Ausgaben", "Additional outputs"},
    {1231, kCheck, 14, 364, 200, 22, "Datenbasis", "Database"},
    {1232, kCheck, 230, 364, 200, 22, "Flie\xDFgew\xE4sser", "Rivers"},
    {1233, kCheck, 14, 394, 200, 22, "Topographie", "Topography"},
    {1234, kCheck, 230, 394, 200, 22, "Label und Legende", "Label and legend"},
    {1230, kCheck, 462, 350, 200, 22, "\xC4nderungen speichern", "Save changes"},
    {1, ControlKind::DefaultButton, 462, 400, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 572, 400, 90, 28, "Cancel", "Cancel"},
};

// The boxes whose clicks go to GETISYLB. A further option box needs a row in kRows, an entry here,
// a setFlag in variant before the dialog runs and a line after it that reads the flag back.
constexpr int32_t kFlagBoxes[] = {1220, 1221, 12382, 1236, 1237, 1230, 1231, 1232, 1233, 1234};

// What variant and the callback share, since GETISYLB is handed only the dialog and a control id.
// Both languages use the one instance, so a second dialog opened inside the first would overwrite
// its choices.
struct IsylState {
    bool english = false;
    // On or off by box id. The presence of an id is also what marks a control as a check box for
    // GETISYLB.
    std::map<int32_t, bool> flag;
    // The chosen entry's text by list id, not its position.
    std::map<int32_t, std::string> selection;
};
IsylState g_isyl;

float clamp(float v, float low, float high) {
    return v < low ? low : (v > high ? high : v);
}

// Only a small n in the first column means no, which covers "no" and "nein" alike; an empty line
// counts as yes.
bool isYes(const std::string& line) {
    return line.empty() || line[0] != 'n';
}

std::string yesNo(bool v, bool english) {
    return fitted(english ? (v ? "yes" : "no") : (v ? "ja" : "nein"), 8);
}

// Sets the option that belongs to value line n; the case numbers must follow the order in which
// orvantieCfgText writes the lines. Unreadable or out-of-range numbers are replaced or limited
// without a message.
void applyLine(int32_t n, const std::string& line, bool english, bool areasAllowed, MeasuredContourOptions& o) {
    const std::string head = line.substr(0, 5);
    float r = 0.0f;
    int32_t k = 0;
    switch (n) {
        case 1: o.contourLines = isYes(line); break;
        // A yes does not tell areas from solids, so the describing text decides, and its wording
        // must stay as orvantieCfgText writes it. Where areas are not allowed, a yes for areas
        // selects solids.
        case 2:
            if (!isYes(line)) {
                o.isoAreas = o.isoSolids = false;
            } else if (line.find(english ? "iso solids" : "Isosolids") != std::string::npos || !areasAllowed) {
                o.isoSolids = true;
                o.isoAreas = false;
            } else {
                o.isoAreas = true;
                o.isoSolids = false;
            }
            break;
        case 3: o.lineColour = textInt(head, k) && k >= 1 && k <= 9 ? k : 4; break;
        case 4:
            // Index 2 stands unless the value equals a table entry. Comparing floats exactly works
            // because both sides go through the same textReal.
            o.lineWidth = 2;
            if (textReal(head, r))
                for (size_t w = 0; w < kLineWidths.size(); ++w) {
                    float width = 0.0f;
                    textReal(std::string(kLineWidths[w]), width);
                    if (width == r) o.lineWidth = static_cast<int32_t>(w);
                }
            break;
        case 5: o.dashInterpolated = isYes(line); break;
        case 6: o.roundLines = isYes(line); break;
        case 7:
            // The limits apply after the replacement: 5 becomes 10 in English and stays 5 in
            // German, 3000 becomes 2500 in both.
            o.maxDeviation = clamp(textReal(head, r) ? r : (english ? 250.0f : 100.0f), english ? 10.0f : 1.0f, 2500.0f);
            break;
        case 8:
            // The languages treat a number that is too large differently: 12 becomes 0 (no colour)
            // in English but 9 in German. A negative number gives 0 in both.
            if (!textInt(head, k)) {
                o.arrowColour = 0;
            } else if (english) {
                o.arrowColour = k >= 0 && k <= 9 ? k : 0;
            } else {
                o.arrowColour = k < 0 ? 0 : (k > 9 ? 9 : k);
            }
            break;
        case 9:
            o.arrowLength = clamp(textReal(head, r) ? r : 250.0f, english ? 10.0f : 0.1f, 1000.0f);
            break;
        case 10:
            o.arrowSpacing = clamp(textReal(head, r) ? r : (english ? 500.0f : 100.0f), english ? 10.0f : 0.1f, 1000.0f);
            break;
        case 11: o.database = isYes(line); break;
        case 12: o.rivers = isYes(line); break;
        case 13: o.topography = isYes(line); break;
        case 14: o.labelLegend = isYes(line); break;
        default: break;
    }
}

// Entry k of the list is colour k, counted from 1.
std::vector<std::string> colours(int32_t last, bool english) {
    std::vector<std::string> items;
    for (int32_t k = 1; k <= last; ++k) items.push_back(colourName(k, english));
    return items;
}

// Changes the recorded state and the visible box together; setting only the box would leave
// variant reading the old state.
void setFlag(PLATFORM::Dialog& d, int32_t id, bool on) {
    g_isyl.flag[id] = on;
    d.setChecked(id, on);
}

void variant(bool english, std::string_view path, MeasuredContourOptions& options, bool areasPermitted,
             bool areasPreset, int32_t& status) {
    MeasuredContourOptions o;
    o.arrowLength = options.arrowLength;
    o.arrowSpacing = options.arrowSpacing;
    bool existed = false;
    if (!readOrvantieCfg(path, english, areasPermitted && areasPreset, o, existed)) {
        status = -1;
        options = o;
        return;
    }
    if (!areasPreset || !areasPermitted) o.isoAreas = false;
    // Without a settings file the save box starts checked, so the first accepted dialog creates
    // one.
    bool save = !existed;
    g_isyl.english = english;
    // Each pass builds a new dialog from o and save, so whatever must survive into the next
    // showing has to be copied into them after run.
    for (;;) {
        auto d = create(english ? 230 : 130);
        if (!d) {
            status = -1;
            options = o;
            return;
        }
        g_isyl.flag.clear();
        setFlag(*d, 1220, o.contourLines);
        setFlag(*d, 1221, o.isoAreas);
        d->setEnabled(1221, areasPermitted);
        setFlag(*d, 12382, o.isoSolids);
        setFlag(*d, 1236, o.dashInterpolated);
        setFlag(*d, 1237, o.roundLines);
        setFlag(*d, 1231, o.database);
        setFlag(*d, 1232, o.rivers);
        setFlag(*d, 1233, o.topography);
        setFlag(*d, 1234, o.labelLegend);
        setFlag(*d, 1230, save);
        d->setItems(1223, colours(9, english));
        d->setItems(1227, colours(10, english));
        const std::vector<std::string> widths(kLineWidths.begin(), kLineWidths.end());
        d->setItems(1225, widths);
        g_isyl.selection[1223] = colourName(o.lineColour, english);
        g_isyl.selection[1225] = std::string(kLineWidths[static_cast<size_t>(o.lineWidth >= 0 && o.lineWidth <= 7 ? o.lineWidth : 2)]);
        // Arrow colour 0 has no list entry of its own and is shown as entry 10; it is turned back
        // into 0 after the dialog.
        g_isyl.selection[1227] = colourName(o.arrowColour == 0 ? 10 : o.arrowColour, english);
        d->setText(1222, g_isyl.selection[1223]);
        d->setText(1224, g_isyl.selection[1225]);
        d->setText(1226, o.arrowColour == 0 ? std::string(7, ' ') : g_isyl.selection[1227]);
        d->setText(1235, TLV::encodeText(o.maxDeviation));
        d->setText(1228, TLV::encodeText(o.arrowLength));
        d->setText(1229, TLV::encodeText(o.arrowSpacing));
        for (int32_t id : kFlagBoxes) d->setCallback(id, GETISYLB);
        for (int32_t id : {1223, 1225, 1227}) d->setCallback(id, GETISYLB);
        // Changes made in the cancelled showing are dropped, but those of earlier showings that
        // ended with OK are already in o and go back to the caller.
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            options = o;
            return;
        }
        auto& f = g_isyl.flag;
        o.contourLines = f[1220];
        // The permission is applied again here, so the result does not depend on the box being
        // disabled.
        o.isoAreas = f[1221] && areasPermitted;
        o.isoSolids = f[12382];
        o.dashInterpolated = f[1236];
        o.roundLines = f[1237];
        o.database = f[1231];
        o.rivers = f[1232];
        o.topography = f[1233];
        o.labelLegend = f[1234];
        save = f[1230];
        // A name that gives no usable index leaves the colour as it was.
        const int32_t c = colourIndex(g_isyl.selection[1223], english);
        if (c >= 1 && c <= 9) o.lineColour = c;
        for (size_t w = 0; w < kLineWidths.size(); ++w)
            if (trimmed(g_isyl.selection[1225]) == kLineWidths[w]) o.lineWidth = static_cast<int32_t>(w);
        const int32_t a = colourIndex(g_isyl.selection[1227], english);
        if (a != 0) o.arrowColour = a == 10 ? 0 : a;
        bool again = false;
        // Reads one number and asks for another showing if it was refused or differs from the
        // stored value. With 250 stored, entering 300 stores 300 and repeats the dialog; the next
        // OK finds 300 unchanged and passes.
        auto take = [&](int32_t id, float minimum, float replacement, float& value) {
            float v = 0.0f;
            if (!readReal(*d, id, v) || v < minimum) {
                value = replacement;
                again = true;
                return;
            }
            if (v != value) again = true;
            value = v;
        };
        take(1228, english ? 1.0f : 0.1f, english ? 250.0f : 0.1f, o.arrowLength);
        take(1229, english ? 10.0f : 0.1f, english ? 500.0f : 0.1f, o.arrowSpacing);
        take(1235, english ? 10.0f : 1.0f, english ? 250.0f : 1.0f, o.maxDeviation);
        if (again) continue;
        status = 0;
        options = o;
        // Status and options are set before the write, so a failed save does not undo the
        // acceptance.
        if (save) saveOptionFile(path, orvantieCfgName(path), orvantieCfgText(english, o), english);
        return;
    }
}

}  // namespace

std::string orvantieCfgName(std::string_view path) {
    const std::string p = trimmed(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "orvantie.cfg" : p.substr(0, slash + 1) + "orvantie.cfg";
}

bool readOrvantieCfg(std::string_view path, bool english, bool areasAllowed, MeasuredContourOptions& options,
                     bool& existed) {
    // Values are found by line number alone. An option whose line is absent from a short file
    // keeps what it held before.
    return readOptionLines(orvantieCfgName(path), existed, [&](int32_t n, const std::string& line) {
        if (n <= 14) applyLine(n, line, english, areasAllowed, options);
    });
}

std::string orvantieCfgText(bool en, const MeasuredContourOptions& o) {
    std::vector<std::string> l;
    l.push_back("*");
    l.push_back(en ? "* Standards for Orvantie contour line output" : "* Standards f\xFCr die Orvantie-Isolinienausgabe");
    l.push_back("*");
    l.push_back(yesNo(o.contourLines, en) + (en ? "Output contour lines" : "Ausgabe Isolinien"));
    // Areas and solids share one line to keep the count at fourteen; with neither chosen it is a
    // no with the text for areas.
    if (o.isoAreas) {
        l.push_back(yesNo(true, en) + (en ? "Output iso areas" : "Ausgabe Isofl\xE4" "chen"));
    } else if (o.isoSolids) {
        l.push_back(yesNo(true, en) + (en ? "Output iso solids" : "Ausgabe Isosolids"));
    } else {
        l.push_back(yesNo(false, en) + (en ? "Output iso areas" : "Ausgabe Isofl\xE4" "chen"));
    }
    auto digit = [](int32_t v) { return fitted(v >= 0 && v <= 9 ? std::to_string(v) : "*", 8); };
    l.push_back(digit(o.lineColour) + (en ? "Color contour lines" : "Farbe Isolinien"));
    const size_t w = o.lineWidth >= 0 && o.lineWidth <= 7 ? static_cast<size_t>(o.lineWidth) : 2;
    l.push_back(fitted(kLineWidths[w], 8) + (en ? "Line width in mm" : "Linienst\xE4rke in mm"));
    l.push_back(yesNo(o.dashInterpolated, en) + (en ? "on interpolated values based contours shows as broken lines"
                                                    : "auf interpolierten Werten basierende Isolinien stricheln"));
    l.push_back(yesNo(o.roundLines, en) + (en ? "round contour lines" : "runde Isolinien"));
    l.push_back(fitted(TLV::encodeText(o.maxDeviation), 8) +
                (en ? "max. deviation rounded contour lines" : "maximale Abweichung runde Isolinien"));
    l.push_back(digit(o.arrowColour) + (en ? "Color gradient arrows" : "Farbe Gef\xE4llepfeile"));
    l.push_back(fitted(TLV::encodeText(o.arrowLength), 8) + (en ? "Length gradient arrows in m" : "L\xE4nge Gef\xE4llepfeile in m"));
    l.push_back(fitted(TLV::encodeText(o.arrowSpacing), 8) +
                (en ? "Distance gradient arrows in m" : "Abstand Gef\xE4llepfeile in m"));
    l.push_back(yesNo(o.database, en) + (en ? "show database" : "Datenbasis anzeigen"));
    l.push_back(yesNo(o.rivers, en) + (en ? "show rivers" : "Flie\xDFgew\xE4sser anzeigen"));
    l.push_back(yesNo(o.topography, en) + (en ? "show topography" : "Topographie anzeigen"));
    l.push_back(yesNo(o.labelLegend, en) + (en ? "show label and legend" : "Label und Legende anzeigen"));
    std::string all;
    for (const auto& line : l) all += trimmed(line) + "\r\n";
    return all;
}

// Turns a clicked box over, or records a list choice and shows it in the label below the list.
// Areas and solids exclude each other: switching solids on while areas are on switches areas off.
// Switching either off leaves the other alone, so both may be off.
void GETISYLB(PLATFORM::Dialog& d, int32_t control) {
    auto& f = g_isyl.flag;
    if (f.count(control) != 0) {
        const bool on = !f[control];
        setFlag(d, control, on);
        if (on && control == 1221) setFlag(d, 12382, false);
        if (on && control == 12382) setFlag(d, 1221, false);
        return;
    }
    // Selections count from 1, and 0 means no entry is chosen, in which case the earlier choice
    // stays.
    const int32_t k = d.selection(control);
    if (k == 0) return;
    const std::string text = d.items(control)[static_cast<size_t>(k - 1)];
    g_isyl.selection[control] = text;
    if (control == 1223) d.setText(1222, text);
    if (control == 1225) d.setText(1224, text);
    // Entry 10 means no arrow colour and shows as blanks, while the recorded selection keeps its
    // name for variant to translate.
    if (control == 1227) d.setText(1226, colourIndex(text, g_isyl.english) == 10 ? std::string(7, ' ') : text);
}

void GETISYLG(std::string_view path, MeasuredContourOptions& options, bool areasPermitted, bool areasPreset,
              int32_t& status) {
    variant(false, path, options, areasPermitted, areasPreset, status);
}

void GETISYLE(std::string_view path, MeasuredContourOptions& options, bool areasPermitted, bool areasPreset,
              int32_t& status) {
    variant(true, path, options, areasPermitted, areasPreset, status);
}

void GETISYL(std::string_view path, MeasuredContourOptions& options, bool areasPermitted, bool areasPreset,
             int32_t& status) {
    (english() ? GETISYLE : GETISYLG)(path, options, areasPermitted, areasPreset, status);
}

// The numbers 130 and 230 must match those variant passes to create.
void registerIsylTemplates() {
    addTemplatePair(130, "Optionen f\xFCr die Isolinienausgabe", 230, "Contour line output", 680, 440, kRows);
}

}  // namespace OPTDLG
