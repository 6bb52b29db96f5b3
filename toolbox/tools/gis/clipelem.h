// The rules by which one clipping pass sorts each element of a line
// graphics file into the inside, the outside or the error file of one
// cut-out area (see tlvclip.h for the tool and the pass).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolbox/util/clipper_wrapper.h"
#include "toolbox/util/tlv_areas.h"
#include "tlvclip.h"

namespace GIS {

// One element as the reader gave it, with the layer in effect; an area
// with the holes that followed it in the file (tlv_areas.h).
struct ClipElement {
    int32_t np = 0, pen = 0;
    float value = 0.0f;
    int32_t colour = 0, style = 0, kind = 0;
    std::string text, layer;
    TLV::AreaHoles holes;
};

// The cut-out area of a pass: its closed outer ring, the closed rings of
// its holes and the outer ring's box.
struct ClipArea {
    std::span<const double> x, y;
    int32_t m = 0;
    std::vector<std::span<const double>> holeX, holeY;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // Whether the point lies in the area: in the outer ring (its boundary
    // included) and in no hole (a hole's boundary belongs to the area).
    bool contains(double px, double py) const;
};

// The files and flags of one pass.
struct ClipPass {
    std::string inside, outside, error;          // this pass's file names
    std::string layerIn, layerOut;               // layers last written there
    bool insideWritten = false, outsideWritten = false, errorWritten = false, lastPassOutside = false;
    bool insideOpen = false;                     // the inside file got the frame of a ".lin" file
};

// Writes an element unchanged to the inside (which 0) or the outside
// (which 1) file of the pass, a layer element first when the layer differs
// from the one last written there; sets the pass flags.
void writeClipped(int32_t which, const ClipElement& e, int32_t np, std::span<const double> x,
                  std::span<const double> y, ClipPass& pass, int32_t& status);

// Sorts the element (points in arrays.elementX, elementY) into the files of
// the pass. An area is cut together with its holes, and every area of a
// result is written with the holes that lie in it right after it. A capacity exceeded or a writer's failure: its message, a
// positive status ("clipelem" on the traceback).
void CLIPELEM(ClipElement& e, const ClipArea& area, CLIPPER_WRAPPER::CLIPPER& clipper, const ClipArrays& arrays,
              ClipPass& pass, int32_t& status);

// Drops every point within |dx| + |dy| < tolerance of the point before it,
// that point taken after its own test (so a point after a dropped one
// stays); returns the points left.
int32_t dropNearDuplicates(std::span<double> x, std::span<double> y, int32_t n, double tolerance);

// Shows a failure of the clip tool in an error box titled "Tlvclip" and
// sets status 1.
void clipFailure(const std::string& english, const std::string& german, int32_t& status);

}  // namespace GIS
