// Line work of the drawers beside the common polyline (graline.h): lines
// that carry a label cut into them at regular distances, as contour lines
// carry their values; the label of an area written at the mean of its
// vertices; a filled rectangle clipped to the plan window; and the header
// bar above the screen map.
//
// Labels of labelled lines are kept apart by an occupancy grid of 401 x 401
// cells laid over the plan window: a label is not put where an earlier one
// stands since the last reset. A cell is the nearest integer of
// 400 (x - xmin) / (xmax - xmin) and of 400 (y - ymin) / (ymax - ymin),
// halves away from zero, held to 0..400 (a label beside the plan window
// counts on the window's nearest edge cell).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace COMPOSE {

// The polyline of n points with the label texts cut into it: line kinds 3
// and 5 become 1 (solid), 4 and 6 become 2 (dashed); a line width of
// exactly 2 becomes 1 and stays so. The polyline is clipped to the plan
// window while the clipping switch is on, and each piece goes to GRALINC.
// reset set: the occupancy grid is cleared first, and reset comes back
// off.
void GRALINB(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
             int32_t lineColour, std::span<const std::string> texts, int32_t labelColour, int32_t count,
             bool& reset);

// One piece of a labelled line (already clipped, the line kind already
// mapped). Texts beyond the third, and characters beyond the 32nd, are
// dropped. A piece shorter than twice the longest text is drawn plainly.
// A two-point piece gets one label at its midpoint (its cell consulted and
// marked only while the clipping switch is on). A longer piece gets labels
// about every L / (int(1.5 + 5 L / W) + 1) along its length (W the plan
// window's width), each on a chord of 1.5 label lengths that turns by no
// more than 5 degrees from its first segment, written along the chord in
// the label colour with a gap of one character width more than the text
// cut into the line; the points under the chord are not drawn. With
// several texts the labels take them in turn, each gap sized for its text.
void GRALINC(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
             int32_t lineColour, std::span<const std::string> texts, int32_t labelColour, int32_t count,
             bool& reset);

// The text of an area of n points (the last repeating the first) at the
// mean of its first n - 1 points, centred, in colour 1: only when n >= 3,
// the text is not blank, the mean lies strictly inside the window given,
// and the text fits into the area's extent at a height of at most the base
// text height (shrunk to fit the width; below a tenth of it the base text
// height is kept). The text height is the base text height afterwards.
void GRAPTXT(std::span<const double> x, std::span<const double> y, int32_t n, std::string_view text,
             double xmin, double xmax, double ymin, double ymax);

// The rectangle of the two x and the two y values (in any order) filled in
// the colour and pattern; while the clipping switch is on it is cut to the
// plan window and nothing is filled when nothing of it lies inside.
void GRAFIL(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern);

// The header bar above the screen page: a band 0.1 to 2.1 text heights
// (1.3 base text heights) above the page window's top, filled in the
// background colour, with the title centred in it in colour 1. The text
// height is the base text height and the clipping switch on afterwards.
void GRAHEADER(std::string_view title);

// The occupancy grid's cell of a point of the plan window (column, row).
void labelCell(double x, double y, int32_t& column, int32_t& row);
// Whether a label stands in the cell.
bool labelCellTaken(int32_t column, int32_t row);

// Clears the occupancy grid and the label texts.
void resetLineLabels();

}  // namespace COMPOSE
