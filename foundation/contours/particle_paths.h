// The path lines of a contour map, as both programs draw them from the
// saved walk (walk_layout.h): one polyline per particle from the mark at
// which it starts, cut at its isochrone marks and where it leaves the
// layers shown; for a particle with an elevation first the whole path in
// colour 9 from its first mark in a shown layer; a start symbol labelled
// with the particle number (and its elevation to hundredths), and a symbol
// at each isochrone mark labelled with the particle's travel time from its
// own start or with the mark's date. Also the marker mode of the label
// switches, the marker colour cycle, the travel-time label and the date
// label. Each program's ISOWALK reads its arrays, gives the layers shown
// and writes the elements into its layer file; the drawing is this one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/formats/walk_layout.h"

namespace PARTICLEPATHS {

// The colours of the markers in turn (colour 5 not used).
constexpr std::array<int32_t, 7> kMarkerColours = {1, 2, 3, 4, 6, 7, 8};

// Seconds of a day and of a year of 365.25 days.
constexpr double kDay = 86400.0;
constexpr double kYear = 3.15576e7;

// 1 travel-time labels, 2 date labels (the date switch wins), 3 markers
// without labels, 0 no start or marker symbols (no label switch and the
// path colour 9).
int32_t markerMode(bool withTime, bool withDate, int32_t pathColour);

// The label of the travel time t (seconds): with the model time unit 1, 2
// or 3 the time in seconds, minutes or hours with one decimal in 6
// characters and "s", "m" or "h"; otherwise below 364 days the nearest
// whole day in 3 characters and "d", within 5 days of a whole number of
// years that number in 3 characters and "a", else the years with one
// decimal in 6 characters and "a".
std::string travelTimeLabel(double t, int32_t timeUnit);

// The label of a marker's date (dd.mm.yyyy): the year alone for 1 January.
std::string dateLabel(std::string_view date);

// Whether two points lie farther apart than h in the sum of their x and y
// distances.
inline bool apart(double x1, double y1, double x2, double y2, double h) {
    return (x1 > x2 ? x1 - x2 : x2 - x1) + (y1 > y2 ? y1 - y2 : y2 - y1) > h;
}

// What the path lines of a map are drawn from.
struct PathOverlay {
    const WALKLAYOUT::Walk* walk = nullptr;
    // Whether the layer of refinement r (0 the main grid) is shown.
    std::function<bool(int32_t r, int32_t layer)> shown;
    // The main-grid layer of layer s of refinement r (s itself for r 0):
    // (s - 1) div (its vertical subdivision) + its first main-grid layer.
    std::function<int32_t(int32_t r, int32_t s)> mainLayer;
    // The point spacing (compared with the sum of the x and y distances)
    // and the factor of the map's coordinates (100 for a map in cm).
    double spacing = 0.1, scale = 1.0;
    int32_t pathColour = 0;
    bool withTime = false, withDate = false;
    // The model time unit code (1 s, 2 min, 3 h, 4 d, 5 a, 6 dates) of the
    // travel-time labels of particles with an elevation.
    int32_t timeUnit = 4;
    // The 10-character date text dd.mm.yyyy of a model time (s).
    std::function<std::string(double t)> dateOf;
};

// One element of the layer: points, pen, value, colour, line type or
// symbol, kind (0 line, 2 point), text, the points; false after a failed
// write, which ends the drawing.
using PathElement = std::function<bool(int32_t count, int32_t pen, float value, int32_t colour, int32_t style,
                                       int32_t kind, std::string_view text, std::span<const double> x,
                                       std::span<const double> y)>;

// Path pieces and the whole path are lines of pen 1 and value -1e38 (the
// pieces in the path colour with line type 9, the whole path in colour 9
// with line type 1); the start and marker symbols are points of pen 1 with
// symbol 10 and a text of 7 characters (a date label of 10). False when an
// element write failed.
bool drawPathLines(const PathOverlay& overlay, const PathElement& element);

}  // namespace PARTICLEPATHS
