// Growable typed lists with 1-based positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TYPEDLISTMODULE {

// List of texts of one fixed element length; every text is cut or
// blank-padded to it. A new list is empty with room for 4 texts and grows by
// half when full.
struct LIST_CHAR {
    explicit LIST_CHAR(int32_t elementLength) : elementLength(elementLength) {}
    int32_t elementLength;
    int32_t length = 0;
    int32_t capacity = 4;
    std::vector<std::string> storage;
};

void APPEND_CHAR(LIST_CHAR& list, std::string_view text);
// Text at position i (1 to the length; a position outside gives the nearest
// element, an empty list a blank text).
std::string ITEM_CHAR(const LIST_CHAR& list, int32_t i);
int32_t LENGTH_CHAR(const LIST_CHAR& list);
// Position of the first element equal to the text (blank-padded), 0 when none.
int32_t INDEXOF_CHAR(const LIST_CHAR& list, std::string_view text);
// Empties the list and gives its storage back.
void CLEAR_CHAR(LIST_CHAR& list);

}  // namespace TYPEDLISTMODULE
