// The coordinate frame of a map page: coordinate labels around the plan
// window, grid lines across it and, with the UTM frame option, a second
// row of labels in UTM coordinates on the top and the left edge.
//
// Maps are in Gauss-Krueger coordinates (the strip number as the leading
// digit of a seven-digit easting), possibly stored with the coordinate
// offset of the drawing state and, on a plot-file page drawn from the
// map's lower-left corner, the plot offset of the page: a stored point
// (x, y) has the real coordinates (x + DRAW.offsetX + PAGE.plotOffsetX,
// y + DRAW.offsetY + PAGE.plotOffsetY). Labels and the kilometre grid
// follow real coordinates; everything is drawn at stored coordinates.
//
// Up to 1:500 the ticks follow a round step of the plan window (tick
// frame); above, a kilometre grid whose step grows with the scale
// (kilometre frame), and only the kilometre frame carries UTM labels. The
// graphic type code (LAYERS.gridState) decides what is drawn: 1 labels and
// grid lines, 2 labels only, 3 nothing; codes 1 and 2 record the grid
// lines in the page state's grid-line store (at most 100 a direction, the
// lines beyond are drawn but not recorded) for the map drawer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace COMPOSE {

// The UTM state of the run and the UTM ticks of the last map frame.
struct MapFrameState {
    // Set up at the first map page with the UTM frame option and a strip
    // of 3, 4 or 5; kept for the run.
    bool utmReady = false;
    int32_t strip = 0;  // Gauss-Krueger strip 3, 4 or 5
    int32_t zone = 0;   // UTM zone 32 or 33

    // The UTM ticks of the top and the left edge: stored-coordinate
    // positions (x on the top edge, y on the left) and their UTM values
    // (eastings and northings, multiples of 100). A tick whose point lies
    // outside the grid-shift file's area has no position (-1e38).
    static constexpr int32_t kTicks = 25;
    int32_t topCount = 0, leftCount = 0;
    std::array<double, kTicks> topX{}, topEasting{};
    std::array<double, kTicks> leftY{}, leftNorthing{};
    // The stored-coordinate position of the UTM point (easting of top tick
    // i, northing of left tick j) at [i + 25 j]; -1e38 outside the grid.
    std::array<double, kTicks * kTicks> nodeX{}, nodeY{};

    // Points outside the grid-shift file's area on the last frame, and the
    // plan window they were last reported for (reported once a window).
    int32_t outside = 0;
    std::array<double, 4> reportedWindow{};
    bool reported = false;
};

extern MapFrameState MAPFRAME;

// Tick positions and labels of an axis: for i = 0 to n with a = lo +
// offset + i x step, positions[i] = factor x (a - offset), labels[i] the
// text of a (GETENCOD8) in `length` characters, blank when step is 1 or
// more and the first decimal of a is not 0. hi is not used; n below 0 gives
// nothing; a buffer shorter than n + 1 takes as many ticks as it holds.
void GNGSCAS(double lo, double hi, double step, double offset, float factor, std::span<double> positions,
             std::span<std::string> labels, int32_t n, int32_t length);

// Draws the frame of the map page on the plan window at the page scale.
// status 0; positive after a message when the datum transformation cannot
// be set up (the grid-shift file missing or unreadable: GRAPHIK 20 with its
// name, "tlktrans") or when the scale is not positive (GRAPHIK 320).
// Points outside the grid-shift file's area lose their UTM labels, once a
// plan window with GRAPHIK 340; status stays 0 then.
void GRAFRAMS(double xmin, double xmax, double ymin, double ymax, int32_t scale, int32_t& status);


// The grid-shift file of the installation ("database/beta2007.gsb" below
// the installation root).
std::string gridShiftFile();

// The UTM state and ticks to their start state.
void resetMapFrame();

}  // namespace COMPOSE
