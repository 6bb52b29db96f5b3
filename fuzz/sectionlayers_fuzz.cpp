// The drawing codes of a section's layers and classes on a code file of
// the input's bytes: the first byte chooses the layer file "proj.mg"
// (below 128; the main grid's layer count is the byte modulo 101, up to
// one beyond the table) or the class file "proj.ith", the rest is the
// file in the project's folder "isoline".
//
// Properties: no sanitizer report and no hang; the read ends with status 0
// or a positive status after its message; the file keeps its bytes (one
// that cannot be read is kept as the user left it) and nothing is written
// outside the project; every code taken is a default's or one of the file.
#include "toolbox_fuzz_support.h"
#include "toolbox/tools/sections/cutencod.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const uint32_t first = FUZZ::take(data, size, 1);
    const bool classes = first >= 128;
    const std::filesystem::path folder = FUZZ::folder() / "isoline";
    std::filesystem::create_directories(folder);
    const std::string prefix = folder.string() + "/";
    const std::string file = SECTIONS::encodingFile(prefix, "proj", 0, classes, 1);
    FUZZ::writeFile(file, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    int32_t status = 0;
    if (classes) {
        std::array<SECTIONS::Encoding, 100> codes{};
        const std::vector<int32_t> modelClasses = {1, 2, 7, 30, 100};
        SECTIONS::classEncodings(prefix, "proj", codes, modelClasses, status);
    } else {
        SECTIONS::SectionGrid grid;
        SECTIONS::resetEncodings();
        SECTIONS::layerEncodings(prefix, "proj", static_cast<int32_t>(first % 101), grid, 1, status);
    }
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
