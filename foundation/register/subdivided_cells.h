// The subdivided-cell table.
#pragma once

#include <cstdint>
#include <vector>

// Subdivided-cell table: element 0 holds the number of subdivided grid
// cells (at most 100000), elements 1 to that number their packed cell
// indices. Each such cell is split in plan into R x R sub-volumes.
extern std::vector<int32_t> SUBDIVIDED_CELLS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetSubdividedCells();
