/*
 * Turns a section line into station records, one pass at a time, with a plan index that keeps down
 * the number of elements tested per segment. ElementIndex is built first from the element
 * rectangles, and walkPass queries it once per segment. segmentCrossing gives two points for a
 * candidate, and their distances from the segment's start, added to the length already walked,
 * become the record's stations. The order of the candidates is part of the result, because later
 * crossings of an interval are compared with its first record. A query writes marks into the index
 * although it is const, so two threads must not query one index at once.
 */
#include "cutwalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "foundation/base/caterror.h"
#include "toolbox/base/tlv_caterror.h"

namespace SECTIONS {

namespace {

// A limit and not the mark itself: a value below it counts as missing, so no test has to compare
// exactly with the mark.
constexpr float kMissing = -5.0e37f;

// Whether the segment a-b meets the rectangle [x0, x1] x [y0, y1].
bool segmentMeets(double ax, double ay, double bx, double by, double x0, double x1, double y0, double y1) {
    // t0 to t1 is the part of the segment still inside, as fractions of its length. Each clip call
    // trims it against one edge: p below 0 means the segment enters across that edge and may raise
    // t0, p above 0 means it leaves and may lower t1. From (0, 0) to (10, 0) against x 4 to 6 and
    // y -1 to 1, the left edge gives t0 = 0.4 and the right edge t1 = 0.6; the other two are
    // parallel and pass.
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const auto clip = [&](double p, double q) {
        // Parallel to this edge there is no crossing to divide for: the side alone decides, and a
        // segment lying on the edge (q = 0) still counts as inside.
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return clip(-dx, ax - x0) && clip(dx, x1 - ax) && clip(-dy, ay - y0) && clip(dy, y1 - ay) && t0 <= t1;
}

struct IntervalKey {
    double from, to;
    bool operator==(const IntervalKey& o) const { return from == o.from && to == o.to; }
};
// Hashes the bit patterns of the two stations, without rounding, to suit the exact comparison of
// the key. Multiplying from before the xor makes the hash depend on the order; a plain xor would
// give (a, b) and (b, a) the same value.
struct IntervalHash {
    size_t operator()(const IntervalKey& k) const {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, &k.from, 8);
        std::memcpy(&b, &k.to, 8);
        return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

}  // namespace

bool segmentCrossing(const ElementBox& box, double ax, double ay, double bx, double by, bool closed,
                     std::array<double, 4>& px, std::array<double, 4>& py) {
    const double xmin = std::min(ax, bx), xmax = std::max(ax, bx), ymin = std::min(ay, by), ymax = std::max(ay, by);
    // A box holds centre and full size per axis: {10, 4, 20, 6} spans x 8 to 12 and y 17 to 23.
    const double left = box[0] - box[1] / 2.0, right = box[0] + box[1] / 2.0;
    const double low = box[2] - box[3] / 2.0, high = box[2] + box[3] / 2.0;
    // The closed form also accepts a segment that runs along an edge of the rectangle or ends on
    // it; the strict form leaves such a segment to FINDISECT alone.
    const bool inside = closed ? (xmin >= left && xmax <= right && ymin >= low && ymax <= high)
                               : (xmin > left && xmax < right && ymin > low && ymax < high);
    int32_t count = 0;
    if (inside) {
        count = 2;
        px[0] = ax;
        py[0] = ay;
        px[1] = bx;
        py[1] = by;
    }
    FINDISECT(count, ax, bx, ay, by, xmin, xmax, ymin, ymax, box, px, py);
    return count >= 2;
}

// Builds the index as a counting sort: count the elements per bucket, sum the counts into start
// positions, then place the element numbers. Bucket k owns items_ from start_[k] up to, but not
// including, start_[k + 1]. An element is listed in each bucket its widened rectangle touches.
ElementIndex::ElementIndex(std::span<const ElementBox> boxes) : boxes_(boxes), stamp_(boxes.size(), 0) {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const ElementBox& b : boxes) {
        if (!std::isfinite(b[0]) || !std::isfinite(b[2])) continue;
        xmin = std::min(xmin, b[0] - b[1] / 2.0);
        xmax = std::max(xmax, b[0] + b[1] / 2.0);
        ymin = std::min(ymin, b[2] - b[3] / 2.0);
        ymax = std::max(ymax, b[2] + b[3] / 2.0);
    }
    // No box had a finite centre: the extent collapses to the origin, so the sizes below stay
    // finite and the grid still has one bucket.
    if (xmin > xmax) {
        xmin = xmax = ymin = ymax = 0.0;
    }
    // The lower limit keeps cell_ above zero when the boxes have no extent, since cell_ is a
    // divisor below.
    const double span = std::max({xmax - xmin, ymax - ymin, 1e-9});
    // About one bucket per element's plan place (layers share buckets).
    const double side = std::clamp(std::ceil(std::sqrt(static_cast<double>(boxes.size()))), 1.0, 2048.0);
    // Buckets no smaller than the median element, so that an element lies
    // in a few buckets only (layers of one place share theirs).
    std::vector<double> sizes;
    sizes.reserve(boxes.size());
    for (const ElementBox& b : boxes)
        if (std::isfinite(b[0]) && std::isfinite(b[2])) sizes.push_back(std::max(b[1], b[3]));
    double median = 0.0;
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2),
                         sizes.end());
        median = sizes[sizes.size() / 2];
    }
    // With 100 boxes over a span of 1000, side is 10 and gives cells of 100; a median element size
    // of 150 raises them to 150, and an extent of 1000 then takes 7 buckets.
    cell_ = std::max(span / side, median);
    // Slack against rounding at bucket edges, with a part that grows with the extent. The query
    // widens by the same margin, so an element touching the segment at a bucket edge is still
    // found.
    margin_ = 1e-9 * span + 1e-6;
    x0_ = xmin - margin_;
    y0_ = ymin - margin_;
    nx_ = std::max(1, static_cast<int32_t>(std::ceil((xmax - xmin + 2 * margin_) / cell_)));
    ny_ = std::max(1, static_cast<int32_t>(std::ceil((ymax - ymin + 2 * margin_) / cell_)));
    const auto bucket = [&](double v, double origin, int32_t count) {
        return std::clamp(static_cast<int32_t>(std::floor((v - origin) / cell_)), 0, count - 1);
    };
    std::vector<std::array<int32_t, 4>> span4(boxes.size());
    std::vector<int32_t> counts(static_cast<size_t>(nx_) * static_cast<size_t>(ny_) + 1, 0);
    for (size_t e = 0; e < boxes.size(); ++e) {
        const ElementBox& b = boxes[e];
        if (!std::isfinite(b[0]) || !std::isfinite(b[2])) {
            // An empty range (first above last) makes both loops over the buckets skip this
            // element, so it never becomes a candidate.
            span4[e] = {1, 0, 1, 0};
            continue;
        }
        span4[e] = {
            bucket(b[0] - b[1] / 2.0 - margin_, x0_, nx_), bucket(b[0] + b[1] / 2.0 + margin_, x0_, nx_),
            bucket(b[2] - b[3] / 2.0 - margin_, y0_, ny_), bucket(b[2] + b[3] / 2.0 + margin_, y0_, ny_)};
        for (int32_t j = span4[e][2]; j <= span4[e][3]; ++j)
            for (int32_t i = span4[e][0]; i <= span4[e][1]; ++i)
                ++counts[static_cast<size_t>(j * nx_ + i) + 1];
    }
    // The counts were stored one place up, so the running sum yields start positions: buckets
    // holding 2, 0 and 3 elements give 0, 2, 2, 5.
    for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    start_ = counts;
    items_.assign(static_cast<size_t>(counts.back()), 0);
    // The next free place of each bucket. It is a copy because start_ must keep the beginnings for
    // the queries.
    std::vector<int32_t> fill(counts.begin(), counts.end() - 1);
    for (size_t e = 0; e < boxes.size(); ++e)
        for (int32_t j = span4[e][2]; j <= span4[e][3]; ++j)
            for (int32_t i = span4[e][0]; i <= span4[e][1]; ++i)
                items_[static_cast<size_t>(fill[static_cast<size_t>(j * nx_ + i)]++)] =
                    static_cast<int32_t>(e);
}

void ElementIndex::candidates(double x1, double y1, double x2, double y2, std::vector<int32_t>& out) const {
    out.clear();
    // An element is marked as found by storing the query's number, which saves clearing the marks
    // per query. When the counter wraps to 0, old marks could match again, so they are cleared and
    // counting restarts at 1, as 0 means never found.
    if (++generation_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        generation_ = 1;
    }
    const auto bucket = [&](double v, double origin, int32_t count) {
        return std::clamp(static_cast<int32_t>(std::floor((v - origin) / cell_)), 0, count - 1);
    };
    const int32_t i0 = bucket(std::min(x1, x2) - margin_, x0_, nx_),
                  i1 = bucket(std::max(x1, x2) + margin_, x0_, nx_);
    const int32_t j0 = bucket(std::min(y1, y2) - margin_, y0_, ny_),
                  j1 = bucket(std::max(y1, y2) + margin_, y0_, ny_);
    for (int32_t j = j0; j <= j1; ++j)
        for (int32_t i = i0; i <= i1; ++i) {
            // The bucket range covers the segment's bounding rectangle. For a slanting segment
            // many of those buckets lie off the line, and this test skips them.
            const double bx = x0_ + i * cell_, by = y0_ + j * cell_;
            if (!segmentMeets(x1, y1, x2, y2, bx - margin_, bx + cell_ + margin_, by - margin_,
                              by + cell_ + margin_))
                continue;
            const auto k = static_cast<size_t>(j * nx_ + i);
            for (int32_t p = start_[k]; p < start_[k + 1]; ++p) {
                const int32_t e = items_[static_cast<size_t>(p)];
                if (stamp_[static_cast<size_t>(e)] == generation_) continue;
                stamp_[static_cast<size_t>(e)] = generation_;
                out.push_back(e);
            }
        }
    // The elements were gathered bucket by bucket; walkPass relies on ascending numbers and
    // reverses them for its descending passes.
    std::sort(out.begin(), out.end());
}

void walkPass(Pass pass, const WalkInput& in, const ElementIndex& index, double offset, PassResult& result,
              int32_t& status) {
    status = 0;
    // The station limits are not reset here but only widened, so the aquitard pass needs a
    // PassResult that still holds their starting values.
    result.records.clear();
    result.elements.clear();
    const size_t n = std::min(in.x.size(), in.y.size());
    const size_t nel = in.rows.size() / kRowWidth;
    if (n < 2) return;
    const bool keyFilter = pass == Pass::bottom || pass == Pass::terrain || pass == Pass::surface;
    const bool descending = pass == Pass::terrain || pass == Pass::surface;
    const bool piezometric = pass == Pass::piezometric;
    const bool dropping = pass == Pass::surface || piezometric;
    const auto gridSelected = [&](int32_t g) {
        // b may wrap for a negative grid or a layer of 0; the tests in the next line come before
        // the mask is read, so a wrapped index is not used.
        const size_t b = kMaskLayers * static_cast<size_t>(g) + static_cast<size_t>(in.headLayer) - 1;
        return g >= 0 && in.headLayer >= 1 && in.headLayer <= kMaskLayers && b < in.mask.size() && in.mask[b] != 0;
    };
    // The key filter: the part of a divided cell walked last before each
    // element (the walk visits every element of every segment, so this is
    // the same for all segments).
    std::vector<int32_t> lastPart;
    std::vector<ElementCell> cells;
    if (keyFilter) {
        lastPart.assign(nel, -1);
        cells.resize(nel);
        // last is the latest element with a negative column 1 in walking order, and is stored
        // before e itself is looked at. Walking down through 5, 4, 3 with 4 negative, lastPart is
        // -1 for 5 and 4, and 4 for element 3.
        int32_t last = -1;
        for (size_t k = 0; k < nel; ++k) {
            const size_t e = descending ? nel - 1 - k : k;
            cells[e] = elementCell(in.rows, e);
            lastPart[e] = last;
            if (column(in.rows, e, 1) < 0.0f) last = static_cast<int32_t>(e);
        }
    }
    // Maps an interval to the position of its first record. It lives for the whole pass, so equal
    // intervals are also recognised across segments.
    std::unordered_map<IntervalKey, size_t, IntervalHash> seen;
    const bool merging = pass == Pass::aquitard || pass == Pass::bottom || pass == Pass::terrain;
    std::vector<int32_t> candidates;
    double station = 0.0;
    for (size_t k = 1; k < n; ++k) {
        const double ax = in.x[k - 1], ay = in.y[k - 1], bx = in.x[k], by = in.y[k];
        index.candidates(ax, ay, bx, by, candidates);
        if (descending) std::reverse(candidates.begin(), candidates.end());
        if (piezometric) {
            // The elements of the layer in the selected grids: grid by grid,
            // each grid's elements descending.
            std::erase_if(candidates, [&](int32_t ei) {
                const auto e = static_cast<size_t>(ei);
                const int32_t g = nearest(column(in.rows, e, 1));
                return nearest(column(in.rows, e, 4)) != in.headLayer || !gridSelected(g) ||
                       !(in.heads[e] > kMissing);
            });
            std::stable_sort(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
                const int32_t ga = nearest(column(in.rows, static_cast<size_t>(a), 1)),
                              gb = nearest(column(in.rows, static_cast<size_t>(b), 1));
                // With elements 4 and 9 in grid 0 and 2 and 7 in grid 1, the order becomes 9, 4,
                // 7, 2. As equal intervals are dropped later, this order decides which head is
                // kept.
                return ga != gb ? ga < gb : a > b;
            });
        }
        for (const int32_t ei : candidates) {
            const auto e = static_cast<size_t>(ei);
            const float thickness = column(in.rows, e, 10);
            // The pass's element filter.
            if (pass != Pass::terrain && thickness < kAbsentThickness) continue;
            if (pass == Pass::surface && !(in.heads[e] > column(in.rows, e, 7))) continue;
            if (pass == Pass::density) {
                if (!(in.density[e] > 0.0f)) continue;
                if (!in.shading && !(in.heads[e] > column(in.rows, e, 7))) continue;
            }
            if (keyFilter) {
                // The parts themselves give no record in these passes; they serve only as keys for
                // the elements walked after them.
                if (column(in.rows, e, 1) < 0.0f) continue;
                const int32_t p = lastPart[e];
                if (p >= 0) {
                    const ElementCell& key = cells[static_cast<size_t>(p)];
                    const ElementCell& c = cells[e];
                    if (key.magnifier == c.magnifier && key.column == c.column && key.row == c.row &&
                        key.layer == c.layer)
                        continue;
                }
            }
            const ElementBox& box = in.boxes[e];
            std::array<double, 4> px{}, py{};
            if (!segmentCrossing(box, ax, ay, bx, by, pass == Pass::aquitard, px, py)) continue;
            const double d1 = std::hypot(px[0] - ax, py[0] - ay), d2 = std::hypot(px[1] - ax, py[1] - ay);
            CutRecord r;
            // The two points may come in either order, hence min and max. With 100 already walked
            // and points 25 and 10 from the segment's start, the record runs from 110 to 125.
            r.from = station + std::min(d1, d2);
            r.to = station + std::max(d1, d2);
            const float bottom7 = column(in.rows, e, 7);
            switch (pass) {
                case Pass::aquitard:
                    // Taken before the merge below, so crossings that end up in an earlier record
                    // count as well.
                    result.firstStation = std::min(result.firstStation, offset + r.from);
                    result.lastStation = std::max(result.lastStation, offset + r.to);
                    r.low = in.bottom[e];
                    r.high = in.ground[e];
                    break;
                case Pass::layer:
                    r.low = bottom7;
                    r.high = bottom7 + thickness;
                    r.value = column(in.rows, e, 4);
                    break;
                case Pass::density:
                    r.low = bottom7;
                    // Without shading the fill stops at the head: column 7 at 5, thickness 10 and
                    // head 8 give 5 to 8, with shading 5 to 15.
                    r.high = in.shading ? bottom7 + thickness : std::min(bottom7 + thickness, in.heads[e]);
                    r.value = in.density[e];
                    break;
                case Pass::database:
                    if (!(thickness > kAbsentThickness)) continue;
                    r.low = bottom7;
                    r.high = bottom7 + thickness;
                    r.value = column(in.rows, e, 4);
                    break;
                case Pass::bottom:
                    r.low = in.bottom[e];
                    r.high = in.heads[e];
                    if (in.densitySection) r.value = in.density[e];
                    break;
                case Pass::terrain:
                    r.low = in.ground[e];
                    break;
                case Pass::surface:
                    r.low = in.heads[e];
                    r.high = in.ground[e] < kMissing ? in.heads[e] : std::min(in.heads[e], in.ground[e]);
                    break;
                case Pass::piezometric:
                    r.low = in.heads[e];
                    break;
            }
            if (dropping) {
                if (seen.contains(IntervalKey{r.from, r.to})) continue;
                // Tested before the interval is entered in seen, so an element with too low a head
                // does not block a later one with the same interval.
                if (piezometric && !(in.heads[e] > bottom7 + 0.05f)) continue;
                seen.emplace(IntervalKey{r.from, r.to}, result.records.size());
            }
            if (merging) {
                const auto found = seen.find(IntervalKey{r.from, r.to});
                if (found != seen.end()) {
                    CutRecord& s = result.records[found->second];
                    if (pass == Pass::aquitard) {
                        // The two ends merge independently: 2 to 8 and then 1 to 6 give 1 to 8. A
                        // missing end in the first record is replaced by the first real one.
                        if (r.low >= kMissing && (s.low < kMissing || r.low < s.low)) s.low = r.low;
                        if (r.high >= kMissing && (s.high < kMissing || r.high > s.high)) s.high = r.high;
                    } else if (pass == Pass::bottom) {
                        // Here the record changes as a whole, so that the head and density stay
                        // those of the element with the lowest bottom: bottom 4 with head 9, then
                        // bottom 2 with head 7, leaves 2 and 7.
                        if (r.low >= kMissing && (s.low < kMissing || r.low < s.low)) {
                            s.low = r.low;
                            s.high = r.high;
                            if (in.densitySection) s.value = r.value;
                        }
                    } else if (r.low >= kMissing && (s.low < kMissing || r.low > s.low)) {
                        s.low = r.low;
                    }
                    continue;
                }
            }
            // Reached only by a crossing that needs a new record; merged or dropped ones still
            // pass when the table is full. The return also skips the sort at the end.
            if (static_cast<int32_t>(result.records.size()) >= kMaxRecords) {
                CatValues v;
                v.i(kMaxRecords);
                CATMESS("TALVERON", 430, v, status);
                status = std::max(status, 1);
                return;
            }
            // The size before push_back is the position the record is about to take, so this line
            // has to come first.
            if (merging) seen.emplace(IntervalKey{r.from, r.to}, result.records.size());
            result.records.push_back(r);
            // Runs parallel to records. The two passes that fill it are not sorted below, which
            // would break the pairing.
            if (pass == Pass::layer || pass == Pass::database) result.elements.push_back(ei);
        }
        // Advances also when the segment crossed nothing, so that stations stay distances along
        // the whole line.
        station += std::hypot(bx - ax, by - ay);
    }
    if (keyFilter || piezometric) {
        std::vector<double> table;
        // SORTCUTR works on a flat table of six values per row. The order written here must match
        // the order read back and the field order of CutRecord.
        table.reserve(result.records.size() * 6);
        for (const CutRecord& r : result.records)
            table.insert(table.end(), {r.from, r.to, r.low, r.high, r.value, r.spare});
        SORTCUTR(static_cast<int32_t>(result.records.size()), 6, table);
        for (size_t i = 0; i < result.records.size(); ++i) {
            const double* v = &table[i * 6];
            result.records[i] = CutRecord{v[0], v[1], v[2], v[3], v[4], v[5]};
        }
    }
}

}  // namespace SECTIONS
