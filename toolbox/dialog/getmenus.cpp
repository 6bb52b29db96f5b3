/*
 * Shows the radio-button menus of the graphic editor and returns the user's choice as an action
 * code or an object kind. runMenu drives the action menus: it resets the shared g_flags, hooks up
 * the buttons' callback, runs the dialog and looks up the code of the flagged button, which leave
 * then passes to the caller. The callbacks know only the dialog and the control, so the current
 * choice lives in g_flags, which serves one open menu at a time. GETEDIT1 follows the same pattern
 * by itself, and OPTMEM carries the last create or select choice from one call to the next.
 */
#include "getmenus.h"

#include <map>
#include <vector>

#include "toolbox/graphics/grastate.h"
#include "optdlg_common.h"
#include "optdlg_state.h"

namespace OPTDLG {
namespace {

// The ids do not follow the screen order (1023 comes before 1022), and kEditActions repeats them
// with their codes. A new button needs a row here and an entry there.
constexpr Row kEditMenu[] = {
    {1020, kRadio, 10, 10, 110, 22, "move", "move"},
    {1021, kRadio, 130, 10, 110, 22, "delete", "delete"},
    {1023, kRadio, 250, 10, 110, 22, "undo", "undo"},
    {1024, kRadio, 10, 36, 110, 22, "zoom", "zoom"},
    {1022, kRadio, 130, 36, 110, 22, "delete all", "delete all"},
    {1025, kRadio, 250, 36, 110, 22, "zoom back", "zoom back"},
    {1026, kRadio, 10, 62, 110, 22, "undo all", "undo all"},
    {1027, kRadio, 130, 62, 110, 22, "save", "save"},
    {1028, kRadio, 250, 62, 110, 22, "next", "next"},
    {12381, kRadio, 10, 88, 110, 22, "break", "break"},
    {1268, kRadio, 130, 88, 110, 22, "properties", "properties"},
    {1, ControlKind::DefaultButton, 140, 118, 90, 28, "OK", "OK"},
};
constexpr Row kDrawMenu[] = {
    {1042, kRadio, 10, 10, 110, 22, "create", "create"},
    {1043, kRadio, 130, 10, 110, 22, "select", "select"},
    {1044, kRadio, 250, 10, 110, 22, "undo", "undo"},
    {1045, kRadio, 10, 36, 110, 22, "zoom", "zoom"},
    {1046, kRadio, 130, 36, 110, 22, "zoom back", "zoom back"},
    {1047, kRadio, 10, 62, 110, 22, "undo all", "undo all"},
    {1048, kRadio, 130, 62, 110, 22, "save", "save"},
    {1049, kRadio, 250, 62, 110, 22, "next", "next"},
    {1, ControlKind::DefaultButton, 140, 92, 90, 28, "OK", "OK"},
};
constexpr Row kContourMenu[] = {
    {1062, kRadio, 10, 10, 110, 22, "create", "create"},
    {1063, kRadio, 130, 10, 110, 22, "select", "select"},
    {1064, kRadio, 250, 10, 110, 22, "undo", "undo"},
    {1065, kRadio, 10, 36, 110, 22, "zoom", "zoom"},
    {1066, kRadio, 130, 36, 110, 22, "zoom back", "zoom back"},
    {1067, kRadio, 10, 62, 110, 22, "undo all", "undo all"},
    {1068, kRadio, 130, 62, 110, 22, "save", "save"},
    {1069, kRadio, 250, 62, 110, 22, "next", "next"},
    {1, ControlKind::DefaultButton, 140, 92, 90, 28, "OK", "OK"},
};
constexpr Row kDeleteMenu[] = {
    {1070, kRadio, 10, 10, 110, 22, "zoom", "zoom"},
    {1071, kRadio, 130, 10, 110, 22, "zoom back", "zoom back"},
    {1072, kRadio, 10, 36, 110, 22, "undo all", "undo all"},
    {1073, kRadio, 130, 36, 110, 22, "save", "save"},
    {1074, kRadio, 250, 36, 110, 22, "undo", "undo"},
    {1, ControlKind::DefaultButton, 140, 66, 90, 28, "OK", "OK"},
};
// The German word for area is split after \xE4 because the following c would otherwise be read as
// part of the hex escape.
constexpr Row kKindChoice[] = {
    {1016, kRadio, 10, 10, 200, 22, "Linie", "Line"},
    {1017, kRadio, 10, 36, 200, 22, "Fl\xE4" "che", "Area"},
    {1018, kRadio, 10, 62, 200, 22, "Pegel", "Obs. welll"},
    {1019, kRadio, 10, 88, 200, 22, "Text", "Text"},
    {1, ControlKind::DefaultButton, 10, 120, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 110, 120, 130, 28, "Edit beenden", "Finish editing"},
};

// The radio flags of the open menu, one-hot.
std::map<int32_t, bool> g_flags;

void makeOnly(PLATFORM::Dialog& d, int32_t control) {
    // Clears every other flag of the open menu in the same pass, so at most one is set when
    // runMenu or GETEDIT1 reads them after OK.
    for (auto& [id, on] : g_flags) on = id == control;
    d.setChecked(control, true);
}

// The common procedure: ids and their codes, the button checked first, the
// buttons disabled, and the routine of the buttons. Returns the code
// chosen through OK (0 for no OK), or -130 when the menu cannot be made.
struct Menu {
    int32_t templ;
    std::vector<std::pair<int32_t, int32_t>> codes;  // id, action code
};

int32_t runMenu(const Menu& m, int32_t initial, const std::vector<int32_t>& disabled,
                PLATFORM::Dialog::Callback routine, bool& shown) {
    shown = false;
    auto d = create(m.templ);
    if (!d) return -130;
    // Flags of the previous menu must go first; the map is then refilled with this menu's ids
    // only.
    g_flags.clear();
    for (const auto& [id, code] : m.codes) {
        g_flags[id] = false;
        d->setChecked(id, false);
        d->setCallback(id, routine);
    }
    makeOnly(*d, initial);
    for (int32_t id : disabled) d->setEnabled(id, false);
    shown = true;
    if (d->run() != PLATFORM::kOk) return 0;
    // The flags are looked up through the code list because ids and codes run differently: in the
    // edit menu 1022 yields 5 and 1023 yields 3.
    for (const auto& [id, code] : m.codes)
        if (g_flags[id]) return code;
    return 0;
}

const Menu kEditActions{105, {{1020, 1}, {1021, 2}, {1023, 3}, {1024, 4}, {1022, 5}, {1025, 6}, {1026, 7}, {1027, 8},
                       {1028, 9}, {12381, 10}, {1268, 11}}};
const Menu kDraw{107, {{1042, 1}, {1043, 2}, {1044, 3}, {1045, 4}, {1046, 5}, {1047, 6}, {1048, 7}, {1049, 8}}};
const Menu kContour{109, {{1062, 1}, {1063, 2}, {1064, 3}, {1065, 4}, {1066, 5}, {1067, 6}, {1068, 7}, {1069, 8}}};
// Codes start at 4, so zoom, zoom back, undo all and save have the same numbers as in the draw and
// contour menus. Undo is 8 here but 3 there.
const Menu kDelete{110, {{1070, 4}, {1071, 5}, {1072, 6}, {1073, 7}, {1074, 8}}};

// Leaves the result: 130 failure, OK the code, Escape nothing.
void leave(int32_t code, int32_t& action, int32_t& status) {
    // For a code of 0 neither variable is touched. A caller that has to notice Escape must
    // therefore set them beforehand.
    if (code == -130) {
        status = 130;
    } else if (code > 0) {
        action = code;
        status = 0;
    }
}

}  // namespace

void GETEDIT2(int32_t& action, int32_t& status) {
    std::vector<int32_t> disabled;
    // action is input as well as output: "break", whose own code is 10, is offered only if the
    // caller enters with 10.
    if (action != 10) disabled.push_back(12381);
    if (!TLV::EDITOR.propertiesAllowed) disabled.push_back(1268);
    // Step 5 blocks both undo and undo all; step 3, below, blocks undo alone.
    if (TLV::EDITOR.lastEditStep == 5) {
        disabled.push_back(1023);
        disabled.push_back(1026);
    }
    if (TLV::EDITOR.lastEditStep == 3) disabled.push_back(1023);
    if (TLV::EDITOR.editedClass == 3) disabled.push_back(1022);
    bool shown = false;
    leave(runMenu(kEditActions, 1020, disabled, GETEDITC2, shown), action, status);
}

void GETDRAW2(int32_t& action, int32_t& status) {
    std::vector<int32_t> disabled;
    if (!TLV::EDITOR.objectsPresent) disabled.push_back(1043);
    bool shown = false;
    // The menu opens on "create" unless "select" was the last of the two to be chosen.
    const int32_t code = runMenu(kDraw, OPTMEM.drawChoice == 2 ? 1043 : 1042, disabled, GETDRAWC2, shown);
    // Only create and select are remembered. After a zoom or an undo the menu opens again on the
    // earlier one of these.
    if (code == 1 || code == 2) OPTMEM.drawChoice = code;
    leave(code, action, status);
}

void GETCONTR(int32_t& action, int32_t& status) {
    std::vector<int32_t> disabled;
    if (!TLV::EDITOR.objectsPresent) disabled.push_back(1068);
    if (!TLV::EDITOR.nextAllowed) disabled.push_back(1069);
    bool shown = false;
    // The default is the reverse of the draw menu's: anything but a remembered 1 opens on
    // "select".
    const int32_t code = runMenu(kContour, OPTMEM.contourChoice == 1 ? 1062 : 1063, disabled, GETCONTB, shown);
    if (code == 1 || code == 2) OPTMEM.contourChoice = code;
    leave(code, action, status);
}

void GETDELET(int32_t& action, int32_t& status) {
    bool shown = false;
    leave(runMenu(kDelete, 1074, {}, GETDELEB, shown), action, status);
}

// Does not use runMenu, whose 0 means no OK, while kind 0 is a valid choice here (line). Any
// closing but OK gives status -1 and leaves kind as it was.
void GETEDIT1(int32_t& kind, int32_t& status) {
    auto d = create(english() ? 204 : 104);
    if (!d) {
        status = 130;
        return;
    }
    const int32_t ids[] = {1016, 1017, 1018, 1019};
    g_flags.clear();
    for (int32_t id : ids) {
        g_flags[id] = false;
        d->setChecked(id, false);
        d->setCallback(id, GETEDITC1);
    }
    // A kind outside 0 to 3 leaves all buttons unchecked; OK without a choice then returns kind -1
    // with status 0.
    if (kind >= 0 && kind <= 3) makeOnly(*d, ids[kind]);
    if (d->run() != PLATFORM::kOk) {
        status = -1;
        return;
    }
    kind = g_flags[1019] ? 3 : (g_flags[1018] ? 2 : (g_flags[1017] ? 1 : (g_flags[1016] ? 0 : -1)));
    status = 0;
}

// This and the callbacks below do the same work; each is handed to its own menu, and the control
// passed in becomes the single choice.
void GETEDITC2(PLATFORM::Dialog& d, int32_t control) {
    makeOnly(d, control);
}
void GETDRAWC2(PLATFORM::Dialog& d, int32_t control) {
    makeOnly(d, control);
}
void GETCONTB(PLATFORM::Dialog& d, int32_t control) {
    makeOnly(d, control);
}
void GETDELEB(PLATFORM::Dialog& d, int32_t control) {
    makeOnly(d, control);
}
void GETEDITC1(PLATFORM::Dialog& d, int32_t control) {
    makeOnly(d, control);
}

// The action menus have one template for both languages, with 0 as partner. Only 104 has an
// English one, 204, which GETEDIT1 selects.
void registerMenuTemplates() {
    addTemplatePair(105, "Edit", 0, "", 370, 156, kEditMenu);
    addTemplatePair(107, "Draw", 0, "", 370, 130, kDrawMenu);
    addTemplatePair(109, "Contour", 0, "", 370, 130, kContourMenu);
    addTemplatePair(110, "Delete", 0, "", 370, 104, kDeleteMenu);
    addTemplatePair(104, "Edit", 204, "Edit", 260, 160, kKindChoice);
}

}  // namespace OPTDLG
