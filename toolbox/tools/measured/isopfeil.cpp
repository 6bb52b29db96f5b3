/*
 * Turns a triangulated value surface into arrow elements. The points give a box and a node grid,
 * FLAGRIS fills the grid's table with triangle numbers, and the loop over the interior nodes
 * derives a downhill vector from the node's triangle and writes it at once through the put lambda.
 * put hides whether the file is appended to or newly written. The layer header goes out just
 * before the first arrow and the close after the last, so a run without arrows calls no writer.
 * slopeLabel makes the arrow's text from the same gradient that sets its length.
 */
#include "isopfeil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "flagri.h"
#include "toolbox/graphics/isoblnwt.h"
#include "measured_tools.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/base/tlv_progress.h"

namespace TLV {

std::string slopeLabel(float g) {
    if (!(g > 0.001001f)) return std::string(6, ' ');
    // A whole ratio computed a few units of the last place below itself
    // (1 / 0.004 in single precision is 249.99998) is that whole ratio.
    const double inverse = 1.0 / static_cast<double>(g) * (1.0 + 1.0e-5);
    const int32_t n = static_cast<int32_t>(std::min(inverse, 9999.0));
    char t[16];
    std::snprintf(t, sizeof t, "%4d  ", n);
    const std::string field = t;
    // The lower bound on g keeps n at 999 or less, so the four-wide field starts with a blank. 250
    // gives the piece "250", 25 gives "25", and 5 gives " 5", hence "1: 5".
    std::string piece = field;
    if (field[0] == ' ') piece = field.substr(1, 3);
    if (field[0] == ' ' && field[1] == ' ') piece = field.substr(2, 2);
    return FIXEDTEXT::fit("1:" + piece, 6);
}

void ISOPFEIL(std::string_view file, std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
              std::span<const double> y, std::span<const float> z, int32_t npoints, bool append, float length,
              float spacing, int32_t colour, int32_t& status) {
    status = 0;
    auto fail = [&] {
        // put takes any status other than 0 as a failure, so a negative one is raised to 1 here
        // for callers that test for a positive status.
        if (status <= 0) status = 1;
        CATERR("isopfeil");
    };
    const size_t n = std::min({x.size(), y.size(), z.size(), static_cast<size_t>(std::max(npoints, 0))});
    // 1. The box of all points.
    double xmin = 1.0e38, xmax = -1.0e38, ymin = 1.0e38, ymax = -1.0e38;
    for (size_t k = 0; k < n; ++k) {
        xmin = std::min(xmin, x[k]);
        xmax = std::max(xmax, x[k]);
        ymin = std::min(ymin, y[k]);
        ymax = std::max(ymax, y[k]);
    }
    if (n == 0 || !(spacing > 0.0f)) return;
    // 2. The node grid; counts beyond what a table can hold are refused.
    auto count = [&](double extent) {
        // Truncation widens the spacing rather than narrowing it: an extent of 1000 at spacing 150
        // gives trunc(7.67) = 7 nodes, which then lie 1000 / 6 = 166.7 apart.
        const double c = std::trunc(1.0 + extent / spacing);
        return std::max(5.0, std::isfinite(c) ? c : 1.0e18);
    };
    const double cx = count(xmax - xmin), cy = count(ymax - ymin);
    std::vector<int32_t> table;
    try {
        // The limit keeps the product below 2147483647, so the int32 index (j - 1) * nx + (i - 1)
        // further down cannot overflow. An infinite count was replaced by 1.0e18 above and ends
        // here too, with the same message as a failed allocation.
        if (cx * cy > 2.0e9) throw std::bad_alloc();
        table.resize(static_cast<size_t>(cx * cy));
    } catch (const std::bad_alloc&) {
        CatValues v;
        // The size in kilobytes at four bytes an entry, capped at 99999: 1000 by 1000 nodes report
        // 3907.
        v.i(static_cast<int32_t>(std::min(std::ceil(4.0 * cx * cy / 1024.0), 99999.0)));
        CATMESS("ORVANTIE", 10, v, status);
        return fail();
    }
    const int32_t nx = static_cast<int32_t>(cx), ny = static_cast<int32_t>(cy);
    // Append: onto the file when it is there.
    const std::string name = FIXEDTEXT::trimRight(file);
    bool appending = false;
    if (append) {
        std::error_code ec;
        appending = std::filesystem::exists(name, ec);
        if (ec) {
            pathMessage("ORVANTIE", 30, name, status);
            CATERR("isopflwt");
            return fail();
        }
    }
    // 3., 4. The points relative to the box, the node of each triangle.
    std::vector<double> sx(n), sy(n);
    for (size_t k = 0; k < n; ++k) {
        sx[k] = x[k] - xmin;
        sy[k] = y[k] - ymin;
    }
    // The outermost nodes lie on the edges of the box. The minimum of 5 nodes keeps both divisors
    // at 4 or more.
    const double dx = (xmax - xmin) / (nx - 1), dy = (ymax - ymin) / (ny - 1);
    FLAGRIS(triangles, ntri, sx, sy, table, nx, ny, dx, dy, status);
    // 5. The arrows of the interior nodes.
    const std::string caption = FIXEDTEXT::fit(english() ? "Calculation dh/ds" : "Gef\xE4llberechnung", 20);
    GEOWORK(caption, 0.0f);
    int32_t written = 0;
    auto put = [&](int32_t np, float value, int32_t c, int32_t type, int32_t kind, std::string_view text,
                   std::span<const double> px, std::span<const double> py) {
        int32_t pen = np > 0 ? 1 : 0;
        // The close of the plain writer takes a blank name.
        const bool closing = np == 0 && kind != -1;
        if (appending)
            ISOBLNAP(name, np, pen, value, c, type, kind, text, px, py, status);
        else
            ISOBLNWT(closing ? std::string_view() : std::string_view(name), np, pen, value, c, type, kind, text, px,
                     py, status);
        return status == 0;
    };
    for (int32_t j = 2; j <= ny - 1; ++j) {
        GEOWORK(caption, 0.1f + static_cast<float>(100 * j / std::max(ny - 2, 1)));
        for (int32_t i = 2; i <= nx - 1; ++i) {
            // Rows of nx nodes follow each other; an entry is a 1-based triangle number, 0 where
            // the node lies in no triangle.
            const int32_t t = table[static_cast<size_t>((j - 1) * nx + (i - 1))];
            if (t == 0) continue;
            std::array<size_t, 3> k{};
            bool valued = true;
            for (size_t c = 0; c < 3; ++c) {
                k[c] = static_cast<size_t>(triangles[3 * static_cast<size_t>(t - 1) + c] - 1);
                valued = valued && std::fabs(z[k[c]]) < 5.0e37f;
            }
            if (!valued) continue;
            const double a = sx[k[1]] - sx[k[0]], b = sx[k[2]] - sx[k[0]], c = sy[k[1]] - sy[k[0]],
                         d = sy[k[2]] - sy[k[0]];
            const double dz2 = static_cast<double>(z[k[1]]) - z[k[0]], dz3 = static_cast<double>(z[k[2]]) - z[k[0]];
            const double det = a * d - c * b;
            // Solves the plane through the three corners and takes the negative slope, so the
            // vector points downhill. Corners (0,0), (1,0), (0,1) with values 0, 1, 0 give det = 1
            // and gx = -1, towards the lower side.
            const float gx = static_cast<float>((c * dz3 - d * dz2) / det);
            const float gy = static_cast<float>((b * dz2 - a * dz3) / det);
            const float g = std::sqrt(gx * gx + gy * gy);
            const double s = 500.0 * g / (1.0 + 250.0 * g);
            // Written as a negation so that NaN is skipped as well, which a triangle of zero area
            // yields. A flat triangle has s = 0 and is left here too, before the division by g.
            if (!(s >= 0.01)) continue;
            const float l = static_cast<float>(s * length);
            // Scales the gradient vector to half the arrow. With g = 0.004 and length 100, s is 1,
            // l is 100 and h is 12500, so each end lies g * h = 50 from the node.
            const double h = 0.5 * l / g;
            const double px = xmin + (i - 1) * dx, py = ymin + (j - 1) * dy;
            const std::array<double, 2> ax{px - gx * h, px + gx * h}, ay{py - gy * h, py + gy * h};
            if (written == 0 &&
                !put(0, 0.0f, 0, 0, -1, FIXEDTEXT::fit(english() ? "gradient arrows" : "gefaelle", 20), {}, {})) {
                CATERR("isopflwt");
                return fail();
            }
            if (!put(2, -1.0e38f, colour, 9, 0, slopeLabel(g), ax, ay)) {
                CATERR("isopflwt");
                return fail();
            }
            ++written;
        }
    }
    GEOWORK(caption, 100.0f);
    // 6. The file closed when anything was written.
    if (written > 0 && !put(0, 0.0f, 0, 0, 0, " ", {}, {})) {
        CATERR("isopflwt");
        return fail();
    }
}

}  // namespace TLV
