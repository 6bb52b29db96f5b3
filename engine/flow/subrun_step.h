// Flow time stepping: one flow step per interval of the output-time list
// "contim", from the interval start to the interval end of the current
// interval (CURRENT_INTERVAL, current_interval.h).
//
// GEOFIL is the step: the time-dependent parameter step of its row, the
// boundary conditions and the wells and waters of the interval, then SOVIER.
// SOVIER defines the flow-solution arrays at the first row, cuts the interval
// into sub-steps whose length it controls, has each sub-step solved by the
// non-linear iteration SOVTZT and, at the interval end, turns the sub-step
// results into the results of the interval (flows, velocities, balances,
// gauges). A steady run calls the step again and again with row 1.
//
// Flow-solution arrays (named arrays, R real, D double, I integer):
//   sovh R(NV)    head per volume at the end of the last accepted sub-step
//   sovha R(NV)   head per volume at the start of the step
//   solha D(NV)   head at the start of the interval; solh D(NV) current head;
//   solh0 D(NV)   head at the start of the current sub-step
//   solx, sold, solrs D(NE); solind I(2, NK); solad D(NK): the flow system,
//                 the levels of the NW wells and lakes first, then the heads
//   sovq R(NV)    external flow per volume, m3/s, into the model positive: in
//                 a sub-step its recharge, at the interval end the time mean
//                 plus the boundary and well flows at their volumes (SOVQ)
//   sovqt, sovvrt, sovvlt, sovqflt: time means of sovq, sovvr, sovvrl,
//                 sovqfl over the sub-steps of the interval
//   sovhr, sovvr R(NB)  head and flow of each boundary entry (nodes, wells
//                 and waters, lakes, rivers)
//   sovrat R(NR)  flow of each connection, from a volume to its neighbour
//   sovvx, sovvy, sovvz R(NV)  pore velocities, m/s
// Counts: see StepCounts. Times are seconds of model time, heads metres.
//
// Failures: a positive status after a catalog message, the routine's own
// lower-case name added to the traceback; every caller adds its own.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/runsettings.h"
#include "foundation/register/boundary_counts.h"
#include "subrun_flow.h"

// ===========================================================================
// Counts, water-balance totals and the state of the stepping
// ===========================================================================

// Counts of the flow model, fixed after the build (the parameter step
// changes nk).
struct StepCounts {
    int32_t nv = 0;   // finite volumes
    int32_t nn = 0;   // boundary nodes
    int32_t nwb = 0;  // well and waters entries with their own level
    int32_t ns = 0;   // residual pit lakes
    int32_t nf = 0;   // rivers
    int32_t nfe = 0;  // river elements
    int32_t nse = 0;  // lake elements
    int32_t nge = 0;  // elements of the well and waters entries
    int32_t nr = 0;   // connections between neighbouring volumes
    int32_t np = 0;   // observation wells
    int32_t nlay = 0; // model layers
    int32_t nt = 0;   // transported species
    int32_t nke = 0;  // forward coupling entries (fault factors)
    int32_t nw() const { return nwb + ns; }
    int32_t nb() const { return nn + nwb + ns + nf; }
    int32_t nl() const { return nge + nse; }
    int32_t ne() const { return nw() + nv; }
    int32_t nk() const { return nr + nl(); }
};
// The counts of the current model. status: a failing read of "bgvnrb".
StepCounts stepCounts(int32_t& status);

// Water-balance totals of the run (m3, rates m3/s), set to 0 at start-up.
// The water balance of each step keeps them; the end of the run prints
// them. The recharge volume of the sub-steps and the baseflow rates of the
// current step are kept by the flow equations (FLOW_STATE, subrun_flow.h).
struct WaterBalanceTotals {
    double startStorage = 0.0;  // stored volume at the start of the balance (0: the next balance starts anew)
    double endStorage = 0.0;    // stored volume at the end of the last step
    // The end storage less the start storage: the steps' changes, each
    // summed cell by cell, what the storage changed by between them, and
    // the porosity reduction that the start storage holds as less water.
    double storageChange = 0.0;
    double sourcesSinks = 0.0;  // cumulative sources and sinks
    double porosityReduction = 0.0;  // pore volume removed by porosity reductions in row 1
    double poresFilled = 0.0;        // water put into the pores (kind v) since the last step balance
    // Water put into the pores (kind v) by the steps since the start
    // storage was taken, less the porosity reduction that the start storage
    // already holds as less water.
    double poresFilledRun = 0.0;
    double groundwaterRunoffVolume = 0.0;   // groundwater surface runoff
    double runoffInterflowVolume = 0.0;     // surface runoff and interflow of the step (with a coupled model's river inflows)
    double precipitationEvaporation = 0.0;  // precipitation minus real evaporation
    double seepage = 0.0;
    double cumulativeRecharge = 0.0;
    double cumulativeGroundwaterRunoff = 0.0;
    double cumulativeRunoffInterflow = 0.0;
    double cumulativeBaseflow = 0.0;
    double cumulativeBaseflowArcegmo = 0.0;
    double releasedStorage = 0.0;  // stored volume released by time-dependent parameters
    double area = 0.0;             // balanced area, m2
    double importRms = 0.0;        // root mean square of the last import-flow difference table, m3/s
    double importRmsMax = 0.0;     // its running maximum: the influence on imported boundaries
    double wasimWait = 0.0, siwaproWait = 0.0;  // waiting times, s
    double coupledRiverInflow = 0.0;  // river and lake inflows handed over by a coupled model over the run, m3
};
extern WaterBalanceTotals WATER_BALANCE;

// Mass totals of the transport (kg, or mol in the molar density units),
// kept by the transport step and printed at the end of the run.
struct TransportMassTotals {
    double mass = 0.0, initialMass = 0.0;  // current and initial mass in the aquifer
    double sources = 0.0, sinks = 0.0, decay = 0.0, sorption = 0.0, leaving = 0.0;
};
extern TransportMassTotals TRANSPORT_MASS;

// State of the flow stepping that lives from one step to the next.
struct FlowStepState {
    // First-step flag: the first interval of a fresh run grows its
    // sub-steps from a short first one; cleared by that interval (a
    // restarted run never has it). Every run of the identification loop
    // starts with it as the run did.
    bool firstStep = true;
    // Set by the time loop before every flow step: the boundary hydrograph
    // rows are written after the first accepted sub-step.
    bool boundaryRows = false;
    // Output times already held by hydrograph files that the run continues
    // (0 for a fresh run); start values are written only while it is 0.
    int32_t hydrographContinuation = 0;
    // The observation wells carry flow readings ("sovpeq" is defined).
    bool observationFlow = false;
    // Largest head change per second of the last sub-step of the run.
    float headChangeRate = 0.0f;
    // The solves of the interval before the first attempt of the current
    // sub-step: the iteration limit bounds the solves of one sub-step, its
    // repeated and halved attempts included, so that an interval of many
    // short sub-steps runs as one of a few long ones does.
    int32_t subStepSolvesBefore = 0;
    // Every iteration line also goes to the protocol until the first
    // sub-step attempt of the run has ended.
    bool fullProtocol = true;
    std::string location = std::string(12, ' ');  // location of the last iteration line
    // A lake whose level change the lake routines report instead of the
    // solver's (entry among the lakes, 0 none) and its change.
    int32_t reportedLake = 0;
    float reportedChange = 0.0f;
    // Compaction of short-time mode has saved its reference heads.
    bool compactionStarted = false;
    // Day of the month of the last ArcEGMO head output.
    int32_t arcegmoDay = 0;
    // Records allocated at the first row: lake state (4 per lake), lake
    // exchange tables of NS x (NS + NF) (the sub-step's and their sum over
    // the interval) and of NS x NF, river table (NF), lake rates (3 per
    // lake: the sub-step's and the interval's).
    std::vector<double> lakeState, lakeExchange, lakeExchangeSum, lakeRiver;
    std::vector<int32_t> riverTable;
    std::vector<float> lakeRates, lakeRatesInterval;
    // The lakes' table: per lake the sums, over the flow steps since the
    // table was last written, of each of its flows (LakeFlows) times the
    // step's length, whether it had a level of its own in any of them, and
    // the seconds summed.
    std::vector<double> lakeTableSums;
    std::vector<uint8_t> lakeTableActive;
    double lakeTableSeconds = 0.0;
};
extern FlowStepState FLOW_STEP;

// Returns the stepping state and the water-balance totals to their start
// (tests, and a run that starts anew).
void resetFlowStep();

// ===========================================================================
// Flow step, sub-step control and the non-linear iteration
// ===========================================================================

// One flow step for the current row of the interval (CURRENT_INTERVAL). The
// callback is handed to the boundary step and to SOVIER.
void GEOFIL(CallbackFn callback, int32_t& status);

// The sub-step loop and the interval-end bookkeeping of the current
// interval. Leaves sovh, solh, sovq, sovvr, sovvrl and the velocities for
// the interval end.
void SOVIER(CallbackFn callback, int32_t& status);

// Solves one sub-step from tc to tc + dt of the interval t0 .. t1: the
// terms fixed for the sub-step, the non-linear iteration (coarse pass at
// 0.01 m, fine pass at the head tolerance, a third pass with horizontal
// wells), and after convergence the results and the interval means.
//   limit       head-change limit, set to 1e35 before every solve
//   largest     out: largest head change of the last iteration
//   code        out: 0 converged; 16 head change above the limit, 18 lakes
//               need a shorter sub-step, 20 linear solver failed
//   iterations  solves of the whole interval; when the solves of the
//               current sub-step (those after FLOW_STEP.subStepSolvesBefore,
//               all its attempts) pass the iteration limit the call fails
//               with SOVIER 20
//   first       first sub-step of the interval
void SOVTZT(double t0, double t1, double tc, double& dt, float& limit, float& largest, int32_t& code,
            int32_t& iterations, bool first, CallbackFn callback, int32_t& status);

// Interval mean of a flow: accumulator := w source in the first sub-step
// of the interval, accumulator + w source afterwards, w = dt / T, summed in
// double precision in sums (which the caller keeps from sub-step to
// sub-step; taken from the accumulator where it holds another count) and
// stored as singles. Status always 0.
void SOVVRS(std::span<const float> source, std::span<float> accumulator, int32_t count, double dt, double T,
            bool first, std::vector<double>& sums, int32_t& status);

// The first proposal of an interval of length d (s): the proposal, the cap
// of its doubling and the growth factor (1.5 in the first interval of a
// fresh run, else 1), as SOVIER computes them. dtMax is the largest
// sub-step length, dhMax the largest head change (m), rate the head-change
// rate of the previous sub-step (m/s).
struct SubStepProposal {
    double proposal = 0.0, cap = 0.0;
    float growth = 1.0f;
};
SubStepProposal firstProposal(double d, int32_t row, bool firstStep, double dtMax, float dhMax, float rate);
// The most sub-steps an interval of length d (s) takes with its first
// proposal p and the largest sub-step length dtMax: every sub-step that the
// shortest of p's cap, dtMax and the shortest proposal after a head-change
// cut (8640 s) divides it into, and 32,767 more for sub-steps halved on the
// way; past them the interval ends with SOVIER 20.
int64_t mostSubSteps(double d, const SubStepProposal& p, double dtMax);

// The protocol lines of the iteration: the two header lines in the run's
// language and time unit, and one iteration line (78 characters before its
// trailing blanks are cut).
std::array<std::string, 2> iterationHeader();
std::string iterationLine(int32_t iterations, double tc, double dt, float change, std::string_view location,
                          int32_t code, int32_t solverIterations);

// Wells, waters, rivers and lakes of the interval (their levels "brvhba");
// the effective screens of the wells and waters after a parameter step
// (BRGVIED, on the named arrays; see subrun_flow.h). The flow system's
// couplings come from BGVIND of the wells build.
void BRVIER(int32_t& status);
void BRGVIED(int32_t& status);

// Balances and gauges at the end of an interval: head and lake-level
// extremes, the water balance, the balance areas and their exchanges, the
// lake balances and the observation wells (SOVPEG, subrun_balances.h).
void headExtremes(int32_t& status);
void SOVBIL(int32_t subLayers, int32_t& status);
void SOVBIK(int32_t& status);
void SOVBIB(int32_t& status);
// The balance of every residual pit lake over the interval, in the lake
// balance array of layout K ("geobig96" 5, "geobig99" 6, "geobig03" 7
// lake columns; rows of K + NS + NF + 2 NBG 8-byte values per lake, plane
// 1 the start row of the last output time, plane 2 the interval's): the
// lake side bilo (volume lost, inflow and evaporation or, with the climate
// stations, the three interval lake rates, the lake's flow, less its
// exchanges with lakes and rivers), the aquifer side bilu (its element
// flows), the element flows scaled by bilo / bilu (not when the ratio lies
// outside 0.25 .. 4: SOVIER 220 when the lake comes out of that range), a diagnostic line where they differ by
// more than 1 % (unless unattended) and the balance-group sums of the
// element flows (groups from the waters' element codes). A lake without a
// start level in geoh96 starts at its first interval that has one.
void SOVBIG(int32_t K, int32_t& status);
// What the lake balance keeps from interval to interval, one entry per
// lake: the volume at the start of the next interval, the lake and aquifer
// sides of the last balance, and whether the lake is named out of balance
// (SOVIER 220 names it when it comes out of balance, not again at every
// interval while it stays so).
struct LakeBalanceState {
    std::vector<double> volume, upper, lower;
    std::vector<bool> named;
};
extern LakeBalanceState LAKE_BALANCE;
void resetLakeBalance();
void lakeLevelExtremes(int32_t& status);
// The lake levels of an interval t1 .. t2 (cut to whole millimetres here)
// into the lake records of every head-extreme period that holds the
// interval; names (given at the first row) name the lakes of every period.
void keepLakeLevels(std::span<float> levels, std::span<const std::string> names, float t1, float t2);

// ===========================================================================
// Step result routines
// ===========================================================================

// Boundary hydrograph rows: the head, flow and species values of every
// boundary entry into column 2 of "geoh96", "geoq96" and plane 2 of
// "geoeig96" (NT > 0). heads, flows: NB; raveig NN x NT; brveig
// (NWB + NS + NF) x NT; headRow, flowRow NB; speciesRows NB x NT (work).
void SOVRST(std::span<float> heads, std::span<float> flows, std::span<float> raveig, std::span<float> brveig,
            std::span<float> headRow, std::span<float> flowRow, std::span<float> speciesRows, int32_t nb,
            int32_t& status);
// The rows of the boundary nodes and of the wells (series 1 .. NN + NWB, as
// many as heads and flows hold) from the given heads and flows into column
// 1 of "geoh96", "geoq96" and plane 1 of "geoeig96": the values of the
// previous hydrograph time, as the run's start gives them.
void SOVRST0(std::span<const float> heads, std::span<const float> flows, int32_t& status);

// Volume counters of the boundary nodes of kind 10 after a converged
// sub-step of dt seconds: outflows add to word 7 of the record, inflows
// take from the stock in word 8 and fill the pore space of the node's
// volume. ravinr, flows: the node volumes and sub-step flows (NN).
void SOVVKUM(std::span<const int32_t> ravinr, std::span<const float> flows, double dt, int32_t& status);

// The state of the filling heads (kind 10) that a restart continues, one
// row of kFillingHeadWords words per head: its boundary entry and volume,
// words 7 and 8 of its record (the volumes left to take out and to bring,
// m3), its volume's own effective porosities (its three sub-layers from the
// bottom, or the one three times), the step's porosity, and the water it
// filled into the pores of its volume over the run (m3); the reals as their
// bits. A well held at a level limit (its lowest or its highest) when the
// step ended has a row of its entry (after the boundary nodes') with the
// volume 0 and the level in the third word, the others 0. SOVVSAV gathers
// the rows at a save time (none without filling heads or held wells);
// SOVVLOD sets the rows of a restart's "fillsave" before the first step of
// the run (a row whose entry is no filling head in that volume, or no well,
// is passed over; a held well starts the step held at its level) and
// deletes the array.
bool SOVVSAV(std::vector<int32_t>& rows, int32_t& status);
void SOVVLOD(int32_t& status);
// The porosities that SOVVLOD set, set again: a run of an identification,
// whose parameters are made anew from the model's, starts from them as the
// first run of the restart does.
void SOVVPOR(int32_t& status);

// Running lowest, highest and mean head and mean recharge inflow per
// volume; element NV + 1 of mean and rechargeMean counts the samples.
// recharge and area are empty when no recharge is present.
void SOVHGW(std::span<float> lowest, std::span<float> highest, std::span<float> mean, std::span<const float> head,
            std::span<float> rechargeMean, std::span<const float> recharge, std::span<const float> area,
            bool rechargePresent, int32_t nv);

// Net flow per volume: the flows of the boundary nodes and of the leakage
// elements of the interval added to "sovq" at their volumes. sovq: NV work;
// ravinr, nodeFlows NN (empty when there is no "ravinr"); bgvinl, sovvrl NL
// (empty when there is no "bgvinl").
void SOVQ(std::span<float> sovq, std::span<const int32_t> ravinr, std::span<const int32_t> bgvinl,
          std::span<const float> nodeFlows, std::span<const float> sovvrl, int32_t nn, int32_t nl,
          int32_t& status);

// The arrays of the compaction SOVVERD below: scratch of NV reals, the
// heads, conductivities, porosities, storage, plan areas, thicknesses,
// bottoms and terrain of the volumes changed in place, the neighbour lists
// and the changes of conductivity and porosity.
struct CompactionArrays {
    std::span<float> scratch;
    std::span<float> sovh;
    std::span<float> kf;
    std::span<float> ne;
    std::span<float> ns;
    std::span<const float> s0;
    std::span<const float> area;
    std::span<float> dz;
    std::span<float> z;
    std::span<float> ground;
    std::span<const int32_t> divindst;
    std::span<const int32_t> divindex;
    std::span<float> dkf;
    std::span<float> dnw;
};

// Compaction of the ground around the short-time point during the first
// 1800 s of model time (short-time mode): conductivity, porosities,
// thickness and head of the volumes near the point, then bottoms and terrain
// above them. scratch holds NV reals. A conductivity or porosity that would
// fall below 0 ends the program after the report.
void SOVVERD(const CompactionArrays& arrays, int32_t& status);

// ===========================================================================
// Flow velocities
// ===========================================================================

// The arrays of SOVVXY below: conductivities, non-Darcy factors, porosities,
// heads, bottoms, thicknesses, faults, densities, the neighbour lists, and
// the velocities and their counts written.
struct VelocityArrays {
    std::span<const float> kf;
    std::span<const float> kfed;
    std::span<const float> ne;
    std::span<const float> ns;
    std::span<const double> head;
    std::span<const float> z;
    std::span<const float> thickness;
    std::span<const float> fault;
    std::span<const float> density;
    std::span<const int32_t> divindst;
    std::span<const int32_t> divindex;
    std::span<float> vx;
    std::span<float> vy;
    std::span<float> xCount;
    std::span<float> yCount;
    // The head floors ("divzmn"; may be empty) and the dry height of the
    // conductances: a volume resting dry on its floor passes nothing to a
    // lower neighbour.
    std::span<const float> floor{};
    double dryHeight = 0.01;
};

// Horizontal pore velocities of every volume: the mean over its x (y)
// couplings of the velocity from the head difference, the harmonic mean of
// kf / n over the half-widths (or "sovkfed" with "#darcy-"), the fault
// factor and, without tracer mode, the densities. kfed and density may be
// empty. xCount, yCount: NV work. Status always 0.
void SOVVXY(const VelocityArrays& arrays, int32_t& status);
// Vertical pore velocity of every volume: the mean of the flows of its
// vertical couplings divided by the smaller plan area and the porosity.
// count: NV work. Status always 0.
void SOVVZ(std::span<const float> sovrat, std::span<const float> ns, std::span<const float> ne,
           std::span<const float> area, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
           std::span<float> vz, std::span<float> count, int32_t& status);

// Effective porosity of volumes of three sub-layers at their heads: the
// porosities p (3 per volume, bottom first) weighted by the saturated part
// of each sub-layer of thickness d (3 per volume); p1 when the head is at or
// below the bottom z.
void SOVNEFF(std::span<const float> head, std::span<const float> z, std::span<const float> p,
             std::span<const float> d, std::span<float> result, int32_t& status);

// ===========================================================================
// Time-dependent parameter steps
// ===========================================================================

// Applies the parameter steps of the current row and rebuilds what depends
// on them: coupling coefficients, leakage checks, "solad" and "solind", the
// effective screens of wells and waters, the recharge per volume and
// "sovrat".
void PTVIER(int32_t& status);
// The record pass of PTVIER over the parameter-step records of the current
// row: the first row changes parameters and fault factors, later rows also
// the geometry, head, terrain and recharge of their volumes with the storage
// bookkeeping.
void PTREAD(std::span<int32_t> divindst, std::span<int32_t> divindex, std::span<const int32_t> pavindst,
            int32_t& status);
// Set by PTREAD when a full record was applied in a later row; read by the
// transport step.
extern bool PARAMETERS_CHANGED;
