// Rectifying a line graphics file by control points: the old and new
// coordinates of four (Tlventzr) or three (TLVSHIFT) control points in the
// control point file beside the input ("tlventzr.dat", "tlvshift.dat"),
// confirmed by the user, give affine transformations fitted exactly to
// three points each. Four points: the quadrilateral is split along the
// diagonal from point 1 to point 3; the half holding point 2 is mapped by
// the fit of points 1, 2, 3, the rest by that of 3, 4, 1 (both agree on
// the diagonal). The result is a new line graphics file beside the input
// with the extension "bla" (text) or "blb" (binary).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// An affine transformation x' = c1 + c2 x + c3 y, y' = c4 + c5 x + c6 y.
using AffineFit = std::array<double, 6>;
inline void applyFit(const AffineFit& c, double& x, double& y) {
    const double nx = c[0] + c[1] * x + c[2] * y, ny = c[3] + c[4] * x + c[5] * y;
    x = nx;
    y = ny;
}

// The control points: old x, old y, new x, new y, index 0 for point 1.
struct ControlPoints {
    std::array<double, 4> oldX{}, oldY{}, newX{}, newY{};
};

// The fit through the control points a, b, c (0-based); false when they
// lie on one line (no fit: TLVTOOLS 340 is the caller's message).
bool fitThrough(const ControlPoints& p, int a, int b, int c, AffineFit& fit);

// The side of the diagonal from point 1 to point 3: true when (x, y) lies
// strictly on the side of point 2 (orientation test; a vertical diagonal
// is no special case).
bool onSideOfPoint2(const ControlPoints& p, double x, double y);

// The control point file name for input and count: the input's folder
// followed by "tlvshift.dat" (count 3) or "tlventzr.dat".
std::string controlFileName(std::string_view input, int32_t count);

// The output name: the extension (one to three characters after a dot
// among the last four characters) replaced by "blb" (binary) or "bla";
// a name without one gets ".bla" / ".blb" appended.
std::string rectifiedName(std::string_view input, bool binary);

// Reads the control points (count of them) for input from its control
// point file, sets the binary-line-file setting from the output-form line
// and asks the user to confirm them. count returns unchanged when the user
// confirmed, 0 when they declined or cancelled the choice of another
// file. A missing or short file, a value that is no number: TLVTOOLS 20
// with the file's name. Status positive after a message ("tlvplanp" on
// the traceback).
void TLVPLANP(std::string_view input, ControlPoints& points, int32_t& count, int32_t& status);

// The element loops: every point of every element with points mapped (four
// points: by the side of the diagonal; three points: by fit1 alone), layer
// changes written as layer elements, elements without points left out; the
// output, when something was written, reported as saved. An output that
// names the input is refused (TLVTOOLS 330); a missing input writes
// nothing (an old output of the name is deleted). Status positive after a
// message ("isoblnrs" / "isoblnr3" on the traceback).
void ISOBLNRS(std::string_view input, std::string_view output, const ControlPoints& points, const AffineFit& fit1,
              const AffineFit& fit2, std::span<double> x, std::span<double> y, int32_t& status);
void ISOBLNR3(std::string_view input, std::string_view output, const AffineFit& fit, std::span<double> x,
              std::span<double> y, int32_t& status);

// The tool Tlventzr (four control points) and its three-point sibling:
// file blank (the user chooses) or the line graphics file. Status 0 also
// after a cancel or a declined confirmation; positive after a message
// ("tlventzr" / "tlvshift" on the traceback). The binary-line-file setting
// is given back as it was.
void TLVENTZR(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);
void TLVSHIFT(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
