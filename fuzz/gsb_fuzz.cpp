// NTv2 grid-shift files: the bytes are the file. A load that succeeds is
// followed by the forward and inverse shift of points inside, on the edges
// of and around its first grid, which must stay within the grid's arrays.
#include "fuzz_support.h"
#include "foundation/numerics/kootrans.h"
#include "foundation/numerics/ntv2_methods.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    NTV2_METHODS::reset();
    const std::string file = (FUZZ::folder() / "grid.gsb").string();
    FUZZ::writeFile(file, data, size);
    int32_t status = 0;
    KOOTRANS::INIT_VARS(file, status);
    if (status != 0 || NTV2_METHODS::NTV2.grids.empty()) return 0;
    const NTV2_METHODS::T_NTV2_REC& g = NTV2_METHODS::NTV2.grids.front();
    const double lats[] = {g.south, g.north, (g.south + g.north) / 2, g.north + g.latSpacing / 2, g.south - 1e-9};
    const double lons[] = {g.west, g.east, (g.west + g.east) / 2, g.east + g.lonSpacing / 2, g.west - 1e-9};
    for (double lat : lats) {
        for (double lon : lons) {
            double b = lat, l = lon;
            KOOTRANS::GK2UTM(b, l, status);
            KOOTRANS::UTM2GK(b, l, status);
        }
    }
    return 0;
}
