// The boundary series that the boundary condition control evaluates.
#pragma once

#include <cstdint>
#include <vector>

// What a boundary series is evaluated for, set by the caller before each
// RGVRD: the current object record (the object's column of "georbg", which
// the caller may change, 14 + c words), the bottom elevation, ground level
// and initial head of the object's finite volume, and the series arrays
// "georst" and "georfw" read whole (empty: RGVRD reads the rows from the
// named arrays). T and V are RGVRD's work arrays: the object's times and
// values.
struct SeriesContext {
    std::vector<int32_t> record;
    float bottom = 0.0f, ground = 0.0f, head = 0.0f;
    std::vector<float> times, values;
    std::vector<float> T, V;
};
extern SeriesContext RGVSERIES;
void resetSeriesContext();
