/*
 * Resamples a node grid onto a regular raster and writes it as a Surfer, Arc ASCII or Arc binary
 * grid file. ISOGRD, ISOGRDA and ISOGRDB share one order of steps: check the arrays, cut the spans
 * to nx and ny, settle the raster, write through a sampler, then report success. ISOGRD and
 * ISOGRDA let ISOGMX settle the raster by dialog or by a rule for unattended runs, while ISOGRDB
 * opens its dialog itself. A raster that comes to nothing ends an export quietly with status 0.
 * The lookup hints and the count of written files live in ISOLINE_STATE, shared by all exports.
 */
#include "isogrdexport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_gridexport.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/gridexport.h"
#include "isoline_state.h"
#include "foundation/base/routine.h"
#include "toolbox/dialog/smalldialogs.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace GEOISOL {

namespace {

constexpr float kNoLevel = -1e38f;

const GRIDEXPORT::Progress kProgress = [](std::string_view caption, float percent) {
    TLV::GEOWORK(caption, percent);
};

// The first 64 characters of the name, for the message of a failed write.
std::string messageName(std::string_view file) {
    // Trailing blanks go before the cut, so a short name padded with blanks stays short in the
    // message.
    std::string name = FIXEDTEXT::trimRight(file);
    return name.substr(0, std::min<size_t>(name.size(), 64));
}

// The node grid as the exports see it: false when the arrays do not hold
// nx and ny lines and their nodes (nothing can be resampled then).
// A grid of fewer than two lines on an axis has no cells: message and
// status.
bool usable(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, int32_t nx,
            int32_t ny, std::string_view routine, int32_t& status) {
    // A negative count is raised to 0 before the cast; as size_t, -1 would be huge and std::min
    // would then pick the whole span.
    const size_t mx = std::min(gx.size(), static_cast<size_t>(std::max(nx, 0)));
    const size_t my = std::min(gy.size(), static_cast<size_t>(std::max(ny, 0)));
    return GRIDEXPORT::enoughNodes(mx, my, nodes.size(), routine, status);
}

// The lambda copies the spans, not the values, so the arrays must outlive the sampler. The hints
// sit in ISOLINE_STATE and not in the sampler, so successive exports share them.
GRIDEXPORT::Sampler sampler(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes) {
    return [gx, gy, nodes](double x, double y, float& value) {
        return GRIDEXPORT::sample(gx, gy, nodes, x, y, ISOLINE_STATE.hints, value);
    };
}

// A written file: its name and " saved" in a box, or counted unattended.
void report(std::string_view file) {
    // Unattended there is nobody to close a box, so the file is counted instead. The exports come
    // here after a write that left no positive status.
    if (commandLineMode()) {
        ++ISOLINE_STATE.writtenFiles;
        return;
    }
    TLV::DAFFIRM(TLV::shownName(file) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
}

// Negative counts become 0, which the exports take as no raster, and large ones stop at the 32-bit
// maximum instead of wrapping.
int32_t clampCount(int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, 2147483647));
}

}  // namespace

// nx and ny work both ways. For kArcGrid and kSurferGrid their product comes in as the node limit,
// for the two proposal kinds they are the proposed counts, and on return they are the chosen
// counts. Both 0 means there is nothing to write; status stays 0 then, so callers must test the
// counts.
void ISOGMX(double& xmin, double& xmax, double& ymin, double& ymax, int32_t& nx, int32_t& ny, int32_t kind,
            int32_t& status, double* cell) {
    status = 0;
    float level = kNoLevel;
    double dx = 0.0, dy = 0.0;
    // The proposal dialog starts from the caller's cell size; in the other cases the spacings
    // start at 0, which reads as no choice if they stay so.
    if (cell != nullptr && kind == kArcProposal) dx = dy = *cell;
    switch (kind) {
        case kFillRaster:
            if (commandLineMode()) {
                // Nodes 25 map units apart: adding 1.5 and truncating gives the nearest number of
                // intervals plus one node, so 1000 units give 41.5 and thus 41 nodes. The clamp
                // comes before the cast because converting a double outside the integer range is
                // undefined.
                nx = clampCount(static_cast<int64_t>(std::clamp((xmax - xmin) / 25.0 + 1.5, 0.0, 2e9)));
                ny = clampCount(static_cast<int64_t>(std::clamp((ymax - ymin) / 25.0 + 1.5, 0.0, 2e9)));
            } else {
                OPTDLG::GETGRID(xmin, xmax, ymin, ymax, nx, ny);
            }
            return;
        case kArcGrid: {
            // nx is widened first so that the product is formed in 64 bits.
            const int64_t limit = static_cast<int64_t>(nx) * ny;
            OPTDLG::GETARCV(xmin, xmax, dx, ymin, ymax, dy, kNoLevel, kNoLevel, level,
                            clampCount(std::max<int64_t>(limit, 0)));
            if (dx > 0.0 && dy > 0.0) {
                // These are cells, not nodes, so no 1 is added: 1000 units at 25 give 40 here, but
                // 41 for the Surfer raster.
                nx = clampCount(GRIDEXPORT::nearest((xmax - xmin) / dx));
                ny = clampCount(GRIDEXPORT::nearest((ymax - ymin) / dy));
                if (cell != nullptr) *cell = dx;
            } else {
                nx = ny = 0;
            }
            return;
        }
        case kSurferGrid: {
            const int64_t limit = static_cast<int64_t>(nx) * ny;
            if (commandLineMode()) {
                const double rx = xmax - xmin, ry = ymax - ymin;
                int64_t cx = 250, cy = 250;
                if (rx != ry) {
                    const double longer = std::max(rx, ry), shorter = std::min(rx, ry);
                    // The longer side keeps 250 nodes and the shorter one gets its share, at least
                    // 10: an extent of 1000 by 400 gives 250 by 100.
                    const int64_t other =
                        longer > 0.0 ? std::max<int64_t>(10, GRIDEXPORT::nearest(250.0 * shorter / longer)) : 10;
                    (rx > ry ? cy : cx) = other;
                }
                // Both sides lose one node per step until the product fits. With a limit of 20000,
                // 250 by 100 shrinks to 235 by 85, which is 19975 nodes.
                while (cx * cy > limit) {
                    --cx;
                    --cy;
                    // A side without nodes is no raster either.
                    if ((cx < 10 && cy < 10) || cx < 1 || cy < 1) {
                        cx = cy = 0;
                        break;
                    }
                }
                nx = clampCount(cx);
                ny = clampCount(cy);
                return;
            }
            OPTDLG::GETSURFER(xmin, xmax, dx, ymin, ymax, dy, kNoLevel, kNoLevel, level,
                              clampCount(std::max<int64_t>(limit, 0)));
            if (dx > 0.0 && dy > 0.0) {
                nx = clampCount(static_cast<int64_t>(std::clamp((xmax - xmin) / dx + 1.5, 0.0, 2e9)));
                ny = clampCount(static_cast<int64_t>(std::clamp((ymax - ymin) / dy + 1.5, 0.0, 2e9)));
            } else {
                nx = ny = 0;
            }
            return;
        }
        case kSurferProposal:
        case kArcProposal:
            // Unattended there is nobody to answer the dialog: the proposed
            // counts stand (a cancelled dialog would silently write nothing).
            if (commandLineMode()) {
                // One missing side clears both, so the pair is either usable or zero.
                if (nx < 1 || ny < 1) nx = ny = 0;
                return;
            }
            if (kind == kSurferProposal) {
                OPTDLG::GETSURFEREX(xmin, xmax, dx, ymin, ymax, dy, kNoLevel, kNoLevel, level, nx, ny);
            } else {
                OPTDLG::GETARCVEX(xmin, xmax, dx, ymin, ymax, dy, kNoLevel, kNoLevel, level, nx, ny);
            }
            // Two zero spacings mean no raster was chosen. The 0 then stored in cell does no harm,
            // since ISOGRDA returns on the zero counts before using it.
            if (dx == 0.0 && dy == 0.0) nx = ny = 0;
            if (cell != nullptr && kind == kArcProposal) *cell = dx;
            return;
        default:
            nx = ny = 0;
            return;
    }
}

void ISOGSU(std::span<const double> gx, std::span<const double> gy, double x, double y, int32_t& i1, int32_t& i2,
            int32_t& j1, int32_t& j2) {
    GRIDEXPORT::ISOGSU(gx, gy, x, y, ISOLINE_STATE.hints, i1, i2, j1, j2);
}

void ISOGRD(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, int32_t nx, int32_t ny, double dx, double dy, int32_t& status) {
    status = 0;
    if (!usable(gx, gy, nodes, nx, ny, "isogrd", status)) return;
    // Cut to the counts, so that back() below is the last grid line in use and not spare room in
    // the array.
    gx = gx.first(static_cast<size_t>(nx));
    gy = gy.first(static_cast<size_t>(ny));
    float zmin = 0.0f, zmax = 0.0f;
    // The range handed to the writer is that of the source nodes, not of the resampled raster.
    GRIDEXPORT::valueRange(nodes.first(static_cast<size_t>(nx) * static_cast<size_t>(ny)), zmin, zmax);
    GRIDEXPORT::Raster r;
    r.xmin = gx.front();
    r.xmax = gx.back();
    r.ymin = gy.front();
    r.ymax = gy.back();
    // Without a given spacing these are limits: ISOGMX multiplies them to 100 million nodes.
    int32_t cols = 10000, rows = 10000, kind = kSurferGrid;
    if (dx > 0.0 && dy > 0.0) {
        cols = clampCount(GRIDEXPORT::nearest((r.xmax - r.xmin) / dx) + 1);
        rows = clampCount(GRIDEXPORT::nearest((r.ymax - r.ymin) / dy) + 1);
        kind = kSurferProposal;
    }
    ISOGMX(r.xmin, r.xmax, r.ymin, r.ymax, cols, rows, kind, status);
    // A raster of fewer than two nodes on a side has no spacing.
    if (cols < 2 || rows < 2) return;
    r.ncols = cols;
    r.nrows = rows;
    // The spacing is spread again over the extent so that the last node falls on its edge: 41
    // nodes over 1010 units lie 25.25 apart, even if 25 was asked for.
    r.dx = (r.xmax - r.xmin) / (cols - 1);
    r.dy = (r.ymax - r.ymin) / (rows - 1);
    GRIDEXPORT::writeSurfer(file, r, zmin, zmax, sampler(gx, gy, nodes), kProgress, "isogrd", messageName(file),
                            status);
    if (status > 0) return;
    report(file);
}

void ISOGRDA(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, int32_t nx, int32_t ny, double cell, int32_t& status) {
    status = 0;
    if (!usable(gx, gy, nodes, nx, ny, "isogrda", status)) return;
    gx = gx.first(static_cast<size_t>(nx));
    gy = gy.first(static_cast<size_t>(ny));
    double xmin = gx.front(), xmax = gx.back(), ymin = gy.front(), ymax = gy.back();
    int32_t cols = 10000, rows = 10000, kind = kArcGrid;
    if (cell > 0.0) {
        const GRIDEXPORT::Raster proposed =
            GRIDEXPORT::cellRaster(xmin, xmax, ymin, ymax, cell, GRIDEXPORT::RasterWalk::kAddition);
        cols = clampCount(proposed.ncols);
        rows = clampCount(proposed.nrows);
        kind = kArcProposal;
    }
    // Holds the cell size through ISOGMX, which may replace it with the one from the dialog.
    double chosen = cell;
    ISOGMX(xmin, xmax, ymin, ymax, cols, rows, kind, status, &chosen);
    if (cols < 1 || rows < 1) return;
    // The raster is laid anew from the chosen size; the counts from ISOGMX only decided whether to
    // go on.
    const GRIDEXPORT::Raster r =
        GRIDEXPORT::cellRaster(xmin, xmax, ymin, ymax, chosen, GRIDEXPORT::RasterWalk::kAddition);
    if (r.ncols < 1) return;
    GRIDEXPORT::writeArcAscii(file, r, sampler(gx, gy, nodes), kProgress, "isogrda", messageName(file), status);
    if (status > 0) return;
    report(file);
}

void ISOGRDB(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, int32_t nx, int32_t ny, double cell, int32_t& status) {
    status = 0;
    if (!usable(gx, gy, nodes, nx, ny, "isogrdb", status)) return;
    gx = gx.first(static_cast<size_t>(nx));
    gy = gy.first(static_cast<size_t>(ny));
    double xmin = gx.front(), xmax = gx.back(), ymin = gy.front(), ymax = gy.back();
    double chosen = cell;
    // Written as a negation so that a NaN cell size also leads to the dialog. A positive size is
    // used without asking.
    if (!(cell > 0.0)) {
        double dx = 0.0, dy = 0.0;
        float level = kNoLevel;
        OPTDLG::GETARCV(xmin, xmax, dx, ymin, ymax, dy, kNoLevel, kNoLevel, level, 100000000);
        if (!(dx > 0.0) || !(dy > 0.0)) return;
        // One size serves both axes; dy is tested above but not used for the raster.
        chosen = dx;
    }
    const GRIDEXPORT::Raster r =
        GRIDEXPORT::cellRaster(xmin, xmax, ymin, ymax, chosen, GRIDEXPORT::RasterWalk::kAddition);
    if (r.ncols < 1 || r.nrows < 1) return;
    GRIDEXPORT::writeArcBinary(
        file, r, sampler(gx, gy, nodes), kProgress, "isogrdb", messageName(file),
        [](int32_t error) { TLV::DAFFIRM(std::strerror(error), 1); }, status);
    if (status > 0) return;
    report(file);
}

}  // namespace GEOISOL
