// The routines of the transport step (transport.h gives the grid terms and
// the named arrays). Kernels work on typed views of the arrays they are
// handed and allocate nothing; volume numbers, coupling numbers and record
// numbers are 1-based where they cross an interface, spans are 0-based.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/store/memory.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/messstellen_points.h"
#include "transport_state.h"

namespace TRANSPORT {

using Logical = MEMORYMOD::LogicalWord;

// Elements of one isotherm record ("geoisoth", 8 reals per record, the R
// records of component k after those of component k - 1).
constexpr int32_t kIsothermWords = 8;
enum IsothermField : int32_t {
    kSorption = 0,     // Ks, sorption coefficient (or the Monod table's first value)
    kExponent = 1,     // n
    kLangmuir = 2,     // b: Langmuir coefficient, or the inflection of the arc tangent
    kDecayRate = 3,    // lambda0 (1/s), or the Monod table's largest rate
    kReduction = 4,    // a: rate reduction (1/concentration), or the half-saturation
    kThreshold1 = 5,   // c1
    kThreshold2 = 6,   // c2
    kKind = 7,         // isotherm and decay kind 0 to 3
};

// Calls visit(d, j, L) for every x+, y+ and z+ entry of volume i that
// holds a volume: d = 0, 1, 2 for x, y, z, j the neighbour and L the
// coupling (both 1-based). The structure must fit (neighbourStructureFits).
template <class Visit>
inline void forwardCouplings(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t i,
                             Visit visit) {
    const int32_t* rec = divindst.data() + 8 * static_cast<size_t>(i - 1);
    const int32_t* entry = divindex.data() + (rec[0] - 1);
    int32_t L = rec[7];
    for (int32_t d = 0; d < 3; ++d) {
        for (int32_t c = 0; c < rec[1 + d]; ++c, ++entry) {
            if (*entry > 0) {
                visit(d, *entry, L);
                ++L;
            }
        }
    }
}

// True when every neighbour list of the N volumes lies inside "divindex",
// every entry names a volume 1 .. N (or none), and every coupling lies
// inside 1 .. K: the kernels then never read past an array.
bool neighbourStructureFits(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t n,
                            int32_t k);

// ---------------------------------------------------------------------------
// Section and coupling geometry.

// The transport section: every volume inside the section window (the model
// section of "#aussch", a magnifier's volume by the global cell that holds
// it) that is at least 0.011 m thick and holds water at the start and the
// end of the flow step (sovvol N x 2) is active.
void TRASEC(std::span<const int32_t> divizu, std::span<Logical> traaus, std::span<const float> divdz,
            std::span<const double> sovvol, int32_t& status);

// Mean discharge through every volume in x, y and z (half the sum of the
// flows through its two faces, or the one that is not 0) and the face
// thickness of every coupling: for x and y couplings the mean saturated
// thickness of both volumes, for z couplings the contact code (the lower
// volume's thickness when it is full, minus its saturated thickness when
// partly saturated, 0 when dry or out of contact by more than 0.1 m).
// work holds three arrays of N reals.
struct DischargeInputs {
    std::span<const int32_t> divindst, divindex;
    std::span<const float> sovrat, divdz, sovh, divz;
};
void TRAQ(const DischargeInputs& inputs, std::span<float> traqx, std::span<float> traqy,
          std::span<float> traqz, std::span<float> workX, std::span<float> workY, std::span<float> workZ,
          std::span<float> trahmz, int32_t& status);

// ---------------------------------------------------------------------------
// Dispersion.

// Mechanical dispersion of every coupling (tradis, K x 3: the row of the
// dispersion tensor in the coupling's direction) from the coupling flows
// and the velocities vx, vy, vz (vz empty: 0) weighted by the porosity
// (transportPorosity when given, else effective plus stagnant), the
// longitudinal dispersivity of the owning volume, and the transverse and
// vertical ratios of "#disper". work holds three arrays of N reals.
struct DispersionInputs {
    std::span<const Logical> traaus;
    std::span<const int32_t> divindst, divindex;
    std::span<const float> sovrat, vx, vy, vz;
    std::span<const float> effectivePorosity, stagnantPorosity, transportPorosity;
    std::span<const float> pavldis, widthX, widthY, trahmz;
};
void TRADIS(const DispersionInputs& inputs, std::span<float> workX, std::span<float> workY,
            std::span<float> workZ, std::span<float> tradis, int32_t& status);

// ---------------------------------------------------------------------------
// Face weights and face values.

// Upwind weights: 1 where the coupling flow is >= 0, else 0.
void TRAUPKAN(std::span<const Logical> traaus, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
              std::span<const float> flow, std::span<double> weights, int32_t& status);
// Gradient-ratio (flux-limited) weights from the concentration.
void TRAFLKAN(std::span<const Logical> traaus, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
              std::span<const float> widthX, std::span<const float> widthY, std::span<const float> divdz,
              std::span<const float> flow, std::span<const double> concentration, std::span<double> weights,
              int32_t& status);
// Single-coupling forms of the two branches: point 2 upstream at the face,
// point 1 across the face, point 3 beyond point 2.
double TRAFLGP(float x1, float x2, float x3, double c1, double c2, double c3);
double TRAFLGM(float x1, float x2, float x3, double c1, double c2, double c3);
// The gradient-ratio weights of TRAFLKAN depend on the concentrations only
// through three volumes per coupling (the two it joins and the one beyond
// its upstream end), which the flows fix for a whole interval. The chain
// table holds, per coupling, that third volume (0 where the weight is
// upwind whatever the concentrations) and the ratio of the two centre
// distances of the gradient ratio; chainWeight forms TRAFLKAN's weight from
// it and the concentrations.
struct WeightChain {
    std::span<int32_t> beyond;    // K
    std::span<double> distance;   // K
};
void prepareFaceWeights(std::span<const Logical> traaus, std::span<const int32_t> divindst,
                        std::span<const int32_t> divindex, std::span<const float> widthX,
                        std::span<const float> widthY, std::span<const float> divdz, std::span<const float> flow,
                        const WeightChain& chain);
// The weight of coupling l (0-based) from owner j to neighbour m (0-based)
// with flow Q.
inline double chainWeight(const WeightChain& chain, size_t l, float Q, const double* C, size_t j, size_t m) {
    const int32_t e = chain.beyond[l];
    const double cj = C[j], cn = C[m];
    if (Q >= 0.0f) {
        if (e == 0) return 1.0;
        if (std::fabs(cn - cj) < 1e-15) return 0.0;
        const double r = (C[e - 1] - cj) / (cn - cj) * chain.distance[l];
        return r > 0.0 && std::isfinite(r) ? 1.0 / (1.0 + r) : 1.0;
    }
    if (e == 0) return 0.0;
    if (std::fabs(cj - cn) < 1e-15) return 1.0;
    const double r = (C[e - 1] - cn) / (cj - cn) * chain.distance[l];
    return r > 0.0 && std::isfinite(r) ? r / (1.0 + r) : 0.0;
}

// The couplings of the grid as one list for the passes of a sub-step,
// prepared once per interval (the flows, the face thicknesses and the
// dispersion coefficients hold for the interval): per coupling, in the
// numbering of the couplings, the volume that owns it and its neighbour
// (1-based), its direction, its dispersive conductance (the coefficient
// along its direction times the face area over the distance of the centres,
// m3/s) and the same factor for the molecular diffusion (the mean porosity
// of both volumes times the face area over the distance, m; times a
// component's diffusion coefficient it is that component's conductance),
// and the chain table of the gradient-ratio weights (empty with upwind
// weights).
struct CouplingTable {
    std::span<int32_t> owner, neighbour;
    std::span<uint8_t> direction;
    std::span<double> dispersion, diffusion;
    WeightChain chain;
};
// Fills the table for the couplings whose both volumes are active (the
// others get no conductance). With the geochemistry coupling a vertical
// coupling without contact (trahmz not above 0) takes no part in the
// dispersion.
void prepareCouplings(std::span<const Logical> traaus, std::span<const int32_t> divindst,
                      std::span<const int32_t> divindex, std::span<const float> trahmz, std::span<const float> tradis,
                      std::span<const float> widthX, std::span<const float> widthY, std::span<const float> divdz,
                      std::span<const float> totalPorosity, bool chemistry, const CouplingTable& table);
// True when some coupling has a dispersion coefficient across its own
// direction: only then do the face values of the concentrations enter the
// dispersive fluxes.
bool crossDispersion(std::span<const float> tradis, size_t couplings);
// A per-volume value interpolated to the six faces of every active volume
// (6 per volume: x+, y+, z+, x-, y-, z-); a face without neighbour keeps the
// volume's own value.
void TRAZEKAN(std::span<const Logical> traaus, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
              std::span<const float> divz, std::span<const float> widthX, std::span<const float> widthY,
              std::span<const float> divdz, std::span<const double> value, std::span<double> faces,
              int32_t& status);

// ---------------------------------------------------------------------------
// Isotherms, retardation and decay rates.

// Retardation of one component for every volume from its isotherm record
// (records: the R records of the component; paviso: record number, 0 none)
// at its concentration; linear becomes false at the first isotherm that
// depends on the concentration (it is set true first).
void TRARET(std::span<const Logical> active, std::span<const float> head, std::span<const float> bottom,
            std::span<const float> totalPorosity, std::span<const float> stagnantPorosity,
            std::span<const float> records, std::span<const int32_t> paviso, std::span<const double> concentration,
            std::span<float> retardation, bool& linear, int32_t& status);
// Retardation of one volume: the secant slope of its isotherm record at c
// (single precision) in the porosities of the volume; wet tells that its
// head is above its bottom. Never infinite or undefined.
float retardationOf(std::span<const float, kIsothermWords> record, float c, float totalPorosity,
                    float stagnantPorosity, bool wet, bool& nonLinear);
// Decay rates of the isotherm table: rate pairs (mobile, stagnant; 2 per
// volume) and the per-volume rate.
void TRALAM(std::span<const Logical> active, std::span<const double> concentration, std::span<const int32_t> paviso,
            std::span<const float> records, std::span<float> ratePairs, std::span<float> rates, int32_t& status);
// Decay rates of the Monod table; component is the component number.
void TRALAMO(std::span<const Logical> active, std::span<const double> concentration, std::span<const int32_t> paviso,
             std::span<const float> records, int32_t component, std::span<float> ratePairs, std::span<float> rates,
             int32_t& status);
// Decay rates of the concentration-dependent table of "#lamc" for component
// k: a volume that is inactive or holds no water above its bottom decays
// at 0.
void decayFromTable(std::span<const Logical> active, std::span<const float> head, std::span<const float> bottom,
                    std::span<const double> concentration, int32_t k, std::span<float> ratePairs,
                    std::span<float> rates);
// The constant rate of a component for every volume.
void decayConstant(float rate, std::span<float> ratePairs, std::span<float> rates);
// The constant rate (of "#lambda") in every active volume whose record of
// the isotherm or Monod table gives no decay (lambda1 0 and, in the
// isotherm table, no second rate: lambda2 or rho2 0): a zero in the table
// is no rate, and the component decays there at the constant rate in its
// water and sorbed alike. A volume whose record gives a rate keeps it.
void decayWhereTheTableGivesNone(std::span<const Logical> active, std::span<const int32_t> paviso,
                                 std::span<const float> records, bool monod, float rate, std::span<float> ratePairs,
                                 std::span<float> rates);

// ---------------------------------------------------------------------------
// Sorption equilibrium: the dissolved concentration x with x R(x) = T.

// Result of a sorption solve: the dissolved concentration, its retardation
// and whether the solve converged (when not, x and R are the last estimate
// and must not be used).
struct Sorption {
    double x = 0.0;
    float retardation = 1.0f;
    bool converged = true;
};
// Relative accuracy of x R(x) = T that both solvers reach.
constexpr double kSorptionTolerance = 1e-10;
// Freundlich-Langmuir isotherm (kind <= 1): R(x) = 1 + t x^(p-1) / (1 + b x)
// with t = (1 - n) / n' K. n: porosity, nd: divisor porosity, c0: start
// value.
Sorption TRAZERO(float n, float nd, float K, float p, float b, double T, double c0);
// Arc-tangent isotherm (kind > 1): R(x) = 1 + t (atan(p (x - b)) - atan(-p b)) / (pi x).
Sorption TRAZERA(float n, float nd, float K, float p, float b, double T, double c0);

// ---------------------------------------------------------------------------
// Boundary sources.

// The counts of the boundary series of the flow step (boundary conditions,
// wells, surface waters) and the leading extents of raveig, brveig and
// pavgwe.
struct SourceCounts {
    int32_t nb = 0, nw = 0, ns = 0;
    int32_t ravRows = 0, brvRows = 0, gweRows = 0;
};
// Outflow rate of every volume to the boundary (travol, never positive) and
// solute inflow rate of every volume and component (tramas) from recharge,
// boundary conditions, wells and surface waters. raveig (NB x C), brveig
// (rows x C) and pavgwe (C x N) may be empty; recharge holds the
// concentrations of "#gwfeig". scale holds three reals per volume.
struct SourceInputs {
    std::span<const float> raveig, brveig, pavgwe;
    std::span<const int32_t> ravinr, bgvinl, bgvnrb;
    std::span<const float> sovhr, sovvr, sovvrl, sovratq, recharge;
};
void TRARND(const SourceInputs& inputs, const SourceCounts& counts, int32_t components,
            std::span<double> tramas, std::span<double> travol, std::span<float> scale, int32_t& status);

// ---------------------------------------------------------------------------
// Solution sub-step of one component.

struct SolutionArrays {
    std::span<const Logical> active;  // traaus
    std::span<const int32_t> divindst, divindex;
    std::span<const float> trahmz;  // K
    std::span<const float> divz, widthX, widthY, divdz;
    std::span<const float> stagnantPorosity;  // pavns
    std::span<const float> totalPorosity;
    // With the transport porosity: the porosity whose water the flow fills
    // or drains of a moving table (ne); empty: the stagnant store moves.
    std::span<const float> filledPorosity;
    std::span<const double> sovvol;  // N x 2
    std::span<double> sovvols;       // N x 2: column 1 updated
    std::span<const float> sovrat;   // K
    std::span<const float> retardation;  // column k of traret
    std::span<const float> ratePairs;    // 2 per volume
    float diffusion = 0.0f;              // geodif of k
    std::span<const float> tradis;       // K x 3
    std::span<const double> concentration;  // column k of traeig
    std::span<double> stagnant;             // column k of traeigs
    std::span<double> faces;                // 6 N, work (read only with cross terms)
    std::span<const double> inflow;         // column k of tramas
    std::span<const double> outflow;        // travol
    std::span<MigrationRecord> records;     // transport boundary records
    std::span<const int32_t> paviso;        // empty without isotherm table
    std::span<const float> isotherms;       // the R records of k, empty without table
    std::span<float> newRetardation;        // column k, out
    std::span<double> newConcentration;     // column k, out
    std::span<double> retardedVolume, mass;  // work, N
    std::span<uint8_t> kinds;                // work, N
    std::span<const double> summed;          // summed concentration of the geochemistry coupling
    std::span<const int32_t> combination;    // 2 per volume
    std::span<const double> solh;            // heads of the flow solution
    // Prepared for the interval: the coupling table, and whether the
    // dispersion has cross terms (else no face values are needed).
    const CouplingTable* couplings = nullptr;
    bool crossTerms = true;
    // Whether the stagnant store can change (else it is passed over), and
    // whether the combination list may hold a partner.
    bool store = true;
    bool combined = true;
    // When given, the extremes of the new and of the start concentrations
    // over the active volumes: smallest and largest new, smallest and
    // largest start concentration.
    double* extremes = nullptr;
};
// Advances component k over the sub-step [ts, ts + dt] of the interval
// (CURRENT_INTERVAL). Adds the masses that cross the model boundary to the
// balance accumulators of TRANSPORT_STATE. A sorption solve that does not
// converge ends the call with failedVolume set to the volume (status 0):
// the sub-step must be repeated shorter. couplingTotal is cleared for k = 1.
void TRAKLN(const SolutionArrays& a, double ts, double dt, int32_t k, bool linear, double& couplingTotal,
            int32_t& failedVolume, int32_t& status);

// ---------------------------------------------------------------------------
// Stability bound.

struct StabilityArrays {
    std::span<const Logical> active;       // traaus
    std::span<const uint8_t> selected;     // volumes whose bound counts
    std::span<const double> sovvol;        // N x 2
    std::span<const float> retardation;    // traret N x C
    std::span<const float> pavldis;
    std::span<const float> rates;          // N x C
    std::span<const float> widthX, widthY, divdz, divz;
    std::span<const double> travol;
    std::span<const float> traqx, traqy, traqz;
    std::span<const MigrationRecord> records;
    std::span<const int32_t> divindst, divindex;
    // The dispersive conductance of every volume (dispersionConductance);
    // without it the bound takes the longitudinal dispersion alone.
    std::span<const float> conductance;
    // The water leaving every volume through its faces (faceOutflow), m3/s;
    // empty: the bound takes the discharges alone.
    std::span<const float> outflow;
    // The bound of every volume when it holds for the whole interval (below
    // 0: none), then the bound that decides the joining of every volume
    // (2 N); empty when the bounds are formed at every call.
    std::span<const float> bounds;
    // The combination list holds no partner yet: every entry is (i, 0).
    bool listClear = false;
    // The advection takes the gradient-ratio weights: a face may carry up to
    // the concentration of the volume beyond its upstream one as well, so
    // that the outflow counts twice in the bound (upwind weights: once).
    bool gradientWeights = false;
};
// The water leaving every volume through its faces towards its neighbours
// (m3/s): over its couplings, the flow out of it. A volume whose water
// leaves on opposite sides (a well's, one of recharge) has mean discharges
// near 0 along each axis; its explicit sub-step is bound by this outflow.
void faceOutflow(std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                 std::span<const float> sovrat, std::span<float> outflow);
// The bound of every volume (below 0 where it has none), then the bound
// that decides its joining (bounds: 2 N).
void stabilityBounds(const StabilityArrays& a, int32_t components, std::span<float> bounds);
// The shortest bound of the volumes whose bound counts (those the last
// sub-step selected, as TRADTC takes them; FLT_MAX where none has one):
// the first sub-step of an interval keeps to it.
float shortestBound(const StabilityArrays& a, int32_t components);
// The dispersive conductance of every active volume: over all its faces
// towards active neighbours, the sum of the dispersion coefficients of the
// face (its main term with the largest molecular diffusion of the
// components, and the magnitudes of its cross terms) times the face area
// over the distance of the centres (m3/s). An explicit sub-step moves at
// most this conductance times the sub-step from a volume by dispersion; the
// stability bound needs it whole, transverse dispersion and diffusion
// included.
void dispersionConductance(std::span<const Logical> active, std::span<const int32_t> divindst,
                           std::span<const int32_t> divindex, std::span<const float> trahmz,
                           std::span<const float> tradis, std::span<const float> widthX, std::span<const float> widthY,
                           std::span<const float> divdz, std::span<const float> totalPorosity, float diffusion,
                           std::span<float> conductance);
// The sub-step length that every selected volume's bound allows (at least
// the floor min((t1 - t0) / 100, 720 s)), the combination of volumes with a
// very small bound with a vertical neighbour (combination: 2 per volume),
// and the number of combined volumes. The first call of the run shows the
// grid Peclet number and writes the report of the volumes bound below one
// day.
void TRADTC(const StabilityArrays& a, int32_t components, std::span<int32_t> combination, float& dt,
            int32_t& combined, int32_t& status);

// ---------------------------------------------------------------------------
// Sub-step loop.

struct StepArrays {
    std::span<const Logical> active;  // traaus
    std::span<const int32_t> divindst, divindex;
    std::span<const float> sovh, trahmz, divz, divdz;
    std::span<const float> effectivePorosity;  // sovne or pavne
    std::span<const float> pavns;
    std::span<float> stagnantPorosity;         // work N: pavns, or 1e-6 with the transport porosity
    std::span<float> totalPorosity;            // work N
    std::span<double> sovvol;                  // N x 2 (column 2 = column 1 in steady flow)
    std::span<double> sovvols;                 // N x 2: the stagnant store
    std::span<const float> traqx, traqy, traqz;
    std::span<const float> sovrat;
    std::span<float> traret;          // N x C
    std::span<float> newRetardation;  // work N x C
    std::span<float> ratePairs;       // work 2 N
    std::span<float> rates;           // work N x C
    std::span<const float> geodif;    // C (empty: 0)
    std::span<const float> geozer;    // C (empty: no decay constants)
    std::span<const float> tradis;
    std::span<const float> pavldis;
    std::span<double> traeig;         // N x C
    std::span<double> traeigs;        // N x C
    std::span<double> faces;          // work 6 N
    std::span<const double> tramas;   // N x C
    std::span<const double> travol;   // N
    std::span<MigrationRecord> records;
    std::span<double> newConcentration;  // work N x C
    std::span<const float> isotherms;    // geoisoth (empty without)
    std::span<const int32_t> paviso;     // empty without isotherm table
    std::span<double> workA, workB;      // work N each
    std::span<uint8_t> codes, selected;  // work N each
    std::span<double> summed;            // work N
    std::span<int32_t> combination;      // work 2 N
    std::span<double> storeBackup;       // work N x (C + 1): the stagnant store before a sub-step
    std::span<float> conductance;        // work N: the dispersive conductance of every volume
    std::span<float> outflow;            // work N: the water leaving every volume through its faces
    CouplingTable couplings;             // work: the coupling table (chain empty with upwind weights)
    std::span<float> bounds;             // work 2 N: stability bounds that hold for the interval
    std::span<const float> widthX, widthY;
    std::span<const double> solh;
    std::span<const float> transportPorosity;  // empty unless "#ntrans"
    std::span<const int32_t> divizu;
};
// Carries all components from t0 to t1 of the interval in sub-steps.
void TRANSK(const StepArrays& a, bool& linear, int32_t& status);
// The summed concentration of the geochemistry table coupling in every
// volume from the concentrations (N x C): in the molar units (codes 5 and
// 6) the components' molar masses (g/mol) times 1000 times their
// concentrations, in the mass units the plain sum. With pH the last
// component carries the hydrogen-ion value, which enters unweighted (times
// 1000 in the molar units), and the masses apply to the first C - 1.
void summedConcentration(std::span<const double> concentrations, size_t n, size_t components, int32_t unit,
                         bool pH, std::span<const float> molarMasses, std::span<double> summed);

// ---------------------------------------------------------------------------
// Initialisation and isotherm test.

// True when the transport uses sorption isotherms: "geoisoth" holds the
// records and the element parameters kept isotherm numbers for them (the
// highest isotherm number is above 0).
bool isothermTable();

// Densities, initial concentrations, retardation factors and the remaining
// transport arrays at the first interval; sets linear. Reads the named
// arrays it needs; the scratch spans are the caller's chunks.
void TRAPRE(std::span<double> concentrations, std::span<float> scratch, std::span<float> porosity,
            std::span<float> retardation, bool& linear, int32_t& status);
// Every active volume needs an isotherm record when "geoisoth" exists: each
// volume without one is named (TRANS 60), then TRANS 70 ends the run.
void TESTISOTHERME(int32_t& status);

// Opens the decay-rate log "lambda.log" in the folder "result" of the
// output folder ("geoout"). A log that cannot be opened is named once
// (TRANS 35, a warning) and stays off for the run.
void openDecayRateLog(int32_t& status);

// ---------------------------------------------------------------------------
// Stored mass.

// Mass of one component: the sum of R c V over the active volumes with V > 0.
void TRABILA(std::span<const double> concentration, std::span<const Logical> active,
             std::span<const double> volume, std::span<const float> retardation, double& mass, int32_t& status);

// ---------------------------------------------------------------------------
// Steps after the sub-steps.

// Hands the concentrations on: the single-precision copies "trarh1" ..., the
// densities "trarho", "trarho8" (1000 plus the summed concentrations, plus
// what a density field of the input keeps, "pavdrho") that the next flow
// step uses, the concentrations of the water that boundary
// conditions and wells take out, the marks of the transport boundary
// entries, the exchange of every surface water ("tramares") and, at the
// last interval, "result/zustrom.res".
void TRAPOS(int32_t& status);

// The boundary series as TRAPOS reads and writes them: nB conditions, nW
// wells and nL surface waters; raveig (ravRows x C) and brveig (brvRows x
// C) with the row fastest; sovhr and sovvr one entry per series; bgvnrb the
// element count of each well and water, bgvinl and sovvrl the volume and
// flow of each element (negative: out of the aquifer). Empty views stand
// for arrays the model lacks.
struct BoundaryHandOver {
    int32_t nB = 0, nW = 0, nL = 0;
    int32_t ravRows = 0, brvRows = 0;
    std::span<const float> sovhr;
    std::span<float> sovvr;
    std::span<const int32_t> ravinr;
    std::span<float> raveig;
    std::span<const int32_t> bgvnrb, bgvinl;
    std::span<const float> sovvrl;
    std::span<float> brveig;
};
// Boundary conditions: a flow below 1e-10 m3/s becomes 0; a condition with
// a head and no inflow into the aquifer takes the concentrations of its
// volume. Then every transport boundary record with a series shows its
// concentrations (0 where not above 0) and gets the flow 1e-20 m / c (m
// its mass rate; divided by the interval's length when its water rate is
// 0) of its last component with a concentration.
void boundaryConcentrations(const BoundaryHandOver& h, std::span<const double> traeig, size_t n, int32_t C,
                            std::span<const MigrationRecord> records, double intervalLength);
// Every extracting well (head not 0, flow below 0) takes the mean
// concentration of the water its elements draw (0 when none draws).
void wellConcentrations(const BoundaryHandOver& h, std::span<const double> traeig, size_t n, int32_t C);
// Row g + 1 (and row g while it is all 0) of "tramares" (4 x nL x C x T):
// per surface water and component the water and solute flowing from the
// aquifer into it and from it into the aquifer (m3/s and mass/s); zeros
// for a water with head and flow 0.
void waterExchange(const BoundaryHandOver& h, std::span<const double> traeig, size_t n, int32_t C, int32_t T,
                   int32_t g, std::span<float> tramares);
// Writes "result/zustrom.res": per surface water that receives groundwater
// in some row after the first, its title ("Restloch " and the first three
// characters of its name), a header and the solute inflow of every row in
// the model's flow unit (row 1 repeats row 2). No file when no water is
// listed. OUTPUT 50, or OUTPUT 30 when it cannot be written.
void writePitLakeInflow(std::span<const float> tramares, std::span<const float> contim, int32_t L, int32_t C,
                        int32_t T, std::span<const std::string> names, int32_t& status);
// The mass balance of the interval (marker -1: the initial balance; 0: the
// balance of the interval), with the parameter-change mass term of every
// component (element k that of component k + 1; none where the span ends
// before it), booked among its sources. Shows the balance of the interval
// (TRANS 1 to 4); at the last interval of the output-time list it lists the
// mass per layer and writes "balance.txt".
void TRABIL(int32_t marker, std::span<const double> parameterChange, int32_t& status);
// The model layer of a volume from its packed cell key ("divizu"): a
// sub-cell's key names its subdivided cell; a magnifier's layer lies in the
// global layer of its block.
int32_t volumeLayer(int32_t packed);

// The worded lines of a mass listing per layer in the run's language: its
// title (in German the one given: "Massenbilanz" of the transport,
// "Massebilanz" of the random walk) and the line over the columns for the
// mass unit. Every value has its place in the listing (a layer number of
// more digits than its column, a value too wide for its own, is written
// whole), so no line of the listing gives way to a format error.
struct LayerMassWords {
    std::string title, columns;
};
LayerMassWords layerMassWords(std::string_view germanTitle, bool molar);
// Writes the balance history to "result/balance.txt" of the output folder
// (OUTPUT 50; OUTPUT 30 when it cannot be written).
void writeBalanceFile(int32_t& status);
// One data line of "balance.txt": the time (in the model's time unit, F10.1,
// or the date), ";", the stored mass (ES16.8) and the sources, sinks, decay,
// mass leaving the section and loss to the stagnant store (ES13.5 each,
// ";" before each), decimal commas after the time, no trailing blanks. slot
// holds time, mass, sources, sinks, decay, stagnant, leaving.
std::string balanceFileLine(double time, const std::array<double, 7>& slot);
// The solute carried between the keyed pairs of balance areas ("geoblki":
// per pair the area it leaves and the area it enters): per component the
// mass per second that the flow of the step carries from the first into
// the second area, each flow with the concentration of the volume it leaves
// (concentrations N x C), into row k + 1 of plane 2 of "geobib96" (and of
// plane 1 at the first interval of a fresh run). work holds K doubles.
void TRABIB(std::span<const double> concentrations, std::span<const int32_t> divindst,
            std::span<const int32_t> divindex, std::span<const float> sovrat, std::span<const int32_t> pavbin,
            std::span<const int32_t> geoblki, std::span<double> work, int32_t K, int32_t& status);
// The same with the arrays of the step bound inside the caller's block and
// the concentrations of the named array ("traeig", or the random walk's).
void TRABIB(std::string_view concentrationArray, int32_t& status);

// The compact text of a value, at most 10 characters, left-adjusted and
// blank-padded to 10: "0"; for 0.5 <= |v| < 999.99 the fixed form with as
// few decimals (up to three) as it needs; otherwise the exponent form with
// three decimals whose exponent drops a leading 0 ("1.235E+3"); "-" before
// a negative value.
std::string TRAPENC(float value);
// The time text of a measurement: the date in calendar models, else the
// time in the model's unit (rounded, 8 columns), a blank and the unit
// letter of "smhda".
std::string gaugeTimeText(float time);
// What a well linked to a boundary series reads: the boundary conditions'
// and the wells', waters' and rivers' concentrations (rows fastest).
struct GaugeBoundaries {
    int32_t nB = 0, ravRows = 0, brvRows = 0;
    std::span<const float> raveig, brveig;
};
// The value of entry j (components 1 .. C, then minerals) at a well: for a
// well in the aquifer (kinds -2, -1, 0) the weighted sum over its cells
// whose head stands above their bottom (dry cells add nothing); for a well
// linked to a boundary series (kinds 1, 2) the series' concentration of a
// component (0 for a mineral and as start value); 0 for any other kind.
float gaugeValue(const MESSSTELLEN::T_PEGSTAMM& well, int32_t j, int32_t C, std::span<const float> values,
                 std::span<const float> heads, std::span<const float> bottoms, const GaugeBoundaries& boundaries,
                 bool startValue);
// The concentration gauges of the observation wells at the end of the
// interval: "trapeg" and the computed values in plane 2 of "geopem96"
// (plane 1 at the first interval of a fresh run: start values), the
// measured value at the current row (else the no-value mark) and the label
// texts "masci" of the measurement nearest in time; without measurements
// the no-value mark. heads and bottoms per volume decide which cells are
// dry. The start values of a fresh run's first interval are taken from
// the initial concentrations of the components ("pavrh<j>"), the interval's
// end being in the component arrays already.
void TRAPEG(std::span<const float> heads, std::span<const float> bottoms, int32_t& status);

// The geochemistry couplings: the initial state from the geochemistry table
// at the first interval, and the coupling step after the sub-steps.
void TRAPHRD(int32_t& status);
void TRAPHRE(std::span<double> concentrations, std::span<const double> volumes, int32_t& status);

}  // namespace TRANSPORT
