// The contour graphic of the triangulated measured values (Orvantie's menu
// actions 16 "Construct contour lines" and 17 "Append contour lines"): the
// options of <geoout>/isoline/orvantie.cfg, the levels, the class file of
// iso-areas and iso-solids, then the layer files of the graphic in the
// temporary folder, all named after the data set: .peg the measuring
// points, .lin the frame and the contour lines, .bls the iso-areas or
// iso-solids, .arr the gradient arrows, .edt, .lab and .leg copied from the
// contour folder; the graphic is collected into the graphic block and shown
// in the display loop.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace TLV {

struct ScatteredContourRun {
    int32_t menuCode = 16;                 // in/out: 16 construct, 17 append (16 after a fall-back)
    float cut = 0.0f;                      // the "*cut:" value of a new line file (0: none)
    int32_t riverPoints = 0;               // dummy points numbered below minus this are left out
    bool tracing = false;                  // the neighbour table is there: trace, offer iso-areas
    int32_t np = 0, ntri = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // in/out: widened to an appended frame
    std::string dataSet;                   // in/out ("hi" names, see ISOHISOL)
    std::span<const int32_t> triangles;    // 3 per triangle
    std::span<int32_t> neighbours;         // 3 per triangle (made non-negative after the lines)
    std::span<const uint8_t> usable;       // the triangle flags
    std::span<const int32_t> numbers;      // the point numbers
    std::span<const double> x, y;          // absolute
    std::span<const float> value;          // 1e25 and more in magnitude: a gap
    std::span<const std::string> names;    // 16 characters
    std::span<const int8_t> colour, symbol;
    std::span<double> workX, workY;        // element points (room for the largest element)
    std::span<double> labelX, labelY;      // handed to the display
};

// The whole run; status 0 also after Cancel, no levels or nothing to
// build; positive after a message ("isohisol"; "isoaggr" first inside the
// iso-area step). ORVANTIE 20 for a line file to append to that does not
// begin with a frame, 30 for a layer file that cannot be examined, 190 for
// a forbidden path, 10 for a work area too small.
void ISOHISOL(ScatteredContourRun& run, int32_t& status);

}  // namespace TLV
