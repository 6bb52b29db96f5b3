// The ranges of values that a field of input can hold physically, shared by
// the engine's input and the tool box's readers, so that a coordinate, a
// level or a concentration that one program refuses the other refuses too.
// A value outside its range, or one that is not finite, is refused by the
// reader with its message (the engine's input: VALUEINRANGE).
#pragma once

#include <cmath>

struct ValueRange {
    double low, high;
};
inline constexpr ValueRange kHeadRange{-1.0e5, 1.0e5};           // heads, levels, elevations in m
inline constexpr ValueRange kCoordinateRange{-1.0e9, 1.0e9};     // grid and map coordinates in m
// Recharge in 1e-9 m/s: from -1,000 (31.6 m a year taken out of a cell,
// ten times the highest evaporation of open water) to 100,000 (8.64 m a
// day, beyond the infiltration of a recharge basin).
inline constexpr ValueRange kRechargeRange{-1.0e3, 1.0e5};
inline constexpr ValueRange kPorosityRange{1.0e-6, 1.0};         // porosities, above 0 up to 1
inline constexpr ValueRange kStorageRange{0.0, 1.0};             // storage coefficients
inline constexpr ValueRange kFlowRange{-1.0e9, 1.0e9};           // flows in the table's unit
// Concentrations in the table's unit: the result tables write them in
// fields of 13 and 14 columns with 7 and 8 decimals (RH), which hold
// values below 100,000; a larger one would be written as asterisks.
inline constexpr ValueRange kConcentrationRange{0.0, 99999.99};

// True when the value is finite and lies in the range.
inline bool INRANGE(double value, ValueRange range) {
    return std::isfinite(value) && value >= range.low && value <= range.high;
}

// The check of every map coordinate that a reader of either program takes
// from a file (line graphics files, cut-out areas, points tables, saved
// particle positions, imports): finite and within the range of grid and
// map coordinates.
inline bool COORDINATEINRANGE(double value) {
    return INRANGE(value, kCoordinateRange);
}
