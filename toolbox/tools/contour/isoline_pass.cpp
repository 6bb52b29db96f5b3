// The construction and the save stage called with one pass of the contour
// pipeline.
#include "isoipr.h"
#include "isoline.h"
#include "isosave.h"

namespace GEOISOL {

void constructionPass(PassState& pass, int32_t& status) {
    status = 0;
    if (pass.options == nullptr || pass.layers == nullptr) {
        status = 1;
        return;
    }
    // The map's colour and areas switch are its own: the options stay.
    int32_t lineColour = pass.options->lineColour;
    bool areas = pass.options->isoAreas;
    ISOLINE(pass, lineColour, areas, status);
}

void savePass(PassState& pass, int32_t& status) {
    MapHandOver map;
    map.fieldName = pass.fieldName;
    map.secondName = pass.secondName;
    map.xmin = pass.xmin, map.xmax = pass.xmax, map.ymin = pass.ymin, map.ymax = pass.ymax;
    map.display1 = pass.work1;
    map.display2 = pass.work2;
    map.display3 = pass.workLength;
    map.nodeValues = pass.nodeValues;
    map.nodeMarks = pass.nodeMarks;
    map.nx = pass.nx, map.ny = pass.ny;
    map.xlines = pass.xlines, map.ylines = pass.ylines;
    map.elementKeys = pass.keys;
    map.elementGeometry = pass.geometry;
    map.layerTable = pass.layers;
    map.descending = pass.descending;
    map.chosenLayer = pass.chosenLayer;
    map.chunk1 = pass.chunk1, map.chunk2 = pass.chunk2;
    map.layerPath = pass.layerPath;
    ISOIPRSAVE(map, status);
}

}  // namespace GEOISOL
