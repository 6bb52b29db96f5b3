// The logical-name table filname: every key that the programs look up, in
// the table of the current folder.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    FUZZ::writeFile(FUZZ::folder() / "filname", data, size);
    static const char* const kKeys[] = {"geodbs", "geoout",  "geosav", "geotmp", "memory",
                                        "catpro", "arcegmo", "GEOOUT", ""};
    for (const char* key : kKeys) {
        std::string value;
        int32_t sp = 0;
        int32_t blk = 0;
        int32_t status = 0;
        FILENAME(key, value, sp, blk, status);
        if (status == 0) {
            FUZZ_CHECK(sp >= 0 && blk >= 0);
            FUZZ_CHECK(value.size() <= 512);
        }
    }
    return 0;
}
