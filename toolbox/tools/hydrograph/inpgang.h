// The loader of a saved run's hydrograph files into the tool box: it takes
// its turn on the files with an engine that may still be writing them (the
// turn-taking of gangturn.h on the project's marker folder), reads the
// header "gangline.inf" through the family layout that the engine writes
// with (gangline_layout.h), asks for the output units, and reads the family
// into named arrays of the work area ("georbn", "geobln", "geoblkn",
// "geobilgn", "geogroun", "geotg", "geoqgr", "geoeigt", "geobir",
// "geobik", "geopemt") and into the hydrograph data (hydrograph_data.h).
//
// Every record passes through one chunk of the work-area block "inpgang"
// sized for the largest record; every count of the header is checked
// against the length of the file it describes before a record is read, so a
// damaged or truncated family gives its message, never a read past the end
// of a file. A failure shows one message and gives a positive status with
// "inpgang" (the record reader "inpgangr") on the traceback; the turn is
// given back on every way out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/gangturn.h"

namespace HYDROGRAPH {

// The six volume-flow units and six partial-density units offered by the
// unit questions (the texts of the lists, 1-based by their index).
std::string_view flowUnitText(int32_t unit);
std::string_view densityUnitText(int32_t unit);

// path: the run's header file (the save folder of "geosav", "save" and
// "gangline.inf"); on return it names the last file read. sheets: called
// by the hydrograph sheets tool; lakes: in sheet mode, read the lake values
// instead of the observation wells. A wait for the engine that the user
// cancels ends with status 0 and nothing loaded (GNG.loaded false).
void INPGANG(std::string& path, bool sheets, bool lakes, int32_t& status);
// The record reader of INPGANG through the work chunk seen as words and as
// values.
void INPGANGR(std::span<int32_t> words, std::span<double> values, std::string& path, bool sheets, bool lakes,
              int32_t& status);

// The turn of one load on the project's hydrograph files (gangturn.h, the
// tool box's side, the marker folder of the project's output folder): taken before the files are read, given back after them (a
// marker folder the take made goes with the marker when it holds nothing
// else: a load that fails leaves no empty folder). A wait
// the user cancels: false with cancelled set and status 0; a marker that
// cannot be made or removed: TALVERON 30.
class HydrographTurn {
  public:
    // tables: for the hydrograph table tool, whose wait box words its own.
    explicit HydrographTurn(bool tables = false);
    bool take(bool& cancelled, int32_t& status);
    bool giveBack();

  private:
    GANGTURN::Turn turn_;
    std::string folder_;
    bool tables_ = false;
    // The marker folder was made by this take: it goes again with the
    // marker when nothing else lies in it.
    bool folderMade_ = false;
    void removeMadeFolder();
};

// The river series of a family: the series of its first part (boundary
// conditions and wells) whose first three characters a series of its last
// part shares; names: the series names, 12 characters each.
int32_t riverSeriesOf(const GANGLINE::Header& h, std::string_view names);
// The lake file of a family whose header counts balance groups: header word
// 13 the number of values per lake record of the file present (7, 6 or 5
// for "bgn", "bgk", "big"), and no balance groups when there is none.
bool lakeVariant(const std::string& path, GANGLINE::Header& h, int32_t& status);

// The comparison run of the two-run graphs: the series of one object of a
// second saved run, looked up by kind and name and read whole (all output
// times) by INPGANGC, in its own arrays; the current run's loaded data is
// not touched.
struct ComparisonSeries {
    GANGLINE::Header head{};  // the comparison run's header
    int32_t component = 0;    // set by the caller: the component of a density (0 none)
    int32_t found = 0;        // the object's position, 0 when the name is not found
    bool area = false;        // kind 4: a balance area (else a balance class)
    int32_t ntim = 0;         // output times read
    std::vector<float> time;  // model seconds of the output times
    // Heads (kinds 1 to 3) or first measured values (6); flows, river or
    // group flows (7, 8) or second measured values; densities (no value
    // throughout when none are read).
    std::vector<float> val1, val2, val3;
    std::vector<double> bal;   // kind 4: 6 terms per time of an area, 2 values per time of a class
    std::vector<double> lake;  // kind 5: lakeValues values per time of the lake found
    int32_t lakeValues = 0;
};
ComparisonSeries& comparison();

// path: any file of the comparison run's family (its last three characters
// give way to each extension); kind: 1, 2, 3 a series (heads, flows,
// densities), 4 a balance area ("over_all" the whole model, else its
// number) or class (its key), 5 a lake's values by its balance-group name,
// 6 an observation well, 7 a river, 8 a boundary/well group; name: the
// object's name, series in the display form of the current run (GEORBNAME
// with its header word 15). Takes its turn on the files as INPGANG does.
// Not found: status 0 and found 0. A failure: its message, "inpgangc" on
// the traceback.
void INPGANGC(std::string_view path, int32_t kind, std::string_view name, int32_t& status);
// The loader of the table tool Duriruzu: as INPGANG (the same turn, header,
// unit questions and arrays), but the volume-flow list asks for the "volume
// flux" and keeps the stored unit when nothing is chosen, the measured heads
// stay as stored (a flagged head 10000 below its value), and in addition:
// when the work area is short the user keeps only the balances, the lakes
// or the measured values; "geoblkn" goes without balance classes; the
// solute masses of the waters ("gangline.res") go to "tramares"; the
// measured series of groups (master records "pegstamm" of kind -3) are
// split off into GNG.gnggix, gnggnam, gnggval. flag: -1 after a read.
// "inpgasci" (the reader "inpgascr") on the traceback after a failure.
void INPGASCI(std::string& path, int32_t& flag, int32_t& status);

// The header file of the current project's saved run: the save folder of
// "geosav" with "save" and "gangline.inf".
bool savedRunHeader(std::string& path, int32_t& status);

// The turn's wait: the step and, for tests, what the reader is told (the
// message box "Wait until Veldra has written the hydrographs" with a
// question to go on waiting when not set).
struct WaitHooks {
    int32_t stepMilliseconds = 100;
    // Answers true to go on waiting.
    bool (*goOn)() = nullptr;
};
WaitHooks& waitHooks();

}  // namespace HYDROGRAPH
