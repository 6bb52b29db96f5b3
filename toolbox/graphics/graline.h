// Polylines of the plot composition and the prompt line of the screen map.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The clip buffer of the clipping line routines: CLIPL's piece list in two
// arrays of kClipBuffer doubles, of which CLIPL may fill kClipBuffer - 1.
constexpr int32_t kClipBuffer = 32768;
// The most points handed to CLIPL at once: even if every segment of such a
// run became a piece of its own (a header and two points), its piece list
// fits the buffer.
constexpr int32_t kClipRun = 10000;

// Hands the polyline, or its pieces inside the plan window, to draw: the
// whole polyline (only when n > 1) while the clipping switch is off or
// every point lies in the plan window (bounds included), otherwise every
// piece of more than one point that CLIPL leaves in the caller's buffer. A
// polyline of more than kClipRun points is clipped in runs of kClipRun
// points that share their end points, so that no piece is lost to a full
// buffer; a piece that runs on from one run into the next reaches draw in
// two parts.
using PieceDrawer = void (*)(void* context, int32_t n, std::span<const double> x, std::span<const double> y);
void drawInPlan(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> bufferX,
                std::span<double> bufferY, PieceDrawer draw, void* context);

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
