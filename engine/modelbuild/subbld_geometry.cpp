// Geometry of the finite volumes: widths, plan areas, centres, bottom
// elevations, thicknesses made consistent with the volumes above, and the
// thicknesses of up to three sub-layers.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/input_walk.h"
#include "engine/input/subinp_reader.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "foundation/base/parallel.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// Gives every volume the value of its cell in the named cell array (global
// cells) and in its magnifier variants (magnifier cells); outer sub-volumes
// take the value of their cell's centre volume. An array that does not
// exist is passed over when optional, else its read fails. buffer holds one
// cell array.
bool cellValues(std::span<const int32_t> divizu, std::string_view name, bool optional, std::span<float> buffer,
                std::span<float> values, int32_t& status) {
    // Grid 0 is the global grid, the others are the magnifiers. Volumes that no array covers keep
    // what the caller put into values, so the caller's starting value decides what they mean.
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        if (b > 0 && !magnifier(b).coded) continue;
        const std::string array = b == 0 ? std::string(name) : variantName(name, b);
        if (!optional && !exists(array)) {
            readReals(array, buffer, status);
            return false;
        }
        bool found = false;
        if (!gridCells<true>(name, b, 1, buffer, divizu, found, status,
                             [&](size_t v, size_t p) { values[v] = buffer[p]; }))
            return false;
    }
    // Comes after all grids, because a centre volume may get its value from a magnifier array.
    forOuterSubVolumes([&](size_t v, size_t centre) { values[v] = values[centre]; });
    return true;
}

// The place line of a value of volume v in the parameter table of its grid
// (a sub-volume of an automatic refinement: that of its parent cell), shown
// after a message about the volume.
void showVolumePlace(std::span<const int32_t> divizu, int32_t v, std::string_view field) {
    if (v < 1 || v > static_cast<int32_t>(divizu.size())) return;
    int32_t key = divizu[static_cast<size_t>(v - 1)];
    int32_t grid = 0, column = 0, row = 0, layer = 0;
    INDEXPK(2, key, grid, column, row, layer);
    // A grid number above the magnifier count marks the key of a sub-volume. It is unpacked again
    // in the other form to get its entry, and the key stored for that entry names the parent cell.
    if (grid > MAGNIFIERS.count) {
        int32_t cell = 0, first = 0, second = 0;
        INDEXPX(2, key, grid, cell, first, second);
        // Element 0 of the table holds the number of entries, so the entries themselves start at
        // 1.
        const int32_t held = SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0];
        if (cell < 1 || cell > held || cell >= static_cast<int32_t>(SUBDIVIDED_CELLS.size())) return;
        int32_t parent = SUBDIVIDED_CELLS[static_cast<size_t>(cell)];
        INDEXPK(2, parent, grid, column, row, layer);
    }
    const std::string line = CELLPLACELINE(grid, column, row, layer, field);
    if (!line.empty()) ERRORLOGMOD::OUTMESS(line);
}

// Column or row centres from the origin and the widths.
void centres(double origin, std::span<const float> widths, std::vector<double>& result) {
    // Neighbouring centres lie half of both widths apart: origin 100 with widths 10 and 20 gives
    // 105 and 120.
    result.assign(widths.size(), 0.0);
    if (widths.empty()) return;
    result[0] = origin + widths[0] / 2.0;
    for (size_t i = 1; i < widths.size(); ++i)
        result[i] = result[i - 1] + (static_cast<double>(widths[i - 1]) + widths[i]) / 2.0;
}

}  // namespace

// Builds the geometry in dependent steps: widths, then areas and centres from them, then
// elevations and thicknesses, which are compared with the volumes above. Widths and centres stay
// in DIVIERDATA; areas, bottoms and thicknesses are defined as arrays. maxany must cover the
// largest cell array read here, as it sizes the read buffer.
void DIVDX4(std::span<const int32_t> divizu, std::span<const int32_t> records, std::span<const int32_t> entries,
            std::span<float> xWidths, std::span<float> yWidths, int32_t maxany, int32_t& status) {
    status = 0;
    const ModelSpool& mg = MODEL_SPOOL;
    DivierData& d = DIVIERDATA;
    const int32_t N = static_cast<int32_t>(divizu.size());
    // At least 1, so that it can serve as a divisor.
    const int32_t R = std::max(RUN.control.magnifierKind, 1);
    auto fail = [&]() { CATERR("divdx4"); };

    // 1. Grid widths: every cell keeps its own width, however narrow; only
    // a width that is not above 0 (or not a number) becomes 0.05 m, so that
    // no volume has no size.
    if (!readReals(ARR::geodx, xWidths, status) || !readReals(ARR::geody, yWidths, status)) return fail();
    std::span<float> dx = xWidths.first(static_cast<size_t>(mg.m));
    std::span<float> dy = yWidths.first(static_cast<size_t>(mg.n));
    for (float& w : dx) w = w > 0.0f ? w : 0.05f;
    for (float& w : dy) w = w > 0.0f ? w : 0.05f;

    // 2-3. Widths and plan areas.
    if (!allocate(d.dxfv, static_cast<size_t>(N), 0.0f, "the volume widths", status) ||
        !allocate(d.dyfv, static_cast<size_t>(N), 0.0f, "the volume widths", status))
        return fail();
    // The unpacked keys are kept for the centres further down.
    std::vector<VolumeCell> cells;
    if (!allocate(cells, static_cast<size_t>(N), VolumeCell{}, "the volume cells", status)) return fail();
    // Each volume on its own, in ranges on the cores.
    constexpr size_t kGrain = 16384;
    // Each pass writes only the elements of its own volume, which is what allows the ranges to run
    // side by side.
    PARALLEL::forRangesOrHere(static_cast<size_t>(N), kGrain, [&](size_t from, size_t to) {
        for (size_t v = from; v < to; ++v) {
            const VolumeCell cell = unpackVolume(divizu[v]);
            cells[v] = cell;
            // The column and row are those of the global cell, even for a magnifier volume, so its
            // width still has to be divided by the magnifier's factors.
            const float wx = dx[static_cast<size_t>(cell.i - 1)], wy = dy[static_cast<size_t>(cell.j - 1)];
            const Magnifier lu = magnifier(cell.magnifier);
            float ux = wx, uy = wy;
            // A sub-volume is divided by R on top of the magnifier factor: a global width of 120
            // with fx = 2 and R = 3 gives 20.
            if (cell.entry != 0) {
                ux = cell.magnifier == 0 ? wx / static_cast<float>(R) : wx / static_cast<float>(lu.fx * R);
                uy = cell.magnifier == 0 ? wy / static_cast<float>(R) : wy / static_cast<float>(lu.fy * R);
            } else if (cell.magnifier != 0) {
                ux = wx / static_cast<float>(lu.fx);
                uy = wy / static_cast<float>(lu.fy);
            }
            d.dxfv[v] = ux;
            d.dyfv[v] = uy;
        }
    });
    // The loop above gave the centre volumes the width of their whole cell; they shrink here to
    // the same share as the sub-volumes around them. This must precede the areas, which are taken
    // from these widths.
    for (int32_t centre : d.centreVolumes) {
        if (centre < 1 || centre > N) continue;
        const size_t v = static_cast<size_t>(centre - 1);
        d.dxfv[v] /= static_cast<float>(R);
        d.dyfv[v] /= static_cast<float>(R);
    }
    {
        std::vector<float> area;
        if (!allocate(area, static_cast<size_t>(N), 0.0f, "the plan areas", status)) return fail();
        PARALLEL::forRangesOrHere(area.size(), kGrain, [&](size_t from, size_t to) {
            for (size_t v = from; v < to; ++v) area[v] = d.dxfv[v] * d.dyfv[v];
        });
        defineReals(ARR::divdf, area, N, 0, status);
        if (status != 0) return fail();
    }

    // 4-5. Centres.
    std::vector<double> X, Y;
    centres(mg.x0, dx, X);
    centres(mg.y0, dy, Y);
    if (!allocate(d.xfv, static_cast<size_t>(N), 0.0, "the volume centres", status) ||
        !allocate(d.yfv, static_cast<size_t>(N), 0.0, "the volume centres", status))
        return fail();
    PARALLEL::forRangesOrHere(static_cast<size_t>(N), kGrain, [&](size_t from, size_t to) {
        for (size_t v = from; v < to; ++v) {
            const VolumeCell& cell = cells[v];
            double cx = X[static_cast<size_t>(cell.i - 1)], cy = Y[static_cast<size_t>(cell.j - 1)];
            if (cell.magnifier != 0) {
                const Magnifier lu = magnifier(cell.magnifier);
                // The remainder is the 0-based place within the global cell, measured from its
                // middle. With fx = 4, c = 6 and a width of 100 it is 1, so the centre moves by (1
                // - 1.5) x 25 = -12.5.
                cx += ((cell.c - 1) % lu.fx - (lu.fx - 1) / 2.0) * dx[static_cast<size_t>(cell.i - 1)] / lu.fx;
                cy += ((cell.r - 1) % lu.fy - (lu.fy - 1) / 2.0) * dy[static_cast<size_t>(cell.j - 1)] / lu.fy;
            }
            if (cell.entry != 0) {
                // The same shift in sub-volume widths, with sx counted from 1: for R = 3 and a
                // width of 10, sx = 1 moves the centre by -10 and sx = 2 not at all.
                cx += (cell.sx - (R + 1) / 2.0) * d.dxfv[v];
                cy += (cell.sy - (R + 1) / 2.0) * d.dyfv[v];
            }
            d.xfv[v] = cx;
            d.yfv[v] = cy;
        }
    });
    // Freed before the next arrays of volume size are allocated.
    release(cells);

    // 6-7. Bottom elevations and provisional thicknesses.
    std::vector<float> buffer, z, dz;
    if (!allocate(buffer, static_cast<size_t>(std::max(maxany, 1)), 0.0f, "the cell array buffer", status) ||
        !allocate(z, static_cast<size_t>(N), kNoValue, "the elevations", status) ||
        !allocate(dz, static_cast<size_t>(N), kNoValue, "the thicknesses", status))
        return fail();
    if (!cellValues(divizu, ARR::geoz, false, buffer, z, status)) return fail();
    defineReals(ARR::divz, z, N, 0, status);
    if (status != 0) return fail();
    if (!cellValues(divizu, ARR::geom, false, buffer, dz, status)) return fail();
    release(buffer);

    // 8. A volume that reaches into the volume above is cut back to its
    // bottom, unless sub-layer thicknesses are given.
    const bool subLayers = exists(ARR::geom2) || exists(ARR::geom3);
    bool error = false;
    int32_t adjustments = 0;
    for (int32_t v = 1; v <= N; ++v) {
        // A reference, so a cut takes effect at once, both for further volumes above this one and
        // for later volumes that look at it.
        float& h = dz[static_cast<size_t>(v - 1)];
        if (!(h > kThin)) continue;
        const int32_t* rec = &records[static_cast<size_t>(v - 1) * 8];
        // The record starts with the 1-based position of the first entry, followed by the counts
        // per direction. Skipping the x and y counts leads to the entries above: 11, 1, 1 gives
        // position 13.
        const int32_t first = rec[0] + rec[1] + rec[2];
        for (int32_t p = first; p < first + rec[3]; ++p) {
            const int32_t j = entries[static_cast<size_t>(p - 1)];
            if (j <= 0 || !(dz[static_cast<size_t>(j - 1)] > kThin)) continue;
            const float zv = z[static_cast<size_t>(v - 1)], zj = z[static_cast<size_t>(j - 1)];
            // The messages get a status of their own, so the loop goes on and names every conflict
            // before the build ends.
            int32_t messageStatus = 0;
            // With sub-layers an overlap is an error too, because a cut would come out of the
            // first sub-layer, which DIVDX5 takes as the remainder of the total. Differences up to
            // 0.01 m are tolerated.
            if (zv > zj + 0.01f || (zv + h > zj + 0.01f && subLayers)) {
                CatValues values;
                volumePlace(volumePlace(values, divizu, v), divizu, j);
                CATMESS("DIVIER", 110, values, messageStatus);
                // The rows of both volumes: the bottom of the first above
                // that of the volume over it, or its top reaching into it.
                const bool crossed = zv > zj + 0.01f;
                showVolumePlace(divizu, v, crossed ? "zu" : "m1");
                showVolumePlace(divizu, j, "zu");
                error = true;
            } else if (zv + h > zj + 0.01f) {
                // The top moves down to the bottom of the volume above: bottom 10, thickness 5.5
                // and an upper bottom of 15 leave 5.
                h = zj - zv;
                ++adjustments;
                // The first 999 cuts are reported one by one, then a single notice follows. Its
                // flag is kept in DIVIERDATA, so a later call does not repeat it.
                if (adjustments < 1000) {
                    CatValues values;
                    volumePlace(volumePlace(values, divizu, v), divizu, j).r(h);
                    CATMESS("DIVIER", 120, values, messageStatus);
                } else if (!d.adjustmentNoticeShown) {
                    CATMESS("DIVIER", 121, CatValues{}, messageStatus);
                    CONSOLE::writeLine("");
                    d.adjustmentNoticeShown = true;
                }
            }
        }
    }
    // 9.
    defineReals(ARR::divdz, dz, N, 0, status);
    if (status != 0) return fail();
    // Fails after the thicknesses have been defined, once all volumes have been checked.
    if (error) {
        CATMESS("DIVIER", 20, CatValues{}, status);
        return fail();
    }
}

// Splits each volume's thickness into three sub-layers: the second and third are input, the first
// is the rest. Reads the thicknesses that DIVDX4 defines and so has to run after it. grid must
// hold one cell array, thickness N values and sublayers 3 N.
void DIVDX5(std::span<const int32_t> divizu, std::span<float> thickness, std::span<float> grid,
            std::span<float> sublayers, int32_t& status) {
    status = 0;
    const int32_t N = static_cast<int32_t>(divizu.size());
    auto fail = [&]() { CATERR("divdx5"); };
    // Without input for either sub-layer the result array is not defined at all.
    if (!presentAnywhere(ARR::geom2) && !presentAnywhere(ARR::geom3)) return;
    if (RUN.control.shortRun != 0) {
        CATMESS("DIVIER", 80, CatValues{}, status);
        return fail();
    }
    std::vector<float> m2, m3;
    // Starting at 0 makes an absent array, or a cell it does not cover, count as no sub-layer.
    if (!allocate(m2, static_cast<size_t>(N), 0.0f, "the sub-layer thicknesses", status) ||
        !allocate(m3, static_cast<size_t>(N), 0.0f, "the sub-layer thicknesses", status))
        return fail();
    if (!cellValues(divizu, ARR::geom2, true, grid, m2, status) || !cellValues(divizu, ARR::geom3, true, grid, m3, status))
        return fail();
    if (!readReals(ARR::divdz, thickness, status)) return fail();
    bool error = false;
    for (int32_t v = 1; v <= N; ++v) {
        const size_t k = static_cast<size_t>(v - 1);
        const float m = thickness[k];
        // A total of 10 with 3 and 4 given leaves 3. A rest below -0.01 m means that the given
        // sub-layers exceed the volume; the error is noted and the loop carries on to name the
        // other volumes.
        float m1 = m - m2[k] - m3[k];
        if (m1 < -0.01f) {
            CatValues values;
            volumePlace(values, divizu, v).r(m).r(m1).r(m2[k]).r(m3[k]);
            int32_t messageStatus = 0;
            CATMESS("DIVIER", 100, values, messageStatus);
            error = true;
        }
        // Small rests, including negative ones within the tolerance, become 0, so the three parts
        // can differ slightly from the total: 5 with 3 and 1.98 leaves 0.02, stored as 0.
        if (m1 < 0.05f) m1 = 0.0f;
        // Three consecutive values per volume, matching the 3 x N shape defined below.
        sublayers[3 * k] = m1;
        sublayers[3 * k + 1] = m2[k];
        sublayers[3 * k + 2] = m3[k];
    }
    if (error) {
        CATMESS("DIVIER", 20, CatValues{}, status);
        return fail();
    }
    defineReals(ARR::divdzm, sublayers.first(static_cast<size_t>(N) * 3), 3, N, status);
    if (status != 0) return fail();
}
