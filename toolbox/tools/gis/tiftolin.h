// The raster import: a bilevel TIFF map, with its world file when one lies
// beside it, becomes a layer of line graphics: runs of at least 11 ink
// pixels of a row become two-point raster rows (value: the pixel count),
// the other ink pixels point elements of the row, a frame marks the
// raster's outline.
//
// Coordinates. With a world file (A, D, B, E, C, F; C and F the centre of
// the upper-left pixel) pixel k of row r is drawn at its centre, as GDAL
// reads the file: x = C + (k - 1) A, y = F - (r - 1) |E|; with halved
// resolution output pixel k covers columns 2k - 1 and 2k and lies at
// x = C + (2k - 1.5) A. Without one the units are pixels: x = k (2k when
// halving), y = H - r + 1, the frame (0, 0)-(W, H).
//
// Files. With a world file the frame goes to the output name ending in
// "lin" (text " i") and the layer with the pixels to the same name ending in
// "top"; without one and an output name ending in "lin" everything goes to
// that file (frame text " "). Each file is written under a temporary name
// and put in place when complete.
//
// Settings file "tiftolin.dat" in the TIFF's folder: xmin xmax, ymin ymax
// (limits, in force when xmin or xmax is not 0), the layer name, the colour.
//
// With the image converter switch of the installation the resolution is
// asked as a percentage (20 to 200) and the raster resampled in-process to
// it (nearest pixel); otherwise the resolution can only be halved.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TIFFMOD {

// Kept for the program run.
struct TiffImportState {
    int32_t colour = 9;           // proposal without world file, set by every colour choice
    int32_t worldColour = 9;      // proposal with a world file but no settings file
};
extern TiffImportState TIFFIMPORT;
void resetTiffImport();

// input: the TIFF (blank after a successful import); output: the line
// graphics file chosen; x, y: the point buffer of one pixel element (its
// size is the capacity). status 0 after the import, a cancel or limits
// that miss the raster; positive after a message ("tiftolin" on the
// traceback). The binary output switch is as it was on entry afterwards.
void TIFTOLIN(std::string& input, std::string_view output, std::span<double> x, std::span<double> y,
              int32_t& status);

}  // namespace TIFFMOD
