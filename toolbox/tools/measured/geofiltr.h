// Around the contour plans of the measured values: the copy of a text file
// with its carriage returns blanked (GEOFILTR), the copy of the tool's
// layer files into the temporary folder (ISOSPL3), and the smoothing of a
// contour segment by a short cubic (ISOFIT).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The longest line the copy holds; a longer line is cut there and a box
// names the file and the line.
inline constexpr size_t kFilterLine = 512;

// Copies the text file line by line into output, the first carriage return
// of each line a blank, trailing blanks removed; a missing input removes
// an existing output. ORVANTIE 20 (input) or 30 (output) with the file's
// name on a failure ("geofiltr").
void GEOFILTR(std::string_view input, std::string_view output, int32_t& status);

// The segment P1-P2 of the four points P0..P3 (P0 or P3 absent when its x
// is -5e37 or less) as a cubic through P1 and P2 with the tangents of the
// neighbouring segments, in pieces of about h (at most 99), its largest
// offset held to q; only P1 and P2 when max(h, 10) is not below the
// shortest of the three segments. n the points written to ox, oy (room
// for 100). status 0.
void ISOFIT(std::span<const double, 4> x, std::span<const double, 4> y, double h, double q, std::span<double> ox,
            std::span<double> oy, int32_t& n, int32_t& status);

// The layer files of the table N from <geoout>/isoline to <geotmp>: .bln,
// .con (layer "Contour", German "Kontur") and .cin into N.bln (appended
// when it exists), .res, .wlk and .top into files of their own; a layer
// element wherever the layer changes. x and y hold one element's points.
// status positive after a failing line-file routine ("isospl3").
void ISOSPL3(std::string_view name, std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status);

}  // namespace TLV
