// The tool box's own software raster: the picture of the graphics window,
// drawn here pixel by pixel whatever shows it (the interactive window copies
// it to the screen, the headless window writes it to a PNG file), so that
// both show exactly the same pixels.
//
// A raster is width x height pixels, each 0x00RRGGBB; pixel (0, 0) is the
// top left corner, x grows to the right and y downwards. Drawing outside the
// raster is cut off; nothing is ever written past its edges.
//
// Pixel coordinates of points are continuous: the pixel (i, j) covers
// [i, i + 1) x [j, j + 1), and a point (px, py) lies in the pixel
// (floor(px), floor(py)). Lines join the pixels of their end points (both
// included); a filled polygon covers the pixels whose centres lie inside it
// (even-odd rule) together with its outline, so that a polygon thinner than
// a pixel still shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PLATFORM {

using Pixel = uint32_t;

constexpr Pixel rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) | (blue & 0xFFu);
}
constexpr uint32_t red(Pixel p) { return (p >> 16) & 0xFFu; }
constexpr uint32_t green(Pixel p) { return (p >> 8) & 0xFFu; }
constexpr uint32_t blue(Pixel p) { return p & 0xFFu; }

// The pixel of a continuous coordinate; values far outside any raster are
// held to +-2^30 so that the conversion stays defined.
int32_t pixelOf(double coordinate);

class Raster {
  public:
    Raster() = default;
    Raster(int32_t width, int32_t height, Pixel fill = 0);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The pixel (0 outside the raster).
    Pixel at(int32_t x, int32_t y) const;
    const std::vector<Pixel>& pixels() const { return pixels_; }

    // A new size, every pixel in the colour (negative sizes count as 0).
    void resize(int32_t width, int32_t height, Pixel fill = 0);
    void fill(Pixel colour);
    void set(int32_t x, int32_t y, Pixel colour);
    // The rectangle between the two corners, both included, in any order.
    void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour);
    // A line of one pixel width from pixel (x0, y0) to pixel (x1, y1), both
    // included: along the longer axis one pixel per step, across it the
    // pixel nearest to the exact line (halves towards the end point's side
    // of the first pixel). Parts outside the raster are skipped without
    // walking them.
    void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour);
    // The closed outline through the pixels of the points.
    void polygonOutline(std::span<const double> px, std::span<const double> py, Pixel colour);
    // The filled polygon of the points (continuous pixel coordinates; the
    // last point joins the first): pixel centres inside by the even-odd
    // rule, and the outline.
    void fillPolygon(std::span<const double> px, std::span<const double> py, Pixel colour);
    // The ellipse inscribed in the pixel rectangle between the two corners
    // (both included): filled, the pixels whose centres lie in it; its
    // border, those of them with a neighbour (left, right, above, below)
    // outside it. A rectangle one pixel wide or high is a line.
    void ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Pixel colour, bool filled);
    // The pixels of the rectangle between the two corners (both included,
    // cut to the raster), row by row; empty when nothing of it lies inside.
    // columns and rows receive its size.
    std::vector<Pixel> copy(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& columns, int32_t& rows) const;
    // Puts a block of columns x rows pixels with its top left corner at
    // (x, y), replacing what was there; what falls outside is cut off.
    void paste(int32_t x, int32_t y, std::span<const Pixel> block, int32_t columns, int32_t rows);

    // The number of pixels of exactly that colour.
    int64_t count(Pixel colour) const;
    // The number of pixels of that colour in the rectangle (both corners
    // included).
    int64_t count(Pixel colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    // Writes the raster as an 8-bit RGB PNG file in one piece (written under
    // a temporary name beside it and renamed into place). False when it
    // could not be written; an earlier file of that name then stays.
    bool writePng(std::string_view path) const;

    friend bool operator==(const Raster&, const Raster&) = default;

  private:
    int32_t width_ = 0, height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace PLATFORM
