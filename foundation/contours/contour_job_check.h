// The checks of a contour job's row, one rule for both programs: the
// engine's contour jobs ("#imaske") and the tool box's map series (Tlvisol)
// read the same table, and a row that one refuses the other refuses too,
// naming the same field and range.
//
// A 0 stands for a value not given (the window's edges, the levels, the
// step), which the contour construction then takes from the data.
#pragma once

#include <cstdint>

#include "foundation/base/value_ranges.h"

namespace CONTOURJOB {

// The fields of one row as the table gives them.
struct Row {
    int32_t layer = 0;  // mgwl: a model layer, 0 for a theme map
    int32_t theme = 0;  // isothema: the result theme of a theme map
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    double lowest = 0.0, highest = 0.0, step = 0.0;  // hmin, hmax, dh
};

// The first field of a row that lies outside its range: its name (lower
// case, as the table's field), its value and the range it must lie in.
struct Fault {
    const char* field = "";
    double value = 0.0;
    ValueRange range{};
};

// The most contour levels a row's step may give between its lowest and
// highest level.
inline constexpr double kMostLevels = 10000.0;
// The least width and height of a window, m: the contour construction holds
// the window in single precision, whose step is half a metre at the
// coordinates of a national grid (a window of a centimetre there has no
// width at all), and no cell of a model is narrower.
inline constexpr double kLeastWindow = 1.0;

// True when every field of the row lies in its range: the layer one of the
// model's layers (layers; 0 when they are not known: up to 999), a theme
// map (layer 0) of a theme from 1 on, the theme not negative, a window
// inside what a grid can be with its maximum at least kLeastWindow above
// its minimum (the fields as the table holds them, in double precision, in
// both programs), the levels
// finite and within the range of heads and flows with the lowest not above
// the highest, and a step from 1e-9 on that gives at most kMostLevels
// levels between them. Otherwise false with the first field that is not.
bool rowInRange(const Row& row, int32_t layers, Fault& fault);

}  // namespace CONTOURJOB
