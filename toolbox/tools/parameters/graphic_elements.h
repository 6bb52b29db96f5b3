// The elements of a line graphics file that the parameter tools turn into
// table values: read once, whole, before any table is touched, so that a
// graphic that is missing or cannot be read refuses the run and leaves
// every table as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/util/tlv_areas.h"

namespace TLV {

struct GraphicElement {
    int32_t kind = 0, pen = 0, colour = 0, type = 0;
    float value = 0.0f;
    std::string text;   // 32 characters
    std::string layer;  // the layer the element was read in (32 characters)
    double cut = 1.0;   // the vertical exaggeration in force for the element
    std::vector<double> x, y;
    TLV::AreaHoles holes;  // an area's holes (tlv_areas.h)
};

// Reads the elements of the kinds wanted from the file through the tool
// box's reader, the points of one element at a time in the buffers x, y
// (the graphic block's arrays). The hole lines that follow an area are its
// holes (tlv_areas.h), never elements of their own. A file that does not exist: TLVTOOLS 380
// with its name; a read error: the reader's message (GRAPHIK 20). Both
// with the routine on the traceback and status 1; every file is closed
// afterwards.
bool readGraphicElements(const std::string& file, std::span<const int32_t> kinds, std::span<double> x,
                         std::span<double> y, std::vector<GraphicElement>& elements, std::string_view routine,
                         int32_t& status);

// The bounding box of the points; false when it has no width or no height.
bool elementBox(const GraphicElement& e, double& xmin, double& xmax, double& ymin, double& ymax);

}  // namespace TLV
