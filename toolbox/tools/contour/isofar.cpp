/*
 * Paints a contour map as small filled rectangles, coloured and patterned by the zone that the
 * interpolated value at each rectangle's centre falls into. ISOFAR handles one plane of node
 * values and writes each cell as soon as it is classified. ISOFARV handles a stack of planes: it
 * first collects colour and pattern in a byte raster, then writes the cells in a second pass, so
 * covered layers produce no output. Both check the zones first, share the same raster geometry and
 * interpolation, and stop at the first positive writer status.
 */
#include "isofar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_fill.h"
#include "foundation/contours/contour_gridexport.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoline_state.h"
#include "toolbox/base/tlv_progress.h"

namespace GEOISOL {

namespace {

constexpr float kBlankCell = 1.70141e38f;

// The raster of the filled areas over the grid lines.
struct FillRaster {
    double x1 = 0.0, y1 = 0.0, dx = 0.0, dy = 0.0;
};

// nxr and nyr count raster lines, so there is one cell fewer each way and both must be at least 2.
// Lines from 0 to 100 with nxr = 11 give dx = 10 and cell centres 5, 15, up to 95. The extent
// comes from back(), so the spans must already be cut to the used lines.
FillRaster fillRaster(std::span<const double> gx, std::span<const double> gy, int32_t nxr, int32_t nyr) {
    return {gx.front(), gy.front(), (gx.back() - gx.front()) / (nxr - 1), (gy.back() - gy.front()) / (nyr - 1)};
}

void writeCell(std::string_view file, double xc, double yc, double hx, double hy, int32_t pattern, int32_t colour,
               int32_t& status) {
    const std::array<double, 5> x = {xc - hx, xc + hx, xc + hx, xc - hx, xc - hx};
    const std::array<double, 5> y = {yc - hy, yc - hy, yc + hy, yc + hy, yc - hy};
    TLV::ISOBLNWT(file, 5, pattern, -1e38f, colour, 0, 1, " ", x, y, status);
}

// The lower limits are tested first, so no negative count reaches the casts, and the product is
// formed in size_t to avoid 32-bit overflow.
bool fits(std::span<const double> gx, std::span<const double> gy, size_t nodes, int32_t nx, int32_t ny) {
    return nx >= 2 && ny >= 2 && gx.size() >= static_cast<size_t>(nx) && gy.size() >= static_cast<size_t>(ny) &&
           nodes >= static_cast<size_t>(nx) * static_cast<size_t>(ny);
}

}  // namespace

// Returns false when the point has no bracketing grid lines. The row stride of nodes is gx.size(),
// so a gx longer than the real nx would read the wrong nodes; both callers trim it beforehand.
bool fillCellValue(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, double xc,
                   double yc, float& value) {
    int32_t t = 0, t2 = 0, s = 0, s2 = 0;
    GRIDEXPORT::bracket(gx, xc, ISOLINE_STATE.hints.x, t, t2);
    if (t == 0) return false;
    GRIDEXPORT::bracket(gy, yc, ISOLINE_STATE.hints.y, s, s2);
    if (s == 0) return false;
    const size_t nx = gx.size();
    auto v = [&](int32_t i, int32_t j) { return nodes[static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1)]; };
    const float a = v(t, s), b = v(t + 1, s), c = v(t + 1, s + 1), d = v(t, s + 1);
    // One unusable corner, NaN included, blanks the whole cell. The result is still true, which
    // leaves it to zoneOf to accept or reject the large value.
    for (float z : {a, b, c, d}) {
        if (!(std::fabs(z) < GRIDEXPORT::kUsableBound)) {
            value = kBlankCell;
            return true;
        }
    }
    const double wx = gx[static_cast<size_t>(t)] - gx[static_cast<size_t>(t - 1)];
    const double wy = gy[static_cast<size_t>(s)] - gy[static_cast<size_t>(s - 1)];
    // Two coinciding lines: the value along the lower one.
    const double fx = wx != 0.0 ? (xc - gx[static_cast<size_t>(t - 1)]) / wx : 0.0;
    const double fy = wy != 0.0 ? (yc - gy[static_cast<size_t>(s - 1)]) / wy : 0.0;
    const double left = a + (d - a) * fy, right = b + (c - b) * fy;
    const double bottom = a + (b - a) * fx, top = d + (c - d) * fx;
    // Averages the two orders of bilinear interpolation, which agree apart from rounding. With a =
    // 0, b = 10, c = 30, d = 20, fx = 0.5 and fy = 0.25, left 5 and right 15 give 10, and bottom 5
    // and top 25 also give 10.
    value = static_cast<float>(0.5 * ((left + (right - left) * fx) + (bottom + (top - bottom) * fy)));
    return true;
}

void ISOFAR(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, int32_t nx, int32_t ny, int32_t nxr, int32_t nyr,
            std::span<const float> zones, int32_t nz, int32_t& status) {
    status = 0;
    CONTOURFILL::checkZones(zones, nz, status);
    if (status > 0) {
        CATERR("isofar");
        return;
    }
    // Unsuitable sizes end the call without a message and without drawing.
    if (nxr < 2 || nyr < 2 || !fits(gx, gy, nodes.size(), nx, ny)) return;
    gx = gx.first(static_cast<size_t>(nx));
    gy = gy.first(static_cast<size_t>(ny));
    const FillRaster r = fillRaster(gx, gy, nxr, nyr);
    const double hx = r.dx / 2.0, hy = r.dy / 2.0;
    TLV::GEOWORK("Griding", 0.0f);
    for (int32_t row = 1; row < nyr; ++row) {
        // Integer division in 64 bits gives whole percents: row 3 of nyr = 8 shows 37.1. The last
        // row stays below 100, which is reported after the loop.
        TLV::GEOWORK("Griding", static_cast<float>((100 * static_cast<int64_t>(row)) / nyr) + 0.1f);
        const double yc = r.y1 + (row - 0.5) * r.dy;
        for (int32_t col = 1; col < nxr; ++col) {
            const double xc = r.x1 + (col - 0.5) * r.dx;
            float value = 0.0f;
            if (!fillCellValue(gx, gy, nodes, xc, yc, value)) continue;
            int32_t k = 0;
            double f = 0.0;
            if (!CONTOURFILL::zoneOf(zones, nz, value, k, f)) continue;
            // The last bound closes the range; a value on it belongs to the last zone.
            const int32_t pattern = CONTOURFILL::pattern(CONTOURFILL::PatternRule::kToolNegated, zones, k, f);
            const int32_t colour = CONTOURFILL::colour(CONTOURFILL::PatternRule::kToolNegated, zones, k);
            writeCell(file, xc, yc, hx, hy, pattern, colour, status);
            if (status > 0) {
                CATERR("isofar");
                return;
            }
        }
    }
    TLV::GEOWORK("Griding", 100.0f);
    status = 0;
}

// buffer is working space for one plane and is overwritten; after a full run it holds layer 1.
// raster needs two bytes per raster point, and layers holds the planes one after another.
void ISOFARV(std::string_view file, const GridLines& grid, std::span<float> buffer, int32_t layerCount,
             std::span<const float> layers, std::span<int8_t> raster, int32_t nxr, int32_t nyr,
             std::span<const float> zones, int32_t nz, int32_t& status) {
    auto [gx, gy, nx, ny] = grid;
    status = 0;
    CONTOURFILL::checkZones(zones, nz, status);
    if (status > 0) {
        CATERR("isofarv");
        return;
    }
    if (nxr < 2 || nyr < 2 || layerCount < 1 || !fits(gx, gy, buffer.size(), nx, ny)) return;
    const size_t plane = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const size_t points = static_cast<size_t>(nxr) * static_cast<size_t>(nyr);
    // Every write below is checked against the arrays the caller supplied.
    if (layers.size() < plane * static_cast<size_t>(layerCount) || raster.size() < 2 * points) {
        CatValues v;
        // The inner min keeps the unsigned differences from wrapping below zero. The larger
        // shortfall is reported in units of 1024 bytes at 4 bytes per element, rounded up and
        // capped: 300 missing elements give 2.
        const size_t missing = std::max(plane * static_cast<size_t>(layerCount) - std::min(layers.size(), plane * static_cast<size_t>(layerCount)),
                                        2 * points - std::min(raster.size(), 2 * points));
        v.i(static_cast<int32_t>(std::min<size_t>((missing * 4 + 1023) / 1024, 99999)));
        CATMESS("GEOISOL", 10, v, status);
        if (status <= 0) status = 4;
        CATERR("isofarv");
        return;
    }
    gx = gx.first(static_cast<size_t>(nx));
    gy = gy.first(static_cast<size_t>(ny));
    const FillRaster r = fillRaster(gx, gy, nxr, nyr);
    // A colour byte of 0 marks an empty cell in the drawing pass, so old contents must be cleared
    // first.
    std::fill(raster.begin(), raster.begin() + static_cast<std::ptrdiff_t>(2 * points), int8_t{0});
    // Column and row count from 1, and the stride is nxr although the last column stays unused.
    // With nxr = 10, column 3 of row 2 has its colour at 24 and its pattern at 25.
    auto cell = [&](int32_t col, int32_t row) { return 2 * (static_cast<size_t>(row - 1) * nxr + static_cast<size_t>(col - 1)); };
    TLV::GEOWORK("Griding", 0.0f);
    // Runs from the last layer to the first, so a lower-numbered layer overwrites those behind it;
    // where it has no zone, the earlier entry stays visible.
    for (int32_t l = layerCount; l >= 1; --l) {
        std::copy_n(layers.begin() + static_cast<std::ptrdiff_t>(plane * static_cast<size_t>(l - 1)), plane,
                    buffer.begin());
        for (int32_t row = 1; row < nyr; ++row) {
            TLV::GEOWORK("Griding",
                         static_cast<float>((static_cast<int64_t>(l) * 100 * row) / (static_cast<int64_t>(layerCount) * nyr)) + 0.1f);
            const double yc = r.y1 + (row - 0.5) * r.dy;
            for (int32_t col = 1; col < nxr; ++col) {
                const double xc = r.x1 + (col - 0.5) * r.dx;
                float value = 0.0f;
                if (!fillCellValue(gx, gy, buffer.first(plane), xc, yc, value)) continue;
                int32_t k = 0;
                double f = 0.0;
                if (!CONTOURFILL::zoneOf(zones, nz, value, k, f)) continue;
                // Signed bytes keep the low 8 bits of colour and pattern.
                const size_t c = cell(col, row);
                // Values from -128 to 127 survive the masking: -3 becomes 253 and reads back as
                // -3.
                raster[c] = static_cast<int8_t>(static_cast<uint8_t>(
                    CONTOURFILL::colour(CONTOURFILL::PatternRule::kToolLayers, zones, k) & 0xFF));
                raster[c + 1] = static_cast<int8_t>(static_cast<uint8_t>(
                    CONTOURFILL::pattern(CONTOURFILL::PatternRule::kToolLayers, zones, k, f) & 0xFF));
            }
        }
    }
    TLV::GEOWORK("Griding", 100.0f);
    const double hx = r.dx / 2.0, hy = r.dy / 2.0;
    for (int32_t row = 1; row < nyr; ++row) {
        const double yc = r.y1 + (row - 0.5) * r.dy;
        for (int32_t col = 1; col < nxr; ++col) {
            const size_t c = cell(col, row);
            if (raster[c] == 0) continue;
            // The centre is computed by the same formula as in the first pass, so the rectangle
            // matches the point that was classified.
            writeCell(file, r.x1 + (col - 0.5) * r.dx, yc, hx, hy, raster[c + 1], raster[c], status);
            if (status > 0) {
                CATERR("isofarv");
                return;
            }
        }
    }
    status = 0;
}

}  // namespace GEOISOL
