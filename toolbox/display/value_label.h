// The boxed value label of a single point that the redraws of maps,
// sections, diagrams and time graphs draw alike: its name 0.75 letter above
// the point, its value ("+12.0") 0.75 letter below, in a box of the
// background half a letter around them and one letter wider than the
// longer line's visible characters. A label standing too near one already
// drawn is left out (TLV::takeValueLabelPlace); a label whose box would
// reach over the frame is moved inside it in the current device's letters
// (TLV::valueLabelShift), so that every device holds it whole where the
// window shows it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace DISPLAY {

struct ValueLabelStyle {
    // A box with a name drawn as a closed polygon (a map's), every other
    // box as a filled rectangle.
    bool polygonBox = false;
    // Called after the box and before the texts (a map's shapefile record).
    std::function<void()> beforeTexts;
};

// Draws the label of the point (x, y) with the name (no trailing blanks)
// and the value (none: 5e37 or more in size) in the colour; nothing where
// both are empty or the place is taken.
void drawValueLabel(std::vector<std::array<double, 2>>& placed, double x, double y, float value,
                    std::string_view name, int32_t colour, const ValueLabelStyle& style = {});

}  // namespace DISPLAY
