// The hydrograph tables of tool Duriruzu: semicolon-separated text tables
// of a saved run's series for spreadsheets, one header line and one line
// per output time and object, numbers with the decimal comma or point that
// the user chose (HYDROTABLE::decimalComma, POITOCOM of hydrograph_table.h).
//
// Tables of single hydrographs lie in the folder "gangline", balance tables
// in "ganglinb", both under the output folder "geoout". A writer with a
// call mode lets one range of objects go into one file under one header:
// mode 0 the only call (choose, open, write, close), 1 the first (choose,
// open, write), 2 a further call (write), 3 the last (write, close). The
// opening call lets the user choose the file (FILSELBX in save mode, "txt");
// a chosen file that exists is either extended (the append question
// answered yes: the lines are added at its end, the old bytes untouched)
// or replaced (no: the new table is written under a temporary name beside
// it and renamed over it when complete; the old table is never deleted
// first). Each writer keeps its own table and an "open" flag: after a
// cancelled file choice its later calls of the series do nothing. A failed
// write leaves the old table byte for byte (an appended table is cut back
// to its old length) and shows DEDADUR 30 with the path.
//
// Every writer returns status 0 also after a cancelled file choice, a
// positive status after a reported failure with its lower-case name on the
// traceback. A missing value (-5e37 or below) is an empty cell, or no line
// where the writer says so; never a 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/safefile.h"

namespace HYDROGRAPH {

// ---------------------------------------------------------------------------
// The conventions the writers share.

// The append questions of the writers.
enum class AppendText {
    kFileExists,         // "File exists, append?" (balance classes)
    kDatasetExists,      // "Dataset exists, append" (results of observation points)
    kDatasetBalances,    // "Dataset exists, append" / "Datei existiert bereits, anfügen" (balances)
    kFileAlreadyExists,  // "File already exists, append" (measured series, groups, flow series)
};

// One table of a writer, from its opening to its closing call.
struct TableFile {
    std::string path;                   // the chosen file
    SAFEFILE::Replacement replacement;  // a new table, put in place at closing
    int32_t unit = 0;                   // an extended table: the unit open on it
    int64_t keptBytes = 0;              // an extended table: its length before
    bool open = false;
    bool appended = false;
    std::FILE* handle() const;
};

// The table folder: the output folder "geoout" with a separator, the
// subfolder and a closing separator. False with FILENAME's status.
bool tableFolder(std::string_view subfolder, std::string& folder, int32_t& status);

// The opening of a table (modes 0 and 1): the file choice in the folder
// with the proposed name, the append question for an existing file, the
// file opened (extended or new). A cancelled choice returns true with the
// table not open and status 0. False after a reported failure (routine on
// the traceback).
bool openTable(TableFile& table, std::string_view subfolder, std::string_view proposed, AppendText question,
               std::string_view routine, int32_t& status);
// Whether the user cancelled the file choice of the last opening call: the
// menu then ends the series of that range.
bool lastChoiceCancelled();
// A table written in one call without a choice or a question: the file
// folder + name replaced when complete.
bool createTable(TableFile& table, const std::string& path, std::string_view routine, int32_t& status);
// Writes one line (its trailing blanks cut) with its line end. False after
// a reported failure; the table is then given up (the old file kept).
bool writeTableLine(TableFile& table, std::string_view line, std::string_view routine, int32_t& status);
// Closes the table (a new one replaces its file) and shows the path with
// " saved" ("gespeichert"). False after a reported failure.
bool closeTable(TableFile& table, std::string_view routine, int32_t& status);
// Gives a table up without a message: the old file as it was.
void abandonTable(TableFile& table);

// The volume-flow unit factor 1 to 6 (1, 60, 3600, 86400, 31557600, 1000)
// and the time divisor of time kind 1 to 5.
double flowFactor(int32_t unit);
double timeDivisor(int32_t kind);
// The 6-character flow unit text ("m3/s  " ... "l/s   ").
std::string flowUnitLabel(int32_t unit);
// The time cell of a table: the stored time divided by the divisor of the
// time kind as fixed-point with the decimals, or for kinds above 5 the
// 10-character date.
std::string timeCell(float time, int32_t kind, int32_t decimals);
// A fixed-point text of minimal width with the decimals ("-0.000" shows as
// "0.000").
std::string fixedText(double value, int32_t decimals);
// The same for a value that comes from single-precision numbers: rounded
// to the 7 significant digits they hold first, so that 0.0025 kg/m3 shows
// as 2.5 mg/l and not as the 2.4999999 of its binary form.
std::string singleText(double value, int32_t decimals);
// The proposed file name of an object: its first 64 characters trimmed,
// every character outside the kept ones replaced by "_" (kept: all but
// blank and "/" when keep is empty).
std::string proposedName(std::string_view name, std::string_view keep = {});
// The characters a proposed file name keeps in the tables that keep only
// letters, digits, "_" and "$".
inline constexpr std::string_view kFileNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$";
// Whether the run is coupled to the geochemistry program: the file
// "phre.dat" with the project prefix in the folder "input" of the output
// folder. False with status after a failed folder lookup.
bool geochemistryRun(bool& coupled, int32_t& status);

// Turns the points of a finished line into commas (the setting on) after
// the separator number fields (1: after the name, 2: after the date).
void decimalLine(std::string& line, int32_t fields);
// The same from the column first (1-based) on; the line is cut to its
// trimmed length.
void decimalFrom(std::string& line, int32_t first);

// ---------------------------------------------------------------------------
// The writers.

// Results of single hydrographs (observation points, boundary conditions,
// wells, waters): per output time head, volume flow and for every
// transport component mass flow and partial density (a run coupled to the
// geochemistry program shows its last component as pH). name: 17
// characters, its first 13 in each line. densities: components per time,
// component fastest.
void GEOTABLR(std::string_view name, std::span<const float> times, std::span<const float> heads,
              std::span<const float> flows, std::span<const float> densities, int32_t rows, int32_t timeKind,
              int32_t flowUnit, int32_t components, int32_t mode, int32_t& status);

// The flow series of a river or a group: name, time and flow, no line for
// a time without a flow. name: 17 characters (rivers) or 32 (groups).
void GEOTABLF(std::string_view name, std::span<const float> times, std::span<const float> flows, int32_t rows,
              int32_t timeKind, int32_t flowUnit, int32_t mode, int32_t& status);

// The water balance of a balance area ("over all": the whole model): per
// output time the storage, the five flows (boundary, recharge, boundary
// conditions, wells, surface waters; 5 per time, m3/s) and the balance
// error |S(i)| - |S(i-1)| - dt x sum of the flows in m3. A mode above 3
// only closes. name: 32 characters, its first 9 in each line.
void GEOTABLB(std::string_view name, std::span<const float> times, std::span<const double> storage,
              std::span<const double> flows, int32_t rows, int32_t timeKind, int32_t flowUnit, int32_t mode,
              int32_t& status);

// The flows of a balance class: per output time the volume flow and for
// every component the mass flow and the mean partial density (mass over
// volume flow); with the geochemistry program the last one as pH. values:
// components + 1 per time (volume flow in m3/s, then the mass flows per
// second). An extended table gets no second header.
void GEOTABLK(std::string_view name, std::span<const float> times, std::span<const double> values, int32_t rows,
              int32_t timeKind, int32_t flowUnit, int32_t components, int32_t mode, int32_t& status);

// The table of a measured series (an observation well): computed and
// measured head (a flagged head, stored 10000 below, with "*" in the bew
// cell), computed and measured flow of "gngpeq" (iser), computed and
// measured partial densities (nrho) and further solute values (nspec);
// rhocalc and rhomeas hold nrho + nspec values per time. No line for a
// time without a computed head. A series whose heads are 1e10 or more is a
// flow series (flows times 1e20).
struct MeasuredSeries {
    std::span<const float> times, hcalc, hmeas, rhocalc, rhomeas;
    int32_t ntimes = 0, nrho = 0, nspec = 0;
    bool withmeas = false, withflow = false;
    int32_t iser = 0;  // the well's number in "gngpeq"
};
void GEOTABLP(std::string_view name, const MeasuredSeries& series, int32_t timeunit, int32_t flowunit, int32_t mode,
              int32_t& status);
// The tables of the observation wells (numbers of GNG.gngpnam) into one
// file, with one measured flag for all of them; false after a failure.
bool measuredSeriesTables(std::span<const int32_t> wells, std::span<const float> times, int32_t nt, int32_t timeKind,
                          int32_t flowUnit, int32_t nDens, int32_t nFurther, int32_t& status);
// The table of a group series (GNG.gnggval, igrp): computed and measured
// flow per time, no line without a computed flow.
void GEOTABLGP(std::string_view name, std::span<const float> times, int32_t ntimes, int32_t timeunit,
               int32_t flowunit, int32_t mode, int32_t igrp, int32_t& status);
// The table of a surface water with its solute masses ("tramares", water
// k): level, discharge, volume and mass inflow and outflow. One file per
// water, "gangline/<name>.txt", replaced without a question.
void GEOTABLRES(std::string_view name, std::span<const float> times, std::span<const float> levels,
                std::span<const float> discharges, int32_t count, int32_t timeKind, int32_t flowUnit, int32_t water,
                int32_t& status);

// The sections of a lake's column of the limnology values (GNG.gnglake,
// version by header word 13): the area (version 7, else zeros), the leading
// values (5 or 6 per time) and the exchange values (exchangeCount per time).
struct LakeSections {
    std::vector<double> area, leading, exchange;
    int32_t exchangeCount = 0;
};
void lakeSections(int32_t lake, int32_t nt, LakeSections& sections);
// The water balance of a lake: "ganglinb/<name>.lim", one line per output
// time at which the lake exists (date, day, [area], volume, level, inflow,
// precipitation and evaporation, outflow, the exchanges with the active
// series and layers, their sums and the balance error in m3). A: the
// surface waters, B: the further series, L: the layers (balance groups), N
// the times; offset: the exchange series are georbn offset+1 to offset+A+B.
void GEOTABLIM(std::string_view name, std::span<const float> times, std::span<const double> areas,
               std::span<const double> records, std::span<const double> exchanges, int32_t A, int32_t B, int32_t L,
               int32_t N, int32_t offset, int32_t flowUnit, float hnoffset, int32_t& status);

// The tables of the observation wells or lakes that a list file names
// (chosen in the project's folder, "dbf"): status 0 after a list, negative
// when the choice was cancelled, positive after a failure.
void PROCESSGANGP(int32_t nDens, int32_t nFurther, int32_t nGroups, int32_t nt, int32_t timeKind, int32_t flowUnit,
                  std::span<const float> times, int32_t& status);

}  // namespace HYDROGRAPH
