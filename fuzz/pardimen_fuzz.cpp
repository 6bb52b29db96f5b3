// The dimensions of a parameter table (PARDIMEN, and PARDIM8 with the grid
// lines) on a table of the input's bytes ("projpar0.dbf"), read from its
// last record and, with the lines, from the records of the first row and
// column.
//
// Properties: no sanitizer report and no hang; the reads end with status 0
// or a positive status after their message; the table keeps its bytes and
// nothing is written outside the project; dimensions handed out with
// status 0 describe a grid (at least one column, row and layer): a damaged
// last record never gives negative dimensions with status 0.
#include "toolbox_fuzz_support.h"
#include "toolbox/tools/parameters/parafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const std::filesystem::path table = FUZZ::folder() / "projpar0.dbf";
    FUZZ::writeFile(table, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    int32_t ni = 0, nj = 0, nl = 0, magnifier = 0, status = 0;
    PARAFILE::PARDIMEN(table.string(), ni, nj, nl, magnifier, status);
    FUZZ_CHECK(status >= 0);
    if (status == 0) FUZZ_CHECK(ni >= 1 && nj >= 1 && nl >= 1);
    std::vector<double> x(1001), y(1001);
    int32_t status8 = 0;
    PARAFILE::PARDIM8(table.string(), x, y, ni, nj, nl, magnifier, status8);
    FUZZ_CHECK(status8 >= 0);
    if (status8 == 0) FUZZ_CHECK(ni >= 1 && nj >= 1 && nl >= 1 && ni + 1 <= 1001 && nj + 1 <= 1001);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr)
        std::fprintf(stderr, "status %d %d: %d %d %d\n", status, status8, ni, nj, nl);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
