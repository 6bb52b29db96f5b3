// The model grid in the plan of the mining progress: the parameter maps'
// grid drawing over all layers, with the global grid's outer lines (width
// 4, colour 1) in the layer of the magnifiers' outlines, "locale grid
// refinement" (German "lupe").
#include "foundation/base/caterror.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "tgbforts.h"

namespace MINING {

void TGBFGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, int32_t& status) {
    int32_t cells = 0;
    const SAVEDMAPS::GridStyle style{.globalOutline = true, .outlineLayer = "locale grid refinement"};
    SAVEDMAPS::GEOPGIT(xs, ys, capacity, position, xmin, xmax, ymin, ymax, allLayers(), style, cells, status);
    if (status > 0) CATERR("tgbfgit");
}

}  // namespace MINING
