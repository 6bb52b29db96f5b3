// Filled iso-areas of a contour map: a regular raster of nxr by nyr points
// across the contour grid, the node values interpolated bilinearly at the
// centre of each of its (nxr - 1)(nyr - 1) cells, and every cell whose value
// lies in the range of the fill-zone table written as one filled rectangle
// (an area element: 5 points, the closed rectangle; pattern, value -1e38,
// colour, line type 0, kind 1, text " ") into the open layer file.
//
// The fill-zone table (rows of bound, colour, pattern at the bound, pattern
// at the next bound; contour_fill.h) must have ascending bounds: a table with
// two equal bounds (a zone of no width) is refused with GEOISOL 180 before
// anything is written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace GEOISOL {

// The map's node values (nx by ny): a cell with a blank corner (magnitude
// 5e37 or more) takes the value 1.70141e38, which is filled only when the
// last bound is as large. Pattern -nint(interpolated pattern), colour
// nint(colour). nxr or nyr below 2 fills nothing.
void ISOFAR(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, int32_t nx, int32_t ny, int32_t nxr, int32_t nyr,
            std::span<const float> zones, int32_t nz, int32_t& status);

// A stack of L aquifer layers (layers holds nx ny L node values, layer l at
// plane l, as the named array of the layers' node values holds them): each
// raster cell takes its zone from the layer with the lowest number that has
// a value in the zone range. buffer (nx ny) receives each layer's plane in
// turn; raster (2 bytes per raster point) keeps colour and pattern per cell
// as signed bytes (trunc(c + 0.5), trunc(0.5 + p)). Cells with a colour byte
// other than 0 are written row by row with the stored pattern (not negated).
struct GridLines {
    std::span<const double> gx, gy;  // nx lines across, ny up
    int32_t nx = 0, ny = 0;
};
void ISOFARV(std::string_view file, const GridLines& grid, std::span<float> buffer, int32_t layerCount,
             std::span<const float> layers, std::span<int8_t> raster, int32_t nxr, int32_t nyr,
             std::span<const float> zones, int32_t nz, int32_t& status);

// The value of a raster cell centre (xc, yc) on the node grid, from the
// tool's search hints: false when the centre lies outside the lines; value
// 1.70141e38 when a corner of its grid cell is blank.
bool fillCellValue(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, double xc,
                   double yc, float& value);

}  // namespace GEOISOL
