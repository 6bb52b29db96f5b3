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

#include "engine/flow/flow_state.h"
#include "engine/output/output_hooks.h"

namespace TRANSPORT {

// Per-component tables hold one entry more than the largest component
// count (components 1 to 15 at positions 0 to 14).
constexpr int32_t kComponentTable = 16;
// Entries of the per-layer mass table of a component: 99 layers and the
// total.
constexpr int32_t kLayerTable = 100;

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

// The PHREEQC couplings: what they fix once per run and carry from step to
// step.
struct Geochemistry {
    // Table coupling, set up at the first interval: the project's PHREEQC
    // database and input template, the molar mass (g/mol) of every element
    // component, and whether the last component carries the hydrogen-ion
    // value 10^-pH.
    bool setUp = false;
    std::string databasePath, templatePath;
    std::array<float, kComponentTable> molarMass{};
    bool pHComponent = false;
    // The first table pass marks every wet row as changed.
    bool firstPass = true;
    // The input writer: the template (at most 100 lines of 256 characters)
    // with the flag of each line (1 the pe line, k > 0 the value line of
    // column k, 0 otherwise), the molality species (name, value column,
    // charge), the table's field names from field 9 on, and its first-call
    // flags.
    bool databaseCopied = false;
    bool templateRead = false;
    std::vector<std::string> templateLines;
    std::vector<int32_t> lineFlags;
    struct Species {
        std::string name;
        int32_t column = 0;
        int32_t charge = 1;
    };
    std::vector<Species> species;
    std::vector<std::string> fieldNames;
    // The read-back: the heading style of the selected output (0 before
    // the first run, 1 plain, 2 quoted) and the window of every value
    // column (first and last character, 1-based).
    int32_t headingStyle = 0;
    std::vector<std::array<int32_t, 2>> windows;
    // File exchange: the first "phreeqc.info" of the run says so.
    bool firstExchange = true;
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
    // Stored mass of every component at the start of the current interval
    // and at the end of the previous one, the mass term of a parameter
    // change of the interval for each, and the run's total of the
    // sub-steps' coupling mass terms.
    std::array<double, kComponentTable> massStart{};
    std::array<double, kComponentTable> massEnd{};
    std::array<double, kComponentTable> parameterChangeMass{};
    double couplingMass = 0.0;
    std::array<double, kComponentTable> componentMass{};
    // The mass balance: the balanced components (the last one is not
    // balanced with the geochemistry coupling) and the stored mass of each
    // at the last balance.
    int32_t balancedComponents = 0;
    std::array<double, kComponentTable> previousMass{};
    // The balance history: per balanced component historySlots + 1 records
    // (T + 1, T the rows of the output-time list), component after
    // component; record s describes row s + 1: time (s), stored mass, and
    // the sources, sinks, decay, loss to the stagnant store and mass leaving
    // the section booked in the interval that starts there, every mass times
    // the factor of the mass unit.
    std::vector<std::array<double, 7>> history;
    size_t historySlots = 0;
    // The mass per layer (entries 1 .. L) and in all layers (entry L + 1)
    // of every component at the end of the run.
    std::array<std::array<double, kLayerTable>, kComponentTable> layerMass{};

    // Stability bound: the first call of the run reports the grid Peclet
    // number and writes the report file; the sub-step floor warning is
    // shown once.
    bool stabilityFirstCall = true;
    bool stabilityWarning = true;
    // The factor on the bound of the volume's own discharges, which the
    // step takes where the faces' dispersive conductances are not given
    // (1; the tests try it below 1 to show that no margin makes up for the
    // transverse dispersion and diffusion that bound leaves out).
    float dischargeBoundFactor = 1.0f;
    // The passes of the last call of the sub-step loop (repeated sub-steps
    // included) and its accepted sub-steps.
    int32_t passes = 0;
    int32_t accepted = 0;

    Geochemistry chemistry;

    // The transport boundary records as the hydrograph series step reads
    // them (rebuilt on every request).
    std::vector<TransportBoundary> boundaryView;
};

extern State TRANSPORT_STATE;

// Returns the module data to the start of a program run.
void reset();

}  // namespace TRANSPORT
