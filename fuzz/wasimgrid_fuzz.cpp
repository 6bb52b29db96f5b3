// WaSiM grid files of either form: the bytes are the file. A grid that is
// read holds exactly its header's cells in its named array.
#include "foundation/register/arrays.h"
#include "fuzz_support.h"
#include "engine/coupling/wasim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(true);
    const std::string file = (FUZZ::folder() / "grid.grd").string();
    FUZZ::writeFile(file, data, size);
    WASIM::Geometry g;
    int32_t status = 0;
    WASIM::WASGRDRD(file, ARR::waszone, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    if (status == 0) {
        int32_t index = MEMNR(ARR::waszone);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        FUZZ_CHECK(status == 0 && d1 == g.ncols && d2 == g.nrows);
    }
    status = 0;
    WASIM::WASGRDIM(file, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    return 0;
}
