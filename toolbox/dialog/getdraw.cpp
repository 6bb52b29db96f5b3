/*
 * Runs two dialogs over one shared state: one asks for the properties of a new drawing object, the
 * other edits id, colour and type of a polyline or polygon. Each builds its dialog from a template
 * and fills it from g_obj. While it runs, GETDRAWC1 or GETGPROPB copies the user's choices into
 * g_obj, and after OK the results are taken mainly from there. An id outside the current bounds
 * makes the loop create and show the dialog once more, so the entries must outlive the dialog
 * object.
 */
#include "getdraw.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "optdlg_common.h"
#include "optdlg_state.h"
#include "toolbox/util/tlv_encode.h"

namespace OPTDLG {
namespace {

// The rows of a dialog joined from its parts.
template <size_t... N>
constexpr auto joinedRows(const std::array<Row, N>&... parts) {
    // The size is the sum of the parts: 5 + 6 + 13 = 24 rows for the draw dialog, 4 + 6 + 5 = 15
    // for the properties dialog.
    std::array<Row, (N + ...)> rows{};
    // Where the next part starts. The comma fold runs from left to right, so k is 0, 5 and 11 for
    // the three parts of the draw dialog.
    size_t k = 0;
    ((std::copy(parts.begin(), parts.end(), rows.begin() + static_cast<std::ptrdiff_t>(k)), k += N), ...);
    return rows;
}

// The colour and line-type boxes both drawing dialogs show.
constexpr std::array<Row, 6> kColourTypeRows = {{
    {-1, kGroup, 214, 6, 200, 200, "Farbe", "Color"},
    {1031, kEdit, 222, 26, 180, 24, "", ""},
    {1036, kList, 222, 56, 180, 140, "", ""},
    {-1, kGroup, 422, 6, 280, 200, "Typ", "Type"},
    {1035, kEdit, 430, 26, 260, 24, "", ""},
    {1034, kList, 430, 56, 260, 140, "", ""},
}};

// The literal for "Area" is split after \xE4 because the c that follows is a hex digit and would
// be taken into the escape. The fields 1040 and 1041 have no control routine and are read on OK.
constexpr auto kDrawRows = joinedRows(std::array<Row, 5>{{
    {-1, kGroup, 6, 6, 200, 130, "Draw", "Draw"},
    {1029, kRadio, 14, 26, 180, 22, "Linie", "Line"},
    {1030, kRadio, 14, 52, 180, 22, "Fl\xE4" "che", "Area"},
    {1032, kRadio, 14, 78, 180, 22, "Pegel", "Obs. well"},
    {1033, kRadio, 14, 104, 180, 22, "Text", "Text"},
}},
                                      kColourTypeRows,
                                      std::array<Row, 13>{{
    {-1, kGroup, 6, 214, 696, 120, "speziell", "Specific"},
    {1039, kLabel, 14, 234, 160, 22, "Id:", "Id:"},
    {1038, kEdit, 180, 232, 100, 24, "", ""},
    {-1, kLabel, 300, 234, 60, 22, "Wert:", "Value:"},
    {1037, kEdit, 370, 232, 120, 24, "", ""},
    {-1, kLabel, 14, 266, 60, 22, "Text:", "Text:"},
    {1019, kEdit, 80, 264, 300, 24, "", ""},
    {-1, kLabel, 14, 298, 60, 22, "Ascii1: ", "Ascii1: "},
    {1040, kEdit, 80, 296, 260, 24, "", ""},
    {-1, kLabel, 350, 298, 60, 22, "Ascii2: ", "Ascii2: "},
    {1041, kEdit, 420, 296, 260, 24, "", ""},
    {1, ControlKind::DefaultButton, 430, 344, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 530, 344, 150, 28, "Draw beenden", "Finish drawing"},
}});

// Uses the control numbers of the draw dialog again for kind, colour, type and id, which lets
// idField serve both dialogs.
constexpr auto kPropRows = joinedRows(std::array<Row, 4>{{
    {-1, kGroup, 6, 6, 200, 110, "Polyline oder Polygon", "Polyline or Polygon"},
    {1267, kLabel, 14, 26, 180, 22, "Layer:", "Layer:"},
    {1029, kRadio, 14, 52, 180, 22, "Linie", "Line"},
    {1030, kRadio, 14, 78, 180, 22, "Fl\xE4" "che", "Area"},
}},
                                      kColourTypeRows,
                                      std::array<Row, 5>{{
    {-1, kGroup, 6, 214, 400, 60, "speziell", "Specific"},
    {1039, kLabel, 14, 236, 200, 22, "Id oder ishape", "Id or ishape"},
    {1038, kEdit, 220, 234, 100, 24, "", ""},
    {1, ControlKind::DefaultButton, 430, 244, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 530, 244, 90, 28, "Cancel", "Cancel"},
}});

// The position is the colour index handed to the caller, so both language tables must keep the
// same order. No name is longer than 7 characters, so the 8 of colourText cut nothing.
constexpr std::array<std::string_view, 10> kColoursEn = {"white",   "black", "red",   "green", "blue",
                                                         "yellow",  "cyan",  "magenta", "brown", "grey"};
constexpr std::array<std::string_view, 10> kColoursDe = {"wei\xDF", "schwarz", "rot",   "gr\xFCn", "blau",
                                                         "gelb",    "zyan",    "magenta", "braun", "grau"};
// The number in the text is the type, not the position: the seventh entry is type 9. Hence the way
// back from a text goes through typeNumber.
constexpr std::array<std::string_view, 7> kLineTypes = {"1: ---------------", "2: - - - - - - - -",
                                                        "3: ---+---+---+---", "4: - -+- -+- -+- -",
                                                        "5: ---*---*---*---", "6: - -*- -*- -*- -",
                                                        "9: -------------->"};
// Type 0 is not in this table because its text depends on the language; typeList puts it in front.
constexpr std::array<std::string_view, 6> kAreaTypes = {"1: | | | | | | | | | | |",
                                                        "2: ==========",
                                                        "3: / / / / / / / / / / / /",
                                                        "4: \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\",
                                                        "5: ##########",
                                                        "6: XXXXXXXX"};
// Each number takes two characters, with a blank or a minus in front where needed, so the colon is
// at index 2, where typeNumber looks for it. The numbers jump from 18 to 21.
constexpr std::array<std::string_view, 28> kSymbolsEn = {
    "-1: without, centered", " 0: Plus sign", " 1: Obs. well (circle)", " 2: Obs. well (up)",
    " 3: Obs. well (middle)", " 4: Obs. well (down)", " 5: Obs. well (dump)", " 6: Observation well",
    " 7: Well (taking out)", " 8: Well (infiltration)", " 9: without", "10: Little circle full", "11: Circle",
    "12: Triangle", "13: Triangle 180\xF8 rotated", "14: Square", "15: Square 45\xF8 rotated",
    "16: Opencast minning", "17: Opencast minning closed", "18: Groundwater", "21: Circle full",
    "22: Triangle full", "23: Triangle 180\xF8 rot. full", "24: Squre full", "25: Square rotated full", "26: Pit",
    "27: Pit closed", "28: Groundwater full"};
constexpr std::array<std::string_view, 28> kSymbolsDe = {
    "-1: ohne,zentriert,blank", " 0: Pluszeichen", " 1: Messstelle (Kreis)", " 2: Hangendmessstelle",
    " 3: Mittelmessstelle", " 4: Liegendmessstelle", " 5: Kippenmessstelle", " 6: Schreibmessstelle",
    " 7: Entnahmebrunnen", " 8: Infiltrationsbrunnen", " 9: ohne", "10: Minikreis voll", "11: Kreis",
    "12: Dreieck", "13: Dreick kopfstehend", "14: Quadrat", "15: Quadrat 45\xF8 gedreht", "16: Tagebau",
    "17: Tagebau stillgelegt", "18: Grundwasser", "21: Kreis voll", "22: Dreieck voll", "23: Dreick kopfst. voll",
    "24: Quadrat voll", "25: Quadrat gedreht voll", "26: Bergwerk", "27: Bergwerk stillgelegt",
    "28: Grundwasser voll"};

std::string colourText(int32_t index, bool en) {
    if (index < 0 || index > 9) return std::string(8, ' ');
    return fitted((en ? kColoursEn : kColoursDe)[static_cast<size_t>(index)], 8);
}

// Searches the names of one language: "red" with en false gives -1, which both dialogs turn into 1
// (black). Trimming makes padded and bare names equal.
int32_t colourOf(std::string_view text, bool en) {
    for (int32_t k = 0; k < 10; ++k)
        if (trimmed(text) == trimmed(colourText(k, en))) return k;
    return -1;
}

std::vector<std::string> colourList(bool en) {
    std::vector<std::string> items;
    for (int32_t k = 0; k < 10; ++k) items.push_back(colourText(k, en));
    return items;
}

// The type list of a kind (0 line, 1 area, 2 observation well, 3 text),
// each entry held as 32 characters.
std::vector<std::string> typeList(int32_t kind, bool en) {
    std::vector<std::string> items;
    if (kind == 0) {
        for (auto t : kLineTypes) items.push_back(fitted(t, 32));
    } else if (kind == 1) {
        items.push_back(fitted(en ? "0: filled" : "0: ausgef\xFCllt", 32));
        for (auto t : kAreaTypes) items.push_back(fitted(t, 32));
    } else if (kind == 2) {
        for (auto t : en ? kSymbolsEn : kSymbolsDe) items.push_back(fitted(t, 32));
    } else {
        items.push_back(fitted(en ? "1: without importance" : "1: ohne Bedeutung ", 32));
    }
    return items;
}

// What the id field allows for one kind. Zero lies inside three of the four ranges and is refused
// separately by idAllowed.
struct IdRule {
    std::string_view label;
    int32_t low, high;
};
constexpr IdRule kDrawIds[4] = {
    {"Id (1 ... 7):", 1, 7}, {"Id (-99 ... 99):", -99, 99}, {"Id (-7 ... 7):", -7, 7}, {"Id (-9 ... 9):", -9, 9}};
// Indexed by kind like kDrawIds, so both must keep the order line, area, observation well, text.
// 1031 is left out because it is the colour field.
constexpr int32_t kKindRadios[4] = {1029, 1030, 1032, 1033};

// The state of an open draw or properties dialog, shared with its routine.
struct ObjectState {
    bool english = false;
    bool properties = false;  // the graphics-properties dialog
    std::array<bool, 4> radio{};
    // The chosen list texts, turned into numbers only after OK. An empty type tells drawDialog
    // that this is the first showing.
    std::string colour, type, text;
    int32_t id = 1, low = 1, high = 7;
    float value = -1.0e38f;
    std::vector<std::string> types;
};
// Both dialogs reset and use this one instance, so opening one while the other still runs would
// overwrite the first one's state.
ObjectState g_obj;

bool idAllowed(int32_t id) {
    return id != 0 && id >= g_obj.low && id <= g_obj.high;
}

// The id field: a blank field or "-" alone changes nothing; an integer
// outside the bounds, 0, or a text that is no integer is refused.
void idField(PLATFORM::Dialog& d) {
    const std::string t = trimmed(d.text(1038));
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos || t.substr(first) == "-") return;
    int32_t v = 0;
    if (textInt(t, v) && idAllowed(v)) {
        g_obj.id = v;
        return;
    }
    // g_obj.id still holds the last accepted number. For a line, 5 has been stored by now, while 8
    // or 0 ends up here and the field goes back to the number before.
    d.setText(1038, TLV::encodeText(static_cast<float>(g_obj.id)));
}

// List, label, bounds and id change together, so id 1 lies inside the new bounds. kind must be 0
// to 3, as it indexes the tables unchecked. Value and text stay untouched: the radio cases of
// GETDRAWC1 clear them, but drawDialog needs them kept when it shows the dialog again.
void setKind(PLATFORM::Dialog& d, int32_t kind) {
    for (int32_t k = 0; k < 4; ++k) {
        g_obj.radio[static_cast<size_t>(k)] = k == kind;
        d.setChecked(kKindRadios[k], k == kind);
    }
    g_obj.types = typeList(kind, g_obj.english);
    g_obj.type = g_obj.types[0];
    d.setItems(1034, g_obj.types);
    d.setText(1035, trimmed(g_obj.type));
    d.setText(1039, kDrawIds[kind].label);
    g_obj.low = kDrawIds[kind].low;
    g_obj.high = kDrawIds[kind].high;
    g_obj.id = 1;
    d.setText(1038, "1");
    d.setText(1031, trimmed(g_obj.colour));
    d.setEnabled(1040, kind == 2);
    d.setEnabled(1041, kind == 2);
}

void drawDialog(bool en, DrawObject& o, int32_t& status) {
    o = DrawObject{};
    g_obj = ObjectState{};
    g_obj.english = en;
    g_obj.colour = colourText(1, en);
    g_obj.text = std::string(32, ' ');
    int32_t kind = 0;
    std::string ascii1(32, ' '), ascii2(32, ' ');
    for (;;) {
        auto d = create(en ? 206 : 106);
        if (!d) {
            status = 130;
            return;
        }
        d->setItems(1036, colourList(en));
        for (int32_t id : {1029, 1030, 1032, 1033, 1034, 1036, 1038, 1037, 1019}) d->setCallback(id, GETDRAWC1);
        // setKind resets type and id, so both are saved before it and put back after it. On the
        // first showing the type is empty and the kind's first entry stands.
        const std::string type = g_obj.type;
        const int32_t id = g_obj.id;
        setKind(*d, kind);
        if (!type.empty()) {
            g_obj.type = type;
            d->setText(1035, trimmed(type));
        }
        g_obj.id = id;
        d->setText(1038, TLV::encodeText(static_cast<float>(id)));
        // The mark for no value is -1e38 and shows as an empty field; a limit of half that size
        // avoids comparing floats for equality.
        d->setText(1037, g_obj.value < -5.0e37f ? "" : TLV::encodeText(g_obj.value));
        d->setText(1019, trimmed(g_obj.text));
        d->setText(1040, trimmed(ascii1));
        d->setText(1041, trimmed(ascii2));
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            return;
        }
        kind = 0;
        for (int32_t k = 0; k < 4; ++k)
            if (g_obj.radio[static_cast<size_t>(k)]) kind = k;
        ascii1 = fitted(d->text(1040), 32);
        ascii2 = fitted(d->text(1041), 32);
        if (!idAllowed(g_obj.id)) {
            g_obj.id = 1;
            continue;
        }
        break;
    }
    o.kind = kind;
    const int32_t c = colourOf(g_obj.colour, en);
    o.colour = c < 0 ? 1 : c;
    o.type = typeNumber(g_obj.type);
    o.id = g_obj.id;
    o.value = g_obj.value;
    o.text = fitted(g_obj.text, 32);
    o.ascii1 = ascii1;
    o.ascii2 = ascii2;
    status = 0;
}

void propertiesDialog(bool en, int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type,
                      int32_t& status) {
    const bool polyline = kind == 0;
    auto& remembered = polyline ? OPTMEM.polylineProperties : OPTMEM.polygonProperties;
    // Three zeros ask for the remembered set. Colour and type may both be 0 in a real set (white,
    // filled), but an id returned on OK is never 0, so the two cannot be confused.
    if (id == 0 && colour == 0 && type == 0) {
        id = remembered[0];
        colour = remembered[1];
        type = remembered[2];
    }
    g_obj = ObjectState{};
    g_obj.english = en;
    g_obj.properties = true;
    g_obj.types = typeList(polyline ? 0 : 1, en);
    // The list position of the type; a type the kind does not have becomes
    // its first.
    size_t position = 0;
    // Compares numbers, not positions: polyline type 9 is found at position 6, while 8 matches
    // nothing, leaves position 0 and so becomes type 1.
    for (size_t k = 0; k < g_obj.types.size(); ++k)
        if (typeNumber(g_obj.types[k]) == type) position = k;
    type = typeNumber(g_obj.types[position]);
    g_obj.type = g_obj.types[position];
    std::string label;
    if (polyline) {
        // A polyline id is moved to the nearer end: -3 gives 1 and 30 gives 7. The upper bound 7
        // also tells GETGPROPB that the object is a polyline.
        g_obj.low = 1;
        g_obj.high = 7;
        label = en ? "id (1 ... 7):" : "Id (1 ... 7):";
        if (id <= 0) id = 1;
        if (id > 7) id = 7;
    } else if (position == 0) {
        // Position 0 is the filled type. Here an id out of range is not moved to the nearer end:
        // 120 gives 1, not 99.
        g_obj.low = -99;
        g_obj.high = 99;
        label = en ? "ishade (-99 ... 99):" : "Ishade (-99 ... 99):";
        if (id < -99 || id > 99 || id == 0) id = 1;
    } else {
        g_obj.low = -1;
        g_obj.high = 1;
        label = en ? "ishade (-1 | 1):" : "Ishade (-1 | 1):";
        if (id != -1 && id != 1) id = 1;
    }
    g_obj.id = id;
    // A colour index without a name shows as black.
    g_obj.colour = colourText(colour >= 0 && colour <= 9 ? colour : 1, en);
    for (;;) {
        auto d = create(en ? 234 : 140);
        if (!d) {
            status = 130;
            return;
        }
        d->setText(1267, "Layer: " + trimmed(layer));
        d->setChecked(1029, polyline);
        d->setChecked(1030, !polyline);
        // The caller has fixed the kind, so the two buttons only display it.
        d->setEnabled(1029, false);
        d->setEnabled(1030, false);
        d->setText(1031, trimmed(g_obj.colour));
        d->setItems(1036, colourList(en));
        d->setText(1035, trimmed(g_obj.type));
        d->setItems(1034, g_obj.types);
        d->setText(1039, label);
        d->setText(1038, TLV::encodeText(static_cast<float>(g_obj.id)));
        for (int32_t c : {1036, 1034, 1038}) d->setCallback(c, GETGPROPB);
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            return;
        }
        // GETGPROPB may have rewritten the label for another type; reading it back keeps it in
        // step with the bounds if the dialog is shown again.
        label = d->text(1039);
        // An id that a change of the type left outside the bounds shown.
        if (!idAllowed(g_obj.id)) {
            // Example: id 30 of a filled polygon, then a hatched type is chosen. The bounds are
            // now -1 to 1, so 30 fails and the user sees id 1 before the dialog can close.
            g_obj.id = 1;
            continue;
        }
        break;
    }
    const int32_t c = colourOf(g_obj.colour, en);
    colour = c < 0 ? 1 : c;
    type = typeNumber(g_obj.type);
    id = g_obj.id;
    status = 0;
    // Reached only on OK. The order id, colour, type is the one in which the start of the routine
    // reads the set.
    remembered = {id, colour, type};
}

}  // namespace

// Fitting to 20 characters makes t[1] and t[2] exist even for a short text. The colon is at index
// 1 in "9: ----" and at index 2 in "10: Kreis" or "-1: ohne"; blanking it separates the number
// from the rest.
int32_t typeNumber(std::string_view text) {
    std::string t = fitted(text, 20);
    if (t[1] == ':') t[1] = ' ';
    if (t[2] == ':') t[2] = ' ';
    int32_t v = 0;
    return textInt(t, v) ? v : 0;
}

void GETDRAWC1(PLATFORM::Dialog& d, int32_t control) {
    switch (control) {
        // State and fields are cleared together; with the fields alone, drawDialog would still
        // return the old value and text from g_obj.
        case 1029: setKind(d, 0); g_obj.value = -1.0e38f; g_obj.text = std::string(32, ' ');
            d.setText(1037, ""); d.setText(1019, ""); break;
        case 1030: setKind(d, 1); g_obj.value = -1.0e38f; g_obj.text = std::string(32, ' ');
            d.setText(1037, ""); d.setText(1019, ""); break;
        case 1032: setKind(d, 2); g_obj.value = -1.0e38f; g_obj.text = std::string(32, ' ');
            d.setText(1037, ""); d.setText(1019, ""); break;
        case 1033: setKind(d, 3); g_obj.value = -1.0e38f; g_obj.text = std::string(32, ' ');
            d.setText(1037, ""); d.setText(1019, ""); break;
        case 1034:
        case 1036: {
            // Selections count from 1, and 0 means that nothing is chosen, hence the k - 1 below.
            const int32_t k = d.selection(control);
            if (k == 0) break;
            const std::string item = d.items(control)[static_cast<size_t>(k - 1)];
            if (blank(item)) break;
            if (control == 1034) {
                g_obj.type = fitted(item, 32);
                d.setText(1035, trimmed(item));
            } else {
                g_obj.colour = item;
                d.setText(1031, trimmed(item));
            }
            break;
        }
        case 1038: idField(d); break;
        case 1037: {
            // A blank field leaves the stored value as it was; a text that is no number removes it
            // and empties the field.
            const std::string t = d.text(1037);
            if (blank(t)) break;
            float v = 0.0f;
            if (textReal(fitted(t, 64), v)) {
                g_obj.value = v;
            } else {
                g_obj.value = -1.0e38f;
                d.setText(1037, "");
            }
            break;
        }
        case 1019: {
            const std::string t = d.text(1019);
            if (!blank(t)) g_obj.text = fitted(t, 32);
            break;
        }
        default: break;
    }
}

void GETGPROPB(PLATFORM::Dialog& d, int32_t control) {
    if (control == 1038) {
        idField(d);
        return;
    }
    if (control != 1034 && control != 1036) return;
    const int32_t k = d.selection(control);
    if (k == 0) return;
    const std::string item = d.items(control)[static_cast<size_t>(k - 1)];
    if (blank(item)) return;
    if (control == 1036) {
        g_obj.colour = item;
        d.setText(1031, trimmed(item));
        return;
    }
    g_obj.type = fitted(item, 32);
    d.setText(1035, trimmed(item));
    // Only polylines have the upper bound 7, so this picks out polygons, whose bounds depend on
    // the type. The id is left alone here and tested after OK.
    if (g_obj.high != 7) {
        // Among the area texts only the filled one contains a 0 in either language. A new type
        // numbered 10 would be taken for it.
        if (item.find('0') != std::string::npos) {
            d.setText(1039, "Ishade (-99 ... 99):");
            g_obj.low = -99;
            g_obj.high = 99;
        } else {
            d.setText(1039, "Ishade (-1 | 1):");
            g_obj.low = -1;
            g_obj.high = 1;
        }
    }
}

void GETDRAW1G(DrawObject& object, int32_t& status) {
    drawDialog(false, object, status);
}
void GETDRAW1E(DrawObject& object, int32_t& status) {
    drawDialog(true, object, status);
}
void GETDRAW1(DrawObject& object, int32_t& status) {
    drawDialog(english(), object, status);
}

void GETGPROPG(int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type, int32_t& status) {
    propertiesDialog(false, kind, layer, id, colour, type, status);
}
void GETGPROPE(int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type, int32_t& status) {
    propertiesDialog(true, kind, layer, id, colour, type, status);
}
void GETGPROP(int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type, int32_t& status) {
    propertiesDialog(english(), kind, layer, id, colour, type, status);
}

// The numbers must agree with those that drawDialog and propertiesDialog pass to create. The
// English number is not always the German one plus 100: 140 goes with 234.
void registerDrawTemplates() {
    addTemplatePair(106, "Draw", 206, "Draw", 710, 384, kDrawRows);
    addTemplatePair(140, "Grafik-Eigenschaften", 234, "Graphics Properties", 710, 284, kPropRows);
}

}  // namespace OPTDLG
