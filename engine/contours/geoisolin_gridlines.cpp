// The grid lines of a contour job and the cells laid over them; the
// searches and the sort that all contour steps share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_gridexport.h"
#include "contour_state.h"
#include "isolines.h"
#include "engine/input/well_geometry.h"

namespace {

// The search starts of the line lookups of a job, kept in the module data.
CONTOURGRID::GridLineHints sharedHints() {
    return {CONTOUR_STATE.hintX, CONTOUR_STATE.hintY};
}
void keepHints(const CONTOURGRID::GridLineHints& hints) {
    CONTOUR_STATE.hintX = hints.x;
    CONTOUR_STATE.hintY = hints.y;
}

// One direction of ISOXYN: the shared line builder with the path points of
// horizontal wells as the extra candidates.
bool gridLines(std::span<const CellGeometry> geometry, bool alongX, double low, double high,
               std::span<double> lines, std::span<double> work, int32_t& n, int32_t& status) {
    std::vector<double> wells;
    if (WELL_GEOMETRY.allocated) {
        for (const WellGeometry& w : WELL_GEOMETRY.records) {
            if (w.well == 0 || w.path != 1) continue;
            for (size_t p = 0; p < w.x.size(); ++p) {
                const float c = alongX ? w.x[p] : w.y[p];
                if (c < -9.999999933815813e36f) break;
                wells.push_back(c);
            }
        }
    }
    CONTOURGRID::buildGridLines(geometry, alongX, low, high, wells, lines, work, n, status);
    return status <= 0;
}

}  // namespace

int32_t gridLineSearch(std::span<const double> lines, double c) {
    // The engine's steps index the first line where no line is near (no
    // lines, or only the outer lines of an empty window).
    return std::max(CONTOURGRID::nearestGridLine(lines, c), 1);
}

void ISOSUCH(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix,
             int32_t& iy) {
    // Searched from the lines found last: the cells come in their order.
    ix = std::max(CONTOURGRID::nearestGridLine(gx, px, CONTOUR_STATE.hintX), 1);
    iy = std::max(CONTOURGRID::nearestGridLine(gy, py, CONTOUR_STATE.hintY), 1);
    CONTOUR_STATE.hintX = ix;
    CONTOUR_STATE.hintY = iy;
}

void ISOGSU(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& i1,
            int32_t& i2, int32_t& j1, int32_t& j2) {
    GRIDEXPORT::SearchHints hints{CONTOUR_STATE.cellStartX, CONTOUR_STATE.cellStartY, true};
    GRIDEXPORT::ISOGSU(gx, gy, px, py, hints, i1, i2, j1, j2);
    CONTOUR_STATE.cellStartX = hints.x;
    CONTOUR_STATE.cellStartY = hints.y;
}

void ISOXYN(std::span<const CellGeometry> geometry, double xmin, double xmax, double ymin, double ymax,
            std::span<double> gx, std::span<double> gy, std::span<double> work, int32_t& nx, int32_t& ny,
            int32_t& status) {
    status = 0;
    nx = ny = 0;
    if (!gridLines(geometry, true, xmin, xmax, gx, work, nx, status) ||
        !gridLines(geometry, false, ymin, ymax, gy, work, ny, status)) {
        if (status <= 0) status = 4;
        CATERR("isoxyn");
        return;
    }
}

void ISORAY(std::span<const float> values, std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
            int32_t layer, std::span<const double> gx, std::span<const double> gy, std::span<float> nodeValues,
            std::span<int32_t> nodeCodes, const LayerSelection& selection, int32_t& status) {
    ISORAY(values, cells, geometry, layer, gx, gy, nodeValues, nodeCodes, selection, {}, status);
}

void ISORAY(std::span<const float> values, std::span<const CellRecord> cells, std::span<const CellGeometry> geometry,
            int32_t layer, std::span<const double> gx, std::span<const double> gy, std::span<float> nodeValues,
            std::span<int32_t> nodeCodes, const LayerSelection& selection,
            std::span<const CONTOURGRID::CellBox> boxes, int32_t& status) {
    status = 0;
    const size_t n = std::min({values.size(), cells.size(), geometry.size()});
    // The engine's choice: layer 0 takes the cells of the job's selection
    // (negated layer), another layer the selection flags; a packed cell
    // marks its nodes 99.
    auto choose = [&](size_t e, int32_t& mark, int32_t& L) {
        if (e >= n || !(values[e] < CONTOURGRID::kExcludedValue)) return false;
        const CellRecord& c = cells[e];
        if (layer == 0) {
            if (c.layer >= 0) return false;
            L = -c.layer;
            mark = c.refinement;
            if (c.refinement < 0) {
                cellLevelAndLayer(c, mark, L);
                mark = CONTOURGRID::kPackedMark;
            }
            return true;
        }
        mark = c.refinement;
        L = c.layer;
        int32_t flagLevel = mark;
        if (c.refinement < 0) {
            cellLevelAndLayer(c, flagLevel, L);
            mark = CONTOURGRID::kPackedMark;
        }
        return selection.selected(flagLevel, L);
    };
    CONTOURGRID::GridLineHints hints = sharedHints();
    CONTOURGRID::coverNodes(cells.first(n), geometry.first(n), choose, CONTOURGRID::CoverageRule::kSharedWithinLayer,
                            gx, gy, nodeValues, nodeCodes, hints,
                            boxes.size() == geometry.size() ? boxes.first(n) : std::span<const CONTOURGRID::CellBox>{});
    keepHints(hints);
}
