// The path-line overlay of a contour map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/contours/contour_options.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "linegraphics.h"
#include "foundation/store/memory.h"
#include "overlay_layer.h"
#include "foundation/contours/particle_paths.h"
#include "foundation/base/routine.h"
#include "foundation/register/stepresults.h"

void ISOWALK(ContourJobData& job, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isowalk");
    };
    MEMORYMOD::Binding bind(status);
    const auto points = bind.view<const double>(ARR::walpoint);
    const auto times = bind.view<const float>(ARR::waltim);
    const MEMORYMOD::Extents pe = bind.extents(ARR::walpoint);
    const MEMORYMOD::Extents te = bind.extents(ARR::waltim);
    if (!bind.ok()) return fail();
    const int32_t nv = std::max(pe[0], 1), np = std::max(pe[1], 0);
    const int32_t marks = std::max(te[0], 0);
    const int32_t ns = std::clamp(PARTICLE_COUNTS.timeMark > 0 ? PARTICLE_COUNTS.timeMark : std::max(pe[2], 1), 0,
                                  std::min(std::max(pe[2], 1), marks));
    if (ns < 1 || np < 1) return;
    const ContourOptions& o = *job.options;
    const int32_t colour = o.pathColour;
    const bool T = o.pathLabelTime, D = o.pathLabelDate;
    const int32_t mode = PARTICLEPATHS::markerMode(T, D, colour);
    auto value = [&](int32_t k, int32_t p, int32_t step) {
        const size_t at = static_cast<size_t>(k - 1) + static_cast<size_t>(nv) * (static_cast<size_t>(p - 1) + static_cast<size_t>(np) * static_cast<size_t>(step - 1));
        return at < points.size() ? points[at] : -1e38;
    };
    auto stepTime = [&](int32_t step, int32_t column) {
        const size_t at = static_cast<size_t>(step - 1) + static_cast<size_t>(marks) * static_cast<size_t>(column - 1);
        return at < times.size() ? static_cast<double>(times[at]) : -1e38;
    };
    auto selected = [&](double key) {
        const auto k = static_cast<int32_t>(std::lround(key));
        return k > 0 && job.selection.selected(k / 100, k % 100);
    };
    using PARTICLEPATHS::apart;
    OverlayLayer layer(job.tempFolder + INSTALL.pathSeparator + "jso.wlk", false);
    const bool english = INSTALL.language == 1;
    auto title = [&] { return layer.title(FIXEDTEXT::fit(english ? "path lines" : "Bahnlinien", 24), status); };
    auto polyline = [&](const std::vector<double>& x, const std::vector<double>& y, int32_t a1, int32_t a2) {
        if (x.size() < 2) return true;
        if (!title()) return false;
        return layer.element(static_cast<int32_t>(x.size()), 1, -1e38f, a1, a2, 0, " ", x.data(), y.data(), status);
    };
    auto symbolValue = [&](double v) {
        if (mode == 3 || v < -5e37) return -1e38f;
        return static_cast<float>(std::round(10.0 * v) / 10.0);
    };
    auto symbol = [&](double x, double y, float v, int32_t a1, const std::string& text) {
        if (!title()) return false;
        return layer.element(1, 1, v, a1, 10, 2, FIXEDTEXT::fit(text, 7), &x, &y, status);
    };
    const auto& kCycle = PARTICLEPATHS::kMarkerColours;
    for (int32_t p = 1; p <= np; ++p) {
        if (std::lround(value(1, p, 1)) <= 0) continue;
        const double start = stepTime(1, 1) + value(5, p, 1);
        const double x0 = value(2, p, 1), y0 = value(3, p, 1);
        const bool usual = value(4, p, 1) > -5e37;
        if (!selected(value(1, p, 1))) continue;
        if (usual) {
            // The whole path, whatever its layers.
            std::vector<double> x{x0}, y{y0};
            for (int32_t s = 2; s <= ns; ++s) {
                if (std::lround(value(1, p, s)) <= 0) continue;
                const double px = value(2, p, s), py = value(3, p, s);
                if (apart(px, py, x.back(), y.back(), 1.0)) {
                    x.push_back(px);
                    y.push_back(py);
                }
            }
            if (x.size() >= 2 && !polyline(x, y, 9, 1)) return fail();
        }
        // The pieces in selected layers (every position in the no-value case).
        std::vector<double> x, y;
        bool open = false, lastSelected = true;
        for (int32_t s = 1; s <= ns; ++s) {
            if (std::lround(value(1, p, s)) <= 0) continue;
            const double px = value(2, p, s), py = value(3, p, s);
            const bool sel = !usual || selected(value(1, p, s));
            lastSelected = sel;
            const bool mark = s > 1 && stepTime(s, 2) > -5e37;
            if (!open) {
                if (sel) {
                    x = {px};
                    y = {py};
                    open = true;
                }
                continue;
            }
            if (apart(px, py, x.back(), y.back(), 1.0)) {
                if (sel) {
                    x.push_back(px);
                    y.push_back(py);
                } else {
                    if (!polyline(x, y, colour, 9)) return fail();
                    open = false;
                    continue;
                }
            }
            if (mark && sel && apart(px, py, x.front(), y.front(), 1.0)) {
                if (x.back() != px || y.back() != py) {
                    x.push_back(px);
                    y.push_back(py);
                }
                if (!polyline(x, y, colour, 9)) return fail();
                x = {px};
                y = {py};
            }
        }
        if (open && lastSelected && !polyline(x, y, colour, 9)) return fail();
        if (mode == 0) continue;
        // 4. The start symbol.
        char number[16];
        std::snprintf(number, sizeof number, "%4d", p % 10000);
        if (!symbol(x0, y0, usual ? symbolValue(value(4, p, 1)) : -1e38f, colour, mode == 3 ? " " : number))
            return fail();
        // 5. The marks.
        double lx = x0, ly = y0;
        size_t cycle = 0;
        for (int32_t s = 2; s <= ns; ++s) {
            const double markTime = stepTime(s, 2);
            if (!(markTime > -5e37) || std::lround(value(1, p, s)) <= 0) continue;
            const int32_t a1 = kCycle[cycle % kCycle.size()];
            ++cycle;
            const double px = value(2, p, s), py = value(3, p, s);
            if (!apart(px, py, lx, ly, 10.0)) continue;
            lx = px;
            ly = py;
            std::string text = " ";
            if (mode == 1) {
                // The engine labels travel times in days and years.
                text = PARTICLEPATHS::travelTimeLabel(markTime - start, 4);
            } else if (mode == 2) {
                std::string d(10, ' ');
                auto mt = static_cast<float>(markTime);
                GEODAT(d, mt, 2);
                text = PARTICLEPATHS::dateLabel(d);
            }
            const float v = usual ? symbolValue(value(4, p, s)) : -1e38f;
            if (!symbol(px, py, v, a1, text)) return fail();
        }
    }
    if (!layer.close(status)) return fail();
    status = 0;
}
