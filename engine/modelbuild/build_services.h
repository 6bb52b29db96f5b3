// The service hooks through which the build calls later subsystems. The
// hooks are filled by the owners' install() at start-up (engine/run,
// installAll), never reset.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One flow step of one recharge element as the soil-water balance takes it:
// model time and length of the step (s), precipitation and potential
// evapotranspiration (mm/d), the mean annual recharge of the element's
// class (mm/a), the upper and lower soil codes (4 characters), the land-use
// class and the groundwater depth at the end of the step (m).
struct RechargeElementStep {
    double time = 0.0;
    float length = 0.0f;
    float precipitation = 0.0f;
    float potentialEvapotranspiration = 0.0f;
    float annualRecharge = 0.0f;
    std::string_view upper;
    std::string_view lower;
    int32_t landUse = 0;
    float depth = 0.0f;
};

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
    float (*vermgwr)(const RechargeElementStep& step, int32_t element, std::span<int32_t> state,
                     int32_t elements, float& resultA, float& resultB, int32_t& mode) = nullptr;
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
