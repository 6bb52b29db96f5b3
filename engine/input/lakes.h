// The lake records of the standing waters.
#pragma once

#include <cstdint>
#include <vector>

// Lake records: the values of each standing water (nl records, record
// l - 1 for water l) that hold for the whole lake.
struct LakeRecord {
    float fixedArea = 0.0f;
    float fixedLoss = 0.0f;  // loss rate of the global row
    bool noLoss = false;     // the global row gives no loss rate
    float runoff = 0.0f;     // runoff fraction
    int32_t climateStation = 0;
    float lowestLevel = 0.0f;        // level of the first point of the relation
    bool relation = false;           // the table of #restlo gave its relation
    std::vector<float> evaporation;  // evaporation factor of each relation point
};
extern std::vector<LakeRecord> LAKES;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetLakes();
