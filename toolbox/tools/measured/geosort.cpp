/*
 * Orders point records by place and separates points that coincide. GEOIPOLS copies the
 * coordinates into work, has GEOSORT bring equal places next to one another, then shifts all but
 * the first of each group. Each shift goes into work and, through the payload, back into x and y.
 */
#include "geosort.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "foundation/base/caterror.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

void GEOSORT(std::span<SortRecord> records, int32_t n) {
    n = std::min(n, static_cast<int32_t>(records.size()));
    if (n < 2) return;
    std::sort(records.begin(), records.begin() + n, [](const SortRecord& a, const SortRecord& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        // std::sort does not keep the order of equal records, so the payload decides.
        return a.payload < b.payload;
    });
}

void GEOIPOLS(std::span<double> x, std::span<double> y, std::span<SortRecord> work, int32_t n, int32_t& status) {
    status = 0;
    n = std::max(0, std::min({n, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size()),
                              static_cast<int32_t>(work.size())}));
    for (int32_t k = 0; k < n; ++k)
        work[static_cast<size_t>(k)] = {x[static_cast<size_t>(k)], y[static_cast<size_t>(k)], k + 1};
    GEOSORT(work, n);
    // Every place taken, moved points included: the test of a free place.
    std::multiset<std::pair<double, double>> taken;
    // A multiset, because coinciding points each need their own entry: the place stays taken until
    // the last of them has left.
    for (int32_t k = 0; k < n; ++k) taken.insert({work[static_cast<size_t>(k)].x, work[static_cast<size_t>(k)].y});
    constexpr std::array<std::pair<double, double>, 4> kShifts{{{0.01, 0.0}, {0.0, 0.01}, {-0.01, 0.0}, {0.0, -0.01}}};
    bool noticed = false;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const SortRecord& ri = work[static_cast<size_t>(i)];
        for (int32_t j = i + 1; j < n; ++j) {
            SortRecord& rj = work[static_cast<size_t>(j)];
            // Sorting put the group in one run, so the first different place ends it. If points 4,
            // 7 and 9 coincide, 4 stays, 7 goes east and 9 north, given both places are free.
            if (rj.x != ri.x || rj.y != ri.y) break;
            if (!noticed) {
                DAFFIRM(english() ? "Duplicates are temporary deleted through a little shift"
                                  : "Dubletten werden tempor\xE4r durch kleine Verschiebung entfernt",
                        1);
                noticed = true;
            }
            bool moved = false;
            for (const auto& [dx, dy] : kShifts) {
                const std::pair<double, double> place{rj.x + dx, rj.y + dy};
                if (taken.count(place)) continue;
                // Erasing through the iterator removes one entry; erasing by value would also drop
                // that of the point staying here.
                taken.erase(taken.find({rj.x, rj.y}));
                taken.insert(place);
                rj.x = place.first;
                rj.y = place.second;
                // The payload counts from 1. After a shift, work may no longer be in sorted order.
                x[static_cast<size_t>(rj.payload - 1)] = rj.x;
                y[static_cast<size_t>(rj.payload - 1)] = rj.y;
                moved = true;
                break;
            }
            if (!moved) {
                CATMESS("ORVANTIE", 90,
                        CatValues{}.i(static_cast<int32_t>(std::trunc(ri.x))).i(static_cast<int32_t>(std::trunc(ri.y))),
                        status);
                status = 1;
                CATERR("geoipols");
                return;
            }
        }
    }
}

}  // namespace TLV
