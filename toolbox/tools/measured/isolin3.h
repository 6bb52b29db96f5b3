// Contour lines of one level on the triangulated measured values: cut
// triangle by triangle into segments joined by the nearness of their ends
// and optionally smoothed inside their triangles (ISOLIN3), or traced from
// triangle to triangle through the neighbour table (ISOLIN3N). Both shift a
// level that equals a point value, mark the parts through triangles whose
// flag is false as interpolated (second attribute 2) when asked, and write
// polyline elements (kind 0, the level as value, the colour as first
// attribute) with ISOBLNAP when appending, else with ISOBLNWT.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The inputs of one level. Point values above 5e37 in magnitude are no
// values; triangles are three 1-based point numbers each.
struct TriangleContour {
    std::string file;                    // the contour-line file
    std::span<const double> x, y;        // ISOLIN3: absolute; ISOLIN3N: relative to the origin
    std::span<const float> value;
    int32_t np = 0;
    std::span<const int32_t> triangles;  // 3 per triangle
    std::span<int32_t> neighbours;       // ISOLIN3N: 3 per triangle, changed in place
    std::span<const uint8_t> usable;     // the triangle flags: 0 marks interpolated lines
    int32_t ntri = 0;
    float level = 0.0f;                  // in: the level; out: the shifted level
    int32_t colour = 0;
    int32_t lineCode = 0;
    int32_t capacity = 0;                // points of one written line (room of the caller's buffers)
    bool firstLevel = false;             // in/out, cleared by the call
    std::span<const float> levels;       // the driver's level list (ISOLIN3)
    bool append = false;
    bool smoothing = false;              // ISOLIN3: round the lines with ISOFIT
    double maxDeviation = 0.0;
    bool interpolated = false;           // dash the lines of triangles whose flag is false
    double originX = 0.0, originY = 0.0; // ISOLIN3N: added to every point written
};

// The level shifted off the point values: L itself when no value equals it;
// else the first of L + j u, L - j u (j = 1 .. 1000) that equals none, u the
// smallest multiple of 1e-7 L (1e-7 for L = 0) that changes L; L - 1000 u
// when all collide. step receives u (0 when not shifted).
float shiftedLevel(float level, std::span<const float> values, float& step);

// The triangle-by-triangle construction; status positive after a message
// ("isolin3"): ORVANTIE 10 when a smoothed line outgrows the capacity.
void ISOLIN3(TriangleContour& c, int32_t& status);
// The tracing construction. At the first level it makes every neighbour
// entry negative that leads to a triangle with a missing value (the caller
// restores them with their absolute values after the last level); status
// positive after a message ("isolin3n"): ORVANTIE 240 when a line cannot
// be entered, the writers' own.
void ISOLIN3N(TriangleContour& c, int32_t& status);

}  // namespace TLV
