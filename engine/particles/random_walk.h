// The module data of the random walk kept from one interval to the next;
// the particles themselves live in the named arrays (rwalk.h) and their
// count in PARTICLE_COUNTS (stepresults.h).
#pragma once

#include <cstdint>
#include <vector>

struct RandomWalkState {
    // Mass per particle (kg, or mol in the molar concentration units); 0
    // while none has been chosen.
    double mass = 0.0;
    // No volume's retardation depends on the concentration: set by the
    // retardation of the first interval.
    bool constantRetardation = true;
    // The sub-step partition of the current interval.
    int32_t substeps = 1;
    float length = 0.0f;
    // The mass that left with the outflow in the last interval (kg,
    // negative), summed in double precision for the balance.
    double outflow = 0.0;
    // The water that the boundary conditions, wells and waters of the
    // current interval give each volume (m3/s, positive into it; 0 outside
    // them), which the faces of the volume at the edge of the model carry.
    std::vector<float> boundaryWater;
    // Particle moves since the last reset (the benchmark's count).
    int64_t moves = 0;
};
extern RandomWalkState RANDOM_WALK;

// Returns the random-walk state to its start (registered with the
// subsystem registry).
void resetRandomWalk();
