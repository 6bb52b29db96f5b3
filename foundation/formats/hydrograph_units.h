// The units of the hydrograph graphs of both programs, one table indexed by
// the unit code that the hydrograph files and the unit questions use:
//
//   code  time unit   seconds    flow unit    factor (from m3/s)   density unit  factor (from the stored value)
//   1     "s   "      1          "m{3}/s  "   1                    "kg/m{3} "    1
//   2     "min "      60         "m{3}/min"   60                   "g/l     "    1
//   3     "h   "      3600       "m{3}/h  "   3600                 "mg/l    "    1000
//   4     "d   "      86400      "m{3}/d  "   86400                "\xC1g/l    " 1e6
//   5     "a   "      31557600   "m{3}/a  "   31557600             "mmol/l  "    1
//   6     (calendar)             "l/s     "   1000                 "mol/l   "    0.001
//
// Stored densities are kg/m3 (= g/l) for codes 1 to 4; the molar codes 5
// and 6 show a stored value in mmol/l, mol/l being the stored value times
// 0.001. The year is 365.25 days. A time unit code of 6 or more is the
// calendar axis. The texts are those of the line graphics files (exponents
// in braces, the micro sign as the graphics font codes it); a code outside
// 1 to 6 is taken as the nearest one.
#pragma once

#include <cstdint>
#include <string_view>

namespace HYDROUNITS {

struct Unit {
    std::string_view text;
    double factor;
};

// The time unit of code 1 to 5 (its text and seconds per unit).
Unit time(int32_t code);
// The volume-flow unit of code 1 to 6 (its text and the factor from m3/s).
Unit flow(int32_t code);
// The partial-density unit of code 1 to 6 (its text and the factor from
// the stored density).
Unit density(int32_t code);
// Whether the density code counts in moles (5 and 6).
bool molar(int32_t code);

}  // namespace HYDROUNITS
