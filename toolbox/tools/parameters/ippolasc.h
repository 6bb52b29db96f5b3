// The scattered points of a text file onto the nodes of a regular raster
// spanning their extent, by the growing-radius interpolation
// (growing_radius.h) over the radii 1, 2, 5, 10, 20, 25, 50, 75, 100, 250,
// 500, 1000 and 2500 m up to the one chosen (asked once while the tool box
// runs), written as a measured-points table: one record per node, row by
// row from the lowest y, each row from the lowest x, so that node (i, j) is
// record (j - 1) nx + i (the node numbers of the raster's triangulation,
// asctri.h).
//
// The table (dBase III, the header of 290 bytes of the measured-values
// tool): X and Y the node's coordinates rounded to whole numbers (7
// characters, wider when a coordinate needs it), Z (7.3), ZEXP (3), PNAME
// (12), SYM (2, 10), COL (1, 1), DEL (1). A value from -99.999 to 999.999
// is written into Z with a blank ZEXP, any other as mantissa and exponent;
// a node that no point reaches within the chosen radius as Z -1.000 with
// ZEXP 38.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/util/tlv_dbase.h"

namespace TLV {

// The radius chosen (its 1-based place in the list), 0 until asked.
struct IppolascState {
    int32_t radius = 0;
};
extern IppolascState IPPOLASC_STATE;
void resetIppolasc();

// The header of the table with X and Y width characters wide (7 gives the
// tool's template byte for byte).
std::vector<unsigned char> rasterTableHeader(int32_t width);
// The values of a node's record.
RecordValues rasterValues(double x, double y, float v);

// Interpolates and writes the table. xr, yr: room for nx and ny node
// coordinates; s, w, c: nx * ny node sums. status 0 after the table or a
// cancelled radius (nothing written), 1 after the table layer's message
// ("ippolasc").
void IPPOLASC(std::string_view table, std::span<const double> x, std::span<const double> y, std::span<const float> z,
              int32_t n, std::span<double> xr, std::span<double> yr, std::span<float> s, std::span<float> w,
              std::span<int32_t> c, int32_t nx, int32_t ny, int32_t type, double xmin, double xmax, double ymin,
              double ymax, int32_t& status);

}  // namespace TLV
