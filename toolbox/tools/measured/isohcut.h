// Vertical sections through the surface of a triangulated points table:
// inside each triangle the plane through its three corner values.
//
// ISOPCUT reads a section trace (a line graphics file ".cut" in the
// folder isoline of the output folder: its first element a line of at
// least two points, an optional second element of one point, kind 2, the
// point stored behind the trace) or lets the user enter two end points;
// the contour map tool reads its section traces through it as well.
// ISOCONMX gives the extent of a triangulated surface. ISOCUT builds the
// section graphic (frame, ground lines, water areas below a water level)
// in the graphic block; ISOHCUT is the measured-values tool's command that
// asks for the trace, the limits and the exaggeration and shows the
// section. The cut of one trace segment through the triangles (ISOSEGCUT)
// is one routine that other sections reuse.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The extent of the surface over the corners of the triangles (x, y as
// doubles; the values of magnitude below 1e35). An empty triangle list
// leaves 1e38 / -1e38. triangles: three 1-based point indices each. A
// corner that names no point is passed over. status 0.
void ISOCONMX(std::span<const double> x, std::span<const double> y, std::span<const float> z, int32_t np,
              std::span<const int32_t> triangles, int32_t ntri, double& xmin, double& xmax, double& ymin,
              double& ymax, float& zmin, float& zmax, int32_t& status);

// A section trace. count: in the capacity, out the number of trace points
// (0 after Cancel of the two-point dialog: no trace). traceX and traceY
// need room for one entry behind the last point: the extra point of the
// trace file or the end marker -1e38. name: the chosen file's name before
// ".cut", blank without a file and after a refused file. A trace file
// with no line of two points after its frame is named in the information
// GEOISOL 650 and the two-point dialog follows (the default line through
// the middle of the extent, along its longer side). With the contour maps in centimetres the
// trace file's coordinates are multiplied by 100. status positive after a
// message (TALVERON 130: no file selector; the line file reader's).
void ISOPCUT(double xmin, double xmax, double ymin, double ymax, std::span<double> traceX, std::span<double> traceY,
             int32_t& count, std::string& name, int32_t& status);

// One straight piece of a section: axis values a1 < a2 of its ends and the
// surface values v1, v2 there (not yet exaggerated).
struct SectionPiece {
    double a1 = 0.0, a2 = 0.0, v1 = 0.0, v2 = 0.0;
};
// The cut of the segment P-Q through the triangles whose corners all have
// a value (magnitude up to 5e37): per triangle that the segment crosses
// over a length, the piece between its boundary points, with e the axis
// value of P added to their distances from P. Pieces in triangle order,
// the exact repetition of a piece (same a1, a2) left out.
void ISOSEGCUT(double px, double py, double qx, double qy, double e, std::span<const double> x,
               std::span<const double> y, std::span<const float> z, std::span<const int32_t> triangles,
               int32_t ntri, std::vector<SectionPiece>& pieces);

// The section graphic of the trace (count points) in a new graphic block:
// comment lines "*file: cut.lin", "*cut: <factor>" and the trace's ends,
// the frame (twice), the layer "cut", the water areas below the water
// level (colour 6, pattern -15) and the ground lines (colour 8, width 4),
// heights multiplied by factor. The horizontal axis: y when all trace x
// are equal and y rises, x when all y are equal and x rises, else the
// distance along the trace. capacity: the pieces that may be kept; a
// section of more pieces shows ORVANTIE 10 and gives status 1. A full
// block gives its message; status 1 ("isocut").
void ISOCUT(std::span<const double> traceX, std::span<const double> traceY, int32_t count, float zLow, float zHigh,
            float water, float factor, std::span<const double> x, std::span<const double> y,
            std::span<const float> z, std::span<const int32_t> triangles, int32_t ntri, int32_t capacity,
            int32_t& status);

// The command "create a sectional view" of the measured-values tool on
// the data set name: a surface whose values span less than 1 shows
// "z-Intervall < 1 m" (English "z interval < 1 m") and draws nothing; the
// trace (ISOPCUT), the limits and water level (GETZWERT; Cancel ends), the
// exaggeration (GETVALUE, 1 to 1000, Cancel keeps 1), the section (ISOCUT)
// shown in the display loop as <geotmp>/<name>cut.lin, its exports named
// after <geoout>/isoline/<first five of name>cut.gl2. status positive after
// a message ("isohcut").
void ISOHCUT(std::string_view name, std::span<double> x, std::span<double> y, std::span<const float> z, int32_t np,
             std::span<const int32_t> triangles, int32_t ntri, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, int32_t& status);

}  // namespace TLV
