#include "particle_paths.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/placecode.h"

namespace PARTICLEPATHS {

int32_t markerMode(bool withTime, bool withDate, int32_t pathColour) {
    if (withTime) return withDate ? 2 : 1;
    if (withDate) return 2;
    return pathColour == 9 ? 0 : 3;
}

std::string travelTimeLabel(double t, int32_t timeUnit) {
    char buf[48];
    if (timeUnit >= 1 && timeUnit <= 3) {
        static constexpr double kUnit[] = {1.0, 60.0, 3600.0};
        static constexpr char kLetter[] = {'s', 'm', 'h'};
        std::snprintf(buf, sizeof buf, "%6.1f%c", t / kUnit[timeUnit - 1], kLetter[timeUnit - 1]);
        return buf;
    }
    if (t < 31449600.0) {
        std::snprintf(buf, sizeof buf, "%3dd", static_cast<int>(t / kDay + 0.5));
    } else {
        const auto n = static_cast<int64_t>(t / kYear + 0.5);
        if (std::fabs(t - kYear * static_cast<double>(n)) < 432000.0)
            std::snprintf(buf, sizeof buf, "%3da", static_cast<int>(n));
        else
            std::snprintf(buf, sizeof buf, "%6.1fa", t / kYear);
    }
    return buf;
}

std::string dateLabel(std::string_view date) {
    if (date.size() >= 10 && date.compare(0, 5, "01.01") == 0) return std::string(date.substr(6, 4));
    return std::string(date);
}

}  // namespace PARTICLEPATHS

namespace PARTICLEPATHS {

namespace {

// The pieces of a path: from a first point, points farther than the
// spacing from the last one.
struct Piece {
    std::vector<double> x, y;
    bool open() const { return !x.empty(); }
    void start(double px, double py) {
        x = {px};
        y = {py};
    }
    void add(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
};

float hundredthsOf(double z) {
    return static_cast<float>(std::round(100.0 * z) / 100.0);
}

// The walk of one map's paths.
struct Drawing {
    const PathOverlay& o;
    const WALKLAYOUT::Walk& w;
    const PathElement& element;
    double h = 0.1;

    int32_t code(int32_t p, int32_t s) const { return static_cast<int32_t>(std::lround(w.value(1, p, s))); }
    double X(int32_t p, int32_t s) const { return o.scale * w.value(2, p, s); }
    double Y(int32_t p, int32_t s) const { return o.scale * w.value(3, p, s); }
    double Z(int32_t p, int32_t s) const { return w.z(p, s); }
    double mark(int32_t s) const { return w.marks[static_cast<size_t>(s - 1)]; }
    bool isMark(int32_t s) const { return mark(s) > WALKLAYOUT::kNoValue; }
    // Whether position code c names a cell (PLACECODE::particlePlace).
    static bool placed(int32_t c) {
        int32_t s = 0, r = 0;
        return PLACECODE::particlePlace(c, s, r);
    }
    bool plainShown(int32_t c) const {
        int32_t s = 0, r = 0;
        return PLACECODE::particlePlace(c, s, r) && o.shown && o.shown(r, s);
    }
    // A refinement's layer mapped onto its main-grid layer.
    bool mappedShown(int32_t c) const {
        int32_t s = 0, r = 0;
        if (!PLACECODE::particlePlace(c, s, r) || !o.shown) return false;
        return o.shown(r, r == 0 || !o.mainLayer ? s : o.mainLayer(r, s));
    }
    bool line(const std::vector<double>& x, const std::vector<double>& y, int32_t colour, int32_t style) const {
        if (x.size() < 2) return true;
        return element(static_cast<int32_t>(x.size()), 1, -1e38f, colour, style, 0, " ", x, y);
    }
    bool symbol(double x, double y, float value, int32_t colour, std::string_view text) const {
        const double px[1] = {x}, py[1] = {y};
        // Seven characters at least; a date label keeps its ten.
        std::string label(text);
        if (label.size() < 7) label.resize(7, ' ');
        return element(1, 1, value, colour, 10, 2, label, px, py);
    }
};

// The pieces of path n from its start mark k: cut where it leaves the
// shown layers (with an elevation) and at the isochrone marks farther than
// the spacing from the piece's first point.
bool pieces(const Drawing& d, int32_t n, int32_t k, bool elevation) {
    const int32_t ns = d.w.ns, colour = d.o.pathColour;
    Piece piece;
    if (!elevation) piece.start(d.X(n, k), d.Y(n, k));
    for (int32_t s = elevation ? k : k + 1; s <= ns; ++s) {
        const int32_t c = d.code(n, s);
        if (!d.placed(c)) continue;
        const bool shown = !elevation || d.plainShown(c);
        const double px = d.X(n, s), py = d.Y(n, s);
        if (!piece.open()) {
            if (shown) piece.start(px, py);
            continue;
        }
        if (apart(px, py, piece.x.back(), piece.y.back(), d.h)) {
            if (!shown) {
                if (!d.line(piece.x, piece.y, colour, 9)) return false;
                piece = Piece();
                continue;
            }
            piece.add(px, py);
        } else if (!elevation) {
            continue;
        }
        if (shown && d.isMark(s) && apart(px, py, piece.x.front(), piece.y.front(), d.h)) {
            if (!d.line(piece.x, piece.y, colour, 9)) return false;
            piece.start(px, py);
        }
    }
    return d.line(piece.x, piece.y, colour, 9);
}

// The line of path n: with an elevation the whole path from its first
// mark in a shown layer, else (or when that path has a single point) its
// pieces; without an elevation nothing when its start layer is not shown.
bool pathLine(const Drawing& d, int32_t n, int32_t k, bool elevation) {
    const int32_t ns = d.w.ns;
    if (elevation) {
        int32_t first = 0;
        for (int32_t s = k; s <= ns && first == 0; ++s)
            if (d.mappedShown(d.code(n, s))) first = s;
        if (first != 0 && first < ns) {
            Piece whole;
            whole.start(d.X(n, first), d.Y(n, first));
            for (int32_t s = first + 1; s <= ns; ++s)
                if (d.placed(d.code(n, s)) && apart(d.X(n, s), d.Y(n, s), whole.x.back(), whole.y.back(), d.h))
                    whole.add(d.X(n, s), d.Y(n, s));
            if (whole.x.size() >= 2) return d.line(whole.x, whole.y, 9, 1);
        }
        if (first != 0 && first == ns) return true;
        return pieces(d, n, k, true);
    }
    if (!d.plainShown(d.code(n, k))) return true;
    return pieces(d, n, k, false);
}

// The start symbol of path n at its start mark k and its marker symbols,
// by the marker mode: travel times from the particle's own start, or the
// marks' dates.
bool pathMarkers(const Drawing& d, int32_t n, int32_t k, bool elevation, int32_t mode) {
    const double x0 = d.X(n, k), y0 = d.Y(n, k);
    {
        char number[16];
        std::snprintf(number, sizeof number, "%4d", n % 10000);
        const float value = mode != 3 && elevation ? hundredthsOf(d.Z(n, k)) : -1e38f;
        const std::string text = mode == 3 ? std::string(7, ' ') : std::string(number);
        if (!d.symbol(x0, y0, value, d.o.pathColour, text)) return false;
    }
    double lx = x0, ly = y0;
    size_t cycle = 0;
    for (int32_t l = k + 1; l <= d.w.ns; ++l) {
        if (!d.isMark(l)) continue;
        const double when = d.mark(l);
        const int32_t colour = kMarkerColours[cycle % kMarkerColours.size()];
        ++cycle;
        if (!d.placed(d.code(n, l))) continue;
        const double px = d.X(n, l), py = d.Y(n, l);
        if (!apart(px, py, lx, ly, d.h)) continue;
        lx = px;
        ly = py;
        std::string text = " ";
        float value = -1e38f;
        if (mode != 3 && elevation && d.Z(n, l) > WALKLAYOUT::kNoValue) value = hundredthsOf(d.Z(n, l));
        if (mode == 1) {
            text = travelTimeLabel(d.w.travel(n, when), elevation ? d.o.timeUnit : 4);
        } else if (mode == 2) {
            text = dateLabel(d.o.dateOf ? d.o.dateOf(when) : std::string(10, ' '));
        } else {
            value = -1e38f;
        }
        if (!d.symbol(px, py, value, colour, text)) return false;
    }
    return true;
}

}  // namespace

bool drawPathLines(const PathOverlay& overlay, const PathElement& element) {
    if (overlay.walk == nullptr || !element) return true;
    const WALKLAYOUT::Walk& w = *overlay.walk;
    if (w.nv < 3 || w.np < 1 || w.ns < 1) return true;
    const Drawing d{overlay, w, element, overlay.spacing};
    const int32_t mode = markerMode(overlay.withTime, overlay.withDate, overlay.pathColour);
    for (int32_t n = 1; n <= w.np; ++n) {
        const int32_t k = w.startMark(n);
        if (k == 0 || !d.placed(d.code(n, k))) continue;
        const bool elevation = d.Z(n, k) > WALKLAYOUT::kNoValue;
        if (!pathLine(d, n, k, elevation)) return false;
        if (mode != 0 && !pathMarkers(d, n, k, elevation, mode)) return false;
    }
    return true;
}

}  // namespace PARTICLEPATHS
