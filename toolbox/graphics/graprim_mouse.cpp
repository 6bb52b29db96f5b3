// Mouse picking on the screen window and the read-out under the cursor.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "foundation/base/fixedtext.h"
#include "graline.h"
#include "graprim.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"

namespace TLV {

namespace {

// The world point of a window pixel.
void worldPoint(int32_t px, int32_t py, double& x, double& y) {
    const WorldWindow& p = DRAW.page;
    x = p.xmin + px * (p.xmax - p.xmin) / SCREENWIN.width;
    y = p.ymin + (p.ymax - p.ymin) / SCREENWIN.height * (SCREENWIN.height - py);
}

// The read-out point: the map coordinate offset added, y divided by the
// vertical exaggeration.
void readoutPoint(int32_t px, int32_t py, double& x, double& y) {
    worldPoint(px, py, x, y);
    x += DRAW.offsetX;
    y += DRAW.offsetY;
    if (DRAW.verticalExaggeration > 0.0f) y /= DRAW.verticalExaggeration;
}

std::string threeDecimals(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// The refinement code of a refinement number: "_" and one character, or
// "_" and two digits.
std::string refinementCode(int32_t refinement) {
    static constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuv";
    if (MOUSE.refinementCodeStyle == 1) {
        const char c = refinement >= 0 && refinement < 32 ? kCodes[static_cast<size_t>(refinement)] : '?';
        return std::string("_") + c;
    }
    char text[16];
    std::snprintf(text, sizeof text, "_%02d", refinement);
    return text;
}

// True when a hidden layer of that name lies among the first count layers.
bool hiddenLayer(const std::string& name, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (FIXEDTEXT::trimRight(LAYERS.names[static_cast<size_t>(k)]) == name && !LAYERS.visible[static_cast<size_t>(k)])
            return true;
    return false;
}

// Steps 1 and 2 of the search: the first five visible volumes under the
// point.
void search(double x, double y, std::array<int32_t, 5>& hits) {
    hits.fill(0);
    size_t found = 0;
    const int32_t n = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
    for (const VolumeRectangle& v : MOUSE.volumes) {
        if (!(v.left <= x && x < v.right && v.bottom <= y && y < v.top)) continue;
        int32_t key = v.cell, lupe = 0, is = 0, jz = 0, mg = 0;
        INDEXPK(2, key, lupe, is, jz, mg);
        const std::string code = refinementCode(lupe);
        const bool hidden = hiddenLayer("asci" + code, std::min(n, 19)) || hiddenLayer("werte" + code, std::min(n, 31)) ||
                            hiddenLayer("values" + code, std::min(n, 31));
        if (hidden) continue;
        hits[found++] = v.cell;
        MOUSE.lastRow = v.row;
        MOUSE.lastCell = WorldWindow{v.left, v.right, v.bottom, v.top};
        if (found == hits.size()) break;
    }
}

// Shows a read-out text in the map's information bar when it changed.
void showReadout(const std::string& text) {
    const std::string t = FIXEDTEXT::fit(text, 64);
    if (t == MOUSE.lastShown) return;
    GRALEG(t);
    MOUSE.lastShown = t;
}

// The program is asked to end when no input can come any more.
void inputEnded() {
    REQUESTS.exit = true;
    REQUESTS.menuEvent = true;
    REQUESTS.mouseState = 3;
}

bool anyRequest() {
    return REQUESTS.edit || REQUESTS.draw || REQUESTS.contourEdit || REQUESTS.deleteMode;
}

void waitRelease(int32_t kind) {
    PLATFORM::MouseEvent release;
    if (!PLATFORM::waitMouse(kind, release)) inputEnded();
}

void modeMenu(void (*menu)(int32_t&, int32_t&), int32_t& mode, int32_t& cancel) {
    cancel = 1;
    if (menu != nullptr) menu(mode, cancel);
}

// One mouse step: true when the click is picked; (px, py) its pixel.
bool mouseStep(int32_t& px, int32_t& py) {
    PLATFORM::MouseEvent event;
    if (!PLATFORM::waitMouse(PLATFORM::kMouseLeftDown | PLATFORM::kMouseRightDown | PLATFORM::kMouseMove, event)) {
        inputEnded();
        return false;
    }
    if (event.kind == 0) return false;
    px = event.px;
    py = event.py;
    double x = 0.0, y = 0.0;
    readoutPoint(px, py, x, y);
    if (MOUSE.volumesShown) {
        std::string text;
        std::array<int32_t, 5> hits{};
        GRWZUORD(x, y, text, hits, 64);
        showReadout(text);
    } else if (MOUSE.sectionGridShown && graphicsServices().sectionElement != nullptr) {
        std::string text(64, ' ');
        int32_t hits = 0;
        graphicsServices().sectionElement(x, y, text, hits);
        if (hits != 0) MOUSE.hits[0] = hits;  // the cell a Control + left click edits
        showReadout(text);
    }
    PLATFORM::setStatusMessage(FIXEDTEXT::fit("X = " + threeDecimals(x) + " m ; Y = " + threeDecimals(y) + " m  ", 64));

    if (event.kind != PLATFORM::kMouseLeftDown && event.kind != PLATFORM::kMouseRightDown) return false;
    GraphicsServices& s = graphicsServices();
    int32_t status = 0;
    switch (event.keyState) {
        case PLATFORM::kStateControl | PLATFORM::kStateLeft: {
            int32_t key = MOUSE.hits[0], lupe = 0, is = 0, jz = 0, mg = 0;
            INDEXPK(2, key, lupe, is, jz, mg);
            if (MOUSE.parameterPick && s.editParameter != nullptr) s.editParameter(lupe, is, jz, status);
            if (MOUSE.sectionPick && s.editSectionParameter != nullptr) s.editSectionParameter(lupe, is, jz, mg, status);
            return false;
        }
        case PLATFORM::kStateShift | PLATFORM::kStateLeft:
            if (MOUSE.sectionPick && s.chooseSectionField != nullptr) s.chooseSectionField(status);
            return false;
        case PLATFORM::kStateLeft:
            REQUESTS.mouseState = 1;
            if (anyRequest()) waitRelease(PLATFORM::kMouseLeftUp);
            return true;
        case PLATFORM::kStateRight: {
            if (!anyRequest()) {
                REQUESTS.mouseState = 2;
                return true;
            }
            waitRelease(PLATFORM::kMouseRightUp);
            int32_t cancel = 0;
            if (REQUESTS.edit) {
                MOUSE.editorMode = MOUSE.defaultEditorMode;
                modeMenu(s.editModeMenu, MOUSE.editorMode, cancel);
                if (cancel != 0) {
                    MOUSE.editorMode = 1;
                    return false;
                }
                return MOUSE.editorMode != 1 && MOUSE.editorMode != 2;
            }
            if (REQUESTS.draw) {
                modeMenu(s.drawModeMenu, MOUSE.editorMode, cancel);
                if (cancel != 0) MOUSE.editorMode = 1;
                return true;
            }
            if (REQUESTS.contourEdit) {
                modeMenu(s.contourModeMenu, MOUSE.editorMode, cancel);
                if (cancel != 0) MOUSE.editorMode = 2;
                return true;
            }
            modeMenu(s.deleteModeMenu, MOUSE.editorMode, cancel);
            if (cancel != 0) {
                MOUSE.editorMode = 0;
                return false;
            }
            return MOUSE.editorMode != 0;
        }
        default:
            return false;
    }
}

}  // namespace

void GRWMAUS(double& x, double& y) {
    GRWFOCUS();
    for (;;) {
        int32_t px = 0, py = 0;
        if (mouseStep(px, py)) {
            worldPoint(px, py, x, y);
            return;
        }
        if (REQUESTS.menuEvent) return;
    }
}

void GRWMOUSE(double xmin, double xmax, double ymin, double ymax, double& x, double& y) {
    while (!REQUESTS.menuEvent) {
        GRWFOCUS();
        int32_t px = 0, py = 0;
        bool picked = false;
        while (!picked) {
            picked = mouseStep(px, py);
            if (REQUESTS.menuEvent) return;
        }
        worldPoint(px, py, x, y);
        if (x >= xmin && x <= xmax && y >= ymin && y <= ymax) return;
    }
}

void GRAMAUS(double& x, double& y) {
    if (DRAW.device == kDeviceScreen) GRWMAUS(x, y);
}

void GRAMOUSE(double xmin, double xmax, double ymin, double ymax, double& x, double& y) {
    if (DRAW.device == kDeviceScreen) GRWMOUSE(xmin, xmax, ymin, ymax, x, y);
}

namespace {

// Escape while a pick waits: taken from the keys before the program's own
// handler sees them (in the window's thread).
std::atomic<bool> g_escaped{false};
std::atomic<PLATFORM::KeyHandler> g_outerKeys{nullptr};

bool pickKeys(int32_t key, int32_t modifiers) {
    if (key == PLATFORM::kKeyEscape && modifiers == 0) {
        g_escaped = true;
        return true;
    }
    const PLATFORM::KeyHandler outer = g_outerKeys;
    return outer != nullptr && outer(key, modifiers);
}

}  // namespace

bool GRAPICK(double xmin, double xmax, double ymin, double ymax, double& x, double& y) {
    if (DRAW.device != kDeviceScreen) return true;
    g_escaped = false;
    g_outerKeys = PLATFORM::keyHandler();
    PLATFORM::setKeyHandler(pickKeys);
    bool picked = false;
    while (!REQUESTS.menuEvent && !g_escaped) {
        GRWFOCUS();
        int32_t px = 0, py = 0;
        if (!mouseStep(px, py)) continue;
        // A right click while no mode menu belongs to it cancels the pick.
        if (REQUESTS.mouseState == 2) break;
        double wx = 0.0, wy = 0.0;
        worldPoint(px, py, wx, wy);
        if (wx >= xmin && wx <= xmax && wy >= ymin && wy <= ymax) {
            x = wx;
            y = wy;
            picked = true;
            break;
        }
    }
    PLATFORM::setKeyHandler(g_outerKeys);
    g_escaped = false;
    return picked;
}

void GRWZUORD(double x, double y, std::string& text, std::array<int32_t, 5>& hits, int32_t length) {
    search(x, y, hits);
    MOUSE.hits = hits;
    const auto width = static_cast<size_t>(std::max(length, 0));
    const int32_t count = static_cast<int32_t>(std::count_if(hits.begin(), hits.end(), [](int32_t h) { return h != 0; }));
    auto names = [&] {
        std::string t = (INSTALL.language == 1 ? "Finite volume: " : "Finites Volumen: ") + GEOVFNAME(hits[0]);
        for (int32_t k = 1; k < count; ++k) t += ", " + GEOVFNAME(hits[static_cast<size_t>(k)]);
        return t;
    };
    std::string result;
    if (count == 0) {
        result.clear();
    } else if (count >= 2 || MOUSE.lastRow == 0 || MOUSE.parameterTableFailed) {
        result = names();
    } else if (hits[0] == MOUSE.cacheIndex) {
        result = MOUSE.cacheText;
    } else {
        std::string values(80, ' ');
        int32_t status = 0;
        if (graphicsServices().readParameters != nullptr)
            graphicsServices().readParameters(hits[0], MOUSE.lastRow, values, status);
        if (status != 0) {
            // The reader has shown its message; a table that cannot be read
            // would show it again on every move, so the rest of this map
            // shows the names and the user's work goes on.
            MOUSE.parameterTableFailed = true;
            MOUSE.cacheIndex = 0;
            MOUSE.cacheText.clear();
            result = names();
        } else {
            MOUSE.cacheIndex = hits[0];
            MOUSE.cacheText = values;
            result = values;
            if (FIXEDTEXT::isBlank(result)) result = names();
        }
    }
    text = FIXEDTEXT::fit(result, width);
}

void GRWZUORN(double x, double y, std::array<int32_t, 5>& hits, int32_t& row) {
    search(x, y, hits);
    MOUSE.hits = hits;
    row = MOUSE.lastRow;
}

void GRWEMOUSB(const PLATFORM::MouseEvent&) {
    REQUESTS.fullMap = false;
    REQUESTS.menuEvent = true;
    REQUESTS.mouseState = 4;
}

bool GRWEMOUSE(int32_t) {
    if (!MOUSE.eventCallbackRegistered) {
        PLATFORM::registerMouseCallback(GRWEMOUSB, PLATFORM::kMouseLeftDown | PLATFORM::kMouseRightDown |
                                                       PLATFORM::kMouseLeftUp | PLATFORM::kMouseRightUp |
                                                       PLATFORM::kMouseMove);
        MOUSE.eventCallbackRegistered = true;
    }
    if (REQUESTS.mouseState == 4) {
        REQUESTS.mouseState = 1;
        PLATFORM::unregisterMouseCallback();
        MOUSE.eventCallbackRegistered = false;
        return true;
    }
    return false;
}

}  // namespace TLV
