// The map redraw: draws the graphic block of a map on the current device
// (screen, ArcView text export, HP-GL/2, EPS, object file, DXF, DGN), so
// that every export shows what the screen showed. It opens the map page,
// walks the block element by element and draws each by its kind, draws the
// placed labels, the frame of the plan window with its coordinate grid and
// the title block. The block is never changed: the shift that the HP-GL/2,
// EPS and object-file devices need is undone before the redraw returns.
//
// Element kinds: 0 line (width 1..7, line types 1/2 solid/dashed, 3..6
// with markers 7 and 8, 9 an arrow, 7, 8 and 10+ only with a text), 1 area
// (filled, its text or value inside), 2 point (symbols, plain markers,
// raster pixels batched per colour, labelled single points, boxed value
// labels), 3 text (at the midpoint of its two points, in their direction).
//
// On the ArcView, DXF and DGN exports the redraw also hands each element's
// attributes to the device writers (MAPREDRAW and the devices' records).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display_state.h"
#include "graphic_arrays.h"
#include "label_placement.h"

namespace DISPLAY {

// The services of neighbouring parts that the redraw calls; an empty hook
// is a documented fallback.
struct MapRedrawServices {
    // Places the labels of the labelled single points where they do not
    // collide (label_placement.h); the call's slots return the label
    // block's fill count. Empty: no labels are placed (0 slots).
    LabelPlacementHook labelPlacement = nullptr;
    // Replays an object file over the map. Empty: nothing is replayed.
    std::function<void(std::string_view name, std::span<double> x, std::span<double> y, int32_t capacity,
                       int32_t& status)>
        objectReplay;
    // Draws the parameter labels over the screen map. Empty: none drawn.
    std::function<void()> parameterOverlay;
};
MapRedrawServices& mapRedrawServices();

// The state the redraw shares with the display loops and the exports.
struct MapRedrawState {
    bool labelledPoints = false;   // the block holds a labelled single point
    int32_t labelSlots = 0;        // slots of the last label block
    int32_t frameDrawing = 0;      // 2 while the frame and grid are drawn
    // Value-text switches: a line without text but with a value gets the
    // value's short text as its label. DXF and DGN are set by those
    // exports' settings; the ArcView export's is its own setting.
    bool dxfValueText = true;
    bool dgnValueText = true;
    bool arcValueText = false;
    // The shapefile export writes value labels as point records.
    bool extshape = false;
    // The value attached to the current DXF and DGN element.
    double dxfValue = 0.0;
    float dgnValue = 0.0f;
    // The screen drew raster pixels (two flags, for the two loops).
    std::array<bool, 2> rasterDrawn{};
    // Texts of elements whose export number could not be read in the
    // last redraw (reported once per redraw).
    std::vector<std::string> unreadableNumbers;
    // Value labels of the last redraw (x, y), at most 250.
    std::vector<std::array<double, 2>> valueLabels;
    // The gauge label list the last redraw on a file device wrote beside
    // the file its page names (empty: none written).
    std::string gaugeList;
};
extern MapRedrawState MAPREDRAW;
void resetMapRedraw();

// On the layered exports (ArcView, DXF, DGN): the layer of the element
// the block reader delivered last becomes the current export layer; an
// element without a layer goes onto the layer "tlvself" of the export
// layer list, when the list has one, and the first such element of the
// run says so (PLOTDEV::sayObjectsWithoutLayer).
void elementExportLayer(int32_t device);

// The caption of a redraw's progress on a file device: "Write " and the
// graphic's file name, its extension replaced by the device's.
std::string progressCaption(std::string_view name, int32_t device);

// The map redraw of the graphic g (its name, block, label arrays, point
// work arrays and raster buffer) in the window view (x min, x max, y min,
// y max: the display loop's view window, or an export's drawing extent).
// status 0, or positive after a failing page opener, block reader, label
// placement or object replay ("isoshuk" on the traceback).
void ISOSHUK(const GraphicArrays& g, Window& view, int32_t& status);

}  // namespace DISPLAY
