// The DXF device (device number 6 of the drawing interface): DXF Release 12
// text files, one per layer of the drawing.
//
// GRDLAYER fills the layer table from the graphic block and numbers the
// layers written; each layer written gets a file of its own, named after
// the plot file with the layer's two-digit file number (plan01.dxf,
// plan02.dxf for the plot file plan.dxf), created when its first entity is
// written. Every layer file holds the same header (HEADER with the limits,
// TABLES with the line types CONTINUOUS and DASHED and the layer "0", the
// start of ENTITIES), the entities of its layer and "0 ENDSEC 0 EOF". The
// layer listing beside them (opened by the export of a map or section)
// names the file of each layer and ends with the scale and the count of
// fills written as closed polygons. All files are written beside their
// targets and put in place by GRDSTP; after a failure none of them is.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot_layers.h"
#include "plot_output.h"

namespace PLOTDEV {

// The DXF settings of the export (dxf.cfg and its dialog).
struct DxfSettings {
    bool closedPolygons = false;        // fills as closed polylines ("areas as closed polygons")
    bool closedPolygonSetting = false;  // the same line as read from the settings file
    bool standardLayerNames = false;    // group 8 by the DXF standard
    bool contourLabels = true;          // "label contour lines"
    float widthRatio = 0.8571428f;      // character width / height
};

struct DxfDevice {
    int32_t status = 0;  // 0; 4 after a failed conversion or listing line; 20 after a failed file
    std::string baseName;
    std::vector<std::string> headerCoordinates, headerStandard;  // 112 lines each
    std::map<std::string, std::unique_ptr<PlotOutput>> files;   // by layer code
    std::map<std::string, std::string> fileNames;               // by file number ("01", ...)
    // By layer code: the file's header, its groups after the header and
    // the layer names its entities carry in the order met, written at the
    // close, so that the LAYER table of the header lists every layer the
    // file uses.
    std::map<std::string, std::vector<std::string>> headers, bodies, layerNames;
    PlotOutput listing;                                          // the layer listing, when open
    int32_t elementClass = 0;  // 0 ordinary, 1 coordinates layer, 2 frame
    double elevation = 0.0;
    int32_t colour = 1;      // colour number 1..90
    int32_t dxfColour = 18;  // its DXF colour number
    int32_t widthIndex = 0;
    float lineWidth = 0.0f;  // groups 40 and 41 of polylines, world units
    int32_t fillStyle = 0;
    int32_t hatchCode = 0;
    int32_t closedPolygonCount = 0;
    int32_t areaCount = 0;
};

extern DxfSettings DXFSET;
extern DxfDevice DXFDEV;

// Opens the layer listing of a map or section export (the plot file name
// with "inf" for its extension) and writes the heading lines; false when it
// cannot be created.
bool openDxfListing(std::string_view name, std::span<const std::string> heading);

void GRDLAYER(bool noCoordinates, const BlockWalk& walk, int32_t& status);
void GRDOPIWS(int32_t flag, int32_t& status);
void GRDSTP();
void GRDSETCL();
void GRDWRTT(int32_t code, std::string_view text);
void GRDWRTD(int32_t code, double value);
void GRDWRTI(int32_t code, int32_t value);
void GRDWRTR(int32_t code, float value);
std::string GRDENCOD(float value);
std::string GRDENCOD8(double value);

void GRDCOL(int32_t colour);
void GRDLPW(float width);
void GRDTXTH(float height);
void GRDTXTDT(std::string_view in, std::string& out);
void GRDPL(int32_t n, std::span<const double> x, std::span<const double> y);
void GRDPLU(int32_t n, std::span<const double> x, std::span<const double> y);
void GRDPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t hatch);
void GRDFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t hatch);
void GRDMAR(double x, double y, int32_t kind, int32_t colour);
void GRDSYMB(double x, double y, int32_t symbol, float size, int32_t colour);
void GRDTXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
void GRDTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);
void GRDPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
void GRDPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);

// The DXF colour number of a colour number 1..90.
int32_t dxfColour(int32_t colour);
void resetDxf();
// Forgets that the message on raster images was shown (tests).
void resetDxfRaster();

}  // namespace PLOTDEV
