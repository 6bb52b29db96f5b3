// The contour grid: the model extent, the sampling of the grid at a point
// and its three raster exports.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_gridexport.h"
#include "contour_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "isolines.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace {

// Rounds half away from zero.
int64_t nearest(double v) {
    return static_cast<int64_t>(std::llround(v));
}

// Shows GEOISOL 30 with the name (its first or last 64 characters), adds
// the routine to the traceback and sets the status.
void writeFailed(std::string_view section, std::string_view file, bool last, std::string_view routine,
                 int32_t& status) {
    std::string name = FIXEDTEXT::trimRight(file);
    // Keeping the end of a long path preserves the file name: of 80 characters the first 16 are
    // dropped.
    if (last && name.size() > 64) name = name.substr(name.size() - 64);
    CatValues v;
    v.a(name, 64);
    CATMESS(section, 30, v, status);
    // The message may leave the status at zero or below; the callers would then take the failed
    // export for a success.
    if (status <= 0) status = 4;
    CATERR(routine);
}

// The progress display of the exports.
const GRIDEXPORT::Progress kProgress = [](std::string_view caption, float percent) { GEOWORK(caption, percent); };

// The sampler of the exports: the contour grid at a raster point, from the
// run's search starts.
GRIDEXPORT::Sampler sampler(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes) {
    // The spans are captured by value but still refer to the caller's arrays, which must outlive
    // the sampler.
    return [gx, gy, nodes](double x, double y, float& value) { return sampleContourGrid(gx, gy, nodes, x, y, value); };
}

std::string messageName(std::string_view file, bool last) {
    std::string name = FIXEDTEXT::trimRight(file);
    if (last && name.size() > 64) name = name.substr(name.size() - 64);
    return name;
}

// Has to come first in each export: the code after it takes the first and last grid lines and the
// first nx * ny nodes, which is undefined on spans that are too short.
bool usableGrid(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes,
                std::string_view routine, int32_t& status) {
    return GRIDEXPORT::enoughNodes(gx.size(), gy.size(), nodes.size(), routine, status);
}

GRIDEXPORT::Raster cellRaster(std::span<const double> gx, std::span<const double> gy, double cellSize) {
    return GRIDEXPORT::cellRaster(gx.front(), gx.back(), gy.front(), gy.back(), cellSize,
                                  GRIDEXPORT::RasterWalk::kMultiplication);
}

}  // namespace

// Starts the search where the last one ended and stores the new start even when no value is found,
// which suits a raster walked point by point. ISOGSU uses the same two starts, so the calls
// influence each other's starting place.
bool sampleContourGrid(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes,
                       double x, double y, float& value) {
    GRIDEXPORT::SearchHints hints{CONTOUR_STATE.cellStartX, CONTOUR_STATE.cellStartY, true};
    const bool found = GRIDEXPORT::sample(gx, gy, nodes, x, y, hints, value);
    CONTOUR_STATE.cellStartX = hints.x;
    CONTOUR_STATE.cellStartY = hints.y;
    return found;
}

void ISOMAX(std::span<const float> topology, int32_t& maxRefinement, int32_t& maxColumn, int32_t& maxRow,
            int32_t& maxLayer, double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    status = 0;
    maxRefinement = maxColumn = maxRow = maxLayer = 0;
    // Inverted limits let the first element replace them; without any element they are returned as
    // they are, with xmin above xmax and status 0.
    xmin = ymin = 1e38;
    xmax = ymax = -1e38;
    // Each element has 14 values; an incomplete record at the end is ignored.
    const size_t n = topology.size() / 14;
    for (size_t e = 0; e < n; ++e) {
        const float* t = &topology[14 * e];
        // Entries 4 and 5 are the centre and 7 and 8 the full widths, so a centre of 100 with a
        // width of 50 spans 75 to 125. The cast makes the halving and the sum run in double
        // precision.
        xmin = std::min(xmin, t[4] - static_cast<double>(t[7]) / 2.0);
        xmax = std::max(xmax, t[4] + static_cast<double>(t[7]) / 2.0);
        ymin = std::min(ymin, t[5] - static_cast<double>(t[8]) / 2.0);
        ymax = std::max(ymax, t[5] + static_cast<double>(t[8]) / 2.0);
        maxRefinement = std::max(maxRefinement, static_cast<int32_t>(std::lround(t[0])));
        // An element with a negative first entry still widens the extent, but its column, row and
        // layer are not counted.
        if (t[0] >= 0.0f) {
            maxColumn = std::max(maxColumn, static_cast<int32_t>(std::lround(t[1])));
            maxRow = std::max(maxRow, static_cast<int32_t>(std::lround(t[2])));
            maxLayer = std::max(maxLayer, static_cast<int32_t>(std::lround(t[3])));
        }
    }
}

void ISOGRDA(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, double cellSize, int32_t& status) {
    status = 0;
    if (!usableGrid(gx, gy, nodes, "isogrda", status)) return;
    const GRIDEXPORT::Raster raster = cellRaster(gx, gy, cellSize);
    // A raster without columns cannot be written and is reported as a failed file. The job does
    // not pass a spacing of 0 here, since gridExport then switches to ISOGRD.
    if (raster.ncols < 1) return writeFailed("GEOISOL", file, false, "isogrda", status);
    GRIDEXPORT::writeArcAscii(file, raster, sampler(gx, gy, nodes), kProgress, "isogrda", messageName(file, false),
                              status);
}

void ISOGRDB(std::string_view file, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, double cellSize, int32_t& status) {
    status = 0;
    if (!usableGrid(gx, gy, nodes, "isogrdb", status)) return;
    const GRIDEXPORT::Raster raster = cellRaster(gx, gy, cellSize);
    if (raster.ncols < 1) return writeFailed("GEOISOL", file, false, "isogrdb", status);
    // The writer hands over a system error number, which is shown as text in addition to its own
    // messages.
    GRIDEXPORT::writeArcBinary(file, raster, sampler(gx, gy, nodes), kProgress, "isogrdb", messageName(file, false),
                               [](int32_t error) { ERRORLOGMOD::OUTMESS(" " + std::string(std::strerror(error))); },
                               status);
}

void ISOGRD(std::string_view file, std::span<const double> gx, std::span<const double> gy,
            std::span<const float> nodes, double dx, double dy, int32_t& status) {
    status = 0;
    if (!usableGrid(gx, gy, nodes, "isogrd", status)) return;
    // The value range over the nodes that have a value.
    float zlo = 1e38f, zhi = -1e38f;
    GRIDEXPORT::valueRange(nodes.first(gx.size() * gy.size()), zlo, zhi);
    const double ex = gx.back() - gx.front(), ey = gy.back() - gy.front();
    int64_t ncols = 0, nrows = 0;
    // Both spacings must be positive; if either is 0 the raster is chosen from the extent alone.
    if (dx > 0.0 && dy > 0.0) {
        // A spacing larger than the extent gives the two nodes on its edges.
        ncols = std::max<int64_t>(nearest(ex / dx) + 1, 2);
        nrows = std::max<int64_t>(nearest(ey / dy) + 1, 2);
    } else if (ex > 0.0 && ey > 0.0) {
        const double longer = std::max(ex, ey), shorter = std::min(ex, ey);
        // The longer side gets 250 nodes and the shorter one its proportional share, but at least
        // 10: an extent of 1000 by 200 gives 250 by 50, one of 1000 by 20 gives 250 by 10.
        const int64_t other = std::max<int64_t>(nearest(250.0 * shorter / longer), 10);
        ncols = ex >= ey ? 250 : other;
        nrows = ex >= ey ? other : 250;
        if (ex == ey) ncols = nrows = 250;
    }
    // A grid without extent in one direction ends here with status 0 and no file. The negated
    // comparisons also catch NaN.
    if (ncols < 2 || nrows < 2 || !(ex > 0.0) || !(ey > 0.0)) return;
    // The spacing is derived again from the node count, so that the last node falls on the outer
    // grid line: an extent of 1000 with dx = 30 gives 34 columns and a real spacing of about 30.3.
    const double sx = ex / static_cast<double>(ncols - 1), sy = ey / static_cast<double>(nrows - 1);
    GRIDEXPORT::Raster raster{ncols, nrows, gx.front(), gx.back(), gy.front(), gy.back(), sx, sy,
                              GRIDEXPORT::RasterWalk::kMultiplication};
    GRIDEXPORT::writeSurfer(file, raster, zlo, zhi, sampler(gx, gy, nodes), kProgress, "isogrd",
                            messageName(file, true), status);
    if (status > 0) return;
    CatValues v;
    v.a(messageName(file, true), 64);
    // The success message gets a status of its own, so that it cannot change the result of the
    // export.
    int32_t note = 0;
    CATMESS("GEOISOL", 50, v, note);
}

// Finds a raster spacing whose node count stays within budget, starting from 250 nodes on the
// longer side. The code is passed through unchanged.
void GETSURFER(double xmin, double xmax, double& dx, double ymin, double ymax, double& dy, int32_t code,
               int32_t& codeOut, int32_t budget) {
    codeOut = code;
    const double w = xmax - xmin, h = ymax - ymin;
    int64_t columns = 0, rows = 0;
    if (w > h) {
        columns = 250;
        rows = static_cast<int64_t>(0.5 + 250.0 * h / w);
    } else {
        // Without a height the width is not positive here either, and the quotient would be 0 / 0.
        columns = h > 0.0 ? static_cast<int64_t>(0.5 + 250.0 * w / h) : 250;
        rows = 250;
    }
    columns = std::max<int64_t>(columns, 10);
    rows = std::max<int64_t>(rows, 10);
    // Both counts shrink together until the product fits: 250 by 125 with a budget of 30000 ends
    // at 246 by 121, which is 29766 nodes. The loop gives up once both are below 10.
    while (columns * rows > budget && (columns >= 10 || rows >= 10)) {
        --columns;
        --rows;
    }
    if (columns < 10 && rows < 10) {
        // Spacings of 0 tell the caller that no raster of useful size fits the budget.
        dx = dy = 0.0;
        return;
    }
    dx = columns > 1 ? w / static_cast<double>(columns - 1) : 0.0;
    // A narrow raster can shrink to one row or none, where rows - 1 would be no valid divisor.
    dy = rows > 1 ? h / static_cast<double>(rows - 1) : 0.0;
}

void GETGRID(double xmin, double xmax, double ymin, double ymax, int32_t& columns, int32_t& rows) {
    // The nodes lie about 10 units apart. Of the 1.5, 1 counts the node at the far end and 0.5
    // makes the truncation round: an extent of 104 gives 11 columns, one of 106 gives 12.
    columns = static_cast<int32_t>((xmax - xmin) / 10.0 + 1.5);
    rows = static_cast<int32_t>((ymax - ymin) / 10.0 + 1.5);
}
