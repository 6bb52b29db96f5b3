/*
 * Lays out the common dialogs as constant control arrays, lists them by number in kTemplates and
 * turns a number into a PLATFORM::Dialog. A German number goes through templateForLanguage to get
 * the number for the installed language, and createDialog then looks that number up through
 * dialogTemplate. The lookups walk one shared list of tables, which starts with kTemplates and
 * grows through addDialogTemplates. The refusal flag is tested in dialogTemplate alone, so both
 * creating functions obey it while the choice of the language number does not depend on it.
 */
#include "dlgtemplates.h"

#include <array>
#include <string_view>
#include <vector>

#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"

namespace TLV {
namespace {

using PLATFORM::ControlKind;
using PLATFORM::ControlTemplate;
using PLATFORM::DialogTemplate;

constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kButton = ControlKind::Button;
constexpr ControlKind kDefault = ControlKind::DefaultButton;
constexpr ControlKind kCheck = ControlKind::CheckBox;
constexpr ControlKind kRadio = ControlKind::Radio;
constexpr ControlKind kList = ControlKind::List;
constexpr ControlKind kGroup = ControlKind::Group;

// Input: a prompt in the group box and one text field.
constexpr ControlTemplate kInput[] = {
    {1001, kGroup, 10, 10, 380, 60, ""},
    {1002, kEdit, 20, 32, 360, 26, ""},
    {1, kDefault, 110, 84, 80, 28, "OK"},
    {2, kButton, 210, 84, 80, 28, "Cancel"},
};

// Project selection.
constexpr ControlTemplate kProjectDe[] = {
    {1003, kEdit, 6, 12, 170, 26, ""},
    {1004, kList, 6, 48, 170, 230, ""},
    {1, kDefault, 54, 290, 76, 28, "OK"},
};
// The controls are centred in the wider English dialog: 30 + 170 leaves 30 of its 230 units on the
// right, and the button has 74 on one side and 80 on the other.
constexpr ControlTemplate kProjectEn[] = {
    {1003, kEdit, 30, 12, 170, 26, ""},
    {1004, kList, 30, 44, 170, 228, ""},
    {1, kDefault, 74, 290, 76, 28, "OK"},
};

// File selector, its four labels in the language.
constexpr std::array<ControlTemplate, 12> fileSelector(std::string_view name, std::string_view extension,
                                                       std::string_view folder, std::string_view drive) {
    // The outer braces belong to std::array, the inner ones to the array inside it. The two
    // captions with id -1 share that id, so the id cannot tell them apart; their texts come from
    // the parameters.
    return {{
        {1051, kLabel, 10, 8, 200, 20, name},
        {1052, kEdit, 10, 30, 200, 26, ""},
        {1053, kList, 10, 62, 200, 220, ""},
        {1057, kLabel, 10, 288, 200, 20, extension},
        {1054, kList, 10, 310, 200, 70, ""},
        {-1, kLabel, 226, 8, 200, 20, folder},
        {1050, kLabel, 226, 30, 260, 20, ""},
        {1055, kList, 226, 56, 260, 226, ""},
        {-1, kLabel, 226, 288, 200, 20, drive},
        {1056, kList, 226, 310, 260, 70, ""},
        {1, kDefault, 500, 30, 90, 28, "OK"},
        {2, kButton, 500, 66, 90, 28, "Cancel"},
    }};
}
// Both languages take their positions and ids from the one function, so a control moved there
// moves in both.
constexpr auto kFilesDe = fileSelector("Dateiname:", "Erweiterung:", "Verzeichnis:", "Laufwerk:");
constexpr auto kFilesEn = fileSelector("File name:", "Extension:", "Directory:", "Drive:");

// Two buttons, the left one the default.
constexpr ControlTemplate kChoiceLeft[] = {
    {10751, kLabel, 10, 10, 420, 60, ""},
    {1, kDefault, 110, 84, 100, 28, "Bottoml"},
    {2, kButton, 230, 84, 100, 28, "Bottomr"},
};
// Two buttons, the right one the default.
constexpr ControlTemplate kChoiceRight[] = {
    {10761, kLabel, 10, 10, 420, 60, ""},
    {2, kButton, 110, 84, 100, 28, "Bottoml"},
    {1, kDefault, 230, 84, 100, 28, "Bottomr"},
};

// Single choice, wide and narrow.
constexpr ControlTemplate kWideList[] = {
    {10771, kLabel, 10, 8, 520, 20, "Title"},
    {1079, kList, 10, 32, 520, 260, ""},
    {10781, kLabel, 10, 300, 520, 20, "selected"},
    {1, kDefault, 170, 330, 90, 28, "OK"},
    {2, kButton, 280, 330, 90, 28, "Cancel"},
};
constexpr ControlTemplate kNarrowListDe[] = {
    {1080, kLabel, 10, 8, 380, 20, "Title"},
    {1082, kList, 10, 32, 380, 230, ""},
    {1081, kLabel, 10, 270, 380, 20, "selected"},
    {1, kDefault, 100, 300, 90, 28, "OK"},
    {2, kButton, 210, 300, 90, 28, "Cancel"},
};
// Smaller than the German layout in both directions. The list ends at 32 + 206 = 238 and the label
// follows 8 lower at 246, the same gap as 262 to 270 in German; a changed list height has to move
// the label, the buttons and the dialog height in kTemplates too.
constexpr ControlTemplate kNarrowListEn[] = {
    {1080, kLabel, 10, 8, 340, 20, "Title"},
    {1082, kList, 10, 32, 340, 206, ""},
    {1081, kLabel, 10, 246, 340, 20, "selected"},
    {1, kDefault, 80, 274, 90, 28, "OK"},
    {2, kButton, 190, 274, 90, 28, "Cancel"},
};
// The same single choice as the tool list shows it: wide enough for the
// longest description of the 44 tools in its language in the window's
// font, 26 rows high (it scrolls through the rest).
constexpr ControlTemplate kToolListDe[] = {
    {1080, kLabel, 10, 8, 800, 20, "Title"},
    {1082, kList, 10, 32, 800, 470, ""},
    {1081, kLabel, 10, 510, 800, 20, "selected"},
    {1, kDefault, 310, 540, 90, 28, "OK"},
    {2, kButton, 420, 540, 90, 28, "Cancel"},
};
constexpr ControlTemplate kToolListEn[] = {
    {1080, kLabel, 10, 8, 650, 20, "Title"},
    {1082, kList, 10, 32, 650, 470, ""},
    {1081, kLabel, 10, 510, 650, 20, "selected"},
    {1, kDefault, 235, 540, 90, 28, "OK"},
    {2, kButton, 345, 540, 90, 28, "Cancel"},
};
// These rows reuse the numbers 114 and 214 of kTemplates and therefore stay out of the searched
// tables: the first match wins there, so the narrow lists would hide them. createToolListDialog
// reads them directly.
constexpr DialogTemplate kToolLists[] = {
    {114, "Auswahl", 820, 578, kToolListDe},
    {214, "Selection", 670, 578, kToolListEn},
};

// Contour levels.
constexpr ControlTemplate kLevels[] = {
    {1083, kGroup, 10, 10, 420, 130, ""},
    {10841, kEdit, 20, 36, 120, 26, ""},
    {1085, kEdit, 160, 36, 120, 26, ""},
    {1086, kEdit, 300, 36, 120, 26, ""},
    {10745, kCheck, 20, 76, 300, 20, "{...}.lvl (level file)"},
    {10752, kCheck, 20, 98, 300, 20, "{...}.ltp (line type file)"},
    {10762, kCheck, 20, 120, 300, 20, "{...}.czn (colorzone file)"},
    {1, kDefault, 120, 152, 90, 28, "OK"},
    {2, kButton, 230, 152, 90, 28, "Cancel"},
};

// Two names.
constexpr ControlTemplate kTwoNames[] = {
    {1102, kLabel, 10, 8, 380, 20, "Title"},
    {1106, kList, 10, 32, 380, 230, ""},
    {1103, kLabel, 10, 270, 160, 20, ""},
    {1104, kLabel, 176, 270, 48, 20, ""},
    {1105, kLabel, 230, 270, 160, 20, ""},
    {1, kDefault, 100, 300, 90, 28, "OK"},
    {2, kButton, 210, 300, 90, 28, "Cancel"},
};

// Masked lists: a range, and a multiple choice, the mask's label in the
// language.
constexpr std::array<ControlTemplate, 9> maskRange(std::string_view mask) {
    return {{
        {1161, kLabel, 10, 8, 380, 20, "Title"},
        {-1, kLabel, 10, 36, 60, 20, mask},
        {1166, kEdit, 76, 32, 314, 26, ""},
        {1165, kList, 10, 64, 380, 220, ""},
        {1162, kLabel, 10, 292, 160, 20, ""},
        {1163, kLabel, 176, 292, 48, 20, ""},
        {1164, kLabel, 230, 292, 160, 20, ""},
        {1, kDefault, 100, 320, 90, 28, "OK"},
        {2, kButton, 210, 320, 90, 28, "Cancel"},
    }};
}
// The two lists stand side by side, 10 to 266 and 276 to 532, which leaves a margin of 10 in the
// dialog width of 542.
constexpr std::array<ControlTemplate, 7> maskChoice(std::string_view mask) {
    return {{
        {1167, kLabel, 10, 8, 500, 20, "Title"},
        {-1, kLabel, 10, 36, 60, 20, mask},
        {1168, kEdit, 76, 32, 190, 26, ""},
        {1169, kList, 10, 64, 256, 240, ""},
        {1170, kList, 276, 64, 256, 240, ""},
        {1, kDefault, 170, 316, 90, 28, "OK"},
        {2, kButton, 280, 316, 90, 28, "Cancel"},
    }};
}
constexpr auto kMaskRangeDe = maskRange("Maske");
constexpr auto kMaskRangeEn = maskRange("Mask");
constexpr auto kMaskChoiceDe = maskChoice("Maske");
constexpr auto kMaskChoiceEn = maskChoice("Mask");

// Three options.
constexpr ControlTemplate kOptions[] = {
    {10882, kLabel, 10, 10, 420, 50, ""},
    {10842, kRadio, 20, 66, 400, 22, ""},
    {10893, kRadio, 20, 92, 400, 22, ""},
    {10894, kRadio, 20, 118, 400, 22, ""},
    {1, kDefault, 175, 152, 90, 28, "OK"},
};

// Each number may occur once, since a search stops at the first match, and an English twin must be
// exactly 100 above its German row or templateForLanguage will not find it. Twins that name the
// same control array differ in their caption only.
constexpr DialogTemplate kTemplates[] = {
    {101, "Eingabe", 400, 124, kInput},
    {201, "Input", 400, 124, kInput},
    {102, "TALVERON-Projektwahl", 184, 330, kProjectDe},
    {202, "TALVERON project selection", 230, 330, kProjectEn},
    {108, "TALVERON-Dateiauswahlbox", 600, 392, kFilesDe},
    {208, "TALVERON file selector box", 600, 392, kFilesEn},
    {111, "Auswahl", 440, 124, kChoiceLeft},
    {211, "Selection", 440, 124, kChoiceLeft},
    {112, "Auswahl", 440, 124, kChoiceRight},
    {212, "Selection", 440, 124, kChoiceRight},
    {113, "Auswahl", 540, 368, kWideList},
    {213, "Selection", 540, 368, kWideList},
    {114, "Auswahl", 400, 338, kNarrowListDe},
    {214, "Selection", 360, 312, kNarrowListEn},
    {115, "Eingabe", 440, 190, kLevels},
    {215, "Input", 440, 190, kLevels},
    {119, "Auswahl", 400, 338, kTwoNames},
    {219, "Selection", 400, 338, kTwoNames},
    {127, "Auswahl", 400, 358, kMaskRangeDe},
    {227, "Selection", 400, 358, kMaskRangeEn},
    {128, "Auswahl", 542, 354, kMaskChoiceDe},
    {228, "Selection", 542, 354, kMaskChoiceEn},
    {14246, "", 440, 190, kOptions},
};

bool g_refuse = false;

// The list is built on the first call, so a table can be added during static initialisation of
// another source file without depending on the order in which the files are initialised.
std::vector<std::span<const DialogTemplate>>& tables() {
    static std::vector<std::span<const DialogTemplate>> all{std::span<const DialogTemplate>(kTemplates)};
    return all;
}

// Searches the tables in the order they were added, so a later table cannot replace a number that
// an earlier one holds. The result points into the table's own rows, not into the vector, and
// stays valid when more tables are added.
const DialogTemplate* findTemplate(int32_t id) {
    for (const auto& table : tables())
        for (const auto& t : table)
            if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

// A table is recognised by the address of its first row, not by its contents: an equal copy
// elsewhere in memory would be added as a second table.
void addDialogTemplates(std::span<const PLATFORM::DialogTemplate> table) {
    for (const auto& t : tables())
        if (t.data() == table.data()) return;
    // Only the span is stored, so the rows must stay in place for as long as lookups can happen.
    tables().push_back(table);
}

const PLATFORM::DialogTemplate* dialogTemplate(int32_t id) {
    // Tested before the search, so a refused number looks to the caller just like an unknown one.
    if (g_refuse) return nullptr;
    return findTemplate(id);
}

// With language 1, 112 becomes 212, while 14246 stays as it is unless an added table holds 14346.
// It asks findTemplate rather than dialogTemplate, so the number is the same whether dialogs are
// refused or not.
int32_t templateForLanguage(int32_t germanId) {
    if (INSTALL.language != 1) return germanId;
    return findTemplate(germanId + 100) != nullptr ? germanId + 100 : germanId;
}

// Each call builds a new dialog that the caller owns. Callers must test for null and give their
// own fallback: ALTERL then answers 1, GETVALUE sets -1.0e38.
std::unique_ptr<PLATFORM::Dialog> createDialog(int32_t id) {
    const PLATFORM::DialogTemplate* t = dialogTemplate(id);
    if (t == nullptr) return nullptr;
    return std::make_unique<PLATFORM::Dialog>(*t);
}

std::unique_ptr<PLATFORM::Dialog> createToolListDialog() {
    const int32_t id = templateForLanguage(114);
    // The row found here is not used; the call makes this dialog obey the refusal flag as
    // createDialog does.
    if (dialogTemplate(id) == nullptr) return nullptr;
    // The number is already in the right language, 114 or 214, and picks the row of that size. A
    // number without a row in kToolLists would end in the null return.
    for (const auto& t : kToolLists)
        if (t.id == id) return std::make_unique<PLATFORM::Dialog>(t);
    return nullptr;
}

// Takes effect at the next creation; a dialog that already exists is not touched.
void refuseDialogs(bool refuse) {
    g_refuse = refuse;
}

}  // namespace TLV

// The function passed here clears the refusal flag alone. Tables added by addDialogTemplates stay
// in the list, as they do after resetDialogState.
VELDRA_SUBSYSTEM(dialog_refusal, [] { TLV::refuseDialogs(false); })
