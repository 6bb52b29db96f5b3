// The waters list of the waters table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/register/no_value.h"

// Waters list: one record per accepted row of the waters table; the rows
// that lead from a water into a river reach come last.
struct WatersRecord {
    int32_t water = 0;          // head number of the water (1 to nl) or reach (nl + 1 to nl + nf)
    int32_t node = 0;           // boundary number of the node it leads to
    double discharge = 0;       // discharge limit, m3/s
    double level = kNoValue;    // hueber
    double outflow = kNoValue;  // hauslauf
    double inflow = kNoValue;   // heinlauf
    double factor = 0;
    float start = 0.0f, end = 0.0f;  // model seconds
    std::string comment = std::string(20, ' ');
};
extern std::vector<WatersRecord> WATERS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetWatersList();
