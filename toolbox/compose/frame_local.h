// Helpers that the map and the section frame share: rounding, the extent
// of a label along its axis, the lines of the grid.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace COMPOSE::FRAME {

// Rounds halves away from zero (Fortran NINT).
inline double roundAway(double v) {
    return v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// The extent along its axis of a label of length L' = visible length + 2
// characters of width w whose anchor lies at p: centred for the middle
// anchors 3, 7, left-aligned (starting at p) for 2, 8, right-aligned
// (ending at p) for 4, 6. For a turned label the anchor's own axis is the
// text's direction: 8 at 90 degrees starts at p, 6 ends at p.
inline void labelExtent(double p, int32_t anchor, double length, double w, double& from, double& to) {
    const double l = (length + 2.0) * w;
    if (anchor == 2 || anchor == 8) {
        from = p, to = p + l;
    } else if (anchor == 4 || anchor == 6) {
        from = p - l, to = p;
    } else {
        from = p - 0.5 * l, to = p + 0.5 * l;
    }
}

// The visible length of a label (trailing blanks removed).
inline double visibleLength(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return static_cast<double>(n);
}

// The integer part of a value as a text of minimal width, also where it
// needs more than `width` characters (a label grows for its number);
// asterisks of the width for a value that is no number.
std::string integerText(double value, int32_t width);

// The label of the i-th tick of a frame's bottom and top edge at x (h and
// w the character height and width): the first at the frame's corner, a
// later one only where it keeps clear of the label before it (lastEnd, in
// and out) and of the frame's right end; none for type codes above 2.
void bottomTopTickLabel(int32_t i, double x, const std::string& text, double xmin, double xmax, double ymin,
                        double ymax, double h, double w, int32_t type, double& lastEnd);

// A straight grid line through GRAFCT (line kind 1 solid, 2 dashed) in the
// colour.
void frameLine(double x0, double y0, double x1, double y1, int32_t kind, int32_t colour);

// The scale whose step a frame's grid takes: on a plot device the scale
// of the window that showed the graphic (or would show it), so that every
// plot file holds the window's grid at any plot scale, a map's and a
// section's distances alike; on the screen the page's own.
int32_t gridScale(int32_t scale);

// Whether a grid line at `at` lies on a side (lo or hi) of the plan window
// while a file of elements is drawn: the page's frame of the window holds
// that side already, and the grid line would be a second element over it.
bool sideInElementFile(double at, double lo, double hi);

}  // namespace COMPOSE::FRAME
