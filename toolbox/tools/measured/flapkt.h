// Point display and sort routines of the measured-values module that the
// tool's menu does not call: a points display with an outline over a
// background graphic (FLAPKT), the numbers and values written at points
// (FLAPZ), and the ascending sort of integers (FLASOR).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The label of a point number: its digits (the number in 5 columns with
// its leading blanks cut, and a wider one whole).
std::string pointNumberLabel(int32_t number);

// Shows the points over the background line file (drawn with ISOTOP), the
// closed outline through the points at the positions outline[0..c-1]
// (edges solid in colour 2 when c > 2, the outline points labelled along
// it), the other points with marker 3 in colour 4 and their numbers above
// them, and lets the user zoom by dragging rectangles while the window is
// wider or higher than 10; then asks "Do you want to see all points"
// (German "Wollen Sie alle Punkte sehen"): yes starts again from the data
// extent, no ends. status 0, positive after a failing service ("flapkt").
void FLAPKT(std::string_view title, std::span<const double> x, std::span<const double> y,
            std::span<const int32_t> numbers, int32_t np, std::span<const int32_t> outline, int32_t c,
            std::string_view background, int32_t& status);

// On the current device: the number of each point above it (colour 1) when
// numbersShown, its value below it (colour 4) when valuesShown.
void FLAPZ(std::span<const double> x, std::span<const double> y, std::span<const float> values,
           std::span<const int32_t> numbers, int32_t n, bool numbersShown, bool valuesShown, int32_t& status);

// Sorts the first n integers ascending in place.
void FLASOR(std::span<int32_t> values, int32_t n);

}  // namespace TLV
