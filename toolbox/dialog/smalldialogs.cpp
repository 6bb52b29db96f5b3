/*
 * Runs the small modal input dialogs for grid spacings, a section line, flow arrows and a
 * measuring period. Each entry function loops: it creates the dialog afresh, fills the fields,
 * runs it and reads the texts back, until the input is accepted or the user cancels. Cancel is
 * reported through the results themselves, as zeros or blanks, so callers have to test for these.
 * Spacings and the section line are remembered in OPTMEM between calls; arrows and period work on
 * the caller's arguments alone.
 */
#include "smalldialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "optdlg_common.h"
#include "optdlg_state.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_encode.h"

namespace OPTDLG {
namespace {

// The group's text is only a placeholder, replaced through id 1134 at each showing. The literal is
// split after \xE4 because the following "c" would otherwise be read as another hexadecimal digit.
constexpr Row kSpacing[] = {
    {1134, kGroup, 10, 10, 420, 64, "dx und dy f\xFCr Isofl\xE4" "chen", "dx and dy for Isoareas"},
    {1132, kEdit, 20, 36, 190, 26, "", ""},
    {1133, kEdit, 230, 36, 190, 26, "", ""},
    {1, ControlKind::DefaultButton, 120, 88, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 230, 88, 90, 28, "Cancel", "Cancel"},
};
constexpr Row kLine[] = {
    {-1, kGroup, 10, 10, 420, 64, "Punkt 1", "Point 1"},
    {1090, kEdit, 20, 36, 190, 26, "", ""},
    {1091, kEdit, 230, 36, 190, 26, "", ""},
    {-1, kGroup, 10, 84, 420, 64, "Punkt 2", "Point 2"},
    {1092, kEdit, 20, 110, 190, 26, "", ""},
    {1093, kEdit, 230, 110, 190, 26, "", ""},
    {1, ControlKind::DefaultButton, 120, 162, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 230, 162, 90, 28, "Cancel", "Cancel"},
};
constexpr Row kArrows[] = {
    {1087, kGroup, 10, 10, 620, 64, "Dhdstitl", "Dhdstitl"},
    {10881, kEdit, 20, 36, 190, 26, "", ""},
    {10891, kEdit, 230, 36, 190, 26, "", ""},
    {1, ControlKind::DefaultButton, 220, 88, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 330, 88, 90, 28, "Cancel", "Cancel"},
};
constexpr Row kPeriod[] = {
    {-1, kGroup, 10, 10, 420, 64, "Messwerte im Zeitraum", "Messwerte im Zeitraum"},
    {1113, kEdit, 20, 36, 190, 26, "", ""},
    {1114, kEdit, 230, 36, 190, 26, "", ""},
    {1, ControlKind::DefaultButton, 120, 88, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 230, 88, 90, 28, "Cancel", "Cancel"},
};

// Grid lines of a range at the spacing: the rounded number of spacings
// plus one (0 for a spacing not above 0).
int32_t lines(double range, float spacing) {
    if (!(spacing > 0.0f)) return 0;
    // Adding 1.5 and truncating rounds the quotient and counts the closing line: a range of 1000
    // at spacing 25 gives 41.5, thus 41 lines. The clamp keeps the cast within int32_t.
    const double q = range / static_cast<double>(spacing) + 1.5;
    return static_cast<int32_t>(std::clamp(std::trunc(q), -2.0e9, 2.0e9));
}

// OK ends the dialog only when the counts equal those of the previous round, so the user sees the
// counts of a changed spacing in the title before confirming them. With nothing remembered, 1000
// by 500 at spacing 25 gives 41x21 against 0x0 and shows again; a second OK returns 41 and 21.
// Cancel clears the remembered counts, so the next call needs this confirmation again.
void spacingDialog(bool raster, double xmin, double xmax, double ymin, double ymax, int32_t& nx, int32_t& ny) {
    auto& spacing = raster ? OPTMEM.rasterSpacing : OPTMEM.gridSpacing;
    auto& counts = raster ? OPTMEM.rasterCounts : OPTMEM.gridCounts;
    const bool en = english();
    nx = ny = 0;
    std::array<int32_t, 2> previous = counts;
    const std::array<double, 2> range{xmax - xmin, ymax - ymin};
    for (;;) {
        auto d = create(en ? 223 : 123);
        if (!d) return;
        std::array<int32_t, 2> n{lines(range[0], spacing[0]), lines(range[1], spacing[1])};
        const std::string prefix = raster ? (en ? "dx and dy for raster (" : "dx und dy f\xFCr Rasterung (")
                                          : (en ? "dx and dy for iso areas (" : "dx und dy f\xFCr Isofl\xE4" "chen (");
        d->setText(1134, trimmed(fitted(prefix + std::to_string(n[0]) + "x" + std::to_string(n[1]) + ")", 72)));
        d->setText(1132, TLV::encodeText(spacing[0]));
        d->setText(1133, TLV::encodeText(spacing[1]));
        if (d->run() != PLATFORM::kOk) {
            nx = ny = 0;
            counts = {0, 0};
            return;
        }
        bool rejected = false;
        for (size_t k = 0; k < 2; ++k) {
            float v = 0.0f;
            if (!readReal(*d, k == 0 ? 1132 : 1133, v)) {
                rejected = true;
                continue;
            }
            if (v > 0.0f) {
                spacing[k] = v;
                n[k] = lines(range[k], v);
            }
            // Fewer than 10 lines are not accepted; the spacing becomes a ninth of the range,
            // which gives exactly 10. A range of 90 at spacing 20 counts 6 lines, so 10 is
            // proposed instead. An unreadable field does not get here and keeps its earlier
            // spacing.
            if (!(v > 0.0f) || n[k] < 10) {
                rejected = true;
                n[k] = 10;
                spacing[k] = static_cast<float>(range[k] / 9.0);
            }
        }
        if (rejected) {
            previous = n;
            continue;
        }
        if (n == previous) {
            counts = n;
            nx = n[0];
            ny = n[1];
            return;
        }
        previous = n;
    }
}

// A coordinate for the section line's fields.
std::string coordinate(double v) {
    char buf[64];
    // Small values keep one decimal, so 2.5 stays 2.5, while 3456.7 becomes "3457" and zero "0".
    // OK reads the shown text back, so the rounded value is what the caller receives.
    if (v != 0.0 && std::fabs(v) < 10.0) {
        std::snprintf(buf, sizeof buf, "%9.1f", v);
        return buf;
    }
    return std::to_string(nearest(v));
}

// Appends a piece one blank after the text so far (its trailing blanks
// not counted).
void append(std::string& text, const std::string& piece) {
    text = trimmed(text) + " " + piece;
}

}  // namespace

void GETGRID(double xmin, double xmax, double ymin, double ymax, int32_t& nx, int32_t& ny) {
    spacingDialog(false, xmin, xmax, ymin, ymax, nx, ny);
}

void GETRASTER(double xmin, double xmax, double ymin, double ymax, int32_t& nx, int32_t& ny) {
    spacingDialog(true, xmin, xmax, ymin, ymax, nx, ny);
}

// The arguments serve as the proposal only on the first call of the run; later calls propose the
// last accepted line. Cancel returns four zeros but leaves the remembered line alone.
void GETP1P2(double& x1, double& y1, double& x2, double& y2) {
    auto& line = OPTMEM.sectionLine;
    if (OPTMEM.sectionFirstUse) {
        OPTMEM.sectionFirstUse = false;
        line = {x1, y1, x2, y2};
    }
    const std::array<double, 4> proposed = line;
    for (;;) {
        auto d = create(english() ? 217 : 117);
        if (!d) return;
        const int32_t ids[] = {1090, 1091, 1092, 1093};
        for (size_t k = 0; k < 4; ++k) d->setText(ids[k], coordinate(proposed[k]));
        if (d->run() != PLATFORM::kOk) {
            x1 = y1 = x2 = y2 = 0.0;
            return;
        }
        x1 = proposed[0];
        y1 = proposed[1];
        x2 = proposed[2];
        y2 = proposed[3];
        double v = 0.0;
        bool good = true;
        if (readReal8(*d, 1090, v)) {
            x1 = v;
        } else {
            good = false;
        }
        if (readReal8(*d, 1091, v)) y1 = v;
        if (readReal8(*d, 1092, v)) {
            x2 = v;
        } else {
            good = false;
        }
        if (readReal8(*d, 1093, v)) {
            y2 = v;
        } else {
            good = false;
        }
        // Two equal end points give no section, so the dialog opens again with the original
        // proposal.
        if (good && x1 == x2 && y1 == y2) good = false;
        if (good) {
            line = {x1, y1, x2, y2};
            return;
        }
    }
}

// The proposal follows from the map scale. At 1:25000, kind 1 gives a length of 250 and a spacing
// of 500; the other kinds give 500 and 1250. Whatever the arguments held on entry is overwritten,
// and zeros in both mean that the dialog was cancelled or could not be created.
void GETPFEIL(int32_t kind, int32_t scale, float& spacing, float& length) {
    const bool en = english();
    const bool velocity = kind == 1;
    length = (velocity ? 0.01f : 0.02f) * static_cast<float>(scale);
    spacing = (velocity ? 2.0f : 2.5f) * length;
    for (;;) {
        auto d = create(en ? 216 : 116);
        if (!d) {
            spacing = length = 0.0f;
            return;
        }
        std::string caption;
        if (velocity) {
            caption = en ? "Distance of flow arrows: " : "Flie\xDFpfeilabstand: ";
            append(caption, TLV::encodeText(spacing));
            append(caption, en ? " m, length: " : " m, L\xE4nge: ");
            append(caption, TLV::encodeText(length));
            append(caption, en ? "m for v=1 m/d" : "m f\xFCr v=1 m/d");
        } else {
            caption = en ? "For |dh/ds| = 1:250 arrow distance: " : "F\xFCr |dh/ds| = 1:250 Pfeilabstand: ";
            // Padding the lead text to 45 characters puts the spacing in the same column in both
            // languages.
            caption = fitted(caption, 45) + TLV::encodeText(spacing);
            append(caption, en ? "m, arrow length" : "m, Pfeill\xE4nge");
            append(caption, TLV::encodeText(length));
            append(caption, "m");
        }
        d->setText(1087, trimmed(fitted(caption, 80)));
        d->setText(10881, TLV::encodeText(spacing));
        d->setText(10891, TLV::encodeText(length));
        if (d->run() != PLATFORM::kOk) {
            spacing = length = 0.0f;
            return;
        }
        float v = 0.0f;
        if (readReal(*d, 10881, v)) spacing = v;
        if (readReal(*d, 10891, v)) {
            length = v;
            return;
        }
    }
}

// Both texts come back blank, at their current length, after Cancel or when there is no dialog. A
// date that GEODAD turns into 0 counts as missing and brings the dialog up again.
void GETMSDAT(std::string& from, std::string& to) {
    for (;;) {
        auto d = create(121);
        if (!d) {
            from = std::string(from.size(), ' ');
            to = std::string(to.size(), ' ');
            return;
        }
        d->setText(1113, trimmed(from));
        d->setText(1114, trimmed(to));
        if (d->run() != PLATFORM::kOk) {
            from = std::string(from.size(), ' ');
            to = std::string(to.size(), ' ');
            return;
        }
        std::string a = fitted(d->text(1113), 10), b = fitted(d->text(1114), 10);
        double ta = 0.0, tb = 0.0;
        TLV::GEODAD(a, ta, 1);
        if (ta == 0.0) continue;
        // The start date is stored before the end date is checked, so a wrong end date does not
        // cost the user a good start date at the next showing. The text grows to at least 10
        // characters to hold the date.
        from = fitted(a, from.size() < 10 ? 10 : from.size());
        TLV::GEODAD(b, tb, 1);
        if (tb == 0.0) continue;
        // A period that ends before it begins is refused.
        if (ta > tb) continue;
        to = fitted(b, to.size() < 10 ? 10 : to.size());
        return;
    }
}

// Has to run before the functions above can create their dialogs. The period dialog has no English
// twin, which is why GETMSDAT uses 121 in either language.
void registerSmallTemplates() {
    addTemplatePair(123, "Eingabe", 223, "Input", 440, 126, kSpacing);
    addTemplatePair(117, "Eingabe", 217, "Input", 440, 200, kLine);
    addTemplatePair(116, "Eingabe", 216, "Input", 640, 126, kArrows);
    addTemplatePair(121, "Eingabe", 0, "", 440, 126, kPeriod);
}

}  // namespace OPTDLG
