// Filled iso-areas: a raster of about 10 m over the contour grid, one
// filled rectangle per raster cell whose value lies in the colour scale
// (the zones as the tool box reads them, contour_fill.h, under the engine's
// rule for patterns and colours).
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_fill.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/base/geoutil_text.h"
#include "isolines.h"

void ISOGMX(double x1, double x2, double y1, double y2, int32_t& nx2, int32_t& ny2, int32_t mode, int32_t& status) {
    static_cast<void>(mode);
    status = 0;
    nx2 = static_cast<int32_t>(std::clamp((x2 - x1) / 10.0 + 1.5, 0.0, 2e9));
    ny2 = static_cast<int32_t>(std::clamp((y2 - y1) / 10.0 + 1.5, 0.0, 2e9));
}

void ISOFAR(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, int32_t nx2, int32_t ny2, std::span<const float> zones, int32_t& status) {
    status = 0;
    GEOWORK("Griding", 0.0f);
    const size_t records = zones.size() / 4;
    // A raster of fewer than two points in x or y has no cell, and fewer than
    // two zone records no zone.
    if (records >= 2 && nx2 >= 2 && ny2 >= 2 && gx.size() >= 2 && gy.size() >= 2) {
        const double xf = gx.front(), yf = gy.front();
        const double dx = (gx.back() - xf) / (nx2 - 1), dy = (gy.back() - yf) / (ny2 - 1);
        std::array<double, 5> x{}, y{};
        for (int32_t j = 1; j < ny2; ++j) {
            GEOWORK("Griding", static_cast<float>((100 * j) / ny2) + 0.1f);
            const double yc = yf + (j - 0.5) * dy;
            for (int32_t i = 1; i < nx2; ++i) {
                const double xc = xf + (i - 0.5) * dx;
                float value = 0.0f;
                if (!sampleContourGrid(gx, gy, nodes, xc, yc, value)) continue;
                int32_t k = 0;
                double f = 0.0;
                if (!CONTOURFILL::zoneOf(zones, static_cast<int32_t>(records), value, k, f)) continue;
                const int32_t pen = CONTOURFILL::pattern(CONTOURFILL::PatternRule::kEngine, zones, k, f);
                const int32_t colour = CONTOURFILL::colour(CONTOURFILL::PatternRule::kEngine, zones, k);
                x = {xc - dx / 2, xc + dx / 2, xc + dx / 2, xc - dx / 2, xc - dx / 2};
                y = {yc - dy / 2, yc - dy / 2, yc + dy / 2, yc + dy / 2, yc - dy / 2};
                ISOBLNWT(file, 5, pen, CONTOUR::kMissing, colour, 0, 1, " ", x, y, status);
                if (status > 0) {
                    CATERR("isofar");
                    return;
                }
            }
        }
    }
    GEOWORK("Griding", 100.0f);
}
