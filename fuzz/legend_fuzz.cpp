// The hydrograph legend file gangline/gangline.txt of the output folder:
// read into the store by the first lookup, then looked up by identifiers of
// its own lines and by one it does not hold.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(true);
    const std::filesystem::path out = FUZZ::folder() / "out";
    std::filesystem::create_directories(out / "gangline");
    FUZZ::writeFile(FUZZ::folder() / "filname", "geoout " + out.string() + "\n");
    FUZZ::writeFile(out / "gangline" / "gangline.txt", data, size);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> identifiers = {"nosuchname", ""};
    for (size_t at = 0; at < bytes.size() && identifiers.size() < 8;) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        identifiers.emplace_back(bytes.substr(at, std::min<size_t>(end - at, 12)));
        at = end + 1;
    }
    for (const std::string& identifier : identifiers) {
        std::string legend, name, annotation;
        int32_t status = 0;
        GEOTRANS(identifier, legend, name, annotation, status);
        if (status != 0) break;
        FUZZ_CHECK(legend.size() == 24 && name.size() == 8 && annotation.size() == 24);
    }
    return 0;
}
