// The calendar time axis of the time graphs: ticks on calendar dates and
// the transform from time to page coordinate.
//
// Times are seconds on the tool box's day count (1 January 1900 begins at
// 86400 s, GEODAD): a time axis has an origin (absolute seconds) and its
// first and last time in seconds after it. The calendar date of a time is
// the date of the day boundary nearest to it (half a day rounds up); the
// month start of a time is 00:00 on the 1st of the month of its calendar
// date.
//
// The tick level follows the length of the range and the class of the axis,
// which its end coordinate gives (A up to 50000, B up to 100000, C up to
// 10000000; a larger end coordinate makes no tick):
//
//   level        class A   class B   class C   step (days)  snap
//   days            31        93       372     1, 2, 4 ...  864 s
//   half-months    124       279       744     16 (1st, 16th) 5 days
//   months         186       372      1488     31           5 days
//   quarters       732      1830      3660     93           5 days
//   half-years    1830      3660      7320     185          10 days
//   1 year        3660      7320     18300     366          36.6 days
//   2 years       7320     14640     36600     732          73.2 days
//   4 years      14640     29280     73200     1464         146.4 days
//   10 years     36600     36600     longer    3660         366 days
//   25 years     91500     91500     -         9150         915 days
//   50 years     longer    longer    -         18300        1830 days
//
// (upper bounds of the span in days; a level applies above the bound of
// the level before). Day ticks start at the first time itself and double
// their step while the range holds more than 7 (A), 15 (B) or 30 (C) steps.
// Every longer level starts at the period that holds the first time (the
// month, quarter, half-year or year; the decade for 10 years and more), or
// one period later when that start lies more than the snap tolerance
// before the first time; a candidate within the snap tolerance of the last
// time becomes the last time, whose month start then ends the series.
// Ticks at the 50-year level stay on 1 January.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TLV {

// Length of a tick label: dd.mm.yyyy and a blank.
constexpr int32_t kTickLabelLength = 11;

// The calendar axis from page coordinate axisStart to axisEnd for the times
// first to last (seconds after origin). factor = (axisEnd - axisStart) /
// (last - first) and offset = axisStart - factor x first: page coordinate =
// offset + factor x time. Fills positions and labels from index 0 and sets
// count to the index of the last tick (-1: none, for an axis end beyond
// 10000000). count holds on entry the highest index that positions and
// labels may take (both must be at least that long). The first tick need
// not lie at axisStart: half-month ticks start on the 1st of the first
// time's month.
//
// Refused with a GRAPHIK message, status 1, traceback "gngkal" and count -1:
// a last time not after the first (510, no transform either) and a series
// of more ticks than the arrays hold (520).
void GNGKAL(double axisStart, double axisEnd, double origin, float first, float last, double& offset,
            double& factor, std::span<double> positions, std::span<std::string> labels, int32_t& count,
            int32_t& status);

}  // namespace TLV
