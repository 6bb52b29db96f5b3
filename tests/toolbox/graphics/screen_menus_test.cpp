// The screen window's menu bar, its callbacks and requests, the program
// states, and the Layer menu with its layer switches.
#include <gtest/gtest.h>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace TLV;
using PLATFORM::Menu;

class ScreenMenus : public GraphicsFixture {
  protected:
    static Menu menu(int32_t position) { return PLATFORM::menuBar()[static_cast<size_t>(position - 1)]; }
    static std::vector<std::string> texts(int32_t position) {
        std::vector<std::string> t;
        for (const auto& item : menu(position).items) t.push_back(item.separator ? "---" : item.text);
        return t;
    }
    static bool greyed(int32_t position, int32_t item) {
        return menu(position).items[static_cast<size_t>(item - 1)].greyed;
    }
    static bool checked(int32_t position, int32_t item) {
        return menu(position).items[static_cast<size_t>(item - 1)].checked;
    }
    static void layers(std::vector<std::string> names, std::vector<bool> visible) {
        LAYERS.count = static_cast<int32_t>(names.size());
        for (size_t k = 0; k < names.size(); ++k) {
            LAYERS.names[k] = names[k];
            LAYERS.visible[k] = visible[k];
            LAYERS.stored[k] = visible[k];
        }
    }
    static bool choose(int32_t position, int32_t item) { return PLATFORM::chooseMenuItem(position, item); }
};

TEST_F(ScreenMenus, TheFirstBuildMakesTheMenuBar) {
    INSTALL.versionLabel = "2023/64Bit";
    INSTALL.releaseText = "3.1";
    REQUESTS.edit = REQUESTS.draw = REQUESTS.contourEdit = REQUESTS.deleteMode = true;
    REQUESTS.tool = REQUESTS.exit = REQUESTS.menuEvent = REQUESTS.fullMap = true;
    DRAW.plotLabelFlag = true;
    GRWOPIWF();
    const auto bar = PLATFORM::menuBar();
    ASSERT_EQ(bar.size(), 8u);
    const std::vector<std::string> titles = {"File", "Edit", "View", "Char height", "State", "Layer", "Window", "Help"};
    for (size_t k = 0; k < titles.size(); ++k) EXPECT_EQ(bar[k].title, titles[k]);
    EXPECT_EQ(texts(kMenuFile), (std::vector<std::string>{"Tool... ", "Save... ", "Project... ", "Exit", "Break"}));
    EXPECT_FALSE(greyed(kMenuFile, 1));
    EXPECT_TRUE(greyed(kMenuFile, 3));
    EXPECT_TRUE(greyed(kMenuFile, 5));
    EXPECT_EQ(texts(kMenuEdit), (std::vector<std::string>{"Edit", "Draw"}));
    EXPECT_TRUE(greyed(kMenuEdit, 1));
    EXPECT_EQ(texts(kMenuView), (std::vector<std::string>{"Full map", "Fit to window"}));
    EXPECT_TRUE(greyed(kMenuView, 2));
    EXPECT_EQ(texts(kMenuChar), (std::vector<std::string>{"6", "7", "8", "9", "10", "11", "12", "13", "14", "16",
                                                          "18", "20"}));
    EXPECT_TRUE(checked(kMenuChar, 7));  // 12, the default height
    EXPECT_TRUE(greyed(kMenuChar, 7));
    EXPECT_EQ(texts(kMenuState), (std::vector<std::string>{"Zoom", "Full map"}));
    EXPECT_EQ(texts(kMenuLayer), (std::vector<std::string>{"Refresh\tF5"}));
    EXPECT_EQ(texts(kMenuHelp), (std::vector<std::string>{"Help", "About"}));
    EXPECT_FALSE(checked(kMenuWindow, 1));
    EXPECT_EQ(PLATFORM::aboutText(), "TALVERON 2023/64Bit (Release 3.1)");
    // The requests start clean.
    EXPECT_FALSE(REQUESTS.edit || REQUESTS.draw || REQUESTS.contourEdit || REQUESTS.deleteMode);
    EXPECT_FALSE(REQUESTS.tool || REQUESTS.exit || REQUESTS.menuEvent || REQUESTS.fullMap);
    EXPECT_FALSE(DRAW.plotLabelFlag);
    EXPECT_EQ(REQUESTS.mouseState, 1);
    EXPECT_TRUE(PRIMITIVES.stale);

    // A later build keeps the edit requests and the menus, and rebuilds only
    // the Layer menu: three layers, two separators, the all-layer items,
    // refresh; layer 1 greyed while the grid is not available.
    REQUESTS.edit = true;
    REQUESTS.save = true;
    layers({"Coordinate grid", "rivers", "wells"}, {true, false, true});
    LAYERS.gridState = 3;
    GRWOPIWF();
    EXPECT_TRUE(REQUESTS.edit);
    EXPECT_FALSE(REQUESTS.save);
    EXPECT_EQ(PLATFORM::menuBar().size(), 8u);
    EXPECT_EQ(texts(kMenuLayer),
              (std::vector<std::string>{FIXEDTEXT::fit("Coordinate grid", 32), FIXEDTEXT::fit("rivers", 32),
                                        FIXEDTEXT::fit("wells", 32), "---", "&Activate all layers",
                                        "&Deactivate all layers", "---", "Refresh\tF5"}));
    EXPECT_TRUE(greyed(kMenuLayer, 1));
    EXPECT_TRUE(checked(kMenuLayer, 1));
    EXPECT_FALSE(checked(kMenuLayer, 2));
    EXPECT_TRUE(checked(kMenuLayer, 3));
    // Back to none: only the refresh item, in German with its key.
    INSTALL.language = 2;
    layers({}, {});
    GRWOPIWF();
    EXPECT_EQ(texts(kMenuLayer), (std::vector<std::string>{"Aktualisieren\tF5"}));
    layers({"Koordinatennetz", "Fl\xFCsse"}, {true, true});
    GRWOPIWF();
    EXPECT_EQ(menu(kMenuLayer).items[3].text, "&Aktviere alle Layer\tCTRL+A");
    EXPECT_EQ(menu(kMenuLayer).items[4].text, "&Deaktiviere alle Layer\tCTRL+D");
    EXPECT_EQ(texts(kMenuFile)[0], "Tool... ");  // the File texts stay English
}

TEST_F(ScreenMenus, TheCallbacksRaiseTheirRequests) {
    GRWOPIWF();
    struct Case {
        int32_t menu, item;
        bool menuEvent;
        int32_t promptField, mouseState;
    };
    const Case cases[] = {
        {kMenuFile, 1, true, 0, 3},  // Tool...
        {kMenuFile, 2, true, 0, 3},  // Save...
        {kMenuFile, 4, true, 0, 3},  // Exit
        {kMenuView, 1, true, 3, 1},  // Full map
        {kMenuState, 1, true, 0, 1}, // Zoom
        {kMenuState, 2, true, 0, 1}, // Full map of the zoom menu
    };
    for (const auto& c : cases) {
        GRWOPIWF();
        EXPECT_TRUE(choose(c.menu, c.item)) << c.menu << "/" << c.item;
        EXPECT_EQ(REQUESTS.menuEvent.load(), c.menuEvent);
        EXPECT_EQ(REQUESTS.promptField.load(), c.promptField);
        EXPECT_EQ(REQUESTS.mouseState.load(), c.mouseState);
        REQUESTS.promptField = 0;
    }
    GRWOPIWF();
    choose(kMenuFile, 1);
    EXPECT_TRUE(REQUESTS.tool);
    GRWOPIWF();
    choose(kMenuFile, 2);
    EXPECT_TRUE(REQUESTS.save);
    GRWOPIWF();
    choose(kMenuState, 2);
    EXPECT_TRUE(REQUESTS.fullMap);
    choose(kMenuState, 1);
    EXPECT_FALSE(REQUESTS.fullMap);
    // "Exit" and "Break" both end; Exit clears the automatic answers.
    REQUESTS.automaticAnswer = true;
    choose(kMenuFile, 4);
    EXPECT_TRUE(REQUESTS.exit);
    EXPECT_FALSE(REQUESTS.automaticAnswer);
    GRWBREAK(true);
    EXPECT_FALSE(REQUESTS.exit);
    EXPECT_TRUE(greyed(kMenuFile, 4));
    EXPECT_FALSE(greyed(kMenuFile, 5));
    EXPECT_TRUE(choose(kMenuFile, 5));
    EXPECT_TRUE(REQUESTS.exit);
    EXPECT_EQ(REQUESTS.mouseState, 3);
    GRWBREAK(false);
    EXPECT_FALSE(REQUESTS.exit);
    EXPECT_EQ(REQUESTS.mouseState, 1);
    EXPECT_TRUE(greyed(kMenuFile, 5));
    EXPECT_FALSE(greyed(kMenuFile, 4));
    EXPECT_FALSE(choose(kMenuFile, 5));
    // Edit and Draw once the state allows them.
    EXPECT_FALSE(choose(kMenuEdit, 1));
    GRWSTATUS(3);
    EXPECT_TRUE(choose(kMenuEdit, 1));
    EXPECT_TRUE(REQUESTS.edit);
    EXPECT_EQ(REQUESTS.promptField, 4);
    EXPECT_TRUE(choose(kMenuEdit, 2));
    EXPECT_TRUE(REQUESTS.draw);
    EXPECT_EQ(REQUESTS.promptField, 5);
    // The titles of Char height and Layer raise a menu event only.
    GRWOPIWF();
    EXPECT_TRUE(PLATFORM::chooseMenuTitle(kMenuLayer));
    EXPECT_TRUE(REQUESTS.menuEvent);
    GRWOPIWF();
    EXPECT_TRUE(PLATFORM::chooseMenuTitle(kMenuChar));
    EXPECT_TRUE(REQUESTS.menuEvent);
    // Help shows its box without a menu event.
    GRWOPIWF();
    EXPECT_TRUE(choose(kMenuHelp, 1));
    EXPECT_FALSE(REQUESTS.menuEvent);
    EXPECT_EQ(screen().boxes.size(), 1u);
}

TEST_F(ScreenMenus, CharHeightItems) {
    GRWOPIWF();
    GRWSTATUS(7);
    const int32_t redraws = REQUESTS.redrawCounter;
    // "16" while the height is 12.
    EXPECT_TRUE(choose(kMenuChar, 10));
    EXPECT_EQ(REQUESTS.charHeight, 16);
    EXPECT_FALSE(checked(kMenuChar, 7));
    EXPECT_TRUE(checked(kMenuChar, 10));
    EXPECT_EQ(REQUESTS.promptField, 2);
    EXPECT_EQ(REQUESTS.redrawCounter, redraws + 1);
    EXPECT_TRUE(REQUESTS.menuEvent);
    EXPECT_EQ(GRWCHARITEM(16), menu(kMenuChar).items[9].callback);
    EXPECT_EQ(GRWCHARITEM(15), nullptr);
    // State 70: only 12 and 18 selectable; with the height 10 no item keeps
    // a check mark.
    choose(kMenuChar, 5);  // 10
    GRWSTATUS(70);
    for (int32_t item = 1; item <= 12; ++item) {
        const bool open = item == 7 || item == 11;
        EXPECT_EQ(greyed(kMenuChar, item), !open) << item;
        EXPECT_FALSE(checked(kMenuChar, item)) << item;
    }
    choose(kMenuChar, 11);  // 18
    GRWSTATUS(70);
    EXPECT_TRUE(checked(kMenuChar, 11));
    GRWSTATUS(8);
    for (int32_t item = 1; item <= 12; ++item) EXPECT_TRUE(greyed(kMenuChar, item));
    // Refresh and Fit to window: a redraw fitted to the window.
    GRWSTATUS(5);
    const int32_t before = REQUESTS.redrawCounter;
    REQUESTS.fullMap = true;
    EXPECT_TRUE(choose(kMenuView, 2));
    EXPECT_FALSE(REQUESTS.fullMap);
    EXPECT_EQ(REQUESTS.promptField, 2);
    EXPECT_TRUE(choose(kMenuLayer, 1));
    EXPECT_EQ(REQUESTS.redrawCounter, before + 2);
}

TEST_F(ScreenMenus, ProgramStates) {
    layers({"grid", "a", "b"}, {true, true, true});
    GRWOPIWF();
    auto wholeMenusGreyed = [](int32_t first, int32_t last) {
        for (int32_t m = first; m <= last; ++m)
            if (!menu(m).greyed) return false;
        return true;
    };
    GRWSTATUS(1);
    EXPECT_FALSE(greyed(kMenuState, 1));
    GRWSTATUS(2);
    EXPECT_TRUE(greyed(kMenuState, 1) && greyed(kMenuState, 2));
    GRWSTATUS(4);
    EXPECT_TRUE(menu(kMenuFile).greyed);
    EXPECT_TRUE(greyed(kMenuView, 1) && greyed(kMenuEdit, 1) && greyed(kMenuEdit, 2));
    GRWSTATUS(3);
    EXPECT_FALSE(menu(kMenuFile).greyed);
    EXPECT_FALSE(greyed(kMenuView, 1) || greyed(kMenuEdit, 2));
    // 5 and 6: Fit to window and the all-layer and refresh items; the key
    // shortcuts live while the Layer menu is active.
    GRWSTATUS(6);
    EXPECT_TRUE(greyed(kMenuView, 2) && greyed(kMenuLayer, 5) && greyed(kMenuLayer, 6) && greyed(kMenuLayer, 8));
    EXPECT_FALSE(REQUESTS.layerMenuActive);
    GRWSTATUS(5);
    EXPECT_FALSE(greyed(kMenuView, 2) || greyed(kMenuLayer, 5) || greyed(kMenuLayer, 6) || greyed(kMenuLayer, 8));
    EXPECT_TRUE(REQUESTS.layerMenuActive);
    GRWSTATUS(10);
    EXPECT_TRUE(greyed(kMenuFile, 2));
    GRWSTATUS(9);
    EXPECT_FALSE(greyed(kMenuFile, 2));
    GRWSTATUS(12);
    EXPECT_TRUE(wholeMenusGreyed(1, 6));
    EXPECT_FALSE(menu(kMenuWindow).greyed);
    GRWSTATUS(11);
    EXPECT_FALSE(menu(kMenuFile).greyed || menu(kMenuLayer).greyed);
    GRWSTATUS(17);
    EXPECT_TRUE(wholeMenusGreyed(2, 6));
    EXPECT_FALSE(menu(kMenuFile).greyed);
    GRWSTATUS(16);
    EXPECT_FALSE(menu(kMenuEdit).greyed);
    GRWSTATUS(13);
    EXPECT_EQ(texts(kMenuFile)[0], "Open... ");
    GRWSTATUS(14);
    EXPECT_EQ(texts(kMenuFile)[0], "Tool... ");
    EXPECT_TRUE(greyed(kMenuFile, 2));
    GRWSTATUS(15);
    EXPECT_FALSE(greyed(kMenuFile, 3));
    const auto before = PLATFORM::menuBar();
    GRWSTATUS(99);
    const auto after = PLATFORM::menuBar();
    for (size_t m = 0; m < before.size(); ++m) EXPECT_EQ(before[m].greyed, after[m].greyed);
    // Text output greys menus 2 to 6 and leaves only Break in File.
    GRWASCII(true);
    EXPECT_TRUE(wholeMenusGreyed(2, 6));
    EXPECT_TRUE(greyed(kMenuFile, 1) && greyed(kMenuFile, 4));
    EXPECT_FALSE(greyed(kMenuFile, 5));
    GRWASCII(false);
    EXPECT_TRUE(menu(kMenuFile).greyed);
    // The end of a drawing greys menus 1 to 6.
    GRWSTATUS(11);
    GRWSTP();
    EXPECT_TRUE(wholeMenusGreyed(1, 6));
    // State 5 addresses items an empty Layer menu lacks: nothing happens.
    layers({}, {});
    GRWOPIWF();
    GRWSTATUS(5);
    EXPECT_FALSE(greyed(kMenuLayer, 1));
}

TEST_F(ScreenMenus, LayerSwitches) {
    layers({"Coordinate grid", "rivers", "wells"}, {true, false, true});
    GRWOPIWF();
    // Switching layer 2 on and layer 1 off and on again.
    EXPECT_TRUE(choose(kMenuLayer, 2));
    EXPECT_TRUE(LAYERS.visible[1] && LAYERS.stored[1]);
    EXPECT_TRUE(checked(kMenuLayer, 2));
    EXPECT_TRUE(LAYERS.changed);
    EXPECT_FALSE(REQUESTS.menuEvent);  // the change shows at the next redraw
    choose(kMenuLayer, 1);
    EXPECT_FALSE(LAYERS.visible[0]);
    EXPECT_EQ(LAYERS.gridState, 2);
    EXPECT_FALSE(checked(kMenuLayer, 1));
    choose(kMenuLayer, 1);
    EXPECT_EQ(LAYERS.gridState, 1);
    EXPECT_TRUE(checked(kMenuLayer, 1));
    EXPECT_EQ(GRWLAYITEM(3), menu(kMenuLayer).items[2].callback);
    EXPECT_EQ(GRWLAYITEM(0), nullptr);
    EXPECT_EQ(GRWLAYITEM(33), nullptr);
    // Deactivate all hides the grid too; activate all leaves it hidden.
    LAYERS.changed = false;
    EXPECT_TRUE(choose(kMenuLayer, 6));
    for (size_t k = 0; k < 3; ++k) EXPECT_FALSE(LAYERS.visible[k]);
    EXPECT_EQ(LAYERS.gridState, 2);
    EXPECT_TRUE(LAYERS.changed);
    EXPECT_TRUE(choose(kMenuLayer, 5));
    EXPECT_FALSE(LAYERS.visible[0]);
    EXPECT_TRUE(LAYERS.visible[1] && LAYERS.visible[2]);
    EXPECT_FALSE(checked(kMenuLayer, 1));
    EXPECT_TRUE(checked(kMenuLayer, 3));
    EXPECT_EQ(LAYERS.gridState, 2);
    // With one layer activate all changes nothing but the changed flag.
    layers({"Coordinate grid"}, {false});
    GRWOPIWF();
    LAYERS.changed = false;
    choose(kMenuLayer, 3);
    EXPECT_FALSE(LAYERS.visible[0]);
    EXPECT_TRUE(LAYERS.changed);
    // A greyed grid item cannot be chosen; the other layers still switch.
    layers({"Coordinate grid", "rivers"}, {true, true});
    LAYERS.gridState = 3;
    GRWOPIWF();
    EXPECT_FALSE(choose(kMenuLayer, 1));
    EXPECT_TRUE(LAYERS.visible[0]);
    EXPECT_TRUE(choose(kMenuLayer, 2));
    EXPECT_FALSE(LAYERS.visible[1]);
    // The title and the separators only raise a menu event.
    bool c = false;
    GRWLAY(c);
    EXPECT_TRUE(REQUESTS.menuEvent);
}

}  // namespace
