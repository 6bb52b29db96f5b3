// The times and units of the model: its reference date, the time settings of
// the control data set and the time origin.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Absolute time of the model's start in seconds (whole days from 1900, so
// that 1 January 1900 is 86400 s); set by the input driver. Model time is the
// absolute time minus this date. It is the start date of the time settings:
// "#beginn" in calendar time sets it, and a calendar restart moves it to the
// restart date.
extern double MODEL_REFERENCE_DATE;

// Times and units of the control data set. All times in seconds; calendar
// times count from the start date (MODEL_REFERENCE_DATE). The input phase
// gives every value its default after the model spool and changes them by
// the keywords of the control data set.
struct ModelTime {
    // Time unit: 1 seconds, 2 minutes, 3 hours, 4 days, 5 years of 365.25
    // days, 6 calendar dates.
    int32_t timeUnit = 1;
    float tolerance = 864.0f;        // time tolerance
    double startTime = 0.0;          // "#beginn", "#restar"
    // "#beginn" alone (0 in calendar time, whose start is the start date):
    // the start a restart keeps, from which the random walk counts the
    // times that key its streams of random numbers.
    double beginTime = 0.0;
    float startTimeCopy = 0.0f;      // always equal to the start time
    double runLength = 0.0;          // "#ende", "#restar"
    double endDate = 0.0;            // "#ende" in calendar time
    double stopTime = 1e38;          // "#tstopp"
    float dtMax = 2678400.0f;        // largest time step
    float dtInitialMax = 432000.0f;  // largest initial time step
    float dtTransportMax = 2678400.0f;
    float dtPath = 2678400.0f;       // path-line time step
    int32_t hydrographExport = 0;    // "#gangli": 1 "s_all", 2 "save"
    int32_t hydrographInterval = 0;  // "#gangli": 1 day ... 6 year
    int32_t periodState = 0;         // 2 after "#period"
    std::vector<float> periods;      // the period list
    int32_t flowUnit = 1;            // 1 m3/s, 2 m3/min, 3 m3/h, 4 m3/d
    int32_t densityUnit = 1;         // 1 kg/m3, 2 g/l, 3 mg/l, 4 µg/l, 5 mmol/l, 6 mol/l
    double restartTime = 0.0;        // "#restar": seconds, or the restart date in calendar time
    // A calendar restart counts its model times from the restart date: the
    // seconds from the start date ("#beginn") to it, 0 in every other run.
    double restartSpan = 0.0;
};
extern ModelTime MODEL_TIME;
// The time origin: 0 at program start; set by "#beginn", reduced by a
// restart and reset while an end date is in force. Not part of the defaults.
extern double TIME_ORIGIN;

// The time in seconds that a single real of the run's time lists (the
// output, save and print times, the interval of the current flow step, the
// rows of its tables) stands for. Single precision holds the seconds of a
// run counted from 1900 (3.8e9 s in 2021) only 256 s apart, so that a day
// given as a whole number of its unit is held up to 128 s off: the time
// returned is the whole day, hour, minute, second or millisecond (the
// coarsest of them, and coarser than the spacing of single reals at t, so
// that it is the only one) that single precision holds as t, else t. The
// run computes its steps' lengths and times with it, so that a day lasts
// 86,400 s at every time; converted back to single precision it is t.
double meantTime(float t);
// The tolerance within which a row time of a series or a list is the time
// t of a step (s): the run's time tolerance, or twice the spacing of single
// reals at t where that is coarser. Added to t in double precision: the
// tolerance of seconds and minutes (0.005 s) or hours (0.1 s) added to a
// single real of a million seconds or more leaves it unchanged, so that a
// row at the step's start would count as after it. The flow's series and
// the model build's wells and boundaries judge their rows by it.
double seriesTolerance(float t);
// Seconds per time unit 1 to 5 (1 for any other unit).
double timeUnitFactor(int32_t unit);
// The 4-character text of time unit 1 to 5 (" s  ", " m  ", " h  ", " d  ",
// " a  "; " s  " for any other), as messages and reports show a time in it.
std::string_view timeUnitText(int32_t unit);
// Seconds per step unit: 60, 3600, 86400, 31557600 for units 2 to 5, a day
// for calendar time, 1 for seconds.
double timeStepFactor(int32_t unit);
// The 4-character name of flow unit 1 to 5 ("m3/s", "m3/m", "m3/h", "m3/d",
// "m3/a"; "m3/s" for any other); flows in m3/s are shown multiplied by
// timeUnitFactor of the same unit.
std::string_view flowUnitText(int32_t unit);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetModelTime();
