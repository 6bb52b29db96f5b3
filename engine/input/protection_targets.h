// The protection targets among the observation wells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Observation wells. The well records themselves are the module MESSSTELLEN
// (messstellen.h), which the tool box shares.
// The wells whose internal name is "schutzziel" are protection targets as
// well: each with its external name (16 characters), place, and the number
// of wells stored before it. Well optimisation reads them.
constexpr int32_t kProtectionTargetLimit = 10000;
struct ProtectionTarget {
    std::string name = std::string(16, ' ');
    float x = 0.0f;
    float y = 0.0f;
    int32_t wellsBefore = 0;
};
extern std::vector<ProtectionTarget> PROTECTION_TARGETS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetProtectionTargets();
