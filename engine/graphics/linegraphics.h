// The engine's line graphics: reading, appending, copying and spooling
// line graphics files, the graphic block, and the overlay layers of contour
// maps (wells, boundary conditions, observation wells, rivers, path lines,
// aquifer distribution), with the pit contour reference points and the
// polyline resampling. The writer of new files (ISOBLNWT) and the line-file
// annex lie in foundation/linegraphics/ (geoisolin.h, line_annex.h); the layouts
// of both forms in foundation/formats/linefile_layout.h.
//
// Every routine reports a failure by a positive status after its catalog
// message, with its lower-case name added to the traceback.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/contours/contour_data.h"
#include "engine/contours/contour_services.h"

// ===========================================================================
// Reading.

// Hands back the next element of the line graphics file that file names,
// opening it at the first call (binary double or single precision, or text
// form). At the end of the file (and at once for a missing file) np is 0,
// the reader is closed and file blanked; callers loop until file is blank
// and take every element with np > 0. The name "close" closes the reader;
// another name while a file is open closes it and opens the new one. Text
// files may include further files (">name", ">< x0, y0 >name"), carry
// circles and arcs (kind 10, handed back as areas) and header lines
// ("*cut:", "*ref:", "*tdim: k date"). Comment lines met on the way go to
// the annex (the last five), attribute texts of a point element too; a
// text-only element (kind -1) is not handed back, its text becomes the
// annex's object name. x and y hold at most their size in points: a
// binary element of more points comes back with its own np and the first
// points stored; a text element of more points fails (GEOISOL 20). An
// element that no writer makes (a negative point count, a pen word of
// -2^31, a kind other than -2 to 4 and 10) fails with GEOISOL 180.
void ISOBLNRD(std::string& file, LineElementHeader& element, std::span<double> x, std::span<double> y,
              int32_t& status);
// Closes the reader and returns it to its start state (tests).
void resetIsoblnrd();

// ===========================================================================
// Append and copy.

// Appends one element to an existing line graphics file in its own form
// (np and kind as ISOBLNWT; np 0 with a kind other than -1 closes the
// file). A missing file, or one whose form cannot be appended to, is an
// error (GEOISOL 30 binary, GRAPHIK 30 text). The file is changed beside
// itself and put in place when closed, so a failure leaves it whole.
void ISOBLNAP(std::string_view file, int32_t np, int32_t pen, float value, int32_t colour, int32_t type,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status);
void resetIsoblnap();

// Copies the line graphics file source into a new file target element by
// element through ISOBLNWT, clipped to the window (xmin = xmax and ymin =
// ymax: no clipping); a ".liv" target gets its first frame set to the
// window. A missing source removes the target. Equal names: nothing.
void ISOBLNRW(std::string_view source, std::string_view target, double xmin, double xmax, double ymin, double ymax,
              std::span<double> x, std::span<double> y, int32_t& status);

// ===========================================================================
// The graphic block.

// Appends the pending comment lines and one element (np > 0, or np 0 with
// kind -1) to the graphic block (x and y slots, used in and out).
void ISOBLKWT(std::span<double> xs, std::span<double> ys, int64_t& used, const LineElementHeader& element,
              std::span<const double> x, std::span<const double> y, int32_t& status);
// Gathers the main layer file lin and its sibling layers ("bls", "top",
// "arr", "lin", "bln", "res", "wlk", "peg", "edm" or "edt") into the
// graphic block, which starts empty; used is the fill count.
void ISOBLNSP(std::string_view lin, std::span<double> x, std::span<double> y, std::span<double> xs,
              std::span<double> ys, int64_t& used, int32_t& status);

// ===========================================================================
// Overlays of a contour job.

// Wells, boundary conditions, data points and observation wells of the
// current output time into "jso.peg" of the temporary folder.
void ISOPEWI(ContourJobData& job, int32_t& status);
// The rivers of the waters listing of the current output time into
// "jso.peg", appended when it exists.
void ISOPEGFL(ContourJobData& job, bool selectedRivers, bool allRivers, int32_t& status);
// The path lines of the particles into "jso.wlk".
void ISOWALK(ContourJobData& job, int32_t& status);
// The extent of the aquifer as filled cell rectangles into the layer file
// named after bln with its last character "s".
void ISOBGSHA(std::string_view bln, const ContourJobData& job, std::span<float> marks, int32_t colour,
              int32_t& status);
// The lake-level table of the residual lakes: for lake h and layer L the
// entry (L - 1) nS + h: the first four characters of the lake's name and
// its level (+-1.1e38 for a lake of control code 1).
struct LakeLevel {
    std::string name;  // 4 characters
    float level = -1e38f;
};
void ISOREST(std::vector<LakeLevel>& table, int32_t& lakes, int32_t& layers, int32_t& status);

// ===========================================================================
// Pit contours.

// Reference-point lists of the contour lines of file: per line its count m
// and m numbers of the nearest reference points (1-based), a 0 at the end.
void ISORACO(std::string_view file, std::span<const double> rx, std::span<const double> ry, std::span<int32_t> list,
             std::span<double> x, std::span<double> y, int32_t& status);
// Resamples a polyline of n points to the spacing s; nw the resulting
// count (n when unchanged).
void ISOSPOOL(std::span<double> x, std::span<double> y, int32_t n, int32_t& nw, double s, int32_t& status);
