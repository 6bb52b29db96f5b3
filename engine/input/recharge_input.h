// The recharge input: recharge functions, factor series and time list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Recharge functions by class (one record per recharge class): the depth
// points of the rate table, its time rows and per row one rate per depth
// point, and in the table layout without the fields "gwfn" and "gwff" one
// more rate per row, the rate above the first depth point.
//
// The recharge functions ("#gwfunc") fill depths, times and rates; the
// lysimeter series ("#lysime") fill the same records with two depth points,
// per row the climatic water balance (shallow groundwater) and the
// percolation rate (deep groundwater), and, when the table gives solute
// concentrations, one column of the solutes' concentrations per row.
struct T_GWFU {
    bool defined = false;
    int32_t points = 0;
    std::vector<float> depths;
    int32_t rows = 0;
    std::vector<float> times;
    std::vector<float> rates;  // points rates per row, row after row
    std::vector<float> above;  // one per row (layout without "gwfn" and "gwff")
    // The climatic water balance (precipitation minus evapotranspiration,
    // m/s) of every time row, from the climate series read after dated
    // recharge functions; the last row repeats the one before.
    std::vector<float> climaticBalance;
    // Lysimeter series: solutes concentrations per row, row after row.
    std::vector<float> concentrations;
};
struct RechargeFunctions {
    bool allocated = false;  // the records exist
    std::vector<T_GWFU> records;
    bool withoutFactorFields = false;  // the table had neither "gwfn" nor "gwff"
    bool climateRead = false;          // climate data were read
    bool dated = false;                // the recharge functions were read with calendar dates
    bool lysimeter = false;            // the records hold lysimeter series
    // A lysimeter table gave a positive concentration: the recharge carries
    // the concentrations of its series (solutes of them per row).
    bool concentrationsPresent = false;
    int32_t solutes = 0;
};
extern RechargeFunctions RECHARGE_FUNCTIONS;

// Factor series of the recharge: model times (s) and the factors that hold
// from each time on; scales positive recharge rates. Filled by the recharge
// factor table; empty while none is given (the periodic factors of
// "#period" in MODEL_TIME then take its place).
struct RechargeFactorSeries {
    std::vector<float> times;
    std::vector<float> factors;
};
extern RechargeFactorSeries RECHARGE_FACTOR_SERIES;

// Recharge time list ("#gwfzei"): mode 0 none, 1 a list of up to 5000 times
// (model seconds; those at or before the start are the start), 2 one row per
// year, count of them.
struct RechargeTimeList {
    int32_t mode = 0;
    int32_t count = 0;
    std::vector<float> times;  // mode 1: the count times
};
extern RechargeTimeList RECHARGE_TIMES;

// The time at which the rows of recharge tables (the climate, the recharge
// classes' rows, the recharge functions) are chosen for a step that begins
// at the model time `time` and lasts `length` s, by the build and the flow
// steps alike: the step's beginning and the run's time tolerance, at most
// half the step. The readers put their rows on the model time (a date from
// the reference date, a time of a time unit as it stands); the time origin
// is no part of it: in a run in a time unit it is the start, which the
// model time already holds. A step shorter than the tolerance (the rest of
// an interval that the largest step does not fill) belongs to its own
// interval, not to the row that begins where it ends.
double rechargeSelectionTime(double time, double length);
// Whether a row of a recharge table whose time is `row` begins after the
// selection time t, so that the row before it is the one in force at t: a
// row is in force from its own time on. The tables keep their times in
// single precision, as the run's list of times does, and t is compared
// with the time a row stands for (meantTime), as the flow steps take
// their times: in a run in hours or seconds from 1900 the row of a step's
// own day lies where the step begins, also for a day whose beginning
// single precision holds 128 s late (3.8e9 s, 2021 in seconds from 1900).
bool rechargeRowAfter(float row, double t);

// The a10 text of a table time for message 651 (a time given twice): a
// date in calendar runs, else the time in the run's unit.
std::string rechargeTimeText(double time);
// The first of the times of a recharge function (or class) `number` that
// does not follow the one before it, shown as INPUT 651 with the number and
// that time, then the table and its time field with what the field allows;
// false when the times ascend.
bool rechargeTimesOutOfOrder(int32_t number, std::span<const double> times, std::string_view table);
// INPUT 880 for the table of control-data-set entry `entry` when the model
// has no recharge class: named by the table's field IGWF, with where the
// classes come from.
void rechargeClassesMissing(int32_t entry, int32_t& status);
// The words of what the field IGWF of a table of classes allows: the
// classes 1 to `classes`, in the run's language.
std::string rechargeClassesAllowed(int32_t classes);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetRechargeInput();
