// River points and water lines as constraints of the contouring: each
// river of the points table and each standing water has a point table of
// its own, <folder><name>.dbg (fields x, y, z, zexp, com; a missing field
// reads 0, a record whose com, of any width, reads "muster" in any case and
// nothing after it is a pattern row, as the engine's input takes it).
// The value of a record is z 10^zexp (z when zexp is 0).
//
// A river's points become measured points ("<" and the river's name,
// colour 4, numbered above the largest number present), the values it
// lacks filled along the line: before the first usable value (not 0, at
// most 1e37 in magnitude) that value, after the last the last, between two
// usable points A and B (1 - s/S) vA + (s/S) vB by the length s from A
// along the line of length S to B. Consecutive records at one position
// give one point (the second only filling a value the first lacks). Its
// points form an open record of the river line list.
//
// A water's line whose ends lie 200 or more apart is treated like a river
// (">" and the water's name, each value at least the water's level); one
// whose ends lie closer is a closed water contour: its points snap to the
// nearest measured point within |dx| + |dy| < 5 (a point without value
// takes the line's), the others are added with negative numbers (colour
// 1); its record, with the measured points on its sides inserted, closes
// the river line list. Every water line goes into the pit-contour file as
// a marker (kind 3, "dummy") and the line (pen 1, colour 8, style 2), in
// the text form of line files as in the binary one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace TLV {

// The call: the tables' folder (ending with its separator), the pit-contour
// file, the river names and the standing waters (name, level), the point
// arrays of the points table with their count, capacity and added counter
// (appended to), the river line list (rebuilt from position 1; capacity
// entries) and a second list for the side insertion, the work arrays of
// one table (workCapacity points), and the number of river line points
// (the points of the open records) it returns.
struct RiverStep {
    std::string folder, pitFile;
    std::span<const std::string> rivers;
    std::span<const std::pair<std::string, float>> waters;
    std::span<int32_t> number;
    std::span<double> x, y;
    std::span<float> value;
    std::span<std::string> names;  // 16 characters
    std::span<int8_t> colour, symbol;
    int32_t count = 0, added = 0, capacity = 0;
    std::span<int32_t> list, second;
    int32_t listCapacity = 0;
    std::span<double> wx, wy;
    std::span<float> wv;
    int32_t workCapacity = 0;
    int32_t riverPoints = 0;
};

// The step. Failures, "isogewrd" on the traceback, status 1 (points and
// records appended before stay): ORVANTIE 10 when the point arrays, the
// list or the work arrays are full, 20 when a water's table cannot be
// asked for or a river's table has no usable value, 30 when the pit-contour
// file cannot be asked for; a missing river table is the dBase layer's
// message, a missing water table is passed over.
void ISOGEWRD(RiverStep& step, int32_t& status);

// The values of a line that are not usable (0 or above 1e37 in magnitude)
// filled along the line as described above; false when no value is usable.
bool fillAlongLine(std::span<const double> x, std::span<const double> y, std::span<float> v);

}  // namespace TLV
