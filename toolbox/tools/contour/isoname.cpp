#include "isoname.h"

#include <cstdio>

#include "foundation/base/fixedtext.h"

namespace GEOISOL {

void ISONAME(std::string_view arrayName, std::string_view difference, int32_t layer, std::string& stem,
             int32_t& status) {
    status = 0;
    const std::string a = FIXEDTEXT::fit(arrayName, std::max<size_t>(arrayName.size(), 6));
    auto part = [&](size_t from, size_t to) { return a.substr(from - 1, to - from + 1); };  // A(from:to)
    const char c1 = a[0], c2 = a[1];
    const bool pav = a.compare(0, 3, "pav") == 0;
    if (FIXEDTEXT::isBlank(difference)) {
        stem = a;
        if (c2 == '_') {
            stem = std::string(1, c1) + part(3, 6);
        } else {
            if (c1 == 'r' && c2 >= '1' && c2 <= '5') stem = std::string(1, "rstuv"[c2 - '1']) + part(3, 6);
            if (c1 == 'h' && (c2 == 'o' || c2 == 'e')) stem = part(1, 6);
            if (c1 == 'a' && c2 >= '1' && c2 <= '5') stem = std::string(1, "abcde"[c2 - '1']) + part(3, 6);
            if (pav) stem = part(4, 6);
        }
    } else {
        stem = "d" + (pav ? part(4, 6) : part(3, 6));
    }
    std::string suffix = "  ";
    if (layer != 0) {
        char b[16];
        std::snprintf(b, sizeof b, "%2d", layer);
        suffix = std::string(b).size() > 2 ? "**" : std::string(b);
        if (suffix[0] == ' ') suffix[0] = '0';
    }
    stem = FIXEDTEXT::trimRight(stem) + suffix;
}

}  // namespace GEOISOL
