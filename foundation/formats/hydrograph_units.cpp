// The units of the hydrograph graphs.
#include "hydrograph_units.h"

#include <algorithm>
#include <array>

namespace HYDROUNITS {

namespace {

// Turns a unit code into a table index and pulls a code outside 1 to count to the nearest end, so
// that the lookup stays inside the array. In the five-entry time table code 0 gives index 0 and
// code 9 gives index 4.
size_t at(int32_t code, size_t count) {
    return static_cast<size_t>(std::clamp<int32_t>(code, 1, static_cast<int32_t>(count)) - 1);
}

constexpr std::array<Unit, 5> kTimes = {
    {{"s   ", 1.0}, {"min ", 60.0}, {"h   ", 3600.0}, {"d   ", 86400.0}, {"a   ", 31557600.0}}};
constexpr std::array<Unit, 6> kFlows = {{{"m{3}/s  ", 1.0},
                                         {"m{3}/min", 60.0},
                                         {"m{3}/h  ", 3600.0},
                                         {"m{3}/d  ", 86400.0},
                                         {"m{3}/a  ", 31557600.0},
                                         {"l/s     ", 1000.0}}};
constexpr std::array<Unit, 6> kDensities = {{{"kg/m{3} ", 1.0},
                                             {"g/l     ", 1.0},
                                             {"mg/l    ", 1000.0},
                                             {"\xC1g/l    ", 1.0e6},
                                             {"mmol/l  ", 1.0},
                                             {"mol/l   ", 0.001}}};

}  // namespace

// Code 6 and above, the calendar axis, give the year entry with its 31557600 seconds, so a caller
// has to tell the calendar apart by the code itself.
Unit time(int32_t code) {
    return kTimes[at(code, kTimes.size())];
}

Unit flow(int32_t code) {
    return kFlows[at(code, kFlows.size())];
}

Unit density(int32_t code) {
    return kDensities[at(code, kDensities.size())];
}

bool molar(int32_t code) {
    return code == 5 || code == 6;
}

}  // namespace HYDROUNITS
