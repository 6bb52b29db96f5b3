// The ranges of values that a field of input can hold physically, shared by
// the engine's input and the tool box's readers, so that a coordinate, a
// level or a concentration that one program refuses the other refuses too.
// A value outside its range, or one that is not finite, is refused by the
// reader with its message (the engine's input: VALUEINRANGE).
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

struct ValueRange {
    double low, high;
    // A range of whole numbers (the keys of cells, counts): a message
    // shows its bounds as whole numbers.
    bool whole = false;
};
// What a value held in single precision can be: a magnitude up to 3.4e38
// and, for one that must be above 0, down to 1.2e-38, the round value above
// the smallest normal single (1.18e-38). Below it a single keeps fewer
// digits, and the engine, which flushes such values to 0, takes it as 0
// (1e-38 is none). A range that refuses nothing else of a field gives it
// these bounds.
inline constexpr double kSingleLargest = 3.4e38;
inline constexpr double kSingleSmallest = 1.2e-38;
inline constexpr ValueRange kHeadRange{-1.0e5, 1.0e5};           // heads, levels, elevations in m
inline constexpr ValueRange kCoordinateRange{-1.0e9, 1.0e9};     // grid and map coordinates in m
// Recharge in 1e-9 m/s: 100,000 (8.64 m a day) either way, beyond the
// infiltration of a recharge basin and beyond the evaporation or drainage
// of a pit lake's cells given as water taken out.
inline constexpr ValueRange kRechargeRange{-1.0e5, 1.0e5};
// Porosities: a share of the volume, above 0 up to 1.
inline constexpr ValueRange kPorosityRange{kSingleSmallest, 1.0};
// Storage coefficients: above 0 (0 is none) up to 1.
inline constexpr ValueRange kStorageRange{kSingleSmallest, 1.0};
// Flows in the table's unit: 1e13 either way, beyond a river of 100,000
// m3/s in m3 a year, the largest flow unit.
inline constexpr ValueRange kFlowRange{-1.0e13, 1.0e13};
// Concentrations in the table's unit: not below 0, and below 1e15, beyond
// the densest matter (2.3e4 kg/m3, 2.3e13 in ug/l, the finest unit); a brine
// of 300 g/l is 3e8 in ug/l.
inline constexpr ValueRange kConcentrationRange{0.0, 1.0e15};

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

// True when the value is 0 or a normal single: its magnitude from the
// smallest normal single (1.18e-38) to the largest (3.4e38). A value below
// the smallest normal single but 0 keeps fewer digits, and the engine,
// which flushes such values to 0, takes it as 0.
inline bool singleHolds(double value) {
    const double magnitude = std::fabs(value);
    return value == 0.0 ||
           (magnitude >= std::numeric_limits<float>::min() && magnitude <= std::numeric_limits<float>::max());
}

// mantissa x 10^exponent in double as the decimal number the two fields of
// a table give (1.2 and -38: the double nearest 1.2e-38), where the
// product of the two doubles may lie a rounding beside it.
inline double decimalValue(double mantissa, int32_t exponent) {
    if (exponent == 0 || !std::isfinite(mantissa)) return mantissa;
    // A mantissa of few decimals (as a table's field gives it, 2.5 or
    // 8.125): the fewest decimals k whose whole number of k-th parts d gives
    // it back are its shortest digits, and d x 10^(exponent - k) with d and
    // the power exact doubles is rounded once by one product or quotient, as
    // the reading of the digits rounds it. d below 2^40 leaves one whole
    // number within the rounding of the k-th parts.
    {
        static constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        constexpr double kLargestWhole = 1099511627776.0;  // 2^40
        const double magnitude = std::fabs(mantissa);
        for (int32_t k = 0; k <= 9; ++k) {
            const double parts = magnitude * kPowers[k];
            if (!(parts < kLargestWhole)) break;
            const double d = std::nearbyint(parts);
            if (d / kPowers[k] != magnitude) continue;
            const int64_t power = static_cast<int64_t>(exponent) - k;
            if (power < -22 || power > 22) break;
            const double value = power >= 0 ? d * kPowers[power] : d / kPowers[-power];
            return std::signbit(mantissa) ? -value : value;
        }
    }
    // The shortest digits that give the mantissa, then its power.
    char text[64];
    const auto digits = std::to_chars(text, text + 40, mantissa, std::chars_format::scientific);
    char* e = std::find(text, digits.ptr, 'e');
    int32_t own = 0;
    if (e != digits.ptr) std::from_chars(e + (e[1] == '+' ? 2 : 1), digits.ptr, own);
    *e = 'e';
    const auto power = std::to_chars(e + 1, text + sizeof text, static_cast<int64_t>(own) + exponent);
    double value = 0.0;
    const auto read = std::from_chars(text, power.ptr, value);
    if (read.ec != std::errc() || read.ptr != power.ptr)
        return mantissa * std::pow(10.0, static_cast<double>(exponent));
    return value;
}
