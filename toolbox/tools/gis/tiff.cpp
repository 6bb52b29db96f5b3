/*
 * Loads an uncompressed bilevel TIFF into memory, checks it and unpacks its strips or tiles into
 * one raster of packed rows, the leftmost pixel in the highest bit. READ_TIF must run first,
 * because READ_IFD lets libtiff read from the bytes it stored; COUNTBITS then works on the
 * finished raster. TIFFTAKEN runs the first two on a throwaway object to learn whether a file is
 * accepted. GEOTIFFWORLD stands apart: it opens the file by name and turns its georeferencing tags
 * into the six values of a world file.
 */
#include "tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "foundation/base/caterror.h"
#include "gis_files.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace TIFFMOD {

namespace {

using GIS::afterSeparator;
using GIS::english;
using GIS::nameMessage;
using GIS::replaceLast3;

void message(std::string_view section, int32_t number, std::string_view name, int32_t& status) {
    nameMessage(section, number, name, status);
    CATERR("tifrd");
}

// libtiff reads from the bytes in memory.
struct Memory {
    const std::vector<uint8_t>* bytes;
    toff_t at = 0;
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const toff_t n = m->bytes->size();
    if (size <= 0 || m->at >= n) return 0;
    const toff_t got = std::min<toff_t>(static_cast<toff_t>(size), n - m->at);
    std::memcpy(buffer, m->bytes->data() + m->at, got);
    m->at += got;
    return static_cast<tmsize_t>(got);
}
tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }
// The position may land past the end, where readProc delivers 0 bytes. toff_t is unsigned, so a
// negative offset wraps round and the sum still moves backwards.
toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    const toff_t n = m->bytes->size();
    toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? n : 0;
    m->at = base + offset;
    return m->at;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<Memory*>(h)->bytes->size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

// libtiff's own reports are not shown: the reader shows its messages.
int quietHandler(::TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the TIFF on every way out of READ_IFD, refusals included. It is declared there after the
// Memory that libtiff reads through, so it is destroyed before it.
struct Handle {
    ::TIFF* tif = nullptr;
    ~Handle() {
        if (tif != nullptr) TIFFClose(tif);
    }
};

// Copies n bits from src (bit 0 = bit 7 of byte 0) into dst at bit offset.
void copyBits(const uint8_t* src, size_t n, uint8_t* dst, size_t offset) {
    // On a byte boundary whole bytes are copied and just the rest goes bit by bit: 10 bits at
    // offset 8 copy one byte to dst[1] and set up to two bits in dst[2]. Single bits are only ever
    // set, not cleared, so dst must be zero beforehand.
    if (offset % 8 == 0) {
        std::memcpy(dst + offset / 8, src, n / 8);
        for (size_t k = n / 8 * 8; k < n; ++k)
            if ((src[k / 8] >> (7 - k % 8)) & 1) dst[(offset + k) / 8] |= static_cast<uint8_t>(0x80 >> ((offset + k) % 8));
        return;
    }
    for (size_t k = 0; k < n; ++k)
        if ((src[k / 8] >> (7 - k % 8)) & 1) dst[(offset + k) / 8] |= static_cast<uint8_t>(0x80 >> ((offset + k) % 8));
}

// Clears the padding bits of every row.
void clearPadding(T_TIFF& t) {
    const int32_t rb = t.rowBytes();
    const int32_t used = t.width % 8;
    if (used == 0) return;
    // A width of 10 uses 2 bits of the last byte: 0xFF << 6, cut to a byte, is 0xC0 and keeps just
    // those two.
    const auto mask = static_cast<uint8_t>(0xFF << (8 - used));
    for (int32_t r = 0; r < t.height; ++r) t.raster[static_cast<size_t>(r) * static_cast<size_t>(rb) + static_cast<size_t>(rb - 1)] &= mask;
}

bool decodeStrips(::TIFF* tif, T_TIFF& t) {
    const size_t rb = static_cast<size_t>(t.rowBytes());
    uint32_t rowsPerStrip = 0;
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0) return false;
    // A file without this tag gets libtiff's default, the largest 32-bit value, meaning one strip
    // for the whole image; the cut to the height keeps the buffer to the image's size. With 100
    // rows and 32 rows per strip the loop takes 32, 32, 32 and 4 rows.
    rowsPerStrip = std::min<uint32_t>(rowsPerStrip, static_cast<uint32_t>(t.height));
    const uint32_t strips = TIFFNumberOfStrips(tif);
    std::vector<uint8_t> buffer(static_cast<size_t>(rowsPerStrip) * rb);
    uint32_t row = 0;
    for (uint32_t s = 0; s < strips && row < static_cast<uint32_t>(t.height); ++s) {
        const uint32_t rows = std::min<uint32_t>(rowsPerStrip, static_cast<uint32_t>(t.height) - row);
        const auto want = static_cast<tmsize_t>(rows * rb);
        if (TIFFReadEncodedStrip(tif, s, buffer.data(), want) < want) return false;
        std::memcpy(t.raster.data() + row * rb, buffer.data(), static_cast<size_t>(want));
        row += rows;
    }
    return row == static_cast<uint32_t>(t.height);
}

bool decodeTiles(::TIFF* tif, T_TIFF& t) {
    uint32_t tw = 0, th = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) || tw == 0 || th == 0)
        return false;
    const tmsize_t tileSize = TIFFTileSize(tif);
    const size_t tileRow = (tw + 7) / 8;
    if (tileSize <= 0 || static_cast<size_t>(tileSize) < tileRow * th) return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(tileSize));
    const size_t rb = static_cast<size_t>(t.rowBytes());
    const auto W = static_cast<uint32_t>(t.width), H = static_cast<uint32_t>(t.height);
    for (uint32_t y0 = 0; y0 < H; y0 += th)
        for (uint32_t x0 = 0; x0 < W; x0 += tw) {
            if (TIFFReadTile(tif, buffer.data(), x0, y0, 0, 0) < tileSize) return false;
            // Tiles are stored at full size even where they reach over the right or lower edge, so
            // a whole tile is read and just the part inside the image is copied. With a width of
            // 100 and tiles of 64, the second column gives 36 pixels.
            const uint32_t cols = std::min(tw, W - x0), rows = std::min(th, H - y0);
            for (uint32_t r = 0; r < rows; ++r)
                copyBits(buffer.data() + r * tileRow, cols, t.raster.data() + (y0 + r) * rb, x0);
        }
    return true;
}

}  // namespace

// A name that is no regular file, or one that cannot be opened, returns with status 0 and no
// bytes; READ_IFD then reports it as not being a TIFF. A short read gives a message and drops the
// bytes. fileSize is set only after a complete read.
void READ_TIF(std::string_view file, T_TIFF& tiff, int32_t& status) {
    status = 0;
    tiff.bytes.clear();
    tiff.bytes.shrink_to_fit();
    tiff.raster.clear();
    tiff.fileSize = 0;
    const std::string name = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    if (ec || !std::filesystem::is_regular_file(name, ec)) return;
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (in == nullptr) return;
    tiff.bytes.resize(static_cast<size_t>(size));
    const size_t got = std::fread(tiff.bytes.data(), 1, tiff.bytes.size(), in);
    const bool failed = std::ferror(in) != 0 || got != tiff.bytes.size();
    std::fclose(in);
    if (failed) {
        tiff.bytes.clear();
        return message("TLVTOOLS", 20, name, status);
    }
    tiff.fileSize = static_cast<int32_t>(std::min<uintmax_t>(size, INT32_MAX));
}

// Decodes the whole image, not just the header, and shows the same messages as a real import when
// it refuses.
bool TIFFTAKEN(std::string_view file, int32_t& status) {
    T_TIFF t;
    t.name = std::string(file);
    READ_TIF(file, t, status);
    if (status <= 0) READ_IFD(t, status);
    return status <= 0;
}

void READ_IFD(T_TIFF& t, int32_t& status) {
    status = 0;
    const auto& b = t.bytes;
    const bool little = b.size() >= 8 && b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0;
    const bool big = b.size() >= 8 && b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42;
    auto notTiff = [&] {
        TLV::DAFFIRM(english() ? "The file is not in TIFF format" : "Die Datei ist kein TIFF-Format", 1);
        message("TLVTOOLS", 30, t.name, status);
    };
    auto refuse = [&](std::string_view en, std::string_view de) {
        TLV::DAFFIRM(english() ? en : de, 1);
        message("TLVTOOLS", 20, t.name, status);
    };
    if (!little && !big) return notTiff();
    constexpr uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    // True when the file's byte order differs from the machine's: on a little-endian machine first
    // is 1, so an "MM" file gives true and an "II" file false.
    t.swap = (first == 1) == big;

    Memory memory{&t.bytes};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    Handle h;
    h.tif = TIFFClientOpenExt("tiff", "rm", &memory, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                              unmapProc, options);
    TIFFOpenOptionsFree(options);
    if (h.tif == nullptr) return notTiff();
    ::TIFF* tif = h.tif;
    uint32_t w = 0, hgt = 0;
    uint16_t compression = 1, photometric = 1, bits = 1, samples = 1, orientation = 0, unit = 2;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &hgt)) return notTiff();
    // A compressed or not bilevel image is said once, by one message that
    // names what the file holds and what the import reads.
    auto notReadable = [&](int32_t number, std::initializer_list<int32_t> values) {
        CatValues v;
        for (int32_t value : values) v.i(value);
        v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(t.name), 64), 64);
        CATMESS("TLVTOOLS", number, v, status);
        // Callers such as TIFFTAKEN take a status of 0 or less as success, so a refusal must leave
        // a positive one.
        if (status <= 0) status = 1;
        CATERR("tifrd");
    };
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE) return notReadable(1880, {compression});
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // A missing photometric tag counts as 0, min-is-white, and so makes the image inverted below.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0;
    if (bits != 1 || samples != 1 || (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
        return notReadable(1890, {bits, samples, photometric});
    // The width limit leaves room to add 7 when rounding up to whole bytes without leaving int32.
    if (w == 0 || hgt == 0 || w > static_cast<uint32_t>(INT32_MAX - 7) || hgt > static_cast<uint32_t>(INT32_MAX))
        return refuse("The TIFF holds no rows", "Die TIFF-Datei enth\xE4lt keine Zeilen");
    t.width = static_cast<int32_t>(w);
    t.height = static_cast<int32_t>(hgt);
    t.inverted = photometric != PHOTOMETRIC_MINISBLACK;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation)) t.orientation = orientation;
    t.resolutionUnit = TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit) ? unit : 2;
    float xr = 0.0f, yr = 0.0f;
    t.xResolution = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) ? xr : 0.0f;
    t.yResolution = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr) ? yr : 0.0f;
    const bool tiled = TIFFIsTiled(tif) != 0;
    t.stripCount = static_cast<int32_t>(tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif));
    uint64_t* offsets = nullptr;
    if (TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) && offsets != nullptr &&
        t.stripCount > 0)
        t.stripPosition = static_cast<int32_t>(std::min<uint64_t>(offsets[0] + 1, INT32_MAX));
    // An uncompressed raster is never larger than its file.
    const uint64_t rasterBytes = static_cast<uint64_t>(t.rowBytes()) * hgt;
    if (rasterBytes > b.size()) return refuse("The TIFF is shorter than its image", "Die TIFF-Datei ist k\xFCrzer als ihr Bild");
    // The zero fill is needed by copyBits, which only sets single bits.
    t.raster.assign(static_cast<size_t>(rasterBytes), 0);
    if (!(tiled ? decodeTiles(tif, t) : decodeStrips(tif, t)))
        return refuse("The TIFF is shorter than its image", "Die TIFF-Datei ist k\xFCrzer als ihr Bild");
    clearPadding(t);
}

namespace {

// The values of a GeoTIFF tag of doubles (libtiff reads the tags it does
// not know as they stand): empty when the directory has none.
std::vector<double> doubles(::TIFF* tif, uint32_t tag) {
    uint32_t count = 0;
    double* values = nullptr;
    const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
    if (field == nullptr || TIFFFieldDataType(field) != TIFF_DOUBLE) return {};
    if (TIFFGetField(tif, tag, &count, &values) != 1 || values == nullptr) return {};
    // The values belong to the TIFF handle, so they are copied out; GEOTIFFWORLD uses them after
    // TIFFClose.
    return std::vector<double>(values, values + count);
}

// The raster type of the GeoKey directory: true for RasterPixelIsPoint
// (key 1025, value 2), whose tie point is a pixel's centre.
bool pixelIsPoint(::TIFF* tif) {
    uint32_t count = 0;
    uint16_t* keys = nullptr;
    const TIFFField* field = TIFFFindField(tif, 34735, TIFF_ANY);
    if (field == nullptr || TIFFFieldDataType(field) != TIFF_SHORT) return false;
    if (TIFFGetField(tif, 34735, &count, &keys) != 1 || keys == nullptr || count < 4) return false;
    // The directory opens with four shorts, the fourth being the number of keys; then come entries
    // of four: key, location, count, value. Location 0 means the value stands in the entry itself.
    // The shorts 1 1 0 1, 1025 0 1 2 give true.
    for (uint32_t k = 4; k + 3 < count && k / 4 <= keys[3]; k += 4)
        if (keys[k] == 1025 && keys[k + 1] == 0) return keys[k + 3] == 2;
    return false;
}

}  // namespace

bool GEOTIFFWORLD(std::string_view file, std::array<double, 6>& world) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    ::TIFF* tif = TIFFOpenExt(std::string(file).c_str(), "rm", options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return false;
    const std::vector<double> scale = doubles(tif, 33550), tie = doubles(tif, 33922), matrix = doubles(tif, 34264);
    // A tie point's raster position is a pixel's corner (area) or centre
    // (point); a world file names the centre of the first pixel.
    const double centre = pixelIsPoint(tif) ? 0.0 : 0.5;
    TIFFClose(tif);
    if (matrix.size() >= 16) {
        // x = a i + b j + d, y = e i + f j + h.
        const double a = matrix[0], b = matrix[1], d = matrix[3], e = matrix[4], f = matrix[5], h = matrix[7];
        // The order is that of a world file: x and y step per column, x and y step per row, then x
        // and y of the first pixel's centre. The matrix goes before scale and tie point when both
        // are there.
        world = {a, e, b, f, d + (a + b) * centre, h + (e + f) * centre};
        return true;
    }
    if (scale.size() >= 2 && tie.size() >= 6) {
        const double sx = scale[0], sy = scale[1];
        // Rows run down while y runs up, hence -sy. With scale 2, 2 and pixel 0, 0 tied to 1000,
        // 5000 by its corner, the result is 2, 0, 0, -2, 1001, 4999. Only the first tie point is
        // used.
        world = {sx, 0.0, 0.0, -sy, tie[3] - tie[0] * sx + sx * centre, tie[4] + tie[1] * sy - sy * centre};
        return true;
    }
    return false;
}

void countBits(const T_TIFF& t, int64_t& zeros, int64_t& ones) {
    ones = 0;
    for (uint8_t v : t.raster) ones += __builtin_popcount(v);  // padding bits are clear
    // The cast comes first so that the product is formed in 64 bits. 10 by 3 pixels with 12 ones
    // give 18 zeros.
    zeros = static_cast<int64_t>(t.width) * t.height - ones;
}

void COUNTBITS(T_TIFF& t) {
    int64_t zeros = 0, ones = 0;
    countBits(t, zeros, ones);
    // The question comes only for a min-is-white image with more ones than zeros. An empty raster
    // has 0 of both and returns here, before the division by their sum.
    if (!t.inverted || zeros >= ones) return;
    const bool en = english();
    char share[16];
    std::snprintf(share, sizeof share, "%5.1f", 100.0 * static_cast<double>(zeros) / static_cast<double>(zeros + ones));
    // The German literal is split after \xE4 because the "c" that follows is a hex digit and would
    // be read as part of the escape.
    const std::string lines[3] = {
        FIXEDTEXT::fit("Tiftolin", 40),
        FIXEDTEXT::fit(std::string(share) + (en ? " % of the area is background" : " % der Fl\xE4" "che ist Hintergrund"), 40),
        FIXEDTEXT::fit(en ? "Output TIFF invers?" : "Soll das TIFF invers dargestellt werden?", 40)};
    if (!TLV::GRWMESSG(lines, 3, 3)) t.inverted = false;
}

}  // namespace TIFFMOD
