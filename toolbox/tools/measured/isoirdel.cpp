/*
 * Removes the points inside clearing polygons from a set of parallel point arrays, and settles the
 * rounded limits of a plan. ISOIRDEL works on 1-based point numbers held in count-led lists: it
 * thins the polygon list, marks points, closes the gaps and renumbers the lists, so the marking
 * has to come before the move and the move before the renumbering. ISODMAX keeps its limits and
 * dump path in a state that outlasts the call and that resetPlanLimits empties. STFOUND stands
 * apart and searches a chain for a repeated step.
 */
#include "isoirdel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/plotexport/isoplan.h"
#include "measured_tools.h"
#include "foundation/store/memory.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/launcher/tlvdata.h"

namespace TLV {
namespace {

constexpr int32_t kDeleted = -32768;

// The records of a list: (position of the count, count).
std::vector<std::pair<size_t, int32_t>> recordsOf(const std::vector<int32_t>& list) {
    std::vector<std::pair<size_t, int32_t>> r;
    // The walk ends at a count of 0 or at a record that would run past the end, so the entries of
    // a returned record can be read without a bounds check. {-3, 1, 2, 3, 2, 4, 5, 0} gives (0,
    // -3) and (4, 2).
    for (size_t p = 0; p < list.size() && list[p] != 0;) {
        const auto m = static_cast<size_t>(std::abs(static_cast<int64_t>(list[p])));
        if (p + m >= list.size()) break;
        r.emplace_back(p, list[p]);
        p += m + 1;
    }
    return r;
}

void vertices(const ClearedPoints& pts, int32_t np, const std::vector<int32_t>& list, size_t at,
              std::vector<double>& vx, std::vector<double>& vy) {
    vx.clear();
    vy.clear();
    const auto m = static_cast<size_t>(std::abs(list[at]));
    for (size_t k = 1; k <= m; ++k) {
        const int32_t i = list[at + k];
        // Numbers outside 1..np are left out, so a polygon may have fewer vertices than its count,
        // even none.
        if (i < 1 || i > np) continue;
        vx.push_back(pts.x[static_cast<size_t>(i - 1)]);
        vy.push_back(pts.y[static_cast<size_t>(i - 1)]);
    }
}

struct PlanLimits {
    std::array<double, 4> lim{};
    // dumpPath is fitted to 256 characters and trimmed before file access; lastPath is the
    // dumpPath for which the dialog block has already run to its end.
    std::string dumpPath, lastPath;
};
PlanLimits& planLimits() {
    static PlanLimits p;
    return p;
}

}  // namespace

void ISOIRDEL(ClearedPoints& pts, int32_t& np, int32_t& marked, std::vector<int32_t>& polygons,
              std::vector<int32_t>& chain, int32_t& status) {
    status = 0;
    marked = 0;
    std::vector<double> vx, vy;
    // 1. Clearing polygons inside another one are dropped.
    for (bool removed = true; removed;) {
        removed = false;
        // Erasing shifts the positions of later records, so after a removal both loops are left
        // and the list is read afresh.
        const auto records = recordsOf(polygons);
        for (const auto& [r, rc] : records) {
            if (rc >= 0) continue;
            vertices(pts, np, polygons, r, vx, vy);
            for (const auto& [s, sc] : records) {
                if (sc >= 0 || s == r) continue;
                const int32_t first = polygons[s + 1];
                if (first < 1 || first > np) continue;
                const double fx = pts.x[static_cast<size_t>(first - 1)], fy = pts.y[static_cast<size_t>(first - 1)];
                bool vertex = false;
                for (size_t k = 0; k < vx.size() && !vertex; ++k) vertex = vx[k] == fx && vy[k] == fy;
                if (vertex || !INPOLYD(fx, fy, vx, vy, static_cast<int32_t>(vx.size()))) continue;
                const auto m = static_cast<size_t>(-sc);
                // The count goes together with its m entries, and a 0 is appended to keep the list
                // terminated. Points named by no other record lose their protection with it and
                // can be deleted below.
                polygons.erase(polygons.begin() + static_cast<std::ptrdiff_t>(s),
                               polygons.begin() + static_cast<std::ptrdiff_t>(s + m + 1));
                polygons.push_back(0);
                removed = true;
                break;
            }
            if (removed) break;
        }
    }
    // 2. and 3. The points of no record inside a clearing polygon are marked.
    std::vector<bool> free(static_cast<size_t>(np) + 1, true);
    const auto records = recordsOf(polygons);
    for (const auto& [r, rc] : records) {
        const auto m = static_cast<size_t>(std::abs(rc));
        for (size_t k = 1; k <= m; ++k) {
            const int32_t i = polygons[r + k];
            if (i >= 1 && i <= np) free[static_cast<size_t>(i)] = false;
        }
    }
    for (const auto& [r, rc] : records) {
        if (rc >= 0) continue;
        vertices(pts, np, polygons, r, vx, vy);
        if (vx.empty()) continue;
        // These are iterators into vx and vy and hold until vertices refills them. The box test
        // made with them spares INPOLYD for points that cannot be inside.
        const auto [x0, x1] = std::minmax_element(vx.begin(), vx.end());
        const auto [y0, y1] = std::minmax_element(vy.begin(), vy.end());
        for (int32_t i = 1; i <= np; ++i) {
            if (!free[static_cast<size_t>(i)]) continue;
            const double px = pts.x[static_cast<size_t>(i - 1)], py = pts.y[static_cast<size_t>(i - 1)];
            if (px < *x0 || px > *x1 || py < *y0 || py > *y1) continue;
            if (INPOLYD(px, py, vx, vy, static_cast<int32_t>(vx.size()))) pts.mark[static_cast<size_t>(i - 1)] = kDeleted;
        }
    }
    // 4. to 7. The remaining points move up; the lists follow them.
    std::vector<int32_t> moved(static_cast<size_t>(np) + 1, 0);
    int32_t rows = 0, length = 0;
    const int32_t pasci = MEMNR(ARR::pasci);
    if (pasci != 0) {
        int32_t d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(pasci, length, rows, d2, d3, d4, status);
        if (status != 0) {
            CATERR("isoirdel");
            return;
        }
    }
    std::vector<std::string> texts;
    int32_t k = 0;
    for (int32_t i = 1; i <= np; ++i) {
        const auto from = static_cast<size_t>(i - 1);
        if (pts.mark[from] == kDeleted) continue;
        ++k;
        moved[static_cast<size_t>(i)] = k;
        const auto to = static_cast<size_t>(k - 1);
        // k never exceeds i, so the arrays are compacted in place without overwriting an element
        // still to be read: with point 2 of 4 deleted, 3 goes to 2 and 4 to 3.
        if (k != i) {
            pts.x[to] = pts.x[from];
            pts.y[to] = pts.y[from];
            // These four arrays may be shorter than np or empty; x, y and mark must cover np
            // points.
            if (from < pts.value.size()) pts.value[to] = pts.value[from];
            if (from < pts.name.size()) pts.name[to] = pts.name[from];
            if (from < pts.first.size()) pts.first[to] = pts.first[from];
            if (from < pts.second.size()) pts.second[to] = pts.second[from];
            pts.mark[to] = pts.mark[from];
        }
        // The texts are gathered before pasci is deleted below, point by point, so line l of
        // remaining point i is at (i - 1) * rows + l - 1.
        for (int32_t l = 1; l <= rows; ++l) {
            // The whole element moves, whatever its length.
            std::string text(static_cast<size_t>(std::max(length, 1)), ' ');
            MEMRC2(pasci, text, l, l, i, i, status);
            if (status != 0) {
                CATERR("isoirdel");
                return;
            }
            texts.push_back(FIXEDTEXT::fit(text, static_cast<size_t>(std::max(length, 1))));
        }
    }
    for (const auto& [r, rc] : records) {
        const auto m = static_cast<size_t>(std::abs(rc));
        for (size_t e = 1; e <= m; ++e) {
            int32_t& i = polygons[r + e];
            if (i >= 1 && i <= np && moved[static_cast<size_t>(i)] > 0) i = moved[static_cast<size_t>(i)];
        }
    }
    for (size_t p = 0; p < chain.size() && chain[p] > 0;) {
        const auto m = static_cast<size_t>(chain[p]);
        for (size_t e = 1; e <= m && p + e < chain.size(); ++e) {
            int32_t& i = chain[p + e];
            i = i >= 1 && i <= np ? moved[static_cast<size_t>(i)] : 0;
        }
        p += m + 1;
    }
    np = k;
    for (int32_t i = 0; i < k; ++i)
        if (pts.mark[static_cast<size_t>(i)] < 0) ++marked;
    // 9. pasci holds the remaining points' texts only.
    if (pasci != 0 && rows >= 1) {
        // The array is made again because its point dimension shrinks; it keeps room for one point
        // when none is left. Its number is asked for anew, as the old one belonged to the deleted
        // array.
        MEMDEL(pasci, status);
        int32_t made = 0;
        if (status == 0)
            MEMDEF(ARR::pasci, MEMORYMOD::kCharacter, length, rows, std::max(k, 1), 0, 0, made, status);
        const int32_t again = status == 0 ? MEMNR(ARR::pasci) : 0;
        for (int32_t i = 1; i <= k && status == 0; ++i)
            for (int32_t l = 1; l <= rows && status == 0; ++l)
                MEMWC2(again, texts[static_cast<size_t>((i - 1) * rows + (l - 1))], l, l, i, i, status);
        if (status != 0) {
            CATERR("isoirdel");
            return;
        }
    }
    status = 0;
}

void roundPlanLimits(double& xmin, double& xmax, double& ymin, double& ymax) {
    // The cast cuts towards zero, hence the shift by 99 for negative values: 1234 becomes 1200,
    // -150 becomes -200, and -100 stays because -199 / 100 is cut to -1.
    auto down = [](double& v) {
        if (v > 0) {
            v = static_cast<double>(static_cast<int32_t>(v / 100.0)) * 100.0;
        } else if (v < 0) {
            v = static_cast<double>(static_cast<int32_t>((v - 99.0) / 100.0)) * 100.0;
        }
    };
    // 1201 becomes 1300 and 1200 stays; -250 becomes -100, since -151 / 100 is cut to -1.
    auto up = [](double& v) {
        if (v != 0) v = static_cast<double>(static_cast<int32_t>((v + 99.0) / 100.0)) * 100.0;
    };
    down(xmin);
    down(ymin);
    up(xmax);
    up(ymax);
}

void resetPlanLimits() {
    planLimits() = PlanLimits{};
}

void ISODMAX(double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    status = 0;
    PlanLimits& s = planLimits();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isodmax");
    };
    // Taken before anything is stored, as it decides both whether the path is built anew and
    // whether the limits have to come from the dump or the data.
    const bool defined = MEMNR(ARR::limits) != 0;
    if (!defined || s.dumpPath.empty()) {
        std::string geoout;
        if (!folderOf("geoout", geoout, status)) return fail();
        s.dumpPath = FIXEDTEXT::fit(geoout + "save/clipsave", 256);
    }
    if (!defined) {
        const std::string dump = FIXEDTEXT::trimRight(s.dumpPath);
        std::error_code ec;
        const bool exists = std::filesystem::exists(dump, ec);
        if (ec) {
            pathMessage("ORVANTIE", 20, dump, status);
            return fail();
        }
        // The passed limits are rounded only on this way; once the array exists they are compared,
        // and if need be stored, as passed.
        roundPlanLimits(xmin, xmax, ymin, ymax);
        if (exists) {
            std::string name;
            MEMINB(name, dump, status);
            if (status != 0) return fail();
            MEMRDD(MEMNR(ARR::limits), s.lim, status);
            if (status != 0) return fail();
            PLOTEXPORT::noteLimits(s.lim, false);  // the dump holds metres
        } else {
            s.lim = {xmin, xmax, ymin, ymax};
            if (!PLOTEXPORT::writeLimits(s.lim, false, status)) return fail();
        }
    }
    // Stored limits that overlap the data stay.
    if (!(xmax > s.lim[0] && s.lim[1] > xmin && ymax > s.lim[2] && s.lim[3] > ymin)) s.lim = {xmin, xmax, ymin, ymax};
    xmin = s.lim[0];
    xmax = s.lim[1];
    ymin = s.lim[2];
    ymax = s.lim[3];
    if (s.dumpPath != s.lastPath) {
        double a = s.lim[0], b = s.lim[1], c = s.lim[2], d = s.lim[3];
        PLOTEXPORT::ISOPLAN(xmin, xmax, ymin, ymax, a, b, c, d, status);
        if (status != 0) return fail();
        s.lim = {a, b, c, d};
        // Four zeros coming back are not taken as limits; xmin to ymax stand instead.
        if (a == 0 && b == 0 && c == 0 && d == 0) s.lim = {xmin, xmax, ymin, ymax};
        if (!PLOTEXPORT::writeLimits(s.lim, false, status)) return fail();
        const std::string dump = FIXEDTEXT::trimRight(s.dumpPath);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(dump).parent_path(), ec);
        MEMOUTB(ARR::limits, dump, status);
        if (status != 0) return fail();
        // Set last, so that after a failure in this block the next call brings the dialog again.
        s.lastPath = s.dumpPath;
    }
    status = 0;
}

bool STFOUND(int32_t k, std::span<const int32_t> chain, int32_t n) {
    n = std::min(n, static_cast<int32_t>(chain.size()));
    if (n < 2) return false;
    const int32_t last = chain[static_cast<size_t>(n - 1)];
    // With the chain 3, 5, 7, 3 and n = 4 the last point is 3: k = 5 is found at i = 2, k = 7 is
    // not.
    for (int32_t i = 2; i <= n; ++i)
        if (chain[static_cast<size_t>(i - 2)] == last && chain[static_cast<size_t>(i - 1)] == k) return true;
    return false;
}

}  // namespace TLV
