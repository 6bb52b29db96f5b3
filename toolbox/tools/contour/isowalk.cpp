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

void paths(const IsowalkArguments& a, int32_t& status) {
    status = 0;
    static const LayerTable none;
    const LayerTable& layers = a.layerSelection != nullptr ? *a.layerSelection : none;
    const int32_t nv = a.nv, np = a.np, ns = a.nsteps;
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
    const std::string name = tmp + "iso.wlk";
    double h = 0.1;
    if (const int32_t limits = MEMNR(ARR::limits); limits != 0) {
        std::vector<double> window(4, 0.0);
        MEMRDD(limits, window, status);
        if (status > 0) return fail();
        h = std::fabs(window[0] - window[1]) <= 400.0 && std::fabs(window[2] - window[3]) <= 400.0 ? 0.1 : 0.5;
    }
    // 3. The map in centimetres.
    const double scale = EXTENT.cmOutput == 2 ? 100.0 : 1.0;
    if (scale != 1.0) h = 0.1;
    auto word = [&](int32_t k, int32_t p, int32_t s) {
        return a.walpoint[static_cast<size_t>(k - 1) +
                          static_cast<size_t>(nv) * (static_cast<size_t>(p - 1) +
                                                     static_cast<size_t>(np) * static_cast<size_t>(s - 1))];
    };
    auto code = [&](int32_t p, int32_t s) { return static_cast<int32_t>(std::lround(word(1, p, s))); };
    auto X = [&](int32_t p, int32_t s) { return scale * word(2, p, s); };
    auto Y = [&](int32_t p, int32_t s) { return scale * word(3, p, s); };
    auto Z = [&](int32_t p, int32_t s) { return nv >= 4 ? word(4, p, s) : -1e38; };
    auto modelTime = [&](int32_t s) { return static_cast<double>(a.waltim[static_cast<size_t>(s - 1)]); };
    auto markerTime = [&](int32_t s) {
        return static_cast<double>(a.waltim[static_cast<size_t>(ns) + static_cast<size_t>(s - 1)]);
    };
    // The layer of a position code as a map layer: a refinement's sublayer
    // mapped onto its main-grid layer.
    auto mappedSelected = [&](int32_t c) {
        const int32_t r = c / 100, s = c % 100;
        if (r == 0) return layers.selected(s, 0);
        const Refinement g = refinement(r);
        return layers.selected((s - 1) / std::max(g.layerFactor, 1) + g.mg1, r);
    };
    auto plainSelected = [&](int32_t c) { return layers.selected(c % 100, c / 100); };

    bool titled = false;
    auto element = [&](int32_t count, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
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
    };
    auto line = [&](const std::vector<double>& x, const std::vector<double>& y, int32_t colour, int32_t style) {
        if (x.size() < 2) return true;
        return element(static_cast<int32_t>(x.size()), 1, -1e38f, colour, style, 0, " ", x, y);
    };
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
    auto hundredths = [](double z) { return static_cast<float>(std::round(100.0 * z) / 100.0); };

    for (int32_t n = 1; n <= np; ++n) {
        // 4. The first step with a position.
        int32_t k = 0;
        for (int32_t s = 1; s <= ns && k == 0; ++s)
            if (code(n, s) > 0) k = s;
        if (k == 0) continue;
        const bool elevation = Z(n, k) > -5e37;
        if (elevation) {
            // 5. The whole path from the first step in a shown layer.
            int32_t first = 0;
            for (int32_t s = k; s <= ns && first == 0; ++s)
                if (code(n, s) > 0 && mappedSelected(code(n, s))) first = s;
            bool drawn = false;
            if (first != 0 && first < ns) {
                Piece whole;
                whole.start(X(n, first), Y(n, first));
                for (int32_t s = first + 1; s <= ns; ++s)
                    if (code(n, s) > 0 && apart(X(n, s), Y(n, s), whole.x.back(), whole.y.back(), h))
                        whole.add(X(n, s), Y(n, s));
                if (whole.x.size() >= 2) {
                    if (!line(whole.x, whole.y, 9, 1)) return fail();
                    drawn = true;
                }
            }
            if (!drawn && !(first != 0 && first == ns)) {
                // 6. The pieces in the shown layers, unmapped.
                Piece piece;
                for (int32_t s = k; s <= ns; ++s) {
                    const int32_t c = code(n, s);
                    if (c <= 0) continue;
                    const bool shown = plainSelected(c);
                    const double px = X(n, s), py = Y(n, s);
                    if (!piece.open()) {
                        if (shown) piece.start(px, py);
                        continue;
                    }
                    if (apart(px, py, piece.x.back(), piece.y.back(), h)) {
                        if (!shown) {
                            if (!line(piece.x, piece.y, a.pathColour, 9)) return fail();
                            piece = Piece();
                            continue;
                        }
                        piece.add(px, py);
                    }
                    if (shown && markerTime(s) > -5e37 && apart(px, py, piece.x.front(), piece.y.front(), h)) {
                        if (!line(piece.x, piece.y, a.pathColour, 9)) return fail();
                        piece.start(px, py);
                    }
                }
                if (!line(piece.x, piece.y, a.pathColour, 9)) return fail();
            }
        } else if (plainSelected(code(n, k))) {
            // 7. Without elevation: every step from the first, in pieces
            // between the markers.
            Piece piece;
            piece.start(X(n, k), Y(n, k));
            for (int32_t s = k + 1; s <= ns; ++s) {
                if (code(n, s) <= 0) continue;
                const double px = X(n, s), py = Y(n, s);
                if (!apart(px, py, piece.x.back(), piece.y.back(), h)) continue;
                piece.add(px, py);
                if (markerTime(s) > -5e37 && apart(px, py, piece.x.front(), piece.y.front(), h)) {
                    if (!line(piece.x, piece.y, a.pathColour, 9)) return fail();
                    piece.start(px, py);
                }
            }
            if (!line(piece.x, piece.y, a.pathColour, 9)) return fail();
        }
        if (mode == 0) continue;
        // 8. The start symbol.
        const double x0 = X(n, k), y0 = Y(n, k);
        {
            char number[16];
            std::snprintf(number, sizeof number, "%4d", n % 10000);
            const float value = mode != 3 && elevation ? hundredths(Z(n, k)) : -1e38f;
            const std::string text = mode == 3 ? std::string(7, ' ') : FIXEDTEXT::fit(number, 7);
            const double px[1] = {x0}, py[1] = {y0};
            if (!element(1, 1, value, a.pathColour, 10, 2, text, px, py)) return fail();
        }
        // 9. The markers.
        double lx = x0, ly = y0;
        size_t cycle = 0;
        for (int32_t l = k + 1; l <= ns; ++l) {
            const double when = markerTime(l);
            if (!(when > -5e37)) continue;
            const int32_t colour = PARTICLEPATHS::kMarkerColours[cycle % PARTICLEPATHS::kMarkerColours.size()];
            ++cycle;
            if (code(n, l) <= 0) continue;
            const double px = X(n, l), py = Y(n, l);
            if (!apart(px, py, lx, ly, h)) continue;
            lx = px;
            ly = py;
            std::string text = " ";
            float value = -1e38f;
            if (mode != 3 && elevation && Z(n, l) > -5e37) value = hundredths(Z(n, l));
            if (mode == 1) {
                text = PARTICLEPATHS::travelTimeLabel(when - modelTime(k), elevation ? TOOLSTATE.timeUnit : 4);
            } else if (mode == 2) {
                std::string d(10, ' ');
                auto t = static_cast<float>(when);
                TLV::GEODAT(d, t, 2);
                text = PARTICLEPATHS::dateLabel(d);
            } else {
                value = -1e38f;
            }
            const double mx[1] = {px}, my[1] = {py};
            if (!element(1, 1, value, colour, 10, 2, FIXEDTEXT::fit(text, 7), mx, my)) return fail();
        }
    }
    // 10.
    if (titled) {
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
