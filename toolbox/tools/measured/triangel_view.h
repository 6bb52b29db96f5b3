// The triangle view at the end of a triangulation: the triangles, the
// measured points and the constraint lines written as the temporary layer
// files <geotmp>/<name>.lin, .peg and .bln, shown in the map display loop
// and offered for saving. After a triangulation that had to cross a
// constraint the view comes without asking, with the failing edge and the
// refused points marked and named, and the run ends with ORVANTIE 220.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "triangel.h"

namespace TLV {

// What the view reads of a run: the call (corners as point indices), the
// local point set and the constraint segments of the last outer contour
// (pairs of local indices, the perturbation and river segments from their
// first positions on), the refused points (local indices) and the number
// of outer contours triangulated.
struct TriangleViewData {
    TriangulationCall& call;
    const std::vector<int32_t>& localNumber;
    const std::vector<double>& localX;
    const std::vector<double>& localY;
    const std::vector<int32_t>& segments;
    int32_t perturbationAt = 0, riverAt = 0;
    const std::vector<int32_t>& rejected;
    int32_t outerContours = 0;
};

// Writes the layers and shows them (status as for TRIANGEL).
void TRIANGLEVIEW(TriangleViewData& data, int32_t& status);

// The layer files alone: false after a failure (status 1, "triangel").
bool writeTriangleLayers(TriangleViewData& data, int32_t& status);

}  // namespace TLV
