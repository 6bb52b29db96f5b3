// Draws the heads of one layer of a saved run as a PNG picture: every
// finite volume of the layer a rectangle coloured by its head (the global
// grid first, the magnifier's smaller cells over it), dark lines where the
// head crosses a multiple of the contour interval, the wells and the
// observation wells of the project marked, and a colour bar with its heads
// in metres. The heads and the grid come from the run's saved array files
// ("h_<date>" and "topology" in the save folder), read by the engine's own
// array file reader; the wells' and observation wells' places from the
// project's tables.
//
//   example_picture <project folder> <heads file> <layer> <picture.png>
//
// make example-picture draws the lower aquifer of the example on 1 July
// 2020 (example/heads_lower_aquifer_20200701.png).
#include <png.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/console.h"
#include "foundation/store/memory.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
};

class Image {
  public:
    Image(int width, int height) : w_(width), h_(height), pixels_(static_cast<size_t>(width * height), Rgb{255, 255, 255}) {}
    int width() const { return w_; }
    int height() const { return h_; }
    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[static_cast<size_t>(y * w_ + x)] = c;
    }
    Rgb get(int x, int y) const { return pixels_[static_cast<size_t>(y * w_ + x)]; }
    void box(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
    bool write(const fs::path& file) const {
        std::FILE* out = std::fopen(file.string().c_str(), "wb");
        if (out == nullptr) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        bool ok = png != nullptr && info != nullptr;
        if (ok && setjmp(png_jmpbuf(png))) ok = false;
        if (ok) {
            png_init_io(png, out);
            png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            std::vector<unsigned char> row(static_cast<size_t>(3 * w_));
            for (int y = 0; y < h_; ++y) {
                for (int x = 0; x < w_; ++x) {
                    const Rgb c = get(x, y);
                    row[static_cast<size_t>(3 * x)] = c.r;
                    row[static_cast<size_t>(3 * x + 1)] = c.g;
                    row[static_cast<size_t>(3 * x + 2)] = c.b;
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
        return std::fclose(out) == 0 && ok;
    }

  private:
    int w_, h_;
    std::vector<Rgb> pixels_;
};

// A blue-to-yellow colour scale (low heads dark blue, high heads yellow).
Rgb colour(double t) {
    static constexpr std::array<std::array<double, 3>, 5> kStops = {
        {{0.27, 0.00, 0.33}, {0.23, 0.32, 0.55}, {0.13, 0.57, 0.55}, {0.37, 0.79, 0.38}, {0.99, 0.91, 0.14}}};
    t = std::clamp(t, 0.0, 1.0) * (kStops.size() - 1);
    const size_t k = std::min(static_cast<size_t>(t), kStops.size() - 2);
    const double f = t - static_cast<double>(k);
    auto mix = [&](size_t c) {
        return static_cast<unsigned char>(std::lround(255.0 * (kStops[k][c] + f * (kStops[k + 1][c] - kStops[k][c]))));
    };
    return {mix(0), mix(1), mix(2)};
}

// Digits, point, minus and "m" of a 3 x 5 pixel font, drawn at scale s.
void text(Image& image, int x, int y, const std::string& s, int scale, Rgb c) {
    static const std::array<const char*, 13> kGlyphs = {
        "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
        "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111",
        "000000000000010", "000000111000000", "000000111111101"};
    for (char ch : s) {
        int g = -1;
        if (ch >= '0' && ch <= '9') g = ch - '0';
        if (ch == '.') g = 10;
        if (ch == '-') g = 11;
        if (ch == 'm') g = 12;
        if (g >= 0)
            for (int r = 0; r < 5; ++r)
                for (int q = 0; q < 3; ++q)
                    if (kGlyphs[static_cast<size_t>(g)][r * 3 + q] == '1')
                        image.box(x + q * scale, y + r * scale, x + q * scale + scale - 1, y + r * scale + scale - 1, c);
        x += 4 * scale;
    }
}

// A named array of reals loaded from an array file of the save folder.
bool load(const fs::path& file, std::vector<float>& values) {
    std::string name;
    int32_t status = 0;
    MEMIN(name, file.string(), status);
    if (status != 0) return false;
    const int32_t index = MEMNR(name);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0 || length != 4) return false;
    int64_t n = d1;
    for (int32_t d : {d2, d3, d4})
        if (d > 0) n *= d;
    values.assign(static_cast<size_t>(n), 0.0f);
    MEMRDR(index, values, status);
    MEMDEL(index, status);
    return status == 0;
}

// The points of a table with the fields X and Y (shapelib reads it).
std::vector<std::array<double, 2>> points(const fs::path& table) {
    std::vector<std::array<double, 2>> p;
    DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
    if (dbf == nullptr) return p;
    const int x = DBFGetFieldIndex(dbf, "X"), y = DBFGetFieldIndex(dbf, "Y");
    for (int r = 0; x >= 0 && y >= 0 && r < DBFGetRecordCount(dbf); ++r)
        p.push_back({DBFReadDoubleAttribute(dbf, r, x), DBFReadDoubleAttribute(dbf, r, y)});
    DBFClose(dbf);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: example_picture <project folder> <heads file> <layer> <picture.png>\n");
        return 2;
    }
    const fs::path project = argv[1];
    const fs::path save = project / "save";
    const int layer = std::atoi(argv[3]);
    std::ostringstream sink;
    CONSOLE::redirect(nullptr, &sink);
    int32_t words = 0, status = 0;
    AREAOD(64, words, status);
    if (status == 0) MEMOPN(words, status);
    std::vector<float> heads, topology;
    if (status != 0 || !load(save / argv[2], heads) || !load(save / "topology", topology) ||
        topology.size() != 14 * heads.size()) {
        std::fprintf(stderr, "example_picture: the saved heads or grid of %s cannot be read\n%s", save.c_str(),
                     sink.str().c_str());
        return 1;
    }

    // The volumes of the layer: magnifier number, centre, widths, head.
    struct Volume {
        int magnifier;
        double x, y, dx, dy, h;
    };
    std::vector<Volume> volumes;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, low = 1e300, high = -1e300;
    for (size_t v = 0; v < heads.size(); ++v) {
        const float* t = &topology[14 * v];
        if (static_cast<int>(t[3]) != layer || t[0] < 0.0f) continue;
        const Volume vol{static_cast<int>(t[0]), t[4], t[5], t[7], t[8], heads[v]};
        volumes.push_back(vol);
        x0 = std::min(x0, vol.x - vol.dx / 2);
        x1 = std::max(x1, vol.x + vol.dx / 2);
        y0 = std::min(y0, vol.y - vol.dy / 2);
        y1 = std::max(y1, vol.y + vol.dy / 2);
        if (vol.h > -1e30) {
            low = std::min(low, vol.h);
            high = std::max(high, vol.h);
        }
    }
    if (volumes.empty() || !(high > low)) {
        std::fprintf(stderr, "example_picture: layer %d holds no heads\n", layer);
        return 1;
    }
    // The scale: whole quarter metres around the heads.
    low = std::floor(low * 4.0) / 4.0;
    high = std::ceil(high * 4.0) / 4.0;
    const double contour = 0.25;

    // The map: 600 pixels across the grid's longer side.
    const int size = 600, margin = 20;
    const double metres = std::max(x1 - x0, y1 - y0) / size;
    const int mapW = static_cast<int>(std::lround((x1 - x0) / metres)), mapH = static_cast<int>(std::lround((y1 - y0) / metres));
    Image image(mapW + 2 * margin + 110, mapH + 2 * margin);
    std::vector<double> field(static_cast<size_t>(mapW * mapH), -1e38);
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const Volume& a, const Volume& b) { return a.magnifier < b.magnifier; });
    for (const Volume& v : volumes) {
        const int px0 = static_cast<int>(std::lround((v.x - v.dx / 2 - x0) / metres));
        const int px1 = static_cast<int>(std::lround((v.x + v.dx / 2 - x0) / metres));
        const int py0 = static_cast<int>(std::lround((y1 - (v.y + v.dy / 2)) / metres));
        const int py1 = static_cast<int>(std::lround((y1 - (v.y - v.dy / 2)) / metres));
        for (int y = std::max(py0, 0); y < std::min(py1, mapH); ++y)
            for (int x = std::max(px0, 0); x < std::min(px1, mapW); ++x) field[static_cast<size_t>(y * mapW + x)] = v.h;
    }
    auto level = [&](double h) { return static_cast<int>(std::floor(h / contour)); };
    for (int y = 0; y < mapH; ++y) {
        for (int x = 0; x < mapW; ++x) {
            const double h = field[static_cast<size_t>(y * mapW + x)];
            Rgb c = h > -1e30 ? colour((h - low) / (high - low)) : Rgb{200, 200, 200};
            // A contour line where the head crosses a multiple of the
            // interval towards the right or the lower neighbour.
            const bool line = h > -1e30 && ((x + 1 < mapW && level(field[static_cast<size_t>(y * mapW + x + 1)]) != level(h)) ||
                                            (y + 1 < mapH && level(field[static_cast<size_t>((y + 1) * mapW + x)]) != level(h)));
            if (line) c = {40, 40, 40};
            image.set(margin + x, margin + y, c);
        }
    }
    // The frame, the wells (black discs) and the observation wells (white
    // squares) of the project.
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    for (int x = margin - 1; x <= margin + mapW; ++x) {
        image.set(x, margin - 1, black);
        image.set(x, margin + mapH, black);
    }
    for (int y = margin - 1; y <= margin + mapH; ++y) {
        image.set(margin - 1, y, black);
        image.set(margin + mapW, y, black);
    }
    auto pixel = [&](const std::array<double, 2>& p, int& px, int& py) {
        px = margin + static_cast<int>(std::lround((p[0] - x0) / metres));
        py = margin + static_cast<int>(std::lround((y1 - p[1]) / metres));
    };
    const fs::path data = project / "talveron" / "example" / "data";
    for (const auto& p : points(data / "exambrun.dbf")) {
        int px = 0, py = 0;
        pixel(p, px, py);
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (dx * dx + dy * dy <= 16) image.set(px + dx, py + dy, dx * dx + dy * dy <= 6 ? black : white);
    }
    for (const auto& p : points(data / "exampest.dbf")) {
        int px = 0, py = 0;
        pixel(p, px, py);
        image.box(px - 4, py - 4, px + 4, py + 4, black);
        image.box(px - 3, py - 3, px + 3, py + 3, white);
    }
    // The colour bar with its heads, every metre.
    const int barX = margin + mapW + 20, barW = 20;
    for (int y = 0; y < mapH; ++y) {
        const double h = high - (high - low) * y / (mapH - 1);
        image.box(barX, margin + y, barX + barW - 1, margin + y, colour((h - low) / (high - low)));
        if (level(h) != level(high - (high - low) * (y + 1) / (mapH - 1)) && y + 1 < mapH)
            image.box(barX, margin + y, barX + barW - 1, margin + y, {40, 40, 40});
    }
    for (double h = std::ceil(low); h <= high; h += 1.0) {
        const int y = margin + static_cast<int>(std::lround((high - h) / (high - low) * (mapH - 1)));
        image.box(barX + barW, y, barX + barW + 4, y, black);
        char label[16];
        std::snprintf(label, sizeof label, "%.0fm", h);
        text(image, barX + barW + 8, y - 5, label, 2, black);
    }
    if (!image.write(argv[4])) {
        std::fprintf(stderr, "example_picture: %s cannot be written\n", argv[4]);
        return 1;
    }
    std::printf("%s: heads of layer %d from %.2f m to %.2f m, contours every %.2f m\n", argv[4], layer, low, high,
                contour);
    return 0;
}
