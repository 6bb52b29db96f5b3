// The number of times a text occurs in another (a console or protocol
// output), occurrences that overlap counted each.
#pragma once

#include <cstddef>
#include <string_view>

inline size_t occurrencesIn(std::string_view text, std::string_view part) {
    if (part.empty()) return 0;
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
