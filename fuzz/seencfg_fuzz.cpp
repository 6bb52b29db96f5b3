// The lake configuration readers of the contour map tool on a file of the
// input's bytes: the first byte chooses "seen.cfg" (below 128; the model's
// layer count is the byte modulo 12) or "seen_isoth.cfg" (the map's themes
// 1, 2, 5 and 9), the rest is the file; the map's label is a date of
// 2020, so that dated lake lines are chosen among.
//
// Properties: no sanitizer report and no hang; the read ends with status 0
// or a positive status after its message; the file keeps its bytes and
// nothing is written outside the project; every lake type taken is one of
// 1 to 4 (0 where a theme is left out): a type -1 or 2^31 - 1 is refused,
// naming the lake and the file.
#include "toolbox_fuzz_support.h"
#include "toolbox/tools/contour/seencfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const uint32_t first = FUZZ::take(data, size, 1);
    const bool themes = first >= 128;
    const std::filesystem::path file = FUZZ::folder() / (themes ? "seen_isoth.cfg" : "seen.cfg");
    FUZZ::writeFile(file, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    GEOISOL::resetLakeTypes();
    bool exists = false;
    int32_t status = 0;
    const std::string label = "h_202006.15";
    if (themes) {
        const std::vector<int32_t> jobThemes = {1, 2, 5, 9};
        int32_t count = static_cast<int32_t>(jobThemes.size());
        GEOISOL::SEENCFG_ISOTH_RD(file.string(), exists, label, jobThemes, count, status);
        FUZZ_CHECK(count >= 0 && count <= static_cast<int32_t>(jobThemes.size()));
    } else {
        GEOISOL::SEENCFG_RD(file.string(), exists, label, static_cast<int32_t>(first % 12), status);
    }
    FUZZ_CHECK(status >= 0);
    FUZZ_CHECK(exists);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    if (status == 0)
        for (const int32_t type : GEOISOL::LAKE_TYPES.types) FUZZ_CHECK(type >= 0 && type <= 4);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
