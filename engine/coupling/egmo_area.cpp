// The area test of the ArcEGMO coupling table: whether a model cell lies in
// the coupling polygon arcegmo.bln.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "ae_data.h"
#include "egmotab.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr int32_t kMostPoints = 10000;

// Reads the polygon file into AE_AREA; false when the file is not readable
// (cannot be opened, a header field or a coordinate cannot be read, too
// many points, an invalid kind, the end of the file within an element).
bool readPolygon() {
    AeArea& a = AE_AREA;
    std::string folder;
    int32_t sp = 0, blk = 0, status = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status > 0) return false;
    UNCAPSLK(folder);
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    std::ifstream in(folder + "input" + separator + "arcegmo.bln", std::ios::binary);
    if (!in) return false;
    auto next = [&](std::string& text) {
        if (!std::getline(in, text)) return false;
        if (text.size() > 80) text.resize(80);
        return true;
    };
    std::string text;
    while (true) {
        // The header: the next line that is neither blank nor a single "*".
        do {
            if (!next(text)) return false;
        } while (FIXEDTEXT::isBlank(FIXEDTEXT::trimRight(text, " \r")) || FIXEDTEXT::trimRight(text, " \r") == "*");
        std::string cleaned;
        GEOLINE(text, cleaned);
        int32_t n = 0, pen = 0, first = 0, second = 0, kind = 0, flag = 0, bad = 0;
        float value = 0.0f;
        GEOINT(cleaned, n, flag);
        bad |= flag;
        GEOINT(cleaned, pen, flag);
        bad |= flag;
        GEOREA(cleaned, value, flag);
        bad |= flag;
        GEOINT(cleaned, first, flag);
        bad |= flag;
        GEOINT(cleaned, second, flag);
        bad |= flag;
        GEOINT(cleaned, kind, flag);
        bad |= flag;
        if (bad != 0 || n > kMostPoints || n < 0 || kind == 0 || kind > 1) return false;
        // The points of this element replace those of any earlier one.
        a.xs.assign(static_cast<size_t>(n), 0.0);
        a.ys.assign(static_cast<size_t>(n), 0.0);
        for (int32_t i = 0; i < n; ++i) {
            do {
                if (!next(text)) return false;
            } while (FIXEDTEXT::isBlank(FIXEDTEXT::trimRight(text, " \r")));
            std::string point;
            GEOLINE(text, point);
            // A coordinate of stars (too wide for its writer's field) is
            // none, never 0.
            double x = 0.0, y = 0.0;
            GEOREA8(point, x, flag, TokenRules{.starsFail = true});
            if (flag != 0) return false;
            GEOREA8(point, y, flag, TokenRules{.starsFail = true});
            if (flag != 0) return false;
            a.xs[static_cast<size_t>(i)] = x;
            a.ys[static_cast<size_t>(i)] = y;
        }
        if (kind != -1) break;
    }
    a.xmin = a.ymin = 1e38;
    a.xmax = a.ymax = -1e38;
    for (size_t i = 0; i < a.xs.size(); ++i) {
        a.xmin = std::min(a.xmin, a.xs[i]);
        a.xmax = std::max(a.xmax, a.xs[i]);
        a.ymin = std::min(a.ymin, a.ys[i]);
        a.ymax = std::max(a.ymax, a.ys[i]);
    }
    for (size_t i = 0; i < a.xs.size(); ++i) {
        a.xs[i] -= a.xmin;
        a.ys[i] -= a.ymin;
    }
    return true;
}

}  // namespace

bool INPOLYP(double px, double py, std::span<const double> xs, std::span<const double> ys, int32_t n) {
    n = std::min({n, static_cast<int32_t>(xs.size()), static_cast<int32_t>(ys.size())});
    if (n < 1) return false;
    double d = 0.0;
    for (int32_t i = 0; i < n; ++i) d = std::max(d, std::fabs(ys[static_cast<size_t>(i)] - py));
    int32_t left = 0, right = 0;
    const bool closed = xs[0] == xs[static_cast<size_t>(n - 1)] && ys[0] == ys[static_cast<size_t>(n - 1)];
    const int32_t edges = closed ? n - 1 : n;
    for (int32_t i = 0; i < edges; ++i) {
        const size_t a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % n);
        const double hi = ys[a] - py, hj = ys[b] - py, gi = xs[a] - px, gj = xs[b] - px;
        if (hi != hj) {
            // A ray through a vertex is moved a tiny step off it, so that
            // the vertex is not counted twice.
            double o = 0.0;
            if (hi == 0.0 || hj == 0.0) {
                o = d * 1e-20;
                if (o == hi || o == hj) o = -d * 1e-20;
            }
            if (std::min(hi, hj) <= o && o <= std::max(hi, hj)) {
                const double xc = gi + (gj - gi) / (hj - hi) * (o - hi);
                if (xc == 0.0) return true;
                (xc < 0.0 ? left : right) += 1;
            }
        } else if (hi == 0.0 && std::min(gi, gj) <= 0.0 && 0.0 <= std::max(gi, gj)) {
            return true;
        }
    }
    return left % 2 == 1 && right % 2 == 1;
}

int32_t EGMOINNEN(double x, double y, float dx, float dy) {
    AeArea& a = AE_AREA;
    if (a.first) {
        a.first = false;
        a.readable = readPolygon();
    }
    if (!a.readable) return -1;
    const double hx = static_cast<double>(dx) / 2.0, hy = static_cast<double>(dy) / 2.0;
    if (!(a.xmin <= x - hx && a.xmax >= x + hx && a.ymin <= y - hy && a.ymax >= y + hy)) return 0;
    const double sx = x - a.xmin, sy = y - a.ymin;
    const auto n = static_cast<int32_t>(a.xs.size());
    for (size_t i = 0; i < a.xs.size(); ++i)
        if (a.xs[i] == sx && a.ys[i] == sy) return 1;
    if (INPOLYP(sx, sy, a.xs, a.ys, n)) return 1;
    const double ex = 0.49 * dx, ey = 0.49 * dy;
    const double px[4] = {sx + ex, sx - ex, sx - ex, sx + ex}, py[4] = {sy + ey, sy + ey, sy - ey, sy - ey};
    for (int32_t k = 0; k < 4; ++k)
        if (INPOLYP(px[k], py[k], a.xs, a.ys, n)) return 1;
    return 0;
}
