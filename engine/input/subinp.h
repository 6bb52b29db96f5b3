// Input phase: reads the project's control data set and its tables.
//
// SUBINP runs the model spool first: SPOOL finds the data folder and the
// shared database folder, takes the grid dimensions and the origin from the
// standard tables, reads the magnifier table, reads the control data set
// into the sorted spool table (SPLRD, SPLPROOF) and, for a restart, checks
// the saved run (TESTREST). SUBINP then gives the run settings their
// defaults, walks the spool table entry by entry and hands each entry to the
// handlers of its keyword in a fixed order (subinp_keywords.cpp), and after
// the walk derives what depends on several entries.
//
// Shared data: the model spool state, magnifiers, times and grid copies are
// records of their own (model_spool.h, magnifiers.h, model_time.h,
// grid_outline.h, ...); the run settings in runsettings.h (RUN.control); the spool
// table and the walk state below. The common pattern of the table readers
// and the input warning INPWAR are in subinp_reader.h; the readers that the
// keywords call are declared in subinp_readers.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/utilities/time_unit_text.h"
#include "subinp_reader.h"

// ---------------------------------------------------------------------------
// Spool table.

constexpr int32_t kSpoolSlots = 1000;    // entries of the spool table
constexpr int32_t kSpoolRowLimit = 900;  // rows add entries while fewer are filled

// One entry: an active row of the control data set, or a table that a row
// switched "r" names.
struct RangeContext;

struct SpoolEntry {
    int32_t row = 0;                             // record number in the control data set
    std::string keyword = std::string(15, ' ');  // lower case
    // "  " for an active row; for a table a folder letter ("r" data folder,
    // "p" shared database folder) and a kind letter (blank standard table,
    // "g" global parameter table, "l" magnifier parameter table).
    std::string sw = "  ";
    std::string date = std::string(10, ' ');  // dd.mm.yyyy of an active row
    std::string unit = std::string(10, ' ');  // unit text as written
    int32_t intValue = 0;
    int32_t orderClass = 0;                     // processing order class
    double value = 0.0;                         // real value (density tables: the unit factor)
    double real = 0.0;                          // the row's fields real and exp as written
    double exponent = 0.0;
    std::string table = std::string(12, ' ');   // file name of a table entry
    std::string record = std::string(64, ' ');  // first 64 characters of the row
    // The whole row as the table holds it, for the record line of a refusal
    // of its values (the fields beyond the 64th character shown as written).
    std::string shown;

    // The first seven characters of the keyword, blank-padded.
    std::string key7() const { return keyword.substr(0, 7); }
};

// Entries 1 to 1000 at the same indexes (index 0 unused). After SPLRD the
// entries end with one whose keyword is "#eof".
extern std::array<SpoolEntry, kSpoolSlots + 1> SPOOL_TABLE;
// Number of entries filled, the closing "#eof" entry included.
extern int32_t SPOOL_COUNT;
// Density unit code of the spool: set by an active "#rho-mass" row, it gives
// the value of the density tables ("#rh..." rows switched "r").
extern int32_t SPOOL_DENSITY_UNIT;
// Empties the spool table (tests and a new reading).
void resetSpool();

// The first seven characters of a keyword, lower case, blank-padded.
std::string keyword7(std::string_view keyword);
// The factor by which a concentration given in the density unit of code 1
// to 6 ("kg/m3", "g/l", "mg/l", micrograms per litre, "mmol/l", "mol/l") is
// multiplied to give the engine's unit: 0.001 for mg/l, 1e-6 for micrograms
// per litre, 1 for the others.
double densityFactor(int32_t code);

// ---------------------------------------------------------------------------
// Model spool (subinp_spool.cpp).

// The first step of the input phase (see above); status 0, -1 after
// warnings about rows of the control data set (the rows are left out, the
// input goes on and ends after its checks), or above 0 after an error with
// "spool" in the traceback.
void SPOOL(int32_t& status);
// Dimensions from the last record of the global parameter table (is - 1,
// jz - 1, mg), and the magnifier-code form from the width of its field lupe
// when still undecided.
void SPLDIM(std::string_view path, int32_t& status);
// Dimensions from the dimension table and origin from the origin table;
// shared: the table lies in the shared database folder.
void READDIM(std::string_view path, bool shared, int32_t& status);
void READURSP(std::string_view path, bool shared, int32_t& status);

// ---------------------------------------------------------------------------
// Control data set (subinp_control.cpp).

// Reads the control data set of the model (model name + ".dbf" in the data
// folder) into the spool table: active rows, the tables of rows switched
// "r", the run flag of "#run", the density unit of "#rho-mass"; "#lupe"
// switched "n" removes every magnifier. Then sorts and checks the entries
// (SPLPROOF), lists them into the protocol and the text array "veldra" and
// offers the listing in the line editor. Rows refused (a switch, a power
// of ten or a value that no single holds, a keyword given again with other
// values) and rows the table layer rejected are each told and left out:
// status -1 then, and the input goes on.
void SPLRD(std::string_view dataFolder, std::string_view sharedFolder, std::string_view modelName,
           int32_t& status);
// Gives every entry before the first "#eof" its order class, sorts them by
// class (keeping the order of equal classes) and rejects unknown keywords.
void SPLPROOF(int32_t& status);
// Order class of a keyword (first seven characters), -1 when unknown; a
// twin that the class table does not list has the class of its keyword.
int32_t keywordClass(std::string_view keyword7);
// The keyword that a keyword (first seven characters) stands for: the German
// keyword of an English twin ("#well": "#brunne"), the full form of a short
// one ("#amask": "#amaske"), any other keyword itself; blank-padded to seven
// characters. Rows switched "r" and the walk take a twin as its keyword.
std::string primaryKeyword(std::string_view keyword7);
// The first entry of the spool table before "#eof" whose keyword is the
// keyword (or one of its twins), 0 when the control data set gives none.
int32_t SPOOLENTRY(std::string_view keyword);
// The context of the ranged keywords (keyword_ranges.h) as the spool holds
// it after the reading of the control data set, before the walk: the time
// unit of its #zeitei row (seconds with the tolerance of 864 s without one,
// or with one of no time unit), with the row's unit.
RangeContext spoolRangeContext(std::string_view rowUnit);
// The keywords of the class table, blank-padded to seven characters.
std::span<const std::string> classKeywords();
// The twins: each English twin or short form with the keyword it stands for.
std::span<const std::pair<std::string_view, std::string_view>> keywordTwins();

// ---------------------------------------------------------------------------
// Magnifier table (subinp_magnifier.cpp).

// Reads the magnifier table into MAGNIFIERS; options bit 0: the table lies
// in the shared database folder.
void READLUPE(std::string_view path, std::string_view file, int32_t options, int32_t& status);
// Looks for the property table "code" of a magnifier (number in the numeric
// form, letter in the one-character form) beside the magnifier table, then
// in the shared database folder; error INPUT 9991 for each name tried when
// none exists.
void CHECKFILE(std::string_view path, std::string_view code, int32_t number, char letter, int32_t& status);

// ---------------------------------------------------------------------------
// Restart check (subinp_restart.cpp).

// Checks the saved run for an "#restar" entry: saved heads and topology of
// the restart time, and hydrographs that reach beyond it (asks the user).
void TESTREST(int32_t& status);
// The saved-run folder: the folder of the logical name "geosav" followed by
// "save". The restart check and the restart load both use it.
void SAVEDRUNFOLDER(std::string& folder, int32_t& status);
// The time tolerance of a time unit, s: a hundredth of a day in days,
// years and calendar time, 0.1 s in hours, 0.005 s in seconds and minutes.
float timeTolerance(int32_t timeUnit);
// What a time unit text may be, in the run's language, for the line after
// the warning about a text of no unit.
std::string timeUnitsAllowed();
// Label of a restart time in the names of the saved dumps: for calendar time
// the date dd.mm.yyyy as yyyymm.dd, else the value (in time units) rounded
// (halves away from zero) without blanks, however long (wholeUnitsText, the
// label the saved run is written under).
std::string restartLabel(int32_t timeUnit, std::string_view date, double value);

// ---------------------------------------------------------------------------
// Restart load and fresh start (subinp_restartload.cpp).

// Copies the source file byte for byte to the target, which it replaces as
// a whole once the copy is complete (an existing target, longer or not,
// never keeps a part of its old content). Failures show TALVERON 20 (the
// source) or 30 (the target) and add "inpcopy" to the traceback.
void INPCOPY(std::string_view source, std::string_view target, int32_t& status);
// Loads the array that a saved-array file holds (MEMIN) when the name stored
// in the file is one of the expected names, and returns its catalogue
// index. A file that holds another array is refused before anything is
// loaded, so that it never replaces a live array of that name: INPUT 28
// with the first expected name and the path. A file that cannot be read
// shows the store's message. Status above 0 then, with routine added to
// the traceback.
int32_t LOADSAVED(std::string_view path, const std::vector<std::string>& expected, std::string_view routine,
                  int32_t& status);
// The restart load, after the consolidation of a restart run: checks the
// saved heads of the restart time (INPUT 27 when they are missing), loads
// the saved state (INPLODI) and applies the head changes that the
// time-dependent tables give for the restart time.
void INPLOD(std::span<float> topology, std::span<float> values, std::span<float> grid, int32_t& status);
// Loads the saved state of the restart time from the saved-run folder: the
// dumps of the restart label (or the fixed names) distributed by the saved
// topology over the arrays of the global grid and every magnifier, cells
// without a saved value -1e38, the cells of the automatic refinement into
// "lnv" arrays, the mean-head weight, the storage and exchange arrays under
// their own names and the start levels of the residual pit lakes. Every
// dump is read and checked before the first array changes. Buffers: four
// reals per saved element, one real per saved element and one more, and
// the largest grid.
void INPLODI(std::span<float> topology, std::span<float> values, std::span<float> grid, int32_t& status);
// The clean-up of a fresh run that saves results: deletes, where they are,
// the dumps of its start time, the topology and "fvindex" of the saved-run
// folder, each by its exact name in that folder; the running extremes and
// the hydrograph files of the run before go when this run's store is put in
// place (RUNNINGSTORE::startAfresh), so that a run that is stopped leaves
// them whole.
void INPLODD(int32_t& status);

// ---------------------------------------------------------------------------
// Input phase driver (subinp_driver.cpp).

// The input phase; status above 0 after a failure already shown.
void SUBINP(int32_t& status);

// Whether the run is a steady flow without the span from its start to its
// end that its step is repeated over (no #ende, or one on its start): such
// a run has no step and is refused (INPUT 3042). Path lines and protection
// areas of a steady run take no flow span.
bool STEADYSPANMISSING();

// Whether the isochrones of path lines (#isochr) are times of the run: in a
// path-line run that continues none, the first before its start (beyond
// the time tolerance; each as the time its single real stands for) is WALK
// 110, naming it and the start in the run's unit, and false: the tracking
// would mark the points where no particle was yet. The input says so once
// it is read; the path-line step asks again where the input left it to
// the run (a steady run with transport tracks no path lines unless its
// user says so). True for every other run.
bool ISOCHRONESINRUN(int32_t& status);

// Full path of the table of entry k: data folder ("r") or shared folder.
std::string entryTablePath(int32_t k);

// Settings defaults and the handlers of the keywords (subinp_settings.cpp,
// subinp_times.cpp, subinp_keywords.cpp).
void setRunDefaults();
void HANDLEKEYWORD(int32_t& status);
// How the walk takes a keyword (first seven characters): a handler of its
// own or of the keyword it stands for; passed over without a message (the
// spool has taken it before the walk: "#lupe", "#urspru"; "#eof"; "#dummy");
// or none, and then HANDLEKEYWORD warns with INPUT 110 that the keyword is
// unknown to the walk, so that no row of the control data set is ignored
// unseen.
enum class KeywordUse { Handler, PassedOver, Warned };
KeywordUse keywordUse(std::string_view keyword7);
