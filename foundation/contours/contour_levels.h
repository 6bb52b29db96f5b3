// The levels of a contour map as both programs draw them: the value range
// of the node values, the colour and the line type of each level from the
// colour-zone and line-type tables, the frame of the map and the names of
// its layers in the main layer file.
//
// What the two programs do differently stays in LevelRules: whether a
// line-type row at exactly the tolerance still matches, and the English
// name of the contour-line layer.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace CONTOURLEVELS {

struct LevelRules {
    // A line-type row matches a level when |level - row| is below (or, when
    // inclusive, at most) 1e-4 |level|, or equals the level.
    bool inclusiveTolerance = false;
    std::string_view linesEnglish;  // layer of the contour lines
};
inline constexpr LevelRules kEngineRules{false, "contour lines"};
inline constexpr LevelRules kToolRules{true, "Contour lines"};

// The most levels that a range gives.
inline constexpr int32_t kMostLevels = 500;

// The levels of a range from first to last by step. The count is
// int((last - first) / step + 1.5), computed in double and kept within
// +-1e9 (a step of 0 counts as the largest; a quotient that is no number
// as 0). Above kMostLevels the count becomes kMostLevels and step
// (last - first) / kMostLevels, and enlarged is set. Level k (from 0) is
// first + k * step, each computed in double from first so that no
// rounding of earlier levels carries over; a level whose magnitude is
// below 0.001 |step| is exactly 0. Returns the count before the limit
// (0 or negative: no levels); levels holds the levels built. The callers
// handle a range of first == last themselves.
int64_t rangeLevels(float first, float last, float& step, std::vector<float>& levels, bool& enlarged);

// Colour of a level without a colour-zone row at or below it.
inline constexpr int32_t kNoZoneColour = 4;
// Line type of a level that no line-type row matches.
inline constexpr int32_t kNoLineType = 1;

// The lowest and highest of the values below 1e20 (blank 1.70141e38 and dry
// 1e38 left out); 1e38 and -1e38 when there is none. A lowest value just
// below 0 (above -1e-10) is 0.
void valueRange(std::span<const float> values, float& lowest, float& highest);

// Why a map of contour lines shows none, from its node values and its
// levels, before a line is traced: no usable value, one value everywhere
// (a constant field crosses no level, even one equal to it), or no level
// between its lowest and highest value; None when a line can be drawn.
// lowest and highest: the value range of the values (valueRange).
enum class NoLine { None, NoValue, OneValue, NoLevelWithin };
NoLine whyNoLine(std::span<const float> values, std::span<const float> levels, float& lowest, float& highest);

// nint, halves away from zero, of a table value.
inline int32_t nint(float v) { return static_cast<int32_t>(std::lround(v)); }

// The colour of a level: the rows (lower bound, colour) are searched from
// the last to the first, the first whose bound is at most the level gives
// nint(colour); none gives kNoZoneColour. Rows are pairs or two-element
// arrays.
template <class Rows>
int32_t levelColour(const Rows& rows, float level) {
    for (size_t z = std::size(rows); z-- > 0;) {
        const auto& row = rows[z];
        if (static_cast<float>(std::get<0>(row)) <= level) return nint(static_cast<float>(std::get<1>(row)));
    }
    return kNoZoneColour;
}

// Whether a line-type row's value matches the level.
bool lineTypeMatches(const LevelRules& rules, float rowValue, float level);

// The line type of a level: the first row (value, line type) that matches
// gives nint(line type); none gives kNoLineType.
template <class Rows>
int32_t levelLineType(const LevelRules& rules, const Rows& rows, float level) {
    for (const auto& row : rows)
        if (lineTypeMatches(rules, static_cast<float>(std::get<0>(row)), level))
            return nint(static_cast<float>(std::get<1>(row)));
    return kNoLineType;
}

// The five corners of the frame (closed rectangle, counter-clockwise from
// the lower left).
void frameCorners(double xmin, double xmax, double ymin, double ymax, std::array<double, 5>& x,
                  std::array<double, 5>& y);

// Layer names of the main layer file.
std::string_view linesLayer(const LevelRules& rules, bool english);
std::string_view compareLinesLayer(bool english);
// German "Isoflaechen" when contour lines are drawn too, "isoflaechen"
// for areas alone; English "isoareas" in both cases.
std::string_view areasLayer(bool english, bool withLines);

}  // namespace CONTOURLEVELS
