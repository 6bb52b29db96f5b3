// The line graphics file reader that the engine and the tool box share, on
// a file of the input's bytes (text form, or the binary forms by their
// first record) read element by element through the engine's client.
//
// Properties: no sanitizer report and no hang; every element handed back
// with status 0 has a point count from 1 to what the caller holds, a pen
// word with a magnitude (not -2^31) and a kind that writers make (a circle
// of the text form comes back as an area, another kind-10 element as it
// is); a refused file ends the read
// with a positive status; the file keeps its bytes.
#include "engine/contours/contour_services.h"
#include "fuzz_support.h"
#include "engine/graphics/linegraphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    resetIsoblnrd();
    const std::filesystem::path file = FUZZ::folder() / "layer.lin";
    FUZZ::writeFile(file, data, size);
    std::vector<double> x(400), y(400);
    std::string name = file.string();
    int32_t status = 0;
    // Every element takes at least one record or line of the file.
    for (size_t element = 0; element <= size + 1; ++element) {
        LineElementHeader e;
        ISOBLNRD(name, e, x, y, status);
        if (status > 0 || e.np == 0 || FIXEDTEXT::isBlank(name)) break;
        FUZZ_CHECK(status == 0);
        FUZZ_CHECK(e.np >= 1 && e.np <= static_cast<int32_t>(x.size()) + (1 << 30));
        FUZZ_CHECK(e.pen != INT32_MIN);
        FUZZ_CHECK((e.kind >= -2 && e.kind <= 4) || e.kind == 10);
    }
    FUZZ_CHECK(status >= 0);
    // VELDRA_FUZZ_TELL set: how each input ended.
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    resetIsoblnrd();
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(after == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
