// The ranges of the numeric fields of the parameter, boundary and well
// tables: one entry per table and field, saying what values the field can
// mean (the values of the boundaries over time, whose range follows the
// row's code letter, are checked by their reader with the shared ranges of
// value_ranges.h). The readers check every row they use against the entries of their
// table through a plan of the table's request (RANGEPLAN): a value outside
// its range is refused with INPUT 3040, which names the field, the value and
// the range, and the run does not start. docs/input/ lists the same ranges
// with their reasons.
//
// A blank field gives no value and is not checked (the reader's default
// holds); where the entry says so, a 0 gives none either. A value with a
// power of ten in a field of its own is checked as the value it gives,
// mantissa x 10^power, in its own field's name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/base/value_ranges.h"
#include "foundation/dbase/dbopen.h"

namespace FIELDRANGES {

// The tables the entries describe.
inline constexpr std::string_view kParameters = "parameters";             // cell parameter tables, standard and extended
inline constexpr std::string_view kTimedParameters = "timed parameters";  // time-dependent parameter tables
inline constexpr std::string_view kBoundaryNodes = "boundary nodes";      // master data of the boundary table
inline constexpr std::string_view kWells = "wells";                       // the wells' heads and paths
inline constexpr std::string_view kFaults = "faults";                     // the fault table of #stoeru

// What a field can mean, beside the shared ranges of value_ranges.h.
// A layer's thickness in m: not below 0, and no thicker than the span of
// the elevations (100 km; a basin's deepest layer is some kilometres).
inline constexpr ValueRange kThicknessRange{0.0, 1.0e5};
// A hydraulic conductivity in m/s: above 0 (0 is none) and what single
// precision holds. A model takes 1e-25 or 1e-30 for a cell without flow and
// 1,000 or more for a lake given as cells of high conductivity.
inline constexpr ValueRange kConductivityRange{kSingleSmallest, kSingleLargest};
// A power of ten of a value held in single precision.
inline constexpr ValueRange kPowerRange{-38.0, 38.0};
// A power of ten of a leakage factor: beyond +-18 the reader refuses it.
inline constexpr ValueRange kLeakagePowerRange{-18.0, 18.0};
// A class number (isotherm, further class, decay class) of the run's tables.
inline constexpr ValueRange kClassRange{0.0, 99999.0};
// A further class (isoth): the model build takes the classes 0 to 99.
inline constexpr ValueRange kFurtherClassRange{0.0, 99.0};
// A recharge function's number (0: none).
inline constexpr ValueRange kRechargeFunctionRange{1.0, 999999.0};
// A decay class: below 1 the reader takes class 1.
inline constexpr ValueRange kDecayClassRange{-99999.0, 99999.0};
// A factor of the conductances in one direction (0: 1): above 0, up to 1e8.
// It multiplies the conductance and is the one barrier a cell of the
// extended table has: a sealing wall of 1 m and 1e-10 m/s in a cell of 100
// m and 1e-3 m/s gives 1e-9 and less, 1.2e-38 a wall that passes nothing.
// Beyond 1e8 the conductance of its connection outgrows what the solution
// of the heads resolves beside the others, and the balance no longer
// closes (a factor of 1e12 in a row of 1e-4 m/s loses 0.7 % of its flow).
inline constexpr ValueRange kDirectionFactorRange{kSingleSmallest, 1.0e8};
// The conductivity of a boundary's bed (river, leakage, coupling) in m/s:
// above 0, up to 10,000 m/s as the limits of the cells' kf, beyond which
// its conductance outgrows what the solution of the heads resolves.
inline constexpr ValueRange kBedConductivityRange{kSingleSmallest, 1.0e4};
// A leakage factor in 1/s: above 0 (0 is none), within the powers of ten
// that its reader takes (its power within -18 to 18).
inline constexpr ValueRange kLeakageRange{1.0e-18, 1.0e18};
// A length in m (a river element, a coupling contact, a well screen): at
// most 100 km.
inline constexpr ValueRange kLengthRange{0.0, 1.0e5};
// An area of a bed in m2 (or a river element's width in m): at most
// 100 km x 100 km.
inline constexpr ValueRange kAreaRange{0.0, 1.0e10};
// A rate limit in the flow unit: the reader takes its power within +-25, so
// that a limit of 10^25 stands for none (both limits 0 give none too).
inline constexpr ValueRange kRateLimitRange{-1.0e31, 1.0e31};
// The specific storage of a row of the time-dependent tables in 1/m: above
// 0 (0 takes 1e-4) up to 0.1, beyond the most compressible soils; above it
// the model build takes a cell as open water, which a change during the
// run cannot make.
inline constexpr ValueRange kTimedStorageRange{kSingleSmallest, 0.1};
// An effective porosity, the share of a cell's volume that fills and
// drains with its head: 0.001 (the least the model build holds, as a
// porosity from kf takes with #nemin) up to 1 (0: from kf).
inline constexpr ValueRange kEffectivePorosityRange{0.001, 1.0};
// The latest time of a table's row, in seconds either way from the time
// origin: about 100,000 years, as for the run's start and end.
inline constexpr double kLatestTime = 3.2e12;

struct Entry {
    std::string_view table;
    std::string_view field;  // lower case
    ValueRange range;
    // The field of the value's power of ten, empty when none; "a|b" names
    // the field a, or b in a table without a.
    std::string_view power = {};
    bool zeroIsNone = false;      // a 0 gives no value (the reader's default holds)
    int32_t clamp = 0;            // the power is taken within +-clamp (0: as given)
};

// clang-format off
inline constexpr Entry kRanges[] = {
    // The cell parameter tables (the standard and the extended table and the
    // time-dependent ones share the meanings of their fields).
    {kParameters, "zu", kHeadRange},
    {kParameters, "m1", kThicknessRange},
    {kParameters, "m2", kThicknessRange},
    {kParameters, "m3", kThicknessRange},
    {kParameters, "kf1", kConductivityRange, "ke1", true},
    {kParameters, "kf2", kConductivityRange, "ke2", true},
    {kParameters, "kf3", kConductivityRange, "ke3", true},
    {kParameters, "ke1", kPowerRange},
    {kParameters, "ke2", kPowerRange},
    {kParameters, "ke3", kPowerRange},
    {kParameters, "gwr", kRechargeRange},
    {kParameters, "han", kHeadRange},
    {kParameters, "isot", kClassRange},
    {kParameters, "isoth", kFurtherClassRange},
    {kParameters, "gel", kHeadRange},
    {kParameters, "ne", kEffectivePorosityRange, {}, true},
    {kParameters, "ns", kPorosityRange, {}, true},
    {kParameters, "s0", kStorageRange, "s0exp|s0e", true},
    {kParameters, "s0exp", kPowerRange},
    {kParameters, "nt", kPorosityRange, {}, true},
    {kParameters, "lambcn", kDecayClassRange},
    // Only in the extended table.
    {kParameters, "stx", kDirectionFactorRange, "stxe", true},
    {kParameters, "sty", kDirectionFactorRange, "stye", true},
    {kParameters, "stz", kDirectionFactorRange, "stze", true},
    {kParameters, "stxe", kPowerRange},
    {kParameters, "stye", kPowerRange},
    {kParameters, "stze", kPowerRange},
    {kParameters, "leak", kLeakageRange, "leake", true},
    {kParameters, "leake", kLeakagePowerRange},
    {kParameters, "s0e", kPowerRange},
    {kParameters, "mig1an", kConcentrationRange, "mig1ean"},
    {kParameters, "mig1ean", kPowerRange},

    // The time-dependent parameter tables: the fields of the parameter
    // tables, and the direction factors of the standard kind.
    {kTimedParameters, "zu", kHeadRange},
    {kTimedParameters, "m1", kThicknessRange},
    {kTimedParameters, "kf1", kConductivityRange, "ke1", true},
    {kTimedParameters, "ke1", kPowerRange},
    {kTimedParameters, "gwr", kRechargeRange},
    {kTimedParameters, "han", kHeadRange},
    {kTimedParameters, "gel", kHeadRange},
    {kTimedParameters, "ne", kEffectivePorosityRange, {}, true},
    {kTimedParameters, "ns", kPorosityRange, {}, true},
    {kTimedParameters, "s0", kTimedStorageRange, "s0exp|s0e", true},
    {kTimedParameters, "s0exp", kPowerRange},
    {kTimedParameters, "s0e", kPowerRange},
    {kTimedParameters, "isot", kClassRange},
    {kTimedParameters, "isoth", kFurtherClassRange},
    {kTimedParameters, "stox", kDirectionFactorRange, {}, true},
    {kTimedParameters, "stoy", kDirectionFactorRange, {}, true},
    {kTimedParameters, "stoz", kDirectionFactorRange, {}, true},
    {kTimedParameters, "stx", kDirectionFactorRange, "stxe", true},
    {kTimedParameters, "sty", kDirectionFactorRange, "stye", true},
    {kTimedParameters, "stz", kDirectionFactorRange, "stze", true},
    {kTimedParameters, "stxe", kPowerRange},
    {kTimedParameters, "stye", kPowerRange},
    {kTimedParameters, "stze", kPowerRange},
    {kTimedParameters, "leak", kLeakageRange, "leake", true},
    {kTimedParameters, "leake", kLeakagePowerRange},
    {kTimedParameters, "mig1", kConcentrationRange, "mig1e"},
    {kTimedParameters, "mig1e", kPowerRange},
    {kTimedParameters, "mig1an", kConcentrationRange, "mig1ean"},
    {kTimedParameters, "mig1ean", kPowerRange},
    {kTimedParameters, "igwf", kRechargeFunctionRange, {}, true},

    // The master data of the boundary table.
    {kBoundaryNodes, "qmin", kRateLimitRange, "qmine", false, 25},
    {kBoundaryNodes, "qmax", kRateLimitRange, "qmaxe", false, 25},
    {kBoundaryNodes, "hmin", kHeadRange},
    {kBoundaryNodes, "hmax", kHeadRange},
    {kBoundaryNodes, "la", kLengthRange},
    {kBoundaryNodes, "kfk", kBedConductivityRange, "kek", true},
    {kBoundaryNodes, "kek", kPowerRange},
    {kBoundaryNodes, "d_r", kThicknessRange},
    {kBoundaryNodes, "fl", kAreaRange},
    {kBoundaryNodes, "sohle", kHeadRange},
    {kBoundaryNodes, "x", kCoordinateRange},
    {kBoundaryNodes, "y", kCoordinateRange},

    // The wells' heads and the points of their paths.
    {kWells, "x", kCoordinateRange},  {kWells, "y", kCoordinateRange},
    {kWells, "x1", kCoordinateRange}, {kWells, "y1", kCoordinateRange},
    {kWells, "x2", kCoordinateRange}, {kWells, "y2", kCoordinateRange},
    {kWells, "x3", kCoordinateRange}, {kWells, "y3", kCoordinateRange},
    {kWells, "x4", kCoordinateRange}, {kWells, "y4", kCoordinateRange},
    {kWells, "x5", kCoordinateRange}, {kWells, "y5", kCoordinateRange},
    {kWells, "x6", kCoordinateRange}, {kWells, "y6", kCoordinateRange},
    {kWells, "x7", kCoordinateRange}, {kWells, "y7", kCoordinateRange},
    {kWells, "x8", kCoordinateRange}, {kWells, "y8", kCoordinateRange},
    {kWells, "x9", kCoordinateRange}, {kWells, "y9", kCoordinateRange},
    {kWells, "x10", kCoordinateRange}, {kWells, "y10", kCoordinateRange},

    // The factors of the fault table, as the direction factors of the
    // parameter tables (a factor of 0 is the reader's question).
    {kFaults, "stox", kDirectionFactorRange, {}, true},
    {kFaults, "stoy", kDirectionFactorRange, {}, true},
    {kFaults, "stoz", kDirectionFactorRange, {}, true},
};
// clang-format on

// The entry of a field of a table; a field the tables do not list does not
// compile where the range is asked for at compile time.
consteval const Entry& entryOf(std::string_view table, std::string_view field) {
    for (const Entry& e : kRanges)
        if (e.table == table && e.field == field) return e;
    throw "the table of field ranges has no such field";
}
// The same at run time; nullptr when the tables do not list the field.
const Entry* findEntry(std::string_view table, std::string_view field);

// The checks of a table's request: the requested fields that the table's
// entries list, by their slots.
class RangePlan {
  public:
    RangePlan() = default;
    // The plan of the request slots 1 to fields (DBASE::REQUEST) of a table
    // of the kind; aliases name the entry of a slot whose field the run
    // renames (the head field of "#alt-ha": {slot, "han"}).
    RangePlan(std::string_view table, int32_t fields,
              std::initializer_list<std::pair<int32_t, std::string_view>> aliases = {});
    bool empty() const { return checks_.empty(); }
    // A value with its power that the reader has formed already: the
    // mantissa of request slot `slot` and the power it took, and value,
    // decimalValue(mantissa, power). A check of that slot takes it where
    // the row gives the same mantissa and power, instead of forming it again.
    struct Formed {
        int32_t slot = 0;
        double mantissa = 0.0;
        int32_t power = 0;
        double value = 0.0;
    };
    // True when every checked value of the row (its request entries) lies
    // in its range; shows nothing.
    bool holds(std::span<const DBASE::Request> row, std::span<const Formed> formed = {}) const;
    // The same, with INPUT 3040 for each value outside its range (the field
    // named as the table names it); false when one was.
    bool check(std::span<const DBASE::Request> row, int32_t& status, std::span<const Formed> formed = {}) const;

  private:
    struct Check {
        int32_t slot = 0, powerSlot = 0;  // powerSlot 0: none
        const Entry* entry = nullptr;
        std::string_view name;  // the field as requested
    };
    // The value a check takes of the row; false when the row gives none.
    static bool valueOf(const Check& c, std::span<const DBASE::Request> row, std::span<const Formed> formed,
                        double& value);
    std::vector<Check> checks_;
};

}  // namespace FIELDRANGES
