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
