// The grid lines of a contour job and the cells laid over them; the
// searches and the sort that all contour steps share.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "caterror.h"
#include "contour_gridexport.h"
#include "contour_state.h"
#include "isolines.h"
#include "well_geometry.h"

namespace {

// The acceptance of candidate grid lines: inside (lo, hi) and at least 0.05
// from every line taken so far (the two extremes included). The lines taken
// are held in order in a set, so that the test looks at the two nearest.
class LineList {
  public:
    LineList(std::span<double> work, double lo, double hi) : work_(work), lo_(lo), hi_(hi) {}

    void seed(double first, double second) {
        work_[0] = first;
        work_[1] = second;
        count_ = 2;
        taken_.insert(first);
        taken_.insert(second);
    }

    // False when the list is full and the message made the status positive.
    bool offer(double c, int32_t& status) {
        if (!(lo_ < c && c < hi_)) return true;
        const auto above = taken_.lower_bound(c);
        if (above != taken_.end() && std::fabs(c - *above) < 0.05) return true;
        if (above != taken_.begin() && std::fabs(c - *std::prev(above)) < 0.05) return true;
        if (static_cast<size_t>(count_) < work_.size()) {
            work_[static_cast<size_t>(count_)] = c;
            ++count_;
            taken_.insert(c);
            return true;
        }
        CatValues v;
        v.i(10);
        CATMESS("GEOISOL", 10, v, status);
        return status <= 0;
    }

    int32_t count() const { return count_; }

  private:
    std::span<double> work_;
    double lo_, hi_;
    int32_t count_ = 0;
    std::multiset<double> taken_;
};

// One direction of ISOXYN: centres and widths of the cells along it (the
// x or the y members) and the well point coordinates.
bool gridLines(std::span<const CellGeometry> geometry, bool alongX, double low, double high,
               std::span<double> lines, std::span<double> work, int32_t& n, int32_t& status) {
    const double lo = low - 1e-10, hi = high + 1e-10;
    auto centre = [&](const CellGeometry& g) { return alongX ? g.x : g.y; };
    auto half = [&](const CellGeometry& g) { return (alongX ? g.width : g.height) / 2.0; };
    double first = 1e38, second = -1e38;
    for (const CellGeometry& g : geometry) {
        const double left = centre(g) - half(g), right = centre(g) + half(g);
        if (left >= lo && left <= hi) first = std::min(first, left);
        if (right >= lo && right <= hi) second = std::max(second, right);
    }
    const size_t capacity = std::min(lines.size(), work.size());
    if (capacity < 2) {
        CatValues v;
        v.i(10);
        CATMESS("GEOISOL", 10, v, status);
        if (status <= 0) status = 4;
        return false;
    }
    LineList list(work.first(capacity), lo, hi);
    list.seed(first, second);
    for (const CellGeometry& g : geometry) {
        const double c = centre(g), h = half(g);
        if (!list.offer(c - h, status) || !list.offer(c, status) || !list.offer(c + h, status)) {
            n = list.count();
            return false;
        }
    }
    // The path points of horizontal wells.
    if (WELL_GEOMETRY.allocated) {
        for (const WellGeometry& w : WELL_GEOMETRY.records) {
            if (w.well == 0 || w.path != 1) continue;
            for (size_t p = 0; p < w.x.size(); ++p) {
                const float c = alongX ? w.x[p] : w.y[p];
                if (c < -9.999999933815813e36f) break;
                if (!list.offer(c, status)) {
                    n = list.count();
                    return false;
                }
            }
        }
    }
    n = list.count();
    ISOSOR(work.first(static_cast<size_t>(n)));
    std::copy_n(work.begin(), n, lines.begin());
    return true;
}

}  // namespace

int32_t gridLineSearch(std::span<const double> lines, double c) {
    const int32_t n = static_cast<int32_t>(lines.size());
    if (n == 0) return 1;
    // The lines ascend: the first line not below c and the one before it
    // are the candidates; an exact match is the first of them.
    const auto above = std::lower_bound(lines.begin(), lines.end(), c);
    const int32_t k = static_cast<int32_t>(above - lines.begin());
    if (k < n && lines[static_cast<size_t>(k)] == c) return k + 1;
    if (k == 0) return 1;
    if (k == n) return n;
    const double below = c - lines[static_cast<size_t>(k - 1)];
    const double over = lines[static_cast<size_t>(k)] - c;
    if (std::isnan(below) || std::isnan(over)) return 1;
    return over < below ? k + 1 : k;
}

void ISOSUCH(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix,
             int32_t& iy) {
    ix = gridLineSearch(gx, px);
    iy = gridLineSearch(gy, py);
    CONTOUR_STATE.hintX = ix;
    CONTOUR_STATE.hintY = iy;
}

void ISOGSU(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& i1,
            int32_t& i2, int32_t& j1, int32_t& j2) {
    GRIDEXPORT::SearchHints hints{CONTOUR_STATE.cellStartX, CONTOUR_STATE.cellStartY, true};
    GRIDEXPORT::ISOGSU(gx, gy, px, py, hints, i1, i2, j1, j2);
    CONTOUR_STATE.cellStartX = hints.x;
    CONTOUR_STATE.cellStartY = hints.y;
}

void ISOSOR(std::span<double> a) {
    // 1-based as the partitioning counts.
    auto A = [&](int64_t k) -> double& { return a[static_cast<size_t>(k - 1)]; };
    int64_t l = 1, r = static_cast<int64_t>(a.size());
    int32_t f = 0;
    // Pending segments; the larger part is always put aside, so that at most
    // log2 of the count of them wait at once.
    std::vector<std::pair<int64_t, int64_t>> stack;
    for (;;) {
        while (r - l >= 10) {
            f = (211 * f + 1663) % 7875;
            float t = 1.2698413e-4f * static_cast<float>(r - l + 1);
            t = static_cast<float>(l) + t * static_cast<float>(f);
            const int64_t p = std::clamp(static_cast<int64_t>(t), l, r);
            const double pivot = A(p);
            int64_t i = l, j = r;
            while (i <= j) {
                if (pivot >= A(i)) {
                    ++i;
                } else {
                    std::swap(A(i), A(j));
                    --j;
                }
            }
            if (r - i < i - l) {
                if (r < i) {
                    A(p) = A(r);
                    A(r) = pivot;
                    i = r;
                }
                stack.emplace_back(l, i - 1);
                l = i;
            } else {
                stack.emplace_back(i, r);
                r = i - 1;
            }
        }
        // Straight selection for a short segment.
        for (int64_t q = l; q <= r; ++q) {
            int64_t m = q;
            for (int64_t s = q + 1; s <= r; ++s)
                if (A(s) < A(m)) m = s;
            if (m != q) std::swap(A(q), A(m));
        }
        if (stack.empty()) return;
        l = stack.back().first;
        r = stack.back().second;
        stack.pop_back();
    }
}

void ISOXYN(std::span<const CellGeometry> geometry, double xmin, double xmax, double ymin, double ymax,
            std::span<double> gx, std::span<double> gy, std::span<double> work, int32_t& nx, int32_t& ny,
            int32_t& status) {
    status = 0;
    nx = ny = 0;
    if (!gridLines(geometry, true, xmin, xmax, gx, work, nx, status) ||
        !gridLines(geometry, false, ymin, ymax, gy, work, ny, status)) {
        if (status <= 0) status = 4;
        CATERR("isoxyn");
        return;
    }
}

void ISORAY(std::span<const float> values, std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
            int32_t layer, std::span<const double> gx, std::span<const double> gy, std::span<float> nodeValues,
            std::span<int32_t> nodeCodes, const LayerSelection& selection, int32_t& status) {
    status = 0;
    const size_t nx = gx.size(), ny = gy.size();
    const size_t nodes = std::min({nx * ny, nodeValues.size(), nodeCodes.size()});
    std::fill_n(nodeValues.begin(), nodes, CONTOUR::kOutside);
    std::fill_n(nodeCodes.begin(), nodes, CONTOUR::kNoCell);
    if (nx == 0 || ny == 0 || nodes < nx * ny) return;
    const double gx1 = gx.front(), gxn = gx.back(), gy1 = gy.front(), gyn = gy.back();
    const size_t n = std::min({values.size(), cells.size(), geometry.size()});
    for (size_t e = n; e-- > 0;) {
        const CellRecord& c = cells[e];
        const CellGeometry& g = geometry[e];
        int32_t level = 0, L = 0;
        if (layer == 0) {
            if (!(c.layer < 0 && values[e] < 1.1e38f)) continue;
            L = -c.layer;
            level = c.refinement;
            if (c.refinement < 0) {
                cellLevelAndLayer(c, level, L);
                level = 99;
            }
        } else {
            if (!(values[e] < 1.1e38f)) continue;
            level = c.refinement;
            L = c.layer;
            int32_t flagLevel = level;
            if (c.refinement < 0) {
                cellLevelAndLayer(c, flagLevel, L);
                level = 99;
            }
            if (!selection.selected(flagLevel, L)) continue;
        }
        if (!(c.thickness() >= 0.011f)) continue;
        const double left = g.x - g.width / 2.0, right = g.x + g.width / 2.0;
        const double bottom = g.y - g.height / 2.0, top = g.y + g.height / 2.0;
        if (right < gx1 || left > gxn || top < gy1 || bottom > gyn) continue;
        const double a1 = std::max(left, gx1), a2 = std::min(right, gxn);
        const double b1 = std::max(bottom, gy1), b2 = std::min(top, gyn);
        const int32_t i1 = gridLineSearch(gx, a1), j1 = gridLineSearch(gy, b1);
        const int32_t i2 = gridLineSearch(gx, a2), j2 = gridLineSearch(gy, b2);
        CONTOUR_STATE.hintX = i2;
        CONTOUR_STATE.hintY = j2;
        for (int32_t j = j1; j <= j2; ++j) {
            for (int32_t i = i1; i <= i2; ++i) {
                const size_t k = static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1);
                nodeValues[k] = CONTOUR::kEmpty;
                int32_t& code = nodeCodes[k];
                if (code == CONTOUR::kNoCell) {
                    code = L * 100 + level;
                } else if (code >= 0 && code / 100 == L && code % 100 != level) {
                    code = CONTOUR::kTwoRefinements;
                }
            }
        }
    }
    for (size_t k = 0; k < nodes; ++k)
        if (nodeCodes[k] > 0) nodeCodes[k] %= 100;
}
