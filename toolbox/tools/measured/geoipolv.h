// The areal extent of the measured values: where a triangle edge joins a
// point with a value and one without, the middle of that edge becomes an
// extent point with the value of the valued end (GEOIPOLV). The points go
// to a text file beside the points table, named after it with the
// extension ".txt", in the columns of the table's fields x, y, z, zexp,
// pname, sym and col, so that they can be taken into a points table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The extent points of the triangles (three corner indices, 1-based, per
// triangle; ntri of them) in the order found: per triangle the edges at a
// corner without a value (magnitude 5e37 or more), a point at exactly the
// place of an earlier one left out. As many as there are, beyond the number
// of measured points too.
struct ExtentPoints {
    std::vector<double> x, y;
    std::vector<float> value;
};
ExtentPoints extentPoints(std::span<const double> x, std::span<const double> y, std::span<const float> values,
                          std::span<const int32_t> triangles, int32_t ntri);

// The text file of the table: its path with the extension replaced by
// ".txt" (appended when it has none).
std::string extentFileName(std::string_view table);

// The widths of the table's fields the file follows (0: absent), and the
// decimals of x and y.
struct ExtentLayout {
    int32_t punkt = 0, x = 0, y = 0, z = 0, zexp = 0, pname = 0, sym = 0, col = 0;
    int32_t xDecimals = 0, yDecimals = 0;
    // The table's layout takes extent points: no punkt field, x and y,
    // z of 6 or 7 (7 with zexp, which is then 3), pname of 1 to 16, sym and
    // col of 1 or 2.
    bool suitable() const;
};

// The ten columns of the value v under a z field of width wz: the value
// with 3 decimals in the first seven, or its mantissa there and the
// decimal exponent in the columns wz + 1 to wz + 3.
std::string extentValueBlock(float v, int32_t wz);

// One line of the file, without trailing blanks: x and y right-aligned in
// their widths with the decimals of their fields and one more (the middle
// of two coordinates), fewer when the number would not fit, the value
// block, blanks for pname, the symbol 10 (a sym width of 1: "*") and the
// colour 7.
std::string extentLine(const ExtentLayout& layout, double x, double y, float v);

// The extent points of the triangulation written to the table's text
// file: ORVANTIE 40 for a table of another layout (nothing written), the
// question before an existing file is replaced (No: nothing written,
// status 0), the file written whole or not at all (ORVANTIE 30), "<file>
// saved". points receives the extent points. status 1 after a message
// ("geoipolv").
void GEOIPOLV(std::string_view table, std::span<const double> x, std::span<const double> y,
              std::span<const float> values, ExtentPoints& points, std::span<const int32_t> triangles, int32_t ntri,
              int32_t& status);

}  // namespace TLV
