// The contour grid: the model extent, the sampling of the grid at a point
// and its three raster exports.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "caterror.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "isolines.h"
#include "safefile.h"
#include "utilit90.h"

namespace {

constexpr float kNoData = -9999.0f;

// Rounds half away from zero.
int64_t nearest(double v) {
    return static_cast<int64_t>(std::llround(v));
}

// Shows GEOISOL 30 with the name (its first or last 64 characters), adds
// the routine to the traceback and sets the status.
void writeFailed(std::string_view section, std::string_view file, bool last, std::string_view routine,
                 int32_t& status) {
    std::string name = FIXEDTEXT::trimRight(file);
    if (last && name.size() > 64) name = name.substr(name.size() - 64);
    CatValues v;
    v.a(name, 64);
    CATMESS(section, 30, v, status);
    if (status <= 0) status = 4;
    CATERR(routine);
}

// The progress of an export before row r of rows (0 before the first).
void progress(int64_t r, int64_t rows) {
    GEOWORK("Griding", r == 0 ? 0.0f : 0.1f + static_cast<float>((100 * r) / std::max<int64_t>(rows, 1)));
}

// A text export written beside its file and put in place when complete.
class TextExport {
  public:
    explicit TextExport(std::string_view file) { ok_ = SAFEFILE::begin(FIXEDTEXT::trimRight(file), true, r_); }
    ~TextExport() { SAFEFILE::discard(r_); }
    bool ok() const { return ok_; }
    void line(const std::string& text) {
        if (!ok_) return;
        std::FILE* f = UNITS::handle(r_.unit);
        if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputc('\n', f) == EOF)
            ok_ = false;
    }
    void bytes(const void* data, size_t n) {
        if (!ok_) return;
        std::FILE* f = UNITS::handle(r_.unit);
        if (f == nullptr || std::fwrite(data, 1, n, f) != n) ok_ = false;
    }
    bool commit() { return ok_ && SAFEFILE::commit(r_); }

  private:
    SAFEFILE::Replacement r_;
    bool ok_ = false;
};

// A number in a printf form, right-aligned in the width, or whole when it
// needs more room (a coordinate of more digits than the field holds is
// never written as asterisks).
std::string fitted(const char* format, double value, int width) {
    char text[64];
    std::snprintf(text, sizeof text, format, width, value);
    return text;
}

// The header line of the ArcView grid: keyword from column 1, the number
// left-justified from column 15.
std::string headerLine(std::string_view key, const std::string& number) {
    std::string line = FIXEDTEXT::fit(key, 14);
    line += FIXEDTEXT::trimLeft(number);
    return FIXEDTEXT::trimRight(line);
}

// The regular raster of the ArcView and binary grids.
struct Raster {
    int64_t ncols = 0, nrows = 0;
    double dx = 0.0, dy = 0.0;
};
Raster cellRaster(std::span<const double> gx, std::span<const double> gy, double cellSize) {
    Raster r;
    const double ex = gx.back() - gx.front(), ey = gy.back() - gy.front();
    // A cell size larger than twice the extent still gives one cell.
    r.ncols = std::max<int64_t>(nearest(ex / cellSize), 1);
    r.nrows = std::max<int64_t>(nearest(ey / cellSize), 1);
    r.dx = ex / static_cast<double>(r.ncols);
    r.dy = ey / static_cast<double>(r.nrows);
    return r;
}

bool usableGrid(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes) {
    return gx.size() >= 2 && gy.size() >= 2 && nodes.size() >= gx.size() * gy.size();
}

}  // namespace

bool sampleContourGrid(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes,
                       double x, double y, float& value) {
    int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    ISOGSU(gx, gy, x, y, i1, i2, j1, j2);
    if (i1 == 0 || j1 == 0) return false;
    const size_t nx = gx.size();
    auto at = [&](int32_t i, int32_t j) { return nodes[static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1)]; };
    const float z11 = at(i1, j1), z21 = at(i2, j1), z22 = at(i2, j2), z12 = at(i1, j2);
    for (float z : {z11, z21, z22, z12})
        if (!(std::fabs(z) < CONTOUR::kNoValueBound)) return false;
    const double ya = gy[static_cast<size_t>(j1 - 1)], yb = gy[static_cast<size_t>(j2 - 1)];
    const double xa = gx[static_cast<size_t>(i1 - 1)], xb = gx[static_cast<size_t>(i2 - 1)];
    const double fy = yb != ya ? (y - ya) / (yb - ya) : 0.0;
    const double fx = xb != xa ? (x - xa) / (xb - xa) : 0.0;
    const float a = static_cast<float>(z11 + fy * (static_cast<double>(z12) - z11));
    const float b = static_cast<float>(z21 + fy * (static_cast<double>(z22) - z21));
    value = static_cast<float>(a + fx * (static_cast<double>(b) - a));
    return true;
}

void ISOMAX(std::span<const float> topology, int32_t& maxRefinement, int32_t& maxColumn, int32_t& maxRow,
            int32_t& maxLayer, double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    status = 0;
    maxRefinement = maxColumn = maxRow = maxLayer = 0;
    xmin = ymin = 1e38;
    xmax = ymax = -1e38;
    const size_t n = topology.size() / 14;
    for (size_t e = 0; e < n; ++e) {
        const float* t = &topology[14 * e];
        xmin = std::min(xmin, t[4] - static_cast<double>(t[7]) / 2.0);
        xmax = std::max(xmax, t[4] + static_cast<double>(t[7]) / 2.0);
        ymin = std::min(ymin, t[5] - static_cast<double>(t[8]) / 2.0);
        ymax = std::max(ymax, t[5] + static_cast<double>(t[8]) / 2.0);
        maxRefinement = std::max(maxRefinement, static_cast<int32_t>(std::lround(t[0])));
        if (t[0] >= 0.0f) {
            maxColumn = std::max(maxColumn, static_cast<int32_t>(std::lround(t[1])));
            maxRow = std::max(maxRow, static_cast<int32_t>(std::lround(t[2])));
            maxLayer = std::max(maxLayer, static_cast<int32_t>(std::lround(t[3])));
        }
    }
}

void ISOGRDA(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, double cellSize, int32_t& status) {
    status = 0;
    if (!usableGrid(gx, gy, nodes) || !(cellSize > 0.0)) return writeFailed("GEOISOL", file, false, "isogrda", status);
    const Raster r = cellRaster(gx, gy, cellSize);
    TextExport out(file);
    if (!out.ok()) return writeFailed("GEOISOL", file, false, "isogrda", status);
    out.line(headerLine("ncols", std::to_string(r.ncols)));
    out.line(headerLine("nrows", std::to_string(r.nrows)));
    out.line(headerLine("xllcorner", fitted("%*.3f", gx.front(), 11)));
    out.line(headerLine("yllcorner", fitted("%*.3f", gy.front(), 11)));
    out.line(headerLine("cellsize", fitted("%*.3f", r.dx, 11)));
    out.line("NODATA_value  -9999");
    progress(0, r.nrows);
    std::string row, label;
    for (int64_t k = 1; k <= r.nrows; ++k) {
        progress(k, r.nrows);
        const double y = gy.front() + (static_cast<double>(r.nrows - k) + 0.5) * r.dy;
        row.clear();
        for (int64_t c = 1; c <= r.ncols; ++c) {
            const double x = gx.front() + (static_cast<double>(c) - 0.5) * r.dx;
            float value = 0.0f;
            if (sampleContourGrid(gx, gy, nodes, x, y, value)) {
                ISOENCOD(value, label);
                label = FIXEDTEXT::trimRight(label);
            } else {
                label = "-9999";
            }
            if (c > 1) row += ' ';
            row += label;
        }
        out.line(row);
    }
    GEOWORK("Griding", 100.0f);
    if (!out.commit()) return writeFailed("GEOISOL", file, false, "isogrda", status);
}

void ISOGRDB(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, double cellSize, int32_t& status) {
    status = 0;
    if (!usableGrid(gx, gy, nodes) || !(cellSize > 0.0)) return writeFailed("GEOISOL", file, false, "isogrdb", status);
    const Raster r = cellRaster(gx, gy, cellSize);
    std::vector<float> words;
    try {
        words.assign(static_cast<size_t>(12 + r.ncols * r.nrows), 0.0f);
    } catch (const std::exception&) {
        ERRORLOGMOD::OUTMESS(" " + std::string(std::strerror(ENOMEM)));
        status = ENOMEM;
        CATERR("isogrdb");
        return;
    }
    words[0] = static_cast<float>(r.ncols);
    words[1] = static_cast<float>(r.nrows);
    words[2] = static_cast<float>(gx.front());
    words[3] = static_cast<float>(gy.front());
    words[4] = static_cast<float>(r.dx);
    words[5] = kNoData;
    progress(0, r.nrows);
    for (int64_t k = 1; k <= r.nrows; ++k) {
        progress(k, r.nrows);
        const double y = gy.front() + (static_cast<double>(k) - 0.5) * r.dy;
        for (int64_t c = 1; c <= r.ncols; ++c) {
            const double x = gx.front() + (static_cast<double>(c) - 0.5) * r.dx;
            float value = 0.0f;
            if (!sampleContourGrid(gx, gy, nodes, x, y, value)) value = kNoData;
            words[static_cast<size_t>(11 + (r.nrows - k) * r.ncols + c)] = value;
        }
    }
    GEOWORK("Griding", 100.0f);
    // Little-endian 4-byte words, whatever the machine.
    std::string bytes(4 * words.size(), '\0');
    for (size_t w = 0; w < words.size(); ++w) {
        const uint32_t u = std::bit_cast<uint32_t>(words[w]);
        for (size_t b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<char>((u >> (8 * b)) & 0xFFu);
    }
    TextExport out(file);
    out.bytes(bytes.data(), bytes.size());
    if (!out.commit()) return writeFailed("GEOISOL", file, false, "isogrdb", status);
}

void ISOGRD(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, double dx, double dy, int32_t& status) {
    status = 0;
    if (!usableGrid(gx, gy, nodes)) return writeFailed("GEOISOL", file, true, "isogrd", status);
    // The value range over the nodes that have a value.
    float zlo = 1e38f, zhi = -1e38f;
    for (size_t k = 0; k < gx.size() * gy.size(); ++k) {
        if (std::fabs(nodes[k]) < CONTOUR::kNoValueBound) {
            zlo = std::min(zlo, nodes[k]);
            zhi = std::max(zhi, nodes[k]);
        }
    }
    const double ex = gx.back() - gx.front(), ey = gy.back() - gy.front();
    int64_t ncols = 0, nrows = 0;
    if (dx > 0.0 && dy > 0.0) {
        // A spacing larger than the extent gives the two nodes on its edges.
        ncols = std::max<int64_t>(nearest(ex / dx) + 1, 2);
        nrows = std::max<int64_t>(nearest(ey / dy) + 1, 2);
    } else if (ex > 0.0 && ey > 0.0) {
        const double longer = std::max(ex, ey), shorter = std::min(ex, ey);
        const int64_t other = std::max<int64_t>(nearest(250.0 * shorter / longer), 10);
        ncols = ex >= ey ? 250 : other;
        nrows = ex >= ey ? other : 250;
        if (ex == ey) ncols = nrows = 250;
    }
    if (ncols < 2 || nrows < 2 || !(ex > 0.0) || !(ey > 0.0)) return;
    const double sx = ex / static_cast<double>(ncols - 1), sy = ey / static_cast<double>(nrows - 1);
    TextExport out(file);
    if (!out.ok()) return writeFailed("GEOISOL", file, true, "isogrd", status);
    char text[128];
    out.line("DSAA");
    std::snprintf(text, sizeof text, "%5lld%5lld", static_cast<long long>(ncols), static_cast<long long>(nrows));
    out.line(text);
    out.line(fitted("%*.0f.", gx.front(), 9) + fitted("%*.0f.", gx.back(), 9));
    out.line(fitted("%*.0f.", gy.front(), 9) + fitted("%*.0f.", gy.back(), 9));
    out.line(exponentText(zlo, 12, 5) + exponentText(zhi, 12, 5));
    progress(0, nrows);
    std::string line;
    for (int64_t k = 1; k <= nrows; ++k) {
        progress(k, nrows);
        const double y = gy.front() + static_cast<double>(k - 1) * sy;
        line.clear();
        for (int64_t c = 1; c <= ncols; ++c) {
            const double x = gx.front() + static_cast<double>(c - 1) * sx;
            float value = 0.0f;
            if (!sampleContourGrid(gx, gy, nodes, x, y, value)) value = CONTOUR::kOutside;
            line += exponentText(value, 13, 5);
            if (c % 10 == 0 || c == ncols) {
                out.line(line);
                line.clear();
            }
        }
        out.line(" ");
    }
    GEOWORK("Griding", 100.0f);
    if (!out.commit()) return writeFailed("GEOISOL", file, true, "isogrd", status);
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.size() > 64) name = name.substr(name.size() - 64);
    CatValues v;
    v.a(name, 64);
    int32_t note = 0;
    CATMESS("GEOISOL", 50, v, note);
}

void GETSURFER(double xmin, double xmax, double& dx, double ymin, double ymax, double& dy, int32_t code,
               int32_t& codeOut, int32_t budget) {
    codeOut = code;
    const double w = xmax - xmin, h = ymax - ymin;
    int64_t columns = 0, rows = 0;
    if (w > h) {
        columns = 250;
        rows = static_cast<int64_t>(0.5 + 250.0 * h / w);
    } else {
        columns = h > 0.0 ? static_cast<int64_t>(0.5 + 250.0 * w / h) : 250;
        rows = 250;
    }
    columns = std::max<int64_t>(columns, 10);
    rows = std::max<int64_t>(rows, 10);
    while (columns * rows > budget && (columns >= 10 || rows >= 10)) {
        --columns;
        --rows;
    }
    if (columns < 10 && rows < 10) {
        dx = dy = 0.0;
        return;
    }
    dx = columns > 1 ? w / static_cast<double>(columns - 1) : 0.0;
    dy = rows > 1 ? h / static_cast<double>(rows - 1) : 0.0;
}

void GETGRID(double xmin, double xmax, double ymin, double ymax, int32_t& columns, int32_t& rows) {
    columns = static_cast<int32_t>((xmax - xmin) / 10.0 + 1.5);
    rows = static_cast<int32_t>((ymax - ymin) / 10.0 + 1.5);
}
