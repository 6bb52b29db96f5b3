// Observation statistics: the measured values of the observation wells set
// against the values the run computed, condensed per span (the whole run,
// or one statistics period of "#tsta") into counts, means, extremes, the
// root mean square error (RMSE) and two normalised RMSEs:
//   NRMSE_A = |RMSE / mean measured| * 100   (only when |mean| > 0.01)
//   NRMSE_M = |RMSE / (max - min measured)| * 100   (only when the range > 0.01)
// for heads (per model layer, per well group, per well, over all wells),
// discharges (per well, over all wells) and partial densities (per
// component and well, per component over all wells).
//
// PRINT_STATS evaluates the spans that are due; for each it resets the
// records (INIT_ARRAYS), sums and finishes them (CALC_STATS), reads the
// deviation classes (CHECK_CFG) and writes the summary on the console and
// in the protocol (ERROR_MES), the listing "error.txt" (ERROR_TXT) and the
// point table "error.dbf" (ERROR_DBF) in the folder "result" of the output
// folder; a period writes "error_<from>_<to>.*" instead.
//
// Inputs: the observation points' master records and valid readings
// (messstellen_points.h), the observation wells' hydrograph series of the
// run as READPEGGANG loads them (GANGDATA::PEGSAV, PEQSAV, PEMSAV), the
// statistics spans (statistics_spans.h), the group list, "pivkop" and
// "georbn", the magnifier table, the layer count and the units of the run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace STATISTICS {

// One result group: while summing, words 5 and 6 hold sums and word 9 the
// sum of squared differences; after finishing, means and the RMSE.
struct Record {
    std::string cells = std::string(12, ' ');  // magnifier, column, row, layer texts, 3 characters each
    int32_t wells = 0;                         // wells with at least one pair
    int32_t pairs = 0;                         // (measured, computed) pairs
    float meanMeasured = 0.0f;                 // word 5
    float meanComputed = 0.0f;                 // word 6
    float maxMeasured = -1e38f;                // word 7
    float minMeasured = 1e38f;                 // word 8
    float rmse = 0.0f;                         // word 9
    float nrmseA = 0.0f;                       // word 10
    float nrmseM = 0.0f;                       // word 11
    float cross = 0.0f;                        // word 12: sum (h - M)(y - M)
    float spreadMeasured = 0.0f;               // word 13: sum (h - M)^2
    float spreadComputed = 0.0f;               // word 14: sum (y - M)^2, M the measured mean
};

// One deviation class of the point table.
struct DeviationClass {
    float threshold = 0.0f;  // m
    int32_t symbol = 0;
    int32_t colour = 0;
};
inline constexpr std::array<DeviationClass, 3> kDefaultClasses = {
    DeviationClass{1.0f, 10, 1}, DeviationClass{3.0f, 10, 2}, DeviationClass{3.0f, 21, 7}};

struct State {
    bool allocated = false;
    int32_t nl = 0;   // model layers
    int32_t ngr = 0;  // well groups
    int32_t ng = 0;   // observation wells
    int32_t nc = 0;   // transported components
    // Layer records 0 .. NL + 1 + NGR: 0 wells of positive kind, 1..NL the
    // layers, NL + 1 all wells, NL + 1 + g group g.
    std::vector<Record> layers;
    Record dischargeTotal;
    std::vector<Record> wells;           // well w at w - 1
    std::vector<Record> wellDischarges;  // well w at w - 1
    std::vector<Record> densities;       // (c, w) at (c - 1) * (NG + 1) + w - 1; w = NG + 1 all wells
    std::array<DeviationClass, 6> classes{};
    int32_t classCount = 3;
    // The folder "result" of the output folder, with a closing separator.
    std::string resultFolder;
    // Output times whose hydrograph values were loaded (z of the call).
    int32_t loadedTimes = 0;

    Record& layer(int32_t v) { return layers[static_cast<size_t>(v)]; }
    Record& density(int32_t c, int32_t w) {
        return densities[static_cast<size_t>(c - 1) * static_cast<size_t>(ng + 1) + static_cast<size_t>(w - 1)];
    }
};
extern State STATE;

// The statistics of the spans due: with whole the whole span of the run
// (the run end), then each statistics period not yet done that has ended
// by the latest hydrograph time written (or any pending period when every
// hydrograph time is written). times: the n hydrograph output times.
void PRINT_STATS(int32_t n, std::span<const float> times, bool whole, int32_t& status);
// Resets every record of the allocated arrays.
void INIT_ARRAYS();
// Sums the pairs of the span period = (t0, t1) into the records and
// finishes them.
void CALC_STATS(std::array<float, 2> period, int32_t n, std::span<const float> times, int32_t& status);
// Reads the deviation classes of the span's settings file, creating the
// file with the three default classes when it is missing.
void CHECK_CFG(std::string_view fromKey, std::string_view toKey, bool whole, int32_t& status);
// The summary on the console and in the protocol (with whole: the
// protection targets first, whose end violations go to the well
// optimisation).
void ERROR_MES(std::array<float, 2> period, int32_t n, std::string_view fromKey, std::string_view toKey,
               std::string_view fromDate, std::string_view toDate, bool whole, int32_t& status);
// The listing "error.txt" (or the period's); fills the cell texts of the
// well records.
void ERROR_TXT(std::string_view fromKey, std::string_view toKey, std::string_view fromDate,
               std::string_view toDate, bool whole, int32_t& status);
// The point table "error.dbf" (or the period's), after ERROR_TXT.
void ERROR_DBF(std::string_view fromKey, std::string_view toKey, std::string_view fromDate,
               std::string_view toDate, bool whole, int32_t& status);

// The key yyyymmdd of a date text dd.mm.yyyy, blank-padded to 10.
std::string dateKey(std::string_view date);
// A number in a label text of a character field of the point tables (Fw.d,
// Iw with d = 0), which cannot grow: a number too wide for its decimals
// with fewer, one too wide even without them in exponent form.
std::string labelNumber(double value, int32_t w, int32_t d);
// The key of a period's files: the date key of its date text, or for a
// run without calendar dates (blank date texts) the time in the run's time
// unit, so that every period keeps files of its own.
std::string periodKey(std::string_view dateText, float time);
// The file stem of a span in the result folder: "error" or
// "error_<from>_<to>".
std::string spanStem(std::string_view fromKey, std::string_view toKey, bool whole);
// One data line of a settings file read as (skip X, F6.5, I7, I4) into
// the class; items that cannot be read keep the class's values. False
// when an item could not be read.
bool readClassLine(std::string_view line, int32_t skip, DeviationClass& entry);
// The class of a deviation: the first whose threshold is not below it,
// the last for a deviation above the last threshold.
int32_t classOf(std::span<const DeviationClass> classes, float deviation);

// The protection targets of the run ("pivkop" -1) on the console and in
// the protocol: the largest excess g of the computed head over the target
// level at the output times 2..n and the excess D at output time n, each
// above 0.05 m; the end violations go to the well optimisation. False,
// with routine on the traceback, after a failure.
bool protectionTargets(int32_t n, const char* routine, int32_t& status);

// The seven lines of a new settings file.
std::string defaultSettingsFile();

// Returns the module to its start state (registered with the subsystem
// registry).
void reset();

}  // namespace STATISTICS
