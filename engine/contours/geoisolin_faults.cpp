// Faults as barriers of the contour grid: the fault file of the layer and
// the faulted faces of the model, recorded as flags on the grid edges they
// cross, and the face lines drawn into the combined layer file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "caterror.h"
#include "contour_services.h"
#include "contour_state.h"
#include "contour_steps.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "isolines.h"
#include "routine.h"
#include "utilit90.h"

namespace {

// The edge test along one direction: a the coordinates along the edge, c
// the other ones (the shared test; a polyline along the edge crosses it at
// the edge's end that lies on it).
bool polylineCuts(double a1, double a2, double c0, std::span<const double> pa, std::span<const double> pc,
                  double& at) {
    return CONTOURGRID::polylineCrossesEdge(a1, a2, c0, pa, pc, CONTOURGRID::CollinearPoint::kEdgeEnd, at);
}

// Sets the flags of every grid edge that the polyline cuts: row edges
// (i, j) - (i + 1, j) in faultX, column edges (i, j) - (i, j + 1) in
// faultY. Only the edges near a segment are tested; their test is that
// of SCHNITTX and SCHNITTY.
void setBarriers(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
                 std::span<const double> gy, std::span<const double> px, std::span<const double> py) {
    const size_t nx = gx.size(), ny = gy.size(), n = std::min(px.size(), py.size());
    if (n < 2 || nx < 1 || ny < 1) return;
    // The largest quarter of an edge: how far a shifted segment reaches.
    double reachX = 0.0, reachY = 0.0;
    for (size_t i = 0; i + 1 < nx; ++i) reachX = std::max(reachX, (gx[i + 1] - gx[i]) * 0.25);
    for (size_t j = 0; j + 1 < ny; ++j) reachY = std::max(reachY, (gy[j + 1] - gy[j]) * 0.25);
    auto range = [](std::span<const double> g, double lo, double hi, size_t& first, size_t& last) {
        first = static_cast<size_t>(std::lower_bound(g.begin(), g.end(), lo) - g.begin());
        last = static_cast<size_t>(std::upper_bound(g.begin(), g.end(), hi) - g.begin());
    };
    double at = 0.0;
    for (size_t k = 0; k + 1 < n; ++k) {
        const double x0 = std::min(px[k], px[k + 1]), x1 = std::max(px[k], px[k + 1]);
        const double y0 = std::min(py[k], py[k + 1]), y1 = std::max(py[k], py[k + 1]);
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) continue;
        // Row edges: the rows within the segment's y range, the edges within
        // its x range and the reach of a shift.
        size_t j0 = 0, j1 = 0, i0 = 0, i1 = 0;
        range(gy, y0, y1, j0, j1);
        range(gx, x0 - reachX, x1 + reachX, i0, i1);
        for (size_t j = j0; j < j1; ++j) {
            for (size_t i = i0 > 0 ? i0 - 1 : 0; i + 1 < nx && i < i1 + 1; ++i) {
                const size_t e = j * nx + i;
                if (faultX[e] != 0) continue;
                if (polylineCuts(gx[i], gx[i + 1], gy[j], px.subspan(k, 2), py.subspan(k, 2), at)) faultX[e] = 1;
            }
        }
        // Column edges.
        range(gx, x0, x1, i0, i1);
        range(gy, y0 - reachY, y1 + reachY, j0, j1);
        for (size_t i = i0; i < i1; ++i) {
            for (size_t j = j0 > 0 ? j0 - 1 : 0; j + 1 < ny && j < j1 + 1; ++j) {
                const size_t e = j * nx + i;
                if (faultY[e] != 0) continue;
                if (polylineCuts(gy[j], gy[j + 1], gx[i], py.subspan(k, 2), px.subspan(k, 2), at)) faultY[e] = 1;
            }
        }
    }
}

}  // namespace

bool SCHNITTX(double x1, double x2, double y0, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys) {
    if (!polylineCuts(x1, x2, y0, px, py, xs)) return false;
    ys = y0;
    return true;
}

bool SCHNITTY(double x0, double y1, double y2, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys) {
    if (!polylineCuts(y1, y2, x0, py, px, ys)) return false;
    xs = x0;
    return true;
}

void ISOSTOER(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
              std::span<const double> gy, int32_t layer, std::span<double> px, std::span<double> py,
              int32_t& status) {
    status = 0;
    std::fill(faultX.begin(), faultX.end(), 0);
    std::fill(faultY.begin(), faultY.end(), 0);
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isostoer");
    };
    // The file: <geoout>/isoline/<code><layer>.sto.
    std::string code = FIXEDTEXT::trimRight(FIXEDTEXT::fit(INSTALL.projectCode, 8));
    UNCAPSLK(code);
    code = code.substr(0, std::min<size_t>(4, code.size()));
    std::string digits = layer >= -9 && layer <= 99 ? std::to_string(layer) : "**";
    if (digits.size() < 2) digits = "0" + digits;
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return fail();
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    const std::string file = folder + separator + "isoline" + separator + code + digits + ".sto";
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    if (ec) {
        CatValues v;
        v.a(file, 64);
        CATMESS("GEOISOL", 20, v, status);
        return fail();
    }
    if (!there) return;
    if (CONTOUR_SERVICES.readElement == nullptr) return CONTOUR::missingStep("isoblnrd");
    // Counting pass.
    LineElementHeader element;
    int32_t elements = 0;
    std::string name = file;
    do {
        CONTOUR_SERVICES.readElement(name, element, px, py, status);
        if (status > 0) return fail();
        if (!FIXEDTEXT::trimRight(name).empty()) ++elements;
    } while (!FIXEDTEXT::trimRight(name).empty());
    const char* caption = INSTALL.language == 1 ? "Perturbations" : "Stoerungen";
    GEOWORK(caption, 0.0f);
    // Barrier pass.
    name = file;
    int32_t e = 0;
    do {
        CONTOUR_SERVICES.readElement(name, element, px, py, status);
        if (status > 0) return fail();
        if (FIXEDTEXT::trimRight(name).empty()) break;
        const size_t np = static_cast<size_t>(std::clamp<int64_t>(element.np, 0, static_cast<int64_t>(px.size())));
        if (np >= 1) setBarriers(faultX, faultY, gx, gy, px.first(np), py.first(np));
        ++e;
        GEOWORK(caption, 0.1f + static_cast<float>(100 * e / std::max(elements, 1)));
    } while (true);
    GEOWORK(caption, 100.0f);
    status = 0;
}

void ISOSTOXY(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
              std::span<const double> gy, const LayerSelection& selection, std::span<const CellRecord> cells,
              std::span<const CellGeometry> geometry, float threshold, bool draw, bool barriers,
              std::span<const int32_t> divindst, std::span<const float> pavsto, std::span<const int32_t> pavindst,
              int32_t& status) {
    status = 0;
    // The fault elements: element, x-face factor, y-face factor.
    struct FaultElement {
        size_t cell;
        float x, y;
    };
    std::vector<FaultElement> list;
    const size_t n = std::min({cells.size(), geometry.size(), divindst.size() / 8, pavindst.size()});
    auto factor = [&](int64_t first, int64_t count) {
        float found = 1.0f;
        for (int64_t p = first; p < first + count; ++p) {
            if (p < 1 || static_cast<size_t>(p) > pavsto.size()) continue;
            const float f = pavsto[static_cast<size_t>(p - 1)];
            if (f != 1.0f && f <= threshold) found = f;
        }
        return found;
    };
    try {
        for (size_t k = 0; k < n; ++k) {
            const int64_t a = std::max(divindst[8 * k + 1], 0), b = std::max(divindst[8 * k + 2], 0);
            const int64_t p = pavindst[k];
            const float fx = factor(p, a), fy = factor(p + a, b);
            if (fx != 1.0f || fy != 1.0f) list.push_back({k, fx, fy});
        }
    } catch (const std::exception&) {
        ERRORLOGMOD::OUTMESS(" Not enough memory for the fault elements");
        status = 12;
        CATERR("isostoxy");
        return;
    }
    if (list.empty()) return;
    std::vector<double>& FX = CONTOUR_STATE.faultLineX;
    std::vector<double>& FY = CONTOUR_STATE.faultLineY;
    if (draw) {
        FX.assign(4 * list.size() + 1, 0.0);
        FY.assign(4 * list.size() + 1, 0.0);
    }
    size_t slot = 0;
    std::array<double, 3> lx{}, ly{};
    for (const FaultElement& f : list) {
        int32_t level = 0, layer = 0;
        cellLevelAndLayer(cells[f.cell], level, layer);
        if (!selection.selected(level, layer)) continue;
        const CellGeometry& g = geometry[f.cell];
        const double hx = g.width / 2.0, hy = g.height / 2.0;
        size_t np = 0;
        if (f.x <= threshold) {
            lx[0] = g.x + hx, ly[0] = g.y - hy;
            lx[1] = g.x + hx, ly[1] = g.y + hy;
            np = 2;
        }
        if (f.y <= threshold) {
            if (np == 2) {
                lx[2] = g.x - hx, ly[2] = g.y + hy;
                np = 3;
            } else {
                lx[0] = g.x + hx, ly[0] = g.y + hy;
                lx[1] = g.x - hx, ly[1] = g.y + hy;
                np = 2;
            }
        }
        if (np == 0) continue;
        if (draw && slot + np + 1 < FX.size()) {
            FX[slot] = FY[slot] = static_cast<double>(np);
            for (size_t k = 0; k < np; ++k) {
                FX[slot + 1 + k] = lx[k];
                FY[slot + 1 + k] = ly[k];
            }
            slot += np + 1;
        }
        if (barriers)
            setBarriers(faultX, faultY, gx, gy, std::span<const double>(lx.data(), np),
                        std::span<const double>(ly.data(), np));
    }
}

void ISOSTOXYD(std::string_view file, bool draw, int32_t colour, int32_t& status) {
    status = 0;
    const std::vector<double>& FX = CONTOUR_STATE.faultLineX;
    const std::vector<double>& FY = CONTOUR_STATE.faultLineY;
    if (!draw || FX.empty()) return;
    std::string name = FIXEDTEXT::trimRight(file);
    const std::string_view kCombined = "jso.lin";
    if (name.size() < kCombined.size() || name.compare(name.size() - kCombined.size(), kCombined.size(), kCombined) != 0) {
        const size_t separator = name.find_last_of(INSTALL.pathSeparator);
        name = (separator == std::string::npos ? std::string() : name.substr(0, separator + 1)) + std::string(kCombined);
    }
    if (CONTOUR_SERVICES.appendElement == nullptr) return CONTOUR::missingStep("isoblnap");
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isostoxyd");
    };
    auto append = CONTOUR_SERVICES.appendElement;
    append(name, 0, 0, 0.0f, 0, 0, -1, INSTALL.language == 1 ? "Perturbations" : "St\xF6rungen", {}, {}, status);
    if (status > 0) return fail();
    for (size_t slot = 0; slot < FX.size() && FX[slot] > 0.0;) {
        const size_t np = static_cast<size_t>(FX[slot]);
        if (slot + np + 1 > FX.size()) break;
        append(name, static_cast<int32_t>(np), 2, CONTOUR::kMissing, colour, 1, 0, " ",
               std::span<const double>(FX).subspan(slot + 1, np), std::span<const double>(FY).subspan(slot + 1, np),
               status);
        if (status > 0) return fail();
        slot += np + 1;
    }
    append(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return fail();
    status = 0;
}
