// The page state of the plot composition: the process-wide fields through
// which the page openers, frames, label block, legend and the line and text
// routines talk about the one page that is open. A page opener fills them,
// the frames and drawers read them while they draw, the next page opener
// replaces them. Everything runs on the drawing thread; nothing is locked.
//
// Fields that the drawing interface itself needs live in its records
// (grastate.h) and are not repeated here:
//   device number                  DRAW.device
//   plan window                    DRAW.plan
//   page window / view window      DRAW.page (the screen open widens it and
//                                  writes it back; PAGE.pageWindow keeps the
//                                  page opener's own, unwidened window)
//   window size                    SCREENWIN.width, SCREENWIN.height
//   frame unit t                   DRAW.frameMargin
//   page scale                     DRAW.plotScale
//   vertical exaggeration          DRAW.verticalExaggeration
//   base text height               DRAW.labelLetterSize
//   current text height, width     DRAW.charHeight, DRAW.charWidth
//   text size mode                 DRAW.textSizeMode
//   screen character size          REQUESTS.charHeight
//   text background flag           DRAW.textBackground
//   clipping flag                  DRAW.clipping
//   wide-margin flag               DRAW.diagramPage
//   graphic file name              DRAW.graphicFileName (graphicFileName())
//   graphic title                  BLOCK.title (isoblk.h; 64 characters)
//   plot-kind flags K, C, G, P, D  PLOT.plotKind[0..4], nonzero = set
//   section flag                   BLOCK.section
//   graphic edited flag            BLOCK.graphicChanged
//   graphic type code              LAYERS.gridState (1 grid lines and
//                                  labels, 2 labels only, 3 no coordinates)
//   label block size, side reserve DRAW.labelBlockSize, DRAW.labelBlockWidth
//   coordinate offset              DRAW.offsetX, DRAW.offsetY
//   UTM frame settings             PLOT.mapFrameOn, mapFrameName,
//                                  mapFrameCount, mapFrameColour
//   background colour              DRAW.background
//   current palette entry          DRAW.currentColour
//   plot date                      DRAW.plotDate (empty: not fixed yet)
//   layer table                    DRAW.plotLayers
//   button count                   PRIMITIVES.promptFields (with the button
//                                  bar's bounds promptLeft, promptRight,
//                                  promptBottom, promptTop)
//   pending window command         REQUESTS.promptField
//   language, path separator       the installation settings (routine.h)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace COMPOSE {

// Page coordinate = value x factor + offset.
struct AxisTransform {
    double factor = 1.0;
    double offset = 0.0;
};

// One grid line that a frame drew: its two end points.
struct GridLine {
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};

// The grid lines that the frames drew, vertical and horizontal, at most 100
// of each; the drawers draw them again over the graphic.
struct GridLineStore {
    static constexpr int32_t kLines = 100;
    int32_t verticalCount = 0;
    int32_t horizontalCount = 0;
    std::array<GridLine, kLines> vertical{};
    std::array<GridLine, kLines> horizontal{};
    void clear() {
        verticalCount = 0;
        horizontalCount = 0;
    }
    // Records a line; a line beyond the hundredth of its direction is not
    // recorded (the frames still draw it) and false is returned.
    bool recordVertical(double x0, double x1, double y0, double y1) {
        if (verticalCount >= kLines) return false;
        vertical[static_cast<std::size_t>(verticalCount++)] = GridLine{x0, x1, y0, y1};
        return true;
    }
    bool recordHorizontal(double x0, double x1, double y0, double y1) {
        if (horizontalCount >= kLines) return false;
        horizontal[static_cast<std::size_t>(horizontalCount++)] = GridLine{x0, x1, y0, y1};
        return true;
    }
};

// The unset mark of the corner references (anything at or below -5e37).
constexpr double kUnset = -1.0e38;
constexpr double kUnsetLimit = -5.0e37;

struct PageState {
    // The page window of the last page opener, before the screen widened it.
    double pageX0 = 0.0, pageX1 = 1.0, pageY0 = 0.0, pageY1 = 1.0;
    // The page scale of the last screen page (100000 for diagram kind E and
    // time graphs); plot-file pages reuse it.
    int32_t screenPageScale = 0;
    // The scale that a plot export chose for its plot file (1:n); while it
    // is set, the plot-file pages of diagrams are drawn at it too (the
    // export sets the screen page scale as well). 0: none.
    int32_t exportScale = 0;
    // 1 upright, 2 slanted, 3 bold: set by the label block before each text.
    int32_t textStyle = 1;

    // Flags of the page.
    bool screenPageOpen = false;  // a screen page opened without error
    int32_t pageGeometry = 0;     // 1 after a screen page opener set scale and page window
    bool keepWindow = false;      // one-shot: the next map or section page takes its window as given
    bool bottomTitle = false;     // an axis title stands below the frame
    bool scaleText = true;        // the scale is printed in the file line and the label block
    bool noScale = false;         // no scale is printed (contour map tool)
    bool noQuestions = false;     // label and legend readers take project-wide files silently
    // The contour series tool's count of the maps of a series run, 0 outside
    // one; the legend asks about unlabelled gauges once per series.
    int32_t mapCounter = 0;

    // The graphic description, set by the display dispatcher.
    double extentX0 = 0.0, extentX1 = 0.0, extentY0 = 0.0, extentY1 = 0.0;  // the frame element's
    int32_t currentValueAxis = 0;  // 0 maps and sections, 1 or 2 the value axis drawn
    // The axis dimension lines of the graphic ("*tdim:", "*xdim:", "*ydim:",
    // "*zdim:"), the first three met, 72 characters packed four to a word;
    // the count goes on past three. The save routines write them back.
    static constexpr int32_t kDimensionLines = 3;
    std::array<std::array<int32_t, 18>, kDimensionLines> dimensionLines{};
    int32_t dimensionCount = 0;

    // Label block and legend references.
    bool sideLabelBlock = false;
    double labelCornerX = kUnset, labelCornerY = kUnset;    // lower left of the label block
    double legendCornerX = kUnset, legendCornerY = kUnset;  // upper left of the legend

    // Axes and grid, written by the frames and read by the drawers.
    AxisTransform xAxis, yAxis, zAxis;
    GridLineStore gridLines;
    // The plot offset that the map drawer subtracts from world coordinates
    // before it draws: the map's lower-left corner on the HP-GL/2, EPS and
    // object-file devices, 0 on the others.
    double plotOffsetX = 0.0, plotOffsetY = 0.0;

    // Interaction.
};

extern PageState PAGE;

// The label block's lower left corner and the legend's upper left corner,
// an unset one replaced by its default ((xmax, ymin) and (xmax, ymax) of the
// plan window) the first time it is read.
void labelBlockCorner(double& x, double& y);
void legendCorner(double& x, double& y);

// The page state to its start state.
void resetPageState();

// The start of a page: the open screen page is cleared for its redraw (1),
// else the page starts fresh (0).
int32_t startPage();

}  // namespace COMPOSE
