/*
 * Runs three modal value dialogs in one pattern: a loop builds the dialog from a template, fills
 * it from the stored values, runs it, reads the fields back and repeats until a pass is accepted.
 * Refused or derived values go into the caller's record or OPTMEM first, so the next pass shows
 * them. Callbacks see only the dialog and a control number, so they hand their choices over in
 * file-level variables that are set before each run and read after OK. The aquifer and filter
 * dialogs share one such pair of switches, so only one of them can be open at a time.
 */
#include "toolvalues.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "optdlg_common.h"
#include "optdlg_state.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_encode.h"

namespace OPTDLG {
namespace {

// Rows numbered -1 are captions that the code does not address; the other numbers are the same as
// in the English table, so GETABMAQ fills and reads both alike. The literal with \xE4 is split
// because a hex escape would take the following "c" as another digit.
constexpr Row kAquiferDe[] = {
    {-1, kGroup, 6, 6, 560, 86, "Diskretisierung in X-Richtung", ""},
    {-1, kLabel, 14, 26, 120, 20, "Xmin", ""},
    {1258, kEdit, 14, 48, 120, 26, "", ""},
    {-1, kLabel, 150, 26, 120, 20, "Xmax", ""},
    {1259, kEdit, 150, 48, 120, 26, "", ""},
    {-1, kLabel, 286, 26, 120, 20, "Dx", ""},
    {1260, kEdit, 286, 48, 120, 26, "", ""},
    {-1, kLabel, 422, 26, 120, 20, "Anzahl", ""},
    {1261, kEdit, 422, 48, 120, 26, "", ""},
    {-1, kGroup, 6, 100, 560, 86, "Diskretisierung in Y-Richtung", ""},
    {-1, kLabel, 14, 120, 120, 20, "Ymin", ""},
    {1262, kEdit, 14, 142, 120, 26, "", ""},
    {-1, kLabel, 150, 120, 120, 20, "Ymax", ""},
    {1263, kEdit, 150, 142, 120, 26, "", ""},
    {-1, kLabel, 286, 120, 120, 20, "Dy", ""},
    {1264, kEdit, 286, 142, 120, 26, "", ""},
    {-1, kLabel, 422, 120, 120, 20, "Anzahl", ""},
    {1265, kEdit, 422, 142, 120, 26, "", ""},
    {-1, kLabel, 6, 190, 560, 20, "Bitte entweder Teilung (Dx, Dy) oder Anzahl vorgeben!", ""},
    {-1, kGroup, 6, 216, 180, 70, "Modellgrundwasserleiter", ""},
    {-1, kLabel, 14, 234, 80, 20, "Anzahl", ""},
    {1266, kEdit, 90, 232, 80, 26, "", ""},
    {-1, kGroup, 196, 216, 180, 70, "Anzahl der Lupen", ""},
    {10763, kCheck, 204, 234, 160, 22, "31 Lupen", ""},
    {10753, kCheck, 204, 258, 160, 22, "99 Lupen", ""},
    {-1, kLabel, 386, 216, 100, 20, "M\xE4" "chtigkeit", ""},
    {15002, kEdit, 386, 236, 120, 26, "", ""},
    {-1, kLabel, 386, 262, 100, 20, "h-Anfang", ""},
    {15003, kEdit, 386, 282, 120, 26, "", ""},
    {1, ControlKind::DefaultButton, 360, 318, 90, 28, "OK", ""},
    {2, ControlKind::Button, 470, 318, 90, 28, "Cancel", ""},
};
constexpr Row kAquiferEn[] = {
    {-1, kGroup, 6, 6, 560, 86, "", "Xmin : Xmax, Dx and M"},
    {1258, kEdit, 14, 48, 120, 26, "", ""},
    {1259, kEdit, 150, 48, 120, 26, "", ""},
    {1260, kEdit, 286, 48, 120, 26, "", ""},
    {1261, kEdit, 422, 48, 120, 26, "", ""},
    {-1, kGroup, 6, 100, 560, 86, "", "Ymin : Ymax, Dy and N"},
    {1262, kEdit, 14, 142, 120, 26, "", ""},
    {1263, kEdit, 150, 142, 120, 26, "", ""},
    {1264, kEdit, 286, 142, 120, 26, "", ""},
    {1265, kEdit, 422, 142, 120, 26, "", ""},
    {-1, kGroup, 6, 196, 260, 70, "", "Number of model groundwater layers"},
    {1266, kEdit, 14, 224, 80, 26, "", ""},
    {10763, kCheck, 280, 214, 160, 22, "", "31 Lupen"},
    {10753, kCheck, 280, 238, 160, 22, "", "99 Lupen"},
    {-1, kLabel, 446, 196, 120, 20, "", "Thickness (m)"},
    {15002, kEdit, 446, 216, 120, 26, "", ""},
    {-1, kLabel, 446, 246, 120, 20, "", "Initial head (m)"},
    {15003, kEdit, 446, 266, 120, 26, "", ""},
    {1, ControlKind::DefaultButton, 360, 318, 90, 28, "", "OK"},
    {2, ControlKind::Button, 470, 318, 90, 28, "", "Cancel"},
};
// Each list has the label that shows its choice one number higher (1252 with 1253, 1254 with
// 1255); GETASCIB relies on these pairs.
constexpr Row kAscii[] = {
    {-1, kLabel, 10, 8, 150, 20, "COLA", "COLA"},
    {1252, kList, 10, 30, 150, 150, "", ""},
    {1253, kLabel, 10, 184, 150, 20, "selected", "selected"},
    {-1, kLabel, 180, 8, 150, 20, "COLB", "COLB"},
    {1254, kList, 180, 30, 150, 150, "", ""},
    {1255, kLabel, 180, 184, 150, 20, "selected", "selected"},
    {-1, kLabel, 10, 212, 150, 20, "W [, WEXP]", "W [, WEXP]"},
    {1256, kEdit, 10, 234, 150, 26, "", ""},
    {-1, kLabel, 180, 212, 150, 20, "ASCI", "ASCI"},
    {1257, kEdit, 180, 234, 150, 26, "", ""},
    {1, ControlKind::DefaultButton, 60, 274, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 190, 274, 90, 28, "Cancel", "Cancel"},
};
// The texts of 1239, 1248 and 1250 are placeholders that GETFILTR replaces with the field name.
// Labels 1241 and 1246 hold the chosen operators and are read back after OK.
constexpr Row kFilter[] = {
    {1239, kGroup, 6, 6, 520, 160, "Set Filter to xxxx", "Set Filter to xxxx"},
    {1240, kList, 14, 28, 80, 100, "", ""},
    {1241, kLabel, 14, 132, 80, 20, "sel", "sel"},
    {1242, kEdit, 100, 28, 150, 26, "", ""},
    {1243, kRadio, 260, 28, 60, 22, "and", "and"},
    {1244, kRadio, 260, 54, 60, 22, "or", "or"},
    {1245, kList, 330, 28, 80, 100, "", ""},
    {1246, kLabel, 330, 132, 80, 20, "sel", "sel"},
    {1247, kEdit, 416, 28, 100, 26, "", ""},
    {1248, kGroup, 6, 172, 520, 60, "", ""},
    {1249, kEdit, 14, 196, 500, 26, "", ""},
    {1250, kGroup, 6, 238, 520, 60, "", ""},
    {1251, kEdit, 14, 262, 500, 26, "", ""},
    {1, ControlKind::DefaultButton, 300, 310, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 410, 310, 90, 28, "Cancel", "Cancel"},
};

// The position gives the colour number: the first nine names are colours 1 to 9, the tenth stands
// for 0, no colour. A new name in between would shift the numbers kept in OPTMEM.
constexpr std::array<std::string_view, 10> kColourNames = {"schwarz", "rot",     "gr\xFCn", "blau", "gelb",
                                                           "zyan",    "magenta", "braun",   "grau", "ohne"};
// Each operator is two characters wide, the width to which GETFILTR fits op1 and op2.
constexpr std::array<std::string_view, 6> kOperators = {">=", "<=", "> ", "< ", "= ", "# "};

// A number for an edit field: the short text, or the whole number when the
// short text would round an extent of 1e7 or more.
std::string extentText(double v) {
    // direction reads this text back and compares it with the stored extent, so a rounded text
    // would alter the extent without any edit.
    if (std::fabs(v) < 9999999.999) return TLV::encodeText8(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string t = buf;
    while (!t.empty() && t.back() == '0') t.pop_back();
    // The loop above stops at the point, so zeros before it stay: 20000000 becomes "20000000.000"
    // and ends as "20000000", 12345678.5 ends as "12345678.5".
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// Serves both to show a spacing and to compare two of them, so that digits the field can't show
// don't count as a difference.
std::string fiveDecimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    return buf;
}

// The pair of switches of a two-way choice.
std::array<bool, 2> g_pair{};

// One direction of the aquifer: extent, spacing, count.
void direction(const PLATFORM::Dialog& d, int32_t fmin, int32_t fmax, int32_t fstep, int32_t fcount, double& lo,
               double& hi, float& spacing, int32_t& count, bool& invalid, bool& changed) {
    // Reads in the order lower end, upper end, spacing, count and leaves at the first entry it
    // refuses; values taken before that stay stored. The two flags are only ever raised here, so
    // the calls for x and y can share them.
    double v = 0.0;
    if (!readReal8(d, fmin, v)) {
        invalid = true;
        return;
    }
    if (v != lo) changed = true;
    lo = v;
    if (!readReal8(d, fmax, v)) {
        invalid = true;
        return;
    }
    // Equal ends are refused too, so an untouched first OK with 0 and 0 ends here. Below this
    // point hi - lo is above 0.
    if (lo >= v) {
        lo = hi = 0.0;
        invalid = true;
        return;
    }
    if (v != hi) changed = true;
    hi = v;
    float s = 0.0f;
    if (!readReal(d, fstep, s)) {
        invalid = true;
        return;
    }
    // Compared as shown: a stored 3.3333333 comes back from its field as 3.33333, and a plain
    // comparison would report a change at every OK and never let the dialog close.
    if (fiveDecimals(s) != fiveDecimals(spacing)) changed = true;
    // A spacing above 0 takes precedence and the count field is not even read; to set a count, the
    // spacing has to be 0 or less.
    if (s > 0.0f) {
        const int64_t n = nearest((hi - lo) / static_cast<double>(s));
        // Tested while still 64 bits wide, before the narrowing to int32_t. Both values go back to
        // 0, so the next pass shows neither.
        if (n < 1 || n > 999) {
            count = 0;
            spacing = 0.0f;
            invalid = true;
            return;
        }
        count = static_cast<int32_t>(n);
        // Makes whole cells fill the extent. With 0 to 100 and spacing 30, n is 3 and exact
        // 33.33333; the texts differ, so the dialog returns with 33.33333, which the next OK
        // accepts unchanged.
        const float exact = static_cast<float>((hi - lo) / static_cast<double>(n));
        spacing = s;
        // The spacing as the field shows it counts as equal.
        if (fiveDecimals(exact) != fiveDecimals(s)) {
            spacing = exact;
            invalid = true;
        }
        return;
    }
    int32_t n = 0;
    if (!readInt(d, fcount, n)) {
        invalid = true;
        return;
    }
    if (n != count) changed = true;
    if (n < 1 || n > 999) {
        count = 0;
        invalid = true;
        return;
    }
    count = n;
    // An extent of 100 with count 8 gives 12.5. The next pass shows that spacing, takes the branch
    // above and arrives at 8 again.
    spacing = static_cast<float>((hi - lo) / n);
}

}  // namespace

// The spacings live only in dx and dy for the length of the call; the caller receives extents and
// counts and can derive the spacing from them.
void GETABMAQ(AquiferDimensions& a) {
    a = AquiferDimensions{};
    float dx = 0.0f, dy = 0.0f;
    const bool en = english();
    for (;;) {
        auto d = create(en ? 233 : 133);
        if (!d) return;
        d->setText(1258, extentText(a.xmin));
        d->setText(1259, extentText(a.xmax));
        d->setText(1262, extentText(a.ymin));
        d->setText(1263, extentText(a.ymax));
        d->setText(1260, fiveDecimals(dx));
        d->setText(1264, fiveDecimals(dy));
        d->setText(1261, TLV::encodeText(static_cast<float>(a.columns)));
        d->setText(1265, TLV::encodeText(static_cast<float>(a.rows)));
        d->setText(1266, TLV::encodeText(static_cast<float>(a.aquifers)));
        d->setText(15002, TLV::encodeText(a.thickness));
        d->setText(15003, TLV::encodeText(a.initialHead));
        // Must be set before run, since the callbacks flip this pair and not the record. Any
        // layout other than 1 shows as the second box.
        g_pair = {a.layout == 1, a.layout != 1};
        d->setChecked(10763, g_pair[0]);
        d->setChecked(10753, g_pair[1]);
        d->setCallback(10763, GETABMB2);
        d->setCallback(10753, GETABMB);
        if (d->run() != PLATFORM::kOk) {
            // The zero counts mark the cancelled call; the other members keep what the last pass
            // stored.
            a.columns = a.rows = a.aquifers = 0;
            return;
        }
        bool invalid = false, changed = false;
        // A changed layout does not raise the changed flag, so it alone brings no further pass.
        a.layout = g_pair[1] ? 2 : 1;
        // The y direction is read even if x was refused, so one pass corrects both.
        direction(*d, 1258, 1259, 1260, 1261, a.xmin, a.xmax, dx, a.columns, invalid, changed);
        direction(*d, 1262, 1263, 1264, 1265, a.ymin, a.ymax, dy, a.rows, invalid, changed);
        int32_t n = 0;
        // As many layers as the cell index holds.
        if (!readInt(*d, 1266, n) || n < 1 || n > GRIDKEYS::kLargestLayer) {
            // Thickness and initial head are not read in this case; the next pass shows their
            // stored values again.
            a.aquifers = 0;
            invalid = true;
        } else {
            if (n != a.aquifers) changed = true;
            a.aquifers = n;
            // Both languages ask the thickness and the initial head.
            float t = 0.0f;
            if (!readReal(*d, 15002, t)) {
                a.thickness = 1.0f;
                invalid = true;
            } else {
                if (t != a.thickness) changed = true;
                a.thickness = t;
                if (!readReal(*d, 15003, t)) {
                    a.initialHead = 1.0f;
                    invalid = true;
                } else {
                    if (t != a.initialHead) changed = true;
                    a.initialHead = t;
                }
            }
        }
        // Ends only on a pass that reads everything and finds just what the dialog showed, so the
        // user has seen each derived value before it is returned.
        if (!invalid && !changed) return;
    }
}

// Flips its own box and sets the other to the opposite, so exactly one stays on; a click on the
// box that is on moves the choice to the other.
void GETABMB2(PLATFORM::Dialog& d, int32_t) {
    g_pair[0] = !g_pair[0];
    g_pair[1] = !g_pair[0];
    d.setChecked(10763, g_pair[0]);
    d.setChecked(10753, g_pair[1]);
}

// The mirror of GETABMB2 for the second box.
void GETABMB(PLATFORM::Dialog& d, int32_t) {
    g_pair[1] = !g_pair[1];
    g_pair[0] = !g_pair[1];
    d.setChecked(10763, g_pair[0]);
    d.setChecked(10753, g_pair[1]);
}

namespace {
// The colours picked while the dialog is open; GETASCI loads them before run and copies them to
// OPTMEM only after OK.
int32_t g_workA = 0, g_workB = 0;

// Anything outside 1 to 9, so also 0, gives ten blanks; the name "ohne" appears in the list but
// not in the label.
std::string colourLabel(int32_t c) {
    return c >= 1 && c <= 9 ? std::string(kColourNames[static_cast<size_t>(c - 1)]) : std::string(10, ' ');
}
}  // namespace

void GETASCI(int32_t& status) {
    auto& m = OPTMEM;
    if (m.asciFirstCall) {
        m.asciFirstCall = false;
        m.asciColourA = m.asciColourB = 0;
        m.asciValue = -1.0e38f;
        m.asciText = std::string(32, ' ');
    }
    std::vector<std::string> names;
    for (auto n : kColourNames) names.push_back(fitted(n, 8));
    for (;;) {
        auto d = create(132);
        if (!d) {
            status = -1;
            return;
        }
        d->setItems(1252, names);
        d->setItems(1254, names);
        d->setText(1253, colourLabel(m.asciColourA));
        d->setText(1255, colourLabel(m.asciColourB));
        // -1.0e38 stands for no value. The test against half of it avoids an exact comparison of
        // floats and leaves the field empty.
        d->setText(1256, m.asciValue < -5.0e37f ? "" : TLV::encodeText(m.asciValue));
        d->setText(1257, trimmed(m.asciText));
        g_workA = m.asciColourA;
        g_workB = m.asciColourB;
        d->setCallback(1252, GETASCIB);
        d->setCallback(1254, GETASCIB);
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            return;
        }
        m.asciColourA = g_workA;
        m.asciColourB = g_workB;
        const std::string w = fitted(d->text(1256), 32);
        bool again = false;
        if (blank(w)) {
            m.asciValue = -1.0e38f;
        } else {
            float v = 0.0f;
            if (textReal(w, v)) {
                m.asciValue = v;
            } else {
                again = true;
            }
        }
        // Stored even when W was refused, so the text typed is still there when the dialog
        // returns.
        m.asciText = fitted(d->text(1257), 32);
        if (!again) {
            status = 0;
            return;
        }
    }
}

void GETASCIB(PLATFORM::Dialog& d, int32_t control) {
    // Selections count from 1, 0 meaning none, hence the k - 1 below.
    const int32_t k = d.selection(control);
    if (k == 0) return;
    const std::string text = trimmed(fitted(d.items(control)[static_cast<size_t>(k - 1)], 10));
    int32_t& work = control == 1252 ? g_workA : g_workB;
    const int32_t label = control == 1252 ? 1253 : 1255;
    for (size_t i = 0; i < kColourNames.size(); ++i) {
        if (text != kColourNames[i]) continue;
        // "blau" at index 3 gives colour 4; "ohne" at index 9 gives 0.
        work = i == 9 ? 0 : static_cast<int32_t>(i + 1);
        break;
    }
    d.setText(label, colourLabel(work));
}

void GETFILTR(std::string_view field, std::string_view kind, Filter& f, int32_t& status) {
    const std::string name = trimmed(field);
    const std::string k = trimmed(kind);
    // The caller sets the field widths by the length of the strings passed in. They are taken
    // before the first assignment to f, which could change them; a length of 0 means trimmed text
    // of any length.
    const size_t l1 = f.value1.size(), l2 = f.value2.size(), lr = f.replacement.size(), ls = f.search.size();
    auto fit = [](const std::string& text, size_t length) { return length == 0 ? trimmed(text) : fitted(text, length); };
    // The replacement starts blank at every call, while the search text and both conditions are
    // proposed from the caller's filter.
    f.replacement = fit("", lr);
    std::vector<std::string> ops(kOperators.begin(), kOperators.end());
    for (;;) {
        g_pair = {f.andFlag, !f.andFlag};
        auto d = create(131);
        if (!d) {
            status = -1;
            return;
        }
        d->setText(1239, fitted("Set filter " + name + " to", 72));
        d->setItems(1240, ops);
        d->setText(1241, f.op1);
        d->setText(1242, trimmed(f.value1));
        d->setChecked(1243, g_pair[0]);
        d->setChecked(1244, g_pair[1]);
        d->setItems(1245, ops);
        d->setText(1246, f.op2);
        d->setText(1247, trimmed(f.value2));
        d->setText(1248, fitted("Replace selected " + name + " with", 72));
        d->setText(1250, fitted("Search selected " + name + " for", 72));
        d->setText(1249, trimmed(f.replacement));
        d->setText(1251, trimmed(f.search));
        for (int32_t id : {1240, 1243, 1244, 1245}) d->setCallback(id, GETFILTB);
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            return;
        }
        bool again = false;
        // The operators have no variable of their own: GETFILTB writes the choice into the label,
        // and it is read from there.
        f.op1 = fitted(d->text(1241), 2);
        f.op2 = fitted(d->text(1246), 2);
        // Checks one text by kind and returns it in the caller's width, or blanks with another
        // pass if it doesn't read. A blank text passes unchecked. The date test works on a copy
        // cut to 10 characters and takes a time of 0 as unreadable.
        auto take = [&](int32_t id, size_t length) {
            std::string t = fitted(d->text(id), 72);
            if (!blank(t)) {
                bool good = true;
                if (k == "n") {
                    float v = 0.0f;
                    good = textReal(t, v);
                } else if (k == "d") {
                    std::string date = fitted(t, 10);
                    double time = 0.0;
                    TLV::GEODAD(date, time, 1);
                    good = time != 0.0;
                }
                if (!good) {
                    t = std::string(72, ' ');
                    again = true;
                }
            }
            return fit(t, length);
        };
        f.value1 = take(1242, l1);
        f.value2 = take(1247, l2);
        // The kind applies to the replacement and the search text as well, so with "n" they too
        // must be numbers.
        f.replacement = take(1249, lr);
        f.search = take(1251, ls);
        f.andFlag = g_pair[0];
        if (!blank(f.value1) && blank(f.op1)) {
            f.op1 = ">=";
            again = true;
        }
        if (!blank(f.value2) && blank(f.op2)) {
            f.op2 = ">=";
            again = true;
        }
        // Conditions fill from the first, so a lone second value is dropped; its operator stays.
        if (blank(f.value1) && !blank(f.value2)) {
            f.value2 = fit("", l2);
            again = true;
        }
        if (again) continue;
        // With fewer than two conditions there is nothing to join, so the flag returns to its
        // default whatever the switches show.
        if (blank(f.value2)) f.andFlag = true;
        status = 0;
        return;
    }
}

// Serves both operator lists and both switches. A list without a selection leaves its label as it
// was; a click on either switch, on or off, swaps the two.
void GETFILTB(PLATFORM::Dialog& d, int32_t control) {
    if (control == 1240 || control == 1245) {
        const int32_t k = d.selection(control);
        if (k > 0) d.setText(control == 1240 ? 1241 : 1246, d.items(control)[static_cast<size_t>(k - 1)]);
        return;
    }
    if (control == 1243 || control == 1244) {
        const size_t i = control == 1243 ? 0 : 1;
        if (g_pair[i]) {
            g_pair[i] = false;
            g_pair[1 - i] = true;
        } else {
            g_pair[i] = true;
            g_pair[1 - i] = false;
        }
        d.setChecked(1243, g_pair[0]);
        d.setChecked(1244, g_pair[1]);
    }
}

// Each number passed to create in this code is registered here. The aquifer has a table per
// language, chosen in GETABMAQ, while 132 and 131 hold both texts in one table.
void registerToolValueTemplates() {
    addTemplate(133, "Abmessungen und Diskretisierung des Aquifers", 572, 356, kAquiferDe, false);
    addTemplate(233, "Dimensions of the aquifer", 572, 356, kAquiferEn, true);
    addTemplatePair(132, "ASCII-Ausgabe", 0, "", 340, 312, kAscii);
    addTemplatePair(131, "Filter, replace and search", 0, "", 532, 348, kFilter);
}

}  // namespace OPTDLG
