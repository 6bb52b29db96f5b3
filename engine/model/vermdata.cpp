/*
 * Looks up one soil class value in a constant table by position, after a range check that ends the
 * program for a class outside 1 to 99.
 */
#include "vermdata.h"

#include <array>

#include "console.h"
#include "geoutil_text.h"

namespace {

// Air capacity LK (vol%) of classes 1 to 99.
constexpr std::array<float, 99> kAirCapacity = {
    19.5f, 10.0f, 16.0f, 18.5f, 25.0f, 19.5f, 23.5f, 28.0f, 18.5f, 24.0f, 9.0f, 13.5f, 9.0f, 7.5f, 11.0f,
    6.5f,  12.5f, 11.0f, 10.0f, 9.0f,  15.5f, 9.0f,  22.0f, 0.0f,  0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f,
    3.0f,  5.0f,  6.5f,  6.5f,  6.5f,  6.5f,  6.5f,  4.5f,  4.0f,  4.5f,  5.5f, 0.0f,  0.0f, 0.0f, 0.0f,
    0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  5.0f,  6.5f,  7.0f,  6.5f,  8.0f,  6.0f, 3.5f,  5.0f, 3.5f, 4.5f,
    4.5f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  4.0f, 8.0f,  5.0f, 8.0f, 10.0f,
    2.5f,  3.0f,  4.5f,  5.5f,  3.5f,  3.5f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 69.0f,
    25.0f, 20.0f, 20.0f, 10.0f, 5.0f,  18.0f, 20.0f, 10.0f, 8.0f,
};

}  // namespace

float GETLFK(int32_t soilClass) {
    // The check has to come before the lookup: std::array's operator[] tests no bounds, and class
    // 0 would wrap to a huge unsigned index.
    if (soilClass < 1 || soilClass > 99) {
        GEOPAUSE("Error in GETLFK: Parameter inkorrekt");
        CONSOLE::stopProgram(1);
    }
    // Classes count from 1, the array from 0: class 1 reads entry 0 (19.5), class 99 entry 98
    // (8.0).
    return kAirCapacity[static_cast<size_t>(soilClass - 1)];
}
