// The state of the flow equations that lives from one step to the next for
// the whole run: that of the flow step and that of the wells, waters and
// rivers steps.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Overflow exchange of a coupled surface-water model ("#grimex" 2 or 3): per
// coupled river section the water depths at the start and the end of the
// interval, a base elevation, and the infiltration the seepage boundaries
// hand back.
struct OverflowExchange {
    int32_t sections = 0;             // coupled river sections (counted by the river build)
    std::vector<float> depths;        // 2 per section: start, end
    std::vector<float> base;          // per section
    std::vector<float> infiltration;  // per section
};

// State of the flow equations that lives from one call to the next for the
// whole run. The flow time stepping allocates the lists (the steps here size
// them when they find them too short) and sets the first-sub-step flag and
// the pass of the non-linear iteration.
struct FlowState {
    // Boundary state list: the current state of every boundary condition
    // (negative: the same state switched off).
    std::vector<int32_t> boundaryStates;
    // Per boundary condition: the upper flow limit of a leakage bed (kind 3)
    // with a head hmin while the aquifer stands at or above hmin, set by the
    // boundary step of each flow step; below -1e35 for every other one.
    std::vector<float> openLeakageLimits;
    // Well and waters state list: one integer per well and lake node (1 =
    // switched off).
    std::vector<int32_t> nodeStates;
    // Per well: its withdrawal from dry cells has been noted (cleared when
    // it pumps again, so that a later dry spell is noted too).
    std::vector<uint8_t> dryWells;
    // Per well: that it runs at its bottom short of its withdrawal has been
    // noted (cleared when it takes its rate again).
    std::vector<uint8_t> shortWells;
    // The repetitions of a steady run are under way: a well held short of
    // its withdrawal is named after the last of them, with the take the
    // run ends with, not with the first repetition's.
    bool shortWellsDeferred = false;
    // Per well held at a level limit from its rate (state 6): the rate and
    // its change over the step (the terms of its unknown at its rate), so
    // that a well whose limit gives more than its rate goes back to it; and
    // the level it is held at, below -1e35 once it is no longer held, so
    // that a horizontal well held at the end of a sub-step starts the next
    // one held.
    std::vector<std::array<double, 3>> heldRates;
    // A withdrawal of recharge that a dry volume did not give has been
    // noted (the first in a run); the boundary conditions whose withdrawal
    // a dry volume did not give, named in their dry spell (one flag per
    // boundary entry, cleared when the condition takes water again).
    bool dryRechargeNoted = false;
    std::vector<bool> dryBoundaryNamed;
    // Per boundary entry: the dry spells of its withdrawal begun in the
    // flow step (the first is named, the others counted), and the cell of
    // the first; cleared as each flow step starts.
    std::vector<int32_t> drySpells, drySpellVolumes;
    // The solvers of the flow equations that the run has named (conjugate
    // gradients, multigrid), each once, at its first solve.
    bool conjugateGradientsNamed = false, multigridNamed = false;
    // Set before the first sub-step of an output interval, cleared after
    // each completed sub-step.
    bool firstSubStep = true;
    // The interval means of the flows as their sub-steps add to them, in
    // double, by the name of the array of singles that holds each (SOVVRS):
    // a partial mean of a tight model's flow (1e-36 m3/s over a hundredth
    // of its interval) lies below the smallest normal single number, which
    // the engine flushes to zero.
    std::map<std::string, std::vector<double>> intervalSums;
    // The storage terms have evaluated the states of the volumes ("sovzus")
    // in a sub-step of the run.
    bool volumeStatesEvaluated = false;
    // Pass of the non-linear iteration: 0 coarse, 1 final, 2 extra final
    // pass with horizontal wells.
    int32_t pass = 0;
    // What a steady run's repetition did with dry cells (sized and cleared
    // by the steady iteration before each of its flow steps, empty in a
    // transient run): per grid volume, that it rested dry on its floor
    // beside a lower neighbour in a sub-step, the dry rule passing nothing
    // to that neighbour; and the withdrawals that a dry volume did not give
    // in a sub-step, their count and the first of them (its volume, its
    // boundary condition from 1, 0 for recharge, and its rate in m3/s).
    std::vector<uint8_t> restedDry;
    struct DroppedWithdrawals {
        int32_t count = 0, volume = 0, boundary = 0;
        double rate = 0.0;
        std::set<std::pair<int32_t, int32_t>> seen;
    } dropped;
    bool trackSteady = false;
    // The least and the most water each grid volume held at the ends of
    // the sub-steps of the repetition's second half, and what it holds
    // between its floor and the dry height, m3 (none sampled: seen false).
    struct Swing {
        std::vector<double> low, high, dry;
        bool seen = false;
    } swing;
    double rechargeVolume = 0.0;     // recharge volume of the sub-steps, m3 (read and cleared by the balance)
    double cutRechargeVolume = 0.0;  // recharge cut where heads rose above ground, m3
    // The same since the last balance (read and cleared by the balance), m3.
    double rejectedRechargeVolume = 0.0;
    // A full volume's rejected recharge has been noted (the first in a run).
    bool fullRechargeNoted = false;
    // The observation wells noted as lying in dry cells (one flag per
    // well, from 0), each the first time in a run.
    std::vector<uint8_t> dryGaugesNoted;
    double baseflow = 0.0;           // "Baseflow" total
    double baseflowArcegmo = 0.0;    // "Baseflow to ArcEGMO" total
    // Centre of the volume of the last one-time parameter change (kind g);
    // the first value stays below -5e37 until one happens.
    std::array<double, 2> changePosition{-1e38, -1e38};
    OverflowExchange overflow;
    // Exchange sums of an outside model coupled to the rivers: two lists of
    // entries, each entry up to two key-point numbers (0 = none) with one
    // sum. While active, the river evaluation clears the sums in its phase
    // 1 and adds, in its phase 4, the head discharge of a river at its first
    // key point and the given inflow of each key point to the entries that
    // name that key point. The ArcEGMO coupling sets them up: list 1 the
    // direct river discharges, list 2 the discharges of lakes into rivers,
    // which it hands over at every exchange.
    struct RiverExchangeSums {
        bool active = false;
        std::array<std::vector<std::array<int32_t, 2>>, 2> keyPoints;
        std::array<std::vector<double>, 2> sums;
    } riverExchange;
    // River key points (their flows lead the boundary flows of the baseflow
    // total) and the ArcEGMO exchange entries, each with up to two boundary
    // conditions (0 = none).
    int32_t keyPoints = 0;
    std::vector<std::array<int32_t, 2>> arcegmoEntries;
    // Action word of the coupling callback: the exchange that the next
    // raise of the callback asks for, 30 characters, blank-filled; "Empty"
    // until the first raise, and the last word afterwards.
    std::string callbackAction = std::string("Empty") + std::string(25, ' ');

    // Conductances: minimum saturated thickness and density factor.
    double minimumSaturation = 0.01;
    double densityFactor = 1.0;
    // The coarse cells' part of the flows of the connections to finer cells
    // not opposite them (per connection, empty where none needs it), and the
    // solves a sub-step repeated for it.
    std::vector<double> ghostFlows;
    int32_t ghostRepeats = 0;
    // Boundary step: arrays not defined yet, and the first call of its worker.
    bool boundaryArraysDefined = false;
    bool boundaryFirstCall = true;
    // Substitutes of the series markers set by the last condition that set
    // them: volume bottom, volume top, current head.
    std::array<float, 3> markerSubstitutes{};
    // Series buffer shared by the series lookups (allocated once).
    std::vector<float> seriesTimes, seriesValues;
    // Solve step: waters phase and repeat flag, status of the evaluations.
    int32_t watersPhase = 1;
    bool watersRepeat = false;
    int32_t stepStatus = 0;
    // Head evaluation: the change of the last evaluation that ran the state
    // loop, and the evaluations of the sub-step that changed the cells held
    // at their ground.
    float lastStateChange = 0.0f;
    int32_t rechargeCuts = 0;
    // The cells held at their ground in the sub-step (subrun_full_cells.cpp):
    // per grid volume its hold (0 free, 1 held, 2 refusing its rain), the
    // recharge it was given (m3/s) and the conductance that holds it (m2/s).
    std::vector<uint8_t> groundHold;
    std::vector<double> groundRecharge, groundConductance;
    int32_t heldCells = 0;  // volumes not free
    // The cells of a steady run held at their bottom in the sub-step
    // (subrun_bottom_cells.cpp): per grid volume its hold (0 free, 1 held,
    // 2 refusing its withdrawal), the recharge withdrawal it was given
    // (m3/s) and the conductance that holds it (m2/s); the volumes dry at
    // the sub-step's start (1) whose withdrawal starts held; the held
    // volumes, the evaluations that changed a hold, and of the last
    // converged sub-step the count of held volumes, the first (from 1),
    // what it took and its rate (m3/s).
    std::vector<uint8_t> bottomHold, bottomDry;
    std::vector<double> bottomRecharge, bottomConductance;
    int32_t bottomHeldCells = 0, bottomCuts = 0;
    struct BottomNote {
        int32_t count = 0, volume = 0;
        double taken = 0.0, asked = 0.0;
    } bottomNote;
    // Flow rates: heads below -500 m were reported.
    bool lowHeadsReported = false;
    // Soil-water balance: climate series position.
    bool climateFirstCall = true;
    int32_t climateFirstRow = 0, climateRows = 0, climateIndex = 2;
    std::vector<float> climateTimes;
};
extern FlowState FLOW_STATE;

// Working state of the lake level relation: the lake loaded last, its
// record words 1 .. 12, the top-check suppression flag, the lowest and top
// level of the last evaluation, the mean depth per lake and the largest
// excess above a table top (lake 0: none).
struct LakeRelation {
    int32_t lake = 0;
    std::array<int32_t, 12> record{};
    bool suppressTopCheck = false;
    float zmin = 0.0f, zmax = 0.0f;
    std::vector<float> meanDepth;
    int32_t excessLake = 0;
    float excess = 0.0f;
    // The working table of the last evaluation: levels, areas, rates and
    // the volume up to each row.
    std::vector<float> levels, areas, rates;
    std::vector<double> volumes;
};

// A migration boundary record of a kind-m condition (272 bytes in the
// layout the transport reads).
constexpr int32_t kMigrationComponents = 15;
struct MigrationRecord {
    int32_t condition = 0;  // 0 while the record stays empty in this step
    int32_t volume = 0;
    double value = 0.0;     // value of the condition at t1
    std::array<double, kMigrationComponents> concentration{};
    std::array<double, kMigrationComponents> second{};
    double lowerFlow = 0.0, upperFlow = 0.0;
};

// State of the wells, waters and rivers steps that lives for the whole run.
struct WatersState {
    LakeRelation relation;
    bool wellStepFirst = true;
    // Current level per lake, kept by the lake coupling.
    std::vector<float> lakeLevels;
    // Kind codes of the series buffer.
    std::vector<int32_t> seriesCodes;
    // Rivers: target of each river (0 none, j key point, -e lake coupling
    // record e), the inflow from each lake stored at the last phase-4
    // evaluation (nR x nL), the start and end discharges and flags of the
    // evaluations.
    std::vector<int32_t> riverTargets;
    std::vector<float> storedLakeInflow;
    bool riversFirstRun = true;
    bool firstCouplingEvaluation = true;
    // Boundary concentrations: migration records and the river flags.
    bool concentrationFirst = true;
    std::vector<MigrationRecord> migration;
    std::vector<uint8_t> riverConcentrationSet;
    int32_t migrationNext = 0;
    // The links of groups to rivers (#gruflu) whose group's flow was not
    // known in a step they were in force, said once a run each.
    std::vector<uint8_t> groupFlowUnknownShown;
};
extern WatersState WATERS_STATE;

// Returns both records to their start (tests, and a run that starts anew).
void resetFlowState();
