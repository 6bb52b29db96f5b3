#include "isoname.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"

namespace GEOISOL {

std::string savedLabel(std::string_view arrayName, size_t from) {
    const std::string name = FIXEDTEXT::trimRight(arrayName);
    if (from < 1 || from > name.size()) return {};
    std::string label = name.substr(from - 1);
    std::erase(label, '.');
    return label;
}

namespace {

// The time labels of the session too long for a store name, each with its
// number, in the order they were first met.
std::unordered_map<std::string, size_t>& longLabels() {
    static std::unordered_map<std::string, size_t> labels;
    return labels;
}

void resetStoreNames() {
    longLabels().clear();
}

}  // namespace

std::string storeName(std::string_view name) {
    const std::string n = FIXEDTEXT::trimRight(name);
    if (n.size() <= 8) return n;
    // The time of the name: a date's short form with its point
    // (h_202007.01) is the same time as the whole date (h_20200701).
    std::string label = n.substr(2);
    std::erase(label, '.');
    auto& labels = longLabels();
    size_t k = labels.try_emplace(label, labels.size()).first->second;
    // The number in five places of 36 digits (60,466,176 labels).
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string code(5, '0');
    for (size_t p = code.size(); p-- > 0; k /= 36) code[p] = kDigits[k % 36];
    return n.substr(0, 2) + "~" + code;
}

std::string storeName(std::string_view prefix, std::string_view name) {
    const std::string n = FIXEDTEXT::trimRight(name);
    return storeName(std::string(prefix) + (n.size() > 2 ? n.substr(2) : std::string()));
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

VELDRA_SUBSYSTEM(toolbox_store_names, GEOISOL::resetStoreNames)
