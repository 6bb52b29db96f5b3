// The particle-path labels of a contour map, as both programs write them:
// the marker mode of the label switches, the marker colour cycle, the
// travel-time label of a marker and the date label. The walk over a
// path's steps and its layer rules are each program's own ISOWALK.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace PARTICLEPATHS {

// The colours of the markers in turn (colour 5 not used).
constexpr std::array<int32_t, 7> kMarkerColours = {1, 2, 3, 4, 6, 7, 8};

// Seconds of a day and of a year of 365.25 days.
constexpr double kDay = 86400.0;
constexpr double kYear = 3.15576e7;

// 1 travel-time labels, 2 date labels (the date switch wins), 3 markers
// without labels, 0 no start or marker symbols (no label switch and the
// path colour 9).
int32_t markerMode(bool withTime, bool withDate, int32_t pathColour);

// The label of the travel time t (seconds): with the model time unit 1, 2
// or 3 the time in seconds, minutes or hours with one decimal in 6
// characters and "s", "m" or "h"; otherwise below 364 days the nearest
// whole day in 3 characters and "d", within 5 days of a whole number of
// years that number in 3 characters and "a", else the years with one
// decimal in 6 characters and "a".
std::string travelTimeLabel(double t, int32_t timeUnit);

// The label of a marker's date (dd.mm.yyyy): the year alone for 1 January.
std::string dateLabel(std::string_view date);

// Whether two points lie farther apart than h in the sum of their x and y
// distances.
inline bool apart(double x1, double y1, double x2, double y2, double h) {
    return (x1 > x2 ? x1 - x2 : x2 - x1) + (y1 > y2 ? y1 - y2 : y2 - y1) > h;
}

}  // namespace PARTICLEPATHS
