#include "isowalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoisol.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isomax.h"
#include "foundation/store/memory.h"
#include "foundation/contours/particle_paths.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_files.h"

namespace GEOISOL {

namespace {

using PARTICLEPATHS::apart;

// The pieces of a path: from a first point, points farther than h from
// the last one; a marker step farther than h from the piece's first
// point ends the piece and starts the next one.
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

// What the steps of the path lines share: the saved particles, the layers
// shown, the layer file and the map's scale.
struct PathRun {
    const IsowalkArguments& a;
    const LayerTable& layers;
    int32_t& status;
    int32_t nv = 0, np = 0, ns = 0;
    double scale = 1.0, h = 0.1;
    std::string name{};
    bool titled = false;

    double word(int32_t k, int32_t p, int32_t s) const {
        return a.walpoint[static_cast<size_t>(k - 1) +
                          static_cast<size_t>(nv) * (static_cast<size_t>(p - 1) +
                                                     static_cast<size_t>(np) * static_cast<size_t>(s - 1))];
    }
    int32_t code(int32_t p, int32_t s) const { return static_cast<int32_t>(std::lround(word(1, p, s))); }
    double X(int32_t p, int32_t s) const { return scale * word(2, p, s); }
    double Y(int32_t p, int32_t s) const { return scale * word(3, p, s); }
    double Z(int32_t p, int32_t s) const { return nv >= 4 ? word(4, p, s) : -1e38; }
    double modelTime(int32_t s) const { return static_cast<double>(a.waltim[static_cast<size_t>(s - 1)]); }
    double markerTime(int32_t s) const {
        return static_cast<double>(a.waltim[static_cast<size_t>(ns) + static_cast<size_t>(s - 1)]);
    }
    // The layer of a position code as a map layer: a refinement's sublayer
    // mapped onto its main-grid layer.
    bool mappedSelected(int32_t c) const {
        const int32_t r = c / 100, s = c % 100;
        if (r == 0) return layers.selected(s, 0);
        const Refinement g = refinement(r);
        return layers.selected((s - 1) / std::max(g.layerFactor, 1) + g.mg1, r);
    }
    bool plainSelected(int32_t c) const { return layers.selected(c % 100, c / 100); }

    // An element of the layer, after the layer's title.
    bool element(int32_t count, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y) {
        int32_t zero = 0;
        if (!titled) {
            TLV::ISOBLNWT(name, 0, zero, 0.0f, 0, 0, -1,
                          FIXEDTEXT::fit(INSTALL.language == 1 ? "Path lines" : "Bahnlinien", 24), {}, {}, status);
            if (status != 0) return false;
            titled = true;
        }
        int32_t p = pen;
        TLV::ISOBLNWT(name, count, p, value, colour, style, kind, text, x, y, status);
        return status == 0;
    }
    bool line(const std::vector<double>& x, const std::vector<double>& y, int32_t colour, int32_t style) {
        if (x.size() < 2) return true;
        return element(static_cast<int32_t>(x.size()), 1, -1e38f, colour, style, 0, " ", x, y);
    }
};

// 5-7. The line of path n from its first step k with a position.
bool pathLine(PathRun& r, int32_t n, int32_t k, bool elevation) {
    const int32_t ns = r.ns, colour = r.a.pathColour;
    const double h = r.h;
    if (elevation) {
        // 5. The whole path from the first step in a shown layer.
        int32_t first = 0;
        for (int32_t s = k; s <= ns && first == 0; ++s)
            if (r.code(n, s) > 0 && r.mappedSelected(r.code(n, s))) first = s;
        if (first != 0 && first < ns) {
            Piece whole;
            whole.start(r.X(n, first), r.Y(n, first));
            for (int32_t s = first + 1; s <= ns; ++s)
                if (r.code(n, s) > 0 && apart(r.X(n, s), r.Y(n, s), whole.x.back(), whole.y.back(), h))
                    whole.add(r.X(n, s), r.Y(n, s));
            if (whole.x.size() >= 2) return r.line(whole.x, whole.y, 9, 1);
        }
        if (first != 0 && first == ns) return true;
        // 6. The pieces in the shown layers, unmapped.
        Piece piece;
        for (int32_t s = k; s <= ns; ++s) {
            const int32_t c = r.code(n, s);
            if (c <= 0) continue;
            const bool shown = r.plainSelected(c);
            const double px = r.X(n, s), py = r.Y(n, s);
            if (!piece.open()) {
                if (shown) piece.start(px, py);
                continue;
            }
            if (apart(px, py, piece.x.back(), piece.y.back(), h)) {
                if (!shown) {
                    if (!r.line(piece.x, piece.y, colour, 9)) return false;
                    piece = Piece();
                    continue;
                }
                piece.add(px, py);
            }
            if (shown && r.markerTime(s) > -5e37 && apart(px, py, piece.x.front(), piece.y.front(), h)) {
                if (!r.line(piece.x, piece.y, colour, 9)) return false;
                piece.start(px, py);
            }
        }
        return r.line(piece.x, piece.y, colour, 9);
    }
    if (!r.plainSelected(r.code(n, k))) return true;
    // 7. Without elevation: every step from the first, in pieces between
    // the markers.
    Piece piece;
    piece.start(r.X(n, k), r.Y(n, k));
    for (int32_t s = k + 1; s <= ns; ++s) {
        if (r.code(n, s) <= 0) continue;
        const double px = r.X(n, s), py = r.Y(n, s);
        if (!apart(px, py, piece.x.back(), piece.y.back(), h)) continue;
        piece.add(px, py);
        if (r.markerTime(s) > -5e37 && apart(px, py, piece.x.front(), piece.y.front(), h)) {
            if (!r.line(piece.x, piece.y, colour, 9)) return false;
            piece.start(px, py);
        }
    }
    return r.line(piece.x, piece.y, colour, 9);
}

// 8. The start symbol of path n; 9. its markers, by the marker mode.
bool pathMarkers(PathRun& r, int32_t n, int32_t k, bool elevation, int32_t mode) {
    const double x0 = r.X(n, k), y0 = r.Y(n, k);
    {
        char number[16];
        std::snprintf(number, sizeof number, "%4d", n % 10000);
        const float value = mode != 3 && elevation ? hundredthsOf(r.Z(n, k)) : -1e38f;
        const std::string text = mode == 3 ? std::string(7, ' ') : FIXEDTEXT::fit(number, 7);
        const double px[1] = {x0}, py[1] = {y0};
        if (!r.element(1, 1, value, r.a.pathColour, 10, 2, text, px, py)) return false;
    }
    double lx = x0, ly = y0;
    size_t cycle = 0;
    for (int32_t l = k + 1; l <= r.ns; ++l) {
        const double when = r.markerTime(l);
        if (!(when > -5e37)) continue;
        const int32_t colour = PARTICLEPATHS::kMarkerColours[cycle % PARTICLEPATHS::kMarkerColours.size()];
        ++cycle;
        if (r.code(n, l) <= 0) continue;
        const double px = r.X(n, l), py = r.Y(n, l);
        if (!apart(px, py, lx, ly, r.h)) continue;
        lx = px;
        ly = py;
        std::string text = " ";
        float value = -1e38f;
        if (mode != 3 && elevation && r.Z(n, l) > -5e37) value = hundredthsOf(r.Z(n, l));
        if (mode == 1) {
            text = PARTICLEPATHS::travelTimeLabel(when - r.modelTime(k), elevation ? TOOLSTATE.timeUnit : 4);
        } else if (mode == 2) {
            std::string d(10, ' ');
            auto t = static_cast<float>(when);
            TLV::GEODAT(d, t, 2);
            text = PARTICLEPATHS::dateLabel(d);
        } else {
            value = -1e38f;
        }
        const double mx[1] = {px}, my[1] = {py};
        if (!r.element(1, 1, value, colour, 10, 2, FIXEDTEXT::fit(text, 7), mx, my)) return false;
    }
    return true;
}

void paths(const IsowalkArguments& a, int32_t& status) {
    status = 0;
    static const LayerTable none;
    PathRun r{.a = a, .layers = a.layerSelection != nullptr ? *a.layerSelection : none, .status = status};
    r.nv = a.nv;
    r.np = a.np;
    r.ns = a.nsteps;
    const int32_t nv = r.nv, np = r.np, ns = r.ns;
    if (nv < 3 || np < 1 || ns < 1) return;
    if (a.walpoint.size() < static_cast<size_t>(nv) * static_cast<size_t>(np) * static_cast<size_t>(ns) ||
        a.waltim.size() < 2 * static_cast<size_t>(ns))
        return;
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("isowalk");
    };
    const int32_t mode = PARTICLEPATHS::markerMode(a.withTime, a.withDate, a.pathColour);
    // 2. The layer and the map extent.
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return fail();
    r.name = tmp + "iso.wlk";
    if (const int32_t limits = MEMNR(ARR::limits); limits != 0) {
        std::vector<double> window(4, 0.0);
        MEMRDD(limits, window, status);
        if (status > 0) return fail();
        r.h = std::fabs(window[0] - window[1]) <= 400.0 && std::fabs(window[2] - window[3]) <= 400.0 ? 0.1 : 0.5;
    }
    // 3. The map in centimetres.
    r.scale = EXTENT.cmOutput == 2 ? 100.0 : 1.0;
    if (r.scale != 1.0) r.h = 0.1;
    for (int32_t n = 1; n <= np; ++n) {
        // 4. The first step with a position.
        int32_t k = 0;
        for (int32_t s = 1; s <= ns && k == 0; ++s)
            if (r.code(n, s) > 0) k = s;
        if (k == 0) continue;
        const bool elevation = r.Z(n, k) > -5e37;
        // 5-7. The line; 8-9. the start symbol and the markers.
        if (!pathLine(r, n, k, elevation)) return fail();
        if (mode != 0 && !pathMarkers(r, n, k, elevation, mode)) return fail();
    }
    // 10.
    if (r.titled) {
        int32_t zero = 0;
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return fail();
    }
    status = 0;
}

}  // namespace

void ISOWALK(const IsowalkArguments& arguments, int32_t& status) {
    paths(arguments, status);
}

}  // namespace GEOISOL
