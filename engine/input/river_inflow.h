// The inflow window of the river reaches.
#pragma once

// Inflow window of the river reaches: the first and last time of the inflow
// series of a reach (the run's start and end for a constant inflow).
struct RiverInflowWindow {
    float t1 = 0.0f, t2 = 0.0f;
};
extern RiverInflowWindow RIVER_INFLOW_WINDOW;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetRiverInflow();
