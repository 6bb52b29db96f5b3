// The own raster: lines with both end points and cut at the edges without
// walking far outside, filled polygons by their pixel centres with their
// outline, ellipses, blocks copied and put back; and the PNG file, read back
// by libpng, with an earlier file kept when a new one cannot be written.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

#include "toolbox/platform/plt_raster.h"
#include "tests/support/test_folder.h"

namespace {

using PLATFORM::Pixel;
using PLATFORM::Raster;

constexpr Pixel kInk = PLATFORM::rgb(200, 10, 30);

// The pixels of the colour, as (x, y) pairs.
std::vector<std::pair<int32_t, int32_t>> inked(const Raster& r, Pixel colour = kInk) {
    std::vector<std::pair<int32_t, int32_t>> p;
    for (int32_t y = 0; y < r.height(); ++y)
        for (int32_t x = 0; x < r.width(); ++x)
            if (r.at(x, y) == colour) p.emplace_back(x, y);
    return p;
}

TEST(Raster, LinesJoinTheirEndPixels) {
    struct Case {
        int32_t x0, y0, x1, y1;
        int64_t pixels;
    };
    const Case cases[] = {
        {2, 3, 12, 3, 11},   // horizontal
        {4, 1, 4, 9, 9},     // vertical
        {0, 0, 7, 7, 8},     // diagonal
        {1, 1, 13, 5, 13},   // shallow: one pixel per column
        {3, 2, 6, 14, 13},   // steep: one pixel per row
        {9, 9, 9, 9, 1},     // a point
        {12, 8, 1, 2, 12},   // backwards
    };
    for (const auto& c : cases) {
        Raster r(16, 16);
        r.line(c.x0, c.y0, c.x1, c.y1, kInk);
        EXPECT_EQ(r.count(kInk), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_EQ(r.at(c.x0, c.y0), kInk);
        EXPECT_EQ(r.at(c.x1, c.y1), kInk);
        // Every pixel lies within half a pixel of the exact line across the
        // longer axis.
        const double dx = c.x1 - c.x0, dy = c.y1 - c.y0;
        for (const auto& [x, y] : inked(r)) {
            if (std::abs(dx) >= std::abs(dy) && dx != 0) {
                EXPECT_LE(std::abs(c.y0 + dy * (x - c.x0) / dx - y), 0.5 + 1e-9);
            } else if (dy != 0) {
                EXPECT_LE(std::abs(c.x0 + dx * (y - c.y0) / dy - x), 0.5 + 1e-9);
            }
        }
    }
}

TEST(Raster, LinesFarOutsideAreCutWithoutWalkingThem) {
    Raster r(64, 48);
    const auto start = std::chrono::steady_clock::now();
    r.line(-200000000, 10, 200000000, 10, kInk);            // through the raster
    r.line(-200000000, -5, 200000000, -5, kInk);            // above it
    r.line(PLATFORM::pixelOf(1e300), 0, PLATFORM::pixelOf(-1e300), 47, kInk);  // held to the limits
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.count(kInk, 0, 10, 63, 10), 64);
    EXPECT_EQ(PLATFORM::pixelOf(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Raster, FilledPolygonsCoverTheirPixelCentresAndOutline) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        int64_t pixels;
    };
    const Case cases[] = {
        // Centres 2.5..6.5 x 2.5..4.5 and the outline through pixels 2..7 x 2..5.
        {"rectangle", {2, 7, 7, 2}, {2, 2, 5, 5}, 24},
        // Half-pixel corners: exactly the 4 x 3 centres inside, the outline
        // on the same pixels.
        {"centred rectangle", {2.5, 6.5, 6.5, 2.5}, {3.5, 3.5, 6.5, 6.5}, 20},
        // Thinner than a pixel: the outline still shows it.
        {"sliver", {1.2, 9.8, 9.8, 1.2}, {4.1, 4.1, 4.3, 4.3}, 9},
        // A square with a square hole (even-odd): the ring only.
        {"ring", {0, 10, 10, 0, 0, 3, 3, 7, 7, 3, 3, 0}, {0, 0, 10, 10, 0, 3, 7, 7, 3, 3, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        Raster r(16, 16);
        r.fillPolygon(c.x, c.y, kInk);
        if (c.pixels > 0) {
            EXPECT_EQ(r.count(kInk), c.pixels) << c.what;
        }
    }
    // The hole of the ring stays empty inside, the ring is filled.
    Raster ring(16, 16);
    ring.fillPolygon(cases[3].x, cases[3].y, kInk);
    EXPECT_EQ(ring.count(kInk, 4, 4, 6, 6), 0);
    EXPECT_EQ(ring.at(1, 5), kInk);
    EXPECT_EQ(ring.at(8, 5), kInk);
    // A triangle: its area in pixels within its outline's reach.
    Raster tri(64, 64);
    const std::vector<double> tx = {4, 60, 4}, ty = {4, 4, 60};
    tri.fillPolygon(tx, ty, kInk);
    EXPECT_NEAR(static_cast<double>(tri.count(kInk)), 56.0 * 56.0 / 2.0, 60.0);
}

TEST(Raster, EllipsesFillTheirBoxAndBorderItsEdge) {
    Raster filled(32, 32), border(32, 32);
    filled.ellipse(5, 5, 25, 25, kInk, true);
    border.ellipse(25, 25, 5, 5, kInk, false);  // corners in any order
    const double area = 3.14159265 * 10.5 * 10.5;
    EXPECT_NEAR(static_cast<double>(filled.count(kInk)), area, 0.03 * area);
    // Symmetric, touching the box, and the border is part of the fill.
    for (const auto& [x, y] : inked(filled)) {
        EXPECT_EQ(filled.at(30 - x, y), kInk);
        EXPECT_EQ(filled.at(x, 30 - y), kInk);
    }
    EXPECT_EQ(filled.at(15, 5), kInk);
    EXPECT_EQ(filled.at(5, 15), kInk);
    EXPECT_EQ(filled.at(5, 5), 0u);
    for (const auto& [x, y] : inked(border)) EXPECT_EQ(filled.at(x, y), kInk);
    EXPECT_LT(border.count(kInk), filled.count(kInk) / 3);
    EXPECT_EQ(border.at(15, 15), 0u);
    // A box one pixel wide is a line.
    Raster thin(8, 8);
    thin.ellipse(3, 1, 3, 6, kInk, false);
    EXPECT_EQ(thin.count(kInk), 6);
}

TEST(Raster, BlocksAreCopiedAndPutBackCutToTheRaster) {
    Raster r(10, 8);
    r.fillRect(2, 2, 5, 4, kInk);
    int32_t columns = 0, rows = 0;
    const auto block = r.copy(1, 1, 6, 5, columns, rows);
    EXPECT_EQ(columns, 6);
    EXPECT_EQ(rows, 5);
    r.fill(0);
    r.paste(1, 1, block, columns, rows);
    EXPECT_EQ(r.count(kInk), 12);
    EXPECT_EQ(r.at(2, 2), kInk);
    // Cut at the edges: a block reaching out is shortened, one put partly
    // outside loses what falls outside.
    const auto edge = r.copy(8, 6, 20, 20, columns, rows);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(edge.size(), 4u);
    Raster small(4, 4);
    small.paste(2, 2, block, 6, 5);
    EXPECT_EQ(small.count(kInk), small.count(kInk, 2, 2, 3, 3));
    r.paste(0, 0, block, 7, 5);  // too few pixels for its size: nothing
    EXPECT_EQ(r.count(kInk), 12);
}

// Reads a PNG file with libpng into a raster.
bool readPng(const std::string& path, Raster& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
    out.resize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const png_byte* p = &buffer[(y * image.width + x) * 3];
            out.set(static_cast<int32_t>(x), static_cast<int32_t>(y), PLATFORM::rgb(p[0], p[1], p[2]));
        }
    return true;
}

TEST(Raster, PngFilesReadBackPixelForPixel) {
    TestFolder folder("rasterpng");
    Raster r(37, 23, PLATFORM::rgb(255, 255, 255));
    r.line(0, 0, 36, 22, kInk);
    r.ellipse(10, 3, 30, 19, PLATFORM::rgb(0, 0, 255), true);
    r.set(36, 0, PLATFORM::rgb(1, 2, 3));
    const std::string file = folder.file("picture.png");
    ASSERT_TRUE(r.writePng(file));
    Raster back;
    ASSERT_TRUE(readPng(file, back));
    EXPECT_EQ(back, r);

    // A file that cannot be written leaves the earlier one whole.
    const std::string before = fileContent(file);
    std::filesystem::create_directories(folder.file("sub"));
    EXPECT_FALSE(r.writePng(folder.file("missing/picture.png")));
    EXPECT_FALSE(Raster().writePng(file));
    EXPECT_EQ(fileContent(file), before);
}

}  // namespace
