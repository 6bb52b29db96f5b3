// Result output of the run: the hydrograph files of the save folder with
// the turn-taking with the tool box, the result tables of an output time
// and the boundary result table.
//
// Every routine returns status 0 on success and a positive status after the
// message of the failure, with its own lower-case name added to the
// traceback.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/dbase/result_fields.h"
#include "foundation/formats/binread.h"
#include "foundation/formats/gangturn.h"

// ---------------------------------------------------------------------------
// Result tables of an output time.

// Writes the result tables of the current output time (the current model
// time of the time loop) into the folder "db" + time label below the
// folder "result" of the output folder: with result >= 1 the element result
// table of the global grid and of every magnifier in use (1: velocities
// (ne + ns) v / ne, 2: (ne + ns) v, 3: the stored components, other values:
// none), with rand >= 1 the boundary result tables (when the model has
// boundary conditions, wells, waters or rivers).
void OUTDBR(int32_t result, int32_t rand, int32_t& status);

// The time label of an output at model time t (seconds) in the model's time
// unit: the whole number of units (halves away from zero, unitTimeLabel), or
// in calendar models the date as eight digits year, month, day; label is
// that number in minimal width, left-adjusted in 10 characters (a longer
// one whole), number the same (as the time fields of the result tables
// take it, also beyond the 32-bit integers).
void outputTimeLabel(double t, std::string& label, double& number);
// The model time of the current output: the start of the interval at the
// output of the initial state, else its end.
double currentOutputTime();
// The name of the folder of an output time's tables: "db" and the label
// part of timeFileName (db365, db31536000, db202301.15).
std::string timeFolderName(std::string_view label);
// The name of a file of an output time, the prefix and the label part: in
// time units the whole label (wa365, wa31536000), in calendar models the
// first six characters of the label, a point and characters 7 and 8
// (wa202401.15). Every file and folder of an output time, saved or of the
// result folder, is named so, and the restart and the tool box look for
// them so.
std::string timeFileName(std::string_view prefix, std::string_view label);
// The file name of grid k's element result table: elementTableName
// (foundation/dbase/result_fields.h).

// Scratch arrays of the element assembly, sized by the caller for the
// largest grid (cells = columns x rows x layers of it; columns and rows
// their largest counts over the grids).
struct ElementScratch {
    std::span<float> dxGlobal, dyGlobal;  // global column and row widths
    std::span<double> x, y;               // centre coordinates (largest column and row count)
    std::span<float> zb, m1, m2, m3, g, h;
    std::span<float> qgn, qra, qbr, qwa, qxm, qxp, qym, qyp, qzu, qzo;
    std::span<float> vx, vy, vz;
    std::span<int32_t> balance;  // 3 x cells
    std::span<int32_t> spare;    // one integer per cell
    std::span<float> components;  // cells x components
    std::span<float> volume;     // one real per finite volume
};

// Assembles the element result values of grid k (0 the global grid, else
// magnifier k) with nc columns, nr rows and nl layers and writes its
// element result table through the element-table writer. The named arrays
// are those of the driver, as views locked in its block (ne: "sovne" or
// "pavne"; components: "traeig" or "rwaeig", empty without transport). A
// grid without a finite volume of its own gets no table.
struct ElementArrays {
    std::span<const int32_t> divizu, divindst, divindex, geobln, pavindst;
    std::span<const float> sovrat, pavsto, sovvx, sovvy, sovvz, ne, pavns;
    std::span<const double> components;
};
void OUTRDBF(const ElementScratch& scratch, const ElementArrays& arrays, std::string_view table, int32_t k,
             int32_t nc, int32_t nr, int32_t nl, int32_t result, double label, int32_t& status);

// Writes the boundary result table of one output time: a record per
// boundary node, per finite volume of every water and a summary record per
// water. keys: "divizu"; nodeVolumes: the volume of each of the B nodes;
// waterVolumes: the volumes of all waters, water after water, with
// volumesPerWater of each of the S1 + S2 waters; levels and flows per node
// and water (a level of -5e37 or less: no results), volumeFlows per water
// volume (flows per second); nodeConcentrations (B, C), waterConcentrations
// (S1 + S2, C), volumeConcentrations (N, C); date: ten characters whose
// first eight fill DATUM in the dated layout. The counts come from the
// boundary input (B single conditions, S1 wells, S2 surface waters).
struct BoundaryResults {
    std::span<const int32_t> keys, nodeVolumes, waterVolumes, volumesPerWater;
    std::span<const float> levels, flows, volumeFlows;
    std::span<const float> nodeConcentrations, waterConcentrations;
    std::span<const double> volumeConcentrations;
};
void OUTRADBF(const BoundaryResults& results, std::string_view table, std::string_view date, int32_t& status);

// ---------------------------------------------------------------------------
// Output driver and saved run.
//
// OUTPUT is the single entry through which the engine writes results: after
// the model build for the initial state, after every completed interval of
// a transient run, at the end of a steady run and once per pass of the
// identification loop. At each call it decides from the run state, the
// output masks and the request lists what is written at this output time.
// The saved run is the folder "save" of the project's save folder: one
// array file per result array and output time, named by a kind prefix and
// the time label, beside run-wide files ("topology", "fvindex", ...).

// The six output switches of an output time; only the first (save) acts.
using OutputSwitches = std::array<bool, 6>;
inline constexpr OutputSwitches kSaveOnly{true, false, false, false, false, false};

// The result output of the current output time (the run state: the
// initial-state flag, the current interval and row; the output masks "smaske"
// and "geosav", the hydrograph times "geotg", the request lists). Ends with
// the console menu unless the run is unattended. "output" on the traceback
// after a failure.
void OUTPUT(int32_t& status);

// The saved run of an output time: the saved result arrays, the saved gauge
// and boundary values, the waters listing, the particle files and, holding
// the engine's marker in the folder "gangline", the hydrograph graphics.
// The initial call writes only the first two. "outsav" on the traceback.
void OUTSAV(bool initial, const OutputSwitches& switches, int32_t& status);

// The saved result arrays of the output time (heads, densities, velocities,
// partial densities, the grid of the run, the running extremes and further
// per-time arrays) and, with imports > 0 (the imported boundaries of
// "gngimpo"), the import-flow tables. "outsavi" on the traceback.
void OUTSAVI(bool initial, const OutputSwitches& switches, int32_t imports, int32_t& status);

// The point values of wells, waters, observation wells and named boundary
// nodes of the output time ("isosave" at the initial state, "is" + label
// later) and the gauge-layer arrays "pasci" and "masci". w1, w2: NB reals;
// w3: NGE + NSE integers; w4: NWB + NS integers; records: 4 L reals, L the
// record capacity. "outsavh" on the traceback.
void OUTSAVH(std::span<float> w1, std::span<float> w2, std::span<const int32_t> divizu,
             std::span<const int32_t> ravinr, std::span<int32_t> w3, std::span<int32_t> w4,
             std::span<float> records, int32_t capacity, bool initial, int32_t& status);

// The store of the run (RUNNINGSTORE, running_store.h): the hydrograph files
// and the running head extremes that the run rewrites at every output time,
// kept in a staging folder of the save folder until the run has ended.
// OUTSTOREOPEN opens it before the model is built (a run that continues the
// hydrographs of the run before starts it with their copy); a save folder
// "dummy" keeps none. OUTSTOREPLACE, once the time loop has ended well, puts
// it in place in the save folder as one set while the engine holds its turn
// on the hydrograph files, and names each file put in place (OUTPUT 50). A
// file that cannot be copied, put in place or removed is OUTPUT 35 with its
// path and the reason; the save folder then holds the run before's files.
// "outstore" on the traceback.
void OUTSTOREOPEN(int32_t& status);
void OUTSTOREPLACE(int32_t& status);

// ---------------------------------------------------------------------------
// Turn-taking with the tool box on the hydrograph files. The marker folder
// is the folder "gangline" of the project's output folder
// (GANGTURN::markerFolder). The tool box holds
// "talveron.inf" (first line "talveron") while it reads the files; the
// engine holds "veldra.inf" (first line "veldra") while it writes them,
// made complete as "veldra.ini" and renamed.
namespace HYDROTURN {

// The wait for the tool box (a look for its marker at once, then one per
// step while it is there; after the limit its marker is taken as left
// behind).
extern GANGTURN::WaitSettings WAIT;

// The engine's turn. take() waits while the tool box holds its marker
// (showing OUTPUT 130 after 26 checks, OUTPUT 135 at the limit of the
// wait), then makes the engine's marker (or takes over one an earlier run
// left) and creates the marker folder when it is missing; a marker that
// did not come into being is OUTPUT 30 with its path. giveBack() first puts
// the files of an open group in place (safefile.h; OUTPUT 30 with the path
// of a file that could not be), then deletes the marker (OUTPUT 30 with its
// path when it cannot). A turn still held
// when the object ends, or when the program ends, is given back then: the
// marker never stays behind.
class EngineTurn {
  public:
    bool take(int32_t& status);
    bool giveBack(int32_t& status);
    bool held() const { return turn_.held(); }

  private:
    GANGTURN::Turn turn_{GANGTURN::kEngine, GANGTURN::kToolbox, BINWRITE};
};

}  // namespace HYDROTURN

// ---------------------------------------------------------------------------
// Hydrograph series and files.

// The series step at a hydrograph output time: completes the previous
// values of heads, discharges and component values (plane 1 of "geoh96",
// "geoq96", "geoeig96") and puts the current ones (plane 2) from the flow
// step's boundary results ("sovhr", "sovvr", "raveig", "brveig") and the
// river-node discharges ("sovqflt" into "geoqfl"), with the unchanged-
// discharge flag in the lowest bit of each current discharge. Runs in a
// work-area block "outgng"; a shortage is OUTPUT 10.
void OUTGNG(int32_t& status);

// The hydrograph writer at output time k (the index in "geotg"): takes the
// engine's turn on the files, writes the header and, for every series file
// of the model, record k - 1 with the previous values and record k with
// the current ones, makes plane 1 of every two-plane array the values just
// written and gives the turn back, also after a failure. words and values
// size its work buffers (4-byte words and 8-byte values; each is made at
// least as large as the longest record); G is the number of boundary
// groups. The first call of the process also writes the names and times
// and initialises the records of the run (all of them, or those after the
// times kept from a continued run).
void OUTGANG(int32_t words, int32_t values, int32_t G, int32_t k, int32_t& status);
// Returns the writer to the state of a new process (tests).
void resetHydrographWriter();

// ---------------------------------------------------------------------------
// Structure and particles saved for the tool box, and the end-of-run files.

// Saves the fault factors of the model to file as the array "perturb" REAL
// (count, 3), one row per element that borders a fault towards +x or +y:
// the element number (its integer bits), the x factor and the y factor,
// each the last factor other than 1.0 of the element's +x (+y) neighbours,
// else 1.0. pavsto: the factors per neighbour from pavindst (1-based, one
// per element) on, +x neighbours first, then +y; divindst: eight words per
// element, word 2 the +x and word 3 the +y neighbours. No file when no
// element borders a fault. "outstoxy" on the traceback.
void OUTSTOXY(std::span<const float> pavsto, std::span<const int32_t> divindst, std::span<const int32_t> pavindst,
              std::string_view file, int32_t& status);

// Saves the particle positions of the current output time into the folder
// "save" of the save folder: "wa" + label part the path-line points
// ("walpoin"; with time marks reached, single precision and, in calendar
// models, the day of each point as seconds with 1 January 1900 = 86400),
// then "wt" + label part the time-mark table ("waltimer") or, with no time
// mark reached, "wr" + label part the random-walk particles ("rwapoin").
// Nothing without "walpoint" or when the save folder is "dummy". "outwalk"
// on the traceback.
void OUTWALK(int32_t& status);
// The time label of the particle dumps of the model time t, the random
// walk's ("wr", "wa") and the path lines' ("wa", "wt"): the label of the
// saved run's other dumps of that time (the heads, the concentrations),
// under which a restart at that time looks for them. The time origin,
// which a restart moves back by the restart time, is no part of it.
std::string particleDumpLabel(float t);
// The folder of the particle dumps, "<geosav>/save/" with the system's
// separator, or empty when the project saves nothing ("dummy"); false after
// a failure of the file-name table (its message shown).
bool particleDumpFolder(std::string& folder, int32_t& status);

// The end-of-run text files in the result folder: per used time window of
// the head extremes "hgwmin_" and "hgwmax_" + start label + "_" + end label
// + ".txt" with a line per water that had a value (OUTHGWX), and
// "pest_warning.txt" with the observation wells that could not be assigned
// to a model cell (WRITEUNBOUND). Each file is written beside its target
// and put in place when complete.
void OUTHGWX(int32_t& status);
void WRITEUNBOUND(int32_t& status);
