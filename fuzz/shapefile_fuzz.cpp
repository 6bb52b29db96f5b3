// The shapefile import on a shapefile of the input's bytes: the first two
// bytes give the length of the index file ("map.shx") that follows them,
// the rest is the main file ("map.shp"); its attribute table ("map.dbf")
// is a fixed one of 64 records with the fields of the direct mode (icol,
// ityp, id, iart, text, layer, lz), so that no question is asked.
//
// Properties: no sanitizer report and no hang; the import ends with status
// 0 or a positive status after its message; no input file changes and
// nothing is written outside the project; the line file written holds
// only coordinates a map can hold (a NaN or a 1e308 of a header box or a
// point is refused, naming the record).
#include "toolbox_fuzz_support.h"
#include "toolbox/tools/gis/shptolin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const size_t indexLength = std::min<size_t>(FUZZ::take(data, size, 2), size);
    FUZZ::writeFile(FUZZ::folder() / "map.shx", data, indexLength);
    data += indexLength;
    size -= indexLength;
    FUZZ::writeFile(FUZZ::folder() / "map.shp", data, size);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 64; ++r)
        rows.push_back({std::to_string(r % 90), "1", "1", "0", "text " + std::to_string(r), r < 32 ? "a" : "b", ""});
    FUZZ::writeFile(FUZZ::folder() / "map.dbf",
                    FUZZ::dbaseTable({{"icol", 3}, {"ityp", 3}, {"id", 3}, {"iart", 3}, {"text", 20}, {"layer", 10},
                                      {"lz", 1}},
                                     rows));
    const auto before = FUZZ::filesBelow(FUZZ::folder());

    const std::filesystem::path out = FUZZ::folder() / "map.lin";
    double x0 = 1.0e38, x1 = -1.0e38, y0 = 1.0e38, y1 = -1.0e38;
    int32_t nulls = 0, status = 0;
    SHPIMPORT::SHPTOLINU((FUZZ::folder() / "map.shp").string(), out.string(), "map", false, x0, x1, y0, y1, nulls,
                         status);
    FUZZ::checkLineImport(before, status, out);
    FUZZ::endToolboxInput();
    return 0;
}
