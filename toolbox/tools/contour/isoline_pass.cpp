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
    const OPTDLG::IsolineSettings& o = *pass.options;
    int32_t lineColour = o.lineColour;
    bool areas = o.isoAreas;
    const std::array<int32_t, 2> dry = {pass.dryAreaSwitch ? 1 : 0, pass.chosenLayer};
    ISOLINE(pass.unit, pass.keys, pass.geometry, pass.nodeValues, pass.nx, pass.ny, pass.nodeMarks, pass.xlines,
            pass.ylines, pass.layerSelector, pass.perturbX, pass.perturbY, pass.values, pass.headMap, pass.gaugeSum,
            pass.fieldName, pass.tag, pass.densityComponent, *pass.layers, pass.valueFactor, pass.work1, pass.work2,
            pass.workLength, lineColour, o.arrowColour, dry, o.lineWidth, o.measuredValues, o.database,
            o.wellInterval, o.wellTolerance, o.selectedRivers, o.allRivers, o.arrowLength, o.arrowSpacing,
            o.topography, o.labelLegend, o.contourLines, areas, pass.themesPresent, o.velocityKind, pass.descending,
            pass.firstLayer, pass.lastLayer, pass.perturbationsDrawn, o.perturbationColour, o.wellsWithoutValues,
            status);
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
