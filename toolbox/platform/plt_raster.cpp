/*
 * Draws points, lines, polygons and ellipses into a row-by-row pixel array and packs that array
 * into a PNG file. Shapes with continuous coordinates pass through pixelOf or are sampled at pixel
 * centres. Each drawing method clips for itself: some cut their loops to the raster and write rows
 * directly, others rely on set, which ignores pixels outside. pixels_ must hold width_ times
 * height_ entries at all times, and resize is the one place that changes the three together.
 */
#include "plt_raster.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/safefile.h"

namespace PLATFORM {

namespace {

// Pixel coordinates are held within +-2^28, so that the products of the
// line walk stay within 64 bits.
constexpr double kLimit = 268435456.0;

// Expects lo <= hi; fillPolygon ensures this by returning early when the width or height is 0.
int64_t clampWide(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// Clamps before the cast, since converting a double outside the range of int32_t is undefined.
// floor, unlike a plain cast, sends -0.5 to pixel -1, so points just left of or above the raster
// do not land in column or row 0.
int32_t pixelOf(double coordinate) {
    if (!(coordinate == coordinate)) return 0;  // not a number
    const double c = std::clamp(coordinate, -kLimit, kLimit);
    return static_cast<int32_t>(std::floor(c));
}

Raster::Raster(int32_t width, int32_t height, Pixel fill) {
    resize(width, height, fill);
}

Pixel Raster::at(int32_t x, int32_t y) const {
    if (!inside(x, y)) return 0;
    // Both factors are widened before multiplying, so the index cannot overflow int32_t on a large
    // raster.
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Raster::resize(int32_t width, int32_t height, Pixel fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

void Raster::fill(Pixel colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Raster::set(int32_t x, int32_t y, Pixel colour) {
    if (inside(x, y)) pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

// Sorts the corners, then cuts them to the raster: (5, -3) and (2, 1) fill columns 2 to 5 and rows
// 0 to 1. A rectangle wholly outside gives an end below its start, so the loops do nothing.
void Raster::fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour) {
    const int32_t xa = std::max(std::min(x0, x1), 0), xb = std::min(std::max(x0, x1), width_ - 1);
    const int32_t ya = std::max(std::min(y0, y1), 0), yb = std::min(std::max(y0, y1), height_ - 1);
    for (int32_t y = ya; y <= yb; ++y) {
        Pixel* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int32_t x = xa; x <= xb; ++x) row[x] = colour;
    }
}

void Raster::line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour) {
    if (width_ == 0 || height_ == 0) return;
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    // Along the major axis one pixel per step k = 0..steps; across it the
    // offset rounded from the exact line, halves away from the start.
    const int64_t steps = xMajor ? adx : ady;
    // From here on the walk is written once in terms of a major and a minor axis; x and y are told
    // apart again only when the pixel is set.
    const int64_t minor = xMajor ? ady : adx;
    const int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
    const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorSize = xMajor ? width_ : height_, minorSize = xMajor ? height_ : width_;
    // The steps whose major coordinate lies on the raster.
    int64_t kFirst = 0, kLast = steps;
    // Clipping narrows the range of k and leaves the end points alone, so the visible pixels are
    // the same as those of the uncut line. With majorStart = -5 going up on a raster 10 wide, k
    // runs from 5 to at most 14.
    if (majorSign > 0) {
        kFirst = std::max<int64_t>(kFirst, -majorStart);
        kLast = std::min<int64_t>(kLast, majorSize - 1 - majorStart);
    } else {
        kFirst = std::max<int64_t>(kFirst, majorStart - (majorSize - 1));
        kLast = std::min<int64_t>(kLast, majorStart);
    }
    for (int64_t k = kFirst; k <= kLast; ++k) {
        // Rounds k * minor / steps in whole numbers. From (0, 0) to (4, 2) the offsets are 0, 1,
        // 1, 2, 2. As halves round away from the start, the same line drawn from (4, 2) passes
        // through other pixels at x = 1 and x = 3. A single point has steps 0 and must not reach
        // the division.
        const int64_t offset = steps == 0 ? 0 : (2 * k * minor + steps) / (2 * steps);
        const int64_t m = minorStart + minorSign * offset;
        // Skips without ending the loop, because a slanting line may enter the raster at a later
        // step.
        if (m < 0 || m >= minorSize) continue;
        const int64_t M = majorStart + majorSign * k;
        if (xMajor) {
            set(static_cast<int32_t>(M), static_cast<int32_t>(m), colour);
        } else {
            set(static_cast<int32_t>(m), static_cast<int32_t>(M), colour);
        }
    }
}

void Raster::polygonOutline(std::span<const double> px, std::span<const double> py, Pixel colour) {
    // Surplus entries in the longer list are ignored. A single point is joined to itself and sets
    // one pixel.
    const size_t n = std::min(px.size(), py.size());
    if (n == 0) return;
    for (size_t k = 0; k < n; ++k) {
        const size_t next = k + 1 == n ? 0 : k + 1;
        line(pixelOf(px[k]), pixelOf(py[k]), pixelOf(px[next]), pixelOf(py[next]), colour);
    }
}

void Raster::fillPolygon(std::span<const double> px, std::span<const double> py, Pixel colour) {
    const size_t n = std::min(px.size(), py.size());
    if (n == 0 || width_ == 0 || height_ == 0) return;
    double ymin = kLimit, ymax = -kLimit;
    for (size_t k = 0; k < n; ++k) {
        const double y = std::clamp(py[k], -kLimit, kLimit);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const int64_t jFirst = clampWide(static_cast<int64_t>(std::floor(ymin)), 0, height_ - 1);
    const int64_t jLast = clampWide(static_cast<int64_t>(std::ceil(ymax)), 0, height_ - 1);
    // Kept between calls to save allocations, one per thread; it is cleared for every row.
    thread_local std::vector<double> crossings;
    for (int64_t j = jFirst; j <= jLast; ++j) {
        const double y = static_cast<double>(j) + 0.5;
        crossings.clear();
        for (size_t k = 0; k < n; ++k) {
            const size_t next = k + 1 == n ? 0 : k + 1;
            const double ya = std::clamp(py[k], -kLimit, kLimit), yb = std::clamp(py[next], -kLimit, kLimit);
            // Each edge includes its upper end and excludes its lower one, so a corner exactly on
            // the sampling line is not counted twice where two edges run on through it. Horizontal
            // edges never match, which keeps yb - ya from being 0 in the division.
            if ((ya <= y && y < yb) || (yb <= y && y < ya)) {
                const double xa = std::clamp(px[k], -kLimit, kLimit), xb = std::clamp(px[next], -kLimit, kLimit);
                crossings.push_back(xa + (y - ya) * (xb - xa) / (yb - ya));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        Pixel* row = pixels_.data() + static_cast<size_t>(j) * static_cast<size_t>(width_);
        for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
            // Pixels whose centre i + 0.5 lies in [xa, xb).
            const int64_t first = clampWide(static_cast<int64_t>(std::ceil(crossings[c] - 0.5)), 0, width_);
            // Crossings at 1.0 and 3.0 give first = 1 and last = 2, the pixels with centres 1.5
            // and 2.5. The limits differ on purpose: a span left of the raster ends at -1 and one
            // right of it starts at width_, so both come out empty.
            const int64_t last = clampWide(static_cast<int64_t>(std::ceil(crossings[c + 1] - 0.5)) - 1, -1, width_ - 1);
            for (int64_t i = first; i <= last; ++i) row[i] = colour;
        }
    }
    polygonOutline(px, py, colour);
}

void Raster::ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour, bool filled) {
    const int64_t xa = std::min(x0, x1), xb = std::max(x0, x1), ya = std::min(y0, y1), yb = std::max(y0, y1);
    // Centre and half axes are measured over whole pixels, hence the + 1. Columns 0 to 3 give cx =
    // 2 and a = 2, and a = 0.5 is the smallest possible, so in never divides by 0.
    const double cx = static_cast<double>(xa + xb + 1) / 2.0, cy = static_cast<double>(ya + yb + 1) / 2.0;
    const double a = static_cast<double>(xb - xa + 1) / 2.0, b = static_cast<double>(yb - ya + 1) / 2.0;
    auto in = [&](int64_t i, int64_t j) {
        if (i < xa || i > xb || j < ya || j > yb) return false;
        const double u = (static_cast<double>(i) + 0.5 - cx) / a, v = (static_cast<double>(j) + 0.5 - cy) / b;
        return u * u + v * v <= 1.0;
    };
    // Only the loops are cut to the raster; in still tests against the full rectangle, so no false
    // border appears where the raster's edge cuts the ellipse.
    const int64_t iFirst = std::max<int64_t>(xa, 0), iLast = std::min<int64_t>(xb, width_ - 1);
    const int64_t jFirst = std::max<int64_t>(ya, 0), jLast = std::min<int64_t>(yb, height_ - 1);
    for (int64_t j = jFirst; j <= jLast; ++j) {
        for (int64_t i = iFirst; i <= iLast; ++i) {
            if (!in(i, j)) continue;
            if (filled || !in(i - 1, j) || !in(i + 1, j) || !in(i, j - 1) || !in(i, j + 1))
                set(static_cast<int32_t>(i), static_cast<int32_t>(j), colour);
        }
    }
}

std::vector<Pixel> Raster::copy(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& columns,
                                int32_t& rows) const {
    const int32_t xa = std::max(std::min(x0, x1), 0), xb = std::min(std::max(x0, x1), width_ - 1);
    const int32_t ya = std::max(std::min(y0, y1), 0), yb = std::min(std::max(y0, y1), height_ - 1);
    // Set before the early return, so an empty block always comes with size 0 by 0.
    columns = rows = 0;
    std::vector<Pixel> block;
    if (xa > xb || ya > yb) return block;
    columns = xb - xa + 1;
    rows = yb - ya + 1;
    block.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t y = ya; y <= yb; ++y)
        for (int32_t x = xa; x <= xb; ++x) block.push_back(at(x, y));
    return block;
}

void Raster::paste(int32_t x, int32_t y, std::span<const Pixel> block, int32_t columns, int32_t rows) {
    // A block with too few pixels is refused whole, not pasted in part; surplus pixels are
    // ignored.
    if (columns <= 0 || rows <= 0 || block.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows)) return;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            set(x + c, y + r, block[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)]);
}

int64_t Raster::count(Pixel colour) const {
    return std::count(pixels_.begin(), pixels_.end(), colour);
}

int64_t Raster::count(Pixel colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int64_t n = 0;
    for (int32_t y = std::max(std::min(y0, y1), 0); y <= std::min(std::max(y0, y1), height_ - 1); ++y)
        for (int32_t x = std::max(std::min(x0, x1), 0); x <= std::min(std::max(x0, x1), width_ - 1); ++x)
            if (at(x, y) == colour) ++n;
    return n;
}

namespace {

// Most significant byte first, as PNG requires: 640 becomes 00 00 02 80.
void put32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>((v >> 24) & 0xFF));
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

// One chunk: length, type, data and the CRC of type and data.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Marks the place after the length field, which PNG leaves out of the CRC.
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool Raster::writePng(std::string_view path) const {
    // PNG does not allow a width or height of 0, so an empty raster is reported as a failure.
    if (width_ <= 0 || height_ <= 0) return false;
    // Scan lines, each led by filter type 0 (none).
    std::string scan;
    scan.reserve(static_cast<size_t>(height_) * (static_cast<size_t>(width_) * 3 + 1));
    for (int32_t y = 0; y < height_; ++y) {
        scan.push_back(0);
        for (int32_t x = 0; x < width_; ++x) {
            const Pixel p = at(x, y);
            scan.push_back(static_cast<char>(red(p)));
            scan.push_back(static_cast<char>(green(p)));
            scan.push_back(static_cast<char>(blue(p)));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(scan.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(scan.data()),
                  static_cast<uLong>(scan.size()), 6) != Z_OK)
        return false;
    // compress2 has replaced packedSize by the real length; without this cut the unused rest of
    // the buffer would end up in the IDAT chunk.
    packed.resize(packedSize);

    std::string file("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<uint32_t>(width_));
    put32(header, static_cast<uint32_t>(height_));
    header.push_back(8);  // bits per sample
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", std::string());
    return SAFEFILE::writeFile(path, file);
}

}  // namespace PLATFORM
