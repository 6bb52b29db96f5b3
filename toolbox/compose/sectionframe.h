// The frame of a vertical section page: distance labels along the bottom
// and the top edge of the plan window, elevation labels along the left and
// the right edge, and the grid lines across the section.
//
// In a section the world x is the distance along the section line and the
// world y the elevation times the vertical exaggeration e: distance labels
// show x, elevation labels y / e at their world positions. No coordinate
// offset and no datum transformation take part. As on maps, the graphic
// type code (LAYERS.gridState) decides: 1 labels and grid lines, 2 labels
// only, 3 nothing; codes 1 and 2 rebuild the page state's grid-line store.
// Grid lines inside the section are dashed in colour 9, lines on an edge
// of the plan window solid in colour 1.
#pragma once

#include <cstdint>

namespace COMPOSE {

// Draws the frame of the section page on the plan window with the vertical
// exaggeration at the page scale (above 1:5000 a kilometre grid of
// distances, else a round tick step). status 0; positive after its message
// when the exaggeration (GRAPHIK 330) or the scale (GRAPHIK 320) is not
// positive ("graframc"), before anything is drawn.
void GRAFRAMC(double xmin, double xmax, double ymin, double ymax, float exaggeration, int32_t scale,
              int32_t& status);

}  // namespace COMPOSE
