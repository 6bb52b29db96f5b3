// Iso-areas and iso-solids of the triangulated measured values: the band
// between a lower level a and an upper level b = a + step cut out of every
// triangle (a corner value equal to a level raised by 1e-7 |b|; a triangle
// crossed by both levels first split along a into three), as pieces of
// point references merged across their shared edges into larger polygons
// (ISOAGGU, SOLAGGR: iso-areas) or written piece by piece (ISOFAD:
// iso-solids). Coordinates are relative to the measured-values origin,
// which every written point gets back. Area elements: the corners (the
// closing one not repeated), the pattern code as pen, value -1e38, the
// colour as first attribute, second attribute 0, kind 1, text " ".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The triangulated values of one band construction. Values of 5e37 and
// more in magnitude are no values.
struct BandInput {
    std::span<const int32_t> triangles;  // 3 per triangle, 1-based point numbers
    int32_t ntri = 0;
    std::span<const double> x, y;        // relative to the origin
    std::span<const float> value;
    int32_t np = 0;
    double originX = 0.0, originY = 0.0;
};

// The pieces of one band: point references (above 0 a point, below 0 minus
// an extra point), per piece its reference count (4 a triangle, 5 a
// quadrilateral, the first reference repeated) and its start in refs.
struct BandPieces {
    std::span<double> extraX, extraY;     // 3 per triangle
    std::span<int32_t> counts, starts;    // 2 per triangle
    std::span<int32_t> refs;              // 5 per triangle
    int32_t extras = 0, pieces = 0, used = 0;
};

// The trapezoid sum of a closed reference list: sum of (x(i+1) - x(i)) *
// (y(i) + y(i+1)), minus twice the signed area (positive clockwise).
double ISOFLA(int32_t count, std::span<const int32_t> refs, const BandInput& in, const BandPieces& pieces);

// Cuts the band [level, level + step] out of every triangle into pieces
// whose crossing points closer than 0.005 (|dx| + |dy|) to a corner or to
// an earlier crossing share its reference. A full extra-point, reference or
// piece list gives ORVANTIE 60 and status 1 ("isoaggu").
void ISOAGGU(const BandInput& in, float level, float step, BandPieces& pieces, int32_t& status);

// Merges the pieces into polygons across their shared edges (each piece
// drawn filled with GRAPFL while it is merged) until a polygon holds more
// references than maxAggregations, removes the spikes the merges leave and
// writes each polygon (ISOBLNAP when append, else ISOBLNWT). A polygon whose
// area differs from the sum of its pieces by more than 1e-5 relative is
// written all the same, and the call ends with ORVANTIE 250 and status 1
// ("solaggr"); a writer's failure is passed on ("solaggr").
void SOLAGGR(std::string_view file, bool append, const BandInput& in, BandPieces& pieces, int32_t colour,
             int32_t pattern, int32_t maxAggregations, int32_t& status);

// The iso-area step of one band: the scratch lists from the work area
// block "isoaggr" (ORVANTIE 10 with the missing kilobytes when they do not
// fit), ISOAGGU, SOLAGGR, the block closed; status passed on ("isoaggr").
void ISOAGGR(std::string_view file, const BandInput& in, float level, float step, int32_t colour, int32_t pattern,
             bool append, int32_t maxAggregations, int32_t& status);

// Iso-solids: every piece of the band written as an area element of its
// own, pieces without area (trapezoid sum exactly 0) left out; a writer's
// failure is passed on ("isofad").
void ISOFAD(std::string_view file, const BandInput& in, float level, float step, int32_t colour, int32_t pattern,
            bool append, int32_t& status);

}  // namespace TLV
