// The readers of a run's hydrograph file family gangline.* (the series of
// the run's own files) on a family made of the input's bytes: the first
// 72 bytes the header gangline.inf, then for each of the files hra, qra,
// eig, bil, bib, peg, peq and pem a length of two bytes (little-endian,
// in bytes) and as many bytes of the file, as far as the input reaches.
//
// Properties: no sanitizer report (no signed overflow of header counts
// near 2^31, no read past a file's end) and no hang; the read ends with
// status 0 or a positive status after its message; no file of the family
// changes.
#include <array>
#include <map>

#include "fuzz_support.h"
#include "engine/input/inpgang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(true);
    const std::filesystem::path save = FUZZ::folder() / "run" / "save";
    std::filesystem::create_directories(save);
    FUZZ::writeFile(FUZZ::folder() / "filname", "geosav " + (FUZZ::folder() / "run").string() + "\n");

    std::map<std::string, std::string> family;
    const size_t header = std::min<size_t>(size, 72);
    family["inf"] = std::string(reinterpret_cast<const char*>(data), header);
    data += header;
    size -= header;
    for (const char* extension : {"hra", "qra", "eig", "bil", "bib", "peg", "peq", "pem"}) {
        if (size == 0) break;
        const size_t length = std::min<size_t>(FUZZ::take(data, size, 2), size);
        family[extension] = std::string(reinterpret_cast<const char*>(data), length);
        data += length;
        size -= length;
    }
    for (const auto& [extension, bytes] : family) FUZZ::writeFile(save / ("gangline." + extension), bytes);

    bool read = false;
    int32_t status = 0;
    OUTGNGRD(read, status);
    FUZZ_CHECK(status >= 0);
    FUZZ_CHECK(status == 0 || !read);
    // VELDRA_FUZZ_TELL set: how each input ended.
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d, read %d\n", status, read);
    int32_t released = 0;
    OUTGNGD(released);
    for (const auto& [extension, bytes] : family) {
        std::ifstream in(save / ("gangline." + extension), std::ios::binary);
        FUZZ_CHECK(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == bytes);
    }
    int32_t closing = 0;
    MEMCLS(closing);
    AREAREL(closing);
    return 0;
}
