/*
 * Computes one value per grid cell from scattered points and writes the values into one layer of a
 * parameter table. The first IPPOLZ call reads the grid lines and runs cellMeans or weighted, both
 * of which leave their result in grid.acc. Every call that finds computed values then walks the
 * table's keys and hands PUPDAT the texts for each record to be updated. The caller's
 * InterpolationGrid carries the result from layer to layer, so the call with first set must come
 * before the others.
 */
#include "ippolz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "dbftopar.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "parafile.h"
#include "parupdat.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

std::string namePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mean of the points inside each cell, bounds included.
void cellMeans(const ScatteredPoints& points, InterpolationGrid& g) {
    const size_t nx = static_cast<size_t>(g.nx), ny = static_cast<size_t>(g.ny);
    std::fill_n(g.acc.begin(), nx * ny, 0.0f);
    std::fill_n(g.wsum.begin(), nx * ny, 0.0f);
    const auto xl = g.xg.first(nx + 1), yl = g.yg.first(ny + 1);
    const size_t n = std::min({points.x.size(), points.y.size(), points.z.size()});
    GEOWORK("Interpolation", 0.0f);
    for (size_t p = 0; p < n; ++p) {
        const double px = points.x[p], py = points.y[p];
        // Columns i with xg(i) <= x <= xg(i + 1): at most two.
        const auto ia = std::lower_bound(xl.begin() + 1, xl.end(), px), ib = std::upper_bound(xl.begin(), xl.end() - 1, px);
        const auto ja = std::lower_bound(yl.begin() + 1, yl.end(), py), jb = std::upper_bound(yl.begin(), yl.end() - 1, py);
        const size_t i0 = static_cast<size_t>(ia - xl.begin()) - 1, i1 = static_cast<size_t>(ib - xl.begin());
        const size_t j0 = static_cast<size_t>(ja - yl.begin()) - 1, j1 = static_cast<size_t>(jb - yl.begin());
        for (size_t j = j0; j < j1; ++j)
            for (size_t i = i0; i < i1; ++i) {
                const size_t k = j * nx + i;
                // Once its sum reaches this size a cell takes no further points. The count stops
                // with the sum, so the mean still divides by the points actually added.
                if (std::fabs(g.acc[k]) >= 1.0e25f) continue;
                g.acc[k] = static_cast<float>(static_cast<double>(g.acc[k]) + points.z[p]);
                g.wsum[k] += 1.0f;
            }
        if ((p + 1) % 1000 == 0 || p + 1 == n)
            GEOWORK("Interpolation", 0.1f + 100.0f * static_cast<float>(p + 1) / static_cast<float>(n));
    }
    // From here acc holds means instead of sums; the test on the count also avoids 0 / 0.
    for (size_t k = 0; k < nx * ny; ++k) g.acc[k] = g.wsum[k] > 0.0f ? g.acc[k] / g.wsum[k] : kNoValue;
    GEOWORK("Interpolation", 100.0f);
}

void weighted(const ScatteredPoints& points, InterpolationGrid& g, int32_t method, int32_t passes) {
    const size_t nx = static_cast<size_t>(g.nx), ny = static_cast<size_t>(g.ny);
    std::vector<double> xc(nx), yc(ny);
    for (size_t i = 0; i < nx; ++i) xc[i] = g.xg[i] + 0.5 * (g.xg[i + 1] - g.xg[i]);
    for (size_t j = 0; j < ny; ++j) yc[j] = g.yg[j] + 0.5 * (g.yg[j + 1] - g.yg[j]);
    GEOWORK("Interpolation", 0.0f);
    growingRadius(points, xc, yc, method,
                  std::span<const float>(kInterpolationDistances).first(static_cast<size_t>(passes)),
                  NodeSums{g.acc, g.wsum, g.cnt}, [](float percent) { GEOWORK("Interpolation", percent); });
    // A node that no point reached has no value.
    for (size_t k = 0; k < nx * ny; ++k)
        if (g.cnt[k] >= 0) g.acc[k] = kNoValue;
}

}  // namespace

void IPPOLZ(std::string_view path, bool first, const ScatteredPoints& points, InterpolationGrid& grid,
            int32_t layer, bool keep, int32_t method, bool& cancelled, int32_t& status) {
    status = 0;
    cancelled = false;
    const std::string table = FIXEDTEXT::trimRight(path);
    // Callers recognise a failure by a positive status, so a zero or negative one becomes 1 before
    // the report.
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("ippolz");
    };
    if (first) {
        // Cleared before anything can fail or be cancelled: later layer calls then return without
        // writing instead of using stale values.
        grid.computed = false;
        int32_t passes = 0;
        if (method == 2 || method == 3) {
            std::vector<std::string> items;
            for (float d : kInterpolationDistances) {
                char t[16];
                std::snprintf(t, sizeof t, "%d", static_cast<int32_t>(d));
                items.push_back(FIXEDTEXT::fit(t, 10));
            }
            // The place chosen is also the number of distances used: "50" is the second entry and
            // gives the passes 25 and 50.
            passes = GETSELKT(english() ? "Select interpolation distance (in m)"
                                        : "W\xE4hlen Sie den Interpolationsradius aus",
                              items, static_cast<int32_t>(items.size()), FIXEDTEXT::fit("50", 10));
            if (passes < 1) {
                cancelled = true;
                return;
            }
        }
        const std::string caption = FIXEDTEXT::fit("Read " + namePart(table), 25);
        GEOWORK(caption, 0.0f);
        int32_t ni = 0, nj = 0, nl = 0, magnifier = 0;
        PARAFILE::PARDIM8(table, grid.xg, grid.yg, ni, nj, nl, magnifier, status);
        if (status != 0) return fail();
        GEOWORK(caption, 100.0f);
        // Negative dimensions become 0 before the conversion, which would otherwise turn them into
        // huge sizes. The caller's arrays are checked before any cell is written to them.
        const size_t cells = static_cast<size_t>(std::max(ni, 0)) * static_cast<size_t>(std::max(nj, 0));
        if (ni < 1 || nj < 1 || cells > grid.acc.size() || cells > grid.wsum.size() || cells > grid.cnt.size()) {
            CatValues v;
            v.i(static_cast<int32_t>(std::min<size_t>(cells, 999999999))).a(shortenedPath(table), 64);
            CATMESS("TLVTOOLS", 360, v, status);
            return fail();
        }
        grid.nx = ni;
        grid.ny = nj;
        grid.nl = nl;
        if (method == 2 || method == 3)
            weighted(points, grid, method, passes);
        else
            cellMeans(points, grid);
        grid.empty = 0;
        for (size_t k = 0; k < cells; ++k)
            if (std::fabs(grid.acc[k]) >= 5.0e37f) ++grid.empty;
        grid.computed = true;
    }
    if (!grid.computed) return;

    // The write-back: w must hold the seven places of a value.
    DBOPEN(table, status);
    if (status != 0) return fail();
    const int32_t wWidth = DBFIELDL("w");
    DBASE::DBDISCARD();
    if (wWidth > 0 && wWidth < 7) {
        pathMessage("DBOPEN", 10, table, status);
        return fail();
    }
    // A record that stops the update ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job(FIXEDTEXT::fit("Update " + namePart(table), 25));
    // The table has a record per grid line, one column and one row more than there are cells. With
    // nx 2, ny 1 and nl 3 that makes 3 * 2 * 3 = 18 keys; with keep set 6 are walked and 2 handed
    // over.
    const int32_t columns = grid.nx + 1, rows = grid.ny + 1;
    const int32_t firstLayer = keep ? layer : 1, lastLayer = keep ? layer : grid.nl;
    int32_t is = 1, jz = 1, mg = firstLayer;
    const int64_t total = static_cast<int64_t>(columns) * rows * (lastLayer - firstLayer + 1);
    int64_t handed = 0;
    auto next = [&](CellUpdate& u, int32_t&) {
        for (;;) {
            if (jz > rows || lastLayer < firstLayer) return false;
            u.is = is;
            u.jz = jz;
            u.mg = mg;
            // The key moves on before the skip below, so a skipped record cannot come round again.
            // The layer runs fastest, then the column, then the row.
            if (++mg > lastLayer) {
                mg = firstLayer;
                if (++is > columns) {
                    is = 1;
                    ++jz;
                }
            }
            // Skipped keys count as well, because total includes them.
            ++handed;
            if (handed % 1000 == 0) job.step(0.1f + 100.0f * static_cast<float>(handed) / static_cast<float>(total));
            const bool cell = u.is <= grid.nx && u.jz <= grid.ny && u.mg == layer;
            if (keep && !cell) continue;
            u.values.assign(2, std::string());
            u.kept = 0;
            // Keys are 1-based and acc has nx values per row, not columns: is 2, jz 3 with nx 4
            // reads index 2 * 4 + 1 = 9.
            if (cell)
                parameterValueTexts(grid.acc[static_cast<size_t>(u.jz - 1) * static_cast<size_t>(grid.nx) +
                                             static_cast<size_t>(u.is - 1)],
                                    u.values[0], u.values[1]);
            return true;
        }
    };
    // The order must match u.values: the first text goes to w, the second to wexp.
    static const std::string kFields[2] = {"w", "wexp"};
    CellUpdateCounts updated;
    PUPDAT(table, columns, grid.nl, kFields, next, updated, status);
    if (status != 0) return fail();
    // Added up over the layers; unlike empty, it is not reset by the first call.
    grid.changed += updated.records;
    job.finish();
}

}  // namespace TLV
