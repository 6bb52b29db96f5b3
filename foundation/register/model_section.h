// The model section of a sub-model run.
#pragma once

#include <cstdint>

// Model section of a sub-model run: the block of main-grid columns i1..i2,
// rows j1..j2 and layers k1..k2 that the input keeps, and its extent in
// world coordinates.
struct ModelSection {
    bool subModel = false;  // false: no section restricts the input
    int32_t i1 = 1, i2 = 1, j1 = 1, j2 = 1, k1 = 1, k2 = 1;
    double xLow = 0.0, xHigh = 0.0, yLow = 0.0, yHigh = 0.0;  // extent after "#teilmo"
};
extern ModelSection MODEL_SECTION;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetModelSection();
