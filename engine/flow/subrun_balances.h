// Balances and gauges of a flow step: the water balance of the whole model,
// the balances of the balance areas and between pairs of them, the balance
// of the residual pit lakes, the head and lake-level extremes and the values
// at the observation wells. SOVIER runs them at the end of every interval
// (the short drivers of subrun_step.h look the named arrays up and call the
// routines below with them).
//
// Stored volume of a finite volume with bottom zb, thickness T, area A,
// porosity n, storage coefficient s0 and head h (top = zb + T):
//   V(h) = A n min(T, h - zb) when h > zb, else 0; plus A s0 T (h - top)
//   when h > top. A volume of T <= 0.011 m (as a single) holds nothing and
//   takes part in no balance.
// Units: m, m2, m3, m3/s, seconds of model time; conversions only where a
// value is printed.
//
// Failures: a positive status after a catalog message, the routine's own
// lower-case name added to the traceback.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/runsettings.h"  // CallbackFn

// The time spent in the ArcEGMO exchanges of the run (wall-clock seconds),
// kept in host mode 1 (AE_RECORD.programKind, ae_record.h: a host program
// runs the run driver in its own process): the last exchange and the
// total, which the end of the run reports. The console engine's callback
// reports its own waiting times with each exchange instead.
struct CouplingExchange {
    double arcegmoLast = 0.0, arcegmoTotal = 0.0;
};
extern CouplingExchange COUPLING_EXCHANGE;

// ===========================================================================
// Coupling exchanges of a flow sub-step
// ===========================================================================

// The exchange of one sub-step attempt with the coupled partner, first match
// of: WaSiM ("#wasim" 1: every attempt; 30: the first attempt of the
// interval, iterations 0), ArcEGMO (its layer set: through the coupling
// callback, which sets dt to the step of the exchange record), SiWaPro
// ("#siwapr" 1: every attempt). tc is the sub-step start, dt its length.
void couplingExchange(double tc, double& dt, int32_t iterations, CallbackFn callback, int32_t& status);
// The exchange folder of a partner: the save folder followed by sub (which
// ends in the path separator).
void exchangeFolder(std::string_view sub, std::string& folder, int32_t& status);
// One turn of the partner through the flag files of the folder: handTurn,
// then awaitTurn.
void partnerTurn(const std::string& folder, std::string_view partner, double& waited, int32_t& status);
// Hands the turn to the partner: removes an answer "veldra.inf" that is
// there before the turn (left from an earlier run or exchange; OUTPUT 30
// when it stays), writes "<partner>.ini" with the partner's name and "#eof"
// and renames it to "<partner>.inf" (renameFlag), so that the partner never
// sees a half-written flag.
void handTurn(const std::string& folder, std::string_view partner, int32_t& status);
// Waits for the engine's turn: in steps of 100 ms until "veldra.inf" of the
// folder is there with the first line "veldra", then removes the partner's
// flag (when it is still there with the partner's name) and the answer. The
// wait ends with SOVIER 320 after RUN.partnerWaitLimit seconds when nobody
// at the console can end it, or at once when somebody presses Escape; the
// partner's flag is then withdrawn. waited grows by the seconds waited. A
// flag that cannot be deleted shows message 30 of the section (OUTPUT or
// TALVERON, "I/O-error during write:") with its path.
void awaitTurn(const std::string& folder, std::string_view partner, double& waited, int32_t& status,
               std::string_view section = "OUTPUT");
// Renames from to to. When that fails and to exists, to is removed and the
// rename tried once more; when it still fails, OUTPUT 30 with the path of
// to, status positive.
void renameFlag(const std::string& from, const std::string& to, int32_t& status);

// ===========================================================================
// Observation wells and their gauge values
// ===========================================================================

// The gauge values of the interval end for every observation point (NP the
// master records MESSSTELLEN::PEGSTAMM, their readings the measurement
// tables PEGBEWG, whose per-point value takes the dry flag -1 of a dry
// gauge inside the range of its readings): the computed heads into "sovpeg" and
// plane 2 of the observation-well module's gauge planes MESSSTELLEN::
// GEOPEG96 (and, with the observation-flow switch, the flows into "sovpeq"
// and GEOPEQ96; the planes are allocated for NP wells when the hydrograph
// files did not allocate them), the reading nearest in time to the
// interval end as the time and value texts of "pasci" (10 characters,
// 4 x NP), and the readings of the interval end into the measured column.
// Reads "solh", "divzmn", "sovhr", "sovvr", "geoqgr", "contim", "pegtime"
// and "pegbewer" (NP x rows: the time and the flag code of each reading, 32
// for none). status: "sovpeg" on the traceback after a failure.
void SOVPEG(int32_t& status);
// The compact text of a value in 10 characters: "0"; a fixed form of three
// decimals without trailing zeros for 0.001 <= |x| < 999.99 ("12.5",
// "-0.25", "100"); otherwise the exponent form with three decimals and a
// shortened exponent ("1.235E+3").
std::string SOVPENC(float value);

// Stored water volume of one finite volume (see above).
double storedVolume(double h, float zb, float T, float A, float n, float s0);
// storedVolume(h1, ...) - storedVolume(h0, ...), taken from the change of
// the saturated height and of the head above the top, not as a difference
// of the two volumes: a change of a small storage (a specific storage of
// 1e-20 1/m) is not lost beside the water that the volume holds.
double storedVolumeChange(double h0, double h1, float zb, float T, float A, float n, float s0);
// The rise of head (m) by which the elastic storage of volume i, whose top
// is `top`, holds more water at head h than at its reference head (the
// head at the run's start, BALANCES.elasticReference; in a steady run and
// before the first balance the head itself): max(h, top) - max(ref, top).
// The transport's water of a volume is (ne + ns) x its saturated volume
// plus s0 x thickness x area x this change, the water that the flow's
// storage term released or took in since the start.
double elasticHeadChange(size_t i, double h, double top);
// The saturated height (m) that volume i, of bottom zb and thickness T, has
// gained at head h since its reference head (negative where its table fell):
// the random walk, which carries no store of the drained part, leaves the
// storage porosity ns of this height out of a volume's water (its particles
// keep the water of the height the table drains and gain none with the
// height it fills).
double saturatedHeightChange(size_t i, double h, double zb, double T);
// The head change that adds the volume M (m3, negative: takes it) to the
// stored volume of a volume at head h with bottom zb, top and thickness T:
// F = A n stores water between bottom and top, K = A s0 T above the top,
// f weighs by density. Its bottom bounds the water it can give, a store of
// 0 takes nothing (the head stays).
double volumeHeadChange(double M, double h, double zb, double top, double T, double F, double K, double f);

// The water that filling heads (kind v) put into the pores of each volume
// (m3, by volume number - 1): in the current step, the part of the step's
// start water that the fall of porosity took out of the drainable storage
// (A f times the saturated thickness at the step's start, summed over the
// fillings of the step), both cleared when a step begins, and over the
// run. The water balance places the filled water beside the storage and
// its change; the balances of the balance areas count it with the stored
// volume.
struct FilledPores {
    std::vector<double> step, atStart, total;
    // Sizes the lists for nv volumes (kept when they have the size).
    void size(size_t nv);
    // Clears the lists of the step.
    void newStep();
};
extern FilledPores FILLED_PORES;

// ===========================================================================
// Water balance of a flow step
// ===========================================================================

// The balance of the last step, as shown by its storage message (m3, rates
// m3/s): stored volume at the start and at the end, storage change, sources
// and sinks (dt times the net source rate), the inflow and outflow rates
// (outflow negative) and the volume-balance error (sources - change -
// poresFilled). The start is the water stored when the step began, at the
// porosities the step began with.
struct StepBalance {
    double start = 0.0, end = 0.0, change = 0.0, sources = 0.0;
    double inflow = 0.0, outflow = 0.0, error = 0.0;
    double dt = 0.0;
    // Water filling heads (kind v) put into the pores of their cells in the
    // step: held by the pores, beside the storage (which counts the water
    // that can drain); the step closes as sources = change + poresFilled.
    double poresFilled = 0.0;
    // The water that moved between the cells in the step, m3 (the face
    // flows of the end heads over the step), and the error the solver's
    // head tolerance leaves, m3: #epsm times the storage coefficients of
    // the cells and twice the step's conductances between them.
    double moved = 0.0, floor = 0.0;
    // The sum over the cells of the magnitudes of their storage changes in
    // the step, m3 (a steady run's only: the water its cells still store or
    // release, which cancels in the sum of the change).
    double changeMagnitude = 0.0;
};

// State of the balances that lives for the run.
struct BalanceState {
    bool ask = true;        // the per-volume question is still to be asked
    bool perVolume = false;  // its answer
    StepBalance last;       // the balance of the last step
    bool missNoted = false;  // a step's miss within the solver's tolerance was noted (SOVIER 347)
    // Kept per lake by the lake balance: the volume at the start of the
    // interval, and the lake-side and aquifer-side balances of the last call.
    std::vector<double> lakeVolume, lakeAbove, lakeBelow;
    // The head of each volume at the run's start, from which the transport
    // counts the water of the elastic storage (empty until the first
    // balance, or a restart sets the saved run's start heads).
    std::vector<double> elasticReference;
};
extern BalanceState BALANCES;
// Returns the balances to their start (tests, and a run that starts anew).
void resetBalances();

// The arrays of the water balance of one flow step, as SOVBIL below reads
// and writes them: the end and start heads, bottoms, thicknesses, plan
// areas, porosities, the sub-layer porosities and storage, the channel
// flows, the transport volumes, the interval flows and densities.
struct WaterBalanceArrays {
    std::span<double> solh;
    std::span<const double> solha;
    std::span<const float> divz;
    std::span<const float> thickness;
    std::span<const float> divdf;
    std::span<float> porosity;
    std::span<const float> pavnes;
    std::span<const float> pavns;
    std::span<const float> pavs0;
    std::span<const float> sovqk;
    std::span<double> sovvol;
    std::span<double> sovvols;
    std::span<const double> sovqnach;
    std::span<const double> sovqvol;
    std::span<const double> trarho8;
};

// The water balance of one flow step (see subrun_balance.cpp). solh is
// corrected in place by the volume-balance correction; porosity ("sovne" or
// "pavne") is overwritten with the effective porosity at the end heads in
// sub-layer mode 3. Empty spans stand for the arrays that do not take part
// (pavnes outside mode 3, sovqk without the first GRIMEX switch, sovvol,
// sovvols and trarho8 without transport).
void SOVBIL(const WaterBalanceArrays& arrays, int32_t subLayers, int32_t& status);

// The balance error of a step, % of its flows: the volume-balance error
// (sources and sinks less the storage change and the water that filled
// pores) over the mean of what came in and what went out, the storage's
// release and gain, the filled water and the water that moved between the
// cells counted with them, as the time-independent balance counts its
// inflow and outflow. An error within kStepBalanceFloor of the step's
// storage (rounding), or within what the solver's head tolerance leaves
// (StepBalance::floor), counts as 0.
double stepBalanceError(const StepBalance& b);
// The same error with only the rounding counting as none: a step whose error
// is within what the solver's head tolerance leaves, but not below the
// tolerance of the steps, is noted (SOVIER 347) and the run goes on.
double stepBalanceMiss(const StepBalance& b);
// The water that moved between the cells in the last step and the error
// floor of its balance (StepBalance::moved and floor of BALANCES.last),
// from the conductances and heads at the step's end.
void STEPEXCHANGE(int32_t subLayers, int32_t& status);
// The largest balance error of a transient step that the run takes (%),
// and the share of the storage within which a volume-balance error is
// rounding.
inline constexpr double kStepBalanceTolerance = 10.0;
inline constexpr double kStepBalanceFloor = 1e-7;
// A transient step whose balance error is at or above the tolerance ends
// the run: SOVIER 345 names the step's end t2 (the time its held end stands
// for), its volume-balance error and its share; status above 0 then.
void STEPBALANCE(const StepBalance& b, double t2, int32_t& status);

// ===========================================================================
// Balances of the balance areas
// ===========================================================================

// The arrays of the balances of the balance areas (SOVBIK below): the
// neighbour lists, the interval flows "sovrat" and "sovratq", the areas
// "pavbin", heads, bottoms, thicknesses, plan areas, porosities, storage,
// densities and the rows written.
struct AreaBalanceArrays {
    std::span<const int32_t> divindst;
    std::span<const int32_t> divindex;
    std::span<const float> sovrat;
    std::span<const float> sovratq;
    std::span<const int32_t> pavbin;
    std::span<double> heads;
    std::span<const float> divz;
    std::span<const float> thickness;
    std::span<const float> divdf;
    std::span<float> porosity;
    std::span<const float> pavs0;
    std::span<const double> trarho8;
    std::span<double> rows;
};

// Per balance area a = 1 .. nba (the areas of "pavbin", up to three per
// volume) and for the whole model (row nba + 1), a row of six values:
// stored volume (m3; with the water that filling heads put into the pores
// of its volumes, FilledPores), net inflow from the other areas, and the four flow
// components of "sovratq" (m3/s; component 2 with the storage change of a
// parameter step, "sovqzp", which is cleared as it is read). Plane 1 of
// "geobil96" takes the stored volumes at the start of a fresh run, plane 2
// the rows of the step (written when the hydrograph set-up defined the
// array). heads (NV doubles), porosity (NV reals) and rows (6 (nba + 1)
// doubles) are work space; pavbin and trarho8 are empty when the arrays do
// not exist.
void SOVBIK(const AreaBalanceArrays& arrays, int32_t nba, int32_t& status);
// Per pair p = 1 .. kb of "geoblki" (first area, second area) the flow from
// its first area into its second (m3/s; connection flows of magnitude
// 1e-10 or less count nothing), into plane 2 of "geobib96" and, at the
// first row of a fresh run, plane 1. pairs: kb doubles of work space.
// balancePairFlows computes the pair flows alone, for nv volumes (none when
// pavbin is shorter than 3 nv). With a concentration per volume (nv
// values) every flow carries the concentration of the volume it leaves:
// the pairs then receive mass rates (concentration x m3/s).
void balancePairFlows(std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                      std::span<const float> sovrat, std::span<const int32_t> pavbin,
                      std::span<const int32_t> geoblki, std::span<double> pairs, int32_t nv, int32_t kb,
                      std::span<const double> concentration = {});
void SOVBIB(std::span<const int32_t> divindst, std::span<const int32_t> divindex, std::span<const float> sovrat,
            std::span<const int32_t> pavbin, std::span<const int32_t> geoblki, std::span<double> pairs, int32_t kb,
            int32_t& status);
