// The element parameters' data kept outside the work area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Element-parameter data kept outside the work area, alive for the run.
struct PavierData {
    // Two flags per volume: element 2 (v - 1) tells that the effective
    // porosity, element 2 (v - 1) + 1 that the second porosity of volume v
    // was derived from its conductivity.
    std::vector<uint8_t> porosityFromKf;
    std::vector<float> transportPorosity;  // transport porosity per volume
    std::vector<double> volumeBalance;     // volume balance store (filled by the water balance)
    std::vector<int32_t> isolineTopics;    // isoline-topic number per volume (when any is given)
    // Text (20 characters, field "comf") and code (4 characters, field "gwl")
    // of every volume, volume after volume; allocated when the input gives them.
    std::string volumeTexts, volumeCodes;
    bool textsAllocated = false, codesAllocated = false;
    double modelArea = 0.0;  // plan area of the top volumes (m2)
};
extern PavierData PAVIERDATA;
void resetPavierData();

// The specific storage (1/m) that a volume of thickness dz holds of the
// value s given: s itself; above 0.1, which no soil stores, the volume
// stores as open water (1/dz, a storage coefficient of 1); a thin volume at
// most 0.01.
float cellStorage(float s, float dz);

// The most leakage (1/s) across a gap between layers in contact (the
// default, not #advanc), which the build and the time-dependent rows take
// of a larger one with PAVIER 146.
inline constexpr float kMostGapLeakage = 1e-8f;
