// The service hooks through which the result output calls later subsystems.
// The hooks are filled by the owners' install() at start-up (engine/run,
// installAll), never reset.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/input/contour_jobs.h"

// A boundary record of the transport as the series step reads it: the
// series (index of its name, 0 none), its water rate (m3/s) and the
// concentrations of its components.
struct TransportBoundary {
    int32_t series = 0;
    double rate = 0.0;
    std::array<double, 15> concentration{};
};
// The outline of a residual pit lake at its current level as the lakes
// result shapefile takes it: its rings (ring i from vertex starts[i]), each
// clockwise when the outline element marks an outer ring (first attribute 1
// or more) and counter-clockwise otherwise; found false when no outline at
// that level could be had; tooManyParts when the outline has more than 1000
// rings (the rings up to the limit are kept).
struct LakeOutline {
    bool found = false;
    bool tooManyParts = false;
    std::vector<int> starts;
    std::vector<double> x, y;
};

// Services of later subsystems that the result output calls, each
// installed by its subsystem: the transport boundary records of the current
// step (none while the transport does not install its routine), the contour
// lines of a request (whose window the contour lines may default to the
// model's extent), the hydrograph graphics of the graph mask and of the
// observation-well mask, the boundary hydrograph table of "amaske", the
// observed-versus-computed statistics and the outlines of the pit lakes.
// The output driver shows a service that it needs and that is not
// installed as a subprocessor that did not end normally (VELDRA 30, a
// warning) and goes on without it.
struct OutputServices {
    std::span<const TransportBoundary> (*transportBoundaries)() = nullptr;
    // The longest next sub-step of the finite-volume transport after a
    // repeated one (s), which a restart continues; 0 before its first
    // interval.
    double (*subStepGrowth)() = nullptr;
    void (*isolines)(ContourJob& request, int32_t& status) = nullptr;
    void (*graphs)(int32_t& status) = nullptr;
    void (*wellGraphs)(int32_t& status) = nullptr;
    void (*boundaryTable)(int32_t& status) = nullptr;
    void (*statistics)(int32_t n, std::span<const float> times, bool final, int32_t& status) = nullptr;
    // The outline of the lake named (its 3-character name) at the level.
    void (*lakeOutline)(std::string_view name, float level, LakeOutline& outline, int32_t& status) = nullptr;
};
extern OutputServices OUTPUT_SERVICES;
