// The TIFF file reader of the raster import: one bilevel TIFF (one bit per
// pixel, one sample, uncompressed) of the first image file directory, read
// whole into memory and decoded through libtiff in-process, strips or
// tiles, either byte order, either fill order.
//
// Raster as decoded: H rows of (W + 7) div 8 bytes each, bit 7 of a byte
// the leftmost pixel, the bits beyond W in a row's last byte clear. An ink
// pixel is a clear bit when the image is not inverted (BlackIsZero) and a
// set bit when it is inverted (every other photometric value).
//
// Files refused, each with a box and a catalog message naming the file and
// "tifrd" on the traceback: not a TIFF or shorter than 8 bytes ("The file
// is not in TIFF format", TLVTOOLS 30), compressed ("The TIFF is
// compressed", TLVTOOLS 20), more than one bit per sample, several samples
// or a colour map ("The TIFF is not a black and white image", TLVTOOLS 20),
// and strips or tiles that do not decode or reach beyond the file (TLVTOOLS
// 20). The raster is never larger than the file, so a header cannot make
// the reader reserve more than the file's size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TIFFMOD {

struct T_TIFF {
    std::string name;           // the TIFF's name, used in every message about it
    std::string convertedName;  // the resampled copy's name (kept for the messages)
    std::string resampledName;
    double xPixelSize = 0.0;    // A of the world file; 0 without one
    double yPixelSize = 0.0;    // |E| of the world file; 0 without one
    float xResolution = 0.0f;   // XResolution as numerator / denominator
    float yResolution = 0.0f;
    int32_t width = 0;          // W
    int32_t height = 0;         // H
    int32_t stripCount = 0;     // strips (or tiles) of the image
    int32_t fileSize = 0;
    int32_t stripPosition = 0;  // 1-based byte position of the first strip
    int32_t byteCountPosition = 0;
    int32_t orientation = 0;
    int32_t resolutionUnit = 2;  // inch when the tag is absent
    bool swap = false;           // the file's byte order is not the machine's
    bool inverted = false;       // set bits are ink
    bool georeferenced = false;
    std::vector<uint8_t> bytes;   // the whole file
    std::vector<uint8_t> raster;  // the decoded rows

    int32_t rowBytes() const { return (width + 7) / 8; }
    // The bit of pixel (column k, row r), both 1-based.
    bool bit(int32_t k, int32_t r) const {
        const size_t at = static_cast<size_t>(r - 1) * static_cast<size_t>(rowBytes()) + static_cast<size_t>((k - 1) / 8);
        return ((raster[at] >> (7 - (k - 1) % 8)) & 1) != 0;
    }
    bool ink(int32_t k, int32_t r) const { return bit(k, r) == inverted; }
};

// Reads the whole file into the record's bytes (an earlier content is
// released). A read error: TLVTOOLS 20 with the name, status 1. A file that
// cannot be opened leaves no bytes, which READ_IFD refuses as not TIFF.
void READ_TIF(std::string_view file, T_TIFF& tiff, int32_t& status);
// Checks the header and decodes the first directory and its raster.
void READ_IFD(T_TIFF& tiff, int32_t& status);
// Whether the file is a TIFF the import takes (READ_TIF and READ_IFD):
// false after their message, so that a file the import cannot read is
// refused before any question is asked about its conversion.
bool TIFFTAKEN(std::string_view file, int32_t& status);
// The placement a GeoTIFF's own tags give its first image, as the six
// values of a world file (A, D, B, E, C, F: the centre of the first
// pixel), from its ModelTransformationTag or else its ModelPixelScaleTag
// and first ModelTiepointTag, a tie point of RasterPixelIsPoint taken as a
// pixel's centre, one of PixelIsArea as its corner (as GDAL places them);
// false when the file holds neither.
bool GEOTIFFWORLD(std::string_view file, std::array<double, 6>& world);
// Counts the clear and set pixel bits (padding not counted); when the image
// is inverted and the clear bits are fewer, asks whether it is to be drawn
// inverted: No clears the inverted flag.
void COUNTBITS(T_TIFF& tiff);
// The counts of COUNTBITS: clear and set pixel bits.
void countBits(const T_TIFF& tiff, int64_t& zeros, int64_t& ones);

}  // namespace TIFFMOD
