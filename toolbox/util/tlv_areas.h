// Areas with holes in line graphics files.
//
// A line graphics file holds an area's holes as closed line elements with
// the text "hole" standing right after the area element (after the area or
// after one of its holes), as the shapefile import writes the inner rings of
// a polygon and the clip tool the holes of its results; a hole line is never
// filled and is no line of its own. What lies inside a hole lies outside the
// area; a hole's boundary belongs to the area. Every tool that measures
// areas, marks cells or points by areas or cuts areas reads them so.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace TLV {

// The text of a hole line.
inline constexpr std::string_view kHoleText = "hole";

// Whether an element is a hole line by its own header: a line (kind 0) of
// more than two points whose text is "hole" (trailing blanks ignored); its
// ring is closed from its last point back to its first as an area's is.
// Whether it belongs to an area is for HoleFollower to say.
bool isHoleLine(int32_t kind, int32_t np, std::string_view text, std::span<const double> x,
                std::span<const double> y);

// Follows a file element by element and says which elements are holes of
// the area before them: a hole line right after an area element or after
// one of that area's holes. Elements without points (layers, pen sizes)
// end the area, a layer change with them.
class HoleFollower {
  public:
    // true when this element is a hole of the area before it.
    bool next(int32_t kind, int32_t np, std::string_view text, std::span<const double> x, std::span<const double> y);

  private:
    bool areaOpen_ = false;
};

// Whether the point lies inside the hole ring (first point repeated at the
// end or not): inside it by the crossing test and farther than tolerance
// from its boundary (tolerance 0: not exactly on it). A point in the hole's
// interior lies outside the area.
bool inHoleInterior(double xp, double yp, std::span<const double> x, std::span<const double> y, double tolerance);

// The holes of one area, their rings one after the other, for the point
// tests of the tools.
struct AreaHoles {
    std::vector<std::vector<double>> x, y;
    std::vector<std::array<double, 4>> box;  // xmin, xmax, ymin, ymax of each
    bool empty() const { return x.empty(); }
    void add(std::span<const double> hx, std::span<const double> hy);
    // Whether the point lies in the interior of any hole (see
    // inHoleInterior); the holes' boxes are tested first.
    bool holds(double xp, double yp, double tolerance) const;
    // The area of all holes together (each ring's area, positive).
    double area() const;
};

// The enclosed area of a ring, positive whichever way it runs; the ring is
// closed from its last point back to its first.
double ringArea(std::span<const double> x, std::span<const double> y);

}  // namespace TLV
