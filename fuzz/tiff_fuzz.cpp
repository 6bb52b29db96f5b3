// The raster import (a bilevel TIFF with its world file) on files of the
// input's bytes: the first byte gives the length of the world file that
// follows it ("map.tfw"; 0: none), the rest is the TIFF ("map.tif"). The
// import writes map.lin and map.top (or map.lin alone without a world
// file); every question takes its default answer.
//
// Properties: no sanitizer report and no hang; the import ends with status
// 0 or a positive status after its message; neither input file changes and
// nothing is written outside the project; a line file written holds only
// coordinates a map can hold (no world-file origin of 1e308 or pixel of
// 4.3e9 gets through to it).
#include "toolbox_fuzz_support.h"
#include "toolbox/tools/gis/tiftolin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const size_t worldLength = std::min<size_t>(FUZZ::take(data, size, 1), size);
    const std::string world(reinterpret_cast<const char*>(data), worldLength);
    data += worldLength;
    size -= worldLength;
    const std::filesystem::path tif = FUZZ::folder() / "map.tif";
    FUZZ::writeFile(tif, data, size);
    if (worldLength > 0) FUZZ::writeFile(FUZZ::folder() / "map.tfw", world);
    const auto before = FUZZ::filesBelow(FUZZ::folder());

    std::string input = tif.string();
    const std::string output = (FUZZ::folder() / "map.lin").string();
    std::vector<double> x(4000), y(4000);
    int32_t status = 0;
    TIFFMOD::TIFTOLIN(input, output, x, y, status);
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    // What was written reads back with coordinates of a map.
    if (status == 0)
        for (const char* name : {"map.lin", "map.top"}) FUZZ_CHECK(FUZZ::lineFileCoordinatesUsable(FUZZ::folder() / name));
    FUZZ::endToolboxInput();
    return 0;
}
