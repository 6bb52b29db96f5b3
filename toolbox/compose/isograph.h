// The one entry through which the tool box shows a graphic held in the
// graphic block (isoxgraf, isoygraf): it reads the graphic's comment lines
// and its frame element, decides the plot kind, prepares what the viewer
// of that kind needs (extents, axis ranges and steps, labels, the time
// origin) and the shared plot state (device 2, graphic type code, vertical
// exaggeration, graphic title), and runs the viewer loop. It draws nothing
// itself.
//
// Plot kinds: K map, C vertical section (a "*cut:" line), G time graph with
// a second value axis ("*zdim:"), P time graph ("*tdim:"), D diagram
// ("*xdim:"). The kinds are independent flags: a block whose lines set
// more than one of C, G, P, D runs those viewers one after another, in the
// order K, C, G, P, D.
//
// The viewer loops belong to the display layer above; it fills the hooks
// of viewerServices() when the program starts. A hook left empty reports
// that the viewer of its kind is not available (GRAPHIK 310).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace COMPOSE {

// What a viewer receives: the graphic block and its point buffers, the
// caller's scratch arrays, and the values prepared from the graphic's
// comment lines and frame element (the viewer may change them; they keep
// their last contents until the next graphic is shown).
struct GraphicView {
    std::string name;                 // graphic file name, 256 characters
    std::span<double> pointsX, pointsY;  // point buffers of 32767 doubles each
    std::span<double> blockX, blockY;    // isoxgraf, isoygraf
    int32_t capacity = 0;                // slots of the graphic block
    std::span<double> scratch1, scratch2;
    int32_t scratchLength = 0;

    std::string sectionTitle = std::string(150, ' ');
    std::string xLabel = std::string(32, ' ');
    std::string yLabel = std::string(32, ' ');
    std::string zLabel = std::string(32, ' ');
    std::string timeUnit = std::string(4, ' ');
    std::string dateText = std::string(10, ' ');
    double timeOrigin = 0.0;            // seconds, 1 January 1900 = 86400
    float exaggeration = 1.0f;
    float firstMin = 0.0f, firstMax = 0.0f, firstStep = 0.0f;  // time or x axis
    float valueMin = 0.0f, valueMax = 0.0f, valueStep = 0.0f;  // y axis
    float secondMin = 1.0e38f, secondMax = -1.0e38f, secondStep = 0.0f;  // second value axis
};

// The viewer loops of the display layer (empty: not available).
struct ViewerServices {
    void (*map)(GraphicView& view, int32_t& status) = nullptr;          // ISOSCHAU
    void (*section)(GraphicView& view, int32_t& status) = nullptr;      // ISOSCHAC
    void (*timeGraph)(GraphicView& view, int32_t& status) = nullptr;    // ISOSCHAG
    void (*timePlot)(GraphicView& view, int32_t& status) = nullptr;     // ISOSCHAP
    void (*diagram)(GraphicView& view, int32_t& status) = nullptr;      // ISOSCHAD
};
ViewerServices& viewerServices();

// The values prepared for the last graphic shown.
GraphicView& lastView();

// The points of one element the viewers handle at most.
constexpr int32_t kViewerPoints = 32767;

// Shows the graphic of the graphic block; returns when the user leaves the
// viewer. scratch1 and scratch2 (scratchLength doubles each) go to the
// viewer unchanged. status 0, or positive after a failure ("isograph" on
// the traceback): the graphic block not defined (REFOPN 14) or without an
// address, no block level free, too little room for the point buffers
// (GRAPHIK 10), a damaged block, a viewer's failure or a viewer that is
// not available (GRAPHIK 310). The work-area block "isograph" is closed on
// every return.
void ISOGRAPH(std::span<double> scratch1, std::span<double> scratch2, int32_t scratchLength, int32_t& status);

// The hooks and the prepared values to their start state.
void resetViewerServices();

}  // namespace COMPOSE
