// Flow arrows of a head map: one arrow per selected cell along its
// velocity, thinned to a spacing, labelled with the speed in m/d.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/contours/flow_arrows.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "isolines.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"

void ISOKFN(float kf, float& ne, float& nr) {
    PAVKFN(kf, 0.005f, 0.46f, ne, nr);
}

// Reads the stored velocities into vx and vy, scales them by kind, then makes two passes: the
// first sets the velocity of unsuitable cells to 0, the second draws what is left and sets the
// neighbours of a drawn arrow to 0. A velocity of exactly 0 is thus the mark for "no arrow"
// throughout.
void ISOARROW(std::string_view file, const ContourJobData& job, std::span<float> vx, std::span<float> vy,
              int32_t colour, int32_t kind, float length, float spacing, bool marked, int32_t& status) {
    status = 0;
    if (colour == 0) return;
    // Number 0 means the array is not in the store: the map then simply has no arrows, and status
    // stays 0.
    const int32_t ix = MEMNR(ARR::sovvx), iy = MEMNR(ARR::sovvy);
    if (ix == 0 || iy == 0) return;
    // Turns a status of 0 or below into 4, so that a caller testing for a positive status sees the
    // failure.
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoarrow");
    };
    // The shortest of the four lengths bounds the loops, so one index e fits all of them.
    const size_t n = std::min({job.cells.size(), job.geometry.size(), vx.size(), vy.size()});
    MEMRDR(ix, vx, status);
    if (status > 0) return fail();
    MEMRDR(iy, vy, status);
    if (status > 0) return fail();
    // Other kinds keep the velocity as it was read.
    if (kind == 1 || kind == 2) {
        for (size_t e = 0; e < n; ++e) {
            float ne = 0.0f, nr = 0.0f;
            ISOKFN(job.cells[e].kf(), ne, nr);
            const float f = FLOWARROWS::kindFactor(kind, ne, nr);
            vx[e] *= f;
            vy[e] *= f;
        }
    }
    if (length == 0.0f || spacing == 0.0f) return;
    std::string name = FIXEDTEXT::trimRight(file);
    // The arrows get a file of their own beside the lines: jso.lin becomes jso.arr.
    if (name.size() >= 3) name.replace(name.size() - 3, 3, "arr");
    ISOBLNWT(name, 0, 0, 0.0f, 0, 0, -1, FLOWARROWS::kindTitle(std::clamp(kind, 0, 3), INSTALL.language == 1), {}, {}, status);
    if (status > 0) return fail();
    const char* caption = INSTALL.language == 1 ? "Velocity" : "Geschwindigkeit";
    GEOWORK(caption, 0.0f);
    auto qualifies = [&](size_t e) {
        const CellRecord& c = job.cells[e];
        // With marked cells in the job, a negative layer alone decides; refinement and selection
        // are not asked.
        if (marked) return c.layer < 0;
        return c.refinement >= 0 && job.selection.selected(c.refinement, c.layer);
    };
    const std::span<const double> gx = job.gridX.first(static_cast<size_t>(job.nx));
    const std::span<const double> gy = job.gridY.first(static_cast<size_t>(job.ny));
    const size_t nx = static_cast<size_t>(job.nx);
    // Grid indices count from 1, the node arrays from 0: with nx = 5, node(2, 3) is 2 * 5 + 1 =
    // 11.
    auto node = [&](int32_t i, int32_t j) { return static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1); };
    // First pass: the velocities of the cells that get no arrow become 0.
    for (size_t e = 0; e < n; ++e) {
        GEOWORK(caption, static_cast<float>((50 * (e + 1)) / n) + 0.1f);
        bool keep = qualifies(e);
        if (keep) {
            const CellGeometry& g = job.geometry[e];
            int32_t i1 = 0, j1 = 0, ic = 0, jc = 0, i2 = 0, j2 = 0;
            // Three searches are enough: lower left corner, centre and upper right corner. The
            // other two corners combine their indices.
            ISOSUCH(gx, gy, g.x - g.width / 2.0, g.y - g.height / 2.0, i1, j1);
            ISOSUCH(gx, gy, g.x, g.y, ic, jc);
            ISOSUCH(gx, gy, g.x + g.width / 2.0, g.y + g.height / 2.0, i2, j2);
            // Values from 5e37 up count as no value. One such node at the centre or a corner, or a
            // negative code at the centre, drops the arrow.
            keep = job.nodeCodes[node(ic, jc)] >= 0 && job.nodeValues[node(ic, jc)] < 5e37f;
            for (size_t corner : {node(i1, j1), node(i2, j1), node(i1, j2), node(i2, j2)})
                keep = keep && job.nodeValues[corner] < 5e37f;
        }
        if (!keep) vx[e] = vy[e] = 0.0f;
        // Tiny components become exactly 0, because the second pass compares with 0 and not with a
        // tolerance.
        if (std::fabs(vx[e]) < 1e-10f) vx[e] = 0.0f;
        if (std::fabs(vy[e]) < 1e-10f) vy[e] = 0.0f;
    }
    // The centres of the qualifying cells in buckets of the spacing, for the
    // suppression of arrows too close to a drawn one.
    FLOWARROWS::SpacingBuckets buckets(spacing);
    for (size_t e = 0; e < n; ++e) {
        if (!qualifies(e)) continue;
        const float cx = static_cast<float>(job.geometry[e].x), cy = static_cast<float>(job.geometry[e].y);
        buckets.add(e, cx, cy);
    }
    // Second pass, last cell first.
    std::array<double, 2> x{}, y{};
    // Of two cells closer than the spacing, the one with the higher index wins. With a spacing of
    // 50 and centres 30 apart, the later cell is drawn and the earlier one set to 0; at exactly 50
    // apart both stay.
    for (size_t step = 0; step < n; ++step) {
        const size_t e = n - 1 - step;
        GEOWORK(caption, 50.0f + static_cast<float>((50 * (step + 1)) / n));
        if (!qualifies(e) || (vx[e] == 0.0f && vy[e] == 0.0f)) continue;
        const CellGeometry& g = job.geometry[e];
        const FLOWARROWS::Arrow a = FLOWARROWS::arrow(g.x, g.y, vx[e], vy[e], length);
        const double u = a.speed;
        x = {a.x[0], a.x[1]};
        y = {a.y[0], a.y[1]};
        // Speeds up to 0.005 are drawn without a figure: missing value and five blanks as label.
        const bool labelled = u > 0.005;
        ISOBLNWT(name, 2, 1, labelled ? static_cast<float>(u) : CONTOUR::kMissing, colour, 9, 0,
                 labelled ? FLOWARROWS::speedLabel(u, 1) : std::string(5, ' '), x, y, status);
        if (status > 0) return fail();
        buckets.near(g.x, g.y, [&](size_t other) {
            const double ox = static_cast<float>(job.geometry[other].x);
            const double oy = static_cast<float>(job.geometry[other].y);
            if (std::hypot(ox - g.x, oy - g.y) < spacing) vx[other] = vy[other] = 0.0f;
        });
    }
    ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return fail();
    GEOWORK(caption, 100.0f);
}
