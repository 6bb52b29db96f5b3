/*
 * Places labels around the gauges of a map by trying fixed candidates until one is free. ISOPEG
 * hands a copy of its arguments to Search, which sorts the gauges into grid cells and makes one or
 * up to three passes over the labels without an anchor. For each gauge nearOf has to fill near_
 * first; attempt then writes the candidate's anchor and box into the caller's arrays, and free
 * judges them from there. A candidate that fails loses its anchor again, while a placed label is
 * not moved and becomes an obstacle for later ones.
 */
#include "isopeg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_progress.h"

namespace GEOISOL {

namespace {

// Unit steps of the directions 1 to 8, entry k - 1 for direction k: up, upper right, upper left,
// right, lower right, down, lower left, left. The box cases in attempt rely on this order, which
// is also the order of trying.
constexpr std::array<float, 8> kDx = {0.0f, 0.707107f, -0.707107f, 1.0f, 0.707107f, 0.0f, -0.707107f, -1.0f};
constexpr std::array<float, 8> kDy = {1.0f, 0.707107f, 0.707107f, 0.0f, -0.707107f, -1.0f, -0.707107f, 0.0f};

bool placed(double anchorX) {
    return anchorX > -5e37;
}

// The search of one map, its per-gauge work arrays with it.
class Search {
  public:
    explicit Search(const LabelSearch& s)
        : s_(s), n_(static_cast<size_t>(std::max(s.n, 0))), column_(n_), row_(n_) {}

    void run() {
        int32_t& columns = *s_.gridColumns;
        int32_t& rows = *s_.gridRows;
        if (columns == 0) columns = 1;
        if (rows == 0) rows = 1;
        const float cw = static_cast<float>(s_.mapWidth / columns), ch = static_cast<float>(s_.mapHeight / rows);
        for (size_t i = 0; i < n_; ++i) {
            // The added 0.5 rounds to the nearest whole number: with cells 10 wide, x 26 gives 2.6
            // + 0.5 and so column 3. Gauges up to two cell widths apart differ by at most two
            // columns, which the 5 x 5 cells of nearOf cover.
            column_[i] = static_cast<int32_t>(s_.gaugeX[i] / cw + 0.5);
            row_[i] = static_cast<int32_t>(s_.gaugeY[i] / ch + 0.5);
            cells_[cellKey(column_[i], row_[i])].push_back(i);
        }
        relaxed_ = false;
        const std::string title = FIXEDTEXT::fit(INSTALL.language == 1 ? "Position of observation wells" : "Pegelposition", 32);
        TLV::GEOWORK(title, 0.0f);
        const int32_t passes = s_.numberPasses ? 3 : 1;
        for (int32_t pass = 1; pass <= passes && n_ > 0; ++pass) {
            // Stage 1: the three upper candidates at the first ring.
            for (size_t g = 0; g < n_; ++g) {
                if (placed(s_.anchorX[g])) continue;
                nearOf(g);
                bool done = false;
                for (int32_t k = 1; k <= 3 && !done; ++k) done = attempt(g, k, s_.step);
            }
            // Stage 2: ring by ring.
            int32_t unplaced = 0;
            for (size_t w = 0; w < n_; ++w) {
                if (s_.progress)
                    TLV::GEOWORK(title, 0.1f + 33.0f * (static_cast<float>(w + 1) + static_cast<float>(pass - 1) *
                                                                                         static_cast<float>(n_)) /
                                                  static_cast<float>(n_));
                if (placed(s_.anchorX[w])) continue;
                nearOf(w);
                bool done = false;
                // The first ring starts at direction 4, because 1 to 3 failed in stage 1 and the
                // labels placed since then only add obstacles. The comparison with s_.step is
                // exact, as d starts from that very value. A step of 0 would never bring d past
                // largest.
                for (float d = s_.step; d <= s_.largest && !done; d += s_.step)
                    for (int32_t k = d == s_.step ? 4 : 1; k <= 8 && !done; ++k) done = attempt(w, k, d);
                if (!done) ++unplaced;
            }
            if (unplaced == 0) break;
            if (pass == 1) numberLabels();
            // In the third pass free leaves out the tests of the candidate's own leader; its box
            // must still keep clear of symbols, other boxes and other leaders.
            if (pass == 2) relaxed_ = true;
        }
        if (s_.progress)
            TLV::GEOWORK(title, 100.0f);
        else
            TLV::GRALEG(" ");
    }

  private:
    // Column 3, row 5 gives 3 * 4294967296 + 5 = 12884901893. Two cells could share a key only
    // with rows a multiple of 4294967296 apart, which 32-bit gauge rows, negative ones included,
    // cannot be.
    static int64_t cellKey(int64_t column, int64_t row) { return column * 4294967296LL + row; }

    // The gauges within two grid cells of gauge g (g itself among them),
    // in gauge order, gathered from the 5 x 5 cells around it.
    void nearOf(size_t g) {
        near_.clear();
        for (int64_t c = column_[g] - 2; c <= column_[g] + 2; ++c) {
            for (int64_t r = row_[g] - 2; r <= row_[g] + 2; ++r) {
                const auto cell = cells_.find(cellKey(c, r));
                if (cell != cells_.end()) near_.insert(near_.end(), cell->second.begin(), cell->second.end());
            }
        }
        std::sort(near_.begin(), near_.end());
    }

    // Labels left after the first pass and higher than 1.1 character
    // heights become number labels.
    void numberLabels() {
        int32_t number = 0;
        for (size_t i = 0; i < n_; ++i) {
            if (placed(s_.anchorX[i]) || !(s_.labelHeight[i] > 1.1 * s_.charHeight)) continue;
            ++number;
            s_.labelNumber[i] = number;
            // Every digit widens the box, five and more included.
            const int32_t digits = static_cast<int32_t>(std::to_string(number).size());
            // Number 12 has two digits and gets three character widths.
            s_.labelWidth[i] = (digits + 1) * static_cast<double>(s_.charWidth);
            // 1.125 lies above the 1.1 of the test, so a second call would number these labels
            // again from 1; run makes the call after the first pass only.
            s_.labelHeight[i] = 1.125 * static_cast<double>(s_.charHeight);
        }
    }

    // One try of gauge g, direction k (1 to 8), distance d.
    bool attempt(size_t g, int32_t k, float d) {
        const double x0 = s_.gaugeX[g], y0 = s_.gaugeY[g];
        const double lx = x0 + static_cast<double>(d * kDx[static_cast<size_t>(k - 1)]);
        const double ly = y0 + static_cast<double>(d * kDy[static_cast<size_t>(k - 1)]);
        const double w = s_.labelWidth[g], h = s_.labelHeight[g];
        s_.anchorX[g] = lx;
        s_.anchorY[g] = ly;
        double left = 0, right = 0, bottom = 0, top = 0;
        switch (k) {
            case 1: left = lx - w / 2, right = lx + w / 2, bottom = ly, top = ly + h; break;
            case 2: left = lx, right = lx + w, bottom = ly, top = ly + h; break;
            case 3: left = lx - w, right = lx, bottom = ly, top = ly + h; break;
            case 4: left = lx, right = lx + w, bottom = ly - h / 2, top = ly + h / 2; break;
            case 5: left = lx, right = lx + w, bottom = ly - h, top = ly; break;
            case 6: left = lx - w / 2, right = lx + w / 2, bottom = ly - h, top = ly; break;
            case 7: left = lx - w, right = lx, bottom = ly - h, top = ly; break;
            default: left = lx - w, right = lx, bottom = ly - h / 2, top = ly + h / 2; break;
        }
        s_.boxLeft[g] = left;
        s_.boxTop[g] = top;
        s_.boxRight[g] = right;
        s_.boxBottom[g] = bottom;
        // The box keeps its own width and height as a margin to the map's edges: in a map 100
        // wide, a label 10 wide needs left above 10 and right below 90. A label wider than a third
        // of the map therefore finds no place.
        if (!(left > w && top > h && right < s_.mapWidth - w && bottom < s_.mapHeight - h) || !free(g)) {
            s_.anchorX[g] = -1e38;
            return false;
        }
        // Slope 100 is a mark and not a gradient: the eight directions give slopes of about -1, 0
        // and 1, so no slanted leader set here can be taken for a vertical one. The intercept then
        // holds the x of the leader.
        if (lx == x0) {
            s_.leaderSlope[g] = 100.0;
            s_.leaderIntercept[g] = x0;
        } else {
            s_.leaderSlope[g] = (ly - y0) / (lx - x0);
            s_.leaderIntercept[g] = y0 - x0 * s_.leaderSlope[g];
        }
        return true;
    }

    // A leader (slope s, intercept c, s 100: vertical, 0: horizontal)
    // whose bounding box meets the box crosses it.
    static bool crossesBox(double s, double c, double left, double top, double right, double bottom) {
        if (s == 100.0 || s == 0.0) return true;
        // The line is cut with the top, bottom and right edges; the left one needs no test, since
        // a line through the box also meets one of the others. With slope 1, intercept 0 and a box
        // from 2 to 4 in x and 1 to 3 in y, xt is 3 and the leader crosses. The line has no ends
        // here, so the caller must have compared the bounding boxes first.
        const double xt = (top - c) / s, xb = (bottom - c) / s, yr = s * right + c;
        return (xt >= left && xt <= right) || (xb >= left && xb <= right) || (yr >= bottom && yr <= top);
    }

    // Whether the non-vertical leader y = u x + v from x0 to lx passes
    // through the symbol square of half-size q around (gx, gy): the segment
    // clipped to the square's x range, the line's y over that range
    // compared with the square's y range.
    static bool leaderThroughSymbol(double u, double v, double x0, double lx, double gx, double gy, double q) {
        const double xlo = std::max(std::min(x0, lx), gx - q), xhi = std::min(std::max(x0, lx), gx + q);
        if (xlo > xhi) return false;
        const double ya = u * xlo + v, yb = u * xhi + v;
        return std::min(ya, yb) <= gy + q && std::max(ya, yb) >= gy - q;
    }

    bool minor(size_t i) const { return i < s_.minor.size() && s_.minor[i] != 0; }
    // The leader of gauge g's label may pass over the symbol of gauge i.
    bool passesOver(size_t i, size_t g) const { return minor(i) && !minor(g); }

    bool free(size_t g) const {
        const double q = s_.q;
        const double x0 = s_.gaugeX[g], y0 = s_.gaugeY[g], lx = s_.anchorX[g], ly = s_.anchorY[g];
        const double left = s_.boxLeft[g], top = s_.boxTop[g], right = s_.boxRight[g], bottom = s_.boxBottom[g];
        const bool vertical = lx == x0;
        const double u = vertical ? 100.0 : (ly - y0) / (lx - x0), v = vertical ? x0 : ly - lx * u;
        const double bl = std::min(x0, lx), br = std::max(x0, lx), bb = std::min(y0, ly), bt = std::max(y0, ly);
        // The square of twice q: with q 2, gauges up to 4 apart are not apart. For such close
        // neighbours the leader is not tested against the other's symbol or leader, since a leader
        // that starts inside a neighbour's symbol would be refused in every direction.
        const double apart2 = static_cast<double>(4.0f * s_.q * s_.q);
        auto apart = [&](size_t i) {
            const double dx = s_.gaugeX[i] - x0, dy = s_.gaugeY[i] - y0;
            return dx * dx + dy * dy > apart2;
        };
        // 1. Symbols.
        for (const size_t i : near_) {
            const double sl = s_.gaugeX[i] - q, st = s_.gaugeY[i] + q, sr = s_.gaugeX[i] + q, sb = s_.gaugeY[i] - q;
            // The gauge's own symbol is tested too, and touching counts. A ring distance must
            // therefore exceed q for the straight directions and about 1.41 q for the slanted
            // ones: with q 2, distance 2.5 is enough upwards but gives only 1.77 at a slant.
            if (ISOPEGU(left, top, right, bottom, sl, st, sr, sb)) return false;
            if (i != g && !relaxed_ && !passesOver(i, g) && ISOPEGU(bl, bt, br, bb, sl, st, sr, sb) && apart(i)) {
                if (vertical) return false;
                if (leaderThroughSymbol(u, v, x0, lx, s_.gaugeX[i], s_.gaugeY[i], q)) return false;
            }
        }
        // 2. The other placed labels.
        for (const size_t i : near_) {
            if (i == g || !placed(s_.anchorX[i])) continue;
            const double il = s_.boxLeft[i], it = s_.boxTop[i], ir = s_.boxRight[i], ib = s_.boxBottom[i];
            if (ISOPEGU(left, top, right, bottom, il, it, ir, ib)) return false;
            const double s = s_.leaderSlope[i], c = s_.leaderIntercept[i];
            const double gx = s_.gaugeX[i], gy = s_.gaugeY[i], ax = s_.anchorX[i], ay = s_.anchorY[i];
            const double ll = std::min(gx, ax), lr = std::max(gx, ax), lb = std::min(gy, ay), lt = std::max(gy, ay);
            if (ISOPEGU(ll, lt, lr, lb, left, top, right, bottom) && crossesBox(s, c, left, top, right, bottom))
                return false;
            if (relaxed_) continue;
            if (ISOPEGU(bl, bt, br, bb, il, it, ir, ib) && crossesBox(u, v, il, it, ir, ib)) return false;
            if (apart(i) && ISOPEGU(bl, bt, br, bb, ll, lt, lr, lb)) {
                if (s == u) continue;  // parallel, two vertical ones too
                double x = 0.0, y = 0.0;
                if (vertical) {
                    x = x0;
                    y = s * x + c;
                } else if (s == 100.0) {
                    x = gx;
                    y = u * x + v;
                } else {
                    // Where both lines have the same y, s x + c = u x + v: slopes 1 and -1 with
                    // intercepts 0 and 4 meet at x 2, y 2. Equal slopes have left the loop above,
                    // so the divisor is not 0.
                    x = (v - c) / (s - u);
                    y = s * x + c;
                }
                const bool inCandidate = x >= bl && x <= br && y >= bb && y <= bt;
                const bool inOther = x >= ll && x <= lr && y >= lb && y <= lt;
                if (inCandidate || inOther) return false;
            }
        }
        return true;
    }

    const LabelSearch& s_;
    size_t n_;
    std::vector<int32_t> column_, row_;
    // The gauges of each grid cell, and those near the gauge being placed.
    std::unordered_map<int64_t, std::vector<size_t>> cells_;
    std::vector<size_t> near_;
    bool relaxed_ = false;
};

}  // namespace

bool ISOPEGU(double l1, double t1, double r1, double b1, double l2, double t2, double r2, double b2) {
    // Needs left <= right and bottom <= top, with y growing upwards. A leader's bounding box may
    // have no width or height and still works.
    return l1 <= r2 && l2 <= r1 && b1 <= t2 && b2 <= t1;
}

void ISOPEG(const LabelSearch& s) {
    int32_t one = 1;
    // The copy lets missing grid pointers refer to a local 1, while its spans still point at the
    // caller's arrays, so the results arrive there. It has to live until run returns, because
    // Search keeps a reference to it. With one cell as large as the map, all gauges inside the map
    // are tested against each other.
    LabelSearch copy = s;
    if (copy.gridColumns == nullptr) copy.gridColumns = &one;
    if (copy.gridRows == nullptr) copy.gridRows = &one;
    Search(copy).run();
}

}  // namespace GEOISOL
