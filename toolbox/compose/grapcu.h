// The placement search of the objects put onto a map: for every object
// (a small drawing, such as a diagram of an object file, that belongs to a
// point of the map) a free place near its point where its box covers no
// other object and no other object's point, and the point of the placed
// box where a leader line from the point ends.
//
// The search works on a byte raster laid over the plan window. Its cell is
// c = 0.33 x sqrt(h^2 + w^2) (single precision) for the text height h and
// the character width w; the raster has nx = int(0.5 + (xmax - xmin) / c)
// columns and ny rows (each at most cap), cell (i, j) at byte
// j (cap + 1) + i, 0 free and 255 taken (the lowest bit counts).
//
// First every object's point takes its cell and the neighbours that a
// margin of 4 c (0.7 of it diagonally) reaches; a point outside the raster
// (truncated cell index below 0 or beyond nx, ny) takes nothing and its
// object is not placed. Then the objects are placed in order, each seeing
// the boxes of the earlier ones: a box of 2 (P / 2) + 3 columns by
// 2 (Q / 2) + 3 rows (P, Q the room in cells) is searched in rings around
// the cell above and right of the point, ring by ring (at most
// max(P, Q, 10) rings), within a ring from the highest row down and from
// the rightmost column left; the first box of free cells inside columns
// and rows 1..nx, 1..ny wins and is taken. The object's corner is the
// box's lower-left cell corner. The anchor is the nearest of the box's four
// corners and four edge middles (in the order lower left, bottom middle,
// lower right, right middle, upper right, top middle, upper left, left
// middle; a tie keeps the earlier).
//
// An unplaced object keeps the corner (-1e38, -1e38) (the single-precision
// value); its anchor is not written. The routine keeps no state between
// calls.
#pragma once

#include <cstdint>
#include <span>

namespace COMPOSE {

// Places the objects 1..n. The window comes as xmin, ymin, xmax, ymax. The
// inside flags (one byte per object: 255 when its point lies in the raster)
// and the raster ((cap + 1)^2 bytes) are the caller's work arrays; arrays
// shorter than n (or than the raster the cap asks for) are not read beyond
// their end: n is held to the shortest array and the cap to the raster
// given. A window, text height or character width that leaves no raster
// (not finite, empty, cell of no size) places nothing. status is 0.
// The objects of one placement: their points and their room in cells (in),
// their corners and anchors (out), n of them.
struct PlacedObjects {
    std::span<const double> x, y;
    std::span<const float> roomWidth, roomHeight;
    int32_t n = 0;
    std::span<double> placedX, placedY;
    std::span<double> anchorX, anchorY;
};
void GRAPCU(const PlacedObjects& objects, float textHeight, float charWidth, double xmin, double ymin, double xmax,
            double ymax, std::span<uint8_t> inside, std::span<uint8_t> raster, int32_t cap, int32_t& status);

}  // namespace COMPOSE
