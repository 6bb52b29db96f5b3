// The service hooks through which the result output calls later subsystems.
// The hooks are filled by the owners' install() at start-up (engine/run,
// installAll), never reset.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "contour_jobs.h"

// A boundary record of the transport as the series step reads it: the
// series (index of its name, 0 none), its water rate (m3/s) and the
// concentrations of its components.
struct TransportBoundary {
    int32_t series = 0;
    double rate = 0.0;
    std::array<double, 15> concentration{};
};
// Services of later subsystems that the result output calls, each
// installed by its subsystem: the transport boundary records of the current
// step (none while the transport does not install its routine), the contour
// lines of a request (whose window the contour lines may default to the
// model's extent), the hydrograph graphics of the graph mask and of the
// observation-well mask, the boundary hydrograph table of "amaske" and the
// observed-versus-computed statistics. The output driver shows a service that it needs and
// that is not installed as a subprocessor that did not end normally
// (VELDRA 30, a warning) and goes on without it.
struct OutputServices {
    std::span<const TransportBoundary> (*transportBoundaries)() = nullptr;
    void (*isolines)(ContourJob& request, int32_t& status) = nullptr;
    void (*graphs)(int32_t& status) = nullptr;
    void (*wellGraphs)(int32_t& status) = nullptr;
    void (*boundaryTable)(int32_t& status) = nullptr;
    void (*statistics)(int32_t n, std::span<const float> times, bool final, int32_t& status) = nullptr;
};
extern OutputServices OUTPUT_SERVICES;
