// The module data of the transport, its reset and the hooks that the
// transport fills.
#include "transport_state.h"

#include "engine/output/output_hooks.h"
#include "foundation/base/subsystem.h"
#include "transport.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

State TRANSPORT_STATE;

void reset() {
    // An open decay-rate log belongs to the file units, which their own
    // reset closes.
    TRANSPORT_STATE = State{};
}

std::span<const TransportBoundary> transportBoundaries() {
    std::vector<TransportBoundary>& view = TRANSPORT_STATE.boundaryView;
    const std::vector<MigrationRecord>& records = WATERS_STATE.migration;
    view.resize(records.size());
    for (size_t r = 0; r < records.size(); ++r) {
        view[r].series = records[r].condition;
        view[r].rate = records[r].value;
        view[r].concentration = records[r].concentration;
    }
    return view;
}

double subStepGrowth() {
    return TRANSPORT_STATE.passes > 0 ? TRANSPORT_STATE.growthLimit : 0.0;
}

void install() {
    OUTPUT_SERVICES.transportBoundaries = &transportBoundaries;
    OUTPUT_SERVICES.subStepGrowth = &subStepGrowth;
}

}  // namespace TRANSPORT

VELDRA_SUBSYSTEM(transport, TRANSPORT::reset)
