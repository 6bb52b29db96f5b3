// Polylines of the plot composition and the prompt line of the screen map.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The common polyline: line kind 1 solid, 2 dashed, any other no line (and
// the colour stays); clipped to the plan window while the clipping switch
// is on unless every point lies in it. Then a marker of the marker kind at
// every point (0: none; points outside the plan window skipped while
// clipping). A line of 59 points or more whose markers would stand closer
// than a character width apart asks once whether to show them all (the
// answer is kept).
void GRAFCT(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind, int32_t markerKind,
            int32_t colour);
// Dashed (GRAFCTU) or solid (GRAFCTN) clipped polylines in the colour;
// nothing for a switch of 0 or less.
void GRAFCTU(std::span<const double> x, std::span<const double> y, int32_t n, int32_t on, int32_t colour);
void GRAFCTN(std::span<const double> x, std::span<const double> y, int32_t n, int32_t on, int32_t colour);
// The prompt line at the foot of the page: a band three to five text
// heights (1.25 base text heights) above the page window's bottom, filled
// in the background colour (which erases the prompt before), with the text
// centred in it in colour 1. The band spans the view window at the text
// size modes 1 and 2 on a window at most twice as wide as high, else the
// page window of the page opener. The clipping switch is on afterwards.
void GRALEG(std::string_view text);

}  // namespace TLV
