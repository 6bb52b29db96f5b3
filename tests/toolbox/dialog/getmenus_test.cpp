// The editor's mode menus and object-kind choice driven headless: what OK
// at once leaves, the remembered create/select choices, the buttons
// disabled by the editor state, Escape that changes nothing, a menu that
// cannot be created, and a right click in an editor mode of the screen
// window that opens the real menu and takes its choice.
#include <gtest/gtest.h>

#include "toolbox/dialog/getmenus.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/grastate.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace OPTDLG;
using TLV::EDITOR;

class Menus : public OptionDialogFixture {
  protected:
    void clickRadio(int32_t id) { check(id, true); }
};

TEST_F(Menus, OkAtOnceAndTheRememberedChoices) {
    struct Case {
        char menu;  // e edit, d draw, c contour, x delete
        int32_t clicked;  // 0: none
        int32_t action;
    };
    const std::vector<Case> cases = {
        {'e', 0, 1},  {'d', 0, 1},     {'c', 0, 2},     {'x', 0, 8},
        {'c', 1062, 1}, {'c', 0, 1},   // create is remembered
        {'c', 1065, 4}, {'c', 0, 1},   // zoom is not
        {'d', 1049, 8}, {'d', 0, 1},   {'e', 1025, 6},  {'x', 1071, 5},
    };
    EDITOR.objectsPresent = true;
    EDITOR.nextAllowed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.menu) + " " + std::to_string(c.clicked));
        if (c.clicked != 0) clickRadio(c.clicked);
        ok();
        int32_t action = 9, status = 7;
        if (c.menu == 'e') GETEDIT2(action, status);
        if (c.menu == 'd') GETDRAW2(action, status);
        if (c.menu == 'c') GETCONTR(action, status);
        if (c.menu == 'x') GETDELET(action, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(action, c.action);
    }
    EXPECT_EQ(lastShown().caption, "Delete");
    EXPECT_EQ(lastShown().templateId, 110);
}

TEST_F(Menus, ButtonsDisabledByTheEditorState) {
    struct Case {
        int32_t preset;
        bool properties;
        int32_t lastStep, editedClass;
        std::vector<int32_t> disabled;
    };
    const std::vector<Case> cases = {
        {9, true, 0, 1, {12381}},
        {10, true, 0, 2, {}},
        {10, false, 5, 1, {1268, 1023, 1026}},
        {10, true, 3, 1, {1023}},
        {10, false, 0, 3, {1268, 1022}},
    };
    const std::vector<int32_t> all = {1020, 1021, 1023, 1024, 1022, 1025, 1026, 1027, 1028, 12381, 1268};
    for (const auto& c : cases) {
        EDITOR.propertiesAllowed = c.properties;
        EDITOR.lastEditStep = c.lastStep;
        EDITOR.editedClass = c.editedClass;
        ok();
        int32_t action = c.preset, status = 9;
        GETEDIT2(action, status);
        for (int32_t id : all) {
            const bool off = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(lastShown().find(id)->enabled, !off) << id << " preset " << c.preset;
        }
    }
    // A disabled button cannot be chosen: the click does nothing.
    EDITOR.lastEditStep = 3;
    clickRadio(1023);
    ok();
    int32_t action = 10, status = 9;
    GETEDIT2(action, status);
    EXPECT_EQ(action, 1);
    // An empty drawing: no select; no mark: no save and no next.
    EDITOR.objectsPresent = false;
    EDITOR.nextAllowed = false;
    ok();
    GETDRAW2(action, status);
    EXPECT_FALSE(lastShown().find(1043)->enabled);
    ok();
    GETCONTR(action, status);
    EXPECT_FALSE(lastShown().find(1068)->enabled);
    EXPECT_FALSE(lastShown().find(1069)->enabled);
    EXPECT_TRUE(lastShown().find(1063)->checked);
}

TEST_F(Menus, EscapeChangesNothingAndFailuresGive130) {
    escape();
    int32_t action = 42, status = 17;
    GETDRAW2(action, status);
    EXPECT_EQ(action, 42);
    EXPECT_EQ(status, 17);
    TLV::refuseDialogs(true);
    GETDELET(action, status);
    EXPECT_EQ(action, 42);
    EXPECT_EQ(status, 130);
    int32_t kind = 1;
    GETEDIT1(kind, status);
    EXPECT_EQ(status, 130);
    EXPECT_EQ(kind, 1);
    TLV::refuseDialogs(false);
}

TEST_F(Menus, ObjectKindChoice) {
    struct Case {
        int32_t language, kindIn, clicked;
        bool finish;
        int32_t kindOut, status;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, false, 0, 0},    {2, 1, 0, false, 1, 0},    {1, 3, 1018, false, 2, 0},
        {1, 5, 0, false, -1, 0},   {2, 2, 1019, true, 2, -1}, {1, -1, 1017, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kindIn) + " " + std::to_string(c.clicked));
        INSTALL.language = c.language;
        if (c.clicked != 0) clickRadio(c.clicked);
        press(c.finish ? 2 : 1);
        int32_t kind = c.kindIn, status = 9;
        GETEDIT1(kind, status);
        EXPECT_EQ(kind, c.kindOut);
        EXPECT_EQ(status, c.status);
        const auto& d = lastShown();
        EXPECT_EQ(d.templateId, c.language == 1 ? 204 : 104);
        EXPECT_EQ(d.caption, "Edit");
        EXPECT_EQ(d.text(2), c.language == 1 ? "Finish editing" : "Edit beenden");
        if (c.kindIn == 5) {
            for (int32_t id : {1016, 1017, 1018, 1019}) EXPECT_FALSE(d.find(id)->checked);
        }
    }
}

// A right click in edit mode opens the edit menu; its choice "zoom" comes
// back as the editor action and the mouse wait returns to the editor.
TEST_F(Menus, RightClickInAnEditorModeOpensTheMenu) {
    openPixelScreen();
    TLV::REQUESTS.edit = true;
    TLV::MOUSE.defaultEditorMode = 9;
    window().rightClick(300, 300);
    clickRadio(1024);
    ok();
    double x = 0.0, y = 0.0;
    TLV::GRAMAUS(x, y);
    EXPECT_EQ(TLV::MOUSE.editorMode, 4);
    ASSERT_FALSE(window().shownDialogs.empty());
    EXPECT_EQ(window().shownDialogs.back().templateId, 105);
    EXPECT_FALSE(window().shownDialogs.back().find(12381)->enabled);
    // Escape in the draw menu: the handler's fallback (create).
    TLV::REQUESTS.edit = false;
    TLV::REQUESTS.draw = true;
    TLV::MOUSE.editorMode = 5;
    window().rightClick(300, 300);
    escape();
    TLV::GRAMAUS(x, y);
    EXPECT_EQ(TLV::MOUSE.editorMode, 1);
}

}  // namespace
