#include "modliste.h"

#include <algorithm>

namespace TYPEDLISTMODULE {

namespace {
std::string fitted(const LIST_CHAR& list, std::string_view text) {
    std::string t(text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(list.elementLength))));
    t.resize(static_cast<size_t>(list.elementLength), ' ');
    return t;
}
}  // namespace

void APPEND_CHAR(LIST_CHAR& list, std::string_view text) {
    if (list.length == list.capacity && !list.storage.empty())
        list.capacity += std::max(1, list.capacity / 2);
    list.storage.resize(static_cast<size_t>(list.capacity));
    list.storage[static_cast<size_t>(list.length)] = fitted(list, text);
    ++list.length;
}

std::string ITEM_CHAR(const LIST_CHAR& list, int32_t i) {
    if (list.length == 0) return std::string(static_cast<size_t>(list.elementLength), ' ');
    i = std::clamp(i, 1, list.length);
    return list.storage[static_cast<size_t>(i - 1)];
}

int32_t LENGTH_CHAR(const LIST_CHAR& list) {
    return list.length;
}

int32_t INDEXOF_CHAR(const LIST_CHAR& list, std::string_view text) {
    const std::string t = fitted(list, text);
    for (int32_t i = 1; i <= list.length; ++i) {
        if (ITEM_CHAR(list, i) == t) return i;
    }
    return 0;
}

void CLEAR_CHAR(LIST_CHAR& list) {
    list.storage.clear();
    list.storage.shrink_to_fit();
    list.length = 0;
    list.capacity = 4;
}

}  // namespace TYPEDLISTMODULE
