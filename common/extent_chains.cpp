/*
 * Keeps a segment list in which equal edges cancel in pairs, and splits such a list into polylines
 * that use each segment exactly once.
 */
#include "extent_chains.h"

#include <algorithm>
#include <cstdlib>

namespace EXTENTCHAINS {

std::vector<Chain> chains(std::vector<Segment> s, int64_t tolerance) {
    std::vector<Chain> out;
    auto remove = [&](size_t k) {
        s[k] = s.back();
        s.pop_back();
    };
    auto near = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
        return std::llabs(ax - bx) <= tolerance && std::llabs(ay - by) <= tolerance;
    };
    while (!s.empty()) {
        size_t start = 0;
        for (size_t k = 1; k < s.size(); ++k)
            if (std::llabs(s[k].x1) + std::llabs(s[k].y1) < std::llabs(s[start].x1) + std::llabs(s[start].y1))
                start = k;
        Chain chain = {{s[start].x1, s[start].y1}, {s[start].x2, s[start].y2}};
        remove(start);
        // Growth is at the end only: a segment touching just the chain's first point is left for a
        // later chain.
        for (bool grown = true; grown;) {
            grown = false;
            // Copied by value, since emplace_back may move the chain's storage.
            const auto [lx, ly] = chain.back();
            for (size_t k = 0; k < s.size(); ++k) {
                if (near(s[k].x1, s[k].y1, lx, ly)) {
                    chain.emplace_back(s[k].x2, s[k].y2);
                } else if (near(s[k].x2, s[k].y2, lx, ly)) {
                    // Taken backwards: a chain ending at (5, 0) meets (9, 0)-(5, 0) and goes on to
                    // (9, 0).
                    chain.emplace_back(s[k].x1, s[k].y1);
                } else {
                    continue;
                }
                remove(k);
                grown = true;
                break;
            }
        }
        out.push_back(std::move(chain));
    }
    return out;
}

void toggle(std::vector<Segment>& segments, const Segment& edge) {
    // Direction counts: (0, 0)-(1, 0) does not cancel (1, 0)-(0, 0).
    const auto k = std::find(segments.begin(), segments.end(), edge);
    if (k != segments.end()) {
        *k = segments.back();
        segments.pop_back();
        return;
    }
    segments.push_back(edge);
}

}  // namespace EXTENTCHAINS
