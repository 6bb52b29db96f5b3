// The ArcView text device (device number 1 of the drawing interface): it
// draws nothing, but writes every object of a redrawn map or section as a
// text record into the .arc files of its layer, one file per kind of
// object: lines ("l"), areas ("g") and points ("p"). The shapefile export
// turns these files into shapefiles.
//
// An export runs GRVLAYER (the layer table from the graphic block), opens
// the device (GRVOPIWS through the drawing interface), redraws the graphic
// and closes the device (GRVSTP). A layer's files are started at its first
// object; every file is written beside its target and put in place by
// GRVSTP, so that a plot that failed (device status not 0) leaves no .arc
// file half written and none of the files it would have replaced changed.
//
// File names, from the plot file name without its four last characters
// (the base name, plan for plan.arc), NN the layer's number in the layer
// table's codes:
//   lines   base NN "l.arc"  or, with extended names, base layer "_l.arc"
//   areas   base NN "g.arc"  or base layer "_g.arc"
//   points  only with extended names: base layer "_p.arc"
// (layer: the layer name with characters unfit for file names replaced).
//
// Record layout (every line ends with CR LF): one header line per object,
// then one coordinate line per point.
//   header, columns  1-5 point count, 6-10 ID (lines and points: the line
//     width class; areas: the fill pattern), 11-23 Z (the value, as
//     1.00000E+00; an unlabelled area of the layer "mgwl" whose text holds
//     a colon: the model layer number as an integer), 24-28 ICOL (colour
//     number), 29-33 ITYP (lines 1, areas the fill mode, points the symbol
//     number), 34-38 IART (0 line, 1 area, 2 point), 39 blank, 40-71 TEXT,
//     72 LZ ("T" with labelling, else "F"), 73-104 the layer name (areas
//     and labelled objects all 32 characters, else without trailing
//     blanks); a labelled object goes on with 105-115 X and 116-126 Y of
//     its label (3 decimals), 127-142 PNAME, then its attribute texts
//     (lines and areas: the first two 32 characters each, the others 16;
//     points: 32 each; at most 20);
//   coordinate line: x in columns 1-11, y in 12-23, 3 decimals each (a
//     point writes 7 blanks more).
// Every field has fixed columns: a coordinate that does not fit its
// columns at 3 decimals goes in with fewer, then in exponent form
// (NUMBERFIT::fixedOrExponent), which the conversion reads; a count or
// code that does not fit, or a value that is not a number, refuses the
// plot with a message naming the file, instead of a field of asterisks
// that the conversion cannot read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot_layers.h"
#include "plot_output.h"

namespace PLOTDEV {

// The settings of the shapefile export that the device reads.
struct ArcViewSettings {
    bool extendedNames = false;  // layer names in the file names (else the layer numbers)
    bool labelling = false;      // LZ of every object
    // The file the export writes (its shapefiles beside it): the plot's
    // file line names it, not the device's text files in the temporary
    // folder; empty: the plot file as opened.
    std::string outputFile;
};

// The values that describe the object about to be written; the display
// loop and the device's own operations set them, the writers read them.
struct ArcObject {
    int32_t colour = 1;
    int32_t fillPattern = 0;
    int32_t fillMode = 0;
    int32_t symbol = 0;
    double value = -1.0e38;  // -1e38: no value
    int32_t modelLayer = 0;
    std::string text = std::string(32, ' ');       // 32 characters, or a longer text whole
    std::string labelName = std::string(16, ' ');  // not blank: a labelled object ("*dummy*": blank PNAME)
    double labelX = 0.0, labelY = 0.0;
    std::vector<std::string> attributes;  // of a labelled object
};

// The line ahead of an object's header that holds its text whole where it
// is longer than the header's 32 columns.
inline constexpr std::string_view kWholeTextTag = "*text: ";

// Kinds of objects and files.
constexpr int32_t kArcLines = 1;
constexpr int32_t kArcAreas = 2;
constexpr int32_t kArcPoints = 3;

struct ArcViewDevice {
    static constexpr int32_t kLayers = 50;
    static constexpr int32_t kMostAttributes = 20;
    // 0; 1 after the layer collection failed; 4 after a file could not be
    // opened, written or put in place, or a value did not fit its field.
    int32_t status = 0;
    std::string baseName;
    // Per layer and kind (index kind - 1): the file while it is written,
    // its path, whether it was started (kept after GRVSTP, so that the
    // conversion knows which files exist), whether a labelled object was
    // written, the objects written and the most attribute texts of one
    // labelled object.
    struct LayerFiles {
        std::array<std::unique_ptr<PlotOutput>, 3> files;
        std::array<std::string, 3> paths;
        std::array<bool, 3> inUse{};
        std::array<bool, 3> labelled{};
        std::array<int32_t, 3> objects{};
        std::array<int32_t, 3> mostAttributes{};
        bool observationWells = false;  // a labelled point of the observation wells' layer
    };
    std::array<LayerFiles, kLayers> layers;
    double xmin = 1.0e38, xmax = -1.0e38, ymin = 1.0e38, ymax = -1.0e38;
    ArcObject object;
    bool refusalShown = false;  // the message on a failed file or field, once per plot
    bool open = false;          // between GRVOPIWS and GRVSTP: a plot is being written
};

extern ArcViewSettings ARCSET;
extern ArcViewDevice ARCDEV;

// The layer table from the graphic block (the coordinates layer first; see
// collectPlotLayers), the layers numbered "01" ... for ArcView, and the
// file markers and counts of every layer cleared. A failure of the walk
// sets the device status to 1 and returns its status with "grvlayer" on
// the traceback.
void GRVLAYER(const BlockWalk& walk, int32_t& status);
void GRVOPIWS(int32_t flag, int32_t& status);
void GRVSTP();
// The path of the file of a kind of the layer (1-based), as the device
// names it (empty for points without extended names).
std::string arcFilePath(int32_t kind, int32_t layer);

// Writes one object of the kind with the n points into the file of the
// current layer, with the object attributes (the steps that every writing
// operation shares). Nothing while the device status is not 0, no layer is
// current or the current layer is not written.
void writeArcObject(int32_t kind, std::span<const double> x, std::span<const double> y, int32_t n);

void GRVCOL(int32_t colour);
void GRVLPW(float width);
void GRVTXTH(float height);
void GRVTXTDT(std::string_view in, std::string& out);
void GRVPL(int32_t n, std::span<const double> x, std::span<const double> y);
void GRVPLU(int32_t n, std::span<const double> x, std::span<const double> y);
void GRVPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t pattern,
            int32_t mode);
void GRVPG(int32_t n, std::span<const double> x, std::span<const double> y);
void GRVFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t mode);
void GRVPP(double x, double y);
void GRVMAR(double x, double y, int32_t kind, int32_t colour);
void GRVSYMB(double x, double y, int32_t symbol, float size, int32_t colour);
void GRVTXT(double x, double y, float height, float width, float angle, char c, int32_t colour);
void GRVTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);
void GRVPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour);
void GRVPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour);

void resetArcView();
// Forgets that the message on raster images was shown (tests).
void resetArcViewRaster();

}  // namespace PLOTDEV
