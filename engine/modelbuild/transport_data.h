// The transport data of the element parameters.
#pragma once

#include <cstdint>
#include <vector>

// Transport data that the element parameters read and fill: the highest
// isotherm number (the number of isotherm classes the isotherm readers
// defined, RUN.control.transport.nisot, until the element parameters set it
// to the highest number in the cells, or to 0 when the isotherm entry of
// the control data set is not switched on: 0 means no sorption isotherms)
// and the decay class of every finite volume for the decay table of "#lamc"
// (MIGDATA::lambdac; created by the element parameters).
struct TransportData {
    int32_t highestIsotherm = 0;
    std::vector<int32_t> volumeDecayClasses;
};
extern TransportData TRANSPORT_DATA;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetTransportData();
