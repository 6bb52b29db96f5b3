// The transport data of the element parameters.
#pragma once

#include <cstdint>
#include <vector>

// Transport data that the element parameters read and fill: the highest
// isotherm number (0: no sorption isotherms), whether the isotherm entry of
// a transport run is switched on, the decay rates by class (the table exists
// when decayTable is set) and the decay class of every finite volume
// (created by the element parameters).
struct TransportData {
    int32_t highestIsotherm = 0;
    bool isothermDefinitions = false;
    bool decayTable = false;
    std::vector<float> decayRates;
    std::vector<int32_t> volumeDecayClasses;
};
extern TransportData TRANSPORT_DATA;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetTransportData();
