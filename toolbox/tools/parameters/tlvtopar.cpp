#include "tlvtopar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/numerics/liangbarsky_mod.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "parafile.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

CentreRule TLVTOPAR_CENTRE;

namespace {

void resetTlvtopar() {
    TLVTOPAR_CENTRE = CentreRule{};
}

// A point within this distance of a hole's boundary lies on the area (as
// INPOLYD counts a point within it of the outline inside).
constexpr double kHoleTolerance = 1e-5;

// The sample fractions of an element's width and height.
constexpr std::array<float, 8> kSamples = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f};

// The point-in-area test of many points on one horizontal line: the area's
// crossings with the line (an edge counts when one end lies below the line
// and the other at or above it) decide by their parity wherever a point
// lies clearly away from the area's outline; a point within kNear of an
// edge is decided by INPOLYD itself, whose tolerances (1e-5 and its shift
// of 3.456e-5) lie within kNear, so the answers are INPOLYD's.
class AreaLine {
  public:
    AreaLine(const GraphicElement& area, std::span<const int32_t> edges, double y) : area_(area), y_(y) {
        const size_t n = area.x.size();
        std::vector<std::pair<double, double>> near;
        for (int32_t k : edges) {
            const size_t a = static_cast<size_t>(k), b = (a + 1) % n;
            const double ya = area.y[a], yb = area.y[b], xa = area.x[a], xb = area.x[b];
            const double left = std::min(xa, xb) - kNear, right = std::max(xa, xb) + kNear;
            if (std::fabs(ya - y) < kNear || std::fabs(yb - y) < kNear) near.push_back({left, right});
            if ((ya < y) == (yb < y)) continue;
            const double cx = xa + (y - ya) / (yb - ya) * (xb - xa);
            crossings_.push_back(cx);
            // The points of the line within kNear of the edge.
            const double w = kNear * (1.0 + std::fabs((xb - xa) / (yb - ya)));
            near.push_back({std::max(cx - w, left), std::min(cx + w, right)});
        }
        std::sort(crossings_.begin(), crossings_.end());
        std::sort(near.begin(), near.end());
        for (const auto& r : near) {
            if (!near_.empty() && r.first <= near_.back().second)
                near_.back().second = std::max(near_.back().second, r.second);
            else
                near_.push_back(r);
        }
    }
    bool inside(double x) const {
        // The merged intervals near the outline, sorted and disjoint.
        const auto it = std::upper_bound(near_.begin(), near_.end(), std::pair<double, double>{x, 1e308});
        if (it != near_.begin() && std::prev(it)->second >= x) return exact(x);
        const auto left = std::lower_bound(crossings_.begin(), crossings_.end(), x) - crossings_.begin();
        return (left & 1) != 0;
    }

  private:
    bool exact(double x) const {
        return INPOLYD(x, y_, area_.x, area_.y, static_cast<int32_t>(area_.x.size()));
    }
    static constexpr double kNear = 1e-4;
    const GraphicElement& area_;
    double y_;
    std::vector<double> crossings_;
    std::vector<std::pair<double, double>> near_;
};

// The columns (0-based) that can touch the range v .. w: from the first
// whose right line lies right of v (at or right of, with atOrRight; the
// first column when none) to the first whose left line lies so of w (the
// last column when none).
void cellRange(std::span<const double> lines, int32_t n, double v, double w, bool atOrRight, int32_t& first,
               int32_t& last) {
    const auto begin = lines.begin();
    auto beyond = [&](auto from, auto to, double edge) {
        return atOrRight ? std::lower_bound(from, to, edge) : std::upper_bound(from, to, edge);
    };
    const auto r = beyond(begin + 1, begin + n + 1, v);
    first = r == begin + n + 1 ? 0 : static_cast<int32_t>(r - begin) - 1;
    const auto l = beyond(begin, begin + n, w);
    last = l == begin + n ? n - 1 : static_cast<int32_t>(l - begin);
}

// The edges of the area (edge k from point k to the next, the last to the
// first) that reach into each row band [yg(j), yg(j + 1)] of the rows
// r0 .. r1.
std::vector<std::vector<int32_t>> edgesByRow(const GraphicElement& area, std::span<const double> yg, int32_t r0,
                                             int32_t r1) {
    std::vector<std::vector<int32_t>> rows(static_cast<size_t>(r1 - r0 + 1));
    const size_t n = area.x.size();
    const auto begin = yg.begin() + r0, end = yg.begin() + r1 + 2;
    for (size_t k = 0; k < n; ++k) {
        const double ya = std::min(area.y[k], area.y[(k + 1) % n]), yb = std::max(area.y[k], area.y[(k + 1) % n]);
        // Rows whose band [yg(j), yg(j + 1)] meets [ya, yb].
        auto lo = std::lower_bound(begin + 1, end, ya);  // first upper line >= ya
        auto hi = std::upper_bound(begin, end - 1, yb);  // first lower line > yb
        const int32_t j0 = static_cast<int32_t>(lo - (begin + 1)), j1 = static_cast<int32_t>(hi - begin) - 1;
        for (int32_t j = std::max(j0, 0); j <= std::min(j1, r1 - r0); ++j)
            rows[static_cast<size_t>(j)].push_back(static_cast<int32_t>(k));
    }
    return rows;
}

void markArea(const GraphicElement& area, std::span<const double> xg, std::span<const double> yg, int32_t nx,
              int32_t ny, bool centreOnly, std::span<ElementRecord> store) {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (!elementBox(area, xmin, xmax, ymin, ymax)) return;
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    cellRange(xg, nx, xmin, xmax, false, c0, c1);
    cellRange(yg, ny, ymin, ymax, false, r0, r1);
    const auto bands = edgesByRow(area, yg, r0, r1);
    auto set = [&](ElementRecord& e) {
        e.colour = area.colour;
        e.value = area.value;
        setElementText(e, area.text);
    };
    for (int32_t j = r0; j <= r1; ++j) {
        const auto& edges = bands[static_cast<size_t>(j - r0)];
        const double y0 = yg[static_cast<size_t>(j)], h = yg[static_cast<size_t>(j) + 1] - y0;
        const AreaLine centre(area, edges, y0 + 0.5 * h);
        std::vector<AreaLine> samples;
        for (int32_t i = c0; i <= c1; ++i) {
            ElementRecord& e = store[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)];
            const double x0 = xg[static_cast<size_t>(i)], w = xg[static_cast<size_t>(i) + 1] - x0;
            if (centre.inside(x0 + 0.5 * w) && !area.holes.holds(x0 + 0.5 * w, y0 + 0.5 * h, kHoleTolerance)) {
                set(e);
                continue;
            }
            if (centreOnly || e.colour >= 0) continue;
            if (samples.empty())
                for (float fb : kSamples) samples.emplace_back(area, edges, y0 + h * static_cast<double>(fb));
            bool hit = false;
            for (float fa : kSamples) {
                const double x = x0 + w * static_cast<double>(fa);
                for (size_t b = 0; b < samples.size(); ++b)
                    if (samples[b].inside(x) &&
                        !area.holes.holds(x, y0 + h * static_cast<double>(kSamples[b]), kHoleTolerance)) {
                        hit = true;
                        break;
                    }
                if (hit) break;
            }
            if (hit) set(e);
        }
    }
}

// The common flow of both tools.
using Marker = void (*)(std::span<const GraphicElement>, std::span<const double>, std::span<const double>, int32_t,
                        int32_t, std::span<ElementRecord>);
using Writer = void (*)(std::string_view, std::span<const ElementRecord>, int32_t, int32_t, int32_t, int32_t&);

void parameterTool(std::string_view file, std::span<double> columnLines, std::span<double> rowLines,
                   std::span<double> x, std::span<double> y, std::span<ElementRecord> store, int32_t kind,
                   Marker mark, Writer write, std::string_view routine, std::string_view markRoutine,
                   int32_t& status) {
    status = 0;
    const bool en = english();
    std::string graphic = FIXEDTEXT::trimRight(file);
    if (graphic.empty()) {
        const std::string extensions[4] = {"bln", "bls", "drw", "*"};
        chooseFile(false, projectFolderFor("isoline"), "", extensions, graphic, routine, status);
        if (graphic.empty()) return;
    }
    // The whole graphic first: nothing is touched when it cannot be read.
    std::vector<GraphicElement> elements;
    const int32_t kinds[1] = {kind};
    if (!readGraphicElements(graphic, kinds, x, y, elements, markRoutine, status)) {
        CATERR(routine);
        return;
    }
    std::array<PARAFILE::ParameterTable, 100> list;
    int32_t count = 0;
    PARAFILE::GETPARAS(list, true, count, status);
    if (status != 0) {
        CATERR(routine);
        return;
    }
    if (count == 0) {
        PARAFILE::NOTABLES(status);
        CATERR(routine);
        return;
    }
    std::vector<std::string> names;
    for (int32_t k = 0; k < count; ++k) names.push_back(FIXEDTEXT::fit(list[static_cast<size_t>(k)].name, 20));
    std::vector<std::string> chosen(100, std::string(12, ' '));
    int32_t nchosen = 0;
    GETSELDB(en ? "Select from available files" : "Verf\xFCgbare Dateien", names, count, chosen, nchosen);
    for (int32_t c = 0; c < nchosen; ++c) {
        const PARAFILE::ParameterTable* entry = nullptr;
        for (int32_t k = 0; k < count && entry == nullptr; ++k)
            if (sameName(list[static_cast<size_t>(k)].name, chosen[static_cast<size_t>(c)]))
                entry = &list[static_cast<size_t>(k)];
        if (entry == nullptr) continue;
        const std::string path = FIXEDTEXT::trimRight(entry->folder) + FIXEDTEXT::trimRight(entry->name);
        int32_t nx = 0, ny = 0, nmg = 0, magnifier = 0;
        PARAFILE::PARDIM8(path, columnLines, rowLines, nx, ny, nmg, magnifier, status);
        if (status != 0) {
            CATERR(routine);
            return;
        }
        if (nx < 1 || ny < 1) continue;
        if (!storeHoldsGrid(store, nx, ny, path, routine, status)) return;
        mark(elements, columnLines, rowLines, nx, ny, store);
        write(path, store, nx, ny, nmg, status);
        if (status != 0) {
            CATERR(routine);
            return;
        }
    }
}

}  // namespace

void PARMARK(std::span<const GraphicElement> areas, std::span<const double> xg, std::span<const double> yg,
             int32_t nx, int32_t ny, std::span<ElementRecord> store) {
    CentreRule& rule = TLVTOPAR_CENTRE;
    if (!rule.asked) {
        rule.centreOnly = DAFFIRM(english() ? "Do you want for proof only the centre of finite volume"
                                            : "Ist nur der Elementmittelpunkt das Entscheidungskriterium",
                                  2);
        rule.asked = true;
    }
    clearElementStore(store, nx, ny);
    for (const GraphicElement& area : areas)
        if (area.kind == 1 && area.x.size() >= 1) markArea(area, xg, yg, nx, ny, rule.centreOnly, store);
}

bool PARCLIP(double xmin, double xmax, double ymin, double ymax, double& x1, double& y1, double& x2, double& y2) {
    auto in = [&](double x, double y) { return xmin <= x && x <= xmax && ymin <= y && y <= ymax; };
    if (in(x1, y1) && in(x2, y2)) return true;
    // Along an edge line of the cell and reaching beyond it: neither cell's.
    if (x1 == x2 && (x1 == xmin || x1 == xmax)) return false;
    if (y1 == y2 && (y1 == ymin || y1 == ymax)) return false;
    int32_t code = 3;
    LIANGBARSKY_MOD::LIANGBARSKYCLIPPER(xmin, ymin, xmax, ymax, x1, y1, x2, y2, code);
    return code == 1 || code == 2;
}

void PARMARL(std::span<const GraphicElement> lines, std::span<const double> xg, std::span<const double> yg,
             int32_t nx, int32_t ny, std::span<ElementRecord> store) {
    clearElementStore(store, nx, ny);
    for (const GraphicElement& line : lines) {
        if (line.kind != 0 || line.x.size() < 2) continue;
        // A line whose points all lie in one place changes nothing; one
        // along a grid row or column counts (its box has no height or no
        // width, but a length).
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        elementBox(line, xmin, xmax, ymin, ymax);
        if (xmax <= xmin && ymax <= ymin) continue;
        const bool hasText = !FIXEDTEXT::isBlank(line.text);
        // Segment by segment over the cells its box can touch: for every
        // cell the pieces add up in the order of the segments.
        for (size_t s = 0; s + 1 < line.x.size(); ++s) {
            const double ax = line.x[s], ay = line.y[s], bx = line.x[s + 1], by = line.y[s + 1];
            if (ax == bx && ay == by) continue;
            int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
            cellRange(xg, nx, std::min(ax, bx), std::max(ax, bx), true, c0, c1);
            cellRange(yg, ny, std::min(ay, by), std::max(ay, by), true, r0, r1);
            for (int32_t j = r0; j <= r1; ++j)
                for (int32_t i = c0; i <= c1; ++i) {
                    double x1 = ax, y1 = ay, x2 = bx, y2 = by;
                    if (!PARCLIP(xg[static_cast<size_t>(i)], xg[static_cast<size_t>(i) + 1],
                                 yg[static_cast<size_t>(j)], yg[static_cast<size_t>(j) + 1], x1, y1, x2, y2))
                        continue;
                    ElementRecord& e =
                        store[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)];
                    e.value += static_cast<float>(std::hypot(x2 - x1, y2 - y1));
                    e.colour = line.colour;
                    if (hasText) setElementText(e, line.text);
                }
        }
    }
}

void TLVTOPAR(std::string_view file, std::span<double> columnLines, std::span<double> rowLines,
              std::span<double> x, std::span<double> y, std::span<ElementRecord> store, int32_t& status) {
    parameterTool(file, columnLines, rowLines, x, y, store, 1, &PARMARK, &PARUPDAT, "tlvtopar", "parmark", status);
}

void TLVTOPAL(std::string_view file, std::span<double> columnLines, std::span<double> rowLines,
              std::span<double> x, std::span<double> y, std::span<ElementRecord> store, int32_t& status) {
    parameterTool(file, columnLines, rowLines, x, y, store, 0, &PARMARL, &PARUPDAL, "tlvtopal", "parmarl", status);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(tlvtopar_centre, TLV::resetTlvtopar)
