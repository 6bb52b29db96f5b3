// The time unit that a unit text names, as both programs read the time
// unit of a control table (#zeitei).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Time unit of a unit text among its first `length` characters: a unit word
// in English or German ("seconds", "min", "Stunden", "days", "Tage", "years",
// "calendar", also cut to the field) gives its unit; any other text goes by
// its letters: s, m, h, d, a, k found set 1 to 6 in this order (the last found
// wins), a "c" sets 6; 0 when none is there.
int32_t timeUnitOfText(std::string_view unit, size_t length);
