// Polygon deletion, plan limits and chain test routines of the
// measured-values module that the tool's menu does not call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace TLV {

// The point arrays ISOIRDEL compacts: x, y, the arrays moved with the
// points (a 4-byte value, a 16-character name, two 1-character codes) and
// the marks (-32768: deleted inside a clearing polygon).
struct ClearedPoints {
    std::span<double> x, y;
    std::span<float> value;
    std::span<std::string> name;
    std::span<char> first, second;
    std::span<int32_t> mark;
};

// Deletes the points inside the clearing polygons of the polygon list
// (records of a negative count: the polygon through those points; records
// of a positive count are lines whose points are kept): a clearing polygon
// whose first point lies inside another one (not on one of its vertices) is
// dropped first, no point of any record is deleted, the remaining points
// move up (their extra texts in pasci with them, pasci cut to them), the
// polygon list's entries follow their points, and the chain list's entries
// follow theirs (0 for a deleted point). np in/out; marked the remaining
// points with a negative mark. status positive after a failing work-area
// service ("isoirdel").
void ISOIRDEL(ClearedPoints& points, int32_t& np, int32_t& marked, std::vector<int32_t>& polygons,
              std::vector<int32_t>& chain, int32_t& status);

// The plan limits of a map (x min, x max, y min, y max, in/out): rounded
// outward to multiples of 100, kept in the named array limits (in metres,
// noted so for the maps of other tools) and the dump
// <geoout>/save/clipsave, stored limits that overlap the data reused, the
// limits dialog (ISOPLAN) once for each dump path. ORVANTIE 20 for a dump
// that cannot be looked up; status positive after a failing service
// ("isodmax").
void ISODMAX(double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);
// The rounding of ISODMAX: minima down and maxima up to multiples of 100
// (a negative maximum v to trunc((v + 99) / 100) * 100); 0 stays.
void roundPlanLimits(double& xmin, double& xmax, double& ymin, double& ymax);
// ISODMAX's stored state to its start.
void resetPlanLimits();

// Whether the step from chain[n-1] to k is already a step of the chain
// (chain(i-1) = chain(n) and chain(i) = k for some i of 2..n, 1-based).
bool STFOUND(int32_t k, std::span<const int32_t> chain, int32_t n);

}  // namespace TLV
