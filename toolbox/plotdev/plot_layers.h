// The layer table of the layered plot devices (ArcView, DXF, DGN) and the
// walk over the graphic block that fills it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace PLOTDEV {

// One drawable element of the graphic block as the layer operations see
// it: the layer name in force for it (the text of the last layer marker
// before it, 32 characters) and the element's own text.
struct BlockElement {
    std::string layer;
    std::string text;
};

// The graphic block reader: hands over the next element and returns true,
// or returns false at the end of the block. A failure sets status above 0
// (after its own message) and returns false.
using BlockWalk = std::function<bool(BlockElement& element, int32_t& status)>;

// How a device numbers its layers in the codes of the layer table.
enum class LayerNumbers {
    Dxf,      // file number, two characters right-justified (" 1", "12")
    Dgn,      // DGN level, the same form
    ArcView,  // layer number with two digits ("01", "12")
};

// Fills the drawing state's layer table from the graphic block: layer 1 is
// "coordinates" (German "koordinaten"), not written when noCoordinates is
// set or the coordinate-frame mode says so; every further layer name of
// the block in order of appearance (names beginning with ESC are settings,
// not layers); elements without a layer name go to the layer "tlvself"
// (elements whose text is "i" excepted). The layer is only listed here (a
// map's frame without a layer name makes it too, and the frame is drawn on
// the coordinates layer or not at all): its message comes when an element
// is written onto it (sayObjectsWithoutLayer). A 51st name is dropped with the message "More than 50
// layers found" once per call. The layers written are then numbered in
// table order; a layer hidden in the screen's layer list is not written.
// The screen's layer list is emptied. A failure of the walk ends with the
// caller's name on the traceback and the walk's status.
void collectPlotLayers(bool noCoordinates, LayerNumbers numbers, const BlockWalk& walk, std::string_view caller,
                       int32_t& status);

// The name of the coordinates layer in the language of the installation.
std::string coordinatesLayerName();

// "Objects without layer found. They are written to layer tlvself."
// (German "Objekte ohne Layer gefunden. Diese werden Layer tlvself
// zugeordnet."), the first time in the program run that an element goes
// onto the layer "tlvself".
void sayObjectsWithoutLayer();

// Forgets that the message on elements without layer was shown (tests).
void resetPlotLayers();

}  // namespace PLOTDEV
