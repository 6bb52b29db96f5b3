// The contacts of the waters with their cells.
#pragma once

#include <cstdint>
#include <vector>

// Contacts of the waters with the cells they are coupled to, one entry per
// coupling element (nce entries): made empty by the boundary nodes reader,
// filled by the master data reader.
struct WaterCouplingList {
    bool allocated = false;
    int32_t count = 0;             // entries filled
    std::vector<int32_t> code;     // water number * 1000 + balance class number
    std::vector<int32_t> cell;     // packed cell index
    std::vector<float> kf;         // conductivity of the bed
    std::vector<float> thickness;  // thickness of the bed (not below 0)
    std::vector<float> length;     // contact length, 0 for a vertical contact
    std::vector<float> area;       // area or length of the bed (not below 0)
    // Bed elevation; for a cell with a horizontal and a vertical contact the
    // bit pattern of two 16-bit integers: the elevations of the horizontal
    // (low half) and of the vertical contact (high half) in tenths of a metre.
    std::vector<float> bed;
    std::vector<float> conductance;  // conductance of the second contact of a cell, else 0
};
extern WaterCouplingList WATER_COUPLINGS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetWaterCouplings();
