// The ArcInfo line export: a line graphics file as a line file in the
// ArcInfo generate text form. Every line element and every area outline
// becomes a numbered line (its number the contour value times 100, or a
// running count for lines without value and for areas), clipped to x and y
// limits the user confirms; each line ends with "END", the file with one
// more "END". Coordinates are written with all their decimals. No tool of
// the tool list starts it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// The output name: the input's extension (one to three characters after a
// dot) replaced by "arc"; a name without one gets ".arc" appended.
std::string arcName(std::string_view input);

// The number of a line: value times 100, halves away from zero, for a
// value above -5e37; else 0 (the caller's counter numbers it).
int64_t arcLineNumber(float value);

// One record of the output file: on the first call (no file open) an
// existing file of the name is deleted and a new one begun; np > 0 appends
// one line (head, points, "END"); np 0 writes the final "END" and closes
// the file. TLVTOOLS 30 with the name and "arclinwt" on the traceback when
// the file cannot be deleted or written.
void ARCLINWT(std::string_view output, int32_t np, int64_t number, std::span<const double> x,
              std::span<const double> y, int32_t& status);

// Writes the graphic of the block xs, ys into output: the lines first,
// then the areas, each clipped to the limits (unclipped when both x limits
// are 0); then the final "END" and the "saved" report. x, y: one element's
// points (capacity of them). "arcwrite" on the traceback on failure.
void ARCWRITE(std::span<double> xs, std::span<double> ys, std::string_view output, double xmin, double xmax,
              double ymin, double ymax, std::span<double> x, std::span<double> y, int32_t capacity,
              int32_t& status);

// The export: file blank (the user chooses it in the project's isoline
// folder) or the line graphics file; the limits dialog shows its extent.
// Status 0 also after a cancel or equal limits (nothing written);
// positive after a message ("tlvtoarc" on the traceback).
void TLVTOARC(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
