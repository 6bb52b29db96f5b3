// The shared state of the display loops, redraws and the graphic editor:
// what a loop, its redraw, the editor and the screen window's menu
// callbacks tell each other about the graphic shown. The callbacks only
// store single values (in REQUESTS and LAYERS, which are atomic); the
// loops read and clear them between steps. Everything else belongs to the
// program's thread.
//
// Items of the display state that the lower layers' records already hold,
// and are not repeated here:
//   device number, plan window, world window   DRAW.device, DRAW.plan, DRAW.page
//   window size                                SCREENWIN.width, SCREENWIN.height
//   drawing shift                              BLOCK.originX, BLOCK.originY
//   menu event flag, full map request, tool,   REQUESTS.menuEvent, fullMap,
//   save, project, exit requests               tool, save, project, exit
//   edit-mode and draw-mode flags              REQUESTS.edit, REQUESTS.draw
//   graphic changed flag, edit-layer flag      BLOCK.graphicChanged, BLOCK.editLayer
//   map scale, screen text size                DRAW.plotScale, REQUESTS.charHeight
//   dense-marker question flag                 DRAW.markerAsked, DRAW.markerAnswer
//   plot kind flags (K, C, G, P, D)            PLOT.plotKind[0..4], nonzero = set
//   vertical exaggeration                      DRAW.verticalExaggeration
//   plot title, recorded graphic file name     BLOCK.title, graphicFileName()
//   axis selector, axis mappings               COMPOSE::PAGE.currentValueAxis,
//                                              PAGE.yAxis, PAGE.zAxis (pagestate.h)
//   current character height and width        DRAW.charHeight, DRAW.charWidth
//   page text height                           DRAW.labelLetterSize
//   pen-size factor                            LINEFILES.penScale (isoblnwt.h)
//   highest colour number, background colour   DRAW.colourLimit, DRAW.background
//   coordinate-grid style                      LAYERS.gridState
//   clipping switch, label-box fill switch     DRAW.clipping, DRAW.textBackground
//   layer table, stored layer table, changed   LAYERS (isolayers.h builds them)
//   properties flag, last editor operation,    EDITOR.propertiesAllowed,
//   edited element kind                        EDITOR.lastEditStep, EDITOR.editedClass
//   mode menu preset                           MOUSE.editorMode, MOUSE.defaultEditorMode
//   language switch, system code, window mode  INSTALL.language, TLVDATA.systemCode,
//                                              the foundation's windowMode
#pragma once

#include <array>
#include <cstdint>

namespace DISPLAY {

// What the user asked the viewer loop to do.
enum ViewerAction : int32_t {
    kActionNone = 0,
    kActionZoom = 1,
    kActionZoomBack = 2,
    kActionFullScreen = 3,
    kActionEdit = 4,
    kActionDraw = 5,
    kActionReturn = 6,
};

// How the last screen wait ended.
enum ScreenExit : int32_t { kExitLeftClick = 1, kExitRightClick = 2, kExitLeave = 3 };

// A rectangle of world coordinates: x min, x max, y min, y max.
using Window = std::array<double, 4>;

struct DisplayState {
    // The zoom history, zoom[item][level - 1]: items x min, x max, y min,
    // y max and the second value axis' min and max (maps and sections use
    // the first four); level 1 the full view, one level per zoom up to the
    // zoom depth (at most 10).
    static constexpr int32_t kZoomLevels = 10;
    std::array<std::array<float, 12>, 6> zoom{};
    int32_t zoomDepth = 1;

    Window view{};            // the view window of the loop
    Window extent{};          // the drawing extent
    Window frame{};           // the frame rectangle of the graphic
    Window titleBlock{};      // the title block rectangle
    bool titleBlockZoom = false;
    bool pageFullView = false;

    int32_t action = kActionNone;   // the viewer action code
    int32_t screenExit = 0;         // the screen exit code
    bool drawingStored = false;     // the drawing of the loop was saved
    bool snapLines = false;         // the drawing has snap lines to pick
    bool plotWithoutShowing = false;
    int32_t savedPlots = 0;         // plots saved since the graphic was shown
    int32_t exportScale = 0;        // the scale of the plot export
    bool lineLabelReset = false;    // the line labels are placed anew
    int32_t lastRedrawSlots = 0;    // slots of the block the last redraw walked
    int32_t modeChoice = 0;         // the mode menu's last choice
    int32_t elementPosition = 0;    // header position of the element being edited
};

extern DisplayState VIEW;

// The display state to its start state.
void resetDisplayState();

}  // namespace DISPLAY
