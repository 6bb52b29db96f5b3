/*
 * Builds the levels of a contour map, explains why a map would show no line, and supplies
 * line-type matching, the frame and the layer names. whyNoLine relies on the inverted range that
 * valueRange leaves when no value counts. No state is shared; rangeLevels also changes the
 * caller's step when it limits the count.
 */
#include "contour_levels.h"

#include <algorithm>

namespace CONTOURLEVELS {

void valueRange(std::span<const float> values, float& lowest, float& highest) {
    lowest = 1e38f;
    highest = -1e38f;
    for (const float v : values) {
        if (v < 1e20f) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    if (lowest > -1e-10f && lowest < 0.0f) lowest = 0.0f;
}

NoLine whyNoLine(std::span<const float> values, std::span<const float> levels, float& lowest, float& highest) {
    valueRange(values, lowest, highest);
    if (lowest > highest) return NoLine::NoValue;
    if (lowest == highest) return NoLine::OneValue;
    const bool within = std::any_of(levels.begin(), levels.end(),
                                    [&](float level) { return level >= lowest && level <= highest; });
    return within ? NoLine::None : NoLine::NoLevelWithin;
}

int64_t rangeLevels(float first, float last, float& step, std::vector<float>& levels, bool& enlarged) {
    levels.clear();
    enlarged = false;
    const double range = static_cast<double>(last) - static_cast<double>(first);
    // From 0 to 10 by 2.5 this is 5.5, cut to 5 levels. The last level may pass last by up to half
    // a step.
    const double quotient = range / static_cast<double>(step) + 1.5;
    // NaN is caught first because clamp would let it through, and converting it to an integer is
    // undefined.
    const int64_t count = std::isnan(quotient) ? 0 : static_cast<int64_t>(std::clamp(quotient, -1e9, 1e9));
    int64_t built = count;
    if (count > kMostLevels) {
        built = kMostLevels;
        // From 0 to 1000 by 1 the count is 1001; 500 levels are built by 2, ending at 998, and
        // 1001 is returned.
        step = static_cast<float>(range / kMostLevels);
        enlarged = true;
    }
    const double d = static_cast<double>(step);
    for (int64_t k = 0; k < built; ++k) {
        float level = static_cast<float>(static_cast<double>(first) + static_cast<double>(k) * d);
        // From -0.3 by 0.1, level 3 leaves a residue near -7e-9, which becomes 0.
        if (std::fabs(level) < 0.001f * std::fabs(step)) level = 0.0f;
        levels.push_back(level);
    }
    return count;
}

bool lineTypeMatches(const LevelRules& rules, float rowValue, float level) {
    // At level 0 the tolerance is 0, so the strict comparison would reject even an equal row.
    if (rowValue == level) return true;
    const float distance = std::fabs(rowValue - level), tolerance = 1e-4f * std::fabs(level);
    return rules.inclusiveTolerance ? distance <= tolerance : distance < tolerance;
}

void frameCorners(double xmin, double xmax, double ymin, double ymax, std::array<double, 5>& x,
                  std::array<double, 5>& y) {
    x = {xmin, xmax, xmax, xmin, xmin};
    y = {ymin, ymin, ymax, ymax, ymin};
}

std::string_view linesLayer(const LevelRules& rules, bool english) { return english ? rules.linesEnglish : "Isolinien"; }

std::string_view compareLinesLayer(bool english) { return english ? "Compare contour lines" : "Vergleichsisolinien"; }

std::string_view areasLayer(bool english, bool withLines) {
    if (english) return "isoareas";
    return withLines ? "Isoflaechen" : "isoflaechen";
}

}  // namespace CONTOURLEVELS
