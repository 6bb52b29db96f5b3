// Flow equations of one step: the boundary conditions of a flow step, the
// coefficients of a sub-step (conductances, recharge, storage, boundary
// terms), the diagonal and right-hand side with the given heads, the solve
// step with the evaluations after each solve, and the flow rates of a
// sub-step.
//
// System nodes (1-based): wells 1 .. nW, lakes nW + 1 .. nW + nL, grid volume
// v as nW + nL + v. Connections 1 .. mW join wells, mW + 1 .. mW + mL lakes
// to grid volumes; the grid connections follow in the order of the forward
// entries of the neighbour lists ("divindst", "divindex"). Equation i reads
//   (sold(i) + sum of solad(k) touching i) x(i) - sum solad(k) x(j) = solrs(i).
// Units: m, s, m3/s; conductances and storage coefficients m2/s.
//
// Per-node working arrays of a sub-step: "sovd" (double, n x 2: storage
// coefficient, divided by the sub-step length later; other own terms),
// "sovrs" (double, n x 3: storage constant; flows at the start of the
// sub-step; rates of change of flows), "sovhr1" (real, n x 2: given head of a
// node, not above -1e35 where the head is free, and its rate of change) and
// "sovzus" (integer, 2 x ngrid: sub-layer state at the start of the sub-step
// and now: 0 dry, 1 to 3 water table in that sub-layer, 4 confined).
//
// A negative value in "solad" is -1e-20 times a conductance whose coupling
// SOVDT moved to the right-hand side because one end has a given head;
// multiplying by -1e20 gives it back.
//
// Markers: a value not above -1e35 is not given, a limit of 1e35 or more is
// no limit; -1e38 is written for "none", 1e38 for "no upper limit".
//
// The state that lives from step to step is in flow_state.h, the hooks to
// upper subsystems in flow_services.h. The routines are built in one file
// per topic: subrun_state.cpp (counts), subrun_conductances.cpp, subrun_storage.cpp,
// subrun_sovdt.cpp, subrun_solve.cpp, subrun_heads.cpp, subrun_dry_notes.cpp,
// subrun_boundaries.cpp, subrun_series.cpp, subrun_boundary_terms.cpp, subrun_boundary_eval.cpp,
// subrun_recharge.cpp, subrun_recharge_methods.cpp, subrun_rates.cpp, the
// wells and waters of a step in subrun_wells.cpp, subrun_well_control.cpp,
// subrun_waters.cpp, subrun_waters_series.cpp and subrun_lakes.cpp, the
// level nodes and lake coupling in subrun_level_nodes.cpp, the overflow
// between waters in subrun_overflow.cpp, the rivers in subrun_rivers.cpp and
// the boundary concentrations in subrun_concentrations.cpp.
//
// Failures: a positive status after a catalog message, the routine's own
// lower-case name added to the traceback.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"

// ===========================================================================
// Counts and the missing-step messages
// ===========================================================================

// Counts of the equation system of the current model.
struct FlowCounts {
    int32_t ngrid = 0;       // grid finite volumes
    int32_t nW = 0, nL = 0;  // well and lake nodes
    int32_t nB = 0;          // boundary conditions (rows 1 .. nB of "georbn" and "georbg")
    int32_t nR = 0;          // river objects (after the lakes in "georbn")
    int32_t n = 0;           // system nodes: nW + nL + ngrid
    int32_t m = 0;           // connections (elements of "solad"; 0 without it)
    int32_t mW = 0, mL = 0;  // well and lake connections (from "bgvnrb")
    int32_t offset() const { return nW + nL; }
};
// The counts from the discretisation, the boundary input, "bgvnrb" and
// "solad". status: a failing read of "bgvnrb".
FlowCounts flowCounts(int32_t& status);

// Shows SOVIER 300 for a step that this program does not hold (its name in
// upper case) and sets the status.
void flowStepMissing(std::string_view name, int32_t& status);
// Shows SOVIER 40 for an element range of a well or water that the element
// lists do not hold, and sets the status.
void tooManyElements(int32_t& status);

// Rates and times of the recharge time factors: 0 none, 1 factor series
// (times and factors), 2 periodic factors (equal parts of the year).
struct RechargeFactors {
    int32_t mode = 0;
    std::span<const float> times, factors;
};
// The factors in force: the factor series of the recharge input when it is
// set, else the periodic factors of "#period".
RechargeFactors rechargeFactors();

// ===========================================================================
// Conductances between finite volumes
// ===========================================================================

// The arrays of the conductance step (SOVCRB): heads, the grid part of
// "solad", bottoms, thicknesses, the head floor, conductivities, leakage,
// faults, the contact conductivities "sovkfd" and non-Darcy factors
// "sovkfed", porosities, the neighbour lists and densities, as SOVCRB
// describes them.
struct ConductanceArrays {
    std::span<const double> head;
    std::span<double> conductance;
    std::span<const float> bottom;
    std::span<const float> thickness;
    std::span<float> floor;
    std::span<float> kf;
    std::span<const float> kfs;
    std::span<const float> kfv;
    std::span<const float> leak;
    std::span<const float> fault;
    std::span<float> kfd;
    std::span<float> kfed;
    std::span<const float> ne;
    std::span<const float> ns;
    std::span<const int32_t> indst;
    std::span<const int32_t> index;
    std::span<const double> rho;
};

// The settings of the conductance step, filled by its caller: the layer
// kind (nsub 1 or 3 sub-layers), the grid's volumes, the well and lake
// connections before the grid's in "solad", the volumes' widths in x and y,
// the saturated height below which a volume counts as dry, and the
// switches of contact conductivities between layers and of non-Darcy flow.
struct ConductanceSettings {
    int32_t nsub = 1;
    int32_t volumes = 0;
    size_t firstGridConnection = 0;
    std::span<const float> dx, dy;
    double minimumSaturation = 0.01;
    bool contact = false;
    bool nonDarcy = false;
    // The smallest conductivity, m/s (ControlSettings::smallestConductivity).
    double smallest = 1e-15;
    // Where not null, one flag per grid volume, set where the volume rests
    // dry on its floor beside a lower neighbour, so that the dry rule
    // passes nothing to it.
    uint8_t* restedDry = nullptr;
};
// The settings of the model in force: its counts, the widths of the
// discretisation, 0.001 m as the dry height of a model of one row or
// column (else 0.01 m) and the run's switches.
ConductanceSettings conductanceSettings(int32_t nsub);
// What the conductance step gives besides its arrays: the density factor of
// the pass's last connection (vertical before horizontal); none when no
// connection carries anything.
struct ConductanceResults {
    std::optional<double> densityFactor;
};

// Conductances of all grid connections (grid part of "solad"), effective
// conductivity of three sub-layers ("sovkf", written through kf), vertical
// contact conductivity below each volume ("sovkfd"), non-Darcy factors
// ("sovkfed", per forward entry, empty when the switch is off) and the head
// floor raised to the bottom where the contact below carries nothing.
// nsub 1: thickness "divdz", kf "pavkf", kfs unused, kfv "pavkf"; nsub 3:
// thickness "divdzm", kf "sovkf", kfs "pavkfs", kfv "pavkfv". leak may be
// empty (no separating layers); rho empty without "trarho8". A volume of no
// thickness or a conductivity of 0 gives a connection of 0. The step reads
// no state of the model but its arrays and settings. Status 0.
void SOVCRB(const ConductanceArrays& a, const ConductanceSettings& settings, ConductanceResults& results,
            int32_t& status);
// The conductance step of a sub-step in its block "sovcrb": looks up the
// arrays and runs SOVCRB. A failing look-up leaves its status (the caller
// adds its own name).
void runConductances(int32_t& status);

// Leakage through separating layers: explicit flows between a volume and the
// volumes below it, added to flow ("sovq"), each at most half the drainable
// water of the giving volume per sub-step of dt seconds.
void SOVTKL(std::span<const float> leak, std::span<const int32_t> indst, std::span<const int32_t> index,
            std::span<const double> head, std::span<const float> bottom, std::span<const float> thickness,
            std::span<const float> area, std::span<const float> ne, std::span<float> flow, double dt,
            int32_t& status);

// The flow that the densities ri, rj of two volumes drive between their
// centres beside the difference of their heads, per unit of conductance:
// (ri - rj) (psi + psj) / (ri + rj), psi the pressure head at the centre of
// the saturated part of volume i (water a above its bottom, thickness T).
double densityDrive(double ri, double rj, double ai, double Ti, double aj, double Tj);
// Density-driven flow of every grid connection from its first to its second
// node ("sovrho") over the elevations of the centres of the two volumes'
// saturated parts (bottom and thickness "divz", "divdz"); density8
// ("trarho8") may be empty.
void SOVRHO(std::span<const int32_t> connections, std::span<const double> conductance,
            std::span<const float> density, std::span<const double> density8, std::span<const double> head,
            std::span<const float> bottom, std::span<const float> thickness, std::span<float> flow,
            int32_t& status);
// The density step in its block "sovrho" (when "sovrho" exists and m >= 1).
void runDensityFlows(int32_t& status);

// The grid's neighbour lists, conductances and heads of the volumes, and
// the plan geometry of the volumes (centres and widths).
struct GhostArrays {
    std::span<const int32_t> indst, index;
    std::span<const double> solad;  // every connection, the wells' and lakes' first
    std::span<const double> head;   // the grid volumes' heads
    std::span<const double> x, y;
    std::span<const float> dx, dy;
};
// The flow that each grid connection between a coarse cell and a finer one
// whose centres do not lie opposite each other carries beyond its two-point
// flow, from the first to the second node: its conductance times the coarse
// cell's gradient along the face (from its neighbours' heads) times the
// offset of the centres, so that the coarse cell's head acts at the finer
// cell's position. flows gets one value per connection (0 for the others);
// false (flows all 0) where no connection needs it. before: the wells' and
// lakes' connections ahead of the grid's.
bool ghostHeadFlows(const GhostArrays& a, int32_t nV, size_t before, std::vector<double>& flows);
// Renews these flows from the heads of the last solve (FLOW_STATE.ghostFlows,
// empty where no connection needs them), before each solve; subStepStart
// begins a sub-step's count of repeated solves.
void runGhostFlows(bool subStepStart, int32_t& status);
// After a sub-step's last solve: whether the flows of its heads stand within
// the head accuracy (#epsm) of those the solve took, as the change of the
// coarse head over each connection; false asks for another solve (at most
// 50 in a sub-step, and the caller's iteration limit).
bool ghostFlowsSettled(int32_t& status);

// ===========================================================================
// Storage terms and the coefficient pass
// ===========================================================================

// The coefficient pass of a sub-step: clears "sovd" and "sovrs", runs the
// recharge step, the channel exchange, the storage terms, the boundary
// conductances and the terms of boundary conditions, wells and lakes.
// Times in s: interval start and end, start of the sub-step, its length.
void SOVTK(std::span<double> sovd, std::span<double> sovrs, std::span<double> solad, double tStart, double tEnd,
           double tNow, double dt, int32_t nsub, int32_t offset, int32_t mWL, CallbackFn callback,
           int32_t& status);
// Storage coefficient and constant of every grid volume (columns 1 of
// "sovd" and "sovrs") and its state in "sovzus"; drained volumes that cannot
// drain further get their start head raised to their bottom.
void SOVTKS(std::span<double> sovd, std::span<double> sovrs, int32_t nsub, int32_t offset, int32_t& status);
// Leakage factors of the lake elements for the sub-step (block "sovlrg",
// when there are lakes): BRVLG8 for every lake in turn, its elements
// following one another behind the well elements in "bgvinl" and "brvlrg".
void lakeLeakageFactors(int32_t& status);
// Time-weighted mean of the flows of a sub-step (block "sovvrs"): "sovvrt"
// receives w "sovvr" on the first sub-step of the interval and adds it
// later, w = dt / (tEnd - tStart).
void timeWeightedFlows(double dt, double tStart, double tEnd, int32_t& status);

// ===========================================================================
// Diagonal, right-hand side and given heads
// ===========================================================================

// The arrays from which SOVDT builds the diagonal and right-hand side: the
// connections "solind", the coefficients "sovd" and "sovrs", the conductances
// "solad" (marked where a head is given), the given heads "sovhr1", the pipe
// elevations and additions of the well connections, the density flows, and
// the diagonal "sold" and right-hand side "solrs" written.
struct SystemTermArrays {
    std::span<const int32_t> solind;
    std::span<const double> sovd;
    std::span<const double> sovrs;
    std::span<double> solad;
    std::span<const float> sovhr1;
    std::span<const float> pipeelev;
    std::span<const float> pipeadd;
    std::span<const float> rho;
    std::span<double> sold;
    std::span<double> solrs;
};

// The diagonal "sold" and right-hand side "solrs" of one solve: storage
// terms divided by dtdiv, rate terms multiplied by dtmul, density flows of
// connections mskip + 1 .. m, the copies "sovdm" and "sovrsm" before any
// head is imposed (when nfix is not 0), then the given heads with their
// couplings moved to the neighbours' right-hand sides (marked in solad).
// pipeelev and pipeadd hold mW values ("bgvbso", "sovdrv"; empty when the
// array does not exist); rho is "sovrho" or empty.
void SOVDT(const SystemTermArrays& a, double dtdiv, double dtmul, int32_t m, int32_t n, int32_t nfix,
           int32_t mskip, int32_t& status);
// SOVDT in its block "sovdt" with the named arrays, dt for both times.
void runSovdt(double dt, int32_t& status);

// ===========================================================================
// Solve step and the evaluations after it
// ===========================================================================

// Status codes of the solve step (the largest met is returned).
constexpr int32_t kRechargeCut = 2;
constexpr int32_t kStateChanged = 4;
constexpr int32_t kConditionSwitched = 8;
constexpr int32_t kWatersRepeat = 10;
constexpr int32_t kLakeLevelMoved = 12;
constexpr int32_t kChangeTooLarge = 16;
constexpr int32_t kLakeOutOfRange = 18;
constexpr int32_t kSolverFailed = 20;

// The solver of a system of n nodes: multigrid only in the final pass of
// the iteration (the coarse passes take conjugate gradients), with the
// multigrid switch on, more than 700000 nodes and conductances between free
// nodes that span (largest over smallest) at most 1e11; the conjugate
// gradients solve systems of larger spans, on which the multigrid's coarse
// levels do not converge.
bool multigridChosen(int32_t n, bool finalPass, bool switchedOn, double span = 1.0);
// The span of the conductances between free nodes of the system in "solad"
// (m connections): the largest over the smallest of those above 0 (a mark
// beside a given head, below 0, couples nothing); 1 where none conducts.
double conductanceSpan(int32_t m);
// Names in the listing the solver that a solve of n unknowns takes (SOLVER
// 140 the conjugate gradients, 150 the multigrid), each once in the run.
void nameSolver(bool multigrid, int32_t n);
// Solves the flow system of the named arrays ("sold", "solad", "solind",
// "solrs", from the start heads "solx", into "solx") in the block "solucg":
// by conjugate gradients, or by multigrid for a system of more than 700000
// nodes when that is allowed and switched on and its conductances span at
// most 1e11 (multigridChosen). code: 0 converged, 20 not.
// carriesWater: the solve of a final pass, whose conjugate gradients also
// stop only once the residuals carry the step's water (SOLUCG).
bool solveFlowSystem(int32_t n, int32_t m, bool multigridAllowed, float& tolerance, int32_t& node, int32_t& code,
                     int32_t& iterations, int32_t& status,
                     bool carriesWater = false);

// What one non-linear iteration starts from:
//  solind, solx   the named arrays (solx: start heads in, solution out)
//  work           nW + nL doubles for the level-node step
//  watersValue    passed to the waters evaluation
//  t5, t6         the sub-step length (twice)
//  nsub           sub-layers per volume (1 or 3)
//  iteration      iteration number from 1
//  subStepSolves  solves of the sub-step before this one, all its attempts
struct SolveStepInput {
    std::span<const int32_t> solind;
    std::span<double> solx;
    std::span<double> work;
    double watersValue = 0.0;
    double t5 = 0.0;
    double t6 = 0.0;
    int32_t nsub = 0;
    int32_t iteration = 0;
    int32_t subStepSolves = 0;
};

// One non-linear iteration: solver choice and solve, then the level nodes,
// waters, lake coupling, boundary evaluation and head evaluation, from the
// input above.
//  admissible     admissible head change (1e35 unlimited); 0 after a failed solve
//  largest        out: largest head change
//  tolerance      solver tolerance in; largest change after a failed solve
//  switches       switch counter of boundary and lake conditions
//  node           out: node of the largest change
//  code           in/out: status code (above)
//  solverIterations out
//  lakeRepeats    counter of lake-level repeats
//  status         error status
void SOVLSG(const SolveStepInput& input, float& admissible, float& largest, float& tolerance,
            int32_t& switches, int32_t& node, int32_t& code, int32_t& solverIterations, int32_t& lakeRepeats,
            int32_t& status);

// The arrays of the boundary evaluation (see subrun_boundary_eval.cpp):
// the solution solx; the boundary step's kinds ("ravhql"), heads and flows
// ("ravhri", "ravvri"), volumes ("ravinr") and conductances ("sovlr"); H and
// F: scratch of nB values for the well and lake levels and flows; balance:
// scratch of n values; d and rs the diagonal and right-hand side before any
// head was imposed; the connections and conductances of the system, the
// coefficient arrays "sovd" and "sovrs", the head floor "divzmn", the
// volumes' bottoms "divz" and the given heads "sovhr1".
struct BoundaryEvaluationArrays {
    std::span<const double> solx;
    std::span<const int32_t> kinds;
    std::span<float> heads;
    std::span<float> flows;
    std::span<const int32_t> volumes;
    std::span<float> H;
    std::span<float> F;
    std::span<const float> conductance;
    std::span<double> balance;
    std::span<const double> d;
    std::span<const double> rs;
    std::span<const int32_t> solind;
    std::span<const double> solad;
    std::span<double> sovd;
    std::span<double> sovrs;
    std::span<const float> floor;
    std::span<const float> bottom;
    std::span<float> sovhr1;
};

// Boundary evaluation after the solve: node balances, boundary heads and
// flows, and switches between head control and flow limits (code 8). See
// subrun_boundary_eval.cpp.
void SOVLSR(const BoundaryEvaluationArrays& a, double t5, double t6, int32_t& code, int32_t& switches,
            int32_t& status);
// The same evaluation at the start of a sub-step of length t5 (no time of
// it passed), without a switch and without storing: every boundary's head
// and flow into a.H and a.F; the states and the terms of the step stay.
void SOVLSR0(const BoundaryEvaluationArrays& a, double t5, int32_t& status);
// After a steady run's last repetition: the given withdrawals held at the
// bottom of their cells, which cannot give them, each taking what flows to
// its cell, named by VELDRA 74 (their count and the first, with what it
// takes and its rate). False after a failure.
bool noteCutWithdrawals(int32_t& status);
// Marks in held (per grid volume, from 0) the volumes held at their bottom
// by a withdrawal they cannot give: by recharge, or by a given withdrawal
// (kind 2) without an hmin above the bottom. False after a failure.
bool markHeldAtBottom(std::vector<uint8_t>& held, int32_t& status);
// After a steady run that ended without a steady state while count
// withdrawals that their dry cells could not give were taken in the cells'
// wet sub-steps alone (the first of grid volume volume, boundary condition
// boundary from 1 or 0 for recharge, its rate in m3/s): VELDRA 71 names it
// with what flows to its cell, which a longer span does not change. False
// after a failure.
bool noteUnsettlingWithdrawals(int32_t count, int32_t volume, int32_t boundary, double rate, int32_t& status);
// The boundary nodes' heads and flows of the run's start into the previous
// plane of the hydrograph arrays (record 1 of the hydrograph files): the
// evaluation of the boundaries at the start heads, with the terms of the
// first sub-step (of length dt) at its start. Called before the first
// solve of a fresh transient run; false after a failure.
bool startBoundaryRows(std::span<const int32_t> solind, std::span<const double> solx, double dt, int32_t& status);

// Arrays of the head evaluation (see subrun_heads.cpp).
struct HeadArrays {
    std::span<const float> thickness;  // nsub per volume
    std::span<const float> bottom, floor;
    std::span<int32_t> states;  // "sovzus"
    std::span<double> solh;
    std::span<const double> solh0;
    std::span<double> solx;
    std::span<const float> ground;    // "pavgela" (may be empty)
    std::span<const float> porosity;  // nsub per volume
    std::span<const float> s0, area;
    std::span<const std::byte> dryFlags;  // "pavlluft", one byte per volume (may be empty)
    std::span<double> sovd, sovrs;
    std::span<float> sovq, sovqgw;  // sovqgw may be empty
    std::span<const int32_t> volumes;  // "ravinr" (may be empty)
    std::span<float> flows;            // "ravvri"
    std::span<const float> sovhrm, sovvrm;
    // The equations solved, for the water of the cells held at their
    // ground: the connections and their conductances, the own terms and
    // right-hand sides of the nodes before the given heads replaced theirs,
    // and the given heads ("sovhr1", may be empty).
    std::span<const int32_t> solind;
    std::span<const double> solad, diagonal, rhs;
    std::span<const float> sovhr1;
};
// Head evaluation: the largest head change of the grid volumes, the
// sub-layer states with their storage terms, and the cells full to their
// ground held there.
void SOVLSA(const HeadArrays& a, float admissible, double dt, int32_t nsub, int32_t iteration, float& largest,
            int32_t& node, int32_t& code, int32_t& status);
// Cells full to their ground (subrun_full_cells.cpp). A cell whose head
// rose 1 cm above its ground with recharge is held at its ground: a
// conductance to the ground level joins its terms, and the water its
// balance cannot hold at the ground runs off, at most its recharge.
// clearFullCells frees every cell at the start of a sub-step's attempt;
// holdFullCells, after a solve whose states settled, holds, frees or
// refuses cells by the heads solved (offset the nodes before the grid's, n
// the nodes, dt the sub-step's length) and is true when it changed any;
// takeHeldRecharge gives a converged sub-step's held cells the recharge
// they took and books what they rejected (false after a failure).
void clearFullCells(size_t volumes);
// The equations solved, as a held cell's balance reads them: the heads x
// of all nodes, the connections and their conductances, the own terms and
// right-hand sides before the given heads replaced theirs, the nodes before
// the grid's and the connections.
struct HeldEquations {
    std::span<const int32_t> solind;
    std::span<const double> solad, diagonal, rhs, x;
    int32_t offset = 0, m = 0;
};
// The water each grid volume whose hold is held lacks at the heads x, m3/s:
// its terms without the conductance that holds it to its level give its
// balance d h - r plus its net outflow through the connections (0 for the
// volumes not held; one value per volume of hold).
std::vector<double> lackingWater(const HeldEquations& e, std::span<const uint8_t> hold, uint8_t held,
                                 std::span<const double> conductance, std::span<const double> levels);
bool holdFullCells(const HeadArrays& a, int32_t offset, int32_t n, double epsv);
bool takeHeldRecharge(double dt, int32_t& status);
// Cells of a steady run held at their bottom (subrun_bottom_cells.cpp). A
// recharge withdrawal that its cell cannot give is held at the bottom by a
// conductance to a level a tenth of #epsv above it and takes what flows to
// the cell. holdsAtBottom: the run holds them (a steady run's repetition);
// clearBottomCells frees every cell; startBottomHolds frees them at the
// start of a sub-step's attempt and holds the withdrawals of the volumes
// dry at its start (dry, one flag per volume) in the terms sovd and sovrs
// (offset the nodes before the grid's, n the nodes); holdRechargeAtBottom
// holds volume v (node gi) whose head was drawn below its bottom (0: not
// held, its withdrawal to be dropped; 1 held now; 2 held before);
// judgeBottomCells, after a solve whose states settled, frees or refuses
// held cells by the heads solved and is true when it changed any;
// takeBottomRecharge gives a converged sub-step's held cells the recharge
// they took (false after a failure).
bool holdsAtBottom();
void clearBottomCells(size_t volumes);
void startBottomHolds(std::span<double> sovd, std::span<double> sovrs, std::span<const float> sovq,
                      std::span<const uint8_t> dry, std::span<const float> bottom, int32_t offset, int32_t n);
int32_t holdRechargeAtBottom(const HeadArrays& a, size_t v, int32_t gi, int32_t n);
bool judgeBottomCells(const HeadArrays& a, int32_t offset, int32_t n, double dt);
bool takeBottomRecharge(double dt, int32_t& status);
// Notes that grid volume v (from 1) is dry and does not give the withdrawal
// of rate (m3/s, below 0): its recharge (boundary 0), or the flow of
// boundary condition boundary (from 1); the first of each in a run (SOVIER
// 330 and 331), whose text says that others are not noted.
void noteDryWithdrawal(int32_t v, int32_t boundary, double rate);
// Names each boundary condition whose withdrawal fell dry anew in the flow
// step after its first dry spell, with the count of those spells (SOVIER
// 334), and clears the counts for the next step.
void noteDrySpells();
// In a repetition of a steady run, after an accepted sub-step that reached
// the share reached of its span: from half the span on, the least and the
// most water the grid volumes hold (the swing of cells that fall dry and
// wet again, FLOW_STATE.swing).
void sampleSteadySwing(double reached, int32_t& status);
// The name of boundary condition boundary (from 1) as the messages show it.
std::string boundaryName(int32_t boundary);
// The place of grid volume v (from 1) for the fields of a message that
// names it by numbers (the model build's, from the cell keys of "divizu").
using SUBBLDWORK::volumePlace;
// Notes that grid volume v (from 1), whose head rose above its ground,
// takes of its recharge rate (m3/s) only taken: the first such volume of a
// run (SOVIER 332), whose text says that others are not noted.
void noteFullVolume(int32_t v, double ground, double rate, double taken);

// ===========================================================================
// Boundary conditions per step and their series
// ===========================================================================

// The boundary conditions of the coming flow step: "ravhql" (kind), "ravinr"
// (volume), "ravhri" (2 x nB heads), "ravvri" (2 x nB flows), "ravlri"
// (leakance) from the records, series and heads at the start of the step.
void RAVIER(CallbackFn callback, int32_t& status);

// The arrays of RAVIED: kinds, volumes, heads (2 x nB), flows (2 x nB) and
// leakances of the boundary step written from the boundary records
// ("rgvrkl"), "raveig", the start heads "sovha", bottoms, thicknesses, the
// previous step's values and the time factors.
struct BoundaryStepArrays {
    std::span<int32_t> kinds;
    std::span<const int32_t> rgvrkl;
    std::span<int32_t> volumes;
    std::span<float> heads;
    std::span<float> flows;
    std::span<float> leakance;
    std::span<float> raveig;
    std::span<const float> sovha;
    std::span<const float> bottom;
    std::span<const float> dz;
    std::span<const float> previous;
    std::span<const float> factors;
};

// The worker of RAVIER.
void RAVIED(const BoundaryStepArrays& arrays, int32_t& status);

// Values of the head or flow series of the boundary whose record is given,
// at t1 and t2; -1e38 for both where the series gives none.
void RAVRD(std::string_view name, std::span<const int32_t> record, float t1, float t2, float& value1,
           float& value2, int32_t& status);
// The concentration series of the boundary, one value per component at t1
// and t2; 0 where the series gives none.
void RAVRDE(std::string_view name, std::span<const int32_t> record, float t1, float t2, std::span<float> values1,
            std::span<float> values2, int32_t& status);

// ===========================================================================
// Boundary conductances, boundary terms and seepage
// ===========================================================================

// The arrays of SOVLR: the boundary kinds, volumes, heads and flows of the
// step, the heads "sovh", bottoms, thicknesses, conductivities and face
// factors of the volumes, and the conductance written per boundary.
struct FaceConductanceArrays {
    std::span<const int32_t> kinds;
    std::span<const int32_t> volumes;
    std::span<const float> heads;
    std::span<const float> flows;
    std::span<const float> sovh;
    std::span<const float> bottom;
    std::span<const float> thickness;
    std::span<const float> kf;
    std::span<const float> face;
    std::span<float> conductance;
};

// Conductance of boundaries of kinds 1 and 2 from the aquifer at the face
// ("sovlr"); 0 for other kinds and volumes without a face factor.
void SOVLR(const FaceConductanceArrays& arrays, double tStart, double tEnd, double tNow, double dt,
           int32_t& status);

// Arguments of SOVTKR in their order (arrays that do not exist are empty).
struct SovtkrArguments {
    std::span<double> sovd, sovrs, solad;
    std::span<float> sovhr1;
    std::span<int32_t> kinds, givenHead;  // work: working kind and given-head flag per boundary
    std::span<float> ravhri, ravvri;
    std::span<const float> bgvefuo;
    std::span<float> ravlri;
    std::span<const int32_t> ravinr, bgvnrb;
    std::span<const float> brvhrg, brvvrg, brvlrg;
    std::span<const int32_t> bgvinl;
    std::span<const float> sovh, divz;
    std::span<float> sovhrm, sovvrm, sovlr;
    std::span<const float> bgvbso;
    std::span<const int32_t> ravhql;  // kinds of the boundary step
    FlowCounts counts;
    int32_t horizontalWells = 0;
    int32_t slices = 0;  // slices of the unsaturated-zone store per volume
    double tStart = 0.0, tEnd = 0.0, tNow = 0.0, dt = 0.0;
    bool channelExchange = false, overflowExchange = false;
    CallbackFn callback = nullptr;
};
// The terms of every boundary condition (columns 2 and 3 of "sovd" and
// "sovrs", the given heads "sovhr1"), their states, and the seepage of
// seepage boundaries; then the terms of the well and lake nodes.
void SOVTKR(const SovtkrArguments& a, int32_t& status);

// ===========================================================================
// Recharge
// ===========================================================================

// The arrays of the recharge step SOVGW: rate per area, areas, identification
// factors (may be empty), heads, bottoms, ground levels, the flows written
// ("sovq", "sovqgw"), node levels (may be empty) and the right-hand side.
struct RechargeArrays {
    std::span<const float> rate;
    std::span<const float> area;
    std::span<const float> idfactor;
    std::span<const double> head;
    std::span<const float> bottom;
    std::span<const float> groundlevel;
    std::span<float> flow;
    std::span<float> flowgw;
    std::span<const float> nodelevel;
    std::span<double> rhs;
    std::span<const int32_t> states;  // "sovzus" (may be empty): state 0 of a volume is dry
    std::span<const int32_t> divizu;  // cell keys (may be empty: no magnifier divides a layer)
};

// Recharge flow per grid volume ("sovq", "sovqgw", column 2 of "sovrs" for
// the grid nodes) from the rate per area, with time factors, identification
// factors, dry and flooded volumes, the recharge balance and the leakage
// step. idfactor and nodelevel may be empty. Where a magnifier divides a
// layer, a withdrawal by recharge of a dry sub-layer is taken from the
// highest wet sub-layer below it in the same parent cell, else from the
// lowest, whose bottom is the parent's: the parent cell's withdrawal as
// without the magnifier.
void SOVGW(const RechargeArrays& arrays, double time, double dt, int32_t offset, bool norecharge,
           int32_t& status);
// The recharge step in its block "sovgw" with the named arrays.
void runRecharge(std::span<double> sovrs, double time, double dt, int32_t offset, int32_t& status);

// The recharge method of a sub-step, chosen by the arrays that exist:
// depth tables per class (SOVGWFI), the soil-water balance (SOVGWV),
// recharge functions (SOVGWFU), depth tables per volume (SOVGWF), the input
// rates, or none ("sovq" cleared). Each writes "pavgwnf".
void runRechargeMethod(double time, double dt, int32_t& status);
void SOVGWF(std::span<const float> groundlevel, std::span<const float> table, std::span<const float> sealed,
            std::span<const double> head, std::span<const float> thickness, std::span<float> rate,
            int32_t& status);
void SOVGWFI(std::span<const float> groundlevel, std::span<const int32_t> classes, std::span<const float> table,
             std::span<const float> sealed, std::span<const double> head, std::span<const float> thickness,
             std::span<float> rate, int32_t& status);
void SOVGWFU(std::span<const float> groundlevel, std::span<const int32_t> functions, std::span<const double> head,
             std::span<const float> thickness, double time, double dt, std::span<float> rate,
             std::span<float> lysimeter, int32_t& status);

// The arrays of the soil-water balance SOVGWV: ground levels, recharge
// classes and elements per volume, the element records of "vermosp"
// (state), heads, thicknesses, the rate written, the class rows (nclass of
// them) and a work table of nrows rows.
struct SoilWaterArrays {
    std::span<const float> groundlevel;
    std::span<const int32_t> classes;
    std::span<const int32_t> elements;
    std::span<int32_t> state;
    std::span<const double> head;
    std::span<const float> thickness;
    std::span<float> rate;
    std::span<const int32_t> classrows;
    int32_t nclass = 0;
    std::span<float> worktable;
    int32_t nrows = 0;
};

// The soil-water balance: every volume with a recharge class and a
// recharge element (its number in "pavvsp") gets the recharge that the
// recharge model computes on the element's record of "vermosp" (state).
void SOVGWV(const SoilWaterArrays& arrays, double time, float dt, int32_t& status);
// Column rule: only the highest-numbered volume with recharge in each
// (refinement, column, row) keeps it; thin volumes get none.
void SOVGWC(std::span<float> rate, std::span<const float> thickness, std::span<const int32_t> divizu);
// Hand-down: recharge on a dry, nearly impermeable volume (and withdrawal
// from any dry volume) goes to the volumes below it.
void SOVGWD(std::span<float> rate, std::span<const double> head, std::span<const float> bottom,
            std::span<const float> thickness, std::span<const float> kf, std::span<const int32_t> indst,
            std::span<const int32_t> index);

// ===========================================================================
// Flow rates after the solution
// ===========================================================================

// The arrays of the flow rates of a sub-step: the system ("solad", "solx"),
// the density flows ("sovrho", may be empty), recharge "sovq", the well and
// lake flows ("sovvr", "sovvrl"), the neighbour lists, the boundary volumes
// "ravinr" and lake elements "bgvinl" (may be empty), work of nL values,
// the interval accumulators "sovrat", "sovratq", "arcegmq" (may be empty),
// the channel flows "sovqk" (may be empty), "sovqnach" and "sovqvol".
struct RateArrays {
    std::span<const double> solad;
    std::span<const double> solx;
    std::span<const float> sovrho;
    std::span<float> sovq;
    std::span<const float> sovvr;
    std::span<const float> sovvrl;
    std::span<const int32_t> indst;
    std::span<const int32_t> index;
    std::span<const int32_t> ravinr;
    std::span<int32_t> work;
    std::span<const int32_t> bgvinl;
    std::span<float> sovrat;
    std::span<float> sovratq;
    std::span<float> arcegmq;
    std::span<const float> sovqk;
    std::span<double> sovqnach;
    std::span<double> sovqvol;
};

// Adds the sub-step's share dt / T of the flows to the interval
// accumulators "sovrat", "sovratq", "sovqnach", "sovqvol", reports heads
// below -500 m (SOLVER 80), and keeps the baseflow totals.
void SOVRAT(const RateArrays& arrays, double dt, double T, bool first, int32_t& status);
// SOVRAT in its block "sovrat" with the named arrays.
void runRates(double dt, double T, int32_t& status);

// ===========================================================================
// Wells and waters per step, their series, the lake level relation
// ===========================================================================

// The arrays of SOVDRV, as it describes them: segments per well, their total,
// and per segment volumes, radii, lengths, conductances, slopes, elevations,
// depths, levels and exchanges; h the heads of the volumes.
struct HorizontalWellArrays {
    std::span<const int32_t> segments;
    int32_t total = 0;
    std::span<const int32_t> volumes;
    std::span<const float> radii;
    std::span<const float> lengths;
    std::span<float> conductances;
    std::span<float> slopes;
    std::span<const double> h;
    std::span<const float> elevations;
    std::span<float> depths;
    std::span<float> levels;
    std::span<float> exchanges;
};

// Horizontal wells in the flow equations: every HDD well whose state in the
// well and waters state list (FLOW_STATE.nodeStates) is not 1 gets a
// pump-end level and discharge that agree with the heads h (the volumes'
// part of the solution): a level-prescribed well (states 2, 6) its
// discharge, a discharge-prescribed well (3, 4, 5, 7) the level that
// delivers its discharge clamped to its limits (its state becomes 1 when
// the discharge reached stays outside them). segments: segments per well
// ("bgvnrb"); volumes, radii, lengths, conductances, elevations: per
// segment, the wells' segments one after another ("bgvinl", "bgvbrb",
// "bgvbfl", "brvlrg", "bgvbso"); out slopes, depths, levels, exchanges per
// segment. Writes the depths to "sovdrv", each treated well's level and
// discharge to "sovhrm" and "sovvrm" and its level to its unknown in
// "solx". Nothing is touched when no well is an HDD well.
void SOVDRV(const HorizontalWellArrays& arrays, int32_t& status);

// The number of horizontal wells: wells whose record (word 2) gives a
// sub-kind above 2.
int32_t horizontalWellCount(const FlowCounts& c, int32_t& status);

// SOVDRV on the named arrays, for the heads of the grid nodes in "solx":
// elevations the pipe elevation of each well element, levels receives the
// pipe level of each; the depths go to "sovdrv", the exchanges to "sovvbl".
// Takes a chunk of the open work-area block.
bool horizontalWellPipes(const FlowCounts& c, std::span<const float> elevations, std::span<float> levels,
                         int32_t& status);
// The pump-end level of each well (by well, 1-based) at which SOVDRV last
// made its pipe levels: a horizontal well held at its rate is an unknown of
// the solve like any other well, each element coupled to it by its
// conductance with the rise of its pipe level above that level.
std::vector<double>& horizontalWellBaseLevels();
// The pipe level of each horizontal well's element (0-based, in the order
// of "sovdrv") as SOVDRV last made it, in double.
std::vector<double>& horizontalWellPipeLevels();
// The largest move, m, of the pipe levels of a horizontal well held at a
// level limit in SOVDRV's last march against its march before (0 where no
// well is held): the levels follow the heads of each solve, which follow
// the levels, so that a held pipe of large losses needs more solves than a
// step's passes give.
double& heldPipeLevelMove();
// The pipe level of element kk (0-based) of pipe elevation elevation and
// depth depth: the level SOVDRV made in double where the depth is still the
// one it wrote, else elevation + depth. A level of some hundred metres in
// single precision is off by up to 3e-5 m, which a conductance of some
// thousand m2/d makes a flow far beyond the balance's tolerance.
double horizontalWellPipeLevel(size_t kk, float elevation, float depth);

// The wells, surface waters and rivers of the coming flow step: the per-step
// arrays ("brvhba", "sovhbl", "sovvbl", "brveig", "brvhrg", "brvvrg",
// "brvlrg", "brvqflu", "brvqfab") on the first call, the working levels
// from "geobgh", then the well step, the waters step and the rivers step,
// each in its own work-area block.
void BRVIER(int32_t& status);

// Arrays of the well step, in the order of its arguments (arrays that do
// not exist are empty).
struct WellStepArrays {
    std::span<const int32_t> bgvnrb, bgvinl;
    std::span<int32_t> wellCount;  // per well: wells it stands for in the interval
    std::span<const float> bgvbfl, bgvfak, bgvkfb, bgvbso, bgvbrb, bgvefuo;
    std::span<const float> sovh, divz, divdz, divdf, kf;
    std::span<float> brveig;
    std::span<const float> geoinfi;
    std::span<float> e1, e2;  // element work arrays (conductances, wetted lengths or active flags)
    std::span<float> sovhbl, sovvbl, brvhrg, brvvrg, brvlrg;
    std::span<const int32_t> divindex, divindst;
    std::span<float> smoothed;  // smoothed head per volume
    // The well radius of each element, and the factors of the conductances
    // between the volumes ("pavsto", from "pavindst" on) that make the
    // aquifer anisotropic in plan; empty where the model has none.
    std::span<const float> radii, pavsto;
    std::span<const int32_t> pavindst;
};
// The filter wells of the flow step: element conductances, the control
// step of each well (rate or level), coupling factors and extra properties.
void BRVBST(const WellStepArrays& a, int32_t& status);
// The filter section of every element of the vertical wells after the
// volume elevations changed.
void BRGVIED(std::span<float> bgvefuo, std::span<const float> bgvbso, std::span<const float> bgvbfl,
             std::span<const int32_t> bgvinl, std::span<const int32_t> bgvnrb, std::span<const float> divz,
             std::span<const float> divdz, int32_t& status);

// One well as the control steps see it.
struct WellControl {
    std::string name;                // 12 characters
    std::span<int32_t> record;       // record words 1 .. 14 + nE
    int32_t well = 0;                // well number i
    int32_t first = 1, count = 0;    // its elements (1-based first element among the well elements)
    std::span<const int32_t> volumes;  // v(e) of its elements
    std::span<const float> efuo;     // (b, u) per element
    std::span<const float> pipe;     // s(e) (empty for vertical wells)
    std::span<const float> radius;   // pipe radius of each element (horizontal wells)
    std::span<const float> length;   // L(e)
    std::span<const float> smoothed, divz;  // per volume
    std::span<float> C;              // element conductances (a dry pipe segment's becomes 0)
    std::span<float> W;              // wetted lengths or active flags
    std::span<float> headsOut, flowsOut;  // "sovhbl", "sovvbl" of its elements
    float level = 0.0f, rate = 0.0f;      // out: the well's level hw and rate Q
};
// Rate of a vertical well at level h, with the wetted lengths written to W.
double wellRate(const WellControl& w, float h);
// Rate of a horizontal well at the pump-end level h: the pipe hydraulics of
// the well (HORIBRUN) with its element conductances, pipe radii,
// elevations and lengths, its roughness (record word 13) and the smoothed
// heads; the level and exchange of every pipe segment go to headsOut and
// flowsOut, and a segment that runs dry loses its conductance.
double pipeRate(const WellControl& w, float h);
// Names each well held at its lowest level (its bottom or hmin) that takes
// less than its withdrawal in the interval (BRVIER 111), once until it takes
// its rate again; at the end of an interval.
void noteShortWells(int32_t& status);
// The level at which the well gives the target rate Q (in: start level hw,
// target Q; out: the level found and the rate there).
void BRVHBV(const WellControl& w, float& hw, float& Q, int32_t& status);
// The level-controlled and the rate-controlled step of well i.
void BRVHB(WellControl& w, std::span<float> brvhrg, std::span<float> brvvrg, std::span<float> brvhba,
           int32_t& status);
void BRVQB(WellControl& w, std::span<float> brvhrg, std::span<float> brvvrg, std::span<float> brvhba,
           std::span<float> sovvrm, int32_t& status);

// Series of wells and waters: the kind in force during the step (record
// word 1 and "georbg"(1, row) set, the buffers loaded), the values at t1
// and t2 (-1e38 where none), the interpolation between two rows and the
// extra properties of row s of "brveig" (0 where none).
void BRVRDHQ(std::string_view name, std::span<int32_t> record, float t1, float t2, int32_t row, int32_t& status);
void BRVRD(std::string_view name, std::span<const int32_t> record, float t1, float t2, float& value1,
           float& value2, int32_t& status);
float BRVINT(float t, int32_t k);
void BRVRDE(std::string_view name, std::span<const int32_t> record, float t1, float t2, std::span<float> brveig,
            int32_t s, int32_t& status);

// The surface waters step: level or rate with limits of every water, the
// level check, coupling factors and extra properties.
void BRVGST(std::span<int32_t> elements, std::span<int32_t> counts, std::span<const float> heads,
            std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
            std::span<float> levels, std::span<float> brvhrg, std::span<float> brvvrg, std::span<float> brvlrg,
            std::span<float> brveig, int32_t& status);
// The rivers step: inflows at the river heads and at the key points.
void BRVFST(std::span<int32_t> work, std::span<float> brvqflu, std::span<float> brvqfab, int32_t& status);

// Coupling factors of the elements of one water (see subrun_waters.cpp):
// level of the water, its element volumes, heads, bottoms, thicknesses,
// conductivities, position of its first element among the waters'
// elements, element count, factors (out). BRVLG8 takes the heads of the
// iteration, BRVLG those of the step.
void BRVLG8(float level, std::span<const int32_t> elements, std::span<const double> heads,
            std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
            int32_t start, int32_t count, std::span<float> factors, int32_t& status);
void BRVLG(float level, std::span<const int32_t> elements, std::span<const float> heads,
           std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
           int32_t start, int32_t count, std::span<float> factors, int32_t& status);

// The lake balance record of lake b (1 .. nL), four doubles: volume at the
// start of the sub-step, external flow, level and area of the last
// evaluation; and the exchange volume E(i, j) moved from lake i to lake j
// (j 1 .. nL) or to river j - nL in the sub-step, m3. Both live in the
// records of the flow stepping (its lake state and lake exchange table),
// sized here when they are shorter than the model needs.
std::span<double, 4> lakeBalance(int32_t b);
double& lakeExchange(int32_t i, int32_t j);
// Sizes both records for the current model (status: a failed count).
void prepareLakeRecords(int32_t& status);
// Loads lake b (1 .. nL) as the current lake of the level relation.
void loadLake(int32_t b, int32_t& status);
// Area, volume, inflow and surface exchange of the current lake at level H,
// the band of the level table that holds H, and code 18 when H left the
// table.
void BRVRES(float H, double& area, double& volume, float& inflow, float& exchange, float& bandLow,
            float& bandHigh, int32_t& code, int32_t& status);
// The climate terms of lake b (1 .. nL) that the last evaluation of its
// relation in climate mode kept: catchment inflow, rain on the lake and
// evaporation (a positive loss), m3/s; zeros when none was kept.
std::array<float, 3> lakeClimateTerms(int32_t b);
// Loads lake b and evaluates the relation at H.
void SOVRES(int32_t b, float H, double& area, double& volume, float& inflow, float& exchange, float& bandLow,
            float& bandHigh, int32_t& code, int32_t& status);

// The flows of a lake as its table shows them, m3/s: its own (the flow of
// its entry), the inflow from its catchment and the rain on it, its
// evaporation, what the aquifer gave it and what it gave the aquifer
// (summed over its balance groups), and its exchange with each lake b (b
// <= nl) and river b - nl, the flow from the lake into the partner.
struct LakeFlows {
    double q = 0.0, inflow = 0.0, rain = 0.0, evaporation = 0.0, fromAquifer = 0.0, toAquifer = 0.0;
    std::vector<double> exchange;
};
// Lake k's flows at the end of the flow step just done; false when it has
// no level of its own (its state 1 or less) or its relation cannot be
// evaluated at its level.
bool lakeFlowsNow(int32_t k, LakeFlows& f, int32_t& status);
// Adds each lake's flows of the flow step of length dt to its table's sums.
void addLakeTableFlows(double dt, int32_t& status);
// Lake k's flows for its table: their means over the flow steps since the
// table was last written (so that its volume changes by them between two
// tables), its flows now when no step came since; false as lakeFlowsNow.
bool lakeTableFlows(int32_t k, LakeFlows& f, int32_t& status);
// The lakes' table was written: its sums start anew.
void lakeTableWritten();

// ===========================================================================
// Level nodes, lake coupling, overflow and rivers per iteration
// ===========================================================================

// Terms of the well and lake nodes: the second half of SOVTKR.
void wellAndLakeNodeTerms(const SovtkrArguments& a, int32_t& status);
// Level-node step of the lakes (block "sovlsv").
void SOVLSV(std::span<double> solx, std::span<double> work, double t5, float accuracy, int32_t& code,
            int32_t& lakeRepeats, int32_t& status);
// Lake coupling after the solve (block "sovlsk").
void SOVLSK(double t5, std::span<double> solx, std::span<const int32_t> solind, std::span<double> work,
            float accuracy, int32_t& switches, int32_t& code, int32_t& status);
// The levels and flows of the wells at the start of a sub-step, before its
// solve, into H and F (one each per well): a well's level of the start
// vector solx (which the well's control step formed from the heads of the
// step's start) and its flow there, a well at its rate that rate at the
// sub-step's start, a well held at a level what its cells give through
// their connections, sum of C (level - h); a well switched off and a
// horizontal well (whose pipe levels no solve has yet formed) none (0 and
// 0). solad, sovrs: the sub-step's terms. False after a failure.
bool wellStartRows(std::span<const double> solx, std::span<const int32_t> solind, std::span<const double> solad,
                   std::span<const double> sovrs, std::span<float> H, std::span<float> F, int32_t& status);
// Overflow between surface waters within a sub-step: lake levels (in/out),
// net outflows (in/out), states, sub-step length, step code (18 when a lake
// left its table; 16 when the sweeps did not settle).
void SOVOVER(std::span<float> levels, std::span<double> outflows, std::span<const int32_t> states, double dt,
             int32_t& code, int32_t& status);
// Waters evaluation of all rivers in the given phase.
void SOVFL(double t, double dt, int32_t& code, int32_t& node, float& change, float accuracy, int32_t phase,
           int32_t& status);

// Concentrations of the boundary conditions with transported components:
// the set-up of a boundary step, and the step of condition j on volume fv
// after its flow rules (its record, name, activity and values at t1, t2).
void boundaryConcentrationSetUp(int32_t& status);
void boundaryConcentrations(int32_t j, int32_t fv, std::span<int32_t> record, std::string& name, bool active,
                            float value1, float value2, std::span<float> raveig, int32_t& status);

