// Settings of the multigrid method of the flow solver, given on the command
// line with "-amgcl".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace AMGCLSOLV {

struct Settings {
    std::string relaxation;  // empty: the solver's own choice
    std::string coarsening;
    std::string solverType;
    float epsilon = 0.01f;
    bool epsilonGiven = false;
    int32_t coarseEnough = 1000;
    bool coarseEnoughGiven = false;
    bool report = false;
};

extern Settings SETTINGS;
// Back to the start state (tests).
void reset();

// Stores the settings: a type text replaces the stored one only when it is
// one of the accepted names; coarse-enough and epsilon are set only when
// given and readable as a whole number or a real. Absent texts are empty.
void SET_AMGCL_OPTIONS(std::string_view relaxation, std::string_view coarsening, std::string_view solver,
                       bool coarseEnoughGiven, std::string_view coarseEnoughText, bool epsilonGiven,
                       std::string_view epsilonText, bool report);

}  // namespace AMGCLSOLV
