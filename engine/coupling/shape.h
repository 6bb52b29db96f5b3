// The engine's own writer of polygon shapefiles for the ArcEGMO coupling
// table: a main file (.shp) and its index (.shx) in the ESRI shapefile
// format, one part per shape, no attribute table, written as a stream of
// shapes (start, one shape at a time, finish). Both files are written
// under temporary names beside their targets and put in place only when
// complete; a stream that fails or is given up leaves the targets as they
// were.
//
// Header of both files, 100 bytes (BE big-endian, LE little-endian):
//   0-3    file code 9994 (BE)          24-27  file length in 16-bit words (BE)
//   28-31  version 1000 (LE)            32-35  shape type (LE)
//   36-67  Xmin, Ymin, Xmax, Ymax as given at the start (LE doubles)
//   4-23 and 68-99 zero
// Main file record: record number and content length 24 + 8 n (16-bit
// words, BE), then shape type, the box of the points, 1 part, n points,
// part start 0 (LE) and the points x, y (LE doubles). Index record: the
// offset of the main-file record in 16-bit words (the first at 50) and the
// same content length (BE).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace SHAPEFILE {

// One call of the stream, by mode:
//   1 start: the main file's path (the index file's path is the same with
//     its last non-blank character replaced by "x"), the shape type and the
//     box x = (Xmin, Xmax), y = (Ymin, Ymax);
//   2 add one shape of type `type` with the n points x(1..n), y(1..n);
//   3 finish: count is the number of shapes the caller announced; when it
//     differs from the number added, the console shows both and "Schwerer
//     Fehler in ARCWRIT -> UVTZ", and the files are given up;
//   any other mode does nothing.
// status 1 after any failure (the stream is then given up and the targets
// left as they were), with "arcwrit" on the traceback; unchanged
// otherwise.
void ARCWRIT(std::string_view path, int32_t mode, int32_t type, std::span<const double> x,
             std::span<const double> y, int32_t n, int32_t count, int32_t& status);

// Gives up a stream under way and returns the writer to its start
// (registered with the subsystem registry).
void resetArcWriter();

}  // namespace SHAPEFILE
