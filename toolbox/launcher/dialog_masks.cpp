// Mask-filtered selections: the filter GETNAMES, the range dialog and the
// multiple-choice dialogs.
#include <algorithm>

#include "dialog.h"
#include "dlgstate.h"
#include "dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {
namespace {

using PLATFORM::Dialog;
using PLATFORM::kCancel;
using PLATFORM::kOk;

// The common width of masks and available entries, and the longest part of a name that the filter
// compares.
constexpr int32_t kMaskWidth = 32;
// The entry that stands for the next page. It lies in the available list like a name and is
// included in availableCount, so the control routines test for it before they treat a pick as a
// name.
constexpr char kMore[] = "...";

bool english() {
    return INSTALL.language == 1;
}

// The entries of the available list as the list shows them.
std::vector<std::string> availableItems() {
    std::vector<std::string> items;
    // After a failed GETNAMES the count is -1; it is taken as 0 here, so the list shows nothing.
    const auto n = static_cast<size_t>(std::max(SELECTION.availableCount, 0));
    for (size_t k = 0; k < n && k < SELECTION.available.size(); ++k)
        items.push_back(FIXEDTEXT::trimRight(SELECTION.available[k]));
    return items;
}

// The available list filled anew: after a pick it stays where the user
// scrolled it; a new page or a new mask shows from its first name.
void refillAvailable(Dialog& d, int32_t list) {
    d.setItems(list, availableItems());
}

void newPage(Dialog& d, int32_t list) {
    refillAvailable(d, list);
    d.setTop(list, 1);
}

// Rebuilds the whole list from SELECTION.chosen, so the list shows the names in the order they
// were chosen.
void refillChosen(Dialog& d) {
    std::vector<std::string> items;
    for (const auto& c : SELECTION.chosen) items.push_back(FIXEDTEXT::trimRight(c));
    d.setItems(1170, items);
}

// Removes the first available entry equal to the text; true when found.
bool removeAvailable(std::string_view text) {
    const auto n = static_cast<size_t>(std::max(SELECTION.availableCount, 0));
    for (size_t k = 0; k < n && k < SELECTION.available.size(); ++k) {
        if (sameName(SELECTION.available[k], text)) {
            SELECTION.available.erase(SELECTION.available.begin() + static_cast<std::ptrdiff_t>(k));
            --SELECTION.availableCount;
            return true;
        }
    }
    return false;
}

// The names' element length: the longest name, 1 to 32 characters.
int32_t elementLength(std::span<const std::string> names, int32_t count) {
    size_t longest = 1;
    const auto n = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), names.size());
    for (size_t k = 0; k < n; ++k) longest = std::max(longest, FIXEDTEXT::trimRight(names[k]).size());
    return static_cast<int32_t>(std::min<size_t>(longest, kMaskWidth));
}

// Defines &names and copies the names into it; false on a failure (the
// array then does not exist).
bool defineNames(std::span<const std::string> names, int32_t count) {
    const int32_t length = elementLength(names, count);
    int32_t index = 0, status = 0;
    MEMDEF(ARR::names, MEMORYMOD::kCharacter, length, std::max(count, 1), 0, 0, 0, index, status);
    if (status != 0) return false;
    for (int32_t k = 1; k <= count; ++k) {
        MEMWC1(index, FIXEDTEXT::fit(names[static_cast<size_t>(k - 1)], static_cast<size_t>(length)), k, k, status);
        if (status != 0) {
            MEMDEL(index, status);
            return false;
        }
    }
    return true;
}

// Finds the array by its name, so no index has to be passed along; when there is no such array,
// nothing is done.
void deleteNames() {
    const int32_t index = MEMNR(ARR::names);
    int32_t status = 0;
    if (index != 0) MEMDEL(index, status);
}

// Which multiple-choice dialog runs: its saved mask and its control
// routine (which holds its limit).
struct Choice {
    std::string* savedMask;
    void (*routine)(Dialog&, int32_t);
};

// The cases must match the limits that GETSELBC sets: 4, 6, and 8 for every other value. The
// umlauts are single bytes written as hex escapes; the letter after each one must not be a hex
// digit, or the escape would take it in.
std::string limitedMessage() {
    const int32_t limit = SELECTION.limit;
    if (limit == 4) return english() ? "Only 4 names are possible" : "Es k\xF6nnen nur 4 Namen ausgew\xE4hlt werden";
    if (limit == 6) return english() ? "Only 6 names are possible" : "Es k\xF6nnen nur 6 Namen ausgew\xE4hlt werden";
    return english() ? "Only 8 names are possible" : "Es k\xF6nnen nur 8 Namen ausgew\xE4hlt werden";
}

// The dialog is created first, so a failure there leaves no array behind. From defineNames on,
// each way out has to delete &names. It must exist while the dialog runs, because the control
// routine calls GETNAMES for a new page or mask.
void multipleChoice(const Choice& c, std::string_view title, std::span<const std::string> names, int32_t count,
                    std::span<std::string> chosen, int32_t& nchosen) {
    auto d = createDialog(templateForLanguage(128));
    if (!d) {
        nchosen = -1;
        return;
    }
    // Without this, GETNAMES would begin at the page where an earlier dialog stopped.
    SELECTION.pageStart = 0;
    if (count <= 0) {
        SELECTION.workingMask = "*";
        nchosen = 0;
        return;
    }
    if (!defineNames(names, count)) {
        nchosen = -1;
        return;
    }
    SELECTION.workingMask = *c.savedMask;
    GETNAMES();
    // GETNAMES gives -1 for a failure and 0 when no name fits; only the failure is passed on as
    // -1.
    if (SELECTION.availableCount < 0) {
        deleteNames();
        nchosen = -1;
        return;
    }
    if (SELECTION.availableCount == 0) {
        SELECTION.workingMask = "*";
        deleteNames();
        nchosen = 0;
        return;
    }
    d->setText(1167, title);
    refillAvailable(*d, 1169);
    d->setCallback(1169, c.routine);
    // SELECTION outlives the call, so names chosen in an earlier dialog must be dropped before
    // this one runs.
    SELECTION.chosen.clear();
    d->setItems(1170, std::vector<std::string>{});
    // One routine serves the available list, the chosen list and the mask field, and tells them
    // apart by control number.
    d->setCallback(1170, c.routine);
    d->setText(1168, FIXEDTEXT::trimRight(*c.savedMask));
    d->setCallback(1168, c.routine);
    const int32_t r = d->run();
    if (r == kOk) {
        // No more names are handed back than the caller's span has room for.
        nchosen = static_cast<int32_t>(std::min(SELECTION.chosen.size(), chosen.size()));
        // The length of chosen[0] on entry sets the width of every result, so it is taken before
        // the loop overwrites that element. With width 10, "ABC" comes back followed by seven
        // blanks; with width 0 the names come back trimmed.
        const size_t width = chosen.empty() ? 0 : chosen[0].size();
        for (size_t k = 0; k < static_cast<size_t>(nchosen); ++k)
            chosen[k] = width > 0 ? FIXEDTEXT::fit(SELECTION.chosen[k], width) : FIXEDTEXT::trimRight(SELECTION.chosen[k]);
        *c.savedMask = nchosen > 0 ? SELECTION.workingMask : std::string("*");
    } else if (r == kCancel) {
        *c.savedMask = "*";
        nchosen = -1;
    }
    deleteNames();
}

// The control routine of a multiple-choice dialog with its limit.
void choiceRoutine(Dialog& d, int32_t control, int32_t limit, const std::string& message) {
    if (control == 1169) {
        const std::string text = selectionText(d, 1169);
        // GETNAMES has already moved pageStart past the page shown, so calling it again fetches
        // the next one.
        if (FIXEDTEXT::trimRight(text) == kMore) {
            GETNAMES();
            newPage(d, 1169);
            return;
        }
        if (FIXEDTEXT::isBlank(text)) return;
        // Tested before anything changes: with a limit of 8 and 8 names chosen, 9 > 8 shows the
        // message and both lists stay as they are. The answer to the question box is not used.
        if (static_cast<int32_t>(SELECTION.chosen.size()) + 1 > limit) {
            DAFFIRM(message, 1);
            return;
        }
        // The text is a copy, so it stays valid while both lists are rebuilt. The name goes into
        // one list and out of the other in the same step.
        SELECTION.chosen.push_back(text);
        refillChosen(d);
        removeAvailable(text);
        refillAvailable(d, 1169);
    } else if (control == 1170) {
        const std::string text = selectionText(d, 1170);
        if (FIXEDTEXT::isBlank(text)) return;
        // Back to the end of the available list, before a "..." that ends a
        // full page.
        const std::string entry = FIXEDTEXT::fit(text, kMaskWidth);
        const auto n = static_cast<size_t>(std::max(SELECTION.availableCount, 0));
        // Makes the vector exactly as long as the count, so the last element is the one tested for
        // "...". Example: A, B, "..." with C put back becomes A, B, C, "..." and the count goes
        // from 3 to 4.
        SELECTION.available.resize(n);
        if (n > 0 && FIXEDTEXT::trimRight(SELECTION.available[n - 1]) == kMore) {
            SELECTION.available.insert(SELECTION.available.end() - 1, entry);
        } else {
            SELECTION.available.push_back(entry);
        }
        ++SELECTION.availableCount;
        refillAvailable(d, 1169);
        // Only the first equal entry is removed, because one pick moves one name; the loop must
        // stop after the erase has shifted the rest.
        for (size_t k = 0; k < SELECTION.chosen.size(); ++k) {
            if (sameName(SELECTION.chosen[k], text)) {
                SELECTION.chosen.erase(SELECTION.chosen.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
        refillChosen(d);
    } else if (control == 1168) {
        SELECTION.workingMask = FIXEDTEXT::fit(d.text(1168), kMaskWidth);
        // The page start belongs to the old mask. It has to go back to 0 before GETNAMES, or the
        // first fitting names would be skipped.
        SELECTION.pageStart = 0;
        GETNAMES();
        // GETNAMES filters the whole array and so brings chosen names back. They are taken out
        // again, with all their duplicates, so that they are not offered a second time.
        for (const auto& c : SELECTION.chosen)
            while (removeAvailable(c)) {
            }
        newPage(d, 1169);
    }
}

}  // namespace

// Needs &names to exist, and workingMask and pageStart to be set. A missing array or a failed read
// gives availableCount -1, which callers tell apart from 0, no fitting name.
void GETNAMES() {
    auto& s = SELECTION;
    s.available.clear();
    const int32_t index = MEMNR(ARR::names);
    int32_t length = 0, n = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    if (index != 0) MEMDIM(index, length, n, d2, d3, d4, status);
    if (index == 0 || status != 0) {
        s.availableCount = -1;
        return;
    }
    // Keeps the loops below inside pattern and name, which are both 32 characters wide.
    length = std::clamp(length, 1, kMaskWidth);
    // The pattern: the mask, and "?" from its first "*" on.
    std::string pattern = FIXEDTEXT::fit(s.workingMask, kMaskWidth);
    const size_t end = FIXEDTEXT::trimRight(pattern).size();
    const size_t star = pattern.find('*');
    if (star != std::string::npos && star < end) std::fill(pattern.begin() + static_cast<std::ptrdiff_t>(star), pattern.end(), '?');
    const std::string lowerPattern = FIXEDTEXT::lowerCopy(pattern.substr(0, static_cast<size_t>(length)));
    int32_t count = 0;
    bool more = false;
    std::string name(kMaskWidth, ' ');
    for (int32_t k = 1; k <= n; ++k) {
        MEMRC1(index, name, k, k, status);
        // A list read only in part is dropped, so a failure never looks like a short page.
        if (status != 0) {
            s.available.clear();
            s.availableCount = -1;
            return;
        }
        // The name is masked in a copy, because the list must show it unchanged.
        std::string masked = name;
        for (size_t j = 0; j < static_cast<size_t>(length); ++j)
            if (pattern[j] == '?') masked[j] = '?';
        if (FIXEDTEXT::lowerCopy(masked.substr(0, static_cast<size_t>(length))) != lowerPattern) continue;
        // count runs over the fitting names only, so pageStart is a number of fitting names
        // already shown and not a position in the array.
        if (count < s.pageStart) {
            ++count;
            continue;
        }
        // Reached only when the page is full and one more name fits, so "..." never leads to an
        // empty page. With 6000 fitting names and 5998 a page, the first call lists 5998 and
        // "...", the second skips those and lists 2.
        if (count == s.pageStart + kPageNames) {
            more = true;
            break;
        }
        ++count;
        s.available.push_back(name);
    }
    if (more) s.available.push_back(FIXEDTEXT::fit(kMore, kMaskWidth));
    // The "..." entry is counted as well; choiceRoutine relies on this when it looks for it at the
    // end.
    s.availableCount = static_cast<int32_t>(s.available.size());
    // Moves on only if another page exists; on the last page the start stays where it is.
    if (more) s.pageStart += kPageNames;
    if (s.availableCount == 0) s.workingMask = "*";
}

// When the dialog or the array cannot be set up, the result is -1 and second keeps its value.
// &names stays until the dialog has ended, since GETSELGB filters it again.
int32_t GETSELG2(std::string_view title, std::span<const std::string> names, int32_t count, std::string_view current,
                 int32_t& second) {
    auto d = createDialog(templateForLanguage(127));
    if (!d) return -1;
    SELECTION.firstNameToggle = true;
    SELECTION.pageStart = 0;
    if (count <= 0) {
        second = 0;
        return 0;
    }
    if (!defineNames(names, count)) return -1;
    SELECTION.workingMask = SELECTION.maskRange;
    GETNAMES();
    if (SELECTION.availableCount < 0) {
        deleteNames();
        return -1;
    }
    if (SELECTION.availableCount == 0) {
        deleteNames();
        second = 0;
        return 0;
    }
    d->setText(1161, title);
    refillAvailable(*d, 1165);
    d->setCallback(1165, GETSELGB);
    SELECTION.lastSelection = FIXEDTEXT::fit(current, 256);
    SELECTION.secondSelection = std::string(256, ' ');
    d->setText(1162, FIXEDTEXT::trimRight(current));
    d->setText(1164, "");
    d->setText(1163, english() ? "to" : "bis");
    d->setText(1166, FIXEDTEXT::trimRight(SELECTION.maskRange));
    d->setCallback(1166, GETSELGB);
    const int32_t r = d->run();
    int32_t result = 0;
    if (r == kOk) {
        // Positions are looked up in the caller's names, not in the filtered list, so they do not
        // depend on the mask or the page shown.
        result = positionOfName(readBackText(d->text(1162)), names, count);
        const std::string s2 = readBackText(d->text(1164));
        if (FIXEDTEXT::isBlank(s2)) {
            second = 0;
        } else if (const int32_t p = positionOfName(s2, names, count); p != 0) {
            second = p;
        }
        // The working mask is saved rather than the field's text, so a last mask that fitted no
        // name is remembered as "*".
        SELECTION.maskRange = SELECTION.workingMask;
    } else if (r == kCancel) {
        SELECTION.maskRange = "*";
        second = 0;
        result = -1;
    }
    deleteNames();
    return result;
}

// Paging and a new mask leave the toggle and both name fields alone, so the user can pick the
// first name, change page or mask, and then pick the second.
void GETSELGB(Dialog& d, int32_t control) {
    if (control == 1165) {
        const std::string text = selectionText(d, 1165);
        if (FIXEDTEXT::trimRight(text) == kMore) {
            GETNAMES();
            newPage(d, 1165);
            return;
        }
        // Picks alternate: A, then C gives the range A to C; a third pick starts a new range and
        // clears the second field.
        if (SELECTION.firstNameToggle) {
            d.setText(1162, FIXEDTEXT::trimRight(text));
            SELECTION.lastSelection = FIXEDTEXT::fit(text, 256);
            SELECTION.secondSelection = std::string(256, ' ');
            d.setText(1164, "");
            SELECTION.firstNameToggle = false;
        } else {
            d.setText(1164, FIXEDTEXT::trimRight(text));
            SELECTION.secondSelection = FIXEDTEXT::fit(text, 256);
            SELECTION.firstNameToggle = true;
        }
    } else if (control == 1166) {
        SELECTION.workingMask = FIXEDTEXT::fit(d.text(1166), kMaskWidth);
        SELECTION.pageStart = 0;
        GETNAMES();
        newPage(d, 1165);
    }
}

void GETSELGA(std::string_view title, std::span<const std::string> names, int32_t count,
              std::span<std::string> chosen, int32_t& nchosen) {
    // GETSELGA, GETSELBA and GETSELDB each hand over a mask of their own, so a filter remembered
    // by one does not show up in the others.
    multipleChoice({&SELECTION.maskChoice, GETSELGC}, title, names, count, chosen, nchosen);
}

void GETSELBA(std::string_view title, std::span<const std::string> names, int32_t count,
              std::span<std::string> chosen, int32_t& nchosen) {
    multipleChoice({&SELECTION.maskLimited, GETSELBC}, title, names, count, chosen, nchosen);
}

void GETSELDB(std::string_view title, std::span<const std::string> names, int32_t count,
              std::span<std::string> chosen, int32_t& nchosen) {
    multipleChoice({&SELECTION.maskFields, GETSELDC}, title, names, count, chosen, nchosen);
}

void GETSELGC(Dialog& d, int32_t control) {
    choiceRoutine(d, control, 8,
                  english() ? "You can select only eight items" : "Es k\xF6nnen nur acht Eintr\xE4ge ausgew\xE4hlt werden");
}

void GETSELBC(Dialog& d, int32_t control) {
    // Any limit other than 4 or 6 counts as 8, the same rule as in limitedMessage, so the number
    // enforced and the number shown agree.
    const int32_t limit = SELECTION.limit == 4 || SELECTION.limit == 6 ? SELECTION.limit : 8;
    choiceRoutine(d, control, limit, limitedMessage());
}

void GETSELDC(Dialog& d, int32_t control) {
    choiceRoutine(d, control, 100,
                  english() ? "It is possible to select up to 100 fields or all"
                            : "Es k\xF6nnen bis zu 100 Felder oder alle ausgew\xE4hlt werden");
}

}  // namespace TLV
