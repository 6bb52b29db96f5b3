// Selection lists: single choice, two names, the project list's routine.
#include <algorithm>

#include "dialog.h"
#include "dlgstate.h"
#include "dlgtemplates.h"
#include "foundation/base/fixedtext.h"

namespace TLV {
namespace {

using PLATFORM::Dialog;
using PLATFORM::kCancel;
using PLATFORM::kOk;

// The count is held between 0 and the size of names, so a negative count gives an empty list and
// one that is too large stops at the last name.
std::vector<std::string> firstNames(std::span<const std::string> names, int32_t count) {
    const auto n = static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(names.size())));
    return std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n));
}

// The control numbers and the list routine that tell one single-choice dialog from another;
// singleChoice does the rest the same way for both.
struct SingleChoice {
    int32_t germanTemplate, title, list, selected;
    void (*routine)(Dialog&, int32_t);
};

// The answer is taken from the "selected" field and not from the list, because the list routine
// copies each picked item there. The field starts with the current name, so OK without any pick
// gives that name's position.
int32_t singleChoice(const SingleChoice& c, std::string_view title, std::span<const std::string> names, int32_t count,
                     std::string_view current) {
    auto d = createDialog(templateForLanguage(c.germanTemplate));
    if (!d) return -1;
    d->setText(c.title, title);
    d->setItems(c.list, firstNames(names, count));
    d->setCallback(c.list, c.routine);
    d->setText(c.selected, current);
    // Set before the dialog runs: singleRoutine compares the first pick with it, so picking the
    // current name at once counts as OK.
    SELECTION.lastSelection = FIXEDTEXT::fit(current, 256);
    const int32_t r = d->run();
    if (r == kOk) return positionOfName(readBackText(d->text(c.selected)), names, count);
    return r == kCancel ? -1 : 0;
}

// The list routine of a single choice: the item into the "selected" field;
// the item selected last once more confirms.
void singleRoutine(Dialog& d, int32_t control, int32_t list, int32_t selected) {
    if (control != list) return;
    const std::string text = selectionText(d, list);
    d.setText(selected, FIXEDTEXT::trimRight(text));
    // The comparison must come before lastSelection takes the new text, otherwise every pick would
    // end the dialog. The field is already filled by then, so singleChoice reads the right name
    // after the end.
    if (sameName(text, SELECTION.lastSelection)) d.end(kOk);
    SELECTION.lastSelection = FIXEDTEXT::fit(text, 256);
}

}  // namespace

// Texts of different padding meet here, such as a 64-character list text and the 256-character
// lastSelection, so both sides are trimmed first.
bool sameName(std::string_view a, std::string_view b) {
    return FIXEDTEXT::trimmedView(a) == FIXEDTEXT::trimmedView(b);
}

std::string readBackText(const std::string& text) {
    return FIXEDTEXT::fit(text, 64);
}

// The selection counts from 1, so selection 3 reads items[2]. No selection, or one past the end,
// gives 64 blanks, which callers can test with isBlank.
std::string selectionText(const Dialog& d, int32_t list) {
    const int32_t k = d.selection(list);
    const auto items = d.items(list);
    if (k < 1 || static_cast<size_t>(k) > items.size()) return std::string(64, ' ');
    return readBackText(items[static_cast<size_t>(k - 1)]);
}

// The first match wins: "B" in A, B, B gives 2. A negative count searches nothing and gives 0.
int32_t positionOfName(std::string_view text, std::span<const std::string> names, int32_t count) {
    const auto n = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), names.size());
    for (size_t k = 0; k < n; ++k)
        if (sameName(names[k], text)) return static_cast<int32_t>(k + 1);
    return 0;
}

int32_t GETSELCT(std::string_view title, std::span<const std::string> names, int32_t count,
                 std::string_view current) {
    // List 1079 and field 10781 must be the numbers that GETSELCB hands to singleRoutine; with
    // others the picks would be ignored.
    return singleChoice({113, 10771, 1079, 10781, GETSELCB}, title, names, count, current);
}

int32_t GETSELKT(std::string_view title, std::span<const std::string> names, int32_t count,
                 std::string_view current) {
    // The order is template, title, list, selected field, and 1082 and 1081 must match GETSELKB.
    return singleChoice({114, 1080, 1082, 1081, GETSELKB}, title, names, count, current);
}

void GETSELCB(Dialog& dialog, int32_t control) {
    singleRoutine(dialog, control, 1079, 10781);
}

void GETSELKB(Dialog& dialog, int32_t control) {
    singleRoutine(dialog, control, 1082, 1081);
}

int32_t GETSELK2(std::string_view title, std::string_view middle, std::span<const std::string> names, int32_t count,
                 std::string_view current, int32_t& second, bool presetSecond) {
    auto d = createDialog(templateForLanguage(119));
    if (!d) return -1;
    // The first pick goes to the first name; GETSEL2B turns the toggle over after each pick.
    SELECTION.firstNameToggle = true;
    d->setText(1102, title);
    d->setItems(1106, firstNames(names, count));
    d->setCallback(1106, GETSEL2B);
    SELECTION.lastSelection = FIXEDTEXT::fit(current, 256);
    SELECTION.secondSelection = std::string(256, ' ');
    // The preset holds only for a position that lies within both count and names, which also keeps
    // the index of the next step in range.
    SELECTION.secondPreset = presetSecond && second >= 1 && second <= count &&
                             static_cast<size_t>(second) <= names.size();
    if (SELECTION.secondPreset) SELECTION.secondSelection = FIXEDTEXT::fit(names[static_cast<size_t>(second - 1)], 256);
    d->setText(1103, FIXEDTEXT::trimRight(current));
    d->setText(1104, middle);
    d->setText(1105, FIXEDTEXT::trimRight(SELECTION.secondSelection));
    const int32_t r = d->run();
    if (r == kCancel) {
        second = 0;
        return -1;
    }
    // Blank: no second name; a text that is no name keeps second.
    auto secondOf = [&](const std::string& text) {
        if (FIXEDTEXT::isBlank(text)) {
            second = 0;
            return;
        }
        const int32_t p = positionOfName(text, names, count);
        if (p != 0) second = p;
    };
    if (r == kOk) {
        secondOf(readBackText(d->text(1105)));
        return positionOfName(readBackText(d->text(1103)), names, count);
    }
    // An end other than OK or Cancel takes the names that GETSEL2B recorded in SELECTION instead
    // of the fields.
    secondOf(SELECTION.secondSelection);
    return positionOfName(SELECTION.lastSelection, names, count);
}

void GETSEL2B(Dialog& d, int32_t control) {
    if (control != 1106) return;
    const std::string text = selectionText(d, 1106);
    if (SELECTION.firstNameToggle) {
        d.setText(1103, FIXEDTEXT::trimRight(text));
        SELECTION.lastSelection = FIXEDTEXT::fit(text, 256);
        // A preset second name outlives the pick of a first name. With A, B, C and C preset,
        // picking A leaves A and C; picking B next replaces C and ends the preset, so the
        // following first pick clears the second field.
        if (!SELECTION.secondPreset) {
            SELECTION.secondSelection = std::string(256, ' ');
            d.setText(1105, "");
        }
        SELECTION.firstNameToggle = false;
    } else {
        d.setText(1105, FIXEDTEXT::trimRight(text));
        SELECTION.secondSelection = FIXEDTEXT::fit(text, 256);
        SELECTION.secondPreset = false;
        SELECTION.firstNameToggle = true;
    }
}

// The project name is cut to 8 characters before it is shown. Unlike singleRoutine, picking the
// same item again does not end the dialog.
void GETPROCB(Dialog& d, int32_t control) {
    if (control != 1004) return;
    const std::string name = FIXEDTEXT::fit(selectionText(d, 1004), 8);
    d.setText(1003, FIXEDTEXT::trimRight(name));
    SELECTION.lastSelection = FIXEDTEXT::fit(name, 256);
}

}  // namespace TLV
