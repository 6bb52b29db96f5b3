// The graph masks of boundary conditions and observation wells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/base/runsettings.h"

// Graph masks. Each holds one entry per row of its table that was taken
// (template rows and rows with a warning leave none), in row order;
// allocated tells whether a table was read. The output driver releases the
// boundary graph mask and the observation graph mask at the end of a run.

// Boundary graph mask ("#gmaske"): which boundary conditions get a graph.
struct BoundaryGraphEntry {
    // Boundary key (three name characters, the magnifier code character, the
    // column, row and layer in 3, 3 and 2 columns), or the three name
    // characters and nine blanks for every condition of that name; a
    // blank row or layer field stands for no such condition.
    std::string key = std::string(12, ' ');
    std::string file = std::string(16, ' ');  // graph file name ("/" and "\" as "_"); blank: from the key
    int32_t kind = 0;  // 0 heads, 1 flows (one graph per file name), 2 the one condition
};
struct BoundaryGraphMask {
    bool allocated = false;
    std::vector<BoundaryGraphEntry> entries;
};
extern BoundaryGraphMask GMASKE;

// Observation graph mask ("#mmaske"): the graphs of observation wells,
// groups and balances.
struct ObservationGraphEntry {
    std::string name = std::string(16, ' ');   // well (external name), group or balance
    std::string file = std::string(100, ' ');  // graph file name ("/" and "\" as "_")
    int32_t kind = 0;                          // 0 observation well, 1 group, 2 balance
    int32_t hq = 0;
    int32_t mgout = 0;                                 // observation wells only, 0 otherwise
    std::array<int32_t, kMaxComponents> components{};  // one setting per transported component
};
struct ObservationGraphMask {
    bool allocated = false;
    std::vector<ObservationGraphEntry> entries;
};
extern ObservationGraphMask MMASKE;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetGraphMasks();
