// The module data of the contour lines that lives for the whole run: the
// contour options kept from the first contour job, the number list cache
// of the level, colour and scale files, the search starts of the grid
// searches, the fault lines of the model and the new-job flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contour_options.h"

// One file of the number list cache.
struct NumberListSlot {
    std::string name;  // the full file name; empty while the slot is free
    std::vector<float> numbers;
};

struct ContourState {
    // Options: read at the first contour job of the run, kept for the rest.
    bool optionsPending = true;
    ContourOptions keptOptions;
    // Number list cache: up to five files, never emptied during a run.
    std::array<NumberListSlot, 5> numberLists;
    // Search starts of the line search of grid lines (ISOSUCH, ISORAY,
    // ISOINTER) and of the cell search (ISOGSU), 1-based; they only speed
    // the searches up.
    int32_t hintX = 1, hintY = 1;
    int32_t cellStartX = 1, cellStartY = 1;
    // The fault lines of the model (face lines of faulted cells): count
    // slot n, then n coordinates, in both arrays; a count of 0 ends them.
    // Absent (empty) until faults are found with their drawing asked for.
    std::vector<double> faultLineX, faultLineY;
    // Set before every contour job: the well and river layers read their
    // inputs anew, and the tracing builds its free-node flags anew.
    bool overlaysNewJob = false;
    bool tracingNewJob = false;
};
extern ContourState CONTOUR_STATE;

// Returns the module data to its start state (registered with the
// subsystem registry).
void resetContourState();
