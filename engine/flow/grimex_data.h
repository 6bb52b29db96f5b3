// The exchange with a GRIMEX host: a host program that runs the engine's
// run driver in its own process and serves the callback with the action
// words "kanal" (channel discharges per finite volume) and "ueberf"
// (overflow of the flooding nodes). The engine publishes the geometry and
// the heads here and raises the callback; the host reads them and writes
// the channel discharges before it returns.
//
// The number of cells of the "ueberf" exchange is the flooding node count
// that the boundary condition control counts (GRIMEX_FLOODING.count,
// boundary_control.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GrimexData {
    // Finite volumes, taken at the first channel exchange.
    int32_t elements = 0;
    // Corners of every finite volume as a box of eight corners, (volume,
    // corner 1..8, coordinate x/y/z) with the volume running fastest: see
    // corner().
    std::vector<double> corners;
    std::vector<double> heads;   // current heads, one per finite volume
    std::vector<double> qkanal;  // channel discharge per finite volume, m3/s, written by the host
    std::string date = std::string(10, ' ');  // the step time as dd.mm.yyyy
    double stepTime = 0.0;    // model time passed by the raising routine, s
    // Step length, s: copied from the channel exchange's sub-step; the
    // sub-step control takes it as the sub-step length while a "#grimex"
    // switch is on (a host may set it before the run).
    double stepLength = 0.0;
    bool channelRequest = false;   // a "kanal" exchange is requested
    bool overflowRequest = false;  // an "ueberf" exchange is requested
    // The channel exchange has not run yet in this run (its first call
    // builds the corners).
    bool firstChannelCall = true;

    double& corner(int32_t volume, int32_t c, int32_t d) {
        const size_t n = static_cast<size_t>(elements);
        return corners[static_cast<size_t>(volume - 1) + static_cast<size_t>(c - 1) * n +
                       static_cast<size_t>(d - 1) * 8 * n];
    }
};
extern GrimexData GRIMEX_DATA;

// Returns the record to its start state (registered with the subsystem
// registry).
void resetGrimexData();
