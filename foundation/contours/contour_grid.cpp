// The contour grid shared by both programs: grid lines, the nearest-line
// lookup, the sort, the node coverage and the edge crossing test.
#include "contour_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"

namespace CONTOURGRID {

namespace {
// The place of a flag, or -1 outside.
int64_t flagAt(size_t size, int32_t level, int32_t layer) {
    if (level < 0 || layer < 1 || layer > kLayerFlagsPerLevel) return -1;
    const int64_t at = static_cast<int64_t>(level) * kLayerFlagsPerLevel + layer - 1;
    return at < static_cast<int64_t>(size) ? at : -1;
}
}  // namespace

bool layerFlag(std::span<const uint8_t> flags, int32_t level, int32_t layer) {
    const int64_t at = flagAt(flags.size(), level, layer);
    return at >= 0 && flags[static_cast<size_t>(at)] != 0;
}

void setLayerFlag(std::span<uint8_t> flags, int32_t level, int32_t layer, bool on) {
    const int64_t at = flagAt(flags.size(), level, layer);
    if (at >= 0) flags[static_cast<size_t>(at)] = on ? 1 : 0;
}

namespace {

// The acceptance of candidate grid lines: inside (lo, hi) and at least
// kLineTolerance from every line taken so far (the two outer lines
// included). The lines taken are also held in order, so that the test
// looks at the two nearest only: a sorted array, as the lines are a few
// thousand at most and most candidates repeat a line already taken (the
// shared edges of neighbouring cells).
class LineList {
  public:
    LineList(std::span<double> work, double lo, double hi) : work_(work), lo_(lo), hi_(hi) {}

    void seed(double first, double second) {
        work_[0] = first;
        work_[1] = second;
        count_ = 2;
        take(first);
        take(second);
    }

    // False when the list is full and the message made the status positive.
    bool offer(double c, int32_t& status) {
        // A candidate equal to one of the last few is dropped as that one
        // was or made it be (taken lines stay): the shared edges and the
        // rows of cells of one height repeat their coordinates.
        for (double r : recent_)
            if (r == c) return true;
        if (!decided(c)) {
            if (static_cast<size_t>(count_) < work_.size()) {
                work_[static_cast<size_t>(count_)] = c;
                ++count_;
                hint_ = static_cast<size_t>(taken_.insert(taken_.begin() + static_cast<std::ptrdiff_t>(hint_), c) -
                                            taken_.begin());
            } else {
                // A full list: the message again at every such candidate.
                CatValues v;
                v.i(10);
                CATMESS("GEOISOL", 10, v, status);
                return status <= 0;
            }
        }
        recent_[next_++ % recent_.size()] = c;
        return true;
    }

    int32_t count() const { return count_; }

  private:
    // Whether the candidate is settled without taking it: outside the
    // window or within the tolerance of a line taken (hint_ then its
    // place); otherwise hint_ is the place where it goes in.
    bool decided(double c) {
        if (!(lo_ < c && c < hi_)) return true;
        // A line within the tolerance of c is also nearer than it to one of
        // the two lines around c: the line that the last candidate matched
        // and the one after it (the cells come in order, and a cell's left
        // edge is mostly the last cell's right one) settle most candidates
        // without a search.
        for (size_t at = hint_; at < hint_ + 2 && at < taken_.size(); ++at) {
            if (std::fabs(c - taken_[at]) < kLineTolerance) {
                hint_ = at;
                return true;
            }
        }
        const auto above = std::lower_bound(taken_.begin(), taken_.end(), c);
        if (above != taken_.end() && std::fabs(c - *above) < kLineTolerance) {
            hint_ = static_cast<size_t>(above - taken_.begin());
            return true;
        }
        if (above != taken_.begin() && std::fabs(c - *std::prev(above)) < kLineTolerance) {
            hint_ = static_cast<size_t>(above - taken_.begin()) - 1;
            return true;
        }
        hint_ = static_cast<size_t>(above - taken_.begin());
        return false;
    }

    void take(double c) { taken_.insert(std::upper_bound(taken_.begin(), taken_.end(), c), c); }

    std::span<double> work_;
    double lo_, hi_;
    int32_t count_ = 0;
    std::vector<double> taken_;
    size_t hint_ = 0;
    // The last candidates offered (none yet: no number, equal to none).
    std::array<double, 4> recent_ = {std::nan(""), std::nan(""), std::nan(""), std::nan("")};
    size_t next_ = 0;
};

// Whether segment P -> Q, shifted by s along the edge, crosses the edge
// from (a1, c0) to (a2, c0).
bool segmentCrosses(double a1, double a2, double c0, double pa, double pc, double qa, double qc, double s,
                    CollinearPoint collinear, double& at) {
    const double lo = std::min(a1, a2), hi = std::max(a1, a2);
    pa += s;
    qa += s;
    if (pc != qc) {
        if (!(c0 >= std::min(pc, qc) && c0 <= std::max(pc, qc))) return false;
        const double u = pa + (c0 - pc) * (qa - pa) / (qc - pc);
        if (!(lo <= u && u <= hi)) return false;
        at = u;
        return true;
    }
    if (pc != c0) return false;
    const double sl = std::min(pa, qa), sh = std::max(pa, qa);
    const bool firstOn = a1 >= sl && a1 <= sh, secondOn = a2 >= sl && a2 <= sh;
    if (!firstOn && !secondOn) return false;
    if (collinear == CollinearPoint::kOverlapMidpoint) {
        at = (std::max(sl, lo) + std::min(sh, hi)) / 2.0;
    } else {
        at = firstOn ? a1 : a2;
    }
    return true;
}

}  // namespace

namespace {

// The first line not below c, searched from position from (0-based): a
// walk of up to four lines from it (the cells of a map in their order mostly
// find their lines there), else in steps that double.
size_t lowerBoundFrom(std::span<const double> lines, double c, size_t from) {
    const size_t n = lines.size();
    const size_t h = std::min(from, n);
    constexpr size_t kWalk = 4;
    if (h < n && lines[h] < c) {
        for (size_t k = h + 1; k <= h + kWalk; ++k)
            if (k == n || !(lines[k] < c)) return k;
    } else {
        for (size_t k = h; k + kWalk > h; --k) {
            if (k == 0) return 0;
            if (lines[k - 1] < c) return k;
        }
    }
    size_t lo = 0, hi = 0;
    if (h < n && lines[h] < c) {
        // Beyond h.
        lo = h + 1;
        size_t step = 1;
        while (lo + step - 1 < n && lines[lo + step - 1] < c) {
            lo += step;
            step <<= 1;
        }
        hi = std::min(lo + step - 1, n);
    } else {
        // At h or before it.
        hi = h;
        size_t step = 1;
        while (hi >= step && !(lines[hi - step] < c)) {
            hi -= step;
            step <<= 1;
        }
        lo = hi >= step ? hi - step + 1 : 0;
    }
    return static_cast<size_t>(std::lower_bound(lines.begin() + static_cast<std::ptrdiff_t>(lo),
                                                lines.begin() + static_cast<std::ptrdiff_t>(hi), c) -
                               lines.begin());
}

// The nearest line (1-based) of the candidates around the first line not
// below c, at position k.
int32_t nearestAround(std::span<const double> lines, double c, size_t above) {
    const int32_t n = static_cast<int32_t>(lines.size());
    const int32_t k = static_cast<int32_t>(above);
    if (k < n && lines[static_cast<size_t>(k)] == c) return k + 1;
    int32_t best = 0;
    double nearest = kFarDistance;
    // Lower candidate first, so that a tie keeps the lower index.
    for (int32_t m : {k - 1, k}) {
        if (m < 0 || m >= n) continue;
        const double d = std::fabs(c - lines[static_cast<size_t>(m)]);
        if (d < nearest) {
            nearest = d;
            best = m + 1;
        }
    }
    return best;
}

}  // namespace

int32_t nearestGridLine(std::span<const double> lines, double c) {
    if (lines.empty()) return 0;
    // The lines ascend: the first line not below c and the one before it
    // are the candidates; an exact match is the first of them.
    return nearestAround(lines, c, static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), c) - lines.begin()));
}

int32_t nearestGridLine(std::span<const double> lines, double c, int32_t hint) {
    if (lines.empty()) return 0;
    return nearestAround(lines, c, lowerBoundFrom(lines, c, static_cast<size_t>(std::max(hint - 1, 0))));
}

void nearestGridLines(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix,
                      int32_t& iy, GridLineHints& hints) {
    ix = nearestGridLine(gx, px, hints.x);
    iy = nearestGridLine(gy, py, hints.y);
    hints.x = ix;
    hints.y = iy;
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
            // The generator's values stay below 2^24, so that integer steps
            // equal those of single precision.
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

void buildGridLines(std::span<const CellGeometry> geometry, bool alongX, double low, double high,
                    std::span<const double> extra, std::span<double> lines, std::span<double> work, int32_t& n,
                    int32_t& status) {
    n = 0;
    const double lo = low - kWindowWidening, hi = high + kWindowWidening;
    auto centre = [&](const CellGeometry& g) { return alongX ? g.x : g.y; };
    auto half = [&](const CellGeometry& g) { return 0.5 * (alongX ? g.width : g.height); };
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
        return;
    }
    LineList list(work.first(capacity), lo, hi);
    list.seed(first, second);
    for (const CellGeometry& g : geometry) {
        const double c = centre(g), h = half(g);
        if (!list.offer(c - h, status) || !list.offer(c, status) || !list.offer(c + h, status)) {
            n = list.count();
            return;
        }
    }
    for (double c : extra) {
        if (!list.offer(c, status)) {
            n = list.count();
            return;
        }
    }
    n = list.count();
    ISOSOR(work.first(static_cast<size_t>(n)));
    std::copy_n(work.begin(), n, lines.begin());
}

std::vector<CellBox> cellBoxes(std::span<const CellGeometry> geometry, std::span<const double> gx,
                               std::span<const double> gy) {
    std::vector<CellBox> boxes(geometry.size());
    int32_t hx = 1, hy = 1;
    for (size_t e = 0; e < geometry.size(); ++e) {
        const CellGeometry& g = geometry[e];
        CellBox& b = boxes[e];
        b.i1 = nearestGridLine(gx, g.x - g.width / 2.0, hx);
        b.ic = nearestGridLine(gx, g.x, b.i1);
        b.i2 = nearestGridLine(gx, g.x + g.width / 2.0, b.ic);
        b.j1 = nearestGridLine(gy, g.y - g.height / 2.0, hy);
        b.jc = nearestGridLine(gy, g.y, b.j1);
        b.j2 = nearestGridLine(gy, g.y + g.height / 2.0, b.jc);
        hx = b.i2;
        hy = b.j2;
    }
    return boxes;
}

void coverNodes(std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
                const CoverageChoice& choose, CoverageRule rule, std::span<const double> gx,
                std::span<const double> gy, std::span<float> nodeValues, std::span<int32_t> nodeMarks,
                GridLineHints& hints, std::span<const CellBox> boxes) {
    const size_t nx = gx.size(), ny = gy.size();
    const size_t nodes = std::min({nx * ny, nodeValues.size(), nodeMarks.size()});
    std::fill_n(nodeValues.begin(), nodes, kOutside);
    std::fill_n(nodeMarks.begin(), nodes, kNoCell);
    if (nx == 0 || ny == 0 || nodes < nx * ny) return;
    const double gx1 = gx.front(), gxn = gx.back(), gy1 = gy.front(), gyn = gy.back();
    const bool withinLayer = rule == CoverageRule::kSharedWithinLayer;
    const size_t n = std::min(cells.size(), geometry.size());
    for (size_t e = n; e-- > 0;) {
        int32_t mark = 0, layer = 0;
        if (!choose(e, mark, layer)) continue;
        if (!(cells[e].thickness() >= kMinThickness)) continue;
        const CellGeometry& g = geometry[e];
        const double left = g.x - 0.5 * g.width, right = g.x + 0.5 * g.width;
        const double bottom = g.y - 0.5 * g.height, top = g.y + 0.5 * g.height;
        if (!(right >= gx1 && left <= gxn && top >= gy1 && bottom <= gyn)) continue;
        int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
        if (boxes.size() == geometry.size() && left >= gx1 && right <= gxn && bottom >= gy1 && top <= gyn) {
            // Inside the extent the box needs no clipping: its lines as found.
            const CellBox& b = boxes[e];
            i1 = b.i1;
            j1 = b.j1;
            i2 = b.i2;
            j2 = b.j2;
        } else {
            nearestGridLines(gx, gy, std::max(left, gx1), std::max(bottom, gy1), i1, j1, hints);
            nearestGridLines(gx, gy, std::min(right, gxn), std::min(top, gyn), i2, j2, hints);
        }
        // A box whose corners have no line near them (only the outer lines
        // of an empty window) covers nothing.
        if (i1 < 1 || j1 < 1 || i2 < 1 || j2 < 1) continue;
        // In the engine's rule the layer travels with the mark until all
        // elements are laid.
        const int32_t code = withinLayer ? layer * 100 + mark : mark;
        for (int32_t j = j1; j <= j2; ++j) {
            for (int32_t i = i1; i <= i2; ++i) {
                const size_t k = static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1);
                nodeValues[k] = kEmpty;
                int32_t& m = nodeMarks[k];
                if (m == kNoCell) {
                    m = code;
                } else if (m >= 0 && m != code) {
                    if (!withinLayer || (m / 100 == layer && m % 100 != mark)) m = kShared;
                }
            }
        }
    }
    if (withinLayer) {
        for (size_t k = 0; k < nodes; ++k)
            if (nodeMarks[k] > 0) nodeMarks[k] %= 100;
    }
}

bool polylineCrossesEdge(double a1, double a2, double c0, std::span<const double> pa, std::span<const double> pc,
                         CollinearPoint collinear, double& at) {
    const size_t n = std::min(pa.size(), pc.size());
    if (n < 2) return false;
    const double q = (a2 - a1) * 0.25;
    for (double s : {0.0, q, -q}) {
        for (size_t k = 0; k + 1 < n; ++k)
            if (segmentCrosses(a1, a2, c0, pa[k], pc[k], pa[k + 1], pc[k + 1], s, collinear, at)) return true;
    }
    return false;
}

}  // namespace CONTOURGRID
