#include "extent_chains.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>
#include <unordered_map>

namespace EXTENTCHAINS {

namespace {

// The segment list with its order of the plain procedure (a used segment's
// place taken by the last one), an index of the segment ends by buckets of
// the tolerance's size and the start keys in order, so that each step
// finds the segment the plain scans would find without scanning the list.
class List {
  public:
    List(std::vector<Segment> segments, int64_t tolerance)
        : s_(std::move(segments)), tol_(tolerance), size_(tolerance + 1) {
        id_.resize(s_.size());
        at_.resize(s_.size());
        for (size_t k = 0; k < s_.size(); ++k) {
            id_[k] = k;
            at_[k] = k;
            bucket(s_[k].x1, s_[k].y1).push_back(k);
            bucket(s_[k].x2, s_[k].y2).push_back(k);
            starts_.insert({key(s_[k]), k, k});
        }
        alive_.assign(s_.size(), true);
    }
    bool empty() const { return starts_.empty(); }
    // The segment whose start lies nearest the origin, the first in list
    // order on a tie.
    size_t first() const { return std::get<2>(*starts_.begin()); }
    // The first segment in list order with its start (else its end) within
    // the tolerance of (x, y); second true when its end matched. False when
    // none.
    bool next(int64_t x, int64_t y, size_t& which, bool& second) const {
        bool found = false;
        size_t best = 0;
        const int64_t bx = floorDiv(x, size_), by = floorDiv(y, size_);
        for (int64_t i = bx - 1; i <= bx + 1; ++i)
            for (int64_t j = by - 1; j <= by + 1; ++j) {
                const auto b = buckets_.find(cell(i, j));
                if (b == buckets_.end()) continue;
                for (const size_t id : b->second) {
                    if (!alive_[id]) continue;
                    const Segment& g = s_[id];
                    if (!near(g.x1, g.y1, x, y) && !near(g.x2, g.y2, x, y)) continue;
                    if (!found || at_[id] < at_[best]) {
                        best = id;
                        found = true;
                    }
                }
            }
        if (!found) return false;
        which = best;
        second = !near(s_[best].x1, s_[best].y1, x, y);
        return true;
    }
    const Segment& segment(size_t id) const { return s_[id]; }
    // Removes the segment: the list's last one takes its place.
    void remove(size_t id) {
        const size_t p = at_[id], last = id_.size() - 1;
        starts_.erase({key(s_[id]), p, id});
        alive_[id] = false;
        if (p != last) {
            const size_t moved = id_[last];
            starts_.erase({key(s_[moved]), last, moved});
            id_[p] = moved;
            at_[moved] = p;
            starts_.insert({key(s_[moved]), p, moved});
        }
        id_.pop_back();
    }

  private:
    static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
    static uint64_t cell(int64_t i, int64_t j) {
        return static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(j) + 0x632BE59BD9B4E019ull);
    }
    std::vector<size_t>& bucket(int64_t x, int64_t y) { return buckets_[cell(floorDiv(x, size_), floorDiv(y, size_))]; }
    bool near(int64_t ax, int64_t ay, int64_t bx, int64_t by) const {
        return std::llabs(ax - bx) <= tol_ && std::llabs(ay - by) <= tol_;
    }
    static int64_t key(const Segment& g) { return std::llabs(g.x1) + std::llabs(g.y1); }

    std::vector<Segment> s_;
    int64_t tol_, size_;
    std::vector<size_t> id_;  // the list: position -> segment
    std::vector<size_t> at_;  // segment -> position
    std::vector<bool> alive_;
    std::unordered_map<uint64_t, std::vector<size_t>> buckets_;
    std::set<std::tuple<int64_t, size_t, size_t>> starts_;  // start key, position, segment
};

}  // namespace

std::vector<Chain> chains(std::vector<Segment> segments, int64_t tolerance) {
    std::vector<Chain> out;
    List list(std::move(segments), std::max<int64_t>(tolerance, 0));
    while (!list.empty()) {
        const size_t start = list.first();
        const Segment s = list.segment(start);
        Chain chain = {{s.x1, s.y1}, {s.x2, s.y2}};
        list.remove(start);
        size_t which = 0;
        bool second = false;
        while (!list.empty() && list.next(chain.back().first, chain.back().second, which, second)) {
            const Segment& g = list.segment(which);
            if (second)
                chain.emplace_back(g.x1, g.y1);
            else
                chain.emplace_back(g.x2, g.y2);
            list.remove(which);
        }
        out.push_back(std::move(chain));
    }
    return out;
}

bool EdgeList::toggle(const Segment& edge, size_t capacity) {
    const std::array<int64_t, 4> key = {edge.x1, edge.y1, edge.x2, edge.y2};
    const auto k = at_.find(key);
    if (k != at_.end()) {
        const size_t p = k->second;
        at_.erase(k);
        if (p + 1 != segments_.size()) {
            segments_[p] = segments_.back();
            const Segment& m = segments_[p];
            at_[{m.x1, m.y1, m.x2, m.y2}] = p;
        }
        segments_.pop_back();
        return true;
    }
    if (segments_.size() >= capacity) return false;
    at_[key] = segments_.size();
    segments_.push_back(edge);
    return true;
}

}  // namespace EXTENTCHAINS
