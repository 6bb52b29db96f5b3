// The service hooks through which the build calls later subsystems. The
// hooks are filled by the owners' install() at start-up (engine/run,
// installAll), never reset.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Services of later subsystems that the build calls: the couplings, the
// identification
// set-up (k sub-layer columns of kf and ne in "pidpar"), the layered
// soil-water-balance recharge model (returns the recharge rate in m/s of
// one recharge element for one period; it resets mode after its first
// call) and the result output, which writes the initial state at the end of
// the build. Each subsystem installs its routine; an assembly that needs
// one that is not installed ends with a positive status, and without the
// result output the build writes no initial state.
struct BuildServices {
    void (*output)(int32_t& status) = nullptr;
    void (*pidset)(int32_t k, int32_t& status) = nullptr;
    float (*vermgwr)(double time, float period, float climateA, float climateB, float parameter,
                     std::string_view codeA, std::string_view codeB, int32_t code, float depth, int32_t element,
                     std::span<int32_t> state, int32_t elements, float& resultA, float& resultB,
                     int32_t& mode) = nullptr;
    // The ArcEGMO coupling: the coupling table of the model (EGMOTAB, when
    // the user asks for it), and the assignment of the finite volumes to
    // the elementary areas of the "#efl" list with the first head sample
    // (CREATE_EFL_NZ and CALC_H_DATA of the initial heads). The build opens
    // the work-area blocks "egmotab" and "efl_data" around them; they bind
    // their arrays themselves.
    void (*egmotab)(int32_t& status) = nullptr;
    void (*elementaryAreas)(int32_t& status) = nullptr;
};
extern BuildServices BUILD_SERVICES;
