// Vegetation curves by land use and the capillary rise table of the layered
// soil-water-balance recharge model: constant data and their getters.
//
// Land-use classes: 0, 1, 2, 3, 4, 5, 6, 98 and 99. Each has an annual curve
// of the root-zone depth (m; one set of curves for the sands, soil variant
// 0, and one for every other soil, any positive variant), an annual curve of
// the leaf area index (m2 of leaf per m2 of ground) and an interception
// capacity (mm). A curve is a list of N points (2 <= N <= 13) of a day of the
// year (strictly increasing, first 1, last 366) and a value; it is passed as
// a day list whose first element is N, followed by the N days, and a value
// list of N values.
//
// A request that selects no curve, capacity or table shows
// "Error in <getter>: Parameter inkorrekt" (in this one form, whatever the
// language), waits for Enter and ends the program.
#pragma once

#include <cstdint>
#include <span>

// Curve evaluation modes of GETL1 and GETLAI.
constexpr int32_t kCurveInterpolated = 0;  // linear between the points
constexpr int32_t kCurveStep = 1;          // the value of the last point at or before the day
constexpr int32_t kCurveMaximum = 2;       // the largest value of the year (the day is not used)

// Root-zone depth (m) on the day of the year for a soil variant (0 sand,
// any positive value another soil) and a land-use class, in the mode given;
// a mode other than 0, 1 and 2 returns 0 without a message.
float GETL1(int32_t day, int32_t soilVariant, int32_t landUse, int32_t mode);
// Leaf area index on the day of the year for a land-use class, in the mode
// given (as GETL1).
float GETLAI(int32_t day, int32_t landUse, int32_t mode);
// Interception capacity of a land-use class, mm.
float GETSIMAX(int32_t landUse);

// A curve's value on the day, interpolated linearly between its points; a
// day above 365 gives the value of day 1, and so does a day below 1 (no
// point lies before it).
float VL10(int32_t day, std::span<const float> values, std::span<const int32_t> days);
// The step value: the value of the last point (of the first N - 1) at or
// before the day, 0 when there is none or the curve has fewer than two
// points; a day above 365 gives the value of day 1.
float VL11(int32_t day, std::span<const float> values, std::span<const int32_t> days);
// The largest of the first n values (the first value when n is below 2).
float VMAX(std::span<const float> values, int32_t n);

// Capillary rise rate (mm/d) from the groundwater into the root zone, by
// soil group (0 S, 1 L, 2 T, 3 U, 4 Hh, 5 Hn), usable field capacity (vol%),
// distance between the groundwater table and the bottom of the root zone
// (m) and capillary class. The usable field capacity chooses the column of
// groups 0 to 3, the capillary class that of the peat groups; the column
// and the row are the nearest class, a value on a midpoint taking the higher
// one. The peat tables hold the rate columns 2 and 3 (group 4) and 2 to 4
// (group 5); a capillary class outside them takes the nearest rate column
// (class 4 of group 4 the column 3 labelled 4, class 1 of group 5 the
// column 2).
float GETKR(int32_t soilGroup, float usableFieldCapacity, float distance, int32_t capillaryClass);
