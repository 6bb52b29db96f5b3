// The module data of the path lines kept between the calls of the run
// loop's path-line step; everything else lives in the named arrays
// walpoint, waltim and walind (walk.h) and the current time index
// (PARTICLE_COUNTS, stepresults.h).
#pragma once

#include <cstdint>
#include <vector>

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
    // The times of the time list (waltim's column 1) in double: the times
    // they stand for (model time, s), set with the list on the first row of
    // a run. waltim keeps them in single precision, which holds a time of
    // 3.8e9 s only 256 s apart: the particles are moved over these.
    std::vector<double> times;
};
extern PathLineState PATH_LINES;

// Returns the path-line state to its start (registered with the subsystem
// registry).
void resetPathLines();
