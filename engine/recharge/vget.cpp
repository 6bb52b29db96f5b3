/*
 * Answers from constant tables how deep roots reach, how much leaf area and interception a land
 * use has, and how fast water rises from the groundwater. A curve getter checks the mode, turns
 * the land-use class into a slot with landUseSlot, picks a Curve and hands it to evaluate, which
 * calls VL10, VL11 or VMAX. GETKR picks a RiseTable by soil group and finds the row, and in groups
 * 0 to 3 the column too, with nearestClass. The larger tables are built at the first call that
 * needs them and stay constant. An unknown land use or soil group ends in refuse.
 */
#include "vget.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/console.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"

namespace {

// An annual curve: days[0] = N, then the N days; N values.
struct Curve {
    // Holds N + 1 numbers, so point k (counted from 1) has its day at days[k] but its value at
    // values[k - 1]; VL10 and VL11 rely on this shift.
    std::vector<int32_t> days;
    std::vector<float> values;
    // The points must be written in ascending order of day: nothing here sorts them, and the
    // evaluators search backwards for the first day that is not later than the one asked for.
    Curve(std::initializer_list<std::pair<int32_t, float>> points) {
        days.push_back(static_cast<int32_t>(points.size()));
        for (const auto& [day, value] : points) {
            days.push_back(day);
            values.push_back(value);
        }
    }
};

// Ends the program with the getter's text.
[[noreturn]] void refuse(std::string_view getter) {
    // The getters use the checked number as an array index right after calling this, so control
    // must not come back to them.
    REPORTPAUSE("Error in " + std::string(getter) + ": Parameter inkorrekt");
    CONSOLE::stopProgram(1);
}

// Position of a land-use class in the lists below (0 to 8), -1 when unknown.
int32_t landUseSlot(int32_t landUse) {
    // The classes 0 to 6 are their own slots; 98 and 99 move down to 7 and 8, so that each list
    // needs only nine entries.
    if (landUse >= 0 && landUse <= 6) return landUse;
    if (landUse == 98) return 7;
    if (landUse == 99) return 8;
    return -1;
}

// Root-zone depth curves of the sands, by land-use slot (0 to 6, 98, 99).
const std::array<Curve, 9>& sandRoots() {
    // Built at the first call, so otherRoots can copy from it whatever the order in which the
    // program sets up its globals.
    static const std::array<Curve, 9> curves = {
        Curve{{1, 0.2f}, {64, 0.2f}, {85, 0.3f}, {125, 0.8f}, {181, 1.5f}, {212, 1.5f}, {243, 0.9f},
              {273, 0.35f}, {310, 0.2f}, {366, 0.2f}},
        Curve{{1, 0.2f}, {64, 0.2f}, {85, 0.3f}, {125, 0.8f}, {181, 1.5f}, {212, 1.5f}, {243, 0.9f},
              {273, 0.35f}, {310, 0.2f}, {366, 0.2f}},
        Curve{{1, 0.05f}, {64, 0.05f}, {74, 0.1f}, {95, 0.2f}, {125, 0.65f}, {181, 1.0f}, {212, 1.0f},
              {230, 0.7f}, {243, 0.5f}, {270, 0.2f}, {285, 0.1f}, {295, 0.05f}, {366, 0.05f}},
        Curve{{1, 0.05f}, {110, 0.05f}, {135, 0.2f}, {170, 0.8f}, {190, 0.8f}, {206, 0.2f}, {243, 0.2f},
              {275, 0.1f}, {304, 0.05f}, {366, 0.05f}},
        Curve{{1, 0.05f}, {118, 0.05f}, {145, 1.0f}, {197, 0.15f}, {214, 0.1f}, {275, 0.1f}, {304, 0.05f},
              {366, 0.05f}},
        Curve{{1, 0.1f}, {59, 0.1f}, {115, 0.2f}, {145, 1.0f}, {181, 0.2f}, {243, 0.2f}, {275, 0.1f},
              {366, 0.1f}},
        Curve{{1, 0.05f}, {110, 0.05f}, {140, 0.2f}, {185, 0.8f}, {212, 0.8f}, {243, 0.2f}, {275, 0.1f},
              {304, 0.05f}, {366, 0.05f}},
        Curve{{1, 0.05f}, {32, 0.05f}, {60, 0.05f}, {91, 0.05f}, {121, 0.05f}, {152, 0.05f}, {182, 0.05f},
              {213, 0.05f}, {244, 0.05f}, {274, 0.05f}, {305, 0.05f}, {335, 0.05f}, {366, 0.05f}},
        Curve{{1, 0.05f}, {32, 0.05f}, {60, 0.1f}, {91, 0.13f}, {121, 0.3f}, {152, 0.4f}, {182, 0.55f},
              {213, 0.5f}, {244, 0.3f}, {274, 0.15f}, {305, 0.07f}, {335, 0.05f}, {366, 0.05f}},
    };
    return curves;
}

// Root-zone depth curves of the other soils: the land uses 0, 2, 98 and 99
// take those of the sands.
const std::array<Curve, 9>& otherRoots() {
    static const std::array<Curve, 9> curves = [] {
        // The slots 0, 2, 7 and 8 are copied from here, so editing one of these curves in
        // sandRoots changes the other soils as well; the slots 1, 3, 4, 5 and 6 have separate
        // numbers in both lists.
        const std::array<Curve, 9>& sand = sandRoots();
        return std::array<Curve, 9>{
            sand[0],
            Curve{{1, 0.1f}, {31, 0.12f}, {91, 0.3f}, {120, 0.5f}, {152, 0.6f}, {181, 0.2f}, {212, 0.3f},
                  {244, 0.2f}, {274, 0.1f}, {304, 0.07f}, {335, 0.05f}, {366, 0.05f}},
            sand[2],
            Curve{{1, 0.05f}, {110, 0.05f}, {135, 0.2f}, {170, 1.0f}, {190, 1.0f}, {206, 0.2f}, {243, 0.2f},
                  {275, 0.1f}, {304, 0.05f}, {366, 0.05f}},
            Curve{{1, 0.05f}, {118, 0.05f}, {145, 1.25f}, {197, 0.15f}, {214, 0.1f}, {275, 0.1f},
                  {304, 0.05f}, {366, 0.05f}},
            Curve{{1, 0.1f}, {59, 0.1f}, {115, 0.2f}, {145, 1.25f}, {178, 0.2f}, {243, 0.2f}, {275, 0.1f},
                  {366, 0.1f}},
            Curve{{1, 0.05f}, {110, 0.05f}, {140, 0.2f}, {185, 1.0f}, {212, 1.0f}, {243, 0.2f}, {275, 0.1f},
                  {304, 0.05f}, {366, 0.05f}},
            sand[7],
            sand[8],
        };
    }();
    return curves;
}

// Leaf area index curves by land-use slot.
const std::array<Curve, 9>& leafAreas() {
    // Two points one day apart make a sudden drop: slot 3 falls from 2.4 on day 265 to 0 on day
    // 266.
    static const std::array<Curve, 9> curves = {
        Curve{{1, 1.75f}, {124, 1.75f}, {130, 3.5f}, {150, 4.55f}, {170, 6.65f}, {190, 7.0f}, {210, 7.0f},
              {230, 6.65f}, {250, 4.55f}, {270, 3.5f}, {280, 1.75f}, {281, 1.75f}, {366, 1.75f}},
        Curve{{1, 0.9f}, {124, 0.9f}, {130, 1.8f}, {150, 2.3f}, {170, 3.4f}, {190, 3.5f}, {210, 3.5f},
              {230, 3.4f}, {250, 2.3f}, {270, 1.8f}, {280, 0.9f}, {281, 0.9f}, {366, 0.9f}},
        Curve{{1, 1.5f}, {100, 1.5f}, {120, 2.0f}, {150, 2.5f}, {200, 3.0f}, {220, 2.5f}, {240, 1.5f},
              {366, 1.5f}},
        Curve{{1, 0.0f}, {142, 1.1f}, {161, 2.8f}, {184, 4.7f}, {210, 5.0f}, {240, 4.7f}, {265, 2.4f},
              {266, 0.0f}, {366, 0.0f}},
        Curve{{1, 0.0f}, {82, 0.1f}, {140, 3.7f}, {164, 3.6f}, {170, 3.6f}, {186, 3.0f}, {220, 2.0f},
              {221, 0.1f}, {366, 0.0f}},
        Curve{{1, 0.8f}, {63, 2.0f}, {93, 3.5f}, {99, 3.4f}, {115, 3.4f}, {149, 2.0f}, {150, 0.1f},
              {302, 0.1f}, {320, 0.8f}, {366, 0.8f}},
        Curve{{1, 0.0f}, {145, 0.1f}, {185, 2.4f}, {209, 3.6f}, {215, 3.6f}, {231, 3.0f}, {265, 2.0f},
              {266, 0.1f}, {366, 0.0f}},
        Curve{{1, 0.0f}, {93, 0.1f}, {182, 0.2f}, {275, 0.1f}, {366, 0.0f}},
        Curve{{1, 0.2f}, {93, 0.5f}, {182, 1.0f}, {275, 0.5f}, {366, 0.2f}},
    };
    return curves;
}

// Interception capacity (mm) by land-use slot.
constexpr std::array<float, 9> kInterceptionCapacity = {3.0f, 4.0f, 2.0f, 2.0f, 2.0f, 2.0f, 3.0f, 2.0f, 2.0f};

// Passes the curve's two lists on in the order value list, day list; the result has the unit of
// the curve's values.
float evaluate(const Curve& c, int32_t day, int32_t mode) {
    switch (mode) {
        case kCurveInterpolated:
            return VL10(day, c.values, c.days);
        case kCurveStep:
            return VL11(day, c.values, c.days);
        default:
            // Only kCurveMaximum arrives here, since GETL1 and GETLAI answer unknown modes
            // themselves. days[0] is N, so the whole curve is searched.
            return VMAX(c.values, c.days[0]);
    }
}

// ---------------------------------------------------------------------------
// Capillary rise tables: distances (rows, m), column classes and rates.

struct RiseTable {
    std::array<float, 15> distances;
    // Needs as many entries as rates has columns, because an index found here is used there. For
    // the groups 4 and 5 GETKR uses only the number of entries, not their values.
    std::vector<float> columns;  // class values of the columns (groups 0 to 3)
    std::vector<std::array<float, 15>> rates;  // one column of 15 rates per class
};

// Must ascend for nearestClass; position j here is row j of each rate column.
constexpr std::array<float, 15> kDistances = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                                              0.9f, 1.0f, 1.2f, 1.4f, 1.7f, 2.0f, 2.3f};
// Used by soil group 2. The tenth and the last distance differ from kDistances, which moves the
// row boundaries: 0.97 m lies above the midpoint 0.95 of 0.9 and 1.0 there, but below the midpoint
// 1.0 of 0.9 and 1.1 here, and so takes the row of 0.9 m.
constexpr std::array<float, 15> kDistancesClay = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                                                  0.9f, 1.1f, 1.2f, 1.4f, 1.7f, 2.0f, 2.2f};

// The position of a table is its soil group, 0 to 5, so the order of the entries is fixed by the
// callers of GETKR.
const std::array<RiseTable, 6>& riseTables() {
    static const std::array<RiseTable, 6> tables = {
        RiseTable{kDistances,
                  {8.0f, 9.0f, 14.0f, 14.5f, 15.5f, 17.0f, 20.5f},
                  {{{7, 6, 5, 1.5f, 0.5f, 0.2f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0}},
                   {{7, 7, 6, 5, 3, 1.2f, 0.5f, 0.2f, 0.1f, 0, 0, 0, 0, 0, 0}},
                   {{7, 7, 6, 6, 5, 3, 1.5f, 0.7f, 0.3f, 0.15f, 0.1f, 0, 0, 0, 0}},
                   {{7, 7, 6, 6, 5, 3, 2, 1, 0.7f, 0.4f, 0.15f, 0.1f, 0, 0, 0}},
                   {{7, 7, 6, 6, 5, 4.5f, 2.5f, 1.5f, 0.7f, 0.4f, 0.15f, 0.1f, 0, 0, 0}},
                   {{7, 7, 6, 6, 5, 5, 3.5f, 2, 1.5f, 0.8f, 0.3f, 0.1f, 0.05f, 0, 0}},
                   {{7, 7, 6, 6, 6, 5, 5, 5, 3, 2, 1, 0.5f, 0.15f, 0, 0}}}},
        RiseTable{kDistances,
                  {14.0f, 16.0f, 19.0f},
                  {{{6, 6, 5, 2.5f, 1.2f, 0.7f, 0.5f, 0.3f, 0.2f, 0.15f, 0.1f, 0, 0, 0, 0}},
                   {{6, 6, 6, 5, 3.5f, 2, 1.3f, 0.8f, 0.5f, 0.3f, 0.15f, 0.1f, 0, 0, 0}},
                   {{7, 6, 6, 6, 5, 4.5f, 3.5f, 2.5f, 2, 1.5f, 0.8f, 0.4f, 0.2f, 0.1f, 0}}}},
        RiseTable{kDistancesClay,
                  {21.0f, 24.0f, 26.0f},
                  {{{6, 6, 6, 5.5f, 5, 4.5f, 3.2f, 2.2f, 1.7f, 3, 0.7f, 0.2f, 0.2f, 0.1f, 0}},
                   {{7, 7, 6, 6, 6, 5, 5, 4.5f, 3, 2.5f, 1.5f, 0.7f, 0.3f, 0.1f, 0}},
                   {{7, 7, 7, 6, 6, 6, 6, 5.5f, 5, 3.5f, 2, 1, 0.5f, 0.15f, 0}}}},
        RiseTable{kDistances,
                  {11.0f, 14.0f, 15.0f, 16.0f},
                  {{{2, 1.5f, 0.7f, 0.4f, 0.3f, 0.25f, 0.18f, 0.15f, 0.12f, 0.1f, 0.05f, 0, 0, 0, 0}},
                   {{5, 4, 2, 1.1f, 0.7f, 0.5f, 0.4f, 0.35f, 0.3f, 0.22f, 0.17f, 0.14f, 0.1f, 0.05f, 0}},
                   {{6, 6, 5, 2.5f, 1.2f, 0.7f, 0.5f, 0.3f, 0.2f, 0.15f, 0.1f, 0, 0, 0, 0}},
                   {{6, 6, 5, 4, 2, 1, 0.7f, 0.5f, 0.3f, 0.2f, 0.1f, 0.05f, 0, 0, 0}}}},
        // Raised-bog peats: the rate columns 2 and 3.
        RiseTable{kDistances,
                  {2.0f, 3.0f},
                  {{{7, 7, 6, 6, 6, 5, 2, 0.4f, 0.1f, 0, 0, 0, 0, 0, 0}},
                   {{7, 7, 6, 6, 5, 2, 0.7f, 0.3f, 0.1f, 0, 0, 0, 0, 0, 0}}}},
        // Fen peats: the rate columns 2, 3 and 4.
        RiseTable{kDistances,
                  {2.0f, 3.0f, 4.0f},
                  {{{7, 7, 6, 6, 5, 4, 3, 2, 0.9f, 0, 0, 0, 0, 0, 0}},
                   {{6, 6, 5, 3, 1.5f, 0.8f, 0.5f, 0.1f, 0.1f, 0, 0, 0, 0, 0, 0}},
                   {{5.5f, 5, 4, 1, 0.3f, 0.1f, 0.05f, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    };
    return tables;
}

// The nearest class of the ascending list: the boundaries lie at the
// midpoints a + (b - a) x 0.5; a value on a midpoint takes the higher class.
size_t nearestClass(float value, std::span<const float> classes) {
    // Remains 0 for a value below the first midpoint, and also for a NaN, whose comparisons are
    // false.
    size_t chosen = 0;
    for (size_t j = 1; j < classes.size(); ++j) {
        const float a = classes[j - 1], b = classes[j];
        const float middle = a + (b - a) * 0.5f;
        // The midpoints ascend with the classes, so the last j that passes is the right one. With
        // the classes 8, 9 and 14 the value 11.5 meets the midpoint 9 + 5 x 0.5 = 11.5 and takes
        // 14. A value above the last class keeps the last.
        if (value >= middle) chosen = j;
    }
    return chosen;
}

}  // namespace

// Finds the last point at or before the day and goes on a straight line to the next one. For slot
// 0 of the sands, day 100 lies between (85, 0.3) and (125, 0.8): 0.3 + 15 x 0.5 / 40 = 0.4875.
float VL10(int32_t day, std::span<const float> values, std::span<const int32_t> days) {
    const int32_t n = days.empty() ? 0 : days[0];
    if (n < 1 || values.empty()) return 0.0f;
    // Day 366 is therefore not read from the curve's last point, and a curve of one point has no
    // second one to interpolate to.
    if (day > 365 || n < 2) return values[0];
    // Starts at N - 1 because point k + 1 is read too; the last point serves only as the right end
    // of the last stretch.
    for (int32_t k = n - 1; k >= 1; --k) {
        const int32_t dk = days[static_cast<size_t>(k)];
        if (dk > day) continue;
        const int32_t next = days[static_cast<size_t>(k + 1)];
        const float wk = values[static_cast<size_t>(k - 1)], wn = values[static_cast<size_t>(k)];
        // Two points on the same day would make the divisor below 0.
        if (next == dk) return wk;
        return wk + static_cast<float>(day - dk) * (wn - wk) / static_cast<float>(next - dk);
    }
    return values[0];
}

float VL11(int32_t day, std::span<const float> values, std::span<const int32_t> days) {
    const int32_t n = days.empty() ? 0 : days[0];
    // A curve of one point gives 0 here, whereas VL10 gives its value.
    if (n < 2 || values.empty()) return 0.0f;
    if (day > 365) return values[0];
    // Holds the value without interpolating: day 100 on the curve traced at VL10 gives 0.3, as
    // does each day from 85 to 124.
    for (int32_t k = n - 1; k >= 1; --k)
        if (days[static_cast<size_t>(k)] <= day) return values[static_cast<size_t>(k - 1)];
    return 0.0f;
}

float VMAX(std::span<const float> values, int32_t n) {
    if (values.empty()) return 0.0f;
    // Also takes care of a zero or negative n, which the cast to size_t below would turn into an
    // empty range or a huge count.
    if (n < 2) return values[0];
    // An n larger than the list is cut to its length, so the search stays inside values.
    const size_t count = std::min(values.size(), static_cast<size_t>(n));
    return *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
}

float GETL1(int32_t day, int32_t soilVariant, int32_t landUse, int32_t mode) {
    // Tested before the land use, so an unknown mode returns 0 even for a class that would
    // otherwise end the program.
    if (mode != kCurveInterpolated && mode != kCurveStep && mode != kCurveMaximum) return 0.0f;
    const int32_t slot = landUseSlot(landUse);
    // Slot -1 must stop here: cast to size_t it would index far outside the array.
    if (slot < 0 || soilVariant < 0) refuse("GETL1");
    const auto& curves = soilVariant == 0 ? sandRoots() : otherRoots();
    return evaluate(curves[static_cast<size_t>(slot)], day, mode);
}

float GETLAI(int32_t day, int32_t landUse, int32_t mode) {
    if (mode != kCurveInterpolated && mode != kCurveStep && mode != kCurveMaximum) return 0.0f;
    const int32_t slot = landUseSlot(landUse);
    if (slot < 0) refuse("GETLAI");
    return evaluate(leafAreas()[static_cast<size_t>(slot)], day, mode);
}

float GETSIMAX(int32_t landUse) {
    const int32_t slot = landUseSlot(landUse);
    if (slot < 0) refuse("GETSIMAX");
    return kInterceptionCapacity[static_cast<size_t>(slot)];
}

// Nothing is interpolated; the rate of the nearest column and row is returned as it stands. Group
// 0 with a capacity of 10 and a distance of 0.62 m takes the class 9 (10 lies between the
// midpoints 8.5 and 11.5) and the row of 0.6 m, which gives 1.2 mm/d.
float GETKR(int32_t soilGroup, float usableFieldCapacity, float distance, int32_t capillaryClass) {
    if (soilGroup < 0 || soilGroup > 5) refuse("GETKR");
    const RiseTable& t = riseTables()[static_cast<size_t>(soilGroup)];
    size_t column = 0;
    if (soilGroup <= 3) {
        column = nearestClass(usableFieldCapacity, t.columns);
    } else {
        // The column number (2 for the first rate column), kept within the
        // rate columns of the table.
        const int32_t last = static_cast<int32_t>(t.columns.size()) + 1;
        // Group 4 has two columns, so last is 3 and class 4 becomes index 1; in group 5 class 1 is
        // raised to 2 and becomes index 0.
        column = static_cast<size_t>(std::clamp(capillaryClass, 2, last) - 2);
    }
    // A distance below 0.1 m takes the first row and one beyond the table the last row, where the
    // rate is 0 in all six tables.
    const size_t row = nearestClass(distance, t.distances);
    return t.rates[column][row];
}
