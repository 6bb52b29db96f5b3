/*
 * Turns the stored velocity components of a map's time into an arrow layer file beside the contour
 * line file. The velocities are read into buffers, scaled to the chosen kind, set to zero where
 * the contour grid has no value, and then drawn in record order. Zero velocity is the one signal
 * shared by these steps: masking and thinning both set it, and drawing skips it. The steps
 * therefore have to stay in this order, and lent velocity buffers come back changed.
 */
#include "isoarrow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/contours/flow_arrows.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoline_state.h"
#include "isoname.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace GEOISOL {

namespace {

void arrows(const IsoarrowArguments& a, int32_t& status) {
    status = 0;
    if (a.arrowColour == 0) return;
    // It is static so that the reference taken next stays valid and no table is built on each
    // call.
    static const LayerTable none;
    const LayerTable& layers = a.layerSelection != nullptr ? *a.layerSelection : none;
    const bool en = INSTALL.language == 1;
    // Works for any non-zero status, negative ones included, by raising it to 1. An open line file
    // is abandoned before the traceback entry is made.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("isoarrow");
    };
    // 2. The velocities of the map's time.
    const int32_t ix = MEMNR(storeName("vx", a.resultName)), iy = MEMNR(storeName("vy", a.resultName));
    const size_t n = std::min(a.keys.size(), a.geometry.size());
    std::vector<float> ownX, ownY;
    // Uses the caller's buffer when it holds at least n values, else a vector of its own. ownX and
    // ownY are declared outside the lambda because the returned span points into them.
    auto buffer = [&](std::span<float> lent, std::vector<float>& own) {
        if (lent.size() >= n) return lent.first(n);
        own.assign(n, 0.0f);
        return std::span<float>(own);
    };
    const std::span<float> vx = buffer(a.vxBuffer, ownX), vy = buffer(a.vyBuffer, ownY);
    auto read = [&](int32_t index, std::span<float> v) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status > 0) return false;
        // An array of fewer values than cells leaves the rest at rest.
        std::vector<float> all(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 1)) *
                               static_cast<size_t>(std::max(d3, 1)));
        MEMRDR(index, all, status);
        if (status > 0) return false;
        std::fill(v.begin(), v.end(), 0.0f);
        std::copy_n(all.begin(), std::min(all.size(), n), v.begin());
        return true;
    };
    // Index 0 means that the array was not found. An array that exists is read before the test for
    // a missing partner, so its read failure is an error even when the other one is absent.
    if (ix != 0 && !read(ix, vx)) return fail();
    if (iy != 0 && !read(iy, vy)) return fail();
    // 3. Without both arrays: said, no arrows.
    if (ix == 0 || iy == 0) {
        // The dialog is left out in command-line mode. Missing arrays are no failure in either
        // mode: status is 0 and no arrow file is written or removed.
        if (!commandLineMode())
            TLV::DAFFIRM(en ? "It is impossible to calculate flow arrows: missing vx and vy"
                            : "Ausgabe Flie\xDFpfeile nicht m\xF6glich, Felder vx und vy nicht gefunden",
                         1);
        status = 0;
        return;
    }
    // 4. The velocity kind.
    for (size_t e = 0; e < n; ++e) {
        float ne = 0.0f, nr = 0.0f;
        PAVKFN(a.keys[e].kf(), 0.005f, 0.46f, ne, nr);
        // One factor per cell, from its own kf value, scales both components, so the direction of
        // flow is kept.
        const float f = FLOWARROWS::kindFactor(a.velocityKind, ne, nr);
        vx[e] *= f;
        vy[e] *= f;
    }
    // 5.
    if (a.spacing == 0.0f || a.standardLength == 0.0f) return;
    // 6. The layer.
    std::string name = FIXEDTEXT::trimRight(a.layerFile);
    // The last three characters are replaced: "iso.lin" becomes "iso.arr". A name shorter than
    // four characters becomes plain "arr".
    name = name.size() >= 4 ? name.substr(0, name.size() - 3) + "arr" : std::string("arr");
    // An arrow layer of an earlier map never stands for this one's.
    std::error_code gone;
    // The error_code form does not throw, and its result is ignored, as there is often no earlier
    // file to remove.
    std::filesystem::remove(name, gone);
    const std::string title = FLOWARROWS::kindTitle(a.velocityKind, en);
    if (!title.empty()) {
        int32_t zero = 0;
        TLV::ISOBLNWT(name, 0, zero, 0.0f, 0, 0, -1, title, {}, {}, status);
        if (status != 0) return fail();
    }
    const std::string caption = en ? "Velocity" : "Geschwindigkeit";
    TLV::GEOWORK(caption, 0.0f);
    const int32_t nx = a.nx, ny = a.ny;
    const size_t nodes = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    // The size tests protect the node reads below. If one fails, the line spans are empty, no cell
    // passes the masking and no arrow is drawn.
    const bool grid = nx >= 1 && ny >= 1 && a.nodeValues.size() >= nodes && a.nodeRefinements.size() >= nodes &&
                      a.xLines.size() >= static_cast<size_t>(nx) && a.yLines.size() >= static_cast<size_t>(ny);
    const std::span<const double> gx = a.xLines.first(grid ? static_cast<size_t>(nx) : 0);
    const std::span<const double> gy = a.yLines.first(grid ? static_cast<size_t>(ny) : 0);
    auto node = [&](int32_t i, int32_t j) {
        return static_cast<size_t>(j - 1) * static_cast<size_t>(nx) + static_cast<size_t>(i - 1);
    };
    auto inGrid = [&](int32_t i, int32_t j) { return i >= 1 && i <= nx && j >= 1 && j <= ny; };
    // The grid test stands first, because node() gives a valid index only for i and j within 1 to
    // nx and 1 to ny. Values of 5e37 or more count as no value.
    auto valued = [&](int32_t i, int32_t j) { return inGrid(i, j) && a.nodeValues[node(i, j)] < 5e37f; };
    // Records with a negative refinement are not unpacked here; they never count as selected and
    // so get no arrow.
    auto selected = [&](const CellRecord& k) { return k.refinement >= 0 && layers.selected(k.layer, k.refinement); };
    // 7. Masking: a cell keeps its velocity when the grid has a value at its
    // centre and its four corners.
    for (size_t e = 0; e < n; ++e) {
        // Masking fills the first half of the progress display, drawing the second. The division
        // is in integers: the 100th of 200 cells gives 25, shown as 25.1.
        TLV::GEOWORK(caption, static_cast<float>(50 * (e + 1) / n) + 0.1f);
        bool keep = grid && selected(a.keys[e]);
        if (keep) {
            const CellGeometry& g = a.geometry[e];
            int32_t i1 = 0, j1 = 0, ic = 0, jc = 0, i2 = 0, j2 = 0;
            // Two searches find opposite corners; the other two corners are the mixed pairs (i2,
            // j1) and (i1, j2).
            ISOSUCH(gx, gy, g.x - 0.5 * g.width, g.y - 0.5 * g.height, i1, j1);
            ISOSUCH(gx, gy, g.x, g.y, ic, jc);
            ISOSUCH(gx, gy, g.x + 0.5 * g.width, g.y + 0.5 * g.height, i2, j2);
            // inGrid has to come before the read of the centre's mark, which indexes the array
            // without a test of its own. A negative mark at the centre drops the cell even if all
            // five values are present.
            keep = inGrid(ic, jc) && a.nodeRefinements[node(ic, jc)] >= 0 && valued(ic, jc) && valued(i1, j1) &&
                   valued(i2, j1) && valued(i1, j2) && valued(i2, j2);
        }
        if (!keep) {
            vx[e] = vy[e] = 0.0f;
        } else {
            // Tiny components become exactly zero, because the drawing loop recognises a cell at
            // rest by comparing with 0.
            if (std::fabs(vx[e]) < 1e-10f) vx[e] = 0.0f;
            if (std::fabs(vy[e]) < 1e-10f) vy[e] = 0.0f;
        }
    }
    // 8. Drawing and thinning in record order: a drawn arrow puts the
    // selected cells closer than the spacing to rest.
    FLOWARROWS::SpacingBuckets buckets(a.spacing);
    // Only selected cells are entered, so thinning never touches the others.
    for (size_t e = 0; e < n; ++e)
        if (selected(a.keys[e])) buckets.add(e, a.geometry[e].x, a.geometry[e].y);
    // Squared distances are compared, which saves the root. With a spacing of 50 the limit is
    // 2500: a cell 30 and 40 away also gives 2500, is not below it, and keeps its arrow.
    const double spacing2 = static_cast<double>(a.spacing) * a.spacing;
    for (size_t e = 0; e < n; ++e) {
        TLV::GEOWORK(caption, 50.0f + static_cast<float>(50 * (e + 1) / n));
        if (!selected(a.keys[e]) || (vx[e] == 0.0f && vy[e] == 0.0f)) continue;
        const CellGeometry& g = a.geometry[e];
        const FLOWARROWS::Arrow arrow = FLOWARROWS::arrow(g.x, g.y, vx[e], vy[e], a.standardLength);
        // At a speed of 0.005 or less the arrow is still drawn, but with the value -1e38 and five
        // blanks in place of a number.
        const bool labelled = arrow.speed > 0.005;
        const std::array<double, 2> x = {arrow.x[0], arrow.x[1]}, y = {arrow.y[0], arrow.y[1]};
        int32_t pen = 1;
        TLV::ISOBLNWT(name, 2, pen, labelled ? static_cast<float>(arrow.speed) : -1e38f, a.arrowColour, 9, 0,
                      labelled ? FLOWARROWS::speedLabel(arrow.speed, 2) : std::string(5, ' '), x, y, status);
        if (status != 0) return fail();
        // The drawn cell can meet the distance test itself, so this must follow the writing of its
        // arrow. Of two cells that lie too close, the one earlier in the records wins; the later
        // one is found at rest and skipped.
        buckets.near(g.x, g.y, [&](size_t other) {
            const double dx = a.geometry[other].x - g.x, dy = a.geometry[other].y - g.y;
            if (dx * dx + dy * dy < spacing2) vx[other] = vy[other] = 0.0f;
        });
    }
    // 9.
    int32_t zero = 0;
    // This last call carries a blank name and no points. Its status is tested like the others, so
    // the display reaches 100 only after it has succeeded.
    TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status != 0) return fail();
    TLV::GEOWORK(caption, 100.0f);
    status = 0;
}

}  // namespace

void ISOARROW(const IsoarrowArguments& arguments, int32_t& status) {
    arrows(arguments, status);
}

}  // namespace GEOISOL
