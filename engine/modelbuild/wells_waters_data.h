// What the wells and waters build keeps for the run: its data, the volume
// waters lists and the series of the current object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/collections/modliste.h"

// What the wells and waters build keeps for the run besides its arrays.
struct WellsWatersData {
    int32_t nwe = 0;      // well elements
    int32_t nsolind = 0;  // connections of "solind": volume connections + well and water elements
    // Per water: the river and key-curve term that the flow step writes, 0
    // after the build.
    std::vector<float> riverTerm;
    // Climate means of the residual lakes: 8 words per output interval and
    // climate station, word 2 the mean daily climate value cut at 0, word 3
    // the mean itself, words 4 to 3 + c the mean evaporation values; word w of
    // interval g and station s at (w - 1) + 8 (g - 1) + 8 intervals (s - 1).
    int32_t intervals = 0, stations = 0;
    std::vector<float> climateMeans;
    // The element table of the waters: per water element, in the order of
    // the elements (water 1's first), the code of its coupling row, water
    // number x 1000 + balance group (the group is the code modulo 1000; 0
    // for none). The lake balance reads the groups.
    std::vector<int32_t> lakeElementCodes;
    float& mean(int32_t w, int32_t g, int32_t s) {
        return climateMeans[static_cast<size_t>(w - 1) + 8 * static_cast<size_t>(g - 1) +
                            8 * static_cast<size_t>(intervals) * static_cast<size_t>(s - 1)];
    }
};
extern WellsWatersData BGVIERDATA;

namespace BGVGEW {
// The volume waters lists: per finite volume (element v - 1 for volume v)
// the waters (positive numbers) and flooding nodes (negative node numbers)
// that touch it. Empty when no volume has any.
extern std::vector<TYPEDLISTMODULE::LIST_INT> LISTS;
}  // namespace BGVGEW

// The series rows of one object as the wells and waters control loaded
// them (times, values, row kinds), with the record it evaluates. The value
// codes stand for the volume values that the boundary condition control
// left in RGVSERIES.
struct ObjectSeries {
    std::vector<int32_t> record;
    std::vector<float> T, V;
    std::vector<int32_t> kind;
};
extern ObjectSeries BGVSERIES;

// Returns the three records to their start state.
void resetWellsWatersData();
