// The redraw of a vertical section: draws the graphic block on the current
// device (the screen for the section display loop, a plot file device for
// an export), so that every device shows the same picture.
//
// The block holds distances along the section as x and heights already
// multiplied by the vertical exaggeration as y; the redraw draws these
// coordinates unchanged and hands the exaggeration to the section page
// (GRAOPIS), which labels the vertical axis with true heights. Per element:
//   line (kind 0): negative colour -> 1; colour 0 with line type 0 is an
//       invisible line (skipped), other colour 0 -> 1; type 0 -> 1; width
//       1..7; a blank text with a value gets the value's short text (on the
//       layered exports only while their value-text switch is on); line
//       type 9 gets an open arrow head at its last point; a text is drawn
//       along the line (GRALINB); otherwise types 1/2 solid/dashed, 3/4
//       with marker 7, 5/6 with marker 8, 7, 8 and 10 up draw nothing;
//   area (kind 1): colour 0 -> background; a colon as 10th or 11th text
//       character drops the value (not on ArcView); a text ESC + number
//       gives the value; filled, its text written inside;
//   point (kind 2): several points as symbols, raster pixels (symbol -1)
//       or markers; a single point strictly inside the plan window as a
//       symbol, symbol -1 as a boxed value label ("+12.0"), labels of
//       other single points by the label placement after the walk;
//   text (kind 3): between its two points, angle and size from them,
//       written only when the points lie at least its length apart.
// Then the screen's parameter label list, the frame of the plan window,
// the coordinate grid and the title block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"
#include "label_placement.h"

namespace DISPLAY {

// The note a section's head lines carry in their group "h" when a head
// line lies above the window: its first line in English and German, and
// the beginning of the second ("heads up to 99.38 m"). The redraw places
// these two lines; every other text of the group stays where it was put.
inline constexpr std::string_view kHeadNoteFirst[2] = {"Head line above the window:",
                                                       "Drucklinie \xFC" "ber dem Fenster:"};
inline constexpr std::string_view kHeadNoteSecond[2] = {"heads up to ", "Druckh\xF6hen bis "};

// The label placement of labelled single points, called through a hook
// while it is not built: an empty hook leaves the labels unplaced (the
// points keep their symbols).
struct SectionRedrawServices {
    // Builds the label block from the labelled single points of the block
    // inside the plan window (label_placement.h).
    LabelPlacementHook labelPlacement = nullptr;
};
SectionRedrawServices& sectionRedrawServices();

// One entry of the screen's parameter label list: a model element of the
// parameter section (its rectangle x from, x to, y from, y to in true
// heights) with its text, value and colours.
struct ParameterLabel {
    int32_t element = 0;  // 0: no entry
    float value = -1.0e38f;
    int32_t fillColour = 0;  // 0: background
    int32_t textColour = 0;  // 0: colour 1
    std::string text;        // up to 32 characters
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};

// The state that a section redraw leaves for the next one and for the
// exports.
struct SectionRedrawState {
    bool labelledPoints = false;  // the block holds a labelled single point
    int32_t labelSlots = 0;       // slots of the last label block
    int32_t frameMode = 0;        // 2 while the frame and the grid are drawn
    bool rasterDrawn = false;     // the screen drew a raster point element
    // The value-text switches of the layered exports (values become line
    // labels on them) and the ArcView export's own setting.
    bool dxfValueText = true, dgnValueText = true, arcValueText = false;
    // The export attributes of the element being drawn.
    float dxfValue = 0.0f;
    double dgnValue = 0.0;
    // The parameter label list drawn on the screen (set by the parameter
    // section tools; empty otherwise).
    std::span<const ParameterLabel> parameterLabels;
};
extern SectionRedrawState SECTIONREDRAW;
void resetSectionRedraw();

// Draws the section block of g in the window view (x min, x max, y min,
// y max) with the exaggeration on the current device. g's label arrays
// receive the label block, its work arrays one element's points (its block
// is only read; no raster buffer). A failing page opener, block reader
// or label placement ends the redraw with "isoshuc" on the traceback; a
// set menu event flag ends the main walk with status 0, nothing more drawn.
void ISOSHUC(const GraphicArrays& g, Window& view, float& exaggeration, int32_t& status);

}  // namespace DISPLAY
