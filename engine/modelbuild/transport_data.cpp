#include "transport_data.h"

#include "foundation/base/subsystem.h"

TransportData TRANSPORT_DATA;

void resetTransportData() {
    TRANSPORT_DATA = TransportData{};
}

VELDRA_SUBSYSTEM(transport_data, resetTransportData)
