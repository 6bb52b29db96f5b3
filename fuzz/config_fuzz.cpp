// The installation configuration talveron.cfg with the project's
// logical-name table, read by the start-up (GEOREG), and a settings file of
// "name value" lines (READCFGITEM). The bytes up to the first form feed are
// talveron.cfg, the rest the logical-name table; without a form feed the
// table is a fixed one. The same bytes serve as the settings file.
#include <algorithm>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\f');
    const std::string_view config = bytes.substr(0, cut);
    const std::string_view table = cut == std::string_view::npos
                                       ? std::string_view("geodbs /x/talveron/project/db\r\nmemory 20\r\n")
                                       : bytes.substr(cut + 1);
    FUZZ::writeFile(FUZZ::installation() / "talveron.cfg", config);
    FUZZ::writeFile(FUZZ::folder() / "filname", table);

    GEOREG();
    FUZZ_CHECK(INSTALL.memoryMB >= 8 && INSTALL.memoryMB <= 16000);
    FUZZ_CHECK(!INSTALL.rootFolder.empty() && INSTALL.rootFolder.back() == INSTALL.pathSeparator);
    FUZZ_CHECK(INSTALL.projectCode.size() <= 8);

    const std::string settings = (FUZZ::folder() / "settings.cfg").string();
    FUZZ::writeFile(settings, bytes);
    for (const char* item : {"unit", "grid", "x", ""}) {
        std::string value;
        int32_t status = 0;
        READCFGITEM(settings, item, value, status);
    }
    return 0;
}
