// The model dimensions of the mining progress, from the project's one
// grid-description loader.
#include "foundation/base/caterror.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tgbforts.h"

namespace MINING {

void TGBFDIM(std::string_view folder1, std::string_view folder2, std::string_view model, std::string& partable,
             int32_t& nx, int32_t& ny, int32_t& nz, int32_t& status) {
    GRID::GEOPDIM(folder1, folder2, model, true, partable, status);
    const GRID::GridDescription& d = GRID::gridDescription();
    nx = d.m;
    ny = d.n;
    nz = d.l;
    if (status > 0) CATERR("tgbfdim");
}

}  // namespace MINING
