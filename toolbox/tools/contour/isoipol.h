// Interpolation of a contour map's field onto the points of a dBase points
// table: for every point on the contour grid the value is interpolated from
// the surrounding grid nodes and stored in its z and zexp fields (z the
// mantissa text, zexp the decimal exponent text), either directly or as a
// difference to the value already there.
//
// Fields (lower-case names): x, y (doubles), z and zexp (the point value
// z 10^zexp), com (a record whose com is at least 6 characters wide and
// begins with "muster" is a template and takes no part). A table without
// zexp is left alone after the box "Interpolation impossible because field
// ZEXP is missing". A point with a blank x or y keeps its value; a
// coordinate of 0 is a place like any other. The table is read completely,
// then rewritten record by record in one update pass (replaced when
// complete).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GEOISOL {

// The value at (x, y) as the point interpolation takes it: the inverse
// squared-distance mean of the usable corners (magnitude below 5e30) of the
// grid cell that holds the point (all four, or the two of the edge the point
// lies on, within 1 mm of it); -1e38 when no corners apply. False when the
// point lies more than 1 mm outside the first or last line. sx, sy: the
// search starts (in/out).
bool pointValue(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, double x,
                double y, int32_t& sx, int32_t& sy, double& value);

// The z and zexp texts of a stored point value (7 and 3 characters): 0.1
// <= v <= 999 as F7.3 with a blank zexp; other v >= 0 from 1P E12.4
// (characters 2-8 and 10-12); v < 0 from 1P E11.4 (characters 1-7 and 9-11).
void pointTexts(float v, std::string& z, std::string& zexp);

// Storage modes of the choice list.
enum PointMode : int32_t { kModeHelp = 1, kModeValue = 2, kModeOldMinus = 3, kModeMinusOld = 4 };

// The interpolation (ISOIPOL): status 0 after an update, for a table
// without zexp and when the user cancels the mode; positive after a failed
// open, an unreadable x, y, z or zexp (GEOISOL 20 with the table's name)
// or a failed write-back. px, py, pv: work arrays of at least one entry per
// record (entry k for record k).
void ISOIPOL(std::string_view table, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, int32_t nx, int32_t ny, std::span<double> px, std::span<double> py,
             std::span<float> pv, int32_t records, int32_t& status);

}  // namespace GEOISOL
