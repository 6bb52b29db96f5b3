// Module data of the solute transport: what the transport step keeps from
// one interval to the next and from one sub-step to the next. One
// process-wide instance; reset() returns it to the start of a program run
// (registered with the subsystem registry).
//
// Concentrations are in the mass unit of the model's density unit per m3 of
// water (kg/m3 or mol/m3 and their multiples); times in seconds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "flow_state.h"
#include "output_hooks.h"

namespace TRANSPORT {

// Per-component tables hold one entry more than the largest component
// count (components 1 to 15 at positions 0 to 14).
constexpr int32_t kComponentTable = 16;

// The five balance accumulators of every component, in mass units: what the
// sub-steps of an interval booked. The solution sub-step adds to them, the
// sub-step loop saves them before a sub-step and restores them when the
// sub-step is repeated, the mass balance of the interval reads and clears
// them.
struct Accumulators {
    std::array<double, kComponentTable> sources{};   // sources, inflow boundaries, limit corrections
    std::array<double, kComponentTable> sinks{};     // sinks and outflow boundaries (negative)
    std::array<double, kComponentTable> decay{};     // decayed mass (positive)
    std::array<double, kComponentTable> stagnant{};  // moved into the stagnant store
    std::array<double, kComponentTable> leaving{};   // carried out of the transport section
    void clear() { *this = Accumulators{}; }
};

struct State {
    // The first call of the program run defines the persistent arrays.
    bool firstCall = true;
    // The decay-rate log "lambda.log": its unit while open (0 closed), and
    // the date text of its title lines.
    int32_t logUnit = 0;
    std::string logDate = std::string(10, ' ');
    // True when no volume's isotherm depends on the concentration: the
    // retardation factors then stay as they are while the concentrations
    // change. Set by the initialisation of the first interval.
    bool linear = true;

    // Sub-step loop.
    double growthLimit = 864000.0;  // longest next sub-step after a repeat, grows by 1.5
    std::array<float, kComponentTable> decayConstants{};
    int32_t component = 0;  // component being solved
    Accumulators balance;
    Accumulators savedBalance;
    // Copy of the transport boundary records, made at the first sub-step
    // that finds records; a repeated sub-step starts again from it.
    bool boundaryBackup = false;
    std::vector<MigrationRecord> boundaryRecords;
    // Stored mass at the start of the current interval and at the end of
    // the previous one, the mass term of a parameter change of the interval,
    // and the run's total of the sub-steps' coupling mass terms.
    double massStart = 0.0;
    double massEnd = 0.0;
    double parameterChangeMass = 0.0;
    double couplingMass = 0.0;
    std::array<double, kComponentTable> componentMass{};
    // The mass balance: the balanced components (the last one is not
    // balanced with the geochemistry coupling) and the stored mass of each
    // at the last balance.
    int32_t balancedComponents = 0;
    std::array<double, kComponentTable> previousMass{};

    // Stability bound: the first call of the run reports the grid Peclet
    // number and writes the report file; the sub-step floor warning is
    // shown once.
    bool stabilityFirstCall = true;
    bool stabilityWarning = true;
    // The passes of the last call of the sub-step loop (repeated sub-steps
    // included) and its accepted sub-steps.
    int32_t passes = 0;
    int32_t accepted = 0;

    // The transport boundary records as the hydrograph series step reads
    // them (rebuilt on every request).
    std::vector<TransportBoundary> boundaryView;
};

extern State TRANSPORT_STATE;

// Returns the module data to the start of a program run.
void reset();

}  // namespace TRANSPORT
