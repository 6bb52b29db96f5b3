/*
 * Lets the user set the options of a contour line output. Settings start from defaults, then the
 * configuration file is read into them, and unless the dialog is to be skipped, setUp copies them
 * into the controls and g_isof. The control routines keep g_isof up to date, and on OK takeBack
 * turns it into settings again. A refused number, or a change to one of four numbers, shows the
 * dialog again, so such a change needs a second OK. The file is written only after the final OK
 * and with the save box ticked.
 */
#include "getisof.h"

#include <map>

#include "optdlg_common.h"
#include "optdlg_state.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_screen.h"

namespace OPTDLG {
namespace {

// Places: dialog units of the German template, doubled.
constexpr Row kRows[] = {
    {1180, kCheck, 10, 6, 200, 22, "Isolinien", "Contour lines"},
    {1181, kCheck, 220, 6, 220, 22, "Isofl\xE4" "chen (Rechtecke)", "Isoareas"},
    {-1, kGroup, 6, 32, 426, 150, "Isolinien", "Contour lines"},
    {-1, kLabel, 14, 52, 200, 20, "Farbe ", "Color "},
    {1184, kList, 14, 74, 200, 80, "", ""},
    {1183, kLabel, 14, 156, 200, 20, "selected", "selected"},
    {-1, kLabel, 222, 52, 200, 20, "Linienst\xE4rke in mm", "Linewidth in mm"},
    {1186, kList, 222, 74, 200, 80, "", ""},
    {1185, kLabel, 222, 156, 200, 20, "selected", "selected"},
    {-1, kGroup, 440, 32, 210, 150, "GWL-Verbreitung", "Background color"},
    {-1, kLabel, 448, 52, 190, 20, "Farbe", "Color"},
    {1188, kList, 448, 74, 190, 80, "", ""},
    {1187, kLabel, 448, 156, 190, 20, "selected", "selected"},
    {15032, kGroup, 660, 32, 210, 244, "St\xF6rungen", "Perturbations"},
    {15040, kLabel, 668, 52, 190, 20, "Farbe", "Color"},
    {15034, kList, 668, 74, 190, 80, "", ""},
    {15035, kLabel, 668, 156, 190, 20, "gewaehlt", "gewaehlt"},
    {15038, kLabel, 668, 180, 190, 20, "Schwellwert f\xFCr Darstellung", "Threshold for Drawing"},
    {15039, kEdit, 668, 202, 190, 24, "", ""},
    {15036, kCheck, 668, 234, 190, 22, "Isolinien unterbrechen", "Interrupt contour lines"},
    {-1, kGroup, 6, 196, 210, 276, "Flie\xDFpfeile", "Flow arrows"},
    {-1, kLabel, 14, 216, 190, 20, "Farbe", "Color"},
    {1190, kList, 14, 238, 190, 80, "", ""},
    {1189, kLabel, 14, 320, 190, 20, "selected", "selected"},
    {-1, kLabel, 14, 344, 190, 20, "Standardl\xE4nge in m", "Standard length in m"},
    {1193, kEdit, 14, 366, 190, 24, "", ""},
    {-1, kLabel, 14, 394, 190, 20, "Abstand in m", "Distance in m"},
    {1194, kEdit, 14, 416, 190, 24, "", ""},
    {1196, kCheck, 14, 446, 60, 22, "Vf ", "Vdar"},
    {1213, kCheck, 78, 446, 60, 22, "Va", "Vd"},
    {1214, kCheck, 142, 446, 60, 22, "Vm ", "Vm "},
    {-1, kGroup, 226, 196, 206, 210, "Bahnlinien", "Path lines"},
    {-1, kLabel, 234, 216, 190, 20, "Farbe", "Color"},
    {1191, kList, 234, 238, 190, 80, "", ""},
    {1208, kLabel, 234, 320, 190, 20, "selected", "selected"},
    {1212, kCheck, 234, 344, 190, 22, "Beschriftung mit Laufzeit", "Inscription with time"},
    {1211, kCheck, 234, 370, 190, 22, "Beschriftung mit Datum", "Inscription with date"},
    {-1, kGroup, 440, 196, 210, 210, "Wanderpunkte", "Particle tracking"},
    {-1, kLabel, 448, 216, 190, 20, "Farbe", "Color"},
    {1209, kList, 448, 238, 190, 80, "", ""},
    {1210, kLabel, 448, 320, 190, 20, "selected", "selected"},
    {-1, kGroup, 660, 284, 210, 184, "zus\xE4tzliche Ausgaben", "Additional outputs"},
    {1201, kCheck, 668, 304, 190, 22, "ausgew\xE4hlte Flie\xDFgew\xE4sser", "Selected rivers"},
    {1202, kCheck, 668, 328, 190, 22, "alle Flie\xDFgew\xE4sser", "All rivers"},
    {1200, kCheck, 668, 352, 190, 22, "Datenbasis", "Database"},
    {1203, kCheck, 668, 376, 190, 22, "Topographie", "Topography"},
    {1204, kCheck, 668, 400, 190, 22, "Label und Legende", "Label and legend"},
    {1216, kCheck, 668, 424, 190, 22, "Ausgabe mit Massstab", "Print with scale"},
    {-1, kGroup, 224, 416, 208, 220, "Messstellen", "Observation wells"},
    {-1, kLabel, 232, 436, 190, 20, "Messstellenzeitintervall in a", "Obs. well intervall in a"},
    {1205, kEdit, 232, 458, 190, 24, "", ""},
    {-1, kLabel, 232, 486, 190, 20, "Messstellentoleranz in m", "Obs. well tolerance in m"},
    {1206, kEdit, 232, 508, 190, 24, "", ""},
    {1199, kCheck, 232, 540, 190, 22, "Messwerte anzeigen", "Show measured values"},
    {15042, kCheck, 232, 566, 190, 22, "Auch ohne Messwert", "Include no value-obs."},
    {-1, kGroup, 440, 416, 210, 220, "Berechnung", "Calculation"},
    {-1, kLabel, 448, 436, 190, 20, "Dimension", "Dimension"},
    {1207, kList, 448, 458, 190, 60, "", ""},
    {1182, kLabel, 448, 520, 190, 20, "selected", "selected"},
    {1215, kCheck, 448, 542, 190, 22, "GW-freie Gebiete (GWL)", "GW-free areas (GWL)"},
    {1195, kCheck, 448, 564, 190, 22, "GW-freie Gebiete (MGWL)", "GW-free areas (MGWL)"},
    {1198, kCheck, 448, 586, 190, 22, "Filterbrunnen ber\xFC" "cksichtigen", "Consideration of filter wells"},
    {1192, kCheck, 448, 608, 190, 22, "Randwerte extrapolieren", "Extrapolation boundary"},
    {1197, kCheck, 668, 480, 190, 22, "\xC4nderungen speichern", "Save changes"},
    {2, ControlKind::Button, 668, 560, 90, 28, "Cancel", "Cancel"},
    {1, ControlKind::DefaultButton, 768, 560, 90, 28, "OK", "OK"},
};

// The check boxes whose state the dialog mirrors in flags.
constexpr int32_t kMirrored[] = {1180, 1181, 1192, 1195, 1196, 1197, 1198, 1199, 1200, 1201,
                                 1202, 1203, 1204, 1211, 1212, 1213, 1214, 1215, 1216};

// The state of the open dialog, shared with its control routines.
struct IsofState {
    bool english = false;
    // Check box id to its state. setUp enters each id of kMirrored, and GETISOFB recognises a
    // check box by its being in this map.
    std::map<int32_t, bool> mirror;
    std::map<int32_t, std::string> selection;  // list id -> text of its choice
    std::string work;                          // the perturbation list's choice
    // Set by takeNumber when a number differs from the one shown, cleared by setUp for the next
    // showing.
    bool changed = false;
};
IsofState g_isof;

// In the lists colour number 10 stands for no colour, in the settings 0 does; setUp and takeBack
// convert between them.
std::string none(bool english) {
    return colourName(10, english);
}

// The text beside a colour list for the colour (0 none: seven blanks).
std::string shownColour(int32_t colour) {
    return colour == 0 ? std::string(7, ' ') : colourName(colour, g_isof.english);
}

// The items of the background list: colours 1 to 8 and "none".
std::vector<std::string> backgroundItems(bool english) {
    // "None" is item 9 of this list but number 10 in the lists from colourItems, so takeBack looks
    // the choice up by itemIndex instead of colourIndex.
    std::vector<std::string> items;
    for (int32_t k = 1; k <= 8; ++k) items.push_back(colourName(k, english));
    items.push_back(none(english));
    return items;
}

// A last of 9 leaves "none" out, as for the contour lines; 10 includes it.
std::vector<std::string> colourItems(int32_t last, bool english) {
    std::vector<std::string> items;
    for (int32_t k = 1; k <= last; ++k) items.push_back(colourName(k, english));
    return items;
}

// The first index 1..n of the items equal to the text; 0 when none is.
int32_t itemIndex(const std::vector<std::string>& items, std::string_view text) {
    const std::string t = trimmed(text);
    for (size_t k = 0; k < items.size(); ++k)
        if (trimmed(items[k]) == t) return static_cast<int32_t>(k + 1);
    return 0;
}

bool isNone(std::string_view text) {
    const std::string t = trimmed(text);
    return t == "ohne" || t == "without";
}

// Flag and control change together. takeBack reads the flag, so setting the control alone would
// show a state that is not returned.
void setCheck(PLATFORM::Dialog& d, int32_t id, bool on) {
    g_isof.mirror[id] = on;
    d.setChecked(id, on);
}

// Runs before each showing and derives everything from s. The choice of each list is entered in
// g_isof beforehand, because takeBack reads it even when the user never touches the list.
void setUp(PLATFORM::Dialog& d, const IsolineSettings& s, std::span<const std::string> dimensions, int32_t count,
           bool saveChoice) {
    const bool en = g_isof.english;
    g_isof.changed = false;
    g_isof.mirror.clear();
    g_isof.selection.clear();
    std::vector<std::string> dims;
    // count may be larger than the number of names passed; the second condition stops at the end
    // of the span.
    for (int32_t k = 0; k < count && static_cast<size_t>(k) < dimensions.size(); ++k)
        dims.push_back(dimensions[static_cast<size_t>(k)]);
    d.setItems(1207, dims);
    d.setText(1182, trimmed(s.dimension));
    g_isof.selection[1207] = s.dimension;
    d.setItems(1184, colourItems(9, en));
    d.setText(1183, colourName(s.lineColour, en));
    g_isof.selection[1184] = colourName(s.lineColour, en);
    std::vector<std::string> widths(kLineWidths.begin(), kLineWidths.end());
    d.setItems(1186, widths);
    // A width index outside 0 to 7 shows the entry at index 2. As this is also the preset choice,
    // OK then stores 2.
    const std::string width(kLineWidths[static_cast<size_t>(s.lineWidth >= 0 && s.lineWidth <= 7 ? s.lineWidth : 2)]);
    d.setText(1185, width);
    g_isof.selection[1186] = width;
    const auto background = backgroundItems(en);
    d.setItems(1188, background);
    // 0 shows blanks, 3 shows background[2], and a number outside 0 to 9 an empty label. In the
    // first and last case the preset choice is "none", which comes back as 0.
    const int32_t b = s.backgroundColour;
    d.setText(1187, b == 0 ? std::string(7, ' ') : (b >= 1 && b <= 9 ? background[static_cast<size_t>(b - 1)] : ""));
    g_isof.selection[1188] = b >= 1 && b <= 9 ? background[static_cast<size_t>(b - 1)] : none(en);
    const std::pair<int32_t, int32_t> colourLists[] = {
        {1190, 1189}, {1191, 1208}, {1209, 1210}};
    // Same order as colourLists: arrows, path lines, particles. takeBack repeats this order in its
    // own two arrays.
    const int32_t colours[] = {s.arrowColour, s.pathColour, s.particleColour};
    for (size_t k = 0; k < 3; ++k) {
        d.setItems(colourLists[k].first, colourItems(10, en));
        d.setText(colourLists[k].second, shownColour(colours[k]));
        g_isof.selection[colourLists[k].first] = colours[k] == 0 ? none(en) : colourName(colours[k], en);
    }
    d.setItems(15034, colourItems(10, en));
    // takeBack reads this label, not the list. The single blank for 0 matches no colour name and
    // so comes back as 0.
    d.setText(15035, s.perturbationColour == 0 ? " " : colourName(s.perturbationColour, en));
    g_isof.work = s.perturbationColour == 0 ? none(en) : colourName(s.perturbationColour, en);
    d.setText(15039, TLV::encodeText(s.perturbationThreshold));
    d.setChecked(15036, s.interruptLines);
    d.setText(1193, TLV::encodeText(s.arrowLength));
    d.setText(1194, TLV::encodeText(s.arrowSpacing));
    d.setText(1205, TLV::encodeText(s.wellInterval));
    d.setText(1206, TLV::encodeText(s.wellTolerance));
    d.setChecked(15042, s.wellsWithoutValues);
    setCheck(d, 1180, s.contourLines);
    setCheck(d, 1181, s.isoAreas);
    // One number spread over three boxes; with none of them ticked it comes back as 0.
    setCheck(d, 1196, s.velocityKind == 1);
    setCheck(d, 1213, s.velocityKind == 2);
    setCheck(d, 1214, s.velocityKind == 3);
    setCheck(d, 1212, s.runTimeLabels);
    setCheck(d, 1211, s.dateLabels);
    setCheck(d, 1199, s.measuredValues);
    // A dry area kind other than 1 ticks 1195 and is returned as 2.
    setCheck(d, 1215, s.dryAreas && s.dryAreaKind == 1);
    setCheck(d, 1195, s.dryAreas && s.dryAreaKind != 1);
    setCheck(d, 1198, s.filterWells);
    setCheck(d, 1192, s.extrapolate);
    setCheck(d, 1201, s.selectedRivers);
    setCheck(d, 1202, s.allRivers);
    setCheck(d, 1200, s.database);
    setCheck(d, 1203, s.topography);
    setCheck(d, 1204, s.labelLegend);
    setCheck(d, 1216, s.scale);
    setCheck(d, 1197, saveChoice);
    for (int32_t id : kMirrored) d.setCallback(id, GETISOFB);
    for (int32_t id : {1207, 1184, 1186, 1188, 1190, 1191, 1209, 15034}) d.setCallback(id, GETISOFB);
    d.setLeaveCallback(15039, GETISOFL);
}

// One of the four numbers on OK: refused (default, and the showing fails)
// when unreadable or below its bound; a value other than the one shown
// marks the dialog as changed.
void takeNumber(const PLATFORM::Dialog& d, int32_t id, float bound, float fallback, float& value, bool& failed) {
    float v = 0.0f;
    // v counts only once it has been read, so the bound is tested second. An arrow length of 0.5
    // is below its bound of 1: 250 is stored and the dialog appears again with it.
    if (!readReal(d, id, v) || v < bound) {
        value = fallback;
        failed = true;
        return;
    }
    // The comparison has to come before the assignment. 300 typed over 250 is stored and marks a
    // change; at the next showing 300 meets 300, and OK can close the dialog.
    if (v != value) g_isof.changed = true;
    value = v;
}

// Does not stop at the first bad entry. The remaining fields are still taken, so the next showing
// keeps the good ones and has defaults in place of the bad ones.
void takeBack(const PLATFORM::Dialog& d, IsolineSettings& s, size_t dimensionLength, bool& saveChoice,
              bool& failed) {
    const bool en = g_isof.english;
    // Reading an absent id with [] would insert it as false; setUp has entered each id used here.
    auto& m = g_isof.mirror;
    s.contourLines = m[1180];
    s.isoAreas = m[1181];
    s.dimension = fitted(g_isof.selection[1207], dimensionLength);
    const int32_t line = colourIndex(g_isof.selection[1184], en);
    if (line >= 1 && line <= 9) s.lineColour = line;
    for (size_t w = 0; w < kLineWidths.size(); ++w)
        if (trimmed(g_isof.selection[1186]) == kLineWidths[w]) {
            s.lineWidth = static_cast<int32_t>(w);
            break;
        }
    const int32_t b = itemIndex(backgroundItems(en), g_isof.selection[1188]);
    // Item 9 is "none" and is stored as 0. A b of 0 means that the text was not found, and the
    // former colour stays.
    if (b != 0) s.backgroundColour = b == 9 ? 0 : b;
    int32_t* colours[] = {&s.arrowColour, &s.pathColour, &s.particleColour};
    const int32_t lists[] = {1190, 1191, 1209};
    for (size_t k = 0; k < 3; ++k) {
        const int32_t c = colourIndex(g_isof.selection[lists[k]], en);
        // In these lists "none" is 10: colour 4 is stored as 4, 10 as 0.
        if (c != 0) *colours[k] = c == 10 ? 0 : c;
    }
    takeNumber(d, 1193, 1.0f, 250.0f, s.arrowLength, failed);
    // The lower bound depends on the language: a spacing of 5 is accepted in the German dialog,
    // while the English one replaces it by 500.
    takeNumber(d, 1194, en ? 10.0f : 1.0f, 500.0f, s.arrowSpacing, failed);
    takeNumber(d, 1205, 0.1f, 1.0f, s.wellInterval, failed);
    takeNumber(d, 1206, 0.1f, 0.5f, s.wellTolerance, failed);
    s.wellsWithoutValues = d.checked(15042);
    // GETISOFB keeps 1195 and 1215 from being ticked together; should both flags be set, 1195
    // decides.
    if (m[1195]) {
        s.dryAreas = true;
        s.dryAreaKind = 2;
    } else if (m[1215]) {
        s.dryAreas = true;
        s.dryAreaKind = 1;
    } else {
        s.dryAreas = false;
        s.dryAreaKind = 0;
    }
    s.filterWells = m[1198];
    s.extrapolate = m[1192];
    s.measuredValues = m[1199];
    s.database = m[1200];
    s.selectedRivers = m[1201];
    s.allRivers = m[1202];
    s.topography = m[1203];
    s.labelLegend = m[1204];
    s.runTimeLabels = m[1212];
    s.dateLabels = m[1211];
    saveChoice = m[1197];
    s.scale = m[1216];
    // The threshold must be a positive number, as the field's own check
    // demands when the user leaves it: anything else is refused here too.
    float threshold = 0.0f;
    if (!readReal(d, 15039, threshold) || threshold <= 0.0f) {
        s.perturbationThreshold = 0.1f;
        failed = true;
    } else {
        // Unlike the four numbers above, a new threshold does not set changed, so it needs no
        // second OK.
        s.perturbationThreshold = threshold;
    }
    s.interruptLines = d.checked(15036);
    s.perturbationColour = 0;
    const std::string shown = d.text(15035);
    if (shown.find(en ? "without" : "ohne") == std::string::npos) {
        // Ends at 9 because 10 is "none", which the search for the word has already excluded.
        for (int32_t k = 1; k <= 9; ++k)
            if (trimmed(shown) == trimmed(colourName(k, en))) {
                s.perturbationColour = k;
                break;
            }
    }
    s.velocityKind = m[1214] ? 3 : (m[1213] ? 2 : (m[1196] ? 1 : 0));
}

void variant(bool english, std::string_view path, std::span<const std::string> dimensions, int32_t count,
             IsolineSettings& settings, bool dialogSkip, int32_t& status) {
    // Has to be read before settings is overwritten below; takeBack fits the chosen dimension text
    // to this length.
    const size_t dimensionLength = settings.dimension.size();
    IsolineSettings s = isolineDefaults(settings.dimension, settings.arrowLength, settings.arrowSpacing);
    bool existed = false;
    readIsolineCfg(path, english, s, existed, status);
    // The caller gets these settings even if the status is an error or the dialog is skipped.
    settings = s;
    if (status != 0) return;
    // As long as there is no file, the save box starts ticked, so a plain OK creates one.
    bool saveChoice = !existed;
    if (dialogSkip) return;
    // setUp, takeBack and the control routines take the language from here, so it must be set
    // before the first showing.
    g_isof.english = english;
    for (;;) {
        auto d = create(english ? 229 : 129);
        if (!d) {
            status = -1;
            return;
        }
        setUp(*d, s, dimensions, count, saveChoice);
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            // On Cancel the caller gets the values of the last OK in this loop, or the starting
            // ones if there was none, not what was just typed.
            settings = s;
            return;
        }
        bool failed = false;
        takeBack(*d, s, dimensionLength, saveChoice, failed);
        settings = s;
        if (!failed && !g_isof.changed) break;
    }
    status = 0;
    if (saveChoice) writeIsolineCfg(path, english, s);
    settings = s;
}

}  // namespace

void GETISOFB(PLATFORM::Dialog& d, int32_t control) {
    auto& m = g_isof.mirror;
    if (m.count(control) != 0) {
        // The new state is the reverse of the mirrored one; the control itself is not asked. A
        // flag out of step with its box would therefore turn the wrong way.
        const bool on = !m[control];
        setCheck(d, control, on);
        // Only ticking a box clears its partners, so a whole group may be off.
        if (!on) return;
        auto off = [&](int32_t other) { setCheck(d, other, false); };
        // Groups with at most one box ticked: dry areas, velocities, rivers, and run time or date
        // labels.
        switch (control) {
            case 1215: off(1195); break;
            case 1195: off(1215); break;
            case 1196: off(1213); off(1214); break;
            case 1213: off(1196); off(1214); break;
            case 1214: off(1196); off(1213); break;
            case 1201: off(1202); break;
            case 1202: off(1201); break;
            case 1211: off(1212); break;
            case 1212: off(1211); break;
            default: break;
        }
        return;
    }
    const int32_t k = d.selection(control);
    if (k == 0) return;
    const std::string text = d.items(control)[static_cast<size_t>(k - 1)];
    const std::map<int32_t, int32_t> beside = {{1207, 1182}, {1184, 1183}, {1186, 1185}, {1188, 1187},
                                               {1190, 1189}, {1191, 1208}, {1209, 1210}, {15034, 15035}};
    const auto it = beside.find(control);
    if (it == beside.end()) return;
    if (control == 15034) {
        g_isof.work = text;
        const bool noColour = text.find("ohne") != std::string::npos || text.find("without") != std::string::npos;
        d.setText(15035, noColour ? " " : text);
        return;
    }
    // Keeps the word "ohne" or "without" even where the label shows blanks, because takeBack needs
    // it to arrive at 0.
    g_isof.selection[control] = text;
    const bool blankIt = control != 1207 && control != 1184 && control != 1186 && isNone(text);
    d.setText(it->second, blankIt ? std::string(7, ' ') : text);
}

void GETISOFL(PLATFORM::Dialog& d, int32_t control) {
    if (control != 15039) return;
    float v = 0.0f;
    const bool en = g_isof.english;
    if (!readReal(d, 15039, v)) {
        TLV::DAFFIRM(en ? "Please enter a valid number" : "Bitte eine g\xFCltige Zahl eingeben", 1);
    } else if (v <= 0.0f) {
        // The literal is split after \xDF because the e that follows is a hex digit and would be
        // taken into the escape.
        TLV::DAFFIRM(en ? "Threshold must be greater than zero!" : "Schwellwert muss gr\xF6\xDF" "er als Null sein!", 1);
    } else {
        return;
    }
    // The same 0.1 that takeBack falls back to when the field is unusable on OK.
    d.setText(15039, "0.1");
}

void GETISOFG(std::string_view path, std::span<const std::string> dimensions, int32_t count,
              IsolineSettings& settings, bool dialogSkip, int32_t& status) {
    variant(false, path, dimensions, count, settings, dialogSkip, status);
}

void GETISOFE(std::string_view path, std::span<const std::string> dimensions, int32_t count,
              IsolineSettings& settings, bool dialogSkip, int32_t& status) {
    variant(true, path, dimensions, count, settings, dialogSkip, status);
}

void GETISOF(std::string_view path, std::span<const std::string> dimensions, int32_t count,
             IsolineSettings& settings, int32_t& status) {
    const bool difference = OPTMEM.comparisonMode == 3;
    // In comparison mode 3 the call runs without a dialog. The flag is cleared again at the end,
    // so it does not suppress the dialog of a later call in another mode.
    if (difference) OPTMEM.dialogSkip = true;
    if (english()) {
        GETISOFE(path, dimensions, count, settings, OPTMEM.dialogSkip, status);
    } else {
        GETISOFG(path, dimensions, count, settings, OPTMEM.dialogSkip, status);
    }
    if (difference) OPTMEM.dialogSkip = false;
}

// 129 and 229 are the numbers that variant passes to create.
void registerIsofTemplates() {
    addTemplatePair(129, "Optionen f\xFCr die Isolinienausgabe", 229, "Options for contour line output", 888, 646,
                    kRows);
}

}  // namespace OPTDLG
