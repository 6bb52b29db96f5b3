// Helpers shared by the files of the result output.
#include "output_internal.h"

#include <cstring>

#include "caterror.h"
#include "fixedtext.h"
#include "routine.h"
#include "utilit90.h"

namespace OUTPUTWORK {

void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status,
                 PathEnd end) {
    const std::string name = FIXEDTEXT::trimRight(path);
    const bool last = end == PathEnd::Last && name.size() > 64;
    CatValues v;
    v.a(last ? std::string_view(name).substr(name.size() - 64) : std::string_view(name), 64);
    CATMESS(section, number, v, status);
}

bool resultFolder(std::string& folder, int32_t& status) {
    if (!SUBBLDWORK::listingFolder("result", folder, status)) return false;
    folder.pop_back();
    return true;
}

std::string projectPrefix() {
    std::string prefix = FIXEDTEXT::trimRight(std::string_view(INSTALL.projectCode).substr(0, 4));
    UNCAPSLK(prefix);
    return prefix;
}

float realOf(int32_t word) {
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

int32_t wordOf(float value) {
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

}  // namespace OUTPUTWORK
