// The screen window's menu bar, its callbacks, the program states and the
// layer switches.
#include <array>
#include <string>
#include <utility>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "graprim.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

using PLATFORM::kMenuChecked;
using PLATFORM::kMenuEnabled;
using PLATFORM::kMenuGreyed;
using PLATFORM::kMenuSeparator;
using PLATFORM::kMenuUnchecked;

namespace {

// Menu items of the layer menu for n layers.
int32_t activateItem(int32_t n) { return n + 2; }
int32_t deactivateItem(int32_t n) { return n + 3; }
int32_t refreshItem(int32_t n) { return n == 0 ? 1 : n + 5; }

int32_t charItem(int32_t height) {
    for (size_t k = 0; k < kCharHeights.size(); ++k)
        if (kCharHeights[k] == height) return static_cast<int32_t>(k + 1);
    return 0;
}

void flags(int32_t menu, int32_t item, int32_t f) {
    PLATFORM::modifyMenuFlags(menu, item, f);
}

void charHeightChosen(int32_t height) {
    REQUESTS.menuEvent = true;
    const int32_t previous = charItem(REQUESTS.charHeight);
    if (previous != 0) flags(kMenuChar, previous, kMenuUnchecked);
    flags(kMenuChar, charItem(height), kMenuChecked);
    REQUESTS.charHeight = height;
    REQUESTS.promptField = 2;
    ++REQUESTS.redrawCounter;
}

template <size_t K>
void charItemCallback(bool& checked) {
    checked = true;
    charHeightChosen(kCharHeights[K]);
}

template <size_t... K>
constexpr std::array<PLATFORM::MenuCallback, sizeof...(K)> charCallbacks(std::index_sequence<K...>) {
    return {charItemCallback<K>...};
}
constexpr auto kCharCallbacks = charCallbacks(std::make_index_sequence<12>{});

template <size_t K>
void layerCallback(bool& checked) {
    checked = true;
    switchLayer(static_cast<int32_t>(K + 1));
}

template <size_t... K>
constexpr std::array<PLATFORM::MenuCallback, sizeof...(K)> layerCallbacks(std::index_sequence<K...>) {
    return {layerCallback<K>...};
}
constexpr auto kLayerCallbacks = layerCallbacks(std::make_index_sequence<LayerTable::kLayers>{});

// The layer items, the separators, the all-layer items and the refresh item.
void appendLayerItems() {
    const int32_t n = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
    for (int32_t i = 1; i <= n; ++i) {
        const bool shown = LAYERS.visible[static_cast<size_t>(i - 1)];
        int32_t f = kMenuEnabled | (shown ? kMenuChecked : kMenuUnchecked);
        if (i == 1 && LAYERS.gridState == 3) f = (f & ~kMenuEnabled) | kMenuGreyed;
        PLATFORM::appendMenuItem(kMenuLayer, f, FIXEDTEXT::fit(LAYERS.names[static_cast<size_t>(i - 1)], 32),
                                 GRWLAYITEM(i));
    }
    const bool english = INSTALL.language == 1;
    if (n > 0) {
        PLATFORM::appendMenuItem(kMenuLayer, kMenuSeparator, "", GRWLAY);
        PLATFORM::appendMenuItem(kMenuLayer, kMenuEnabled,
                                 english ? "&Activate all layers" : "&Aktviere alle Layer\tCTRL+A", GRWLAYALL);
        PLATFORM::appendMenuItem(kMenuLayer, kMenuEnabled,
                                 english ? "&Deactivate all layers" : "&Deaktiviere alle Layer\tCTRL+D", GRWLAYNONE);
        PLATFORM::appendMenuItem(kMenuLayer, kMenuSeparator, "", GRWLAY);
    }
    PLATFORM::appendMenuItem(kMenuLayer, kMenuEnabled, english ? "Refresh\tF5" : "Aktualisieren\tF5", GRWSFIT);
}

void firstBuild() {
    REQUESTS.edit = REQUESTS.draw = REQUESTS.contourEdit = REQUESTS.deleteMode = false;
    DRAW.plotLabelFlag = false;
    PLATFORM::appendMenuItem(kMenuFile, kMenuEnabled, "Tool... ", GRWOPEN);
    PLATFORM::appendMenuItem(kMenuFile, kMenuEnabled, "Save... ", GRWSAVE);
    PLATFORM::appendMenuItem(kMenuFile, kMenuGreyed, "Project... ", GRWPROJ);
    PLATFORM::appendMenuItem(kMenuFile, kMenuEnabled, "Exit", GRWSEXIT);
    PLATFORM::appendMenuItem(kMenuFile, kMenuGreyed, "Break", GRWSEXIT);
    PLATFORM::appendMenuItem(kMenuEdit, kMenuGreyed, "Edit", GRWEDITS);
    PLATFORM::appendMenuItem(kMenuEdit, kMenuGreyed, "Draw", GRWDRAWS);
    PLATFORM::appendMenuItem(kMenuView, kMenuEnabled, "Full map", GRWSFULL);
    PLATFORM::appendMenuItem(kMenuView, kMenuGreyed, "Fit to window", GRWSFIT);
    PLATFORM::insertMenuItem(kMenuChar, 0, kMenuEnabled, "Char height", GRWCHAR);
    for (size_t k = 0; k < kCharHeights.size(); ++k) {
        const int32_t check = kCharHeights[k] == REQUESTS.charHeight ? kMenuChecked : kMenuUnchecked;
        PLATFORM::appendMenuItem(kMenuChar, kMenuGreyed | check, std::to_string(kCharHeights[k]), kCharCallbacks[k]);
    }
    PLATFORM::appendMenuItem(kMenuState, kMenuEnabled, "Zoom", GRWZOOMS);
    PLATFORM::appendMenuItem(kMenuState, kMenuEnabled, "Full map", GRWFULLS);
    // The run time's Help menu (now at position 7) gets "Help" first.
    PLATFORM::insertMenuItem(kMenuHelp - 1, 1, kMenuEnabled, "Help", GRWHELP);
    PLATFORM::modifyMenuFlags(kMenuHelp - 1, 2, kMenuEnabled);
    PLATFORM::setAboutText("TALVERON " + FIXEDTEXT::trimRight(INSTALL.versionLabel) + " (Release " +
                           FIXEDTEXT::trimRight(INSTALL.releaseText) + ")");
    PLATFORM::insertMenuItem(kMenuLayer, 0, kMenuEnabled, "Layer", GRWLAY);
}

}  // namespace

PLATFORM::MenuCallback GRWCHARITEM(int32_t height) {
    const int32_t item = charItem(height);
    return item == 0 ? nullptr : kCharCallbacks[static_cast<size_t>(item - 1)];
}

PLATFORM::MenuCallback GRWLAYITEM(int32_t layer) {
    if (layer < 1 || layer > LayerTable::kLayers) return nullptr;
    return kLayerCallbacks[static_cast<size_t>(layer - 1)];
}

void GRWOPIWF() {
    PRIMITIVES.stale = true;
    REQUESTS.tool = REQUESTS.save = REQUESTS.project = REQUESTS.exit = false;
    if (REQUESTS.firstBuild) {
        REQUESTS.firstBuild = false;
        firstBuild();
    } else {
        for (int32_t item = LAYERS.previousCount + 5; item >= 1; --item) PLATFORM::deleteMenuItem(kMenuLayer, item);
    }
    flags(kMenuFile, 0, kMenuEnabled);
    flags(kMenuFile, 1, kMenuEnabled);
    flags(kMenuFile, 2, kMenuEnabled);
    flags(kMenuFile, 4, kMenuEnabled);
    flags(kMenuFile, 3, kMenuGreyed);
    for (int32_t menu : {kMenuEdit, kMenuView, kMenuChar, kMenuState}) flags(menu, 0, kMenuEnabled);
    appendLayerItems();
    LAYERS.previousCount = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
    flags(kMenuWindow, 1, kMenuUnchecked);
    REQUESTS.fullMap = false;
    REQUESTS.menuEvent = false;
    REQUESTS.mouseState = 1;
}

void GRWOPEN(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
    REQUESTS.tool = true;
    REQUESTS.mouseState = 3;
}

void GRWSAVE(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
    REQUESTS.save = true;
    REQUESTS.mouseState = 3;
}

void GRWPROJ(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
    REQUESTS.project = true;
    REQUESTS.mouseState = 3;
}

void GRWSEXIT(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
    REQUESTS.automaticAnswer = false;
    REQUESTS.exit = true;
    REQUESTS.mouseState = 3;
}

void GRWEDITS(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
    REQUESTS.promptField = 4;
    REQUESTS.edit = true;
}

void GRWDRAWS(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
    REQUESTS.promptField = 5;
    REQUESTS.draw = true;
}

void GRWSFULL(bool& checked) {
    checked = true;
    REQUESTS.fullMap = false;
    REQUESTS.menuEvent = true;
    REQUESTS.promptField = 3;
}

void GRWSFIT(bool& checked) {
    checked = true;
    REQUESTS.fullMap = false;
    REQUESTS.menuEvent = true;
    REQUESTS.promptField = 2;
    ++REQUESTS.redrawCounter;
}

void GRWZOOMS(bool& checked) {
    checked = true;
    REQUESTS.fullMap = false;
    REQUESTS.menuEvent = true;
}

void GRWFULLS(bool& checked) {
    checked = true;
    REQUESTS.fullMap = true;
    REQUESTS.menuEvent = true;
}

void GRWCHAR(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
}

void GRWSTATUS(int32_t code) {
    const int32_t n = LAYERS.previousCount;
    switch (code) {
        case 1:
        case 2: {
            const int32_t f = code == 1 ? kMenuEnabled : kMenuGreyed;
            flags(kMenuState, 1, f);
            flags(kMenuState, 2, f);
            break;
        }
        case 3:
        case 4: {
            const int32_t f = code == 3 ? kMenuEnabled : kMenuGreyed;
            flags(kMenuFile, 0, f);
            flags(kMenuView, 1, f);
            flags(kMenuEdit, 1, f);
            flags(kMenuEdit, 2, f);
            break;
        }
        case 5:
        case 6: {
            const int32_t f = code == 5 ? kMenuEnabled : kMenuGreyed;
            flags(kMenuView, 2, f);
            if (code == 5) flags(kMenuLayer, 0, kMenuEnabled);
            if (n > 0) {
                flags(kMenuLayer, activateItem(n), f);
                flags(kMenuLayer, deactivateItem(n), f);
            }
            flags(kMenuLayer, refreshItem(n), f);
            REQUESTS.layerMenuActive = code == 5;
            break;
        }
        case 7:
            for (size_t k = 0; k < kCharHeights.size(); ++k) {
                const int32_t check = kCharHeights[k] == REQUESTS.charHeight ? kMenuChecked : kMenuUnchecked;
                flags(kMenuChar, static_cast<int32_t>(k + 1), kMenuEnabled | check);
            }
            break;
        case 70:
            for (size_t k = 0; k < kCharHeights.size(); ++k) {
                const int32_t h = kCharHeights[k];
                const auto item = static_cast<int32_t>(k + 1);
                if (h == 12 || h == 18) {
                    flags(kMenuChar, item, kMenuEnabled);
                    if (h == REQUESTS.charHeight) flags(kMenuChar, item, kMenuChecked);
                } else {
                    flags(kMenuChar, item, kMenuGreyed);
                    if (h == 10) flags(kMenuChar, item, kMenuUnchecked);
                }
            }
            break;
        case 8:
            for (size_t k = 0; k < kCharHeights.size(); ++k) flags(kMenuChar, static_cast<int32_t>(k + 1), kMenuGreyed);
            break;
        case 9:
            flags(kMenuFile, 2, kMenuEnabled);
            break;
        case 10:
            flags(kMenuFile, 2, kMenuGreyed);
            break;
        case 11:
        case 12:
            for (int32_t menu = kMenuFile; menu <= kMenuLayer; ++menu)
                flags(menu, 0, code == 11 ? kMenuEnabled : kMenuGreyed);
            break;
        case 13:
            PLATFORM::modifyMenuText(kMenuFile, 1, "Open... ");
            break;
        case 14:
            PLATFORM::modifyMenuText(kMenuFile, 1, "Tool... ");
            flags(kMenuFile, 2, kMenuGreyed);
            break;
        case 15:
            flags(kMenuFile, 3, kMenuEnabled);
            break;
        case 16:
        case 17:
            for (int32_t menu = kMenuEdit; menu <= kMenuLayer; ++menu)
                flags(menu, 0, code == 16 ? kMenuEnabled : kMenuGreyed);
            break;
        default:
            break;
    }
}

void GRWBREAK(bool running) {
    REQUESTS.mouseState = 1;
    REQUESTS.exit = false;
    if (running) {
        flags(kMenuFile, 0, kMenuEnabled);
        for (int32_t item = 1; item <= 4; ++item) flags(kMenuFile, item, kMenuGreyed);
        flags(kMenuFile, 5, kMenuEnabled);
    } else {
        flags(kMenuFile, 1, kMenuEnabled);
        flags(kMenuFile, 2, kMenuEnabled);
        flags(kMenuFile, 4, kMenuEnabled);
        flags(kMenuFile, 3, kMenuGreyed);
        flags(kMenuFile, 5, kMenuGreyed);
    }
}

void GRWASCII(bool on) {
    if (on) {
        flags(kMenuFile, 0, kMenuEnabled);
        for (int32_t item = 1; item <= 4; ++item) flags(kMenuFile, item, kMenuGreyed);
        flags(kMenuFile, 5, kMenuEnabled);
    } else {
        flags(kMenuFile, 0, kMenuGreyed);
    }
    for (int32_t menu = kMenuEdit; menu <= kMenuLayer; ++menu) flags(menu, 0, kMenuGreyed);
}

// ---------------------------------------------------------------------------
// Layers

void switchLayer(int32_t layer) {
    if (layer < 1 || layer > LayerTable::kLayers) return;
    const auto i = static_cast<size_t>(layer - 1);
    LAYERS.changed = true;
    const bool on = !LAYERS.visible[i];
    LAYERS.visible[i] = on;
    LAYERS.stored[i] = on;
    flags(kMenuLayer, layer, on ? kMenuChecked : kMenuUnchecked);
    if (layer != 1) return;
    // The coordinate grid is part of the frame, which only a redraw of the
    // page changes: the window is redrawn at once, as by Refresh.
    LAYERS.gridState = on ? 1 : 2;
    bool checked = false;
    GRWSFIT(checked);
}

void GRWLAYALL(bool& checked) {
    checked = true;
    LAYERS.changed = true;
    const int32_t n = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
    // The coordinate grid (layer 1) keeps its state.
    for (int32_t i = 2; i <= n; ++i) {
        LAYERS.visible[static_cast<size_t>(i - 1)] = true;
        LAYERS.stored[static_cast<size_t>(i - 1)] = true;
        flags(kMenuLayer, i, kMenuChecked);
    }
}

void GRWLAYNONE(bool& checked) {
    checked = true;
    LAYERS.changed = true;
    const int32_t n = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
    for (int32_t i = 1; i <= n; ++i) {
        LAYERS.visible[static_cast<size_t>(i - 1)] = false;
        LAYERS.stored[static_cast<size_t>(i - 1)] = false;
        flags(kMenuLayer, i, kMenuUnchecked);
    }
    if (n >= 1) LAYERS.gridState = 2;
}

void GRWLAY(bool& checked) {
    checked = true;
    REQUESTS.menuEvent = true;
}

void GRWHELP(bool& checked) {
    checked = true;
    std::string name = FIXEDTEXT::trimRight(ERRORLOGMOD::state().programName);
    UNCAPSLK(name);
    std::string root = FIXEDTEXT::trimRight(INSTALL.rootFolder);
    if (!root.empty() && root.back() == INSTALL.pathSeparator) root.pop_back();
    if (root.size() > 56) root = root.substr(root.size() - 56);
    root.push_back(INSTALL.pathSeparator);
    root += "doku";
    const std::string lines[3] = {
        FIXEDTEXT::fit(name, 64),
        FIXEDTEXT::fit(INSTALL.language == 1 ? "see documentation in directory" : "siehe Dokumentation im Verzeichnis",
                       64),
        FIXEDTEXT::fit(root, 64)};
    GRWMESSG(lines, 3, 2);
}

}  // namespace TLV
