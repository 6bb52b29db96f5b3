// The model grid in the plan of the mining progress: the parameter maps'
// grid drawing over all layers.
#include "foundation/base/caterror.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "tgbforts.h"

namespace MINING {

void TGBFGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, int32_t& status) {
    int32_t cells = 0;
    SAVEDMAPS::GEOPGIT(xs, ys, capacity, position, xmin, xmax, ymin, ymax, allLayers(), cells, status);
    if (status > 0) CATERR("tgbfgit");
}

}  // namespace MINING
