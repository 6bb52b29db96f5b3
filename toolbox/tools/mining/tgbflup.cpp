// The magnifiers and grid lines of the mining progress, from the project's
// one grid-description loader, and the coverage test of the parameter maps
// over all layers.
#include "foundation/base/caterror.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tgbforts.h"

namespace MINING {

const SAVEDMAPS::LayerFlags& allLayers() {
    static const SAVEDMAPS::LayerFlags flags = [] {
        SAVEDMAPS::LayerFlags f;
        for (int32_t g = 0; g < kGrids; ++g)
            for (int32_t l = 1; l <= SAVEDMAPS::LayerFlags::kLayers; ++l) f.set(g, l);
        return f;
    }();
    return flags;
}

void TGBFLUP(std::string_view folder1, std::string_view folder2, std::string_view model, std::string& partable,
             int32_t& status) {
    GRID::GEOPLUP(folder1, folder2, model, true, partable, status);
    if (status > 0) CATERR("tgbflup");
}

bool TGBFOTHR(int32_t g, double x, double y) {
    return SAVEDMAPS::GEOPOTHR(g, x, y, allLayers());
}

}  // namespace MINING
