// The trace of the example's sections along row 31: from x 2050 to 4050
// (metres from the example grid's western edge) along the middle of the
// row, through the magnifier around the well field, given to the contour
// map tool's trace hook as a user's two points are; and a trace of two
// points along a line of constant y, unnamed, for the tests' own models.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/base/fixedtext.h"

namespace sectiontrace {

// The example's grid (example/make_tables.cpp): 60 x 60 cells of 100 m
// from (4590000, 5710000), the magnifier over columns and rows 26 to 35
// divided 3 x 3.
constexpr double kX0 = 4590000.0, kY0 = 5710000.0;
constexpr double kLupeFrom = 2500.0, kLupeTo = 3500.0;
constexpr double kTraceY = 3050.0, kTraceFrom = 2050.0, kTraceTo = 4050.0;

inline void row31(double, double, double, double, std::span<double> x, std::span<double> y, int32_t& points,
                  std::string& name, int32_t& status) {
    x[0] = kX0 + kTraceFrom;
    y[0] = kY0 + kTraceY;
    x[1] = kX0 + kTraceTo;
    y[1] = kY0 + kTraceY;
    points = 2;
    name = FIXEDTEXT::fit("row 31", 64);
    status = 0;
}

// The trace from (from, y) to (to, y), without a name.
template <double from, double to, double y0>
void alongRow(double, double, double, double, std::span<double> x, std::span<double> y, int32_t& points,
              std::string& name, int32_t& status) {
    x[0] = from;
    x[1] = to;
    y[0] = y[1] = y0;
    points = 2;
    name = FIXEDTEXT::fit(" ", 64);
    status = 0;
}

}  // namespace sectiontrace
