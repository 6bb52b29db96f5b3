// The master record of an observation point for the tests that place
// points by hand: name, kind and up to three volumes (or a boundary entry
// or group as the first) with their weights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/register/messstellen_points.h"

inline MESSSTELLEN::T_PEGSTAMM observationPoint(const std::string& name, int32_t kind,
                                                const std::vector<int32_t>& volumes,
                                                const std::vector<float>& weights) {
    MESSSTELLEN::T_PEGSTAMM p;
    p.name = name;
    p.name.resize(16, ' ');
    p.kind = kind;
    p.count = static_cast<int32_t>(volumes.size());
    for (size_t e = 0; e < volumes.size() && e < 3; ++e) {
        p.volumes[e] = volumes[e];
        p.weights[e] = e < weights.size() ? weights[e] : 0.0f;
    }
    return p;
}
