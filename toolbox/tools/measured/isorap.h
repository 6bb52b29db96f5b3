// The contour layer files of a points table N in <geoout>/isoline: outer
// contours "N.con", inner contours "N.cin", perturbation lines "N.sto" and
// the pit contours "N.res" (each element after a "*isel: k" comment line
// that gives its water's treatment, "*isel: 1, h=" with the level in
// columns 13-20), read into the contour list and the perturbation list of
// the measured-values tool.
//
// A list holds records of a header h and |h| point indices (1-based into
// the point arrays), ended by a header 0: in the contour list h > 0 an
// outer contour, h < 0 an inner or pit contour (polygons closed
// implicitly); in the perturbation list open polylines. A vertex matches
// the nearest point (the lower index on ties) within the reader's
// distance; an unmatched vertex becomes an additional support point
// numbered -(added + 1), or, once the user has declined them, snaps to the
// nearest point. Points lying on a side are inserted into it.
//
// Messages (ORVANTIE, status 1, the reader's name on the traceback): 10
// when the point arrays or a list are full, 20 when a file's existence
// cannot be asked, 60 when a side has too many points or the work list is
// full; a read error of the line file reader is passed on. An element whose
// level no water has (the level of its code-1 line, or the value that its
// added points would take, no number or beyond the range of heads; a value
// above 5e37 in magnitude is none) ends the reading with TLVTOOLS 660, one
// with a vertex that no map has with TLVTOOLS 610, each naming the element
// (1-based) and the file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The point arrays of the open points table (the caller's), with the
// number of points held, their capacity and the added counter.
struct PointArrays {
    std::span<int32_t> number;
    std::span<double> x, y;
    std::span<float> value;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t added = 0;
};

// The lists and work space a reader fills: the list (capacity entries),
// the work list of one record (capacity entries too) and the coordinate
// work arrays of one element.
struct LayerLists {
    std::span<int32_t> list;
    std::span<int32_t> work;
    int32_t capacity = 0;
    std::span<double> wx, wy;
};

// Outer contours into the contour list from position 1 (within 0.1
// squared); inner contours after the outer ones, replacing any inner and
// pit contours there (within 1 squared); perturbation lines into their
// list from position 1 (within 0.01 squared). A missing file leaves the
// outer contour and perturbation lists empty and the contour list as it
// was for the inner contours. databaseOnly: set when the user declines
// additional support points (asked once per points table).
void ISORAPO(std::string_view name, PointArrays& points, LayerLists& lists, bool& databaseOnly, int32_t& status);
void ISORAPI(std::string_view name, PointArrays& points, LayerLists& lists, bool& databaseOnly, int32_t& status);
void ISORAPS(std::string_view name, PointArrays& points, LayerLists& lists, bool& databaseOnly, int32_t& status);
// Pit contours appended at the end of the contour list: the elements of
// codes 1, 4 and 6 (lines whose ends lie less than 200 apart, and areas),
// vertices within |dx| + |dy| < 5 of a point, unmatched ones added with the
// level of the code-1 line; a matched point without value takes the level.
void ISORAPR(std::string_view name, PointArrays& points, LayerLists& lists, int32_t& status);
// The outer contours reduced to the vertices within |dx| + |dy| < 0.1 of a
// point, without side insertion.
void ISOHACO(std::string_view name, const PointArrays& points, LayerLists& lists, int32_t& status);

// Side insertion into a closed polygon record (header and indices): the
// completed record, followed by a 0, in work.
void ISORAPOT(const PointArrays& points, std::span<const int32_t> record, std::span<int32_t> work, int32_t capacity,
              int32_t& status);
// The same for an open polyline record.
void ISORAPOS(const PointArrays& points, std::span<const int32_t> record, std::span<int32_t> work, int32_t capacity,
              int32_t& status);

}  // namespace TLV
