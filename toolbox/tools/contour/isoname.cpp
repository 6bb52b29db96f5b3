#include "isoname.h"

#include <algorithm>
#include <cstdio>

#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"

namespace GEOISOL {

std::string savedLabel(std::string_view arrayName, size_t from) {
    const std::string name = FIXEDTEXT::trimRight(arrayName);
    if (from < 1 || from > name.size()) return {};
    std::string label = name.substr(from - 1);
    std::erase(label, '.');
    return label;
}

bool unitTimeName(std::string_view name) {
    const std::string_view n = FIXEDTEXT::trimmedView(name);
    if (n.size() < 3) return false;
    std::string_view digits = n.substr(2);
    if (digits.front() == '-') digits.remove_prefix(1);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ISONAME(std::string_view arrayName, std::string_view difference, int32_t layer, std::string& stem,
             int32_t& status) {
    status = 0;
    const std::string a = FIXEDTEXT::fit(arrayName, std::max<size_t>(arrayName.size(), 6));
    const std::string label = savedLabel(a, 3);
    const char c1 = a[0], c2 = a[1];
    const bool pav = a.compare(0, 3, "pav") == 0;
    if (FIXEDTEXT::isBlank(difference)) {
        stem = a;
        if (c2 == '_') {
            stem = std::string(1, c1) + label;
        } else {
            if (c1 == 'r' && c2 >= '1' && c2 <= '5') stem = std::string(1, "rstuv"[c2 - '1']) + label;
            if (c1 == 'h' && (c2 == 'o' || c2 == 'e')) stem = a.substr(0, 2) + label;
            if (c1 == 'a' && c2 >= '1' && c2 <= '5') stem = std::string(1, "abcde"[c2 - '1']) + label;
            if (pav) stem = a.substr(3, 3);
        }
    } else {
        stem = "d" + (pav ? a.substr(3, 3) : label);
    }
    std::string suffix = "  ";
    if (layer != 0) {
        suffix = CELLKEY::field(layer, CELLKEY::kLayerPlaces);
        if (suffix[0] == ' ') suffix[0] = '0';
    }
    stem = FIXEDTEXT::trimRight(stem) + suffix;
}

}  // namespace GEOISOL
