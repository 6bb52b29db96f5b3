// The module data of the path lines kept between the calls of the run
// loop's path-line step; everything else lives in the named arrays
// walpoint, waltim and walind (walk.h) and the current time index
// (PARTICLE_COUNTS, stepresults.h).
#pragma once

#include <cstdint>

struct PathLineState {
    // The start points still have to be located in their finite volumes:
    // set when the start state is set up on the first row of a run (WALKSET),
    // cleared by the first particle step, which locates them. Every run
    // locates its points anew, also the second run of a host program in the
    // same process and every run of an identification loop.
    bool locatePending = false;
    // Steps taken by all points since the last reset (the benchmark's count
    // of particle steps).
    int64_t steps = 0;
};
extern PathLineState PATH_LINES;

// Returns the path-line state to its start (registered with the subsystem
// registry).
void resetPathLines();
